#pragma once

#include <QtGlobal>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace movie {

// SOUNDINFO of StartSound and StartSound2. In and out points count 44.1 kHz samples; the out
// point is the last one played.
struct SoundInfo {
    bool syncStop = false;
    bool syncNoMultiple = false;
    std::optional<quint32> inPoint;
    std::optional<quint32> outPoint;
    int loops = 1;
};

// Mixes the playing event sounds and the stream into 44.1 kHz stereo 16-bit, at the player's
// volume (platform::waveOutVolume(), read at each mix). The GUI thread starts and queues, the
// output thread mixes.
class SoundMixer final {
public:
    using Samples = std::shared_ptr<const std::vector<qint16>>; // 44.1 kHz stereo, interleaved
    static constexpr int maxVoices = 32;

    // SyncStop stops the sound's instances; SyncNoMultiple starts none if one plays.
    void start(int soundId, Samples samples, const SoundInfo &info = {});
    void stop(int soundId);
    void stopAll();
    bool isPlaying(int soundId) const;
    int voiceCount() const;

    // Appends stream audio (44.1 kHz stereo); beyond maxFrames queued the oldest goes, so a
    // clock that runs ahead of the output never builds up a lag.
    void queueStream(const std::vector<qint16> &samples, qsizetype maxFrames);
    void clearStream();
    qsizetype streamFrames() const;

    // The next frames of output, interleaved stereo.
    void mix(qint16 *out, int frames);

private:
    struct Voice {
        int soundId = 0;
        Samples samples;
        qsizetype begin = 0; // frames
        qsizetype end = 0;
        qsizetype pos = 0;
        int loopsLeft = 1;
    };

    mutable std::mutex m_mutex;
    std::vector<Voice> m_voices;
    std::deque<qint16> m_stream;
};

} // namespace movie
