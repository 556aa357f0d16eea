// The request texts of the five BIR operations and the report-name rule.

#include <gtest/gtest.h>

#include "registry/BirRequest.h"

namespace {

// kHead stops inside the xmlns:ns attribute value. Each case then supplies the namespace, the
// closing quote and bracket, and for operation 4 a second xmlns:dat declaration.
const char* const kHead =
    "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\" xmlns:ns=\"";
// kHeader carries the fixed wsa:To address for every operation and stops right after the opening
// wsa:Action tag, so the action text follows directly.
const char* const kHeader =
    "<soap:Header xmlns:wsa=\"http://www.w3.org/2005/08/addressing\">"
    "<wsa:To>https://wyszukiwarkaregontest.stat.gov.pl/wsBIR/UslugaBIRzewnPubl.svc</wsa:To>"
    "<wsa:Action>";

// operation is the number passed to BirRequestText, and value and reportName are its other two
// arguments. reportName stays a null QString for operations 1 to 4, which send no report name.
struct RequestCase {
    int operation;
    QString value;
    QString reportName;
    QString expected;
};

// Joins the pieces with no separators and no line breaks. For example, Frame("X\">", "A", "B")
// yields the head, X">, the header, then
// A</wsa:Action></soap:Header><soap:Body>B</soap:Body></soap:Envelope>.
QString Frame(const QString& nsAndMore, const QString& action, const QString& body)
{
    return QString::fromUtf8(kHead) + nsAndMore + QString::fromUtf8(kHeader) + action +
           QStringLiteral("</wsa:Action></soap:Header><soap:Body>") + body +
           QStringLiteral("</soap:Body></soap:Envelope>");
}

TEST(BirRequest, TextsAreOneLineInTheFixedFrameWithValuesUnchanged)
{
    const QString publ = QStringLiteral("http://CIS/BIR/PUBL/2014/07");
    // The operation name is appended after the final slash, as in …/IUslugaBIRzewnPubl/Zaloguj.
    // Operation 3 uses the other namespace, whose action path has no PUBL part.
    const QString publAction = QStringLiteral("http://CIS/BIR/PUBL/2014/07/IUslugaBIRzewnPubl/");
    const RequestCase cases[] = {
        {1, QStringLiteral("qrtuv80716qrtuv80716"), {},
         Frame(publ + QStringLiteral("\">"), publAction + QStringLiteral("Zaloguj"),
               QStringLiteral("<ns:Zaloguj><ns:pKluczUzytkownika>qrtuv80716qrtuv80716"
                              "</ns:pKluczUzytkownika></ns:Zaloguj>"))},
        // An empty key is sent as an empty element.
        {1, QString(), {},
         Frame(publ + QStringLiteral("\">"), publAction + QStringLiteral("Zaloguj"),
               QStringLiteral("<ns:Zaloguj><ns:pKluczUzytkownika></ns:pKluczUzytkownika></ns:Zaloguj>"))},
        {2, QStringLiteral("856hn4vd246c5kcwv4cd"), {},
         Frame(publ + QStringLiteral("\">"), publAction + QStringLiteral("Wyloguj"),
               QStringLiteral("<ns:Wyloguj><ns:pIdentyfikatorSesji>856hn4vd246c5kcwv4cd"
                              "</ns:pIdentyfikatorSesji></ns:Wyloguj>"))},
        {3, QStringLiteral("StatusSesji"), {},
         Frame(QStringLiteral("http://CIS/BIR/2014/07\">"),
               QStringLiteral("http://CIS/BIR/2014/07/IUslugaBIR/GetValue"),
               QStringLiteral("<ns:GetValue><ns:pNazwaParametru>StatusSesji</ns:pNazwaParametru>"
                              "</ns:GetValue>"))},
        {4, QStringLiteral("5170359458"), {},
         Frame(publ + QStringLiteral("\" xmlns:dat=\"http://CIS/BIR/PUBL/2014/07/DataContract\">"),
               publAction + QStringLiteral("DaneSzukaj"),
               QStringLiteral("<ns:DaneSzukaj><ns:pParametryWyszukiwania><dat:Nip>5170359458</dat:Nip>"
                              "</ns:pParametryWyszukiwania></ns:DaneSzukaj>"))},
        // A REGON with a trailing blank goes in as typed; nothing is escaped either.
        {5, QStringLiteral("18085317 "), QStringLiteral("PublDaneRaportPrawna"),
         Frame(publ + QStringLiteral("\">"), publAction + QStringLiteral("DanePobierzPelnyRaport"),
               QStringLiteral("<ns:DanePobierzPelnyRaport><ns:pRegon>18085317 </ns:pRegon>"
                              "<ns:pNazwaRaportu>PublDaneRaportPrawna</ns:pNazwaRaportu>"
                              "</ns:DanePobierzPelnyRaport>"))},
        {2, QStringLiteral("a&amp;b<"), {},
         Frame(publ + QStringLiteral("\">"), publAction + QStringLiteral("Wyloguj"),
               QStringLiteral("<ns:Wyloguj><ns:pIdentyfikatorSesji>a&amp;b<"
                              "</ns:pIdentyfikatorSesji></ns:Wyloguj>"))},
    };
    // SCOPED_TRACE labels a failure with that case's expected text. Comparing as std::string lets
    // gtest print both texts in full.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        const QString text = BirRequestText(c.operation, c.value, c.reportName);
        EXPECT_EQ(text.toStdString(), c.expected.toStdString());
        // Each text must be a single line, with neither CR nor LF anywhere in it.
        EXPECT_FALSE(text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r')));
    }
}

TEST(BirRequest, UnknownOperationGivesNoText)
{
    // Only numbers 1 to 5 name operations, so 0 and 6 find nothing. BirRequestText then returns an
    // empty text instead of a partial envelope.
    EXPECT_EQ(BirOperationByNumber(0), nullptr);
    EXPECT_EQ(BirOperationByNumber(6), nullptr);
    EXPECT_TRUE(BirRequestText(6, QStringLiteral("x")).isEmpty());
}

TEST(BirRequest, NazwaRaportuComparesTheUnitTypeExactly)
{
    // f and p are the report names handed in. NazwaRaportu returns f only for exactly "F" or "LF",
    // p only for exactly "P" or "LP", and the fixed PublDaneRaportTypJednostki for anything else.
    // This includes lowercase, padded, empty and reversed codes.
    const QString f = QStringLiteral("PublDaneRaportLokalnaFizycznej");
    const QString p = QStringLiteral("PublDaneRaportWspolnicyPrawnej");
    const QString fallback = QStringLiteral("PublDaneRaportTypJednostki");
    const struct {
        const char* typ;
        QString expected;
    } cases[] = {
        {"F", f},        {"LF", f},        {"P", p},        {"LP", p},
        {"f", fallback}, {"lp", fallback}, {" F", fallback}, {"P ", fallback},
        {"", fallback},  {"FL", fallback}, {"PL", fallback}, {"?", fallback},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typ);
        // Each unit type is converted from UTF-8 before the call. The trace names the failing
        // code.
        EXPECT_EQ(NazwaRaportu(QString::fromUtf8(c.typ), f, p), c.expected);
    }
}

}  // namespace
