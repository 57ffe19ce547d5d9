// Drawing speed of a busy frame: the movie control's renderer against the same paths filled
// straight through QPainter, both into a 550 x 400 QImage. Compare the two in the same run.

#include "support/SwfShapes.h"

#include "movie/Character.h"
#include "movie/MoviePlayer.h"
#include "movie/SwfReader.h"

#include <QImage>
#include <QPainter>
#include <QSemaphore>
#include <QThreadPool>
#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>

namespace {

const QSize kStage(550, 400);
constexpr int kShapes = 500;
constexpr int kFrames = 8;
constexpr int kShownFrame = 5;

struct Busy {
    std::shared_ptr<const movie::Movie> movie;
    std::shared_ptr<movie::MoviePlayer> player;
};

const Busy &busy() {
    static const Busy b = [] {
        Busy r;
        r.movie = std::make_shared<const movie::Movie>(
            movie::SwfReader::read(swftest::busyMovie(kShapes, kFrames, kStage)));
        r.player = std::make_shared<movie::MoviePlayer>(r.movie);
        r.player->showFrame(kShownFrame, false);
        return r;
    }();
    return b;
}

QTransform stageTransform(const movie::Movie &m) {
    const QRectF frame(m.frameRect);
    QTransform t;
    t.scale(kStage.width() / frame.width(), kStage.height() / frame.height());
    t.translate(-frame.left(), -frame.top());
    return t;
}

// CPU time of every thread of the process: what a frame costs on one core, pool helpers included.
double processCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

struct CpuCounter {
    explicit CpuCounter(benchmark::State &state)
        : m_state(state) {}
    ~CpuCounter() {
        if (m_state.iterations() > 0)
            m_state.counters["cpu_ms"] =
                (processCpuSeconds() - m_start) * 1000 / double(m_state.iterations());
    }
    benchmark::State &m_state;
    double m_start = processCpuSeconds();
};

// Arg 1 runs the drawing on a thread of Qt's global pool: the raster engine then fills on that one
// thread instead of handing parts of large fills to the pool.
template <typename F> void onPool(bool pool, F f) {
    if (!pool) {
        f();
        return;
    }
    QSemaphore done;
    QThreadPool::globalInstance()->start([&] {
        f();
        done.release();
    });
    done.acquire();
}

void rendererFrame(benchmark::State &state) {
    const Busy &b = busy();
    QImage image(kStage, QImage::Format_ARGB32_Premultiplied);
    CpuCounter cpu(state);
    for (auto _ : state) {
        image.fill(Qt::white);
        onPool(state.range(0), [&] {
            QPainter p(&image);
            b.player->render(p, QRectF(QPointF(0, 0), kStage));
        });
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// What the stage does per changed frame: the whole frame into its reused image.
void stageFrame(benchmark::State &state) {
    const Busy &b = busy();
    QImage image(kStage, QImage::Format_RGB32);
    CpuCounter cpu(state);
    for (auto _ : state) {
        b.player->renderImage(image, Qt::white, QRectF(QPointF(0, 0), kStage));
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// The baseline: each object's paths built once, then per frame one transform, one fill and one
// hairline stroke per object, as a program drawing the picture with QPainter itself would.
void directQPainterFrame(benchmark::State &state) {
    const Busy &b = busy();
    struct Item {
        QTransform world;
        QColor fill;
        QPainterPath fillPath;
        QColor line;
        QPainterPath linePath;
    };
    std::vector<Item> items;
    const QTransform stage = stageTransform(*b.movie);
    for (const auto &[depth, obj] : b.player->displayList()) {
        if (!obj.character || obj.character->kind() != movie::Character::ShapeKind)
            continue;
        const auto &shape = static_cast<const movie::ShapeCharacter &>(*obj.character);
        const movie::BuiltShape built = movie::buildShape(shape.data(), 0);
        for (const movie::BuiltLayer &layer : built.layers) {
            Item item;
            item.world = obj.matrix * stage;
            if (!layer.fills.empty()) {
                item.fill = layer.fills.front().color;
                item.fillPath = layer.fillPaths.front();
            }
            if (!layer.lines.empty()) {
                item.line = layer.lines.front().color;
                item.linePath = layer.linePaths.front();
            }
            items.push_back(std::move(item));
        }
    }
    QImage image(kStage, QImage::Format_ARGB32_Premultiplied);
    CpuCounter cpu(state);
    for (auto _ : state) {
        image.fill(Qt::white);
        onPool(state.range(0), [&] {
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing, true);
            for (const Item &item : items) {
                p.setTransform(item.world);
                p.fillPath(item.fillPath, item.fill);
                p.strokePath(item.linePath, QPen(item.line, 0));
            }
        });
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["objects"] = double(items.size());
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// Reading the movie and its definitions, which happens once per load.
void loadBusyMovie(benchmark::State &state) {
    const QByteArray bytes = swftest::busyMovie(kShapes, kFrames, kStage);
    CpuCounter cpu(state);
    for (auto _ : state) {
        auto m = std::make_shared<const movie::Movie>(movie::SwfReader::read(bytes));
        movie::MoviePlayer player(m);
        benchmark::DoNotOptimize(player.frameCount());
    }
}

BENCHMARK(rendererFrame)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(stageFrame)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(directQPainterFrame)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(loadBusyMovie)->Unit(benchmark::kMillisecond);

} // namespace
