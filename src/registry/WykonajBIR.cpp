// The BIR operations of the main window: input checks, the request, the send, the dump of
// an unexpected answer, the answer of status 200 and the session state it drives.

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QCheckBox>
#include <QPushButton>

#include "common/Memo.h"
#include "platform/Paths.h"
#include "platform/SoapClient.h"
#include "platform/Text.h"
#include "platform/Ui.h"
#include "registry/BirAnswer.h"
#include "registry/BirRequest.h"
#include "registry/frm_Main.h"

// Runs one BIR operation through to its end: input check, log marker, client, request, send,
// status and answer. Log-in replaces the log and creates a new client before the request is
// loaded; the other operations rely on the client a log-in left. If HandleBirAnswer throws, the
// outcome switch is never reached, so the buttons, fields and session stay as they were.
void TForm_Morvane::WykonajBIR(int operation)
{
    // An unknown number does nothing at all, not even a log entry.
    const BirOperationInfo* op = BirOperationByNumber(operation);
    if (!op)
        return;

    // Too short an input: focus and beep, nothing else.
    if (operation == birDaneSzukaj && TylkoCyfry(ed_NIP->text()).size() < 10) {
        ed_NIP->setFocus();
        ui().Beep();
        return;
    }
    // Unlike the NIP check, which counts digits only, this counts every character. For example,
    // "12-345-67" has 9 characters and passes unchanged into the request.
    if (operation == birDanePobierzPelnyRaport && ed_pREGON->text().size() < 9) {
        ed_pREGON->setFocus();
        ui().Beep();
        return;
    }

    // Log-in starts a fresh log by replacing the memo; every other operation appends its marker
    // below what is there.
    if (operation == birZaloguj)
        MemoSetText(Memo_Res, op->logMarker);
    else
        MemoAdd(Memo_Res, op->logMarker);

    if (operation == birZaloguj) {
        // Each log-in replaces any earlier client. The new client sends through the window's
        // ElHTTPSClient, whose header hook adds the sid.
        SOAPClient = std::make_unique<SoapClient>();
        SOAPClient->Encoding = QStringLiteral("UTF-8");
        SOAPClient->HTTPClient = &ElHTTPSClient;
        SOAPClient->SOAPVersion = SoapVersion::SOAP_v1_2;
    } else if (!SOAPClient) {
        // Only reachable when a handler is called while its button is disabled.
        throw Exception(QStringLiteral("No BIR session: log in first."));
    }

    // value is what BirRequestText puts inside the operation's element. reportName stays empty
    // except for the full report.
    QString value;
    QString reportName;
    switch (operation) {
    case birZaloguj:
        value = ed_pKluczUzytkownika->text();
        break;
    case birWyloguj:
        value = ed_SID->text();
        break;
    case birGetValue:
        value = ed_NazwaParametru->currentText();
        break;
    case birDaneSzukaj:
        // The same digits-only string whose length was checked above is sent.
        value = TylkoCyfry(ed_NIP->text());
        break;
    case birDanePobierzPelnyRaport:
        value = ed_pREGON->text();
        // The unit type is read from ed_TypJednostki, which a search answer with a Typ element
        // fills in.
        reportName = NazwaRaportu(ed_TypJednostki->text(), ed_pNazwaRaportu_F->currentText(),
                                  ed_pNazwaRaportu_P->currentText());
        break;
    }
    const QString request = BirRequestText(operation, value, reportName);

    // The request is loaded as UTF-8 bytes, matching the client's Encoding, and is logged before
    // the send.
    SOAPClient->LoadMessage(request.toUtf8());
    MemoAdd(Memo_Res, request);
    // Set before the send, so the answer is kept as raw bytes for ResponseStream, which both the
    // answer path and PokazBladOdpowiedzi read.
    SOAPClient->ExpectedResponseType = SoapResponseType::srtStream;

    // The path is ed_Path's text joined directly to the file name, so the folder text must end
    // with its separator.
    if (chb_req->isChecked())
        SOAPClient->XMLDocument()->SaveToFile(ed_Path->text() + op->requestFile);

    {
        HourglassCursor hourglass;
        // A send failure is shown but not rethrown. Control goes on to log the status code, whose
        // value then chooses between the error dump and the answer path.
        try {
            SOAPClient->URL = ed_Usluga->text();
            SOAPClient->SendMessage();
            hourglass.restore();
        } catch (const Exception& e) {
            hourglass.restore();
            ui().ShowMessage(QStringLiteral("Błąd wysłania zapytania:\r") + e.Message());
        } catch (const std::exception& e) {
            hourglass.restore();
            ui().ShowMessage(QStringLiteral("Błąd wysłania zapytania:\r") + QString::fromUtf8(e.what()));
        }
    }

    MemoAdd(Memo_Res, QString::asprintf("HTTPStatusCode=%d", SOAPClient->HTTPStatusCode()));
    // Any status but 200 ends here after the dump, without touching the session state.
    if (SOAPClient->HTTPStatusCode() != 200) {
        PokazBladOdpowiedzi(*SOAPClient);
        return;
    }

    // The answer of status 200.
    MemoAdd(Memo_Res, QStringLiteral("ResponseType:Stream"));
    const QByteArray body = SOAPClient->ResponseStream();
    if (chb_Res->isChecked())
        SaveBytesToFile(ed_Path->text() + op->responseFile, body);

    const BirAnswerOutcome outcome =
        HandleBirAnswer(operation, body, [this](const QString& entry) { MemoAdd(Memo_Res, entry); });

    switch (outcome.kind) {
    case BirAnswerOutcome::None:
        break;
    case BirAnswerOutcome::OpenSession:
        ed_SID->setText(outcome.sessionId);
        Button_Zaloguj->setEnabled(false);
        Button_Wyloguj->setEnabled(true);
        button_DaneSzukaj->setEnabled(true);
        Button_PelnyRaport->setEnabled(true);
        Button_GetValue->setEnabled(true);
        break;
    case BirAnswerOutcome::CloseSession:
        Button_Zaloguj->setEnabled(true);
        Button_Wyloguj->setEnabled(false);
        button_DaneSzukaj->setEnabled(false);
        Button_PelnyRaport->setEnabled(false);
        Button_GetValue->setEnabled(false);
        // After the connection is closed and the client dropped, every operation other than log-in
        // throws until the next log-in.
        ElHTTPSClient.Close();
        SOAPClient.reset();
        break;
    case BirAnswerOutcome::FillSearch: {
        // The order matches BirSearchElements, so outcome.fields[i] goes to fields[i]. The REGON
        // lands in ed_pREGON, ready for a full report.
        QLineEdit* const fields[] = {ed_pREGON, e_Nazwa, e_Wojewodztwo, e_Powiat, e_Gmina,
                                     e_Miejscowosc, e_KodPocztowy, e_Ulica, e_typ, e_SilosID};
        for (int i = 0; i < 10; ++i) {
            fields[i]->setText(outcome.fields[i]);
            // e_Regon mirrors the REGON just written into ed_pREGON.
            if (i == 0)
                e_Regon->setText(ed_pREGON->text());
            // Only a present Typ updates the unit type. A missing one puts "?" into e_typ but
            // keeps the earlier ed_TypJednostki.
            if (i == kBirSearchTyp && outcome.typFound)
                ed_TypJednostki->setText(e_typ->text());
        }
        break;
    }
    }
}

// Logs an answer whose status is not 200. Only a stream answer is also written to
// Response_Error.txt under ed_Path, whatever chb_Res says, and it is decoded with DecodeAnsi here.
void TForm_Morvane::PokazBladOdpowiedzi(SoapClient& client)
{
    switch (client.ResponseType()) {
    case SoapResponseType::srtNone:
        MemoAdd(Memo_Res, QStringLiteral("ResponseType:srtNone"));
        break;
    case SoapResponseType::srtStream:
        MemoAdd(Memo_Res, QStringLiteral("ResponseType:Stream"));
        MemoAdd(Memo_Res, DecodeAnsi(client.ResponseStream()));
        SaveBytesToFile(ed_Path->text() + QStringLiteral("Response_Error.txt"), client.ResponseStream());
        break;
    case SoapResponseType::srtXMLDocument:
    case SoapResponseType::srtSOAPMessage:
        // Never here: every BIR request expects the raw bytes.
        break;
    }
}

// Runs before each request of the HTTPS client. Whenever ed_SID holds text, the sid header is
// added, so a log-in sent after a log-out also carries the identifier still shown there.
void TForm_Morvane::ElHTTPSClientPreparedHeaders(QStringList& Headers)
{
    const QString sid = ed_SID->text();
    if (sid.isEmpty())
        return;
    // A line break in the identifier would start a header of its own.
    QString value = sid;
    // Removing both characters turns "ab\r\ncd" into "abcd", keeping the header on one line.
    value.remove(QLatin1Char('\r'));
    value.remove(QLatin1Char('\n'));
    Headers << QStringLiteral("sid: ") + value;
}
