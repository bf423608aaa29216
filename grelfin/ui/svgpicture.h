// A paint device that writes what is painted on it as an SVG document.
#pragma once

#include <QByteArray>
#include <QPaintDevice>
#include <QSize>
#include <QString>
#include <memory>

namespace grelfin {

class SvgPaintEngine;

// Paint on it with a QPainter, end the painter, then take bytes(): the whole
// document. Lines, rectangles, polygons, ellipses, paths and text become SVG
// elements in the device's units (its viewBox), the painter's transform and
// clip already applied; what SVG cannot say (gradients, patterns, a
// perspective) QPainter paints as an image. The same painting gives the same
// bytes.
class SvgPicture : public QPaintDevice
{
public:
    // size in device units, dotsPerInch their resolution (254: 0.1 mm)
    SvgPicture(QSize size, int dotsPerInch);
    ~SvgPicture() override;

    void setTitle(const QString &title) { m_title = title; }
    void setDescription(const QString &description) { m_description = description; }

    QPaintEngine *paintEngine() const override;
    // The document as it stands after the painter's end; empty before.
    QByteArray bytes() const;

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    friend class SvgPaintEngine;

    QSize m_size;
    int m_dpi;
    QString m_title;
    QString m_description;
    std::unique_ptr<SvgPaintEngine> m_engine;
};

} // namespace grelfin
