#pragma once
// The HTTP(S) transport of the SOAP windows, over libcurl: POST only, HTTP/1.0, TLS 1.0 to
// 1.2 (as far as the system's OpenSSL allows them), server name indication, a socket
// time-out, the user agent "SecureBlackbox", no proxy, no compression, no HTTP
// authentication, a hook on the prepared request headers and a hook that decides whether
// a server certificate is accepted. The address's scheme decides whether TLS is used.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

#include "platform/Exception.h"

// The request could not be sent or no complete answer came (connection refused, TLS,
// time-out, an answer larger than the limit). The message says which.
class EHttpError : public Exception {
public:
    using Exception::Exception;
};

struct HttpCertificate {
    QByteArray der;  // the server's certificate, DER-encoded
    QString subject;
    QString issuer;
};

class HttpsClient {
public:
    HttpsClient();
    ~HttpsClient();
    HttpsClient(const HttpsClient&) = delete;
    HttpsClient& operator=(const HttpsClient&) = delete;

    // Milliseconds allowed for connecting (the TLS handshake included) and for each
    // silence of the connection after it; 0 or less: no limit.
    int SocketTimeout = 60000;
    QString UserAgent = QStringLiteral("SecureBlackbox");
    // The most bytes of an answer that are read; a longer answer fails with EHttpError.
    qint64 MaxResponseSize = 64LL * 1024 * 1024;

    // Called as each request's headers are prepared, with the header lines about to be
    // sent ("Name: value": the content type, the user agent, Accept, and the extra
    // headers; Host and Content-Length follow from the address and the body and are
    // added afterwards); the hook may add lines. CR and LF never reach the wire: they
    // are removed from every line.
    std::function<void(QStringList& headers)> OnPreparedHeaders;
    // Called for the server's certificate; the certificate is accepted when the hook sets
    // `validate` to true, and then neither its chain nor its host name is checked. Without
    // a hook, certificates are verified as usual.
    std::function<void(const HttpCertificate& certificate, bool& validate)> OnCertificateValidate;

    struct Response {
        int status = 0;
        QByteArray body;
    };
    // Posts `body` to `url` with the given content type and returns the status and body.
    // `extraHeaders` ("Name: value") are sent after the content type and the user agent.
    // Raises EHttpError when the post fails; an error raised by a hook passes on.
    Response Post(const QString& url, const QByteArray& contentType, const QByteArray& body,
                  const QStringList& extraHeaders = {});

    // Drops the connection, when one is open; errors are not reported.
    void Close();

private:
    struct Transfer;
    void* curl_ = nullptr;
};
