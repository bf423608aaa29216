// What the tests need of the system beyond Qt: FIFOs, a device file, a file
// size limit, the super-user. Where the system lacks one (Windows), the
// helper says so and the test skips with that reason.
// Mirrors grelfin/tests/testsystem.h: change both.
#pragma once

#include <QFile>
#include <QString>
#include <QtGlobal>

#ifdef Q_OS_WIN
#define TESTSYSTEM_POSIX 0
#else
#define TESTSYSTEM_POSIX 1
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace testsystem {

constexpr const char *kNoFifos = "Windows has no FIFOs in its file system";
constexpr const char *kNoSizeLimit = "Windows has no limit on a file's size to make a write fail";

constexpr const char *kNoPermissionBits =
    "Windows keeps a file's rights in its access list, which the test cannot narrow";

// Whether taking a file's read or write right away keeps its owner out.
inline bool hasPermissionBits()
{
    return TESTSYSTEM_POSIX;
}

constexpr const char *kNoSymlinks = "Windows makes shortcuts where POSIX makes symbolic links";

inline bool hasSymlinks()
{
    return TESTSYSTEM_POSIX;
}

inline bool hasFifos()
{
    return TESTSYSTEM_POSIX;
}

// A FIFO at path, with no writer.
inline bool makeFifo(const QString &path)
{
#if TESTSYSTEM_POSIX
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
#else
    Q_UNUSED(path);
    return false;
#endif
}

// A device that reads without end.
inline QString endlessDevice()
{
    return TESTSYSTEM_POSIX ? QStringLiteral("/dev/zero") : QStringLiteral("NUL");
}

inline bool isRoot()
{
#if TESTSYSTEM_POSIX
    return ::geteuid() == 0;
#else
    return false;
#endif
}

// While it lives, a write past bytes fails, as on a full disk.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(qint64 bytes)
    {
#if TESTSYSTEM_POSIX
        std::signal(SIGXFSZ, SIG_IGN);
        if (getrlimit(RLIMIT_FSIZE, &m_saved) == 0) {
            rlimit small = m_saved;
            small.rlim_cur = rlim_t(bytes);
            m_active = setrlimit(RLIMIT_FSIZE, &small) == 0;
        }
#else
        Q_UNUSED(bytes);
#endif
    }
    ~FileSizeLimit()
    {
        lift();
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

    static bool available()
    {
        return TESTSYSTEM_POSIX;
    }
    bool active() const
    {
        return m_active;
    }
    void lift()
    {
#if TESTSYSTEM_POSIX
        if (m_active)
            setrlimit(RLIMIT_FSIZE, &m_saved);
#endif
        m_active = false;
    }

private:
    bool m_active = false;
#if TESTSYSTEM_POSIX
    rlimit m_saved{};
#endif
};

} // namespace testsystem
