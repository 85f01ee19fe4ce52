// The open receivables carried into the new year: each open journal line of the accounts that keep
// detailed opening balances goes, under its own id, into its branch's opening voucher, so that
// payments of the new year still cross the old documents. An optional first step marks the fully
// paid documents, and the lines that pay them, as crossed in the current year.
#include <QCoreApplication>
#include <QHash>
#include <QStringList>
#include <vector>

#include "Ask.h"
#include "Decimal.h"
#include "Field.h"
#include "Fields.h"
#include "GeneralPRG.h"
#include "SesionPrg.h"
#include "SqlText.h"
#include "TraductorErrores.h"
#include "TsrADO.h"
#include "TsrFuente.h"
#include "VbDate.h"
#include "cCrearBD.h"

namespace telvar::schema {

using dbaccess::TsrADO;

namespace {

const QString kCrLfCartera = QStringLiteral("\r\n");
// The same text is written into each new header and searched for to recognise an earlier run's
// voucher, so changing it would leave openings already made unrecognised. It goes between single
// quotes in the SQL without escaping and must hold no quote itself.
const QString kConceptoCartera = QStringLiteral("Saldos Iniciales de Cartera");
// The carried lines keep their own ids; the accounting opening's own lines are their voucher's
// id and order, which a receivables run never marks nor deletes.
const QString kSoloCartera = QStringLiteral(" AND Asiento <> CONCAT(CodTransaccion, '-', Orden)");

QString TextoCartera(ado::Recordset& rs, const char* campo) { return rs[campo].Value().toText(); }

// A quoted text, or the SQL null.
QString TextoONulo(const Variant& v) { return v.isNull() ? QStringLiteral("NULL") : ado::sqlLiteral(v.toText()); }

// Money with four decimals and "." as the server writes it.
QString Importe(const Variant& v) {
    // Null and empty amounts become zero, so the statement gets a number in every money column;
    // 1234.56789 is rounded to 1234.5679.
    const Decimal d = v.isNull() || v.isEmpty() ? Decimal::fromInt(0) : v.cDec();
    return d.round(4).toString();
}

// Flags are stored as -1 or 0, but any nonzero number counts as set; null and empty count as not
// set.
bool Verdadero(const Variant& v) { return !v.isNull() && !v.isEmpty() && v.cLngLng() != 0; }

// The voucher that holds a line id in the new year.
struct UsoAsiento {
    // The holder's id, voucher type and description, just what is needed to decide whether a line
    // already in the new year may be overwritten.
    QString transaccion, tipo, concepto;
};

// The grouping of the receivables documents with their payments, one row per document.
const char* const kCarteraAgrupada =
    "SELECT Cuenta, Tercero, IdCartera, SUM(Valor) AS Valor, SUM(Debito) AS Debitos, SUM(Credito) AS Creditos, "
    "SUM(IF(Naturaleza = 'DEBITO', Valor + Debito - Credito, Valor - Debito + Credito)) AS Saldo, MAX(Plazo) AS Plazo, "
    "MIN(Llave) AS Llave FROM cartera_doc GROUP BY Cuenta, Tercero, IdCartera ORDER BY Cuenta, Tercero, MIN(Fecha), IdCartera";

// The open lines of one branch in the origin, by the server variable @SUCURSAL.
const char* const kLineasCartera =
    "SELECT d.Cuenta, d.Tercero, d.Asiento, "
    "IF(t.TipoComprobante = 'IN', d.Concepto, CONCAT(t.TipoComprobante, ': ', t.NumeroComp, "
    "IF(d.EsPrincipal, '', CONCAT(' => ', d.Concepto)))) AS Detalle, "
    "DATE(IF(t.TipoComprobante = 'IN', d.Fecha, t.Fecha)) AS Fecha, "
    "d.Debito, d.Credito, d.Cambio, d.CruzarCon, d.Plazo, d.Cruzado, d.EsPrincipal\r\n"
    "FROM diario d JOIN transacciones t ON t.IdTransaccion = d.CodTransaccion JOIN puc p ON p.Codigo = d.Cuenta "
    "JOIN subcuentas s ON s.IdSubCuenta = LEFT(d.Cuenta, 6)\r\n"
    "WHERE IFNULL(s.ManejaSaldosIniciales, 0) <> 0 AND t.Sucursal = @SUCURSAL AND IFNULL(d.Cruzado, 0) <> -1 "
    "ORDER BY t.Fecha, d.Asiento";

}  // namespace

// Saldo follows the nature of the document: for a DEBITO one it is Valor + Debito - Credito, so
// 1000 with credits of 1000 gives 0 and with credits of 400 gives 600. For the other nature the
// signs of the payments are reversed.
QString cCrearBD::SqlCarteraAgrupada() { return QString::fromLatin1(kCarteraAgrupada); }

// A line counts when the subaccount formed by the first six characters of its account keeps
// opening balances and it is not marked crossed. A line taken from an IN voucher keeps its own
// description and date; another gets its voucher's date and a description such as "XX: 120 =>
// text". So a document carried through several closings keeps its first date and does not pile up
// prefixes.
QString cCrearBD::SqlLineasCartera() { return QString::fromLatin1(kLineasCartera); }

// Wrapping the line query itself makes the total cover exactly the lines that would be carried; a
// filter changed there changes both. Debits of 1500 and credits of 400 give 1100, and a branch
// without open lines gives 0 instead of null. @SUCURSAL has to be set on the same connection
// beforehand.
QString cCrearBD::SqlCarteraPendiente() {
    return QStringLiteral("SELECT IFNULL(SUM(x.Debito), 0) - IFNULL(SUM(x.Credito), 0) FROM (") + SqlLineasCartera() +
           QStringLiteral(") x");
}

// The crossing step, all on the origin. The crossing table is made first (DDL commits on its
// own); the marks are reset and set again in one transaction, so that a stop leaves them as they
// were. False when the user chose to stop the closing.
bool cCrearBD::CruzarCartera() {
    const QString pregunta =
        QStringLiteral("Se recomienda marcar como Cruzados todos los documentos totalmente cancelados, ") + kCrLfCartera +
        QStringLiteral("Este proceso puede tomar bastante tiempo, pero es necesario hacerlo antes del cierre.") + kCrLfCartera +
        QStringLiteral("Si ya lo hizo en un intento de cierre anterior puede omitirlo ahora. ") + kCrLfCartera + kCrLfCartera +
        QStringLiteral("¿Desea Cruzar los documentos completamente cancelados?");
    // Declining is not a stop: the closing goes on with the marks the lines already have, for
    // instance those of an earlier attempt.
    if (Ask::msgBox(pregunta, vbYesNo, QStringLiteral("ADVERTENCIA...")) != vbYes) return true;
    TsrADO& ed = *ED_Origen;
    // Puts the cause of a failure before a common warning that paid documents will be carried too.
    // True means the user accepts that and the closing goes on.
    auto seguir = [](const QString& primera) {
        return Ask::msgBox(primera + kCrLfCartera +
                               QStringLiteral("Si continua pasara todo el Historial de Cartera incluyendo documentos cancelados "
                                              "con sus respectivos abonos. ") +
                               kCrLfCartera + QStringLiteral("¿Desea continuar de todas maneras...?"),
                           vbYesNo) == vbYes;
    };
    // Clears the mark on every journal line, not just the receivables, so that a document that is
    // no longer fully paid does not stay crossed and drop out of the carried lines. A failure is
    // noted and the step continues.
    auto reiniciar = [&] {
        if (!ed.ExecuteSQL(QStringLiteral("UPDATE diario SET Cruzado = 0;")))
            Anotar(QStringLiteral("No se Marcaron todos los Asientos SinCruzar"));
    };
    // A table left by an earlier run would make the CREATE below fail. The result is not looked at
    // because that CREATE reports the trouble anyway.
    ed.ExecuteSQL(QStringLiteral("DROP TABLE IF EXISTS asientoscruzados;"));
    // Keeps only the documents whose balance is exactly zero; one with 0.01 left is absent from
    // the table and its lines remain open.
    if (!ed.ExecuteSQL(QStringLiteral("CREATE TABLE asientoscruzados AS ") + kCrLfCartera + QStringLiteral("SELECT * FROM( ") +
                       SqlCarteraAgrupada() + QStringLiteral(") cv") + kCrLfCartera +
                       QStringLiteral("WHERE SALDO = 0;"))) {
        if (!seguir(QStringLiteral("No se pudo Crear la Tabla Temporal Para Cruzar los Documentos Cancelados"))) return false;
        // Without the table nothing can be marked, so going on means clearing the old marks, which
        // lets the whole history pass as the user was just told.
        if (ed.BEGIN()) {
            reiniciar();
            ed.COMMIT();
        }
        return true;
    }
    // Each third party's marks look their documents up here by id; without the index every line
    // scans the whole table. The marks are the same without it, only slower.
    ed.ExecuteSQL(QStringLiteral("ALTER TABLE asientoscruzados ADD INDEX (IdCartera);"));
    // The transaction opens only after the table and its index exist, since a DDL statement inside
    // it would commit the marks half way.
    if (!ed.BEGIN()) {
        Ask::msgBox(QStringLiteral("No se pudo iniciar el Cruce de Cartera: ") + ed.LastErrorDesc());
        return false;
    }
    reiniciar();
    auto terceros = ed.OpenRS(QStringLiteral("SELECT DISTINCTROW Tercero FROM asientoscruzados ORDER BY Tercero;"));
    if (!terceros) {
        const bool si = seguir(QStringLiteral("No se pudo Acceder a la Tabla Temporal Para Cruzar los Documentos Cancelados"));
        // Stopping brings back the marks from before the reset; going on commits the reset alone,
        // so all lines count as open.
        if (!si) ed.ROLLBACK();
        else if (!ed.COMMIT()) Anotar(QStringLiteral("No se Marcaron todos los Asientos SinCruzar"));
        return si;
    }
    const long long total = terceros->RecordCount();
    for (long long i = 1; !terceros->isEOF(); terceros->MoveNext(), ++i) {
        GeneralPRG::AvisoEstado(QStringLiteral("UPDATE diario ... Reg: ") + QString::number(i) + QStringLiteral(" de ") +
                                  QString::number(total));
        // Lets the window repaint and answer input while this long loop runs on the interface's
        // thread.
        QCoreApplication::processEvents();
        emit MsgStatus(QStringLiteral("Actualizando Cruce de Cartera Cancelada"));
        // Both sides are marked: the document, whose line id is IdCartera, and the lines that pay
        // it, whose CruzarCon is that id. If line A-1 is a paid document and B-7 crosses with A-1,
        // both get -1. The question is asked only when the statement fails; answering No undoes
        // the marks of the third parties already done.
        if (!ed.ExecuteSQL(QStringLiteral("UPDATE diario d, asientoscruzados c   SET d.Cruzado = -1  WHERE c.IdCartera IN "
                                          "(d.Asiento, d.CruzarCon) AND d.Tercero = ") +
                           ado::sqlLiteral(TextoCartera(*terceros, "Tercero"))) &&
            !seguir(QStringLiteral("Ocurrió un error Cruzando los Documentos Cancelados"))) {
            ed.ROLLBACK();
            return false;
        }
    }
    // The marks count only once committed; a failure here ends the closing, because the line query
    // would otherwise read marks that were not kept.
    if (!ed.COMMIT()) {
        Ask::msgBox(QStringLiteral("No se pudo confirmar el Cruce de Cartera: ") + ed.LastErrorDesc());
        return false;
    }
    return true;
}

bool cCrearBD::SaldosCartera() {
    // The crossing has to come first: the line query leaves out what is marked -1, so marks set
    // later would have no effect on what is carried.
    if (!CruzarCartera()) return false;
    TsrADO& ed = *ED_Destino;
    // The condition 1 = 1 is there so that the branch filter, which begins with AND or may be
    // empty, can simply be appended.
    auto sucursales = ED_Origen->OpenRS(QStringLiteral("SELECT * FROM sucursales WHERE 1 = 1") +
                                        SoloSucursalPropia(QStringLiteral("IdSucursal")) + QStringLiteral(" ORDER BY IdSucursal"));
    if (!sucursales) {
        Ask::msgBox(QStringLiteral("Ocurrio un error accediendo a la Tabla << sucursales >>"));
        return false;
    }
    dbaccess::TsrFuente tipoIN;
    // The IN type is prepared once, before the loop, and serves the numbering of every branch's
    // new header.
    PrepararTipo(tipoIN, QStringLiteral("IN"));
    const QString prefijo = Sesion().prefijo.toUpper();
    // Stands in for a missing line date: the first of January of the year being closed, so a new
    // year of 2025 gives 2024-01-01.
    const QString sinFecha = ado::sqlLiteral(QString::number(anoNuevo_.toInt() - 1) + QStringLiteral("-01-01"));

    for (; !sucursales->isEOF(); sucursales->MoveNext()) {
        const QString idSuc = QString::number((*sucursales)["IdSucursal"].Value().cLng());
        const QString vouchersDeLaSucursal = QStringLiteral("SELECT IdTransaccion FROM transacciones WHERE Sucursal = ") + idSuc +
                                             QStringLiteral(" AND TipoComprobante = 'IN'  AND Concepto = '") + kConceptoCartera +
                                             QStringLiteral("' ");
        auto previo = ed.OpenRS(QStringLiteral("SELECT IdTransaccion, TipoComprobante, NumeroComp") + kCrLfCartera +
                                QStringLiteral("FROM transacciones WHERE Sucursal = ") + idSuc +
                                QStringLiteral(" AND TipoComprobante = 'IN' AND Concepto = '") + kConceptoCartera +
                                QStringLiteral("'"));
        // Not knowing whether an opening exists is reason to stop, since going on could create a
        // second voucher for the same branch.
        if (!previo) {
            Ask::msgBox(QStringLiteral("No se pudo comprobar si ya existen Saldos Iniciales de Cartera en la Base de Datos de ") +
                        anoNuevo_ + kCrLfCartera + QStringLiteral("Se detiene el proceso de cierre: ") + ed.LastErrorDesc());
            return false;
        }
        // The voucher is chosen in this order: the receivables voucher of an earlier run, then the
        // branch's accounting opening, then a new header. While the id is empty, none has been
        // found.
        QString idTr;
        if (previo->RecordCount() > 0) {
            idTr = TextoCartera(*previo, "IdTransaccion");
        } else {
            // The lines join the branch's accounting opening voucher when there is one, so that
            // the opening is one balanced voucher.
            auto balance = ed.OpenRS(QStringLiteral("SELECT IdTransaccion FROM transacciones WHERE Sucursal = ") + idSuc +
                                     QStringLiteral(" AND TipoComprobante = 'IN' AND Concepto LIKE 'BALANCE INICIAL%' ORDER BY IdTransaccion"));
            // A lookup that fails is treated as no accounting opening, and a separate header is
            // created.
            if (balance && balance->RecordCount() > 0) idTr = TextoCartera(*balance, "IdTransaccion");
        }
        if (idTr.isEmpty()) {
            // The header, its number and its registry entry together, or none of them.
            if (!Iniciar(QStringLiteral("los Saldos Iniciales de Cartera"))) return false;
            Numeracion n;
            if (!NumerarDocumento(tipoIN, QStringLiteral("CV"), QStringLiteral("transacciones"), n)) return false;
            // The order number goes into both the id and the Orden column; with prefix AB and
            // order 15 the id is AB-15.
            idTr = IdComprobante(prefijo, n.orden);
            // The header goes in with Ok at 0; the balance check at the end of the branch decides
            // whether it becomes valid. Documento ties it to the registry entry that the numbering
            // made.
            const QString sql =
                QStringLiteral("INSERT INTO transacciones(IdTransaccion, TipoComprobante, NumeroComp, Fecha, Concepto, Modulo, Mes, "
                               "Sucursal, Auto, Documento, Ok, Orden ) ") +
                kCrLfCartera + QStringLiteral("VALUES (") + ado::sqlLiteral(idTr) + QStringLiteral(", 'IN', ") +
                ado::sqlLiteral(n.numero) + QStringLiteral(", ") + FechaApertura() + QStringLiteral(", '") + kConceptoCartera +
                QStringLiteral("', 4, ") + MesApertura() + QStringLiteral(", ") + idSuc + QStringLiteral(", -1, ") +
                ado::sqlLiteral(n.registro) + QStringLiteral(", 0, ") + QString::number(n.orden) + QStringLiteral(");");
            // The header is committed before any line is written, because the lines refer to it.
            // This method opens no further transaction, so a later stop does not undo this header;
            // the next run finds it by its description and reuses it.
            if (!ed.ExecuteSQL(sql) || !ed.COMMIT()) {
                ed.ROLLBACK();
                Anotar(QStringLiteral("No se arrastraron Saldos Iniciales de Contabilidad, No se pudo insertar la Transaccion"));
                return false;
            }
        }

        ado::RecordsetPtr lineas;
        // The branch reaches the query through a session variable, so both calls must use the same
        // connection. If the assignment fails the query is not run, and the null recordset takes
        // the error path below.
        if (ED_Origen->ExecuteSQL(QStringLiteral("SET @SUCURSAL = ") + idSuc + QLatin1Char(';')))
            lineas = ED_Origen->OpenRS(SqlLineasCartera());
        // First half of a mark and sweep: lines from an earlier run are set to Revisado 0, each
        // line written below gets -1, and what still has 0 at the end is deleted. That is how a
        // document paid since the last attempt disappears from the opening.
        if (!ed.ExecuteSQL(QStringLiteral("UPDATE diario d SET Revisado = 0 WHERE CodTransaccion = ") + ado::sqlLiteral(idTr) +
                           kSoloCartera) &&
            Ask::msgBox(QStringLiteral("No se pudieron marcar los Registros de la Transaccion de Saldos Iniciales como << NO "
                                       "REVISADOS >>") +
                            kCrLfCartera + QStringLiteral("¿Desea continuar de todas maneras?"),
                        vbYesNo, QStringLiteral("Error leve...")) != vbYes) {
            Anotar(QStringLiteral("No se pudieron marcar los Registros de la Transaccion de Saldos Iniciales como << NO REVISADOS >>"));
            return false;
        }
        if (!lineas) {
            Ask::msgBox(QStringLiteral("Ocurrio un error abriendo el DataSet para Ontener los Documentos de Cartera Viva"));
            continue;
        }
        const long long total = lineas->RecordCount();
        if (total == 0) continue;
        // The lines' order numbers are one block of the counter.
        const int ultimo = ed.TablaConsec(QStringLiteral("diario"), int(total));
        // With 3 lines and a last number of 120 the base is 117 and the lines take 118, 119 and
        // 120. A last number smaller than the count means the block was not obtained; -1 records
        // that and every line then gets order 0.
        const int base = ultimo >= total ? ultimo - int(total) : -1;
        // Lines whose rewrite failed keep the copy an earlier run left: they are not deleted below.
        QStringList conservar;
        // Lines go to the server in multi-row statements; when one is refused its lines go again
        // one by one, so that each failure is handled as its own.
        struct Pendiente {
            QString asiento, valores, tercero;
        };
        std::vector<Pendiente> pendientes;
        // REPLACE overwrites the row with the same key, so a line copied by an earlier run is
        // renewed instead of refused as a duplicate. The column list must stay in step with the
        // values built for each line further down.
        const QString cabeza = QStringLiteral("REPLACE INTO diario (CodTransaccion, Asiento, Cuenta, Concepto, Debito, Credito, Cambio, "
                                              "CruzarCon, Tercero, Fecha, Plazo, Orden, Cruzado, Esprincipal, Puesto, Revisado) VALUES ");
        // False when the user chose to stop the closing.
        auto unaPorUna = [&]() -> bool {
            for (const Pendiente& p : pendientes) {
                const QString sql = cabeza + p.valores;
                if (ed.ExecuteSQL(sql)) continue;
                // The id is kept, already quoted, for the NOT IN list of the final DELETE.
                conservar << ado::sqlLiteral(p.asiento);
                const int error = ed.LastErrorNumber();
                // A missing parent row can concern several tables, so the error text is also
                // searched for terceros before the third party is blamed.
                if ((error == dbaccess::CodigoError::PadreFaltanteTabla || error == dbaccess::CodigoError::PadreFaltante) &&
                    ed.LastErrorDesc().contains(QLatin1String("terceros"))) {
                    // The name comes from the origin, because the new database is the one lacking
                    // this third party.
                    const QString nombre = ED_Origen->ObtenerDato(
                        QStringLiteral("SELECT IdTercero, CONCAT(Nombre, ' ', Apellido)Nombre FROM terceros"),
                        QStringLiteral("IdTercero"), p.tercero, QStringLiteral("Nombre"));
                    const bool seguir =
                        Ask::msgBox(QStringLiteral("No ha podido insertar este Registro porque el Tercero [ ") + p.tercero +
                                        QStringLiteral(" - ") + nombre + QStringLiteral(" ] No existe en la tabla terceros") +
                                        kCrLfCartera + QStringLiteral("¿Desea continuar?"),
                                    vbYesNo, QStringLiteral("Tercero no existe")) == vbYes;
                    Anotar(QStringLiteral("No se ejecuto la sentencia ") + sql);
                    if (!seguir) return false;
                }
            }
            return true;
        };
        // Sends the lines gathered so far and empties the list; an empty list is a success, which
        // lets the last call be made unconditionally. The result is false only when the user stops
        // during the line by line pass.
        auto enviar = [&](long long hasta) -> bool {
            if (pendientes.empty()) return true;
            QStringList filas;
            for (const Pendiente& p : pendientes) filas << p.valores;
            // The single-line pass runs only when the joined statement is refused, and sending a
            // line again does no harm because REPLACE writes the same row.
            const bool ok = ed.ExecuteSQL(cabeza + filas.join(QStringLiteral(",\r\n"))) || unaPorUna();
            pendientes.clear();
            if (ok)
                GeneralPRG::AvisoEstado(QStringLiteral("Registro ") + QString::number(hasta) + QStringLiteral(" de ") +
                                          QString::number(total));
            return ok;
        };
        // Batch size for both the id lookups and the inserts: 1200 lines go as 500, 500 and 200.
        constexpr std::size_t kPorSentencia = 500;
        // The ids of this branch's lines that the new year already holds, with their vouchers,
        // looked up 500 at a time; when a lookup fails each line asks on its own.
        QHash<QString, UsoAsiento> usadosLeidos;
        bool leidos = true;
        {
            QStringList ids;
            // Looks up the gathered ids and empties the list in either case, ready for the next
            // batch. One failure clears the flag, which ends the gathering loop.
            auto leer = [&] {
                auto rs = ed.OpenRS(QStringLiteral("SELECT d.Asiento, t.IdTransaccion, t.TipoComprobante, t.Concepto FROM transacciones t "
                                                   "JOIN diario d ON t.IdTransaccion = d.CodTransaccion WHERE d.Asiento IN (") +
                                    ids.join(QStringLiteral(", ")) + QLatin1Char(')'));
                ids.clear();
                if (!rs) leidos = false;
                for (; rs && !rs->isEOF(); rs->MoveNext())
                    usadosLeidos.insert(TextoCartera(*rs, "Asiento"), UsoAsiento{TextoCartera(*rs, "IdTransaccion"),
                                                                                  TextoCartera(*rs, "TipoComprobante"),
                                                                                  TextoCartera(*rs, "Concepto")});
            };
            // This pass only collects ids; the recordset is walked again below to build the rows.
            for (lineas->MoveFirst(); leidos && !lineas->isEOF(); lineas->MoveNext()) {
                ids << ado::sqlLiteral(TextoCartera(*lineas, "Asiento"));
                if (ids.size() >= qsizetype(kPorSentencia)) leer();
            }
            // The last ids, fewer than a full batch, still need their lookup.
            if (leidos && !ids.isEmpty()) leer();
            // The main loop starts from the current position, so without this rewind it would find
            // the recordset at its end and carry nothing.
            lineas->MoveFirst();
        }
        // The lookup table is used whole or not at all: in a partly filled one an id from a failed
        // batch would look free although another voucher holds it.
        const QHash<QString, UsoAsiento>* usados = leidos ? &usadosLeidos : nullptr;
        for (long long i = 1; !lineas->isEOF(); lineas->MoveNext(), ++i) {
            QCoreApplication::processEvents();
            // The order follows the position in the recordset, so a line skipped below leaves its
            // number unused and does not shift the others.
            const int orden = base < 0 ? 0 : base + int(i);
            const QString asiento = TextoCartera(*lineas, "Asiento");
            const UsoAsiento* enUso = nullptr;
            if (usados)
                if (auto k = usados->constFind(asiento); k != usados->cend()) enUso = &*k;
            ado::RecordsetPtr uso;
            if (!usados)
                uso = ed.OpenRS(QStringLiteral("SELECT IdTransaccion, TipoComprobante, NumeroComp, Asiento, d.Orden, t.Concepto ") +
                                kCrLfCartera +
                                QStringLiteral("FROM transacciones t JOIN diario d ON IdTransaccion = CodTransaccion WHERE Asiento = ") +
                                ado::sqlLiteral(asiento));
            if (!usados && !uso) {
                if (Ask::msgBox(QStringLiteral("No se pudo comprobar si el Asiento ") + asiento +
                                    QStringLiteral(" ya existe en la Base de Datos de ") + anoNuevo_ + kCrLfCartera +
                                    QStringLiteral("¿Desea cancelar el proceso de cierre?"),
                                vbYesNo, QStringLiteral("Advertencia ...")) == vbYes)
                    return false;
            } else if (enUso || (uso && uso->RecordCount() > 0)) {
                // Both ways of looking up end in the same three values, so the ownership test
                // below does not depend on which one was used.
                const UsoAsiento u = enUso ? *enUso
                                           : UsoAsiento{TextoCartera(*uso, "IdTransaccion"), TextoCartera(*uso, "TipoComprobante"),
                                                        TextoCartera(*uso, "Concepto")};
                // Only an opening voucher of the receivables is this run's own: a line of any other
                // voucher (the accounting opening balance included) is never overwritten.
                if (u.tipo.toUpper() == QLatin1String("IN") && (u.concepto == kConceptoCartera || u.transaccion == idTr)) {
                    // The line stays in the voucher that holds it, and that voucher becomes the
                    // target for the following lines, the cleanup and the balance check.
                    idTr = u.transaccion;
                } else {
                    if (Ask::msgBox(QStringLiteral("El ID del Asiento ") + asiento +
                                        QStringLiteral(" ya esta en uso por otra transaccion en la Base de Datos de ") + anoNuevo_ +
                                        kCrLfCartera + QStringLiteral("¿Desea cancelar el proceso de cierre?"),
                                    vbYesNo, QStringLiteral("Advertencia ...")) == vbYes)
                        return false;
                    Anotar(QStringLiteral("No se arrastró el Asiento ") + asiento + QStringLiteral(": su ID ya esta en uso por la transaccion ") +
                           u.transaccion);
                    continue;
                }
            }
            const Variant fecha = (*lineas)["Fecha"].Value();
            const Variant detalle = (*lineas)["Detalle"].Value();
            const Variant plazo = (*lineas)["Plazo"].Value();
            // The values follow the column order of the REPLACE header. The line's own id and its
            // CruzarCon are carried unchanged, null included, which keeps payments tied to their
            // documents; the closing -1 is the Revisado mark that saves the row from the final
            // DELETE.
            const QString valores =
                QStringLiteral("(") + ado::sqlLiteral(idTr) + QStringLiteral(", ") + ado::sqlLiteral(asiento) + QStringLiteral(", ") +
                ado::sqlLiteral(TextoCartera(*lineas, "Cuenta")) + QStringLiteral(", ") +
                // The column takes no null: a line without description gets an empty one.
                ado::sqlLiteral(detalle.isNull() ? QString() : detalle.toText()) + QStringLiteral(", ") +
                Importe((*lineas)["Debito"].Value()) + QStringLiteral(", ") + Importe((*lineas)["Credito"].Value()) +
                QStringLiteral(", ") + Importe((*lineas)["Cambio"].Value()) + QStringLiteral(", ") +
                TextoONulo((*lineas)["CruzarCon"].Value()) + QStringLiteral(", ") + TextoONulo((*lineas)["Tercero"].Value()) +
                QStringLiteral(", ") +
                (fecha.isNull() ? sinFecha : ado::sqlLiteral(VbDate::toQDate(fecha.cDate()).toString(Qt::ISODate))) +
                QStringLiteral(", ") + (plazo.isNull() ? QStringLiteral("0") : QString::number(plazo.cLng())) +
                QStringLiteral(", ") + QString::number(orden) + QStringLiteral(", ") +
                (Verdadero((*lineas)["Cruzado"].Value()) ? QStringLiteral("-1") : QStringLiteral("0")) + QStringLiteral(", ") +
                (Verdadero((*lineas)["EsPrincipal"].Value()) ? QStringLiteral("-1") : QStringLiteral("0")) +
                QStringLiteral(", 0, -1)");
            pendientes.push_back({asiento, valores, TextoCartera(*lineas, "Tercero")});
            GeneralPRG::AvisoEstado(QStringLiteral("Insertando ... Registro ") + QString::number(i) + QStringLiteral(" de ") +
                                      QString::number(total));
            // A full batch is sent at once, which also bounds the memory held by pending rows.
            if (pendientes.size() >= kPorSentencia && !enviar(i)) return false;
        }
        // The remainder must be written before the DELETE, because only then do its rows carry the
        // mark that protects them.
        if (!enviar(total)) return false;
        // Second half of the sweep, removing what this run did not renew. The chosen voucher is
        // named apart from the list because it may be the accounting opening, whose description
        // the list does not match. The parentheses around the OR keep the Revisado condition and
        // the exclusions applied to both parts.
        ed.ExecuteSQL(QStringLiteral("DELETE FROM diario WHERE Revisado = 0 AND (CodTransaccion IN ") + kCrLfCartera +
                      QLatin1Char('(') + vouchersDeLaSucursal + QStringLiteral(") OR CodTransaccion = ") + ado::sqlLiteral(idTr) +
                      QLatin1Char(')') + kSoloCartera +
                      (conservar.isEmpty() ? QString()
                                           : QStringLiteral(" AND Asiento NOT IN (") + conservar.join(QStringLiteral(", ")) +
                                                 QLatin1Char(')')));
        // The pending amount is zero because the receivables have now joined the voucher, so no
        // difference can be explained by lines still to come. A check that fails is noted and the
        // next branch follows.
        if (!MarcarApertura(idTr, TextoCartera(*sucursales, "Nombre"), Decimal::fromInt(0)))
            Anotar(QStringLiteral("No se pudo revisar si cuadra el Balance Inicial ") + idTr);
    }
    // Notes do not make the step fail: the user is told that there were errors, and the result is
    // still true so that the closing goes on.
    if (!Warnings.isEmpty()) Ask::msgBox(QStringLiteral("Errores ocurridos durante el proceso de Arrastrar Saldos"));
    return true;
}

}  // namespace telvar::schema
