#pragma once

#include <QByteArray>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

// Files that are not what their names promise: FIFOs, devices behind links.
inline bool MakeFifo(const std::string& path)
{
    ::unlink(path.c_str());
    return ::mkfifo(path.c_str(), 0644) == 0;
}

inline bool LinkTo(const std::string& target, const std::string& link)
{
    ::unlink(link.c_str());
    return ::symlink(target.c_str(), link.c_str()) == 0;
}

// Frees a reader stuck on a FIFO, so a regression fails the test instead of hanging the
// run: if the guarded scope has not ended after `seconds`, the FIFO is opened for
// writing and closed again, which ends a blocked open or read with end-of-file. Fired()
// says whether that was needed; the wait is generous and bounds only a real failure.
class FifoWatchdog
{
public:
    explicit FifoWatchdog(std::string fifo, int seconds = 20) : path(std::move(fifo))
    {
        guard = std::thread(
            [this, seconds]
            {
                std::unique_lock<std::mutex> lock(mutex);
                if (ended.wait_for(lock, std::chrono::seconds(seconds), [this] { return done; }))
                    return;
                fired = true;
                // Until the reader lets go: it may open the FIFO again after a first EOF.
                while (!done)
                {
                    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
                    if (fd >= 0)
                        ::close(fd);
                    ended.wait_for(lock, std::chrono::milliseconds(50), [this] { return done; });
                }
            });
    }
    ~FifoWatchdog()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            done = true;
        }
        ended.notify_all();
        guard.join();
    }
    FifoWatchdog(const FifoWatchdog&) = delete;
    FifoWatchdog& operator=(const FifoWatchdog&) = delete;

    bool Fired() const { return fired; }

private:
    std::string path;
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    std::atomic<bool> fired{false};
    std::thread guard;
};

// The file-size limit (RLIMIT_FSIZE) lowered to `bytes` for one scope, -1 for none: a
// write past it, here or in a program started meanwhile, then fails with EFBIG ("File
// too large") instead of ending the process.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(long bytes)
    {
        if (bytes < 0 || getrlimit(RLIMIT_FSIZE, &saved) != 0)
            return;
        previous = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = saved;
        lowered.rlim_cur = static_cast<rlim_t>(bytes);
        active = setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    }
    ~FileSizeLimit()
    {
        if (!active)
            return;
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previous);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved{};
    void (*previous)(int) = SIG_DFL;
    bool active = false;
};

inline quint32 PngCrc(const QByteArray& bytes)
{
    quint32 crc = 0xffffffffu;
    for (char byte : bytes)
    {
        crc ^= static_cast<quint8>(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A grey PNG whose header announces a size, followed by no pixel data at all.
inline QByteArray PngWithoutPixels(quint32 width, quint32 height)
{
    auto big = [](quint32 v)
    {
        QByteArray b(4, 0);
        for (int i = 0; i < 4; ++i)
            b[i] = static_cast<char>((v >> (24 - 8 * i)) & 0xff);
        return b;
    };
    QByteArray ihdr = QByteArray("IHDR") + big(width) + big(height) + QByteArray("\x08\0\0\0\0", 5);
    auto chunk = [&big](const QByteArray& typeAndData)
    {
        return big(static_cast<quint32>(typeAndData.size() - 4)) + typeAndData +
               big(PngCrc(typeAndData));
    };
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk(ihdr) + chunk("IDAT") + chunk("IEND");
}
