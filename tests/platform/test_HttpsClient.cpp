// The HTTP(S) transport against loopback servers: what goes on the wire, the hooks, the
// certificate decision, and every way a post can fail.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <optional>

#include "platform/HttpsClient.h"
#include "support/LoopbackServer.h"

namespace {

const QByteArray kXml = "text/xml; charset=utf-8";

// Sets environment variables for one test and puts the old values back afterwards.
class EnvironmentGuard {
public:
    // Records the earlier value, or that there was none, before overwriting it, so the destructor
    // can put it back; setting the same name twice records two entries.
    void set(const char* name, const QByteArray& value)
    {
        saved_.push_back({name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt});
        qputenv(name, value);
    }
    // Records the earlier value the same way as set before removing the variable.
    void unset(const char* name)
    {
        saved_.push_back({name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt});
        qunsetenv(name);
    }
    // Restores in the reverse order of the calls, so a name changed more than once ends with the
    // value it had before its first change.
    ~EnvironmentGuard()
    {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second)
                qputenv(it->first, *it->second);
            else
                qunsetenv(it->first);
        }
    }

private:
    // Each entry holds a name and its earlier value in call order; nullopt means the variable was
    // unset and is removed again. Names are kept as raw pointers, so they must outlive the guard;
    // the tests pass string literals.
    std::vector<std::pair<const char*, std::optional<QByteArray>>> saved_;
};

// Builds a canned server reply with the given status and body; every other CannedResponse field
// keeps its default.
CannedResponse Answer(int status, const QByteArray& body = {})
{
    CannedResponse r;
    r.status = status;
    r.body = body;
    return r;
}

// Returns the message of the EHttpError the post throws; other exception types propagate. A post
// that succeeds yields the marker "(no error)", which the tests search in or compare against.
QString PostError(HttpsClient& client, const QString& url, const QByteArray& body = "<a/>")
{
    try {
        client.Post(url, kXml, body);
    } catch (const EHttpError& e) {
        return e.Message();
    }
    return QStringLiteral("(no error)");
}

}  // namespace

// The request must go out as HTTP/1.0 with the fixed user agent, the given content type and an
// exact Content-Length, and the body must arrive unchanged.
TEST(HttpsClient, PostsOverHttp10WithTheFixedHeadersOnly)
{
    LoopbackServer server;
    server.enqueue(Answer(200, "<answer/>"));
    HttpsClient client;
    // Large enough that a client would ask for "100-continue".
    const QByteArray body = "<a>" + QByteArray(2 * 1024 * 1024, 'x') + "</a>";

    const auto response = client.Post(server.url(QStringLiteral("/svc/path.svc")), kXml, body);

    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.body, "<answer/>");
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    const RecordedRequest& r = requests[0];
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.path, "/svc/path.svc");
    EXPECT_EQ(r.version, "HTTP/1.0");
    // With UserAgent left untouched, the client sends its fixed default agent string.
    EXPECT_EQ(r.header("User-Agent"), "SecureBlackbox");
    EXPECT_EQ(r.header("Content-Type"), kXml);
    EXPECT_EQ(r.header("Content-Length"), QByteArray::number(body.size()));
    EXPECT_EQ(r.body, body);
    // Each listed header must be absent; the failure message prints whatever value was sent.
    for (const char* absent : {"Accept-Encoding", "Expect", "Authorization", "Proxy-Authorization",
                               "Proxy-Connection", "SOAPAction", "TE"})
        EXPECT_FALSE(r.hasHeader(absent)) << absent << ": " << r.header(absent).constData();
}

// A non-2xx status is no error at this layer: 404 and 500 come back with their bodies just like
// 201, over one client and one server.
TEST(HttpsClient, ReturnsEveryStatusWithItsBody)
{
    LoopbackServer server;
    HttpsClient client;
    for (int status : {201, 404, 500}) {
        server.enqueue(Answer(status, "body " + QByteArray::number(status)));
        const auto response = client.Post(server.url(), kXml, "<a/>");
        EXPECT_EQ(response.status, status);
        EXPECT_EQ(response.body, "body " + QByteArray::number(status));
    }
}

// The hook sees the header lines as prepared, with the user agent still raw; what reaches the wire
// has CR and LF removed, so an embedded break cannot start a new header.
TEST(HttpsClient, HeadersHookAddsLinesWithoutLineBreaks)
{
    LoopbackServer server;
    HttpsClient client;
    QStringList seen;
    // Copies the list as prepared, then appends two lines that each contain line breaks.
    client.OnPreparedHeaders = [&](QStringList& headers) {
        seen = headers;
        headers << QStringLiteral("sid: abc\r\nX-Injected: 1\r\n") << QStringLiteral("X-Second:\n value");
    };
    client.UserAgent = QStringLiteral("Agent\r\nX-Agent-Injected: 1");

    client.Post(server.url(), kXml, "<a/>");

    EXPECT_TRUE(seen.contains(QStringLiteral("Content-Type: text/xml; charset=utf-8"))) << seen.join('|').toStdString();
    EXPECT_TRUE(seen.contains(QStringLiteral("User-Agent: Agent\r\nX-Agent-Injected: 1")));
    EXPECT_TRUE(seen.contains(QStringLiteral("Accept: */*")));
    const RecordedRequest r = server.requests().at(0);
    // "sid: abc\r\nX-Injected: 1\r\n" loses its CR and LF and arrives as one header whose value is
    // "abcX-Injected: 1"; "X-Second:\n value" becomes "X-Second: value".
    EXPECT_EQ(r.header("sid"), "abcX-Injected: 1");
    EXPECT_EQ(r.header("X-Second"), "value");
    EXPECT_EQ(r.header("User-Agent"), "AgentX-Agent-Injected: 1");
    EXPECT_FALSE(r.hasHeader("X-Injected"));
    EXPECT_FALSE(r.hasHeader("X-Agent-Injected"));
}

// Extra header lines passed to Post are sent as given; the first test shows no SOAPAction goes out
// without them.
TEST(HttpsClient, ExtraHeadersAreSent)
{
    LoopbackServer server;
    HttpsClient client;
    client.Post(server.url(), kXml, "<a/>", {QStringLiteral("SOAPAction: \"urn:x\"")});
    EXPECT_EQ(server.requests().at(0).header("SOAPAction"), "\"urn:x\"");
}

// Every proxy variable points at a port that refuses connections, so a client that honoured them
// would fail; both schemes must reach the server directly and send no Proxy-Connection header.
TEST(HttpsClient, ProxyEnvironmentIsIgnored)
{
    const QByteArray deadProxy = "http://127.0.0.1:" + QByteArray::number(RefusedLoopbackPort());
    EnvironmentGuard env;
    for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "ALL_PROXY", "all_proxy"})
        env.set(name, deadProxy);
    // Removed so that no exclusion list could explain a direct connection.
    env.unset("no_proxy");
    env.unset("NO_PROXY");

    for (auto scheme : {LoopbackServer::Http, LoopbackServer::Https}) {
        LoopbackServer server(scheme);
        HttpsClient client;
        // The HTTPS server's certificate fails the usual checks, so the hook accepts it; otherwise
        // the post would fail on the certificate and not on the proxy.
        client.OnCertificateValidate = [](const HttpCertificate&, bool& validate) { validate = true; };
        const auto response = client.Post(server.url(), kXml, "<a/>");
        EXPECT_EQ(response.status, 200) << server.url().toStdString();
        ASSERT_EQ(server.requests().size(), 1u);
        EXPECT_FALSE(server.requests()[0].hasHeader("Proxy-Connection"));
    }
}

TEST(HttpsClient, CertificateHookDecides)
{
    LoopbackServer server(LoopbackServer::Https);
    // The default answer serves every request that has no queued reply, so each post in this test
    // gets 200 with "<ok/>".
    server.setDefault(Answer(200, "<ok/>"));

    {   // The test certificate is self-signed and names another host: the hook's word alone lets it pass.
        HttpsClient client;
        std::vector<HttpCertificate> seen;
        client.OnCertificateValidate = [&](const HttpCertificate& c, bool& validate) {
            seen.push_back(c);
            validate = true;
        };
        const auto response = client.Post(server.url(QStringLiteral("/tls")), kXml, "<a/>");
        EXPECT_EQ(response.status, 200);
        EXPECT_EQ(response.body, "<ok/>");
        ASSERT_FALSE(seen.empty());
        EXPECT_TRUE(seen[0].subject.contains(QStringLiteral("CN=not-this-host.invalid"))) << seen[0].subject.toStdString();
        // Self-signed: the issuer equals the subject.
        EXPECT_EQ(seen[0].issuer, seen[0].subject);
        // The der field holds the encoded certificate itself, so it is large and starts with the
        // sequence tag.
        EXPECT_GT(seen[0].der.size(), 100);
        EXPECT_EQ(quint8(seen[0].der.at(0)), 0x30);  // a DER sequence
        ASSERT_EQ(server.requests().size(), 1u);
        EXPECT_EQ(server.requests()[0].version, "HTTP/1.0");
        EXPECT_EQ(server.requests()[0].header("User-Agent"), "SecureBlackbox");
        // The server would speak TLS 1.3; the client stops at 1.2. An address gives no SNI.
        EXPECT_EQ(server.requests()[0].tlsVersion, "TLSv1.2");
        EXPECT_EQ(server.requests()[0].serverName, "");

        // A host name is sent as the server name.
        const QString byName = QStringLiteral("https://localhost:%1/tls").arg(server.port());
        EXPECT_EQ(client.Post(byName, kXml, "<a/>").status, 200);
        ASSERT_EQ(server.requests().size(), 2u);
        EXPECT_EQ(server.requests()[1].serverName, "localhost");
    }
    // Empties the record so that the last check sees only what the three failing clients sent.
    server.clearRequests();

    {   // The hook refuses: nothing is sent.
        HttpsClient client;
        int calls = 0;
        client.OnCertificateValidate = [&](const HttpCertificate&, bool& validate) {
            ++calls;
            validate = false;
        };
        // The error names the URL; checking for at least one call allows the hook to be asked more
        // than once.
        const QString error = PostError(client, server.url());
        EXPECT_TRUE(error.contains(server.url())) << error.toStdString();
        EXPECT_GE(calls, 1);
    }
    {   // Without a hook the certificate is checked as usual, and this one fails.
        HttpsClient client;
        // Without a hook the self-signed certificate for another host is rejected, and the error
        // names the URL.
        const QString error = PostError(client, server.url());
        EXPECT_TRUE(error.contains(server.url())) << error.toStdString();
        EXPECT_NE(error, QStringLiteral("(no error)"));
    }
    {   // An error raised in the hook reaches the caller as it is.
        HttpsClient client;
        // The catch clauses are ordered so that an EHttpError is seen first; only the hook's own
        // Exception, with its message unchanged, passes.
        client.OnCertificateValidate = [](const HttpCertificate&, bool&) { throw Exception(QStringLiteral("hook broke")); };
        try {
            client.Post(server.url(), kXml, "<a/>");
            ADD_FAILURE() << "no error";
        } catch (const EHttpError& e) {
            ADD_FAILURE() << "transport error instead of the hook's: " << e.what();
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("hook broke"));
        }
    }
    // None of the three refused or failed handshakes may leave a recorded request.
    EXPECT_TRUE(server.requests().empty());
}

// A socket on 127.0.0.1 that listens and never accepts: a connection is made (the kernel
// queues it) and nothing ever comes back.
class SilentListener {
public:
    // The address is zeroed, so port 0 lets the kernel pick a free port, which getsockname then
    // reads back.
    SilentListener()
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(fd_, 4);
        socklen_t len = sizeof addr;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
    }
    // Closing the descriptor ends the listen.
    ~SilentListener() { ::close(fd_); }
    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

// Each failure must yield a message that starts with "Cannot post to <url>: " and contains the
// cause, compared case-insensitively.
TEST(HttpsClient, FailuresAreClearErrors)
{
    HttpsClient client;
    // 300 ms bounds both the wait for an answer and the wait for the TLS handshake, and the
    // messages quote that number.
    client.SocketTimeout = 300;
    LoopbackServer server;
    CannedResponse stall;
    // A stalled reply takes the request and never answers, which produces the "no answer" case.
    stall.stall = true;
    server.enqueue(stall);
    SilentListener silent;

    struct Case {
        const char* what;
        QString url;
        QString says;
    };
    // The causes: a refused port, a server that never answers, a TCP connection with no TLS
    // handshake, and a scheme that is not HTTP.
    const Case cases[] = {
        {"refused", QStringLiteral("http://127.0.0.1:%1/svc").arg(RefusedLoopbackPort()), QStringLiteral("refused")},
        {"no answer", server.url(), QStringLiteral("no answer within 300 ms")},
        {"no TLS handshake", QStringLiteral("https://127.0.0.1:%1/").arg(silent.port()),
         QStringLiteral("no connection within 300 ms")},
        {"no HTTP scheme", QStringLiteral("ftp://127.0.0.1/x"), QStringLiteral("ftp")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString error = PostError(client, c.url);
        EXPECT_TRUE(error.startsWith(QStringLiteral("Cannot post to ") + c.url + QStringLiteral(": "))) << error.toStdString();
        EXPECT_TRUE(error.contains(c.says, Qt::CaseInsensitive)) << error.toStdString();
    }
}

// A 100 ms delay under a 2000 ms timeout: the timeout must not cut short an answer that comes in
// time.
TEST(HttpsClient, SlowAnswerWithinTheTimeoutArrives)
{
    LoopbackServer server;
    CannedResponse slow = Answer(200, "<late/>");
    slow.delayMs = 100;
    server.enqueue(slow);
    HttpsClient client;
    client.SocketTimeout = 2000;
    EXPECT_EQ(client.Post(server.url(), kXml, "<a/>").body, "<late/>");
}

// MaxResponseSize bounds the body both with a declared Content-Length and without one; exactly the
// limit passes and one byte more fails. The default of 64 MiB is 67,108,864 bytes, so 70,000,000
// is over it.
TEST(HttpsClient, AnswerSizeIsBounded)
{
    struct Case {
        const char* what;
        qint64 limit;
        qint64 size;
        bool withoutLength;
        bool passes;
    };
    const Case cases[] = {
        {"70 MB with a length, default limit", 64LL * 1024 * 1024, 70'000'000, false, false},
        {"70 MB without a length, default limit", 64LL * 1024 * 1024, 70'000'000, true, false},
        {"exactly the lowered limit", 100'000, 100'000, false, true},
        {"exactly the lowered limit, no length", 100'000, 100'000, true, true},
        {"one byte over the lowered limit", 100'000, 100'001, false, false},
        {"one byte over the lowered limit, no length", 100'000, 100'001, true, false},
    };
    LoopbackServer server;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CannedResponse big = Answer(200, "0123456789abcdef");
        // The 16-byte pattern is repeated up to c.size bytes; for 100,000 that is 6250 copies.
        big.repeatBodyTo = c.size;
        big.withoutLength = c.withoutLength;
        server.enqueue(big);
        // A fresh client per case, so each limit applies on its own.
        HttpsClient client;
        client.MaxResponseSize = c.limit;
        if (c.passes) {
            const auto response = client.Post(server.url(), kXml, "<a/>");
            EXPECT_EQ(response.body.size(), c.size);
            EXPECT_TRUE(response.body.startsWith("0123456789abcdef0123"));
        } else {
            const QString error = PostError(client, server.url());
            // The message quotes the limit in bytes, for example "larger than 100000 bytes".
            EXPECT_TRUE(error.contains(QStringLiteral("larger than %1 bytes").arg(c.limit))) << error.toStdString();
            EXPECT_TRUE(error.contains(server.url())) << error.toStdString();
        }
    }
}

// Close does nothing harmful before any connection, and after a Close the same client posts again.
TEST(HttpsClient, CloseDropsTheConnectionAndTheClientGoesOn)
{
    LoopbackServer server;
    HttpsClient client;
    client.Close();  // nothing open yet
    EXPECT_EQ(client.Post(server.url(), kXml, "<a/>").status, 200);
    client.Close();
    EXPECT_EQ(client.Post(server.url(), kXml, "<b/>").status, 200);
    ASSERT_EQ(server.requests().size(), 2u);
    EXPECT_EQ(server.requests()[1].body, "<b/>");
}
