#pragma once
// Pieces of the menu item dispatch: the window class that opens a definition and the data of a
// report item.
#include <QString>

namespace telvar::dbaccess {
class TsrADO;
}

namespace telvar::shell {

class DespachoMenu {
public:
    // "FRMNR" in any case is replaced: without sub-section "FRMMAESTRO", a main table that
    // starts with "DOCUMENTOS" "FRMDOCUMENTOES", else "FRMMAESTRODETALLES". Other names stay.
    static QString ClaseVentana(const QString& FormPrg, bool TieneSub, const QString& TablaPri);
    static bool EsReemplazado(const QString& FormPrg);
    // The report's SQL by the section's SepPar: "[" replaces "[FILTROWHERE]" (any case) by the
    // ready filter; "@" sets @CTA and @<CampoWhere> to the value on `ed`, bound, the variable only
    // when CampoWhere is a plain identifier, and keeps the SQL; anything else gives no SQL.
    static QString SqlReporte(dbaccess::TsrADO& ed, const QString& SepPar, const QString& SQL, const QString& FiltroWhere,
                              const QString& CampoWhere, const QString& ValorWhere);
};

}  // namespace telvar::shell
