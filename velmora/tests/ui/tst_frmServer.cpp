// The results server from the windows: setting it, sending waiting records,
// browsing the server, and what a failure says.
#include "common/prompt.h"
#include "pgcluster.h"
#include "results/frmBase.h"
#include "results/frmServer.h"
#include "results/resultsserver.h"
#include "results/resultstable.h"
#include "shell/frmMain.h"
#include "shell/settingsstore.h"
#include "summary/frmSummary.h"
#include "summary/serversource.h"
#include "taking/frmResult.h"
#include "taking/testr.h"
#include "tcpforwarder.h"
#include "testhelpers.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// First argument that turns this same program into a writing process; main() looks for it before
// any test starts.
const char *const kWriterArg = "--server-writer";
// Used twice over: as object names of the input boxes and, spelled the same, as column names in
// the SQL below.
const QString kName = QStringLiteral("Фамилия и имя");
const QString kResult = QStringLiteral("Результат");

// A pupil's computer writing while the teacher works.
int runWriter(const QStringList &args)
{
    // Arguments in order: connection string, number of records, folder for records that have to
    // wait.
    ResultsServer server(args.at(0), args.at(2));
    for (int i = 0; i < args.at(1).toInt(); ++i) {
        // append() gives text even when it merely keeps the record for later, so exit code 0 means
        // that each record reached the server.
        if (!server.append(record(QStringLiteral("ученик"), QString::number(i))).isEmpty())
            return 1;
    }
    return 0;
}

QString boxText(QWidget &w, const QString &name)
{
    auto *box = w.findChild<QLineEdit *>(name);
    return box ? box->text() : QStringLiteral("<no box>");
}

void click(QWidget &w, const char *button)
{
    auto *b = w.findChild<QPushButton *>(QString::fromLatin1(button));
    // QVERIFY2 leaves just this helper. The calling test is marked as failed but carries on with
    // its next line.
    QVERIFY2(b, button);
    b->click();
}

} // namespace

// Skips the calling test without a server, else empties it. A macro: QSKIP
// and QCOMPARE return only from the function they stand in.
#define NEED_SERVER()                                                                              \
    do {                                                                                           \
        if (!m_pg)                                                                                 \
            QSKIP(PgCluster::unavailableReason());                                                 \
        QCOMPARE(emptyServer(), QString());                                                        \
    } while (false)

// One database cluster serves the whole class, while settings, folders and the message record are
// renewed for every test and data row. The windows are driven through the object names of their
// controls, and the outcome is then read from the windows, the settings, the message record or
// directly by SQL. Tests that use the server open with NEED_SERVER(), which empties the table
// first.
class tst_frmServer : public QObject
{
    Q_OBJECT

private:
    // Null where no server can be run. pupil(), teacher() and emptyServer() use it unchecked, so
    // NEED_SERVER() has to come first in a test that calls them.
    std::unique_ptr<PgCluster> m_pg;
    std::unique_ptr<TempSettings> m_settings;
    std::unique_ptr<QTemporaryDir> m_tmp;
    std::unique_ptr<QTemporaryDir> m_pending;

    // The two roles differ in rights: a pupil may add records but not browse them, a teacher may
    // also browse, correct and delete.
    QString pupil() const { return m_pg->connection(QStringLiteral("pupil")); }
    QString teacher() const { return m_pg->connection(QStringLiteral("teacher")); }
    // The server emptied; "" when there is none to use.
    QString emptyServer() const
    {
        // CASCADE also empties the tables that refer to "Base"; without it PostgreSQL refuses to
        // truncate a referenced table.
        return m_pg->superuser(QStringLiteral("TRUNCATE \"Base\" CASCADE"));
    }
    std::shared_ptr<ResultsServer> server(const QString &connection) const
    {
        // Servers made here share one waiting folder within a test, so what is left waiting
        // through the pupil's connection shows up in the teacher's window.
        return std::make_shared<ResultsServer>(connection, m_pending->path());
    }
    ResultsDatabase local() const
    {
        ResultsDatabase db(m_tmp->path());
        // A folder of its own, so that records waiting for the file and those waiting for the
        // server do not mix.
        db.setPendingFolder(m_pending->filePath(QStringLiteral("local")));
        return db;
    }

private Q_SLOTS:
    void initTestCase()
    {
        startWindowTests();
        qunsetenv(ResultsServer::environmentVariable());
        if (PgCluster::available()) {
            m_pg = std::make_unique<PgCluster>();
            m_pg->enableTcp(); // for the proxy of a dead line
            const QString error = m_pg->start(QStringLiteral(VELMORA_SERVER_SCHEMA));
            // A failure here makes Qt Test leave out the tests of the class, so a schema that does
            // not load is reported once.
            QVERIFY2(error.isEmpty(), qPrintable(error));
        }
    }

    void init()
    {
        m_settings = std::make_unique<TempSettings>();
        // The new folder is made before the assignment below deletes the old one. With TMP still
        // naming the old one, Windows would place the new folder inside it and lose both.
        qunsetenv("TMP"); // Windows makes temporary folders under TMP: not the last test's
        m_tmp = std::make_unique<QTemporaryDir>();
        m_pending = std::make_unique<QTemporaryDir>();
        qputenv("TMP", m_tmp->path().toLocal8Bit());
        // no machine-wide setting from the computer the tests run on
        QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope, m_tmp->path());
        Prompt::clearRecord();
    }

    void cleanup()
    {
        m_settings.reset();
        // Some tests stop the server and do not restart it. This runs after a failed test as well,
        // so the next one finds it up.
        if (m_pg && !m_pg->running())
            QVERIFY(m_pg->startServer());
    }

    void cleanupTestCase() { m_pg.reset(); }

    void menuItemBesideTheResultsDatabase()
    {
        frmMain w;
        auto *menu = w.findChild<QMenu *>(QStringLiteral("mnuResult"));
        QVERIFY(menu);
        const QList<QAction *> actions = menu->actions();
        // indexOf() gives -1 for an action that is missing, and the check below keeps the later
        // at() calls inside the list.
        const auto at = actions.indexOf(w.findChild<QAction *>(QStringLiteral("mnuResultResult")));
        // after the results database and its summary
        QVERIFY(at >= 0 && at + 2 < actions.size());
        QCOMPARE(actions.at(at + 1)->objectName(), QStringLiteral("mnuResultSummary"));
        QAction *server = actions.at(at + 2);
        QCOMPARE(server->objectName(), QStringLiteral("mnuResultServer"));
        QCOMPARE(server->text(), QStringLiteral("Сервер результатов…"));
        QVERIFY(server->isEnabled());
        w.setPupilMode(true);
        QVERIFY(!server->isEnabled());
    }

    void whatFailedIsSaidInTheWindow_data()
    {
        QTest::addColumn<QString>("connection");
        QTest::addColumn<QString>("message");
        QTest::newRow("garbled") << "host=a dbname"
                                 << "Строка подключения записана неверно";
        // A marker, not a connection string: rows are built before init() makes the temporary
        // folder that the real string needs.
        QTest::newRow("no server") << "noserver"
                                   << "Сервер результатов недоступен";
        QTest::newRow("password") << "host=a password=x"
                                  << "В строке подключения есть пароль";
    }

    void whatFailedIsSaidInTheWindow()
    {
        QFETCH(QString, connection);
        QFETCH(QString, message);
        // libpq takes a host that is an absolute path as a folder of sockets. This one is fresh,
        // so nothing answers there and no running server is needed.
        if (connection == QLatin1String("noserver"))
            connection = QStringLiteral("host=%1 port=1 dbname=velmora").arg(m_tmp->path());
        frmServer w;
        w.show();
        auto *box = w.findChild<QLineEdit *>(QStringLiteral("txtConnection"));
        QTest::keyClicks(box, connection);
        click(w, "cmdTry");
        auto *status = w.findChild<QLabel *>(QStringLiteral("lblStatus"));
        QVERIFY2(status->text().startsWith(message), qPrintable(status->text()));
        // a screen reader reads what failed, and every control by its name
        const Announced read = announced(status);
        QVERIFY2(read.name.startsWith(QStringLiteral("Результат проверки: ") + message),
                 qPrintable(read.name));
        QCOMPARE(unnamedControls(&w), QStringList());
        // OK says no to a failed string unless the teacher insists; a
        // password is never stored at all
        Prompt::setNextAnswer(QMessageBox::No);
        // Enter in the box acts as OK. With "No" as the answer the window stays open and nothing
        // is stored.
        QTest::keyClick(box, Qt::Key_Return);
        QVERIFY(w.isVisible());
        QCOMPARE(ReadSetting(QStringLiteral("Options"), QStringLiteral("ResultsServer")),
                 QString());
        Prompt::setNextAnswer(QMessageBox::Yes);
        click(w, "cmdOK");
        // Derived from the expected message: it is true for the third row alone. There even "Yes"
        // leaves the window open and the setting empty, while "host=a dbname" is stored as typed.
        const bool password = message.contains(QStringLiteral("пароль"));
        QCOMPARE(w.isVisible(), password);
        QCOMPARE(ReadSetting(QStringLiteral("Options"), QStringLiteral("ResultsServer")),
                 password ? QString() : connection);
    }

    // From the menu through the real window: a working string is tried and stored.
    void chosenFromTheMenu()
    {
        NEED_SERVER();
        frmMain w;
        QString status = QStringLiteral("<no window>");
        QObject guard;
        // Set up before trigger(), which does not return until the modal window is closed.
        onModal<frmServer>(&guard, [&](frmServer *window) {
            QTest::keyClicks(window->findChild<QLineEdit *>(QStringLiteral("txtConnection")),
                             teacher());
            click(*window, "cmdTry");
            status = window->findChild<QLabel *>(QStringLiteral("lblStatus"))->text();
            click(*window, "cmdOK");
        });
        w.findChild<QAction *>(QStringLiteral("mnuResultServer"))->trigger();
        QVERIFY2(status.startsWith(QStringLiteral("Подключение установлено")), qPrintable(status));
        QCOMPARE(ReadSetting(QStringLiteral("Options"), QStringLiteral("ResultsServer")),
                 teacher());

        // from now on the main window's runs go to the server
        QCOMPARE(w.services.store->append(record(QStringLiteral("через меню"))), QString());
        QCOMPARE(m_pg->value(QStringLiteral("SELECT \"Фамилия и имя\" FROM \"Base\"")).toString(),
                 QStringLiteral("через меню"));

        // and the summary shows the server's records
        QString counted = QStringLiteral("<no window>");
        onModal<QWidget>(&guard, [&](QWidget *window) {
            counted = window->findChild<QLabel *>(QStringLiteral("lblCount"))->text();
            window->close();
        });
        w.findChild<QAction *>(QStringLiteral("mnuResultSummary"))->trigger();
        QCOMPARE(counted, QStringLiteral("Показано записей: 1 из 1"));
    }

    void waitingRecordsAreSentAtTheStart()
    {
        NEED_SERVER();
        QCOMPARE(WriteSetting(QStringLiteral("Options"), QStringLiteral("ResultsServer"), pupil()),
                 QString());
        ResultRecord r = record(QStringLiteral("вчерашний"));
        r.key = resultstable::newKey();
        QCOMPARE(PendingResults().add(r), QString());
        {
            frmMain w; // the store's sending thread sends, and finishes before it closes
        }
        QCOMPARE(PendingResults().count(), 0);
        QCOMPARE(m_pg->value(QStringLiteral("SELECT record_key::text FROM \"Base\"")).toString(),
                 r.key);
    }

    // The teacher deletes and corrects exactly the record shown while pupils'
    // computers keep writing.
    void windowChangesTheRecordShownWhilePupilsWrite()
    {
        NEED_SERVER();
        // Two waiting folders, one here and one for the writer below, as on two computers; neither
        // process can pick up the other's records.
        ResultsServer pupils(pupil(), m_pending->filePath(QStringLiteral("pupils")));
        for (const char *n : {"a", "b", "c"})
            QCOMPARE(pupils.append(record(QString::fromLatin1(n))), QString());

        QProcess writer;
        // A second process with its own connection, so its 300 inserts run alongside the clicks
        // below and not in turns with them.
        writer.start(QCoreApplication::applicationFilePath(),
                     {QString::fromLatin1(kWriterArg), pupil(), QStringLiteral("300"),
                      m_pending->filePath(QStringLiteral("writer"))});
        QVERIFY(writer.waitForStarted());

        frmBase w(server(teacher()), local());
        w.show();
        QVERIFY(w.showsServer());
        QCOMPARE(w.openError(), QString());
        QCOMPARE(boxText(w, kName), QStringLiteral("a"));
        click(w, "cmdNext");
        QCOMPARE(boxText(w, kName), QStringLiteral("b"));
        // Kept because positions are no proof while rows are being added; the SQL below finds the
        // records by key.
        const QString edited = w.currentKey();
        auto *box = w.findChild<QLineEdit *>(kResult);
        box->selectAll();
        // typed as one key event carrying Cyrillic text
        QTest::sendKeyEvent(QTest::Press, box, Qt::Key_unknown, QStringLiteral("исправлено"),
                            Qt::NoModifier);
        // No save button is pressed: leaving the record is what writes the change.
        click(w, "cmdNext");
        QCOMPARE(boxText(w, kName), QStringLiteral("c"));
        const QString deleted = w.currentKey();
        click(w, "cmdDelete");
        QVERIFY(w.currentKey() != deleted);
        click(w, "cmdLast");

        QVERIFY(writer.waitForFinished(60000));
        QCOMPARE(writer.exitCode(), 0);
        QCOMPARE(Prompt::shown().size(), 0);
        // 3 records from the start and 300 from the writer, less the one deleted, make 302.
        QCOMPARE(m_pg->value(QStringLiteral("SELECT count(*) FROM \"Base\"")).toInt(), 302);
        QCOMPARE(m_pg->value(QStringLiteral("SELECT count(*) FROM \"Base\" WHERE record_key = '%1'")
                                 .arg(deleted))
                     .toInt(),
                 0);
        // The names of all records with the new text, joined: a second changed record would give
        // something like "b,ученик".
        QCOMPARE(m_pg->value(QStringLiteral("SELECT string_agg(\"Фамилия и имя\", ',') FROM "
                                            "\"Base\" WHERE \"Результат\" = 'исправлено'"))
                     .toString(),
                 QStringLiteral("b"));
        QCOMPARE(m_pg->value(QStringLiteral("SELECT \"Результат\" FROM \"Base\" WHERE "
                                            "record_key = '%1'")
                                 .arg(edited))
                     .toString(),
                 QStringLiteral("исправлено"));
    }

    void pupilsComputerMayNotBrowse()
    {
        NEED_SERVER();
        QCOMPARE(server(pupil())->append(record(QStringLiteral("a"))), QString());
        frmBase w(server(pupil()), local());
        QVERIFY(!w.hasRecord());
        QVERIFY2(w.openError().contains(QStringLiteral("нет на это прав")),
                 qPrintable(w.openError()));
        w.show();
        // The box comes up from the event loop after show(), so the comparison is repeated until
        // it appears.
        QTRY_COMPARE(Prompt::shown().size(), 1);
    }

    void aKeptResultIsInformationNotAnError_data()
    {
        QTest::addColumn<bool>("canKeep");
        QTest::addColumn<QString>("caption");
        QTest::newRow("kept on this computer") << true << "Информация";
        QTest::newRow("nowhere to keep it") << false << "Ошибка";
    }

    // The pupil closes the result window while the server is away.
    void aKeptResultIsInformationNotAnError()
    {
        QFETCH(bool, canKeep);
        QFETCH(QString, caption);
        NEED_SERVER();
        QString folder = m_pending->filePath(QStringLiteral("kept"));
        if (!canKeep) {
            // A plain file with the folder's name stops the folder from being made, whatever
            // rights the tester has.
            QFile blocker(folder);
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }
        ResultsServer store(pupil(), folder);
        QVERIFY(m_pg->stopServer());
        testr run(QStringLiteral(VELMORA_TEST_DATA "/results_three.vlm"));
        run.rightCount = 2;
        {
            frmResult result(
                run.BuildResult(QStringLiteral("Иванов Пётр"), QStringLiteral("0:41:7")), &store);
            result.show();
            // Closing the window hands the result to the store. The block ends before the checks,
            // so the window is gone by then.
            QTest::keyClick(&result, Qt::Key_Escape);
        }
        QCOMPARE(Prompt::shown().size(), 1);
        QCOMPARE(Prompt::shown().first().caption, caption);
        QCOMPARE(store.pendingCount(), canKeep ? 1 : 0);
    }

    // The teacher sees how many records the server refused, and why; the
    // window's opening sends nothing on its own thread.
    void theWindowShowsWhatTheServerRefused()
    {
        NEED_SERVER();
        const PendingResults pending(m_pending->path());
        ResultRecord bad = record(QStringLiteral("ключ испорчен"));
        // The key cannot be turned into a uuid, so the server turns down the record itself, with
        // the connection in order. sendPending() still reports success, and the record is counted
        // among the refused ones.
        bad.key = QStringLiteral("not-a-uuid");
        QCOMPARE(pending.add(bad), QString());
        QCOMPARE(server(pupil())->sendPending(), QString());
        // Added after the sending, so it is still waiting. Had the opening of the window sent
        // anything, the count of 1 at the end would be 0.
        ResultRecord waiting = record(QStringLiteral("ждёт"));
        waiting.key = resultstable::newKey();
        QCOMPARE(pending.add(waiting), QString());

        frmBase w(server(teacher()), local());
        QCOMPARE(w.openError(), QString());
        const QString caption = w.findChild<QLabel *>(QStringLiteral("lblSource"))->text();
        QVERIFY2(caption.contains(QStringLiteral("Ждут записи на сервер: 1")) &&
                     caption.contains(QStringLiteral("Не приняты сервером: 1")) &&
                     caption.contains(QStringLiteral("uuid")),
                 qPrintable(caption));
        QCOMPARE(pending.count(), 1);
        QCOMPARE(pending.refused().size(), 1);
    }

    // The summary reads on a thread of its own: over a line that answers
    // nothing the window goes on, "Отмена" gives the read up, and the window
    // comes back within the connection's bound.
    void theSummaryStaysLiveOverADeadLine()
    {
        NEED_SERVER();
        TcpForwarder line(m_pg->port());
        line.freeze();
        ServerResultsSource source(
            QStringLiteral("host=127.0.0.1 port=%1 dbname=velmora user=teacher").arg(line.port()),
            m_pending->path());
        int ticks = 0;
        QTimer tick;
        connect(&tick, &QTimer::timeout, this, [&] { ++ticks; });
        tick.start(50);
        bool cancelled = false;
        // Armed before the window is built, because the constructor does not return until the read
        // has ended or been cancelled. It fires from the event loop that runs meanwhile.
        QTimer::singleShot(1000, this, [&] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                auto *dialog = qobject_cast<QProgressDialog *>(w);
                if (dialog && dialog->objectName() == QLatin1String("reading") &&
                    dialog->isVisible()) {
                    // as the teacher does, by its button
                    for (auto *b : dialog->findChildren<QPushButton *>())
                        b->click();
                    cancelled = true;
                }
            }
        });
        QElapsedTimer timer;
        timer.start();
        frmSummary w(source);
        // Cancelled after about 1000 ms, the read has some 3000 ms left to give up its connection.
        QVERIFY2(timer.elapsed() < 4000, qPrintable(QString::number(timer.elapsed())));
        // At 50 ms a tick, one second allows about 20; half of them are enough to show a live
        // event loop on a slow computer.
        QVERIFY2(ticks >= 10, qPrintable(QString::number(ticks)));
        QVERIFY(cancelled);
        QCOMPARE(w.loadError(), QStringLiteral("Чтение записей отменено."));
    }

    // With the server away the window says so, tells how many records wait,
    // and still opens this computer's own file.
    void serverAwayThisComputersFileStillOpens()
    {
        NEED_SERVER();
        {
            // The block closes the file before the window opens it.
            ResultsDatabase file = local();
            QCOMPARE(file.append(record(QStringLiteral("на этом компьютере"))), QString());
        }
        auto away = server(pupil());
        QVERIFY(m_pg->stopServer());
        // The reply speaks of a later sending, so it is not empty although the record has been
        // kept.
        QVERIFY(away->append(record(QStringLiteral("ждёт"))).contains(QStringLiteral("позже")));
        QVERIFY(away->append(record(QStringLiteral("ждёт"))).contains(QStringLiteral("позже")));

        frmBase w(away, local());
        QVERIFY(w.openError().startsWith(QStringLiteral("Сервер результатов недоступен")));
        QVERIFY2(w.findChild<QLabel *>(QStringLiteral("lblSource"))
                     ->text()
                     .contains(QStringLiteral("Ждут записи на сервер: 2")),
                 qPrintable(w.findChild<QLabel *>(QStringLiteral("lblSource"))->text()));
        auto *source = w.findChild<QPushButton *>(QStringLiteral("cmdSource"));
        // The window is not shown in this test, so isVisible() would be false in any case;
        // isHidden() tells whether the button itself was hidden.
        QVERIFY(!source->isHidden());
        source->click();
        QVERIFY(!w.showsServer());
        QCOMPARE(boxText(w, kName), QStringLiteral("на этом компьютере"));
        // the file is only looked at: the waiting records stay for the server
        QCOMPARE(away->pendingCount(), 2);
    }
};

int main(int argc, char *argv[])
{
    // Program name, marker and three arguments make 5, which keeps runWriter() within its list.
    // The check comes first because a process may hold a single application object at a time, and
    // the writer needs no windows.
    if (argc >= 5 && qstrcmp(argv[1], kWriterArg) == 0) {
        QCoreApplication app(argc, argv);
        return runWriter(app.arguments().mid(2));
    }
    QApplication app(argc, argv);
    tst_frmServer test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_frmServer.moc"
