#pragma once

#include <QObject>

class QWidget;

// A turn of the wheel over a tab page scrolls the page: a box, spin box, slider or dial
// under the pointer takes it only once clicked into, so scrolling through a long page
// never changes a setting on the way (the sprite sheet's frames, the normal map's alpha).
class WheelGuard : public QObject
{
public:
    // Guards every such control in `page`; the guard is a child of `page`.
    static void Guard(QWidget* page);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};
