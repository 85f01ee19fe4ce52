/*
 * Turns a container's staged rows into one purchase document. Ejecutar builds the parameters,
 * warns about entries the container already has, asks for authorisation, and then lets Revisar
 * check the rows before Escribir inserts the header and the lines. Both passes walk the same
 * recordset filas_, so each one rewinds it before reading. Escribir runs every row through
 * ReglaCajas and ReglaCosto, which depend on their arguments alone, and leaves the document number
 * in numero_ for the closing message.
 */
#include "GenerarCompra.h"
#include "FinLinea.h"

#include "Ask.h"
#include "DlgPersonal.h"
#include "GeneralPRG.h"
#include "GeneralPRGPermisos.h"
#include "SesionPrg.h"
#include "SqlText.h"
#include "TsrADO.h"
#include "TsrFuente.h"
#include "TsrParametros.h"

#include <QCoreApplication>
#include <cmath>

namespace telvar::containers {

namespace {


QString Lit(const QString& t) { return ado::sqlLiteral(t); }

// A decimal number as the statements take it: "." as separator, never in exponent form.
QString Num(double v) {
    // Eight decimals are written first and the spare zeros cut afterwards: 1.5 goes from
    // "1.50000000" to "1.5", and 3 from "3.00000000" to "3." and then, by the second chop, to "3".
    QString t = QString::number(v, 'f', 8);
    if (t.contains(u'.')) {
        while (t.endsWith(u'0')) t.chop(1);
        if (t.endsWith(u'.')) t.chop(1);
    }
    // A tiny negative such as -0.000000001 rounds to "-0.00000000" and is trimmed to "-0", which
    // is sent as a plain zero.
    return t == u"-0" ? QStringLiteral("0") : t;
}

// Null and empty both read as 0, so the zero tests in Revisar also catch a quantity or rate that
// was never filled in.
double Valor(ado::Recordset& rs, const char* campo) {
    const Variant v = rs[QString::fromLatin1(campo)].Value();
    return v.isNull() || v.isEmpty() ? 0.0 : v.cDbl();
}

QString Texto(ado::Recordset& rs, const char* campo) { return rs[QString::fromLatin1(campo)].Value().toText(); }

QString Producto(ado::Recordset& rs) {
    return Texto(rs, "NomProd") + QStringLiteral(" ") + Texto(rs, "Marca") + QStringLiteral(" ") + Texto(rs, "Referencia");
}

}  // namespace

// Whichever branch runs, boxes times units gives the quantity. 10 boxes of 12 for 120 units are
// kept; the same 10 and 12 for 115 units become 115 boxes of 1. The product is compared exactly,
// so fractional units that do not multiply to the very same double also take the second form.
void GenerarCompra::ReglaCajas(double cajas, double undEmp, double cant, double& cajasOut, double& undEmpOut) {
    if (cajas != 0 && undEmp != 0 && cajas * undEmp == cant) {
        cajasOut = cajas;
        undEmpOut = undEmp;
    } else {
        cajasOut = cant;
        undEmpOut = 1;
    }
}

// IM starts from the foreign cost and multiplies: 2.5 at a rate of 4000 gives 10000 local. CO and
// EM start from the local cost and divide: 10000 at 4000 gives 2.5 foreign. Another type gets zero
// for both costs.
void GenerarCompra::ReglaCosto(const QString& tipo, double costoUS, double costoBase, double tasa, double& costoUSOut,
                               double& valorUnitOut) {
    const QString t = tipo.toUpper();
    if (t == u"IM") {
        costoUSOut = costoUS;
        valorUnitOut = costoUS * tasa;
    } else if (t == u"CO" || t == u"EM") {
        // Revisar already refuses a zero rate for these two types; the test here keeps the
        // division valid for a caller that has not gone through it.
        costoUSOut = tasa != 0 ? costoBase / tasa : 0;
        valorUnitOut = costoBase;
    } else {
        costoUSOut = valorUnitOut = 0;
    }
}

void GenerarCompra::Ejecutar(TsrParametros& p) {
    dbaccess::TsrADO* ed = Sesion().fmED;
    // Without a connection or staged rows it ends silently, before the caller's parameters are
    // touched.
    if (!ed || !filas_ || filas_->RecordCount() <= 0) return;
    const SesionPrg& s = Sesion();
    // The caller's object is emptied first, so values left from an earlier run cannot mix with the
    // six added below.
    p = TsrParametros();
    p.Add(QStringLiteral("TipoDocumento"), QStringLiteral("TEXTO"), QStringLiteral("UCASE"), Variant(QStringLiteral("IM")));
    p.Add(QStringLiteral("Fecha"), QStringLiteral("FECHA"), QStringLiteral("DD/MMM/YYYY"), Variant::fromDate(FechaSesion()));
    p.Add(QStringLiteral("Proveedor"), QStringLiteral("TEXTO"), QString(), Variant(QStringLiteral("*")), QStringLiteral("06_terceros2"));
    p.Add(QStringLiteral("FormaPago"), QStringLiteral("NUMERO"), QString(), Variant(1), QStringLiteral("formaspago"));
    p.Add(QStringLiteral("BodegaDestino"), QStringLiteral("NUMERO"), QString(), Variant(s.puesto), QStringLiteral("puestos"));
    // Escribir files the purchase under salida_ itself; this parameter's value is not read back.
    p.Add(QStringLiteral("Contenedor"), QStringLiteral("TEXTO"), QString(), Variant(), QStringLiteral("v_contenedores_proceso"),
          Variant(salida_), true);

    auto previas = ed->OpenRS(QStringLiteral("SELECT IdDocEnt, TipoDocumento, NumeroDoc, Fecha FROM documentosentrada WHERE Contenedor = ") +
                                  Lit(salida_) + QStringLiteral(" ORDER BY Orden"),
                              ado::adLockReadOnly, ado::adOpenStatic, false, true);
    if (!previas) {
        Ask::msgBox(QStringLiteral("Ocurrio un error inesperado"));
    } else if (!previas->isEOF()) {
        QStringList lista;
        for (; !previas->isEOF(); previas->MoveNext())
            lista << Texto(*previas, "TipoDocumento") + QStringLiteral(": ") + Texto(*previas, "NumeroDoc") +
                         QStringLiteral("   Fecha: ") + Texto(*previas, "Fecha");
        // A container may have several purchases, but each further one needs an explicit Yes;
        // another answer leaves before anything is written.
        if (Ask::msgBox(QStringLiteral("Ya se generaron los siguientes documentos para este Contenedor: ") + kCrLf + lista.join(kCrLf) +
                            kCrLf + QStringLiteral("¿Desea Generar otra Compra?"),
                        vbYesNo) != vbYes)
            return;
    }

    // Autorizar is handed p, so the values used from here on are read back from p and not taken
    // from the defaults set above.
    QString accion, mensaje, usuario;
    if (!GeneralPRG::Autorizar(QStringLiteral("07_110"), QStringLiteral("Facturacion"), 5, QString(), accion, mensaje,
                               QStringLiteral("BD"), usuario, &p))
        return;
    // Revisar compares the type with upper-case codes without converting it, and the same text is
    // stored in the header, so it is trimmed and raised once here.
    const QString tipo = p.Item(QStringLiteral("TipoDocumento")).Valor().toText().trimmed().toUpper();
    if (p.Item(QStringLiteral("Proveedor")).Valor().toText().trimmed().isEmpty()) {
        Ask::msgBox(QStringLiteral("Debe especificar el << Proveedor >> de la compra"));
        return;
    }
    // Whole numbers from 0 to 255 pass; 2.5, -1 or 300 stop here, so the int casts in Escribir
    // drop no fraction.
    for (const char* n : {"FormaPago", "BodegaDestino"}) {
        const Variant v = p.Item(QString::fromLatin1(n)).Valor();
        const double d = v.isNull() || v.isEmpty() ? 0 : v.cDbl();
        if (d < 0 || d > 255 || d != std::floor(d)) {
            Ask::msgBox(QStringLiteral("El valor de << ") + QString::fromLatin1(n) + QStringLiteral(" >> debe estar entre 0 y 255"));
            return;
        }
    }
    // Every row is checked before anything is written.
    if (!Revisar(tipo)) return;
    if (!Escribir(p, tipo)) return;
    Ask::msgBox(QStringLiteral("Se ha creado el documento [") + tipo + QStringLiteral(": ") + numero_ + QStringLiteral("] "));
}

bool GenerarCompra::Revisar(const QString& tipo) {
    // Only these types divide by the rate in ReglaCosto, so only they are refused when a row has
    // none.
    const bool porTasa = tipo == u"CO" || tipo == u"EM";
    // Stops at the first bad row and names its product. The cursor is left on that row, or past
    // the last one on success, so whoever reads filas_ next must move it first.
    for (filas_->MoveFirst(); !filas_->isEOF(); filas_->MoveNext()) {
        if (Valor(*filas_, "Cant") == 0) {
            Ask::msgBox(QStringLiteral("El producto ") + Producto(*filas_) + kCrLf +
                        QStringLiteral("No tiene un valor válido para la campo [cant]. Este proceso se cancelará"));
            return false;
        }
        if (porTasa && Valor(*filas_, "TasaCambio") == 0) {
            Ask::msgBox(QStringLiteral("El producto ") + Producto(*filas_) + kCrLf +
                        QStringLiteral("No tiene una tasa de cambio válida. Este proceso se cancelará"));
            return false;
        }
    }
    return true;
}

// Works in a fixed order: key, number, header, lines, COMMIT. Each return between BEGIN and COMMIT
// rolls back first, and a new exit added there must do the same or the transaction stays open on
// the shared session connection.
bool GenerarCompra::Escribir(TsrParametros& p, const QString& tipo) {
    dbaccess::TsrADO& ed = *Sesion().fmED;
    const SesionPrg& s = Sesion();
    const bool depurar = s.modoDepuracion;
    const QString proveedor = p.Item(QStringLiteral("Proveedor")).Valor().toText().trimmed();
    const Variant f = p.Item(QStringLiteral("Fecha")).Valor();
    // A date parameter left blank falls back to the session date.
    const QString fecha = GeneralPRG::FechaSQL(f.isNull() || f.isEmpty() ? FechaSesion() : f.cDate());
    const int formaPago = int(p.Item(QStringLiteral("FormaPago")).Valor().cDbl());
    const int bodega = int(p.Item(QStringLiteral("BodegaDestino")).Valor().cDbl());

    dbaccess::TsrFuente fuente;
    fuente.ED = &ed;
    fuente.setID(tipo);
    const bool manejaIVA = fuente.ManejaIVA();
    // The column that ties a line to its staged row depends on the database: IdItem where the
    // table has it, IdSal otherwise. It is settled once, before the transaction opens.
    const QString enlace = ed.ExisteCampo(QStringLiteral("itemsentradas"), QStringLiteral("IdItem")) ? QStringLiteral("IdItem")
                                                                                                      : QStringLiteral("IdSal");
    if (!ed.BEGIN()) {
        Ask::msgBox(QStringLiteral("Ocurrio el error ") + QString::number(ed.LastErrorNumber()) + QStringLiteral(": ") + ed.LastErrorDesc());
        return false;
    }
    // Header and lines stand or fall together; the statement refused is shown.
    auto fallo = [&](const QString& texto, const QString& sql) {
        // Rolls back before the question is shown, so no transaction waits on the user's answer.
        // Callers build the text from LastErrorNumber and LastErrorDesc beforehand, while those
        // still describe the refused statement.
        ed.ROLLBACK();
        if (Ask::msgBox(texto + kCrLf + QStringLiteral("¿Desea ver la sentencia que provocó el error?"), vbYesNo) == vbYes)
            DlgPersonal::MostrarTexto(sql);
        return false;
    };
    QString llave;
    if (!ed.NuevoDoc(proveedor, llave, QStringLiteral("documentosentrada"), s.prefijo) || llave.isEmpty()) {
        ed.ROLLBACK();
        return false;
    }
    fuente.ConfigConsec(s.caja, s.sucursal);
    numero_ = ed.NuevoComprobante(fuente, s.sucursal, s.caja);
    // A failed numbering can come back as the word "Error" as well as an empty text; neither may
    // reach NumeroDoc.
    if (numero_.isEmpty() || numero_.compare(QStringLiteral("Error"), Qt::CaseInsensitive) == 0) {
        ed.ROLLBACK();
        Ask::msgBox(QStringLiteral("No fue posible numerar el documento de tipo ") + tipo);
        return false;
    }
    // Revisar left the cursor past the last row. The header takes its TasaCambio from the first
    // row, while each line below is costed with the rate of its own row.
    filas_->MoveFirst();
    const int orden = ed.TablaConsec(QStringLiteral("documentosentrada"));
    const QString encabezado =
        QStringLiteral("INSERT INTO documentosentrada (IdDocEnt, TipoDocumento, NumeroDoc, Fecha, CodTercero, FormaPago, Mes, Puesto, ") +
        QStringLiteral("Contenedor, TasaCambio, Orden, OrigenCompra)") + kCrLf + QStringLiteral("VALUES (") + Lit(llave) +
        QStringLiteral(", ") + Lit(tipo) + QStringLiteral(", ") + Lit(numero_) + QStringLiteral(", ") + Lit(fecha) +
        QStringLiteral(", ") + Lit(proveedor) + QStringLiteral(", ") + QString::number(formaPago) + QStringLiteral(", ") +
        Lit(s.mesACT) + QStringLiteral(", ") + QString::number(bodega) + QStringLiteral(", ") + Lit(salida_) + QStringLiteral(", ") +
        Num(Valor(*filas_, "TasaCambio")) + QStringLiteral(", ") + QString::number(orden) + QStringLiteral(", 'IMP')");
    if (depurar) DlgPersonal::MostrarTexto(encabezado);
    if (!ed.ExecuteSQL(encabezado))
        return fallo(QStringLiteral("Ocurrio un error ") + QString::number(ed.LastErrorNumber()) +
                         QStringLiteral(" creando el encabezado de la compra: ") + ed.LastErrorDesc(),
                     encabezado);
    const long total = filas_->RecordCount();
    long pos = 0;
    for (filas_->MoveFirst(); !filas_->isEOF(); filas_->MoveNext()) {
        ++pos;
        // Lets pending window events run, so the progress text can be painted during a long
        // container.
        QCoreApplication::processEvents();
        double cajas = 0, undEmp = 0, costoUS = 0, valorUnit = 0;
        const double cant = Valor(*filas_, "Cant");
        ReglaCajas(Valor(*filas_, "CantCajas"), Valor(*filas_, "UndEmp"), cant, cajas, undEmp);
        ReglaCosto(tipo, Valor(*filas_, "CostoUS"), Valor(*filas_, "CostoBase"), Valor(*filas_, "TasaCambio"), costoUS, valorUnit);
        // Each line draws its own number, used for Orden and, joined to the document key, for
        // IdEntrada: key K and number 57 give "K-57". A number of zero or less counts as a failure
        // and the line is not sent.
        const int n = ed.TablaConsec(QStringLiteral("itemsentradas"));
        const QString idItem = Texto(*filas_, "IdItem");
        // IVA is written as 0 when the document type does not handle it, whatever the staged row
        // holds.
        const QString linea =
            QStringLiteral("INSERT INTO itemsentradas (DocRelacionado, CodProducto, CantCajas, UndEmp, Cant, CostoUS, ValorUnit, IVA, ") +
            QStringLiteral("CostoFL, Orden, IdEntrada, ") + enlace + QStringLiteral(")") + kCrLf + QStringLiteral("VALUES (") +
            Lit(llave) + QStringLiteral(", ") + Lit(Texto(*filas_, "CodProducto")) + QStringLiteral(", ") + Num(cajas) +
            QStringLiteral(", ") + Num(undEmp) + QStringLiteral(", ") + Num(cant) + QStringLiteral(", ") + Num(costoUS) +
            QStringLiteral(", ") + Num(valorUnit) + QStringLiteral(", ") + Num(manejaIVA ? Valor(*filas_, "IVA") : 0) +
            QStringLiteral(", ") + Num(Valor(*filas_, "Gasto")) + QStringLiteral(", ") + QString::number(n) + QStringLiteral(", ") +
            Lit(llave + QStringLiteral("-") + QString::number(n)) + QStringLiteral(", ") + Lit(idItem) + QStringLiteral(")");
        GeneralPRG::AvisoEstado(QStringLiteral("Item ") + QString::number(pos) + QStringLiteral(" de ") + QString::number(total) +
                                QStringLiteral(": ") + Producto(*filas_));
        if (n <= 0 || !ed.ExecuteSQL(linea))
            return fallo(QStringLiteral("Ocurrió un error insertando un el item No. ") + QString::number(pos) + QStringLiteral(" ID ") +
                             idItem + QStringLiteral(": ") + ed.LastErrorDesc() + QStringLiteral(". No se creó el documento."),
                         linea);
    }
    // Returning false here keeps Ejecutar from announcing a document that was not confirmed.
    if (!ed.COMMIT()) {
        Ask::msgBox(QStringLiteral("Ocurrio el error ") + QString::number(ed.LastErrorNumber()) + QStringLiteral(": ") + ed.LastErrorDesc());
        return false;
    }
    return true;
}

}  // namespace telvar::containers
