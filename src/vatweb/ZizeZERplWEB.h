#pragma once
// The VAT status window: reads a NIP's VAT-payer status from the Ministry of Finance page
// by driving the page in the embedded browser, for one NIP or for a list of them.
//
// The page is driven by the system alone (the browser area takes no input). The waits of
// a check poll the browser, sleep and handle window messages through the Ui seam, so the
// stop button and the window's other controls stay live during a check.

#include <QDateTime>
#include <QDialog>
#include <QString>

#include <memory>

#include "common/StatusNIPpl.h"
#include "common/CloseAction.h"
#include "vatweb/WebBrowser.h"

class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class AppIniFileStorage;
class ClickableLabel;
class FormStorage;
class SpinEdit;

// The portal's address, the window's caption.
inline const QString kPortalCaption = QStringLiteral("https://ppuslugi.mf.gov.pl/_/");
// The page the window loads unless another address is stored.
inline const QString kDefaultPageAddress =
    QStringLiteral("http://www.finanse.mf.gov.pl/web/wp/pp/sprawdzanie-statusu-podmiotu-w-vat");
// The settings file of the window, in the user's configuration folder.
inline const QString kCheckNIPplSettingsFile = QStringLiteral("SprawdzenieVAT.ini");

// What a file dialog of the window asks: its title and the extension added to a name
// typed without one.
struct FileDialogSettings {
    QString Title;
    QString DefaultExt;
};

class TForm_CheckNIPpl : public QDialog {
    Q_OBJECT
public:
    // Without a browser the window creates the embedded one in PanelWWW.
    explicit TForm_CheckNIPpl(QWidget* parent = nullptr, std::unique_ptr<WebBrowser> browser = nullptr);
    ~TForm_CheckNIPpl() override;

    // Components, in their declaration order.
    QFrame* Paneltop;
    std::unique_ptr<WebBrowser> WebBrowser1;
    QPushButton* Button_Sprawdz;
    QLineEdit* Edit_NIP;
    QPlainTextEdit* Memo;
    QPlainTextEdit* Memo_Lista;
    QPushButton* Button_Lista;
    QPushButton* Button_break;
    QMenu* PopupMenuLista;
    FileDialogSettings OpenDialog1;
    FileDialogSettings SaveDialog1;
    QAction* sm_Clear;
    QAction* sm_WczytajzPliku;
    QAction* mi_Save;
    QFrame* PanelWWW;
    QFrame* PanelLista;
    std::unique_ptr<FormStorage> JvFormStorageMF;
    std::unique_ptr<AppIniFileStorage> JvAppIniFileStorageMF;
    QLineEdit* ed_WWW;
    QLabel* ed_WWW_EditLabel;
    SpinEdit* ed_for;
    QLabel* Label1;
    QLabel* Label2;
    SpinEdit* ed_Delay;
    ClickableLabel* Label3;
    QPlainTextEdit* MemoTrace;
    QToolButton* sb_Trace;
    QPushButton* button_Wielu;
    QLabel* Label4;
    SpinEdit* sb_AfterError;
    QFrame* Panel_Stop;

    // The verdict text read from the page, with its date line.
    QString Msg;
    // A list check is running.
    bool OnWork = false;
    // Stop requested: the list check and the waits of a check end early.
    bool Przerwij = false;

    // Starts loading the page whose address stands in ed_WWW; true when the browser
    // accepted the request. Does not wait for the page.
    bool OtworzStrone();
    // Checks one NIP (as typed) on the loaded page and returns its StatusNIPpl code. A
    // silent check writes nothing into Memo.
    int Sprawdz(const QString& nip, bool Silent);

    // Event handlers.
    void Button_SprawdzClick();
    void Button_ListaClick();
    void sm_ClearClick();
    void sm_WczytajzPlikuClick();
    void mi_SaveClick();
    void FormCreate();
    void FormClose(TCloseAction& Action);
    void Button_breakClick();
    void Label3Click();
    void sb_TraceClick();
    void button_WieluClick();

protected:
    // Every way of closing (the close box, Esc, reject(), accept()) comes here, so that
    // FormClose can keep the window open.
    void done(int result) override;
    // Centres the window over the main window at its first showing, unless a stored
    // placement put it somewhere.
    void showEvent(QShowEvent* event) override;

    // The page-error flag: the last step on the page failed, or no page was requested yet.
    // When it is set as a check ends, the trace marks the error and the check pauses.
    bool BladStrony = true;

    // The running check: when it started and whether it writes into Memo.
    QDateTime CheckStart;
    bool CheckSilent = false;

    // The waits and the trace of a check.
    // Pauses ed_for times ed_Delay milliseconds, handling window messages after each.
    void CzekajPetla();
    // Appends a line to the trace while the trace is shown.
    void SladPL(const QString& line);
    // Ends the check's trace ("* error" after a page error, ".end: " with the time and
    // the time taken) and, after a page error, pauses sb_AfterError milliseconds.
    void KoniecSladuPL();
    // Waits while the browser is busy; true when it gave up (15 s, or a stop request).
    bool CzekajNaPrzegladarke();
    // Finds the page element `id`, repeating the look-up; reports an element that stays
    // missing. A probe (Proba) looks once and reports nothing.
    bool ZnajdzPole(std::shared_ptr<WebElement>& element, const QString& id, const QString& description,
                    bool Proba);
    // The pause after a page error, sb_AfterError milliseconds; no messages are handled.
    void Przerwa();

private:
    void createComponents();
    void connectHandlers();

    bool shownBefore_ = false;
};

// The window of the last creation through the main window.
extern TForm_CheckNIPpl* Form_CheckNIPpl;
