// The options window: the time and password rules and what it stores.
#include "common/prompt.h"
#include "shell/frmOptions.h"
#include "shell/password.h"
#include "shell/settingsstore.h"
#include "shell/teacheroptions.h"
#include "tempsettings.h"
#include "testhelpers.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {
// Settings section shared by the reads and writes in this file.
const QString kOptions = QStringLiteral("Options");

// Types text character by character, Cyrillic included.
void type(QWidget *widget, const QString &text)
{
    // A digit gets its real key code, so "5" is sent as Key_0 + 5, and a space gets Key_Space.
    // Other characters have no code worth naming and go as Key_unknown; the text of the event
    // carries the character, and that is what a line edit inserts.
    for (const QChar c : text) {
        const int key = c.isDigit() ? Qt::Key_0 + c.digitValue()
                                    : (c == u' ' ? Qt::Key_Space : Qt::Key_unknown);
        QTest::sendKeyEvent(QTest::Press, widget, Qt::Key(key), QString(c), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, widget, Qt::Key(key), QString(c), Qt::NoModifier);
    }
}

// The fallback is a text the window does not store, so a key that was never written can be told
// from one stored as empty or "0".
QString option(const QString &key)
{
    return ReadSetting(kOptions, key, QStringLiteral("<absent>"));
}
} // namespace

class tst_frmOptions : public QObject
{
    Q_OBJECT

private:
    // Holds the temporary settings, not a plain folder. It is renewed for every data row, so
    // "<absent>" in a row means that this row wrote nothing.
    std::unique_ptr<TempSettings> m_dir;

private Q_SLOTS:
    void initTestCase() { startWindowTests(); }
    void init() { m_dir = freshSettings(); }
    void cleanup() { m_dir.reset(); }

    // --- rules ---
    void checkTime_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("check");
        // The enum values travel as int, so the type needs no registration with Qt's meta-type
        // system to serve as a data column.
        const int ok = int(teacheroptions::TimeCheck::Ok);
        const int empty = int(teacheroptions::TimeCheck::Empty);
        const int out = int(teacheroptions::TimeCheck::OutOfRange);
        QTest::newRow("default") << QStringLiteral("2") << ok;
        QTest::newRow("largest") << QStringLiteral("32767") << ok;
        // Seven characters but the value 15: the limit is on the number, not on the length of the
        // text.
        QTest::newRow("leading zeros") << QStringLiteral("0000015") << ok;
        QTest::newRow("empty") << QString() << empty;
        // Zeros are a number below the range, not a missing entry, so the user gets the range
        // message and not the one for an empty box.
        QTest::newRow("zero") << QStringLiteral("000") << out;
        QTest::newRow("one too many") << QStringLiteral("32768") << out;
        // Twenty nines do not fit in 64 bits. A failed conversion must count as out of range and
        // must not wrap round to some accepted number.
        QTest::newRow("far too many") << QStringLiteral("99999999999999999999") << out;
        QTest::newRow("pasted letters") << QStringLiteral("5a") << out;
    }
    void checkTime()
    {
        QFETCH(QString, text);
        QFETCH(int, check);
        QCOMPARE(int(teacheroptions::checkTime(text)), check);
    }

    void passwordConfirmation_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("text");
        // One star stands for one UTF-16 unit of the password, so "мел" gives three. The login is
        // inserted untouched, spaces included: " a " keeps both of its own, and an empty password
        // leaves two spaces in a row after the colon.
        QTest::newRow("three characters")
            << QStringLiteral("мел") << QStringLiteral("Учитель")
            << QStringLiteral("Пароль: *** и логин: Учитель были успешно приняты!");
        QTest::newRow("empty password")
            << QString() << QStringLiteral(" a ")
            << QStringLiteral("Пароль:  и логин:  a  были успешно приняты!");
        // The emoji takes two UTF-16 units, and with the "a" that makes three stars for two
        // visible characters.
        QTest::newRow("character outside the basic plane, as the box shows it")
            << QStringLiteral("a\U0001F600") << QString()
            << QStringLiteral("Пароль: *** и логин:  были успешно приняты!");
    }
    void passwordConfirmation()
    {
        QFETCH(QString, password);
        QFETCH(QString, login);
        QFETCH(QString, text);
        QCOMPARE(teacheroptions::passwordConfirmation(password, login), text);
    }

    // --- window ---
    void load_data()
    {
        QTest::addColumn<QString>("time"); // null: never stored
        QTest::addColumn<QString>("pass");
        QTest::addColumn<QString>("shownTime");
        QTest::addColumn<bool>("ticked");
        // With nothing stored the window shows 2 minutes and access off. Just "1" ticks the box:
        // "2" and a word both count as off.
        QTest::newRow("empty store") << QString() << QString() << QStringLiteral("2") << false;
        QTest::newRow("access on")
            << QStringLiteral("7") << QStringLiteral("1") << QStringLiteral("7") << true;
        QTest::newRow("access off")
            << QStringLiteral("7") << QStringLiteral("0") << QStringLiteral("7") << false;
        QTest::newRow("pass not a number")
            << QStringLiteral("3") << QStringLiteral("да") << QStringLiteral("3") << false;
        QTest::newRow("pass 2") << QStringLiteral("3") << QStringLiteral("2") << QStringLiteral("3")
                                << false;
    }
    void load()
    {
        QFETCH(QString, time);
        QFETCH(QString, pass);
        QFETCH(QString, shownTime);
        QFETCH(bool, ticked);
        if (!time.isNull())
            QCOMPARE(WriteSetting(kOptions, QStringLiteral("Time"), time), QString());
        if (!pass.isNull())
            QCOMPARE(WriteSetting(kOptions, QStringLiteral("Pass"), pass), QString());
        // Login and password are stored in every row, also where access is off. An empty login box
        // in those rows is therefore the effect of "Pass" and not of a missing login.
        QCOMPARE(WriteSetting(kOptions, QStringLiteral("Login"), QStringLiteral("Учитель")),
                 QString());
        QString hashed;
        QCOMPARE(password::hash(QStringLiteral("мел"), &hashed), QString());
        QCOMPARE(WriteSetting(kOptions, QStringLiteral("Password"), hashed), QString());

        frmOptions window;
        QCOMPARE(child<QLineEdit>(window, "txttime")->text(), shownTime);
        QCOMPARE(child<QCheckBox>(window, "password")->isChecked(), ticked);
        QCOMPARE(child<QLineEdit>(window, "txtpassword")->isEnabled(), ticked);
        QCOMPARE(child<QLineEdit>(window, "txtpassword2")->isEnabled(), ticked);
        QCOMPARE(child<QLineEdit>(window, "txtpassword2")->text(),
                 ticked ? QStringLiteral("Учитель") : QString());
        // The password box stays empty even when access is on, because the store holds a hash and
        // there is no password to show.
        QCOMPARE(child<QLineEdit>(window, "txtpassword")->text(), QString());
    }

    void timeBoxTakesOnlyDigits()
    {
        frmOptions window;
        window.show();
        QLineEdit *box = child<QLineEdit>(window, "txttime");
        // The box starts with the default time, which has to go before the typed text can be
        // compared.
        box->clear();
        // Of the five characters "1" and "5" are kept; "ф", the space and "-" are refused with one
        // beep each, which gives 3.
        type(box, QStringLiteral("1ф5 -"));
        QCOMPARE(box->text(), QStringLiteral("15"));
        QCOMPARE(Prompt::beeps(), 3);
        // one event carrying a digit and a letter is dropped whole
        QTest::sendKeyEvent(QTest::Press, box, Qt::Key_7, QStringLiteral("7ж"), Qt::NoModifier);
        QCOMPARE(box->text(), QStringLiteral("15"));
        QCOMPARE(Prompt::beeps(), 4);
        // Editing keys have to pass the digit filter. Backspace turns "15" into "1", Left changes
        // nothing, and the count stays at 4 since neither of them beeps.
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClick(box, Qt::Key_Left);
        QCOMPARE(box->text(), QStringLiteral("1"));
        QCOMPARE(Prompt::beeps(), 4);
    }

    void checkBoxColoursTheBoxes()
    {
        frmOptions window;
        window.show();
        QCheckBox *tick = child<QCheckBox>(window, "password");
        const QColor face = QApplication::palette().color(QPalette::Button);
        const QColor background = QApplication::palette().color(QPalette::Base);
        // If the two colours were equal, the comparisons below would pass whether or not the
        // window changed a palette.
        QVERIFY(face != background);
        QLineEdit *boxes[] = {child<QLineEdit>(window, "txtpassword"),
                              child<QLineEdit>(window, "txtpassword2")};
        for (QLineEdit *box : boxes)
            QCOMPARE(box->palette().color(QPalette::Base), face);
        // Ticking enables both boxes and gives them the normal background; unticking reverses
        // that. The text must outlive the change, so a tick removed by mistake does not cost the
        // user what was typed.
        QTest::mouseClick(tick, Qt::LeftButton);
        for (QLineEdit *box : boxes) {
            QVERIFY(box->isEnabled());
            QCOMPARE(box->palette().color(QPalette::Base), background);
            box->setText(QStringLiteral("kept"));
        }
        QTest::mouseClick(tick, Qt::LeftButton);
        for (QLineEdit *box : boxes) {
            QVERIFY(!box->isEnabled());
            QCOMPARE(box->palette().color(QPalette::Base), face);
            QCOMPARE(box->text(), QStringLiteral("kept"));
        }
    }

    void acceptTime_data()
    {
        QTest::addColumn<bool>("defaults"); // press "По умолчанию" first
        QTest::addColumn<QString>("time");
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("storedTime");
        QTest::addColumn<QString>("storedPass");
        const QString range = QStringLiteral("Время должно быть целым числом минут от 1 до 32767");
        // The row enters 9 and a tick, then presses "По умолчанию". The stored "2" and "0" show
        // that the defaults replaced both before they were accepted.
        QTest::newRow("defaults then accept") << true << QStringLiteral("9") << true << QString()
                                              << QStringLiteral("2") << QStringLiteral("0");
        QTest::newRow("ticked") << false << QStringLiteral("15") << true << QString()
                                << QStringLiteral("15") << QStringLiteral("1");
        QTest::newRow("unticked") << false << QStringLiteral("15") << false << QString()
                                  << QStringLiteral("15") << QStringLiteral("0");
        // A refused time must stop the whole step. "Pass" stays absent too although the box is
        // ticked, so no half of the input is stored.
        QTest::newRow("empty time")
            << false << QString() << true << QStringLiteral("Вы обязательно должны ввести время")
            << "<absent>"
            << "<absent>";
        QTest::newRow("zero minutes") << false << QStringLiteral("0") << true << range << "<absent>"
                                      << "<absent>";
        QTest::newRow("more than the test window holds")
            << false << QStringLiteral("40000") << true << range << "<absent>"
            << "<absent>";
    }
    void acceptTime()
    {
        QFETCH(bool, defaults);
        QFETCH(QString, time);
        QFETCH(bool, ticked);
        QFETCH(QString, message);
        QFETCH(QString, storedTime);
        QFETCH(QString, storedPass);
        // Login and password are set to known values beforehand. This button stores time and
        // access and must leave those two alone, which the end of the test checks.
        QCOMPARE(WriteSetting(kOptions, QStringLiteral("Login"), QStringLiteral("Учитель")),
                 QString());
        QCOMPARE(
            WriteSetting(kOptions, QStringLiteral("Password"), QStringLiteral("$argon2id$kept")),
            QString());

        frmOptions window;
        window.show();
        child<QLineEdit>(window, "txttime")->setText(time);
        child<QCheckBox>(window, "password")->setChecked(ticked);
        if (defaults)
            QTest::mouseClick(child<QPushButton>(window, "cmNow"), Qt::LeftButton);
        QTest::mouseClick(child<QPushButton>(window, "cmdPrin2"), Qt::LeftButton);

        // A null message marks a row that expects no box at all; other rows expect exactly one.
        QCOMPARE(Prompt::shown().size(), message.isNull() ? 0 : 1);
        if (!message.isNull())
            QCOMPARE(Prompt::shown().at(0).text, message);
        QCOMPARE(option(QStringLiteral("Time")), storedTime);
        QCOMPARE(option(QStringLiteral("Pass")), storedPass);
        QCOMPARE(option(QStringLiteral("Login")), QStringLiteral("Учитель"));
        QCOMPARE(option(QStringLiteral("Password")), QStringLiteral("$argon2id$kept"));
        // Accepting does not close the window, whether the time was stored or refused.
        QVERIFY(window.isVisible());
    }

    // The order of questions and variants: off unless stored on; "Принять"
    // stores the boxes as they stand, "По умолчанию" turns both off.
    void orderOptions_data()
    {
        QTest::addColumn<QString>("stored"); // both options; null: never stored
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("tick"); // which box to tick: "questions", "variants", ""
        QTest::addColumn<bool>("defaults");
        QTest::addColumn<QString>("questions");
        QTest::addColumn<QString>("variants");
        QTest::newRow("never stored, accepted") << QString() << false << QString() << false
                                                << QStringLiteral("0") << QStringLiteral("0");
        QTest::newRow("questions ticked") << QString() << false << QStringLiteral("questions")
                                          << false << QStringLiteral("1") << QStringLiteral("0");
        QTest::newRow("variants ticked")
            << QStringLiteral("0") << false << QStringLiteral("variants") << false
            << QStringLiteral("0") << QStringLiteral("1");
        QTest::newRow("stored on, kept") << QStringLiteral("1") << true << QString() << false
                                         << QStringLiteral("1") << QStringLiteral("1");
        QTest::newRow("stored on, defaults") << QStringLiteral("1") << true << QString() << true
                                             << QStringLiteral("0") << QStringLiteral("0");
        // A value that is no flag reads as off, and accepting then replaces it with a proper "0".
        QTest::newRow("not a flag") << QStringLiteral("да") << false << QString() << false
                                    << QStringLiteral("0") << QStringLiteral("0");
    }
    void orderOptions()
    {
        QFETCH(QString, stored);
        QFETCH(bool, shown);
        QFETCH(QString, tick);
        QFETCH(bool, defaults);
        QFETCH(QString, questions);
        QFETCH(QString, variants);
        if (!stored.isNull()) {
            // Both options get the same stored value, which is why one "shown" column is enough
            // for the two boxes.
            for (const char *key : {"ShuffleQuestions", "ShuffleVariants"})
                QCOMPARE(WriteSetting(kOptions, QLatin1String(key), stored), QString());
        }
        frmOptions window;
        window.show();
        auto *byQuestion = child<QCheckBox>(window, "chkShuffleQuestions");
        auto *byVariant = child<QCheckBox>(window, "chkShuffleVariants");
        QCOMPARE(byQuestion->isChecked(), shown);
        QCOMPARE(byVariant->isChecked(), shown);
        // A click toggles, so the rows that tick a box are ones where it starts unticked. The
        // defaults button comes after the ticking and before accepting, the order in which it can
        // undo a choice.
        if (tick == u"questions")
            QTest::mouseClick(byQuestion, Qt::LeftButton);
        if (tick == u"variants")
            QTest::mouseClick(byVariant, Qt::LeftButton);
        if (defaults)
            QTest::mouseClick(child<QPushButton>(window, "cmNow"), Qt::LeftButton);
        QTest::mouseClick(child<QPushButton>(window, "cmdPrin2"), Qt::LeftButton);
        QCOMPARE(option(QStringLiteral("ShuffleQuestions")), questions);
        QCOMPARE(option(QStringLiteral("ShuffleVariants")), variants);
    }

    void acceptPassword()
    {
        frmOptions window;
        window.show();
        QPushButton *accept = child<QPushButton>(window, "cmdPrin");
        // setText() also works on disabled boxes. The fields are therefore filled while access is
        // off, and the first click is refused because of the missing tick and not because of empty
        // input.
        child<QLineEdit>(window, "txtpassword")->setText(QStringLiteral("мел"));
        child<QLineEdit>(window, "txtpassword2")->setText(QStringLiteral("Учитель"));

        // unticked: nothing shown, nothing written
        QTest::mouseClick(accept, Qt::LeftButton);
        QCOMPARE(Prompt::shown().size(), 0);
        QCOMPARE(option(QStringLiteral("Password")), QStringLiteral("<absent>"));

        // Ticking keeps the texts entered above, so the second click accepts the same password and
        // login.
        QTest::mouseClick(child<QCheckBox>(window, "password"), Qt::LeftButton);
        QTest::mouseClick(accept, Qt::LeftButton);
        QCOMPARE(Prompt::shown().size(), 1);
        QCOMPARE(Prompt::shown().at(0).caption, QStringLiteral("Информация"));
        QCOMPARE(Prompt::shown().at(0).text,
                 QStringLiteral("Пароль: *** и логин: Учитель были успешно приняты!"));
        // the box shows the same "*" as the confirmation
        QCOMPARE(child<QLineEdit>(window, "txtpassword")->displayText(), QStringLiteral("***"));
        const QString stored = option(QStringLiteral("Password"));
        QVERIFY(password::isHash(stored));
        QVERIFY(password::matches(QStringLiteral("мел"), stored));
        QCOMPARE(option(QStringLiteral("Login")), QStringLiteral("Учитель"));
        // This button does not store "Pass" although the box is ticked; that belongs to
        // "cmdPrin2", the button that accepts the time.
        QCOMPARE(option(QStringLiteral("Pass")), QStringLiteral("<absent>"));
        QVERIFY(window.isVisible());

        // the settings file never holds the password in the clear
        QFile file(SettingsFilePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(!QString::fromUtf8(file.readAll()).contains(QStringLiteral("мел")));
    }

    // The window has no default button: Enter in a box or on the check box
    // must not press "По умолчанию" (the first button) and undo the input.
    void enterOutsideButtonsDoesNothing_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::newRow("time box") << QStringLiteral("txttime");
        QTest::newRow("check box") << QStringLiteral("password");
        QTest::newRow("login box") << QStringLiteral("txtpassword2");
    }
    void enterOutsideButtonsDoesNothing()
    {
        QFETCH(QString, focus);
        // Access has to be on from the start: otherwise the login box would be disabled and could
        // not take the focus in its row.
        QCOMPARE(WriteSetting(kOptions, QStringLiteral("Pass"), QStringLiteral("1")), QString());
        frmOptions window;
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // The value differs from the default of 2, so a press of "По умолчанию" would show up as a
        // changed time.
        child<QLineEdit>(window, "txttime")->setText(QStringLiteral("15"));
        QWidget *target = window.findChild<QWidget *>(focus);
        target->setFocus();
        QTest::keyClick(target, Qt::Key_Return);
        // Enter on the number pad has its own key code, so both keys are tried. The absent "Time"
        // below shows that neither of them accepted the input.
        QTest::keyClick(target, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(child<QLineEdit>(window, "txttime")->text(), QStringLiteral("15"));
        QVERIFY(child<QCheckBox>(window, "password")->isChecked());
        QVERIFY(window.isVisible());
        QCOMPARE(Prompt::shown().size(), 0);
        QCOMPARE(option(QStringLiteral("Time")), QStringLiteral("<absent>"));

        // a focused button still takes Enter
        QPushButton *accept = child<QPushButton>(window, "cmdPrin2");
        // The same key now goes to a button with the focus and stores the 15 that the earlier
        // presses left alone.
        accept->setFocus();
        QTest::keyClick(accept, Qt::Key_Return);
        QCOMPARE(option(QStringLiteral("Time")), QStringLiteral("15"));
    }

    void closeWritesNothing()
    {
        frmOptions window;
        window.show();
        // A valid time different from the default, so its absence from the store is due to closing
        // and not to a refused value.
        child<QLineEdit>(window, "txttime")->setText(QStringLiteral("5"));
        QTest::mouseClick(child<QPushButton>(window, "cmdExit"), Qt::LeftButton);
        QVERIFY(!window.isVisible());
        QCOMPARE(option(QStringLiteral("Time")), QStringLiteral("<absent>"));
    }
};

QTEST_MAIN(tst_frmOptions)
#include "tst_frmOptions.moc"
