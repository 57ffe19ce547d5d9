/*
 * Turns a movie's list of tags into its character dictionary and timelines. Reader::timeline()
 * walks the tags, collects placements and actions into the current frame, and closes that frame at
 * ShowFrame; on the main timeline it passes other tags to define(). For a sprite, define() lists
 * the inner tags and calls timeline() again, this time without definitions, so the nesting stops
 * there. Tag order matters, because shapes and text are given the dictionary as filled so far and
 * DefineBits uses the JPEG tables read before it.
 */
#include "movie/Definitions.h"
#include "movie/SwfReader.h"
#include "movie/TagInput.h"

namespace movie {

namespace {

constexpr qint64 maxBitmapBytes = 512ll << 20;
constexpr int maxFrames = 65535;
// Empty frames added to sprites to reach their declared counts, for the whole movie: a few bytes
// of sprite headers may each declare 65535 frames.
constexpr qint64 maxSpritePadding = 256 * 1024;

// Builds one record from any of the three place tags. If a read throws, the whole record is lost,
// since the caller appends it only on return.
PlaceRecord readPlace(TagInput &in, int code) {
    PlaceRecord r;
    if (code == tags::PlaceObject) {
        r.characterId = in.u16();
        r.depth = in.u16();
        r.matrix = in.matrix();
        // The colour transform is an optional tail of PlaceObject, with no flag to announce it.
        if (in.remaining() > 0)
            r.cx = in.cxform(false);
        return r;
    }
    // The flags tell which fields follow, always in the order read here. With flags 0x26, for
    // instance, the depth is followed by a character id, a matrix and a name. Skipping a field
    // without reading it would shift all later ones.
    const int flags = in.u8();
    const int flags3 = code == tags::PlaceObject3 ? in.u8() : 0;
    r.depth = in.u16();
    r.move = flags & 0x01;
    const bool hasCharacter = flags & 0x02;
    // A class name (or an image's) comes first in PlaceObject3; the player has no use for it.
    if ((flags3 & 0x08) || ((flags3 & 0x10) && hasCharacter))
        in.string();
    if (hasCharacter)
        r.characterId = in.u16();
    if (flags & 0x04)
        r.matrix = in.matrix();
    if (flags & 0x08)
        r.cx = in.cxform(true);
    if (flags & 0x10)
        r.ratio = in.u16();
    if (flags & 0x20)
        r.name = in.string();
    if (flags & 0x40)
        r.clipDepth = in.u16();
    // Filters, blend mode, bitmap caching and clip actions follow; they are not drawn.
    return r;
}

// Adds the timeline actions found in one DoAction tag to out. Actions added before a read throws
// stay in the frame.
void readActions(TagInput &in, std::vector<FrameAction> &out) {
    while (in.remaining() > 0) {
        const int code = in.u8();
        if (code == 0)
            break;
        // Only codes from 0x80 up carry a length and operands. The bytes 81 02 00 05 00 are code
        // 0x81 with length 2, and give GotoFrame with frame 5.
        const int length = code >= 0x80 ? in.u16() : 0;
        // Operands are read through a second reader, so the main one moves on by the declared
        // length whatever the case below consumes.
        TagInput body(in.from(in.pos()));
        in.skip(length);
        switch (code) {
        case 0x04:
            out.push_back({FrameAction::NextFrame, 0, {}});
            break;
        case 0x05:
            out.push_back({FrameAction::PreviousFrame, 0, {}});
            break;
        case 0x06:
            out.push_back({FrameAction::Play, 0, {}});
            break;
        case 0x07:
            out.push_back({FrameAction::Stop, 0, {}});
            break;
        case 0x81:
            out.push_back({FrameAction::GotoFrame, body.u16(), {}});
            break;
        case 0x8C:
            out.push_back({FrameAction::GotoLabel, 0, body.string()});
            break;
        default:
            break; // every other action is left alone
        }
    }
}

// Keeps what spans all timelines of one movie: the definition being filled, the current JPEG
// tables and the remaining sprite padding. It holds references, so the data and the definition
// must outlive it.
class Reader {
public:
    Reader(const QByteArray &data, MovieDefinition &def)
        : m_data(data)
        , m_def(def) {}

    // Reads one timeline's tags; definitions only on the main one.
    TimelineData timeline(const std::vector<TagRef> &tags, int frameCount, bool main) {
        TimelineData t;
        FrameRecords current;
        for (const TagRef &tag : tags) {
            if (tag.code == tags::End)
                break;
            // A tag that lies outside the data ends the timeline, but the frames gathered so far
            // are kept.
            if (tag.offset < 0 || tag.length < 0 || tag.offset + tag.length > m_data.size())
                break;
            TagInput in(m_data.constData() + tag.offset, tag.length);
            try {
                switch (tag.code) {
                case tags::ShowFrame:
                    if (int(t.frames.size()) < maxFrames)
                        t.frames.push_back(std::move(current));
                    // Gives the moved-from record a known empty state. Past maxFrames it also
                    // discards what was collected, so memory stays bounded.
                    current = {};
                    break;
                case tags::PlaceObject:
                case tags::PlaceObject2:
                case tags::PlaceObject3:
                    current.places.push_back(readPlace(in, tag.code));
                    break;
                case tags::RemoveObject:
                    // RemoveObject has a character id before the depth and RemoveObject2 does not;
                    // the depth alone identifies what to remove.
                    in.u16();
                    [[fallthrough]];
                case tags::RemoveObject2: {
                    PlaceRecord r;
                    r.remove = true;
                    r.depth = in.u16();
                    current.places.push_back(r);
                    break;
                }
                case tags::FrameLabel: {
                    const QString label = in.string();
                    // The number of finished frames is the index of the one being collected, so a
                    // label before the first ShowFrame maps to 0.
                    if (!t.labels.contains(label))
                        t.labels.insert(label, int(t.frames.size()));
                    break;
                }
                case tags::DoAction:
                    readActions(in, current.actions);
                    break;
                default:
                    if (main)
                        define(tag.code, in);
                    break;
                }
            } catch (const std::exception &) {
                // A record that does not read is left out; the rest of the movie goes on.
            }
        }
        // Records after the last ShowFrame still form a final frame.
        if (!current.places.empty() || !current.actions.empty())
            t.frames.push_back(std::move(current));
        // Brings the timeline up to its declared length: 10 declared and 7 read adds 3 empty
        // frames, while 5 declared and 7 read adds none.
        qint64 padding = std::max(0, std::min(frameCount, maxFrames) - int(t.frames.size()));
        if (!main) {
            // The budget is 262144 frames. Four empty sprites declaring 65535 each use 262140 of
            // it, which leaves 4 for a fifth.
            padding = std::min(padding, m_spritePadding);
            m_spritePadding -= padding;
        }
        t.frames.resize(t.frames.size() + std::size_t(padding));
        return t;
    }

private:
    // Ignores a null character, and lets a later definition replace an earlier one with the same
    // id.
    void add(int id, std::shared_ptr<const Character> c) {
        if (c)
            m_def.dictionary[id] = std::move(c);
    }

    void addBitmap(int id, QImage image) {
        if (image.isNull())
            return;
        // An image that would pass the cap is left out, though a smaller one after it may still
        // fit.
        if (m_def.bitmapBytes + image.sizeInBytes() > maxBitmapBytes)
            return;
        // Must come before the next line, which moves the image away.
        m_def.bitmapBytes += image.sizeInBytes();
        add(id, std::make_shared<BitmapCharacter>(std::move(image)));
    }

    void define(int code, TagInput &in) {
        switch (code) {
        case tags::JpegTables:
            m_jpegTables = in.bytes(in.remaining());
            return;
        case tags::DefineShape:
        case tags::DefineShape2:
        case tags::DefineShape3:
        case tags::DefineShape4: {
            const int id = in.u16();
            add(id, std::make_shared<ShapeCharacter>(readShape(in, code, m_def.dictionary)));
            return;
        }
        case tags::DefineMorphShape:
        case tags::DefineMorphShape2: {
            const int id = in.u16();
            add(id, std::make_shared<ShapeCharacter>(readMorphShape(in, code, m_def.dictionary)));
            return;
        }
        case tags::DefineBits: {
            const int id = in.u16();
            addBitmap(id, readJpeg(in.bytes(in.remaining()), m_jpegTables));
            return;
        }
        case tags::DefineBitsJpeg2: {
            const int id = in.u16();
            addBitmap(id, readJpeg(in.bytes(in.remaining()), {}));
            return;
        }
        case tags::DefineBitsJpeg3:
        case tags::DefineBitsJpeg4: {
            const int id = in.u16();
            addBitmap(id, readJpeg3(in, code == tags::DefineBitsJpeg4));
            return;
        }
        case tags::DefineBitsLossless:
        case tags::DefineBitsLossless2: {
            const int id = in.u16();
            addBitmap(id, readLossless(in, code));
            return;
        }
        case tags::DefineFont:
        case tags::DefineFont2:
        case tags::DefineFont3: {
            const int id = in.u16();
            add(id, readFont(in, code));
            return;
        }
        case tags::DefineText:
        case tags::DefineText2: {
            const int id = in.u16();
            add(id, readText(in, code, m_def.dictionary));
            return;
        }
        case tags::DefineSprite: {
            const int id = in.u16();
            const int frames = in.u16();
            const std::vector<TagRef> inner = spriteTags(in);
            add(id, std::make_shared<SpriteCharacter>(timeline(inner, frames, false)));
            return;
        }
        default:
            return; // DoInitAction, DoABC and every other tag: nothing to draw
        }
    }

    // The tag headers inside a sprite, as offsets into the movie.
    std::vector<TagRef> spriteTags(TagInput &in) {
        // Each header packs the tag code above a six-bit length: 0x685 is code 26 with 5 bytes. A
        // length of 0x3F means that the real one follows in 32 bits. A tag longer than what is
        // left of the sprite ends the list.
        std::vector<TagRef> out;
        // Added to the reader's position, this gives offsets from the start of the movie, so
        // timeline() can treat inner tags like main ones.
        const qsizetype base = in.offsetIn(m_data);
        while (in.remaining() >= 2) {
            const int head = in.u16();
            qsizetype length = head & 0x3F;
            if (length == 0x3F) {
                if (in.remaining() < 4)
                    break;
                length = in.u32();
            }
            if (length > in.remaining())
                break;
            out.push_back({head >> 6, base + in.pos(), length});
            in.skip(length);
            if ((head >> 6) == tags::End)
                break;
        }
        return out;
    }

    const QByteArray &m_data;
    MovieDefinition &m_def;
    qint64 m_spritePadding = maxSpritePadding;
    QByteArray m_jpegTables;
};

} // namespace

MovieDefinition readDefinitions(const QByteArray &data, const std::vector<TagRef> &tags, int frameCount) {
    MovieDefinition def;
    Reader reader(data, def);
    // While this runs, the reader fills the dictionary and the bitmap count in def; only the main
    // timeline comes back as a value.
    def.timeline = reader.timeline(tags, frameCount, true);
    return def;
}

MovieDefinition readDefinitions(const Movie &movie) {
    std::vector<TagRef> tags;
    tags.reserve(movie.tags.size());
    for (const SwfTag &t : movie.tags)
        tags.push_back({t.code, qsizetype(t.offset), qsizetype(t.length)});
    return readDefinitions(movie.data, tags, movie.frameCount);
}

} // namespace movie
