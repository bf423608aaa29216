// The results server on a throwaway PostgreSQL: sending once, waiting records,
// access rights, a silent server, a dead line, refused records and killed
// writers; what the server shows of the statements; the tables both ways.
#include "pgcluster.h"
#include "results/resultsbrowser.h"
#include "results/resultsserver.h"
#include "results/resultstable.h"
#include "results/serverline.h"
#include "summary/serversource.h"
#include "tcpforwarder.h"
#include "tempsettings.h"
#include "testhelpers.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QSettings>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

#include <atomic>
#include <limits>
#include <memory>
#ifndef Q_OS_WIN
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#endif

namespace {

const char *const kWriterArg = "--server-writer";

// A pupil's computer of the concurrency tests: count records named after its
// id, to the server, keeping what waits in its own folder. Prints the title of
// every record the store confirmed, one a line. With "drain" it goes on
// sending what waits until nothing does (the server may be away meanwhile).
int runWriter(const QStringList &args)
{
    const QString connection = args.at(0);
    const QString id = args.at(1);
    const int count = args.at(2).toInt();
    const QString pending = args.at(3);
    const bool drain = args.size() > 4;
    ResultsServer server(connection, pending);
    QTextStream out(stdout);
    for (int i = 0; i < count; ++i) {
        const bool stored = server.append(record(id, QString::number(i))).isEmpty();
        if (stored) {
            out << i << Qt::endl;
        } else if (!drain) {
            return 1;
        }
    }
    for (int tries = 0; drain && server.pendingCount() > 0 && tries < 600; ++tries) {
        if (!server.sendPending().isEmpty())
            QThread::msleep(50);
    }
    return server.pendingCount() == 0 ? 0 : 2;
}

QString stringOf(const ResultRecord &r)
{
    return QStringList{r.pupilName, r.testTitle,     r.testTopic, QString::number(r.rightCount),
                       r.usedTime,  r.questionCount, r.result}
        .join(u'|');
}

} // namespace

Q_DECLARE_METATYPE(ResultRecord)

class tst_resultsserver : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<PgCluster> m_pg;
    std::unique_ptr<QTemporaryDir> m_pending;

    QString pupil() const { return m_pg->connection(QStringLiteral("pupil")); }
    QString teacher() const { return m_pg->connection(QStringLiteral("teacher")); }

    int serverCount()
    {
        return m_pg->value(QStringLiteral("SELECT count(*) FROM \"Base\"")).toInt();
    }

    QProcess *startWriter(const QString &id, int count, const QString &pending, bool drain)
    {
        auto *p = new QProcess(this);
        QStringList args{QString::fromLatin1(kWriterArg), pupil(), id, QString::number(count),
                         pending};
        if (drain)
            args << QStringLiteral("drain");
        p->setProcessChannelMode(QProcess::SeparateChannels);
        p->start(QCoreApplication::applicationFilePath(), args);
        return p;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        if (!PgCluster::available())
            QSKIP(PgCluster::unavailableReason());
        m_pg = std::make_unique<PgCluster>();
        m_pg->enableTcp(); // for the proxy of a line that goes dead
        const QString error = m_pg->start(QStringLiteral(VELMORA_SERVER_SCHEMA));
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }

    void init()
    {
        m_pending = std::make_unique<QTemporaryDir>();
        QCOMPARE(m_pg->superuser(QStringLiteral("TRUNCATE \"Base\" CASCADE")), QString());
    }

    // a test that failed with the server stopped leaves it running for the next
    void cleanup()
    {
        if (!m_pg->running())
            QVERIFY(m_pg->startServer());
    }

    void cleanupTestCase() { m_pg.reset(); }

    void valuesArriveExactly_data()
    {
        QTest::addColumn<ResultRecord>("rec");
        QTest::newRow("2 of 3, Cyrillic") << record(QStringLiteral("Иванов Пётр Ёжиков"));
        ResultRecord zeros = record(QStringLiteral("Петрова Аня"));
        zeros.questionCount = QStringLiteral("012");
        zeros.rightCount = 12;
        zeros.result = QStringLiteral("Работа выполнена на 100%");
        QTest::newRow("count written 012") << zeros;
        ResultRecord missing = record(QStringLiteral("Сидоров"));
        missing.testTitle = QString(QChar(0));
        missing.testTopic = QString(QChar(0));
        QTest::newRow("missing-value marker") << missing;
        ResultRecord big = record(QStringLiteral("O'Neil\"); DROP TABLE \"Base\"; --"));
        big.rightCount = std::numeric_limits<int32_t>::max();
        QTest::newRow("largest count, quotes") << big;
        ResultRecord small = record(QStringLiteral("a"));
        small.rightCount = std::numeric_limits<int32_t>::min();
        QTest::newRow("smallest count") << small;
    }

    void valuesArriveExactly()
    {
        QFETCH(ResultRecord, rec);
        ResultsServer store(pupil(), m_pending->path());
        QCOMPARE(store.append(rec), QString());
        QCOMPARE(store.pendingCount(), 0);

        ResultsConnection c;
        QCOMPARE(ResultsServer(teacher(), m_pending->path()).open(c), QString());
        ResultsBrowser browser(c.database());
        QCOMPARE(browser.first(), QString());
        QVERIFY(browser.hasRecord());
        QCOMPARE(stringOf(browser.record()), stringOf(rec));
        int counted = -1;
        QCOMPARE(browser.count(&counted), QString());
        QCOMPARE(counted, 1);
        // the server stored the time itself; the count is a number there
        QCOMPARE(
            m_pg->value(QStringLiteral("SELECT pg_typeof(\"Количество правельных ответов\")"
                                       "::text || (stored_at IS NOT NULL)::text FROM \"Base\""))
                .toString(),
            QStringLiteral("integertrue"));
    }

    void aRecordSentTwiceIsStoredOnce()
    {
        ResultRecord r = record(QStringLiteral("once"));
        r.key = resultstable::newKey();
        ResultsServer store(pupil(), m_pending->path());
        QCOMPARE(store.append(r), QString());
        // as after a connection that broke before the answer came
        QCOMPARE(store.pending().add(r), QString());
        int sent = 0;
        QCOMPARE(store.sendPending(&sent), QString());
        QCOMPARE(sent, 1);
        QCOMPARE(serverCount(), 1);
        QCOMPARE(m_pg->value(QStringLiteral("SELECT record_key::text FROM \"Base\"")).toString(),
                 r.key);
    }

    void manyWritersEachRecordOnce()
    {
        const int writers = 16;
        const int perWriter = 200;
        QList<QProcess *> procs;
        QList<std::shared_ptr<QTemporaryDir>> folders;
        for (int w = 0; w < writers; ++w) {
            folders << std::make_shared<QTemporaryDir>();
            procs << startWriter(QStringLiteral("w%1").arg(w), perWriter, folders.last()->path(),
                                 false);
        }
        for (QProcess *p : procs) {
            QVERIFY(p->waitForFinished(120000));
            QCOMPARE(p->exitStatus(), QProcess::NormalExit);
            QCOMPARE(p->exitCode(), 0);
        }
        qDeleteAll(procs);
        QCOMPARE(serverCount(), writers * perWriter);
        QCOMPARE(m_pg->value(QStringLiteral("SELECT count(DISTINCT (\"Фамилия и имя\", "
                                            "\"Название теста\")) FROM \"Base\""))
                     .toInt(),
                 writers * perWriter);
    }

    void serverAwayRecordsWaitAndArriveOnce()
    {
        ResultsServer store(pupil(), m_pending->path());
        for (int i = 0; i < 3; ++i)
            QCOMPARE(store.append(record(QStringLiteral("before"), QString::number(i))), QString());

        QVERIFY(m_pg->stopServer());
        for (int i = 0; i < 3; ++i) {
            const QString message =
                store.append(record(QStringLiteral("away"), QString::number(i)));
            QVERIFY2(message.startsWith(QStringLiteral("Сервер результатов сейчас недоступен. "
                                                       "Результат сохранён на этом компьютере")),
                     qPrintable(message));
        }
        QCOMPARE(store.pendingCount(), 3);
        QVERIFY(store.keptPending());

        QVERIFY(m_pg->startServer());
        // the next record takes the waiting ones along
        QCOMPARE(store.append(record(QStringLiteral("after"))), QString());
        QVERIFY(!store.keptPending());
        QCOMPARE(store.pendingCount(), 0);
        QCOMPARE(serverCount(), 7);
        QCOMPARE(m_pg->value(QStringLiteral("SELECT count(DISTINCT (\"Фамилия и имя\", "
                                            "\"Название теста\")) FROM \"Base\""))
                     .toInt(),
                 7);
    }

    void serverAwayWhilePupilsWrite()
    {
        // four computers write while the server goes away and comes back
        const int writers = 4;
        const int perWriter = 150;
        QList<QProcess *> procs;
        QList<std::shared_ptr<QTemporaryDir>> folders;
        for (int w = 0; w < writers; ++w) {
            folders << std::make_shared<QTemporaryDir>();
            procs << startWriter(QStringLiteral("p%1").arg(w), perWriter, folders.last()->path(),
                                 true);
        }
        QTRY_VERIFY_WITH_TIMEOUT(serverCount() > 0, 30000);
        QVERIFY(m_pg->stopServer());
        QThread::msleep(300);
        QVERIFY(m_pg->startServer());
        for (QProcess *p : procs) {
            QVERIFY(p->waitForFinished(120000));
            QCOMPARE(p->exitCode(), 0);
        }
        qDeleteAll(procs);
        QCOMPARE(serverCount(), writers * perWriter);
        QCOMPARE(m_pg->value(QStringLiteral("SELECT count(DISTINCT (\"Фамилия и имя\", "
                                            "\"Название теста\")) FROM \"Base\""))
                     .toInt(),
                 writers * perWriter);
    }

    // A server that takes the connection and never answers: the pupil is told
    // at once that the record is kept, and it is.
    void aSilentServerDoesNotHoldThePupil()
    {
#ifdef Q_OS_WIN
        QSKIP(PgCluster::unavailableReason());
#else
        QTemporaryDir silent;
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray path = silent.filePath(QStringLiteral(".s.PGSQL.5432")).toLocal8Bit();
        qstrncpy(address.sun_path, path.constData(), sizeof address.sun_path);
        QVERIFY(bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0);
        QVERIFY(listen(fd, 4) == 0);
        {
            ResultsServer store(
                QStringLiteral("host=%1 port=5432 dbname=velmora user=pupil").arg(silent.path()),
                m_pending->path());
            store.setPupilWait(200);
            QVERIFY(store.append(record(QStringLiteral("a")))
                        .startsWith(QStringLiteral("Сервер результатов сейчас недоступен")));
            QCOMPARE(store.pendingCount(), 1);
        }
        close(fd);
#endif
    }

    // What waited at the start is sent by the sending thread, even when the
    // store closes before that thread has looked at the request; a pupil's
    // record right after it waits for a send of its own.
    void backgroundSendIsMadeBeforeTheStoreCloses()
    {
        const PendingResults waiting(m_pending->path());
        for (int round = 0; round < 2; ++round) {
            for (int i = 0; i < 2; ++i) {
                ResultRecord r = record(QStringLiteral("waited"), QString::number(round * 2 + i));
                r.key = resultstable::newKey();
                QCOMPARE(waiting.add(r), QString());
            }
            {
                ResultsServer store(pupil(), m_pending->path());
                store.sendInBackground();
                if (round == 1)
                    QCOMPARE(store.append(record(QStringLiteral("now"))), QString());
            }
            QCOMPARE(waiting.count(), 0);
            QCOMPARE(serverCount(), round == 0 ? 2 : 5);
        }
    }

    void killedWriterLosesNothingConfirmed()
    {
        QProcess *p = startWriter(QStringLiteral("killed"), 100000, m_pending->path(), false);
        QStringList confirmed;
        while (confirmed.size() < 200 && p->waitForReadyRead(30000)) {
            while (p->canReadLine())
                confirmed << QString::fromLatin1(p->readLine()).trimmed();
        }
#ifndef Q_OS_WIN
        ::kill(pid_t(p->processId()), SIGKILL);
#endif
        QVERIFY(p->waitForFinished(10000));
        while (p->canReadLine())
            confirmed << QString::fromLatin1(p->readLine()).trimmed();
        delete p;
        QVERIFY(confirmed.size() >= 200);

        // the computer starts again and sends what was left waiting
        ResultsServer store(pupil(), m_pending->path());
        QCOMPARE(store.sendPending(), QString());
        QCOMPARE(store.pendingCount(), 0);

        QSet<QString> stored;
        const int total = serverCount();
        {
            ResultsConnection c;
            QCOMPARE(c.openServer(teacher()), QString());
            QSqlQuery q(c.database());
            QVERIFY(q.exec(QStringLiteral("SELECT \"Название теста\" FROM \"Base\"")));
            while (q.next())
                stored.insert(q.value(0).toString());
        }
        // no duplicate, and every confirmed record is there
        QCOMPARE(int(stored.size()), total);
        for (const QString &title : std::as_const(confirmed))
            QVERIFY2(stored.contains(title), qPrintable(title));
        // nothing beyond what the writer had begun
        QVERIFY(total <= confirmed.size() + 1);
    }

    void pupilsCannotReadChangeOrDelete()
    {
        ResultsServer store(pupil(), m_pending->path());
        QCOMPARE(store.append(record(QStringLiteral("a"))), QString());
        ResultsConnection c;
        QCOMPARE(store.open(c), QString());
        ResultsBrowser browser(c.database());
        QVERIFY(!browser.first().isEmpty());
        QVERIFY2(
            ResultsServer::explain(browser.lastError()).contains(QStringLiteral("нет на это прав")),
            qPrintable(browser.lastError().text()));
        QSqlQuery q(c.database());
        QVERIFY(!q.exec(QStringLiteral("DELETE FROM \"Base\"")));
        QVERIFY(!q.exec(QStringLiteral("UPDATE \"Base\" SET \"Результат\" = 'x'")));
        QVERIFY(!q.exec(QStringLiteral("UPDATE \"Base\" SET \"stored_at\" = now()")));
        QCOMPARE(serverCount(), 1);
        QString tried;
        QCOMPARE(ResultsServer::tryConnection(pupil(), &tried), QString());
        QVERIFY2(tried.contains(QStringLiteral("только сохранять")), qPrintable(tried));
    }

    void teacherEditsAndDeletesTheRecordShown()
    {
        ResultsServer store(pupil(), m_pending->path());
        for (const char *n : {"a", "b", "c"})
            QCOMPARE(store.append(record(QString::fromLatin1(n))), QString());
        ResultsConnection c;
        QCOMPARE(ResultsServer(teacher(), m_pending->path()).open(c), QString());
        ResultsBrowser browser(c.database());
        QCOMPARE(browser.first(), QString());
        QCOMPARE(browser.next(), QString());
        QCOMPARE(browser.record().pupilName, QStringLiteral("b"));
        QCOMPARE(browser.setResult(QStringLiteral("исправлено")), ResultsBrowser::Change::Done);
        QCOMPARE(browser.next(), QString());
        QCOMPARE(store.append(record(QStringLiteral("d"))), QString());
        QCOMPARE(browser.deleteRecord(), ResultsBrowser::Change::Done);
        // the record that followed: the one a pupil wrote meanwhile
        QCOMPARE(browser.record().pupilName, QStringLiteral("d"));
        QCOMPARE(browser.last(), QString());
        QCOMPARE(browser.previous(), QString());
        QCOMPARE(browser.record().result, QStringLiteral("исправлено"));
        QCOMPARE(
            m_pg->value(QStringLiteral("SELECT string_agg(\"Фамилия и имя\" || '=' || "
                                       "\"Результат\", ',' ORDER BY stored_at) FROM \"Base\""))
                .toString(),
            QStringLiteral("a=Работа выполнена на 66%,b=исправлено,d=Работа выполнена на 66%"));
    }

    void answersTravelWithTheirRecordAndTheSummaryReadsThem()
    {
        ResultsServer store(pupil(), m_pending->path());
        ResultRecord withAnswers = record(QStringLiteral("с ответами"));
        withAnswers.answers = {{1, 2, true}, {2, 4, false}, {3, 1, true}};
        QCOMPARE(store.append(withAnswers), QString());
        QCOMPARE(store.append(record(QStringLiteral("без ответов"))), QString());
        // pupils only add answers
        {
            ResultsConnection c;
            QCOMPARE(store.open(c), QString());
            QVERIFY(!QSqlQuery(c.database()).exec(QStringLiteral("SELECT * FROM \"Answers\"")));
            QVERIFY(!QSqlQuery(c.database()).exec(QStringLiteral("DELETE FROM \"Answers\"")));
        }

        ServerResultsSource source(teacher(), m_pending->path());
        QList<SummaryRecord> records;
        QCOMPARE(source.readRecords(&records), QString());
        QCOMPARE(records.size(), 2);
        QCOMPARE(records[0].fields.pupilName, QStringLiteral("с ответами"));
        QVERIFY(records[0].stored.isValid());
        QVERIFY(qAbs(records[0].stored.secsTo(QDateTime::currentDateTime())) < 60);
        QHash<QString, AnswerMarks> answers;
        QCOMPARE(source.readAnswers(withAnswers.testTitle, &answers), QString());
        QCOMPARE(answers.keys(), QStringList{records[0].key});
        const AnswerMarks &back = answers.value(records[0].key);
        QCOMPARE(back.size(), 3);
        QCOMPARE(back[1].question, 2);
        QCOMPARE(back[1].variant, 4);
        QVERIFY(!back[1].right && back[2].right);

        // deleting the record takes its answers along
        ResultsConnection c;
        QCOMPARE(ResultsServer(teacher(), m_pending->path()).open(c), QString());
        ResultsBrowser browser(c.database());
        QCOMPARE(browser.first(), QString());
        QCOMPARE(browser.deleteRecord(), ResultsBrowser::Change::Done);
        QCOMPARE(m_pg->value(QStringLiteral("SELECT count(*) FROM \"Answers\"")).toInt(), 0);
    }

    // The summary's local times across a change of the clocks (the zone is
    // asked once per quarter hour), and records stored at one instant in the
    // order of their keys.
    void summaryTimesAcrossAZoneChange()
    {
        const QByteArray zone = qgetenv("TZ");
        const auto back = qScopeGuard([&] {
            if (zone.isNull())
                qunsetenv("TZ");
            else
                qputenv("TZ", zone);
            tzset();
        });
        qputenv("TZ", "Europe/Berlin");
        tzset();
        // the clocks went forward at 01:00 UTC on 29 March 2026
        QCOMPARE(m_pg->superuser(QStringLiteral(
                     "INSERT INTO \"Base\" (\"Фамилия и имя\", record_key, stored_at) VALUES "
                     "('после', 'ffffffff-0000-0000-0000-000000000000', '2026-03-29 01:00:00+00'),"
                     "('до', '00000000-0000-0000-0000-000000000001', '2026-03-29 00:59:59+00'),"
                     "('после, второй ключ', '0000000f-0000-0000-0000-000000000000', "
                     "'2026-03-29 01:00:00+00')")),
                 QString());
        ServerResultsSource source(teacher(), m_pending->path());
        QList<SummaryRecord> records;
        QCOMPARE(source.readRecords(&records), QString());
        QCOMPARE(records.size(), 3);
        QStringList names;
        for (const SummaryRecord &r : records)
            names << r.fields.pupilName;
        QCOMPARE(names, (QStringList{"до", "после, второй ключ", "после"}));
        QCOMPARE(records[0].stored.offsetFromUtc(), 3600);
        QCOMPARE(records[0].stored.time(), QTime(1, 59, 59));
        QCOMPARE(records[1].stored.offsetFromUtc(), 7200);
        QCOMPARE(records[1].stored.time(), QTime(3, 0));
        QCOMPARE(records[1].stored.date(), QDate(2026, 3, 29));
    }

    // A database without the script: its owner's Velmora makes the table; a
    // user who may not is told what is missing, and the record waits.
    void theTableIsMadeWhereTheUserMay()
    {
        if (m_pg->value(QStringLiteral("SELECT count(*) FROM pg_database WHERE datname = 'fresh'"))
                .toInt() == 0)
            QCOMPARE(m_pg->superuser(QStringLiteral("CREATE DATABASE fresh"),
                                     QStringLiteral("postgres")),
                     QString());
        QTemporaryDir other;
        ResultsServer pupils(m_pg->connection(QStringLiteral("pupil"), QStringLiteral("fresh")),
                             other.path());
        const QString refused = pupils.append(record(QStringLiteral("ждёт")));
        QVERIFY2(refused.contains(QStringLiteral("нет таблицы")), qPrintable(refused));
        QCOMPARE(pupils.pendingCount(), 1);
        // not even where the server would let it
        QCOMPARE(m_pg->superuser(QStringLiteral("GRANT CREATE ON SCHEMA public TO pupil"),
                                 QStringLiteral("fresh")),
                 QString());
        QVERIFY(!pupils.append(record(QStringLiteral("ждёт"))).isEmpty());
        QCOMPARE(pupils.pendingCount(), 2);

        ResultsServer owner(m_pg->connection(QStringLiteral("postgres"), QStringLiteral("fresh")),
                            m_pending->path());
        QCOMPARE(owner.append(record(QStringLiteral("владелец"))), QString());
        QCOMPARE(m_pg->superuser(QStringLiteral("GRANT INSERT ON \"Base\" TO pupil"),
                                 QStringLiteral("fresh")),
                 QString());
        int sent = 0;
        QCOMPARE(pupils.sendPending(&sent), QString());
        QCOMPARE(sent, 2);
        QCOMPARE(pupils.pendingCount(), 0);
    }

    // A test may have 90000 questions: its record is far larger than any
    // small read, and is sent and stored whole.
    void aRecordOfALongTestArrivesWhole()
    {
        ResultRecord r = record(QStringLiteral("длинный тест"));
        r.key = resultstable::newKey();
        for (int q = 1; q <= 90000; ++q)
            r.answers.append({q, q % 4 + 1, q % 3 == 0});
        ResultsServer store(pupil(), m_pending->path());
        QCOMPARE(store.pending().add(r), QString());
        QVERIFY(QFileInfo(store.pending().entries().value(0).file).size() > (1 << 20));
        int sent = 0;
        QCOMPARE(store.sendPending(&sent), QString());
        QCOMPARE(sent, 1);
        QCOMPARE(store.pendingCount(), 0);
        QCOMPARE(m_pg->value(QStringLiteral("SELECT count(*) || ' ' || sum(question::bigint) || ' "
                                            "' || count(*) FILTER (WHERE \"right\") FROM "
                                            "\"Answers\""))
                     .toString(),
                 QStringLiteral("90000 4050045000 30000"));
    }

    // A line that stops answering after the connection was made (a proxy
    // that stops forwarding): the pupil is told within the pupil's wait, the
    // store closes within its close bound, and the teacher's reading ends in
    // a message within the exchange bound. The records wait.
    void aDeadLineHoldsNothingWithoutBound()
    {
        TcpForwarder line(m_pg->port());
        QVERIFY(line.port() > 0);
        const auto through = [&](const char *user) {
            return QStringLiteral("host=127.0.0.1 port=%1 dbname=velmora user=%2")
                .arg(line.port())
                .arg(QLatin1String(user));
        };
        ResultsConnection teacherLine;
        QCOMPARE(ResultsServer(through("teacher"), m_pending->path()).open(teacherLine), QString());
        ResultsBrowser browser(teacherLine.database());
        QElapsedTimer timer;
        {
            ResultsServer store(through("pupil"), m_pending->path());
            QCOMPARE(store.append(record(QStringLiteral("до обрыва"))), QString());
            QCOMPARE(browser.first(), QString());

            line.freeze();
            timer.start();
            const QString told = store.append(record(QStringLiteral("после обрыва")));
            QVERIFY2(told.startsWith(QStringLiteral("Сервер результатов сейчас недоступен")),
                     qPrintable(told));
            QVERIFY2(timer.elapsed() < 3000, qPrintable(QString::number(timer.elapsed())));
            QCOMPARE(store.pendingCount(), 1);
            timer.restart();
        }
        QVERIFY2(timer.elapsed() < 4000, qPrintable(QString::number(timer.elapsed())));
        timer.restart();
        QVERIFY(!browser.next().isEmpty());
        QVERIFY2(timer.elapsed() < serverline::kExchangeBound + 3000,
                 qPrintable(QString::number(timer.elapsed())));
        QCOMPARE(serverCount(), 1);
        QCOMPARE(PendingResults(m_pending->path()).count(), 1);
    }

    void aPasswordIsRefusedFromEveryOrigin_data()
    {
        QTest::addColumn<int>("origin");
        QTest::addColumn<QString>("form");
        const QList<std::pair<const char *, ResultsServerSetting::Origin>> origins{
            {"environment", ResultsServerSetting::Origin::Environment},
            {"user", ResultsServerSetting::Origin::User},
            {"system", ResultsServerSetting::Origin::System}};
        // {pupil}: the pupil's own connection; {where}: the cluster as URI parameters
        const QStringList forms{
            QStringLiteral("{pupil} password=secret"), QStringLiteral("{pupil} password = 'a b'"),
            QStringLiteral("postgresql://pupil:secret@/velmora?{where}"),
            QStringLiteral("postgresql:///velmora?{where}&user=pupil&password=x"),
            QStringLiteral("postgresql:///velmora?{where}&user=pupil&pass%77ord=x")};
        const QStringList names{"key=value", "quoted", "URI user", "URI query", "URI encoded"};
        for (const auto &[name, origin] : origins)
            for (int f = 0; f < forms.size(); ++f)
                QTest::addRow("%s, %s", name, qPrintable(names.at(f)))
                    << int(origin) << forms.at(f);
    }

    // A setting with a password is never used, wherever it comes from: the
    // record waits, and the teacher's window says why. Without the password
    // each string would reach the server.
    void aPasswordIsRefusedFromEveryOrigin()
    {
        QFETCH(int, origin);
        QFETCH(QString, form);
        const QString text =
            QString(form)
                .replace(QStringLiteral("{pupil}"), pupil())
                .replace(QStringLiteral("{where}"),
                         QStringLiteral("host=%1&port=%2").arg(m_pg->folder()).arg(m_pg->port()));
        TempSettings settings;
        QTemporaryDir system;
        QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope, system.path());
        qunsetenv(ResultsServer::environmentVariable());
        const auto back = qScopeGuard([] { qunsetenv(ResultsServer::environmentVariable()); });
        switch (ResultsServerSetting::Origin(origin)) {
        case ResultsServerSetting::Origin::Environment:
            qputenv(ResultsServer::environmentVariable(), text.toUtf8());
            break;
        case ResultsServerSetting::Origin::User:
            QCOMPARE(WriteSetting(QStringLiteral("Options"), QStringLiteral("ResultsServer"), text),
                     QString());
            break;
        default:
            QSettings(QSettings::SystemScope, QStringLiteral("Velmora"))
                .setValue(QStringLiteral("Results/Server"), text);
        }
        const ResultsServerSetting setting = ResultsServer::setting();
        QCOMPARE(int(setting.origin), origin);
        QVERIFY(setting.refused.contains(QStringLiteral("есть пароль")));

        ResultsServer store(setting.connection, m_pending->path());
        QVERIFY(!store.append(record(QStringLiteral("ждёт"))).isEmpty());
        QVERIFY(store.keptPending());
        QCOMPARE(store.pendingCount(), 1);
        QCOMPARE(store.sendPending(), store.append(record(QStringLiteral("ждёт"))));
        ResultsConnection c;
        QVERIFY(store.open(c).contains(QStringLiteral("есть пароль")));
        QVERIFY(!c.isOpen());
        QCOMPARE(serverCount(), 0);
    }

    // A damaged key, a value the server will not take and a file that cannot
    // be read, between good records: the good ones arrive, the others are set
    // aside with their reasons, never deleted, and never sent again.
    void aRefusedRecordDoesNotHoldUpTheOthers()
    {
        const PendingResults waiting(m_pending->path());
        const auto add = [&](const QString &name, const QString &key) {
            ResultRecord r = record(name);
            r.key = key;
            QCOMPARE(waiting.add(r), QString());
            QThread::msleep(2); // in this order
        };
        add(QStringLiteral("первый"), resultstable::newKey());
        add(QStringLiteral("ключ испорчен"), QStringLiteral("not-a-uuid"));
        {
            QFile broken(m_pending->filePath(QStringLiteral("000000000000001-x.rec")));
            QVERIFY(broken.open(QIODevice::WriteOnly));
            broken.write("{\"key\": \"abc\", \"pupilName\": ");
        }
        add(QStringLiteral("третий"), resultstable::newKey());
        QCOMPARE(m_pg->superuser(QStringLiteral("ALTER TABLE \"Base\" ADD CONSTRAINT no_test "
                                                "CHECK (\"Фамилия и имя\" <> 'отвергнут')")),
                 QString());
        const auto drop = qScopeGuard([&] {
            (void)m_pg->superuser(QStringLiteral("ALTER TABLE \"Base\" DROP CONSTRAINT no_test"));
        });
        add(QStringLiteral("отвергнут"), resultstable::newKey());
        add(QStringLiteral("последний"), resultstable::newKey());

        ResultsServer store(pupil(), m_pending->path());
        int sent = 0;
        QCOMPARE(store.sendPending(&sent), QString());
        QCOMPARE(sent, 3);
        QCOMPARE(store.pendingCount(), 0);
        QCOMPARE(m_pg->value(QStringLiteral("SELECT string_agg(\"Фамилия и имя\", ',' ORDER BY "
                                            "stored_at) FROM \"Base\""))
                     .toString(),
                 QStringLiteral("первый,третий,последний"));
        const QList<PendingResults::Refused> aside = store.refusedRecords();
        QCOMPARE(aside.size(), 3);
        QStringList reasons;
        for (const PendingResults::Refused &r : aside) {
            QVERIFY(QFileInfo(r.file).size() > 0);
            reasons << r.reason;
        }
        QVERIFY2(reasons.at(0).contains(QStringLiteral("повреждён")), qPrintable(reasons.at(0)));
        QVERIFY2(reasons.at(1).contains(QStringLiteral("uuid")), qPrintable(reasons.at(1)));
        QVERIFY2(reasons.at(2).contains(QStringLiteral("no_test")), qPrintable(reasons.at(2)));
        // nothing left to send, and the set-aside files stay where they are
        QCOMPARE(store.sendPending(&sent), QString());
        QCOMPARE(sent, 0);
        QCOMPARE(store.refusedRecords().size(), 3);

        // the pupil whose own record is refused is told so, not that it was stored
        ResultRecord own = record(QStringLiteral("отвергнут"));
        const QString told = store.append(own);
        QVERIFY2(told.startsWith(QStringLiteral("Сервер результатов не принял результат")),
                 qPrintable(told));
        QVERIFY(store.keptPending());
        QCOMPARE(store.refusedRecords().size(), 4);
    }

    void theCheckNamesEveryRightStoringNeeds_data()
    {
        QTest::addColumn<QString>("revoke");
        QTest::addColumn<QString>("named");
        QTest::newRow("no answers") << QStringLiteral("INSERT ON \"Answers\"")
                                    << QStringLiteral("ответы в таблицу «Answers»");
        QTest::newRow("no key column") << QStringLiteral("INSERT (record_key) ON \"Base\"")
                                       << QStringLiteral("результаты в таблицу «Base»");
    }

    void theCheckNamesEveryRightStoringNeeds()
    {
        QFETCH(QString, revoke);
        QFETCH(QString, named);
        QCOMPARE(m_pg->superuser(QStringLiteral("REVOKE %1 FROM velmora_pupil").arg(revoke)),
                 QString());
        const auto grant = qScopeGuard([&] {
            (void)m_pg->superuser(QStringLiteral("GRANT %1 TO velmora_pupil").arg(revoke));
        });
        QString works;
        const QString told = ResultsServer::tryConnection(pupil(), &works);
        QVERIFY2(told.contains(named), qPrintable(told));
        QCOMPARE(works, QString());
    }

    // What one pupil with a role's password can do: not read what others
    // send (the statement text holds no value), and not stop the role from
    // storing by changing its defaults.
    void noPupilsDataInWhatTheServerShowsAndNoDefaultStopsStoring()
    {
        for (const char *set : {"default_transaction_read_only = on", "search_path = nowhere",
                                "statement_timeout = 1", "idle_in_transaction_session_timeout = 1"})
            QCOMPARE(
                m_pg->superuser(QStringLiteral("ALTER ROLE pupil SET %1").arg(QLatin1String(set))),
                QString());
        const auto reset = qScopeGuard(
            [&] { (void)m_pg->superuser(QStringLiteral("ALTER ROLE pupil RESET ALL")); });

        const QString secret = QStringLiteral("Тайнов Секрет");
        std::atomic<bool> done{false};
        std::atomic<int> failures{0};
        std::thread writer([&] {
            ResultsServer store(pupil(), m_pending->path());
            for (int i = 0; i < 300; ++i) {
                ResultRecord r = record(secret, QString::number(i));
                r.answers = {{1, 2, true}, {2, 3, false}};
                if (!store.append(r).isEmpty())
                    ++failures;
            }
            done = true;
        });
        QSet<QString> seen;
        while (!done) {
            const QString query =
                m_pg->value(QStringLiteral("SELECT string_agg(query, ' | ') FROM "
                                           "pg_stat_activity WHERE usename = 'pupil'"))
                    .toString();
            if (!query.isEmpty())
                seen.insert(query);
        }
        writer.join();
        QCOMPARE(failures.load(), 0);
        QCOMPARE(serverCount(), 300);
        bool sawInsert = false;
        for (const QString &q : std::as_const(seen)) {
            QVERIFY2(!q.contains(secret) && !q.contains(QStringLiteral("Математика")),
                     qPrintable(q));
            sawInsert = sawInsert || q.contains(QStringLiteral("INSERT"));
        }
        QVERIFY(sawInsert);
    }

    // The tables Velmora makes where it may are the ones the shipped script
    // makes: columns, types, defaults, keys and indexes.
    void theProgramMakesTheScriptsTables()
    {
        for (const char *name : {"made_by_program", "made_by_script"}) {
            if (m_pg->value(QStringLiteral("SELECT count(*) FROM pg_database WHERE datname = "
                                           "'%1'")
                                .arg(QLatin1String(name)))
                    .toInt() == 0)
                QCOMPARE(
                    m_pg->superuser(QStringLiteral("CREATE DATABASE %1").arg(QLatin1String(name)),
                                    QStringLiteral("postgres")),
                    QString());
        }
        QCOMPARE(m_pg->superuser(PgCluster::scriptText(QStringLiteral(VELMORA_SERVER_SCHEMA)),
                                 QStringLiteral("made_by_script")),
                 QString());
        ResultsServer owner(
            m_pg->connection(QStringLiteral("postgres"), QStringLiteral("made_by_program")),
            m_pending->path());
        QCOMPARE(owner.append(record(QStringLiteral("владелец"))), QString());
        const QString describe = QStringLiteral(
            "SELECT string_agg(d, E'\\n' ORDER BY d) FROM ("
            "SELECT c.table_name || '.' || c.column_name || ' ' || c.data_type || ' ' || "
            "c.is_nullable || ' ' || coalesce(c.column_default, '-') AS d FROM "
            "information_schema.columns c WHERE c.table_schema = 'public' UNION ALL "
            "SELECT conrelid::regclass || ' ' || pg_get_constraintdef(oid) FROM pg_constraint "
            "WHERE connamespace = 'public'::regnamespace UNION ALL "
            "SELECT indexdef FROM pg_indexes WHERE schemaname = 'public') t");
        const QString program = m_pg->value(describe, QStringLiteral("made_by_program")).toString();
        QVERIFY(program.contains(QStringLiteral("Answers.right boolean NO")));
        QCOMPARE(program, m_pg->value(describe, QStringLiteral("made_by_script")).toString());
    }

    // The shipped script makes one role per computer in the pupils' group,
    // with a password file of its own (owner only); run again, it keeps it.
    void theRolesScriptMakesOneRolePerComputer()
    {
        QTemporaryDir out;
        const QString script = QFileInfo(QStringLiteral(VELMORA_SERVER_SCHEMA))
                                   .dir()
                                   .filePath(QStringLiteral("velmora-server-roles"));
        const auto run = [&](const QStringList &names) {
            QProcess p;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("PGHOST"), m_pg->folder());
            env.insert(QStringLiteral("PGPORT"), QString::number(m_pg->port()));
            env.insert(QStringLiteral("PGUSER"), QStringLiteral("postgres"));
            p.setProcessEnvironment(env);
            p.setProcessChannelMode(QProcess::MergedChannels);
            p.start(QStringLiteral("/bin/sh"),
                    QStringList{script, QStringLiteral("-h"), QStringLiteral("school-db"),
                                QStringLiteral("-o"), out.path()} +
                        names);
            p.waitForFinished(30000);
            return p.exitCode() == 0 ? QString() : QString::fromUtf8(p.readAll());
        };
        QCOMPARE(run({QStringLiteral("room12-pc01"), QStringLiteral("room12-pc02")}), QString());
        QCOMPARE(m_pg->value(QStringLiteral("SELECT string_agg(m.rolname, ',' ORDER BY m.rolname) "
                                            "FROM pg_auth_members a JOIN pg_roles m ON m.oid = "
                                            "a.member JOIN pg_roles g ON g.oid = a.roleid WHERE "
                                            "g.rolname = 'velmora_pupil' AND m.rolname LIKE "
                                            "'room12%'"))
                     .toString(),
                 QStringLiteral("room12-pc01,room12-pc02"));
        QFile line(out.filePath(QStringLiteral("room12-pc01.pgpass")));
        QVERIFY(line.open(QIODevice::ReadOnly));
        const QByteArray first = line.readAll();
        QVERIFY2(first.startsWith("school-db:*:velmora:room12-pc01:") && first.size() > 40,
                 first.constData());
        QCOMPARE(line.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
                 QFileDevice::Permissions());
        // a name that is no plain role name never reaches the server
        QVERIFY(!run({QStringLiteral("x\"; DROP TABLE \"Base\"; --")}).isEmpty());
        QCOMPARE(run({QStringLiteral("room12-pc01")}), QString());
        line.seek(0);
        QCOMPARE(line.readAll(), first);
        ResultsServer computer(m_pg->connection(QStringLiteral("room12-pc01")), m_pending->path());
        QCOMPARE(computer.append(record(QStringLiteral("с пк 01"))), QString());
        QCOMPARE(serverCount(), 1);
    }

    void connectionFailuresAreNamed_data()
    {
        QTest::addColumn<QString>("connection");
        QTest::addColumn<QString>("message");
        QTest::newRow("no such database")
            << QStringLiteral("nodb") << QStringLiteral("На сервере нет такой базы данных.");
        QTest::newRow("no password for a user who needs one")
            << QStringLiteral("pwuser") << QStringLiteral("Сервер не принял пароль.");
        QTest::newRow("unknown user")
            << QStringLiteral("nobodyknows") << QStringLiteral("Нет прав на подключение");
        QTest::newRow("no server there")
            << QStringLiteral("noserver") << QStringLiteral("Сервер результатов недоступен");
        QTest::newRow("garbled string") << QStringLiteral("host=a dbname")
                                        << QStringLiteral("Строка подключения записана неверно");
        QTest::newRow("unknown service")
            << QStringLiteral("nosuchservice") << QStringLiteral("Такой службы нет");
        QTest::newRow("password in the string")
            << QStringLiteral("host=a password=secret")
            << QStringLiteral("В строке подключения есть пароль");
        QTest::newRow("password in a URL") << QStringLiteral("postgresql://u:secret@host/db")
                                           << QStringLiteral("В строке подключения есть пароль");
    }

    void connectionFailuresAreNamed()
    {
        QFETCH(QString, connection);
        QFETCH(QString, message);
        if (connection == QLatin1String("nodb"))
            connection = m_pg->connection(QStringLiteral("teacher"), QStringLiteral("nodb"));
        else if (connection == QLatin1String("pwuser") ||
                 connection == QLatin1String("nobodyknows"))
            connection = m_pg->connection(connection);
        else if (connection == QLatin1String("noserver"))
            connection =
                QStringLiteral("host=%1 port=1 dbname=velmora user=teacher").arg(m_pending->path());
        // no password file to fall back on
        qputenv("PGPASSFILE", m_pending->filePath(QStringLiteral("none")).toLocal8Bit());
        qputenv("PGSERVICEFILE", m_pending->filePath(QStringLiteral("none")).toLocal8Bit());
        QString works;
        const QString shown = ResultsServer::tryConnection(connection, &works);
        QVERIFY2(shown.startsWith(message), qPrintable(shown));
        QCOMPARE(works, QString());
    }

    void theSettingComesFromTheEnvironmentTheUserOrTheSystem()
    {
        TempSettings settings;
        QTemporaryDir system;
        QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope, system.path());
        qunsetenv(ResultsServer::environmentVariable());
        QCOMPARE(int(ResultsServer::setting().origin), int(ResultsServerSetting::Origin::None));
        {
            QSettings file(QSettings::SystemScope, QStringLiteral("Velmora"));
            file.setValue(QStringLiteral("Results/Server"), QStringLiteral("service=school"));
        }
        QCOMPARE(ResultsServer::setting().connection, QStringLiteral("service=school"));
        QCOMPARE(WriteSetting(QStringLiteral("Options"), QStringLiteral("ResultsServer"),
                              QStringLiteral("host=mine")),
                 QString());
        QCOMPARE(ResultsServer::setting().connection, QStringLiteral("host=mine"));
        qputenv(ResultsServer::environmentVariable(), "velmora");
        QCOMPARE(ResultsServer::setting().connection, QStringLiteral("velmora"));
        QCOMPARE(int(ResultsServer::setting().origin),
                 int(ResultsServerSetting::Origin::Environment));
        qunsetenv(ResultsServer::environmentVariable());
        // a bare word names a service; the line is bounded unless set, in
        // either form of the string
        const QString bounds = QStringLiteral("connect_timeout=2 keepalives=1 keepalives_idle=5 "
                                              "keepalives_interval=2 keepalives_count=2 "
                                              "tcp_user_timeout=10000");
        QCOMPARE(ResultsServer::connectionString(QStringLiteral("velmora")),
                 QStringLiteral("service=velmora ") + bounds);
        QCOMPARE(ResultsServer::connectionString(QStringLiteral("host=a connect_timeout=5")),
                 QStringLiteral("host=a connect_timeout=5 ") + bounds.mid(18));
        QCOMPARE(
            ResultsServer::connectionString(QStringLiteral("postgresql://h/db?keepalives=0")),
            QStringLiteral("postgresql://h/db?keepalives=0&connect_timeout=2&keepalives_idle=5&"
                           "keepalives_interval=2&keepalives_count=2&tcp_user_timeout=10000"));
    }
};

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc >= 6 && qstrcmp(argv[1], kWriterArg) == 0)
        return runWriter(app.arguments().mid(2));
    tst_resultsserver test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_resultsserver.moc"
