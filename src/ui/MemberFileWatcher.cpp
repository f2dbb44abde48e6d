#include "MemberFileWatcher.h"

#include <QFileInfo>
#include <QImageReader>
#include <QTimer>

MemberFileWatcher::MemberFileWatcher(QObject* parent) : QObject(parent)
{
    connect(&watcher, &QFileSystemWatcher::fileChanged, this, &MemberFileWatcher::FileChanged);
}

MemberFileWatcher::Stamp MemberFileWatcher::StampOf(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return Stamp();
    return Stamp{info.lastModified(), info.size()};
}

void MemberFileWatcher::Watch(const QString& path, int set, ImageType type)
{
    members.insert(path, Member{set, type});
    known.insert(path, StampOf(path));
    watcher.addPath(path);
}

void MemberFileWatcher::Clear()
{
    if (!watcher.files().isEmpty())
        watcher.removePaths(watcher.files());
    members.clear();
    known.clear();
    retryPending.clear();
}

void MemberFileWatcher::NoteOwnWrite(const QString& path)
{
    if (!members.contains(path))
        return;
    known.insert(path, StampOf(path));
    // A save through a temporary file and rename drops the watch on the old inode.
    watcher.addPath(path);
}

void MemberFileWatcher::FileChanged(const QString& path)
{
    if (!members.contains(path))
        return;
    if (QFileInfo::exists(path))
        watcher.addPath(path);
    if (retryPending.value(path))
        return; // the retry will read the newest content
    if (StampOf(path) == known.value(path))
        return;
    Check(path, false);
}

void MemberFileWatcher::Check(const QString& path, bool lastTry)
{
    retryPending.remove(path);
    if (!members.contains(path))
        return;
    QImageReader reader(path);
    const bool whole = !reader.read().isNull();
    if (!whole)
    {
        if (lastTry)
        {
            emit MemberUnreadable(path);
            return;
        }
        retryPending.insert(path, true);
        QTimer::singleShot(retryDelayMs, this, [this, path] { Check(path, true); });
        return;
    }
    known.insert(path, StampOf(path));
    const Member member = members.value(path);
    emit MemberChanged(member.set, ToIndex(member.type), path);
}
