// The results server on a throwaway PostgreSQL: sending once, waiting records,
// access rights, a silent server and killed writers.
#include "pgcluster.h"
#include "results/resultsbrowser.h"
#include "results/resultsserver.h"
#include "results/resultstable.h"
#include "tempsettings.h"
#include "testhelpers.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSet>
#include <QSettings>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

#include <limits>
#include <memory>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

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
            QSKIP("PostgreSQL server binaries or Qt's QPSQL driver are not installed");
        m_pg = std::make_unique<PgCluster>();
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
        ::kill(pid_t(p->processId()), SIGKILL);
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
        // a bare word names a service; the wait is bounded unless set
        QCOMPARE(ResultsServer::connectionString(QStringLiteral("velmora")),
                 QStringLiteral("service=velmora connect_timeout=2"));
        QCOMPARE(ResultsServer::connectionString(QStringLiteral("host=a connect_timeout=5")),
                 QStringLiteral("host=a connect_timeout=5"));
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
