/*
 * Reads one answer of the BIR SOAP service. HandleBirAnswer logs the raw body, cuts out the
 * envelope with CutEnvelope, logs it re-indented and parses it. It then walks s:Body, the
 * operation's response element and its result element, and fills a BirAnswerOutcome according to
 * the operation. Search results and full reports arrive as escaped XML text, which UnwrapResult
 * parses and logs. Any step that finds nothing returns the outcome unchanged.
 */
#include "registry/BirAnswer.h"

#include "platform/Text.h"
#include "platform/Xml.h"
#include "registry/BirRequest.h"

const QStringList& BirSearchElements()
{
    // The order matters: name i fills outcome.fields[i], and kBirSearchTyp is an index into this
    // list.
    static const QStringList names = {
        QStringLiteral("Regon"),       QStringLiteral("Nazwa"),       QStringLiteral("Wojewodztwo"),
        QStringLiteral("Powiat"),      QStringLiteral("Gmina"),       QStringLiteral("Miejscowosc"),
        QStringLiteral("KodPocztowy"), QStringLiteral("Ulica"),       QStringLiteral("Typ"),
        QStringLiteral("SilosID"),
    };
    return names;
}

QByteArray CutEnvelope(const QStringList& lines)
{
    static const QString opening = QStringLiteral("<s:Envelope");
    static const QString closing = QStringLiteral("</s:Envelope");
    QByteArray cut;
    bool taking = false;
    for (const QString& line : lines) {
        // Taking begins at the first line holding "<s:Envelope" and runs through the line holding
        // the closing tag. The lines are joined without breaks. A closing line met before any
        // opening one also ends the loop, giving empty bytes.
        if (!taking && line.contains(opening))
            taking = true;
        if (taking)
            cut += line.toUtf8();
        if (line.contains(closing))
            break;
    }
    return cut;
}

namespace {

// The result document inside a result element, logged in the given form. Null when the
// result text is empty or the document holds no element; the document is kept alive in
// `holder` for the caller's further reading.
XmlNode UnwrapResult(const XmlNode& result, CanonicalMode mode,
                     std::unique_ptr<XmlDocument>& holder,
                     const std::function<void(const QString&)>& log)
{
    // The service's escaping is resolved in the element's text. Going back through the
    // 8-bit code page undoes the reading of the body as single bytes, so the document is
    // parsed from the very bytes the service sent.
    const QByteArray bytes = EncodeAnsi(result.XMLElementText());
    // An empty result text gives null without parsing anything.
    if (bytes.isEmpty())
        return {};
    holder = XmlDocument::LoadFromBytes(bytes);
    log(QStringLiteral("... <Result.xml> ..."));
    const XmlNode root = holder->DocumentElement();
    // A result holding only comments or blanks is logged as the marker alone and gives null.
    if (!root)
        return {};
    log(ReindentXMLText(QString::fromUtf8(root.GetOuterXMLCanonical(mode))));
    return root;
}

}  // namespace

BirAnswerOutcome HandleBirAnswer(int operation, const QByteArray& body,
                                 const std::function<void(const QString&)>& log)
{
    BirAnswerOutcome outcome;
    const BirOperationInfo* op = BirOperationByNumber(operation);
    if (!op)
        return outcome;

    // The body is logged as strict UTF-8, so a body that is not valid UTF-8 is logged as empty
    // text.
    log(DecodeUtf8Strict(body));

    const QByteArray envelopeText = CutEnvelope(SplitIntoLines(body));
    if (envelopeText.isEmpty())
        return outcome;

    log(QStringLiteral("... <Envelope> ..."));
    log(ReindentXMLText(QString::fromUtf8(envelopeText)));

    // LoadFromBytes raises EXmlError on malformed markup; nothing here catches it, so it reaches
    // the caller.
    const auto envelope = XmlDocument::LoadFromBytes(envelopeText);
    const XmlNode root = envelope->DocumentElement();
    if (!root)
        return outcome;
    // FindNode matches the prefix exactly, so an envelope written with a prefix other than "s" is
    // not found.
    const XmlNode soapBody = root.FindNode(QStringLiteral("s:Body"));
    if (!soapBody)
        return outcome;
    const XmlNode response = soapBody.FindNode(op->responseElement);
    if (!response)
        return outcome;
    const XmlNode result = response.FindNode(op->resultElement);
    if (!result)
        return outcome;

    switch (operation) {
    case birZaloguj:
        outcome.kind = BirAnswerOutcome::OpenSession;
        outcome.sessionId = result.XMLElementText();
        break;
    case birWyloguj:
        // Only the exact text "true" closes the session; any other answer leaves the kind
        // unchanged.
        if (result.XMLElementText() == QLatin1String("true"))
            outcome.kind = BirAnswerOutcome::CloseSession;
        break;
    case birGetValue:
        break;
    case birDaneSzukaj: {
        std::unique_ptr<XmlDocument> document;
        const XmlNode searchRoot = UnwrapResult(result, CanonicalMode::xcmMinCanon, document, log);
        if (!searchRoot)
            break;
        const XmlNode dane = searchRoot.FindNode(QStringLiteral("dane"));
        if (!dane)
            break;
        const QStringList& names = BirSearchElements();
        // A missing element gives "?" in its field; for example, a missing Typ gives "?" and
        // typFound false.
        for (int i = 0; i < names.size(); ++i) {
            const XmlNode element = dane.FindNode(names[i]);
            outcome.fields[i] = element ? element.XMLElementText() : QStringLiteral("?");
            if (i == kBirSearchTyp)
                outcome.typFound = bool(element);
        }
        outcome.kind = BirAnswerOutcome::FillSearch;
        break;
    }
    case birDanePobierzPelnyRaport: {
        std::unique_ptr<XmlDocument> document;
        // The full report is only logged, in canonical form; the outcome stays unchanged.
        UnwrapResult(result, CanonicalMode::xcmCanon, document, log);
        break;
    }
    }
    return outcome;
}
