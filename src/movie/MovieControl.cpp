#include "movie/MovieControl.h"

// The meta-object of the interface, compiled on its own so linking the movie control does not pull
// in the moc code of every other header of the library.
#include "moc_MovieControl.cpp"
