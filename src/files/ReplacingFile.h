#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

// Every file the programs write goes through here. The bytes go to a temporary file
// beside the target, which a successful Commit renames over the name: until then, and
// whenever writing fails, an existing file of that name is left as it was. A name that
// is a symbolic link is replaced by the new file; the file it points to is never written.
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
    // Writes through the stream, noting the reason of a failure.
    bool Write(const void* data, std::size_t count);
    // Flushes to disk and renames over the target. False, with the temporary file
    // removed and the target untouched, when any write failed.
    bool Commit();
    // Closes and removes the temporary file, if any.
    void Discard();
    // Why the last Open, Write or Commit failed, in the system's words ("No space left
    // on device"); empty when none did.
    const std::string& Error() const { return error; }

private:
    void Note(int errorNumber);

    std::FILE* stream = nullptr;
    int descriptor = -1;
    std::string targetPath;
    std::string tempPath;
    // The file has no name yet (the target's did not exist): Commit names it.
    bool unnamed = false;
    std::string error;
};

// The whole file in one call: Open, Write, Commit. False with `error` set on failure.
bool WriteReplacing(const std::string& target, const void* data, std::size_t count,
                    std::string& error);
