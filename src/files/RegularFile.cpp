/*
 * Opens a path only when it is a regular file and reads it whole up to a cap, giving a reason in
 * words when it cannot. Open fills fd and size, which the reading and closing methods share; fd is
 * -1 while nothing is open. ReadAll collects the bytes through Read, and ReadRegularFile joins the
 * steps for a caller that wants only the contents.
 */
#include "RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

namespace
{
std::string KindRefusal(mode_t mode)
{
    if (S_ISDIR(mode))
        return "is a folder, not a file";
    if (S_ISFIFO(mode))
        return "is a FIFO (named pipe), not a regular file";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "is a device, not a regular file";
    if (S_ISSOCK(mode))
        return "is a socket, not a regular file";
    return "is not a regular file";
}
} // namespace

std::string RegularFile::Reason(int errorNumber)
{
    return std::strerror(errorNumber);
}

std::string RegularFile::Amount(std::size_t bytes)
{
    constexpr std::size_t MB = 1024 * 1024;
    // Only whole megabytes are shortened: 2097152 is "2 MB", while 65536 stays "65536 bytes".
    if (bytes >= MB && bytes % MB == 0)
        return std::to_string(bytes / MB) + " MB";
    return std::to_string(bytes) + " bytes";
}

bool RegularFile::Open(const std::string& path, std::string& error)
{
    Close();
    // Non-blocking, so a FIFO without a writer opens at once and is refused below.
    const int opened = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (opened < 0)
    {
        // Kept now, since the stat below may overwrite errno.
        const int reason = errno;
        struct stat info;
        // A socket cannot be opened at all; say what it is rather than "No such device".
        if (reason == ENXIO && ::stat(path.c_str(), &info) == 0)
            error = KindRefusal(info.st_mode);
        else if (reason == ENOENT)
            error = "File not found";
        else
            error = Reason(reason);
        return false;
    }
    struct stat info;
    if (::fstat(opened, &info) != 0)
    {
        error = Reason(errno);
        ::close(opened);
        return false;
    }
    if (!S_ISREG(info.st_mode))
    {
        error = KindRefusal(info.st_mode);
        ::close(opened);
        return false;
    }
    // Non-blocking mode served only the opening, so it is taken off again for whoever reads from
    // the descriptor.
    const int flags = ::fcntl(opened, F_GETFL);
    if (flags >= 0)
        (void)::fcntl(opened, F_SETFL, flags & ~O_NONBLOCK);
    fd = opened;
    size = static_cast<std::int64_t>(info.st_size);
    return true;
}

std::int64_t RegularFile::Read(void* into, std::size_t count)
{
    if (fd < 0)
        return -1;
    auto* out = static_cast<char*>(into);
    std::size_t done = 0;
    // A read may give fewer bytes than asked, so this goes on until count is reached or the file
    // ends; a result below count therefore means the end.
    while (done < count)
    {
        const ssize_t got = ::read(fd, out + done, std::min<std::size_t>(count - done, 1 << 30));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return -1;
        if (got == 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    return static_cast<std::int64_t>(done);
}

bool RegularFile::ReadAll(std::size_t maxBytes, std::string& bytes, std::string& error)
{
    bytes.clear();
    if (fd < 0)
    {
        error = "the file is not open";
        return false;
    }
    // One byte beyond the cap is enough to tell a file that is too large from one that fits
    // exactly.
    const std::size_t tooMany = maxBytes + 1;
    if (size > 0 && static_cast<std::uint64_t>(size) >= tooMany)
    {
        error = "is too large (more than " + Amount(maxBytes) + ")";
        return false;
    }
    try
    {
        // The size is only where to start: a file that grows meanwhile is read on, up to
        // the cap.
        std::size_t capacity = std::min<std::size_t>(static_cast<std::size_t>(size) + 1, tooMany);
        std::size_t filled = 0;
        for (;;)
        {
            bytes.resize(capacity);
            const std::int64_t got = Read(&bytes[filled], capacity - filled);
            if (got < 0)
            {
                error = Reason(errno);
                bytes.clear();
                return false;
            }
            filled += static_cast<std::size_t>(got);
            // Room left over means the end of the file. With a size of 100 and a larger cap,
            // capacity starts at 101, Read gives 100 and one pass is enough.
            if (filled < capacity)
                break;
            if (filled >= tooMany)
            {
                error = "is too large (more than " + Amount(maxBytes) + ")";
                bytes.clear();
                return false;
            }
            // Only a file longer than its reported size gets here; the buffer doubles, to at least
            // 65536 bytes, but not past tooMany.
            capacity = std::min(tooMany, std::max<std::size_t>(capacity * 2, 1 << 16));
        }
        bytes.resize(filled);
    }
    catch (const std::bad_alloc&)
    {
        bytes.clear();
        bytes.shrink_to_fit();
        error = "there is not enough memory to read it";
        return false;
    }
    return true;
}

int RegularFile::Release()
{
    // The descriptor passes to the caller, who must close it; with fd at -1, Close leaves it
    // alone.
    const int handed = fd;
    fd = -1;
    return handed;
}

void RegularFile::Close()
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
    size = 0;
}

bool ReadRegularFile(const std::string& path, std::size_t maxBytes, std::string& bytes,
                     std::string& error)
{
    RegularFile file;
    return file.Open(path, error) && file.ReadAll(maxBytes, bytes, error);
}
