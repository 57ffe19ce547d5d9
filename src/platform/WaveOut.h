#pragma once

#include <cstdint>

namespace platform {

using MMRESULT = unsigned;
constexpr MMRESULT MMSYSERR_NOERROR = 0;
constexpr MMRESULT MMSYSERR_BADDEVICEID = 2;

// The player's own output volume: left channel in the low word, right in the high word. It
// scales the movie control's sound; the machine's mixer is never touched. Device 0 only.
MMRESULT waveOutSetVolume(std::uintptr_t device, std::uint32_t volume);
std::uint32_t waveOutVolume();

} // namespace platform
