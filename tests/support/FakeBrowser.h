#pragma once
// A browser whose page the test scripts: elements by id with a tab index, a value, a
// title and inner text; a busy state for a number of polls or for ever; elements that
// appear after a number of look-ups; click handlers that change the page; errors raised
// from any member. Every call is recorded, so tests can assert look-ups, clicks and the
// select-all and cut commands.

#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "vatweb/WebBrowser.h"

class FakeBrowser;

class FakeElement : public WebElement {
public:
    FakeElement(FakeBrowser* page, QString id) : page_(page), id_(std::move(id)) {}

    // The element's members as the page holds them (std::nullopt: Null).
    std::optional<QString> tabIndex = QStringLiteral("100");
    std::optional<QString> text;            // value
    std::optional<QString> title;
    // Inner text reads: each read takes the first entry, and the last one stays.
    QStringList innerTexts;
    // Runs when the element is clicked.
    std::function<void()> onClick;
    // Look-ups of this id that miss before the element is there.
    int missesBeforeFound = 0;
    // The most characters the element keeps of a value written to it (-1: all).
    int maxLength = -1;

    std::optional<QString> tabindex() override;
    std::optional<QString> value() override;
    void setValue(const QString& value) override;
    std::optional<QString> Title() override;
    std::optional<QString> innerText() override;
    void Focus() override;
    void Click() override;

private:
    FakeBrowser* page_;
    QString id_;
};

class FakeBrowser : public WebBrowser {
public:
    // Puts an element on the page (replacing one of the same id) and returns it.
    std::shared_ptr<FakeElement> Add(const QString& id, const QString& tabIndex = QStringLiteral("100"));
    // Takes an element off the page; handles to it keep working.
    void Remove(const QString& id);
    std::shared_ptr<FakeElement> Get(const QString& id) const;

    // Busy for this many further polls of Busy(); -1: for ever.
    int busyPolls = 0;
    // What a look-up of a missing element gives.
    ElementLookup::Kind missingKind = ElementLookup::Null;
    // Members that raise EBrowserError: "Navigate", "Busy", "ExecWB", "GetElementById",
    // or "<id>.<member>" with member tabindex, value, setValue, Title, innerText, Focus or
    // Click.
    QSet<QString> failing;

    // Every call, in order: "Navigate <url> <flags>", "ExecWB <command>",
    // "GetElementById <id>", "<id>.<member>" ("b-7.setValue 1234563218").
    QStringList calls;
    int busyPollCount = 0;
    // Runs after each recorded call, with its text (a test's hook into the check).
    std::function<void(const QString& call)> onCall;
    // The last focused element, and what the cut command put on the clipboard.
    QString focused;
    QString clipboard;

    // The calls that start with `prefix`.
    QStringList CallsStartingWith(const QString& prefix) const;
    // Ids of the elements looked up, in order.
    QStringList Lookups() const;

    void Navigate(const QString& url, int flags) override;
    bool Busy() override;
    void ExecWB(int command, int option) override;
    ElementLookup GetElementById(const QString& id) override;

    // Records a call and raises when it is one of the failing ones.
    void Record(const QString& member, const QString& detail = QString());

private:
    std::map<QString, std::shared_ptr<FakeElement>> elements_;
    bool selectedAll_ = false;
};
