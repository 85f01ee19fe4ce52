#pragma once
// The dependency rules of document and voucher forms before an edit or a delete: a named view
// lists, for the current record, each dependency with its blocking code and its rule for
// editing and deleting. A dependency blocks, asks a special permission, reverts the record's
// pre-approval or, on a delete, puts the removal of the document's accounting voucher into the
// delete script.
//
// Reverts run only once every row has passed: on an edit at once, each in its own
// transaction; on a delete their statements go into the delete script, so they run inside the
// delete's transaction after its confirmation and never when the delete does not run.
#include <QList>
#include <QString>
#include <memory>

#include "Recordset.h"
#include "Variant.h"
#include "cScriptSQL.h"

namespace telvar::dbaccess {
class TsrADO;
}

namespace telvar::engine {

class ReglasDependencias {
public:
    // `index` 5 edits, 8 deletes; `rs1` is the master data set on the record `idRS`.
    ReglasDependencias(dbaccess::TsrADO& ed, int index, const QString& tablaPri, const QString& idRS,
                       ado::RecordsetPtr rs1);

    // True when the action may go on; every false has shown its reason (or the permission
    // check has), except a voucher id that cannot be read.
    bool Superar(std::shared_ptr<scripts::cScriptSQL>& xscr);

    // The view that holds the dependencies of a record of that table, empty for none
    // (`tipoComprobante` is read for vouchers only).
    static QString VistaDe(const QString& tablaPri, const QString& tipoComprobante);
    // The description of a view row: bytes come in the system's ANSI code page.
    static QString Descripcion(const Variant& valor);

private:
    enum class Reversion { DocumentoA, DocumentoB, Comprobante };

    bool Fila(const ado::RecordsetPtr& rs, std::shared_ptr<scripts::cScriptSQL>& xscr);
    bool Adicionales();
    // "PERMITIR", "DENEGAR" or anything else; an "AUT=" rule becomes "PERMITIR" once granted,
    // `negado` when the permission is refused.
    QString Regla(const ado::RecordsetPtr& rs, bool& negado) const;
    bool PermisoAbonos() const;
    bool QuitarComprobante(const ado::RecordsetPtr& rs, std::shared_ptr<scripts::cScriptSQL>& xscr);
    void Revertir(Reversion r);
    bool EjecutarReversiones(std::shared_ptr<scripts::cScriptSQL>& xscr);
    bool Bloquear(const QString& codigo, const QString& descripcion) const;
    QString Columna(const QString& nombre) const;

    dbaccess::TsrADO& ed_;
    int index_;
    QString tabla_;
    QString idRS_;
    ado::RecordsetPtr rs1_;
    QList<Reversion> reversiones_;
};

}  // namespace telvar::engine
