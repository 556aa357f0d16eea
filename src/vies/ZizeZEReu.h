#pragma once
// The VIES window: checks an EU VAT number (a member-state code and a number) with the
// European Commission's checkVat service, shows the verdict as one of six answer texts,
// boxes it when asked, and traces the exchange while the trace panel is on.

#include <QByteArray>
#include <QDialog>
#include <QString>

#include <memory>

#include "platform/HttpsClient.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class AppIniFileStorage;
class FormStorage;
class SoapClient;

// The description of a check's result code: 1 registered, 0 not verified, -1 not
// registered, -2 no verdict, -3 unknown error, -4 number refused; any other value has
// the description of a wrong code.
QString OpisStatusuEU(int status);

// The digits 0 to 9 and the capital letters A to Z of the text, in their order; small
// letters, blanks, punctuation and every other character are dropped.
QString OczyscNumerVAT(const QString& text);

// The settings file of the VIES window, in the user's configuration folder.
QString ViesSettingsFileName();

class TForm_CheckNIPeu : public QDialog {
    Q_OBJECT
public:
    explicit TForm_CheckNIPeu(QWidget* parent = nullptr);
    ~TForm_CheckNIPeu() override;

    // Components, in their declaration order.
    HttpsClient ElHTTPSClient;
    QFrame* PanelTop;
    QPushButton* button_checkVAT;
    QLabel* Label2;
    QComboBox* cb_Odpowiedz;
    QComboBox* ed_CountryCode;
    QLineEdit* ed_NIP;
    QLabel* Label1;
    QFrame* PanelTrace;
    std::unique_ptr<AppIniFileStorage> JvAppIniFileStorageVIES;
    std::unique_ptr<FormStorage> JvFormStorageMF;
    QPlainTextEdit* Memo_Res;
    QToolButton* sb_Trace;
    QCheckBox* chb_Message;
    // The caption above ed_NIP.
    QLabel* ed_NIP_EditLabel;

    // Event handlers.
    void ElHTTPSClientCertificateValidate(const HttpCertificate& X509Certificate, bool& Validate);
    void button_checkVATClick();
    void sb_TraceClick();

    // The trader of the last confirmed number in the 8-bit code page (at most 255
    // characters): the name, a CR and the address. Emptied when a check begins.
    QByteArray Firma;

    // The address the checks are posted to.
    QString ServiceURL;

    // Whether the trace is on: the trace panel is switched on, whether or not the window
    // is on screen.
    bool Trace() const;
    // Appends `opis` to the trace while the trace is on.
    void TraceStr(const QString& opis);
    // Checks one VAT number with the service and returns the result code (OpisStatusuEU).
    // `Mes`: the outcome is also shown in a message box.
    int SprawdzNIPeu(const QString& kodKraju, const QString& NIP, bool Mes);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Traces an answer whose HTTP status is not 200.
    void PokazBladOdpowiedziEU(SoapClient& client);
    // Reads a status-200 answer; returns the result code.
    int readAnswer(SoapClient& client, const QString& kodKraju, const QString& NIP, bool Mes);
    // The window's size follows the visible panels.
    void fitToPanels();

    bool shownBefore_ = false;
};

extern TForm_CheckNIPeu* Form_CheckNIPeu;
