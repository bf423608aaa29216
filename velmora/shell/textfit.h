#pragma once

#include <QFont>
#include <QString>

// Text that fits a label: at most maxLines lines of the given width, wrapped
// at word boundaries (inside a word when it is longer than a line). Text that
// fits comes back unchanged; longer text is cut after the last line's room
// and ends in "…", its lines joined by line breaks.
QString FitLines(const QString &text, const QFont &font, int width, int maxLines);
