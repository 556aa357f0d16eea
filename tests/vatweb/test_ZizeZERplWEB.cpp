// The VAT status window: its components, settings and small handlers, on the fake browser.

#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QFocusEvent>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "common/ClickableLabel.h"
#include "platform/Paths.h"
#include "support/RecordingUi.h"
#include "support/TestFiles.h"
#include "support/WindowFonts.h"
#include "vatweb/CheckWindow.h"

namespace {

// Path of the ini file the window stores its settings in, under the user's configuration folder;
// the fixture deletes it before and after every test, so no test starts from values another one
// left behind.
QString SettingsFile() { return UserConfigDir() + QStringLiteral("/SprawdzenieVAT.ini"); }

// Every test here starts without a settings file and deletes any it wrote; ui records the message
// boxes and event pumps the window asks for, and page reaches the browser of the window made last.
class CheckNIPplWindow : public ::testing::Test {
protected:
    CheckNIPplWindow() { QFile::remove(SettingsFile()); }
    ~CheckNIPplWindow() override { QFile::remove(SettingsFile()); }

    // The window takes ownership of its browser, so the test keeps only a raw pointer to it in
    // page. Each call repoints page at the new window's browser, so after a second NewWindow,
    // scripting page affects that second window, not the first; page is valid only while that
    // window lives.
    std::unique_ptr<CheckWindow> NewWindow()
    {
        auto browser = std::make_unique<FakeBrowser>();
        page = browser.get();
        return std::make_unique<CheckWindow>(std::move(browser));
    }

    // Collects what the window asks of the user interface; the tests read ui.boxes for message
    // boxes and ui.pumps for event pumps.
    RecordingUi ui;
    FakeBrowser* page = nullptr;
};

// Checks the state right after construction: component names, texts, hints, spin ranges, hidden
// panels, menus, dialogs and the status flags.
TEST_F(CheckNIPplWindow, ComponentsCarryTheirCaptionsDefaultsAndHints)
{
    const auto w = NewWindow();
    EXPECT_EQ(w->objectName(), QStringLiteral("Form_CheckNIPpl"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("https://ppuslugi.mf.gov.pl/_/"));
    EXPECT_EQ(w->ed_WWW->text(),
              QStringLiteral("http://www.finanse.mf.gov.pl/web/wp/pp/sprawdzanie-statusu-podmiotu-w-vat"));

    // Captions and hints, reached by the component names.
    struct Text {
        const char* name;
        const char* caption;
        const char* hint;
    } const texts[] = {
        {"Button_Sprawdz", "Sprawdź", ""},
        {"Button_Lista", "Sprawdź listę", ""},
        {"Button_break", "Przerwij sprawdzanie ...", ""},
        {"button_Wielu", "..za wielu", "Otwiera okienko z możliwością sprawdzenia listy NIPów"},
        {"sb_Trace", "Un/Trace", "Otwiera okienko ze śledzeniem przebiegu weryfikacji"},
        {"ed_WWW_EditLabel", "Adres portalu ppuslugi", ""},
        {"Label1", "Pętla oczekiwania", "Ile razy program będzie podejmował próbę odczytania danych"},
        {"Label2", "delay w pętli [ms]", "Ile milisekund (1/1000s) program będzie czekał w pętli na odpowiedź z portalu"},
        {"Label3", "(<-def)", "Ustawia domyślny adres Portalu Podatkowego Ministerstwa Finansów"},
        {"Label4", "po błędzie czekaj [ms]",
         "Ile milisekund (1/1000s) program będzie czekał zwlekał z ponownych odczytem danych"},
    };
    for (const auto& t : texts) {
        // A component is found by its object name, so renaming one breaks this lookup; the ASSERT
        // stops the test at the first missing name instead of dereferencing null.
        QWidget* widget = w->findChild<QWidget*>(QString::fromLatin1(t.name));
        ASSERT_NE(widget, nullptr) << t.name;
        QString caption;
        // A button's caption is tried first, then a label's; a widget that is neither leaves
        // caption empty, so its row can only pass with an empty caption.
        if (auto* b = qobject_cast<QAbstractButton*>(widget))
            caption = b->text();
        else if (auto* l = qobject_cast<QLabel*>(widget))
            caption = l->text();
        EXPECT_EQ(caption, QString::fromUtf8(t.caption)) << t.name;
        EXPECT_EQ(widget->toolTip(), QString::fromUtf8(t.hint)) << t.name;
    }
    // Italic stop button, Sprawdź as the default button (Enter presses it) and a trace toggle that
    // never takes keyboard focus.
    EXPECT_TRUE(w->Button_break->font().italic());
    EXPECT_TRUE(w->Button_Sprawdz->isDefault());
    EXPECT_EQ(w->sb_Trace->focusPolicy(), Qt::NoFocus);

    // The caption labels name their fields.
    EXPECT_EQ(w->ed_WWW_EditLabel->buddy(), w->ed_WWW);
    // Buddies let a label's mnemonic move focus to the field it names; Label3 has no buddy because
    // clicking it acts instead.
    EXPECT_EQ(w->Label1->buddy(), w->ed_for);
    EXPECT_EQ(w->Label2->buddy(), w->ed_Delay);
    EXPECT_EQ(w->Label4->buddy(), w->sb_AfterError);
    EXPECT_EQ(w->Edit_NIP->accessibleName(), QStringLiteral("Edit_NIP"));
    EXPECT_EQ(w->Memo->accessibleName(), QStringLiteral("Memo"));

    // Spin edits: ranges and values.
    struct Spin {
        // The spin edit under test with its expected minimum, maximum and starting value.
        SpinEdit* spin;
        int minimum, maximum, value;
    } const spins[] = {{w->ed_for, 1, 100, 10}, {w->ed_Delay, 10, 5000, 50}, {w->sb_AfterError, 100, 10000, 1000}};
    for (const auto& s : spins) {
        EXPECT_EQ(s.spin->minimum(), s.minimum) << s.spin->objectName().toStdString();
        EXPECT_EQ(s.spin->maximum(), s.maximum);
        // Value() is read rather than the spin's own value(), because Value() follows the typed
        // text even before the field settles, as the next test shows.
        EXPECT_EQ(s.spin->Value(), s.value);
    }

    // Hidden at start: the stop bar, the list panel and the trace. The page takes no input.
    EXPECT_TRUE(w->Panel_Stop->isHidden());
    EXPECT_TRUE(w->PanelLista->isHidden());
    EXPECT_TRUE(w->MemoTrace->isHidden());
    EXPECT_FALSE(w->PanelWWW->isEnabled());
    EXPECT_TRUE(w->Memo->isReadOnly());
    EXPECT_TRUE(w->Edit_NIP->text().isEmpty());
    EXPECT_TRUE(w->Memo_Lista->toPlainText().isEmpty());

    // MemoLines splits the memo into its lines, so this compares the introductory text line by
    // line, trailing blank included.
    EXPECT_EQ(MemoLines(w->Memo),
              QStringList({QStringLiteral("Jest to tymczasowa metoda \"czołgowa\" sprawdzania kontrahenta"),
                           QStringLiteral("do momentu opracowania przez Ministerstwo Finansów normalnego"),
                           QStringLiteral("dostępu do danych z rejestru NIP podmiotów tak jak w przypadku sprawdzenia "
                                          "statusu kontrahenta w EU."),
                           QStringLiteral("Uwaga:"),
                           QStringLiteral("1) Dla poprawnego działania potrzebna jest zainstalowana i nie zablokowana "
                                          "Java w przeglądarce systemowej "),
                           QStringLiteral("Internet Explorer oraz dodanie adresu https://www.mf.gov.pl do zaufanych "
                                          "witryn"),
                           QStringLiteral("2) Dopiero jeżeli sprawdzenie NIPu się tutaj powiedzie, można spradzać NIP "
                                          "seryjnie w programie")}));
    EXPECT_EQ(MemoLines(w->MemoTrace), QStringList({QStringLiteral("Un/Trace"), QStringLiteral("Tu pojawi się przebieg "),
                                                    QStringLiteral("czynności weryfikacji ...")}));

    // The list's pop-up menu and the dialogs.
    const QList<QAction*> items = w->PopupMenuLista->actions();
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0], w->sm_Clear);
    EXPECT_EQ(items[0]->text(), QStringLiteral("Wyczyść"));
    EXPECT_EQ(items[1]->text(), QStringLiteral("Wczytaj z pliku TXT"));
    EXPECT_EQ(items[2]->text(), QStringLiteral("Zapisz do pliku ..."));
    EXPECT_EQ(w->OpenDialog1.Title, QStringLiteral("Wczytaj listę numerów NIP (każdy NIP w nowej linii)"));
    EXPECT_TRUE(w->OpenDialog1.DefaultExt.isEmpty());
    EXPECT_EQ(w->SaveDialog1.Title, QStringLiteral("Zapisz zweryfikowana listę NIPów"));
    EXPECT_EQ(w->SaveDialog1.DefaultExt, QStringLiteral("TXT"));

    // The state after creation.
    EXPECT_TRUE(w->BladStrony);
    EXPECT_FALSE(w->OnWork);
    EXPECT_FALSE(w->Przerwij);
    EXPECT_TRUE(w->Msg.isEmpty());
}

// The application font is replaced for the test; the window must still use its own family, and
// WidgetsOffWindowFont must name no widget whose font differs from the window's.
TEST_F(CheckNIPplWindow, EveryControlShowsInTheWindowsFont)
{
    const ScopedApplicationFont desktop(QFont(QStringLiteral("DejaVu Serif"), 11));
    auto w = NewWindow();
    // Trace, list panel and stop bar are opened first, so every panel is on screen when the fonts
    // are compared.
    w->sb_TraceClick();
    w->button_WieluClick();
    w->Panel_Stop->show();
    w->show();
    EXPECT_EQ(w->font().family(), QStringLiteral("Tahoma"));
    EXPECT_EQ(WidgetsOffWindowFont(w.get()), QStringList{});
}

TEST_F(CheckNIPplWindow, SpinEditsReadTheTypedTextAndSettleIntoTheRangeOnLeaving)
{
    const auto w = NewWindow();
    // For example "500" reads as 500 while the field has focus and settles to the maximum 100 once
    // it loses focus; "abc" reads as 1, and "0" and "-3" settle to the minimum 1.
    struct Case {
        const char* typed;
        int read;     // while the field has the focus
        int settled;  // once it has lost it
    } const cases[] = {{"7", 7, 7}, {"0", 0, 1}, {"-3", -3, 1}, {"500", 500, 100}, {"abc", 1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Reset before each case, so a settled value from the case before cannot pass for this
        // one.
        w->ed_for->setValue(10);
        TypeInto(w->ed_for, QString::fromLatin1(c.typed));
        EXPECT_EQ(w->ed_for->Value(), c.read);
        // Sending a focus-out event directly triggers the settling without needing a shown window
        // or real focus changes.
        QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(w->ed_for, &leave);
        EXPECT_EQ(w->ed_for->Value(), c.settled);
    }
}

// Checks sizes, the fixed top panel height, the starting focus on the NIP field, tab order, the
// order of the lower panels and where the stop bar sits.
TEST_F(CheckNIPplWindow, ArrangementTabOrderAndFocus)
{
    const auto w = NewWindow();
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    // Lower bounds only, because window decorations and fonts may make the window larger; the top
    // panel's height is fixed exactly.
    EXPECT_GE(w->width(), 774);
    EXPECT_GE(w->height(), 505);
    EXPECT_EQ(w->Paneltop->height(), 152);
    EXPECT_GE(w->minimumWidth(), 774);
    EXPECT_EQ(w->focusWidget(), w->Edit_NIP);

    // The operator cannot make the window smaller than 800 x 553 (its outer size).
    w->resize(300, 200);
    EXPECT_GE(w->frameGeometry().width(), 800);
    EXPECT_GE(w->frameGeometry().height(), 553);

    // Tab order within the top panel.
    const QList<QWidget*> order{w->Button_Sprawdz, w->Edit_NIP, w->button_Wielu, w->Memo,
                                w->ed_WWW,         w->ed_for,   w->ed_Delay,     w->sb_AfterError};
    // Each listed widget must be followed in the focus chain by the next listed one, after
    // skipping widgets in between.
    for (int i = 0; i + 1 < order.size(); ++i) {
        QWidget* next = order[i]->nextInFocusChain();
        // Skip widgets that take no tab focus and the inner parts of a composite field.
        while (next && (!(next->focusPolicy() & Qt::TabFocus) || order[i]->isAncestorOf(next)))
            next = next->nextInFocusChain();
        EXPECT_EQ(next, order[i + 1]) << order[i]->objectName().toStdString();
    }

    // The lower panels from the left: list, trace, page, which fills the rest.
    w->button_WieluClick();
    w->sb_TraceClick();
    QCoreApplication::processEvents();
    EXPECT_EQ(w->PanelLista->width(), 268);
    EXPECT_EQ(w->MemoTrace->width(), 181);
    EXPECT_LT(w->PanelLista->x(), w->MemoTrace->x());
    EXPECT_LT(w->MemoTrace->x(), w->PanelWWW->x());
    EXPECT_GT(w->PanelWWW->width(), 200);
    // Tab leaves each multi-line field and types nothing into it.
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    // For every memo, Tab must move focus away instead of inserting a tab character; the text set
    // just before must stay exactly "tekst".
    for (QPlainTextEdit* memo : {w->Memo, w->Memo_Lista, w->MemoTrace}) {
        memo->setPlainText(QStringLiteral("tekst"));
        memo->setFocus();
        QTest::keyClick(memo, Qt::Key_Tab);
        EXPECT_NE(QApplication::focusWidget(), memo) << memo->objectName().toStdString();
        EXPECT_EQ(memo->toPlainText(), QStringLiteral("tekst")) << memo->objectName().toStdString();
    }
    // The stop bar goes above the top panel.
    w->Panel_Stop->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(w->Panel_Stop->height(), 27);
    EXPECT_LT(w->Panel_Stop->y(), w->Paneltop->y());
    w->Panel_Stop->hide();
    w->close();
}

// Each toggle opens its panel on the first click and hides it on the second; real mouse clicks are
// used, so the handlers must be wired to the widgets.
TEST_F(CheckNIPplWindow, TogglesAndTheDefaultAddressFollowClicks)
{
    const auto w = NewWindow();
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));

    QTest::mouseClick(w->sb_Trace, Qt::LeftButton);
    EXPECT_FALSE(w->MemoTrace->isHidden());
    QTest::mouseClick(w->sb_Trace, Qt::LeftButton);
    EXPECT_TRUE(w->MemoTrace->isHidden());

    QTest::mouseClick(w->button_Wielu, Qt::LeftButton);
    EXPECT_FALSE(w->PanelLista->isHidden());
    QTest::mouseClick(w->button_Wielu, Qt::LeftButton);
    EXPECT_TRUE(w->PanelLista->isHidden());

    // "(<-def)" puts the default address back and loads nothing.
    w->ed_WWW->setText(QStringLiteral("http://127.0.0.1:9/other"));
    // Label3 reacts to a mouse click; an empty page->calls proves that restoring the address
    // starts no navigation.
    QTest::mouseClick(w->Label3, Qt::LeftButton);
    EXPECT_EQ(w->ed_WWW->text(), kDefaultPageAddress);
    EXPECT_TRUE(page->calls.isEmpty());
    w->close();
}

TEST_F(CheckNIPplWindow, OpeningThePageStartsANavigationWithoutWaiting)
{
    const auto w = NewWindow();
    w->ed_WWW->setText(QStringLiteral("http://127.0.0.1:9/portal"));
    page->busyPolls = -1;  // still loading: OtworzStrone does not wait

    // OtworzStrone returns true as soon as the browser accepts the navigation, and clears the
    // page-error flag.
    EXPECT_TRUE(w->OtworzStrone());
    // The fake browser records every call as one line with its arguments.
    EXPECT_EQ(page->calls, QStringList{QStringLiteral("Navigate http://127.0.0.1:9/portal 2")});
    EXPECT_FALSE(w->BladStrony);
    // A poll count of zero shows that OtworzStrone never asked whether the page was still busy.
    EXPECT_EQ(page->busyPollCount, 0);

    // A navigation the browser refuses: false, no box, the page-error flag as it was.
    const auto refused = NewWindow();
    page->failing << QStringLiteral("Navigate");
    EXPECT_FALSE(refused->OtworzStrone());
    EXPECT_TRUE(refused->BladStrony);
    EXPECT_TRUE(ui.boxes.empty());
}

// A window whose list check is running refuses each of the three ways of closing a dialog and asks
// the check to stop instead.
TEST_F(CheckNIPplWindow, EveryCloseRequestDuringAListCheckIsRefusedAndStopsIt)
{
    const auto w = NewWindow();
    // Plain close, the Escape key and reject() reach the dialog by different routes, and each has
    // to be refused.
    const std::function<void(QDialog*)> closers[] = {
        [](QDialog* d) { d->close(); },
        [](QDialog* d) { QTest::keyClick(d, Qt::Key_Escape); },
        [](QDialog* d) { d->reject(); },
    };
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    for (const auto& closeIt : closers) {
        // Both flags are reset before each route, so every route must set the stop request itself.
        w->OnWork = true;
        w->Przerwij = false;
        closeIt(w.get());
        EXPECT_TRUE(w->isVisible());
        EXPECT_TRUE(w->Przerwij);
    }
    // Without a list check running, a close request closes the window.
    w->OnWork = false;
    w->Przerwij = false;
    w->close();
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(w->Przerwij);
}

// One click on the stop button sets the stop request and pumps pending events exactly once.
TEST_F(CheckNIPplWindow, StopButtonSetsTheStopRequestAndHandlesMessages)
{
    const auto w = NewWindow();
    w->Panel_Stop->show();
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    QTest::mouseClick(w->Button_break, Qt::LeftButton);
    EXPECT_TRUE(w->Przerwij);
    EXPECT_EQ(ui.pumps, 1);
    w->close();
}

// Values changed in a shown window are written when it closes and read back by the next window.
TEST_F(CheckNIPplWindow, SettingsRoundTrip)
{
    {
        // The inner scope destroys this first window after closing it, before the second one is
        // made.
        const auto w = NewWindow();
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        w->ed_for->setValue(3);
        w->ed_Delay->setValue(20);
        w->ed_WWW->setText(QStringLiteral("http://127.0.0.1:9/stored"));
        w->sb_TraceClick();
        w->sb_AfterError->setValue(250);
        w->resize(900, 580);
        w->close();
    }
    ASSERT_TRUE(QFile::exists(SettingsFile()));

    // Between construction and the first showing, only the stored address is in effect.
    const auto w = NewWindow();
    // Before the first showing only the page address is taken, so that the first page
    // load goes to it; the rest keeps its defaults until the window shows.
    EXPECT_EQ(w->ed_WWW->text(), QStringLiteral("http://127.0.0.1:9/stored"));
    EXPECT_EQ(w->ed_for->Value(), 10);
    EXPECT_TRUE(w->MemoTrace->isHidden());
    EXPECT_TRUE(w->OtworzStrone());
    EXPECT_EQ(page->calls, QStringList{QStringLiteral("Navigate http://127.0.0.1:9/stored 2")});

    // Showing the window applies the other stored values: the spin values, the open trace and the
    // window size.
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    EXPECT_EQ(w->ed_for->Value(), 3);
    EXPECT_EQ(w->ed_Delay->Value(), 20);
    EXPECT_EQ(w->sb_AfterError->Value(), 250);
    EXPECT_FALSE(w->MemoTrace->isHidden());
    EXPECT_EQ(w->size(), QSize(900, 580));
    w->close();
}

// A settings file written by hand with only some keys: missing keys keep their defaults (delay 50,
// the default address), and "yes" counts as true for a visibility.
TEST_F(CheckNIPplWindow, StoredValuesAreReadInTheirOwnWords)
{
    WriteFileBytes(SettingsFile(), "[Form_CheckNIPpl]\n"
                                   "ed_for.Value=4\n"
                                   "MemoTrace.Visible=yes\n"
                                   "sb_AfterError.Value=300\n");
    const auto w = NewWindow();
    EXPECT_EQ(w->ed_WWW->text(), kDefaultPageAddress);  // no stored address: the default
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    EXPECT_FALSE(w->MemoTrace->isHidden());  // the trace is open from the first showing
    EXPECT_EQ(w->ed_for->Value(), 4);
    EXPECT_EQ(w->ed_Delay->Value(), 50);
    EXPECT_EQ(w->sb_AfterError->Value(), 300);
    w->close();
}

// A window that was never shown writes no settings file, even after a value was changed and a page
// load was started.
TEST_F(CheckNIPplWindow, AWindowNeverShownWritesNoSettings)
{
    {
        const auto w = NewWindow();
        w->ed_for->setValue(7);
        w->OtworzStrone();
    }
    EXPECT_FALSE(QFile::exists(SettingsFile()));
}

}  // namespace
