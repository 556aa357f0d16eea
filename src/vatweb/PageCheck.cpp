// The check of one NIP on the portal page: the waits, the element look-up and the trace.

#include <QPlainTextEdit>

#include <algorithm>

#include "common/Memo.h"
#include "platform/Exception.h"
#include "platform/Ui.h"
#include "vatweb/SpinEdit.h"
#include "vatweb/Test_kod.h"
#include "vatweb/ZizeZERplWEB.h"

namespace {
// The longest a check waits for a busy browser, and for one element to appear.
constexpr int kBusyWaitSeconds = 15;
// This is the deadline in ZnajdzPole. A look-up also ends sooner once its tries exceed ed_for.
constexpr int kLookupWaitSeconds = 30;

// The time taken, as seconds and milliseconds ("ss:zzz"); whole minutes are not shown.
QString secondsAndMillis(qint64 ms)
{
    // A negative span shows as zero, not as a negative number.
    if (ms < 0)
        ms = 0;
    // For example, 75123 ms gives 75 s, which is 15 after the minute is dropped, and 123 ms, so
    // the result is "15:123".
    return QStringLiteral("%1:%2")
        .arg((ms / 1000) % 60, 2, 10, QLatin1Char('0'))
        .arg(ms % 1000, 3, 10, QLatin1Char('0'));
}

// The page's elements.
const QString kCheckButton = QStringLiteral("b-8");
const QString kClearButton = QStringLiteral("b-9");
const QString kNipField = QStringLiteral("b-7");
const QString kIndicator = QStringLiteral("indicator_b-7");
const QString kCaption = QStringLiteral("caption2_b-3");
const QString kDateLine = QStringLiteral("b-b");
// The tab index of an element that is ready to use, and of a check button while the page
// still shows an earlier result.
const QString kReady = QStringLiteral("100");
// Sprawdz reads this on the check button to decide whether it must first clear an earlier result.
const QString kShowsResult = QStringLiteral("-1");
// A caption that short holds no verdict yet.
constexpr int kShortCaption = 50;

// A member read as text, Null giving the empty text.
QString text(const std::optional<QString>& value) { return value.value_or(QString()); }

// A member read as text strictly: Null raises.
QString strictText(const std::optional<QString>& value, const QString& member)
{
    // Used for the indicator's title and the caption texts. A Null there ends the check with an
    // error and does not produce an empty verdict.
    if (!value)
        throw EBrowserError(QStringLiteral("The page gave no value (Null) for %1").arg(member));
    return *value;
}

// The verdict phrases, tested in this order; the first one found decides.
struct Verdict {
    QString phrase;
    int result;
    QString trace;
};
// "czynny" is tested before the other two phrases, and the loop in Sprawdz stops at the first
// phrase the caption contains.
const Verdict kVerdicts[] = {
    {QStringLiteral("podatnik VAT czynny"), nipCzynny, QStringLiteral("*Czynny")},
    {QStringLiteral("podatnik VAT zwolniony"), nipZwolniony, QStringLiteral("*Zwolniony")},
    {QStringLiteral("nie jest zarejestrowany"), nipNiezarejestrowany, QStringLiteral("*Nie zarejestrowany.")},
};
}  // namespace

// Waits ed_for cycles of ed_Delay each and processes events after every cycle. A negative delay
// counts as 0, and ed_for of 0 or below gives no wait. For example, 3 cycles of 200 ms is about
// 600 ms.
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
    // Nothing is written while the trace is hidden, so a check then leaves no trace at all.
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
    // The pause after a page error happens even when the trace is hidden. It slows a list run that
    // meets a failing page.
    if (BladStrony)
        ui().Sleep(std::max(0, sb_AfterError->Value()));
}

bool TForm_CheckNIPpl::CzekajNaPrzegladarke()
{
    // Returns true when it gave up, on the deadline or on Przerwij. It has already closed the
    // trace by then, so callers only return nipBladOdpowiedzi.
    const QDateTime deadline = ui().Now().addSecs(kBusyWaitSeconds);
    // There is no sleep here; events are processed until the browser stops being busy.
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
    // With Proba set, the look-up is one silent try: no trace, no retry and no message when the
    // element is missing.
    if (!Proba)
        SladPL(QStringLiteral("Find \"%1\" %2").arg(id, description));
    int count = 0;
    const QDateTime deadline = ui().Now().addSecs(kLookupWaitSeconds);
    // Cleared first, so a failed look-up leaves the caller with no element from an earlier call.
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
    // Only ShowMessage depends on CheckSilent; the MessageBox call is made in both modes.
    if (!CheckSilent)
        ui().ShowMessage(text);
    ui().MessageBox(text, QStringLiteral("StatusNIP"), MB_OK);
    // The trace is closed here, so a caller that gets false from a non-probe look-up returns
    // without closing it again.
    BladStrony = true;
    SladPL(QStringLiteral("Not find"));
    KoniecSladuPL();
    return false;
}

// Shares sb_AfterError with the pause after a page error in KoniecSladuPL.
void TForm_CheckNIPpl::Przerwa() { ui().Sleep(std::max(0, sb_AfterError->Value())); }

// Returns the status code of one NIP. Silent leaves Memo untouched. Each return path closes the
// trace once: either here at the end, or inside ZnajdzPole, CzekajNaPrzegladarke or fail.
int TForm_CheckNIPpl::Sprawdz(const QString& nip, bool Silent)
{
    // Local validation: the page is not touched.
    CheckStart = ui().Now();
    // Stored so that ZnajdzPole, called from within the check, knows whether to show its message.
    CheckSilent = Silent;
    SladPL(QStringLiteral("---"));
    BladStrony = false;
    SladPL(QStringLiteral("Start: ") + CheckStart.toString(QStringLiteral("HH:mm:ss")));

    const QByteArray digitBytes = TylkoCyfryNIP(ShortString(nip));
    const QString digits = QString::fromLatin1(digitBytes);
    SladPL(QStringLiteral("NIP:") + digits);
    // For example, "123-456-78" leaves 8 digits and is rejected here without touching the browser.
    if (digits.size() != 10) {
        if (!Silent)
            MemoSetText(Memo, QStringLiteral("Numer NIP: ") + nip + QStringLiteral(" - ma niepoprawną długość"));
        SladPL(QStringLiteral("Len(NIP)<>10"));
        KoniecSladuPL();
        return nipBlednaBudowa;
    }
    if (!SprawdzKodNIP(digitBytes)) {
        if (!Silent)
            MemoSetText(Memo, QStringLiteral("Numer NIP: ") + nip + QStringLiteral(" - jest nieprawidłowy"));
        SladPL(QStringLiteral("Błędna budowa NIP"));
        KoniecSladuPL();
        return nipBlednaBudowa;
    }

    // Ends the check on a failure of the page: marks the page error and closes the trace.
    const auto fail = [this] {
        BladStrony = true;
        KoniecSladuPL();
        return static_cast<int>(nipBladOdpowiedzi);
    };

    // The verdict loop can end without a matching phrase, through Przerwij or by running out of
    // reads. In those cases this starting value is what the check returns.
    int result = nipBladOdpowiedzi;
    try {
        std::shared_ptr<WebElement> checkButton, clearButton, nipField, caption;

        // A true result has already closed the trace, so this returns directly and does not call
        // fail.
        if (CzekajNaPrzegladarke())
            return nipBladOdpowiedzi;

        // An earlier result still on the page is cleared first.
        if (!ZnajdzPole(checkButton, kCheckButton, QStringLiteral("[Sprawdź]"), false))
            return nipBladOdpowiedzi;
        // A check button at "-1" means an earlier result is still shown. The clear button is
        // pressed only if it is ready, and the check button must then come back at "100".
        if (text(checkButton->tabindex()) == kShowsResult) {
            SladPL(QStringLiteral("b-8.tix=-1"));
            // A probe: when the clear button is missing the check fails at once, without waiting.
            if (!ZnajdzPole(clearButton, kClearButton, QString(), true)) {
                SladPL(QStringLiteral("b-8.tix=") + text(checkButton->tabindex()));
                return fail();
            }
            if (text(clearButton->tabindex()) == kReady) {
                clearButton->Focus();
                SladPL(QStringLiteral("b-9.click tix=100"));
                try {
                    clearButton->Click();
                    ui().ProcessMessages();
                    Przerwa();
                    ui().ProcessMessages();
                } catch (const std::exception&) {
                    SladPL(QStringLiteral("- nieudanie"));
                }
                CzekajNaPrzegladarke();
            }
            if (ZnajdzPole(checkButton, kCheckButton, QStringLiteral("(ponownie)"), false)) {
                const QString tabIndex = text(checkButton->tabindex());
                if (tabIndex != kReady) {
                    SladPL(QStringLiteral("b-8.tix=") + tabIndex);
                    return fail();
                }
            }
        }

        // The number into the NIP field.
        try {
            if (!ZnajdzPole(nipField, kNipField, QStringLiteral("[NIP]"), false))
                return nipBladOdpowiedzi;
            const QString tabIndex = text(nipField->tabindex());
            if (tabIndex != kReady) {
                SladPL(QStringLiteral("b-7.tix=") + tabIndex);
                return fail();
            }
            // The value is read back after the browser settles. A field that did not take the
            // number is cleared, if possible, and the check fails.
            nipField->setValue(digits);
            ui().ProcessMessages();
            CzekajNaPrzegladarke();
            if (text(nipField->value()) != digits) {
                SladPL(QStringLiteral("Nie udało się wpisać NIPu ?"));
                if (ZnajdzPole(clearButton, kClearButton, QString(), true) &&
                    text(clearButton->tabindex()) == kReady) {
                    clearButton->Focus();
                    clearButton->Click();
                    ui().ProcessMessages();
                }
                return fail();
            }
        } catch (const std::exception&) {
            if (!Silent)
                MemoAdd(Memo, QStringLiteral("Exception \"b-7\""));
            SladPL(QStringLiteral("Exception b-7"));
            return fail();
        }

        // The press.
        if (!ZnajdzPole(checkButton, kCheckButton, QStringLiteral("[Sprawdź]"), false))
            return nipBladOdpowiedzi;
        if (!Silent)
            MemoSetText(Memo, QStringLiteral("Czekaj... "));
        ui().ProcessMessages();
        const QString pressTabIndex = text(checkButton->tabindex());
        // The check button is pressed only when it shows it is ready.
        if (pressTabIndex != kReady) {
            SladPL(QStringLiteral("! b-8.tabindex=") + pressTabIndex);
            return fail();
        }
        checkButton->Focus();
        checkButton->Click();
        if (CzekajNaPrzegladarke())
            return nipBladOdpowiedzi;

        // The page must still hold the number.
        if (!ZnajdzPole(nipField, kNipField, QStringLiteral("(weryfikacja)"), false))
            return fail();
        // After the press the field must still hold the same digits, or the answer could belong to
        // another number.
        if (text(nipField->value()) != digits) {
            BladStrony = true;
            SladPL(QStringLiteral("Zagubiony NIP?=") + text(nipField->value()));
            // Empty the field through the browser's own editing commands.
            nipField->setValue(QStringLiteral("1111111111"));
            nipField->Focus();
            WebBrowser1->ExecWB(OLECMDID_SELECTALL, 0);
            WebBrowser1->ExecWB(OLECMDID_CUT, 0);
            CzekajNaPrzegladarke();
            KoniecSladuPL();
            return nipBladOdpowiedzi;
        }

        // The page's own verdict on the number.
        const ElementLookup indicator = WebBrowser1->GetElementById(kIndicator);
        if (indicator.Found()) {
            const QString title = strictText(indicator.element->Title(), QStringLiteral("Title"));
            // The page rejected the number. The check returns nipBlednaBudowa and empties the
            // field the same way as above.
            if (title.contains(QStringLiteral("Niepoprawny"))) {
                result = nipBlednaBudowa;
                if (!Silent)
                    MemoSetText(Memo, QStringLiteral("Błąd NIP?=") + title);
                SladPL(QStringLiteral("iB-7=") + title);
                nipField->Focus();
                WebBrowser1->ExecWB(OLECMDID_SELECTALL, 0);
                WebBrowser1->ExecWB(OLECMDID_CUT, 0);
                Przerwa();
                CzekajNaPrzegladarke();
                KoniecSladuPL();
                return result;
            }
        }

        // The result form: its clear button shows with it.
        QString description = QStringLiteral("[Wyczyść]");
        // Each ZnajdzPole call retries on its own. This loop repeats it until misses reaches
        // ed_for, so with ed_for 3 it makes at most 3 calls.
        for (int misses = 0;;) {
            if (ZnajdzPole(clearButton, kClearButton, description, false))
                break;
            if (++misses >= ed_for->Value()) {
                BladStrony = true;
                SladPL(QStringLiteral("not find"));
                KoniecSladuPL();
                return nipBladOdpowiedzi;
            }
            ui().ProcessMessages();
            Przerwa();
            description = QStringLiteral("Ponownie");
        }

        // The verdict.
        description = QStringLiteral("[Wynik]");
        CzekajPetla();
        // A caption of up to kShortCaption characters is not yet a verdict. It is read again after
        // a pause, up to ed_for reads.
        for (int reads = 0;;) {
            if (!ZnajdzPole(caption, kCaption, description, false))
                return nipBladOdpowiedzi;
            description = QStringLiteral("(ponownie)");
            ++reads;
            Msg = strictText(caption->innerText(), QStringLiteral("innerText"));
            // A long caption that matches no phrase is traced as undetermined. The result then
            // stays nipBladOdpowiedzi, but the caption still goes to Memo.
            if (Msg.size() > kShortCaption) {
                const Verdict* verdict = nullptr;
                for (const Verdict& v : kVerdicts) {
                    if (Msg.contains(v.phrase)) {
                        verdict = &v;
                        break;
                    }
                }
                if (verdict) {
                    result = verdict->result;
                    SladPL(verdict->trace);
                } else {
                    SladPL(QStringLiteral("*Nieokreślony:") + Msg);
                }
                // The caption pointer is reused for the date line, which is appended after two
                // carriage returns.
                if (ZnajdzPole(caption, kDateLine, QStringLiteral("[Data]"), false)) {
                    try {
                        Msg = Msg + QStringLiteral("\r\r") + strictText(caption->innerText(), QStringLiteral("InnerText"));
                    } catch (const std::exception&) {
                        // Without its date line the verdict stands as read.
                    }
                }
                if (!Silent)
                    MemoSetText(Memo, Msg);
                break;
            }
            ui().ProcessMessages();
            Przerwa();
            CzekajNaPrzegladarke();
            // On Przerwij the loop ends without a verdict, and BladStrony is left unset.
            if (Przerwij)
                break;
            if (reads >= ed_for->Value()) {
                BladStrony = true;
                SladPL(QStringLiteral("No message"));
                break;
            }
        }

        // Ready the page for the next number.
        if (ZnajdzPole(clearButton, kClearButton, QStringLiteral("[Wyczyść]"), false)) {
            clearButton->Focus();
            clearButton->Click();
            CzekajPetla();
        }
    } catch (const Exception& e) {
        SladPL(QStringLiteral("blok Except"));
        SladPL(e.Message());
        BladStrony = true;
        result = nipBladOdpowiedzi;
    }
    // Reached by the paths that did not return early; these close the trace here.
    KoniecSladuPL();
    return result;
}
