// The waits, the element look-up and the trace of a check of one NIP on the portal page.

#include <QPlainTextEdit>

#include <algorithm>

#include "common/Memo.h"
#include "platform/Ui.h"
#include "vatweb/SpinEdit.h"
#include "vatweb/ZizeZERplWEB.h"

namespace {
// The longest a check waits for a busy browser, and for one element to appear.
constexpr int kBusyWaitSeconds = 15;
constexpr int kLookupWaitSeconds = 30;

// The time taken, as seconds and milliseconds ("ss:zzz"); whole minutes are not shown.
QString secondsAndMillis(qint64 ms)
{
    if (ms < 0)
        ms = 0;
    return QStringLiteral("%1:%2")
        .arg((ms / 1000) % 60, 2, 10, QLatin1Char('0'))
        .arg(ms % 1000, 3, 10, QLatin1Char('0'));
}
}  // namespace

void TForm_CheckNIPpl::CzekajPetla()
{
    const int cycles = ed_for->Value();
    for (int i = 0; i < cycles; ++i) {
        ui().Sleep(std::max(0, ed_Delay->Value()));
        ui().ProcessMessages();
    }
}

void TForm_CheckNIPpl::SladPL(const QString& line)
{
    if (!MemoTrace->isHidden())
        MemoAdd(MemoTrace, line);
}

void TForm_CheckNIPpl::KoniecSladuPL()
{
    if (!MemoTrace->isHidden()) {
        if (BladStrony)
            MemoAdd(MemoTrace, QStringLiteral("* error"));
        const QDateTime now = ui().Now();
        MemoAdd(MemoTrace, QStringLiteral(".end: ") + now.toString(QStringLiteral("HH:mm:ss")) + QLatin1Char('/') +
                               secondsAndMillis(CheckStart.msecsTo(now)));
    }
    if (BladStrony)
        ui().Sleep(std::max(0, sb_AfterError->Value()));
}

bool TForm_CheckNIPpl::CzekajNaPrzegladarke()
{
    const QDateTime deadline = ui().Now().addSecs(kBusyWaitSeconds);
    while (WebBrowser1->Busy()) {
        ui().ProcessMessages();
        if (ui().Now() > deadline || Przerwij) {
            SladPL(QStringLiteral("web.busy > 15 sek"));
            KoniecSladuPL();
            return true;
        }
    }
    return false;
}

bool TForm_CheckNIPpl::ZnajdzPole(std::shared_ptr<WebElement>& element, const QString& id,
                                  const QString& description, bool Proba)
{
    if (!Proba)
        SladPL(QStringLiteral("Find \"%1\" %2").arg(id, description));
    int count = 0;
    const QDateTime deadline = ui().Now().addSecs(kLookupWaitSeconds);
    element.reset();
    do {
        ui().ProcessMessages();
        ++count;
        const ElementLookup found = WebBrowser1->GetElementById(id);
        if (found.Found()) {
            element = found.element;
            return true;
        }
        if (Proba)
            return false;
        SladPL(QStringLiteral("Id[") + id + QStringLiteral("].is:") + found.TypeName());
        CzekajPetla();
    } while (!(ui().Now() > deadline || count > ed_for->Value() || Przerwij));

    const QString text = QStringLiteral("Nie odnaleziono pola \"%1\"").arg(id);
    if (!CheckSilent)
        ui().ShowMessage(text);
    ui().MessageBox(text, QStringLiteral("StatusNIP"), MB_OK);
    BladStrony = true;
    SladPL(QStringLiteral("Not find"));
    KoniecSladuPL();
    return false;
}
