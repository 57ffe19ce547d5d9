/*
 * Tests the way of a sound from encoded movie bytes to an audio device: decoding to Pcm,
 * resampling to interleaved stereo at the mixer's rate, mixing event sounds with the stream, and a
 * SoundPlayer that starts, queues and stops them as frames are shown. Movies are built in memory
 * from tags and parsed again. The mixer tests show a frame and then pull samples themselves, so
 * they can compare exact values without a clock, while two tests install a TestDevice to watch the
 * output run. The device factory and the wave volume are global state, which is why they are set
 * and restored around the tests.
 */
#include "movie/Adpcm.h"
#include "movie/AudioOutput.h"
#include "movie/FlashWidget.h"
#include "movie/Mp3Decoder.h"
#include "movie/SoundFormat.h"
#include "movie/SoundMixer.h"
#include "movie/SoundPlayer.h"
#include "movie/SwfReader.h"
#include "platform/WaveOut.h"
#include "support/SwfShapes.h"
#include "support/SwfSound.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <cmath>
#include <mutex>

using movie::Pcm;
using movie::SoundFormat;
using movie::SoundMixer;
using movie::SoundPlayer;

namespace {

// Samples in one stream block, and so in one movie frame, for the streams at rate code 3. That is
// 44100 Hz, the mixer's own rate, so pulling this many frames takes exactly one block.
constexpr int blockFrames = 100;

// The tags are written out as a whole movie and read back through SwfReader, so the player under
// test gets what the parser makes of them.
std::shared_ptr<const movie::Movie> movieOf(const QList<QByteArray> &tags, int frames) {
    return std::make_shared<movie::Movie>(
        movie::SwfReader::read(swftest::movieBytes(QSize(100, 100), tags, frames)));
}

// Left and right alternate in the buffer, hence twice the frames. Each pull uses up what it
// returns: the next one continues with the samples after it.
std::vector<qint16> pull(SoundMixer &mixer, int frames) {
    std::vector<qint16> out(size_t(frames) * 2);
    mixer.mix(out.data(), frames);
    return out;
}

// c is 0 for left and 1 for right; the loop starts at that offset and skips the other channel.
std::vector<qint16> channel(const std::vector<qint16> &stereo, int c) {
    std::vector<qint16> out;
    for (size_t i = size_t(c); i < stereo.size(); i += 2)
        out.push_back(stereo[i]);
    return out;
}

std::vector<qint16> constant(int frames, int value) {
    return std::vector<qint16>(size_t(frames), qint16(value));
}

std::vector<qint16> concat(std::initializer_list<std::vector<qint16>> parts) {
    std::vector<qint16> out;
    for (const auto &p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// For a QList, QCOMPARE reports the index and the values of the first difference, which makes a
// failed comparison of samples readable.
QList<int> toList(const std::vector<qint16> &v) {
    return QList<int>(v.begin(), v.end());
}

// A device that fails to open, or takes a number of frames and then ends the output.
class TestDevice final : public movie::AudioDevice {
public:
    // Shared with the test because the device itself is handed over to the output and can be gone
    // when the test reads the result. The contents are accessed under the mutex, so the device may
    // be called from another thread.
    struct Log {
        std::mutex mutex;
        std::vector<qint16> written;
        bool opened = false;
    };

    TestDevice(std::shared_ptr<Log> log, bool opens, qsizetype capacity)
        : m_log(std::move(log))
        , m_opens(opens)
        , m_capacity(capacity) {}

    bool open(int rate, int channels) override {
        std::lock_guard lock(m_log->mutex);
        // A wrong rate or channel count also leaves this false, so a test that finds it true has
        // checked the format as well.
        m_log->opened = m_opens && rate == movie::outputRate && channels == 2;
        return m_log->opened;
    }
    bool write(const qint16 *samples, int frames) override {
        std::lock_guard lock(m_log->mutex);
        // The limit is tested before the write and a block is then taken whole, so the total can
        // exceed the capacity. With a capacity of 4096 and blocks of 1000 frames, the fifth block
        // is still taken (4000 is below 4096) and the sixth is refused.
        if (qsizetype(m_log->written.size()) / 2 >= m_capacity)
            return false;
        m_log->written.insert(m_log->written.end(), samples, samples + qsizetype(frames) * 2);
        return true;
    }

private:
    std::shared_ptr<Log> m_log;
    bool m_opens;
    // Counted in frames, while written holds two samples for each frame.
    qsizetype m_capacity;
};

} // namespace

class TestSound : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void decodesRaw_data();
    void decodesRaw();
    void decodesAdpcm_data();
    void decodesAdpcm();
    void decodesMp3();
    void mp3FrameErrorSkipsTheFrame_data();
    void mp3FrameErrorSkipsTheFrame();
    void undecodableIsSilence_data();
    void undecodableIsSilence();
    void resamplesToTheMixer_data();
    void resamplesToTheMixer();

    void volumeScalesEachChannel_data();
    void volumeScalesEachChannel();
    void eventSoundInfo_data();
    void eventSoundInfo();
    void syncStopAndClassNames();
    void streamStaysInStep_data();
    void streamStaysInStep();
    void mp3Stream();
    void jumpsResynchroniseTheStream();
    void corruptSoundsPlaySilence();

    void controlPlaysTheMovieSound();
    void outputWithoutDeviceIsQuiet();
    void outputFeedsTheDevice();

private:
    // The factory in place before initTestCase(), kept for cleanupTestCase() to put back.
    movie::AudioDeviceFactory m_previousFactory;
};

void TestSound::initTestCase() {
    // No test opens a sound device: players get none, unless a test installs its own.
    m_previousFactory = movie::setAudioDeviceFactory([] { return std::unique_ptr<movie::AudioDevice>(); });
}

void TestSound::cleanupTestCase() {
    movie::setAudioDeviceFactory(m_previousFactory);
}

void TestSound::init() {
    // Qt calls init() before every test function and every data row. Some tests lower the volume,
    // and a failed comparison leaves its test at once, so full volume is set here and not left to
    // the tests; the exact sample values elsewhere depend on it.
    platform::waveOutSetVolume(0, 0xFFFFFFFFu);
}

void TestSound::decodesRaw_data() {
    // The four rows together cover both raw codings, each rate code, and each combination of
    // sample size and channel count.
    QTest::addColumn<int>("coding");
    QTest::addColumn<int>("rateCode");
    QTest::addColumn<bool>("sixteenBit");
    QTest::addColumn<bool>("stereo");
    QTest::newRow("8-bit mono 11 kHz, little-endian") << 3 << 1 << false << false;
    QTest::newRow("8-bit stereo 5.5 kHz, native") << 0 << 0 << false << true;
    QTest::newRow("16-bit mono 44 kHz, native") << 0 << 3 << true << false;
    QTest::newRow("16-bit stereo 22 kHz, little-endian") << 3 << 2 << true << true;
}

void TestSound::decodesRaw() {
    QFETCH(int, coding);
    QFETCH(int, rateCode);
    QFETCH(bool, sixteenBit);
    QFETCH(bool, stereo);
    const SoundFormat format =
        SoundFormat::fromByte(quint8(swftest::soundFormatByte(coding, rateCode, sixteenBit, stereo)));
    const int channels = stereo ? 2 : 1;
    const auto samples = swftest::sine(440, format.rate(), 300, channels);
    // A last sample cut in half is dropped.
    const QByteArray data = swftest::rawBytes(samples, sixteenBit) + QByteArray(sixteenBit ? 1 : 0, '\x7f');

    const Pcm pcm = movie::decodeSound(format, data, 300);
    // The rate code is the index into this list. The lowest rate is not a whole number, so the
    // rate has to be a double.
    QCOMPARE(pcm.rate, std::vector<double>({5512.5, 11025, 22050, 44100})[size_t(rateCode)]);
    QCOMPARE(pcm.channels, channels);
    // Eight-bit coding loses precision, so there the reference is eightBit() of the input and not
    // the input itself.
    QCOMPARE(toList(pcm.samples), toList(sixteenBit ? samples : swftest::eightBit(samples)));
}

void TestSound::decodesAdpcm_data() {
    QTest::addColumn<int>("bits");
    QTest::addColumn<bool>("stereo");
    QTest::addColumn<double>("minCorrelation");
    // Four code widths in mono and stereo give eight rows. Two-bit codes follow the wave most
    // coarsely, so their limit is a little lower.
    for (int bits = 2; bits <= 5; ++bits)
        for (bool stereo : {false, true})
            QTest::addRow("%d bits %s", bits, stereo ? "stereo" : "mono")
                << bits << stereo << (bits == 2 ? 0.98 : 0.99);
}

void TestSound::decodesAdpcm() {
    QFETCH(int, bits);
    QFETCH(bool, stereo);
    QFETCH(double, minCorrelation);
    const int channels = stereo ? 2 : 1;
    // Enough to cross a packet border, where the decoder has to start again from a new packet
    // header.
    const int frames = 5000; // two packets, the second one short
    auto samples = swftest::sine(1000, 22050, frames, channels);
    // The right channel gets half the amplitude, so swapped channels would differ.
    if (stereo)
        for (int i = 0; i < frames; ++i)
            samples[size_t(2 * i + 1)] = qint16(samples[size_t(2 * i + 1)] / 2);
    const swftest::Adpcm encoded = swftest::encodeAdpcm(samples, stereo, bits);

    const Pcm pcm =
        movie::decodeSound(SoundFormat::fromByte(quint8(swftest::soundFormatByte(1, 2, true, stereo))),
                           encoded.data, quint32(frames));
    QCOMPARE(pcm.channels, channels);
    QCOMPARE(pcm.frames(), frames);
    // ADPCM does not bring back the input, so the exact comparison is with the encoder's own
    // reconstruction, which the decoder has to follow sample by sample. The correlation with the
    // sine below then catches an encoder and a decoder that agree on a wrong result.
    QCOMPARE(toList(pcm.samples), toList(encoded.decoded));
    for (int c = 0; c < channels; ++c)
        QVERIFY(swftest::sineCorrelation(pcm.samples, 1000, 22050, channels, c) > minCorrelation);
}

void TestSound::decodesMp3() {
    const QByteArray mp3 = swftest::mp3Fixture();
    QVERIFY(!mp3.isEmpty());
    const int frames = 11025; // 0.5 s at 22050 Hz
    // In a sound of coding 2, two bytes of SeekSamples stand before the MP3 frames, so zeros are
    // put in front of the fixture. decodeMp3(), used below, takes the frames without them.
    const Pcm pcm =
        movie::decodeSound(SoundFormat::fromByte(quint8(swftest::soundFormatByte(2, 2, true, false))),
                           QByteArray(2, '\0') + mp3, quint32(frames));
    QCOMPARE(pcm.rate, 22050.0);
    QCOMPARE(pcm.channels, 1);
    // The decoder may come up short by less than 1152 samples, which accepts 9874 to 11025, but it
    // must not return more than the declared count.
    QVERIFY2(pcm.frames() > frames - 1152 && pcm.frames() <= frames,
             qPrintable(QString::number(pcm.frames())));
    QVERIFY(swftest::sineCorrelation(pcm.samples, 1000, 22050) > 0.9);
}

void TestSound::mp3FrameErrorSkipsTheFrame_data() {
    QTest::addColumn<int>("damage");
    QTest::newRow("frame header broken") << 0;
    QTest::newRow("frame cut short") << 1;
    QTest::newRow("frame overwritten") << 2;
}

void TestSound::mp3FrameErrorSkipsTheFrame() {
    QFETCH(int, damage);
    std::vector<QByteArray> frames = swftest::mp3Frames(swftest::mp3Fixture());
    QVERIFY(frames.size() > 10);
    // A reference into the list, so the damage ends up in the data that is joined from it below.
    QByteArray &hit = frames[8];
    // Case 0 wipes the start of the frame, where a decoder looks for the sync bits. Case 1 makes
    // the next frame begin where the rest of this one was expected. Case 2 keeps the length but
    // sets every bit, which can look like a sync at many places.
    if (damage == 0)
        hit[0] = hit[1] = '\0';
    else if (damage == 1)
        hit.truncate(hit.size() / 2);
    else
        hit = QByteArray(hit.size(), '\xff');
    QByteArray data;
    for (const QByteArray &f : frames)
        data += f;

    // The undamaged fixture gives the length to compare with.
    const Pcm whole = movie::decodeMp3(swftest::mp3Fixture());
    const Pcm pcm = movie::decodeMp3(data);
    // Something must be missing, but at most three frames of 576 samples: the damaged one and
    // neighbours that are lost along with it.
    QVERIFY2(pcm.frames() < whole.frames() && pcm.frames() >= whole.frames() - 3 * 576,
             qPrintable(QStringLiteral("%1 of %2").arg(pcm.frames()).arg(whole.frames())));
    // The sine goes on after the gap, at another phase.
    const auto before = std::vector<qint16>(pcm.samples.begin() + 2 * 576, pcm.samples.begin() + 8 * 576);
    // The first piece covers output frames 2 to 7 and this one frames 11 to 15, so the
    // surroundings of the damaged frame 8 are left out. Each piece is correlated alone, because
    // the jump in phase between them would spoil a common result.
    const auto after = std::vector<qint16>(pcm.samples.begin() + 11 * 576, pcm.samples.begin() + 16 * 576);
    QVERIFY(swftest::sineCorrelation(before, 1000, 22050) > 0.9);
    QVERIFY(swftest::sineCorrelation(after, 1000, 22050) > 0.9);
}

void TestSound::undecodableIsSilence_data() {
    QTest::addColumn<int>("formatByte");
    QTest::addColumn<QByteArray>("data");
    // Good raw samples, so in the rows that use them the coding number alone is the reason for
    // silence. The remaining rows use codings that are decoded elsewhere in these tests, with data
    // that is empty, cut or without frames.
    const QByteArray some = swftest::rawBytes(swftest::sine(440, 11025, 200), true);
    QTest::newRow("Nellymoser 16 kHz") << swftest::soundFormatByte(4, 3, true, false) << some;
    QTest::newRow("Nellymoser 8 kHz") << swftest::soundFormatByte(5, 3, true, false) << some;
    QTest::newRow("Nellymoser") << swftest::soundFormatByte(6, 1, true, false) << some;
    QTest::newRow("Speex") << swftest::soundFormatByte(11, 2, true, false) << some;
    QTest::newRow("unknown coding") << swftest::soundFormatByte(9, 2, true, false) << some;
    QTest::newRow("ADPCM cut in its header")
        << swftest::soundFormatByte(1, 2, true, true) << QByteArray("\x40\x12\x34", 3);
    QTest::newRow("ADPCM empty") << swftest::soundFormatByte(1, 2, true, false) << QByteArray();
    QTest::newRow("raw, half a sample")
        << swftest::soundFormatByte(3, 2, true, false) << QByteArray(1, '\x10');
    QTest::newRow("MP3 without frames")
        << swftest::soundFormatByte(2, 2, true, false) << QByteArray(400, '\x55');
    QTest::newRow("MP3 cut in SeekSamples")
        << swftest::soundFormatByte(2, 2, true, false) << QByteArray(1, '\0');
}

void TestSound::undecodableIsSilence() {
    QFETCH(int, formatByte);
    QFETCH(QByteArray, data);
    const Pcm pcm = movie::decodeSound(SoundFormat::fromByte(quint8(formatByte)), data, 200);
    // The format declares 200 samples, yet the result has to be empty and not 200 zeros.
    // toOutput() must then accept an empty Pcm and return nothing.
    QCOMPARE(pcm.frames(), 0);
    QVERIFY(movie::toOutput(pcm).empty());
}

void TestSound::resamplesToTheMixer_data() {
    QTest::addColumn<int>("rateCode");
    QTest::addColumn<bool>("stereo");
    // The mixer's rate divided by the input rate, for example 44100 / 5512.5 = 8.
    QTest::addColumn<int>("factor");
    QTest::newRow("5.5 kHz mono") << 0 << false << 8;
    QTest::newRow("11 kHz stereo") << 1 << true << 4;
    QTest::newRow("22 kHz mono") << 2 << false << 2;
    QTest::newRow("44 kHz stereo") << 3 << true << 1;
}

void TestSound::resamplesToTheMixer() {
    QFETCH(int, rateCode);
    QFETCH(bool, stereo);
    QFETCH(int, factor);
    Pcm pcm;
    // The shift puts the code at its place in the format byte. Only the rate is taken from the
    // result; channels and samples are set by hand.
    pcm.rate = SoundFormat::fromByte(quint8(rateCode << 2)).rate();
    pcm.channels = stereo ? 2 : 1;
    const int frames = 50;
    // A ramp of 100 for each sample makes values in between easy to predict: at factor 8, output
    // frame 4 lies halfway from 0 to 100, so 50 is expected. The right channel falls while the
    // left one rises, so a swap would show.
    for (int i = 0; i < frames; ++i) {
        pcm.samples.push_back(qint16(i * 100));
        if (stereo)
            pcm.samples.push_back(qint16(-i * 100));
    }
    const auto out = movie::toOutput(pcm);
    // The output has two channels for mono input too.
    QCOMPARE(qsizetype(out.size()), qsizetype(frames * factor * 2));
    // The last input sample has no successor to run towards, so the last factor output frames are
    // not compared. At factor 8 the check ends before frame 392, where the last sample, 4900,
    // begins.
    for (int i = 0; i < frames * factor - factor; ++i) {
        // Between two input samples the output runs in a straight line.
        const double expected = 100.0 * i / factor;
        QVERIFY(std::abs(out[size_t(2 * i)] - expected) <= 1);
        QVERIFY(std::abs(out[size_t(2 * i + 1)] - (stereo ? -expected : expected)) <= 1);
    }
}

void TestSound::volumeScalesEachChannel_data() {
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("right");
    // The values become the high byte of a volume word: 156 gives 39936, about 61 percent. Even
    // 255 gives only 65280, a little below full, so full volume needs its own row.
    for (int l : {0, 156, 255})
        for (int r : {0, 156, 255})
            QTest::addRow("left %d, right %d", l, r) << (l << 8) << (r << 8);
    QTest::newRow("full") << 0xFFFF << 0xFFFF;
}

void TestSound::volumeScalesEachChannel() {
    QFETCH(int, left);
    QFETCH(int, right);
    SoundMixer mixer;
    std::vector<qint16> stereo;
    for (int i = 0; i < 64; ++i)
        stereo.insert(stereo.end(), {qint16(20000), qint16(-30000)});
    // The same samples play as an event sound and as the stream, so the sums are 40000 on the left
    // and -60000 on the right, both outside 16 bits.
    mixer.start(1, std::make_shared<std::vector<qint16>>(stereo));
    mixer.queueStream(stereo, 1000);
    // The high word is the right channel and the low word the left.
    platform::waveOutSetVolume(0, quint32(right) << 16 | quint32(left));

    // The stream and the event sound add up before the gain, which clamps to 16 bits.
    const auto out = pull(mixer, 64);
    // The order matters: with the word 39936 the left sum gives 40000 * 39936 / 65535, about
    // 24375, which fits. Clamped before the gain it would start from 32767 and give about 19968.
    // At full volume 40000 ends at 32767.
    const auto expect = [](double v, int word) {
        return int(std::clamp(std::lround(v * word / 65535.0), -32768l, 32767l));
    };
    for (int i = 0; i < 64; ++i) {
        QCOMPARE(int(out[size_t(2 * i)]), expect(40000, left));
        QCOMPARE(int(out[size_t(2 * i + 1)]), expect(-60000, right));
    }
}

// Needed for the type to be a column of the test table and to be read with QFETCH.
Q_DECLARE_METATYPE(swftest::SoundInfoFields)

void TestSound::eventSoundInfo_data() {
    QTest::addColumn<swftest::SoundInfoFields>("info");
    QTest::addColumn<bool>("startTwice");
    QTest::addColumn<QList<int>>("expected");
    // The sound is 100, 200, … 1000; in and out points name the first and last sample played.
    QList<int> plain;
    for (int i = 1; i <= 10; ++i)
        plain << i * 100;
    // The test pulls 25 frames while the longest row plays 20, so the padding makes the silence
    // after the sound part of the comparison.
    const auto pad = [](QList<int> l) {
        while (l.size() < 25)
            l << 0;
        return l;
    };
    // The fields are, in order: stop, no multiple, in point, out point and loop count. An empty
    // one is not set.
    QTest::newRow("once") << swftest::SoundInfoFields{} << false << pad(plain);
    QTest::newRow("loops") << swftest::SoundInfoFields{false, false, {}, {}, 2} << false
                           << pad(plain + plain);
    // The points count from 0, so 2 and 4 select the third to the fifth sample, and three loops
    // play those three samples three times.
    QTest::newRow("in and out points, looped") << swftest::SoundInfoFields{false, false, 2u, 4u, 3} << false
                                               << pad({300, 400, 500, 300, 400, 500, 300, 400, 500});
    // An in point of 8 starts at 900; the out point is limited to the last sample, so 1000 is the
    // end.
    QTest::newRow("out point past the end")
        << swftest::SoundInfoFields{false, false, 8u, 99u, {}} << false << pad({900, 1000});
    // Both instances start in the same frame and add up sample by sample: 100 + 100 = 200.
    QList<int> twice;
    for (int v : plain)
        twice << 2 * v;
    QTest::newRow("started twice, both play") << swftest::SoundInfoFields{} << true << pad(twice);
    // The second start finds the sound already playing and is ignored, so the values are not
    // doubled.
    QTest::newRow("no multiple") << swftest::SoundInfoFields{false, true, {}, {}, {}} << true << pad(plain);
}

void TestSound::eventSoundInfo() {
    QFETCH(swftest::SoundInfoFields, info);
    QFETCH(bool, startTwice);
    QFETCH(QList<int>, expected);
    std::vector<qint16> samples;
    for (int i = 1; i <= 10; ++i)
        samples.push_back(qint16(i * 100));
    // Mono at 44100 Hz needs no resampling, so the stored values come out unchanged on both
    // channels.
    QList<QByteArray> tags{swftest::defineSound(1, swftest::soundFormatByte(3, 3, true, false), 10,
                                                swftest::rawBytes(samples, true)),
                           swftest::startSound(1, info)};
    // Comes before the same ShowFrame as the first start, so one call of frameShown() handles
    // both.
    if (startTwice)
        tags << swftest::startSound(1, info);
    tags << swftest::showFrame();
    SoundPlayer player(movieOf(tags, 1));
    player.frameShown(0, true);
    const auto out = pull(player.mixer(), 25);
    QCOMPARE(toList(channel(out, 0)), expected);
    QCOMPARE(toList(channel(out, 1)), expected);
    // A voice that has reached its end is removed while mixing; it does not stay on as silence.
    QCOMPARE(player.mixer().voiceCount(), 0);
}

void TestSound::syncStopAndClassNames() {
    const auto samples = constant(1000, 700);
    // The class name is bound by a tag that follows StartSound2, so the name cannot depend on
    // being known when the start tag is read. The three ShowFrame tags split the list into a frame
    // that starts the sound, an empty one and one that stops it.
    SoundPlayer player(movieOf({swftest::defineSound(3, swftest::soundFormatByte(3, 3, true, false), 1000,
                                                     swftest::rawBytes(samples, true)),
                                swftest::startSound2("Beep"), swftest::symbolClass(3, "Beep"),
                                swftest::showFrame(), swftest::showFrame(),
                                swftest::startSound(3, {true, false, {}, {}, {}}), swftest::showFrame()},
                               3));
    player.frameShown(0, true); // StartSound2 finds the sound by its class name
    QCOMPARE(toList(channel(pull(player.mixer(), 10), 0)), toList(constant(10, 700)));
    player.frameShown(1, true);
    // Only 10 of the 1000 samples have been pulled, so when the sound ends below, the stop is the
    // cause and not its length.
    QVERIFY(player.mixer().isPlaying(3));
    player.frameShown(2, true); // SyncStop
    QVERIFY(!player.mixer().isPlaying(3));
    QCOMPARE(toList(channel(pull(player.mixer(), 10), 0)), toList(constant(10, 0)));
}

void TestSound::streamStaysInStep_data() {
    QTest::addColumn<int>("coding");
    QTest::addColumn<bool>("sixteenBit");
    QTest::addColumn<int>("adpcmBits");
    QTest::newRow("raw 8-bit") << 3 << false << 0;
    QTest::newRow("raw 16-bit, native") << 0 << true << 0;
    QTest::newRow("ADPCM 3 bits") << 1 << true << 3;
    QTest::newRow("ADPCM 5 bits") << 1 << true << 5;
}

void TestSound::streamStaysInStep() {
    QFETCH(int, coding);
    QFETCH(bool, sixteenBit);
    QFETCH(int, adpcmBits);
    const int frames = 6;
    QList<QByteArray> tags{swftest::soundStreamHead(swftest::soundFormatByte(coding, 3, sixteenBit, false),
                                                    blockFrames, coding == 1)};
    std::vector<std::vector<qint16>> expected;
    for (int f = 0; f < frames; ++f) {
        // Each block its own tone, so a block out of place shows.
        const auto samples = swftest::sine(441 * (f + 1), 44100, blockFrames);
        if (coding == 1) {
            // Each block is encoded by its own run, so the decoder has to start afresh with each
            // block. As ADPCM is lossy, the encoder's reconstruction is the expected output.
            const auto encoded = swftest::encodeAdpcm(samples, false, adpcmBits);
            tags << swftest::soundStreamBlock(encoded.data);
            expected.push_back(encoded.decoded);
        } else {
            tags << swftest::soundStreamBlock(swftest::rawBytes(samples, sixteenBit));
            expected.push_back(sixteenBit ? samples : swftest::eightBit(samples));
        }
        tags << swftest::showFrame();
    }
    SoundPlayer player(movieOf(tags, frames));
    // Frame by frame, as the clock shows them: the output of frame n is block n.
    for (int f = 0; f < frames; ++f) {
        player.frameShown(f, true);
        const auto out = pull(player.mixer(), blockFrames);
        QCOMPARE(toList(channel(out, 0)), toList(expected[size_t(f)]));
        QCOMPARE(toList(channel(out, 1)), toList(expected[size_t(f)]));
    }
    // Shown ahead of the output, frames queue in order; the loop back to frame 0 continues the stream.
    player.frameShown(0, true);
    player.frameShown(1, true);
    // 200 frames take both queued blocks in one pull, so the border between them is compared too.
    const auto out = channel(pull(player.mixer(), 2 * blockFrames), 0);
    QCOMPARE(toList(out), toList(concat({expected[0], expected[1]})));
}

void TestSound::mp3Stream() {
    const std::vector<QByteArray> frames = swftest::mp3Frames(swftest::mp3Fixture());
    QVERIFY(frames.size() > 10);
    // Each movie frame carries one MP3 frame of 576 samples.
    QList<QByteArray> tags{swftest::soundStreamHead(swftest::soundFormatByte(2, 2, true, false), 576, true)};
    for (const QByteArray &f : frames)
        tags << swftest::soundStreamBlock(swftest::mp3StreamBlock(576, f)) << swftest::showFrame();
    SoundPlayer player(movieOf(tags, int(frames.size())));
    std::vector<qint16> heard;
    for (int f = 0; f < int(frames.size()); ++f) {
        player.frameShown(f, true);
        // One frame of 576 samples at 22050 Hz is 1152 at the mixer's rate.
        QCOMPARE(player.mixer().streamFrames(), 1152);
        // Takes exactly the queued block, so the check in the next round again sees one block and
        // nothing left over.
        const auto out = channel(pull(player.mixer(), 1152), 0);
        heard.insert(heard.end(), out.begin(), out.end());
    }
    // All blocks are joined and compared with one sine, so gaps or a lost decoder state at the
    // block borders would lower the result. The rate is the mixer's, as the output is already
    // resampled.
    QVERIFY(swftest::sineCorrelation(heard, 1000, 44100) > 0.9);
}

void TestSound::jumpsResynchroniseTheStream() {
    const int frames = 10;
    QList<QByteArray> tags{swftest::soundStreamHead(swftest::soundFormatByte(3, 3, true, false), blockFrames),
                           swftest::defineSound(1, swftest::soundFormatByte(3, 3, true, false), 1000,
                                                swftest::rawBytes(constant(1000, 5), true))};
    for (int f = 0; f < frames; ++f) {
        // The event sound starts in frame 7, the target of the first jump. Its constant 5 lies on
        // top of stream values that are multiples of 100, so one number shows both: 805 is block 7
        // with the event sound.
        if (f == 7)
            tags << swftest::startSound(1);
        tags << swftest::soundStreamBlock(swftest::rawBytes(constant(blockFrames, (f + 1) * 100), true))
             << swftest::showFrame();
    }
    SoundPlayer player(movieOf(tags, frames));
    const auto next = [&] { return toList(channel(pull(player.mixer(), blockFrames), 0)); };
    const auto block = [](int f, int plus = 0) {
        return toList(constant(blockFrames, (f + 1) * 100 + plus));
    };

    // Queues three blocks, 300 frames, without pulling any, so the jump has something to discard.
    for (int f = 0; f < 3; ++f)
        player.frameShown(f, true);
    player.frameShown(7, true); // go to frame: what was queued goes, the target's block plays
    QCOMPARE(player.mixer().streamFrames(), blockFrames);
    QCOMPARE(next(), block(7, 5));
    player.frameShown(8, true);
    QCOMPARE(next(), block(8, 5));

    player.pause(); // the stream stops, the event sound plays on
    // The second argument says that the movie is not playing: the frame is shown but its block is
    // not queued, and only the 5 of the event sound is left.
    player.frameShown(9, false);
    QCOMPARE(next(), toList(constant(blockFrames, 5)));
    player.frameShown(4, true); // playing again, from a seek
    QCOMPARE(next(), block(4, 5));
    // Just 400 of the event sound's 1000 frames have been used by now, so the silence comes from
    // stopAll() and not from the end of the sound.
    player.stopAll();
    QCOMPARE(next(), toList(constant(blockFrames, 0)));
}

void TestSound::corruptSoundsPlaySilence() {
    const QByteArray good = swftest::rawBytes(constant(50, 900), true);
    // Sounds 1 and 2 hold data that cannot be decoded, 4 is cut short, 5 is never defined and 6
    // has a coding without a decoder. One StartSound tag ends within its sound number, and no
    // class is called "Nobody". Sound 3 is good and starts after the broken ones, so an error must
    // skip its own tag and not the rest of the frame.
    SoundPlayer player(movieOf(
        {
            swftest::soundStreamHead(swftest::soundFormatByte(3, 3, true, false), blockFrames),
            swftest::defineSound(1, swftest::soundFormatByte(1, 2, true, false), 5000,
                                 QByteArray("\x80\x01", 2)),
            swftest::defineSound(2, swftest::soundFormatByte(2, 2, true, false), 5000,
                                 QByteArray(300, '\x33')),
            swftest::defineSound(3, swftest::soundFormatByte(3, 3, true, false), 50, good),
            swftest::tag(14, QByteArray("\x04\x00\x3e", 3)), // DefineSound cut in its header
            swftest::defineSound(6, swftest::soundFormatByte(6, 3, true, false), 50, good),
            swftest::startSound(1),
            swftest::startSound(2),
            swftest::startSound(4),
            swftest::startSound(5),
            swftest::startSound(6),
            swftest::tag(15, QByteArray(1, '\x03')),
            swftest::startSound(3),
            swftest::startSound2("Nobody"),
            swftest::soundStreamBlock(QByteArray(1, '\x01')), // half a sample
            swftest::showFrame(),
        },
        1));
    player.frameShown(0, true);
    // The one voice is sound 3: the failed sounds must not leave silent voices behind, and the
    // stream block must not queue silence in place of its half sample.
    QCOMPARE(player.mixer().voiceCount(), 1);
    QCOMPARE(player.mixer().streamFrames(), 0);
    QCOMPARE(toList(channel(pull(player.mixer(), 60), 0)),
             toList(concat({constant(50, 900), constant(10, 0)})));
}

void TestSound::controlPlaysTheMovieSound() {
    QTemporaryDir dir;
    // Stream blocks are multiples of 1000 and the event sound is 40, so each sum shows what is
    // playing. With 10000 samples the event sound outlasts all pulls of the test.
    QList<QByteArray> tags{swftest::soundStreamHead(swftest::soundFormatByte(3, 3, true, false), blockFrames),
                           swftest::defineSound(1, swftest::soundFormatByte(3, 3, true, false), 10000,
                                                swftest::rawBytes(constant(10000, 40), true)),
                           swftest::startSound(1)};
    const int frames = 8;
    for (int f = 0; f < frames; ++f)
        tags << swftest::soundStreamBlock(swftest::rawBytes(constant(blockFrames, (f + 1) * 1000), true))
             << swftest::showFrame();
    const QString path = swftest::writeMovie(dir.path(), "sound.swf", swftest::movieBytes(QSize(100, 100), tags, frames));
    QVERIFY(!path.isEmpty());

    QWidget parent;
    movie::FlashControl control(&parent);
    QSignalSpy ready(&control, &movie::MovieControl::readyStateChange);
    control.setMovie(path);
    // The movie is ready only when the signal arrives, so the test waits for it before it asks for
    // the sound.
    QVERIFY(ready.wait(5000));
    QVERIFY(control.sound());
    // Belongs to the control's current player and must not be used after setMovie(QString())
    // below, which drops that player.
    SoundMixer &mixer = control.sound()->mixer();
    const auto next = [&] { return toList(channel(pull(mixer, blockFrames), 0)); };
    const auto heard = [](int value) { return toList(constant(blockFrames, value)); };

    QCOMPARE(next(), heard(1040)); // frame 0: its block and the event sound
    control.advanceFrame();
    QCOMPARE(next(), heard(2040));
    control.gotoFrame(5);
    QCOMPARE(next(), heard(6040));
    platform::waveOutSetVolume(0, 0x8000u << 16); // left silent, right at half
    control.advanceFrame();
    const auto out = pull(mixer, blockFrames);
    QCOMPARE(toList(channel(out, 0)), heard(0));
    // Frame 6 gives 7000 + 40 = 7040, and 7040 * 32768 / 65535 rounds to 3520.
    QCOMPARE(toList(channel(out, 1)), heard(qRound(7040 * 0x8000 / 65535.0)));
    platform::waveOutSetVolume(0, 0xFFFFFFFFu);

    control.stop(); // pause: the stream stops
    QCOMPARE(next(), heard(40));
    // After the pause the stream goes on with the next frame shown, number 7, which gives 8000 +
    // 40. The block of frame 6 is not played again.
    control.play();
    control.advanceFrame();
    QCOMPARE(next(), heard(8040));
    control.stopPlay(); // stop: everything goes quiet
    QCOMPARE(next(), heard(0));
    control.setMovie(QString());
    QVERIFY(!control.sound());
    // Lets work in the thread pool finish while the control and the temporary folder still exist.
    QThreadPool::globalInstance()->waitForDone();
}

void TestSound::outputWithoutDeviceIsQuiet() {
    auto log = std::make_shared<TestDevice::Log>();
    // The device refuses to open. The factory returned here is the one from initTestCase(), which
    // is put back at the end.
    const auto previous =
        movie::setAudioDeviceFactory([log] { return std::make_unique<TestDevice>(log, false, 0); });
    SoundPlayer player(
        movieOf({swftest::defineSound(1, swftest::soundFormatByte(3, 3, true, false), 100,
                                      swftest::rawBytes(constant(100, 10), true)),
                 swftest::startSound(1), swftest::showFrame(), swftest::startSound(1), swftest::showFrame()},
                2));
    player.frameShown(0, true);
    QVERIFY(player.output());
    // The failure is not known as soon as the frame is shown, so the state is polled for up to two
    // seconds.
    QTRY_COMPARE_WITH_TIMEOUT(player.output()->state(), movie::AudioOutput::State::Failed, 2000);
    // Removes the voice that may have started before the failure was known. Frame 1 starts the
    // sound again, so a count of 0 after it shows that this start was ignored.
    player.mixer().stopAll();
    player.frameShown(1, true); // the device is gone: nothing more is decoded or queued
    QCOMPARE(player.mixer().voiceCount(), 0);
    movie::setAudioDeviceFactory(previous);
}

void TestSound::outputFeedsTheDevice() {
    auto log = std::make_shared<TestDevice::Log>();
    // The device opens and takes blocks until it holds at least 4096 frames; the write it then
    // refuses brings the output to its Ended state.
    const auto previous =
        movie::setAudioDeviceFactory([log] { return std::make_unique<TestDevice>(log, true, 4096); });
    {
        SoundPlayer player(movieOf({swftest::defineSound(1, swftest::soundFormatByte(3, 1, true, false), 500,
                                                         swftest::rawBytes(constant(500, 1234), true)),
                                    swftest::startSound(1), swftest::showFrame()},
                                   1));
        player.frameShown(0, true);
        QTRY_COMPARE_WITH_TIMEOUT(player.output()->state(), movie::AudioOutput::State::Ended, 2000);
    }
    // The player is already destroyed at the end of the block above, so the log holds everything
    // the device was given.
    std::lock_guard lock(log->mutex);
    QVERIFY(log->opened);
    // 500 samples at 11025 Hz are 2000 at the device's 44100 Hz, on both channels.
    const auto left = channel(log->written, 0);
    QVERIFY(left.size() >= 4096);
    // A constant stays 1234 through resampling and full volume, so the exact count shows that no
    // sample was lost or played twice. Where the sound lies in the output is left open, as silence
    // may come before and after it.
    QCOMPARE(std::count(left.begin(), left.end(), qint16(1234)), 2000);
    QCOMPARE(toList(channel(log->written, 1)), toList(left));
    movie::setAudioDeviceFactory(previous);
}

QTEST_MAIN(TestSound)
#include "tst_sound.moc"
