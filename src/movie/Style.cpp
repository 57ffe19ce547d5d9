/*
 * Blends fill and line styles between two states and turns them into Qt brushes and colours,
 * keeping no state of its own. lerp() works number by number and takes every other setting from
 * its first argument. makeBrush() lays gradients out in a fixed square that the fill's matrix then
 * places in the shape, with gradientStops() supplying positions and transformed colours.
 */
#include "movie/Style.h"

#include <QLinearGradient>
#include <QRadialGradient>
#include <cmath>

namespace movie {

namespace {

double mix(double a, double b, double t) {
    return a + (b - a) * t;
}

// Expects t in 0..1, since QColor takes channels of 0..255 only. Rounding makes 0 and 255 meet at
// 128.
QColor mix(const QColor &a, const QColor &b, double t) {
    return QColor(int(std::lround(mix(a.red(), b.red(), t))), int(std::lround(mix(a.green(), b.green(), t))),
                  int(std::lround(mix(a.blue(), b.blue(), t))),
                  int(std::lround(mix(a.alpha(), b.alpha(), t))));
}

// Blends the six affine terms one by one, not as an angle: halfway between no turn and a half turn
// the scale terms 1 and -1 meet at 0 and the shape collapses.
QTransform mix(const QTransform &a, const QTransform &b, double t) {
    return QTransform(mix(a.m11(), b.m11(), t), mix(a.m12(), b.m12(), t), mix(a.m21(), b.m21(), t),
                      mix(a.m22(), b.m22(), t), mix(a.dx(), b.dx(), t), mix(a.dy(), b.dy(), t));
}

// The sRGB curve, from 0..255 to linear light in 0..1; fromLinear() is its inverse.
double toLinear(double c) {
    c /= 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double fromLinear(double c) {
    c = c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1 / 2.4) - 0.055;
    return std::clamp(c * 255.0, 0.0, 255.0);
}

// Halfway from black to white gives 188 here, against 128 in a plain mix. Alpha is coverage, not
// light, so it is mixed directly.
QColor mixLinear(const QColor &a, const QColor &b, double t) {
    auto ch = [t](int x, int y) { return int(std::lround(fromLinear(mix(toLinear(x), toLinear(y), t)))); };
    return QColor(ch(a.red(), b.red()), ch(a.green(), b.green()), ch(a.blue(), b.blue()),
                  int(std::lround(mix(a.alpha(), b.alpha(), t))));
}

QGradientStops gradientStops(const FillStyle &fill, const ColorTransform &cx) {
    QGradientStops stops;
    double last = -1;
    for (size_t i = 0; i < fill.stops.size(); ++i) {
        const GradientStop &s = fill.stops[i];
        // Qt needs increasing positions; equal ratios give a hard step.
        double pos = std::max(s.ratio / 255.0, last);
        // Two stops at ratio 128 land at about 0.501961 and 0.501962. At 1.0 there is no room
        // left, so the position stays.
        if (pos == last)
            pos = std::min(1.0, pos + 1e-6);
        if (fill.interpolation == 1 && i > 0) {
            // Qt mixes in sRGB only: put in-between stops mixed in linear light.
            const GradientStop &p = fill.stops[i - 1];
            // Seven extra stops cut the span into eighths: from 0 to 1 they sit at 0.125 up to
            // 0.875. The colour transform is applied after mixing, so the blend uses the fill's
            // own colours.
            for (int k = 1; k < 8; ++k) {
                double t = k / 8.0;
                stops.append({mix(last, pos, t), cx.apply(mixLinear(p.color, s.color, t))});
            }
        }
        stops.append({pos, cx.apply(s.color)});
        last = pos;
    }
    return stops;
}

} // namespace

FillStyle lerp(const FillStyle &a, const FillStyle &b, double t) {
    FillStyle r = a;
    r.color = mix(a.color, b.color, t);
    r.matrix = mix(a.matrix, b.matrix, t);
    r.focal = mix(a.focal, b.focal, t);
    // Stops are paired by index. Surplus stops of a stay unblended, and surplus stops of b are
    // ignored.
    for (size_t i = 0; i < r.stops.size() && i < b.stops.size(); ++i) {
        r.stops[i].ratio = mix(a.stops[i].ratio, b.stops[i].ratio, t);
        r.stops[i].color = mix(a.stops[i].color, b.stops[i].color, t);
    }
    return r;
}

LineStyle lerp(const LineStyle &a, const LineStyle &b, double t) {
    LineStyle r = a;
    r.width = mix(a.width, b.width, t);
    r.color = mix(a.color, b.color, t);
    r.fill = lerp(a.fill, b.fill, t);
    return r;
}

QBrush makeBrush(const FillStyle &fill, const ColorTransform &cx) {
    switch (fill.type) {
    case FillStyle::Solid:
        return QBrush(cx.apply(fill.color));
    case FillStyle::Linear:
    case FillStyle::Radial:
    case FillStyle::Focal: {
        // A Qt gradient without stops would paint black to white, so an empty list returns the
        // null brush, which paints nothing.
        if (fill.stops.empty())
            return QBrush();
        // QGradient itself holds the geometry of its subclasses, so assigning one to the base type
        // loses nothing.
        QGradient g;
        if (fill.type == FillStyle::Linear)
            g = QLinearGradient(-16384, 0, 16384, 0);
        else
            g = QRadialGradient(QPointF(0, 0), 16384,
                                QPointF(fill.type == FillStyle::Focal ? fill.focal * 16384 : 0, 0));
        g.setSpread(fill.spread == 1   ? QGradient::ReflectSpread
                    : fill.spread == 2 ? QGradient::RepeatSpread
                                       : QGradient::PadSpread);
        g.setStops(gradientStops(fill, cx));
        QBrush brush(g);
        brush.setTransform(fill.matrix);
        return brush;
    }
    case FillStyle::Bitmap:
        break;
    }
    return QBrush();
}

QColor lineColor(const LineStyle &line) {
    if (!line.hasFill)
        return line.color;
    if (line.fill.type == FillStyle::Solid)
        return line.fill.color;
    if (!line.fill.stops.empty())
        return line.fill.stops.front().color;
    // Reached by a gradient or bitmap fill that has no stops to take a colour from.
    return Qt::black;
}

} // namespace movie
