// Sprite sheets through the batch tool: -frames gives the window's frame-by-frame maps, and
// frames that do not fit are reported.
#include "CliProcess.h"
#include "ProcessorFixture.h"
#include "SetFolder.h"
#include "VantorCore.h"

#include <QFile>
#include <gtest/gtest.h>

namespace
{
// Checks that a sheet cut into frames on the command line gives the same map files as the
// interactive core, and that frames which cannot be used are refused. The first test runs the tool
// on one folder and drives VantorCore on a second with identical input, then compares the saved
// files byte by byte through Bytes. The core must have its set selected and its frames set before
// it generates anything. The second test runs only the tool and checks exit code and message.
QByteArray Bytes(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

TEST(VantorCliSheetTest, FramesGiveTheWindowsFrameByFrameMaps)
{
    SetFolder batch, window;
    for (const SetFolder* folder : {&batch, &window})
        folder->WriteFourProfiles("Run", 48, 16, true);
    const CliResult r = RunCli({"-source", batch.Path("Run_Diffuse.png"), "-frames", "3x1",
                                "-nSave", "-dSave", "-aoSave"});
    ASSERT_EQ(r.exitCode, 0) << r.err;

    VantorCore core(TestResourcePath());
    ASSERT_TRUE(core.LoadMultipleImageSets({window.Path("Run_Diffuse.png")}));
    core.SelectImageSet(0);
    // The batch run passes no -nFlatFix, so the core must have the fix off as well, or the normals
    // could differ.
    core.autofixFlatNormals = false;
    // Three columns and one row cut the 48 x 16 sheet into frames of 16 x 16, the same split as
    // "3x1" above.
    core.GetCurrentProcessor()->SetFrames(FrameLayout{FrameLayout::Kind::Grid, 3, 1});
    ASSERT_TRUE(core.AttemptNormalGeneration());
    ASSERT_TRUE(core.AttemptDepthGeneration());
    ASSERT_TRUE(core.AttemptAOGeneration());
    for (ImageType type : {ImageType::Normal, ImageType::Depth, ImageType::AO})
    {
        ASSERT_TRUE(core.SaveCurrentImageByType(type));
        const std::string name = core.GetDefaultFilenameByType(type);
        // Keeps what follows the last slash, so one name serves both folders. Without a slash,
        // find_last_of gives npos, npos + 1 wraps to 0 and the whole name stays.
        const std::string file = name.substr(name.find_last_of('/') + 1);
        EXPECT_EQ(Bytes(batch.Path(file)), Bytes(window.Path(file))) << file;
    }
    // Frame by frame is not whole: without -frames the maps differ.
    SetFolder whole;
    whole.WriteFourProfiles("Run", 48, 16, true);
    ASSERT_EQ(RunCli({"-source", whole.Path("Run_Diffuse.png"), "-dSave"}).exitCode, 0);
    EXPECT_NE(Bytes(whole.Path("Run_Depth.png")), Bytes(batch.Path("Run_Depth.png")));
}

TEST(VantorCliSheetTest, FramesThatDoNotFitAreReported)
{
    SetFolder folder;
    folder.WriteFourProfiles("Run", 48, 16, false);
    const std::string source = folder.Path("Run_Left.png");
    // Exit code 2 means the -frames value itself is refused; 1 means it was understood but does
    // not suit this set. 48 pixels over 5 columns would be 9.6 each, and "auto" fails because the
    // set was written without a diffuse map.
    const struct
    {
        std::vector<std::string> args;
        int exitCode;
        std::string message;
    } cases[] = {
        {{"-source", source, "-frames", "4*1", "-nSave"},
         2,
         "-frames: '4*1' is not <columns>x<rows>"},
        {{"-source", source, "-frames", "0x1", "-nSave"},
         2,
         "a sheet has 1 to 256 columns and rows"},
        {{"-source", source, "-frames", "5x1", "-nSave"},
         1,
         "The sheet is 48 x 16 pixels, which does not divide into 5 x 1 frames"},
        {{"-source", source, "-frames", "auto", "-nSave"},
         1,
         "the set needs a diffuse map of the sheet's size (48 x 16)"},
    };
    for (const auto& c : cases)
    {
        const CliResult r = RunCli(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    EXPECT_FALSE(folder.Exists("Run_Normal.png"));
}
