/*
 * Carries out the commands that import questions into a new test file, export a test to another
 * format, and print it or save it as a PDF when there is no printer. The steps report failure as a
 * problem text, with an empty one for success. Wait cursors and progress dialogs sit in inner
 * blocks so that they are gone before a message box opens. A test is read completely before the
 * user is asked for a target or a printer.
 */
#include "exchangecommands.h"

#include "authoring/authoringwidgets.h"
#include "authoring/frmAddNew.h"
#include "common/filedialog.h"
#include "common/prompt.h"
#include "common/windowhelpers.h"
#include "exchange/questionimport.h"
#include "exchange/testexport.h"
#include "exchange/testprint.h"
#include "frmImport.h"
#include "shell/programfolder.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProgressDialog>
#include <QStandardPaths>

namespace exchangecommands {

namespace {

// Holds the replacement for the print dialog; while it is empty, PrintTest uses the real printers.
PrinterRun &printerRun()
{
    static PrinterRun run;
    return run;
}

QString documents()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

// A cancellable progress dialog that shows itself only when the work lasts.
class Progress
{
public:
    Progress(QWidget *parent, const QString &label)
        : m_dialog(label, QStringLiteral("Отмена"), 0, 1, parent)
    {
        m_dialog.setObjectName(QStringLiteral("progress"));
        m_dialog.setWindowTitle(QStringLiteral("Печать теста"));
        m_dialog.setWindowModality(Qt::WindowModal);
        m_dialog.setMinimumDuration(500);
        // The first setValue starts the timing by which QProgressDialog decides whether the work
        // lasts long enough to show it.
        m_dialog.setValue(0);
    }
    bool step(int done, int total)
    {
        // The total is not known when the dialog is created with the range 0 to 1, so the first
        // step corrects it: step(3, 12) gives 3 of 12.
        if (m_dialog.maximum() != total) {
            m_dialog.setMaximum(total);
        }
        // For a modal dialog setValue also processes events, which is how a click on the cancel
        // button gets noticed before wasCanceled() is asked.
        m_dialog.setValue(done);
        return !m_dialog.wasCanceled();
    }

private:
    QProgressDialog m_dialog;
};

// Fills *content and returns true, or tells the user what is wrong and returns false; callers then
// stop without using *content.
bool readTest(QWidget *parent, const QString &testPath, testfile::Content *content)
{
    if (testPath.isEmpty()) {
        Prompt::info(parent, QStringLiteral("Выберите тест в списке."));
        return false;
    }
    QString problem;
    {
        windowhelpers::WaitCursor wait;
        problem = testexport::ReadTest(testPath, content);
    }
    if (!problem.isEmpty()) {
        Prompt::error(parent, problem);
        return false;
    }
    return true;
}

void savePdf(QWidget *parent, const QString &testPath, const testfile::Content &content)
{
    // completeBaseName() removes only the last extension, so "algebra.7.vlm" suggests
    // "algebra.7.pdf".
    QString path = Prompt::saveFile(
        parent, QStringLiteral("Сохранение теста в PDF"), documents(),
        QStringLiteral("PDF (*.pdf)"),
        QFileInfo(testPath).completeBaseName() + QStringLiteral(".pdf"), [](const QString &chosen) {
            return chosen.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)
                       ? chosen
                       : chosen + QStringLiteral(".pdf");
        });
    if (path.isEmpty()) {
        return;
    }
    // saveFile() checked the name with the extension but returns it as typed, so the same rule is
    // applied again here: "test" becomes "test.pdf", while "test.PDF" stays.
    if (!path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) {
        path += QStringLiteral(".pdf");
    }
    QString problem;
    {
        Progress progress(parent, QStringLiteral("Запись теста в PDF…"));
        problem = testprint::SavePdf(
            path, content, [&](int done, int total) { return progress.step(done, total); });
    }
    if (!problem.isEmpty()) {
        Prompt::error(parent, problem);
    }
}

} // namespace

void setPrinterRun(const PrinterRun &run)
{
    printerRun() = run;
}

// Returns the path of the test written, or an empty string when the user cancels at some step or
// the file cannot be read. Nothing is written before the last loop, so leaving earlier has no
// effect on disk.
QString ImportQuestions(QWidget *parent, SharedFileDialog &dlg)
{
    QString filter;
    const QString file = Prompt::openFile(parent, QStringLiteral("Импорт вопросов"), documents(),
                                          questionimport::Filter(), QString(), &filter);
    if (file.isEmpty()) {
        return QString();
    }
    exchange::Imported imported;
    QString problem;
    {
        windowhelpers::WaitCursor wait;
        problem = questionimport::ReadFile(file, questionimport::FormatOfFilter(filter), &imported);
    }
    if (!problem.isEmpty()) {
        Prompt::error(parent, problem);
        return QString();
    }
    {
        frmImport preview(imported, QFileInfo(file).fileName(), parent);
        // An import without questions ends here even when the preview was accepted, so the wizard
        // never starts with a count of 0.
        if (preview.exec() != QDialog::Accepted || imported.questions.empty()) {
            return QString();
        }
    }
    // the wizard's first window, its count fixed to the questions taken
    tess::Wizard wizard;
    testentry::Header header;
    {
        frmAddNew first(wizard, QString(), parent);
        // The count is taken from the list itself, 12 questions giving "12", so that the countText
        // written later agrees with the questions. The author starts empty.
        first.setImported({imported.title, imported.topic,
                           QString::number(imported.questions.size()), QString()});
        if (first.exec() != QDialog::Accepted) {
            return QString();
        }
        header = first.header();
    }
    // then the wizard's save dialog and rules
    dlg.Prepare(QStringLiteral("Новый тест|*.vlm"), programfolder::testsFolder());
    dlg.ShowSave(parent, tess::NewTestPath);
    if (dlg.FileTitle.isEmpty()) {
        return QString();
    }
    // The same function that saveFile() used for its replace question, so the file written is the
    // one the user was asked about.
    QString path = tess::NewTestPath(dlg.FileName);
    testfile::Content content;
    content.title = header.title;
    content.topic = header.topic;
    content.author = header.author;
    content.countText = header.countText;
    // Moved rather than copied; imported.questions must not be used after this.
    content.questions = std::move(imported.questions);
    clsINI test;
    // Each retry writes the same content, only the path changes. Giving up the choice of another
    // file drops the imported questions.
    for (QString error = tess::WriteTest(test, path, content); !error.isEmpty();
         error = tess::WriteTest(test, path, content)) {
        path = authoringui::AskOtherFile(parent, path, error, QStringLiteral("Новый тест (*.vlm)"),
                                         tess::NewTestPath);
        if (path.isEmpty()) {
            return QString();
        }
    }
    Prompt::info(parent, QStringLiteral("Файл теста создан"));
    return path;
}

void ExportTest(QWidget *parent, const QString &testPath)
{
    testfile::Content content;
    if (!readTest(parent, testPath, &content)) {
        return;
    }
    QString filter;
    // Captures filter by reference because saveFile() stores the chosen format there just before
    // it calls this. Called again after the dialog, it gives the same path that was checked for an
    // existing file.
    const auto writtenAs = [&filter](const QString &chosen) {
        const testexport::Format format = testexport::FormatOf(filter, chosen);
        const QString extension = testexport::Extension(format);
        return chosen.endsWith(extension, Qt::CaseInsensitive) ? chosen : chosen + extension;
    };
    const QString chosen =
        Prompt::saveFile(parent, QStringLiteral("Экспорт теста"), documents(), testexport::Filter(),
                         QFileInfo(testPath).completeBaseName(), writtenAs, &filter);
    if (chosen.isEmpty()) {
        return;
    }
    const QString path = writtenAs(chosen);
    QString problem;
    {
        windowhelpers::WaitCursor wait;
        problem = testexport::Export(content, testexport::FormatOf(filter, path), path);
    }
    if (!problem.isEmpty()) {
        Prompt::error(parent, problem);
        return;
    }
    Prompt::info(parent,
                 QStringLiteral("Тест сохранён в файл «%1».").arg(QDir::toNativeSeparators(path)));
}

void PrintTest(QWidget *parent, const QString &testPath)
{
    testfile::Content content;
    if (!readTest(parent, testPath, &content)) {
        return;
    }
    // Renders to the given device and returns true only if there was no problem and the user did
    // not cancel. A cancel is remembered in stopped, because the problem text alone need not show
    // it.
    const auto render = [&](QPagedPaintDevice *device) {
        bool stopped = false;
        QString problem;
        {
            Progress progress(parent, QStringLiteral("Печать теста…"));
            problem = testprint::Render(device, content, [&](int done, int total) {
                stopped = !progress.step(done, total);
                return !stopped;
            });
        }
        if (!problem.isEmpty()) {
            Prompt::error(parent, problem);
        }
        return problem.isEmpty() && !stopped;
    };
    // Looked at before the printer list, so a replacement also runs on a machine without printers.
    if (printerRun()) {
        printerRun()(parent, render);
        return;
    }
    if (!QPrinterInfo::availablePrinterNames().isEmpty()) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setDocName(content.title);
        // The page is set up before the dialog opens, so the dialog starts from these settings.
        testprint::SetUpPage(&printer);
        QPrintDialog dialog(&printer, parent);
        dialog.setWindowTitle(QStringLiteral("Печать теста"));
        if (dialog.exec() != QDialog::Accepted) {
            return;
        }
        if (!render(&printer)) {
            // Discards the job after a cancel or an error, so that an incomplete test is not left
            // to print as if it were finished.
            printer.abort();
        }
        return;
    }
    // "Yes" is the preselected button. The content already read is passed on, so the PDF is made
    // without reading the test again.
    if (Prompt::ask(parent, QStringLiteral("Информация"),
                    QStringLiteral("Принтер не установлен, напечатать тест нельзя.\n"
                                   "Сохранить тест и ключ ответов в файл PDF? Его можно "
                                   "напечатать позже или на другом компьютере."),
                    QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) == QMessageBox::Yes) {
        savePdf(parent, testPath, content);
    }
}

} // namespace exchangecommands
