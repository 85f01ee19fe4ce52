/*
 * Approves, unapproves, annuls and restores the row named by `TablaPrincipal`, `CampoLlave` and
 * `VrCampoLlave`, and records requests about rows already synchronized. `Cargar` comes first: it
 * sets the flags for what the user may do, the document type that `Aprobar` branches on and the
 * month that can spare a later read. An action then checks what would forbid it, asks for a
 * supervisor, whose name is kept in `UsuarioAut`, and writes through `ED`. Requests go through the
 * session connection instead. `UltimoSQL` keeps the main statement last built, and annulment
 * executes it from there.
 */
#include "AprobacionDoc.h"

#include <QDate>
#include <QStringList>
#include <tuple>
#include <utility>

#include "Ask.h"
#include "Costeo.h"
#include "GeneralBDDatos.h"
#include "GeneralPRG.h"
#include "GeneralPRGPermisos.h"
#include "Script.h"
#include "Scripts.h"
#include "SesionPrg.h"
#include "SqlText.h"
#include "TsrADO.h"
#include "TsrParametros.h"
#include "VbDate.h"
#include "VbFormat.h"

namespace telvar::documents {

namespace {
const QString kCRLF = QStringLiteral("\r\n");

// Starts with a comma because callers put the key column before it, and ends with a space so that
// more text can be joined on. Nulls come back as 0 or empty text, and `NotaAnulacion` is read
// under the name `Motivo`.
QString Columnas() {
    return QStringLiteral(", IF(ISNULL(PreAprobado), 0, PreAprobado) PreAprobado, IF(ISNULL(Aprobado), 0, Aprobado) "
                          "Aprobado, IF(ISNULL(Anulado), 0, Anulado) Anulado, IF(ISNULL(AnuladoPor), '', AnuladoPor) "
                          "AnuladoPor, IF(ISNULL(NotaAnulacion), '', NotaAnulacion) Motivo ");
}

// Marks are written here as -1 for yes and 0 for no, so the test is for a value other than zero;
// null counts as no.
bool Verdad(const Variant& v) { return !v.isNull() && v.cLng() != 0; }

// The session's working date wins when it is set; a value of 0 means there is none, and today's
// date takes its place.
QString FechaProg() {
    const double f = Sesion().fechaProg != 0 ? Sesion().fechaProg : VbDate::today();
    return VbFormat::format(Variant::fromDate(f), QStringLiteral("Short Date"));
}

// A statement that could not be run on the session connection: told, never fatal.
bool EjecutarSesion(const QString& sql) {
    auto* ed = Sesion().fmED;
    // Without a session connection the result is false and nothing is shown; the message below is
    // for a statement the connection could not execute.
    if (!ed) return false;
    if (ed->ExecuteSQL(sql)) return true;
    Ask::msgBox(QStringLiteral("No se pudo registrar la solicitud de sincronización: ") + ed->LastErrorDesc());
    return false;
}
}  // namespace

// Case and outer spaces do not matter: " sia " gives 2. An unknown name gives 0, which `Cargar`
// reads as no synchronization, while 2 is the number that lets `Anular` work on tables other than
// `transacciones`.
int AprobacionDoc::NumeroTipoEmpresa(const QString& tipo) {
    const QString t = tipo.trimmed().toUpper();
    if (t == QStringLiteral("CONSOLIDADORCARGA")) return 1;
    if (t == QStringLiteral("SIA")) return 2;
    if (t == QStringLiteral("MULTINIVEL")) return 3;
    if (t == QStringLiteral("COMERCIAL_SIMP")) return 4;
    return 0;
}

// The key value as an SQL literal, for statements joined as text. The prepared read in `Cargar`
// and the month query bind `VrCampoLlave` as a parameter instead.
QString AprobacionDoc::Llave() const { return ado::sqlLiteral(VrCampoLlave); }

// True means the action must stop and the user is told why. With `leido` the answer comes from the
// month `Cargar` kept, if it kept one; otherwise the server is asked. A table that has no month
// query below gives false, so no month holds it back.
bool AprobacionDoc::MesCerrado(const QString& accion, bool leido) {
    // A closed month's documents keep their approval and annulment (the server refuses the
    // change): refused before a supervisor is asked, naming the month. A container's month is
    // its date's.
    const QString tabla = TablaPrincipal.toLower();
    const QString que = accion + QStringLiteral(" el documento ") + VrCampoLlave;
    const QString motivo = QStringLiteral("y sus documentos conservan su estado");
    const QString queHacer = QStringLiteral("Pida al administrador que reabra el mes; no se hizo ningún cambio");
    if (leido && mesLeido_.leido) {
        // A month that was read but has no id is one that takes changes: the action may go on, and
        // no query is needed.
        if (mesLeido_.id.isEmpty()) return false;
        Ask::msgBox(dbaccess::TsrADO::TextoMesCerrado(mesLeido_.id, mesLeido_.nombre, mesLeido_.estado, que, motivo) + kCRLF + queHacer,
                    vbExclamation, QStringLiteral("Mes cerrado"));
        return true;
    }
    QString mes;
    if (tabla == QStringLiteral("contenedores"))
        mes = QStringLiteral("SELECT MesContenedor(Fecha) FROM contenedores WHERE Salida = ?");
    else if (tabla == QStringLiteral("transacciones") || tabla == QStringLiteral("documentosentrada") ||
             tabla == QStringLiteral("documentossalida"))
        mes = QStringLiteral("SELECT Mes FROM ") + dbaccess::TsrADO::Nombre(TablaPrincipal) + QStringLiteral(" WHERE ") +
              dbaccess::TsrADO::Nombre(CampoLlave) + QStringLiteral(" = ?");
    // With no query to run, the test ends before `ED` is used. The `?` of either query is bound to
    // the key value.
    return !mes.isEmpty() && ED->DetieneMesCerrado(mes, que, motivo, queHacer, {ado::ParamValue::of(Variant(VrCampoLlave))});
}

bool AprobacionDoc::Autorizar(const QString& codigo, const QString& caption, TsrParametros* parametros,
                             const QString& solicitud) {
    QString accion, mensaje = solicitud;
    // Emptied before asking, so that the name of an earlier supervisor is not carried into this
    // request; after a success the callers write it to the row as the person who authorized.
    UsuarioAut.clear();
    return GeneralPRG::Autorizar(codigo, caption, 5, QString(), accion, mensaje, QStringLiteral("BD"), UsuarioAut,
                                 parametros);
}

// Sets the flags in one of two ways: from `FilaConocida` when the opener hands over a document it
// has just written, or from a query. For a table without a query, or without a connection, the
// approval and annulment flags keep the values they had, while `MostrarAnulacion` and
// `Sincronizacion` are still set from the company type.
void AprobacionDoc::Cargar(int tipoEmpresa) {
    MostrarAnulacion = tipoEmpresa == 2;
    const QString tabla = TablaPrincipal.toLower();
    QString sql;
    const QString nombre = dbaccess::TsrADO::Nombre(CampoLlave);
    if (tabla == QStringLiteral("transacciones")) {
        sql = QStringLiteral("SELECT TipoComprobante TipoDoc, ") + nombre + Columnas();
        MostrarAnulacion = true;
    } else if (tabla == QStringLiteral("documentossalida") || tabla == QStringLiteral("documentosentrada")) {
        // The type column has another name in these tables, and the annulment columns are
        // constants. With the same aliases as the voucher query, one piece of code below reads
        // either result.
        sql = QStringLiteral("SELECT TipoDocumento TipoDoc, ") + nombre +
              QStringLiteral(", IF(ISNULL(PreAprobado), 0, PreAprobado) PreAprobado, IF(ISNULL(Aprobado), 0, Aprobado) "
                             "Aprobado, 0 Anulado, '' AnuladoPor, '' Motivo ");
    }
    // The month of a row loaded earlier must not answer for this one in `MesCerrado`.
    mesLeido_ = {};
    if (!sql.isEmpty() && ED && tabla != QStringLiteral("transacciones") && FilaConocida.contains(QStringLiteral("TipoDoc"))) {
        // The opener's row, just written: no read. Its month took changes then; the approval's
        // UPDATE holds to it all the same.
        const bool aprobado = FilaConocida.value(QStringLiteral("Aprobado")).toBool();
        // With `MesAbierto` true, the month counts as read and its id stays empty, which
        // `MesCerrado` takes as open. With it false or absent, the month counts as unread and a
        // later check goes to the server.
        mesLeido_.leido = FilaConocida.value(QStringLiteral("MesAbierto")).toBool();
        PuedeDesaprobar = aprobado;
        PuedeAprobar = !aprobado;
        PuedeRevertirAnulacion = false;
        PuedeAnular = true;
        TipoDoc = FilaConocida.value(QStringLiteral("TipoDoc")).toString().trimmed();
    } else if (!sql.isEmpty() && ED) {
        // The row's month comes with it when it takes no changes: a quotation's approval is
        // refused on it before a supervisor is asked, without a read of its own.
        const QString t = dbaccess::TsrADO::Nombre(TablaPrincipal);
        // The month's condition sits in the JOIN and not in the WHERE, so the document comes back
        // either way: with a month id when its month takes no changes, with a null id otherwise.
        // In the WHERE it would drop the documents of open months.
        sql += QStringLiteral(", telvar_m.IdMes telvar_mes, IFNULL(telvar_m.Mes, telvar_m.IdMes) telvar_mes_nombre, "
                              "IFNULL(telvar_m.Estado, '') telvar_mes_estado") +
               kCRLF + QStringLiteral("FROM ") + t + QStringLiteral(" LEFT JOIN meses telvar_m ON telvar_m.IdMes = ") + t +
               QStringLiteral(".Mes AND ") + dbaccess::TsrADO::MesSinCambios(QStringLiteral("telvar_m")) + QStringLiteral(" WHERE ") +
               t + u'.' + nombre + QStringLiteral(" = ");
        // The text kept here carries the key value written out, while the statement sent below has
        // a `?` in its place; apart from that they are the same.
        UltimoSQL = sql + Llave();
        // Kept prepared on the session: one round trip each time the dialog opens.
        auto rs = ED->AbrirPreparada(sql + u'?', {ado::ParamValue::of(Variant(VrCampoLlave))});
        // When the read fails or finds no row, the flags and `TipoDoc` keep their earlier values
        // and the month stays unread, so the next check queries it.
        if (rs && !rs->isEOF()) {
            const Variant mes = rs->Fields()[QStringLiteral("telvar_mes")].Value();
            // A null id becomes empty text, the sign of an open month; the name and state serve
            // the wording of the refusal.
            mesLeido_ = {true, mes.isNull() ? QString() : mes.toText(), rs->Fields()[QStringLiteral("telvar_mes_nombre")].Value().toText(),
                         rs->Fields()[QStringLiteral("telvar_mes_estado")].Value().toText()};
            const bool aprobado = Verdad(rs->Fields()[QStringLiteral("Aprobado")].Value());
            // Approving and unapproving exclude each other, and so do annulling and reverting
            // below: a row with Aprobado = -1 can be unapproved and not approved, and one with 0
            // or null the other way round.
            PuedeDesaprobar = aprobado;
            PuedeAprobar = !aprobado;
            const bool anulado = Verdad(rs->Fields()[QStringLiteral("Anulado")].Value());
            PuedeRevertirAnulacion = anulado;
            PuedeAnular = !anulado;
            TipoDoc = rs->Fields()[QStringLiteral("TipoDoc")].Value().toText().trimmed();
            if (TipoDoc.isEmpty()) Ask::msgBox(QStringLiteral("No fué posible determinar el [Tipo] de este documento"));
        }
    }
    Sincronizacion = tipoEmpresa > 0;
}

// Parameters arrive as text of the form "NAME = value" and must be set before `GenerarSQL` turns
// the script into its final statement. A script that is not found, or one whose SQL cannot be
// generated, gives false with nothing executed. The callers have already checked that `ED` exists.
bool AprobacionDoc::CorrerScript(const QString& id, const QStringList& parametros) {
    auto scr = scripts::Scripts::Global().IdScr(id, QStringLiteral("RES"), QString());
    if (!scr) return false;
    for (const QString& p : parametros) scr->setParametro(p);
    // A value that cannot be written safely leaves no statement to run.
    if (!scripts::Scripts::Global().GenerarSQL(*scr)) return false;
    bool finalizado = false;
    QString texto = scr->StrSQL;
    UltimoSQL = texto;
    // The outcome arrives through `finalizado`, which starts as false, so success has to be
    // reported by the run itself.
    ED->ExecuteScript(QString(), texto, finalizado, true);
    return finalizado;
}

// Three routes: a quotation is one UPDATE, a container is a transaction over its related
// documents, and the rest go through stored scripts. The type comes from `Cargar`, so a quotation
// whose type was not loaded would take the route of the other documents.
void AprobacionDoc::Aprobar() {
    if (!ED) return;
    const bool cotizacion = TipoDoc.toUpper() == QStringLiteral("CT");
    // The month kept by `Cargar` is accepted for a quotation alone; the other documents have it
    // queried again at this point.
    if (MesCerrado(QStringLiteral("Aprobar"), cotizacion)) return;
    const QString tabla = TablaPrincipal.toUpper();
    if (cotizacion) {
        if (!Autorizar(QStringLiteral("12_102"), QStringLiteral("Aprobar Cotizaciones"))) return;
        // A month closed since the dialog's read is refused by the row's own guard on the
        // server (a condition of the UPDATE's own on the month cost the server a quarter of it),
        // and named by a read of its own.
        UltimoSQL = QStringLiteral("UPDATE ") + dbaccess::TsrADO::Nombre(TablaPrincipal) + QStringLiteral(" SET Aprobado = -1 WHERE ") +
                    dbaccess::TsrADO::Nombre(CampoLlave) + QStringLiteral(" = ") + Llave();
        int filas = 0;
        // `hecho` says whether the statement ran and `filas` how many rows it reported; the two
        // are judged apart because a statement can succeed and touch no row.
        const bool hecho = ED->ExecuteSQL(UltimoSQL, filas);
        if (!hecho && MesCerrado(QStringLiteral("Aprobar"))) return;
        // No row: the row gone (a connection that counts only rows changed also says none for
        // one approved already): read why.
        if (hecho && filas == 0) {
            // Tells a missing row from one approved before. With `filas` = 0 and a count of "0"
            // the document is gone; with a count of "1" it exists and needed no change, so the
            // success message below is right.
            const QString hay = ED->ObtenerDato(TablaPrincipal, CampoLlave, VrCampoLlave, QStringLiteral("COUNT(*)"), QStringLiteral("'"),
                                                QStringLiteral("Error"));
            if (hay == u"0") {
                Ask::msgBox(QStringLiteral("No se pudo Aprobar el documento ") + VrCampoLlave + QStringLiteral(": ya no existe"));
                return;
            }
        }
        Ask::msgBox(hecho ? QStringLiteral("El documento se ha Aprobado correctamente") : QStringLiteral("No se pudo Aprobar el documento"));
        return;
    }
    if (!Autorizar(QStringLiteral("12_100"), QStringLiteral("Opciones"))) return;
    bool ok = false;
    QString fallo;
    if (tabla == QStringLiteral("CONTENEDORES")) {
        // The container and every document tied to it, in one transaction.
        const QString k = Llave();
        // Entry documents have no container of their own in these statements: they are reached
        // through the exit documents that name them in `DocumentoOrigen`. The same key literal
        // serves the three statements.
        const QStringList sentencias = {
            QStringLiteral("UPDATE contenedores SET Aprobado = -1 WHERE Salida = ") + k,
            QStringLiteral("UPDATE documentosentrada e JOIN documentossalida s ON e.IdDocEnt = s.DocumentoOrigen SET "
                           "e.Aprobado = -1 WHERE s.Contenedor = ") +
                k,
            QStringLiteral("UPDATE documentossalida SET Aprobado = -1 WHERE Contenedor = ") + k};
        if (!ED->BEGIN()) return;
        for (const QString& s : sentencias) {
            UltimoSQL = s;
            // The first failure undoes the statements before it, so the container is not left
            // approved with some of its documents pending.
            if (!ED->ExecuteSQL(s)) {
                ED->ROLLBACK();
                Ask::msgBox(QStringLiteral("No se pudo Aprobar el contenedor ") + VrCampoLlave + kCRLF +
                            ED->LastErrorDesc());
                return;
            }
        }
        if (!ED->COMMIT()) {
            ED->ROLLBACK();
            Ask::msgBox(QStringLiteral("No se pudo Aprobar el contenedor ") + VrCampoLlave);
            return;
        }
        Ask::buttons(QStringLiteral("Aprobacion de Documentos"),
                     QStringLiteral("Este contenedor ha sido Aprobado incluyendo todos los Documentos de Entrada y todos "
                                    "los Documentos de Salida Relacionados"),
                     QStringLiteral("Aceptar"), 0, 0, 5000);
        return;
    }
    GeneralPRG::AvisoEstado(QStringLiteral("Aprobando Documento ") + VrCampoLlave);
    if (tabla == QStringLiteral("TRANSACCIONES")) {
        // The script needs the voucher's key and also that of the document it belongs to, which is
        // looked up here.
        const QString doc = ED->ObtenerDato(QStringLiteral("transacciones"), QStringLiteral("IdTransaccion"), VrCampoLlave,
                                            QStringLiteral("documento"), QStringLiteral("'"), QString());
        // `SW` carries the mark to write: -1 approves, and `Desaprobar` runs the same script with
        // 0. `ACCION` is the same in both.
        ok = CorrerScript(QStringLiteral("AprobarTRANS"), {QStringLiteral("ACCION = AP"), QStringLiteral("SW = -1"),
                                                           QStringLiteral("IDTRAN = ") + VrCampoLlave,
                                                           QStringLiteral("IDDOC = ") + doc});
        fallo = QStringLiteral("No se pudo Aprobar el dia ") + FechaProg() + QStringLiteral(". Consulte a Soporte Tecnico");
    } else {
        ok = CorrerScript(QStringLiteral("AprobarDoc"), {QStringLiteral("ACCION = AP"), QStringLiteral("SW = -1"),
                                                         QStringLiteral("IDDOC = ") + VrCampoLlave});
        fallo = QStringLiteral("No se pudo Aprobar el Documento ") + VrCampoLlave +
                QStringLiteral(". Consulte a Soporte Tecnico");
    }
    const QString texto = ok ? QStringLiteral("Se ha Aprobado correctamente el Documento ") + VrCampoLlave : fallo;
    Ask::msgBox(texto);
    GeneralPRG::AvisoEstado(texto);
}

// The checks that can refuse come before the supervisor: first the month, then synchronization. A
// row already synchronized is turned away here; `Solicitud` is where its unapproval is requested.
void AprobacionDoc::Desaprobar() {
    if (!ED) return;
    if (MesCerrado(QStringLiteral("DesAprobar"))) return;
    QString estado;
    // Synchronization is looked up on the session connection when there is one, as `Solicitud`
    // does, and on the document's own connection otherwise.
    auto cn = Sesion().fmED ? Sesion().fmED->CN() : ED->CN();
    if (GeneralBD::EstadoRegistro(QStringLiteral("SINCRO"), TablaPrincipal, CampoLlave, VrCampoLlave, estado, cn)) {
        Ask::msgBox(QStringLiteral("Este Documento ya fue sincronizado con otra Base de Datos, debe solicitar "
                                   "Autorizacion para DESAPROBAR"));
        return;
    }
    if (!Autorizar(QStringLiteral("12_201"), QStringLiteral("Desaprobar Documentos"))) return;
    const QString tabla = TablaPrincipal.toUpper();
    bool ok = false;
    if (tabla == QStringLiteral("TRANSACCIONES")) {
        const QString doc = ED->ObtenerDato(QStringLiteral("transacciones"), QStringLiteral("IdTransaccion"), VrCampoLlave,
                                            QStringLiteral("documento"), QStringLiteral("'"), QString());
        GeneralPRG::AvisoEstado(QStringLiteral("Aprobando Documento ") + VrCampoLlave);
        // The approval script again, with `SW` = 0 to take the mark off; the voucher's document
        // goes with it as it does in `Aprobar`.
        ok = CorrerScript(QStringLiteral("AprobarTRANS"), {QStringLiteral("ACCION = AP"), QStringLiteral("SW = 0"),
                                                           QStringLiteral("IDTRAN = ") + VrCampoLlave,
                                                           QStringLiteral("IDDOC = ") + doc});
    } else if (tabla == QStringLiteral("DOCUMENTOSSALIDA") || tabla == QStringLiteral("DOCUMENTOSENTRADA")) {
        GeneralPRG::AvisoEstado(QStringLiteral("Aprobando Documento ") + VrCampoLlave);
        ok = CorrerScript(QStringLiteral("AprobarDoc"), {QStringLiteral("ACCION = AP"), QStringLiteral("SW = 0"),
                                                         QStringLiteral("IDDOC = ") + VrCampoLlave});
    } else {
        return;
    }
    const QString texto = ok ? QStringLiteral("Se ha DesAprobado correctamente el Documento ") + VrCampoLlave
                             : QStringLiteral("No se pudo DesAprobar el dia ") + FechaProg() +
                                   QStringLiteral(". Consulte a Soporte Tecnico");
    Ask::msgBox(texto);
    GeneralPRG::AvisoEstado(texto);
}

// Joins the new entry to the earlier note on a line of its own, or without a line break when there
// was no note. With an earlier note of 150 characters, the break takes 2 and 48 remain for the new
// entry.
QString AprobacionDoc::NotaAnulacion(const QString& anterior, const QString& entrada) {
    const QString separador = anterior.trimmed().isEmpty() ? QString() : kCRLF;
    QString nota = anterior + separador + entrada;
    // The column holds 200 characters: the older entries are kept whole, the end of the new one
    // gives way.
    return nota.left(200);
}

// Index 0 annuls and another index reverts an annulment. The row's state is read afresh, not taken
// from the flags of `Cargar`, since it may have changed while the dialog was open. What would
// forbid the action is checked before a supervisor and a reason are requested, and the writing is
// left to `AnularConComprobante`.
void AprobacionDoc::Anular(int indice, int tipoEmpresa) {
    if (!ED) return;
    // Said before a supervisor and a reason are asked for, which would be asked in vain.
    if (TablaPrincipal.toLower() != QStringLiteral("transacciones") && tipoEmpresa != 2) {
        Ask::msgBox(QStringLiteral("Esta Opción no está permitida para este Documento"));
        return;
    }
    const bool anular = indice == 0;
    if (MesCerrado(anular ? QStringLiteral("ANULAR") : QStringLiteral("REVERTIR la anulación de"))) return;
    const QString nombre = dbaccess::TsrADO::Nombre(CampoLlave);
    const QString sql = QStringLiteral("SELECT ") + nombre + Columnas() + kCRLF + QStringLiteral("FROM ") +
                        dbaccess::TsrADO::Nombre(TablaPrincipal) + QStringLiteral(" WHERE ") + nombre +
                        QStringLiteral(" = ") + Llave();
    UltimoSQL = sql;
    auto rs = ED->OpenRS(sql);
    // No recordset means the query failed; an empty one means the key matched no row. They are
    // told apart because the messages differ.
    if (!rs) {
        Ask::msgBox(QStringLiteral("Ocurrio un error verificando dependencias"));
        return;
    }
    if (rs->isEOF()) {
        Ask::msgBox(QStringLiteral("Hay un error en la clausula WHERE de la sentencia ") + kCRLF + sql);
        return;
    }
    const QString notaAnterior = rs->Fields()[QStringLiteral("Motivo")].Value().toText();
    // On a revert the supervisor's form also receives the name of whoever annulled the document;
    // on an annulment there is nobody to name yet.
    const QString usuarioInicial = anular ? QString() : rs->Fields()[QStringLiteral("AnuladoPor")].Value().toText();
    const bool aprobado = Verdad(rs->Fields()[QStringLiteral("Aprobado")].Value());
    const bool preAprobado = Verdad(rs->Fields()[QStringLiteral("PreAprobado")].Value());
    const bool anulado = rs->Fields()[QStringLiteral("Anulado")].Value().cLng() == -1;
    if (anular) {
        const QString no = QStringLiteral("Este documento no se puede ANULAR en este momento");
        // An approved or pre-approved document must lose that mark before it can be annulled.
        // Approval is tested first, so a document with both marks is reported as approved.
        if (aprobado) return void(Ask::msgBox(no + QStringLiteral(" porque ya esta Aprobado")));
        if (preAprobado) return void(Ask::msgBox(no + QStringLiteral(" porque ya esta PreAprobado")));
        if (anulado) return void(Ask::msgBox(QStringLiteral("Este documento ya fue ANULADO")));
    } else {
        if (!anulado) return void(Ask::msgBox(QStringLiteral("Este documento NO esta ANULADO")));
        // Unlike the refusals for annulling, these are reminders: the revert goes on, and the
        // approval mark that was left on the document has to be taken off afterwards.
        if (aprobado)
            Ask::msgBox(QStringLiteral("Este documento fué ANULADO sin DesAprobarlo. Sirvase DesAprobarlo despues de "
                                       "Revertir Anulación"));
        else if (preAprobado)
            Ask::msgBox(QStringLiteral("Este documento fué ANULADO sin DesAprobarlo. Sirvase Revertir PreAprobado despues "
                                       "de Revertir Anulación"));
    }
    // Receipts or payments that settle this document's lines are undone first: annulled under
    // them, the document would leave them settling nothing.
    if (anular) {
        const QString pagos = PagosAplicados();
        if (!pagos.isEmpty())
            return void(Ask::msgBox(QStringLiteral("Este documento no se puede ANULAR porque tiene pagos o abonos aplicados: ") +
                                    pagos + QStringLiteral(".") + kCRLF +
                                    QStringLiteral("Anule primero esos comprobantes.")));
    }
    QString motivo;
    // Repeats until there is a reason or the authorization is refused. The parameters are built
    // anew on each turn, so an empty reason means going through the authorization again.
    for (;;) {
        TsrParametros p;
        p.Add(QStringLiteral("Usuario"), QStringLiteral("TEXTO"), QString(), Variant(Sesion().usuario), QString(),
              usuarioInicial.isEmpty() ? Variant() : Variant(usuarioInicial), true);
        const double hoy = VbDate::today();
        p.Add(QStringLiteral("Fecha"), QStringLiteral("FECHA"), QStringLiteral("DD/MMM/YYYY"), Variant::fromDate(hoy),
              QString(), Variant::fromDate(hoy), true);
        p.Add(QStringLiteral("Motivo"), QStringLiteral("TEXTO"), QString(), Variant(QString()), QString(), Variant(), false);
        if (!Autorizar(anular ? QStringLiteral("12_120") : QStringLiteral("12_121"),
                       anular ? QStringLiteral("<< Anular >>") : QStringLiteral("<< Revertir Anulación >>"), &p,
                       anular ? QStringLiteral("Solicitando Autorizacion para ANULAR un documento")
                              : QStringLiteral("Solicitando Autorizacion para REVERTIR Anulación de un documento")))
            return;
        // The reason is read from the same parameters the authorization form filled in; one made
        // of spaces counts as empty.
        motivo = p.Item(QStringLiteral("Motivo")).Valor().toText().trimmed();
        if (!motivo.isEmpty()) break;
        Ask::msgBox(QStringLiteral("Debe especificar un Motivo o Comentario"));
    }
    // The note names the session's user, who asks for the change, while `AnuladoPor` receives the
    // supervisor who authorized it. The result reads like "ANULADO POR << X >> Nota: duplicado".
    const QString entrada = (anular ? QStringLiteral("ANULADO") : QStringLiteral("REVERTIDO")) + QStringLiteral(" POR << ") +
                            Sesion().usuario + QStringLiteral(" >> Nota: ") + motivo;
    const QString nota = NotaAnulacion(notaAnterior, entrada);
    // This is not a record for display: `AnularConComprobante` executes `UltimoSQL` inside its
    // transaction, so nothing may overwrite it between here and there. A revert writes
    // `AnuladoPor` too, with the supervisor who authorized the revert.
    UltimoSQL = QStringLiteral("UPDATE ") + dbaccess::TsrADO::Nombre(TablaPrincipal) + QStringLiteral(" SET Anulado = ") +
                (anular ? QStringLiteral("-1") : QStringLiteral("0")) + QStringLiteral(", AnuladoPor = ") +
                ado::sqlLiteral(UsuarioAut) + QStringLiteral(", NotaAnulacion = ") + ado::sqlLiteral(nota) +
                QStringLiteral(" WHERE ") + nombre + QStringLiteral(" = ") + Llave();
    // Passes the new entry and not the joined note, because the linked rows have earlier notes of
    // their own to join it to.
    const bool ok = AnularConComprobante(anular, entrada);
    if (anular)
        Ask::msgBox(ok ? QStringLiteral("Este documento ha sido << ANULADO >>")
                       : QStringLiteral("Ocurrio un Error este Documento no se pudo ANULAR"));
    else
        Ask::msgBox(ok ? QStringLiteral("Se ha << REVERTIDO ANULACION >> en este Documento")
                       : QStringLiteral("No se pudo << REVERTIR ANULACION >> en este Documento"));
}

// The vouchers of the row: a voucher itself, or the one a document's posting left (linked by
// `Transaccion` or by the voucher's `Documento`).
QString AprobacionDoc::Comprobantes() const {
    // For a voucher the query is just its own key as a SELECT, so that the callers can put the
    // result inside IN (...) in either case.
    if (TablaPrincipal.toLower() == QStringLiteral("transacciones")) return QStringLiteral("SELECT ") + Llave();
    return QStringLiteral("SELECT Transaccion FROM ") + dbaccess::TsrADO::Nombre(TablaPrincipal) + QStringLiteral(" WHERE ") +
           dbaccess::TsrADO::Nombre(CampoLlave) + QStringLiteral(" = ") + Llave() +
           QStringLiteral(" UNION SELECT IdTransaccion FROM transacciones WHERE Documento = ") + Llave();
}

// Returns the names of the vouchers that settle lines of this row's own vouchers. In the journal,
// `p` is the settling line and `o` the line it points to through `CruzarCon`. Annulled vouchers
// are left out, and so are the row's own, whose lines may settle one another. Empty text means
// there are none.
QString AprobacionDoc::PagosAplicados() const {
    const QString propios = Comprobantes();
    auto rs = ED->OpenRS(QStringLiteral("SELECT GROUP_CONCAT(DISTINCT ") +
                         GeneralBD::SqlNombreDocumento(QStringLiteral("t.TipoComprobante"), QStringLiteral("t.NumeroComp")) +
                         QStringLiteral(" "
                                        "ORDER BY t.TipoComprobante, t.NumeroComp SEPARATOR ', ') "
                                        "FROM diario p JOIN transacciones t ON t.IdTransaccion = p.CodTransaccion "
                                        "JOIN diario o ON o.Asiento = p.CruzarCon "
                                        "WHERE IFNULL(t.ANULADO, 0) = 0 AND o.CodTransaccion IN (") +
                         propios + QStringLiteral(") AND p.CodTransaccion NOT IN (") + propios + u')');
    // A failed query returns text instead of an empty result, so `Anular` refuses: payments that
    // could not be looked up are treated as if they existed.
    if (!rs) return QStringLiteral("(no se pudieron revisar)");
    // GROUP_CONCAT without GROUP BY gives one row even when nothing matches, with null in it;
    // finding a row does not mean there are payments.
    return rs->isEOF() ? QString() : rs->Fields()[0].Value().toText();
}

// The documents of `docs` (alias d) the row annuls with it: those its voucher posted, or the
// document itself.
QString AprobacionDoc::DocumentosDe(const QString& docs, const QString& llave) const {
    const QString tabla = TablaPrincipal.toLower();
    // A document can be linked from either side: it names the voucher in `Transaccion`, or the
    // voucher names it in `Documento`.
    if (tabla == QStringLiteral("transacciones"))
        return QStringLiteral("(d.Transaccion = ") + Llave() + QStringLiteral(" OR d.") + llave +
               QStringLiteral(" = (SELECT Documento FROM transacciones WHERE IdTransaccion = ") + Llave() + QStringLiteral("))");
    if (tabla == docs) return QStringLiteral("d.") + llave + QStringLiteral(" = ") + Llave();
    // The row is a document of the other table, so it has none here. For an entry document the
    // condition for `documentossalida` is empty, and the caller must skip that table instead of
    // joining an empty condition to a WHERE.
    return {};
}

// A document and the voucher its posting left stand or fall together, whichever of the two is
// annulled: both marks in one transaction, each row's note keeping its own history. A document
// already pre-approved leaves its workstation's stock (or returns to it) at once, a purchase
// leaves the weighted average of its products (or is weighed in again), and a return to the
// supplier puts back into the average what it took out (or takes it out again).
bool AprobacionDoc::AnularConComprobante(bool anular, const QString& entrada) {
    // Works in two stages: first it reads which documents are affected and builds the statements,
    // then it runs them in one transaction. The lists have to be read before the marks are
    // written, since the filter on the current mark would find nothing afterwards.
    const QString tabla = dbaccess::TsrADO::Nombre(TablaPrincipal);
    const QString nombre = dbaccess::TsrADO::Nombre(CampoLlave);
    const QString valor = anular ? QStringLiteral("-1") : QStringLiteral("0");
    // The linked rows build their note in SQL, from the text each one holds, with the same rule as
    // `NotaAnulacion`. CONCAT_WS skips nulls, so a row with no earlier note gets the entry without
    // a leading line break; the doubled backslashes reach the server as its own escapes for the
    // break.
    const QString marcas = QStringLiteral(" SET Anulado = ") + valor + QStringLiteral(", AnuladoPor = ") +
                           ado::sqlLiteral(UsuarioAut) +
                           QStringLiteral(", NotaAnulacion = LEFT(CONCAT_WS(IF(TRIM(IFNULL(NotaAnulacion, '')) = '', '', "
                                          "'\\r\\n'), NULLIF(NotaAnulacion, ''), ") +
                           ado::sqlLiteral(entrada) + QStringLiteral("), 200)");
    // Only the documents whose mark changes move stock and costs.
    const QString cambian = anular ? QStringLiteral(" AND IFNULL(d.ANULADO, 0) = 0") : QStringLiteral(" AND IFNULL(d.ANULADO, 0) <> 0");
    const QString entradas = DocumentosDe(QStringLiteral("documentosentrada"), QStringLiteral("IdDocEnt"));
    const QString salidas = DocumentosDe(QStringLiteral("documentossalida"), QStringLiteral("IdDocSal"));
    QStringList compras;
    if (!entradas.isEmpty()) {
        auto rs = ED->OpenRS(QStringLiteral("SELECT d.IdDocEnt FROM documentosentrada d WHERE ") + entradas + cambian);
        // Returning here needs no rollback, since the transaction has not begun.
        if (!rs) return false;
        for (; !rs->isEOF(); rs->MoveNext()) compras << rs->Fields()[0].Value().toText();
    }
    // Returns to the supplier whose lines weighed in the average.
    QStringList devoluciones;
    if (!salidas.isEmpty()) {
        // An exit document counts as a return to the supplier by the category of its voucher type,
        // not by its own columns.
        auto rs = ED->OpenRS(QStringLiteral("SELECT d.IdDocSal FROM documentossalida d JOIN comprobantes c ON c.IdComprobante = "
                                            "d.TipoDocumento WHERE c.CategoriaDoc = 'DEVPROV' AND ") +
                             salidas + cambian);
        if (!rs) return false;
        for (; !rs->isEOF(); rs->MoveNext()) devoluciones << rs->Fields()[0].Value().toText();
    }
    // The pre-approved quantities, as the day's pre-approval counts them, taken out of (or put
    // back into) the document's month at its workstation.
    QStringList existencias;
    // The movements are added to the stored figures, so the sign decides the direction: annulling
    // a pre-approved entry of 5 units adds -5, and reverting it adds 5 again.
    const QString signo = anular ? QStringLiteral("-") : QString();
    // One pass for entries and one for exits; `ent` selects the quantity column and the side of
    // the stock table that the movement goes to.
    for (const auto& [docs, items, llave, cond, ent] :
         {std::tuple{"documentosentrada", "itemsentradas", "IdDocEnt", entradas, true},
          std::tuple{"documentossalida", "itemssalidas", "IdDocSal", salidas, false}}) {
        if (cond.isEmpty()) continue;
        // Types that handle pending quantities count what was received or delivered, and the
        // others the full line. For an entry with `Cant` 10 and `Recibido` 6 that is 6 with
        // pendings and 10 without; a type with no `ManejaKardex` counts 0.
        const QString cant = QStringLiteral("IF(c.ManejaKardex, IF(c.ManejaPendientes OR c.DisminuyePendientes, IFNULL(i.") +
                             (ent ? QStringLiteral("Recibido") : QStringLiteral("Entregado")) +
                             QStringLiteral(", 0), IFNULL(i.Cant, 0)), 0)");
        const QString vi = QStringLiteral("IF(c.IncluirVI, IFNULL(i.Cant, 0), 0)");
        const QString k = signo + QStringLiteral("SUM(") + cant + u')', v = signo + QStringLiteral("SUM(") + vi + u')';
        // Both forms give four columns in the same order, with zeros on the side that does not
        // move, so one INSERT serves entries and exits.
        const QString movs = ent ? k + QStringLiteral(" Ent, 0 Sal, ") + v + QStringLiteral(" Entra, 0 Salid")
                                 : QStringLiteral("0 Ent, ") + k + QStringLiteral(" Sal, 0 Entra, ") + v + QStringLiteral(" Salid");
        // Lines are summed by product first, so a product repeated in a document gives one
        // movement. If the stock row exists, the amount is added to it, with null taken as 0; if
        // not, the row is created with the movement as its first figure. Documents that were not
        // pre-approved are filtered out and move nothing.
        existencias << QStringLiteral("INSERT INTO existencias (Puesto, Mes, CodProducto, EntPAP, SalPAP, EntraPAP, SalidPAP, Llave) "
                                      "SELECT * FROM (SELECT d.Puesto, d.Mes, i.CodProducto, ") +
                           movs +
                           QStringLiteral(", TRIM(CONCAT(d.Puesto, '-', d.Mes, '-', i.CodProducto)) FROM ") + QLatin1String(docs) +
                           QStringLiteral(" d JOIN ") + QLatin1String(items) + QStringLiteral(" i ON i.DocRelacionado = d.") +
                           QLatin1String(llave) +
                           QStringLiteral(" JOIN comprobantes c ON c.IdComprobante = d.TipoDocumento WHERE ") + cond + cambian +
                           QStringLiteral(" AND IFNULL(d.PreAprobado, 0) <> 0 AND (c.ManejaKardex <> 0 OR c.IncluirVI <> 0) "
                                          "GROUP BY d.Puesto, d.Mes, i.CodProducto) m ON DUPLICATE KEY UPDATE "
                                          "EntPAP = IFNULL(EntPAP, 0) + VALUES(EntPAP), SalPAP = IFNULL(SalPAP, 0) + VALUES(SalPAP), "
                                          "EntraPAP = IFNULL(EntraPAP, 0) + VALUES(EntraPAP), "
                                          "SalidPAP = IFNULL(SalidPAP, 0) + VALUES(SalidPAP)");
    }
    QStringList otros;
    // The statement in `UltimoSQL` marks the row itself, and these mark the other half: from a
    // voucher, the documents of both tables, and from a document, its vouchers. The link is
    // followed in both directions, as in `DocumentosDe`.
    if (TablaPrincipal.toLower() == QStringLiteral("transacciones")) {
        for (const auto& [docs, llave] : {std::pair{"documentossalida", "IdDocSal"}, std::pair{"documentosentrada", "IdDocEnt"}})
            otros << QStringLiteral("UPDATE ") + QLatin1String(docs) + marcas + QStringLiteral(" WHERE Transaccion = ") + Llave() +
                         QStringLiteral(" OR ") + QLatin1String(llave) +
                         QStringLiteral(" = (SELECT Documento FROM transacciones WHERE IdTransaccion = ") + Llave() + u')';
    } else {
        otros << QStringLiteral("UPDATE transacciones") + marcas + QStringLiteral(" WHERE Documento = ") + Llave() +
                     QStringLiteral(" OR IdTransaccion = (SELECT Transaccion FROM ") + tabla + QStringLiteral(" WHERE ") + nombre +
                     QStringLiteral(" = ") + Llave() + u')';
    }
    if (!ED->BEGIN()) return false;
    bool escrito = true;
    // The stock statements must run before the marks: they select documents by their current mark,
    // and after the UPDATE they would match none. Because of the `&&`, the first failure keeps the
    // remaining steps from running.
    for (const QString& e : existencias) escrito = escrito && ED->ExecuteSQL(e);
    escrito = escrito && ED->ExecuteSQL(UltimoSQL);
    for (const QString& o : otros) escrito = escrito && ED->ExecuteSQL(o);
    // Costs are adjusted inside the same transaction, on the same connection, so a failure in them
    // also undoes stock and marks. The two calls take opposite flags because a purchase adds to
    // the average and a return to the supplier takes away from it.
    for (const QString& c : compras) escrito = escrito && Costeo::Repromediar(*ED, c, anular);
    for (const QString& d : devoluciones) escrito = escrito && Costeo::Devolver(*ED, d, !anular, false);
    if (!escrito) {
        ED->ROLLBACK();
        return false;
    }
    // The commit is given a way to check its own result: reading the row's mark on the connection
    // it is handed. An unreadable row gives no answer instead of a no, and a mark equal to the
    // value just written, "-1" or "0", shows that the changes were kept.
    const auto fin = ED->COMMITComprobado([&](dbaccess::TsrADO& otra) -> std::optional<bool> {
        auto rs = otra.OpenRS(QStringLiteral("SELECT Anulado FROM ") + tabla + QStringLiteral(" WHERE ") + nombre +
                              QStringLiteral(" = ") + Llave());
        if (!rs) return std::nullopt;
        return !rs->isEOF() && rs->Fields()[0].Value().toText() == valor;
    });
    return fin.guardado;
}

// Index 0 requests a deletion and 1 deactivates a request; 3 goes no further than checking the
// existing one, and another index requests an unapproval. The document itself is not touched: what
// changes is its row in `sincronizar_re`, on the session connection.
void AprobacionDoc::Solicitud(int indice) {
    auto* ses = Sesion().fmED;
    if (!ses) return;
    QString estado;
    // Stays "0" when the document has no request yet; otherwise it takes the id that the
    // deactivation uses.
    QString id = QStringLiteral("0");
    auto rs = ses->OpenRS(QStringLiteral("SELECT * FROM sincronizar_re WHERE Tabla = ") + ado::sqlLiteral(TablaPrincipal) +
                          QStringLiteral(" AND ValorLlave = ") + Llave());
    if (!rs) {
        Ask::msgBox(QStringLiteral("No se pudieron leer las solicitudes de sincronización: ") + ses->LastErrorDesc());
        return;
    }
    if (!rs->isEOF()) {
        estado = rs->Fields()[QStringLiteral("Estado")].Value().toText();
        id = rs->Fields()[QStringLiteral("ID")].Value().toText();
    }
    // This comes before the index is looked at, so a request already carried out refuses every
    // option. The comparison ignores case.
    if (estado.compare(QStringLiteral("APROBADO"), Qt::CaseInsensitive) == 0) {
        Ask::msgBox(QStringLiteral("Esta Solicitud ya ha sido Aceptada y Ejecutada, ya no admite Modificaciones"));
        return;
    }
    // Placed after the check above, so this option still warns about a request that was already
    // carried out.
    if (indice == 3) return;
    if (indice == 1) {
        if (!Autorizar(QStringLiteral("12_103"), QStringLiteral("Sincronizacion"))) return;
        // The id is converted to a number before it joins the statement, which is why it goes
        // without quotes; text that is not a number becomes 0.
        EjecutarSesion(QStringLiteral("UPDATE sincronizar_re SET DesActivadoPor = ") + ado::sqlLiteral(UsuarioAut) +
                       QStringLiteral(", Estado = 'DESACTIVADO' WHERE Id = ") + QString::number(id.toLongLong()));
        return;
    }
    const bool eliminar = indice == 0;
    QString e;
    // A request makes sense for a document that has been synchronized. The others are told so and
    // end here, before the question and the supervisor.
    if (!GeneralBD::EstadoRegistro(QStringLiteral("SINCRO"), TablaPrincipal, CampoLlave, VrCampoLlave, e, ses->CN())) {
        Ask::msgBox(eliminar ? QStringLiteral("Este Documento No ha sido Sincronizado")
                             : QStringLiteral("No es necesaria la Solicitud"));
        return;
    }
    const QString pregunta =
        QStringLiteral("Este Registro ya fue sincronizado con otra Base de Datos ") + kCRLF +
        (eliminar ? QStringLiteral("En este momento no esta permitida su Eliminacion. ")
                  : QStringLiteral("En este momento no esta permitida su Modificación. ")) +
        kCRLF + kCRLF +
        (eliminar ? QStringLiteral("¿Desea marcarlo para Ser Eliminado en la Proxima Sincronizacion?")
                  : QStringLiteral("¿Desea solicitar la DESAPROBACION en la Proxima Sincronizacion?"));
    if (Ask::msgBox(pregunta, vbYesNo, QStringLiteral("Acceso denegado")) != vbYes) return;
    if (!Autorizar(QStringLiteral("12_101"), QStringLiteral("Sincronizacion"))) return;
    const QString explicacion = Ask::inputBox(QStringLiteral("Explique brevemente una justificación para esta Solicitud"),
                                              QStringLiteral("Autirización para Eliminar"),
                                              QStringLiteral("Hubo un error de Digitacion"));
    // REPLACE first removes a row with the same unique key, so a new request takes the place of an
    // old one instead of adding to it. Columns not listed, such as `Estado`, then start from their
    // defaults, and `DesActivadoPor` is emptied, so an earlier deactivation does not carry over.
    EjecutarSesion(QStringLiteral("REPLACE INTO sincronizar_re (Tabla, vCampoLlave, AliasCampoLlave, ValorLlave, "
                                  "UsuarioLocal, Explicacion, DesActivadoPor, Accion) VALUES (") +
                   ado::sqlLiteral(TablaPrincipal) + QStringLiteral(", ") + ado::sqlLiteral(CampoLlave) +
                   QStringLiteral(", ") + ado::sqlLiteral(CampoLlave) + QStringLiteral(", ") + Llave() +
                   QStringLiteral(", ") + ado::sqlLiteral(UsuarioAut) + QStringLiteral(", ") +
                   ado::sqlLiteral(explicacion) + QStringLiteral(", '', ") +
                   (eliminar ? QStringLiteral("'ELIMINAR'") : QStringLiteral("'DESAPROBAR'")) + QStringLiteral(")"));
}

}  // namespace telvar::documents
