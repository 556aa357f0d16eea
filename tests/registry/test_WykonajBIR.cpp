// The BIR operations through the real main window: its buttons are clicked, the requests
// go through libcurl to a stand-in of the service on 127.0.0.1, and the log, the fields,
// the buttons, the files and the message boxes are checked.

#include <gtest/gtest.h>

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

#include "common/Memo.h"
#include "platform/Xml.h"
#include "registry/BirRequest.h"
#include "registry/frm_Main.h"
#include "support/BirService.h"
#include "support/RawHttpServer.h"
#include "support/RecordingUi.h"
#include "support/TestFiles.h"

namespace {

const QString kSendError = QStringLiteral("Błąd wysłania zapytania:\r");

class BirWindow : public ::testing::Test {
protected:
    explicit BirWindow(LoopbackServer::Scheme scheme = LoopbackServer::Http) : service(scheme) {}

    void SetUp() override
    {
        QFile::remove(MainSettingsFileName());
        form = std::make_unique<TForm_Morvane>();
        form->show();
        form->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
        // Stored settings are applied at the first showing; the test's own values follow.
        form->ed_Usluga->setText(service.url());
        form->ed_Path->setText(dir.path() + QLatin1Char('/'));
        form->chb_req->setChecked(false);
        form->chb_Res->setChecked(false);
    }

    void TearDown() override
    {
        form.reset();
        QFile::remove(MainSettingsFileName());
    }

    void click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

    QString logText() const { return form->Memo_Res->toPlainText(); }
    QStringList logLines() const { return MemoLines(form->Memo_Res); }

    bool sessionOpen() const
    {
        const bool open = form->Button_Wyloguj->isEnabled();
        // The five buttons always move together.
        EXPECT_EQ(form->Button_Zaloguj->isEnabled(), !open);
        EXPECT_EQ(form->button_DaneSzukaj->isEnabled(), open);
        EXPECT_EQ(form->Button_PelnyRaport->isEnabled(), open);
        EXPECT_EQ(form->Button_GetValue->isEnabled(), open);
        return open;
    }

    void logIn()
    {
        click(form->Button_Zaloguj);
        ASSERT_TRUE(sessionOpen()) << logText().toStdString();
    }

    QStringList fieldTexts() const
    {
        QStringList texts;
        for (QLineEdit* e : {form->ed_pREGON, form->ed_TypJednostki, form->e_Regon, form->e_Nazwa,
                             form->e_Wojewodztwo, form->e_Powiat, form->e_Gmina, form->e_Miejscowosc,
                             form->e_KodPocztowy, form->e_Ulica, form->e_typ, form->e_SilosID})
            texts << e->text();
        return texts;
    }

    RecordedRequest lastRequest() const
    {
        const auto requests = service.requests();
        EXPECT_FALSE(requests.empty());
        return requests.empty() ? RecordedRequest{} : requests.back();
    }

    RecordingUi ui;
    TempDir dir;
    BirService service;
    std::unique_ptr<TForm_Morvane> form;
};

class BirWindowHttps : public BirWindow {
protected:
    BirWindowHttps() : BirWindow(LoopbackServer::Https) {}
};

// A whole session over HTTPS with the recorded answers: log-in, search, report, GetValue,
// log-out, and the next log-in.
TEST_F(BirWindowHttps, SessionWithRecordedAnswers)
{
    service.setAnswer(birDaneSzukaj, BirService::FixtureAnswer(QStringLiteral("bir/dane_szukaj_typ_lp.bin")));
    service.setAnswer(birDanePobierzPelnyRaport,
                      BirService::FixtureAnswer(QStringLiteral("bir/pelny_raport_typ_lp.bin")));
    EXPECT_FALSE(sessionOpen());
    EXPECT_EQ(logLines(), QStringList{QStringLiteral("Memo_Res")});

    // Log-in: the log starts afresh, the identifier lands in ed_SID, the buttons flip.
    click(form->Button_Zaloguj);
    EXPECT_TRUE(sessionOpen());
    EXPECT_EQ(form->ed_SID->text(), QStringLiteral("856hn4vd246c5kcwv4cd"));
    QStringList lines = logLines();
    ASSERT_GE(lines.size(), 6);
    EXPECT_EQ(lines[0], QStringLiteral("*** Zaloguj ***"));
    EXPECT_EQ(lines[1], BirRequestText(birZaloguj, QStringLiteral("qrtuv80716qrtuv80716")));
    EXPECT_EQ(lines[2], QStringLiteral("HTTPStatusCode=200"));
    EXPECT_EQ(lines[3], QStringLiteral("ResponseType:Stream"));
    EXPECT_TRUE(lines.contains(QStringLiteral("... <Envelope> ...")));
    RecordedRequest request = lastRequest();
    EXPECT_EQ(request.version, QByteArray("HTTP/1.0"));
    EXPECT_EQ(request.method, QByteArray("POST"));
    EXPECT_EQ(request.path, QByteArray("/wsBIR/UslugaBIRzewnPubl.svc"));
    EXPECT_EQ(request.header("Content-Type"), QByteArray("application/soap+xml; charset=UTF-8"));
    EXPECT_FALSE(request.hasHeader("sid"));
    EXPECT_FALSE(request.hasHeader("SOAPAction"));
    // Posted to the address typed in the window, with the fixed wsa:To.
    EXPECT_TRUE(request.body.contains(
        "<wsa:To>https://wyszukiwarkaregontest.stat.gov.pl/wsBIR/UslugaBIRzewnPubl.svc</wsa:To>"));
    EXPECT_TRUE(request.body.contains("<ns:pKluczUzytkownika>qrtuv80716qrtuv80716</ns:pKluczUzytkownika>"));

    // Search by a NIP typed with separators: ten digits go out, the ten fields fill.
    form->ed_NIP->clear();
    QTest::keyClicks(form->ed_NIP, QStringLiteral("PL 517-035-94-58"));
    click(form->button_DaneSzukaj);
    request = lastRequest();
    EXPECT_EQ(request.header("sid"), QByteArray("856hn4vd246c5kcwv4cd"));
    EXPECT_TRUE(request.body.contains("<dat:Nip>5170359458</dat:Nip>"));
    EXPECT_EQ(fieldTexts(),
              (QStringList{"01034470800689", "LP", "01034470800689",
                           QStringLiteral("AGENCJA NIERUCHOMOŚCI ROLNYCH ODDZIAŁ TERENOWY W RZESZOWIE"),
                           "PODKARPACKIE", QStringLiteral("m. Rzeszów"), QStringLiteral("M. Rzeszów"),
                           QStringLiteral("Rzeszów"), "35-001", "ul. Test-Wilcza", "LP", "6"}));
    const QString afterSearch = logText();
    const qsizetype resultAt = afterSearch.lastIndexOf(QStringLiteral("... <Result.xml> ..."));
    const qsizetype envelopeAt = afterSearch.lastIndexOf(QStringLiteral("... <Envelope> ..."));
    ASSERT_GT(resultAt, envelopeAt);
    ASSERT_GT(envelopeAt, 0);
    // The envelope entry shows each Polish letter as two characters; the result entry
    // shows the letters as sent.
    const QString envelopeEntry = afterSearch.mid(envelopeAt, resultAt - envelopeAt);
    EXPECT_TRUE(envelopeEntry.contains(QStringLiteral("NIERUCHOMO\u0139\u0161CI ROLNYCH")));
    EXPECT_FALSE(envelopeEntry.contains(QStringLiteral("NIERUCHOMOŚCI")));
    EXPECT_TRUE(afterSearch.mid(resultAt).contains(
        QStringLiteral("<Nazwa>AGENCJA NIERUCHOMOŚCI ROLNYCH ODDZIAŁ TERENOWY W RZESZOWIE</Nazwa>")));
    EXPECT_TRUE(sessionOpen());

    // Full report: Typ LP picks the list of legal persons; the document is canonical.
    form->ed_pNazwaRaportu_P->setCurrentIndex(3);
    form->ed_pNazwaRaportu_F->setCurrentIndex(0);
    click(form->Button_PelnyRaport);
    request = lastRequest();
    EXPECT_TRUE(request.body.contains("<ns:pRegon>01034470800689</ns:pRegon>"
                                      "<ns:pNazwaRaportu>PublDaneRaportLokalnaPrawnej</ns:pNazwaRaportu>"));
    const QString report = logText().mid(afterSearch.size());
    EXPECT_TRUE(report.contains(QStringLiteral("*** Raport ***")));
    EXPECT_TRUE(report.contains(QStringLiteral("... <Result.xml> ...")));
    EXPECT_TRUE(report.contains(QStringLiteral("<lokpraw_regon14>01034470800689</lokpraw_regon14>")));
    EXPECT_TRUE(report.contains(QStringLiteral("AGENCJA NIERUCHOMOŚCI ROLNYCH")));

    // GetValue: the selected parameter goes out; nothing changes.
    const QStringList fieldsBefore = fieldTexts();
    click(form->Button_GetValue);
    EXPECT_TRUE(lastRequest().body.contains("<ns:pNazwaParametru>StatusSesji</ns:pNazwaParametru>"));
    EXPECT_TRUE(logText().contains(QStringLiteral("<GetValueResult>1</GetValueResult>")));
    EXPECT_EQ(fieldTexts(), fieldsBefore);
    EXPECT_TRUE(sessionOpen());

    // Log-out with "true": the session closes, ed_SID keeps the old identifier, and the
    // next log-in carries it in its header.
    click(form->Button_Wyloguj);
    EXPECT_TRUE(lastRequest().body.contains("<ns:pIdentyfikatorSesji>856hn4vd246c5kcwv4cd</ns:pIdentyfikatorSesji>"));
    EXPECT_FALSE(sessionOpen());
    EXPECT_EQ(form->ed_SID->text(), QStringLiteral("856hn4vd246c5kcwv4cd"));
    EXPECT_EQ(fieldTexts(), fieldsBefore);
    click(form->Button_Zaloguj);
    EXPECT_EQ(lastRequest().header("sid"), QByteArray("856hn4vd246c5kcwv4cd"));
    EXPECT_TRUE(sessionOpen());
    EXPECT_EQ(logLines().first(), QStringLiteral("*** Zaloguj ***"));

    EXPECT_TRUE(ui.boxes.empty()) << ui.boxTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(ui.hourglassShows, 6);
    EXPECT_EQ(ui.hourglassDepth, 0);
}

TEST_F(BirWindow, OnlyExactlyTrueClosesTheSession)
{
    const struct {
        const char* answer;
        bool closes;
    } cases[] = {{"true", true}, {"True", false}, {"false", false}, {" true", false}, {"", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        if (!sessionOpen())
            logIn();
        service.enqueue(BirService::Answer(
            BirService::MultipartBody(BirService::ResultEnvelope(birWyloguj, c.answer))));
        click(form->Button_Wyloguj);
        EXPECT_EQ(sessionOpen(), !c.closes);
        EXPECT_EQ(form->ed_SID->text(), QStringLiteral("856hn4vd246c5kcwv4cd"));
    }
    EXPECT_TRUE(ui.boxes.empty());
}

// Request and response files: the path field's text and the fixed name joined as they
// stand; the files hold the loaded request and the raw answers.
TEST_F(BirWindow, RequestAndResponseFilesUnderThePathWithoutSeparator)
{
    QDir(dir.path()).mkpath(QStringLiteral("out"));
    form->ed_Path->setText(dir.file(QStringLiteral("out")));  // no final separator
    form->chb_req->setChecked(true);
    form->chb_Res->setChecked(true);
    form->ed_NIP->setText(QStringLiteral("5170359458"));
    logIn();
    click(form->Button_GetValue);
    click(form->button_DaneSzukaj);
    click(form->Button_PelnyRaport);
    click(form->Button_Wyloguj);
    ASSERT_FALSE(sessionOpen());
    EXPECT_TRUE(ui.boxes.empty()) << ui.boxTexts().join(QLatin1Char('|')).toStdString();

    EXPECT_TRUE(QDir(dir.file(QStringLiteral("out"))).isEmpty());
    const struct {
        const char* request;
        const char* response;
        const char* fixture;
    } files[] = {
        {"Request_Zaloguj.xml", "Response_Zaloguj.txt", "bir/zaloguj.bin"},
        {"Request_GetStatus.xml", "Response_GetStatus.txt", "bir/getvalue_statussesji.bin"},
        {"Request_SzukajDane.xml", "Response_SzukajDane.txt", "bir/dane_szukaj_typ_p.bin"},
        {"Request_DaneSzczegolowe.xml", "Response_DaneSzczegolowe.txt", "bir/pelny_raport_typ_p.bin"},
        {"Request_Wyloguj.xml", "Response_Wyloguj.txt", "bir/wyloguj.bin"},
    };
    const auto requests = service.requests();
    ASSERT_EQ(requests.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(files[i].request);
        const QByteArray saved = ReadFileBytes(dir.file(QStringLiteral("out") + QString::fromUtf8(files[i].request)));
        // The loaded request, UTF-8, no declaration; the same elements went on the wire.
        EXPECT_FALSE(saved.startsWith("<?xml"));
        EXPECT_TRUE(saved.startsWith("<soap:Envelope"));
        const QByteArray wireBody = requests[i].body.mid(requests[i].body.indexOf("<soap:Envelope"));
        EXPECT_EQ(saved.trimmed(), wireBody.trimmed());
        EXPECT_EQ(ReadFileBytes(dir.file(QStringLiteral("out") + QString::fromUtf8(files[i].response))),
                  Fixture(QString::fromUtf8(files[i].fixture)));
    }
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("outResponse_Error.txt"))));
}

TEST_F(BirWindow, NoFilesWhenTheBoxesAreUnticked)
{
    logIn();
    click(form->Button_Wyloguj);
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

// Answers with a status other than 200: the status line, the dump decoded in the 8-bit
// code page, and "Response_Error.txt" whatever chb_Res says; a box only for a status the
// client does not accept.
TEST_F(BirWindow, UnexpectedStatusesAreDumpedAndSaved)
{
    const struct {
        const char* name;
        CannedResponse answer;
        bool responseFiles;
        QString box;
    } cases[] = {
        {"500 with a fault, chb_Res unticked", BirService::Fault500(), false, {}},
        {"500 with a fault, chb_Res ticked", BirService::Fault500(), true, {}},
        {"404", BirService::NotFound404(), false,
         kSendError + QStringLiteral("Unexpected HTTP status code: 404")},
        {"404, chb_Res ticked", BirService::NotFound404(), true,
         kSendError + QStringLiteral("Unexpected HTTP status code: 404")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(dir.file(QStringLiteral("Response_Error.txt")));
        ui.boxes.clear();
        form->chb_Res->setChecked(c.responseFiles);
        service.enqueue(c.answer);
        click(form->Button_Zaloguj);

        EXPECT_FALSE(sessionOpen());
        EXPECT_EQ(ui.boxTexts(), c.box.isEmpty() ? QStringList{} : QStringList{c.box});
        EXPECT_FALSE(ui.hourglassWhenBoxShown);
        const QStringList lines = logLines();
        const qsizetype status = lines.indexOf(QStringLiteral("HTTPStatusCode=%1").arg(c.answer.status));
        ASSERT_GE(status, 0) << logText().toStdString();
        ASSERT_GT(lines.size(), status + 2);
        EXPECT_EQ(lines[status + 1], QStringLiteral("ResponseType:Stream"));
        // The body as one entry, each UTF-8 letter shown as its bytes in Windows-1250.
        const QString dumped = lines.mid(status + 2).join(QLatin1Char('\n'));
        if (c.answer.status == 500) {
            // "Wewnętrzny błąd usługi": ę is C4 99, ł C5 82, ą C4 85.
            EXPECT_TRUE(dumped.contains(QStringLiteral("Wewn\u00C4\u2122trzny b\u0139\u201A\u00C4\u2026d us\u0139\u201Augi")))
                << dumped.toStdString();
        } else {
            // The en dash is E2 80 93.
            EXPECT_TRUE(dumped.contains(QStringLiteral("Nie znaleziono \u00E2\u20AC\u201C 404")))
                << dumped.toStdString();
        }
        EXPECT_FALSE(lines.contains(QStringLiteral("... <Envelope> ...")));
        EXPECT_EQ(ReadFileBytes(dir.file(QStringLiteral("Response_Error.txt"))), c.answer.body);
        EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("Response_Zaloguj.txt"))));
    }
}

TEST_F(BirWindow, RefusedConnectionShowsTheBoxThenStatusZero)
{
    form->ed_Usluga->setText(QStringLiteral("http://127.0.0.1:%1/wsBIR/UslugaBIRzewnPubl.svc")
                                 .arg(RefusedLoopbackPort()));
    form->chb_Res->setChecked(true);
    QStringList linesAtBox;
    ui.onBox = [&](const RecordedBox&) { linesAtBox = logLines(); };
    click(form->Button_Zaloguj);

    ASSERT_EQ(ui.boxes.size(), 1u);
    // The box comes first, while the log still ends with the request.
    ASSERT_FALSE(linesAtBox.isEmpty());
    EXPECT_TRUE(linesAtBox.last().startsWith(QStringLiteral("<soap:Envelope")));
    EXPECT_EQ(ui.boxes[0].kind, RecordedBox::Plain);
    EXPECT_TRUE(ui.boxes[0].text.startsWith(kSendError));
    EXPECT_GT(ui.boxes[0].text.size(), kSendError.size());
    EXPECT_FALSE(ui.hourglassWhenBoxShown);
    EXPECT_EQ(ui.hourglassDepth, 0);
    const QStringList lines = logLines();
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines.mid(lines.size() - 2),
              (QStringList{QStringLiteral("HTTPStatusCode=0"), QStringLiteral("ResponseType:srtNone")}));
    EXPECT_FALSE(sessionOpen());
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

// Too few NIP digits or REGON characters: focus and a beep, nothing logged or sent.
TEST_F(BirWindow, ShortInputsFocusAndBeepOnly)
{
    logIn();
    const struct {
        const char* nip;
        const char* regon;
        int operation;
        bool refused;
        QByteArray sent;
    } cases[] = {
        {"123456789", "", birDaneSzukaj, true, {}},
        {"PL 123-456-78-9", "", birDaneSzukaj, true, {}},
        {"１２３４５６７８９０", "", birDaneSzukaj, true, {}},  // full-width digits are no digits
        {"PL 1234-567-890-12", "", birDaneSzukaj, false, "<dat:Nip>123456789012</dat:Nip>"},
        {"", "12345678", birDanePobierzPelnyRaport, true, {}},
        {"", "", birDanePobierzPelnyRaport, true, {}},
        {"", "12345678 ", birDanePobierzPelnyRaport, false, "<ns:pRegon>12345678 </ns:pRegon>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.nip) + "|" + c.regon);
        form->ed_NIP->setText(QString::fromUtf8(c.nip));
        form->ed_pREGON->setText(QString::fromUtf8(c.regon));
        form->ed_SID->setFocus();
        const QString before = logText();
        const size_t sent = service.requests().size();
        const int beeps = ui.beeps;
        click(c.operation == birDaneSzukaj ? form->button_DaneSzukaj : form->Button_PelnyRaport);
        if (c.refused) {
            EXPECT_EQ(ui.beeps, beeps + 1);
            EXPECT_EQ(logText(), before);
            EXPECT_EQ(service.requests().size(), sent);
            EXPECT_EQ(form->focusWidget(),
                      c.operation == birDaneSzukaj ? static_cast<QWidget*>(form->ed_NIP)
                                                   : static_cast<QWidget*>(form->ed_pREGON));
        } else {
            EXPECT_EQ(ui.beeps, beeps);
            ASSERT_EQ(service.requests().size(), sent + 1);
            EXPECT_TRUE(lastRequest().body.contains(c.sent));
        }
    }
    EXPECT_TRUE(ui.boxes.empty());
}

// A value that makes the request malformed: the error box, nothing logged past the marker,
// nothing sent, the state unchanged.
TEST_F(BirWindow, MalformedRequestReachesTheErrorBoxAndSendsNothing)
{
    form->ed_pKluczUzytkownika->setText(QStringLiteral("abc<def"));
    click(form->Button_Zaloguj);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].kind, RecordedBox::Error);
    EXPECT_EQ(logLines(), QStringList{QStringLiteral("*** Zaloguj ***")});
    EXPECT_TRUE(service.requests().empty());
    EXPECT_FALSE(sessionOpen());

    form->ed_pKluczUzytkownika->setText(QStringLiteral("qrtuv80716qrtuv80716"));
    logIn();
    form->ed_pREGON->setText(QStringLiteral("12345678&9"));
    const QStringList before = logLines();
    click(form->Button_PelnyRaport);
    ASSERT_EQ(ui.boxes.size(), 2u);
    EXPECT_EQ(ui.boxes[1].kind, RecordedBox::Error);
    EXPECT_EQ(logLines(), before + QStringList{QStringLiteral("*** Raport ***")});
    EXPECT_EQ(service.requests().size(), 1u);
    EXPECT_TRUE(sessionOpen());
}

// Operations 2 to 5 called without a session client (their buttons are disabled then)
// raise a clear error instead of touching a missing client.
TEST_F(BirWindow, OperationsWithoutASessionClientRaise)
{
    form->ed_NIP->setText(QStringLiteral("5170359458"));
    form->ed_pREGON->setText(QStringLiteral("180853177"));
    for (auto handler : {&TForm_Morvane::Button_WylogujClick, &TForm_Morvane::Button_GetValueClick,
                         &TForm_Morvane::button_DaneSzukajClick, &TForm_Morvane::Button_PelnyRaportClick})
        EXPECT_THROW(((*form).*handler)(), Exception);
    EXPECT_TRUE(service.requests().empty());
    EXPECT_FALSE(sessionOpen());
}

// Answers of status 200 that end the handling without a message leave the session state
// and the fields as they were.
TEST_F(BirWindow, SilentEndsLeaveStateAndFieldsUnchanged)
{
    const QByteArray envelope = BirService::ResultEnvelope(birDaneSzukaj, "");
    const QByteArray searchEnvelope = BirService::ResultEnvelope(
        birDaneSzukaj, BirService::EscapedDocument("<root><dane><Regon>999999999</Regon></dane></root>"));
    const struct {
        const char* name;
        QByteArray body;
        bool envelopeLogged;
        QString lastLine;  // the last line logged
    } cases[] = {
        {"no envelope line", BirService::MultipartBody("<html/>"), false,
         QStringLiteral("--uuid:7d1c0f4e-5a52-4b1e-9d3a-2f6c8b0e91aa+id=118661--")},
        {"closing line first", "</s:Envelope>\r\n" + BirService::MultipartBody(searchEnvelope), false,
         QStringLiteral("--uuid:7d1c0f4e-5a52-4b1e-9d3a-2f6c8b0e91aa+id=118661--")},
        {"NUL before the envelope", QByteArray("\r\n\0\r\n", 5) + searchEnvelope, false, {}},
        {"empty result", BirService::MultipartBody(envelope), true, QStringLiteral("</s:Envelope>")},
        {"result without dane",
         BirService::MultipartBody(BirService::ResultEnvelope(
             birDaneSzukaj, BirService::EscapedDocument("<root><wynik><Regon>1</Regon></wynik></root>"))),
         true, QStringLiteral("</root>")},
    };
    form->ed_NIP->setText(QStringLiteral("5170359458"));
    logIn();
    click(form->button_DaneSzukaj);
    const QStringList filled = fieldTexts();
    ASSERT_EQ(filled[0], QStringLiteral("18085317700000"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        service.enqueue(BirService::Answer(c.body));
        click(form->button_DaneSzukaj);
        EXPECT_EQ(fieldTexts(), filled);
        EXPECT_TRUE(sessionOpen());
        EXPECT_EQ(form->ed_SID->text(), QStringLiteral("856hn4vd246c5kcwv4cd"));
        const QStringList all = logLines();
        const QStringList lines = all.mid(all.lastIndexOf(QStringLiteral("*** SzukajDane ***")));
        ASSERT_GT(lines.size(), 3);
        EXPECT_EQ(lines[2], QStringLiteral("HTTPStatusCode=200"));
        EXPECT_EQ(lines[3], QStringLiteral("ResponseType:Stream"));
        EXPECT_EQ(lines.contains(QStringLiteral("... <Envelope> ...")), c.envelopeLogged);
        if (!c.lastLine.isNull()) {
            EXPECT_EQ(lines.last(), c.lastLine);
        }
    }

    // A log-in answered without an envelope does not open a session.
    click(form->Button_Wyloguj);
    ASSERT_FALSE(sessionOpen());
    service.enqueue(BirService::Answer(BirService::MultipartBody("<html/>")));
    click(form->Button_Zaloguj);
    EXPECT_FALSE(sessionOpen());
    EXPECT_TRUE(ui.boxes.empty()) << ui.boxTexts().join(QLatin1Char('|')).toStdString();
}

// Errors raised on the way (files that cannot be created, an envelope the re-indenter
// refuses) reach the error box, stop the operation where they happen and leave the
// session closed.
TEST_F(BirWindow, ErrorsStopTheOperationWhereTheyHappen)
{
    const QString missing = dir.file(QStringLiteral("missing/"));
    const struct {
        const char* name;
        bool requestFile;
        bool responseFile;
        QString path;
        CannedResponse answer;
        int sent;
        QString lastLine;
    } cases[] = {
        {"request file", true, false, missing, BirService::FixtureAnswer("bir/zaloguj.bin"), 0,
         BirRequestText(birZaloguj, QStringLiteral("qrtuv80716qrtuv80716"))},
        {"response file", false, true, missing, BirService::FixtureAnswer("bir/zaloguj.bin"), 1,
         QStringLiteral("ResponseType:Stream")},
        {"error file", false, false, missing, BirService::Fault500(), 1,
         QStringLiteral("--uuid:7d1c0f4e-5a52-4b1e-9d3a-2f6c8b0e91aa+id=118661--")},
        {"part header on the envelope's line", false, false, dir.path() + QLatin1Char('/'),
         BirService::Answer(BirService::MultipartBodyHeaderOnPartLine(
             BirService::ResultEnvelope(birZaloguj, "abc"))),
         1, QStringLiteral("... <Envelope> ...")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui.boxes.clear();
        service.clearRequests();
        form->chb_req->setChecked(c.requestFile);
        form->chb_Res->setChecked(c.responseFile);
        form->ed_Path->setText(c.path);
        if (c.sent > 0)
            service.enqueue(c.answer);
        click(form->Button_Zaloguj);
        ASSERT_EQ(ui.boxes.size(), 1u);
        EXPECT_EQ(ui.boxes[0].kind, RecordedBox::Error);
        EXPECT_EQ(logLines().last(), c.lastLine);
        EXPECT_EQ(service.requests().size(), size_t(c.sent));
        EXPECT_FALSE(sessionOpen());
        EXPECT_EQ(form->ed_SID->text(), QString());
        EXPECT_EQ(ui.hourglassDepth, 0);
    }
}

// The session header: sent while ed_SID holds text, never with a line break in it.
TEST_F(BirWindow, SessionHeaderFollowsEdSidWithoutLineBreaks)
{
    // An empty identifier opens the session but sends no header.
    service.enqueue(BirService::FixtureAnswer(QStringLiteral("bir/zaloguj_zly_klucz.bin")));
    logIn();
    EXPECT_EQ(form->ed_SID->text(), QString());
    click(form->Button_GetValue);
    EXPECT_FALSE(lastRequest().hasHeader("sid"));

    // An identifier typed by the operator goes out as typed.
    form->ed_SID->setText(QStringLiteral("recznie wpisany"));
    click(form->Button_GetValue);
    EXPECT_EQ(lastRequest().header("sid"), QByteArray("recznie wpisany"));
    // So does one of blanks only, as a header with an empty value (HTTP does not count
    // the blanks around a value as part of it). The server library drops such a header,
    // so the bytes on the wire are looked at.
    {
        RawHttpServer wire("HTTP/1.0 500 Internal Server Error\r\nContent-Length: 0\r\n\r\n");
        form->ed_Usluga->setText(wire.url());
        form->ed_SID->setText(QStringLiteral(" "));
        click(form->Button_GetValue);
        ASSERT_EQ(wire.requests().size(), 1);
        const QByteArray request = wire.requests().at(0);
        const QList<QByteArray> lines = request.left(request.indexOf("\r\n\r\n")).split('\n');
        const auto sid = std::find_if(lines.begin(), lines.end(),
                                      [](const QByteArray& line) { return line.startsWith("sid:"); });
        ASSERT_NE(sid, lines.end()) << request.toStdString();
        EXPECT_EQ(sid->mid(4).trimmed(), QByteArray());
        form->ed_Usluga->setText(service.url());
    }

    // An identifier holding CR and LF cannot add a header of its own.
    click(form->Button_Wyloguj);
    ASSERT_FALSE(sessionOpen());
    service.enqueue(BirService::Answer(BirService::MultipartBody(
        BirService::ResultEnvelope(birZaloguj, "abc&#xD;&#xA;X-Wstrzykniety: 1&#xD;&#xA;"))));
    logIn();
    click(form->Button_GetValue);
    const RecordedRequest request = lastRequest();
    EXPECT_FALSE(request.hasHeader("X-Wstrzykniety"));
    EXPECT_EQ(request.header("sid"), QByteArray("abcX-Wstrzykniety: 1"));
    // The handler itself hands the transport a single clean line.
    QStringList headers{QStringLiteral("Accept: */*")};
    form->ElHTTPSClientPreparedHeaders(headers);
    EXPECT_EQ(headers, (QStringList{QStringLiteral("Accept: */*"), QStringLiteral("sid: abcX-Wstrzykniety: 1")}));
    EXPECT_TRUE(ui.boxes.empty()) << ui.boxTexts().join(QLatin1Char('|')).toStdString();
}

// An answer beyond the reading limit fails clearly as a send error.
TEST_F(BirWindow, OversizedAnswerFailsAsASendError)
{
    service.enqueue(BirService::Huge(70LL * 1024 * 1024));
    form->chb_Res->setChecked(true);
    click(form->Button_Zaloguj);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_TRUE(ui.boxes[0].text.startsWith(kSendError));
    const QStringList lines = logLines();
    EXPECT_EQ(lines.mid(lines.size() - 2),
              (QStringList{QStringLiteral("HTTPStatusCode=0"), QStringLiteral("ResponseType:srtNone")}));
    EXPECT_FALSE(sessionOpen());
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

// The three lists offer the names the requests use, in their order.
TEST_F(BirWindow, ListsHoldTheNamesInOrder)
{
    const auto items = [](QComboBox* box) {
        QStringList texts;
        for (int i = 0; i < box->count(); ++i)
            texts << box->itemText(i);
        return texts;
    };
    EXPECT_EQ(items(form->ed_NazwaParametru), (QStringList{"StanDanych", "KomunikatKod", "KomunikatTresc",
                                                           "StatusSesji", "StatusUslugi", "KomunikatUslugi"}));
    const QStringList f = items(form->ed_pNazwaRaportu_F);
    ASSERT_EQ(f.size(), 10);
    EXPECT_EQ(f[0], "PublDaneRaportFizycznaOsoba");
    EXPECT_EQ(f[4], "PublDaneRaportDzialalnoscFizycznejWKrupgn");
    EXPECT_EQ(f[8], "PublDaneRaportDzialalnosciLokalnejFizycznej");
    EXPECT_EQ(f[9], "PublDaneRaportTypJednostki");
    const QStringList p = items(form->ed_pNazwaRaportu_P);
    ASSERT_EQ(p.size(), 7);
    EXPECT_EQ(p[0], "PublDaneRaportPrawna");
    EXPECT_EQ(p[3], "PublDaneRaportLokalnaPrawnej");
    EXPECT_EQ(p[5], "PublDaneRaportWspolnicyPrawnej");
    EXPECT_EQ(p[6], "PublDaneRaportTypJednostki");
}

}  // namespace
