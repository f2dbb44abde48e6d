#include "CLIParamsHelper.h"
#include "FirstFrame.h"
#include "LogWindow.h"
#include "WindowFixture.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTabWidget>

#include <algorithm>
#include <string>
#include <vector>

// Texts of one page that are cut off: a label narrower than its text, a button or box
// narrower than it asks to be at least.
std::vector<std::string> ClippedTexts(QWidget* page)
{
    std::vector<std::string> clipped;
    for (QLabel* label : page->findChildren<QLabel*>())
    {
        if (!label->isVisibleTo(page) || label->text().isEmpty() || label->wordWrap() ||
            label->textFormat() == Qt::RichText || label->text().contains('<'))
            continue;
        const int needed = label->fontMetrics().horizontalAdvance(label->text());
        if (needed > label->contentsRect().width())
            clipped.push_back(label->objectName().toStdString() + " \"" +
                              label->text().toStdString() + "\"");
    }
    for (QAbstractButton* button : page->findChildren<QAbstractButton*>())
    {
        if (!button->isVisibleTo(page) || button->text().isEmpty())
            continue;
        // A check box or radio button gives part of its width to its indicator.
        int indicator = 0;
        if (qobject_cast<QCheckBox*>(button) || qobject_cast<QRadioButton*>(button))
            indicator =
                button->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, button) +
                button->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, button);
        const QString text = QString(button->text()).remove('&');
        if (button->fontMetrics().horizontalAdvance(text) + indicator >
            button->contentsRect().width())
            clipped.push_back(button->objectName().toStdString() + " \"" +
                              button->text().toStdString() + "\"");
    }
    // Every choice of a box shows whole once chosen, not only the current one.
    for (QComboBox* box : page->findChildren<QComboBox*>())
    {
        if (!box->isVisibleTo(page) || box->isEditable())
            continue;
        QStyleOptionComboBox option;
        option.initFrom(box);
        const int room =
            box->style()
                ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box)
                .width();
        for (int i = 0; i < box->count(); ++i)
            if (box->fontMetrics().horizontalAdvance(box->itemText(i)) > room)
                clipped.push_back(box->objectName().toStdString() + " \"" +
                                  box->itemText(i).toStdString() + "\"");
    }
    return clipped;
}

// Widgets of a page that stand partly outside it sideways, or a page that scrolls sideways.
std::vector<std::string> SidewaysCut(QScrollArea* area)
{
    std::vector<std::string> cut;
    QWidget* contents = area->widget();
    if (contents->width() > area->viewport()->width())
        cut.push_back(area->objectName().toStdString() + " scrolls sideways (" +
                      std::to_string(contents->width()) + " in " +
                      std::to_string(area->viewport()->width()) + ")");
    for (QWidget* w : contents->findChildren<QWidget*>())
    {
        if (!w->isVisibleTo(contents) || w->objectName().isEmpty() ||
            w->objectName().startsWith("qt_"))
            continue;
        const QRect r(w->mapTo(contents, QPoint(0, 0)), w->size());
        if (r.left() < 0 || r.right() > area->viewport()->width())
            cut.push_back(w->objectName().toStdString() + " stands outside the page");
    }
    return cut;
}

TEST_F(WindowFixture, EveryTextOfTheFormFitsOnA1280By720Display)
{
    // Only the display's own fonts and screen show what an artist sees (the test
    // ui_form_fits_a_1280x720_display runs this there).
    if (QGuiApplication::platformName() != "xcb" || window->screen()->size() != QSize(1280, 720))
        GTEST_SKIP() << "needs an X display of 1280 x 720 and no window manager";
    // A first start fits the screen's free area, the frame's title bar left out.
    const QRect free = window->screen()->availableGeometry();
    EXPECT_LE(window->height(), free.height());
    EXPECT_LE(window->width(), free.width());
    EXPECT_LE(window->minimumSizeHint().width(), 1280);
    EXPECT_LE(window->minimumSizeHint().height(), 720 - 40);
    ASSERT_TRUE(ShowAndWaitForFirstFrame(window.get(), ui->lightingPreviewWindow));
    QTabWidget* tabs = window->findChild<QTabWidget*>();
    ASSERT_NE(tabs, nullptr);
    for (int i = 0; i < tabs->count(); ++i)
    {
        tabs->setCurrentIndex(i);
        QWidget* page = tabs->widget(i);
        ASSERT_TRUE(WaitFor([page] { return page->isVisible(); }));
        // A page laid out while hidden is laid out again once shown.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        SCOPED_TRACE(tabs->tabText(i).toStdString());
        for (const std::string& text : ClippedTexts(page))
            ADD_FAILURE() << "clipped: " << text;
        // Every tab's title is in view, none behind scroll arrows.
        EXPECT_TRUE(tabs->tabBar()->rect().contains(tabs->tabBar()->tabRect(i)));
        for (QScrollArea* area :
             page->findChildren<QScrollArea*>(QString(), Qt::FindDirectChildrenOnly))
            for (const std::string& cut : SidewaysCut(area))
                ADD_FAILURE() << cut;
    }
    for (const std::string& text : ClippedTexts(ui->previewBar))
        ADD_FAILURE() << "clipped: " << text;
}

// The helper and log windows at their own sizes: every text readable, each named.
TEST_F(WindowFixture, SecondaryWindowsShowTheirTextsWhole)
{
    const struct
    {
        QMainWindow* window;
        const char* title;
    } windows[] = {
        {window->findChild<CLIParamsHelper*>(), "Vantor CLI Parameters Helper"},
        {window->findChild<LogWindow*>(), "Vantor Log"},
    };
    for (const auto& w : windows)
    {
        ASSERT_NE(w.window, nullptr);
        SCOPED_TRACE(w.title);
        w.window->show();
        ASSERT_TRUE(WaitFor([&w] { return w.window->isVisible(); }));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        EXPECT_EQ(w.window->windowTitle().toStdString(), w.title);
        for (const std::string& text : ClippedTexts(w.window))
            ADD_FAILURE() << "clipped: " << text;
        w.window->hide();
    }
}
