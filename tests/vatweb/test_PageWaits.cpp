// The waits, the element look-up and the trace of a check, on the fake browser and the
// fake clock.

#include <gtest/gtest.h>

#include "support/RecordingUi.h"
#include "vatweb/CheckWindow.h"

namespace {

class PageWaits : public ::testing::Test {
protected:
    PageWaits() { Fresh(); }

    // A new window on an empty page, its trace shown, a check started now.
    void Fresh()
    {
        auto browser = std::make_unique<FakeBrowser>();
        page = browser.get();
        window = std::make_unique<CheckWindow>(std::move(browser));
        window->sb_TraceClick();
        window->CheckStart = ui.now;
        window->BladStrony = false;
        ui.boxes.clear();
        ui.sleeps.clear();
        ui.pumps = 0;
    }

    // Milliseconds of the fake clock since the check started.
    qint64 Elapsed() const { return window->CheckStart.msecsTo(ui.now); }
    std::vector<int> SleepsOf(int ms) const
    {
        std::vector<int> out;
        for (int s : ui.sleeps) {
            if (s == ms)
                out.push_back(s);
        }
        return out;
    }

    RecordingUi ui;
    FakeBrowser* page = nullptr;
    std::unique_ptr<CheckWindow> window;
};

TEST_F(PageWaits, FindsAnElementThatAppearsOnTheThirdLookup)
{
    const auto button = page->Add(QStringLiteral("b-8"));
    button->missesBeforeFound = 2;
    std::shared_ptr<WebElement> element;

    ASSERT_TRUE(window->ZnajdzPole(element, QStringLiteral("b-8"), QStringLiteral("[Sprawdź]"), false));
    EXPECT_EQ(element, button);
    EXPECT_EQ(window->Trace(), QStringList({QStringLiteral("Find \"b-8\" [Sprawdź]"), QStringLiteral("Id[b-8].is:Null"),
                                            QStringLiteral("Id[b-8].is:Null")}));
    EXPECT_EQ(page->Lookups().size(), 3);
    EXPECT_FALSE(window->BladStrony);
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_EQ(Elapsed(), 2 * 500);  // two pauses of 10 x 50 ms
}

TEST_F(PageWaits, ReportsAnElementThatStaysMissing)
{
    for (const bool silent : {false, true}) {
        SCOPED_TRACE(silent ? "silent" : "not silent");
        Fresh();
        window->CheckSilent = silent;
        std::vector<qint64> lookupTimes;
        page->onCall = [&](const QString& call) {
            if (call.startsWith(QStringLiteral("GetElementById")))
                lookupTimes.push_back(Elapsed());
        };
        std::shared_ptr<WebElement> element;

        EXPECT_FALSE(window->ZnajdzPole(element, QStringLiteral("b-9"), QStringLiteral("[Wyczyść]"), false));

        EXPECT_EQ(element, nullptr);
        // ed_for + 1 look-ups, half a second apart.
        ASSERT_EQ(lookupTimes.size(), 11u);
        for (size_t i = 0; i < lookupTimes.size(); ++i)
            EXPECT_EQ(lookupTimes[i], static_cast<qint64>(i) * 500);
        const QString text = QStringLiteral("Nie odnaleziono pola \"b-9\"");
        ASSERT_EQ(ui.boxes.size(), silent ? 1u : 2u);
        if (!silent) {
            EXPECT_EQ(ui.boxes[0].kind, RecordedBox::Plain);
            EXPECT_EQ(ui.boxes[0].text, text);
        }
        EXPECT_EQ(ui.boxes.back().kind, RecordedBox::App);
        EXPECT_EQ(ui.boxes.back().text, text);
        EXPECT_EQ(ui.boxes.back().caption, QStringLiteral("StatusNIP"));
        EXPECT_EQ(ui.boxes.back().flags, 0);

        QStringList expected{QStringLiteral("Find \"b-9\" [Wyczyść]")};
        for (int i = 0; i < 11; ++i)
            expected << QStringLiteral("Id[b-9].is:Null");
        expected << QStringLiteral("Not find") << QStringLiteral("* error") 
                 << QStringLiteral(".end: ") + window->CheckStart.addMSecs(5500).toString(QStringLiteral("HH:mm:ss")) +
                        QStringLiteral("/05:500");
        EXPECT_EQ(window->Trace(), expected);
        EXPECT_TRUE(window->BladStrony);
        // 11 pauses of 10 x 50 ms, then the one pause after the error.
        EXPECT_EQ(ui.sleeps.size(), 111u);
        EXPECT_EQ(ui.sleeps.back(), 1000);
        EXPECT_EQ(SleepsOf(1000).size(), 1u);
    }
}

TEST_F(PageWaits, AProbeLooksOnceAndReportsNothing)
{
    std::shared_ptr<WebElement> element;
    EXPECT_FALSE(window->ZnajdzPole(element, QStringLiteral("b-9"), QString(), true));
    EXPECT_EQ(page->Lookups(), QStringList{QStringLiteral("b-9")});
    EXPECT_TRUE(window->Trace().isEmpty());
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_TRUE(ui.sleeps.empty());
    EXPECT_FALSE(window->BladStrony);

    page->Add(QStringLiteral("b-9"));
    EXPECT_TRUE(window->ZnajdzPole(element, QStringLiteral("b-9"), QString(), true));
    EXPECT_NE(element, nullptr);
}

TEST_F(PageWaits, LookupBoundFollowsTheLoopCount)
{
    struct Case {
        const char* typed;   // ed_for as it stands in the field
        int lookups;
        std::vector<int> sleeps;
    } const cases[] = {
        {"1", 2, {50, 50, 1000}},
        {"0", 1, {1000}},    // typed and not yet confirmed: no pause at all
        {"-3", 1, {1000}},
        {"x", 2, {50, 50, 1000}},  // no number: the minimum, 1
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        page->calls.clear();
        ui.sleeps.clear();
        TypeInto(window->ed_for, QString::fromLatin1(c.typed));
        std::shared_ptr<WebElement> element;
        EXPECT_FALSE(window->ZnajdzPole(element, QStringLiteral("b-7"), QStringLiteral("[NIP]"), false));
        EXPECT_EQ(page->Lookups().size(), c.lookups);
        EXPECT_EQ(ui.sleeps, c.sleeps);
    }
}

TEST_F(PageWaits, AStopEndsTheLookupAfterTheCurrentPause)
{
    int lookups = 0;
    page->onCall = [&](const QString& call) {
        if (call.startsWith(QStringLiteral("GetElementById")) && ++lookups == 3)
            window->Button_breakClick();
    };
    std::shared_ptr<WebElement> element;
    EXPECT_FALSE(window->ZnajdzPole(element, QStringLiteral("b-8"), QStringLiteral("[Sprawdź]"), false));
    EXPECT_EQ(lookups, 3);
    EXPECT_EQ(Elapsed(), 3 * 500 + 1000);  // the third pause is served whole; then the error pause
    EXPECT_EQ(ui.boxes.size(), 2u);
    EXPECT_TRUE(window->Trace().contains(QStringLiteral("Not find")));
}

TEST_F(PageWaits, TheDeadlineIsTestedAfterEachPause)
{
    window->ed_for->setValue(100);

    // 100 pauses of 500 ms: the one pause of 50 s is served whole before the deadline
    // of 30 s is seen.
    window->ed_Delay->setValue(500);
    std::shared_ptr<WebElement> element;
    EXPECT_FALSE(window->ZnajdzPole(element, QStringLiteral("b-8"), QStringLiteral("[Sprawdź]"), false));
    EXPECT_EQ(page->Lookups().size(), 1);
    EXPECT_EQ(Elapsed(), 50000 + 1000);

    // Pauses of 5 s: the seventh ends at 35 s, past the deadline.
    page->calls.clear();
    window->CheckStart = ui.now;
    window->ed_Delay->setValue(50);
    EXPECT_FALSE(window->ZnajdzPole(element, QStringLiteral("b-8"), QStringLiteral("[Sprawdź]"), false));
    EXPECT_EQ(page->Lookups().size(), 7);
}

TEST_F(PageWaits, BusyWaitGivesUpAfterFifteenSecondsOrOnAStop)
{
    // Idle at once: no messages handled.
    EXPECT_FALSE(window->CzekajNaPrzegladarke());
    EXPECT_EQ(ui.pumps, 0);

    // Busy for three polls: one pump per busy poll, no sleep.
    page->busyPolls = 3;
    EXPECT_FALSE(window->CzekajNaPrzegladarke());
    EXPECT_EQ(ui.pumps, 3);
    EXPECT_TRUE(ui.sleeps.empty());
    EXPECT_TRUE(window->Trace().isEmpty());

    // Busy for ever, each pump taking a second: gives up once past 15 s.
    page->busyPolls = -1;
    ui.pumps = 0;
    ui.onProcessMessages = [&] { ui.now = ui.now.addSecs(1); };
    EXPECT_TRUE(window->CzekajNaPrzegladarke());
    EXPECT_EQ(ui.pumps, 16);
    EXPECT_EQ(window->Trace(), QStringList({QStringLiteral("web.busy > 15 sek"), QStringLiteral(".end: 10:00:16/16:000")}));
    EXPECT_TRUE(ui.sleeps.empty());  // no page error: no pause

    // A stop request ends the wait at the next poll with the same line.
    ui.onProcessMessages = [&] { window->Przerwij = true; };
    ui.pumps = 0;
    EXPECT_TRUE(window->CzekajNaPrzegladarke());
    EXPECT_EQ(ui.pumps, 1);
    EXPECT_EQ(window->Trace().at(2), QStringLiteral("web.busy > 15 sek"));
}

TEST_F(PageWaits, EndOfTraceShowsSecondsAndMillisecondsAndPausesAfterAnError)
{
    ui.now = window->CheckStart.addMSecs(75250);
    window->KoniecSladuPL();
    EXPECT_EQ(window->Trace(), QStringList{QStringLiteral(".end: 10:01:15/15:250")});
    EXPECT_TRUE(ui.sleeps.empty());

    window->BladStrony = true;
    window->sb_AfterError->setValue(700);
    window->KoniecSladuPL();
    EXPECT_EQ(window->Trace().mid(1), QStringList({QStringLiteral("* error"), QStringLiteral(".end: 10:01:15/15:250")}));
    EXPECT_EQ(ui.sleeps, std::vector<int>{700});
    // The pauses after a page error block: no window message is handled meanwhile.
    window->Przerwa();
    EXPECT_EQ(ui.sleeps, std::vector<int>({700, 700}));
    EXPECT_EQ(ui.pumps, 0);
    ui.sleeps = {700};

    // With the trace hidden nothing is written, and the pause still follows an error.
    window->sb_TraceClick();
    const QStringList before = MemoLines(window->MemoTrace);
    window->KoniecSladuPL();
    window->SladPL(QStringLiteral("hidden"));
    EXPECT_EQ(MemoLines(window->MemoTrace), before);
    EXPECT_EQ(ui.sleeps, std::vector<int>({700, 700}));
    window->BladStrony = false;
    window->KoniecSladuPL();
    EXPECT_EQ(ui.sleeps.size(), 2u);
}

TEST_F(PageWaits, LoopPauseReadsItsSettingsAtEachUse)
{
    window->ed_for->setValue(3);
    window->ed_Delay->setValue(20);
    ui.onSleep = [&](int) { window->ed_Delay->setValue(30); };
    window->CzekajPetla();
    EXPECT_EQ(ui.sleeps, std::vector<int>({20, 30, 30}));
    EXPECT_EQ(ui.pumps, 3);

    ui.sleeps.clear();
    TypeInto(window->ed_for, QStringLiteral("0"));
    window->CzekajPetla();
    EXPECT_TRUE(ui.sleeps.empty());
}

}  // namespace
