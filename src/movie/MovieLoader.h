#pragma once

#include "movie/Definitions.h"
#include "movie/SwfReader.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;

namespace movie {

struct MovieLocation {
    enum class Kind { Path, Url };
    Kind kind = Kind::Path;
    QString path; // Kind::Path: used exactly as given
    QUrl url;     // Kind::Url: http or https
};

// http(s) URLs, file:// URLs and plain paths; throws platform::Exception for other schemes.
MovieLocation parseLocation(const QString &location);

// "Cannot open movie "<location>": <reason>"
QString openError(const QString &location, const QString &reason);

// Reads a movie from a file or a URL and decodes it off the GUI thread. What can be known at
// once (missing file, folder, wrong signature, unsupported scheme) throws from load(); the rest
// arrives later, queued, as loaded() or failed(). A new load() or cancel() drops the older one.
class MovieLoader final : public QObject {
    Q_OBJECT
public:
    explicit MovieLoader(QObject *parent = nullptr);
    ~MovieLoader() override;

    void load(const QString &location);
    void cancel();

    void setTransferTimeout(int ms) { m_transferTimeoutMs = ms; }
    int transferTimeout() const { return m_transferTimeoutMs; }
    void setSizeCap(qint64 bytes) { m_sizeCap = bytes; }
    qint64 sizeCap() const { return m_sizeCap; }

signals:
    // The movie with its definitions, both read on the worker thread.
    void loaded(std::shared_ptr<const movie::Movie> movie,
                std::shared_ptr<const movie::MovieDefinition> definition);
    // The full message, naming the location and the reason.
    void failed(const QString &message);

private:
    struct Delivery;
    struct Result;

    void loadFile(const QString &location, const QString &path);
    void loadUrl(const QString &location, const QUrl &url);
    void replyFinished(QNetworkReply *reply, const QString &location);
    void abortReply(const QString &reason);
    void decodeOffThread(const QString &location, std::function<QByteArray()> readBytes);
    void deliver(quint64 generation, const Result &result);

    std::shared_ptr<Delivery> m_delivery;
    quint64 m_generation = 0;
    QNetworkAccessManager *m_network = nullptr;
    QPointer<QNetworkReply> m_reply;
    QString m_abortReason;
    int m_transferTimeoutMs = 30000;
    qint64 m_sizeCap = 256ll * 1024 * 1024;
};

} // namespace movie
