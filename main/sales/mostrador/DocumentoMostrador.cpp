#include "DocumentoMostrador.h"
#include "FormatoNumeracion.h"

#include "BloqueGuardado.h"
#include "ConsultaDetalle.h"
#include "Currency.h"
#include "GeneralPRG.h"
#include "ParamValue.h"
#include "RowMerge.h"
#include "TsrADO.h"
#include "TsrDividirSeccion.h"
#include "TsrFuente.h"
#include "UserSettings.h"
#include "VbDate.h"

#include <QCoreApplication>
#include <QScopeGuard>
#include <optional>
#include <utility>

namespace telvar::sales {

namespace {

const QString kSaltoDoc = QStringLiteral("\r\n");
// The lines' order, as the window shows them.
const QString kOrdenItems = QStringLiteral("Orden");

QString LitDoc(const QString& texto) { return dbaccess::TsrADO::Literal(texto); }
QString NomDoc(const QString& nombre) { return dbaccess::TsrADO::Nombre(nombre); }

// A customer without surname is named by his name alone.
QString NombreTerceroDoc(const QString& alias) {
    return QStringLiteral("IF(ISNULL(%1.Apellido) OR %1.Apellido = '', %1.Nombre, CONCAT(%1.Nombre, ' ', %1.Apellido))").arg(alias);
}

ado::ParamValue ParDoc(const Variant& v) { return ado::ParamValue::of(v); }

// A line's VAT rate, a fraction: its product's rate, bound to the product's code.
const QString kTasaProducto = QStringLiteral("IFNULL((SELECT t.PorIVA FROM productos p JOIN tarifas t ON t.IdTar = p.IVA "
                                             "WHERE p.IdProd = ?), 0) / 100");

QString AplicacionReanudar() { return QStringLiteral("TelvarSQL"); }

// A counter sale holds a few lines: its first block of order numbers, taken with the header's
// id, covers most; a document that outgrows it takes larger ones. Numbers left unused are gaps.
constexpr int kPrimerBloque = 5;
constexpr int kBloqueMaximo = 20;

} // namespace

// ---------------------------------------------------------------------------------------------
// Resume record

QString RegistroReanudar::Clave(const QString& servidor, const QString& baseDatos, const QString& login) {
    return servidor + u':' + baseDatos + u':' + login;
}

QString RegistroReanudar::Texto() const {
    return QStringLiteral("[GENERAL]") + kSaltoDoc + QStringLiteral("TIPODOC = ") + tipoDoc + kSaltoDoc +
           QStringLiteral("MODO = EDICION ") + kSaltoDoc + QStringLiteral(" IDDOC = ") + idDoc + kSaltoDoc +
           QStringLiteral("[FINSECCION]");
}

RegistroReanudar RegistroReanudar::Leer(const QString& texto) {
    const TsrDividirSeccion d(texto);
    return {d.ValorClave(QStringLiteral("TIPODOC")).trimmed(), d.ValorClave(QStringLiteral("MODO")).trimmed(),
            d.ValorClave(QStringLiteral("IDDOC")).trimmed()};
}

RegistroReanudar RegistroReanudar::Cargar(const QString& clave, const QString& seccion) {
    return Leer(UserSettings::getRecord(AplicacionReanudar(), seccion, clave));
}

// Synced, as it is what brings the document back after a crash, but off the sale's path: the
// disk's confirmation took longer than the rest of starting a sale.
void RegistroReanudar::Guardar(const QString& clave, const QString& seccion) const {
    UserSettings::saveRecordLater(AplicacionReanudar(), seccion, clave, Texto());
}

// ---------------------------------------------------------------------------------------------
// Statements

namespace {
// The header's looked-up columns over its row `t`: the table's alias in a read, the table itself
// in the RETURNING of the INSERT that writes it. The names come by their keys, one row each.
QString BusquedasEncabezado(const QString& t) {
    return QStringLiteral("CONCAT(") + t + QStringLiteral(".TipoDocumento, ' # ', ") + t + QStringLiteral(".NumeroDoc) Docum, ") +
           QStringLiteral("(SELECT f.FormaPago FROM formaspago f WHERE f.IdFormaPago = ") + t + QStringLiteral(".FormaPago) MedioPago, ") +
           QStringLiteral("(SELECT ") + NombreTerceroDoc(QStringLiteral("c")) + QStringLiteral(" FROM terceros c WHERE c.IdTercero = ") + t +
           QStringLiteral(".CodTercero) NombreClt, (SELECT k.TipoCliente FROM clientes k WHERE k.IdCliente = ") + t +
           QStringLiteral(".CodTercero) TipoClienteDoc, ");
}

QString ColumnasEncabezado(const QString& t) { return BusquedasEncabezado(t) + t + QStringLiteral(".*"); }

// What the window reads of a header it has just made (`llave` names its key): the header's
// routine answers these alone, and so do the other ways of making one. Every column costs the
// driver its description at each call; a report printing the header reads the whole row
// (EncabezadoEntero).
QString ColumnasEncabezadoNuevo(const QString& t, const QString& llave) {
    return BusquedasEncabezado(t) + t + u'.' + llave + QStringLiteral(", ") + t + QStringLiteral(".TipoDocumento, ") + t +
           QStringLiteral(".Puesto, ") + t + QStringLiteral(".Aprobado");
}

// The header's statement for the document `valor` (a literal or a marker).
QString SqlEncabezadoDe(const DocumentoMostrador& d, const QString& valor) {
    // The same text up to the id for every document of the table: made once (every new header
    // is given it as its source).
    thread_local QString tabla, llave, hasta;
    if (hasta.isEmpty() || tabla != d.Tablas.tablaDoc || llave != d.Tablas.llaveDoc) {
        tabla = d.Tablas.tablaDoc;
        llave = d.Tablas.llaveDoc;
        hasta = QStringLiteral("SELECT ") + ColumnasEncabezado(QStringLiteral("d")) + kSaltoDoc + QStringLiteral("FROM ") +
                NomDoc(tabla) + QStringLiteral(" d") + kSaltoDoc + QStringLiteral("WHERE d.") + NomDoc(llave) + QStringLiteral(" = ");
    }
    return hasta + valor;
}

// The new header's INSERT up to its values, the steps' and the block's alike; the salesperson's
// column only where the header keeps one.
QString InsertEncabezadoDe(const DocumentoMostrador& d) {
    return QStringLiteral("INSERT INTO ") + NomDoc(d.Tablas.tablaDoc) + QStringLiteral(" (") + NomDoc(d.Tablas.llaveDoc) +
           QStringLiteral(", TipoDocumento, NumeroDoc, Fecha, ") + (d.ConVendedor() ? QStringLiteral("Vendedor, ") : QString()) +
           QStringLiteral("FormaPago, Mes, Puesto, CodTercero, Orden, Estado) VALUES (");
}
}  // namespace

QString DocumentoMostrador::SqlEncabezado(const QString& id) const { return SqlEncabezadoDe(*this, LitDoc(id)); }

bool DocumentoMostrador::ConVendedor() const {
    // Of the two header tables only the sales one has the column: the exchange between branches,
    // backups and restores carry the tables as they are.
    return Tablas.tablaDoc.compare(QLatin1String("documentossalida"), Qt::CaseInsensitive) == 0;
}

ado::RecordsetPtr DocumentoMostrador::EncabezadoNuevo() {
    ado::RecordsetPtr rs = std::exchange(encabezadoNuevo_, nullptr);
    if (rs && (*rs)[Tablas.llaveDoc].Value().toText() == IdDocumento) {
        encabezadoCorto_ = rs;
        return rs;
    }
    return LeerEncabezado(IdDocumento);
}

ado::RecordsetPtr DocumentoMostrador::EncabezadoEntero() const {
    if (!RsDoc || RsDoc != encabezadoCorto_.lock()) return RsDoc;
    ado::RecordsetPtr rs = LeerEncabezado(IdDocumento);
    if (!rs || rs->RecordCount() < 1) return RsDoc;
    rs->MoveFirst();
    return rs;
}

ado::RecordsetPtr DocumentoMostrador::LeerEncabezado(const QString& id) const {
    // On the session itself, one round trip: a read on its twin first asks whether it lives.
    return ed_->AbrirPreparada(SqlEncabezadoDe(*this, QStringLiteral("?")), {ParDoc(Variant(id))});
}

QString DocumentoMostrador::SqlEncabezadoReanudar(const QString& id, double fecha) const {
    return SqlEncabezado(id) + kSaltoDoc + QStringLiteral("AND d.TipoDocumento = ") + LitDoc(TipoDoc) + kSaltoDoc +
           (ConVendedor() ? QStringLiteral("AND d.Vendedor = ") + LitDoc(IdVendedor) + kSaltoDoc : QString()) +
           QStringLiteral("AND NOT d.Sincronizado ") +
           // Without the date rule the condition stays in the text, commented out.
           (ReanudarSoloHoy ? kSaltoDoc + QStringLiteral("AND d.Fecha = ") + LitDoc(GeneralPRG::FechaSQL(fecha))
                            : QStringLiteral("/*AND d.Fecha = ") + LitDoc(GeneralPRG::FechaSQL(fecha)) + QStringLiteral("*/"));
}

QString DocumentoMostrador::ColumnasItems(const QString& fila) const {
    // What the window reads of a line: its key (the bar deletes by it), the product and the
    // amounts it shows and changes, and an entry line's import declaration. Every column costs
    // the driver its description at each execute of the three reads a line makes.
    QString c = fila + NomDoc(Tablas.llaveItem) + QStringLiteral(", ") + fila + QStringLiteral("CodProducto, ") + fila +
                QStringLiteral("Cant, ") + fila + QStringLiteral("ValorUnit, ") + fila + QStringLiteral("DtoDir");
    if (Tablas.tablaItems.compare(QLatin1String("itemsentradas"), Qt::CaseInsensitive) == 0)
        c += QStringLiteral(", ") + fila + QStringLiteral("DeclaracionImp");
    return c;
}

QString DocumentoMostrador::SelectItems() const {
    // The product's column keeps the lines two tables' read, never written back through.
    return QStringLiteral("SELECT ") + ColumnasItems(QStringLiteral("s.")) + QStringLiteral(", p.Referencia");
}

QString DocumentoMostrador::SqlItems(const QString& id) const {
    // The same text up to the id for every document of the table: made once.
    thread_local QString tabla, llave, hasta;
    if (hasta.isEmpty() || tabla != Tablas.tablaItems || llave != Tablas.llaveItem) {
        tabla = Tablas.tablaItems;
        llave = Tablas.llaveItem;
        hasta = SelectItems() + DesdeItems(QString());
    }
    return hasta + LitDoc(id) + kSaltoDoc + QStringLiteral("ORDER BY ") + kOrdenItems;
}

QString DocumentoMostrador::DesdeItems(const QString& documento) const {
    return kSaltoDoc + QStringLiteral("FROM ") + NomDoc(Tablas.tablaItems) + QStringLiteral(" s JOIN productos p ON p.IdProd = s.CodProducto") +
           kSaltoDoc + QStringLiteral("WHERE DocRelacionado = ") + documento;
}

QString DocumentoMostrador::SqlLineaItems(int campos) const {
    const QString columna = QStringLiteral("s.") + NomDoc(Tablas.llaveItem);
    QStringList llaves(campos, QStringLiteral("NULL"));
    llaves << engine::ColumnaLlavesDetalle(columna, QStringLiteral("s.") + kOrdenItems);
    const QString marca = QStringLiteral("?");
    return SelectItems() + QStringLiteral(", NULL AS telvar_llaves") + DesdeItems(marca) +
           QStringLiteral(" AND ") + columna + QStringLiteral(" = ?") + kSaltoDoc + QStringLiteral("UNION ALL SELECT ") +
           llaves.join(QStringLiteral(", ")) + DesdeItems(marca);
}

QString DocumentoMostrador::RetornoLineaNueva() const {
    const QString llave = NomDoc(Tablas.llaveItem);
    const QString producto = QStringLiteral(" FROM productos p WHERE p.IdProd = ?) ");
    QString lineas;
    switch (LecturaDeLineas()) {
    case LecturaLineas::Totales:
        // The totals' procedure the line's trigger calls leaves them in the variable the VALUES
        // set to the document's id; still the id, the procedure did not run for it (totals
        // deferred, a company the upgrade has not reached). Its type fixed, whatever the variable
        // held when the statement started.
        lineas = QStringLiteral("IF(BINARY @lineas_documento = BINARY DocRelacionado, NULL, "
                                "CAST(@lineas_documento AS CHAR(16777215) CHARACTER SET utf8mb4)) telvar_lineas");
        break;
    case LecturaLineas::Funcion:
        // The company's function reads them as the derived table below does, without the
        // temporary table the server fills for it on every line.
        lineas = QStringLiteral("fn_lineas_") + Tablas.tablaItems.toLower() + QStringLiteral("(?) telvar_lineas");
        break;
    case LecturaLineas::Derivada:
        // Read inside the INSERT, the document's lines would be its target read again (refused):
        // they are a derived table, which the server fills when the answer is made, the new line
        // in it; the totals and the keys come out of one pass over it (a table each cost the
        // server a fill and a pass apiece). It holds the lines' plain columns, its LIMIT keeping
        // it unmerged: with the aggregate's text in it the server made it a temporary table on
        // disk. Inside a write the read locks what it reads; it skips a line another session
        // holds instead of waiting for it (two workstations adding to one document would wait
        // for each other): the keys then miss a held line and AbrirItems reads them all, or miss
        // a line not committed yet, which a plain read would not see either.
        lineas = QStringLiteral("(SELECT CONCAT(IFNULL(") + SumaItems(false) + QStringLiteral(", ''), ';', IFNULL(") + SumaItems(true) +
                 QStringLiteral(", ''), ';', ") +
                 engine::ColumnaLlavesDetalle(QStringLiteral("s.") + llave, QStringLiteral("s.") + kOrdenItems) +
                 QStringLiteral(") FROM (SELECT ") + llave + u',' + kOrdenItems + QStringLiteral(", Cant, ValorUnit, DtoDir, IVA FROM ") +
                 NomDoc(Tablas.tablaItems) +
                 QStringLiteral(" WHERE DocRelacionado = ? LIMIT 18446744073709551615 LOCK IN SHARE MODE SKIP LOCKED) s) telvar_lineas");
        break;
    }
    return QStringLiteral(" RETURNING ") + ColumnasItems(QString()) + QStringLiteral(", (SELECT p.Referencia") + producto +
           QStringLiteral("Referencia, ") + lineas;
}

QString DocumentoMostrador::InsertLinea(bool retorno) const {
    const LecturaLineas lectura = LecturaDeLineas();
    if (!insertsLinea_ || insertsLinea_->tabla != Tablas.tablaItems || insertsLinea_->llave != Tablas.llaveItem ||
        insertsLinea_->lectura != lectura) {
        InsertsLinea t{Tablas.tablaItems, Tablas.llaveItem, lectura, QString(), QString()};
        const auto insert = [&](const QString& documento) {
            return QStringLiteral("INSERT INTO ") + NomDoc(Tablas.tablaItems) +
                   QStringLiteral(" (DocRelacionado, CodProducto, Cant, ValorUnit, DtoDir, IVA, Orden, ") + NomDoc(Tablas.llaveItem) +
                   QStringLiteral(") VALUES (") + documento + QStringLiteral(", ?, ?, ?, ?, ") + kTasaProducto + QStringLiteral(", ?, ?)");
        };
        t.sola = insert(QStringLiteral("?"));
        // The document's id in the variable asks the totals' procedure for the lines.
        t.conRetorno = (lectura == LecturaLineas::Totales ? insert(QStringLiteral("(@lineas_documento := ?)")) : t.sola) +
                       RetornoLineaNueva();
        insertsLinea_ = std::move(t);
    }
    return retorno ? insertsLinea_->conRetorno : insertsLinea_->sola;
}

DocumentoMostrador::LecturaLineas DocumentoMostrador::LecturaDeLineas() const {
    const QString t = Tablas.tablaItems.toLower();
    if (t != u"itemssalidas" && t != u"itemsentradas") return LecturaLineas::Derivada;
    const ado::ConnectionPtr cn = ed_->CN();
    if (sinTotalesLineas_.lock() != cn) return LecturaLineas::Totales;
    return sinFuncionLineas_.lock() == cn ? LecturaLineas::Derivada : LecturaLineas::Funcion;
}

std::optional<DocumentoMostrador::LineasDevueltas> DocumentoMostrador::LeerLineasDevueltas(std::string_view texto) {
    const std::size_t a = texto.find(';');
    const std::size_t b = a == std::string_view::npos ? a : texto.find(';', a + 1);
    if (b == std::string_view::npos) return std::nullopt;
    const auto llaves = engine::LlavesDetalle(texto.substr(b + 1));
    if (!llaves) return std::nullopt;
    LineasDevueltas d{*llaves, std::nullopt};
    const auto sub = Decimal::parse(texto.data(), int(a));
    const auto iva = Decimal::parse(texto.data() + a + 1, int(b - a - 1));
    if (sub && iva) d.totales = TotalesDe(Variant(*sub), Variant(*iva));
    return d;
}

QString DocumentoMostrador::SqlListaReabrir(double fecha) const {
    const QString llave = QStringLiteral("d.") + NomDoc(Tablas.llaveDoc);
    QString sql = QStringLiteral("SELECT ") + llave + QStringLiteral(" IDDOC, CONCAT(d.TipoDocumento, ': ', d.NumeroDoc) NumeroDoc, d.Fecha, ") +
                  NombreTerceroDoc(QStringLiteral("t")) + QStringLiteral(" Cliente, SUM(i.Cant * i.ValorUnit * (1-i.DtoDir))Total") + kSaltoDoc +
                  QStringLiteral("FROM ") + NomDoc(Tablas.tablaDoc) + QStringLiteral(" d JOIN terceros t ON d.CodTercero = t.IdTercero") + kSaltoDoc +
                  (ReabrirConLineas ? QStringLiteral("JOIN ") : QStringLiteral("LEFT JOIN ")) + NomDoc(Tablas.tablaItems) +
                  QStringLiteral(" i ON ") + llave + QStringLiteral(" = i.DocRelacionado") + kSaltoDoc +
                  QStringLiteral("WHERE d.TipoDocumento = ") + LitDoc(TipoDoc) + kSaltoDoc;
    // A header without salesperson is anyone's: its list is the rest of the condition.
    if (ConVendedor())
        sql += (ReabrirConLineas ? QStringLiteral("AND d.Vendedor = ") + LitDoc(IdVendedor) + u' '
                                 : QStringLiteral("AND (d.Vendedor = ") + LitDoc(IdVendedor) +
                                       QStringLiteral(" OR d.TipoDocumento IN ('FC', 'CO', 'EM')) ")) +
               kSaltoDoc;
    if (TipoDoc.toUpper() == u"CT")
        sql += QStringLiteral("AND NOT d.Sincronizado ");
    else
        sql += QStringLiteral("AND d.Fecha = ") + LitDoc(GeneralPRG::FechaSQL(fecha));
    // One row per document, lines or none.
    return sql + kSaltoDoc + QStringLiteral("GROUP BY ") + llave + QStringLiteral(" ORDER BY d.Orden");
}

QString DocumentoMostrador::PropuestaNumero(int sucursal) const {
    const QString ultimo = ed_->ObtenerDato(
        QStringLiteral("SELECT d.NumeroDoc FROM ") + NomDoc(Tablas.tablaDoc) +
            QStringLiteral(" d JOIN puestos p ON d.Puesto = p.IdPuesto WHERE d.TipoDocumento = ") + LitDoc(TipoDoc) +
            QStringLiteral(" AND p.Sucursal = ") + QString::number(sucursal) + QStringLiteral(" ORDER BY NumeroDoc + 0 DESC LIMIT 1;"),
        QString(), QString(), QStringLiteral("NumeroDoc"), QStringLiteral("'"), QString());
    if (ultimo == u"Error") return QString();
    return GeneralBD::IncrementarCodigo(ultimo);
}

// ---------------------------------------------------------------------------------------------
// Resume and open document

ado::RecordsetPtr DocumentoMostrador::Reanudable(const RegistroReanudar& r, double fecha) const {
    if (r.tipoDoc != TipoDoc || r.modo != u"EDICION" || r.idDoc.isEmpty()) return nullptr;
    if (Tablas.tablaDoc.isEmpty()) return nullptr;
    ado::RecordsetPtr rs = ed_->OpenRS(SqlEncabezadoReanudar(r.idDoc, fecha));
    if (!rs || rs->RecordCount() < 1) return nullptr;
    rs->MoveFirst();
    return rs;
}

void DocumentoMostrador::Tomar(const ado::RecordsetPtr& rsDoc, const QString& id) {
    lineaNueva_ = nullptr;
    RsDoc = rsDoc;
    IdDocumento = id;
    if (!rsDoc || rsDoc->RecordCount() < 1) return;
    NombreCliente = (*rsDoc)[QStringLiteral("NombreClt")].Value().toText();
    PuestoDoc = int((*rsDoc)[QStringLiteral("Puesto")].Value().cDbl());
}

bool DocumentoMostrador::AbrirItems() {
    lineaNueva_ = nullptr;
    // Not read-only, so that a line read again can be taken in (AbrirItems(llave)); its columns
    // come from two tables, so nothing is ever written back through it.
    RsItems = ed_->OpenRS(SqlItems(IdDocumento), ado::adLockOptimistic);
    if (RsItems && RsItems->RecordCount() > 0) RsItems->MoveLast();
    return RsItems != nullptr;
}

void DocumentoMostrador::PrepararLineas() {
    if (RsItems || Tablas.tablaItems.isEmpty() || !IdDocumento.isEmpty()) return;
    // No row: only the columns, which a new document's lines start from.
    RsItems = ed_->OpenRS(SelectItems() + DesdeItems(QStringLiteral("NULL")), ado::adLockOptimistic);
}

bool DocumentoMostrador::AbrirItemsNuevo() {
    if (!RsItems || RsItems->State() != ado::adStateOpen || !RsItems->ActiveConnection() ||
        !RsItems->Source().contains(NomDoc(Tablas.tablaItems)))
        return AbrirItems();
    lineaNueva_ = nullptr;
    RsItems = RsItems->emptyLike(SqlItems(IdDocumento));
    return true;
}

bool DocumentoMostrador::AbrirItems(const QString& llave, std::optional<Totales>* totales) {
    if (totales) totales->reset();
    // The line just added came back from its INSERT with its document's keys and totals.
    ado::RecordsetPtr nueva = std::exchange(lineaNueva_, nullptr);
    const QString llaveNueva = std::exchange(llaveNueva_, QString());
    if (nueva && llave == llaveNueva && RsItems && RsItems->State() == ado::adStateOpen &&
        nueva->Fields().Count() == RsItems->Fields().Count() + 1) {
        const auto texto = nueva->textBytesAt(0, RsItems->Fields().Count());
        const auto lineas = texto ? LeerLineasDevueltas(*texto) : std::nullopt;
        if (lineas && ado::MergeRows(*RsItems, {llave}, *nueva, Tablas.llaveItem, lineas->llaves, 1)) {
            if (RsItems->RecordCount() > 0) RsItems->MoveLast();
            if (totales) *totales = lineas->totales;
            return true;
        }
    }
    // Reading every line again after each one grows with the document; the line and the keys'
    // order cost one row and one value.
    if (RsItems && RsItems->State() == ado::adStateOpen) {
        const int campos = RsItems->Fields().Count();
        const ado::RecordsetPtr leido =
            ed_->AbrirPreparada(SqlLineaItems(campos), {ParDoc(Variant(IdDocumento)), ParDoc(Variant(llave)), ParDoc(Variant(IdDocumento))});
        if (leido && leido->Fields().Count() == campos + 1 && leido->viewCount() >= 1) {
            const long long propias = leido->viewCount() - 1;
            const auto texto = leido->textBytesAt(propias, campos);
            const auto orden = texto ? engine::LlavesDetalle(*texto) : std::nullopt;
            if (orden && ado::MergeRows(*RsItems, {llave}, *leido, Tablas.llaveItem, *orden, propias)) {
                if (RsItems->RecordCount() > 0) RsItems->MoveLast();
                return true;
            }
        }
    }
    return AbrirItems();
}

// ---------------------------------------------------------------------------------------------
// New header

namespace {

// Whether a row of the table holds the key, read on the connection given; nullopt when it
// cannot be read.
std::optional<bool> Existe(dbaccess::TsrADO& ed, const QString& tabla, const QString& campo, const QString& valor) {
    const QString n = ed.ObtenerDato(tabla, campo, valor, QStringLiteral("COUNT(*)"), QStringLiteral("'"), QStringLiteral("Error"));
    if (n.compare(QStringLiteral("Error"), Qt::CaseInsensitive) == 0) return std::nullopt;
    return n.toInt() > 0;
}

}  // namespace

QString DocumentoMostrador::Mensaje(ResultadoNuevoDoc r) {
    switch (r) {
    case ResultadoNuevoDoc::Creado: return QString();
    case ResultadoNuevoDoc::SinTransaccion: return QStringLiteral("No se pudo iniciar una transaccion, el pedido no se generó");
    case ResultadoNuevoDoc::SinId:
    case ResultadoNuevoDoc::SinCommit: return QStringLiteral("La operacion se canceló");
    case ResultadoNuevoDoc::SinNumero: return QStringLiteral("No se pudo numerar el documento, la operacion se canceló");
    case ResultadoNuevoDoc::SinInsertar: return QStringLiteral("No se pudo generar el documento");
    case ResultadoNuevoDoc::MesCerrado: return QStringLiteral("Este mes está cerrado, no es posible crear nuevos documentos con esta fecha.");
    case ResultadoNuevoDoc::SinComprobar:
        return QStringLiteral("Se perdió la conexión con el servidor al confirmar el documento y no se pudo comprobar si "
                              "quedó guardado; consulte los documentos abiertos antes de generarlo otra vez");
    }
    return QString();
}

ResultadoNuevoDoc DocumentoMostrador::Crear(const DatosNuevoDoc& d, dbaccess::TsrFuente& fuente, QString* detalle) {
    dbaccess::TsrADO& ed = *ed_;
    encabezadoNuevo_ = nullptr;
    auto fallo = [&](ResultadoNuevoDoc r, const QString& texto = QString()) {
        if (detalle) *detalle = texto.isEmpty() ? ed.LastErrorDesc() : texto;
        return r;
    };
    // The id's number is drawn and committed before the transaction, so no other creation can
    // ever hold it: after a lost COMMIT the header under that id can only be this one (a number
    // a rollback gave back would name another workstation's document). A failed creation leaves
    // a gap in the ids only; the document's own numbers are still taken inside the transaction.
    // The same statement reads the month first (a closed one raises nothing) and takes the
    // lines' first order numbers.
    const bool libre = !ed.TransaccionIniciada();
    int registro = 0;
    qint64 ultimaOrden = -1;
    const int bloque = Tablas.tablaItems.isEmpty() ? 0 : kPrimerBloque;
    const bool manual = fuente.ConsecutivoManual();
    // The numbers the last header's routine took for this one: the month is the header's guard's
    // to refuse, and a refusal makes the document as if they had never been taken.
    const std::optional<NumerosSiguientes> previos = std::exchange(siguientes_, std::nullopt);
    const bool tomadosAntes = libre && previos && previos->cn.lock() == ed.CN() && !(manual && d.numeroManual.trimmed().isEmpty());
    if (tomadosAntes) {
        registro = int(previos->registro);
        if (bloque > 0) ultimaOrden = previos->ultimaOrden;
    } else if (libre) {
        QString error, cerrado;
        const std::optional<NumerosSiguientes> tomados = TomarPrimeros(d.mes, &error, &cerrado);
        if (!cerrado.isEmpty()) {
            QString codigo, palabras;
            ed.DependenciaMes(Tablas.tablaDoc, d.mes, codigo, &palabras);
            return fallo(ResultadoNuevoDoc::MesCerrado, palabras.isEmpty() ? Mensaje(ResultadoNuevoDoc::MesCerrado) : palabras);
        }
        if (!tomados) return fallo(ResultadoNuevoDoc::SinId, error);
        registro = int(tomados->registro);
        ultimaOrden = tomados->ultimaOrden;
    } else {
        QString codigo, cerrado;
        if (ed.DependenciaMes(Tablas.tablaDoc, d.mes, codigo, &cerrado)) return fallo(ResultadoNuevoDoc::MesCerrado, cerrado);
    }
    const QString id = dbaccess::FormatoNumeracion::IdRegistro(d.prefijo, registro);
    ado::RecordsetPtr encabezado;
    // The open document stays open until a new one is made; a failed one is never named.
    const auto creado = [&] {
        IdDocumento = id;
        PuestoDoc = d.bodega;
        if (encabezado && encabezado->RecordCount() == 1) {
            // Whoever opens its source again reads the header, never writes it again.
            encabezado->setSourceText(SqlEncabezado(id));
            encabezado->MoveFirst();
            encabezadoNuevo_ = encabezado;
        }
        reservaDoc_ = ultimaOrden > 0 ? id : QString();
        ordenSiguiente_ = ultimaOrden - bloque + 1;
        ordenUltimo_ = ultimaOrden;
        bloque_ = kPrimerBloque;
        return ResultadoNuevoDoc::Creado;
    };
    if (libre && !(manual && d.numeroManual.trimmed().isEmpty())) {
        const std::optional<ResultadoNuevoDoc> r = CrearEnBloque(d, fuente, id, registro, encabezado, detalle);
        if (r == ResultadoNuevoDoc::Creado) return creado();
        // Refused, they are a gap and the document is made as before; lost, the header may be
        // there under them.
        if (tomadosAntes && r != ResultadoNuevoDoc::SinCommit && r != ResultadoNuevoDoc::SinComprobar) {
            siguientes_.reset();
            return Crear(d, fuente, detalle);
        }
        if (r) return *r;
    }

    if (!ed.BEGIN()) return ResultadoNuevoDoc::SinTransaccion;
    bool abierta = true;
    auto deshacer = qScopeGuard([&] {
        if (abierta) ed.ROLLBACK();
    });

    // The registry row carries the document's number and the header's order in its RETURNING:
    // one round trip inside the transaction.
    const dbaccess::TsrADO::SentenciaLigada registroDoc = ed.NuevoDocLigado(id, Tablas.tablaDoc, registro, d.cliente);
    QString numero;
    std::vector<dbaccess::TsrADO::PedidoNumero> pedidos;
    if (manual) {
        numero = d.numeroManual.trimmed();
        if (numero.isEmpty()) return fallo(ResultadoNuevoDoc::SinNumero, QStringLiteral("Falta el número del documento"));
    } else {
        QString msg;
        fuente.ConfigConsec(d.caja, d.sucursal, &msg);
        pedidos.push_back({QString(), 1, &fuente, d.sucursal});
    }
    pedidos.push_back({Tablas.tablaDoc});
    QString error;
    const std::vector<dbaccess::TsrADO::NumeroTomado> tomados = ed.TomarNumeros(pedidos, &error, nullptr, nullptr, &registroDoc);
    if (tomados.size() != pedidos.size()) return fallo(ResultadoNuevoDoc::SinNumero, error);
    if (!manual) numero = tomados.front().texto;

    // The header answers what the window reads of it (RETURNING), one round trip less than
    // reading it after the COMMIT.
    QList<ado::ParamValue> valores{ParDoc(id), ParDoc(TipoDoc), ParDoc(numero), ParDoc(Variant::fromDate(d.fecha))};
    if (ConVendedor()) valores << ParDoc(IdVendedor);
    valores << ParDoc(d.formaPago) << ParDoc(d.mes) << ParDoc(d.bodega) << ParDoc(d.cliente)
            << ParDoc(Variant(int(tomados.back().valor))) << ParDoc(QStringLiteral("PROCESO"));
    const QStringList marcas(valores.size(), QStringLiteral("?"));
    const QString sql = InsertEncabezadoDe(*this) + marcas.join(QStringLiteral(", ")) + QStringLiteral(") RETURNING ") +
                        ColumnasEncabezadoNuevo(NomDoc(Tablas.tablaDoc), NomDoc(Tablas.llaveDoc));
    try {
        encabezado = ed.CN()->OpenPrepared(sql, valores);
    } catch (const std::exception& e) {
        return fallo(ResultadoNuevoDoc::SinInsertar, QString::fromUtf8(e.what()));
    }
    abierta = false;
    // A COMMIT lost with the connection may have got there: the header on the server says.
    const auto fin = ed.COMMITComprobado([&](dbaccess::TsrADO& otra) { return Existe(otra, Tablas.tablaDoc, Tablas.llaveDoc, id); });
    if (!fin.guardado)
        return fallo(fin.comprobada ? ResultadoNuevoDoc::SinCommit : ResultadoNuevoDoc::SinComprobar, fin.error);
    return creado();
}

std::optional<DocumentoMostrador::NumerosSiguientes> DocumentoMostrador::TomarPrimeros(const QString& mes, QString* error,
                                                                                         QString* cerrado) {
    const int bloque = Tablas.tablaItems.isEmpty() ? 0 : kPrimerBloque;
    std::vector<dbaccess::TsrADO::PedidoNumero> pedidos{{QStringLiteral("documentos")}};
    if (bloque > 0) pedidos.push_back({Tablas.tablaItems, bloque});
    // The month's mark alone: its words are read only for a closed one.
    const std::optional<dbaccess::TsrADO::SentenciaLigada> impedimento = dbaccess::TsrADO::ImpedimentoMes(Tablas.tablaDoc, mes, true);
    const auto tomados = ed_->TomarNumeros(pedidos, error, impedimento ? &*impedimento : nullptr, cerrado);
    if ((cerrado && !cerrado->isEmpty()) || tomados.size() != pedidos.size() || tomados.front().valor < 1) return std::nullopt;
    return NumerosSiguientes{ed_->CN(), tomados.front().valor, bloque > 0 ? tomados.back().valor : -1};
}

void DocumentoMostrador::TomarAntes(const QString& mes) {
    if (siguientes_ || !IdDocumento.isEmpty() || Tablas.tablaDoc.isEmpty() || ed_->TransaccionIniciada()) return;
    QString cerrado;
    siguientes_ = TomarPrimeros(mes, nullptr, &cerrado);
}

void DocumentoMostrador::TomarSiguientes(ado::RecordsetPtr& encabezado) {
    // The routine's header row ends with the next document's two numbers: kept, and the header
    // is the row without them.
    if (!encabezado || encabezado->RecordCount() != 1) return;
    const int campos = encabezado->Fields().Count();
    if (campos < 3 || encabezado->Fields()[campos - 2].Name() != u"telvar_siguiente") return;
    encabezado->MoveFirst();
    const Variant registro = encabezado->Fields()[campos - 2].Value(), orden = encabezado->Fields()[campos - 1].Value();
    // Its source is the header's read, which Crear gives it once the header is taken.
    encabezado = encabezado->part(0, campos - 2, {0}, QString());
    if (registro.isNull() || registro.cLngLng() < 1) return;
    siguientes_ = NumerosSiguientes{ed_->CN(), registro.cLngLng(), orden.isNull() ? -1 : orden.cLngLng()};
}

std::optional<ResultadoNuevoDoc> DocumentoMostrador::CrearEnBloque(const DatosNuevoDoc& d, dbaccess::TsrFuente& fuente,
                                                                   const QString& id, int registro,
                                                                   ado::RecordsetPtr& encabezado, QString* detalle) {
    dbaccess::TsrADO& ed = *ed_;
    const bool manual = fuente.ConsecutivoManual();
    const auto existe = [&](dbaccess::TsrADO& otra) { return Existe(otra, Tablas.tablaDoc, Tablas.llaveDoc, id); };
    const auto correr = [&](const QString& sql, const QList<ado::ParamValue>& valores) -> std::optional<ResultadoNuevoDoc> {
        ado::RecordsetPtr filas;
        const auto fin = ed.EjecutarComprobado(sql, valores, existe, &filas);
        if (fin.guardado) {
            encabezado = filas;
            return ResultadoNuevoDoc::Creado;
        }
        // Lost and not there (or not asked): as a lost COMMIT, never made again on a guess.
        if (fin.perdida) {
            if (detalle) *detalle = fin.error;
            return fin.comprobada ? ResultadoNuevoDoc::SinCommit : ResultadoNuevoDoc::SinComprobar;
        }
        if (ed.LastNativeError() == forms::kAvisoBloque) {
            if (detalle) *detalle = ed.LastErrorDesc();
            return ResultadoNuevoDoc::SinNumero;
        }
        // A routine missing or not granted (a company the upgrade has not reached): nothing ran.
        if (ed.RutinaNegada()) return std::nullopt;
        // Only the read after the COMMIT fails with the header saved; anything else was undone whole
        // and the steps meet it again at its own statement.
        if (existe(ed).value_or(false)) return ResultadoNuevoDoc::Creado;
        return std::nullopt;
    };
    // The server's own routine first: the block below costs it the parse of every statement.
    const bool salida = Tablas.tablaDoc.compare(QLatin1String("documentossalida"), Qt::CaseInsensitive) == 0 &&
                        Tablas.llaveDoc.compare(QLatin1String("IdDocSal"), Qt::CaseInsensitive) == 0;
    const bool entrada = Tablas.tablaDoc.compare(QLatin1String("documentosentrada"), Qt::CaseInsensitive) == 0 &&
                         Tablas.llaveDoc.compare(QLatin1String("IdDocEnt"), Qt::CaseInsensitive) == 0;
    if ((salida || entrada) && sinProcedimiento_.lock() != ed.CN()) {
        QString msg;
        if (!manual) fuente.ConfigConsec(d.caja, d.sucursal, &msg);
        const std::optional<dbaccess::TsrADO::ArgumentosComprobante> toma =
            manual ? std::nullopt : ed.TomaComprobanteArgumentos(fuente, d.sucursal);
        if (manual || toma) {
            const Variant nulo = Variant::null();
            const auto entero = [](qint64 n) { return Variant(static_cast<long long>(n)); };
            const dbaccess::FormatoNumeracion::Partes partes = dbaccess::FormatoNumeracion::PartesNumero(fuente.Prefijo(), fuente.Formato());
            const QList<ado::ParamValue> valores{
                ParDoc(Variant(id)),
                ParDoc(entero(registro)),
                ParDoc(Variant(d.cliente)),
                ParDoc(Variant(ed.TsrUsuario())),
                ParDoc(Variant(TipoDoc)),
                ParDoc(toma ? Variant(toma->tipo) : nulo),
                ParDoc(entero(toma ? toma->sucursal : 0)),
                ParDoc(entero(toma ? toma->resolucion : 0)),
                ParDoc(manual ? Variant(d.numeroManual.trimmed()) : nulo),
                ParDoc(Variant(partes.antes)),
                ParDoc(partes.ceros ? entero(*partes.ceros) : nulo),
                ParDoc(Variant(partes.despues)),
                ParDoc(Variant(GeneralPRG::FechaSQL(d.fecha))),
                ParDoc(Variant(IdVendedor)),
                ParDoc(entero(d.formaPago)),
                ParDoc(Variant(d.mes)),
                ParDoc(entero(d.bodega)),
                ParDoc(Variant(QStringLiteral("PROCESO"))),
                ParDoc(Tablas.tablaItems.isEmpty() ? nulo : Variant(Tablas.tablaItems)),
                ParDoc(entero(Tablas.tablaItems.isEmpty() ? 0 : kPrimerBloque))};
            // Kept prepared, its values bound: the server parses the call once for the connection,
            // not at every document. The table stays in the text: each table's call answers its
            // own columns, and so is a statement of its own.
            const QString sql = QStringLiteral("CALL sp_nuevo_encabezado_siguiente(") +
                                LitDoc(salida ? QStringLiteral("documentossalida") : QStringLiteral("documentosentrada")) +
                                QStringLiteral(", ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
            const std::optional<ResultadoNuevoDoc> r = correr(sql, valores);
            if (r == ResultadoNuevoDoc::Creado) TomarSiguientes(encabezado);
            if (r || !ed.RutinaNegada()) return r;
            sinProcedimiento_ = ed.CN();
        }
    }

    forms::BloqueGuardado bloque;
    bloque.registro = ed.SentenciaNuevoDoc(id, Tablas.tablaDoc, registro, d.cliente);
    if (!manual) {
        QString msg;
        fuente.ConfigConsec(d.caja, d.sucursal, &msg);
        const std::optional<QString> toma = ed.TomaComprobanteEscrita(fuente, d.sucursal, nullptr, &bloque.sinNumero);
        if (!toma) return std::nullopt;
        bloque.toma = *toma;
        bloque.texto = [&](const QString& valor) {
            return dbaccess::FormatoNumeracion::NumeroDocumentoSql(fuente.Prefijo(), valor, fuente.Formato());
        };
    }
    // The header's order is taken right after the type's number, as the steps take them.
    forms::BloqueGuardado::Toma orden{QStringLiteral("telvar_orden"), QString(), QString()};
    const std::optional<QString> tomaOrden = ed.TomaConsecutivoEscrita(Tablas.tablaDoc, 1, &orden.sinValor);
    if (!tomaOrden) return std::nullopt;
    orden.expresion = *tomaOrden;
    bloque.tomas.push_back(orden);
    bloque.respuesta = QStringLiteral("SELECT ") + ColumnasEncabezadoNuevo(QStringLiteral("d"), NomDoc(Tablas.llaveDoc)) + kSaltoDoc +
                       QStringLiteral("FROM ") + NomDoc(Tablas.tablaDoc) + QStringLiteral(" d") + kSaltoDoc + QStringLiteral("WHERE d.") +
                       NomDoc(Tablas.llaveDoc) + QStringLiteral(" = ") + LitDoc(id);
    scripts::cScriptSQL lista;
    scripts::cSentenciaPtr cabecera =
        lista.Add(InsertEncabezadoDe(*this) + LitDoc(id) + QStringLiteral(", ") + LitDoc(TipoDoc) + QStringLiteral(", ") +
                  (manual ? LitDoc(d.numeroManual.trimmed()) : QStringLiteral("{NUMDOC}")) + QStringLiteral(", ") +
                  LitDoc(GeneralPRG::FechaSQL(d.fecha)) + QStringLiteral(", ") +
                  (ConVendedor() ? LitDoc(IdVendedor) + QStringLiteral(", ") : QString()) +
                  QString::number(d.formaPago) + QStringLiteral(", ") + LitDoc(d.mes) + QStringLiteral(", ") + QString::number(d.bodega) +
                  QStringLiteral(", ") + LitDoc(d.cliente) + QStringLiteral(", telvar_orden, 'PROCESO')"));
    if (!manual) cabecera->setParametros(QStringLiteral("NUMDOC|1"));
    const std::optional<QString> sql = bloque.Componer(lista, {}, QStringLiteral("NUMDOC"));
    if (!sql) return std::nullopt;
    return correr(*sql, {});
}

// ---------------------------------------------------------------------------------------------
// Lines

bool DocumentoMostrador::AgregarLinea(const LineaMostrador& l, QString* detalle, QString* llaveNueva) {
    dbaccess::TsrADO& ed = *ed_;
    lineaNueva_ = nullptr;
    const auto fallo = [&](const QString& texto) {
        if (detalle) *detalle = texto;
        return false;
    };
    // A line is one INSERT, whole or absent by itself. Its order comes from the document's
    // reserve, numbers taken and committed by themselves, as a header's registry number is: a
    // raise holds the counter's row for that one statement (every workstation's lines wait on
    // it), and a line refused after it leaves a gap in the order numbers only. The key known, a
    // lost answer is asked of the server.
    if (IdDocumento.isEmpty() || ed.TransaccionIniciada()) return false;
    if (reservaDoc_ != IdDocumento || ordenSiguiente_ > ordenUltimo_) {
        // A document reopened starts with the first block again.
        const int cuantos = reservaDoc_ == IdDocumento ? std::min(2 * bloque_, kBloqueMaximo) : kPrimerBloque;
        const int ultima = ed.TablaConsec(Tablas.tablaItems, cuantos);
        if (ultima < 1) return fallo(ed.LastErrorDesc());
        reservaDoc_ = IdDocumento;
        ordenSiguiente_ = qint64(ultima) - cuantos + 1;
        ordenUltimo_ = ultima;
        bloque_ = cuantos;
    }
    // Never used twice, whatever the INSERT answers.
    const qint64 orden = ordenSiguiente_++;
    const QString llave = IdDocumento + u'-' + QString::number(orden);
    const QString codigo = l.codigo.trimmed();
    QList<ado::ParamValue> valores{ParDoc(IdDocumento), ParDoc(codigo), ParDoc(l.cant), ParDoc(l.valorUnit),
                                   ParDoc(l.dto),       ParDoc(codigo), ParDoc(orden),  ParDoc(llave)};
    // With the lines open, the INSERT answers the line as they read it, the lines' keys in their
    // order and the totals: one round trip. The line is saved whatever it answers (AbrirItems
    // then reads the lines itself).
    const bool leer = RsItems && RsItems->State() == ado::adStateOpen;
    ado::RecordsetPtr leida;
    const LecturaLineas lectura = LecturaDeLineas();
    if (leer) valores << ParDoc(codigo);
    if (leer && lectura != LecturaLineas::Totales) valores << ParDoc(IdDocumento);
    const auto existe = [&](dbaccess::TsrADO& otra) { return Existe(otra, Tablas.tablaItems, Tablas.llaveItem, llave); };
    auto fin = ed.EjecutarComprobado(InsertLinea(leer), valores, existe, leer ? &leida : nullptr);
    // A company the upgrade has not reached yet, or an account that may not run the function:
    // refused before anything was written, the line goes with the lines read in the statement.
    if (leer && lectura == LecturaLineas::Funcion && !fin.guardado && !fin.perdida && ed.RutinaNegada()) {
        sinFuncionLineas_ = ed.CN();
        fin = ed.EjecutarComprobado(InsertLinea(true), valores, existe, &leida);
    }
    if (!fin.guardado)
        return fallo(fin.comprobada ? fin.error
                                    : QStringLiteral("Se perdió la conexión con el servidor al guardar la línea y no se pudo "
                                                     "comprobar si quedó guardada"));
    if (llaveNueva) *llaveNueva = llave;
    llaveNueva_ = llave;
    if (leer && leida && leida->Fields().Count() == RsItems->Fields().Count() + 1 && leida->viewCount() == 1) {
        lineaNueva_ = leida;
        // A line above this one (the document open on another workstation too): the next
        // line takes a block above it, so the document's lines go on increasing.
        const auto texto = leida->textBytesAt(0, RsItems->Fields().Count());
        const auto lineas = texto ? LeerLineasDevueltas(*texto) : std::nullopt;
        if (lineas && !lineas->llaves.empty() && lineas->llaves.back() != llave.toStdString()) reservaDoc_.clear();
        // The totals' procedure gave nothing (AbrirItems reads the lines this once): the
        // connection's next lines ask the function.
        if (!lineas && lectura == LecturaLineas::Totales) sinTotalesLineas_ = ed.CN();
    }
    return true;
}

bool DocumentoMostrador::CambiarLinea(const QString& llave, const LineaMostrador& l, QString* detalle) {
    const QString sql = QStringLiteral("UPDATE ") + NomDoc(Tablas.tablaItems) +
                        QStringLiteral(" SET CodProducto = ?, Cant = ?, ValorUnit = ?, DtoDir = ?, IVA = ") + kTasaProducto +
                        QStringLiteral(" WHERE ") + NomDoc(Tablas.llaveItem) + QStringLiteral(" = ?");
    const QString codigo = l.codigo.trimmed();
    try {
        ed_->CN()->executePrepared(sql, {ParDoc(codigo), ParDoc(l.cant), ParDoc(l.valorUnit), ParDoc(l.dto), ParDoc(codigo), ParDoc(llave)});
    } catch (const std::exception& e) {
        if (detalle) *detalle = QString::fromUtf8(e.what());
        return false;
    }
    return true;
}

bool DocumentoMostrador::CambiarDeclaracion(const QString& llave, const QString& declaracion, QString* detalle) {
    const QString sql = QStringLiteral("UPDATE ") + NomDoc(Tablas.tablaItems) + QStringLiteral(" SET DeclaracionImp = ? WHERE ") +
                        NomDoc(Tablas.llaveItem) + QStringLiteral(" = ?");
    try {
        ed_->CN()->executePrepared(sql, {ParDoc(declaracion), ParDoc(llave)});
    } catch (const std::exception& e) {
        if (detalle) *detalle = QString::fromUtf8(e.what());
        return false;
    }
    return true;
}

QString DocumentoMostrador::SumaItems(bool iva) const {
    const QString neto = Tablas.tablaItems.compare(QLatin1String("itemssalidas"), Qt::CaseInsensitive) == 0
                             ? QStringLiteral("ROUND(Cant * ValorUnit * (1 - DtoDir), 2)")
                             : QStringLiteral("Cant * ValorUnit * (1 - DtoDir)");
    return QStringLiteral("ROUND(SUM(") + neto + (iva ? QStringLiteral(" * IVA") : QString()) + QStringLiteral("), 2)");
}

DocumentoMostrador::Totales DocumentoMostrador::TotalesDe(const Variant& subTotal, const Variant& iva) {
    const auto moneda = [](const Variant& v) { return v.isNull() ? Currency() : Currency::fromDecimal(v.cDec()); };
    Totales t;
    t.subTotal = moneda(subTotal);
    t.iva = moneda(iva);
    t.total = t.subTotal + t.iva;
    return t;
}

DocumentoMostrador::Totales DocumentoMostrador::TotalesDoc(bool* error) const {
    if (error) *error = false;
    if (IdDocumento.isEmpty() || Tablas.tablaItems.isEmpty()) return {};
    // Kept prepared, only the id is sent. Rounded as the header's totals.
    ado::RecordsetPtr rs = ed_->AbrirPreparada(QStringLiteral("SELECT ") + SumaItems(false) + QStringLiteral(", ") + SumaItems(true) +
                                                   QStringLiteral(" FROM ") + NomDoc(Tablas.tablaItems) +
                                                   QStringLiteral(" WHERE DocRelacionado = ?"),
                                               {ParDoc(Variant(IdDocumento))});
    if (!rs) {
        if (error) *error = true;
        return {};
    }
    if (rs->RecordCount() < 1) return {};
    rs->MoveFirst();
    return TotalesDe((*rs)[0].Value(), (*rs)[1].Value());
}

} // namespace telvar::sales
