#pragma once

#include "movie/Style.h"

#include <QByteArray>
#include <QRectF>
#include <QString>
#include <QTransform>
#include <stdexcept>

namespace movie {

// Running past the end of a tag.
struct TagOverrun : std::runtime_error {
    TagOverrun()
        : std::runtime_error("record past the end of its tag") {}
};

// The reads the definitions need, on one tag's bytes.
class TagInput {
public:
    TagInput(const char *data, qsizetype length)
        : m_data(data)
        , m_length(length) {}

    quint32 ub(int bits);
    qint32 sb(int bits);
    double fb(int bits) { return sb(bits) / 65536.0; }
    void align() {
        if (m_bit) {
            m_bit = 0;
            ++m_pos;
        }
    }
    quint8 u8();
    quint16 u16();
    qint16 s16() { return qint16(u16()); }
    quint32 u32();
    QString string();
    QByteArray bytes(qsizetype n);
    qsizetype pos() const { return m_pos; }
    // Where this tag's bytes start within the buffer they lie in.
    qsizetype offsetIn(const QByteArray &buffer) const { return m_data - buffer.constData(); }
    qsizetype remaining() const { return m_length - m_pos; }
    void skip(qsizetype n);
    // The bytes from `from` to the end of this tag, read on their own.
    TagInput from(qsizetype from) const {
        if (from < 0 || from > m_length)
            throw TagOverrun();
        return TagInput(m_data + from, m_length - from);
    }

    QRectF rect();
    QTransform matrix();
    ColorTransform cxform(bool withAlpha);
    QColor rgb();
    QColor rgba();

private:
    const char *m_data;
    qsizetype m_length;
    qsizetype m_pos = 0;
    int m_bit = 0; // bits already used of the byte at m_pos
};

} // namespace movie
