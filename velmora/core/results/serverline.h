// The line to a results server: its libpq connection under Qt's, the session
// Velmora relies on, values sent as real parameters, and a bound on every
// exchange.
#pragma once

#include <QByteArray>
#include <QList>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

#include "system/workerthread.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace serverline {

// How long one exchange with the server may take before it is cut, ms; the
// server stops a statement of its own after the same time.
constexpr int kExchangeBound = 10000;

// Sets, for this session, what Velmora relies on, whatever defaults the role
// was given (read-only transactions, another search path, a tiny timeout).
// "" or the server's reason.
[[nodiscard]] QString prepareSession(const QSqlDatabase &db);

// One statement with its values as bound parameters, so that the statement
// text the server shows (pg_stat_activity) holds no pupil's data. A null
// QByteArray is NULL. "" or the server's reason, its whole answer in *error.
[[nodiscard]] QString exec(const QSqlDatabase &db, const char *sql,
                           const QList<QByteArray> &values = {}, QSqlError *error = nullptr);
// The first value of the first row of a statement without parameters, into
// *value; "" or the server's reason.
[[nodiscard]] QString value(const QSqlDatabase &db, const char *sql, QByteArray *value);

// The password a libpq connection string (key=value or a URI) holds, as
// libpq itself reads it; false when it holds none or cannot be read.
bool hasPassword(const QString &connectionString);

// Cuts the connection's socket when an exchange over it outlives its bound,
// or at once when *giveUp turns true: libpq then fails the statement instead
// of waiting for a network that stopped answering. A connection that is not
// to a server is left alone.
class ExchangeBound
{
public:
    ExchangeBound(const QSqlDatabase &db, int ms = kExchangeBound,
                  const std::atomic<bool> *giveUp = nullptr);
    ~ExchangeBound();
    ExchangeBound(const ExchangeBound &) = delete;
    ExchangeBound &operator=(const ExchangeBound &) = delete;

    // Another statement begins: the bound counts afresh.
    void renew();
    bool wasCut() const { return m_cut; }

private:
    void watch();

    int m_socket = -1;
    std::chrono::milliseconds m_bound;
    const std::atomic<bool> *m_giveUp;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::chrono::steady_clock::time_point m_deadline;
    bool m_done = false;
    std::atomic<bool> m_cut{false};
    WorkerThread m_thread;
};

} // namespace serverline
