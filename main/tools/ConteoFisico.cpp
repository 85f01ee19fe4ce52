/*
 * Fills the ConteoFisico column of baseconteo and later turns the differences into inventory
 * documents. The options handler writes the table and then reloads the host. The adjustment
 * handler works from a clone of the rows the host has loaded, not from the table, so it sees a new
 * count only after that reload. It runs one pass for positive differences and one for negative
 * ones, and then sets the count documents to CERRADO. Consolidation reads only documents in
 * PROCESO, so closed ones no longer enter a count. Both handlers take workstation and month from
 * the session.
 */
#include "ConteoFisico.h"

#include <QCoreApplication>
#include <algorithm>
#include <cmath>

#include "Ask.h"
#include "DlgPersonal.h"
#include "EncabezadoAjuste.h"
#include "Espera.h"
#include "GeneralPRG.h"
#include "SesionPrg.h"
#include "SqlHerramientas.h"
#include "TotalesDiferidos.h"
#include "TsrADO.h"

namespace telvar::tools {

namespace {

const QString kAdvertencia = QStringLiteral("Advertencia");
// Rows written per statement: one round trip per row made a large catalogue's count slow.
constexpr int kLote = 500;
// Wide enough for "Consolidar Conteo" and "Igual a Existencia" (the default cuts them).
constexpr int kAnchoBoton = 2000;

// The alias is put straight before each column name, so it must bring its own dot: "b." gives
// "b.Puesto = 3 AND b.Mes = ...", and no alias gives the bare names.
QString DelPuestoMes(const QString& alias = QString()) {
    return alias + QStringLiteral("Puesto = ") + QString::number(Sesion().puesto) + QStringLiteral(" AND ") + alias + QStringLiteral("Mes = ") +
           LiteralSql(Sesion().mesACT);
}

// A row that names another workstation or month belongs to another count: it is left alone.
bool DeEsteConteo(ado::Recordset& rs) {
    // A column the data set does not carry is not compared, so rows without Puesto and Mes all
    // pass.
    if (rs.Fields().contains(QStringLiteral("Puesto")) && rs[QStringLiteral("Puesto")].Value().cLng() != Sesion().puesto) return false;
    if (rs.Fields().contains(QStringLiteral("Mes")) && TextoColumna(rs, "Mes") != Sesion().mesACT) return false;
    return true;
}

// Returns an empty string when no filter is set. The "0" is adFilterNone read back as text; taken
// as a condition, it would end up inside the filter AjustarPase builds.
QString FiltroActual(ado::Recordset& rs) {
    const Variant f = rs.Filter();
    return f.isNull() || f.isEmpty() || f.toText() == QStringLiteral("0") ? QString() : f.toText();
}

// Covers every row of the workstation and month, whatever filter the window has. Rows are kept;
// only their count goes to zero.
bool ZerarConteo(dbaccess::TsrADO& ed) {
    return ed.ExecuteSQL(QStringLiteral("UPDATE baseconteo SET ConteoFisico = 0 WHERE ") + DelPuestoMes());
}

bool Preguntar(const QString& texto, const QString& titulo = kAdvertencia) { return Ask::msgBox(texto, vbYesNo, titulo) == vbYes; }

}  // namespace

void ConteoFisico::cmdOpciones_Click() {
    dbaccess::TsrADO* ed = host_.EntornoDatos();
    ado::RecordsetPtr datos = host_.ConjuntoDatos();
    if (!ed || !datos) return;
    const int opcion = DlgPersonal::MensajePersonal(QStringLiteral("Opciones de Conteo Fisico"),
                                                    QStringLiteral("Puede hacer una de las siguientes tareas"),
                                                    QStringLiteral("Borrar Conteo; Consolidar Conteo; Igual a Existencia;  Cancelar"), 0, 2,
                                                    kAnchoBoton);
    // The work is done on a clone so that the window's own record position and filter are not
    // touched; the filter is copied over so that the row count matches what the user sees.
    ado::RecordsetPtr clon = datos->Clone();
    if (const QString f = FiltroActual(*datos); !f.isEmpty()) clon->setFilter(f);
    const SesionPrg& s = Sesion();
    // The answer is the position in the button list, from zero: 0 clears, 1 consolidates, 2 copies
    // the stock. Cancelar, at 3, falls to the default and changes nothing.
    switch (opcion) {
    case 0: {
        if (clon->RecordCount() <= 0) return;
        if (!Preguntar(QString::fromUtf8("Está seguro que desa borrar el conteo Físico actual? "))) return;
        bool ok = false;
        {
            // The inner block ends the wait object before the error message or the reload that
            // follows.
            Espera espera;
            GeneralPRG::AvisoEstado(QStringLiteral("Borrando Conteo Actual"));
            ok = ZerarConteo(*ed);
        }
        if (!ok) {
            Ask::msgBox(QStringLiteral("Ocurrio un error. la tarea no se completo"));
            return;
        }
        GeneralPRG::AvisoEstado(QStringLiteral("Cargando..."));
        host_.Refrescar();
        GeneralPRG::AvisoEstado(QStringLiteral("Proceso Terminado."));
        return;
    }
    case 1: {
        if (!Preguntar(QStringLiteral("Esta seguro que desea reemplazar el Conteo Fisico Actual"))) return;
        int cambiadas = 0;
        {
            Espera espera;
            GeneralPRG::AvisoEstado(QStringLiteral("Borrando Conteo Actual"));
            // Clearing comes first because the join below only reaches products that have a line
            // in an open count document; the others would otherwise keep their earlier count.
            if (!ZerarConteo(*ed))
                Ask::msgBox(QStringLiteral("Ocurrio un error mientras se preapraba para consolidar conteo"), vbInformation);
            const QString mes = LiteralSql(s.mesACT), puesto = QString::number(s.puesto);
            // The inner query lists the lines of the open CF documents and the outer one adds them
            // by product: 5 units in one document and 3 in another give TotCF 8. Workstation and
            // month are fixed by the WHERE, so IdLlave differs only by product.
            QString sql = QStringLiteral("UPDATE baseconteo e JOIN (") + kCrLf +
                          QStringLiteral("  SELECT IdLlave, CodProducto, SUM(Cant) AS TotCF, Puesto FROM (") + kCrLf +
                          QStringLiteral("    SELECT CONCAT(de.Puesto, '-', de.Mes, '-', ie.CodProducto) AS IdLlave, ie.CodProducto, ie.Cant, de.Puesto") +
                          kCrLf + QStringLiteral("    FROM documentosentrada de JOIN itemsentradas ie ON de.IdDocEnt = ie.DocRelacionado") + kCrLf +
                          QStringLiteral("    WHERE de.Mes = ") + mes + QStringLiteral(" AND de.Puesto = ") + puesto +
                          QStringLiteral(" AND de.TipoDocumento = 'CF' AND de.Estado = 'PROCESO'") + kCrLf +
                          QStringLiteral("  ) x GROUP BY IdLlave") + kCrLf + QStringLiteral(") cfc") + kCrLf +
                          QStringLiteral("SET e.ConteoFisico = cfc.TotCF") + kCrLf + QStringLiteral("WHERE e.Puesto = ") + puesto +
                          QStringLiteral(" AND e.Mes = ") + mes + QStringLiteral(" AND e.CodProducto = cfc.CodProducto");
            if (s.modoDepuracion) DlgPersonal::MostrarTexto(sql);
            if (!ed->ExecuteSQL(sql, cambiadas)) {
                Ask::msgBox(QStringLiteral("Ocurrio un error no se pudo consolidar"));
                return;
            }
        }
        Ask::msgBox(QStringLiteral("Todos los documentos de Conteo Fisico han sido consolidados. ") + kCrLf +
                    QString::fromUtf8("Ahora debera revisar las diferencias y cuando este seguro de que no se han cometido errores en el "
                                      "Conteo entonces podrá Ajustar Faltantes y Sobrantes"));
        Cerrar(cambiadas);
        return;
    }
    case 2: {
        if (!Preguntar(QStringLiteral("Esta seguro que desea Hacer   el Conteo Fisico Igual a  la Existencia"))) return;
        long long cambiadas = 0;
        {
            Espera espera;
            QString filas;
            int enLote = 0;
            // The batch's rows as a table that drives the join, each row finding its own by the
            // count base's key: a CASE over the batch compared every row with each code before it.
            auto escribir = [&] {
                // The call after the loop may find nothing pending: 1000 rows go out as two full
                // batches inside the loop, and an UPDATE over an empty row list would not be valid
                // SQL.
                if (!enLote) return;
                int n = 0;
                QString sql = QStringLiteral("UPDATE (") + filas + QStringLiteral(") x STRAIGHT_JOIN baseconteo b ON ") + DelPuestoMes(QStringLiteral("b.")) +
                              QStringLiteral(" AND b.CodProducto = x.CodProducto SET b.ConteoFisico = x.Exis");
                // n is the row count of this batch alone; the total shown at the end grows only
                // with batches that were written.
                if (ed->ExecuteSQL(sql, n)) cambiadas += n;
                filas.clear();
                enLote = 0;
            };
            // Every row of the data set, whatever the window shows.
            ado::RecordsetPtr todas = datos->Clone();
            todas->setFilter(ado::adFilterNone);
            if (todas->RecordCount() > 0) todas->MoveFirst();
            for (int fila = 0; !todas->isEOF(); todas->MoveNext()) {
                // The window is painted every few rows: once a row, that cost half the loop's time.
                if (++fila % 32 == 0) QCoreApplication::processEvents();
                if (!DeEsteConteo(*todas)) continue;
                // The data set names the product IdProd, while baseconteo names it CodProducto;
                // the join relies on both holding the same code.
                const QString producto = TextoColumna(*todas, "IdProd");
                const QString exis = NumeroSql((*todas)[QStringLiteral("Exis")].Value());
                // The first row is a SELECT because it gives the derived table its column names;
                // the rest follow as one VALUES list. Three products give SELECT 'A' CodProducto,
                // 5 Exis UNION ALL VALUES ('B',3), ('C',7).
                if (enLote == 0) filas = QStringLiteral("SELECT ") + LiteralSql(producto) + QStringLiteral(" CodProducto, ") + exis + QStringLiteral(" Exis");
                else filas += (enLote == 1 ? QStringLiteral(" UNION ALL VALUES (") : QStringLiteral(", (")) + LiteralSql(producto) + u',' + exis + u')';
                if (++enLote == kLote) escribir();
                GeneralPRG::AvisoEstado(QStringLiteral("Actualizando ") + producto + QStringLiteral(" << ") + TextoColumna(*todas, "NombreProd") +
                                        QStringLiteral(" >>"));
            }
            // Writes the remainder that did not fill a batch: of 1120 rows, the last 120.
            escribir();
        }
        Cerrar(cambiadas);
        return;
    }
    default:
        return;
    }
}

// Common ending of the options that fill the count. The reload is needed because the table was
// changed by SQL, behind the data set the window shows.
void ConteoFisico::Cerrar(long long cambiadas) {
    GeneralPRG::AvisoEstado(QStringLiteral("Se Actualizaron ") + QString::number(cambiadas) + QStringLiteral(" Registros, Cargando datos..."));
    host_.Refrescar();
    GeneralPRG::AvisoEstado(QStringLiteral("Proceso Terminado"));
}

// Makes one document from the rows whose difference has the wanted sign. SinFilas means that no
// document was created, Detenido that the run must end, and Ok that the pass reached its end,
// possibly with lines left out; those are listed in errores, which the caller has to check as
// well.
ConteoFisico::Pase ConteoFisico::AjustarPase(ado::Recordset& clon, const QString& filtroBase, bool sobrante, QString& errores) {
    dbaccess::TsrADO& ed = *host_.EntornoDatos();
    const QString condicion = sobrante ? QStringLiteral("Diferencia > 0") : QStringLiteral("Diferencia < 0");
    // The user's filter stays in force, so only rows that pass it are adjusted. A difference of
    // exactly zero matches neither pass and gets no line.
    clon.setFilter(filtroBase.isEmpty() ? condicion : filtroBase + QStringLiteral(" AND ") + condicion);
    bool hay = false;
    // At least one row of this count must exist before the header is created, or an empty document
    // would remain. The search leaves the cursor past the row found, so the loop that reads the
    // lines starts again with MoveFirst.
    if (clon.RecordCount() > 0)
        for (clon.MoveFirst(); !clon.isEOF() && !hay; clon.MoveNext()) hay = DeEsteConteo(clon);
    if (!hay) return Pase::SinFilas;
    QString tipo = sobrante ? QStringLiteral("SI") : QStringLiteral("FI");
    QString id, numero;
    // id and numero go in empty and are used from here on: id in the line keys and totals, numero
    // in the messages to the user.
    if (!forms::fCrearEnc(ed, id, tipo, numero)) {
        Ask::msgBox(QStringLiteral("No se puedo generar el Documento ") + tipo + QStringLiteral(", Intente de nuevo"));
        return Pase::Detenido;
    }
    // The document is summed once after its lines, also when the pass stops half-way.
    TotalesDiferidos totales(ed);
    if (sobrante) totales.Entrada(id);
    else totales.Salida(id);
    const QString tablaLineas = sobrante ? QStringLiteral("itemsentradas") : QStringLiteral("itemssalidas");
    const QString llaveLinea = sobrante ? QStringLiteral("IdEntrada") : QStringLiteral("IdSalida");
    const QString nombre = sobrante ? QStringLiteral("Sobrante") : QStringLiteral("Faltante");
    const QString detener = QString::fromUtf8("Deberá Eliminar el ") + tipo + QStringLiteral(" No. ") + numero +
                            QStringLiteral(" Investigar la causa del Error y consolidad de nuevo");
    struct Linea {
        QString producto, valores;  // the values after the line's number
    };
    // The lines are gathered before any is written, because a batch has to know its size to ask
    // for its line numbers.
    QList<Linea> lineas;
    for (clon.MoveFirst(); !clon.isEOF(); clon.MoveNext()) {
        QCoreApplication::processEvents();
        if (!DeEsteConteo(clon)) continue;
        const QString producto = TextoColumna(clon, "IdProd");
        // The sign is dropped because the kind of document already tells the direction. Rounding
        // to ten decimals removes binary residue: 0.3 - 0.1 is held as 0.19999999999999998 and is
        // written as 0.2.
        const double cant = std::round(std::fabs(clon[QStringLiteral("Diferencia")].Value().cDbl()) * 1e10) / 1e10;
        lineas << Linea{producto, LiteralSql(producto) + QStringLiteral(", ") + NumeroSql(Variant(cant)) + QStringLiteral(", ") +
                                      NumeroSql(clon[QStringLiteral("CostoVal")].Value())};
        GeneralPRG::AvisoEstado(QStringLiteral("Ajustando ") + nombre + QStringLiteral(" de ") + producto);
    }
    // The order of values must follow the column list in insertar. With id D7 and number 41 the
    // row starts D7, D7-41, 41, and then come product, quantity and unit cost.
    auto fila = [&](const Linea& l, int n) {
        return QStringLiteral("(") + LiteralSql(id) + QStringLiteral(", ") + LiteralSql(id + QStringLiteral("-") + QString::number(n)) +
               QStringLiteral(", ") + QString::number(n) + QStringLiteral(", ") + l.valores + QStringLiteral(")");
    };
    const QString insertar = QStringLiteral("INSERT INTO ") + tablaLineas + QStringLiteral(" (DocRelacionado, ") + llaveLinea +
                             QStringLiteral(", Orden, CodProducto, Cant, ValorUnit) VALUES ");
    // Lines go in batches; a batch refused is written again line by line so that the user hears of
    // each line that fails and chooses whether to go on.
    for (int desde = 0; desde < lineas.size(); desde += kLote) {
        // The last batch may be shorter: 1120 lines go as 500, 500 and 120.
        const int k = int(std::min<qsizetype>(kLote, lineas.size() - desde));
        const int ultimo = ed.TablaConsec(tablaLineas, k);
        // Without line numbers the lines' keys would be the document's "-0": the pass stops.
        if (ultimo <= 0) {
            Ask::msgBox(QStringLiteral("No se pudo numerar un item del ") + tipo + QStringLiteral(" No. ") + numero +
                        QStringLiteral(" << Codigo de producto ") + lineas[desde].producto + QStringLiteral(" >>") + kCrLf + detener);
            return Pase::Detenido;
        }
        // TablaConsec is asked for k numbers at once and its result is used as the last of them:
        // with 1200 and k = 500, the lines take 701 to 1200.
        const int primero = ultimo - k + 1;
        QStringList valores;
        for (int i = 0; i < k; ++i) valores << fila(lineas[desde + i], primero + i);
        const QString lote = insertar + valores.join(QStringLiteral(", "));
        if (Sesion().modoDepuracion) DlgPersonal::MostrarTexto(lote);
        if (ed.ExecuteSQL(lote)) continue;
        // The retry reuses the rows already built, with the same numbers, so a line that is
        // refused leaves a gap in Orden and does not shift the ones after it.
        for (int i = 0; i < k; ++i) {
            const QString producto = lineas[desde + i].producto;
            if (ed.ExecuteSQL(insertar + valores[i])) continue;
            // Answering no ends the pass with the header and the lines inserted so far still in
            // place, which is why the next message names the document to delete.
            if (!Preguntar(QString::fromUtf8("Ocurrió un error insertando un item en el ") + nombre + QStringLiteral(" de Inventario No. ") +
                               numero + QStringLiteral(" << Codigo de producto ") + producto + QStringLiteral(" >>") + kCrLf +
                               QString::fromUtf8("¿Desea Continuar?"),
                           QStringLiteral("ADVERTENCIA"))) {
                Ask::msgBox(detener);
                return Pase::Detenido;
            }
            if (!errores.isEmpty()) errores += kCrLf;
            errores += QStringLiteral("No se pudo insertar un registro en el ") + tipo + QStringLiteral(" << Codigo: ") + producto;
        }
    }
    // The totals are finished here so that they come before the message announcing the document.
    totales.Terminar();
    QString final = QStringLiteral("Se creo el Documento ") + nombre + QStringLiteral(" de Inventario (") + tipo + QStringLiteral(") No. ") + numero;
    if (!errores.isEmpty()) final += QStringLiteral(" Con los siguientes errores: ") + kCrLf + errores;
    Ask::msgBox(final);
    return Pase::Ok;
}

void ConteoFisico::cmdAjustar_Click() {
    dbaccess::TsrADO* ed = host_.EntornoDatos();
    ado::RecordsetPtr datos = host_.ConjuntoDatos();
    if (!ed || !datos || datos->RecordCount() <= 0) return;
    // Kept apart from the clone because each pass replaces the clone's filter. Built on the first
    // pass's filter, the second would ask for Diferencia > 0 AND Diferencia < 0 and find no row.
    const QString filtro = FiltroActual(*datos);
    ado::RecordsetPtr clon = datos->Clone();
    if (!Preguntar(QString::fromUtf8("Está seguro que desea Ajustar Faltantes y Sobrantes? "))) return;
    Espera espera;
    QString erroresSI, erroresFI;
    const Pase si = AjustarPase(*clon, filtro, true, erroresSI);
    if (si == Pase::Detenido) return;
    const Pase fi = AjustarPase(*clon, filtro, false, erroresFI);
    // A shortage header that could not be made stops the run; the surplus document stays.
    if (fi == Pase::Detenido) return;
    // One finished pass is enough to go on, as a count may have only surpluses or only shortages.
    // If neither found rows, the count documents stay open.
    if (si != Pase::Ok && fi != Pase::Ok) return;
    // Failed lines do not end the run, but closing then needs the user's consent; a no leaves the
    // documents in PROCESO, where they can still be consolidated.
    if ((!erroresSI.isEmpty() || !erroresFI.isEmpty()) &&
        !Preguntar(QStringLiteral("Ocurrieron errores Ajustando Faltantes y/o Sobrantes") + kCrLf +
                       QString::fromUtf8("¿Desea CERRAR todos los Documentos de Conteo?"),
                   QStringLiteral("ADVERTENCIA")))
        return;
    if (ed->ExecuteSQL(QStringLiteral("UPDATE documentosentrada SET Estado = 'CERRADO' WHERE Mes = ") + LiteralSql(Sesion().mesACT) +
                       QStringLiteral(" AND Puesto = ") + QString::number(Sesion().puesto) +
                       QStringLiteral(" AND TipoDocumento = 'CF' AND Estado = 'PROCESO'")))
        Ask::msgBox(QString::fromUtf8("Todos los documentos de Conteo Físico han sido cerrados.") + kCrLf +
                    QStringLiteral("Si necesita reprocesar el Ajuste consulte a Soporte"));
    else
        Ask::msgBox(QString::fromUtf8("Ocurrio un error Cerrando los documentos de ConteoFísico.") + kCrLf +
                    QStringLiteral("Consulte a Soporte Tecnico"));
}

}  // namespace telvar::tools
