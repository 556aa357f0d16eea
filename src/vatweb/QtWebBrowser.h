#pragma once
// The embedded Chromium browser behind the WebBrowser interface.
//
// Every page call (an element look-up, a member read or write, a method) runs a small
// script in a world of its own, apart from the page's scripts, and waits for the answer
// in a local event loop that leaves user input aside: the operator's clicks and keys wait
// until the caller handles window messages itself. Each wait is bounded (CallTimeout), so
// a renderer that hangs raises an error instead of hanging the program.
//
// Elements found by GetElementById are kept in a table on the page side; a handle refers
// to the same DOM node until another page starts loading into the browser (a handle taken
// while that page loads: until it is shown). A handle used after that raises
// EBrowserError.

#include <memory>

#include "vatweb/WebBrowser.h"

class QWebEngineView;

class QtWebBrowser : public WebBrowser {
public:
    // The view is created as a child of `parent`; destroying the browser destroys it.
    explicit QtWebBrowser(QWidget* parent);
    ~QtWebBrowser() override;
    QtWebBrowser(const QtWebBrowser&) = delete;
    QtWebBrowser& operator=(const QtWebBrowser&) = delete;

    QWidget* Widget() override;
    // Accepts an absolute http, https, file or about address; an address without a
    // scheme is read the way an address bar reads it ("www.example.pl/x" is http).
    // navNoHistory: when the page has arrived the browser's history is cleared, so the
    // history keeps no entry for it.
    void Navigate(const QString& url, int flags) override;
    bool Busy() override;
    // OLECMDID_SELECTALL and OLECMDID_CUT act on the page's focused element. Both return
    // when the page has carried them out; after a cut of a non-empty selection, also when
    // the text is on the system clipboard (each confirmation waits at most a short while,
    // since the page may refuse the edit). Any other command raises EBrowserError.
    void ExecWB(int command, int option) override;
    ElementLookup GetElementById(const QString& id) override;

    QWebEngineView* View() const;

    // The longest wait for one answer of the page, in milliseconds (default 30000).
    void SetCallTimeout(int milliseconds);
    int CallTimeout() const;

    struct Core;

private:
    std::shared_ptr<Core> core_;
};
