#pragma once

#include <cstddef>
#include <cstdint>

// The bodies of the libFuzzer targets, shared with the replay test so both run the same code.
namespace fuzzentries {

// Signature, header and tag list of arbitrary bytes; a bad file may only throw platform::Exception.
int swfReader(const std::uint8_t *data, std::size_t size);
// The key store's file reader; what it reads must write and read back to the same store.
int registryStore(const std::uint8_t *data, std::size_t size);
// Definitions of a movie and a few of its frames drawn into a small image. Needs a QGuiApplication.
int renderFrames(const std::uint8_t *data, std::size_t size);

} // namespace fuzzentries
