#pragma once

#include <cstdio>
#include <string>

// An output file that appears under its name only when complete: the bytes go to a
// temporary file beside the target, which a successful Commit renames over it. Until
// then, and whenever writing fails, an existing file of that name is left as it was.
class ReplacingFile
{
public:
    ReplacingFile() = default;
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;
    ~ReplacingFile() { Discard(); }

    // Creates the temporary file; false (and nothing created) when it cannot be.
    bool Open(const std::string& target);
    bool IsOpen() const { return stream != nullptr; }
    // Buffered stream to write through; null while not open.
    std::FILE* Stream() const { return stream; }
    // Flushes to disk and renames over the target. False, with the temporary file
    // removed and the target untouched, when any write failed.
    bool Commit();
    // Closes and removes the temporary file, if any.
    void Discard();

private:
    std::FILE* stream = nullptr;
    std::string targetPath;
    std::string tempPath;
};
