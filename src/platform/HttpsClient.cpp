#include "platform/HttpsClient.h"

#include <curl/curl.h>

#include <openssl/bio.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <chrono>
#include <cstring>
#include <exception>
#include <mutex>

namespace {

void GlobalInit()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

QString NameText(const X509_NAME* name)
{
    BIO* bio = BIO_new(BIO_s_mem());
    if (!bio)
        return {};
    X509_NAME_print_ex(bio, name, 0, XN_FLAG_RFC2253 & ~ASN1_STRFLGS_ESC_MSB);
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    QString text = QString::fromUtf8(data, size);
    BIO_free(bio);
    return text;
}

HttpCertificate ToCertificate(X509* cert)
{
    HttpCertificate c;
    const int size = i2d_X509(cert, nullptr);
    if (size > 0) {
        c.der.resize(size);
        auto* out = reinterpret_cast<unsigned char*>(c.der.data());
        i2d_X509(cert, &out);
    }
    c.subject = NameText(X509_get_subject_name(cert));
    c.issuer = NameText(X509_get_issuer_name(cert));
    return c;
}

}  // namespace

// The state of one post, shared with libcurl's callbacks.
struct HttpsClient::Transfer {
    using Clock = std::chrono::steady_clock;

    HttpsClient* client = nullptr;
    CURL* curl = nullptr;
    QByteArray body;
    bool tooLarge = false;
    std::exception_ptr hookError;  // an error raised by the certificate hook

    // The no-data time-out: it runs from the end of connecting and restarts with every
    // byte sent or received.
    bool connected = false;
    bool idleTimedOut = false;
    Clock::time_point lastActivity;
    curl_off_t lastUploaded = 0;

    void Touch() { lastActivity = Clock::now(); }

    static size_t Write(char* data, size_t size, size_t count, void* user);
    static size_t Header(char* data, size_t size, size_t count, void* user);
    static int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t uploaded);
    static CURLcode SslContext(CURL* curl, void* sslContext, void* user);
    static int VerifyCertificate(X509_STORE_CTX* store, void* user);
};

size_t HttpsClient::Transfer::Write(char* data, size_t size, size_t count, void* user)
{
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    if (qint64(t->body.size()) + qint64(n) > t->client->MaxResponseSize) {
        t->tooLarge = true;
        return CURL_WRITEFUNC_ERROR;
    }
    t->body.append(data, qsizetype(n));
    t->Touch();
    return n;
}

size_t HttpsClient::Transfer::Header(char*, size_t size, size_t count, void* user)
{
    static_cast<Transfer*>(user)->Touch();
    return size * count;
}

int HttpsClient::Transfer::Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t uploaded)
{
    auto* t = static_cast<Transfer*>(user);
    if (!t->connected) {
        // Connecting (TLS included) is bounded by the connect time-out.
        curl_off_t pretransfer = 0;
        curl_easy_getinfo(t->curl, CURLINFO_PRETRANSFER_TIME_T, &pretransfer);
        if (pretransfer <= 0 && uploaded == 0)
            return 0;
        t->connected = true;
        t->Touch();
    }
    if (uploaded != t->lastUploaded) {
        t->lastUploaded = uploaded;
        t->Touch();
        return 0;
    }
    const auto idle = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t->lastActivity);
    if (idle.count() >= t->client->SocketTimeout) {
        t->idleTimedOut = true;
        return 1;  // ends the transfer
    }
    return 0;
}

CURLcode HttpsClient::Transfer::SslContext(CURL*, void* sslContext, void* user)
{
    // The hook alone decides whether the server's certificate is accepted: it replaces
    // OpenSSL's chain verification for this connection.
    SSL_CTX_set_cert_verify_callback(static_cast<SSL_CTX*>(sslContext), &Transfer::VerifyCertificate, user);
    return CURLE_OK;
}

int HttpsClient::Transfer::VerifyCertificate(X509_STORE_CTX* store, void* user)
{
    auto* t = static_cast<Transfer*>(user);
    X509* cert = X509_STORE_CTX_get0_cert(store);
    bool validate = false;
    if (cert && t->client->OnCertificateValidate) {
        try {
            t->client->OnCertificateValidate(ToCertificate(cert), validate);
        } catch (...) {
            t->hookError = std::current_exception();
            validate = false;
        }
    }
    if (!validate)
        X509_STORE_CTX_set_error(store, X509_V_ERR_APPLICATION_VERIFICATION);
    return validate ? 1 : 0;
}

HttpsClient::HttpsClient()
{
    GlobalInit();
    curl_ = curl_easy_init();
}

HttpsClient::~HttpsClient()
{
    if (curl_)
        curl_easy_cleanup(static_cast<CURL*>(curl_));
}

void HttpsClient::Close()
{
    // A fresh handle has no connection cache: whatever was open is dropped.
    if (curl_)
        curl_easy_cleanup(static_cast<CURL*>(curl_));
    curl_ = curl_easy_init();
}

HttpsClient::Response HttpsClient::Post(const QString& url, const QByteArray& contentType, const QByteArray& body,
                                        const QStringList& extraHeaders)
{
    if (!curl_)
        curl_ = curl_easy_init();
    CURL* curl = static_cast<CURL*>(curl_);
    if (!curl)
        throw EHttpError(QStringLiteral("Cannot post to %1: the HTTP library cannot start").arg(url));
    curl_easy_reset(curl);

    // libcurl adds Host and Content-Length, which follow from the address and the body.
    QStringList lines;
    lines << QStringLiteral("Content-Type: ") + QString::fromLatin1(contentType)
          << QStringLiteral("User-Agent: ") + UserAgent << QStringLiteral("Accept: */*");
    lines << extraHeaders;
    if (OnPreparedHeaders)
        OnPreparedHeaders(lines);

    curl_slist* headers = nullptr;
    for (QString line : lines) {
        line.remove(QLatin1Char('\r'));
        line.remove(QLatin1Char('\n'));
        if (line.isEmpty())
            continue;
        // libcurl takes "Name:" followed by blanks only as the removal of a header of its
        // own and sends nothing; "Name;" is how it sends such a header, as "Name:". Blanks
        // around a value are not part of it in HTTP, so the header arrives as given.
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon > 0 && line.mid(colon + 1).trimmed().isEmpty())
            line = line.left(colon) + QLatin1Char(';');
        headers = curl_slist_append(headers, line.toUtf8().constData());
    }
    // libcurl sends "Expect: 100-continue" for large bodies unless told otherwise.
    headers = curl_slist_append(headers, "Expect:");

    Transfer transfer;
    transfer.client = this;
    transfer.curl = curl;
    char errorText[CURL_ERROR_SIZE] = {};
    const QByteArray urlBytes = url.toUtf8();
    const long timeoutMs = SocketTimeout > 0 ? SocketTimeout : 0;

    curl_easy_setopt(curl, CURLOPT_URL, urlBytes.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.constData());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_0));
    curl_easy_setopt(curl, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_0) | long(CURL_SSLVERSION_MAX_TLSv1_2));
    // No proxy, whatever the environment says.
    curl_easy_setopt(curl, CURLOPT_PROXY, "");
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    if (timeoutMs > 0) {
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
        // The no-data time-out is checked on libcurl's progress calls (at least once a
        // second). libcurl's own low-speed limit is not used: it averages over several
        // seconds, so a silence would be noticed seconds late.
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &Transfer::Progress);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    }
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &Transfer::Header);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(MaxResponseSize));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Transfer::Write);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    if (OnCertificateValidate) {
        // The hook decides on the certificate, and with it on the host name.
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 0L);
        curl_easy_setopt(curl, CURLOPT_SSL_CTX_FUNCTION, &Transfer::SslContext);
        curl_easy_setopt(curl, CURLOPT_SSL_CTX_DATA, &transfer);
        // A resumed session would skip the hook.
        curl_easy_setopt(curl, CURLOPT_SSL_SESSIONID_CACHE, 0L);
    }

    const CURLcode code = curl_easy_perform(curl);
    curl_slist_free_all(headers);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    // The handle must not keep pointers to this call's buffers.
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);

    if (transfer.hookError)
        std::rethrow_exception(transfer.hookError);
    if (transfer.tooLarge || code == CURLE_FILESIZE_EXCEEDED)
        throw EHttpError(QStringLiteral("Cannot post to %1: the answer is larger than %2 bytes")
                             .arg(url)
                             .arg(MaxResponseSize));
    if (code != CURLE_OK) {
        QString reason = QString::fromUtf8(errorText);
        if (reason.isEmpty())
            reason = QString::fromUtf8(curl_easy_strerror(code));
        long osError = 0;
        curl_easy_getinfo(curl, CURLINFO_OS_ERRNO, &osError);
        if (osError != 0) {
            const QString system = QString::fromLocal8Bit(std::strerror(int(osError)));
            if (!reason.contains(system))
                reason += QStringLiteral(" (%1)").arg(system);
        }
        if (transfer.idleTimedOut)
            reason = QStringLiteral("no answer within %1 ms").arg(SocketTimeout);
        else if (code == CURLE_OPERATION_TIMEDOUT)
            reason = QStringLiteral("no connection within %1 ms (%2)").arg(SocketTimeout).arg(reason);
        throw EHttpError(QStringLiteral("Cannot post to %1: %2").arg(url, reason));
    }
    return Response{int(status), std::move(transfer.body)};
}
