// The access window: entry as a teacher or a pupil, and no other way out.
#include "common/prompt.h"
#include "shell/frmPass.h"
#include "shell/password.h"
#include "shell/settingsstore.h"
#include "tempsettings.h"
#include "testhelpers.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {
// Compared whole with the recorded prompt, so any change of wording in the window has to be made
// here too.
const QString kRefused =
    QStringLiteral("Вы неправильно ввели логин и пароль, попробуйте войти в режиме ученика");
} // namespace

// Each test puts what it needs into the settings, drives a frmPass through its child widgets, and
// then reads visibility, pupilMode() and the recorded prompts. The strings given to findChild()
// have to equal the widgets' object names, because a lookup that finds nothing returns null.
class tst_frmPass : public QObject
{
    Q_OBJECT

private:
    // QtTest calls init() and cleanup() around each data row, so a login or password stored by one
    // row must not reach the next. The row with nothing stored depends on that.
    std::unique_ptr<TempSettings> m_dir;

private Q_SLOTS:
    void initTestCase() { startWindowTests(); }
    void init() { m_dir = freshSettings(); }
    void cleanup() { m_dir.reset(); }

    // The first row and the one with empty boxes over a stored password type the same thing and
    // differ only in the settings: empty boxes let the teacher in only while nothing is stored.
    void entry_data()
    {
        QTest::addColumn<bool>("stored"); // login "Учитель" and password "мел" stored
        QTest::addColumn<bool>("pupil");
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("outcome"); // teacher, pupil or refused

        QTest::newRow("nothing stored, empty boxes")
            << false << false << QString() << QString() << "teacher";
        QTest::newRow("right login and password")
            << true << false << QStringLiteral("Учитель") << QStringLiteral("мел") << "teacher";
        // This row and the next change just the case of the first letter ("Мел" for "мел",
        // "учитель" for "Учитель"), so both fields have to be compared case-sensitively.
        QTest::newRow("wrong password")
            << true << false << QStringLiteral("Учитель") << QStringLiteral("Мел") << "refused";
        QTest::newRow("wrong login")
            << true << false << QStringLiteral("учитель") << QStringLiteral("мел") << "refused";
        QTest::newRow("empty boxes with a stored password")
            << true << false << QString() << QString() << "refused";
        // The pupil box outranks the text boxes: neither wrong text here nor the teacher's right
        // password in the next row changes the outcome.
        QTest::newRow("pupil, whatever is typed")
            << true << true << QStringLiteral("x") << QStringLiteral("y") << "pupil";
        QTest::newRow("pupil with the right password")
            << true << true << QStringLiteral("Учитель") << QStringLiteral("мел") << "pupil";
    }
    void entry()
    {
        QFETCH(bool, stored);
        QFETCH(bool, pupil);
        QFETCH(QString, login);
        QFETCH(QString, typed);
        QFETCH(QString, outcome);
        // WriteSetting() and password::hash() report through the string they return, and the row
        // goes on only when it is empty. The hash itself comes back through the pointer.
        if (stored) {
            QCOMPARE(WriteSetting(QStringLiteral("Options"), QStringLiteral("Login"),
                                  QStringLiteral("Учитель")),
                     QString());
            QString hashed;
            QCOMPARE(password::hash(QStringLiteral("мел"), &hashed), QString());
            // The settings receive the hash, while the window is given the plain text, so the row
            // covers the check of one against the other.
            QCOMPARE(WriteSetting(QStringLiteral("Options"), QStringLiteral("Password"), hashed),
                     QString());
        }

        // The callback holds this counter by reference, so it is declared before the window and
        // outlives it.
        int pupilCalls = 0;
        frmPass window([&] { ++pupilCalls; });
        // show() starts no event loop of its own, unlike exec(), so the test keeps control and can
        // read the window's state straight after the click.
        window.show();
        window.findChild<QLineEdit *>("txtlogin")->setText(login);
        window.findChild<QLineEdit *>("txtPassword")->setText(typed);
        QLineEdit *passwordBox = window.findChild<QLineEdit *>("txtPassword");
        QCOMPARE(passwordBox->echoMode(), QLineEdit::Password);
        // Qt takes the mask character from the style by default; this line pins it to an asterisk.
        // Typing "мел" must display "***", and an empty box displays nothing.
        QCOMPARE(passwordBox->displayText(), QString(typed.size(), u'*'));
        window.findChild<QCheckBox *>("reshim")->setChecked(pupil);
        QTest::mouseClick(window.findChild<QPushButton *>("cmdStart"), Qt::LeftButton);

        // The callback has to run exactly once for a pupil, and not at all for a teacher or a
        // refused entry.
        QCOMPARE(pupilCalls, outcome == "pupil" ? 1 : 0);
        QCOMPARE(window.pupilMode(), outcome == "pupil");
        QCOMPARE(window.isVisible(), outcome == "refused");
        const QList<Prompt::Shown> shown = Prompt::shown();
        if (outcome == "refused") {
            QCOMPARE(shown.size(), 1);
            QCOMPARE(shown.at(0).caption, QStringLiteral("Информация"));
            QCOMPARE(shown.at(0).text, kRefused);
            // The login stays in its box after a refusal, so a retry need not begin from nothing.
            QCOMPARE(window.findChild<QLineEdit *>("txtlogin")->text(), login);
        } else {
            QCOMPARE(shown.size(), 0);
            // Teacher and pupil both end with Accepted. A caller can tell them apart only by
            // pupilMode() or the callback, not by the dialog's result.
            QCOMPARE(window.result(), int(QDialog::Accepted));
        }
    }

    // A refused entry may be retried; Esc and closing do not leave the window.
    void onlyTheEntryButtonLeaves()
    {
        frmPass window({});
        window.show();
        QTest::keyClick(&window, Qt::Key_Escape);
        QVERIFY(window.isVisible());
        window.close();
        QVERIFY(window.isVisible());

        // No password is stored in this test, so "x" is refused while an empty box is accepted.
        // Return in the password box has to act like the entry button both times.
        window.findChild<QLineEdit *>("txtPassword")->setText(QStringLiteral("x"));
        QTest::keyClick(window.findChild<QLineEdit *>("txtPassword"), Qt::Key_Return);
        QVERIFY(window.isVisible());
        window.findChild<QLineEdit *>("txtPassword")->clear();
        QTest::keyClick(window.findChild<QLineEdit *>("txtPassword"), Qt::Key_Return);
        QVERIFY(!window.isVisible());
        // The single prompt belongs to the refused "x"; Esc, the close request and the accepted
        // entry add none.
        QCOMPARE(Prompt::shown().size(), 1);
        QVERIFY(!window.pupilMode());
    }

    // The teacher alone, for discarding a cut-off run: no pupil entry, and Esc declines.
    void confirmTeacher_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("escape");
        QTest::addColumn<bool>("confirmed");
        QTest::newRow("right password") << QStringLiteral("мел") << false << true;
        // A refused click leaves the window open, so Esc is needed to end it, and the answer is
        // then false. In the row after this one the empty text skips the click altogether.
        QTest::newRow("wrong password, then Esc") << QStringLiteral("Мел") << true << false;
        QTest::newRow("Esc at once") << QString() << true << false;
    }
    void confirmTeacher()
    {
        QFETCH(QString, typed);
        QFETCH(bool, escape);
        QFETCH(bool, confirmed);
        QCOMPARE(WriteSetting(QStringLiteral("Options"), QStringLiteral("Login"),
                              QStringLiteral("Учитель")),
                 QString());
        QString hashed;
        QCOMPARE(password::hash(QStringLiteral("мел"), &hashed), QString());
        QCOMPARE(WriteSetting(QStringLiteral("Options"), QStringLiteral("Password"), hashed),
                 QString());
        // Starts as true so that the last check fails if the handler below never runs.
        bool pupilOffered = true;
        // Has to be set up before confirmTeacher() is called, because that call returns only when
        // its window is finished with; the handler does its work while the window is up.
        onModal<frmPass>(this, [&](frmPass *w) {
            pupilOffered = w->findChild<QCheckBox *>("reshim")->isVisible();
            if (!typed.isEmpty()) {
                w->findChild<QLineEdit *>("txtlogin")->setText(QStringLiteral("Учитель"));
                w->findChild<QLineEdit *>("txtPassword")->setText(typed);
                QTest::mouseClick(w->findChild<QPushButton *>("cmdStart"), Qt::LeftButton);
            }
            if (escape)
                QTest::keyClick(w, Qt::Key_Escape);
        });
        QCOMPARE(frmPass::confirmTeacher(nullptr), confirmed);
        QVERIFY(!pupilOffered);
    }
};

QTEST_MAIN(tst_frmPass)
#include "tst_frmPass.moc"
