/*
 * Lays a test out on a paged device and draws it, pupil pages first and the answer key after them.
 * Sheet turns the device's size and fonts into measures in dots and wraps the questions;
 * pageStarts and keyPages split the content into pages with it. Measure and Render share that
 * split, so the count told beforehand matches what is drawn on the same device with the same
 * layout. The page must be set up before either runs. SavePdf runs Render on a PDF writer over a
 * file that is kept only on success.
 */
#include "testprint.h"

#include <QDir>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextLayout>

#include <vector>

namespace testprint {

namespace {

struct Fonts
{
    QFont title, text, small;
};

// Sizes are in points, so the print has the same physical size at any device resolution.
Fonts fonts()
{
    Fonts f;
    f.title = QFont(QStringLiteral("Arial"));
    f.title.setPointSizeF(15);
    f.title.setBold(true);
    f.text = QFont(QStringLiteral("Arial"));
    f.text.setPointSizeF(11);
    f.small = QFont(QStringLiteral("Arial"));
    f.small.setPointSizeF(9);
    return f;
}

// One wrapped line with its left edge in device dots. No y is kept, as lines follow one another at
// a fixed spacing.
struct Line
{
    double x = 0;
    QString text;
};

// The lines of text wrapped to width, in device dots.
QStringList wrap(const QString &text, const QFont &font, double width, QPaintDevice *device)
{
    QStringList lines;
    // The device is passed so that the text breaks by its metrics and not by the screen's.
    QTextLayout layout(text, font, device);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // Trimming drops the space left at the end where a line was broken.
        lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    // At least one line is returned, so a question with empty text still takes up the row its
    // number is drawn on.
    if (lines.isEmpty()) {
        lines.append(QString());
    }
    return lines;
}

// Every measure of the page, and the wrapped lines of each question.
class Sheet
{
public:
    // content is held by reference and must outlive the sheet.
    Sheet(QPaintDevice *device, const testfile::Content &content)
        : m_device(device), m_content(content), m_fonts(fonts())
    {
        m_width = device->width();
        m_height = device->height();
        // Dots per millimetre: at 300 dpi this is 300 / 25.4, about 11.8.
        m_mm = device->logicalDpiY() / 25.4;
        m_line = QFontMetricsF(m_fonts.text, device).lineSpacing();
        m_titleLine = QFontMetricsF(m_fonts.title, device).lineSpacing();
        m_footer = QFontMetricsF(m_fonts.small, device).lineSpacing() + 3 * m_mm;
        // room for the widest number the test has
        m_indent =
            QFontMetricsF(m_fonts.text, device)
                .horizontalAdvance(QString(QString::number(content.questions.size()).size(), u'0') +
                                   QStringLiteral(". "));
    }

    double headHeight() const
    {
        // Below the title Render uses 1.6 lines for the topic and one for the name, 2.6 in all;
        // the rest of the 3 lines and the 4 mm stay blank above the first question.
        return m_titleLine * double(titleLines().size()) + 3 * m_line + 4 * m_mm;
    }
    double bottom() const { return m_height - m_footer; }
    double line() const { return m_line; }
    double gap() const { return 2.5 * m_mm; }

    QStringList titleLines() const
    {
        return wrap(m_content.title, m_fonts.title, m_width, m_device);
    }

    // The lines of question i, the question's and then each variant's.
    std::vector<Line> question(size_t i) const
    {
        const testfile::Question &q = m_content.questions[i];
        std::vector<Line> lines;
        const QStringList text = wrap(q.text, m_fonts.text, m_width - m_indent, m_device);
        for (qsizetype l = 0; l < text.size(); ++l) {
            lines.push_back({m_indent, text.at(l)});
        }
        // Letters count the shown variants, not their places: "12", "", "15", "" gives "а) 12" and
        // "б) 15". RightLetter must skip the same variants, or the key would name the wrong
        // letter.
        int shown = 0;
        const double variantIndent = m_indent + 4 * m_mm;
        for (const QString &variant : q.variants) {
            if (variant.isEmpty()) {
                continue; // a run offers no empty variant either
            }
            const QStringList parts = wrap(Letter(shown) + QStringLiteral(") ") + variant,
                                           m_fonts.text, m_width - variantIndent, m_device);
            for (const QString &part : parts) {
                lines.push_back({variantIndent, part});
            }
            ++shown;
        }
        return lines;
    }
    double height(const std::vector<Line> &lines) const
    {
        // This must equal how far Render moves y for a question, one line each plus the gap, or
        // the page breaks would not fit what is drawn.
        return double(lines.size()) * m_line + gap();
    }

    double width() const { return m_width; }
    double indent() const { return m_indent; }
    double mm() const { return m_mm; }
    const Fonts &font() const { return m_fonts; }
    QString number(size_t i) const { return QStringLiteral("%1.").arg(i + 1); }
    int keyColumns() const { return 5; }
    double keyTop() const { return m_titleLine * 2 + m_line + 4 * m_mm; }
    // At least one row, since zero would make keyPages divide by zero and Render's key loop run
    // without end.
    int keyRowsPerPage() const { return std::max(1, int((bottom() - keyTop()) / m_line)); }

private:
    QPaintDevice *m_device;
    const testfile::Content &m_content;
    Fonts m_fonts;
    double m_width = 0, m_height = 0, m_mm = 0, m_line = 0, m_titleLine = 0, m_footer = 0;
    double m_indent = 0;
};

// The first question of each pupil page; a question moves to the next page
// whole unless it is taller than a page.
std::vector<size_t> pageStarts(const Sheet &sheet, size_t count)
{
    // Question 0 always opens the first page, so a test with no questions still has one pupil
    // page.
    std::vector<size_t> starts{0};
    double y = sheet.headHeight();
    for (size_t i = 0; i < count; ++i) {
        const double h = sheet.height(sheet.question(i));
        // With a head of 700 dots, a bottom at 3000 and questions 900 high, y reaches 2500 after
        // two; the third would end at 3400, so it opens page two. The second condition keeps
        // question 0 from being entered twice.
        if (y + h > sheet.bottom() && i != starts.back()) {
            starts.push_back(i);
            y = 0;
        }
        y += h;
    }
    return starts;
}

int keyPages(const Sheet &sheet, size_t count)
{
    const size_t perPage = size_t(sheet.keyColumns()) * size_t(sheet.keyRowsPerPage());
    // Rounded up: with 5 columns of 40 rows, 200 questions take one page and 201 take two. The
    // minimum of one matches Render, which draws a key page even for an empty test.
    return int(std::max<size_t>(1, (count + perPage - 1) / perPage));
}

} // namespace

QString Letter(int shown)
{
    static const QString letters[] = {QStringLiteral("а"), QStringLiteral("б"), QStringLiteral("в"),
                                      QStringLiteral("г")};
    // A position outside 0 to 3 gives an empty string instead of an index past the array.
    return shown >= 0 && shown < 4 ? letters[shown] : QString();
}

QString RightLetter(const testfile::Question &question)
{
    // With variants "", "7", "9", "" and correct 3, the first is skipped, "7" moves shown to 1,
    // and "9" gets Letter(1), "б". A correct number outside 1 to 4 matches nothing and gives "".
    int shown = 0;
    for (int v = 1; v <= 4; ++v) {
        if (question.variants[size_t(v - 1)].isEmpty()) {
            continue;
        }
        if (v == question.correct) {
            return Letter(shown);
        }
        ++shown;
    }
    return QString();
}

Pages Measure(QPaintDevice *device, const testfile::Content &content)
{
    const Sheet sheet(device, content);
    return {int(pageStarts(sheet, content.questions.size()).size()),
            keyPages(sheet, content.questions.size())};
}

void SetUpPage(QPagedPaintDevice *device)
{
    device->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                      QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter));
}

QString Render(QPagedPaintDevice *device, const testfile::Content &content,
               const Progress &progress)
{
    const Sheet sheet(device, content);
    const size_t count = content.questions.size();
    // The whole split is worked out before drawing, because every footer needs the total, key
    // pages included.
    const std::vector<size_t> starts = pageStarts(sheet, count);
    const int pupilPages = int(starts.size());
    const int total = pupilPages + keyPages(sheet, count);
    QPainter p;
    if (!p.begin(device)) {
        return QStringLiteral("Не удалось начать печать.");
    }
    const Fonts &f = sheet.font();
    const double line = sheet.line();
    // Callers give the top of the line, while drawText wants the baseline, hence the added ascent.
    const auto text = [&](double x, double y, const QString &s, const QFont &font) {
        p.setFont(font);
        p.drawText(QPointF(x, y + QFontMetricsF(font, device).ascent()), s);
    };
    const auto footer = [&](int page) {
        p.setFont(f.small);
        const QString s = QStringLiteral("Страница %1 из %2").arg(page).arg(total);
        p.drawText(QRectF(0, sheet.bottom(), sheet.width(), line * 2),
                   Qt::AlignRight | Qt::AlignBottom, s);
    };
    int page = 0;
    for (int at = 0; at < pupilPages; ++at) {
        // Asked before each page with the number of pages finished, so the first call gets 0. On
        // an early return the painter's destructor ends the painting.
        if (progress && !progress(page, total)) {
            return QString();
        }
        // Beginning the painter already provides the first page, so a new one is asked for only
        // from the second on.
        if (page > 0 && !device->newPage()) {
            return QStringLiteral("Не удалось начать новую страницу.");
        }
        ++page;
        double y = 0;
        if (at == 0) {
            for (const QString &title : sheet.titleLines()) {
                text(0, y, title, f.title);
                y += QFontMetricsF(f.title, device).lineSpacing();
            }
            text(0, y, QStringLiteral("Тема: ") + content.topic, f.text);
            y += line * 1.6;
            text(0, y, QStringLiteral("Фамилия, имя, класс: ") + QString(60, u'_'), f.text);
            // Set to the measured head height rather than summed up, so that drawing starts where
            // pageStarts assumed.
            y = sheet.headHeight();
        }
        // A page ends where the next one starts: starts of 0, 7 and 15 with 20 questions give 0 to
        // 6, 7 to 14 and 15 to 19.
        const size_t end = at + 1 < pupilPages ? starts[size_t(at) + 1] : count;
        for (size_t i = starts[size_t(at)]; i < end; ++i) {
            const std::vector<Line> lines = sheet.question(i);
            // The number shares its row with the question's first line, so y does not move here.
            text(0, y, sheet.number(i), f.text);
            for (const Line &l : lines) {
                text(l.x, y, l.text, f.text);
                y += line;
            }
            y += sheet.gap();
        }
        footer(page);
    }
    // the key, on pages of its own
    const int rows = sheet.keyRowsPerPage();
    const int columns = sheet.keyColumns();
    const double columnWidth = sheet.width() / columns;
    size_t i = 0;
    // The body runs at least once, which gives an empty test its key page; a pupil page always
    // comes before it, so newPage needs no condition.
    do {
        if (progress && !progress(page, total)) {
            return QString();
        }
        if (!device->newPage()) {
            return QStringLiteral("Не удалось начать новую страницу.");
        }
        ++page;
        text(0, 0, QStringLiteral("Ключ ответов"), f.title);
        text(0, QFontMetricsF(f.title, device).lineSpacing(),
             content.title + QStringLiteral(" — ") + content.topic, f.text);
        const double top = sheet.keyTop();
        // column by column, so that the numbers run down as in a list
        for (int c = 0; c < columns && i < count; ++c) {
            // i runs on across rows, columns and pages: with 40 rows, question 41 heads the second
            // column.
            for (int r = 0; r < rows && i < count; ++r, ++i) {
                const QString letter = RightLetter(content.questions[i]);
                text(c * columnWidth, top + r * line,
                     QStringLiteral("%1 — %2").arg(i + 1).arg(
                         letter.isEmpty() ? QStringLiteral("нет") : letter),
                     f.text);
            }
        }
        footer(page);
    } while (i < count);
    if (progress) {
        (void)progress(total, total); // the last step cannot stop what is drawn
    }
    return p.end() ? QString() : QStringLiteral("Не удалось завершить печать.");
}

QString SavePdf(const QString &path, const testfile::Content &content, const Progress &progress)
{
    const QString shown = QDir::toNativeSeparators(path);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return QStringLiteral("Не удалось создать файл «%1»: %2").arg(shown, file.errorString());
    }
    bool stopped = false;
    QString problem;
    {
        // The writer has a block of its own so that it is gone before the file is committed or
        // cancelled.
        QPdfWriter writer(&file);
        // Has to be set before Render, as Sheet measures in dots: the 180 mm between the margins
        // become about 2126.
        writer.setResolution(300);
        writer.setTitle(content.title);
        writer.setCreator(QStringLiteral("Velmora"));
        SetUpPage(&writer);
        // Render returns "" both when it has drawn everything and when it was stopped, so the flag
        // is what tells the two apart.
        problem = Render(&writer, content, [&](int done, int total) {
            stopped = progress && !progress(done, total);
            return !stopped;
        });
    }
    // commit comes last in the condition, so it is not reached after a problem or a stop, and a
    // file already at path stays as it was.
    if (problem.isEmpty() && !stopped && file.commit()) {
        return QString();
    }
    file.cancelWriting();
    if (stopped) {
        return QString();
    }
    return problem.isEmpty()
               ? QStringLiteral("Не удалось записать файл «%1»: %2").arg(shown, file.errorString())
               : problem;
}

} // namespace testprint
