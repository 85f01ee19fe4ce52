/*
 * Joins the session's database connection to the windows: it checks the connection, writes stored
 * definitions out as files, picks a salesperson, posts journal entries, proposes product codes and
 * fills lists. Most functions open a read-only recordset, take what they need and close it before
 * returning. A posting goes through DatosCuenta first, because the account decides whether a base
 * is stored. The product code scheme is kept between calls until it is forgotten. Failures are
 * told in different ways: some functions return false or an empty text, others throw VbError.
 */
#include "GeneralPRGDatos.h"

#include "Ask.h"
#include "DlgPersonal.h"
#include "GeneralBDDatos.h"
#include "GeneralPRG.h"
#include "ProgramFolder.h"
#include "SesionPrg.h"
#include "StepRunner.h"
#include "TsrADO.h"
#include "TsrAdoBL.h"
#include "VbConvert.h"
#include "VbError.h"
#include "VbFormat.h"

#include <QIcon>
#include <QTreeWidget>

namespace telvar::GeneralPRG {

// A null `ed` counts as a lost connection: the user is still asked, but a yes can only end in the
// failure message.
bool ConexionVerificada(dbaccess::TsrADO* ed) {
    if (ed && ed->VariablesEntorno()) return true;
    if (Ask::msgBox(QStringLiteral("Ha perdido conexión con el Servidor ¿desea reestablecerla?"), vbYesNo,
                    QStringLiteral("Error de Conección")) != vbYes)
        return false;
    if (ed && ed->ReAbrirCN()) return true;
    Ask::msgBox(QStringLiteral("No se ha podido establecer conexión con el Servidor"), vbInformation,
                QStringLiteral("Error de Conección"));
    return false;
}

using dbaccess::TsrADO;

namespace {

// Writes one stored column of the first row to a file and returns its path. The result is empty
// when the query fails, when there is no row, or when `probarNulo` is set and the column is null.
QString escribirDefinicion(const QString& sql, const QString& columna, const QString& carpeta, const QString& archivo,
                           bool probarNulo) {
    auto rs = SesionED().OpenRS(sql, ado::adLockReadOnly, ado::adOpenStatic, false, true);
    if (!rs) return QString();
    QString ruta;
    if (rs->RecordCount() > 0) {
        rs->MoveFirst();
        if (!probarNulo || !rs->Fields().Item(0).Value().isNull())
            ruta = TsrAdoBL::BlobToFile(*rs, columna, carpeta, archivo);
    }
    rs->Close();
    return ruta;
}

}  // namespace

// The definition goes to tmp/ under the program folder, named after its code, and a null one
// writes no file.
QString LeerFormBD(const QString& codigo) {
    const QString sql = QStringLiteral("SELECT form FROM ") + TsrADO::Nombre(Sesion().tablaForms) +
                        QStringLiteral(" WHERE CodForm = ") + TsrADO::Literal(codigo);
    return escribirDefinicion(sql, QStringLiteral("form"), ProgramFolder::path() + QStringLiteral("/tmp/"),
                              codigo + QStringLiteral(".txt"), true);
}

// The type picks table, column and key together, in any case and by long or short name. An unknown
// type returns an empty path before the database is touched. A null column is not tested here,
// unlike in LeerFormBD.
QString LeerDefinicion(const QString& codigo, const QString& tipo, const QString& carpeta, const QString& extension) {
    const QString t = tipo.toUpper();
    QString tabla, columna, llave;
    if (t == QStringLiteral("FORMULARIO") || t == QStringLiteral("FORM")) {
        tabla = Sesion().tablaForms;
        columna = QStringLiteral("Form");
        llave = QStringLiteral("CodForm");
    } else if (t == QStringLiteral("REPORTE") || t == QStringLiteral("RPT")) {
        tabla = Sesion().tablaReportes;
        columna = QStringLiteral("rpt");
        llave = QStringLiteral("ID");
    } else if (t == QStringLiteral("VISTA") || t == QStringLiteral("VIS")) {
        tabla = Sesion().tablaVistas;
        columna = QStringLiteral("vista");
        llave = QStringLiteral("Titulo");
    } else {
        return QString();
    }
    const QString sql = QStringLiteral("SELECT ") + columna + QStringLiteral(" FROM ") + TsrADO::Nombre(tabla) +
                        QStringLiteral(" WHERE ") + llave + QStringLiteral(" = ") + TsrADO::Literal(codigo);
    return escribirDefinicion(sql, columna, ProgramFolder::path() + u'/' + carpeta + u'/', codigo + u'.' + extension, false);
}

// `codigo` changes only when a row is accepted; on every false return it keeps the caller's value.
bool SeleccionarVendedor(QString& codigo, const QString& parteIni) {
    TsrADO& ed = SesionED();
    const QString puesto = TsrADO::Literal(QString::number(Sesion().puesto));
    QString sql = QStringLiteral("SELECT * FROM vendedores WHERE (Activo) AND (Puesto = ") + puesto + QStringLiteral(" OR Multipuesto);");
    Sesion().ultimoSQL = sql;
    auto rs = ed.OpenRS(sql, ado::adLockReadOnly, ado::adOpenStatic, false, true);
    if (!rs) {
        // The second query leaves out the Activo test, so a table without that column can still
        // offer its rows. Sesion().ultimoSQL keeps the first text.
        sql = QStringLiteral("SELECT * FROM vendedores WHERE (Puesto = ") + puesto + QStringLiteral(" OR Multipuesto);");
        rs = ed.OpenRS(sql, ado::adLockReadOnly, ado::adOpenStatic, false, true);
        if (!rs) return false;
    }
    if (rs->RecordCount() < 1) {
        // Closed here because the list is never shown; on the normal path BuscarEnListaCon closes
        // the recordset.
        rs->Close();
        Ask::msgBox(QStringLiteral("No se han creado Vendedores para esete Puesto, Consulte a Soporte Técnico"), vbInformation,
                    QStringLiteral("Intente con otro codigo"));
        return false;
    }
    // A salesperson with a key is accepted only when it is typed (the lookup window asks it
    // itself; without the window the question seam does).
    auto conClave = [](ado::Recordset& fila) {
        // A table without the Clave column, or a row whose key is null or empty, is accepted with
        // no question.
        const int i = fila.Fields().indexOf(QStringLiteral("Clave"));
        if (i < 0) return true;
        const Variant clave = fila.Fields().Item(i).Value();
        if (clave.isNull() || clave.toText().isEmpty()) return true;
        bool cancelado = false;
        const QString tecleada = Ask::inputBox(QStringLiteral("Clave"), QStringLiteral("Clave"), QString(), &cancelado);
        // The key must match exactly, case included. Cancelling counts as a refusal, so an empty
        // answer is not mistaken for a typed key.
        return !cancelado && tecleada == clave.toText();
    };
    Variant valor;
    QString descripcion, registro;
    long long filas = 0;
    // The initial text restricts the names (second column); the code is returned.
    const bool ok = GeneralBD::BuscarEnListaCon(QStringLiteral("800;4000"), parteIni, 1, valor, QString(), descripcion,
                                                registro, filas, QStringLiteral("BOUND"), QString(), QString(), nullptr, rs,
                                                QStringLiteral("Buscar código"), conClave, QStringLiteral("Vendedores"));
    if (ok) codigo = valor.toText();
    return ok;
}

// Returns false both when the query fails, which is shown to the user, and when the account does
// not exist, which is silent. In both cases `d` is left untouched, so a caller that reuses it
// still sees the previous account.
bool DatosCuenta(const QString& cuenta, DatosCta& d, TsrADO* ed) {
    TsrADO& c = ed ? *ed : SesionED();
    auto rs = c.OpenRS(QStringLiteral("SELECT * FROM `06cuentas` WHERE Codigo = ") + TsrADO::Literal(cuenta),
                       ado::adLockReadOnly, ado::adOpenStatic, false, true);
    if (!rs) {
        Ask::msgBox(QStringLiteral("Ocurrió el error: ") + QString::number(c.LastErrorNumber()) + QStringLiteral(": ") +
                        c.LastErrorDesc(),
                    vbOKOnly, TituloPrograma());
        return false;
    }
    if (rs->RecordCount() < 1) {
        rs->Close();
        return false;
    }
    rs->MoveFirst();
    auto valor = [&rs](const char* nombre) { return rs->Fields().Item(QString::fromLatin1(nombre)).Value(); };
    d.existe = true;
    const Variant si = valor("ManejaSaldosIniciales");
    d.saldosIniciales = !si.isNull() && si.cBool();
    const Variant nat = valor("NaturalezaCta");
    // A null nature is stored as the text of a false value, not as an empty text.
    d.naturaleza = nat.isNull() ? Variant(false).cStr() : nat.toText();
    const Variant pct = valor("Porcentaje");
    d.porcentaje = pct.isNull() ? 0 : pct.cDbl();
    // `manejaBase` is true only with a percentage above zero; InsertarAsiento relies on this when
    // it divides by it.
    if (d.porcentaje > 0) {
        d.manejaBase = true;
        const Variant bm = valor("BaseMin");
        d.baseMinima = bm.isNull() ? 0 : bm.cDbl();
    } else {
        d.manejaBase = false;
        d.baseMinima = 0;
    }
    rs->Close();
    return true;
}

// All checks come before the consecutive number is taken, so a refused entry does not use one up.
// Without `ed` the session's connection serves, and without either the result is false with no
// message.
bool InsertarAsiento(const QString& comprobante, const QString& cuenta, const QString& concepto, const QString& tercero,
                     Currency debito, Currency credito, TsrADO* ed, Currency cambio, bool principal, const QString& contenedor) {
    TsrADO* c = ed ? ed : Sesion().fmED;
    if (!c) return false;
    // Equal amounts are refused here and two zeros just below, each with its own message. What
    // passes has two different amounts, so the larger one can decide the side.
    if (debito == credito && !debito.isZero()) {
        Ask::msgBox(QStringLiteral("Debito y Credito no deben ser iguales"), vbOKOnly, TituloPrograma());
        return false;
    }
    if (debito.isZero() && credito.isZero()) {
        Ask::msgBox(QStringLiteral("Debito y Credito no deben tener valores 0 (cero)"), vbOKOnly, TituloPrograma());
        return false;
    }
    const bool esDebito = debito > credito;
    DatosCta d;
    // An account that does not exist ends the posting here without a message.
    if (!DatosCuenta(cuenta, d, c)) return false;
    QString base = QStringLiteral("0");
    if (d.manejaBase) {
        // Exact decimal division: the base of a withholding is money.
        const Decimal monto = (esDebito ? debito : credito).toDecimal();
        // The percentage divides as it is stored, with no factor of 100: an amount of 25000 at
        // 0.025 gives a base of 1000000, kept to four decimals.
        base = (monto / Decimal::fromDouble(d.porcentaje)).round(4).toString();
    }
    // This number becomes Orden and also the end of Asiento: comprobante "FV-12" with number 57
    // gives "FV-12-57".
    const int numero = c->TablaConsec(QStringLiteral("diario"));
    const QString sql =
        QStringLiteral("INSERT INTO diario (Cuenta, Concepto, Base, Debito, Credito, Cambio, Tercero, EsPrincipal, Puesto, "
                       "CodTransaccion, Asiento, Orden, Conte) VALUES (") +
        TsrADO::Literal(cuenta) + QStringLiteral(", ") + TsrADO::Literal(concepto) + QStringLiteral(", ") + base +
        QStringLiteral(", ") + debito.toString() + QStringLiteral(", ") + credito.toString() + QStringLiteral(", ") +
        cambio.toString() + QStringLiteral(", ") + TsrADO::Literal(tercero) + QStringLiteral(", ") +
        (principal ? QStringLiteral("-1") : QStringLiteral("0")) + QStringLiteral(", ") + QString::number(Sesion().puesto) +
        QStringLiteral(", ") + TsrADO::Literal(comprobante) + QStringLiteral(", ") +
        TsrADO::Literal(comprobante + u'-' + QString::number(numero)) + QStringLiteral(", ") + QString::number(numero) +
        QStringLiteral(", ") + TsrADO::Literal(contenedor) + QStringLiteral(");");
    if (Sesion().modoDepuracion) DlgPersonal::MostrarTexto(sql);
    return c->ExecuteSQL(sql);
}

namespace {
// One scheme text for the whole run, returned by reference so that GenerarCodigoProducto can fill
// it and OlvidarEsquemaCodigo can empty it.
QString& esquemaCodigo() {
    static QString esquema;
    return esquema;
}
}  // namespace

// After a change to the CodProd row of configuracion this must be called, or codes keep following
// the old scheme.
void OlvidarEsquemaCodigo() { esquemaCodigo().clear(); }

// Returns an empty text when no scheme is configured. That outcome is not remembered, so the next
// call queries configuracion again.
QString GenerarCodigoProducto(const QList<CampoCodigo>& campos, const QString& tecleado) {
    TsrADO& ed = SesionED();
    if (esquemaCodigo().isEmpty()) {
        if (auto rs = ed.OpenRS(QStringLiteral("SELECT datos FROM configuracion WHERE Opcion = 'CodProd'"))) {
            if (rs->RecordCount() > 0) {
                rs->MoveFirst();
                esquemaCodigo() = TsrAdoBL::CargarTexto(*rs, QStringLiteral("datos"));
            }
            rs->Close();
        }
        if (esquemaCodigo().isEmpty()) return QString();
    }
    // The beginning is compared as a value, never as a pattern.
    auto mayor = [&ed](const QString& inicio, int largo) -> std::optional<Variant> {
        // Only codes of the full length `largo` are compared, because MAX on text would put "A9"
        // above "A10"; among equal lengths "A09" and "A10" sort as their numbers do.
        auto rs = ed.OpenRS(QStringLiteral("SELECT MAX(IdProd) FROM productos WHERE LEFT(IdProd, ") +
                                QString::number(inicio.size()) + QStringLiteral(") = ") + TsrADO::Literal(inicio) +
                                QStringLiteral(" AND CHAR_LENGTH(IdProd) = ") + QString::number(largo),
                            ado::adLockReadOnly, ado::adOpenStatic, false, true);
        // A failed query throws instead of returning nothing, which would look like a beginning
        // with no codes yet.
        if (!rs) throw VbError(ed.LastErrorNumber(), ed.LastErrorDesc());
        std::optional<Variant> v;
        if (rs->RecordCount() > 0) {
            rs->MoveLast();
            // MAX returns one row even when no code matches, so "none yet" arrives as a null value
            // inside `v`, not as an empty optional.
            v = rs->Fields().Item(0).Value();
        }
        rs->Close();
        return v;
    };
    return GeneradorCodigo(esquemaCodigo(), mayor).Generar(campos, tecleado);
}

// The key field is found by name and fills the first column; the others are filled by position, so
// field order must follow the column order. The list is cleared even when there are no rows to
// show, and the recordset is left open at its end.
void LlenarLista(QTreeWidget* lista, const ado::RecordsetPtr& rs, const QString& campoLlave, const QString&,
                 const QString& iconoGrande, const QString& iconoChico, const QString& prefijo) {
    const bool depurar = Sesion().modoDepuracion;
    StepRunner::skipOnError(depurar, [&] { lista->clear(); });
    if (!rs || rs->State() != ado::adStateOpen || rs->RecordCount() < 1) return;
    QSet<QString> llaves;
    rs->MoveFirst();
    while (!rs->isEOF()) {
        StepRunner::skipOnError(depurar, [&] {
            const QString valor = rs->Fields().Item(campoLlave).Value().toText();
            const QString llave = prefijo + valor;
            if (llaves.contains(llave)) return;  // a duplicate key adds no item
            llaves.insert(llave);
            auto* item = new QTreeWidgetItem(lista);
            item->setText(0, valor);
            item->setData(0, Qt::UserRole, llave);
            // The large icon decides whether there is an icon at all; the small one, when given,
            // is the one drawn. A small icon alone shows nothing.
            if (!iconoGrande.isEmpty()) item->setIcon(0, QIcon::fromTheme(iconoChico.isEmpty() ? iconoGrande : iconoChico));
            const int columnas = lista->columnCount();
            // `i` counts columns from 1 and starts at the second, since the first already holds
            // the key; field and column are both `i - 1`.
            for (int i = 2; i <= columnas; ++i) {
                StepRunner::skipOnError(depurar, [&] {
                    const Variant v = rs->Fields().Item(i - 1).Value();
                    // The header item's user data carries the column type. In a "LOGICO" column a
                    // null reads "No", while in any other column it leaves the cell blank.
                    const QString etiqueta = lista->headerItem()->data(i - 1, Qt::UserRole).toString().toUpper();
                    if (etiqueta == QStringLiteral("LOGICO"))
                        item->setText(i - 1, !v.isNull() && v.cBool() ? QStringLiteral("Si") : QStringLiteral("No"));
                    else if (!v.isNull())
                        item->setText(i - 1, VbFormat::columnNumber(v));   // amounts grouped, codes as they are
                });
            }
        });
        // Stands outside the step on purpose: the return for a duplicate key leaves only the
        // lambda, and with this line inside it the loop would stay on that row forever.
        rs->MoveNext();
    }
}

// The argument is not used. The name comes from the row of the session's company, or from the
// first company in order when the session has none; no row gives an empty text, and a failed query
// throws.
QString BDSincro(QString&) {
    TsrADO& ed = SesionED();
    // Lower case is applied before the company is added, so the literal keeps the case of its
    // name.
    QString sql = QStringLiteral("SELECT empresas.Empresa, empresas.RutaBD, empresas.BDsincro FROM empresas").toLower();
    const QString empresa = Sesion().empresa.trimmed();
    if (!empresa.isEmpty()) sql += QStringLiteral(" where empresas.empresa = ") + TsrADO::Literal(empresa);
    sql += QStringLiteral(" order by empresas.empresa;");
    auto rs = ed.OpenRS(sql, ado::adLockOptimistic, ado::adOpenStatic, false, true);
    if (!rs) throw VbError(ed.LastErrorNumber(), ed.LastErrorDesc());
    QString nombre;
    if (rs->RecordCount() > 0) nombre = rs->Fields().Item(QStringLiteral("bdsincro")).Value().toText();
    rs->Close();
    return nombre;
}

} // namespace telvar::GeneralPRG
