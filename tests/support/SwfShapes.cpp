/*
 * Builds small SWF movies in memory, byte by byte, as test input. A bit writer packs fields into a
 * growing array; ShapeBuilder collects fills, lines and edges and writes them through it; free
 * functions wrap each finished body with tag(), and movieBytes() joins the tags behind a file
 * header. Coordinates are in twips, 20 to a pixel. Tags land in the file in the order given, so
 * the caller lists a definition before the placement that uses its id and closes each frame with
 * showFrame().
 */
#include "SwfShapes.h"

#include <QDir>
#include <QFile>

#include <cmath>
#include <zlib.h>

namespace swftest {

// Writes the lowest bits of the value, highest first, and starts a new byte only when a bit needs
// it. On an empty buffer, ub(5, 3) gives the bits 101, so the byte is 0xA0 and the next bit goes
// to position 3.
void Bits::ub(quint32 value, int bits) {
    for (int i = bits - 1; i >= 0; --i) {
        if (m_bit == 0)
            m_data.append('\0');
        if ((value >> i) & 1u)
            m_data[m_data.size() - 1] = char(quint8(m_data.back()) | (0x80 >> m_bit));
        m_bit = (m_bit + 1) % 8;
    }
}

void Bits::align() {
    // The unused bits of the last byte are already zero, so moving the position is enough: the
    // next bit opens a new byte. On a byte boundary this changes nothing.
    m_bit = 0;
}

void Bits::u8(int v) {
    align();
    m_data.append(char(v & 0xFF));
}

// Low byte first: 0x1234 is stored as 34 12. Whole-byte writers align first, so they must not be
// called in the middle of a bit field.
void Bits::u16(int v) {
    u8(v);
    u8(v >> 8);
}

void Bits::u32(quint32 v) {
    u16(int(v & 0xFFFF));
    u16(int(v >> 16));
}

void Bits::str(const QString &s) {
    align();
    m_data.append(s.toUtf8());
    m_data.append('\0');
}

void Bits::bytes(const QByteArray &b) {
    align();
    m_data.append(b);
}

void Bits::rgb(const QColor &c) {
    u8(c.red());
    u8(c.green());
    u8(c.blue());
}

void Bits::rgba(const QColor &c) {
    rgb(c);
    u8(c.alpha());
}

// Finds the smallest two's complement width that holds the value. One bit covers -1 to 0, two bits
// -2 to 1; 2000 needs 12, as 11 bits end at 1023.
int signedBits(qint64 v) {
    int n = 1;
    while (v < -(qint64(1) << (n - 1)) || v >= (qint64(1) << (n - 1)))
        ++n;
    return n;
}

// Writes one shared width and then left, right, top, bottom. QRect's right() and bottom() name the
// last unit inside, hence the + 1. For QRect(0, 0, 2000, 2000) the values are 0, 2000, 0, 2000 at
// 12 bits each; with the width field that is 53 bits, padded to 7 bytes.
void Bits::rect(const QRect &r) {
    align();
    const int n = std::max(
        {signedBits(r.left()), signedBits(r.right() + 1), signedBits(r.top()), signedBits(r.bottom() + 1)});
    ub(quint32(n), 5);
    sb(r.left(), n);
    sb(r.right() + 1, n);
    sb(r.top(), n);
    sb(r.bottom() + 1, n);
    align();
}

void Bits::matrix(const QTransform &m) {
    align();
    // 16.16 fixed point: 1.5 becomes 98304, which needs 18 bits.
    auto fixed = [](double v) { return qint32(std::lround(v * 65536)); };
    // A scale of 1 and a rotation of 0 are what a reader assumes, so each pair is written only
    // when it differs, behind a flag bit.
    const bool scale = m.m11() != 1 || m.m22() != 1;
    ub(scale, 1);
    if (scale) {
        const int n = std::max(signedBits(fixed(m.m11())), signedBits(fixed(m.m22())));
        ub(quint32(n), 5);
        sb(fixed(m.m11()), n);
        sb(fixed(m.m22()), n);
    }
    const bool rotate = m.m12() != 0 || m.m21() != 0;
    ub(rotate, 1);
    if (rotate) {
        const int n = std::max(signedBits(fixed(m.m12())), signedBits(fixed(m.m21())));
        ub(quint32(n), 5);
        sb(fixed(m.m12()), n);
        sb(fixed(m.m21()), n);
    }
    const auto tx = qint32(std::lround(m.dx())), ty = qint32(std::lround(m.dy()));
    // Without a move the width is 0, where signedBits() would give 1.
    const int n = (tx || ty) ? std::max(signedBits(tx), signedBits(ty)) : 0;
    ub(quint32(n), 5);
    sb(tx, n);
    sb(ty, n);
    align();
}

void Bits::cxform(double mr, double mg, double mb, double ma, int ar, int ag, int ab, int aa) {
    align();
    // Factors are 8.8 fixed point, so 1.0 is 256 and needs 10 bits; added amounts are plain
    // integers. All eight values share one width, which has to fit the 4-bit field and so can't
    // exceed 15.
    const qint32 m[4] = {qint32(std::lround(mr * 256)), qint32(std::lround(mg * 256)),
                         qint32(std::lround(mb * 256)), qint32(std::lround(ma * 256))};
    const qint32 a[4] = {ar, ag, ab, aa};
    int n = 1;
    for (int i = 0; i < 4; ++i)
        n = std::max({n, signedBits(m[i]), signedBits(a[i])});
    // The two flags say that both the added amounts and the factors are present; the factors come
    // first.
    ub(1, 1);
    ub(1, 1);
    ub(quint32(n), 4);
    for (qint32 v : m)
        sb(v, n);
    for (qint32 v : a)
        sb(v, n);
    align();
}

QByteArray Bits::data() {
    align();
    return m_data;
}

QByteArray tag(int code, const QByteArray &body) {
    Bits b;
    // The header packs the code above a 6-bit length. showFrame() has code 1 and no body, so it is
    // 40 00. The length 63 is reserved as the mark for a 32-bit length that follows, so a body of
    // exactly 63 bytes already takes the long form.
    if (body.size() < 63) {
        b.u16((code << 6) | int(body.size()));
    } else {
        b.u16((code << 6) | 0x3F);
        b.u32(quint32(body.size()));
    }
    b.bytes(body);
    return b.data();
}

// The frame count goes in as given; it isn't worked out from the tags, so the caller keeps it
// equal to the number of showFrame() tags.
QByteArray movieBytes(const QSize &pixels, const QList<QByteArray> &tags, int frameCount, int version) {
    Bits head;
    head.rect(QRect(0, 0, pixels.width() * 20, pixels.height() * 20));
    head.u16(12 << 8); // 12 frames a second, 8.8
    head.u16(frameCount);
    QByteArray body = head.data();
    for (const QByteArray &t : tags)
        body += t;
    // A tag with code 0 ends the list.
    body += tag(0, {});
    QByteArray out("FWS");
    out.append(char(version));
    Bits len;
    // The length covers the whole file: 3 bytes of signature, 1 of version, 4 for this field, then
    // the body.
    len.u32(quint32(8 + body.size()));
    return out + len.data() + body;
}

// Fills are numbered from 1 in the order they are added, and style() refers to them by that
// number; 0 means none. Lines are counted the same way, on their own.
ShapeBuilder &ShapeBuilder::solid(const QColor &c) {
    fills.push_back({0x00, c, {}, {}, 0, 0});
    return *this;
}

ShapeBuilder &ShapeBuilder::linear(const QTransform &m, const std::vector<Stop> &stops, int spread) {
    fills.push_back({0x10, {}, m, stops, spread, 0});
    return *this;
}

ShapeBuilder &ShapeBuilder::radial(const QTransform &m, const std::vector<Stop> &stops) {
    fills.push_back({0x12, {}, m, stops, 0, 0});
    return *this;
}

ShapeBuilder &ShapeBuilder::bitmap(int bitmapId, const QTransform &m, int type) {
    fills.push_back({type, {}, m, {}, 0, bitmapId});
    return *this;
}

ShapeBuilder &ShapeBuilder::line(int width, const QColor &c) {
    lines.emplace_back(width, c);
    // Grows along with lines, since lineArray() reads both with the same index.
    lineCaps.emplace_back(0, 0);
    return *this;
}

// Changes the line added last; with no line yet it does nothing.
ShapeBuilder &ShapeBuilder::caps(int startCap, int endCap) {
    if (!lineCaps.empty())
        lineCaps.back() = {startCap, endCap};
    return *this;
}

ShapeBuilder &ShapeBuilder::style(int fill0, int fill1, int line) {
    records.push_back({Record::Style, fill0, fill1, line, 0});
    return *this;
}

// Keeps the absolute position, unlike the edges below, and sets the pen they are measured from.
ShapeBuilder &ShapeBuilder::moveTo(int x, int y) {
    records.push_back({Record::Move, x, y, 0, 0});
    m_x = x;
    m_y = y;
    return *this;
}

ShapeBuilder &ShapeBuilder::lineTo(int x, int y) {
    records.push_back({Record::Line, x - m_x, y - m_y, 0, 0});
    m_x = x;
    m_y = y;
    return *this;
}

// The control point is stored relative to the pen and the end point relative to the control point.
// From (0, 0), curveTo(400, -200, 800, 0) stores (400, -200) and (400, 200).
ShapeBuilder &ShapeBuilder::curveTo(int cx, int cy, int x, int y) {
    records.push_back({Record::Curve, cx - m_x, cy - m_y, x - cx, y - cy});
    m_x = x;
    m_y = y;
    return *this;
}

// Runs clockwise on a y-down plane, so the inside lies to the right of each edge; that is the side
// the second fill number paints.
ShapeBuilder &ShapeBuilder::rect(const QRect &r, int fill) {
    style(0, fill, 0);
    moveTo(r.left(), r.top());
    lineTo(r.right() + 1, r.top());
    lineTo(r.right() + 1, r.bottom() + 1);
    lineTo(r.left(), r.bottom() + 1);
    lineTo(r.left(), r.top());
    return *this;
}

QByteArray ShapeBuilder::fillArray(int version) const {
    Bits b;
    // The count is a single byte and 255 announces a longer form, so a shape must stay below 255
    // fills.
    b.u8(int(fills.size()));
    for (const Fill &f : fills) {
        b.u8(f.type);
        if (f.type == 0x00) {
            // Colours carry alpha from version 3 on; before that it is dropped.
            version >= 3 ? b.rgba(f.color) : b.rgb(f.color);
        } else if (f.type == 0x10 || f.type == 0x12) {
            b.matrix(f.matrix);
            // Spread, interpolation and stop count fill exactly one byte. Four bits hold at most
            // 15 stops.
            b.ub(quint32(f.spread), 2);
            b.ub(0, 2);
            b.ub(quint32(f.stops.size()), 4);
            for (const Stop &s : f.stops) {
                b.u8(s.ratio);
                version >= 3 ? b.rgba(s.color) : b.rgb(s.color);
            }
        } else {
            b.u16(f.bitmapId);
            b.matrix(f.matrix);
        }
    }
    return b.data();
}

QByteArray ShapeBuilder::lineArray(int version) const {
    Bits b;
    b.u8(int(lines.size()));
    for (size_t i = 0; i < lines.size(); ++i) {
        const auto &[width, color] = lines[i];
        b.u16(width);
        if (version >= 4) {
            // LINESTYLE2: start cap, round join, no fill, no scale flags, no hinting, end cap.
            b.ub(quint32(lineCaps[i].first), 2);
            b.ub(0, 2);
            b.ub(0, 10);
            b.ub(quint32(lineCaps[i].second), 2);
        }
        version >= 3 ? b.rgba(color) : b.rgb(color);
    }
    return b.data();
}

QByteArray ShapeBuilder::shapeRecords(bool withBits) const {
    Bits b;
    constexpr int fillBits = 4, lineBits = 4;
    if (withBits) {
        b.ub(fillBits, 4);
        b.ub(lineBits, 4);
    }
    for (const Record &r : records) {
        switch (r.kind) {
        case Record::Style:
            b.ub(0, 1);
            // The flags announce a line and both fills. All three numbers are written each time,
            // in the order first fill, second fill, line.
            b.ub(0x08 | 0x04 | 0x02, 5);
            b.ub(quint32(r.a), fillBits);
            b.ub(quint32(r.b), fillBits);
            b.ub(quint32(r.c), lineBits);
            break;
        case Record::Move: {
            b.ub(0, 1);
            b.ub(0x01, 5);
            const int n = std::max(signedBits(r.a), signedBits(r.b));
            b.ub(quint32(n), 5);
            b.sb(r.a, n);
            b.sb(r.b, n);
            break;
        }
        case Record::Line: {
            // The width is stored less 2 in four bits, so it runs from 2 to 17. An edge of (0,
            // 600) needs 11 bits and stores 9. Deltas must stay within -65536 to 65535.
            const int n = std::max({2, signedBits(r.a), signedBits(r.b)});
            b.ub(1, 1);
            b.ub(1, 1);
            b.ub(quint32(n - 2), 4);
            // Marks a general line with both deltas, so horizontal and vertical edges need no
            // special form.
            b.ub(1, 1);
            b.sb(r.a, n);
            b.sb(r.b, n);
            break;
        }
        case Record::Curve: {
            const int n = std::max({2, signedBits(r.a), signedBits(r.b), signedBits(r.c), signedBits(r.d)});
            b.ub(1, 1);
            b.ub(0, 1);
            b.ub(quint32(n - 2), 4);
            b.sb(r.a, n);
            b.sb(r.b, n);
            b.sb(r.c, n);
            b.sb(r.d, n);
            break;
        }
        }
    }
    // Six zero bits, a non-edge record without flags, end the list.
    b.ub(0, 6);
    return b.data();
}

QByteArray ShapeBuilder::define(int id, int version) const {
    Bits b;
    b.u16(id);
    // The bounds are fixed at 100 by 100 pixels and aren't measured from the edges.
    b.rect(QRect(0, 0, 2000, 2000));
    // Version 4 adds a second rectangle, for the edges without their strokes, and a byte of flags.
    if (version == 4) {
        b.rect(QRect(0, 0, 2000, 2000));
        b.u8(0);
    }
    b.bytes(fillArray(version));
    b.bytes(lineArray(version));
    b.bytes(shapeRecords());
    const int code = version == 1 ? 2 : version == 2 ? 22 : version == 3 ? 32 : 83;
    return tag(code, b.data());
}

QByteArray defineShape(int id, const ShapeBuilder &shape, int version) {
    return shape.define(id, version);
}

// Takes only the edge records of the two builders; their own fills and lines are ignored in favour
// of one solid fill that goes from startColor to endColor. The edges are paired by position, so
// both shapes need matching records.
QByteArray defineMorphShape(int id, const ShapeBuilder &start, const ShapeBuilder &end,
                            const QColor &startColor, const QColor &endColor) {
    Bits styles;
    styles.u8(1);
    styles.u8(0x00);
    styles.rgba(startColor);
    styles.rgba(endColor);
    styles.u8(0); // no lines
    const QByteArray startEdges = start.shapeRecords();
    // The end shape: positions only, so its style records are dropped.
    ShapeBuilder endOnly;
    for (const auto &r : end.records)
        if (r.kind != ShapeBuilder::Record::Style)
            endOnly.records.push_back(r);
    const QByteArray endEdges = endOnly.shapeRecords();
    Bits b;
    b.u16(id);
    b.rect(QRect(0, 0, 2000, 2000));
    b.rect(QRect(0, 0, 2000, 2000));
    const QByteArray s = styles.data();
    // The offset leads to the end edges, counted from just after this field. The styles take 11
    // bytes, so it is 11 plus the length of the start edges.
    b.u32(quint32(s.size() + startEdges.size()));
    b.bytes(s);
    b.bytes(startEdges);
    b.bytes(endEdges);
    return tag(46, b.data());
}

namespace {

// The flags tell a reader which optional fields follow, so the writes below must match them and
// keep this order. A negative characterId leaves the id out; together with move, that changes the
// object already at the depth.
QByteArray placeBody(const Place &p, bool three) {
    Bits b;
    int flags = 0;
    if (p.move)
        flags |= 0x01;
    if (p.characterId >= 0)
        flags |= 0x02;
    if (p.matrix)
        flags |= 0x04;
    if (p.colorMult)
        flags |= 0x08;
    if (p.ratio)
        flags |= 0x10;
    if (p.clipDepth)
        flags |= 0x40;
    b.u8(flags);
    if (three)
        b.u8(0x01 | 0x02); // a filter list and a blend mode, to be read past
    b.u16(p.depth);
    if (p.characterId >= 0)
        b.u16(p.characterId);
    if (p.matrix)
        b.matrix(*p.matrix);
    if (p.colorMult)
        b.cxform((*p.colorMult)[0], (*p.colorMult)[1], (*p.colorMult)[2], (*p.colorMult)[3]);
    if (p.ratio)
        b.u16(*p.ratio);
    if (p.clipDepth)
        b.u16(*p.clipDepth);
    if (three) {
        b.u8(1); // one filter: a blur
        b.u8(1);
        // The blur is 4.0 in each direction as 16.16 fixed point; the next byte holds one pass in
        // its upper five bits.
        b.u32(0x40000);
        b.u32(0x40000);
        b.u8(1 << 3);
        b.u8(3); // multiply
    }
    return b.data();
}

} // namespace

QByteArray placeObject2(const Place &p) {
    return tag(26, placeBody(p, false));
}
// Replaces a file of the same name and returns its path, or an empty string if opening or writing
// fails. The folder must exist already.
QString writeMovie(const QString &folder, const QString &name, const QByteArray &bytes) {
    const QString path = QDir(folder).filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return path;
}

QByteArray place(int depth, int id, std::optional<QTransform> m) {
    Place p;
    p.depth = depth;
    p.characterId = id;
    p.matrix = m;
    return placeObject2(p);
}

QByteArray placeObject3(const Place &p) {
    return tag(70, placeBody(p, true));
}

QByteArray removeObject2(int depth) {
    Bits b;
    b.u16(depth);
    return tag(28, b.data());
}

QByteArray showFrame() {
    return tag(1, {});
}

QByteArray frameLabel(const QString &name) {
    Bits b;
    b.str(name);
    return tag(43, b.data());
}

QByteArray doAction(const QList<QPair<int, QByteArray>> &actions) {
    Bits b;
    for (const auto &[code, payload] : actions) {
        b.u8(code);
        // Only codes from 0x80 up carry a length and data. For a lower code the payload is
        // ignored, since a reader would take its bytes for further actions.
        if (code >= 0x80) {
            b.u16(int(payload.size()));
            b.bytes(payload);
        }
    }
    b.u8(0);
    return tag(12, b.data());
}

QByteArray defineSprite(int id, int frameCount, const QList<QByteArray> &tags) {
    Bits b;
    b.u16(id);
    b.u16(frameCount);
    for (const QByteArray &t : tags)
        b.bytes(t);
    // A sprite holds a tag list of its own, which needs its own end tag apart from the movie's.
    b.bytes(tag(0, {}));
    return tag(39, b.data());
}

// Passes the packed data through unchanged, so the caller answers for its matching the format and
// size.
QByteArray defineBitsLosslessRaw(int id, int format, int width, int height, const QByteArray &zlibData,
                                 bool withAlpha) {
    Bits b;
    b.u16(id);
    b.u8(format);
    b.u16(width);
    b.u16(height);
    b.bytes(zlibData);
    return tag(withAlpha ? 36 : 20, b.data());
}

QByteArray defineBitsLossless(int id, const QImage &source, bool withAlpha) {
    // The alpha form stores colours already multiplied by alpha: white at alpha 128 becomes four
    // bytes of 128.
    const QImage image = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QByteArray raw;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            // Each pixel is four bytes, alpha first, so rows need no padding. Without alpha the
            // first byte is just filler.
            raw.append(char(withAlpha ? qAlpha(c) : 0xFF));
            raw.append(char(qRed(c)));
            raw.append(char(qGreen(c)));
            raw.append(char(qBlue(c)));
        }
    QByteArray z(qsizetype(compressBound(uLong(raw.size()))), '\0');
    // Goes in as the room available, the worst case for this input, and comes back as the size
    // used, to which the buffer is then cut.
    uLongf zlen = uLongf(z.size());
    compress(reinterpret_cast<Bytef *>(z.data()), &zlen, reinterpret_cast<const Bytef *>(raw.constData()),
             uLong(raw.size()));
    z.resize(qsizetype(zlen));
    return defineBitsLosslessRaw(id, 5, image.width(), image.height(), z, withAlpha);
}

QByteArray defineBitsJpeg2(int id, const QByteArray &jpeg) {
    Bits b;
    b.u16(id);
    b.bytes(jpeg);
    return tag(21, b.data());
}

QByteArray defineFont3(int id, const QList<ShapeBuilder> &glyphs) {
    QList<QByteArray> shapes;
    for (const ShapeBuilder &g : glyphs)
        shapes.append(g.shapeRecords());
    Bits b;
    b.u16(id);
    b.u8(0x08); // wide offsets
    b.u8(1);
    b.u8(1);
    b.u8('F');
    b.u16(int(shapes.size()));
    // Offsets count from the start of the offset table, which has four bytes per glyph and four
    // for the code table's offset. With two glyphs the first shape starts at 12. Each shape is
    // padded to whole bytes, so adding up the sizes works.
    quint32 offset = quint32(4 * shapes.size() + 4);
    for (const QByteArray &s : shapes) {
        b.u32(offset);
        offset += quint32(s.size());
    }
    b.u32(offset); // code table offset
    for (const QByteArray &s : shapes)
        b.bytes(s);
    // Glyphs get the codes A, B, C and so on, in list order.
    for (int i = 0; i < shapes.size(); ++i)
        b.u16('A' + i);
    return tag(75, b.data());
}

// Writes one run of text with the same advance after each glyph. The glyphs are positions in the
// font's list, not character codes, and must fit 8 bits; the run's length has to fit one byte.
QByteArray defineText(int id, int fontId, int height, const QColor &color, const QList<int> &glyphs, int x,
                      int y, int advance) {
    Bits b;
    b.u16(id);
    b.rect(QRect(0, 0, 2000, 2000));
    b.matrix(QTransform());
    const int glyphBits = 8, advanceBits = std::max(2, signedBits(advance));
    b.u8(glyphBits);
    b.u8(advanceBits);
    // The top bit marks a text record; the others announce font, colour, y and x, though x is
    // written before y.
    b.u8(0x80 | 0x08 | 0x04 | 0x02 | 0x01);
    b.u16(fontId);
    b.rgb(color);
    b.u16(x);
    b.u16(y);
    b.u16(height);
    b.u8(int(glyphs.size()));
    for (int g : glyphs) {
        b.ub(quint32(g), glyphBits);
        b.sb(advance, advanceBits);
    }
    b.align();
    // A zero byte ends the text records.
    b.u8(0);
    return tag(11, b.data());
}

// Makes a movie whose load grows with shapes times frames, since each frame moves every shape. The
// size must not be empty, because positions are taken modulo width and height.
QByteArray busyMovie(int shapes, int frames, const QSize &pixels) {
    QList<QByteArray> tags;
    const int w = pixels.width() * 20, h = pixels.height() * 20;
    for (int i = 0; i < shapes; ++i) {
        ShapeBuilder s;
        s.solid(QColor::fromHsv((i * 37) % 360, 200, 220, 200)).line(20, Qt::black);
        s.style(0, 1, 1)
            .moveTo(0, 0)
            .curveTo(400, -200, 800, 0)
            .lineTo(800, 600)
            .curveTo(400, 800, 0, 600)
            .lineTo(0, 0);
        // Version 3 is needed to keep the fill's alpha of 200.
        tags.append(s.define(i + 1, 3));
    }
    for (int f = 0; f < frames; ++f) {
        for (int i = 0; i < shapes; ++i) {
            Place p;
            p.depth = i + 1;
            // The first frame places shape i under id and depth i + 1; later frames send only a
            // new matrix for that depth.
            p.move = f > 0;
            p.characterId = f == 0 ? i + 1 : -1;
            QTransform m;
            // Spreads the shapes and shifts them a little per frame. In a movie of 100 by 100
            // pixels, shape 2 in frame 1 lands at x = (1994 + 40) % 2000 = 34 and y = 1251. The
            // rotation acts before the shift, so each shape turns about its own origin.
            m.translate((i * 997 + f * 40) % w, (i * 613 + f * 25) % h);
            m.rotate((i * 13 + f * 3) % 360);
            p.matrix = m;
            tags.append(placeObject2(p));
        }
        tags.append(showFrame());
    }
    return movieBytes(pixels, tags, frames);
}

} // namespace swftest
