/*
 * Decodes sound data into interleaved 16-bit samples and converts them to stereo at the output
 * rate. decodeSound picks a decoder by coding and cuts the result to the declared length; toOutput
 * then resamples what it returns. Codings without a decoder give an empty result that still
 * carries rate and channels.
 */
#include "movie/Adpcm.h"
#include "movie/Mp3Decoder.h"
#include "movie/SoundFormat.h"

#include <algorithm>
#include <cmath>

namespace movie {

double SoundFormat::rate() const {
    static const double rates[] = {5512.5, 11025, 22050, 44100};
    return rates[rateCode & 3];
}

SoundFormat SoundFormat::fromByte(quint8 bits) {
    SoundFormat f;
    // 0x2F gives coding 2, rate code 3 (44100), sixteen bits and stereo.
    f.coding = bits >> 4;
    f.rateCode = (bits >> 2) & 3;
    f.sixteenBit = bits & 2;
    f.stereo = bits & 1;
    return f;
}

Pcm decodeRaw(const SoundFormat &format, QByteArrayView data) {
    Pcm pcm;
    pcm.rate = format.rate();
    pcm.channels = format.channels();
    const int width = format.sixteenBit ? 2 : 1;
    // The division drops an incomplete last frame, which keeps the loop below inside the data.
    const qsizetype frames = data.size() / (width * pcm.channels);
    pcm.samples.resize(size_t(frames * pcm.channels));
    const auto *p = reinterpret_cast<const quint8 *>(data.data());
    for (size_t i = 0; i < pcm.samples.size(); ++i) {
        // Eight-bit samples are unsigned around 128: 0 becomes -32768, 128 becomes 0 and 255
        // becomes 32512.
        if (format.sixteenBit)
            pcm.samples[i] = qint16(p[2 * i] | p[2 * i + 1] << 8);
        else
            pcm.samples[i] = qint16((int(p[i]) - 128) << 8);
    }
    return pcm;
}

Pcm decodeSound(const SoundFormat &format, QByteArrayView data, quint32 sampleCount) {
    Pcm pcm;
    pcm.rate = format.rate();
    pcm.channels = format.channels();
    switch (format.coding) {
    case SoundFormat::RawNative:
    case SoundFormat::RawLittleEndian:
        pcm = decodeRaw(format, data);
        break;
    case SoundFormat::Adpcm:
        pcm.samples = decodeAdpcm(data, format.stereo, qsizetype(sampleCount));
        break;
    case SoundFormat::Mp3: {
        if (data.size() < 2)
            return pcm;
        // A signed little-endian count of frames, so a seek of 100 in stereo drops 200 samples. A
        // negative one, or one longer than the sound, drops nothing.
        const int seek = qint16(quint8(data[0]) | quint8(data[1]) << 8);
        pcm = decodeMp3(data.sliced(2));
        // SeekSamples: the encoder's delay before the sound starts.
        if (seek > 0 && qsizetype(seek) * pcm.channels <= qsizetype(pcm.samples.size()))
            pcm.samples.erase(pcm.samples.begin(), pcm.samples.begin() + qsizetype(seek) * pcm.channels);
        break;
    }
    default:
        return pcm; // Nellymoser, Speex and unknown codings: silence
    }
    // sampleCount counts frames, and 0 sets no limit.
    if (sampleCount > 0 && pcm.frames() > qsizetype(sampleCount))
        pcm.samples.resize(size_t(sampleCount) * size_t(pcm.channels));
    return pcm;
}

std::vector<qint16> toOutput(const Pcm &pcm) {
    std::vector<qint16> out;
    const qsizetype frames = pcm.frames();
    if (frames == 0 || pcm.rate <= 0 || pcm.channels < 1 || pcm.channels > 2)
        return out;
    // Input frames per output frame: half the output rate gives 0.5, so every second output frame
    // falls midway between two input frames.
    const double step = pcm.rate / outputRate;
    const auto outFrames = qsizetype(std::llround(double(frames) / step));
    out.resize(size_t(outFrames) * 2);
    const bool stereo = pcm.channels == 2;
    for (qsizetype i = 0; i < outFrames; ++i) {
        const double pos = double(i) * step;
        const qsizetype a = std::min(qsizetype(pos), frames - 1);
        // At the last frame both neighbours are the same, so the end holds its value instead of
        // reading past the samples.
        const qsizetype b = std::min(a + 1, frames - 1);
        const double t = pos - double(a);
        for (int c = 0; c < 2; ++c) {
            // Mono feeds its one channel to both sides.
            const int src = stereo ? c : 0;
            const double va = pcm.samples[size_t(a * pcm.channels + src)];
            const double vb = pcm.samples[size_t(b * pcm.channels + src)];
            out[size_t(2 * i + c)] = qint16(std::lround(va + (vb - va) * t));
        }
    }
    return out;
}

} // namespace movie
