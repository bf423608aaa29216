// The local results database: where it lies, storing, browsing, editing,
// deleting, concurrent writers and records that wait.
#include "results/resultsbrowser.h"
#include "results/resultsdb.h"
#include "testhelpers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// First argument that turns this same executable into a writer process.
// concurrentWritersLoseNothing() passes it and main() compares it, so both sides must use this
// constant.
const char *const kWriterArg = "--results-writer";

// A writer process of the concurrency test: count records named after its id,
// into the database under TMP, which the test sets. Exit code 0 when all are stored or kept.
int runWriter(const QString &id, int count, const QString &pending)
{
    // No program folder is passed here, unlike in database(), so the writer works from TMP alone.
    // The pending folder is the one that all writers of the test share.
    ResultsDatabase db;
    db.setPendingFolder(pending);
    for (int i = 0; i < count; ++i) {
        // a writer that waited too long keeps its record pending: not lost
        const QString message = db.append(record(id, QString::number(i)));
        // append() returns an empty text when the record is stored. A text with this phrase means
        // the record is kept in the pending folder, which the parent counts as success too. With
        // any other text the process ends with exit code 1 and the parent test fails.
        if (!message.isEmpty() && !message.contains(QStringLiteral("сохранён на этом компьютере")))
            return 1;
    }
    return 0;
}

// Every stored row of the database file at path, read directly, as
// "name|title|topic|right|time|count|result".
QStringList rows(const QString &path)
{
    // Reads through a connection of its own instead of ResultsDatabase, so a check does not depend
    // on the code it tests. A query that fails, for instance because there is no table Base, gives
    // an empty list.
    QStringList out;
    const QString name = QStringLiteral("tst_resultsdb-reader");
    {
        // The inner block destroys db and q before removeDatabase() is called. Qt warns that the
        // connection is still in use if either of them outlives it.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (!db.open())
            out << QStringLiteral("<cannot open>");
        QSqlQuery q(db);
        // The order by rowid is what lets the tests speak of the first and the last row. SELECT *
        // may return more than seven columns, such as record_key; the loop below takes the first
        // seven only, so the key never appears in the compared text.
        q.exec(QStringLiteral("SELECT * FROM Base ORDER BY rowid"));
        while (q.next()) {
            QStringList fields;
            for (int i = 0; i < 7; ++i)
                fields << q.value(i).toString();
            out << fields.join(u'|');
        }
    }
    QSqlDatabase::removeDatabase(name);
    return out;
}

// Used only inside Q_OS_UNIX blocks. Without the attribute other platforms would warn about an
// unused function.
[[maybe_unused]] QFileDevice::Permissions groupOrOther()
{
    return QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
           QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
}

} // namespace

// Lets ResultRecord be the type of a test data column, as storesTheValuesShown_data() needs. The
// macro has to stand outside any namespace, hence its place after the anonymous one.
Q_DECLARE_METATYPE(ResultRecord)

class tst_resultsdb : public QObject
{
    Q_OBJECT

private:
    // init() replaces all three folders before each test function and each data row. Assigning a
    // new pointer destroys the old QTemporaryDir, which also deletes its folder from the disk.
    std::unique_ptr<QTemporaryDir> m_tmp;     // TMP
    std::unique_ptr<QTemporaryDir> m_program; // the program folder
    std::unique_ptr<QTemporaryDir> m_pending; // records waiting to be written

    QString tmpPath() const { return m_tmp->filePath(QStringLiteral("base.mdb")); }
    QString programPath() const { return m_program->filePath(QStringLiteral("base.mdb")); }
    // Gives a new object on every call. Tests that call it more than once still see the same
    // results, because the database and the pending records lie in folders that stay the same
    // within one test.
    ResultsDatabase database() const
    {
        ResultsDatabase db(m_program->path());
        db.setPendingFolder(m_pending->path());
        return db;
    }

    // A database file at path holding one record named marker.
    void makeDatabase(const QString &path, const QString &marker)
    {
        // The scratch folder serves as TMP and as program folder at once, so the new file can only
        // land there, whatever already lies in the folders of the test.
        QTemporaryDir scratch;
        qputenv("TMP", scratch.path().toLocal8Bit());
        ResultsDatabase db(scratch.path());
        db.setPendingFolder(scratch.filePath(QStringLiteral("pending")));
        QCOMPARE(db.append(record(marker)), QString());
        // Only base.mdb is moved, not a write-ahead log that might lie beside it, so the record
        // must be in the main file by now. QFile::rename() does not overwrite: there must be no
        // file at path yet.
        QVERIFY(QFile::rename(scratch.filePath(QStringLiteral("base.mdb")), path));
        // TMP has to point back to the folder of the test. The scratch folder vanishes when this
        // function returns, and a database opened later would look for its file there.
        qputenv("TMP", m_tmp->path().toLocal8Bit());
    }

private Q_SLOTS:
    // Redirects the standard locations to test folders. This must come before any test runs, since
    // tmpUnsetUsesAppData() deletes the whole application data folder, which would otherwise be
    // the user's real one.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Qt Test calls this before every test function and every data row, so no row sees files of
    // another. If a check in here fails, the test function itself is not run.
    void init()
    {
        qunsetenv("TMP"); // Windows makes temporary folders under TMP: not the last test's
        m_tmp = std::make_unique<QTemporaryDir>();
        m_program = std::make_unique<QTemporaryDir>();
        m_pending = std::make_unique<QTemporaryDir>();
        QVERIFY(m_tmp->isValid() && m_program->isValid() && m_pending->isValid());
        qputenv("TMP", m_tmp->path().toLocal8Bit());
    }

    void storesTheValuesShown_data()
    {
        QTest::addColumn<ResultRecord>("rec");
        QTest::addColumn<QString>("stored");

        QTest::newRow("2 of 3") << record(QStringLiteral("Иванов Пётр"))
                                << QStringLiteral("Иванов Пётр|Дроби|Математика|2|1:05:3|3|"
                                                  "Работа выполнена на 66%");
        // The question count is text and must come back as "012", not 12, while the count of right
        // answers is a plain number. The result text is set by hand because the database stores it
        // as given.
        ResultRecord zeros = record(QStringLiteral("Петрова Аня"));
        zeros.questionCount = QStringLiteral("012");
        zeros.rightCount = 12;
        zeros.result = QStringLiteral("Работа выполнена на 100%");
        QTest::newRow("count with leading zeros")
            << zeros
            << QStringLiteral(
                   "Петрова Аня|Дроби|Математика|12|1:05:3|012|Работа выполнена на 100%");
        ResultRecord missing = record(QStringLiteral("Сидоров"));
        // A string of one character with code 0, which is not an empty string. It must survive
        // storing and reading, so the expected row holds that character between its bars.
        missing.testTitle = QString(QChar(0));
        missing.testTopic = QString(QChar(0));
        QTest::newRow("missing title and topic marker")
            << missing
            << (QStringLiteral("Сидоров|") + QChar(0) + u'|' + QChar(0) +
                QStringLiteral("|2|1:05:3|3|Работа выполнена на 66%"));
        // Spliced into the SQL text, this name would end the statement early. The row passes only
        // if the name comes back unchanged and the table is still there.
        ResultRecord sql = record(QStringLiteral("O'Neil\"); DROP TABLE Base; --"));
        QTest::newRow("quotes in the name")
            << sql
            << QStringLiteral("O'Neil\"); DROP TABLE Base; --|Дроби|Математика|2|1:05:3|3|"
                              "Работа выполнена на 66%");
    }

    void storesTheValuesShown()
    {
        QFETCH(ResultRecord, rec);
        QFETCH(QString, stored);
        ResultsDatabase db = database();
        QCOMPARE(db.append(rec), QString());
        QCOMPARE(rows(tmpPath()), QStringList{stored});

        // the count of right answers is a number, the question count text as written
        ResultsConnection c;
        QCOMPARE(db.open(c), QString());
        QSqlQuery q(c.database());
        // typeof() shows how SQLite holds the value, which toString() would hide: 2 and "2" read
        // the same. The column names must be spelled exactly as in the table, because SQLite by
        // default takes a double-quoted name that matches no column for a string.
        QVERIFY(q.exec(QStringLiteral("SELECT typeof(\"Количество правельных ответов\"), "
                                      "typeof(\"Число вопросов\") FROM Base")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("integer"));
        QCOMPARE(q.value(1).toString(), QStringLiteral("text"));
        // shared by several writers: WAL
        QVERIFY(q.exec(QStringLiteral("PRAGMA journal_mode")) && q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("wal"));
    }

    void location_data()
    {
        QTest::addColumn<bool>("inProgram");
        QTest::addColumn<bool>("inTmp");
        QTest::addColumn<QString>("used"); // marker of the file in use, "" for a new one
        QTest::addColumn<bool>("programFileStays");

        // Here the file with the row "program" must end up under TMP and be gone from the program
        // folder. After the append the rows are "program" and "new".
        QTest::newRow("only in the program folder: moved") << true << false << "program" << false;
        QTest::newRow("only under TMP") << false << true << "tmp" << false;
        QTest::newRow("in both: TMP wins, the other stays") << true << true << "tmp" << true;
        QTest::newRow("nowhere: created empty") << false << false << "" << false;
    }

    void location()
    {
        QFETCH(bool, inProgram);
        QFETCH(bool, inTmp);
        QFETCH(QString, used);
        QFETCH(bool, programFileStays);
        if (inProgram)
            makeDatabase(programPath(), QStringLiteral("program"));
        if (inTmp)
            makeDatabase(tmpPath(), QStringLiteral("tmp"));

        ResultsDatabase db = database();
        // The path in use is the one under TMP in all four cases, even when the only file still
        // lies in the program folder.
        QCOMPARE(QDir::cleanPath(db.databasePath()), QDir::cleanPath(tmpPath()));
        QCOMPARE(db.append(record(QStringLiteral("new"))), QString());

        // A file taken over keeps its marker row, so with the new one there are 2 rows; a newly
        // created file holds only the new one. The marker in the first row tells which of the two
        // files was taken.
        QCOMPARE(rows(tmpPath()).size(), used.isEmpty() ? 1 : 2);
        if (!used.isEmpty())
            QVERIFY(rows(tmpPath()).first().startsWith(used + u'|'));
        QVERIFY(rows(tmpPath()).last().startsWith(QStringLiteral("new|")));
        QCOMPARE(QFile::exists(programPath()), programFileStays);
        if (programFileStays)
            QVERIFY(rows(programPath()).first().startsWith(QStringLiteral("program|")));

#ifdef Q_OS_UNIX
        // a file placed or created by the program is its owner's alone
        if (!inTmp)
            QCOMPARE(QFile::permissions(tmpPath()) & groupOrOther(), QFileDevice::Permissions());
#endif
    }

    void tmpUnsetUsesAppData_data()
    {
        QTest::addColumn<bool>("unset");
        QTest::newRow("unset") << true;
        QTest::newRow("empty") << false;
    }

    void tmpUnsetUsesAppData()
    {
        QFETCH(bool, unset);
        // A variable that is not set and one that is set but empty must lead to the same place,
        // the application data folder.
        if (unset)
            qunsetenv("TMP");
        else
            qputenv("TMP", QByteArray());
        const QString appData = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        QVERIFY(!appData.isEmpty());
        // Remains of an earlier, interrupted run must go first, or the append would work on an old
        // file instead of creating the folder and the database.
        QDir(appData).removeRecursively();

        ResultsDatabase db = database();
        QCOMPARE(db.databasePath(), QDir(appData).filePath(QStringLiteral("base.mdb")));
        QCOMPARE(db.append(record(QStringLiteral("a"))), QString());
        QVERIFY(QFile::exists(db.databasePath()));
        QDir(appData).removeRecursively();
    }

    // Windows' own temporary folder is emptied by its disk clean-up: no
    // results there; elsewhere TMP is the place
    void systemTemporaryFolder()
    {
        // init() has pointed TMP at the folder of this test, and on Windows QDir::tempPath()
        // follows TMP. It must be unset before the system's own folder is asked for.
        qunsetenv("TMP");
        const QString system = QDir::tempPath();
        // Only the choice of folder is asked below and no database is opened, so nothing is
        // written into the system's temporary folder.
        qputenv("TMP", QDir::toNativeSeparators(system).toLocal8Bit());
        const QString appData = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
#ifdef Q_OS_WIN
        QCOMPARE(ResultsDatabase::databaseFolder(), appData);
#else
        QCOMPARE(QDir::cleanPath(ResultsDatabase::databaseFolder()), QDir::cleanPath(system));
#endif
    }

    void deleteRecord_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("next"); // shown afterwards, "" for none
        QTest::addColumn<QStringList>("left");

        const QStringList abc{"a", "b", "c"};
        QTest::newRow("middle: the following one") << abc << 1 << "c" << QStringList{"a", "c"};
        QTest::newRow("last: the one before") << abc << 2 << "b" << QStringList{"a", "b"};
        QTest::newRow("first") << abc << 0 << "b" << QStringList{"b", "c"};
        QTest::newRow("the only one") << QStringList{"a"} << 0 << "" << QStringList{};
        QTest::newRow("empty table: nothing") << QStringList{} << 0 << "" << QStringList{};
        // The two records have the same fields, so only their keys and places differ. Exactly one
        // may go, and the other is shown afterwards.
        QTest::newRow("one of two identical")
            << QStringList{"a", "a"} << 1 << "a" << QStringList{"a"};
    }

    void deleteRecord()
    {
        QFETCH(QStringList, names);
        QFETCH(int, row);
        QFETCH(QString, next);
        QFETCH(QStringList, left);
        ResultsDatabase db = database();
        for (const QString &n : names)
            QCOMPARE(db.append(record(n)), QString());

        ResultsConnection c;
        QCOMPARE(db.open(c), QString());
        {
            ResultsBrowser browser(c.database());
            // An empty table is no error: first() returns an empty text there too, and hasRecord()
            // is what tells whether a record is shown.
            QCOMPARE(browser.first(), QString());
            // Steps from the first record to the wanted one: row 2 of a, b, c takes two steps and
            // shows c. Deleting c then leaves b on show, as nothing follows it.
            for (int i = 0; i < row; ++i)
                QCOMPARE(browser.next(), QString());
            const auto done = browser.deleteRecord();
            QCOMPARE(done,
                     names.isEmpty() ? ResultsBrowser::Change::Gone : ResultsBrowser::Change::Done);
            QCOMPARE(browser.hasRecord(), !next.isEmpty());
            if (!next.isEmpty())
                QCOMPARE(browser.record().pupilName, next);
            // Starts at a value no table can have, so a count() that reports success without
            // writing its result is caught.
            int counted = -1;
            QCOMPARE(browser.count(&counted), QString());
            QCOMPARE(counted, int(left.size()));
            // a further delete on an emptied table does nothing
            if (left.isEmpty())
                QCOMPARE(browser.deleteRecord(), ResultsBrowser::Change::Gone);
        }
        QStringList stored;
        for (const QString &line : rows(tmpPath()))
            stored << line.section(u'|', 0, 0);
        QCOMPARE(stored, left);
    }

    void editsOnlyTheResultOfOneRecord()
    {
        ResultsDatabase db = database();
        // Both records have the same fields, so an update that looked for its row by them would
        // change both. Only the second, shown after first() and next(), may get the new result.
        QCOMPARE(db.append(record(QStringLiteral("a"))), QString());
        QCOMPARE(db.append(record(QStringLiteral("a"))), QString());
        ResultsConnection c;
        QCOMPARE(db.open(c), QString());
        {
            ResultsBrowser browser(c.database());
            QCOMPARE(browser.first(), QString());
            QCOMPARE(browser.next(), QString());
            QCOMPARE(browser.setResult(QStringLiteral("исправлено")), ResultsBrowser::Change::Done);
        }
        QCOMPARE(rows(tmpPath()),
                 (QStringList{"a|Дроби|Математика|2|1:05:3|3|Работа выполнена на 66%",
                              "a|Дроби|Математика|2|1:05:3|3|исправлено"}));
    }

    void browsesAWholeTable()
    {
        ResultsDatabase db = database();
        ResultsConnection c;
        QCOMPARE(db.open(c), QString());
        {
            // One transaction around all the inserts spares a commit for each of the 300 records.
            // The records go in through resultstable::insert() and not append(), so each is given
            // its key here.
            QSqlQuery fill(c.database());
            QVERIFY(fill.exec(QStringLiteral("BEGIN")));
            for (int i = 0; i < 300; ++i)
                QCOMPARE(resultstable::insert(c.database(),
                                              [&] {
                                                  ResultRecord r = record(QString::number(i));
                                                  r.key = resultstable::newKey();
                                                  return r;
                                              }()),
                         QString());
            QVERIFY(fill.exec(QStringLiteral("COMMIT")));
        }
        ResultsBrowser browser(c.database());
        // The order is that of insertion, not of the names: sorted as text, "99" would be the last
        // name instead of "299".
        QCOMPARE(browser.last(), QString());
        QCOMPARE(browser.record().pupilName, QStringLiteral("299"));
        QCOMPARE(browser.previous(), QString());
        QCOMPARE(browser.record().pupilName, QStringLiteral("298"));
        int counted = -1;
        QCOMPARE(browser.count(&counted), QString());
        QCOMPARE(counted, 300);
    }

    // SQLite gives a new record the rowid of a deleted last one; a window
    // still showing that old record must not delete or change the new one.
    void aReusedRowidIsNotTheRecordShown()
    {
        ResultsDatabase db = database();
        QCOMPARE(db.append(record(QStringLiteral("a"))), QString());
        QCOMPARE(db.append(record(QStringLiteral("old"))), QString());
        ResultsConnection teacher;
        QCOMPARE(db.open(teacher), QString());
        // This browser keeps showing "old", the record with rowid 2, while the steps below change
        // the table through other connections.
        ResultsBrowser shown(teacher.database());
        QCOMPARE(shown.last(), QString());
        QCOMPARE(shown.record().pupilName, QStringLiteral("old"));

        // meanwhile another window deletes it and a pupil's record comes in
        {
            ResultsConnection other;
            QCOMPARE(db.open(other), QString());
            ResultsBrowser browser(other.database());
            QCOMPARE(browser.last(), QString());
            QCOMPARE(browser.deleteRecord(), ResultsBrowser::Change::Done);
        }
        // SQLite gives a new row the highest rowid plus one. With "old" gone only rowid 1 is left,
        // so "pupil" gets 2, the rowid that the first browser still holds.
        QCOMPARE(db.append(record(QStringLiteral("pupil"))), QString());

        // Gone means that the record shown no longer exists. Going by rowid alone, this call would
        // change the pupil's result and the next one would delete the record.
        QCOMPARE(shown.setResult(QStringLiteral("исправлено")), ResultsBrowser::Change::Gone);
        QCOMPARE(shown.deleteRecord(), ResultsBrowser::Change::Gone);
        const QStringList stored = rows(tmpPath());
        QCOMPARE(stored.size(), 2);
        QCOMPARE(stored.last(),
                 QStringLiteral("pupil|Дроби|Математика|2|1:05:3|3|Работа выполнена на 66%"));
    }

    void anEarlierFileGetsKeys()
    {
        // a file of an earlier version: the seven fields and no key
        {
            const QString name = QStringLiteral("tst_resultsdb-old");
            {
                QSqlDatabase old = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
                old.setDatabaseName(tmpPath());
                QVERIFY(old.open());
                QSqlQuery q(old);
                QVERIFY(q.exec(QStringLiteral(
                    "CREATE TABLE Base (\"Фамилия и имя\" TEXT, \"Название теста\" TEXT, "
                    "\"Тематика теста\" TEXT, \"Количество правельных ответов\" INTEGER, "
                    "\"Время\" TEXT, \"Число вопросов\" TEXT, \"Результат\" TEXT)")));
                // Two rows equal in all seven fields: only keys given later can tell them apart.
                for (const char *n : {"x", "x"})
                    QVERIFY(q.exec(QStringLiteral("INSERT INTO Base VALUES ('%1', 't', 'p', 1, "
                                                  "'0:1:0', '1', 'r')")
                                       .arg(QLatin1String(n))));
            }
            QSqlDatabase::removeDatabase(name);
        }
        ResultsDatabase db = database();
        // This append is the first use of the old file by the program. It must add the missing
        // keys and still store its own record, which makes three rows.
        QCOMPARE(db.append(record(QStringLiteral("new"))), QString());
        QCOMPARE(rows(tmpPath()).size(), 3);
        ResultsConnection c;
        QCOMPARE(db.open(c), QString());
        QSqlQuery q(c.database());
        // count(DISTINCT ...) leaves out NULL, so a row without a key lowers the first number just
        // as a repeated key does. Only 3 and 3 means that every row has a key of its own.
        QVERIFY(q.exec(QStringLiteral("SELECT count(DISTINCT record_key), count(*) FROM Base")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 3);
        QCOMPARE(q.value(1).toInt(), 3);
        // the two identical old records are told apart: one is deleted, one stays
        ResultsBrowser browser(c.database());
        QCOMPARE(browser.first(), QString());
        QCOMPARE(browser.deleteRecord(), ResultsBrowser::Change::Done);
        int counted = -1;
        QCOMPARE(browser.count(&counted), QString());
        QCOMPARE(counted, 2);
    }

    void failedWriteIsKeptAndWrittenOnce_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<bool>("pendingWritable");
        QTest::newRow("locked by another writer") << "locked" << true;
        QTest::newRow("read-only file") << "readonly" << true;
        QTest::newRow("not a database") << "garbage" << true;
        QTest::newRow("a folder in its place") << "folder" << true;
        QTest::newRow("locked, and nowhere to keep it") << "locked" << false;
    }

    // A record that cannot be written waits on this computer and is written
    // by the next open that succeeds, exactly once.
    void failedWriteIsKeptAndWrittenOnce()
    {
        QFETCH(QString, fault);
        QFETCH(bool, pendingWritable);
        ResultsDatabase db = database();
        // In milliseconds. The locked rows wait for a lock that is not released during the append,
        // so a short limit keeps the test quick.
        db.setBusyTimeout(200);
        if (!pendingWritable) {
            // a file where the folder should be
            const QString blocked = m_pending->filePath(QStringLiteral("blocked"));
            // No folder can be made where a file of that name lies, so the record can be kept
            // neither in the database nor beside it.
            QFile f(blocked);
            QVERIFY(f.open(QIODevice::WriteOnly));
            db.setPendingFolder(blocked);
        }
        // The other two faults put something of their own at the path of the database. No record
        // may be stored before them, as the copy and the mkdir both need that path to be free.
        const bool hasRecord = fault == "locked" || fault == "readonly";
        if (hasRecord)
            QCOMPARE(db.append(record(QStringLiteral("kept"))), QString());

        const QString foreign = QStringLiteral(VELMORA_TEST_DATA "/results_notadb.mdb");
        // Declared outside the branches because the lock lasts only as long as this connection is
        // open, and it must still hold during the append below.
        ResultsConnection locker;
        if (fault == "locked") {
            QCOMPARE(db.open(locker), QString());
            // The transaction belongs to the connection, not to the temporary query, so the lock
            // stays after this statement. An exclusive transaction keeps every other connection
            // from writing.
            QVERIFY(QSqlQuery(locker.database()).exec(QStringLiteral("BEGIN EXCLUSIVE")));
        } else if (fault == "readonly") {
            QFile::setPermissions(tmpPath(), QFileDevice::ReadOwner);
            // An administrator or root may write a file in spite of its permissions. The fault
            // would then not occur, so the row is skipped instead of failing.
            QFile probe(tmpPath());
            if (probe.open(QIODevice::ReadWrite))
                QSKIP("this user may write read-only files");
        } else if (fault == "garbage") {
            QVERIFY(QFile::copy(foreign, tmpPath()));
        } else {
            QVERIFY(QDir().mkdir(tmpPath()));
        }

        const QString message = db.append(record(QStringLiteral("waiting")));
        QCOMPARE(db.keptPending(), pendingWritable);
        if (!pendingWritable) {
            QVERIFY2(message.startsWith(QStringLiteral("Результат не сохранён")),
                     qPrintable(message));
            // The record was kept nowhere, so there is nothing for a later open to write.
            return;
        }
        QVERIFY2(message.contains(QStringLiteral("сохранён на этом компьютере")),
                 qPrintable(message));
        QCOMPARE(db.pendingCount(), 1);
        // Closing the connection ends its transaction and with it the lock. For the other faults
        // it was never opened.
        locker.close();

        if (fault == "garbage") {
            // a file that is no database is left as it was, and the record waits
            QFile f(tmpPath()), original(foreign);
            QVERIFY(f.open(QIODevice::ReadOnly) && original.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), original.readAll());
            f.close(); // Windows removes no open file
            QVERIFY(QFile::remove(tmpPath()));
        } else if (fault == "folder") {
            QVERIFY(QDir().rmdir(tmpPath()));
        }
        // Undoes the "readonly" fault. After "garbage" and "folder" there is no file at this path
        // any more; the call then fails and its result is not looked at.
        QFile::setPermissions(tmpPath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);

        // the next opens write it, once
        for (int i = 0; i < 2; ++i) {
            // The first open writes the waiting record. The second must find nothing left to
            // write, or "waiting" would be in the table twice.
            ResultsConnection c;
            QCOMPARE(db.open(c), QString());
        }
        QCOMPARE(db.pendingCount(), 0);
        QStringList names;
        for (const QString &line : rows(tmpPath()))
            names << line.section(u'|', 0, 0);
        QCOMPARE(names, hasRecord ? QStringList({"kept", "waiting"}) : QStringList{"waiting"});
    }

    void openingADamagedFileSaysWhy_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("reason");
        QTest::newRow("not a database")
            << "garbage" << QStringLiteral("файл не является базой данных результатов");
        QTest::newRow("cut in the middle") << "cut" << QStringLiteral("файл базы данных повреждён");
        QTest::newRow("a folder in its place")
            << "folder" << QStringLiteral("это папка, а не файл");
    }

    // The teacher's results window shows this message: it names what is wrong.
    void openingADamagedFileSaysWhy()
    {
        QFETCH(QString, fault);
        QFETCH(QString, reason);
        if (fault == "garbage") {
            QVERIFY(
                QFile::copy(QStringLiteral(VELMORA_TEST_DATA "/results_notadb.mdb"), tmpPath()));
        } else if (fault == "cut") {
            // a database whose table of tables is overwritten behind its header
            ResultsDatabase db = database();
            QCOMPARE(db.append(record(QStringLiteral("a"))), QString());
            QFile f(tmpPath());
            QVERIFY(f.open(QIODevice::ReadWrite));
            // The file must be at least as long as the part overwritten below; otherwise the write
            // would lengthen it instead of only damaging it.
            QVERIFY(f.size() >= 4096);
            // The first 100 bytes are the header of an SQLite file. They stay whole, so the file
            // still passes for a database and must be reported as damaged, not as a foreign file.
            // The 3996 bytes after them are overwritten.
            f.seek(100);
            f.write(QByteArray(4096 - 100, '\xff'));
        } else {
            QVERIFY(QDir().mkdir(tmpPath()));
        }
        ResultsConnection c;
        const QString message = database().open(c);
        QVERIFY2(message.startsWith(QStringLiteral("Не удалось открыть базу данных результатов «")),
                 qPrintable(message));
        QVERIFY2(message.contains(reason), qPrintable(message));
    }

    // A damaged file that takes the record but cannot give it back: the
    // record waits on this computer instead of being reported as stored.
    void aRecordTheFileCannotGiveBackWaits()
    {
        QVERIFY(
            QFile::copy(QStringLiteral(VELMORA_TEST_DATA "/results_damaged_tree.mdb"), tmpPath()));
        // The copy takes over the permissions of the test data, which may be read-only. The append
        // would then fail for that reason and the damage would not be tested.
        QFile::setPermissions(tmpPath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        ResultsDatabase db = database();
        const QString message = db.append(record(QStringLiteral("waiting")));
        QVERIFY2(message.contains(QStringLiteral("сохранён на этом компьютере")),
                 qPrintable(message));
        QVERIFY(db.keptPending());
        QCOMPARE(db.pendingCount(), 1);
    }

    // A crash after the waiting record was written and before its file went:
    // the next open does not write it again.
    void aWaitingRecordAlreadyWrittenIsNotWrittenTwice()
    {
        ResultsDatabase db = database();
        ResultRecord r = record(QStringLiteral("once"));
        // The key is set before both calls, so the stored record and the waiting one carry the
        // same. By that key the next open can tell that the record is already in the table and
        // only has to drop its file.
        r.key = resultstable::newKey();
        QCOMPARE(db.append(r), QString());
        QCOMPARE(db.pending().add(r), QString());
        ResultsConnection c;
        QCOMPARE(db.open(c), QString());
        QCOMPARE(rows(tmpPath()).size(), 1);
        QCOMPARE(db.pendingCount(), 0);
    }

    void waitingRecordKeepsItsValues()
    {
        ResultRecord r = record(QStringLiteral("Ёжиков Щ."));
        r.testTitle = QString(QChar(0));
        r.questionCount = QStringLiteral("012");
        // The lowest value of the type: a format that loses the sign or has too few digits would
        // show here.
        r.rightCount = std::numeric_limits<int32_t>::min();
        r.key = resultstable::newKey();
        r.answers = {{1, 3, true}, {2, 0, false}, {7, 4, false}};
        // Works on the folder directly, without a database, so only writing the file and reading
        // it back are tested.
        const PendingResults pending(m_pending->path());
        QCOMPARE(pending.add(r), QString());
        const QList<PendingResults::Entry> back = pending.entries();
        QCOMPARE(back.size(), 1);
        const ResultRecord &b = back.first().record;
        QCOMPARE(QStringList({b.key, b.pupilName, b.testTitle, b.testTopic, b.usedTime,
                              b.questionCount, b.result}),
                 QStringList({r.key, r.pupilName, r.testTitle, r.testTopic, r.usedTime,
                              r.questionCount, r.result}));
        QCOMPARE(b.rightCount, r.rightCount);
        QCOMPARE(b.answers.size(), r.answers.size());
        for (qsizetype i = 0; i < r.answers.size(); ++i) {
            QCOMPARE(b.answers[i].question, r.answers[i].question);
            QCOMPARE(b.answers[i].variant, r.answers[i].variant);
            QCOMPARE(b.answers[i].right, r.answers[i].right);
        }
#ifdef Q_OS_UNIX
        QCOMPARE(QFile::permissions(back.first().file) & groupOrOther(),
                 QFileDevice::Permissions());
#endif
    }

    void concurrentWritersLoseNothing()
    {
        const int writers = 6;
        const int perWriter = 300;
        QList<QProcess *> procs;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // All writers get the same TMP and so share one database file, which is the point of the
        // test.
        env.insert(QStringLiteral("TMP"), m_tmp->path());
        for (int w = 0; w < writers; ++w) {
            // The test object owns each process, so they are still deleted if a check below
            // returns early. On success qDeleteAll() deletes them sooner.
            auto *p = new QProcess(this);
            p->setProcessEnvironment(env);
            p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            p->start(QCoreApplication::applicationFilePath(),
                     {QString::fromLatin1(kWriterArg), QStringLiteral("w%1").arg(w),
                      QString::number(perWriter), m_pending->path()});
            procs << p;
        }
        for (QProcess *p : procs) {
            // Up to 240 seconds for each process. They run side by side, so while the first is
            // waited for the others go on.
            QVERIFY(p->waitForFinished(240000));
            QCOMPARE(p->exitStatus(), QProcess::NormalExit);
            QCOMPARE(p->exitCode(), 0);
        }
        qDeleteAll(procs);
        // what waited is written by the next opening
        {
            ResultsConnection c;
            QCOMPARE(database().open(c), QString());
        }
        QCOMPARE(database().pendingCount(), 0);

        const QStringList stored = rows(tmpPath());
        // Takes the first two fields of each row, which must differ between any two records. Both
        // numbers are needed: with one of the 1800 records lost and another stored twice there are
        // still 1800 rows, but only 1799 distinct ones.
        QSet<QString> distinct;
        for (const QString &line : stored)
            distinct.insert(line.section(u'|', 0, 1));
        qInfo("%d writers wrote %d records; found %lld, %lld distinct", writers,
              writers * perWriter, qlonglong(stored.size()), qlonglong(distinct.size()));
        QCOMPARE(stored.size(), writers * perWriter);
        QCOMPARE(distinct.size(), writers * perWriter);
    }
};

// Written out instead of using QTEST_MAIN because the executable has two roles, the test run and
// the writer process that the test starts from its own file.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // The five are the program, the flag, the id, the count and the pending folder, in the order
    // concurrentWritersLoseNothing() passes them. This comes before qExec(), which would take the
    // flag for an option of its own.
    if (argc == 5 && qstrcmp(argv[1], kWriterArg) == 0)
        return runWriter(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]).toInt(),
                         QString::fromLocal8Bit(argv[4]));
    tst_resultsdb test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_resultsdb.moc"
