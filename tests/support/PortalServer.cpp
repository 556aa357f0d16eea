#include "support/PortalServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <mutex>
#include <stdexcept>

#include "support/LoopbackServer.h"
#include "support/TestFiles.h"

// Compared with a request's path after its query is cut off, both in the handler and in pageLoads.
const QString PortalServer::kPagePath = QStringLiteral("/web/wp/pp/sprawdzanie-statusu-podmiotu-w-vat");

// These texts are for tests to compare against; the code here never puts them into the served
// page.
const QString PortalServer::kVerdictCzynny = QStringLiteral(
    "Podmiot o podanym identyfikatorze podatkowym NIP jest zarejestrowany jako podatnik VAT czynny. "
    "Zaświadczenie potwierdzające rejestrację podmiotu jako podatnika VAT wydaje na wniosek urząd skarbowy.");
const QString PortalServer::kVerdictNie = QStringLiteral(
    "Podmiot o podanym identyfikatorze podatkowym NIP nie jest zarejestrowany jako podatnik VAT");
const QString PortalServer::kVerdictZwolniony = QStringLiteral(
    "Podmiot o podanym identyfikatorze podatkowym NIP jest zarejestrowany jako podatnik VAT zwolniony");
const QString PortalServer::kIndicatorTitle = QStringLiteral("Niepoprawny Numer Identyfikacji Podatkowej");
const QString PortalServer::kCaption50 = QStringLiteral("Trwa sprawdzanie statusu podmiotu. Proszę czekać..");

namespace {

// Everything from the start marker through the end marker is replaced by the settings JSON when
// the page is served.
const QByteArray kSettingsStart = "/*SETTINGS*/";
const QByteArray kSettingsEnd = "/*END*/";

// loadDelayMs is not written because the server applies it before sending (see the handler), not
// the page.
QByteArray SettingsJson(const PortalSettings& settings)
{
    const QJsonObject object{
        {QStringLiteral("captionDelayMs"), settings.captionDelayMs},
        {QStringLiteral("noAnswer"), settings.noAnswer},
        {QStringLiteral("dropNumber"), settings.dropNumber},
        {QStringLiteral("missingIds"), QJsonArray::fromStringList(settings.missingIds)},
        {QStringLiteral("caption"), settings.caption},
        {QStringLiteral("checkDate"), settings.checkDate},
    };
    // Compact output puts the object on one line, e.g.
    // {"captionDelayMs":200,"noAnswer":false,...}.
    QByteArray json = QJsonDocument(object).toJson(QJsonDocument::Compact);
    // Inside a script element "</script>" in a text would end the script; "<" appears
    // in JSON only within strings, where its escape means the same.
    json.replace("<", "\\u003c");
    return json;
}

// The request's path without a query.
QByteArray PathOf(const RecordedRequest& request)
{
    // For example, "/web/…-w-vat?x=1" gives "/web/…-w-vat"; a path without '?' is returned whole.
    const qsizetype query = request.path.indexOf('?');
    return query < 0 ? request.path : request.path.left(query);
}

}  // namespace

// Shared by the handler and the test's calls: before, after and server are set once in the
// constructor, and settings changes only under the mutex.
struct PortalServer::Impl {
    LoopbackServer server;
    QByteArray before;  // the page up to its settings
    QByteArray after;   // the page after them
    // Mutable so that the const settings() can lock it.
    mutable std::mutex mutex;
    PortalSettings settings;
};

PortalServer::PortalServer(const PortalSettings& settings) : impl_(std::make_unique<Impl>())
{
    // A missing or unreadable file reads as empty, so it fails the marker check below instead of
    // being served blank.
    const QByteArray page = ReadFileBytes(TestDataPath(QStringLiteral("portal/portal.html")));
    const qsizetype start = page.indexOf(kSettingsStart);
    const qsizetype end = page.indexOf(kSettingsEnd, start);
    if (start < 0 || end < 0)
        throw std::runtime_error("portal/portal.html holds no settings block");
    impl_->before = page.left(start);
    // The tail begins just past the end marker, so both markers and whatever lay between them are
    // dropped.
    impl_->after = page.mid(end + kSettingsEnd.size());
    impl_->settings = settings;

    // The handler keeps a raw Impl pointer; the server it runs in is a member of that same Impl,
    // so the two are destroyed together.
    Impl* impl = impl_.get();
    impl_->server.setHandler([impl](const RecordedRequest& request) {
        CannedResponse response;
        response.contentType = "text/html; charset=utf-8";
        if (request.method != "GET" || PathOf(request) != kPagePath.toUtf8()) {
            response.status = 404;
            response.body = "<!DOCTYPE html><title>404</title><p>Nie znaleziono strony.</p>";
            return response;
        }
        // Locked so the body and the delay come from one consistent copy of the settings, even if
        // setSettings runs at the same time.
        std::lock_guard lock(impl->mutex);
        response.body = impl->before + SettingsJson(impl->settings) + impl->after;
        // The server waits this long before it sends the page, so a slow load happens without the
        // page script knowing.
        response.delayMs = impl->settings.loadDelayMs;
        return response;
    });
}

PortalServer::~PortalServer() = default;

QString PortalServer::pageUrl() const
{
    return impl_->server.url(kPagePath);
}

QString PortalServer::url(const QString& path) const
{
    return impl_->server.url(path);
}

PortalSettings PortalServer::settings() const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->settings;
}

void PortalServer::setSettings(const PortalSettings& settings)
{
    std::lock_guard lock(impl_->mutex);
    impl_->settings = settings;
}

// Recounted from the server's log on every call with the handler's own test, so a 404, or a POST
// to the page's path, is not counted.
int PortalServer::pageLoads() const
{
    int loads = 0;
    for (const RecordedRequest& request : impl_->server.requests())
        loads += request.method == "GET" && PathOf(request) == kPagePath.toUtf8();
    return loads;
}
