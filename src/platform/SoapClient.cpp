/*
 * Checks, posts and sorts SOAP messages. LoadMessage keeps a request only after its root proves to
 * be an Envelope in either SOAP namespace. SendMessage needs that request and HTTPClient. It
 * serialises the request, builds the content type and the action from SOAPVersion and SOAPAction,
 * and posts through HTTPClient. It stores the status and bytes, and parses them only when the
 * expected type asks for a document.
 */
#include "platform/SoapClient.h"

#include "platform/HttpsClient.h"

namespace {

const QString kSoap11Envelope = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
const QString kSoap12Envelope = QStringLiteral("http://www.w3.org/2003/05/soap-envelope");

// 2xx and 5xx both pass, so a 500 answer is stored and parsed like a 200 answer, while 302 or 404
// raise.
bool IsAcceptedStatus(int status) { return (status >= 200 && status <= 299) || (status >= 500 && status <= 599); }

}  // namespace

SoapClient::SoapClient() = default;
SoapClient::~SoapClient() = default;

void SoapClient::LoadMessage(const QByteArray& bytes)
{
    // Reset first, so a failed parse or a non-envelope leaves no request loaded rather than the
    // previous one.
    request_.reset();
    auto document = XmlDocument::LoadFromBytes(bytes);
    const XmlNode root = document->DocumentElement();
    if (root.IsNull() || root.LocalName() != QLatin1String("Envelope") ||
        (root.NamespaceURI() != kSoap11Envelope && root.NamespaceURI() != kSoap12Envelope))
        throw ESoapError(QStringLiteral("The message is not a SOAP envelope"));
    request_ = std::move(document);
}

void SoapClient::SendMessage()
{
    // Cleared before the checks, so any failure below leaves nothing of the previous answer
    // behind.
    status_ = 0;
    responseType_ = SoapResponseType::srtNone;
    responseBytes_.clear();
    responseDocument_.reset();

    if (!HTTPClient)
        throw ESoapError(QStringLiteral("The SOAP client has no HTTP client"));
    if (!request_)
        throw ESoapError(QStringLiteral("The SOAP client has no message loaded"));

    const QByteArray body = request_->SaveToBytes(Encoding);
    QByteArray contentType = SOAPVersion == SoapVersion::SOAP_v1_2 ? "application/soap+xml" : "text/xml";
    contentType += "; charset=" + Encoding.toLatin1();
    QStringList headers;
    if (!SOAPAction.isEmpty()) {
        if (SOAPVersion == SoapVersion::SOAP_v1_2)
            contentType += "; action=\"" + SOAPAction.toUtf8() + '"';
        else
            headers << QStringLiteral("SOAPAction: \"%1\"").arg(SOAPAction);
    }

    HttpsClient::Response response = HTTPClient->Post(URL, contentType, body, headers);

    // Stored before the status check, so a rejected status still leaves its code and body readable
    // as srtStream.
    status_ = response.status;
    responseBytes_ = std::move(response.body);
    responseType_ = SoapResponseType::srtStream;
    if (!IsAcceptedStatus(status_))
        throw ESoapError(QStringLiteral("Unexpected HTTP status code: %1").arg(status_));
    if (ExpectedResponseType == SoapResponseType::srtStream || ExpectedResponseType == SoapResponseType::srtNone)
        return;
    // A body that is not well-formed raises and leaves the answer as bytes.
    responseDocument_ = XmlDocument::LoadFromBytes(responseBytes_);
    responseType_ = ExpectedResponseType;
}
