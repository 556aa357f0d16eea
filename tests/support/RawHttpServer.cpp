/*
 * Accepts connections on a loopback port that the system picks and handles them one at a time on a
 * single background thread. For each connection it reads the raw request bytes, appends them to a
 * list under the mutex, sends the fixed answer bytes and closes the connection. The constructor
 * binds, listens and reads back the port, then starts the thread. The destructor sets stopping,
 * which the serve loop sees within its 50 ms poll, joins the thread and closes the listener.
 * requests() copies the list under the same mutex, so tests can read it while the thread runs.
 */
#include "support/RawHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <thread>

struct RawHttpServer::Impl {
    QByteArray answer;
    int listener = -1;
    int port = 0;
    // Atomic because the destructor's thread writes it while serve's loop reads it.
    std::atomic<bool> stopping{false};
    mutable std::mutex mutex;
    QList<QByteArray> requests;
    std::thread thread;

    // Reads one request: the head up to the empty line, then Content-Length bytes.
    static QByteArray readRequest(int fd)
    {
        QByteArray bytes;
        // Stays -1 until the whole head has arrived; after that it holds the total number of bytes
        // the request should have.
        qsizetype wanted = -1;
        char buffer[4096];
        while (wanted < 0 || bytes.size() < wanted) {
            pollfd p{fd, POLLIN, 0};
            // Five seconds with no data, or a closed or failed recv, ends the read, and whatever
            // has arrived is kept as the request.
            if (::poll(&p, 1, 5000) <= 0)
                break;
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            bytes.append(buffer, n);
            // The search covers every byte so far, so a CR LF CR LF that is split across two recv
            // calls is still found.
            const qsizetype headEnd = bytes.indexOf("\r\n\r\n");
            if (wanted < 0 && headEnd >= 0) {
                qsizetype length = 0;
                for (const QByteArray& line : bytes.left(headEnd).split('\n')) {
                    // Header names match in any case; without a Content-Length line the body
                    // length stays 0.
                    if (line.trimmed().toLower().startsWith("content-length:"))
                        length = line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
                }
                // For example, a head whose CR LF CR LF starts at offset 120, with Content-Length:
                // 30, gives wanted = 120 + 4 + 30 = 154.
                wanted = headEnd + 4 + length;
            }
        }
        return bytes;
    }

    void serve()
    {
        while (!stopping) {
            pollfd p{listener, POLLIN, 0};
            // The short timeout lets the loop notice stopping soon after the destructor sets it.
            if (::poll(&p, 1, 50) <= 0)
                continue;
            const int fd = ::accept(listener, nullptr, nullptr);
            if (fd < 0)
                continue;
            const QByteArray request = readRequest(fd);
            {
                const std::lock_guard<std::mutex> lock(mutex);
                requests << request;
            }
            ::send(fd, answer.constData(), size_t(answer.size()), MSG_NOSIGNAL);
            ::shutdown(fd, SHUT_RDWR);
            ::close(fd);
        }
    }
};

RawHttpServer::RawHttpServer(QByteArray answer) : impl_(std::make_unique<Impl>())
{
    impl_->answer = std::move(answer);
    impl_->listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    // The port stays 0 from the zeroed addr, so bind takes any free port, and getsockname below
    // reads back which one.
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof addr;
    if (impl_->listener < 0 || ::bind(impl_->listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(impl_->listener, 4) != 0 ||
        ::getsockname(impl_->listener, reinterpret_cast<sockaddr*>(&addr), &length) != 0)
        throw std::runtime_error("RawHttpServer: cannot listen on 127.0.0.1");
    impl_->port = ntohs(addr.sin_port);
    // The thread keeps a raw Impl pointer; the destructor joins it before impl_ is destroyed.
    impl_->thread = std::thread([impl = impl_.get()] { impl->serve(); });
}

RawHttpServer::~RawHttpServer()
{
    impl_->stopping = true;
    // Joined before the listener is closed, so serve never polls a closed descriptor.
    impl_->thread.join();
    ::close(impl_->listener);
}

QString RawHttpServer::url(const QString& path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(impl_->port).arg(path);
}

QList<QByteArray> RawHttpServer::requests() const
{
    const std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->requests;
}
