/*
 * Renders the board into PNG, SVG or PDF bytes in memory and then writes them out, so a failed
 * encoding leaves the target file untouched. SavePicture asks for a name, works out the format
 * from that name and the picked filter, and hands both to save, which chooses the writer. The
 * kFilters table ties dialog texts to formats, and both filters and formatOf read it. Failures
 * travel up as message texts, with an empty string for success, and SavePicture shows the one it
 * gets.
 */
#include "picturefiles.h"

#include "drawing.h"
#include "picturepaint.h"
#include "printing.h"
#include "prompt.h"
#include "savefile.h"
#include "svgpicture.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>

namespace grelfin::picturefiles {

namespace {
// SVG units are 0.1 mm; PDF dots are fine enough for half-unit points
constexpr int SvgDpi = 254;
// At 25.4 mm to the inch this gives about 47.24 dots per millimetre, the factor savePdf works
// with.
constexpr int PdfDpi = 1200;

// Returns an empty string when the folder is there, so a caller tests the result for text, not for
// truth. The path is made absolute first, which lets a bare file name be checked against the
// current directory.
QString folderMissing(const QString &path)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (QFileInfo(folder).isDir()) {
        return QString();
    }
    return QStringLiteral("Папки \"%1\" нет, файл \"%2\" не сохранён.")
        .arg(QDir::toNativeSeparators(folder), QFileInfo(path).fileName());
}

QString cannotWrite(const QString &path, const QString &why)
{
    return QStringLiteral("Не удалось записать файл \"%1\": %2")
        .arg(QDir::toNativeSeparators(path), why);
}

// Writes the bytes as the whole file.
QString writeWhole(const QString &path, const QByteArray &bytes)
{
    // Checked before writing so that the user reads which folder is absent instead of a general
    // write error.
    const QString missing = folderMissing(path);
    if (!missing.isEmpty()) {
        return missing;
    }
    if (const QString why = writeWholeFile(path, bytes); !why.isEmpty()) {
        return cannotWrite(path, why);
    }
    return QString();
}
} // namespace

namespace {
// One table row serves two directions: the text is shown in the dialog and is also the key by
// which formatOf finds the format again. Rewording a text here therefore changes both together.
struct Filter
{
    const char16_t *text;
    Format format;
};
constexpr Filter kFilters[] = {
    {u"Рисунок PNG, как на доске (*.png)", Format::Png1},
    {u"Рисунок PNG, вдвое крупнее (*.png)", Format::Png2},
    {u"Рисунок PNG, вчетверо крупнее (*.png)", Format::Png4},
    {u"Рисунок SVG в натуральную величину (*.svg)", Format::Svg},
    {u"Документ PDF в натуральную величину (*.pdf)", Format::Pdf},
};
} // namespace

QString filters()
{
    QStringList all;
    for (const Filter &f : kFilters) {
        all << QString::fromUtf16(f.text);
    }
    // Qt's file dialogs split a filter list at ";;", so no text in the table may contain it.
    return all.join(QStringLiteral(";;"));
}

Format formatOf(const QString &filter)
{
    for (const Filter &f : kFilters) {
        if (filter == QString::fromUtf16(f.text)) {
            return f.format;
        }
    }
    return Format::Png1;
}

QString extension(Format format)
{
    switch (format) {
    case Format::Svg:
        return QStringLiteral(".svg");
    case Format::Pdf:
        return QStringLiteral(".pdf");
    default:
        return QStringLiteral(".png");
    }
}

// The typed extension wins over the filter: "a.svg" under a PNG filter gives Svg, and "a" under
// the PDF filter gives Pdf.
Format formatFor(const QString &path, Format filterFormat)
{
    const bool png = filterFormat == Format::Png1 || filterFormat == Format::Png2 ||
                     filterFormat == Format::Png4;
    if (path.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)) {
        return Format::Svg;
    }
    if (path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) {
        return Format::Pdf;
    }
    if (path.endsWith(QLatin1String(".png"), Qt::CaseInsensitive)) {
        // The extension cannot tell the three PNG sizes apart, so the filter does. "a.png" under
        // the SVG filter has no size to take and falls back to Png1.
        return png ? filterFormat : Format::Png1;
    }
    return filterFormat;
}

QString pathFor(const QString &path, Format format)
{
    const QString wanted = extension(format);
    if (path.endsWith(wanted, Qt::CaseInsensitive)) {
        return path;
    }
    // Reached when the path lacks the wanted extension. "a.svg" with Pdf becomes "a.pdf", while
    // "a.txt" becomes "a.txt.pdf" because an unknown ending counts as part of the name.
    for (const char *other : {".png", ".svg", ".pdf"}) {
        if (path.endsWith(QLatin1String(other), Qt::CaseInsensitive)) {
            // The three extensions in the loop are four characters long with their dot; a longer
            // one would need its own length here.
            return path.chopped(4) + wanted;
        }
    }
    return path + wanted;
}

QString tooSmallMessage()
{
    return QStringLiteral("Клетки доски слишком мелкие: в натуральную величину (целое число "
                          "миллиметров на клетку) рисунок на лист A4 не помещается. Сделайте "
                          "сетку крупнее (F5) или сохраните рисунок в PNG.");
}

QString savePng(const QString &path, const View &view, const PointTable &table, int n, int factor)
{
    const QImage image = picturepaint::boardImage(view, table, n, factor);
    QByteArray bytes;
    // The buffer writes straight into bytes, so the compressed picture exists in full before the
    // target path is touched.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) {
        return cannotWrite(path, QStringLiteral("рисунок не удалось сжать в PNG"));
    }
    return writeWhole(path, bytes);
}

QString saveSvg(const QString &path, const View &view, const PointTable &table, int n)
{
    const int mm = picturepaint::unitMillimetres(view.Step);
    // Zero means no whole number of millimetres per grid unit fits the sheet; going on would also
    // make the painting scale zero.
    if (mm == 0) {
        return tooSmallMessage();
    }
    const QSizeF size = picturepaint::trueSize(view.Step, mm);
    // At 254 units per inch one millimetre is 10 units, so a picture 185 mm wide becomes 1850
    // units. Rounding is needed because the picture's size is in whole units.
    SvgPicture svg(QSize(qRound(size.width() * 10), qRound(size.height() * 10)), SvgDpi);
    svg.setTitle(QFileInfo(path).completeBaseName());
    svg.setDescription(QStringLiteral("Рисуем по координатам: %1 мм в клетке").arg(mm));
    QPainter painter;
    if (!painter.begin(&svg)) {
        return cannotWrite(path, QStringLiteral("не удалось начать рисунок SVG"));
    }
    // With 5 mm to a grid unit and a Step of 20, the scale is 5 * 10 / 20 = 2.5 SVG units per
    // board unit.
    picturepaint::paintBoard(painter, mm * 10.0 / view.Step, SvgDpi, view, table, n);
    // Must come before svg.bytes(): the document is completed when the painter ends.
    painter.end();
    return writeWhole(path, svg.bytes());
}

QString savePdf(const QString &path, const View &view, const PointTable &table, int n)
{
    const int mm = picturepaint::unitMillimetres(view.Step);
    if (mm == 0) {
        return tooSmallMessage();
    }
    // Capturing by reference is fine because savePdfDocument runs the callback before it returns.
    const printing::PagePainter page = [&](QPainter &painter) {
        const double dotsPerMm = PdfDpi / 25.4;
        painter.save();
        // The page starts at the paper's corner, without margins, so the border is made by
        // shifting the origin.
        painter.translate(picturepaint::BorderMm * dotsPerMm, picturepaint::BorderMm * dotsPerMm);
        picturepaint::paintBoard(painter, mm * dotsPerMm / view.Step, PdfDpi, view, table, n);
        painter.restore();
    };
    return printing::savePdfDocument(path, {page}, PdfDpi);
}

QString save(const QString &path, Format format, const View &view, const PointTable &table, int n)
{
    switch (format) {
    case Format::Png1:
        return savePng(path, view, table, n, 1);
    case Format::Png2:
        return savePng(path, view, table, n, 2);
    case Format::Png4:
        return savePng(path, view, table, n, 4);
    case Format::Svg:
        return saveSvg(path, view, table, n);
    case Format::Pdf:
        return savePdf(path, view, table, n);
    }
    return QString();
}

void SavePicture(QWidget *parent, Drawing &drawing)
{
    const QString title = drawing.pictureTitle();
    QString filter;
    // Holds filter by reference, not by value: the dialog fills it in later, and the name to check
    // depends on the filter picked then.
    const auto written = [&filter](const QString &chosen) {
        return pathFor(chosen, formatFor(chosen, formatOf(filter)));
    };
    const QString chosen = Prompt::saveExport(parent, QStringLiteral("Сохранение рисунка в файл"),
                                              printing::pdfFolder(drawing), filters(),
                                              title + QStringLiteral(".png"), written, &filter);
    if (chosen.isEmpty()) {
        return;
    }
    // The same two steps as in the lambda above, so the file written is the one the replace
    // question was asked about.
    const Format format = formatFor(chosen, formatOf(filter));
    const QString path = pathFor(chosen, format);
    // the picture as the board shows it: its window and the rows last drawn
    const int n = std::max(drawing.FirstEmptyRow - 1, 0);
    const QString failure = save(path, format, drawing.view, drawing.table(), n);
    if (!failure.isEmpty()) {
        Prompt::error(parent, failure);
    }
}

} // namespace grelfin::picturefiles
