// XML documents over libxml2: look-up, element text, the two serialisations of an
// element, whole-document output, re-indenting, and hostile or odd input.

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <libxml/tree.h>

#include "platform/Text.h"
#include "platform/Xml.h"
#include "support/TestFiles.h"

// Readable texts in failure messages.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace {

// Every document in these tests goes through LoadFromBytes, which throws EXmlError when the bytes
// are not well formed.
std::unique_ptr<XmlDocument> Load(const QByteArray& bytes) { return XmlDocument::LoadFromBytes(bytes); }

// Returns the parser's message, or a fixed text when loading succeeds, so a missing error shows up
// as an ordinary text mismatch.
QString LoadError(const QByteArray& bytes)
{
    try {
        Load(bytes);
    } catch (const EXmlError& e) {
        return e.Message();
    }
    return QStringLiteral("(no error)");
}

}  // namespace

TEST(Xml, FindNodeMatchesTheExactQualifiedNameAmongDirectChildren)
{
    const auto doc = Load(
        "<s:Envelope xmlns:s='urn:soap' xmlns:t='urn:soap' xmlns='urn:default'>"
        "<t:Body id='1'/><Body id='2'/><s:body id='3'/>"
        "<wrap><s:Body id='deep'/></wrap>"
        "<s:Body id='4'><x/></s:Body><s:Body id='5'/>"
        "</s:Envelope>");
    const XmlNode root = doc->DocumentElement();
    ASSERT_FALSE(root.IsNull());
    EXPECT_EQ(root.QualifiedName(), QStringLiteral("s:Envelope"));
    EXPECT_EQ(root.LocalName(), QStringLiteral("Envelope"));
    EXPECT_EQ(root.NamespaceURI(), QStringLiteral("urn:soap"));

    auto id = [](const XmlNode& n) {
        if (n.IsNull())
            return QStringLiteral("none");
        // xmlGetProp returns a copy that the caller owns and must free. A missing attribute gives
        // null, which becomes an empty QString, so "found without id" ("") stays apart from "not
        // found" ("none").
        xmlChar* value = xmlGetProp(n.Handle(), BAD_CAST "id");
        const QString text = QString::fromUtf8(reinterpret_cast<const char*>(value));
        xmlFree(value);
        return text;
    };
    struct Case {
        const char* name;
        const char* id;
    };
    // FindNode compares the prefix and local name as written. s:Body with id 4 wins over id 3
    // (s:body differs in case) and over deep (a grandchild), and t:Body is skipped although its
    // prefix maps to the same URI.
    const Case cases[] = {
        {"s:Body", "4"},    // first of that prefix; t:Body shares the namespace and does not count
        {"t:Body", "1"},
        {"Body", "2"},      // no prefix (the default namespace is not looked at)
        {"s:body", "3"},    // case matters
        {"S:Body", "none"},
        {"x", "none"},      // grandchild
        {"wrap", ""},       // found; it has no id
        {"s:", "none"},
        {"", "none"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(id(root.FindNode(QString::fromUtf8(c.name))), QString::fromUtf8(c.id)) << c.name;
    // The "wrap" case above gives "" either way, so this checks that the node really was found.
    EXPECT_FALSE(root.FindNode(QStringLiteral("wrap")).IsNull());
    // A default-constructed node is null, and looking up a child of it gives a null node and does
    // not throw.
    EXPECT_TRUE(XmlNode().FindNode(QStringLiteral("a")).IsNull());

    // By namespace and local name instead.
    EXPECT_EQ(id(root.FindChildNS(QStringLiteral("urn:soap"), QStringLiteral("Body"))), QStringLiteral("1"));
    // By namespace the first match in document order counts, so urn:soap gives t:Body (id 1), not
    // s:Body, and the unprefixed Body is found through the default namespace.
    EXPECT_EQ(id(root.FindChildNS(QStringLiteral("urn:default"), QStringLiteral("Body"))), QStringLiteral("2"));
    // Under xmlns='urn:default' every unprefixed child has a namespace, so an empty URI matches
    // none of them; in the plain document below it matches.
    EXPECT_EQ(id(root.FindChildNS(QString(), QStringLiteral("Body"))), QStringLiteral("none"));
    const auto plain = Load("<r><a id='n'/></r>");
    EXPECT_EQ(id(plain->DocumentElement().FindChildNS(QString(), QStringLiteral("a"))), QStringLiteral("n"));
}

TEST(Xml, ElementText)
{
    struct Case {
        const char* what;
        QByteArray xml;
        QString text;
    };
    const Case cases[] = {
        {"plain, not trimmed", "<a>  x y \n</a>", QStringLiteral("  x y \n")},
        {"CDATA joins the text", "<a>1<![CDATA[<b>&amp;]]>2</a>", QStringLiteral("1<b>&amp;2")},
        {"character references", "<a>&#x105;&#322;&#13;&#xA;</a>", QStringLiteral("ął\r\n")},
        {"predefined entities", "<a>&lt;&gt;&amp;&quot;&apos;</a>", QStringLiteral("<>&\"'")},
        {"escaped inner document", "<r>&lt;root&gt;&lt;dane/&gt;&lt;/root&gt;</r>", QStringLiteral("<root><dane/></root>")},
        {"child elements' text left out", "<a>x<b>inner</b>y<!--c-->z<?p i?></a>", QStringLiteral("xyz")},
        {"declared entity stays a reference", "<!DOCTYPE a [<!ENTITY e 'hello'>]><a>1&e;2</a>", QStringLiteral("1&e;2")},
        {"undeclared entity under an external DTD stays a reference",
         "<!DOCTYPE a SYSTEM 'nowhere.dtd'><a>&nbsp;x</a>", QStringLiteral("&nbsp;x")},
        {"empty element", "<a/>", QString()},
        {"Polish letters in UTF-8", "<a>Zak\xC5\x82" "ad</a>", QStringLiteral("Zakład")},
        {"declared encoding", "<?xml version='1.0' encoding='windows-1250'?><a>Zak\xB3" "ad</a>", QStringLiteral("Zakład")},
    };
    // XMLElementText joins only the element's own text and CDATA children, untrimmed. Comments,
    // instructions and child elements add nothing, and entity references are kept as written
    // instead of being expanded.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto doc = Load(c.xml);
        // An empty element gives a null QString, which compares equal to the empty expected text.
        EXPECT_EQ(doc->DocumentElement().XMLElementText(), c.text);
    }
    // Without any DTD an undeclared entity is a well-formedness error.
    EXPECT_TRUE(LoadError("<a>&nbsp;</a>").contains(QStringLiteral("nbsp"))) << LoadError("<a>&nbsp;</a>").toStdString();
}

TEST(Xml, OuterXmlMinimalAndCanonical)
{
    const QByteArray xml =
        "<?xml version='1.0'?>\n"
        "<r xmlns='urn:d' xmlns:p='urn:p' xmlns:unused='urn:u'>\n"
        "  <p:item z='1' a=\"x&amp;y\" p:b='\xC5\x82'><empty/><!-- note --><t>Zak\xC5\x82" "ad &lt;1&gt; &#xD;</t></p:item>\n"
        "</r>";
    const auto doc = Load(xml);
    // The apex element's namespace declarations sit on its parent, so the two forms below differ
    // in whether they carry them.
    const XmlNode item = doc->DocumentElement().FindNode(QStringLiteral("p:item"));
    ASSERT_FALSE(item.IsNull());

    // The minimal form keeps the attribute order and empty tags as written, keeps the comment,
    // adds no inherited xmlns, and writes the CR as the decimal reference &#13;.
    EXPECT_EQ(item.GetOuterXMLCanonical(CanonicalMode::xcmMinCanon),
              QByteArray("<p:item z=\"1\" a=\"x&amp;y\" p:b=\"\xC5\x82\"><empty/><!-- note --><t>Zak\xC5\x82"
                         "ad &lt;1&gt; &#13;</t></p:item>"));
    // Canonical XML 1.0: the namespaces in scope on the apex, attributes sorted (no namespace
    // first), empty elements as start and end tags, no comments, CR as a reference.
    EXPECT_EQ(item.GetOuterXMLCanonical(CanonicalMode::xcmCanon),
              QByteArray("<p:item xmlns=\"urn:d\" xmlns:p=\"urn:p\" xmlns:unused=\"urn:u\" a=\"x&amp;y\" z=\"1\" "
                         "p:b=\"\xC5\x82\"><empty></empty><t>Zak\xC5\x82"
                         "ad &lt;1&gt; &#xD;</t></p:item>"));

    // The document element as the service's answers use it.
    const auto answer = Load("<a:Root xmlns:a='urn:a'><a:x>1</a:x><y/></a:Root>");
    // Declarations written on the element itself appear in both forms; only the empty <y/>
    // differs.
    EXPECT_EQ(answer->DocumentElement().GetOuterXMLCanonical(CanonicalMode::xcmMinCanon),
              QByteArray("<a:Root xmlns:a=\"urn:a\"><a:x>1</a:x><y/></a:Root>"));
    EXPECT_EQ(answer->DocumentElement().GetOuterXMLCanonical(CanonicalMode::xcmCanon),
              QByteArray("<a:Root xmlns:a=\"urn:a\"><a:x>1</a:x><y></y></a:Root>"));
}

TEST(Xml, SavesTheDocumentAsWrittenAndInAnEncoding)
{
    const QByteArray request =
        "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body><k>Zak\xC5\x82" "ad</k>"
        "</soap:Body></soap:Envelope>";
    const auto doc = Load(request);
    // Without an encoding nothing is prefixed: the output is the input bytes followed by one
    // newline.
    EXPECT_EQ(doc->SaveToBytes(), request + "\n");

    const QByteArray utf8 = doc->SaveToBytes(QStringLiteral("UTF-8"));
    // Naming an encoding adds an XML declaration naming it.
    EXPECT_EQ(utf8, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + request + "\n");

    const QByteArray utf16 = doc->SaveToBytes(QStringLiteral("UTF-16"));
    // UTF-16 output starts with the little-endian byte-order mark FF FE, followed by 16-bit code
    // units.
    ASSERT_TRUE(utf16.startsWith("\xFF\xFE")) << utf16.left(8).toHex().constData();
    const QString decoded =
        QString::fromUtf16(reinterpret_cast<const char16_t*>(utf16.constData() + 2), (utf16.size() - 2) / 2);
    EXPECT_EQ(decoded, QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n") + QString::fromUtf8(request) +
                           u'\n');
    // The bytes read back give the same document.
    EXPECT_EQ(Load(utf16)->SaveToBytes(), request + "\n");

    // An encoding name the library does not know raises EXmlError instead of producing some
    // output.
    EXPECT_THROW(doc->SaveToBytes(QStringLiteral("no-such-encoding")), EXmlError);
}

TEST(Xml, SaveToFile)
{
    TempDir dir;
    const auto doc = Load("<a>\xC5\x82</a>");
    const QString file = dir.file(QStringLiteral("Request_Zaloguj.xml"));
    // The old file is 1000 bytes and the new content far shorter, so the exact comparison below
    // also proves the file is truncated.
    WriteFileBytes(file, QByteArray(1000, 'x'));  // an older, longer file is replaced
    doc->SaveToFile(file);
    EXPECT_EQ(ReadFileBytes(file), QByteArray("<a>\xC5\x82</a>\n"));

    const QString missing = dir.file(QStringLiteral("no/such/folder/Request.xml"));
    try {
        doc->SaveToFile(missing);
        // Reached only if SaveToFile did not throw.
        ADD_FAILURE() << "no error";
    } catch (const EFileError& e) {
        // The error message carries the full path that could not be written.
        EXPECT_TRUE(e.Message().contains(missing)) << e.what();
    }
}

TEST(Xml, DocumentsWithoutAnElement)
{
    // Each of these loads without an error and has no document element: empty, blank,
    // comment-only, declaration-only, a UTF-8 BOM with or without a comment, a bare UTF-16LE BOM,
    // and that BOM followed by a space and a newline as 16-bit units (6 bytes).
    const QByteArray noElement[] = {
        "",
        "   \r\n\t ",
        "<!-- only a comment -->",
        "<?xml version=\"1.0\"?>",
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<!-- c --> <?pi data?>\n",
        "\xEF\xBB\xBF<!-- after a BOM -->",
        "\xEF\xBB\xBF",
        "\xFF\xFE",
        QByteArray("\xFF\xFE \0\n\0", 6),
    };
    for (const QByteArray& bytes : noElement) {
        SCOPED_TRACE(bytes.constData());
        std::unique_ptr<XmlDocument> doc;
        // ASSERT keeps a throwing case from going on to dereference a null doc.
        ASSERT_NO_THROW(doc = Load(bytes));
        EXPECT_TRUE(doc->DocumentElement().IsNull());
    }

    // Each is refused: text outside the element, an unclosed tag, content after the root, two
    // roots, a mismatched end tag, a repeated attribute, undeclared non-UTF-8 bytes, and an
    // unterminated comment.
    const QByteArray notWellFormed[] = {
        "text",
        "<!-- c --> text",
        "<!-- c -->\n<a>",
        "<a/>tail",
        "<a/><b/>",
        "<a></b>",
        "<a x='1' x='2'/>",
        "Zak\xB3" "ad",
        "<a>Zak\xB3" "ad</a>",  // not UTF-8, and no encoding declared
        "<!-- c --",
    };
    for (const QByteArray& bytes : notWellFormed) {
        SCOPED_TRACE(bytes.constData());
        const QString error = LoadError(bytes);
        EXPECT_TRUE(error.startsWith(QStringLiteral("XML error"))) << error.toStdString();
    }
    EXPECT_EQ(LoadError("<a>\n<b></c></a>"),
              QStringLiteral("XML error in line 2, column 8: Opening and ending tag mismatch: b line 2 and c"));
}

TEST(Xml, HostileDocumentsAreHarmless)
{
    TempDir dir;
    const QString secretPath = dir.file(QStringLiteral("secret.txt"));
    WriteFileBytes(secretPath, "TOP-SECRET-CONTENT");

    // An external entity is never read.
    const QByteArray xxe = "<!DOCTYPE a [<!ENTITY x SYSTEM \"file://" + secretPath.toUtf8() +
                           "\">]><a>&x;</a>";
    const auto doc = Load(xxe);
    // The reference stays unexpanded as "&x;", so the file's contents cannot reach the text, the
    // saved bytes or the serialised element.
    EXPECT_EQ(doc->DocumentElement().XMLElementText(), QStringLiteral("&x;"));
    EXPECT_FALSE(doc->SaveToBytes().contains("TOP-SECRET"));
    EXPECT_FALSE(doc->DocumentElement().GetOuterXMLCanonical(CanonicalMode::xcmMinCanon).contains("TOP-SECRET"));
    try {
        EXPECT_FALSE(doc->DocumentElement().GetOuterXMLCanonical(CanonicalMode::xcmCanon).contains("TOP-SECRET"));
    } catch (const EXmlError&) {
        // Canonical XML has no form for an unexpanded entity: refusing is as harmless.
    }
    // Nor an external DTD, nor a parameter entity.
    const QByteArray dtd = "<!DOCTYPE a SYSTEM \"file://" + secretPath.toUtf8() + "\"><a/>";
    // With a SYSTEM DTD the document still loads, but nothing from the named file appears in the
    // output.
    EXPECT_FALSE(Load(dtd)->SaveToBytes().contains("TOP-SECRET"));
    const QByteArray pe = "<!DOCTYPE a [<!ENTITY % p SYSTEM \"file://" + secretPath.toUtf8() + "\"> %p;]><a/>";
    try {
        // Either outcome passes: the document loads without the file's contents, or loading fails.
        EXPECT_FALSE(Load(pe)->SaveToBytes().contains("TOP-SECRET"));
    } catch (const EXmlError&) {
    }

    // The "billion laughs": ten levels of ten references each.
    QByteArray bomb = "<!DOCTYPE a [<!ENTITY e0 'laugh'>";
    // e0 is 5 characters and each level holds ten references to the level below, so e10 would
    // expand to 10^10 copies of "laugh", 5×10^10 characters.
    for (int i = 1; i <= 10; ++i) {
        bomb += "<!ENTITY e" + QByteArray::number(i) + " '";
        for (int j = 0; j < 10; ++j)
            bomb += "&e" + QByteArray::number(i - 1) + ";";
        bomb += "'>";
    }
    bomb += "]><a>&e10;</a>";
    // The parser's bound on entity expansion refuses it at once.
    const QString error = LoadError(bomb);
    // Loading must fail with a parser message that names the entity problem rather than expanding
    // it.
    EXPECT_TRUE(error.startsWith(QStringLiteral("XML error")) && error.contains(QStringLiteral("entity")))
        << error.toStdString();
}

TEST(Xml, Reindent)
{
    struct Case {
        const char* what;
        QString in;
        QString out;
    };
    // Each nesting level adds two spaces, and an element with only text stays on one line with its
    // text untouched. Mixed content is kept as it is, a literal CR LF becomes LF while a &#13;
    // reference is kept, and comments and instructions get lines of their own.
    const Case cases[] = {
        {"nesting, text-only elements on one line",
         QStringLiteral("<s:Envelope xmlns:s=\"urn:s\"><s:Body><r><a>1</a><b/><c>  x  </c></r></s:Body></s:Envelope>"),
         QStringLiteral("<s:Envelope xmlns:s=\"urn:s\">\n"
                        "  <s:Body>\n"
                        "    <r>\n"
                        "      <a>1</a>\n"
                        "      <b/>\n"
                        "      <c>  x  </c>\n"
                        "    </r>\n"
                        "  </s:Body>\n"
                        "</s:Envelope>")},
        {"old indentation replaced",
         QStringLiteral("<r>\r\n\t\t<a>1</a>\r\n      <b>\n<c>2</c>\n</b>\n</r>"),
         QStringLiteral("<r>\n  <a>1</a>\n  <b>\n    <c>2</c>\n  </b>\n</r>")},
        {"declaration kept as written",
         QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-16\"?><r><a>ł</a></r>"),
         QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-16\"?>\n<r>\n  <a>ł</a>\n</r>")},
        {"mixed content keeps every character",
         QStringLiteral("<r><p> one <b>two</b> three </p><q>\n <i/> </q></r>"),
         QStringLiteral("<r>\n  <p> one <b>two</b> three </p>\n  <q>\n    <i/>\n  </q>\n</r>")},
        {"escaping kept",
         QStringLiteral("<r a=\"&quot;&lt;\"><t>&lt;x&gt; &amp; &#13;\r\n</t></r>"),
         QStringLiteral("<r a=\"&quot;&lt;\">\n  <t>&lt;x&gt; &amp; &#13;\n</t>\n</r>")},
        {"comments and instructions on lines of their own",
         QStringLiteral("<!--top--><r><!--in--><?pi x?><a/></r>"),
         QStringLiteral("<!--top-->\n<r>\n  <!--in-->\n  <?pi x?>\n  <a/>\n</r>")},
        {"whitespace-only element kept", QStringLiteral("<r><a>  </a></r>"),
         QStringLiteral("<r>\n  <a>  </a>\n</r>")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ReindentXMLText(c.in), c.out);
    }

    // Re-indenting needs exactly one well-formed root element. Null, blank, comment-only,
    // unclosed, two-root and plain-text input all raise EXmlError.
    for (const QString& bad : {QString(), QStringLiteral("  "), QStringLiteral("<!-- c -->"), QStringLiteral("<a>"),
                               QStringLiteral("<a/><b/>"), QStringLiteral("text")}) {
        SCOPED_TRACE(bad.toStdString());
        EXPECT_THROW(ReindentXMLText(bad), EXmlError);
    }
}

TEST(Xml, RecordedAnswersParse)
{
    for (const char* name : {"vies/valid_2022_env_ns2.xml", "vies/valid_pre2022_soap.xml",
                             "vies/fault_invalid_input_2022.xml"}) {
        SCOPED_TRACE(name);
        const QByteArray bytes = Fixture(QString::fromUtf8(name));
        ASSERT_FALSE(bytes.isEmpty());
        const auto doc = Load(bytes);
        const XmlNode root = doc->DocumentElement();
        EXPECT_EQ(root.LocalName(), QStringLiteral("Envelope"));
        EXPECT_EQ(root.NamespaceURI(), QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/"));
        // The minimal form of the root is what gets re-indented, the same path the search round
        // trip below takes.
        const QString indented = ReindentXMLText(QString::fromUtf8(root.GetOuterXMLCanonical(CanonicalMode::xcmMinCanon)));
        // Indenting already indented text must return it unchanged, or each save would shift the
        // layout.
        EXPECT_EQ(ReindentXMLText(indented), indented);  // re-indenting is stable
    }
}

// A recorded search answer goes through the steps the answer handling takes: lines in the
// code page, the envelope's lines joined as UTF-8, parsed, the result text back to bytes
// in the code page and parsed again; the letters come out as the service sent them.
TEST(Xml, RecordedSearchAnswerSurvivesTheCodePageRoundTrip)
{
    const QStringList lines = SplitIntoLines(Fixture(QStringLiteral("bir/dane_szukaj_typ_lp.bin")));
    QByteArray envelope;
    bool taking = false;
    // Lines are appended without separators from the first line containing the opening tag onward;
    // the closing line is appended before the check, so it is included before the loop stops.
    for (const QString& line : lines) {
        taking = taking || line.contains(QStringLiteral("<s:Envelope"));
        if (taking)
            envelope += line.toUtf8();
        if (line.contains(QStringLiteral("</s:Envelope")))
            break;
    }
    ASSERT_FALSE(envelope.isEmpty());
    EXPECT_TRUE(ReindentXMLText(QString::fromUtf8(envelope)).startsWith(QStringLiteral("<s:Envelope")));

    const auto doc = XmlDocument::LoadFromBytes(envelope);
    const XmlNode result = doc->DocumentElement()
                               .FindNode(QStringLiteral("s:Body"))
                               .FindNode(QStringLiteral("DaneSzukajResponse"))
                               .FindNode(QStringLiteral("DaneSzukajResult"));
    ASSERT_FALSE(result.IsNull());
    // The result text is an escaped document; EncodeAnsi turns it back into code-page bytes, and
    // the inner document is parsed from those.
    const auto inner = XmlDocument::LoadFromBytes(EncodeAnsi(result.XMLElementText()));
    const XmlNode dane = inner->DocumentElement().FindNode(QStringLiteral("dane"));
    EXPECT_EQ(dane.FindNode(QStringLiteral("Nazwa")).XMLElementText(),
              QStringLiteral("AGENCJA NIERUCHOMOŚCI ROLNYCH ODDZIAŁ TERENOWY W RZESZOWIE"));
    EXPECT_EQ(dane.FindNode(QStringLiteral("Miejscowosc")).XMLElementText(), QStringLiteral("Rzeszów"));
    const QString shown = ReindentXMLText(QString::fromUtf8(inner->DocumentElement().GetOuterXMLCanonical(CanonicalMode::xcmMinCanon)));
    // Four spaces put Miejscowosc two levels down: root, then dane, then the element.
    EXPECT_TRUE(shown.contains(QStringLiteral("\n    <Miejscowosc>Rzeszów</Miejscowosc>\n"))) << shown.toStdString();
}
