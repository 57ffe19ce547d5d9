#pragma once

#include <QByteArray>

namespace benchsupport {

// The tag stream (after the 8-byte prefix) of a movie of about bytes decompressed: a red stage,
// one frame's worth of small tags between larger bodies, compressible about as well as a
// movie's sounds and vectors. The player ignores the tag kinds chosen, so it draws a blank stage.
QByteArray largeMovieBody(qsizetype bytes);

} // namespace benchsupport
