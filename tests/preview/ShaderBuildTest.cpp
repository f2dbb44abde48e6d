// The lit programs are built for the scene they draw: once per build, kept for the next
// frames, a failed build logged and told once, drawn with the program the file loaded as, and
// the compiler's messages in the file's own line numbers.
#include "RenderFixture.h"
#include "ShaderLights.h"

#include "ProcessorFixture.h"

#include <QDir>
#include <QFile>

#include <string>
#include <vector>

namespace
{
class ShaderBuildTest : public RenderFixture
{
protected:
    void SetUp() override
    {
        RenderFixture::SetUp();
        if (IsSkipped())
            return;
        UseOwnResources();
        UseMaps([](int x, int y) { return HemisphereNormal(x, y, 64); });
        preview->LoadShaders();
    }

    // Standard Phong's file with `line` put in before its line `at` (counted from 1).
    void InsertIntoStandardPhong(int at, const QByteArray& line)
    {
        QFile file(OwnRoot() + "Shaders/StandardPhong.fsd");
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QList<QByteArray> lines = file.readAll().split('\n');
        file.close();
        lines.insert(at - 1, line);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(lines.join('\n'));
    }

    static ShaderBuild Lights(int count, int shadows = 0)
    {
        ShaderBuild b;
        b.lights = count;
        b.shadows = shadows;
        b.shadowSteps = static_cast<int>(ShaderLights::ShadowStepsFor(shadows));
        return b;
    }

    ShaderLibrary& Library() { return const_cast<ShaderLibrary&>(preview->Shaders()); }
};

TEST_F(ShaderBuildTest, EachBuildIsMadeOnceAndKept)
{
    ShaderLibrary& library = Library();
    QOpenGLShaderProgram* phong = preview->GetProgram(StandardPhong);
    // The plainest scene is drawn by the program the file loaded as.
    EXPECT_EQ(library.Built(phong, ShaderBuild()), phong);
    EXPECT_EQ(library.BuildCount(), 0u);

    QOpenGLShaderProgram* two = library.Built(phong, Lights(2));
    ASSERT_NE(two, phong);
    EXPECT_EQ(library.Built(phong, Lights(2)), two);
    EXPECT_EQ(library.KindOf(two), StandardPhong);
    EXPECT_GE(library.UniformsOf(two).lightPositions, 0);
    ShaderBuild cel = Lights(2);
    cel.celShading = true;
    EXPECT_NE(library.Built(phong, cel), two);
    EXPECT_EQ(library.BuildCount(), 2u);

    // What a file never reads makes no build of its own: the Spine program ignores
    // shadows, the depth editor every definition.
    QOpenGLShaderProgram* spine = preview->GetProgram(PhongSpine);
    EXPECT_EQ(library.Built(spine, Lights(2, 2)), library.Built(spine, Lights(2)));
    QOpenGLShaderProgram* depth = preview->GetProgram(DepthEditing);
    EXPECT_EQ(library.Built(depth, Lights(3, 1)), depth);
    EXPECT_EQ(library.BuildCount(), 3u);

    // A scene of three lights builds its program for its first frame.
    LightList& lights = preview->lighting.lights();
    lights.Add(lights.First());
    lights.Add(lights.First());
    const QImage frame = Render();
    EXPECT_EQ(library.BuildCount(), 4u);
    EXPECT_NE(library.Built(phong, Lights(3)), phong);
    EXPECT_EQ(library.BuildCount(), 4u);
    EXPECT_GT(MeanRed(frame, 40, 40, 88, 88), 20);
}

TEST_F(ShaderBuildTest, OnlyTheLatestBuildsAreKept)
{
    ShaderLibrary& library = Library();
    QOpenGLShaderProgram* phong = preview->GetProgram(StandardPhong);
    auto nth = [](int i)
    {
        ShaderBuild b = Lights(2 + i % 4);
        b.celShading = (i / 4) % 2;
        b.falloff = (i / 8) % 2;
        b.glossFromAlpha = (i / 16) % 2;
        return b;
    };
    const int kept = static_cast<int>(ShaderLibrary::MaxBuilds);
    for (int i = 0; i < kept; ++i)
        library.Built(phong, nth(i));
    ASSERT_EQ(library.BuildCount(), ShaderLibrary::MaxBuilds);
    // The first is drawn again, so the second is now the least recently drawn and goes.
    QOpenGLShaderProgram* first = library.Built(phong, nth(0));
    library.Built(phong, Lights(2, 1));
    EXPECT_EQ(library.BuildCount(), ShaderLibrary::MaxBuilds);
    EXPECT_EQ(library.Built(phong, nth(0)), first);
    EXPECT_EQ(library.BuildCount(), ShaderLibrary::MaxBuilds);
}

TEST_F(ShaderBuildTest, AFailedBuildIsLoggedOnceAndTheLoadedProgramDraws)
{
    // Compiles for one light only.
    InsertIntoStandardPhong(2, "#if LIGHT_COUNT > 1\nnot glsl;\n#endif");
    lines.lines.clear();
    preview->LoadShaders();
    const std::string failure = "The Standard Phong program for 2 lights (0 casting shadows) "
                                "failed to compile:";
    EXPECT_FALSE(lines.Has(failure));
    QOpenGLShaderProgram* phong = preview->GetProgram(StandardPhong);
    ASSERT_NE(phong, nullptr);
    std::vector<std::string> told;
    preview->programFailed = [&told](const std::string& what) { told.push_back(what); };
    preview->lighting.lights().Add(preview->lighting.lights().First());
    Render();
    EXPECT_TRUE(lines.Has(failure));
    const std::size_t logged = lines.lines.size();
    const QImage frame = Render();
    EXPECT_EQ(lines.lines.size(), logged);
    EXPECT_EQ(told,
              std::vector<std::string>{"Standard Phong program for 2 lights (0 casting shadows)"});
    EXPECT_EQ(Library().Built(phong, Lights(2)), phong);
    EXPECT_GT(MeanRed(frame, 40, 40, 88, 88), 20);
}

TEST_F(ShaderBuildTest, CompilerMessagesNameTheFilesOwnLines)
{
    InsertIntoStandardPhong(30, "not glsl;");
    lines.lines.clear();
    preview->LoadShaders();
    ASSERT_TRUE(lines.Has("The shader file StandardPhong.fsd failed to compile:"));
    std::string messages;
    for (const std::string& line : lines.lines)
        messages += line + "\n";
    EXPECT_NE(messages.find(":30("), std::string::npos) << messages;
}
} // namespace
