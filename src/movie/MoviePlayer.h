#pragma once

#include "movie/Definitions.h"
#include "movie/Timeline.h"

#include <QRectF>
#include <memory>

class QColor;
class QImage;
class QPainter;

namespace movie {

struct Movie;

// What the stage draws: the movie's characters, read once, and its main timeline's display list.
class MoviePlayer final {
public:
    // Reads the movie's definitions here; for a big movie pass those the loader read.
    explicit MoviePlayer(std::shared_ptr<const Movie> movie);
    MoviePlayer(std::shared_ptr<const Movie> movie, std::shared_ptr<const MovieDefinition> definition);

    int frameCount() const { return m_root.frameCount(); }
    int frame() const { return std::max(0, m_root.frame()); }
    // Shows a frame of the main timeline; its actions may move to another frame or change playing.
    void showFrame(int frame, bool playing);
    bool playing() const { return m_root.playing(); }
    // One clock tick for the sprites on stage. Returns whether any of them may look different.
    bool tick();
    bool hasSprites() const;
    // Draws the current frame scaled into target.
    void render(QPainter &painter, const QRectF &target) const;
    // Clears image to background and draws the current frame into target (image pixels).
    void renderImage(QImage &image, const QColor &background, const QRectF &target) const;
    const DisplayList &displayList() const { return m_root.displayList(); }

private:
    std::shared_ptr<const Movie> m_movie;
    std::shared_ptr<const MovieDefinition> m_definition;
    TimelineState m_root;
};

} // namespace movie
