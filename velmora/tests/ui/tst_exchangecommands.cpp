// The test menu's commands of questions in and out, driven from the main
// window: import through the preview and the wizard's first window into the
// catalogue, export of the selected test, printing and its PDF fallback.
#include "shell/frmMain.h"

#include "authoring/frmAddNew.h"
#include "common/prompt.h"
#include "exchange/exchangecommands.h"
#include "exchange/frmImport.h"
#include "exchange/questionimport.h"
#include "exchange/testexport.h"
#include "shell/programfolder.h"
#include "shell/settingsstore.h"
#include "testhelpers.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPdfWriter>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Joins the test data folder with a file name; the name is read as Latin-1, so it has to be plain
// ASCII.
QString fixture(const char *name)
{
    return QStringLiteral(VELMORA_TEST_DATA "/") + QLatin1String(name);
}

// An unreadable or missing file comes back as empty bytes, which then fail the callers' startsWith
// checks.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Each test gets a new folder, new settings and a main window of its own, and triggers the menu's
// actions by object name. File dialogs are answered from Prompt's queue, and a ModalDriver works
// the windows that open meanwhile.
class tst_exchangecommands : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TempSettings> m_settings;

    // Usable between init() and cleanup(), while m_dir is set.
    QString path(const QString &name) const { return m_dir->filePath(name); }

    // Imports file through the main window's menu, the header filled in;
    // returns the preview's summary line.
    QString import(frmMain &w, const QString &file, const QString &saveAs, const QString &title,
                   QStringList *rows = nullptr)
    {
        // The queue is served in order: the first name answers the dialog that opens the question
        // file, the second the one that saves the new test.
        Prompt::setNextFileName(file);
        Prompt::setNextFileName(saveAs);
        // Stays empty if the preview never opens.
        QString summary;
        ModalDriver driver;
        driver.actions.insert(QStringLiteral("frmImport"), [&](QWidget *preview) {
            summary = preview->findChild<QLabel *>(QStringLiteral("lblSummary"))->text();
            auto *list = preview->findChild<QTableView *>(QStringLiteral("lstQuestions"));
            // Without a list to fill the loop ends at once. Column 3 holds the text that says
            // whether a question was taken and, if not, why.
            for (int r = 0; rows && r < list->model()->rowCount(); ++r)
                rows->append(list->model()->index(r, 3).data().toString());
            preview->findChild<QPushButton *>(QStringLiteral("cmdNext"))->click();
        });
        driver.actions.insert(QStringLiteral("frmAddNew"), [&](QWidget *first) {
            auto *count = first->findChild<QLineEdit *>(QStringLiteral("txtKolvo"));
            // The number of questions comes from the file and is not the teacher's to type. A
            // failed check returns from this handler only, which is possible because the handler
            // returns nothing; import() itself returns a string and cannot use QVERIFY.
            QVERIFY(count->isReadOnly());
            first->findChild<QLineEdit *>(QStringLiteral("txtTitle"))->setText(title);
            first->findChild<QLineEdit *>(QStringLiteral("txtAuthor"))
                ->setText(QStringLiteral("Иванова"));
            first->findChild<QPushButton *>(QStringLiteral("cmdNext"))->click();
        });
        // The windows are modal and run inside trigger(), so the handlers above have finished with
        // the local variables when it returns.
        w.findChild<QAction *>(QStringLiteral("mnuTestImport"))->trigger();
        return summary;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        Prompt::setTestMode(true);
    }
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_settings = std::make_unique<TempSettings>();
        QVERIFY(m_settings->isValid());
        // Makes the temporary folder the program's folder, so it has to exist first.
        programfolder::setPath(m_dir->path());
        Prompt::clearRecord();
    }
    void cleanup()
    {
        // The print test installs a handler that refers to its own local variables. It is dropped
        // here because cleanup() also runs when a test stops halfway.
        exchangecommands::setPrinterRun({});
        m_settings.reset();
        m_dir.reset();
    }

    void importListsEveryQuestionAndAddsTheTest()
    {
        frmMain w;
        QStringList rows;
        const QString summary = import(w, fixture("exchange_moodle.xml"), path("химия"),
                                       QStringLiteral("Химия из файла"), &rows);
        // The first line of the summary must add up: 1 taken and 4 unsuitable are the 5 read.
        QCOMPARE(summary.section(u'\n', 0, 0),
                 QStringLiteral("Прочитано вопросов: 5. Взято в тест: 1. Не подходят: 4."));
        QCOMPARE(rows.size(), 5);
        QCOMPARE(rows.count(QStringLiteral("взят в тест")), 1);
        // Rows count from 0, so this is the fourth question.
        QVERIFY(rows.at(3).startsWith(QStringLiteral("не взят: в вопросе есть рисунок")));

        // the wizard's rules: ".vlm" appended, the message, then the catalogue
        const QString written = path("химия.vlm");
        QVERIFY(QFile::exists(written));
        // The last file dialog is the one for saving; the one before it opened the question file.
        QCOMPARE(Prompt::fileDialogs().last().filter, QStringLiteral("Новый тест (*.vlm)"));
        QCOMPARE(Prompt::shown().last().text, QStringLiteral("Файл теста создан"));
        QCOMPARE(w.spis->findItems(QStringLiteral("Химия из файла"), Qt::MatchExactly).size(), 1);
        // The catalogue keeps a test under its title, with the full path as the value.
        QCOMPARE(ReadSetting(QStringLiteral("Tests"), QStringLiteral("Химия из файла"), QString()),
                 written);
        testfile::Content content;
        QCOMPARE(testexport::ReadTest(written, &content), QString());
        QCOMPARE(content.topic, QStringLiteral("Химия")); // from the file's category
        QCOMPARE(content.countText, QStringLiteral("1"));
        QCOMPARE(content.questions.front().variants[1], QStringLiteral("H2O"));
        // The correct answer counts from 1 and the list of variants from 0, so 2 stands for
        // variants[1], the "H2O" checked above.
        QCOMPARE(content.questions.front().correct, 2);
    }

    // Feeds in a true/false question and an open one, neither of which fits a test. import() is no
    // help here, as it would click the Next button that must be disabled.
    void importOfNothingUsableWritesNothing()
    {
        frmMain w;
        QFile file(path("empty.gift"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("Земля круглая.{T}\n\nОпишите опыт. {}\n");
        // Flushes the text to the disk before the import reads it.
        file.close();
        // One name is enough, since no save dialog should follow.
        Prompt::setNextFileName(file.fileName());
        // Starts as true so that the test fails if the preview never opens.
        bool nextEnabled = true;
        ModalDriver driver;
        driver.actions.insert(QStringLiteral("frmImport"), [&](QWidget *preview) {
            nextEnabled = preview->findChild<QPushButton *>(QStringLiteral("cmdNext"))->isEnabled();
            preview->close();
        });
        w.findChild<QAction *>(QStringLiteral("mnuTestImport"))->trigger();
        QVERIFY(!nextEnabled);
        QCOMPARE(driver.seen, QStringList{QStringLiteral("frmImport")});
        QCOMPARE(QDir(m_dir->path()).entryList({QStringLiteral("*.vlm")}), QStringList());
    }

    void brokenFileIsReportedWhereItFailed()
    {
        frmMain w;
        QFile bad(path("bad.xml"));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("<quiz>\n<question type=\"multichoice\">\n");
        bad.close();
        Prompt::setNextFileName(bad.fileName());
        ModalDriver driver;
        w.findChild<QAction *>(QStringLiteral("mnuTestImport"))->trigger();
        // The error is reported before a preview opens.
        QCOMPARE(driver.seen, QStringList());
        QCOMPARE(Prompt::shown().size(), 1);
        QVERIFY2(Prompt::shown().first().text.contains(
                     QStringLiteral("bad.xml»: строка 3, столбец 1: файл обрывается")),
                 qPrintable(Prompt::shown().first().text));
    }

    void exportAndPrintTheSelectedTest()
    {
        frmMain w;
        import(w, fixture("exchange_questions.gift"), path("физика"), QStringLiteral("Физика"));
        // The import was given a name without an ending; the file on the disk has ".vlm".
        const QString test = path("физика.vlm");
        w.spis->setCurrentItem(w.spis->findItems(QStringLiteral("Физика"), Qt::MatchExactly).at(0));

        // the format chosen in the dialog decides the ending
        Prompt::setNextFileName(path("out"), QStringLiteral("Пакет QTI 2.1 (*.zip)"));
        w.findChild<QAction *>(QStringLiteral("mnuTestExport"))->trigger();
        // A ZIP archive starts with the letters PK, so this tells a real package from a file that
        // merely has the ending.
        QVERIFY(readAll(path("out.zip")).startsWith("PK"));
        QCOMPARE(Prompt::shown().last().text, QStringLiteral("Тест сохранён в файл «%1».")
                                                  .arg(QDir::toNativeSeparators(path("out.zip"))));

        bool drawn = false;
        // Stands in for the printer dialog: it receives the drawing function and lets it paint on
        // a PDF writer. At the end of the handler the writer goes before its file, so the PDF is
        // complete when it is read below.
        exchangecommands::setPrinterRun([&](QWidget *, const auto &render) {
            QFile pdf(path("printed.pdf"));
            QVERIFY(pdf.open(QIODevice::WriteOnly));
            QPdfWriter writer(&pdf);
            drawn = render(&writer);
        });
        w.findChild<QAction *>(QStringLiteral("mnuTestPrint"))->trigger();
        QVERIFY(drawn);
        QVERIFY(readAll(path("printed.pdf")).startsWith("%PDF"));

        // nothing selected: the teacher is told, nothing is written
        w.spis->clearSelection();
        Prompt::clearRecord();
        w.findChild<QAction *>(QStringLiteral("mnuTestExport"))->trigger();
        // clearSelection() leaves the list's current item in place, so the command has to go by
        // the selection to notice that nothing is chosen.
        QCOMPARE(Prompt::shown().size(), 1);
        QCOMPARE(Prompt::shown().first().text, QStringLiteral("Выберите тест в списке."));
        QVERIFY(QFile::exists(test));
    }
};

QTEST_MAIN(tst_exchangecommands)
#include "tst_exchangecommands.moc"
