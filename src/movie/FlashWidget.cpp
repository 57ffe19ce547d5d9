/*
 * Shows a movie in a widget and runs its clock. FlashControl starts a load, and on success creates
 * the player and the sound, gives the player to FlashStage and starts the timer. Each tick goes
 * through advanceFrame() to showFrame(), which lets the player run the frame's actions, takes over
 * the resulting frame and play state, and passes them to the sound and the stage. FlashStage keeps
 * the last rendered image and renders anew only when it is marked dirty.
 */
#include "movie/FlashWidget.h"

#include "movie/ErrorSink.h"
#include "movie/MovieLoader.h"
#include "movie/MoviePlayer.h"
#include "movie/SoundPlayer.h"

#include <QPainter>
#include <QTimer>

namespace movie {
namespace {

constexpr double kDefaultFrameRate = 12; // for movies that declare a rate of 0

} // namespace

FlashStage::FlashStage(QWidget *parent)
    : QWidget(parent) {
    setProperty("align", QStringLiteral("alClient"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // Tells Qt not to clear the background, which obliges paintEvent() to fill the whole widget
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void FlashStage::setMovie(std::shared_ptr<const Movie> movie) {
    m_movie = std::move(movie);
    m_frame = 0;
    // Called directly, because setFrame(0) would return early if the old movie was also at frame
    // 0.
    frameChanged();
}

void FlashStage::setFrame(int frame) {
    if (frame == m_frame)
        return;
    m_frame = frame;
    frameChanged();
}

// The flag is needed besides update(): a repaint without it only copies the image rendered before.
void FlashStage::frameChanged() {
    m_frameDirty = true;
    update();
}

void FlashStage::resizeEvent(QResizeEvent *event) {
    m_frameDirty = true;
    QWidget::resizeEvent(event);
}

QColor FlashStage::backgroundColor() const {
    return m_movie && m_movie->backgroundColor ? *m_movie->backgroundColor : QColor(Qt::white);
}

QRectF FlashStage::movieArea() const {
    if (!m_movie || m_movie->frameRect.width() <= 0 || m_movie->frameRect.height() <= 0)
        return rect();
    // Fits the frame into the widget with its proportions kept, and the next line centres it. A
    // 4:3 frame in an 800 by 300 widget becomes 400 by 300, starting at x = 200.
    const QSizeF size = QSizeF(m_movie->frameRect.size()).scaled(QSizeF(this->size()), Qt::KeepAspectRatio);
    return QRectF(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
}

void FlashStage::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), backgroundColor());
    if (m_movie)
        paintFrame(painter, movieArea());
}

void FlashStage::setPlayer(std::shared_ptr<const MoviePlayer> player) {
    m_player = std::move(player);
    if (!m_player)
        m_frameImage = QImage();
    frameChanged();
}

void FlashStage::paintFrame(QPainter &painter, const QRectF &target) {
    if (!m_player)
        return;
    // Drawn into an image of whole device pixels at the target's corner, then copied in one go.
    const QRect pixels = target.toAlignedRect();
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // Logical size times the pixel ratio: 100 by 50 at a ratio of 1.5 needs an image of 150 by 75.
    const QSize size = (QSizeF(pixels.size()) * dpr).toSize();
    if (size.isEmpty())
        return;
    if (m_frameImage.size() != size || m_frameImage.devicePixelRatioF() != dpr) {
        m_frameImage = QImage(size, QImage::Format_RGB32);
        m_frameDirty = true;
    }
    if (m_frameDirty) {
        // The player draws in device pixels, since inImage is already scaled. The ratio is put
        // back afterwards so that drawImage() shows the image at its logical size.
        m_frameImage.setDevicePixelRatio(1);
        // Keeps the fraction lost by aligning to whole pixels: a target at 10.5 aligned to 10
        // starts at 1 in an image with ratio 2.
        const QRectF inImage((target.topLeft() - pixels.topLeft()) * dpr, target.size() * dpr);
        m_player->renderImage(m_frameImage, backgroundColor(), inImage);
        m_frameImage.setDevicePixelRatio(dpr);
        m_frameDirty = false;
    }
    painter.drawImage(pixels.topLeft(), m_frameImage);
}

// The loader and the clock are children of the control, but the stage is a child of the given
// parent. Either side may therefore go first, which is why m_stage is tested before use.
FlashControl::FlashControl(QWidget *parent)
    : m_stage(new FlashStage(parent))
    , m_loader(new MovieLoader(this))
    , m_clock(new QTimer(this)) {
    m_clock->setTimerType(Qt::PreciseTimer);
    connect(m_clock, &QTimer::timeout, this, &FlashControl::advanceFrame);
    connect(m_loader, &MovieLoader::loaded, this, &FlashControl::movieLoaded);
    connect(m_loader, &MovieLoader::failed, this, [this](const QString &message) {
        unload();
        reportError(message);
    });
}

FlashControl::~FlashControl() {
    // The stage belongs to the parent's widget tree; it may be gone already.
    delete m_stage.data();
}

void FlashControl::setMovie(const QString &location) {
    if (location.isEmpty()) {
        m_loader->cancel();
        unload();
        m_location.clear();
        return;
    }
    m_loader->load(location); // throws for what is wrong at once; the old movie then stays
    unload();
    m_location = location;
}

int FlashControl::totalFrames() const {
    return m_movie ? m_movie->frameCount : 0;
}

// Drops the movie and all that was built from it. The loader is left alone, because setMovie()
// calls this right after starting a new load.
void FlashControl::unload() {
    m_clock->stop();
    m_playing = false;
    m_sound.reset();
    m_movie.reset();
    m_player.reset();
    m_frame = 0;
    if (m_stage) {
        m_stage->setPlayer(nullptr);
        m_stage->setMovie(nullptr);
    }
}

void FlashControl::movieLoaded(std::shared_ptr<const Movie> movie,
                               std::shared_ptr<const MovieDefinition> definition) {
    m_movie = std::move(movie);
    m_frame = 0;
    m_player = std::make_shared<MoviePlayer>(m_movie, std::move(definition));
    m_sound = std::make_unique<SoundPlayer>(m_movie);
    if (m_stage) {
        m_stage->setMovie(m_movie);
        m_stage->setPlayer(m_player);
    }
    m_clock->setInterval(frameInterval());
    // Comes before showFrame(0), so that a stop action in the first frame has the last word. The
    // other way round, play() would undo it.
    play(); // movies start by themselves and loop
    if (totalFrames() > 0)
        showFrame(0);
    emit readyStateChange(4);
}

int FlashControl::frameInterval() const {
    const double rate = m_movie && m_movie->frameRate > 0 ? m_movie->frameRate : kDefaultFrameRate;
    // Whole milliseconds, at least 1: a rate of 24 gives 42, and the default rate of 12 gives 83.
    return std::max(1, qRound(1000.0 / rate));
}

void FlashControl::play() {
    if (totalFrames() == 0)
        return;
    m_playing = true;
    m_clock->start();
}

// Halts the main timeline only; m_playing records that even when the clock keeps running.
void FlashControl::stop() {
    m_playing = false;
    if (m_sound)
        m_sound->pause();
    // Sprites on stage play on while the main timeline halts.
    if (!m_player || !m_player->hasSprites())
        m_clock->stop();
}

void FlashControl::stopPlay() {
    stop();
    if (m_sound)
        m_sound->stopAll();
}

void FlashControl::rewind() {
    showFrame(0);
}

void FlashControl::gotoFrame(int frame) {
    // The inner max keeps the upper bound at 0 for a movie without frames, since std::clamp needs
    // bounds in order.
    showFrame(std::clamp(frame, 0, std::max(0, totalFrames() - 1)));
}

void FlashControl::advanceFrame() {
    // Sprites advance first and on every tick, whether or not the main timeline plays.
    if (m_player && m_player->tick() && m_stage)
        m_stage->frameChanged();
    if (!m_playing && m_clock->isActive())
        return; // the clock runs for the sprites only
    const int total = totalFrames();
    // Wraps at the end: with 10 frames, frame 9 is followed by frame 0.
    if (total > 0)
        showFrame((m_frame + 1) % total);
}

void FlashControl::showFrame(int frame) {
    if (m_player) {
        // The frame's actions may stop, play or jump.
        m_player->showFrame(frame, m_playing);
        // Read back because an action may have jumped elsewhere. The play state is brought in line
        // as well before the sound hears of either.
        frame = m_player->frame();
        if (m_player->playing() != m_playing) {
            if (m_player->playing())
                play();
            else
                stop();
        }
    }
    m_frame = frame;
    if (m_sound)
        m_sound->frameShown(frame, m_playing);
    if (m_stage)
        m_stage->setFrame(frame);
    // A sprite that came on stage while the main timeline is stopped still needs the clock.
    if (m_player && !m_clock->isActive() && m_player->hasSprites())
        m_clock->start();
}

void FlashControl::showVerb() {
    if (!m_stage)
        return;
    m_stage->show();
    m_stage->frameChanged();
}

void FlashControl::setFocus() {
    if (m_stage)
        m_stage->setFocus(Qt::OtherFocusReason);
}

bool FlashControl::visible() const {
    // False once the parent has destroyed the stage.
    return m_stage && m_stage->isVisible();
}

std::unique_ptr<MovieControl> createFlashControl(QWidget *parent) {
    return std::make_unique<FlashControl>(parent);
}

} // namespace movie

// Compiled here rather than in the shared moc object, so users of the movie control link only what they use.
#include "moc_FlashWidget.cpp"
