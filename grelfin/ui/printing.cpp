/*
 * Sends painted pages to a printer or into a PDF file, with the painting itself passed in as
 * callbacks. PrintPicture refits the board, builds one such callback and gives it to the device
 * behind printer(), or to savePdf when none is installed and the user agrees. That device is the
 * system printer unless setPrinter has put another in its place. The PDF functions build the
 * document in memory and write it to disk as the last step. Methods that can fail return a message
 * text, empty on success.
 */
#include "printing.h"

#include "drawing.h"
#include "fileopen.h"
#include "printlayout.h"
#include "prompt.h"
#include "savefile.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>

namespace grelfin::printing {

namespace {

// Drives the system's default printer through QPrinter. Each call makes its own device, so a
// change of default printer between two jobs is picked up and no settings carry over.
class SystemPrinter : public Printer
{
public:
    bool installed() const override { return !QPrinterInfo::availablePrinterNames().isEmpty(); }

    QString printPage(const QString &documentName, const PagePainter &paint) override
    {
        QPrinter device(QPrinter::HighResolution);
        const QPrinterInfo chosen = QPrinterInfo::defaultPrinter();
        // A null info means that the system names no default printer; the device then keeps the
        // one QPrinter chose itself.
        if (!chosen.isNull()) {
            device.setPrinterName(chosen.printerName());
        }
        // dot counts are meant for 300 dots per inch
        device.setResolution(printlayout::Dpi);
        device.setDocName(documentName);
        QPainter painter;
        if (!painter.begin(&device)) {
            return QStringLiteral("Не удалось начать печать на принтере «%1».")
                .arg(device.printerName());
        }
        paint(painter);
        // Ending the painter closes the job, so both the result of end and the printer's state are
        // looked at afterwards; an error during painting would otherwise pass as success.
        if (!painter.end() || device.printerState() == QPrinter::Error) {
            return QStringLiteral("Принтер «%1» сообщил об ошибке, рисунок не напечатан.")
                .arg(device.printerName());
        }
        return QString();
    }

    QString printDocument(const QString &documentName, const QList<PagePainter> &pages) override
    {
        QPrinter device(QPrinter::HighResolution);
        const QPrinterInfo chosen = QPrinterInfo::defaultPrinter();
        if (!chosen.isNull()) {
            device.setPrinterName(chosen.printerName());
        }
        // Puts the painter's origin at the paper's corner instead of the printable area's, which
        // is where printPage leaves it. Pages painted for one method would be shifted in the
        // other.
        device.setFullPage(true);
        device.setPageSize(QPageSize(QPageSize::A4));
        device.setPageOrientation(QPageLayout::Portrait);
        device.setDocName(documentName);
        QPainter painter;
        if (!painter.begin(&device)) {
            return QStringLiteral("Не удалось начать печать на принтере \"%1\".")
                .arg(device.printerName());
        }
        for (qsizetype i = 0; i < pages.size(); ++i) {
            // begin has already opened the first page, so a new one is started from the second
            // page on. Three pages need two newPage calls.
            if (i > 0 && !device.newPage()) {
                painter.end();
                return QStringLiteral("Принтер \"%1\" не начал новую страницу, лист не "
                                      "напечатан целиком.")
                    .arg(device.printerName());
            }
            pages.at(i)(painter);
        }
        if (!painter.end() || device.printerState() == QPrinter::Error) {
            return QStringLiteral("Принтер \"%1\" сообщил об ошибке, лист не напечатан.")
                .arg(device.printerName());
        }
        return QString();
    }
};

// Returns a reference to the pointer so that setPrinter can assign through it. The pointer is not
// owned: whoever sets a printer keeps it alive until it is replaced.
Printer *&current()
{
    static Printer *printer = nullptr;
    return printer;
}

} // namespace

// Stops at the first failure. If the second of three pages fails, the first has already been
// printed and the third is not tried. An empty list succeeds without calling printPage.
QString Printer::printDocument(const QString &documentName, const QList<PagePainter> &pages)
{
    for (const PagePainter &page : pages) {
        const QString failure = printPage(documentName, page);
        if (!failure.isEmpty()) {
            return failure;
        }
    }
    return QString();
}

QString pdfFolder(const Drawing &drawing)
{
    const QString pict = drawing.pictFolder();
    return QFileInfo(pict).isDir() ? pict : drawing.StartFolder;
}

// Applying it twice changes nothing: "a" becomes "a.pdf", and "a.pdf" or "a.PDF" stays as it is.
// askPdfPath relies on that agreement between the name checked and the name returned.
QString pdfPath(const QString &chosen)
{
    return chosen.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)
               ? chosen
               : chosen + QStringLiteral(".pdf");
}

QString askPdfPath(QWidget *parent, const QString &caption, const Drawing &drawing,
                   const QString &initialName)
{
    const QString chosen = Prompt::saveExport(parent, caption, pdfFolder(drawing),
                                              QStringLiteral("PDF (*.pdf)"), initialName, pdfPath);
    // A cancelled dialog must stay empty; adding the extension would turn it into a file named
    // ".pdf".
    return chosen.isEmpty() ? chosen : pdfPath(chosen);
}

void setPrinter(Printer *printer)
{
    current() = printer;
}

Printer &printer()
{
    // Built on the first call and kept for the rest of the run, so the returned reference stays
    // valid.
    static SystemPrinter system;
    return current() ? *current() : system;
}

QString noPrinterQuestion()
{
    return QStringLiteral("Принтер не установлен, напечатать рисунок нельзя.\n"
                          "Сохранить страницу в файл PDF? Его можно напечатать позже "
                          "или на другом компьютере.");
}

QString flatWindowMessage()
{
    return QStringLiteral("Печатать нечего: у окна рисунка нет ширины или высоты.");
}

QString savePdf(const QString &path, const PagePainter &paint)
{
    return savePdfDocument(path, {paint}, printlayout::Dpi);
}

QString savePdfDocument(const QString &path, const QList<PagePainter> &pages, int dpi)
{
    // Tested before any page is painted, so a missing folder costs no work and gets its own
    // message.
    const QString folder = QFileInfo(path).absolutePath();
    if (!QFileInfo(folder).isDir()) {
        return QStringLiteral("Папки «%1» нет, файл «%2» не сохранён.")
            .arg(QDir::toNativeSeparators(folder), QFileInfo(path).fileName());
    }
    const QString failed =
        QStringLiteral("Не удалось записать файл «%1»").arg(QDir::toNativeSeparators(path));
    // made whole in memory first: the PDF engine does not tell a failed write
    QByteArray bytes;
    {
        // The inner block makes the painter, writer and buffer go away, in that order, before
        // bytes is examined and written.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setResolution(dpi);
        // Zero margins make the painter's origin the paper's corner, so callbacks add their own
        // border.
        writer.setPageLayout(
            QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        writer.setTitle(QFileInfo(path).completeBaseName());
        writer.setCreator(QStringLiteral("Рисуем по координатам"));
        QPainter painter;
        if (!painter.begin(&writer)) {
            return failed + QStringLiteral(": не удалось начать документ PDF.");
        }
        for (qsizetype i = 0; i < pages.size(); ++i) {
            // As when printing, the first page exists once the painter has begun; a page is added
            // from the second callback on.
            if (i > 0 && !writer.newPage()) {
                painter.end();
                return failed + QStringLiteral(": не удалось начать новую страницу.");
            }
            pages.at(i)(painter);
        }
        if (!painter.end()) {
            return failed + QStringLiteral(": не удалось закончить документ PDF.");
        }
    }
    if (bytes.isEmpty()) {
        return failed + QStringLiteral(": документ PDF пуст.");
    }
    if (const QString why = writeWholeFile(path, bytes); !why.isEmpty()) {
        return failed + QStringLiteral(": ") + why;
    }
    return QString();
}

// Works in a fixed order: fit, page layout, then output. drawing.view is read after RedrawFitted
// so that the page follows the refitted window.
void PrintPicture(QWidget *parent, Drawing &drawing)
{
    // the page shows the window fitted to the points, as the board does now
    if (drawing.RedrawFitted() == Drawing::FitResult::ZeroSize) {
        Prompt::error(parent, Drawing::zeroSizeMessage());
        return;
    }
    // Empty when the window has no width or height, as there is then no scale to print at; the
    // user gets a notice, not an error.
    const std::optional<View> page = printlayout::pageView(drawing.view);
    if (!page) {
        Prompt::info(parent, flatWindowMessage());
        return;
    }
    // Rows are counted up to the one before the first empty row: FirstEmptyRow 6 gives 5 points,
    // and 1 or less gives 0.
    const int n = std::max(drawing.FirstEmptyRow - 1, 0);
    const PointTable &table = drawing.table();
    // One callback serves both the printer and the PDF file. It refers to locals of this function,
    // so it must not be kept beyond the call.
    const PagePainter paint = [&](QPainter &painter) {
        printlayout::drawPage(painter, *page, table, n);
    };
    const QString title = drawing.pictureTitle();

    Printer &device = printer();
    // A failure on an installed printer is reported and ends the command; the PDF offer is for the
    // case without a printer.
    if (device.installed()) {
        const QString failure = device.printPage(title, paint);
        if (!failure.isEmpty()) {
            Prompt::error(parent, failure);
        }
        return;
    }

    if (!Prompt::confirm(parent, noPrinterQuestion())) {
        return;
    }
    const QString path = askPdfPath(parent, QStringLiteral("Сохранение страницы в PDF"), drawing,
                                    title + QStringLiteral(".pdf"));
    if (path.isEmpty()) {
        return;
    }
    // savePdf uses the same 300 dots per inch as printPage, so the callback needs no other scale.
    const QString failure = savePdf(path, paint);
    if (!failure.isEmpty()) {
        Prompt::error(parent, failure);
    }
}

} // namespace grelfin::printing
