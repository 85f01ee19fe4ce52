/*
 * Gives each exit document of a container an entry document at the destination post with the same
 * lines. The click handler aligns the third parties, reads the exit documents, passes them one by
 * one to EfectuarTrasladoIMP and finally updates the entries from their exits. For one document,
 * the traslados table tells whether an entry is linked: if not, a header is created and filled; if
 * so, its posts and lines are compared and changed where they differ. The line copy has a
 * transaction per document, so an error ends the run but keeps the documents finished before it.
 */
#include "TrasladarContenedor.h"

#include "AnfitrionContenedor.h"
#include "Ask.h"
#include "BD_ADO.h"
#include "DlgPersonal.h"
#include "GeneralPRG.h"
#include "GeneralPRGPermisos.h"
#include "SesionPrg.h"
#include "SqlText.h"
#include "StepRunner.h"
#include "TotalesDiferidos.h"
#include "TransactionGuard.h"
#include "TsrADO.h"
#include "UnansweredQuestion.h"
#include "VbError.h"
#include "cContenedor.h"

namespace telvar::containers {

namespace {
Variant Col(ado::Recordset& rs, const char* c) { return rs.Fields()[QString::fromLatin1(c)].Value(); }
// Makes a missing amount equal to zero, so that null against 0 is no difference when lines are
// compared.
Variant Cero(const Variant& v) { return v.isNull() || v.isEmpty() ? Variant(0) : v; }
}  // namespace

// The connection comes from the host and may be null. The click handler tests it before any other
// method runs, and the others use it without a test.
TrasladarContenedor::TrasladarContenedor(AnfitrionContenedor& host) : host_(host), ed_(host.EntornoDatos()) {}

void TrasladarContenedor::cmdTrasladar_Click() {
    if (!ed_) return;
    StepRunner run(Sesion().modoDepuracion);
    run.setMessagePrefix(QStringLiteral("Ocurrio el Error "));
    run.setTitle(QStringLiteral("Error Inesperado << CmdTrasladar >>"));
    bool sigue = false;
    if (!run.step(QStringLiteral("Permiso"), [&] {
            QString accion, mensaje, usuario;
            sigue = GeneralPRG::Autorizar(QStringLiteral("07_040"), QString(), 5, QString(), accion, mensaje, QStringLiteral("BD"),
                                          usuario);
        }) ||
        !sigue)
        return;
    ado::RecordsetPtr maestro;
    Variant destino;
    if (!run.step(QStringLiteral("Terceros"), [&] {
            maestro = host_.ConjuntoDatos();
            // Thrown inside the step, so a missing current record is reported by the runner and
            // ends the run before any update.
            if (!maestro || maestro->isEOF() || maestro->isBOF()) throw VbError(3021, QStringLiteral("No hay registro actual"));
            salida_ = Col(*maestro, "Salida").toText();
            destino = Col(*maestro, "PtoDestino");
            // Only this container's exit documents take their entry's third parties, never an approved one.
            ed_->ExecuteSQL(Lineas({QStringLiteral("UPDATE documentossalida AS DS, documentosentrada AS DE "),
                                    QStringLiteral("Set DS.CodTercero = DE.CodTercero,  DS.Tercero2 = DE.Tercero2 "),
                                    QStringLiteral("WHERE DS.DocumentoOrigen = DE.IdDocEnt AND DS.Contenedor = ") + ado::sqlLiteral(salida_) +
                                        QStringLiteral(" AND NOT IFNULL(DS.Aprobado, 0);")}));
        }))
        return;
    // Tested before any document is transferred; the update of the third parties has already run
    // by now.
    if (destino.isNull()) {
        Ask::msgBox(QStringLiteral("Debe Especificar el Puesto Destino"));
        return;
    }
    ado::RecordsetPtr docs;
    if (!run.step(QStringLiteral("Documentos"), [&] {
            const long long d = destino.cLngLng();
            // The post must fit in a byte: 255 is accepted, while 256 or a negative number raises
            // the overflow error instead of being cut to another post.
            if (d < 0 || d > 255) throw VbError(6, QStringLiteral("Desbordamiento"));
            destino_ = int(d);
            // Read after the update above, because the CodTercero fetched here becomes the third
            // party of a new entry. The destination travels as the constant column PtoDes, so the
            // row alone holds what the header needs.
            docs = ed_->OpenRS(QStringLiteral("SELECT TipoDocumento, NumeroDoc, IdDocSal, CodTercero AS Tercero, Fecha, Puesto, "
                                              "DocumentoOrigen, Contenedor, Estado, ") +
                                   QString::number(destino_) + QStringLiteral(" AS PtoDes FROM documentossalida WHERE Contenedor = ") +
                                   ado::sqlLiteral(salida_),
                               ado::adLockReadOnly, ado::adOpenStatic, false, true);
        }))
        return;
    // The step can end without an error and still leave no recordset, so a failed query is tested
    // apart.
    if (!docs) {
        Ask::msgBox(QStringLiteral("Ocurrio un error mientras consultaba la tabla [documentossalida]"));
        return;
    }
    const long long n = docs->RecordCount();
    long long i = 0;
    for (docs->MoveFirst(); !docs->isEOF(); docs->MoveNext()) {
        GeneralPRG::AvisoEstado(QStringLiteral("Registro ") + QString::number(++i) + QStringLiteral(" de ") + QString::number(n));
        // One step per document. An exception ends the run, whereas a document that
        // EfectuarTrasladoIMP gives up with a message does not keep the next ones from being
        // handled.
        if (!run.step(QStringLiteral("Traslado"), [&] { EfectuarTrasladoIMP(*docs); })) return;
    }
    docs.reset();
    // Runs after the loop so that it also reaches entries created there, found by the exit
    // document they name. Approved entries are left alone, and a null Aprobado counts as not
    // approved.
    if (!run.step(QStringLiteral("Cierre"), [&] {
            ed_->ExecuteSQL(Lineas({QStringLiteral("UPDATE documentosentrada AS DE, documentossalida AS DS "),
                                    QStringLiteral("SET  DE.Tercero2 = DS.Tercero2, DE.Contenedor = DS.Contenedor "),
                                    QStringLiteral("WHERE DS.IdDocSal = DE.DocumentoSal AND DS.Contenedor = ") + ado::sqlLiteral(salida_) +
                                        QStringLiteral(" AND NOT IFNULL(DE.Aprobado, 0);")}));
        }))
        return;
    Ask::msgBox(QStringLiteral("Proceso terminado"));
}

// Creates the entry header for one exit document and hands its id back through IdDocEnt, which is
// of use only when the result is true. The lines are added afterwards by Reconstruir.
bool TrasladarContenedor::fCrearEncTR(ado::Recordset& fila, QString& IdDocEnt) {
    auto crear = [&]() -> bool {
        const QString idDocSal = Col(fila, "IdDocSal").toText();
        const auto lineas = ed_->OpenRS(QStringLiteral("SELECT IdSalida FROM itemssalidas WHERE DocRelacionado = ") + ado::sqlLiteral(idDocSal),
                                        ado::adLockReadOnly, ado::adOpenStatic);
        if (!lineas) {
            Ask::msgBox(QStringLiteral("Ocurrio un error mientras consultaba la tabla [itemssalidas]"));
            return false;
        }
        // Tested before the header is made, so that an exit document without lines does not leave
        // an empty entry behind.
        if (lineas->isEOF()) {
            Ask::msgBox(QStringLiteral("El Documento ") + idDocSal + QStringLiteral(" No tiene Items"));
            return false;
        }
        EncabezadoTR e;
        e.idDocSal = idDocSal;
        e.tercero = Col(fila, "Tercero").toText();
        e.contenedor = salida_;
        e.destino = Col(fila, "PtoDes").cLng();
        // The order number is taken through the session's connection, not through ed_, and is 0
        // when the session has none.
        e.ordenEntradas = Sesion().fmED ? Sesion().fmED->TablaConsec(QStringLiteral("documentosentrada")) : 0;
        // A failure of kind Llave is announced here; the other kinds merely make the result false.
        const FalloEncabezado f = CrearEncabezadoTR(*ed_, e, IdDocEnt);
        if (f == FalloEncabezado::Llave)
            Ask::msgBox(QStringLiteral("No se pudo crear el Encabezado del Documento, \rConsulte a Soporte Tecnico"));
        return f == FalloEncabezado::Ninguno;
    };
    // In debug mode an exception goes on to the step runner and stops the run. Otherwise it is
    // turned into false, and the caller skips this document and continues with the next.
    if (Sesion().modoDepuracion) return crear();
    try {
        return crear();
    } catch (const UnansweredQuestion&) {
        // Needs its own handler ahead of the general one, which could otherwise turn an unanswered
        // question into a plain false.
        throw;
    } catch (const std::exception&) {
        return false;
    }
}

// Decides what one exit document needs. Without a linked entry it builds one; with one it corrects
// the posts, then rewrites the lines if they differ. Failed queries are reported and end the work
// on this document alone.
void TrasladarContenedor::EfectuarTrasladoIMP(ado::Recordset& fila) {
    const QString idDocSal = Col(fila, "IdDocSal").toText();
    const int puesto = Col(fila, "Puesto").cLng();
    // The left join keeps a link whose entry document is gone; such a row has an IdDocEnt but a
    // null PuestoTE.
    const auto enlace = ed_->OpenRS(
        Lineas({QStringLiteral("SELECT t.IdTraslado, t.IdDocEnt, t.IdDocSal, t.IdPuestoSal, t.IdPuestoEnt, de.Puesto AS PuestoTE, "
                               "de.TipoDocumento, de.NumeroDoc "),
                QStringLiteral("FROM traslados t LEFT JOIN documentosentrada de ON de.IdDocEnt = t.IdDocEnt "),
                QStringLiteral("WHERE t.IdDocSal = ") + ado::sqlLiteral(idDocSal)}),
        ado::adLockReadOnly, ado::adOpenStatic);
    if (!enlace) {
        Ask::msgBox(QStringLiteral("Ocurrio un error buscando informacion en la Tabal traslados"), vbOKOnly,
                    QStringLiteral("Revisando Traslados"));
        return;
    }
    QString idDocEnt;
    // No link and a link without an entry are treated alike: a leftover link row is removed, then
    // a header is created. The lines follow only if that succeeded, with nothing to delete because
    // the entry is new.
    if (enlace->isEOF() || Col(*enlace, "IdDocEnt").isNull()) {
        if (!enlace->isEOF()) ed_->ExecuteSQL(QStringLiteral("DELETE FROM traslados WHERE IdDocSal = ") + ado::sqlLiteral(idDocSal));
        if (fCrearEncTR(fila, idDocEnt)) Reconstruir(idDocSal, idDocEnt, false);
        return;
    }
    idDocEnt = Col(*enlace, "IdDocEnt").toText();

    // A null post counts as different, so an incomplete link is filled in by the same update.
    const Variant ptoEnt = Col(*enlace, "IdPuestoEnt"), ptoSal = Col(*enlace, "IdPuestoSal");
    if (ptoEnt.isNull() || ptoEnt.cLng() != destino_ || ptoSal.isNull() || ptoSal.cLng() != puesto)
        ed_->ExecuteSQL(QStringLiteral("UPDATE traslados SET IdPuestoEnt = ") + QString::number(destino_) +
                        QStringLiteral(", IdPuestoSal = ") + QString::number(puesto) + QStringLiteral(" WHERE IdDocSal = ") +
                        ado::sqlLiteral(idDocSal));
    const Variant pte = Col(*enlace, "PuestoTE");
    // -1 lies outside the 0 to 255 allowed for destino_, so an entry without a post can never pass
    // as being in the right one.
    const int puestoTE = pte.isNull() ? -1 : pte.cLng();
    if (puestoTE != destino_) {
        const QString nombre = scripts::BD_ADO::BuscarValor(QStringLiteral("puestos"), QStringLiteral("IdPuesto"),
                                                            QString::number(puestoTE), QStringLiteral("Nombre"),
                                                            QStringLiteral("'"), Variant(QString()));
        // Moving the entry needs a Yes. With either answer the comparison of the lines still
        // follows.
        if (Ask::msgBox(QStringLiteral("EL traslado de Entrada esta en el Puesto: ") + nombre + QStringLiteral("\r") +
                            QStringLiteral("¿Desea moverlo para ") + QString::number(destino_) + QStringLiteral("?"),
                        vbYesNo, QStringLiteral("Advertencia")) == vbYes)
            ed_->ExecuteSQL(QStringLiteral("UPDATE documentosentrada SET Puesto = ") + QString::number(destino_) +
                            QStringLiteral(" WHERE IdDocEnt = ") + ado::sqlLiteral(idDocEnt));
    }

    const auto entrada = ed_->OpenRS(QStringLiteral("SELECT CodProducto, CantCajas, ValorUnit, CostoFL, IdEntrada, DocRelacionado, "
                                                    "CostoUS FROM itemsentradas WHERE DocRelacionado = ") +
                                         ado::sqlLiteral(idDocEnt) + QStringLiteral(" ORDER BY Orden"),
                                     ado::adLockReadOnly, ado::adOpenStatic);
    if (!entrada) {
        Ask::msgBox(QStringLiteral("Ocurrio un error obteniendo Items de Entradas"), vbInformation,
                    QStringLiteral("Error Generando Entradas"));
        return;
    }
    // The host's recordset of exit lines may be absent, which counts as having no lines.
    const auto ventana = host_.cr2();
    const long long e = entrada->RecordCount(), w = ventana ? ventana->RecordCount() : 0;
    // An entry without lines is filled where it is: another header for the same exit document
    // would transfer its goods twice.
    if (e == 0) return Reconstruir(idDocSal, idDocEnt, false);
    // With lines on both sides the entry is rewritten only if they differ, and without a question.
    // Lines that already agree keep their ids and order numbers.
    if (w > 0) {
        if (!LineasEnPaso(idDocSal, *entrada)) Reconstruir(idDocSal, idDocEnt, true);
        return;
    }
    // The window shows no lines but the entry has some, so the user decides before they are
    // deleted. The rebuild reads itemssalidas, not the window.
    if (Ask::msgBox(QStringLiteral("El TS no tiene Items pero el TE Si. ¿Desea borrar eso Items?"), vbYesNo,
                    QStringLiteral("Advertencia...")) == vbYes)
        Reconstruir(idDocSal, idDocEnt, true);
}

// Compares by position: the first window line of this document with the first entry line, and so
// on. The same goods in another order, A then B against B then A, therefore count as different.
// Product, boxes and dollar cost are compared; a change in measures or weight alone is not
// noticed.
bool TrasladarContenedor::LineasEnPaso(const QString& idDocSal, ado::Recordset& entrada) {
    // A copy of the window's lines with a cursor of its own: the window's line does not move.
    const auto copia = host_.cr2()->copy();
    QList<QList<Variant>> vistas;
    for (copia->MoveFirst(); !copia->isEOF(); copia->MoveNext())
        if (Col(*copia, "IdDocSal").toText() == idDocSal)
            vistas.append({Col(*copia, "codproducto"), Col(*copia, "CantCajas"), Col(*copia, "CostoUS")});
    // Equal counts also guarantee that the loop below does not read past the last entry line, as
    // it moves that cursor once per window line.
    if (vistas.size() != entrada.RecordCount()) return false;
    entrada.MoveFirst();
    for (const auto& v : vistas) {
        if (v[0].toText() != Col(entrada, "CodProducto").toText()) return false;
        if (Cero(v[1]).cDbl() != Cero(Col(entrada, "CantCajas")).cDbl()) return false;
        if (Cero(v[2]).cDbl() != Cero(Col(entrada, "CostoUS")).cDbl()) return false;
        entrada.MoveNext();
    }
    return true;
}

void TrasladarContenedor::Reconstruir(const QString& idDocSal, const QString& idDocEnt, bool borrar) {
    // The old lines go with the new ones or not at all; the entry is summed once, not again on
    // every line.
    ado::TransactionGuard g(ed_->CN());
    // Declared after the transaction guard and told of the entry before its lines change, so that
    // the deletion and the inserts are both covered by the single sum at the end.
    TotalesDiferidos totales(*ed_);
    totales.Entrada(idDocEnt);
    if (borrar) ed_->CN()->Execute(QStringLiteral("DELETE FROM itemsentradas WHERE DocRelacionado = ") + ado::sqlLiteral(idDocEnt));
    Copiar(idDocSal, idDocEnt);
    // The totals are finished before the commit, so lines and totals are stored together. If they
    // fail, the exception leaves the transaction uncommitted.
    if (!totales.Terminar()) throw VbError(5, QStringLiteral("No se pudieron totalizar las entradas"));
    g.commit();
}

// Copies the exit document's lines to an entry that must have none, inside the transaction opened
// by Reconstruir. Calling it without one could leave part of the lines when a later statement
// fails.
void TrasladarContenedor::Copiar(const QString& idDocSal, const QString& idDocEnt) {
    // The joins add no columns, but they limit the copy to lines whose document belongs to an
    // existing container. Sorting by Orden gives the new lines the same sequence, on which
    // LineasEnPaso relies in the next run.
    const QString sql = Lineas({QStringLiteral("SELECT i.CodProducto, i.CantCajas, i.UndEmp, i.CostoUS, i.M1, i.M2, i.M3, i.PesoKg, "
                                               "i.IdSalida "),
                                QStringLiteral("FROM (itemssalidas i JOIN documentossalida d ON d.IdDocSal = i.DocRelacionado) "),
                                QStringLiteral("JOIN contenedores c ON d.Contenedor = c.Salida "),
                                QStringLiteral("WHERE i.DocRelacionado = ") + ado::sqlLiteral(idDocSal) + QStringLiteral(" ORDER BY i.Orden")});
    // The flag belongs to the session and is cleared first, so the query is shown once and not
    // again for the following documents. From then on fCrearEncTR also catches its own exceptions.
    if (Sesion().modoDepuracion) {
        Sesion().modoDepuracion = false;
        DlgPersonal::MostrarTexto(sql);
    }
    const auto salida = ed_->OpenRS(sql, ado::adLockReadOnly, ado::adOpenStatic);
    if (!salida) {
        Ask::msgBox(QStringLiteral("Ocurrio un error mientras consultaba la tabla [traslados]"));
        return;
    }
    if (salida->isEOF()) {
        Ask::msgBox(QStringLiteral("El Documento Origen No tiene Items"));
        return;
    }
    const auto lineas = ed_->OpenRS(QStringLiteral("SELECT IdEntrada FROM itemsentradas WHERE DocRelacionado = ") + ado::sqlLiteral(idDocEnt),
                                    ado::adLockReadOnly, ado::adOpenStatic);
    if (!lineas) {
        Ask::msgBox(QStringLiteral("Ocurrio un error mientras consultaba la tabla [itemsentradas]"));
        return;
    }
    // Lines still present here would be doubled by the copy, so nothing is inserted.
    if (!lineas->isEOF()) {
        Ask::msgBox(QStringLiteral("Hay una inconsistencia, Consulte a Soporte Tecnico"));
        return;
    }
    // The lines' order numbers are taken together and the lines go in multi-row statements inside
    // the rebuild's transaction: a statement per line cost several times the copy itself.
    const int cuantas = int(salida->RecordCount());
    // The whole block is reserved in one call that returns its last number. With 3 lines and a
    // result of 103, n starts at 100 and the lines get 101, 102 and 103. A result of 0 means that
    // no numbers were obtained.
    const int ultimo = ed_->TablaConsec(QStringLiteral("itemsentradas"), cuantas);
    if (ultimo == 0) throw VbError(5, QStringLiteral("No se pudo obtener el consecutivo de [itemsentradas]"));
    int n = ultimo - cuantas;
    // Keeps a missing unit or cost as NULL in the copy instead of giving it a value.
    auto numeroONulo = [](const Variant& v) { return v.isNull() || v.isEmpty() ? QStringLiteral("NULL") : NumeroSQL(v); };
    // Limits the length of one statement: 1200 lines go out as 500, 500 and 200.
    constexpr int kPorSentencia = 500;
    QStringList filas;
    auto enviar = [&] {
        // Makes the final call harmless when the last full batch has just emptied the list.
        if (filas.isEmpty()) return;
        ed_->CN()->Execute(QStringLiteral("INSERT INTO itemsentradas (CodProducto, UndEmp, CantCajas, CostoUS, M1, M2, M3, PesoKg, IdSal, "
                                          "Orden, IdEntrada, DocRelacionado) VALUES ") +
                           filas.join(QStringLiteral(", ")));
        filas.clear();
    };
    for (salida->MoveFirst(); !salida->isEOF(); salida->MoveNext()) {
        Variant cajas = Col(*salida, "CantCajas");
        // Missing boxes are stored as 0 after a notice, which appears for each such line.
        if (cajas.isNull()) {
            Ask::msgBox(QStringLiteral("No se ha digitado un valor correcto para el campo CantCajs, se asumirá cero(0)"));
            cajas = Variant(0);
        }
        ++n;
        // The values must stay in the order of the column list in enviar, twelve in all. IdEntrada
        // joins the entry's id and the line's number, so entry "TE5" with number 101 gives
        // "TE5-101"; IdSal keeps the id of the exit line it was copied from.
        filas << QLatin1Char('(') +
                     QStringList{ado::sqlLiteral(Col(*salida, "CodProducto").toText()), numeroONulo(Col(*salida, "UndEmp")), NumeroSQL(cajas),
                                 numeroONulo(Col(*salida, "CostoUS")), NumeroSQL(Col(*salida, "M1")), NumeroSQL(Col(*salida, "M2")),
                                 NumeroSQL(Col(*salida, "M3")), NumeroSQL(Col(*salida, "PesoKg")),
                                 ado::sqlLiteral(Col(*salida, "IdSalida").toText()), QString::number(n),
                                 ado::sqlLiteral(idDocEnt + QStringLiteral("-") + QString::number(n)), ado::sqlLiteral(idDocEnt)}
                         .join(QStringLiteral(", ")) +
                     QLatin1Char(')');
        if (filas.size() >= kPorSentencia) enviar();
    }
    // Sends the lines left over from the last full batch; without it a document of fewer than 500
    // lines would get none.
    enviar();
}

}  // namespace telvar::containers
