/*
 * Creates the outgoing documents for the goods of one container that a mark can still be invoiced,
 * splitting them over several documents when there is an item limit. Control runs from the
 * questions to the user, through reading the available lines, to writing each document in its own
 * transaction. The answers are kept in members, so reading and writing depend on the preparation
 * having succeeded. A failure ends the run but leaves the documents already committed, which are
 * then listed to the user.
 */
#include "NuevaFacturaVenta.h"
#include "FinLinea.h"

#include "Ask.h"
#include "FacturacionIMP.h"
#include "GeneralPRG.h"
#include "GeneralPRGPermisos.h"
#include "SesionPrg.h"
#include "SqlText.h"
#include "TsrADO.h"
#include "TsrFuente.h"
#include "TsrParametros.h"

#include <QCoreApplication>
#include <cmath>
#include <optional>

namespace telvar::containers {

namespace {

const QStringList kTipos = {QStringLiteral("CT"), QStringLiteral("FV"), QStringLiteral("TV"), QStringLiteral("OS"),
                            QStringLiteral("RM")};

QString Lit(const QString& t) { return ado::sqlLiteral(t); }

// Reads the connection's last error, so it has to be called before another statement runs on that
// connection.
QString ErrorConexion(dbaccess::TsrADO& ed) {
    return QString::number(ed.LastErrorNumber()) + QStringLiteral(": ") + ed.LastErrorDesc();
}

// A whole number of the parameter within [0, maximo], or nullopt.
std::optional<int> Entero(const TsrParametros& p, const char* nombre, int maximo) {
    const Variant v = p.Item(QString::fromLatin1(nombre)).Valor();
    const double d = v.isNull() || v.isEmpty() ? 0 : v.cDbl();
    // Fractions are refused rather than rounded: with a maximum of 255, 2.5, -1 and 256 all give
    // nullopt, while a blank value has already become 0 and passes.
    if (d < 0 || d > maximo || d != std::floor(d)) return std::nullopt;
    return int(d);
}

}  // namespace

// Stops without a message when there is no session connection or no mark; the other early exits
// are explained to the user here or in the step that failed. `ParametrosOp` is refilled by
// Preparar, so what the caller put in it is not used.
void NuevaFacturaVenta::Ejecutar(TsrParametros& ParametrosOp) {
    creados_.clear();
    dbaccess::TsrADO* ed = Sesion().fmED;
    if (!ed || marca_.trimmed().isEmpty()) return;
    if (!Preparar(ParametrosOp)) return;

    QList<Linea> lineas;
    if (!LeerLineas(porcentaje_, lineas)) return;
    if (lineas.isEmpty()) {
        Ask::msgBox(QStringLiteral("No hay Mcia pendiente por Facturar"));
        return;
    }
    // A limit of 0 means none was asked for; 32000 lines per document then applies.
    const int porDoc = maxItems_ == 0 ? 32000 : maxItems_;
    // Division rounded up: 45 lines at 20 per document give (45 + 19) / 20 = 3 documents.
    const int documentos = int((lineas.size() + porDoc - 1) / porDoc);

    dbaccess::TsrFuente fuente;
    fuente.ED = ed;
    fuente.setID(tipo_);
    QStringList numeros;
    // Manual numbering needs both a type configured for it and a typed number; otherwise each
    // document gets its number while it is being written.
    const bool manual = fuente.ConsecutivoManual() && !numeroDoc_.trimmed().isEmpty();
    if (manual) {
        // Typed numbers are all checked before anything is written.
        NumeracionManual numeracion(numeroDoc_.trimmed());
        for (int k = 0; k < documentos; ++k) numeros << numeracion.Siguiente();
        // Numbers are compared within the chosen type only, and a single match stops the whole
        // run, even if it belongs to a later document of the series.
        auto rs = ed->OpenRS(QStringLiteral("SELECT NumeroDoc FROM documentossalida WHERE TipoDocumento = ") + Lit(tipo_) +
                                 QStringLiteral(" AND NumeroDoc IN (") +
                                 [&] {
                                     QStringList l;
                                     for (const QString& n : numeros) l << Lit(n);
                                     return l.join(QStringLiteral(", "));
                                 }() + QStringLiteral(")"),
                             ado::adLockReadOnly, ado::adOpenStatic, false, true);
        if (!rs) {
            Ask::msgBox(QStringLiteral("Ocurrio el error ") + ErrorConexion(*ed));
            return;
        }
        if (!rs->isEOF()) {
            Ask::msgBox(QStringLiteral("Ya existe el documento ") + tipo_ + QStringLiteral(": ") +
                        rs->Fields()[QStringLiteral("NumeroDoc")].Value().toText() +
                        QStringLiteral(". Digite otro número inicial."));
            return;
        }
    }

    QString informe = QStringLiteral("Se crearon los siguientes documentos: ");
    for (int k = 0; k < documentos; ++k) {
        QCoreApplication::processEvents();
        // The range is half open and the last one may be shorter: with 45 lines at 20 per
        // document, k = 2 covers 40 up to but not including 45.
        const int desde = k * porDoc, hasta = std::min<int>(int(lineas.size()), desde + porDoc);
        if (!EscribirDocumento(tipo_, manual ? numeros[k] : QString(), lineas, desde, hasta, manual)) {
            // Earlier documents are already committed and stay, so the user is told which ones
            // exist before the run ends.
            if (!creados_.isEmpty()) Ask::msgBox(informe);
            return;
        }
        informe += kCrLf + creados_.last();
    }
    Ask::msgBox(informe);
}

// Goes from the cheapest refusal to the final one: goods available, earlier documents,
// authorization, then validation of the answers into the members. It writes no document itself. It
// uses the session connection without testing it, which Ejecutar has done beforehand.
bool NuevaFacturaVenta::Preparar(TsrParametros& p) {
    dbaccess::TsrADO& ed = *Sesion().fmED;
    const SesionPrg& s = Sesion();
    // A probe at the full quantity (1, shown as a percentage) that only asks whether anything is
    // left. LeerLineas runs the same statement again with the percentage the user chose.
    const SentenciaEnlazada q =
        SentenciaDef(QStringLiteral("STRDISPMARCA"), {{QStringLiteral("SALIDA"), salida_}, {QStringLiteral("MARCA"), marca_},
                                                      {QStringLiteral("TODO"), QStringLiteral("0")},
                                                      {QStringLiteral("PorcentajeCant"), QStringLiteral("1")}});
    auto disp = ed.AbrirPreparada(q.sql, q.valores);
    if (!disp) {
        Ask::msgBox(QStringLiteral("Ocurrio el error ") + ErrorConexion(ed));
        return false;
    }
    if (disp->isEOF()) {
        Ask::msgBox(QStringLiteral("No hay Mcia pendiente por Facturar"));
        return false;
    }
    disp.reset();

    // The mark serves as the default client when `terceros` has a row with that id; otherwise the
    // default below is CV.
    const QString cliente = ed.ObtenerDato(QStringLiteral("terceros"), QStringLiteral("IdTercero"), marca_,
                                           QStringLiteral("IdTercero"), QStringLiteral("'"));
    // Starting from an empty set keeps answers of a previous run out. The names added here are the
    // ones read back further down, so both places must change together.
    p = TsrParametros();
    p.Add(QStringLiteral("TipoDocumento"), QStringLiteral("TEXTO"), QStringLiteral("UCASE"), Variant(QStringLiteral("FV")),
          QStringLiteral("comprobantes"));
    p.Add(QStringLiteral("NumeroDoc"), QStringLiteral("TEXTO"), QStringLiteral("UCASE"));
    p.Add(QStringLiteral("Fecha"), QStringLiteral("FECHA"), QStringLiteral("DD/MMM/YYYY"), Variant::fromDate(FechaSesion()));
    p.Add(QStringLiteral("Cliente"), QStringLiteral("TEXTO"), QString(),
          Variant(cliente.isEmpty() ? QStringLiteral("CV") : cliente), QStringLiteral("06_terceros1"));
    p.Add(QStringLiteral("FormaPago"), QStringLiteral("NUMERO"), QString(), Variant(2), QStringLiteral("formaspago"));
    p.Add(QStringLiteral("BodegaDestino"), QStringLiteral("NUMERO"), QString(), Variant(s.puesto), QStringLiteral("puestos"));
    p.Add(QStringLiteral("Contenedor"), QStringLiteral("TEXTO"), QString(), Variant(), QStringLiteral("v_contenedores_proceso"),
          Variant(salida_), true);
    p.Add(QStringLiteral("PorcentajeCant"), QStringLiteral("NUMERO"), QStringLiteral("PERCENT"), Variant(1));
    p.Add(QStringLiteral("MaxItems"), QStringLiteral("NUMERO"), QString(), Variant(0));

    auto previos = ed.OpenRS(QStringLiteral("SELECT d.IdDocSal, d.TipoDocumento, d.NumeroDoc, d.Fecha FROM documentossalida d "
                                            "JOIN terceros t ON d.CodTercero = t.IdTercero WHERE d.Contenedor = ") +
                                 Lit(salida_) + QStringLiteral(" AND t.IdTercero = ") + Lit(marca_) +
                                 QStringLiteral(" ORDER BY d.Orden"),
                             ado::adLockReadOnly, ado::adOpenStatic, false, true);
    if (!previos) {
        Ask::msgBox(QStringLiteral("Ocurrio un error inesperado"));
        return false;
    }
    // Earlier documents are a warning, not a bar: the user can confirm and create another one.
    if (!previos->isEOF()) {
        QString lista;
        for (; !previos->isEOF(); previos->MoveNext())
            lista += (*previos)["TipoDocumento"].Value().toText() + QStringLiteral(": ") + (*previos)["NumeroDoc"].Value().toText() +
                     QStringLiteral("   Fecha: ") + (*previos)["Fecha"].Value().toText() + kCrLf;
        if (Ask::msgBox(QStringLiteral("Ya se generaron los siguientes documentos para este Contenedor del Cliente << ") + marca_ +
                            QStringLiteral(" >>: ") + kCrLf + lista + kCrLf + QStringLiteral("¿Desea Generar otra Factura de Venta?"),
                        vbYesNo) != vbYes)
            return false;
    }

    QString accion, mensaje, usuario;
    // The parameters go in by pointer and the answers are read from `p` afterwards, so nothing may
    // be copied to the members before this call returns true.
    if (!GeneralPRG::Autorizar(QStringLiteral("07_100"), QStringLiteral("Facturacion Contenedores"), 5, QString(), accion, mensaje,
                               QStringLiteral("BD"), usuario, &p))
        return false;

    // Trimmed and upper-cased before the check because the list comparison is case-sensitive; " fv
    // " is accepted as FV.
    tipo_ = p.Item(QStringLiteral("TipoDocumento")).Valor().toText().trimmed().toUpper();
    if (!kTipos.contains(tipo_)) {
        Ask::msgBox(QStringLiteral("El tipo de documento digitado no es válido"));
        return false;
    }
    numeroDoc_ = p.Item(QStringLiteral("NumeroDoc")).Valor().toText().toUpper();
    const Variant f = p.Item(QStringLiteral("Fecha")).Valor();
    // A blank date falls back to the session's date. The SQL text is made once, so all documents
    // of the run carry the same date.
    fecha_ = GeneralPRG::FechaSQL(f.isNull() || f.isEmpty() ? FechaSesion() : f.cDate());
    cliente_ = p.Item(QStringLiteral("Cliente")).Valor().toText().trimmed();
    // A blank answer counts as 0, which for MaxItems means no limit. The three are checked
    // together before any is stored, so a refusal leaves none of them half updated.
    const auto forma = Entero(p, "FormaPago", 255), bodega = Entero(p, "BodegaDestino", 255),
               maximo = Entero(p, "MaxItems", 32767);
    // Out-of-range values are refused before anything is written.
    if (!forma || !bodega || !maximo) {
        Ask::msgBox(QStringLiteral("Los valores de << FormaPago >> y << BodegaDestino >> deben estar entre 0 y 255, y "
                                   "<< MaxItems >> entre 0 y 32767"));
        return false;
    }
    formaPago_ = *forma;
    bodega_ = *bodega;
    maxItems_ = *maximo;
    const Variant pc = p.Item(QStringLiteral("PorcentajeCant")).Valor();
    // QString::number writes a "." decimal point whatever the locale, so 0.35 goes in as "0.35"; a
    // blank percentage becomes 0.
    porcentaje_ = GeneralPRG::NormalizarNumero(QString::number(pc.isNull() || pc.isEmpty() ? 0.0 : pc.cDbl(), 'g', 15));
    return true;
}

// Appends to `lineas`, which the caller passes in empty. Finding no usable row is still a success;
// Ejecutar tells the user when the list stays empty.
bool NuevaFacturaVenta::LeerLineas(const QString& porcentaje, QList<Linea>& lineas) {
    dbaccess::TsrADO& ed = *Sesion().fmED;
    const SentenciaEnlazada q =
        SentenciaDef(QStringLiteral("STRDISPMARCA"), {{QStringLiteral("SALIDA"), salida_}, {QStringLiteral("MARCA"), marca_},
                                                      {QStringLiteral("TODO"), QStringLiteral("0")},
                                                      {QStringLiteral("PorcentajeCant"), porcentaje}});
    auto rs = ed.AbrirPreparada(q.sql, q.valores);
    if (!rs) {
        Ask::msgBox(QStringLiteral("Ocurrio el error ") + ErrorConexion(ed));
        return false;
    }
    for (; !rs->isEOF(); rs->MoveNext()) {
        Linea l;
        const Variant cant = (*rs)["Cant"].Value();
        // Whole units never above what the mark may still invoice, and no empty lines.
        l.cant = UnidadesFacturables(cant.isNull() ? 0 : cant.cDbl());
        if (l.cant <= 0) continue;
        l.codProducto = (*rs)["CodProducto"].Value().toText();
        const Variant valor = (*rs)["ValorNeto"].Value(), iva = (*rs)["IVA"].Value();
        // These amounts are kept as text because they go unquoted into the INSERT. The fixed
        // format gives the value four decimals and no exponent, 1234.5 becoming 1234.5000 before
        // normalization, while the IVA keeps up to 15 significant digits.
        l.valorNeto = GeneralPRG::NormalizarNumero(valor.isNull() ? QStringLiteral("0") : QString::number(valor.cDbl(), 'f', 4));
        l.iva = GeneralPRG::NormalizarNumero(iva.isNull() ? QStringLiteral("0") : QString::number(iva.cDbl(), 'g', 15));
        l.idItem = (*rs)["IdItem"].Value().toText();
        lineas << l;
    }
    return true;
}

// Writes the header and the lines from `desde` up to but not including `hasta` as one transaction.
// When it returns false the user has already been told, and once the transaction had begun it was
// rolled back. `numero` counts only when `numeroManual` is true.
bool NuevaFacturaVenta::EscribirDocumento(const QString& tipo, const QString& numero, const QList<Linea>& lineas, int desde,
                                          int hasta, bool numeroManual) {
    dbaccess::TsrADO& ed = *Sesion().fmED;
    const SesionPrg& s = Sesion();
    if (!ed.BEGIN()) {
        Ask::msgBox(QStringLiteral("Ocurrio el error ") + ErrorConexion(ed));
        return false;
    }
    // The text is built as an argument, so the error details are read before ROLLBACK can replace
    // them. The rollback comes before the message box, so the transaction does not stay open while
    // the user reads.
    auto fallo = [&](const QString& texto) {
        ed.ROLLBACK();
        Ask::msgBox(texto);
        return false;
    };
    QString llave;
    if (!ed.NuevoDoc(cliente_, llave, QStringLiteral("documentossalida")) || llave.isEmpty())
        return fallo(QStringLiteral("No se pudo asignar la llave de la Factura. ") + ErrorConexion(ed));
    const int orden = ed.TablaConsec(QStringLiteral("documentossalida"));
    QString num = numero;
    // The source must have its type and its caja and sucursal set before a number is requested.
    // Both an empty answer and the word "Error" in any case count as a failure.
    if (!numeroManual) {
        dbaccess::TsrFuente fuente;
        fuente.ED = &ed;
        fuente.setID(tipo);
        fuente.ConfigConsec(s.caja, s.sucursal);
        num = ed.NuevoComprobante(fuente, s.sucursal, s.caja);
        if (num.isEmpty() || num.compare(QStringLiteral("Error"), Qt::CaseInsensitive) == 0)
            return fallo(QStringLiteral("No se pudo numerar la Factura de tipo ") + tipo);
    }
    // Text values go through Lit, which quotes them; the unquoted ones are integers.
    const QString encabezado =
        QStringLiteral("INSERT INTO documentossalida (IdDocSal, TipoDocumento, NumeroDoc, Fecha, CodTercero, FormaPago, Mes, Puesto, "
                       "Contenedor, Orden) VALUES (") +
        Lit(llave) + QStringLiteral(", ") + Lit(tipo) + QStringLiteral(", ") + Lit(num) + QStringLiteral(", ") + Lit(fecha_) +
        QStringLiteral(", ") + Lit(cliente_) + QStringLiteral(", ") + QString::number(formaPago_) + QStringLiteral(", ") +
        Lit(s.mesACT) + QStringLiteral(", ") + QString::number(bodega_) + QStringLiteral(", ") + Lit(salida_) + QStringLiteral(", ") +
        QString::number(orden) + QStringLiteral(")");
    if (!ed.ExecuteSQL(encabezado))
        return fallo(QStringLiteral("Ocurrio un error ") + QString::number(ed.LastErrorNumber()) +
                     QStringLiteral(" Creando el encabezado de la Factura") + kCrLf + ed.LastErrorDesc());
    // The document's line numbers are taken at once and its lines go in a few multi-row
    // statements; a refused one takes the whole document back.
    const int cuantas = hasta - desde;
    // Reserves one number per line and gets the last of the block: with 20 lines and an answer of
    // 120, the lines take 101 to 120. An answer below the line count could not hold a block
    // starting at 1, so it is treated as a failure.
    const int ultimo = ed.TablaConsec(QStringLiteral("itemssalidas"), cuantas);
    if (ultimo < cuantas)
        return fallo(QStringLiteral("No se pudo numerar los Items de la Factura ") + tipo + QStringLiteral(": ") + num);
    const int total = int(lineas.size());
    constexpr int kPorSentencia = 500;
    // 1200 lines go in three statements of 500, 500 and 200 rows, all inside the same transaction.
    for (int p = desde; p < hasta; p += kPorSentencia) {
        QCoreApplication::processEvents();
        const int fin = std::min(hasta, p + kPorSentencia);
        // `fin` is a position in the full list, so the progress shown runs on across documents
        // instead of restarting with each one.
        GeneralPRG::AvisoEstado(QStringLiteral("Item ") + QString::number(fin) + QStringLiteral(" de ") + QString::number(total));
        QString sql = QStringLiteral("INSERT INTO itemssalidas (DocRelacionado, CodProducto, Cant, ValorUnit, IVA, Orden, IdSalida, IdEnt) VALUES ");
        for (int k = p; k < fin; ++k) {
            const Linea& l = lineas[k];
            // Counted from the start of the document, not of the statement, so numbering continues
            // from one batch to the next. With `desde` 20 and a block of 101 to 120, k = 20 gets
            // 101 and k = 39 gets 120.
            const int n = ultimo - cuantas + 1 + (k - desde);
            // IdSalida joins the document key and the line number, which keeps it distinct within
            // the document. IdEnt carries the item id read with the line, tying the sale back to
            // its source row.
            sql += (k == p ? QStringLiteral("(") : QStringLiteral(", (")) + Lit(llave) + QStringLiteral(", ") + Lit(l.codProducto) +
                   QStringLiteral(", ") + QString::number(l.cant) + QStringLiteral(", ") + l.valorNeto + QStringLiteral(", ") + l.iva +
                   QStringLiteral(", ") + QString::number(n) + QStringLiteral(", ") + Lit(llave + QStringLiteral("-") + QString::number(n)) +
                   QStringLiteral(", ") + Lit(l.idItem) + QStringLiteral(")");
        }
        if (!ed.ExecuteSQL(sql))
            return fallo(QStringLiteral("Ocurrio un error ") + QString::number(ed.LastErrorNumber()) +
                         QStringLiteral(" Creando los Items de la Factura ") + tipo + QStringLiteral(": ") + num + kCrLf +
                         ed.LastErrorDesc());
    }
    if (!ed.COMMIT()) return fallo(QStringLiteral("Ocurrio el error ") + ErrorConexion(ed));
    // Recorded only after the commit, so the list holds no document that was rolled back. Ejecutar
    // takes its last entry for the report right after a successful return.
    creados_ << tipo + QStringLiteral(": ") + num;
    return true;
}

}  // namespace telvar::containers
