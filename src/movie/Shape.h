#pragma once

#include "movie/Style.h"

#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <vector>

class QPainter;

namespace movie {

// One edge as read; a morph edge also carries its end-shape position.
struct Edge {
    QPointF from, ctrl, to;
    QPointF from2, ctrl2, to2;
    bool curved = false;
    int fill0 = 0, fill1 = 0, line = 0; // 1-based into the layer's arrays, 0 none
};

// A layer starts at the shape and at each record that brings new style arrays; the layers draw in
// order, each its fills and then its lines.
struct ShapeLayer {
    std::vector<FillStyle> fills, fillsEnd;
    std::vector<LineStyle> lines, linesEnd;
    std::vector<int> edges; // indices into ShapeData::edges
};

// A half edge in a fill loop: the edge forward, or walked from its end back to its start.
struct HalfEdge {
    int edge = 0;
    bool reversed = false;
};

// A shape's topology: built once when it is read; the paths come from it per morph ratio.
struct ShapeData {
    QRectF bounds;
    bool morph = false;
    std::vector<Edge> edges;
    std::vector<ShapeLayer> layers;
    // Per layer, per fill style (0-based): the closed loops of half edges that enclose it.
    std::vector<std::vector<std::vector<std::vector<HalfEdge>>>> loops;

    // Joins each style's edges into loops. Call after all edges and layers are in.
    void buildLoops();
};

struct BuiltLayer {
    std::vector<FillStyle> fills;
    std::vector<QPainterPath> fillPaths;
    std::vector<QBrush> brushes; // of the fills without a colour transform; built once
    std::vector<LineStyle> lines;
    std::vector<QPainterPath> linePaths;
    // Per line whose end cap differs from its start cap: both caps as areas, filled after a flat
    // capped stroke (a pen has one cap for both ends). Empty for the rest.
    std::vector<QPainterPath> caps;
};

// The paths of a shape at one morph ratio, ready to draw.
struct BuiltShape {
    std::vector<BuiltLayer> layers;
    QPainterPath outline; // all fills, for masks

    void draw(QPainter &painter, const ColorTransform &cx) const;
};

BuiltShape buildShape(const ShapeData &data, double ratio);

} // namespace movie
