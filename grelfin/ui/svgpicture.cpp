/*
 * Translates QPainter calls into an SVG document held in memory. SvgPicture is the paint device
 * and owns the SvgPaintEngine that QPainter drives: begin opens the root element, the draw methods
 * append shapes, and end closes the document and publishes it, so bytes gives the picture once the
 * painter has ended. Coordinates are mostly mapped to device units before writing, with a matrix
 * for images and text that a plain position and size cannot express. Drawing goes through inClip
 * first, which keeps the open clip group in step with the painter's clip.
 */
#include "svgpicture.h"

#include <QBuffer>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QPaintEngine>
#include <QPainterPath>
#include <QPixmap>
#include <QRegion>
#include <QXmlStreamWriter>
#include <climits>
#include <cmath>

namespace grelfin {

namespace {

// A number as SVG reads it: C locale, no exponent, at most three decimals.
QString num(double v)
{
    // Infinity and NaN have no form in SVG and would make the attribute unreadable.
    if (!std::isfinite(v)) {
        return QStringLiteral("0");
    }
    QString text = QString::number(v, 'f', 3);
    // Stripping zeros is harmless to whole numbers because the text still has its point here: 100
    // is "100.000", then "100.", then "100".
    while (text.endsWith(QLatin1Char('0'))) {
        text.chop(1);
    }
    if (text.endsWith(QLatin1Char('.'))) {
        text.chop(1);
    }
    // A tiny negative such as -0.0004 rounds to "-0.000" and is cut down to "-0", so the sign is
    // dropped here.
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

// Gives the form of a points attribute: (0, 0) and (2.5, 1) become "0,0 2.5,1".
QString pointList(const QPolygonF &points)
{
    QStringList parts;
    parts.reserve(points.size());
    for (const QPointF &p : points) {
        parts << num(p.x()) + QLatin1Char(',') + num(p.y());
    }
    return parts.join(QLatin1Char(' '));
}

// The path's outline as SVG path data; a subpath that ends where it began is closed.
QString pathData(const QPainterPath &path)
{
    QStringList parts;
    QPointF start;
    int subpathElements = 0;
    // Needs at least three elements, so a single line of zero length is not closed. Closing
    // matters for the stroke: with Z the ends meet in a join, without it they get two caps.
    auto closeIfBack = [&](QPointF last) {
        if (subpathElements > 2 && last == start) {
            parts << QStringLiteral("Z");
        }
    };
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.isMoveTo()) {
            // A move starts the next subpath, so the one before it is finished first, using the
            // last point it reached.
            if (i > 0) {
                closeIfBack(path.elementAt(i - 1));
            }
            start = e;
            subpathElements = 1;
            parts << QStringLiteral("M%1 %2").arg(num(e.x), num(e.y));
        } else if (e.isLineTo()) {
            ++subpathElements;
            parts << QStringLiteral("L%1 %2").arg(num(e.x), num(e.y));
        } else if (e.isCurveTo() && i + 2 < path.elementCount()) {
            // Qt stores a cubic curve as three elements: a CurveTo with the first control point,
            // then two data elements with the second control point and the end.
            const QPainterPath::Element c2 = path.elementAt(i + 1);
            const QPainterPath::Element end = path.elementAt(i + 2);
            subpathElements += 3;
            parts << QStringLiteral("C%1 %2 %3 %4 %5 %6")
                         .arg(num(e.x), num(e.y), num(c2.x), num(c2.y), num(end.x), num(end.y));
            // Skips the two data elements just used; the loop's own step then moves to the next
            // command.
            i += 2;
        }
    }
    // No further move follows the last subpath, so it is closed here.
    if (path.elementCount() > 0) {
        closeIfBack(path.elementAt(path.elementCount() - 1));
    }
    return parts.join(QLatin1Char(' '));
}

// The rectangle a path outlines, when it is one with sides along the axes.
bool isAxisRect(const QPainterPath &path, QRectF *rect)
{
    QPolygonF corners;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        // A curve or a second subpath rules out a plain rectangle, and the caller then keeps the
        // clip as a path.
        if (e.isCurveTo() || (e.isMoveTo() && i > 0)) {
            return false;
        }
        // Repeated neighbouring points are skipped so that a doubled corner does not spoil the
        // count.
        if (corners.isEmpty() || corners.last() != QPointF(e)) {
            corners << QPointF(e);
        }
    }
    // QPainterPath::addRect returns to its start and yields five points, while an open outline has
    // four; both forms are reduced to four.
    if (corners.size() == 5 && corners.first() == corners.last()) {
        corners.removeLast();
    }
    if (corners.size() != 4) {
        return false;
    }
    const QRectF box = corners.boundingRect();
    for (int i = 0; i < 4; ++i) {
        const QPointF a = corners.at(i);
        const QPointF b = corners.at((i + 1) % 4);
        const bool corner = (a.x() == box.left() || a.x() == box.right()) &&
                            (a.y() == box.top() || a.y() == box.bottom());
        // Each point must lie on a corner of the bounding box and share x or y with the next. A
        // diamond fails the first test, and corners joined crosswise fail the second. Comparison
        // is exact, so slightly turned shapes remain paths.
        if (!corner || (a.x() != b.x() && a.y() != b.y())) {
            return false;
        }
    }
    *rect = box;
    return true;
}

// Only characters XML 1.0 may hold; a lone surrogate or a control character is dropped.
QString xmlText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A valid surrogate pair is one character beyond the basic plane and is copied whole;
        // taken singly, both halves would be dropped below.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out += c;
            out += text.at(++i);
            continue;
        }
        const char16_t u = c.unicode();
        const bool control = u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r';
        // Tab, line feed and carriage return are the control characters below 0x20 that XML 1.0
        // permits. A surrogate that gets here has no partner.
        if (c.isSurrogate() || control || u == 0xFFFE || u == 0xFFFF) {
            continue;
        }
        out += c;
    }
    return out;
}

// No rotation, shear, mirror or perspective: shapes keep their SVG element.
bool isUpright(const QTransform &t)
{
    // The type test leaves out rotation, shear and perspective. Mirroring is a scale with a
    // negative factor, so the signs are tested separately.
    return t.type() <= QTransform::TxScale && t.m11() > 0 && t.m22() > 0;
}

// SVG lists the values column by column, which is Qt's m11, m12, m21, m22, dx, dy order, because
// both compute x' = m11*x + m21*y + dx.
QString matrixOf(const QTransform &t)
{
    return QStringLiteral("matrix(%1 %2 %3 %4 %5 %6)")
        .arg(num(t.m11()), num(t.m12()), num(t.m21()), num(t.m22()), num(t.dx()), num(t.dy()));
}

} // namespace

// Writes each primitive as an element in device units; the clip in force
// becomes a group with its clip path, defined once per shape.
class SvgPaintEngine : public QPaintEngine
{
public:
    explicit SvgPaintEngine(SvgPicture *picture)
        // what is not claimed (gradients, patterns, brush pens, perspective)
        // QPainter paints into an image and hands to drawImage
        : QPaintEngine(PrimitiveTransform | PixmapTransform | PainterPaths | AlphaBlend |
                       ConstantOpacity),
          m_picture(picture)
    {
    }

    bool begin(QPaintDevice *) override;
    bool end() override;
    void updateState(const QPaintEngineState &changed) override;
    Type type() const override { return User; }

    using QPaintEngine::drawEllipse;
    using QPaintEngine::drawLines;
    using QPaintEngine::drawPoints;
    using QPaintEngine::drawPolygon;
    using QPaintEngine::drawRects;
    void drawLines(const QLineF *lines, int lineCount) override;
    void drawRects(const QRectF *rects, int rectCount) override;
    void drawEllipse(const QRectF &r) override;
    void drawPath(const QPainterPath &path) override;
    void drawPoints(const QPointF *points, int pointCount) override;
    void drawPolygon(const QPointF *points, int pointCount, PolygonDrawMode mode) override;
    void drawPixmap(const QRectF &r, const QPixmap &pixmap, const QRectF &sr) override;
    void drawImage(const QRectF &r, const QImage &image, const QRectF &sr,
                   Qt::ImageConversionFlags flags) override;
    void drawTextItem(const QPointF &p, const QTextItem &textItem) override;

    // Filled in by end and emptied by begin, so a second painting on the same picture replaces the
    // first.
    QByteArray document; // complete once the painter has ended

private:
    // The clip in device units: a rectangle while it is one, else a path.
    struct Clip
    {
        // False means no clip has been set, which is different from a clip that is set and empty:
        // the first shows everything, the second hides everything.
        bool on = false;
        bool isRect = true;
        QRectF rect;
        QPainterPath path;
    };

    // Takes the clip in logical coordinates with the transform it was set under, and stores it in
    // device units; later changes of transform then leave it where it is.
    void setClip(const QPainterPath &logical, const QTransform &t, Qt::ClipOperation op);
    QString clipShape() const;
    // Opens the group of the clip in force; false when the clip hides everything.
    bool inClip();
    void startElement(const char *name);
    void writeStroke();
    void writeFill(bool evenOdd);
    double penWidth() const;
    double opacityOf(const QColor &colour) const;
    void attribute(const char *name, const QString &value);
    void attribute(const char *name, double value) { attribute(name, num(value)); }

    // Points back to the device that owns this engine; used for its size, resolution and texts,
    // not owned here.
    SvgPicture *m_picture;
    QByteArray m_out;
    std::unique_ptr<QXmlStreamWriter> m_xml;
    Clip m_clip;
    bool m_clipEnabled = false; // setClipping(false) keeps the clip for later
    QString m_group;            // the clip shape of the open group; empty: none open
    // Maps a clip's shape text to the id of its clipPath element, which lets a clip that comes
    // back reuse its definition.
    QHash<QString, QString> m_clipIds;
};

// Resets everything a previous painting may have left, then writes the root element and the texts.
// The root stays open until end.
bool SvgPaintEngine::begin(QPaintDevice *)
{
    document.clear();
    m_out.clear();
    m_clip = Clip();
    m_clipEnabled = false;
    m_group.clear();
    m_clipIds.clear();
    // The writer appends to m_out, so m_out has to be emptied before and must outlive the writer.
    m_xml = std::make_unique<QXmlStreamWriter>(&m_out);
    m_xml->setAutoFormatting(true);
    m_xml->setAutoFormattingIndent(1);
    m_xml->writeStartDocument();
    const double mmPerUnit = 25.4 / m_picture->m_dpi;
    const QSize size = m_picture->m_size;
    m_xml->writeStartElement(QStringLiteral("svg"));
    attribute("xmlns", QStringLiteral("http://www.w3.org/2000/svg"));
    attribute("xmlns:xlink", QStringLiteral("http://www.w3.org/1999/xlink"));
    attribute("version", QStringLiteral("1.1"));
    // The size in millimetres together with the viewBox fixes the true scale: at 254 dots per inch
    // a unit is 0.1 mm, so 1850 units are written as "185mm" with a viewBox 1850 wide.
    attribute("width", num(size.width() * mmPerUnit) + QStringLiteral("mm"));
    attribute("height", num(size.height() * mmPerUnit) + QStringLiteral("mm"));
    attribute("viewBox", QStringLiteral("0 0 %1 %2").arg(size.width()).arg(size.height()));
    if (!m_picture->m_title.isEmpty()) {
        m_xml->writeTextElement(QStringLiteral("title"), xmlText(m_picture->m_title));
    }
    if (!m_picture->m_description.isEmpty()) {
        m_xml->writeTextElement(QStringLiteral("desc"), xmlText(m_picture->m_description));
    }
    setActive(true);
    return true;
}

bool SvgPaintEngine::end()
{
    // A clip group may still be open because inClip closes one when the clip changes, not after
    // each shape. It lies inside the root and has to be ended before it.
    if (!m_group.isEmpty()) {
        m_xml->writeEndElement();
    }
    m_xml->writeEndElement();
    m_xml->writeEndDocument();
    // The writer goes before its target is copied and cleared.
    m_xml.reset();
    document = m_out;
    m_out.clear();
    setActive(false);
    return true;
}

void SvgPaintEngine::updateState(const QPaintEngineState &changed)
{
    // pen, brush, font and transform are read from the state as each shape is drawn;
    // a clip comes with the transform it was set under
    const DirtyFlags flags = changed.state();
    if (flags & DirtyClipPath) {
        setClip(changed.clipPath(), changed.transform(), changed.clipOperation());
    } else if (flags & DirtyClipRegion) {
        QPainterPath path;
        path.addRegion(changed.clipRegion());
        setClip(path, changed.transform(), changed.clipOperation());
    }
    // Kept apart from the shape of the clip, so switching clipping off and on again brings the
    // earlier clip back.
    if (flags & DirtyClipEnabled) {
        m_clipEnabled = changed.isClipEnabled();
    }
}

void SvgPaintEngine::setClip(const QPainterPath &logical, const QTransform &t, Qt::ClipOperation op)
{
    if (op == Qt::NoClip) {
        m_clip = Clip();
        return;
    }
    Clip next;
    next.on = true;
    QRectF rect;
    // A rectangle stays one under translation and scaling. Under a rotation its sides leave the
    // axes, so it is stored as a path.
    next.isRect = t.type() <= QTransform::TxScale && isAxisRect(logical, &rect);
    if (next.isRect) {
        next.rect = t.mapRect(rect);
    } else {
        next.path = t.map(logical);
    }
    // Other operations, and an intersection with no earlier clip, fall through and simply replace
    // the clip.
    if (op == Qt::IntersectClip && m_clip.on) {
        if (m_clip.isRect && next.isRect) {
            // Intersecting rectangles 0..10 and 5..20 gives 5..10. Rectangles that do not meet
            // give an empty one, which inClip takes as hiding everything.
            next.rect = m_clip.rect.intersected(next.rect);
        } else {
            // One of the two is not a rectangle, so both are turned into paths. The result remains
            // a path, even if it happens to be rectangular.
            QPainterPath mine = m_clip.path;
            if (m_clip.isRect) {
                mine.addRect(m_clip.rect);
            }
            QPainterPath theirs = next.path;
            if (next.isRect) {
                theirs.addRect(next.rect);
            }
            next.isRect = false;
            next.path = mine.intersected(theirs);
        }
    }
    m_clip = next;
}

// Describes the clip in force as text, empty when there is none. inClip compares these texts, so
// clips equal to three decimals count as the same.
QString SvgPaintEngine::clipShape() const
{
    if (!m_clip.on || !m_clipEnabled) {
        return QString();
    }
    if (m_clip.isRect) {
        const QRectF r = m_clip.rect;
        return QStringLiteral("rect %1 %2 %3 %4")
            .arg(num(r.x()), num(r.y()), num(r.width()), num(r.height()));
    }
    return QStringLiteral("path ") + pathData(m_clip.path);
}

// Called before a shape is written, since it may close the open group, define a clip and open a
// new group. It writes to the document, so callers test it after the conditions that make a shape
// vanish.
bool SvgPaintEngine::inClip()
{
    // A hiding clip returns before the open group is touched; if the earlier clip comes back, its
    // group simply goes on.
    if (m_clip.on && m_clipEnabled &&
        (m_clip.isRect ? m_clip.rect.isEmpty() : m_clip.path.isEmpty())) {
        return false;
    }
    const QString shape = clipShape();
    if (shape == m_group) {
        return true;
    }
    // Clip groups are siblings, not nested: the stored clip is already the full intersection, so
    // the old group ends before the next begins.
    if (!m_group.isEmpty()) {
        m_xml->writeEndElement();
    }
    m_group = shape;
    // With no clip in force the shapes go directly under the root.
    if (shape.isEmpty()) {
        return true;
    }
    QString id = m_clipIds.value(shape);
    if (id.isEmpty()) {
        // Numbers follow the count of known shapes: the first is clip1, the next new one clip2.
        // Entries are not removed during a painting, so ids do not repeat.
        id = QStringLiteral("clip%1").arg(m_clipIds.size() + 1);
        m_clipIds.insert(shape, id);
        m_xml->writeStartElement(QStringLiteral("defs"));
        m_xml->writeStartElement(QStringLiteral("clipPath"));
        attribute("id", id);
        if (m_clip.isRect) {
            m_xml->writeEmptyElement(QStringLiteral("rect"));
            attribute("x", m_clip.rect.x());
            attribute("y", m_clip.rect.y());
            attribute("width", m_clip.rect.width());
            attribute("height", m_clip.rect.height());
        } else {
            m_xml->writeEmptyElement(QStringLiteral("path"));
            attribute("d", pathData(m_clip.path));
            if (m_clip.path.fillRule() == Qt::OddEvenFill) {
                attribute("clip-rule", QStringLiteral("evenodd"));
            }
        }
        // Ends clipPath, then defs; the shape inside was written as an empty element and needs no
        // end.
        m_xml->writeEndElement();
        m_xml->writeEndElement();
    }
    m_xml->writeStartElement(QStringLiteral("g"));
    attribute("clip-path", QStringLiteral("url(#%1)").arg(id));
    return true;
}

void SvgPaintEngine::startElement(const char *name)
{
    // An empty element takes attributes until the next element is begun, so callers write them
    // right after this and need no end call. Elements with content are begun with
    // writeStartElement instead.
    m_xml->writeEmptyElement(QString::fromLatin1(name));
}

void SvgPaintEngine::attribute(const char *name, const QString &value)
{
    m_xml->writeAttribute(QString::fromLatin1(name), value);
}

double SvgPaintEngine::opacityOf(const QColor &colour) const
{
    // The colour's alpha and the painter's opacity multiply: half of each gives 0.25.
    return colour.alphaF() * state->opacity();
}

double SvgPaintEngine::penWidth() const
{
    const QPen &pen = state->pen();
    const double width = pen.widthF();
    if (width == 0) {
        return 1; // a cosmetic hairline: one device unit
    }
    // A cosmetic pen keeps its width whatever the transform, so it is already in device units.
    if (pen.isCosmetic()) {
        return width;
    }
    const QTransform &t = state->transform();
    // The root of the determinant is the mean scale: 2 across and 8 down give 4, so a pen of width
    // 1 becomes 4. Rotation leaves the width unchanged.
    return width * std::sqrt(std::abs(t.m11() * t.m22() - t.m12() * t.m21()));
}

// Writes the pen as attributes of the element just started. Coordinates are already in device
// units, so the width is converted to them too.
void SvgPaintEngine::writeStroke()
{
    const QPen &pen = state->pen();
    if (pen.style() == Qt::NoPen) {
        attribute("stroke", QStringLiteral("none"));
        return;
    }
    attribute("stroke", pen.color().name());
    if (const double opacity = opacityOf(pen.color()); opacity < 1) {
        attribute("stroke-opacity", opacity);
    }
    const double width = penWidth();
    attribute("stroke-width", width);
    // A flat cap needs no attribute, as "butt" is what SVG assumes.
    if (pen.capStyle() == Qt::SquareCap) {
        attribute("stroke-linecap", QStringLiteral("square"));
    } else if (pen.capStyle() == Qt::RoundCap) {
        attribute("stroke-linecap", QStringLiteral("round"));
    }
    if (pen.joinStyle() == Qt::BevelJoin) {
        attribute("stroke-linejoin", QStringLiteral("bevel"));
    } else if (pen.joinStyle() == Qt::RoundJoin) {
        attribute("stroke-linejoin", QStringLiteral("round"));
    } else if (pen.miterLimit() * 2 != 4) {
        // Qt measures the limit from the join's centre, SVG across the whole miter
        attribute("stroke-miterlimit", std::max(1.0, pen.miterLimit() * 2));
    }
    if (pen.style() != Qt::SolidLine) {
        QStringList dashes;
        // Qt gives dash lengths in pen widths, SVG in units: a dash of 4 with a pen 2.5 units wide
        // becomes 10. The offset is converted in the same way.
        for (const double d : pen.dashPattern()) {
            dashes << num(d * width);
        }
        attribute("stroke-dasharray", dashes.join(QLatin1Char(',')));
        if (pen.dashOffset() != 0) {
            attribute("stroke-dashoffset", pen.dashOffset() * width);
        }
    }
}

// evenOdd tells which fill rule the shape has. SVG assumes nonzero, so just the other rule is
// written.
void SvgPaintEngine::writeFill(bool evenOdd)
{
    const QBrush &brush = state->brush();
    if (brush.style() == Qt::NoBrush) {
        // Must be stated, because SVG fills a shape in black when the attribute is absent.
        attribute("fill", QStringLiteral("none"));
        return;
    }
    attribute("fill", brush.color().name());
    if (const double opacity = opacityOf(brush.color()); opacity < 1) {
        attribute("fill-opacity", opacity);
    }
    if (evenOdd) {
        attribute("fill-rule", QStringLiteral("evenodd"));
    }
}

void SvgPaintEngine::drawLines(const QLineF *lines, int lineCount)
{
    if (state->pen().style() == Qt::NoPen || !inClip()) {
        return;
    }
    const QTransform &t = state->transform();
    for (int i = 0; i < lineCount; ++i) {
        const QPointF a = t.map(lines[i].p1());
        const QPointF b = t.map(lines[i].p2());
        // A line of no length has no direction, and viewers may show nothing for it with a flat
        // cap, so it is drawn as a dot. The unmapped point is passed because drawPoints applies
        // the transform itself.
        if (a == b) {
            const QPointF point = lines[i].p1();
            drawPoints(&point, 1);
            continue;
        }
        startElement("line");
        attribute("x1", a.x());
        attribute("y1", a.y());
        attribute("x2", b.x());
        attribute("y2", b.y());
        writeStroke();
    }
}

void SvgPaintEngine::drawRects(const QRectF *rects, int rectCount)
{
    const QTransform &t = state->transform();
    if (t.type() > QTransform::TxScale) {
        // turned or sheared: a polygon of its corners
        for (int i = 0; i < rectCount; ++i) {
            // The polygon built from a rectangle has five points, the last repeating the first;
            // four are passed because an SVG polygon closes itself.
            const QPolygonF corners(rects[i]);
            drawPolygon(corners.constData(), 4, ConvexMode);
        }
        return;
    }
    // Without pen and brush nothing would be seen, so no element is written and no clip group is
    // opened.
    if ((state->pen().style() == Qt::NoPen && state->brush().style() == Qt::NoBrush) || !inClip()) {
        return;
    }
    for (int i = 0; i < rectCount; ++i) {
        // mapRect returns a rectangle with positive sides even under a mirroring scale, which
        // matters because SVG does not accept a negative width.
        const QRectF r = t.mapRect(rects[i]);
        startElement("rect");
        attribute("x", r.x());
        attribute("y", r.y());
        attribute("width", r.width());
        attribute("height", r.height());
        writeFill(false);
        writeStroke();
    }
}

void SvgPaintEngine::drawEllipse(const QRectF &r)
{
    const QTransform &t = state->transform();
    // The ellipse element has its axes along x and y, so a turned or sheared ellipse is written as
    // curves.
    if (t.type() > QTransform::TxScale) {
        QPainterPath path;
        path.addEllipse(r);
        drawPath(path);
        return;
    }
    if (!inClip()) {
        return;
    }
    // Scaling keeps the axes straight, so the mapped box gives centre and radii: a box from 10 to
    // 30 across has cx 20 and rx 10.
    const QRectF box = t.mapRect(r);
    startElement("ellipse");
    attribute("cx", box.center().x());
    attribute("cy", box.center().y());
    attribute("rx", box.width() / 2);
    attribute("ry", box.height() / 2);
    writeFill(false);
    writeStroke();
}

void SvgPaintEngine::drawPath(const QPainterPath &path)
{
    if (path.isEmpty() || !inClip()) {
        return;
    }
    startElement("path");
    // The points are mapped, not the element, so the stroke is not stretched by an uneven scale;
    // penWidth supplies one width for it.
    attribute("d", pathData(state->transform().map(path)));
    writeFill(path.fillRule() == Qt::OddEvenFill);
    writeStroke();
}

// Draws each point as a filled shape the size of the pen: a circle for a round cap, otherwise a
// square. The pen's colour is therefore written as fill, and the brush plays no part.
void SvgPaintEngine::drawPoints(const QPointF *points, int pointCount)
{
    const QPen &pen = state->pen();
    if (pen.style() == Qt::NoPen || !inClip()) {
        return;
    }
    const double width = penWidth();
    const double opacity = opacityOf(pen.color());
    for (int i = 0; i < pointCount; ++i) {
        const QPointF p = state->transform().map(points[i]);
        if (pen.capStyle() == Qt::RoundCap) {
            startElement("circle");
            attribute("cx", p.x());
            attribute("cy", p.y());
            attribute("r", width / 2);
        } else {
            startElement("rect");
            // Centres the square on the point: at x 10 with a width of 4 it runs from 8 to 12.
            attribute("x", p.x() - width / 2);
            attribute("y", p.y() - width / 2);
            attribute("width", width);
            attribute("height", width);
        }
        attribute("fill", pen.color().name());
        if (opacity < 1) {
            attribute("fill-opacity", opacity);
        }
    }
}

void SvgPaintEngine::drawPolygon(const QPointF *points, int pointCount, PolygonDrawMode mode)
{
    // A single point makes no side, so nothing is written for fewer than two.
    if (pointCount < 2 || !inClip()) {
        return;
    }
    QPolygonF polygon(pointCount);
    for (int i = 0; i < pointCount; ++i) {
        polygon[i] = state->transform().map(points[i]);
    }
    // A polyline stays open and is not filled, even if a brush is set; the other modes give a
    // closed polygon.
    if (mode == PolylineMode) {
        startElement("polyline");
        attribute("points", pointList(polygon));
        attribute("fill", QStringLiteral("none"));
    } else {
        startElement("polygon");
        attribute("points", pointList(polygon));
        writeFill(mode == OddEvenMode);
    }
    writeStroke();
}

void SvgPaintEngine::drawPixmap(const QRectF &r, const QPixmap &pixmap, const QRectF &sr)
{
    // The conversion flags do not matter here, as drawImage ignores them.
    drawImage(r, pixmap.toImage(), sr, Qt::AutoColor);
}

// Embeds the picture in the document as PNG data, so the SVG does not depend on another file. This
// is also the way in for painting that QPainter first turned into an image.
void SvgPaintEngine::drawImage(const QRectF &r, const QImage &image, const QRectF &sr,
                               Qt::ImageConversionFlags)
{
    if (image.isNull() || !inClip()) {
        return;
    }
    // Pixels can be cut out only whole, so a fractional source is widened outwards: 0.5 to 3.5
    // takes pixels 0 to 4.
    const QRect part = sr.toAlignedRect();
    const QImage shown = part == image.rect() ? image : image.copy(part);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    shown.save(&buffer, "PNG");
    const QTransform &t = state->transform();
    const bool upright = isUpright(t);
    // A plain scale is worked into the box. Otherwise the box stays in logical units and the
    // matrix does the whole mapping; using both would apply the transform twice.
    const QRectF box = upright ? t.mapRect(r) : r;
    startElement("image");
    if (!upright) {
        attribute("transform", matrixOf(t));
    }
    attribute("x", box.x());
    attribute("y", box.y());
    attribute("width", box.width());
    attribute("height", box.height());
    // Lets the picture fill the target box exactly, as QPainter does, where SVG would by default
    // keep its proportions and leave gaps.
    attribute("preserveAspectRatio", QStringLiteral("none"));
    if (state->opacity() < 1) {
        attribute("opacity", state->opacity());
    }
    attribute("xlink:href",
              QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64()));
}

void SvgPaintEngine::drawTextItem(const QPointF &p, const QTextItem &textItem)
{
    const QString whole = textItem.text();
    // SVG drops a text's leading blanks: start where its first letter stands
    qsizetype lead = 0;
    while (lead < whole.size() && whole.at(lead).isSpace()) {
        ++lead;
    }
    // The blanks are taken off both ends. The leading ones are made up for by a shift of the
    // start, while the trailing ones would not be seen.
    const QString text = xmlText(whole.mid(lead).trimmed());
    if (text.isEmpty() || !inClip()) {
        return;
    }
    const QFont font = textItem.font();
    // Measured for this device, so the width of the blanks matches its resolution and not the
    // screen's.
    const QFontMetricsF metrics(font, m_picture);
    const QPointF at(p.x() + (lead > 0 ? metrics.horizontalAdvance(whole.left(lead)) : 0), p.y());
    // A font sized in points is converted through the resolution, with 72 points to the inch: 12
    // points at 254 dots per inch are about 42.3 units.
    const double pixels =
        font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * m_picture->m_dpi / 72.0;

    const QTransform &t = state->transform();
    // One font size cannot stretch letters differently across and down, so uneven scales go
    // through the matrix as well.
    const bool upright = isUpright(t) && t.m11() == t.m22();
    const QPointF place = upright ? t.map(at) : at;
    m_xml->writeStartElement(QStringLiteral("text"));
    if (!upright) {
        attribute("transform", matrixOf(t));
    }
    attribute("x", place.x());
    attribute("y", place.y());
    const QFontInfo info(font);
    QString family = info.family();
    // The name is put in single quotes below, so a quote inside it would end it early.
    family.remove(QLatin1Char('\''));
    // A fallback for a reader that lacks the font. Fixed pitch is tested first, so a monospaced
    // font with a serif hint still falls back to monospace.
    const char *generic = info.fixedPitch()                  ? "monospace"
                          : font.styleHint() == QFont::Serif ? "serif"
                                                             : "sans-serif";
    attribute("font-family", QStringLiteral("'%1', %2").arg(family, QLatin1String(generic)));
    // Under a matrix the size stays logical, since the matrix scales it; otherwise the scale is
    // applied here, so 20 units at scale 2 become 40.
    attribute("font-size", upright ? pixels * t.m11() : pixels);
    if (font.weight() != QFont::Normal) {
        attribute("font-weight", QString::number(font.weight()));
    }
    if (font.italic()) {
        attribute("font-style", QStringLiteral("italic"));
    }
    // Text takes the pen's colour in QPainter, but SVG letters are filled shapes, so it is written
    // as fill.
    const QColor colour = state->pen().color();
    attribute("fill", colour.name());
    if (const double opacity = opacityOf(colour); opacity < 1) {
        attribute("fill-opacity", opacity);
    }
    m_xml->writeCharacters(text);
    m_xml->writeEndElement();
}

// The engine gets a pointer to an object still under construction; its constructor just stores it,
// and the members are read when painting begins.
SvgPicture::SvgPicture(QSize size, int dotsPerInch)
    : m_size(size), m_dpi(dotsPerInch), m_engine(std::make_unique<SvgPaintEngine>(this))
{
}

// Defined here because deleting the engine through its unique_ptr needs the complete class, which
// this file defines.
SvgPicture::~SvgPicture() = default;

QPaintEngine *SvgPicture::paintEngine() const
{
    // The picture keeps ownership; QPainter borrows the engine for as long as it paints.
    return m_engine.get();
}

// Empty until a painter has ended, because the engine publishes the document at that point.
QByteArray SvgPicture::bytes() const
{
    return m_engine->document;
}

// Answers what QPainter and the font classes ask of a device. The resolution has to agree with the
// one used in begin, or text would be measured at another scale than it is written.
int SvgPicture::metric(PaintDeviceMetric metric) const
{
    switch (metric) {
    case PdmWidth:
        return m_size.width();
    case PdmHeight:
        return m_size.height();
    case PdmWidthMM:
        // 1850 units at 254 dots per inch give 185; the metric is a whole number, so fractions are
        // rounded.
        return qRound(m_size.width() * 25.4 / m_dpi);
    case PdmHeightMM:
        return qRound(m_size.height() * 25.4 / m_dpi);
    case PdmNumColors:
        return INT_MAX;
    case PdmDepth:
        return 32;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY:
        return m_dpi;
    // One unit is one device pixel, so no scaling for dense screens enters the document.
    case PdmDevicePixelRatio:
        return 1;
    case PdmDevicePixelRatioScaled:
        return qRound(devicePixelRatioFScale());
    default:
        return QPaintDevice::metric(metric);
    }
}

} // namespace grelfin
