/*
 * Writes a file under a random temporary name and renames it over the target once everything is on
 * disk. Open must succeed before Commit or Discard has any effect, and either one ends the session
 * and allows another Open.
 */
#include "ReplacingFile.h"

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
        // Only a name already taken is worth another attempt; other errors would repeat.
        if (errno != EEXIST)
            return -1;
    }
    return -1;
}

// A replaced file keeps its permissions.
void KeepModeOf(const std::string& target, int fd)
{
    struct stat existing;
    // A missing target or one that is not a regular file leaves the mode from creation.
    if (::stat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode))
        (void)::fchmod(fd, existing.st_mode & 07777);
}
} // namespace

bool ReplacingFile::Open(const std::string& target)
{
    Discard();
    const int fd = CreateUnique(target, tempPath);
    if (fd < 0)
        return false;
    KeepModeOf(target, fd);
    stream = ::fdopen(fd, "wb");
    if (stream == nullptr)
    {
        ::close(fd);
        ::unlink(tempPath.c_str());
        return false;
    }
    std::setvbuf(stream, nullptr, _IOFBF, StreamBuffer);
    targetPath = target;
    return true;
}

bool ReplacingFile::Commit()
{
    if (stream == nullptr)
        return false;
    bool ok = std::fflush(stream) == 0 && !std::ferror(stream);
    // The data must reach the disk before the rename, or a crash could leave the target name on an
    // incomplete file.
    ok = ok && ::fsync(::fileno(stream)) == 0;
    // fclose stands first so that the stream is closed even after an earlier error.
    ok = std::fclose(stream) == 0 && ok;
    stream = nullptr;
    // Both names share a directory, so the rename replaces the target in one step.
    ok = ok && std::rename(tempPath.c_str(), targetPath.c_str()) == 0;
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
    ::unlink(tempPath.c_str());
    tempPath.clear();
}
