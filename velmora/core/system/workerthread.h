// The one way the program runs work beside the window's thread.
#pragma once

#include <QThread>

#include <functional>
#include <memory>

// Work on a thread of Qt's own, which sets up and tears down Qt's data for
// the thread itself. A thread started by the C++ library (std::thread) ends
// on Windows with the thread-local memory of Qt's library already freed, and
// Qt's thread-local destructors that run after it (the regular expressions'
// stack) fault on what is left there.
class WorkerThread
{
public:
    WorkerThread() = default;
    explicit WorkerThread(std::function<void()> work) { start(std::move(work)); }
    // Waits for the work to end.
    ~WorkerThread() { join(); }
    WorkerThread(const WorkerThread &) = delete;
    WorkerThread &operator=(const WorkerThread &) = delete;

    // Starts the work; a thread already started is waited for first.
    void start(std::function<void()> work);
    bool joinable() const { return m_thread != nullptr; }
    // Waits for the work to end; nothing when none was started.
    void join();

private:
    std::unique_ptr<QThread> m_thread;
};
