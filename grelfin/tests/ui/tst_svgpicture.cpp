// The SVG paint device: each kind of shape a painter draws, in device units,
// with the painter's transform and clip applied.
#include "svgpicture.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QXmlStreamReader>
#include <QtTest>

using namespace grelfin;

// Paints one small scene at a time and looks for the expected fragment in the SVG text. Fragments
// leave out what surrounds them, so a change of header or of an unrelated attribute does not break
// a row.
class tst_SvgPicture : public QObject
{
    Q_OBJECT

    // Paints on a 100 x 100 picture of 0.1 mm units and gives the document.
    static QByteArray painted(const std::function<void(QPainter &)> &paint)
    {
        // 254 units per inch make one unit 25.4 / 254 = 0.1 mm, so coordinates in the tests can be
        // read straight from the document.
        SvgPicture svg(QSize(100, 100), 254);
        QPainter painter(&svg);
        paint(painter);
        // Painting is ended before the document is read from the device.
        painter.end();
        return svg.bytes();
    }

private slots:
    void eachShapeBecomesItsElement_data()
    {
        // The number picks the case in the switch of the test below; the order of rows does not
        // matter, but both places must change together.
        QTest::addColumn<int>("shape");
        QTest::addColumn<QByteArray>("written");
        // Scaling by 2 turns (1, 1, 3, 4) into (2, 2, 6, 8) and the default pen of width 1 into 2.
        // Square caps and bevel joins are QPen's defaults.
        QTest::newRow("rectangle, scaled")
            << 0
            << QByteArray("<rect x=\"2\" y=\"2\" width=\"6\" height=\"8\" fill=\"none\" "
                          "stroke=\"#000000\" stroke-width=\"2\" stroke-linecap=\"square\" "
                          "stroke-linejoin=\"bevel\"/>");
        QTest::newRow("polyline, moved")
            << 1
            << QByteArray("<polyline points=\"5,5 15,5 15,15\" fill=\"none\" stroke=\"#000000\"");
        // A 10 by 20 box gives centre (5, 10) and radii 5 and 10; alpha 128 / 255 is 0.502 after
        // rounding.
        QTest::newRow("ellipse, filled half-transparent")
            << 2
            << QByteArray("<ellipse cx=\"5\" cy=\"10\" rx=\"5\" ry=\"10\" fill=\"#ff0000\" "
                          "fill-opacity=\"0.502\" stroke=\"none\"/>");
        // closeSubpath() first adds a line back to the start, hence "L0 0" before "Z". Odd-even is
        // QPainterPath's default fill rule.
        QTest::newRow("closed path with a curve")
            << 3
            << QByteArray("d=\"M0 0 L10 0 C10 5 5 10 0 10 L0 0 Z\" fill=\"#0000ff\" "
                          "fill-rule=\"evenodd\"");
        // Text keeps its own coordinates and carries the transform as a matrix, since its letters
        // must turn too. Here (10, 20) lands at (50 - 20, 10) = (30, 10).
        QTest::newRow("text turned a quarter")
            << 4 << QByteArray("<text transform=\"matrix(0 1 -1 0 50 0)\" x=\"10\" y=\"20\"");
        // Qt counts dashes in pen widths: DashLine is 4 on, 2 off, so width 2 gives 8,4. The flat
        // cap is SVG's default and is not written.
        QTest::newRow("dashed line")
            << 5
            << QByteArray(
                   "stroke-width=\"2\" stroke-linejoin=\"bevel\" stroke-dasharray=\"8,4\"/>");
        // 0 to 50 and 25 to 75 overlap from 25 to 50, a square of side 25.
        QTest::newRow("clips intersected")
            << 6 << QByteArray("<rect x=\"25\" y=\"25\" width=\"25\" height=\"25\"/>");
        // Switching clipping back on must bring back the earlier rectangle, not an empty or full
        // clip.
        QTest::newRow("clip switched off and on again")
            << 8 << QByteArray("<rect x=\"0\" y=\"0\" width=\"50\" height=\"50\"/>");
        // The fragment stops where the encoded PNG data begins, as those bytes depend on the
        // encoder.
        QTest::newRow("gradient painted as an image")
            << 7
            << QByteArray("<image x=\"0\" y=\"0\" width=\"10\" height=\"10\" "
                          "preserveAspectRatio=\"none\" xlink:href=\"data:image/png;base64,");
    }
    void eachShapeBecomesItsElement()
    {
        QFETCH(int, shape);
        QFETCH(QByteArray, written);
        const QByteArray document = painted([shape](QPainter &p) {
            switch (shape) {
            case 0:
                p.scale(2, 2);
                p.drawRect(QRectF(1, 1, 3, 4));
                break;
            case 1:
                p.translate(5, 5);
                p.drawPolyline(QPolygonF({{0, 0}, {10, 0}, {10, 10}}));
                break;
            case 2:
                p.setPen(Qt::NoPen);
                p.setBrush(QColor(255, 0, 0, 128));
                p.drawEllipse(QRectF(0, 0, 10, 20));
                break;
            // The braces give the path its own scope; without them the later case labels would
            // jump past its initialisation, which C++ forbids.
            case 3: {
                QPainterPath path;
                path.lineTo(10, 0);
                path.cubicTo(10, 5, 5, 10, 0, 10);
                path.closeSubpath();
                p.setBrush(Qt::blue);
                p.drawPath(path);
                break;
            }
            case 4:
                p.translate(50, 0);
                p.rotate(90);
                p.drawText(QPointF(10, 20), QStringLiteral("Дом & сад"));
                break;
            case 5:
                p.setPen(QPen(Qt::black, 2, Qt::DashLine, Qt::FlatCap));
                p.drawLine(QPointF(0, 50), QPointF(100, 50));
                break;
            case 6:
                p.setClipRect(QRect(0, 0, 50, 50));
                p.setClipRect(QRect(25, 25, 50, 50), Qt::IntersectClip);
                p.drawLine(QPointF(0, 0), QPointF(100, 100));
                break;
            case 8:
                p.setClipRect(QRect(0, 0, 50, 50));
                p.setClipping(false);
                p.setClipping(true);
                p.drawLine(QPointF(0, 0), QPointF(100, 100));
                break;
            case 7: {
                QLinearGradient gradient(0, 0, 10, 0);
                gradient.setColorAt(0, Qt::white);
                gradient.setColorAt(1, Qt::black);
                p.fillRect(QRectF(0, 0, 10, 10), gradient);
                break;
            }
            }
        });
        // Reads to the end so that an error anywhere shows up; atEnd() also turns true on an
        // error, so the loop stops. The unescaped "&" of the text row would fail here.
        QXmlStreamReader xml(document);
        while (!xml.atEnd())
            xml.readNext();
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        QVERIFY2(document.contains(written), document.constData());
    }

    // a text keeps its letters, XML's signs escaped, with its font and size
    void textWithItsFont()
    {
        const QByteArray document = painted([](QPainter &p) {
            QFont font = p.font();
            font.setPointSizeF(7.2); // 254 dpi: 25.4 units
            font.setBold(true);
            p.setFont(font);
            p.drawText(QPointF(10, 20), QStringLiteral("Дом & <сад>"));
        });
        // The family name depends on the machine's fonts, so this fragment ends at its opening
        // quote and the next one starts after it.
        QVERIFY2(document.contains("x=\"10\" y=\"20\" font-family=\""), document.constData());
        QVERIFY2(document.contains("font-size=\"25.4\" font-weight=\"700\" fill=\"#000000\">Дом "
                                   "&amp; &lt;сад&gt;</text>"),
                 document.constData());
    }
};

// Supplies the GUI application object that fonts and text drawing need.
QTEST_MAIN(tst_SvgPicture)
#include "tst_svgpicture.moc"
