#pragma once

#include "movie/SoundMixer.h"
#include "movie/SoundTrack.h"

#include <map>
#include <memory>

namespace movie {

class AudioOutput;
class Mp3Decoder;
struct Movie;

// The sound of one movie, driven by the main timeline: a frame's StartSound tags start event
// sounds, and while the timeline plays each frame queues its stream block. The output opens at
// the first sound; when it cannot, nothing more is decoded and the movie plays silently.
class SoundPlayer final {
public:
    explicit SoundPlayer(std::shared_ptr<const Movie> movie);
    ~SoundPlayer();

    // The timeline shows frame; playing: it plays on from there. The next frame continues the
    // stream; any other frame is a jump, which drops the queued stream and starts at its block.
    void frameShown(int frame, bool playing);
    // The timeline halts: the stream goes quiet, event sounds play out.
    void pause();
    // Silence: every event sound and the stream.
    void stopAll();

    SoundMixer &mixer() { return m_mixer; }
    const SoundTrack &track() const { return m_track; }
    const AudioOutput *output() const { return m_output.get(); }
    // An event sound at the mixer's rate, decoded once; null when it does not decode.
    SoundMixer::Samples samples(int soundId);
    // The stream block of a frame at the mixer's rate (MP3 blocks continue the decoder's state).
    std::vector<qint16> streamBlock(int frame);

private:
    bool ensureOutput();
    qsizetype maxStreamFrames() const;

    std::shared_ptr<const Movie> m_movie;
    SoundTrack m_track;
    SoundMixer m_mixer;
    std::unique_ptr<AudioOutput> m_output; // after the mixer: its thread mixes until it is gone
    bool m_outputTried = false;
    std::map<int, SoundMixer::Samples> m_cache;
    std::unique_ptr<Mp3Decoder> m_streamMp3;
    int m_lastFrame = -1;
};

} // namespace movie
