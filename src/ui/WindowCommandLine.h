#pragma once

#include <QStringList>

#include <string>

// Vantor's own command line: the files to open, --help and --version. Qt takes its own
// options (-platform, -style, ...) out first.
namespace WindowCommandLine
{
enum class Early
{
    Run,
    Help,
    Version,
};
// What can be answered before the application object, which needs a display.
Early Answer(int argc, char** argv);
// Neither a display nor a platform named (-platform, QT_QPA_PLATFORM): Qt's default, X,
// cannot start and would abort the process.
bool NoDisplay(int argc, char** argv);
// The files named after Qt took its options; false with the reason for an option that
// is neither Qt's nor ours. After "--" every argument is a file.
bool Files(const QStringList& arguments, QStringList& files, std::string& error);
std::string Usage();
} // namespace WindowCommandLine
