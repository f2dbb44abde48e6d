#pragma once

#include <QObject>

class QBoxLayout;
class QScrollArea;

// Keeps a tab page from scrolling sideways: when its columns (a horizontal box layout)
// no longer fit beside one another in the page's width, they are stacked one above the
// other, to be scrolled through vertically, and put side by side again when they fit.
class PageFit : public QObject
{
public:
    PageFit(QScrollArea* page, QBoxLayout* columns);

    // Whether the columns are stacked now.
    bool Stacked() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Fit();
    int SideBySideWidth() const;

    QScrollArea* page;
    QBoxLayout* columns;
};
