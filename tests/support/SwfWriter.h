#pragma once

#include <QByteArray>
#include <QColor>
#include <QRect>
#include <cstdint>
#include <optional>

namespace testsupport {

// Builds .swf bytes for tests: header, tags and the FWS/CWS/ZWS containers, with knobs that
// break the header on purpose. Tag helpers return *this, so a movie reads as one expression.
class SwfWriter {
public:
    enum class Container { Fws, Cws, Zws };

    SwfWriter &setVersion(int version);
    SwfWriter &setFrameRect(const QRect &twips);
    // Stored as 8.8 fixed point.
    SwfWriter &setFrameRate(double fps);
    // Default: the number of ShowFrame tags written.
    SwfWriter &setFrameCount(int count);
    // Default: the real uncompressed length.
    SwfWriter &setDeclaredLength(std::uint32_t length);
    // Cuts the finished file (after compression) to this many bytes.
    SwfWriter &setTruncateTo(qsizetype bytes);

    SwfWriter &tag(int code, const QByteArray &payload = {}, bool longHeader = false);
    // A long tag header that claims length bytes, with no payload behind it.
    SwfWriter &tagHeader(int code, std::uint32_t length);
    SwfWriter &setBackgroundColor(const QColor &color);
    SwfWriter &showFrame(int count = 1);
    SwfWriter &end();

    // Everything after the 8-byte prefix, uncompressed.
    QByteArray body() const;
    QByteArray build(Container container = Container::Fws) const;

    static QByteArray rect(const QRect &twips);
    static QByteArray wrap(Container container, int version, std::uint32_t declaredLength,
                           const QByteArray &body);
    static QByteArray zlib(const QByteArray &data);
    // Raw LZMA1 data and its 5 property bytes.
    static QByteArray lzma(const QByteArray &data, QByteArray *properties);

private:
    int m_version = 10;
    QRect m_frameRect{0, 0, 550 * 20, 400 * 20};
    std::uint16_t m_frameRate = 24 << 8;
    std::optional<int> m_frameCount;
    std::optional<std::uint32_t> m_declaredLength;
    std::optional<qsizetype> m_truncateTo;
    int m_showFrames = 0;
    QByteArray m_tags;
};

} // namespace testsupport
