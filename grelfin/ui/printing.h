// Printing on the default printer, or to a PDF file without one.
#pragma once

#include <QList>
#include <QString>
#include <functional>

class QPainter;
class QWidget;

namespace grelfin {

class Drawing;

// Printing at 300 dots per inch on the system's default printer, without a
// print dialog. Without a printer the page can be saved as a PDF file.
namespace printing {

using PagePainter = std::function<void(QPainter &)>;

// The seam to the printer: the real one drives QPrinter; tests put in one
// that paints into an image.
class Printer
{
public:
    virtual ~Printer() = default;
    // A printer is installed.
    virtual bool installed() const = 0;
    // One page painted in dots at 300 dots per inch from the printable area's
    // corner; "" on success, else a Russian message.
    [[nodiscard]] virtual QString printPage(const QString &documentName,
                                            const PagePainter &paint) = 0;
    // Pages of one document on A4, each painted from the paper's corner in the
    // device's own dots (the painter's device tells its resolution); "" on
    // success, else a Russian message. By default each page is printed alone.
    [[nodiscard]] virtual QString printDocument(const QString &documentName,
                                                const QList<PagePainter> &pages);
};

// The printer PrintPicture uses; nullptr gives back the system's printer.
void setPrinter(Printer *printer);
Printer &printer();

// Writes one A4 page at 300 dots per inch as a PDF file, whole or not at all.
// "" on success, else a Russian message.
[[nodiscard]] QString savePdf(const QString &path, const PagePainter &paint);
// Writes A4 pages as one PDF file, whole or not at all; each page is painted
// from the paper's corner at the given resolution.
[[nodiscard]] QString savePdfDocument(const QString &path, const QList<PagePainter> &pages,
                                      int dpi);
// The folder a PDF is offered in: "pict" when it is there, else the start folder.
QString pdfFolder(const Drawing &drawing);
// The file a PDF chosen under this name is written to: with ".pdf" at its end.
QString pdfPath(const QString &chosen);
// Asks where to save a PDF (the replace question included); "" if cancelled.
QString askPdfPath(QWidget *parent, const QString &caption, const Drawing &drawing,
                   const QString &initialName);

// The print command: fit and redraw the board, then print grid, picture and
// coordinate list; every failure is told through the message seam.
void PrintPicture(QWidget *parent, Drawing &drawing);

// Texts of the messages.
QString noPrinterQuestion();
QString flatWindowMessage();

} // namespace printing
} // namespace grelfin
