// Drawing: the drawing window's state and operations, free of widgets.
#pragma once

#include "boardpaint.h"
#include "pointtable.h"

#include <QImage>
#include <QObject>
#include <QPoint>
#include <QString>
#include <cstdint>

namespace grelfin {

// The drawing window's shared state and the operations on it, free of widgets.
//
// Public state (read and written by the main window, mouse entry and printing):
//   table()          the point table, rows 1..255
//   StartFolder      folder the program started in; every file path is formed from it
//   CaptionPrefix    the window caption at start-up ("Рисуем по координатам. ")
//   BaseName         base name of the last loaded or saved table file
//   PictureName      name of the table shown now: BaseName after a load or
//                    save, empty after a clear (titles of sheets and pictures)
//   FirstEmptyRow    N + 1 as last counted or maintained (16-bit)
//   NextRow          row that receives the next point entered with the mouse (8-bit)
//   Modified         points were added or typed since the last completed load or save
//   BoardMode        true: mouse strokes add points and "draw" keeps the window;
//                    false (table mode): the board ignores the mouse, "draw" fits first
//   view             Xmin, Xmax, Ymin, Ymax, Step, GridColumns, GridRows (see View)
//   HighlightShown   a table segment is XOR-drawn on the board
//   LastPointX/Y     table values of the point entered by the last mouse release
//   board()          the 385 x 377 board bitmap; penPos() its pen position
//
// After changing cells, counters or the board directly, call refreshLabel()
// (point count label) and boardUpdated() (repaint the board) as needed.
class Drawing : public QObject
{
    Q_OBJECT

public:
    static constexpr int BoardWidth = 385;
    static constexpr int BoardHeight = 377;
    static constexpr int Margin = 24;

    enum class FitResult {
        NoPoints, // nothing to fit; the view is unchanged
        Fitted,
        ZeroSize, // all points lie on one vertical or horizontal line: view unchanged
    };

    explicit Drawing(QObject *parent = nullptr);

    PointTable &table() { return m_table; }
    const PointTable &table() const { return m_table; }
    QImage &board() { return m_board; }
    const QImage &board() const { return m_board; }

    QString StartFolder;
    QString CaptionPrefix = QStringLiteral("Рисуем по координатам. ");
    QString BaseName;
    QString PictureName;
    int16_t FirstEmptyRow = 1;
    uint8_t NextRow = 1;
    bool Modified = false;
    bool BoardMode = true;
    View view;
    bool HighlightShown = false;
    double LastPointX = 0;
    double LastPointY = 0;

    // --- texts shown by the window ---
    QString caption() const { return m_caption; }
    void setCaption(const QString &caption);
    QString countLabel() const { return m_countLabel; }
    // Label1 from FirstEmptyRow - 1: "   0 строк", "  12 строк".
    void refreshLabel();
    static QString countText(int points);

    // --- the table (file names are absolute paths) ---
    int CountPoints() const { return m_table.CountPoints(); }
    QString pictFolder() const;
    QString picFile() const;
    // The save question is due before load, clear and close: Modified (points
    // entered or typed since the last load or save) and the table holds points
    // or held some at the last count.
    bool saveQuestionDue() const;
    // Saving goes into "pict": a missing folder is made again (*created), a
    // folder that cannot be made gives the Russian message.
    [[nodiscard]] QString makePictFolder(bool *created);
    QString pictFolderCreatedText() const;
    QString pictFolderMissingText() const;
    // Row 0 keeps its titles; rows 1..255, board, view and counters as after a
    // clear; caption "... Файл Безымянный". Modified and BaseName stay.
    void ClearTable();
    // First step of saving: count and set FirstEmptyRow; returns N.
    int countForSave();
    // Saving to a chosen path: ".kpt" is added when the file name lacks "kpt";
    // the whole file is written or none. "" on success (BaseName, caption and
    // Modified updated), else a Russian message and nothing changed.
    [[nodiscard]] QString saveTo(const QString &chosenPath);
    // How a loaded file is named: as the load dialog's file (deriveBaseName),
    // or, outside "pict", by its own name (a file handed over from elsewhere).
    enum class Naming { Dialog, OwnOutsidePict };
    // Loading a chosen file into the table, then fit and draw. Returns "" or a
    // Russian message; a damaged file loads what it holds and says so.
    [[nodiscard]] QString loadFrom(const QString &path, Naming naming = Naming::Dialog);
    // The title of sheets and picture files: PictureName, or a neutral name.
    QString pictureTitle() const;
    // A name fit for the caption and "pic": line breaks and other control
    // characters become blanks.
    static QString plainName(const QString &name);
    // BaseName of a chosen path: inside StartFolder + "/pict/" the file name up
    // to its first ".kpt" (at most 12 characters); elsewhere the path is cut
    // before its first ".kpt" and the 12 characters from where a name inside
    // "pict" would start are taken, whatever they are.
    static QString deriveBaseName(const QString &path, const QString &startFolder);
    QString deriveBaseName(const QString &path) const { return deriveBaseName(path, StartFolder); }
    // "pic": first line into BaseName (at most 80 characters); "" or a message
    // (BaseName is then empty). Only a regular file is read.
    [[nodiscard]] QString readPicFile();
    // Replaces "pic" with BaseName and CR LF; "" or a message.
    [[nodiscard]] QString writePicFile() const;

    // --- the board ---
    // The message shown when a fit finds no width or height.
    static QString zeroSizeMessage();
    void startupView();
    void ClearBoard();
    void DrawGrid();
    void DrawPicture();
    FitResult FitWindow();
    FitResult RedrawFitted();
    FitResult DrawCommand();
    // false when the doubled step or a pixel position would not fit 16 bits
    bool canZoomIn() const;
    bool ZoomIn();
    bool ZoomOut();
    void MoveWindow(int dx, int dy);
    void HighlightSegment(int row);

    QPoint penPos() const { return m_penPos; }
    void setPenPos(QPoint pos) { m_penPos = pos; }
    // Tells the window that the board bitmap changed.
    void boardUpdated() { Q_EMIT boardChanged(); }

Q_SIGNALS:
    void boardChanged();
    void countLabelChanged(const QString &text);
    void captionChanged(const QString &caption);

private:
    void redrawAfterZoom();
    void xorSegment();

    PointTable m_table;
    QImage m_board;
    QPoint m_penPos;
    QString m_caption = QStringLiteral("Рисуем по координатам. ");
    QString m_countLabel = QStringLiteral("   0 строк");
    // the highlighted segment: pixel x and offset above the base line of each end
    int16_t m_hlX1 = 0, m_hlOffset1 = 0, m_hlX2 = 0, m_hlOffset2 = 0;
};

} // namespace grelfin
