#pragma once

#include "ImageType.h"

#include <QFileSystemWatcher>
#include <QHash>
#include <QObject>
#include <QString>

// Watches the member files of the loaded sets and reports one that another program
// rewrote, once it reads as a whole image. Files this program wrote are not reported.
// Their folders are watched too, so a member that was deleted is reported when it
// comes back.
class MemberFileWatcher : public QObject
{
    Q_OBJECT
public:
    explicit MemberFileWatcher(QObject* parent = nullptr);

    void Watch(const QString& path, int set, ImageType type);
    void Clear();
    // Called after this program wrote `path`, so the change it causes is not reported.
    void NoteOwnWrite(const QString& path);

    // True while a file that read as incomplete waits for its retry.
    bool RetryPending() const { return !retryPending.isEmpty(); }
    // Does the waiting retries now instead of at their time, so tests drive the timer.
    void RetryNow();

    // How long to wait before the one retry of a file that is still being written.
    int retryDelayMs = 300;

signals:
    void MemberChanged(int set, int type, const QString& path);
    // Still no whole image on the second look; `reason` says why.
    void MemberUnreadable(const QString& path, const QString& reason);
    // Reported once when a member disappears; it is reloaded when it comes back.
    void MemberRemoved(const QString& path);

private:
    struct Member
    {
        int set = 0;
        ImageType type = ImageType::Diffuse;
    };
    // The file's identity as well as its time: a save by rename gives a new inode, and two
    // saves of the same size can fall within one tick of the file-system clock.
    struct Stamp
    {
        qint64 modifiedNs = -1;
        qint64 size = -1;
        quint64 inode = 0;
        bool operator==(const Stamp& o) const
        {
            return modifiedNs == o.modifiedNs && size == o.size && inode == o.inode;
        }
    };
    static Stamp StampOf(const QString& path);

    void FileChanged(const QString& path);
    void FolderChanged(const QString& folder);
    void NoteRemoved(const QString& path);
    void Check(const QString& path, bool lastTry);

    QFileSystemWatcher watcher;
    QHash<QString, Member> members;
    // the file as it was when last loaded or written by this program
    QHash<QString, Stamp> known;
    // the retry each file waits for; a retry whose number is no longer here was done
    QHash<QString, quint64> retryPending;
    quint64 retriesScheduled = 0;
    // members known to be gone, waiting for their return
    QHash<QString, bool> removed;
};
