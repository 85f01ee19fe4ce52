/*
 * Runs four steps in a fixed order behind one button: read the container, get the authorization,
 * run the server procedure, open the form. The first two steps also give a verdict, and a false
 * one ends the run before anything is changed. The steps share state through the object's fields:
 * the reading sets the key, the Salida and the invoiced flag, the authorization uses that flag to
 * choose which rights to check and records the user's two choices, and the last two steps act on
 * those choices.
 */
#include "PrepararContenedor.h"

#include "AnfitrionContenedor.h"
#include "Ask.h"
#include "DlgPersonal.h"
#include "GeneralPRG.h"
#include "GeneralPRGFormularios.h"
#include "GeneralPRGPermisos.h"
#include "SesionPrg.h"
#include "SqlText.h"
#include "StepRunner.h"
#include "TsrADO.h"
#include "TsrParametros.h"
#include "cContenedor.h"
#include "cFormulario.h"

namespace telvar::containers {

namespace {
const QString kAutoliquidar = QStringLiteral("Autoliquidar");
const QString kPermitirCambios = QStringLiteral("Permitir Cambios");

// The message and user texts are dropped here; callers get the yes or no, and read the chosen
// values back from the options they passed by pointer.
bool PermisoPreparar(const QString& codigo, QString accion, TsrParametros* opciones = nullptr) {
    QString mensaje, usuario;
    return GeneralPRG::Autorizar(codigo, QStringLiteral("Contenedores"), 5, QString(), accion, mensaje,
                                 QStringLiteral("BD"), usuario, opciones);
}
}  // namespace

void PrepararContenedor::cmdPreparar_Click() {
    StepRunner run(Sesion().modoDepuracion);
    run.setMessagePrefix(QStringLiteral("Ocurrió el error # :"));
    // sigue carries a step's own verdict out of its lambda, while the result of run.step tells
    // whether the step ran through without an error. Both must hold to go on.
    bool sigue = false;
    if (!run.step(QStringLiteral("Contenedor"), [&] { sigue = LeerContenedor(); }) || !sigue) return;
    if (!run.step(QStringLiteral("Autorizar"), [&] { sigue = Autorizar(); }) || !sigue) return;
    // Gives no verdict: when the option was not chosen, or its question is answered No, the form
    // still opens.
    if (!run.step(QStringLiteral("Autoliquidar"), [&] { Autoliquidar(); })) return;
    run.step(QStringLiteral("Formulario"), [&] { AbrirCubicajes(); });
}

// Takes the key from the current record but reads Tipo and Facturado again from the table, so the
// decision rests on what is stored now. A container that is not consolidated ends the run without
// a message.
bool PrepararContenedor::LeerContenedor() {
    const auto rs = host_.ConjuntoDatos();
    if (!rs || rs->isEOF() || rs->isBOF()) return false;
    llave_ = (*rs)[0].Value().toText();
    salida_ = (*rs)["Salida"].Value().toText();
    dbaccess::TsrADO* ed = Sesion().fmED;
    if (!ed) return false;
    const auto c = ed->OpenRS(QStringLiteral("SELECT Salida, Tipo, Facturado FROM contenedores WHERE Salida = ") +
                                  ado::sqlLiteral(llave_),
                              ado::adLockReadOnly, ado::adOpenStatic, false, true);
    // No recordset means that the query failed; an empty one, tested next, means that the key has
    // no container.
    if (!c) {
        Ask::msgBox(QString::number(ed->LastErrorNumber()) + QStringLiteral(": ") + ed->LastErrorDesc());
        return false;
    }
    if (c->isEOF()) {
        Ask::msgBox(QStringLiteral("Hay una inconsistencia. Consulte a Soporte Tecnico"));
        return false;
    }
    const Variant fac = (*c)["Facturado"].Value(), tipo = (*c)["Tipo"].Value();
    // A null Facturado counts as not invoiced.
    facturado_ = !fac.isNull() && fac.cBool();
    return EsConsolidado(tipo);
}

bool PrepararContenedor::Autorizar() {
    // Cleared on each run, so that a choice made for an earlier container does not carry over.
    autoliquidar_ = permitirCambios_ = false;
    TsrParametros opciones;
    // Silent checks: each option is offered only to a user who holds its right.
    auto ofrecer = [&opciones](const char* codigo, const QString& nombre) {
        if (PermisoPreparar(QString::fromLatin1(codigo), QStringLiteral("IGNORAR")))
            opciones.Add(nombre, QStringLiteral("LOGICO"), QStringLiteral("SI/NO"), Variant(false));
    };
    // The invoiced flag picks the pair of rights: 07_032 and 07_034 for an invoiced container,
    // 07_031 and 07_033 for one that is not.
    ofrecer(facturado_ ? "07_032" : "07_031", kAutoliquidar);
    ofrecer(facturado_ ? "07_034" : "07_033", kPermitirCambios);
    // An invoiced container with no option to offer is requested in the same way as one not yet
    // invoiced.
    const QString accion = facturado_ && opciones.Count() > 0 ? QStringLiteral("FORZARAUT") : QStringLiteral("SOLICITAR");
    if (!PermisoPreparar(QStringLiteral("07_030"), accion, &opciones)) return false;
    // Walking the collection, instead of asking for both names, leaves the flag of an option that
    // was not offered at false.
    for (const auto& p : opciones) {
        const QString nombre = p->Variable().toUpper();
        if (nombre == QStringLiteral("AUTOLIQUIDAR"))
            autoliquidar_ = opciones.Item(QStringLiteral("AutoLiquidar")).Valor().cBool();
        else if (nombre == QStringLiteral("PERMITIR CAMBIOS"))
            permitirCambios_ = opciones.Item(kPermitirCambios).Valor().cBool();
    }
    return true;
}

void PrepararContenedor::Autoliquidar() {
    if (!autoliquidar_) return;
    const QString pregunta =
        facturado_ ? QStringLiteral("Este contenedor ya fue Facturado. Si continua se reliquidaran todas las Cuentas de Cobro. "
                                    "\n¿Desea continuar?")
                   : QStringLiteral("¿Esta seguro que desea Autoliquidar los cubicajes para este contenedor?");
    if (Ask::msgBox(pregunta, vbYesNo, QStringLiteral("Advertencia")) != vbYes) return;
    const QString sql = QStringLiteral("CALL `05_ActCub`(") + ado::sqlLiteral(llave_) + QStringLiteral(");");
    if (Sesion().modoDepuracion) DlgPersonal::MostrarTexto(sql);
    // On the session's connection itself: a server error reaches the trap as it is.
    Sesion().fmED->CN()->Execute(sql);
}

void PrepararContenedor::AbrirCubicajes() {
    // Refusing the warning does not cancel the form: it takes the editing right away and the form
    // opens read-only.
    if (permitirCambios_ && facturado_ &&
        Ask::msgBox(QStringLiteral("Este contenedor ya fue Facturado. Si efectua cambios en estos Cubicajes debera Reprocesar la "
                                   "Contabilización."),
                    vbYesNo, QStringLiteral("Advertencia")) != vbYes)
        permitirCambios_ = false;
    const QString titulo = QStringLiteral("Cubicajes - Salida: ") + salida_;
    // Copied for the callback, which then depends on no field of this object.
    const bool editar = permitirCambios_;
    GeneralPRG::AbrirFormularioRegistro(QStringLiteral("P0730"), titulo, titulo, QStringLiteral("CONTENEDOR"), Variant(salida_),
                                        [editar](appdef::cFormulario& f) {
                                            f.SeccionM().PermitirADD = false;
                                            f.SeccionM().PermitirEDIT = editar;
                                            f.SeccionM().PermitirDELETE = false;
                                        });
}

}  // namespace telvar::containers
