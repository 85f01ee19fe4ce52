// The record of a section: new, edit, cancel and accept in memory, and the statements that
// save its changed fields.
#include <QStringList>
#include <unordered_map>
#include <vector>

#include "Ask.h"
#include "InvariantText.h"
#include "TsrAdoBL.h"
#include "VbError.h"
#include "cSeccion.h"
#include "mApp.h"

namespace telvar::appdef {

namespace {

bool MismaTabla(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Null is not counted as empty here; GenerarScript tests it separately because Null and empty text
// are written differently.
bool EsTextoVacio(const Variant& v) { return v.isEmpty() || (v.isString() && v.stringValue().isEmpty()); }

// The value of a field as its statement writes it: numbers in invariant notation, dates as
// year-month-day, anything else as its text; Null fails with 94.
QString TextoParaSQL(const cCampo& c, const Variant& v) {
    if (c.Tipo() == u"NUMERO") {
        // A number held as one: its invariant text straight, not written and read regionally.
        switch (v.type()) {
        case VarType::Byte:
        case VarType::Integer:
        case VarType::Long: return QString::number(v.cLng());
        case VarType::Double:
            // A double that fails this test leaves the switch and goes through its text form
            // below, like a number held as text.
            if (invariant::exactDouble(v.doubleValue())) return invariant::doubleText(v.doubleValue());
            break;
        default: break;
        }
        return NumeroDeCampo(TextoValor(v));
    }
    const QString texto = TextoValor(v);
    // A blank date is not converted; it falls through and is returned as the text it has.
    if (c.Tipo() == u"FECHA" && !texto.trimmed().isEmpty()) return FechaISO(v);
    return texto;
}

// One row of the save map, copied out of the recordset so that it can be used without moving a
// cursor.
struct FilaMapa {
    int IndexC = 0;
    QString Tabla, NomCampo, Campo, Origen;
};

std::vector<FilaMapa> LeerMapa(const ado::RecordsetPtr& rsg) {
    std::vector<FilaMapa> filas;
    // Reading goes through a clone, so the caller's recordset stays on its current row.
    auto copia = TsrAdoBL::Clone(rsg);
    if (copia->RecordCount() > 0) copia->MoveFirst();
    while (!copia->isEOF()) {
        auto texto = [&](const char* n) { return (*copia)[QString::fromLatin1(n)].Value().toText(); };
        filas.push_back({(*copia)[QStringLiteral("IndexC")].Value().cLng(), texto("Tabla"), texto("NomCampo"),
                         texto("Campo"), texto("Origen")});
        copia->MoveNext();
    }
    return filas;
}

// An import saves once a row: each save map is read again only after its recordset told of a
// change. Kept by the recordset's address while the recordset lives.
const std::vector<FilaMapa>& MapaDe(const ado::RecordsetPtr& rsg) {
    // The weak pointer lets the recordset die while its entry remains. The vigente flag says
    // whether filas still matches the recordset, and the observer below clears it.
    struct Leido {
        std::weak_ptr<ado::Recordset> rs;
        std::shared_ptr<bool> vigente;
        std::vector<FilaMapa> filas;
    };
    // Each thread has its own cache. MapaDe returns a reference into it, which a later call for
    // the same recordset may refill, so callers should finish with it first.
    thread_local std::unordered_map<const ado::Recordset*, Leido> leidos;
    if (!rsg) {
        thread_local std::vector<FilaMapa> ninguno;
        ninguno = LeerMapa(rsg);  // fails as it always did
        return ninguno;
    }
    Leido& l = leidos[rsg.get()];
    // The address alone is not enough as a key: a new recordset can get the address of a destroyed
    // one. Comparing the locked pointer catches that, and also catches an entry that was just
    // created.
    if (l.rs.lock() != rsg) {
        // Past 64 entries, those whose recordset has died are dropped. The current key is spared,
        // because its own weak pointer may still be expired or unset at this point.
        if (leidos.size() > 64)
            std::erase_if(leidos, [&](const auto& e) { return e.first != rsg.get() && e.second.rs.expired(); });
        Leido& n = leidos[rsg.get()];
        n.rs = rsg;
        // Starting at false makes the repeated call below read the rows. That call finds the
        // pointer matching, so it does not come back to this branch.
        n.vigente = std::make_shared<bool>(false);
        // The observer holds the flag weakly. Once the entry is erased or gets a new flag, a late
        // notice from the old recordset finds nothing to change.
        rsg->addViewObserver([v = std::weak_ptr<bool>(n.vigente)] {
            if (auto p = v.lock()) *p = false;
        });
        return MapaDe(rsg);
    }
    // An edit in progress is written by the reading, as it always was.
    if (!*l.vigente || rsg->EditMode() != ado::adEditNone) {
        // The flag is raised only after the reading, so a reading that throws leaves the entry
        // marked stale and the next call tries again.
        l.filas = LeerMapa(rsg);
        *l.vigente = true;
    }
    return l.filas;
}

}  // namespace

// An empty name selects the first table and writes its key back into StrTabla, so the caller then
// works on that table only. A name that is not in the collection gives nullptr. StrTabla stays
// empty only when there is no table or the first one has an empty key.
TablaPrmtPtr cSeccion::ElegirTabla(QString& StrTabla) {
    auto& tbls = *Campos().Tbls();
    if (!StrTabla.isEmpty()) {
        TablaPrmtPtr t;
        return tbls.ExisteItem(StrTabla, &t) ? t : nullptr;
    }
    if (tbls.Count() < 1) return nullptr;
    auto t = tbls.Item(1);
    StrTabla = t->Key;
    return t;
}

void cSeccion::NuevoRegistro(QString& StrTabla) {
    auto t = ElegirTabla(StrTabla);
    if (!t) return;
    // Unsaved edits would be overwritten by the starting values, so the user must finish them
    // first.
    if (t->Editado) {
        Ask::msgBox(QStringLiteral("Debe cancelar o Guardar antes de Insertar un Nuevo Registro"));
        return;
    }
    t->EsNuevo = true;
    static const QStringList verdaderos = {QStringLiteral("VERDADERO"), QStringLiteral("SI"), QStringLiteral("SÍ"),
                                           QStringLiteral("S"), QStringLiteral("YES"), QStringLiteral("Y"),
                                           QStringLiteral("V")};
    for (const cCampoPtr& c : Campos()) {
        if (StrTabla.isEmpty()) {
            c->setValorActual(Variant(c->ValorPred));
        } else {
            if (!MismaTabla(c->TablaAct, StrTabla)) continue;
            const Variant inicio = c->FormaGenerar.toUpper() == u"RECORDAR" ? c->ValorRecordar : Variant(c->ValorPred);
            if (c->Tipo() == u"LOGICO") {
                // A logical field starts at -1 for true and 0 for false. A ValorPred of "si" is
                // upper-cased, found in the list and gives -1; "no" gives 0, and so does an empty
                // ValorPred.
                const bool si = !c->ValorPred.isEmpty() && !inicio.isNull() &&
                                verdaderos.contains(inicio.toText().toUpper());
                c->setValorActual(Variant(std::int16_t(si ? -1 : 0)));
            } else {
                c->setValorActual(inicio);
            }
        }
        // Starting values don't count as changes. GenerarScript therefore skips a field nobody
        // touched, whereas GenerarSQL writes every field that has a table when the record is new.
        c->setFueModificado(false);
    }
}

void cSeccion::LlenarDesdeRS(const QString& tabla, const ado::RecordsetPtr& r) {
    for (const cCampoPtr& c : Campos()) {
        if (!tabla.isEmpty()) {
            if (MismaTabla(c->TablaAct, tabla)) {
                // A column that the recordset lacks gives Null instead of an error.
                const Variant v = TsrAdoBL::ExisteCampoRS(r, c->Nombre) ? (*r)[c->Nombre].Value() : Variant::null();
                c->setValorActual(v);
                // The loaded value is remembered because GenerarScript uses it to find the row
                // when the key itself has been edited.
                c->ValorRecordar = v;
            }
        } else {
            c->setValorActual(Variant(c->ValorPred));
        }
        c->setFueModificado(false);
    }
}

void cSeccion::EditarRegistro(QString& StrTabla, const ado::RecordsetPtr& r) {
    auto t = ElegirTabla(StrTabla);
    if (!t) return;
    t->Editado = true;
    if (!r) {
        for (const cCampoPtr& c : Campos()) {
            // Without a recordset, the values now in the fields become the starting point of the
            // edit, including the key value used later in the WHERE clause.
            c->ValorRecordar = c->ValorActual();
            c->setFueModificado(false);
        }
        return;
    }
    LlenarDesdeRS(StrTabla, r);
}

// Ends the edit for every table, for both cancel and accept. With a recordset and a named table
// the fields are simply reloaded, and restaurar has no effect; it matters only in the other
// branch, where cancelling puts values back and accepting keeps them.
void cSeccion::TerminarRegistro(const ado::RecordsetPtr& r, bool restaurar) {
    auto& campos = Campos();
    for (const TablaPrmtPtr& t : *campos.Tbls()) {
        if (r && !t->Key.isEmpty()) {
            LlenarDesdeRS(t->Key, r);
        } else {
            for (const cCampoPtr& c : campos) {
                if (!c->FueModificado()) continue;
                if (restaurar) {
                    const Variant v = (r && t->EsNuevo) ? Variant(c->ValorPred) : c->ValorAnterior();
                    c->setValorActual(v);
                }
                // This comes after the restore, so the remembered value is the one that the field
                // ends up with.
                c->ValorRecordar = c->ValorActual();
            }
        }
        // This clears the marks of all fields, not just this table's. Without a recordset the
        // first pass therefore does the work, and later passes find no modified fields and only
        // reset their table's state.
        for (const cCampoPtr& c : campos) c->setFueModificado(false);
        t->Editado = false;
        t->EsNuevo = false;
    }
}

void cSeccion::CancelarTodo(const ado::RecordsetPtr& r) { TerminarRegistro(r, true); }

void cSeccion::GuardarVirtual(const ado::RecordsetPtr& r) { TerminarRegistro(r, false); }

// The state of the first table decides between INSERT and UPDATE. The result is empty text when
// that table is neither new nor being edited, or when no field qualifies, so callers must expect
// an empty statement.
QString cSeccion::GenerarSQL() {
    auto& campos = Campos();
    auto& tbls = *campos.Tbls();
    if (tbls.Count() == 0) {
        Ask::msgBox(QStringLiteral("Hay un error en el metadatos de este formulario"));
        return QString();
    }
    const auto t = tbls.Item(1);
    if (!t->EsNuevo && !t->Editado) return QString();
    QStringList columnas, valores, asignaciones;
    QString tabla;
    for (const cCampoPtr& c : campos) {
        if (c->TablaAct.isEmpty() || !(c->FueModificado() || t->EsNuevo)) continue;
        const QString valor = ValorDelimitado(TextoParaSQL(*c, c->ValorActual()), c->SepTD);
        columnas << c->CampoAct;
        valores << valor;
        asignaciones << c->CampoAct + QStringLiteral(" = ") + valor;
        tabla = c->TablaAct;
    }
    if (columnas.isEmpty()) return QString();
    if (t->EsNuevo)
        return QStringLiteral("INSERT INTO ") + tabla + QStringLiteral(" (") + columnas.join(QStringLiteral(", ")) +
               QStringLiteral(") VALUES (") + valores.join(QStringLiteral(", ")) + QStringLiteral(");");
    // The key value comes from ValorLlaveUnica, not from a field, so it must hold the row's key
    // before an UPDATE is built.
    return QStringLiteral("UPDATE ") + tabla + QStringLiteral(" SET ") + asignaciones.join(QStringLiteral(", ")) +
           QStringLiteral(" WHERE ") + LlaveUnica + QStringLiteral(" = ") +
           ValorDelimitado(TextoValor(ValorLlaveUnica), SepLlave);
}

std::shared_ptr<ScriptTablas> cSeccion::GenerarScript() {
    auto& campos = Campos();
    const std::vector<FilaMapa>& mapa = MapaDe(campos.rsg());
    std::vector<FilaMapa> llaves;
    // Key rows are those whose Origen begins with LLAVE in any case and that name a table.
    for (const FilaMapa& f : mapa)
        if (f.Origen.toUpper().startsWith(u"LLAVE") && !f.Tabla.isEmpty()) llaves.push_back(f);
    if (llaves.empty()) return nullptr;

    // The field of a save-map row: the one at IndexC + 1 when it is that field, else found by
    // name, so that fields out of column order never write another field's value.
    auto campoDe = [&](const FilaMapa& f) -> cCampoPtr {
        // IndexC counts from 0 and the collection from 1, so IndexC 0 is looked for at position 1.
        if (auto c = campos.Item(f.IndexC + 1); c && c->Nombre.compare(f.NomCampo, Qt::CaseInsensitive) == 0) return c;
        for (const cCampoPtr& c : campos)
            if (c->Nombre.compare(f.NomCampo, Qt::CaseInsensitive) == 0 && MismaTabla(c->TablaAct, f.Tabla)) return c;
        throw VbError(5, QStringLiteral("El campo << %1 >> del mapa de guardado no existe").arg(f.NomCampo));
    };

    auto script = std::make_shared<ScriptTablas>();
    for (const TablaPrmtPtr& t : *campos.Tbls()) {
        if (t->Key.isEmpty() || !(t->EsNuevo || t->Editado)) continue;
        // A new record's columns and values are written straight into its statement.
        QString columnas, valores;
        if (t->EsNuevo) {
            columnas.reserve(256);
            valores.reserve(256);
        }
        int nuevos = 0;  // columns written so far
        QStringList asignaciones;
        for (const FilaMapa& f : mapa) {
            if (!MismaTabla(f.Tabla, t->Key)) continue;
            const cCampoPtr c = campoDe(f);
            // Only touched fields are written, for new records too, so the database fills in the
            // other columns itself.
            if (!c->FueModificado()) continue;
            const Variant& v = c->ValorActual();
            const bool vacio = EsTextoVacio(v);
            // In an INSERT an emptied field takes its default: with ValorPred "0" the value
            // written is 0. In an UPDATE the default matters only when it is NULL; otherwise the
            // field's own empty value is written.
            if (t->EsNuevo) {
                // Null is the column's NULL, whatever the field's default.
                const QString valor = v.isNull()              ? QStringLiteral("NULL")
                                      : !vacio                  ? ValorDelimitado(TextoParaSQL(*c, v), c->SepTD)
                                      : c->ValorPred == u"NULL" ? QStringLiteral("NULL")
                                                                : ValorDelimitado(c->ValorPred, c->SepTD);
                if (nuevos++ > 0) {
                    columnas += QStringLiteral(", ");
                    valores += QStringLiteral(", ");
                }
                columnas += c->CampoAct;
                valores += valor;
            } else if (v.isNull() || (vacio && c->ValorPred.toUpper() == u"NULL")) {
                asignaciones << c->CampoAct + QStringLiteral(" = NULL");
            } else {
                asignaciones << c->CampoAct + QStringLiteral(" = ") + ValorDelimitado(TextoParaSQL(*c, v), c->SepTD);
            }
        }
        if (t->EsNuevo) {
            // A new record without touched fields produces no statement, so the script can come
            // back empty but not null.
            if (nuevos == 0) continue;
            script->add(QStringLiteral("INSERT INTO ") + t->Key + QStringLiteral(" (") + columnas +
                            QStringLiteral(") VALUES (") + valores + QStringLiteral(");"),
                        t->Key);
            continue;
        }
        if (asignaciones.isEmpty()) continue;
        // The key row of this very table, and the key as the record was loaded.
        const FilaMapa* llave = nullptr;
        for (const FilaMapa& f : llaves)
            if (MismaTabla(f.Tabla, t->Key)) {
                llave = &f;
                break;
            }
        // Raised before the statement is added: an UPDATE needs a key row of its own table to
        // limit it to one record's key.
        if (!llave) throw VbError(5, QStringLiteral("La tabla << %1 >> no tiene campo llave").arg(t->Key));
        const cCampoPtr campoLlave = campoDe(*llave);
        // If the key was loaded as 7 and edited to 9, the statement sets 9 but searches for 7. The
        // current value serves only when nothing was remembered.
        const Variant valorLlave = campoLlave->ValorRecordar.isEmpty() ? campoLlave->ValorActual() : campoLlave->ValorRecordar;
        script->add(QStringLiteral("UPDATE ") + t->Key + QStringLiteral(" SET ") +
                        asignaciones.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ") + llave->Campo +
                        QStringLiteral(" = ") + ValorDelimitado(TextoParaSQL(*campoLlave, valorLlave), t->SepLlave),
                    t->Key);
    }
    return script;
}

QString cSeccion::FormulaRemVal(const QString& Formula) {
    QString out = Formula;
    for (const cCampoPtr& c : Campos()) {
        const QString texto = TextoValor(c->ValorActual());
        const QString marca = u'{' + c->Nombre + u'}';
        // Only fields named in the formula must be numeric. With Precio 5 and Cant 3,
        // "{Precio}*{Cant}" becomes "5*3"; a marker that matches no field's exact name stays in
        // the text.
        if (!out.contains(marca)) continue;
        if (!NumeroSQL(texto)) throw VbError(13, QStringLiteral("Type mismatch: '%1' no es un numero").arg(texto));
        out.replace(marca, NumeroDeCampo(texto));
    }
    return out;
}

}  // namespace telvar::appdef
