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

std::string NextTempName(const std::string& target)
{
    thread_local std::mt19937 pick(std::random_device{}());
    return target + "." + std::to_string(pick() % 1000000) + ".tmp";
}

// Exclusive creation with mode 0666, so the umask applies as for any new file.
int CreateUnique(const std::string& target, std::string& created)
{
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        const std::string name = NextTempName(target);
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

// A file with no name in the target's folder, named once written: straight away when
// the name is free, else by a temporary name renamed over it. Every name made or changed
// in a folder waits for that folder's lock, and many small sets written side by side
// into one folder queued on it. Flushing a file made with a name also writes the
// folder, without a journal, where one without a name leaves it alone.
int CreateUnnamed(const std::string& target)
{
    const std::size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "."
                               : slash == 0               ? "/"
                                                          : target.substr(0, slash);
    return ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
}

// Names the unnamed file; false when the name was taken meanwhile (or cannot be made).
bool LinkUnnamed(int fd, const std::string& name)
{
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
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
    int fd = CreateUnnamed(target);
    unnamed = fd >= 0;
    if (!unnamed)
    {
        fd = CreateUnique(target, tempPath);
        if (fd < 0)
        {
            Note(errno);
            return false;
        }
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
    const bool written = std::fflush(stream) == 0 && !std::ferror(stream);
    if (!written)
        Note(errno);
    // The stream goes; the descriptor is ours and stays open for the flush and the name.
    std::fclose(stream);
    stream = nullptr;
    const int fd = descriptor;
    descriptor = -1;
    const bool wasUnnamed = unnamed;
    unnamed = false;
    std::string temp;
    temp.swap(tempPath);
    if (written)
        if (ReplacingGroup* group = ReplacingGroup::Current())
        {
            group->pending.push_back({fd, targetPath, temp, wasUnnamed});
            return true;
        }
    if (!written)
    {
        ::close(fd);
        if (!temp.empty())
            ::unlink(temp.c_str());
        return false;
    }
    std::string reason;
    const bool ok = Finish(fd, targetPath, temp, wasUnnamed, true, reason);
    if (!ok && error.empty())
        error = reason;
    return ok;
}

bool ReplacingFile::Finish(int fd, const std::string& target, std::string temp, bool isUnnamed,
                           bool sync, std::string& error)
{
    auto note = [&error](int number)
    {
        if (error.empty())
            error = RegularFile::Reason(number != 0 ? number : EIO);
    };
    errno = 0;
    bool ok = true;
    if (sync && ::fsync(fd) != 0)
    {
        note(errno);
        ok = false;
    }
    // Named straight away when the name is still free; otherwise given a temporary name
    // and renamed over what took it, as a named temporary file is.
    bool linked = false;
    if (ok && isUnnamed)
    {
        linked = LinkUnnamed(fd, target);
        for (int attempt = 0; !linked && attempt < 100 && temp.empty(); ++attempt)
        {
            const std::string name = NextTempName(target);
            if (LinkUnnamed(fd, name))
                temp = name;
            else if (errno != EEXIST)
                break;
        }
        if (!linked && temp.empty())
        {
            note(errno);
            ok = false;
        }
    }
    if (::close(fd) != 0 && ok)
    {
        note(errno);
        ok = false;
    }
    if (ok && !linked && std::rename(temp.c_str(), target.c_str()) != 0)
    {
        note(errno);
        ok = false;
    }
    if (!ok && !temp.empty())
        ::unlink(temp.c_str());
    return ok;
}

namespace
{
thread_local ReplacingGroup* currentGroup = nullptr;
}

ReplacingGroup::ReplacingGroup() : outer(currentGroup)
{
    currentGroup = this;
}

ReplacingGroup::~ReplacingGroup()
{
    if (currentGroup == this)
        currentGroup = outer;
    for (const Pending& file : pending)
    {
        ::close(file.descriptor);
        if (!file.temp.empty())
            ::unlink(file.temp.c_str());
    }
}

ReplacingGroup* ReplacingGroup::Current()
{
    return currentGroup;
}

std::vector<std::pair<std::string, std::string>> ReplacingGroup::Close()
{
    if (currentGroup == this)
        currentGroup = outer;
    std::vector<std::pair<std::string, std::string>> failed;
    // Every file is flushed before any is named: a name only ever leads to a whole file.
    std::vector<std::string> reasons(pending.size());
    for (std::size_t k = 0; k < pending.size(); ++k)
        if (::fsync(pending[k].descriptor) != 0)
            reasons[k] = RegularFile::Reason(errno != 0 ? errno : EIO);
    for (std::size_t k = 0; k < pending.size(); ++k)
    {
        const Pending& file = pending[k];
        std::string error = reasons[k];
        if (error.empty())
            ReplacingFile::Finish(file.descriptor, file.target, file.temp, file.unnamed, false,
                                  error);
        else
        {
            ::close(file.descriptor);
            if (!file.temp.empty())
                ::unlink(file.temp.c_str());
        }
        if (!error.empty())
            failed.emplace_back(file.target, error);
    }
    pending.clear();
    return failed;
}

void ReplacingFile::Discard()
{
    if (stream == nullptr)
        return;
    std::fclose(stream);
    stream = nullptr;
    ::close(descriptor);
    descriptor = -1;
    if (!tempPath.empty())
        ::unlink(tempPath.c_str());
    tempPath.clear();
    unnamed = false;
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
