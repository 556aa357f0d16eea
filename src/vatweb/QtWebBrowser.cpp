#include "vatweb/QtWebBrowser.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QUuid>
#include <QVariantMap>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

#include <functional>

namespace {

// How long ExecWB waits for the page to show that an edit command has been carried out
// (and, after a cut, for the text to reach the clipboard). The page may refuse an edit
// (a cut handler that cancels it), so running out of this time is not an error.
constexpr int kEditSettleMs = 2000;
constexpr int kPollMs = 5;

// The page-side table of element handles. It lives in the browser's own script world,
// so the page's scripts neither see nor change it, and it goes away with the document.
// Each table carries a token; a handle names its table's token, so a handle into an
// earlier document never reaches a node of a later one.
const QString kLookupScript = QStringLiteral(R"JS(
(function (a) {
  var T = window.__elementHandles;
  if (!T) {
    T = { token: a[1], nodes: [] };
    Object.defineProperty(window, '__elementHandles', { value: T });
  }
  var e = document.getElementById(a[0]);
  if (e === null) return { s: 'null' };
  if (e === undefined) return { s: 'empty' };
  var i = T.nodes.indexOf(e);
  if (i < 0) { T.nodes.push(e); i = T.nodes.length - 1; }
  return { s: 'element', token: T.token, index: i };
})
)JS");

const QString kMemberScript = QStringLiteral(R"JS(
(function (a) {
  var T = window.__elementHandles;
  if (!T || T.token !== a[0] || !(a[1] in T.nodes)) return { s: 'gone' };
  var e = T.nodes[a[1]], v;
  switch (a[2]) {
  case 'tabindex': v = e.tabIndex; break;
  case 'value': v = e.value; break;
  case 'title': v = e.title; break;
  case 'innerText': v = e.innerText; break;
  case 'setValue': e.value = a[3]; return { s: 'done' };
  case 'focus': e.focus(); return { s: 'done' };
  case 'click': e.click(); return { s: 'done' };
  default: return { s: 'error', m: 'unknown member ' + a[2] };
  }
  return (v === null || v === undefined) ? { s: 'null' } : { s: 'value', v: String(v) };
})
)JS");

// Whether the select-all has reached the focused text field (its whole text selected);
// for anything else the command cannot be observed and counts as done.
const QString kSelectAllDoneScript = QStringLiteral(R"JS(
(function () {
  var e = document.activeElement;
  if (e && typeof e.value === 'string' && typeof e.selectionStart === 'number')
    return { s: 'value', v: (e.selectionStart === 0 && e.selectionEnd === e.value.length) ? '1' : '0' };
  return { s: 'value', v: '1' };
})
)JS");

// What a cut would take: the selected text, and whether it sits in something editable.
const QString kCutSourceScript = QStringLiteral(R"JS(
(function () {
  var e = document.activeElement;
  if (e && typeof e.value === 'string' && typeof e.selectionStart === 'number')
    return { s: 'value', v: e.value.substring(e.selectionStart, e.selectionEnd),
             edit: !(e.readOnly || e.disabled) };
  return { s: 'value', v: String(window.getSelection()), edit: !!(e && e.isContentEditable) };
})
)JS");

// Whether the cut has happened: the selection has collapsed.
const QString kCutDoneScript = QStringLiteral(R"JS(
(function () {
  var e = document.activeElement;
  if (e && typeof e.value === 'string' && typeof e.selectionStart === 'number')
    return { s: 'value', v: e.selectionStart === e.selectionEnd ? '1' : '0' };
  return { s: 'value', v: String(window.getSelection()) === '' ? '1' : '0' };
})
)JS");

QString Quoted(const QString& text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

bool LoadableScheme(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https")
           || scheme == QLatin1String("file") || scheme == QLatin1String("about");
}

// An address as the browser takes it, or an error for one it cannot start loading. An
// address with one of the schemes the browser loads is taken as written; one without a
// scheme the way an address bar reads it ("www.example.pl/x" is an http address).
QUrl AddressToUrl(const QString& address)
{
    const QString text = address.trimmed();
    if (text.isEmpty())
        throw EBrowserError(QStringLiteral("Cannot navigate: the address is empty"));
    QUrl url(text, QUrl::TolerantMode);
    if (!(url.isValid() && LoadableScheme(url)) && !text.contains(QLatin1String("://")))
        url = QUrl::fromUserInput(text);
    if (!url.isValid() || url.isRelative())
        throw EBrowserError(QStringLiteral("Cannot navigate to %1: not a valid address")
                                .arg(Quoted(address)));
    if (!LoadableScheme(url))
        throw EBrowserError(QStringLiteral("Cannot navigate to %1: the browser does not load %2 addresses")
                                .arg(Quoted(address), url.scheme()));
    const QString scheme = url.scheme().toLower();
    if ((scheme == QLatin1String("http") || scheme == QLatin1String("https")) && url.host().isEmpty())
        throw EBrowserError(QStringLiteral("Cannot navigate to %1: the address names no host")
                                .arg(Quoted(address)));
    return url;
}

// A script call: the function text applied to its arguments, given as one JSON array so
// that no text from outside ever becomes script. Errors thrown inside come back as a value.
QString ScriptCall(const QString& function, const QJsonArray& args = {})
{
    const QString json = QString::fromUtf8(QJsonDocument(args).toJson(QJsonDocument::Compact));
    return QStringLiteral("(function () { try { return (") + function + QStringLiteral(")(") + json
           + QStringLiteral("); } catch (x) { return { s: 'error', m: String(x) }; } })()");
}

}  // namespace

struct QtWebBrowser::Core : std::enable_shared_from_this<QtWebBrowser::Core> {
    QPointer<QWebEngineView> view;
    // Counts the documents: it moves on when a new page starts loading and when the
    // renderer ends, and a handle taken under an earlier count is no longer usable.
    quint64 generation = 0;
    bool navigated = false;     // a page has been asked for at least once
    bool pending = false;       // Navigate asked for a page that has not started loading yet
    bool loading = false;       // between loadStarted and loadFinished
    bool clearHistory = false;  // the page under way was asked for with navNoHistory
    bool rendererGone = false;  // the renderer ended and no page has started since
    int timeoutMs = 30000;

    QWebEngineView* LiveView() const
    {
        if (!view)
            throw EBrowserError(QStringLiteral("The browser has been closed"));
        return view;
    }

    void RequireDocument() const
    {
        LiveView();
        if (!navigated)
            throw EBrowserError(QStringLiteral("There is no document: no page has been loaded"));
        if (rendererGone)
            throw EBrowserError(QStringLiteral("There is no document: the page's renderer has ended"));
    }

    // Runs a script made by ScriptCall in the browser's own world and waits for its
    // answer, a map with the key "s". Raises on a time-out, on the renderer's end, on a
    // script error and when the answer is missing (the document went away meanwhile).
    QVariantMap Run(const QString& script)
    {
        RequireDocument();
        // Whatever runs during the wait may drop the browser; its state stays until the
        // wait has ended.
        const std::shared_ptr<Core> keep = shared_from_this();
        QWebEnginePage* page = view->page();

        struct Answer {
            bool done = false;
            QVariant value;
            QEventLoop* loop = nullptr;
        };
        // The callback may come after this wait has given up; it then finds no loop.
        auto answer = std::make_shared<Answer>();
        QEventLoop loop;
        bool rendererEnded = false;
        const auto ended = QObject::connect(page, &QWebEnginePage::renderProcessTerminated, &loop,
                                            [&] { rendererEnded = true; loop.quit(); });
        const auto destroyed = QObject::connect(view, &QObject::destroyed, &loop, &QEventLoop::quit);
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);

        page->runJavaScript(script, QWebEngineScript::ApplicationWorld, [answer](const QVariant& v) {
            answer->done = true;
            answer->value = v;
            if (answer->loop)
                answer->loop->quit();
        });
        if (!answer->done) {
            answer->loop = &loop;
            timer.start(timeoutMs);
            loop.exec(QEventLoop::ExcludeUserInputEvents);
            answer->loop = nullptr;
        }
        QObject::disconnect(ended);
        QObject::disconnect(destroyed);

        LiveView();
        if (rendererEnded)
            throw EBrowserError(QStringLiteral("The page's renderer has ended"));
        if (!answer->done)
            throw EBrowserError(QStringLiteral("The page did not answer within %1 ms").arg(timeoutMs));
        const QVariantMap result = answer->value.toMap();
        const QString state = result.value(QStringLiteral("s")).toString();
        if (state.isEmpty())
            throw EBrowserError(QStringLiteral("The page gave no answer (the document went away)"));
        if (state == QLatin1String("error"))
            throw EBrowserError(QStringLiteral("Page call failed: %1")
                                    .arg(result.value(QStringLiteral("m")).toString()));
        return result;
    }

    // A script whose answer is the value "1" or "0".
    bool Holds(const QString& function)
    {
        return Run(ScriptCall(function)).value(QStringLiteral("v")) == QLatin1String("1");
    }

    // Lets the page work for a moment; user input stays queued.
    static void Pause(int milliseconds)
    {
        QEventLoop loop;
        QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }

    // Polls `done` until it holds or `boundMs` have passed; true when it held.
    static bool Settle(const std::function<bool()>& done, int boundMs)
    {
        QElapsedTimer elapsed;
        elapsed.start();
        for (;;) {
            if (done())
                return true;
            if (elapsed.elapsed() >= boundMs)
                return false;
            Pause(kPollMs);
        }
    }
};

namespace {

class QtWebElement : public WebElement {
public:
    QtWebElement(std::shared_ptr<QtWebBrowser::Core> core, quint64 generation, QString token, int index)
        : core_(std::move(core)), generation_(generation), token_(std::move(token)), index_(index)
    {
    }

    std::optional<QString> tabindex() override { return Read(QStringLiteral("tabindex")); }
    std::optional<QString> value() override { return Read(QStringLiteral("value")); }
    void setValue(const QString& text) override { Member(QStringLiteral("setValue"), text); }
    std::optional<QString> Title() override { return Read(QStringLiteral("title")); }
    std::optional<QString> innerText() override { return Read(QStringLiteral("innerText")); }
    void Focus() override { Member(QStringLiteral("focus")); }
    void Click() override { Member(QStringLiteral("click")); }

private:
    QVariantMap Member(const QString& member, const QString& argument = QString())
    {
        core_->LiveView();
        if (core_->generation != generation_)
            throw Replaced();
        const QVariantMap result =
            core_->Run(ScriptCall(kMemberScript, QJsonArray{token_, index_, member, argument}));
        // The page may have been replaced while the call waited.
        if (result.value(QStringLiteral("s")) == QLatin1String("gone") || core_->generation != generation_)
            throw Replaced();
        return result;
    }

    std::optional<QString> Read(const QString& member)
    {
        const QVariantMap result = Member(member);
        if (result.value(QStringLiteral("s")) == QLatin1String("null"))
            return std::nullopt;
        return result.value(QStringLiteral("v")).toString();
    }

    static EBrowserError Replaced()
    {
        return EBrowserError(QStringLiteral("The element belongs to a page that has been replaced"));
    }

    std::shared_ptr<QtWebBrowser::Core> core_;
    quint64 generation_;
    QString token_;
    int index_;
};

}  // namespace

QtWebBrowser::QtWebBrowser(QWidget* parent) : core_(std::make_shared<Core>())
{
    auto* view = new QWebEngineView(parent);
    core_->view = view;
    QWebEnginePage* page = view->page();
    Core* core = core_.get();  // the connections end with the view, which the core outlives

    QObject::connect(page, &QWebEnginePage::loadStarted, view, [core] {
        core->pending = false;
        core->loading = true;
        core->rendererGone = false;
        ++core->generation;
    });
    // A navigation within the same document (a fragment) starts no load; the address
    // changing shows that it has been carried out.
    QObject::connect(page, &QWebEnginePage::urlChanged, view, [core] { core->pending = false; });
    // A navigation that is refused before it starts (a blocked port, say) ends with
    // loadFinished alone.
    QObject::connect(page, &QWebEnginePage::loadFinished, view, [core, page](bool) {
        core->pending = false;
        if (core->clearHistory) {
            page->history()->clear();
            core->clearHistory = false;
        }
        core->loading = false;
    });
    QObject::connect(page, &QWebEnginePage::renderProcessTerminated, view, [core] {
        core->rendererGone = true;
        core->pending = false;
        core->loading = false;
        ++core->generation;
    });
}

QtWebBrowser::~QtWebBrowser()
{
    delete core_->view.data();
}

QWidget* QtWebBrowser::Widget()
{
    return core_->view;
}

QWebEngineView* QtWebBrowser::View() const
{
    return core_->view;
}

void QtWebBrowser::SetCallTimeout(int milliseconds)
{
    core_->timeoutMs = milliseconds;
}

int QtWebBrowser::CallTimeout() const
{
    return core_->timeoutMs;
}

void QtWebBrowser::Navigate(const QString& url, int flags)
{
    QWebEngineView* view = core_->LiveView();
    const QUrl target = AddressToUrl(url);
    core_->clearHistory = (flags & navNoHistory) != 0;
    core_->navigated = true;
    core_->pending = true;
    view->load(target);
}

bool QtWebBrowser::Busy()
{
    return core_->pending || core_->loading;
}

void QtWebBrowser::ExecWB(int command, int /*option*/)
{
    if (command != OLECMDID_SELECTALL && command != OLECMDID_CUT)
        throw EBrowserError(QStringLiteral("The browser does not support command %1").arg(command));
    core_->RequireDocument();
    QWebEnginePage* page = core_->view->page();
    Core* core = core_.get();

    // The edit commands travel to the renderer apart from the scripts, so each is
    // followed until the page shows its effect: a later page call then sees it.
    if (command == OLECMDID_SELECTALL) {
        page->triggerAction(QWebEnginePage::SelectAll);
        Core::Settle([core] { return core->Holds(kSelectAllDoneScript); }, kEditSettleMs);
        return;
    }

    const QVariantMap source = core->Run(ScriptCall(kCutSourceScript));
    const QString text = source.value(QStringLiteral("v")).toString();
    page->triggerAction(QWebEnginePage::Cut);
    if (text.isEmpty() || !source.value(QStringLiteral("edit")).toBool())
        return;  // nothing to cut: the command changes nothing
    if (Core::Settle([core] { return core->Holds(kCutDoneScript); }, kEditSettleMs))
        Core::Settle([&text] { return QGuiApplication::clipboard()->text() == text; }, kEditSettleMs);
}

ElementLookup QtWebBrowser::GetElementById(const QString& id)
{
    const QString freshToken = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QVariantMap result = core_->Run(ScriptCall(kLookupScript, QJsonArray{id, freshToken}));
    const QString state = result.value(QStringLiteral("s")).toString();

    ElementLookup lookup;
    if (state == QLatin1String("element")) {
        // Found in the document shown now. Should a new page have started loading
        // meanwhile, the handle still reaches this document until the new one replaces
        // it; the table's token tells them apart.
        lookup.kind = ElementLookup::Element;
        lookup.element = std::make_shared<QtWebElement>(core_, core_->generation,
                                                        result.value(QStringLiteral("token")).toString(),
                                                        result.value(QStringLiteral("index")).toInt());
    } else if (state == QLatin1String("empty")) {
        lookup.kind = ElementLookup::Empty;
    } else {
        lookup.kind = ElementLookup::Null;
    }
    return lookup;
}

std::unique_ptr<WebBrowser> CreateEmbeddedBrowser(QWidget* parent)
{
    return std::make_unique<QtWebBrowser>(parent);
}
