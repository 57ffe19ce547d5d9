#include "FuzzEntries.h"

#include <QGuiApplication>
#include <cstdlib>

// Fonts and images need a GUI application; one for the whole run.
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    return fuzzentries::renderFrames(data, size);
}
