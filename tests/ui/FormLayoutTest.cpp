#include "FirstFrame.h"
#include "WindowFixture.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QRadioButton>
#include <QScrollArea>
#include <QStyle>
#include <QTabWidget>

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
    return clipped;
}

TEST_F(WindowFixture, EveryTextOfTheFormFitsAt1280By720)
{
    window->resize(1280, 720);
    ASSERT_TRUE(ShowAndWaitForFirstFrame(window.get(), ui->lightingPreviewWindow));
    window->resize(1280, 720);
    // The frame may add its title bar.
    EXPECT_LE(window->height(), 720 + 40);
    EXPECT_LE(window->width(), 1280);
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
    }
    for (const std::string& text : ClippedTexts(ui->previewBar))
        ADD_FAILURE() << "clipped: " << text;
}
