/*
 * Checks the results database on real SQLite files: where the file is placed, what is stored, how
 * the table model deletes and edits, what a failed write reports, and whether writers in parallel
 * lose records. Each test row starts with two new folders, one set as TMP and one standing for the
 * program folder. Records go in through append() and are mostly read back by rows(), which opens
 * the file on a connection of its own and so sees what was really written. For the parallel test
 * the program starts itself again as a writer, so main() has to tell the two uses apart before the
 * tests begin.
 */
#include "resultsdb.h"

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

// Passed by concurrentWritersLoseNothing() and looked for by main(); it must not be a word the
// test library takes as an option.
const char *const kWriterArg = "--results-writer";

// The result text is fixed, not worked out from the counts: 2 of 3 is 66.6%, written as 66. A test
// that changes rightCount or questionCount sets a matching result itself.
ResultRecord record(const QString &name, const QString &title = QStringLiteral("Дроби"))
{
    ResultRecord r;
    r.pupilName = name;
    r.testTitle = title;
    r.testTopic = QStringLiteral("Математика");
    r.rightCount = 2;
    r.usedTime = QStringLiteral("1:05:3");
    r.questionCount = QStringLiteral("3");
    r.result = QStringLiteral("Работа выполнена на 66%");
    return r;
}

// A writer process of the concurrency test: count records named after its id,
// into the database under TMP, which the test sets. Exit code 0 when all stored.
int runWriter(const QString &id, int count)
{
    // Given no program folder, unlike database(): the writers need only the one under TMP.
    ResultsDatabase db;
    // The running number becomes the title, so name and title together are unique over the
    // writers: "w0|0" up to "w5|299".
    for (int i = 0; i < count; ++i) {
        // The first failed append ends the writer, and the parent sees it as exit code 1.
        if (!db.append(record(id, QString::number(i))).isEmpty())
            return 1;
    }
    return 0;
}

// Every stored row of the database file at path, read directly, as
// "name|title|topic|right|time|count|result".
QStringList rows(const QString &path)
{
    QStringList out;
    // A named connection stays apart from the default one and from those the tested classes open.
    const QString name = QStringLiteral("tst_resultsdb-reader");
    {
        // The inner block ends the life of db and q before removeDatabase(); Qt warns of a
        // connection still in use if either is alive then.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        // A file that cannot be opened gives a row of its own, so it is not mistaken for an empty
        // table.
        if (!db.open())
            out << QStringLiteral("<cannot open>");
        QSqlQuery q(db);
        // Rows come in the order they were added, which lets the tests take first() for the oldest
        // record and last() for the newest.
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

// The rights that must be absent from a private file: masked with these, its permissions have to
// come out empty.
QFileDevice::Permissions groupOrOther()
{
    return QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
           QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
}

} // namespace

// Lets a data table carry a ResultRecord as a column. The macro has to stand outside any
// namespace.
Q_DECLARE_METATYPE(ResultRecord)

class tst_resultsdb : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_tmp;     // TMP
    std::unique_ptr<QTemporaryDir> m_program; // the program folder

    // The file is SQLite in spite of its suffix: rows() opens it with the QSQLITE driver.
    QString tmpPath() const { return m_tmp->filePath(QStringLiteral("base.mdb")); }
    QString programPath() const { return m_program->filePath(QStringLiteral("base.mdb")); }
    ResultsDatabase database() const { return ResultsDatabase(m_program->path()); }

    // A database file at path holding one record named marker.
    void makeDatabase(const QString &path, const QString &marker)
    {
        // The database class is made to create the file itself: TMP points at a scratch folder for
        // one append, the file is then renamed to path, and TMP goes back to the test's folder.
        // Without the detour the record would land in the folder under test. The rename fails if
        // path already exists.
        QTemporaryDir scratch;
        qputenv("TMP", scratch.path().toLocal8Bit());
        QCOMPARE(ResultsDatabase(scratch.path()).append(record(marker)), QString());
        QVERIFY(QFile::rename(scratch.filePath(QStringLiteral("base.mdb")), path));
        qputenv("TMP", m_tmp->path().toLocal8Bit());
    }

private Q_SLOTS:
    // Moves the standard folders to test locations. tmpUnsetUsesAppData() deletes the application
    // data folder whole, so without this it would delete the user's own.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init()
    {
        m_tmp = std::make_unique<QTemporaryDir>();
        m_program = std::make_unique<QTemporaryDir>();
        QVERIFY(m_tmp->isValid() && m_program->isValid());
        // Set again for each row, which also undoes what tmpUnsetUsesAppData() did to the
        // variable.
        qputenv("TMP", m_tmp->path().toLocal8Bit());
    }

    void storesTheValuesShown_data()
    {
        QTest::addColumn<ResultRecord>("rec");
        QTest::addColumn<QString>("stored");

        QTest::newRow("2 of 3") << record(QStringLiteral("Иванов Пётр"))
                                << QStringLiteral("Иванов Пётр|Дроби|Математика|2|1:05:3|3|"
                                                  "Работа выполнена на 66%");
        // The count must keep its leading zero, "012", while the right answers next to it are the
        // number 12.
        ResultRecord zeros = record(QStringLiteral("Петрова Аня"));
        zeros.questionCount = QStringLiteral("012");
        zeros.rightCount = 12;
        zeros.result = QStringLiteral("Работа выполнена на 100%");
        QTest::newRow("count with leading zeros")
            << zeros
            << QStringLiteral(
                   "Петрова Аня|Дроби|Математика|12|1:05:3|012|Работа выполнена на 100%");
        // The title and topic are a string of one null character, which is not an empty string. It
        // has to be stored and read back as that one character, not cut off or dropped.
        ResultRecord missing = record(QStringLiteral("Сидоров"));
        missing.testTitle = QString(QChar(0));
        missing.testTopic = QString(QChar(0));
        QTest::newRow("missing title and topic marker")
            << missing
            << (QStringLiteral("Сидоров|") + QChar(0) + u'|' + QChar(0) +
                QStringLiteral("|2|1:05:3|3|Работа выполнена на 66%"));
        // Pasted into the text of a statement, this name would end the string early and add a
        // second command. It has to come back as plain text in a single row.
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
        // Opened the way the program opens it, so the checks below see the table and mode the
        // class sets up.
        QCOMPARE(db.open(c), QString());
        QSqlQuery q(c.database());
        // The column names must be spelt exactly as in the table. SQLite may take a double-quoted
        // name that fits no column for a plain string, whose type is "text".
        QVERIFY(q.exec(QStringLiteral("SELECT typeof(\"Количество правельных ответов\"), "
                                      "typeof(\"Число вопросов\") FROM Base")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("integer"));
        QCOMPARE(q.value(1).toString(), QStringLiteral("text"));
        // shared by several writers: WAL
        QVERIFY(q.exec(QStringLiteral("PRAGMA journal_mode")) && q.next());
        // In this mode readers can go on while a record is written; writers still take turns,
        // which is what the busy timeout is for.
        QCOMPARE(q.value(0).toString(), QStringLiteral("wal"));
    }

    void location_data()
    {
        QTest::addColumn<bool>("inProgram");
        QTest::addColumn<bool>("inTmp");
        QTest::addColumn<QString>("used"); // marker of the file in use, "" for a new one
        QTest::addColumn<bool>("programFileStays");

        // The file ends up under TMP in each row; what differs is whose record it holds and
        // whether the program folder keeps a file.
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
        // The files are laid out before database() is called, so the class finds them as it would
        // at a start.
        if (inProgram)
            makeDatabase(programPath(), QStringLiteral("program"));
        if (inTmp)
            makeDatabase(tmpPath(), QStringLiteral("tmp"));

        ResultsDatabase db = database();
        QCOMPARE(QDir::cleanPath(db.databasePath()), QDir::cleanPath(tmpPath()));
        QCOMPARE(db.append(record(QStringLiteral("new"))), QString());

        // With an old file in use there are two rows, its marker and "new"; with none there is
        // only "new". A count of 1 where a marker was expected would mean the old results were
        // left behind.
        QCOMPARE(rows(tmpPath()).size(), used.isEmpty() ? 1 : 2);
        if (!used.isEmpty())
            QVERIFY(rows(tmpPath()).first().startsWith(used + u'|'));
        QVERIFY(rows(tmpPath()).last().startsWith(QStringLiteral("new|")));
        // Looked at after the append, when a move must have happened. A file that was never there
        // counts as not staying.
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
        // On Windows Qt treats setting an empty value as removing the variable, so the two rows
        // come to the same there.
        if (unset)
            qunsetenv("TMP");
        else
            qputenv("TMP", QByteArray());
        const QString appData = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        QVERIFY(!appData.isEmpty());
        // Removes the folder itself, not just the file, so the append below must create both. This
        // is the test location chosen in initTestCase().
        QDir(appData).removeRecursively();

        ResultsDatabase db = database();
        QCOMPARE(db.databasePath(), QDir(appData).filePath(QStringLiteral("base.mdb")));
        QCOMPARE(db.append(record(QStringLiteral("a"))), QString());
        QVERIFY(QFile::exists(db.databasePath()));
        QDir(appData).removeRecursively();
    }

    void deleteRecord_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("next");
        QTest::addColumn<QStringList>("left");

        // The number after the row is the one to select next. Deleting row 1 of a, b, c gives 1
        // again, now holding c; deleting row 2, the last, gives 1; with nothing left it is -1.
        const QStringList abc{"a", "b", "c"};
        QTest::newRow("middle: the following one") << abc << 1 << 1 << QStringList{"a", "c"};
        QTest::newRow("last: the one before") << abc << 2 << 1 << QStringList{"a", "b"};
        QTest::newRow("first") << abc << 0 << 0 << QStringList{"b", "c"};
        QTest::newRow("the only one") << QStringList{"a"} << 0 << -1 << QStringList{};
        QTest::newRow("empty table: nothing") << QStringList{} << -1 << -1 << QStringList{};
        // The two records are equal in every field, so a delete that matched by values would
        // remove both. Exactly one must remain.
        QTest::newRow("one of two identical")
            << QStringList{"a", "a"} << 1 << 0 << QStringList{"a"};
    }

    void deleteRecord()
    {
        QFETCH(QStringList, names);
        QFETCH(int, row);
        QFETCH(int, next);
        QFETCH(QStringList, left);
        ResultsDatabase db = database();
        for (const QString &n : names)
            QCOMPARE(db.append(record(n)), QString());

        ResultsConnection c;
        QCOMPARE(db.open(c), QString());
        {
            // The model lives in a block of its own so that it is gone before the connection it
            // reads from.
            ResultsTableModel model(c.database());
            QVERIFY(model.select());
            bool ok = false;
            // An empty table is not an error: row -1 gives -1 with ok still true.
            QCOMPARE(model.deleteRecord(row, &ok), next);
            QVERIFY(ok);
            QCOMPARE(model.rowCount(), left.size());
            // a further delete on an emptied table does nothing
            if (left.isEmpty())
                QCOMPARE(model.deleteRecord(0, &ok), -1);
        }
        QStringList stored;
        // Read from the file on another connection, so the delete must already be written. Unlike
        // an edit, it needs no call of store().
        for (const QString &line : rows(tmpPath()))
            stored << line.section(u'|', 0, 0);
        QCOMPARE(stored, left);
    }

    void modelEditsOnlyTheResultOfOneRecord()
    {
        ResultsDatabase db = database();
        // Two equal records, so the edit below has to find its row by position and not by its
        // contents.
        QCOMPARE(db.append(record(QStringLiteral("a"))), QString());
        QCOMPARE(db.append(record(QStringLiteral("a"))), QString());
        ResultsConnection c;
        QCOMPARE(db.open(c), QString());
        {
            ResultsTableModel model(c.database());
            QVERIFY(model.select());
            // Column 0, the name, must refuse an edit; column 6, the result, is the one that takes
            // it.
            QVERIFY(!model.setData(model.index(1, 0), QStringLiteral("b")));
            QVERIFY(model.setData(model.index(1, 6), QStringLiteral("исправлено")));
            QVERIFY(model.store());
        }
        QCOMPARE(rows(tmpPath()),
                 (QStringList{"a|Дроби|Математика|2|1:05:3|3|Работа выполнена на 66%",
                              "a|Дроби|Математика|2|1:05:3|3|исправлено"}));
    }

    void modelReadsTheWholeTable()
    {
        ResultsDatabase db = database();
        // Qt's SQL models load 255 rows at a time when the driver cannot tell the size of a
        // result, as SQLite's cannot. 300 goes past that, so a model that stopped at the first
        // batch would fail.
        for (int i = 0; i < 300; ++i)
            QCOMPARE(db.append(record(QString::number(i))), QString());
        ResultsConnection c;
        QCOMPARE(db.open(c), QString());
        ResultsTableModel model(c.database());
        QVERIFY(model.select());
        QCOMPARE(model.rowCount(), 300);
        QCOMPARE(model.index(299, 0).data().toString(), QStringLiteral("299"));
    }

    void failedWriteIsReported_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("locked by another writer") << "locked";
        QTest::newRow("read-only file") << "readonly";
        QTest::newRow("not a database") << "garbage";
        QTest::newRow("a folder in its place") << "folder";
    }

    void failedWriteIsReported()
    {
        QFETCH(QString, fault);
        ResultsDatabase db = database();
        // Keeps the "locked" row short: the append gives up after 200 ms of waiting for the lock.
        db.setBusyTimeout(200);
        // Only the lock and the read-only right need a healthy file first. The other two faults
        // need the path free, since neither copy() nor mkdir() replaces an existing file.
        const bool hasRecord = fault == "locked" || fault == "readonly";
        if (hasRecord)
            QCOMPARE(db.append(record(QStringLiteral("kept"))), QString());

        const QString foreign = QStringLiteral(VELMORA_TEST_DATA "/results_notadb.mdb");
        ResultsConnection locker;
        if (fault == "locked") {
            QCOMPARE(db.open(locker), QString());
            // The transaction belongs to the connection, not to this temporary query, so the lock
            // holds until locker is closed below.
            QVERIFY(QSqlQuery(locker.database()).exec(QStringLiteral("BEGIN EXCLUSIVE")));
        } else if (fault == "readonly") {
            QFile::setPermissions(tmpPath(), QFileDevice::ReadOwner);
            // The super-user writes to read-only files all the same, so the fault would not occur.
            // Opening for reading and writing does not empty the file.
            QFile probe(tmpPath());
            if (probe.open(QIODevice::ReadWrite))
                QSKIP("this user may write read-only files");
        } else if (fault == "garbage") {
            QVERIFY(QFile::copy(foreign, tmpPath()));
        } else {
            QVERIFY(QDir().mkdir(tmpPath()));
        }

        const QString message = db.append(record(QStringLiteral("lost")));
        // Only the opening words are compared, as the reason after them differs with the fault.
        QVERIFY2(message.startsWith(QStringLiteral("Результат не сохранён")), qPrintable(message));
        // The lock and the read-only right are lifted before rows() opens the file.
        locker.close();
        QFile::setPermissions(tmpPath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);

        // The record from before the fault must be there alone: neither lost with the failed write
        // nor joined by "lost".
        if (hasRecord) {
            const QStringList stored = rows(tmpPath());
            QCOMPARE(stored.size(), 1);
            QVERIFY(stored.first().startsWith(QStringLiteral("kept|")));
        } else if (fault == "garbage") {
            // a file that is no database is left as it was
            QFile f(tmpPath()), original(foreign);
            QVERIFY(f.open(QIODevice::ReadOnly) && original.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), original.readAll());
        }
    }

    void concurrentWritersLoseNothing()
    {
        const int writers = 6;
        const int perWriter = 300;
        QList<QProcess *> procs;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TMP"), m_tmp->path());
        // All writers are started before the first is waited for, so that their writes overlap.
        for (int w = 0; w < writers; ++w) {
            auto *p = new QProcess(this);
            p->setProcessEnvironment(env);
            // Passes on what a writer prints to its error output, so that a failure in it shows in
            // the test's own log.
            p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            // Starts this same program. With its own name the three arguments make the argc of 4
            // that main() looks for.
            p->start(QCoreApplication::applicationFilePath(),
                     {QString::fromLatin1(kWriterArg), QStringLiteral("w%1").arg(w),
                      QString::number(perWriter)});
            procs << p;
        }
        for (QProcess *p : procs) {
            // The wait is for one writer at a time while the others run on; the limit is four
            // minutes for each.
            QVERIFY(p->waitForFinished(240000));
            QCOMPARE(p->exitStatus(), QProcess::NormalExit);
            QCOMPARE(p->exitCode(), 0);
        }
        qDeleteAll(procs);

        const QStringList stored = rows(tmpPath());
        QSet<QString> distinct;
        // The key is name and title, such as "w3|17". Too few rows means records lost; the full
        // 1800 rows with fewer distinct keys means some were stored twice and others lost.
        for (const QString &line : stored)
            distinct.insert(line.section(u'|', 0, 1));
        qInfo("%d writers wrote %d records; found %lld, %lld distinct", writers,
              writers * perWriter, qlonglong(stored.size()), qlonglong(distinct.size()));
        QCOMPARE(stored.size(), writers * perWriter);
        QCOMPARE(distinct.size(), writers * perWriter);
    }
};

int main(int argc, char *argv[])
{
    // Comes before the writer branch as well, because Qt needs the application object to load its
    // SQL driver.
    QCoreApplication app(argc, argv);
    // Any other command line goes to the test library, so its usual options still work.
    if (argc == 4 && qstrcmp(argv[1], kWriterArg) == 0)
        return runWriter(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]).toInt());
    tst_resultsdb test;
    // QTEST_MAIN does this in its own main(); a hand-written one has to do it for the test library
    // to know the source folder.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_resultsdb.moc"
