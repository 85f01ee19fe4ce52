#pragma once
// Amounts, quantities and prices as a user types them under the Colombian settings (the tests'
// region), and what each window must make of them: the number as plain text, or a refusal.
// Every window kind that takes a typed number runs this one table. Header only.
//   for (const auto& k : telvar::test::kNumerosTecleados) ...

namespace telvar::test {

struct NumeroTecleado {
    const char* texto;
    const char* valor;  // the number read ("3456.78"); nullptr: refused with a message
};

inline constexpr NumeroTecleado kNumerosTecleados[] = {
    {"3.456,78", "3456.78"}, {"3456,78", "3456.78"}, {"1.000", "1000"},   {"-12,5", "-12.5"},
    {"$ 1.234,5", "1234.5"}, {"0,1", "0.1"},          {"7", "7"},         {"12,50", "12.5"},
    {"3456.78", nullptr},    {"1,000.50", nullptr},   {"1.23.4", nullptr}, {"12,3,4", nullptr},
    {"1e3", nullptr},        {"12-3", nullptr},       {"abc", nullptr},
};

}  // namespace telvar::test
