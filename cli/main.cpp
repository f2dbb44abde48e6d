#include "BatchPeers.h"
#include "BatchProgress.h"
#include "CliParser.h"
#include "CliRunner.h"
#include "HeapPolicy.h"
#include "OffscreenGL.h"
#include "PathFunctions.h"
#include "PresetLibrary.h"
#include "SpineInfo.h"
#include "VantorVersion.h"
#include "WorkerPolicy.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <streambuf>

#include <sys/ioctl.h>
#include <unistd.h>

namespace
{
// Takes every character and keeps none.
class Discard : public std::streambuf
{
protected:
    int_type overflow(int_type c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

// Qt's notes (platform, driver, runtime folder) are for --verbose; a fatal one is kept.
void QuietQtMessages(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtFatalMsg)
        std::cerr << "VantorCLI: " << message.toStdString() << std::endl;
}
} // namespace

int main(int argc, char** argv)
{
    // A write past the file-size limit then fails and is reported like a full disk.
    std::signal(SIGXFSZ, SIG_IGN);
    HeapPolicy::KeepWorkingMemory();
    std::vector<std::string> args(argv + 1, argv + argc);

    CliOptions options;
    std::string error;
    if (!CliParser::Parse(args, options, error))
    {
        std::cerr << "VantorCLI: " << error << std::endl;
        return 2;
    }
    if (options.help)
    {
        std::cout << CliParser::Usage();
        return 0;
    }
    if (options.version)
    {
        std::cout << "VantorCLI " VANTOR_VERSION << std::endl;
        return 0;
    }
    // Results and errors go to standard error; without --verbose nothing else is printed.
    static Discard discard;
    if (!options.verbose)
    {
        qInstallMessageHandler(QuietQtMessages);
        if (!options.spineInfo && !options.listOutputs)
            std::cout.rdbuf(&discard);
    }
    // Only a render needs a platform with GL; maps alone run without any display.
    std::unique_ptr<QCoreApplication> app;
    if (options.render.AnyRender() && !options.listOutputs)
        OffscreenGL::StartApplication(argc, argv);
    else
        app = std::make_unique<QCoreApplication>(argc, argv);
    if (options.spineInfo)
        return SpineInfo::Print(*options.spineInfo, std::cout, std::cerr);
    // Before any parallel work: the runtime takes these settings when it starts.
    if (std::string reason; !WorkerPolicy::SleepWhenIdle(options.threads.value_or(0), &reason))
    {
        std::cerr << "VantorCLI: cannot start: " << reason << "." << std::endl;
        return 1;
    }
    const std::string resources =
        ResourceFolderBeside(QCoreApplication::applicationDirPath().toStdString());
    ExportPreset preset = ExportPreset::Default();
    if (!options.preset.empty())
    {
        const PresetLibrary library(PresetLibrary::Folders(resources));
        std::optional<ExportPreset> found = library.Lookup(options.preset, error);
        if (!found)
        {
            std::cerr << "VantorCLI: -preset: " << error << std::endl;
            return 2;
        }
        preset = *found;
    }
    if (options.savePacked && preset.packed.empty() && !preset.godotResource)
    {
        std::cerr << "VantorCLI: -packSave: the preset \"" << preset.name
                  << "\" has no packed maps (see -preset)" << std::endl;
        return 2;
    }
    if (options.savePacked)
        options.packedSources = preset.PackedSources();
    if (options.listOutputs)
    {
        CliRunner lister(resources, std::cerr);
        lister.SetPreset(preset);
        return lister.ListOutputs(options, std::cout);
    }
    // The progress line is for a person watching; a log or a pipe gets nothing extra.
    std::unique_ptr<BatchProgress> progress;
    if (isatty(STDERR_FILENO))
    {
        winsize size{};
        const int width = ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 ? size.ws_col : 0;
        progress = std::make_unique<BatchProgress>(std::cout, std::cerr, width);
    }
    CliRunner runner(resources, progress ? progress->Errors() : std::cerr);
    runner.SetPreset(preset);
    // A worker count given is kept; otherwise runs side by side share the cores.
    std::unique_ptr<BatchPeers> peers;
    const char* workersVariable = std::getenv("VANTOR_THREADS");
    if (!options.threads &&
        WorkerPolicy::ParseWorkerCount(workersVariable ? workersVariable : "") == 0)
    {
        peers = std::make_unique<BatchPeers>();
        runner.SetPeers(peers.get());
    }
    if (progress)
    {
        runner.SetConsole(&progress->Out());
        runner.SetProgress(progress.get());
    }
    const int status = runner.Run(options);
    progress.reset();
    // Every file is written and renamed. Joining the worker threads one by one and
    // freeing the images would take longer than a small set's work; the system
    // reclaims it all at once.
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    WorkerPolicy::EndWorkers();
    std::_Exit(status);
}
