/*
 * Builds the NIP check dialog around a browser page and runs single and list checks through
 * Sprawdz. The constructor lays out the widgets first, then puts the browser view into PanelWWW,
 * attaches the settings store (reading the stored page address early) and connects the handlers;
 * FormCreate sets the flags last. A single check colours Memo by its result, while a list check
 * walks Memo_Lista line by line, marks each line and writes a summary into Memo. OnWork, Przerwij
 * and BladStrony are the shared state: Button_breakClick sets Przerwij, the list loop reads it
 * between lines, and done refuses to close while OnWork is set.
 */
#include "vatweb/ZizeZERplWEB.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

#include "common/ClickableLabel.h"
#include "common/DialogPlacement.h"
#include "common/Memo.h"
#include "common/WindowFont.h"
#include "platform/Application.h"
#include "platform/FormStorage.h"
#include "platform/Paths.h"
#include "platform/Ui.h"
#include "vatweb/ListaNIP.h"
#include "vatweb/SpinEdit.h"

// The window's global pointer; the destructor clears it only while it still points at the instance
// being destroyed, so another window assigned to it is left alone.
TForm_CheckNIPpl* Form_CheckNIPpl = nullptr;

namespace {
// Memo's first text, joined into one line each; a list check later replaces it with its summary.
const QStringList kInstructionLines{
    QStringLiteral("Jest to tymczasowa metoda \"czołgowa\" sprawdzania kontrahenta"),
    QStringLiteral("do momentu opracowania przez Ministerstwo Finansów normalnego"),
    QStringLiteral("dostępu do danych z rejestru NIP podmiotów tak jak w przypadku sprawdzenia statusu "
                   "kontrahenta w EU."),
    QStringLiteral("Uwaga:"),
    QStringLiteral("1) Dla poprawnego działania potrzebna jest zainstalowana i nie zablokowana Java w "
                   "przeglądarce systemowej "),
    QStringLiteral("Internet Explorer oraz dodanie adresu https://www.mf.gov.pl do zaufanych witryn"),
    QStringLiteral("2) Dopiero jeżeli sprawdzenie NIPu się tutaj powiedzie, można spradzać NIP seryjnie w "
                   "programie"),
};

// The trace memo's first text, one entry per line.
const QStringList kTraceLines{
    QStringLiteral("Un/Trace"),
    QStringLiteral("Tu pojawi się przebieg "),
    QStringLiteral("czynności weryfikacji ..."),
};

// The window's stored properties, in the order they are kept.
const QStringList kStoredProps{
    QStringLiteral("ed_for.Value"),   QStringLiteral("ed_Delay.Value"),         QStringLiteral("ed_WWW.Text"),
    QStringLiteral("MemoTrace.Visible"), QStringLiteral("sb_AfterError.Value"),
};

// The smallest outer size the operator can give the window.
constexpr QSize kMinTrackSize(800, 553);

QFrame* panel(const QString& name, QWidget* parent)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(name);
    frame->setAccessibleName(name);
    return frame;
}

// Tab moves the focus out of the memo instead of typing a tab character, so the tab order set in
// createComponents passes through it.
QPlainTextEdit* memo(const QString& name, QWidget* parent)
{
    auto* edit = new QPlainTextEdit(parent);
    edit->setObjectName(name);
    edit->setAccessibleName(name);
    edit->setTabChangesFocus(true);
    return edit;
}

// A list memo: a vertical scroll bar and no word wrap.
QPlainTextEdit* listMemo(const QString& name, QWidget* parent)
{
    QPlainTextEdit* edit = memo(name, parent);
    edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The vertical bar always shows; the horizontal bar never does, even for lines longer than the
    // width.
    edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return edit;
}

QPushButton* button(const QString& name, const QString& caption, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    return b;
}

QLabel* label(const QString& name, const QString& caption, const QString& hint, QWidget* parent)
{
    auto* l = new QLabel(caption, parent);
    l->setObjectName(name);
    l->setToolTip(hint);
    return l;
}

// The start value holds until the form storage applies a stored value under the same object name.
SpinEdit* spinEdit(const QString& name, int minimum, int maximum, int value, QWidget* parent)
{
    auto* spin = new SpinEdit(minimum, maximum, value, parent);
    spin->setObjectName(name);
    return spin;
}

// A caption over its field.
QVBoxLayout* captioned(QLabel* caption, QWidget* field)
{
    auto* box = new QVBoxLayout;
    box->setSpacing(2);
    box->addWidget(caption);
    box->addWidget(field);
    return box;
}
}  // namespace

TForm_CheckNIPpl::TForm_CheckNIPpl(QWidget* parent, std::unique_ptr<WebBrowser> browser) : QDialog(parent)
{
    setObjectName(QStringLiteral("Form_CheckNIPpl"));
    setWindowTitle(kPortalCaption);
    setFont(WindowFont());

    createComponents();

    // A browser handed in, such as a fake, is used as it is; otherwise the embedded one is made as
    // a child of PanelWWW, which is why createComponents must run first.
    WebBrowser1 = browser ? std::move(browser) : CreateEmbeddedBrowser(PanelWWW);
    // A browser whose Widget() is null gets no place in the layout at all.
    if (QWidget* view = WebBrowser1->Widget()) {
        view->setParent(PanelWWW);
        // The view takes no focus, so the tab order never enters the page.
        view->setFocusPolicy(Qt::NoFocus);
        PanelWWW->layout()->addWidget(view);
    }

    JvAppIniFileStorageMF =
        std::make_unique<AppIniFileStorage>(UserConfigDir() + QLatin1Char('/') + kCheckNIPplSettingsFile);
    // The store is given as a raw pointer, so it has to outlive the form storage; the destructor
    // keeps that order.
    JvFormStorageMF = std::make_unique<FormStorage>(this, JvAppIniFileStorageMF.get(), kStoredProps,
                                                    FormPlacement{false, true, true}, kMinTrackSize);
    // The page address is needed before the first showing, when the rest of the stored
    // settings are applied: the first page load goes to the stored address.
    const QString wwwProp = QStringLiteral("ed_WWW.Text");
    // Read only when the key exists, with the current text as the fallback, so a first run keeps
    // kDefaultPageAddress.
    if (JvAppIniFileStorageMF->ValueStored(objectName(), wwwProp))
        ed_WWW->setText(JvAppIniFileStorageMF->ReadString(objectName(), wwwProp, ed_WWW->text()));

    connectHandlers();
    // Runs last, after the handlers are connected, so the flags start in their initial state.
    FormCreate();
}

TForm_CheckNIPpl::~TForm_CheckNIPpl()
{
    // The form storage hands the window's values to the store, which then writes them.
    JvFormStorageMF.reset();
    // Reset after the form storage, which holds only a raw pointer to this store.
    JvAppIniFileStorageMF.reset();
    if (Form_CheckNIPpl == this)
        Form_CheckNIPpl = nullptr;
}

void TForm_CheckNIPpl::createComponents()
{
    // The starting size, before any stored placement is applied at the first showing.
    resize(774, 505);

    Paneltop = panel(QStringLiteral("Paneltop"), this);
    Paneltop->setFixedHeight(152);

    Button_Sprawdz = button(QStringLiteral("Button_Sprawdz"), QStringLiteral("Sprawdź"), Paneltop);
    // As the default button, Enter in the dialog starts a single check.
    Button_Sprawdz->setDefault(true);

    Edit_NIP = new QLineEdit(Paneltop);
    Edit_NIP->setObjectName(QStringLiteral("Edit_NIP"));
    Edit_NIP->setAccessibleName(QStringLiteral("Edit_NIP"));

    Memo = memo(QStringLiteral("Memo"), Paneltop);
    // Read-only: it shows the instructions, then the result of a check or a list summary.
    Memo->setReadOnly(true);
    Memo->setPlainText(kInstructionLines.join(QLatin1Char('\n')));

    PanelLista = panel(QStringLiteral("PanelLista"), this);
    PanelLista->setFixedWidth(268);
    // Hidden until button_Wielu toggles it.
    PanelLista->hide();

    Memo_Lista = listMemo(QStringLiteral("Memo_Lista"), PanelLista);
    // The menu is shown by the handler connected in connectHandlers, not by the edit's own menu.
    Memo_Lista->setContextMenuPolicy(Qt::CustomContextMenu);

    Button_Lista = button(QStringLiteral("Button_Lista"), QStringLiteral("Sprawdź listę"), PanelLista);

    Panel_Stop = panel(QStringLiteral("Panel_Stop"), this);
    Panel_Stop->setFixedHeight(27);
    // Shown only while a list check runs, so its stop button is reachable only then.
    Panel_Stop->hide();

    Button_break = button(QStringLiteral("Button_break"), QStringLiteral("Przerwij sprawdzanie ..."), Panel_Stop);
    QFont italic = Button_break->font();
    italic.setItalic(true);
    Button_break->setFont(italic);

    PopupMenuLista = new QMenu(this);
    PopupMenuLista->setObjectName(QStringLiteral("PopupMenuLista"));

    // Only the title of the open dialog is used; the save dialog also gives "TXT" as the default
    // extension.
    OpenDialog1 = {QStringLiteral("Wczytaj listę numerów NIP (każdy NIP w nowej linii)"), QString()};
    SaveDialog1 = {QStringLiteral("Zapisz zweryfikowana listę NIPów"), QStringLiteral("TXT")};

    sm_Clear = PopupMenuLista->addAction(QStringLiteral("Wyczyść"));
    sm_Clear->setObjectName(QStringLiteral("sm_Clear"));
    sm_WczytajzPliku = PopupMenuLista->addAction(QStringLiteral("Wczytaj z pliku TXT"));
    sm_WczytajzPliku->setObjectName(QStringLiteral("sm_WczytajzPliku"));
    mi_Save = PopupMenuLista->addAction(QStringLiteral("Zapisz do pliku ..."));
    mi_Save->setObjectName(QStringLiteral("mi_Save"));

    // Only the system drives the page: the operator can neither click nor type into it.
    PanelWWW = panel(QStringLiteral("PanelWWW"), this);
    PanelWWW->setEnabled(false);
    auto* wwwLayout = new QVBoxLayout(PanelWWW);
    wwwLayout->setContentsMargins(4, 4, 4, 4);

    // Starts at kDefaultPageAddress; the constructor replaces it with the stored address when one
    // is kept.
    ed_WWW = new QLineEdit(kDefaultPageAddress, Paneltop);
    ed_WWW->setObjectName(QStringLiteral("ed_WWW"));
    ed_WWW_EditLabel = label(QStringLiteral("ed_WWW_EditLabel"), QStringLiteral("Adres portalu ppuslugi"),
                             QString(), Paneltop);
    ed_WWW_EditLabel->setBuddy(ed_WWW);

    // Attempts of the waiting loop, 1 to 100, 10 at first; as a SpinEdit it counts a typed number
    // at once, even outside the range, until the focus leaves.
    ed_for = spinEdit(QStringLiteral("ed_for"), 1, 100, 10, Paneltop);
    Label1 = label(QStringLiteral("Label1"), QStringLiteral("Pętla oczekiwania"),
                   QStringLiteral("Ile razy program będzie podejmował próbę odczytania danych"), Paneltop);
    Label1->setBuddy(ed_for);
    Label2 = label(QStringLiteral("Label2"), QStringLiteral("delay w pętli [ms]"),
                   QStringLiteral("Ile milisekund (1/1000s) program będzie czekał w pętli na odpowiedź z portalu"),
                   Paneltop);
    // The delay of the waiting loop in milliseconds, 10 to 5000, 50 at first.
    ed_Delay = spinEdit(QStringLiteral("ed_Delay"), 10, 5000, 50, Paneltop);
    Label2->setBuddy(ed_Delay);

    // A click resets ed_WWW to kDefaultPageAddress through Label3Click.
    Label3 = new ClickableLabel(QStringLiteral("(<-def)"), Paneltop);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setToolTip(QStringLiteral("Ustawia domyślny adres Portalu Podatkowego Ministerstwa Finansów"));
    Label3->setCursor(Qt::PointingHandCursor);

    // Its visibility is among the stored properties, so a trace left open reopens with the window.
    MemoTrace = listMemo(QStringLiteral("MemoTrace"), this);
    MemoTrace->setFixedWidth(181);
    MemoTrace->setPlainText(kTraceLines.join(QLatin1Char('\n')));
    MemoTrace->hide();

    sb_Trace = new QToolButton(Paneltop);
    sb_Trace->setObjectName(QStringLiteral("sb_Trace"));
    sb_Trace->setText(QStringLiteral("Un/Trace"));
    sb_Trace->setToolTip(QStringLiteral("Otwiera okienko ze śledzeniem przebiegu weryfikacji"));
    // Kept out of the focus chain; it is reached only by mouse.
    sb_Trace->setFocusPolicy(Qt::NoFocus);

    button_Wielu = button(QStringLiteral("button_Wielu"), QStringLiteral("..za wielu"), Paneltop);
    button_Wielu->setToolTip(QStringLiteral("Otwiera okienko z możliwością sprawdzenia listy NIPów"));

    Label4 = label(QStringLiteral("Label4"), QStringLiteral("po błędzie czekaj [ms]"),
                   QStringLiteral("Ile milisekund (1/1000s) program będzie czekał zwlekał z ponownych odczytem "
                                  "danych"),
                   Paneltop);
    // The wait after an error in milliseconds, 100 to 10000, 1000 at first.
    sb_AfterError = spinEdit(QStringLiteral("sb_AfterError"), 100, 10000, 1000, Paneltop);
    Label4->setBuddy(sb_AfterError);

    // Arrangement: the stop bar and the top panel across the top; below them, from the
    // left, the list panel, the trace and the page.
    auto* stopLayout = new QHBoxLayout(Panel_Stop);
    stopLayout->setContentsMargins(4, 1, 4, 1);
    stopLayout->addWidget(Button_break);
    stopLayout->addStretch();

    auto* listLayout = new QVBoxLayout(PanelLista);
    listLayout->setContentsMargins(0, 0, 4, 0);
    listLayout->addWidget(Button_Lista);
    // Stretch 1 gives the list memo all the height the button leaves.
    listLayout->addWidget(Memo_Lista, 1);

    auto* smallButtons = new QHBoxLayout;
    smallButtons->addWidget(button_Wielu);
    smallButtons->addWidget(sb_Trace);
    auto* left = new QVBoxLayout;
    left->addWidget(Button_Sprawdz);
    left->addWidget(Edit_NIP);
    left->addLayout(smallButtons);
    left->addStretch();
    auto* upper = new QHBoxLayout;
    upper->addLayout(left);
    // The instruction memo takes all the width the buttons leave.
    upper->addWidget(Memo, 1);

    auto* address = new QHBoxLayout;
    address->addWidget(ed_WWW, 1);
    address->addWidget(Label3);
    auto* addressBox = new QVBoxLayout;
    addressBox->setSpacing(2);
    addressBox->addWidget(ed_WWW_EditLabel);
    addressBox->addLayout(address);
    auto* lower = new QHBoxLayout;
    lower->addLayout(addressBox, 1);
    lower->addLayout(captioned(Label1, ed_for));
    lower->addLayout(captioned(Label2, ed_Delay));
    lower->addLayout(captioned(Label4, sb_AfterError));

    auto* topLayout = new QVBoxLayout(Paneltop);
    topLayout->setContentsMargins(4, 4, 4, 4);
    topLayout->addLayout(upper, 1);
    topLayout->addLayout(lower);

    auto* below = new QHBoxLayout;
    below->setSpacing(0);
    below->addWidget(PanelLista);
    below->addWidget(MemoTrace);
    // PanelLista and MemoTrace have fixed widths, so the page takes whatever width remains, and
    // hidden panels give their width to it.
    below->addWidget(PanelWWW, 1);

    auto* formLayout = new QVBoxLayout(this);
    formLayout->setContentsMargins(5, 5, 5, 5);
    formLayout->setSpacing(0);
    // While hidden, the stop bar takes no height; showing it pushes the top panel down by 27
    // pixels.
    formLayout->addWidget(Panel_Stop);
    formLayout->addWidget(Paneltop);
    formLayout->addLayout(below, 1);

    // The chain leaves out sb_Trace, Label3 and the page view, none of which take the focus by
    // Tab.
    setTabOrder(Button_Sprawdz, Edit_NIP);
    setTabOrder(Edit_NIP, button_Wielu);
    setTabOrder(button_Wielu, Memo);
    setTabOrder(Memo, ed_WWW);
    setTabOrder(ed_WWW, ed_for);
    setTabOrder(ed_for, ed_Delay);
    setTabOrder(ed_Delay, sb_AfterError);
    setTabOrder(sb_AfterError, Button_Lista);
    setTabOrder(Button_Lista, Memo_Lista);
    setTabOrder(Memo_Lista, Button_break);

    // The number field has the focus first, so the operator can type a NIP at once.
    Edit_NIP->setFocus();
}

void TForm_CheckNIPpl::connectHandlers()
{
    ConnectHandler(Button_Sprawdz, &QPushButton::clicked, this, &TForm_CheckNIPpl::Button_SprawdzClick);
    ConnectHandler(Button_Lista, &QPushButton::clicked, this, &TForm_CheckNIPpl::Button_ListaClick);
    ConnectHandler(sm_Clear, &QAction::triggered, this, &TForm_CheckNIPpl::sm_ClearClick);
    ConnectHandler(sm_WczytajzPliku, &QAction::triggered, this, &TForm_CheckNIPpl::sm_WczytajzPlikuClick);
    ConnectHandler(mi_Save, &QAction::triggered, this, &TForm_CheckNIPpl::mi_SaveClick);
    ConnectHandler(Button_break, &QPushButton::clicked, this, &TForm_CheckNIPpl::Button_breakClick);
    ConnectHandler(Label3, &ClickableLabel::clicked, this, &TForm_CheckNIPpl::Label3Click);
    ConnectHandler(sb_Trace, &QToolButton::clicked, this, &TForm_CheckNIPpl::sb_TraceClick);
    ConnectHandler(button_Wielu, &QPushButton::clicked, this, &TForm_CheckNIPpl::button_WieluClick);
    // The request position is in viewport coordinates, so it is mapped from the viewport, not from
    // the edit, before the menu pops up.
    connect(Memo_Lista, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenuLista->popup(Memo_Lista->viewport()->mapToGlobal(pos)); });
}

void TForm_CheckNIPpl::FormCreate()
{
    OnWork = false;
    Przerwij = false;
    // The page counts as failed until a navigation has been started successfully.
    BladStrony = true;
}

// Navigate only starts the load, so true means the navigation began, not that the page has
// arrived.
bool TForm_CheckNIPpl::OtworzStrone()
{
    try {
        WebBrowser1->Navigate(ed_WWW->text(), navNoHistory);
        // Cleared only when Navigate returned without raising; a failure leaves BladStrony as it
        // was and gives false.
        BladStrony = false;
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void TForm_CheckNIPpl::Button_breakClick()
{
    // Only a request: the list loop reads the flag before its next line, so the line being checked
    // is finished first.
    Przerwij = true;
    ui().ProcessMessages();
}

void TForm_CheckNIPpl::FormClose(TCloseAction& Action)
{
    // A close request during a list check stops the check and keeps the window open.
    if (OnWork) {
        Przerwij = true;
        // Without an active check the action is left as it came, caHide from done, and the window
        // closes.
        Action = caNone;
    }
}

// Accept, reject and Esc all end in done, so each of them passes through FormClose first and can
// be refused during a list check.
void TForm_CheckNIPpl::done(int result)
{
    TCloseAction action = caHide;
    FormClose(action);
    if (action == caNone)
        return;
    QDialog::done(result);
}

void TForm_CheckNIPpl::showEvent(QShowEvent* event)
{
    PlaceAtShowing(this, event, shownBefore_);
    QDialog::showEvent(event);
}

void TForm_CheckNIPpl::Label3Click() { ed_WWW->setText(kDefaultPageAddress); }

// Toggles the trace: a hidden memo is shown, a shown one hidden.
void TForm_CheckNIPpl::sb_TraceClick() { MemoTrace->setVisible(MemoTrace->isHidden()); }

// Toggles the list panel the same way; PanelWWW widens or narrows to match.
void TForm_CheckNIPpl::button_WieluClick() { PanelLista->setVisible(PanelLista->isHidden()); }

void TForm_CheckNIPpl::Button_SprawdzClick()
{
    Przerwij = false;
    // Both check buttons are off while Sprawdz runs, so neither can start a second check
    // meanwhile.
    Button_Sprawdz->setEnabled(false);
    Button_Lista->setEnabled(false);
    const int result = Sprawdz(Edit_NIP->text(), false);

    // The memo's colour tells the result until the next single check.
    QColor colour = QApplication::palette(Memo).color(QPalette::Base);
    if (result == nipCzynny)
        colour = QColor(255, 251, 240);
    else if (result == nipZwolniony)
        colour = QColor(255, 255, 0);
    else if (result < 0)
        colour = QColor(255, 0, 0);
    QPalette palette = Memo->palette();
    palette.setColor(QPalette::Base, colour);
    Memo->setPalette(palette);

    Button_Lista->setEnabled(true);
    Button_Sprawdz->setEnabled(true);
}

void TForm_CheckNIPpl::Button_ListaClick()
{
    Przerwij = false;
    Button_Sprawdz->setEnabled(false);
    Button_Lista->setEnabled(false);
    Panel_Stop->show();
    OnWork = true;
    WynikListy counts;

    // Lines are addressed by index, each read on its own (a run costs the same per line
    // however long the list); the count is taken once. A line beyond the list's current
    // end (the operator may edit the list meanwhile) reads as empty and takes no mark.
    const int count = MemoLineCount(Memo_Lista);
    for (int k = 0; k < count; ++k) {
        // Events run before each line, so the stop button and a close request reach Przerwij
        // between checks.
        ui().ProcessMessages();
        if (Przerwij)
            break;
        // Lines already carrying a mark are skipped, so running the list again goes on where a
        // stopped run ended.
        if (LiniaSprawdzona(MemoLine(Memo_Lista, k)))
            continue;
        const int result = Sprawdz(MemoLine(Memo_Lista, k), false);
        // The line is read again after the check, and the result's mark is appended to whatever it
        // holds then.
        MemoSetLine(Memo_Lista, k, MemoLine(Memo_Lista, k) + ZnakWyniku(result));
        counts.Dodaj(result);
    }

    // The summary uses the line count at the end, which may differ from the count checked; its
    // first line replaces Memo's text and the rest follow it.
    const QStringList summary = counts.Podsumowanie(MemoLineCount(Memo_Lista));
    MemoSetText(Memo, summary.first());
    for (const QString& text : summary.mid(1))
        MemoAdd(Memo, text);
    Button_Lista->setEnabled(true);
    Button_Sprawdz->setEnabled(true);
    // Reset here so the next run starts clean; the note of the stop comes after the summary.
    if (Przerwij) {
        Przerwij = false;
        MemoAdd(Memo, QStringLiteral("Operację sprawdzania przerwano ..."));
    }
    Panel_Stop->hide();
    // Cleared last: until here done refuses to close the window.
    OnWork = false;
}

// Clears the whole list at once, marks included, without asking.
void TForm_CheckNIPpl::sm_ClearClick() { MemoClear(Memo_Lista); }

void TForm_CheckNIPpl::sm_WczytajzPlikuClick()
{
    const QString fileName = ui().GetOpenFileName(this, OpenDialog1.Title);
    // An empty name means the dialog was cancelled, and the list stays as it is.
    if (fileName.isEmpty())
        return;
    // The list is replaced only once the whole file has been read; each file line becomes
    // one line of the list.
    MemoSetLines(Memo_Lista, WczytajListe(fileName));
}

void TForm_CheckNIPpl::mi_SaveClick()
{
    const QString fileName = ui().GetSaveFileName(this, SaveDialog1.Title, SaveDialog1.DefaultExt);
    if (fileName.isEmpty())
        return;
    // Saves the lines as they stand, with the marks of any checked lines.
    ZapiszListe(fileName, MemoLines(Memo_Lista));
}
