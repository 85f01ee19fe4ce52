/*
 * Checks that objects are created from names registered at run time, whatever the case or
 * surrounding blanks of the name. Small local types stand for two unrelated base classes, so that
 * a request for the wrong base can be tested too. Failures are compared by their error number.
 */
#include "ClassFactory.h"

#include <gtest/gtest.h>

using telvar::ClassFactory;
using telvar::VbError;

namespace {

struct Printer {
    virtual ~Printer() = default;
    virtual QString name() const = 0;
};
struct PrinterCOM : Printer {
    QString name() const override { return QStringLiteral("com"); }
};
struct Window {
    virtual ~Window() = default;
};

// Returns 0 when nothing is thrown; an exception of another type passes through and fails the
// test.
int errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const VbError& e) {
        return e.number();
    }
    return 0;
}

TEST(ClassFactory, CreatesByNameInAnyCase) {
    ClassFactory::registerClass<Printer>("TsrReport356.TsrPrinterCOM", [] { return std::make_unique<PrinterCOM>(); });
    ClassFactory::registerClass<Window>("FRMMAESTRO", [] { return std::make_unique<Window>(); });

    for (const char* name : {"TsrReport356.TsrPrinterCOM", "tsrreport356.tsrprintercom", " TSRREPORT356.TSRPRINTERCOM "}) {
        auto p = ClassFactory::create<Printer>(name);
        ASSERT_TRUE(p) << name;
        EXPECT_EQ(p->name(), QStringLiteral("com"));
    }
    EXPECT_TRUE(ClassFactory::create<Window>("frmMaestro"));
    EXPECT_TRUE(ClassFactory::isRegistered("FrmMaestro"));

    EXPECT_EQ(errorOf([] { ClassFactory::create<Window>("FRMNOEXISTE"); }), 429);
    // The name is registered, but for Printer, so asking for a Window is a type mismatch (13) and
    // not an unknown class (429).
    EXPECT_EQ(errorOf([] { ClassFactory::create<Window>("TsrReport356.TsrPrinterCOM"); }), 13);
    try {
        ClassFactory::create<Window>("Excel.Application");
    } catch (const VbError& e) {
        EXPECT_EQ(e.description(), QStringLiteral("ActiveX component can't create object"));
    }

    ClassFactory::unregisterClass("frmmaestro");
    EXPECT_EQ(errorOf([] { ClassFactory::create<Window>("FRMMAESTRO"); }), 429);
}

}  // namespace
