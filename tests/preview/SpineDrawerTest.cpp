// A skeleton drawn in place of the sprite: the front slot shows where attachments
// overlap, whether or not the framebuffer has a depth buffer (renders may not), and the
// spine program lights it whatever shader is chosen.
#include "RenderFixture.h"

#include "LightingRender.h"
#include "ProcessorFixture.h"
#include "SpineData.h"

#include <QFile>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QTemporaryDir>

#include <cmath>

namespace
{

// Two overlapping squares on one bone: "back" tinted red, "front" (last in the draw
// order) tinted green, both showing the whole white page.
std::string WriteOverlappingSquares(const QTemporaryDir& dir)
{
    auto write = [&dir](const char* name, const char* text)
    {
        QFile file(dir.filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write(text);
    };
    write("Squares.atlas", "Squares.png\nsize: 64, 64\nr\nbounds: 0, 0, 64, 64\n");
    write("Squares.json", R"({
      "skeleton": {"spine": "4.1.24"},
      "bones": [{"name": "root"}],
      "slots": [{"name": "back", "bone": "root", "color": "ff0000ff", "attachment": "a"},
                {"name": "front", "bone": "root", "color": "00ff00ff", "attachment": "b"}],
      "skins": [{"name": "default", "attachments": {
        "back": {"a": {"path": "r", "x": -250, "width": 1000, "height": 1000}},
        "front": {"b": {"path": "r", "x": 250, "width": 1000, "height": 1000}}}}]})");
    return dir.filePath("Squares.json").toStdString();
}

class SpineDrawerTest : public RenderFixture
{
protected:
    void SetUp() override
    {
        RenderFixture::SetUp();
        if (IsSkipped())
            return;
        UseMaps([](int, int) { return Colour(0.5f, 0.5f, 1, 1); });
        preview->lighting.firstLight().type = LightType::Directional;
        preview->lighting.firstLight().position = Vector3D(0, 0, 1);
        preview->lighting.specularMultiplier = 0; // the slots' tints, unwashed
        preview->spine = std::make_unique<SpineData>(WriteOverlappingSquares(dir));
        ASSERT_TRUE(preview->spine->IsLoaded()) << preview->spine->Error();
    }

    // The colour at a world position of a frame of the fixture's size.
    QColor At(const QImage& frame, float x, float y) const
    {
        const Camera& c = preview->camera;
        const int px = static_cast<int>((x - c.GetLeftExtreme()) / c.width * frame.width());
        const int py = static_cast<int>((c.GetTopExtreme() - y) / c.height * frame.height());
        return QColor(frame.pixel(px, py));
    }

    QTemporaryDir dir;
};

TEST_F(SpineDrawerTest, TheFrontSlotShowsWithOrWithoutADepthBuffer)
{
    QOpenGLFramebufferObject noDepth(size, size, QOpenGLFramebufferObject::NoAttachment);
    const struct
    {
        const char* name;
        QOpenGLFramebufferObject* target;
    } targets[] = {{"with depth", framebuffer.get()}, {"without depth", &noDepth}};
    for (const auto& t : targets)
    {
        t.target->bind();
        preview->RenderScene();
        const QImage frame = t.target->toImage();
        const QColor back = At(frame, -0.6f, 0), overlap = At(frame, 0, 0),
                     front = At(frame, 0.6f, 0), outside = At(frame, 0, 0.8f);
        EXPECT_GT(back.red(), 200) << t.name;
        EXPECT_LT(back.green(), 30) << t.name;
        EXPECT_GT(overlap.green(), 200) << t.name;
        EXPECT_LT(overlap.red(), 30) << t.name;
        EXPECT_GT(front.green(), 200) << t.name;
        EXPECT_EQ(outside, QColor(0, 0, 0)) << t.name;
    }
    framebuffer->bind();
}

TEST_F(SpineDrawerTest, TheSpineProgramLightsItWhateverShaderIsChosen)
{
    const QImage phong = Render();
    preview->SelectShader(CelPalette);
    EXPECT_EQ(Render(), phong);

    // Lit from the side, the flat squares take less light than from the front.
    preview->lighting.firstLight().position = Vector3D(1, 0, 0.2f);
    EXPECT_LT(At(Render(), 0.6f, 0).green(), At(phong, 0.6f, 0).green() - 60);

    // Cleared, the selected program draws the sprite again.
    preview->spine.reset();
    EXPECT_NE(Render(), phong);
}

// Two squares side by side, the left one from page 0 and the right one from page 1.
std::string WriteTwoPages(const QTemporaryDir& dir)
{
    auto write = [&dir](const char* name, const char* text)
    {
        QFile file(dir.filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write(text);
    };
    write("Pages.atlas", "A.png\nsize: 64, 64\na\nbounds: 0, 0, 64, 64\n\n"
                         "B.png\nsize: 64, 64\nb\nbounds: 0, 0, 64, 64\n");
    write("Pages.json", R"({
      "skeleton": {"spine": "4.1.24"},
      "bones": [{"name": "root"}],
      "slots": [{"name": "left", "bone": "root", "attachment": "a"},
                {"name": "right", "bone": "root", "attachment": "b"}],
      "skins": [{"name": "default", "attachments": {
        "left": {"a": {"x": -450, "width": 800, "height": 800}},
        "right": {"b": {"x": 450, "width": 800, "height": 800}}}}]})");
    return dir.filePath("Pages.json").toStdString();
}
} // namespace

// Each attachment takes the diffuse and normal maps of its own page's set: the left
// square's page is red and faces left, the right one's green and faces right.
TEST_F(SpineDrawerTest, EachAttachmentIsLitByItsOwnPagesMaps)
{
    auto pageMaps = [](Colour diffuse, float normalX)
    {
        auto maps = std::make_unique<ImageProcessor>(nullptr, TestResourcePath(), nullptr);
        LoadBlanks(*maps);
        const float nz = std::sqrt(1 - normalX * normalX);
        maps->StoreImage(ImageType::Diffuse, MakeImage(64, 64, [=](int, int) { return diffuse; }));
        maps->StoreImage(ImageType::Normal, MakeImage(64, 64,
                                                      [=](int, int) {
                                                          return Colour(0.5f + 0.5f * normalX, 0.5f,
                                                                        0.5f + 0.5f * nz, 1);
                                                      }));
        maps->ComputeBestDimensions();
        return maps;
    };
    const auto a = pageMaps(Colour(1, 0, 0, 1), -0.7f);
    const auto b = pageMaps(Colour(0, 1, 0, 1), 0.7f);
    preview->spine = std::make_unique<SpineData>(WriteTwoPages(dir));
    ASSERT_TRUE(preview->spine->IsLoaded()) << preview->spine->Error();
    preview->spinePages = {a.get(), b.get()};

    preview->lighting.firstLight().position = Vector3D(-1, 0, 0.3f);
    const QImage fromLeft = Render();
    preview->lighting.firstLight().position = Vector3D(1, 0, 0.3f);
    const QImage fromRight = Render();
    const QColor leftLit = At(fromLeft, -0.45f, 0), leftUnlit = At(fromRight, -0.45f, 0);
    const QColor rightLit = At(fromRight, 0.45f, 0), rightUnlit = At(fromLeft, 0.45f, 0);
    EXPECT_GT(leftLit.red(), 100);
    EXPECT_EQ(leftLit.green(), 0);
    EXPECT_GT(rightLit.green(), 100);
    EXPECT_EQ(rightLit.red(), 0);
    EXPECT_GT(leftLit.red(), leftUnlit.red() + 60);
    EXPECT_GT(rightLit.green(), rightUnlit.green() + 60);

    // A page with no set of its own takes the current set's (white, flat) maps.
    preview->spinePages = {a.get()};
    const QColor fallback = At(Render(), 0.45f, 0);
    EXPECT_GT(fallback.red(), 0);
    EXPECT_GT(fallback.green(), 0);
    preview->spinePages.clear();
}

// The front square of the fixture behind a mask that keeps only its part from x = 0 to
// 0.5 (world units): cut there in the preview, as the runtime's renderer cuts it.
TEST_F(SpineDrawerTest, AClippingMaskCutsWhatIsDrawn)
{
    QFile atlas(dir.filePath("Masked.atlas"));
    atlas.open(QIODevice::WriteOnly);
    atlas.write("Masked.png\nsize: 64, 64\nr\nbounds: 0, 0, 64, 64\n");
    atlas.close();
    QFile json(dir.filePath("Masked.json"));
    json.open(QIODevice::WriteOnly);
    json.write(R"({
      "skeleton": {"spine": "4.2.22"},
      "bones": [{"name": "root"}],
      "slots": [{"name": "back", "bone": "root", "color": "ff0000ff", "attachment": "a"},
                {"name": "mask", "bone": "root", "attachment": "m"},
                {"name": "front", "bone": "root", "color": "00ff00ff", "attachment": "b"}],
      "skins": [{"name": "default", "attachments": {
        "back": {"a": {"path": "r", "x": -250, "width": 1000, "height": 1000}},
        "mask": {"m": {"type": "clipping", "end": "front", "vertexCount": 4,
                       "vertices": [0, -500, 500, -500, 500, 500, 0, 500]}},
        "front": {"b": {"path": "r", "x": 250, "width": 1000, "height": 1000}}}}]})");
    json.close();
    preview->spine = std::make_unique<SpineData>(dir.filePath("Masked.json").toStdString());
    ASSERT_TRUE(preview->spine->IsLoaded()) << preview->spine->Error();
    const QImage frame = Render();
    EXPECT_GT(At(frame, 0.35f, 0).green(), 200);    // inside the mask
    EXPECT_GT(At(frame, 0.1f, 0).green(), 200);     // over the back square, inside
    EXPECT_GT(At(frame, -0.1f, 0).red(), 200);      // left of the mask: the back square
    EXPECT_EQ(At(frame, 0.6f, 0), QColor(0, 0, 0)); // right of it: nothing
}

// A native render of a rig is what it covers at scale 1, one skeleton unit a pixel, with
// the rig edge to edge: not the atlas page's size with the rig small inside it.
TEST_F(SpineDrawerTest, ANativeRenderOfARigIsItsSizeAtScaleOne)
{
    QFile atlas(dir.filePath("Card.atlas"));
    atlas.open(QIODevice::WriteOnly);
    atlas.write("Card.png\nsize: 64, 64\nr\nbounds: 0, 0, 64, 64\n");
    atlas.close();
    const struct
    {
        const char* what;
        int width, height; // of the region, centred on (100, -50)
        const char* animations;
        QSize render;
        bool leftEdgeDrawn;
    } cases[] = {
        {"the setup pose", 300, 200, "{}", {300, 200}, true},
        // The pose shown (moved 100 to the right) widens the setup pose's box.
        {"a pose beyond the setup pose",
         300,
         200,
         R"({"move": {"bones": {"root": {"translate": [{"x": 100}]}}}})",
         {400, 200},
         false},
        {"a rig too large for a render",
         10000,
         100,
         "{}",
         {LightingRender::LargestRigSide, 41},
         true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        QFile json(dir.filePath("Card.json"));
        json.open(QIODevice::WriteOnly);
        json.write(QString(R"({"skeleton": {"spine": "4.1.24"}, "bones": [{"name": "root"}],
          "slots": [{"name": "card", "bone": "root", "attachment": "r"}],
          "skins": [{"name": "default", "attachments": {"card": {"r":
            {"x": 100, "y": -50, "width": %1, "height": %2}}}}],
          "animations": %3})")
                       .arg(c.width)
                       .arg(c.height)
                       .arg(c.animations)
                       .toUtf8());
        json.close();
        preview->spine = std::make_unique<SpineData>(dir.filePath("Card.json").toStdString());
        ASSERT_TRUE(preview->spine->IsLoaded()) << preview->spine->Error();

        const LightingRender::Framing framing = LightingRender::FramingOf(*preview, true);
        EXPECT_EQ(QSize(framing.width, framing.height), c.render);
        const QImage still = LightingRender::Still(*preview, framing);
        ASSERT_EQ(still.size(), c.render);
        const int right = still.width() - 2, bottom = still.height() - 2;
        for (const QPoint& p : {QPoint(right, 1), QPoint(right, bottom)})
            EXPECT_NE(QColor(still.pixel(p)), QColor(Qt::black)) << p.x() << ", " << p.y();
        for (const QPoint& p : {QPoint(1, 1), QPoint(1, bottom)})
            EXPECT_EQ(QColor(still.pixel(p)) != QColor(Qt::black), c.leftEdgeDrawn)
                << p.x() << ", " << p.y();
    }
}
