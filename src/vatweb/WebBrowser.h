#pragma once
// The browser control as the VAT status check drives it: loading a page, the busy state,
// the select-all and cut commands, and the page's elements found by id.
//
// WebBrowser is an interface: the window uses the embedded Chromium (QtWebBrowser) and
// tests may put a fake in its place.

#include <QString>

#include <memory>
#include <optional>

#include "platform/Exception.h"

// A failure reported by the browser or by a page call: a navigation that cannot be
// started, a document that is not there, a handle into a page that has been replaced.
class EBrowserError : public Exception {
public:
    using Exception::Exception;
};

// Commands of ExecWB.
enum BrowserCommand : int { OLECMDID_CUT = 11, OLECMDID_SELECTALL = 17 };
// Flags of Navigate.
enum NavigateFlags : int { navNoHistory = 2 };

// One element of the loaded page. Reads give std::nullopt for a Null value; the callers
// decide whether Null reads as the empty text or raises. Every member raises
// EBrowserError when the page it belongs to has been replaced.
class WebElement {
public:
    virtual ~WebElement() = default;
    virtual std::optional<QString> tabindex() = 0;   // the tab index as text ("100", "-1")
    virtual std::optional<QString> value() = 0;      // "value" and "Value" are one member
    virtual void setValue(const QString& text) = 0;
    virtual std::optional<QString> Title() = 0;
    virtual std::optional<QString> innerText() = 0;  // "innerText" and "InnerText" alike
    virtual void Focus() = 0;
    virtual void Click() = 0;
};

// What GetElementById gave: an element, or one of the kinds of "nothing".
struct ElementLookup {
    enum Kind { Element, Empty, Null, Dispatch, Unknown };
    Kind kind = Empty;
    std::shared_ptr<WebElement> element;  // set only for Element

    bool Found() const { return kind == Element && element != nullptr; }
    // The name of the returned value's type, as the trace writes it for a missing
    // element: "Empty", "Null", "Dispatch" or "Unknown".
    QString TypeName() const
    {
        switch (kind) {
        case Element: return QStringLiteral("Dispatch");
        case Empty: return QStringLiteral("Empty");
        case Null: return QStringLiteral("Null");
        case Dispatch: return QStringLiteral("Dispatch");
        case Unknown: break;
        }
        return QStringLiteral("Unknown");
    }
};

class QWidget;

class WebBrowser {
public:
    virtual ~WebBrowser() = default;
    // The widget that shows the page (null for a browser without one, such as a fake).
    virtual QWidget* Widget() { return nullptr; }
    // Starts loading `url` and returns without waiting; navNoHistory keeps the page out
    // of the history. Raises EBrowserError when the navigation cannot be started.
    virtual void Navigate(const QString& url, int flags) = 0;
    // True from the start of a load until it has finished.
    virtual bool Busy() = 0;
    // OLECMDID_SELECTALL or OLECMDID_CUT on the focused element; option 0.
    virtual void ExecWB(int command, int option) = 0;
    // The element of the current document with this id. Raises EBrowserError when there
    // is no document.
    virtual ElementLookup GetElementById(const QString& id) = 0;
};

// The embedded Chromium browser, as a child widget of `parent`.
std::unique_ptr<WebBrowser> CreateEmbeddedBrowser(QWidget* parent);
