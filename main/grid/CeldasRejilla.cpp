// The detail grid while the user moves between cells: the check of a pick-list cell as it is
// left, the row save as a row is left, what a cell fills in as it is entered (descriptions,
// values of an earlier pick, the journal's carried concept and third party) and the position.
#include "RejillaEsp.h"

#include <algorithm>

#include "Ask.h"
#include "DlgPersonal.h"
#include "GeneralBDDatos.h"
#include "GeneralPRG.h"
#include "GeneralPRGDatos.h"
#include "SentenciasDefinicion.h"
#include "SesionPrg.h"
#include "SqlText.h"
#include "TsrADO.h"
#include "TsrAdoBL.h"
#include "TsrVistas.h"
#include "VbError.h"

namespace telvar::grid {

namespace {
bool Depurando() { return telvar::Sesion().modoDepuracion; }

// Errors of the entering and after-edit steps skip the failing step only.
template <class F>
void Saltar(F&& paso) {
    // Only VbError is swallowed; other exceptions pass through. Whatever the step changed before
    // it threw stays changed.
    try {
        paso();
    } catch (const VbError&) {
    }
}
}  // namespace

// The main grid follows its own edit flag, while a dependent grid follows the one held for its
// principal.
bool RejillaEsp::Editable() const { return EsPrincipal ? ModEdit : PrincipalModEdit; }

// A null string means the statement may not run, and callers test for it with isNull. plantilla is
// the definition as written, and sentencia is the same text with the row's values filled in.
QString RejillaEsp::admitida(dbaccess::TsrADO* ed, const QString& plantilla, const QString& sentencia) {
    // A definition the program carries is its own; one of the company's tables may come from a
    // restored backup and runs with the rights of whoever types in the grid.
    if (!FrmCfg || !FrmCfg->DeLaEmpresa()) return sentencia;
    if (!ed) return QString();
    return dataforms::SentenciasDefinicion::Admitir(*ed, QStringLiteral("definición del formulario ") + Formulario, plantilla,
                                                    sentencia);
}

// The lookup text of column c in row r: a named view's statement, or the column's own text with
// its column references replaced. False (after the message) when the view gives no statement.
bool RejillaEsp::sqlBusqueda(int c, int r, QString& sqlB) {
    // Attribute 1 says how to read attribute 2: as the name of a view, or as the SQL text itself.
    if (AtributosCol(1, c).toUpper() != u"VISTA") {
        sqlB = admitida(EntornoDatos, AtributosCol(2, c), ConvertirSQL(AtributosCol(2, c), r));
        return !sqlB.isNull();
    }
    auto& vistas = dataforms::VistasAPP();
    vistas.setEntornoDatos(EntornoDatos);
    auto v = vistas.IdSql(AtributosCol(2, c).trimmed(), QStringLiteral("VISTA"));
    bool ok = v != nullptr;
    if (ok) {
        if (v->Parametros) {
            // Parameters count from 1. Each one that shares its name with a field of the grid
            // takes that field's value, so a parameter Cliente with 7 in the field is set as
            // "Cliente = 7". Those without a matching field keep what they had.
            for (int i = 1; i <= v->Parametros->Count(); ++i) {
                const QString nombre = v->Parametros->Item(i).Nombre();
                bool hay = false;
                const Variant valor = Field(nombre, hay);
                if (hay) v->setParametro(nombre + QStringLiteral(" = ") + valor.toText());
            }
        }
        if (v->ObtenerParametro(QStringLiteral("DescribirRegistro")))
            v->setParametro(QStringLiteral("DescribirRegistro = 0"));
        ok = vistas.GenerarSQL(v);
    }
    if (!ok) {
        Ask::msgBox(QStringLiteral("Ocurrio un Error Abriendo el DataSet"));
        return false;
    }
    sqlB = v->StrSQL;
    return true;
}

// False means "not confirmed", not just "absent": it also covers a grid out of edit mode, a
// statement of three characters or fewer, no connection, a failed open and an empty value. ColDep
// counts from 0 here.
bool RejillaEsp::EstaEnLista(int ColDep, const QString& SqlB, const QString& ValorBus) {
    if (!Editable()) return false;
    // Reads the grid's current column, so this must be called while the cell being checked is
    // still the current one.
    if (AtributosCol(0, rejilla->Col()).toUpper() != u"ESCOGER") return false;
    if (Depurando()) DlgPersonal::MostrarTexto(SqlB);
    if (SqlB.size() <= 3 || !EntornoDatos) return false;
    auto rs = EntornoDatos->OpenRS(SqlB, ado::adLockReadOnly, ado::adOpenStatic, false, true);
    if (!rs) {
        Ask::msgBox(QStringLiteral("Ocurrio un error creando el DataSet\r\n") + QString::number(EntornoDatos->LastErrorNumber()) +
                    QStringLiteral(": ") + EntornoDatos->LastErrorDesc());
        return false;
    }
    if (rs->RecordCount() <= 0 || ColDep < 0 || ColDep >= rs->Fields().Count() || ValorBus.isEmpty()) return false;
    // Codes are compared as the server compares them: without regard to case.
    for (rs->MoveFirst(); !rs->isEOF(); rs->MoveNext())
        if (rs->Fields()[ColDep].Value().toText().compare(ValorBus, Qt::CaseInsensitive) == 0) return true;
    return false;
}

// Has four outcomes the caller must tell apart: text to write, an empty string that blanks the
// cell, "!" for a failed query, and nullopt, which leaves the cell as it is.
std::optional<QString> RejillaEsp::describir(const QString& SQL, const QString& Sep, const QString& Valor) {
    QString texto;
    if (!SQL.trimmed().isEmpty()) {
        // Splits the definition at Sep and puts Valor in place of each marker or column number
        // from 1 to 100. With "|" and the value 12, SELECT Nombre FROM t WHERE Cod='|3|' becomes
        // SELECT Nombre FROM t WHERE Cod='12'. Other parts are trimmed before joining, so a space
        // next to a separator is lost.
        for (const QString& parte : SQL.split(Sep)) {
            const QString t = parte.trimmed().toUpper();
            bool num = false;
            const int n = t.toInt(&num);
            if (t == u"@OLDCOL" || t == u"@COLANT" || (num && n >= 1 && n <= 100)) {
                // With no value to look up, no query is run and the description becomes blank.
                if (Valor.isEmpty()) return QString();
                texto += ado::sqlEscape(Valor);
            } else {
                texto += parte.trimmed();
            }
        }
    }
    dbaccess::TsrADO* ed = telvar::Sesion().fmED;
    if (!texto.isEmpty()) {
        texto = admitida(ed, SQL, texto);
        if (texto.isNull()) return std::nullopt;
    }
    ado::RecordsetPtr rs = ed && !texto.isEmpty()
                               ? ed->OpenRS(texto, ado::adLockReadOnly, ado::adOpenStatic, false, true)
                               : nullptr;
    if (!rs) {
        // A missing connection, a blank statement and a failed open all end here. The notice goes
        // to the status area instead of a message box, and 91 is the number shown when there is no
        // connection.
        GeneralPRG::AvisoEstado(QStringLiteral("Ocurrió el error ") + QString::number(ed ? ed->LastErrorNumber() : 91) +
                                  QStringLiteral(": ") + (ed ? ed->LastErrorDesc() : QStringLiteral("Sin conexión")));
        return QStringLiteral("!");
    }
    if (rs->RecordCount() <= 0 || rs->Fields().Count() == 0) return QString();
    rs->MoveFirst();
    const Variant v = rs->Fields()[0].Value();
    // A NULL in the first field leaves the cell alone, whereas finding no row blanks it.
    if (v.isNull()) return std::nullopt;
    return v.toText();
}

QString RejillaEsp::SqlDescribir(const QString& SQL, const QString& Sep, const QString& Valor) {
    // Callers of this form cannot tell a refused statement or a NULL from an empty description.
    return describir(SQL, Sep, Valor).value_or(QString());
}

// A journal line's cross-with cell: only accounts with opening balances cross with a document.
void RejillaEsp::reglaCruzar(int r, bool& abrir) {
    // The account code is read from column 1 of the row, and its nature and base data refresh the
    // members even when the rule then ends early. abrir is only ever raised or set here; cancel is
    // left to validarCelda.
    GeneralPRG::DatosCta d;
    GeneralPRG::DatosCuenta(rejilla->TextMatrix(r, 1), d, EntornoDatos);
    NaturalezaCta = d.naturaleza;
    ManejaBase = d.manejaBase;
    PorcentajeBase = d.porcentaje;
    BaseMin = d.baseMinima;
    bool ok = false;
    // Such an account cannot point at a document, so the cell is emptied, the line loses its
    // principal mark and no list opens.
    if (!d.existe || !d.saldosIniciales) {
        setField(QStringLiteral("CruzarCon"), ok, Variant(QString()));
        setField(QStringLiteral("EsPrincipal"), ok, Variant(QStringLiteral("0")));
        return;
    }
    const bool principal = ModeloRejilla::TextoMarcado(Field(QStringLiteral("EsPrincipal"), ok).toText());
    const QString t = rejilla->Text().trimmed();
    // Typing "!" is a request to make the line principal. Yes sets the mark and accepts the now
    // empty cell; no opens the list instead.
    if (t == u"!") {
        rejilla->setText(QString());
        if (Ask::msgBox(QStringLiteral("¿Desea marcar este Asiento como Principal?"), vbYesNo,
                        QStringLiteral("TelvarSQL Cartera")) == vbYes) {
            setField(QStringLiteral("EsPrincipal"), ok, Variant(QStringLiteral("-1")));
            return;
        }
        abrir = true;
        return;
    }
    // Only an empty cell on a principal line is accepted as it stands. An empty cell on any other
    // line, or text that did not match the lookup, opens the list.
    abrir = !(t.isEmpty() && principal);
}

// Tries the cheapest answer first: the value is in the lookup, then a document number that
// identifies one item, then the rule of the column, and last the pick list. Setting cancel keeps
// the cursor in the cell; paths that accept the value leave it as it came.
void RejillaEsp::validarCelda(int r, int c, bool& cancel) {
    if (!Editable() || r < 1) return;
    // A cell's lookup (its view's preparation included) runs on one time limit.
    const ado::Connection::ReadOnlyRun corrida(EntornoDatos ? EntornoDatos->CN().get() : nullptr,
                                               QStringLiteral("la definición del formulario ") + Formulario);
    // Only pick-list columns are checked; the lookup text is not built for the others, so a
    // named view never asks its parameters for a column that does not use it.
    if (AtributosCol(0, c).toUpper() != u"ESCOGER") return;
    const int colDep = AtributosCol(3, c).toInt();
    QString sqlB;
    if (!sqlBusqueda(c, r, sqlB)) return;
    const QString valorBus = rejilla->TextMatrix(r, c);
    if (EstaEnLista(colDep, sqlB, valorBus)) {
        rejilla->setFocus();
        return;
    }
    const QString nombre = AtributosCol(9, c).toUpper();
    const bool cruzar = nombre == u"CRUZARCON";
    if (cruzar && EntornoDatos) {
        // The document number of one open item names that item.
        const QStringList llaves = GeneralBD::PartidasDeDocumento(*EntornoDatos, sqlB, std::max(colDep, 1) - 1, valorBus.trimmed());
        if (llaves.size() == 1) {
            rejilla->setTextMatrix(r, c, llaves.front());
            rejilla->setFocus();
            return;
        }
    }
    bool abrir = false;
    if (cruzar) {
        reglaCruzar(r, abrir);
    } else if (AtributosCol(7, c) == u"True") {
        // This attribute opens the list without asking. cancel is not raised, so a successful pick
        // lets the user's move go ahead.
        abrir = true;
    } else if (nombre == u"VENDEDOR") {
        // t is read before the cell is cleared, so "*" empties the cell and still opens the list.
        // A cell that was already empty is accepted.
        const QString t = rejilla->Text();
        if (t == u"*") rejilla->setText(QString());
        abrir = !t.isEmpty();
        cancel = abrir;
    } else {
        abrir = Ask::msgBox(QStringLiteral("Desea buscar en una lista?"), vbYesNo, QStringLiteral("Busqueda")) == vbYes;
        // Answering yes raises cancel, and a successful pick does not lower it, so the cursor
        // stays on the filled cell. Answering no lets the unmatched value stand.
        cancel = abrir;
    }
    rejilla->setFocus();
    if (!abrir) return;

    // Only items with a balance, the lookup's read-only mode kept around the whole.
    bool enLectura = false;
    const QString base = dataforms::SentenciasDefinicion::SinLectura(sqlB, &enLectura);
    // Only the cross-with column gets this filter, so its lookup must return a column called
    // Saldo; other columns use the lookup as it is.
    QString sql = cruzar ? QStringLiteral("SELECT * FROM (") + base + QStringLiteral(") as z WHERE Saldo <> 0") : base;
    if (enLectura) sql = dataforms::SentenciasDefinicion::EnLectura(sql);
    MoviendoCursor = false;
    Variant valor;
    QString descripcion, registro;
    long long filas = 0;
    // Cleared first so that a recordset from an earlier pick cannot be stored under this column.
    RsRetorno = nullptr;
    const bool elegido = GeneralBD::BuscarEnLista(AtributosCol(5, c), valorBus, colDep, valor, sql, descripcion, registro,
                                                  filas, QStringLiteral("BOUND"), QString(), QString(), &RsRetorno);
    if (elegido) {
        // Kept under the column's name so that RECUPERAR columns entered later in the row can take
        // other fields of the same pick.
        if (RsRetorno) setCollRsRet(AtributosCol(9, c), RsRetorno);
        const QString elegida = valor.toText();
        // A chosen row without a value counts as no choice: the cell keeps its text and the cursor
        // stays.
        if (elegida.isEmpty()) {
            cancel = true;
            rejilla->setFocus();
            return;
        }
        rejilla->setText(elegida);
        abrirFilaEntrada();
        marcarFila();
        rejilla->setFocus();
        return;
    }
    cancel = true;
    // With no open items at all the third party is probably the wrong one, so the cursor is sent
    // to that column. If the recordset has no TERCERO field, the user's move is allowed instead,
    // as there is nowhere to send them.
    if (cruzar && filas == 0) {
        Ask::msgBox(QStringLiteral("Este Cliente no tiene Saldos en Cartera, Asegurese de haber escogido el cliente Correcto"));
        int tercero = -1;
        for (int i = 0; rsRejilla_ && i < rsRejilla_->Fields().Count() && tercero < 0; ++i)
            if (rsRejilla_->Fields()[i].Name().toUpper() == u"TERCERO") tercero = i;
        if (tercero < 0) {
            cancel = false;
        } else {
            // setCol fires the change handler again; the flag makes alCambiarFilaCol return at
            // once instead of checking this cell a second time. The +1 is there because grid
            // column 0 holds the row marker, so field 4 is column 5.
            MoviendoCursor = true;
            rejilla->setCol(tercero + 1);  // taken as the cursor's place instead of the move
            MoviendoCursor = false;
        }
    }
    rejilla->setFocus();
}

// Runs before the move, and cancel set to true refuses it. A move within the row checks the cell
// through validarCelda; a move to another row goes to Guardar and does not check the cell here.
void RejillaEsp::alCambiarFilaCol(int oldR, int oldC, int newR, int, bool& cancel) {
    if (MoviendoCursor) return;
    try {
        if (oldR >= 1) FilaActual = oldR;
        if (newR == oldR) {
            validarCelda(oldR, oldC, cancel);
            return;
        }
        // Nothing is saved without a section definition, while Enlazo is set, or when the row left
        // is the header.
        if (!SecCfg || Enlazo || oldR < 1) return;
        // Cursor moves made while saving must not start another save. The flag is lowered again
        // both after the call and when a VbError arrives, otherwise later moves would go
        // unchecked.
        MoviendoCursor = true;
        int fila = oldR;
        const bool ok = Guardar(fila);
        MoviendoCursor = false;
        if (ok) FilaModificada = false;
        else cancel = true;
    } catch (const VbError& e) {
        MoviendoCursor = false;
        Ask::msgBox(QStringLiteral("Ocurrio el Error ") + QString::number(e.number()) + QStringLiteral(": ") + e.description(),
                    vbCritical, QStringLiteral("El Registro no se guardó"));
        cancel = true;
        rejilla->setFocus();
    }
}

// Runs after the move. A new row resets what belongs to the old one; a move within the row carries
// values over and fills the entered cell. The key and the position label are brought up to date
// last.
void RejillaEsp::alMoverFilaCol(int oldR, int oldC, int newR, int newC) {
    if (Depurando())
        GeneralPRG::AvisoEstado(QStringLiteral("Fila ") + QString::number(rejilla->Row()) + QStringLiteral("   Colmna: ") +
                                  QString::number(rejilla->Col()));
    if (newR == 0) return;
    // Grid column 1 is recordset field 0. A column outside the fields gives an empty name, which
    // matches none of the names tested below.
    auto nombreCampo = [this](int col) {
        return rsRejilla_ && col >= 1 && col <= rsRejilla_->Fields().Count() ? rsRejilla_->Fields()[col - 1].Name().toUpper()
                                                                            : QString();
    };
    if (newR != oldR) {
        ManejaBase = false;
        PorcentajeBase = 0;
        // Picks belong to the row they were made in, so a RECUPERAR column in the new row must not
        // find them.
        rsRetornos_.clear();
        FilaActual = newR;
        // Column 0 shows "*" on the current row and the number on the others. The bounds check
        // covers a row that no longer exists after the move.
        if (oldR >= 1 && oldR < rejilla->Rows()) rejilla->setTextMatrix(oldR, 0, QString::number(oldR));
        rejilla->setTextMatrix(newR, 0, QStringLiteral("*"));
        FilaModificada = false;
        appdef::cCampoPtr c;
        // The two totals are separate steps, so a failure in the debits does not stop the credits
        // from being computed.
        Saltar([&] {
            if (cmps && cmps->ExisteCmp(QStringLiteral("Debito"), &c)) DEBITOS = SubTotal(1, c->IndexCmp());
        });
        Saltar([&] {
            if (cmps && cmps->ExisteCmp(QStringLiteral("Credito"), &c)) CREDITOS = SubTotal(1, c->IndexCmp());
        });
    } else {
        if (ModEdit) {
            const QString entrado = nombreCampo(newC);
            Saltar([&] {
                if (entrado == u"CUENTA") {
                    PorcentajeBase = 0;
                    if (EntornoDatos)
                        PorcentajeBase = EntornoDatos->ObtenerDato(QStringLiteral("puc"), QStringLiteral("Codigo"),
                                                                   rejilla->TextMatrix(newR, oldC), QStringLiteral("Porcentaje"),
                                                                   QStringLiteral("'"), QString())
                                             .toDouble();
                    if (PorcentajeBase > 0) ManejaBase = true;
                } else if (entrado == u"CONCEPTO" || entrado == u"TERCERO") {
                    QString& recordado = entrado == u"CONCEPTO" ? Concepto : Tercero;
                    const QString celda = rejilla->TextMatrix(newR, newC);
                    // With 12 remembered, entering an empty cell writes 12 and marks the row as
                    // modified; a filled cell is not overwritten. When nothing is remembered yet,
                    // the cell's own content becomes the value to carry.
                    if (!recordado.trimmed().isEmpty() && celda.isEmpty()) {
                        rejilla->setTextMatrix(newR, newC, recordado);
                        FilaModificada = true;
                    } else if (recordado.isEmpty()) {
                        recordado = celda;
                    }
                }
            });
        }
        const QString dejado = nombreCampo(oldC);
        // The value left behind replaces the remembered one even when blank, so clearing the cell
        // stops the carrying.
        if (dejado == u"CONCEPTO") Concepto = rejilla->TextMatrix(newR, oldC);
        else if (dejado == u"TERCERO") Tercero = rejilla->TextMatrix(newR, oldC);
        Saltar([&] { llenarAlEntrar(newR, oldC, newC); });
    }
    // FilaActual must already be the new row here. The +1 skips the marker column, as IdxLlave
    // counts fields from 0.
    ValorLlave = rejilla->TextMatrix(FilaActual, IdxLlave + 1);
    LlaveActual = ValorLlave;
    if (oldR == newR || !rsRejilla_) return;
    const long long n = rsRejilla_->RecordCount();
    if (n <= 0) return;
    // Grid row and record number run together. On an entry row past the end, such as row 6 of 5
    // records, the recordset stays where it was and the label shows that earlier position.
    if (n >= newR) rsRejilla_->setAbsolutePosition(newR);
    LblInf->setText(QStringLiteral("Item ") + QString::number(rsRejilla_->AbsolutePosition()) + QStringLiteral(" de ") +
                    QString::number(n));
}

// What the entered column fills in by itself: a description, or a value of an earlier pick.
void RejillaEsp::llenarAlEntrar(int r, int oldC, int newC) {
    // cmps counts from 1, like the grid's data columns, so newC indexes both; column 0 and columns
    // past the definition are skipped.
    if (!cmps || newC < 1 || newC > cmps->Count()) return;
    const ado::Connection::ReadOnlyRun corrida(EntornoDatos ? EntornoDatos->CN().get() : nullptr,
                                               QStringLiteral("la definición del formulario ") + Formulario);
    const appdef::cCampoPtr campo = cmps->Item(newC);
    if (!campo) return;
    const QString forma = campo->FormaGenerar.toUpper();
    const QString sqlEL = campo->SqlEL;
    if (forma == u"DESCRIBIR") {
        const QStringList partes = sqlEL.split(u'|');
        int fuente = oldC;
        // The second part names the source column: "3" reads column 3 of the row, @COLANT the
        // column just before the entered one, and @OLDCOL the one the cursor came from. Without a
        // separator the source is also the column just left.
        if (partes.size() > 1) {
            const QString segunda = partes[1].trimmed().toUpper();
            int i = 0;
            while (i < segunda.size() && segunda[i].isDigit()) ++i;
            fuente = segunda.left(i).toInt();
            if (segunda == u"@COLANT" || segunda == u"@OLDCOL") {
                // Relative markers work only when moving right. Going from column 4 back to 2
                // would otherwise describe column 2 from a cell that comes after it.
                if (oldC >= newC) return;
                fuente = segunda == u"@COLANT" ? newC - 1 : oldC;
            }
        }
        if (auto d = describir(sqlEL, QStringLiteral("|"), rejilla->TextMatrix(r, fuente))) rejilla->setTextMatrix(r, newC, *d);
    } else if (forma == u"RECUPERAR") {
        // The text before the first hyphen names the column where the pick was made and the rest
        // names the field to copy: "Cuenta-Nombre" takes Nombre from the pick in Cuenta. With no
        // such pick in this row, the cell is left alone.
        const int guion = sqlEL.indexOf(u'-');
        if (guion < 0) return;
        const auto rs = CollRsRet(sqlEL.left(guion));
        const QString nombre = sqlEL.mid(guion + 1);
        if (!rs || !TsrAdoBL::ExisteCampoRS(rs, nombre)) return;
        const QString campoCol = campo->Nombre.toUpper();
        // Of the debit and credit columns, only the one named by NaturalezaTD receives the amount,
        // so one pick does not fill both sides of the entry.
        if ((campoCol == u"DEBITO" || campoCol == u"CREDITO") && NaturalezaTD.toUpper() != campoCol) return;
        rejilla->setTextMatrix(r, newC, rs->Fields().Item(nombre).Value().toText());
    }
}

}  // namespace telvar::grid
