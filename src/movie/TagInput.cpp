#include "movie/TagInput.h"

namespace movie {

quint32 TagInput::ub(int bits) {
    if (bits < 0 || bits > 32)
        throw TagOverrun();
    quint32 v = 0;
    for (int i = 0; i < bits; ++i) {
        if (m_pos >= m_length)
            throw TagOverrun();
        const auto byte = quint8(m_data[m_pos]);
        v = (v << 1) | ((byte >> (7 - m_bit)) & 1u);
        if (++m_bit == 8) {
            m_bit = 0;
            ++m_pos;
        }
    }
    return v;
}

qint32 TagInput::sb(int bits) {
    if (bits == 0)
        return 0;
    quint32 v = ub(bits);
    if (bits < 32 && (v & (1u << (bits - 1))))
        v |= ~0u << bits;
    return qint32(v);
}

quint8 TagInput::u8() {
    align();
    if (m_pos >= m_length)
        throw TagOverrun();
    return quint8(m_data[m_pos++]);
}

quint16 TagInput::u16() {
    quint16 lo = u8();
    return quint16(lo | (u8() << 8));
}

quint32 TagInput::u32() {
    quint32 lo = u16();
    return lo | (quint32(u16()) << 16);
}

QString TagInput::string() {
    align();
    qsizetype end = m_pos;
    while (end < m_length && m_data[end] != 0)
        ++end;
    if (end >= m_length)
        throw TagOverrun();
    QString s = QString::fromUtf8(m_data + m_pos, end - m_pos);
    m_pos = end + 1;
    return s;
}

QByteArray TagInput::bytes(qsizetype n) {
    align();
    if (n < 0 || n > remaining())
        throw TagOverrun();
    QByteArray b(m_data + m_pos, n);
    m_pos += n;
    return b;
}

void TagInput::skip(qsizetype n) {
    align();
    if (n < 0 || n > remaining())
        throw TagOverrun();
    m_pos += n;
}

QRectF TagInput::rect() {
    align();
    const int n = int(ub(5));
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
    return QTransform(sx, r0, r1, sy, tx, ty);
}

ColorTransform TagInput::cxform(bool withAlpha) {
    align();
    ColorTransform cx;
    const bool hasAdd = ub(1), hasMult = ub(1);
    const int n = int(ub(4));
    if (hasMult) {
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
