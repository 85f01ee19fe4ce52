#pragma once
// Upkeep of Herramientas > Mantenimiento that changes no business data: the configuration tables
// copied into the backup database, and the list of documents that should have a voucher.
namespace telvar::dbaccess {
class TsrADO;
}

namespace telvar::tools {

class BackUpConfiguracion {
public:
    explicit BackUpConfiguracion(dbaccess::TsrADO& ed) : ed_(ed) {}
    // "BackUP Cofiguracion": each table copied under a name stamped with the minute of the run.
    void mnuBackUpConfig_Click();

private:
    dbaccess::TsrADO& ed_;
};

class DocumentosSinContabilizar {
public:
    explicit DocumentosSinContabilizar(dbaccess::TsrADO& ed) : ed_(ed) {}
    // "Documentos Sin Contabilizar": entry and exit documents dated before the program date whose
    // type posts and that have no voucher, into a run log opened at the end.
    void mnuContabDSC_Click();

private:
    dbaccess::TsrADO& ed_;
};

}  // namespace telvar::tools
