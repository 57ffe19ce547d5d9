/*
 * Fetches a movie's bytes from disk or over HTTP, then parses them on a pool thread and hands the
 * outcome back to the loader's own thread. Files are checked and opened in load() but read in full
 * by the worker; downloads run through the event loop and reach the worker once complete. Both
 * ways meet in decodeOffThread, whose result comes back through deliver. A generation number,
 * raised by each cancel(), tells current results from outdated ones, and a shared, mutex-guarded
 * pointer lets a worker outlive the loader.
 */
#include "movie/MovieLoader.h"

#include "platform/Exception.h"

#include <QFile>
#include <QMetaObject>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QThreadPool>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace movie {
namespace {

// Gives the reason alone; the location is put in front by openError, in loadFile or, for errors on
// the worker, in decodeOffThread.
QString errnoReason(int error) {
    switch (error) {
    case ENOENT:
        return QStringLiteral("no such file");
    case EACCES:
    case EPERM:
        return QStringLiteral("permission denied");
    case ENOTDIR:
        return QStringLiteral("a part of the path is not a folder");
    case ENAMETOOLONG:
        return QStringLiteral("the name is too long");
    case ELOOP:
        return QStringLiteral("too many levels of symbolic links");
    default:
        return QString::fromLocal8Bit(std::strerror(error));
    }
}

// Reads up to limit bytes from the start of fd; empty on a read error (errno set).
QByteArray readAll(int fd, qint64 limit, bool *ok) {
    QByteArray out;
    out.resize(limit);
    qint64 done = 0;
    while (done < limit) {
        // pread takes its own offset and leaves the descriptor's position alone, so each call
        // starts at byte 0 however often the same fd is read.
        const ssize_t n = ::pread(fd, out.data() + done, limit - done, done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            *ok = false;
            return {};
        }
        // The file ended before limit; the buffer is cut to what was read and this counts as
        // success.
        if (n == 0)
            break;
        done += n;
    }
    out.resize(done);
    *ok = true;
    return out;
}

} // namespace

MovieLocation parseLocation(const QString &location) {
    // Two letters at least before the colon, so "C:movie.swf" stays a path.
    static const QRegularExpression scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]+):"));
    MovieLocation result;
    const QRegularExpressionMatch m = scheme.match(location);
    if (!m.hasMatch()) {
        result.path = location;
        return result;
    }
    const QString name = m.captured(1).toLower();
    if (name == QLatin1String("http") || name == QLatin1String("https")) {
        result.kind = MovieLocation::Kind::Url;
        result.url = QUrl(location);
        if (!result.url.isValid() || result.url.host().isEmpty())
            throw platform::Exception(openError(location, QStringLiteral("the address is not valid")));
        return result;
    }
    if (name == QLatin1String("file")) {
        result.path = QUrl(location).toLocalFile();
        if (result.path.isEmpty())
            throw platform::Exception(openError(location, QStringLiteral("the address is not valid")));
        return result;
    }
    throw platform::Exception(
        openError(location, QStringLiteral("the address scheme \"%1\" is not supported").arg(m.captured(1))));
}

QString openError(const QString &location, const QString &reason) {
    return QStringLiteral("Cannot open movie \"%1\": %2").arg(location, reason);
}

// The worker posts its result under the mutex, so the loader cannot be destroyed in between;
// QObject's destructor then drops any result already posted.
struct MovieLoader::Delivery {
    QMutex mutex;
    MovieLoader *target = nullptr;
};

struct MovieLoader::Result {
    std::shared_ptr<const Movie> movie;
    std::shared_ptr<const MovieDefinition> definition;
    QString error;
};

MovieLoader::MovieLoader(QObject *parent)
    : QObject(parent)
    , m_delivery(std::make_shared<Delivery>()) {
    m_delivery->target = this;
}

// Clearing the target waits for a worker that is just posting its result. Workers that finish
// later find null and drop theirs, so no job has to be waited for.
MovieLoader::~MovieLoader() {
    cancel();
    QMutexLocker lock(&m_delivery->mutex);
    m_delivery->target = nullptr;
}

// Makes pending work stale rather than stopping it: a running worker finishes, and deliver
// discards its result by the old generation. A download is really ended. abort() emits finished at
// once, so the reply is disconnected first; otherwise replyFinished would run for a request nobody
// wants any more.
void MovieLoader::cancel() {
    ++m_generation;
    if (QNetworkReply *reply = m_reply) {
        m_reply = nullptr;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

void MovieLoader::load(const QString &location) {
    const MovieLocation where = parseLocation(location);
    if (where.kind == MovieLocation::Kind::Url)
        loadUrl(location, where.url);
    else
        loadFile(location, where.path);
}

void MovieLoader::loadFile(const QString &location, const QString &path) {
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    if (::stat(native.constData(), &st) != 0)
        throw platform::Exception(openError(location, errnoReason(errno)));
    if (S_ISDIR(st.st_mode))
        throw platform::Exception(openError(location, QStringLiteral("it is a folder, not a movie")));
    if (!S_ISREG(st.st_mode))
        throw platform::Exception(openError(location, QStringLiteral("it is not a regular file")));
    // O_NONBLOCK: should the path have turned into a FIFO since stat, open must not wait for a writer.
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throw platform::Exception(openError(location, errnoReason(errno)));
    // Owns the descriptor through its deleter, which runs although the pointer is null. Each throw
    // below closes the file; on success the copy in the worker's lambda keeps it open until the
    // read is done.
    auto closeFd = std::shared_ptr<void>(nullptr, [fd](void *) { ::close(fd); });
    // The path may name something else since stat, so the type is checked again on what was really
    // opened.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        throw platform::Exception(openError(location, QStringLiteral("it is not a regular file")));

    bool ok = false;
    // Reading just the header here lets a wrong signature throw from load() instead of arriving
    // later as a signal.
    const QByteArray first = readAll(fd, SwfReader::kHeaderPrefix, &ok);
    if (!ok)
        throw platform::Exception(openError(location, errnoReason(errno)));
    SwfHeader header;
    try {
        header = SwfReader::readHeader(first);
    } catch (const platform::Exception &e) {
        throw platform::Exception(openError(location, e.message()));
    }
    // Compressed data hardly grows, so the declared length plus a margin bounds what is read.
    const qint64 limit = std::min<qint64>(st.st_size, qint64(header.declaredLength) +
                                                          (header.compression == 'F' ? 0 : 1024 * 1024));
    // Comes after all checks: a location that throws above leaves an older load running.
    cancel();
    // Reads from the start again, header included. An uncompressed file of 900 bytes that declares
    // 600 is read up to 600; a compressed one of 900 is read whole, since the margin puts the
    // bound above its size.
    decodeOffThread(location, [fd, limit, closeFd]() {
        bool readOk = false;
        QByteArray bytes = readAll(fd, limit, &readOk);
        if (!readOk)
            throw platform::Exception(errnoReason(errno));
        return bytes;
    });
}

void MovieLoader::loadUrl(const QString &location, const QUrl &url) {
    cancel();
    // replyFinished does not clear the reason, so one left from an earlier download would turn
    // this one into a failure.
    m_abortReason.clear();
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(10);
    request.setTransferTimeout(m_transferTimeoutMs);
    // Made for the first URL only: most runs play local files, and start-up should not pay for it.
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    QNetworkReply *reply = m_network->get(request);
    m_reply = reply;
    // A cap of 268435456 reads as "256 MiB", one of 1000 as "1000 bytes".
    const QString tooLarge = m_sizeCap % (1024 * 1024) == 0
                                 ? QStringLiteral("the movie is larger than %1 MiB").arg(m_sizeCap >> 20)
                                 : QStringLiteral("the movie is larger than %1 bytes").arg(m_sizeCap);
    // Stops an oversized download as soon as its headers tell the length. Without a Content-Length
    // the value is 0 and passes, which leaves the check to the byte count below.
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply, tooLarge] {
        const qint64 length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        if (reply == m_reply && length > m_sizeCap)
            abortReply(tooLarge);
    });
    connect(reply, &QNetworkReply::downloadProgress, this,
            [this, reply, tooLarge](qint64 received, qint64 total) {
                if (reply == m_reply && (received > m_sizeCap || total > m_sizeCap))
                    abortReply(tooLarge);
            });
    connect(reply, &QNetworkReply::finished, this,
            [this, reply, location] { replyFinished(reply, location); });
}

// The reason must be set before abort(), because replyFinished runs inside that call. It also
// clears m_reply, so the pointer is null on return.
void MovieLoader::abortReply(const QString &reason) {
    m_abortReason = reason;
    m_reply->abort(); // emits finished, which reports the reason
}

void MovieLoader::replyFinished(QNetworkReply *reply, const QString &location) {
    // Comes before the check below so that an outdated reply is freed too.
    reply->deleteLater();
    if (reply != m_reply)
        return;
    m_reply = nullptr;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    QString reason;
    // The order matters. Our own abort also shows up as OperationCanceledError and would otherwise
    // be reported as a timeout, and an HTTP error status also sets a network error, whose text is
    // less plain than "HTTP 404 Not Found".
    if (!m_abortReason.isEmpty()) {
        reason = m_abortReason;
    } else if (status >= 400) {
        reason = QStringLiteral("HTTP %1 %2")
                     .arg(status)
                     .arg(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString())
                     .trimmed();
    } else if (reply->error() == QNetworkReply::OperationCanceledError ||
               reply->error() == QNetworkReply::TimeoutError) {
        reason = QStringLiteral("the server did not answer in time");
    } else if (reply->error() == QNetworkReply::TooManyRedirectsError) {
        reason = QStringLiteral("too many redirects");
    } else if (reply->error() != QNetworkReply::NoError) {
        reason = reply->errorString();
    }
    if (!reason.isEmpty()) {
        emit failed(openError(location, reason));
        return;
    }
    QByteArray bytes = reply->readAll();
    decodeOffThread(location, [bytes = std::move(bytes)]() { return bytes; });
}

// Runs readBytes and the parsing on a pool thread. The generation and the delivery are copied
// here, on the caller's thread, so the job never touches this, which may be gone by then. Messages
// thrown inside carry no location; it is added in the job.
void MovieLoader::decodeOffThread(const QString &location, std::function<QByteArray()> readBytes) {
    const quint64 generation = m_generation;
    std::shared_ptr<Delivery> delivery = m_delivery;
    QThreadPool::globalInstance()->start([delivery, generation, location, readBytes = std::move(readBytes)] {
        Result result;
        try {
            const QByteArray bytes = readBytes();
            result.movie = std::make_shared<const Movie>(SwfReader::read(bytes));
            // Shapes, bitmaps and timelines are read here too, so a big movie never stalls the window.
            result.definition = std::make_shared<const MovieDefinition>(readDefinitions(*result.movie));
        } catch (const platform::Exception &e) {
            result.error = openError(location, e.message());
        } catch (const std::bad_alloc &) {
            result.error = openError(location, QStringLiteral("not enough memory"));
        }
        // Held over both the test and the posting, so the destructor cannot clear the target in
        // between. The queued call makes deliver run on the loader's thread.
        QMutexLocker lock(&delivery->mutex);
        if (MovieLoader *target = delivery->target)
            QMetaObject::invokeMethod(
                target, [target, generation, result] { target->deliver(generation, result); },
                Qt::QueuedConnection);
    });
}

// Loading A and then B on a new loader gives them generations 1 and 2; when A's result arrives, 1
// differs from 2 and it is dropped. A plain cancel() has the same effect.
void MovieLoader::deliver(quint64 generation, const Result &result) {
    if (generation != m_generation)
        return; // a newer movie was asked for meanwhile
    if (result.movie)
        emit loaded(result.movie, result.definition);
    else
        emit failed(result.error);
}

} // namespace movie

#include "moc_MovieLoader.cpp"
