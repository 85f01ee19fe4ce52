/*
 * Copies tables from a remote server into the local database. Conectar must succeed first: it
 * opens both connections and, if the policy says so, a local transaction that the caller ends with
 * COMMIT or ROLLBACK. Sincronizar copies a table in batches and then deletes marked rows the
 * remote no longer sends; Sincro_PE goes row by row and keeps local choices in permission and
 * script tables. Both match rows by a normalised key and mark what they write in the Sinc column.
 * Progress goes out as signals, and Cancelar is looked at after each row.
 */
#include "EspejoTablas.h"

#include <QCoreApplication>
#include <algorithm>
#include <QHash>
#include <QRegularExpression>

#include "Ask.h"
#include "DlgPersonal.h"
#include "Field.h"
#include "Fields.h"
#include "GeneralPRG.h"
#include "SentenciasSincro.h"
#include "SesionPrg.h"
#include "SqlLexer.h"
#include "SqlText.h"
#include "StepRunner.h"
#include "TraductorErrores.h"
#include "VbError.h"

namespace telvar::sync {

using namespace telvar::dbaccess;

namespace {

const QString kCRLF = QStringLiteral("\r\n");
const QString kTituloCopia = QStringLiteral("Sincronizando...");

// Keys as the server compares them: letter case and trailing blanks do not count.
QString Normal(const QString& llave) {
    // "Ab1  " and "AB1" both become "ab1", so they land on the same entry of the key maps.
    QString k = llave.toLower();
    while (k.endsWith(QLatin1Char(' '))) k.chop(1);
    return k;
}

// Index of the first name that matches whatever its letter case, or -1; callers use the -1 to tell
// that a column is absent.
int Posicion(const QStringList& nombres, const QString& nombre) {
    for (int i = 0; i < nombres.size(); ++i)
        if (nombres[i].compare(nombre, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

// A batch stays a few hundred rows and about a megabyte of text.
constexpr int kFilasLote = 500;
// Counted in characters of the value texts, 1,048,576 of them; names and keywords of the statement
// are not included.
constexpr qsizetype kTextoLote = 1 << 20;

// One remote row as the local table takes it.
struct FilaEspejo {
    bool vacia = true;  // nothing to write: every value null, or the row's error was ignored
    bool actualizar = false;
    QString texto, clave, literal;  // the key as text, as compared, as SQL
    // columnas and valores run in step: entry k of one belongs to entry k of the other.
    QList<int> columnas;            // local columns, in the order the row first sets them
    QStringList valores;
};

}  // namespace

EspejoTablas::EspejoTablas(Politica politica, QObject* parent) : QObject(parent), politica_(std::move(politica)) {}

EspejoTablas::~EspejoTablas() = default;

// Falls back to MySQL's usual port when there is no session or it names none. Conectar uses the
// result for both servers, so the remote one must listen on the same port as the local one.
QString EspejoTablas::PuertoSesion() {
    TsrADO* ed = Sesion().fmED;
    return ed && !ed->Puerto().isEmpty() ? ed->Puerto() : QStringLiteral("3306");
}

void EspejoTablas::Estado(const QString& texto) {
    // The signal gets a local variable, so a receiver that changes the text does not touch the
    // caller's.
    QString t = texto;
    emit MsgStatus(t);
}

bool EspejoTablas::Conectar() {
    // Every field is required, passwords included. The test comes before the old connections are
    // replaced, so a missing value leaves them as they were.
    for (const QString* campo : {&Host_L, &Host_R, &NombreBD_L, &NombreBD_R, &Usuario_L, &Usuario_R, &PassWord_L, &PassWord_R})
        if (campo->isEmpty()) return false;
    // The objects exist from here on even if a connection below fails, so callers have to go by
    // the returned value and not by whether local_ is set.
    local_ = std::make_unique<TsrADO>();
    remoto_ = std::make_unique<TsrADO>();
    Estado(QStringLiteral("Estableciendo conexion con el Servidor Local"));
    if (!local_->AbrirCN(cnL_, MYSQL50, Host_L, NombreBD_L, Usuario_L, PassWord_L, PuertoSesion())) return false;
    Estado(QStringLiteral("Estableciendo conexion con el Servidor Remoto"));
    if (!remoto_->AbrirCN(cnR_, MYSQL50, Host_R, NombreBD_R, Usuario_R, PassWord_R, PuertoSesion())) return false;
    Estado(QStringLiteral("Las conexiones se han Establecido correctamente"));
    // Only the local side gets a transaction; the remote one is just read.
    if (politica_.transaccionEnConectar) local_->BEGIN();
    return true;
}

bool EspejoTablas::COMMIT() { return local_ && local_->COMMIT(); }
bool EspejoTablas::ROLLBACK() { return local_ && local_->ROLLBACK(); }

// Accepts one single statement that begins CREATE TABLE, optionally IF NOT EXISTS, then the
// expected name and an opening parenthesis. With tabla "menu", "CREATE TABLE `menu` (" passes,
// while a TEMPORARY table, another name, a LIKE copy or a second statement is refused.
bool EspejoTablas::EsCreacionDeTabla(const QString& texto, const QString& tabla) {
    const QList<ado::SqlStatementText> sentencias = ado::sqlStatements(texto);
    if (sentencias.size() != 1) return false;
    const QString& s = sentencias.first().text;
    // The statement as words: plain code cut into names and signs, a back-quoted name as one.
    QStringList palabras;
    QList<bool> citadas;
    // A run of name characters counts as one word and any other sign as a word of its own, so
    // "menu(" gives "MENU" and "(".
    static const QRegularExpression palabra(QStringLiteral("[A-Za-z0-9_$]+|[^\\s]"));
    for (const ado::SqlToken& t : ado::sqlTokens(s)) {
        const QString parte = s.mid(t.start, t.length);
        if (t.region == ado::SqlRegion::Code) {
            for (auto it = palabra.globalMatch(parte); it.hasNext();) {
                palabras << it.next().captured(0).toUpper();
                citadas << false;
            }
        } else if (t.region == ado::SqlRegion::BackQuoted) {
            if (!t.closed || parte.size() < 2) return false;
            // Inside back quotes a doubled quote stands for one, so the name is compared as the
            // server would read it.
            palabras << parte.mid(1, parte.size() - 2).replace(QStringLiteral("``"), QStringLiteral("`"));
            citadas << true;
        } else if (t.region == ado::SqlRegion::SingleQuoted || t.region == ado::SqlRegion::DoubleQuoted) {
            // A string is reduced to a mark and flagged as quoted, so its content can never pass
            // for a keyword. Other regions, such as comments, add no word at all.
            palabras << QStringLiteral("'");
            citadas << true;
        }
    }
    int i = 0;
    // citadas matters here: a quoted name spelled CREATE or TABLE must not count as the keyword.
    // The length test lets the checks run past the last word without harm.
    auto es = [&](const char* w) { return i < palabras.size() && !citadas[i] && palabras[i] == QLatin1String(w); };
    if (!es("CREATE")) return false;
    ++i;
    if (!es("TABLE")) return false;
    ++i;
    if (es("IF")) {
        // Near the end of the text mid returns fewer than three words, and the comparison then
        // fails as it should.
        if (palabras.mid(i, 3) != QStringList{"IF", "NOT", "EXISTS"}) return false;
        i += 3;
    }
    // Plain words were upper-cased above and quoted ones were not, so the name is compared without
    // regard to case.
    if (i >= palabras.size() || palabras[i].compare(tabla, Qt::CaseInsensitive) != 0) return false;
    ++i;
    return es("(");
}

// A fixed layout for this one table, whatever the remote has. It has no Sinc column; CopiarTabla
// adds that afterwards if the remote result carries one.
QString EspejoTablas::DefinicionRpts32(const QString& motor) {
    return QStringLiteral("CREATE TABLE `rpts32` ( \r\n  `ID` varchar(50) NOT NULL, \r\n  `NombreBase` varchar(50) NOT NULL, "
                          "\r\n  `Titulo` varchar(30) default '', \r\n  `Fecha` datetime NOT NULL,   `rpt` longtext,   "
                          "PRIMARY KEY (`ID`) ) ENGINE=") +
           motor + QStringLiteral(" DEFAULT CHARSET=latin1; ");
}

QString EspejoTablas::TextoResumen(const QString& tabla, int cuenta) {
    const QString linea = QString(50, QLatin1Char('-'));
    return linea + kCRLF + QStringLiteral("Tabla o Vista: ") + tabla + kCRLF + QStringLiteral("Se insertaron ") +
           QString::number(cuenta) + QStringLiteral(" Registos ") + kCRLF + linea + kCRLF;
}

// Creates the table from the remote definition if it is missing, for Sincro_PE. An existing table
// is accepted by name alone; its columns are not compared.
bool EspejoTablas::VerificarEstructura(const QString& NombreTabla) {
    if (local_->ExisteTabla(NombreTabla)) return true;
    ado::RecordsetPtr rs = remoto_->OpenRS(QStringLiteral("SHOW CREATE TABLE ") + ado::sqlIdentifier(NombreTabla) + QLatin1Char(';'));
    if (!rs || rs->RecordCount() < 1) {
        Ask::msgBox(QStringLiteral("Error obteniendo estructura de tabla [") + NombreTabla + QLatin1Char(']'));
        return false;
    }
    // SHOW CREATE TABLE answers with the name in column 0 and the statement in column 1.
    QString texto = rs->Fields().Item(1).Value().toText();
    // The order of the two conditions matters: the text came from the other server and runs only
    // after the check has passed.
    if (EsCreacionDeTabla(texto, NombreTabla) && local_->ExecuteSQL(texto)) return true;
    Ask::msgBox(QStringLiteral("No se pudo Crear la tabla [") + NombreTabla + QStringLiteral("]") + kCRLF +
                QStringLiteral("Asegurese de tener privilegios suficientes para este procedimiento"));
    return false;
}

// Does the work of VerificarEstructura for CopiarTabla, but records each statement in
// ultimaSentencia_ and reads the definition by column name. For a view the server names that
// column differently, so texto stays empty and the copy stops with the message.
bool EspejoTablas::CrearTablaLocal(const QString& tabla) {
    GeneralPRG::AvisoEstado(QStringLiteral("No existe la tabla [") + tabla + QStringLiteral("] en la base de datos Destino"));
    ultimaSentencia_ = QStringLiteral("SHOW CREATE TABLE ") + ado::sqlIdentifier(tabla) + QStringLiteral("; ");
    ado::RecordsetPtr rs = remoto_->OpenRS(ultimaSentencia_);
    const QString texto = rs && rs->RecordCount() > 0 && rs->Fields().contains(QStringLiteral("Create Table"))
                              ? rs->Fields().Item(QStringLiteral("Create Table")).Value().toText()
                              : QString();
    if (texto.isEmpty()) {
        Ask::msgBox(QStringLiteral("No se pudo obtener la estructura de la Tabla Remota"));
        return false;
    }
    // Only the creation of this one table runs here, whatever the other server sent.
    if (!EsCreacionDeTabla(texto, tabla)) return false;
    ultimaSentencia_ = texto;
    if (!local_->ExecuteSQL(texto)) return false;
    GeneralPRG::AvisoEstado(QStringLiteral("Se acaba de Crear la tabla << ") + tabla + QStringLiteral(" >>"));
    return true;
}

// LIMIT 0 brings the column names and types without reading a row. Both lists follow the order of
// the table. If the query fails they stay empty, and the caller then finds no key column.
QStringList EspejoTablas::ColumnasLocales(const QString& tabla, QList<int>* tipos) {
    ado::RecordsetPtr rs = local_->OpenRS(QStringLiteral("SELECT * FROM ") + ado::sqlIdentifier(tabla) + QStringLiteral(" LIMIT 0"));
    QStringList nombres;
    if (!rs) return nombres;
    const ado::Fields campos = rs->Fields();
    for (int i = 0; i < campos.Count(); ++i) {
        nombres << campos.Item(i).Name();
        if (tipos) *tipos << campos.Item(i).Type();
    }
    return nombres;
}

bool EspejoTablas::Sincronizar(const QString& NombreTabla, const QString& CampoLlave, QString& StrSqlOri, QString* Resumen) {
    // The default query is written back to the caller's variable, even when the copy cannot start.
    if (StrSqlOri.isEmpty()) StrSqlOri = QStringLiteral("SELECT * FROM ") + ado::sqlIdentifier(NombreTabla) + QLatin1Char(';');
    if (!local_ || !remoto_) return false;
    int cuenta = 0;
    Fin fin;
    // Reiniciar comes back only after the user chose to reprocess and the local table was emptied,
    // so the next pass finds no old row to clash with.
    do {
        fin = CopiarTabla(NombreTabla, CampoLlave.trimmed(), StrSqlOri, cuenta);
    } while (fin == Fin::Reiniciar);
    if (fin != Fin::Completo) return false;
    // The summary is written on success only; otherwise the caller's text stays as it was.
    if (Resumen) *Resumen = TextoResumen(NombreTabla, cuenta);
    return true;
}

// Copies one table in a fixed order: read the remote, make the local table and columns fit, load
// the local keys, write the rows, then drop the obsolete ones. Sincronizar calls it again when it
// answers Reiniciar.
EspejoTablas::Fin EspejoTablas::CopiarTabla(const QString& tabla, const QString& campoLlave, const QString& strSqlOri,
                                            int& cuenta) {
    const QString nombre = ado::sqlIdentifier(tabla);
    ado::RecordsetPtr rsR = remoto_->OpenRS(strSqlOri);
    if (!rsR) {
        Ask::msgBox(QStringLiteral("Ocurrio un error Abriendo el DataSet en la Base de Datos del Servidor"), vbInformation,
                    kTituloCopia);
        return Fin::Fallo;
    }
    const ado::Fields remotos = rsR->Fields();
    QStringList nombresR;
    for (int i = 0; i < remotos.Count(); ++i) nombresR << remotos.Item(i).Name();
    // The local Sinc column is added only if the remote result has one. A table without Sinc on
    // either side is copied without marks and without the final clean-up.
    const bool sincRemoto = Posicion(nombresR, QStringLiteral("Sinc")) >= 0;
    // Columns the remote result carries that the local table lacks; a failure stops the copy.
    auto columnas = [&]() {
        if (sincRemoto && !local_->ExisteCampo(nombre, QStringLiteral("Sinc"))) {
            ultimaSentencia_ = QStringLiteral("ALTER TABLE ") + nombre + QStringLiteral(" ADD COLUMN Sinc TinYint(1) DEFAULT 0;");
            if (!local_->ExecuteSQL(ultimaSentencia_)) return false;
        }
        // This column is added even if the remote result lacks it, since the policy alone asks for
        // it.
        if (politica_.columnaVerEnMenu && tabla.toLower() == QLatin1String("menup") &&
            !local_->ExisteCampo(nombre, QStringLiteral("VerEnMenu"))) {
            ultimaSentencia_ = QStringLiteral("ALTER TABLE ") + nombre +
                               QStringLiteral(" ADD COLUMN `VerEnMenu` tinyint(3) DEFAULT '-1' AFTER NombreRpt");
            if (!local_->ExecuteSQL(ultimaSentencia_)) return false;
        }
        return true;
    };
    const bool existia = local_->ExisteTabla(tabla);
    if (existia && !columnas()) return Fin::Fallo;
    const int total = int(rsR->RecordCount());
    // An empty remote result counts as a failure. Going on would leave every marked local row
    // unmatched, and the clean-up at the end would delete them all.
    if (total < 1) return Fin::Fallo;
    QString grupo = tabla;
    int totalEvento = total;
    emit InicioGrupo(grupo, totalEvento);

    if (!existia) {
        bool creada = false;
        if (tabla.toUpper() == QLatin1String("RPTS32")) {
            ultimaSentencia_ = DefinicionRpts32(politica_.motorRpts32);
            creada = local_->ExecuteSQL(ultimaSentencia_);
        } else if (politica_.crearDesdeRemoto) {
            creada = CrearTablaLocal(tabla);
        } else {
            Ask::msgBox(QStringLiteral("No existe la tabla [") + tabla + QStringLiteral("] en la base de datos Destino"));
            return Fin::Fallo;
        }
        // The columns are checked again for a table just made, because its definition may lack
        // Sinc or VerEnMenu.
        if (!creada || !columnas()) return Fin::Fallo;
    }

    QList<int> tipos;
    const QStringList nombresL = ColumnasLocales(tabla, &tipos);
    // Positions are taken only now, after every ALTER, so a column just added is included.
    const int llaveL = Posicion(nombresL, campoLlave);
    const int sincL = Posicion(nombresL, QStringLiteral("Sinc"));
    // The local keys, with whether the remote once sent the row.
    QHash<QString, bool> locales;
    ado::RecordsetPtr rsL;
    if (llaveL >= 0)
        rsL = local_->OpenRS(QStringLiteral("SELECT ") + ado::sqlIdentifier(nombresL[llaveL]) +
                             (sincL >= 0 ? QStringLiteral(", ") + ado::sqlIdentifier(nombresL[sincL]) : QString()) +
                             QStringLiteral(" FROM ") + nombre);
    // Reached with no recordset either when the query failed or when the key column does not exist
    // locally; both stop the copy before a row is written.
    if (!rsL) {
        Ask::msgBox(QStringLiteral("Ocurrio un error Abriendo el DataSet en de la tabla [") + tabla +
                        QStringLiteral("] en la Base de Datos Local"),
                    vbInformation, kTituloCopia);
        return Fin::Fallo;
    }
    for (rsL->MoveFirst(); !rsL->isEOF(); rsL->MoveNext())
        locales.insert(Normal(SentenciasSincro::TextoLlave(rsL->Fields().Item(0).Value())),
                       sincL >= 0 && rsL->Fields().Item(1).Value().cBool());
    // Taken before the copy, because locales grows with each row written. It keeps a first fill of
    // an empty table from announcing every row as inserted.
    const bool teniaFilas = !locales.isEmpty();
    // Keys written in this pass. A marked local key that is missing here at the end is obsolete.
    QSet<QString> escritas;

    // Where each remote column goes, worked out once: the local column it fills, -3 for the
    // key, -1 for a column the copy passes over (Sinc) and -2 for one the local table lacks.
    const int posLlaveR = Posicion(nombresR, campoLlave);
    // With columns CodForm, Titulo, Sinc on both sides and CodForm as key, this becomes -3, 1, -1.
    QList<int> destino;
    for (int i = 0; i < nombresR.size(); ++i) {
        if (i >= nombresL.size())
            destino << -2;
        else if (nombresR[i].compare(campoLlave, Qt::CaseInsensitive) == 0)
            destino << -3;
        else if (nombresR[i].toUpper() == QLatin1String("SINC"))
            destino << -1;
        else if (politica_.valorPorNombre)
            destino << (Posicion(nombresR, nombresL[i]) < 0 ? -2 : i);
        else
            destino << i;
    }
    // With valorPorNombre the index in destino means the local column and origen says where its
    // value comes from. Remote Id, B, A and local Id, A, B with key Id give destino -3, 1, 2 and
    // origen 0, 2, 1, so local A reads remote column 2.
    QList<int> origen;  // by name: the remote column of each local one
    for (int i = 0; i < nombresL.size(); ++i) origen << Posicion(nombresR, nombresL[i]);

    // Turns the current remote row into column and value lists. It throws on a missing column, so
    // it has to run inside a step.
    auto armar = [&](FilaEspejo& f) {
        auto poner = [&](int iL, const Variant& v) {
            // A null is left out of the statement: an insert then takes the column's default and
            // an update keeps the local value.
            if (v.isNull() || v.isEmpty()) return;
            const QString sql = SentenciasSincro::ValorSQL(v, SentenciasSincro::ClaseDe(tipos[iL]));
            // A column set twice keeps its first place and takes the later value, since SQL does
            // not accept the same column twice in an insert.
            if (const int ya = f.columnas.indexOf(iL); ya >= 0) {
                f.valores[ya] = sql;
            } else {
                f.columnas << iL;
                f.valores << sql;
            }
        };
        // The missing key is reported as a row error with the number of a missing collection item,
        // so the step handles it like any other failure of the row.
        if (posLlaveR < 0 || llaveL < 0) throw VbError(3265, QStringLiteral("Item cannot be found in the collection"));
        const Variant llave = remotos.Item(posLlaveR).Value();
        for (int i = 0; i < destino.size(); ++i) {
            const int iL = destino[i];
            // A remote column with no local place stops the whole row instead of dropping the
            // value silently.
            if (iL == -2) throw VbError(3265, QStringLiteral("Item cannot be found in the collection"));
            if (iL == -3)
                poner(llaveL, llave);
            else if (iL >= 0)
                poner(iL, remotos.Item(politica_.valorPorNombre ? origen[iL] : i).Value());
        }
        // Every row the copy writes is marked as sent by the remote.
        if (sincL >= 0) poner(sincL, Variant(-1));
        // When the table has Sinc the mark above is always present, so such a row is never empty.
        // This is set last: a row that failed on the way keeps vacia true.
        f.vacia = f.columnas.isEmpty();
        f.texto = SentenciasSincro::TextoLlave(llave);
        f.clave = Normal(f.texto);
        // Written according to the type of the local key column, because it is compared with that
        // column in the WHERE.
        f.literal = SentenciasSincro::ValorSQL(llave, SentenciasSincro::ClaseDe(tipos[llaveL]));
    };
    auto columna = [&](int iL) { return ado::sqlIdentifier(nombresL[iL]); };

    StepRunner run(Sesion().modoDepuracion);
    // One row by its own statement, as the copy always wrote it; false when the copy ends
    // there, with how in `salida`.
    auto escribir = [&](const FilaEspejo& f, Fin& salida) -> bool {
        // A return inside the step leaves only the inner lambda, so this flag carries the decision
        // to stop out to escribir.
        bool salir = false;
        if (!f.vacia) run.step(QStringLiteral("fila"), [&] {
            if (f.actualizar) {
                QStringList asignaciones;
                for (int k = 0; k < f.columnas.size(); ++k)
                    asignaciones << columna(f.columnas[k]) + QStringLiteral(" = ") + f.valores[k];
                ultimaSentencia_ = QStringLiteral("UPDATE ") + nombre + QStringLiteral(" SET ") +
                                   asignaciones.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ") + columna(llaveL) +
                                   QStringLiteral(" = ") + f.literal;
            } else {
                QStringList cols;
                for (int iL : f.columnas) cols << columna(iL);
                ultimaSentencia_ = QStringLiteral("INSERT INTO ") + nombre + QStringLiteral(" (") + cols.join(QStringLiteral(", ")) +
                                   QStringLiteral(") VALUES (") + f.valores.join(QStringLiteral(", ")) + QLatin1Char(')');
            }
            QString sentencia = ultimaSentencia_;
            int n = 0;
            if (!local_->ExecuteSQL(sentencia, n)) {
                // Only a duplicate is put to the user, and only if the policy asks for it; any
                // other error is thrown for the step to deal with.
                if (local_->LastErrorNumber() == CodigoError::EntradaDuplicada && politica_.preguntaConflicto) {
                    const int r = DlgPersonal::MensajePersonal(
                        QStringLiteral("Conflicto con un registro anterior"),
                        QStringLiteral("EL registro no se puede guardar porque generaria un valor duplicado en la tabla [") +
                            tabla + QStringLiteral("]") + kCRLF + QStringLiteral("Se recomienda reprocesar toda la tabla") +
                            kCRLF + QStringLiteral("¿Qué desea hacer?"),
                        QStringLiteral("Reprocesar tabla; Ignorar y seguir; Cancelar"), 1, 2);
                    // Answer 0 empties the table and starts over, 1 leaves this row out and goes
                    // on, and anything else ends the copy. Restarting depends on the DELETE having
                    // worked.
                    if (r == 0) {
                        ultimaSentencia_ = QStringLiteral("DELETE FROM ") + nombre;
                        salida = local_->ExecuteSQL(ultimaSentencia_) ? Fin::Reiniciar : Fin::Fallo;
                        salir = true;
                    } else if (r != 1) {
                        salida = Fin::Fallo;
                        salir = true;
                    }
                    // Leaves the step without an error, and without recording the key as written.
                    return;
                }
                throw VbError(local_->LastErrorNumber(), local_->LastErrorDesc());
            }
            // Recorded only after the server accepted the row, so a later row with the same key
            // becomes an update.
            locales.insert(f.clave, true);
            escritas.insert(f.clave);
        });
        if (salir) return false;
        if (run.aborted()) {
            salida = Fin::Fallo;
            return false;
        }
        // Counts rows dealt with, which includes those with nothing to write and those the user
        // chose to ignore.
        ++cuenta;
        return true;
    };

    // Rows travel in batches: new rows in one INSERT, rows already here that set the same
    // columns in one UPDATE joined to their values. A batch the server refuses goes again row
    // by row, which asks about a duplicate as a single row does. Only a transactional table
    // takes batches: there a refused statement leaves none of its rows behind.
    const bool enLotes = SentenciasSincro::Transaccional(*local_, tabla);
    QList<FilaEspejo> lote;
    // Keys waiting in the batch. They are not yet in locales, so a repeated key has to be looked
    // for here as well.
    QSet<QString> clavesLote;
    // The kind of the batch's rows with a statement: new rows, or updates of these columns.
    bool hayModelo = false, loteActualiza = false;
    QList<int> columnasLote;
    qsizetype textoLote = 0;
    // Writes the waiting rows and leaves the batch empty, ready for the next kind. It answers
    // false only when the copy must end, with the reason in salida; an empty batch is a harmless
    // true.
    auto enviar = [&](Fin& salida) -> bool {
        QList<FilaEspejo> filas;
        // The rows are taken out first, so the shared batch state is already reset whichever way
        // the function returns.
        filas.swap(lote);
        clavesLote.clear();
        textoLote = 0;
        const bool actualiza = loteActualiza;
        hayModelo = false;
        const auto conSentencia = std::count_if(filas.cbegin(), filas.cend(), [](const FilaEspejo& f) { return !f.vacia; });
        // A single row gains nothing from a batch and goes straight to escribir, which can also
        // ask about a duplicate.
        if (conSentencia > 1) {
            QList<SentenciasSincro::FilaLote> lotes;
            for (const FilaEspejo& f : filas) {
                if (f.vacia) continue;
                SentenciasSincro::FilaLote l{f.literal, {}, f.valores};
                for (int iL : f.columnas) l.columnas << columna(iL);
                lotes << l;
            }
            ultimaSentencia_ = actualiza ? SentenciasSincro::ActualizacionLote(nombre, columna(llaveL), lotes)
                                         : SentenciasSincro::InsercionLote(nombre, lotes);
            // When the batch is refused nothing of it remains in the table, so control falls to
            // the loop below and every row is tried again from the start without being written
            // twice.
            if (local_->ExecuteSQL(ultimaSentencia_)) {
                for (const FilaEspejo& f : filas) {
                    if (!f.vacia) {
                        locales.insert(f.clave, true);
                        escritas.insert(f.clave);
                    }
                    ++cuenta;
                }
                return true;
            }
        }
        for (const FilaEspejo& f : filas)
            if (!escribir(f, salida)) return false;
        return true;
    };

    Fin salida = Fin::Fallo;
    int pos = 0;
    for (rsR->MoveFirst(); !rsR->isEOF(); rsR->MoveNext()) {
        // Lets waiting events run between rows, so the window stays alive and Cancelar can change
        // while the copy is under way.
        QCoreApplication::processEvents();
        ++pos;
        // The signal gets a copy, so a receiver that changes the number does not disturb the
        // position.
        int numero = pos;
        emit ItemGrupo(numero);
        Procesando = true;
        FilaEspejo f;
        bool armada = false;
        // f and its lists start empty inside the step, so nothing of an unfinished attempt can end
        // up in the statement.
        run.step(QStringLiteral("fila"), [&] {
            f = FilaEspejo();
            armar(f);
            armada = true;
        });
        // Rows before this one were written before the copy stops.
        if (run.aborted()) return enviar(salida) ? Fin::Fallo : salida;
        // If the row's error was ignored, armada is false and f.vacia is still true: the row joins
        // the batch without a statement and is only counted.
        if (armada) {
            // A key met again waits for its first row to be written, as one row after another.
            if (clavesLote.contains(f.clave) && !enviar(salida)) return salida;
            // Must follow the flush above. If key A1 comes twice, the first row is written and
            // enters locales, and the second is then an update instead of a clashing insert.
            f.actualizar = locales.contains(f.clave);
            if (!f.actualizar && teniaFilas)
                GeneralPRG::AvisoEstado(QStringLiteral("INSERTADO ") + tabla + QStringLiteral(" - Registro: ") + QString::number(pos) +
                                        QStringLiteral(" << ") + campoLlave + QStringLiteral(" = ") + ado::sqlLiteral(f.texto) +
                                        QStringLiteral(" >>"));
        }
        if (!f.vacia) {
            qsizetype texto = 0;
            // The 2 stands for the comma and blank that join one value to the next.
            for (const QString& v : f.valores) texto += v.size() + 2;
            // New rows may set different columns and still share a batch; updates must set the
            // same columns in the same order, because one statement assigns them for all.
            const bool otraClase =
                hayModelo && (loteActualiza != f.actualizar || (f.actualizar && columnasLote != f.columnas));
            // The limits are tested before the row joins. With 1,048,000 characters waiting, a row
            // of 1,000 would pass 1,048,576, so the batch goes out first. A row larger than the
            // limit still goes, as the first of a new batch.
            if ((otraClase || lote.size() >= kFilasLote || textoLote + texto > kTextoLote) && !enviar(salida)) return salida;
            // After a flush the next row with a statement decides what the new batch holds.
            if (!hayModelo) {
                hayModelo = true;
                loteActualiza = f.actualizar;
                columnasLote = f.columnas;
            }
            textoLote += texto;
            clavesLote.insert(f.clave);
        }
        lote << f;
        // Without batches every row is sent as soon as it is read. On a cancel the waiting rows
        // are still written, and the copy then ends as a failure.
        if ((!enLotes || Cancelar) && !enviar(salida)) return salida;
        if (Cancelar) return Fin::Fallo;
    }
    // Writes the last, partly filled batch. It has to come before the clean-up, which would
    // otherwise take its keys for obsolete ones.
    if (!enviar(salida)) return salida;

    if (sincL >= 0) {
        // Rows the remote sent once and no longer has; rows made here are kept.
        QStringList obsoletas;
        // A key marked in the table but not written now is deleted; an unmarked one was made here
        // and stays.
        for (auto it = locales.cbegin(); it != locales.cend(); ++it)
            if (it.value() && !escritas.contains(it.key())) obsoletas << it.key();
        if (!obsoletas.isEmpty()) {
            Estado(QStringLiteral("Eliminando Registros Obsoletos de la Base de Datos"));
            // Goes in pieces to keep each statement short: 1200 keys make three, of 500, 500 and
            // 200.
            for (int i = 0; i < obsoletas.size(); i += 500) {
                QStringList lits;
                for (const QString& k : obsoletas.mid(i, 500)) lits << ado::sqlLiteral(k);
                // The keys are in normalised form and match because the server ignores case and
                // trailing blanks. The closing AND Sinc keeps an unmarked row that compares equal
                // from being deleted.
                ultimaSentencia_ = QStringLiteral("DELETE FROM  ") + nombre + QStringLiteral(" WHERE ") +
                                   ado::sqlIdentifier(nombresL[llaveL]) + QStringLiteral(" IN (") + lits.join(u',') +
                                   QStringLiteral(") AND Sinc");
                if (!local_->ExecuteSQL(ultimaSentencia_)) return Fin::Fallo;
            }
        }
    }
    emit FinalGrupo(totalEvento);
    return Fin::Completo;
}

// Row by row version for permission and script tables, where an existing row keeps part of its
// local values. It never asks about duplicates and never restarts, and it ends by deleting the
// rows that carry no mark.
bool EspejoTablas::Sincro_PE(QString& NombreTabla, const QString& CampoLlave, QString& StrSqlOri, QString& Resumen) {
    const QString nombre = ado::sqlIdentifier(NombreTabla);
    if (StrSqlOri.isEmpty()) StrSqlOri = QStringLiteral("SELECT * FROM ") + nombre + QLatin1Char(';');
    if (!local_ || !remoto_) return false;
    ado::RecordsetPtr rsR = remoto_->OpenRS(StrSqlOri);
    if (!rsR) {
        Ask::msgBox(QStringLiteral("Ocurrio un error Abriendo el DataSet en la Base de Datos del Servidor"), vbInformation,
                    kTituloCopia);
        return false;
    }
    if (rsR->RecordCount() < 1) {
        // Whether an empty remote table is a success depends on the policy. Either way nothing
        // local is touched, and Resumen keeps its old text.
        if (!politica_.pe_vaciaEsExito) return false;
        GeneralPRG::AvisoEstado(QStringLiteral("La tabla [") + NombreTabla + QStringLiteral("] Está vacía"));
        return true;
    }
    QString grupo = NombreTabla;
    int total = int(rsR->RecordCount());
    emit InicioGrupo(grupo, total);
    if (!local_->ExisteTabla(NombreTabla)) {
        // Under this policy the table is expected to exist already, so it is not created from the
        // remote definition.
        if (politica_.pe_soloPermisos) {
            Ask::msgBox(QStringLiteral("No existe la tabla [") + NombreTabla + QStringLiteral("] en la base de datos Destino"));
            return false;
        }
        if (!VerificarEstructura(NombreTabla)) {
            Ask::msgBox(QStringLiteral("No se ha podido crear la tabla [") + NombreTabla +
                        QStringLiteral("] en la base de datos destino"));
            return false;
        }
    }
    // In a column just added every old row holds 0, so rows this pass does not write will count as
    // unmarked and be deleted at the end.
    if (!local_->ExisteCampo(nombre, QStringLiteral("Sinc"))) {
        ultimaSentencia_ = QStringLiteral("ALTER TABLE ") + nombre + QStringLiteral(" ADD COLUMN Sinc TinYint(1) DEFAULT 0;");
        if (!local_->ExecuteSQL(ultimaSentencia_)) return false;
    }
    // All columns are read, not just the key, because the rules below look at the present local
    // values. It runs after the ALTER so that Sinc is among the names.
    ado::RecordsetPtr rsL = local_->OpenRS(QStringLiteral("SELECT * FROM ") + nombre + QLatin1Char(';'));
    if (!rsL) {
        Ask::msgBox(QStringLiteral("Ocurrio un error Abriendo el DataSet en de la tabla [") + NombreTabla +
                        QStringLiteral("] en la Base de Datos Local"),
                    vbInformation, kTituloCopia);
        return false;
    }
    const ado::Fields camposL = rsL->Fields();
    QStringList nombresL, nombresR;
    QList<int> tiposL;
    for (int i = 0; i < camposL.Count(); ++i) {
        nombresL << camposL.Item(i).Name();
        tiposL << camposL.Item(i).Type();
    }
    for (int i = 0; i < rsR->Fields().Count(); ++i) nombresR << rsR->Fields().Item(i).Name();
    const int llaveL = Posicion(nombresL, CampoLlave);
    const int llaveR = Posicion(nombresR, CampoLlave);
    if (llaveL < 0 || llaveR < 0) return false;
    // Filled once and not extended while rows are written: it describes the table as it was before
    // this pass.
    QHash<QString, long long> filas;  // local key -> position in rsL
    for (rsL->MoveFirst(); !rsL->isEOF(); rsL->MoveNext())
        filas.insert(Normal(SentenciasSincro::TextoLlave(rsL->Fields().Item(llaveL).Value())), rsL->AbsolutePosition());
    // The first six letters choose the rules, in any letter case: "Permisos" gives "permis" and
    // "Scripts" gives "script".
    const QString prefijo = NombreTabla.left(6).toLower();
    // A column the remote does not send reads as null, which poner then normally leaves out.
    auto valorR = [&](const QString& c) {
        const int i = Posicion(nombresR, c);
        return i < 0 ? Variant::null() : rsR->Fields().Item(i).Value();
    };

    StepRunner run(Sesion().modoDepuracion);
    int contador = 0, pos = 0;
    for (rsR->MoveFirst(); !rsR->isEOF(); rsR->MoveNext()) {
        QCoreApplication::processEvents();
        int numero = ++pos;
        emit ItemGrupo(numero);
        Procesando = true;
        run.step(QStringLiteral("fila"), [&] {
            QStringList cols, vals;
            // Adds a column to the statement if the local table has it. aunNulo lets an empty
            // value through as well, so that an update can replace a local text with nothing.
            auto poner = [&](const QString& columna, const Variant& v, bool aunNulo = false) {
                const int iL = Posicion(nombresL, columna);
                if (iL < 0 || ((v.isNull() || v.isEmpty()) && !aunNulo)) return;
                const QString c = ado::sqlIdentifier(nombresL[iL]);
                const QString sql = SentenciasSincro::ValorSQL(v, SentenciasSincro::ClaseDe(tiposL[iL]));
                if (const int ya = cols.indexOf(c); ya >= 0) {
                    vals[ya] = sql;
                } else {
                    cols << c;
                    vals << sql;
                }
            };
            const Variant llave = rsR->Fields().Item(llaveR).Value();
            const QString clave = Normal(SentenciasSincro::TextoLlave(llave));
            const bool permisos = politica_.pe_soloPermisos || prefijo == QLatin1String("permis");
            const bool existe = filas.contains(clave);
            if (!existe) {
                // With pe_soloPermisos a new row takes just these four columns, plus the
                // description and the mark added below; otherwise it takes every remote column
                // except Sinc.
                if (politica_.pe_soloPermisos) {
                    for (const char* c : {"CODIGO", "NivelReq", "Accion", "RegistrarEvento"})
                        poner(QString::fromLatin1(c), valorR(QString::fromLatin1(c)));
                } else {
                    for (const QString& c : nombresR)
                        if (c.toUpper() != QLatin1String("SINC")) poner(c, valorR(c));
                }
            } else {
                // Moves the local recordset to the row with this key, so that local() reads the
                // right one.
                rsL->setAbsolutePosition(filas.value(clave));
                auto local = [&](const char* c) {
                    const int iL = Posicion(nombresL, QString::fromLatin1(c));
                    return iL < 0 ? Variant() : rsL->Fields().Item(iL).Value();
                };
                if (permisos) {
                    // The local choices stay; only what is missing takes the default.
                    if (local("NivelReq").isNull()) poner(QStringLiteral("NivelReq"), Variant(5));
                    if (local("UsuariosPermitidos").isNull()) poner(QStringLiteral("UsuariosPermitidos"), Variant(QString()));
                    if (local("Accion").isNull()) poner(QStringLiteral("Accion"), Variant(QStringLiteral("Solicitar")));
                    if (local("RegistrarEvento").isNull()) poner(QStringLiteral("RegistrarEvento"), Variant(-1));
                } else if (prefijo == QLatin1String("script")) {
                    const Variant pendiente = local("Pendiente");
                    // A script row takes the remote text only while Pendiente is null or true;
                    // otherwise just its mark is renewed.
                    if (pendiente.isNull() || pendiente.cBool()) {
                        poner(QStringLiteral("Comentario"), valorR(QStringLiteral("Comentario")), true);
                        poner(QStringLiteral("Sentencia"), valorR(QStringLiteral("Sentencia")), true);
                    }
                }
            }
            // Unlike the other permission columns, the description follows the remote. On an
            // existing row even a null is passed on; on a new row it is left out.
            if (permisos) poner(QStringLiteral("Descripcion"), valorR(QStringLiteral("Descripcion")), existe);
            // Sinc is sure to exist by now, so this also guarantees at least one assignment and
            // the UPDATE below is never left without a SET list.
            poner(QStringLiteral("Sinc"), Variant(-1));
            if (existe) {
                QStringList asignaciones;
                for (int k = 0; k < cols.size(); ++k) asignaciones << cols[k] + QStringLiteral(" = ") + vals[k];
                ultimaSentencia_ = QStringLiteral("UPDATE ") + nombre + QStringLiteral(" SET ") +
                                   asignaciones.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ") +
                                   ado::sqlIdentifier(nombresL[llaveL]) + QStringLiteral(" = ") +
                                   SentenciasSincro::ValorSQL(llave, SentenciasSincro::ClaseDe(tiposL[llaveL]));
            } else {
                // Says so only if the table had rows before this pass; a first fill would
                // otherwise report every row.
                if (!filas.isEmpty())
                    GeneralPRG::AvisoEstado(QStringLiteral("INSERTADO ") + NombreTabla + QStringLiteral(" - Registro: ") +
                                            QString::number(pos) + QStringLiteral(" << ") + CampoLlave + QStringLiteral(" = ") +
                                            ado::sqlLiteral(SentenciasSincro::TextoLlave(llave)) + QStringLiteral(" >>"));
                ultimaSentencia_ = QStringLiteral("INSERT INTO ") + nombre + QStringLiteral(" (") + cols.join(QStringLiteral(", ")) +
                                   QStringLiteral(") VALUES (") + vals.join(QStringLiteral(", ")) + QLatin1Char(')');
            }
            QString sentencia = ultimaSentencia_;
            int n = 0;
            // The throw hands the server's number and text to the step; the row is dropped or the
            // copy aborted there.
            if (!local_->ExecuteSQL(sentencia, n)) throw VbError(local_->LastErrorNumber(), local_->LastErrorDesc());
        });
        if (run.aborted()) return false;
        ++contador;
        // Looked at after the row is written, so a cancel never leaves a row half done, but
        // earlier rows stay unless the caller rolls back.
        if (Cancelar) return false;
    }
    // Counts first, so the notice and the DELETE come only when there is something to remove.
    ado::RecordsetPtr quedan = local_->OpenRS(QStringLiteral("SELECT COUNT(*) FROM ") + nombre + QStringLiteral(" WHERE NOT Sinc"));
    if (!quedan || quedan->RecordCount() < 1) return false;
    if (quedan->Fields().Item(0).Value().cLngLng() > 0) {
        Estado(QStringLiteral("Eliminando Registros Obsoletos de la Base de Datos"));
        // Removes the rows no copy has marked, in contrast to CopiarTabla, which keeps exactly
        // those.
        ultimaSentencia_ = QStringLiteral("DELETE FROM  ") + nombre + QStringLiteral(" WHERE  NOT Sinc;");
        if (!local_->ExecuteSQL(ultimaSentencia_)) return false;
    }
    emit FinalGrupo(total);
    Resumen = TextoResumen(NombreTabla, contador);
    return true;
}

}  // namespace telvar::sync
