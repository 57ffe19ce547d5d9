#include "movie/Shape.h"

#include <QPainter>
#include <cmath>
#include <unordered_map>

namespace movie {

namespace {

// Shape coordinates are whole twips, so rounded points join exactly.
quint64 pointKey(const QPointF &p) {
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

EdgeAt edgeAt(const Edge &e, bool morph, double t) {
    if (!morph)
        return {e.from, e.ctrl, e.to};
    return {at(e.from, e.from2, t), at(e.ctrl, e.ctrl2, t), at(e.to, e.to2, t)};
}

QImage recoloured(const QImage &src, const ColorTransform &cx) {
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

void drawBitmapFill(QPainter &p, const QPainterPath &path, const FillStyle &fill, const ColorTransform &cx) {
    if (fill.image.isNull())
        return;
    QImage image = fill.image;
    double opacity = 1;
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
        p.setClipPath(path, Qt::IntersectClip);
        p.setTransform(fill.matrix * p.transform());
        p.drawImage(QPointF(0, 0), image);
    }
    p.restore();
}

} // namespace

void ShapeData::buildLoops() {
    loops.assign(layers.size(), {});
    for (size_t l = 0; l < layers.size(); ++l) {
        const ShapeLayer &layer = layers[l];
        auto &layerLoops = loops[l];
        layerLoops.assign(layer.fills.size(), {});
        for (size_t f = 0; f < layer.fills.size(); ++f) {
            const int style = int(f) + 1;
            std::vector<HalfEdge> halves;
            for (int ei : layer.edges) {
                const Edge &e = edges[size_t(ei)];
                if (e.fill0 == e.fill1)
                    continue; // the same fill on both sides: an inner edge that bounds nothing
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
            for (size_t i = halves.size(); i-- > 0;)
                byStart[pointKey(startOf(halves[i]))].push_back(i);
            std::vector<bool> used(halves.size(), false);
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
                    for (const HalfEdge &h : loop) {
                        EdgeAt e = edgeAt(data.edges[size_t(h.edge)], morph, t);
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
            p.setBrush(plain ? layer.brushes[f] : makeBrush(fill, cx));
            p.drawPath(path);
        }
        p.setBrush(Qt::NoBrush);
        for (size_t i = 0; i < layer.lines.size(); ++i) {
            const QPainterPath &path = layer.linePaths[i];
            if (path.isEmpty())
                continue;
            const LineStyle &line = layer.lines[i];
            // Lines of a pixel or less draw as one-pixel hairlines: the fast path of the raster engine.
            const bool hairline = line.width * scale <= 1.5;
            QPen pen(cx.apply(lineColor(line)), hairline ? 0 : line.width, Qt::SolidLine, line.startCap,
                     line.join);
            pen.setCosmetic(hairline);
            pen.setMiterLimit(line.miterLimit);
            p.setPen(pen);
            p.drawPath(path);
        }
    }
}

} // namespace movie
