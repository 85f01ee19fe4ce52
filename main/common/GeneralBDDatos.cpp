// Database procedures of the shared module, on the session's connection object.
#include "GeneralBDDatos.h"

#include "AdoEnums.h"
#include "Ask.h"
#include "CriteriaText.h"
#include "DlgPersonal.h"
#include "GeneralPRG.h"
#include "SesionPrg.h"
#include "StepRunner.h"
#include "TsrADO.h"
#include "TsrAdoBL.h"
#include "TsrCadenas.h"
#include "TsrRutinas.h"
#include "TsrDividirSeccion.h"
#include "VbError.h"

#include <memory>
#include <optional>

namespace telvar::GeneralBD {

using dbaccess::TsrADO;

namespace {

// The trap of the database helpers: "Ocurrió el Error No. ", Abort/Retry/Ignore with the
// critical icon, after `silenciosos` quiet repetitions; none in debug mode.
StepRunner TrampaBD(int silenciosos = 0) {
    StepRunner run(Sesion().modoDepuracion);
    run.setMessagePrefix(QStringLiteral("Ocurrió el Error No. "));
    run.setIcon(vbCritical);
    run.setSilentRetries(silenciosos);
    return run;
}

// Columns the typed start of a value is searched in: the text ones, and a time stamp by its text.
bool porTexto(int tipo) { return ado::isTextType(tipo) || tipo == ado::adDBTimeStamp; }

// A one-row copy of the current row, with the source's fields.
ado::RecordsetPtr clonarFila(ado::Recordset& rs) {
    auto copia = ado::Recordset::create();
    const int n = rs.Fields().Count();
    for (int i = 0; i < n; ++i) {
        const ado::Field f = rs.Fields().Item(i);
        copia->Fields().Append(f.Name(), f.Type(), f.DefinedSize(), ado::adFldUnspecified, f.Precision(), f.NumericScale());
    }
    // Opened without source or connection, the copy lives in memory only, so its fields have to be
    // appended before this line.
    copia->Open(QString(), nullptr, ado::adOpenStatic, ado::adLockOptimistic);
    // A source standing before its first or after its last row gives a copy with the fields but no
    // row.
    if (!rs.isEOF() && !rs.isBOF()) {
        copia->AddNew();
        for (int i = 0; i < n; ++i) copia->Fields().Item(i).setValue(rs.Fields().Item(i).Value());
        copia->Update();
        copia->MoveFirst();
    }
    return copia;
}

// One width per column whatever the text holds: "1000;;2000" for four columns gives 1000, 0, 2000,
// 0, since missing, blank or non-numeric parts count as 0 and extra parts are dropped.
QList<int> anchosTwips(const QString& anchos, int columnas) {
    QList<int> out;
    const QStringList partes = anchos.split(u';');
    for (int i = 0; i < columnas; ++i) out << (i < partes.size() ? partes[i].trimmed().toInt() : 0);
    return out;
}

// Matches only texts made of one to four equal signs; "A*" is an ordinary search text here.
bool esComodin(const QString& t) {
    static const QStringList comodines{QStringLiteral("*"),  QStringLiteral("**"),  QStringLiteral("***"),
                                       QStringLiteral("****"), QStringLiteral("%"),  QStringLiteral("%%"),
                                       QStringLiteral("%%%"), QStringLiteral("%%%%")};
    return comodines.contains(t);
}

}  // namespace

// Takes its rows from `datos`, from the recordset passed in or from the statement, narrows them by
// `parteIni`, lets the user choose one and copies the choice into the outputs. Once there is a
// recordset, it is closed on the normal ways out, even when the caller passed it in, so whoever
// needs the row afterwards has to ask for `filaElegida`. Cancelling returns false but leaves
// `filas` with the number of rows offered.
bool BuscarEnListaCon(const QString& anchos, const QString& parteIni, int colDep, Variant& valorDev, const QString& sql,
                      QString& descripcion, QString& registro, long long& filas, const QString& modo, QString campos,
                      const QString& datos, ado::RecordsetPtr* filaElegida, ado::RecordsetPtr rs, const QString& titulo,
                      const std::function<bool(ado::Recordset&)>& aceptar, const QString& tag) {
    const bool depurar = Sesion().modoDepuracion;
    if (modo == QStringLiteral("UBOUND")) {
        // `campos` is this function's own copy, so the changes CrearRsLibre makes to it do not
        // reach the caller.
        StepRunner::skipOnError(depurar, [&] { rs = CrearRsLibre(campos, datos); });
    } else if (!rs) {
        if (sql.isEmpty()) return false;
        StepRunner::skipOnError(depurar, [&] { rs = SesionED().OpenRS(sql, ado::adLockReadOnly, ado::adOpenStatic, false, true); });
    }
    // The common way out without rows: `valorDev` becomes an empty text, not a null, while
    // `descripcion` and `registro` keep what the caller had in them.
    auto sinFilas = [&] {
        filas = 0;
        valorDev = Variant(QString());
        if (rs && rs->State() == ado::adStateOpen) rs->Close();
        return false;
    };
    if (!rs || rs->State() != ado::adStateOpen) return sinFilas();

    if (!parteIni.isEmpty()) {
        StepRunner::skipOnError(depurar, [&] {
            // Typing AB keeps the rows whose column begins with AB. For a column that is not text,
            // or a `colDep` out of range, no filter is set and all rows are offered.
            if (colDep >= 0 && colDep < rs->Fields().Count() && porTexto(rs->Fields().Item(colDep).Type())) {
                rs->setFilter(ado::criterionField(rs->Fields().Item(colDep).Name()) + QStringLiteral(" LIKE ") +
                              ado::criterionText(parteIni + u'*'));
            }
        });
    }
    if (rs->RecordCount() < 1) return sinFilas();
    filas = rs->RecordCount();

    const int columnas = rs->Fields().Count();
    // The search runs on column `colDep`, but the value returned comes from the column before it:
    // `colDep` 2 filters on index 2 and returns index 1. Both 0 and 1 return index 0.
    const int ret = colDep <= 0 ? 0 : colDep - 1;
    bool devolvio = false;
    QString valorTexto, registroTexto;
    if (const VentanaLista& ventana = VentanaListaInstalada()) {
        // An installed window makes the whole choice, and `titulo` and `aceptar` are not
        // consulted. It must leave the recordset on the chosen row, because `descripcion` and
        // `filaElegida` are read from the current row further down.
        const RespuestaLista r = ventana(PeticionLista{anchos, parteIni, colDep, tag, rs});
        devolvio = r.devolvioDato;
        valorTexto = r.valorDev;
        registroTexto = r.regOF;
    } else {
        // The rows are listed in recordset order, so the index the user picks is also the distance
        // to move from the first row.
        QList<QStringList> lista;
        rs->MoveFirst();
        while (!rs->isEOF()) {
            QStringList fila;
            for (int i = 0; i < columnas; ++i) fila << rs->Fields().Item(i).Value().toText();
            lista << fila;
            rs->MoveNext();
        }
        QString texto;
        if (!parteIni.isEmpty() && !esComodin(parteIni) && ret < columnas)
            texto = QStringLiteral("Buscando: <<  ") + parteIni.toUpper() + QStringLiteral(" >>- Buscando por: ") +
                    rs->Fields().Item(colDep >= 0 && colDep < columnas ? colDep : 0).Name();
        int elegida = -1;
        // A row that `aceptar` refuses brings the same list up again; the loop ends with an
        // accepted row or with a negative index, which means the user cancelled.
        for (;;) {
            elegida = Ask::pick(titulo, texto, lista, anchosTwips(anchos, columnas));
            if (elegida < 0) break;
            rs->MoveFirst();
            rs->Move(elegida);
            if (!aceptar || aceptar(*rs)) break;
        }
        devolvio = elegida >= 0;
        if (devolvio) {
            StepRunner::skipOnError(depurar, [&] {
                valorTexto = ret < columnas ? rs->Fields().Item(ret).Value().toText() : QString();
                registroTexto = appdef::TsrRutinas::RegistroTexto(*rs);
            });
        }
    }
    if (devolvio) {
        StepRunner::skipOnError(depurar, [&] {
            valorDev = Variant(valorTexto);
            registro = registroTexto;
            // The copy has to be made before the recordset is closed below, as its current row is
            // gone after that.
            if (filaElegida) *filaElegida = clonarFila(*rs);
            descripcion = columnas < 2 ? QString() : rs->Fields().Item(1).Value().toText();
        });
    }
    if (rs->State() == ado::adStateOpen) rs->Close();
    return devolvio;
}

namespace {
// A static inside a function is built at its first use, so a window can be installed from other
// start-up code whatever the order of initialisation.
VentanaLista& ventanaLista() {
    static VentanaLista v;
    return v;
}
}  // namespace

// Replaces the window for the whole program; installing an empty one brings the plain pick list
// back.
void InstalarVentanaLista(VentanaLista ventana) { ventanaLista() = std::move(ventana); }
const VentanaLista& VentanaListaInstalada() { return ventanaLista(); }

bool BuscarEnLista(const QString& anchos, const QString& parteIni, int colDep, Variant& valorDev, const QString& sql,
                   QString& descripcion, QString& registro, long long& filas, const QString& modo, QString campos,
                   const QString& datos, ado::RecordsetPtr* filaElegida, ado::RecordsetPtr rs, const QString& titulo) {
    // Without an acceptance test the first row picked ends the choice.
    return BuscarEnListaCon(anchos, parteIni, colDep, valorDev, sql, descripcion, registro, filas, modo, campos, datos,
                            filaElegida, rs, titulo, nullptr);
}

// Builds an in-memory recordset from two texts. "Cod TEXTO; Valor NUMERO" with "A,1; B,2" gives
// two columns and two rows. `campos` is changed in place: the caller gets it back with breaks and
// tabs turned into blanks, or with the default two columns if it was empty.
ado::RecordsetPtr CrearRsLibre(QString& campos, const QString& datos) {
    campos.replace(QStringLiteral("\r\n"), QStringLiteral("    "));
    campos.replace(u'\r', QStringLiteral("    "));
    campos.replace(u'\t', QStringLiteral("    "));
    if (campos.isEmpty()) campos = QStringLiteral("Campo1 TEXTO; Campo2 Texto");
    auto rs = ado::Recordset::create();
    for (const QString& item : campos.split(u';')) {
        const QString t = item.trimmed();
        if (t.isEmpty()) continue;
        // Name and type must be parted by exactly one blank. With two, the second part is empty
        // and the column falls through to text of 200 characters, as an unknown type does. An item
        // without a type is skipped.
        const QStringList partes = t.split(u' ');
        if (partes.size() < 2) continue;
        const QString tipo = partes[1].trimmed().toUpper();
        if (tipo == QStringLiteral("NUMERO")) rs->Fields().Append(partes[0], ado::adDouble);
        else if (tipo == QStringLiteral("LOGICO")) rs->Fields().Append(partes[0], ado::adBoolean);
        else if (tipo == QStringLiteral("FECHA")) rs->Fields().Append(partes[0], ado::adDate);
        else rs->Fields().Append(partes[0], ado::adVarChar, 200);
    }
    rs->Open(QString(), nullptr, ado::adOpenStatic, ado::adLockOptimistic);
    if (!datos.trimmed().isEmpty()) {
        for (const QString& fila : datos.split(u';')) {
            if (fila.trimmed().isEmpty()) continue;
            const QStringList valores = fila.trimmed().split(u',');
            // A row may have fewer values than there are columns, and the rest stay unset; one
            // value too many stops the whole load with the error of a missing field.
            if (valores.size() > rs->Fields().Count()) throw VbError(3265, QStringLiteral("Item cannot be found in the collection corresponding to the requested name or ordinal."));
            rs->AddNew();
            for (int i = 0; i < valores.size(); ++i) rs->Fields().Item(i).setValue(Variant(valores[i].trimmed()));
            rs->Update();
        }
        // Adding leaves the last row current, so the reader is put back on the first.
        if (rs->RecordCount() > 0) rs->MoveFirst();
    }
    return rs;
}

// Returns the second column of the first row as text, "1" when that value is null, an empty text
// when there are no rows and "0" when the statement failed. The result therefore needs at least
// two columns if it has rows.
QString EjecutarSQL(const QString& sql, const ado::ConnectionPtr& conexion) {
    QString resultado;
    StepRunner trampa = TrampaBD();
    const bool hecho = trampa.step(QStringLiteral("EjecutarSQL"), [&] {
        // Raised inside the step so that a missing connection goes through the same trap as a
        // database error.
        if (!conexion) throw VbError(91, QStringLiteral("Object variable or With block variable not set"));
        auto rs = conexion->Execute(sql);
        // The step may run again after a failure, so nothing from an earlier attempt may remain.
        resultado.clear();
        if (rs && rs->State() == ado::adStateOpen) {
            if (!rs->isEOF()) {
                rs->MoveFirst();
                const Variant v = rs->Fields().Item(1).Value();
                resultado = v.isNull() ? QStringLiteral("1") : v.toText();
            }
            rs->Close();
        }
    }) && trampa.ignoredErrors().isEmpty();
    return hecho ? resultado : QStringLiteral("0");
}

// Tells whether a record is marked as synchronised or approved, and gives the code of that state.
// For SINCRO a value other than null or N yields 0001; for APROBADO a true value yields 0002. In
// the other cases, database errors included, it returns false and leaves `estado` untouched.
bool EstadoRegistro(const QString& tipo, const QString& tabla, const QString& campoLlave, const QString& valorLlave,
                    QString& estado, const ado::ConnectionPtr& conexion) {
    try {
        const QString t = tipo.toUpper();
        QString columna;
        if (t == QStringLiteral("SINCRO")) columna = QStringLiteral("Sinc");
        else if (t == QStringLiteral("APROBADO")) columna = QStringLiteral("Aprobado");
        else return false;
        // The column is looked up first because a table without it simply has no such state.
        if (!conexion || !SesionED().ExisteCampo(tabla, columna)) return false;
        auto rs = conexion->Execute(QStringLiteral("SELECT ") + columna + QStringLiteral(" FROM ") + TsrADO::Nombre(tabla) +
                                    QStringLiteral(" WHERE ") + TsrADO::Nombre(campoLlave) + QStringLiteral(" = ") +
                                    TsrADO::Literal(valorLlave));
        if (!rs || rs->State() != ado::adStateOpen || rs->isEOF()) return false;
        const Variant v = rs->Fields().Item(0).Value();
        rs->Close();
        if (v.isNull()) return false;
        if (columna == QStringLiteral("Sinc")) {
            if (v.toText().toUpper() == QStringLiteral("N")) return false;
            estado = QStringLiteral("0001");
            return true;
        }
        if (!v.cBool()) return false;
        estado = QStringLiteral("0002");
        return true;
    } catch (const VbError&) {
        return false;
    }
}

// Asks the database function for the next number of a document type. The caller must tell four
// special results apart from a number: "0" for an empty type or a failure, "ERROR" when a cash box
// is needed and none is assigned, an empty text when no recordset came back, and "1" when the
// function returned null.
QString NuevoIdDocumento(const QString& tipo) {
    if (tipo.isEmpty()) return QStringLiteral("0");
    QString resultado = QStringLiteral("0");
    int caja = Sesion().caja;
    bool sinCaja = false;
    // The number is asked again quietly nine times before the user is (another station may
    // hold the row).
    StepRunner trampa = TrampaBD(9);
    const bool hecho = trampa.step(QStringLiteral("NuevoIdDocumento"), [&] {
            TsrADO& ed = SesionED();
            // A session without a box (-1) is turned away only for document types that have
            // ManejaResoluciones set; the others go on and pass -1 to the function.
            if (Sesion().caja == -1) {
                const QString flag = ed.ObtenerDato(QStringLiteral("comprobantes"), QStringLiteral("IdComprobante"), tipo,
                                                    QStringLiteral("ManejaResoluciones"), QStringLiteral("'"), QString());
                if (Variant(flag).cBool()) {
                    Ask::msgBox(QStringLiteral("Su cuenta de Usuario no tiene una Caja Asignada o la Caja no pertenece a este Puesto"),
                                vbOKOnly, GeneralPRG::TituloPrograma());
                    // Returning from the step counts as success, so the trap does not repeat it;
                    // the flag carries the outcome out to the return below.
                    sinCaja = true;
                    return;
                }
                caja = -1;
            }
            const QString sql = QStringLiteral("SELECT fnnuevoidtd(") + TsrADO::Literal(tipo) + QStringLiteral(", ") +
                                QString::number(caja) + QStringLiteral(");");
            if (Sesion().modoDepuracion) DlgPersonal::MostrarTexto(sql);
            auto rs = ed.OpenRS(sql, ado::adLockReadOnly, ado::adOpenStatic, false, true);
            if (!rs) {
                Ask::msgBox(QStringLiteral("No se pudo generar un nuevo consecutivo"), vbOKOnly, GeneralPRG::TituloPrograma());
                resultado.clear();
                return;
            }
            const Variant v = rs->Fields().Item(0).Value();
            resultado = v.isNull() ? QStringLiteral("1") : v.toText();
            rs->Close();
        }) && trampa.ignoredErrors().isEmpty();
    if (sinCaja) return QStringLiteral("ERROR");
    return hecho ? resultado : QStringLiteral("0");
}

// Looks up the module and group of the type and leaves the choice to TablasPorModulo. False does
// not always mean empty outputs: modules 4, 5 and 6 fill them and still return false. When the
// type is not found exactly once, `tablas` is not touched.
bool TablasDocumento(const QString& tipo, TablasDoc& tablas) {
    auto rs = SesionED().OpenRS(QStringLiteral("SELECT Modulo, SubModulo FROM comprobantes WHERE IdComprobante = ") +
                                    TsrADO::Literal(tipo),
                                ado::adLockReadOnly, ado::adOpenStatic, false, true);
    if (!rs) return false;
    if (rs->RecordCount() != 1) {
        rs->Close();
        return false;
    }
    const Variant modulo = rs->Fields().Item(0).Value();
    const Variant grupo = rs->Fields().Item(1).Value();
    rs->Close();
    return TablasPorModulo(modulo.isNull() ? 0 : modulo.cLng(), grupo.toText(), tablas);
}

ado::RecordsetPtr SubtotalDocumento(const Variant& llave) {
    // Because of the GROUP BY, a document without item lines gives no row at all, not a row with
    // zero. The recordset is handed over open and the caller has to close it.
    return SesionED().OpenRS(QStringLiteral("SELECT docrelacionado, SUM(cant * valorunit) AS subtot FROM itemssalidas "
                                            "WHERE DocRelacionado = ") +
                                 TsrADO::Literal(llave.toText()) + QStringLiteral(" GROUP BY docrelacionado"),
                             ado::adLockPessimistic, ado::adOpenStatic, false, true);
}

// Returns the accounting group of a document type and puts its view name in `vista`, with "_Ind"
// added: 06ContabDE becomes 06ContabDE_Ind, and a blank name stays blank. An unknown type returns
// "ERROR" with `vista` emptied; a null group throws.
QString ConfigContabComprobante(const QString& tipo, QString& vista) {
    TsrADO& ed = SesionED();
    const QString sql = QStringLiteral("SELECT IdComprobante, SubModulo AS GrupoDatos, GrupoContab, "
                                       "IF(TRIM(IFNULL(VistaContab, '')) = '', '', CONCAT(VistaContab, '_Ind')) AS Vista "
                                       "FROM comprobantes WHERE IdComprobante = ") +
                        TsrADO::Literal(tipo);
    // When the read fails because one of the two columns is missing, the column is added and the
    // read repeated, three reads at most. Running out of them, or an error naming neither column,
    // leads to the exception at the end.
    for (int intento = 0; intento < 3; ++intento) {
        if (auto rs = ed.OpenRS(sql, ado::adLockReadOnly, ado::adOpenStatic, false, true)) {
            QString grupo = QStringLiteral("ERROR");
            if (rs->RecordCount() == 0) {
                vista.clear();
            } else {
                rs->MoveFirst();
                const Variant g = rs->Fields().Item(QStringLiteral("GrupoContab")).Value();
                if (g.isNull()) {
                    // Closed here because the throw passes over the Close below.
                    rs->Close();
                    throw VbError::invalidUseOfNull();
                }
                grupo = g.toText();
                vista = rs->Fields().Item(QStringLiteral("Vista")).Value().toText();
            }
            rs->Close();
            return grupo;
        }
        const QString desc = ed.LastErrorDesc();
        QStringList bloque;
        if (desc.contains(QStringLiteral("VistaContab"))) {
            bloque = {QStringLiteral("ALTER TABLE comprobantes ADD COLUMN VistaContab VARCHAR(50) DEFAULT '' AFTER SubModulo"),
                      QStringLiteral("UPDATE comprobantes SET VistaContab = '06ContabDE' WHERE SubModulo = 'ENTRADAS'"),
                      QStringLiteral("UPDATE comprobantes SET VistaContab = '06ContabDS' WHERE SubModulo = 'SALIDAS'"),
                      QStringLiteral("UPDATE comprobantes SET SubModulo = 'CUENTASCOBRO', VistaContab = '06ContabCC' "
                                     "WHERE IdComprobante = 'TR'")};
        } else if (desc.contains(QStringLiteral("GrupoContab"))) {
            // The order counts: the general copy from SubModulo has to run before the two special
            // types are set, or it would overwrite them.
            bloque = {QStringLiteral("ALTER TABLE comprobantes ADD COLUMN GrupoContab VARCHAR(50) DEFAULT '' AFTER VistaContab"),
                      QStringLiteral("UPDATE comprobantes SET GrupoContab = SubModulo"),
                      QStringLiteral("UPDATE comprobantes SET GrupoContab = 'CUENTASCOBROV' WHERE IdComprobante = 'CC'"),
                      QStringLiteral("UPDATE comprobantes SET GrupoContab = 'CUENTASCOBRO' WHERE IdComprobante = 'TR'")};
        } else {
            break;
        }
        if (!ed.ExecuteSQL(bloque[0])) {
            if (ed.LastErrorNumber() == 250)
                Ask::msgBox(QStringLiteral("Ocurrio el error ") + QString::number(ed.LastErrorNumber()) + QStringLiteral(": ") +
                                ed.LastErrorDesc(),
                            vbOKOnly, GeneralPRG::TituloPrograma());
            break;
        }
        // Only the ALTER decides whether to go on; the results of these updates are not looked at,
        // and the next read takes the values as they are.
        for (int i = 1; i < bloque.size(); ++i) ed.ExecuteSQL(bloque[i]);
    }
    throw VbError(5, QStringLiteral("No se pudo leer la configuracion contable del comprobante ") + tipo);
}

namespace {
// `estado` is 1 while `lector` holds levels read from the configuration and 0 while there is
// nothing to round with.
struct CacheRedondeo {
    TsrDividirSeccion lector;
    int estado = 0;
};
CacheRedondeo& cacheRedondeo() {
    static CacheRedondeo c;
    return c;
}
}  // namespace

// To be called after the rounding configuration changes; until then Redondear keeps using the
// levels it read first, except in debug mode.
void OlvidarRedondeo() { cacheRedondeo() = CacheRedondeo(); }

Currency Redondear(Currency monto) {
    CacheRedondeo& c = cacheRedondeo();
    // Only a row that was found is remembered. Without one `estado` stays 0, so each call queries
    // again and returns the amount unchanged; debug mode reads anew on each call.
    if (c.estado == 0 || Sesion().modoDepuracion) {
        c.estado = 0;
        if (auto rs = SesionED().OpenRS(QStringLiteral("SELECT * FROM configuracion WHERE Opcion = 'REDONDEAR'"),
                                        ado::adLockReadOnly, ado::adOpenStatic, false, true)) {
            if (rs->RecordCount() > 0) {
                rs->MoveFirst();
                c.lector.ConfigSeccion(TsrAdoBL::CargarTexto(*rs, QStringLiteral("datos")));
                c.estado = 1;
            }
            rs->Close();
        }
    }
    if (c.estado == 0) return monto;
    return RedondearConNiveles(monto, c.lector);
}

// Gives a new product its rows in costos, preciob and basepedidos, and one existencias row per
// entry in puestos for the current month. With no puestos to read it adds nothing, not even the
// first three. Each insert is a step of its own, so one that fails, for instance because the row
// exists, does not hold back the rest.
void CrearDependenciasProducto(const QString& codigo) {
    const bool depurar = Sesion().modoDepuracion;
    TsrADO& ed = SesionED();
    ado::RecordsetPtr puestos;
    StepRunner::skipOnError(depurar, [&] { puestos = ed.OpenRS(QStringLiteral("SELECT * FROM puestos"), ado::adLockReadOnly, ado::adOpenStatic, false, true); });
    if (!puestos || puestos->RecordCount() < 1) return;
    const QString cod = TsrADO::Literal(codigo);
    const QString marca = QStringLiteral(" /*IGNOREERROR*/");
    StepRunner::skipOnError(depurar, [&] { ed.ExecuteSQL(QStringLiteral("INSERT INTO costos (CodProducto) VALUES (") + cod + u')' + marca); });
    StepRunner::skipOnError(depurar, [&] { ed.ExecuteSQL(QStringLiteral("INSERT INTO preciob (CodProducto, PrecioVenta01) VALUES (") + cod + QStringLiteral(", 0)") + marca); });
    StepRunner::skipOnError(depurar, [&] { ed.ExecuteSQL(QStringLiteral("INSERT INTO basepedidos (CodProducto, Estado) VALUES (") + cod + QStringLiteral(", 0)") + marca); });
    const QString mes = Sesion().mesACT;
    puestos->MoveFirst();
    while (!puestos->isEOF()) {
        StepRunner::skipOnError(depurar, [&] {
            const QString puesto = puestos->Fields().Item(QStringLiteral("IdPuesto")).Value().toText();
            // Llave joins puesto, month and product code with hyphens: puesto 3, month text M and
            // code A10 give 3-M-A10.
            ed.ExecuteSQL(QStringLiteral("INSERT INTO existencias (CodProducto, Puesto, Mes, Llave) VALUES (") + cod +
                          QStringLiteral(", ") + QString::number(puesto.toLongLong()) + QStringLiteral(", ") +
                          TsrADO::Literal(mes) + QStringLiteral(", ") + TsrADO::Literal(puesto + u'-' + mes + u'-' + codigo) +
                          u')' + marca);
        });
        // Kept outside the skipped step, so a failed insert cannot leave the loop on the same row
        // for ever.
        puestos->MoveNext();
    }
    puestos->Close();
}

// Collects the `colDep` values of the rows that belong to one document and still have a balance.
// With rows (10, F1, 500), (11, F1, 0) and (12, F2, 80), column 0 and document f1, the result is
// just 10. Here `colDep` is the index actually read, unlike in BuscarEnListaCon.
QStringList PartidasDeDocumento(dbaccess::TsrADO& ed, const QString& sql, int colDep, const QString& documento) {
    if (sql.size() <= 3 || documento.isEmpty()) return {};
    auto rs = ed.OpenRS(sql, ado::adLockReadOnly, ado::adOpenStatic, false, true);
    if (!rs || rs->RecordCount() <= 0 || colDep < 0 || colDep >= rs->Fields().Count()) return {};
    // The columns are found by name in any case. Without Documento nothing can be matched and the
    // list is empty; without Saldo each matching row is taken.
    int doc = -1, saldo = -1;
    for (int i = 0; i < rs->Fields().Count(); ++i) {
        const QString n = rs->Fields()[i].Name();
        if (n.compare(u"Documento", Qt::CaseInsensitive) == 0) doc = i;
        else if (n.compare(u"Saldo", Qt::CaseInsensitive) == 0) saldo = i;
    }
    if (doc < 0) return {};
    QStringList llaves;
    for (rs->MoveFirst(); !rs->isEOF(); rs->MoveNext()) {
        if (rs->Fields()[doc].Value().toText().trimmed().compare(documento, Qt::CaseInsensitive) != 0) continue;
        if (saldo >= 0) {
            const Variant s = rs->Fields()[saldo].Value();
            // A null or zero balance drops the row, while a negative one keeps it.
            if (s.isNull() || s.cDbl() == 0) continue;
        }
        llaves << rs->Fields()[colDep].Value().toText();
    }
    return llaves;
}

} // namespace telvar::GeneralBD
