#pragma once
// An HTTP server on 127.0.0.1 that keeps every request's bytes exactly as they arrived,
// header block included, for what a parsed view of a request cannot show (a header whose
// value is empty, say, which the HTTP server library drops). It answers each request
// with fixed bytes and closes the connection; one connection at a time.

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

class RawHttpServer {
public:
    explicit RawHttpServer(QByteArray answer = "HTTP/1.0 200 OK\r\nContent-Length: 0\r\n\r\n");
    ~RawHttpServer();
    RawHttpServer(const RawHttpServer&) = delete;
    RawHttpServer& operator=(const RawHttpServer&) = delete;

    // "http://127.0.0.1:<port><path>"
    QString url(const QString& path = QStringLiteral("/")) const;
    // Every request received so far: its head (request line and header lines, each ending
    // in CR LF, then the empty line) and its body.
    QList<QByteArray> requests() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
