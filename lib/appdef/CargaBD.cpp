// Form definitions from the tables `formularios` and `campos`, the subtotal query and the
// field-index repair.
#include <QStringList>
#include <vector>

#include "Ask.h"
#include "SesionApp.h"
#include "StepRunner.h"
#include "VbError.h"
#include "cFormulario.h"
#include "mApp.h"

namespace telvar::appdef {

namespace {

// Each loader makes one runner and passes its work through it as named steps. A step that returns
// false ends the caller's && chain, so the later steps do not run on data that was never loaded.
StepRunner TrampaCarga() {
    StepRunner run(Sesion().ModoDepuracion);
    run.setMessagePrefix(QStringLiteral("Ocurrio el Error "));
    run.setTitle(QString());
    return run;
}

// Turns an unset environment into VB's error 91 instead of dereferencing a null pointer.
EntornoDatos& Entorno() {
    const auto& ed = Sesion().EntornoDatos;
    if (!ed) throw VbError(91, QStringLiteral("Object variable or With block variable not set"));
    return *ed;
}

// The cursor is static because callers test RecordCount to learn whether a row was found; in ADO a
// forward-only cursor reports -1.
ado::RecordsetPtr Abrir(const QString& sql, const ado::ConnectionPtr& cn, int lock) {
    auto rs = ado::Recordset::create();
    rs->Open(sql, cn, ado::adOpenStatic, lock);
    return rs;
}

QString TextoONada(const Variant& v) { return v.isNull() ? QString() : v.toText(); }

// The form's own columns of its row in `formularios`.
void LeerFilaFormulario(cFormulario& f, ado::Recordset& rs) {
    auto col = [&](const char* n) { return rs[QString::fromLatin1(n)].Value(); };
    f.FormPrg = TextoONada(col("FormPrg"));
    const Variant mod = col("Modulo");
    f.Modulo = mod.isNull() ? 0 : mod.cByte();
    f.Titulo = TextoONada(col("Titulo"));
    f.QueryST = TextoONada(col("QueryST"));
    f.FiltroForm = TextoONada(col("Filtro"));
    // NULL becomes 255 here but 0 for `Modulo` and `ContextoAyuda`. The text loader uses the same
    // 255 and 0 when its keys are missing.
    const Variant ic = col("IdComplemento");
    f.IdComplemento = ic.isNull() ? 255 : ic.cByte();
    const Variant ca = col("ContextoAyuda");
    f.ContextoAyuda = ca.isNull() ? 0 : ca.cLng();
}

// A detail form without rights of its own takes the master's.
void HeredarPermisos(cSeccion& detalle, const cSeccion& maestro) {
    detalle.PermitirADD = maestro.PermitirADD;
    detalle.PermitirEDIT = maestro.PermitirEDIT;
    detalle.PermitirDELETE = maestro.PermitirDELETE;
}

// `@StBD` must already be set on the connection: with -1 the result's IndexC is the subtotal's own
// IdxST, with 0 it is the field's column position. A NULL or empty operation comes back as 1, and
// ValorST is returned under three names, one for each operation. `deCargarRes` selects rows by
// IdxST >= 0; without it, rows need a non-empty label.
QString SqlSubtotales(const QString& codigo, bool deCargarRes) {
    return QStringLiteral("SELECT IdxST, EtiquetaST, AnchoST, IF(OperacionST IS NULL OR OperacionST = '', 1, "
                          "OperacionST)OperacionST, ") +
           QStringLiteral("AnchoTitST, FormatoST,  IF(@StBD, IdxST, IndexC) IndexC, ValorST SumaST, ValorST "
                          "CuentaST, ValorST PromedioST   ") +
           QStringLiteral("FROM campos WHERE IdForm =  ") + Comillas(codigo) +
           (deCargarRes ? QStringLiteral(" AND IdxST >= 0 ORDER BY IdxST")
                        : QStringLiteral(" AND NOT ISNULL(EtiquetaST) AND EtiquetaST <> '' ORDER BY IdxST"));
}

}  // namespace

// Fields of one section from `campos`; with `llave` the key field sets IdxLlaveUnica and SepLlave.
static void CargarCamposBD(cSeccion& sec, const QString& codigo, const ado::ConnectionPtr& cn, bool llave) {
    // IndexC is the position of a field's column in the data, so the fields enter the collection
    // in column order.
    auto rs = Abrir(QStringLiteral("SELECT * FROM campos WHERE IdForm = ") + Comillas(codigo) +
                        QStringLiteral(" Order By IndexC"),
                    cn, ado::adLockReadOnly);
    if (rs->RecordCount() > 0) rs->MoveFirst();
    while (!rs->isEOF()) {
        const cCampoPtr c = sec.Campos().AddCampo(*rs);
        // The comparison needs `sec.LlaveUnica`, so the section's own row has to be loaded before
        // its fields. `c` is tested first because AddCampo may give no field.
        if (llave && c && c->Nombre.compare(sec.LlaveUnica, Qt::CaseInsensitive) == 0) {
            sec.IdxLlaveUnica = std::uint8_t(c->Index);
            sec.SepLlave = c->SepTD;
        }
        rs->MoveNext();
    }
    rs->Close();
}

// True means the caller can go on. On false the caller returns `resultado`, which starts as false
// so that a failed step fails the whole load; only the answer "Ignorar" sets it to true, and the
// form then loads without its subtotals being read.
bool cFormulario::CargarSubtotalesBD(const QString& codigo, bool deCargarRes, StepRunner& run, bool& resultado) {
    // The user variable carries the choice to the query: both run on the same connection.
    resultado = false;
    if (!run.step(QStringLiteral("StBD"), [&] {
            Entorno().ExecuteSQL(QueryST.isEmpty() ? QStringLiteral("SET @StBD = 0") : QStringLiteral("SET @StBD = -1"));
        }))
        return false;
    for (;;) {
        ado::RecordsetPtr rs;
        rutinas_.ErrorClear();
        if (!run.step(QStringLiteral("Subtotales"), [&] {
                rs = Entorno().OpenRS(SqlSubtotales(codigo, deCargarRes), ado::adLockReadOnly, ado::adOpenStatic, false, true);
            }))
            return false;
        // A null recordset is a failure that raised no error: the step has passed, so it is caught
        // here and the user decides.
        if (!rs) {
            const int r = rutinas_.MsgMio(QStringLiteral("Error configurando SubTotales"),
                                          QStringLiteral("Esto impedira calcular correctamente los SubTotales en el Formulario"),
                                          QStringLiteral("Reparar; Ignorar; Salir"), 0, 1, 0);
            // "Reparar" adds `ValorST`, a column the query reads, and the loop runs the query
            // again. If it still cannot be opened, the same question comes back.
            if (r == 0) {
                Entorno().ExecuteSQL(QStringLiteral("ALTER TABLE campos ADD COLUMN ValorST decimal(19,4) default '0.0000';"));
                continue;
            }
            // 1 is "Ignorar"; "Salir" leaves the result false.
            resultado = r == 1;
            return false;
        }
        if (rs->RecordCount() > 0) {
            // The copy is taken before `rs` is closed, and with an optimistic lock although `rs`
            // was opened read-only.
            ClnRsST = TsrRutinas::Clone(rs, ado::adLockOptimistic);
            TieneST = true;
        } else {
            ClnRsST = nullptr;
            TieneST = false;
        }
        rs->Close();
        return true;
    }
}

// The comparison in ORDER BY gives 0 for a match and 1 otherwise, so the form named like the
// master plus 'D' comes first. For 'CLI', 'CLID' goes before 'ABC'; the rest follow by code.
// Callers take only the first row, so this order decides which detail form is used.
QString cFormulario::SqlSubFormulario(const QString& columnas, const QString& objetoSub, const QString& codigo) {
    return QStringLiteral("SELECT ") + columnas + QStringLiteral(" FROM formularios WHERE ObjetoSQL = ") + Comillas(objetoSub) +
           QStringLiteral(" ORDER BY IdForm <> ") + Comillas(codigo + u'D') + QStringLiteral(", IdForm");
}

// Loads the master form, then its detail if it has one, then the subtotals, and stops at the first
// step that fails. A code without a row in `formularios` is not a failure: `encontrado` stays
// false, the steps that need the row do nothing, and the load goes on.
bool cFormulario::CargarConfBD() {
    StepRunner run = TrampaCarga();
    ado::RecordsetPtr rs;
    bool encontrado = false;
    bool sigue =
        run.step(QStringLiteral("Formulario"), [&] {
            rs = Abrir(QStringLiteral("SELECT * FROM formularios WHERE IdForm = ") + Comillas(CodForm), CN,
                       ado::adLockPessimistic);
        }) &&
        run.step(QStringLiteral("Datos"), [&] {
            if (rs->RecordCount() <= 0) return;
            rs->MoveFirst();
            encontrado = true;
            LeerFilaFormulario(*this, *rs);
        }) &&
        run.step(QStringLiteral("Derechos"), [&] {
            if (encontrado) Derechos(SeccionM(), false);
        }) &&
        run.step(QStringLiteral("Seccion"), [&] {
            if (encontrado) SeccionM().Cargar(rs.get());
        }) &&
        run.step(QStringLiteral("Cerrar"), [&] { rs->Close(); });
    if (!sigue) return false;
    if (encontrado && !run.step(QStringLiteral("Campos"), [&] { CargarCamposBD(SeccionM(), CodForm, CN, true); }))
        return false;

    if (SeccionM().TieneSub) {
        bool sub = false;
        sigue = run.step(QStringLiteral("SubFormulario"), [&] {
                    rs = Abrir(SqlSubFormulario(QStringLiteral("*"), SeccionM().ObjetoSqlSub, CodForm), CN,
                               ado::adLockPessimistic);
                }) &&
                run.step(QStringLiteral("Derechos2"), [&] {
                    if (rs->RecordCount() <= 0) return;
                    rs->MoveFirst();
                    sub = true;
                    if (!Derechos(SeccionD(), true)) HeredarPermisos(SeccionD(), SeccionM());
                }) &&
                run.step(QStringLiteral("Seccion2"), [&] {
                    if (sub) SeccionD().Cargar(rs.get());
                }) &&
                run.step(QStringLiteral("Cerrar2"), [&] { rs->Close(); });
        if (!sigue) return false;
        if (sub && !run.step(QStringLiteral("Campos2"), [&] {
                // The detail's fields are stored under its own code, not the master's, so its
                // section must have been loaded in "Seccion2" first.
                CargarCamposBD(SeccionD(), SeccionD().CodForm, CN, true);
            }))
            return false;
    }

    bool resultado = true;
    // When there is a detail form, the subtotals are those of its fields.
    const QString codigo = SeccionM().TieneSub ? SeccionD().CodForm : CodForm;
    if (!CargarSubtotalesBD(codigo, false, run, resultado)) return resultado;
    return true;
}

// Reads the same tables as CargarConfBD, looking the form up by `CodigoForm` and taking `CodForm`
// from the row found. It differs in two ways: the fields do not set the key index, and the
// subtotals are chosen by index under the form's own code even when there is a detail.
bool cFormulario::CargarRes(const QString& CodigoForm, const QString&) {
    StepRunner run = TrampaCarga();
    ado::RecordsetPtr rs;
    auto col = [&](const char* n) { return (*rs)[QString::fromLatin1(n)].Value(); };
    bool sigue =
        run.step(QStringLiteral("Formulario"), [&] {
            rs = Abrir(QStringLiteral("SELECT * FROM formularios WHERE IdForm = ") + Comillas(CodigoForm), CN,
                       ado::adLockPessimistic);
            if (rs->RecordCount() > 0) {
                rs->MoveFirst();
                CodForm = col("IdForm").toText();
                LeerFilaFormulario(*this, *rs);
                SeccionM().Cargar(rs.get());
            }
            rs->Close();
        }) &&
        run.step(QStringLiteral("Campos"), [&] { CargarCamposBD(SeccionM(), CodigoForm, CN, false); });
    if (!sigue) return false;
    if (SeccionM().TieneSub) {
        bool sub = false;
        sigue = run.step(QStringLiteral("SubFormulario"), [&] {
            rs = Abrir(SqlSubFormulario(QStringLiteral("*"), SeccionM().ObjetoSqlSub, CodForm), CN, ado::adLockPessimistic);
            if (rs->RecordCount() <= 0) {
                rs->Close();
                return;
            }
            rs->MoveFirst();
            sub = true;
            // Rights of the detail form's own row of the user's forms list.
            const QString codigoSub = col("IdForm").toText();
            // `CodForm` holds the detail's code just for the call to Derechos and is put back
            // right after it, because the subtotal query further down needs the form's own code.
            const QString propio = CodForm;
            CodForm = codigoSub;
            const bool hay = Derechos(SeccionD(), false);
            CodForm = propio;
            if (!hay) HeredarPermisos(SeccionD(), SeccionM());
            SeccionD().Cargar(rs.get());
            rs->Close();
        });
        if (!sigue) return false;
        if (sub && !run.step(QStringLiteral("Campos2"), [&] {
                CargarCamposBD(SeccionD(), SeccionD().CodForm, CN, false);
            }))
            return false;
    }
    // Subtotals of every field with a subtotal index.
    bool resultado = true;
    if (!CargarSubtotalesBD(CodForm, true, run, resultado)) return resultado;
    return true;
}

// Brings `campos` into line with the columns of `rs` in two passes. First, each defined field gets
// the position of the column with its name; if no column has it, the user chooses to rename,
// delete or keep the field. Then a row is added for each column that no field names. False means
// that it was refused before any change; true does not mean that every statement succeeded.
bool cFormulario::ArreglarIndexC(const ado::RecordsetPtr& rs, std::uint8_t Seccion) {
    if (Seccion != 1 && Seccion != 2) {
        Ask::msgBox(QStringLiteral("No se ha especificado un Numero de Seccion correcto"));
        return false;
    }
    cSeccion& sec = Seccion == 1 ? SeccionM() : SeccionD();
    cCampos& campos = sec.Campos();
    if (Origen == CfgRES) return false;
    // Stored definitions change for every user: only "root" or configuration mode.
    const SesionApp& s = Sesion();
    if (s.NombreUsuario.compare(QStringLiteral("root"), Qt::CaseInsensitive) != 0 && !s.ModoConfiguracion) {
        Ask::msgBox(QStringLiteral("Usted no posee privilegios suficientes para realizar este procedimiento"));
        return false;
    }
    EntornoDatos& ed = Entorno();
    auto columnas = rs->Fields();
    const int n = columnas.Count();
    // Names are compared without regard to case; the position found, counted from 0, is what
    // IndexC stores, and -1 means that no column matches.
    auto posicion = [&](const QString& nombre) {
        for (int i = 0; i < n; ++i)
            if (columnas.Item(i).Name().compare(nombre, Qt::CaseInsensitive) == 0) return i;
        return -1;
    };

    // The loop walks a copy of the pointers because deleting a field removes it from `campos` on
    // the way.
    std::vector<cCampoPtr> lista;
    for (const cCampoPtr& c : campos) lista.push_back(c);
    for (const cCampoPtr& c : lista) {
        const int i = posicion(c->Nombre);
        if (i >= 0) {
            // The field in memory changes only if the statement succeeded, which keeps the
            // collection and the table in step. The rename and the deletion below follow the same
            // rule.
            if (ed.ExecuteSQL(QStringLiteral("UPDATE campos SET IndexC = ") + QString::number(i) +
                              QStringLiteral(" WHERE LlaveComb = ") + Comillas(c->ID())))
                c->Index = std::int16_t(i);
            continue;
        }
        const QString titulo = QStringLiteral("Campo no encontrado");
        const QString texto = QStringLiteral("El campo << ") + c->Nombre +
                              QStringLiteral(" >> No existe en el DataSet. ¿Que desea hacer?");
        int accion = 2;
        QString nuevo;
        // The old position suggests a new name: if a field with index 3 lost its column, the name
        // now at position 3 is offered. Outside 0 to n - 1 there is nothing to offer.
        if (c->Index >= 0 && c->Index < n) {
            nuevo = columnas.Item(c->Index).Name();
            // "Cancelar" answers Enter, Escape and the close box.
            accion = rutinas_.MsgMio(titulo, texto,
                                     QStringLiteral("Cambiar por << ") + nuevo + QStringLiteral(" >>; Eliminarlo; Cancelar"),
                                     2, 2, 2000);
        } else {
            // This question has no rename button, so "Eliminarlo" answers 0 and "Cancelar" 1.
            // Adding 1 turns them into 1 and 2, the codes that the longer question uses.
            accion = rutinas_.MsgMio(titulo, texto, QStringLiteral("Eliminarlo; Cancelar"), 1, 1, 2000) + 1;
        }
        if (accion == 0) {
            // IndexC needs no update here, since the new name was taken from the column at that
            // very index.
            if (ed.ExecuteSQL(QStringLiteral("UPDATE campos SET NomCampo = ") + Comillas(nuevo) +
                              QStringLiteral(" WHERE LlaveComb = ") + Comillas(c->ID())))
                c->Nombre = nuevo;
        } else if (accion == 1) {
            if (ed.ExecuteSQL(QStringLiteral("DELETE FROM campos WHERE LlaveComb = ") + Comillas(c->ID())))
                campos.Renove(c->ID());
        }
    }

    // This pass comes after the renames and deletions: a column whose name a field has just taken
    // is not added again, and one whose name is still free gets its own field.
    for (int i = 0; i < n; ++i) {
        const QString nombre = columnas.Item(i).Name();
        bool tiene = false;
        for (const cCampoPtr& c : campos)
            if (c->Nombre.compare(nombre, Qt::CaseInsensitive) == 0) {
                tiene = true;
                break;
            }
        if (tiene) continue;
        const QString tipo = TsrRutinas::TipoAdoToTsr(columnas.Item(i));
        const QString codigo = sec.CodForm;
        // REPLACE overwrites a row that has the same unique key instead of failing on it.
        // LlaveComb joins the form's code and the column name: code 'CLI' and column 'nit' give
        // 'CLI-nit'.
        const QString sql =
            QStringLiteral("REPLACE INTO campos ") +
            QStringLiteral("(IndexC, NomCampo, Ancho, B_AnchoDescrip, AnchoTitulo, Titulo, Alineacion, Estilo, "
                           "FormaGenerar, Tabla, Campo, Tipo, Origen, IdForm, LlaveComb) ") +
            QStringLiteral(" VALUES ") + QStringLiteral("(") + QString::number(i) + QStringLiteral(", ") +
            Comillas(nombre) + QStringLiteral(", ") + QStringLiteral("0, 2000, 1800, ") + Comillas(nombre) +
            QStringLiteral(", 0, 'NORMAL', 'DIGITAR', ") + Comillas(sec.TablaPri) + QStringLiteral(", ") +
            Comillas(nombre) + QStringLiteral(", ") + Comillas(tipo) + QStringLiteral(", 'Index', ") +
            Comillas(codigo) + QStringLiteral(", ") + Comillas(codigo + u'-' + nombre) + QStringLiteral(");");
        // A column whose row could not be written gets no field in memory either, and the loop
        // goes on with the next one.
        if (!ed.ExecuteSQL(sql)) continue;
        auto c = std::make_shared<cCampo>();
        c->Index = std::int16_t(i);
        c->Nombre = nombre;
        c->Titulo = nombre;
        c->AnchoCampo = 0;
        c->FormaGenerar = QStringLiteral("DIGITAR");
        c->AnchoTitulo = 0;
        // The same text as the row's LlaveComb, so that later statements built with ID() find this
        // row.
        c->setID(codigo + u'-' + nombre);
        campos.Add(c, c->ID());
    }
    return true;
}

}  // namespace telvar::appdef
