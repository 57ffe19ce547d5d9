/*
 * Decodes a movie's bitmap definitions into QImages: plain JPEG, JPEG with a separate alpha plane,
 * and zlib-packed pixels. Image sides are checked against maxBitmapSide before pixels are decoded,
 * and a null image tells the caller that nothing usable came out. The zlib data goes through
 * inflateExactly(), which returns either the full computed size or an empty array, so the pixel
 * loops can index the result without further checks.
 */
#include "movie/Definitions.h"
#include "movie/TagInput.h"

#include <QBuffer>
#include <QImageReader>
#include <zlib.h>

namespace movie {

namespace {

// Inflates into exactly `size` bytes; a stream that gives fewer is refused.
QByteArray inflateExactly(const QByteArray &src, qsizetype size) {
    // The ceiling is a four-byte image of the largest sides plus 1024 bytes, as much as 256
    // four-byte colours take. It also keeps size within the uInt that zlib counts in.
    if (size <= 0 || size > qsizetype(maxBitmapSide) * maxBitmapSide * 4 + 1024)
        return {};
    QByteArray out(size, Qt::Uninitialized);
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return {};
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(src.constData()));
    z.avail_in = uInt(src.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = uInt(size);
    int rc = Z_OK;
    // Ends at a full buffer, at the end of the stream or on an error, which includes input that
    // runs out. Output beyond size is not asked for, so a longer stream is accepted and cut.
    while (rc == Z_OK && z.avail_out > 0)
        rc = inflate(&z, Z_NO_FLUSH);
    inflateEnd(&z);
    return z.avail_out == 0 ? out : QByteArray();
}

bool sizeOk(int w, int h) {
    return w > 0 && h > 0 && w <= maxBitmapSide && h <= maxBitmapSide;
}

QRgb premultiplied(int a, int r, int g, int b) {
    // A premultiplied pixel may not have a channel above its alpha, so larger values are cut:
    // alpha 100 with red 120 gives red 100.
    return qRgba(std::min(r, a), std::min(g, a), std::min(b, a), a);
}

} // namespace

QImage readJpeg(QByteArray data, const QByteArray &tables) {
    if (!tables.isEmpty())
        data = tables + data;
    // Older movies put an end-and-start marker pair before the image or between tables and image.
    static const QByteArray stray("\xFF\xD9\xFF\xD8", 4);
    if (data.startsWith(stray))
        data.remove(0, 4);
    for (qsizetype at = data.indexOf(stray); at > 0; at = data.indexOf(stray, at))
        data.remove(at, 4);
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Asked before read(), so that an oversized picture is turned away before its pixels are
    // decoded.
    const QSize size = reader.size();
    if (!size.isValid() || !sizeOk(size.width(), size.height()))
        return {};
    QImage image;
    if (!reader.read(&image))
        return {};
    return image;
}

QImage readJpeg3(TagInput &in, bool deblock) {
    // The length of the JPEG part. What follows it is the zlib-packed alpha, one byte per pixel.
    const quint32 alphaOffset = in.u32();
    if (deblock)
        in.u16();
    if (alphaOffset > quint32(in.remaining()))
        return {};
    QImage image = readJpeg(in.bytes(qsizetype(alphaOffset)), {});
    if (image.isNull() || in.remaining() == 0)
        return image;
    const QByteArray alpha =
        inflateExactly(in.bytes(in.remaining()), qsizetype(image.width()) * image.height());
    if (alpha.isEmpty())
        return image; // no usable alpha: the picture stays opaque
    // The loop writes whole QRgb values, so the image must first have 32 bits per pixel and an
    // alpha channel.
    image = image.convertToFormat(QImage::Format_ARGB32);
    // Alpha rows are not padded, so one pointer runs through them all while scanLine() finds each
    // image row.
    const auto *a = reinterpret_cast<const uchar *>(alpha.constData());
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = line[x];
            line[x] = qRgba(qRed(c), qGreen(c), qBlue(c), *a++);
        }
    }
    return image;
}

QImage readLossless(TagInput &in, int code) {
    const bool alpha = code == tags::DefineBitsLossless2;
    const int format = in.u8();
    const int w = in.u16(), h = in.u16();
    if (!sizeOk(w, h))
        return {};
    if (format == 3) {
        // The count is stored less one: a byte of 255 means 256 colours.
        const int colours = in.u8() + 1;
        const int entry = alpha ? 4 : 3;
        // Index rows are padded to a multiple of four bytes: a width of 5 takes 8.
        const qsizetype stride = (qsizetype(w) + 3) & ~qsizetype(3);
        const QByteArray raw = inflateExactly(in.bytes(in.remaining()), colours * entry + stride * h);
        if (raw.isEmpty())
            return {};
        const auto *p = reinterpret_cast<const uchar *>(raw.constData());
        // Sized for every possible index byte, however few colours are stored; an index past those
        // gives a transparent pixel.
        std::vector<QRgb> table(256, qRgba(0, 0, 0, 0));
        for (int i = 0; i < colours; ++i, p += entry)
            table[size_t(i)] = alpha ? premultiplied(p[3], p[0], p[1], p[2]) : qRgb(p[0], p[1], p[2]);
        QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < h; ++y) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < w; ++x)
                line[x] = table[p[y * stride + x]];
        }
        return image;
    }
    if (format == 4) {
        const qsizetype stride = (qsizetype(w) * 2 + 3) & ~qsizetype(3);
        const QByteArray raw = inflateExactly(in.bytes(in.remaining()), stride * h);
        if (raw.isEmpty())
            return {};
        const auto *p = reinterpret_cast<const uchar *>(raw.constData());
        QImage image(w, h, QImage::Format_RGB32);
        for (int y = 0; y < h; ++y) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < w; ++x) {
                const int v = (p[y * stride + 2 * x] << 8) | p[y * stride + 2 * x + 1];
                // Copies the top bits into the low ones so that five bits span the full range: 31
                // becomes 248 | 7 = 255, and 0 stays 0.
                auto five = [](int c) { return (c << 3) | (c >> 2); };
                line[x] = qRgb(five((v >> 10) & 31), five((v >> 5) & 31), five(v & 31));
            }
        }
        return image;
    }
    if (format == 5) {
        const QByteArray raw = inflateExactly(in.bytes(in.remaining()), qsizetype(w) * h * 4);
        if (raw.isEmpty())
            return {};
        const auto *p = reinterpret_cast<const uchar *>(raw.constData());
        QImage image(w, h, alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
        for (int y = 0; y < h; ++y) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            // Alpha comes first in these pixels, but last in the colour table of format 3. Without
            // alpha the first byte is passed over.
            for (int x = 0; x < w; ++x, p += 4)
                line[x] = alpha ? premultiplied(p[0], p[1], p[2], p[3]) : qRgb(p[1], p[2], p[3]);
        }
        return image;
    }
    return {};
}

} // namespace movie
