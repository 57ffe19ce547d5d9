/*
 * Passes each libFuzzer input to registryStore, through an entry the engine links by its C name.
 */
#include "FuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    return fuzzentries::registryStore(data, size);
}
