// The help, log and inspection windows.
#include "HelpTopics.h"
#include "HelpWindow.h"
#include "Image.h"
#include "InspectionWindow.h"
#include "LogWindow.h"
#include "ProcessorFixture.h"
#include "VantorCore.h"

#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <gtest/gtest.h>

#include <set>

namespace
{

// Anchor names as the help browser sees them once it has parsed the manual.
std::set<std::string> ManualAnchors()
{
    QFile file(QString::fromStdString(ManualPath(TestResourcePath())));
    // A file that cannot be opened yields an empty set, which the test below turns into one fatal
    // failure before it compares any topic.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QTextDocument document;
    document.setHtml(QString::fromUtf8(file.readAll()));
    std::set<std::string> anchors;
    // Anchor names sit in the character format of text fragments, so the walk goes through each
    // block and then its fragments. One fragment can carry several names, and the set merges
    // repeats.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            for (const QString& name : it.fragment().charFormat().anchorNames())
                anchors.insert(name.toStdString());
    return anchors;
}

// The browser is looked up by object name, so the string must match the widget's name letter for
// letter; findChild returns null otherwise. Plain text keeps tags that were shown literally and
// loses those parsed as markup.
std::string LogText(const LogWindow& window)
{
    return window.findChild<QTextBrowser*>("textOuput")->toPlainText().toStdString();
}

} // namespace

TEST(HelpWindowTest, EveryHelpButtonHasItsSectionInTheManual)
{
    const std::set<std::string> anchors = ManualAnchors();
    ASSERT_FALSE(anchors.empty());
    std::set<std::string> buttons;
    for (const HelpTopic& topic : HelpTopics())
    {
        EXPECT_TRUE(anchors.count(topic.anchor)) << topic.anchor;
        // insert reports false for a name already present, so a button listed under two topics
        // fails here.
        EXPECT_TRUE(buttons.insert(topic.button).second) << topic.button;
        EXPECT_EQ(HelpAnchorOfButton(topic.button), topic.anchor);
    }
    // Adding or removing a help button means changing this count as well.
    EXPECT_EQ(buttons.size(), 13u);
    EXPECT_EQ(HelpAnchorOfButton("showLogButton"), "");
}

TEST(HelpWindowTest, OpensAtTheAnchorAndScrollsThereAgainOnEveryPress)
{
    HelpWindow help;
    QScrollBar* bar = help.findChild<QTextBrowser*>("helpDisplay")->verticalScrollBar();
    help.ShowManualAt(TestResourcePath(), "imagesTab");
    ASSERT_TRUE(help.isVisible());
    const int images = bar->value();
    help.ShowManualAt(TestResourcePath(), "spineTab");
    const int spine = bar->value();
    EXPECT_GT(spine, images); // the Spine section comes well after the Images one
    EXPECT_EQ(help.Anchor(), "spineTab");

    // Moving the bar away first makes the repeat visible: if a request for the current anchor were
    // ignored, the bar would stay at 0.
    bar->setValue(0);
    help.ShowManualAt(TestResourcePath(), "spineTab");
    EXPECT_EQ(bar->value(), spine);

    help.SetHelpTarget("/nonexistent/VantorManual.html", "spineTab");
    EXPECT_EQ(help.findChild<QTextBrowser*>("helpDisplay")->toPlainText(),
              "The manual /nonexistent/VantorManual.html cannot be read: File not found.");
    // The bar stood at the Spine section, so 0 shows that the old position is not kept for the
    // error text.
    EXPECT_EQ(bar->value(), 0);
}

TEST(LogWindowTest, ReceivesTheCoreLinesAsTypedAndClears)
{
    LogWindow window;
    VantorCore core(TestResourcePath());
    // Attached before loading so that the window gets the lines from there on. The window is
    // declared before the core and therefore outlives it.
    core.log.window = &window;
    core.LoadDefaultSet();
    ASSERT_TRUE(core.AttemptNormalGeneration());
    const std::string text = LogText(window);
    // Leaving out the first letter accepts both "Normal" and "normal".
    EXPECT_NE(text.find("ormal"), std::string::npos) << text;

    window.findChild<QPushButton*>("clearButton")->click();
    EXPECT_EQ(LogText(window), "");
    core.log.AppendText("<b>Hero_Left.png</b> & co");
    core.log.AppendText("second");
    // Had the first line been parsed as HTML, its b tags would be missing here.
    EXPECT_EQ(LogText(window), "<b>Hero_Left.png</b> & co\nsecond");
}

TEST(InspectionWindowTest, WindowIs500HighAtTheImageAspect)
{
    struct
    {
        // The expected width is 500 * width / height: 300x400 gives 375 and 7x5 gives 700.
        int width, height, windowWidth;
    } cases[] = {{600, 500, 600}, {300, 400, 375}, {7, 5, 700}};
    // Each fits the smallest screen the tests run on.
    ASSERT_GE(QGuiApplication::primaryScreen()->availableGeometry().width(), 700);
    for (const auto& c : cases)
    {
        InspectionWindow window;
        const Image image(c.width, c.height);
        window.SetImage(&image);
        EXPECT_EQ(window.size(), QSize(c.windowWidth, 500)) << c.width << "x" << c.height;
        const QPixmap shown = window.findChild<QLabel*>("previewBox")->pixmap(Qt::ReturnByValue);
        EXPECT_EQ(shown.height(), 512);
    }

    // Slivers: the window and its picture stay within the screen, at the image's aspect.
    const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
    for (const QSize sliver : {QSize(8192, 1), QSize(1, 8192), QSize(16384, 3)})
    {
        InspectionWindow window;
        const Image image(sliver.width(), sliver.height());
        window.SetImage(&image);
        const QPixmap shown = window.findChild<QLabel*>("previewBox")->pixmap(Qt::ReturnByValue);
        for (const QSize size : {window.size(), shown.size()})
        {
            EXPECT_LE(size.width(), screen.width()) << sliver.width() << "x" << sliver.height();
            EXPECT_LE(size.height(), screen.height()) << sliver.width() << "x" << sliver.height();
        }
        const double aspect = static_cast<double>(sliver.width()) / sliver.height();
        // A side cannot shrink below one pixel: 8192x1 drawn 800 wide would need a height of about
        // 0.1. The ratio is compared only where both sides exceed one pixel.
        if (shown.height() > 1 && shown.width() > 1)
        {
            EXPECT_NEAR(static_cast<double>(shown.width()) / shown.height(), aspect, aspect * 0.05);
        }
    }

    InspectionWindow window;
    const QSize before = window.size();
    const Image empty(0, 0);
    // A 0x0 image has no aspect to size by, so it must leave the window as it was, just like a
    // null image.
    window.SetImage(&empty);
    window.SetImage(nullptr);
    EXPECT_EQ(window.size(), before);
}
