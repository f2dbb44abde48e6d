// The recording object the preview feeds: frames in, one complete file out.
#include "GifSaver.h"
#include "GifDecoderChecks.h"
#include "GifFixtures.h"
#include "LitSphereOrbit.h"
#include "ParsedGif.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>

namespace
{
// Each test gets its own temporary directory, removed when the test ends, so files never carry
// over from one test to the next.
class GifSaverTest : public testing::Test
{
protected:
    std::string PathOf(const char* name) const { return dir.filePath(name).toStdString(); }
    QTemporaryDir dir;
};

// frameCount is separate from frames.size() so that a test can record too few frames. Only the
// result of SaveGif is returned, and the decoders run only on a file that was saved.
bool Record(const std::string& path, const std::vector<RgbaFrame>& frames, int width, int height,
            int frameCount)
{
    GifSaver saver(frameCount, path, width, height);
    for (const RgbaFrame& frame : frames)
        saver.AddFrame(frame.data(), static_cast<std::size_t>(width) * 4);
    const bool saved = saver.SaveGif();
    if (saved)
        ExpectEveryDecoderReads(path);
    return saved;
}
} // namespace

TEST_F(GifSaverTest, RecordsLoopingFramesOfFiveHundredths)
{
    const auto frames = LitSphereOrbit(24, 16, 30);
    ASSERT_TRUE(Record(PathOf("orbit.gif"), frames, 24, 16, 30));
    const ParsedGif gif = ParseGif(ReadFileBytes(PathOf("orbit.gif")));
    EXPECT_TRUE(gif.loops);
    EXPECT_EQ(gif.loopCount, 0u);
    ASSERT_EQ(gif.frames.size(), 30u);
    for (const ParsedFrame& f : gif.frames)
    {
        EXPECT_EQ(f.delay, 5u);
        EXPECT_EQ(f.paletteEntries, 256);
    }
}

// Rows further apart than the frame is wide, and any fourth byte, give the same file.
TEST_F(GifSaverTest, RowPaddingAndAlphaAreIgnored)
{
    const auto frames = LitSphereOrbit(10, 6, 3);
    ASSERT_TRUE(Record(PathOf("tight.gif"), frames, 10, 6, 3));
    GifSaver saver(3, PathOf("padded.gif"), 10, 6);
    for (const RgbaFrame& frame : frames)
    {
        // A row holds 40 bytes of pixels and 8 of padding. Padding is 0xAB and each fourth byte 7,
        // so an encoder that read either as colour would produce a different file.
        std::vector<std::uint8_t> padded(6 * 48, 0xAB);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 40; ++x)
                padded[y * 48 + x] = x % 4 == 3 ? 7 : frame[y * 40 + x];
        ASSERT_TRUE(saver.AddFrame(padded.data(), 48));
    }
    ASSERT_TRUE(saver.SaveGif());
    EXPECT_EQ(ReadFileBytes(PathOf("padded.gif")), ReadFileBytes(PathOf("tight.gif")));
}

TEST_F(GifSaverTest, AnIncompleteRecordingWritesNothing)
{
    const auto frames = LitSphereOrbit(8, 8, 31);
    struct
    {
        const char* name;
        std::size_t added;
        int frameCount;
    } cases[] = {{"a frame short", 29, 30}, {"no frames", 0, 30}, {"no frame asked", 0, 0}};
    for (const auto& c : cases)
    {
        // The old file is written afresh for each case: a refused recording must leave its content
        // alone, and the directory listing below also catches a temporary file left behind.
        std::ofstream(PathOf("kept.gif")) << "old";
        const std::vector<RgbaFrame> some(frames.begin(), frames.begin() + c.added);
        EXPECT_FALSE(Record(PathOf("kept.gif"), some, 8, 8, c.frameCount)) << c.name;
        EXPECT_EQ(ReadFileBytes(PathOf("kept.gif")), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"kept.gif"}) << c.name;
    }
    GifSaver saver(1, PathOf("one.gif"), 8, 8);
    EXPECT_TRUE(saver.AddFrame(frames[0].data(), 32));
    // The surplus frame is refused without spoiling the recording: the count stays at 1 and the
    // file can still be saved.
    EXPECT_FALSE(saver.AddFrame(frames[1].data(), 32)) << "more frames than asked for";
    EXPECT_EQ(saver.FramesAdded(), 1);
    EXPECT_TRUE(saver.SaveGif());
    ExpectEveryDecoderReads(PathOf("one.gif"));
}

TEST_F(GifSaverTest, AnUnwritablePathIsReported)
{
    const auto frames = LitSphereOrbit(8, 8, 2);
    // The folder "missing" is never created, so opening fails, and each later call must report
    // that by returning false and leaving the count at 0.
    GifSaver saver(2, PathOf("missing/orbit.gif"), 8, 8);
    EXPECT_FALSE(saver.IsOpen());
    EXPECT_FALSE(saver.AddFrame(frames[0].data(), 32));
    EXPECT_FALSE(saver.SaveGif());
    EXPECT_EQ(saver.FramesAdded(), 0);
}
