#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Every file the programs read is opened through here, and only a regular file is read.
// A FIFO blocks the open and every read after it, and a device (/dev/zero) never ends
// while its size says 0: so the open never blocks, the kind is taken from the opened
// descriptor, and no reader takes more than its cap, whatever the size said.
class RegularFile
{
public:
    RegularFile() = default;
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;
    ~RegularFile() { Close(); }

    // False, with `error` saying why ("is a FIFO (named pipe), not a regular file"), when
    // the path cannot be opened or, links followed, is anything but a regular file.
    bool Open(const std::string& path, std::string& error);
    bool IsOpen() const { return fd >= 0; }
    int Descriptor() const { return fd; }
    // The size when opened.
    std::int64_t Size() const { return size; }
    // Up to `count` bytes from the current position, fewer only at the end; -1 on error.
    std::int64_t Read(void* into, std::size_t count);
    // The rest of the file. False, with `error` set, when it holds more than `maxBytes`
    // (no more than one byte past them is read), cannot be read or cannot be held.
    bool ReadAll(std::size_t maxBytes, std::string& bytes, std::string& error);
    // Hands the descriptor over; the caller closes it.
    int Release();
    void Close();

    // The system's reason for an error number, as a message shows it.
    static std::string Reason(int errorNumber);
    // "N MB" or "N bytes", for a refusal naming a cap.
    static std::string Amount(std::size_t bytes);

private:
    int fd = -1;
    std::int64_t size = 0;
};

// Opens and reads a whole file (RegularFile::Open, then ReadAll).
bool ReadRegularFile(const std::string& path, std::size_t maxBytes, std::string& bytes,
                     std::string& error);
