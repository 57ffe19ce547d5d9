// Drawing the 500-shape frame through the renderer against filling and stroking the same paths
// with QPainter directly.
#include "movie/MoviePlayer.h"
#include "movie/SwfReader.h"
#include "support/SwfShapes.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int kShapes = 500;
const QSize kStage(550, 400);

// Parsing the movie, building the player and showing frame 0 happen before the loop, so only
// clearing the image and rendering are timed.
void BM_DrawFrameRenderer(benchmark::State &state) {
    auto movie =
        std::make_shared<const movie::Movie>(movie::SwfReader::read(swftest::busyMovie(kShapes, 2, kStage)));
    movie::MoviePlayer player(movie);
    player.showFrame(0, false);
    QImage image(kStage, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter painter(&image);
        player.render(painter, QRectF(image.rect()));
    }
    // A rate counter is divided by the measured time, so the iteration count comes out as frames
    // per second.
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// The busy movie's shapes at frame 0, built as the fixture writes them (twips).
void BM_DrawFrameQPainter(benchmark::State &state) {
    QPainterPath shape;
    shape.moveTo(0, 0);
    shape.quadTo(400, -200, 800, 0);
    shape.lineTo(800, 600);
    shape.quadTo(400, 800, 0, 600);
    shape.lineTo(0, 0);
    // A pixel is 20 twips, so the stage is 11000 by 8000 and the modulo below keeps every origin
    // on it: shape 12 gets x = 11964 % 11000 = 964.
    const int w = kStage.width() * 20, h = kStage.height() * 20;
    std::vector<QTransform> transforms;
    std::vector<QColor> colors;
    for (int i = 0; i < kShapes; ++i) {
        QTransform m;
        m.translate((i * 997) % w, (i * 613) % h);
        // QTransform applies the later call first, so each shape turns about its own origin and is
        // then moved to its place.
        m.rotate((i * 13) % 360);
        // The scale goes on the right so that it acts last, turning the finished twip position
        // into pixels (20 * 0.05 = 1).
        transforms.push_back(m * QTransform::fromScale(0.05, 0.05));
        colors.push_back(QColor::fromHsv((i * 37) % 360, 200, 220, 200));
    }
    QImage image(kStage, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, true);
        for (int i = 0; i < kShapes; ++i) {
            painter.setTransform(transforms[i]);
            painter.fillPath(shape, colors[i]);
            // The pen width is in the shape's units and is scaled with it, so 20 twips draw a line
            // one pixel wide.
            painter.strokePath(shape, QPen(Qt::black, 20));
        }
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(BM_DrawFrameRenderer)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_DrawFrameQPainter)->Unit(benchmark::kMillisecond)->MinTime(2.0);
