#pragma once
// "Reenumerar Consecutivos" (menu Test, user root): the vouchers of one type in the session's
// branch numbered again 1, 2, 3 ... in date order, after a copy of them into the backup
// database; the type's counter ends at the last number.
namespace telvar::dbaccess {
class TsrADO;
}

namespace telvar::tools {

class ReenumerarConsecutivos {
public:
    explicit ReenumerarConsecutivos(dbaccess::TsrADO& ed) : ed_(ed) {}
    void mnuReenumerarConsec_Click();

private:
    dbaccess::TsrADO& ed_;
};

}  // namespace telvar::tools
