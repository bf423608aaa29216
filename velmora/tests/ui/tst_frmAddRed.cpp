// The test editor's windows: the command on a fixture through the dialog
// seam, the header window filled from the file, the question window's
// selection rules and a failed rewrite that keeps the teacher's entries.

#include "authoring/frmAddRed.h"
#include "authoring/frmRedact.h"
#include "common/prompt.h"
#include "documents/clsINI.h"
#include "results/resultsstore.h"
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
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

namespace {
// A file that cannot be opened reads as an empty array, so the result does not tell a missing file
// from an empty one.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The index counts from 0 while the keys in the test file count from 1: variantBox(r, 0) is the
// control q(0), and for question 2 its text is saved as Variant1(2).
QLineEdit *variantBox(QWidget *w, int i)
{
    return child<QLineEdit>(w, QStringLiteral("q(%1)").arg(i));
}

// Returns the 0-based number of the marked option, or -1 when none of the four is marked. The file
// stores it one higher: option 3 is saved as 4 under PravVariants.
int checkedOption(QWidget *w)
{
    for (int i = 0; i < 4; ++i) {
        if (child<QRadioButton>(w, QStringLiteral("o(%1)").arg(i))->isChecked()) {
            return i;
        }
    }
    return -1;
}

// click() runs the connected handlers before it returns. The following line can therefore check
// the next question at once, and a handler for a window that this click opens has to be registered
// beforehand.
void next(QWidget *w)
{
    child<QPushButton>(w, "cmdNext")->click();
}

} // namespace

// The test functions share one temporary directory and the static Prompt record. init() resets the
// record, but files stay in the directory from one test to the next, so tests use their own file
// names or take a fresh copy of a fixture.
class tst_frmAddRed : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void editCommandOnAFixture();
    void mainWindowMenuRunsTheEditor();
    void cancelledDialogDoesNothing();
    void realOpenDialogCreatesATypedNewFile();
    void headerWindowRefusesZero();
    void selectionFollowsTheStoredVariant();
    void failedRewriteKeepsTheEntries();
    void createTakeEditTakeAgain();
    void longTextsAreEditedWhole();

private:
    QString copy(const QString &fixture);
    QTemporaryDir m_dir;
    TempSettings m_settings;
};

void tst_frmAddRed::initTestCase()
{
    // Makes QStandardPaths return separate test locations, so a run does not touch the real
    // settings or data of the user.
    QStandardPaths::setTestModeEnabled(true);
    programfolder::setPath(m_dir.path()); // new tests start here, not in the user's documents
}

// Runs before each test function. The tests compare exact message counts, so messages left over
// from the previous test would break them. Test mode is set here each time because one test
// switches it off to use a real dialog.
void tst_frmAddRed::init()
{
    Prompt::setTestMode(true);
    Prompt::clearRecord();
}

// Puts a fixture into the temporary directory under its own name and returns the full path. Three
// tests use authoring_three.vlm and the first of them rewrites it, so each has to start from the
// original bytes.
QString tst_frmAddRed::copy(const QString &fixture)
{
    const QString path = m_dir.filePath(fixture);
    QFile::remove(path);
    QFile out(path);
    if (out.open(QIODevice::WriteOnly)) {
        // VELMORA_TEST_DATA must expand to a string literal, because it is joined to the slash at
        // compile time.
        out.write(readAll(QStringLiteral(VELMORA_TEST_DATA "/") + fixture));
    }
    return path;
}

void tst_frmAddRed::editCommandOnAFixture()
{
    QObject guard;
    const QString path = copy("authoring_three.vlm");
    Prompt::setNextFileName(path);
    // Checks inside the lambdas run just when their window appears. Without this flag the test
    // could pass those checks by not opening the question window at all.
    bool questionsSeen = false;
    onModal<frmAddRed>(&guard, [&](frmAddRed *w) {
        QCOMPARE(w->windowTitle(), QStringLiteral("Редактирование теста"));
        QCOMPARE(child<QLineEdit>(w, "txtTitle")->text(), QStringLiteral("Дроби"));
        QCOMPARE(child<QComboBox>(w, "cbTema")->currentText(), QStringLiteral("Математика"));
        QCOMPARE(child<QComboBox>(w, "cbTema")->count(), 12);
        QCOMPARE(child<QLineEdit>(w, "txtKolvo")->text(), QStringLiteral("3"));
        QCOMPARE(child<QLineEdit>(w, "txtAuthor")->text(), QStringLiteral("Иванова А. П."));
        // The fixture holds three questions. Lowering the count to 2 makes the second Next finish
        // the editing, and Question3 must then be gone from the file.
        child<QLineEdit>(w, "txtKolvo")->setText("2");
        // Registered before next(w), because that click leads to the question window.
        onModal<frmRedact>(&guard, [&](frmRedact *r) {
            questionsSeen = true;
            QCOMPARE(r->windowTitle(), QStringLiteral("Редактирование тестов"));
            QCOMPARE(child<QLabel>(r, "m")->text(), QStringLiteral("Введите вопрос №1:"));
            QCOMPARE(child<QPlainTextEdit>(r, "txtVopros")->toPlainText(),
                     QStringLiteral("Вопрос номер 1?"));
            QCOMPARE(variantBox(r, 3)->text(), QStringLiteral("Ответ 1.4"));
            QCOMPARE(checkedOption(r), 0);
            next(r);
            // shetchik() is the number of the question on screen, counted from 1.
            QCOMPARE(r->shetchik(), 2);
            QCOMPARE(child<QLabel>(r, "m")->text(), QStringLiteral("Введите вопрос №2:"));
            QCOMPARE(checkedOption(r), 1);
            variantBox(r, 0)->setText(QStringLiteral("Исправленный ответ"));
            // Option 3 must come back from the file as 4, and the text typed into box 0 as
            // Variant1(2).
            child<QRadioButton>(r, "o(3)")->setChecked(true);
            next(r);
        });
        next(w);
    });
    QString a2;
    QString b2;
    clsINI rdtest;
    SharedFileDialog dlg;
    // Returns when the windows have closed, so their handlers are set up above. It fills a2 with
    // the bare file name and b2 with the full path, and leaves rdtest pointing at the same file.
    redact::EditTestCommand(nullptr, dlg, a2, b2, rdtest);
    QVERIFY(questionsSeen);
    QCOMPARE(a2, QStringLiteral("authoring_three.vlm"));
    QCOMPARE(b2, path);
    QCOMPARE(rdtest.FileName(), path);
    QCOMPARE(Prompt::fileDialogs().first().filter, QStringLiteral("Файл теста (*.vlm)"));
    QCOMPARE(Prompt::fileDialogs().first().folder, programfolder::testsFolder());
    QVERIFY(Prompt::shown().isEmpty()); // the editor ends without a message
    // A second clsINI is used for the checks, so they do not depend on anything rdtest may hold.
    clsINI doc;
    doc.setFileName(path);
    QCOMPARE(doc.Value("Main", "Kolvo"), QStringLiteral("2"));
    QCOMPARE(doc.Value("Variants", "Variant1(2)"), QStringLiteral("Исправленный ответ"));
    QCOMPARE(doc.Value("PravVariants", "Variant(2)"), QStringLiteral("4"));
    QVERIFY(!doc.ValueExists("Questions", "Question3"));
}

void tst_frmAddRed::mainWindowMenuRunsTheEditor()
{
    QObject guard;
    frmMain main;
    const QString path = copy("authoring_example.vlm");
    Prompt::setNextFileName(path);
    onModal<frmAddRed>(&guard, [&](frmAddRed *w) {
        QCOMPARE(child<QLineEdit>(w, "txtTitle")->text(), QStringLiteral("Планеты"));
        child<QLineEdit>(w, "txtTitle")->setText(QStringLiteral("Планеты земной группы"));
        onModal<frmRedact>(&guard, [&](frmRedact *r) {
            next(r);
            next(r);
        });
        next(w);
    });
    // trigger() runs the whole command before it returns. The results are then read from the main
    // window's own a2, b2, rdtest and dlg.
    main.findChild<QAction *>("mnuTestRedact")->trigger();
    QCOMPARE(main.a2, QStringLiteral("authoring_example.vlm"));
    QCOMPARE(main.b2, path);
    QCOMPARE(main.rdtest.FileName(), path);
    // The shared dialog holds its filter as a description and a pattern parted by a bar. The file
    // dialog receives the same pair in Qt's form, "Файл теста (*.vlm)", as the first test shows.
    QCOMPARE(main.dlg.Filter, QStringLiteral("Файл теста|*.vlm"));
    clsINI doc;
    doc.setFileName(path);
    QCOMPARE(doc.Value("Main", "Title"), QStringLiteral("Планеты земной группы"));
    // Nobody typed into the question window here, so this value shows that a variant left alone
    // survives the rewrite.
    QCOMPARE(doc.Value("Variants", "Variant2(1)"), QStringLiteral("Меркурий"));
    QVERIFY(Prompt::shown().isEmpty());
}

void tst_frmAddRed::cancelledDialogDoesNothing()
{
    QObject guard;
    bool shown = false;
    onModal<frmAddRed>(&guard, [&](frmAddRed *w) {
        shown = true;
        w->reject();
    });
    // Starts non-empty, so the later check for an empty string shows that a cancelled command
    // clears a2.
    QString a2 = "old";
    QString b2 = "old";
    clsINI rdtest;
    // No file name is prepared for Prompt in this test, which stands for a cancelled dialog. The
    // name already in dlg must not be taken for a choice.
    SharedFileDialog dlg;
    dlg.FileName = copy("authoring_three.vlm"); // left by an earlier command
    dlg.FileTitle = "authoring_three.vlm";
    redact::EditTestCommand(nullptr, dlg, a2, b2, rdtest);
    QCOMPARE(a2, QString());
    QVERIFY(!shown);
    QCOMPARE(rdtest.FileName(), QString());
}

void tst_frmAddRed::realOpenDialogCreatesATypedNewFile()
{
    QObject guard;
    // This file does not exist yet. The command has to accept the typed name and go on to an empty
    // header window.
    const QString path = m_dir.filePath("typed-new.vlm");
    Prompt::setTestMode(false); // the real open dialog
    onModal<QFileDialog>(&guard, [&](QFileDialog *d) {
        QVERIFY(d->testOption(QFileDialog::ReadOnly));
        QCOMPARE(d->acceptMode(), QFileDialog::AcceptOpen);
        // fileNameEdit is the name Qt gives the input box in its own, non-native file dialog.
        auto *edit = d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QVERIFY(edit);
        edit->setText(path);
        QTest::keyClick(edit, Qt::Key_Return);
    });
    bool questionsSeen = false;
    onModal<frmAddRed>(&guard, [&](frmAddRed *w) {
        QCOMPARE(child<QLineEdit>(w, "txtTitle")->text(), QString());
        QCOMPARE(child<QLineEdit>(w, "txtKolvo")->text(), QString());
        // The order is title, subject, number of questions, author.
        w->setHeader({"Новый", "Химия", "1", "Учитель"});
        onModal<frmRedact>(&guard, [&](frmRedact *r) {
            questionsSeen = true;
            QCOMPARE(child<QPlainTextEdit>(r, "txtVopros")->toPlainText(), QString());
            QCOMPARE(checkedOption(r), 0);
            child<QPlainTextEdit>(r, "txtVopros")->setPlainText("Вопрос");
            // Option 0 is marked by default, and Next refuses a marked variant without text, so
            // this box has to be filled.
            variantBox(r, 0)->setText("Ответ");
            next(r);
        });
        next(w);
    });
    QString a2;
    QString b2;
    clsINI rdtest;
    SharedFileDialog dlg;
    redact::EditTestCommand(nullptr, dlg, a2, b2, rdtest);
    // Restored ahead of the checks, because a failing QVERIFY leaves the function at once.
    Prompt::setTestMode(true);
    QVERIFY(questionsSeen);
    QCOMPARE(b2, path);
    clsINI doc;
    doc.setFileName(path);
    QCOMPARE(doc.Value("Main", "Title"), QStringLiteral("Новый"));
    QCOMPARE(doc.Value("Questions", "Question1"), QStringLiteral("Вопрос"));
}

void tst_frmAddRed::headerWindowRefusesZero()
{
    const QString path = copy("authoring_three.vlm");
    const QByteArray before = readAll(path);
    redact::Editor editor;
    frmAddRed w(editor, path);
    w.setHeader({"t", "m", "0", "a"});
    // Opened with show() instead of exec(), so the test keeps control and can read the state of
    // the window between clicks.
    w.show();
    next(&w);
    QCOMPARE(Prompt::shown().size(), 1);
    QCOMPARE(Prompt::shown().first().text,
             QStringLiteral("Количество вопросов должно быть целым числом от 1 до 90000"));
    QVERIFY(w.isVisible());
    // Rejected is 0, which is also the result of a dialog that has not ended yet. The check for
    // visibility is what shows that the window stayed open.
    QCOMPARE(w.result(), int(QDialog::Rejected));
    QCOMPARE(readAll(path), before);

    auto *kolvo = child<QLineEdit>(&w, "txtKolvo");
    kolvo->clear();
    // Real key presses are needed here. The letter is dropped with one beep and "4" remains,
    // whereas setText would put the whole string in without any typing.
    QTest::keyClicks(kolvo, "4x");
    QCOMPARE(kolvo->text(), QStringLiteral("4"));
    QCOMPARE(Prompt::beeps(), 1);
    next(&w);
    QCOMPARE(w.result(), int(QDialog::Accepted));
    QCOMPARE(editor.Count(), 4);
}

void tst_frmAddRed::selectionFollowsTheStoredVariant()
{
    // questions 1 to 4 store 4, 7, "x" and nothing; 5 is not in the file
    const QString path = copy("authoring_bad_correct.vlm");
    redact::Editor editor;
    // The count of 5 is one more than the file holds, which makes question 5 a new one.
    editor.Begin(path, {"t", "m", "5", "a"});
    frmRedact r(editor);
    r.show();
    QCoreApplication::processEvents();
    // The stored 4 is option 3 counted from 0.
    QCOMPARE(checkedOption(&r), 3);
    QVERIFY(Prompt::shown().isEmpty());

    next(&r); // 7: the selection stays, and the teacher is told
    QCOMPARE(checkedOption(&r), 3);
    QCOMPARE(Prompt::shown().size(), 1);
    QVERIFY(Prompt::shown().last().text.contains(QStringLiteral("№2")));
    QVERIFY(Prompt::shown().last().text.contains(QStringLiteral("«7»")));

    next(&r); // "x": the first option, and the teacher is told
    QCOMPARE(checkedOption(&r), 0);
    QCOMPARE(Prompt::shown().size(), 2);
    QVERIFY(Prompt::shown().last().text.contains(QStringLiteral("№3")));

    // Moves the mark off the first option. It is there already after question 3, so without this
    // step the check below could not tell a reset from a mark that was simply left alone.
    child<QRadioButton>(&r, "o(2)")->setChecked(true);
    next(&r); // missing
    QCOMPARE(checkedOption(&r), 0);
    QCOMPARE(Prompt::shown().size(), 3);
    QVERIFY(Prompt::shown().last().text.contains(QStringLiteral("№4")));

    // Again moves the mark away from option 0, so that the reset for question 5 can be seen.
    child<QRadioButton>(&r, "o(1)")->setChecked(true);
    next(&r); // beyond the old count: empty boxes and the first option, no message
    QCOMPARE(r.shetchik(), 5);
    QCOMPARE(checkedOption(&r), 0);
    QCOMPARE(child<QPlainTextEdit>(&r, "txtVopros")->toPlainText(), QString());
    QCOMPARE(Prompt::shown().size(), 3);

    // the first question is told about once the window is up
    const QString first = m_dir.filePath("first-without-correct.vlm");
    QFile f(first);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The key Variant(1) is present but has no value, and this too must lead to a message.
    f.write("[Questions]\r\nQuestion1=q\r\n\r\n[PravVariants]\r\nVariant(1)=\r\n\r\n");
    f.close();
    Prompt::clearRecord();
    redact::Editor other;
    other.Begin(first, {"t", "m", "1", "a"});
    frmRedact opened(other);
    // The constructor must stay silent. The message comes after show(), once the event loop runs,
    // which is why QTRY_COMPARE waits for it.
    QVERIFY(Prompt::shown().isEmpty());
    opened.show();
    QTRY_COMPARE(Prompt::shown().size(), 1);
    QVERIFY(Prompt::shown().first().text.contains(QStringLiteral("№1")));
    QCOMPARE(checkedOption(&opened), 0);
}

void tst_frmAddRed::failedRewriteKeepsTheEntries()
{
    const QString blocker = m_dir.filePath("plain");
    QFile f(blocker);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    redact::Editor editor;
    // The folder part of this path is a plain file, so nothing can be created below it and the
    // write is bound to fail. Begin itself still works, as the test file does not exist yet and
    // the question starts empty.
    editor.Begin(blocker + "/t.vlm", {"t", "m", "1", "a"});
    frmRedact r(editor);
    r.show();
    child<QPlainTextEdit>(&r, "txtVopros")->setPlainText("Q");
    variantBox(&r, 1)->setText("b");
    // the first option is marked and empty: no answer could be right
    next(&r);
    QCOMPARE(Prompt::shown().size(), 1);
    QVERIFY(Prompt::shown().first().text.contains(QStringLiteral("вариант ответа 1, но он пуст")));
    // The refusal comes before any writing: the window stays on question 1, and the message names
    // option 0 as variant 1.
    QCOMPARE(r.shetchik(), 1);
    QVERIFY(!QFileInfo::exists(blocker + "/t.vlm"));
    Prompt::clearRecord();
    // Marks variant 2, which holds "b", so the next click gets past the check for an empty answer
    // and reaches the failing write.
    child<QRadioButton>(&r, "o(1)")->setChecked(true);

    // The answer has to be prepared before the click, because the question is asked while the
    // click is being handled. With No the window stays open and keeps what was typed.
    Prompt::setNextAnswer(QMessageBox::No);
    next(&r);
    QCOMPARE(Prompt::shown().size(), 1);
    QVERIFY(
        Prompt::shown().first().text.startsWith(QStringLiteral("Не удалось записать файл теста")));
    QVERIFY(r.isVisible());
    QCOMPARE(r.shetchik(), 1);
    QCOMPARE(variantBox(&r, 1)->text(), QStringLiteral("b"));

    Prompt::setNextAnswer(QMessageBox::Yes);
    // The name has no extension, and the file must end up as rescued.vlm. Yes leads to this second
    // choice, and as there is one question, a successful write also accepts the window.
    Prompt::setNextFileName(m_dir.filePath("rescued"));
    next(&r);
    QCOMPARE(r.result(), int(QDialog::Accepted));
    QCOMPARE(editor.path(), m_dir.filePath("rescued.vlm"));
    clsINI doc;
    doc.setFileName(m_dir.filePath("rescued.vlm"));
    QCOMPARE(doc.Value("Questions", "Question1"), QStringLiteral("Q"));
    QCOMPARE(doc.Value("Variants", "Variant2(1)"), QStringLiteral("b"));
}

void tst_frmAddRed::createTakeEditTakeAgain()
{
    const QString path = m_dir.filePath("cycle.vlm");
    // Declared before the main window, which keeps a pointer to it. Locals are destroyed in
    // reverse order, so the store outlives the window.
    RecordingStore store;
    frmMain main;
    main.services.store = &store;
    main.show();

    // Every modal window that comes up is answered by its name; the pupil
    // always confirms the first variant, which is what the runner selects.
    int correctOfSecond = 1; // option the teacher marks for question 2, 0-based
    int ticks = 0;
    ModalDriver driver;
    driver.everyTick = true; // the questions of the wizard, editor and test come in one window each
    // Captures by reference, so changing correctOfSecond later changes what the same driver marks
    // in the editor.
    driver.answer = [&](QWidget *modal) {
        const QString name = modal->objectName();
        ++ticks;
        if (name == "frmAddNew") {
            child<QLineEdit>(modal, "txtTitle")->setText(QStringLiteral("Сложение"));
            child<QComboBox>(modal, "cbTema")->setEditText(QStringLiteral("Математика"));
            child<QLineEdit>(modal, "txtKolvo")->setText("2");
            child<QLineEdit>(modal, "txtAuthor")->setText(QStringLiteral("Учитель"));
            next(modal);
        } else if (name == "frmVelmora") {
            // The wizard shows its questions in one window, so the label tells which one is up.
            // Question 1 gets the variants 2, 3, 4, 5 with the first marked. Question 2 gets 3, 4,
            // 5, 6 with the second marked, which is 4.
            const bool first = child<QLabel>(modal, "m")->text().endsWith("№1:");
            child<QPlainTextEdit>(modal, "txtVopros")->setPlainText(first ? "1+1?" : "2+2?");
            for (int i = 0; i < 4; ++i) {
                variantBox(modal, i)->setText(QString::number((first ? 2 : 3) + i));
            }
            child<QRadioButton>(modal, QStringLiteral("o(%1)").arg(first ? 0 : 1))
                ->setChecked(true);
            next(modal);
        } else if (name == "frmAddRed") {
            child<QLineEdit>(modal, "txtTitle")->setText(QStringLiteral("Сложение чисел"));
            next(modal);
        } else if (name == "frmRedact") {
            if (child<QLabel>(modal, "m")->text().endsWith("№2:")) {
                child<QRadioButton>(modal, QStringLiteral("o(%1)").arg(correctOfSecond))
                    ->setChecked(true);
            }
            next(modal);
        } else if (name == "frmLogin") {
            child<QLineEdit>(modal, "txtlogin")->setText(QStringLiteral("Иван Петров"));
            child<QPushButton>(modal, "cmdOK")->click();
        } else if (name == "frmtest") {
            // The result window is closed as soon as it appears. After 200 calls a window with a
            // name not handled above is closed as well, so it cannot hold up the run.
            next(modal);
        } else if (name == "frmResult" || ticks > 200) {
            modal->close();
        }
    };

    // The name is given without an extension, and the later steps open the file as cycle.vlm.
    Prompt::setNextFileName(m_dir.filePath("cycle"));
    main.findChild<QAction *>("mnuTestNew")->trigger();
    QCOMPARE(Prompt::shown().size(), 1);
    QCOMPARE(Prompt::shown().first().text, QStringLiteral("Файл теста создан"));
    QCOMPARE(main.spis->count(), 0); // the wizard leaves the catalogue alone

    Prompt::setNextFileName(path);
    main.mnuAddTest_Click();
    QCOMPARE(main.spis->count(), 1);
    main.spis->setCurrentRow(0);
    main.mnuBeginTest_Click();
    QCOMPARE(store.records.size(), 1);
    QCOMPARE(store.records[0].testTitle, QStringLiteral("Сложение"));
    QCOMPARE(store.records[0].rightCount, 1); // only question 1 has the first variant right

    // The editor now marks the first variant of question 2 as right too. The pupil's unchanged
    // answers then score 2 of 2 instead of 1.
    correctOfSecond = 0;
    Prompt::setNextFileName(path);
    main.findChild<QAction *>("mnuTestRedact")->trigger();
    // the catalogue keeps the title the test was added under
    QCOMPARE(main.spis->count(), 1);
    QCOMPARE(main.spis->item(0)->text(), QStringLiteral("Сложение"));
    main.spis->setCurrentRow(0);
    main.mnuBeginTest_Click();
    QCOMPARE(store.records.size(), 2);
    // The result carries the title from the edited file, although the catalogue entry still shows
    // the old one.
    QCOMPARE(store.records[1].testTitle, QStringLiteral("Сложение чисел"));
    QCOMPARE(store.records[1].rightCount, 2);
    QCOMPARE(store.records[1].questionCount, QStringLiteral("2"));
    // The record is not cleared within this test, so the single message is still the one from the
    // wizard.
    QCOMPARE(Prompt::shown().size(), 1); // the editor ends without a message
}

void tst_frmAddRed::longTextsAreEditedWhole()
{
    // a million letters without a blank took minutes to lay out, and a
    // variant over 32767 characters was cut short when saved again
    const QString path = m_dir.filePath("long.vlm");
    const QByteArray question(1000000, 'q');
    const QByteArray variant(100000, 'v');
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Variant 2 is the right one and has text, so Next is not refused for an empty answer.
    // Variants 3 and 4 may stay empty.
    f.write("[Main]\r\nKolvo=1\r\n\r\n[Questions]\r\nQuestion1=" + question +
            "\r\n\r\n[Variants]\r\nVariant1(1)=" + variant +
            "\r\nVariant2(1)=b\r\nVariant3(1)=\r\nVariant4(1)=\r\n\r\n"
            "[PravVariants]\r\nVariant(1)=2\r\n\r\n");
    f.close();

    redact::Editor editor;
    editor.Begin(path, {"t", "m", "1", "a"});
    frmRedact r(editor);
    r.show();
    // Waits until the window is really on screen, so that the long text has to be laid out and
    // drawn.
    QVERIFY(QTest::qWaitForWindowExposed(&r));
    auto *box = child<QPlainTextEdit>(&r, "txtVopros");
    const QTextOption::WrapMode usual = box->wordWrapMode();
    // Reads the mode from the document, not from the widget. The widget's own setting is kept in
    // usual, and the document has to return to it once the text is ordinary again.
    auto wrapMode = [box] { return box->document()->defaultTextOption().wrapMode(); };
    QCOMPARE(wrapMode(), QTextOption::WrapAnywhere);
    QCOMPARE(box->toPlainText().size(), question.size());
    QCOMPARE(variantBox(&r, 0)->text().size(), variant.size());

    next(&r);
    QVERIFY(Prompt::shown().isEmpty());
    const QByteArray written = readAll(path);
    // The line end right after the value matters: a text cut short would not be followed by it at
    // this place, and the search would fail.
    QVERIFY(written.contains("Question1=" + question + "\r\n"));
    QVERIFY(written.contains("Variant1(1)=" + variant + "\r\n"));

    // ordinary text wraps at word ends again; a long run pasted in wraps anywhere
    box->setPlainText(QStringLiteral("Сколько спутников у Марса?"));
    QCOMPARE(wrapMode(), usual);
    // setPlainText leaves the cursor at the start, so it is moved to the end first. The long run
    // then follows an ordinary sentence, and the switch must work for such mixed text too.
    box->moveCursor(QTextCursor::End);
    box->insertPlainText(QString(300000, u'x'));
    QCOMPARE(wrapMode(), QTextOption::WrapAnywhere);
}

// Creates the QApplication that widgets need and runs the private slots. The moc file is included
// below because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(tst_frmAddRed)
#include "tst_frmAddRed.moc"
