#pragma once
// A SOAP client: loads a request envelope, posts it through an HttpsClient and keeps the
// answer as raw bytes or as a parsed XML document.

#include <QByteArray>
#include <QString>

#include <memory>

#include "platform/Exception.h"
#include "platform/Xml.h"

class HttpsClient;

// An answer status that the client does not accept, or a loaded text that is no SOAP
// envelope.
class ESoapError : public Exception {
public:
    using Exception::Exception;
};

enum class SoapVersion { SOAP_v1_1, SOAP_v1_2 };

enum class SoapResponseType { srtNone, srtStream, srtXMLDocument, srtSOAPMessage };

class SoapClient {
public:
    SoapClient();
    ~SoapClient();
    SoapClient(const SoapClient&) = delete;
    SoapClient& operator=(const SoapClient&) = delete;

    // Settings, with the defaults of a new client.
    SoapVersion SOAPVersion = SoapVersion::SOAP_v1_1;
    QString Encoding = QStringLiteral("utf-8");
    SoapResponseType ExpectedResponseType = SoapResponseType::srtSOAPMessage;
    // Empty: no action parameter and no SOAPAction header. Otherwise SOAP 1.1 sends it in a
    // SOAPAction header, SOAP 1.2 as the content type's action parameter.
    QString SOAPAction;
    HttpsClient* HTTPClient = nullptr;
    QString URL;

    // Drops the request loaded before and parses `bytes` as the new request (UTF-8 when
    // the text declares no encoding). Raises EXmlError on malformed XML and ESoapError
    // when the root element is not a SOAP Envelope.
    void LoadMessage(const QByteArray& bytes);
    // The loaded request; null before the first successful load.
    XmlDocument* XMLDocument() const { return request_.get(); }

    // Clears the previous answer, writes the loaded request in Encoding (with an XML
    // declaration; UTF-16 little-endian with a byte-order mark) and posts it to URL with
    // the content type of SOAPVersion ("text/xml" for 1.1, "application/soap+xml" for
    // 1.2) followed by "; charset=" and Encoding. Then:
    //  - stores the status and the body bytes;
    //  - raises ESoapError "Unexpected HTTP status code: %d" for a status below 200,
    //    from 300 to 499, or 600 and above; the answer is then kept as bytes
    //    (srtStream) and not parsed;
    //  - otherwise, with ExpectedResponseType srtStream, the answer is kept as bytes
    //    (srtStream); with any other expected type the body is parsed (srtXMLDocument,
    //    or srtSOAPMessage), and a body that is not well-formed raises EXmlError and
    //    stays kept as bytes (srtStream); an empty body gives a document without an
    //    element;
    //  - when the post itself fails, the transport's EHttpError passes on, with the
    //    status 0, srtNone and no body.
    // Raises ESoapError without sending when no HTTPClient is set or no request is loaded.
    void SendMessage();

    int HTTPStatusCode() const { return status_; }
    SoapResponseType ResponseType() const { return responseType_; }
    // The body exactly as received (srtStream, and the kept bytes of every answer).
    const QByteArray& ResponseStream() const { return responseBytes_; }
    // The parsed answer (srtXMLDocument, srtSOAPMessage); null otherwise.
    XmlDocument* ResponseXMLDocument() const { return responseDocument_.get(); }

private:
    std::unique_ptr<XmlDocument> request_;
    int status_ = 0;
    SoapResponseType responseType_ = SoapResponseType::srtNone;
    QByteArray responseBytes_;
    std::unique_ptr<XmlDocument> responseDocument_;
};
