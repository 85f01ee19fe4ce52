#pragma once
// A month of work in the starter company, entered step by step as its windows leave it: the
// documents and their lines, each purchase costed by the purchase window's costing, transfers
// carried out by the transfer panel, the day's documents posted and pre-approved by the day
// interface, annulments through the approval dialog's logic, and the month close. The steps
// named "...Ventana" type their document in the window the menu opens as a user does: buttons
// clicked where they show, header boxes and item dialog boxes typed key by key, grid cells
// clicked and typed, the document kept with the window's own Save button. A test enters its
// own month and compares what the books and the stock say with figures of its own.
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest/QTest>
#include <functional>
#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>
#include <utility>

#include "AprobacionDoc.h"
#include "BotonesStandard.h"
#include "Campo.h"
#include "CellTyping.h"
#include "CierreMes.h"
#include "ClassFactory.h"
#include "Costeo.h"
#include "EntornoTsrADO.h"
#include "FormsList.h"
#include "ManejadoresVentana.h"
#include "Provisional.h"
#include "RegistrarDocumentos.h"
#include "RejillaEsp.h"
#include "SesionApp.h"
#include "VentanasContabilidad.h"
#include "VentanasDatos.h"
#include "dlgAP.h"
#include "cAplicacion.h"
#include "frmDocumentosES.h"
#include "TsrCampo.h"
#include "imports/ManejadoresImportacion.h"
#include "incoming/FrmItemsDC.h"
#include "items/FrmItemsFV.h"
#include "GeneralPRGPermisos.h"
#include "GuardarDocumento.h"
#include "InterfaceDia.h"
#include "RawOdbc.h"
#include "ScriptedAnswers.h"
#include "SesionPrg.h"
#include "Traslados.h"
#include "ValidacionAsiento.h"
#include "TsrADO.h"
#include "VbDate.h"
#include "VentasVentana.h"

namespace telvar::accounting::testing {

class MesContable {
public:
    struct Linea {
        QString producto;
        QString cant;
        QString valor;        // unit value before VAT
        QString iva = "0.19"; // a fraction
        QString dto;          // the line's discount as typed in a sales grid (in per cent, "12" is 12 %); none when empty
    };

    MesContable(telvar::test::RawOdbc& raw, dbaccess::TsrADO& ed) : raw_(raw), ed_(ed), numeracion_(ed) {}
    ~MesContable() {
        if (!ventanas_) return;
        Sesion().objAplicacion = nullptr;
        appdef::Sesion().EntornoDatos = nullptr;
        appdef::Sesion().FormsRS = nullptr;
        engine::BotonesStandard::InstalarEstadoMes({});
        documents::InstalarVentas({});
    }

    // The working day of the month (March until another is chosen) at workstation `puesto` of branch `sucursal`.
    void Dia(int dia, int puesto = 1, int sucursal = 1) {
        auto& s = Sesion();
        s.fechaProg = VbDate::dateSerial(2026, mes_, dia);
        appdef::Sesion().FechaProg = s.fechaProg;
        s.puesto = puesto;
        s.nombrePuesto = raw_.scalar(QStringLiteral("SELECT Nombre FROM puestos WHERE IdPuesto = %1").arg(puesto));
        s.sucursal = sucursal;
        dia_ = dia;
    }
    QString Fecha() const {
        return QStringLiteral("2026-%1-%2").arg(mes_, 2, 10, QLatin1Char('0')).arg(dia_, 2, 10, QLatin1Char('0'));
    }

    // A purchase; `formaPago` 0 leaves it owed to the supplier.
    void Compra(const QString& id, const QString& numero, const QString& proveedor, int formaPago,
                std::initializer_list<Linea> lineas) {
        Encabezado(QStringLiteral("documentosentrada"), QStringLiteral("IdDocEnt"), id, QStringLiteral("FC"), numero, proveedor,
                   formaPago);
        // The grid receives a typed line in full.
        LineasDe(QStringLiteral("itemsentradas"), QStringLiteral("IdEntrada"), id, lineas, QStringLiteral("Recibido"));
    }
    // The purchase window's weighted costing of a saved purchase, answered yes; `sinValor` as
    // for CompraVentana, 2 weighing the line at zero cost, confirmed.
    bool Costear(const QString& id, std::initializer_list<int> sinValor = {}) {
        documents::HostCosteo h;
        h.ED = &ed_;
        h.IdRS = id;
        const Variant fecha = Variant::fromDate(Sesion().fechaProg);
        h.Field = [fecha](const QString& c, const Variant& d) {
            if (c == QLatin1String("Fecha")) return fecha;
            if (c == QLatin1String("MetodoGasto")) return Variant(QStringLiteral("PORCENTAJE"));
            return d;
        };
        h.TipoDoc = QStringLiteral("FC");
        h.ManejaIVA = true;
        h.MesSesion = CodigoMes();
        h.Regimen = QStringLiteral("COMUN");
        h.TipoEmpresa = QStringLiteral("COMERCIAL");
        telvar::test::answers().answerInput(QStringLiteral("si"));
        for (int boton : sinValor) {
            telvar::test::answers().answerButton(boton).title(QStringLiteral("Inconsistencia Ponderando Costos"));
            if (boton == 2) telvar::test::answers().answerMessage(vbYes).title(QStringLiteral("Advertencia..."));
        }
        documents::Costeo c(h);
        QString doc = id;
        return c.PonderarCostos(doc, QStringLiteral("NAL"));
    }
    // A sales invoice; `formaPago` 1 cash, 2 credit.
    void Venta(const QString& id, const QString& numero, const QString& cliente, int formaPago, std::initializer_list<Linea> lineas) {
        Encabezado(QStringLiteral("documentossalida"), QStringLiteral("IdDocSal"), id, QStringLiteral("FV"), numero, cliente, formaPago);
        LineasDe(QStringLiteral("itemssalidas"), QStringLiteral("IdSalida"), id, lineas);
    }
    // A sale ticket for cash, delivered later from "Entrega de tiquetes".
    void Tiquete(const QString& id, const QString& numero, const QString& cliente, std::initializer_list<Linea> lineas) {
        Encabezado(QStringLiteral("documentossalida"), QStringLiteral("IdDocSal"), id, QStringLiteral("TV"), numero, cliente, 1);
        LineasDe(QStringLiteral("itemssalidas"), QStringLiteral("IdSalida"), id, lineas);
    }
    // A customer return of `cant` units of the sold line `lineaVendida`, at its price and VAT.
    void DevolucionCliente(const QString& id, const QString& numero, const QString& cliente, const QString& lineaVendida,
                           const QString& cant) {
        Encabezado(QStringLiteral("documentosentrada"), QStringLiteral("IdDocEnt"), id, QStringLiteral("DC"), numero, cliente, 0);
        raw_.exec(QStringLiteral("INSERT INTO itemsentradas (IdEntrada, DocRelacionado, Orden, CodProducto, Cant, ValorUnit, Iva, IdSal) "
                                 "SELECT '%1-1', '%1', 1, CodProducto, %2, ValorUnit, Iva, IdSalida FROM itemssalidas WHERE IdSalida = '%3'")
                      .arg(id, cant, lineaVendida));
    }
    // An exit transfer to the workstation named `destino`, valued at the product's cost, carried
    // out from its panel. The entry transfer's key.
    QString Traslado(const QString& id, const QString& numero, const QString& destino, std::initializer_list<Linea> lineas) {
        Encabezado(QStringLiteral("documentossalida"), QStringLiteral("IdDocSal"), id, QStringLiteral("TS"), numero, QString(), 0);
        raw_.exec(QStringLiteral("UPDATE documentossalida SET Destino = '%1' WHERE IdDocSal = '%2'").arg(destino, id));
        LineasDe(QStringLiteral("itemssalidas"), QStringLiteral("IdSalida"), id, lineas);
        documents::HostTraslado h;
        h.ED = &ed_;
        h.Encabezado = [this, id] { return ed_.OpenRS(QStringLiteral("SELECT * FROM documentossalida WHERE IdDocSal = '%1'").arg(id)); };
        h.Lineas = [this, id] { return ed_.OpenRS(QStringLiteral("SELECT * FROM itemssalidas WHERE DocRelacionado = '%1'").arg(id)); };
        h.Numeracion = &numeracion_;
        h.PuestoActivo = Sesion().puesto;
        h.NombrePuestoActivo = raw_.scalar(QStringLiteral("SELECT Nombre FROM puestos WHERE IdPuesto = %1").arg(Sesion().puesto));
        h.FechaProg = Sesion().fechaProg;
        h.Mes = CodigoMes();
        h.Periodo = QStringLiteral("2026");
        h.PrefijoId = QStringLiteral("B");
        documents::PanelTraslado panel;
        documents::Traslados(h, panel).EfectuarTraslado(QStringLiteral("EFECTUAR"));
        return raw_.scalar(QStringLiteral("SELECT IFNULL(MAX(IdDocEnt), '') FROM traslados WHERE IdDocSal = '%1'").arg(id));
    }
    // A voucher typed in "Comprobantes": each line (account, debit, credit, third party, the line
    // it settles) passes the grid's check before it is saved; false when one is refused.
    bool Comprobante(const QString& id, const QString& tipo, const QString& numero,
                     std::initializer_list<std::initializer_list<const char*>> lineas) {
        raw_.exec(QStringLiteral("INSERT INTO transacciones (IdTransaccion, TipoComprobante, NumeroComp, Fecha, Mes, Sucursal, Ok) "
                                 "VALUES ('%1', '%2', '%3', '%4', '%5', %6, -1)")
                      .arg(id, tipo, numero, Fecha(), CodigoMes())
                      .arg(Sesion().sucursal));
        // The journal section: account, debit, credit, base, settlement, principal, term, date.
        const QStringList campos = {"Cuenta", "Debito", "Credito", "Base", "CruzarCon", "EsPrincipal", "Plazo", "Fecha"};
        ContextoAsiento ctx;
        ctx.Tabla = QStringLiteral("diario");
        ctx.TipoComprobante = tipo;
        ctx.FechaMaestro = Variant::fromDate(Sesion().fechaProg);
        ctx.ed = &ed_;
        for (int i = 0; i < campos.size(); ++i) {
            CampoDetalle c;
            c.Index = i;
            c.Nombre = campos[i];
            c.Tipo = i == 5 ? QStringLiteral("LOGICO") : (i >= 1 && i <= 3) || i == 6 ? QStringLiteral("NUMERO") : QStringLiteral("TEXTO");
            ctx.Campos << c;
        }
        int n = 0;
        for (const auto& l : lineas) {
            QStringList v;
            for (const char* x : l) v << QString::fromUtf8(x);
            QStringList celdas(campos.size() + 1);
            celdas[1] = v.value(0);
            celdas[2] = v.value(1);
            celdas[3] = v.value(2);
            celdas[5] = v.value(4);
            FilaAsiento fila;
            fila.celda = [&celdas](int c) { return celdas.value(c); };
            fila.ponerCelda = [&celdas](int c, const QString& t) { celdas[c] = t; };
            fila.convertirSQL = [](const QString& q) { return q; };
            if (!ValidacionAsiento(ctx, fila).AntesDeGuardar()) return false;
            ++n;
            raw_.exec(QStringLiteral("INSERT INTO diario (Asiento, CodTransaccion, Cuenta, Concepto, Debito, Credito, Tercero, CruzarCon, "
                                     "EsPrincipal, Fecha, Orden) VALUES ('%1-%2', '%1', '%3', 'ABONO', %4, %5, '%6', '%7', %8, '%9', %2)")
                          .arg(id)
                          .arg(n)
                          .arg(celdas[1], celdas[2], celdas[3], v.value(3), celdas[5],
                               Variant(celdas[6]).cBool() ? QStringLiteral("-1") : QStringLiteral("0"), Fecha()));
        }
        return true;
    }

    // A purchase typed in "Facturas de compra": the supplier and its invoice number, each line
    // (product, quantity, unit value) typed in the grid, then saved, costed as the save offers, for the
    // day's posting. The key the window gave it. `sinValor`: the costing's answer for each line
    // typed without a value, in their order: 1 ignores it (a supplier's gift), 3 leaves it pending.
    QString CompraVentana(const QString& proveedor, const QString& factura, std::initializer_list<Linea> lineas,
                          std::initializer_list<int> sinValor = {}) {
        auto w = Documento(QStringLiteral("C0201"), {{"CodTercero", proveedor}, {"NumeroRef", factura}});
        if (!w) return {};
        TeclearLineas(*w, lineas);
        telvar::test::answers().answerInput(QStringLiteral("si")).text(QStringLiteral("¿Desea ponderar costos ahora? Si / No "));
        for (int boton : sinValor)
            telvar::test::answers().answerButton(boton).title(QStringLiteral("Inconsistencia Ponderando Costos"));
        telvar::test::answers().answerMessage(vbNo).text(QStringLiteral("¿Desea revisar precios de venta ahora?"));
        return Guardar(*w);
    }
    // A sales invoice of "Facturas de venta" whose lines are typed in its grid, a discount in its
    // own column. `formaPago` 1 cash, 2 credit.
    QString VentaRejillaVentana(const QString& cliente, int formaPago, std::initializer_list<Linea> lineas) {
        auto w = VentaComenzada(cliente, formaPago);
        return w ? TerminarVenta(*w, lineas) : QString();
    }
    // Such an invoice begun: New clicked and its header typed, nothing kept yet; none when New
    // was refused.
    std::unique_ptr<documents::frmDocumentosES> VentaComenzada(const QString& cliente, int formaPago) {
        return Documento(QStringLiteral("C0302"), {{"CodTercero", cliente}, {"FormaPago", QString::number(formaPago)}});
    }
    // Its lines typed in the grid and the window's Save: its key, none when it was not kept.
    static QString TerminarVenta(documents::frmDocumentosES& w, std::initializer_list<Linea> lineas) {
        TeclearLineas(w, lineas);
        return Guardar(w);
    }
    // A cash ticket of "Tiquetes de mostrador", its lines typed in its grid (product 1, quantity
    // 4, unit value 5, discount 6), for delivery later from "Entrega de tiquetes".
    QString TiqueteVentana(const QString& cliente, std::initializer_list<Linea> lineas) {
        auto w = Documento(QStringLiteral("C0308"), {{"CodTercero", cliente}});
        if (!w) return {};
        TeclearLineas(*w, lineas, Columnas{1, 4, 5, 6});
        return Guardar(*w);
    }
    // A quotation of "Cotizaciones", its lines typed in the grid and approved, made an invoice at
    // the counter as the cashier makes it: its number typed in the box of "Generar ventas de
    // cotizaciones", then F11, the invoice not printed. The invoice's key.
    QString FacturaF11Ventana(const QString& cliente, int formaPago, std::initializer_list<Linea> lineas) {
        auto w = Documento(QStringLiteral("C0303"), {{"CodTercero", cliente}, {"FormaPago", QString::number(formaPago)}});
        if (!w) return {};
        TeclearLineas(*w, lineas);
        const QString ct = Guardar(*w);
        documents::AprobacionDoc ap;
        ap.ED = &ed_;
        ap.TablaPrincipal = QStringLiteral("documentossalida");
        ap.CampoLlave = QStringLiteral("IdDocSal");
        ap.VrCampoLlave = ct;
        ap.TipoDoc = QStringLiteral("CT");
        telvar::test::answers().answerMessage(vbOK).text(QStringLiteral("El documento se ha Aprobado correctamente"));
        ap.Aprobar();
        // The box is the cashier's.
        auto& s = Sesion();
        const QString grupo = std::exchange(s.grupoUsuario, QStringLiteral("Cajeros"));
        std::unique_ptr<documents::frmDocumentosES> g(dynamic_cast<documents::frmDocumentosES*>(Abrir(QStringLiteral("P0305")).release()));
        s.grupoUsuario = grupo;
        if (!g || g->Cancelado() || !g->TxtNumeroCT()) return {};
        QLineEdit* caja = g->TxtNumeroCT();
        QTest::keyClicks(caja, raw_.scalar(QStringLiteral("SELECT NumeroDoc FROM documentossalida WHERE IdDocSal = '%1'").arg(ct)));
        QTest::keyClick(caja, Qt::Key_Return);
        telvar::test::answers().answerMessage(vbNo).title(QStringLiteral("Imprimir Factura"));
        QTest::keyClick(caja, Qt::Key_F11);
        return raw_.scalar(QStringLiteral("SELECT IFNULL(IdDocOS, '') FROM documentossalida WHERE IdDocSal = '%1'").arg(ct));
    }
    // Goods of a purchase sent back from "Devoluciones a proveedores", on the supplier's account.
    QString DevolucionProveedorVentana(const QString& proveedor, std::initializer_list<Linea> lineas) {
        auto w = Documento(QStringLiteral("C0204"), {{"CodTercero", proveedor}});
        if (!w) return {};
        TeclearLineas(*w, lineas);
        return Guardar(*w);
    }
    // A sales invoice of "Facturas de venta" whose lines go in through its Items dialog: the code,
    // the quantity and the price typed key by key, each with Enter, the last one keeping the line.
    // `formaPago` 1 cash, 2 credit.
    QString VentaVentana(const QString& cliente, int formaPago, std::initializer_list<Linea> lineas) {
        auto w = Documento(QStringLiteral("C0302"), {{"CodTercero", cliente}, {"FormaPago", QString::number(formaPago)}});
        if (!w) return {};
        const QList<Linea> ls(lineas);
        return Items<documents::items::FrmItemsFV>(*w, [ls](documents::items::FrmItemsFV& d) {
            for (const Linea& l : ls)
                if (!Pulsar(d, QStringLiteral("Nuevo registro")) || !DondeFoco(d, {l.producto, l.cant, l.valor})) break;
            Pulsar(d, QStringLiteral("Cerrar"));
        });
    }
    // A customer return of "Devoluciones de clientes": `cant` units of the sold line
    // `lineaVendida` entered in its Items dialog, which takes the sale's price and VAT: the line's
    // key, the quantity and Enter through the price, each typed where the focus went.
    QString DevolucionClienteVentana(const QString& cliente, const QString& lineaVendida, const QString& cant) {
        auto w = Documento(QStringLiteral("C0312"), {{"CodTercero", cliente}});
        if (!w) return {};
        return Items<documents::incoming::FrmItemsDC>(*w, [lineaVendida, cant](documents::incoming::FrmItemsDC& d) {
            if (Pulsar(d, QStringLiteral("Nuevo registro"))) DondeFoco(d, {lineaVendida, cant, QString()});
            Pulsar(d, QStringLiteral("Cerrar"));
        });
    }
    // What is left of sale `venta` delivered from "Entrega de tiquetes": the sale named in its
    // header, the header saved, then "AutoLlenar..." writes the lines of what is left. Its key.
    QString EntregaVentana(const QString& venta) {
        auto w = Documento(QStringLiteral("P0114"), {{"DocumentoOrigen", venta}});
        if (!w) return {};
        const QString id = Guardar(*w);
        if (id.isEmpty()) return {};
        if (!Pulsar(*w, QStringLiteral("AutoLlenar..."))) return {};
        return id;
    }
    // An exit transfer of "Traslados de salida" to the workstation named `destino`, its lines
    // typed in the grid, saved and carried out from its panel. The entry transfer's key.
    QString TrasladoVentana(const QString& destino, std::initializer_list<Linea> lineas) {
        auto w = Documento(QStringLiteral("C0110"), {{"Destino", destino}});
        if (!w) return {};
        TeclearLineas(*w, lineas);
        if (Guardar(*w).isEmpty() || !Pulsar(*w, QStringLiteral("Efectuar Traslado"))) return {};
        return raw_.scalar(QStringLiteral("SELECT IFNULL(MAX(IdDocEnt), '') FROM traslados WHERE IdDocSal = '%1'")
                               .arg(w->Botones()->IdRS.toText()));
    }
    // Document `id` approved in the window of form `codigo` as a user approves it: the window
    // opened with the rights its menu row gives (`menup`) and showing the document, `antes` done
    // on it, then Ctrl+F5 where the focus stands, "Aprobar Documento" in the approval dialog
    // (which says `respuesta`) and its "Aceptar". False when the window did not show it.
    bool AprobarVentana(const QString& codigo, const QString& id, const QString& respuesta,
                        const std::function<void(documents::frmDocumentosES&)>& antes = {}) {
        PrepararVentanas();
        std::unique_ptr<documents::frmDocumentosES> w(dynamic_cast<documents::frmDocumentosES*>(Abrir(codigo, true).release()));
        if (!w || w->Cancelado() || !w->RsPrimary() || w->RsPrimary()->isEOF()) return false;
        Mostrar(*w);
        QApplication::processEvents();
        if (w->Botones()->IdRS.toText() != id) {
            ADD_FAILURE() << codigo.toStdString() << " opened on " << w->Botones()->IdRS.toText().toStdString();
            return false;
        }
        if (antes) antes(*w);
        auto aprobado = std::make_shared<bool>(false);
        QTimer::singleShot(0, [aprobado, respuesta] {
            auto* d = dynamic_cast<documents::dlgAP*>(QApplication::activeModalWidget());
            if (!d) {
                if (QWidget* otro = QApplication::activeModalWidget()) otro->close();
                return;
            }
            telvar::test::answers().answerMessage(vbOK).text(respuesta);
            *aprobado = telvar::test::clickButton(*d, QStringLiteral("Aprobar Documento"));
            Pulsar(*d, QStringLiteral("Aceptar"));
        });
        telvar::test::TeclaEnFoco(*w, Qt::Key_F5, Qt::ControlModifier);
        if (!*aprobado) ADD_FAILURE() << "Ctrl+F5 on " << codigo.toStdString() << " gave no approval dialog to approve in";
        return *aprobado;
    }
    // A record of a master window of the menu ("Articulos", "Clientes"): New, each box (named
    // by its field) typed over, then the window's Save; false when it stayed in edition.
    bool MaestroVentana(const QString& codigo, std::initializer_list<std::pair<QString, QString>> campos) {
        PrepararVentanas();
        auto w = Abrir(codigo);
        auto* v = qobject_cast<forms::VentanaDatos*>(w.get());
        if (!v || v->Cancelado()) return false;
        Mostrar(*v);
        if (!Pulsar(*v, QStringLiteral("Nuevo registro"))) return false;
        for (const auto& [campo, texto] : campos)
            if (!telvar::test::TeclearCampo(*v, campo, texto)) {
                ADD_FAILURE() << "no box " << campo.toStdString() << " on " << codigo.toStdString();
                return false;
            }
        return Pulsar(*v, QStringLiteral("Guardar")) && !v->Botones->EsNuevo() && !v->Botones->EsEditado();
    }
    // The record a master window of the menu opens on ("Listas de precios": the first
    // product's), which must be `llave`: Editar, each box typed over, then Save.
    bool EditarVentana(const QString& codigo, const QString& llave, std::initializer_list<std::pair<QString, QString>> campos) {
        PrepararVentanas();
        auto w = Abrir(codigo);
        auto* v = qobject_cast<forms::VentanaDatos*>(w.get());
        if (!v || v->Cancelado() || !v->RsPrimary() || v->RsPrimary()->isEOF()) return false;
        Mostrar(*v);
        const QString actual = v->RsPrimary()->Fields()[0].Value().toText();
        if (actual != llave) {
            ADD_FAILURE() << codigo.toStdString() << " opened on " << actual.toStdString();
            return false;
        }
        if (!Pulsar(*v, QStringLiteral("Editar registro"))) return false;
        for (const auto& [campo, texto] : campos)
            if (!telvar::test::TeclearCampo(*v, campo, texto)) {
                ADD_FAILURE() << "no box " << campo.toStdString() << " on " << codigo.toStdString();
                return false;
            }
        return Pulsar(*v, QStringLiteral("Guardar")) && !v->Botones->EsEditado();
    }
    // A voucher typed in "Comprobantes": its type, then each line (account, third party, debit,
    // credit, the entry it settles) typed in the grid; leaving it flags it balanced. Its key.
    QString ComprobanteVentana(const QString& tipo, const QString& concepto,
                               std::initializer_list<std::initializer_list<QString>> lineas) {
        PrepararVentanas();
        auto w = Abrir(QStringLiteral("C0602"));
        auto* v = qobject_cast<forms::frmMaestroDetalles*>(w.get());
        if (!v || v->Cancelado()) return {};
        Mostrar(*v);
        if (!Pulsar(*v, QStringLiteral("Nuevo registro"))) return {};
        Escribir(v->Campo(1)->CajaTexto(), tipo);
        Escribir(v->Campo(5)->CajaTexto(), concepto);
        grid::RejillaEsp& g = *v->Rejilla();
        Entrar(g);
        QString id;
        for (const auto& l : lineas) {
            const QStringList c(l);
            const int fila = g.Grid()->Rows() - 1;
            // Columns: account 1, concept 2, third party 3, debit 5, credit 6, settles 8. The
            // header is kept as the first click enters the grid; a line as the next one leaves it.
            for (const auto& [col, texto] : {std::pair{1, c.value(0)}, std::pair{2, concepto}, std::pair{3, c.value(1)},
                                             std::pair{5, c.value(2)}, std::pair{6, c.value(3)}, std::pair{8, c.value(4)}})
                if (!Teclear(g, fila, col, texto)) return {};
            if (id.isEmpty()) id = v->Botones->IdRS.toText();
        }
        // Left with the window's Save, which keeps the line still typed.
        if (!Pulsar(*v, QStringLiteral("Guardar")) || v->Botones->EsNuevo() || v->Botones->EsEditado()) return {};
        return id;
    }

    // The day interface: entries, then exits, posted as the two buttons post them; the answers
    // follow what each list holds. Every listed document must post.
    void Contabilizar() {
        InterfaceDia d;
        d.CargarRejilla = [](ado::RecordsetPtr& rs) {
            if (!rs || rs->RecordCount() == 0) {
                telvar::test::answers().answerMessage(vbOK).textContains(QStringLiteral("No hay documentos para Contabilizar"));
                return;
            }
            telvar::test::answers().answerMessage(vbYes).text(QStringLiteral("Desea Contabilizar Estos Documentos"));
            telvar::test::answers().answerMessage(vbNo).title(QStringLiteral("Registro de eventos"));
        };
        for (int grupo : {0, 1}) d.Contabilizar(grupo, QStringLiteral("Interface"));
    }
    // The day's pre-approval at the session's workstation.
    void PreAprobarDia() {
        InterfaceDia d;
        telvar::test::answers().answerMessage(vbOK).textContains(QStringLiteral("Se han PreAprobado correctamente"));
        d.PreAprobar();
    }
    // The approval dialog's annulment of a document header (a company of type 2 annuls them).
    void Anular(const QString& tabla, const QString& llave, const QString& id) {
        AnularEn(tabla, llave, id, 2, QStringLiteral("Este documento ha sido << ANULADO >>"));
    }
    // The approval dialog's annulment of a voucher, as the starter company (type 0) may; its
    // answer is the box that contains `respuesta`.
    void AnularComprobante(const QString& id, const QString& respuesta = QStringLiteral("Este documento ha sido << ANULADO >>")) {
        AnularEn(QStringLiteral("transacciones"), QStringLiteral("IdTransaccion"), id, 0, respuesta);
    }
    // The approval dialog's reversal of a voucher's annulment.
    void RevertirAnulacion(const QString& id) {
        AnularEn(QStringLiteral("transacciones"), QStringLiteral("IdTransaccion"), id, 0,
                 QStringLiteral("Se ha << REVERTIDO ANULACION >> en este Documento"), 1);
    }
    // The month close of the session's branch.
    void CerrarMes() {
        CierreMes c;
        telvar::test::answers().answerMessage(vbYes).title(QStringLiteral("Advertencia"));
        telvar::test::answers().answerMessage(vbOK).textContains(QStringLiteral("Se han PreAprobado correctamente"));
        c.AprobarMes();
    }

    // The company's second branch (workstation 6, NORTE, a transfer's destination like the
    // second warehouse), the starter article's cost, and an accountant's session (the starter's
    // Admin, a user the company knows) of the COMUN starter company that answers the month
    // close's dialogs: not the whole month, authorised with a reason.
    void Preparar() {
        raw_.exec("INSERT IGNORE INTO sucursales (IdSucursal, Nombre, Prefijo, Formato, Direccion, Telefonos, Empresa) "
                  "VALUES (2, 'Sucursal Norte', '2', '0000000', '', '', '01')");
        raw_.exec("INSERT IGNORE INTO puestos (IdPuesto, Nombre, Sucursal, CentroCostos, Empresa, CuentaCajaPref) "
                  "VALUES (6, 'NORTE', 2, 10, '01', '110505')");
        raw_.exec("INSERT IGNORE INTO terceros (IdTercero, Nombre, Apellido, TipoTercero) VALUES ('NORTE', 'NORTE', '', '4')");
        raw_.exec("INSERT IGNORE INTO comprobantes_consec (Comprobante, Sucursal, ValorInicial, ValorActual) "
                  "SELECT IdComprobante, 2, 0, 0 FROM comprobantes");
        raw_.exec("UPDATE costos SET CostoBase = 2000, Impuesto = 380, Gasto = 0, DescFN = 0, CostoVAL = 2380, CostoPP = 2380 "
                  "WHERE CodProducto = 'GEN001'");
        auto& s = Sesion();
        s.caja = 1;
        s.nivelUsuario = 5;
        s.usuario = QStringLiteral("Admin");
        s.regimen = QStringLiteral("COMUN");
        s.dialogoParametros = [](TsrParametros& p) {
            if (auto* t = p.Buscar(QStringLiteral("TodoElMes"))) t->setValor(Variant(false));
            return true;
        };
        GeneralPRG::InstalarAutorizar([](const QString&, const QString&, int, const QString&, QString&, QString&, const QString&,
                                         QString&, TsrParametros* p, ado::RecordsetPtr*) {
            if (p)
                if (auto* m = p->Buscar(QStringLiteral("Motivo"))) m->setValor(Variant(QStringLiteral("error de digitacion")));
            return true;
        });
    }
    static void Terminar() {
        GeneralPRG::InstalarAutorizar({});
        auto& s = Sesion();
        s.dialogoParametros = nullptr;
        s.fmED = nullptr;
        s.nivelUsuario = 0;
        s.regimen.clear();
    }

    // The working month of 2026, the session's too.
    void Mes(int mes) {
        mes_ = mes;
        Sesion().mesACT = CodigoMes();
    }
    QString CodigoMes() const { return QStringLiteral("26%1").arg(mes_, 2, 10, QLatin1Char('0')); }
    // The windows read each month's state from the server as the program's do (held, closed),
    // instead of finding it open.
    void MesesDelServidor() { mesesDelServidor_ = true; }

private:
    // The windows as the menu opens them, on the session's connection, the month open.
    void PrepararVentanas() {
        if (ventanas_) return;
        ventanas_ = true;
        Sesion().objAplicacion = &app_;
        appdef::Sesion().EntornoDatos = std::make_shared<appdef::EntornoTsrADO>(ed_);
        if (mesesDelServidor_) engine::BotonesStandard::InstalarEstadoMes({});
        else engine::BotonesStandard::InstalarEstadoMes([](const QString&) { return QStringLiteral("A"); });
        forms::ManejadoresVentana::Limpiar();
        forms::VentanaDatos::Registrar();
        RegistrarManejadoresContabilidad();
        documents::RegistrarVentanasDocumentos();
        // The option panels' tools, as the program installs them.
        documents::imports::RegistrarManejadoresImportacion();
        // The document windows check credit sales through the sales procedures, as the program's do.
        sales::InstalarVentas();
    }
    void AnularEn(const QString& tabla, const QString& llave, const QString& id, int tipoEmpresa, const QString& respuesta,
                  int indice = 0) {
        documents::AprobacionDoc ap;
        ap.ED = &ed_;
        ap.TablaPrincipal = tabla;
        ap.CampoLlave = llave;
        ap.VrCampoLlave = id;
        telvar::test::answers().answerMessage(vbOK).textContains(respuesta);
        ap.Anular(indice, tipoEmpresa);
    }
    // The window of a menu row: its definition from the program's resources, else the company's.
    // With `derechosDelMenu`, the rights the form's menu row gives every user; else all of them.
    std::unique_ptr<QWidget> Abrir(const QString& codigo, bool derechosDelMenu = false) {
        QByteArray bytes;
        QString ruta;
        if (Provisional::LeerRecursoBytes(bytes, codigo, QStringLiteral("FORMS") + codigo.mid(1, 2))) {
            ruta = QDir(carpeta_.path()).filePath(codigo + QStringLiteral(".txt"));
            QFile archivo(ruta);
            if (!archivo.open(QIODevice::WriteOnly)) return {};
            archivo.write(bytes);
        }
        telvar::test::FormRow fila = telvar::test::formRow(codigo, QString(), codigo);
        fila.addS = fila.editS = fila.delS = -1;
        if (derechosDelMenu) {
            const QStringList d = raw_.rows(QStringLiteral("SELECT PriAdd, PriEdit, PriDelete, SecAdd, SecEdit, SecDelete FROM menup "
                                                           "WHERE CodForm = '%1'").arg(codigo)).value(0);
            for (auto [i, r] : {std::pair{0, &fila.add}, {1, &fila.edit}, {2, &fila.del}, {3, &fila.addS}, {4, &fila.editS}, {5, &fila.delS}})
                *r = d.value(i).toInt();
        }
        appdef::Sesion().FormsRS = telvar::test::formsList({fila});
        auto f = std::make_shared<appdef::cFormulario>();
        f->CN = ed_.CN();
        if (!f->CargarConf(codigo, ruta)) return {};
        app_.FormLoad = f;
        // Another helper's windows may have signed their own program object in since.
        Sesion().objAplicacion = &app_;
        return ClassFactory::create<QWidget>(f->FormPrg);
    }
    // The Items button clicked on `w` and `pasos` done in the dialog it opens; then the document
    // saved with the window's Save. Its key.
    template <class D>
    static QString Items(documents::frmDocumentosES& w, std::function<void(D&)> pasos) {
        bool abierto = false;
        QTimer::singleShot(0, [pasos, &abierto] {
            if (auto* d = dynamic_cast<D*>(QApplication::activeModalWidget())) {
                abierto = true;
                QApplication::setActiveWindow(d);
                pasos(*d);
            } else if (QWidget* otro = QApplication::activeModalWidget()) {
                otro->close();
            }
        });
        if (!Pulsar(w, QStringLiteral("Items"))) return {};
        if (!abierto) {
            ADD_FAILURE() << "the Items button opened no item dialog";
            return {};
        }
        QApplication::setActiveWindow(&w);
        return Guardar(w);
    }
    // The window's own Save button; the key of the document it kept, none when it stayed in edition.
    static QString Guardar(documents::frmDocumentosES& w) {
        if (!Pulsar(w, QStringLiteral("Guardar"))) return {};
        if (w.Botones()->EsNuevo() || w.Botones()->EsEditado()) return {};
        return w.Botones()->IdRS.toText();
    }
    // The one button of `w` the user sees as `boton` (caption or tooltip), clicked.
    static bool Pulsar(QWidget& w, const QString& boton) {
        if (telvar::test::clickButton(w, boton)) return true;
        ADD_FAILURE() << "no single shown and enabled button " << boton.toStdString() << " on " << w.windowTitle().toStdString();
        return false;
    }
    // Each text typed where the focus stands in dialog `d`, then Enter, as the dialog moves the
    // focus on; false when the focus left it.
    static bool DondeFoco(QWidget& d, std::initializer_list<QString> textos) {
        for (const QString& texto : textos) {
            if (telvar::test::TeclearEnFoco(d, {texto})) continue;
            ADD_FAILURE() << "the dialog lost the focus before " << texto.toStdString();
            return false;
        }
        return true;
    }
    // A window shown and active, so that the keys and clicks reach it as a user's do.
    static void Mostrar(QWidget& w) {
        w.resize(1200, 760);
        w.show();
        QApplication::setActiveWindow(&w);
    }
    // A box clicked (it selects what it holds as it takes the focus) and `texto` typed over it.
    static void Escribir(QLineEdit* caja, const QString& texto) {
        if (!caja) {
            ADD_FAILURE() << "no box to type " << texto.toStdString();
            return;
        }
        telvar::test::TeclearCampo(*caja, texto);
    }
    // A new document of form `codigo`, its window shown, New clicked and its header boxes typed;
    // the header is kept as its lines begin.
    std::unique_ptr<documents::frmDocumentosES> Documento(const QString& codigo,
                                                          std::initializer_list<std::pair<const char*, QString>> campos) {
        PrepararVentanas();
        std::unique_ptr<documents::frmDocumentosES> w(dynamic_cast<documents::frmDocumentosES*>(Abrir(codigo).release()));
        if (!w || w->Cancelado()) return {};
        Mostrar(*w);
        // New refused (a closed or held month): there is no document to type.
        if (!Pulsar(*w, QStringLiteral("Nuevo registro")) || !w->Botones()->EsNuevo()) return {};
        for (const auto& [nombre, texto] : campos)
            for (dataforms::Campo* c : w->Campos())
                if (c->NombreCampo.compare(QLatin1String(nombre), Qt::CaseInsensitive) == 0) Escribir(c->CajaTexto(), texto);
        return w;
    }
    // A cell of a detail grid (columns counted from 1 as the grid shows them) clicked and typed
    // key by key; false when the click could not put the cursor there.
    static bool Teclear(grid::RejillaEsp& g, int fila, int col, const QString& texto) {
        grid::Rejilla* v = g.Grid();
        telvar::test::clickCell(*v, v->model()->index(fila - 1, col - 1));
        if (v->Row() != fila || v->Col() != col) {
            ADD_FAILURE() << "the click on row " << fila << " column " << col << " left the cursor at " << v->Row() << ", " << v->Col();
            return false;
        }
        telvar::test::typeInCell(*v, texto);
        return true;
    }
    // A click into the detail grid, where the header's lines begin.
    static void Entrar(grid::RejillaEsp& g) {
        QTest::mouseClick(g.Grid()->viewport(), Qt::LeftButton, {}, QPoint(4, 4));
        QCoreApplication::processEvents();
    }
    // Document lines typed in the grid: product 4, quantity 5, unit value 7, and in a sales grid
    // the discount 9. The header is kept as the first click enters the grid, each line as the
    // click on the next one leaves it; the last one stays typed for the window's Save.
    struct Columnas {
        int producto, cant, valor, dto;
    };
    static void TeclearLineas(documents::frmDocumentosES& w, std::initializer_list<Linea> lineas) {
        TeclearLineas(w, lineas, Columnas{4, 5, 7, 9});
    }
    static void TeclearLineas(documents::frmDocumentosES& w, std::initializer_list<Linea> lineas, Columnas c) {
        grid::RejillaEsp& g = *w.Rejilla();
        Entrar(g);
        int fila = 1;
        for (const Linea& l : lineas) {
            for (const auto& [col, texto] : {std::pair{c.producto, l.producto}, std::pair{c.cant, l.cant}, std::pair{c.valor, l.valor},
                                             std::pair{c.dto, l.dto}})
                if (!texto.isEmpty() && !Teclear(g, fila, col, texto)) return;
            ++fila;
        }
    }

    void Encabezado(const QString& tabla, const QString& llave, const QString& id, const QString& tipo, const QString& numero,
                    const QString& tercero, int formaPago) {
        raw_.exec(QStringLiteral("INSERT INTO %1 (%2, TipoDocumento, NumeroDoc, Fecha, Mes, Puesto, CodTercero, FormaPago) "
                                 "VALUES ('%3', '%4', '%5', '%6', '%7', %8, %9, %10)")
                      .arg(tabla, llave, id, tipo, numero, Fecha(), CodigoMes())
                      .arg(Sesion().puesto)
                      .arg(tercero.isEmpty() ? QStringLiteral("NULL") : u'\'' + tercero + u'\'')
                      .arg(formaPago ? QString::number(formaPago) : QStringLiteral("NULL")));
    }
    void LineasDe(const QString& tabla, const QString& llave, const QString& id, std::initializer_list<Linea> lineas,
                  const QString& recibido = QString()) {
        int n = 0;
        for (const Linea& l : lineas) {
            ++n;
            raw_.exec(QStringLiteral("INSERT INTO %1 (%2, DocRelacionado, Orden, CodProducto, Cant, ValorUnit, Iva%3) "
                                     "VALUES ('%4-%5', '%4', %5, '%6', %7, %8, %9%10)")
                          .arg(tabla, llave, recibido.isEmpty() ? QString() : QStringLiteral(", ") + recibido, id)
                          .arg(n)
                          .arg(l.producto, l.cant, l.valor, l.iva, recibido.isEmpty() ? QString() : QStringLiteral(", ") + l.cant));
        }
    }

    telvar::test::RawOdbc& raw_;
    dbaccess::TsrADO& ed_;
    documents::GuardarDocumento numeracion_;
    int dia_ = 1;
    int mes_ = 3;
    bool ventanas_ = false;
    bool mesesDelServidor_ = false;
    appdef::cAplicacion app_;
    QTemporaryDir carpeta_;
};

}  // namespace telvar::accounting::testing
