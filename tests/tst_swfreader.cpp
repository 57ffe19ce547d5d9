/*
 * Feeds byte arrays built by SwfWriter to SwfReader and compares the result, or the exact error
 * text, with a table row. Damaged movies go through badInput(), which expects a
 * platform::Exception, and sound ones through goodMovie(), which reads the header alone first and
 * then the whole movie. The rows share threeFrames() as their base and alter one property of it
 * before or after build(). The last test checks that tag offsets index the unpacked data.
 */
#include "support/SwfWriter.h"
#include "movie/SwfReader.h"
#include "platform/Exception.h"

#include <QTest>

using movie::SwfReader;
using testsupport::SwfWriter;
using Container = SwfWriter::Container;

Q_DECLARE_METATYPE(SwfWriter::Container)

namespace {

// Hands back the writer before build(), so a row can still chain setters or pick a container. It
// is a fresh copy for each call, so one row's change does not reach the next.
SwfWriter threeFrames()
{
    SwfWriter w;
    w.setBackgroundColor(QColor(0x12, 0x34, 0x56)).showFrame(3).end();
    return w;
}

} // namespace

class TestSwfReader : public QObject {
    Q_OBJECT
private slots:
    void badInput_data();
    void badInput();
    void goodMovie_data();
    void goodMovie();
    void tagsPointIntoTheData();
};

void TestSwfReader::badInput_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("error");

    const QByteArray good = threeFrames().build();
    // The explicit length of 14 keeps the zero bytes, at which a plain C string would end.
    QTest::newRow("wrong signature") << QByteArray("GIF89a\x01\x00\x01\x00\x00\x00\x00\x00", 14)
                                     << "not a Flash movie (wrong signature)";
    // The signature takes 3 bytes, so 1 and 2 are too short to judge. From 3 on the signature is
    // right and the rest is missing: up to 7 the fixed header is incomplete, from 8 the data ends
    // before the declared length.
    for (int n = 0; n <= 17; ++n) {
        const QString error = n == 0  ? QStringLiteral("the file is empty")
                              : n < 3 ? QStringLiteral("not a Flash movie (too short)")
                                      : QStringLiteral("the movie is truncated");
        QTest::addRow("first %d bytes", n) << good.left(n) << error;
    }
    // 0 has its own message. 7 is less than the fixed 8-byte header, and 8 leaves no room for the
    // frame rectangle, rate and count behind it.
    for (const quint32 declared : {0u, 7u, 8u}) {
        QTest::addRow("declared length %u", declared)
            << threeFrames().setDeclaredLength(declared).build()
            << (declared == 0 ? QStringLiteral("the movie declares a length of 0 bytes")
                              : QStringLiteral("the movie declares a length of %1 bytes, too short for its header")
                                    .arg(declared));
    }
    // The data is short here too, but the limit has to be reported, not the truncation.
    QTest::newRow("declared length 2^32-1")
        << threeFrames().setDeclaredLength(0xFFFFFFFFu).build()
        << "the movie declares a length of 4294967295 bytes, more than the limit of 256 MiB";
    // Missing data is an error here because no End tag was reached; goodMovie_data() has the
    // accepted counterpart with End present.
    QTest::newRow("declared larger than the data, no End")
        << SwfWriter().showFrame(2).setDeclaredLength(1000).build() << "the movie is truncated";
    // End takes 2 bytes, three ShowFrame tags 6 and the colour 3, so 11 bytes less leaves the
    // SetBackgroundColor tag header without its body.
    QTest::newRow("declared smaller than the data, cutting a tag")
        << threeFrames().setDeclaredLength(quint32(good.size() - 11)).build()
        << "tag length past the end of the movie";
    QTest::newRow("declared header longer than the length")
        << SwfWriter().setDeclaredLength(14).build()
        << "the movie declares a length of 14 bytes, too short for its header";
    // The noise keeps the packed file well above 1000 bytes, so the cut falls inside the zlib
    // stream. 4000 equal bytes would pack into far less and lose nothing.
    QTest::newRow("CWS cut in half") << [] {
        QByteArray noise(4000, Qt::Uninitialized);
        quint32 x = 1;
        for (char &c : noise)
            c = char((x = x * 1664525u + 1013904223u) >> 24); // incompressible
        SwfWriter w;
        w.tag(87, noise).showFrame().end();
        return w.setTruncateTo(1000).build(Container::Cws);
    }() << "the movie is truncated";
    // 100 MiB of zeros deflate to about 100 KiB, yet the header declares 1024 bytes. Unpacking has
    // to stop at the declared length instead of following the stream.
    QTest::newRow("zlib stream expanding past the declared length") << [] {
        SwfWriter w;
        w.tag(87, QByteArray(100 * 1024 * 1024, '\0')).end();
        return w.setDeclaredLength(1024).build(Container::Cws);
    }() << "the compressed data expands past the length the movie declares";
    QTest::newRow("corrupt zlib") << [] {
        QByteArray b = threeFrames().build(Container::Cws);
        // Byte 8 is the first of the zlib stream, right after the fixed header. Its low four bits
        // must be 8 for deflate; 0xff makes them 15.
        b[8] = char(0xff);
        return b;
    }() << "the compressed data is corrupt";
    QTest::newRow("corrupt LZMA") << [] {
        QByteArray b = threeFrames().build(Container::Zws);
        // 8 header bytes, 4 for the packed length and 5 LZMA property bytes put the first byte of
        // the LZMA data at 17.
        b[17] = char(0xff); // LZMA data always starts with a zero byte
        return b;
    }() << "the compressed data is corrupt";
    QTest::newRow("LZMA with a huge dictionary") << [] {
        QByteArray b = threeFrames().build(Container::Zws);
        // Bytes 13 to 16 hold the dictionary size, after the property byte at 12. Four 0xff ask
        // for 4 GiB less one byte, reported as 4096 MiB.
        b.replace(13, 4, QByteArray(4, char(0xff)));
        return b;
    }() << "the compressed data asks for too much memory (4096 MiB) to unpack";
    QTest::newRow("ZWS without its LZMA header") << threeFrames().build(Container::Zws).left(14)
                                                 << "the movie is truncated";
    // Added to an offset in 32 bits this length would wrap: 30 + 0xFFFFFFFF gives 29, which looks
    // in range.
    QTest::newRow("long tag length 0xFFFFFFFF")
        << SwfWriter().showFrame().tagHeader(2, 0xFFFFFFFFu).build() << "tag length past the end of the movie";
    QTest::newRow("tag length past the end")
        << SwfWriter().showFrame().tagHeader(2, 100).tag(1).build() << "tag length past the end of the movie";
    // The colour needs three bytes, and the body has two.
    QTest::newRow("short SetBackgroundColor")
        << SwfWriter().tag(9, "\x01\x02").end().build() << "a SetBackgroundColor tag is too short";
}

void TestSwfReader::badInput()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, error);
    try {
        SwfReader::read(bytes);
        QFAIL("no error");
    } catch (const platform::Exception &e) {
        QCOMPARE(e.message(), error);
    }
}

void TestSwfReader::goodMovie_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("version");
    QTest::addColumn<QRect>("frameRect");
    QTest::addColumn<double>("frameRate");
    QTest::addColumn<int>("frameCount");
    QTest::addColumn<QColor>("background"); // invalid: none

    const QRect rect(0, 0, 11000, 8000);
    const QColor bg(0x12, 0x34, 0x56);
    // The first element spells out std::pair because the list's type is deduced from it; the
    // others can then be plain braces.
    for (const auto &[name, container] :
         {std::pair{"FWS", Container::Fws}, {"CWS", Container::Cws}, {"ZWS", Container::Zws}}) {
        QTest::addRow("%s", name) << threeFrames().setVersion(9).build(container) << 9 << rect << 24.0 << 3 << bg;
    }
    // The rate is stored in 1/256 steps: 29.97 * 256 = 7672.32, kept as 7672, which reads back as
    // 29.96875.
    QTest::newRow("odd rectangle and rate")
        << SwfWriter().setFrameRect(QRect(-40, 20, 321, 4000)).setFrameRate(29.97).showFrame().end().build()
        << 10 << QRect(-40, 20, 321, 4000) << 7672 / 256.0 << 1 << QColor();
    QTest::newRow("frame rate 0") << threeFrames().setFrameRate(0).build() << 10 << rect << 0.0 << 3 << bg;
    QTest::newRow("frame count 0, no ShowFrame")
        << SwfWriter().setFrameCount(0).end().build() << 10 << rect << 24.0 << 0 << QColor();
    // A header count of 0 gives way to the number of ShowFrame tags, here 3. A count of 5 over the
    // same three tags stands, as the next row shows.
    QTest::newRow("frame count 0, three ShowFrame")
        << threeFrames().setFrameCount(0).build() << 10 << rect << 24.0 << 3 << bg;
    QTest::newRow("frame count above the ShowFrame tags")
        << threeFrames().setFrameCount(5).build() << 10 << rect << 24.0 << 5 << bg;
    QTest::newRow("declared larger, End present")
        << threeFrames().setDeclaredLength(5000).build() << 10 << rect << 24.0 << 3 << bg;
    QTest::newRow("no End tag") << SwfWriter().showFrame(2).build() << 10 << rect << 24.0 << 2 << QColor();
    QTest::newRow("junk after the declared length") << threeFrames().build() + QByteArray(50, '\x7f') << 10
                                                    << rect << 24.0 << 3 << bg;
}

void TestSwfReader::goodMovie()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, version);
    QFETCH(QRect, frameRect);
    QFETCH(double, frameRate);
    QFETCH(int, frameCount);
    QFETCH(QColor, background);

    // The first 8 bytes are stored unpacked in the three containers, so the header can be read
    // without the rest of the file.
    const movie::SwfHeader header = SwfReader::readHeader(QByteArrayView(bytes).first(8));
    QCOMPARE(header.version, version);
    QCOMPARE(header.compression, bytes[0]);

    const movie::Movie m = SwfReader::read(bytes);
    QCOMPARE(m.header.version, version);
    QCOMPARE(m.header.declaredLength, header.declaredLength);
    // The data may be shorter than declared (the row with 5000), but not longer, so appended junk
    // must be gone.
    QVERIFY(m.data.size() <= qsizetype(header.declaredLength));
    QCOMPARE(m.frameRect, frameRect);
    QCOMPARE(m.frameRate, frameRate);
    QCOMPARE(m.frameCount, frameCount);
    QCOMPARE(m.backgroundColor.value_or(QColor()), background);
}

void TestSwfReader::tagsPointIntoTheData()
{
    SwfWriter w;
    w.tag(2, "short").tag(87, "long form", true).showFrame().end();
    // ZWS makes the point: the offsets below count within m.data, not within the packed file.
    const movie::Movie m = SwfReader::read(w.build(Container::Zws));
    // ShowFrame and End are listed too, End last with code 0.
    QCOMPARE(m.tags.size(), 4u);
    QCOMPARE(m.tags[0].code, 2);
    QCOMPARE(m.data.mid(m.tags[0].offset, m.tags[0].length), "short");
    QCOMPARE(m.tags[1].code, 87);
    QCOMPARE(m.data.mid(m.tags[1].offset, m.tags[1].length), "long form");
    QCOMPARE(m.tags[3].code, 0);
}

QTEST_APPLESS_MAIN(TestSwfReader)
#include "tst_swfreader.moc"
