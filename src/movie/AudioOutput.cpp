/*
 * Plays the mixer's output through ALSA or a device from an installed factory. AudioOutput starts
 * a thread that opens the device, then mixes and writes one period after another until it is told
 * to quit or a write fails. The owner and the thread share only the atomic state and quit flag for
 * control, and the mixer is held by reference, so it must outlive the output.
 */
#include "movie/AudioOutput.h"

#include "movie/SoundFormat.h"
#include "movie/SoundMixer.h"

#include <alsa/asoundlib.h>

#include <mutex>
#include <vector>

namespace movie {

namespace {

void quietAlsa(const char *, int, const char *, int, const char *, ...) {}

class AlsaDevice final : public AudioDevice {
public:
    ~AlsaDevice() override {
        if (m_pcm) {
            // Drop discards frames still queued, so closing does not wait for them to play out.
            snd_pcm_drop(m_pcm);
            snd_pcm_close(m_pcm);
        }
    }

    bool open(int rate, int channels) override {
        static std::once_flag once;
        // Without a sound card libasound prints its failures; the player plays silently instead.
        std::call_once(once, [] { snd_lib_error_set_handler(&quietAlsa); });
        // Non-blocking open: a device held by another program fails at once instead of waiting.
        if (snd_pcm_open(&m_pcm, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) {
            m_pcm = nullptr;
            return false;
        }
        // Blocking mode is restored after the open because write relies on snd_pcm_writei to wait
        // for room. The last two arguments allow resampling and ask for a latency of 100000
        // microseconds.
        if (snd_pcm_nonblock(m_pcm, 0) < 0 ||
            snd_pcm_set_params(m_pcm, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED,
                               unsigned(channels), unsigned(rate), 1, 100000) < 0) {
            snd_pcm_close(m_pcm);
            m_pcm = nullptr;
            return false;
        }
        return true;
    }

    bool write(const qint16 *samples, int frames) override {
        while (frames > 0) {
            snd_pcm_sframes_t n = snd_pcm_writei(m_pcm, samples, snd_pcm_uframes_t(frames));
            if (n < 0) {
                // An underrun or a suspend: recover and go on; anything else ends the output.
                if (snd_pcm_recover(m_pcm, int(n), 1) < 0)
                    return false;
                // Neither samples nor frames has moved, so the same data is offered again.
                continue;
            }
            // ALSA may accept fewer frames than offered and counts in frames, so the pointer
            // advances two samples for each, matching the two channels run opens.
            samples += n * 2;
            frames -= int(n);
        }
        return true;
    }

private:
    snd_pcm_t *m_pcm = nullptr;
};

AudioDeviceFactory &factory() {
    static AudioDeviceFactory f;
    return f;
}

} // namespace

std::unique_ptr<AudioDevice> createAlsaDevice() {
    return std::make_unique<AlsaDevice>();
}

AudioDeviceFactory setAudioDeviceFactory(AudioDeviceFactory f) {
    return std::exchange(factory(), std::move(f));
}

std::unique_ptr<AudioDevice> createAudioDevice() {
    return factory() ? factory()() : createAlsaDevice();
}

AudioOutput::AudioOutput(SoundMixer &mixer, std::unique_ptr<AudioDevice> device)
    : m_mixer(mixer)
    , m_device(std::move(device)) {
    // No thread starts here, which is why the destructor tests joinable.
    if (!m_device) {
        m_state = State::Failed;
        return;
    }
    m_thread = std::thread([this] { run(); });
}

AudioOutput::~AudioOutput() {
    // The flag must be set before the join. The thread looks at it between periods, so the join
    // waits for a mix and write in progress.
    m_quit = true;
    if (m_thread.joinable())
        m_thread.join();
}

void AudioOutput::run() {
    if (!m_device->open(outputRate, 2)) {
        m_state = State::Failed;
        return;
    }
    m_state = State::Running;
    std::vector<qint16> buffer(size_t(periodFrames) * 2);
    while (!m_quit) {
        m_mixer.mix(buffer.data(), periodFrames);
        // The blocking write also paces the loop; without it the mixer would be drained faster
        // than the sound plays.
        if (!m_device->write(buffer.data(), periodFrames)) {
            m_state = State::Ended;
            return;
        }
    }
    m_state = State::Ended;
}

} // namespace movie
