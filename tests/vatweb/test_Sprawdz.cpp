// One NIP through the page, on the scripted fake page and the fake clock: every way a
// check ends, the trace and look-ups of a check that succeeds, the silent check and the
// memo's colour.

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTimer>

#include <functional>

#include "support/RecordingUi.h"
#include "vatweb/CheckWindow.h"
#include "vatweb/FakePortal.h"

namespace {

// Ten digits that pass the checksum, so every ending built on it gets past the local tests and
// reaches the page; the two malformed endings use their own numbers.
const QString kNip = QStringLiteral("1234563218");

// A window on the fake portal, its trace shown.
struct Check {
    // Members are built in declaration order, so ui exists before this body runs; the raw page
    // pointer is kept before the browser moves into the window, which then owns it, and the portal
    // is set up on that page before the window is made.
    Check()
    {
        auto browser = std::make_unique<FakeBrowser>();
        page = browser.get();
        portal = std::make_unique<FakePortal>(*page);
        window = std::make_unique<CheckWindow>(std::move(browser));
        // The trace is turned on before any check because every test reads it back through
        // Trace().
        window->sb_TraceClick();
        window->BladStrony = true;  // as a fresh window has it
    }
    // A busy browser or a long wait: each message pump takes a second.
    void SlowPumps()
    {
        // Moves the fake clock one second per pump, so a wait that keeps pumping while the browser
        // stays busy soon passes 15 seconds on that clock and gives up with a "web.busy > 15 sek"
        // trace line.
        ui.onProcessMessages = [this] { ui.now = ui.now.addSecs(1); };
    }
    // Runs `action` when the page is called with `call` (the first call that starts so),
    // before the call has its effect.
    void On(const QString& call, std::function<void()> action)
    {
        // Replaces any earlier onCall hook, so only the last On before a check takes effect; done
        // is captured mutable so the action runs on the first matching call only, and the match is
        // by prefix, so "b-8.Click" matches any call text that begins with it.
        page->onCall = [call, action, done = false](const QString& c) mutable {
            if (!done && c.startsWith(call)) {
                done = true;
                action();
            }
        };
    }

    // Holds the fake clock that SlowPumps moves, and records the sleeps and message boxes that the
    // tests compare.
    RecordingUi ui;
    FakeBrowser* page = nullptr;
    std::unique_ptr<FakePortal> portal;
    std::unique_ptr<CheckWindow> window;
};

// The trace lines the check writes itself: without the opening lines and the lines that
// the look-up, the busy wait and the end of the trace write.
QStringList OwnTraceLines(const QStringList& trace)
{
    // Matched by prefix: "Find \"b-8\" [Sprawdź]" is dropped while verdict lines such as "*Czynny"
    // stay, because "* error" needs a space after the star.
    static const QStringList others{"---", "Start: ", "NIP:", "Find \"", "Id[", "Not find", "* error", ".end: ",
                                    "web.busy > 15 sek"};
    QStringList own;
    for (const QString& line : trace) {
        if (std::none_of(others.begin(), others.end(), [&](const QString& p) { return line.startsWith(p); }))
            own << line;
    }
    return own;
}

// How often the check itself ended its trace: every ".end: " line but those of the
// look-ups that reported a missing element and of the busy waits that gave up.
qsizetype OwnTraceEnds(const QStringList& trace)
{
    const auto count = [&](const QString& prefix) {
        return std::count_if(trace.begin(), trace.end(), [&](const QString& l) { return l.startsWith(prefix); });
    };
    // Example: when the check button is missing, the look-up writes a "Not find" line and an
    // ".end: " line of its own, giving 1 - 1 = 0, as that ending expects; a check that ends its
    // trace itself adds one more.
    return count(QStringLiteral(".end: ")) - count(QStringLiteral("Not find")) - count(QStringLiteral("web.busy"));
}

// One way a check can end: setUp shapes a fresh Check before Sprawdz runs, and the other fields
// are what that run must leave behind: own trace lines, the BladStrony flag, own trace ends, the
// returned code and the Memo's last line.
struct Ending {
    const char* name;
    QString nip;
    std::function<void(Check&)> setUp;
    QStringList ownTrace;
    // Check sets BladStrony to true beforehand, so an expected false means the check itself
    // cleared it.
    bool bladStrony;
    int ownTraceEnds;
    int result;
    QString memoLastLine;  // empty: Memo as it was
};

// The last Memo line of a fresh window; it is expected whenever an ending leaves the Memo as it
// was.
const QString kLastInstruction =
    QStringLiteral("2) Dopiero jeżeli sprawdzenie NIPu się tutaj powiedzie, można spradzać NIP seryjnie w programie");

// Built anew on each call, so each test gets its own closures; the order only sets the order of
// the SCOPED_TRACE reports.
std::vector<Ending> Endings()
{
    // Looks an element up by its id on the check's fake page.
    const auto element = [](Check& c, const char* id) { return c.page->Get(QString::fromLatin1(id)); };
    return {
        {"digits not 10", QStringLiteral("123-456-321"), [](Check&) {}, {"Len(NIP)<>10"}, false, 1, -3,
         QStringLiteral("Numer NIP: 123-456-321 - ma niepoprawną długość")},
        {"checksum", QStringLiteral("123-456-32-19"), [](Check&) {}, {"Błędna budowa NIP"}, false, 1, -3,
         QStringLiteral("Numer NIP: 123-456-32-19 - jest nieprawidłowy")},
        {"browser busy 15 s at the start", kNip,
         [](Check& c) {
             // With SlowPumps the busy wait at the start runs out on the fake clock before any
             // element is looked up, so no own trace lines or ends remain and the code is -4.
             c.page->busyPolls = -1;
             c.SlowPumps();
         },
         {}, false, 0, -4, {}},
        {"stop while the browser is busy", kNip,
         [](Check& c) {
             // No SlowPumps here: the clock stands still, so the wait ends only on Przerwij, which
             // is set before the check starts; the result is again -4 with no own trace.
             c.page->busyPolls = -1;
             c.window->Przerwij = true;
         },
         {}, false, 0, -4, {}},
        {"browser busy 15 s after the press", kNip,
         [](Check& c) {
             // The browser turns busy only once the check button is clicked, and by then the Memo
             // already ends in "Czekaj... ".
             c.On(QStringLiteral("b-8.Click"), [&c] { c.page->busyPolls = -1; });
             c.SlowPumps();
         },
         {}, false, 0, -4, QStringLiteral("Czekaj... ")},
        {"check button missing", kNip, [](Check& c) { c.page->Remove(QStringLiteral("b-8")); }, {}, true, 0, -4, {}},
        {"check button missing at the press", kNip,
         [](Check& c) { c.On(QStringLiteral("b-7.setValue"), [&c] { c.page->Remove(QStringLiteral("b-8")); }); },
         {}, true, 0, -4, {}},
        {"earlier result cleared", kNip,
         [&](Check& c) {
             // Leaves an earlier result on the page and another number in the field, so the check
             // must first clear the form through b-9 (the "b-9.click tix=100" trace line) before
             // it enters kNip.
             c.portal->ShowResult();
             element(c, "b-7")->text = QStringLiteral("9876543210");
         },
         {"b-8.tix=-1", "b-9.click tix=100", "*Czynny"}, false, 1, 1, kDataSprawdzenia},
        {"clear button missing", kNip, [&](Check& c) { element(c, "b-8")->tabIndex = QStringLiteral("-1"); },
         {"b-8.tix=-1", "b-8.tix=-1"}, true, 1, -4, {}},
        {"clear button not ready", kNip,
         [&](Check& c) {
             c.portal->ShowResult();
             // A clear button with tabIndex "0" counts as not ready, so b-8 stays at -1 and the
             // check ends with BladStrony set.
             element(c, "b-9")->tabIndex = QStringLiteral("0");
         },
         {"b-8.tix=-1", "b-8.tix=-1"}, true, 1, -4, {}},
        {"check button still not ready", kNip,
         [&](Check& c) {
             c.portal->ShowResult();
             // Clicking b-9 now does nothing, so b-8 still has tabIndex -1 after the click and the
             // check gives up.
             element(c, "b-9")->onClick = nullptr;
         },
         {"b-8.tix=-1", "b-9.click tix=100", "b-8.tix=-1"}, true, 1, -4, {}},
        {"clear button click fails", kNip,
         [&](Check& c) {
             c.portal->ShowResult();
             // Calls listed in failing fail on the fake page; here the clear click fails, traced
             // as "- nieudanie".
             c.page->failing << QStringLiteral("b-9.Click");
         },
         {"b-8.tix=-1", "b-9.click tix=100", "- nieudanie", "b-8.tix=-1"}, true, 1, -4, {}},
        {"NIP field missing", kNip, [](Check& c) { c.page->Remove(QStringLiteral("b-7")); }, {}, true, 0, -4, {}},
        {"NIP field not ready", kNip, [&](Check& c) { element(c, "b-7")->tabIndex = QStringLiteral("-1"); },
         {"b-7.tix=-1"}, true, 1, -4, {}},
        {"number not taken", kNip, [&](Check& c) { element(c, "b-7")->maxLength = 5; },
         {"Nie udało się wpisać NIPu ?"}, true, 1, -4, {}},
        {"error in the NIP entry", kNip, [](Check& c) { c.page->failing << QStringLiteral("b-7.setValue"); },
         {"Exception b-7"}, true, 1, -4, QStringLiteral("Exception \"b-7\"")},
        {"check button not ready to press", kNip,
         [&](Check& c) {
             // Once the number is entered, b-8 turns to tabIndex "0", so the check meets a button
             // it may not press and traces "! b-8.tabindex=0".
             c.On(QStringLiteral("b-7.setValue"), [&c, element] { element(c, "b-8")->tabIndex = QStringLiteral("0"); });
         },
         {"! b-8.tabindex=0"}, true, 1, -4, QStringLiteral("Czekaj... ")},
        {"NIP field missing after the press", kNip,
         [](Check& c) { c.On(QStringLiteral("b-8.Click"), [&c] { c.page->Remove(QStringLiteral("b-7")); }); },
         {}, true, 1, -4, QStringLiteral("Czekaj... ")},
        {"number lost after the press", kNip,
         [&](Check& c) { c.On(QStringLiteral("b-8.Click"), [&c, element] { element(c, "b-7")->text = QString(); }); },
         {"Zagubiony NIP?="}, true, 1, -4, QStringLiteral("Czekaj... ")},
        {"indicator Niepoprawny", kNip, [](Check& c) { c.portal->rejected << kNip; },
         {"iB-7=Niepoprawny NIP"}, false, 1, -3, QStringLiteral("Błąd NIP?=Niepoprawny NIP")},
        {"no result form", kNip, [&](Check& c) { element(c, "b-8")->onClick = nullptr; }, {"not find"}, true, 1, -4,
         QStringLiteral("Czekaj... ")},
        {"result caption missing", kNip,
         [](Check& c) { c.On(QStringLiteral("GetElementById caption2_b-3"), [&c] { c.page->Remove(QStringLiteral("caption2_b-3")); }); },
         {}, true, 0, -4, QStringLiteral("Czekaj... ")},
        {"active VAT payer", kNip, [](Check&) {}, {"*Czynny"}, false, 1, 1, kDataSprawdzenia},
        {"exempt", kNip, [](Check& c) { c.portal->verdict = kZwolniony; }, {"*Zwolniony"}, false, 1, -2,
         kDataSprawdzenia},
        {"not registered", kNip, [](Check& c) { c.portal->verdict = kNiezarejestrowany; }, {"*Nie zarejestrowany."},
         false, 1, -1, kDataSprawdzenia},
        {"unrecognised verdict", kNip,
         [](Check& c) { c.portal->verdict = QStringLiteral("Usługa jest chwilowo niedostępna, prosimy spróbować później"); },
         {"*Nieokreślony:Usługa jest chwilowo niedostępna, prosimy spróbować później"}, false, 1, -4,
         kDataSprawdzenia},
        {"caption short ed_for times", kNip, [](Check& c) { c.portal->verdict = QString(50, QLatin1Char('x')); },
         {"No message"}, true, 1, -4, QStringLiteral("Czekaj... ")},
        {"stop during the verdict read", kNip,
         [](Check& c) {
             // A caption shorter than 51 characters makes the check read it again; Przerwij, set
             // on the first read, ends that loop with -4 and leaves BladStrony false.
             c.portal->verdict = QStringLiteral("Trwa sprawdzanie");
             c.On(QStringLiteral("caption2_b-3.innerText"), [&c] { c.window->Przerwij = true; });
         },
         {}, false, 1, -4, QStringLiteral("Czekaj... ")},
        {"error in the closing click", kNip,
         [](Check& c) { c.On(QStringLiteral("b-b.innerText"), [&c] { c.page->failing << QStringLiteral("b-9.Click"); }); },
         {"*Czynny", "blok Except", "b-9.Click failed"}, true, 1, -4, kDataSprawdzenia},
        {"error outside the inner guards", kNip, [](Check& c) { c.page->failing << QStringLiteral("b-8.tabindex"); },
         {"blok Except", "b-8.tabindex failed"}, true, 1, -4, {}},
    };
}

// Runs each ending, not silent, on its own fresh Check and compares the code, the own trace,
// BladStrony, the own trace ends and the Memo's last line; the full trace is printed when the own
// lines differ.
TEST(Sprawdz, EveryWayACheckEnds)
{
    for (const Ending& e : Endings()) {
        SCOPED_TRACE(e.name);
        Check c;
        e.setUp(c);
        const int result = c.window->Sprawdz(e.nip, false);
        const QStringList trace = c.window->Trace();
        EXPECT_EQ(result, e.result);
        EXPECT_EQ(OwnTraceLines(trace), e.ownTrace) << trace.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(c.window->BladStrony, e.bladStrony);
        EXPECT_EQ(OwnTraceEnds(trace), e.ownTraceEnds);
        EXPECT_EQ(MemoLines(c.window->Memo).last(), e.memoLastLine.isEmpty() ? kLastInstruction : e.memoLastLine);
    }
}

// What one check left behind.
struct Outcome {
    int result = 0;
    QString memoBefore, memoAfter;
    QStringList trace, calls;
    std::vector<int> sleeps;
    std::vector<RecordedBox> boxes;
};

// Makes a fresh Check for each run, so the loud and the silent run of one ending start from the
// same page, clock and Memo; the Memo text is taken before and after Sprawdz.
Outcome RunCheck(const Ending& e, bool silent)
{
    Check c;
    e.setUp(c);
    Outcome o;
    o.memoBefore = c.window->Memo->toPlainText();
    o.result = c.window->Sprawdz(e.nip, silent);
    o.memoAfter = c.window->Memo->toPlainText();
    o.trace = c.window->Trace();
    o.calls = c.page->calls;
    o.sleeps = c.ui.sleeps;
    o.boxes = c.ui.boxes;
    return o;
}

TEST(Sprawdz, ASilentCheckWritesNothingIntoMemoAndShowsOnlyTheStatusNIPBoxes)
{
    for (const Ending& e : Endings()) {
        SCOPED_TRACE(e.name);
        const Outcome loud = RunCheck(e, false);
        const Outcome silent = RunCheck(e, true);

        EXPECT_EQ(silent.result, loud.result);
        // The silent Memo text is the same after the check as before it, while code, trace, sleeps
        // and page calls must match the loud run exactly.
        EXPECT_EQ(silent.memoAfter, silent.memoBefore);
        EXPECT_EQ(silent.trace, loud.trace);
        EXPECT_EQ(silent.sleeps, loud.sleeps);
        EXPECT_EQ(silent.calls, loud.calls);
        // The "StatusNIP" boxes come in both; the plain ones only when not silent.
        std::vector<QString> loudApp, silentApp;
        for (const auto& box : loud.boxes) {
            if (box.kind == RecordedBox::App)
                loudApp.push_back(box.text);
        }
        for (const auto& box : silent.boxes) {
            EXPECT_EQ(box.kind, RecordedBox::App);
            EXPECT_EQ(box.caption, QStringLiteral("StatusNIP"));
            silentApp.push_back(box.text);
        }
        EXPECT_EQ(silentApp, loudApp);
        // The loud run shows one other box for each StatusNIP box, so its box count is twice the
        // App count.
        EXPECT_EQ(loud.boxes.size(), 2 * loudApp.size());
    }
}

TEST(Sprawdz, AnActivePayerOnAPageThatAnswersAtOnce)
{
    Check c;
    c.window->Msg = QStringLiteral("earlier");
    // The prefix and separators are dropped, so only the ten digits reach the field, as the
    // setValue check below shows.
    EXPECT_EQ(c.window->Sprawdz(QStringLiteral("PL 123-456-32-18"), false), 1);

    // Every element look-up in order: b-8 and b-7 twice around the entry, then the indicator, the
    // clear button, the caption, the date line, and b-9 once more for the closing click.
    EXPECT_EQ(c.page->Lookups(),
              QStringList({"b-8", "b-7", "b-8", "b-7", "indicator_b-7", "b-9", "caption2_b-3", "b-b", "b-9"}));
    // The number went in as its digits, was pressed once and the form cleared at the end.
    EXPECT_EQ(c.page->CallsStartingWith(QStringLiteral("b-7.setValue")), QStringList{"b-7.setValue 1234563218"});
    EXPECT_EQ(c.page->CallsStartingWith(QStringLiteral("b-8.Click")).size(), 1);
    EXPECT_EQ(c.page->CallsStartingWith(QStringLiteral("b-9.Click")).size(), 1);
    // After the closing click the check button is back at tabIndex "100".
    EXPECT_EQ(c.page->Get(QStringLiteral("b-8"))->tabIndex, QStringLiteral("100"));

    const QStringList trace = c.window->Trace();
    // The trace opens with the separator, the start time on the fake clock and the digits of the
    // number.
    EXPECT_EQ(trace.mid(0, 3), QStringList({"---", "Start: 10:00:00", "NIP:1234563218"}));
    EXPECT_EQ(trace.last(), QStringLiteral(".end: 10:00:01/01:000"));
    EXPECT_EQ(trace.filter(QStringLiteral("Find ")),
              QStringList({"Find \"b-8\" [Sprawdź]", "Find \"b-7\" [NIP]", "Find \"b-8\" [Sprawdź]",
                           "Find \"b-7\" (weryfikacja)", "Find \"b-9\" [Wyczyść]", "Find \"caption2_b-3\" [Wynik]",
                           "Find \"b-b\" [Data]", "Find \"b-9\" [Wyczyść]"}));
    // The verdict line comes after the caption look-up and before the date-line look-up.
    EXPECT_LT(trace.indexOf(QStringLiteral("Find \"caption2_b-3\" [Wynik]")), trace.indexOf(QStringLiteral("*Czynny")));
    EXPECT_LT(trace.indexOf(QStringLiteral("*Czynny")), trace.indexOf(QStringLiteral("Find \"b-b\" [Data]")));

    // The verdict with its date line, joined by two carriage returns.
    EXPECT_EQ(c.window->Msg, kCzynny + QStringLiteral("\r\r") + kDataSprawdzenia);
    // The Memo holds the same three lines, with an empty one between the verdict and the date
    // line.
    EXPECT_EQ(MemoLines(c.window->Memo), QStringList({kCzynny, QString(), kDataSprawdzenia}));
    // Only the two loop pauses: before the verdict and after the closing click.
    EXPECT_EQ(c.ui.sleeps, std::vector<int>(20, 50));
    // A check that succeeds shows no message box and clears BladStrony.
    EXPECT_TRUE(c.ui.boxes.empty());
    EXPECT_FALSE(c.window->BladStrony);
}

// Example: 31 x's and the 19-character phrase make 50 characters, which is too short, so the
// caption is read 10 times and the check gives -4; one more x makes 51, and a single read gives 1.
// Length alone is not enough, since 51 x's give -4. The order in which the phrases are tried
// decides, not their place in the caption.
TEST(Sprawdz, CaptionNeedsMoreThanFiftyCharactersAndTheFirstPhraseWins)
{
    struct Case {
        QString caption;
        int result;
        int captionReads;
    } const cases[] = {
        {QString(31, QLatin1Char('x')) + QStringLiteral("podatnik VAT czynny"), -4, 10},  // 50 characters
        {QString(32, QLatin1Char('x')) + QStringLiteral("podatnik VAT czynny"), 1, 1},   // 51 characters
        {QString(51, QLatin1Char('x')), -4, 1},
        {kNiezarejestrowany + QStringLiteral(" / podatnik VAT czynny"), 1, 1},
        {kZwolniony + QStringLiteral(" (nie jest zarejestrowany)"), -2, 1},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.caption.toStdString());
        Check c;
        c.portal->verdict = k.caption;
        EXPECT_EQ(c.window->Sprawdz(kNip, false), k.result);
        EXPECT_EQ(c.page->CallsStartingWith(QStringLiteral("caption2_b-3.innerText")).size(), k.captionReads);
    }

    // A caption that grows after two short reads.
    Check c;
    // Once the caption is looked up, its reads return two short texts and then kCzynny, so the
    // third read ends the wait with 1.
    c.On(QStringLiteral("GetElementById caption2_b-3"), [&c] {
        c.page->Get(QStringLiteral("caption2_b-3"))->innerTexts = {QStringLiteral("..."), QStringLiteral("...."), kCzynny};
    });
    EXPECT_EQ(c.window->Sprawdz(kNip, false), 1);
    EXPECT_EQ(c.page->CallsStartingWith(QStringLiteral("caption2_b-3.innerText")).size(), 3);
    EXPECT_FALSE(c.window->BladStrony);
}

// Example with ed_for at 3: three misses, each a look-up of 4 tries for b-9, give 12 look-ups,
// three boxes and three "Find" lines, two of them marked "Ponownie".
TEST(Sprawdz, WaitsForTheResultFormEdForTimes)
{
    for (const int loops : {1, 3}) {
        Check c;
        c.window->ed_for->setValue(loops);
        // Pressing b-8 no longer brings up the result form, so every wait for b-9 misses.
        c.page->Get(QStringLiteral("b-8"))->onClick = nullptr;
        EXPECT_EQ(c.window->Sprawdz(kNip, true), -4);
        // Each miss is a full look-up of ed_for + 1 tries with its own report.
        EXPECT_EQ(c.page->Lookups().count(QStringLiteral("b-9")), loops * (loops + 1));
        EXPECT_EQ(c.ui.boxes.size(), static_cast<size_t>(loops));
        EXPECT_EQ(c.window->Trace().filter(QStringLiteral("Find \"b-9\"")).size(), loops);
        EXPECT_EQ(c.window->Trace().filter(QStringLiteral("Find \"b-9\" Ponownie")).size(), loops - 1);
    }
}

TEST(Sprawdz, ALostNumberIsCutFromTheField)
{
    Check c;
    // The field holds only 12345 after the press; the check traces it, writes 1111111111 over it,
    // focuses the field and sends ExecWB 17 and then 11, after which the clipboard holds that text
    // and the field is empty.
    c.On(QStringLiteral("b-8.Click"), [&c] { c.page->Get(QStringLiteral("b-7"))->text = QStringLiteral("12345"); });
    EXPECT_EQ(c.window->Sprawdz(kNip, false), -4);
    EXPECT_TRUE(c.window->Trace().contains(QStringLiteral("Zagubiony NIP?=12345")));
    const QStringList tail = c.page->calls.mid(c.page->calls.indexOf(QStringLiteral("b-7.setValue 1111111111")));
    EXPECT_EQ(tail.mid(0, 4),
              QStringList({"b-7.setValue 1111111111", "b-7.Focus", "ExecWB 17", "ExecWB 11"}));
    EXPECT_EQ(c.page->clipboard, QStringLiteral("1111111111"));
    EXPECT_EQ(c.page->Get(QStringLiteral("b-7"))->text, QString());
}

TEST(Sprawdz, ANumberThePageRefusesIsCutAndPausedOn)
{
    Check c;
    // A rejected number gives -3; the check cuts it from the field into the clipboard and pauses
    // once for 1000 without setting BladStrony.
    c.portal->rejected << kNip;
    EXPECT_EQ(c.window->Sprawdz(kNip, false), -3);
    EXPECT_EQ(c.page->clipboard, kNip);
    EXPECT_EQ(c.page->Get(QStringLiteral("b-7"))->text, QString());
    EXPECT_EQ(c.ui.sleeps, std::vector<int>{1000});  // the pause after the cut; no page error
    EXPECT_FALSE(c.window->BladStrony);
}

TEST(Sprawdz, AMissingDateLineKeepsTheVerdictAndPausesTwice)
{
    Check c;
    // The date line is removed once the caption is looked up, and ed_for is 1: Msg keeps only the
    // verdict and the code stays 1, but BladStrony is set and two 1000 pauses are taken.
    c.On(QStringLiteral("GetElementById caption2_b-3"), [&c] { c.page->Remove(QStringLiteral("b-b")); });
    c.window->ed_for->setValue(1);
    EXPECT_EQ(c.window->Sprawdz(kNip, true), 1);
    EXPECT_EQ(c.window->Msg, kCzynny);
    EXPECT_TRUE(c.window->BladStrony);
    EXPECT_EQ(std::count(c.ui.sleeps.begin(), c.ui.sleeps.end(), 1000), 2);
}

TEST(Sprawdz, SingleCheckColoursTheMemoByItsResult)
{
    struct Case {
        QString nip;
        QString verdict;
        QColor colour;
    } const cases[] = {
        {kNip, kCzynny, QColor(255, 251, 240)},
        {kNip, kZwolniony, QColor(255, 255, 0)},
        {kNip, kNiezarejestrowany, QColor(255, 0, 0)},
        {QStringLiteral("12345"), kCzynny, QColor(255, 0, 0)},
        {kNip, QString(60, QLatin1Char('x')), QColor(255, 0, 0)},
    };
    // One window serves every case: Przerwij is set before each click and must be cleared
    // afterwards, both buttons must be off during page calls and on again at the end, and the
    // Memo's base colour follows the result; a malformed number and an unrecognised verdict both
    // give red.
    Check c;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.verdict.toStdString());
        c.portal->verdict = k.verdict;
        c.window->Edit_NIP->setText(k.nip);
        c.window->Przerwij = true;
        bool buttonsOffDuringCheck = false;
        // Set anew for each case; it records the buttons' state at the latest page call, so it
        // stays false when the page is never called.
        c.page->onCall = [&](const QString&) {
            buttonsOffDuringCheck = !c.window->Button_Sprawdz->isEnabled() && !c.window->Button_Lista->isEnabled();
        };
        c.window->Button_Sprawdz->click();
        EXPECT_EQ(c.window->Memo->palette().color(QPalette::Base), k.colour);
        EXPECT_FALSE(c.window->Przerwij);
        EXPECT_TRUE(c.window->Button_Sprawdz->isEnabled());
        EXPECT_TRUE(c.window->Button_Lista->isEnabled());
        EXPECT_EQ(buttonsOffDuringCheck, k.nip == kNip);  // a malformed number never reaches the page
    }
}

TEST(Sprawdz, ACloseRequestDuringASingleCheckIsNotRefused)
{
    Check c;
    c.window->Edit_NIP->setText(kNip);
    bool closedDuringCheck = false;
    c.On(QStringLiteral("b-8.Click"), [&c, &closedDuringCheck] {
        c.window->close();
        closedDuringCheck = !c.window->isVisible();
    });
    // Queued with a zero timeout, so the click runs inside exec's event loop; the close request
    // during b-8.Click hides the window at once, yet the check still makes its closing click and
    // colours the Memo as for an active payer.
    QTimer::singleShot(0, c.window.get(), [&c] { c.window->Button_Sprawdz->click(); });
    c.window->exec();
    // The window went away at once; the check still ran to its end before exec returned.
    EXPECT_TRUE(closedDuringCheck);
    EXPECT_EQ(c.page->CallsStartingWith(QStringLiteral("b-9.Click")).size(), 1);
    EXPECT_EQ(c.window->Memo->palette().color(QPalette::Base), QColor(255, 251, 240));
}

}  // namespace
