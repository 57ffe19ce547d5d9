/*
 * Plays a movie's main timeline and passes its display list to the renderer, with showFrame
 * choosing the frame and tick moving only the sprites on it.
 */
#include "movie/MoviePlayer.h"

#include "movie/Renderer.h"
#include "movie/SwfReader.h"

namespace movie {

MoviePlayer::MoviePlayer(std::shared_ptr<const Movie> movie)
    : MoviePlayer(movie, std::make_shared<const MovieDefinition>(readDefinitions(*movie))) {}

// m_root is built from the member, as the parameter has been moved from; m_definition must stay
// declared before it.
MoviePlayer::MoviePlayer(std::shared_ptr<const Movie> movie,
                         std::shared_ptr<const MovieDefinition> definition)
    : m_movie(std::move(movie))
    , m_definition(std::move(definition))
    , m_root(m_definition->timeline, m_definition->dictionary) {}

void MoviePlayer::showFrame(int frame, bool playing) {
    // Set before the jump, so that frame actions which change playing have the last word.
    m_root.setPlaying(playing);
    m_root.gotoFrame(frame);
}

bool MoviePlayer::tick() {
    if (!hasSprites())
        return false;
    m_root.tickChildren();
    return true;
}

// Looking at the top level is enough, since a nested sprite sits inside one found here.
bool MoviePlayer::hasSprites() const {
    for (const auto &entry : m_root.displayList())
        if (entry.second.sprite)
            return true;
    return false;
}

void MoviePlayer::render(QPainter &painter, const QRectF &target) const {
    Renderer::renderFrame(painter, target, QRectF(m_movie->frameRect), m_root.displayList());
}

void MoviePlayer::renderImage(QImage &image, const QColor &background, const QRectF &target) const {
    Renderer::renderImage(image, background, target, QRectF(m_movie->frameRect), m_root.displayList());
}

} // namespace movie
