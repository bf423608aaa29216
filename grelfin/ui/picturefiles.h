// The board's picture saved as PNG, SVG or PDF.
#pragma once

#include <QString>

class QWidget;

namespace grelfin {

class Drawing;
class PointTable;
struct View;

// The board's picture saved as a file: PNG at the board's size or 2 and 4
// times it, SVG and PDF at true scale (one grid unit a whole number of
// millimetres) with vector lines. Every file is written whole or not at all.
namespace picturefiles {

enum class Format { Png1, Png2, Png4, Svg, Pdf };

// The save dialog's filters, in the order of Format, joined by ";;".
QString filters();
// The format of a chosen filter; Png1 for an unknown one.
Format formatOf(const QString &filter);
// The file's extension for a format (".png", ".svg", ".pdf").
QString extension(Format format);
// The format of a chosen file: a name ending in ".svg", ".pdf" or ".png" has
// that format (a PNG keeps the filter's size), else the filter's format.
Format formatFor(const QString &path, Format filterFormat);
// The path with the format's extension: a picture extension of another format
// is replaced, none is added.
QString pathFor(const QString &path, Format format);

// Each returns "" on success or a Russian message.
[[nodiscard]] QString savePng(const QString &path, const View &view, const PointTable &table, int n,
                              int factor);
[[nodiscard]] QString saveSvg(const QString &path, const View &view, const PointTable &table,
                              int n);
[[nodiscard]] QString savePdf(const QString &path, const View &view, const PointTable &table,
                              int n);
[[nodiscard]] QString save(const QString &path, Format format, const View &view,
                           const PointTable &table, int n);

// The command: the save dialog, then the file; failures through the message seam.
void SavePicture(QWidget *parent, Drawing &drawing);

QString tooSmallMessage();

} // namespace picturefiles
} // namespace grelfin
