// The VAT status window for real: its own embedded browser drives the local portal page,
// served on 127.0.0.1, with the real clock and waits shortened through the window's spin
// edits. One window (one browser) serves the whole suite.

#include <gtest/gtest.h>

#include <QClipboard>
#include <QDate>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

#include "support/EventWait.h"
#include "support/LoopbackServer.h"
#include "support/PortalServer.h"
#include "support/RecordingUi.h"
#include "support/TestFiles.h"
#include "vatweb/CheckWindow.h"

#include "support/WebEngineSanitizerOptions.h"

namespace {

// Today's date as day-month-year with dashes, the form the page's "Data sprawdzenia" line is
// compared in; an expectation built from it holds only while the check and the assertion fall on
// the same day.
QString Today() { return QDate::currentDate().toString(QStringLiteral("dd-MM-yyyy")); }

// Fixture sharing one CheckWindow and one PortalServer across the suite; SetUp reloads the portal
// page and resets the window's fields, so each test begins on a freshly loaded page with empty
// memos and clipboard.
class PortalCheck : public ::testing::Test {
protected:
    // Built once before the first test; the server exists before the window, and the window is
    // shown as an operator would see it.
    static void SetUpTestSuite()
    {
        portal = new PortalServer;
        window = new CheckWindow(nullptr);
        window->show();
    }

    // The window is deleted before the server, and both pointers go back to null so nothing after
    // the suite can reach the freed objects.
    static void TearDownTestSuite()
    {
        delete window;
        delete portal;
        window = nullptr;
        portal = nullptr;
    }

    // Runs before every test: it fails at once if the window has no browser widget, loads the page
    // with a 20 ms caption delay, shortens the window's waits, and clears the trace, the list and
    // the clipboard so assertions see only what this test produced.
    void SetUp() override
    {
        ASSERT_NE(window->WebBrowser1->Widget(), nullptr);
        PortalSettings quick;
        quick.captionDelayMs = 20;
        ASSERT_NO_FATAL_FAILURE(Load(quick));
        // The fifty-character caption test expects exactly three look-ups of the caption element,
        // which matches this ed_for value of 3; ed_Delay and sb_AfterError are kept small so the
        // checks do not spend real seconds waiting.
        window->ed_for->setValue(3);
        window->ed_Delay->setValue(10);
        window->sb_AfterError->setValue(100);
        // Called only while the trace memo is hidden; the tests read their checks' steps from that
        // memo through Trace() and CheckedNumbers().
        if (window->MemoTrace->isHidden())
            window->sb_TraceClick();
        window->MemoTrace->clear();
        window->Memo_Lista->clear();
        QGuiApplication::clipboard()->clear();
    }

    // Loads the portal page with these settings, through the window's own page opening.
    static void Load(const PortalSettings& settings)
    {
        // The settings reach the server before the load, so the page served already reflects them.
        portal->setSettings(settings);
        LoadUrl(portal->pageUrl());
    }
    // Opens the address through ed_WWW and OtworzStrone, the window's own opening path, not
    // through the browser directly; a false return, or a browser still busy when WaitFor gives up,
    // is a fatal failure that callers pass on with ASSERT_NO_FATAL_FAILURE.
    static void LoadUrl(const QString& url)
    {
        window->ed_WWW->setText(url);
        ASSERT_TRUE(window->OtworzStrone());
        ASSERT_TRUE(WaitFor([] { return !window->WebBrowser1->Busy(); })) << "the page did not arrive";
    }

    static QString FieldValue()
    {
        const ElementLookup field = window->WebBrowser1->GetElementById(QStringLiteral("b-7"));
        return field.Found() ? field.element->value().value_or(QStringLiteral("<null>")) : QStringLiteral("<none>");
    }
    static QString CheckButtonTabIndex()
    {
        const ElementLookup button = window->WebBrowser1->GetElementById(QStringLiteral("b-8"));
        return button.Found() ? button.element->tabindex().value_or(QString()) : QStringLiteral("<none>");
    }
    static QStringList Trace() { return MemoLines(window->MemoTrace); }
    static QStringList List() { return MemoLines(window->Memo_Lista); }

    // The digits of the numbers the checks took, in order.
    static QStringList CheckedNumbers()
    {
        QStringList numbers;
        // A trace line starting with "NIP:" carries the number after that four-character prefix,
        // so "NIP:9510002014" yields "9510002014".
        for (const QString& line : Trace()) {
            if (line.startsWith(QStringLiteral("NIP:")))
                numbers << line.mid(4);
        }
        return numbers;
    }

    // Not static, so each test gets its own recorder of message boxes and file-dialog answers
    // (boxes, saveFileAnswers, openFileAnswers, onProcessMessages).
    RecordingUi ui{false};
    static PortalServer* portal;
    static CheckWindow* window;
};

PortalServer* PortalCheck::portal = nullptr;
CheckWindow* PortalCheck::window = nullptr;

TEST_F(PortalCheck, TheWindowHoldsItsOwnBrowser)
{
    // The browser's widget is parented by PanelWWW, and the panel stays disabled, so the operator
    // cannot click or type into the page.
    EXPECT_EQ(window->WebBrowser1->Widget()->parentWidget(), window->PanelWWW);
    EXPECT_FALSE(window->PanelWWW->isEnabled());
    EXPECT_FALSE(window->BladStrony);  // the page was requested
}

TEST_F(PortalCheck, EachVerdictOfThePage)
{
    // Each row holds a number as typed (with a country prefix, with dashes or bare), the code
    // Sprawdz returns for it, the page's verdict and the colour the window paints the memo.
    struct Case {
        QString nip;
        int result;
        QString verdict;
        QColor colour;
    } const cases[] = {
        {QStringLiteral("PL 123-456-32-18"), 1, PortalServer::kVerdictCzynny, QColor(255, 251, 240)},
        {QStringLiteral("8570001118"), -1, PortalServer::kVerdictNie, QColor(255, 0, 0)},
        {QStringLiteral("951-000-20-08"), -2, PortalServer::kVerdictZwolniony, QColor(255, 255, 0)},
        {QStringLiteral("1111111111"), -1, PortalServer::kVerdictNie, QColor(255, 0, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nip.toStdString());
        window->Edit_NIP->setText(c.nip);
        window->Button_Sprawdz->click();
        // Msg joins the verdict and the date line with two carriage returns; the memo shows the
        // same text through DisplayText.
        const QString expected = c.verdict + QStringLiteral("\r\rData sprawdzenia: ") + Today();
        EXPECT_EQ(window->Msg, expected);
        EXPECT_EQ(window->Memo->toPlainText(), DisplayText(expected));
        EXPECT_EQ(window->Memo->palette().color(QPalette::Base), c.colour);
        EXPECT_FALSE(window->BladStrony);
        // The page is ready for the next number.
        EXPECT_EQ(CheckButtonTabIndex(), QStringLiteral("100"));
        EXPECT_EQ(FieldValue(), QString());
        EXPECT_TRUE(ui.boxes.empty());
        // The last trace line begins ".end: ", which marks the check as having run to its end.
        EXPECT_EQ(Trace().last().left(6), QStringLiteral(".end: "));
    }
    // The results come back in the codes too.
    EXPECT_EQ(window->Sprawdz(QStringLiteral("5260001252"), true), 1);
    EXPECT_EQ(window->Sprawdz(QStringLiteral("8570001124"), true), -1);
    EXPECT_EQ(window->Sprawdz(QStringLiteral("5830004567"), true), -2);
}

TEST_F(PortalCheck, APageThatRefusesTheNumberGetsItsFieldEmptied)
{
    // The page's own check refuses one number that the local checksum accepts.
    QByteArray page = ReadFileBytes(TestDataPath(QStringLiteral("portal/portal.html")));
    // The page is patched in memory at its wellFormed function and served from a LoopbackServer in
    // place of the PortalServer, so this one number is refused by the page alone.
    const QByteArray check = "function wellFormed(nip) {";
    ASSERT_TRUE(page.contains(check));
    page.replace(check, check + " if (nip === '5260250274') return false;");
    LoopbackServer server;
    CannedResponse answer;
    answer.contentType = "text/html; charset=utf-8";
    answer.body = page;
    server.setDefault(answer);
    ASSERT_NO_FATAL_FAILURE(LoadUrl(server.url(QStringLiteral("/strona"))));

    window->Edit_NIP->setText(QStringLiteral("526-025-02-74"));
    window->Button_Sprawdz->click();

    // A refused number gives "Błąd NIP?=" with the indicator's title, a red memo, an empty field
    // and the digits without dashes on the clipboard; Sprawdz then returns -3.
    EXPECT_EQ(window->Memo->toPlainText(), QStringLiteral("Błąd NIP?=") + PortalServer::kIndicatorTitle);
    EXPECT_EQ(window->Memo->palette().color(QPalette::Base), QColor(255, 0, 0));
    EXPECT_TRUE(Trace().contains(QStringLiteral("iB-7=") + PortalServer::kIndicatorTitle));
    EXPECT_EQ(FieldValue(), QString());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("5260250274"));
    EXPECT_FALSE(window->BladStrony);
    EXPECT_EQ(window->Sprawdz(QStringLiteral("5260250274"), true), -3);
}

TEST_F(PortalCheck, ACaptionOfFiftyCharactersIsNoVerdict)
{
    PortalSettings settings;
    // With no caption delay the fifty-character caption is there at once; the window does not take
    // it as a verdict, returns -4 and sets BladStrony while keeping the caption in Msg.
    settings.captionDelayMs = 0;
    settings.caption = PortalServer::kCaption50;
    ASSERT_NO_FATAL_FAILURE(Load(settings));
    ASSERT_EQ(PortalServer::kCaption50.size(), 50);

    EXPECT_EQ(window->Sprawdz(QStringLiteral("1234563218"), false), -4);
    const QStringList trace = Trace();
    EXPECT_EQ(trace.filter(QStringLiteral("Find \"caption2_b-3\"")).size(), 3);  // ed_for reads
    EXPECT_TRUE(trace.contains(QStringLiteral("No message")));
    EXPECT_EQ(window->Msg, PortalServer::kCaption50);
    EXPECT_TRUE(window->BladStrony);
    EXPECT_EQ(CheckButtonTabIndex(), QStringLiteral("100"));  // the form was cleared all the same
}

TEST_F(PortalCheck, ANumberThePageDropsIsCutFromTheField)
{
    PortalSettings settings;
    settings.dropNumber = true;
    ASSERT_NO_FATAL_FAILURE(Load(settings));

    // When the page empties the field on the press, the window traces "Zagubiony NIP?=", returns
    // -4, sets BladStrony and leaves "Czekaj... " in the memo.
    EXPECT_EQ(window->Sprawdz(QStringLiteral("1234563218"), false), -4);
    EXPECT_TRUE(Trace().contains(QStringLiteral("Zagubiony NIP?=")));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("1111111111"));
    EXPECT_EQ(FieldValue(), QString());
    EXPECT_TRUE(window->BladStrony);
    EXPECT_EQ(window->Memo->toPlainText(), QStringLiteral("Czekaj... "));
}

TEST_F(PortalCheck, APageThatNeverAnswers)
{
    // The result form comes, the verdict never does.
    PortalSettings settings;
    // The result form appears but the caption never fills; the check ends with -4 and "No message"
    // in the trace, and no message box is raised.
    settings.noAnswer = true;
    ASSERT_NO_FATAL_FAILURE(Load(settings));
    EXPECT_EQ(window->Sprawdz(QStringLiteral("1234563218"), true), -4);
    EXPECT_TRUE(Trace().contains(QStringLiteral("No message")));
    EXPECT_TRUE(ui.boxes.empty());

    // The page itself never arrives: the stop button ends the wait for the browser.
    settings.loadDelayMs = 60000;
    portal->setSettings(settings);
    window->ed_WWW->setText(portal->pageUrl());
    ASSERT_TRUE(window->OtworzStrone());
    window->MemoTrace->clear();
    QTimer::singleShot(300, window->Button_break, &QPushButton::click);
    EXPECT_EQ(window->Sprawdz(QStringLiteral("1234563218"), false), -4);
    EXPECT_TRUE(Trace().contains(QStringLiteral("web.busy > 15 sek")));
    // Przerwij is set back by hand so the stop does not carry into later tests on the shared
    // window.
    window->Przerwij = false;
}

TEST_F(PortalCheck, AListRunToTheEndThenStoppedSavedLoadedAndRunAgain)
{
    window->button_WieluClick();
    // Eight lines, including ones already marked, an empty line, a number behind "NIP " with
    // dashes and a number followed by other digits; marked lines keep their text and each other
    // line gets " ok" or " ! " with a reason.
    window->Memo_Lista->setPlainText(QStringLiteral("5260001252 ok\n"
                                                    "8570001124 ! nie zarejestrowany\n"
                                                    "9510002008\n"
                                                    "\n"
                                                    "NIP 123-456-32-18\n"
                                                    "5210007301 tel. 22 694 55 55\n"
                                                    "8570001118\n"
                                                    "1234563219"));
    window->Button_Lista->click();

    EXPECT_EQ(List(), QStringList({"5260001252 ok", "8570001124 ! nie zarejestrowany",
                                   "9510002008 ! podatnik VAT zwolniony", " ! błędna budowa NIPu",
                                   "NIP 123-456-32-18 ok", "5210007301 tel. 22 694 55 55 ! błędna budowa NIPu",
                                   "8570001118 ! nie zarejestrowany", "1234563219 ! błędna budowa NIPu"}));
    EXPECT_EQ(window->Memo->toPlainText(), QStringLiteral("Na 8 zadanych numerów NIP\n"
                                                         "    1 - jest podatnikami czynnymi VAT\n"
                                                         "    2 - nie jest zarejestrowanych jako podatnicy czynni VAT\n"
                                                         "    3 - nie udało się sprawdzić lub NIP miał niepoprawną budowę\n"));
    EXPECT_TRUE(ui.boxes.empty());

    // A second list, stopped once its second line has its mark.
    const QStringList numbers{"5260001252", "8570001118", "9510002014", "5210007301", "1111111111"};
    window->Memo_Lista->setPlainText(numbers.join(QLatin1Char('\n')));
    window->MemoTrace->clear();
    // Runs whenever the window processes events during the run; once two lines carry a mark
    // (ending in " ok" or containing " ! ") it clicks the stop button, and the Przerwij test makes
    // that click happen only once.
    ui.onProcessMessages = [&] {
        if (List().filter(QRegularExpression(QStringLiteral(" ok$| ! "))).size() == 2 && !window->Przerwij)
            window->Button_break->click();
    };
    window->Button_Lista->click();
    // Cleared so the run after loading is not stopped by the same hook.
    ui.onProcessMessages = nullptr;
    EXPECT_EQ(List(), QStringList({"5260001252 ok", "8570001118 ! nie zarejestrowany", "9510002014", "5210007301",
                                   "1111111111"}));
    EXPECT_TRUE(window->Memo->toPlainText().endsWith(QStringLiteral("\nOperację sprawdzania przerwano ...")));
    EXPECT_FALSE(window->OnWork);
    EXPECT_FALSE(window->Przerwij);

    // Saved, cleared, loaded and run again: exactly the unmarked lines are checked.
    TempDir dir;
    ui.saveFileAnswers.push_back(dir.file(QStringLiteral("lista.txt")));
    window->mi_Save->trigger();
    window->sm_Clear->trigger();
    ASSERT_TRUE(List().isEmpty());
    ui.openFileAnswers.push_back(dir.file(QStringLiteral("lista.txt")));
    window->sm_WczytajzPliku->trigger();
    window->MemoTrace->clear();
    window->Button_Lista->click();

    // Only the three lines left unmarked by the stopped run are checked; the two marked lines are
    // skipped and keep their marks.
    EXPECT_EQ(CheckedNumbers(), QStringList({"9510002014", "5210007301", "1111111111"}));
    EXPECT_EQ(List(), QStringList({"5260001252 ok", "8570001118 ! nie zarejestrowany",
                                   "9510002014 ! podatnik VAT zwolniony", "5210007301 ok",
                                   "1111111111 ! nie zarejestrowany"}));
    EXPECT_EQ(window->Memo->toPlainText(), QStringLiteral("Na 5 zadanych numerów NIP\n"
                                                         "    1 - jest podatnikami czynnymi VAT\n"
                                                         "    2 - nie jest zarejestrowanych jako podatnicy czynni VAT\n"));
    EXPECT_TRUE(ui.boxes.empty());
}

}  // namespace
