#include "support/LoopbackServer.h"

#include <httplib.h>

#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace {

const char* const kCertificateHost = "not-this-host.invalid";

// These let unique_ptr release the OpenSSL objects with the OpenSSL free functions.
struct PkeyDeleter {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct X509Deleter {
    void operator()(X509* cert) const { X509_free(cert); }
};

// A self-signed certificate for a host name that is not 127.0.0.1, valid from an hour ago
// for a day, with a fresh P-256 key.
std::pair<std::unique_ptr<X509, X509Deleter>, std::unique_ptr<EVP_PKEY, PkeyDeleter>> MakeCertificate()
{
    std::unique_ptr<EVP_PKEY, PkeyDeleter> key(EVP_EC_gen("P-256"));
    if (!key)
        throw std::runtime_error("LoopbackServer: cannot generate a key");
    std::unique_ptr<X509, X509Deleter> cert(X509_new());
    // The value 2 marks an X.509 v3 certificate, which the subject alternative name extension
    // needs.
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 24 * 3600);
    X509_set_pubkey(cert.get(), key.get());
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("Loopback Test"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(kCertificateHost), -1, -1, 0);
    // Issuer equals subject, and the same key signs below: the certificate is self-signed.
    X509_set_issuer_name(cert.get(), name);
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert.get(), cert.get(), nullptr, nullptr, 0);
    const std::string san = std::string("DNS:") + kCertificateHost;
    // If the extension cannot be built, the certificate carries only the common name.
    if (X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, NID_subject_alt_name, san.c_str())) {
        X509_add_ext(cert.get(), ext, -1);
        X509_EXTENSION_free(ext);
    }
    if (X509_sign(cert.get(), key.get(), EVP_sha256()) == 0)
        throw std::runtime_error("LoopbackServer: cannot sign the certificate");
    return {std::move(cert), std::move(key)};
}

// Copies by size, so NUL bytes inside bodies are kept.
QByteArray ToBytes(const std::string& s) { return QByteArray(s.data(), qsizetype(s.size())); }

}  // namespace

QByteArray RecordedRequest::header(const QByteArray& name) const
{
    for (const auto& h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return {};
}

bool RecordedRequest::hasHeader(const QByteArray& name) const
{
    for (const auto& h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Every field from mutex down is shared between the test thread and the worker threads and is
// touched only under mutex; stopped only changes once, to true, in the destructor.
struct LoopbackServer::Impl {
    std::unique_ptr<httplib::Server> server;
    std::thread thread;
    int port = 0;
    Scheme scheme = Http;

    mutable std::mutex mutex;
    std::condition_variable stopping;  // wakes delayed and stalled handlers
    bool stopped = false;
    std::function<CannedResponse(const RecordedRequest&)> handler;
    std::deque<CannedResponse> queue;
    CannedResponse fallback;
    std::vector<RecordedRequest> requests;

    void Serve(const httplib::Request& req, httplib::Response& res);
    // Waits up to `ms` (forever when negative); false when the server is stopping.
    bool Wait(int ms);
};

// Returns true only when the full ms passed with stopped still false. A negative ms blocks until
// stop and then returns false.
bool LoopbackServer::Impl::Wait(int ms)
{
    std::unique_lock lock(mutex);
    if (ms < 0) {
        stopping.wait(lock, [this] { return stopped; });
        return false;
    }
    return !stopping.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stopped; });
}

void LoopbackServer::Impl::Serve(const httplib::Request& req, httplib::Response& res)
{
    RecordedRequest recorded;
    recorded.method = ToBytes(req.method);
    recorded.path = ToBytes(req.path);
    recorded.version = ToBytes(req.version);
    for (const auto& [name, value] : req.headers) {
        // The server library adds these itself; they did not come from the client.
        if (name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT")
            continue;
        recorded.headers.append({ToBytes(name), ToBytes(value)});
    }
    recorded.body = ToBytes(req.body);
    // req.ssl is set only on the TLS server; the agreed protocol and the SNI name are then
    // recorded.
    if (req.ssl) {
        recorded.tlsVersion = SSL_get_version(req.ssl);
        if (const char* name = SSL_get_servername(req.ssl, TLSEXT_NAMETYPE_host_name))
            recorded.serverName = name;
    }

    CannedResponse answer;
    std::function<CannedResponse(const RecordedRequest&)> h;
    {
        // The request is recorded and the handler copied under the lock, but the handler is called
        // after the lock is released. A slow or locking handler therefore does not block the
        // recording of other requests.
        std::lock_guard lock(mutex);
        requests.push_back(recorded);
        h = handler;
        // The queue and the fallback are used only when no handler is set.
        if (!h) {
            if (!queue.empty()) {
                answer = std::move(queue.front());
                queue.pop_front();
            } else {
                answer = fallback;
            }
        }
    }
    if (h)
        answer = h(recorded);

    // A stalled answer holds its worker until the destructor signals stop, then answers 503.
    if (answer.stall) {
        Wait(-1);
        res.status = 503;
        return;
    }
    // A delay cut short by stopping also gives 503 instead of the canned answer.
    if (answer.delayMs > 0 && !Wait(answer.delayMs)) {
        res.status = 503;
        return;
    }

    res.status = answer.status;
    for (const auto& [name, value] : answer.headers)
        res.set_header(name.toStdString(), value.toStdString());
    const std::string contentType = answer.contentType.toStdString();
    if (answer.repeatBodyTo > 0 && !answer.body.isEmpty()) {
        // Streams the body over and over without building the whole answer in memory.
        const auto total = size_t(answer.repeatBodyTo);
        auto chunk = std::make_shared<std::string>();
        // Builds one chunk of whole copies of body, at least 64 KiB long; a 10-byte body is copied
        // 6554 times, giving 65540 bytes.
        while (chunk->size() < 64 * 1024)
            chunk->append(answer.body.constData(), size_t(answer.body.size()));
        const size_t period = size_t(answer.body.size());
        auto piece = [chunk, period, total](size_t offset, size_t length, httplib::DataSink& sink) {
            // Each copy starts at a multiple of period, so offset % period is where that byte sits
            // in the chunk; offset 25 with period 10 starts at 5. n is capped by the chunk's end
            // and by total.
            const size_t start = offset % period;
            size_t n = std::min(length, chunk->size() - start);
            n = std::min(n, total - offset);
            return sink.write(chunk->data() + start, n);
        };
        // Without a length, the library keeps calling until sink.done() at total, writing at most
        // 64 KiB per call.
        if (answer.withoutLength) {
            res.set_content_provider(contentType, [piece, total](size_t offset, httplib::DataSink& sink) {
                if (offset >= total) {
                    sink.done();
                    return true;
                }
                return piece(offset, 64 * 1024, sink);
            });
        } else {
            // With a known length, the library sends a Content-Length of total and calls piece
            // until that many bytes went out.
            res.set_content_provider(total, contentType, piece);
        }
    } else {
        res.set_content(answer.body.toStdString(), contentType);
    }
}

LoopbackServer::LoopbackServer(Scheme scheme) : impl_(std::make_unique<Impl>())
{
    impl_->scheme = scheme;
    if (scheme == Https) {
        auto [cert, key] = MakeCertificate();
        // The server keeps its own references to the certificate and the key.
        impl_->server = std::make_unique<httplib::SSLServer>(cert.get(), key.get());
    } else {
        impl_->server = std::make_unique<httplib::Server>();
    }
    // Checked before binding, so a server that could not be set up throws instead of listening.
    if (!impl_->server->is_valid())
        throw std::runtime_error("LoopbackServer: the server cannot start");

    // Captures the raw Impl pointer, which stays valid because the destructor joins the thread
    // before impl_ is freed.
    auto serve = [impl = impl_.get()](const httplib::Request& req, httplib::Response& res) { impl->Serve(req, res); };
    impl_->server->Post(".*", serve);
    impl_->server->Get(".*", serve);
    impl_->server->Put(".*", serve);
    impl_->server->Delete(".*", serve);
    // One request per connection, and an idle connection is given up soon, so that
    // stopping never waits long for a worker.
    impl_->server->set_keep_alive_max_count(1);
    impl_->server->set_keep_alive_timeout(1);

    // The system picks the port; a failed bind gives a value of 0 or below.
    impl_->port = impl_->server->bind_to_any_port("127.0.0.1");
    if (impl_->port <= 0)
        throw std::runtime_error("LoopbackServer: cannot bind to 127.0.0.1");
    // listen_after_bind blocks this thread until stop() is called.
    impl_->thread = std::thread([server = impl_->server.get()] { server->listen_after_bind(); });
    // The socket listens already; stop() works only once the loop runs, so wait for it.
    while (!impl_->server->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// stopped is set and waiters are woken first, so handlers blocked in Wait return and do not hold
// up the stop and the join that follow.
LoopbackServer::~LoopbackServer()
{
    {
        std::lock_guard lock(impl_->mutex);
        impl_->stopped = true;
    }
    impl_->stopping.notify_all();
    impl_->server->stop();
    impl_->thread.join();
}

int LoopbackServer::port() const { return impl_->port; }

QString LoopbackServer::url(const QString& path) const
{
    return QStringLiteral("%1://127.0.0.1:%2%3")
        .arg(impl_->scheme == Https ? QStringLiteral("https") : QStringLiteral("http"))
        .arg(impl_->port)
        .arg(path);
}

void LoopbackServer::setHandler(std::function<CannedResponse(const RecordedRequest&)> handler)
{
    std::lock_guard lock(impl_->mutex);
    impl_->handler = std::move(handler);
}

void LoopbackServer::enqueue(CannedResponse response)
{
    std::lock_guard lock(impl_->mutex);
    impl_->queue.push_back(std::move(response));
}

void LoopbackServer::setDefault(CannedResponse response)
{
    std::lock_guard lock(impl_->mutex);
    impl_->fallback = std::move(response);
}

std::vector<RecordedRequest> LoopbackServer::requests() const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->requests;
}

void LoopbackServer::clearRequests()
{
    std::lock_guard lock(impl_->mutex);
    impl_->requests.clear();
}

int RefusedLoopbackPort()
{
    // A socket bound to a port and never listening: connections to it are refused, and
    // no other program can take the port while this process holds it.
    static const int port = [] {
        // Runs once, on the first call, because port is a function-local static; later calls
        // return the same port.
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        if (fd < 0)
            throw std::runtime_error("RefusedLoopbackPort: no socket");
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the system choose a free port, which getsockname reads back.
        addr.sin_port = 0;
        if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
            throw std::runtime_error("RefusedLoopbackPort: cannot bind");
        socklen_t len = sizeof addr;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
        return int(ntohs(addr.sin_port));  // fd stays open for the life of the process
    }();
    return port;
}
