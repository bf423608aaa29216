/*
 * Runs statements directly on the libpq connection that Qt's PostgreSQL driver holds, and limits
 * how long an exchange may block. Statements pass through handleOf(), run() and succeeded();
 * failure() turns a failed one into the text returned, so an empty text means success. An
 * ExchangeBound runs beside them on its own thread and shares only the socket with them: shutting
 * it down makes the blocked libpq call fail. Each bound must be destroyed before its connection
 * closes, because it keeps the bare descriptor number.
 */
#include "serverline.h"

#include "system/platform.h"

#include <QSqlDriver>
#include <QVariant>

#include <libpq-fe.h>

#include <memory>
#include <vector>

namespace serverline {

namespace {

// libpq's connection under a Qt connection to a server; null for any other.
PGconn *handleOf(const QSqlDatabase &db)
{
    if (!db.isValid() || !db.driver()) {
        return nullptr;
    }
    const QVariant handle = db.driver()->handle();
    // PGconn names the struct pg_conn: Qt may know the type by either name
    if (!handle.isValid() || (qstrcmp(handle.typeName(), "PGconn*") != 0 &&
                              qstrcmp(handle.typeName(), "pg_conn*") != 0)) {
        return nullptr;
    }
    // The variant stores the pointer itself, so data() is the address of a PGconn*, hence the
    // extra dereference.
    return *static_cast<PGconn *const *>(handle.data());
}

// Ends every exchange over the socket at once; the descriptor stays the
// connection's, so that nothing else can take its number meanwhile.
void cutSocket(int socket)
{
    platform::shutDownSocket(socket);
}

struct ResultDeleter
{
    void operator()(PGresult *r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

QString failure(PGconn *conn, const PGresult *result, QSqlError *error)
{
    // the server's own sentence, as Qt's driver gives it; else libpq's
    const char *primary = result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    QString text = QString::fromUtf8(primary  ? primary
                                     : result ? PQresultErrorMessage(result)
                                              : PQerrorMessage(conn))
                       .trimmed();
    // Callers take an empty text for success, so a failure must never return one.
    if (text.isEmpty()) {
        text = QStringLiteral("сервер не ответил");
    }
    // Without a result, as when the connection broke, there is no SQLSTATE and the error's code
    // stays empty.
    const char *state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    if (error) {
        *error = QSqlError(QStringLiteral("QPSQL"), text, QSqlError::StatementError,
                           state ? QString::fromLatin1(state) : QString());
    }
    return text;
}

Result run(PGconn *conn, const char *sql, const QList<QByteArray> &values)
{
    std::vector<const char *> params;
    params.reserve(size_t(values.size()));
    for (const QByteArray &v : values) {
        // A null QByteArray becomes SQL NULL, an empty one an empty string. The pointers borrow
        // from values, which must outlive the call.
        params.push_back(v.isNull() ? nullptr : v.constData());
    }
    // PQexec accepts several statements separated by semicolons, which prepareSession() needs;
    // PQexecParams takes only one.
    if (params.empty()) {
        return Result(PQexec(conn, sql));
    }
    return Result(
        PQexecParams(conn, sql, int(params.size()), nullptr, params.data(), nullptr, nullptr, 0));
}

bool succeeded(const PGresult *r)
{
    return r && (PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK);
}

} // namespace

QString prepareSession(const QSqlDatabase &db)
{
    // a role's own defaults are the only thing a pupil with its password may change
    return exec(db, "SET default_transaction_read_only = off; SET search_path = public; "
                    "SET statement_timeout = 10000; SET lock_timeout = 10000; "
                    "SET idle_in_transaction_session_timeout = 0; SET client_encoding = 'UTF8'");
}

QString exec(const QSqlDatabase &db, const char *sql, const QList<QByteArray> &values,
             QSqlError *error)
{
    PGconn *conn = handleOf(db);
    if (!conn) {
        return failure(nullptr, nullptr, error);
    }
    const Result r = run(conn, sql, values);
    return succeeded(r.get()) ? QString() : failure(conn, r.get(), error);
}

QString value(const QSqlDatabase &db, const char *sql, QByteArray *value)
{
    value->clear();
    PGconn *conn = handleOf(db);
    if (!conn) {
        return failure(nullptr, nullptr, nullptr);
    }
    const Result r = run(conn, sql, {});
    if (!succeeded(r.get())) {
        return failure(conn, r.get(), nullptr);
    }
    // No row, or a NULL, still counts as success: *value just stays empty.
    if (PQntuples(r.get()) > 0 && PQnfields(r.get()) > 0 && !PQgetisnull(r.get(), 0, 0)) {
        *value = QByteArray(PQgetvalue(r.get(), 0, 0));
    }
    return QString();
}

bool hasPassword(const QString &connectionString)
{
    char *problem = nullptr;
    PQconninfoOption *options = PQconninfoParse(connectionString.toUtf8().constData(), &problem);
    if (problem) {
        PQfreemem(problem);
    }
    if (!options) {
        return false;
    }
    bool found = false;
    for (const PQconninfoOption *o = options; o->keyword; ++o) {
        // An option that is absent has a null val; an empty password counts as none.
        if (qstrcmp(o->keyword, "password") == 0 && o->val && *o->val) {
            found = true;
        }
    }
    PQconninfoFree(options);
    return found;
}

ExchangeBound::ExchangeBound(const QSqlDatabase &db, int ms, const std::atomic<bool> *giveUp)
    : m_bound(ms), m_giveUp(giveUp), m_deadline(std::chrono::steady_clock::now() + m_bound)
{
    PGconn *conn = handleOf(db);
    m_socket = conn ? PQsocket(conn) : -1;
    // Started last, when the members watch() reads are set. Without a socket no thread runs, and
    // the destructor has nothing to join.
    if (m_socket >= 0) {
        m_thread.start([this] { watch(); });
    }
}

ExchangeBound::~ExchangeBound()
{
    if (!m_thread.joinable()) {
        return;
    }
    {
        // Set under the mutex: otherwise watch() could test m_done, miss the notification and
        // sleep on, holding up join().
        std::lock_guard lock(m_mutex);
        m_done = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void ExchangeBound::renew()
{
    // No notification is needed: watch() wakes at the old deadline, finds the new one later and
    // waits again.
    std::lock_guard lock(m_mutex);
    m_deadline = std::chrono::steady_clock::now() + m_bound;
}

void ExchangeBound::watch()
{
    // a close that gives up is looked at every tenth of a second
    const auto step = std::chrono::milliseconds(100);
    std::unique_lock lock(m_mutex);
    while (!m_done) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= m_deadline || (m_giveUp && m_giveUp->load())) {
            // Set before the cut, so whoever sees the statement fail because of it already finds
            // wasCut() true.
            m_cut = true;
            cutSocket(m_socket);
            return;
        }
        // With m_giveUp the wait ends at the nearer time: with 10000 ms left it wakes after 100,
        // with 40 left after 40.
        m_changed.wait_until(lock, m_giveUp ? std::min(m_deadline, now + step) : m_deadline);
    }
}

} // namespace serverline
