// The opening documents of the new year: stock per workstation ("II") with the sales still to be
// delivered, and account balances per branch ("IN"), numbered like any document; the open
// receivables in cCrearBDCartera.cpp.
#include <QCoreApplication>
#include <QHash>
#include <QStringList>

#include "Ask.h"
#include "Decimal.h"
#include "Field.h"
#include "Fields.h"
#include "GeneralPRG.h"
#include "SentenciasSincro.h"
#include "SesionPrg.h"
#include "TsrADO.h"
#include "TsrFuente.h"
#include "VbFormat.h"
#include "cCrearBD.h"

namespace telvar::schema {

using dbaccess::TsrADO;
using sync::SentenciasSincro;

namespace {

// Lines of one opening document go to the server in INSERTs of this many rows.
constexpr int kFilasPorInsert = 500;

// A sale carried undelivered was posted last year: in the new year its posting is the opening
// voucher of its workstation's branch, which carries what it left in the books.
QString AperturaDelPuesto(const QString& puesto) {
    return QStringLiteral("IFNULL((SELECT t.IdTransaccion FROM transacciones t JOIN puestos p ON p.Sucursal = t.Sucursal "
                          "WHERE p.IdPuesto = ") +
           puesto + QStringLiteral(" AND t.TipoComprobante = 'IN' AND t.Concepto LIKE 'BALANCE INICIAL%' "
                                   "ORDER BY t.IdTransaccion LIMIT 1), '')");
}

QString Texto(ado::Recordset& rs, const char* campo) { return rs[campo].Value().toText(); }

// A value of a numeric column as the server writes numbers; "0" for a null.
QString Numero(const Variant& v) {
    if (v.isNull() || v.isEmpty()) return QStringLiteral("0");
    const QString n = SentenciasSincro::TextoNumero(v);
    return n.isEmpty() ? GeneralPRG::NormalizarNumero(v.toText()) : n;
}

Decimal DecimalDe(const Variant& v) {
    if (v.isNull() || v.isEmpty()) return Decimal::fromInt(0);
    return v.cDec();
}

QString MesAperturaActual() { return Sesion().anioFiscal.right(2) + QStringLiteral("00"); }

// Runs a rollback and says why; the run ends and the closing stops.
bool Abandonar(TsrADO& ed, const QString& mensaje) {
    ed.ROLLBACK();
    if (!mensaje.isEmpty()) Ask::msgBox(mensaje);
    return false;
}

// A previous close kept as it was: the user is told the close stopped and how to redo it.
QString SinReprocesar(const QString& que, const QString& nuevaBD) {
    return QStringLiteral("El Cierre de Año se detuvo: no se reprocesó ") + que +
           QStringLiteral(" y no se cambió nada en la Base de Datos del Año Nuevo << ") + nuevaBD +
           QStringLiteral(" >>. Para reprocesarlo, vuelva a Cerrar Año y responda Sí a la pregunta del Cierre Previo");
}

}  // namespace

void cCrearBD::ArrastrarSaldos(QString Modulo) {
    Warnings.clear();
    if (!DestinoAbierto()) {
        Cancelar = true;
        return;
    }
    Modulo = Modulo.toUpper();
    if (anoNuevo_.isEmpty()) {
        Ask::msgBox(QStringLiteral("El nombre de la Base de Datos << ") + NombreNuevaBD() +
                    QStringLiteral(" >> no termina en el Año Nuevo; no se pueden crear los documentos iniciales"));
        Cancelar = true;
        return;
    }
    // A step that did not finish stops the closing: the next steps would build on it.
    if (Modulo == QLatin1String("INVENTARIO"))
        Cancelar = !SaldosInventario() || Cancelar;
    else if (Modulo == QLatin1String("CONTABILIDAD"))
        Cancelar = !SaldosContabilidad() || Cancelar;
    else if (Modulo == QLatin1String("CARTERA"))
        Cancelar = !SaldosCartera() || Cancelar;
    else
        Ask::msgBox(QStringLiteral("No se han definido parametros para el modulo << ") + Modulo + QStringLiteral(" >>"));
}

// A document type of the origin (its prefix, format and resolution), its branch counter made
// where missing.
void cCrearBD::PrepararTipo(dbaccess::TsrFuente& tipo, const QString& id) {
    tipo.ED = ED_Origen;
    tipo.setID(id);
    QString msg;
    tipo.ConfigConsec(Sesion().caja, Sesion().sucursal, &msg);
}

// The registry entry, the type's number (the session's branch counter) and the header's order.
bool cCrearBD::NumerarDocumento(dbaccess::TsrFuente& tipo, const QString& tercero, const QString& tabla, Numeracion& n) {
    if (!ED_Destino->NuevoDoc(tercero, n.registro, tabla, Sesion().prefijo)) {
        Abandonar(*ED_Destino, QStringLiteral("Ocurrio un error creardo Documento Mastro"));
        return false;
    }
    QString msg;
    tipo.ConfigConsec(Sesion().caja, Sesion().sucursal, &msg);
    n.numero = ED_Destino->NuevoComprobante(tipo, Sesion().sucursal, Sesion().caja, &msg);
    n.orden = ED_Destino->TablaConsec(tabla);
    if (n.numero == QLatin1String("Error") || n.numero.isEmpty() || n.orden < 1) {
        Abandonar(*ED_Destino, QStringLiteral("No se pudo obtener el numero del comprobante [") + tipo.ID() +
                                   QStringLiteral("] o el consecutivo de << ") + tabla +
                                   QStringLiteral(" >> en la Base de Datos Nueva; no se guardó nada"));
        return false;
    }
    return true;
}

bool cCrearBD::SaldosInventario() {
    TsrADO& ed = *ED_Destino;
    if (!Iniciar(QStringLiteral("el Inventario Inicial"))) return false;
    dbaccess::TsrFuente tipoII, tipoIN;
    PrepararTipo(tipoII, QStringLiteral("II"));
    PrepararTipo(tipoIN, QStringLiteral("IN"));

    auto puestos = ED_Origen->OpenRS(QStringLiteral("SELECT * FROM puestos WHERE 1 = 1") + SoloSucursalPropia(QStringLiteral("Sucursal")) +
                                     QStringLiteral(" ORDER BY IdPuesto"));
    if (!puestos) return Abandonar(ed, QStringLiteral("Ocurrio un error accediendo a la Tabla << puestos >>"));
    for (; !puestos->isEOF(); puestos->MoveNext()) {
        const QString idPuesto = Texto(*puestos, "IdPuesto");
        const QString nombre = Texto(*puestos, "Nombre");
        if (!ED_Origen->ExecuteSQL(QStringLiteral("SET @PtoACT = ") + idPuesto + QStringLiteral(", @MesACT = ") +
                                   TsrADO::Literal(Sesion().mesACT)))
            return Abandonar(ed, QStringLiteral("Ocurrio un error consultado ...Existencias en el Puesto << ") + nombre +
                                     QStringLiteral(" >>"));
        auto stock = ED_Origen->OpenRS(SqlExistencias());
        if (!stock)
            return Abandonar(ed, QStringLiteral("Ocurrio un error consultado Existencias en el Puesto << ") + nombre +
                                     QStringLiteral(" >>"));
        if (stock->RecordCount() == 0) continue;
        auto previo = ed.OpenRS(QStringLiteral("SELECT * FROM documentosentrada WHERE TipoDocumento = 'II' AND Puesto = ") + idPuesto,
                                ado::adLockOptimistic, ado::adOpenDynamic);
        if (!previo)
            return Abandonar(ed, QStringLiteral("Ocurrio un error consultando Documento de Inventario Inicial en el Nuevo Año"));
        QString idDoc;
        if (previo->RecordCount() == 0) {
            Numeracion n;
            if (!NumerarDocumento(tipoII, QStringLiteral("PV"), QStringLiteral("documentosentrada"), n)) return false;
            idDoc = n.registro;
            const QString sql =
                QStringLiteral("INSERT INTO documentosentrada \r\n(IdDocEnt, TipoDocumento, NumeroDoc, Fecha, CodTercero, "
                               "FormaPago, Puesto, Mes, Orden) \r\nVALUES (") +
                TsrADO::Literal(idDoc) + QStringLiteral(", 'II', ") + TsrADO::Literal(n.numero) + QStringLiteral(", ") +
                FechaApertura() + QStringLiteral(", 'PV', 1, ") + idPuesto + QStringLiteral(", ") + MesApertura() +
                QStringLiteral(", ") + QString::number(n.orden) + QLatin1Char(')');
            if (!ed.ExecuteSQL(sql)) return Abandonar(ed, QStringLiteral("Ocurrio un error creando el Documento de Iniventario Inicial"));
        } else {
            idDoc = Texto(*previo, "IdDocEnt");
            if (Ask::msgBox(QStringLiteral("Parece que ya hay un Cierre Previo ¿desea reprocesarlo?"), vbYesNo,
                            QStringLiteral("ADVERTENCIA...")) != vbYes)
                return Abandonar(ed, SinReprocesar(QStringLiteral("el Inventario Inicial"), NombreNuevaBD()));
            if (!ed.ExecuteSQL(QStringLiteral("DELETE FROM itemsentradas WHERE DocRelacionado = ") + TsrADO::Literal(idDoc)))
                return Abandonar(ed, QStringLiteral("Ocurrio un error Eliminando Items del Documento de Inventario Inicial"));
        }
        QCoreApplication::processEvents();
        // The lines take one block of the line counter.
        const int cuantas = int(stock->RecordCount());
        const int ultimo = ed.TablaConsec(QStringLiteral("itemsentradas"), cuantas);
        if (ultimo < 1)
            return Abandonar(ed, QStringLiteral("No se pudo obtener el consecutivo de << itemsentradas >> en la Base de Datos "
                                                "Nueva; no se guardó nada"));
        int k = ultimo - cuantas;
        QStringList filas;
        auto enviar = [&] {
            if (filas.isEmpty()) return true;
            const bool ok = ed.ExecuteSQL(
                QStringLiteral("INSERT INTO itemsentradas \r\n(CodProducto, Cant, ValorUnit, DocRelacionado, IdEntrada, Orden)\r\nVALUES ") +
                filas.join(QStringLiteral(",\r\n")));
            filas.clear();
            return ok;
        };
        for (; !stock->isEOF(); stock->MoveNext()) {
            ++k;
            const Variant costo = (*stock)["Costo"].Value();
            if (costo.isNull())
                Anotar(QStringLiteral("El producto << ") + Texto(*stock, "IdProd") +
                       QStringLiteral(" >> no tiene costo; se arrastró con costo 0 en el Puesto << ") + nombre + QStringLiteral(" >>"));
            filas << QLatin1Char('(') + TsrADO::Literal(Texto(*stock, "IdProd")) + QStringLiteral(", ") +
                         Numero((*stock)["Existencia"].Value()) + QStringLiteral(", ") + Numero(costo) + QStringLiteral(", ") +
                         TsrADO::Literal(idDoc) + QStringLiteral(", ") + TsrADO::Literal(idDoc + QLatin1Char('-') + QString::number(k)) +
                         QStringLiteral(", ") + QString::number(k) + QLatin1Char(')');
            if (filas.size() >= kFilasPorInsert && !enviar())
                return Abandonar(ed, QStringLiteral("Ocurrió un error insertando un Item en el Inventario Inicial"));
        }
        if (!enviar()) return Abandonar(ed, QStringLiteral("Ocurrió un error insertando un Item en el Inventario Inicial"));
    }
    if (!VentasPorEntregar()) return false;
    if (!ed.COMMIT()) return Abandonar(ed, QStringLiteral("No se pudo confirmar el Inventario Inicial: ") + ed.LastErrorDesc());
    if (!Warnings.isEmpty()) Ask::msgBox(QStringLiteral("Errores ocurridos durante el proceso de Arrastrar Saldos"));
    return true;
}

bool cCrearBD::VentasPorEntregar() {
    TsrADO& ed = *ED_Destino;
    const QString falla = QStringLiteral("Ocurrio un error consultando las ventas pendientes por entregar");
    // What is left to deliver: the lines less what they and the deliveries made from the sale
    // (DocumentoOrigen) delivered, per product.
    auto saldos = ED_Origen->OpenRS(QStringLiteral(
        "SELECT d.IdDocSal, i.CodProducto, SUM(i.Cant - IFNULL(i.Entregado, 0)) - IFNULL((SELECT SUM(r.Entregado) "
        "FROM itemssalidas r JOIN documentossalida s ON s.IdDocSal = r.DocRelacionado WHERE s.DocumentoOrigen = d.IdDocSal "
        "AND IFNULL(s.ANULADO, 0) = 0 AND r.CodProducto = i.CodProducto), 0) AS Saldo, MAX(i.ValorUnit) AS ValorUnit, "
        "MAX(i.Iva) AS Iva, MIN(i.Orden) AS Orden "
        "FROM documentossalida d JOIN comprobantes c ON c.IdComprobante = d.TipoDocumento "
        "JOIN itemssalidas i ON i.DocRelacionado = d.IdDocSal "
        "WHERE c.ManejaKardex <> 0 AND c.ManejaPendientes <> 0 AND IFNULL(d.ANULADO, 0) = 0 "
        "AND d.Puesto IN (SELECT IdPuesto FROM puestos WHERE 1 = 1") + SoloSucursalPropia(QStringLiteral("Sucursal")) + QStringLiteral(") "
        "GROUP BY d.IdDocSal, i.CodProducto HAVING Saldo > 0 ORDER BY d.IdDocSal, Orden"));
    if (!saldos) return Abandonar(ed, falla);
    QString actual;
    for (; !saldos->isEOF(); saldos->MoveNext()) {
        const QString id = Texto(*saldos, "IdDocSal");
        if (id != actual) {
            actual = id;
            // The sale as it was, approved, in the new year's opening month and posted by its
            // opening voucher: the new year neither posts it nor counts it in stock again; only
            // its deliveries move stock there.
            auto doc = ED_Origen->OpenRS(QStringLiteral("SELECT IdDocSal, TipoDocumento, NumeroDoc, NumeroRef, "
                                                        "DATE_FORMAT(Fecha, '%Y-%m-%d') AS Fecha, Puesto, CodTercero, FormaPago "
                                                        "FROM documentossalida WHERE IdDocSal = ") +
                                         TsrADO::Literal(id));
            if (!doc || doc->isEOF()) return Abandonar(ed, falla);
            auto previo = ed.OpenRS(QStringLiteral("SELECT IdDocSal FROM documentossalida WHERE IdDocSal = ") + TsrADO::Literal(id));
            if (!previo) return Abandonar(ed, falla);
            const QString puesto = Numero((*doc)["Puesto"].Value());
            const bool escrito =
                previo->isEOF()
                    ? ed.ExecuteSQL(QStringLiteral("INSERT INTO documentossalida (IdDocSal, TipoDocumento, NumeroDoc, NumeroRef, Fecha, "
                                                   "Mes, Puesto, CodTercero, FormaPago, Transaccion, Aprobado, PreAprobado) VALUES (") +
                                    TsrADO::Literal(id) + QStringLiteral(", ") + TsrADO::Literal(Texto(*doc, "TipoDocumento")) +
                                    QStringLiteral(", ") + TsrADO::Literal(Texto(*doc, "NumeroDoc")) + QStringLiteral(", ") +
                                    TsrADO::Literal(Texto(*doc, "NumeroRef")) + QStringLiteral(", ") +
                                    TsrADO::Literal(Texto(*doc, "Fecha")) + QStringLiteral(", ") + MesApertura() +
                                    QStringLiteral(", ") + puesto + QStringLiteral(", ") +
                                    TsrADO::Literal(Texto(*doc, "CodTercero")) + QStringLiteral(", ") +
                                    ((*doc)["FormaPago"].Value().isNull() ? QStringLiteral("NULL") : Numero((*doc)["FormaPago"].Value())) +
                                    QStringLiteral(", ") + AperturaDelPuesto(puesto) + QStringLiteral(", -1, -1)"))
                    : ed.ExecuteSQL(QStringLiteral("UPDATE documentossalida SET Mes = ") + MesApertura() +
                                    QStringLiteral(", Transaccion = ") + AperturaDelPuesto(puesto) +
                                    QStringLiteral(" WHERE IdDocSal = ") + TsrADO::Literal(id)) &&
                          ed.ExecuteSQL(QStringLiteral("DELETE FROM itemssalidas WHERE DocRelacionado = ") + TsrADO::Literal(id));
            if (!escrito)
                return Abandonar(ed, QStringLiteral("Ocurrio un error llevando al Nuevo Año la venta por entregar << ") +
                                         Texto(*doc, "TipoDocumento") + QLatin1Char(' ') + Texto(*doc, "NumeroDoc") + QStringLiteral(" >>"));
        }
        const int k = ed.TablaConsec(QStringLiteral("itemssalidas"));
        if (k < 1)
            return Abandonar(ed, QStringLiteral("No se pudo obtener el consecutivo de << itemssalidas >> en la Base de Datos "
                                                "Nueva; no se guardó nada"));
        if (!ed.ExecuteSQL(QStringLiteral("INSERT INTO itemssalidas (IdSalida, DocRelacionado, Orden, CodProducto, Cant, ValorUnit, Iva) "
                                          "VALUES (") +
                           TsrADO::Literal(id + QLatin1Char('-') + QString::number(k)) + QStringLiteral(", ") + TsrADO::Literal(id) +
                           QStringLiteral(", ") + QString::number(k) + QStringLiteral(", ") +
                           TsrADO::Literal(Texto(*saldos, "CodProducto")) + QStringLiteral(", ") + Numero((*saldos)["Saldo"].Value()) +
                           QStringLiteral(", ") + Numero((*saldos)["ValorUnit"].Value()) + QStringLiteral(", ") +
                           Numero((*saldos)["Iva"].Value()) + QLatin1Char(')')))
            return Abandonar(ed, QStringLiteral("Ocurrió un error insertando un Item de una venta por entregar"));
    }
    return true;
}

bool cCrearBD::SaldosContabilidad() {
    if (!ResultadosCerrados()) return false;
    TsrADO& ed = *ED_Destino;
    if (!Iniciar(QStringLiteral("el Balance Inicial"))) return false;
    auto sucursales = ED_Origen->OpenRS(QStringLiteral("SELECT * FROM sucursales WHERE 1 = 1") +
                                        SoloSucursalPropia(QStringLiteral("IdSucursal")) + QStringLiteral(" ORDER BY IdSucursal"));
    if (!sucursales) return Abandonar(ed, QStringLiteral("Ocurrio un error accediendo a la Tabla << sucursales >>"));
    if (sucursales->RecordCount() == 0) return Abandonar(ed, QStringLiteral("No hay sucursales definidas"));
    dbaccess::TsrFuente tipoIN;
    PrepararTipo(tipoIN, QStringLiteral("IN"));
    const QString prefijo = Sesion().prefijo.toUpper();
    // An account's rate comes from all branches: the same for each.
    QHash<QString, Decimal> tasas;

    for (; !sucursales->isEOF(); sucursales->MoveNext()) {
        const QString idSuc = Texto(*sucursales, "IdSucursal");
        const QString nombre = Texto(*sucursales, "Nombre");
        const QString fallaSaldos = QStringLiteral("Ocurrio un error consultado ...Saldos en la Sucursal << ") + nombre + QStringLiteral(" >>");
        if (!ED_Origen->ExecuteSQL(QStringLiteral("SET @SUCURSAL = ") + idSuc + QStringLiteral(", @MesINI = ") +
                                   TsrADO::Literal(MesAperturaActual()) + QStringLiteral(", @CONSOL = 0;")))
            return Abandonar(ed, fallaSaldos);
        auto saldos = ED_Origen->OpenRS(SqlSaldosSucursal());
        if (!saldos)
            return Abandonar(ed, QStringLiteral("Ocurrio un error consultado Saldos en la Sucursal << ") + nombre + QStringLiteral(" >>"));
        if (saldos->RecordCount() == 0) continue;
        auto previo = ed.OpenRS(QStringLiteral("SELECT * FROM transacciones WHERE TipoComprobante = 'IN' AND Concepto LIKE 'BALANCE "
                                               "INICIAL%' AND Sucursal = ") + idSuc,
                                ado::adLockOptimistic, ado::adOpenDynamic);
        if (!previo) return Abandonar(ed, QStringLiteral("Ocurrio un error consultando transaccion de Saldos Iniciales..."));
        QString idTr;
        if (previo->RecordCount() == 0) {
            Numeracion n;
            if (!NumerarDocumento(tipoIN, QStringLiteral("CV"), QStringLiteral("transacciones"), n)) return false;
            idTr = IdComprobante(prefijo, n.orden);
            const QString sql =
                QStringLiteral("INSERT INTO transacciones \r\n(IdTransaccion, TipoComprobante, NumeroComp, Fecha, Concepto, Sucursal, "
                               "Mes, Documento, Ok, Orden) \r\nVALUES (") +
                TsrADO::Literal(idTr) + QStringLiteral(", 'IN', ") + TsrADO::Literal(n.numero) + QStringLiteral(", ") + FechaApertura() +
                QStringLiteral(", 'BALANCE INICIAL', ") + TsrADO::Literal(idSuc) + QStringLiteral(", ") + MesApertura() +
                QStringLiteral(", ") + TsrADO::Literal(n.registro) + QStringLiteral(", 0, ") + QString::number(n.orden) +
                QLatin1Char(')');
            if (!ed.ExecuteSQL(sql)) return Abandonar(ed, QStringLiteral("Ocurrio un error creando el Balance Inicial"));
        } else {
            idTr = Texto(*previo, "IdTransaccion");
            if (Ask::msgBox(QStringLiteral("Parece que ya hay un Cierre Previo para la Sucursal  [") + nombre +
                                QStringLiteral("] \r\n ¿desea reprocesarlo?"),
                            vbYesNo, QStringLiteral("ADVERTENCIA...")) != vbYes)
                return Abandonar(ed, SinReprocesar(QStringLiteral("el Balance Inicial"), NombreNuevaBD()));
            // Only its own lines: the open receivables carried into the same voucher stay.
            if (!ed.ExecuteSQL(QStringLiteral("DELETE FROM diario WHERE CodTransaccion = ") + TsrADO::Literal(idTr) +
                               QStringLiteral(" AND Asiento = CONCAT(CodTransaccion, '-', Orden)")))
                return Abandonar(ed, QStringLiteral("Ocurrio un error Eliminando Items del Documento de Inventario Inicial"));
        }
        // Sales carried undelivered before this voucher existed are posted by it.
        if (!ed.ExecuteSQL(QStringLiteral("UPDATE documentossalida d JOIN puestos p ON p.IdPuesto = d.Puesto SET d.Transaccion = ") +
                           TsrADO::Literal(idTr) + QStringLiteral(" WHERE p.Sucursal = ") + TsrADO::Literal(idSuc) +
                           QStringLiteral(" AND d.Fecha < ") + FechaApertura() +
                           QStringLiteral(" AND d.Aprobado <> 0 AND NOT EXISTS (SELECT 1 FROM transacciones t "
                                          "WHERE t.IdTransaccion = d.Transaccion)")))
            return Abandonar(ed, QStringLiteral("Ocurrio un error enlazando las ventas por entregar al Balance Inicial"));

        struct Linea {
            QString cuenta;
            Decimal debito, credito, cambio;
        };
        std::vector<Linea> lineas;
        for (; !saldos->isEOF(); saldos->MoveNext()) {
            const QString cuenta = Texto(*saldos, "Cuenta");
            const Decimal saldo = DecimalDe((*saldos)["SaldoME"].Value());
            const bool debito = Texto(*saldos, "NaturalezaCta") == QLatin1String("DEBITO");
            const Decimal cero = Decimal::fromInt(0);
            // Every cent is carried: a small balance left out unbalances the opening.
            if (saldo.isZero()) continue;
            Decimal cambio = Decimal::fromInt(1);
            if ((*saldos)["Moneda"].Value().cLng() != 1) {
                if (tasas.contains(cuenta)) {
                    cambio = tasas.value(cuenta);
                } else {
                    if (!ED_Origen->ExecuteSQL(QStringLiteral("SET @MesINI = ") + TsrADO::Literal(MesAperturaActual()) +
                                               QStringLiteral(", @CTA = ") + TsrADO::Literal(cuenta) + QLatin1Char(';')))
                        return Abandonar(ed, fallaSaldos);
                    auto global = ED_Origen->OpenRS(SqlSaldoCuenta());
                    if (!global)
                        return Abandonar(ed, QStringLiteral("Ocurrio un error consultado Saldos Globales en la Sucursal << ") + nombre +
                                                 QStringLiteral(" >>"));
                    const Variant me = (*global)["SaldoME"].Value();
                    const Decimal dme = DecimalDe(me);
                    if (!me.isNull() && !dme.isZero()) cambio = (DecimalDe((*global)["SaldoML"].Value()) / dme).round(4);
                    tasas.insert(cuenta, cambio);
                }
            }
            // A balance against the account's nature opens on the other side, as a credit or a debit.
            const bool alDebito = debito != saldo.isNegative();
            const Decimal monto = saldo.isNegative() ? -saldo : saldo;
            lineas.push_back({cuenta, alDebito ? monto : cero, alDebito ? cero : monto, cambio});
        }
        if (lineas.empty()) continue;
        const int cuantas = int(lineas.size());
        const int ultimo = ed.TablaConsec(QStringLiteral("diario"), cuantas);
        if (ultimo < 1)
            return Abandonar(ed, QStringLiteral("No se pudo obtener el consecutivo de << diario >> en la Base de Datos Nueva; no se "
                                                "guardó nada"));
        int m = ultimo - cuantas;
        QStringList filas;
        auto enviar = [&] {
            if (filas.isEmpty()) return true;
            const bool ok = ed.ExecuteSQL(QStringLiteral("INSERT INTO diario \r\n(Cuenta, Concepto, Debito, Credito, Cambio, Tercero, "
                                                         "CodTransaccion, Asiento, Orden)\r\nVALUES ") +
                                          filas.join(QStringLiteral(",\r\n")));
            filas.clear();
            return ok;
        };
        for (const Linea& l : lineas) {
            ++m;
            filas << QLatin1Char('(') + TsrADO::Literal(l.cuenta) + QStringLiteral(", 'BALANCE INICIAL', ") +
                         l.debito.round(4).toString() + QStringLiteral(", ") + l.credito.round(4).toString() + QStringLiteral(", ") +
                         l.cambio.toString() + QStringLiteral(", 'CV', ") + TsrADO::Literal(idTr) + QStringLiteral(", ") +
                         TsrADO::Literal(idTr + QLatin1Char('-') + QString::number(m)) + QStringLiteral(", ") + QString::number(m) +
                         QLatin1Char(')');
            if (filas.size() >= kFilasPorInsert && !enviar())
                return Abandonar(ed, QStringLiteral("Ocurrió un error insertando un Item en el Balance Inicial"));
        }
        if (!enviar()) return Abandonar(ed, QStringLiteral("Ocurrió un error insertando un Item en el Balance Inicial"));
        // Receivables join this voucher later: the difference they explain is not an error yet.
        Decimal pendiente = Decimal::fromInt(0);
        if (auto rs = ED_Origen->OpenRS(SqlCarteraPendiente()); rs && rs->RecordCount() > 0)
            pendiente = DecimalDe((*rs)[0].Value());
        else if (!rs)
            return Abandonar(ed, fallaSaldos);
        if (!MarcarApertura(idTr, nombre, pendiente)) return Abandonar(ed, QStringLiteral("Ocurrio un error revisando el Balance Inicial"));
    }
    if (!ed.COMMIT()) return Abandonar(ed, QStringLiteral("No se pudo confirmar el Balance Inicial: ") + ed.LastErrorDesc());
    if (!Warnings.isEmpty()) Ask::msgBox(QStringLiteral("Errores ocurridos durante el proceso de Arrastrar Saldos"));
    return true;
}

// The opening's own transaction: nothing is written outside it.
bool cCrearBD::Iniciar(const QString& que) {
    if (ED_Destino->BEGIN()) return true;
    Ask::msgBox(QStringLiteral("No se pudo iniciar ") + que + QStringLiteral(": ") + ED_Destino->LastErrorDesc() +
                QStringLiteral("\r\nNo se guardó nada"));
    return false;
}

bool cCrearBD::MarcarApertura(const QString& idTr, const QString& sucursal, const Decimal& pendiente) {
    TsrADO& ed = *ED_Destino;
    auto rs = ed.OpenRS(QStringLiteral("SELECT IFNULL(SUM(Debito), 0) AS D, IFNULL(SUM(Credito), 0) AS C FROM diario WHERE CodTransaccion = ") +
                        TsrADO::Literal(idTr));
    if (!rs || rs->RecordCount() == 0) return false;
    const Decimal debitos = DecimalDe((*rs)["D"].Value()), creditos = DecimalDe((*rs)["C"].Value());
    const bool cuadra = debitos == creditos;
    if (!ed.ExecuteSQL(QStringLiteral("UPDATE transacciones SET Ok = ") + (cuadra ? QStringLiteral("-1") : QStringLiteral("0")) +
                       QStringLiteral(" WHERE IdTransaccion = ") + TsrADO::Literal(idTr)))
        return false;
    if (!cuadra && debitos - creditos + pendiente != Decimal::fromInt(0))
        Anotar(QStringLiteral("El Balance Inicial de la Sucursal << ") + sucursal + QStringLiteral(" >> no cuadra (Débitos ") +
               VbFormat::format(Variant(debitos.toCurrency()), QStringLiteral("#,##0.00")) + QStringLiteral(" / Créditos ") + VbFormat::format(Variant(creditos.toCurrency()), QStringLiteral("#,##0.00")) +
               QStringLiteral("): quedó sin aprobar"));
    return true;
}

}  // namespace telvar::schema
