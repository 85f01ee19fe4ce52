/*
 * Copies the document on screen into a new documentosentrada row with its itemsentradas lines,
 * inside one transaction. Both button handlers go through Atrapado, which runs Pedido or Compra
 * under a StepRunner; these open the source lines, ask for the parameters and hand both to
 * Generar, which does the writing. Generar begins the transaction and, on success, returns with it
 * still open, so the COMMIT belongs to the caller. DocumentoMostrado has to run first, because it
 * sets ed_, the connection the later steps share.
 */
#include "GenerarEntrada.h"

#include <QCoreApplication>

#include "AnfitrionDocumento.h"
#include "Ask.h"
#include "GeneralPRG.h"
#include "SesionPrg.h"
#include "NumeroSQL.h"
#include "SqlText.h"
#include "StepRunner.h"
#include "TsrADO.h"
#include "TsrAdoBL.h"
#include "TsrFuente.h"
#include "TsrParametros.h"
#include "TsrVistas.h"

namespace telvar::documents::imports {

namespace {

const QString kPendiente = QStringLiteral("01FacturadoVsRecibido");

// Reads from the row the recordset stands on, so the result changes with MoveNext.
Variant Columna(const ado::RecordsetPtr& rs, const char* nombre) { return (*rs)[nombre].Value(); }

}  // namespace

// Gate of both paths: the header set must stand on a real row and the document must have at least
// one line. It also stores the connection in ed_, so nothing may use ed_ before this has returned
// true. A refusal shows no message; the click simply does nothing.
bool GenerarEntrada::DocumentoMostrado() {
    const auto rs = host_.ConjuntoDatos();
    if (!rs || rs->RecordCount() <= 0 || rs->isBOF() || rs->isEOF()) return false;
    const auto lineas = host_.cr2();
    if (!lineas || lineas->RecordCount() <= 0) return false;
    ed_ = host_.EntornoDatos();
    return ed_ != nullptr;
}

// Rolls back before showing the message, so the transaction is not held open while the box waits
// for the user. The constant false lets a caller leave with "return Fallo(...)".
bool GenerarEntrada::Fallo(const QString& mensaje) {
    ed_->ROLLBACK();
    Ask::msgBox(mensaje);
    return false;
}

// The failed step's error, taken before the rollback clears it.
bool GenerarEntrada::FalloConexion() {
    // The argument is fully built before Fallo's body starts, and that is what puts the reading of
    // the error ahead of the ROLLBACK.
    return Fallo(QString::number(ed_->LastErrorNumber()) + QStringLiteral(": ") + ed_->LastErrorDesc());
}

// Under the trap: an error inside the transaction rolls it back.
void GenerarEntrada::Atrapado(const QString& paso, void (GenerarEntrada::*cuerpo)()) {
    StepRunner run(Sesion().modoDepuracion);
    run.setRollback([this] {
        // An error can come before DocumentoMostrado has set ed_, before BEGIN, or after Fallo has
        // already rolled back; both tests are needed so that there is something to undo.
        if (ed_ && ed_->TransaccionIniciada()) ed_->ROLLBACK();
    });
    // The whole body is a single step and is marked as not ignorable, since there is no later step
    // at which a half-done copy could resume.
    run.step(paso, [&] { (this->*cuerpo)(); }, StepRunner::Ignorable::No);
}

void GenerarEntrada::CmdGenerarEntrada_Click() { Atrapado(QStringLiteral("CmdGenerarEntrada"), &GenerarEntrada::Pedido); }

void GenerarEntrada::GenerarEM_Click() { Atrapado(QStringLiteral("GenerarEM"), &GenerarEntrada::Compra); }

void GenerarEntrada::Pedido() {
    if (!DocumentoMostrado()) return;
    const QString id = host_.IdRS().toText();
    // The inner join drops lines whose product is not in productos, and the measures come from the
    // product rather than from the order's line. The sort matters because Generar numbers the new
    // lines in reading order.
    const auto fuente = ed_->OpenRS(QStringLiteral("SELECT i.CodProducto, i.CantCajas, i.UndEmp, i.CostoUS, p.Med1, p.Med2, p.Med3, "
                                                   "IdEntrada \r\nFROM itemsentradas i JOIN productos p ON i.CodProducto = p.IdProd "
                                                   "\r\nWHERE DocRelacionado = ") +
                                    ado::sqlLiteral(id) + QStringLiteral(" ORDER BY i.Orden "));
    if (!fuente) {
        Ask::msgBox(QStringLiteral("Ocurrio un Error obteniendo items"));
        return;
    }
    // Lines whose product is gone leave nothing to copy.
    if (fuente->RecordCount() == 0) return;
    // The user is asked once the source is known to have lines. The type starts as IM and the
    // workstation as the session's own; both can be changed in the dialog.
    TsrParametros p;
    p.Add(QStringLiteral("TipoDocumento"), QStringLiteral("TEXTO"), QStringLiteral("UCASE"), Variant(QStringLiteral("IM")));
    p.Add(QStringLiteral("Bodega"), QStringLiteral("TEXTO"), QString(), Variant(), QStringLiteral("puestos"),
          Variant(QString::number(Sesion().puesto)));
    if (!DialogoParametros(p)) return;
    const QString tipo = p.Item(QStringLiteral("TipoDocumento")).Valor().toText().trimmed().toUpper();
    const QString bodega = p.Item(QStringLiteral("Bodega")).Valor().toText().trimmed();
    // The order's voucher is numbered in the chosen workstation's branch.
    bool esNumero = false;
    const int puesto = bodega.toInt(&esNumero);
    // The lookup is skipped when the text is not a number; suc then stays empty and the check
    // below refuses it.
    const QString suc = esNumero ? ed_->ObtenerDato(QStringLiteral("puestos"), QStringLiteral("IdPuesto"), QString::number(puesto),
                                                    QStringLiteral("Sucursal"), QString(), QString())
                                 : QString();
    bool sucOk = false;
    const int sucursal = suc.trimmed().toInt(&sucOk);
    // Workstation "3" with branch "12" passes and gives 12. With a blank branch the conversion
    // fails and sucOk is false, and a branch of 300 is outside 0 to 255; both end here, before a
    // transaction exists.
    if (!esNumero || !sucOk || sucursal < 0 || sucursal > 255) {
        Ask::msgBox(QStringLiteral("El puesto [") + bodega + QStringLiteral("] no existe o no tiene una sucursal valida"));
        return;
    }
    const QString tercero = host_.Field(QStringLiteral("CodTercero"), Variant(QString())).toText();
    QString numero;
    // An order has no container, so an empty text goes in; Generar reads that argument for
    // purchases alone.
    if (!Generar(Origen::Pedido, fuente, tipo, puesto, sucursal, tercero, QString(), numero)) return;
    if (ed_->COMMIT()) Ask::msgBox(QStringLiteral("El pedido se Generó Correctamente"));
}

// Same course as Pedido, but the lines come from a stored view of what is pending, a container is
// required, and the voucher is numbered in the session's branch.
void GenerarEntrada::Compra() {
    if (!DocumentoMostrado()) return;
    const QString id = host_.IdRS().toText();
    dataforms::TsrVistas& vistas = dataforms::VistasAPP();
    vistas.setEntornoDatos(ed_);
    dataforms::TsrVistaPtr v = vistas.IdSql(kPendiente, QStringLiteral("VISTA"));
    // The view is narrowed to this purchase before ABRIR opens it. When the view is not found, the
    // short circuit below keeps ABRIR from being called with a null pointer.
    if (v) v->setParametro(QStringLiteral("IdIM = ") + id);
    if (!v || !vistas.ABRIR(v)) {
        Ask::msgBox(QStringLiteral("Ocurrio un error intentando abrir la Vista [") + kPendiente + QStringLiteral("]"));
        return;
    }
    const auto fuente = v->DataSet1();
    if (!fuente) {
        Ask::msgBox(QStringLiteral("Ocurrio un Error obteniendo items"));
        return;
    }
    if (fuente->RecordCount() == 0) {
        Ask::msgBox(QStringLiteral("No hay Mercancia pendiente de esta Compra"));
        return;
    }
    TsrParametros p;
    p.Add(QStringLiteral("TipoDocumento"), QStringLiteral("TEXTO"), QStringLiteral("UCASE"), Variant(QStringLiteral("EM")));
    p.Add(QStringLiteral("Bodega"), QStringLiteral("TEXTO"), QString(), Variant(), QStringLiteral("puestos"),
          Variant(QString::number(Sesion().puesto)));
    // No default is given for the container, so an untouched field comes back empty and is refused
    // below.
    p.Add(QStringLiteral("Contenedor"), QStringLiteral("TEXTO"), QString(), Variant(), QStringLiteral("v_contenedores_proceso"));
    if (!DialogoParametros(p)) return;
    const QString tipo = p.Item(QStringLiteral("TipoDocumento")).Valor().toText().trimmed().toUpper();
    const QString bodega = p.Item(QStringLiteral("Bodega")).Valor().toText().trimmed();
    const QString contenedor = p.Item(QStringLiteral("Contenedor")).Valor().toText().trimmed();
    if (contenedor.isEmpty()) {
        Ask::msgBox(QStringLiteral("Debe especificar contenedor"));
        return;
    }
    bool esNumero = false;
    const int puesto = bodega.toInt(&esNumero);
    // The branch is taken from the session, so puestos is not consulted here; the text must be a
    // number from 0 to 255.
    if (!esNumero || puesto < 0 || puesto > 255) {
        Ask::msgBox(QStringLiteral("El puesto [") + bodega + QStringLiteral("] no existe o no tiene una sucursal valida"));
        return;
    }
    const QString proveedor = host_.Field(QStringLiteral("Proveedor"), Variant(QString())).toText();
    QString numero;
    if (!Generar(Origen::Compra, fuente, tipo, puesto, Sesion().sucursal, proveedor, contenedor, numero)) return;
    if (ed_->COMMIT())
        Ask::msgBox(QStringLiteral("Se Generó correctamente el documento: ") + tipo + QStringLiteral(" # ") + numero);
}

// Writes in a fixed order: document id, order number, voucher number, header, then lines. The id
// comes first because the header and the lines' links and keys are built on it. Once BEGIN has
// worked, failures go through Fallo or FalloConexion, which undo the header together with the
// lines.
bool GenerarEntrada::Generar(Origen origen, const ado::RecordsetPtr& fuente, const QString& tipo, int bodega, int sucursal,
                             const QString& tercero, const QString& contenedor, QString& numero) {
    const SesionPrg& s = Sesion();
    const bool compra = origen == Origen::Compra;
    // Nothing is open yet, so this exit shows its message without going through Fallo and its
    // ROLLBACK.
    if (!ed_->BEGIN()) {
        Ask::msgBox(QStringLiteral("No se pudo iniciar una transaccion, el pedido no se genero"));
        return false;
    }
    QString idDoc;
    if (!ed_->NuevoDoc(tercero, idDoc, QStringLiteral("documentosentrada"), s.prefijo)) return FalloConexion();
    const int orden = ed_->TablaConsec(QStringLiteral("documentosentrada"));
    // Zero means no number was obtained. The connection's error number tells a database error,
    // shown with its own text, from a counter that merely gave nothing.
    if (orden == 0)
        return ed_->LastErrorNumber() > 0 ? FalloConexion()
                                          : Fallo(QStringLiteral("No se pudo obtener el consecutivo [documentosentrada]"));
    dbaccess::TsrFuente fuenteTD;
    fuenteTD.ED = ed_;
    fuenteTD.setID(tipo);
    fuenteTD.ConfigConsec(s.caja, sucursal);
    QString msgError;
    // The number goes out through the reference parameter, so that Compra can name the new
    // document in its closing message.
    numero = ed_->NuevoComprobante(fuenteTD, sucursal, s.caja, &msgError);
    // A header without its voucher number is never written.
    if (numero.trimmed().isEmpty() || numero.compare(QStringLiteral("Error"), Qt::CaseInsensitive) == 0)
        return Fallo(QStringLiteral("No se pudo obtener el numero del documento ") + tipo +
                     (msgError.isEmpty() ? QString() : QStringLiteral("\r\n") + msgError));

    // Column names and values are built as two parallel texts; a column added to one needs its
    // value at the same place in the other.
    QString columnas = QStringLiteral("IdDocEnt, TipoDocumento, NumeroDoc, Fecha, Mes, Puesto, CodTercero, Orden, Estado");
    QString valores = ado::sqlLiteral(idDoc) + QStringLiteral(", ") + ado::sqlLiteral(tipo) + QStringLiteral(", ") +
                      ado::sqlLiteral(numero) + QStringLiteral(", ") + ado::sqlLiteral(GeneralPRG::FechaSQL(s.fechaProg)) +
                      QStringLiteral(", ") + ado::sqlLiteral(s.mesACT) + QStringLiteral(", ") + QString::number(bodega) +
                      QStringLiteral(", ") + ado::sqlLiteral(tercero) + QStringLiteral(", ") + QString::number(orden) +
                      QStringLiteral(", 'PROCESO'");
    // A purchase also records its own id as the origin and the container chosen; an order leaves
    // these columns out of the statement.
    if (compra) {
        columnas += QStringLiteral(", DocumentoOrigen, OrigenCompra, MetodoGasto, Contenedor");
        valores += QStringLiteral(", ") + ado::sqlLiteral(host_.IdRS().toText()) + QStringLiteral(", 'IMP', 'CUBICAJE', ") +
                   ado::sqlLiteral(contenedor);
    }
    if (!ed_->ExecuteSQL(QStringLiteral("INSERT INTO documentosentrada (") + columnas + QStringLiteral(") VALUES (") + valores +
                         QStringLiteral(");")))
        return Fallo(compra ? QStringLiteral("No se pudo generar el documento\r\n") + ed_->LastErrorDesc()
                            : QStringLiteral("No se pudo generar el documento de Pedido"));

    // "SIA" companies also carry units and the purchase's item on each line, where the table has it.
    const bool sia = compra && s.numTipoEmpresa == 2;
    // The field must exist both in the source and in the target table. Testing sia first spares
    // the table check for the other cases.
    const bool conItem = sia && TsrAdoBL::ExisteCampoRS(fuente, QStringLiteral("IdItem")) &&
                         ed_->ExisteCampo(QStringLiteral("itemsentradas"), QStringLiteral("IdItem"));
    const long long total = fuente->RecordCount();
    long long i = 0;
    for (fuente->MoveFirst(); !fuente->isEOF(); fuente->MoveNext()) {
        // This count serves the messages and the progress text; the stored Orden comes from
        // TablaConsec instead.
        ++i;
        const QString producto = Columna(fuente, "codproducto").toText();
        const QString posicion = QString::number(i) + QStringLiteral(" (") + producto + QStringLiteral(")");
        if (compra) {
            // Lets the window repaint between lines but holds back user input, so a second click
            // cannot start another run while the transaction is open.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            GeneralPRG::AvisoEstado(QStringLiteral("Item ") + QString::number(i) + QStringLiteral(" de ") + QString::number(total));
        }
        const int n = ed_->TablaConsec(QStringLiteral("itemsentradas"));
        if (n == 0)
            return ed_->LastErrorNumber() > 0 ? FalloConexion()
                                              : Fallo(QStringLiteral("No se pudo obtener el consecutivo [itemsentradas]"));
        // The two sources name the same data differently: a purchase gives the pending balance in
        // Saldo, an order the full CantCajas.
        const char* cajas = compra ? "Saldo" : "CantCajas";
        const char* m1 = compra ? "M1" : "Med1";
        const char* m2 = compra ? "M2" : "Med2";
        const char* m3 = compra ? "M3" : "Med3";
        QStringList nums;
        // The positions in this list are relied on below: 0 is the quantity, 1 UndEmp, 2 the cost,
        // 3 to 5 the measures and 6 the weight, which purchases alone have.
        QList<const char*> fuentes = {cajas, "UndEmp", "CostoUS", m1, m2, m3};
        if (compra) fuentes << "PesoKg";
        for (const char* c : fuentes) {
            const auto v = NumeroSQL(Columna(fuente, c));
            // A line without its quantity, cost or measure is not guessed.
            if (!v)
                return Fallo(QStringLiteral("El Item No. ") + posicion + QStringLiteral(" no tiene un valor en [") +
                             QString::fromLatin1(c) + QStringLiteral("], el proceso ha sido cancelado"));
            nums << *v;
        }
        QString cols = QStringLiteral("DocRelacionado, CodProducto, CantCajas, UndEmp, CostoUS, M1, M2, M3");
        // The first six numbers match CantCajas to M3 in order; the weight at position 6 is added
        // separately for purchases.
        QString vals = ado::sqlLiteral(idDoc) + QStringLiteral(", ") + ado::sqlLiteral(producto) + QStringLiteral(", ") +
                       nums.mid(0, 6).join(QStringLiteral(", "));
        if (compra) {
            cols += QStringLiteral(", PesoKg");
            vals += QStringLiteral(", ") + nums[6];
        }
        if (sia) {
            cols += QStringLiteral(", Cant");
            // The product is left to the database: 10 boxes of 12 units go in as "10 * 12" and are
            // stored as 120.
            vals += QStringLiteral(", ") + nums[0] + QStringLiteral(" * ") + nums[1];
        }
        if (conItem) {
            const Variant item = Columna(fuente, "IdItem");
            cols += QStringLiteral(", IdItem");
            // A null stays NULL instead of turning into an empty text.
            vals += QStringLiteral(", ") + (item.isNull() ? QStringLiteral("NULL") : ado::sqlLiteral(item.toText()));
        }
        cols += QStringLiteral(", IdSal, IdEntrada, Orden");
        // IdSal keeps the key of the source line, which ties the new line to the one it was copied
        // from. The new key joins the document id and the line number: id "A7" and number 512 give
        // "A7-512".
        vals += QStringLiteral(", ") + ado::sqlLiteral(Columna(fuente, "IdEntrada").toText()) + QStringLiteral(", ") +
                ado::sqlLiteral(idDoc + QStringLiteral("-") + QString::number(n)) + QStringLiteral(", ") + QString::number(n);
        if (!ed_->ExecuteSQL(QStringLiteral("INSERT INTO itemsentradas (") + cols + QStringLiteral(") VALUES (") + vals +
                             QStringLiteral(");")))
            return Fallo(compra ? QStringLiteral("No se pudo insertar el Item No. ") + posicion +
                                      QStringLiteral(" en el pedido, el proceso ha sido cancelado")
                                : QStringLiteral("No se pudo insertar un Item en el pedido, el proceso ha sido cancelado"));
    }
    // The transaction is still open here, and the caller must commit it.
    return true;
}

}  // namespace telvar::documents::imports
