/*
 * Keeps test results in one SQLite table and gives a table model for browsing and correcting them.
 * ResultsDatabase finds the file, moves an older one into place, creates what is missing and
 * appends a result with its answers in one transaction. Each ResultsConnection owns a Qt
 * connection under a unique name, so several can be open at once. Handles taken from it have to be
 * gone before it closes, which is why database work sits in inner blocks. The model works on a
 * connection that is already open and holds edits back until they are submitted.
 */
#include "resultsdb.h"

#include "localresults.h"
#include "programfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlField>
#include <QSqlIndex>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QUuid>

namespace {

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

QString notSaved(const QString &path)
{
    return QStringLiteral("Результат не сохранён: не удалось записать его в базу данных "
                          "результатов «%1». Возможно, диск заполнен, файл доступен только "
                          "для чтения или занят другой программой.")
        .arg(QDir::toNativeSeparators(path));
}

QString notOpened(const QString &path)
{
    return QStringLiteral("Не удалось открыть базу данных результатов «%1».")
        .arg(QDir::toNativeSeparators(path));
}

QString quoted(const QSqlDatabase &db, const QString &name, QSqlDriver::IdentifierType type)
{
    return db.driver()->escapeIdentifier(name, type);
}

// An empty file is a valid empty SQLite database; creating it ourselves sets
// the owner-only permissions before anything is written into it.
void createOwnerOnly(const QString &path)
{
    // NewOnly makes the open fail when the file exists, so one that another instance has just
    // created is not emptied.
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerOnly))
        file.close();
}

// Switches the file to WAL and creates the table when it is missing.
bool prepareTable(const QSqlDatabase &db)
{
    {
        // WAL lets readers and writers of other instances go on side by side;
        // the mode stays with the file, so it is switched only once.
        QSqlQuery mode(db);
        // The current mode is asked first, and the switch is skipped when the file already uses
        // WAL. A switch that does not succeed is no error, as the table works in the old mode too.
        if (mode.exec(QStringLiteral("PRAGMA journal_mode")) && mode.next() &&
            mode.value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0) {
            // Ends the reading statement, which would otherwise still be active and stand in the
            // way of the mode change.
            mode.finish();
            mode.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        }
    }
    // A table that exists is taken as it is; its columns are not compared with fieldNames().
    if (!db.record(ResultsDatabase::tableName()).isEmpty())
        return true;
    // TEXT columns keep "012" as written; only the count of right answers is a number.
    const QStringList fields = ResultsDatabase::fieldNames();
    QStringList columns;
    for (const QString &field : fields) {
        const bool number = field == fields.at(3);
        columns << quoted(db, field, QSqlDriver::FieldName) +
                       (number ? QStringLiteral(" INTEGER") : QStringLiteral(" TEXT"));
    }
    QSqlQuery create(db);
    // IF NOT EXISTS covers another instance creating the table after the check above.
    return create.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2)")
                           .arg(quoted(db, ResultsDatabase::tableName(), QSqlDriver::TableName),
                                columns.join(QStringLiteral(", "))));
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
    // The false keeps Qt from opening the connection as a side effect of asking for it.
    return QSqlDatabase::database(m_name, false);
}

bool ResultsConnection::isOpen() const
{
    return QSqlDatabase::contains(m_name) && database().isOpen();
}

// Can be called again: an earlier connection is closed first, as the name is reused. The options
// have to be set before db.open() to take effect. busyTimeout is in milliseconds, the time SQLite
// waits for another's lock before giving up.
bool ResultsConnection::open(const QString &path, int busyTimeout)
{
    close();
    m_path = path;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(busyTimeout));
        if (db.open())
            return true;
    }
    // The block above has ended, so db no longer refers to the connection when close() removes it.
    close();
    return false;
}

void ResultsConnection::close()
{
    // Makes a second close harmless, such as the destructor's after an explicit one.
    if (!QSqlDatabase::contains(m_name))
        return;
    {
        // The local handle must be gone before removeDatabase(), because Qt warns and leaves
        // queries unusable when a connection is removed while in use.
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

// ------------------------------------------------------------------ database

ResultsDatabase::ResultsDatabase(const QString &programFolder) : m_programFolder(programFolder) {}

QString ResultsDatabase::fileName()
{
    return QStringLiteral("base.mdb");
}

QString ResultsDatabase::tableName()
{
    return QStringLiteral("Base");
}

QStringList ResultsDatabase::fieldNames()
{
    // The order is relied on elsewhere: the insert binds its values by it, the summary reads
    // columns by number, entry 1 filters by test and entry 3 is the INTEGER column. The names must
    // also match those in existing files to the letter, since an existing table is never altered.
    return {QStringLiteral("Фамилия и имя"),  QStringLiteral("Название теста"),
            QStringLiteral("Тематика теста"), QStringLiteral("Количество правельных ответов"),
            QStringLiteral("Время"),          QStringLiteral("Число вопросов"),
            QStringLiteral("Результат")};
}

QString ResultsDatabase::resultField()
{
    // Has to equal the last entry of fieldNames(), as the model finds its one editable column by
    // this name.
    return QStringLiteral("Результат");
}

QString ResultsDatabase::programFolder() const
{
    return m_programFolder.isEmpty() ? programfolder::path() : m_programFolder;
}

// A TMP that is set wins even if its folder does not exist yet; open() creates it.
QString ResultsDatabase::databaseFolder()
{
    const QString tmp = qEnvironmentVariable("TMP");
    if (!tmp.isEmpty())
        return tmp;
    const QString appData = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return appData.isEmpty() ? QDir::tempPath() : appData;
}

QString ResultsDatabase::databasePath() const
{
    return QDir(databaseFolder()).filePath(fileName());
}

// Moves the database from the program's folder to the results folder. False also means there was
// nothing to do. When both files exist, the one in the results folder is used and the other stays
// where it is.
bool ResultsDatabase::relocate() const
{
    const QString from = QDir(programFolder()).filePath(fileName());
    const QString to = databasePath();
    if (!QFileInfo::exists(from) || QFileInfo::exists(to))
        return false;
    if (!QDir().mkpath(databaseFolder()))
        return false;
    // QFile::rename never replaces an existing file, and copies across volumes.
    if (!QFile::rename(from, to))
        return false;
    // A moved file may bring the wider permissions it had in the program's folder.
    QFile::setPermissions(to, kOwnerOnly);
    return true;
}

// The order matters: relocate() moves nothing once the target exists, so creating the empty file
// first would leave the older results behind. On failure the connection is closed and the text
// names the path.
QString ResultsDatabase::open(ResultsConnection &connection) const
{
    relocate();
    const QString path = databasePath();
    if (!QDir().mkpath(databaseFolder()))
        return notOpened(path);
    // Done before SQLite opens the path, as SQLite would create the file with default permissions.
    if (!QFileInfo::exists(path))
        createOwnerOnly(path);
    // Catches a folder of that name, and a file that could not be created.
    if (!QFileInfo(path).isFile() || !connection.open(path, m_busyTimeout))
        return notOpened(path);

    if (!prepareTable(connection.database())) {
        connection.close();
        return notOpened(path);
    }
    return QString();
}

QString ResultsDatabase::append(const ResultRecord &record)
{
    ResultsConnection connection;
    const QString error = open(connection);
    if (!error.isEmpty())
        return notSaved(databasePath());
    {
        QSqlDatabase db = connection.database();
        QStringList columns;
        for (const QString &field : fieldNames())
            columns << quoted(db, field, QSqlDriver::FieldName);
        // The record and its answers in one transaction: whole or not at all.
        QSqlQuery begin(db);
        // IMMEDIATE takes the write lock at once, so waiting for another instance happens here and
        // not halfway through the inserts. On a return before COMMIT, closing the connection
        // discards the transaction.
        if (!begin.exec(QStringLiteral("BEGIN IMMEDIATE")))
            return notSaved(connection.path());
        QSqlQuery insert(db);
        if (!insert.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (?, ?, ?, ?, ?, ?, ?)")
                                .arg(quoted(db, tableName(), QSqlDriver::TableName),
                                     columns.join(QStringLiteral(", ")))))
            return notSaved(connection.path());
        // Seven values for seven placeholders, in the order of fieldNames().
        insert.addBindValue(record.pupilName);
        insert.addBindValue(record.testTitle);
        insert.addBindValue(record.testTopic);
        insert.addBindValue(int(record.rightCount));
        insert.addBindValue(record.usedTime);
        insert.addBindValue(record.questionCount);
        insert.addBindValue(record.result);
        // The steps run from left to right and stop at the first failure, so COMMIT is reached
        // only when the record and its answers are written.
        if (!insert.exec() || !localresults::writeRun(db, insert.lastInsertId(), record) ||
            !QSqlQuery(db).exec(QStringLiteral("COMMIT"))) {
            // Needed after a failed COMMIT as well, which can leave the transaction open.
            QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
            return notSaved(connection.path());
        }
    }
    return QString();
}

// --------------------------------------------------------------------- model

ResultsTableModel::ResultsTableModel(const QSqlDatabase &database, QObject *parent)
    : QSqlTableModel(parent, database)
{
    setEditStrategy(QSqlTableModel::OnManualSubmit);
    setTable(ResultsDatabase::tableName());
    // The table declares no key of its own, so rowid serves as one; edits and deletions then reach
    // exactly one row even when two results are identical. It is set after setTable(), which
    // resets the primary key.
    QSqlIndex key(QString(), QStringLiteral("rowid"));
    key.append(QSqlField(QStringLiteral("rowid"), QMetaType(QMetaType::LongLong),
                         ResultsDatabase::tableName()));
    setPrimaryKey(key);
}

// Replaces the base class's statement, which would not fetch the rowid that the primary key needs.
QString ResultsTableModel::selectStatement() const
{
    const QSqlDatabase db = database();
    if (!db.isOpen())
        return QString();
    QStringList columns;
    for (const QString &field : ResultsDatabase::fieldNames())
        columns << quoted(db, field, QSqlDriver::FieldName);
    // rowid last, so the seven fields keep their columns 0 to 6
    return QStringLiteral("SELECT %1, rowid FROM %2 ORDER BY rowid")
        .arg(columns.join(QStringLiteral(", ")),
             quoted(db, ResultsDatabase::tableName(), QSqlDriver::TableName));
}

// Submitting all changes selects again and so comes through here, which lets deleteRecord() trust
// rowCount() afterwards.
bool ResultsTableModel::select()
{
    if (!QSqlTableModel::select())
        return false;
    // SQLite does not tell the size of a result, so the model would stop at
    // its first batch; "last record" has to mean the last one in the table.
    while (canFetchMore())
        fetchMore();
    return true;
}

Qt::ItemFlags ResultsTableModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QSqlTableModel::flags(index);
    if (index.column() != fieldIndex(ResultsDatabase::resultField()))
        f &= ~Qt::ItemIsEditable;
    return f;
}

// Writes the held edits. False means they are lost: they are dropped and the table is read again,
// so the model shows what is stored.
bool ResultsTableModel::store()
{
    if (!isDirty())
        return true;
    if (submitAll())
        return true;
    revertAll();
    select();
    return false;
}

// Returns the row to show next, or -1 when no rows are left. Of 5 rows, deleting row 1 gives 1,
// and deleting row 4 gives 3. A row out of range deletes nothing and still leaves ok true. Edits
// still held are submitted along with the deletion.
int ResultsTableModel::deleteRecord(int row, bool *ok)
{
    if (ok)
        *ok = true;
    if (row < 0 || row >= rowCount())
        return rowCount() > 0 ? qBound(0, row, rowCount() - 1) : -1;
    // removeRow() only marks the row under manual submit; submitAll() deletes it, and revertAll()
    // below takes the mark back.
    if (!removeRow(row) || !submitAll()) {
        if (ok)
            *ok = false;
        revertAll();
        select();
        return rowCount() > 0 ? qBound(0, row, rowCount() - 1) : -1;
    }
    // the following record has moved up into row; past the end, the last one
    return row < rowCount() ? row : rowCount() - 1;
}
