// bench_writemovie PATH MEGABYTES: writes the large CWS movie of the reading figures.
#include "LargeMovie.h"
#include "support/SwfWriter.h"

#include <QFile>
#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv) {
    if (argc != 3)
        return 2;
    // Text that isn't a number converts to 0, which still gives a valid stream of just the
    // background and end tags.
    const QByteArray body = benchsupport::largeMovieBody(std::atoll(argv[2]) * 1024 * 1024);
    QFile file(QString::fromLocal8Bit(argv[1]));
    const QByteArray bytes = testsupport::SwfWriter::wrap(testsupport::SwfWriter::Container::Cws, 10,
                                                          quint32(body.size() + 8), body);
    // A short write counts as failure too.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    // Prints the decompressed length including the prefix, not the size of the file.
    std::printf("%lld\n", static_cast<long long>(body.size() + 8));
    return 0;
}
