#include "movie/FlashWidget.h"

#include "movie/ErrorSink.h"
#include "movie/MovieLoader.h"

#include <QPainter>
#include <QTimer>

namespace movie {
namespace {

constexpr double kDefaultFrameRate = 12; // for movies that declare a rate of 0

} // namespace

FlashStage::FlashStage(QWidget *parent) : QWidget(parent)
{
    setProperty("align", QStringLiteral("alClient"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void FlashStage::setMovie(std::shared_ptr<const Movie> movie)
{
    m_movie = std::move(movie);
    m_frame = 0;
    update();
}

void FlashStage::setFrame(int frame)
{
    if (frame == m_frame)
        return;
    m_frame = frame;
    update();
}

QColor FlashStage::backgroundColor() const
{
    return m_movie && m_movie->backgroundColor ? *m_movie->backgroundColor : QColor(Qt::white);
}

QRectF FlashStage::movieArea() const
{
    if (!m_movie || m_movie->frameRect.width() <= 0 || m_movie->frameRect.height() <= 0)
        return rect();
    const QSizeF size = QSizeF(m_movie->frameRect.size()).scaled(QSizeF(this->size()), Qt::KeepAspectRatio);
    return QRectF(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
}

void FlashStage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), backgroundColor());
    if (m_movie)
        paintFrame(painter, movieArea());
}

void FlashStage::paintFrame(QPainter &, const QRectF &) {}

FlashControl::FlashControl(QWidget *parent)
    : m_stage(new FlashStage(parent))
    , m_loader(new MovieLoader(this))
    , m_clock(new QTimer(this))
{
    m_clock->setTimerType(Qt::PreciseTimer);
    connect(m_clock, &QTimer::timeout, this, &FlashControl::advanceFrame);
    connect(m_loader, &MovieLoader::loaded, this, &FlashControl::movieLoaded);
    connect(m_loader, &MovieLoader::failed, this, [this](const QString &message) {
        unload();
        reportError(message);
    });
}

FlashControl::~FlashControl()
{
    // The stage belongs to the parent's widget tree; it may be gone already.
    delete m_stage.data();
}

void FlashControl::setMovie(const QString &location)
{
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

int FlashControl::totalFrames() const { return m_movie ? m_movie->frameCount : 0; }

void FlashControl::unload()
{
    m_clock->stop();
    m_playing = false;
    m_movie.reset();
    m_frame = 0;
    if (m_stage)
        m_stage->setMovie(nullptr);
}

void FlashControl::movieLoaded(std::shared_ptr<const Movie> movie)
{
    m_movie = std::move(movie);
    m_frame = 0;
    if (m_stage)
        m_stage->setMovie(m_movie);
    m_clock->setInterval(frameInterval());
    play(); // movies start by themselves and loop
    emit readyStateChange(4);
}

int FlashControl::frameInterval() const
{
    const double rate = m_movie && m_movie->frameRate > 0 ? m_movie->frameRate : kDefaultFrameRate;
    return std::max(1, qRound(1000.0 / rate));
}

void FlashControl::play()
{
    if (totalFrames() == 0)
        return;
    m_playing = true;
    m_clock->start();
}

void FlashControl::stop()
{
    m_playing = false;
    m_clock->stop();
}

void FlashControl::stopPlay() { stop(); }

void FlashControl::rewind() { showFrame(0); }

void FlashControl::gotoFrame(int frame) { showFrame(std::clamp(frame, 0, std::max(0, totalFrames() - 1))); }

void FlashControl::advanceFrame()
{
    const int total = totalFrames();
    if (total > 0)
        showFrame((m_frame + 1) % total);
}

void FlashControl::showFrame(int frame)
{
    m_frame = frame;
    if (m_stage)
        m_stage->setFrame(frame);
}

void FlashControl::showVerb()
{
    if (!m_stage)
        return;
    m_stage->show();
    m_stage->update();
}

void FlashControl::setFocus()
{
    if (m_stage)
        m_stage->setFocus(Qt::OtherFocusReason);
}

bool FlashControl::visible() const { return m_stage && m_stage->isVisible(); }

std::unique_ptr<MovieControl> createFlashControl(QWidget *parent)
{
    return std::make_unique<FlashControl>(parent);
}

} // namespace movie

// Compiled here rather than in the shared moc object, so users of the movie control link only what they use.
#include "moc_FlashWidget.cpp"
