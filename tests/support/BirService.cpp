/*
 * Fakes the BIR SOAP service on a LoopbackServer. The constructor installs answerFor as the
 * server's handler, so every request is answered there, on the server's worker threads. answerFor
 * hands out a queued answer first. Otherwise it matches the request's wsa:Action against kShapes
 * to get an operation number, then returns the answer set for that number by setAnswer, or else
 * that operation's recorded fixture. mutex_ guards answers_ and queue_ because tests call
 * setAnswer and enqueue from their own thread. The static helpers build the one-part multipart
 * framing, SOAP 1.2 envelopes and ready-made answers.
 */
#include "support/BirService.h"

#include "support/TestFiles.h"

namespace {

// The one boundary used both by the content type header and by every part framing below; if the
// two texts differed, a client could not find the part.
const char kBoundary[] = "uuid:7d1c0f4e-5a52-4b1e-9d3a-2f6c8b0e91aa+id=118661";
const char kServicePath[] = "/wsBIR/UslugaBIRzewnPubl.svc";

// One operation's element name, its response namespace, the prefix of its wsa:Action (the full
// action is actionBase followed by name) and the fixture answered by default.
struct OperationShape {
    const char* name;
    const char* ns;
    const char* actionBase;
    const char* fixture;
};

// Indexed by operation number - 1.
const OperationShape kShapes[] = {
    {"Zaloguj", "http://CIS/BIR/PUBL/2014/07", "http://CIS/BIR/PUBL/2014/07/IUslugaBIRzewnPubl/",
     "bir/zaloguj.bin"},
    {"Wyloguj", "http://CIS/BIR/PUBL/2014/07", "http://CIS/BIR/PUBL/2014/07/IUslugaBIRzewnPubl/",
     "bir/wyloguj.bin"},
    {"GetValue", "http://CIS/BIR/2014/07", "http://CIS/BIR/2014/07/IUslugaBIR/",
     "bir/getvalue_statussesji.bin"},
    {"DaneSzukaj", "http://CIS/BIR/PUBL/2014/07", "http://CIS/BIR/PUBL/2014/07/IUslugaBIRzewnPubl/",
     "bir/dane_szukaj_typ_p.bin"},
    {"DanePobierzPelnyRaport", "http://CIS/BIR/PUBL/2014/07",
     "http://CIS/BIR/PUBL/2014/07/IUslugaBIRzewnPubl/", "bir/pelny_raport_typ_p.bin"},
};

// Ends right after the third part header with no line break, so each caller decides whether the
// part follows an empty line or sits on that header's line.
QByteArray PartHead()
{
    return QByteArray("\r\n--") + kBoundary +
           "\r\nContent-ID: <http://tempuri.org/0>\r\nContent-Transfer-Encoding: 8bit\r\n"
           "Content-Type: application/xop+xml;charset=utf-8;type=\"application/soap+xml\"";
}

// CR LF, then the boundary with the two trailing dashes that close a multipart body, then a final
// CR LF.
QByteArray PartTail() { return QByteArray("\r\n--") + kBoundary + "--\r\n"; }

}  // namespace

BirService::BirService(LoopbackServer::Scheme scheme) : server_(scheme)
{
    // With a handler set, the server's own queue and default answer are never used; all answering
    // goes through answerFor.
    server_.setHandler([this](const RecordedRequest& request) { return answerFor(request); });
}

QString BirService::url() const { return server_.url(QString::fromLatin1(kServicePath)); }

void BirService::setAnswer(int operation, CannedResponse response)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Replaces any earlier answer for this number. Numbers outside 1 to 5 are stored but never
    // used, because OperationOf never returns them.
    answers_[operation] = std::move(response);
}

void BirService::enqueue(CannedResponse response)
{
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(std::move(response));
}

// Looks for the literal tag, so a different prefix or an attribute on it gives 0. The text up to
// the first closing tag after it must equal one whole action; extra spaces also give 0.
int BirService::OperationOf(const QByteArray& requestBody)
{
    const QByteArray open = "<wsa:Action>";
    const int start = requestBody.indexOf(open);
    if (start < 0)
        return 0;
    const int end = requestBody.indexOf("</wsa:Action>", start);
    if (end < 0)
        return 0;
    // start + open.size() skips the 12 bytes of the opening tag, and the length leaves them out as
    // well.
    const QByteArray action = requestBody.mid(start + open.size(), end - start - open.size());
    // 5 is the number of kShapes entries; entry i answers operation i + 1, so a GetValue action
    // gives 3.
    for (int i = 0; i < 5; ++i)
        if (action == QByteArray(kShapes[i].actionBase) + kShapes[i].name)
            return i + 1;
    return 0;
}

CannedResponse BirService::answerFor(const RecordedRequest& request)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // A queued answer goes out first, whatever the request asks for, in the order enqueue was
    // called.
    if (!queue_.empty()) {
        CannedResponse next = std::move(queue_.front());
        queue_.pop_front();
        return next;
    }
    const int operation = OperationOf(request.body);
    // An unknown or missing action gets a 500 whose body is the bare fault envelope, without the
    // multipart framing that Fault500 adds.
    if (operation == 0)
        return Answer(FaultEnvelope(), 500);
    // An answer set by setAnswer stays in place for every later request of that operation.
    if (answers_.contains(operation))
        return answers_.value(operation);
    return FixtureAnswer(QString::fromLatin1(kShapes[operation - 1].fixture));
}

// The start parameter names the same Content-ID that PartHead writes as a part header.
QByteArray BirService::MultipartContentType()
{
    return QByteArray("multipart/related; type=\"application/xop+xml\";start=\"<http://tempuri.org/0>\";"
                      "boundary=\"") +
           kBoundary + "\";start-info=\"application/soap+xml\"";
}

QByteArray BirService::MultipartBody(const QByteArray& part)
{
    return PartHead() + "\r\n\r\n" + part + PartTail();
}

QByteArray BirService::MultipartBodyHeaderOnPartLine(const QByteArray& part)
{
    return PartHead() + part + PartTail();
}

// operation must be 1 to 5, because it indexes kShapes directly. For 1 with empty content, the
// body holds ZalogujResponse in its namespace containing <ZalogujResult/>, and the Action header
// ends in ZalogujResponse.
QByteArray BirService::ResultEnvelope(int operation, const QByteArray& resultContent)
{
    const OperationShape& shape = kShapes[operation - 1];
    const QByteArray name = shape.name;
    const QByteArray result = resultContent.isEmpty()
                                  ? "<" + name + "Result/>"
                                  : "<" + name + "Result>" + resultContent + "</" + name + "Result>";
    return "<s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\" "
           "xmlns:a=\"http://www.w3.org/2005/08/addressing\"><s:Header>"
           "<a:Action s:mustUnderstand=\"1\">" +
           QByteArray(shape.actionBase) + name + "Response</a:Action></s:Header><s:Body><" + name +
           "Response xmlns=\"" + shape.ns + "\">" + result + "</" + name +
           "Response></s:Body></s:Envelope>";
}

QByteArray BirService::EscapedDocument(const QByteArray& document)
{
    QByteArray out = document;
    // & is replaced first; done after < and >, it would turn the &lt; and &gt; just written into
    // &amp;lt; and &amp;gt;.
    out.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;");
    // CR LF is folded to LF first, so each break of either kind becomes exactly one &#xD; and an
    // LF: "a\r\nb" gives "a&#xD;\nb".
    out.replace("\r\n", "\n").replace("\n", "&#xD;\n");
    return out;
}

QByteArray BirService::FaultEnvelope()
{
    return "<s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\" "
           "xmlns:a=\"http://www.w3.org/2005/08/addressing\"><s:Header>"
           "<a:Action s:mustUnderstand=\"1\">http://www.w3.org/2005/08/addressing/soap/fault"
           "</a:Action></s:Header><s:Body><s:Fault><s:Code><s:Value>s:Receiver</s:Value>"
           "</s:Code><s:Reason><s:Text xml:lang=\"pl-PL\">Wewnętrzny błąd usługi</s:Text>"
           "</s:Reason></s:Fault></s:Body></s:Envelope>";
}

// Every answer built here carries the multipart content type, even when its body has no multipart
// framing.
CannedResponse BirService::Answer(const QByteArray& body, int status)
{
    CannedResponse response;
    response.status = status;
    response.contentType = MultipartContentType();
    response.body = body;
    return response;
}

CannedResponse BirService::FixtureAnswer(const QString& fixtureName)
{
    return Answer(Fixture(fixtureName));
}

CannedResponse BirService::Fault500() { return Answer(MultipartBody(FaultEnvelope()), 500); }

CannedResponse BirService::NotFound404()
{
    CannedResponse response;
    response.status = 404;
    response.contentType = "text/html; charset=utf-8";
    response.body = "<html><body><h1>Nie znaleziono – 404</h1></body></html>";
    return response;
}

CannedResponse BirService::Huge(qint64 bytes)
{
    // The part head and an empty line are padded with 'x' to exactly 65536 bytes. The server
    // repeats this block until `bytes` bytes went out, so the head appears again at the start of
    // every 65536 bytes.
    CannedResponse response = Answer(PartHead() + "\r\n\r\n");
    response.body += QByteArray(64 * 1024 - response.body.size(), 'x');
    response.repeatBodyTo = bytes;
    return response;
}
