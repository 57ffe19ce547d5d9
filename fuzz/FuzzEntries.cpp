/*
 * Feeds one arbitrary input to the movie reader, the key store parser or the frame renderer. Input
 * the movie reader rejects with platform::Exception is a normal outcome, while a broken invariant
 * aborts so that the fuzzer records a crash. Both movie entries read under the same reduced size
 * and memory limits.
 */
#include "FuzzEntries.h"

#include "movie/MoviePlayer.h"
#include "movie/SwfReader.h"
#include "platform/Exception.h"
#include "platform/RegistryStore.h"

#include <QImage>
#include <QPainter>
#include <cstdlib>
#include <memory>

namespace fuzzentries {

namespace {

QByteArrayView bytesOf(const std::uint8_t *data, std::size_t size) {
    return QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size));
}

// Small enough that a compression bomb stays far below the fuzzer's memory cap.
movie::SwfLimits fuzzLimits() {
    movie::SwfLimits limits;
    limits.maxDecodedLength = 16u * 1024 * 1024;
    limits.decoderMemoryMargin = 8u * 1024 * 1024;
    limits.maxDecoderMemory = 64u * 1024 * 1024;
    return limits;
}

} // namespace

int swfReader(const std::uint8_t *data, std::size_t size) {
    const QByteArrayView bytes = bytesOf(data, size);
    try {
        // The header is parsed from at most 64 bytes and in its own try block, so a rejected
        // header doesn't keep the full read from running.
        movie::SwfReader::readHeader(bytes.first(std::min<qsizetype>(bytes.size(), 64)), fuzzLimits());
    } catch (const platform::Exception &) {
    }
    try {
        const movie::Movie movie = movie::SwfReader::read(bytes, fuzzLimits());
        // Every tag must lie inside the decoded data.
        for (const movie::SwfTag &tag : movie.tags) {
            // Widened to 64 bits before adding, since a huge offset plus length could wrap round
            // in 32 bits and pass the check.
            if (quint64(tag.offset) + tag.length > quint64(movie.data.size()))
                std::abort();
        }
    } catch (const platform::Exception &) {
    }
    return 0;
}

int registryStore(const std::uint8_t *data, std::size_t size) {
    const QByteArray bytes = bytesOf(data, size).toByteArray();
    // Not guarded by a try block: any exception from parsing counts as a crash.
    const platform::RegistryStore store = platform::parseRegistryStore(bytes);
    const QByteArray written = platform::serializeRegistryStore(store);
    const QByteArray again = platform::serializeRegistryStore(platform::parseRegistryStore(written));
    // Compares two written forms rather than the input, which may hold the same store in a
    // different layout.
    if (written != again)
        std::abort();
    return 0;
}

int renderFrames(const std::uint8_t *data, std::size_t size) {
    std::shared_ptr<const movie::Movie> movie;
    try {
        movie =
            std::make_shared<const movie::Movie>(movie::SwfReader::read(bytesOf(data, size), fuzzLimits()));
    } catch (const platform::Exception &) {
        return 0;
    }
    movie::MoviePlayer player(movie);
    QImage image(64, 48, QImage::Format_ARGB32_Premultiplied);
    const int frames = std::min(player.frameCount(), 4);
    // Draws at most four frames to keep a run short, and at least one even if the movie reports
    // none.
    for (int frame = 0; frame < std::max(frames, 1); ++frame) {
        player.showFrame(frame, true);
        player.tick();
        image.fill(Qt::white);
        QPainter painter(&image);
        player.render(painter, QRectF(image.rect()));
    }
    return 0;
}

} // namespace fuzzentries
