/*
 * Keeps at most one thread, and waits for it before replacing or destroying it.
 */
#include "workerthread.h"

void WorkerThread::start(std::function<void()> work)
{
    join();
    m_thread.reset(QThread::create(std::move(work)));
    m_thread->start();
}

void WorkerThread::join()
{
    if (m_thread) {
        m_thread->wait();
        m_thread.reset();
    }
}
