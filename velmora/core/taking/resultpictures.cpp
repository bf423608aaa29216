/*
 * Paints the result faces, the two-colour heading and the side banner with plain QPainter calls. A
 * face is built in layers: the shaded disc first, then the features picked by number, with small
 * helpers for eyes, curves and glasses. These helpers change the painter's pen and brush and do
 * not put them back, so the public drawing routines save and restore the painter around their
 * work. Coordinates are fixed for a 32-unit square, and later shapes cover earlier ones, so the
 * drawing order matters.
 */
#include "resultpictures.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cstdint>

namespace resultpictures {

namespace {

const QColor kOutline(0, 0, 0);
const QColor kMouthRed(200, 30, 40);
const QColor kTongue(235, 90, 110);

void face(QPainter &p)
{
    // The gradient's centre lies up and left of the disc's centre at (16, 16), which makes the
    // face look lit from that side.
    QRadialGradient shade(QPointF(12.5, 11.0), 18.0);
    shade.setColorAt(0.0, QColor(255, 246, 150));
    shade.setColorAt(0.55, QColor(255, 221, 40));
    shade.setColorAt(1.0, QColor(236, 170, 0));
    p.setPen(QPen(kOutline, 1.4));
    p.setBrush(shade);
    // Radius 14.6 plus half the 1.4 pen reaches 15.3 from the centre, so the outline spans 0.7 to
    // 31.3 and is not clipped by the square.
    p.drawEllipse(QPointF(16.0, 16.0), 14.6, 14.6);
}

void eye(QPainter &p, double x, double y)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kOutline);
    p.drawEllipse(QPointF(x, y), 1.7, 2.3);
}

void eyes(QPainter &p)
{
    eye(p, 11.5, 12.0);
    eye(p, 20.5, 12.0);
}

void line(QPainter &p, const QPainterPath &path, double width = 1.5)
{
    p.setPen(QPen(kOutline, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // Without this the brush of an earlier shape would fill the area between the open curve and
    // its chord.
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
}

// The curve does not touch its control point but goes halfway to it from the chord's middle: the
// smile, with ends at y 19 and control at 26.5, is lowest at 22.75.
QPainterPath curve(QPointF from, QPointF control, QPointF to)
{
    QPainterPath path(from);
    path.quadTo(control, to);
    return path;
}

void smile(QPainter &p)
{
    line(p, curve({9.5, 19.0}, {16.0, 26.5}, {22.5, 19.0}));
}

// Clear lenses are translucent and go over eyes already drawn. Dark ones are opaque, so the caller
// draws no eyes beneath them.
void glassesFrame(QPainter &p, bool dark)
{
    p.setPen(QPen(kOutline, dark ? 1.0 : 1.2));
    if (dark) {
        QLinearGradient lens(0, 8, 0, 16);
        lens.setColorAt(0.0, QColor(70, 70, 80));
        lens.setColorAt(1.0, QColor(10, 10, 15));
        p.setBrush(lens);
        QPainterPath left;
        left.addRoundedRect(QRectF(6.5, 8.5, 8.5, 6.5), 2.5, 2.5);
        QPainterPath right;
        right.addRoundedRect(QRectF(17.0, 8.5, 8.5, 6.5), 2.5, 2.5);
        p.drawPath(left);
        p.drawPath(right);
        // a glint on each lens
        p.setPen(QPen(QColor(255, 255, 255, 200), 1.0, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(8.5, 10.5), QPointF(10.0, 10.0));
        p.drawLine(QPointF(19.0, 10.5), QPointF(20.5, 10.0));
    } else {
        p.setBrush(QColor(220, 240, 255, 110));
        p.drawEllipse(QPointF(11.5, 12.0), 4.2, 3.9);
        p.drawEllipse(QPointF(20.5, 12.0), 4.2, 3.9);
    }
    p.setPen(QPen(kOutline, 1.2, Qt::SolidLine, Qt::RoundCap));
    // bridge and arms
    line(p, curve({dark ? 15.0 : 15.7, 11.0}, {16.0, 9.8}, {dark ? 17.0 : 16.3, 11.0}), 1.2);
    p.setPen(QPen(kOutline, 1.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(dark ? 6.5 : 7.3, 11.0), QPointF(2.8, 10.0));
    p.drawLine(QPointF(dark ? 25.5 : 24.7, 11.0), QPointF(29.2, 10.0));
}

} // namespace

void DrawFace(QPainter &p, int n)
{
    // Pairs with the restore at the end; each case must leave by break, not return, or the
    // caller's painter keeps the changed state.
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    face(p);
    switch (n) {
    case 1: { // winking, tongue out
        line(p, curve({9.0, 12.5}, {11.5, 10.0}, {14.0, 12.5}), 1.4);
        eye(p, 20.5, 12.0);
        QPainterPath tongue(QPointF(15.5, 21.0));
        tongue.lineTo(21.0, 21.0);
        tongue.cubicTo(21.5, 27.5, 15.0, 27.5, 15.5, 21.0);
        p.setPen(QPen(kOutline, 1.1));
        p.setBrush(kTongue);
        p.drawPath(tongue);
        p.setPen(QPen(QColor(170, 40, 60), 0.8));
        p.drawLine(QPointF(18.3, 21.5), QPointF(18.3, 24.5));
        // Drawn after the tongue so the mouth line runs over its straight top edge at y 21; the
        // curve's middle is at about 21.4.
        line(p, curve({9.5, 19.0}, {15.0, 23.5}, {23.0, 19.5}));
        break;
    }
    case 2: { // angry, shouting
        p.setPen(QPen(kOutline, 1.8, Qt::SolidLine, Qt::RoundCap));
        // The brows drop from y 8 at the outside to 10.5 near the nose, which gives the frown; the
        // eyes sit one unit lower than usual to leave room.
        p.drawLine(QPointF(7.5, 8.0), QPointF(14.0, 10.5));
        p.drawLine(QPointF(24.5, 8.0), QPointF(18.0, 10.5));
        eye(p, 11.5, 13.0);
        eye(p, 20.5, 13.0);
        p.setPen(QPen(kOutline, 1.2));
        p.setBrush(QColor(110, 10, 20));
        p.drawEllipse(QPointF(16.0, 22.0), 5.0, 4.6);
        p.setPen(Qt::NoPen);
        p.setBrush(kMouthRed);
        p.drawEllipse(QPointF(16.0, 24.2), 3.0, 1.8);
        break;
    }
    case 3: // sad
        eyes(p);
        // The control point is above the ends, so the corners of the mouth hang down.
        line(p, curve({10.0, 23.5}, {16.0, 17.5}, {22.0, 23.5}));
        break;
    case 4: // straight mouth
        eyes(p);
        line(p, curve({10.5, 21.0}, {16.0, 21.0}, {21.5, 21.0}));
        break;
    case 5: // smiling
        eyes(p);
        smile(p);
        break;
    case 6: { // broad smile, open red mouth
        eyes(p);
        QPainterPath mouth(QPointF(8.0, 18.0));
        mouth.lineTo(24.0, 18.0);
        mouth.cubicTo(23.5, 28.5, 8.5, 28.5, 8.0, 18.0);
        p.setPen(QPen(kOutline, 1.3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(kMouthRed);
        p.drawPath(mouth);
        // Teeth and tongue have no outline and come after the red fill, which would otherwise hide
        // them.
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(9.5, 18.7, 13.0, 2.0));
        p.setBrush(kTongue);
        p.drawEllipse(QPointF(16.0, 24.3), 3.6, 1.6);
        break;
    }
    case 7: // smiling with glasses
        eyes(p);
        glassesFrame(p, false);
        smile(p);
        break;
    case 8: // smiling with sunglasses
        glassesFrame(p, true);
        smile(p);
        break;
    // Any other number leaves the plain disc without features.
    default:
        break;
    }
    p.restore();
}

QImage FacePicture(int n)
{
    QImage image(kFaceSize, kFaceSize, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so it is cleared before the face is drawn; the corners
    // stay transparent.
    image.fill(Qt::transparent);
    QPainter p(&image);
    DrawFace(p, n);
    return image;
}

// The numbers must stay in step with the cases of DrawFace; a number outside 1 to 8 gives an empty
// text.
QString FaceDescription(int n)
{
    switch (n) {
    case 1:
        return QStringLiteral("Подмигивает и показывает язык");
    case 2:
        return QStringLiteral("Сердито кричит");
    case 3:
        return QStringLiteral("Грустное лицо");
    case 4:
        return QStringLiteral("Лицо без улыбки");
    case 5:
        return QStringLiteral("Улыбается");
    case 6:
        return QStringLiteral("Широко улыбается");
    case 7:
        return QStringLiteral("Улыбается, в очках");
    case 8:
        return QStringLiteral("Улыбается, в тёмных очках");
    default:
        return QString();
    }
}

void DrawHeading(QPainter &painter, const QFont &font, const QString &text)
{
    painter.save();
    painter.setFont(font);
    // drawText takes the baseline, so the ascent is added to place the top of the text. It is
    // measured for the painter's own device, whose resolution may differ from the screen's. With
    // an ascent of 12 the baselines are at y 12 and 13.
    const int ascent = QFontMetrics(font, painter.device()).ascent();
    painter.setPen(QColor(0, 0, 0));
    painter.drawText(QPoint(1, ascent), text);
    // Blue goes second so that it covers the black where the two overlap.
    painter.setPen(QColor(0, 0, 255));
    painter.drawText(QPoint(0, 1 + ascent), text);
    painter.restore();
}

void DrawBanner(QPainter &painter, const QSize &size)
{
    painter.save();
    const QRect all(QPoint(0, 0), size);
    painter.fillRect(all, QColor(222, 210, 245));
    // the texture: a fixed pattern of soft specks and fine diagonal threads
    uint32_t seed = 0x2545F491u;
    // A xorshift generator with a fixed start, so the same size gives the same texture at each
    // repaint. The start must not be 0, which the shifts would keep at 0 forever.
    auto next = [&seed] {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        return seed;
    };
    // One speck for every six pixels: a 60 by 300 banner gets 3000, some of which may fall on the
    // same spot.
    for (int i = 0; i < size.width() * size.height() / 6; ++i) {
        const int x = int(next() % uint32_t(qMax(1, size.width())));
        const int y = int(next() % uint32_t(qMax(1, size.height())));
        // With shade from 0 to 39 the red part stays within 200 to 219, close to the ground
        // colour.
        const int shade = int(next() % 40u);
        painter.setPen(QColor(200 + shade / 2, 185 + shade / 2, 235 + shade / 4));
        painter.drawPoint(x, y);
    }
    painter.setPen(QPen(QColor(205, 190, 238), 1));
    // Each thread rises at 45 degrees from the bottom edge to the top. Starting at minus the
    // height lets them cover the upper left corner as well.
    for (int d = -size.height(); d < size.width(); d += 7) {
        painter.drawLine(d, size.height(), d + size.height(), 0);
    }
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    QFont font(QStringLiteral("Times New Roman"));
    font.setBold(true);
    font.setItalic(true);
    // The word will stand upright, so the banner's width limits the letter height and its height
    // limits the word's length. A width of 60 starts at 24 pixels, and the loop shrinks that until
    // the word leaves 16 pixels free or the size reaches 8.
    font.setPixelSize(qMax(8, size.width() * 2 / 5));
    const QString word = QStringLiteral("Тестирование");
    QFontMetrics metrics(font);
    while (metrics.horizontalAdvance(word) > size.height() - 16 && font.pixelSize() > 8) {
        font.setPixelSize(font.pixelSize() - 1);
        metrics = QFontMetrics(font);
    }
    painter.setFont(font);
    // The origin moves to the centre before the turn, so the box can be centred on it with its
    // sides swapped: 60 by 300 gives a box from (-150, -30), 300 wide and 60 high.
    painter.translate(size.width() / 2.0, size.height() / 2.0);
    painter.rotate(-90);
    const QRectF box(-size.height() / 2.0, -size.width() / 2.0, size.height(), size.width());
    painter.setPen(QColor(255, 255, 255, 170));
    // The offset is applied in turned coordinates, so the pale copy shows one pixel to the right
    // and one up from the dark word drawn over it.
    painter.drawText(box.translated(1, 1), Qt::AlignCenter, word);
    painter.setPen(QColor(50, 20, 90));
    painter.drawText(box, Qt::AlignCenter, word);
    painter.restore();
}

} // namespace resultpictures
