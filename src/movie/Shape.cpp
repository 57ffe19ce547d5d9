/*
 * Turns a shape's list of edges into painter paths and draws them. The work runs in three stages:
 * buildLoops chains the edges of each fill style into loops, buildShape turns those loops and the
 * line edges into paths for one morph ratio, and draw paints the result under a given colour
 * transform. The loops hold indices into the edge list, so buildLoops has to run after the last
 * edge is added. Style numbers on an edge count from 1, with 0 for none, while the style arrays
 * count from 0.
 */
#include "movie/Shape.h"

#include <QPainter>
#include <cmath>
#include <unordered_map>

namespace movie {

namespace {

// Shape coordinates are whole twips, so rounded points join exactly.
quint64 pointKey(const QPointF &p) {
    // The cast to quint32 stops a negative coordinate from spreading its sign bits over the other
    // half of the key: (-1, 2) gives 0xFFFFFFFF00000002.
    auto x = quint32(qint32(std::lround(p.x())));
    auto y = quint32(qint32(std::lround(p.y())));
    return (quint64(x) << 32) | y;
}

QPointF at(const QPointF &a, const QPointF &b, double t) {
    return t == 0 ? a : a + (b - a) * t;
}

struct EdgeAt {
    QPointF from, ctrl, to;
};

// Without morph the second set of points was not filled in, so it must not enter the result.
EdgeAt edgeAt(const Edge &e, bool morph, double t) {
    if (!morph)
        return {e.from, e.ctrl, e.to};
    return {at(e.from, e.from2, t), at(e.ctrl, e.ctrl2, t), at(e.to, e.to2, t)};
}

QImage recoloured(const QImage &src, const ColorTransform &cx) {
    // This format holds alpha unpremultiplied, so each pixel can pass through QColor and back as
    // it stands. scanLine detaches the copy, which leaves the fill's own image unchanged.
    QImage img = src.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            QColor c = cx.apply(QColor::fromRgba(line[x]));
            line[x] = c.rgba();
        }
    }
    return img;
}

// The cap at an end point `to` of a line arriving from `from`, as an area in shape space.
void addCap(QPainterPath &caps, const QPointF &from, const QPointF &to, double width, Qt::PenCapStyle cap) {
    const double r = width / 2;
    if (cap == Qt::RoundCap) {
        caps.addEllipse(to, r, r);
        return;
    }
    // A flat cap adds no area. A zero-length arrival has no direction and would divide by zero
    // below; the round cap above needs no direction and so comes first.
    if (cap != Qt::SquareCap || from == to)
        return;
    QPointF d = to - from;
    d /= std::hypot(d.x(), d.y());
    const QPointF n(-d.y(), d.x());
    // From (0,0) to (10,0) with width 4, d is (1,0), n is (0,1) and r is 2, giving the corners
    // (10,2), (12,2), (12,-2) and (10,-2).
    caps.addPolygon(QPolygonF({to + n * r, to + n * r + d * r, to - n * r + d * r, to - n * r, to + n * r}));
}

// The caps at both ends of each open piece of a stroked path.
QPainterPath capsOf(const QPainterPath &path, double width, Qt::PenCapStyle startCap,
                    Qt::PenCapStyle endCap) {
    QPainterPath caps;
    caps.setFillRule(Qt::WindingFill);
    const int n = path.elementCount();
    int start = 0;
    // Runs one step past the last element so that the final piece is finished by the same code as
    // those ended by a following moveTo.
    for (int i = 1; i <= n; ++i) {
        if (i < n && !path.elementAt(i).isMoveTo())
            continue;
        const int last = i - 1;
        // A lone moveTo and a piece that returns to its starting point have no open ends, so they
        // get no caps.
        if (last > start && QPointF(path.elementAt(last)) != QPointF(path.elementAt(start))) {
            // For a curve the neighbouring element is a control point, which lies on the tangent
            // at the end, so the cap follows the curve's direction there.
            addCap(caps, path.elementAt(start + 1), path.elementAt(start), width, startCap);
            addCap(caps, path.elementAt(last - 1), path.elementAt(last), width, endCap);
        }
        start = i;
    }
    return caps;
}

// Outside a clipped bitmap its edge pixels go on to the end of the shape: the edge rows and columns
// stretched outwards, the corner pixels filling the corners. area is what to cover, in image pixels.
void drawPadding(QPainter &p, const QImage &image, const QRectF &area) {
    // The covered range is the union of the image and area. For a 10 by 10 image and an area from
    // x -5 to 15 and y 2 to 6, the side strips are 5 wide, and the strips above and below have no
    // height and are skipped.
    const double w = image.width(), h = image.height();
    const double left = std::min(0.0, area.left()), top = std::min(0.0, area.top());
    const double right = std::max(w, area.right()), bottom = std::max(h, area.bottom());
    auto strip = [&](const QRectF &to, const QRect &from) {
        if (to.width() > 0 && to.height() > 0)
            p.drawImage(to, image.copy(from));
    };
    strip(QRectF(left, 0, -left, h), QRect(0, 0, 1, int(h)));
    strip(QRectF(w, 0, right - w, h), QRect(int(w) - 1, 0, 1, int(h)));
    strip(QRectF(0, top, w, -top), QRect(0, 0, int(w), 1));
    strip(QRectF(0, h, w, bottom - h), QRect(0, int(h) - 1, int(w), 1));
    strip(QRectF(left, top, -left, -top), QRect(0, 0, 1, 1));
    strip(QRectF(w, top, right - w, -top), QRect(int(w) - 1, 0, 1, 1));
    strip(QRectF(left, h, -left, bottom - h), QRect(0, int(h) - 1, 1, 1));
    strip(QRectF(w, h, right - w, bottom - h), QRect(int(w) - 1, int(h) - 1, 1, 1));
}

void drawBitmapFill(QPainter &p, const QPainterPath &path, const FillStyle &fill, const ColorTransform &cx) {
    if (fill.image.isNull())
        return;
    QImage image = fill.image;
    double opacity = 1;
    // A transform that only scales alpha goes through the painter's opacity, which spares a copy
    // of the image and a pass over its pixels.
    if (cx.isAlphaOnly())
        opacity = std::clamp(cx.ma, 0.0, 1.0);
    else if (!cx.isIdentity())
        image = recoloured(image, cx);
    p.save();
    p.setOpacity(p.opacity() * opacity);
    p.setRenderHint(QPainter::SmoothPixmapTransform, fill.smooth);
    if (fill.repeat) {
        QBrush brush(image);
        brush.setTransform(fill.matrix);
        p.setPen(Qt::NoPen);
        p.setBrush(brush);
        p.drawPath(path);
    } else {
        // The clip must be set before the transform changes, because the path is in shape
        // coordinates and the painter maps it with the transform in force at this call.
        p.setClipPath(path, Qt::IntersectClip);
        bool invertible = false;
        // Maps the path's bounds back into image pixels, the space drawPadding works in. A matrix
        // that cannot be inverted leaves the flag false, and the padding is skipped.
        const QRectF area = fill.matrix.inverted(&invertible).mapRect(path.boundingRect());
        // Qt applies the left factor first: image pixels to shape space, then shape space to the
        // device.
        p.setTransform(fill.matrix * p.transform());
        p.drawImage(QPointF(0, 0), image);
        if (invertible)
            drawPadding(p, image, area);
    }
    p.restore();
}

} // namespace

void ShapeData::buildLoops() {
    loops.assign(layers.size(), {});
    for (size_t l = 0; l < layers.size(); ++l) {
        const ShapeLayer &layer = layers[l];
        auto &layerLoops = loops[l];
        // Each fill gets an entry even when no edge uses it, so loop indices keep matching fill
        // indices.
        layerLoops.assign(layer.fills.size(), {});
        for (size_t f = 0; f < layer.fills.size(); ++f) {
            const int style = int(f) + 1;
            std::vector<HalfEdge> halves;
            for (int ei : layer.edges) {
                const Edge &e = edges[size_t(ei)];
                if (e.fill0 == e.fill1)
                    continue; // the same fill on both sides: an inner edge that bounds nothing
                // An edge has fill1 on one side and fill0 on the other. Walking it backwards for
                // fill0 puts the filled area on the same side of every half edge of a style. With
                // fill0 = 1 and fill1 = 2, style 1 gets the edge reversed and style 2 gets it
                // forward.
                if (e.fill1 == style)
                    halves.push_back({ei, false});
                if (e.fill0 == style)
                    halves.push_back({ei, true});
            }
            if (halves.empty())
                continue;
            auto startOf = [&](const HalfEdge &h) {
                const Edge &e = edges[size_t(h.edge)];
                return h.reversed ? e.to : e.from;
            };
            auto endOf = [&](const HalfEdge &h) {
                const Edge &e = edges[size_t(h.edge)];
                return h.reversed ? e.from : e.to;
            };
            std::unordered_map<quint64, std::vector<size_t>> byStart;
            byStart.reserve(halves.size());
            // Indices go in from high to low so that pop_back hands out the lowest first: if
            // halves 2 and 5 start at one point, 2 is taken before 5.
            for (size_t i = halves.size(); i-- > 0;)
                byStart[pointKey(startOf(halves[i]))].push_back(i);
            std::vector<bool> used(halves.size(), false);
            // Returns an unused half edge that starts at p, or -1. A half that opened a loop was
            // marked used without leaving its list, hence the check on used after the pop.
            auto take = [&](const QPointF &p) -> long {
                auto it = byStart.find(pointKey(p));
                if (it == byStart.end())
                    return -1;
                auto &list = it->second;
                while (!list.empty()) {
                    size_t i = list.back();
                    list.pop_back();
                    if (!used[i])
                        return long(i);
                }
                return -1;
            };
            for (size_t i = 0; i < halves.size(); ++i) {
                if (used[i])
                    continue;
                used[i] = true;
                std::vector<HalfEdge> loop{halves[i]};
                const quint64 first = pointKey(startOf(halves[i]));
                QPointF end = endOf(halves[i]);
                // Each step uses up one half edge, so the walk ends even on tangled outlines. It
                // stops at the first return to the start; edges left over at a point touched twice
                // form loops of their own.
                while (pointKey(end) != first) {
                    long next = take(end);
                    if (next < 0)
                        break; // an open outline: closed by the path
                    used[size_t(next)] = true;
                    loop.push_back(halves[size_t(next)]);
                    end = endOf(halves[size_t(next)]);
                }
                layerLoops[f].push_back(std::move(loop));
            }
        }
    }
}

BuiltShape buildShape(const ShapeData &data, double t) {
    BuiltShape built;
    built.outline.setFillRule(Qt::WindingFill);
    const bool morph = data.morph;
    for (size_t l = 0; l < data.layers.size(); ++l) {
        const ShapeLayer &layer = data.layers[l];
        BuiltLayer out;
        // A start style without a matching end style keeps its start value at each ratio.
        for (size_t f = 0; f < layer.fills.size(); ++f)
            out.fills.push_back(morph && f < layer.fillsEnd.size()
                                    ? lerp(layer.fills[f], layer.fillsEnd[f], t)
                                    : layer.fills[f]);
        for (size_t i = 0; i < layer.lines.size(); ++i)
            out.lines.push_back(morph && i < layer.linesEnd.size()
                                    ? lerp(layer.lines[i], layer.linesEnd[i], t)
                                    : layer.lines[i]);
        out.fillPaths.resize(out.fills.size());
        if (l < data.loops.size()) {
            for (size_t f = 0; f < data.loops[l].size() && f < out.fillPaths.size(); ++f) {
                QPainterPath &path = out.fillPaths[f];
                path.setFillRule(Qt::WindingFill);
                for (const auto &loop : data.loops[l][f]) {
                    bool firstEdge = true;
                    // The loops were joined by start-shape positions, and one order serves each
                    // ratio. Only the first edge moves the pen; later ones continue from the
                    // previous end, so the subpath stays in one piece.
                    for (const HalfEdge &h : loop) {
                        EdgeAt e = edgeAt(data.edges[size_t(h.edge)], morph, t);
                        // The control point is the same in both directions, so swapping the ends
                        // is enough to reverse a curve.
                        if (h.reversed)
                            std::swap(e.from, e.to);
                        if (firstEdge) {
                            path.moveTo(e.from);
                            firstEdge = false;
                        }
                        if (data.edges[size_t(h.edge)].curved)
                            path.quadTo(e.ctrl, e.to);
                        else
                            path.lineTo(e.to);
                    }
                    path.closeSubpath();
                }
                built.outline.addPath(path);
            }
        }
        out.brushes.reserve(out.fills.size());
        for (const FillStyle &fill : out.fills)
            out.brushes.push_back(fill.type == FillStyle::Bitmap ? QBrush() : makeBrush(fill, {}));
        out.linePaths.resize(out.lines.size());
        // Edges of different line styles may alternate, so each style remembers its own pen
        // position. A moveTo is added only at a real gap, since it would otherwise turn a join
        // into two caps.
        std::vector<QPointF> pen(out.lines.size());
        std::vector<bool> started(out.lines.size(), false);
        for (int ei : layer.edges) {
            const Edge &edge = data.edges[size_t(ei)];
            if (edge.line <= 0 || size_t(edge.line) > out.lines.size())
                continue;
            const size_t k = size_t(edge.line) - 1;
            EdgeAt e = edgeAt(edge, morph, t);
            QPainterPath &path = out.linePaths[k];
            if (!started[k] || pen[k] != e.from)
                path.moveTo(e.from);
            if (edge.curved)
                path.quadTo(e.ctrl, e.to);
            else
                path.lineTo(e.to);
            pen[k] = e.to;
            started[k] = true;
        }
        out.caps.resize(out.lines.size());
        for (size_t k = 0; k < out.lines.size(); ++k) {
            const LineStyle &line = out.lines[k];
            if (line.endCap != line.startCap)
                out.caps[k] = capsOf(out.linePaths[k], line.width, line.startCap, line.endCap);
        }
        built.layers.push_back(std::move(out));
    }
    return built;
}

void BuiltShape::draw(QPainter &p, const ColorTransform &cx) const {
    const QTransform &m = p.worldTransform();
    const double scale = std::sqrt(std::abs(m.m11() * m.m22() - m.m12() * m.m21()));
    const bool plain = cx.isIdentity();
    // Pen and brush are set directly: fillPath and strokePath would save and restore both per call.
    for (const BuiltLayer &layer : layers) {
        // The lines of the previous layer leave a pen set, which would outline these fills.
        p.setPen(Qt::NoPen);
        for (size_t f = 0; f < layer.fills.size(); ++f) {
            const QPainterPath &path = layer.fillPaths[f];
            if (path.isEmpty())
                continue;
            const FillStyle &fill = layer.fills[f];
            if (fill.type == FillStyle::Bitmap) {
                drawBitmapFill(p, path, fill, cx);
                p.setPen(Qt::NoPen);
                continue;
            }
            // The prepared brushes carry no colour transform, so with any other cx a new one is
            // built for this call.
            p.setBrush(plain ? layer.brushes[f] : makeBrush(fill, cx));
            p.drawPath(path);
        }
        // With a brush still set, drawPath would also fill the area enclosed by a line.
        p.setBrush(Qt::NoBrush);
        for (size_t i = 0; i < layer.lines.size(); ++i) {
            const QPainterPath &path = layer.linePaths[i];
            if (path.isEmpty())
                continue;
            const LineStyle &line = layer.lines[i];
            // Lines of a pixel or less draw as one-pixel hairlines: the fast path of the raster engine.
            const bool hairline = line.width * scale <= 1.5;
            const QPainterPath &caps = layer.caps[i];
            // Hairlines skip the separate caps, which were built for the full line width. When
            // they are used the pen is flat, so that it adds no caps of its own.
            const bool ownCaps = !hairline && !caps.isEmpty();
            QPen pen(cx.apply(lineColor(line)), hairline ? 0 : line.width, Qt::SolidLine,
                     ownCaps ? Qt::FlatCap : line.startCap, line.join);
            pen.setCosmetic(hairline);
            pen.setMiterLimit(line.miterLimit);
            p.setPen(pen);
            p.drawPath(path);
            if (ownCaps) {
                p.setPen(Qt::NoPen);
                p.setBrush(pen.color());
                p.drawPath(caps);
                p.setBrush(Qt::NoBrush);
            }
        }
    }
}

} // namespace movie
