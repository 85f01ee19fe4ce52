/*
 * Turns the column names of a form's source object into INSERTs on `campos`. After the user's Yes,
 * the kind of object decides the SELECT, which is opened read-only for its field list alone; the
 * rows then go out one by one on the same connection. Resolving the view and opening the SELECT
 * run as steps of one `StepRunner`, and a step that fails ends the fill before any row is written.
 */
#include "AutollenarCampos.h"

#include "Ask.h"
#include "Recordset.h"
#include "SesionPrg.h"
#include "SqlText.h"
#include "StepRunner.h"
#include "TsrADO.h"
#include "TsrVistas.h"
#include "VbError.h"

namespace telvar::forms {

bool AutollenarCampos(dbaccess::TsrADO& ed, const EncabezadoForm& e) {
    if (Ask::msgBox(QStringLiteral("¿Está seguro de Insertar Nuevos Registros para este Formulario?"), vbYesNo,
                    QStringLiteral("Advertencia...")) != vbYes)
        return false;
    // Only a null name stops here; an empty one that is not null goes on.
    if (e.objetoSQL.isNull()) return false;

    StepRunner run(Sesion().modoDepuracion);
    run.setMessagePrefix(QStringLiteral("Ocurrió el error # :"));
    QString sql;
    // The kind is compared as written: only these names are known.
    const QString tipo = e.tipoObjSQL;
    if (tipo == QStringLiteral("VIEW") || tipo == QStringLiteral("TABLE") || tipo == QStringLiteral("TABLA")) {
        // LIMIT 0 brings the columns without reading any data.
        sql = QStringLiteral("SELECT * FROM ") + ado::sqlIdentifier(e.objetoSQL) + QStringLiteral(" LIMIT 0;");
    } else if (tipo == QStringLiteral("VISTA")) {
        if (!run.step(QStringLiteral("vista"), [&] {
                auto& vistas = dataforms::VistasAPP();
                vistas.setEntornoDatos(&ed);
                auto v = vistas.IdSql(e.objetoSQL, QStringLiteral("VISTA"));
                if (!v) throw VbError(91, QStringLiteral("No existe la vista [") + e.objetoSQL + QStringLiteral("]"));
                vistas.GenerarSQL(v);
                sql = v->StrSQL;
            }))
            return false;
    } else {
        // A section on a free statement names no object whose columns could be read.
        return true;
    }

    ado::RecordsetPtr rs;
    if (!run.step(QStringLiteral("columnas"), [&] {
            rs = ed.OpenRS(sql, ado::adLockReadOnly, ado::adOpenStatic, false, true);
            // Raised as an error so that a failed open takes the same route as any other failure
            // in the step.
            if (!rs) throw VbError(ed.LastErrorNumber(), ed.LastErrorDesc());
        }))
        return false;
    if (!rs) return false;
    const QString tabla = e.tabla.toLower();
    for (int i = 0; i < rs->Fields().Count(); ++i) {
        const QString nombre = rs->Fields().Item(i).Name();
        // With idForm F1, a third column Saldo gets IndexC 2, 'Saldo' as name, title and field,
        // and the key 'F1-Saldo'.
        const QString insertar =
            QStringLiteral("INSERT INTO campos (IndexC, NomCampo, Ancho, B_AnchoDescrip, AnchoTitulo, Titulo, Alineacion, "
                           "Estilo, Tabla, Campo, Tipo, Origen, IdForm, LlaveComb) VALUES (") +
            QString::number(i) + QStringLiteral(", ") + ado::sqlLiteral(nombre) + QStringLiteral(", 2000, 2000, 2000, ") +
            ado::sqlLiteral(nombre) + QStringLiteral(", 0, 'NORMAL', ") + ado::sqlLiteral(tabla) + QStringLiteral(", ") +
            ado::sqlLiteral(nombre) + QStringLiteral(", 'TEXTO', 'Index', ") + ado::sqlLiteral(e.idForm) +
            QStringLiteral(", ") + ado::sqlLiteral(e.idForm + QStringLiteral("-") + nombre) + QStringLiteral(");");
        // The result is not read, so the true below means that every column was tried, not that
        // every row was stored.
        ed.ExecuteSQL(insertar);
    }
    return true;
}

}  // namespace telvar::forms
