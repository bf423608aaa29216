// The lesson worksheet printed or saved as PDF.
#pragma once

#include "printing.h"

#include <QList>
#include <QString>

class QWidget;

namespace grelfin {

class Drawing;

// The worksheet for a lesson (list and empty grid, then the answer page),
// printed or saved as PDF at true scale.
namespace worksheetprint {

// The pages of the worksheet for the fitted board into *sheets: "" or a
// Russian message and no pages.
[[nodiscard]] QString pages(const Drawing &drawing, QList<printing::PagePainter> *sheets);

// The command: fit the board, then the printer, or a PDF file when there is
// no printer or toPdf is set; every failure is told through the message seam.
void PrintWorksheet(QWidget *parent, Drawing &drawing, bool toPdf);

QString noPrinterQuestion();
QString noPointsMessage();
QString tooLargeMessage();

} // namespace worksheetprint
} // namespace grelfin
