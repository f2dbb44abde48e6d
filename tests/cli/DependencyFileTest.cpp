/*
 * Checks the make rule that DependencyFile builds from recorded outputs and inputs, first as text
 * and then as a file on disk. Outputs carry the index of their set, which decides their place in
 * the rule however late they were added.
 */
#include "DependencyFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

TEST(DependencyFileTest, OutputsBySetThenInOrderAndNeverTheirOwnInputs)
{
    DependencyFile record;
    // Sets side by side finish in any order; the second set's maps come after the first's.
    record.AddOutput(1, "/b/B_Normal.png");
    // Within one set the order of adding is kept, so the normal map stays before the AO map.
    record.AddOutput(0, "/a/A_Normal.png");
    record.AddOutput(0, "/a/A_AO.png");
    record.AddInput("/b/B_Left.png");
    record.AddInput("/a/A_Left.png");
    // A repeated input is listed once.
    record.AddInput("/a/A_Left.png");
    // A map that was loaded as a member and written again is an output only.
    record.AddInput("/a/A_Normal.png");
    EXPECT_EQ(record.Text(), "/a/A_Normal.png \\\n /a/A_AO.png \\\n /b/B_Normal.png: \\\n"
                             " /a/A_Left.png \\\n /b/B_Left.png\n");
}

TEST(DependencyFileTest, MakeSpecialCharactersAreEscaped)
{
    // A dollar sign is doubled, while a space or hash gets a backslash.
    const struct
    {
        const char* path;
        const char* escaped;
    } cases[] = {
        {"/art/my hero_Left.png", "/art/my\\ hero_Left.png"},
        {"/art/#1_Left.png", "/art/\\#1_Left.png"},
        {"/art/$HOME_Left.png", "/art/$$HOME_Left.png"},
        {"/art/plain_Left.png", "/art/plain_Left.png"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DependencyFile::Escaped(c.path), c.escaped) << c.path;
}

TEST(DependencyFileTest, WriteReplacesTheFileAndLeavesNothingBeside)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = dir.filePath("maps.d").toStdString();
    {
        // The longer old text would show through if the file were overwritten without being
        // shortened.
        QFile old(QString::fromStdString(path));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("stale: content that is much longer than the new text\n");
    }
    DependencyFile record;
    record.AddOutput(0, "/o.png");
    record.AddInput("/i.png");
    std::string error;
    ASSERT_TRUE(record.Write(path, error)) << error;
    QFile written(QString::fromStdString(path));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll().toStdString(), record.Text());
    // Hidden files are listed too, so a leftover temporary file is noticed.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"maps.d"});

    EXPECT_FALSE(record.Write(dir.filePath("missing/maps.d").toStdString(), error));
    EXPECT_FALSE(error.empty());
}

} // namespace
