/*
 * Opens forms by code or menu item and keeps the loaded ones, together with the program parameters
 * that feed their default values. AddForm finds the permission row in the session's FormsRS, has
 * the connection verified, then reuses a loaded form or loads its definition, and runs the filter
 * step before handing the form out. Signals let the client verify the connection, locate the
 * definition and supply filters, and each can cancel the opening. Connection, permissions and
 * parameters live in the thread's session, so FormsRS must be filled before AddForm is called.
 */
#include "cAplicacion.h"

#include <QMetaMethod>
#include <QStringList>
#include <cmath>

#include "Ask.h"
#include "StepRunner.h"
#include "VbConvert.h"
#include "VbError.h"
#include "mApp.h"

namespace telvar::appdef {

namespace {

QString TextoONada(const Variant& v) { return v.isNull() ? QString() : v.toText(); }

}  // namespace

// Resets session values that belong to the whole thread: creating another object on the same
// thread drops the connection and the parameters that an earlier one was using.
cAplicacion::cAplicacion(QObject* parent) : QObject(parent) {
    SesionApp& s = Sesion();
    s.VersionPrg = QStringLiteral("3.0");
    s.ModoDepuracion = false;
    s.CN = nullptr;
    s.ParametrosPrg = std::make_shared<ParametrosGral>();
    s.ParametrosAPP = std::make_shared<TsrParametros>();
    IdxFormLoad = 0;
}

// The session's connection is taken from the environment at this moment, and a null environment
// clears it. Calling this after construction matters, because the constructor sets CN to null.
void cAplicacion::setEntornoDatos(EntornoDatosPtr ed) {
    Sesion().EntornoDatos = ed;
    Sesion().CN = ed ? ed->CN() : nullptr;
}

QString cAplicacion::SqlForms() {
    return QStringLiteral(
        "SELECT IdForm, ObjetoSQL, Modulo, Tipo_Obj_SQL, FormPRG, Titulo, Tabla, Llave, PrimerEnfoque, Llave1, Llave2,  "
        "IdComplemento, SePuedeAgregar, SePuedeModificar, SePuedeEliminar, VerFormPred, TieneDetalles, NomDet, "
        "NomCampoPri , NomCampoSec, QueryST, Filtro, ContextoAyuda FROM formularios WHERE IdForm <> '12_01' AND "
        "IdForm <> '12_99' ");
}

QString cAplicacion::SqlCampos() {
    return QStringLiteral(
        "SELECT IndexC, NomCampo, Titulo, Ancho, AnchoTitulo, Alto, Alineacion, Estilo, ValorPredeterminado, Formato, "
        "FormaGenerar, Formula, FormOrigen, LongitudMin, MensajeBE, Tabla, Campo, Tipo, Origen, B_TipoOrigen, B_SQL, "
        "B_IdCampoDep, B_IdCampoDev, B_AnchoColumnas, B_Cantcampos, B_ForzarLista, B_AnchoDescrip, IdForm, LlaveComb, "
        "IdxST , EtiquetaST, AnchoTitST, AnchoST, OperacionST, FormatoST FROM campos Order By IndexC ");
}

// The Permitir columns combine the user's right with the form's own setting: INSERTAR = 1 with
// SePuedeAgregar = 0 gives PermitirADD = 0, and both set gives -1. Only the inner query is
// lower-cased; the user name is joined afterwards and is not affected by that.
QString cAplicacion::StrMenuBD() const {
    const QString crlf = QStringLiteral("\r\n");
    const QStringList lineas = {
        QStringLiteral("SELECT uf.CodForm, mp.NombreModulo, f.Titulo, f.Filtro AS FiltroF, uf.Filtro AS FiltroUF, uf.VER, "),
        QStringLiteral("uf.INSERTAR, uf.EDITAR, uf.ELIMINAR, f.SePuedeAgregar, f.SePuedeModificar, f.SePuedeEliminar,  "),
        QStringLiteral("f.ObjetoSQL, f.Tipo_Obj_SQL, uf.CodUser, f.Modulo, f.FormPRG, uf.IdPermiso, ContextoAyuda,  "),
        QStringLiteral("IF(uf.INSERTAR AND f.SePuedeAgregar, -1, 0) PermitirADD, "),
        QStringLiteral("IF(uf.EDITAR AND f.SePuedeModificar, -1, 0) PermitirEDIT, "),
        QStringLiteral("IF(uf.ELIMINAR AND f.SePuedeEliminar, -1, 0) PermitirDELETE"),
        QStringLiteral("FROM (formularios f INNER JOIN usuariosform uf ON f.IdForm = uf.CodForm) INNER JOIN "
                       "modulosprog mp ON mp.IdMod = f.Modulo "),
        QStringLiteral("ORDER BY CodForm "),
    };
    // Only the forms the user may see.
    return QStringLiteral("SELECT * FROM (") + lineas.join(crlf).toLower() + QStringLiteral(") as z WHERE (CodUser = ") +
           Comillas(Sesion().NombreUsuario) +
           QStringLiteral(") AND ((VER = 1) OR (VER = -1)) ORDER BY CodForm, IdPermiso;");
}

// The code is compared without regard to case, and an unknown code is simply ignored. The loop
// ends right after the removal because the positions behind the removed entry shift.
void cAplicacion::RemoveForm(const QString& CodigoForm) {
    for (int i = 1; i <= formularios_.count(); ++i) {
        if (formularios_.item(i)->CodForm.toUpper() == CodigoForm.toUpper()) {
            formularios_.remove(CodigoForm);
            return;
        }
    }
}

// Common exit for an opening that did not succeed: it clears FormLoad, so the form from an earlier
// opening is not taken for the current one.
cFormularioPtr cAplicacion::Fallar() {
    FormLoad = nullptr;
    return nullptr;
}

// The mark is good for one question: it is cleared whatever the answer, so a second call for the
// same form gives false. It is a weak reference and does not keep a form alive; the test on f
// stops a null form from matching an expired mark.
bool cAplicacion::ConexionVerificadaPara(const cFormularioPtr& f) {
    const bool si = f && verificada_.lock() == f;
    verificada_.reset();
    return si;
}

// A form without declared parameters goes to PrevForm, and one with parameters is announced
// through FormPrev. Recording the result here lets a caller tell a cancelled filter from the other
// reasons for a null form.
void cAplicacion::PasoFiltro(cFormularioPtr& f, bool& cancelar) {
    if (f->StrParametros.trimmed().isEmpty()) PrevForm(f, cancelar);
    else emit FormPrev(f, cancelar);
    AperturaCancelada = cancelar;
}

cFormularioPtr cAplicacion::AddFormCodigo(const QString& codigo) {
    // AddForm takes its texts by reference and may change them, so locals are passed. The "-1" is
    // not used for the search when the code is not empty.
    QString item = QStringLiteral("-1"), prg, cod = codigo;
    return AddForm(item, prg, cod);
}

// Finds the form by CodigoForm or, when that is empty, by IdItem, and fills in the other one where
// needed. Returns null when the opening is refused, cancelled or fails.
cFormularioPtr cAplicacion::AddForm(QString& IdItem, QString& FormPrg, QString& CodigoForm) {
    const bool depurar = Sesion().ModoDepuracion;
    bool cancelar = false;
    bool fallo = false;
    AperturaCancelada = false;
    verificada_.reset();
    // The error trap, in the library's own box: "Cancelar" ends the opening; "Ignorar" goes on,
    // except where going on would skip the permission check.
    StepRunner trampa(depurar);
    trampa.setButtons(StepRunner::Buttons::CancelIgnore);
    trampa.setWindow(kVentanaMsgMio);
    // Runs one step under the trap. When the step does not let the opening continue, it also sets
    // fallo, for places that test the outcome later.
    auto paso = [&](const std::function<void()>& cuerpo, bool ignorable = true) {
        if (trampa.step(QStringLiteral("AddForm"), cuerpo, ignorable ? StepRunner::Ignorable::Yes : StepRunner::Ignorable::No))
            return true;
        fallo = true;
        return false;
    };
    const ado::RecordsetPtr rs = Sesion().FormsRS;
    // Reads the cursor's current row at the time of each call, so the later reads of NombreRpt,
    // Titulo and IdItem depend on the cursor still being on the row found below.
    auto col = [&](const char* n) { return (*rs)[QString::fromLatin1(n)].Value(); };

    bool sinPermiso = false;
    if (!paso(
            [&] {
                if (!rs) throw VbError(91, QStringLiteral("Object variable or With block variable not set"));
                if (rs->RecordCount() > 0) {
                    // Find searches from the current row onward, so without this a row before the
                    // cursor left by an earlier opening would be missed.
                    rs->MoveFirst();
                    if (!CodigoForm.isEmpty()) {
                        rs->Find(QStringLiteral("CodForm = ") + TextoCriterio(CodigoForm));
                        if (rs->isBOF() || rs->isEOF()) {
                            Ask::msgBox(QStringLiteral("No tiene permisos para usar este Formulario"));
                            // This ends the opening at once, while the cases that set cancelar
                            // still pass through the connection check before they are refused.
                            sinPermiso = true;
                            return;
                        }
                        IdItem = TextoONada(col("IdItem"));
                    } else {
                        rs->Find(QStringLiteral("IdItem = ") + TextoCriterio(IdItem));
                    }
                    if (rs->isBOF() || rs->isEOF() || IdItem.isEmpty()) {
                        Ask::msgBox(QStringLiteral("Hay un error en la Asignacion de sus permisos"));
                        cancelar = true;
                    } else {
                        // Takes the code as the permission row spells it, because the search among
                        // loaded forms compares exactly.
                        CodigoForm = TextoONada(col("CodForm"));
                    }
                } else {
                    Ask::msgBox(QStringLiteral("Usted no tiene ningun permiso asignado en el Sistema"));
                    cancelar = true;
                }
            },
            false) ||
        sinPermiso)
        return Fallar();

    cFormularioPtr encontrado;
    for (const cFormularioPtr& f : formularios_)
        if (f->ID() == CodigoForm) {
            encontrado = f;
            break;
        }

    bool cancelConexion = false;
    // Emitted for loaded and new forms alike, before the form's configuration is searched for or
    // its filter runs.
    emit VerificarConexion(cancelConexion);
    if (cancelConexion) return Fallar();
    // Checked by whoever answers the signal; a filter's dialog may keep the user a while.
    const bool verificada = isSignalConnected(QMetaMethod::fromSignal(&cAplicacion::VerificarConexion));
    // The mark is set only when something is connected to the signal and the form has no
    // parameters; otherwise ConexionVerificadaPara answers false.
    const auto recordar = [&](const cFormularioPtr& f) {
        if (verificada && f->StrParametros.trimmed().isEmpty()) verificada_ = f;
    };
    // A failed permission check opens nothing.
    if (cancelar) return Fallar();

    if (encontrado) {
        if (!paso([&] {
                // A reused form still holds the SQL of its previous opening, so it is emptied
                // before the filter step runs again. The detail section is touched only when there
                // is one.
                encontrado->SeccionM().SqlForm.clear();
                if (encontrado->SeccionM().TieneSub) encontrado->SeccionD().SqlForm.clear();
            }))
            return Fallar();
        if (!paso([&] { PasoFiltro(encontrado, cancelar); })) return Fallar();
        if (cancelar) return Fallar();
        FormLoad = encontrado;
        // A program name given by the caller wins; the form's own is used only to fill an empty
        // one.
        if (FormPrg.isEmpty()) FormPrg = encontrado->FormPrg;
        recordar(encontrado);
        return encontrado;
    }
    if (CodigoForm.isEmpty()) return Fallar();

    auto f = std::make_shared<cFormulario>();
    bool distinguir = false;
    QString usos;
    // These values are read before BuscarConf because the signal passes distinguir and usos on to
    // whoever locates the definition.
    if (!paso([&] {
            f->CN = Sesion().CN;
            f->setID(CodigoForm);
            f->NombreRpt = TextoONada(col("NombreRpt"));
            const Variant dte = col("DistinguirTE");
            distinguir = dte.isNull() ? false : dte.cBool();
            usos = TextoONada(col("Usos"));
        }))
        return Fallar();

    bool cancelBuscar = false, deLaEmpresa = false;
    emit BuscarConf(CodigoForm, fileName_, distinguir, usos, cancelBuscar, deLaEmpresa);
    if (cancelBuscar) return Fallar();

    bool cargado = false;
    // Loading can fail in two ways, by an error inside the step or by returning false, and both
    // end the opening.
    if (!paso([&] { cargado = f->CargarConf(CodigoForm, fileName_); }) || !cargado) return Fallar();
    f->TextoDeLaEmpresa = deLaEmpresa;

    if (!paso([&] {
            f->Titulo = TextoONada(col("Titulo"));
            f->DistinguirTE = distinguir;
        }))
        return Fallar();
    // The form joins the list before its filter runs. If the filter is cancelled it stays there,
    // and the next request for the same code takes the branch for loaded forms instead of loading
    // again.
    if (!paso([&] { formularios_.add(f, f->ID()); })) return Fallar();
    if (!cancelar && !paso([&] { PasoFiltro(f, cancelar); })) return Fallar();
    if (cancelar || fallo) return Fallar();

    paso([&] {
        const Variant item = col("IdItem");
        // A Null item is stored as "-1", the same value AddFormCodigo passes for no item.
        f->IdItem = item.isNull() ? QStringLiteral("-1") : item.toText();
    });
    if (fallo) return Fallar();
    FormLoad = f;
    if (FormPrg.isEmpty()) FormPrg = f->FormPrg;
    recordar(f);
    return f;
}

// --- program parameters ---

Variant cAplicacion::ParametroPrg(const QString& Variable) const {
    // The name must match exactly, case included. An unknown name shows a message and returns a
    // default-constructed Variant.
    for (const auto& p : ParametrosPrg())
        if (p->ID() == Variable) return p->Valor;
    Ask::msgBox(QStringLiteral("El Parametro << ") + Variable + QStringLiteral(" >> No se ha definido"));
    return Variant();
}

namespace {
// The value fits the type: a number, a date or a truth value (the last fails when it does not
// convert); any other type takes every value.
bool Concuerda(const QString& tipo, const Variant& v) {
    // Callers must expect an error as well as false: a LOGICO value that does not convert throws
    // from cBool, while a bad number or date only answers false.
    const QString t = tipo.toUpper();
    if (t == u"NUMERO") return VbConvert::isNumeric(v);
    if (t == u"FECHA") return VbConvert::isDate(v);
    if (t == u"LOGICO") {
        (void)v.cBool();
        return true;
    }
    return true;
}
}  // namespace

// Session names are matched in any case, but the parameter itself is searched by exact name. A
// value that cannot be converted throws before fields or parameters are touched. A name that fits
// neither changes no value.
void cAplicacion::setParametroPrg(const QString& Variable, const Variant& valor) {
    SesionApp& s = Sesion();
    const QString clave = Variable.toUpper();
    if (clave == u"MESABIERTO") s.MesAbierto = valor.toText();
    else if (clave == u"PUESTO") s.Puesto = valor.cByte();
    else if (clave == u"NOMPUESTO") s.NomPuesto = valor.toText();
    else if (clave == u"FECHAPROG") s.FechaProg = valor.cDate();
    else if (clave == u"SUCURSAL") s.Sucursal = valor.cInt();
    // Must follow the assignments above, since it copies the session values into the fields.
    ActualizarVarGen();
    for (const auto& p : ParametrosPrg()) {
        if (p->ID() != Variable) continue;
        if (Concuerda(p->Tipo, valor)) p->Valor = valor;
        else Ask::msgBox(QStringLiteral("El valor del parametro no concuerda con el Tipo"));
        return;
    }
}

// Updates the parameter with that name or creates it. The result tells whether the value was
// stored, not whether the parameter exists: a new one is added even when its value is refused.
bool cAplicacion::AddParametro(const QString& Variable, const QString& Tipo, const QString& Formato,
                               const Variant& New_Valor) {
    std::shared_ptr<cParametroGral> p;
    for (const auto& q : ParametrosPrg())
        if (q->ID() == Variable) {
            p = q;
            break;
        }
    const bool nuevo = !p;
    if (nuevo) {
        p = std::make_shared<cParametroGral>();
        p->setID(Variable);
        p->Index = 1;
    }
    // An empty Tipo keeps the type already set, and a parameter that has none becomes TEXTOSL. An
    // empty Formato likewise leaves the format alone.
    if (!Tipo.isEmpty()) p->Tipo = Tipo;
    else if (p->Tipo.isEmpty()) p->Tipo = QStringLiteral("TEXTOSL");
    if (!Formato.isEmpty()) p->Formato = Formato;
    bool guardado = false;
    if (Concuerda(Tipo, New_Valor)) {
        p->Valor = New_Valor;
        guardado = true;
    } else {
        Ask::msgBox(QStringLiteral("El valor del parametro no concuerda con el Tipo"));
    }
    if (nuevo) ParametrosPrg().add(p, p->ID());
    return guardado;
}

// Refreshes the default values of fields tied to a session variable in the loaded forms. Fields
// with any other VariableVP keep theirs, and the argument is not used.
void cAplicacion::ActualizarVarGen(const QString&) {
    const SesionApp& s = Sesion();
    auto refrescar = [&](cCampos& campos) {
        for (const cCampoPtr& c : campos) {
            const QString var = c->VariableVP.toUpper();
            if (var == u"@MES") c->ValorPred = s.MesAbierto;
            else if (var == u"@PUESTO") c->ValorPred = QString::number(s.Puesto);
            else if (var == u"@FECHASESION") c->ValorPred = VbConvert::dateToString(std::floor(s.FechaProg));
        }
    };
    for (const cFormularioPtr& f : formularios_) {
        refrescar(f->SeccionM().Campos());
        if (f->SeccionM().TieneSub) refrescar(f->SeccionD().Campos());
    }
}

}  // namespace telvar::appdef
