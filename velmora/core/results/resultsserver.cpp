#include "resultsserver.h"

#include "resultstable.h"
#include "serverline.h"
#include "system/workerthread.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlRecord>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

using namespace resultstable;

namespace {

const QString kKeptMessage =
    QStringLiteral("Сервер результатов сейчас недоступен. Результат сохранён на этом компьютере "
                   "и будет отправлен на сервер позже, при следующем запуске программы или "
                   "следующем результате.");

QString withDetails(const QString &message, const QString &reason)
{
    return reason.isEmpty() ? message
                            : message + QStringLiteral("\n\nПодробности: ") + reason.simplified();
}

bool contains(const QString &text, const QStringList &patterns)
{
    for (const QString &p : patterns) {
        if (text.contains(QRegularExpression(p, QRegularExpression::CaseInsensitiveOption))) {
            return true;
        }
    }
    return false;
}

// The tables as the shipped script makes them: the part of it between its
// markers, so that both make the same tables from one text.
QByteArray tablesScript()
{
    QFile file(QStringLiteral(":/server/velmora-server.sql"));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray text = file.readAll();
    const QByteArray begin = "-- [tables]\n";
    const qsizetype from = text.indexOf(begin);
    const qsizetype to = text.indexOf("-- [/tables]");
    if (from < 0 || to < from) {
        return {};
    }
    return text.mid(from + begin.size(), to - from - begin.size());
}

// The tables as Velmora makes them where the server lets it; the shipped script
// makes the same ones with its roles. Never by a pupils' computer: the table
// would be its own, out of the teachers' reach. "" or the server's reason.
[[nodiscard]] QString createTable(const QSqlDatabase &db, const std::atomic<bool> *giveUp = nullptr)
{
    serverline::ExchangeBound bound(db, serverline::kExchangeBound, giveUp);
    QSqlQuery exists(db);
    exists.prepare(
        QStringLiteral("SELECT to_regclass(?) IS NOT NULL OR EXISTS (SELECT FROM pg_auth_members m "
                       "JOIN pg_roles r ON r.oid = m.roleid WHERE r.rolname = 'velmora_pupil' "
                       "AND m.member = (SELECT oid FROM pg_roles WHERE rolname = current_user))"));
    exists.addBindValue(quoted(db, tableName()));
    if (exists.exec() && exists.next() && exists.value(0).toBool()) {
        return QString();
    }
    exists.finish();
    const QByteArray script = tablesScript();
    if (script.isEmpty()) {
        return QStringLiteral("нет описания таблиц");
    }
    return serverline::exec(db, script.constData());
}

// A record's values for the insert: text as UTF-8, the missing-value marker as NULL.
QByteArray serverText(const QString &text)
{
    const QVariant v = toServerText(text);
    if (v.isNull()) {
        return {};
    }
    const QByteArray utf8 = v.toString().toUtf8();
    return utf8.isNull() ? QByteArray("", 0) : utf8;
}

// The insert of a record, its values bound; a key already there means an
// earlier try stored it.
QByteArray insertBase(const QSqlDatabase &db)
{
    QStringList columns;
    for (const QString &field : fieldNames()) {
        columns << quoted(db, field);
    }
    columns << quoted(db, keyField());
    return QStringLiteral("INSERT INTO %1 (%2) VALUES ($1, $2, $3, $4::integer, $5, $6, $7, "
                          "$8::uuid) ON CONFLICT DO NOTHING")
        .arg(quoted(db, tableName()), columns.join(QStringLiteral(", ")))
        .toUtf8();
}

// All the answers of a record in one statement, as three arrays: a record of
// a long test is one exchange, not one per question.
const char *const kInsertAnswers =
    "INSERT INTO \"Answers\" (\"record_key\", \"question\", \"variant\", \"right\") "
    "SELECT $1::uuid, a.q, a.v, a.r FROM unnest($2::integer[], $3::integer[], "
    "$4::boolean[]) AS a(q, v, r) ON CONFLICT DO NOTHING";

// The record and its answers in one transaction. A server set up before
// answers were kept has no "Answers" (withAnswers false): the record goes
// without them. "" or the server's reason, with its whole answer in *error.
[[nodiscard]] QString insertRun(const QSqlDatabase &db, const ResultRecord &record,
                                bool withAnswers, QSqlError *error = nullptr)
{
    QString refused = serverline::exec(db, "BEGIN", {}, error);
    if (refused.isEmpty()) {
        refused =
            serverline::exec(db, insertBase(db).constData(),
                             {serverText(record.pupilName), serverText(record.testTitle),
                              serverText(record.testTopic), QByteArray::number(record.rightCount),
                              serverText(record.usedTime), serverText(record.questionCount),
                              serverText(record.result), record.key.toUtf8()},
                             error);
    }
    if (refused.isEmpty() && withAnswers && !record.answers.isEmpty()) {
        QByteArray questions = "{", variants = "{", rights = "{";
        for (const AnswerMark &mark : record.answers) {
            if (questions.size() > 1) {
                questions += ',';
                variants += ',';
                rights += ',';
            }
            questions += QByteArray::number(int(mark.question));
            variants += QByteArray::number(int(mark.variant));
            rights += mark.right ? 't' : 'f';
        }
        refused = serverline::exec(
            db, kInsertAnswers,
            {record.key.toUtf8(), questions + '}', variants + '}', rights + '}'}, error);
    }
    if (refused.isEmpty()) {
        refused = serverline::exec(db, "COMMIT", {}, error);
    }
    if (!refused.isEmpty()) {
        (void)serverline::exec(db, "ROLLBACK"); // the first refusal is the one told
    }
    return refused;
}

// Whether the server refused the record itself (a value it does not take, a
// damaged key), rather than any record (no right, no table, a broken line).
bool refusesTheRecord(const QSqlError &error)
{
    const QString state = error.nativeErrorCode();
    return state.startsWith(QLatin1String("22")) || state.startsWith(QLatin1String("23")) ||
           state.startsWith(QLatin1String("54"));
}

// Sends what waits over an open connection, counting in *sent. A record the
// server refuses, and a file that cannot be read, are set aside and the rest
// go on. "" or the server's reason when it took none at all, its whole answer
// in *error; the rest waits then.
[[nodiscard]] QString sendWaiting(const QSqlDatabase &db, const PendingResults &pending,
                                  const std::atomic<bool> *giveUp, QSqlError *error, int *sent)
{
    *sent = 0;
    QList<PendingResults::Refused> damaged;
    const QList<PendingResults::Entry> entries = pending.entries(&damaged);
    for (const PendingResults::Refused &d : std::as_const(damaged)) {
        (void)pending.setAside(d.file, d.reason); // stays where it is otherwise: never lost
    }
    if (entries.isEmpty()) {
        return QString();
    }
    serverline::ExchangeBound bound(db, serverline::kExchangeBound, giveUp);
    QByteArray answers;
    if (const QString refused =
            serverline::value(db, "SELECT to_regclass('\"Answers\"') IS NOT NULL", &answers);
        !refused.isEmpty()) {
        return refused;
    }
    for (const PendingResults::Entry &e : entries) {
        bound.renew();
        QSqlError why;
        const QString refused = insertRun(db, e.record, answers == "t", &why);
        if (!refused.isEmpty() && !bound.wasCut() && refusesTheRecord(why)) {
            (void)pending.setAside(e.file, refused);
            continue;
        }
        if (!refused.isEmpty()) {
            if (error) {
                *error = why;
            }
            return bound.wasCut() ? QStringLiteral("сервер не ответил вовремя") : refused;
        }
        // confirmed: only now may the record leave this computer; a file
        // that stays is sent again and skipped by its key
        (void)pending.remove(e);
        ++*sent;
    }
    return QString();
}

} // namespace

ResultsServer::ResultsServer(const QString &connection, const QString &pendingFolder)
    : m_connection(connection), m_refused(checkSetting(connection)), m_pending(pendingFolder)
{
}

QString ResultsServer::connectFailure(const QString &reason)
{
    QString message;
    if (contains(reason,
                 {QStringLiteral("invalid connection option"),
                  QStringLiteral("неверный параметр соединения"), QStringLiteral("missing \"=\""),
                  QStringLiteral("нет \"=\" после"), QStringLiteral("unterminated quoted string"),
                  QStringLiteral("invalid .* value"), QStringLiteral("неверное значение")})) {
        message = QStringLiteral("Строка подключения записана неверно. Пишите её в виде "
                                 "«host=сервер dbname=база user=пользователь» или укажите имя "
                                 "службы.");
    } else if (contains(reason,
                        {QStringLiteral("definition of service"),
                         QStringLiteral("определение службы"), QStringLiteral("service file"),
                         QStringLiteral("файл определений служб")})) {
        message = QStringLiteral("Такой службы нет в файле служб PostgreSQL (~/.pg_service.conf "
                                 "или общий pg_service.conf).");
    } else if (contains(reason, {QStringLiteral("database \".*\" does not exist"),
                                 QStringLiteral("база данных \".*\" не существует")})) {
        message = QStringLiteral("На сервере нет такой базы данных.");
    } else if (contains(reason, {QStringLiteral("password authentication failed"),
                                 QStringLiteral("no password supplied"),
                                 QStringLiteral("проверку подлинности"),
                                 QStringLiteral("пароль не указан")})) {
        message = QStringLiteral("Сервер не принял пароль. Пароль Velmora не хранит: его берут "
                                 "из файла паролей PostgreSQL (~/.pgpass) или из файла служб.");
    } else if (contains(reason, {QStringLiteral("role \".*\" does not exist"),
                                 QStringLiteral("роль \".*\" не существует"),
                                 QStringLiteral("permission denied"), QStringLiteral("нет доступа"),
                                 QStringLiteral("not permitted"), QStringLiteral("pg_hba.conf")})) {
        message = QStringLiteral("Нет прав на подключение: сервер не знает такого пользователя "
                                 "или не разрешает ему входить в эту базу данных.");
    } else {
        message = QStringLiteral("Сервер результатов недоступен: не удалось к нему подключиться. "
                                 "Проверьте имя сервера, порт и сеть.");
    }
    return withDetails(message, reason);
}

QString ResultsServer::explain(const QSqlError &error)
{
    if (error.nativeErrorCode() == QLatin1String("42501")) {
        return QStringLiteral(" У пользователя этого компьютера на сервере нет на это прав: "
                              "компьютеры учеников могут только добавлять результаты, "
                              "просматривать, исправлять и удалять их может учитель.");
    }
    if (error.nativeErrorCode() == QLatin1String("42P01")) {
        return QStringLiteral(" На сервере нет таблицы «%1»; её создаёт сценарий "
                              "velmora-server.sql, поставляемый с программой.")
            .arg(tableName());
    }
    return QString();
}

QString ResultsServer::tryConnection(const QString &setting, QString *works)
{
    const QString refused = checkSetting(setting);
    if (!refused.isEmpty()) {
        return refused;
    }
    if (setting.trimmed().isEmpty()) {
        return QStringLiteral("Строка подключения пуста: результаты будут храниться на этом "
                              "компьютере.");
    }
    ResultsConnection c;
    if (const QString reason = c.openServer(connectionString(setting)); !reason.isEmpty()) {
        return connectFailure(reason);
    }
    const QSqlDatabase db = c.database();
    // a user who may not create it is told below that it is missing
    (void)createTable(db);
    serverline::ExchangeBound bound(db);
    // every right that storing a record needs: each column of "Base" it
    // fills, and "Answers" where the server keeps them
    QStringList inserts;
    for (int i = 0; i < fieldNames().size() + 1; ++i) {
        inserts << QStringLiteral("has_column_privilege(to_regclass(?), ?, 'INSERT')");
    }
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT current_database(), current_user, to_regclass(?) IS NOT NULL, "
                             "%1, has_table_privilege(to_regclass(?), 'SELECT'), "
                             "to_regclass('\"Answers\"') IS NULL OR "
                             "has_table_privilege(to_regclass('\"Answers\"'), 'INSERT'), "
                             "current_setting('transaction_read_only') = 'off' AND NOT "
                             "pg_is_in_recovery()")
                  .arg(inserts.join(QStringLiteral(" AND "))));
    q.addBindValue(quoted(db, tableName()));
    for (const QString &column : fieldNames() + QStringList{keyField()}) {
        q.addBindValue(quoted(db, tableName()));
        q.addBindValue(column);
    }
    q.addBindValue(quoted(db, tableName()));
    if (!q.exec() || !q.next()) {
        return withDetails(QStringLiteral("Подключение установлено, но сервер не ответил на "
                                          "запрос."),
                           q.lastError().databaseText());
    }
    const QString where = QStringLiteral("база данных «%1», пользователь «%2»")
                              .arg(q.value(0).toString(), q.value(1).toString());
    if (!q.value(2).toBool()) {
        return QStringLiteral("Подключение установлено (%1), но на сервере нет таблицы «%2», "
                              "а создать её этому пользователю нельзя. Администратор создаёт её "
                              "сценарием velmora-server.sql.")
            .arg(where, tableName());
    }
    if (!q.value(3).toBool()) {
        return QStringLiteral("Подключение установлено (%1), но этому пользователю нельзя "
                              "добавлять результаты в таблицу «%2».")
            .arg(where, tableName());
    }
    if (!q.value(5).toBool()) {
        return QStringLiteral("Подключение установлено (%1), но этому пользователю нельзя "
                              "добавлять ответы в таблицу «Answers»: сервер не примет ни одного "
                              "результата. Администратор выдаёт права сценарием "
                              "velmora-server.sql.")
            .arg(where);
    }
    if (!q.value(6).toBool()) {
        return QStringLiteral("Подключение установлено (%1), но сервер принимает только "
                              "чтение: записать результаты на него нельзя.")
            .arg(where);
    }
    *works =
        QStringLiteral("Подключение установлено (%1). %2")
            .arg(where, q.value(4).toBool()
                            ? QStringLiteral("Этот компьютер может сохранять результаты, "
                                             "просматривать, исправлять и удалять их.")
                            : QStringLiteral("Этот компьютер может только сохранять результаты "
                                             "(как компьютер ученика)."));
    return QString();
}

// ------------------------------------------------------------------ storing

QString ResultsServer::open(ResultsConnection &connection) const
{
    if (!m_refused.isEmpty()) {
        return QStringLiteral("Сервер результатов не используется. ") + m_refused;
    }
    if (const QString reason = connection.openServer(connectionString(m_connection), m_giveUp);
        !reason.isEmpty()) {
        return connectFailure(reason);
    }
    // a table that cannot be made shows when it is read; what waits here is
    // sent by the sending thread, never on the window's
    (void)createTable(connection.database(), m_giveUp);
    return QString();
}

QString ResultsServer::connect()
{
    // a setting that holds a password is never used: the record waits
    if (!m_refused.isEmpty() || (m_giveUp && m_giveUp->load())) {
        return kKeptMessage;
    }
    if (m_link.isOpen()) {
        return QString();
    }
    if (!m_link.openServer(connectionString(m_connection), m_giveUp).isEmpty()) {
        // the pupil's one clear message; the reason is the teacher's business
        return kKeptMessage;
    }
    // a pupil's computer never makes it: the insert tells
    (void)createTable(m_link.database(), m_giveUp);
    return QString();
}

QString ResultsServer::sendPending(int *sent)
{
    if (sent) {
        *sent = 0;
    }
    if (m_pending.count() == 0) {
        return QString();
    }
    // a connection kept from the last record may have broken meanwhile, which
    // shows only as a failed insert: one fresh connection then, and a refusal
    // over that one is the server's answer
    QSqlError error;
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (const QString problem = connect(); !problem.isEmpty()) {
            return problem;
        }
        error = QSqlError(); // the refusal told is the last attempt's
        int count = 0;
        const QString refused = sendWaiting(m_link.database(), m_pending, m_giveUp, &error, &count);
        if (sent) {
            *sent += count;
        }
        if (refused.isEmpty()) {
            return QString();
        }
        m_link.close();
    }
    if (error.nativeErrorCode().isEmpty()) {
        return kKeptMessage; // the line broke or did not answer: nothing was refused
    }
    return QStringLiteral("Сервер результатов не принял результат.") + explain(error) +
           QStringLiteral(" Результат сохранён на этом компьютере и будет отправлен позже.");
}

// The one thread that sends to the server, so that a server that does not
// answer never holds a pupil longer than pupilWait() nor the start at all. It
// keeps its own connection (a connection belongs to the thread that made it)
// and sends whenever asked; each request is answered by a send that began
// after it. Told to stop, it still makes the send every earlier request is
// owed, then ends; a server that has just failed is not tried again on the
// way out, and a send still going after closeWait() is cut: what it did not
// get confirmed waits on disk, which is safe by the key.
class ResultsServer::Sender
{
public:
    static constexpr auto closeWait() { return std::chrono::seconds(2); }

    Sender(const QString &connection, const QString &pendingFolder)
        : m_thread([this, connection, pendingFolder] { run(connection, pendingFolder); })
    {
    }
    ~Sender()
    {
        std::unique_lock lock(m_mutex);
        m_stop = true;
        m_changed.notify_all();
        if (!m_changed.wait_for(lock, closeWait(), [&] { return m_finished; })) {
            m_giveUp = true; // the exchange under way is cut within a tenth of a second
        }
        lock.unlock();
        m_thread.join();
    }

    // Asks for a send and returns at once.
    quint64 ask()
    {
        std::lock_guard lock(m_mutex);
        const quint64 mine = ++m_requested;
        m_changed.notify_all();
        return mine;
    }

    // Asks for a send and waits for it at most ms: "" or the send's problem;
    // a send that takes longer goes on, and the record is kept on disk.
    [[nodiscard]] QString send(int ms)
    {
        const quint64 mine = ask();
        std::unique_lock lock(m_mutex);
        if (!m_changed.wait_for(lock, std::chrono::milliseconds(ms),
                                [&] { return m_done >= mine; })) {
            return kKeptMessage; // still trying; the record is safe on disk
        }
        return m_problem;
    }

private:
    void run(const QString &connection, const QString &pendingFolder)
    {
        {
            ResultsServer server(connection, pendingFolder);
            server.m_giveUp = &m_giveUp;
            bool failed = false;
            std::unique_lock lock(m_mutex);
            for (;;) {
                m_changed.wait(lock, [&] { return m_stop || m_requested > m_done; });
                // what is not sent waits on disk for the next start
                if (m_requested == m_done || (m_stop && failed)) {
                    break;
                }
                const quint64 target = m_requested;
                lock.unlock();
                const QString problem = server.sendPending();
                failed = !problem.isEmpty();
                lock.lock();
                m_done = target;
                m_problem = problem;
                m_changed.notify_all();
            }
        } // the connection closes here, still on this thread
        std::lock_guard lock(m_mutex);
        m_finished = true;
        m_changed.notify_all();
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_stop = false;
    bool m_finished = false;
    std::atomic<bool> m_giveUp{false};
    quint64 m_requested = 0;
    quint64 m_done = 0;
    QString m_problem;
    WorkerThread m_thread;
};

ResultsServer::~ResultsServer() = default;

ResultsServer::Sender &ResultsServer::sender()
{
    if (!m_sender) {
        m_sender = std::make_unique<Sender>(m_connection, m_pending.folder());
    }
    return *m_sender;
}

void ResultsServer::sendInBackground()
{
    if (m_pending.count() > 0) {
        sender().ask();
    }
}

QString ResultsServer::append(const ResultRecord &record)
{
    ResultRecord r = record;
    if (r.key.isEmpty()) {
        r.key = newKey();
    }
    m_kept = false;
    const QString unkept = m_pending.add(r);
    if (unkept.isEmpty()) {
        const QString problem = sender().send(m_pupilWait);
        m_kept = !problem.isEmpty();
        if (!problem.isEmpty()) {
            return problem;
        }
        // sent, or refused and set aside: the pupil is told which
        for (const PendingResults::Refused &aside : m_pending.refused()) {
            if (QFileInfo(aside.file).fileName().contains(r.key)) {
                m_kept = true;
                return QStringLiteral("Сервер результатов не принял результат (%1). Результат "
                                      "сохранён на этом компьютере, учитель увидит его в окне "
                                      "результатов.")
                    .arg(aside.reason.simplified());
            }
        }
        return QString();
    }
    // the pending store cannot be written: straight to the server, or lost
    if (connect().isEmpty()) {
        QByteArray answers;
        serverline::ExchangeBound bound(m_link.database());
        if (serverline::value(m_link.database(), "SELECT to_regclass('\"Answers\"') IS NOT NULL",
                              &answers)
                .isEmpty() &&
            insertRun(m_link.database(), r, answers == "t").isEmpty()) {
            return QString();
        }
    }
    m_link.close();
    return QStringLiteral("Результат не сохранён: сервер результатов недоступен, а сохранить "
                          "результат на этом компьютере не удалось (папка «%1»: %2).")
        .arg(QDir::toNativeSeparators(m_pending.folder()), unkept);
}
