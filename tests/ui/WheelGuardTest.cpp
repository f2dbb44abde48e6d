// Scrolling a long page with the wheel scrolls it: the boxes and sliders passed on the
// way keep their settings unless the artist clicked into one.
#include "WindowFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QWheelEvent>

#include <functional>

namespace
{
// One notch down over the middle of `widget`; whether the widget took it (an event left
// untaken goes on to the page behind, which scrolls).
bool TurnWheelOver(QWidget* widget)
{
    const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
    QWheelEvent notch(at, QPointF(widget->mapToGlobal(at.toPoint())), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &notch);
    return notch.isAccepted();
}
} // namespace

TEST_F(WindowFixture, TheWheelScrollsThePageInsteadOfChangingItsControls)
{
    window->show();
    const struct
    {
        QWidget* control;
        std::function<int()> value;
    } controls[] = {
        {ui->sheetFramesChooser, [&] { return ui->sheetFramesChooser->currentIndex(); }},
        {ui->framesPerSecondPicker, [&] { return ui->framesPerSecondPicker->value(); }},
        {ui->lowFrequencyEmphasisSlider, [&] { return ui->lowFrequencyEmphasisSlider->value(); }},
    };
    for (const auto& c : controls)
    {
        SCOPED_TRACE(c.control->objectName().toStdString());
        for (QWidget* page = c.control; page; page = page->parentWidget())
            if (ui->tabWidget->indexOf(page) >= 0)
                ui->tabWidget->setCurrentWidget(page);
        ASSERT_TRUE(WaitFor([&] { return c.control->isVisible(); }));
        const int before = c.value();
        EXPECT_FALSE(TurnWheelOver(c.control));
        EXPECT_EQ(c.value(), before);

        // Clicked into, it takes the wheel as usual.
        c.control->setFocus();
        ASSERT_TRUE(WaitFor([&] { return c.control->hasFocus(); }));
        EXPECT_TRUE(TurnWheelOver(c.control));
        EXPECT_NE(c.value(), before);
    }
    // The page's own scroll bar, which the page hands the wheel to, still scrolls it.
    ui->tabWidget->setCurrentWidget(ui->imagesTab);
    QScrollBar* scroll = ui->imagesTabScroll->verticalScrollBar();
    ASSERT_TRUE(WaitFor([&] { return scroll->isVisible() && scroll->maximum() > 0; }));
    scroll->setValue(0);
    EXPECT_TRUE(TurnWheelOver(scroll));
    EXPECT_GT(scroll->value(), 0);
}
