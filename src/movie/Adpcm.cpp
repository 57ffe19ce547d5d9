/*
 * Expands packed ADPCM bits into 16-bit samples, interleaved when stereo. decodeAdpcm reads the
 * code size once, then for each packet a start sample and step index per channel, followed by
 * codes that Channel::decode turns into changes from the previous sample. Each packet header
 * resets both values, so an error does not carry past its packet.
 */
#include "movie/Adpcm.h"

#include <algorithm>

namespace movie {

namespace adpcm {

const int stepSizes[89] = {
    7,    8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,   28,
    31,   34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,  118,
    130,  143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,  494,
    544,  598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878, 2066,
    2272, 2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845, 8630,
    9493, 10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

} // namespace adpcm

namespace {

// How the step index moves for a code's magnitude, per code size.
const int *indexTable(int bits) {
    static const int two[] = {-1, 2};
    static const int three[] = {-1, -1, 2, 4};
    static const int four[] = {-1, -1, -1, -1, 2, 4, 6, 8};
    static const int five[] = {-1, -1, -1, -1, -1, -1, -1, -1, 1, 2, 4, 6, 8, 10, 13, 16};
    switch (bits) {
    case 2:
        return two;
    case 3:
        return three;
    case 4:
        return four;
    default:
        return five;
    }
}

constexpr int packetFrames = 4096;

class BitReader {
public:
    explicit BitReader(QByteArrayView data)
        : m_data(data) {}

    qint64 bitsLeft() const { return qint64(m_data.size()) * 8 - m_bit; }
    // Takes the highest bit of each byte first: from 0xB0, ub(2) gives 2 and a following ub(3)
    // gives 6. Nothing here checks the end of the data, so callers test bitsLeft beforehand.
    quint32 ub(int bits) {
        quint32 v = 0;
        for (int i = 0; i < bits; ++i, ++m_bit)
            v = v << 1 | ((quint8(m_data[m_bit >> 3]) >> (7 - (m_bit & 7))) & 1);
        return v;
    }
    qint32 sb(int bits) {
        const quint32 v = ub(bits);
        // Moves the sign bit to bit 31 and shifts back arithmetically, so 16 bits of 0xFFFE become
        // -2.
        return qint32(v << (32 - bits)) >> (32 - bits);
    }

private:
    QByteArrayView m_data;
    qint64 m_bit = 0;
};

struct Channel {
    int sample = 0;
    int index = 0;

    // With 4-bit codes, sample 0 and index 0, the step is 7. Code 5 starts delta at 7 >> 3 = 0,
    // adds 7 and then 1, so the sample becomes 8 and the index 4.
    qint16 decode(quint32 code, int bits, const int *indexTable) {
        const quint32 signBit = 1u << (bits - 1);
        int step = adpcm::stepSizes[index];
        // The magnitude bits add the step, its half, its quarter…; the rounding term step >> (bits-1).
        int delta = step >> (bits - 1);
        for (quint32 k = signBit >> 1; k; k >>= 1) {
            if (code & k)
                delta += step;
            step >>= 1;
        }
        sample = std::clamp(code & signBit ? sample - delta : sample + delta, -32768, 32767);
        // The mask drops the sign bit, and the clamp keeps the next stepSizes lookup inside its 89
        // entries.
        index = std::clamp(index + indexTable[code & (signBit - 1)], 0, 88);
        return qint16(sample);
    }
};

} // namespace

std::vector<qint16> decodeAdpcm(QByteArrayView data, bool stereo, qsizetype maxFrames) {
    std::vector<qint16> out;
    BitReader in(data);
    if (in.bitsLeft() < 2)
        return out;
    const int bits = int(in.ub(2)) + 2;
    const int *table = indexTable(bits);
    const int channels = stereo ? 2 : 1;
    // An upper bound: a frame takes at least this many bits, and header frames take more.
    if (maxFrames < 0)
        maxFrames = qsizetype(in.bitsLeft() / (bits * channels)) + 1;
    out.reserve(size_t(std::min<qsizetype>(maxFrames, qsizetype(data.size()) * 8 / bits + 1)) * channels);
    Channel ch[2];
    qsizetype frames = 0;
    while (frames < maxFrames) {
        // A header is 22 bits per channel: a 16-bit sample and a 6-bit index, whose largest value,
        // 63, fits stepSizes.
        if (in.bitsLeft() < 22 * channels)
            break;
        for (int c = 0; c < channels; ++c) {
            ch[c].sample = in.sb(16);
            ch[c].index = int(in.ub(6));
            out.push_back(qint16(ch[c].sample));
        }
        ++frames;
        // Starts at 1 because the header's own sample is the packet's first frame.
        for (int i = 1; i < packetFrames && frames < maxFrames; ++i, ++frames) {
            if (in.bitsLeft() < bits * channels)
                return out;
            for (int c = 0; c < channels; ++c)
                out.push_back(ch[c].decode(in.ub(bits), bits, table));
        }
    }
    return out;
}

} // namespace movie
