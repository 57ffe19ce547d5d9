#pragma once

#include "movie/MovieControl.h"
#include "movie/SwfReader.h"

#include <QImage>
#include <QPointer>
#include <QWidget>
#include <memory>

class QTimer;

namespace movie {

class MovieLoader;
class MoviePlayer;
class SoundPlayer;
struct MovieDefinition;

// The stage: the background colour everywhere, the movie's frame rectangle scaled to fit and
// centred. It has no child widgets, so mouse events on the movie come to it.
class FlashStage : public QWidget {
    Q_OBJECT
public:
    explicit FlashStage(QWidget *parent = nullptr);

    void setMovie(std::shared_ptr<const Movie> movie);
    const Movie *movie() const { return m_movie.get(); }
    // What paintFrame draws; null draws the background only.
    void setPlayer(std::shared_ptr<const MoviePlayer> player);
    void setFrame(int frame);
    // The frame looks different although its number did not change (a sprite moved).
    void frameChanged();
    int frame() const { return m_frame; }
    QColor backgroundColor() const;
    // Where the movie's frame rectangle lands in the widget ("show all").
    QRectF movieArea() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    // Draws the current frame into target; the movie's shapes are drawn here.
    virtual void paintFrame(QPainter &painter, const QRectF &target);

private:
    std::shared_ptr<const Movie> m_movie;
    std::shared_ptr<const MoviePlayer> m_player;
    int m_frame = 0;
    // The last drawn frame: an expose only copies it; it is drawn again once the frame changed.
    QImage m_frameImage;
    bool m_frameDirty = true;
};

class FlashControl final : public MovieControl {
    Q_OBJECT
public:
    explicit FlashControl(QWidget *parent);
    ~FlashControl() override;

    void setMovie(const QString &location) override;
    QString movie() const override { return m_location; }
    int frameNum() const override { return m_frame; }
    int totalFrames() const override;
    bool playing() const override { return m_playing; }
    void play() override;
    void stop() override;
    void stopPlay() override;
    void rewind() override;
    void gotoFrame(int frame) override;
    bool isPlaying() override { return m_playing; }
    void showVerb() override;
    void setFocus() override;
    bool visible() const override;
    QObject *handle() const override { return m_stage; }
    QWidget *widget() override { return m_stage; }

    // One tick of the frame clock: the next frame, back to the first after the last.
    void advanceFrame();
    // Milliseconds between frames of the loaded movie.
    int frameInterval() const;
    MovieLoader &loader() { return *m_loader; }
    const MoviePlayer *player() const { return m_player.get(); }
    SoundPlayer *sound() const { return m_sound.get(); }
    FlashStage *stage() const { return m_stage; }

private:
    void unload();
    void movieLoaded(std::shared_ptr<const Movie> movie, std::shared_ptr<const MovieDefinition> definition);
    void showFrame(int frame);

    QPointer<FlashStage> m_stage;
    MovieLoader *m_loader = nullptr;
    QTimer *m_clock = nullptr;
    std::shared_ptr<const Movie> m_movie;
    std::shared_ptr<MoviePlayer> m_player;
    std::unique_ptr<SoundPlayer> m_sound;
    QString m_location;
    int m_frame = 0;
    bool m_playing = false;
};

} // namespace movie
