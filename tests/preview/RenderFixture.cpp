/*
 * Gives each render test a current OpenGL context, a framebuffer object to draw into, and an image
 * processor and preview that write to a recorded log. The context and its offscreen surface are
 * made once and shared by the tests; SetUp builds the rest anew and TearDown drops it. A test
 * stores its maps with UseMaps, draws with Render and judges the pixels, often through MeanRed.
 * Drawing needs both the context current and the framebuffer bound, so WithoutContext restores the
 * two after its callback.
 */
#include "RenderFixture.h"

#include "PreviewApplication.h"
#include "ProcessorFixture.h"

#include <QDir>
#include <QFile>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>

#include <cmath>
#include <cstdlib>

namespace
{
struct GLEnvironment
{
    std::unique_ptr<QOffscreenSurface> surface;
    std::unique_ptr<QOpenGLContext> context;
};

// One context for the whole test binary, never destroyed; null without a display.
GLEnvironment* Environment()
{
    // Runs once. A null result is kept as well, so after one failure the remaining tests skip
    // without trying again.
    static GLEnvironment* environment = []() -> GLEnvironment*
    {
        // Checked before the application is made, because Qt ends the process when it cannot
        // connect to a display.
        if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
            return nullptr;
        PreviewApplication();
        auto* e = new GLEnvironment;
        e->context = std::make_unique<QOpenGLContext>();
        if (!e->context->create())
            return nullptr;
        e->surface = std::make_unique<QOffscreenSurface>();
        // The format is taken after create(), which may have settled on another than was asked
        // for; surface and context must match for makeCurrent.
        e->surface->setFormat(e->context->format());
        e->surface->create();
        if (!e->context->makeCurrent(e->surface.get()))
            return nullptr;
        return e;
    }();
    return environment;
}
} // namespace

// Image rows count downward while y in a normal points up, hence the minus. With size 64, pixel
// (0, 32) gives nx = -31.5 / 32 = -0.98, ny = -0.02 and so z = 0.18, a normal facing almost fully
// left.
Colour HemisphereNormal(int x, int y, int size)
{
    const float half = size / 2.0f;
    const float nx = (x + 0.5f - half) / half, ny = -(y + 0.5f - half) / half;
    const float r2 = nx * nx + ny * ny;
    Colour c;
    c.SetFromNormal(r2 < 1 ? Vector3D(nx, ny, std::sqrt(1 - r2)) : Vector3D(0, 0, 1));
    return c;
}

void RenderFixture::SetUp()
{
    GLEnvironment* e = Environment();
    if (!e)
        GTEST_SKIP() << "no display for an OpenGL context";
    e->context->makeCurrent(e->surface.get());
    // The depth attachment has to be asked for; without one the depth test enabled below would
    // have no effect.
    framebuffer = std::make_unique<QOpenGLFramebufferObject>(
        size, size, QOpenGLFramebufferObject::CombinedDepthStencil);
    framebuffer->bind();
    QOpenGLFunctions* gl = e->context->functions();
    gl->glEnable(GL_DEPTH_TEST);
    log.window = &lines;
    processor = std::make_unique<ImageProcessor>(nullptr, TestResourcePath(), &log);
    LoadBlanks(*processor);
    preview = std::make_unique<LightingPreview>(processor.get());
    preview->log = &log;
    preview->LoadShaders();
    preview->Resize(size, size);
    preview->lighting.settings.lights.First().colour = Colour(1, 1, 1, 1);
    preview->lighting.settings.showLight = false;
}

void RenderFixture::UseOwnResources()
{
    const QString source = QString::fromStdString(TestResourcePath());
    for (const QString& folder : {QString("Shaders"), QString("BlankTextures")})
    {
        QDir().mkpath(OwnRoot() + folder);
        for (const QString& file : QDir(source + folder).entryList(QDir::Files))
            QFile::copy(source + folder + "/" + file, OwnRoot() + folder + "/" + file);
    }
    // This destroys the former processor with its maps, so the preview's pointer must be changed
    // before the next frame, and UseMaps has to come after this call.
    processor = std::make_unique<ImageProcessor>(nullptr, OwnRoot().toStdString(), &log);
    LoadBlanks(*processor);
    preview->processor = processor.get();
}

void RenderFixture::TearDown()
{
    // The preview points to the processor, so it goes first. After a skipped SetUp all three are
    // null and nothing happens.
    preview.reset();
    processor.reset();
    framebuffer.reset();
}

void RenderFixture::UseMaps(const std::function<Colour(int, int)>& normal,
                            const std::function<Colour(int, int)>& depth)
{
    processor->StoreImage(ImageType::Normal, MakeImage(64, 64, normal));
    // White, so that the brightness drawn comes from the lighting alone.
    processor->StoreImage(ImageType::Diffuse,
                          MakeImage(64, 64, [](int, int) { return Colour(1, 1, 1, 1); }));
    if (depth)
        processor->StoreImage(ImageType::Depth, MakeImage(64, 64, depth));
    // Comes after the last StoreImage, so that the dimensions take in the whole set, and before
    // the depth array is filled.
    processor->ComputeBestDimensions();
    if (depth)
        processor->PopulateDepthArrayFromMap();
}

void RenderFixture::WithoutContext(const std::function<void()>& f)
{
    // Both are fetched before doneCurrent, after which they can no longer be asked for. A context
    // must be current on entry.
    QOpenGLContext* context = QOpenGLContext::currentContext();
    QSurface* surface = context->surface();
    context->doneCurrent();
    f();
    context->makeCurrent(surface);
    framebuffer->bind();
}

QImage RenderFixture::Render()
{
    preview->RenderScene();
    return framebuffer->toImage();
}

// The right and bottom bounds are exclusive: (56, 56, 72, 72) averages 16 x 16 pixels. An empty
// rectangle gives 0.
double RenderFixture::MeanRed(const QImage& image, int x0, int y0, int x1, int y1)
{
    double sum = 0;
    int count = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x, ++count)
            sum += qRed(image.pixel(x, y));
    return count ? sum / count : 0;
}
