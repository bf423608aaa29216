/*
 * Breaks a text into at most maxLines lines of the given width and shortens the last one with an
 * ellipsis if the rest does not fit. A text that needs no shortening comes back unchanged, without
 * inserted line breaks.
 */
#include "textfit.h"

#include <QFontMetrics>
#include <QStringList>
#include <QTextLayout>

QString FitLines(const QString &text, const QFont &font, int width, int maxLines)
{
    if (maxLines < 1 || width < 1) {
        return QString();
    }
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    bool cut = false;
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) {
            break;
        }
        line.setLineWidth(width);
        // With maxLines 3, two lines are taken as laid out; the third starts where its layout line
        // starts but receives all the remaining text.
        if (lines.size() == maxLines - 1) {
            // the last line takes the rest, cut to the room it has
            const QString rest = text.mid(line.textStart());
            const QString elided = QFontMetrics(font).elidedText(rest, Qt::ElideRight, width);
            cut = elided != rest;
            lines.append(elided);
            break;
        }
        lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return cut ? lines.join(u'\n') : text;
}
