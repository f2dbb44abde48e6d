// The committed example set must be what the generator writes today: an edit to the
// generator without regenerating would otherwise ship stale pictures.
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>

namespace
{

QStringList PngsIn(const QString& folder)
{
    return QDir(folder).entryList({"*.png"}, QDir::Files, QDir::Name);
}

// Pixels differing by more than a rounding step in some channel. A last-bit
// difference in the maths library may move a profile by one level; a stale file
// differs in thousands of pixels.
int DifferingPixels(const QImage& a, const QImage& b)
{
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
    {
        const auto* ra = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* rb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
        {
            const bool near = std::abs(qRed(ra[x]) - qRed(rb[x])) <= 1 &&
                              std::abs(qGreen(ra[x]) - qGreen(rb[x])) <= 1 &&
                              std::abs(qBlue(ra[x]) - qBlue(rb[x])) <= 1 &&
                              std::abs(qAlpha(ra[x]) - qAlpha(rb[x])) <= 1;
            count += near ? 0 : 1;
        }
    }
    return count;
}

} // namespace

TEST(ExampleSetTest, CommittedFilesMatchTheGenerator)
{
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    QProcess tool;
    tool.start(VANTOR_MAKE_EXAMPLES_PATH, {out.path()});
    ASSERT_TRUE(tool.waitForFinished(-1));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();

    for (const char* folder : {"Examples", "BlankTextures"})
    {
        const QString made = out.filePath(folder);
        const QString committed = QString(VANTOR_SOURCE_RESOURCES) + "/" + folder;
        ASSERT_EQ(PngsIn(made), PngsIn(committed)) << folder;
        for (const QString& name : PngsIn(made))
        {
            const QImage a = QImage(made + "/" + name).convertToFormat(QImage::Format_ARGB32);
            const QImage b = QImage(committed + "/" + name).convertToFormat(QImage::Format_ARGB32);
            ASSERT_EQ(a.size(), b.size()) << name.toStdString();
            EXPECT_LE(DifferingPixels(a, b), a.width() * a.height() / 10000)
                << name.toStdString() << ": rerun vantor_make_examples resources";
        }
    }
}
