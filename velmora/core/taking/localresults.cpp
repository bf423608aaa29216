/*
 * Stores when each result was saved and how its questions were answered, and reads this back
 * joined to the main results table. The functions that write work on a connection the caller has
 * opened and return an empty string on success, else a reason to show. LocalResultsSource opens a
 * connection of its own for each read and closes it on return. The record key links the tables as
 * text, so a record and its rows here must carry exactly the same key.
 */
#include "localresults.h"

#include "resultstable.h"

#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlRecord>

#include <sqlite3.h>

namespace {

// Quotes a table or field name by the driver's own rules, needed because the field names hold
// spaces.
QString name(const QSqlDatabase &db, const QString &identifier, QSqlDriver::IdentifierType type)
{
    return db.driver()->escapeIdentifier(identifier, type);
}

// The key of a record of "Base" (b): the two tables beside it are keyed by it.
const QString kBaseKey = QStringLiteral("b.\"record_key\"");

QString unreadable()
{
    return QStringLiteral("Не удалось прочитать записи базы данных результатов.");
}

} // namespace

namespace localresults {

// Harmless to repeat, as existing tables are left alone. It has to run before writeRun(), which
// expects both tables. The two-part key of "Answers" allows one row per record and question.
QString createTables(const QSqlDatabase &db)
{
    QSqlQuery q(db);
    if (q.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS \"Runs\" (\"record\" TEXT PRIMARY "
                              "KEY, \"stored\" INTEGER) WITHOUT ROWID")) &&
        q.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS \"Answers\" (\"record\" TEXT NOT "
                              "NULL, \"question\" INTEGER NOT NULL, \"variant\" INTEGER NOT "
                              "NULL, \"right\" INTEGER NOT NULL, PRIMARY KEY (\"record\", "
                              "\"question\")) WITHOUT ROWID")))
        return QString();
    return resultstable::reason(q.lastError());
}

// Turns "record" from the text of a rowid into the key of that row: "12" becomes the key field of
// the main row with rowid 12. It may run only while "record" still holds rowids. On rows already
// converted, the delete would find no matching rowid and remove them.
QString rekeyFromRowids(const QSqlDatabase &db)
{
    // An empty record means the table does not exist, so there is nothing to convert.
    if (db.record(kRuns).isEmpty() || db.record(kAnswers).isEmpty())
        return QString();
    const QString base = name(db, resultstable::tableName(), QSqlDriver::TableName);
    const QString key = name(db, resultstable::keyField(), QSqlDriver::FieldName);
    QSqlQuery q(db);
    // The delete has to come first: for a row without its record the update's subquery gives NULL,
    // which the primary key of a WITHOUT ROWID table refuses.
    for (const QString &table : {kRuns, kAnswers}) {
        // rows whose record is gone are dropped rather than kept unreachable
        if (!q.exec(QStringLiteral("DELETE FROM \"%1\" WHERE \"record\" NOT IN (SELECT "
                                   "CAST(rowid AS TEXT) FROM %2)")
                        .arg(table, base)) ||
            !q.exec(QStringLiteral("UPDATE \"%1\" SET \"record\" = (SELECT b.%3 FROM %2 b "
                                   "WHERE CAST(b.rowid AS TEXT) = \"%1\".\"record\")")
                        .arg(table, base, key)))
            return resultstable::reason(q.lastError());
    }
    return QString();
}

// Replaces all that is kept for record.key. It runs several statements and opens no transaction,
// so the caller needs one around it to undo a failure halfway.
QString writeRun(const QSqlDatabase &db, const ResultRecord &record)
{
    // Results without a key would all share one row and overwrite each other.
    if (record.key.isEmpty())
        return QStringLiteral("у результата нет ключа");
    const QString &text = record.key;
    QSqlQuery q(db);
    // seconds since 1970, UTC
    q.prepare(
        QStringLiteral("INSERT OR REPLACE INTO \"Runs\" (\"record\", \"stored\") VALUES (?, ?)"));
    q.addBindValue(text);
    q.addBindValue(QDateTime::currentSecsSinceEpoch());
    if (!q.exec())
        return resultstable::reason(q.lastError());
    // Replacing alone would not be enough: if 10 answers were stored and the new run has 8, the
    // two extra rows would stay and be read as part of it.
    q.prepare(QStringLiteral("DELETE FROM \"Answers\" WHERE \"record\" = ?"));
    q.addBindValue(text);
    if (!q.exec())
        return resultstable::reason(q.lastError());
    // a question answered twice keeps its last answer rather than lose the record
    if (!q.prepare(QStringLiteral("INSERT OR REPLACE INTO \"Answers\" (\"record\", \"question\", "
                                  "\"variant\", \"right\") VALUES (?, ?, ?, ?)")))
        return resultstable::reason(q.lastError());
    // The statement is prepared once and bound again by position for each mark. Two marks for
    // question 3, with variants 1 and then 2, leave one row with variant 2.
    for (const AnswerMark &mark : record.answers) {
        q.bindValue(0, text);
        q.bindValue(1, int(mark.question));
        q.bindValue(2, mark.variant);
        q.bindValue(3, mark.right ? 1 : 0);
        if (!q.exec())
            return resultstable::reason(q.lastError());
    }
    return QString();
}

// Removes only the time and answers, not the main row. A missing table or a key without rows
// counts as success.
QString removeRun(const QSqlDatabase &db, const QString &key)
{
    QSqlQuery q(db);
    for (const QString &table : {kRuns, kAnswers}) {
        if (db.record(table).isEmpty())
            continue;
        q.prepare(QStringLiteral("DELETE FROM \"%1\" WHERE \"record\" = ?").arg(table));
        q.addBindValue(key);
        if (!q.exec())
            return resultstable::reason(q.lastError());
    }
    return QString();
}

} // namespace localresults

LocalResultsSource::LocalResultsSource(const ResultsDatabase &database) : m_database(database) {}

// The list is emptied first and again after a failed read, so a caller never gets part of the
// records.
QString LocalResultsSource::readRecords(QList<SummaryRecord> *out)
{
    out->clear();
    ResultsConnection connection;
    const QString error = m_database.open(connection);
    if (!error.isEmpty())
        return error;
    {
        const QSqlDatabase db = connection.database();
        QStringList columns;
        for (const QString &field : ResultsDatabase::fieldNames())
            columns << QStringLiteral("b.") + name(db, field, QSqlDriver::FieldName);
        // Without "Runs" the query selects a literal NULL in its place, so the column numbers
        // below hold for both forms. The LEFT JOIN likewise keeps records that have no stored
        // time.
        const bool hasRuns = !db.record(localresults::kRuns).isEmpty();
        const QString base = name(db, ResultsDatabase::tableName(), QSqlDriver::TableName);
        const QString sql = hasRuns
                                ? QStringLiteral("SELECT %1, %3, r.\"stored\" FROM %2 b LEFT JOIN "
                                                 "\"Runs\" r ON r.\"record\" = %3 ORDER BY b.rowid")
                                      .arg(columns.join(u','), base, kBaseKey)
                                : QStringLiteral("SELECT %1, %3, NULL FROM %2 b ORDER BY b.rowid")
                                      .arg(columns.join(u','), base, kBaseKey);
        // Read through SQLite itself: Qt's query wraps every value in a
        // variant first, which takes most of the time of a large table.
        const QVariant handle = db.driver()->handle();
        // The variant's type name is checked before its data is read as a pointer, since another
        // type would be misread. The raw handle still belongs to the driver and must not be closed
        // here.
        sqlite3 *connection = handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0
                                  ? *static_cast<sqlite3 *const *>(handle.data())
                                  : nullptr;
        sqlite3_stmt *statement = nullptr;
        const QByteArray utf8 = sql.toUtf8();
        if (!connection || sqlite3_prepare_v2(connection, utf8.constData(), int(utf8.size()),
                                              &statement, nullptr) != SQLITE_OK)
            return unreadable();
        // The text call comes before the byte count, which then refers to the UTF-16 form: "012"
        // takes 6 bytes and gives 3 characters. SQLite's buffer lasts only until the next step, so
        // the characters are copied. NULL gives a null string.
        const auto text = [statement](int column) {
            const auto *chars =
                static_cast<const char16_t *>(sqlite3_column_text16(statement, column));
            return chars ? QString(reinterpret_cast<const QChar *>(chars),
                                   sqlite3_column_bytes16(statement, column) / 2)
                         : QString();
        };
        // the local offset of each quarter hour, as zone changes fall on those
        QHash<qint64, int> offsets;
        // Second 1700000000 falls in quarter hour 1888888, and every other time in that quarter
        // reuses its offset instead of asking for the zone again.
        const auto local = [&offsets](qint64 secs) {
            auto it = offsets.find(secs / 900);
            if (it == offsets.end())
                it =
                    offsets.insert(secs / 900, QDateTime::fromSecsSinceEpoch(secs).offsetFromUtc());
            return QDateTime::fromSecsSinceEpoch(secs, Qt::OffsetFromUTC, *it);
        };
        int step;
        // Columns 0 to 6 follow the order of fieldNames(), 7 is the key and 8 the stored time. A
        // change to that order must be made here too.
        while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
            SummaryRecord r;
            r.fields.pupilName = text(0);
            r.fields.testTitle = text(1);
            r.fields.testTopic = text(2);
            r.fields.rightCount = sqlite3_column_int(statement, 3);
            r.fields.usedTime = text(4);
            r.fields.questionCount = text(5);
            r.fields.result = text(6);
            r.key = text(7);
            // NULL leaves the time unset; reading it as a number would give 0, which is a moment
            // in 1970.
            if (sqlite3_column_type(statement, 8) != SQLITE_NULL)
                r.stored = local(sqlite3_column_int64(statement, 8));
            out->append(std::move(r));
        }
        // The statement has to be finalised before the connection closes, or SQLite would still
        // hold the database. The loop also ends on an error, so only SQLITE_DONE shows that all
        // rows were read.
        sqlite3_finalize(statement);
        if (step != SQLITE_DONE) {
            out->clear();
            return unreadable();
        }
    }
    return QString();
}

// Fills out with one list of marks for each record of the test, under the record's key. A record
// without stored answers has no entry, so callers must expect missing keys.
QString LocalResultsSource::readAnswers(const QString &testTitle, QHash<QString, AnswerMarks> *out)
{
    out->clear();
    ResultsConnection connection;
    const QString error = m_database.open(connection);
    if (!error.isEmpty())
        return error;
    {
        const QSqlDatabase db = connection.database();
        if (db.record(localresults::kAnswers).isEmpty())
            return QString(); // stored before answers were kept
        QSqlQuery q(db);
        // The rows are read once from first to last, so Qt need not cache them.
        q.setForwardOnly(true);
        // the test's records first, then their answers by key (CROSS JOIN
        // keeps that order; the other one would search "Base" for each answer)
        q.prepare(QStringLiteral("SELECT a.\"record\", a.\"question\", a.\"variant\", a.\"right\" "
                                 "FROM %1 b CROSS JOIN \"Answers\" a ON a.\"record\" = %3 "
                                 "WHERE b.%2 = ? ORDER BY b.rowid, a.\"question\"")
                      .arg(name(db, ResultsDatabase::tableName(), QSqlDriver::TableName),
                           name(db, ResultsDatabase::fieldNames().at(1), QSqlDriver::FieldName),
                           kBaseKey));
        q.addBindValue(testTitle);
        if (!q.exec())
            return unreadable();
        // The query sorts by question within a record, so appending leaves each list in question
        // order.
        while (q.next()) {
            AnswerMark mark;
            mark.question = q.value(1).toInt();
            mark.variant = q.value(2).toInt();
            mark.right = q.value(3).toInt() != 0;
            (*out)[q.value(0).toString()].append(mark);
        }
    }
    return QString();
}
