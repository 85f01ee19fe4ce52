// The transfer run of a container: for every outgoing guide its "TR" or "CO" entry at the
// destination workstation is created or brought into line with the guide.
#include "cContenedor.h"
#include "FinLinea.h"

#include "Ask.h"
#include "BD_ADO.h"
#include "Costeo.h"
#include "GeneralPRG.h"
#include "SesionPrg.h"
#include "SqlText.h"
#include "StepRunner.h"
#include "TotalesDiferidos.h"
#include "TsrADO.h"
#include "TsrFuente.h"
#include "TsrParametro.h"
#include "TsrVista.h"
#include "TsrVistas.h"
#include "ErrObject.h"
#include "VbError.h"

namespace telvar::containers {

namespace {


// Brings the entries at a container's destination into line with its outgoing guides. Trasladar
// prepares the guides and takes them one by one through RevisarTraslado, which creates the entry
// through CrearEntrada, repairs it, or renews just its landed expense; CrearLineas writes lines
// for new and repaired entries alike. The link rows in traslados tie guide to entry, and each
// entry line's IdSal ties it to its guide line. Guides of another workstation gather in
// guiasOtroPuesto_ during the run and are announced once at its end, after which entries with no
// link are listed for the caller.
QString Lit(const QString& t) { return ado::sqlLiteral(t); }

// Reads the row the recordset stands on at that moment, so the caller must have checked that it is
// not at its end.
Variant Col(const ado::RecordsetPtr& rs, const char* c) { return rs->Fields()[QString::fromLatin1(c)].Value(); }

}  // namespace

// TipoDoc comes back in capitals. Cancelar is looked at between guides, so a guide already begun
// is finished. The early returns leave rstrh as it was; a full run sets it to the entries without
// a link, or to null when there are none or they could not be read.
void cContenedor::Trasladar(QString& TipoDoc, bool& Cancelar, ado::RecordsetPtr& rstrh) {
    if (!ED) return;
    if (!Permitido(QStringLiteral("07_040"))) return;
    if (!rsResumen_ || rsResumen_->isEOF()) return;
    const QString conte = Lit(idConte_);

    // Has to run before the guides are read: CodTercero is selected from them as Tercero and goes
    // into the header of new entries, so a later update would leave those entries with the old
    // third party.
    ED->ExecuteSQL(QStringLiteral("UPDATE documentossalida AS ds, documentosentrada AS de ") +
                   QStringLiteral("Set ds.CodTercero = de.CodTercero,  ds.Tercero2 = de.Tercero2 ") +
                   QStringLiteral("WHERE ds.DocumentoOrigen = de.IdDocEnt AND ds.Contenedor = ") + conte +
                   QStringLiteral(";"));
    // The helpers compare with "CO" in capitals and heed case. Without this line a "co" would be
    // handled as a plain transfer, with no unit conversion and no costs.
    TipoDoc = TipoDoc.toUpper();

    // A null, empty or blank destination stops the run here, since the number is built into the
    // guide query and becomes the workstation of new entries.
    const Variant destino = Resumen(QStringLiteral("PtoDestino"));
    if (destino.isNull() || destino.toText().trimmed().isEmpty()) {
        Ask::msgBox(QStringLiteral("Debe Especificar el Puesto Destino"), vbOKOnly);
        return;
    }
    // For CO a null, blank or zero vrcmCub needs two confirmations, because RevisarTraslado uses
    // that figure to work out a line's expense when its EM line offers none. With 0 that expense
    // becomes 0.
    const Variant vr = Resumen(QStringLiteral("vrcmCub"));
    if (TipoDoc == QStringLiteral("CO") && (vr.isNull() || vr.toText().trimmed().isEmpty() || vr.cDbl() == 0)) {
        if (Ask::msgBox(QStringLiteral("Parece que todavia NO ha Conteado este contenedor ") + kCrLf +
                            QStringLiteral("¿Dese continuar de todas maneras?"),
                        vbYesNo, QStringLiteral("ADVERTENCIA...")) != vbYes)
            return;
        if (Ask::msgBox(QStringLiteral("Ha decidido continuar a pesar de no haber Costeado") + kCrLf +
                            QStringLiteral("¿Esta seguro que desea continuar?"),
                        vbYesNo, QStringLiteral("Confirmando respuesta...")) != vbYes)
            return;
    }

    // The destination is added to each row as the fixed column PtoDes, so the methods that get a
    // guide find it there. With destination 7, each guide of the container carries PtoDes 7 beside
    // its own Puesto.
    auto guias = ED->OpenRS(QStringLiteral("SELECT TipoDocumento,  NumeroDoc, IdDocSal, CodTercero AS Tercero, Fecha, Puesto, "
                                           "DocumentoOrigen, Contenedor, Estado, ") +
                            QString::number(destino.cLng()) + QStringLiteral(" AS PtoDes ") +
                            QStringLiteral("FROM documentossalida ") +
                            QStringLiteral("WHERE TipoDocumento = 'SB' AND Contenedor = ") + conte + QStringLiteral(";"));
    if (!guias) {
        Ask::msgBox(QStringLiteral("Ocurrio un error mientras Buscaba Lista de Documentos SB"), vbOKOnly);
        return;
    }
    // Taken once for the whole run, since making the first header turns the session's debug mode
    // off; the guides after it are still handled as the run began.
    const bool debug = Sesion().modoDepuracion;
    // The list belongs to one run, so names left by a run that broke off must not appear in this
    // one's notice.
    guiasOtroPuesto_.clear();
    for (guias->MoveFirst(); !guias->isEOF() && !Cancelar; guias->MoveNext()) {
        // One guide's failure never stops the run: it is logged and the next guide is taken.
        if (!StepRunner::skipOnError(debug, [&] { RevisarTraslado(guias, TipoDoc); }))
            RegistrarLog(QStringLiteral("Ocurrio un error revisando este documento: ") + Err().description());
    }
    guias->Close();
    // Waits until the loop is over because CrearEntrada adds to the list guide by guide, and the
    // user should get one notice for all of them.
    AvisarGuiasOtroPuesto(destino.cLng());

    // Only the entries of this container's guides take their guide's values.
    ED->ExecuteSQL(QStringLiteral("UPDATE documentosentrada AS de, documentossalida AS ds ") +
                   QStringLiteral("SET  de.Tercero2 = ds.Tercero2, de.Contenedor = ds.Contenedor ") +
                   QStringLiteral("WHERE DS.IdDocSal = DE.DocumentoSal AND ds.TipoDocumento = 'SB' AND ds.Contenedor = ") +
                   conte + QStringLiteral(";"));

    const QString tipoLit = Lit(TipoDoc);
    // Runs after the guides so that links made in this run count. The IS NOT NULL inside the
    // subquery is essential: a single NULL in a NOT IN list keeps the condition from ever being
    // true, and the search would find nothing.
    auto huerfanos = ED->OpenRS(
        QStringLiteral("SELECT d.TipoDocumento, d.NumeroDoc, d.Fecha, d.CodTercero, Codigo AS Marca, t.Nombre, SUM(Cant) Bultos  ") +
        kCrLf + QStringLiteral("FROM (documentosentrada d LEFT JOIN itemsentradas i ON d.IdDocEnt = i.DocRelacionado) ") + kCrLf +
        QStringLiteral("JOIN terceros t ON d.CodTercero = t.IdTercero ") + kCrLf + QStringLiteral("WHERE d.TipoDocumento = ") +
        tipoLit + QStringLiteral(" AND d.Contenedor = ") + conte + QStringLiteral(" AND IdDocEnt NOT IN ") + kCrLf +
        QStringLiteral("(SELECT t.IdDocEnt FROM traslados t JOIN documentossalida d ON t.IdDocSal = d.IdDocSal  ") + kCrLf +
        QStringLiteral(" WHERE d.TipoDocumento = 'SB' AND d.Contenedor = ") + conte + QStringLiteral(" AND t.IdDocEnt IS NOT NULL) ") +
        kCrLf + QStringLiteral("GROUP BY d.IdDocEnt "));
    if (!huerfanos) {
        RegistrarLog(QStringLiteral("No fue posible buscar Documentos de Entrada << ") + TipoDoc +
                     QStringLiteral(" >> huerfanos, Consulte a Soporte"));
        rstrh = nullptr;
    } else if (huerfanos->isEOF()) {
        rstrh = nullptr;
    } else {
        RegistrarLog(QStringLiteral(" "));
        RegistrarLog(QString(100, u'*'));
        RegistrarLog(QStringLiteral("Los siguientes documentos << ") + TipoDoc +
                     QStringLiteral(" >> Estan duplicados y deben Eliminarse:"));
        for (huerfanos->MoveFirst(); !huerfanos->isEOF(); huerfanos->MoveNext()) {
            // An entry without lines comes through the left join with a NULL sum, which is written
            // as 0.
            const Variant bultos = Col(huerfanos, "Bultos");
            RegistrarLog(Col(huerfanos, "TipoDocumento").toText() + QStringLiteral(": ") + Col(huerfanos, "NumeroDoc").toText() +
                         QStringLiteral("    ") + Col(huerfanos, "Marca").toText() + QStringLiteral("  Blts: ") +
                         (bultos.isNull() ? QStringLiteral("0") : bultos.toText()));
        }
        // The listing loop has left the recordset at its end, so a caller that wants the rows has
        // to move back to the first one.
        rstrh = huerfanos;
    }
    // Shown after a cancelled run as well, since Cancelar ends the guide loop and not the steps
    // behind it.
    Ask::msgBox(QStringLiteral("Proceso terminado"), vbOKOnly);
}

// Works from the outside in: first the link, then the workstations, then the lines. A guide
// without a link goes straight to CrearEntrada. Otherwise link and entry are compared with the
// guide, and lines are touched only when a difference was found and RevisarDependencias agreed.
// Failures in reading are logged and end this guide alone.
void cContenedor::RevisarTraslado(const ado::RecordsetPtr& guia, const QString& TipoDoc) {
    if (!ED) {
        Ask::msgBox(QStringLiteral("No hay una conexion Activa"), vbOKOnly);
        return;
    }
    RegistrarLog(QString(100, u'-'));
    RegistrarLog(QStringLiteral("Revisando ") + Col(guia, "TipoDocumento").toText() + QStringLiteral(": ") +
                 Col(guia, "NumeroDoc").toText());
    const Variant destinoV = Resumen(QStringLiteral("PtoDestino"));
    if (destinoV.isNull() || destinoV.toText().trimmed().isEmpty()) {
        Ask::msgBox(QStringLiteral("Este Traslado no tiene un Puesto como DESTINO Asignado"), vbOKOnly);
        return;
    }
    const QString idDocSal = Col(guia, "IdDocSal").toText();
    const QString sal = Lit(idDocSal);

    // Serves to tell whether the guide has lines at all; the values themselves are compared inside
    // the database further down.
    auto lineasGuia = ED->OpenRS(QStringLiteral("SELECT * FROM itemssalidas WHERE DocRelacionado = ") + sal);
    if (!lineasGuia) {
        RegistrarLog(QStringLiteral("No se pudo abrir el DataSet de Items de Salidas"));
        return;
    }
    // The left join still returns the link when its entry is gone, with PuestoTE as NULL. An inner
    // join would hide such a link and make the guide look as if it had never been transferred.
    auto enlace = ED->OpenRS(QStringLiteral("SELECT t.IdTraslado, t.IdDocEnt, t.IdDocSal, t.IdPuestoSal, t.IdPuestoEnt, ") +
                             QStringLiteral("       d.Puesto AS PuestoTE, d.TipoDocumento, d.NumeroDoc ") + kCrLf +
                             QStringLiteral("FROM traslados t LEFT JOIN documentosentrada d ON t.IdDocEnt = d.IdDocEnt ") +
                             QStringLiteral("WHERE IdDocSal = ") + sal + QStringLiteral(";"));
    if (!enlace) {
        RegistrarLog(QStringLiteral("No se pudo abrir el DataSet de Traslados"));
        return;
    }
    if (enlace->isEOF()) return CrearEntrada(guia, TipoDoc);
    enlace->MoveFirst();

    // Looks for the entry by the guide's key and the type, without going through the link. The two
    // answers together tell a broken link from an entry that does not exist.
    auto entradas = ED->OpenRS(QStringLiteral("SELECT * FROM documentosentrada WHERE TipoDocumento = ") + Lit(TipoDoc) +
                               QStringLiteral(" AND DocumentoSal = ") + sal);
    if (!entradas) {
        RegistrarLog(QStringLiteral("Ocurrio un Error bucando Documentos de Entrada"));
        return;
    }
    const bool existe = !entradas->isEOF();
    const Variant idDocEntV = Col(enlace, "IdDocEnt");
    if (idDocEntV.isNull() || idDocEntV.toText().trimmed().isEmpty()) {
        if (!existe) {
            // Removes the guide's links by IdDocSal before CrearEntrada adds a new one. If the
            // empty link stayed, the next run could pick it up again in place of the good one.
            ED->ExecuteSQL(QStringLiteral("DELETE FROM traslados WHERE IdDocSal = ") + sal + QStringLiteral(";"));
            return CrearEntrada(guia, TipoDoc);
        }
        // No entry key to go on with: the guide is left for the user to look at.
        RegistrarLog(QStringLiteral("Este traslado tiene una configuracion errada."));
        return;
    }
    const QString idDocEnt = idDocEntV.toText();
    const QString ent = Lit(idDocEnt);
    auto lineasEntrada = ED->OpenRS(QStringLiteral("SELECT CodProducto, Cant, ValorUnit, CostoFL, IdEntrada, DocRelacionado, CostoUS ") +
                                    QStringLiteral("FROM itemsentradas ") + QStringLiteral("WHERE DocRelacionado = ") + ent +
                                    QStringLiteral(" ") + QStringLiteral("ORDER BY Orden;"));
    if (!lineasEntrada) {
        RegistrarLog(QStringLiteral("No se puedo abrir el DataSet de Traslados de Entrada"));
        return;
    }
    // Both flags are taken before the statements below change or remove lines, so they describe
    // the state the guide was found in.
    const bool guiaConLineas = !lineasGuia->isEOF();
    const bool entradaConLineas = !lineasEntrada->isEOF();

    const int destino = destinoV.cLng();
    ado::ConnectionPtr cn = ED->CN();
    const QString nombreDestino = scripts::BD_ADO::BuscarValor(QStringLiteral("puestos"), QStringLiteral("IdPuesto"),
                                                               QString::number(destino), QStringLiteral("Nombre"),
                                                               QStringLiteral("'"), Variant(QStringLiteral("1")), &cn);
    const int puestoGuia = Col(guia, "Puesto").cLng();
    const Variant puestoTE = Col(enlace, "PuestoTE");
    // The value -1 stands for an entry that the join did not find, and it is also what the link
    // then receives as its receiving workstation.
    const int puestoEntrada = puestoTE.isNull() ? -1 : puestoTE.cLng();

    const Variant ptoEnt = Col(enlace, "IdPuestoEnt"), ptoSal = Col(enlace, "IdPuestoSal");
    // The documents decide and the link follows. With the entry at 7 and the guide at 2, a link
    // holding 7 and 5 is rewritten to 7 and 2; NULL on either side counts as a difference too.
    if (ptoEnt.isNull() || ptoEnt.cLng() != puestoEntrada || ptoSal.isNull() || ptoSal.cLng() != puestoGuia) {
        if (ED->ExecuteSQL(QStringLiteral("UPDATE traslados SET IdPuestoEnt = ") + QString::number(puestoEntrada) +
                           QStringLiteral(", IdPuestoSal = ") + QString::number(puestoGuia) +
                           QStringLiteral(" WHERE IdTraslado = ") + QString::number(Col(enlace, "IdTraslado").cLngLng())))
            RegistrarLog(QStringLiteral("La BOdega Destino esta errada en el Interface de Traslados, Se aarglo este inconveniente"));
    }

    // Moving an entry to the container's destination needs the user's yes. With a no the entry
    // stays where it is, and the comparison of its lines goes on all the same.
    if (destino != puestoEntrada) {
        const QString nombreEntrada =
            puestoEntrada < 0 ? QString()
                              : scripts::BD_ADO::BuscarValor(QStringLiteral("puestos"), QStringLiteral("IdPuesto"),
                                                             QString::number(puestoEntrada), QStringLiteral("Nombre"),
                                                             QStringLiteral("'"), Variant(QStringLiteral("1")), &cn);
        if (Ask::msgBox(QStringLiteral("EL traslado de Entrada esta en el Puesto: ") + nombreEntrada + QStringLiteral("\r") +
                            QStringLiteral("¿Desea moverlo para ") + nombreDestino + QStringLiteral("?"),
                        vbYesNo, QStringLiteral("Advertencia")) == vbYes) {
            if (ED->ExecuteSQL(QStringLiteral("UPDATE documentosentrada SET Puesto = ") + QString::number(destino) +
                               QStringLiteral(" WHERE IdDocEnt = ") + ent + QStringLiteral(";")))
                RegistrarLog(QStringLiteral("La Bodega Destino esta errada en Eocumentos de Entrada, Se aarglo este inconveniente"));
            else
                RegistrarLog(QStringLiteral("La Bodega Destino esta errada en Eocumentos de Entrada, No se pudo solucionar"));
        }
    }

    const bool co = TipoDoc == QStringLiteral("CO");
    const QString tasa = NumeroSQL(Resumen(QStringLiteral("TasaCambio")));
    // The guide's figures are negated so that adding the entry's own figures gives zero when both
    // agree. For CO the quantity is first turned into units: 10 boxes of 12 count as -120, and an
    // entry line of 120 cancels it.
    const QString parteGuia =
        co ? QStringLiteral("        (SELECT IdSalida ID, CodProducto, (Cant * UndEmp * -1)  Unds, (CostoUS * ") + tasa +
                 QStringLiteral(" * -1) VrUnit,  (CostoUS * -1) VrUS, (M1 * -1)M1, (M2 * -1)M2, (M3 * -1)M3, (UndEmp * -1)UndEmp  "
                                "FROM itemssalidas WHERE DocRelacionado = ") +
                 sal + QStringLiteral(") ")
           : QStringLiteral("        (SELECT IdSalida ID, CodProducto, (Cant * -1) Unds,  (CostoUS * -1) VrUS, (M1 * -1)M1, "
                            "(M2 * -1)M2, (M3 * -1)M3, (UndEmp * -1)UndEmp  FROM itemssalidas WHERE DocRelacionado = ") +
                 sal + QStringLiteral(") ");
    // Its columns must match the guide's half in number and order, since UNION ALL pairs them by
    // position: nine for CO, eight otherwise. IdSal is used as the ID here because it holds the
    // guide line's key.
    const QString parteEntrada =
        co ? QStringLiteral("        (SELECT IdSal ID, CodProducto,     Cant                 Unds, ValorUnit                       "
                            "                   VrUnit,   CostoUS       VrUS, M1, M2, M3, UndEmp                              "
                            "             FROM itemsentradas WHERE DocRelacionado = ") +
                 ent + QStringLiteral(") ")
           : QStringLiteral("        (SELECT IdSal ID, CodProducto,     Cant            Unds  , CostoUS VrUS, M1, M2, M3, UndEmp "
                            "                                          FROM itemsentradas WHERE DocRelacionado = ") +
                 ent + QStringLiteral(") ");
    // One group per guide line and product, of which only those with a remainder are returned. An
    // entry of 108 units against 120 gives DifUnds -12; a line present on one side only keeps its
    // full figures; a changed product yields two groups. An empty result therefore means agreement
    // in units, dollar cost and measures.
    const QString comparacion =
        QStringLiteral("SELECT * FROM ( ") + kCrLf +
        QStringLiteral("SELECT ID, CodProducto, SUM(Unds) DifUnds, SUM(VrUS)DifVr, SUM(M1) DifM1, SUM(M2) DifM2, SUM(M3) DifM3 FROM ") +
        kCrLf + QStringLiteral("    ( ") + kCrLf + parteGuia + kCrLf + QStringLiteral("        UNION ALL ") + kCrLf + parteEntrada +
        kCrLf + QStringLiteral("    ) tr GROUP BY ID, CodProducto ") + kCrLf +
        QStringLiteral(")trd WHERE (ABS(DifUnds) > 0) OR  (ABS(DifVr) > 0) OR  (ABS(DifM1) > 0) OR  (ABS(DifM2) > 0) OR  "
                       "(ABS(DifM3) > 0)") +
        kCrLf;
    auto diferencias = ED->OpenRS(comparacion);
    if (!diferencias) {
        Ask::msgBox(QStringLiteral("Ocurrio un Error Abriendo el DataSet para Comparar Traslados"), vbOKOnly);
        return;
    }
    if (diferencias->isEOF()) {
        // The comparison leaves out the landed expense, so for CO it is checked apart. An expense
        // booked later thus reaches an entry whose quantities already agree.
        if (co && GastoDesactualizado(idDocEnt, idDocSal)) return ActualizarGasto(idDocEnt, idDocSal);
        RegistrarLog(QStringLiteral("Este Documento esta correcto"));
        return;
    }
    if (guiaConLineas && !entradaConLineas && !existe) {
        // The link points at an entry that is gone: a new one replaces it, and the stale link
        // goes, or every later run would create the entry again.
        ED->ExecuteSQL(QStringLiteral("DELETE FROM traslados WHERE IdTraslado = ") +
                       QString::number(Col(enlace, "IdTraslado").cLngLng()));
        return CrearEntrada(guia, TipoDoc);
    }

    QString explicacion;
    // Asked before the first statement that alters lines, so a refused entry keeps its lines as
    // they were. The reason goes to the log and the run moves on to the next guide.
    if (!RevisarDependencias(TipoDoc, idDocEnt, explicacion)) {
        RegistrarLog(explicacion);
        return;
    }
    // The delete is the last operand, so it is executed only for a guide without lines whose entry
    // has some, and the message appears only when that delete fails.
    if (!guiaConLineas && entradaConLineas &&
        !ED->ExecuteSQL(QStringLiteral("DELETE FROM itemsentradas WHERE DocRelacionado = ") + ent))
        Ask::msgBox(QStringLiteral("Este TS no tiene Items pero el TE si, y no se pudieron Eliminar"), vbOKOnly);

    QString actualizar;
    if (co) {
        // CO lines hold units, with the boxes kept in CantCajas. CostoFL comes from the EM line;
        // if that gives NULL it is the volume per unit times vrcmCub: 0.12 of volume, 12 per box
        // and a rate of 300 give 0.12 / 12 * 300 = 3. A null or zero UndEmp gives 0 and so avoids
        // the division.
        actualizar = QStringLiteral("UPDATE itemsentradas e, itemssalidas s SET ") + kCrLf +
                     QStringLiteral("e.Cant = s.Cant * s.UndEmp, e.ValorUnit = s.CostoUS * ") + tasa +
                     QStringLiteral(" , e.UndEmp = s.UndEmp, e.M1 = s.M1, e.M2 = s.M2, e.M3 = s.M3, ") + kCrLf +
                     QStringLiteral("e.CantCajas = s.Cant, e.CostoFL = IFNULL((SELECT em.CostoFL FROM itemsentradas em WHERE "
                                    "em.IdEntrada = s.IdEnt), IF(IFNULL(s.UndEmp, 0) = 0, 0, (s.M1 * s.M2 * s.M3 / s.UndEmp * ") +
                     NumeroSQL(Resumen(QStringLiteral("vrcmCub"))) + QStringLiteral("))) ") + kCrLf;
    } else {
        actualizar = QStringLiteral("UPDATE itemsentradas e, itemssalidas s SET ") + kCrLf +
                     QStringLiteral("e.Cant = s.Cant, e.ValorUnit = s.Valorunit, e.UndEmp = s.UndEmp, e.M1 = s.M1, e.M2 = s.M2, "
                                    "e.M3 = s.M3 ") +
                     kCrLf;
    }
    // Lines are paired by the guide line's key and not by product, so a product that appears on
    // two lines keeps its separate quantities. Both documents are named to hold the update to this
    // guide and its entry.
    actualizar += QStringLiteral("WHERE e.IdSal = s.IdSalida AND e.DocRelacionado = ") + ent +
                  QStringLiteral(" AND s.DocRelacionado = ") + sal + QStringLiteral(" ");
    if (ED->ExecuteSQL(actualizar)) {
        RegistrarLog(QStringLiteral("Actualizando Items de Entradas"));
        if (co) {
            // An aggregate without GROUP BY returns one row even when no line matches, with NULL
            // in it. That is why the text is tested as well as the end of the recordset.
            auto sinEmpaque = ED->OpenRS(QStringLiteral("SELECT GROUP_CONCAT(DISTINCT CodProducto SEPARATOR ', ') Productos "
                                                        "FROM itemssalidas WHERE IFNULL(UndEmp, 0) = 0 AND DocRelacionado = ") +
                                         sal);
            if (sinEmpaque && !sinEmpaque->isEOF() && !Col(sinEmpaque, "Productos").toText().isEmpty())
                RegistrarLog(QStringLiteral("Los siguientes artículos no tienen Unidad de Empaque, su gasto quedó en 0 (Cero): ") +
                             Col(sinEmpaque, "Productos").toText());
        }
    } else {
        Ask::msgBox(QStringLiteral("No se pudieron actualizar Items de Entradas.") + kCrLf +
                        QStringLiteral("Consulte a Soporte Tecnico"),
                    vbOKOnly);
    }
    // After the update, entry lines whose guide line has been deleted go as well; left in place
    // they would show up as a difference on the next run.
    if (!ED->ExecuteSQL(QStringLiteral("DELETE FROM itemsentradas WHERE DocRelacionado = ") + ent +
                        QStringLiteral(" AND IdSal NOT IN ") + kCrLf +
                        QStringLiteral("(SELECT IdSalida FROM itemssalidas WHERE DocRelacionado = ") + sal + QStringLiteral(")")))
        Ask::msgBox(QStringLiteral("No se pudieron eliminar Items Huerfanos en Entradas.") + kCrLf +
                        QStringLiteral("Consulte a Soporte Tecnico"),
                    vbOKOnly);
    CrearLineas(idDocSal, idDocEnt, TipoDoc);
}

// RevisarTraslado comes here from its three cases without a usable entry. The header goes first
// because its key is needed for the lines. For CO, a guide whose own workstation is not the
// destination is also noted for the closing notice.
void cContenedor::CrearEntrada(const ado::RecordsetPtr& guia, const QString& TipoDoc) {
    RegistrarLog(QStringLiteral("Creando documento de Entrada..."));
    // The guide's own workstation is needed as a number for the comparison with PtoDes at the end,
    // so a blank one stops before a header is written.
    const Variant puesto = Col(guia, "Puesto");
    if (puesto.isNull() || puesto.toText().trimmed().isEmpty()) {
        Ask::msgBox(QStringLiteral("El campo DESTINO esta en blanco.\r.\rEste campo es obligatorio, Corrija el problema y repita el "
                                   "proceso"),
                    vbOKOnly | vbCritical, QStringLiteral("Advertencia"));
        return;
    }
    QString idDocEnt;
    // A false result may already have been explained by a message, but not when the type could not
    // be numbered, so log and message here cover each case.
    if (!fCrearEncTR(guia, idDocEnt, TipoDoc)) {
        RegistrarLog(QStringLiteral("No se pudo Crear Encabezado del Documento"));
        Ask::msgBox(QStringLiteral("No se puedo generar el Documento TE, Intente de nuevo"), vbOKOnly);
        return;
    }
    CrearLineas(Col(guia, "IdDocSal").toText(), idDocEnt, TipoDoc);
    // The entry is made at the container's destination; goods of a guide of another
    // workstation are there now, not where the guide is.
    if (TipoDoc == QStringLiteral("CO") && puesto.cLng() != Col(guia, "PtoDes").cLng())
        guiasOtroPuesto_ << QPair<QString, int>(Col(guia, "TipoDocumento").toText() + QStringLiteral(" # ") +
                                                    Col(guia, "NumeroDoc").toText(),
                                                int(puesto.cLng()));
}

// ED is used without a test: the way here leads from Trasladar through AvisarGuiasOtroPuesto, and
// Trasladar has returned long before if there is no connection.
QString cContenedor::NombrePuesto(int puesto) {
    ado::ConnectionPtr cn = ED->CN();
    return scripts::BD_ADO::BuscarValor(QStringLiteral("puestos"), QStringLiteral("IdPuesto"), QString::number(puesto),
                                        QStringLiteral("Nombre"), QStringLiteral("'"), Variant(QString::number(puesto)), &cn);
}

// Builds one text for log and screen, with a line per guide naming the workstation its goods
// should go on to. With no such guides it does nothing, so an ordinary run ends without this
// notice.
void cContenedor::AvisarGuiasOtroPuesto(int destino) {
    if (guiasOtroPuesto_.isEmpty()) return;
    QString texto = QStringLiteral("La mercancía de las siguientes guías entró en el puesto destino del contenedor, << ") +
                    NombrePuesto(destino) + QStringLiteral(" >>, y debe trasladarse al puesto de su guía:");
    for (const auto& [guia, puesto] : guiasOtroPuesto_)
        texto += kCrLf + guia + QStringLiteral(": ") + NombrePuesto(puesto);
    RegistrarLog(QStringLiteral(" "));
    RegistrarLog(texto);
    Ask::msgBox(texto, vbInformation, QStringLiteral("Puesto destino"));
    guiasOtroPuesto_.clear();
}

// Lines of a cost-bearing entry whose landed expense is no longer their EM line's: an expense
// booked after the entry was made.
bool cContenedor::GastoDesactualizado(const QString& idDocEnt, const QString& idDocSal) {
    // The inner joins leave out lines without an EM line, whose expense was worked out from the
    // volume and has nothing to be compared with. NULL counts as 0 on both sides: 3.00 against
    // 3.50 is outdated, NULL against 0 is not.
    auto rs = ED->OpenRS(QStringLiteral("SELECT COUNT(*) FROM itemsentradas e JOIN itemssalidas s ON s.IdSalida = e.IdSal "
                                        "JOIN itemsentradas em ON em.IdEntrada = s.IdEnt WHERE e.DocRelacionado = ") +
                         Lit(idDocEnt) + QStringLiteral(" AND s.DocRelacionado = ") + Lit(idDocSal) +
                         QStringLiteral(" AND IFNULL(e.CostoFL, 0) <> IFNULL(em.CostoFL, 0)"));
    // A query that could not be read counts as up to date, so no cost is undone on the strength of
    // a failed check.
    return rs && !rs->isEOF() && rs->Fields()[0].Value().cLng() > 0;
}

// Brings the entry's landed expense up to its EM lines'. Quantities do not change, so an
// approved entry takes it too; an entry that already weighed its cost has that weighing taken
// out of the averages and is weighed again with the new expense, once.
void cContenedor::ActualizarGasto(const QString& idDocEnt, const QString& idDocSal) {
    const QString ent = Lit(idDocEnt);
    // Prepared once for two uses: on its own when the entry has not weighed its cost, or inside
    // the transaction after the old weighing has been undone.
    const QString gasto = QStringLiteral("UPDATE itemsentradas e JOIN itemssalidas s ON s.IdSalida = e.IdSal JOIN itemsentradas em ON "
                                         "em.IdEntrada = s.IdEnt SET e.CostoFL = em.CostoFL WHERE e.DocRelacionado = ") +
                          ent + QStringLiteral(" AND s.DocRelacionado = ") + Lit(idDocSal);
    // MesFecha is written as two digits of year and two of month, the form it is compared in with
    // the session's month: a date in March 2024 gives 2403. Costeadas counts the lines that have
    // already affected the cost.
    auto doc = ED->OpenRS(QStringLiteral("SELECT d.TipoDocumento, d.NumeroDoc, DATE_FORMAT(d.Fecha, '%y%m') MesFecha, "
                                         "IFNULL(d.OrigenCompra, '') Origen, (SELECT COUNT(*) FROM itemsentradas i WHERE "
                                         "i.DocRelacionado = d.IdDocEnt AND i.AfectoCosto <> 0) Costeadas "
                                         "FROM documentosentrada d WHERE d.IdDocEnt = ") +
                          ent);
    if (!doc || doc->isEOF()) {
        RegistrarLog(QStringLiteral("Ocurrio un Error bucando Documentos de Entrada"));
        return;
    }
    const QString nombre = Col(doc, "TipoDocumento").toText() + QStringLiteral(" # ") + Col(doc, "NumeroDoc").toText();
    const QString noSe = QStringLiteral("No se pudo actualizar el gasto de ") + nombre;
    // With no line weighed there is nothing in the averages to take out, so the single update is
    // enough and needs no transaction of its own.
    if (Col(doc, "Costeadas").cLng() == 0) {
        RegistrarLog(ED->ExecuteSQL(gasto) ? QStringLiteral("Actualizando el gasto de los Items de Entradas") : noSe);
        return;
    }
    // A weighing of a month other than the session's is not undone from here.
    if (Col(doc, "MesFecha").toText() != Sesion().mesACT) {
        RegistrarLog(nombre + QStringLiteral(" ya ponderó costos en otro mes: su gasto no se actualizó. Cambie la fecha de sesión "
                                             "al mes del documento y genere de nuevo"));
        return;
    }
    // Carries all that the costing needs to know about the entry and the session, and is filled
    // completely before the Costeo object is made from it.
    documents::HostCosteo h;
    h.ED = ED;
    h.IdRS = idDocEnt;
    h.TipoDoc = Col(doc, "TipoDocumento").toText();
    dbaccess::TsrFuente fuente;
    fuente.ED = ED;
    fuente.setID(h.TipoDoc);
    h.ManejaIVA = fuente.ManejaIVA();
    h.MesSesion = Sesion().mesACT;
    h.Regimen = Sesion().regimen.toUpper();
    h.TipoEmpresa = Sesion().tipoEmpresa.toUpper();
    h.Depuracion = Sesion().modoDepuracion;
    h.Caption = QStringLiteral("Contenedores");
    // Reads the header afresh on each call, so the costing sees what is stored at that moment. An
    // unreadable header or an unknown column gives the default passed in. The key is captured by
    // value, the container by pointer.
    h.Field = [this, ent](const QString& campo, const Variant& def) -> Variant {
        auto rs = ED->OpenRS(QStringLiteral("SELECT * FROM documentosentrada WHERE IdDocEnt = ") + ent);
        if (!rs || rs->isEOF() || !rs->Fields().contains(campo)) return def;
        return rs->Fields()[campo].Value();
    };
    // The run already stands for the user's decision to cost the container again.
    h.Confirmado = true;
    documents::Costeo costeo(h);
    // Undoing the old weighing and storing the new expense belong together: if one were kept
    // without the other, averages and lines would contradict each other.
    if (!ED->BEGIN()) {
        RegistrarLog(noSe);
        return;
    }
    // The order matters and the first failure stops the rest: the old weighing is undone while the
    // lines still carry the expense they had, then the new expense is stored, then both are
    // committed.
    if (!costeo.RevertirCosteo(idDocEnt) || !ED->ExecuteSQL(gasto) || !ED->COMMIT()) {
        // The rollback is tied to a transaction that is still open, as a failed step may have left
        // none.
        if (ED->TransaccionIniciada()) ED->ROLLBACK();
        RegistrarLog(noSe);
        return;
    }
    QString id = idDocEnt;
    const QString origen = Col(doc, "Origen").toText().trimmed().toUpper();
    // Comes after the commit, so a failure here does not bring back the old expense: the entry
    // keeps the new one without a weighing, and the log tells the user to do it by hand. A blank
    // origin is weighed as IMP.
    if (costeo.PonderarCostos(id, origen.isEmpty() ? QStringLiteral("IMP") : origen))
        RegistrarLog(nombre + QStringLiteral(": su gasto se actualizó y ponderó costos de nuevo"));
    else
        RegistrarLog(nombre + QStringLiteral(": su gasto se actualizó pero quedó sin ponderar costos; pondérelos desde su ventana"));
}

// Takes its rows from a stored view and writes them only into an entry that has no lines yet. CO
// rows are converted and added one at a time; other types are copied in bulk. A failed counter or
// total throws, which leaves it to the loop in Trasladar to log the guide.
void cContenedor::CrearLineas(const QString& idDocSal, const QString& idDocEnt, const QString& TipoDoc) {
    RegistrarLog(QStringLiteral("Creando Items de Entradas"));
    const QString vista = QStringLiteral("07ItemsSalSB_TR");
    auto& vistas = dataforms::VistasAPP();
    vistas.setEntornoDatos(ED);
    auto v = vistas.IdSql(vista, QStringLiteral("VISTA"));
    ado::RecordsetPtr filas;
    if (v) {
        // A parameter that the view does not have is passed over without an error, so a renamed
        // one would go unnoticed here.
        auto fijar = [&v](const QString& nombre, const QString& valor) {
            if (TsrParametro* p = v->ObtenerParametro(nombre)) p->setValor(Variant(valor));
        };
        fijar(QStringLiteral("Conte"), idConte_);
        fijar(QStringLiteral("IdDocSal"), idDocSal);
        fijar(QStringLiteral("IdDocEnt"), idDocEnt);
        // The rows stay null if the view is not found, its statement cannot be made or is empty,
        // or the query fails; the one test below answers for all of these.
        if (vistas.GenerarSQL(v) && !v->StrSQL.isEmpty()) filas = ED->OpenRS(v->StrSQL);
    }
    if (!filas) {
        const QString texto = QStringLiteral("Ocurrio un error Obteniendo Items de Saliadas << 07ItemsSalSB_TR >>");
        RegistrarLog(texto);
        Ask::msgBox(texto, vbOKOnly | vbInformation);
        return;
    }
    if (!filas->isEOF()) {
        const bool co = TipoDoc == QStringLiteral("CO");
        // The CO branch writes through this recordset, so each field it sets has to be in this
        // list. The other branch uses it just to see whether the entry has lines.
        const QString columnas =
            co ? QStringLiteral("select codproducto, cant, undemp, valorunit, costofl, costous, m1, m2, m3, cantcajas, pesokg, idsal, "
                                "orden, identrada, docrelacionado from itemsentradas ")
               : QStringLiteral("select codproducto, cant, undemp, costous, m1, m2, m3, pesokg, idsal, orden, identrada, "
                                "docrelacionado from itemsentradas ");
        auto lineas = ED->OpenRS(columnas + QStringLiteral("where ((docrelacionado) = ") + Lit(idDocEnt) +
                                     QStringLiteral(") order by orden;"),
                                 ado::adLockOptimistic, ado::adOpenDynamic);
        if (!lineas) {
            Ask::msgBox(QStringLiteral("Ocurrio un error Obteniendo items de Entradas, el proceso se cancelara"), vbOKOnly);
            return;
        }
        if (!lineas->isEOF()) {
            Ask::msgBox(QStringLiteral("Hay una inconsistencia, Consulte a Soporte Tecnico"), vbOKOnly);
        } else {
            // The lines' order numbers are taken together: one counter statement per entry. The
            // entry is summed once when its lines are in, not again on every line.
            const int cuantas = int(filas->RecordCount());
            const int ultimo = ED->TablaConsec(QStringLiteral("itemsentradas"), cuantas);
            if (ultimo == 0) throw VbError(5, QStringLiteral("No se pudo obtener el consecutivo de [itemsentradas]"));
            // The counter returns the last number of the block, and the loops add one before use.
            // For 3 lines and a last number of 120 the start is 117, and the lines get 118, 119
            // and 120.
            int orden = ultimo - cuantas;
            // Set up before the first line is written and finished by Terminar after the last one,
            // so it has to live across both branches.
            TotalesDiferidos totales(*ED);
            totales.Entrada(idDocEnt);
            if (co) {
                for (filas->MoveFirst(); !filas->isEOF(); filas->MoveNext()) {
                    ++orden;
                    const Variant cant = Col(filas, "Cant"), und = Col(filas, "UndEmp");
                    lineas->AddNew();
                    auto f = [&lineas](const char* c, const Variant& valor) { lineas->Fields()[QString::fromLatin1(c)].setValue(valor); };
                    f("CodProducto", Col(filas, "codproducto"));
                    f("UndEmp", und);
                    // Boxes times units per box, as in the comparison and repair of
                    // RevisarTraslado: 10 boxes of 12 are stored as 120 with CantCajas 10. A
                    // different rule here would make a new entry look wrong on the next run.
                    f("Cant", Variant::multiply(cant, und));
                    f("CantCajas", cant);
                    f("ValorUnit", Variant::multiply(Col(filas, "CostoUS"), Col(filas, "TasaCambio")));
                    const Variant gasto = Col(filas, "Gasto");
                    // A line without an expense does not stop the entry: the user is told which
                    // product it is, and 0 is stored.
                    if (gasto.isNull() || gasto.isEmpty()) {
                        Ask::msgBox(QStringLiteral("EL Articulo ") + Col(filas, "codproducto").toText() +
                                        QStringLiteral(" No tiene Gasto"),
                                    vbOKOnly);
                        f("CostoFL", Variant(0));
                    } else {
                        // The landed expense of the EM line the guide came from, as a repaired
                        // line gets it: the entries carry what the container's expenses were.
                        f("CostoFL", Variant(gasto.cCur()));
                    }
                    f("CostoUS", Col(filas, "CostoUS"));
                    f("M1", Col(filas, "M1"));
                    f("M2", Col(filas, "M2"));
                    f("M3", Col(filas, "M3"));
                    f("PesoKg", Col(filas, "PesoKg"));
                    // The key by which later runs find this line's counterpart in the guide;
                    // without it the line could be neither compared nor updated.
                    f("IdSal", Col(filas, "IdSalida"));
                    f("Orden", Variant(orden));
                    // The line's key is the entry's key, a hyphen and the order number, for
                    // instance the entry's key followed by -118. It is unique as long as order
                    // numbers are not repeated within an entry.
                    f("IdEntrada", Variant(idDocEnt + QStringLiteral("-") + QString::number(orden)));
                    f("DocRelacionado", Variant(idDocEnt));
                    lineas->Update();
                }
            } else {
                // The guide's values as they are, in statements of many rows: a statement per
                // line cost several times the copy itself. A missing value takes the column's
                // default, as a line written field by field does.
                auto valor = [](const Variant& v, bool texto) {
                    if (v.isNull() || v.isEmpty()) return QStringLiteral("DEFAULT");
                    return texto ? Lit(v.toText()) : NumeroSQL(v);
                };
                // Limits the length of one statement: 1200 rows go out as 500, 500 and 200.
                constexpr int kPorSentencia = 500;
                QStringList valores;
                auto enviar = [&] {
                    // The closing call finds nothing left when the row count is an exact multiple
                    // of the limit, and an INSERT without rows would be a syntax error.
                    if (valores.isEmpty()) return;
                    ED->CN()->Execute(QStringLiteral("INSERT INTO itemsentradas (CodProducto, UndEmp, Cant, CostoUS, M1, M2, M3, "
                                                     "PesoKg, IdSal, Orden, IdEntrada, DocRelacionado) VALUES ") +
                                      valores.join(QStringLiteral(", ")));
                    // Emptied after sending, or the next statement would insert the same rows a
                    // second time.
                    valores.clear();
                };
                for (filas->MoveFirst(); !filas->isEOF(); filas->MoveNext()) {
                    ++orden;
                    // The twelve values stand in the order of the column list in enviar, so a
                    // change in one must be made in the other. Product and guide line key are
                    // quoted as text, the measures go in as numbers, and Cant is taken as it is,
                    // without multiplying by UndEmp.
                    valores << QLatin1Char('(') +
                                   QStringList{valor(Col(filas, "codproducto"), true), valor(Col(filas, "UndEmp"), false),
                                               valor(Col(filas, "Cant"), false), valor(Col(filas, "CostoUS"), false),
                                               valor(Col(filas, "M1"), false), valor(Col(filas, "M2"), false),
                                               valor(Col(filas, "M3"), false), valor(Col(filas, "PesoKg"), false),
                                               valor(Col(filas, "IdSalida"), true), QString::number(orden),
                                               Lit(idDocEnt + QStringLiteral("-") + QString::number(orden)), Lit(idDocEnt)}
                                       .join(QStringLiteral(", ")) +
                                   QLatin1Char(')');
                    if (valores.size() >= kPorSentencia) enviar();
                }
                // Sends the rest that did not fill a whole statement; for a short guide this is
                // the only one sent.
                enviar();
            }
            // Must follow the last insert, since the entry's total is made here from the lines
            // then present. A failure is thrown and not just shown, so the guide is not logged as
            // reprocessed.
            if (!totales.Terminar()) throw VbError(5, QStringLiteral("No se pudieron totalizar las Entradas"));
        }
    }
    RegistrarLog(QStringLiteral("Este documento se reproceso satisfactoriamente"));
}

}  // namespace telvar::containers
