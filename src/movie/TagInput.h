#pragma once

#include "movie/BitReader.h"
#include "movie/Style.h"

#include <QByteArray>
#include <QRectF>
#include <QString>
#include <QTransform>

namespace movie {

// Running past the end of a tag.
using TagOverrun = ReadPastEnd;

// The reads the definitions need, on one tag's bytes.
class TagInput : public BitReader {
public:
    TagInput(const char *data, qsizetype length)
        : BitReader(QByteArrayView(data, length)) {}

    QString string();
    QByteArray bytes(qsizetype n);
    // Where this tag's bytes start within the buffer they lie in.
    qsizetype offsetIn(const QByteArray &buffer) const { return data().data() - buffer.constData(); }
    // The bytes from `from` to the end of this tag, read on their own.
    TagInput from(qsizetype from) const {
        if (from < 0 || from > data().size())
            throw TagOverrun();
        return TagInput(data().data() + from, data().size() - from);
    }

    QRectF rect();
    QTransform matrix();
    ColorTransform cxform(bool withAlpha);
    QColor rgb();
    QColor rgba();
};

} // namespace movie
