/*
 * Builds the checkVat SOAP request and turns a parsed answer into a CheckVatAnswer.
 * ReadCheckVatAnswer handles a missing document, then readAnswer re-indents the text and walks
 * from the envelope's Body to either checkVatResponse or Fault, setting the shape and the name,
 * address or fault texts. An Exception raised during reading turns the answer into Unreadable.
 * Result maps the shape to a numeric code, and FirmaFromAnswer packs the name and address into one
 * byte string.
 */
#include "vies/CheckVat.h"

#include "platform/Exception.h"
#include "platform/Text.h"
#include "platform/Xml.h"

namespace {
// Matched exactly against faultstring in Result; a complete fault with any other text yields -2.
const QString kInvalidInput = QStringLiteral("INVALID_INPUT");
// Counted in bytes after encoding, since left() is applied to the encoded QByteArray.
const int kFirmaLength = 255;

// The first child of this local name in the checkVat types namespace, or else in no
// namespace: the service has written its answer elements both ways.
XmlNode findTypesChild(const XmlNode& parent, const QString& localName)
{
    const XmlNode node = parent.FindChildNS(kCheckVatTypesNamespace, localName);
    // Either lookup may yield a null node; every caller tests the result before reading text.
    return node ? node : parent.FindChildNS(QString(), localName);
}

void readAnswer(const XmlDocument* document, CheckVatAnswer& answer)
{
    // The re-indented text is made whether or not anyone traces it: an answer it cannot
    // re-indent is one we do not read.
    answer.reindented = ReindentXMLText(DocumentText(document));

    const XmlNode root = document->DocumentElement();
    if (!root)
        return;
    const XmlNode body = root.FindChildNS(kSoap11EnvelopeNamespace, QStringLiteral("Body"));
    // A root without a Body is taken as the response itself. A Body without checkVatResponse
    // leaves response null and sends control to the fault path.
    const XmlNode response = body ? findTypesChild(body, QStringLiteral("checkVatResponse")) : root;

    if (response) {
        const XmlNode valid = findTypesChild(response, QStringLiteral("valid"));
        if (!valid) {
            answer.shape = CheckVatAnswer::Shape::NoValid;
            return;
        }
        // The comparison is exact, so "TRUE" or " true" counts as NotValid.
        if (valid.XMLElementText() != QLatin1String("true")) {
            answer.shape = CheckVatAnswer::Shape::NotValid;
            return;
        }
        if (const XmlNode name = findTypesChild(response, QStringLiteral("name")))
            answer.name = name.XMLElementText();
        if (const XmlNode address = findTypesChild(response, QStringLiteral("address")))
            answer.address = address.XMLElementText();
        answer.shape = CheckVatAnswer::Shape::Valid;
        return;
    }

    // Reached only when body exists, because without a Body the response is the root and is never
    // null.
    const XmlNode fault = body.FindChildNS(kSoap11EnvelopeNamespace, QStringLiteral("Fault"));
    if (!fault) {
        answer.shape = CheckVatAnswer::Shape::NoVerdict;
        return;
    }
    const XmlNode faultcode = fault.FindChildNS(QString(), QStringLiteral("faultcode"));
    const XmlNode faultstring = fault.FindChildNS(QString(), QStringLiteral("faultstring"));
    if (faultcode)
        answer.faultcode = faultcode.XMLElementText();
    if (faultstring)
        answer.faultstring = faultstring.XMLElementText();
    // For example, a fault with faultcode but no faultstring becomes IncompleteFault, which Result
    // maps to -3.
    answer.shape = faultcode && faultstring ? CheckVatAnswer::Shape::Fault
                                            : CheckVatAnswer::Shape::IncompleteFault;
}
}  // namespace

QString CheckVatRequest(const QString& kodKraju, const QString& cleanedNumber)
{
    return QStringLiteral("<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"") + kSoap11EnvelopeNamespace +
           QStringLiteral("\" xmlns:ns1=\"") + kCheckVatTypesNamespace +
           QStringLiteral("\"><SOAP-ENV:Body><ns1:checkVat><ns1:countryCode>") + kodKraju +
           QStringLiteral("</ns1:countryCode>") + QStringLiteral("<ns1:vatNumber>") + cleanedNumber +
           QStringLiteral("</ns1:vatNumber>") + QStringLiteral("</ns1:checkVat>") +
           QStringLiteral("</SOAP-ENV:Body>") + QStringLiteral("</SOAP-ENV:Envelope>");
}

QString DocumentText(const XmlDocument* document)
{
    // A null document or a missing root gives an empty string, which readAnswer still hands to the
    // re-indenter.
    if (!document)
        return {};
    const XmlNode root = document->DocumentElement();
    if (!root)
        return {};
    return QString::fromUtf8(root.GetOuterXMLCanonical(CanonicalMode::xcmMinCanon));
}

int CheckVatAnswer::Result() const
{
    switch (shape) {
    case Shape::Valid: return 1;
    case Shape::NotValid: return -1;
    case Shape::Fault: return faultstring == kInvalidInput ? -4 : -2;
    case Shape::IncompleteFault:
    case Shape::NoVerdict: return -3;
    case Shape::Unreadable:
    case Shape::NoValid: break;
    }
    // Unreadable and NoValid fall through to -2, the same code as a fault other than a refused
    // number.
    return -2;
}

QString CheckVatAnswer::FaultText() const
{
    return QStringLiteral("Błąd odpowiedzi:\r\n faultcode=") + faultcode + QStringLiteral("\r\n") +
           QStringLiteral(" faultstring=") + faultstring;
}

CheckVatAnswer ReadCheckVatAnswer(const XmlDocument* document)
{
    CheckVatAnswer answer;
    if (!document)
        return answer;
    try {
        readAnswer(document, answer);
    } catch (const Exception&) {
        // Whatever was read so far stays unused: the answer has no verdict.
        answer.shape = CheckVatAnswer::Shape::Unreadable;
        answer.name.reset();
        answer.address.reset();
    }
    return answer;
}

QByteArray FirmaFromAnswer(const std::optional<QString>& name, const std::optional<QString>& address)
{
    QByteArray firma;
    // The name of 300 characters is cut to 255 bytes, leaving no room for the address. A name of
    // "ABC" gives 4 bytes, and the address then fills at most 251 more.
    if (name)
        firma = EncodeAnsi(*name + QLatin1Char('\r')).left(kFirmaLength);
    if (address)
        firma = (firma + EncodeAnsi(*address)).left(kFirmaLength);
    return firma;
}
