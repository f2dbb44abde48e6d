#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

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

    // Brings the file written and flushed to disk under its name: what Commit does after
    // writing, and what a ReplacingGroup does for the files left to it. False with
    // `error` set, and nothing left behind, when it cannot.
    static bool Finish(int descriptor, const std::string& target, std::string temp, bool unnamed,
                       bool sync, std::string& error);

private:
    void Note(int errorNumber);

    std::FILE* stream = nullptr;
    int descriptor = -1;
    std::string targetPath;
    std::string tempPath;
    // The file was made without a name: Commit gives it one.
    bool unnamed = false;
    std::string error;
};

// While one is open on a thread, the files that thread commits are written but brought
// to disk together when it closes: the first file's flush commits the others' creation
// with it, so a set's few small maps wait for the disk about once instead of each in
// turn. Until then none has its name.
class ReplacingGroup
{
public:
    ReplacingGroup();
    ReplacingGroup(const ReplacingGroup&) = delete;
    ReplacingGroup& operator=(const ReplacingGroup&) = delete;
    // Removes whatever was not brought to disk.
    ~ReplacingGroup();

    // Each file flushed and named, in the order committed; gives the targets that could
    // not be, each with the reason.
    std::vector<std::pair<std::string, std::string>> Close();
    // The group open on this thread, if any.
    static ReplacingGroup* Current();

private:
    friend class ReplacingFile;
    struct Pending
    {
        int descriptor;
        std::string target;
        std::string temp;
        bool unnamed;
    };
    std::vector<Pending> pending;
    ReplacingGroup* outer;
};

// The whole file in one call: Open, Write, Commit. False with `error` set on failure.
bool WriteReplacing(const std::string& target, const void* data, std::size_t count,
                    std::string& error);
