// The pictures of the result window: band faces and the two-colour heading.
#pragma once

#include <QImage>
#include <QSize>

class QFont;
class QPainter;

// The pictures of the test windows, each drawn by one routine on any paint
// device, so the window, an exported image and a test all see the same thing.
namespace resultpictures {

inline constexpr int kFaceSize = 32;

// Face n (1 to 8) of the score bands, a yellow round face with a black
// outline, in a kFaceSize square at the painter's origin:
// 1 winking with the tongue out, 2 shouting angrily, 3 sad, 4 straight mouth,
// 5 smiling, 6 broad open smile, 7 smiling with glasses, 8 smiling with sunglasses.
void DrawFace(QPainter &painter, int n);
QImage FacePicture(int n);

// Which face is shown, for screen readers.
QString FaceDescription(int n);

// The heading of the result window: the text in black at (1, 0), then in
// blue (0, 0, 255) at (0, 1), positions of the text's top-left corner.
void DrawHeading(QPainter &painter, const QFont &font, const QString &text);

// The decoration along the left edge of the test window: the word
// "Тестирование" from bottom to top in dark letters on a light violet
// textured ground, filling size.
void DrawBanner(QPainter &painter, const QSize &size);

} // namespace resultpictures
