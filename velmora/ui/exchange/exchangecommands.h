// The main window's commands of questions in and out: import, export, printing.
#pragma once

#include <QString>

#include <functional>

class QPagedPaintDevice;
class QWidget;
class SharedFileDialog;

namespace exchangecommands {

// "Импорт вопросов…": a file of questions chosen and read, the preview, the
// test's header (the wizard's first window, the count fixed), the wizard's
// save dialog and rules, the test written as the wizard writes it. Returns
// the path of the new test file; "" when nothing was written.
QString ImportQuestions(QWidget *parent, SharedFileDialog &dlg);

// "Экспорт теста…": the test at testPath written as GIFT, Moodle XML or a
// QTI 2.1 package, as chosen in the save dialog.
void ExportTest(QWidget *parent, const QString &testPath);

// "Печать теста…": the pupil pages and the key, on a printer, or into a PDF
// file when there is none.
void PrintTest(QWidget *parent, const QString &testPath);

// Tests replace the printer: run is handed the routine that draws the pages
// and says whether it drew them.
using PrinterRun =
    std::function<void(QWidget *parent, const std::function<bool(QPagedPaintDevice *)> &render)>;
void setPrinterRun(const PrinterRun &run);

} // namespace exchangecommands
