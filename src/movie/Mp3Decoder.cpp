#include "movie/Mp3Decoder.h"

#include <mpg123.h>

#include <mutex>

namespace movie {

namespace {

// Errors in a row after which the rest of the data is given up: garbage, not a broken frame.
constexpr int maxErrorsInARow = 64;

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
    mpg123_param(m_handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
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

void Mp3Decoder::feed(QByteArrayView data, Pcm &out) {
    if (!m_handle || data.isEmpty())
        return;
    if (mpg123_feed(m_handle, reinterpret_cast<const unsigned char *>(data.data()), size_t(data.size())) !=
        MPG123_OK)
        return;
    int errors = 0;
    int channels = out.channels;
    for (;;) {
        off_t frame = 0;
        unsigned char *audio = nullptr;
        size_t bytes = 0;
        const int result = mpg123_decode_frame(m_handle, &frame, &audio, &bytes);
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
            errors = 0;
            if (channels != out.channels)
                continue; // frames that change mono to stereo midway are left out
            const auto *samples = reinterpret_cast<const qint16 *>(audio);
            out.samples.insert(out.samples.end(), samples, samples + bytes / sizeof(qint16));
            continue;
        }
        if (result == MPG123_NEED_MORE || result == MPG123_DONE)
            return;
        // A broken frame: the decoder resynchronises on the next header by itself, unless it gave up.
        if (++errors > maxErrorsInARow ||
            (result == MPG123_ERR && mpg123_errcode(m_handle) == MPG123_RESYNC_FAIL))
            return;
    }
}

Pcm decodeMp3(QByteArrayView frames) {
    Pcm pcm;
    Mp3Decoder decoder;
    decoder.feed(frames, pcm);
    return pcm;
}

} // namespace movie
