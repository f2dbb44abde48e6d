#include "WheelGuard.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QEvent>
#include <QScrollBar>
#include <QWidget>

void WheelGuard::Guard(QWidget* page)
{
    auto* guard = new WheelGuard(page);
    for (QWidget* control : page->findChildren<QWidget*>())
        // Scroll bars are how the page itself scrolls.
        if (qobject_cast<QComboBox*>(control) || qobject_cast<QAbstractSpinBox*>(control) ||
            (qobject_cast<QAbstractSlider*>(control) && !qobject_cast<QScrollBar*>(control)))
        {
            // A turn of the wheel would otherwise give it the focus first.
            if (control->focusPolicy() == Qt::WheelFocus)
                control->setFocusPolicy(Qt::StrongFocus);
            control->installEventFilter(guard);
        }
}

bool WheelGuard::eventFilter(QObject* watched, QEvent* event)
{
    auto* control = qobject_cast<QWidget*>(watched);
    if (event->type() != QEvent::Wheel || !control || control->hasFocus())
        return QObject::eventFilter(watched, event);
    // Not taken: the application hands it on to the page behind.
    event->ignore();
    return true;
}
