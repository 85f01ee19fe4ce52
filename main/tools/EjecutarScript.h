#pragma once
// "Ejecutar Script" of the Sistema menu: the user root runs one stored script, from the program's
// scripts or from a file, on the session database, all or nothing.
namespace telvar::dbaccess {
class TsrADO;
}

namespace telvar::tools {

class EjecutarScript {
public:
    explicit EjecutarScript(dbaccess::TsrADO& ed) : ed_(ed) {}
    void mnuExecuteScript_Click();

private:
    dbaccess::TsrADO& ed_;
};

}  // namespace telvar::tools
