/*
 * Wraps a LoopbackServer in HTTP mode. Each answer setter replaces the server's default response,
 * so the latest call decides how every later request is answered. lastRequestText decodes the
 * newest recorded request body as UTF-16LE.
 */
#include "support/ViesService.h"

#include <QStringDecoder>

#include "support/TestFiles.h"

ViesService::ViesService() : server_(LoopbackServer::Http) {}

QString ViesService::url() const
{
    return server_.url(QStringLiteral("/taxation_customs/vies/services/checkVatService"));
}

void ViesService::answerWithFixture(const QString& name, int status)
{
    answerWith(Fixture(QStringLiteral("vies/") + name), status);
}

void ViesService::answerWith(const QByteArray& body, int status, const QByteArray& contentType)
{
    CannedResponse response;
    response.status = status;
    response.contentType = contentType;
    response.body = body;
    server_.setDefault(response);
}

QString ViesService::lastRequestText() const
{
    const auto all = server_.requests();
    if (all.empty())
        return {};
    QStringDecoder decoder(QStringDecoder::Utf16LE, QStringDecoder::Flag::Stateless);
    QByteArray body = all.back().body;
    // The FF FE byte-order mark is removed so it does not decode into the text.
    if (body.startsWith("\xFF\xFE"))
        body.remove(0, 2);
    return decoder(body);
}
