// How long the VIES check takes apart from the network: building and loading the request,
// reading an answer, and one whole check against a stand-in service on 127.0.0.1.

#include <benchmark/benchmark.h>

#include <QApplication>

#include "common/Memo.h"
#include "platform/SoapClient.h"
#include "platform/Xml.h"
#include "support/RecordingUi.h"
#include "support/TestFiles.h"
#include "support/ViesService.h"
#include "vies/CheckVat.h"
#include "vies/ZizeZEReu.h"

namespace {

void BM_LoadRequest(benchmark::State& state)
{
    for (auto _ : state) {
        SoapClient client;
        client.LoadMessage(CheckVatRequest(QStringLiteral("PL"), OczyscNumerVAT(QStringLiteral("PL 526-025-09-95")))
                               .toUtf8());
        benchmark::DoNotOptimize(client.XMLDocument());
    }
}
BENCHMARK(BM_LoadRequest);

// Parsing and reading a status-200 answer; the address grows with the argument, to see
// that the cost follows the size of the answer.
void BM_ReadAnswer(benchmark::State& state)
{
    QByteArray body = Fixture(QStringLiteral("vies/valid_2022_env_ns2.xml"));
    body.replace("1000 Bruxelles", QByteArray(state.range(0), 'x'));
    for (auto _ : state) {
        const auto document = XmlDocument::LoadFromBytes(body);
        const CheckVatAnswer answer = ReadCheckVatAnswer(document.get());
        benchmark::DoNotOptimize(FirmaFromAnswer(answer.name, answer.address));
    }
    state.SetBytesProcessed(state.iterations() * body.size());
}
BENCHMARK(BM_ReadAnswer)->Arg(16)->Arg(4096)->Arg(1 << 20);

// One whole check through libcurl against 127.0.0.1, trace on or off.
void BM_WholeCheck(benchmark::State& state)
{
    RecordingUi ui;
    ViesService service;
    service.answerWithFixture(QStringLiteral("valid_2022_env_ns2.xml"));
    TForm_CheckNIPeu form;
    form.ServiceURL = service.url();
    if (state.range(0) != 0)
        form.sb_TraceClick();
    for (auto _ : state) {
        benchmark::DoNotOptimize(form.SprawdzNIPeu(QStringLiteral("BE"), QStringLiteral("0403170701"), false));
        state.PauseTiming();
        MemoSetText(form.Memo_Res, QStringLiteral("Result:"));  // the trace of one check at a time
        state.ResumeTiming();
    }
}
BENCHMARK(BM_WholeCheck)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
