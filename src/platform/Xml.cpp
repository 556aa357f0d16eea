#include "platform/Xml.h"

#include "platform/Paths.h"

#include <libxml/c14n.h>
#include <libxml/globals.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlsave.h>

namespace {

QString FromXml(const xmlChar* text) { return text ? QString::fromUtf8(reinterpret_cast<const char*>(text)) : QString(); }

// Collects the first error libxml2 reports while it is alive, instead of letting the
// library print to standard error. Parser errors come through the parser context;
// everything else (encodings, output, canonicalisation) through the thread's structured
// error handler, which is put back afterwards.
class ErrorCapture {
public:
    ErrorCapture() : oldHandler_(xmlStructuredError), oldContext_(xmlStructuredErrorContext)
    {
        xmlSetStructuredErrorFunc(this, &ErrorCapture::OnError);
    }
    ~ErrorCapture() { xmlSetStructuredErrorFunc(oldContext_, oldHandler_); }
    ErrorCapture(const ErrorCapture&) = delete;
    ErrorCapture& operator=(const ErrorCapture&) = delete;

    // Makes the parser context report its errors here.
    void Attach(xmlParserCtxtPtr ctxt)
    {
        ctxt->_private = this;
        if (ctxt->sax) {
            ctxt->sax->initialized = XML_SAX2_MAGIC;
            ctxt->sax->serror = &ErrorCapture::OnParserError;
        }
    }

    QString Message(const QString& fallback) const { return message_.isEmpty() ? fallback : message_; }
    // The code of the first error; 0 when there was none.
    int FirstCode() const { return firstCode_; }

    static void OnError(void* user, xmlErrorPtr error) { static_cast<ErrorCapture*>(user)->Record(error); }
    static void OnParserError(void* user, xmlErrorPtr error)
    {
        auto* ctxt = static_cast<xmlParserCtxtPtr>(user);
        if (ctxt && ctxt->_private)
            static_cast<ErrorCapture*>(ctxt->_private)->Record(error);
    }

private:
    void Record(xmlErrorPtr error)
    {
        if (!error || error->level < XML_ERR_ERROR || !message_.isEmpty())
            return;
        firstCode_ = error->code;
        const QString text = FromXml(reinterpret_cast<const xmlChar*>(error->message)).trimmed();
        if (error->line > 0)
            message_ = QStringLiteral("XML error in line %1, column %2: %3").arg(error->line).arg(error->int2).arg(text);
        else
            message_ = QStringLiteral("XML error: %1").arg(text);
    }

    xmlStructuredErrorFunc oldHandler_;
    void* oldContext_;
    QString message_;
    int firstCode_ = 0;
};

// Parses with the network off, no DTD loading, no entity substitution and the default
// limits on entity expansion and node sizes. `allowNoElement`: a text holding nothing but
// blanks, comments, processing instructions (or a document type declaration) gives a
// document without an element instead of an error.
xmlDocPtr Parse(const QByteArray& bytes, int extraOptions, bool allowNoElement)
{
    ErrorCapture errors;
    // A byte-order mark alone is an empty text (the parser reads a mark only before markup).
    if (bytes.isEmpty() || bytes == "\xEF\xBB\xBF" || bytes == "\xFF\xFE" || bytes == "\xFE\xFF") {
        if (allowNoElement)
            return xmlNewDoc(BAD_CAST "1.0");
        throw EXmlError(QStringLiteral("XML error: the document is empty"));
    }
    xmlParserCtxtPtr ctxt = xmlCreateMemoryParserCtxt(bytes.constData(), int(bytes.size()));
    if (!ctxt)
        throw EXmlError(errors.Message(QStringLiteral("XML error: the parser cannot start")));
    errors.Attach(ctxt);
    xmlCtxtUseOptions(ctxt, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | extraOptions);

    xmlParseDocument(ctxt);
    xmlDocPtr doc = ctxt->myDoc;
    ctxt->myDoc = nullptr;
    bool accepted = ctxt->wellFormed != 0;
    if (!accepted && allowNoElement && errors.FirstCode() == XML_ERR_DOCUMENT_EMPTY && ctxt->input &&
        ctxt->input->cur >= ctxt->input->end && (!doc || !xmlDocGetRootElement(doc))) {
        // Only prolog material, read to its very end.
        accepted = true;
        if (!doc)
            doc = xmlNewDoc(BAD_CAST "1.0");
    }
    const QString message = errors.Message(QStringLiteral("XML error: the document is not well-formed"));
    xmlFreeParserCtxt(ctxt);
    if (!accepted) {
        if (doc)
            xmlFreeDoc(doc);
        throw EXmlError(message);
    }
    return doc;
}

QByteArray TakeBuffer(xmlBufferPtr buffer)
{
    QByteArray bytes(reinterpret_cast<const char*>(xmlBufferContent(buffer)), xmlBufferLength(buffer));
    xmlBufferFree(buffer);
    return bytes;
}

// Serialises `node` (a document or an element) in `encoding` with the save options.
QByteArray Save(xmlDocPtr doc, xmlNodePtr node, const char* encoding, int options)
{
    ErrorCapture errors;
    xmlBufferPtr buffer = xmlBufferCreate();
    xmlSaveCtxtPtr save = xmlSaveToBuffer(buffer, encoding, options);
    if (!save) {
        xmlBufferFree(buffer);
        throw EXmlError(errors.Message(QStringLiteral("XML error: cannot write in the encoding \"%1\"")
                                           .arg(QString::fromUtf8(encoding))));
    }
    long written;
    if (node) {
        // Attribute values are written with their characters, not as character
        // references, only when the document names an encoding.
        const xmlChar* oldEncoding = doc ? doc->encoding : nullptr;
        if (doc && !oldEncoding)
            doc->encoding = BAD_CAST "UTF-8";
        written = xmlSaveTree(save, node);
        if (doc && !oldEncoding)
            doc->encoding = nullptr;
    } else {
        written = xmlSaveDoc(save, doc);
    }
    const int closed = xmlSaveClose(save);
    if (written < 0 || closed < 0) {
        xmlBufferFree(buffer);
        throw EXmlError(errors.Message(QStringLiteral("XML error: the document cannot be written")));
    }
    return TakeBuffer(buffer);
}

bool IsBlank(const xmlChar* text)
{
    if (!text)
        return true;
    for (; *text; ++text)
        if (!IS_BLANK_CH(*text))
            return false;
    return true;
}

// Drops the blank text between the children of elements that hold only elements,
// comments and processing instructions, so that the writer can indent them. Elements
// holding text keep all of it.
void DropIndentation(xmlNodePtr element)
{
    bool structured = false;
    bool textual = false;
    for (xmlNodePtr child = element->children; child; child = child->next) {
        switch (child->type) {
        case XML_TEXT_NODE:
            if (!IsBlank(child->content))
                textual = true;
            break;
        case XML_CDATA_SECTION_NODE:
        case XML_ENTITY_REF_NODE:
            textual = true;
            break;
        case XML_ELEMENT_NODE:
        case XML_COMMENT_NODE:
        case XML_PI_NODE:
            structured = true;
            break;
        default:
            break;
        }
    }
    for (xmlNodePtr child = element->children; child;) {
        xmlNodePtr next = child->next;
        if (child->type == XML_ELEMENT_NODE) {
            DropIndentation(child);
        } else if (structured && !textual && child->type == XML_TEXT_NODE) {
            xmlUnlinkNode(child);
            xmlFreeNode(child);
        }
        child = next;
    }
}

struct CanonicalScope {
    xmlNodePtr apex;
};

// The node set of one element's subtree: the element, its descendants, and their
// attributes and namespace nodes.
int InSubtree(void* user, xmlNodePtr node, xmlNodePtr parent)
{
    const xmlNodePtr apex = static_cast<CanonicalScope*>(user)->apex;
    xmlNodePtr n = (node && node->type != XML_NAMESPACE_DECL) ? node : parent;
    for (; n; n = n->parent)
        if (n == apex)
            return 1;
    return 0;
}

}  // namespace

// ---- XmlNode ----

QString XmlNode::QualifiedName() const
{
    if (!node_)
        return {};
    if (node_->ns && node_->ns->prefix)
        return FromXml(node_->ns->prefix) + u':' + FromXml(node_->name);
    return FromXml(node_->name);
}

QString XmlNode::LocalName() const { return node_ ? FromXml(node_->name) : QString(); }

QString XmlNode::NamespaceURI() const { return node_ && node_->ns ? FromXml(node_->ns->href) : QString(); }

XmlNode XmlNode::FindNode(const QString& qualifiedName) const
{
    if (!node_)
        return {};
    const QByteArray wanted = qualifiedName.toUtf8();
    const qsizetype colon = wanted.indexOf(':');
    const QByteArray prefix = colon >= 0 ? wanted.left(colon) : QByteArray();
    const QByteArray local = colon >= 0 ? wanted.mid(colon + 1) : wanted;
    for (xmlNodePtr child = node_->children; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE)
            continue;
        if (local != reinterpret_cast<const char*>(child->name))
            continue;
        const xmlChar* childPrefix = child->ns ? child->ns->prefix : nullptr;
        if (colon >= 0 ? (childPrefix && prefix == reinterpret_cast<const char*>(childPrefix)) : !childPrefix)
            return XmlNode(child);
    }
    return {};
}

XmlNode XmlNode::FindChildNS(const QString& namespaceURI, const QString& localName) const
{
    if (!node_)
        return {};
    const QByteArray uri = namespaceURI.toUtf8();
    const QByteArray local = localName.toUtf8();
    for (xmlNodePtr child = node_->children; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE || local != reinterpret_cast<const char*>(child->name))
            continue;
        const char* href = child->ns && child->ns->href ? reinterpret_cast<const char*>(child->ns->href) : "";
        if (uri == href)
            return XmlNode(child);
    }
    return {};
}

QString XmlNode::XMLElementText() const
{
    if (!node_)
        return {};
    QString text;
    for (xmlNodePtr child = node_->children; child; child = child->next) {
        switch (child->type) {
        case XML_TEXT_NODE:
        case XML_CDATA_SECTION_NODE:
            text += FromXml(child->content);
            break;
        case XML_ENTITY_REF_NODE:
            text += u'&' + FromXml(child->name) + u';';
            break;
        default:
            break;
        }
    }
    return text;
}

QByteArray XmlNode::GetOuterXMLCanonical(CanonicalMode mode) const
{
    if (!node_)
        throw EXmlError(QStringLiteral("XML error: no element to write"));
    if (mode == CanonicalMode::xcmMinCanon)
        return Save(node_->doc, node_, "UTF-8", XML_SAVE_NO_DECL | XML_SAVE_AS_XML);

    ErrorCapture errors;
    xmlOutputBufferPtr out = xmlAllocOutputBuffer(nullptr);
    if (!out)
        throw EXmlError(errors.Message(QStringLiteral("XML error: out of memory")));
    CanonicalScope scope{node_};
    const int written = xmlC14NExecute(node_->doc, &InSubtree, &scope, XML_C14N_1_0, nullptr, 0, out);
    QByteArray bytes;
    if (written >= 0)
        bytes = QByteArray(reinterpret_cast<const char*>(xmlOutputBufferGetContent(out)), qsizetype(xmlOutputBufferGetSize(out)));
    xmlOutputBufferClose(out);
    if (written < 0)
        throw EXmlError(errors.Message(QStringLiteral("XML error: the element cannot be canonicalised")));
    return bytes;
}

// ---- XmlDocument ----

XmlDocument::~XmlDocument()
{
    if (doc_)
        xmlFreeDoc(doc_);
}

std::unique_ptr<XmlDocument> XmlDocument::LoadFromBytes(const QByteArray& bytes)
{
    return std::unique_ptr<XmlDocument>(new XmlDocument(Parse(bytes, 0, true)));
}

XmlNode XmlDocument::DocumentElement() const { return XmlNode(xmlDocGetRootElement(doc_)); }

QByteArray XmlDocument::SaveToBytes() const { return Save(doc_, nullptr, "UTF-8", XML_SAVE_NO_DECL | XML_SAVE_AS_XML); }

QByteArray XmlDocument::SaveToBytes(const QString& encoding) const
{
    return Save(doc_, nullptr, encoding.toUtf8().constData(), XML_SAVE_AS_XML);
}

void XmlDocument::SaveToFile(const QString& fileName) const { SaveBytesToFile(fileName, SaveToBytes()); }

// ---- Re-indenting ----

QString ReindentXMLText(const QString& xmlText)
{
    // The text is already characters: it is parsed as UTF-8 whatever its declaration says.
    xmlDocPtr doc = Parse(xmlText.toUtf8(), XML_PARSE_IGNORE_ENC, false);
    std::unique_ptr<xmlDoc, void (*)(xmlDocPtr)> owner(doc, xmlFreeDoc);
    if (xmlNodePtr root = xmlDocGetRootElement(doc))
        DropIndentation(root);
    QString text = QString::fromUtf8(Save(doc, nullptr, "UTF-8", XML_SAVE_FORMAT | XML_SAVE_NO_DECL | XML_SAVE_AS_XML));
    while (text.endsWith(u'\n'))
        text.chop(1);

    // The declaration, when the text has one, stays as it was written.
    qsizetype start = xmlText.startsWith(QChar(0xFEFF)) ? 1 : 0;
    if (xmlText.mid(start, 5) == QLatin1String("<?xml") && start + 5 < xmlText.size() &&
        QStringLiteral(" \t\r\n").contains(xmlText.at(start + 5))) {
        const qsizetype end = xmlText.indexOf(QLatin1String("?>"), start);
        if (end > 0)
            text = xmlText.mid(start, end + 2 - start) + u'\n' + text;
    }
    return text;
}
