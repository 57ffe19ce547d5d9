/*
 * Turns timeline steps into mixer input: a newly shown frame starts its event sounds and queues
 * its stream block, both decoded from byte spans in the movie data. Event sounds pass through a
 * cache, while stream blocks are decoded as they come, MP3 through one decoder kept across
 * consecutive frames. The last shown frame decides whether the stream continues or starts afresh.
 * The audio device is tried once, after the first sounds are in the mixer.
 */
#include "movie/SoundPlayer.h"

#include "movie/Adpcm.h"
#include "movie/AudioOutput.h"
#include "movie/Mp3Decoder.h"
#include "movie/SwfReader.h"

namespace movie {

namespace {

// The view copies nothing, so it is valid only while the movie lives. The span must lie inside the
// data; readSoundTrack() checks that before it records one.
QByteArrayView bytesOf(const Movie &movie, const ByteSpan &span) {
    return QByteArrayView(movie.data).sliced(span.offset, span.length);
}

} // namespace

SoundPlayer::SoundPlayer(std::shared_ptr<const Movie> movie)
    : m_movie(std::move(movie))
    , m_track(readSoundTrack(*m_movie)) {}

SoundPlayer::~SoundPlayer() = default;

bool SoundPlayer::ensureOutput() {
    if (!m_outputTried) {
        // Set before the attempt, so a device that cannot be created is not tried again at each
        // frame.
        m_outputTried = true;
        if (auto device = createAudioDevice())
            m_output = std::make_unique<AudioOutput>(m_mixer, std::move(device));
    }
    // Without a factory's device the mixer is still fed, for whoever pulls from it.
    return !m_output || !m_output->stopped();
}

qsizetype SoundPlayer::maxStreamFrames() const {
    qsizetype block = 0;
    if (m_track.stream && m_track.stream->samplesPerBlock > 0)
        block = qsizetype(m_track.stream->samplesPerBlock * outputRate / m_track.stream->format.rate());
    else if (m_movie->frameRate > 0)
        block = qsizetype(outputRate / m_movie->frameRate);
    // Without a stream, 12 frames per second make a block of 3675 and a cap of 11025; at 30 the
    // block is 1470 and the floor of 8192 wins.
    return std::max<qsizetype>(3 * block, 8192);
}

void SoundPlayer::frameShown(int frame, bool playing) {
    if (frame < 0 || frame >= int(m_track.starts.size()) || m_track.empty())
        return;
    // A repeated report of the same frame must not start its sounds twice.
    if (frame == m_lastFrame)
        return;
    // Wrapping from the last frame to the first also counts as next: with 10 frames, 9 to 0
    // continues the stream. After a pause m_lastFrame is -1, so nothing does.
    const bool next = m_lastFrame >= 0 && (frame == m_lastFrame + 1 ||
                                           (frame == 0 && m_lastFrame + 1 == int(m_track.starts.size())));
    m_lastFrame = frame;
    if (!next) {
        m_mixer.clearStream();
        m_streamMp3.reset();
    }
    const auto &starts = m_track.starts[size_t(frame)];
    const bool hasBlock = playing && m_track.blocks[size_t(frame)].has_value();
    // Silent frames leave here, before the device is opened.
    if (starts.empty() && !hasBlock)
        return;
    // A device that is known to have failed gets nothing more decoded for it.
    if (m_outputTried && !ensureOutput())
        return;
    // A stop request needs only the id, so the sound is not decoded for it.
    for (const SoundStart &s : starts)
        m_mixer.start(s.soundId, s.info.syncStop ? nullptr : samples(s.soundId), s.info);
    if (hasBlock)
        m_mixer.queueStream(streamBlock(frame), maxStreamFrames());
    // The output starts once the first sounds are queued, so its first period carries them.
    ensureOutput();
}

void SoundPlayer::pause() {
    m_mixer.clearStream();
    m_lastFrame = -1; // playing on from here is a fresh start of the stream
}

void SoundPlayer::stopAll() {
    m_mixer.stopAll();
    m_lastFrame = -1;
}

SoundMixer::Samples SoundPlayer::samples(int soundId) {
    auto cached = m_cache.find(soundId);
    if (cached != m_cache.end())
        return cached->second;
    SoundMixer::Samples out;
    auto it = m_track.sounds.find(soundId);
    if (it != m_track.sounds.end()) {
        const SoundDefinition &def = it->second;
        auto pcm = std::make_shared<std::vector<qint16>>(
            toOutput(decodeSound(def.format, bytesOf(*m_movie, def.data), def.sampleCount)));
        if (!pcm->empty())
            out = std::move(pcm);
    }
    // Null results are stored too, so an unknown or undecodable sound is not tried again at each
    // start.
    m_cache[soundId] = out;
    return out;
}

std::vector<qint16> SoundPlayer::streamBlock(int frame) {
    if (!m_track.stream || frame < 0 || frame >= int(m_track.blocks.size()) || !m_track.blocks[size_t(frame)])
        return {};
    const StreamHead &head = *m_track.stream;
    const QByteArrayView data = bytesOf(*m_movie, *m_track.blocks[size_t(frame)]);
    Pcm pcm;
    // Set ahead of the switch because the ADPCM branch fills in the samples only; decodeRaw()
    // replaces the whole value.
    pcm.rate = head.format.rate();
    pcm.channels = head.format.channels();
    switch (head.format.coding) {
    case SoundFormat::RawNative:
    case SoundFormat::RawLittleEndian:
        pcm = decodeRaw(head.format, data);
        break;
    case SoundFormat::Adpcm:
        pcm.samples = decodeAdpcm(data, head.format.stereo,
                                  head.samplesPerBlock > 0 ? head.samplesPerBlock : qsizetype(-1));
        break;
    case SoundFormat::Mp3:
        // SampleCount and SeekSamples come before the block's frames.
        if (data.size() > 4) {
            // Created at the first MP3 block and kept for the following ones, until a jump in
            // frameShown() resets it.
            if (!m_streamMp3)
                m_streamMp3 = std::make_unique<Mp3Decoder>();
            m_streamMp3->feed(data.sliced(4), pcm);
        }
        break;
    default:
        break; // Nellymoser and Speex: silence
    }
    return toOutput(pcm);
}

} // namespace movie
