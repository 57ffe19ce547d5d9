/*
 * Decodes the strings, rectangles, matrices and colours stored in one tag, moving the shared read
 * position as it goes. Each method is built on the inherited bit and byte reads, so calls must
 * follow the order of the fields in the tag. Variable-width records first read a bit count, then
 * that many bits per value.
 */
#include "movie/TagInput.h"

namespace movie {

QString TagInput::string() {
    align();
    const QByteArrayView bytes = data().sliced(pos());
    const qsizetype end = bytes.indexOf('\0');
    if (end < 0)
        throw TagOverrun();
    QString s = QString::fromUtf8(bytes.first(end));
    advance(end + 1);
    return s;
}

QByteArray TagInput::bytes(qsizetype n) {
    align();
    if (n < 0)
        throw TagOverrun();
    need(n);
    QByteArray b(data().data() + pos(), n);
    advance(n);
    return b;
}

QRectF TagInput::rect() {
    align();
    const int n = int(ub(5));
    // Separate declarators run left to right, which fixes the read order; calls placed among the
    // constructor's arguments could run in any order.
    const qint32 xmin = sb(n), xmax = sb(n), ymin = sb(n), ymax = sb(n);
    align();
    return QRectF(QPointF(xmin, ymin), QPointF(xmax, ymax));
}

QTransform TagInput::matrix() {
    align();
    double sx = 1, sy = 1, r0 = 0, r1 = 0;
    if (ub(1)) {
        const int n = int(ub(5));
        sx = fb(n);
        sy = fb(n);
    }
    if (ub(1)) {
        const int n = int(ub(5));
        r0 = fb(n);
        r1 = fb(n);
    }
    const int n = int(ub(5));
    const double tx = sb(n), ty = sb(n);
    align();
    // A point maps to x' = sx*x + r1*y + tx and y' = r0*x + sy*y + ty.
    return QTransform(sx, r0, r1, sy, tx, ty);
}

ColorTransform TagInput::cxform(bool withAlpha) {
    align();
    ColorTransform cx;
    const bool hasAdd = ub(1), hasMult = ub(1);
    const int n = int(ub(4));
    if (hasMult) {
        // Multipliers are in 256ths, so a raw 128 gives 0.5, and they precede the add terms.
        cx.mr = sb(n) / 256.0;
        cx.mg = sb(n) / 256.0;
        cx.mb = sb(n) / 256.0;
        if (withAlpha)
            cx.ma = sb(n) / 256.0;
    }
    if (hasAdd) {
        cx.ar = sb(n);
        cx.ag = sb(n);
        cx.ab = sb(n);
        if (withAlpha)
            cx.aa = sb(n);
    }
    align();
    return cx;
}

QColor TagInput::rgb() {
    const int r = u8(), g = u8(), b = u8();
    return QColor(r, g, b);
}

QColor TagInput::rgba() {
    const int r = u8(), g = u8(), b = u8(), a = u8();
    return QColor(r, g, b, a);
}

} // namespace movie
