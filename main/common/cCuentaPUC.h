#pragma once
// One entry of the chart of accounts, loaded on first use.
#include <QString>

namespace telvar {

namespace dbaccess {
class TsrADO;
}

class cCuentaPUC {
public:
    dbaccess::TsrADO* ED = nullptr;

    // Loads the account the first time (later calls keep that entry); always answers "".
    QString ID(const QString& Cuenta, bool ForzarCarga = false);

    const QString& Codigo() const { return codigo_; }
    bool Resumen() const { return resumen_; }
    const QString& Naturaleza() const { return naturaleza_; }

private:
    bool cargada_ = false;
    QString codigo_;
    bool resumen_ = false;
    QString naturaleza_;
};

} // namespace telvar
