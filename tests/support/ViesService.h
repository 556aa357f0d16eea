#pragma once
// A stand-in for the VIES checkVat service on 127.0.0.1: answers every request with a
// body of tests/data/vies/ or with any body and status a test gives, and records each
// request.

#include <QByteArray>
#include <QString>

#include <vector>

#include "support/LoopbackServer.h"

class ViesService {
public:
    // The live service's content type for its answers.
    static inline const QByteArray kContentType = "text/xml;charset=UTF-8";

    ViesService();

    // The checkVat address on this server.
    QString url() const;

    // Every following request is answered with the fixture tests/data/vies/<name>.
    void answerWithFixture(const QString& name, int status = 200);
    // Every following request is answered with this body and status.
    void answerWith(const QByteArray& body, int status = 200, const QByteArray& contentType = kContentType);

    std::vector<RecordedRequest> requests() const { return server_.requests(); }
    // The body of the last request decoded from UTF-16 (after its byte-order mark);
    // empty when nothing came.
    QString lastRequestText() const;

private:
    LoopbackServer server_;
};
