/*
 * Keeps a list of playing voices and a queue of stream samples, and sums both into one stereo
 * block on demand. start() adds a voice that shares the caller's samples and walks them by frame
 * position; mix() moves the voices on, drops those whose loops have run out and eats the stream
 * queue from its front. One mutex guards both containers. The public methods lock it themselves,
 * so none may call another while holding it.
 */
#include "movie/SoundMixer.h"

#include "platform/WaveOut.h"

#include <algorithm>
#include <cmath>

namespace movie {

void SoundMixer::start(int soundId, Samples samples, const SoundInfo &info) {
    std::lock_guard lock(m_mutex);
    // Handled before the null check below, so a stop request may come without samples.
    if (info.syncStop) {
        std::erase_if(m_voices, [soundId](const Voice &v) { return v.soundId == soundId; });
        return;
    }
    if (info.syncNoMultiple && std::any_of(m_voices.begin(), m_voices.end(),
                                           [soundId](const Voice &v) { return v.soundId == soundId; }))
        return;
    if (!samples)
        return;
    const auto frames = qsizetype(samples->size() / 2);
    Voice v;
    v.soundId = soundId;
    v.begin = std::min<qsizetype>(info.inPoint.value_or(0), frames);
    // The out point names the last sample played.
    v.end = info.outPoint ? std::clamp<qsizetype>(qsizetype(*info.outPoint) + 1, v.begin, frames) : frames;
    // An empty range must not become a voice, because mix() reads a frame before it tests the end.
    // An in point of 500 in a sound of 400 frames gives begin = end = 400.
    if (v.end <= v.begin)
        return;
    v.pos = v.begin;
    v.loopsLeft = std::max(1, info.loops);
    v.samples = std::move(samples);
    // New voices go to the back, so the front one is the longest running.
    if (m_voices.size() >= size_t(maxVoices))
        m_voices.erase(m_voices.begin());
    m_voices.push_back(std::move(v));
}

void SoundMixer::stop(int soundId) {
    std::lock_guard lock(m_mutex);
    std::erase_if(m_voices, [soundId](const Voice &v) { return v.soundId == soundId; });
}

void SoundMixer::stopAll() {
    std::lock_guard lock(m_mutex);
    m_voices.clear();
    m_stream.clear();
}

bool SoundMixer::isPlaying(int soundId) const {
    std::lock_guard lock(m_mutex);
    return std::any_of(m_voices.begin(), m_voices.end(),
                       [soundId](const Voice &v) { return v.soundId == soundId; });
}

int SoundMixer::voiceCount() const {
    std::lock_guard lock(m_mutex);
    return int(m_voices.size());
}

void SoundMixer::queueStream(const std::vector<qint16> &samples, qsizetype maxFrames) {
    std::lock_guard lock(m_mutex);
    m_stream.insert(m_stream.end(), samples.begin(), samples.end());
    // Counted in frames and erased in pairs, so left and right stay matched: 10000 frames queued
    // against a limit of 8192 drop 1808 frames, or 3616 samples.
    const qsizetype excess = qsizetype(m_stream.size()) / 2 - std::max<qsizetype>(maxFrames, 0);
    if (excess > 0)
        m_stream.erase(m_stream.begin(), m_stream.begin() + excess * 2);
}

void SoundMixer::clearStream() {
    std::lock_guard lock(m_mutex);
    m_stream.clear();
}

qsizetype SoundMixer::streamFrames() const {
    std::lock_guard lock(m_mutex);
    return qsizetype(m_stream.size()) / 2;
}

void SoundMixer::mix(qint16 *out, int frames) {
    const std::uint32_t volume = platform::waveOutVolume();
    const float gain[2] = {float(volume & 0xFFFF) / 65535.0f, float(volume >> 16) / 65535.0f};
    // 32 bits hold the full sum: 32 voices and the stream at full scale reach about 1.08 million.
    std::vector<qint32> sum(size_t(frames) * 2, 0);
    {
        std::lock_guard lock(m_mutex);
        const qsizetype fromStream = std::min<qsizetype>(qsizetype(m_stream.size()), qsizetype(sum.size()));
        for (qsizetype i = 0; i < fromStream; ++i)
            sum[size_t(i)] = m_stream[size_t(i)];
        m_stream.erase(m_stream.begin(), m_stream.begin() + fromStream);

        for (Voice &v : m_voices) {
            const qint16 *data = v.samples->data();
            for (int i = 0; i < frames && v.loopsLeft > 0; ++i) {
                sum[size_t(2 * i)] += data[2 * v.pos];
                sum[size_t(2 * i + 1)] += data[2 * v.pos + 1];
                // The wrap happens inside the block, so a loop restarts on the very next output
                // frame without a gap.
                if (++v.pos >= v.end) {
                    v.pos = v.begin;
                    --v.loopsLeft;
                }
            }
        }
        std::erase_if(m_voices, [](const Voice &v) { return v.loopsLeft <= 0; });
    }
    // Gain comes before the clamp: a sum of 40000 at half volume gives 20000 instead of a clipped
    // peak.
    for (size_t i = 0; i < sum.size(); ++i)
        out[i] = qint16(std::clamp(std::lround(float(sum[i]) * gain[i & 1]), -32768l, 32767l));
}

} // namespace movie
