/*
 * Draws shapes and static text, and gives their outlines. Both shape methods go through at(),
 * which builds the geometry for a ratio or finds it in a small cache; text only replays its
 * prepared runs.
 */
#include "movie/Character.h"

#include <QPainter>

namespace movie {

ShapeCharacter::ShapeCharacter(ShapeData data)
    : Character(data.morph ? MorphKind : ShapeKind)
    , m_data(std::move(data)) {
    // Built where the movie is read, so drawing starts with the paths ready.
    if (!m_data.morph)
        at(0);
}

const BuiltShape &ShapeCharacter::at(int ratio) const {
    if (!m_data.morph)
        ratio = 0;
    for (auto &entry : m_cache)
        if (entry.first == ratio)
            return entry.second;
    // Drops the entry built first, not the one used least recently. The reference returned earlier
    // is good only until a later call builds another ratio.
    if (m_cache.size() >= 4)
        m_cache.erase(m_cache.begin());
    m_cache.emplace_back(ratio, buildShape(m_data, ratio / 65535.0));
    return m_cache.back().second;
}

void ShapeCharacter::draw(QPainter &p, const ColorTransform &cx, int ratio) const {
    at(ratio).draw(p, cx);
}

QPainterPath ShapeCharacter::outline(int ratio) const {
    return at(ratio).outline;
}

void TextCharacter::draw(QPainter &p, const ColorTransform &cx, int) const {
    // The text's own matrix applies first, then the caller's transform. The painter is left
    // changed.
    p.setTransform(m_matrix * p.transform());
    p.setPen(Qt::NoPen);
    for (const Run &run : m_runs) {
        p.setBrush(cx.apply(run.color));
        p.drawPath(run.path);
    }
}

QPainterPath TextCharacter::outline(int) const {
    QPainterPath all;
    all.setFillRule(Qt::WindingFill);
    for (const Run &run : m_runs)
        all.addPath(run.path);
    return m_matrix.map(all);
}

} // namespace movie
