#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

// Builders for the sound tags of .swf fixtures and the sample data they carry.
namespace swftest {

// A sine of amplitude (0..1 of full scale), interleaved copies when stereo.
std::vector<qint16> sine(double frequency, double rate, int frames, int channels = 1, double amplitude = 0.5);
// How much of samples (one channel of them) is a sine of that frequency, whatever its phase:
// 1 for a pure sine, near 0 for noise or silence.
double sineCorrelation(const std::vector<qint16> &samples, double frequency, double rate, int channels = 1,
                       int channel = 0);

// Uncompressed data: 16-bit signed little-endian, or 8-bit unsigned (the top byte, offset by 128).
QByteArray rawBytes(const std::vector<qint16> &samples, bool sixteenBit);
// What 8-bit data decodes to.
std::vector<qint16> eightBit(const std::vector<qint16> &samples);

// ADPCMSOUNDDATA of 2 to 5 bits a sample and what a decoder makes of it.
struct Adpcm {
    QByteArray data;
    std::vector<qint16> decoded;
};
Adpcm encodeAdpcm(const std::vector<qint16> &samples, bool stereo, int bits);

// The format byte of DefineSound and the stream heads.
int soundFormatByte(int coding, int rateCode, bool sixteenBit, bool stereo);
QByteArray defineSound(int id, int formatByte, quint32 sampleCount, const QByteArray &soundData);

struct SoundInfoFields {
    bool syncStop = false;
    bool syncNoMultiple = false;
    std::optional<quint32> inPoint;
    std::optional<quint32> outPoint;
    std::optional<int> loops;
};
QByteArray startSound(int id, const SoundInfoFields &info = {});
QByteArray startSound2(const QString &className, const SoundInfoFields &info = {});
QByteArray symbolClass(int id, const QString &className);
// SoundStreamHead (head2 false) or SoundStreamHead2.
QByteArray soundStreamHead(int formatByte, int samplesPerBlock, bool head2 = false);
QByteArray soundStreamBlock(const QByteArray &data);
// A stream block of MP3 frames: SampleCount, SeekSamples, the frames.
QByteArray mp3StreamBlock(int sampleCount, const QByteArray &frames);

// tests/data/sine-1k-22050-mono.mp3: our own 0.5 s sine of 1 kHz at 22050 Hz, mono, 32 kbit/s,
// made with `sox -n -r 22050 -c 1 -b 16 sine.wav synth 0.5 sine 1000 vol 0.5` and
// `lame -t --cbr -b 32 --resample 22.05 -m m sine.wav` (no Info frame).
QByteArray mp3Fixture();
// The file cut into its frames, by their headers.
std::vector<QByteArray> mp3Frames(const QByteArray &mp3);

} // namespace swftest
