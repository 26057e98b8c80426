#pragma once
// A small HTTP server on 127.0.0.1 for tests of network clients: scripted answers
// per path (status, headers, body, a delay or no answer at all), every request
// recorded with its request line and headers, and a proxy mode. It runs in the
// test's thread: its sockets are served while the client waits in an event loop.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

class QTcpServer;
class QTcpSocket;

namespace testing_support {

class LocalHttpServer : public QObject {
    Q_OBJECT
public:
    using Headers = QList<QPair<QByteArray, QByteArray>>;

    struct Response {
        int status = 200;
        Headers headers;
        QByteArray body;
        int delayMs = 0;     // answer this long after the request came
        bool silent = false; // keep the connection open and never answer
    };

    struct Request {
        QByteArray method, target, version; // the request line
        Headers headers;                    // in the order they came
        // The first header of the name (compared without regard to case); empty when missing.
        QByteArray header(const QByteArray& name) const;
        bool hasHeader(const QByteArray& name) const;
        // The target's path: an absolute-form target ("http://host:port/path") without its scheme and host.
        QByteArray path() const;
    };

    // Listens on 127.0.0.1 at a free port.
    LocalHttpServer();
    ~LocalHttpServer() override;

    quint16 port() const;
    // "http://127.0.0.1:<port>" + path.
    QString url(const QString& path) const;

    // The answer for requests to the path (without query); other paths get 404.
    void answer(const QByteArray& path, const Response& response);
    static Response status(int code, const QByteArray& body = {}, const Headers& headers = {});

    // Proxy mode: only absolute-form requests are served (from the same script,
    // by their path); a request whose Proxy-Authorization is not exactly the
    // expected value gets 407 with "Proxy-Authenticate: Basic realm=...".
    void actAsProxy(const QByteArray& expectedAuthorization);

    const QList<Request>& requests() const { return requests_; }
    void clearRequests() { requests_.clear(); }

    // A port on 127.0.0.1 where nothing listens (a connection there is refused).
    static quint16 closedPort();

private:
    void onConnection();
    void onReadyRead(QTcpSocket* socket);
    void handle(QTcpSocket* socket, const Request& request);
    void send(QTcpSocket* socket, const Response& response);

    QTcpServer* server_;
    QHash<QByteArray, Response> script_;
    QHash<QTcpSocket*, QByteArray> buffers_;
    QList<Request> requests_;
    bool proxy_ = false;
    QByteArray expectedProxyAuth_;
};

} // namespace testing_support
