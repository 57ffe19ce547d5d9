/*
 * Walks the movie's tag list once and gathers sound definitions by id, and start requests and
 * stream blocks by frame. The frame counter moves on at ShowFrame, so a tag belongs to the frame
 * that the next ShowFrame completes. Starts that name a class wait until the walk ends, since the
 * SymbolClass tag that gives the id may come later. Audio bytes stay in the movie data and are
 * recorded only as offset and length.
 */
#include "movie/SoundTrack.h"

#include "movie/SwfReader.h"
#include "movie/TagInput.h"

#include <QHash>

namespace movie {

namespace {

SoundInfo readSoundInfo(TagInput &in) {
    SoundInfo info;
    const quint8 flags = in.u8();
    info.syncStop = flags & 0x20;
    info.syncNoMultiple = flags & 0x10;
    const bool hasEnvelope = flags & 0x08;
    // The optional fields are packed without gaps, so they must be read in this order. Flags of
    // 0x05 mean an in point and a loop count: 4 and 2 bytes after the flag byte.
    if (flags & 0x01)
        info.inPoint = in.u32();
    if (flags & 0x02)
        info.outPoint = in.u32();
    if (flags & 0x04)
        info.loops = in.u16();
    if (hasEnvelope)
        in.skip(qsizetype(in.u8()) * 8); // envelopes are not applied
    return info;
}

} // namespace

SoundTrack readSoundTrack(const Movie &movie) {
    SoundTrack track;
    // Both lists get the same size, so the one inFrames test below guards either. A negative frame
    // count gives empty lists.
    track.starts.resize(size_t(std::max(movie.frameCount, 0)));
    track.blocks.resize(track.starts.size());
    QHash<QString, int> classes;
    std::vector<std::pair<int, std::pair<QString, SoundInfo>>> namedStarts; // frame, class, info
    int frame = 0;
    for (const SwfTag &tag : movie.tags) {
        // Added in 64 bits, because two large 32-bit values could wrap and pass the test.
        if (qint64(tag.offset) + tag.length > movie.data.size())
            break;
        TagInput in(movie.data.constData() + tag.offset, tag.length);
        const bool inFrames = frame < int(track.starts.size());
        try {
            switch (tag.code) {
            case soundtags::ShowFrame:
                ++frame;
                break;
            case soundtags::DefineSound: {
                const int id = in.u16();
                SoundDefinition def;
                def.format = SoundFormat::fromByte(in.u8());
                def.sampleCount = in.u32();
                // The sound data begins after id, format and count, 7 bytes in: a tag at offset
                // 100 with length 50 gives offset 107 and length 43.
                def.data = {qsizetype(tag.offset) + in.pos(), in.remaining()};
                track.sounds[id] = def;
                break;
            }
            case soundtags::StartSound:
                if (inFrames) {
                    SoundStart start;
                    start.soundId = in.u16();
                    start.info = readSoundInfo(in);
                    track.starts[size_t(frame)].push_back(start);
                }
                break;
            case soundtags::StartSound2:
                if (inFrames) {
                    const QString name = in.string();
                    namedStarts.push_back({frame, {name, readSoundInfo(in)}});
                }
                break;
            case soundtags::SymbolClass: {
                const int count = in.u16();
                // Pairs are stored one by one, so those read before a cut-off stay usable; a
                // repeated name takes the later id.
                for (int i = 0; i < count; ++i) {
                    const int id = in.u16();
                    classes.insert(in.string(), id);
                }
                break;
            }
            case soundtags::SoundStreamHead:
            case soundtags::SoundStreamHead2: {
                in.u8(); // the playback format: a hint to the player, which mixes to its own
                StreamHead head;
                head.format = SoundFormat::fromByte(in.u8());
                head.samplesPerBlock = in.u16();
                track.stream = head;
                break;
            }
            case soundtags::SoundStreamBlock:
                // A block ahead of any stream head is ignored, as its format is not known yet. A
                // second block in one frame replaces the first.
                if (inFrames && track.stream)
                    track.blocks[size_t(frame)] = ByteSpan{qsizetype(tag.offset), qsizetype(tag.length)};
                break;
            default:
                break;
            }
        } catch (const std::exception &) {
            // A sound tag that does not read is left out; the movie plays on without it.
        }
    }
    // Resolved starts land behind the frame's StartSound entries, whatever the tag order was.
    // Names without an id are dropped.
    for (const auto &[at, named] : namedStarts) {
        auto it = classes.find(named.first);
        if (it != classes.end())
            track.starts[size_t(at)].push_back({it.value(), named.second});
    }
    return track;
}

} // namespace movie
