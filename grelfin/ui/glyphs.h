// The drawn pictures of the main window's picture buttons.
#pragma once

#include <QIcon>

// The pictures of the window's picture buttons: gray shapes with a black outline.
namespace glyphs {
// 19 x 19 arrows
QIcon arrow(Qt::ArrowType direction);
// 11 x 11 small triangles, pointing up or down
QIcon triangle(bool up);
} // namespace glyphs
