// What the embedded browser costs against the local portal page: a page load until the
// form can be used, and single page calls.
//
//     QTWEBENGINE_DISABLE_SANDBOX=1 build/bench/vatweb/bench_QtWebBrowser

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

#include "platform/Application.h"
#include "support/PortalServer.h"
#include "vatweb/QtWebBrowser.h"

namespace {

struct Fixture {
    QWidget window;
    PortalServer portal;
    std::unique_ptr<WebBrowser> browser = CreateEmbeddedBrowser(&window);
    Fixture() { window.show(); }
};

// Made in main() after the application object and gone before it.
std::unique_ptr<Fixture> shared;

Fixture& Shared()
{
    return *shared;
}

// Runs the event loop until `done` holds; false after 15 s.
bool WaitFor(const std::function<bool()>& done)
{
    QElapsedTimer elapsed;
    elapsed.start();
    while (!done()) {
        if (elapsed.elapsed() > 15000)
            return false;
        QEventLoop loop;
        QTimer::singleShot(1, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

bool FormReady(WebBrowser& browser)
{
    return !browser.Busy() && browser.GetElementById(QStringLiteral("b-7")).Found()
           && browser.GetElementById(QStringLiteral("b-8")).Found();
}

void LoadPage(Fixture& f)
{
    f.browser->Navigate(f.portal.pageUrl(), navNoHistory);
    WaitFor([&] { return FormReady(*f.browser); });
}

// From Navigate to the page being idle with its NIP field and check button present.
void BM_NavigateUntilFormReady(benchmark::State& state)
{
    Fixture& f = Shared();
    for (auto _ : state) {
        f.browser->Navigate(f.portal.pageUrl(), navNoHistory);
        if (!WaitFor([&] { return FormReady(*f.browser); }))
            state.SkipWithError("the page did not arrive");
    }
}
BENCHMARK(BM_NavigateUntilFormReady)->Unit(benchmark::kMillisecond)->UseRealTime();

// One element read (the field's tab index) through the page.
void BM_ElementRead(benchmark::State& state)
{
    Fixture& f = Shared();
    LoadPage(f);
    const std::shared_ptr<WebElement> field = f.browser->GetElementById(QStringLiteral("b-7")).element;
    for (auto _ : state)
        benchmark::DoNotOptimize(field->tabindex());
}
BENCHMARK(BM_ElementRead)->Unit(benchmark::kMicrosecond)->UseRealTime();

// One look-up by id.
void BM_GetElementById(benchmark::State& state)
{
    Fixture& f = Shared();
    LoadPage(f);
    for (auto _ : state)
        benchmark::DoNotOptimize(f.browser->GetElementById(QStringLiteral("b-7")));
}
BENCHMARK(BM_GetElementById)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Select-all and cut of a filled NIP field, until the text is on the clipboard.
void BM_SelectAllAndCut(benchmark::State& state)
{
    Fixture& f = Shared();
    LoadPage(f);
    const std::shared_ptr<WebElement> field = f.browser->GetElementById(QStringLiteral("b-7")).element;
    for (auto _ : state) {
        field->setValue(QStringLiteral("5260001252"));
        field->Focus();
        f.browser->ExecWB(OLECMDID_SELECTALL, 0);
        f.browser->ExecWB(OLECMDID_CUT, 0);
    }
}
BENCHMARK(BM_SelectAllAndCut)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Application::PrepareBeforeConstruction();
    Application app(argc, argv);
    benchmark::Initialize(&argc, argv);
    shared = std::make_unique<Fixture>();
    benchmark::RunSpecifiedBenchmarks();
    shared.reset();
    benchmark::Shutdown();
    return 0;
}
