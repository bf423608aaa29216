#include "worksheetprint.h"

#include "drawing.h"
#include "prompt.h"
#include "worksheet.h"

#include <QPaintDevice>
#include <QPainter>
#include <memory>

namespace grelfin::worksheetprint {

namespace {
constexpr int PdfDpi = 1200;

QString title(const Drawing &drawing)
{
    return drawing.pictureTitle();
}
} // namespace

QString noPrinterQuestion()
{
    return QStringLiteral("Принтер не установлен, напечатать лист задания нельзя.\n"
                          "Сохранить его в файл PDF? Его можно напечатать позже "
                          "или на другом компьютере.");
}

QString noPointsMessage()
{
    return QStringLiteral("В таблице нет точек: для листа задания нужен рисунок.");
}

QString tooLargeMessage()
{
    return QStringLiteral("Рисунок слишком велик для листа A4: даже при клетке в 1 мм сетка "
                          "не помещается на страницу.");
}

QString pages(const Drawing &drawing, QList<printing::PagePainter> *sheets)
{
    sheets->clear();
    const int n = std::max(drawing.FirstEmptyRow - 1, 0);
    if (n == 0) {
        return noPointsMessage();
    }
    const PointTable &table = drawing.table();
    const View &view = drawing.view;
    // the pages keep their own copy: the table may change after they are made
    auto layout = std::make_shared<worksheet::Layout>(worksheet::layout(
        view.Xmin, view.Xmax, view.Ymin, view.Ymax, n, worksheet::entryWidth(table, n)));
    if (layout->unitMm == 0) {
        return tooLargeMessage();
    }
    auto rows = std::make_shared<PointTable>();
    for (int r = 1; r <= n; ++r) {
        rows->setRow(r, table.cell(r, PointTable::ColumnX), table.cell(r, PointTable::ColumnY),
                     table.marker(r));
    }
    const QString name = title(drawing);
    for (int page = 0; page < layout->pages.size(); ++page) {
        sheets->append([layout, rows, n, name, page](QPainter &painter) {
            const QPaintDevice *device = painter.device();
            worksheet::drawPage(painter, device->logicalDpiX(), device->logicalDpiY(), *layout,
                                page, *rows, n, name);
        });
    }
    return QString();
}

void PrintWorksheet(QWidget *parent, Drawing &drawing, bool toPdf)
{
    // the sheet shows the window fitted to the points, as the board does now
    if (drawing.RedrawFitted() == Drawing::FitResult::ZeroSize) {
        Prompt::error(parent, Drawing::zeroSizeMessage());
        return;
    }
    QList<printing::PagePainter> sheets;
    if (const QString problem = pages(drawing, &sheets); !problem.isEmpty()) {
        Prompt::info(parent, problem);
        return;
    }
    const QString name = title(drawing);
    printing::Printer &device = printing::printer();
    if (!toPdf) {
        if (device.installed()) {
            const QString failure = device.printDocument(name, sheets);
            if (!failure.isEmpty()) {
                Prompt::error(parent, failure);
            }
            return;
        }
        if (!Prompt::confirm(parent, noPrinterQuestion())) {
            return;
        }
    }
    const QString path =
        printing::askPdfPath(parent, QStringLiteral("Сохранение листа задания в PDF"), drawing,
                             name + QStringLiteral(" - задание.pdf"));
    if (path.isEmpty()) {
        return;
    }
    const QString failure = printing::savePdfDocument(path, sheets, PdfDpi);
    if (!failure.isEmpty()) {
        Prompt::error(parent, failure);
    }
}

} // namespace grelfin::worksheetprint
