#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <QRect>
#include <QString>
#include <QTransform>
#include <array>
#include <optional>
#include <vector>

// Builders for the drawing tags of .swf fixtures. Coordinates are twips (20 to a pixel).
namespace swftest {

// Big-endian bit fields and little-endian bytes, as tag bodies store them.
class Bits {
public:
    void ub(quint32 value, int bits);
    void sb(qint32 value, int bits) { ub(quint32(value), bits); }
    void align();
    void u8(int v);
    void u16(int v);
    void u32(quint32 v);
    void str(const QString &s);
    void bytes(const QByteArray &b);
    void rgb(const QColor &c);
    void rgba(const QColor &c);
    void rect(const QRect &twips);
    void matrix(const QTransform &m);
    void cxform(double mr, double mg, double mb, double ma, int ar = 0, int ag = 0, int ab = 0, int aa = 0);
    QByteArray data();

private:
    QByteArray m_data;
    int m_bit = 0;
};

// Bits needed to hold v as a signed field.
int signedBits(qint64 v);

QByteArray tag(int code, const QByteArray &body);
// A plain (FWS) movie of the given size in pixels; an End tag is appended.
QByteArray movieBytes(const QSize &pixels, const QList<QByteArray> &tags, int frameCount, int version = 10);
// Writes a movie into folder under name and returns its path; empty when it cannot be written.
QString writeMovie(const QString &folder, const QString &name, const QByteArray &bytes);

struct Stop {
    int ratio;
    QColor color;
};

// A shape's styles and records, written as DefineShape 1 to 4.
class ShapeBuilder {
public:
    ShapeBuilder &solid(const QColor &c);
    ShapeBuilder &linear(const QTransform &m, const std::vector<Stop> &stops, int spread = 0);
    ShapeBuilder &radial(const QTransform &m, const std::vector<Stop> &stops);
    ShapeBuilder &bitmap(int bitmapId, const QTransform &m, int type = 0x41);
    ShapeBuilder &line(int width, const QColor &c);
    // Start and end cap of the last line (0 round, 1 none, 2 square); written by DefineShape4 only.
    ShapeBuilder &caps(int startCap, int endCap);
    ShapeBuilder &style(int fill0, int fill1, int line);
    ShapeBuilder &moveTo(int x, int y);
    ShapeBuilder &lineTo(int x, int y);
    ShapeBuilder &curveTo(int cx, int cy, int x, int y);
    // A closed rectangle with the fill on its right-hand side.
    ShapeBuilder &rect(const QRect &r, int fill);

    QByteArray define(int id, int version = 3) const;
    // The records alone (SHAPE), for glyphs and morph shapes.
    QByteArray shapeRecords(bool withBits = true) const;
    QByteArray fillArray(int version) const;
    QByteArray lineArray(int version) const;

    struct Fill {
        int type = 0;
        QColor color;
        QTransform matrix;
        std::vector<Stop> stops;
        int spread = 0;
        int bitmapId = 0;
    };
    struct Record {
        enum Kind { Style, Move, Line, Curve } kind;
        int a = 0, b = 0, c = 0, d = 0;
    };
    std::vector<Fill> fills;
    std::vector<std::pair<int, QColor>> lines;
    std::vector<std::pair<int, int>> lineCaps; // per line
    std::vector<Record> records;

private:
    int m_x = 0, m_y = 0;
};

QByteArray defineShape(int id, const ShapeBuilder &shape, int version = 3);
// A DefineMorphShape with solid fills: start and end have the same records, other positions.
QByteArray defineMorphShape(int id, const ShapeBuilder &start, const ShapeBuilder &end,
                            const QColor &startColor, const QColor &endColor);

struct Place {
    int depth = 1;
    int characterId = -1;
    bool move = false;
    std::optional<QTransform> matrix;
    std::optional<std::array<double, 4>> colorMult;
    std::optional<int> ratio;
    std::optional<int> clipDepth;
};
QByteArray placeObject2(const Place &p);
QByteArray placeObject3(const Place &p);
// PlaceObject2 of a character at a depth, with an optional matrix.
QByteArray place(int depth, int id, std::optional<QTransform> m = {});
QByteArray removeObject2(int depth);
QByteArray showFrame();
QByteArray frameLabel(const QString &name);
// Action bytes: each entry a code with its payload (codes from 0x80 get a length).
QByteArray doAction(const QList<QPair<int, QByteArray>> &actions);
QByteArray defineSprite(int id, int frameCount, const QList<QByteArray> &tags);
QByteArray defineBitsLossless(int id, const QImage &image, bool withAlpha);
QByteArray defineBitsLosslessRaw(int id, int format, int width, int height, const QByteArray &zlibData,
                                 bool withAlpha);
QByteArray defineBitsJpeg2(int id, const QByteArray &jpeg);
// A DefineFont3 of the given glyphs (records in the 20480 em square) and a DefineText of them.
QByteArray defineFont3(int id, const QList<ShapeBuilder> &glyphs);
QByteArray defineText(int id, int fontId, int height, const QColor &color, const QList<int> &glyphs, int x,
                      int y, int advance);

// A movie with many shapes moving over many frames, for the drawing benchmark.
QByteArray busyMovie(int shapes, int frames, const QSize &pixels = QSize(550, 400));

} // namespace swftest
