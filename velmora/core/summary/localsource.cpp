#include "localsource.h"

#include "results/localtables.h"
#include "results/resultstable.h"

#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlRecord>

#include <sqlite3.h>

#include <QScopeGuard>

#include <array>
#include <optional>

using resultstable::quoted;

namespace {

// The key of a record of "Base" (b): the two tables beside it are keyed by it.
const QString kBaseKey = QStringLiteral("b.\"record_key\"");

// A prepared SQLite statement, finalized with this object.
class Statement
{
public:
    Statement(sqlite3 *db, const QString &sql)
    {
        const QByteArray utf8 = sql.toUtf8();
        if (sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &m_statement, nullptr) !=
            SQLITE_OK) {
            sqlite3_finalize(m_statement);
            m_statement = nullptr;
        }
    }
    ~Statement() { sqlite3_finalize(m_statement); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    bool ok() const { return m_statement != nullptr; }
    int step() { return sqlite3_step(m_statement); }
    operator sqlite3_stmt *() const { return m_statement; }

private:
    sqlite3_stmt *m_statement = nullptr;
};

QString unreadable()
{
    return QStringLiteral("Не удалось прочитать записи базы данных результатов.");
}

} // namespace

LocalResultsSource::LocalResultsSource(const ResultsDatabase &database) : m_database(database) {}

QString LocalResultsSource::readRecords(QList<SummaryRecord> *out)
{
    out->clear();
    ResultsConnection connection;
    const QString error = m_database.open(connection);
    if (!error.isEmpty()) {
        return error;
    }
    {
        const QSqlDatabase db = connection.database();
        QStringList columns;
        for (const QString &field : ResultsDatabase::fieldNames()) {
            columns << quoted(db, field);
        }
        columns << quoted(db, resultstable::keyField());
        const QString base = quoted(db, ResultsDatabase::tableName());
        const QSqlRecord runs = db.record(localtables::kRuns);

        // Read through SQLite itself: Qt's query wraps every value in a
        // variant first, which takes most of the time of a large table.
        const QVariant handle = db.driver()->handle();
        sqlite3 *connection = handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0
                                  ? *static_cast<sqlite3 *const *>(handle.data())
                                  : nullptr;
        if (!connection) {
            return unreadable();
        }
        // one snapshot for all the statements
        Statement begin(connection, QStringLiteral("BEGIN"));
        if (!begin.ok() || begin.step() != SQLITE_DONE) {
            return unreadable();
        }
        const auto finish = qScopeGuard(
            [connection] { sqlite3_exec(connection, "COMMIT", nullptr, nullptr, nullptr); });

        // room for every record at once: growing the list moves them all again
        Statement count(connection, QStringLiteral("SELECT count(*) FROM %1").arg(base));
        if (count.ok() && count.step() == SQLITE_ROW) {
            out->reserve(sqlite3_column_int(count, 0));
        }

        Statement records(connection, QStringLiteral("SELECT rowid, %1 FROM %2 ORDER BY rowid")
                                          .arg(columns.join(u','), base));
        // The times in the same order, by the rowid of their record (checked
        // by the key), are matched in one pass; a record whose rowid is not
        // there (a row written by an earlier version, a rowid changed) finds
        // its time by its key.
        std::optional<Statement> byRowid, byKey;
        if (runs.contains(localtables::kBaseRowid)) {
            byRowid.emplace(connection,
                            QStringLiteral("SELECT \"base\", \"record\", \"stored\" FROM \"Runs\" "
                                           "WHERE \"base\" IS NOT NULL ORDER BY \"base\""));
        }
        if (!runs.isEmpty()) {
            byKey.emplace(connection, QStringLiteral("SELECT \"stored\" FROM \"Runs\" WHERE "
                                                     "\"record\" = ?"));
        }
        if (!records.ok() || (byRowid && !byRowid->ok()) || (byKey && !byKey->ok())) {
            return unreadable();
        }

        // the bytes of a text as the file keeps them (UTF-8); null for NULL
        const auto bytes = [](sqlite3_stmt *statement, int column) {
            const auto *chars =
                reinterpret_cast<const char *>(sqlite3_column_text(statement, column));
            return chars ? QByteArrayView(chars, sqlite3_column_bytes(statement, column))
                         : QByteArrayView();
        };
        // Qt's decoder is faster than SQLite's UTF-16
        const auto text = [](QByteArrayView utf8) {
            return utf8.isNull() ? QString() : QString::fromUtf8(utf8);
        };
        // Titles, topics, counts and results repeat from record to record:
        // one shared text per value saves decoding it again and its memory.
        std::array<QHash<QByteArray, QString>, 8> seen;
        const auto shared = [&records, &seen, &bytes](int column) {
            const QByteArrayView utf8 = bytes(records, column);
            if (utf8.isNull()) {
                return QString();
            }
            QHash<QByteArray, QString> &values = seen[size_t(column)];
            auto it = values.constFind(QByteArray::fromRawData(utf8.data(), utf8.size()));
            if (it == values.cend()) {
                it = values.insert(utf8.toByteArray(), QString::fromUtf8(utf8));
            }
            return *it;
        };
        LocalTimes local;

        int step = SQLITE_DONE;
        int timeStep = SQLITE_DONE;
        sqlite3_int64 timeRowid = 0; // the rowid of the time row at hand
        const auto nextTime = [&] {
            timeStep = byRowid->step();
            if (timeStep == SQLITE_ROW) {
                timeRowid = sqlite3_column_int64(*byRowid, 0);
            }
        };
        if (byRowid) {
            nextTime();
        }
        while ((step = records.step()) == SQLITE_ROW) {
            SummaryRecord r;
            r.fields.pupilName = text(bytes(records, 1));
            r.fields.testTitle = shared(2);
            r.fields.testTopic = shared(3);
            r.fields.rightCount = sqlite3_column_int(records, 4);
            r.fields.usedTime = text(bytes(records, 5));
            r.fields.questionCount = shared(6);
            r.fields.result = shared(7);
            const QByteArrayView key = bytes(records, 8);
            r.key = text(key);

            const sqlite3_int64 rowid = sqlite3_column_int64(records, 0);
            std::optional<qint64> stored;
            while (timeStep == SQLITE_ROW && timeRowid < rowid) {
                nextTime();
            }
            while (timeStep == SQLITE_ROW && timeRowid == rowid) {
                if (bytes(*byRowid, 1) == key && sqlite3_column_type(*byRowid, 2) != SQLITE_NULL) {
                    stored = sqlite3_column_int64(*byRowid, 2);
                }
                nextTime();
            }
            if (!stored && byKey && !key.isEmpty()) {
                sqlite3_reset(*byKey);
                sqlite3_bind_text(*byKey, 1, key.data(), int(key.size()), SQLITE_TRANSIENT);
                const int found = byKey->step();
                if (found == SQLITE_ROW && sqlite3_column_type(*byKey, 0) != SQLITE_NULL) {
                    stored = sqlite3_column_int64(*byKey, 0);
                } else if (found != SQLITE_DONE) {
                    break;
                }
            }
            if (stored) {
                r.stored = local.at(*stored);
            }
            out->append(std::move(r));
        }
        if (step != SQLITE_DONE || (timeStep != SQLITE_DONE && timeStep != SQLITE_ROW)) {
            out->clear();
            return unreadable();
        }
    }
    return QString();
}

QString LocalResultsSource::readAnswers(const QString &testTitle, QHash<QString, AnswerMarks> *out)
{
    out->clear();
    ResultsConnection connection;
    const QString error = m_database.open(connection);
    if (!error.isEmpty()) {
        return error;
    }
    {
        const QSqlDatabase db = connection.database();
        if (db.record(localtables::kAnswers).isEmpty()) {
            return QString(); // stored before answers were kept
        }
        QSqlQuery q(db);
        q.setForwardOnly(true);
        // the test's records first, then their answers by key (CROSS JOIN
        // keeps that order; the other one would search "Base" for each answer)
        q.prepare(QStringLiteral("SELECT a.\"record\", a.\"question\", a.\"variant\", a.\"right\" "
                                 "FROM %1 b CROSS JOIN \"Answers\" a ON a.\"record\" = %3 "
                                 "WHERE b.%2 = ? ORDER BY b.rowid, a.\"question\"")
                      .arg(quoted(db, ResultsDatabase::tableName()),
                           quoted(db, ResultsDatabase::fieldNames().at(1)), kBaseKey));
        q.addBindValue(testTitle);
        if (!q.exec()) {
            return unreadable();
        }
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
