#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QStringList>
#include <QTcpServer>

namespace testsupport {

// A tiny HTTP/1.1 server on 127.0.0.1 for the URL tests. Unknown paths answer 404.
class LocalHttpServer final : public QObject {
    Q_OBJECT
public:
    explicit LocalHttpServer(QObject *parent = nullptr);

    void serve(const QString &path, const QByteArray &body);
    void redirect(const QString &path, const QString &location);
    // Accepts the request and never answers (for time-outs).
    void neverAnswer(const QString &path);
    // Closes the connection as soon as the request arrives.
    void closeAtOnce(const QString &path);

    QString url(const QString &path) const;
    quint16 port() const { return m_server.serverPort(); }
    // The paths asked for, in order.
    QStringList requests;

private:
    struct Route {
        enum class Kind { Body, Redirect, NeverAnswer, Close } kind = Kind::Body;
        QByteArray data;
    };
    void answer(class QTcpSocket *socket, const QString &path);

    QTcpServer m_server;
    QHash<QString, Route> m_routes;
    QHash<QObject *, QByteArray> m_buffers; // requests still coming in
};

} // namespace testsupport
