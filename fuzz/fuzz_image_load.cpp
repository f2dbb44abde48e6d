// Image files through the loader and the generators that read them: our code must
// survive whatever Qt decodes (empty, one pixel, huge, 16-bit, paletted, grey + alpha).
#include "Image.h"
#include "LogSink.h"
#include "VantorCore.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace
{
class QuietLog : public LogSink
{
public:
    void AppendText(const std::string&) override {}
};

// Larger decodes would spend the run in the generators rather than in the loader.
constexpr std::int64_t MaxGeneratedPixels = 64 * 64;

// Never destroyed: tearing Qt down from the exit handlers crashes inside Qt.
QCoreApplication* application = nullptr;
std::unique_ptr<QTemporaryDir> folder;
QuietLog quiet;

std::string Member(const char* suffix)
{
    return folder->filePath(QString("Fz") + suffix + ".img").toStdString();
}

bool WriteMember(const char* suffix, const std::uint8_t* data, std::size_t size)
{
    QFile file(QString::fromStdString(Member(suffix)));
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size)) ==
               static_cast<qint64>(size);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    application = new QCoreApplication(*argc, *argv);
    folder = std::make_unique<QTemporaryDir>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!WriteMember("_Left", data, size))
        return 0;
    // The loader alone first: it must refuse or normalise whatever Qt makes of the bytes.
    const Image loaded(Member("_Left"));
    if (loaded.IsEmpty())
        return 0;
    if (static_cast<std::int64_t>(loaded.Width()) * loaded.Height() > MaxGeneratedPixels)
        return 0;
    loaded.ReadPixels();
    loaded.ReadAlpha();

    // Then the same bytes as both profiles, the diffuse and the normal map of one set.
    for (const char* suffix : {"_Right", "_Diffuse", "_Normal"})
        if (!WriteMember(suffix, data, size))
            return 0;
    VantorCore core(VANTOR_RESOURCE_PATH);
    core.log.window = &quiet;
    core.messageBox = [](const std::string&, const std::string&) {};
    if (!core.LoadMultipleImageSets({Member("_Left")}))
        return 0;
    core.SelectImageSet(0);
    core.depthRefinementSteps = 2;
    core.aoBoxSize = 2;
    core.AttemptNormalGeneration();
    core.AttemptDepthGeneration();
    core.AttemptAOGeneration();
    core.AttemptPaletteGeneration();
    core.AttemptIndexGeneration();
    return 0;
}
