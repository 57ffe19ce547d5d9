/*
 * Builds a repeatable tag stream from a fixed-seed generator, adding rounds of one large tag,
 * twenty small ones and a frame until the counted bytes reach the requested size.
 */
#include "LargeMovie.h"

#include "support/SwfWriter.h"

namespace benchsupport {

QByteArray largeMovieBody(qsizetype bytes) {
    testsupport::SwfWriter writer;
    writer.setBackgroundColor(Qt::red);
    quint32 seed = 12345;
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    QByteArray big(4000, Qt::Uninitialized), small(24, Qt::Uninitialized);
    qsizetype written = 0;
    while (written < bytes) {
        for (char &c : big)
            c = "abcdefghij\0\x01\x02\x7f\xff"[(next() >> 24) % 15];
        writer.tag(14, big, true); // DefineSound
        // Tag headers count too, so a round adds 4006 + 20 * 26 = 4526 bytes, frame tags excluded.
        written += big.size() + 6;
        for (int i = 0; i < 20; ++i) {
            for (char &c : small)
                c = char(next() >> 28);
            writer.tag(19, small); // SoundStreamBlock
            written += small.size() + 2;
        }
        writer.showFrame();
    }
    writer.end();
    return writer.body();
}

} // namespace benchsupport
