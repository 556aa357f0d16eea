// The time per NIP of a list check in the VAT status window against the local portal
// page (answering at once), next to the pauses the check itself must make for the same
// settings: the loop pause before the verdict is read and the one after the closing click,
// each ed_for x ed_Delay milliseconds. And the time of a run over a long list whose lines
// are all marked already, which touches no page: what walking the list itself costs.
//
//     QTWEBENGINE_DISABLE_SANDBOX=1 build/bench/vatweb/bench_ListaNIP

#include <benchmark/benchmark.h>

#include <QFile>
#include <QLineEdit>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

#include "common/Memo.h"
#include "platform/Application.h"
#include "support/FakeBrowser.h"
#include "support/PortalServer.h"
#include "support/RecordingUi.h"
#include "vatweb/SpinEdit.h"
#include "vatweb/ZizeZERplWEB.h"

namespace {

// Ten well-formed numbers of every verdict the page gives.
const QStringList kList{"5260001252", "5210007301", "1234563218", "9510002008", "9510002014",
                        "5830004567", "8570001118", "8570001124", "1111111111", "5260001252"};

// Where the time goes: page calls, handling window messages and sleeping.
struct Spent {
    qint64 pageNs = 0, pumpNs = 0, sleepNs = 0;
    int pageCalls = 0;
};
Spent spent;

template <class Fn>
auto Timed(qint64& total, Fn&& fn)
{
    QElapsedTimer timer;
    timer.start();
    struct Add {
        qint64& total;
        QElapsedTimer& timer;
        ~Add() { total += timer.nsecsElapsed(); }
    } add{total, timer};
    return fn();
}

template <class Fn>
auto Call(Fn&& fn)
{
    ++spent.pageCalls;
    return Timed(spent.pageNs, std::forward<Fn>(fn));
}

class TimedElement : public WebElement {
public:
    explicit TimedElement(std::shared_ptr<WebElement> inner) : inner_(std::move(inner)) {}
    std::optional<QString> tabindex() override { return Call([&] { return inner_->tabindex(); }); }
    std::optional<QString> value() override { return Call([&] { return inner_->value(); }); }
    void setValue(const QString& text) override { Call([&] { inner_->setValue(text); }); }
    std::optional<QString> Title() override { return Call([&] { return inner_->Title(); }); }
    std::optional<QString> innerText() override { return Call([&] { return inner_->innerText(); }); }
    void Focus() override { Call([&] { inner_->Focus(); }); }
    void Click() override { Call([&] { inner_->Click(); }); }

private:
    std::shared_ptr<WebElement> inner_;
};

class TimedBrowser : public WebBrowser {
public:
    explicit TimedBrowser(std::unique_ptr<WebBrowser> inner) : inner_(std::move(inner)) {}
    QWidget* Widget() override { return inner_->Widget(); }
    void Navigate(const QString& url, int flags) override { inner_->Navigate(url, flags); }
    bool Busy() override { return Call([&] { return inner_->Busy(); }); }
    void ExecWB(int command, int option) override { Call([&] { inner_->ExecWB(command, option); }); }
    ElementLookup GetElementById(const QString& id) override
    {
        ElementLookup found = Call([&] { return inner_->GetElementById(id); });
        if (found.element)
            found.element = std::make_shared<TimedElement>(found.element);
        return found;
    }

private:
    std::unique_ptr<WebBrowser> inner_;
};

class TimedUi : public RecordingUi {
public:
    TimedUi() : RecordingUi(false) {}
    void ProcessMessages() override { Timed(spent.pumpNs, [&] { RecordingUi::ProcessMessages(); }); }
    void Sleep(int ms) override { Timed(spent.sleepNs, [&] { RecordingUi::Sleep(ms); }); }
};

struct Fixture {
    PortalServer portal{[] {
        PortalSettings settings;
        settings.captionDelayMs = 0;
        return settings;
    }()};
    TimedUi ui;
    TForm_CheckNIPpl window{nullptr, std::make_unique<TimedBrowser>(CreateEmbeddedBrowser(nullptr))};
    Fixture()
    {
        window.show();
        window.ed_WWW->setText(portal.pageUrl());
        window.OtworzStrone();
        QElapsedTimer elapsed;
        elapsed.start();
        while (window.WebBrowser1->Busy() && elapsed.elapsed() < 15000) {
            QEventLoop loop;
            QTimer::singleShot(1, &loop, &QEventLoop::quit);
            loop.exec();
        }
    }
};

// Made on first use, after the application object, and gone before it (in main()).
std::unique_ptr<Fixture> shared;

// Arguments: ed_for, ed_Delay.
void BM_ListCheckPerNip(benchmark::State& state)
{
    if (!shared)
        shared = std::make_unique<Fixture>();
    Fixture& f = *shared;
    const int loops = static_cast<int>(state.range(0));
    const int delay = static_cast<int>(state.range(1));
    f.window.ed_for->setValue(loops);
    f.window.ed_Delay->setValue(delay);
    spent = Spent();
    for (auto _ : state) {
        f.window.Memo_Lista->setPlainText(kList.join(QLatin1Char('\n')));
        f.window.Button_ListaClick();
        state.PauseTiming();
        const QStringList lines = MemoLines(f.window.Memo_Lista);
        for (const QString& line : lines) {
            if (line.endsWith(QStringLiteral("błąd odpowiedzi")) || line.endsWith(QStringLiteral("NIPu")))
                state.SkipWithError(("a number was not checked: " + line).toStdString().c_str());
        }
        if (!f.ui.boxes.empty())
            state.SkipWithError("the check showed a message box");
        state.ResumeTiming();
    }
    // Seconds per NIP, and the pauses that a check with these settings must make.
    state.counters["per_NIP"] =
        benchmark::Counter(kList.size(), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["mandated"] = 2.0 * loops * delay / 1000.0;
    // Per NIP: seconds in page calls, in handling messages and asleep; page calls.
    const double nips = static_cast<double>(kList.size() * state.iterations());
    state.counters["page"] = spent.pageNs / 1e9 / nips;
    state.counters["pump"] = spent.pumpNs / 1e9 / nips;
    state.counters["sleep"] = spent.sleepNs / 1e9 / nips;
    state.counters["calls"] = spent.pageCalls / nips;
}
BENCHMARK(BM_ListCheckPerNip)
    ->ArgNames({"ed_for", "ed_Delay"})
    ->Args({10, 50})
    ->Args({1, 10})
    ->Iterations(2)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

// Argument: the number of lines. Every line already carries its mark, so the run skips
// them all and the page (a fake one) is never asked.
void BM_ListRunAllMarked(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    QStringList lines;
    lines.reserve(count);
    for (int i = 0; i < count; ++i)
        lines << QStringLiteral("Firma %1 5260001252 ok").arg(i);
    auto browser = std::make_unique<FakeBrowser>();
    FakeBrowser* page = browser.get();
    TForm_CheckNIPpl window(nullptr, std::move(browser));
    window.Memo_Lista->setPlainText(lines.join(QLatin1Char('\n')));
    const QString summary = QStringLiteral("Na %1 zadanych numerów NIP").arg(count);

    for (auto _ : state) {
        window.Button_ListaClick();
        state.PauseTiming();
        if (!page->calls.isEmpty())
            state.SkipWithError("the run asked the page");
        if (!window.Memo->toPlainText().startsWith(summary))
            state.SkipWithError("the run did not count every line");
        state.ResumeTiming();
    }
    if (MemoLines(window.Memo_Lista) != lines)
        state.SkipWithError("the run changed the list");
    state.counters["per_line"] =
        benchmark::Counter(count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ListRunAllMarked)->ArgName("lines")->Arg(8000)->Arg(20000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The window keeps its settings in the user's configuration folder: not the real one.
    QTemporaryDir settings;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(settings.path()));
    Application::PrepareBeforeConstruction();
    Application app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    shared.reset();
    benchmark::Shutdown();
    return 0;
}
