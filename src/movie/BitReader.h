#pragma once

#include <QByteArrayView>
#include <QtGlobal>
#include <stdexcept>

namespace movie {

// Reading past the end of the bytes a reader was given.
struct ReadPastEnd : std::runtime_error {
    ReadPastEnd()
        : std::runtime_error("record past the end of its data") {}
};

// Bounds-checked reader of SWF fields: little-endian bytes, big-endian bit fields. Byte reads
// start at the next whole byte. Every read throws ReadPastEnd instead of leaving the data.
class BitReader {
public:
    explicit BitReader(QByteArrayView data, qsizetype pos = 0)
        : m_data(data)
        , m_pos(pos) {}

    qsizetype pos() const { return m_pos; }
    qsizetype remaining() const { return m_data.size() - m_pos; }

    void align() {
        if (m_bit) {
            m_bit = 0;
            ++m_pos;
        }
    }
    quint32 ub(int bits) {
        if (bits < 0 || bits > 32)
            throw ReadPastEnd();
        quint32 v = 0;
        for (int i = 0; i < bits; ++i) {
            if (m_pos >= m_data.size())
                throw ReadPastEnd();
            const auto byte = quint8(m_data[m_pos]);
            v = (v << 1) | ((byte >> (7 - m_bit)) & 1u);
            if (++m_bit == 8) {
                m_bit = 0;
                ++m_pos;
            }
        }
        return v;
    }
    qint32 sb(int bits) {
        if (bits == 0)
            return 0;
        quint32 v = ub(bits);
        if (bits < 32 && (v & (1u << (bits - 1))))
            v |= ~0u << bits;
        return qint32(v);
    }
    // A 16.16 fixed-point bit field.
    double fb(int bits) { return sb(bits) / 65536.0; }
    quint8 u8() {
        align();
        need(1);
        return quint8(m_data[m_pos++]);
    }
    quint16 u16() {
        align();
        need(2);
        const auto *p = reinterpret_cast<const uchar *>(m_data.data() + m_pos);
        m_pos += 2;
        return quint16(p[0] | (p[1] << 8));
    }
    qint16 s16() { return qint16(u16()); }
    quint32 u32() {
        align();
        need(4);
        const auto *p = reinterpret_cast<const uchar *>(m_data.data() + m_pos);
        m_pos += 4;
        return p[0] | (p[1] << 8) | (p[2] << 16) | (quint32(p[3]) << 24);
    }
    void skip(qsizetype n) {
        align();
        if (n < 0)
            throw ReadPastEnd();
        need(n);
        m_pos += n;
    }

protected:
    void need(qsizetype n) const {
        if (remaining() < n)
            throw ReadPastEnd();
    }
    QByteArrayView data() const { return m_data; }
    void advance(qsizetype n) { m_pos += n; }

private:
    QByteArrayView m_data;
    qsizetype m_pos = 0;
    int m_bit = 0; // bits already used of the byte at m_pos
};

} // namespace movie
