#pragma once
// The result codes of the VAT status check (StatusNIPpl) and their Polish descriptions.

#include <QString>

// 1 active VAT payer, -1 not registered, -2 exempt, -3 malformed NIP, -4 any other
// failure; 0 (undetermined) and -5 (the window could not be created) are never the
// result of a check but have descriptions.
enum StatusNIPpl : int {
    nipCzynny = 1,
    nipNieokreslony = 0,
    nipNiezarejestrowany = -1,
    nipZwolniony = -2,
    nipBlednaBudowa = -3,
    nipBladOdpowiedzi = -4,
    nipBladFormatki = -5,
};

// The description of a status code; any other value gives "błędny numer statusu".
QString OpisStatusuPL(int code);
