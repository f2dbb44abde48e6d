/*
 * Drives the preview's lighting render through the window's own controls and checks the files it
 * writes against the screen, a set of GIF decoders and the batch tool. SetUp puts a map set and a
 * lighting file in the test folder, loads both and waits for a first frame, so a test starts with
 * a live preview. Tests pose the camera or the light, call Render, then poll through Written or
 * WaitFor, since the click need not have produced the file by the time it returns. Images are
 * compared as RGB32, which leaves alpha out of the result.
 */
#include "CliProcess.h"
#include "FirstFrame.h"
#include "GifDecoderChecks.h"
#include "GifDecoders.h"
#include "LightingPreview.h"
#include "WindowFixture.h"

#include <QFile>
#include <QImage>
#include <QImageReader>

#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <string>

// "Render Lighting" on a 64 x 32 set whose sprite is opaque everywhere, drawn over a
// magenta background, so any background in a render is framing, not the sprite.
class RenderLightingTest : public WindowFixture
{
protected:
    void SetUp() override
    {
        // A skip in SetUp also keeps the test body from running, so no test meets the null preview
        // pointer.
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "no display for the preview's GL context";
        folder.WriteFourProfiles("Hero", 64, 32, false);
        folder.WriteGrey("Hero_Diffuse.png", 64, 32, 0.8f);
        // The normals come from a file, so the batch tool lights exactly the same maps.
        Open({Q("Hero_Diffuse.png")});
        ASSERT_TRUE(window->Core()->AttemptNormalGeneration());
        ASSERT_TRUE(window->Core()->SaveCurrentImageByType(ImageType::Normal));
        WriteLighting();
        // Opened a second time so that the set is loaded with the normal map just saved beside the
        // diffuse.
        Open({Q("Hero_Diffuse.png")});
        // The path goes in first because the initialising call is not given one.
        ui->previewWindowTab->SetLightSettingsPath(Q("lighting.txt"));
        ui->previewWindowTab->InitialiseLightingSettings(false);
        preview = window->Core()->GetLightingPreviewPointer();
        ASSERT_TRUE(ShowAndWaitForFirstFrame(window.get(), ui->lightingPreviewWindow));
    }

    // The background has to stay (255, 0, 255), the exact colour BackgroundPixels counts. The file
    // is flushed and closed when `file` goes out of scope, so it is complete before SetUp has the
    // settings read.
    void WriteLighting()
    {
        QFile file(Q("lighting.txt"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("Background colour:\n(255, 0, 255, 255)\nDirect light colour:\n"
                   "(255, 255, 216, 255)\nUpper ambient colour:\n(255, 255, 216, 255)\n"
                   "Lower ambient colour:\n(216, 216, 255, 255)\nDirect light multiplier:\n"
                   "0.8\nUpper ambient multiplier:\n0.2\nLower ambient multiplier:\n0.1\n"
                   "Upper and lower ambient lock:\n0\nUsing directional light:\n0\n"
                   "Render light source icon:\n0\nLight attenuation factor:\n0\n"
                   "Light wrap amount:\n0\n");
    }

    // Clicks "Render Lighting" with the dialog answering `name` (empty: cancelled).
    void Render(const std::string& name, bool animate, bool nativeRes)
    {
        // Both boxes and the dialog's answer are set before the click, which is what reads them.
        ui->renderWithAnimationCheck->setChecked(animate);
        ui->nativeResRenderCheck->setChecked(nativeRes);
        fileToSave = name.empty() ? QString() : Q(name);
        ui->renderLightingButton->click();
    }
    // Waits for the preview to draw `frames` more frames.
    bool Frames(int frames)
    {
        int swapped = 0;
        // An idle preview draws only when asked: each frame asks for the next.
        VNPreviewWindow* view = ui->lightingPreviewWindow;
        // The handler holds a reference to the local `swapped`, so it must be disconnected before
        // this function returns. For two frames, the update below causes the first swap, whose
        // handler asks for the second.
        const auto noted = QObject::connect(view, &QOpenGLWidget::frameSwapped,
                                            [&] { ++swapped, view->update(); });
        view->update();
        const bool drawn = WaitFor([&] { return swapped >= frames; });
        QObject::disconnect(noted);
        return drawn;
    }
    // Gives a null image if the file does not turn up in time, so callers check the size or isNull
    // before comparing pixels.
    QImage Written(const std::string& name)
    {
        const bool exists = WaitFor([&] { return folder.Exists(name); });
        return exists ? QImage(Q(name)).convertToFormat(QImage::Format_RGB32) : QImage();
    }
    // Counts exact matches only: a pixel blended from sprite and background is not background
    // here. Expects an RGB32 image, whose pixels read as opaque just as qRgb makes them.
    static int BackgroundPixels(const QImage& image)
    {
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += image.pixel(x, y) == qRgb(255, 0, 255);
        return count;
    }

    LightingPreview* preview = nullptr;
};

// The camera is zoomed and panned away first, so a native render that followed the view would show
// the wrong size or some magenta.
TEST_F(RenderLightingTest, NativeResIsTheMapsSizeEdgeToEdgeWhateverTheViewShows)
{
    preview->camera.Zoom(3);
    preview->camera.Pan(Vector2D(0.7f, -0.4f));
    Render("native.png", false, true);
    const QImage native = Written("native.png");
    ASSERT_EQ(native.size(), QSize(64, 32));
    EXPECT_EQ(BackgroundPixels(native), 0) << "the sprite fills the render";

    // Without it: the view's size and framing, as on screen.
    preview->camera.Reset();
    preview->camera.Zoom(4);
    Render("view.png", false, false);
    const QImage view = Written("view.png");
    const QImage screen =
        ui->lightingPreviewWindow->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(view.size(), ui->lightingPreviewWindow->size());
    EXPECT_GT(BackgroundPixels(view), 0) << "a 2:1 sprite in the view leaves background";
    // QImage equality covers size as well, but checking it first tells a wrong size from wrong
    // pixels.
    ASSERT_EQ(screen.size(), view.size());
    EXPECT_EQ(view, screen);
}

// The mesh's triangles overlap when turned: only a depth buffer sorts them as the screen does.
TEST_F(RenderLightingTest, AMeshRenderMatchesTheScreen)
{
    ASSERT_TRUE(window->Core()->AttemptDepthGeneration());
    window->Core()->SetDrawingAsMesh(true);
    window->Core()->SetDepthMultiplier(20);
    window->Core()->SetPreviewRotation(60);
    preview->camera.Zoom(2);
    // Lets the view draw with the new mesh, rotation and zoom before it is compared.
    ASSERT_TRUE(Frames(2));
    Render("mesh.png", false, false);
    const QImage render = Written("mesh.png");
    const QImage screen =
        ui->lightingPreviewWindow->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(render.size(), screen.size());
    EXPECT_EQ(render, screen);
}

TEST_F(RenderLightingTest, AnimateWritesALoopingOrbitAndPutsTheLightBack)
{
    // An off-centre position, unlike the orbit's start, so a light left where the orbit put it
    // would be noticed.
    preview->lighting.firstLight().position = Vector3D(0.3f, -0.2f, 0.5f);
    Render("orbit.gif", true, true);
    ASSERT_TRUE(WaitFor([&] { return folder.Exists("orbit.gif"); }));
    const DecodedGif qt = DecodeGif(GifDecoder::Qt, Q("orbit.gif").toStdString());
    EXPECT_EQ(qt.error, "");
    EXPECT_EQ(qt.frameCount, 30);
    EXPECT_EQ(QSize(qt.width, qt.height), QSize(64, 32));
    // A loop count of 0 means the animation repeats for ever.
    EXPECT_EQ(qt.loopCount, 0);
    ExpectEveryDecoderReads(Q("orbit.gif").toStdString());
    // Compared exactly, since the position should be put back and not worked out again.
    EXPECT_EQ(preview->lighting.firstLight().position.x, 0.3f);
    EXPECT_EQ(preview->lighting.firstLight().position.y, -0.2f);
    EXPECT_EQ(preview->lighting.firstLight().position.z, 0.5f);

    // The first frame is the still with the light at the orbit's phase 0, up to the palette.
    preview->lighting.firstLight().position = Vector3D(0, 1.5f, preview->lighting.lightZSetting);
    Render("phase0.png", false, true);
    const QImage still = Written("phase0.png");
    ASSERT_EQ(still.size(), QSize(64, 32));
    ASSERT_EQ(qt.shown.size(), 30u);
    int worst = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x)
        {
            // Four bytes a pixel, row by row, with red, green and blue first: x = 3, y = 2 starts
            // at (2 * 64 + 3) * 4 = 524.
            const std::uint8_t* p = &qt.shown[0][(y * 64 + x) * 4];
            const QRgb s = still.pixel(x, y);
            // Keeps the largest difference in any one channel over the whole frame. The bytes
            // widen to int before the subtraction, so it can go negative without wrapping.
            worst = std::max({worst, std::abs(p[0] - qRed(s)), std::abs(p[1] - qGreen(s)),
                              std::abs(p[2] - qBlue(s))});
        }
    EXPECT_LE(worst, 12) << "as the encoder's own tests allow";
}

TEST_F(RenderLightingTest, ACancelledDialogRendersNothing)
{
    const QStringList before = QDir(Q("")).entryList(QDir::Files);
    for (bool animate : {false, true})
    {
        Render("", animate, true);
        EXPECT_FALSE(preview->takeScreenshot || preview->recordGif);
        // A render left pending would be carried out while drawing, so a few frames pass before
        // the folder is compared.
        ASSERT_TRUE(Frames(3));
        EXPECT_EQ(QDir(Q("")).entryList(QDir::Files), before);
    }
    EXPECT_TRUE(messages.empty());
}

// A disk that fills up while the render is written: reported, and the old file stays.
TEST_F(RenderLightingTest, ARenderThatCannotBeWrittenIsReportedAndKeepsTheOldFile)
{
    for (const std::string name : {"full.png", "full.gif"})
    {
        {
            // The inner scope closes the old file before the render tries to replace it.
            QFile old(Q(name));
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("old");
        }
        // Without this the second round would take the first round's message for its own.
        messages.clear();
        rlimit saved{};
        getrlimit(RLIMIT_FSIZE, &saved);
        // Passing the file size limit raises SIGXFSZ, which ends the process by default. Ignored,
        // it lets the write fail with an error instead, so this must come before the limit is
        // lowered.
        const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
        // Only the soft limit drops to 512 bytes. The hard limit is kept, because an unprivileged
        // process could not raise it again.
        const rlimit small{512, saved.rlim_max};
        setrlimit(RLIMIT_FSIZE, &small);
        Render(name, name == "full.gif", false);
        const bool reported = WaitFor([&] { return !messages.empty(); });
        // The limit covers every file this process writes, so it is lifted before any assertion
        // can leave the test early.
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldSignal);
        ASSERT_TRUE(reported) << name;
        EXPECT_NE(messages[0].text.find(name), std::string::npos) << messages[0].text;
        QFile old(Q(name));
        ASSERT_TRUE(old.open(QIODevice::ReadOnly));
        EXPECT_EQ(old.readAll(), QByteArray("old")) << name;
        // The trailing * also matches names that add a suffix to the target's, so a leftover of
        // that kind would make the list longer.
        EXPECT_EQ(QDir(Q("")).entryList({QString::fromStdString(name + "*")}, QDir::Files),
                  QStringList{QString::fromStdString(name)})
            << "no temporary file";
        EXPECT_TRUE(log.Has("Couldn't save the lighting render")) << name;
    }
}

// The batch tool lights the same set with the same lighting file to the same pixels.
TEST_F(RenderLightingTest, TheBatchToolRendersWhatNativeResRenders)
{
    // Rendered at native size because the tool's picture is expected at the maps' 64 x 32.
    Render("window.png", false, true);
    const QImage fromWindow = Written("window.png");
    ASSERT_FALSE(fromWindow.isNull());
    const CliResult cli =
        RunCli({"-source", folder.Path("Hero_Diffuse.png"), "-render", folder.Path("cli.png"),
                "-lightSettings", folder.Path("lighting.txt")});
    ASSERT_EQ(cli.exitCode, 0) << cli.err;
    // Read without waiting: the tool has already exited by the time its exit code is known.
    const QImage fromCli = QImage(Q("cli.png")).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(fromCli.size(), QSize(64, 32));
    EXPECT_EQ(fromCli, fromWindow);
}
