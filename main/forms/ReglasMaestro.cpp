/*
 * Checks a record before a data window saves it and does the follow-up work afterwards.
 * ReglasAntesDeGuardar returns true to refuse the save and routes by data source to the account or
 * third-party checks, which tell the user why. ReglasDespuesDeGuardar runs its jobs as steps of a
 * StepRunner, chosen by form, window kind and data source. Both see the record through
 * RegistroVentana, whose callbacks may be absent and are tested before use.
 */
#include "ReglasMaestro.h"

#include <QStringList>

#include "Ask.h"
#include "BD_ADO.h"
#include "GeneralBDDatos.h"
#include "GeneralPRG.h"
#include "Recordset.h"
#include "SesionPrg.h"
#include "SqlText.h"
#include "StepRunner.h"
#include "TsrADO.h"

namespace telvar::forms {

namespace {

// The comparison is exact, so the name must arrive in upper case. These three sources get their
// summary flags recalculated after a save, while the check before saving covers "06PUC" alone.
bool EsPuc(const QString& fuente) {
    return fuente == QStringLiteral("04_PUC") || fuente == QStringLiteral("06_PUC") || fuente == QStringLiteral("06PUC");
}

// A field that does not exist and an empty one both read as empty text; code that must tell them
// apart asks r.campo directly.
QString Campo(const RegistroVentana& r, const QString& nombre) {
    if (!r.campo) return QString();
    return r.campo(nombre).value_or(QString());
}

// The accounts whose code begins with the first six characters of `codigo`, longest first.
ado::RecordsetPtr CuentasBajo(dbaccess::TsrADO& ed, const QString& codigo) {
    // The result is the whole six-digit group, siblings included: for "11050501" it also brings
    // "11050502". RecalcularResumen depends on the descending length, which puts sub-accounts
    // ahead of the account above them.
    return ed.OpenRS(QStringLiteral("SELECT Codigo FROM puc WHERE LEFT(Codigo, 6) = ") + ado::sqlLiteral(codigo.left(6)) +
                         QStringLiteral(" ORDER BY LENGTH(Codigo) DESC, Codigo DESC;"),
                     ado::adLockReadOnly, ado::adOpenStatic, false, true);
}

// True refuses the save. The group is read once, and the code and its parents are then looked up
// in that list instead of by a query per level.
bool CuentaRechazada(TipoVentana ventana, dbaccess::TsrADO& ed, const RegistroVentana& r) {
    const QString codigo = r.primerCampo.trimmed();
    if (codigo.size() < 6) {
        Ask::msgBox(QStringLiteral("La longitud Minima para una Cuenta es 6 Digitos"));
        return true;
    }
    auto rs = CuentasBajo(ed, codigo);
    if (!rs) {
        GeneralPRG::AvisoEstado(ventana == TipoVentana::Maestro
                                    ? QStringLiteral("Error ") + ed.LastErrorDesc() +
                                          QStringLiteral(" en el evento Antes de Guardar")
                                    : QStringLiteral("Ocurrió el error ") + QString::number(ed.LastErrorNumber()) +
                                          QStringLiteral(": ") + ed.LastErrorDesc());
        // When the accounts cannot be read the save is refused, since neither a duplicate nor a
        // missing parent could be ruled out.
        return true;
    }
    if (rs->RecordCount() == 0) return false;
    QStringList codigos;
    for (rs->MoveFirst(); !rs->isEOF(); rs->MoveNext()) codigos << (*rs)["Codigo"].Value().toText();
    // Climbs two characters at a time down to six: "1105050102" is tested itself, then "11050501"
    // and "110505". The full code must not exist yet for a new record, and the shorter ones must
    // exist.
    for (int largo = int(codigo.size()); largo >= 6; largo -= 2) {
        const bool existe = codigos.contains(codigo.left(largo));
        if (largo == codigo.size()) {
            // Asked of new records only, because an edited account finds its own row in the list.
            if (r.esNuevo && existe) {
                Ask::msgBox(QStringLiteral("Esta cuenta Ya existe"));
                return true;
            }
        } else if (!existe) {
            Ask::msgBox(QStringLiteral("No existe la Cuenta de Resumen <<") + codigo.left(largo) + QStringLiteral(">>"));
            return true;
        }
    }
    return false;
}

// Accepts just the characters 0 to 9, not the digits of other scripts, which lets DigitoNit
// subtract u'0' safely from what passes here. Empty text does not pass.
bool SoloDigitos(const QString& t) {
    if (t.isEmpty()) return false;
    for (QChar c : t)
        if (c < u'0' || c > u'9') return false;
    return true;
}

// The check digit of a NIT: the digits from the right weighted 3, 7, 13, 17... modulo 11.
int DigitoNit(const QString& nit) {
    static const int pesos[] = {3, 7, 13, 17, 19, 23, 29, 37, 41, 43, 47, 53, 59, 67, 71};
    int suma = 0;
    // The table has fifteen weights, so digits further to the left are left out of the sum.
    for (int i = 0; i < nit.size() && i < 15; ++i) suma += (nit.at(nit.size() - 1 - i).unicode() - u'0') * pesos[i];
    const int resto = suma % 11;
    // Remainders 0 and 1 are the digit themselves: subtracting them from 11 would give 11 and 10,
    // which are not one digit.
    return resto > 1 ? 11 - resto : resto;
}

// The identification as the window's captions name it: digits alone (a passport may carry
// letters), and a check digit that is one digit and, for a NIT, the one its digits give.
bool IdentificacionRechazada(const RegistroVentana& r) {
    // The first field stands in only when the window has no IdTercero field; one that exists but
    // is empty is taken as empty.
    const std::optional<QString> id = r.campo ? r.campo(QStringLiteral("IdTercero")) : std::nullopt;
    const QString nit = (id ? *id : r.primerCampo).trimmed();
    const QString tipo = Campo(r, QStringLiteral("TipoDocumento")).trimmed().toUpper();
    if (!nit.isEmpty() && tipo != QStringLiteral("PAS") && !SoloDigitos(nit)) {
        Ask::msgBox(QStringLiteral("El campo << Nit o cedula >> solo admite dígitos, sin puntos, guiones ni dígito de "
                                   "verificación: << ") + nit + QStringLiteral(" >>"),
                    vbExclamation);
        return true;
    }
    const QString dv = Campo(r, QStringLiteral("DigitoVerif")).trimmed();
    // The check digit is optional, so a blank one ends the check with the record accepted.
    if (dv.isEmpty()) return false;
    if (dv.size() != 1 || !SoloDigitos(dv)) {
        Ask::msgBox(QStringLiteral("El campo << Digito verificacion >> es un solo dígito, de 0 a 9: << ") + dv +
                        QStringLiteral(" >>"),
                    vbExclamation);
        return true;
    }
    // The number is tested again because an empty one gets this far, and DigitoNit would answer 0
    // for it. The digit itself is known to be a single one, so toInt cannot fail.
    if (tipo == QStringLiteral("NIT") && SoloDigitos(nit) && dv.toInt() != DigitoNit(nit)) {
        Ask::msgBox(QStringLiteral("El campo << Digito verificacion >> no corresponde al Nit << ") + nit +
                        QStringLiteral(" >>: su dígito de verificación es << ") + QString::number(DigitoNit(nit)) +
                        QStringLiteral(" >>"),
                    vbExclamation);
        return true;
    }
    return false;
}

bool TerceroRechazado(dbaccess::TsrADO& ed, const RegistroVentana& r) {
    // The checks that need no database run first, so a badly typed identification is refused
    // without a query.
    if (IdentificacionRechazada(r)) return true;
    const QString municipio = Campo(r, QStringLiteral("CodMunicipio"));
    const QString barrio = Campo(r, QStringLiteral("Barrio"));
    const QString comuna = Campo(r, QStringLiteral("Comuna"));
    const QString invalido = QStringLiteral("No ha seleccionado un código de municipio válido");
    if (municipio.isEmpty()) {
        Ask::msgBox(invalido);
        return true;
    }
    // The municipality's row says whether Barrio and Comuna are required, so it is read only when
    // one of them is blank.
    if (!barrio.isEmpty() && !comuna.isEmpty()) return false;
    auto rs = ed.OpenRS(QStringLiteral("SELECT Municipio, ExigirBarrio, ExigirComuna FROM municipios WHERE Codigo = ") +
                            ado::sqlLiteral(municipio) + QStringLiteral(";"),
                        ado::adLockReadOnly, ado::adOpenStatic, false, true);
    // A failed read refuses the record, as its requirements are then unknown.
    if (!rs) {
        Ask::msgBox(QStringLiteral("Ocurrió un error mientras intentaba aceder a la tabla [municipios]"));
        return true;
    }
    if (rs->RecordCount() == 0) {
        Ask::msgBox(invalido);
        return true;
    }
    const QString nombre = (*rs)["Municipio"].Value().toText();
    if (barrio.isEmpty() && (*rs)["ExigirBarrio"].Value().cBool()) {
        Ask::msgBox(QStringLiteral("Es obligatorio digitar [Barrio] para la ciudad de [") + nombre + QStringLiteral("]"));
        return true;
    }
    if (comuna.isEmpty() && (*rs)["ExigirComuna"].Value().cBool()) {
        Ask::msgBox(QStringLiteral("Es obligatorio digitar [Comuna] para esta la ciudad de [") + nombre +
                    QStringLiteral("]"));
        return true;
    }
    return false;
}

// Summary flags of the accounts under the saved one: an account is a summary account when a
// longer code visited before it contains its code.
void RecalcularResumen(dbaccess::TsrADO& ed, const RegistroVentana& r) {
    // The whole group is rewritten, not just the saved account, because a new sub-account can turn
    // the one above it into a summary account.
    const QString codigo = r.primerCampo.trimmed();
    auto rs = CuentasBajo(ed, codigo);
    if (!rs) {
        GeneralPRG::AvisoEstado(QStringLiteral("Ocurrió el error ") + QString::number(ed.LastErrorNumber()) +
                                QStringLiteral(": ") + ed.LastErrorDesc());
        return;
    }
    if (rs->RecordCount() == 0) return;
    QString visitadas;
    for (rs->MoveFirst(); !rs->isEOF(); rs->MoveNext()) {
        const QString cuenta = (*rs)["Codigo"].Value().toText();
        // For "11050502", "11050501" and "110505", in that order, the first two are not found in
        // the text and get 0; "110505" is found inside it and gets -1.
        const bool resumen = visitadas.contains(cuenta);
        ed.ExecuteSQL(QStringLiteral("UPDATE puc SET Resumen = ") + (resumen ? QStringLiteral("-1") : QStringLiteral("0")) +
                      QStringLiteral(" WHERE Codigo = ") + ado::sqlLiteral(cuenta) + QStringLiteral(";"));
        // The separator keeps the end of one code and the start of the next from reading together
        // as a code that was not visited.
        if (!visitadas.isEmpty()) visitadas += QStringLiteral(", ");
        visitadas += cuenta;
    }
    // Runs after the flags have been written; a failed read or an empty group returns earlier and
    // skips it.
    if (r.mostrarCuenta) r.mostrarCuenta(codigo);
}

// A document type numbered by branch needs one counter row in every branch.
void ContadoresSucursal(dbaccess::TsrADO& sesion, const RegistroVentana& r) {
    if (r.campo) {
        const auto resoluciones = r.campo(QStringLiteral("ManejaResoluciones"));
        // A type that works with resolutions gets no counter rows here, just the reminder to
        // define them.
        if (resoluciones && TextoVerdadero(*resoluciones)) {
            Ask::msgBox(QStringLiteral("Debe definir resoluciones para este comprobante"));
            return;
        }
    }
    auto suc = sesion.OpenRS(QStringLiteral("SELECT IdSucursal FROM sucursales;"), ado::adLockReadOnly,
                             ado::adOpenStatic, false, true);
    if (!suc) {
        Ask::msgBox(QStringLiteral("Ocurrio un Error consultando Sucursales"));
        return;
    }
    if (suc->RecordCount() == 0) {
        Ask::msgBox(QStringLiteral("Debe existir por lo menos una Sucursal"));
        return;
    }
    const QString tipo = r.primerCampo.trimmed();
    for (suc->MoveFirst(); !suc->isEOF(); suc->MoveNext()) {
        // Converted to a number first, so it can go into the SQL below without quotes.
        const QString sucursal = QString::number((*suc)["IdSucursal"].Value().cLng());
        auto fila = sesion.OpenRS(QStringLiteral("SELECT Comprobante FROM comprobantes_consec WHERE Comprobante = ") +
                                      ado::sqlLiteral(tipo) + QStringLiteral(" AND Sucursal = ") + sucursal +
                                      QStringLiteral(";"),
                                  ado::adLockReadOnly, ado::adOpenStatic, false, true);
        if (!fila) {
            Ask::msgBox(QStringLiteral("Ocurrio un error consultando consecutivos"));
            return;
        }
        // An existing counter is left as it stands: saving the type again adds rows for the
        // branches that lack one and does not reset the others.
        if (fila->RecordCount() > 0) continue;
        // A failed insert is reported and the loop goes on to the next branch, whereas a failed
        // read above ends it.
        if (!sesion.ExecuteSQL(QStringLiteral("INSERT INTO comprobantes_consec (Comprobante, Sucursal, ValorInicial, "
                                              "ValorActual) VALUES (") +
                               ado::sqlLiteral(tipo) + QStringLiteral(", ") + sucursal + QStringLiteral(", 0, 0);")))
            Ask::msgBox(QStringLiteral("No se pudo Actualizar el consecutivo para la Sucursal"));
    }
}

// The record is already saved at this point, so a missing type cannot refuse it: the user is told
// and the link is not made.
void RolTercero(dbaccess::TsrADO& ed, const RegistroVentana& r) {
    const Variant v = r.columna ? r.columna(QStringLiteral("TipoTercero")) : Variant();
    // Null, empty and blank values become -1, the mark for an undefined type; a stored -1 is
    // therefore treated the same way.
    const int tipo = (v.isNull() || v.isEmpty() || v.toText().isEmpty()) ? -1 : v.cLng();
    if (tipo == -1) {
        Ask::msgBox(QStringLiteral("No se ha definido un Tipo de Tercero Válido"));
        return;
    }
    scripts::BD_ADO::VincularTercero(tipo, r.idRS, ed.CN(), true);
}

}  // namespace

// Case and surrounding spaces do not matter; text outside this list, an empty one included, is
// false.
bool TextoVerdadero(const QString& texto) {
    const QString t = texto.trimmed().toUpper();
    return t == QStringLiteral("-1") || t == QStringLiteral("1") || t == QStringLiteral("TRUE") ||
           t == QStringLiteral("VERDADERO") || t == QStringLiteral("SI");
}

// True means refused. A data source not named here is accepted without a check.
bool ReglasAntesDeGuardar(TipoVentana ventana, dbaccess::TsrADO& ed, const RegistroVentana& r) {
    const QString fuente = r.objetoSQL.toUpper();
    if (fuente == QStringLiteral("06PUC")) return CuentaRechazada(ventana, ed, r);
    if (fuente == QStringLiteral("08TERCEROS") || fuente == QStringLiteral("08TERCEROS1") ||
        fuente == QStringLiteral("06_TERCEROS") || fuente == QStringLiteral("06_TERCEROS1"))
        return TerceroRechazado(ed, r);
    return false;
}

// The branch counters of a voucher type are written through `sesion`; the account flags and the
// third-party link go through `ed`. Reporting is set up before the first step, so it covers them
// all.
void ReglasDespuesDeGuardar(TipoVentana ventana, dbaccess::TsrADO& ed, dbaccess::TsrADO& sesion,
                            const RegistroVentana& r) {
    const QString fuente = r.objetoSQL.toUpper();
    const QString form = r.codForm.toUpper();
    StepRunner run(Sesion().modoDepuracion);
    if (ventana == TipoVentana::Maestro) {
        run.setMessagePrefix(QString());
        run.setTitle(QStringLiteral("Error inesperado << Describir >>"));
    } else if (ventana == TipoVentana::NuevoRegistro) {
        // A session without the right to reload privileges: the change waits for a server restart.
        run.setErrorHandler([](const StepRunner::StepError& e) {
            // The case is recognised by the words of the error text. It is ignored after the
            // message so that the remaining work continues; other errors are left to the user's
            // answer.
            if (!e.description.toUpper().contains(QStringLiteral("RELOAD PRIVILEG"))) return StepRunner::Reaction::Ask;
            Ask::msgBox(QStringLiteral("Los cambios efectuados no surtiran efecto hasta que reinicie el Servidor"),
                        vbInformation, QStringLiteral("Cuenta de usuario limitada"));
            return StepRunner::Reaction::Ignore;
        });
    }
    // Tested before the window kind, so product dependencies are created from all window kinds. A
    // step that answers false ends the follow-up work here.
    if (form == QStringLiteral("C0105") || form == QStringLiteral("C0705")) {
        if (!run.step(QStringLiteral("productos"), [&] {
                const Variant id = r.columna ? r.columna(QStringLiteral("IdProd")) : Variant();
                GeneralBD::CrearDependenciasProducto(id.toText());
            }))
            return;
    }
    if (ventana == TipoVentana::NuevoRegistro) {
        // Opened only to add or edit one record: offer the way back at once.
        if ((r.modoApertura == 1 || r.modoApertura == 2) && r.salir) {
            // The third-party step at the end may still follow, so `r` and `ed` must remain usable
            // after salir() returns.
            if (!run.step(QStringLiteral("salida"), [&] { r.salir(); })) return;
        }
    } else {
        if (fuente == QStringLiteral("12_USUARIOS") || fuente == QStringLiteral("12_USUARIO")) return;
        if (EsPuc(fuente)) {
            // Accounts and voucher types end here whatever their step answers, as nothing further
            // down applies to them.
            run.step(QStringLiteral("puc"), [&] { RecalcularResumen(ed, r); });
            return;
        }
        if (fuente == QStringLiteral("06COMPROBANTES")) {
            run.step(QStringLiteral("comprobantes"), [&] { ContadoresSucursal(sesion, r); });
            return;
        }
    }
    // Reached from a new-record window as well as from the others. The sources ending in "1" pass
    // the checks before saving but get no link here.
    if (fuente == QStringLiteral("08TERCEROS") || fuente == QStringLiteral("06_TERCEROS"))
        run.step(QStringLiteral("terceros"), [&] { RolTercero(ed, r); });
}

}  // namespace telvar::forms
