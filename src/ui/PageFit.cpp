#include "PageFit.h"

#include <QBoxLayout>
#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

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

int PageFit::SideBySideWidth() const
{
    // From the columns' own minimums, whichever way they stand: a width measured only
    // while they stood side by side went stale once stacked (a page first laid out in a
    // narrow window stayed stacked in a wide one, and one laid out wide never stacked
    // when its minimums grew).
    const QMargins margins = columns->contentsMargins();
    int width = margins.left() + margins.right();
    int shown = 0;
    for (int i = 0; i < columns->count(); ++i)
    {
        QLayoutItem* item = columns->itemAt(i);
        width += item->minimumSize().width();
        shown += item->isEmpty() ? 0 : 1;
    }
    return width + std::max(0, shown - 1) * std::max(0, columns->spacing());
}

void PageFit::Fit()
{
    const int sideBySide = SideBySideWidth();
    // Room for the vertical scroll bar that stacking may bring.
    const int room =
        page->viewport()->width() - (page->verticalScrollBar()->isVisible()
                                         ? 0
                                         : page->verticalScrollBar()->sizeHint().width());
    const bool stack = sideBySide > room;
    if (stack != Stacked())
        columns->setDirection(stack ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
}
