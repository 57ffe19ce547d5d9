/*
 * Makes sound samples, packs them into sound tags and measures how much of a given sine is left in
 * a set of samples. Samples are interleaved 16-bit values throughout; rawBytes and encodeAdpcm
 * turn them into sound data, and the tag builders write their fields through Bits and close them
 * with tag. The ADPCM encoder follows the decoder's state while it writes, so it can return the
 * expected output beside the bytes. mp3StreamBlock returns only a body, which soundStreamBlock
 * still has to wrap.
 */
#include "SwfSound.h"

#include "SwfShapes.h"
#include "movie/Adpcm.h"
#include "movie/Mp3Decoder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace swftest {

std::vector<qint16> sine(double frequency, double rate, int frames, int channels, double amplitude) {
    std::vector<qint16> out;
    out.reserve(size_t(frames * channels));
    for (int i = 0; i < frames; ++i) {
        const auto v =
            qint16(std::lround(amplitude * 32767 * std::sin(2 * std::numbers::pi * frequency * i / rate)));
        for (int c = 0; c < channels; ++c)
            out.push_back(v);
    }
    return out;
}

// Projects one channel onto a sine and a cosine of the frequency. The two sums take up any phase
// between them, so a shifted sine scores as high as an aligned one.
double sineCorrelation(const std::vector<qint16> &samples, double frequency, double rate, int channels,
                       int channel) {
    double s = 0, c = 0, energy = 0;
    const size_t frames = samples.size() / size_t(channels);
    for (size_t i = 0; i < frames; ++i) {
        const double x = samples[i * size_t(channels) + size_t(channel)];
        const double w = 2 * std::numbers::pi * frequency * double(i) / rate;
        s += x * std::sin(w);
        c += x * std::cos(w);
        energy += x * x;
    }
    // Silence and empty input would divide by zero below, so they count as no match.
    if (energy <= 0 || frames == 0)
        return 0;
    // For a sine of amplitude A over N frames, s * s + c * c is about A²N²/4 and energy about
    // A²N/2, which makes the quotient 1 whatever A is.
    return std::sqrt((s * s + c * c) * 2 / (double(frames) * energy));
}

QByteArray rawBytes(const std::vector<qint16> &samples, bool sixteenBit) {
    QByteArray out;
    for (qint16 v : samples) {
        if (sixteenBit) {
            out.append(char(v & 0xff));
            out.append(char((v >> 8) & 0xff));
        } else {
            // Moves the signed top byte to unsigned: -32768 gives 0, 0 gives 128 and 32767 gives
            // 255.
            out.append(char((v >> 8) + 128));
        }
    }
    return out;
}

std::vector<qint16> eightBit(const std::vector<qint16> &samples) {
    std::vector<qint16> out;
    // Clears the low byte, rounding down: 0x1234 becomes 0x1200 and -1 becomes -256.
    for (qint16 v : samples)
        out.push_back(qint16((v >> 8) << 8));
    return out;
}

namespace {

// bits must be 2 to 5 and magnitude must come without the sign bit, since each row has just 1 <<
// (bits - 1) entries.
int indexStep(int bits, int magnitude) {
    // How far the step index moves for each magnitude, per code size.
    static const std::vector<int> tables[] = {
        {-1, 2},
        {-1, -1, 2, 4},
        {-1, -1, -1, -1, 2, 4, 6, 8},
        {-1, -1, -1, -1, -1, -1, -1, -1, 1, 2, 4, 6, 8, 10, 13, 16},
    };
    return tables[bits - 2][size_t(magnitude)];
}

struct EncoderChannel {
    int sample = 0;
    int index = 0;

    // Picks the code whose decoded value comes nearest to target, then steps as a decoder would.
    int encode(int target, int bits) {
        const int signBit = 1 << (bits - 1);
        int step = movie::adpcm::stepSizes[index];
        int diff = target - sample;
        int code = 0;
        if (diff < 0) {
            code = signBit;
            diff = -diff;
        }
        // A decoder adds this remainder to every code, so delta starts with it. With 4 bits, step
        // 16 and a difference of 30, delta starts at 2, the loop takes 16, 8 and 4, and the code
        // is 7 with delta 30.
        int delta = step >> (bits - 1);
        for (int k = signBit >> 1; k; k >>= 1) {
            if (diff >= step) {
                code |= k;
                diff -= step;
                delta += step;
            }
            step >>= 1;
        }
        // Continues from the decoded value, not from target, so that coding errors don't add up
        // unseen between encoder and decoder.
        sample = std::clamp(code & signBit ? sample - delta : sample + delta, -32768, 32767);
        index = std::clamp(index + indexStep(bits, code & (signBit - 1)), 0, 88);
        return code;
    }
};

} // namespace

Adpcm encodeAdpcm(const std::vector<qint16> &samples, bool stereo, int bits) {
    Adpcm out;
    Bits b;
    b.ub(quint32(bits - 2), 2);
    const int channels = stereo ? 2 : 1;
    const size_t frames = samples.size() / size_t(channels);
    EncoderChannel ch[2];
    for (size_t f = 0; f < frames; ++f) {
        // Each packet covers 4096 frames. Its first frame is stored whole in the header and
        // already counts as output, so 4095 coded frames follow it.
        if (f % 4096 == 0) {
            for (int c = 0; c < channels; ++c) {
                ch[c].sample = samples[f * size_t(channels) + size_t(c)];
                // The index carries over from the packet before and may be as high as 88. The cap
                // has to change the encoder's own state too, or its next steps would differ from
                // the decoder's.
                ch[c].index = std::min(ch[c].index, 63); // six bits in the packet header
                b.sb(ch[c].sample, 16);
                b.ub(quint32(ch[c].index), 6);
                out.decoded.push_back(qint16(ch[c].sample));
            }
            continue;
        }
        for (int c = 0; c < channels; ++c) {
            // encode must run before the push below, because it moves sample on to the decoded
            // value.
            b.ub(quint32(ch[c].encode(samples[f * size_t(channels) + size_t(c)], bits)), bits);
            out.decoded.push_back(qint16(ch[c].sample));
        }
    }
    out.data = b.data();
    return out;
}

int soundFormatByte(int coding, int rateCode, bool sixteenBit, bool stereo) {
    // Coding 2, rate code 1, 16-bit mono gives 0x20 | 0x04 | 0x02 = 0x26.
    return coding << 4 | rateCode << 2 | (sixteenBit ? 2 : 0) | (stereo ? 1 : 0);
}

QByteArray defineSound(int id, int formatByte, quint32 sampleCount, const QByteArray &soundData) {
    Bits b;
    b.u16(id);
    b.u8(formatByte);
    b.u32(sampleCount);
    b.bytes(soundData);
    return tag(14, b.data());
}

namespace {

QByteArray soundInfo(const SoundInfoFields &info) {
    Bits b;
    // The flags tell a reader which fields follow, so each must match an if below, in the same
    // order. Presence is tested, not value: an inPoint of 0 is still written.
    b.u8((info.syncStop ? 0x20 : 0) | (info.syncNoMultiple ? 0x10 : 0) | (info.loops ? 0x04 : 0) |
         (info.outPoint ? 0x02 : 0) | (info.inPoint ? 0x01 : 0));
    if (info.inPoint)
        b.u32(*info.inPoint);
    if (info.outPoint)
        b.u32(*info.outPoint);
    if (info.loops)
        b.u16(*info.loops);
    return b.data();
}

} // namespace

QByteArray startSound(int id, const SoundInfoFields &info) {
    Bits b;
    b.u16(id);
    b.bytes(soundInfo(info));
    return tag(15, b.data());
}

QByteArray startSound2(const QString &className, const SoundInfoFields &info) {
    Bits b;
    b.str(className);
    b.bytes(soundInfo(info));
    return tag(89, b.data());
}

QByteArray symbolClass(int id, const QString &className) {
    Bits b;
    b.u16(1);
    b.u16(id);
    b.str(className);
    return tag(76, b.data());
}

QByteArray soundStreamHead(int formatByte, int samplesPerBlock, bool head2) {
    Bits b;
    b.u8(formatByte & 0x0F); // playback: the stream's own rate and type
    b.u8(formatByte);
    b.u16(samplesPerBlock);
    // Coding 2 is MP3, whose head carries one more field than the others.
    if ((formatByte >> 4) == 2)
        b.u16(0); // LatencySeek
    return tag(head2 ? 45 : 18, b.data());
}

QByteArray soundStreamBlock(const QByteArray &data) {
    return tag(19, data);
}

QByteArray mp3StreamBlock(int sampleCount, const QByteArray &frames) {
    Bits b;
    b.u16(sampleCount);
    b.u16(0);
    b.bytes(frames);
    return b.data();
}

QByteArray mp3Fixture() {
    // Found relative to this source file, so the source tree must be there at run time; a failed
    // open gives an empty array.
    QFile f(
        QFileInfo(QStringLiteral(__FILE__)).dir().filePath(QStringLiteral("../data/sine-1k-22050-mono.mp3")));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

std::vector<QByteArray> mp3Frames(const QByteArray &mp3) {
    std::vector<QByteArray> frames;
    // Stops at the first position without a frame size or at a frame cut off by the end, and drops
    // what is left.
    for (qsizetype pos = 0, size = 0; (size = movie::mp3FrameSize(mp3, pos)) > 0 && pos + size <= mp3.size();
         pos += size)
        frames.push_back(mp3.mid(pos, size));
    return frames;
}

} // namespace swftest
