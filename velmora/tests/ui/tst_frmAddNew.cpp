// The new-test wizard's windows: the command through the dialog seam, the
// header window's checks and digit filter, the question window's steps and
// a failed write that keeps the teacher's entries.

#include "authoring/frmAddNew.h"
#include "authoring/frmVelmora.h"
#include "common/prompt.h"
#include "documents/clsINI.h"
#include "shell/frmMain.h"
#include "shell/programfolder.h"
#include "shell/settingsstore.h"
#include "testhelpers.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

namespace {
// A file that cannot be opened reads as empty bytes.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Sets the texts directly, past the key filter of the count box, so that values such as "0" or
// "90001" reach the checks behind Next.
void fillHeader(QWidget *w, const QString &title, const QString &topic, const QString &count,
                const QString &author)
{
    child<QLineEdit>(w, "txtTitle")->setText(title);
    // The box is editable, so the topic need not be one of those listed.
    child<QComboBox>(w, "cbTema")->setEditText(topic);
    child<QLineEdit>(w, "txtKolvo")->setText(count);
    child<QLineEdit>(w, "txtAuthor")->setText(author);
}

// Options count from 0. A negative option leaves the selection alone, which lets a test see what
// the window itself kept.
void fillQuestion(QWidget *w, const QString &text, const QStringList &variants, int option)
{
    child<QPlainTextEdit>(w, "txtVopros")->setPlainText(text);
    for (int i = 0; i < 4; ++i) {
        // value() gives an empty string past the end of the list, so fewer than four variants will
        // do.
        child<QLineEdit>(w, qPrintable(QStringLiteral("q(%1)").arg(i)))->setText(variants.value(i));
    }
    if (option >= 0) {
        child<QRadioButton>(w, qPrintable(QStringLiteral("o(%1)").arg(option)))->setChecked(true);
    }
}

// click() runs the whole step before it returns. If the step opens a modal window, that window's
// handler must already be set, or the test waits for good.
void next(QWidget *w)
{
    child<QPushButton>(w, "cmdNext")->click();
}

// Gives the marked option, counted from 0, or -1 if none is marked.
int checkedOption(QWidget *w)
{
    for (int i = 0; i < 4; ++i) {
        if (child<QRadioButton>(w, qPrintable(QStringLiteral("o(%1)").arg(i)))->isChecked()) {
            return i;
        }
    }
    return -1;
}

QStringList shownTexts()
{
    QStringList texts;
    for (const Prompt::Shown &s : Prompt::shown()) {
        texts << s.text;
    }
    return texts;
}

} // namespace

// Some tests run the whole command, from the file dialog to the finished file; others build one
// window on a tess::Wizard of their own to look at it closely. The folder and the settings are
// shared by all tests, so those that write into the folder use different file names.
class tst_frmAddNew : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void wholeWizardThroughTheCommand();
    void mainWindowMenuRunsTheWizard();
    void nameFromTheDialog_data();
    void nameFromTheDialog();
    void realSaveDialogAsksAboutTheFileWritten_data();
    void realSaveDialogAsksAboutTheFileWritten();
    void leavingEarlyWritesNothing_data();
    void leavingEarlyWritesNothing();
    void headerWindowRefuses_data();
    void headerWindowRefuses();
    void headerWindowControls();
    void optionStaysSelectedForTheNextQuestion();
    void correctAnswerHintMovesNothing();
    void questionBoxChecks();
    void failedWriteKeepsTheEntries();

private:
    QTemporaryDir m_dir;
    TempSettings m_settings;
};

void tst_frmAddNew::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    programfolder::setPath(m_dir.path()); // new tests start here, not in the user's documents
}

void tst_frmAddNew::init()
{
    // Set before each test and not once, because the test with the real dialogs switches it off
    // and may stop on a failed check before switching it on again.
    Prompt::setTestMode(true);
    Prompt::clearRecord();
}

void tst_frmAddNew::wholeWizardThroughTheCommand()
{
    QObject guard;
    const QString chosen = m_dir.filePath("planets");
    Prompt::setNextFileName(chosen);
    bool velmoraSeen = false;
    onModal<frmAddNew>(&guard, [&](frmAddNew *w) {
        QCOMPARE(w->windowTitle(), QStringLiteral("Создание нового теста "));
        fillHeader(w, QStringLiteral("Планеты"), QStringLiteral("Астрономия"), "2",
                   QStringLiteral("Учитель"));
        // Set before Next is pressed in the header window, since that click opens the question
        // window and returns after it has closed.
        onModal<frmVelmora>(&guard, [&](frmVelmora *v) {
            velmoraSeen = true;
            QCOMPARE(child<QLabel>(v, "m")->text(), QStringLiteral("Введите вопрос №1:"));
            // The first option is marked from the start, so a question cannot be left without a
            // correct answer by oversight.
            QCOMPARE(checkedOption(v), 0);
            fillQuestion(v, QStringLiteral("Какая планета ближе всего к Солнцу?"),
                         {"Венера", "Меркурий", "Земля", "Марс"}, 1);
            next(v);
            // After the first of two questions there is still no file: the answers are held in
            // memory and written at the end.
            QVERIFY(!QFile::exists(chosen + ".vlm"));
            // -1 keeps the option of the question before, the second, which is «Два» here. The
            // empty fourth variant is accepted.
            fillQuestion(v, QStringLiteral("Сколько спутников у Марса?"),
                         {"Один", "Два", "Три", ""}, -1);
            next(v);
        });
        next(w);
    });
    // Both strings start with old values, so the checks show that the command has really set them.
    QString a = "old";
    QString b = "old";
    SharedFileDialog dlg;
    tess::NewTestCommand(nullptr, dlg, a, b);
    QVERIFY(velmoraSeen);
    // The first string receives the name as chosen, the second the full path with ".vlm" added.
    QCOMPARE(a, QStringLiteral("planets"));
    QCOMPARE(b, chosen + ".vlm");
    // Compares byte for byte, so encoding, line ends and the order of entries count as well as the
    // content.
    QCOMPARE(readAll(b), readAll(VELMORA_TEST_DATA "/authoring_example.vlm"));
    QCOMPARE(Prompt::fileDialogs().size(), 1);
    QCOMPARE(Prompt::fileDialogs().first().filter, QStringLiteral("Новый тест (*.vlm)"));
    QCOMPARE(Prompt::fileDialogs().first().folder, programfolder::testsFolder());
    QCOMPARE(Prompt::shown().size(), 1);
    QCOMPARE(Prompt::shown().first().caption, QStringLiteral("Информация"));
    QCOMPARE(Prompt::shown().first().text, QStringLiteral("Файл теста создан"));
}

void tst_frmAddNew::mainWindowMenuRunsTheWizard()
{
    QObject guard;
    frmMain main;
    const QString chosen = m_dir.filePath("from-menu");
    Prompt::setNextFileName(chosen);
    onModal<frmAddNew>(&guard, [&](frmAddNew *w) {
        fillHeader(w, "t", "m", "1", "a");
        onModal<frmVelmora>(&guard, [&](frmVelmora *v) {
            fillQuestion(v, "Q", {"a", "b", "", ""}, 1);
            next(v);
        });
        next(w);
    });
    main.findChild<QAction *>("mnuTestNew")->trigger();
    QCOMPARE(main.a, QStringLiteral("from-menu"));
    QCOMPARE(main.b, chosen + ".vlm");
    // The shared dialog object keeps its filter with a bar between name and pattern, while the
    // dialog that is shown gets the form «Новый тест (*.vlm)».
    QCOMPARE(main.dlg.Filter, QStringLiteral("Новый тест|*.vlm"));
    clsINI doc;
    doc.setFileName(main.b);
    // The marked option 1 counts from 0 and the file from 1, hence "2".
    QCOMPARE(doc.Value("PravVariants", "Variant(1)"), QStringLiteral("2"));
    QCOMPARE(shownTexts(), QStringList{"Файл теста создан"});
}

// The ending is added whatever was typed, so "test.vlm" becomes "test.vlm.vlm".
void tst_frmAddNew::nameFromTheDialog_data()
{
    QTest::addColumn<QString>("typed"); // empty = cancelled
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("written");
    QTest::newRow("plain name") << "test"
                                << "test"
                                << "test.vlm";
    QTest::newRow("name with the extension") << "test.vlm"
                                             << "test.vlm"
                                             << "test.vlm.vlm";
    QTest::newRow("cancelled") << ""
                               << ""
                               << "";
}

void tst_frmAddNew::nameFromTheDialog()
{
    QObject guard;
    QFETCH(QString, typed);
    QFETCH(QString, a);
    QFETCH(QString, written);
    QTemporaryDir dir;
    // An empty name stands for cancelling. It is queued as such, because filePath() of an empty
    // name would give the folder.
    Prompt::setNextFileName(typed.isEmpty() ? QString() : dir.filePath(typed));
    bool wizardShown = false;
    onModal<frmAddNew>(&guard, [&](frmAddNew *w) {
        wizardShown = true;
        fillHeader(w, "t", "m", "1", "a");
        // A question left wholly blank is let through, so a single Next finishes this wizard.
        onModal<frmVelmora>(&guard, [&](frmVelmora *v) { next(v); });
        next(w);
    });
    QString fieldA;
    QString fieldB;
    SharedFileDialog dlg;
    dlg.FileName = dir.filePath("left from the add command.vlm"); // must not count as chosen
    dlg.FileTitle = "left from the add command.vlm";
    tess::NewTestCommand(nullptr, dlg, fieldA, fieldB);
    QCOMPARE(fieldA, a);
    QCOMPARE(wizardShown, !typed.isEmpty());
    if (!written.isEmpty()) {
        QCOMPARE(fieldB, dir.filePath(written));
        QVERIFY(QFile::exists(dir.filePath(written)));
    } else {
        // Cancelling leaves no file and no message behind.
        QVERIFY(QDir(dir.path()).isEmpty());
        QVERIFY(Prompt::shown().isEmpty());
    }
}

// An answer of 0 means that the replace question must not appear; an empty last column means that
// nothing is written.
void tst_frmAddNew::realSaveDialogAsksAboutTheFileWritten_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("answer"); // to the replace question; 0: none expected
    QTest::addColumn<QString>("written");
    QTest::newRow("existing test without extension, replaced")
        << "planets" << int(QMessageBox::Yes) << "planets.vlm";
    QTest::newRow("existing test without extension, kept")
        << "planets" << int(QMessageBox::No) << "";
    QTest::newRow("name with the extension, nothing replaced")
        << "planets.vlm" << 0 << "planets.vlm.vlm";
}

// Drives the real dialogs. The question about replacing must name the file that will be written,
// "planets.vlm", even though the teacher typed "planets".
void tst_frmAddNew::realSaveDialogAsksAboutTheFileWritten()
{
    QFETCH(QString, typed);
    QFETCH(int, answer);
    QFETCH(QString, written);
    QTemporaryDir dir;
    const QString existing = dir.filePath("planets.vlm");
    {
        // The block closes the file, so its text is on the disk before the next line reads it.
        QFile f(existing);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[Main]\r\nTitle=old\r\n");
    }
    const QByteArray before = readAll(existing);
    Prompt::setTestMode(false); // the real file dialog and message box
    QObject guard;
    QString question;
    int dialogs = 0;
    // Held in a std::function because the handler has to name itself: after a No the file dialog
    // comes back and is handled by the same code.
    std::function<void(QFileDialog *)> onDialog = [&](QFileDialog *d) {
        ++dialogs;
        QVERIFY(d->testOption(QFileDialog::ReadOnly));
        if (dialogs > 1) {
            d->reject(); // shown again after "Нет": give up
            return;
        }
        // Has to be set before Return is pressed, as the message box opens inside that key press.
        if (answer != 0) {
            onModal<QMessageBox>(&guard, [&](QMessageBox *box) {
                question = box->text();
                box->button(QMessageBox::StandardButton(answer))->click();
                if (answer == int(QMessageBox::No)) {
                    // The file dialog returns after this handler has ended and the message box has
                    // closed, so setting it here is early enough.
                    onModal<QFileDialog>(&guard, onDialog);
                }
            });
        }
        // This is the object name of the name field in Qt's own file dialog; a native dialog would
        // have no such child.
        auto *edit = d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QVERIFY(edit);
        edit->setText(dir.filePath(typed)); // a full path, wherever the dialog opened
        QTest::keyClick(edit, Qt::Key_Return);
    };
    onModal<QFileDialog>(&guard, onDialog);
    bool wizardShown = false;
    onModal<frmAddNew>(&guard, [&](frmAddNew *w) {
        wizardShown = true;
        fillHeader(w, "new", "m", "1", "a");
        onModal<frmVelmora>(&guard, [&](frmVelmora *v) {
            fillQuestion(v, "Q", {"a", "b", "", ""}, 0);
            // With test mode off, the closing message is a real box too and holds up next() until
            // it is accepted.
            onModal<QMessageBox>(&guard, [](QMessageBox *box) { box->accept(); });
            next(v);
        });
        next(w);
    });
    QString a;
    QString b;
    SharedFileDialog dlg;
    tess::NewTestCommand(nullptr, dlg, a, b);
    // Switched back before the checks, since a failed check leaves the function at once.
    Prompt::setTestMode(true);

    // Where no question was expected the string has stayed empty.
    QCOMPARE(question, answer ? Prompt::replaceQuestion(existing) : QString());
    QCOMPARE(wizardShown, !written.isEmpty());
    if (written.isEmpty()) {
        // The first dialog and the one shown again after No; the old test must still have its
        // former bytes.
        QCOMPARE(dialogs, 2);
        QCOMPARE(readAll(existing), before);
        return;
    }
    QCOMPARE(b, dir.filePath(written));
    clsINI doc;
    doc.setFileName(b);
    QCOMPARE(doc.Value("Main", "Title"), QStringLiteral("new"));
    // Written as "planets.vlm.vlm", the new test leaves "planets.vlm" beside it untouched.
    if (written != "planets.vlm") {
        QCOMPARE(readAll(existing), before);
    }
}

void tst_frmAddNew::leavingEarlyWritesNothing_data()
{
    QTest::addColumn<bool>("inHeader"); // leave from frmAddNew, else from frmVelmora
    QTest::newRow("Выйти in the header window") << true;
    QTest::newRow("close box after two of five questions") << false;
}

void tst_frmAddNew::leavingEarlyWritesNothing()
{
    QObject guard;
    QFETCH(bool, inHeader);
    QTemporaryDir dir;
    Prompt::setNextFileName(dir.filePath("early"));
    onModal<frmAddNew>(&guard, [&](frmAddNew *w) {
        // Five questions, so that leaving after two is well before the end, where the file would
        // be written.
        fillHeader(w, "t", "m", "5", "a");
        if (inHeader) {
            child<QPushButton>(w, "cmdExit")->click();
            return;
        }
        onModal<frmVelmora>(&guard, [&](frmVelmora *v) {
            // Blank questions are accepted here, which keeps the way to the third one short.
            next(v);
            next(v);
            QCOMPARE(v->k(), 3);
            QTest::keyClick(v, Qt::Key_Escape); // Esc keeps the window
            QVERIFY(v->isVisible());
            v->close();
        });
        next(w);
    });
    QString a;
    QString b;
    SharedFileDialog dlg;
    tess::NewTestCommand(nullptr, dlg, a, b);
    QVERIFY(!QFile::exists(b));
    // Looks at the whole folder, so a temporary or half-written file would be found as well.
    QVERIFY(QDir(dir.path()).isEmpty());
    QVERIFY(Prompt::shown().isEmpty());
}

// The numbers lie just outside the range of 1 to 90000 on either side. The semicolon row shows
// that a sign the file cannot hold is refused with the name of its field.
void tst_frmAddNew::headerWindowRefuses_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty title") << ""
                                 << "5"
                                 << "Вы должны обязательно ввести все данные";
    QTest::newRow("above 90000") << "t"
                                 << "90001"
                                 << "Количество вопросов не должно превышать 90000";
    QTest::newRow("zero") << "t"
                          << "0"
                          << "Количество вопросов должно быть целым числом от 1 до 90000";
    QTest::newRow("semicolon in title")
        << "a;b"
        << "5"
        << "Поле «Название теста» содержит символ «;», который нельзя сохранить в файле теста. "
           "Уберите или замените его.";
}

void tst_frmAddNew::headerWindowRefuses()
{
    QFETCH(QString, title);
    QFETCH(QString, count);
    QFETCH(QString, message);
    tess::Wizard wizard;
    // The window works on the wizard it is given, so the wizard is declared first and outlives it.
    frmAddNew w(wizard, m_dir.filePath("x.vlm"));
    w.show();
    fillHeader(&w, title, "Физика", count, "a");
    next(&w);
    // One message exactly: the first problem stops the check.
    QCOMPARE(shownTexts(), QStringList{message});
    QCOMPARE(Prompt::shown().first().caption, QStringLiteral("Информация"));
    QVERIFY(w.isVisible());
    // Rejected is what a QDialog reports until it is accepted, so this shows that the window did
    // not let the entries through.
    QCOMPARE(w.result(), int(QDialog::Rejected));
    QCOMPARE(w.header().title, title); // the entries stay as typed
    QCOMPARE(w.header().countText, count);
}

void tst_frmAddNew::headerWindowControls()
{
    tess::Wizard wizard;
    frmAddNew w(wizard, m_dir.filePath("x.vlm"));
    w.show();
    auto *cb = child<QComboBox>(&w, "cbTema");
    // Twelve topics, checked at both ends and at the second place; the box itself starts empty.
    QCOMPARE(cb->count(), 12);
    QCOMPARE(cb->itemText(0), QStringLiteral("Алгебра"));
    QCOMPARE(cb->itemText(1), QStringLiteral("Астрономия"));
    QCOMPARE(cb->itemText(11), QStringLiteral("Химия"));
    QCOMPARE(cb->currentText(), QString());
    QVERIFY(cb->isEditable());
    QVERIFY(child<QPushButton>(&w, "cmdNext")->isDefault());
    QVERIFY(!child<QLabel>(&w, "banner")->pixmap().isNull());
    QCOMPARE(child<QLabel>(&w, "banner")->pixmap().size(), QSize(100, 250));

    auto *kolvo = child<QLineEdit>(&w, "txtKolvo");
    kolvo->setFocus();
    // Of the six keys the letter, the space and the minus sign are refused with a beep each, so
    // 123 remains after three beeps.
    QTest::keyClicks(kolvo, "1a2 -3");
    QCOMPARE(kolvo->text(), QStringLiteral("123"));
    QCOMPARE(Prompt::beeps(), 3);
    // An editing key is not typed text and must pass the filter without a beep.
    QTest::keyClick(kolvo, Qt::Key_Backspace);
    QCOMPARE(kolvo->text(), QStringLiteral("12"));
    QCOMPARE(Prompt::beeps(), 3);
    // a letter that comes with Alt (no access key) or AltGr is typed text too
    QTest::keyClick(kolvo, 'x', Qt::AltModifier);
    QTest::keyClick(kolvo, 'x', Qt::AltModifier | Qt::ControlModifier);
    QCOMPARE(kolvo->text(), QStringLiteral("12"));
    // Three beeps from before and two for the letters with modifiers.
    QCOMPARE(Prompt::beeps(), 5);

    fillHeader(&w, "t", "Черчение", "03", "a");
    next(&w);
    QCOMPARE(w.result(), int(QDialog::Accepted));
    // "03" counts as 3, but the text is kept with its zero as typed.
    QCOMPARE(wizard.Count(), 3);
    QCOMPARE(wizard.content().topic, QStringLiteral("Черчение"));
    QCOMPARE(wizard.content().countText, QStringLiteral("03"));
}

void tst_frmAddNew::optionStaysSelectedForTheNextQuestion()
{
    const QString path = m_dir.filePath("options.vlm");
    tess::Wizard wizard;
    wizard.Begin(path, {"t", "m", "2", "a"});
    frmVelmora v(wizard);
    v.show();
    fillQuestion(&v, "first", {"a", "b", "c", ""}, 2);
    next(&v);
    QCOMPARE(child<QLabel>(&v, "m")->text(), QStringLiteral("Введите вопрос №2:"));
    QCOMPARE(child<QPlainTextEdit>(&v, "txtVopros")->toPlainText(), QString());
    QCOMPARE(child<QLineEdit>(&v, "q(0)")->text(), QString());
    // The entries are cleared for the second question while the marked option stays.
    QCOMPARE(checkedOption(&v), 2);
    fillQuestion(&v, "second", {"a", "b", "c", "d"}, -1);
    next(&v);
    QCOMPARE(v.result(), int(QDialog::Accepted));
    clsINI doc;
    doc.setFileName(path);
    // Option 2 was marked once, counting from 0, and both questions are stored with answer 3,
    // counting from 1.
    QCOMPARE(doc.Value("PravVariants", "Variant(1)"), QStringLiteral("3"));
    QCOMPARE(doc.Value("PravVariants", "Variant(2)"), QStringLiteral("3"));
    QCOMPARE(doc.Value("Variants", "Variant4(1)"), QString(""));
}

void tst_frmAddNew::correctAnswerHintMovesNothing()
{
    tess::Wizard wizard;
    wizard.Begin(m_dir.filePath("x.vlm"), {"t", "m", "2", "a"});
    frmVelmora v(wizard);
    v.show();
    auto *hint = child<QLabel>(&v, "lblCorrectHint");
    QVERIFY(hint->isVisible());
    QVERIFY(hint->text().contains(QStringLiteral("правильный ответ")));
    // A caption wider than its label would be cut off.
    QVERIFY(hint->sizeHint().width() <= hint->width()); // the whole caption shows
    // Direct children only, because geometry() is relative to the parent and rectangles from
    // deeper levels could not be compared with the hint's.
    for (QWidget *other : v.findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (other != hint && other->objectName() != "banner") {
            QVERIFY2(!other->geometry().intersects(hint->geometry()),
                     qPrintable(other->objectName()));
        }
    }
    for (int i = 0; i < 4; ++i) {
        QVERIFY(child<QRadioButton>(&v, qPrintable(QStringLiteral("o(%1)").arg(i)))
                    ->toolTip()
                    .contains(QStringLiteral("правильный ответ")));
    }
    // The exact place is fixed here so that a change to the hint cannot push the button away
    // unnoticed.
    QCOMPARE(child<QPushButton>(&v, "cmdNext")->geometry(), QRect(352, 220, 100, 26));
}

void tst_frmAddNew::questionBoxChecks()
{
    const QString path = m_dir.filePath("checks.vlm");
    tess::Wizard wizard;
    wizard.Begin(path, {"t", "m", "1", "a"});
    frmVelmora v(wizard);
    v.show();
    // The third variant holds a semicolon, which the file cannot store; the message must name that
    // field.
    fillQuestion(&v, QStringLiteral("Сколько\nбудет?"), {"1", "2", "x;y", "4"}, 0);
    next(&v);
    QCOMPARE(Prompt::shown().size(), 1);
    QVERIFY(Prompt::shown().first().text.contains(QStringLiteral("«Вариант ответа 3»")));
    QCOMPARE(v.k(), 1);
    // After a refusal everything stays as typed, line break included, so the teacher can correct
    // the one field.
    QCOMPARE(child<QLineEdit>(&v, "q(2)")->text(), QStringLiteral("x;y"));
    QCOMPARE(child<QPlainTextEdit>(&v, "txtVopros")->toPlainText(),
             QStringLiteral("Сколько\nбудет?"));
    QVERIFY(!QFile::exists(path));

    child<QLineEdit>(&v, "q(2)")->setText("3");
    // the marked variant is empty: a run would hide it, no answer could be right
    child<QLineEdit>(&v, "q(3)")->clear();
    // Marks the variant just emptied. Four variants are not required, but the marked one must have
    // text.
    child<QRadioButton>(&v, "o(3)")->setChecked(true);
    next(&v);
    QCOMPARE(Prompt::shown().size(), 2);
    QVERIFY(Prompt::shown().last().text.contains(QStringLiteral("вариант ответа 4, но он пуст")));
    QCOMPARE(v.k(), 1);
    QVERIFY(!QFile::exists(path));
    child<QRadioButton>(&v, "o(0)")->setChecked(true);
    // a no-break space stays as typed; a line separator joins like a line break
    child<QPlainTextEdit>(&v, "txtVopros")
        ->setPlainText(QStringLiteral("Сколько\nбудет\u00a02+2\u2028?"));
    next(&v);
    QCOMPARE(v.result(), int(QDialog::Accepted));
    clsINI doc;
    doc.setFileName(path);
    // Line break and line separator have each become a space, while U+00A0 is still there. Qt's
    // toPlainText() would turn that into a common space, so the window has to get its text in
    // another way.
    QCOMPARE(doc.Value("Questions", "Question1"), QStringLiteral("Сколько будет\u00a02+2 ?"));
    // The line break has not split the question into two entries.
    QCOMPARE(doc.ValuesCount("Questions"), 1);
}

void tst_frmAddNew::failedWriteKeepsTheEntries()
{
    // An ordinary file takes the place of a folder, so a path beneath it cannot be written
    // whatever rights the user has.
    const QString blocker = m_dir.filePath("not-a-folder");
    QFile f(blocker);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    tess::Wizard wizard;
    wizard.Begin(blocker + "/t.vlm", {"t", "m", "1", "a"});
    frmVelmora v(wizard);
    v.show();
    fillQuestion(&v, "Q", {"a", "b", "c", "d"}, 1);

    // Must be queued before Next, as the failed write asks its question during that click.
    Prompt::setNextAnswer(QMessageBox::No); // stay in the window
    next(&v);
    QCOMPARE(Prompt::shown().size(), 1);
    QVERIFY(
        Prompt::shown().first().text.startsWith(QStringLiteral("Не удалось записать файл теста")));
    QVERIFY(v.isVisible());
    QCOMPARE(v.result(), int(QDialog::Rejected));
    QCOMPARE(v.k(), 1);
    QCOMPARE(child<QPlainTextEdit>(&v, "txtVopros")->toPlainText(), QStringLiteral("Q"));
    QCOMPARE(child<QLineEdit>(&v, "q(3)")->text(), QStringLiteral("d"));

    // A second try in the same window: Yes agrees to another place, and the name after it answers
    // the save dialog that follows.
    Prompt::setNextAnswer(QMessageBox::Yes); // save elsewhere
    Prompt::setNextFileName(m_dir.filePath("saved"));
    next(&v);
    QCOMPARE(v.result(), int(QDialog::Accepted));
    // The new place gets the ".vlm" ending too, and the wizard goes over to that path.
    QCOMPARE(wizard.path(), m_dir.filePath("saved.vlm"));
    clsINI doc;
    doc.setFileName(m_dir.filePath("saved.vlm"));
    // Nothing was typed again after the failure, so these values come from the entries the window
    // had kept.
    QCOMPARE(doc.Value("Variants", "Variant4(1)"), QStringLiteral("d"));
    QCOMPARE(doc.Value("PravVariants", "Variant(1)"), QStringLiteral("2"));
}

QTEST_MAIN(tst_frmAddNew)
#include "tst_frmAddNew.moc"
