// The SOAP client against loopback servers: the request bytes on the wire for both SOAP
// versions, the status rules, the kinds of answer and the failures.

#include <gtest/gtest.h>

#include "platform/HttpsClient.h"
#include "platform/SoapClient.h"
#include "support/LoopbackServer.h"
#include "support/TestFiles.h"

// Prints QString values quoted in gtest failure messages.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace {

// A SOAP 1.2 envelope (the 2003/05 namespace) with addressing headers, used where a 1.2 request is
// needed.
const QByteArray kBirRequest =
    "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\" xmlns:ns=\"http://CIS/BIR/PUBL/2014/07\">"
    "<soap:Header xmlns:wsa=\"http://www.w3.org/2005/08/addressing\"><wsa:To>https://example.invalid/svc</wsa:To>"
    "<wsa:Action>http://CIS/BIR/PUBL/2014/07/IUslugaBIRzewnPubl/Zaloguj</wsa:Action></soap:Header>"
    "<soap:Body><ns:Zaloguj><ns:pKluczUzytkownika>abcde12345abcde12345</ns:pKluczUzytkownika></ns:Zaloguj>"
    "</soap:Body></soap:Envelope>";

// A SOAP 1.1 envelope (the xmlsoap.org namespace), the request most tests load.
const QByteArray kViesRequest =
    "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
    "xmlns:ns1=\"urn:ec.europa.eu:taxud:vies:services:checkVat:types\"><SOAP-ENV:Body><ns1:checkVat>"
    "<ns1:countryCode>PL</ns1:countryCode><ns1:vatNumber>5260250274</ns1:vatNumber></ns1:checkVat>"
    "</SOAP-ENV:Body></SOAP-ENV:Envelope>";

CannedResponse Answer(int status, const QByteArray& body)
{
    CannedResponse r;
    r.status = status;
    r.body = body;
    return r;
}

// Reads the bytes as UTF-16 code units in host byte order; size / 2 drops an odd trailing byte.
QString Utf16LeToString(const QByteArray& bytes)
{
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
}

}  // namespace

// A new client speaks SOAP 1.1 in utf-8, expects a SOAP message, and has no action and no
// transport; all response state stays empty until a send.
TEST(SoapClient, NewClientDefaults)
{
    SoapClient soap;
    EXPECT_EQ(soap.SOAPVersion, SoapVersion::SOAP_v1_1);
    EXPECT_EQ(soap.Encoding, QStringLiteral("utf-8"));
    EXPECT_EQ(soap.ExpectedResponseType, SoapResponseType::srtSOAPMessage);
    EXPECT_TRUE(soap.SOAPAction.isEmpty());
    EXPECT_EQ(soap.HTTPClient, nullptr);
    EXPECT_EQ(soap.HTTPStatusCode(), 0);
    EXPECT_EQ(soap.ResponseType(), SoapResponseType::srtNone);
    EXPECT_TRUE(soap.ResponseStream().isEmpty());
    EXPECT_EQ(soap.ResponseXMLDocument(), nullptr);
    EXPECT_EQ(soap.XMLDocument(), nullptr);
}

// With SOAP 1.2 the content type is application/soap+xml, and the charset keeps the case set in
// Encoding; the body is an XML declaration naming that encoding, a newline, the envelope and a
// final newline.
TEST(SoapClient, Soap12RequestInUtf8KeptAsStream)
{
    LoopbackServer server;
    const QByteArray answer = Fixture(QStringLiteral("bir/zaloguj.bin"));
    server.enqueue(Answer(200, answer));
    HttpsClient http;
    // The transport's header hook still runs under the SOAP client, so its line reaches the
    // server.
    http.OnPreparedHeaders = [](QStringList& headers) { headers << QStringLiteral("sid: 12345"); };
    SoapClient soap;
    soap.Encoding = QStringLiteral("UTF-8");
    soap.HTTPClient = &http;
    soap.SOAPVersion = SoapVersion::SOAP_v1_2;
    // srtStream keeps the answer unparsed: the bytes are kept and no document is built.
    soap.ExpectedResponseType = SoapResponseType::srtStream;
    soap.URL = server.url(QStringLiteral("/wsBIR/UslugaBIRzewnPubl.svc"));

    soap.LoadMessage(kBirRequest);
    ASSERT_NE(soap.XMLDocument(), nullptr);
    soap.SendMessage();

    const RecordedRequest r = server.requests().at(0);
    EXPECT_EQ(r.path, "/wsBIR/UslugaBIRzewnPubl.svc");
    EXPECT_EQ(r.version, "HTTP/1.0");
    EXPECT_EQ(r.header("Content-Type"), "application/soap+xml; charset=UTF-8");
    EXPECT_FALSE(r.hasHeader("SOAPAction"));
    EXPECT_EQ(r.header("sid"), "12345");
    EXPECT_EQ(r.body, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + kBirRequest + "\n");

    EXPECT_EQ(soap.HTTPStatusCode(), 200);
    EXPECT_EQ(soap.ResponseType(), SoapResponseType::srtStream);
    EXPECT_EQ(soap.ResponseStream(), answer);  // byte for byte, the multipart frame included
    EXPECT_EQ(soap.ResponseXMLDocument(), nullptr);
}

// With UTF-16 the body starts with the little-endian byte order mark and has an even length; after
// the mark it reads as declaration, envelope and newline. SOAP 1.1 uses text/xml.
TEST(SoapClient, Soap11RequestInUtf16ParsedAsDocument)
{
    LoopbackServer server;
    server.enqueue(Answer(200, Fixture(QStringLiteral("vies/valid_2022_env_ns2.xml"))));
    HttpsClient http;
    SoapClient soap;
    soap.Encoding = QStringLiteral("UTF-16");
    soap.HTTPClient = &http;
    soap.SOAPVersion = SoapVersion::SOAP_v1_1;
    soap.ExpectedResponseType = SoapResponseType::srtXMLDocument;
    soap.URL = server.url(QStringLiteral("/taxation_customs/vies/services/checkVatService"));

    soap.LoadMessage(kViesRequest);
    soap.SendMessage();

    const RecordedRequest r = server.requests().at(0);
    EXPECT_EQ(r.header("Content-Type"), "text/xml; charset=UTF-16");
    EXPECT_FALSE(r.hasHeader("SOAPAction"));
    ASSERT_TRUE(r.body.startsWith("\xFF\xFE")) << r.body.left(8).toHex().constData();
    EXPECT_EQ(r.body.size() % 2, 0);
    EXPECT_EQ(Utf16LeToString(r.body.mid(2)),
              QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n") + QString::fromUtf8(kViesRequest) + u'\n');

    EXPECT_EQ(soap.HTTPStatusCode(), 200);
    EXPECT_EQ(soap.ResponseType(), SoapResponseType::srtXMLDocument);
    ASSERT_NE(soap.ResponseXMLDocument(), nullptr);
    // The answer's root uses the prefix env, and the parsed document keeps it.
    const XmlNode root = soap.ResponseXMLDocument()->DocumentElement();
    EXPECT_EQ(root.QualifiedName(), QStringLiteral("env:Envelope"));
    EXPECT_FALSE(root.FindNode(QStringLiteral("env:Body")).IsNull());
}

// With an action set, SOAP 1.1 sends it quoted in a SOAPAction header, while SOAP 1.2 sends no
// such header and puts it in the content type. One loaded message is sent twice, with the version
// switched in between.
TEST(SoapClient, ActionWhenOneIsSet)
{
    LoopbackServer server;
    HttpsClient http;
    SoapClient soap;
    soap.HTTPClient = &http;
    soap.URL = server.url();
    soap.ExpectedResponseType = SoapResponseType::srtStream;
    soap.SOAPAction = QStringLiteral("urn:act");
    soap.LoadMessage(kViesRequest);

    soap.SOAPVersion = SoapVersion::SOAP_v1_1;
    soap.SendMessage();
    soap.SOAPVersion = SoapVersion::SOAP_v1_2;
    soap.SendMessage();

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].header("SOAPAction"), "\"urn:act\"");
    EXPECT_EQ(requests[0].header("Content-Type"), "text/xml; charset=utf-8");
    EXPECT_FALSE(requests[1].hasHeader("SOAPAction"));
    EXPECT_EQ(requests[1].header("Content-Type"), "application/soap+xml; charset=utf-8; action=\"urn:act\"");
}

// Only 2xx and 5xx statuses pass; any other raises "Unexpected HTTP status code: N". Even then the
// status and raw body are kept and the type is srtStream.
TEST(SoapClient, StatusRules)
{
    struct Case {
        int status;
        bool raises;
    };
    const Case cases[] = {
        {200, false}, {201, false}, {299, false}, {300, true}, {302, true}, {404, true},
        {499, true},  {500, false}, {599, false}, {600, true}, {799, true},
    };
    const QByteArray body = "<env:Envelope xmlns:env=\"http://schemas.xmlsoap.org/soap/envelope/\"/>";
    LoopbackServer server;
    HttpsClient http;
    // Each status runs under both expected types: 22 sends over one transport, each with a fresh
    // SoapClient.
    for (const auto expected : {SoapResponseType::srtStream, SoapResponseType::srtXMLDocument}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "status " << c.status << ", expected type " << int(expected));
            server.enqueue(Answer(c.status, body));
            SoapClient soap;
            soap.HTTPClient = &http;
            soap.URL = server.url();
            soap.ExpectedResponseType = expected;
            soap.LoadMessage(kViesRequest);
            QString error;
            try {
                soap.SendMessage();
            } catch (const ESoapError& e) {
                error = e.Message();
            }
            EXPECT_EQ(error, c.raises ? QStringLiteral("Unexpected HTTP status code: %1").arg(c.status) : QString());
            EXPECT_EQ(soap.HTTPStatusCode(), c.status);
            EXPECT_EQ(soap.ResponseStream(), body);
            // For example, 302 with srtXMLDocument raises and leaves only bytes, while 500 with
            // srtXMLDocument raises nothing and is parsed.
            const bool parsed = !c.raises && expected == SoapResponseType::srtXMLDocument;
            EXPECT_EQ(soap.ResponseType(), parsed ? SoapResponseType::srtXMLDocument : SoapResponseType::srtStream);
            EXPECT_EQ(soap.ResponseXMLDocument() != nullptr, parsed);
        }
    }
}

TEST(SoapClient, InformationalStatusNeverPassesAsAnAnswer)
{
    // A 1xx status is not a final answer: the transport reads on for the final status
    // line, finds the body instead, and the post fails.
    LoopbackServer server;
    server.enqueue(Answer(199, "<a/>"));
    HttpsClient http;
    // A short timeout, so the read that waits for a final status line ends quickly.
    http.SocketTimeout = 300;
    SoapClient soap;
    soap.HTTPClient = &http;
    soap.URL = server.url();
    soap.ExpectedResponseType = SoapResponseType::srtXMLDocument;
    soap.LoadMessage(kViesRequest);
    try {
        soap.SendMessage();
        ADD_FAILURE() << "no error";
    } catch (const EHttpError& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Cannot post to ") + soap.URL)) << e.what();
    }
    // The failed post leaves every answer field empty, as on a new client.
    EXPECT_EQ(soap.HTTPStatusCode(), 0);
    EXPECT_EQ(soap.ResponseType(), SoapResponseType::srtNone);
    EXPECT_TRUE(soap.ResponseStream().isEmpty());
}

// One client gets three answers in turn, and each send replaces the previous result.
TEST(SoapClient, AnswerBodiesThatAreNoDocument)
{
    LoopbackServer server;
    HttpsClient http;
    SoapClient soap;
    soap.HTTPClient = &http;
    soap.URL = server.url();
    soap.ExpectedResponseType = SoapResponseType::srtXMLDocument;
    soap.LoadMessage(kViesRequest);

    // Not well-formed: the parser's error; the answer stays as bytes.
    server.enqueue(Answer(200, "<html><body>Service unavailable</html>"));
    // The parser's EXmlError reaches the caller, while the status and bytes remain and the type
    // falls back to srtStream.
    EXPECT_THROW(soap.SendMessage(), EXmlError);
    EXPECT_EQ(soap.HTTPStatusCode(), 200);
    EXPECT_EQ(soap.ResponseType(), SoapResponseType::srtStream);
    EXPECT_EQ(soap.ResponseStream(), "<html><body>Service unavailable</html>");
    EXPECT_EQ(soap.ResponseXMLDocument(), nullptr);

    // Empty: a document without an element.
    server.enqueue(Answer(200, ""));
    // An empty body parses without error into a document whose root element is null.
    soap.SendMessage();
    EXPECT_EQ(soap.ResponseType(), SoapResponseType::srtXMLDocument);
    ASSERT_NE(soap.ResponseXMLDocument(), nullptr);
    EXPECT_TRUE(soap.ResponseXMLDocument()->DocumentElement().IsNull());

    // Parsed as a message when a message is expected.
    soap.ExpectedResponseType = SoapResponseType::srtSOAPMessage;
    server.enqueue(Answer(200, Fixture(QStringLiteral("vies/fault_invalid_input_2022.xml"))));
    soap.SendMessage();
    EXPECT_EQ(soap.ResponseType(), SoapResponseType::srtSOAPMessage);
    ASSERT_NE(soap.ResponseXMLDocument(), nullptr);
    EXPECT_EQ(soap.ResponseXMLDocument()->DocumentElement().LocalName(), QStringLiteral("Envelope"));
}

// A failed post after a successful one clears the earlier answer: the 500 status and its parsed
// document are gone.
TEST(SoapClient, FailedPostLeavesNoAnswer)
{
    LoopbackServer server;
    server.enqueue(Answer(500, "<fault/>"));
    HttpsClient http;
    SoapClient soap;
    soap.HTTPClient = &http;
    soap.ExpectedResponseType = SoapResponseType::srtXMLDocument;
    soap.LoadMessage(kViesRequest);
    soap.URL = server.url();
    soap.SendMessage();
    ASSERT_EQ(soap.HTTPStatusCode(), 500);

    // A port that refuses connections, so the transport itself fails.
    soap.URL = QStringLiteral("http://127.0.0.1:%1/svc").arg(RefusedLoopbackPort());
    try {
        soap.SendMessage();
        ADD_FAILURE() << "no error";
    } catch (const EHttpError& e) {
        EXPECT_TRUE(e.Message().contains(soap.URL)) << e.what();
    }
    EXPECT_EQ(soap.HTTPStatusCode(), 0);
    EXPECT_EQ(soap.ResponseType(), SoapResponseType::srtNone);
    EXPECT_TRUE(soap.ResponseStream().isEmpty());
    EXPECT_EQ(soap.ResponseXMLDocument(), nullptr);
}

// LoadMessage accepts either SOAP version's envelope and replaces what was loaded before. It
// rejects other roots, other namespaces and documents without an element with ESoapError, and
// malformed XML with EXmlError.
TEST(SoapClient, LoadMessageChecksTheEnvelope)
{
    SoapClient soap;
    soap.LoadMessage(kBirRequest);  // SOAP 1.2
    ASSERT_NE(soap.XMLDocument(), nullptr);
    soap.LoadMessage(kViesRequest);  // SOAP 1.1 replaces it
    EXPECT_EQ(soap.XMLDocument()->DocumentElement().QualifiedName(), QStringLiteral("SOAP-ENV:Envelope"));

    struct Case {
        const char* what;
        QByteArray bytes;
        bool xmlError;  // else: not an envelope
    };
    const Case cases[] = {
        {"another root", "<Envelope/>", false},
        {"another namespace", "<s:Envelope xmlns:s=\"urn:not-soap\"/>", false},
        {"a body as root", "<s:Body xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\"/>", false},
        {"no element", "<!-- nothing -->", false},
        {"a value with a bare ampersand", "<s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\">a&b</s:Envelope>", true},
        {"a value with a less-than sign", "<s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\">a<b</s:Envelope>", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A valid request is loaded each round, so the check afterwards shows that the failed load
        // dropped it.
        soap.LoadMessage(kViesRequest);
        if (c.xmlError)
            EXPECT_THROW(soap.LoadMessage(c.bytes), EXmlError);
        else
            EXPECT_THROW(soap.LoadMessage(c.bytes), ESoapError);
        EXPECT_EQ(soap.XMLDocument(), nullptr);  // the request loaded before is gone
    }
}

// SendMessage raises ESoapError when there is a message but no transport, and when there is a
// transport but no loaded message.
TEST(SoapClient, SendNeedsATransportAndAMessage)
{
    SoapClient soap;
    soap.LoadMessage(kViesRequest);
    EXPECT_THROW(soap.SendMessage(), ESoapError);
    HttpsClient http;
    SoapClient empty;
    empty.HTTPClient = &http;
    EXPECT_THROW(empty.SendMessage(), ESoapError);
}
