// The run times and answers kept with local records, and files without them.
#include "summary/localsource.h"
#include "taking/testr.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// The test program starts a second copy of itself with this argument. main then runs the writer
// instead of the tests, which gives the kill test a separate process to end while the database is
// being written.
const char *const kWriterArg = "--answers-writer";

// Builds a record whose count and percentage follow from its answers. marks(5, 1) has questions 2
// and 5 right, so rightCount is 2 and the result 100 * 2 / 5 = 40%. The answers must not be empty,
// as their number is the divisor.
ResultRecord run(const QString &name, const QList<AnswerMark> &answers)
{
    ResultRecord r;
    r.pupilName = name;
    r.testTitle = QStringLiteral("Дроби");
    r.testTopic = QStringLiteral("Математика");
    r.usedTime = QStringLiteral("01:05:03");
    r.questionCount = QString::number(answers.size());
    r.answers = answers;
    for (const AnswerMark &m : answers)
        r.rightCount += m.right ? 1 : 0;
    r.result = QStringLiteral("Работа выполнена на %1%").arg(100 * r.rightCount / answers.size());
    return r;
}

// The same count and seed give the same answers, so a test can make the expected list again
// instead of keeping it. marks(3, 0) is 1:2- 2:3- 3:4+ in the form of describe; variants stay
// within 1 to 4.
QList<AnswerMark> marks(int count, int seed)
{
    QList<AnswerMark> out;
    for (int q = 1; q <= count; ++q)
        out.append({q, 1 + (q + seed) % 4, (q + seed) % 3 == 0});
    return out;
}

// Turns answers into text, so that a failed comparison shows the whole list, its order included:
// question, variant, then + for right and - for wrong.
QString describe(const AnswerMarks &answers)
{
    QStringList parts;
    for (const AnswerMark &m : answers)
        parts << QStringLiteral("%1:%2%3").arg(m.question).arg(m.variant).arg(m.right ? '+' : '-');
    return parts.join(u' ');
}

// A writer killed while it writes: stores runs of 40 answers until stopped.
int runWriter()
{
    // No folder is given here, unlike in database(). The records have to land in the folder that
    // TMP names, since that is where the parent process counts them.
    ResultsDatabase db;
    db.setPendingFolder(qEnvironmentVariable("TMP") + QStringLiteral("/pending"));
    // The loop has no end of its own: the parent kills the process. A message from append ends it
    // with 1, so a failing store does not spin.
    for (int i = 0;; ++i) {
        if (!db.append(run(QStringLiteral("w%1").arg(i), marks(40, i))).isEmpty())
            return 1;
    }
}

} // namespace

// Each test works on a fresh temporary folder made by init. Old file layouts are laid down with
// rawExec, then read or extended through ResultsDatabase and LocalResultsSource, and count looks
// at the tables underneath. The objects share nothing but the files in that folder, so what one
// stores another must find on disk.
class tst_localresults : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_tmp;
    // The name must be the one ResultsDatabase uses in its folder: rawExec writes this file, and
    // the store is expected to open the same one. It is an SQLite file in spite of its ending.
    QString path() const { return m_tmp->filePath(QStringLiteral("base.mdb")); }
    ResultsDatabase database() const
    {
        ResultsDatabase db(m_tmp->path());
        // Records that could not be stored wait in this folder. Keeping it inside the temporary
        // one stops them from turning up in another test.
        db.setPendingFolder(m_tmp->filePath(QStringLiteral("pending")));
        return db;
    }

    // Runs a statement on the database file directly.
    bool exec(const QString &sql)
    {
        ResultsConnection c;
        if (!database().open(c).isEmpty())
            return false;
        return QSqlQuery(c.database()).exec(sql);
    }

    // Statements on the bare file, without the store's preparation.
    bool rawExec(const QStringList &statements)
    {
        bool ok = true;
        {
            // The inner block ends the life of the handle and its queries before removeDatabase,
            // because Qt wants no copy of a connection in use when it is removed.
            QSqlDatabase db =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
            db.setDatabaseName(path());
            ok = db.open();
            for (const QString &sql : statements)
                ok = ok && QSqlQuery(db).exec(sql);
        }
        QSqlDatabase::removeDatabase(QStringLiteral("raw"));
        return ok;
    }

    // Reads one number, be it a count or a column. A file that does not open, a failing statement
    // or an empty result gives -1, which no test expects, so these cases do not pass as 0.
    int count(const QString &sql)
    {
        ResultsConnection c;
        if (!database().open(c).isEmpty())
            return -1;
        QSqlQuery q(c.database());
        return q.exec(sql) && q.next() ? q.value(0).toInt() : -1;
    }

private Q_SLOTS:
    // Sends the standard locations to Qt's test folders, away from the data of the user running
    // the tests.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init()
    {
        qunsetenv("TMP"); // Windows makes temporary folders under TMP: not the last test's
        // Replacing the pointer deletes the folder of the test before, files included.
        m_tmp = std::make_unique<QTemporaryDir>();
        QVERIFY(m_tmp->isValid());
        qputenv("TMP", m_tmp->path().toLocal8Bit());
    }

    void answersAndTimeComeBackWithTheirRecord()
    {
        ResultsDatabase db = database();
        const qint64 before = QDateTime::currentSecsSinceEpoch();
        QCOMPARE(db.append(run(QStringLiteral("Иванов Пётр"), marks(3, 0))), QString());
        QCOMPARE(db.append(run(QStringLiteral("Петрова Аня"), marks(5, 1))), QString());
        ResultRecord other = run(QStringLiteral("Сидоров Олег"), marks(2, 2));
        other.testTitle = QStringLiteral("Планеты");
        // A string of one zero character, which is not an empty string; it has to come back with
        // its length of 1.
        other.testTopic = QString(QChar(0)); // a test file without a topic
        QCOMPARE(db.append(other), QString());

        LocalResultsSource source(db);
        QList<SummaryRecord> records;
        QCOMPARE(source.readRecords(&records), QString());
        QCOMPARE(records.size(), 3);
        QCOMPARE(records[1].fields.pupilName, QStringLiteral("Петрова Аня"));
        QCOMPARE(records[1].fields.rightCount, 2);
        QCOMPARE(records[1].fields.result, QStringLiteral("Работа выполнена на 40%"));
        QCOMPARE(records[2].fields.testTopic, QString(QChar(0)));
        QCOMPARE(records[2].fields.usedTime, QStringLiteral("01:05:03"));
        QVERIFY(records[1].stored.isValid());
        QVERIFY(records[1].stored.toSecsSinceEpoch() >= before);

        QHash<QString, AnswerMarks> answers;
        QCOMPARE(source.readAnswers(QStringLiteral("Дроби"), &answers), QString());
        // Answers are asked for by test title: two of the three records belong to this one, and
        // the third must be absent below.
        QCOMPARE(answers.size(), 2);
        QCOMPARE(describe(answers.value(records[0].key)), describe(marks(3, 0)));
        QCOMPARE(describe(answers.value(records[1].key)), describe(marks(5, 1)));
        QVERIFY(!answers.contains(records[2].key));
        // "Base" keeps its seven fields and the key
        ResultsConnection c;
        QCOMPARE(db.open(c), QString());
        QCOMPARE(c.database().record(ResultsDatabase::tableName()).count(), 8);
    }

    void aRunKeepsTheAnswerOfEveryQuestion()
    {
        testr run(QStringLiteral(VELMORA_TEST_DATA "/taking_three.vlm"));
        for (const int chosen : {2, 2, 3}) {
            // CheckAnswer is told the chosen variant but no question, so the question has to be
            // shown first.
            run.ShowQuestion(run.questionNo + 1);
            run.CheckAnswer(chosen);
        }
        const ResultView view =
            run.BuildResult(QStringLiteral("Иванов Пётр"), QStringLiteral("00:30:00"));
        QCOMPARE(view.rightCount, 2);
        QCOMPARE(describe(view.answers), QStringLiteral("1:2+ 2:2- 3:3+"));
    }

    void failedAnswersWriteStoresNothing()
    {
        ResultsDatabase db = database();
        QCOMPARE(db.append(run(QStringLiteral("kept"), marks(2, 0))), QString());
        // the third answer of the next run cannot be written
        QVERIFY(exec(QStringLiteral("CREATE TRIGGER fail BEFORE INSERT ON Answers WHEN "
                                    "NEW.question = 3 BEGIN SELECT RAISE(ABORT, 'full'); END")));
        const QString message = db.append(run(QStringLiteral("waits"), marks(4, 0)));
        QVERIFY2(db.keptPending(), qPrintable(message));
        // The counts are those of the first run alone: one record, one time, two answers. Had the
        // failed run left its record or its first two answers, they would show here.
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Base")), 1);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Runs")), 1);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Answers")), 2);

        // once the answers can be written, the waiting record comes with all of them
        QVERIFY(exec(QStringLiteral("DROP TRIGGER fail")));
        QCOMPARE(db.append(run(QStringLiteral("next"), marks(1, 0))), QString());
        QCOMPARE(db.pendingCount(), 0);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Base")), 3);
        // Two answers of the first run, four of the one that waited and one of the last.
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Answers")), 7);
    }

    void storeWithoutTheNewTablesStillWorks()
    {
        // a file of an earlier version: only "Base", without keys
        QVERIFY(rawExec({QStringLiteral("CREATE TABLE Base (\"Фамилия и имя\" TEXT, "
                                        "\"Название теста\" TEXT, \"Тематика теста\" TEXT, "
                                        "\"Количество правельных ответов\" INTEGER, \"Время\" "
                                        "TEXT, \"Число вопросов\" TEXT, \"Результат\" TEXT)"),
                         QStringLiteral("INSERT INTO Base VALUES ('Старый Ученик', 'Дроби', "
                                        "'Математика', 1, '00:10:00', '3', "
                                        "'Работа выполнена на 33%')")}));
        LocalResultsSource source(database());
        QList<SummaryRecord> records;
        QCOMPARE(source.readRecords(&records), QString());
        QCOMPARE(records.size(), 1);
        // The old layout kept no time, so the record is shown without one and no time is made up;
        // missing answers below are likewise no error.
        QVERIFY(!records[0].stored.isValid());
        QHash<QString, AnswerMarks> answers;
        QCOMPARE(source.readAnswers(QStringLiteral("Дроби"), &answers), QString());
        QVERIFY(answers.isEmpty());

        QCOMPARE(database().append(run(QStringLiteral("Новый Ученик"), marks(3, 1))), QString());
        QCOMPARE(source.readRecords(&records), QString());
        // The same list is passed a second time, so reading replaces what was in it: adding to it
        // would give 3.
        QCOMPARE(records.size(), 2);
        QVERIFY(!records[0].stored.isValid());
        QVERIFY(records[1].stored.isValid());
        QCOMPARE(source.readAnswers(QStringLiteral("Дроби"), &answers), QString());
        QCOMPARE(answers.keys(), QStringList{records[1].key});
    }

    void answersKeptByRowidTakeTheRecordKeys()
    {
        // a file whose answers were kept by the rowid of "Base", before records had keys
        QVERIFY(rawExec(
            {QStringLiteral("CREATE TABLE Base (\"Фамилия и имя\" TEXT, \"Название теста\" "
                            "TEXT, \"Тематика теста\" TEXT, \"Количество правельных ответов\" "
                            "INTEGER, \"Время\" TEXT, \"Число вопросов\" TEXT, \"Результат\" "
                            "TEXT)"),
             QStringLiteral("INSERT INTO Base VALUES ('a', 'Дроби', 'М', 1, '', '2', ''), "
                            "('b', 'Дроби', 'М', 0, '', '2', '')"),
             QStringLiteral("CREATE TABLE Runs (record TEXT PRIMARY KEY, stored INTEGER)"),
             QStringLiteral("CREATE TABLE Answers (record TEXT NOT NULL, question INTEGER NOT "
                            "NULL, variant INTEGER NOT NULL, \"right\" INTEGER NOT NULL, "
                            "PRIMARY KEY (record, question))"),
             QStringLiteral("INSERT INTO Runs VALUES ('1', 1000), ('2', 2000), ('3', 3000)"),
             QStringLiteral("INSERT INTO Answers VALUES ('1', 1, 2, 1), ('1', 2, 3, 0), "
                            "('2', 1, 4, 0), ('3', 1, 1, 1)")}));
        LocalResultsSource source(database());
        QList<SummaryRecord> records;
        // Nothing is appended in this test, so opening the file to read must be enough to bring
        // the times and answers over to the new keys.
        QCOMPARE(source.readRecords(&records), QString());
        QCOMPARE(records.size(), 2);
        QCOMPARE(records[0].stored.toSecsSinceEpoch(), 1000);
        QCOMPARE(records[1].stored.toSecsSinceEpoch(), 2000);
        QHash<QString, AnswerMarks> answers;
        QCOMPARE(source.readAnswers(QStringLiteral("Дроби"), &answers), QString());
        QCOMPARE(describe(answers.value(records[0].key)), QStringLiteral("1:2+ 2:3-"));
        QCOMPARE(describe(answers.value(records[1].key)), QStringLiteral("1:4-"));
        // the rows of a record no longer there are gone
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Answers")), 3);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Runs")), 2);
    }

    void fileOfTheCurrentFormatGetsRowidsAndShowsTheSame()
    {
        // as made before "Runs" kept the rowid of the record: times by key only
        QVERIFY(rawExec(
            {QStringLiteral("CREATE TABLE Base (\"Фамилия и имя\" TEXT, \"Название теста\" "
                            "TEXT, \"Тематика теста\" TEXT, \"Количество правельных ответов\" "
                            "INTEGER, \"Время\" TEXT, \"Число вопросов\" TEXT, \"Результат\" "
                            "TEXT, record_key TEXT)"),
             QStringLiteral("CREATE UNIQUE INDEX Base_record_key ON Base (record_key)"),
             QStringLiteral("CREATE TABLE Runs (record TEXT PRIMARY KEY, stored INTEGER) "
                            "WITHOUT ROWID"),
             QStringLiteral("CREATE TABLE Answers (record TEXT NOT NULL, question INTEGER NOT "
                            "NULL, variant INTEGER NOT NULL, \"right\" INTEGER NOT NULL, "
                            "PRIMARY KEY (record, question)) WITHOUT ROWID"),
             QStringLiteral("INSERT INTO Base VALUES ('a', 'Дроби', 'М', 1, '00:10:00', '2', "
                            "'50%', 'k1'), ('b', 'Дроби', 'М', 2, '', '2', '', 'k2'), "
                            "('c', 'Дроби', 'М', 0, '', '2', '', 'k3')"),
             // b was stored without a time; kx belongs to no record
             QStringLiteral("INSERT INTO Runs VALUES ('k1', 1000), ('k3', 3000), ('kx', 9)"),
             QStringLiteral("INSERT INTO Answers VALUES ('k1', 1, 2, 1)")}));
        // Opens and reads the file anew at each call and lists name=seconds, with - for a missing
        // time. An unreadable file gives one odd entry, so the comparison fails instead of meeting
        // an empty list.
        const auto times = [this] {
            LocalResultsSource source(database());
            QList<SummaryRecord> records;
            QStringList out;
            if (!source.readRecords(&records).isEmpty())
                return QStringList{QStringLiteral("unreadable")};
            for (const SummaryRecord &r : records)
                out << r.fields.pupilName + u'=' +
                           (r.stored.isValid() ? QString::number(r.stored.toSecsSinceEpoch())
                                               : QStringLiteral("-"));
            return out;
        };
        QCOMPARE(times(), QStringList({"a=1000", "b=-", "c=3000"}));
        // Counts the times whose rowid and key both point to the same record: a at 1 and c at 3. b
        // has no time to link.
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Runs r JOIN Base b ON b.rowid = "
                                      "r.base AND b.record_key = r.record")),
                 2);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Runs")), 2);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = "
                                      "'Runs_base'")),
                 1);

        // an earlier version writes d without the rowid; a's rowid changes; c's
        // rowid was a deleted record's, whose time was left behind
        QVERIFY(rawExec(
            {QStringLiteral("INSERT INTO Base VALUES ('d', 'Дроби', 'М', 0, '', '2', '', 'k4')"),
             QStringLiteral("INSERT INTO Runs (record, stored) VALUES ('k4', 4000)"),
             QStringLiteral("UPDATE Base SET rowid = 10 WHERE record_key = 'k1'"),
             QStringLiteral("INSERT INTO Runs (record, stored, base) VALUES ('k0', 7, 3)")}));
        // The order is that of the rowids: 2, 3, 4 and a at its new place 10. c keeps 3000
        // although the row of k0 claims rowid 3 with time 7, so a matching rowid counts only
        // together with the key.
        QCOMPARE(times(), QStringList({"b=-", "c=3000", "d=4000", "a=1000"}));
        QCOMPARE(count(QStringLiteral("SELECT base FROM Runs WHERE record = 'k4'")), 4);

        // a new record gets its rowid with its time (a's stays stale, found by
        // key); the answers stay by key
        ResultsDatabase db = database();
        QCOMPARE(db.append(run(QStringLiteral("e"), marks(2, 0))), QString());
        // The three are c, d and the new e. The row of a still holds its old rowid and that of k0
        // has a foreign key, so neither joins.
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Runs r JOIN Base b ON b.rowid = "
                                      "r.base AND b.record_key = r.record")),
                 3);
        QCOMPARE(times().size(), 5);
        // e comes after rowid 10 and so stands last; it must carry a time.
        QVERIFY(!times().last().endsWith(QLatin1String("=-")));
        LocalResultsSource source(db);
        QHash<QString, AnswerMarks> answers;
        QCOMPARE(source.readAnswers(QStringLiteral("Дроби"), &answers), QString());
        QCOMPARE(describe(answers.value(QStringLiteral("k1"))), QStringLiteral("1:2+"));
    }

    void reusedKeyTakesNoStaleAnswers()
    {
        ResultsDatabase db = database();
        QCOMPARE(db.append(run(QStringLiteral("a"), marks(2, 0))), QString());
        QCOMPARE(db.append(run(QStringLiteral("b"), marks(6, 1))), QString());
        // the last record deleted: its rowid comes back with the next one
        QVERIFY(exec(QStringLiteral("DELETE FROM Base WHERE rowid = 2")));
        QCOMPARE(db.append(run(QStringLiteral("c"), marks(3, 2))), QString());

        LocalResultsSource source(db);
        QList<SummaryRecord> records;
        QCOMPARE(source.readRecords(&records), QString());
        QCOMPARE(records.size(), 2);
        QCOMPARE(records[1].fields.pupilName, QStringLiteral("c"));
        QHash<QString, AnswerMarks> answers;
        QCOMPARE(source.readAnswers(QStringLiteral("Дроби"), &answers), QString());
        QCOMPARE(describe(answers.value(records[1].key)), describe(marks(3, 2)));
    }

    void writerKilledMidWriteLeavesWholeRuns()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The child gets the same folder as database(), so the two processes meet in one file.
        env.insert(QStringLiteral("TMP"), m_tmp->path());
        // The rounds share that file: a later writer has to go on with what a killed one left
        // behind. The waits of 400, 550 and 700 ms let the kill fall at different moments.
        for (int round = 0; round < 3; ++round) {
            QProcess writer;
            writer.setProcessEnvironment(env);
            writer.start(QCoreApplication::applicationFilePath(),
                         {QString::fromLatin1(kWriterArg)});
            QVERIFY(writer.waitForStarted());
            QTest::qWait(400 + 150 * round);
            writer.kill(); // SIGKILL: no chance to finish the transaction
            // The process must be gone before the next one starts or the tables are counted.
            QVERIFY(writer.waitForFinished());
        }
        const int records = count(QStringLiteral("SELECT count(*) FROM Base"));
        qInfo("%d records stored before the kills", records);
        // With no records the checks below would hold without proving anything; a count of -1 for
        // an unreadable file is stopped here too.
        QVERIFY(records > 0);
        // every record has its time and all 40 answers, and nothing else has any
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Runs")), records);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Answers")), 40 * records);
        // The total alone could hide a record with 39 answers next to one with 41, so the records
        // are also checked one by one.
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Base b WHERE (SELECT count(*) FROM "
                                      "Answers a WHERE a.record = b.record_key) <> 40")),
                 0);
    }
};

// Written out instead of using a QTEST macro, because the choice between writer and tests has to
// be made before the tests run. The application object comes first, as both ways load the SQL
// driver plugin through it.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc == 2 && qstrcmp(argv[1], kWriterArg) == 0)
        return runWriter();
    tst_localresults test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_localresults.moc"
