#pragma once
// An HTTP or HTTPS server on 127.0.0.1, on a port the system picks, started and stopped by
// the test. It records every request and answers with canned responses or a handler.
// The HTTPS server uses a self-signed certificate made at run time for a host name that is
// not 127.0.0.1, so a client that accepts it accepts a certificate that fails every check.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

struct RecordedRequest {
    QByteArray method;   // "POST", "GET"
    QByteArray path;     // "/wsBIR/UslugaBIRzewnPubl.svc"
    QByteArray version;  // "HTTP/1.0"
    HeaderList headers;  // by name as the server library sorts them; one name's repeats in the order received
    QByteArray body;
    QByteArray tlsVersion;  // HTTPS: the protocol agreed on ("TLSv1.2"); empty over HTTP
    QByteArray serverName;  // HTTPS: the host name the client asked for (SNI); empty when none

    // The first header of this name (case-insensitive); empty when absent.
    QByteArray header(const QByteArray& name) const;
    bool hasHeader(const QByteArray& name) const;
};

struct CannedResponse {
    int status = 200;
    QByteArray contentType = "text/xml; charset=utf-8";
    QByteArray body;
    HeaderList headers;          // further headers
    int delayMs = 0;             // wait before answering
    bool stall = false;          // accept the request and never answer (until the server stops)
    qint64 repeatBodyTo = 0;     // > 0: send `body` repeated until this many bytes went out
    bool withoutLength = false;  // with repeatBodyTo: no Content-Length; the end of the
                                 // answer is the closing of the connection
};

class LoopbackServer {
public:
    enum Scheme { Http, Https };
    explicit LoopbackServer(Scheme scheme = Http);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    int port() const;
    // "http://127.0.0.1:<port><path>" (https for an HTTPS server).
    QString url(const QString& path = QStringLiteral("/")) const;

    // How requests are answered, in this order: the handler when one is set; else the
    // next queued response; else the default response (200, empty body).
    void setHandler(std::function<CannedResponse(const RecordedRequest&)> handler);
    void enqueue(CannedResponse response);
    void setDefault(CannedResponse response);

    // Every request received so far, in order (a copy; safe while the server runs).
    std::vector<RecordedRequest> requests() const;
    void clearRequests();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// A port on 127.0.0.1 where nothing listens (a connection to it is refused).
int RefusedLoopbackPort();
