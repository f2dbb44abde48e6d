// A skeleton drawn in place of the sprite: the front slot shows where attachments
// overlap, whether or not the framebuffer has a depth buffer (renders may not), and the
// spine program lights it whatever shader is chosen.
#include "RenderFixture.h"

#include "SpineData.h"

#include <QFile>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QTemporaryDir>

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
        preview->lighting.settings.directional = true;
        preview->lighting.lightPosition = Vector3D(0, 0, 1);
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
    preview->lighting.lightPosition = Vector3D(1, 0, 0.2f);
    EXPECT_LT(At(Render(), 0.6f, 0).green(), At(phong, 0.6f, 0).green() - 60);

    // Cleared, the selected program draws the sprite again.
    preview->spine.reset();
    EXPECT_NE(Render(), phong);
}

} // namespace
