// Writes the fuzzers' seed corpus: small movies and key stores built by the fixture writers.
#include "platform/RegistryStore.h"
#include "support/SwfShapes.h"
#include "support/SwfWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <cstdio>

using namespace swftest;
using testsupport::SwfWriter;

namespace {

// Creates the folder if needed. A failed write is only reported, so the remaining seeds are still
// written.
void write(const QString &folder, const QString &name, const QByteArray &bytes) {
    QDir().mkpath(folder);
    QFile file(folder + QLatin1Char('/') + name);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
}

ShapeBuilder box(const QRect &twips, const QColor &c) {
    ShapeBuilder s;
    s.solid(c).rect(twips, 1);
    return s;
}

// Each entry is a file name without its suffix and the movie's bytes, one movie per feature. The
// busy movie has to stay first because main() repacks the first entry into the compressed
// containers.
QList<QPair<QString, QByteArray>> movies() {
    const QSize size(100, 100);
    const QColor red(Qt::red), blue(Qt::blue);
    QList<QPair<QString, QByteArray>> out;
    out.append({"busy", busyMovie(12, 3, QSize(64, 48))});
    // The last argument is the frame count and matches the number of showFrame() tags in the list.
    out.append(
        {"box", movieBytes(size, {box({0, 0, 1000, 1000}, red).define(1), place(1, 1), showFrame()}, 1)});
    ShapeBuilder gradient;
    gradient.linear(QTransform::fromScale(0.05, 0.05), {{0, red}, {255, blue}}).line(40, Qt::black);
    // The outline mixes straight and curved edges and returns to its starting point, so the filled
    // area is closed.
    gradient.style(0, 1, 1).moveTo(0, 0).lineTo(2000, 0).curveTo(2000, 2000, 0, 2000).lineTo(0, 0);
    out.append({"gradient", movieBytes(size, {gradient.define(1, 4), place(1, 1), showFrame()}, 1)});
    // Names no character, only a move, so it changes the object already placed: 1000 twips shift
    // it 50 pixels to the right.
    Place moveRight;
    moveRight.move = true;
    moveRight.matrix = QTransform::fromTranslate(1000, 0);
    // Definitions come before their use: box 1, then sprite 2, which places it. The sprite has two
    // frames inside a one-frame movie, so its timeline differs from the main one.
    out.append(
        {"sprite",
         movieBytes(size,
                    {box({0, 0, 500, 500}, red).define(1),
                     defineSprite(2, 2, {place(1, 1), showFrame(), placeObject2(moveRight), showFrame()}),
                     place(1, 2), showFrame()},
                    1)});
    Place mask;
    mask.depth = 1;
    mask.characterId = 1;
    // The shape at depth 1 isn't drawn but clips the depths above it up to 2, where the same box
    // is placed again as the visible content.
    mask.clipDepth = 2;
    out.append({"mask", movieBytes(size,
                                   {box({0, 0, 1000, 1000}, red).define(1), placeObject2(mask), place(2, 1),
                                    showFrame()},
                                   1)});
    ShapeBuilder glyph;
    // DefineFont3 glyphs use an em of 1024 * 20 = 20480 units with y pointing down, so this square
    // fills one em and stands on the baseline.
    glyph.rect({0, -20480, 20480, 20480}, 1);
    // Text 4 refers to font 3, so the font is defined first, and only the text is placed.
    out.append(
        {"text", movieBytes(size,
                            {defineFont3(3, {glyph}), defineText(4, 3, 1000, blue, {0}, 500, 1500, 1000),
                             place(1, 4), showFrame()},
                            1)});
    QImage image(4, 4, QImage::Format_ARGB32);
    // An alpha of 200 makes the pixels translucent, so the bitmap's alpha channel matters.
    image.fill(QColor(0, 128, 0, 200));
    ShapeBuilder bitmap;
    // The scale of 20 makes a bitmap pixel 20 twips, or one stage pixel, so the 4 by 4 image
    // exactly covers the 80-twip square.
    bitmap.bitmap(7, QTransform::fromScale(20, 20)).style(0, 1, 0).rect({0, 0, 80, 80}, 1);
    out.append(
        {"bitmap",
         movieBytes(size, {defineBitsLossless(7, image, true), bitmap.define(1), place(1, 1), showFrame()},
                    1)});
    // Both ends are boxes of the same size, so their edges pair up one to one while position and
    // colour change.
    out.append({"morph", movieBytes(size,
                                    {defineMorphShape(1, box({0, 0, 1000, 2000}, red),
                                                      box({1000, 0, 1000, 2000}, red), red, blue),
                                     place(1, 1), showFrame()},
                                    1)});
    // The payload's length is given because it contains a zero byte. Nothing is ever placed at
    // depth 1, so the removal meets an empty depth.
    out.append({"actions", movieBytes(size,
                                      {doAction({{0x07, {}}, {0x81, QByteArray("\x01\x00", 2)}}),
                                       frameLabel("a"), showFrame(), removeObject2(1), showFrame()},
                                      2)});
    return out;
}

} // namespace

int main(int argc, char **argv) {
    // A core application is enough here, as QImage works without a GUI application.
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s SEED_FOLDER\n", argv[0]);
        return 2;
    }
    const QString top = QString::fromLocal8Bit(argv[1]);

    const QList<QPair<QString, QByteArray>> all = movies();
    for (const auto &[name, bytes] : all) {
        // The same movies seed both movie fuzzers, each from its own folder.
        write(top + "/render", name + ".swf", bytes);
        write(top + "/swfreader", name + ".swf", bytes);
    }
    // Drops the 8-byte prefix, since wrap() is given the body alone. This relies on the first
    // movie being uncompressed.
    const QByteArray body = all.first().second.mid(8);
    for (auto container : {SwfWriter::Container::Cws, SwfWriter::Container::Zws}) {
        const QByteArray packed = SwfWriter::wrap(container, 10, quint32(body.size() + 8), body);
        const QString name = container == SwfWriter::Container::Cws ? "cws" : "zws";
        write(top + "/swfreader", name + ".swf", packed);
        write(top + "/render", name + ".swf", packed);
    }
    // Cut off after 20 bytes to start the reader on incomplete input. It goes to the reader's
    // folder only.
    write(top + "/swfreader", "truncated.swf",
          SwfWriter().setBackgroundColor(Qt::green).showFrame(2).end().setTruncateTo(20).build());

    platform::RegistryStore store;
    // Covers four value types and an unnamed value, which in the registry is the key's default.
    // The binary data have explicit lengths because they contain zero bytes.
    platform::RegistryKey key{
        QStringLiteral(".swf"),
        {{QString(), platform::RegType::String, "ShockwaveFlash.ShockwaveFlash"},
         {QStringLiteral("Content Type"), platform::RegType::ExpandString, "application/x-shockwave-flash"},
         {QStringLiteral("n"), platform::RegType::DWord, QByteArray("\x01\x00\x00\x00", 4)},
         {QStringLiteral("b"), platform::RegType::Binary, QByteArray("\x00\xff", 2)}}};
    store.ensureRoot(QStringLiteral("HKEY_CLASSES_ROOT")).keys.append(key);
    store.ensureRoot(QStringLiteral("HKEY_CLASSES_ROOT"))
        .keys.append({QStringLiteral("ShockwaveFlash.ShockwaveFlash\\shell\\open\\command"),
                      {{QString(), platform::RegType::String, "quillow \"%1\""}}});
    write(top + "/registrystore", "store.json", platform::serializeRegistryStore(store));
    // A store without any roots gives the fuzzer the smallest document the writer produces.
    write(top + "/registrystore", "empty.json", platform::serializeRegistryStore({}));
    return 0;
}
