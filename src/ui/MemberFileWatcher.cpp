#include "MemberFileWatcher.h"

#include "Image.h"

#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <sys/stat.h>

MemberFileWatcher::MemberFileWatcher(QObject* parent) : QObject(parent)
{
    connect(&watcher, &QFileSystemWatcher::fileChanged, this, &MemberFileWatcher::FileChanged);
    connect(&watcher, &QFileSystemWatcher::directoryChanged, this,
            &MemberFileWatcher::FolderChanged);
}

MemberFileWatcher::Stamp MemberFileWatcher::StampOf(const QString& path)
{
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return Stamp();
    return Stamp{static_cast<qint64>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec,
                 static_cast<qint64>(info.st_size), static_cast<quint64>(info.st_ino)};
}

void MemberFileWatcher::Watch(const QString& path, int set, ImageType type)
{
    // There is one entry per path: watching a path again replaces its set and type.
    members.insert(path, Member{set, type});
    known.insert(path, StampOf(path));
    // A file that is gone cannot be watched itself; its folder tells when it returns.
    watcher.addPath(QFileInfo(path).absolutePath());
    if (QFileInfo::exists(path))
        watcher.addPath(path);
    else
        removed.insert(path, true);
}

void MemberFileWatcher::Clear()
{
    if (!watcher.files().isEmpty())
        watcher.removePaths(watcher.files());
    if (!watcher.directories().isEmpty())
        watcher.removePaths(watcher.directories());
    // A retry timer may still be running; its Check does nothing if the path is no longer a
    // member.
    members.clear();
    known.clear();
    retryPending.clear();
    removed.clear();
}

void MemberFileWatcher::RetryNow()
{
    for (const QString& path : retryPending.keys())
        Check(path, true);
}

void MemberFileWatcher::NoteOwnWrite(const QString& path)
{
    if (!members.contains(path))
        return;
    // The notice for this write arrives later and finds an equal stamp, so FileChanged drops it.
    known.insert(path, StampOf(path));
    // A save through a temporary file and rename drops the watch on the old inode.
    watcher.addPath(path);
}

void MemberFileWatcher::FileChanged(const QString& path)
{
    if (!members.contains(path))
        return;
    if (!QFileInfo::exists(path))
    {
        NoteRemoved(path);
        return;
    }
    watcher.addPath(path);
    if (retryPending.contains(path))
        return; // the retry will read the newest content
    if (StampOf(path) == known.value(path))
    {
        removed.remove(path); // back exactly as it was loaded
        return;
    }
    Check(path, false);
}

void MemberFileWatcher::FolderChanged(const QString& folder)
{
    // A member deleted, or renamed over, shows here; a returned one is checked as a change.
    for (auto it = members.constBegin(); it != members.constEnd(); ++it)
    {
        const QString& path = it.key();
        if (QFileInfo(path).absolutePath() != folder)
            continue;
        // A file that exists and is still watched is left to its own notice.
        if (!QFileInfo::exists(path))
            NoteRemoved(path);
        else if (removed.contains(path) || !watcher.files().contains(path))
            FileChanged(path);
    }
}

void MemberFileWatcher::NoteRemoved(const QString& path)
{
    // The file's notice and its folder's can both tell of one loss.
    if (removed.contains(path))
        return;
    removed.insert(path, true);
    emit MemberRemoved(path);
}

void MemberFileWatcher::Check(const QString& path, bool lastTry)
{
    retryPending.remove(path);
    if (!members.contains(path))
        return;
    // Decoded as a load would: a FIFO or a file whose header is too large is refused at
    // once, not read.
    std::string error;
    const bool whole = !Image::Decode(path.toStdString(), error).isNull();
    if (!whole)
    {
        if (lastTry)
        {
            emit MemberUnreadable(path, QString::fromStdString(error));
            return;
        }
        const quint64 retry = ++retriesScheduled;
        retryPending.insert(path, retry);
        QTimer::singleShot(retryDelayMs, this,
                           [this, path, retry]
                           {
                               if (retryPending.value(path) == retry)
                                   Check(path, true);
                           });
        return;
    }
    known.insert(path, StampOf(path));
    removed.remove(path);
    const Member member = members.value(path);
    emit MemberChanged(member.set, ToIndex(member.type), path);
}
