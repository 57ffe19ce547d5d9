#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QColor>
#include <QRect>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace movie {

// A tag of the main tag list; the payload stays in Movie::data.
struct SwfTag {
    std::uint16_t code = 0;
    std::uint32_t offset = 0; // of the payload, in Movie::data
    std::uint32_t length = 0;
};

struct SwfHeader {
    char compression = 'F'; // 'F' plain, 'C' zlib, 'Z' LZMA
    int version = 0;
    std::uint32_t declaredLength = 0; // uncompressed, counting the 8-byte header
};

struct Movie {
    SwfHeader header;
    QRect frameRect;         // in twips
    double frameRate = 0;    // frames per second, as declared (may be 0)
    int headerFrameCount = 0;
    int showFrameTags = 0;
    int frameCount = 0;
    std::optional<QColor> backgroundColor;
    QByteArray data;         // the decoded movie, header included
    std::vector<SwfTag> tags;
};

struct SwfLimits {
    std::uint32_t maxDecodedLength = 256u * 1024 * 1024;
    // LZMA decoder memory: the declared length plus this margin, never above maxDecoderMemory.
    std::uint64_t decoderMemoryMargin = 32u * 1024 * 1024;
    std::uint64_t maxDecoderMemory = 320u * 1024 * 1024;
};

// Reads .swf bytes. Failures throw platform::Exception with a reason a user understands.
class SwfReader final {
public:
    static constexpr int kHeaderPrefix = 8; // signature, version, declared length

    // Signature, version and declared length only, from the first bytes of a file.
    static SwfHeader readHeader(QByteArrayView first, const SwfLimits &limits = {});
    static Movie read(QByteArrayView bytes, const SwfLimits &limits = {});
};

} // namespace movie
