#pragma once

#include <QtGlobal>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace movie {

class SoundMixer;

// Where mixed audio goes: 44.1 kHz stereo 16-bit. Used from the output thread only.
class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    // False when there is no device to play on; nothing is played then.
    virtual bool open(int rate, int channels) = 0;
    // Blocks until the device has taken the frames; false ends the output.
    virtual bool write(const qint16 *samples, int frames) = 0;
};

// The machine's default ALSA device (PulseAudio and PipeWire take it over where they run).
std::unique_ptr<AudioDevice> createAlsaDevice();

// What the movie control plays on; null plays nothing and starts no thread. Tests install a
// factory of their own, so none opens a sound device. Returns the previous factory; an empty
// one restores the default (ALSA).
using AudioDeviceFactory = std::function<std::unique_ptr<AudioDevice>()>;
AudioDeviceFactory setAudioDeviceFactory(AudioDeviceFactory factory);
std::unique_ptr<AudioDevice> createAudioDevice();

// A thread that opens the device and keeps it fed from the mixer, a period at a time.
class AudioOutput final {
public:
    enum class State { Opening, Running, Failed, Ended };
    static constexpr int periodFrames = 1024;

    AudioOutput(SoundMixer &mixer, std::unique_ptr<AudioDevice> device);
    ~AudioOutput();
    AudioOutput(const AudioOutput &) = delete;
    AudioOutput &operator=(const AudioOutput &) = delete;

    State state() const { return m_state.load(); }
    // Failed or ended: the mixer need not be fed.
    bool stopped() const { return state() == State::Failed || state() == State::Ended; }

private:
    void run();

    SoundMixer &m_mixer;
    std::unique_ptr<AudioDevice> m_device;
    std::atomic<State> m_state{State::Opening};
    std::atomic<bool> m_quit{false};
    std::thread m_thread;
};

} // namespace movie
