/*
 * Assembles .swf files in memory, valid or broken on purpose. Setters store header values, while
 * tag helpers append to m_tags at once, so the order of calls is the order in the file. build puts
 * the header fields from body in front of the tags, has wrap add the signature and compress, and
 * cuts the result last. Nothing adds an End tag by itself; the caller has to call end.
 */
#include "SwfWriter.h"

#include <lzma.h>
#include <zlib.h>

#include <stdexcept>

namespace testsupport {
namespace {

void putLe16(QByteArray &out, std::uint16_t v)
{
    out.append(char(v & 0xff));
    out.append(char(v >> 8));
}

void putLe32(QByteArray &out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.append(char((v >> (8 * i)) & 0xff));
}

// Writes the highest bit first and starts a zero byte whenever m_bit is back at 0. Bits left over
// in the last byte therefore stay zero and bytes needs no flush.
class BitWriter {
public:
    void put(std::uint32_t value, int bits)
    {
        for (int i = bits - 1; i >= 0; --i) {
            if (m_bit == 0)
                m_out.append('\0');
            if ((value >> i) & 1)
                m_out[m_out.size() - 1] = char(m_out.back() | (0x80 >> m_bit));
            m_bit = (m_bit + 1) % 8;
        }
    }
    QByteArray bytes() const { return m_out; }

private:
    QByteArray m_out;
    int m_bit = 0;
};

// The smallest two's complement width that holds v: 7 and -8 fit in 4 bits, 8 needs 5, and 0 still
// takes 1.
int signedBits(int v)
{
    int bits = 1;
    while (v < -(1 << (bits - 1)) || v >= (1 << (bits - 1)))
        ++bits;
    return bits;
}

} // namespace

SwfWriter &SwfWriter::setVersion(int version)
{
    m_version = version;
    return *this;
}

SwfWriter &SwfWriter::setFrameRect(const QRect &twips)
{
    m_frameRect = twips;
    return *this;
}

SwfWriter &SwfWriter::setFrameRate(double fps)
{
    // Rounds to the nearest 1/256: 24 gives 6144 and 29.97 gives 7672.
    m_frameRate = static_cast<std::uint16_t>(fps * 256 + 0.5);
    return *this;
}

SwfWriter &SwfWriter::setFrameCount(int count)
{
    m_frameCount = count;
    return *this;
}

SwfWriter &SwfWriter::setDeclaredLength(std::uint32_t length)
{
    m_declaredLength = length;
    return *this;
}

SwfWriter &SwfWriter::setTruncateTo(qsizetype bytes)
{
    m_truncateTo = bytes;
    return *this;
}

SwfWriter &SwfWriter::tag(int code, const QByteArray &payload, bool longHeader)
{
    // The short form has six bits for the length, and 0x3f there announces a 32-bit length. A
    // payload of 62 bytes is thus the longest short one; 63 already needs the long form.
    if (longHeader || payload.size() >= 0x3f) {
        putLe16(m_tags, std::uint16_t(code << 6 | 0x3f));
        putLe32(m_tags, std::uint32_t(payload.size()));
    } else {
        putLe16(m_tags, std::uint16_t(code << 6 | payload.size()));
    }
    m_tags.append(payload);
    return *this;
}

SwfWriter &SwfWriter::tagHeader(int code, std::uint32_t length)
{
    putLe16(m_tags, std::uint16_t(code << 6 | 0x3f));
    putLe32(m_tags, length);
    return *this;
}

SwfWriter &SwfWriter::setBackgroundColor(const QColor &color)
{
    const char rgb[3]{char(color.red()), char(color.green()), char(color.blue())};
    return tag(9, QByteArray(rgb, 3));
}

SwfWriter &SwfWriter::showFrame(int count)
{
    for (int i = 0; i < count; ++i)
        tag(1);
    // Only frames added here are counted. A ShowFrame written with tag(1) directly does not raise
    // the default frame count.
    m_showFrames += count;
    return *this;
}

SwfWriter &SwfWriter::end() { return tag(0); }

QByteArray SwfWriter::rect(const QRect &twips)
{
    // Adds the width itself because QRect::right() is one less than x + width.
    const int xmin = twips.x(), xmax = twips.x() + twips.width();
    const int ymin = twips.y(), ymax = twips.y() + twips.height();
    // All four values share one width, that of the widest. For 11000 by 8000 twips it is 15 bits,
    // so the record takes 5 + 4 * 15 = 65 bits, or 9 bytes.
    int bits = 0;
    for (int v : {xmin, xmax, ymin, ymax})
        bits = std::max(bits, signedBits(v));
    BitWriter w;
    w.put(bits, 5);
    // The mask keeps the low bits of a negative value. At 32 bits the shift would be undefined, so
    // 0u - 1 supplies all ones instead.
    for (int v : {xmin, xmax, ymin, ymax})
        w.put(static_cast<std::uint32_t>(v) & ((bits < 32 ? (1u << bits) : 0u) - 1), bits);
    return w.bytes();
}

QByteArray SwfWriter::body() const
{
    QByteArray out = rect(m_frameRect);
    putLe16(out, m_frameRate);
    putLe16(out, std::uint16_t(m_frameCount.value_or(m_showFrames)));
    out.append(m_tags);
    return out;
}

QByteArray SwfWriter::build(Container container) const
{
    const QByteArray b = body();
    // The default length is the 8-byte prefix plus the uncompressed body, whichever container is
    // chosen.
    QByteArray out = wrap(container, m_version, m_declaredLength.value_or(std::uint32_t(8 + b.size())), b);
    if (m_truncateTo)
        out.truncate(*m_truncateTo);
    return out;
}

QByteArray SwfWriter::wrap(Container container, int version, std::uint32_t declaredLength, const QByteArray &body)
{
    QByteArray out;
    out.append(container == Container::Fws ? 'F' : container == Container::Cws ? 'C' : 'Z');
    out.append("WS");
    out.append(char(version));
    putLe32(out, declaredLength);
    switch (container) {
    case Container::Fws:
        out.append(body);
        break;
    case Container::Cws:
        out.append(zlib(body));
        break;
    case Container::Zws: {
        QByteArray properties;
        // Compressed first, as the size goes before the data. That size leaves out the 5 property
        // bytes, and the data starts at offset 8 + 4 + 5 = 17.
        const QByteArray data = lzma(body, &properties);
        putLe32(out, std::uint32_t(data.size()));
        out.append(properties);
        out.append(data);
        break;
    }
    }
    return out;
}

QByteArray SwfWriter::zlib(const QByteArray &data)
{
    // size goes in as the room available, enough for the worst case, and comes back as the bytes
    // used.
    uLongf size = compressBound(uLong(data.size()));
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    if (compress2(reinterpret_cast<Bytef *>(out.data()), &size, reinterpret_cast<const Bytef *>(data.constData()),
                  uLong(data.size()), 1) != Z_OK)
        throw std::runtime_error("compress2 failed");
    out.resize(qsizetype(size));
    return out;
}

QByteArray SwfWriter::lzma(const QByteArray &data, QByteArray *properties)
{
    lzma_options_lzma options{};
    lzma_lzma_preset(&options, 1);
    lzma_filter filters[2]{{LZMA_FILTER_LZMA1, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
    uint8_t props[5]{};
    // A raw encoder writes no header, so a reader can learn the dictionary size and other settings
    // only from these bytes. They must come from the same options as the encoder.
    if (lzma_properties_encode(&filters[0], props) != LZMA_OK)
        throw std::runtime_error("lzma_properties_encode failed");
    *properties = QByteArray(reinterpret_cast<const char *>(props), 5);

    lzma_stream s = LZMA_STREAM_INIT;
    if (lzma_raw_encoder(&s, filters) != LZMA_OK)
        throw std::runtime_error("lzma_raw_encoder failed");
    // lzma_code is called just once, so all output must fit here: 1000 bytes of input get 5596. If
    // it runs out, ret is not LZMA_STREAM_END and the function throws.
    QByteArray out(data.size() + data.size() / 2 + 4096, Qt::Uninitialized);
    s.next_in = reinterpret_cast<const uint8_t *>(data.constData());
    s.avail_in = data.size();
    s.next_out = reinterpret_cast<uint8_t *>(out.data());
    s.avail_out = out.size();
    const lzma_ret ret = lzma_code(&s, LZMA_FINISH);
    out.resize(qsizetype(s.total_out));
    // Freed before ret is checked, so that the throw doesn't leak the encoder's memory.
    lzma_end(&s);
    if (ret != LZMA_STREAM_END)
        throw std::runtime_error("lzma encoding failed");
    return out;
}

} // namespace testsupport
