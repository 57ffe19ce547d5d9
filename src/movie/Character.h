/*
 * Holds what loading produces and playing consumes: the characters a movie defines, and the
 * per-frame records that place them. The dictionary shares characters as const, so whatever a
 * drawing call must remember sits in a mutable cache. Shapes and text draw themselves, while
 * bitmaps, fonts and sprites keep the empty draw() and only hand out their data.
 */
#pragma once

#include "movie/Shape.h"

#include <QHash>
#include <QImage>
#include <QPainterPath>
#include <QString>
#include <QTransform>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

class QPainter;

namespace movie {

// Something the dictionary holds under an id. Definitions are read once, when the movie loads.
class Character {
public:
    // Plain and morph shapes share one class, so the kind is what tells them apart from outside.
    enum Kind { ShapeKind, MorphKind, BitmapKind, FontKind, TextKind, SpriteKind };
    explicit Character(Kind kind)
        : m_kind(kind) {}
    virtual ~Character() = default;
    Kind kind() const { return m_kind; }
    // Draws in the painter's current transform (the character's own twips).
    virtual void draw(QPainter &, const ColorTransform &, int /*ratio*/) const {}
    // The filled area, for masks.
    virtual QPainterPath outline(int /*ratio*/) const { return {}; }

private:
    Kind m_kind;
};

class ShapeCharacter final : public Character {
public:
    explicit ShapeCharacter(ShapeData data);
    void draw(QPainter &p, const ColorTransform &cx, int ratio) const override;
    QPainterPath outline(int ratio) const override;
    const ShapeData &data() const { return m_data; }

private:
    const BuiltShape &at(int ratio) const;
    ShapeData m_data;
    // A plain shape builds once; a morph keeps its last few ratios.
    mutable std::vector<std::pair<int, BuiltShape>> m_cache;
};

class BitmapCharacter final : public Character {
public:
    explicit BitmapCharacter(QImage image)
        : Character(BitmapKind)
        , m_image(std::move(image)) {}
    const QImage &image() const { return m_image; }

private:
    QImage m_image;
};

class FontCharacter final : public Character {
public:
    FontCharacter(std::vector<QPainterPath> glyphs, double emSize)
        : Character(FontKind)
        , m_glyphs(std::move(glyphs))
        , m_emSize(emSize) {}
    const QPainterPath *glyph(int index) const {
        // Returns null for an index outside the font. The sign is tested before the cast, which
        // would turn -1 into a huge number. The pointer lives as long as this character.
        return index >= 0 && size_t(index) < m_glyphs.size() ? &m_glyphs[size_t(index)] : nullptr;
    }
    double emSize() const { return m_emSize; }

private:
    std::vector<QPainterPath> m_glyphs;
    double m_emSize;
};

class TextCharacter final : public Character {
public:
    struct Run {
        QColor color;
        QPainterPath path; // the run's glyphs, in text space
    };
    TextCharacter(QTransform matrix, std::vector<Run> runs)
        : Character(TextKind)
        , m_matrix(matrix)
        , m_runs(std::move(runs)) {}
    void draw(QPainter &p, const ColorTransform &cx, int ratio) const override;
    QPainterPath outline(int ratio) const override;

private:
    QTransform m_matrix;
    std::vector<Run> m_runs;
};

// The timeline records, read once per timeline.
struct PlaceRecord {
    // With remove set, only depth carries a value.
    bool remove = false;
    int depth = 0;
    bool move = false;
    int characterId = -1; // -1: none given
    // An empty optional here or below means the tag did not carry that value, which differs from
    // carrying a zero or an identity.
    std::optional<QTransform> matrix;
    std::optional<ColorTransform> cx;
    std::optional<int> ratio;
    std::optional<QString> name;
    std::optional<int> clipDepth;
};

struct FrameAction {
    enum Kind { Stop, Play, NextFrame, PreviousFrame, GotoFrame, GotoLabel };
    Kind kind = Stop;
    // Used by GotoFrame only, as label is by GotoLabel only.
    int frame = 0;
    QString label;
};

// What was read before one ShowFrame tag. Placements and actions each keep their order in the
// movie, but the order between the two lists is lost.
struct FrameRecords {
    std::vector<PlaceRecord> places;
    std::vector<FrameAction> actions;
};

struct TimelineData {
    std::vector<FrameRecords> frames;
    // Maps a label to the zero-based index of its frame. If a label occurs twice, the first one
    // counts.
    QHash<QString, int> labels;
    int frameCount() const { return int(frames.size()); }
};

class SpriteCharacter final : public Character {
public:
    explicit SpriteCharacter(TimelineData timeline)
        : Character(SpriteKind)
        , m_timeline(std::move(timeline)) {}
    const TimelineData &timeline() const { return m_timeline; }

private:
    TimelineData m_timeline;
};

using Dictionary = std::unordered_map<int, std::shared_ptr<const Character>>;

} // namespace movie
