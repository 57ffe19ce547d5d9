/*
 * Builds small SWF movies in memory and checks what the player makes of them: the colour of a
 * pixel, the frame reached, and whether it still plays. load() parses the bytes into a movie and
 * gives it a player; the test moves the player with showFrame() and tick(), and paint() draws the
 * result through a FlashStage into an image. Tests of FlashControl and MovieLoader write the movie
 * to a temporary folder instead and wait for a signal, because loading finishes later. Shapes are
 * measured in twips, so on the 100 x 100 stage twip 1000 is pixel 50.
 */
#include "support/SwfShapes.h"

#include "movie/FlashWidget.h"
#include "movie/MovieLoader.h"
#include "movie/MoviePlayer.h"
#include "movie/SwfReader.h"

#include <QBuffer>
#include <QImageReader>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace swftest;

namespace {

const QSize kSize(100, 100); // 2000 twips: 20 twips a pixel

// The rectangle is x, y, width and height, so {200, 200, 1600, 1600} covers pixels 10 to 90. The 1
// picks the fill that solid() has just added; fill numbers start at one.
ShapeBuilder box(const QRect &twips, const QColor &c) {
    ShapeBuilder s;
    s.solid(c).rect(twips, 1);
    return s;
}

QByteArray jpeg(const QImage &image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Quality 95 keeps the colour loss small enough for the tolerance that pixels() allows.
    image.save(&buffer, "JPEG", 95);
    return bytes;
}

QImage halves(const QColor &left, const QColor &right, int size) {
    QImage img(size, size, QImage::Format_RGB32);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            img.setPixel(x, y, (x < size / 2 ? left : right).rgb());
    return img;
}

QByteArray zlib(const QByteArray &raw) {
    // qCompress() puts a four-byte length ahead of the zlib stream; SWF data has the bare stream,
    // so those bytes are dropped.
    return qCompress(raw).mid(4);
}

QByteArray singleFrame(const QList<QByteArray> &tags) {
    QList<QByteArray> all = tags;
    // A frame ends at its ShowFrame tag, so it has to come after everything the frame places.
    all.append(showFrame());
    return movieBytes(kSize, all, 1);
}

// The stage and the player work from the same movie, so load() creates the pair and paint() hands
// both over.
struct Rendered {
    std::shared_ptr<const movie::Movie> movie;
    std::shared_ptr<movie::MoviePlayer> player;
};

Rendered load(const QByteArray &swf) {
    Rendered r;
    r.movie = std::make_shared<const movie::Movie>(movie::SwfReader::read(swf));
    r.player = std::make_shared<movie::MoviePlayer>(r.movie);
    return r;
}

// Draws through the stage's own paint event.
QImage paint(const Rendered &r) {
    movie::FlashStage stage;
    // The same size as the movie, so one stage pixel is one movie pixel and the coordinates in the
    // tables can be used directly.
    stage.resize(kSize);
    stage.setMovie(r.movie);
    stage.setPlayer(r.player);
    QImage image(kSize, QImage::Format_ARGB32);
    // Starting transparent means that a white pixel in the result was painted during render() and
    // was not there before.
    image.fill(Qt::transparent);
    stage.render(&image);
    return image;
}

bool near(const QColor &a, const QColor &b, int tolerance) {
    // Compares each channel by itself and leaves out alpha.
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

QByteArray gotoFrame(int frame) {
    // The frame number goes low byte first, as SWF stores it: frame 3 becomes 03 00.
    QByteArray b;
    b.append(char(frame & 0xFF));
    b.append(char(frame >> 8));
    return b;
}

} // namespace

// pixels and actions are driven by tables. The slots after them need what a row cannot hold: a
// real control, a file to load, a running clock or a stage of another shape.
class TestRender : public QObject {
    Q_OBJECT
private slots:
    void jpegPluginPresent();
    void pixels_data();
    void pixels();
    void actions_data();
    void actions();
    void stopActionHaltsTheControl();
    void stageKeepsAspectRatio();
    void spriteAnimatesWhileStopped();
    void loaderReadsTheDefinitions();
};

// Qt reads JPEG through a plugin. If it is missing, this test names the cause, where the JPEG rows
// below would just show wrong pixels.
void TestRender::jpegPluginPresent() {
    QVERIFY(QImageReader::supportedImageFormats().contains("jpeg"));
}

void TestRender::pixels_data() {
    QTest::addColumn<QByteArray>("swf");
    QTest::addColumn<QList<int>>("frames"); // shown in order
    QTest::addColumn<int>("ticks");         // sprite clock ticks afterwards
    QTest::addColumn<QPoint>("pixel");
    QTest::addColumn<QColor>("expected");

    const QColor red(255, 0, 0), blue(0, 0, 255), white(255, 255, 255), green(0, 255, 0);
    const QList<int> first{0};

    const QByteArray rect = singleFrame({box({200, 200, 1600, 1600}, red).define(1), place(1, 1)});
    QTest::newRow("solid rectangle inside") << rect << first << 0 << QPoint(50, 50) << red;
    QTest::newRow("solid rectangle outside") << rect << first << 0 << QPoint(5, 5) << white;
    // The same box must look alike whichever of these shape versions carries it.
    for (int version : {1, 2, 4}) {
        QTest::addRow("DefineShape%d", version)
            << singleFrame({box({200, 200, 1600, 1600}, red).define(1, version), place(1, 1)}) << first << 0
            << QPoint(50, 50) << red;
    }

    // The top of the curve, halfway along, is at 0.25 * 1000 + 0.5 * -600 + 0.25 * 1000 = 200
    // twips, which is pixel 10, so (50, 20) lies in the fill. At x 20 the curve is no higher than
    // y 32.5, so (20, 20) lies above it and stays white.
    ShapeBuilder curve;
    curve.solid(blue).style(0, 1, 0).moveTo(1800, 1000).lineTo(200, 1000).curveTo(1000, -600, 1800, 1000);
    const QByteArray curved = singleFrame({curve.define(1), place(1, 1)});
    QTest::newRow("curve bulge") << curved << first << 0 << QPoint(50, 20) << blue;
    QTest::newRow("curve outside the bulge, inside its control triangle")
        << curved << first << 0 << QPoint(20, 20) << white;

    // SWF defines gradients on a square 32768 units wide around the origin. QTransform applies the
    // later call first, so the square is scaled to 2000 twips and then moved by 1000: its left
    // edge, -16384, becomes -1000 and then 0.
    QTransform square;
    square.translate(1000, 1000);
    square.scale(2000 / 32768.0, 2000 / 32768.0);
    ShapeBuilder lin;
    lin.linear(square, {{0, red}, {255, blue}}).rect({0, 0, 2000, 2000}, 1);
    const QByteArray linear = singleFrame({lin.define(1), place(1, 1)});
    QTest::newRow("linear start") << linear << first << 0 << QPoint(1, 50) << red;
    QTest::newRow("linear middle") << linear << first << 0 << QPoint(50, 50) << QColor(128, 0, 127);
    QTest::newRow("linear end") << linear << first << 0 << QPoint(98, 50) << blue;

    ShapeBuilder rad;
    rad.radial(square, {{0, green}, {255, Qt::black}}).rect({0, 0, 2000, 2000}, 1);
    const QByteArray radial = singleFrame({rad.define(1), place(1, 1)});
    QTest::newRow("radial centre") << radial << first << 0 << QPoint(50, 50) << green;
    // The radius is 50 pixels, so (75, 50) is halfway out and has half the green.
    QTest::newRow("radial middle") << radial << first << 0 << QPoint(75, 50) << QColor(0, 128, 0);
    // About 49 pixels from the centre, so a few percent of the green are left; the tolerance
    // covers the rest.
    QTest::newRow("radial rim") << radial << first << 0 << QPoint(50, 1) << QColor(0, 10, 0);

    ShapeBuilder stroke;
    stroke.line(100, blue).style(0, 0, 1).moveTo(0, 1000).lineTo(2000, 1000);
    const QByteArray line = singleFrame({stroke.define(1), place(1, 1)});
    QTest::newRow("line on") << line << first << 0 << QPoint(50, 50) << blue;
    QTest::newRow("line off") << line << first << 0 << QPoint(50, 40) << white;

    // A 20-pixel line from x 25 to 75: caps reach 10 pixels past each end.
    auto capped = [&](int startCap, int endCap) {
        ShapeBuilder s;
        s.line(400, blue).caps(startCap, endCap).style(0, 0, 1).moveTo(500, 1000).lineTo(1500, 1000);
        return singleFrame({s.define(1, 4), place(1, 1)});
    };
    QTest::newRow("round start cap") << capped(0, 2) << first << 0 << QPoint(18, 50) << blue;
    // From the line's end at (25, 50) the middle of this pixel is 7.5 across and 8.5 up, about
    // 11.3 pixels away. A square cap would cover it, but a round one of radius 10 does not.
    QTest::newRow("round start cap is round") << capped(0, 2) << first << 0 << QPoint(17, 41) << white;
    // The mirror case: the middle of the pixel is 7.5 pixels from the end both ways, about 10.6 in
    // all, so a round cap would miss it and the square one covers it.
    QTest::newRow("square end cap") << capped(0, 2) << first << 0 << QPoint(82, 42) << blue;
    QTest::newRow("flat end cap") << capped(2, 1) << first << 0 << QPoint(80, 50) << white;
    QTest::newRow("square start cap") << capped(2, 1) << first << 0 << QPoint(18, 42) << blue;
    QTest::newRow("one cap for both ends") << capped(1, 1) << first << 0 << QPoint(80, 50) << white;

    QTransform pixels;
    pixels.scale(500, 500); // a 4 x 4 image over the whole stage
    ShapeBuilder bmp;
    // The fill finds its image by character id, so the 7 must match the id given to the image tag
    // in each movie that uses this shape.
    bmp.bitmap(7, pixels, 0x43).rect({0, 0, 2000, 2000}, 1);
    const QByteArray lossless =
        singleFrame({defineBitsLossless(7, halves(red, green, 4), true), bmp.define(1), place(1, 1)});
    QTest::newRow("lossless left") << lossless << first << 0 << QPoint(10, 50) << red;
    QTest::newRow("lossless right") << lossless << first << 0 << QPoint(90, 50) << green;
    ShapeBuilder onePixel;
    onePixel.bitmap(7, QTransform::fromScale(2000, 2000), 0x43).rect({0, 0, 2000, 2000}, 1);
    // The one pixel takes two bytes, 0x7C00, which sets the five red bits and no others. Two more
    // bytes fill the row up to four, as the format requires.
    const QByteArray lossless15 =
        singleFrame({defineBitsLosslessRaw(7, 4, 1, 1, zlib(QByteArray("\x7C\x00\x00\x00", 4)), false),
                     onePixel.define(1), place(1, 1)});
    QTest::newRow("lossless 15-bit") << lossless15 << first << 0 << QPoint(50, 50) << red;

    // Clipped: a 4 x 4 image over the top-left quarter; outside it the edge pixels go on.
    ShapeBuilder clipped;
    // 250 twips are 12.5 pixels, so the image covers pixels 0 to 50 both ways. A point at x 90
    // takes the last column, green, and one at x 10 the first, red, however far down it is.
    clipped.bitmap(7, QTransform::fromScale(250, 250), 0x43).rect({0, 0, 2000, 2000}, 1);
    const QByteArray padded =
        singleFrame({defineBitsLossless(7, halves(red, green, 4), true), clipped.define(1), place(1, 1)});
    QTest::newRow("clipped bitmap inside") << padded << first << 0 << QPoint(10, 10) << red;
    QTest::newRow("clipped bitmap right edge goes on") << padded << first << 0 << QPoint(90, 10) << green;
    QTest::newRow("clipped bitmap bottom edge goes on") << padded << first << 0 << QPoint(10, 90) << red;
    QTest::newRow("clipped bitmap corner goes on") << padded << first << 0 << QPoint(90, 90) << green;

    QTransform jpegPixels;
    jpegPixels.scale(125, 125); // 16 x 16
    ShapeBuilder jbmp;
    jbmp.bitmap(7, jpegPixels, 0x41).rect({0, 0, 2000, 2000}, 1);
    // An end marker and a start marker stand ahead of the real image, as in some older SWF files;
    // the reader has to get past them to find the picture.
    const QByteArray jpegData = QByteArray("\xFF\xD9\xFF\xD8", 4) + jpeg(halves(blue, Qt::yellow, 16));
    const QByteArray jpegMovie = singleFrame({defineBitsJpeg2(7, jpegData), jbmp.define(1), place(1, 1)});
    QTest::newRow("jpeg left") << jpegMovie << first << 0 << QPoint(10, 50) << blue;
    QTest::newRow("jpeg right") << jpegMovie << first << 0 << QPoint(90, 50) << QColor(Qt::yellow);

    Bits jpeg4;
    jpeg4.u16(7);
    // Gives the length of the JPEG data, after which alpha data would follow. Here it takes up the
    // rest of the tag, so the image has no alpha.
    jpeg4.u32(quint32(jpegData.size()));
    jpeg4.u16(0x100); // deblocking strength, not applied
    jpeg4.bytes(jpegData);
    const QByteArray jpeg4Movie = singleFrame({tag(90, jpeg4.data()), jbmp.define(1), place(1, 1)});
    QTest::newRow("DefineBitsJPEG4 left") << jpeg4Movie << first << 0 << QPoint(10, 50) << blue;
    QTest::newRow("DefineBitsJPEG4 right")
        << jpeg4Movie << first << 0 << QPoint(90, 50) << QColor(Qt::yellow);

    const QByteArray morph =
        defineMorphShape(1, box({0, 0, 1000, 2000}, red), box({1000, 0, 1000, 2000}, red), red, blue);
    // The ratio runs from 0 for the start shape to 65535 for the end shape. At 32768 the box has
    // gone half of the way, from pixels 0-50 to 25-75, and its colour is half red, half blue; x 20
    // is then already outside it.
    auto morphAt = [&](int ratio) {
        Place p;
        p.characterId = 1;
        p.ratio = ratio;
        return singleFrame({morph, placeObject2(p)});
    };
    QTest::newRow("morph 0") << morphAt(0) << first << 0 << QPoint(25, 50) << red;
    QTest::newRow("morph 0 end area") << morphAt(0) << first << 0 << QPoint(75, 50) << white;
    QTest::newRow("morph half") << morphAt(32768) << first << 0 << QPoint(50, 50) << QColor(128, 0, 127);
    QTest::newRow("morph half edge") << morphAt(32768) << first << 0 << QPoint(20, 50) << white;
    QTest::newRow("morph 1") << morphAt(65535) << first << 0 << QPoint(75, 50) << blue;

    // The mask is the left half of the stage and clips up to depth 2. The red box at depth 2
    // therefore shows at x 25 but not at x 75. The copy at depth 3, moved down by 50 pixels, is
    // beyond the mask's reach and shows at (75, 75).
    Place mask;
    mask.characterId = 2;
    mask.clipDepth = 2;
    const QByteArray masked =
        singleFrame({box({0, 0, 2000, 2000}, red).define(1), box({0, 0, 1000, 2000}, blue).define(2),
                     placeObject2(mask), place(2, 1), place(3, 1, QTransform::fromTranslate(0, 1000))});
    QTest::newRow("mask inside") << masked << first << 0 << QPoint(25, 25) << red;
    QTest::newRow("mask outside") << masked << first << 0 << QPoint(75, 25) << white;
    QTest::newRow("above the mask's depths") << masked << first << 0 << QPoint(75, 75) << red;

    // With move set and no character id, the tag shifts the object already there: 1000 twips take
    // the box from pixel 12 to pixel 62. One tick reaches this second frame, and two ticks come
    // round to the first again.
    Place moveRight;
    moveRight.move = true;
    moveRight.matrix = QTransform::fromTranslate(1000, 0);
    const QByteArray sprite = singleFrame(
        {box({0, 0, 500, 500}, red).define(1),
         defineSprite(2, 2, {place(1, 1), showFrame(), placeObject2(moveRight), showFrame()}), place(1, 2)});
    QTest::newRow("sprite first frame") << sprite << first << 0 << QPoint(12, 12) << red;
    QTest::newRow("sprite moved: old place") << sprite << first << 1 << QPoint(12, 12) << white;
    QTest::newRow("sprite moved: new place") << sprite << first << 1 << QPoint(62, 12) << red;
    QTest::newRow("sprite loops") << sprite << first << 2 << QPoint(12, 12) << red;

    // The glyph fills a square of 20480 units above the baseline, the em size of DefineFont3. At a
    // text height of 1000 twips, set at x 500 with the baseline at y 1500, it covers pixels 25 to
    // 75 both ways.
    ShapeBuilder glyph;
    glyph.rect({0, -20480, 20480, 20480}, 1);
    const QByteArray text = singleFrame(
        {defineFont3(3, {glyph}), defineText(4, 3, 1000, blue, {0}, 500, 1500, 1000), place(1, 4)});
    QTest::newRow("text glyph") << text << first << 0 << QPoint(50, 50) << blue;
    QTest::newRow("text outside the glyph") << text << first << 0 << QPoint(10, 10) << white;

    // Objects stay on stage from one frame to the next until they are removed, so the second frame
    // has to take the red box away itself.
    const QByteArray twoFrames =
        movieBytes(kSize,
                   {box({0, 0, 2000, 2000}, red).define(1), box({0, 0, 2000, 2000}, blue).define(2),
                    place(1, 1), showFrame(), removeObject2(1), place(2, 2), showFrame()},
                   2);
    QTest::newRow("second frame") << twoFrames << QList<int>{0, 1} << 0 << QPoint(50, 50) << blue;
    // Going back must undo the second frame: the blue box, which is above in depth, has to go and
    // the removed red one has to return.
    QTest::newRow("back to the first") << twoFrames << QList<int>{0, 1, 0} << 0 << QPoint(50, 50) << red;

    Place three;
    three.characterId = 1;
    QTest::newRow("PlaceObject3 with filters")
        << singleFrame({box({0, 0, 2000, 2000}, red).define(1), placeObject3(three)}) << first << 0
        << QPoint(50, 50) << red;
    // Half of the red over the white background: red stays at 255, while green and blue become 0.5
    // * 0 + 0.5 * 255, about 128.
    Place faded;
    faded.characterId = 1;
    faded.colorMult = std::array<double, 4>{1, 1, 1, 0.5};
    QTest::newRow("colour transform alpha")
        << singleFrame({box({0, 0, 2000, 2000}, red).define(1), placeObject2(faded)}) << first << 0
        << QPoint(50, 50) << QColor(255, 128, 128);

    // Bad input: that object draws nothing, the rest still does.
    const QByteArray redRight = box({1000, 0, 1000, 2000}, red).define(1);
    QTest::newRow("undefined character")
        << singleFrame({redRight, place(1, 99), place(2, 1)}) << first << 0 << QPoint(75, 50) << red;
    ShapeBuilder badStyle;
    // The shape has one fill, so number 5 refers to nothing.
    badStyle.solid(blue).rect({0, 0, 1000, 2000}, 5);
    const QByteArray badStyleMovie = singleFrame({redRight, badStyle.define(2), place(1, 2), place(2, 1)});
    QTest::newRow("bad style index draws nothing") << badStyleMovie << first << 0 << QPoint(25, 50) << white;
    QTest::newRow("bad style index, next object") << badStyleMovie << first << 0 << QPoint(75, 50) << red;
    // Three ticks give the self-placement a chance to grow from frame to frame. It has to be cut
    // off while the red shape in the same sprite is still drawn.
    QTest::newRow("sprite placing itself")
        << singleFrame({redRight, defineSprite(5, 1, {place(1, 5), place(2, 1), showFrame()}), place(1, 5)})
        << first << 3 << QPoint(75, 50) << red;
    // Sprites 100 to 179 make eighty levels with the red shape in the innermost. White is expected
    // because the nesting is cut off before the shape is reached.
    QList<QByteArray> deep{redRight, defineSprite(100, 1, {place(1, 1), showFrame()})};
    for (int i = 101; i < 180; ++i)
        deep.append(defineSprite(i, 1, {place(1, i - 1), showFrame()}));
    deep.append(place(1, 179));
    QTest::newRow("sprites nested too deep") << singleFrame(deep) << first << 1 << QPoint(75, 50) << white;
    // 10000 pixels of four bytes match the 40000 bytes given, so the data is complete and the
    // width alone is what gets the image refused.
    QTest::newRow("oversized bitmap")
        << singleFrame({defineBitsLosslessRaw(7, 5, 10000, 1, zlib(QByteArray(40000, '\xFF')), false),
                        bmp.define(1), place(1, 1)})
        << first << 0 << QPoint(50, 50) << white;
    // 50 x 50 pixels of four bytes need 10000 bytes and the stream holds 16, so the size has to be
    // checked before the rows are read.
    QTest::newRow("bitmap larger than its data")
        << singleFrame({defineBitsLosslessRaw(7, 5, 50, 50, zlib(QByteArray(16, '\xFF')), false),
                        bmp.define(1), place(1, 1)})
        << first << 0 << QPoint(50, 50) << white;
    QTest::newRow("broken jpeg") << singleFrame(
                                        {defineBitsJpeg2(7, QByteArray("\xFF\xD8\xFF\xC0garbage", 11)),
                                         jbmp.define(1), place(1, 1)})
                                 << first << 0 << QPoint(50, 50) << white;
    // Takes twelve bytes from the finished tag, past its first two, and wraps them as a tag of
    // their own. The shape breaks off in the middle, but the tag's length is right, so the reader
    // still finds the tags after it.
    QTest::newRow("truncated shape") << singleFrame(
                                            {tag(32, box({0, 0, 2000, 2000}, blue).define(2).mid(2, 12)),
                                             redRight, place(1, 2), place(2, 1)})
                                     << first << 0 << QPoint(75, 50) << red;
}

void TestRender::pixels() {
    QFETCH(QByteArray, swf);
    QFETCH(QList<int>, frames);
    QFETCH(int, ticks);
    QFETCH(QPoint, pixel);
    QFETCH(QColor, expected);

    Rendered r = load(swf);
    for (int f : frames)
        r.player->showFrame(f, false);
    // Ticks come after the frames because the sprite must already be on stage to be moved on by
    // them.
    for (int i = 0; i < ticks; ++i)
        r.player->tick();
    const QImage image = paint(r);
    const QColor got = image.pixelColor(pixel);
    // The tolerance of 16 takes in JPEG loss, gradient steps and rounding when colours are
    // blended.
    QVERIFY2(near(got, expected, 16),
             qPrintable(QStringLiteral("got %1, expected %2").arg(got.name(), expected.name())));
}

void TestRender::actions_data() {
    QTest::addColumn<QByteArray>("swf");
    QTest::addColumn<int>("advances"); // clock ticks while playing
    QTest::addColumn<int>("frame");
    QTest::addColumn<bool>("playing");

    const QByteArray shape = box({0, 0, 100, 100}, Qt::red).define(1);
    // Makes four frames that share one shape, labelled "start" at frame 0 and "third" at frame 2.
    // The actions go into actionFrame, counted from zero; -1 matches no frame and leaves them out.
    auto fourFrames = [&](int actionFrame, const QList<QPair<int, QByteArray>> &actions) {
        QList<QByteArray> tags{shape, place(1, 1), frameLabel("start")};
        for (int f = 0; f < 4; ++f) {
            if (f == actionFrame)
                tags.append(doAction(actions));
            if (f == 2)
                tags.append(frameLabel("third"));
            tags.append(showFrame());
        }
        return movieBytes(kSize, tags, 4);
    };
    QTest::newRow("no actions") << fourFrames(-1, {}) << 2 << 2 << true;
    // The first advance reaches frame 1, where the action stops the player; the two advances left
    // over must not happen.
    QTest::newRow("stop stays") << fourFrames(1, {{0x07, {}}}) << 3 << 1 << false;
    QTest::newRow("goto frame") << fourFrames(1, {{0x81, gotoFrame(3)}}) << 1 << 3 << false;
    // A goto on its own leaves the player stopped, as in the row above; the action after it sets
    // it playing again from frame 3.
    QTest::newRow("goto and play") << fourFrames(1, {{0x81, gotoFrame(3)}, {0x06, {}}}) << 1 << 3 << true;
    // No advances are needed, since the action sits in frame 0 and runs when that frame is shown.
    // The length 6 includes the zero byte that ends the label.
    QTest::newRow("goto label") << fourFrames(0, {{0x8C, QByteArray("third\0", 6)}}) << 0 << 2 << false;
    QTest::newRow("previous frame") << fourFrames(2, {{0x05, {}}}) << 2 << 1 << false;
    QTest::newRow("next frame") << fourFrames(1, {{0x04, {}}}) << 1 << 2 << false;
    // These actions must have no effect, and the data of the last two has to be stepped over by
    // its length, so that playback goes on to frame 2.
    QTest::newRow("other actions skipped")
        << fourFrames(1, {{0x0A, {}}, {0x96, QByteArray("\x00hi\0", 4)}, {0x99, QByteArray("\x10\x00", 2)}})
        << 2 << 2 << true;
    QTest::newRow("unknown label ignored")
        << fourFrames(1, {{0x8C, QByteArray("none\0", 5)}}) << 2 << 2 << true;
}

void TestRender::actions() {
    QFETCH(QByteArray, swf);
    QFETCH(int, advances);
    QFETCH(int, frame);
    QFETCH(bool, playing);

    Rendered r = load(swf);
    // Enters frame 0 first, so that its own actions have run before the loop asks whether the
    // player is playing.
    r.player->showFrame(0, true);
    // The control's clock: the next frame while playing, back to the first after the last.
    for (int i = 0; i < advances && r.player->playing(); ++i)
        r.player->showFrame((r.player->frame() + 1) % r.player->frameCount(), true);
    QCOMPARE(r.player->frame(), frame);
    QCOMPARE(r.player->playing(), playing);
}

void TestRender::stopActionHaltsTheControl() {
    QTemporaryDir dir;
    const QString path = writeMovie(dir.path(), "stop.swf",
                                    movieBytes(kSize,
                                               {box({0, 0, 2000, 2000}, Qt::red).define(1), place(1, 1),
                                                showFrame(), doAction({{0x07, {}}}), showFrame(), showFrame()},
                                               3));
    QVERIFY(!path.isEmpty());
    QWidget parent;
    movie::FlashControl control(&parent);
    // The spy has to exist before setMovie(), or a signal sent early would be missed.
    QSignalSpy ready(&control, &movie::MovieControl::readyStateChange);
    control.setMovie(path);
    QVERIFY(ready.wait(5000));
    QVERIFY(control.isPlaying());
    // Steps by hand, so the test does not depend on the clock to reach the frame with the stop
    // action.
    control.advanceFrame();
    QCOMPARE(control.frameNum(), 1);
    QVERIFY(!control.isPlaying());
}

void TestRender::stageKeepsAspectRatio() {
    Rendered r = load(singleFrame({box({0, 0, 2000, 2000}, Qt::red).define(1), place(1, 1)}));
    movie::FlashStage stage;
    // The movie is 100 x 100, so it keeps its size on this wider stage and is centred at x 50 to
    // 150. That leaves strips of 50 pixels on both sides, where x 20 and x 180 are looked up.
    stage.resize(200, 100);
    stage.setMovie(r.movie);
    stage.setPlayer(r.player);
    r.player->showFrame(0, false);
    QImage image(200, 100, QImage::Format_ARGB32);
    stage.render(&image);
    QCOMPARE(image.pixelColor(100, 50), QColor(Qt::red));
    QCOMPARE(image.pixelColor(20, 50), QColor(Qt::white)); // the background around the movie
    QCOMPARE(image.pixelColor(180, 50), QColor(Qt::white));
}

void TestRender::spriteAnimatesWhileStopped() {
    QTemporaryDir dir;
    // The main timeline stops in its first frame, before the sprite is placed. Both sprite frames
    // look the same, so the test reads the sprite's frame number and not its pixels.
    const QString path = writeMovie(dir.path(), "sprite.swf",
                                    movieBytes(kSize,
                                               {box({0, 0, 500, 500}, Qt::red).define(1),
                                                defineSprite(2, 2, {place(1, 1), showFrame(), showFrame()}),
                                                doAction({{0x07, {}}}), showFrame(), place(1, 2), showFrame()},
                                               2));
    QVERIFY(!path.isEmpty());
    QWidget parent;
    movie::FlashControl control(&parent);
    QSignalSpy ready(&control, &movie::MovieControl::readyStateChange);
    control.setMovie(path);
    QVERIFY(ready.wait(5000));
    QVERIFY(!control.isPlaying()); // the first frame stops
    control.gotoFrame(1);          // the sprite comes on stage with the main timeline stopped
    // Looks up depth 1 afresh at each call and gives -1 when nothing, or something other than a
    // sprite, is there, so a missing sprite cannot pass for frame 0.
    const auto spriteFrame = [&] {
        const auto &list = control.player()->displayList();
        auto it = list.find(1);
        return it != list.end() && it->second.sprite ? it->second.sprite->frame() : -1;
    };
    QCOMPARE(spriteFrame(), 0);
    // Keeps the event loop running for up to two seconds, which lets the control's clock move the
    // sprite on; the main timeline must still be at frame 1 afterwards.
    QTRY_COMPARE_WITH_TIMEOUT(spriteFrame(), 1, 2000);
    QCOMPARE(control.frameNum(), 1);
}

void TestRender::loaderReadsTheDefinitions() {
    QTemporaryDir dir;
    const QString path =
        writeMovie(dir.path(), "shape.swf", singleFrame({box({0, 0, 2000, 2000}, Qt::red).define(1), place(1, 1)}));
    QVERIFY(!path.isEmpty());
    movie::MovieLoader loader;
    QSignalSpy loaded(&loader, &movie::MovieLoader::loaded);
    loader.load(path);
    QVERIFY(loaded.wait(5000));
    // The definition is the signal's second argument. If the argument held another type, value()
    // would give a null pointer, which the next check catches.
    const auto definition = loaded.front().at(1).value<std::shared_ptr<const movie::MovieDefinition>>();
    QVERIFY(definition);
    // The dictionary is keyed by character id, and 1 is the id the box was defined with.
    QVERIFY(definition->dictionary.count(1));
    QCOMPARE(definition->timeline.frameCount(), 1);
}

// Widgets need a running application object, which this macro creates before the tests start.
QTEST_MAIN(TestRender)
#include "tst_render.moc"
