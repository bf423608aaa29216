/*
 * Keeps the point table, the view and the board bitmap in step while a drawing is loaded, saved,
 * fitted, zoomed and moved. FirstEmptyRow links these parts: counting the table sets it, and
 * saving, drawing and zooming then work on rows 1 to FirstEmptyRow - 1 without counting again.
 * Painting goes through a short-lived Canvas on the bitmap, with the pen position carried over in
 * m_penPos. ClearBoard also replaces the grid's extent in the view, so code that wants a grid the
 * size of the window must set the extent after clearing.
 */
#include "drawing.h"

#include "canvas.h"
#include "fileopen.h"
#include "kptfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QSaveFile>
#include <cmath>

namespace grelfin {

namespace {
// NaN fails the comparisons and so counts as not fitting.
bool fits16(double v)
{
    return v >= -32768.0 && v <= 32767.0;
}

constexpr int MaxNameLength = 80;
} // namespace

Drawing::Drawing(QObject *parent)
    : QObject(parent), m_board(BoardWidth, BoardHeight, QImage::Format_RGB32)
{
    // 96 dots per inch, so label fonts have the same size wherever the board is drawn
    m_board.setDotsPerMeterX(3780);
    m_board.setDotsPerMeterY(3780);
    // A new QImage has undefined pixels until it is filled.
    m_board.fill(Qt::white);
}

void Drawing::setCaption(const QString &caption)
{
    m_caption = caption;
    Q_EMIT captionChanged(caption);
}

QString Drawing::countText(int points)
{
    return QStringLiteral("%1 строк").arg(points, 4);
}

void Drawing::refreshLabel()
{
    m_countLabel = countText(FirstEmptyRow - 1);
    Q_EMIT countLabelChanged(m_countLabel);
}

// --- the table -----------------------------------------------------------

QString Drawing::pictFolder() const
{
    return QDir(StartFolder).filePath(QStringLiteral("pict"));
}

QString Drawing::picFile() const
{
    return QDir(StartFolder).filePath(QStringLiteral("pic"));
}

bool Drawing::saveQuestionDue() const
{
    // FirstEmptyRow counts too: points drawn and then cut off by emptying row 1
    return Modified && (CountPoints() > 0 || FirstEmptyRow > 1);
}

QString Drawing::makePictFolder(bool *created)
{
    *created = false;
    const QString folder = pictFolder();
    const QFileInfo info(folder);
    if (info.isDir()) {
        return QString();
    }
    if (info.exists()) {
        return QStringLiteral("Вместо папки для рисунков «%1» стоит файл. Рисунок не сохранён.")
            .arg(QDir::toNativeSeparators(folder));
    }
    if (!QDir().mkpath(folder)) {
        return QStringLiteral("Папки для рисунков «%1» нет, и создать её не удалось. "
                              "Рисунок не сохранён.")
            .arg(QDir::toNativeSeparators(folder));
    }
    *created = true;
    return QString();
}

QString Drawing::pictFolderCreatedText() const
{
    return QStringLiteral("Папки для рисунков «%1» не было, она создана заново.")
        .arg(QDir::toNativeSeparators(pictFolder()));
}

QString Drawing::pictFolderMissingText() const
{
    return QStringLiteral("Папки для рисунков «%1» нет, загружать рисунки неоткуда.")
        .arg(QDir::toNativeSeparators(pictFolder()));
}

void Drawing::ClearTable()
{
    m_table.clearRows(1, PointTable::Rows);
    // ClearBoard sets the grid's extent to the board size, so startupView has to follow it and
    // DrawGrid comes last; otherwise the grid would be drawn with that extent instead of 16 by 16.
    ClearBoard();
    startupView();
    DrawGrid();
    NextRow = 1;
    FirstEmptyRow = 1;
    refreshLabel();
    setCaption(CaptionPrefix + QStringLiteral("Файл Безымянный"));
    PictureName.clear();
}

// Has to run before saveTo, which takes the rows up to FirstEmptyRow - 1 and does not count by
// itself.
int Drawing::countForSave()
{
    const int n = CountPoints();
    FirstEmptyRow = static_cast<int16_t>(n + 1);
    return n;
}

QString Drawing::saveTo(const QString &chosenPath)
{
    QString path = chosenPath;
    // Looks for "kpt" anywhere in the file name, minding case: "mykpt1" stays as it is,
    // "house.KPT" becomes "house.KPT.kpt". A "kpt" in a folder name does not count.
    if (!QFileInfo(path).fileName().contains(QLatin1String("kpt"))) {
        path += QStringLiteral(".kpt");
    }

    QList<kpt::Triple> triples;
    const QString problem = kpt::triplesForTable(m_table, FirstEmptyRow - 1, &triples);
    if (!problem.isEmpty()) {
        return problem;
    }
    const QString failure = kpt::save(path, triples);
    if (!failure.isEmpty()) {
        return failure;
    }

    // Reached after a successful write, so a failed save leaves the names and Modified as they
    // were.
    BaseName = deriveBaseName(path);
    PictureName = BaseName;
    setCaption(CaptionPrefix + QStringLiteral("Файл ") + BaseName);
    Modified = false;
    return QString();
}

QString Drawing::pictureTitle() const
{
    return PictureName.isEmpty() ? QStringLiteral("Рисунок") : PictureName;
}

QString Drawing::plainName(const QString &name)
{
    QString plain = name;
    for (QChar &c : plain) {
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator) {
            c = QLatin1Char(' ');
        }
    }
    return plain;
}

// Copies the triples into the rows, clears what lies behind them, names the table and then fits
// and draws it. An error together with some triples does not stop the load; it becomes the start
// of the returned note.
QString Drawing::loadFrom(const QString &path, Naming naming)
{
    kpt::Contents read;
    const QString error = kpt::load(path, &read);
    if (read.triples.isEmpty() && !error.isEmpty()) {
        return error; // nothing read: the table stays as it was
    }

    const auto &triples = read.triples;
    // An undamaged file ends with a trailer triple that is no point. With 5 triples, rows 1..5 are
    // written and rows 5..255 cleared below, leaving 4 points. With 256 or more the clearing
    // starts at 256, so all 255 rows stay; with none it starts at 1.
    const int stored = int(std::min<qsizetype>(triples.size(), PointTable::Rows));
    for (int t = 1; t <= stored; ++t) {
        const kpt::Triple &triple = triples.at(t - 1);
        // Coordinates are stored doubled to keep halves in whole numbers: x2 = -9 gives -4.5.
        m_table.setRow(t, PointTable::coordinateText(triple.x2 / 2.0),
                       PointTable::coordinateText(triple.y2 / 2.0), kpt::markerText(triple.marker));
    }

    QString note;
    if (read.truncated || !error.isEmpty()) {
        // the trailer was in the part that is lost: every whole triple is a point
        m_table.clearRows(stored + 1, PointTable::Rows);
        note = read.truncated ? QStringLiteral("Файл «%1» обрывается внутри записи точки.")
                                    .arg(QFileInfo(path).fileName())
                              : error;
        note += QStringLiteral(" Загружены точки, записанные полностью: %1.").arg(stored);
    } else {
        // drop the trailer: empty rows T..255
        m_table.clearRows(int(std::clamp<qsizetype>(triples.size(), 1, PointTable::Rows + 1)),
                          PointTable::Rows);
        if (read.tooLong) {
            note = QStringLiteral("В файле «%1» больше 255 точек. Загружены первые 255.")
                       .arg(QFileInfo(path).fileName());
        }
    }

    const QFileInfo file(path);
    // Comparing QFileInfo objects rather than strings asks whether both mean the same location,
    // however the path is spelled.
    if (naming == Naming::OwnOutsidePict &&
        QFileInfo(file.absolutePath()) != QFileInfo(pictFolder())) {
        BaseName = plainName(file.completeBaseName().left(12));
    } else {
        BaseName = deriveBaseName(path);
    }
    PictureName = BaseName;
    setCaption(CaptionPrefix + QStringLiteral("Файл ") + BaseName);

    if (RedrawFitted() == FitResult::ZeroSize) {
        DrawPicture(); // the points in the window as it was
        if (!note.isEmpty()) {
            note += QLatin1Char('\n');
        }
        note += zeroSizeMessage();
    }
    // 255 points give FirstEmptyRow 256, which becomes 0 in the 8-bit NextRow.
    NextRow = static_cast<uint8_t>(FirstEmptyRow);
    refreshLabel();
    Modified = false;
    return note;
}

QString Drawing::deriveBaseName(const QString &path, const QString &startFolder)
{
    const QString pict = QDir(startFolder).filePath(QStringLiteral("pict")) + u'/';
    if (path.startsWith(pict)) {
        // the file name after StartFolder + "/pict/", before its first ".kpt"
        QString rest = path.mid(pict.size());
        const qsizetype extension = rest.indexOf(QLatin1String(".kpt"));
        if (extension >= 0) {
            rest.truncate(extension);
        }
        return plainName(rest.left(12));
    }
    // elsewhere: cut before the first ".kpt", then what stands where a name
    // inside "pict" would start
    QString cut = path;
    const qsizetype extension = cut.indexOf(QLatin1String(".kpt"));
    if (extension >= 0) {
        cut.truncate(extension);
    }
    // The 6 is the length of "/pict/". With the start folder "/g", the path
    // "/home/plans/house.kpt" is cut to "/home/plans/house" and taken from position 8, giving
    // "ans/house". A path too short to reach that position gives an empty name.
    return plainName(cut.mid(startFolder.size() + 6, 12).left(MaxNameLength));
}

QString Drawing::readPicFile()
{
    // Cleared first, so that a failed open leaves no old name behind.
    BaseName.clear();
    QFile file;
    const QString reason = openRegularFile(file, picFile());
    if (!reason.isEmpty()) {
        return QStringLiteral("Не удалось открыть файл «pic»: %1. Имя последнего рисунка "
                              "неизвестно.")
            .arg(reason);
    }
    QByteArray line = file.readLine(256);
    while (line.endsWith('\n') || line.endsWith('\r')) {
        line.chop(1);
    }
    BaseName = QString::fromLocal8Bit(line).left(MaxNameLength);
    return QString();
}

QString Drawing::writePicFile() const
{
    // unbuffered: a short write (full disk) shows in the count instead of
    // being lost in the flush at commit, which would keep a cut file
    QSaveFile file(picFile());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        return QStringLiteral("Не удалось записать файл «pic»: %1")
            .arg(systemReason(file.errorString()));
    }
    const QByteArray bytes = BaseName.toLocal8Bit() + "\r\n";
    // After a short write commit is skipped, and QSaveFile then drops its temporary file, leaving
    // the previous "pic" in place.
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        return QStringLiteral("Не удалось записать файл «pic»: %1")
            .arg(systemReason(file.errorString()));
    }
    return QString();
}

// --- the board -----------------------------------------------------------

QString Drawing::zeroSizeMessage()
{
    return QStringLiteral("Рисунок не имеет ширины или высоты: все его точки вместе с началом "
                          "координат лежат на одной прямой. Масштаб подобрать нельзя, окно "
                          "осталось прежним.");
}

// Sets numbers without painting; the caller draws.
void Drawing::startupView()
{
    view.Xmin = -8;
    view.Xmax = 8;
    view.Ymin = -8;
    view.Ymax = 8;
    view.Step =
        fittedStep(view.Xmax - view.Xmin, view.Ymax - view.Ymin, BoardWidth, BoardHeight, Margin);
    view.GridColumns = wrap16(Trunc(view.Xmax - view.Xmin));
    view.GridRows = wrap32(view.Ymax - view.Ymin);
}

// Runs one painting step on the bitmap. Painter and Canvas live for this call alone, so colours,
// fonts and clips do not carry over to the next one; the pen position does, through pen.
template <typename Paint> static void paintOn(QImage &board, QPoint &pen, Paint paint)
{
    QPainter painter(&board);
    Canvas canvas(painter, pen);
    paint(canvas);
    pen = canvas.penPos();
}

void Drawing::ClearBoard()
{
    paintOn(m_board, m_penPos, [](Canvas &canvas) {
        canvas.setPen(Qt::white, 1);
        canvas.clear(0, 0, BoardWidth, BoardHeight);
    });
    // The extent is in table units, not pixels: 385 columns are far more than the board shows at a
    // step of 22, so a grid drawn next runs on past its edge.
    view.GridColumns = BoardWidth;
    view.GridRows = BoardHeight;
    // The highlighted segment is wiped with the rest; were the flag left set, the next XOR would
    // draw the segment instead of removing it.
    HighlightShown = false;
    Q_EMIT boardChanged();
}

void Drawing::DrawGrid()
{
    paintOn(m_board, m_penPos,
            [this](Canvas &canvas) { paintGrid(canvas, view, PaintStyle::board()); });
    Q_EMIT boardChanged();
}

// The grid comes first because paintPoints starts from the pen position the grid leaves behind;
// both share one Canvas so that it carries over.
void Drawing::DrawPicture()
{
    const int n = FirstEmptyRow - 1;
    paintOn(m_board, m_penPos, [this, n](Canvas &canvas) {
        const PaintStyle style = PaintStyle::board();
        paintGrid(canvas, view, style);
        paintPoints(canvas, view, m_table, n, style);
    });
    HighlightShown = false;
    Q_EMIT boardChanged();
}

Drawing::FitResult Drawing::FitWindow()
{
    const int n = CountPoints() + 1;
    // More points than at the last count means that rows were added since, so the table counts as
    // changed.
    if (n > FirstEmptyRow) {
        Modified = true;
    }
    FirstEmptyRow = static_cast<int16_t>(n);
    refreshLabel();
    if (n == 1) {
        return FitResult::NoPoints;
    }

    // The loop below runs to row n, the first empty row, which brings the origin into the window.
    // The single point (3, 4) therefore fits a window from 0 to 3 and 0 to 4, while (5, 0) has no
    // height and gives ZeroSize. As the origin takes part, the starting values of 100 and -100 are
    // replaced whatever the points are.
    double xmin = 100, ymin = 100, xmax = -100, ymax = -100;
    for (int r = 1; r <= n; ++r) {
        const double x = m_table.x(r);
        const double y = m_table.y(r);
        xmin = std::min(xmin, x);
        xmax = std::max(xmax, x);
        ymin = std::min(ymin, y);
        ymax = std::max(ymax, y);
    }
    if (xmax == xmin || ymax == ymin) {
        return FitResult::ZeroSize;
    }

    view = fittedView(xmin, xmax, ymin, ymax, BoardWidth, BoardHeight, Margin);
    return FitResult::Fitted;
}

Drawing::FitResult Drawing::RedrawFitted()
{
    // Storing the count before FitWindow keeps its comparison from seeing added points, so this
    // path does not set Modified.
    FirstEmptyRow = static_cast<int16_t>(CountPoints() + 1);
    if (FirstEmptyRow < 2) {
        return FitResult::NoPoints;
    }
    const FitResult fit = FitWindow();
    if (fit == FitResult::Fitted) {
        DrawPicture();
    }
    return fit;
}

Drawing::FitResult Drawing::DrawCommand()
{
    // Taken before ClearBoard, which overwrites the grid's extent. The copy is needed when there
    // is nothing to fit; a successful fit replaces the whole view.
    const View before = view;
    ClearBoard();
    FitResult fit = FitResult::Fitted;
    // In board mode the window is kept, and the picture is drawn over the board-sized grid that
    // ClearBoard has just set.
    if (!BoardMode) {
        fit = FitWindow();
        // no width or height: the command stops here, the board left blank
        // and the window as it was
        if (fit == FitResult::ZeroSize) {
            return fit;
        }
        if (fit == FitResult::NoPoints) {
            // nothing to fit: the previous window with its grid
            view.GridColumns = before.GridColumns;
            view.GridRows = before.GridRows;
        }
    }
    DrawPicture();
    return fit;
}

// Repeats the pixel mapping at the doubled step in doubles, where a value too large for 16 bits
// can still be seen before it would wrap. With an empty table the step alone decides.
bool Drawing::canZoomIn() const
{
    const double step = 2.0 * view.Step;
    if (!fits16(step)) {
        return false;
    }
    if (FirstEmptyRow < 2) {
        return true;
    }
    // The pixel row of the bottom edge. A window 16 units high can go from step 704 to 1408, as 16
    // x 1408 + 24 = 22552, but not on to 2816, which gives 45080.
    const double base = Trunc(view.Ymax - view.Ymin) * step + Margin;
    if (!fits16(base)) {
        return false;
    }
    // The column, the offset above the bottom edge and the row made from both are tested apart, as
    // each is a 16-bit value when drawn.
    for (int r = 1; r < FirstEmptyRow; ++r) {
        const double px = Nearest((m_table.x(r) - view.Xmin) * step + Margin);
        const double offset = Nearest((m_table.y(r) - view.Ymin) * step);
        if (!fits16(px) || !fits16(offset) || !fits16(base - offset)) {
            return false;
        }
    }
    return true;
}

void Drawing::redrawAfterZoom()
{
    ClearBoard();
    if (FirstEmptyRow >= 2) {
        DrawPicture();
    } else {
        DrawGrid();
    }
}

bool Drawing::ZoomIn()
{
    if (!canZoomIn()) {
        return false;
    }
    view.Step = static_cast<int16_t>(2 * view.Step);
    redrawAfterZoom();
    return true;
}

// Steps below 8 are refused, so the result is at least 4. Halving drops the remainder: 22 goes to
// 11 and then 5, and zooming in from 5 gives 10, not 11.
bool Drawing::ZoomOut()
{
    if (view.Step < 8) {
        return false;
    }
    view.Step = static_cast<int16_t>(view.Step / 2);
    redrawAfterZoom();
    return true;
}

// dx and dy are whole table units. Both edges move together, so the window's size and Step stay
// valid; a positive dx shifts the picture to the left.
void Drawing::MoveWindow(int dx, int dy)
{
    view.Xmin += dx;
    view.Xmax += dx;
    view.Ymin += dy;
    view.Ymax += dy;
    if (FirstEmptyRow >= 2) {
        ClearBoard();
        DrawPicture();
    } else {
        DrawGrid();
    }
}

// Draws the stored segment or, called again on unchanged pixels, removes it. The base line is
// worked out anew from the view, so the view must not change between the two calls.
void Drawing::xorSegment()
{
    const int16_t base = baseLineY(view, Margin);
    paintOn(m_board, m_penPos, [&](Canvas &canvas) {
        // on the grid, as the picture; the same clip both times keeps XOR undoing itself
        canvas.clipTo(pictureArea(view, PaintStyle::board()));
        // Red combined by XOR with white shows as cyan: (255, 0, 0) with (255, 255, 255) gives (0,
        // 255, 255).
        canvas.setPen(QColor(255, 0, 0), 3);
        canvas.setXorMode(true);
        canvas.moveTo(m_hlX1, static_cast<int16_t>(base - m_hlOffset1));
        canvas.lineTo(m_hlX2, static_cast<int16_t>(base - m_hlOffset2));
        canvas.setXorMode(false);
        canvas.endClip();
    });
}

// Moves the highlight to the segment ending at row. The previous one is removed first, while the
// m_hl fields still hold its ends.
void Drawing::HighlightSegment(int row)
{
    if (HighlightShown) {
        xorSegment();
    }
    // A row with a marker moves the pen instead of drawing, so no line leads to it and nothing is
    // highlighted.
    if (!m_table.marker(row).isEmpty()) {
        HighlightShown = false;
        Q_EMIT boardChanged();
        return;
    }
    m_hlX1 = pixelX(view, m_table.x(row - 1), Margin);
    m_hlOffset1 = offsetY(view, m_table.y(row - 1));
    m_hlX2 = pixelX(view, m_table.x(row), Margin);
    m_hlOffset2 = offsetY(view, m_table.y(row));
    xorSegment();
    HighlightShown = true;
    Q_EMIT boardChanged();
}

} // namespace grelfin
