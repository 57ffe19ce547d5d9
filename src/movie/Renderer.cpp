#include "movie/Renderer.h"

#include <QPainter>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

namespace movie {

namespace {

// Qt's raster engine splits a fill of many spans into parts for the global thread pool, unless it
// already runs on one of that pool's threads. A frame is hundreds of small fills, and the hand-offs
// cost more than the filling, so the whole frame is drawn on one pool thread while the caller waits.
template <typename F> void onPoolThread(F draw) {
    QThreadPool *pool = QThreadPool::globalInstance();
    if (pool->contains(QThread::currentThread())) {
        draw();
        return;
    }
    QSemaphore done;
    // A reserved thread starts even when the pool is busy decoding a movie.
    pool->reserveThread();
    pool->startOnReservedThread([&] {
        try {
            draw();
        } catch (...) {
            // Out of memory while drawing: this frame stays partly drawn, the caller must not wait forever.
        }
        done.release();
    });
    done.acquire();
}

} // namespace

QRectF Renderer::fitRect(const QRectF &area, const QRectF &frameRect) {
    if (frameRect.width() <= 0 || frameRect.height() <= 0 || area.isEmpty())
        return area;
    const double scale = std::min(area.width() / frameRect.width(), area.height() / frameRect.height());
    QSizeF size(frameRect.width() * scale, frameRect.height() * scale);
    return QRectF(area.center() - QPointF(size.width() / 2, size.height() / 2), size);
}

void Renderer::renderFrame(QPainter &p, const QRectF &target, const QRectF &frameRect,
                           const DisplayList &list) {
    if (frameRect.width() <= 0 || frameRect.height() <= 0 || target.isEmpty())
        return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    p.setClipRect(target, Qt::IntersectClip);
    QTransform stage;
    stage.translate(target.left(), target.top());
    stage.scale(target.width() / frameRect.width(), target.height() / frameRect.height());
    stage.translate(-frameRect.left(), -frameRect.top());
    drawList(p, list, stage, ColorTransform{}, 0);
    p.restore();
}

void Renderer::renderImage(QImage &image, const QColor &background, const QRectF &target,
                           const QRectF &frameRect, const DisplayList &list) {
    image.fill(background);
    onPoolThread([&] {
        QPainter p(&image);
        renderFrame(p, target, frameRect, list);
    });
}

void Renderer::drawList(QPainter &p, const DisplayList &list, const QTransform &parent,
                        const ColorTransform &parentCx, int nesting) {
    if (nesting > TimelineState::maxNesting)
        return;
    // Open masks: each holds a painter state with its clip until a depth past its clip depth.
    std::vector<int> masks;
    for (const auto &[depth, obj] : list) {
        while (!masks.empty() && depth > masks.back()) {
            p.restore();
            masks.pop_back();
        }
        if (!obj.character)
            continue;
        const QTransform world = obj.matrix * parent;
        if (obj.clipDepth > 0) {
            p.save();
            masks.push_back(obj.clipDepth);
            p.setTransform(world);
            p.setClipPath(outline(obj, nesting), Qt::IntersectClip);
            continue;
        }
        const ColorTransform cx = parentCx.after(obj.cx);
        if (obj.character->kind() == Character::SpriteKind) {
            if (obj.sprite)
                drawList(p, obj.sprite->displayList(), world, cx, nesting + 1);
            continue;
        }
        p.setTransform(world);
        obj.character->draw(p, cx, obj.ratio);
    }
    while (!masks.empty()) {
        p.restore();
        masks.pop_back();
    }
}

QPainterPath Renderer::outline(const DisplayObject &obj, int nesting) {
    if (!obj.character)
        return {};
    if (obj.character->kind() != Character::SpriteKind)
        return obj.character->outline(obj.ratio);
    QPainterPath all;
    all.setFillRule(Qt::WindingFill);
    if (!obj.sprite || nesting > TimelineState::maxNesting)
        return all;
    for (const auto &entry : obj.sprite->displayList())
        if (entry.second.clipDepth == 0)
            all.addPath(entry.second.matrix.map(outline(entry.second, nesting + 1)));
    return all;
}

} // namespace movie
