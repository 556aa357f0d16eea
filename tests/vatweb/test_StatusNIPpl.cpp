/*
 * Checks that OpisStatusuPL gives each status code from -5 to 1 its own text, and that codes
 * outside that range, above or below, all get the same error text.
 */
#include <gtest/gtest.h>

#include "common/StatusNIPpl.h"

namespace {

TEST(OpisStatusuPL, DescribesEveryCode)
{
    const std::pair<int, const char*> cases[] = {
        {1, "podatnik VAT czynny"},       {0, "nie określono"},
        {-1, "nie zarejestrowany"},       {-2, "podatnik VAT zwolniony"},
        {-3, "błędna budowa NIPu"},       {-4, "błąd odpowiedzi"},
        {-5, "błąd utworzenia formatki"}, {2, "błędny numer statusu"},
        {-6, "błędny numer statusu"},     {1000, "błędny numer statusu"},
    };
    for (const auto& [code, text] : cases)
        EXPECT_EQ(OpisStatusuPL(code), QString::fromUtf8(text)) << code;
}

}  // namespace
