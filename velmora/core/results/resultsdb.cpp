#include "resultsdb.h"

#include "localtables.h"
#include "serverline.h"
#include "shell/programfolder.h"
#include "system/platform.h"
#include "system/systemreason.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QUuid>

#include <cerrno>

namespace {

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

QString notSaved(const QString &path)
{
    return QStringLiteral("Результат не сохранён: не удалось записать его в базу данных "
                          "результатов «%1». Возможно, диск заполнен, файл доступен только "
                          "для чтения или занят другой программой.")
        .arg(QDir::toNativeSeparators(path));
}

QString keptMessage(const QString &path)
{
    return QStringLiteral("Результат не удалось записать в базу данных результатов «%1»: "
                          "возможно, она занята другой программой, доступна только для "
                          "чтения или диск заполнен. Результат сохранён на этом компьютере и "
                          "будет записан в базу при следующем её открытии.")
        .arg(QDir::toNativeSeparators(path));
}

// SQLite's own reasons that a damaged or foreign file gives, in Russian; any
// other stays as the database gave it.
QString localReason(const QString &databaseText)
{
    static const std::pair<const char16_t *, const char16_t *> known[] = {
        {u"file is not a database",
         u"файл не является базой данных результатов (он повреждён или записан другой программой)"},
        {u"database disk image is malformed", u"файл базы данных повреждён"},
        {u"unable to open database file", u"файл базы данных не открывается"},
        {u"attempt to write a readonly database", u"база данных доступна только для чтения"},
        {u"database is locked", u"база данных занята другой программой"},
        {u"database or disk is full", u"на диске нет свободного места"},
        {u"disk I/O error", u"ошибка чтения или записи диска"},
        {u"access permission denied", u"нет прав доступа к файлу"},
    };
    for (const auto &[english, russian] : known) {
        if (databaseText.contains(QStringView(english), Qt::CaseInsensitive)) {
            return QString::fromUtf16(russian);
        }
    }
    return databaseText;
}

QString notOpened(const QString &path, const QString &reason)
{
    return QStringLiteral("Не удалось открыть базу данных результатов «%1»: %2.")
        .arg(QDir::toNativeSeparators(path), reason);
}

QString quoted(const QSqlDatabase &db, const QString &name)
{
    return resultstable::quoted(db, name);
}

// An empty file is a valid empty SQLite database; creating it ourselves sets
// the owner-only permissions before anything is written into it.
void createOwnerOnly(const QString &path)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerOnly)) {
        file.close();
    }
}

// A random key in SQL, for records written without one (a file made by an
// earlier version, or written by one meanwhile).
const QString kRandomKey = QStringLiteral("lower(hex(randomblob(16)))");

// One statement on a query of its own; "" or the database's reason.
[[nodiscard]] QString exec(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    return q.exec(sql) ? QString() : resultstable::reason(q.lastError());
}

// Gives a file of an earlier version, whose records have no key, the key
// column and a key for every record; "" or the database's reason.
[[nodiscard]] QString addKeys(const QSqlDatabase &db)
{
    const QString table = quoted(db, resultstable::tableName());
    const QString key = quoted(db, resultstable::keyField());
    // under the write lock, so that of two instances only one adds the column
    if (const QString refused = exec(db, QStringLiteral("BEGIN IMMEDIATE")); !refused.isEmpty()) {
        return refused;
    }
    QString failure; // the first refusal ends the change
    if (!db.record(resultstable::tableName()).contains(resultstable::keyField())) {
        failure = exec(db, QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 TEXT").arg(table, key));
    }
    if (failure.isEmpty()) {
        failure = exec(
            db,
            QStringLiteral("UPDATE %1 SET %2 = %3 WHERE %2 IS NULL").arg(table, key, kRandomKey));
    }
    if (failure.isEmpty()) {
        failure = localtables::rekeyFromRowids(db);
    }
    if (failure.isEmpty()) {
        failure = exec(db, QStringLiteral("COMMIT"));
    }
    if (failure.isEmpty()) {
        return QString();
    }
    (void)exec(db, QStringLiteral("ROLLBACK")); // the first refusal is the one told
    return failure;
}

// Switches the file to WAL and creates the table when it is missing. Every
// record has a key that is never reused (unlike SQLite's rowid, which a new
// record takes over from a deleted last one), so the results window changes
// and deletes exactly the record it shows. "" or the database's reason.
[[nodiscard]] QString prepareTable(const QSqlDatabase &db)
{
    {
        // WAL lets readers and writers of other instances go on side by side;
        // the mode stays with the file, so it is switched only once.
        QSqlQuery mode(db);
        if (mode.exec(QStringLiteral("PRAGMA journal_mode")) && mode.next() &&
            mode.value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0) {
            mode.finish();
            mode.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        }
    }
    const QString table = quoted(db, resultstable::tableName());
    const QString key = quoted(db, resultstable::keyField());
    const QSqlRecord existing = db.record(resultstable::tableName());
    if (existing.isEmpty()) {
        // TEXT columns keep "012" as written; only the count of right answers is a number.
        const QStringList fields = resultstable::fieldNames();
        QStringList columns;
        for (const QString &field : fields) {
            const bool number = field == fields.at(3);
            columns << quoted(db, field) +
                           (number ? QStringLiteral(" INTEGER") : QStringLiteral(" TEXT"));
        }
        columns << key + QStringLiteral(" TEXT");
        if (const QString refused = exec(db, QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2)")
                                                 .arg(table, columns.join(QStringLiteral(", "))));
            !refused.isEmpty()) {
            return refused;
        }
    } else if (!existing.contains(resultstable::keyField())) {
        if (const QString refused = addKeys(db); !refused.isEmpty()) {
            return refused;
        }
    }
    QString failure = exec(db, QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS %1 ON %2 (%3)")
                                   .arg(quoted(db, QStringLiteral("Base_record_key")), table, key));
    if (failure.isEmpty()) {
        failure = exec(db, QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 AFTER INSERT ON %2 "
                                          "WHEN NEW.%3 IS NULL BEGIN UPDATE %2 SET %3 = %4 "
                                          "WHERE rowid = NEW.rowid; END")
                               .arg(quoted(db, QStringLiteral("Base_record_key_new")), table, key,
                                    kRandomKey));
    }
    if (failure.isEmpty()) {
        failure = localtables::createTables(db);
    }
    return failure;
}

} // namespace

// ---------------------------------------------------------------- connection

ResultsConnection::ResultsConnection()
    : m_name(QStringLiteral("velmora-results-") +
             QUuid::createUuid().toString(QUuid::WithoutBraces))
{
}

ResultsConnection::~ResultsConnection()
{
    close();
}

QSqlDatabase ResultsConnection::database() const
{
    return QSqlDatabase::database(m_name, false);
}

bool ResultsConnection::isOpen() const
{
    return QSqlDatabase::contains(m_name) && database().isOpen();
}

QString ResultsConnection::openFile(const QString &path, int busyTimeout)
{
    close();
    m_path = path;
    QString reason;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(busyTimeout));
        if (db.open()) {
            return QString();
        }
        reason = resultstable::reason(db.lastError());
    }
    close();
    return reason;
}

void ResultsConnection::close()
{
    if (!QSqlDatabase::contains(m_name)) {
        return;
    }
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

QString ResultsConnection::openServer(const QString &connectionString,
                                      const std::atomic<bool> *giveUp)
{
    close();
    m_path = connectionString;
    QString reason;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_name);
        // the whole libpq connection string goes to the driver as it is
        db.setConnectOptions(connectionString);
        if (db.open()) {
            serverline::ExchangeBound bound(db, serverline::kExchangeBound, giveUp);
            reason = serverline::prepareSession(db);
            if (reason.isEmpty()) {
                return QString();
            }
        } else {
            reason = db.lastError().databaseText().trimmed();
            if (reason.isEmpty()) {
                reason = db.lastError().text().trimmed();
            }
        }
    }
    close();
    return reason.isEmpty() ? QStringLiteral("сервер не ответил") : reason;
}

// ------------------------------------------------------------------ database

ResultsDatabase::ResultsDatabase(const QString &programFolder) : m_programFolder(programFolder) {}

QString ResultsDatabase::fileName()
{
    return QStringLiteral("base.mdb");
}

QString ResultsDatabase::programFolder() const
{
    return m_programFolder.isEmpty() ? programfolder::path() : m_programFolder;
}

QString ResultsDatabase::databaseFolder()
{
    const QString tmp = qEnvironmentVariable("TMP");
    if (!tmp.isEmpty() && platform::resultsMayUseTmp(tmp)) {
        return tmp;
    }
    const QString appData = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return appData.isEmpty() ? QDir::tempPath() : appData;
}

QString ResultsDatabase::databasePath() const
{
    return QDir(databaseFolder()).filePath(fileName());
}

void ResultsDatabase::relocate() const
{
    const QString from = QDir(programFolder()).filePath(fileName());
    const QString to = databasePath();
    if (!QFileInfo::exists(from) || QFileInfo::exists(to)) {
        return;
    }
    if (!QDir().mkpath(databaseFolder())) {
        return;
    }
    // QFile::rename never replaces an existing file, and copies across volumes.
    if (QFile::rename(from, to)) {
        QFile::setPermissions(to, kOwnerOnly);
    }
}

QString ResultsDatabase::open(ResultsConnection &connection) const
{
    const QString error = openTable(connection);
    // what cannot be written now stays pending for the next open
    if (error.isEmpty() && m_keepsPending) {
        (void)writePending(connection.database());
    }
    return error;
}

QString ResultsDatabase::openTable(ResultsConnection &connection) const
{
    relocate();
    const QString path = databasePath();
    if (!QDir().mkpath(databaseFolder())) {
        return notOpened(path, QStringLiteral("не удалось создать папку «%1»")
                                   .arg(QDir::toNativeSeparators(databaseFolder())));
    }
    if (!QFileInfo::exists(path)) {
        createOwnerOnly(path);
    }
    const QFileInfo info(path);
    if (!info.isFile()) {
        return notOpened(path, !info.exists() ? systemreason::fromErrno(ENOENT)
                               : info.isDir() ? systemreason::fromErrno(EISDIR)
                                              : QStringLiteral("это не обычный файл"));
    }
    if (const QString refused = connection.openFile(path, m_busyTimeout); !refused.isEmpty()) {
        return notOpened(path, localReason(refused));
    }

    if (const QString refused = prepareTable(connection.database()); !refused.isEmpty()) {
        connection.close();
        return notOpened(path, localReason(refused));
    }
    return QString();
}

QString ResultsDatabase::writePending(const QSqlDatabase &db, const ResultRecord *record) const
{
    QList<PendingResults::Refused> damaged;
    const QList<PendingResults::Entry> entries =
        m_keepsPending ? m_pending.entries(&damaged) : QList<PendingResults::Entry>();
    // a file that cannot be read holds up nothing, and the teacher sees it
    for (const PendingResults::Refused &d : std::as_const(damaged)) {
        (void)m_pending.setAside(d.file, d.reason);
    }
    if (entries.isEmpty() && !record) {
        return QString();
    }
    // all in one transaction, which waits for other writers once; the files
    // go only once it is committed, and a record written before a crash is
    // skipped by its key the next time
    if (const QString refused = exec(db, QStringLiteral("BEGIN IMMEDIATE")); !refused.isEmpty()) {
        return refused;
    }
    QString failure; // the first refusal ends the writing
    const auto write = [&](const ResultRecord &r) {
        if (failure.isEmpty()) {
            failure = resultstable::insert(db, r);
        }
        if (failure.isEmpty()) {
            failure = localtables::writeRun(db, r);
        }
    };
    for (const PendingResults::Entry &e : entries) {
        write(e.record);
    }
    if (record) {
        write(*record);
    }
    // a damaged file may take a record it cannot give back: each is read
    // back by its key, every field, before the commit, else it stays waiting
    const auto readBack = [&](const ResultRecord &r) {
        if (!failure.isEmpty()) {
            return;
        }
        QStringList columns;
        for (const QString &field : resultstable::fieldNames()) {
            columns << quoted(db, field);
        }
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                      .arg(columns.join(QStringLiteral(", ")),
                           quoted(db, resultstable::tableName()),
                           quoted(db, resultstable::keyField())));
        q.addBindValue(r.key);
        if (!q.exec() || !q.next()) {
            failure = q.lastError().isValid() ? resultstable::reason(q.lastError())
                                              : QStringLiteral("database disk image is malformed");
            return;
        }
        // its values are not compared: a waiting record stored before may
        // carry a teacher's correction since
    };
    for (const PendingResults::Entry &e : entries) {
        readBack(e.record);
    }
    if (record) {
        readBack(*record);
    }
    if (failure.isEmpty()) {
        failure = exec(db, QStringLiteral("COMMIT"));
    }
    if (!failure.isEmpty()) {
        (void)exec(db, QStringLiteral("ROLLBACK")); // the first refusal is the one told
        return failure;
    }
    // a file that stays is sent again and skipped by its key
    for (const PendingResults::Entry &e : entries) {
        (void)m_pending.remove(e);
    }
    return QString();
}

int ResultsDatabase::pendingCount() const
{
    return m_keepsPending ? m_pending.count() : 0;
}

QString ResultsDatabase::append(const ResultRecord &record)
{
    ResultRecord r = record;
    if (r.key.isEmpty()) {
        r.key = resultstable::newKey();
    }
    m_kept = false;
    {
        // the waiting records and this one together: a busy file holds the
        // pupil for one busy timeout, not one per step
        ResultsConnection connection;
        if (openTable(connection).isEmpty() && writePending(connection.database(), &r).isEmpty()) {
            return QString();
        }
    }
    const QString unkept = m_keepsPending ? m_pending.add(r) : QString();
    if (m_keepsPending && unkept.isEmpty()) {
        m_kept = true;
        return keptMessage(databasePath());
    }
    // the pending folder's own reason too: a full disk says so
    return unkept.isEmpty() ? notSaved(databasePath())
                            : notSaved(databasePath()) + QStringLiteral(" Сохранить его на этом "
                                                                        "компьютере тоже не "
                                                                        "удалось: %1.")
                                                             .arg(unkept);
}
