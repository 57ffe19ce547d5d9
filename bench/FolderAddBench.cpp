// Adding a folder of 10,000 movies through the play list's add-folder command (real window
// offscreen, fake dialogs and control) against listing the folder with QDir.
#include "app/QuillowMain.h"
#include "app/UPlayListFrm.h"
#include "support/FakeDialogs.h"
#include "support/RecordingMovieControl.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int kFiles = 10000;

// The files are written once, on the first call, and shared by both benchmarks. The static object
// keeps the folder alive until the program exits, when it is removed.
const QTemporaryDir &folder() {
    static const QTemporaryDir dir = [] {
        QTemporaryDir d;
        // The length is passed explicitly because the data holds zero bytes, at which a plain C
        // string would end.
        const QByteArray movie("FWS\x0a\x15\x00\x00\x00\x50\x00\x02\x20\x00\x0f\xa0\x00\x00\x18\x01\x00\x00",
                               21);
        for (int i = 0; i < kFiles; ++i) {
            QFile file(d.filePath(QStringLiteral("movie %1.swf").arg(i, 5, 10, QLatin1Char('0'))));
            if (file.open(QIODevice::WriteOnly))
                file.write(movie);
        }
        return d;
    }();
    return dir;
}

void BM_FolderAdd(benchmark::State &state) {
    // Test mode redirects the standard paths to separate test locations, so it has to be on before
    // the window is built.
    QStandardPaths::setTestModeEnabled(true);
    FakeDialogs dialogs;
    auto window = std::make_unique<TfmFlashMain>(
        [](QWidget *parent) { return std::make_unique<testsupport::RecordingMovieControl>(parent); });
    window->show();
    double longestStallMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Each round starts from an empty list, otherwise the count check below would see earlier
        // rounds' files as well.
        fmPlayList->ClearFileList();
        dialogs.selectFolderAnswers.push_back(folder().path());
        // The longest gap between ticks of a 1 ms timer while the command runs from the loop.
        QElapsedTimer clock;
        qint64 lastTick = 0;
        double stall = 0;
        QTimer ticker;
        ticker.setInterval(1);
        // A tick can't be delivered while the command keeps the loop busy, so a block shows up as
        // a gap: ticks at 4 ms and 254 ms give a stall of 250.
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            stall = std::max(stall, (now - lastTick) / 1e6);
            lastTick = now;
        });
        QEventLoop loop;
        // The first 5 ms let the ticker get going before the command. The second 5 ms let it tick
        // once more afterwards, without which the gap caused by the command would never be
        // recorded.
        QTimer::singleShot(5, [&] {
            state.ResumeTiming();
            fmPlayList->mmiAddFounderClick();
            state.PauseTiming();
            QTimer::singleShot(5, &loop, &QEventLoop::quit);
        });
        clock.start();
        ticker.start();
        loop.exec();
        longestStallMs = std::max(longestStallMs, stall);
        if (fmPlayList->rtvFileList->count() != kFiles)
            state.SkipWithError("the folder's movies did not all reach the list");
        // The benchmark loop expects its timer to be running when a round ends, hence this resume
        // after the untimed checks.
        state.ResumeTiming();
    }
    state.counters["stall_ms"] = longestStallMs;
    window.reset();
}

// A new QDir in each round prevents a cached listing from being reused, and the path is fetched
// first so that creating the files isn't timed.
void BM_FolderListQDir(benchmark::State &state) {
    const QString path = folder().path();
    for (auto _ : state) {
        const QStringList names = QDir(path).entryList({QStringLiteral("*.swf")}, QDir::Files | QDir::Hidden,
                                                       QDir::Name | QDir::IgnoreCase);
        benchmark::DoNotOptimize(names.constData());
        if (names.size() != kFiles)
            state.SkipWithError("listing incomplete");
    }
}

} // namespace

BENCHMARK(BM_FolderListQDir)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_FolderAdd)->Unit(benchmark::kMillisecond)->Iterations(5);
