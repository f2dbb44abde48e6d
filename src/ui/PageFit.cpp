#include "PageFit.h"

#include <QBoxLayout>
#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>

PageFit::PageFit(QScrollArea* page, QBoxLayout* columns)
    : QObject(page), page(page), columns(columns)
{
    page->viewport()->installEventFilter(this);
    if (page->widget())
        page->widget()->installEventFilter(this);
}

bool PageFit::Stacked() const
{
    return columns->direction() == QBoxLayout::TopToBottom;
}

bool PageFit::eventFilter(QObject* watched, QEvent* event)
{
    // The page resized, or what it holds asks for another size (a picture arrived).
    if (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest)
        Fit();
    return QObject::eventFilter(watched, event);
}

void PageFit::Fit()
{
    if (!Stacked())
        sideBySide = columns->minimumSize().width();
    // Room for the vertical scroll bar that stacking may bring.
    const int room =
        page->viewport()->width() - (page->verticalScrollBar()->isVisible()
                                         ? 0
                                         : page->verticalScrollBar()->sizeHint().width());
    const bool stack = sideBySide > room;
    if (stack != Stacked())
        columns->setDirection(stack ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
}
