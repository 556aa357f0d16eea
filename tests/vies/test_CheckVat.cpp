// The checkVat request text and the reading of status-200 answers, without a window.

#include <gtest/gtest.h>

#include "platform/Exception.h"
#include "platform/Xml.h"
#include "support/TestFiles.h"
#include "vies/CheckVat.h"
#include "vies/ViesTestSupport.h"

namespace {

using Shape = CheckVatAnswer::Shape;

// Parses the bytes into a document and reads the answer from it; LoadFromBytes throws Exception on
// malformed XML, so this helper is for bodies that parse.
CheckVatAnswer readBody(const QByteArray& body)
{
    const auto document = XmlDocument::LoadFromBytes(body);
    return ReadCheckVatAnswer(document.get());
}

// An answer in today's form: env: for the envelope, ns2: for the checkVat types.
QByteArray envelope2022(const QByteArray& bodyContent)
{
    // Wraps the given body content in a SOAP 1.1 envelope with an env prefix and an empty header.
    return "<env:Envelope xmlns:env=\"http://schemas.xmlsoap.org/soap/envelope/\"><env:Header/><env:Body>" +
           bodyContent + "</env:Body></env:Envelope>";
}

QByteArray response2022(const QByteArray& children)
{
    // Adds a checkVatResponse that declares the ns2 prefix, with country code PL and a number, so
    // the children passed in may themselves use ns2.
    return envelope2022("<ns2:checkVatResponse xmlns:ns2=\"urn:ec.europa.eu:taxud:vies:services:checkVat:types\">"
                        "<ns2:countryCode>PL</ns2:countryCode><ns2:vatNumber>1234567890</ns2:vatNumber>" +
                        children + "</ns2:checkVatResponse>");
}

}  // namespace

// The request is a single line with no XML declaration and no whitespace between elements; the
// country code and the number are placed as given.
TEST(CheckVatRequest, IsOneLineOfNinePieces)
{
    EXPECT_EQ(CheckVatRequest(QStringLiteral("PL"), QStringLiteral("1234567890")),
              QStringLiteral("<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
                             "xmlns:ns1=\"urn:ec.europa.eu:taxud:vies:services:checkVat:types\"><SOAP-ENV:Body>"
                             "<ns1:checkVat><ns1:countryCode>PL</ns1:countryCode><ns1:vatNumber>1234567890"
                             "</ns1:vatNumber></ns1:checkVat></SOAP-ENV:Body></SOAP-ENV:Envelope>"));
}

// Parsing the request back and looking the elements up by namespace, not by prefix, must give back
// the exact code and number, also when they are empty or contain letters beyond ASCII.
TEST(CheckVatRequest, LoadsAsAnEnvelopeCarryingTheCodeAndNumber)
{
    struct Case {
        QString code, number;
    } cases[] = {
        {QStringLiteral("DE"), QStringLiteral("PL1234567890")},
        {QStringLiteral("ŁÓ"), QStringLiteral("123")},  // letters beyond ASCII pass as UTF-8
        {QString(), QString()},                           // empty elements
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code.toStdString());
        // The request is built as a QString, so it is turned into UTF-8 bytes before parsing.
        const auto document = XmlDocument::LoadFromBytes(CheckVatRequest(c.code, c.number).toUtf8());
        const XmlNode root = document->DocumentElement();
        ASSERT_TRUE(root);
        EXPECT_EQ(root.NamespaceURI(), kSoap11EnvelopeNamespace);
        const XmlNode checkVat = root.FindChildNS(kSoap11EnvelopeNamespace, QStringLiteral("Body"))
                                     .FindChildNS(kCheckVatTypesNamespace, QStringLiteral("checkVat"));
        ASSERT_TRUE(checkVat);
        EXPECT_EQ(checkVat.FindChildNS(kCheckVatTypesNamespace, QStringLiteral("countryCode")).XMLElementText(),
                  c.code);
        EXPECT_EQ(checkVat.FindChildNS(kCheckVatTypesNamespace, QStringLiteral("vatNumber")).XMLElementText(),
                  c.number);
    }
}

// Markup characters in the code are not escaped, so the request is not well-formed XML and loading
// it throws Exception.
TEST(CheckVatRequest, CodeWithMarkupCharactersDoesNotLoad)
{
    for (const char* code : {"<", "&", "P<", "&a", "<&"}) {
        SCOPED_TRACE(code);
        EXPECT_THROW(XmlDocument::LoadFromBytes(CheckVatRequest(QString::fromUtf8(code), QStringLiteral("1")).toUtf8()),
                     Exception);
    }
}

// The recorded answers, in today's form and the older one, read alike.
TEST(ReadCheckVatAnswer, RecordedAnswers)
{
    // Result() follows from the shape: Valid gives 1, NotValid -1, a fault with INVALID_INPUT -4
    // and any other fault -2; name and address are set only for registered numbers.
    struct Case {
        const char* fixture;
        Shape shape;
        int result;
        std::optional<QString> name, address;
        QString faultcode, faultstring;
    } cases[] = {
        {"valid_2022_env_ns2.xml", Shape::Valid, 1, QStringLiteral("SA ELECTRABEL"),
         QStringLiteral("Boulevard Simon Bolivar 36\n1000 Bruxelles"), {}, {}},
        {"valid_pre2022_soap.xml", Shape::Valid, 1, QStringLiteral("PRZYKŁADOWA SPÓŁKA Z O.O."),
         QStringLiteral("UL. ŚWIĘTOKRZYSKA 12\n00-916 WARSZAWA"), {}, {}},
        {"invalid_2022_env_ns2.xml", Shape::NotValid, -1, {}, {}, {}, {}},
        {"fault_invalid_input_2022.xml", Shape::Fault, -4, {}, {}, QStringLiteral("env:Server"),
         QStringLiteral("INVALID_INPUT")},
        {"fault_invalid_input_pre2022_soap.xml", Shape::Fault, -4, {}, {}, QStringLiteral("soap:Server"),
         QStringLiteral("INVALID_INPUT")},
        {"fault_ms_unavailable_2022.xml", Shape::Fault, -2, {}, {}, QStringLiteral("env:Server"),
         QStringLiteral("MS_UNAVAILABLE")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        // Fixture reads a file of recorded answers; an empty result means the file is missing, and
        // the ASSERT stops the case before reading nothing.
        const QByteArray body = Fixture(QStringLiteral("vies/") + QString::fromUtf8(c.fixture));
        ASSERT_FALSE(body.isEmpty());
        const CheckVatAnswer answer = readBody(body);
        EXPECT_EQ(answer.shape, c.shape);
        EXPECT_EQ(answer.Result(), c.result);
        EXPECT_EQ(answer.name, c.name);
        EXPECT_EQ(answer.address, c.address);
        EXPECT_EQ(answer.faultcode, c.faultcode);
        EXPECT_EQ(answer.faultstring, c.faultstring);
        // Every answer that loaded carries a re-indented copy, spread over several lines.
        ASSERT_TRUE(answer.reindented.has_value());
        EXPECT_TRUE(answer.reindented->contains(QLatin1Char('\n')));
    }
}

// The fault text joins a heading, the faultcode and the faultstring with CR LF, each field after a
// single blank.
TEST(ReadCheckVatAnswer, FaultText)
{
    const CheckVatAnswer answer = readBody(Fixture(QStringLiteral("vies/fault_invalid_input_2022.xml")));
    EXPECT_EQ(answer.FaultText(),
              QStringLiteral("Błąd odpowiedzi:\r\n faultcode=env:Server\r\n faultstring=INVALID_INPUT"));
}

// Edge cases of the reader, each given as a body with its expected shape and result.
TEST(ReadCheckVatAnswer, ShapesOfAnswers)
{
    // Attribute text declaring the SOAP 1.1 envelope namespace under the prefix soap.
    const QByteArray soap11 = "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"";
    // Attribute text making the checkVat types namespace the default namespace.
    const QByteArray types = "xmlns=\"urn:ec.europa.eu:taxud:vies:services:checkVat:types\"";
    struct Case {
        const char* what;
        QByteArray body;
        Shape shape;
        int result;
    } cases[] = {
        // Only exactly "true" confirms a number.
        {"valid TRUE", response2022("<ns2:valid>TRUE</ns2:valid>"), Shape::NotValid, -1},
        {"valid with a leading blank", response2022("<ns2:valid> true</ns2:valid>"), Shape::NotValid, -1},
        {"valid 1", response2022("<ns2:valid>1</ns2:valid>"), Shape::NotValid, -1},
        {"valid empty", response2022("<ns2:valid/>"), Shape::NotValid, -1},
        {"valid as CDATA", response2022("<ns2:valid><![CDATA[true]]></ns2:valid>"), Shape::Valid, 1},
        {"valid as a character reference", response2022("<ns2:valid>&#116;rue</ns2:valid>"), Shape::Valid, 1},
        {"the first valid counts", response2022("<ns2:valid>false</ns2:valid><ns2:valid>true</ns2:valid>"),
         Shape::NotValid, -1},
        // Children in no namespace under a prefixed response.
        {"unprefixed children", response2022("<valid xmlns=\"\">true</valid>"), Shape::Valid, 1},
        {"valid in a foreign namespace", response2022("<x:valid xmlns:x=\"urn:other\">true</x:valid>"),
         Shape::NoValid, -2},
        {"response without valid", response2022("<ns2:name>X</ns2:name>"), Shape::NoValid, -2},
        // Faults.
        {"fault lacking faultstring", envelope2022("<env:Fault><faultcode>env:Server</faultcode></env:Fault>"),
         Shape::IncompleteFault, -3},
        {"fault lacking faultcode", envelope2022("<env:Fault><faultstring>INVALID_INPUT</faultstring></env:Fault>"),
         Shape::IncompleteFault, -3},
        {"fault with prefixed children",
         envelope2022("<env:Fault><env:faultcode>a</env:faultcode><env:faultstring>INVALID_INPUT</env:faultstring>"
                      "</env:Fault>"),
         Shape::IncompleteFault, -3},
        {"faultstring in small letters",
         envelope2022("<env:Fault><faultcode>c</faultcode><faultstring>invalid_input</faultstring></env:Fault>"),
         Shape::Fault, -2},
        {"faultstring with a trailing blank",
         envelope2022("<env:Fault><faultcode>c</faultcode><faultstring>INVALID_INPUT </faultstring></env:Fault>"),
         Shape::Fault, -2},
        // Bodies and roots.
        {"body with neither", envelope2022("<other/>"), Shape::NoVerdict, -3},
        {"empty body", envelope2022(""), Shape::NoVerdict, -3},
        {"response in a foreign namespace", envelope2022("<checkVatResponse xmlns=\"urn:other\"><valid>true</valid>"
                                                         "</checkVatResponse>"),
         Shape::NoVerdict, -3},
        {"response in no namespace",
         "<soap:Envelope " + soap11 + "><soap:Body><checkVatResponse><valid>true</valid></checkVatResponse>"
                                      "</soap:Body></soap:Envelope>",
         Shape::Valid, 1},
        {"root holding valid without a body", "<checkVatResponse " + types + "><valid>true</valid></checkVatResponse>",
         Shape::Valid, 1},
        {"body of another envelope namespace",
         "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body><checkVatResponse " +
             types + "><valid>true</valid></checkVatResponse></soap:Body></soap:Envelope>",
         Shape::NoValid, -2},
        {"no document element", "<!-- nothing -->", Shape::Unreadable, -2},
    };
    // Each case is parsed from its body and compared on shape and result.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CheckVatAnswer answer = readBody(c.body);
        EXPECT_EQ(answer.shape, c.shape);
        EXPECT_EQ(answer.Result(), c.result);
    }
}

// An absent name or address stays empty (nullopt); an empty element gives an empty string; the
// text keeps its blanks and has its entity decoded, for example " N & co ".
TEST(ReadCheckVatAnswer, NameAndAddressOnlyWhenPresent)
{
    struct Case {
        QByteArray children;
        std::optional<QString> name, address;
    } cases[] = {
        {"<ns2:valid>true</ns2:valid><ns2:address>A</ns2:address>", {}, QStringLiteral("A")},
        {"<ns2:valid>true</ns2:valid><ns2:name>N</ns2:name>", QStringLiteral("N"), {}},
        {"<ns2:valid>true</ns2:valid>", {}, {}},
        {"<ns2:valid>true</ns2:valid><ns2:name> N &amp; co </ns2:name><ns2:address/>", QStringLiteral(" N & co "),
         QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.children.constData());
        const CheckVatAnswer answer = readBody(response2022(c.children));
        EXPECT_EQ(answer.Result(), 1);
        EXPECT_EQ(answer.name, c.name);
        EXPECT_EQ(answer.address, c.address);
    }
}

// A null document reads as Unreadable with -2 and no re-indented copy.
TEST(ReadCheckVatAnswer, NoDocumentIsUnreadable)
{
    const CheckVatAnswer answer = ReadCheckVatAnswer(nullptr);
    EXPECT_EQ(answer.shape, Shape::Unreadable);
    EXPECT_EQ(answer.Result(), -2);
    EXPECT_FALSE(answer.reindented.has_value());
}

// Firma is the name, a CR and the address, converted to a single-byte code page and cut to 255
// bytes. For example 254 n plus the CR fill all 255 bytes and leave no room for the address; 255 n
// leave no room even for the CR; F, CR and 253 a make exactly 255.
TEST(FirmaFromAnswer, NameCrAddressCutAt255)
{
    const QString n254(254, QLatin1Char('n'));
    const QString n255(255, QLatin1Char('n'));
    struct Case {
        const char* what;
        std::optional<QString> name, address;
        QByteArray firma;
    } cases[] = {
        {"both", QStringLiteral("Firma"), QStringLiteral("Ulica 1\n00-001 Miasto"), "Firma\rUlica 1\n00-001 Miasto"},
        {"address alone", {}, QStringLiteral("Ulica 1"), "Ulica 1"},
        {"name alone", QStringLiteral("Firma"), {}, "Firma\r"},
        {"neither", {}, {}, ""},
        {"no room for the address", n254, QStringLiteral("Ulica"), n254.toLatin1() + "\r"},
        {"no room for the CR", n255, QStringLiteral("Ulica"), n255.toLatin1()},
        {"a long address is cut", QStringLiteral("F"), QString(300, QLatin1Char('a')),
         "F\r" + QByteArray(253, 'a')},
        {"Polish letters in the code page", QStringLiteral("ŁÓDŹ"), QStringLiteral("ŚĆ"),
         QByteArray("\xA3\xD3\x44\x8F\r\x8C\xC6")},
        {"characters the code page lacks", QStringLiteral("€ – 日本"), {}, QByteArray("\x80 \x96 ??\r")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray firma = FirmaFromAnswer(c.name, c.address);
        EXPECT_EQ(firma, c.firma);
        // No case may give more than 255 bytes, whatever the inputs.
        EXPECT_LE(firma.size(), 255);
    }
}
