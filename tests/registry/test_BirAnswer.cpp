// The answer side of the BIR operations without a window: cutting the envelope out of
// the lines of a body, the walk to the result, the unwrapped result documents, the search
// fields, and answers that try to reach files or the network through entities.

#include <gtest/gtest.h>

#include <QDir>

#include "platform/Xml.h"
#include "registry/BirAnswer.h"
#include "registry/BirRequest.h"
#include "support/BirService.h"
#include "support/LoopbackServer.h"
#include "support/TestFiles.h"

namespace {

// Collects the log entries passed to the callback, the outcome, and the message of any exception;
// error stays empty when nothing was thrown.
struct Handled {
    QStringList entries;
    BirAnswerOutcome outcome;
    QString error;  // the message of an error raised on the way
};

// Catching the Exception base keeps the entries logged before an error; the outcome then stays
// default-constructed.
Handled Handle(int operation, const QByteArray& body)
{
    Handled h;
    try {
        h.outcome = HandleBirAnswer(operation, body, [&](const QString& e) { h.entries << e; });
    } catch (const Exception& e) {
        h.error = e.Message();
    }
    return h;
}

// Puts the result content into the envelope for that operation, then wraps the envelope as a
// multipart body.
QByteArray Body(int operation, const QByteArray& resultContent)
{
    return BirService::MultipartBody(BirService::ResultEnvelope(operation, resultContent));
}

// A search result document, escaped as the service writes it.
QByteArray SearchBody(const QByteArray& document)
{
    return Body(birDaneSzukaj, BirService::EscapedDocument(document));
}

TEST(CutEnvelope, TakesWholeLinesFromTheOpeningToTheClosingLine)
{
    const struct {
        const char* name;
        QStringList lines;
        QString expected;
    } cases[] = {
        {"one line between part headers",
         {"--b", "Content-Type: x", "", "<s:Envelope>a</s:Envelope>", "--b--"},
         "<s:Envelope>a</s:Envelope>"},
        {"several lines joined without breaks",
         {"--b", "<s:Envelope><x>1", "  2</x>", "</s:Envelope>", "--b--"},
         "<s:Envelope><x>1  2</x></s:Envelope>"},
        {"text around the tags stays", {"head<s:Envelope>", "</s:Envelope>tail", "after"},
         "head<s:Envelope></s:Envelope>tail"},
        {"closing line first ends the scan", {"</s:Envelope>", "<s:Envelope></s:Envelope>"}, ""},
        {"no closing line takes every line to the end", {"x", "<s:Envelope>", "a", "b"},
         "<s:Envelope>ab"},
        {"both tags on one line, taken alone", {"<s:Envelope/></s:Envelope>", "more"},
         "<s:Envelope/></s:Envelope>"},
        {"case-sensitive", {"<S:Envelope></S:Envelope>", "<soap:Envelope/>"}, ""},
        {"no lines", {}, ""},
    };
    // CutEnvelope starts at the first line containing "<s:Envelope" and stops after the first line
    // containing "</s:Envelope", joining whole lines without breaks; a closing line seen before
    // any opening ends the scan with nothing.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CutEnvelope(c.lines), c.expected.toUtf8());
    }
    // Characters beyond ASCII are written as UTF-8.
    EXPECT_EQ(CutEnvelope({QStringLiteral("<s:Envelope>Ăł</s:Envelope>")}),
              QByteArray("<s:Envelope>\xC4\x82\xC5\x82</s:Envelope>"));
}

TEST(BirAnswer, RecordedAnswersGiveTheirOutcomesAndEntries)
{
    const struct {
        const char* fixture;
        int operation;
        BirAnswerOutcome::Kind kind;
        // Three entries mean the walk stopped at the envelope; five mean a result document was
        // unwrapped and logged as well, as for the search and report answers.
        int entries;  // body, "... <Envelope> ...", envelope (+ "... <Result.xml> ...", document)
    } cases[] = {
        {"bir/zaloguj.bin", birZaloguj, BirAnswerOutcome::OpenSession, 3},
        {"bir/zaloguj_zly_klucz.bin", birZaloguj, BirAnswerOutcome::OpenSession, 3},
        {"bir/wyloguj.bin", birWyloguj, BirAnswerOutcome::CloseSession, 3},
        {"bir/getvalue_statussesji.bin", birGetValue, BirAnswerOutcome::None, 3},
        {"bir/dane_szukaj_typ_p.bin", birDaneSzukaj, BirAnswerOutcome::FillSearch, 5},
        {"bir/dane_szukaj_typ_lp.bin", birDaneSzukaj, BirAnswerOutcome::FillSearch, 5},
        {"bir/dane_szukaj_nie_znaleziono.bin", birDaneSzukaj, BirAnswerOutcome::FillSearch, 5},
        {"bir/dane_szukaj_sesja_wygasla.bin", birDaneSzukaj, BirAnswerOutcome::None, 3},
        {"bir/pelny_raport_typ_p.bin", birDanePobierzPelnyRaport, BirAnswerOutcome::None, 5},
        {"bir/pelny_raport_typ_lp.bin", birDanePobierzPelnyRaport, BirAnswerOutcome::None, 5},
        // An answer read as another operation's finds no response element.
        {"bir/zaloguj.bin", birWyloguj, BirAnswerOutcome::None, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        const QByteArray body = Fixture(QString::fromUtf8(c.fixture));
        ASSERT_FALSE(body.isEmpty());
        const Handled h = Handle(c.operation, body);
        EXPECT_EQ(h.error, QString());
        EXPECT_EQ(h.outcome.kind, c.kind);
        ASSERT_EQ(h.entries.size(), c.entries) << h.entries.join(QLatin1Char('|')).toStdString();
        // The first entry is the whole body decoded as UTF-8.
        EXPECT_EQ(h.entries[0], QString::fromUtf8(body));
        EXPECT_EQ(h.entries[1], QStringLiteral("... <Envelope> ..."));
        EXPECT_TRUE(h.entries[2].startsWith(QStringLiteral("<s:Envelope")));
        if (c.entries == 5) {
            EXPECT_EQ(h.entries[3], QStringLiteral("... <Result.xml> ..."));
        }
    }
    // A wrong key still counts as an open session, but its session id is empty.
    EXPECT_EQ(Handle(birZaloguj, Fixture(QStringLiteral("bir/zaloguj.bin"))).outcome.sessionId,
              QStringLiteral("856hn4vd246c5kcwv4cd"));
    EXPECT_EQ(Handle(birZaloguj, Fixture(QStringLiteral("bir/zaloguj_zly_klucz.bin"))).outcome.sessionId,
              QString());
}

TEST(BirAnswer, PolishLettersArePairsInTheEnvelopeAndRightInTheResult)
{
    const Handled h = Handle(birDaneSzukaj, Fixture(QStringLiteral("bir/dane_szukaj_typ_lp.bin")));
    ASSERT_EQ(h.entries.size(), 5);
    // U+015A (Ś) is sent as C5 9A; read byte by byte in Windows-1250 it shows as "Ĺš".
    EXPECT_TRUE(h.entries[2].contains(QStringLiteral("NIERUCHOMOĹšCI")));
    EXPECT_FALSE(h.entries[2].contains(QStringLiteral("NIERUCHOMOŚCI")));
    EXPECT_TRUE(h.entries[4].contains(QStringLiteral("<Nazwa>AGENCJA NIERUCHOMOŚCI ROLNYCH ODDZIAŁ "
                                                     "TERENOWY W RZESZOWIE</Nazwa>")));
    const QStringList expected = {
        QStringLiteral("01034470800689"), QStringLiteral("AGENCJA NIERUCHOMOŚCI ROLNYCH ODDZIAŁ TERENOWY W RZESZOWIE"),
        QStringLiteral("PODKARPACKIE"),   QStringLiteral("m. Rzeszów"),
        QStringLiteral("M. Rzeszów"),     QStringLiteral("Rzeszów"),
        QStringLiteral("35-001"),         QStringLiteral("ul. Test-Wilcza"),
        QStringLiteral("LP"),             QStringLiteral("6"),
    };
    // The ten fields follow the order of BirSearchElements.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(h.outcome.fields[i], expected[i]) << i;
    EXPECT_TRUE(h.outcome.typFound);
}

TEST(BirAnswer, SearchFieldsTakeTheFirstDaneAndMarkMissingElements)
{
    const struct {
        const char* name;
        QByteArray document;
        QStringList fields;
        bool typFound;
    } cases[] = {
        {"some children missing, one empty, text untrimmed",
         "<root><dane><Regon>123</Regon><Nazwa> A  B </Nazwa><Powiat/><Typ>LF</Typ>"
         "<Inne>x</Inne></dane></root>",
         {"123", " A  B ", "?", "", "?", "?", "?", "?", "LF", "?"},
         true},
        {"Typ missing", "<a><dane><Regon>1</Regon></dane></a>",
         {"1", "?", "?", "?", "?", "?", "?", "?", "?", "?"},
         false},
        {"only the first dane, only direct children",
         "<root><x><Regon>0</Regon></x><dane><s><Regon>9</Regon></s><Typ>P</Typ></dane>"
         "<dane><Regon>2</Regon></dane></root>",
         {"?", "?", "?", "?", "?", "?", "?", "?", "P", "?"},
         true},
        {"escaped text and CDATA", "<root><dane><Nazwa>A &amp; B<![CDATA[ <C>]]></Nazwa></dane></root>",
         {"?", "A & B <C>", "?", "?", "?", "?", "?", "?", "?", "?"},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Handled h = Handle(birDaneSzukaj, SearchBody(c.document));
        ASSERT_EQ(h.error, QString());
        ASSERT_EQ(h.outcome.kind, BirAnswerOutcome::FillSearch);
        // A missing element gives "?", an empty one gives "". Only direct children of the first
        // dane count, so Regon inside x or inside s is ignored, and so is the second dane.
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(h.outcome.fields[i], c.fields[i]) << BirSearchElements()[i].toStdString();
        // typFound follows whether a Typ element exists, not its text.
        EXPECT_EQ(h.outcome.typFound, c.typFound);
    }
}

TEST(BirAnswer, SilentEndsKeepEverythingAsItWas)
{
    const QByteArray envelopeLine = BirService::ResultEnvelope(birZaloguj, "sid");
    const struct {
        const char* name;
        int operation;
        QByteArray body;
        // The expected entry counts show where each answer stopped: 1 means no envelope was cut, 3
        // that the walk through the envelope failed, 4 that the result had no element, 5 that no
        // dane was found.
        int entries;
    } cases[] = {
        {"no envelope line", birZaloguj, BirService::MultipartBody("<html>busy</html>"), 1},
        {"closing line first", birZaloguj,
         "</s:Envelope>\r\n" + BirService::MultipartBody(envelopeLine), 1},
        {"NUL before the envelope", birZaloguj,
         QByteArray("\r\n--b\r\n\0\r\n", 10) + envelopeLine + "\r\n", 1},
        {"no s:Body", birZaloguj,
         BirService::MultipartBody(QByteArray(envelopeLine).replace("s:Body", "s:Bod")), 3},
        {"response element with a prefix", birZaloguj,
         BirService::MultipartBody(QByteArray(envelopeLine)
                                       .replace("<ZalogujResponse ", "<p:ZalogujResponse xmlns:p=\"u\" ")
                                       .replace("</ZalogujResponse>", "</p:ZalogujResponse>")),
         3},
        {"no result element", birZaloguj,
         BirService::MultipartBody(QByteArray(envelopeLine).replace("ZalogujResult", "ZalogujWynik")), 3},
        {"empty search result", birDaneSzukaj, Body(birDaneSzukaj, ""), 3},
        {"search result without an element", birDaneSzukaj, SearchBody("<!-- nic -->"), 4},
        {"search result without dane", birDaneSzukaj, SearchBody("<root><danee/></root>"), 5},
        {"empty report", birDanePobierzPelnyRaport, Body(birDanePobierzPelnyRaport, ""), 3},
        {"log-out not exactly true", birWyloguj, Body(birWyloguj, " true"), 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Handled h = Handle(c.operation, c.body);
        EXPECT_EQ(h.error, QString());
        EXPECT_EQ(h.outcome.kind, BirAnswerOutcome::None);
        EXPECT_EQ(h.entries.size(), c.entries) << h.entries.join(QLatin1Char('|')).toStdString();
    }
}

TEST(BirAnswer, BodyThatIsNotUtf8IsLoggedEmptyButStillActedOn)
{
    QByteArray body = Fixture(QStringLiteral("bir/zaloguj.bin"));
    // These bytes are not valid UTF-8, so the body entry decodes to an empty string, while the
    // envelope is still cut from the raw lines.
    body.prepend("\x80\xC3\x28");  // a stray continuation byte and a broken pair
    const Handled h = Handle(birZaloguj, body);
    ASSERT_EQ(h.entries.size(), 3);
    EXPECT_EQ(h.entries[0], QString());
    EXPECT_EQ(h.outcome.kind, BirAnswerOutcome::OpenSession);
    EXPECT_EQ(h.outcome.sessionId, QStringLiteral("856hn4vd246c5kcwv4cd"));
}

TEST(BirAnswer, LineBreaksInsideTheEnvelopeDisappear)
{
    const Handled h = Handle(birZaloguj, Body(birZaloguj, "abc\r\ndef\nghi"));
    EXPECT_EQ(h.outcome.kind, BirAnswerOutcome::OpenSession);
    // The envelope's lines are joined without breaks, so a session id split over three lines comes
    // out as "abcdefghi".
    EXPECT_EQ(h.outcome.sessionId, QStringLiteral("abcdefghi"));
}

TEST(BirAnswer, RefusedTextRaisesAfterTheEntriesSoFar)
{
    // A part header on the envelope's line: the whole line is taken and refused.
    const Handled header = Handle(
        birZaloguj, BirService::MultipartBodyHeaderOnPartLine(BirService::ResultEnvelope(birZaloguj, "x")));
    EXPECT_NE(header.error, QString());
    // The error is raised before the envelope is logged, so only the body and the marker entry
    // remain.
    ASSERT_EQ(header.entries.size(), 2);
    EXPECT_EQ(header.entries[1], QStringLiteral("... <Envelope> ..."));
    EXPECT_EQ(header.outcome.kind, BirAnswerOutcome::None);

    // A result text that is no XML document: refused after the envelope was logged.
    const Handled result = Handle(birDaneSzukaj, Body(birDaneSzukaj, "to nie jest XML"));
    EXPECT_NE(result.error, QString());
    // Here the envelope was logged before the result text failed to parse, so three entries
    // remain.
    EXPECT_EQ(result.entries.size(), 3);
}

TEST(BirAnswer, ReportIsCanonicalAndSearchKeepsItsForm)
{
    const QByteArray document = "<root><dane b=\"2\" a=\"1\"><Regon>1</Regon></dane></root>";
    const Handled report = Handle(birDanePobierzPelnyRaport,
                                  Body(birDanePobierzPelnyRaport, BirService::EscapedDocument(document)));
    ASSERT_EQ(report.entries.size(), 5);
    // The report is logged in canonical form with sorted attributes, while the search document
    // keeps the order as written.
    EXPECT_TRUE(report.entries[4].contains(QStringLiteral("<dane a=\"1\" b=\"2\">")));

    const Handled search = Handle(birDaneSzukaj, SearchBody(document));
    ASSERT_EQ(search.entries.size(), 5);
    EXPECT_TRUE(search.entries[4].contains(QStringLiteral("<dane b=\"2\" a=\"1\">")));
}

// Answers that try to read a local file or reach a server through entities: nothing is
// read or fetched, and an entity bomb stays small.
TEST(BirAnswer, EntitiesNeverReadFilesOrTheNetworkAndDoNotExplode)
{
    TempDir dir;
    const QString secretFile = dir.file(QStringLiteral("secret.txt"));
    WriteFileBytes(secretFile, "TAJNE-42");
    LoopbackServer bait;
    const QByteArray fileUrl = "file://" + secretFile.toUtf8();
    const QByteArray netUrl = bait.url(QStringLiteral("/dtd")).toUtf8();

    // a is 10 characters and each of the nine later letters holds ten references to the one
    // before, so j would expand to 10^10 characters.
    QByteArray bomb = "<!DOCTYPE root [<!ENTITY a \"aaaaaaaaaa\">";
    for (char c = 'b'; c <= 'j'; ++c) {
        const QByteArray previous = QByteArray("&") + char(c - 1) + ";";
        bomb += QByteArray("<!ENTITY ") + c + " \"" + previous.repeated(10) + "\">";
    }
    bomb += "]><root><dane><Nazwa>&j;</Nazwa></dane></root>";

    const struct {
        const char* name;
        int operation;
        QByteArray body;
    } cases[] = {
        {"external entity in the envelope", birZaloguj,
         BirService::MultipartBody("<!DOCTYPE s:Envelope [<!ENTITY x SYSTEM \"" + fileUrl + "\">]>" +
                                   BirService::ResultEnvelope(birZaloguj, "&x;"))},
        {"external DTD from the network", birZaloguj,
         BirService::MultipartBody("<!DOCTYPE s:Envelope SYSTEM \"" + netUrl + "\">" +
                                   BirService::ResultEnvelope(birZaloguj, "&x;"))},
        {"external entity in the result document", birDaneSzukaj,
         SearchBody("<!DOCTYPE root [<!ENTITY x SYSTEM \"" + fileUrl + "\"><!ENTITY y SYSTEM \"" +
                    netUrl + "\">]><root><dane><Nazwa>&x;&y;</Nazwa></dane></root>")},
        {"entity bomb in the result document", birDaneSzukaj, SearchBody(bomb)},
        {"entity bomb in the report", birDanePobierzPelnyRaport,
         Body(birDanePobierzPelnyRaport, BirService::EscapedDocument(bomb))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Handled h = Handle(c.operation, c.body);
        qint64 logged = 0;
        for (const QString& e : h.entries) {
            logged += e.size();
            EXPECT_FALSE(e.contains(QStringLiteral("TAJNE-42")));
        }
        // The logged total and every field must stay small, which shows the bomb was never
        // expanded.
        EXPECT_LT(logged, 100000);
        EXPECT_FALSE(h.outcome.sessionId.contains(QStringLiteral("TAJNE")));
        for (const QString& f : h.outcome.fields) {
            EXPECT_FALSE(f.contains(QStringLiteral("TAJNE")));
            EXPECT_LT(f.size(), 1000);
        }
    }
    // The loopback server records each request it gets; an empty list means no DTD or entity was
    // fetched over the network.
    EXPECT_TRUE(bait.requests().empty());
}

// Hostile answers and every input that once broke the fuzzer: each runs through all five
// operations to its end or to a clean error, reads no file and stays small.
TEST(BirAnswer, HostileAnswersEndCleanly)
{
    const QDir folder(TestDataPath(QStringLiteral("bir_fuzz")));
    const QStringList names = folder.entryList({QStringLiteral("*.bin")}, QDir::Files, QDir::Name);
    ASSERT_FALSE(names.isEmpty());
    for (const QString& name : names) {
        const QByteArray body = ReadFileBytes(folder.filePath(name));
        // The loop treats the operation constants from birZaloguj to birDanePobierzPelnyRaport as
        // consecutive integers.
        for (int operation = birZaloguj; operation <= birDanePobierzPelnyRaport; ++operation) {
            SCOPED_TRACE(name.toStdString() + " operation " + std::to_string(operation));
            const Handled h = Handle(operation, body);
            qint64 logged = 0;
            for (const QString& e : h.entries) {
                logged += e.size();
                EXPECT_FALSE(e.contains(QStringLiteral("root:x:0:0")));
            }
            // The log may grow with the body, by at most eight times its size plus a fixed margin,
            // but never by an expansion.
            EXPECT_LT(logged, 8 * body.size() + 100000);
            for (const QString& f : h.outcome.fields)
                EXPECT_FALSE(f.contains(QStringLiteral("root:x:0:0")));
        }
    }
}

}  // namespace
