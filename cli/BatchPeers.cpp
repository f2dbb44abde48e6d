/*
 * Counts the batch processes running side by side through file locks. The constructor checks the
 * folder and locks the first free place, Count probes the other places, and Share divides the
 * workers by that count. A lock lives as long as its descriptor, so the destructor or the end of
 * the process frees it. The place, descriptor and full flag are set in the constructor and stay
 * unchanged after it.
 */
#include "BatchPeers.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// A shared folder is only used when nobody else can put files in it or replace it.
bool PrivateFolder(const std::string& folder)
{
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat info
    {
    };
    // lstat does not follow a symbolic link, so a link to a directory is refused too. Mode 0755
    // passes, 0775 does not.
    return lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid() &&
           (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}
} // namespace

BatchPeers::BatchPeers(std::string folder) : folder(std::move(folder))
{
    if (!PrivateFolder(this->folder))
        return;
    for (int k = 0; k < Places && place < 0; ++k)
        if (const int fd = Lock(k); fd >= 0)
        {
            place = k;
            descriptor = fd;
        }
    // Stays false when the folder was refused above; Count tells the two cases apart by it.
    full = place < 0;
}

BatchPeers::~BatchPeers()
{
    if (descriptor >= 0)
        close(descriptor);
}

std::string BatchPeers::PlacePath(int k) const
{
    return folder + "/place-" + std::to_string(k);
}

int BatchPeers::Lock(int k) const
{
    // An flock belongs to the open file, which a child process would inherit and keep locked;
    // O_CLOEXEC closes it when another program is executed.
    const int fd =
        open(PlacePath(k).c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0)
        return Unusable;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0)
    {
        // Read before close, which may change errno.
        const bool busy = errno == EWOULDBLOCK;
        close(fd);
        return busy ? Held : Unusable;
    }
    return fd;
}

int BatchPeers::Count() const
{
    // With every place taken there are more processes than places.
    if (!Present())
        return full ? Places + 1 : 1;
    int count = 1;
    for (int k = 0; k < Places; ++k)
    {
        // A second open of the own place would conflict with the lock already held and count this
        // process twice.
        if (k == place)
            continue;
        // Getting the lock means nobody holds the place; closing gives it back at once.
        if (const int fd = Lock(k); fd >= 0)
            close(fd);
        else if (fd == Held)
            ++count;
    }
    return count;
}

int BatchPeers::Share(int workers) const
{
    // 16 workers among 3 processes give 5 each; 4 among 6 would give 0 and are raised to 1. Count
    // is at least 1, so the division is defined.
    return std::max(1, workers / Count());
}

std::string BatchPeers::DefaultFolder()
{
    // An unset, empty or relative value falls through to the folder in /tmp, whose name carries
    // the user id so that users do not share one.
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime == '/')
        return std::string(runtime) + "/vantor-workers";
    return "/tmp/vantor-workers-" + std::to_string(geteuid());
}
