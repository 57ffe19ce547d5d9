#pragma once

#include "movie/Timeline.h"

#include <QColor>
#include <QImage>
#include <QRectF>

class QPainter;

namespace movie {

// Draws a display list with its masks, sprites and colour transforms.
class Renderer final {
public:
    // Draws the movie's frame rectangle (twips) into target, keeping the aspect ratio.
    static void renderFrame(QPainter &painter, const QRectF &target, const QRectF &frameRect,
                            const DisplayList &list);
    // Clears image to background and draws the frame into target (image pixels) on one thread.
    static void renderImage(QImage &image, const QColor &background, const QRectF &target,
                            const QRectF &frameRect, const DisplayList &list);
    // The largest rectangle of the movie's proportions centred in area.
    static QRectF fitRect(const QRectF &area, const QRectF &frameRect);
    static void drawList(QPainter &painter, const DisplayList &list, const QTransform &parent,
                         const ColorTransform &parentCx, int nesting);

private:
    static QPainterPath outline(const DisplayObject &obj, int nesting);
};

} // namespace movie
