/*
 * Each member of the fake elements and the fake browser logs itself through FakeBrowser::Record,
 * which appends to calls, runs onCall and throws for names in failing. Elements hold a raw pointer
 * to their browser, so the browser must outlive any element that is still used. ExecWB carries out
 * select-all followed by cut on the focused element. GetElementById finds an element only once its
 * misses are used up. Busy counts busyPolls down.
 */
#include "support/FakeBrowser.h"

std::optional<QString> FakeElement::tabindex()
{
    page_->Record(id_ + QStringLiteral(".tabindex"));
    return tabIndex;
}

std::optional<QString> FakeElement::value()
{
    page_->Record(id_ + QStringLiteral(".value"));
    return text;
}

void FakeElement::setValue(const QString& value)
{
    page_->Record(id_ + QStringLiteral(".setValue"), value);
    // With maxLength 3, "12345" is stored as "123"; -1 keeps the whole value.
    text = maxLength < 0 ? value : value.left(maxLength);
}

std::optional<QString> FakeElement::Title()
{
    page_->Record(id_ + QStringLiteral(".Title"));
    return title;
}

std::optional<QString> FakeElement::innerText()
{
    page_->Record(id_ + QStringLiteral(".innerText"));
    if (innerTexts.isEmpty())
        return std::nullopt;
    // With several entries, each read removes the first. The last one is never removed, so
    // ["a","b"] reads "a", then "b" on every later read.
    return innerTexts.size() > 1 ? innerTexts.takeFirst() : innerTexts.first();
}

void FakeElement::Focus()
{
    page_->Record(id_ + QStringLiteral(".Focus"));
    page_->focused = id_;
}

void FakeElement::Click()
{
    page_->Record(id_ + QStringLiteral(".Click"));
    if (onClick)
        onClick();
}

std::shared_ptr<FakeElement> FakeBrowser::Add(const QString& id, const QString& tabIndex)
{
    auto element = std::make_shared<FakeElement>(this, id);
    element->tabIndex = tabIndex;
    elements_[id] = element;
    return element;
}

void FakeBrowser::Remove(const QString& id) { elements_.erase(id); }

std::shared_ptr<FakeElement> FakeBrowser::Get(const QString& id) const
{
    const auto it = elements_.find(id);
    return it == elements_.end() ? nullptr : it->second;
}

QStringList FakeBrowser::CallsStartingWith(const QString& prefix) const
{
    QStringList out;
    for (const QString& call : calls) {
        if (call.startsWith(prefix))
            out << call;
    }
    return out;
}

QStringList FakeBrowser::Lookups() const
{
    QStringList ids;
    for (const QString& call : CallsStartingWith(QStringLiteral("GetElementById ")))
        ids << call.section(QLatin1Char(' '), 1);
    return ids;
}

void FakeBrowser::Record(const QString& member, const QString& detail)
{
    // A null detail gives the member alone; an empty but non-null detail still adds a trailing
    // space.
    const QString call = detail.isNull() ? member : member + QLatin1Char(' ') + detail;
    calls << call;
    if (onCall)
        onCall(call);
    // The call is recorded and onCall runs before the throw, so failing calls still show up in
    // calls.
    if (failing.contains(member))
        throw EBrowserError(QStringLiteral("%1 failed").arg(member));
}

void FakeBrowser::Navigate(const QString& url, int flags)
{
    Record(QStringLiteral("Navigate"), url + QLatin1Char(' ') + QString::number(flags));
}

bool FakeBrowser::Busy()
{
    ++busyPollCount;
    // Busy is recorded only when it is set to fail, so ordinary polls add nothing to calls;
    // busyPollCount counts every poll.
    if (failing.contains(QStringLiteral("Busy")))
        Record(QStringLiteral("Busy"));
    if (busyPolls < 0)
        return true;
    if (busyPolls > 0) {
        --busyPolls;
        return true;
    }
    return false;
}

void FakeBrowser::ExecWB(int command, int)
{
    Record(QStringLiteral("ExecWB"), QString::number(command));
    // Select-all then cut on the focused field empties it onto the clipboard.
    if (command == OLECMDID_SELECTALL) {
        selectedAll_ = true;
    } else if (command == OLECMDID_CUT && selectedAll_) {
        // A cut clears the flag, while other commands leave it set; a cut without a prior
        // select-all changes nothing.
        selectedAll_ = false;
        if (const auto element = Get(focused)) {
            clipboard = element->text.value_or(QString());
            element->text = QString();
        }
    }
}

ElementLookup FakeBrowser::GetElementById(const QString& id)
{
    Record(QStringLiteral("GetElementById"), id);
    const auto element = Get(id);
    if (!element)
        return {missingKind, nullptr};
    // With missesBeforeFound 2, the first two look-ups give missingKind and the third finds the
    // element.
    if (element->missesBeforeFound > 0) {
        --element->missesBeforeFound;
        return {missingKind, nullptr};
    }
    return {ElementLookup::Element, element};
}
