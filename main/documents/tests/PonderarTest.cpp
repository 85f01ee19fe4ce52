// The weighted value of one cost component: exact decimal, rounded once, half to even.
#include <gtest/gtest.h>

#include "Costeo.h"
#include "Decimal.h"

using namespace telvar;
using telvar::documents::Costeo;

namespace {
Currency M(const char* t) { return *Currency::parse(QString::fromLatin1(t)); }
Decimal D(const char* t) { return *Decimal::parse(QString::fromLatin1(t)); }
}  // namespace

TEST(CosteoPonderar, WeightsByStockAndQuantityAndRoundsOnceHalfToEven) {
    struct Caso {
        const char* anterior;
        const char* E;
        const char* compra;
        const char* C;
        const char* esperado;
    };
    const Caso casos[] = {
        {"500", "100", "600", "10", "509.0909"},     // the worked example's base
        {"95", "100", "114", "10", "96.7273"},
        {"0", "100", "6", "10", "0.5455"},
        {"0.0001", "1", "0", "1", "0"},              // 0.00005: half to even, down
        {"0.0003", "1", "0", "1", "0.0002"},         // 0.00015: half to even, up
        {"18", "50", "20", "10", "18.3333"},         // imported unit cost
        {"1000", "0.5", "1000", "0.25", "1000"},     // fractional stock and quantity
    };
    for (const auto& c : casos)
        EXPECT_EQ(Costeo::Ponderar(M(c.anterior), D(c.E), M(c.compra), D(c.C)).toString(), QString::fromLatin1(c.esperado))
            << c.anterior << " x " << c.E << " + " << c.compra << " x " << c.C;
}
