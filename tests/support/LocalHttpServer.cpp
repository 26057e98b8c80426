#include "LocalHttpServer.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace testing_support {

// Headers are searched in arrival order, so a repeated header yields its first value.
QByteArray LocalHttpServer::Request::header(const QByteArray& name) const
{
    for (const auto& [n, v] : headers)
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return v;
    return {};
}

bool LocalHttpServer::Request::hasHeader(const QByteArray& name) const
{
    for (const auto& h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QByteArray LocalHttpServer::Request::path() const
{
    QByteArray p = target;
    const qsizetype scheme = p.indexOf("://");
    if (scheme >= 0) {
        const qsizetype slash = p.indexOf('/', scheme + 3);
        p = slash < 0 ? QByteArray("/") : p.mid(slash);
    }
    const qsizetype query = p.indexOf('?');
    return query < 0 ? p : p.left(query);
}

LocalHttpServer::LocalHttpServer()
    : server_(new QTcpServer(this))
{
    server_->listen(QHostAddress::LocalHost, 0);
    connect(server_, &QTcpServer::newConnection, this, &LocalHttpServer::onConnection);
}

LocalHttpServer::~LocalHttpServer() = default;

quint16 LocalHttpServer::port() const
{
    return server_->serverPort();
}

QString LocalHttpServer::url(const QString& path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path);
}

void LocalHttpServer::answer(const QByteArray& path, const Response& response)
{
    script_.insert(path, response);
}

LocalHttpServer::Response LocalHttpServer::status(int code, const QByteArray& body, const Headers& headers)
{
    Response r;
    r.status = code;
    r.body = body;
    r.headers = headers;
    return r;
}

void LocalHttpServer::actAsProxy(const QByteArray& expectedAuthorization)
{
    proxy_ = true;
    expectedProxyAuth_ = expectedAuthorization;
}

// The probe is closed before returning, so the port is free afterwards only until something else
// binds it.
quint16 LocalHttpServer::closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

void LocalHttpServer::onConnection()
{
    // Drains every pending connection. Parenting each socket to the server deletes it with the
    // server, and on disconnect its buffer entry is dropped before deleteLater.
    while (QTcpSocket* socket = server_->nextPendingConnection()) {
        socket->setParent(this);
        buffers_.insert(socket, {});
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            buffers_.remove(socket);
            socket->deleteLater();
        });
    }
}

void LocalHttpServer::onReadyRead(QTcpSocket* socket)
{
    QByteArray& buffer = buffers_[socket];
    buffer += socket->readAll();
    for (;;) {
        // A head is complete only at the blank line; a partial head stays buffered until more
        // bytes arrive. The loop handles several heads that came in one read.
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        // Splitting on '\n' leaves a trailing '\r' on each line, which trimmed() removes.
        const QList<QByteArray> lines = buffer.left(end).split('\n');
        buffer.remove(0, end + 4);
        Request request;
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.target = first.value(1);
        request.version = first.value(2);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            // Lines with no colon, or with nothing before it, are ignored.
            if (colon > 0)
                request.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
        }
        requests_.append(request);
        handle(socket, request);
    }
}

void LocalHttpServer::handle(QTcpSocket* socket, const Request& request)
{
    if (proxy_) {
        if (!request.target.startsWith("http://")) {
            send(socket, status(400, "absolute-form expected"));
            return;
        }
        // An empty expected value makes every request get 407.
        if (request.header("Proxy-Authorization") != expectedProxyAuth_ || expectedProxyAuth_.isEmpty()) {
            send(socket, status(407, "proxy authentication required",
                                {{"Proxy-Authenticate", "Basic realm=\"local proxy\""}}));
            return;
        }
    }
    // The match is exact on the path alone, so "/a?x=1" and "/a?y=2" share the answer scripted for
    // "/a".
    const auto it = script_.constFind(request.path());
    send(socket, it == script_.constEnd() ? status(404, "not found") : *it);
}

void LocalHttpServer::send(QTcpSocket* socket, const Response& response)
{
    // Nothing is written, so the connection stays open until the client closes it.
    if (response.silent)
        return;
    // The response is captured by value, so a delayed answer still has it after the caller's copy
    // is gone.
    const auto write = [response](QTcpSocket* s) {
        QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + " Scripted\r\n";
        for (const auto& [name, value] : response.headers)
            head += name + ": " + value + "\r\n";
        // Content-Length always comes from the body, even when the script also sets that header.
        head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\nConnection: close\r\n\r\n";
        s->write(head + response.body);
        s->disconnectFromHost();
    };
    if (response.delayMs <= 0) {
        write(socket);
        return;
    }
    // If the socket is deleted before the timer fires, the QPointer is null and nothing is
    // written. The timer's context is this server, so the timer is dropped if the server is
    // destroyed first.
    QPointer<QTcpSocket> guarded = socket;
    QTimer::singleShot(response.delayMs, this, [guarded, write] {
        if (guarded)
            write(guarded);
    });
}

} // namespace testing_support
