/*
 * Runs a small HTTP server inside the test's own event loop. Each connection gets a buffer that
 * collects bytes until the request head is complete; the path is then cut out, logged and looked
 * up among the routes the test registered. One request is answered per connection, and the
 * presence of the buffer is what marks a connection as still waiting.
 */
#include "LocalHttpServer.h"

#include <QHostAddress>
#include <QTcpSocket>

namespace testsupport {

LocalHttpServer::LocalHttpServer(QObject *parent) : QObject(parent)
{
    // No port is given, so the system picks a free one; url() reads it back.
    m_server.listen(QHostAddress::LocalHost);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        // One signal may stand for several waiting connections, so the queue is drained.
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            socket->setParent(this);
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            // Drops the entry of a client that leaves before its request is complete, so no dead
            // pointer stays behind as a key.
            connect(socket, &QObject::destroyed, this, [this, socket] { m_buffers.remove(socket); });
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
                if (!m_buffers.contains(socket))
                    return; // answered already
                QByteArray &buffer = m_buffers[socket];
                buffer.append(socket->readAll());
                // The head may arrive in pieces; a blank line ends it.
                if (!buffer.contains("\r\n\r\n"))
                    return;
                // "GET /a.swf HTTP/1.1" splits into three words, and the second, "/a.swf", is the
                // path. A line without a space gives an empty path.
                const QList<QByteArray> words = buffer.left(buffer.indexOf("\r\n")).split(' ');
                m_buffers.remove(socket);
                answer(socket, words.size() > 1 ? QString::fromUtf8(words[1]) : QString());
            });
            m_buffers.insert(socket, {});
        }
    });
}

void LocalHttpServer::serve(const QString &path, const QByteArray &body)
{
    m_routes.insert(path, {Route::Kind::Body, body});
}

void LocalHttpServer::redirect(const QString &path, const QString &location)
{
    m_routes.insert(path, {Route::Kind::Redirect, location.toUtf8()});
}

void LocalHttpServer::neverAnswer(const QString &path) { m_routes.insert(path, {Route::Kind::NeverAnswer, {}}); }

void LocalHttpServer::closeAtOnce(const QString &path) { m_routes.insert(path, {Route::Kind::Close, {}}); }

QString LocalHttpServer::url(const QString &path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path);
}

void LocalHttpServer::answer(QTcpSocket *socket, const QString &path)
{
    requests.append(path);
    // The match is exact, so a query string counts as part of the path.
    const auto it = m_routes.constFind(path);
    QByteArray response;
    if (it == m_routes.cend()) {
        const QByteArray body = "not found";
        response = "HTTP/1.1 404 Not Found\r\nContent-Length: " + QByteArray::number(body.size()) +
                   "\r\nConnection: close\r\n\r\n" + body;
    } else {
        switch (it->kind) {
        case Route::Kind::NeverAnswer:
            // The socket stays open and its buffer is gone, so further bytes are ignored and the
            // client waits until it gives up.
            return;
        case Route::Kind::Close:
            socket->abort();
            return;
        case Route::Kind::Redirect:
            response = "HTTP/1.1 302 Found\r\nLocation: " + it->data +
                       "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
            break;
        case Route::Kind::Body:
            response = "HTTP/1.1 200 OK\r\nContent-Type: application/x-shockwave-flash\r\nContent-Length: " +
                       QByteArray::number(it->data.size()) + "\r\nConnection: close\r\n\r\n" + it->data;
            break;
        }
    }
    socket->write(response);
    socket->disconnectFromHost(); // after the pending data is written
}

} // namespace testsupport
