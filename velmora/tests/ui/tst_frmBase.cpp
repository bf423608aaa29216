// The results database window: browsing, editing, deleting, and a file that
// is locked, read-only or cannot be opened.
#include "common/prompt.h"
#include "results/frmBase.h"
#include "results/resultsbrowser.h"
#include "results/resultsdb.h"
#include "shell/frmMain.h"
#include "shell/settingsstore.h"
#include "taking/frmResult.h"
#include "taking/testr.h"
#include "testhelpers.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// The column names of the table are also the object names of the window's boxes, so the same
// string finds the box and names the field.
const QString kName = QStringLiteral("Фамилия и имя");
const QString kResult = QStringLiteral("Результат");

// A missing box gives a marker text instead of an empty string, because deleteDownToEmpty()
// expects an emptied box and would otherwise pass when there is no box at all.
QString boxText(frmBase &w, const QString &field)
{
    auto *box = w.findChild<QLineEdit *>(field);
    return box ? box->text() : QStringLiteral("<no box>");
}

// QVERIFY2 returns from this helper only, so after a missing button the calling test is marked
// failed but still runs on to its next line.
void click(frmBase &w, const char *button)
{
    auto *b = w.findChild<QPushButton *>(QString::fromLatin1(button));
    QVERIFY2(b, button);
    b->click();
}

} // namespace

// Tests write through one ResultsDatabase and read back through another, or through a second
// window, so what they compare has gone through the file and not just through the boxes of the
// window under test.
class tst_frmBase : public QObject
{
    Q_OBJECT

private:
    // The folder TMP points to while a test runs; base.mdb is expected here once the database has
    // been opened.
    std::unique_ptr<QTemporaryDir> m_tmp;
    // Stands for the program folder, where a shipped base.mdb may lie before the first opening.
    std::unique_ptr<QTemporaryDir> m_program;

    std::unique_ptr<QTemporaryDir> m_pending;

    // Builds a new object on the same two folders at each call. Objects made within one test
    // therefore see the same records, while a setting such as the busy timeout stays with the
    // object it was set on.
    ResultsDatabase database() const
    {
        ResultsDatabase db(m_program->path());
        db.setPendingFolder(m_pending->path());
        return db;
    }

    // append() returns an error text that is empty on success, hence the comparison with
    // QString(). Apart from the name the records are alike; browse() spells out the values they
    // carry.
    void fill(const QStringList &names)
    {
        ResultsDatabase db = database();
        for (const QString &n : names)
            QCOMPARE(db.append(record(n)), QString());
    }

private Q_SLOTS:
    void initTestCase() { startWindowTests(); }

    void init()
    {
        qunsetenv("TMP"); // Windows makes temporary folders under TMP: not the last test's
        // make_unique creates the new folder before the assignment destroys the old one. With TMP
        // still naming the old folder, the new one would be made inside it and removed along with
        // it.
        m_tmp = std::make_unique<QTemporaryDir>();
        m_program = std::make_unique<QTemporaryDir>();
        m_pending = std::make_unique<QTemporaryDir>();
        // Set after all three folders exist, so that the program and pending folders lie beside
        // this one and not within it.
        qputenv("TMP", m_tmp->path().toLocal8Bit());
        // The record of messages outlives a test, and several tests compare its exact size.
        Prompt::clearRecord();
    }

    void layout()
    {
        // Nothing has been stored yet, so this is the window as it looks on an empty table.
        frmBase w(database());
        QCOMPARE(w.windowTitle(), QStringLiteral("База данных результатов"));
        QVERIFY(w.findChild<QWidget *>(QStringLiteral("data")));
        QCOMPARE(w.findChild<QPushButton *>(QStringLiteral("cmdDelete"))->text(),
                 QStringLiteral("&Удалить запись"));
        QCOMPARE(w.findChild<QPushButton *>(QStringLiteral("cmdExit"))->text(),
                 QStringLiteral("&Выйти"));
        // only "Результат" can be typed into
        for (const QString &field : ResultsDatabase::fieldNames()) {
            auto *box = w.findChild<QLineEdit *>(field);
            QVERIFY2(box, qPrintable(field));
            // Without a record even "Результат" is read-only, as there is nothing an edit could
            // belong to. That is why the expected value asks hasRecord() besides the field name.
            QCOMPARE(box->isReadOnly(), field != kResult || !w.hasRecord());
            QVERIFY(!box->accessibleName().isEmpty());
        }
        // Enter in the text box must not press delete
        for (auto *b : w.findChildren<QPushButton *>())
            QVERIFY(!b->autoDefault() && !b->isDefault());
    }

    // Read-only boxes look read-only, unlike "Результат", and say so to a
    // screen reader.
    void readOnlyBoxesLookAndReportIt()
    {
        // One record is needed here: on an empty table "Результат" would be read-only too, and
        // there would be no editable box to compare the others with.
        fill({"a"});
        frmBase w(database());
        // A child of a hidden window reports isVisible() as false whatever its own state, so the
        // check of cmdSource at the end means something only once the window is shown.
        w.show();
        auto *result = w.findChild<QLineEdit *>(kResult);
        for (const QString &field : ResultsDatabase::fieldNames()) {
            auto *box = w.findChild<QLineEdit *>(field);
            const bool editable = field == kResult;
            QAccessibleInterface *a = QAccessible::queryAccessibleInterface(box);
            QVERIFY(a);
            // readOnly is a bit field in QAccessible::State; the cast gives QCOMPARE two operands
            // of the same type.
            QCOMPARE(bool(a->state().readOnly), !editable);
            if (!editable)
                QVERIFY2(box->palette().color(QPalette::Base) !=
                             result->palette().color(QPalette::Base),
                         qPrintable(field));
        }
        // without a server, nothing to switch to
        QVERIFY(!w.findChild<QPushButton *>(QStringLiteral("cmdSource"))->isVisible());
    }

    // The texts in "shown" stand in the order of ResultsDatabase::fieldNames(), since the test
    // collects the boxes in that order and compares the two lists whole.
    void finishedRunIsStoredAndShown_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("right");
        QTest::addColumn<QStringList>("shown"); // the seven boxes

        // 2 of 3 is 66.67 percent, and the fraction is cut off, not rounded: 66%.
        QTest::newRow("2 of 3") << "results_three.vlm" << 2
                                << QStringList{"Иванов Пётр",
                                               "Планеты",
                                               "Астрономия",
                                               "2",
                                               "0:41:7",
                                               "3",
                                               "Работа выполнена на 66%"};
        // The question count is kept as the text written in the test file, so its box shows "012",
        // while the percentage takes it as the number 12: 12 right of 12 gives 100%.
        QTest::newRow("count written 012")
            << "results_zeros.vlm" << 12
            << QStringList{"Иванов Пётр", "Таблица умножения",       "Арифметика", "12", "0:41:7",
                           "012",         "Работа выполнена на 100%"};
    }

    // Follows a result along its whole way: testr builds the view, frmResult puts it into the
    // store, and a results window on a new store object reads it back.
    void finishedRunIsStoredAndShown()
    {
        QFETCH(QString, file);
        QFETCH(int, right);
        QFETCH(QStringList, shown);
        testr run(QStringLiteral(VELMORA_TEST_DATA "/") + file);
        // Set directly in place of answering questions; BuildResult() works out the percentage
        // from it.
        run.rightCount = right;
        const ResultView view =
            run.BuildResult(QStringLiteral("Иванов Пётр"), QStringLiteral("0:41:7"));
        ResultsDatabase store = database();
        {
            // The inner block destroys the result window before the database is read, so nothing
            // it does on its way out can escape the count below.
            frmResult result(view, &store);
            result.show();
            QTest::keyClick(&result, Qt::Key_Escape);
            QVERIFY(result.stored());
        }
        QCOMPARE(Prompt::shown().size(), 0);

        frmBase w(database());
        // Showing the window and leaving it with Esc must together store the run once, not twice.
        QCOMPARE(w.recordCount(), 1);
        QStringList boxes;
        for (const QString &field : ResultsDatabase::fieldNames())
            boxes << boxText(w, field);
        QCOMPARE(boxes, shown);
    }

    // Each row is a series of clicks on the records a, b, c and the name shown after it. Three
    // times "next" from a goes b, c, c: the ends hold and do not wrap round.
    void browse_data()
    {
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<QString>("shown");

        QTest::newRow("opens at the first") << QStringList{} << "a";
        QTest::newRow("next") << QStringList{"cmdNext"} << "b";
        QTest::newRow("next beyond the last stays")
            << QStringList{"cmdNext", "cmdNext", "cmdNext"} << "c";
        QTest::newRow("last") << QStringList{"cmdLast"} << "c";
        QTest::newRow("last, previous") << QStringList{"cmdLast", "cmdPrevious"} << "b";
        QTest::newRow("previous at the first stays") << QStringList{"cmdPrevious"} << "a";
        QTest::newRow("last, first") << QStringList{"cmdLast", "cmdFirst"} << "a";
    }

    void browse()
    {
        QFETCH(QStringList, buttons);
        QFETCH(QString, shown);
        fill({"a", "b", "c"});
        frmBase w(database());
        for (const QString &b : buttons)
            click(w, qPrintable(b));
        QCOMPARE(boxText(w, kName), shown);
        QCOMPARE(boxText(w, QStringLiteral("Название теста")), QStringLiteral("Дроби"));
        QCOMPARE(boxText(w, QStringLiteral("Тематика теста")), QStringLiteral("Математика"));
        QCOMPARE(boxText(w, QStringLiteral("Количество правельных ответов")), QStringLiteral("2"));
        QCOMPARE(boxText(w, QStringLiteral("Время")), QStringLiteral("1:05:3"));
        QCOMPARE(boxText(w, QStringLiteral("Число вопросов")), QStringLiteral("3"));
        QCOMPARE(boxText(w, kResult), QStringLiteral("Работа выполнена на 66%"));
        // every box shows the beginning of its text
        for (const QString &field : ResultsDatabase::fieldNames())
            QCOMPARE(w.findChild<QLineEdit *>(field)->cursorPosition(), 0);
    }

    // 300 rows are more than Qt's SQL models load in one batch from a driver that reports no row
    // count, so "last" must mean the last stored row and not the last one loaded so far.
    void lastOfALargeTable()
    {
        QStringList names;
        // Numbers as names also reveal the order: sorted as text the last would be "99", in the
        // order of storing it is "300".
        for (int i = 1; i <= 300; ++i)
            names << QString::number(i);
        fill(names);
        frmBase w(database());
        click(w, "cmdLast");
        QCOMPARE(boxText(w, kName), QStringLiteral("300"));
    }

    void editIsKept_data()
    {
        QTest::addColumn<QString>("leave");         // how the edited record is left
        QTest::addColumn<bool>("writtenMeanwhile"); // another run stored a record meanwhile

        QTest::addColumn<bool>("closes");

        // "leave" is the object name of the button to click, except for "esc", which the test
        // turns into a key press.
        QTest::newRow("move on") << "cmdNext" << false << false;
        QTest::newRow("exit button") << "cmdExit" << false << true;
        QTest::newRow("Esc in the box") << "esc" << false << true;
        QTest::newRow("move on after another write") << "cmdFirst" << true << false;
    }

    // The edit is made in b, the middle record, so that the checks on a and c can show it was
    // written to its own row and to no neighbour.
    void editIsKept()
    {
        QFETCH(QString, leave);
        QFETCH(bool, writtenMeanwhile);
        QFETCH(bool, closes);
        fill({"a", "b", "c"});
        {
            frmBase w(database());
            w.show();
            click(w, "cmdNext");
            auto *box = w.findChild<QLineEdit *>(kResult);
            // With the whole text selected, the typed text replaces the old one instead of being
            // inserted into it.
            box->selectAll();
            // typed as one key event carrying Cyrillic text
            QTest::sendKeyEvent(QTest::Press, box, Qt::Key_unknown, QStringLiteral("исправлено"),
                                Qt::NoModifier);
            // A second store object adds a row while the edit is still only in the box; the edit
            // must still find b, and the new row must survive.
            if (writtenMeanwhile)
                fill({"d"});
            if (leave == "esc")
                QTest::keyClick(box, Qt::Key_Escape);
            else
                click(w, qPrintable(leave));
            QCOMPARE(Prompt::shown().size(), 0);
            QCOMPARE(w.isVisible(), !closes);
        }
        // The first window is destroyed by now, so its edit can come only from the database. The
        // count is 4 with the extra row and 3 without: saving an edit updates a row and adds none.
        frmBase again(database());
        QCOMPARE(again.recordCount(), writtenMeanwhile ? 4 : 3);
        QCOMPARE(boxText(again, kResult), QStringLiteral("Работа выполнена на 66%"));
        click(again, "cmdNext");
        QCOMPARE(boxText(again, kName), QStringLiteral("b"));
        QCOMPARE(boxText(again, kResult), QStringLiteral("исправлено"));
        click(again, "cmdNext");
        QCOMPARE(boxText(again, kResult), QStringLiteral("Работа выполнена на 66%"));
    }

    void deleteDownToEmpty()
    {
        ResultsDatabase db = database();
        for (const char *n : {"a", "b"}) {
            ResultRecord r = record(QString::fromLatin1(n));
            // Three answers for each of the two runs give the 2/6 expected below.
            r.answers = {{1, 2, true}, {2, 1, false}, {3, 3, true}};
            QCOMPARE(db.append(r), QString());
        }
        // Counts the rows of the two side tables as "runs/answers" by plain SQL, past the window.
        // If opening fails, the query gets an invalid QSqlDatabase, exec() returns false and the
        // marker comes back. The query is declared after the connection so that it is destroyed
        // first, as Qt wants queries gone before their connection.
        const auto sideRows = [&db]() {
            ResultsConnection c;
            QSqlQuery q(db.open(c).isEmpty() ? c.database() : QSqlDatabase());
            return q.exec(QStringLiteral("SELECT (SELECT count(*) FROM Runs) || '/' || "
                                         "(SELECT count(*) FROM Answers)")) &&
                           q.next()
                       ? q.value(0).toString()
                       : QStringLiteral("<unreadable>");
        };
        QCOMPARE(sideRows(), QStringLiteral("2/6"));
        frmBase w(database());
        click(w, "cmdDelete");
        // After a deletion the window moves to the record that followed the deleted one.
        QCOMPARE(boxText(w, kName), QStringLiteral("b"));
        // the deleted record's time and answers go with it
        QCOMPARE(sideRows(), QStringLiteral("1/3"));
        click(w, "cmdDelete");
        QVERIFY(!w.hasRecord());
        QCOMPARE(boxText(w, kName), QString());
        QVERIFY(w.findChild<QLineEdit *>(kResult)->isReadOnly());
        click(w, "cmdDelete"); // nothing left: silently nothing
        // Covers all three clicks: deleting asks for no confirmation, and on an empty table it
        // gives no message.
        QCOMPARE(Prompt::shown().size(), 0);
        frmBase again(database());
        QCOMPARE(again.recordCount(), 0);
        QCOMPARE(sideRows(), QStringLiteral("0/0"));
    }

    void openingMovesTheShippedFile()
    {
        // a copy shipped in the program folder is moved under TMP and used there
        {
            // The database is created under TMP, so pointing TMP at the program folder for a
            // moment makes fill() leave base.mdb there. TMP must be back before the window opens,
            // or there would be nowhere to move the file to.
            qputenv("TMP", m_program->path().toLocal8Bit());
            fill({"shipped"});
            qputenv("TMP", m_tmp->path().toLocal8Bit());
        }
        frmBase w(database());
        QCOMPARE(boxText(w, kName), QStringLiteral("shipped"));
        QVERIFY(!QFile::exists(m_program->filePath(QStringLiteral("base.mdb"))));
        QVERIFY(QFile::exists(m_tmp->filePath(QStringLiteral("base.mdb"))));
    }

    void lockedDatabaseIsReported_data()
    {
        QTest::addColumn<bool>("deleting"); // else editing "Результат"
        QTest::newRow("edit") << false;
        QTest::newRow("delete") << true;
    }

    void lockedDatabaseIsReported()
    {
        QFETCH(bool, deleting);
        fill({"a", "b"});
        ResultsDatabase db = database();
        // A short wait, so that the refused write comes back quickly. The window is built from
        // this very object; one from database() would not have the setting.
        db.setBusyTimeout(200);
        frmBase w(db);
        auto *box = w.findChild<QLineEdit *>(kResult);
        if (!deleting)
            box->setText(QStringLiteral("исправлено"));

        // another instance holds the database for writing meanwhile
        ResultsConnection other;
        QCOMPARE(database().open(other), QString());
        // In SQLite an exclusive transaction keeps other connections from writing until it ends,
        // so the click below meets a locked database.
        QVERIFY(QSqlQuery(other.database()).exec(QStringLiteral("BEGIN EXCLUSIVE")));
        click(w, deleting ? "cmdDelete" : "cmdNext");
        // The lock must be gone before the second "next", which is expected to write.
        QVERIFY(QSqlQuery(other.database()).exec(QStringLiteral("ROLLBACK")));

        QCOMPARE(Prompt::shown().size(), 1);
        // Looks just for the negation in the message, so the exact wording may change without
        // breaking the test.
        QVERIFY(Prompt::shown().first().text.contains(QStringLiteral(" не ")));
        // nothing is gone: both records are there, the first still current
        // and a typed edit still in its box
        QCOMPARE(w.recordCount(), 2);
        QCOMPARE(boxText(w, kName), QStringLiteral("a"));
        QCOMPARE(boxText(w, kResult), deleting ? QStringLiteral("Работа выполнена на 66%")
                                               : QStringLiteral("исправлено"));
        // once the database is free again, the edit is stored by the next move
        click(w, "cmdNext");
        frmBase again(database());
        QCOMPARE(boxText(again, kResult), deleting ? QStringLiteral("Работа выполнена на 66%")
                                                   : QStringLiteral("исправлено"));
        // Still the one message from the locked attempt: the move after the release reported
        // nothing.
        QCOMPARE(Prompt::shown().size(), 1);
    }

    void openedFromTheMainWindow()
    {
        SetSettingsFolder(m_tmp->filePath(QStringLiteral("settings")));
        fill({"a"});
        {
            frmMain w;
            QString shownName = QStringLiteral("<no results window>");
            // The handler has to be in place before trigger(), which does not return while the
            // modal window is open. It reads the name and then closes the window; if no such
            // window comes up, shownName keeps its marker.
            onModal<frmBase>(this, [&](frmBase *base) {
                shownName = boxText(*base, kName);
                base->close();
            });
            w.findChild<QAction *>(QStringLiteral("mnuResultResult"))->trigger();
            QCOMPARE(shownName, QStringLiteral("a"));

            // the main window's runs store their results here too
            QVERIFY(w.services.store);
            QCOMPARE(w.services.store->append(record(QStringLiteral("b"))), QString());
        }
        // The folder setting outlasts the main window, so it is reset for the tests that follow,
        // after the block has destroyed the window.
        SetSettingsFolder(QString());
        frmBase check(database());
        // "a" from fill() and "b" from the main window's store: both went into the same file.
        QCOMPARE(check.recordCount(), 2);
    }

    void unopenableDatabaseIsReported()
    {
        // A folder occupies the name of the database file, so SQLite cannot open it.
        QVERIFY(QDir().mkdir(m_tmp->filePath(QStringLiteral("base.mdb"))));
        frmBase w(database());
        QVERIFY(!w.hasRecord());
        w.show();
        // The message is waited for, since it need not be there yet when show() returns.
        QTRY_COMPARE(Prompt::shown().size(), 1);
        QCOMPARE(Prompt::shown().first().text, w.openError());
        QVERIFY(w.openError().contains(QStringLiteral("базу данных результатов")));
        click(w, "cmdNext"); // nothing to browse, nothing breaks
        click(w, "cmdDelete");
    }
};

QTEST_MAIN(tst_frmBase)
#include "tst_frmBase.moc"
