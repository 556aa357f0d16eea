// Speed of the platform layer on answers of the sizes the windows meet: posting over
// loopback, splitting a body into lines, parsing and re-indenting.

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include "platform/HttpsClient.h"
#include "platform/Text.h"
#include "platform/Xml.h"
#include "support/LoopbackServer.h"
#include "support/TestFiles.h"

namespace {

// A search-result-like document of `records` records, each on lines of its own.
QByteArray ResultDocument(int records)
{
    // Lines end in CRLF, so splitting and re-indenting meet two-character line ends; each Regon
    // ends in i % 10, so the records differ in one digit and repeat every ten.
    QByteArray xml = "<root>\r\n";
    for (int i = 0; i < records; ++i)
        xml += "  <dane>\r\n    <Regon>0103447080068" + QByteArray::number(i % 10) +
               "</Regon>\r\n    <Nazwa>AGENCJA NIERUCHOMO\xC5\x9A" "CI ROLNYCH</Nazwa>\r\n"
               "    <Miejscowosc>Rzesz\xC3\xB3w</Miejscowosc>\r\n  </dane>\r\n";
    return xml + "</root>";
}

// Each iteration is one Post to the loopback server, whose answer is the 16-byte body with
// repeatBodyTo set to the argument; the throughput counts the argument as the bytes of each
// answer.
void BM_PostAnswer(benchmark::State& state)
{
    LoopbackServer server;
    CannedResponse answer;
    answer.body = "0123456789abcdef";
    answer.repeatBodyTo = state.range(0);
    server.setDefault(answer);
    HttpsClient client;
    for (auto _ : state) {
        auto response = client.Post(server.url(), "text/xml; charset=utf-8", "<a/>");
        // Passing the body's data to DoNotOptimize keeps the answer from being dropped as unused.
        benchmark::DoNotOptimize(response.body.data());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PostAnswer)->Arg(4 * 1024)->Arg(1 << 20)->Arg(64 * 1024 * 1024 - 1)->Unit(benchmark::kMillisecond);

// The 10 and 100000 record arguments show whether the cost follows the size of the body.
void BM_SplitIntoLines(benchmark::State& state)
{
    const QByteArray body = ResultDocument(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(SplitIntoLines(body));
    state.SetBytesProcessed(state.iterations() * body.size());
}
BENCHMARK(BM_SplitIntoLines)->Arg(10)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ParseDocument(benchmark::State& state)
{
    const QByteArray body = ResultDocument(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(XmlDocument::LoadFromBytes(body));
    state.SetBytesProcessed(state.iterations() * body.size());
}
BENCHMARK(BM_ParseDocument)->Arg(10)->Arg(100000)->Unit(benchmark::kMillisecond);

// text.size() counts UTF-16 units, not bytes: each record has two letters that are two bytes in
// UTF-8 but one unit here, so 100000 records count 200000 fewer than the byte-based rates.
void BM_ReindentXMLText(benchmark::State& state)
{
    const QString text = QString::fromUtf8(ResultDocument(int(state.range(0))));
    for (auto _ : state)
        benchmark::DoNotOptimize(ReindentXMLText(text));
    state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_ReindentXMLText)->Arg(10)->Arg(100000)->Unit(benchmark::kMillisecond);

// The document is parsed once outside the loop, so only the canonical serialisation of the root
// element is timed, and no byte rate is reported.
void BM_CanonicalOfFullReport(benchmark::State& state)
{
    const auto doc = XmlDocument::LoadFromBytes(ResultDocument(int(state.range(0))));
    const XmlNode root = doc->DocumentElement();
    for (auto _ : state)
        benchmark::DoNotOptimize(root.GetOuterXMLCanonical(CanonicalMode::xcmCanon));
}
BENCHMARK(BM_CanonicalOfFullReport)->Arg(10)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    // The application object is made before any benchmark runs, so it exists whenever a benchmark
    // creates Qt objects.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
