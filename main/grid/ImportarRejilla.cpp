// The import of a sheet of a workbook into the table of the grid's section: one row a record,
// new keys inserted (many rows a statement), known keys updated, all of it (and the delete of
// the present rows, when asked) in one transaction on the grid's connection.
#include "RejillaEsp.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QDateTime>
#include <QHash>
#include <QMap>
#include <QSet>
#include <cmath>
#include <functional>
#include <vector>

#include "AdoEnums.h"
#include "Ask.h"
#include "DlgPersonal.h"
#include "ExcelHelpers.h"
#include "GeneralPRG.h"
#include "GeneralPRGPermisos.h"
#include "InvariantText.h"
#include "SesionPrg.h"
#include "SqlLexer.h"
#include "SqlText.h"
#include "StepRunner.h"
#include "TsrADO.h"
#include "VbDate.h"
#include "VbError.h"
#include "RecordStore.h"
#include "Workbook.h"
#include "mApp.h"

namespace telvar::grid {

namespace {
constexpr int kColumnasHoja = 256;

// A key as the server's text comparison may see it, or coarser: no case, no accents, no
// trailing blanks. Two keys the server holds equal always give the same text here.
QString ClaveGruesa(const QString& clave) {
    QString t = clave.normalized(QString::NormalizationForm_KD);
    QString out;
    out.reserve(t.size());
    for (const QChar ch : t)
        if (ch.category() != QChar::Mark_NonSpacing) out += ch.toCaseFolded();
    while (!out.isEmpty() && out.back().isSpace()) out.chop(1);
    return out;
}

// New rows' INSERTs of one table and column list sent as one multi-row INSERT. Whatever else
// the import sends or reads comes after what was gathered (Vaciar first).
class LoteInserts {
public:
    explicit LoteInserts(dbaccess::TsrADO& ed) : ed_(ed) {}
    // "INSERT INTO t (cols) VALUES (...);" as the section writes a new record: gathered. The
    // batch takes it when it is empty or holds rows of the same table and columns.
    static qsizetype Valores(const QString& sentencia) {
        return sentencia.startsWith(QStringLiteral("INSERT INTO ")) ? sentencia.indexOf(QStringLiteral(") VALUES (")) : -1;
    }
    // `v` is where Valores found the values.
    bool Acepta(const QString& sentencia, qsizetype v) const {
        return v >= 0 && (filas_.empty() || QStringView(sentencia).left(v + 9) == cabeza_);
    }
    void Agregar(const QString& sentencia, qsizetype v, int fila) {
        QStringView valores = QStringView(sentencia).mid(v + 9).trimmed();
        if (valores.endsWith(u';')) valores.chop(1);
        if (filas_.empty()) {
            cabeza_ = sentencia.left(v + 9);
            sql_.resize(0);
            sql_ += cabeza_;
        } else {
            sql_ += u',';
        }
        sql_ += valores;
        filas_.emplace_back(fila, sentencia);
    }
    bool Lleno() const { return sql_.size() >= kTope; }
    // Sends what was gathered. A statement that fails is undone whole by the server; its rows
    // then go again one by one and `fallo(fila)` decides, as for a single row, whether to go on.
    // False when the import is to be abandoned.
    bool Vaciar(const std::function<bool(int)>& fallo) {
        if (filas_.empty()) return true;
        std::vector<std::pair<int, QString>> filas;
        filas.swap(filas_);
        // The statement's buffer stays for the next batch: a new one each time is fresh memory.
        const bool enviado = filas.size() > 1 && ed_.ExecuteSQL(sql_);
        sql_.resize(0);
        if (enviado) return true;
        for (const auto& [fila, sentencia] : filas)
            if (!ed_.ExecuteSQL(sentencia) && !fallo(fila)) return false;
        return true;
    }

private:
    static constexpr qsizetype kTope = 1 << 19;  // characters a statement
    dbaccess::TsrADO& ed_;
    QString cabeza_;
    QString sql_;
    std::vector<std::pair<int, QString>> filas_;
};

bool Autorizado(const QString& codigo) {
    QString accion, mensaje, autoriza;
    return GeneralPRG::Autorizar(codigo, QStringLiteral("Importando datos..."), 5, QString(), accion, mensaje,
                                 QStringLiteral("BD"), autoriza);
}
// A date or time cell as the server writes a value of a column of type `tipo` (adDBDate,
// adDBTime, adDBTimeStamp): a time from the cell's number of days, so a duration beyond a day
// keeps its hours; a date with its time of day.
QString TextoTiempo(const xl::Range& celda, int tipo) {
    if (tipo == ado::adDBTime) return ado::microsToIso(std::llround(celda.value2().cDbl() * 86400e6), tipo);
    return ado::microsToIso(ado::microsFromSerial(celda.value().cDate()), tipo).replace(u'T', u' ');
}

// A column of a table the import writes, as the server defines it: what an empty cell stands for.
struct ColumnaTabla {
    int tiempo = 0;          // adDBDate, adDBTime or adDBTimeStamp for a date or time column
    bool nula = false;       // takes NULL
    enum { Sin, Nulo, Literal, Expresion } defecto = Sin;
    Variant valor;           // the literal default
};

ColumnaTabla LeerColumna(const QString& tipo, const QString& nula, const Variant& defecto) {
    ColumnaTabla c;
    c.tiempo = tipo == u"date" ? ado::adDBDate : tipo == u"time" ? ado::adDBTime
               : tipo == u"datetime" || tipo == u"timestamp" ? ado::adDBTimeStamp : 0;
    c.nula = nula == u"YES";
    if (defecto.isNull()) return c;
    const QString d = defecto.toText();
    if (d.compare(QStringLiteral("NULL"), Qt::CaseInsensitive) == 0) {
        c.defecto = ColumnaTabla::Nulo;
    } else if (ado::isSqlNumber(d)) {
        c.defecto = ColumnaTabla::Literal;
        c.valor = Variant(d.toDouble());
    } else if (d.size() >= 2 && d.startsWith(u'\'') && d.endsWith(u'\'')) {
        QString t = d.mid(1, d.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
        c.defecto = ColumnaTabla::Literal;
        c.valor = Variant(t);
        if (c.tiempo == ado::adDBDate || c.tiempo == ado::adDBTimeStamp) {
            QDateTime dt = QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            if (!dt.isValid()) dt = QDateTime(QDate::fromString(t, Qt::ISODate), QTime(0, 0));
            if (dt.isValid()) c.valor = Variant::fromDate(VbDate::fromQDateTime(dt));
            else c.defecto = ColumnaTabla::Expresion;  // a zero date: the server's own
        }
    } else {
        c.defecto = ColumnaTabla::Expresion;
    }
    return c;
}

// A sheet column as its letters (1 A, 27 AA).
QString LetrasColumna(int c) {
    QString t;
    for (; c > 0; c = (c - 1) / 26) t.prepend(QChar(u'A' + (c - 1) % 26));
    return t;
}

// A row the import refuses, with the reason that names its cell.
struct FilaRechazada {
    QString motivo;
};

}  // namespace

void RejillaEsp::ImportarExcel() {
    if (ModEdit) {
        Ask::msgBox(QStringLiteral("No puede importar datos mientras el Formulario está en MODO EDICION"));
        return;
    }
    if (!SecCfg || !EntornoDatos) return;
    dbaccess::TsrADO& ed = *EntornoDatos;
    appdef::cSeccion& sec = *SecCfg;

    // The document number, from the host's header.
    QString numeroDoc;
    const QString relacion = EsPrincipal ? QString() : relacion_.toText();
    if (!EsPrincipal) {
        if (relacion.isEmpty()) return;
        const QString tabla = sec.TablaPri.toLower();
        const QString campo = tabla == u"itemsentradas" || tabla == u"itemssalidas" ? QStringLiteral("NumeroDoc")
                              : tabla == u"diario"                                  ? QStringLiteral("NumeroComp")
                                                                                    : QString();
        if (!campo.isEmpty()) {
            Variant valor;
            bool ok = true;
            emit ObtenerCmpSM(campo, valor, ok);
            numeroDoc = valor.toText();
        }
    }

    // Whatever ends the import before the commit undoes what it wrote.
    bool transaccion = false;
    auto deshacer = [&] {
        if (transaccion && ed.TransaccionIniciada()) ed.ROLLBACK();
        transaccion = false;
    };
    struct AlSalir {
        std::function<void()> f;
        ~AlSalir() { f(); }
    } alSalir{[&] {
        deshacer();
        Importando = false;
        setEnabled(true);
    }};

    const QString tablaBorrar = sec.TablaPri.toLower();
    const QString condicion =
        EsPrincipal ? QString() : QStringLiteral(" WHERE ") + ClaveHija + QStringLiteral(" = ") + ado::sqlLiteral(relacion);
    auto presentes = ed.OpenRS(QStringLiteral("SELECT * FROM ") + sec.TablaPri + condicion);
    if (presentes && presentes->RecordCount() > 0) {
        const QString cr = QStringLiteral("\r");
        const int r = DlgPersonal::MensajePersonal(
            QStringLiteral("Importar datos XLS"),
            QStringLiteral("Este documento ya tiene Items. ") + cr + QStringLiteral("Puede: ") + cr +
                QStringLiteral("1. Borrar los items actuales e Importar") + cr + QStringLiteral("2. Dejarlos e Importar") +
                cr + QStringLiteral("3. Comparar") + cr + QStringLiteral("4. Cancelar") + cr + QStringLiteral("¿Que Desea hacer?"),
            QStringLiteral("Borrar/Importar; Importar; Comparar; Cancelar"), 2, 3);
        if (r == 2) {
            Ask::msgBox(QStringLiteral("Esta opción está en desarrollo"));
            return;
        }
        if (r != 0 && r != 1) return;
        if (r == 0) {
            bool borrar = true;
            if (!Autorizado(QStringLiteral("12_802"))) {
                if (Ask::msgBox(QStringLiteral("Usted no tiene privilegios para Eliminar Registros antes de importar\r\n"
                                               "¿Desea importar datos sin Eliminar los registros actuales?"),
                                vbYesNo) != vbYes)
                    return;
                borrar = false;
            }
            if (borrar) {
                const QString pregunta =
                    EsPrincipal ? QStringLiteral("Esta seguro que desea  << ELIMINAR >> TODOS los registros de la Tabla [") +
                                      sec.TablaPri + QStringLiteral("] ")
                                : QStringLiteral("Esta seguro que desea << ELIMINAR >> TODOS los items del documento << ") + TD +
                                      QStringLiteral(" # ") + numeroDoc + QStringLiteral(" >>");
                if (Ask::msgBox(pregunta, vbYesNo, QStringLiteral("ADVERTENCIA")) != vbYes) return;
                if (!ed.BEGIN()) {
                    Ask::msgBox(QStringLiteral("No fue posible iniciar una Transaccion antes de Borrar los Items Actuales"));
                    return;
                }
                transaccion = true;
                if (!ed.ExecuteSQL(QStringLiteral("DELETE FROM ") + tablaBorrar + condicion) &&
                    Ask::msgBox(QStringLiteral("Ocurrio un error mientras intentaba eliminar los Items actuales\r\n"
                                               "¿Desea importar datos sin Eliminar los registros actuales?"),
                                vbYesNo) != vbYes)
                    return;
            }
        }
    }
    if (!Autorizado(QStringLiteral("12_801"))) return;
    const QString archivo = Ask::openFile(QStringLiteral("Importar Documento"),
                                          QStringLiteral("Excel 2007-2010 (*.xlsx)|*.xlsx|Excel 97-2003 (*.xls)|*.xls"));
    if (archivo.isEmpty()) return;

    QString hojaNombre, llave = sec.LlaveUnica.trimmed();
    if (EsPrincipal) {
        hojaNombre = sec.TablaPri.trimmed();
    } else {
        if (numeroDoc.isEmpty()) {
            Ask::msgBox(QStringLiteral("Ocurrio un error buscando el Numero del Documento"));
            return;
        }
        if (TD.isEmpty()) TD = Ask::inputBox(QStringLiteral("Digite el tipo de comprobante"), QStringLiteral("Inconsistencia TipoDocu"));
        hojaNombre = TD + numeroDoc;
    }

    // The workbook is read once: the sheet, its used range and its cells.
    StepRunner run(telvar::Sesion().modoDepuracion);
    run.setMessagePrefix(QStringLiteral("Ocurrio el error "));
    run.setTitle(QStringLiteral("Error inesperado"));
    xl::Application app;
    std::optional<xl::Workbook> libro;
    xl::Worksheet hoja;
    xl::RangoHoja rango;
    struct Cerrar {
        xl::Application& app;
        std::optional<xl::Workbook>& libro;
        ~Cerrar() {
            try {
                if (libro) libro->close(false);
                app.quit();
            } catch (...) {
            }
        }
    } cerrar{app, libro};
    bool hayHoja = false;
    if (!run.step(QStringLiteral("Libro"), [&] {
            libro = app.workbooks().open(archivo);
            hayHoja = xl::m_Excel::ExisteHoja(*libro, hojaNombre, hoja);
        }) ||
        !libro)
        return;
    if (!hayHoja) {
        if (EsPrincipal) {
            hojaNombre = sec.TablaPri.trimmed();
            llave = sec.Llave1.trimmed();
            if (hojaNombre.isEmpty() || llave.isEmpty()) {
                Ask::msgBox(QStringLiteral("Este formulario no tiene parámetros para importar datos"));
                return;
            }
            hayHoja = xl::m_Excel::ExisteHoja(*libro, hojaNombre, hoja);
        }
        if (!hayHoja) {
            Ask::msgBox(QStringLiteral("No existe una hoja llamada [") + hojaNombre + u']');
            return;
        }
    }

    // The header row: which sheet column holds which field, and the key.
    cmps = sec.CamposPtr();
    appdef::cCampos& campos = *cmps;
    std::vector<QString> nombres(kColumnasHoja + 1);
    int colLlave = 0;
    if (!run.step(QStringLiteral("Encabezado"), [&] {
            xl::m_Excel::RangoUsado(hoja, rango);
            if (rango.ColFin > kColumnasHoja) throw VbError(9, QStringLiteral("Subscript out of range"));
            for (int c = rango.ColIni; c <= rango.ColFin; ++c) {
                nombres[std::size_t(c)].clear();
                const QString titulo = hoja.cells(rango.FilaIni, c).value().toText();
                if (titulo.toUpper() == llave.toUpper()) colLlave = c;
                appdef::cCampoPtr f;
                if (campos.ExisteCmp(titulo, &f)) nombres[std::size_t(c)] = f->Nombre;
            }
        }))
        return;
    if (colLlave == 0 && EsPrincipal) {
        Ask::msgBox(QStringLiteral("La clave principal de formulario no está en el Hoja de Excel"));
        return;
    }
    if (!transaccion) {
        if (!ed.BEGIN()) return;
        transaccion = true;
    }
    // No other command while the transaction is open.
    Importando = true;
    setEnabled(false);

    // The keys each table holds, read once: a key not among them (nor among those this run
    // wrote) is new without asking; any other is looked up as before.
    std::vector<QSet<QString>> conocidas;
    if (colLlave != 0 && campos.Tbls()) {
        for (int i = 1; i <= std::min(2, campos.Tbls()->Count()); ++i) {
            const auto t = campos.Tbls()->Item(i);
            // Only text keys: a number or a date may be written otherwise than the server keeps it.
            if (t->SepLlave != u"'") break;
            auto rs = ed.OpenRS(QStringLiteral("SELECT ") + t->CampoLlave + QStringLiteral(" FROM ") + t->Key);
            if (!rs) {
                conocidas.clear();
                break;
            }
            QSet<QString> claves;
            for (rs->MoveFirst(); !rs->isEOF(); rs->MoveNext()) claves.insert(ClaveGruesa(rs->Fields()[0].Value().toText()));
            conocidas.push_back(std::move(claves));
        }
    }

    auto existeCampo = [&](const QString& n, appdef::cCampoPtr* f = nullptr) { return campos.ExisteCmp(n, f); };
    bool abandonar = false;
    // What came in and what did not, for the end.
    QSet<int> escritas;
    QMap<int, QString> noEntraron;
    // A failed row's question: whether to go on with the rest of the file.
    auto seguir = [&](int fila) {
        noEntraron.insert(fila, QStringLiteral("Fila ") + QString::number(fila) + QStringLiteral(": ") + ed.LastErrorDesc());
        return Ask::msgBox(QStringLiteral("Ocurrio un error insertando la fila [") + QString::number(fila) +
                               QStringLiteral("]\r\n") + ed.LastErrorDesc() +
                               QStringLiteral("\r\n\r\n¿Desea continuar con el resto del archivo?"),
                           vbYesNo) == vbYes;
    };
    LoteInserts lote(ed);
    // Reads of the table and other statements see every row gathered before them.
    auto vaciar = [&] {
        if (!lote.Vaciar(seguir)) abandonar = true;
        return !abandonar;
    };
    auto consecutivo = [&] { return ed.TablaConsec(sec.TablaPri); };
    // Each sheet column's field, looked up once for the whole sheet.
    struct ColumnaHoja {
        appdef::cCampoPtr campo;
        QString nombre;  // upper case
        QString tipo;    // upper case
        QString tabla;   // the table the field writes
        int tiempo = 0;  // adDBDate, adDBTime or adDBTimeStamp for a column of the table that holds one
        std::optional<ColumnaTabla> servidor;  // the column as the server defines it, when known
    };
    // The columns of the tables written, read once: a date or time cell goes as the server writes
    // the value, never as its regional display, and an empty cell is the column's empty value.
    QHash<QString, ColumnaTabla> definidas;
    {
        QStringList tablas{ado::sqlLiteral(sec.TablaPri.trimmed().toLower())};
        for (const appdef::cCampoPtr& f : campos)
            if (!f->TablaAct.isEmpty()) tablas << ado::sqlLiteral(f->TablaAct.trimmed().toLower());
        tablas.removeDuplicates();
        if (auto rs = ed.OpenRS(QStringLiteral("SELECT LOWER(CONCAT(TABLE_NAME, '.', COLUMN_NAME)), DATA_TYPE, IS_NULLABLE, "
                                               "COLUMN_DEFAULT FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() "
                                               "AND LOWER(TABLE_NAME) IN (") +
                                tablas.join(QStringLiteral(", ")) + u')'))
            for (; !rs->isEOF(); rs->MoveNext())
                definidas.insert(rs->Fields()[0].Value().toText(),
                                 LeerColumna(rs->Fields()[1].Value().toText(), rs->Fields()[2].Value().toText(),
                                             rs->Fields()[3].Value()));
    }
    std::vector<ColumnaHoja> columnas(kColumnasHoja + 1);
    for (int c = rango.ColIni; c <= rango.ColFin; ++c) {
        const QString& nombre = nombres[std::size_t(c)];
        appdef::cCampoPtr f;
        if (nombre.isEmpty() || !existeCampo(nombre, &f)) continue;
        const QString tabla = f->TablaAct.isEmpty() ? sec.TablaPri : f->TablaAct;
        const QString columna = f->CampoAct.isEmpty() ? f->Nombre : f->CampoAct;
        ColumnaHoja& col = columnas[std::size_t(c)];
        col = {f, nombre.toUpper(), f->Tipo().toUpper(), tabla, 0, std::nullopt};
        if (auto it = definidas.constFind((tabla + u'.' + columna).trimmed().toLower()); it != definidas.constEnd()) {
            col.servidor = *it;
            col.tiempo = it->tiempo;
        }
    }
    // "Fila 5, columna C (Cantidad)": where a refused cell is.
    auto celdaNombrada = [&](int r, int c) {
        return QStringLiteral("Fila ") + QString::number(r) + QStringLiteral(", columna ") + LetrasColumna(c) +
               QStringLiteral(" (") + columnas[std::size_t(c)].campo->Nombre + QStringLiteral(")");
    };
    // A cell as the value its field takes; empty (nullopt) for an empty cell of a column that is
    // not text. A cell that cannot be read refuses the row.
    auto leerCelda = [&](int r, int c) -> std::optional<Variant> {
        const ColumnaHoja& col = columnas[std::size_t(c)];
        const xl::Range enHoja = hoja.cells(r, c);
        const Variant celda = enHoja.value();
        const bool vacia = celda.isEmpty() || celda.isNull() || (celda.isString() && celda.stringValue().trimmed().isEmpty());
        auto rechazar = [&](const QString& por) { throw FilaRechazada{celdaNombrada(r, c) + QStringLiteral(": ") + por}; };
        if (vacia && enHoja.hasFormula())
            rechazar(QStringLiteral("la fórmula no tiene un resultado guardado (ábrala y guárdela en su hoja de cálculo)"));
        // A number typed as text, read as the regional reader reads it.
        auto numero = [&]() -> Variant {
            // What its text would read back as.
            if (celda.type() == VarType::Double && invariant::exactDouble(celda.doubleValue())) return celda;
            if (celda.type() == VarType::Boolean) return Variant(celda.cDbl());
            const QString texto = celda.toText();
            bool ok = false;
            const double v = GeneralPRG::NormalizarNumero(texto, QStringLiteral(".")).toDouble(&ok);
            if (ok) return Variant(v);
            if (celda.isString() && appdef::NumeroSQL(texto)) return Variant(texto);
            rechazar(QStringLiteral("'") + texto + QStringLiteral("' no es un número"));
            return Variant();
        };
        const QString& n = col.nombre;
        if (n == u"ORDEN") return vacia ? Variant(0) : numero();
        if (n == u"ASIENTO" || n == u"DOCRELACIONADO" || n == u"CODTRANSACCION" || n == u"IDENTRADA" || n == u"IDSALIDA")
            return Variant(celda.toText());
        const bool texto = col.tipo != u"FECHA" && col.tipo != u"NUMERO" && col.tiempo == 0;
        if (texto) return Variant(celda.toText());  // stored as the cell holds it; the section quotes it
        if (vacia) return std::nullopt;
        if (col.tipo == u"FECHA") {
            if (!celda.isDate() && celda.type() != VarType::Double && !celda.isString())
                rechazar(QStringLiteral("'") + celda.toText() + QStringLiteral("' no es una fecha"));
            double dia = 0;
            try {
                dia = celda.cDate();
            } catch (const VbError&) {
                rechazar(QStringLiteral("'") + celda.toText() + QStringLiteral("' no es una fecha"));
            }
            // A date-time column keeps the cell's time of day.
            return col.tiempo == ado::adDBTimeStamp && celda.isDate() ? celda : Variant(GeneralPRG::FechaSQL(dia));
        }
        if (col.tipo == u"NUMERO") return numero();
        if (celda.isDate() || celda.type() == VarType::Double) return Variant(TextoTiempo(enHoja, col.tiempo));
        return Variant(celda.toText());
    };
    std::vector<std::optional<Variant>> leidas(kColumnasHoja + 1);
    // The fields every row may fill without a sheet column, looked up once.
    appdef::cCampoPtr campoRelacion, campoOrden, campoLinea;
    if (!existeCampo(QStringLiteral("DocRelacionado"), &campoRelacion)) existeCampo(QStringLiteral("CodTransaccion"), &campoRelacion);
    existeCampo(QStringLiteral("Orden"), &campoOrden);
    for (const char* n : {"IdEntrada", "IdSalida", "Asiento"})
        if (existeCampo(QString::fromLatin1(n), &campoLinea)) break;
    QElapsedTimer aviso;
    aviso.start();
    for (int r = rango.FilaIni + 1; r <= rango.FilaFin && !abandonar; ++r) {
        // The window's turn about every 10 ms, not once a row.
        if (r == rango.FilaIni + 1 || aviso.elapsed() >= 10) {
            GeneralPRG::AvisoEstado(QStringLiteral("insertando item ") + QString::number(r));
            QCoreApplication::processEvents();
            aviso.restart();
        }
        const bool siguio = run.step(QStringLiteral("Fila"), [&] {
          try {
            int orden = 0;
            QString llaveLinea, relacionFila;
            bool escribir = false;
            // Every cell read before anything of the row is looked up or written.
            if (colLlave == 0 || !hoja.cells(r, colLlave).value().toText().isEmpty())
                for (int c = rango.ColIni; c <= rango.ColFin; ++c)
                    if (columnas[std::size_t(c)].campo) leidas[std::size_t(c)] = leerCelda(r, c);
            if (colLlave == 0) {
                for (const appdef::cCampoPtr& c : campos) c->setValorActual(Variant(QString()));
                sec.NuevoRegistro();
                escribir = true;
            } else {
                const QString clave = hoja.cells(r, colLlave).value().toText();
                const auto tbls = campos.Tbls();
                if (clave.isEmpty() || !tbls || tbls->Count() == 0) return;
                // Whether the key is in the table already: new, loaded, or not unique.
                auto examinar = [&](const appdef::TablaPrmtPtr& t, std::size_t i) {
                    QString tabla = t->Key;
                    if (i < conocidas.size()) {
                        const QString gruesa = ClaveGruesa(clave.trimmed());
                        if (!conocidas[i].contains(gruesa)) {
                            conocidas[i].insert(gruesa);
                            sec.NuevoRegistro(tabla);
                            escribir = true;
                            return true;
                        }
                    }
                    if (!vaciar()) return false;
                    auto rs = ed.OpenRS(QStringLiteral("SELECT * FROM ") + t->Key + QStringLiteral(" WHERE ") + t->CampoLlave +
                                        QStringLiteral(" = ") + appdef::ValorDelimitado(clave.trimmed(), t->SepLlave));
                    if (!rs) {
                        GeneralPRG::AvisoEstado(QStringLiteral("No se puede comprobar si el Registro ya existe"));
                        return false;
                    }
                    if (rs->RecordCount() == 0) {
                        sec.NuevoRegistro(tabla);
                        escribir = true;
                    } else if (rs->RecordCount() == 1) {
                        sec.EditarRegistro(tabla, rs);
                        sec.ValorLlaveUnica = Variant(clave);
                        escribir = true;
                    } else {
                        GeneralPRG::AvisoEstado(QStringLiteral("IGNORANDO REGISTRO PORQUE NO TIENE UNA LLAVE UNICA"));
                        noEntraron.insert(r, QStringLiteral("Fila ") + QString::number(r) + QStringLiteral(": la clave ") +
                                                 clave.trimmed() + QStringLiteral(" está más de una vez en ") + t->Key);
                        escribir = false;
                    }
                    return true;
                };
                if (!examinar(tbls->Item(1), 0)) {
                    escribir = true;  // nothing was marked: no statement comes out
                } else if (tbls->Count() >= 2) {
                    examinar(tbls->Item(2), 1);
                }
            }
            if (!escribir) {
                sec.CancelarTodo();
                return;
            }
            // Whether the table a field writes takes a new record in this row.
            auto nuevaEn = [&](const QString& tabla) {
                if (const auto tbls = campos.Tbls())
                    for (const appdef::TablaPrmtPtr& t : *tbls)
                        if (t->Key.compare(tabla, Qt::CaseInsensitive) == 0) return t->EsNuevo;
                return true;
            };
            // An empty cell is its column's empty value: in a new record the column is left to the
            // table (NULL or its default); a record that exists takes that value.
            auto valorVacio = [&](int c) {
                const ColumnaHoja& col = columnas[std::size_t(c)];
                const bool nueva = nuevaEn(col.tabla);
                if (!col.servidor) {
                    if (!nueva) col.campo->setValorActual(Variant::null());
                    return;
                }
                const ColumnaTabla& d = *col.servidor;
                if (d.defecto == ColumnaTabla::Sin && !d.nula)
                    throw FilaRechazada{celdaNombrada(r, c) + QStringLiteral(": está vacía y la columna no admite un valor vacío")};
                if (nueva || d.defecto == ColumnaTabla::Expresion) return;
                col.campo->setValorActual(d.defecto == ColumnaTabla::Literal ? d.valor : Variant::null());
            };
            for (int c = rango.ColIni; c <= rango.ColFin; ++c) {
                const ColumnaHoja& col = columnas[std::size_t(c)];
                const appdef::cCampoPtr& f = col.campo;
                if (!f) continue;
                const std::optional<Variant>& celda = leidas[std::size_t(c)];
                const QString& n = col.nombre;
                auto conOrden = [&] { return relacion + u'-' + QString::number(orden); };
                if (n == u"DOCRELACIONADO" || n == u"CODTRANSACCION") {
                    f->setValorActual(Variant(relacion));
                    relacionFila = relacion;
                } else if (n == u"ORDEN") {
                    orden = int(std::lround(celda->cDbl()));
                    if (orden < 1) orden = consecutivo();
                    f->setValorActual(Variant(orden));
                } else if (n == u"IDENTRADA" || n == u"IDSALIDA") {
                    llaveLinea = conOrden();
                    f->setValorActual(Variant(llaveLinea));
                } else if (n == u"ASIENTO") {
                    const QString t = celda->toText();
                    llaveLinea = t;
                    if (t.isEmpty()) {
                        llaveLinea = conOrden();
                        f->setValorActual(Variant(llaveLinea));
                    } else if (t == conOrden()) {
                        f->setValorActual(Variant(t));
                    }
                } else if (!celda) {
                    valorVacio(c);
                } else {
                    f->setValorActual(*celda);
                }
            }
            if (!EsPrincipal && relacionFila.isEmpty() && campoRelacion) {
                campoRelacion->setValorActual(Variant(relacion));
                relacionFila = relacion;
            }
            if (orden == 0 && campoOrden) {
                orden = consecutivo();
                campoOrden->setValorActual(Variant(orden));
            }
            if (llaveLinea.isEmpty() && campoLinea)
                campoLinea->setValorActual(Variant(relacionFila + u'-' + QString::number(orden)));
            if (FrmCfg) sec.CodForm = FrmCfg->ID();
            const auto script = sec.GenerarScript();
            sec.CancelarTodo();
            if (!script) return;
            if (script->count() > 0) escritas.insert(r);
            for (int i = 1; i <= script->count() && !abandonar; ++i) {
                const QString sentencia = script->item(i);
                if (const qsizetype v = LoteInserts::Valores(sentencia); v >= 0) {
                    if (!lote.Acepta(sentencia, v) && !vaciar()) return;
                    lote.Agregar(sentencia, v, r);
                    if (lote.Lleno()) vaciar();
                    continue;
                }
                if (!vaciar()) return;
                if (!ed.ExecuteSQL(sentencia) && !seguir(r)) abandonar = true;
            }
          } catch (const FilaRechazada& e) {
            sec.CancelarTodo();
            noEntraron.insert(r, e.motivo);
          }
        });
        if (!siguio) return;
    }
    if (abandonar || !vaciar()) return;

    transaccion = false;
    if (ed.COMMIT()) {
        emit DespuesDeImportar();
        GeneralPRG::AvisoEstado(QStringLiteral("Proceso terminado."));
        int entraron = 0;
        for (const int f : std::as_const(escritas)) entraron += noEntraron.contains(f) ? 0 : 1;
        QString fin = QStringLiteral("Proceso terminado...\r\nFilas importadas: ") + QString::number(entraron);
        if (!noEntraron.isEmpty()) {
            constexpr int kLineas = 40;
            QStringList lineas = noEntraron.values();
            if (lineas.size() > kLineas) {
                const qsizetype resto = lineas.size() - kLineas;
                lineas = lineas.mid(0, kLineas);
                lineas << QStringLiteral("... y ") + QString::number(resto) + QStringLiteral(" filas más");
            }
            fin += QStringLiteral("\r\nFilas no importadas: ") + QString::number(noEntraron.size()) + QStringLiteral("\r\n") +
                   lineas.join(QStringLiteral("\r\n"));
        }
        Ask::msgBox(fin);
    } else {
        if (ed.TransaccionIniciada()) ed.ROLLBACK();
        GeneralPRG::AvisoEstado(QStringLiteral("El proceso finalizó con errores"));
        Ask::msgBox(QStringLiteral("Ocurrió un error finalizando la Transacción"));
    }
}

}  // namespace telvar::grid
