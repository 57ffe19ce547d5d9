#pragma once

#include "movie/SoundFormat.h"

namespace movie {

// Decodes ADPCMSOUNDDATA: a 2-bit code size, then packets of 4096 samples per channel, the
// last one shorter. Stops at maxFrames or where the bits run out; a packet cut off in its
// header ends the sound there.
std::vector<qint16> decodeAdpcm(QByteArrayView data, bool stereo, qsizetype maxFrames = -1);

namespace adpcm {
// The step sizes and, per code size (2 to 5 bits), how the step index moves for a magnitude.
extern const int stepSizes[89];
const int *indexTable(int bits);
} // namespace adpcm

} // namespace movie
