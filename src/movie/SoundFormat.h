#pragma once

#include <QByteArrayView>
#include <QtGlobal>
#include <vector>

namespace movie {

// How a sound's samples are stored, as DefineSound and the stream heads give it.
struct SoundFormat {
    enum Coding {
        RawNative = 0, // the authoring machine's byte order; in practice little-endian
        Adpcm = 1,
        Mp3 = 2,
        RawLittleEndian = 3,
        Nellymoser16k = 4,
        Nellymoser8k = 5,
        Nellymoser = 6,
        Speex = 11,
    };
    int coding = RawNative;
    int rateCode = 3; // 0: 5.5 kHz, 1: 11 kHz, 2: 22 kHz, 3: 44 kHz
    bool sixteenBit = true;
    bool stereo = false;

    double rate() const;
    int channels() const { return stereo ? 2 : 1; }
    // Reads the 4+2+1+1 bit fields of DefineSound and the stream heads from one byte.
    static SoundFormat fromByte(quint8 bits);
};

// Decoded samples at the sound's own rate, interleaved when stereo.
struct Pcm {
    double rate = 44100;
    int channels = 1;
    std::vector<qint16> samples;

    qsizetype frames() const { return channels > 0 ? qsizetype(samples.size()) / channels : 0; }
};

// Decodes a DefineSound body after its sample count. Data that does not decode gives no
// samples (silence); Nellymoser and Speex are silence too. At most sampleCount frames.
Pcm decodeSound(const SoundFormat &format, QByteArrayView data, quint32 sampleCount);
// Raw samples: 8-bit unsigned or 16-bit signed little-endian; a cut-off last sample is dropped.
Pcm decodeRaw(const SoundFormat &format, QByteArrayView data);

// The mixer's format: 44.1 kHz, stereo, interleaved, by linear interpolation.
constexpr int outputRate = 44100;
std::vector<qint16> toOutput(const Pcm &pcm);

} // namespace movie
