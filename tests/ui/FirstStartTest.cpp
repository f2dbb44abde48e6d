// The window's first start: the example set opens with the maps the build made for it,
// so the preview is lit at once, and nothing loaded from files counts as unsaved work.
#include "WindowFixture.h"

#include "Image.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QImage>

namespace
{

using FirstStartTest = WindowFixture;

TEST_F(FirstStartTest, ExampleOpensWithItsShippedMapsAndClosesWithoutAQuestion)
{
    const QString examples = QCoreApplication::applicationDirPath() + "/../Resources/Examples/";
    const struct
    {
        ImageType type;
        const char* file;
    } maps[] = {{ImageType::Normal, "ExampleHead_Normal.png"},
                {ImageType::Depth, "ExampleHead_Depth.png"},
                {ImageType::AO, "ExampleHead_AO.png"}};
    for (const auto& map : maps)
    {
        ASSERT_TRUE(Loaded(map.type)) << map.file;
        const QImage shipped(examples + map.file);
        ASSERT_FALSE(shipped.isNull()) << map.file;
        EXPECT_EQ(Slot(map.type)->GetColourPlane().convertToFormat(QImage::Format_ARGB32),
                  shipped.convertToFormat(QImage::Format_ARGB32))
            << map.file;
    }

    QCloseEvent close;
    QCoreApplication::sendEvent(window.get(), &close);
    EXPECT_TRUE(close.isAccepted());
    EXPECT_EQ(unsavedQuestions, 0);
}

} // namespace
