/*
 * Turns font and text tags into drawable characters. readFont converts each glyph of a font tag to
 * a painter path; readText finds such a font in the dictionary, scales and places its glyphs and
 * gathers them into one path per run of equal colour. A font must therefore be in the dictionary
 * before a text that uses it is read.
 */
#include "movie/Definitions.h"
#include "movie/TagInput.h"

namespace movie {

std::shared_ptr<Character> readFont(TagInput &in, int code) {
    std::vector<QPainterPath> glyphs;
    if (code == tags::DefineFont) {
        const qsizetype table = in.pos();
        const int first = in.u16();
        // This tag stores no glyph count. The first glyph follows the table of 16-bit offsets, so
        // a first offset of 6 means 3 glyphs, with two offsets still to read.
        const int count = first / 2;
        std::vector<quint32> offsets{quint32(first)};
        for (int i = 1; i < count; ++i)
            offsets.push_back(in.u16());
        for (quint32 off : offsets) {
            TagInput glyph = in.from(table + qsizetype(off));
            glyphs.push_back(readGlyph(glyph));
        }
        return std::make_shared<FontCharacter>(std::move(glyphs), 1024);
    }
    const int flags = in.u8();
    in.u8(); // language
    in.skip(in.u8());
    const int count = in.u16();
    const qsizetype table = in.pos();
    const bool wide = flags & 0x08;
    std::vector<quint32> offsets;
    for (int i = 0; i < count; ++i)
        offsets.push_back(wide ? in.u32() : in.u16());
    for (quint32 off : offsets) {
        TagInput glyph = in.from(table + qsizetype(off));
        glyphs.push_back(readGlyph(glyph));
    }
    // DefineFont3 draws its glyphs at 20 times the resolution.
    return std::make_shared<FontCharacter>(std::move(glyphs), code == tags::DefineFont3 ? 20480 : 1024);
}

std::shared_ptr<Character> readText(TagInput &in, int code, const Dictionary &dictionary) {
    in.rect();
    const QTransform matrix = in.matrix();
    const int glyphBits = in.u8(), advanceBits = in.u8();
    std::vector<TextCharacter::Run> runs;
    // Font, colour, position and height outlive one record: a record states only what changes, the
    // rest carries over.
    const FontCharacter *font = nullptr;
    QColor color = Qt::black;
    double x = 0, y = 0, height = 0;
    for (;;) {
        const int flags = in.u8();
        if (flags == 0)
            break;
        if (flags & 0x08) {
            auto it = dictionary.find(in.u16());
            font = it != dictionary.end() && it->second->kind() == Character::FontKind
                       ? static_cast<const FontCharacter *>(it->second.get())
                       : nullptr;
        }
        if (flags & 0x04)
            color = code == tags::DefineText2 ? in.rgba() : in.rgb();
        if (flags & 0x01)
            x = in.s16();
        if (flags & 0x02)
            y = in.s16();
        // The height shares the font's flag but is stored after the offsets, so it cannot be read
        // along with the font id.
        if (flags & 0x08)
            height = in.u16();
        if (runs.empty() || runs.back().color != color) {
            runs.push_back({color, QPainterPath()});
            runs.back().path.setFillRule(Qt::WindingFill);
        }
        QPainterPath &path = runs.back().path;
        const int count = in.u8();
        for (int i = 0; i < count; ++i) {
            const int index = int(in.ub(glyphBits));
            const int advance = in.sb(advanceBits);
            if (const QPainterPath *glyph = font ? font->glyph(index) : nullptr) {
                const double scale = height / font->emSize();
                path.addPath(QTransform(scale, 0, 0, scale, x, y).map(*glyph));
            }
            // Moves on even when no glyph was found, so the ones after it keep their places.
            x += advance;
        }
        in.align();
    }
    return std::make_shared<TextCharacter>(matrix, std::move(runs));
}

} // namespace movie
