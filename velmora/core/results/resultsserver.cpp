#include "resultsserver.h"

#include "resultstable.h"
#include "shell/settingsstore.h"

#include <QRegularExpression>
#include <QSettings>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlRecord>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace resultstable;

namespace {

const QString kSection = QStringLiteral("Options");
const QString kKey = QStringLiteral("ResultsServer");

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
        if (text.contains(QRegularExpression(p, QRegularExpression::CaseInsensitiveOption)))
            return true;
    }
    return false;
}

// The table as Velmora makes it where the server lets it; the shipped script
// makes the same one with its roles. Never by a pupils' computer: the table
// would be its own, out of the teachers' reach. "" or the server's reason.
[[nodiscard]] QString createTable(const QSqlDatabase &db)
{
    QSqlQuery exists(db);
    exists.prepare(
        QStringLiteral("SELECT to_regclass(?) IS NOT NULL OR EXISTS (SELECT FROM pg_auth_members m "
                       "JOIN pg_roles r ON r.oid = m.roleid WHERE r.rolname = 'velmora_pupil' "
                       "AND m.member = (SELECT oid FROM pg_roles WHERE rolname = current_user))"));
    exists.addBindValue(quoted(db, tableName()));
    if (exists.exec() && exists.next() && exists.value(0).toBool())
        return QString();
    const QStringList fields = fieldNames();
    QStringList columns;
    for (const QString &field : fields)
        columns << quoted(db, field) + (field == fields.at(3) ? QStringLiteral(" integer")
                                                              : QStringLiteral(" text"));
    columns << quoted(db, keyField()) + QStringLiteral(" uuid PRIMARY KEY")
            << quoted(db, QStringLiteral("stored_at")) +
                   QStringLiteral(" timestamptz NOT NULL DEFAULT clock_timestamp()");
    QSqlQuery create(db);
    if (create.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2)")
                        .arg(quoted(db, tableName()), columns.join(QStringLiteral(", ")))) &&
        create.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3, %4)")
                        .arg(quoted(db, QStringLiteral("Base_stored_at")), quoted(db, tableName()),
                             quoted(db, QStringLiteral("stored_at")), quoted(db, keyField()))) &&
        create.exec(QStringLiteral(
            "CREATE TABLE IF NOT EXISTS \"Answers\" (\"record_key\" uuid NOT NULL "
            "REFERENCES \"Base\" (\"record_key\") ON DELETE CASCADE, \"question\" integer "
            "NOT NULL, \"variant\" integer NOT NULL, \"right\" boolean NOT NULL, PRIMARY KEY "
            "(\"record_key\", \"question\"))")))
        return QString();
    return reason(create.lastError());
}

// The record and its answers in one transaction. A server set up before
// answers were kept has no "Answers": the record goes without them. "" or
// the server's reason, with its whole answer in *error when given.
[[nodiscard]] QString insertRun(const QSqlDatabase &db, const ResultRecord &record,
                                QSqlError *error = nullptr)
{
    QSqlQuery q(db);
    const auto failed = [&]() {
        if (error)
            *error = q.lastError();
        const QString refused = reason(q.lastError());
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        return refused;
    };
    if (!q.exec(QStringLiteral("BEGIN")))
        return failed();
    if (const QString refused = insert(db, record, error); !refused.isEmpty()) {
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        return refused;
    }
    if (!record.answers.isEmpty() &&
        (!q.exec(QStringLiteral("SELECT to_regclass('\"Answers\"') IS NOT NULL")) || !q.next()))
        return failed();
    if (!record.answers.isEmpty() && q.value(0).toBool()) {
        if (!q.prepare(QStringLiteral("INSERT INTO \"Answers\" (\"record_key\", \"question\", "
                                      "\"variant\", \"right\") VALUES (CAST(? AS uuid), ?, ?, ?) "
                                      "ON CONFLICT DO NOTHING")))
            return failed();
        for (const AnswerMark &mark : record.answers) {
            q.bindValue(0, record.key);
            q.bindValue(1, int(mark.question));
            q.bindValue(2, mark.variant);
            q.bindValue(3, mark.right);
            if (!q.exec())
                return failed();
        }
    }
    if (!q.exec(QStringLiteral("COMMIT")))
        return failed();
    return QString();
}

// Sends what waits over an open connection, counting in *sent. "" or the
// server's reason for the record it refused, its whole answer in *error;
// the rest waits then.
[[nodiscard]] QString sendWaiting(const QSqlDatabase &db, const PendingResults &pending,
                                  QSqlError *error, int *sent)
{
    *sent = 0;
    for (const PendingResults::Entry &e : pending.entries()) {
        if (const QString refused = insertRun(db, e.record, error); !refused.isEmpty())
            return refused;
        // confirmed: only now may the record leave this computer; a file
        // that stays is sent again and skipped by its key
        (void)pending.remove(e);
        ++*sent;
    }
    return QString();
}

} // namespace

ResultsServer::ResultsServer(const QString &connection, const QString &pendingFolder)
    : m_connection(connection), m_pending(pendingFolder)
{
}

// ------------------------------------------------------------------ setting

QString ResultsServer::systemSettingsFile()
{
    return QSettings(QSettings::SystemScope, QStringLiteral("Velmora")).fileName();
}

ResultsServerSetting ResultsServer::setting()
{
    const QString env = qEnvironmentVariable(environmentVariable()).trimmed();
    if (!env.isEmpty())
        return {env, ResultsServerSetting::Origin::Environment};
    const QString user = ReadSetting(kSection, kKey).trimmed();
    if (!user.isEmpty())
        return {user, ResultsServerSetting::Origin::User};
    const QString system = QSettings(QSettings::SystemScope, QStringLiteral("Velmora"))
                               .value(QStringLiteral("Results/Server"))
                               .toString()
                               .trimmed();
    if (!system.isEmpty())
        return {system, ResultsServerSetting::Origin::System};
    return {};
}

QString ResultsServer::connectionString(const QString &setting)
{
    QString s = setting.trimmed();
    if (!s.isEmpty() && !s.contains(u'='))
        s = QStringLiteral("service=") + s;
    // a pupil waits for the server at most this long, seconds (libpq's least)
    if (!s.contains(QRegularExpression(QStringLiteral("(^|\\s)connect_timeout\\s*="))))
        s += QStringLiteral(" connect_timeout=2");
    return s;
}

QString ResultsServer::checkSetting(const QString &setting)
{
    if (setting.trimmed().isEmpty())
        return QString();
    if (setting.contains(QRegularExpression(QStringLiteral("(^|\\s)password\\s*="),
                                            QRegularExpression::CaseInsensitiveOption)) ||
        setting.contains(QRegularExpression(QStringLiteral("://[^/@]*:[^/@]*@"))))
        return QStringLiteral("В строке подключения есть пароль. Velmora не хранит пароли: "
                              "уберите его из строки и запишите в файл паролей PostgreSQL "
                              "(~/.pgpass) или в файл служб (~/.pg_service.conf).");
    return QString();
}

QString ResultsServer::connectFailure(const QString &reason)
{
    QString message;
    if (contains(reason,
                 {QStringLiteral("invalid connection option"),
                  QStringLiteral("неверный параметр соединения"), QStringLiteral("missing \"=\""),
                  QStringLiteral("нет \"=\" после"), QStringLiteral("unterminated quoted string"),
                  QStringLiteral("invalid .* value"), QStringLiteral("неверное значение")}))
        message = QStringLiteral("Строка подключения записана неверно. Пишите её в виде "
                                 "«host=сервер dbname=база user=пользователь» или укажите имя "
                                 "службы.");
    else if (contains(reason, {QStringLiteral("definition of service"),
                               QStringLiteral("определение службы"), QStringLiteral("service file"),
                               QStringLiteral("файл определений служб")}))
        message = QStringLiteral("Такой службы нет в файле служб PostgreSQL (~/.pg_service.conf "
                                 "или общий pg_service.conf).");
    else if (contains(reason, {QStringLiteral("database \".*\" does not exist"),
                               QStringLiteral("база данных \".*\" не существует")}))
        message = QStringLiteral("На сервере нет такой базы данных.");
    else if (contains(reason,
                      {QStringLiteral("password authentication failed"),
                       QStringLiteral("no password supplied"),
                       QStringLiteral("проверку подлинности"), QStringLiteral("пароль не указан")}))
        message = QStringLiteral("Сервер не принял пароль. Пароль Velmora не хранит: его берут "
                                 "из файла паролей PostgreSQL (~/.pgpass) или из файла служб.");
    else if (contains(reason, {QStringLiteral("role \".*\" does not exist"),
                               QStringLiteral("роль \".*\" не существует"),
                               QStringLiteral("permission denied"), QStringLiteral("нет доступа"),
                               QStringLiteral("not permitted"), QStringLiteral("pg_hba.conf")}))
        message = QStringLiteral("Нет прав на подключение: сервер не знает такого пользователя "
                                 "или не разрешает ему входить в эту базу данных.");
    else
        message = QStringLiteral("Сервер результатов недоступен: не удалось к нему подключиться. "
                                 "Проверьте имя сервера, порт и сеть.");
    return withDetails(message, reason);
}

QString ResultsServer::explain(const QSqlError &error)
{
    if (error.nativeErrorCode() == QLatin1String("42501"))
        return QStringLiteral(" У пользователя этого компьютера на сервере нет на это прав: "
                              "компьютеры учеников могут только добавлять результаты, "
                              "просматривать, исправлять и удалять их может учитель.");
    if (error.nativeErrorCode() == QLatin1String("42P01"))
        return QStringLiteral(" На сервере нет таблицы «%1»; её создаёт сценарий "
                              "velmora-server.sql, поставляемый с программой.")
            .arg(tableName());
    return QString();
}

QString ResultsServer::tryConnection(const QString &setting, QString *works)
{
    const QString refused = checkSetting(setting);
    if (!refused.isEmpty())
        return refused;
    if (setting.trimmed().isEmpty())
        return QStringLiteral("Строка подключения пуста: результаты будут храниться на этом "
                              "компьютере.");
    ResultsConnection c;
    if (const QString reason = c.openServer(connectionString(setting)); !reason.isEmpty())
        return connectFailure(reason);
    const QSqlDatabase db = c.database();
    // a user who may not create it is told below that it is missing
    (void)createTable(db);
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT current_database(), current_user, to_regclass(?) IS NOT NULL, "
                             "has_any_column_privilege(to_regclass(?), 'INSERT'), "
                             "has_table_privilege(to_regclass(?), 'SELECT')"));
    for (int i = 0; i < 3; ++i)
        q.addBindValue(quoted(db, tableName()));
    if (!q.exec() || !q.next())
        return withDetails(QStringLiteral("Подключение установлено, но сервер не ответил на "
                                          "запрос."),
                           q.lastError().databaseText());
    const QString where = QStringLiteral("база данных «%1», пользователь «%2»")
                              .arg(q.value(0).toString(), q.value(1).toString());
    if (!q.value(2).toBool())
        return QStringLiteral("Подключение установлено (%1), но на сервере нет таблицы «%2», "
                              "а создать её этому пользователю нельзя. Администратор создаёт её "
                              "сценарием velmora-server.sql.")
            .arg(where, tableName());
    if (!q.value(3).toBool())
        return QStringLiteral("Подключение установлено (%1), но этому пользователю нельзя "
                              "добавлять результаты в таблицу «%2».")
            .arg(where, tableName());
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
    if (const QString reason = connection.openServer(connectionString(m_connection));
        !reason.isEmpty())
        return connectFailure(reason);
    const QSqlDatabase db = connection.database();
    (void)createTable(db); // a table that cannot be made shows when it is read
    // a teacher's opening sends what waits here; a refusal is no reason not to browse
    QSqlError ignored;
    int sent = 0;
    (void)sendWaiting(db, m_pending, &ignored, &sent);
    return QString();
}

QString ResultsServer::connect()
{
    if (m_link.isOpen())
        return QString();
    if (!m_link.openServer(connectionString(m_connection)).isEmpty()) {
        // the pupil's one clear message; the reason is the teacher's business
        return kKeptMessage;
    }
    (void)createTable(m_link.database()); // a pupil's computer never makes it: the insert tells
    return QString();
}

QString ResultsServer::sendPending(int *sent)
{
    if (sent)
        *sent = 0;
    if (m_pending.count() == 0)
        return QString();
    // a connection kept from the last record may have broken meanwhile, which
    // shows only as a failed insert: one fresh connection then, and a refusal
    // over that one is the server's answer
    QSqlError error;
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (const QString problem = connect(); !problem.isEmpty())
            return problem;
        error = QSqlError(); // the refusal told is the last attempt's
        int count = 0;
        if (sendWaiting(m_link.database(), m_pending, &error, &count).isEmpty()) {
            if (sent)
                *sent = count;
            return QString();
        }
        m_link.close();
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
// way out, so closing waits for at most the send under way, and one more
// only after that one reached the server.
class ResultsServer::Sender
{
public:
    Sender(const QString &connection, const QString &pendingFolder)
        : m_thread([this, connection, pendingFolder] { run(connection, pendingFolder); })
    {
    }
    ~Sender()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_changed.notify_all();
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
                                [&] { return m_done >= mine; }))
            return kKeptMessage; // still trying; the record is safe on disk
        return m_problem;
    }

private:
    void run(const QString &connection, const QString &pendingFolder)
    {
        ResultsServer server(connection, pendingFolder);
        bool failed = false;
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_changed.wait(lock, [&] { return m_stop || m_requested > m_done; });
            // what is not sent waits on disk for the next start
            if (m_requested == m_done || (m_stop && failed))
                return;
            const quint64 target = m_requested;
            lock.unlock();
            const QString problem = server.sendPending();
            failed = !problem.isEmpty();
            lock.lock();
            m_done = target;
            m_problem = problem;
            m_changed.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_stop = false;
    quint64 m_requested = 0;
    quint64 m_done = 0;
    QString m_problem;
    std::thread m_thread;
};

ResultsServer::~ResultsServer() = default;

ResultsServer::Sender &ResultsServer::sender()
{
    if (!m_sender)
        m_sender = std::make_unique<Sender>(m_connection, m_pending.folder());
    return *m_sender;
}

void ResultsServer::sendInBackground()
{
    if (m_pending.count() > 0)
        sender().ask();
}

QString ResultsServer::append(const ResultRecord &record)
{
    ResultRecord r = record;
    if (r.key.isEmpty())
        r.key = newKey();
    m_kept = false;
    if (m_pending.add(r).isEmpty()) {
        const QString problem = sender().send(m_pupilWait);
        m_kept = !problem.isEmpty();
        return problem;
    }
    // the pending store cannot be written: straight to the server, or lost
    if (connect().isEmpty() && insertRun(m_link.database(), r).isEmpty())
        return QString();
    m_link.close();
    return QStringLiteral("Результат не сохранён: сервер результатов недоступен, а сохранить "
                          "результат на этом компьютере не удалось (папка «%1»).")
        .arg(m_pending.folder());
}

// ------------------------------------------------------------------ summary

QString ServerResultsSource::readRecords(QList<SummaryRecord> *out)
{
    out->clear();
    ResultsConnection connection;
    const QString error = m_server.open(connection);
    if (!error.isEmpty())
        return error;
    {
        const QSqlDatabase db = connection.database();
        QStringList columns;
        for (const QString &field : fieldNames())
            columns << quoted(db, field);
        LocalTimes local;
        QSqlQuery q(db);
        q.setForwardOnly(true);
        // ordered by the table's own key, not the text of it (named alike in
        // the result), so the index gives the order and nothing is sorted
        if (!q.exec(QStringLiteral("SELECT %1, %2::text, extract(epoch FROM \"stored_at\")::bigint "
                                   "FROM %3 b ORDER BY b.\"stored_at\", b.%2")
                        .arg(columns.join(QStringLiteral(", ")), quoted(db, keyField()),
                             quoted(db, tableName()))))
            return QStringLiteral("Не удалось прочитать записи сервера результатов.") +
                   ResultsServer::explain(q.lastError());
        while (q.next()) {
            SummaryRecord r;
            r.fields.pupilName = fromServerText(q.value(0));
            r.fields.testTitle = fromServerText(q.value(1));
            r.fields.testTopic = fromServerText(q.value(2));
            r.fields.rightCount = q.value(3).toInt();
            r.fields.usedTime = fromServerText(q.value(4));
            r.fields.questionCount = fromServerText(q.value(5));
            r.fields.result = fromServerText(q.value(6));
            r.key = q.value(7).toString();
            // local time with its offset, so that its date is the local day
            r.stored = local.at(q.value(8).toLongLong());
            r.fields.key = r.key;
            out->append(std::move(r));
        }
    }
    return QString();
}

QString ServerResultsSource::readAnswers(const QString &testTitle, QHash<QString, AnswerMarks> *out)
{
    out->clear();
    ResultsConnection connection;
    const QString error = m_server.open(connection);
    if (!error.isEmpty())
        return error;
    {
        const QSqlDatabase db = connection.database();
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (q.exec(QStringLiteral("SELECT to_regclass('\"Answers\"') IS NULL")) && q.next() &&
            q.value(0).toBool())
            return QString(); // a server set up before answers were kept
        q.prepare(
            QStringLiteral("SELECT a.\"record_key\"::text, a.\"question\", a.\"variant\", "
                           "a.\"right\" FROM %1 b JOIN \"Answers\" a ON a.\"record_key\" = "
                           "b.%2 WHERE b.%3 = ? ORDER BY b.\"stored_at\", b.%2, a.\"question\"")
                .arg(quoted(db, tableName()), quoted(db, keyField()),
                     quoted(db, fieldNames().at(1))));
        q.addBindValue(toServerText(testTitle));
        if (!q.exec())
            return QStringLiteral("Не удалось прочитать ответы с сервера результатов.") +
                   ResultsServer::explain(q.lastError());
        while (q.next()) {
            AnswerMark mark;
            mark.question = q.value(1).toInt();
            mark.variant = q.value(2).toInt();
            mark.right = q.value(3).toBool();
            (*out)[q.value(0).toString()].append(mark);
        }
    }
    return QString();
}

// ------------------------------------------------------------------ chosen

ChosenResultsStore::ChosenResultsStore() = default;

ChosenResultsStore::~ChosenResultsStore() = default;

ResultsServer &ChosenResultsStore::server(const QString &connection)
{
    if (!m_server || m_server->connection() != connection)
        m_server = std::make_unique<ResultsServer>(connection);
    return *m_server;
}

QString ChosenResultsStore::append(const ResultRecord &record)
{
    const QString connection = ResultsServer::setting().connection;
    ResultsStore *store = &m_local;
    if (!connection.isEmpty())
        store = &server(connection);
    const QString message = store->append(record);
    m_kept = store->keptPending();
    return message;
}

bool ChosenResultsStore::keptPending() const
{
    return m_kept;
}

void ChosenResultsStore::sendPendingInBackground()
{
    const QString connection = ResultsServer::setting().connection;
    if (!connection.isEmpty())
        server(connection).sendInBackground();
}
