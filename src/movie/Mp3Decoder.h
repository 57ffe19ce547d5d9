#pragma once

#include "movie/SoundFormat.h"

struct mpg123_handle_struct;

namespace movie {

// MP3 frames through libmpg123, fed piece by piece (a stream's blocks share the bit reservoir).
// A frame that does not decode, or whose header is broken, is skipped.
class Mp3Decoder final {
public:
    Mp3Decoder();
    ~Mp3Decoder();
    Mp3Decoder(const Mp3Decoder &) = delete;
    Mp3Decoder &operator=(const Mp3Decoder &) = delete;

    // Decodes the frames that data completes and appends their samples to out; the rate and
    // channels of out follow the frames'.
    void feed(QByteArrayView data, Pcm &out);
    // Forgets partial frames and the reservoir, for a jump in a stream.
    void reset();
    bool valid() const { return m_handle != nullptr; }

private:
    void open();
    void decodeFrame(QByteArrayView frame, Pcm &out);

    mpg123_handle_struct *m_handle = nullptr;
};

// The length of the MPEG audio Layer III frame whose header is at pos; 0 where there is none.
qsizetype mp3FrameSize(QByteArrayView data, qsizetype pos);

// A whole MP3 sound: the frames of DefineSound after its SeekSamples field.
Pcm decodeMp3(QByteArrayView frames);

} // namespace movie
