#pragma once
// XML documents and nodes over libxml2: parsing from bytes, the document element, lookup
// of a direct child by exact qualified name (or by namespace and local name), element
// text, the minimal and the canonical serialisation of one element, and re-indenting.
//
// Parsing never reads an external entity, never loads a DTD and never touches the
// network; entity expansion stays bounded.

#include <QByteArray>
#include <QString>

#include <memory>

#include "platform/Exception.h"

struct _xmlDoc;
struct _xmlNode;

// Markup the parser cannot read; the message is the parser's.
class EXmlError : public Exception {
public:
    using Exception::Exception;
};

enum class CanonicalMode {
    xcmMinCanon,  // as written: attributes in document order, <a/> for an empty element
    xcmCanon,     // Canonical XML 1.0 without comments
};

// A non-owning reference to an element of an XmlDocument; null when there is none.
class XmlNode {
public:
    XmlNode() = default;
    explicit XmlNode(_xmlNode* node) : node_(node) {}

    bool IsNull() const { return node_ == nullptr; }
    explicit operator bool() const { return node_ != nullptr; }

    // "prefix:local", or the local name alone for an element without a prefix.
    QString QualifiedName() const;
    QString LocalName() const;
    // The element's namespace name; empty for an element in no namespace.
    QString NamespaceURI() const;

    // The first direct child element whose qualified name is exactly `qualifiedName`
    // (case-sensitive; namespaces are not looked at).
    XmlNode FindNode(const QString& qualifiedName) const;
    // The first direct child element with this local name in this namespace (an empty
    // namespace means: in no namespace).
    XmlNode FindChildNS(const QString& namespaceURI, const QString& localName) const;

    // The concatenation of the direct text and CDATA children, character references and
    // the five predefined entities resolved, any other entity left written as a
    // reference ("&name;"); child elements' text is not included; not trimmed.
    QString XMLElementText() const;

    // The element and its subtree as XML text in UTF-8. Canonical XML has no form for an
    // entity reference left unexpanded: xcmCanon raises EXmlError on one.
    QByteArray GetOuterXMLCanonical(CanonicalMode mode) const;

    _xmlNode* Handle() const { return node_; }

private:
    _xmlNode* node_ = nullptr;
};

class XmlDocument {
public:
    ~XmlDocument();
    XmlDocument(const XmlDocument&) = delete;
    XmlDocument& operator=(const XmlDocument&) = delete;

    // Parses the bytes (UTF-8 when the text declares no encoding and has no byte-order
    // mark). Raises EXmlError on markup it cannot parse and on text outside the markup
    // that is not blank. A text of blanks, comments or processing instructions only (the
    // empty text included) gives a document without a document element.
    static std::unique_ptr<XmlDocument> LoadFromBytes(const QByteArray& bytes);

    // The first child of the document that is an element; null when there is none.
    XmlNode DocumentElement() const;

    // The document as written, in UTF-8, without an XML declaration.
    QByteArray SaveToBytes() const;
    // The document in `encoding` ("UTF-8" or "UTF-16"), beginning with an XML declaration
    // that names it; UTF-16 is little-endian with a byte-order mark.
    QByteArray SaveToBytes(const QString& encoding) const;
    // Creates or overwrites the file with SaveToBytes(); raises EFileError on failure.
    void SaveToFile(const QString& fileName) const;

    _xmlDoc* Handle() const { return doc_; }

private:
    explicit XmlDocument(_xmlDoc* doc) : doc_(doc) {}
    _xmlDoc* doc_;
};

// The same document re-indented: each element on a line of its own, two spaces per level
// of nesting, an element holding only text on one line, lines joined by LF, no XML
// declaration unless the text had one. Raises EXmlError on text that is not well-formed.
QString ReindentXMLText(const QString& xmlText);
