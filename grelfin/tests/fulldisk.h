// FullDisk: writes of this process stop part way, as on a full disk.
#pragma once

#include <QtGlobal>

#ifdef Q_OS_WIN
// Windows has no file size limit: ok() says the fault cannot be made.
class FullDisk
{
public:
    explicit FullDisk(qint64) {}
    static bool available() { return false; }
    bool ok() const { return false; }
};
#else
#include <csignal>
#include <sys/resource.h>

// While it lives, no file of this process grows past `bytes`: a write beyond
// fails as it would on a full disk (a file size limit, so no root is needed).
class FullDisk
{
public:
    explicit FullDisk(rlim_t bytes)
    {
        std::signal(SIGXFSZ, SIG_IGN);
        m_ok = getrlimit(RLIMIT_FSIZE, &m_saved) == 0;
        rlimit small = m_saved;
        small.rlim_cur = bytes;
        m_ok = m_ok && setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    ~FullDisk() { setrlimit(RLIMIT_FSIZE, &m_saved); }
    FullDisk(const FullDisk &) = delete;
    FullDisk &operator=(const FullDisk &) = delete;

    static bool available() { return true; }
    bool ok() const { return m_ok; }

private:
    rlimit m_saved{};
    bool m_ok = false;
};
#endif
