// The embedded browser against the local portal page, both for real: Chromium loads the
// page from a server on 127.0.0.1 and every element access goes through the page.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDate>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <signal.h>
#include <sys/types.h>
#include <functional>
#include <optional>
#include <stdexcept>

#include "support/LoopbackServer.h"
#include "support/PortalServer.h"
#include "vatweb/QtWebBrowser.h"

#include "support/EventWait.h"
#include "support/WebEngineSanitizerOptions.h"

namespace {

// Spins the event loop for ms milliseconds by waiting on a condition that never holds; WaitFor's
// result is ignored.
void Wait(int ms)
{
    WaitFor([] { return false; }, ms);
}

// True once the browser reports it is no longer busy, within WaitFor's default limit.
bool WaitUntilIdle(WebBrowser& browser)
{
    return WaitFor([&] { return !browser.Busy(); });
}

// Wraps a UTF-8 literal as an engaged optional, for comparing with WebElement members that return
// std::optional<QString>; std::nullopt stands for a member the element lacks.
std::optional<QString> Text(const char* text)
{
    return QString::fromUtf8(text);
}

QString Today()
{
    return QDate::currentDate().toString(QStringLiteral("dd-MM-yyyy"));
}

// One browser for the suite, inside a disabled panel of a shown window, as the VAT status
// window holds it: the operator can neither click nor type into the page, and the
// window's own edit field keeps the keyboard focus.
class BrowserTest : public ::testing::Test {
protected:
    // Lays out the operator's line edit above a panel with stretch 1; the view is added before the
    // panel is disabled, and focus goes to the line edit after show so it holds the keyboard focus
    // the clipboard test checks.
    static void SetUpTestSuite()
    {
        window = new QWidget;
        window->resize(900, 700);
        auto* layout = new QVBoxLayout(window);
        operatorField = new QLineEdit(window);
        layout->addWidget(operatorField);
        panel = new QWidget(window);
        panel->setLayout(new QVBoxLayout);
        layout->addWidget(panel, 1);
        std::unique_ptr<WebBrowser> created = CreateEmbeddedBrowser(panel);
        // The factory's WebBrowser is cast to QtWebBrowser to reach View() and SetCallTimeout;
        // release hands ownership to the raw pointer that TearDownTestSuite deletes.
        browser = dynamic_cast<QtWebBrowser*>(created.release());
        panel->layout()->addWidget(browser->Widget());
        panel->setEnabled(false);
        window->show();
        operatorField->setFocus();
        portal = new PortalServer;
    }

    static void TearDownTestSuite()
    {
        // The browser goes before the window that holds its view.
        delete browser;
        delete window;
        delete portal;
        browser = nullptr;
        window = nullptr;
        portal = nullptr;
    }

    // Each test starts with a 30 s call bound, default portal settings and a fresh load, undoing
    // any bound, settings or page state a previous test left behind.
    void SetUp() override
    {
        ASSERT_NE(browser, nullptr);
        browser->SetCallTimeout(30000);
        portal->setSettings(PortalSettings());
        ASSERT_NO_FATAL_FAILURE(Load());
    }

    // An empty url means the portal page; navNoHistory by default keeps reloads from adding
    // history entries.
    static void Load(const QString& url = QString(), int flags = navNoHistory)
    {
        browser->Navigate(url.isEmpty() ? portal->pageUrl() : url, flags);
        ASSERT_TRUE(WaitUntilIdle(*browser)) << "the page did not arrive";
    }

    static void LoadWith(const PortalSettings& settings)
    {
        portal->setSettings(settings);
        Load();
    }

    // The element with this id; a missing one fails the test.
    static std::shared_ptr<WebElement> Element(const QString& id)
    {
        const ElementLookup lookup = browser->GetElementById(id);
        // Throwing makes a missing element end the test with an exception gtest reports, instead
        // of a null handle being dereferenced later.
        if (!lookup.Found())
            throw std::runtime_error("no element \"" + id.toStdString() + "\" on the page");
        return lookup.element;
    }

    static bool Present(const QString& id) { return browser->GetElementById(id).Found(); }

    // Writes the number and presses "Sprawdź".
    static void Press(const QString& nip)
    {
        Element(QStringLiteral("b-7"))->setValue(nip);
        Element(QStringLiteral("b-8"))->Click();
    }

    // Reads "caption2_b-3", where the page puts its verdict; Element throws when the caption is
    // not on the page.
    static std::optional<QString> Caption()
    {
        return Element(QStringLiteral("caption2_b-3"))->innerText();
    }

    static bool WaitForVerdict()
    {
        // An absent innerText counts as empty, so the wait ends only once the page has written
        // some caption text.
        return WaitFor([] { return !Caption().value_or(QString()).isEmpty(); });
    }

    static inline QWidget* window = nullptr;
    static inline QWidget* panel = nullptr;
    static inline QLineEdit* operatorField = nullptr;
    static inline QtWebBrowser* browser = nullptr;
    static inline PortalServer* portal = nullptr;
};

TEST_F(BrowserTest, ViewIsAChildOfTheGivenParent)
{
    ASSERT_NE(browser->Widget(), nullptr);
    // Widget() and View() return the same object.
    EXPECT_EQ(browser->Widget(), browser->View());
    EXPECT_EQ(browser->Widget()->parentWidget(), panel);
}

TEST_F(BrowserTest, BusyFromNavigateUntilThePageHasArrived)
{
    PortalSettings slow;
    // The server holds the page 400 ms; Busy must already be true when Navigate returns and turn
    // false only after at least that long, with exactly one request counted by pageLoads.
    slow.loadDelayMs = 400;
    portal->setSettings(slow);
    const int loads = portal->pageLoads();

    QElapsedTimer elapsed;
    elapsed.start();
    browser->Navigate(portal->pageUrl(), navNoHistory);
    EXPECT_TRUE(browser->Busy()) << "busy as soon as Navigate returns";
    ASSERT_TRUE(WaitUntilIdle(*browser));
    EXPECT_GE(elapsed.elapsed(), slow.loadDelayMs) << "idle only after the server answered";

    EXPECT_EQ(portal->pageLoads(), loads + 1);
    // Tabindex "100" on both field and button shows the served page is the one read.
    EXPECT_EQ(Element(QStringLiteral("b-7"))->tabindex(), Text("100"));
    EXPECT_EQ(Element(QStringLiteral("b-8"))->tabindex(), Text("100"));
}

TEST_F(BrowserTest, NavigateWithoutHistoryKeepsTheHistoryFromGrowing)
{
    QWebEngineHistory* history = browser->View()->page()->history();
    // Three loads with navNoHistory each leave one history entry, at the page url; a load with
    // flags 0 at a distinct url ("?n=1") then adds an entry, giving 2.
    for (int i = 0; i < 3; ++i) {
        ASSERT_NO_FATAL_FAILURE(Load());
        EXPECT_EQ(history->count(), 1) << "after load " << i;
        EXPECT_EQ(history->currentItem().url().toString(), portal->pageUrl());
    }
    // Without the flag the history records the page as usual.
    ASSERT_NO_FATAL_FAILURE(Load(portal->pageUrl() + QStringLiteral("?n=1"), 0));
    EXPECT_EQ(history->count(), 2);
}

TEST_F(BrowserTest, NavigateRefusesAddressesItCannotStart)
{
    const std::shared_ptr<WebElement> field = Element(QStringLiteral("b-7"));
    field->setValue(QStringLiteral("5260001252"));
    const int loads = portal->pageLoads();

    const char* const addresses[] = {
        "",
        "   ",
        "http://",
        "http://[::1",
        "javascript:document.title='x'",
        "ftp://127.0.0.1/",
        "mailto:biuro@example.pl",
        "chrome://settings",
    };
    // Each address must throw EBrowserError from Navigate and leave Busy false.
    for (const char* address : addresses) {
        SCOPED_TRACE(address);
        EXPECT_THROW(browser->Navigate(QString::fromUtf8(address), navNoHistory), EBrowserError);
        EXPECT_FALSE(browser->Busy());
    }
    // Nothing was started: the page and its handles are as they were.
    EXPECT_EQ(portal->pageLoads(), loads);
    EXPECT_EQ(field->value(), Text("5260001252"));
}

TEST_F(BrowserTest, AnAddressWithoutSchemeIsAWebAddress)
{
    const int loads = portal->pageLoads();
    QString address = portal->pageUrl();
    address.remove(QStringLiteral("http://"));
    ASSERT_NO_FATAL_FAILURE(Load(address));
    EXPECT_EQ(portal->pageLoads(), loads + 1);
    EXPECT_TRUE(Present(QStringLiteral("b-7")));
}

TEST_F(BrowserTest, AServerThatRefusesEndsTheLoadWithoutThePage)
{
    // RefusedLoopbackPort gives a port that refuses connections; the load still ends, and a lookup
    // then gives a Null kind rather than a throw.
    ASSERT_NO_FATAL_FAILURE(Load(QStringLiteral("http://127.0.0.1:%1/").arg(RefusedLoopbackPort())));
    EXPECT_EQ(browser->GetElementById(QStringLiteral("b-7")).kind, ElementLookup::Null);
}

TEST_F(BrowserTest, AFragmentOfThePageShownLeavesTheBrowserIdleAndTheHandlesValid)
{
    const std::shared_ptr<WebElement> field = Element(QStringLiteral("b-7"));
    field->setValue(QStringLiteral("8570001118"));
    const int loads = portal->pageLoads();

    // A fragment on the same url must leave the browser idle with no new server request, and the
    // handle taken before still reads its value.
    browser->Navigate(portal->pageUrl() + QStringLiteral("#wynik"), navNoHistory);
    ASSERT_TRUE(WaitUntilIdle(*browser)) << "a navigation within the page must not stay busy";
    EXPECT_EQ(portal->pageLoads(), loads);
    EXPECT_EQ(field->value(), Text("8570001118"));
}

TEST_F(BrowserTest, ElementsAreFoundByIdAndAMissingOneIsNull)
{
    EXPECT_TRUE(Present(QStringLiteral("b-7")));
    EXPECT_TRUE(Present(QStringLiteral("b-8")));

    // Ids that appear only after a press ("b-9", "caption2_b-3", "b-b", "indicator_b-7"), an id
    // differing only in case, an empty id, and ids holding quotes, a backslash or script-like
    // text; each must give a Null lookup with no element and TypeName "Null".
    const char* const missing[] = {
        "b-9", "caption2_b-3", "b-b", "indicator_b-7", "B-7", "", "nope",
        "a\"b", "a'b", "b-7\\", "x') || document.body || ('",
    };
    for (const char* id : missing) {
        SCOPED_TRACE(id);
        const ElementLookup lookup = browser->GetElementById(QString::fromUtf8(id));
        EXPECT_EQ(lookup.kind, ElementLookup::Null);
        EXPECT_EQ(lookup.element, nullptr);
        EXPECT_EQ(lookup.TypeName(), QStringLiteral("Null"));
    }
}

TEST_F(BrowserTest, AHandleKeepsReferringToTheSameNode)
{
    // Two lookups of one id are two handles to one node: what is written through first is read
    // through second.
    const std::shared_ptr<WebElement> first = Element(QStringLiteral("b-7"));
    const std::shared_ptr<WebElement> second = Element(QStringLiteral("b-7"));
    const std::shared_ptr<WebElement> button = Element(QStringLiteral("b-8"));

    first->setValue(QStringLiteral("5260001252"));
    EXPECT_EQ(second->value(), Text("5260001252"));
    EXPECT_EQ(button->innerText(), Text("Sprawdź"));

    // The page's own changes show through the handles: the press turns the button to -1
    // and "Wyczyść" empties the field.
    button->Click();
    EXPECT_EQ(button->tabindex(), Text("-1"));
    Element(QStringLiteral("b-9"))->Click();
    EXPECT_EQ(first->value(), Text(""));
    EXPECT_EQ(button->tabindex(), Text("100"));
}

TEST_F(BrowserTest, ValuesPassUnchangedAndNeverRunAsScript)
{
    const std::shared_ptr<WebElement> field = Element(QStringLiteral("b-7"));
    // Values with quotes, backslashes, text that would close a string literal or a script tag and
    // add a node with id "injected", placeholders, Polish letters and line separator characters;
    // each must read back identical.
    const char* const values[] = {
        "5260001252",
        "",
        "a\"b'c",
        "back\\slash\\\\",
        "\"); document.body.appendChild(document.createElement('p')).id = 'injected'; (\"",
        "'); document.body.appendChild(document.createElement('p')).id = 'injected'; ('",
        "]); document.body.appendChild(document.createElement('p')).id = 'injected'; //",
        "</script><p id=injected>",
        "%1 %2 ${x} `tpl`",
        "zażółć gęślą jaźń",
        "\xe2\x80\xa8 line separators \xe2\x80\xa9",
    };
    for (const char* text : values) {
        SCOPED_TRACE(text);
        const QString value = QString::fromUtf8(text);
        field->setValue(value);
        EXPECT_EQ(field->value(), value);
    }
    // No element "injected" exists, so none of the values was run as script.
    EXPECT_EQ(browser->GetElementById(QStringLiteral("injected")).kind, ElementLookup::Null);
}

TEST_F(BrowserTest, MembersReadAsTheDomHasThem)
{
    using Read = std::optional<QString> (WebElement::*)();
    struct Case {
        const char* id;
        Read member;
        const char* name;
        std::optional<QString> expected;
    };
    // A text input's Title is an empty string, the value of "b-6" is "NIP", and the div "wynik"
    // has tabindex -1 and no value at all (std::nullopt).
    const Case cases[] = {
        {"b-7", &WebElement::tabindex, "tabindex", Text("100")},
        {"b-7", &WebElement::value, "value", Text("")},
        {"b-7", &WebElement::Title, "Title", Text("")},
        {"b-7", &WebElement::innerText, "innerText", Text("")},
        {"b-8", &WebElement::innerText, "innerText", Text("Sprawdź")},
        {"b-6", &WebElement::value, "value", Text("NIP")},
        {"wynik", &WebElement::tabindex, "tabindex", Text("-1")},
        {"wynik", &WebElement::value, "value", std::nullopt},  // a div has no value
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.id) + "." + c.name);
        const std::shared_ptr<WebElement> element = Element(QString::fromUtf8(c.id));
        // Calls the member through the pointer-to-member on the looked-up handle.
        EXPECT_EQ(((*element).*c.member)(), c.expected);
    }
}

TEST_F(BrowserTest, AHandleIntoAReplacedPageRaises)
{
    const std::shared_ptr<WebElement> field = Element(QStringLiteral("b-7"));
    const std::shared_ptr<WebElement> button = Element(QStringLiteral("b-8"));
    // The reload replaces the page that field and button were taken from.
    ASSERT_NO_FATAL_FAILURE(Load());
    // The new page's own table of handles exists before the old handles are used.
    const std::shared_ptr<WebElement> newField = Element(QStringLiteral("b-7"));
    // Writing into the new page first means a stale handle that reached the new page would show up
    // as a changed value below.
    newField->setValue(QStringLiteral("nowa"));

    const std::function<void()> uses[] = {
        [&] { field->tabindex(); },
        [&] { field->value(); },
        [&] { field->setValue(QStringLiteral("5260001252")); },
        [&] { field->Title(); },
        [&] { field->innerText(); },
        [&] { field->Focus(); },
        [&] { button->Click(); },
    };
    // Every member of a stale handle, Click included, must throw EBrowserError.
    for (const auto& use : uses)
        EXPECT_THROW(use(), EBrowserError);
    // The new page is untouched.
    EXPECT_EQ(newField->value(), Text("nowa"));
    EXPECT_EQ(Element(QStringLiteral("b-8"))->tabindex(), Text("100"));
    // "b-9" is absent, so the stale Click did not press the new page's button.
    EXPECT_FALSE(Present(QStringLiteral("b-9")));
}

TEST_F(BrowserTest, AHandleTakenWhileTheNextPageLoadsRaisesOnceThatPageIsShown)
{
    PortalSettings slow;
    // The 500 ms delay gives a span in which isLoading is true while the old document is still
    // shown and answers calls.
    slow.loadDelayMs = 500;
    portal->setSettings(slow);
    browser->Navigate(portal->pageUrl(), navNoHistory);
    ASSERT_TRUE(WaitFor([] { return browser->View()->page()->isLoading(); }));
    // The load has started, yet the page going away is still shown and answers; only
    // the page-side table can tell that the handle is stale once the new page is in.
    const ElementLookup early = browser->GetElementById(QStringLiteral("b-7"));
    ASSERT_TRUE(early.Found());
    early.element->setValue(QStringLiteral("stara"));
    EXPECT_EQ(early.element->value(), Text("stara"));
    ASSERT_TRUE(WaitUntilIdle(*browser));
    // After the load the new field is empty; the early handle now throws on reading and writing,
    // and its failed write leaves the new field untouched.
    EXPECT_EQ(Element(QStringLiteral("b-7"))->value(), Text(""));
    EXPECT_THROW(early.element->value(), EBrowserError);
    EXPECT_THROW(early.element->setValue(QStringLiteral("1")), EBrowserError);
    EXPECT_EQ(Element(QStringLiteral("b-7"))->value(), Text(""));
}

TEST_F(BrowserTest, SelectAllAndCutMoveTheFieldToTheClipboard)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    // The operator's field, when the window is active.
    QWidget* const focused = QApplication::focusWidget();
    for (const char* nip : {"5260001252", "1111111111"}) {
        SCOPED_TRACE(nip);
        // The clipboard is set to "przed" first, so finding the number there proves the cut wrote
        // it.
        clipboard->setText(QStringLiteral("przed"));
        const std::shared_ptr<WebElement> field = Element(QStringLiteral("b-7"));
        field->setValue(QString::fromLatin1(nip));
        field->Focus();
        browser->ExecWB(OLECMDID_SELECTALL, 0);
        browser->ExecWB(OLECMDID_CUT, 0);
        // Both are done when ExecWB returns.
        EXPECT_EQ(clipboard->text(), QString::fromLatin1(nip));
        EXPECT_EQ(field->value(), Text(""));
    }
    // The page was edited without taking the operator's keyboard focus.
    EXPECT_EQ(QApplication::focusWidget(), focused);
    EXPECT_FALSE(browser->View()->hasFocus());
}

TEST_F(BrowserTest, CutWithoutASelectionChangesNothing)
{
    QGuiApplication::clipboard()->setText(QStringLiteral("przed"));
    const std::shared_ptr<WebElement> field = Element(QStringLiteral("b-7"));
    field->setValue(QStringLiteral("5260001252"));
    // Focus alone selects nothing, so the cut leaves both the field and the clipboard as they
    // were.
    field->Focus();
    browser->ExecWB(OLECMDID_CUT, 0);
    EXPECT_EQ(field->value(), Text("5260001252"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("przed"));
}

TEST_F(BrowserTest, ExecWBRaisesForCommandsItDoesNotKnow)
{
    // Each of these command numbers must throw EBrowserError; the tests elsewhere use only
    // OLECMDID_SELECTALL and OLECMDID_CUT.
    for (int command : {0, 12 /* copy */, 15 /* paste */, 99})
        EXPECT_THROW(browser->ExecWB(command, 0), EBrowserError) << command;
}

TEST_F(BrowserTest, PressWithAWellFormedNumberShowsTheResultFormUntilCleared)
{
    PortalSettings delayed;
    // A one-second caption delay exposes the state between press and verdict: empty caption and
    // date line, button at -1, "Wyczyść" at 100, no indicator.
    delayed.captionDelayMs = 1000;
    ASSERT_NO_FATAL_FAILURE(LoadWith(delayed));

    Press(QString::fromLatin1(PortalServer::kNipsCzynny[0]));
    EXPECT_EQ(Caption(), Text("")) << "the verdict comes after a delay";
    EXPECT_EQ(Element(QStringLiteral("b-b"))->innerText(), Text(""));
    const std::shared_ptr<WebElement> check = Element(QStringLiteral("b-8"));
    EXPECT_EQ(check->tabindex(), Text("-1"));
    EXPECT_EQ(Element(QStringLiteral("b-9"))->tabindex(), Text("100"));
    EXPECT_FALSE(Present(QStringLiteral("indicator_b-7")));

    ASSERT_TRUE(WaitForVerdict());
    EXPECT_EQ(Caption(), PortalServer::kVerdictCzynny);
    EXPECT_EQ(Element(QStringLiteral("b-b"))->innerText(), QStringLiteral("Data sprawdzenia: ") + Today());
    EXPECT_EQ(Element(QStringLiteral("b-7"))->value(), QString::fromLatin1(PortalServer::kNipsCzynny[0]));

    // A press while the result is shown changes nothing.
    Press(QString::fromLatin1(PortalServer::kNipsZwolniony[0]));
    EXPECT_EQ(Caption(), PortalServer::kVerdictCzynny);

    // "Wyczyść" removes the result form, the caption and the date line, and sets the button back
    // to 100 with an empty field.
    Element(QStringLiteral("b-9"))->Click();
    EXPECT_EQ(check->tabindex(), Text("100"));
    EXPECT_EQ(Element(QStringLiteral("b-7"))->value(), Text(""));
    for (const char* id : {"b-9", "caption2_b-3", "b-b"})
        EXPECT_FALSE(Present(QString::fromLatin1(id))) << id;
}

TEST_F(BrowserTest, TheVerdictComesFromThePagesRegister)
{
    PortalSettings quick;
    quick.captionDelayMs = 0;
    // A fixed check date makes the date line independent of the day the test runs.
    quick.checkDate = QStringLiteral("01-02-2026");
    ASSERT_NO_FATAL_FAILURE(LoadWith(quick));

    struct Case {
        const char* nip;
        // A reference to the static PortalServer verdict strings, which outlive the test.
        const QString& verdict;
    };
    std::vector<Case> cases;
    for (const char* nip : PortalServer::kNipsCzynny)
        cases.push_back({nip, PortalServer::kVerdictCzynny});
    for (const char* nip : PortalServer::kNipsZwolniony)
        cases.push_back({nip, PortalServer::kVerdictZwolniony});
    for (const char* nip : PortalServer::kNipsNie)
        cases.push_back({nip, PortalServer::kVerdictNie});
    // Every listed number gets its list's verdict, and a well-formed unlisted number gets the "not
    // registered" verdict.
    cases.push_back({"1111111111", PortalServer::kVerdictNie});  // well formed, not listed

    for (const Case& c : cases) {
        SCOPED_TRACE(c.nip);
        Press(QString::fromLatin1(c.nip));
        ASSERT_TRUE(WaitForVerdict());
        EXPECT_EQ(Caption(), c.verdict);
        // Each verdict is longer than the fifty characters the window refuses as no verdict.
        EXPECT_GT(Caption()->size(), 50);
        EXPECT_EQ(Element(QStringLiteral("b-b"))->innerText(), Text("Data sprawdzenia: 01-02-2026"));
        // "Wyczyść" after each verdict readies the form for the next number.
        Element(QStringLiteral("b-9"))->Click();
    }
}

TEST_F(BrowserTest, AMalformedNumberShowsTheIndicatorAndNoResult)
{
    const char* const malformed[] = {
        "123456321",                        // nine digits
        "12345632180",                      // eleven digits
        PortalServer::kNipBadCheckDigit,
        PortalServer::kNipRemainder10,
        "526-000-12-52",                    // the page takes no separators
        "",
    };
    // Each malformed press must show the indicator with kIndicatorTitle, no result form or
    // caption, and the button still at 100.
    for (const char* nip : malformed) {
        SCOPED_TRACE(nip);
        Press(QString::fromLatin1(nip));
        const ElementLookup indicator = browser->GetElementById(QStringLiteral("indicator_b-7"));
        ASSERT_TRUE(indicator.Found());
        EXPECT_EQ(indicator.element->Title(), PortalServer::kIndicatorTitle);
        EXPECT_FALSE(Present(QStringLiteral("b-9")));
        EXPECT_FALSE(Present(QStringLiteral("caption2_b-3")));
        EXPECT_EQ(Element(QStringLiteral("b-8"))->tabindex(), Text("100"));
    }
    // A well-formed number takes the indicator away.
    Press(QString::fromLatin1(PortalServer::kNipsNie[0]));
    EXPECT_FALSE(Present(QStringLiteral("indicator_b-7")));
    EXPECT_TRUE(Present(QStringLiteral("b-9")));
}

TEST_F(BrowserTest, APageThatNeverAnswersKeepsTheCaptionEmpty)
{
    PortalSettings silent;
    // The result form appears (b-9 present), yet after 300 ms the caption and the date line are
    // still empty.
    silent.noAnswer = true;
    silent.captionDelayMs = 0;
    ASSERT_NO_FATAL_FAILURE(LoadWith(silent));
    Press(QString::fromLatin1(PortalServer::kNipsCzynny[0]));
    EXPECT_TRUE(Present(QStringLiteral("b-9")));
    Wait(300);
    EXPECT_EQ(Caption(), Text(""));
    EXPECT_EQ(Element(QStringLiteral("b-b"))->innerText(), Text(""));
}

TEST_F(BrowserTest, APageThatDropsTheNumberEmptiesTheFieldOnThePress)
{
    PortalSettings dropping;
    // The page empties the field on the press, shows no result form and leaves the button ready.
    dropping.dropNumber = true;
    ASSERT_NO_FATAL_FAILURE(LoadWith(dropping));
    Press(QString::fromLatin1(PortalServer::kNipsCzynny[0]));
    EXPECT_EQ(Element(QStringLiteral("b-7"))->value(), Text(""));
    EXPECT_FALSE(Present(QStringLiteral("b-9")));
    EXPECT_EQ(Element(QStringLiteral("b-8"))->tabindex(), Text("100"));
}

TEST_F(BrowserTest, AShortCaptionIsShownInPlaceOfTheVerdict)
{
    PortalSettings shortCaption;
    // WaitForVerdict returns on any non-empty caption, so the fifty-character caption is read in
    // place of a verdict.
    shortCaption.caption = PortalServer::kCaption50;
    shortCaption.captionDelayMs = 0;
    ASSERT_NO_FATAL_FAILURE(LoadWith(shortCaption));
    ASSERT_EQ(PortalServer::kCaption50.size(), 50);
    Press(QString::fromLatin1(PortalServer::kNipsCzynny[0]));
    ASSERT_TRUE(WaitForVerdict());
    EXPECT_EQ(Caption(), PortalServer::kCaption50);
}

TEST_F(BrowserTest, AnElementLeftOffThePageIsNotFound)
{
    enum When { AtLoad, AfterPress, AfterMalformedPress };
    struct Case {
        const char* id;
        When when;
    };
    const Case cases[] = {
        {"b-7", AtLoad},           {"b-8", AtLoad},           {"b-9", AfterPress},
        {"caption2_b-3", AfterPress}, {"b-b", AfterPress}, {"indicator_b-7", AfterMalformedPress},
    };
    const QStringList all = {"b-7", "b-8", "b-9", "caption2_b-3", "b-b"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        PortalSettings settings;
        settings.captionDelayMs = 0;
        // missingIds leaves the named element out of the page; each case loads afresh with just
        // that one id missing.
        settings.missingIds = {QString::fromLatin1(c.id)};
        ASSERT_NO_FATAL_FAILURE(LoadWith(settings));
        if (c.when == AfterPress) {
            Press(QString::fromLatin1(PortalServer::kNipsCzynny[0]));
            // After the press every one of the five ids is present except the one left out.
            for (const QString& id : all)
                EXPECT_EQ(Present(id), id != QLatin1String(c.id)) << qPrintable(id);
        } else if (c.when == AfterMalformedPress) {
            Press(QString::fromLatin1(PortalServer::kNipBadCheckDigit));
            EXPECT_FALSE(Present(QStringLiteral("indicator_b-7")));
        } else {
            EXPECT_FALSE(Present(QString::fromLatin1(c.id)));
            // With "b-7" left out, "b-8" must still be found, and the other way round.
            const char* other = QLatin1String(c.id) == QLatin1String("b-7") ? "b-8" : "b-7";
            EXPECT_TRUE(Present(QString::fromLatin1(other)));
        }
    }
}

// A page whose button keeps the renderer busy for 1.5 s, as a hung renderer would.
CannedResponse HangingPage()
{
    // The button's handler busy-loops for 1.5 s on the renderer, so a page call made meanwhile
    // gets no answer until the loop ends; "field" starts with the value "abc".
    CannedResponse page;
    page.contentType = "text/html; charset=utf-8";
    page.body = "<!DOCTYPE html><title>busy</title><body>"
                "<button id='hang' onclick='var t = Date.now(); while (Date.now() - t < 1500) {}'>"
                "x</button><input id='field' value='abc'></body>";
    return page;
}

class StuckPageTest : public BrowserTest {
protected:
    // Replaces the base SetUp: the hanging page comes from this fixture's own LoopbackServer
    // instead of the portal.
    void SetUp() override
    {
        browser->SetCallTimeout(30000);
        server.setDefault(HangingPage());
        ASSERT_NO_FATAL_FAILURE(Load(server.url(QStringLiteral("/busy"))));
    }

    // The tests lower the call bound, so it goes back to 30 s for whatever runs next.
    void TearDown() override { browser->SetCallTimeout(30000); }

    LoopbackServer server;
};

TEST_F(StuckPageTest, APageCallGivesUpAtItsBound)
{
    const std::shared_ptr<WebElement> field = Element(QStringLiteral("field"));
    const std::shared_ptr<WebElement> hang = Element(QStringLiteral("hang"));
    // A 200 ms bound against the 1.5 s handler makes the Click give up with "did not answer".
    browser->SetCallTimeout(200);
    try {
        hang->Click();
        FAIL() << "the call should have given up";
    } catch (const EBrowserError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("did not answer"))) << qPrintable(e.Message());
    }
    // Once the renderer is free again, calls answer, and the late answer of the call
    // given up on goes nowhere.
    browser->SetCallTimeout(30000);
    // Under the 30 s bound the read waits out the handler and returns "abc".
    EXPECT_EQ(field->value(), Text("abc"));
}

TEST_F(StuckPageTest, TheRenderersEndFailsTheCallAtOnceAndANewLoadRecovers)
{
    const std::shared_ptr<WebElement> field = Element(QStringLiteral("field"));
    const std::shared_ptr<WebElement> hang = Element(QStringLiteral("hang"));
    const qint64 pid = browser->View()->page()->renderProcessPid();
    ASSERT_GT(pid, 0);
    // SIGKILL ends the renderer 100 ms into the Click; the call must fail with a message naming
    // the renderer, long before its 30 s bound.
    QTimer::singleShot(100, [pid] { ::kill(static_cast<pid_t>(pid), SIGKILL); });
    try {
        hang->Click();
        FAIL() << "the call should have failed";
    } catch (const EBrowserError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("renderer"))) << qPrintable(e.Message());
    }
    // After the renderer's end, handles and lookups throw and Busy is false; a fresh Load of the
    // portal page brings the browser back.
    EXPECT_THROW(field->value(), EBrowserError);
    EXPECT_THROW(browser->GetElementById(QStringLiteral("field")), EBrowserError);
    EXPECT_FALSE(browser->Busy());

    ASSERT_NO_FATAL_FAILURE(Load());
    EXPECT_EQ(Element(QStringLiteral("b-7"))->tabindex(), Text("100"));
}

// A browser of its own, in a window that is never shown (as when the check runs with
// its window minimised or not yet shown).
TEST(UnshownBrowser, WorksAndFailsCleanlyBeforeAndAfterItsLife)
{
    PortalServer portal;
    PortalSettings quick;
    quick.captionDelayMs = 0;
    portal.setSettings(quick);
    QWidget parent;
    auto browser = std::make_unique<QtWebBrowser>(&parent);

    // No page yet: there is no document to look into.
    EXPECT_FALSE(browser->Busy());
    EXPECT_THROW(browser->GetElementById(QStringLiteral("b-7")), EBrowserError);
    EXPECT_THROW(browser->ExecWB(OLECMDID_SELECTALL, 0), EBrowserError);

    browser->Navigate(portal.pageUrl(), navNoHistory);
    ASSERT_TRUE(WaitUntilIdle(*browser));
    const ElementLookup field = browser->GetElementById(QStringLiteral("b-7"));
    ASSERT_TRUE(field.Found());
    field.element->setValue(QString::fromLatin1(PortalServer::kNipsZwolniony[0]));
    browser->GetElementById(QStringLiteral("b-8")).element->Click();
    // Polls the caption until it holds the exempt verdict, going through a full check in a window
    // never shown.
    ASSERT_TRUE(WaitFor([&] {
        const ElementLookup caption = browser->GetElementById(QStringLiteral("caption2_b-3"));
        return caption.Found() && caption.element->innerText() == PortalServer::kVerdictZwolniony;
    }));

    // A handle that outlives its browser raises instead of reaching a dead view.
    browser.reset();
    EXPECT_THROW(field.element->value(), EBrowserError);
    EXPECT_TRUE(parent.findChildren<QWebEngineView*>().isEmpty());
}

// The window holding the browser goes away while a page call waits (something run
// during the wait closed it): the call ends with an error instead of touching freed state.
TEST(ClosedBrowser, APageCallUnderWayEndsWithAnError)
{
    LoopbackServer server;
    server.setDefault(HangingPage());
    auto parent = std::make_unique<QWidget>();
    auto browser = std::make_unique<QtWebBrowser>(parent.get());
    QtWebBrowser* calledBrowser = browser.get();
    // Resets the browser and then its parent 100 ms later, from inside the event loop a waiting
    // page call runs.
    const auto closeSoon = [&] {
        QTimer::singleShot(100, [&] {
            browser.reset();
            parent.reset();
        });
    };
    browser->Navigate(server.url(QStringLiteral("/busy")), navNoHistory);
    ASSERT_TRUE(WaitUntilIdle(*browser));
    ElementLookup hang = browser->GetElementById(QStringLiteral("hang"));
    ASSERT_TRUE(hang.Found());

    // A look-up while no element is held: nothing but the call keeps the browser's
    // state alive.
    browser->SetCallTimeout(100);
    // The Click gives up after 100 ms and leaves the handler running for the rest of its 1.5 s, so
    // the lookup below is still waiting when the timer fires.
    EXPECT_THROW(hang.element->Click(), EBrowserError);  // the renderer stays busy
    browser->SetCallTimeout(30000);
    hang.element.reset();
    closeSoon();
    // calledBrowser keeps the address after browser is reset; the lookup made through it must end
    // with EBrowserError, and the reset must have happened during the call.
    EXPECT_THROW(calledBrowser->GetElementById(QStringLiteral("field")), EBrowserError);
    EXPECT_EQ(browser, nullptr);
}

TEST(ClosedBrowser, AnElementCallUnderWayEndsWithAnError)
{
    LoopbackServer server;
    server.setDefault(HangingPage());
    auto parent = std::make_unique<QWidget>();
    std::unique_ptr<WebBrowser> browser = CreateEmbeddedBrowser(parent.get());
    browser->Navigate(server.url(QStringLiteral("/busy")), navNoHistory);
    ASSERT_TRUE(WaitUntilIdle(*browser));
    const ElementLookup hang = browser->GetElementById(QStringLiteral("hang"));
    ASSERT_TRUE(hang.Found());

    // Closes the browser and its parent 100 ms into the Click, while the handler still keeps the
    // renderer busy.
    QTimer::singleShot(100, [&] {
        browser.reset();
        parent.reset();
    });
    EXPECT_THROW(hang.element->Click(), EBrowserError);
    EXPECT_EQ(browser, nullptr);
    // After the browser is gone the handle still throws instead of reaching the freed view.
    EXPECT_THROW(hang.element->value(), EBrowserError);
}

}  // namespace
