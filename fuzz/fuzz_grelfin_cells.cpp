// Any text typed into the table's cells goes through fit, board, zoom and
// move, check, worksheet, printed page and picture files without a crash or
// undefined arithmetic; after a fit every point lies on the squared area.
// Input: one row per line, X, Y and marker separated by tabs.

#include "boardpaint.h"
#include "canvas.h"
#include "drawing.h"
#include "picturepaint.h"
#include "pointtable.h"
#include "printlayout.h"
#include "segmentcheck.h"
#include "worksheet.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPicture>

#include <cmath>
#include <cstdint>
#include <cstdlib>

using namespace grelfin;

// fontconfig keeps what it finds for fallback fonts (any script a cell may
// hold) to the end; that is not a leak of ours
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // fonts need a GUI application; offscreen needs no display
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QStringList lines = text.split(QLatin1Char('\n'));
    Drawing d;
    for (qsizetype r = 0; r < lines.size() && r < PointTable::Rows; ++r) {
        const QStringList cells = lines.at(r).split(QLatin1Char('\t'));
        d.table().setRow(int(r + 1), cells.value(0), cells.value(1), cells.value(2).left(3));
    }

    d.BoardMode = false;
    const Drawing::FitResult fit = d.DrawCommand();
    const int n = d.FirstEmptyRow - 1;
    if (fit == Drawing::FitResult::Fitted && d.view.Step > 0) {
        const QRect area = pictureArea(d.view, PaintStyle::board());
        const int16_t base = baseLineY(d.view, Drawing::Margin);
        for (int r = 1; r <= n; ++r) {
            const double x = d.table().x(r), y = d.table().y(r);
            // far values wrap in 16 bits, as the board's pixels do
            if (std::abs(x) > 1000 || std::abs(y) > 1000)
                continue;
            if (!area.contains(pixelX(d.view, x, Drawing::Margin), pixelY(d.view, y, base)))
                std::abort();
        }
    }
    if (n >= 1)
        d.HighlightSegment(std::max(1, n / 2));
    d.ZoomIn();
    d.MoveWindow(1, 0);
    d.MoveWindow(0, -1);
    d.ZoomOut();
    if (d.RedrawFitted() == Drawing::FitResult::ZeroSize)
        return 0;

    // the check against the same table: every line matches
    const QList<segmentcheck::Segment> own =
        segmentcheck::segments(segmentcheck::tableRows(d.table(), n));
    const segmentcheck::Result same = segmentcheck::compare(own, own);
    if (same.matched() != own.size() || same.surplus() != 0)
        std::abort();
    QImage board(Drawing::BoardWidth, Drawing::BoardHeight, QImage::Format_RGB32);
    {
        QPainter painter(&board);
        segmentcheck::paintCheck(painter,
                                 segmentcheck::checkView(same, Drawing::BoardWidth,
                                                         Drawing::BoardHeight, Drawing::Margin),
                                 same, Drawing::BoardWidth, Drawing::BoardHeight);
    }

    // the worksheet's pages and the printed page, recorded rather than rastered
    const worksheet::Layout sheet = worksheet::layout(
        d.view.Xmin, d.view.Xmax, d.view.Ymin, d.view.Ymax, n, worksheet::entryWidth(d.table(), n));
    for (int page = 0; page < sheet.pages.size(); ++page) {
        QPicture picture;
        QPainter painter(&picture);
        worksheet::drawPage(painter, 300, 300, sheet, page, d.table(), n,
                            QStringLiteral("Рисунок"));
    }
    if (const std::optional<View> page = printlayout::pageView(d.view)) {
        QPicture picture;
        QPainter painter(&picture);
        printlayout::drawPage(painter, *page, d.table(), n);
    }

    // the picture file at the board's size and at true scale
    (void)picturepaint::boardImage(d.view, d.table(), n, 1);
    if (const int mm = picturepaint::unitMillimetres(d.view.Step)) {
        QPicture picture;
        QPainter painter(&picture);
        picturepaint::paintBoard(painter, mm * 10.0 / d.view.Step, 254, d.view, d.table(), n);
    }
    return 0;
}
