#pragma once
// The VIES checkVat exchange without a window: the request text, and the reading of an
// answer that came with HTTP status 200 (the verdict, the trader's name and address, or
// the service's fault).

#include <QByteArray>
#include <QString>

#include <optional>

class XmlDocument;

inline const QString kSoap11EnvelopeNamespace = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
inline const QString kCheckVatTypesNamespace =
    QStringLiteral("urn:ec.europa.eu:taxud:vies:services:checkVat:types");
inline const QString kViesCheckVatUrl =
    QStringLiteral("http://ec.europa.eu/taxation_customs/vies/services/checkVatService");

// The checkVat request for a member-state code and an already cleaned number, in one
// line. Both are put in as they are, without escaping: the cleaned number holds only
// digits and capital letters, and a code holding markup makes the text malformed, which
// the loader refuses before anything is sent.
QString CheckVatRequest(const QString& kodKraju, const QString& cleanedNumber);

// The XML text of a parsed document, as written (its document element and subtree);
// empty for a document without a document element or no document at all.
QString DocumentText(const XmlDocument* document);

// What a status-200 answer says.
struct CheckVatAnswer {
    enum class Shape {
        Unreadable,       // no document element, a text the re-indenter refuses, or a
                          // failure while reading
        Valid,            // "valid" holds exactly "true"
        NotValid,         // "valid" holds any other text
        NoValid,          // a response element without "valid"
        Fault,            // a fault with both "faultcode" and "faultstring"
        IncompleteFault,  // a fault lacking either of them
        NoVerdict,        // a body with neither a response nor a fault
    };
    Shape shape = Shape::Unreadable;
    // The answer re-indented for the trace; none when the re-indenter refused it.
    std::optional<QString> reindented;
    // Valid: the children "name" and "address", when present.
    std::optional<QString> name;
    std::optional<QString> address;
    // Fault and IncompleteFault: the texts of the children that are present.
    QString faultcode;
    QString faultstring;

    // The result code: 1 registered, -1 not registered, -2 no verdict (a fault other
    // than a refused number among them), -3 an answer of an unexpected shape, -4 the
    // number refused (faultstring exactly "INVALID_INPUT").
    int Result() const;
    // The text that reports a fault with both children.
    QString FaultText() const;
};

// Reads an answer. Elements are matched by namespace and local name, so that the answer
// reads the same whatever prefixes the service chooses: the body and the fault in the
// SOAP 1.1 envelope namespace; "checkVatResponse", "valid", "name" and "address" in the
// checkVat types namespace or in no namespace; "faultcode" and "faultstring" in no
// namespace. A root without a body serves itself as the response element. Never raises.
CheckVatAnswer ReadCheckVatAnswer(const XmlDocument* document);

// The trader of a confirmed number in the 8-bit code page, at most 255 characters: the
// name followed by a CR (when there is a name), then the address (when there is one and
// room is left).
QByteArray FirmaFromAnswer(const std::optional<QString>& name, const std::optional<QString>& address);
