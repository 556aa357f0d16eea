// Speed of the BIR client.
//  - A log-in, search, report, log-out cycle of the main window against the loopback BIR
//    service, next to libcurl posting the same four requests (same bodies and headers,
//    HTTP/1.0) to the same service: the ratio is the cost of the window's own work.
//  - Handling of a status-200 full report of about 1 MB, next to a bare libxml2 parse and
//    C14N of the same result document, and next to the least libxml2 work that gets from
//    the envelope to that canonical document.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <curl/curl.h>
#include <libxml/c14n.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <memory>

#include "platform/Application.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "registry/BirAnswer.h"
#include "registry/BirRequest.h"
#include "registry/frm_Main.h"
#include "support/BirService.h"
#include "support/RecordingUi.h"

namespace {

// A single service for the whole process, made on the first call and shared by every benchmark;
// each benchmark clears its recorded requests when it ends.
BirService& Service()
{
    static BirService service;
    return service;
}

// The four handlers run in this fixed order. BM_WindowCycle takes an enabled log-out button
// afterwards as a failure, and BM_CurlCycle replays the requests that one such cycle sent.
void Cycle(TForm_Morvane& form)
{
    form.Button_ZalogujClick();
    form.button_DaneSzukajClick();
    form.Button_PelnyRaportClick();
    form.Button_WylogujClick();
}

// The window is pointed at the loopback service with a fixed NIP, so every cycle asks the same
// question.
std::unique_ptr<TForm_Morvane> MakeForm()
{
    auto form = std::make_unique<TForm_Morvane>();
    form->ed_Usluga->setText(Service().url());
    form->ed_NIP->setText(QStringLiteral("5170359458"));
    return form;
}

void BM_WindowCycle(benchmark::State& state)
{
    RecordingUi ui(false);
    auto form = MakeForm();
    for (auto _ : state) {
        Cycle(*form);
        // A cycle counts only if no message box was recorded and the log-out button is disabled
        // after log-out; the first failing iteration stops the benchmark with an error.
        if (!ui.boxes.empty() || form->Button_Wyloguj->isEnabled()) {
            state.SkipWithError("the cycle did not run through");
            break;
        }
    }
    Service().clearRequests();
}
BENCHMARK(BM_WindowCycle)->Unit(benchmark::kMillisecond);

// A curl write callback: it drops the data but adds its length to the size_t behind userdata, and
// returns size * count, because returning fewer bytes makes curl abort the transfer.
size_t Discard(char*, size_t size, size_t count, void* userdata)
{
    *static_cast<size_t*>(userdata) += size * count;
    return size * count;
}

void BM_CurlCycle(benchmark::State& state)
{
    // The four requests exactly as the window sent them.
    std::vector<RecordedRequest> requests;
    {
        RecordingUi ui(false);
        auto form = MakeForm();
        Service().clearRequests();
        Cycle(*form);
        requests = Service().requests();
        Service().clearRequests();
    }
    // Exactly four are needed, because headerLists and the loop below index in step with requests.
    if (requests.size() != 4) {
        state.SkipWithError("the window's cycle did not send four requests");
        return;
    }
    const QByteArray url = Service().url().toUtf8();
    CURL* curl = curl_easy_init();
    std::vector<curl_slist*> headerLists;
    for (const auto& r : requests) {
        curl_slist* list = nullptr;
        // Only Content-Type and sid are carried over, matched case-insensitively; curl supplies
        // its own other headers.
        for (const auto& h : r.headers) {
            const QByteArray name = h.first.toLower();
            if (name == "content-type" || name == "sid")
                list = curl_slist_append(list, (h.first + ": " + h.second).constData());
        }
        headerLists.push_back(list);
    }
    size_t received = 0;
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    // HTTP/1.0 and this user agent match what the window sends; an empty proxy string keeps curl
    // from taking a proxy from the environment.
    curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_0);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "SecureBlackbox");
    curl_easy_setopt(curl, CURLOPT_PROXY, "");
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Discard);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &received);
    // Each iteration posts the four recorded bodies in order on the one easy handle; the explicit
    // POSTFIELDSIZE sends the exact byte count without a strlen.
    for (auto _ : state) {
        for (size_t i = 0; i < requests.size(); ++i) {
            curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headerLists[i]);
            curl_easy_setopt(curl, CURLOPT_POSTFIELDS, requests[i].body.constData());
            curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, long(requests[i].body.size()));
            if (curl_easy_perform(curl) != CURLE_OK) {
                state.SkipWithError("curl failed");
                break;
            }
        }
    }
    benchmark::DoNotOptimize(received);
    // The header lists are freed only after the last transfer, as the handle keeps the pointers
    // set with CURLOPT_HTTPHEADER.
    for (curl_slist* list : headerLists)
        curl_slist_free_all(list);
    curl_easy_cleanup(curl);
    Service().clearRequests();
}
BENCHMARK(BM_CurlCycle)->Unit(benchmark::kMillisecond);

// A full report document of about 1 MB: the recorded report's "dane" repeated, with its
// Polish letters, some attributes and empty elements.
const QByteArray& ReportDocument()
{
    // Built once on the first call: the dane block is appended until the size reaches 1024 * 1024
    // bytes, so the body ends less than one block past 1 MiB, before the closing tag.
    static const QByteArray document = [] {
        QByteArray dane =
            "  <dane nr=\"1\" b=\"2\" a=\"3\">\r\n"
            "    <praw_regon14>18085317700000</praw_regon14>\r\n"
            "    <praw_nazwa>ASSECO SYSTEMS SPÓŁKA AKCYJNA</praw_nazwa>\r\n"
            "    <praw_nazwaSkrocona />\r\n"
            "    <praw_organRejestrowy_Nazwa>SĄD REJONOWY W RZESZOWIE, XII WYDZIAŁ GOSPODARCZY"
            " KRAJOWEGO REJESTRU SĄDOWEGO</praw_organRejestrowy_Nazwa>\r\n"
            "    <praw_adSiedzNumerNieruchomosci>14        </praw_adSiedzNumerNieruchomosci>\r\n"
            "    <praw_dataZaistnieniaZmiany>2012-06-01</praw_dataZaistnieniaZmiany>\r\n"
            "  </dane>\r\n";
        QByteArray doc = "<root>\r\n";
        while (doc.size() < 1024 * 1024)
            doc += dane;
        doc += "</root>";
        return doc;
    }();
    return document;
}

// Escaped, wrapped in the full report's result envelope and then in a multipart body, all built
// once on the first call; every handling iteration reads the same bytes.
const QByteArray& ReportBody()
{
    static const QByteArray body = BirService::MultipartBody(BirService::ResultEnvelope(
        birDanePobierzPelnyRaport, BirService::EscapedDocument(ReportDocument())));
    return body;
}

void BM_HandleFullReport1MB(benchmark::State& state)
{
    // logged sums the lengths of the entries the handler logs, so its texts are used; the rate
    // counts the whole body, which escaping and wrapping make larger than the document.
    qsizetype logged = 0;
    for (auto _ : state) {
        HandleBirAnswer(birDanePobierzPelnyRaport, ReportBody(),
                        [&](const QString& entry) { logged += entry.size(); });
    }
    benchmark::DoNotOptimize(logged);
    state.SetBytesProcessed(state.iterations() * ReportBody().size());
}
BENCHMARK(BM_HandleFullReport1MB)->Unit(benchmark::kMillisecond);

// The baseline: the bare document parsed from memory with network access off and dumped as
// inclusive C14N 1.0, with no envelope or escaping; both buffers are freed each iteration.
void BM_Libxml2ParseAndC14N1MB(benchmark::State& state)
{
    const QByteArray& document = ReportDocument();
    for (auto _ : state) {
        xmlDocPtr doc = xmlReadMemory(document.constData(), int(document.size()), nullptr, nullptr,
                                      XML_PARSE_NONET);
        xmlChar* out = nullptr;
        const int n = xmlC14NDocDumpMemory(doc, nullptr, XML_C14N_1_0, nullptr, 0, &out);
        benchmark::DoNotOptimize(n);
        xmlFree(out);
        xmlFreeDoc(doc);
    }
    state.SetBytesProcessed(state.iterations() * document.size());
}
BENCHMARK(BM_Libxml2ParseAndC14N1MB)->Unit(benchmark::kMillisecond);

// Envelope parse, the result's text, the document parse and its C14N: the least work
// that gets from the answer to the logged document, without logging or re-indenting.
void BM_Libxml2EnvelopeToC14N1MB(benchmark::State& state)
{
    const QByteArray& body = ReportBody();
    const qsizetype start = body.indexOf("<s:Envelope");
    // 13 is the length of "</s:Envelope>", so end points just past the closing tag and the
    // envelope is cut out of the multipart body.
    const qsizetype end = body.indexOf("</s:Envelope>") + 13;
    const QByteArray envelope = body.mid(start, end - start);
    for (auto _ : state) {
        xmlDocPtr env = xmlReadMemory(envelope.constData(), int(envelope.size()), nullptr, nullptr,
                                      XML_PARSE_NONET);
        xmlNodePtr node = xmlDocGetRootElement(env);
        // Each step goes to the first child element with the given local name, which depends on
        // the envelope having Body, then the response element, then the result element.
        for (const char* name : {"Body", "DanePobierzPelnyRaportResponse", "DanePobierzPelnyRaportResult"}) {
            node = node->children;
            while (node && !(node->type == XML_ELEMENT_NODE && xmlStrEqual(node->name, BAD_CAST name)))
                node = node->next;
        }
        // The result element's content is the escaped document unescaped back into XML text, which
        // is then parsed as a document of its own.
        xmlChar* text = xmlNodeGetContent(node);
        xmlDocPtr doc = xmlReadMemory(reinterpret_cast<const char*>(text), xmlStrlen(text), nullptr,
                                      nullptr, XML_PARSE_NONET);
        xmlChar* out = nullptr;
        const int n = xmlC14NDocDumpMemory(doc, nullptr, XML_C14N_1_0, nullptr, 0, &out);
        benchmark::DoNotOptimize(n);
        xmlFree(out);
        xmlFreeDoc(doc);
        xmlFree(text);
        xmlFreeDoc(env);
    }
    // The rate counts the whole body, as BM_HandleFullReport1MB does, so the two compare per byte.
    state.SetBytesProcessed(state.iterations() * body.size());
}
BENCHMARK(BM_Libxml2EnvelopeToC14N1MB)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    // Offscreen is used unless the caller set a platform, so the windows need no display.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The temporary folder serves as the executable's folder for the run and is removed at exit;
    // both overrides come before the Application is constructed.
    QTemporaryDir settings;
    OverrideExecutableDir(settings.path());
    Application::PrepareBeforeConstruction();
    Application app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Unrecognised arguments end the run with status 1 rather than being ignored.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
