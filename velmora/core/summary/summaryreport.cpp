/*
 * Lays out the report and paints it page by page on a paged device; the PDF export runs the same
 * painting into a file that replaces its target only on success. Sizes come from the device's own
 * font metrics and resolution, so one layout serves a printer and a 300 dpi PDF. The page geometry
 * told beforehand and the one used for drawing come from the same two helpers, and they agree only
 * if the device's page layout is set before either is asked for. Failures travel back as text,
 * with an empty string for both success and a requested stop.
 */
#include "summaryreport.h"

#include "system/systemreason.h"

#include "bandchart.h"

#include <QDir>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include <cmath>

namespace summaryreport {

namespace {

// column shares of the table, in the model's column order
constexpr double kShares[SummaryTableModel::ColumnCount] = {20, 15, 14, 8, 7, 7, 15, 6, 10};

struct Fonts
{
    QFont title, text, head, cell;
};

// Sizes are in points, so the text keeps its physical size at any device resolution.
Fonts fonts()
{
    Fonts f;
    f.title = QFont(QStringLiteral("Arial"));
    f.title.setPointSizeF(14);
    f.title.setBold(true);
    f.text = QFont(QStringLiteral("Arial"));
    f.text.setPointSizeF(10);
    f.head = QFont(QStringLiteral("Arial"));
    f.head.setPointSizeF(8);
    f.head.setBold(true);
    f.cell = QFont(QStringLiteral("Arial"));
    f.cell.setPointSizeF(8);
    return f;
}

// Every measure of the page in device dots.
struct Page
{
    double width = 0, height = 0;
    double titleHeight = 0, textLine = 0, chartHeight = 0, gap = 0;
    double headHeight = 0, rowHeight = 0, footer = 0;

    // The 4 is the number of text lines Render prints under the title; a line added there needs a
    // change here, or the chart would run into the table.
    double firstTableTop() const { return titleHeight + 4 * textLine + gap + chartHeight + gap; }
    double tableBottom() const { return height - footer; }
};

// The metrics are taken for the device, not the screen, so they come out in its dots. At 300 dpi a
// millimetre is 300 / 25.4 = 11.8 dots and the chart about 650 dots high.
Page measure(QPaintDevice *device, const Fonts &f)
{
    Page p;
    p.width = device->width();
    p.height = device->height();
    const double mm = device->logicalDpiY() / 25.4;
    p.titleHeight = QFontMetricsF(f.title, device).height() * 1.6;
    p.textLine = QFontMetricsF(f.text, device).height() * 1.25;
    p.chartHeight = 55 * mm;
    p.gap = 4 * mm;
    p.headHeight = QFontMetricsF(f.head, device).height() * 3.4; // three lines
    p.rowHeight = QFontMetricsF(f.cell, device).height() * 1.35;
    p.footer = QFontMetricsF(f.cell, device).height() * 2.5;
    return p;
}

// Whole rows that fit under a table head placed at top. With 2000 dots down to the footer, a head
// of 100 and rows of 45, 42.2 becomes 42. At least 1 is returned, so PageCount never divides by
// zero and each page takes a row.
int rowsBetween(const Page &p, double top)
{
    return std::max(1, int(std::floor((p.tableBottom() - top - p.headHeight) / p.rowHeight)));
}

// One decimal with a decimal comma: 66.67 gives "66,7". A missing value gives a dash, which keeps
// it apart from a real zero.
QString score(const std::optional<double> &value)
{
    return value ? QString::number(*value, 'f', 1).replace(u'.', u',') : QStringLiteral("—");
}

void drawTableHead(QPainter &painter, const Page &p, const Fonts &f, double top)
{
    painter.setFont(f.head);
    double x = 0;
    double total = 0;
    // The shares add up to 102, not 100, so widths are divided by the real sum: the first column
    // gets 20/102 of the page and the last one ends at the right edge. drawRow must compute widths
    // the same way to stay under the head.
    for (double s : kShares) {
        total += s;
    }
    for (int c = 0; c < SummaryTableModel::ColumnCount; ++c) {
        const double w = p.width * kShares[c] / total;
        const QRectF cell(x, top, w, p.headHeight);
        painter.fillRect(cell, QColor(230, 230, 230));
        painter.drawRect(cell);
        painter.drawText(cell.adjusted(w * 0.03, 0, -w * 0.03, 0),
                         Qt::AlignCenter | Qt::TextWordWrap, SummaryTableModel::columnTitle(c));
        x += w;
    }
}

// Here row is a row of the model, not a position in the printed table.
void drawRow(QPainter &painter, const Page &p, const Fonts &f, const SummaryTableModel &model,
             int row, double top)
{
    painter.setFont(f.cell);
    const QFontMetricsF metrics(f.cell, painter.device());
    double total = 0;
    for (double s : kShares) {
        total += s;
    }
    double x = 0;
    for (int c = 0; c < SummaryTableModel::ColumnCount; ++c) {
        const double w = p.width * kShares[c] / total;
        const QRectF cell(x, top, w, p.rowHeight);
        painter.drawRect(cell);
        const QRectF inner = cell.adjusted(w * 0.03, 0, -w * 0.03, 0);
        QString text = model.text(row, c);
        // A row is one line high, so line breaks become spaces before the text is cut to the
        // cell's width.
        text.replace(u'\n', u' ').replace(u'\r', u' ');
        const bool number = c == SummaryTableModel::Right || c == SummaryTableModel::Count ||
                            c == SummaryTableModel::ScoreColumn;
        painter.drawText(inner, int((number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter),
                         metrics.elidedText(text, Qt::ElideRight, inner.width()));
        x += w;
    }
}

} // namespace

Geometry Measure(QPaintDevice *device)
{
    const Fonts f = fonts();
    const Page p = measure(device, f);
    // Later pages carry no title or chart, so their table starts at 0.
    return {rowsBetween(p, p.firstTableTop()), rowsBetween(p, 0)};
}

// Rounds the remaining rows up to whole pages. With 10 rows on the first page and 30 on later
// ones, 40 rows give 1 + 59 / 30 = 2 pages and 41 give 1 + 60 / 30 = 3. No rows still make one
// page.
int PageCount(const Geometry &g, qsizetype rows)
{
    if (rows <= g.firstRows) {
        return 1;
    }
    return 1 + int((rows - g.firstRows + g.rowsPerPage - 1) / g.rowsPerPage);
}

// Render takes these lines by index, so their number and order matter there.
QStringList StatsLines(const resultsummary::Stats &s)
{
    QStringList lines;
    lines << QStringLiteral("Записей: %1 (с баллом: %2)").arg(s.count).arg(s.scored);
    lines << QStringLiteral("Средний балл: %1 %; медиана: %2 %")
                 .arg(score(s.average), score(s.median));
    lines << QStringLiteral("Среднее время: %1")
                 .arg(s.averageSeconds ? resultsummary::FormatSeconds(*s.averageSeconds)
                                       : QStringLiteral("—"));
    return lines;
}

void SetUpPage(QPagedPaintDevice *device)
{
    device->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                      QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter));
}

QString Render(QPagedPaintDevice *device, const Content &content, const Progress &progress)
{
    const QString failed = QStringLiteral("Отчёт не напечатан: принтер сообщил об ошибке.");
    const Fonts f = fonts();
    const Page p = measure(device, f);
    const Geometry g{rowsBetween(p, p.firstTableTop()), rowsBetween(p, 0)};
    const qsizetype rows = content.rows.size();
    const int pages = PageCount(g, rows);

    QPainter painter;
    if (!painter.begin(device)) {
        return failed;
    }
    // Width 0 is a cosmetic pen: the cell borders stay thin at any resolution.
    painter.setPen(QPen(Qt::black, 0));

    // Runs on across the pages and is not reset, so each page continues where the last one
    // stopped.
    qsizetype next = 0;
    for (int page = 1; page <= pages; ++page) {
        // begin has already opened the first page; a new one is asked for from the second on.
        if (page > 1 && !device->newPage()) {
            painter.end();
            return failed;
        }
        double top = 0;
        if (page == 1) {
            painter.setFont(f.title);
            painter.drawText(QRectF(0, 0, p.width, p.titleHeight), Qt::AlignLeft | Qt::AlignVCenter,
                             QStringLiteral("Сводная таблица результатов"));
            top = p.titleHeight;
            painter.setFont(f.text);
            QStringList lines;
            lines << QStringLiteral("Отбор: ") + content.filters
                  << QStringLiteral("Составлено: ") +
                         content.made.toString(QStringLiteral("dd.MM.yyyy HH:mm"));
            const QStringList stats = StatsLines(content.stats);
            // The second and third statistics share a line, which keeps the block at the four
            // lines firstTableTop counts.
            lines << stats.at(0) << stats.at(1) + QStringLiteral("; ") + stats.at(2).toLower();
            const QFontMetricsF metrics(f.text, device);
            for (const QString &line : lines) {
                painter.drawText(QRectF(0, top, p.width, p.textLine),
                                 Qt::AlignLeft | Qt::AlignVCenter,
                                 metrics.elidedText(line, Qt::ElideRight, p.width));
                top += p.textLine;
            }
            top += p.gap;
            painter.setFont(f.cell);
            bandchart::Draw(painter,
                            QRectF(0, top, std::min(p.width, p.chartHeight * 2.6), p.chartHeight),
                            content.stats.bands);
            // The table starts exactly where firstRows was counted from.
            top = p.firstTableTop();
        }
        drawTableHead(painter, p, f, top);
        top += p.headHeight;
        const int fit = page == 1 ? g.firstRows : g.rowsPerPage;
        for (int i = 0; i < fit && next < rows; ++i, ++next) {
            drawRow(painter, p, f, *content.model, content.rows[next], top);
            top += p.rowHeight;
        }
        if (rows == 0) {
            painter.setFont(f.cell);
            painter.drawText(QRectF(0, top, p.width, p.rowHeight), Qt::AlignCenter,
                             QStringLiteral("Нет записей"));
        }
        painter.setFont(f.cell);
        painter.drawText(QRectF(0, p.height - p.footer, p.width, p.footer), Qt::AlignCenter,
                         QStringLiteral("Страница %1 из %2").arg(page).arg(pages));
        // Called after the page is complete. A stop returns the same empty string as success, so a
        // caller that must tell them apart has to remember its own answer, as SavePdf does.
        if (progress && !progress(page, pages)) {
            painter.end();
            return QString();
        }
    }
    return painter.end() ? QString() : failed;
}

QString SavePdf(const QString &path, const Content &content, const Progress &progress)
{
    const QString shown = QDir::toNativeSeparators(path);
    // the writer does not check its writes: a full disk shows in the file's
    // error after the last flush, which commit alone would not report
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return QStringLiteral("Не удалось создать файл «%1»: %2")
            .arg(shown, systemreason::of(file));
    }
    bool stopped = false;
    QString problem;
    {
        // The block ends the writer's life before the file is flushed, committed or cancelled.
        QPdfWriter writer(&file);
        // Resolution and page layout come before Render, which measures the page in dots as it
        // starts.
        writer.setResolution(300);
        writer.setTitle(QStringLiteral("Сводная таблица результатов"));
        writer.setCreator(QStringLiteral("Velmora"));
        SetUpPage(&writer);
        problem = Render(&writer, content, [&](int done, int total) {
            stopped = progress && !progress(done, total);
            return !stopped;
        });
    }
    // Checked first, because problem can be empty after a stop and the unfinished file would then
    // be committed.
    if (stopped) {
        file.cancelWriting();
        return QString();
    }
    // the reason is read before commit, whose close forgets it
    if (problem.isEmpty() && (!file.flush() || file.error() != QFileDevice::NoError)) {
        problem = systemreason::of(file);
    }
    if (problem.isEmpty() && file.commit()) {
        return QString();
    }
    // Still empty here means that commit itself failed.
    if (problem.isEmpty()) {
        problem = systemreason::of(file);
    }
    file.cancelWriting();
    return QStringLiteral("Не удалось записать файл «%1»: %2").arg(shown, problem);
}

} // namespace summaryreport
