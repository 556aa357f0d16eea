#include "vies/ZizeZEReu.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QEvent>
#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QShowEvent>
#include <QToolButton>
#include <QValidator>

#include "common/DialogPlacement.h"
#include "common/Memo.h"
#include "common/WindowFont.h"
#include "platform/Application.h"
#include "platform/FormStorage.h"
#include "platform/Paths.h"
#include "platform/SoapClient.h"
#include "platform/Text.h"
#include "platform/Ui.h"
#include "vies/CheckVat.h"

TForm_CheckNIPeu* Form_CheckNIPeu = nullptr;

namespace {
const QString kBoxCaption = QStringLiteral("Potwierdzenie numeru VAT (VIES)");
const QString kSendFailed = QStringLiteral("Błąd wysłania zapytania:\r");

const int kWidth = 431;
const int kHeightTop = 94;
const int kHeightWithTrace = 300;
const int kCountryCodeTypedLength = 2;
const int kAnswerNotRead = 1;

const char* const kCountries[] = {
    "AT-Austria",     "BE-Belgia",    "BG-Bułgaria",   "CY-Cypr",          "CZ-Czechy",
    "DE-Niemcy",      "DK-Dania",     "EE-Estonia",    "EL-Grecja",        "ES-Hiszpania",
    "FI-Finlandia",   "FR-Francja ",  "GB-Wielka Brytania", "HR-Chorwacja ", "HU-Węgry",
    "IE-Irlandia",    "IT-Włochy",    "LT-Litwa",      "LU-Luksemburg",    "LV-Łotwa",
    "MT-Malta",       "NL-Holandia",  "PL-Polska",     "PT-Portugalia",    "RO-Rumunia",
    "SE-Szwecja",     "SI-Słowenia",  "SK-Słowacja",
};

// Indexed by 1 minus the result code.
const char* const kAnswers[] = {
    "Płatnik zarejestrowany (ok)", "brak odczytu",  "Płatnik NIE zarejestrowany",
    "Błąd połączenia/serwera",     "Inny błąd ...", "Błędny numer NIP",
};

// The edit field of the country list. It tells whether the change under way comes from
// the operator (a key, an input method, a drop, a paste from its menu or by the middle
// button) rather than from the program or from picking a list item.
class CountryCodeEdit : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
    bool OperatorEditing() const { return operatorEditing_; }
    // The start of the selection, or else the cursor, as they were when the operator's
    // change under way began (text typed or pasted goes in there); -1 at other times.
    int EditStart() const { return editStart_; }

protected:
    bool event(QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::InputMethod:
        case QEvent::Drop:
        case QEvent::ContextMenu:
        case QEvent::MouseButtonRelease: {
            const QScopedValueRollback<bool> editing(operatorEditing_, true);
            const QScopedValueRollback<int> start(editStart_, hasSelectedText() ? selectionStart() : cursorPosition());
            return QLineEdit::event(event);
        }
        default:
            return QLineEdit::event(event);
        }
    }

    // The menu runs before its event is done with, so that what its Paste brings in
    // counts as the operator's edit; a menu left open after the event would paste as the
    // program does.
    void contextMenuEvent(QContextMenuEvent* event) override
    {
        const std::unique_ptr<QMenu> menu(createStandardContextMenu());
        menu->exec(event->globalPos());
    }

private:
    bool operatorEditing_ = false;
    int editStart_ = -1;
};

// Keeps the operator's edits to at most `max` characters, as a line edit of that maximum
// length does: what is typed or pasted is cut to what still fits, and an edit of which
// nothing fits changes nothing. A longer text that the program or the list put into the
// field shows in full and can still be shortened.
class TypedLengthValidator : public QValidator {
public:
    TypedLengthValidator(CountryCodeEdit* edit, int max)
        : QValidator(edit), edit_(edit), current_(edit->text()), max_(max)
    {
        // The field already holds the edited text while it is validated, so the text
        // before the edit is kept here.
        connect(edit, &QLineEdit::textChanged, this, [this](const QString& text) { current_ = text; });
    }

    State validate(QString& input, int& pos) const override
    {
        if (!edit_->OperatorEditing() || input.size() <= max_)
            return Acceptable;
        // The edit replaced the middle of the text before it by the middle of `input`:
        // both share their first `head` and their last `tail` characters.
        const QString& before = current_;
        const qsizetype shorter = qMin(input.size(), before.size());
        // The cursor ends after the inserted text, so the text after it is the kept end;
        // should the texts not agree, their longest common end is taken.
        qsizetype tail = input.size() - qBound(0, pos, int(input.size()));
        if (tail > shorter || QStringView(input).last(tail) != QStringView(before).last(tail)) {
            tail = 0;
            while (tail < shorter && input[input.size() - 1 - tail] == before[before.size() - 1 - tail])
                ++tail;
        }
        qsizetype head = 0;
        while (head < shorter - tail && input[head] == before[head])
            ++head;
        // The inserted text may begin as the replaced one did ("PL-Niemcy" pasted over
        // "PL-Polska"): it went in where the selection or the cursor was.
        const int start = edit_->EditStart();
        if (start >= 0 && start < head)
            head = start;

        const qsizetype inserted = input.size() - head - tail;
        const qsizetype room = qMax<qsizetype>(0, max_ - head - tail);
        if (inserted <= room)
            return Acceptable;  // a deletion, or an insertion that fits
        if (room == 0)
            return Invalid;  // nothing of the insertion fits: the field stays as it was
        input = input.left(head + room) + input.right(tail);
        pos = int(head + room);
        return Acceptable;
    }

private:
    CountryCodeEdit* edit_;
    QString current_;
    int max_;
};

void place(QWidget* widget, int left, int top, int width, int height)
{
    widget->setGeometry(left, top, width, height);
}

// A label's width grows with its text, so that a wider fallback font does not clip it.
void placeLabel(QWidget* widget, int left, int top, int width, int height)
{
    widget->setGeometry(left, top, qMax(width, widget->sizeHint().width()), qMax(height, widget->sizeHint().height()));
}

void setBoldFont(QWidget* widget)
{
    QFont font = widget->font();
    font.setBold(true);
    widget->setFont(font);
}

// A panel whose bevel shows on its left and top edges only: it draws a light line along
// each of them. The panel paints the lines itself because a style sheet on it would keep
// the window's font from the controls it holds.
class BevelPanel : public QFrame {
public:
    using QFrame::QFrame;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QFrame::paintEvent(event);
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::Light));
        painter.drawLine(0, 0, 0, height() - 1);
        painter.drawLine(0, 0, width() - 1, 0);
    }
};

QFrame* makePanel(QWidget* parent, const QString& name)
{
    auto* panel = new BevelPanel(parent);
    panel->setObjectName(name);
    panel->setAccessibleName(name);
    return panel;
}

// Shows the answer list again when a check ends, on every path out of it.
class ShowAnswerOnExit {
public:
    explicit ShowAnswerOnExit(QComboBox* answer) : answer_(answer) {}
    ~ShowAnswerOnExit() { answer_->show(); }
    ShowAnswerOnExit(const ShowAnswerOnExit&) = delete;
    ShowAnswerOnExit& operator=(const ShowAnswerOnExit&) = delete;

private:
    QComboBox* answer_;
};

QString errorMessage(const std::exception& e)
{
    if (const auto* ours = dynamic_cast<const Exception*>(&e))
        return ours->Message();
    return QString::fromUtf8(e.what());
}
}  // namespace

QString OpisStatusuEU(int status)
{
    switch (status) {
    case 1: return QStringLiteral("zarejestrowany");
    case 0: return QStringLiteral("nie zweryfikowano");
    case -1: return QStringLiteral("nie zarejestrowany");
    case -2: return QStringLiteral("błąd odpowiedzi");
    case -3: return QStringLiteral("nieznany błąd");
    case -4: return QStringLiteral("błędny numer NIP");
    default: return QStringLiteral("błędny numer statusu");
    }
}

QString OczyscNumerVAT(const QString& text)
{
    QString cleaned;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z'))
            cleaned += c;
    }
    return cleaned;
}

QString ViesSettingsFileName()
{
    return QDir(UserConfigDir()).filePath(QStringLiteral("PotwierdzenieVIES.ini"));
}

TForm_CheckNIPeu::TForm_CheckNIPeu(QWidget* parent) : QDialog(parent), ServiceURL(kViesCheckVatUrl)
{
    setObjectName(QStringLiteral("Form_CheckNIPeu"));
    setWindowTitle(QStringLiteral("Komisja Europejska - Potwierdzenie numeru VAT (VIES)"));
    // A dialog frame: fixed size, a close box, no minimise or maximise box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setFont(WindowFont());

    ElHTTPSClient.OnCertificateValidate = [this](const HttpCertificate& certificate, bool& validate) {
        ElHTTPSClientCertificateValidate(certificate, validate);
    };

    PanelTop = makePanel(this, QStringLiteral("PanelTop"));
    place(PanelTop, 0, 0, kWidth, kHeightTop);

    button_checkVAT = new QPushButton(QStringLiteral("Sprawdź"), PanelTop);
    button_checkVAT->setObjectName(QStringLiteral("button_checkVAT"));
    button_checkVAT->setDefault(true);
    place(button_checkVAT, 343, 13, 81, 25);

    cb_Odpowiedz = new QComboBox(PanelTop);
    cb_Odpowiedz->setObjectName(QStringLiteral("cb_Odpowiedz"));
    for (const char* answer : kAnswers)
        cb_Odpowiedz->addItem(QString::fromUtf8(answer));
    cb_Odpowiedz->setCurrentIndex(kAnswerNotRead);
    cb_Odpowiedz->setEnabled(false);
    {
        // A display only: disabled, yet its text is drawn as in an enabled list.
        QPalette palette = cb_Odpowiedz->palette();
        for (const QPalette::ColorRole role :
             {QPalette::Text, QPalette::ButtonText, QPalette::WindowText, QPalette::Base, QPalette::Button})
            palette.setColor(QPalette::Disabled, role, palette.color(QPalette::Active, role));
        cb_Odpowiedz->setPalette(palette);
    }
    place(cb_Odpowiedz, 9, 62, 217, 22);

    Label2 = new QLabel(QStringLiteral("Uzyskana odpowiedź"), PanelTop);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setBuddy(cb_Odpowiedz);
    placeLabel(Label2, 8, 44, 100, 13);

    ed_CountryCode = new QComboBox(PanelTop);
    ed_CountryCode->setObjectName(QStringLiteral("ed_CountryCode"));
    auto* countryCodeEdit = new CountryCodeEdit(ed_CountryCode);
    ed_CountryCode->setLineEdit(countryCodeEdit);
    ed_CountryCode->setInsertPolicy(QComboBox::NoInsert);
    ed_CountryCode->setCompleter(nullptr);
    for (const char* country : kCountries)
        ed_CountryCode->addItem(QString::fromUtf8(country));
    ed_CountryCode->setValidator(new TypedLengthValidator(countryCodeEdit, kCountryCodeTypedLength));
    ed_CountryCode->setCurrentIndex(ed_CountryCode->findText(QStringLiteral("PL-Polska")));
    place(ed_CountryCode, 8, 17, 133, 21);

    ed_NIP = new QLineEdit(PanelTop);
    ed_NIP->setObjectName(QStringLiteral("ed_NIP"));
    {
        QPalette palette = ed_NIP->palette();
        palette.setColor(QPalette::Base, palette.color(QPalette::ToolTipBase));
        ed_NIP->setPalette(palette);
    }
    place(ed_NIP, 150, 17, 162, 21);

    ed_NIP_EditLabel = new QLabel(QStringLiteral("NIP"), PanelTop);
    ed_NIP_EditLabel->setObjectName(QStringLiteral("ed_NIP_EditLabel"));
    setBoldFont(ed_NIP_EditLabel);
    ed_NIP_EditLabel->setBuddy(ed_NIP);
    placeLabel(ed_NIP_EditLabel, 150, 1, 20, 13);

    Label1 = new QLabel(QStringLiteral("Kod kraju"), PanelTop);
    Label1->setObjectName(QStringLiteral("Label1"));
    setBoldFont(Label1);
    Label1->setBuddy(ed_CountryCode);
    placeLabel(Label1, 9, 1, 54, 13);

    PanelTrace = makePanel(this, QStringLiteral("PanelTrace"));
    place(PanelTrace, 0, kHeightTop, kWidth, kHeightWithTrace - kHeightTop);
    PanelTrace->hide();

    JvAppIniFileStorageVIES = std::make_unique<AppIniFileStorage>(ViesSettingsFileName());
    // The window's location and two properties; its size follows its panels, so the size
    // is not kept, nor the state of a window that cannot be minimised or maximised.
    JvFormStorageMF = std::make_unique<FormStorage>(
        this, JvAppIniFileStorageVIES.get(),
        QStringList{QStringLiteral("PanelTrace.Visible"), QStringLiteral("chb_Message.Checked")},
        FormPlacement{false, false, true});

    Memo_Res = new QPlainTextEdit(PanelTrace);
    Memo_Res->setObjectName(QStringLiteral("Memo_Res"));
    Memo_Res->setAccessibleName(QStringLiteral("Memo_Res"));
    Memo_Res->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab moves the focus, as in every memo of the program.
    Memo_Res->setTabChangesFocus(true);
    MemoSetText(Memo_Res, QStringLiteral("Result:"));
    place(Memo_Res, 6, 6, 419, 194);

    sb_Trace = new QToolButton(PanelTop);
    sb_Trace->setObjectName(QStringLiteral("sb_Trace"));
    sb_Trace->setText(QStringLiteral("Un/Trace"));
    sb_Trace->setToolTip(QStringLiteral("Otwiera okienko ze śledzeniem przebiegu weryfikacji"));
    sb_Trace->setFocusPolicy(Qt::NoFocus);
    place(sb_Trace, 370, 69, 55, 19);

    chb_Message = new QCheckBox(QStringLiteral("Komunikuj"), PanelTop);
    chb_Message->setObjectName(QStringLiteral("chb_Message"));
    placeLabel(chb_Message, 252, 64, 77, 17);

    setTabOrder(ed_CountryCode, ed_NIP);
    setTabOrder(ed_NIP, button_checkVAT);
    setTabOrder(button_checkVAT, cb_Odpowiedz);
    setTabOrder(cb_Odpowiedz, chb_Message);
    setTabOrder(chb_Message, Memo_Res);

    ConnectHandler(button_checkVAT, &QPushButton::clicked, this, &TForm_CheckNIPeu::button_checkVATClick);
    ConnectHandler(sb_Trace, &QToolButton::clicked, this, &TForm_CheckNIPeu::sb_TraceClick);

    // The window fits the visible panels whenever the trace panel is switched on or off,
    // by the button or by the stored settings.
    PanelTrace->installEventFilter(this);
    fitToPanels();
}

TForm_CheckNIPeu::~TForm_CheckNIPeu()
{
    if (Form_CheckNIPeu == this)
        Form_CheckNIPeu = nullptr;
}

void TForm_CheckNIPeu::ElHTTPSClientCertificateValidate(const HttpCertificate&, bool& Validate)
{
    Validate = true;
}

void TForm_CheckNIPeu::button_checkVATClick()
{
    const bool Mes = chb_Message->isChecked();
    const QString kodKraju = ed_CountryCode->currentText().left(kCountryCodeTypedLength);
    SprawdzNIPeu(kodKraju, ed_NIP->text(), Mes);
}

void TForm_CheckNIPeu::sb_TraceClick() { PanelTrace->setVisible(PanelTrace->isHidden()); }

bool TForm_CheckNIPeu::Trace() const { return !PanelTrace->isHidden(); }

void TForm_CheckNIPeu::TraceStr(const QString& opis)
{
    if (Trace())
        MemoAdd(Memo_Res, opis);
}

void TForm_CheckNIPeu::fitToPanels() { setFixedSize(kWidth, Trace() ? kHeightWithTrace : kHeightTop); }

bool TForm_CheckNIPeu::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == PanelTrace && (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent))
        fitToPanels();
    return QDialog::eventFilter(watched, event);
}

void TForm_CheckNIPeu::showEvent(QShowEvent* event)
{
    PlaceAtShowing(this, event, shownBefore_);
    QDialog::showEvent(event);
}

void TForm_CheckNIPeu::PokazBladOdpowiedziEU(SoapClient& client)
{
    switch (client.ResponseType()) {
    case SoapResponseType::srtNone:
        TraceStr(QStringLiteral("ResponseType:srtNone"));
        break;
    case SoapResponseType::srtStream:
        if (Trace()) {
            TraceStr(QStringLiteral("ResponseType:Stream"));
            TraceStr(DecodeAnsi(client.ResponseStream()));
        }
        break;
    case SoapResponseType::srtXMLDocument:
        if (Trace()) {
            try {
                TraceStr(QStringLiteral("ResponseType:srtXMLDocument:"));
                TraceStr(DocumentText(client.ResponseXMLDocument()));
            } catch (const Exception&) {
                // The dump ends; what it wrote stays.
            }
        }
        break;
    case SoapResponseType::srtSOAPMessage:
        if (Trace()) {
            TraceStr(QStringLiteral("ResponseType:srtSOAPMessage:"));
            TraceStr(DocumentText(client.ResponseXMLDocument()));
        }
        break;
    }
}

int TForm_CheckNIPeu::readAnswer(SoapClient& client, const QString& kodKraju, const QString& NIP, bool Mes)
{
    switch (client.ResponseType()) {
    case SoapResponseType::srtNone:
        TraceStr(QStringLiteral("ResponseType:srtNone"));
        return -3;
    case SoapResponseType::srtStream:
        TraceStr(QStringLiteral("ResponseType:Stream"));
        if (Trace())
            TraceStr(QString::fromUtf8(client.ResponseStream()));
        return -3;
    case SoapResponseType::srtSOAPMessage:
        TraceStr(QStringLiteral("ResponseType:srtSOAPMessage:"));
        if (Trace())
            TraceStr(DocumentText(client.ResponseXMLDocument()));
        return -3;
    case SoapResponseType::srtXMLDocument:
        break;
    }

    TraceStr(QStringLiteral("ResponseType:srtXMLDocument:"));
    const CheckVatAnswer answer = ReadCheckVatAnswer(client.ResponseXMLDocument());
    if (answer.reindented)
        TraceStr(*answer.reindented);

    switch (answer.shape) {
    case CheckVatAnswer::Shape::Valid:
        Firma = FirmaFromAnswer(answer.name, answer.address);
        if (Mes)
            ui().MessageBox(QStringLiteral("Tak, numer ") + kodKraju + QLatin1Char(' ') + NIP +
                                QStringLiteral(" jest aktywny\rDla:\r") + DecodeAnsi(Firma),
                            kBoxCaption, MB_ICONINFORMATION);
        break;
    case CheckVatAnswer::Shape::NotValid:
        if (Mes)
            ui().MessageBox(QStringLiteral("Niestety, numer ") + kodKraju + QLatin1Char(' ') + NIP +
                                QStringLiteral(" nie jest aktywnym"),
                            kBoxCaption, MB_ICONERROR);
        break;
    case CheckVatAnswer::Shape::Fault: {
        const QString F = answer.FaultText();
        TraceStr(F);
        if (Mes)
            ui().ShowMessage(F);
        break;
    }
    case CheckVatAnswer::Shape::IncompleteFault: {
        const QString text = QStringLiteral("Nieznana odpowiedź serwera ?");
        if (Mes)
            ui().ShowMessage(text);
        TraceStr(text);
        break;
    }
    case CheckVatAnswer::Shape::NoVerdict: {
        const QString text = QStringLiteral("Nie można zweryfikować numeru NIP ?");
        TraceStr(text);
        if (Mes)
            ui().ShowMessage(text);
        break;
    }
    case CheckVatAnswer::Shape::Unreadable:
    case CheckVatAnswer::Shape::NoValid:
        break;
    }
    return answer.Result();
}

int TForm_CheckNIPeu::SprawdzNIPeu(const QString& kodKraju, const QString& NIP, bool Mes)
{
    int result = 0;
    Firma.clear();
    if (Trace()) {
        ed_CountryCode->setEditText(kodKraju);
        ed_NIP->setText(NIP);
    }
    cb_Odpowiedz->hide();
    const ShowAnswerOnExit showAnswer(cb_Odpowiedz);
    const auto finish = [this](int code) {
        cb_Odpowiedz->setCurrentIndex(1 - code);
        return code;
    };
    const auto sendFailed = [&](const QString& message) {
        const QString M = kSendFailed + message;
        if (Mes)
            ui().ShowMessage(M);
        TraceStr(M);
        return finish(-2);
    };

    SoapClient client;
    client.Encoding = QStringLiteral("UTF-16");
    client.HTTPClient = &ElHTTPSClient;
    client.SOAPVersion = SoapVersion::SOAP_v1_1;

    const QString cleaned = OczyscNumerVAT(NIP);
    try {
        client.LoadMessage(CheckVatRequest(kodKraju, cleaned).toUtf8());
        // A code with "<" or "&" is never sent: it is markup, or a reference that would
        // arrive as another text. Two such characters always make the request malformed
        // (the loader's error); a longer code could form markup that loads.
        if (kodKraju.contains(QLatin1Char('<')) || kodKraju.contains(QLatin1Char('&')))
            throw EXmlError(QStringLiteral("Niedozwolone znaki w kodzie kraju: ") + kodKraju);
    } catch (const std::exception& e) {
        TraceStr(QStringLiteral("-> checkVat: ") + kodKraju + cleaned);
        return sendFailed(errorMessage(e));
    }
    TraceStr(QStringLiteral("-> checkVat: ") + kodKraju + OczyscNumerVAT(NIP));

    client.ExpectedResponseType = SoapResponseType::srtXMLDocument;
    {
        HourglassCursor hourglass;
        client.URL = ServiceURL;
        try {
            client.SendMessage();
        } catch (const std::exception& e) {
            hourglass.restore();
            return sendFailed(errorMessage(e));
        }
    }

    TraceStr(QStringLiteral("HTTPStatusCode=%1").arg(client.HTTPStatusCode()));
    if (client.HTTPStatusCode() != 200) {
        PokazBladOdpowiedziEU(client);
        result = -2;
    } else {
        result = readAnswer(client, kodKraju, NIP, Mes);
    }
    return finish(result);
}
