#pragma once

#include <string>

// One -source argument. The image-set rules take the set's folder from the path itself,
// so they get an absolute, clean path; messages show the path as the user typed it.
class CliSource
{
public:
    explicit CliSource(std::string given);

    const std::string& Given() const { return given; }
    const std::string& Path() const { return path; }
    // Why the named file cannot start a set (missing, a folder, not a readable image),
    // or empty when it can.
    std::string Problem() const;

private:
    std::string given;
    std::string path;
};
