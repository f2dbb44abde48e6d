/*
 * Reads the window program's command line in plain passes over the arguments, starting at index 1
 * to skip the program name. Answer and NoDisplay work on the raw argv and the environment, so they
 * can run before any Qt application object exists. Files works on the list left after that object
 * has taken its own options, and so treats a remaining dash option as an error.
 */
#include "WindowCommandLine.h"

#include <cstdlib>
#include <cstring>

namespace WindowCommandLine
{
Early Answer(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
    {
        // Stops here so that a file named --help can still be opened after "--".
        if (std::strcmp(argv[i], "--") == 0)
            break;
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0 ||
            std::strcmp(argv[i], "-help") == 0)
            return Early::Help;
        if (std::strcmp(argv[i], "--version") == 0)
            return Early::Version;
    }
    return Early::Run;
}

bool NoDisplay(int argc, char** argv)
{
    for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i)
        if (std::strcmp(argv[i], "-platform") == 0)
            return false;
    auto set = [](const char* name)
    {
        // A variable set to an empty string counts as unset.
        const char* value = std::getenv(name);
        return value && *value;
    };
    return !set("QT_QPA_PLATFORM") && !set("DISPLAY") && !set("WAYLAND_DISPLAY");
}

bool Files(const QStringList& arguments, QStringList& files, std::string& error)
{
    files.clear();
    bool optionsEnded = false;
    for (int i = 1; i < arguments.size(); ++i)
    {
        const QString& argument = arguments[i];
        // Only the first "--" is dropped; a second one is taken as a file name. A lone "-" has
        // size 1 and is a file too.
        if (!optionsEnded && argument == "--")
            optionsEnded = true;
        else if (!optionsEnded && argument.startsWith('-') && argument.size() > 1)
        {
            error = "unknown option '" + argument.toStdString() + "' (see --help)";
            return false;
        }
        else
            files << argument;
    }
    return true;
}

std::string Usage()
{
    return "Usage: Vantor [options] [file...]\n"
           "\n"
           "Opens the window with the live lit preview. Each file names an image set by\n"
           "any of its members (art/Hero_Diffuse.png, art/Hero_Left.png); those sets are\n"
           "opened instead of the example set.\n"
           "\n"
           "Options:\n"
           "  --help      print this text and exit\n"
           "  --version   print the version and exit\n"
           "  --          every argument after it is a file\n"
           "Qt's own options, such as -platform <name> and -style <name>, are taken too.\n"
           "\n"
           "The saved lighting and the window's place are kept in ~/.config/Vantor.\n"
           "VantorCLI makes the same maps without a window (VantorCLI --help).\n";
}
} // namespace WindowCommandLine
