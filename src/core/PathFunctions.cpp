/*
 * Splits paths and text by plain string search, and chooses a resource folder by checking which
 * candidate exists on disk.
 */
#include "PathFunctions.h"

#include <cctype>
#include <filesystem>
#include <system_error>

std::string GetFilenameWithoutExtension(const std::string& path)
{
    std::size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // The directory is already cut off, so a dot in a folder name cannot count; "a.d/b.tar.gz"
    // gives "b.tar".
    std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string GetFileExtension(const std::string& path)
{
    std::size_t dot = path.rfind('.');
    return dot == std::string::npos ? std::string() : path.substr(dot);
}

std::string GetDirectoryWithoutFilename(const std::string& path)
{
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

static std::string Lowered(const std::string& text)
{
    std::string out = text;
    // tolower needs a value in unsigned char's range, and UTF-8 bytes may be negative as char.
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool EndsWith(const std::string& text, const std::string& ending, bool caseSensitive)
{
    const std::string t = caseSensitive ? text : Lowered(text);
    const std::string e = caseSensitive ? ending : Lowered(ending);
    // Only the last match can reach the end; an empty ending matches at t.size(), giving true.
    std::size_t at = t.rfind(e);
    return at != std::string::npos && at + e.size() == t.size();
}

std::vector<std::string> TokeniseByChar(const std::string& text, char separator)
{
    std::vector<std::string> fields;
    std::string current;
    for (char c : text)
    {
        if (c == separator)
        {
            fields.push_back(current);
            current.clear();
        }
        else
        {
            current += c;
        }
    }
    // Keeps the text after the last separator; empty input gives no fields.
    if (!current.empty())
        fields.push_back(current);
    return fields;
}

std::string ResourceFolderBeside(const std::string& exeDir)
{
    const std::string buildTree = exeDir + "/../Resources/";
    const std::string installed = exeDir + "/../share/vantor/";
    std::error_code error;
    // With an error_code, a failed check counts as false instead of throwing, so buildTree is
    // returned when neither folder is found.
    if (!std::filesystem::is_directory(buildTree, error) &&
        std::filesystem::is_directory(installed, error))
        return installed;
    return buildTree;
}
