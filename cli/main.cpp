#include "CliParser.h"
#include "CliRunner.h"
#include "HeapPolicy.h"
#include "WorkerPolicy.h"

#include <QCoreApplication>

#include <csignal>
#include <iostream>

int main(int argc, char** argv)
{
    // A write past the file-size limit then fails and is reported like a full disk.
    std::signal(SIGXFSZ, SIG_IGN);
    WorkerPolicy::SleepWhenIdle(argv);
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
    const std::string resources =
        QCoreApplication::applicationDirPath().toStdString() + "/../Resources/";
    CliRunner runner(resources, std::cerr);
    return runner.Run(options);
}
