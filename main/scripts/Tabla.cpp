/*
 * Reads a CREATE TABLE text into columns, indexes and foreign keys, and writes the INSERT or
 * UPDATE for one row being edited. setTableDef sorts the lines of the definition into the
 * collections. After that Nuevo or Editar opens an edit and loads the old values, the caller
 * changes columns, and Generar builds the statement from the columns that report a change. The
 * state in estado_ ties these together: one edit is open at a time, and Cancelar closes it, also
 * after a successful save, because Generar leaves the state alone.
 */
#include "Tabla.h"

#include <optional>
#include <utility>

#include "Ask.h"
#include "GeneralPRG.h"
#include "SesionPrg.h"
#include "SqlLexer.h"

namespace telvar::scripts {

namespace {
const QString kSinLlave =
    QString::fromUtf8("No se puede Modificar esta tabla porque no fué posible identificar la [PRIMARY KEY]");
QString sinCampo(const QString& campo) {
    return QStringLiteral("No se puede << MODIFICAR >> en este momento porque el DataSet asociado no incluye el campo [") +
           campo + u']';
}
// A value as written by CampoBD::ValorSQL, as the marker's value ado::sqlValuesAsMarkers makes
// of it: a text literal (ValorSQL writes one whole and closed) or a whole number of at most 18
// digits with its sign; nullopt for one that stays as written.
std::optional<ado::ParamValue> ValorMarcado(const QString& escrito) {
    // Examples: "-15" becomes the number -15, while "12.5" and "NULL" contain something other than
    // digits and stay as written.
    if (escrito.startsWith(u'\'')) return ado::ParamValue::of(Variant(ado::sqlLiteralText(escrito)));
    const bool negativo = escrito.startsWith(u'-');
    const QStringView digitos = QStringView(escrito).mid(negativo ? 1 : 0);
    // Eighteen digits always fit in a 64-bit integer, nineteen may not. The empty test catches an
    // empty text and a lone "-".
    if (digitos.isEmpty() || digitos.size() > 18) return std::nullopt;
    for (const QChar c : digitos)
        if (!c.isDigit()) return std::nullopt;
    return ado::ParamValue::of(Variant((negativo ? -1LL : 1LL) * digitos.toLongLong()));
}
}  // namespace

std::shared_ptr<Tabla> SubTablas::Add() const { return std::make_shared<Tabla>(); }

// The reference stays good until setTableDef or setCamposBD puts another collection in place, so
// it should not be kept across those calls.
CamposBD& Tabla::CamposBD() {
    // The scripts:: prefix is needed because inside Tabla the plain name means the member
    // function, not the type.
    if (!campos_) campos_ = std::make_shared<scripts::CamposBD>();
    return *campos_;
}
Indices& Tabla::Indices() {
    if (!indices_) indices_ = std::make_shared<scripts::Indices>();
    return *indices_;
}
Constrains& Tabla::Constrains() {
    if (!constrains_) constrains_ = std::make_shared<scripts::Constrains>();
    return *constrains_;
}
CamposDef& Tabla::CamposDef() {
    if (!camposDef_) camposDef_ = std::make_shared<scripts::CamposDef>();
    return *camposDef_;
}

// The three collections are replaced before parsing, so nothing of a former definition remains in
// them, and columns or keys a caller had put in place are dropped.
void Tabla::setTableDef(const QString& texto) {
    def_ = texto;
    QString t = texto.trimmed();
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    campos_ = std::make_shared<scripts::CamposBD>();
    indices_ = std::make_shared<scripts::Indices>();
    constrains_ = std::make_shared<scripts::Constrains>();
    for (QString linea : t.split(u'\n')) {
        linea = linea.trimmed();
        if (linea.endsWith(u',')) linea.chop(1);
        if (linea.isEmpty()) continue;
        // The upper-case copy serves the prefix tests alone; names are taken from linea, which
        // keeps its own case.
        const QString m = linea.toUpper();
        if (m.left(12) == u"CREATE TABLE") {
            const int a = linea.indexOf(u'`');
            if (a >= 0) {
                const int b = linea.indexOf(u'`', a + 1);
                if (b < 0) {
                    GeneralPRG::AvisoEstado(QString::fromUtf8(
                        "Ocurrio un error obteniendo el nombre de una tabla mediante la función [TableDef]"));
                } else {
                    // For "CREATE TABLE `clientes` (" the quotes stand at 13 and 22, so 8
                    // characters are taken from position 14: clientes.
                    nombre_ = linea.mid(a + 1, b - a - 1);
                    campos_->NombreTabla = nombre_;
                }
            }
        } else if (m.left(11) == u"PRIMARY KEY") {
            indices_->AddDef(QStringLiteral("PRIMARY KEY"), linea);
        } else if (m.left(10) == u"UNIQUE KEY") {
            indices_->AddDef(QStringLiteral("UNIQUE KEY"), linea);
        } else if (m.left(4) == u"KEY ") {
            indices_->AddDef(QStringLiteral("KEY"), linea);
        } else if (m.left(11) == u"CONSTRAINT ") {
            continue;  // the keys are read whole below
        } else if (m.left(2) == u") ") {
            opciones_ = linea;
        } else {
            // Whatever matched no prefix above is taken as a column, so a new kind of line needs
            // its own branch before this one.
            campos_->AddDef(linea);
        }
    }
    // The foreign keys are read from the text as it was given, not from the copy with changed line
    // ends.
    constrains_->AddDefs(texto);
}

bool Tabla::ExisteRelacionCon(const QString& NombreTabla, ConstrainPtr* fk) {
    for (const ConstrainPtr& c : Constrains())
        if (c->ReferenceTable.compare(NombreTabla, Qt::CaseInsensitive) == 0) {
            if (fk) *fk = c;
            return true;
        }
    // fk is also set when nothing matches, so a pointer left from an earlier search cannot be
    // mistaken for a result.
    if (fk) *fk = nullptr;
    return false;
}

// Opens an INSERT. It refuses while another edit is open, since starting over would overwrite the
// old values that edit depends on.
bool Tabla::Nuevo() {
    if (estado_ == Insertando) {
        Ask::msgBox(QStringLiteral("Hay un INSERT pendiente"));
        return false;
    }
    if (estado_ == Actualizando) {
        Ask::msgBox(QStringLiteral("Hay un UPDATE pendiente"));
        return false;
    }
    for (const CampoBDPtr& c : CamposBD()) {
        c->Locked = false;
        const Variant& p = c->ValorPred;
        // A default that is the bare text NULL, in capitals, means no value; without this test it
        // would be loaded as a four-letter text.
        const bool nulo = p.isNull() || (p.isString() && p.stringValue() == u"NULL");
        c->setValorOld(nulo ? Variant::null() : p);
    }
    estado_ = Insertando;
    return true;
}

// Opens an UPDATE of the row in rs. The key and its columns are checked before anything is
// changed, so a refusal leaves columns and state as they were. The row must carry the whole key,
// because Generar builds its WHERE from those old values.
bool Tabla::Editar(const FilaRegistro& rs) {
    if (estado_ == Insertando) {
        Ask::msgBox(QStringLiteral("Hay un INSERT pendiente"));
        return false;
    }
    if (estado_ == Actualizando) {
        Ask::msgBox(QStringLiteral("Hay un UPDATE pendiente"));
        return false;
    }
    const IndicePtr pk = Indices().Item(QStringLiteral("PrimaryKey"));
    if (!pk) {
        Ask::msgBox(kSinLlave);
        return false;
    }
    for (const QString& campo : pk->CamposIdx())
        if (!rs.ExisteCampo(campo)) {
            Ask::msgBox(sinCampo(campo));
            return false;
        }
    for (const CampoBDPtr& c : CamposBD()) {
        c->Locked = false;
        // A row may hold just some of the columns; those it lacks keep the old value they had.
        if (rs.ExisteCampo(c->Nombre)) c->setValorOld(rs.Valor(c->Nombre));
    }
    estado_ = Actualizando;
    return true;
}

// Closes the edit whatever its state, reloading the columns when a row is given. The result is
// false even though it succeeds, so it says nothing about failure.
bool Tabla::Cancelar(const FilaRegistro* rs) {
    if (rs)
        for (const CampoBDPtr& c : CamposBD()) {
            c->Locked = false;
            if (rs->ExisteCampo(c->Nombre)) c->setValorOld(rs->Valor(c->Nombre));
        }
    estado_ = Inactiva;
    return false;
}

// Every changed column is written, also a change to or from NULL.
QString Tabla::Generar(Marcado* marcado) {
    // Emptied before the first exit, so a Marcado used again never shows the text or values of an
    // earlier call. comoEsta is input and stays.
    if (marcado) {
        marcado->sql = QString();
        marcado->valores.clear();
    }
    if (estado_ == Inactiva) return QString();
    // Appended in place: a save writes a few of these of thirty-odd columns each, and a text
    // made for every piece was most of their cost.
    if (estado_ == Insertando) {
        QString nombres, valores, marcas;
        bool primero = true;
        for (const CampoBDPtr& c : CamposBD()) {
            if (!c->Change()) continue;
            // exchange answers true on the first changed column and false afterwards, so
            // separators stand only between items, and the three lists stay in step.
            if (!std::exchange(primero, false)) {
                nombres += QLatin1String(", ");
                valores += QLatin1String(", ");
                if (marcado) marcas += QLatin1String(", ");
            }
            nombres += c->Nombre;
            const QString escrito = c->ValorSQL(c->ValorNew());
            valores += escrito;
            if (!marcado) continue;
            // An empty comoEsta means no exception; otherwise the comparison is with the value's
            // written SQL form.
            const std::optional<ado::ParamValue> v = !marcado->comoEsta.isEmpty() && escrito == marcado->comoEsta ? std::nullopt : ValorMarcado(escrito);
            if (!v) {
                marcas += escrito;
                continue;
            }
            // One "?" goes with one entry in valores, in the same order. Written values 'x', 12.5
            // and 7 give "?, 12.5, ?" and two entries.
            marcas += u'?';
            marcado->valores << *v;
        }
        if (nombres.isEmpty()) return QString();
        const auto texto = [&](const QString& lista) {
            QString sql;
            sql.reserve(nombres.size() + lista.size() + nombre_.size() + 24);
            sql += QLatin1String("INSERT INTO ");
            sql += nombre_;
            sql += QLatin1String(" (");
            sql += nombres;
            sql += QLatin1String(") \r\nVALUES (");
            sql += lista;
            sql += u')';
            return sql;
        };
        if (marcado) marcado->sql = texto(marcas);
        return texto(valores);
    }
    const IndicePtr pk = Indices().Item(QStringLiteral("PrimaryKey"));
    if (!pk) {
        Ask::msgBox(kSinLlave);
        return QString();
    }
    QString condiciones;
    // The condition uses the old values so that a changed key still finds the stored row: id going
    // from 5 to 8 gives SET id = 8 and WHERE (id = 5).
    for (const QString& campo : pk->CamposIdx()) {
        const CampoBDPtr c = CamposBD().Item(campo);
        if (!c) {
            Ask::msgBox(sinCampo(campo));
            return QString();
        }
        if (!condiciones.isEmpty()) condiciones += QLatin1String(" AND ");
        condiciones += c->Nombre;
        condiciones += QLatin1String(" = ");
        condiciones += c->ValorSQL(c->ValorOld());
    }
    // A key without columns would leave the WHERE empty, so no UPDATE is made.
    if (condiciones.trimmed().isEmpty()) {
        Ask::msgBox(QString::fromUtf8(
            "No se puede << MODIFICAR >> en este momento porque no fué posible determinar la clausula < WHERE >"));
        return QString();
    }
    QString asignaciones;
    for (const CampoBDPtr& c : CamposBD()) {
        if (!c->Change()) continue;
        if (!asignaciones.isEmpty()) asignaciones += QLatin1String(", ");
        asignaciones += c->Nombre;
        asignaciones += QLatin1String(" = ");
        asignaciones += c->ValorSQL(c->ValorNew());
    }
    // With nothing changed there is no statement, and no message either; the caller sees just an
    // empty text.
    if (asignaciones.isEmpty()) return QString();
    return QStringLiteral("UPDATE ") + nombre_ + QStringLiteral(" SET ") + QStringLiteral("\r\n") + asignaciones +
           QStringLiteral("\r\n") + QStringLiteral("WHERE (") + condiciones + QStringLiteral(");");
}

}  // namespace telvar::scripts
