#pragma once

#include <QBrush>
#include <QColor>
#include <QImage>
#include <QPen>
#include <QTransform>
#include <vector>

namespace movie {

// A colour transform: multiply terms as factors, add terms in 0..255 units.
struct ColorTransform {
    double mr = 1, mg = 1, mb = 1, ma = 1;
    double ar = 0, ag = 0, ab = 0, aa = 0;

    bool isIdentity() const {
        return mr == 1 && mg == 1 && mb == 1 && ma == 1 && ar == 0 && ag == 0 && ab == 0 && aa == 0;
    }
    // Only the alpha is scaled: bitmaps then draw with a painter opacity instead of a recoloured copy.
    bool isAlphaOnly() const {
        return mr == 1 && mg == 1 && mb == 1 && ar == 0 && ag == 0 && ab == 0 && aa == 0;
    }

    QColor apply(const QColor &c) const {
        if (isIdentity())
            return c;
        auto clamp = [](double v) { return v < 0 ? 0 : v > 255 ? 255 : int(v + 0.5); };
        return QColor(clamp(c.red() * mr + ar), clamp(c.green() * mg + ag), clamp(c.blue() * mb + ab),
                      clamp(c.alpha() * ma + aa));
    }

    // The transform that applies inner first, then this one.
    ColorTransform after(const ColorTransform &inner) const {
        ColorTransform r;
        r.mr = mr * inner.mr;
        r.mg = mg * inner.mg;
        r.mb = mb * inner.mb;
        r.ma = ma * inner.ma;
        r.ar = mr * inner.ar + ar;
        r.ag = mg * inner.ag + ag;
        r.ab = mb * inner.ab + ab;
        r.aa = ma * inner.aa + aa;
        return r;
    }
};

struct GradientStop {
    double ratio = 0; // 0..255
    QColor color;
};

struct FillStyle {
    enum Type { Solid, Linear, Radial, Focal, Bitmap };
    Type type = Solid;
    QColor color = Qt::black;
    // Gradient square (-16384..16384 twips) or bitmap pixels into shape space.
    QTransform matrix;
    std::vector<GradientStop> stops;
    int spread = 0;        // 0 pad, 1 reflect, 2 repeat
    int interpolation = 0; // 0 RGB, 1 linear RGB
    double focal = 0;      // -1..1 along the gradient's x axis
    int bitmapId = 0;
    QImage image; // resolved when the shape is read; null draws nothing
    bool repeat = true;
    bool smooth = true;
};

struct LineStyle {
    double width = 20; // twips
    QColor color = Qt::black;
    Qt::PenCapStyle startCap = Qt::RoundCap;
    Qt::PenCapStyle endCap = Qt::RoundCap;
    Qt::PenJoinStyle join = Qt::RoundJoin;
    double miterLimit = 3;
    bool hasFill = false;
    FillStyle fill; // drawn as its first colour
};

FillStyle lerp(const FillStyle &a, const FillStyle &b, double t);
LineStyle lerp(const LineStyle &a, const LineStyle &b, double t);

// The brush for a fill under a colour transform; bitmaps are handled by the caller.
QBrush makeBrush(const FillStyle &fill, const ColorTransform &cx);
// The colour a line uses, with a line fill reduced to its first colour.
QColor lineColor(const LineStyle &line);

} // namespace movie
