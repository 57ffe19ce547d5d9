// Adding every movie of a folder of 10,000 to the play list, against the bare file search over
// the same folder as the baseline. Compare the two in the same run; run with
// QT_QPA_PLATFORM=offscreen where there is no display.

#include "support/FakeDialogs.h"

#include "app/UPlayListFrm.h"
#include "platform/Application.h"
#include "platform/FileSearch.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kFiles = 10000;

const QString &folder() {
    static QTemporaryDir dir;
    static const bool made = [] {
        for (int i = 0; i < kFiles; ++i) {
            // Mixed case and a few names that are not movies, as a real folder holds.
            const QString name = QStringLiteral("%1movie-%2.%3")
                                     .arg(i % 3 == 0 ? QStringLiteral("A") : QStringLiteral("b"))
                                     .arg(i, 5, 10, QLatin1Char('0'))
                                     .arg(i % 7 == 0 ? QStringLiteral("SWF") : QStringLiteral("swf"));
            QFile(dir.filePath(name)).open(QIODevice::WriteOnly);
        }
        QFile(dir.filePath(QStringLiteral("notes.txt"))).open(QIODevice::WriteOnly);
        return true;
    }();
    Q_UNUSED(made);
    static const QString path = dir.path();
    return path;
}

void BM_FileSearchOnly(benchmark::State &state) {
    const QString pattern = folder() + QStringLiteral("/*.swf");
    for (auto _ : state) {
        platform::TSearchRec rec;
        int found = 0;
        for (int r = platform::FindFirst(pattern, platform::faAnyFile, rec); r == 0; r = platform::FindNext(rec))
            ++found;
        platform::FindClose(rec);
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_FileSearchOnly)->Unit(benchmark::kMillisecond);

void BM_AddFolder(benchmark::State &state) {
    FakeDialogs dialogs;
    for (auto _ : state) {
        state.PauseTiming();
        auto list = std::make_unique<TfmPlayList>();
        dialogs.selectFolderAnswers.push_back(folder());
        state.ResumeTiming();
        list->AddFolder();
        benchmark::DoNotOptimize(list->rtvFileList->count());
        state.PauseTiming();
        list.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AddFolder)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    platform::Application app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
