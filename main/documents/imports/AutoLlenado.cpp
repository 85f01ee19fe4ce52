/*
 * Fills the receipt or delivery shown with what its origin document still has pending, or deletes
 * its lines with a zero quantity. The form code selects a Clase, whose table and column names
 * build the statements, so receipts and deliveries share one path. A fill goes from Llenar, which
 * reads the pending balances, to AutoLlenarPendientes, which owns the transaction, and then to
 * Escribir, which checks stock, asks the user and inserts. Escribir neither commits nor rolls
 * back: its result or its exception tells the caller which to do. The detail lines are bound again
 * after a successful run.
 */
#include "AutoLlenado.h"

#include <cmath>

#include "AnfitrionDocumento.h"
#include "Ask.h"
#include "SqlText.h"
#include "TsrADO.h"
#include "TsrVistas.h"
#include "UnansweredQuestion.h"
#include "cFormulario.h"

namespace telvar::documents::imports {

namespace {
// The values are positional and follow the field order of Clase. The last one is the state as
// messages show it; Escribir writes it in upper case.
const AutoLlenado::Clase kEntrada{QStringLiteral("01SaldoFC"),  QStringLiteral("itemsentradas"), QStringLiteral("IdEntrada"),
                                  QStringLiteral("Recibido"),   QStringLiteral("documentosentrada"), QStringLiteral("IdDocEnt"),
                                  QStringLiteral("recibido")};
const AutoLlenado::Clase kSalida{QStringLiteral("01SaldoTV"),  QStringLiteral("itemssalidas"), QStringLiteral("IdSalida"),
                                 QStringLiteral("Entregado"),  QStringLiteral("documentossalida"), QStringLiteral("IdDocSal"),
                                 QStringLiteral("entregado")};
const QString kExistencias = QStringLiteral("03ExistenciasGlbVentasCodigo");

QString Numero(double d) { return QString::number(d, 'g', 15); }
}  // namespace

// Spaces and case are ignored, so " p0113" finds kEntrada. The pointer is to a constant of this
// unit and must not be deleted.
const AutoLlenado::Clase* AutoLlenado::ClaseDe(const QString& formulario) {
    const QString f = formulario.trimmed().toUpper();
    if (f == QStringLiteral("P0113")) return &kEntrada;
    if (f == QStringLiteral("P0114")) return &kSalida;
    return nullptr;
}

void AutoLlenado::CmdEM_Click(int Index) {
    appdef::cFormulario* cfg = host_.FrmCfg();
    const Clase* c = cfg ? ClaseDe(cfg->CodForm) : nullptr;
    if (!c || !host_.EntornoDatos()) return;
    if (Index == 0) Llenar(*c);
    else if (Index == 1) Empacar(*c);
}

// The test is on columnaCant and not on Cant, because Escribir stores 0 in Cant for the lines it
// makes. Testing Cant would delete the filled lines too. A NULL quantity does not match and stays.
void AutoLlenado::Empacar(const Clase& c) {
    dbaccess::TsrADO* ed = host_.EntornoDatos();
    if (ed->ExecuteSQL(QStringLiteral("DELETE FROM ") + c.tablaItems + QStringLiteral(" WHERE DocRelacionado = ") +
                       ado::sqlLiteral(host_.IdRS().toText()) + QStringLiteral(" AND ") + c.columnaCant + QStringLiteral(" = 0;")))
        host_.Enlazar();
}

void AutoLlenado::Llenar(const Clase& c) {
    const auto rs = host_.ConjuntoDatos();
    if (!rs || rs->RecordCount() <= 0) return;
    // Without a current row there is no document to fill, so the last one is shown and the run
    // ends; the user has to press the button again.
    if (rs->isBOF() || rs->isEOF()) {
        Ask::msgBox(QStringLiteral("No hay un Registro Activo. Se cambiara al último Registro"));
        rs->MoveLast();
        host_.Enlazar();
        return;
    }
    dbaccess::TsrADO* ed = host_.EntornoDatos();
    dataforms::TsrVistas& vistas = dataforms::VistasAPP();
    // The view registry is shared, so it is pointed at this window's connection before the view is
    // looked up.
    vistas.setEntornoDatos(ed);
    dataforms::TsrVistaPtr v = vistas.IdSql(c.vista, QStringLiteral("VISTA"));
    const Variant origen = host_.Field(QStringLiteral("DocumentoOrigen"), Variant::null());
    if (origen.isNull() || origen.toText().trimmed().isEmpty()) {
        Ask::msgBox(QStringLiteral("Debe escoger el DocumentoOrigen Primero"));
        return;
    }
    // The parameter is one text with name and value: origin 25 gives "IDDO = 25". It has to be set
    // before GenerarSQL, whose result is read from StrSQL below.
    if (v) v->setParametro(QStringLiteral("IDDO = ") + origen.toText());
    if (!v || !vistas.GenerarSQL(v)) {
        Ask::msgBox(QStringLiteral("Ocurrio un Error Consultando Saldos Pendientes"));
        return;
    }
    const auto saldos = ed->OpenRS(v->StrSQL);
    if (AutoLlenarPendientes(saldos, host_.IdRS().toText(), origen.toText(), c.tablaItems)) host_.Enlazar();
}

bool AutoLlenado::AutoLlenarPendientes(const ado::RecordsetPtr& saldos, const QString& idDoc, const QString& idOrigen,
                                       const QString& tablaItems) {
    // The class is found again from the table name, ignoring case. A name other than the
    // deliveries' table falls to kEntrada, and the statements then use that class's own table.
    const Clase& c = tablaItems.compare(kSalida.tablaItems, Qt::CaseInsensitive) == 0 ? kSalida : kEntrada;
    dbaccess::TsrADO* ed = host_.EntornoDatos();
    if (!saldos) {
        Ask::msgBox(QStringLiteral("Ocurrio un Error Consultando Saldos de FC"));
        return false;
    }
    // Nothing is pending, so the origin takes its final state here, outside a transaction. The
    // false result tells Llenar that no lines changed and nothing needs binding.
    if (saldos->RecordCount() == 0) {
        Ask::msgBox(QStringLiteral("Este documento se ha ") + c.estado + QStringLiteral(" en su Totalidad"));
        ed->ExecuteSQL(QStringLiteral("UPDATE ") + c.tablaOrigen + QStringLiteral(" SET Estado = ") + ado::sqlLiteral(c.estado) +
                       QStringLiteral(" WHERE ") + c.llaveOrigen + QStringLiteral(" = ") + ado::sqlLiteral(idOrigen));
        return false;
    }
    // The transaction opens before the first question and stays open while the user answers, so a
    // late failure also undoes the lines already inserted.
    if (!ed->BEGIN()) return false;
    try {
        if (!Escribir(c, saldos, idDoc, idOrigen)) {
            if (ed->TransaccionIniciada()) ed->ROLLBACK();
            return false;
        }
        return ed->COMMIT();
    } catch (const UnansweredQuestion&) {
        // An unanswered question undoes the run but still reaches the caller, instead of becoming
        // a plain false.
        if (ed->TransaccionIniciada()) ed->ROLLBACK();
        throw;
    } catch (const std::exception&) {
        // An unexpected failure leaves nothing of the run, without a word.
        if (ed->TransaccionIniciada()) ed->ROLLBACK();
        return false;
    }
}

bool AutoLlenado::Escribir(const Clase& c, const ado::RecordsetPtr& saldos, const QString& idDoc, const QString& idOrigen) {
    dbaccess::TsrADO* ed = host_.EntornoDatos();
    dataforms::TsrVistas& vistas = dataforms::VistasAPP();
    long long escritas = 0;
    for (saldos->MoveFirst(); !saldos->isEOF(); saldos->MoveNext()) {
        const QString producto = (*saldos)["codproducto"].Value().toText();
        vistas.setEntornoDatos(ed);
        dataforms::TsrVistaPtr v = vistas.IdSql(kExistencias, QStringLiteral("VISTA"));
        if (v) {
            v->setParametro(QStringLiteral("CODIGO = ") + producto);
            v->setParametro(QStringLiteral("TC = 1"));
        }
        if (!v || !vistas.ABRIR(v) || !v->DataSet1()) {
            Ask::msgBox(QStringLiteral("Ocurrio un error con la Vista [") + kExistencias + QStringLiteral("], Consulte a Soporte Tecnico"));
            return false;
        }
        const auto ex = v->DataSet1();
        const Variant vex = (*ex)["Existencia"].Value(), vsaldo = (*saldos)["Saldo"].Value();
        // No stock row or no balance: the unexpected path, nothing stays.
        if (ex->isEOF() || vex.isNull() || vsaldo.isNull()) throw std::runtime_error("sin existencia o saldo");
        const double existencia = vex.cDbl(), saldo = vsaldo.cDbl();
        const QString nombre = (*ex)["NombreProd"].Value().toText();
        // A balance covered by stock is written whole without asking: 3 pending with 10 in stock
        // writes 3.
        double cantidad = saldo;
        // A negative balance means more was delivered than invoiced. With -3 the message says 3
        // units; Yes writes a line of -3 and No leaves 0, which is skipped below.
        if (saldo < 0) {
            cantidad = Ask::msgBox(QStringLiteral("Del articulo [") + nombre + QStringLiteral("] se ha entregado ") +
                                       Numero(std::fabs(saldo)) +
                                       QStringLiteral(" Unidades mas de lo Facturado\r\n¿Desea Ajustarlo con un valor Negativo?"),
                                   vbYesNo) == vbYes
                           ? saldo
                           : 0;
        } else if (saldo > existencia) {
            // With 10 pending and 4 in stock, Yes writes 4 and No writes nothing. With no stock at
            // all, Yes also ends in 0 and no line.
            cantidad = Ask::msgBox(QStringLiteral("Del articulo [") + nombre + QStringLiteral("] se necesitan ") + Numero(saldo) +
                                       QStringLiteral(" pero Solo hay disponible ") + Numero(existencia) +
                                       QStringLiteral("\r\n¿Desea entregar estas ") + Numero(existencia) +
                                       QStringLiteral(" Unidades?"),
                                   vbYesNo) == vbYes
                           ? existencia
                           : 0;
        }
        if (cantidad == 0) continue;
        // The counter is taken after the skip, so declined rows use no number. It serves as Orden
        // and as the tail of the key: document 80 and counter 57 give "80-57".
        const int n = ed->TablaConsec(c.tablaItems);
        if (!ed->ExecuteSQL(QStringLiteral("INSERT INTO ") + c.tablaItems + QStringLiteral(" (") + c.llaveItem +
                            QStringLiteral(", DocRelacionado, Orden, CodProducto, Cant, ") + c.columnaCant +
                            QStringLiteral(") \r\nVALUES (") + ado::sqlLiteral(idDoc + QStringLiteral("-") + QString::number(n)) +
                            QStringLiteral(", ") + ado::sqlLiteral(idDoc) + QStringLiteral(", ") + QString::number(n) +
                            QStringLiteral(", ") + ado::sqlLiteral(producto) + QStringLiteral(", 0, ") + Numero(cantidad) +
                            QStringLiteral(")"))) {
            Ask::msgBox(QStringLiteral("Ocurrio un error durante el proceso de AutoLlenado, Intente de nuevo y si el problema persiste "
                                       "Consulte a Soporte Tecnico"));
            return false;
        }
        ++escritas;
    }
    // Skipped rows are not counted, so with 3 pending rows and one declined the origin keeps its
    // state. The update runs inside the caller's transaction, together with the lines.
    if (escritas == saldos->RecordCount())
        ed->ExecuteSQL(QStringLiteral("UPDATE ") + c.tablaOrigen + QStringLiteral(" SET Estado = ") +
                       ado::sqlLiteral(c.estado.toUpper()) + QStringLiteral(" WHERE ") + c.llaveOrigen + QStringLiteral(" = ") +
                       ado::sqlLiteral(idOrigen));
    return true;
}

}  // namespace telvar::documents::imports
