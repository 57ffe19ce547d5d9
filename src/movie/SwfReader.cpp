/*
 * Unpacks a movie into one contiguous buffer and indexes the tags in it. read() checks the fixed
 * prefix through readHeader(), copies or decompresses the body behind it, reads frame size, rate
 * and count, and then walks the tags up to End. Tags are kept as offsets into that buffer, counted
 * from the start of the prefix. The declared length caps the output. Too little data is accepted
 * while unpacking and becomes an error only when the header or tag walk runs into the gap.
 */
#include "movie/SwfReader.h"

#include "movie/BitReader.h"

#include "platform/Exception.h"

#include <lzma.h>
#include <zlib.h>

#include <algorithm>
#include <climits>
#include <memory>

namespace movie {
namespace {

using platform::Exception;

constexpr int kMinHeaderBody = 5;          // a RECT of at least one byte, frame rate, frame count
constexpr std::size_t kMaxTags = 8u << 20; // empty tags are two bytes each: keep the tag list bounded
constexpr std::uint16_t kTagEnd = 0;
constexpr std::uint16_t kTagShowFrame = 1;
constexpr std::uint16_t kTagSetBackgroundColor = 9;

// Put together byte by byte, so neither alignment nor the host's byte order matters: 10 27 00 00
// in hex reads as 10000. The top byte is widened first because shifting it as an int could reach
// the sign bit.
std::uint32_t le32(const char *p) {
    const auto *u = reinterpret_cast<const unsigned char *>(p);
    return u[0] | (u[1] << 8) | (u[2] << 16) | (std::uint32_t(u[3]) << 24);
}

[[noreturn]] void fail(const QString &reason) {
    throw Exception(reason);
}

QString corrupt() {
    return QStringLiteral("the compressed data is corrupt");
}
QString truncated() {
    return QStringLiteral("the movie is truncated");
}

// Grows the output towards the target length, never past it.
void growOutput(QByteArray &out, qsizetype produced, qsizetype target) {
    if (produced < out.size())
        return;
    // Doubling ties memory to the data that really arrives, not to the declared length. Towards a
    // target of 200000 the sizes are 65536, 131072 and 200000. Both sizes include the prefix.
    const qsizetype next = std::min<qsizetype>(target, std::max<qsizetype>(64 * 1024, out.size() * 2));
    out.resize(next);
}

// Both unpackers append to out (which holds the prefix), so the movie is never copied whole.
void inflateBody(QByteArrayView in, qsizetype target, QByteArray &out) {
    const qsizetype base = out.size();
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK)
        fail(QStringLiteral("not enough memory to unpack the movie"));
    // fail() throws, so the guard is what frees zlib's state on the error paths as well.
    const std::unique_ptr<z_stream, int (*)(z_stream *)> guard(&zs, inflateEnd);

    // zlib's input pointer may not be const, though inflate() only reads through it.
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.data()));
    zs.avail_in = static_cast<uInt>(std::min<qsizetype>(in.size(), UINT_MAX));
    qsizetype produced = 0;
    while (produced < target) {
        growOutput(out, base + produced, base + target);
        // Taken anew on each turn, since growing the buffer may have moved it.
        zs.next_out = reinterpret_cast<Bytef *>(out.data() + base + produced);
        zs.avail_out = static_cast<uInt>(out.size() - base - produced);
        const int ret = inflate(&zs, Z_NO_FLUSH);
        produced = static_cast<qsizetype>(zs.total_out);
        if (ret == Z_STREAM_END)
            break;
        if (ret == Z_MEM_ERROR)
            fail(QStringLiteral("not enough memory to unpack the movie"));
        if (ret != Z_OK && ret != Z_BUF_ERROR)
            fail(corrupt());
        // Free output space tells missing input from a full buffer. With avail_out at 0 the loop
        // goes round again and grows the buffer instead.
        if (zs.avail_out > 0 && (zs.avail_in == 0 || ret == Z_BUF_ERROR))
            break; // the data ends early: the tag reader decides whether that is enough
    }
    if (produced == target) {
        // A spare byte outside the movie shows whether the stream goes on past the target. The
        // call also lets zlib reach the checksum at the end, where a mismatch gives Z_DATA_ERROR.
        // If the stream has already ended, nothing is written.
        char extra = 0;
        zs.next_out = reinterpret_cast<Bytef *>(&extra);
        zs.avail_out = 1;
        const int ret = inflate(&zs, Z_NO_FLUSH);
        if (zs.avail_out == 0)
            fail(QStringLiteral("the compressed data expands past the length the movie declares"));
        if (ret == Z_DATA_ERROR)
            fail(corrupt());
    }
    // Cuts off the part of the last growth that was never filled.
    out.resize(base + produced);
}

void unlzmaBody(QByteArrayView in, std::uint32_t declared, qsizetype target, const SwfLimits &limits,
                QByteArray &out) {
    const qsizetype base = out.size();
    // ZWS: compressed length (4), LZMA properties (5), then raw LZMA data.
    if (in.size() < 9)
        fail(truncated());
    const std::uint32_t compressedLength = le32(in.data());
    lzma_filter filters[2]{};
    // Raw LZMA data does not describe itself, so the decoder is set up from the five property
    // bytes. The second entry only ends the filter list.
    filters[0].id = LZMA_FILTER_LZMA1;
    filters[1].id = LZMA_VLI_UNKNOWN;
    if (lzma_properties_decode(&filters[0], nullptr, reinterpret_cast<const uint8_t *>(in.data() + 4), 5) !=
        LZMA_OK)
        fail(corrupt());
    // With no allocator given, liblzma takes the options from malloc, hence free.
    const std::unique_ptr<void, void (*)(void *)> options(filters[0].options, free);

    // The dictionary size comes from the file, so the need is checked before the decoder allocates
    // it. The limit grows with the declared length up to a fixed ceiling, so a small movie cannot
    // claim a huge dictionary.
    const std::uint64_t memLimit = std::min<std::uint64_t>(
        std::uint64_t(declared) + limits.decoderMemoryMargin, limits.maxDecoderMemory);
    const std::uint64_t memUse = lzma_raw_decoder_memusage(filters);
    // UINT64_MAX is liblzma's answer for filter settings it cannot use; it is no real size, so the
    // message shows 0.
    if (memUse == UINT64_MAX || memUse > memLimit)
        fail(QStringLiteral("the compressed data asks for too much memory (%1 MiB) to unpack")
                 .arg(memUse == UINT64_MAX ? 0 : memUse >> 20));

    lzma_stream s = LZMA_STREAM_INIT;
    const lzma_ret init = lzma_raw_decoder(&s, filters);
    if (init == LZMA_MEM_ERROR)
        fail(QStringLiteral("not enough memory to unpack the movie"));
    if (init != LZMA_OK)
        fail(corrupt());
    const std::unique_ptr<lzma_stream, void (*)(lzma_stream *)> guard(&s, lzma_end);

    const QByteArrayView data = in.sliced(9);
    s.next_in = reinterpret_cast<const uint8_t *>(data.data());
    // Bytes after the compressed length are left unread; a shorter file just gives less input.
    s.avail_in = std::min<std::uint64_t>(data.size(), compressedLength);
    qsizetype produced = 0;
    while (produced < target) {
        growOutput(out, base + produced, base + target);
        s.next_out = reinterpret_cast<uint8_t *>(out.data() + base + produced);
        s.avail_out = out.size() - base - produced;
        // LZMA_FINISH says that no more input will come. Once it has been passed, the action and
        // the remaining input must not change, which holds because avail_in stays 0.
        const lzma_ret ret = lzma_code(&s, s.avail_in == 0 ? LZMA_FINISH : LZMA_RUN);
        produced = static_cast<qsizetype>(s.total_out);
        if (ret == LZMA_STREAM_END || ret == LZMA_BUF_ERROR)
            break; // LZMA_BUF_ERROR: the input ended; the tag reader decides whether that is enough
        if (ret == LZMA_MEM_ERROR || ret == LZMA_MEMLIMIT_ERROR)
            fail(QStringLiteral("not enough memory to unpack the movie"));
        if (ret != LZMA_OK)
            fail(corrupt());
    }
    out.resize(base + produced);
}

} // namespace

// Needs only the first bytes of a file, not its body. The checks run from the most basic to the
// most specific, so an empty file, a foreign file and a cut-off movie get different messages.
SwfHeader SwfReader::readHeader(QByteArrayView first, const SwfLimits &limits) {
    if (first.isEmpty())
        fail(QStringLiteral("the file is empty"));
    if (first.size() < 3)
        fail(QStringLiteral("not a Flash movie (too short)"));
    const char c = first[0];
    if ((c != 'F' && c != 'C' && c != 'Z') || first[1] != 'W' || first[2] != 'S')
        fail(QStringLiteral("not a Flash movie (wrong signature)"));
    if (first.size() < kHeaderPrefix)
        fail(truncated());

    SwfHeader h;
    h.compression = c;
    h.version = static_cast<unsigned char>(first[3]);
    // Counts the whole unpacked movie, prefix included, whichever compression is used.
    h.declaredLength = le32(first.data() + 4);
    if (h.declaredLength == 0)
        fail(QStringLiteral("the movie declares a length of 0 bytes"));
    if (h.declaredLength < kHeaderPrefix + kMinHeaderBody)
        fail(QStringLiteral("the movie declares a length of %1 bytes, too short for its header")
                 .arg(h.declaredLength));
    if (h.declaredLength > limits.maxDecodedLength)
        fail(QStringLiteral("the movie declares a length of %1 bytes, more than the limit of %2 MiB")
                 .arg(h.declaredLength)
                 .arg(limits.maxDecodedLength >> 20));
    return h;
}

Movie SwfReader::read(QByteArrayView bytes, const SwfLimits &limits) {
    Movie m;
    m.header = readHeader(bytes, limits);
    // Positive, because readHeader() has refused lengths that leave no room for a body.
    const qsizetype target = qsizetype(m.header.declaredLength) - kHeaderPrefix;
    const QByteArrayView rest = bytes.sliced(kHeaderPrefix);

    m.data.reserve(kHeaderPrefix);
    m.data.append(bytes.first(kHeaderPrefix));
    switch (m.header.compression) {
    case 'F':
        // Bytes beyond the declared length are dropped.
        m.data.append(rest.first(std::min(rest.size(), target)));
        break;
    case 'C':
        inflateBody(rest, target, m.data);
        break;
    default:
        unlzmaBody(rest, m.header.declaredLength, target, limits, m.data);
        break;
    }
    m.data.squeeze();
    // Data shorter than declared is still a movie if every tag up to End is there.
    const bool complete = m.data.size() == qsizetype(m.header.declaredLength);

    BitReader r(m.data, kHeaderPrefix);
    try {
        const int nbits = static_cast<int>(r.ub(5));
        // The file gives both x values before both y values, while QRect takes a corner and then a
        // size: x from 0 to 11000 becomes a width of 11000.
        const int xmin = r.sb(nbits), xmax = r.sb(nbits), ymin = r.sb(nbits), ymax = r.sb(nbits);
        m.frameRect = QRect(xmin, ymin, xmax - xmin, ymax - ymin);
        const std::uint8_t fraction = r.u8();
        // The rate is 8.8 fixed point with the fraction first: bytes 128 and 24 give 24.5.
        m.frameRate = r.u8() + fraction / 256.0;
        m.headerFrameCount = r.u16();
    } catch (const ReadPastEnd &) {
        if (!complete)
            fail(truncated());
        // The minimum length allows for the smallest rectangle only. One with 31-bit fields takes
        // 17 bytes, so even complete data can end too early.
        fail(QStringLiteral("the movie declares a length of %1 bytes, too short for its header")
                 .arg(m.header.declaredLength));
    }

    const QString pastEnd = QStringLiteral("tag length past the end of the movie");
    try {
        for (;;) {
            if (r.remaining() == 0) {
                if (!complete)
                    fail(truncated());
                break; // no End tag, but nothing is missing either
            }
            // The upper 10 bits are the code and the lower 6 the length: 0x0243 is code 9 with 3
            // bytes.
            const std::uint16_t codeAndLength = r.u16();
            SwfTag tag;
            tag.code = codeAndLength >> 6;
            std::uint32_t length = codeAndLength & 0x3f;
            // 63 is a marker, not a length: the real one follows in 32 bits.
            if (length == 0x3f) {
                length = r.u32();
                if (length == 0xFFFFFFFFu)
                    fail(pastEnd);
            }
            // Checked before the tag is stored, so a listed tag's bytes lie inside the buffer and
            // can be read by pointer, as the background colour is below.
            if (r.remaining() < qsizetype(length))
                fail(complete ? pastEnd : truncated());
            tag.offset = static_cast<std::uint32_t>(r.pos());
            tag.length = length;
            if (m.tags.size() >= kMaxTags)
                fail(QStringLiteral("the movie has too many tags"));
            m.tags.push_back(tag);
            // The End tag itself is listed; whatever follows it is not looked at.
            if (tag.code == kTagEnd)
                break;
            if (tag.code == kTagShowFrame) {
                ++m.showFrameTags;
            } else if (tag.code == kTagSetBackgroundColor) {
                if (length < 3)
                    fail(QStringLiteral("a SetBackgroundColor tag is too short"));
                const auto *p = reinterpret_cast<const unsigned char *>(m.data.constData() + tag.offset);
                m.backgroundColor = QColor(p[0], p[1], p[2]);
            }
            r.skip(length);
        }
    } catch (const ReadPastEnd &) {
        // Reached when the tag's own code or length field is cut off.
        fail(complete ? pastEnd : truncated());
    }
    // The header's count may be stale; never report fewer frames than the ShowFrame tags make.
    m.frameCount = std::max(m.headerFrameCount, m.showFrameTags);
    return m;
}

} // namespace movie
