// Reading a large movie against raw decompression of the same stream, and header-only parses
// against reading the first bytes of each file.
#include "LargeMovie.h"
#include "movie/SwfReader.h"
#include "support/SwfWriter.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <lzma.h>
#include <zlib.h>

using testsupport::SwfWriter;

namespace {

constexpr qsizetype kBodyBytes = 50ll * 1024 * 1024;

// Built on first use and then shared, so the reader and the raw decoders all work on identical
// data.
const QByteArray &body() {
    static const QByteArray bytes = benchsupport::largeMovieBody(kBodyBytes);
    return bytes;
}

// The length passed on is that of the uncompressed movie, including the 8-byte prefix that body()
// leaves out.
QByteArray container(SwfWriter::Container kind) {
    return SwfWriter::wrap(kind, 10, quint32(body().size() + 8), body());
}

// Packing the file is slow and stays outside the loop. Touching the tag array afterwards stops the
// compiler from dropping the read as unused.
void readMovie(benchmark::State &state, SwfWriter::Container kind) {
    const QByteArray file = container(kind);
    for (auto _ : state) {
        movie::Movie m = movie::SwfReader::read(file);
        benchmark::DoNotOptimize(m.tags.data());
    }
    // Throughput counts decompressed bytes, as in the raw benchmarks, so the figures compare
    // directly whatever the compression ratio.
    state.SetBytesProcessed(state.iterations() * (body().size() + 8));
}

void BM_ReadCws(benchmark::State &state) {
    readMovie(state, SwfWriter::Container::Cws);
}

void BM_RawInflate(benchmark::State &state) {
    const QByteArray file = container(SwfWriter::Container::Cws);
    for (auto _ : state) {
        // Left uninitialized so that clearing 50 MB isn't counted as decompression time.
        QByteArray out(body().size(), Qt::Uninitialized);
        // zlib takes the buffer's capacity here and overwrites it with the decoded size, so it
        // must be set again in every round.
        uLongf size = uLongf(out.size());
        if (uncompress(reinterpret_cast<Bytef *>(out.data()), &size,
                       reinterpret_cast<const Bytef *>(file.constData() + 8), uLong(file.size() - 8)) != Z_OK)
            state.SkipWithError("inflate failed");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * (body().size() + 8));
}

void BM_ReadZws(benchmark::State &state) {
    readMovie(state, SwfWriter::Container::Zws);
}

void BM_RawLzma(benchmark::State &state) {
    const QByteArray file = container(SwfWriter::Container::Zws);
    // In a ZWS file the 8-byte prefix is followed by a 4-byte compressed length, which puts the
    // five LZMA property bytes at offset 12 and the data at 17.
    const auto *props = reinterpret_cast<const uint8_t *>(file.constData() + 12);
    for (auto _ : state) {
        lzma_filter filters[2]{};
        filters[0].id = LZMA_FILTER_LZMA1;
        // liblzma reads the filter array up to this end marker.
        filters[1].id = LZMA_VLI_UNKNOWN;
        // Allocates the filter's options, with malloc because no allocator is given. That is why
        // they are released with free() below, separately from lzma_end().
        lzma_properties_decode(&filters[0], nullptr, props, 5);
        QByteArray out(body().size(), Qt::Uninitialized);
        lzma_stream s = LZMA_STREAM_INIT;
        if (lzma_raw_decoder(&s, filters) != LZMA_OK)
            state.SkipWithError("lzma init failed");
        s.next_in = props + 5;
        s.avail_in = size_t(file.size() - 17);
        s.next_out = reinterpret_cast<uint8_t *>(out.data());
        s.avail_out = size_t(out.size());
        // The decoder may need several calls. The loop ends once the output is full or a call
        // returns anything but LZMA_OK, so space left over afterwards means the stream ended early
        // or failed.
        while (s.avail_out > 0 && lzma_code(&s, LZMA_RUN) == LZMA_OK) {
        }
        lzma_end(&s);
        free(filters[0].options);
        if (s.avail_out != 0)
            state.SkipWithError("lzma failed");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * (body().size() + 8));
}

// A thousand identical small movies in a temporary folder that lives as long as this object. The
// paths are kept in a list so that the benchmarks needn't search the folder.
struct MovieFolder {
    QTemporaryDir dir;
    QStringList files;
    MovieFolder() {
        const QByteArray movie =
            SwfWriter().setBackgroundColor(Qt::red).showFrame(3).end().build(SwfWriter::Container::Cws);
        for (int i = 0; i < 1000; ++i) {
            QFile file(dir.filePath(QStringLiteral("movie%1.swf").arg(i)));
            if (file.open(QIODevice::WriteOnly))
                file.write(movie);
            files.append(file.fileName());
        }
    }
};

const MovieFolder &folder() {
    static const MovieFolder f;
    return f;
}

// Returns fewer bytes for a shorter file and an empty array if the file can't be opened.
QByteArray first64(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.read(64);
}

// Opens and reads files just as BM_Read64Bytes1000 does, so the difference between the two is the
// cost of parsing the headers.
void BM_HeaderParse1000(benchmark::State &state) {
    for (auto _ : state) {
        for (const QString &path : folder().files) {
            const movie::SwfHeader header = movie::SwfReader::readHeader(first64(path));
            benchmark::DoNotOptimize(header.declaredLength);
        }
    }
}

void BM_Read64Bytes1000(benchmark::State &state) {
    for (auto _ : state) {
        for (const QString &path : folder().files) {
            const QByteArray bytes = first64(path);
            benchmark::DoNotOptimize(bytes.constData());
        }
    }
}

} // namespace

BENCHMARK(BM_ReadCws)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_RawInflate)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ReadZws)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_RawLzma)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_HeaderParse1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Read64Bytes1000)->Unit(benchmark::kMillisecond);
