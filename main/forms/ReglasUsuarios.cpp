/*
 * Finishes the save of a program user in two steps that run in order. The groups CAJEROS and
 * VENTAS first get a cash box, asked for under a permission and written through ed; then the
 * user's server account is brought up to the stored level through adm. A cash-box step that is
 * refused, fails or finds no match just ends, and the account step still follows.
 */
#include "ReglasUsuarios.h"

#include "Ask.h"
#include "CuentaUsuario.h"
#include "GeneralPRGPermisos.h"
#include "Recordset.h"
#include "SesionPrg.h"
#include "SqlText.h"
#include "TsrADO.h"
#include "TsrParametros.h"
#include "VbConvert.h"

namespace telvar::forms {

namespace {

// Digits only: a workstation or cash box that is no number fails the query, as the step says.
QString Numero(const QString& texto) {
    // The number is parsed and printed again, so " 007 " becomes 7 and nothing but digits and a
    // sign reaches the SQL. For an empty or non-numeric text, Puesto = NULL AND 1 = 0 is a
    // condition that matches no row.
    const QString t = texto.trimmed();
    bool ok = false;
    const qlonglong n = t.toLongLong(&ok);
    return ok ? QString::number(n) : QStringLiteral("NULL AND 1 = 0");
}

void AsignarCaja(dbaccess::TsrADO& ed, const UsuarioGuardado& u) {
    TsrParametros p;
    p.Add(QStringLiteral("Caja"), QStringLiteral("Numero"), QString(), Variant(Sesion().puesto), QStringLiteral("cajas"));
    QString accion, mensaje, autorizo;
    if (!GeneralPRG::Autorizar(QStringLiteral("01_100"), QStringLiteral("Asignar caja al usuario"), 5, QString(), accion,
                               mensaje, QStringLiteral("BD"), autorizo, &p))
        return;
    const TsrParametro* caja = p.Buscar(QStringLiteral("Caja"));
    const QString valor = caja ? Numero(caja->Valor().toText()) : Numero(QString());
    auto rs = ed.OpenRS(QStringLiteral("SELECT * FROM cajas WHERE Puesto = ") + Numero(u.puesto) +
                            QStringLiteral(" AND IdCaja = ") + valor + u';',
                        ado::adLockReadOnly, ado::adOpenStatic, false, true);
    if (!rs) {
        Ask::msgBox(QStringLiteral("Ocurrio un Error Abriendo Cajas"));
        return;
    }
    // This count also stops an unusable number: its condition matches nothing, so the UPDATE
    // below, which reuses valor, runs just with a box that exists at that workstation.
    if (rs->RecordCount() == 0) {
        Ask::msgBox(QStringLiteral("La Caja Digitada no existe o no concuerda con el Puesto especificado para el usuario"));
        return;
    }
    ed.ExecuteSQL(QStringLiteral("UPDATE usuarios SET Caja = ") + valor + QStringLiteral(" WHERE IdUsuario = ") +
                  ado::sqlLiteral(u.codigo));
}

}  // namespace

bool UsuarioDespuesDeGuardar(dbaccess::TsrADO& ed, dbaccess::TsrADO* adm, const UsuarioGuardado& u) {
    const QString grupo = u.grupo.trimmed().toUpper();
    if (grupo == QStringLiteral("CAJEROS") || grupo == QStringLiteral("VENTAS")) AsignarCaja(ed, u);
    const QString codigo = u.codigo.trimmed();
    // Tested after the cash-box step, so root can still get a box; false then tells the caller to
    // leave out the rest of its after-save work.
    if (codigo.toUpper() == QStringLiteral("ROOT")) {
        Ask::msgBox(QStringLiteral("La contraseña de root se debe Cambiar desde MySQL Administrator"));
        return false;
    }
    if (!adm) return true;
    // The level decides the account (shared level accounts up to 3, own accounts above).
    auto rs = ed.OpenRS(QStringLiteral("SELECT Nivel FROM usuarios WHERE IdUsuario = ") + ado::sqlLiteral(codigo),
                        ado::adLockReadOnly, ado::adOpenStatic, false, true);
    // Level 0 stands in when the query fails or the user has no row.
    const int nivel = rs && rs->RecordCount() > 0 ? (*rs)[0].Value().toText().toInt() : 0;
    security::CuentaUsuario::Actualizar(*adm, codigo, nivel, true, ed.BaseDatosActiva());
    return true;
}

}  // namespace telvar::forms
