#pragma once

#include "movie/SoundFormat.h"
#include "movie/SoundMixer.h"

#include <QString>
#include <map>
#include <optional>

namespace movie {

struct Movie;

// A stretch of Movie::data.
struct ByteSpan {
    qsizetype offset = 0;
    qsizetype length = 0;
};

struct SoundDefinition {
    SoundFormat format;
    quint32 sampleCount = 0;
    ByteSpan data; // SoundData
};

struct SoundStart {
    int soundId = 0;
    SoundInfo info;
};

struct StreamHead {
    SoundFormat format;
    int samplesPerBlock = 0;
};

// The sound tags of the main timeline, by frame. Sprites' sounds are not read.
struct SoundTrack {
    std::map<int, SoundDefinition> sounds;
    std::vector<std::vector<SoundStart>> starts; // by frame
    std::optional<StreamHead> stream;
    std::vector<std::optional<ByteSpan>> blocks; // by frame: the frame's SoundStreamBlock

    bool empty() const { return sounds.empty() && !stream; }
};

// Tags that do not read are left out; never throws.
SoundTrack readSoundTrack(const Movie &movie);

namespace soundtags {
enum Code {
    ShowFrame = 1,
    DefineSound = 14,
    StartSound = 15,
    SoundStreamHead = 18,
    SoundStreamBlock = 19,
    SoundStreamHead2 = 45,
    SymbolClass = 76,
    StartSound2 = 89,
};
}

} // namespace movie
