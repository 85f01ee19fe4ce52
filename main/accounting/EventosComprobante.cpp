/*
 * Gives a master-detail window its voucher behaviour by connecting lambdas to signals of its
 * button bar and detail grid. After a cancel or a move, the current row's voucher type is stored
 * in the window's TD, the balance is checked through ComprobarBalance, and the window's labels
 * show the outcome. Before a grid row is saved, the grid's settings and cells are packed into a
 * context and a row object for ValidacionAsiento, whose verdict goes back through the signal's Ok
 * reference. That validation reads the TD which the move and cancel handlers left, so the two
 * halves share state through the window.
 */
#include "EventosComprobante.h"

#include "Ask.h"
#include "ReglasDetalles.h"
#include "RejillaEsp.h"
#include "SesionPrg.h"
#include "StepRunner.h"
#include "TsrAdoBL.h"
#include "ValidacionAsiento.h"
#include "VentanasDatos.h"
#include "Rejilla.h"
#include "cCampos.h"
#include "cSeccion.h"

namespace telvar::accounting {

namespace {

// Prefers the connection of the window's own button bar and falls back to the session's. The
// result can still be null when the session has none, which is why both handlers test it before
// use.
dbaccess::TsrADO* Conexion(forms::VentanaDatos& v) {
    return v.Botones && v.Botones->EntornoDatos() ? v.Botones->EntornoDatos() : Sesion().fmED;
}

// Turns a missing column or a record set without a current row into Null, so callers can chain
// toText() or test isNull() without checking the position themselves.
Variant Columna(const ado::RecordsetPtr& rs, const QString& nombre) {
    if (!TsrAdoBL::ExisteCampoRS(rs, nombre) || rs->isEOF() || rs->isBOF()) return Variant::null();
    return (*rs)[nombre].Value();
}

void DespuesDeCancelar(forms::frmMaestroDetalles& v) {
    auto* b = v.Botones;
    auto* ed = Conexion(v);
    if (!b || !ed) return;
    StepRunner run(Sesion().modoDepuracion);
    run.setButtons(StepRunner::Buttons::AbortRetryIgnore);
    run.setTitle(QStringLiteral("Error inesperado"));
    run.setMessagePrefix(QStringLiteral("Ocurrió el error # :"));
    run.step(QStringLiteral("DespuesDeCancelar"), [&] {
        // A cancel on a window over another main table ends here, since the balance check reads
        // vouchers.
        if (b->TablaPri().trimmed().toLower() != u"transacciones") return;
        // A voucher left before it was ever saved goes with its lines: there is no balance to tell.
        if (v.DescartandoIniciado()) return;
        const bool anulado = b->ANULADO();
        const auto rs = b->ConjuntoDatos();
        if (!TsrAdoBL::ExisteCampoRS(rs, QStringLiteral("TipoComprobante"))) return;
        // A new voucher cancelled with none shown behind it: nothing was saved, nothing to check.
        if (rs->isEOF() || rs->isBOF()) return;
        // Kept on the window in upper case: the balance check below uses it, and the line
        // validation later passes it on as the voucher type.
        v.TD = Columna(rs, QStringLiteral("TipoComprobante")).toText().toUpper();
        const auto e = forms::ComprobarBalance(*ed, v.TD, b->IdRS.toText(), anulado, Sesion().sucursal,
                                               Sesion().diferenciaMaxima, forms::MomentoBalance::Cancelado);
        // When the check reports that it consulted nothing, the labels keep what they showed.
        if (e.consultado) v.MostrarEstadoComprobante(e);
    });
}

void SeMovio(forms::frmMaestroDetalles& v) {
    auto* b = v.Botones;
    auto* ed = Conexion(v);
    if (!b || !ed) return;
    const bool depuracion = Sesion().modoDepuracion;
    // Outside debug mode a failing step is skipped and the next one runs.
    StepRunner::skipOnError(depuracion, [&] { v.lblEstadoTrans->hide(); });
    // The label was hidden first, so leaving here on an empty or unpositioned record set does not
    // keep the previous voucher's state on screen.
    const auto rs = b->ConjuntoDatos();
    if (!rs || rs->RecordCount() <= 0 || rs->isEOF() || rs->isBOF()) return;
    StepRunner::skipOnError(depuracion, [&] {
        const Variant ok = Columna(rs, QStringLiteral("Ok"));
        // Null is not taken as false: in these two forms a row with Ok = 0 is shown as temporary,
        // while Ok = -1 or Null shows nothing.
        if ((v.Formulario == u"04_03" || v.Formulario == u"04_09") && !ok.isNull() && !ok.cBool()) {
            v.lblEstadoTrans->setText(QStringLiteral("Transacción TEMPORAL"));
            v.lblEstadoTrans->show();
        }
    });
    if (!v.ManejaFuente()) return;
    StepRunner::skipOnError(depuracion, [&] { v.TD = Columna(rs, QStringLiteral("TipoComprobante")).toText().toUpper(); });
    StepRunner::skipOnError(depuracion, [&] {
        // A record set with an ANULADO column takes its state from that flag alone. The return
        // leaves this lambda, so the balance check below runs just for record sets without the
        // column.
        if (TsrAdoBL::ExisteCampoRS(rs, QStringLiteral("ANULADO"))) {
            if (b->ANULADO()) {
                v.lblEstadoTrans->setText(QStringLiteral("TRANSACCION ANULADA"));
                v.lblEstadoTrans->show();
            } else {
                v.lblEstadoTrans->setText(QString());
                v.lblEstadoTrans->hide();
                v.lblBalanceo->hide();
            }
            return;
        }
        const auto e = forms::ComprobarBalance(*ed, v.TD, b->IdRS.toText(), b->ANULADO(), Sesion().sucursal,
                                               Sesion().diferenciaMaxima, forms::MomentoBalance::Mostrado);
        if (e.consultado) v.MostrarEstadoComprobante(e);
    });
}

}  // namespace

void AdjuntarEventosComprobante(forms::VentanaDatos& v) {
    // Windows of another class, or without a button bar, are passed over silently, so the function
    // can be called for any data window.
    auto* md = qobject_cast<forms::frmMaestroDetalles*>(&v);
    if (!md || !md->Botones) return;
    // The window is also the connection's context object: Qt drops the connection when it is
    // destroyed, so the captured raw pointer is not used afterwards.
    QObject::connect(md->Botones, &engine::BotonesStandard::DespuesDeCancelar, md, [md] { DespuesDeCancelar(*md); });
    QObject::connect(md->Botones, &engine::BotonesStandard::SeMovio, md, [md] { SeMovio(*md); });
    // The data set opened before the handlers were attached: the first voucher's state now.
    if (md->Botones->ConjuntoDatos()) SeMovio(*md);
}

void AdjuntarValidacionLineas(forms::VentanaDatos& v) {
    auto* md = qobject_cast<forms::frmMaestroDetalles*>(&v);
    if (!md || !md->Rejilla()) return;
    auto* rej = md->Rejilla();
    QObject::connect(rej, &grid::RejillaEsp::AntesDeGuardar, md,
                     [md, rej](grid::Rejilla* r, QString& Tabla, int& OldRow, bool&, bool& Ok) {
                         // A row another handler refused stays refused.
                         if (!Ok) return;
                         ContextoAsiento ctx;
                         ctx.Tabla = Tabla;
                         if (rej->cmps)
                             for (const auto& c : *rej->cmps)
                                 ctx.Campos.append({c->Index, c->Nombre, c->Tipo(), c->FormaGenerar, c->Forzarlista, c->SqlEL,
                                                    c->AnchoCols, c->SqlColDep});
                         ctx.CodForm = rej->SecCfg ? rej->SecCfg->CodForm : (rej->FrmCfg ? rej->FrmCfg->CodForm : QString());
                         ctx.TipoComprobante = md->TD;
                         if (md->Botones) ctx.FechaMaestro = md->Botones->Field(QStringLiteral("Fecha"), Variant::null());
                         ctx.ed = Conexion(*md);
                         ctx.DefinicionDeLaEmpresa = rej->FrmCfg && rej->FrmCfg->DeLaEmpresa();
                         // Copied out of the reference parameter so that the callbacks below keep
                         // pointing at the row being saved.
                         const int fila = OldRow;
                         FilaAsiento f;
                         f.celda = [r, fila](int c) { return r->TextMatrix(fila, c); };
                         f.tecleada = [r, fila](int c) { return r->Modelo().Tecleada(fila, c); };
                         f.ponerCelda = [r, fila](int c, const QString& t) { r->setTextMatrix(fila, c, t); };
                         f.convertirSQL = [rej](const QString& sql) { return rej->ConvertirSQL(sql, rej->Grid()->Row()); };
                         f.enfocar = [rej] { rej->Enfocar(); };
                         // These base values travel both ways: loaded from the grid here, possibly
                         // changed by the validation, and stored back after it even when the row
                         // is refused. NaturalezaCta is just read.
                         f.ManejaBase = rej->ManejaBase;
                         f.PorcentajeBase = rej->PorcentajeBase;
                         f.BaseMin = rej->BaseMin;
                         f.NaturalezaCta = rej->NaturalezaCta;
                         Ok = ValidacionAsiento(ctx, f).AntesDeGuardar();
                         rej->ManejaBase = f.ManejaBase;
                         rej->PorcentajeBase = f.PorcentajeBase;
                         rej->BaseMin = f.BaseMin;
                     });
}

}  // namespace telvar::accounting
