#include "CliParser.h"
#include "CliRunner.h"
#include "HeapPolicy.h"
#include "WorkerPolicy.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <iostream>

int main(int argc, char** argv)
{
    HeapPolicy::KeepWorkingMemory();
    QCoreApplication app(argc, argv);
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
    // Before any parallel work: the runtime takes these settings when it starts.
    WorkerPolicy::SleepWhenIdle(options.threads.value_or(0));
    const std::string resources =
        QCoreApplication::applicationDirPath().toStdString() + "/../Resources/";
    CliRunner runner(resources, std::cerr);
    const int status = runner.Run(options);
    // Every file is written and renamed. Joining the worker threads one by one and
    // freeing the images would take longer than a small set's work; the system
    // reclaims it all at once.
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    std::_Exit(status);
}
