#pragma once
// The main window: the operator's desk for the BIR service (user key, service address,
// session identifier, the inputs of the BIR operations, the result fields of a search by
// NIP, the request/response file options and the log), with the entry points to the two
// VAT checks.

#include <QStringList>
#include <QWidget>

#include <memory>

#include "common/CloseAction.h"
#include "platform/HttpsClient.h"

class QCheckBox;
class QCloseEvent;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class AppXMLFileStorage;
class ClickableLabel;
class FormStorage;
class SoapClient;

// The BIR test service: the default service address and the fixed `wsa:To` of every
// request.
inline const QString kBirTestServiceAddress =
    QStringLiteral("https://wyszukiwarkaregontest.stat.gov.pl/wsBIR/UslugaBIRzewnPubl.svc");

// The digits '0' to '9' of the text, in their order; every other character is dropped.
QString TylkoCyfry(const QString& text);

// The settings file of the main window, beside the executable.
QString MainSettingsFileName();

class TForm_Morvane : public QWidget {
    Q_OBJECT
public:
    explicit TForm_Morvane(QWidget* parent = nullptr);
    ~TForm_Morvane() override;

    // Components, in their declaration order.
    QLineEdit* ed_NIP;
    QPushButton* Button_Zaloguj;
    QLineEdit* ed_SID;
    QPushButton* Button_Wyloguj;
    QLineEdit* ed_pKluczUzytkownika;
    QPushButton* button_DaneSzukaj;
    QPushButton* Button_PelnyRaport;
    QLineEdit* ed_pREGON;
    QLineEdit* ed_Usluga;
    QPushButton* Button_GetValue;
    QComboBox* ed_NazwaParametru;
    QLabel* Label_NazwaParametru;
    HttpsClient ElHTTPSClient;
    QPlainTextEdit* Memo_Res;
    QComboBox* ed_pNazwaRaportu_F;
    QLabel* Label_ed_pNazwaRaportu;
    QLineEdit* ed_TypJednostki;
    QLabel* Label1;
    QComboBox* ed_pNazwaRaportu_P;
    QGroupBox* GroupBox_DaneSzukaj;
    QLineEdit* e_Regon;
    QLineEdit* e_Nazwa;
    QLineEdit* e_Wojewodztwo;
    QLineEdit* e_Powiat;
    QLineEdit* e_Gmina;
    QLineEdit* e_Miejscowosc;
    QLineEdit* e_KodPocztowy;
    QLineEdit* e_Ulica;
    QLineEdit* e_typ;
    QLineEdit* e_SilosID;
    QLineEdit* ed_Path;
    std::unique_ptr<AppXMLFileStorage> JvAppXMLFileStorage1;
    std::unique_ptr<FormStorage> JvFormStorage1;
    ClickableLabel* Label4;
    QLineEdit* ed_CountryCode;
    QPushButton* Button_Clear;
    QCheckBox* chb_req;
    QCheckBox* chb_Res;
    QPushButton* button_checkVAT;
    QPushButton* Button_WynikWgMF;
    ClickableLabel* Label2;

    // Event handlers.
    void Button_ZalogujClick();
    void Button_WylogujClick();
    void ElHTTPSClientCertificateValidate(const HttpCertificate& X509Certificate, bool& Validate);
    void Button_GetValueClick();
    void button_DaneSzukajClick();
    void Button_PelnyRaportClick();
    void ElHTTPSClientPreparedHeaders(QStringList& Headers);
    void FormClose(TCloseAction& Action);
    void Button_ClearClick();
    // The entry points to the two VAT checks.
    void Button_GetHTMLClick();
    void Button_MFClick();
    void Button_WynikWgMFClick();
    void Label4Click();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // The SOAP client of the current BIR session: none until the first log-in.
    std::unique_ptr<SoapClient> SOAPClient;

    // One BIR operation: 1 Zaloguj, 2 Wyloguj, 3 GetValue, 4 DaneSzukaj,
    // 5 DanePobierzPelnyRaport.
    void WykonajBIR(int operation);
    // Writes the dump of an answer whose status is not 200 into the log.
    void PokazBladOdpowiedzi(SoapClient& client);
};

extern TForm_Morvane* Form_Morvane;
