#pragma once

#include <QByteArray>

namespace benchsupport {

// The tag stream (after the 8-byte prefix) of a movie of about bytes decompressed: a red stage,
// frames of one large and many small sound tags, compressible about as well as real sound data.
// The player ignores sound tags, so what it keeps is the decoded data itself.
QByteArray largeMovieBody(qsizetype bytes);

} // namespace benchsupport
