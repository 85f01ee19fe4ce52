// The entry header made for one outgoing guide, and the check before an entry is reprocessed.
#include "cContenedor.h"
#include "FinLinea.h"

#include "Ask.h"
#include "DlgPersonal.h"
#include "FormatoNumeracion.h"
#include "GeneralBDDatos.h"
#include "GeneralPRG.h"
#include "GuardarDocumento.h"
#include "SesionPrg.h"
#include "SqlText.h"
#include "TsrADO.h"
#include "UnansweredQuestion.h"
#include "VbFormat.h"
#include "cScriptSQL.h"

namespace telvar::containers {

namespace {

// Writes the header of an incoming entry for a guide and decides whether an existing entry may be
// reprocessed. fCrearEncTR checks that the guide has lines, gathers its values and hands them to
// CrearEncabezadoTR, which takes a key, builds the statements and has the number assigned; the
// outcome comes back as a FalloEncabezado that fCrearEncTR turns into messages.
// RevisarDependencias stands apart from that path: it writes nothing and answers yes or no, with
// the reasons as text. Both rely on the session's values, and the debug switch there is read and
// also turned off along the way.
constexpr int kIntentosLlave = 10;

QString Lit(const QString& t) { return ado::sqlLiteral(t); }

}  // namespace

// IdDocEnt is filled as soon as the key exists, before anything is written, so after Escritura it
// holds the key of an entry that was not made. Callers must go by the returned value and not by a
// filled key.
FalloEncabezado CrearEncabezadoTR(dbaccess::TsrADO& ed, const EncabezadoTR& e, QString& IdDocEnt) {
    // A type that cannot be numbered stops before anything is written.
    const QString numero = GeneralBD::NuevoIdDocumento(e.tipo).trimmed();
    // The value is tested and then dropped: an empty text, "0" or "error" in whatever case ends
    // the call. The number stored in the header is put in later, through the {NUMDOC} mark.
    if (numero.isEmpty() || numero == QStringLiteral("0") || numero.compare(QStringLiteral("ERROR"), Qt::CaseInsensitive) == 0)
        return FalloEncabezado::Numero;

    int orden = 0;
    // A counter value of 0 means that none was obtained, and it is asked for again, ten times at
    // most. If the third call gives 4512 the loop ends there with orden = 4512; ten zeros end in
    // Llave.
    for (int i = 0; i < kIntentosLlave && orden == 0; ++i) orden = ed.TablaConsec(QStringLiteral("documentos"));
    if (orden == 0) return FalloEncabezado::Llave;
    const QString llave = dbaccess::FormatoNumeracion::IdRegistro(Sesion().prefijo, orden);
    IdDocEnt = llave;

    // The Orden column and its value hang on the same condition, ordenEntradas > 0, so names and
    // values stay equal in number: twelve without it, thirteen with it. A column added here needs
    // its value at the same position in the second half.
    const QString encabezado =
        QStringLiteral("INSERT INTO documentosentrada (TipoDocumento, NumeroDoc, Fecha,                               "
                       "CodTercero,      Mes,              Puesto,      IdDocEnt,      Sincronizado, DocumentoSal, "
                       "Contenedor, Transaccion, IdPeriodo") +
        (e.ordenEntradas > 0 ? QStringLiteral(", Orden) ") : QStringLiteral(") ")) + QStringLiteral("VALUES ('") + e.tipo +
        QStringLiteral("', {NUMDOC}, ") + Lit(GeneralPRG::FechaSQL(FechaSesion())) + QStringLiteral(", ") + Lit(e.tercero) +
        QStringLiteral(", ") + Lit(Sesion().mesACT) + QStringLiteral(", ") + QString::number(e.destino) + QStringLiteral(", ") +
        Lit(llave) + QStringLiteral(",  0, ") + Lit(e.idDocSal) + QStringLiteral(", ") + Lit(e.contenedor) +
        QStringLiteral(", NULL, ") + Lit(Sesion().periodo) +
        (e.ordenEntradas > 0 ? QStringLiteral(", ") + QString::number(e.ordenEntradas) : QString()) + QStringLiteral(");");
    // The debug switch is turned off for the whole session once this text has been shown, so in a
    // run over many guides just the first header appears. Code that needs the switch afterwards
    // has to read it before this call.
    if (Sesion().modoDepuracion) DlgPersonal::MostrarTexto(encabezado);
    Sesion().modoDepuracion = false;

    // Registry row, header and link are one unit: a failure leaves none of them.
    scripts::cScriptSQL vSQL;
    vSQL.Add(ed.SentenciaNuevoDoc(llave, QStringLiteral("documentosentrada"), orden, e.tercero));
    vSQL.Add(encabezado)->setParametros(QStringLiteral("NUMDOC|1"));
    // The link records the destination as the receiving workstation and the session's own as the
    // sending one. RevisarTraslado later compares the sending one with the guide's Puesto and
    // rewrites it when they differ.
    vSQL.Add(QStringLiteral("INSERT INTO traslados (IdDocEnt, IdDocSal, IdPuestoEnt, IdPuestoSal) VALUES (") + Lit(llave) +
             QStringLiteral(", ") + Lit(e.idDocSal) + QStringLiteral(", ") + QString::number(e.destino) + QStringLiteral(", ") +
             QString::number(Sesion().puesto) + QStringLiteral(");"));
    documents::GuardarDocumento numeracion(ed);
    // It starts as true so that a return from AsignarConsecutivo that leaves the flag alone counts
    // as a failed write and not as a finished one.
    bool cancelado = true;
    QString texto;
    numeracion.AsignarConsecutivo(vSQL, cancelado, e.tipo, e.destino, texto);
    return cancelado ? FalloEncabezado::Escritura : FalloEncabezado::Ninguno;
}

// Expects the guide row as Trasladar selects it: Tercero and PtoDes are names given in that query,
// not columns of the guide's table. A null connection or guide gives false with no message.
bool cContenedor::fCrearEncTR(const ado::RecordsetPtr& guia, QString& IdDocEnt, const QString& TipoDoc) {
    if (!ED || !guia) return false;
    // Read before crear runs, because CrearEncabezadoTR switches debug mode off; read afterwards
    // it would be false and the exception branch would be chosen wrongly.
    const bool debug = Sesion().modoDepuracion;
    auto crear = [&]() -> bool {
        const QString idDocSal = guia->Fields()[QStringLiteral("IdDocSal")].Value().toText();
        // Opened just to learn whether the guide has lines. A guide without them gets no header,
        // so no empty entry is left behind.
        auto lineas = ED->OpenRS(QStringLiteral("SELECT * FROM itemssalidas WHERE DocRelacionado = ") + Lit(idDocSal) +
                                 QStringLiteral(";"));
        if (!lineas) {
            Ask::msgBox(QStringLiteral("Ocurrio un mientras aobtenia Items de Salidas"), vbOKOnly);
            return false;
        }
        if (lineas->isEOF()) {
            Ask::msgBox(QStringLiteral("El Documento ") + idDocSal + QStringLiteral(" No tiene Items"), vbOKOnly);
            return false;
        }
        EncabezadoTR e;
        e.idDocSal = idDocSal;
        e.tercero = guia->Fields()[QStringLiteral("Tercero")].Value().toText();
        // Whatever is not "CO" in some mix of cases becomes "TR": "co" gives CO, an empty type
        // gives TR.
        e.tipo = TipoDoc.toUpper() == QStringLiteral("CO") ? QStringLiteral("CO") : QStringLiteral("TR");
        e.destino = guia->Fields()[QStringLiteral("PtoDes")].Value().cLng();
        e.contenedor = idConte_;
        switch (CrearEncabezadoTR(*ED, e, IdDocEnt)) {
            case FalloEncabezado::Ninguno: return true;
            // No message here, unlike the other two failures; CrearEntrada logs and reports
            // whenever this method returns false.
            case FalloEncabezado::Numero: return false;
            case FalloEncabezado::Llave:
                Ask::msgBox(QStringLiteral("No se pudo crear el Encabezado del Documento, \rConsulte a Soporte Tecnico"), vbOKOnly);
                return false;
            case FalloEncabezado::Escritura:
                Ask::msgBox(QStringLiteral("No se pudo crear un Documento de traslado") + kCrLf +
                                QStringLiteral("Consulte a Soporte tecnico"),
                            vbOKOnly | vbInformation, QStringLiteral("Creando Documento TR..."));
                return false;
        }
        return false;
    };
    // In debug mode an exception goes up to the caller with its own text, while otherwise it is
    // replaced by a fixed message and false.
    if (debug) return crear();
    try {
        return crear();
    } catch (const UnansweredQuestion&) {
        // Handlers are tried in order, so this one stands ahead of the general one: an unanswered
        // question has to reach the caller and must not end as an ordinary failure.
        throw;
    } catch (const std::exception&) {
        Ask::msgBox(QStringLiteral("Esta es una Pista para Depurar Errores"), vbOKOnly);
        return false;
    }
}

// True means that the entry may be reprocessed. Explicacion is emptied first and then collects one
// reason per line, and the final answer is simply whether it stayed empty. Without a connection
// the answer is false with no reason given.
bool cContenedor::RevisarDependencias(const QString& TipoDoc, const QString& IdDocEnt, QString& Explicacion) {
    Explicacion.clear();
    if (!ED) return false;
    auto agregar = [&Explicacion](const QString& razon) {
        Explicacion += (Explicacion.isEmpty() ? QString() : kCrLf) + razon;
    };
    // The left join keeps an entry that has no lines, and the IF expressions turn a NULL
    // Transaccion into '' and a NULL Aprobado into 0, so the tests below need no null handling.
    auto entrada = ED->OpenRS(
        QStringLiteral("SELECT de.IdDocEnt, de.TipoDocumento, de.NumeroDoc, de.Fecha, IF(ISNULL(de.Transaccion), '', "
                       "de.Transaccion)Transaccion, ") +
        kCrLf + QStringLiteral("       IF(ISNULL(de.Aprobado), 0, de.Aprobado)Aprobado, SUM(Cant*M1*M2*M3*VrCm)Total ") + kCrLf +
        QStringLiteral("FROM (documentosentrada de LEFT JOIN itemsentradas i ON de.IdDocEnt = i.DocRelacionado)   ") + kCrLf +
        QStringLiteral("WHERE de.IdDocEnt = ") + Lit(IdDocEnt) + QStringLiteral(" GROUP BY IdDocEnt "));
    if (!entrada) {
        Explicacion = QStringLiteral("No se pudo obtenere informacion de Dependencias. Consulte a Soporte Tecnico Ln 820");
        return false;
    }
    // No entry under this key means that nothing can depend on it, so reprocessing is allowed.
    if (entrada->isEOF()) return true;
    auto e = [&entrada](const char* c) { return entrada->Fields()[QString::fromLatin1(c)].Value(); };
    // The check goes on after this reason, so that the user learns of a blocking voucher in the
    // same pass.
    if (e("Aprobado").cDbl() != 0)
        agregar(QStringLiteral("El documento ") + e("TipoDocumento").toText() + QStringLiteral(": ") + e("NumeroDoc").toText() +
                QStringLiteral(" Ya esta Aprobado Si desea Reprocesarlo primero tendra que Desaprobarlo"));

    const QString transaccion = e("Transaccion").toText();
    // Vouchers are looked at for TR entries alone; a CO entry is judged by its approval only.
    if (TipoDoc.toUpper() == QStringLiteral("TR") && !transaccion.isEmpty()) {
        auto cuenta = ED->OpenRS(
            QStringLiteral("SELECT IdTransaccion, TipoComprobante, NumeroComp, IF(ISNULL(Aprobado), 0, Aprobado) Aprobado, "
                           "SUM(Debito)Debito, Tercero, c.Nombre Nombre, d.Asiento ") +
            kCrLf + QStringLiteral("FROM (transacciones t LEFT JOIN diario d ON t.IdTransaccion = d.CodTransaccion) ") + kCrLf +
            QStringLiteral("LEFT JOIN terceros c ON c.IdTercero = d.Tercero ") + kCrLf +
            QStringLiteral("WHERE Cuenta = '13050501' AND IdTransaccion = ") + Lit(transaccion) +
            QStringLiteral(" GROUP BY IdTransaccion"));
        // An unreadable voucher cannot be shown to be free: refuse, as for the entry.
        if (!cuenta) {
            agregar(QStringLiteral("No se pudo obtener informacion de la Cuenta de Cobro. Consulte a Soporte Tecnico"));
            return false;
        }
        if (!cuenta->isEOF()) {
            auto c = [&cuenta](const char* n) { return cuenta->Fields()[QString::fromLatin1(n)].Value(); };
            const QString monto = VbFormat::format(c("Debito"), QStringLiteral("Currency"));
            // An approved voucher is a fixed refusal. One not yet approved is put to the user, and
            // a yes adds no reason, so it does not count in the result.
            if (c("Aprobado").cDbl() != 0) {
                agregar(QStringLiteral("La ") + c("TipoComprobante").toText() + QStringLiteral(": ") + c("NumeroComp").toText() +
                        QStringLiteral(" Ya esta Aprobada. Es Necesario Desaprobarla para Poder Reprocesar este Documento"));
            } else if (Ask::msgBox(QStringLiteral("Ya existe la Cuenta de Cobro No. ") + c("NumeroComp").toText() +
                                       QStringLiteral(" Por Valor de ") + monto + QStringLiteral(" a nombre de ") +
                                       c("Nombre").toText() + kCrLf + QStringLiteral("¿Desea Ignorar esta Restriccion?"),
                                   vbYesNo, QStringLiteral("Buscando Dependencias")) != vbYes) {
                agregar(QStringLiteral("Ya existe una Cuenta de Cobro Por Valor de ") + monto + QStringLiteral(" a nombre de ") +
                        c("Nombre").toText());
            }
            // The GROUP BY makes the result empty when nothing was booked against this journal
            // line. Without it the aggregate would still return one row holding NULL, and the
            // warning below would show up for vouchers with no movements.
            auto cruces = ED->OpenRS(
                QStringLiteral("SELECT GROUP_CONCAT(TipoComprobante, ': ', NumeroComp)Mov FROM transacciones t JOIN diario d ON "
                               "IdTransaccion = CodTransaccion ") +
                kCrLf + QStringLiteral("WHERE Cuenta = '13050501' AND CruzarCon = ") + Lit(c("Asiento").toText()) +
                QStringLiteral(" GROUP BY CruzarCon"));
            if (!cruces) {
                if (Sesion().modoDepuracion) Ask::msgBox(QStringLiteral("Error de programacion Ln 859"), vbOKOnly);
            } else if (!cruces->isEOF()) {
                const QString aviso = QStringLiteral("Ademas esta Cuenta de Cobro ya ha tenido Movimientos, Si continua tendra "
                                                     "que corregir estos Abonos manualmente") +
                                      kCrLf + cruces->Fields()[QStringLiteral("Mov")].Value().toText();
                // A yes here lifts this warning only: reasons collected earlier stay in
                // Explicacion and still make the result false.
                if (Ask::msgBox(aviso + kCrLf + QStringLiteral("¿Desea Ignorar esta Restriccion?"), vbYesNo,
                                QStringLiteral("Buscando Dependencias")) != vbYes) {
                    Explicacion += aviso;
                    return false;
                }
            }
        }
    }
    return Explicacion.isEmpty();
}

}  // namespace telvar::containers
