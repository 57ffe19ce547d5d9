/*
 * Reads shapes, morph shapes and glyphs from a tag's bit stream into ShapeData. Styles come first,
 * then records that move a pen and add edges, and last buildLoops joins the edges for filling. The
 * readers share the position of one TagInput, so fields have to be read in stream order even where
 * their values are dropped. For a morph, a second pass adds end positions to the edges of the
 * first. A glyph goes one step further and comes back as a finished outline.
 */
#include "movie/Definitions.h"
#include "movie/TagInput.h"

namespace movie {

namespace {

// Also thrown for an unknown fill type, for new styles where they are not allowed, and for a morph
// end that carries style changes or has more edges than its start.
struct BadStyle : std::runtime_error {
    BadStyle()
        : std::runtime_error("style index out of range") {}
};

QColor colour(TagInput &in, bool alpha) {
    return alpha ? in.rgba() : in.rgb();
}

void readBitmapRef(TagInput &in, FillStyle &f, int type, const Dictionary &dictionary) {
    f.type = FillStyle::Bitmap;
    f.bitmapId = in.u16();
    // 0x40 repeats and smooths, 0x41 only smooths, 0x42 only repeats, and 0x43 does neither.
    f.repeat = type == 0x40 || type == 0x42;
    f.smooth = type == 0x40 || type == 0x41;
    // The image is looked up while reading, so the bitmap must already be in the dictionary. An
    // unknown id, or one of another kind, leaves the image null and the fill draws nothing; the
    // kind check is also what makes the cast valid.
    auto it = dictionary.find(f.bitmapId);
    if (it != dictionary.end() && it->second->kind() == Character::BitmapKind)
        f.image = static_cast<const BitmapCharacter &>(*it->second).image();
}

FillStyle readFill(TagInput &in, int version, const Dictionary &dictionary) {
    FillStyle f;
    const int type = in.u8();
    switch (type) {
    case 0x00:
        f.color = colour(in, version >= 3);
        break;
    case 0x10:
    case 0x12:
    case 0x13: {
        f.type = type == 0x10 ? FillStyle::Linear : type == 0x12 ? FillStyle::Radial : FillStyle::Focal;
        f.matrix = in.matrix();
        // Spread, interpolation and stop count share one byte as 2, 2 and 4 bits, so there are at
        // most 15 stops.
        f.spread = int(in.ub(2));
        f.interpolation = int(in.ub(2));
        const int n = int(in.ub(4));
        for (int i = 0; i < n; ++i) {
            GradientStop s;
            s.ratio = in.u8();
            s.color = colour(in, version >= 3);
            f.stops.push_back(s);
        }
        if (type == 0x13)
            f.focal = std::clamp(in.s16() / 256.0, -1.0, 1.0);
        break;
    }
    case 0x40:
    case 0x41:
    case 0x42:
    case 0x43:
        readBitmapRef(in, f, type, dictionary);
        f.matrix = in.matrix();
        break;
    default:
        // The length of an unknown style is not known either, so nothing after it could be read.
        throw BadStyle();
    }
    return f;
}

int styleCount(TagInput &in, int version) {
    int n = in.u8();
    // From version 2 on, 255 announces a 16-bit count; in version 1 it simply means 255 styles.
    if (n == 0xFF && version >= 2)
        n = in.u16();
    return n;
}

Qt::PenCapStyle cap(int v) {
    return v == 1 ? Qt::FlatCap : v == 2 ? Qt::SquareCap : Qt::RoundCap;
}
Qt::PenJoinStyle join(int v) {
    return v == 1 ? Qt::BevelJoin : v == 2 ? Qt::MiterJoin : Qt::RoundJoin;
}

// The flags LINESTYLE2 and MORPHLINESTYLE2 share; returns whether a fill follows.
bool readLineFlags(TagInput &in, LineStyle &l) {
    // The flags fill exactly 16 bits, so the unused ones must be read too, or the miter limit and
    // the colour or fill after them would be read from the wrong place.
    l.startCap = cap(int(in.ub(2)));
    const int j = int(in.ub(2));
    l.join = join(j);
    const bool hasFill = in.ub(1);
    in.ub(3); // no h/v scale, pixel hinting
    in.ub(5);
    in.ub(1); // no close
    l.endCap = cap(int(in.ub(2)));
    if (j == 2)
        l.miterLimit = in.u16() / 256.0;
    l.hasFill = hasFill;
    return hasFill;
}

void readStyles(TagInput &in, int version, ShapeLayer &layer, const Dictionary &dictionary) {
    // The count is read in the loop's initialiser; in the condition it would consume bytes on each
    // pass.
    for (int i = 0, n = styleCount(in, version); i < n; ++i)
        layer.fills.push_back(readFill(in, version, dictionary));
    for (int i = 0, n = styleCount(in, version); i < n; ++i) {
        LineStyle l;
        l.width = in.u16();
        if (version >= 4) {
            if (readLineFlags(in, l))
                l.fill = readFill(in, version, dictionary);
            else
                l.color = in.rgba();
        } else {
            l.color = colour(in, version >= 3);
        }
        layer.lines.push_back(l);
    }
}

// Reads SHAPERECORDs up to the end record. With styles false (glyphs, morph shapes) the style arrays
// come from elsewhere and new ones are not allowed.
// The rest of an edge record, after its type bit: moves the pen (x, y) to the edge's end and
// gives its control point, the midpoint for a straight edge. True for a curved edge.
bool readEdgeRecord(TagInput &in, double &x, double &y, QPointF &ctrl) {
    const QPointF from(x, y);
    const bool straight = in.ub(1);
    // The stored width is 2 less than the real one, so deltas take 2 to 17 bits.
    const int n = int(in.ub(4)) + 2;
    if (straight) {
        double dx = 0, dy = 0;
        // A first bit of 1 means both deltas follow. Otherwise a second bit picks the single one
        // present: 1 for vertical, 0 for horizontal.
        if (in.ub(1)) {
            dx = in.sb(n);
            dy = in.sb(n);
        } else if (in.ub(1)) {
            dy = in.sb(n);
        } else {
            dx = in.sb(n);
        }
        x += dx;
        y += dy;
        ctrl = (from + QPointF(x, y)) / 2;
        return false;
    }
    // The control point is relative to the pen and the end is relative to the control point. From
    // (0,0), the deltas 10, 0, 0, 10 give the control point (10,0) and the end (10,10).
    const double cx = x + in.sb(n), cy = y + in.sb(n);
    x = cx + in.sb(n);
    y = cy + in.sb(n);
    ctrl = QPointF(cx, cy);
    return true;
}

// The caller must have added a layer already, since both edges and index checks go to
// d.layers.back().
void readRecords(TagInput &in, int version, ShapeData &d, bool newStylesAllowed,
                 const Dictionary &dictionary) {
    in.align();
    int fillBits = int(in.ub(4)), lineBits = int(in.ub(4));
    double x = 0, y = 0;
    int fill0 = 0, fill1 = 0, line = 0;
    for (;;) {
        // A type bit of 0 is a style change, or the end when its five flags are all zero; 1 is an
        // edge.
        if (in.ub(1) == 0) {
            const quint32 flags = in.ub(5);
            if (flags == 0)
                break;
            if (flags & 1) {
                const int n = int(in.ub(5));
                // A move is measured from the shape's origin, not from the pen, so it replaces x
                // and y.
                x = in.sb(n);
                y = in.sb(n);
            }
            // The indices stay in force until a later record changes them. They are read with the
            // old bit widths, before a new style block replaces those.
            if (flags & 2)
                fill0 = int(in.ub(fillBits));
            if (flags & 4)
                fill1 = int(in.ub(fillBits));
            if (flags & 8)
                line = int(in.ub(lineBits));
            if (flags & 16) {
                if (!newStylesAllowed)
                    throw BadStyle();
                d.layers.emplace_back();
                readStyles(in, version, d.layers.back(), dictionary);
                fillBits = int(in.ub(4));
                lineBits = int(in.ub(4));
            }
            const ShapeLayer &layer = d.layers.back();
            // Checked after a possible new layer, so indices carried over from the old layer must
            // also fit the new arrays. An index equal to the size is valid because 0 means none.
            if (size_t(fill0) > layer.fills.size() || size_t(fill1) > layer.fills.size() ||
                size_t(line) > layer.lines.size())
                throw BadStyle();
            continue;
        }
        Edge e;
        // Taken before readEdgeRecord, which moves the pen to the edge's end.
        e.from = QPointF(x, y);
        e.fill0 = fill0;
        e.fill1 = fill1;
        e.line = line;
        e.curved = readEdgeRecord(in, x, y, e.ctrl);
        e.to = QPointF(x, y);
        // The size before the push is the index the new edge will have.
        d.layers.back().edges.push_back(int(d.edges.size()));
        d.edges.push_back(e);
    }
}

// The end shape of a morph: the same edges in the same order, at their end positions.
void readMorphEnd(TagInput &in, ShapeData &d) {
    in.align();
    // The index widths are of no use here, as no style index follows, but their bits must be
    // passed over.
    in.ub(4);
    in.ub(4);
    double x = 0, y = 0;
    size_t i = 0;
    for (;;) {
        if (in.ub(1) == 0) {
            const quint32 flags = in.ub(5);
            if (flags == 0)
                break;
            if (flags & 1) {
                const int n = int(in.ub(5));
                x = in.sb(n);
                y = in.sb(n);
            }
            if (flags & 0x1E)
                throw BadStyle(); // the end shape carries positions only
            continue;
        }
        if (i >= d.edges.size())
            throw BadStyle();
        Edge &e = d.edges[i++];
        e.from2 = QPointF(x, y);
        // A straight start edge bends through its midpoint when its end is curved.
        if (readEdgeRecord(in, x, y, e.ctrl2))
            e.curved = true;
        e.to2 = QPointF(x, y);
    }
    // Edges the end shape does not mention stay at their start position for the whole morph.
    for (; i < d.edges.size(); ++i) {
        Edge &e = d.edges[i];
        e.from2 = e.from;
        e.ctrl2 = e.ctrl;
        e.to2 = e.to;
    }
}

FillStyle readMorphFill(TagInput &in, FillStyle &end, const Dictionary &dictionary) {
    FillStyle start;
    const int type = in.u8();
    switch (type) {
    case 0x00:
        start.color = in.rgba();
        // Copying the start gives both ends the same type, so only the values that differ have to
        // be read for the end.
        end = start;
        end.color = in.rgba();
        break;
    case 0x10:
    case 0x12:
    case 0x13: {
        start.type = type == 0x10 ? FillStyle::Linear : FillStyle::Radial;
        start.matrix = in.matrix();
        const QTransform endMatrix = in.matrix();
        // Spread is in the top two bits, interpolation in the next two and the stop count in the
        // low four: 0x53 gives spread 1, interpolation 1 and 3 stops.
        const int head = in.u8();
        start.spread = head >> 6;
        start.interpolation = (head >> 4) & 3;
        std::vector<GradientStop> endStops;
        for (int i = 0, n = head & 0x0F; i < n; ++i) {
            GradientStop s, e;
            s.ratio = in.u8();
            s.color = in.rgba();
            e.ratio = in.u8();
            e.color = in.rgba();
            start.stops.push_back(s);
            endStops.push_back(e);
        }
        end = start;
        end.matrix = endMatrix;
        end.stops = endStops;
        break;
    }
    case 0x40:
    case 0x41:
    case 0x42:
    case 0x43:
        readBitmapRef(in, start, type, dictionary);
        start.matrix = in.matrix();
        end = start;
        end.matrix = in.matrix();
        break;
    default:
        throw BadStyle();
    }
    return start;
}

} // namespace

ShapeData readShape(TagInput &in, int code, const Dictionary &dictionary) {
    const int version = code == tags::DefineShape4   ? 4
                        : code == tags::DefineShape3 ? 3
                        : code == tags::DefineShape2 ? 2
                                                     : 1;
    ShapeData d;
    d.bounds = in.rect();
    // Version 4 has a second rectangle and a flag byte before the styles; both are read only to
    // get past them.
    if (version == 4) {
        in.rect();
        in.u8();
    }
    d.layers.emplace_back();
    readStyles(in, version, d.layers.back(), dictionary);
    readRecords(in, version, d, version >= 2, dictionary);
    d.buildLoops();
    return d;
}

ShapeData readMorphShape(TagInput &in, int code, const Dictionary &dictionary) {
    ShapeData d;
    d.morph = true;
    d.bounds = in.rect();
    // The union covers the start and the end shape.
    d.bounds |= in.rect();
    if (code == tags::DefineMorphShape2) {
        in.rect();
        in.rect();
        in.u8();
    }
    const quint32 offset = in.u32();
    // The offset counts from just after its own field: if that is position 100 and the offset is
    // 50, the end shape begins at 150.
    const qsizetype endAt = in.pos() + qsizetype(offset);
    d.layers.emplace_back();
    ShapeLayer &layer = d.layers.back();
    for (int i = 0, n = styleCount(in, 2); i < n; ++i) {
        FillStyle end;
        layer.fills.push_back(readMorphFill(in, end, dictionary));
        layer.fillsEnd.push_back(end);
    }
    for (int i = 0, n = styleCount(in, 2); i < n; ++i) {
        LineStyle s, e;
        s.width = in.u16();
        e.width = in.u16();
        if (code == tags::DefineMorphShape2) {
            if (readLineFlags(in, s)) {
                FillStyle endFill;
                s.fill = readMorphFill(in, endFill, dictionary);
                // The end shares the start's caps, joins and miter limit, so the whole style is
                // copied, and the end width already read has to be put back.
                const double w = e.width;
                e = s;
                e.width = w;
                e.fill = endFill;
            } else {
                const double w = e.width;
                s.color = in.rgba();
                e = s;
                e.width = w;
                e.color = in.rgba();
            }
        } else {
            s.color = in.rgba();
            e.color = in.rgba();
        }
        layer.lines.push_back(s);
        layer.linesEnd.push_back(e);
    }
    readRecords(in, 3, d, false, dictionary);
    in.align();
    // Moves forward only; if the start records already reach endAt or beyond, reading goes on from
    // there.
    if (endAt > in.pos())
        in.skip(endAt - in.pos());
    readMorphEnd(in, d);
    d.buildLoops();
    return d;
}

QPainterPath readGlyph(TagInput &in) {
    ShapeData d;
    d.layers.emplace_back();
    // One default fill lets style index 1 pass the range check in readRecords. Its colour does not
    // matter, as only the outline is returned.
    d.layers.back().fills.emplace_back(); // the text's colour
    readRecords(in, 1, d, false, {});
    d.buildLoops();
    BuiltShape built = buildShape(d, 0);
    return built.outline;
}

} // namespace movie
