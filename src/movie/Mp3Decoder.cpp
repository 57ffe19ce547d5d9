#include "movie/Mp3Decoder.h"

#include <mpg123.h>

#include <mutex>

namespace movie {

namespace {

// Decoder errors after which a frame is given up.
constexpr int maxErrorsInARow = 8;

} // namespace

Mp3Decoder::Mp3Decoder() {
    static std::once_flag once;
    std::call_once(once, [] { mpg123_init(); });
    open();
}

Mp3Decoder::~Mp3Decoder() {
    if (m_handle)
        mpg123_delete(m_handle);
}

void Mp3Decoder::open() {
    int error = MPG123_OK;
    m_handle = mpg123_new(nullptr, &error);
    if (!m_handle)
        return;
    // Blocks hold whole frames: decode each as it comes, without waiting for the next header,
    // so a stream block's sound is out when its frame shows.
    mpg123_param(m_handle, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_NO_READAHEAD, 0);
    // Signed 16-bit at whatever rate and channel count the frames have.
    mpg123_format_none(m_handle);
    const long *rates = nullptr;
    size_t count = 0;
    mpg123_rates(&rates, &count);
    for (size_t i = 0; i < count; ++i)
        mpg123_format(m_handle, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    if (mpg123_open_feed(m_handle) != MPG123_OK) {
        mpg123_delete(m_handle);
        m_handle = nullptr;
    }
}

void Mp3Decoder::reset() {
    if (m_handle)
        mpg123_delete(m_handle);
    m_handle = nullptr;
    open();
}

qsizetype mp3FrameSize(QByteArrayView data, qsizetype pos) {
    static const int bitrates[2][16] = {{0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},
                                        {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0}};
    static const int rates[4] = {44100, 48000, 32000, 0};
    if (pos < 0 || pos + 4 > data.size())
        return 0;
    const auto b = [&](int i) { return quint8(data[pos + i]); };
    const int version = (b(1) >> 3) & 3; // 3: MPEG-1, 2: MPEG-2, 0: MPEG-2.5
    if (b(0) != 0xFF || (b(1) & 0xE0) != 0xE0 || version == 1 || ((b(1) >> 1) & 3) != 1)
        return 0;
    const bool mpeg1 = version == 3;
    const int bitrate = bitrates[mpeg1 ? 0 : 1][b(2) >> 4] * 1000;
    const int rate = rates[(b(2) >> 2) & 3] >> (mpeg1 ? 0 : version == 2 ? 1 : 2);
    if (bitrate == 0 || rate == 0)
        return 0; // free format or reserved values
    return (mpeg1 ? 144 : 72) * bitrate / rate + ((b(2) >> 1) & 1);
}

void Mp3Decoder::feed(QByteArrayView data, Pcm &out) {
    // The frames are found here rather than by the decoder: a broken header or a cut frame is
    // passed over to the next header that a following one confirms, so one bad frame costs one frame.
    qsizetype pos = 0;
    while (m_handle && pos + 4 <= data.size()) {
        const qsizetype size = mp3FrameSize(data, pos);
        const qsizetype end = pos + size;
        if (size > 4 && end <= data.size() && (end + 4 > data.size() || mp3FrameSize(data, end) > 0)) {
            decodeFrame(data.sliced(pos, size), out);
            pos = end;
        } else {
            ++pos;
        }
    }
}

void Mp3Decoder::decodeFrame(QByteArrayView frame, Pcm &out) {
    if (mpg123_feed(m_handle, reinterpret_cast<const unsigned char *>(frame.data()), size_t(frame.size())) !=
        MPG123_OK)
        return;
    int channels = out.channels;
    for (int errors = 0; errors <= maxErrorsInARow;) {
        off_t number = 0;
        unsigned char *audio = nullptr;
        size_t bytes = 0;
        const int result = mpg123_decode_frame(m_handle, &number, &audio, &bytes);
        if (result == MPG123_NEW_FORMAT) {
            long rate = 0;
            int encoding = 0;
            mpg123_getformat(m_handle, &rate, &channels, &encoding);
            if (out.samples.empty() && rate > 0 && channels > 0) {
                out.rate = double(rate);
                out.channels = channels;
            }
            continue;
        }
        if (result == MPG123_OK) {
            if (channels != out.channels)
                continue; // frames that change mono to stereo midway are left out
            const auto *samples = reinterpret_cast<const qint16 *>(audio);
            out.samples.insert(out.samples.end(), samples, samples + bytes / sizeof(qint16));
            continue;
        }
        if (result == MPG123_NEED_MORE || result == MPG123_DONE)
            return;
        ++errors; // a frame that does not decode is dropped by the decoder, which goes on
    }
}

Pcm decodeMp3(QByteArrayView frames) {
    Pcm pcm;
    Mp3Decoder decoder;
    decoder.feed(frames, pcm);
    return pcm;
}

} // namespace movie
