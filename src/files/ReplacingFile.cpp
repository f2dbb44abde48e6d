#include "ReplacingFile.h"

#include "RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>

namespace
{
constexpr std::size_t StreamBuffer = 1 << 16;

// Exclusive creation with mode 0666, so the umask applies as for any new file.
int CreateUnique(const std::string& target, std::string& created)
{
    std::random_device seed;
    std::mt19937 pick(seed());
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        const std::string name = target + "." + std::to_string(pick() % 1000000) + ".tmp";
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0)
        {
            created = name;
            return fd;
        }
        if (errno != EEXIST)
            return -1;
    }
    return -1;
}

// A replaced file keeps its permissions; a replaced link gives none of its target's.
void KeepModeOf(const std::string& target, int fd)
{
    struct stat existing;
    if (::lstat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode))
        (void)::fchmod(fd, existing.st_mode & 07777);
}
} // namespace

void ReplacingFile::Note(int errorNumber)
{
    if (error.empty())
        error = RegularFile::Reason(errorNumber != 0 ? errorNumber : EIO);
}

bool ReplacingFile::Open(const std::string& target)
{
    Discard();
    error.clear();
    const int fd = CreateUnique(target, tempPath);
    if (fd < 0)
    {
        Note(errno);
        return false;
    }
    KeepModeOf(target, fd);
    descriptor = fd;
    // Through our own write function: a buffered write that fails keeps its reason.
    cookie_io_functions_t io{};
    io.write = [](void* self, const char* data, std::size_t count) -> ssize_t
    {
        auto* file = static_cast<ReplacingFile*>(self);
        std::size_t done = 0;
        while (done < count)
        {
            const ssize_t put = ::write(file->descriptor, data + done, count - done);
            if (put < 0 && errno == EINTR)
                continue;
            if (put <= 0)
            {
                file->Note(put < 0 ? errno : ENOSPC);
                return done > 0 ? static_cast<ssize_t>(done) : -1;
            }
            done += static_cast<std::size_t>(put);
        }
        return static_cast<ssize_t>(done);
    };
    stream = ::fopencookie(this, "wb", io);
    if (stream == nullptr)
    {
        Note(errno);
        ::close(fd);
        descriptor = -1;
        ::unlink(tempPath.c_str());
        return false;
    }
    std::setvbuf(stream, nullptr, _IOFBF, StreamBuffer);
    targetPath = target;
    return true;
}

bool ReplacingFile::Write(const void* data, std::size_t count)
{
    if (stream == nullptr)
        return false;
    errno = 0;
    if (std::fwrite(data, 1, count, stream) == count)
        return true;
    Note(errno);
    return false;
}

bool ReplacingFile::Commit()
{
    if (stream == nullptr)
        return false;
    errno = 0;
    bool ok = std::fflush(stream) == 0 && !std::ferror(stream);
    if (ok && ::fsync(descriptor) != 0)
        ok = false;
    if (!ok)
        Note(errno);
    std::fclose(stream);
    stream = nullptr;
    if (::close(descriptor) != 0 && ok)
    {
        Note(errno);
        ok = false;
    }
    descriptor = -1;
    if (ok && std::rename(tempPath.c_str(), targetPath.c_str()) != 0)
    {
        Note(errno);
        ok = false;
    }
    if (!ok)
        ::unlink(tempPath.c_str());
    tempPath.clear();
    return ok;
}

void ReplacingFile::Discard()
{
    if (stream == nullptr)
        return;
    std::fclose(stream);
    stream = nullptr;
    ::close(descriptor);
    descriptor = -1;
    ::unlink(tempPath.c_str());
    tempPath.clear();
}

bool WriteReplacing(const std::string& target, const void* data, std::size_t count,
                    std::string& error)
{
    ReplacingFile file;
    if (!file.Open(target) || !file.Write(data, count) || !file.Commit())
    {
        error = file.Error();
        return false;
    }
    return true;
}
