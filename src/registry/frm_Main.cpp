/*
 * Builds the main window. It creates the widgets under their object names and arranges them as a
 * grid of operation rows with the log below, beside a fixed-width right column with the search
 * fields and the file options. It then sets the tab order and connects the buttons and clickable
 * labels to their handlers. Each of the five BIR buttons passes its operation number to
 * WykonajBIR, which enables and disables the others as the session opens and closes. Ten
 * properties, named by object name and property, are kept in a settings file beside the executable
 * by a form storage that must go before its store. Closing is refused while a session is open, and
 * the remaining handlers open or run the VAT check windows.
 */
#include "registry/frm_Main.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QValidator>
#include <QVBoxLayout>

#include "common/ClickableLabel.h"
#include "common/DialogPlacement.h"
#include "common/Memo.h"
#include "common/WindowFont.h"
#include "platform/Application.h"
#include "platform/FormStorage.h"
#include "platform/Paths.h"
#include "platform/SoapClient.h"
#include "platform/Ui.h"
#include "registry/BirRequest.h"
#include "vatweb/ZizeZERplWEB.h"
#include "vies/ZizeZEReu.h"

// Global pointer to the window. The destructor clears it only while it still points to that
// instance.
TForm_Morvane* Form_Morvane = nullptr;

// Keeps only the ASCII digits 0 to 9, in their order: "PL 123-456-78-90" gives "1234567890". Other
// Unicode digits are dropped, and empty or digit-free input gives an empty string.
QString TylkoCyfry(const QString& text)
{
    QString digits;
    for (const QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits += c;
    }
    return digits;
}

// The path is built from the executable's directory, not the working directory.
QString MainSettingsFileName()
{
    return QDir(ExecutableDir()).filePath(QStringLiteral("ZizeZer_Ustawienia.xml"));
}

namespace {

// Shows typed letters in upper case, as the country-code field does.
class UpperCaseValidator : public QValidator {
public:
    using QValidator::QValidator;
    // Always returns Acceptable, so no typed text is ever refused. The two-letter limit comes from
    // setMaxLength on the field, not from here.
    State validate(QString& input, int&) const override
    {
        input = input.toUpper();
        return Acceptable;
    }
};

// Each entry is an object name, a dot and a property, so these must match the object names set in
// the constructor. The ItemIndex entries store positions in the BirRequest name lists.
const QStringList kStoredProperties = {
    QStringLiteral("ed_pKluczUzytkownika.Text"), QStringLiteral("ed_NIP.Text"),
    QStringLiteral("ed_Path.Text"),              QStringLiteral("ed_Usluga.Text"),
    QStringLiteral("ed_NazwaParametru.ItemIndex"), QStringLiteral("ed_pNazwaRaportu_F.ItemIndex"),
    QStringLiteral("ed_pNazwaRaportu_P.ItemIndex"), QStringLiteral("ed_CountryCode.Text"),
    QStringLiteral("chb_req.Checked"),           QStringLiteral("chb_Res.Checked"),
};

// A field with its caption above it; the caption is the field's buddy, so the field's
// accessible name is the text the operator reads.
template <class Field>
Field* captioned(Field* field, QLabel* caption, QWidget* parent, QGridLayout* grid, int row, int column,
                 int columnSpan = 1)
{
    // A call at row r occupies rows r and r+1 with the same column span: the caption above, the
    // field below.
    caption->setParent(parent);
    caption->setBuddy(field);
    grid->addWidget(caption, row, column, 1, columnSpan);
    grid->addWidget(field, row + 1, column, 1, columnSpan);
    return field;
}

QLineEdit* edit(const QString& name, QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    return e;
}

// The name may be empty; the layout captions created in the constructor are unnamed.
QLabel* caption(const QString& text, const QString& name, QWidget* parent, bool bold = false)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    if (bold) {
        QFont f = label->font();
        f.setBold(true);
        label->setFont(f);
    }
    return label;
}

QPushButton* button(const QString& text, const QString& name, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    return b;
}

// The list is not editable, so currentText() is one of the items, and WykonajBIR sends it as the
// parameter or report name.
QComboBox* pickList(const QString& name, const QStringList& items, int index, QWidget* parent)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(name);
    combo->setEditable(false);
    combo->addItems(items);
    combo->setCurrentIndex(index);
    return combo;
}

}  // namespace

TForm_Morvane::TForm_Morvane(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Form_Morvane"));
    setWindowTitle(QStringLiteral("Test NIP via GUS 0.3"));
    // The check windows open centred over this one.
    SetMainWindow(this);
    setFont(WindowFont());
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);

    // Components, in their declaration order.
    ed_NIP = edit(QStringLiteral("ed_NIP"), this);
    Button_Zaloguj = button(QStringLiteral("Zaloguj"), QStringLiteral("Button_Zaloguj"), this);
    ed_SID = edit(QStringLiteral("ed_SID"), this);
    Button_Wyloguj = button(QStringLiteral("Wyloguj"), QStringLiteral("Button_Wyloguj"), this);
    ed_pKluczUzytkownika = edit(QStringLiteral("ed_pKluczUzytkownika"), this);
    button_DaneSzukaj = button(QStringLiteral("DaneSzukaj f(nip)"), QStringLiteral("button_DaneSzukaj"), this);
    Button_PelnyRaport = button(QStringLiteral("PelnyRaport f(regon)"), QStringLiteral("Button_PelnyRaport"), this);
    ed_pREGON = edit(QStringLiteral("ed_pREGON"), this);
    ed_Usluga = edit(QStringLiteral("ed_Usluga"), this);
    Button_GetValue = button(QStringLiteral("GetValue"), QStringLiteral("Button_GetValue"), this);
    // Index 3 of BirParameterNames is StatusSesji.
    ed_NazwaParametru = pickList(QStringLiteral("ed_NazwaParametru"), BirParameterNames(), 3, this);
    Label_NazwaParametru = caption(QStringLiteral("NazwaParametru"), QStringLiteral("Label_NazwaParametru"), this);
    Memo_Res = new QPlainTextEdit(this);
    Memo_Res->setObjectName(QStringLiteral("Memo_Res"));
    // Index 1 of the F list is PublDaneRaportDzialalnoscFizycznejCeidg.
    ed_pNazwaRaportu_F = pickList(QStringLiteral("ed_pNazwaRaportu_F"), BirReportNamesF(), 1, this);
    Label_ed_pNazwaRaportu =
        caption(QStringLiteral("(F) pNazwaRaportu"), QStringLiteral("Label_ed_pNazwaRaportu"), this);
    ed_TypJednostki = edit(QStringLiteral("ed_TypJednostki"), this);
    Label1 = caption(QStringLiteral("(P) pNazwaRaportu"), QStringLiteral("Label1"), this);
    // Index 0 of the P list is PublDaneRaportPrawna.
    ed_pNazwaRaportu_P = pickList(QStringLiteral("ed_pNazwaRaportu_P"), BirReportNamesP(), 0, this);
    GroupBox_DaneSzukaj = new QGroupBox(QStringLiteral(" DaneSzukaj f(NIP) "), this);
    GroupBox_DaneSzukaj->setObjectName(QStringLiteral("GroupBox_DaneSzukaj"));
    // The ten search fields are children of the group box. WykonajBIR fills nine of them, plus
    // ed_pREGON, in BirSearchElements order, and copies the REGON into e_Regon.
    e_Regon = edit(QStringLiteral("e_Regon"), GroupBox_DaneSzukaj);
    e_Nazwa = edit(QStringLiteral("e_Nazwa"), GroupBox_DaneSzukaj);
    e_Wojewodztwo = edit(QStringLiteral("e_Wojewodztwo"), GroupBox_DaneSzukaj);
    e_Powiat = edit(QStringLiteral("e_Powiat"), GroupBox_DaneSzukaj);
    e_Gmina = edit(QStringLiteral("e_Gmina"), GroupBox_DaneSzukaj);
    e_Miejscowosc = edit(QStringLiteral("e_Miejscowosc"), GroupBox_DaneSzukaj);
    e_KodPocztowy = edit(QStringLiteral("e_KodPocztowy"), GroupBox_DaneSzukaj);
    e_Ulica = edit(QStringLiteral("e_Ulica"), GroupBox_DaneSzukaj);
    e_typ = edit(QStringLiteral("e_typ"), GroupBox_DaneSzukaj);
    e_SilosID = edit(QStringLiteral("e_SilosID"), GroupBox_DaneSzukaj);
    ed_Path = edit(QStringLiteral("ed_Path"), this);
    // It reacts to a click through its clicked signal, which is connected below to Label4Click.
    Label4 = new ClickableLabel(QStringLiteral("Potwierdzenie numeru VAT (VIES)"), this);
    Label4->setObjectName(QStringLiteral("Label4"));
    ed_CountryCode = edit(QStringLiteral("ed_CountryCode"), this);
    Button_Clear = button(QStringLiteral("Wyczyść"), QStringLiteral("Button_Clear"), this);
    chb_req = new QCheckBox(QStringLiteral("zapisuj pliki request"), this);
    chb_req->setObjectName(QStringLiteral("chb_req"));
    chb_Res = new QCheckBox(QStringLiteral("zapisuj pliki response"), this);
    chb_Res->setObjectName(QStringLiteral("chb_Res"));
    button_checkVAT = button(QStringLiteral("checkVAT"), QStringLiteral("button_checkVAT"), this);
    Button_WynikWgMF = button(QStringLiteral("Wynik wg MF"), QStringLiteral("Button_WynikWgMF"), this);
    Label2 = new ClickableLabel(QStringLiteral("Podatnik VAT czynny (czy nie)"), this);
    Label2->setObjectName(QStringLiteral("Label2"));

    // Defaults.
    ed_pKluczUzytkownika->setText(QStringLiteral("qrtuv80716qrtuv80716"));
    // The request's wsa:To is this same address, so the two agree until the operator edits
    // ed_Usluga.
    ed_Usluga->setText(kBirTestServiceAddress);
    // Only log-in starts enabled. WykonajBIR enables these four on a log-in result and disables
    // them again on a log-out that answers "true".
    Button_Wyloguj->setEnabled(false);
    Button_GetValue->setEnabled(false);
    button_DaneSzukaj->setEnabled(false);
    Button_PelnyRaport->setEnabled(false);
    QPalette infoPalette = ed_NIP->palette();
    infoPalette.setColor(QPalette::Base, infoPalette.color(QPalette::ToolTipBase));
    infoPalette.setColor(QPalette::Text, infoPalette.color(QPalette::ToolTipText));
    ed_NIP->setPalette(infoPalette);
    ed_CountryCode->setText(QStringLiteral("PL"));
    ed_CountryCode->setMaxLength(2);
    // The validator is parented to the field, so it is deleted with it.
    ed_CountryCode->setValidator(new UpperCaseValidator(ed_CountryCode));
    ed_TypJednostki->setMaximumWidth(36);
    Memo_Res->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo_Res->setTabChangesFocus(true);
    Memo_Res->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo_Res->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo_Res->setAccessibleName(QStringLiteral("Memo_Res"));
    MemoSetText(Memo_Res, QStringLiteral("Memo_Res"));
    // Both clickable labels get a hand cursor and an underlined font.
    for (QLabel* clickable : {static_cast<QLabel*>(Label2), static_cast<QLabel*>(Label4)}) {
        clickable->setCursor(Qt::PointingHandCursor);
        QFont f = clickable->font();
        f.setUnderline(true);
        clickable->setFont(f);
    }

    // Arrangement: the left part (rows of operations, then the log), the right column.
    auto* left = new QGridLayout;
    left->setHorizontalSpacing(8);
    left->setVerticalSpacing(2);
    // Grid rows: 0-1 key and service address, 2-3 session, 4-5 GetValue and the MF result, 6-7
    // search and VIES, 8-11 full report. Each button sits in the second row of its pair, level
    // with the fields under the captions.
    captioned(ed_pKluczUzytkownika, caption(QStringLiteral("pKluczUzytkownika"), QString(), this), this, left, 0, 0, 2);
    captioned(ed_Usluga, caption(QStringLiteral("Adres Usługi"), QString(), this), this, left, 0, 2, 4);

    left->addWidget(Button_Zaloguj, 3, 0);
    captioned(ed_SID, caption(QStringLiteral("pIdentyfikatorSesji"), QString(), this), this, left, 2, 1, 2);
    left->addWidget(Button_Wyloguj, 3, 3);

    left->addWidget(Button_GetValue, 5, 0);
    captioned(ed_NazwaParametru, Label_NazwaParametru, this, left, 4, 1, 2);
    left->addWidget(Label2, 4, 4, 1, 2);
    left->addWidget(Button_WynikWgMF, 5, 4, 1, 2);

    left->addWidget(button_DaneSzukaj, 7, 0);
    captioned(ed_NIP, caption(QStringLiteral("Szukany NIP"), QString(), this, true), this, left, 6, 1);
    captioned(ed_CountryCode, caption(QStringLiteral("CountryCode"), QString(), this), this, left, 6, 2);
    left->addWidget(Label4, 6, 4, 1, 2);
    left->addWidget(button_checkVAT, 7, 4, 1, 2);

    left->addWidget(Button_PelnyRaport, 9, 0);
    captioned(ed_pREGON, caption(QStringLiteral("REGON"), QString(), this, true), this, left, 8, 1);
    captioned(ed_pNazwaRaportu_F, Label_ed_pNazwaRaportu, this, left, 8, 2, 4);
    captioned(ed_TypJednostki, caption(QStringLiteral("Typ"), QString(), this), this, left, 10, 1);
    captioned(ed_pNazwaRaportu_P, Label1, this, left, 10, 2, 4);
    // Columns 2 and 3 take the extra width when the window grows.
    left->setColumnStretch(2, 1);
    left->setColumnStretch(3, 1);

    Button_Clear->setMaximumWidth(60);
    auto* leftColumn = new QVBoxLayout;
    leftColumn->addLayout(left);
    leftColumn->addSpacing(4);
    leftColumn->addWidget(Button_Clear, 0, Qt::AlignLeft);
    leftColumn->addWidget(Memo_Res, 1);

    auto* group = new QGridLayout(GroupBox_DaneSzukaj);
    group->setVerticalSpacing(1);
    // These six span both group columns; e_Regon and e_KodPocztowy take one.
    const QList<QLineEdit*> wide = {e_Nazwa, e_Wojewodztwo, e_Powiat, e_Gmina, e_Miejscowosc, e_Ulica};
    int row = 0;
    // Each pair starts two rows after the last: the eight fields fill rows 0 to 15, and e_typ and
    // e_SilosID share rows 16-17 side by side. The captions show the object names.
    for (QLineEdit* field : {e_Regon, e_Nazwa, e_Wojewodztwo, e_Powiat, e_Gmina, e_Miejscowosc, e_KodPocztowy, e_Ulica}) {
        captioned(field, caption(field->objectName(), QString(), GroupBox_DaneSzukaj), GroupBox_DaneSzukaj, group, row,
                  0, wide.contains(field) ? 2 : 1);
        row += 2;
    }
    captioned(e_typ, caption(QStringLiteral("e_typ"), QString(), GroupBox_DaneSzukaj), GroupBox_DaneSzukaj, group, row, 0);
    captioned(e_SilosID, caption(QStringLiteral("e_SilosID"), QString(), GroupBox_DaneSzukaj), GroupBox_DaneSzukaj,
              group, row, 1);
    group->setColumnStretch(0, 1);
    group->setColumnStretch(1, 1);

    auto* right = new QVBoxLayout;
    right->addWidget(GroupBox_DaneSzukaj);
    right->addSpacing(6);
    right->addWidget(chb_req);
    right->addWidget(chb_Res);
    auto* pathCaption = caption(QStringLiteral("Lokalizacja plików Request* i Response*"), QString(), this);
    // The path pair sits in a box layout rather than a grid, so the caption's buddy is set here
    // instead of by captioned.
    pathCaption->setBuddy(ed_Path);
    right->addWidget(pathCaption);
    right->addWidget(ed_Path);
    right->addStretch(1);

    auto* rightPanel = new QWidget(this);
    rightPanel->setLayout(right);
    // With a fixed width, the right column never grows; all extra width goes to the left part.
    rightPanel->setFixedWidth(290);
    right->setContentsMargins(0, 0, 0, 0);

    auto* whole = new QHBoxLayout(this);
    whole->setContentsMargins(8, 6, 8, 8);
    whole->addLayout(leftColumn, 1);
    whole->addWidget(rightPanel, 0);

    resize(894, 504);

    // Tab order.
    const QList<QWidget*> order = {ed_pKluczUzytkownika, ed_Usluga, Button_Zaloguj, ed_SID, Button_Wyloguj,
                                   Button_GetValue, ed_NazwaParametru, button_DaneSzukaj, ed_NIP, ed_CountryCode,
                                   button_checkVAT, Button_PelnyRaport, ed_pREGON, ed_TypJednostki,
                                   ed_pNazwaRaportu_F, ed_pNazwaRaportu_P, Button_Clear, Memo_Res, e_Regon, e_Nazwa,
                                   e_Wojewodztwo, e_Powiat, e_Gmina, e_Miejscowosc, e_KodPocztowy, e_Ulica, e_typ,
                                   e_SilosID, chb_req, chb_Res, ed_Path, Button_WynikWgMF};
    // Chains each widget to the next, so the tab order follows the list from the key field to
    // Button_WynikWgMF.
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
    ed_NIP->setFocus();

    // Handlers.
    ConnectHandler(Button_Zaloguj, &QPushButton::clicked, this, &TForm_Morvane::Button_ZalogujClick);
    ConnectHandler(Button_Wyloguj, &QPushButton::clicked, this, &TForm_Morvane::Button_WylogujClick);
    ConnectHandler(Button_GetValue, &QPushButton::clicked, this, &TForm_Morvane::Button_GetValueClick);
    ConnectHandler(button_DaneSzukaj, &QPushButton::clicked, this, &TForm_Morvane::button_DaneSzukajClick);
    ConnectHandler(Button_PelnyRaport, &QPushButton::clicked, this, &TForm_Morvane::Button_PelnyRaportClick);
    ConnectHandler(Button_Clear, &QPushButton::clicked, this, &TForm_Morvane::Button_ClearClick);
    ConnectHandler(button_checkVAT, &QPushButton::clicked, this, &TForm_Morvane::Button_GetHTMLClick);
    ConnectHandler(Label2, &ClickableLabel::clicked, this, &TForm_Morvane::Button_MFClick);
    ConnectHandler(Button_WynikWgMF, &QPushButton::clicked, this, &TForm_Morvane::Button_WynikWgMFClick);
    ConnectHandler(Label4, &ClickableLabel::clicked, this, &TForm_Morvane::Label4Click);
    // These are the hooks of the HTTPS client that SOAPClient sends through; the header hook adds
    // the session id.
    ElHTTPSClient.OnPreparedHeaders = [this](QStringList& headers) { ElHTTPSClientPreparedHeaders(headers); };
    ElHTTPSClient.OnCertificateValidate = [this](const HttpCertificate& certificate, bool& validate) {
        ElHTTPSClientCertificateValidate(certificate, validate);
    };

    // Settings: "ZizeZer_Ustawienia.xml" beside the executable, one group for this window.
    JvAppXMLFileStorage1 =
        std::make_unique<AppXMLFileStorage>(MainSettingsFileName(), QStringLiteral("Configuration"));
    JvFormStorage1 = std::make_unique<FormStorage>(this, JvAppXMLFileStorage1.get(), kStoredProperties,
                                                   FormPlacement{}, QSize(910, 512));
}

TForm_Morvane::~TForm_Morvane()
{
    // The form storage hands the values over before the store writes its file.
    JvFormStorage1.reset();
    JvAppXMLFileStorage1.reset();
    // Only a matching global is cleared, so the destruction of some other instance leaves the
    // pointer as it is.
    if (Form_Morvane == this)
        Form_Morvane = nullptr;
}

// The numbers are BirOperation values, 1 for Zaloguj through 5 for DanePobierzPelnyRaport.
void TForm_Morvane::Button_ZalogujClick() { WykonajBIR(1); }
void TForm_Morvane::Button_WylogujClick() { WykonajBIR(2); }
void TForm_Morvane::Button_GetValueClick() { WykonajBIR(3); }
void TForm_Morvane::button_DaneSzukajClick() { WykonajBIR(4); }
void TForm_Morvane::Button_PelnyRaportClick() { WykonajBIR(5); }

void TForm_Morvane::ElHTTPSClientCertificateValidate(const HttpCertificate&, bool& Validate) { Validate = true; }

void TForm_Morvane::Button_ClearClick() { MemoClear(Memo_Res); }

// A session counts as open while Wyloguj is enabled. In that state, closing is refused with a
// reminder to log out.
void TForm_Morvane::FormClose(TCloseAction& Action)
{
    if (Button_Wyloguj->isEnabled()) {
        ui().ShowMessage(QStringLiteral("Wyloguj sesję"));
        Action = caNone;
    }
}

void TForm_Morvane::closeEvent(QCloseEvent* event)
{
    // caHide is the starting value, and only caNone from FormClose keeps the window open; any
    // other value accepts the close.
    TCloseAction action = caHide;
    RunHandler([&] { FormClose(action); });
    if (action == caNone)
        event->ignore();
    else
        event->accept();
}

// ---------------------------------------------------------------- entry points to the VAT checks
//
// Each entry point that creates a VAT status window keeps its own reference to it: while a
// silent check waits for its page the main window stays usable, and another entry point
// may start and finish inside it.

void TForm_Morvane::Button_MFClick()
{
    // The operator checks in the window; it is destroyed when it closes.
    auto window = std::make_unique<TForm_CheckNIPpl>();
    Form_CheckNIPpl = window.get();
    // Only the NIP digits go to the interactive window.
    window->Edit_NIP->setText(TylkoCyfry(ed_NIP->text()));
    window->OtworzStrone();
    // exec is modal: the window lives until it returns and is destroyed when this call ends.
    window->exec();
}

void TForm_Morvane::Button_WynikWgMFClick()
{
    // Declared outside the try, so the catch can destroy a window that was already created.
    std::unique_ptr<TForm_CheckNIPpl> window;
    try {
        window = std::make_unique<TForm_CheckNIPpl>();
        Form_CheckNIPpl = window.get();
        // Silent use: the top and list panels are hidden and the window is shown minimized while
        // Sprawdz runs.
        window->Paneltop->hide();
        window->PanelLista->hide();
        window->OtworzStrone();
        window->setWindowState(Qt::WindowMinimized);
        window->show();
        // Sprawdz gets the raw NIP text, unlike Button_MFClick, which passes digits only. r is
        // shown both as a number and through OpisStatusuPL.
        const int r = window->Sprawdz(ed_NIP->text(), true);
        window->close();
        // The check has returned and nothing of the window is on the stack: it goes now,
        // so that its settings file is written before the result box is shown.
        window.reset();
        ui().ShowMessage(QStringLiteral("[%1] Wynik sprawdzenia %2: %3").arg(r).arg(ed_NIP->text(), OpisStatusuPL(r)));
    } catch (const Exception& e) {
        // A window that was already created goes too, rather than staying on the task bar
        // until the program ends.
        window.reset();
        ui().ShowMessage(QStringLiteral("Błąd sprawdzenia numeru NIP formatką:\r") + e.Message());
    }
}

void TForm_Morvane::Label4Click()
{
    // Reuses the existing Form_CheckNIPeu window instead of creating one: the NIP and country code
    // are copied in on each click before it is shown modally.
    Form_CheckNIPeu->ed_NIP->setText(ed_NIP->text());
    Form_CheckNIPeu->ed_CountryCode->setEditText(ed_CountryCode->text());
    Form_CheckNIPeu->exec();
}

void TForm_Morvane::Button_GetHTMLClick()
{
    // Replaces the log with a marker, then appends the description of the status the silent VIES
    // check returns.
    MemoSetText(Memo_Res, QStringLiteral("*** checkVATsoap ***"));
    const int r = Form_CheckNIPeu->SprawdzNIPeu(ed_CountryCode->text(), ed_NIP->text(), true);
    MemoAdd(Memo_Res, OpisStatusuEU(r));
}
