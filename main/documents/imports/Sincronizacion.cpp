/*
 * Copies tables from a second database into the program's own and removes products or clients that
 * the second one no longer lists. The two click handlers check permission and connection, then
 * CorrerLista walks the configured list and hands each table to Sincronizar, which writes batched
 * SQL by column name. SincronizarCT instead copies through an updatable recordset by column
 * position, and SincronizarDO deletes inside one transaction. Writes go to the session's fmED
 * connection, whichever connection supplied the list. PlantillasSincro supplies group names with
 * their origin and destination statements.
 */
#include "Sincronizacion.h"

#include <QCoreApplication>
#include <QHash>
#include <QSet>

#include "AnfitrionDocumento.h"
#include "Ask.h"
#include "DlgPersonal.h"
#include "GeneralPRG.h"
#include "GeneralPRGDatos.h"
#include "GeneralPRGPermisos.h"
#include "SentenciasSincro.h"
#include "SesionPrg.h"
#include "SqlLexer.h"
#include "SqlText.h"
#include "StepRunner.h"
#include "TsrADO.h"
#include "TsrCadenas.h"
#include "VbError.h"

namespace telvar::documents::imports {

namespace {
const QString kNoAbierta = QStringLiteral("No se ha abierto una Base de Datos para sincronizar");
// Only rows flagged Incluir take part, and Orden fixes the sequence in which the tables are
// copied.
const QString kLista = QStringLiteral("SELECT * FROM sincronizar WHERE Incluir Order BY Orden;");

// Holds the replaceable opener in a function-local static, created empty on first use. While it
// stays empty, AbrirOrigen opens the file itself.
Sincronizacion::AbridorOrigen& Abridor() {
    static Sincronizacion::AbridorOrigen a;
    return a;
}

// Names compared as the field check does: any case, acute accents on vowels ignored.
QString NombreLlano(QString n) {
    // Lower case comes first because the replacement list holds only lower-case vowels. "CÓDIGO"
    // becomes "codigo" and matches "Codigo", while "Año" and "Ano" stay different since ñ is not
    // in the list.
    n = n.toLower();
    const QString con = QStringLiteral("áéíóú"), sin = QStringLiteral("aeiou");
    for (int i = 0; i < con.size(); ++i) n.replace(con[i], sin[i]);
    return n;
}

// Destination columns of these types receive normalised number text instead of a literal built
// from the origin's type. The integer types below matter only for the ORDEN column.
bool Numerica(int tipo) { return tipo == 14 || tipo == 5 || tipo == 131; }
bool Entera(int tipo) { return tipo == 2 || tipo == 3 || tipo == 16 || tipo == 17 || tipo == 18 || tipo == 19 || tipo == 20 || tipo == 21; }

// Asks for the permission under the window's caption. The message and the authorising name that
// Autorizar can fill in are dropped here; only the yes or no is used.
bool Permitido(AnfitrionDocumento& host, const char* codigo) {
    QString accion = QStringLiteral("Denegar"), mensaje, autorizo;
    return GeneralPRG::Autorizar(QString::fromLatin1(codigo), host.Caption(), 5, QStringLiteral("{root}"), accion, mensaje,
                                 QStringLiteral("BD"), autorizo);
}
}  // namespace

// Trims the configured path and adds the extension unless it is there in any case: "datos" gives
// "datos.mdb", "datos.MDB" stays as it is. An empty path would give just ".mdb", which is why the
// caller refuses it beforehand.
QString Sincronizacion::ArchivoOrigen(const QString& bdOrigen) {
    const QString f = bdOrigen.trimmed();
    return f.right(4).compare(QStringLiteral(".mdb"), Qt::CaseInsensitive) == 0 ? f : f + QStringLiteral(".mdb");
}

// Replaces the opener for the whole process, not for one object. Passing an empty function brings
// back the built-in opening of the file.
void Sincronizacion::InstalarAbridorOrigen(AbridorOrigen abridor) { Abridor() = std::move(abridor); }

// The caller owns the connection returned, and nullptr means that it could not be opened. An
// installed opener takes over completely, so it must keep to the same contract.
std::unique_ptr<dbaccess::TsrADO> Sincronizacion::AbrirOrigen(const QString& archivo) {
    if (Abridor()) return Abridor()(archivo);
    auto origen = std::make_unique<dbaccess::TsrADO>();
    ado::ConnectionPtr cn;
    if (!origen->AbrirCN(cn, dbaccess::ACCES, QString(), archivo)) return nullptr;
    return origen;
}

// Copies from the configured database file. It leaves silently while the document is being edited
// or when permission is denied, and tells the user when no file is set or it cannot be opened. The
// list of tables is read from the program's connection.
void Sincronizacion::cmdSinccro_Click() {
    if (host_.EnEdicion()) return;
    if (!Permitido(host_, "12_300")) return;
    const QString bd = Sesion().bdOrigen.trimmed();
    if (bd.isEmpty()) {
        Ask::msgBox(QStringLiteral("No se ha establecido una Base de Datos para sincronizar"));
        return;
    }
    // Owned by this method, so the origin lives through the whole run of the list and is released
    // on return.
    const auto origen = AbrirOrigen(ArchivoOrigen(bd));
    if (!origen) {
        Ask::msgBox(kNoAbierta);
        return;
    }
    dbaccess::TsrADO* programa = Sesion().fmED;
    if (!programa) return;
    QString resumen;
    const bool completo = CorrerLista(*programa, *origen, true, resumen);
    Ask::msgBox(resumen, vbInformation, completo ? QStringLiteral("Proceso Terminado") : QStringLiteral("Proceso Cancelado"));
}

// Copies from the second connection the window already holds, which is borrowed and not released
// here. It needs both the session flag sincroAbierta and a connection, and asks before writing.
// The list of tables comes from the document's own connection.
void Sincronizacion::cmdSincro_Click() {
    if (!Permitido(host_, "ST_101")) return;
    dbaccess::TsrADO* origen = host_.ConnOS();
    if (!Sesion().sincroAbierta || !origen) {
        Ask::msgBox(kNoAbierta);
        return;
    }
    if (Ask::msgBox(QStringLiteral("Esta opcion esta prevista para migrar datos de QUILLON a TelvarSQL\r\n¿Desea continuar?"), vbYesNo) !=
        vbYes)
        return;
    dbaccess::TsrADO* ed = host_.EntornoDatos();
    if (!ed) return;
    QString resumen;
    if (!CorrerLista(*ed, *origen, false, resumen)) Ask::msgBox(QStringLiteral("Este proceso ha sido Cancelado"));
}

// Runs Sincronizar for each listed table until one sets cancel, and returns false if that happened
// or the list could not be opened. The flag archivo tells the file run from the run over the
// window's connection and changes how both statements are built. The partial summary of the table
// that cancelled is still added.
bool Sincronizacion::CorrerLista(dbaccess::TsrADO& conexionLista, dbaccess::TsrADO& origen, bool archivo, QString& resumen) {
    const auto lista = conexionLista.OpenRS(kLista, ado::adLockReadOnly, ado::adOpenStatic);
    if (!lista) {
        Ask::msgBox(QStringLiteral("Parece que no está configurado el interface para Sincronizar con QUILLON"));
        return false;
    }
    bool cancel = false;
    for (lista->MoveFirst(); !lista->isEOF() && !cancel; lista->MoveNext()) {
        const QString origenAcces = (*lista)["OrigenAcces"].Value().toText();
        const QString tabla = (*lista)["TablaMySQL"].Value().toText();
        const QString nomLlave = (*lista)["NomLlave"].Value().toText();
        const int idx = (*lista)["IdxLlave"].Value().cInt();
        QString sqlOri;
        // In a file run the list may hold a complete SELECT, which is used as written apart from
        // lower case. Otherwise the entry is taken as a table name: "Ventas" with key "Id" becomes
        // "select * from ventas order by id;".
        if (archivo && TsrCadenas::PrimeraPalabra(origenAcces).toUpper() == QStringLiteral("SELECT"))
            sqlOri = origenAcces.toLower();
        else
            sqlOri = (QStringLiteral("SELECT * FROM ") + origenAcces + QStringLiteral(" Order BY ") + nomLlave + u';').toLower();
        // Sincronizar takes only column names and types from this recordset and reads the keys
        // with a query of its own, so a file run can ask for no rows at all.
        const QString sqlDes = (QStringLiteral("SELECT * FROM ") + tabla + QStringLiteral(" Order BY ") + nomLlave +
                                (archivo ? QStringLiteral(" LIMIT 0;") : QStringLiteral(";")))
                                   .toLower();
        QString parcial;
        Sincronizar(sqlOri, sqlDes, idx, tabla, origen, parcial, cancel);
        resumen += QStringLiteral("\r\n") + parcial;
    }
    return !cancel;
}

// Copies one table: checks the columns, reads the destination's keys, then turns each origin row
// into an insert or an update. idLlave is the zero-based position of the key and must fit both
// recordsets. Cancel is only ever raised here, so the caller has to start it at false. Resumen is
// emptied first and filled only when the row loop has been run.
void Sincronizacion::Sincronizar(const QString& SQLori, const QString& SQLdes, int idLlave, const QString& GrupoDatos,
                                 dbaccess::TsrADO& BDP, QString& Resumen, bool& Cancel) {
    Resumen.clear();
    SesionPrg& s = Sesion();
    dbaccess::TsrADO* destino = s.fmED;
    dbaccess::TsrADO* ed = host_.EntornoDatos();
    if (!destino || !ed) return;
    if (s.modoDepuracion) DlgPersonal::MostrarTexto(SQLori);
    GeneralPRG::AvisoEstado(QStringLiteral("Actualizando ") + GrupoDatos);
    const auto ori = BDP.OpenRS(SQLori, ado::adLockReadOnly, ado::adOpenStatic);
    const auto lay = ori ? destino->OpenRS(SQLdes, ado::adLockReadOnly, ado::adOpenStatic) : nullptr;
    const int nOri = ori ? ori->Fields().Count() : 0;
    const int nDes = lay ? lay->Fields().Count() : 0;
    // A recordset that did not open counts as zero columns. With three columns on either side,
    // idLlave may be 0, 1 or 2; a 3 is refused here before it is used as an index.
    if (!ori || !lay || idLlave < 0 || idLlave >= nOri || idLlave >= nDes) {
        Ask::msgBox(QStringLiteral("Ocurrio un error importando el Grupo << ") + GrupoDatos + QStringLiteral(" >> Sentencia: \r\n") +
                    SQLori);
        Cancel = true;
        return;
    }
    // The name comes from the destination, because the key query and the WHERE clauses run there;
    // the origin may spell it differently.
    const QString llave = lay->Fields().Item(idLlave).Name();

    // Field check, position by position.
    QHash<QString, int> tipos;  // destination column (lower case) -> type
    // The check below compares by position, but the copy looks columns up by name in this table. A
    // column that the user accepted despite a mismatch is therefore still written under its own
    // name, or dropped if the destination has none so called.
    for (int i = 0; i < nDes; ++i) tipos.insert(lay->Fields().Item(i).Name().toLower(), lay->Fields().Item(i).Type());
    QString campos;
    for (int i = 0; i < nOri; ++i) {
        const QString o = ori->Fields().Item(i).Name();
        const QString d = i < nDes ? lay->Fields().Item(i).Name() : QString();
        // Each mismatch asks again, and one refusal cancels the whole list. Origin columns beyond
        // the destination's last are not compared here; the differing count is asked about at the
        // first row.
        if (i < nDes && NombreLlano(o) != NombreLlano(d) &&
            Ask::msgBox(QStringLiteral("<< ") + GrupoDatos + QStringLiteral(" >> Los Campos Origen y Destino no concuerdan ") + o +
                            QStringLiteral(" Vs ") + d + QStringLiteral("\r\n¿Desea Continuar?"),
                        vbYesNo, QStringLiteral("Advertencia")) != vbYes) {
            Cancel = true;
            return;
        }
        campos += o + QStringLiteral("    -    ") + d + QStringLiteral("    -    ") +
                  (i < nDes ? QString::number(lay->Fields().Item(i).Type()) : QString()) + u'\r';
    }
    // In debug mode the column pairs are shown before anything is written. Answering no also turns
    // debug mode off for the session.
    if (s.modoDepuracion && Ask::msgBox(campos + QStringLiteral("\rDesea contunuar?"), vbYesNo) != vbYes) {
        s.modoDepuracion = false;
        Cancel = true;
        return;
    }
    // An origin without rows ends here with an empty summary and Cancel untouched, so the list
    // moves on to the next table.
    if (ori->RecordCount() <= 0) return;

    // The destination's keys, read once: a key held twice stops the table.
    QHash<QString, int> claves;
    const QString tablaSql = ado::sqlIdentifier(GrupoDatos), llaveSql = ado::sqlIdentifier(llave);
    if (const auto k = destino->OpenRS(QStringLiteral("SELECT ") + llaveSql + QStringLiteral(" FROM ") + tablaSql,
                                       ado::adLockReadOnly, ado::adOpenForwardOnly)) {
        // Counts how often each key text occurs, which later decides the row's fate: 0 is an
        // insert, 1 an update, and 2 or more stops the copy.
        for (; !k->isEOF(); k->MoveNext()) ++claves[k->Fields().Item(0).Value().toText()];
    }

    long long insertados = 0, actualizados = 0, fallidos = 0;
    int avisos = 0;
    bool duplicado = false;
    long long numero = 0;
    // Rows go in batches of one kind (new or existing) and one column list: one statement a
    // batch, each committed as it runs. A batch the server refuses is sent again row by row, so
    // that only the refused rows stay out, each named; only a table where a refused statement
    // leaves none of its rows takes batches.
    struct Fila {
        long long numero = 0;
        QString texto, llave;  // key as text, and as the value the insert writes
        QStringList valores;
    };
    // The pending batch. Its kind and column list hold for all its rows, loteClaves holds their
    // keys and loteTexto the length of their values, so that the loop can tell when the next row
    // no longer fits.
    QList<Fila> lote;
    bool loteNuevo = false;
    QStringList loteColumnas;
    QSet<QString> loteClaves;
    qsizetype loteTexto = 0;
    using Lotes = sync::SentenciasSincro;
    // A new row carries its key first; an existing one is found by its key as text.
    const auto filaLote = [&](bool nuevo, const QStringList& columnas, const Fila& f) {
        return nuevo ? Lotes::FilaLote{f.llave, QStringList{llaveSql} + columnas, QStringList{f.llave} + f.valores}
                     : Lotes::FilaLote{ado::sqlLiteral(f.texto), columnas, f.valores};
    };
    // One row's statement, also used when a refused batch is sent again. An existing row gives
    // UPDATE t SET a = 1, b = 2 WHERE key = 'K7'. It needs at least one column, which vaciar makes
    // sure of.
    const auto sentenciaFila = [&](bool nuevo, const QStringList& columnas, const Fila& f) {
        if (nuevo) return Lotes::InsercionLote(tablaSql, {filaLote(true, columnas, f)});
        QStringList sets;
        for (int i = 0; i < columnas.size(); ++i) sets << columnas[i] + QStringLiteral(" = ") + f.valores[i];
        return QStringLiteral("UPDATE ") + tablaSql + QStringLiteral(" SET ") + sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ") +
               llaveSql + QStringLiteral(" = ") + ado::sqlLiteral(f.texto);
    };
    // When this is false, the loop empties the batch before adding each further row, so every
    // statement carries a single row.
    const bool enLotes = Lotes::Transaccional(*destino, GrupoDatos);
    const auto sentenciaLote = [&]() {
        if (lote.size() == 1) return sentenciaFila(loteNuevo, loteColumnas, lote.first());
        QList<Lotes::FilaLote> filas;
        for (const Fila& f : lote) filas << filaLote(loteNuevo, loteColumnas, f);
        return loteNuevo ? Lotes::InsercionLote(tablaSql, filas) : Lotes::ActualizacionLote(tablaSql, llaveSql, filas);
    };
    const auto contar = [&](long long n) { (loteNuevo ? insertados : actualizados) += n; };
    // Sends the pending batch and resets it. The counters rise only for statements that succeeded,
    // apart from existing rows without columns, which need no statement. The kind and column list
    // are left alone, since the next row sets them.
    const auto vaciar = [&] {
        if (lote.isEmpty()) return;
        // A new row without other columns still has its key to insert, but an UPDATE without
        // columns would have an empty SET.
        if (loteNuevo || !loteColumnas.isEmpty()) {
            if (destino->ExecuteSQL(sentenciaLote())) {
                contar(lote.size());
            } else {
                for (const Fila& f : lote) {
                    // A batch of one has just been refused as it stands, so it is not sent a
                    // second time and goes straight to the failures.
                    if (lote.size() > 1 && destino->ExecuteSQL(sentenciaFila(loteNuevo, loteColumnas, f))) {
                        contar(1);
                        continue;
                    }
                    // Kept in the summary and on the status line; the copy goes on.
                    ++fallidos;
                    // The key was marked as present when the row joined the batch. Taking it out
                    // again lets a row with that key, read after this point, be tried as an insert
                    // rather than as an update of a row that is not there.
                    if (loteNuevo) claves.remove(f.texto);
                    GeneralPRG::AvisoEstado(QStringLiteral("NO SE GUARDO ") + GrupoDatos + QStringLiteral(" - Registro: ") +
                                            QString::number(f.numero) + QStringLiteral(" << ") + llave + QStringLiteral(" = ") + f.texto +
                                            QStringLiteral(" >> ") + destino->LastErrorDesc());
                }
            }
        } else {
            contar(lote.size());  // nothing to change
        }
        lote.clear();
        loteClaves.clear();
        loteTexto = 0;
    };
    // A batch stays a few hundred rows and about a megabyte of text.
    constexpr int kLote = 500;
    // 1 << 20 is 1,048,576 characters, counting the values alone. The limit is tested before a row
    // is added, so a batch can exceed it by its last row.
    constexpr qsizetype kTextoLote = 1 << 20;
    for (ori->MoveFirst(); !ori->isEOF(); ori->MoveNext()) {
        // Lets the window repaint and the status line move during a long copy, while clicks and
        // keys are held back so that they cannot start another action midway.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        ++numero;
        const Variant vLlave = ori->Fields().Item(idLlave).Value();
        const QString texto = vLlave.toText();
        const QString literal = ado::sqlLiteral(texto);
        // A key the table does not know gives 0. Keys are compared as text on both sides, so they
        // must read the same in both databases to be matched.
        const int cuantas = claves.value(texto);
        // A destination key held twice stops the copy only when the origin brings that key. The
        // pending rows go out first, so that the summary counts them, and the loop ends with the
        // rest of the table unread.
        if (cuantas > 1) {
            vaciar();
            Ask::msgBox(QStringLiteral("<< ") + GrupoDatos + QStringLiteral(" >> El campo llave configurado para sincronizar ") +
                        GrupoDatos + QStringLiteral(" Genera valores duplicados. Cancele esta rutina y consulte a Soporte Tecnico"));
            duplicado = true;
            break;
        }
        const bool nuevo = cuantas == 0;
        GeneralPRG::AvisoEstado(nuevo ? QStringLiteral("INSERTADO ") + GrupoDatos + QStringLiteral(" - Registro: ") +
                                            QString::number(numero) + QStringLiteral(" <<  WHERE ") + llave + u'=' + literal +
                                            QStringLiteral(" >>")
                                      : QStringLiteral("ACTUALIZANDO ") + GrupoDatos + QStringLiteral(" - Registro: ") +
                                            QString::number(numero) + QStringLiteral(" << ") + llave + QStringLiteral(" = ") +
                                            texto + QStringLiteral(" >>"));
        if (nOri != nDes) {
            // Asked at the first row only; avisos then stays above zero and the remaining rows
            // pass without a question.
            if (avisos == 0 &&
                Ask::msgBox(QStringLiteral("Las tabla << ") + GrupoDatos +
                                QStringLiteral(" >> En Origen y Destino no concuerda en el Numero de Campos\r\n¿Desea Continuar?"),
                            vbYesNo, QStringLiteral("Advertencia")) != vbYes) {
                vaciar();
                Cancel = true;
                return;
            }
            ++avisos;
        }
        QStringList columnas;
        Fila fila;
        fila.numero = numero;
        fila.texto = texto;
        // An insert writes the key as a value of the origin column's type, whereas an update looks
        // for it by its text.
        fila.llave = sync::SentenciasSincro::ValorSQL(vLlave, sync::SentenciasSincro::ClaseDe(ori->Fields().Item(idLlave).Type()));
        for (int i = 0; i < nOri; ++i) {
            if (i == idLlave) continue;
            const ado::Field f = ori->Fields().Item(i);
            const Variant v = f.Value();
            // A null in the origin does not blank the destination: the column is left out, an
            // existing value stays, and a new row gets the column's default. It also changes the
            // row's column list, which can start a new batch.
            if (v.isNull()) continue;
            const QString nombre = f.Name();
            const auto t = tipos.constFind(nombre.toLower());
            // Columns that the destination does not have are dropped without a message.
            if (t == tipos.constEnd()) continue;
            QString valor;
            // The destination's type decides here, not the origin's, and the text is normalised
            // with a point as decimal separator. Text that normalises to nothing is written as
            // NULL, since an empty place would break the statement.
            if (Numerica(*t)) {
                valor = GeneralPRG::NormalizarNumero(v.toText(), QStringLiteral("."));
                if (valor.isEmpty()) valor = QStringLiteral("NULL");
            } else if (nombre.toUpper() == QStringLiteral("ORDEN") && Entera(*t)) {
                // An integer ORDEN column does not take the origin's number but one from
                // TablaConsec on the document's connection, asked for each row, updates included.
                valor = QString::number(ed->TablaConsec(QStringLiteral("diario")));
            } else {
                valor = sync::SentenciasSincro::ValorSQL(v, sync::SentenciasSincro::ClaseDe(f.Type()));
            }
            columnas << ado::sqlIdentifier(nombre);
            fila.valores << valor;
        }
        // The pending rows must leave before a row that cannot share their statement. With A1 and
        // A2 new and A3 existing, A1 and A2 go out as one insert before A3 opens an update batch.
        // A key already in the batch also forces this, so that two rows for one key are written in
        // the order read.
        if (!lote.isEmpty() && (!enLotes || loteNuevo != nuevo || loteColumnas != columnas || lote.size() >= kLote ||
                                loteTexto >= kTextoLote || loteClaves.contains(texto)))
            vaciar();
        loteNuevo = nuevo;
        loteColumnas = columnas;
        loteClaves.insert(texto);
        for (const QString& v : fila.valores) loteTexto += v.size();
        lote << fila;
        // The key now counts as present once, so a later origin row with the same key becomes an
        // update instead of a second insert.
        if (nuevo) claves.insert(texto, 1);
    }
    // The loop sends a batch only when a following row does not fit, so the last one is still
    // pending here. After a duplicate key the batch is already empty and this does nothing.
    vaciar();
    const QString raya(50, u'-');
    Resumen = raya + QStringLiteral("\r\nTabla o Vista: ") + GrupoDatos + QStringLiteral("\r\nSe insertaron ") + QString::number(insertados) +
              QStringLiteral(" Registos \r\nSe Actualizaron ") + QString::number(actualizados) + QStringLiteral(" Registros\r\n") +
              (fallidos > 0 ? QStringLiteral("No se pudieron guardar ") + QString::number(fallidos) + QStringLiteral(" Registros\r\n") : QString()) +
              raya + QStringLiteral("\r\n");
    // Raised only after the summary is built, so the rows saved before the duplicate are still
    // reported.
    if (duplicado) Cancel = true;
}

namespace {

// The origin command's one parameter, the month code: an Access-style "[CodMes]" in its text.
QString ConMes(const QString& sql, const QString& mes) {
    ado::SqlMarkerOptions o;
    o.forms = {ado::SqlMarkerForm{QStringLiteral("["), QStringLiteral("]")}};
    const auto r = ado::substituteSqlMarkers(sql, o, [&](const ado::SqlMarker& m) {
        return m.name.compare(QStringLiteral("CodMes"), Qt::CaseInsensitive) == 0 ? ado::SqlMarkerValue::text(mes)
                                                                                   : ado::SqlMarkerValue::notMarker();
    });
    if (!r) throw VbError(5, QStringLiteral("CodMes"));
    return *r;
}

// Turns a failed call into a VbError for the surrounding step. It reads the connection's last
// error, so it has to follow the failing call before another statement runs on that connection.
void Requerir(bool ok, dbaccess::TsrADO& cn) {
    if (!ok) throw VbError(cn.LastErrorNumber(), cn.LastErrorDesc());
}

}  // namespace

// Copies one group row by row through an updatable recordset, pairing columns by position where
// Sincronizar pairs them by name, so both statements must list their columns in the same order.
// True means that the copy reached its end, or that the session is set to LOCAL and nothing had to
// be copied. A missing connection or an error gives false.
bool Sincronizacion::SincronizarCT(const QString& SQLori, const QString& SQLdes, int idLlave, const QString& GrupoDatos) {
    SesionPrg& s = Sesion();
    if (s.generar.trimmed().toUpper() == QStringLiteral("LOCAL")) return true;
    dbaccess::TsrADO* origen = host_.ConnOS();
    dbaccess::TsrADO* destino = s.fmED;
    if (!origen || !destino) return false;
    const bool existencias = GrupoDatos.compare(QStringLiteral("existencias"), Qt::CaseInsensitive) == 0;
    bool completo = false;
    // Rows are saved one by one: an error ends the copy and keeps what was saved.
    StepRunner::skipOnError(s.modoDepuracion, [&] {
        const auto ori = origen->OpenRS(ConMes(SQLori, s.mesACT), ado::adLockReadOnly, ado::adOpenStatic);
        Requerir(ori != nullptr, *origen);
        const long long total = ori->RecordCount();
        const auto des = destino->OpenRS(SQLdes, ado::adLockOptimistic, ado::adOpenDynamic);
        Requerir(des != nullptr, *destino);
        const int nDes = des->Fields().Count();
        if (idLlave < 0 || idLlave >= nDes || idLlave >= ori->Fields().Count()) throw VbError(9, QStringLiteral("idLlave"));
        // Each key's first row, found once instead of searching from the first row each time.
        QHash<QString, long long> filas;
        // Positions count from 1, so the 0 that a lookup gives for an unknown key can mean a new
        // row. If a key occurs in rows 2 and 5, row 2 is the one kept and updated.
        for (long long n = 1; !des->isEOF(); des->MoveNext(), ++n)
            if (!filas.contains(des->Fields().Item(idLlave).Value().toText())) filas.insert(des->Fields().Item(idLlave).Value().toText(), n);
        const QString titulo = QStringLiteral("Actualizando ") + GrupoDatos;
        long long numero = 0;
        for (ori->MoveFirst(); !ori->isEOF(); ori->MoveNext()) {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            GeneralPRG::AvisoEstado(titulo + QStringLiteral(" ") + QString::number(++numero) + QStringLiteral(" / ") + QString::number(total));
            const QString llave = ori->Fields().Item(idLlave).Value().toText();
            const long long fila = filas.value(llave);
            if (fila > 0) {
                des->setAbsolutePosition(fila);
            } else {
                des->AddNew();
                // A new stock row cannot be filled by position, because its first column is
                // computed by the query. The real columns are set by name instead: place B1, month
                // 05 and product A7 give the key "B1-05-A7".
                if (existencias) {
                    const QString cod = (*ori)["CodProduct"].Value().toText();
                    const QString puesto = (*ori)["Puesto"].Value().toText();
                    (*des)["CodProduct"].setValue(Variant(cod));
                    (*des)["Puesto"].setValue((*ori)["Puesto"].Value());
                    // A stock row is the session month's, under its usual key.
                    (*des)["Mes"].setValue(Variant(s.mesACT));
                    (*des)["Llave"].setValue(Variant((puesto + u'-' + s.mesACT + u'-' + cod).trimmed()));
                } else {
                    des->Fields().Item(idLlave).setValue(ori->Fields().Item(idLlave).Value());
                }
            }
            // For stock only the count is copied, to new and existing rows alike; product, place,
            // month and key are written just once, when the row is added.
            if (existencias) {
                (*des)["Exist"].setValue((*ori)["Exist"].Value());
            } else {
                // Stops at the shorter of the two column lists. The key is skipped because a new
                // row already has it and an existing row was found by it, and a null leaves the
                // destination's value alone.
                for (int i = 0; i < nDes && i < ori->Fields().Count(); ++i) {
                    const Variant v = ori->Fields().Item(i).Value();
                    if (i != idLlave && !v.isNull()) des->Fields().Item(i).setValue(v);
                }
            }
            des->Update();
            // The new row's position is remembered, so a repeated key in the origin edits this row
            // instead of adding another.
            if (fila == 0) filas.insert(llave, des->AbsolutePosition());
        }
        // Reached only when no call threw, so a copy that ended early reports false although its
        // saved rows remain.
        completo = true;
    });
    GeneralPRG::AvisoEstado(QString());
    return completo;
}

// Deletes from the program's database the products or clients whose code the origin does not list.
// It collects both code lists first, then deletes the missing ones under a savepoint each, and
// commits at the end. Another group name raises an error in the first step, before anything is
// deleted.
void Sincronizacion::SincronizarDO(const QString& GrupoDatos) {
    SesionPrg& s = Sesion();
    dbaccess::TsrADO* origen = host_.ConnOS();
    dbaccess::TsrADO* destino = s.fmED;
    if (!origen || !destino) return;
    const bool productos = GrupoDatos.compare(QStringLiteral("productos"), Qt::CaseInsensitive) == 0;
    const bool clientes = GrupoDatos.compare(QStringLiteral("clientes"), Qt::CaseInsensitive) == 0;
    StepRunner run(s.modoDepuracion);
    run.setTitle(QStringLiteral("Error inesperado << Describir >>"));
    run.setMessagePrefix(QString());
    run.setRollback([destino] {
        if (destino->TransaccionIniciada()) destino->COMMIT();  // what was deleted stays deleted
    });
    QSet<QString> listados;
    QStringList programa;
    const QString llave = productos ? QStringLiteral("IdProd") : QStringLiteral("IdCliente");
    if (!run.step(QStringLiteral("Abrir"), [&] {
            if (!productos && !clientes) throw VbError(3709, QStringLiteral("No hay una consulta para el grupo ") + GrupoDatos);
            // Only active products are listed, so one that is inactive in the origin counts as
            // missing and is deleted from the program too.
            const QString lista = (productos ? QStringLiteral("SELECT * FROM productos WHERE Activo = -1;")
                                             : QStringLiteral("SELECT terceros.IdTercero, clientes.TipoCliente, clientes.Regimen "
                                                              "FROM terceros INNER JOIN clientes ON terceros.IdTercero = clientes.IdCliente;"))
                                      .toLower();
            const auto ori = origen->OpenRS(lista, ado::adLockOptimistic, ado::adOpenStatic);
            Requerir(ori != nullptr, *origen);
            const auto des = destino->OpenRS(
                (productos ? QStringLiteral("SELECT IdProd FROM productos") : QStringLiteral("SELECT IdCliente FROM clientes;")).toLower(),
                ado::adLockReadOnly, ado::adOpenStatic);
            Requerir(des != nullptr, *destino);
            // Emptied inside the step, so that running it again starts from clean lists.
            listados.clear();
            programa.clear();
            const QString campo = productos ? QStringLiteral("IdProd") : QStringLiteral("IdTercero");
            for (; !ori->isEOF(); ori->MoveNext()) listados.insert((*ori)[campo].Value().toText());
            for (; !des->isEOF(); des->MoveNext()) programa << des->Fields().Item(0).Value().toText();
        }))
        return;
    // With an empty origin list every code in the program would look missing and be deleted, so
    // nothing is done in that case.
    if (listados.isEmpty() || programa.isEmpty()) return;
    // One transaction: a product leaves with all its stock rows or not at all, and a row the
    // database refuses (still used by documents) is kept and told.
    if (!run.step(QStringLiteral("Transaccion"), [&] { Requerir(destino->BEGIN(), *destino); })) return;
    for (const QString& codigo : programa) {
        if (listados.contains(codigo)) continue;
        const bool seguir = run.step(QStringLiteral("Borrar"), [&] {
            // Marks the state before this code, so that a refusal undoes only its own deletes. If
            // A1 is gone and A2 is refused after its stock was deleted, A2 gets its stock back and
            // A1 stays deleted.
            Requerir(destino->ExecuteSQL(QStringLiteral("SAVEPOINT purga")), *destino);
            const QString lit = ado::sqlLiteral(codigo);
            // After the first refusal the && chain skips the remaining deletes. The dependent
            // tables go before the product itself, so their rows no longer refer to it when its
            // turn comes.
            bool ok = true;
            // A product's stock, costs and prices go with it; rows of documents keep it.
            if (productos)
                for (const char* t : {"existencias", "costos", "preciob"})
                    ok = ok && destino->ExecuteSQL(QStringLiteral("DELETE FROM ") + QLatin1String(t) + QStringLiteral(" WHERE CodProducto = ") + lit);
            ok = ok && destino->ExecuteSQL(QStringLiteral("DELETE FROM ") + (productos ? QStringLiteral("productos") : QStringLiteral("clientes")) +
                                                QStringLiteral(" WHERE ") + llave + QStringLiteral(" = ") + lit);
            if (!ok) {
                // The error is read before the rollback, because that is a statement on the same
                // connection and could replace it.
                const int n = destino->LastErrorNumber();
                const QString d = destino->LastErrorDesc();
                destino->ExecuteSQL(QStringLiteral("ROLLBACK TO SAVEPOINT purga"));
                throw VbError(n, d);
            }
        });
        // The runner's answer decides whether the remaining codes are tried after a failure.
        if (!seguir) return;
    }
    // Confirms all the deletes together. The step is marked as not ignorable, since without the
    // commit they are not made lasting.
    run.step(QStringLiteral("Confirmar"), [&] { Requerir(destino->COMMIT(), *destino); }, StepRunner::Ignorable::No);
}

// Builds the group name, origin statement and destination statement for products, stock and
// clients. It returns an empty list, after telling the user, when the second database is not open.
// The month is read at the time of the call, so the list must be built again if the session's
// month changes.
QList<Sincronizacion::Plantilla> Sincronizacion::PlantillasSincro() {
    if (!Sesion().sincroAbierta) {
        Ask::msgBox(kNoAbierta);
        return {};
    }
    // Quoted as a literal because it is placed directly into the stock statement below.
    const QString mes = ado::sqlLiteral(Sesion().mesACT);
    QList<Plantilla> p = {
        {QStringLiteral("productos"), QStringLiteral("000_productos"), QStringLiteral("SELECT * FROM 000_productos;")},
        {QStringLiteral("existencias"), QStringLiteral("SELECT sqid, CodProduct, Puesto, Exist FROM qsexistencias;"),
         // This database keeps stock per month and names its columns its own way: the copy
         // writes the month's count under the names the second database uses.
         QStringLiteral("SELECT concat(CodProducto, Puesto) AS id, existencias.CodProducto AS CodProduct, existencias.Puesto, "
                        "existencias.ConteoFisico AS Exist, existencias.Mes, existencias.Llave FROM existencias WHERE existencias.Mes = ") +
             mes + u';'},
        {QStringLiteral("clientes"),
         QStringLiteral("SELECT terceros.IdTercero, terceros.Nombre, terceros.Dirección, terceros.Ciudad, terceros.Telefono, "
                        "terceros.Contacto, terceros.Email, terceros.FechaNac, clientes.TipoCliente, clientes.Regimen, clientes.Cartera "
                        "FROM terceros INNER JOIN clientes ON terceros.IdTercero = clientes.IdCliente;"),
         QStringLiteral("SELECT          IdCliente,          Nombre,          Dirección,          Ciudad,          Telefono,          "
                        "Contacto,          Email,          FechaNac,          TipoCliente, clientes.Regimen, clientes.Cartera FROM clientes;")},
    };
    for (Plantilla& x : p) {
        // The origin statements hold no literals and can be lowered whole. The stock destination
        // carries the month literal, which a plain toLower would change as well if it had
        // capitals.
        x.origen = x.origen.toLower();
        x.destino = ado::sqlLowerCode(x.destino);
    }
    return p;
}

}  // namespace telvar::documents::imports
