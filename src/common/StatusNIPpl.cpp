/*
 * Turns a VAT status check result code into the Polish text shown for it, with one fixed phrase
 * per StatusNIPpl code.
 */
#include "common/StatusNIPpl.h"

QString OpisStatusuPL(int code)
{
    switch (code) {
    case nipCzynny: return QStringLiteral("podatnik VAT czynny");
    case nipNieokreslony: return QStringLiteral("nie określono");
    case nipNiezarejestrowany: return QStringLiteral("nie zarejestrowany");
    case nipZwolniony: return QStringLiteral("podatnik VAT zwolniony");
    case nipBlednaBudowa: return QStringLiteral("błędna budowa NIPu");
    case nipBladOdpowiedzi: return QStringLiteral("błąd odpowiedzi");
    case nipBladFormatki: return QStringLiteral("błąd utworzenia formatki");
    // Any integer outside the enum, such as 2 or -6, lands here.
    default: return QStringLiteral("błędny numer statusu");
    }
}
