#pragma once
// A stand-in for the BIR service on 127.0.0.1 (plain HTTP or HTTPS with a certificate made
// at run time). It answers each operation, told apart by the request's wsa:Action, in the
// service's one-part multipart shape: by default with the recorded answers of
// tests/data/bir/, or with whatever a test sets or queues. Every request is recorded
// (HTTP version, headers, content type, body).

#include <QByteArray>
#include <QMap>
#include <QString>

#include <deque>
#include <mutex>
#include <vector>

#include "support/LoopbackServer.h"

class BirService {
public:
    explicit BirService(LoopbackServer::Scheme scheme = LoopbackServer::Http);

    // The service address: the server's URL with the service's path.
    QString url() const;
    LoopbackServer& server() { return server_; }

    // The answer to every request of this operation (1 Zaloguj ... 5 DanePobierzPelnyRaport)
    // from now on.
    void setAnswer(int operation, CannedResponse response);
    // The answer to the next request, whatever its operation; queued answers go first.
    void enqueue(CannedResponse response);

    std::vector<RecordedRequest> requests() const { return server_.requests(); }
    void clearRequests() { server_.clearRequests(); }

    // The operation a request body asks for (from its wsa:Action); 0 when none is known.
    static int OperationOf(const QByteArray& requestBody);

    // --- Shapes of answers ---

    // The HTTP content type of the service's multipart answers.
    static QByteArray MultipartContentType();
    // A body framed as the service frames one part: an empty line, the boundary, three
    // part headers, an empty line, `part`, CR LF and the closing boundary line.
    static QByteArray MultipartBody(const QByteArray& part);
    // The same framing with the last part header and the part on one line.
    static QByteArray MultipartBodyHeaderOnPartLine(const QByteArray& part);
    // A one-line SOAP 1.2 envelope answering `operation` whose result element holds
    // `resultContent` as written (already escaped); an empty content gives an empty
    // result element.
    static QByteArray ResultEnvelope(int operation, const QByteArray& resultContent);
    // An XML document written as the service writes it into a result element: "<", ">"
    // and "&" escaped, each line break written as "&#xD;" followed by a raw LF.
    static QByteArray EscapedDocument(const QByteArray& document);
    // A SOAP 1.2 fault envelope (one line) with a Polish reason text.
    static QByteArray FaultEnvelope();

    // Answers: status, content type and body.
    static CannedResponse Answer(const QByteArray& body, int status = 200);
    static CannedResponse FixtureAnswer(const QString& fixtureName);  // "bir/zaloguj.bin"
    static CannedResponse Fault500();
    static CannedResponse NotFound404();
    // An answer of `bytes` bytes: a multipart head followed by filler.
    static CannedResponse Huge(qint64 bytes);

private:
    CannedResponse answerFor(const RecordedRequest& request);

    LoopbackServer server_;
    mutable std::mutex mutex_;
    QMap<int, CannedResponse> answers_;
    std::deque<CannedResponse> queue_;
};
