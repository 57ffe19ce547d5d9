#include "platform/WaveOut.h"

#include <atomic>

namespace platform {

namespace {
// The player's own volume; the movie control's audio reads it from its own thread.
std::atomic<std::uint32_t> g_volume{0xFFFFFFFFu};
} // namespace

MMRESULT waveOutSetVolume(std::uintptr_t device, std::uint32_t volume) {
    if (device != 0)
        return MMSYSERR_BADDEVICEID;
    g_volume.store(volume, std::memory_order_relaxed);
    return MMSYSERR_NOERROR;
}

std::uint32_t waveOutVolume() {
    return g_volume.load(std::memory_order_relaxed);
}

} // namespace platform
