#pragma once
// Fixture for suites that work through the program's connection object on a company database:
// `ed`, opened on the scratch database, is the session's connection for the test.
//   class MyTest : public telvar::test::ConexionDbSuite<MyTest> {};
#include <gtest/gtest.h>
#include <memory>

#include "CompanyDbSuite.h"
#include "OpenTsrADO.h"
#include "SesionPrg.h"
#include "TsrADO.h"

namespace telvar::test {

template <class Derived>
class ConexionDbSuite : public CompanyDbSuite<Derived> {
protected:
    void SetUp() override {
        CompanyDbSuite<Derived>::SetUp();
        if (::testing::Test::IsSkipped() || ::testing::Test::HasFatalFailure()) return;
        ed = openTsrADO(this->db().name());
        ASSERT_TRUE(ed);
        Sesion().fmED = ed.get();
    }
    void TearDown() override { Sesion().fmED = nullptr; }

    std::unique_ptr<dbaccess::TsrADO> ed;
};

}  // namespace telvar::test
