// Where the saved lighting is read from and written to.
#include "SavedLighting.h"
#include "LightSettings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <string>

namespace
{
// Checks which lighting file is chosen for reading, where the user's own copy lives, and how
// saving reports failure. Each test gets a fresh temporary folder, and the fixture builds paths in
// it and writes small files there. Writing needs the parent folder to exist already.
class SavedLightingTest : public testing::Test
{
protected:
    std::string Path(const std::string& name) const
    {
        return dir.filePath(QString::fromStdString(name)).toStdString();
    }
    void Write(const std::string& name, const char* text) const
    {
        QFile file(QString::fromStdString(Path(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    QTemporaryDir dir;
};
} // namespace

TEST_F(SavedLightingTest, TheUsersFileIsReadBeforeTheInstalledOne)
{
    const std::string user = Path("config/Vantor/DefaultLightSettings.txt");
    const std::string installed = SavedLighting::InstalledPath(Path("resources/"));
    EXPECT_EQ(installed, Path("resources/DefaultLightSettings.txt"));
    // Neither file exists yet, and the installed path is still the answer.
    EXPECT_EQ(SavedLighting::ReadPath(user, installed), installed);
    // A folder of that name is no saved lighting.
    QDir().mkpath(QString::fromStdString(user));
    EXPECT_EQ(SavedLighting::ReadPath(user, installed), installed);
    // This removes only the last folder; its parents, made by the mkpath above, remain, and the
    // write below needs them.
    QDir().rmdir(QString::fromStdString(user));
    Write("config/Vantor/DefaultLightSettings.txt", "x");
    EXPECT_EQ(SavedLighting::ReadPath(user, installed), user);
}

TEST_F(SavedLightingTest, TheUsersPathIsInTheirConfigFolder)
{
    const QByteArray before = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", dir.path().toUtf8());
    // A failed EXPECT lets the test go on, so the variable is still put back below for later tests
    // in the same process.
    EXPECT_EQ(SavedLighting::UserPath(), Path("Vantor/DefaultLightSettings.txt"));
    qputenv("XDG_CONFIG_HOME", before);
}

TEST_F(SavedLightingTest, SavingMakesTheFolderAndSaysWhyItFailed)
{
    LightSettings settings;
    settings.wrap = 0.5f;
    std::string error;
    ASSERT_TRUE(SavedLighting::Save(settings, Path("a/b/DefaultLightSettings.txt"), error))
        << error;
    LightSettings back;
    back.ReadFromFile(Path("a/b/DefaultLightSettings.txt"));
    EXPECT_FLOAT_EQ(back.wrap, 0.5f);

    // No folder can be made where a file stands.
    Write("file", "x");
    EXPECT_FALSE(
        SavedLighting::Save(settings, Path("file/Vantor/DefaultLightSettings.txt"), error));
    // The message has to name the folder that could not be made, not just say that saving failed.
    EXPECT_NE(error.find(Path("file/Vantor")), std::string::npos) << error;
}
