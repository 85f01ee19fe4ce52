/*
 * Fills an exit document from the container guide it comes from. An exit without lines takes the
 * guide's available lines; one with lines goes through Reprocesar, which updates them and then
 * looks for those missing. Both paths copy guide rows into LineaGuia values and hand them to
 * Escribir, which inserts them in a single transaction on the window's connection. The questions
 * and the approval check come before either path, but the third-party update runs ahead of them
 * and stays even if the user declines.
 */
#include "AutoLlenadoGuia.h"

#include <QCoreApplication>

#include "AnfitrionDocumento.h"
#include "Ask.h"
#include "BD_ADO.h"
#include "DlgPersonal.h"
#include "GeneralPRG.h"
#include "NumeroSQL.h"
#include "SesionPrg.h"
#include "SqlText.h"
#include "StepRunner.h"
#include "TsrADO.h"
#include "TsrVistas.h"
#include "UnansweredQuestion.h"
#include "VbError.h"
#include "frmDocumentosES.h"

namespace telvar::documents::imports {

namespace {
const QString kVistaGuia = QStringLiteral("05_eb_sb_det");

// A NULL or no number cannot be written: the trap tells it.
QString Numero(const Variant& v) {
    const auto n = NumeroSQL(v);
    if (!n) throw VbError(94, QStringLiteral("Invalid use of Null"));
    return *n;
}
}  // namespace

// The values are positional and must keep the field order of the struct. Copying them out of the
// current row lets the callers collect lines while the recordset moves on.
AutoLlenadoGuia::LineaGuia AutoLlenadoGuia::LineaGuia::De(ado::Recordset& rs) {
    auto f = [&](const char* c) { return rs[QString::fromLatin1(c)].Value(); };
    return {f("codproducto"), f("Disp"), f("UndEmp"), f("M1"), f("M2"), f("M3"), f("PesoKg"), f("CostoUS"), f("Llave")};
}

// Disp goes in twice, as CantCajas and as Disp, so a new line takes all the boxes available. A
// NULL weight becomes 0, while a NULL in the other numeric fields throws. With document 80 and
// counter 12, Orden is 12 and IdSalida is '80-12'.
QString AutoLlenadoGuia::SentenciaLinea(const LineaGuia& l, const QString& idDoc, int n) {
    const QString disp = Numero(l.disp);
    return QStringLiteral("INSERT INTO itemssalidas (CodProducto, CantCajas, Disp, UndEmp, M1, M2, M3, PesoKg, CostoUS, "
                          "DocRelacionado, Orden, IdSalida, DesSinExis, IdEnt) VALUES (") +
           ado::sqlLiteral(l.producto.toText()) + u',' + disp + u',' + disp + u',' + Numero(l.undEmp) + u',' + Numero(l.m1) +
           u',' + Numero(l.m2) + u',' + Numero(l.m3) + u',' + (l.pesoKg.isNull() ? QStringLiteral("0") : Numero(l.pesoKg)) +
           u',' + Numero(l.costoUS) + u',' + ado::sqlLiteral(idDoc) + u',' + QString::number(n) + u',' +
           ado::sqlLiteral(idDoc + u'-' + QString::number(n)) + QStringLiteral(",0,") + ado::sqlLiteral(l.llave.toText()) +
           QStringLiteral(");");
}

void AutoLlenadoGuia::cmdAutoLlenar_Click() {
    dbaccess::TsrADO* ed = host_.EntornoDatos();
    const auto rs = host_.ConjuntoDatos();
    if (!ed || !rs || rs->RecordCount() <= 0) return;
    const Variant origen = host_.Field(QStringLiteral("DocumentoOrigen"), Variant::null());
    if (origen.isNull() || origen.toText().trimmed().isEmpty()) {
        Ask::msgBox(QStringLiteral("Debe escoger el DocumentoOrigen Primero"));
        return;
    }
    const QString guia = origen.toText(), idDoc = host_.IdRS().toText();

    // The guide's second third party goes to every exit made from it, asked or not.
    QString sql = QStringLiteral("UPDATE documentossalida, documentosentrada SET documentossalida.Tercero2 = "
                                 "documentosentrada.Tercero2 WHERE documentossalida.Documentoorigen = documentosentrada.IdDocEnt "
                                 "AND documentosentrada.IdDocEnt = ") +
                  ado::sqlLiteral(guia) + u';';
    int cuantos = 0;
    // A failed update is passed over without a message and does not stop the fill; the status line
    // appears on success alone.
    if (ed->ExecuteSQL(sql, cuantos)) GeneralPRG::AvisoEstado(QStringLiteral("Se Actualizaron %1 Registros").arg(cuantos));

    if (Ask::msgBox(QStringLiteral("Esta seguro que desea Autollenar el documento? "), vbYesNo) != vbYes) return;
    // Whether the exit already has lines decides between a first fill and Reprocesar, and adds a
    // second question in the latter case.
    const auto lineas = host_.cr2();
    const bool tieneLineas = lineas && lineas->RecordCount() > 0;
    if (tieneLineas && Ask::msgBox(QStringLiteral("El Documento Actual tiene Items. \r¿Desea Actualizar Datos?"), vbYesNo,
                                   QStringLiteral("Reprocesar Autollenado")) != vbYes)
        return;
    // An approved exit is never filled, first fill included.
    const QString aprobado = scripts::BD_ADO::BuscarValor(QStringLiteral("documentossalida"), QStringLiteral("IdDocSal"), idDoc,
                                                 QStringLiteral("Aprobado"), QStringLiteral("'"), Variant(0));
    // Anything but "0" or blank counts as approved, so "1" and "-1" both stop the run. The check
    // stands before the branch so that it covers both paths.
    if (aprobado.trimmed() != QStringLiteral("0") && !aprobado.trimmed().isEmpty()) {
        Ask::msgBox(QStringLiteral("Este documento ya fue Aprobado. No se puede Autollenar"), vbInformation,
                    QStringLiteral("Soporte Tecnico - TelvarSQL"));
        return;
    }
    if (tieneLineas) {
        Reprocesar(guia, idDoc);
        return;
    }
    const auto disponibles = LineasDisponibles(guia, QStringLiteral("Ocurrio un error accediendo a la vista << 05_eb_sb_det >>"));
    // The failure message was already shown by LineasDisponibles.
    if (!disponibles) return;
    if (disponibles->RecordCount() <= 0) {
        Ask::msgBox(QStringLiteral("No hay Mcia Disponible..."));
        return;
    }
    QList<LineaGuia> nuevas;
    for (disponibles->MoveFirst(); !disponibles->isEOF(); disponibles->MoveNext()) nuevas << LineaGuia::De(*disponibles);
    if (Escribir(nuevas, idDoc)) host_.Enlazar();
}

// A row qualifies when either Disp or DispF is above zero. The order by Orden is the order in
// which a first fill takes its counters. An empty mensajeFallo keeps a failure silent; the caller
// then has just the null result to go by.
ado::RecordsetPtr AutoLlenadoGuia::LineasDisponibles(const QString& guia, const QString& mensajeFallo) {
    const auto rs = host_.EntornoDatos()->OpenRS(QStringLiteral("SELECT * FROM ") + kVistaGuia + QStringLiteral(" WHERE IdEB = ") +
                                                     ado::sqlLiteral(guia) +
                                                     QStringLiteral(" AND (Disp > 0 OR DispF > 0) ORDER BY Orden;"),
                                                 ado::adLockReadOnly, ado::adOpenStatic);
    if (!rs && !mensajeFallo.isEmpty()) Ask::msgBox(mensajeFallo);
    return rs;
}

// Works in two stages: an update of the lines the exit has, then the insertion of those it lacks.
// A failure in the first is told but does not prevent the second. The update runs outside the
// transaction that Escribir opens for the new lines.
void AutoLlenadoGuia::Reprocesar(const QString& guia, const QString& idDoc) {
    dbaccess::TsrADO* ed = host_.EntornoDatos();
    dataforms::TsrVistas& vistas = dataforms::VistasAPP();
    // The views run on the window's connection, whatever window used the registry last.
    vistas.setEntornoDatos(ed);
    dataforms::TsrVistaPtr v = vistas.IdSql(QStringLiteral("07ActualizarSB"), QStringLiteral("VISTA"));
    if (v) v->setParametro(QStringLiteral("GuiaRec = ") + guia);
    // This view is not opened: GenerarSQL leaves in StrSQL a statement that modifies rows, and
    // ExecuteSQL runs it and counts them.
    if (!v || !vistas.GenerarSQL(v)) {
        Ask::msgBox(QStringLiteral("Hay un error en la definición de la VISTA 01_ActualizarSB"), vbInformation);
    } else {
        QString sql = v->StrSQL;
        int cuantos = 0;
        if (ed->ExecuteSQL(sql, cuantos)) {
            Ask::msgBox(QStringLiteral("Se Actualizaron %1 Registros").arg(cuantos));
            host_.Enlazar();
        } else {
            DlgPersonal::MensajePersonal(
                QStringLiteral("Error en la SentenciaSQL"),
                QStringLiteral("Ocurriò el siguiente error: \r\n") + ed->LastErrorDesc() +
                    QStringLiteral("\r\n\r\npara ver la Sentencia SQL que provoco el Error haga Click Sobre el Logo. Luego puede "
                                   "copiarla al portapapeles y enviarla a ") +
                    Soporte(),
                QStringLiteral("Aceptar"), 0, 0, 7000, 0, QStringLiteral("Sentencia: ") + sql);
        }
    }

    vistas.setEntornoDatos(ed);
    dataforms::TsrVistaPtr a = vistas.IdSql(QStringLiteral("07ActualizarASB"), QStringLiteral("VISTA"));
    if (a) a->setParametro(QStringLiteral("GuiaRec = ") + guia);
    // Unlike the first view, this one returns rows, one for each guide line to add, identified by
    // IdEntrada.
    if (!a || !vistas.ABRIR(a) || !a->DataSet1()) {
        Ask::msgBox(QStringLiteral("Hay un error en la definición de la VISTA 07ActualizarASB"), vbInformation);
        return;
    }
    const auto faltan = a->DataSet1();
    if (faltan->RecordCount() <= 0) return;
    const auto disponibles =
        LineasDisponibles(guia, QStringLiteral("Ocurrio un error consultando la vista << 05_eb_sb_det >>"));
    if (!disponibles || disponibles->RecordCount() <= 0) return;
    QList<LineaGuia> nuevas;
    // Matches IdEntrada against the guide's Llave and takes the first hit. If 7 and 3 are missing
    // and the guide lists 1, 3, 7, the result is 7, 3: the order of the missing rows wins. A key
    // that is not among the available lines is left out without a message.
    for (faltan->MoveFirst(); !faltan->isEOF(); faltan->MoveNext()) {
        const QString llave = (*faltan)[QStringLiteral("IdEntrada")].Value().toText();
        // Each key is looked for from the first guide line: the view's order need not follow the guide's.
        for (disponibles->MoveFirst(); !disponibles->isEOF(); disponibles->MoveNext())
            if ((*disponibles)[QStringLiteral("Llave")].Value().toText() == llave) {
                nuevas << LineaGuia::De(*disponibles);
                break;
            }
    }
    // The lines added show with the window's next refresh.
    Escribir(nuevas, idDoc);
}

bool AutoLlenadoGuia::Escribir(const QList<LineaGuia>& lineas, const QString& idDoc) {
    // Nothing to write counts as success, and no transaction is opened.
    if (lineas.isEmpty()) return true;
    dbaccess::TsrADO* ed = host_.EntornoDatos();
    StepRunner run(Sesion().modoDepuracion);
    run.setTitle(QStringLiteral("Error Inesperado [Sub CmdPru_Click]"));
    run.setRollback([ed] {
        if (ed->TransaccionIniciada()) ed->ROLLBACK();
    });
    // Set after the commit and nowhere else. A failed insert leaves the step by a plain return, so
    // the step's own result would not tell that case from a complete fill.
    bool escrito = false;
    run.step(
        QStringLiteral("Autollenar"),
        [&] {
            if (ed->TransaccionIniciada()) ed->ROLLBACK();  // a retried fill starts over
            // A false result is turned into a VbError so that the runner handles it like any other
            // failure of the step.
            if (!ed->BEGIN()) throw VbError(ed->LastErrorNumber(), ed->LastErrorDesc());
            for (const LineaGuia& l : lineas) {
                // Lets the window repaint during a long fill while holding back clicks and keys,
                // so the button cannot start a second fill inside this transaction.
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                const int n = ed->TablaConsec(QStringLiteral("itemssalidas"));
                // A NULL number throws here, after earlier lines may have been inserted; the
                // runner's rollback handler is there for that case.
                const QString sql = SentenciaLinea(l, idDoc, n);
                if (Sesion().modoDepuracion) DlgPersonal::MostrarTexto(sql);
                if (!ed->ExecuteSQL(sql)) {
                    // The error text is kept before the rollback, which is another call on the
                    // same connection. Rolling back ahead of the message avoids holding the
                    // transaction open while the user reads it.
                    const QString error = ed->LastErrorDesc();
                    ed->ROLLBACK();
                    Ask::msgBox(QStringLiteral("Ocurrio un error Autollenando el producto [") + l.producto.toText() +
                                QStringLiteral("]: ") + error + QStringLiteral("\r\nNo se agrego ningun item, consulte a ") +
                                Soporte() + QStringLiteral("  "));
                    return;
                }
            }
            if (!ed->COMMIT()) throw VbError(ed->LastErrorNumber(), ed->LastErrorDesc());
            escrito = true;
        },
        StepRunner::Ignorable::No);
    return escrito;
}

}  // namespace telvar::documents::imports
