#pragma once

#include "movie/SoundFormat.h"

namespace movie {

// Decodes ADPCMSOUNDDATA: a 2-bit code size, then packets of 4096 samples per channel, the
// last one shorter. Stops at maxFrames or where the bits run out; a packet cut off in its
// header ends the sound there.
std::vector<qint16> decodeAdpcm(QByteArrayView data, bool stereo, qsizetype maxFrames = -1);

namespace adpcm {
// The step size for each step index.
extern const int stepSizes[89];
} // namespace adpcm

} // namespace movie
