// One VIES check end to end: the window posts through libcurl to a stand-in service on
// 127.0.0.1 and reads its answers, which are the recorded ones of tests/data/vies/ or
// made by the test.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "common/Memo.h"
#include "platform/Text.h"
#include "platform/Xml.h"
#include "support/LoopbackServer.h"
#include "support/RecordingUi.h"
#include "support/TestFiles.h"
#include "support/ViesService.h"
#include "vies/CheckVat.h"
#include "vies/ViesTestSupport.h"
#include "vies/ZizeZEReu.h"

namespace {

// Caption of the application's own message boxes, those of kind App.
const QString kCaption = QStringLiteral("Potwierdzenie numeru VAT (VIES)");
// Start of every box shown when a request fails to go out or to come back; the transport's or the
// parser's message follows it after the CR.
const QString kSendFailed = QStringLiteral("Błąd wysłania zapytania:\r");

QByteArray envelope2022(const QByteArray& bodyContent)
{
    return "<env:Envelope xmlns:env=\"http://schemas.xmlsoap.org/soap/envelope/\"><env:Header/><env:Body>" +
           bodyContent + "</env:Body></env:Envelope>";
}

// Unlike the other test file's helper, this response carries no country code or number, only the
// children passed in.
QByteArray response2022(const QByteArray& children)
{
    return envelope2022("<ns2:checkVatResponse xmlns:ns2=\"urn:ec.europa.eu:taxud:vies:services:checkVat:types\">" +
                        children + "</ns2:checkVatResponse>");
}

// The country code and number that a request carried.
struct SentNumber {
    QString code, number;
};

// The body is parsed as sent, and the elements are found by namespace, so the prefixes used on the
// wire do not matter.
SentNumber parseRequest(const QByteArray& body)
{
    const auto document = XmlDocument::LoadFromBytes(body);
    const XmlNode checkVat = document->DocumentElement()
                                 .FindChildNS(kSoap11EnvelopeNamespace, QStringLiteral("Body"))
                                 .FindChildNS(kCheckVatTypesNamespace, QStringLiteral("checkVat"));
    return {checkVat.FindChildNS(kCheckVatTypesNamespace, QStringLiteral("countryCode")).XMLElementText(),
            checkVat.FindChildNS(kCheckVatTypesNamespace, QStringLiteral("vatNumber")).XMLElementText()};
}

// Every check posts to the local service, because its address replaces the form's ServiceURL.
class ViesCheck : public ::testing::Test {
protected:
    // config is declared before form, so the configuration folder is redirected before the form is
    // built and restored only after the form is destroyed.
    ViesCheck() { form.ServiceURL = service.url(); }

    // What holds after every check, whatever its path.
    void expectSettled(int result)
    {
        EXPECT_EQ(ui.hourglassDepth, 0);
        EXPECT_FALSE(ui.hourglassWhenBoxShown);
        EXPECT_FALSE(form.cb_Odpowiedz->isHidden());
        EXPECT_EQ(form.cb_Odpowiedz->currentIndex(), 1 - result);
        if (result != 1) {
            EXPECT_TRUE(form.Firma.isEmpty());
        }
    }

    // sb_TraceClick flips the trace, so it is clicked only while the trace is off.
    void traceOn()
    {
        if (!form.Trace())
            form.sb_TraceClick();
    }

    OwnConfigDir config;
    RecordingUi ui;
    ViesService service;
    TForm_CheckNIPeu form;
};

}  // namespace

// Every path of an answer: the result, the answer item, the trader, and the box shown
// only when boxes are asked for.
TEST_F(ViesCheck, ResultAnswerItemFirmaAndBoxOnEveryPath)
{
    // The number is passed with a small-letter prefix, blanks and dots, and shows up as written in
    // the box texts.
    const QString code = QStringLiteral("BE");
    const QString nip = QStringLiteral("be 0403.170.701");
    const QString none;
    const QString faultInvalidInput =
        QStringLiteral("Błąd odpowiedzi:\r\n faultcode=env:Server\r\n faultstring=INVALID_INPUT");
    const QString notActive = QStringLiteral("Niestety, numer BE be 0403.170.701 nie jest aktywnym");

    // An empty boxText means no box at all; boxTextIsPrefix is for boxes whose text ends with a
    // parser message that is not compared.
    struct Case {
        const char* what;
        QByteArray body;
        int status;
        int result;
        RecordedBox::Kind kind;
        QString boxText;  // empty: no box at all
        int flags;
        QByteArray firma;
        bool boxTextIsPrefix = false;
    } cases[] = {
        {"registered, today's form", Fixture("vies/valid_2022_env_ns2.xml"), 200, 1, RecordedBox::App,
         QStringLiteral("Tak, numer BE be 0403.170.701 jest aktywny\rDla:\rSA ELECTRABEL\r"
                        "Boulevard Simon Bolivar 36\n1000 Bruxelles"),
         MB_ICONINFORMATION, "SA ELECTRABEL\rBoulevard Simon Bolivar 36\n1000 Bruxelles"},
        {"registered, the older form", Fixture("vies/valid_pre2022_soap.xml"), 200, 1, RecordedBox::App,
         QStringLiteral("Tak, numer BE be 0403.170.701 jest aktywny\rDla:\rPRZYKŁADOWA SPÓŁKA Z O.O.\r"
                        "UL. ŚWIĘTOKRZYSKA 12\n00-916 WARSZAWA"),
         MB_ICONINFORMATION,
         EncodeAnsi(QStringLiteral("PRZYKŁADOWA SPÓŁKA Z O.O.\rUL. ŚWIĘTOKRZYSKA 12\n00-916 WARSZAWA"))},
        {"registered without name and address", response2022("<ns2:valid>true</ns2:valid>"), 200, 1,
         RecordedBox::App, QStringLiteral("Tak, numer BE be 0403.170.701 jest aktywny\rDla:\r"),
         MB_ICONINFORMATION, ""},
        {"not registered", Fixture("vies/invalid_2022_env_ns2.xml"), 200, -1, RecordedBox::App, notActive,
         MB_ICONERROR, ""},
        {"valid TRUE", response2022("<ns2:valid>TRUE</ns2:valid>"), 200, -1, RecordedBox::App, notActive,
         MB_ICONERROR, ""},
        {"valid with a leading blank", response2022("<ns2:valid> true</ns2:valid>"), 200, -1, RecordedBox::App,
         notActive, MB_ICONERROR, ""},
        {"valid 1", response2022("<ns2:valid>1</ns2:valid>"), 200, -1, RecordedBox::App, notActive, MB_ICONERROR,
         ""},
        {"INVALID_INPUT with status 200", Fixture("vies/fault_invalid_input_2022.xml"), 200, -4,
         RecordedBox::Plain, faultInvalidInput, 0, ""},
        {"INVALID_INPUT with status 200, the older form", Fixture("vies/fault_invalid_input_pre2022_soap.xml"), 200,
         -4, RecordedBox::Plain,
         QStringLiteral("Błąd odpowiedzi:\r\n faultcode=soap:Server\r\n faultstring=INVALID_INPUT"), 0, ""},
        {"INVALID_INPUT with status 500, as the live service sends it",
         Fixture("vies/fault_invalid_input_2022.xml"), 500, -2, RecordedBox::Plain, none, 0, ""},
        {"another fault with status 200", Fixture("vies/fault_ms_unavailable_2022.xml"), 200, -2,
         RecordedBox::Plain, QStringLiteral("Błąd odpowiedzi:\r\n faultcode=env:Server\r\n faultstring=MS_UNAVAILABLE"),
         0, ""},
        {"another fault with status 503", Fixture("vies/fault_ms_unavailable_2022.xml"), 503, -2, RecordedBox::Plain,
         none, 0, ""},
        {"fault lacking faultstring", envelope2022("<env:Fault><faultcode>env:Server</faultcode></env:Fault>"), 200,
         -3, RecordedBox::Plain, QStringLiteral("Nieznana odpowiedź serwera ?"), 0, ""},
        {"body with neither response nor fault", envelope2022("<x/>"), 200, -3, RecordedBox::Plain,
         QStringLiteral("Nie można zweryfikować numeru NIP ?"), 0, ""},
        {"response without valid", response2022("<ns2:name>X</ns2:name>"), 200, -2, RecordedBox::Plain, none, 0,
         ""},
        {"empty body", "", 200, -2, RecordedBox::Plain, none, 0, ""},
        {"registered, but status 202", Fixture("vies/valid_2022_env_ns2.xml"), 202, -2, RecordedBox::Plain, none, 0,
         ""},
        {"body that is not XML", "<env:Envelope", 200, -2, RecordedBox::Plain, kSendFailed, 0, "", true},
        {"status 404", "<html/>", 404, -2, RecordedBox::Plain,
         kSendFailed + QStringLiteral("Unexpected HTTP status code: 404"), 0, ""},
    };
    for (const Case& c : cases) {
        // Every case runs with boxes asked for and without them; without them no box may appear on
        // any path.
        for (const bool mes : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (mes ? ", with boxes" : ", without boxes"));
            ui.boxes.clear();
            service.answerWith(c.body, c.status);
            // Seeded with a value from a supposed earlier check, so every path must overwrite or
            // clear Firma.
            form.Firma = "from the check before";
            bool answerHiddenAtBox = false;
            // Records whether the answer item was hidden at the moment a box appeared; after the
            // check, expectSettled requires it shown again.
            ui.onBox = [&](const RecordedBox&) { answerHiddenAtBox = form.cb_Odpowiedz->isHidden(); };

            EXPECT_EQ(form.SprawdzNIPeu(code, nip, mes), c.result);

            expectSettled(c.result);
            EXPECT_EQ(form.Firma, c.firma);
            // Nothing more to check when no box is expected, either because none was asked for or
            // because this path shows none.
            if (!mes || c.boxText.isEmpty()) {
                EXPECT_TRUE(ui.boxes.empty());
                continue;
            }
            ASSERT_EQ(ui.boxes.size(), 1u);
            const RecordedBox& box = ui.boxes[0];
            EXPECT_EQ(box.kind, c.kind);
            if (c.boxTextIsPrefix) {
                EXPECT_TRUE(box.text.startsWith(c.boxText)) << box.text.toStdString();
                EXPECT_GT(box.text.size(), c.boxText.size());
            } else {
                EXPECT_EQ(box.text, c.boxText);
            }
            if (box.kind == RecordedBox::App) {
                EXPECT_EQ(box.caption, kCaption);
                EXPECT_EQ(box.flags, c.flags);
            }
            EXPECT_TRUE(answerHiddenAtBox);
        }
    }
    // Every run of every case reaches the service with exactly one request, even the ones that end
    // in an error.
    EXPECT_EQ(service.requests().size(), std::size(cases) * 2);
}

// Checks the HTTP request itself and the code and number it carries.
TEST_F(ViesCheck, RequestOnTheWire)
{
    service.answerWithFixture(QStringLiteral("valid_2022_env_ns2.xml"));
    struct Case {
        QString code, nip, sentCode, sentNumber;
    } cases[] = {
        {"PL", "PL 123-456-78-90", "PL", "PL1234567890"},
        {"pl", "pl 123-456-78-90", "pl", "1234567890"},  // the code as passed, small letters dropped
        {"ŁÓ", "ąę 12", "ŁÓ", "12"},
        {"", "--", "", ""},  // nothing is refused before the send
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nip.toStdString());
        form.SprawdzNIPeu(c.code, c.nip, false);
        const auto requests = service.requests();
        ASSERT_FALSE(requests.empty());
        const RecordedRequest& request = requests.back();
        // A POST over HTTP/1.0 to the checkVat service path, declared as UTF-16 XML, with no
        // SOAPAction header and a fixed User-Agent.
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.path, "/taxation_customs/vies/services/checkVatService");
        EXPECT_EQ(request.version, "HTTP/1.0");
        EXPECT_EQ(request.header("Content-Type"), "text/xml; charset=UTF-16");
        EXPECT_FALSE(request.hasHeader("SOAPAction"));
        EXPECT_EQ(request.header("User-Agent"), "SecureBlackbox");
        // UTF-16 little-endian with a byte-order mark and a declaration naming it.
        EXPECT_TRUE(request.body.startsWith(QByteArray("\xFF\xFE<\0?\0x\0m\0l\0", 12))) << request.body.left(16).toHex().data();
        // The service's own decoding of the last body; it must begin with a declaration naming
        // UTF-16.
        const QString text = service.lastRequestText();
        EXPECT_TRUE(text.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?>")))
            << text.left(60).toStdString();
        const SentNumber sent = parseRequest(request.body);
        EXPECT_EQ(sent.code, c.sentCode);
        EXPECT_EQ(sent.number, c.sentNumber);
    }
    EXPECT_EQ(service.requests().size(), std::size(cases));
}

// With the trace off, a failed check with boxes asked for adds nothing to the trace memo and
// leaves the country and number fields alone; status 500 gives -2.
TEST_F(ViesCheck, TraceOffLeavesTraceAndFieldsAlone)
{
    service.answerWithFixture(QStringLiteral("fault_invalid_input_2022.xml"), 500);
    form.ed_NIP->setText(QStringLiteral("typed"));
    EXPECT_EQ(form.SprawdzNIPeu(QStringLiteral("DE"), QStringLiteral("123"), true), -2);
    EXPECT_EQ(MemoLines(form.Memo_Res), QStringList{QStringLiteral("Result:")});
    EXPECT_EQ(form.ed_CountryCode->currentText(), QStringLiteral("PL-Polska"));
    EXPECT_EQ(form.ed_NIP->text(), QStringLiteral("typed"));
}

// While the trace is on, a check first puts the code and the number it was given, as
// given, into the fields, also when another window asks for it with this one hidden;
// with the trace off the fields keep what they hold.
TEST_F(ViesCheck, TracedCheckPutsThePassedCodeAndNumberIntoTheFields)
{
    // Run once with the trace on and once off, with the window never shown, as when another window
    // calls the check.
    service.answerWithFixture(QStringLiteral("valid_2022_env_ns2.xml"));
    const QString typed = QStringLiteral("PL 123-456-78-90");
    const QString passed = QStringLiteral("be 0403.170.701");
    for (const bool traced : {true, false}) {
        SCOPED_TRACE(traced ? "trace on" : "trace off");
        // The trace is flipped only when it differs from the wanted state, because each click
        // reverses it.
        if (form.Trace() != traced)
            form.sb_TraceClick();
        form.ed_CountryCode->setEditText(QStringLiteral("PL-Polska"));
        form.ed_NIP->setText(typed);

        EXPECT_EQ(form.SprawdzNIPeu(QStringLiteral("BE"), passed, false), 1);

        EXPECT_FALSE(form.isVisible());
        EXPECT_EQ(form.ed_CountryCode->currentText(), traced ? QStringLiteral("BE") : QStringLiteral("PL-Polska"));
        EXPECT_EQ(form.ed_NIP->text(), traced ? passed : typed);
    }
}

// Pressing the window's own button with the trace on: no box, a registered answer, the code sent
// put back into the country field, and the full trace in the memo.
TEST_F(ViesCheck, TracedCheckFromTheWindowsOwnButton)
{
    service.answerWithFixture(QStringLiteral("valid_2022_env_ns2.xml"));
    traceOn();
    form.show();
    form.ed_NIP->setText(QStringLiteral("PL 123-456-78-90"));

    QTest::mouseClick(form.button_checkVAT, Qt::LeftButton);

    EXPECT_TRUE(ui.boxes.empty());  // "Komunikuj" is not ticked
    EXPECT_EQ(form.cb_Odpowiedz->currentText(), QStringLiteral("Płatnik zarejestrowany (ok)"));
    // The code goes back into the country field as sent.
    EXPECT_EQ(form.ed_CountryCode->currentText(), QStringLiteral("PL"));
    EXPECT_EQ(form.ed_NIP->text(), QStringLiteral("PL 123-456-78-90"));
    EXPECT_EQ(parseRequest(service.requests().back().body).code, QStringLiteral("PL"));

    const QStringList lines = MemoLines(form.Memo_Res);
    ASSERT_GE(lines.size(), 6);
    // The trace gives the code and number as sent, the HTTP status, the response type, then the
    // answer re-indented from the fifth line on.
    EXPECT_EQ(lines.mid(0, 4), (QStringList{"Result:", "-> checkVat: PLPL1234567890", "HTTPStatusCode=200",
                                            "ResponseType:srtXMLDocument:"}));
    // The answer follows re-indented, one element a line.
    EXPECT_EQ(lines[4], QStringLiteral("<env:Envelope xmlns:env=\"http://schemas.xmlsoap.org/soap/envelope/\">"));
    EXPECT_TRUE(lines.contains(QStringLiteral("      <ns2:valid>true</ns2:valid>"))) << lines.join('\n').toStdString();
    EXPECT_EQ(lines.last(), QStringLiteral("</env:Envelope>"));
}

// Entries each kind of answer adds to the trace after the request line.
TEST_F(ViesCheck, TraceOfAnswersAndFailures)
{
    // Trimmed so the expected one-line entry for a status other than 200 carries no trailing line
    // break.
    const QByteArray fault = Fixture("vies/fault_invalid_input_2022.xml").trimmed();
    struct Case {
        const char* what;
        QByteArray body;
        int status;
        QStringList after;  // the entries after "-> checkVat: PL1"
    } cases[] = {
        // Another status than 200: the answer as written, on one line, not re-indented.
        {"status 500", fault, 500, {"HTTPStatusCode=500", "ResponseType:srtXMLDocument:", QString::fromUtf8(fault)}},
        {"fault with status 200",
         fault,
         200,
         {"HTTPStatusCode=200", "ResponseType:srtXMLDocument:", "<env:Envelope xmlns:env=\"http://schemas.xmlsoap.org/soap/envelope/\">",
          "  <env:Header/>", "  <env:Body>", "    <env:Fault>", "      <faultcode>env:Server</faultcode>",
          "      <faultstring>INVALID_INPUT</faultstring>", "    </env:Fault>", "  </env:Body>", "</env:Envelope>",
          "Błąd odpowiedzi:", " faultcode=env:Server", " faultstring=INVALID_INPUT"}},
        {"body with neither",
         envelope2022("<x/>"),
         200,
         {"HTTPStatusCode=200", "ResponseType:srtXMLDocument:",
          "<env:Envelope xmlns:env=\"http://schemas.xmlsoap.org/soap/envelope/\">", "  <env:Header/>", "  <env:Body>",
          "    <x/>", "  </env:Body>", "</env:Envelope>", "Nie można zweryfikować numeru NIP ?"}},
        // A root without a body is itself the response element; without "valid" nothing
        // follows the answer.
        {"root without a body", "<a/>", 200, {"HTTPStatusCode=200", "ResponseType:srtXMLDocument:", "<a/>"}},
        {"empty body", "", 200, {"HTTPStatusCode=200", "ResponseType:srtXMLDocument:"}},
        {"status 404", "", 404, {"Błąd wysłania zapytania:", "Unexpected HTTP status code: 404"}},
    };
    traceOn();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The memo is reset before each case, so the lines are compared from the start.
        MemoSetText(form.Memo_Res, QStringLiteral("Result:"));
        service.answerWith(c.body, c.status);
        form.SprawdzNIPeu(QStringLiteral("PL"), QStringLiteral("1"), false);
        const QStringList expected = QStringList{"Result:", "-> checkVat: PL1"} + c.after;
        EXPECT_EQ(MemoLines(form.Memo_Res), expected);
    }
}

// Enter in the number field or in the country field's line edit starts a check, and the country
// list keeps its 28 entries.
TEST_F(ViesCheck, EnterInAFieldPressesSprawdz)
{
    service.answerWithFixture(QStringLiteral("valid_2022_env_ns2.xml"));
    form.show();
    form.ed_NIP->setText(QStringLiteral("1"));
    QTest::keyClick(form.ed_NIP, Qt::Key_Return);
    EXPECT_EQ(service.requests().size(), 1u);
    QTest::keyClick(form.ed_CountryCode->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(service.requests().size(), 2u);
    EXPECT_EQ(form.ed_CountryCode->count(), 28);  // Enter adds nothing to the list
}

// The button sends the first two characters of the country text, or fewer if the text is shorter,
// and shows a box only when Komunikuj is ticked.
TEST_F(ViesCheck, WindowsOwnButtonPassesTheFirstTwoCharactersAndKomunikuj)
{
    service.answerWithFixture(QStringLiteral("valid_2022_env_ns2.xml"));
    struct Case {
        QString countryText;
        bool komunikuj;
        QString sentCode;
    } cases[] = {
        {"FR-Francja ", true, "FR"},
        {"pl", false, "pl"},
        {"P", true, "P"},
        {"", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.countryText.toStdString());
        ui.boxes.clear();
        form.ed_CountryCode->setEditText(c.countryText);
        form.ed_NIP->setText(QStringLiteral("1"));
        form.chb_Message->setChecked(c.komunikuj);
        form.button_checkVAT->click();
        EXPECT_EQ(parseRequest(service.requests().back().body).code, c.sentCode);
        EXPECT_EQ(ui.boxes.size(), c.komunikuj ? 1u : 0u);
        // With the trace off the country text stays as typed, even though only its first two
        // characters were sent.
        EXPECT_EQ(form.ed_CountryCode->currentText(), c.countryText);  // trace off: left alone
    }
}

// A port that refuses connections: the check gives -2 with the connection-error answer item, shows
// the hourglass once, and traces the transport's message, which also ends the box text.
TEST_F(ViesCheck, RefusedConnection)
{
    form.ServiceURL =
        QStringLiteral("http://127.0.0.1:%1/taxation_customs/vies/services/checkVatService").arg(RefusedLoopbackPort());
    traceOn();
    for (const bool mes : {true, false}) {
        SCOPED_TRACE(mes);
        ui.boxes.clear();
        // Reset for each run, so exactly one hourglass is counted per check.
        ui.hourglassShows = 0;
        MemoSetText(form.Memo_Res, QStringLiteral("Result:"));

        EXPECT_EQ(form.SprawdzNIPeu(QStringLiteral("PL"), QStringLiteral("1"), mes), -2);

        expectSettled(-2);
        EXPECT_EQ(form.cb_Odpowiedz->currentText(), QStringLiteral("Błąd połączenia/serwera"));
        EXPECT_EQ(ui.hourglassShows, 1);
        const QStringList lines = MemoLines(form.Memo_Res);
        // Four lines: "Result:", the request line, the send-failure heading and the transport's
        // message.
        ASSERT_EQ(lines.size(), 4);
        EXPECT_EQ(lines[1], QStringLiteral("-> checkVat: PL1"));
        EXPECT_EQ(lines[2], QStringLiteral("Błąd wysłania zapytania:"));
        EXPECT_FALSE(lines[3].isEmpty());  // the transport's message
        if (mes) {
            ASSERT_EQ(ui.boxes.size(), 1u);
            EXPECT_EQ(ui.boxes[0].kind, RecordedBox::Plain);
            EXPECT_EQ(ui.boxes[0].text, kSendFailed + lines[3]);
        } else {
            EXPECT_TRUE(ui.boxes.empty());
        }
    }
}

// A code that XML cannot carry never reaches the wire.
TEST_F(ViesCheck, CodeWithMarkupIsNotSent)
{
    service.answerWithFixture(QStringLiteral("valid_2022_env_ns2.xml"));
    traceOn();
    for (const char* code : {"<", "&", "P<", "&a", "&amp;", "<x/>", "PL</ns1:countryCode><ns1:countryCode>DE"}) {
        for (const bool mes : {true, false}) {
            SCOPED_TRACE(std::string(code) + (mes ? ", with boxes" : ", without boxes"));
            ui.boxes.clear();
            MemoSetText(form.Memo_Res, QStringLiteral("Result:"));

            // Each of these checks fails with -2 and the send-failure entry, with a box only when
            // one is asked for.
            EXPECT_EQ(form.SprawdzNIPeu(QString::fromUtf8(code), QStringLiteral("12"), mes), -2);

            expectSettled(-2);
            const QStringList lines = MemoLines(form.Memo_Res);
            ASSERT_GE(lines.size(), 4);
            EXPECT_EQ(lines[1], QStringLiteral("-> checkVat: ") + QString::fromUtf8(code) + QStringLiteral("12"));
            EXPECT_EQ(lines[2], QStringLiteral("Błąd wysłania zapytania:"));
            EXPECT_EQ(ui.boxes.size(), mes ? 1u : 0u);
            if (mes) {
                EXPECT_TRUE(ui.boxes[0].text.startsWith(kSendFailed));
            }
        }
    }
    // No code reached the service, and the hourglass was never shown, since it goes up only for a
    // request that is actually sent.
    EXPECT_TRUE(service.requests().empty());
    EXPECT_EQ(ui.hourglassShows, 0);
}

// Against an HTTPS loopback server the check succeeds with 1 and sends exactly one request, so
// that server's certificate is accepted.
TEST_F(ViesCheck, EveryServerCertificateIsAccepted)
{
    LoopbackServer server(LoopbackServer::Https);
    CannedResponse answer;
    answer.body = Fixture("vies/valid_2022_env_ns2.xml");
    server.setDefault(answer);
    form.ServiceURL = server.url(QStringLiteral("/taxation_customs/vies/services/checkVatService"));

    EXPECT_EQ(form.SprawdzNIPeu(QStringLiteral("BE"), QStringLiteral("0403170701"), false), 1);
    EXPECT_EQ(server.requests().size(), 1u);
}
