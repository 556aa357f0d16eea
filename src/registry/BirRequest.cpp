/*
 * Builds the SOAP 1.2 request texts for the five BIR operations from a fixed table of data for
 * each operation. BirOperationByNumber finds a table row by its number. BirRequestText takes that
 * row's namespace and action, builds the operation's body from nested Element calls, and adds a
 * WS-Addressing header whose To is kBirTestServiceAddress. The three name lists are function-local
 * statics, built on their first call and returned by reference. NazwaRaportu picks one of two
 * selected report names by unit type.
 */
#include "registry/BirRequest.h"

#include "registry/frm_Main.h"

namespace {

// Bound to the ns prefix in the requests of four operations, all but GetValue, which uses kNsBir
// below.
const QString kNsPubl = QStringLiteral("http://CIS/BIR/PUBL/2014/07");
const QString kNsBir = QStringLiteral("http://CIS/BIR/2014/07");
const QString kSoap12Envelope = QStringLiteral("http://www.w3.org/2003/05/soap-envelope");
const QString kWsAddressing = QStringLiteral("http://www.w3.org/2005/08/addressing");
// Bound to the dat prefix only in the DaneSzukaj request, whose Nip element is the one body
// element written with dat:.
const QString kDataContract = QStringLiteral("http://CIS/BIR/PUBL/2014/07/DataContract");

// One row per operation. The rows are found by a linear search on number that returns the first
// match, so each number must appear only once.
const BirOperationInfo kOperations[] = {
    {birZaloguj, QStringLiteral("Zaloguj"), QStringLiteral("*** Zaloguj ***"),
     QStringLiteral("Request_Zaloguj.xml"), QStringLiteral("Response_Zaloguj.txt"),
     QStringLiteral("ZalogujResponse"), QStringLiteral("ZalogujResult"), kNsPubl,
     QStringLiteral("http://CIS/BIR/PUBL/2014/07/IUslugaBIRzewnPubl/Zaloguj")},
    {birWyloguj, QStringLiteral("Wyloguj"), QStringLiteral("*** Wyloguj ***"),
     QStringLiteral("Request_Wyloguj.xml"), QStringLiteral("Response_Wyloguj.txt"),
     QStringLiteral("WylogujResponse"), QStringLiteral("WylogujResult"), kNsPubl,
     QStringLiteral("http://CIS/BIR/PUBL/2014/07/IUslugaBIRzewnPubl/Wyloguj")},
    {birGetValue, QStringLiteral("GetValue"), QStringLiteral("*** GetValue ***"),
     QStringLiteral("Request_GetStatus.xml"), QStringLiteral("Response_GetStatus.txt"),
     QStringLiteral("GetValueResponse"), QStringLiteral("GetValueResult"), kNsBir,
     QStringLiteral("http://CIS/BIR/2014/07/IUslugaBIR/GetValue")},
    {birDaneSzukaj, QStringLiteral("DaneSzukaj"), QStringLiteral("*** SzukajDane ***"),
     QStringLiteral("Request_SzukajDane.xml"), QStringLiteral("Response_SzukajDane.txt"),
     QStringLiteral("DaneSzukajResponse"), QStringLiteral("DaneSzukajResult"), kNsPubl,
     QStringLiteral("http://CIS/BIR/PUBL/2014/07/IUslugaBIRzewnPubl/DaneSzukaj")},
    {birDanePobierzPelnyRaport, QStringLiteral("DanePobierzPelnyRaport"),
     QStringLiteral("*** Raport ***"), QStringLiteral("Request_DaneSzczegolowe.xml"),
     QStringLiteral("Response_DaneSzczegolowe.txt"),
     QStringLiteral("DanePobierzPelnyRaportResponse"),
     QStringLiteral("DanePobierzPelnyRaportResult"), kNsPubl,
     QStringLiteral("http://CIS/BIR/PUBL/2014/07/IUslugaBIRzewnPubl/DanePobierzPelnyRaport")},
};

// The leading space lets the result follow an element name directly. For example,
// Attribute("xmlns:ns", "x") gives ` xmlns:ns="x"`. The value is inserted as given, without
// escaping.
QString Attribute(const QString& name, const QString& value)
{
    return QLatin1Char(' ') + name + QStringLiteral("=\"") + value + QLatin1Char('"');
}

// Element("a", "b") gives "<a>b</a>". The content goes in as given, so nested calls compose the
// body and any markup characters in it pass straight through.
QString Element(const QString& name, const QString& content)
{
    return QLatin1Char('<') + name + QLatin1Char('>') + content + QStringLiteral("</") + name +
           QLatin1Char('>');
}

}  // namespace

// The returned pointer points into a static array, so it stays valid for the rest of the program.
const BirOperationInfo* BirOperationByNumber(int number)
{
    for (const auto& op : kOperations)
        if (op.number == number)
            return &op;
    return nullptr;
}

const QStringList& BirParameterNames()
{
    // The order is the pick list's order: the window builds ed_NazwaParametru from it with index 3
    // (StatusSesji) as the default, and the stored ItemIndex refers to these positions.
    static const QStringList names = {
        QStringLiteral("StanDanych"),   QStringLiteral("KomunikatKod"),
        QStringLiteral("KomunikatTresc"), QStringLiteral("StatusSesji"),
        QStringLiteral("StatusUslugi"), QStringLiteral("KomunikatUslugi"),
    };
    return names;
}

const QStringList& BirReportNamesF()
{
    // Positions here are the ed_pNazwaRaportu_F item indexes. The window's default index 1 selects
    // PublDaneRaportDzialalnoscFizycznejCeidg.
    static const QStringList names = {
        QStringLiteral("PublDaneRaportFizycznaOsoba"),
        QStringLiteral("PublDaneRaportDzialalnoscFizycznejCeidg"),
        QStringLiteral("PublDaneRaportDzialalnoscFizycznejRolnicza"),
        QStringLiteral("PublDaneRaportDzialalnoscFizycznejPozostala"),
        QStringLiteral("PublDaneRaportDzialalnoscFizycznejWKrupgn"),
        QStringLiteral("PublDaneRaportLokalneFizycznej"),
        QStringLiteral("PublDaneRaportLokalnaFizycznej"),
        QStringLiteral("PublDaneRaportDzialalnosciFizycznej"),
        QStringLiteral("PublDaneRaportDzialalnosciLokalnejFizycznej"),
        QStringLiteral("PublDaneRaportTypJednostki"),
    };
    return names;
}

const QStringList& BirReportNamesP()
{
    // Positions here are the ed_pNazwaRaportu_P item indexes. The window's default index 0 selects
    // PublDaneRaportPrawna.
    static const QStringList names = {
        QStringLiteral("PublDaneRaportPrawna"),
        QStringLiteral("PublDaneRaportDzialalnosciPrawnej"),
        QStringLiteral("PublDaneRaportLokalnePrawnej"),
        QStringLiteral("PublDaneRaportLokalnaPrawnej"),
        QStringLiteral("PublDaneRaportDzialalnosciLokalnejPrawnej"),
        QStringLiteral("PublDaneRaportWspolnicyPrawnej"),
        QStringLiteral("PublDaneRaportTypJednostki"),
    };
    return names;
}

QString NazwaRaportu(const QString& typJednostki, const QString& selectedF,
                     const QString& selectedP)
{
    // The comparison is exact and case-sensitive. "LP" returns selectedP, while "f", " F" or an
    // empty type falls through to the last return.
    if (typJednostki == QLatin1String("F") || typJednostki == QLatin1String("LF"))
        return selectedF;
    if (typJednostki == QLatin1String("P") || typJednostki == QLatin1String("LP"))
        return selectedP;
    return QStringLiteral("PublDaneRaportTypJednostki");
}

QString BirRequestText(int operation, const QString& value, const QString& reportName)
{
    // An unknown operation number gives an empty text. For each number in the table, the switch
    // below has a case, so body is filled.
    const BirOperationInfo* op = BirOperationByNumber(operation);
    if (!op)
        return {};

    QString body;
    switch (operation) {
    case birZaloguj:
        body = Element(QStringLiteral("ns:Zaloguj"),
                       Element(QStringLiteral("ns:pKluczUzytkownika"), value));
        break;
    case birWyloguj:
        body = Element(QStringLiteral("ns:Wyloguj"),
                       Element(QStringLiteral("ns:pIdentyfikatorSesji"), value));
        break;
    case birGetValue:
        body = Element(QStringLiteral("ns:GetValue"),
                       Element(QStringLiteral("ns:pNazwaParametru"), value));
        break;
    case birDaneSzukaj:
        body = Element(QStringLiteral("ns:DaneSzukaj"),
                       Element(QStringLiteral("ns:pParametryWyszukiwania"),
                               Element(QStringLiteral("dat:Nip"), value)));
        break;
    case birDanePobierzPelnyRaport:
        body = Element(QStringLiteral("ns:DanePobierzPelnyRaport"),
                       Element(QStringLiteral("ns:pRegon"), value) +
                           Element(QStringLiteral("ns:pNazwaRaportu"), reportName));
        break;
    }

    // All of the text is one line with nothing between the elements. The root declares soap and
    // ns, and declares dat only for the search, the one body that uses that prefix.
    QString text = QStringLiteral("<soap:Envelope") + Attribute(QStringLiteral("xmlns:soap"), kSoap12Envelope) +
                   Attribute(QStringLiteral("xmlns:ns"), op->ns);
    if (operation == birDaneSzukaj)
        text += Attribute(QStringLiteral("xmlns:dat"), kDataContract);
    text += QLatin1Char('>');
    text += QStringLiteral("<soap:Header") + Attribute(QStringLiteral("xmlns:wsa"), kWsAddressing) +
            QLatin1Char('>');
    // wsa:To is always the test address, whatever URL WykonajBIR later takes from ed_Usluga for
    // the actual send.
    text += Element(QStringLiteral("wsa:To"), kBirTestServiceAddress);
    text += Element(QStringLiteral("wsa:Action"), op->action);
    text += QStringLiteral("</soap:Header><soap:Body>");
    text += body;
    text += QStringLiteral("</soap:Body></soap:Envelope>");
    return text;
}
