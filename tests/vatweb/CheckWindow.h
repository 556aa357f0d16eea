#pragma once
// The VAT status window on the fake browser, with its check's internals within reach of
// the tests.

#include <QLineEdit>
#include <QPlainTextEdit>

#include <memory>
#include <ostream>

#include "common/Memo.h"
#include "support/FakeBrowser.h"
#include "vatweb/SpinEdit.h"
#include "vatweb/ZizeZERplWEB.h"

class CheckWindow : public TForm_CheckNIPpl {
public:
    explicit CheckWindow(std::unique_ptr<WebBrowser> browser) : TForm_CheckNIPpl(nullptr, std::move(browser)) {}

    using TForm_CheckNIPpl::BladStrony;
    using TForm_CheckNIPpl::CheckSilent;
    using TForm_CheckNIPpl::CheckStart;
    using TForm_CheckNIPpl::CzekajNaPrzegladarke;
    using TForm_CheckNIPpl::CzekajPetla;
    using TForm_CheckNIPpl::KoniecSladuPL;
    using TForm_CheckNIPpl::Przerwa;
    using TForm_CheckNIPpl::SladPL;
    using TForm_CheckNIPpl::ZnajdzPole;

    // The trace lines written since the window opened (its three opening lines left out).
    QStringList Trace() const { return MemoLines(MemoTrace).mid(3); }
};

// A number typed into a spin edit and not yet confirmed.
inline void TypeInto(SpinEdit* spin, const QString& text) { spin->findChild<QLineEdit*>()->setText(text); }

// Readable texts in test failures.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }
