#pragma once

#include "movie/Character.h"

#include <QByteArray>
#include <QRectF>
#include <vector>

namespace movie {

class TagInput;
struct Movie;

// One tag of the decoded movie: its code and where its body lies.
struct TagRef {
    int code = 0;
    qsizetype offset = 0;
    qsizetype length = 0;
};

// What the drawing needs of a movie: its characters and its main timeline, read once at load.
struct MovieDefinition {
    Dictionary dictionary;
    TimelineData timeline;
    qint64 bitmapBytes = 0; // decoded bitmap memory, capped
};

// Reads the definitions and control tags. Records that do not read draw nothing; never throws.
MovieDefinition readDefinitions(const QByteArray &data, const std::vector<TagRef> &tags, int frameCount);
// The same for a whole decoded movie. Slow for a big movie: the loader calls it off the GUI thread.
MovieDefinition readDefinitions(const Movie &movie);

namespace tags {
enum Code {
    End = 0,
    ShowFrame = 1,
    DefineShape = 2,
    PlaceObject = 4,
    RemoveObject = 5,
    DefineBits = 6,
    JpegTables = 8,
    DefineFont = 10,
    DefineText = 11,
    DoAction = 12,
    DefineBitsLossless = 20,
    DefineBitsJpeg2 = 21,
    DefineShape2 = 22,
    PlaceObject2 = 26,
    RemoveObject2 = 28,
    DefineShape3 = 32,
    DefineText2 = 33,
    DefineBitsJpeg3 = 35,
    DefineBitsLossless2 = 36,
    DefineSprite = 39,
    FrameLabel = 43,
    DefineMorphShape = 46,
    DefineFont2 = 48,
    DoInitAction = 59,
    PlaceObject3 = 70,
    DefineFont3 = 75,
    DefineShape4 = 83,
    DefineMorphShape2 = 84,
    DefineBitsJpeg4 = 90,
};
}

// Parts of the reading, shared by the definition files.
ShapeData readShape(TagInput &in, int code, const Dictionary &dictionary);
ShapeData readMorphShape(TagInput &in, int code, const Dictionary &dictionary);
// A glyph: a shape without style arrays, filled by its text's colour.
QPainterPath readGlyph(TagInput &in);
std::shared_ptr<Character> readFont(TagInput &in, int code);
std::shared_ptr<Character> readText(TagInput &in, int code, const Dictionary &dictionary);

// Bitmaps: the image, or a null image when it does not decode or is too large.
constexpr int maxBitmapSide = 8192;
QImage readJpeg(QByteArray data, const QByteArray &tables);
QImage readLossless(TagInput &in, int code);
// DefineBitsJPEG3, or with deblock DefineBitsJPEG4 (whose deblocking filter is not applied).
QImage readJpeg3(TagInput &in, bool deblock = false);

} // namespace movie
