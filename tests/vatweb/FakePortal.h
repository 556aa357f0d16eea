#pragma once
// The portal page scripted on the fake browser: the NIP field, the check button and the
// indicator; pressing the check button shows the result form (clear button, caption and
// date line) and sets the check button to -1; the clear button takes the form away.

#include <QMap>

#include "support/FakeBrowser.h"

inline const QString kCzynny =
    QStringLiteral("Podmiot o podanym identyfikatorze podatkowym NIP jest zarejestrowany jako podatnik VAT czynny");
inline const QString kZwolniony =
    QStringLiteral("Podmiot o podanym identyfikatorze podatkowym NIP jest zarejestrowany jako podatnik VAT zwolniony");
inline const QString kNiezarejestrowany =
    QStringLiteral("Podmiot o podanym identyfikatorze podatkowym NIP nie jest zarejestrowany jako podatnik VAT");
inline const QString kDataSprawdzenia = QStringLiteral("Data sprawdzenia: 12-12-2026 10:00:00");

struct FakePortal {
    explicit FakePortal(FakeBrowser& browser) : page(browser)
    {
        page.Add(QStringLiteral("b-7"))->text = QString();
        page.Add(QStringLiteral("indicator_b-7"))->title = QString();
        page.Add(QStringLiteral("b-8"))->onClick = [this] { ShowResult(); };
    }

    // The verdict the next press shows, by the digits in the field (default: `verdict`).
    QString VerdictFor(const QString& digits) const
    {
        return verdicts.contains(digits) ? verdicts.value(digits) : verdict;
    }

    void ShowResult()
    {
        const auto field = page.Get(QStringLiteral("b-7"));
        const QString digits = field ? field->text.value_or(QString()) : QString();
        if (rejected.contains(digits)) {
            page.Get(QStringLiteral("indicator_b-7"))->title = QStringLiteral("Niepoprawny NIP");
            return;
        }
        page.Get(QStringLiteral("b-8"))->tabIndex = QStringLiteral("-1");
        page.Add(QStringLiteral("b-9"))->onClick = [this] { Clear(); };
        page.Add(QStringLiteral("caption2_b-3"))->innerTexts = {VerdictFor(digits)};
        page.Add(QStringLiteral("b-b"))->innerTexts = {kDataSprawdzenia};
    }

    void Clear()
    {
        page.Get(QStringLiteral("b-8"))->tabIndex = QStringLiteral("100");
        if (const auto field = page.Get(QStringLiteral("b-7")))
            field->text = QString();
        page.Get(QStringLiteral("indicator_b-7"))->title = QString();
        page.Remove(QStringLiteral("b-9"));
        page.Remove(QStringLiteral("caption2_b-3"));
        page.Remove(QStringLiteral("b-b"));
    }

    FakeBrowser& page;
    QString verdict = kCzynny;
    QMap<QString, QString> verdicts;
    QStringList rejected;  // numbers the page marks "Niepoprawny"
};
