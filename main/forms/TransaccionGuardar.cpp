/*
 * Runs the engine's list of statements as one transaction, with voucher numbers drawn inside it
 * and the header's registry row written first. AntesDeInsertar leaves a pending id and registry
 * statement that the next Guardando consumes, so the two calls belong together and in that order.
 * A failure on the way rolls back before the user is told; a commit whose answer is lost is
 * settled by asking the server through a second connection. ConfirmarGuardado,
 * GuardarComoSentencia and FallarGuardado give the same endings to saves that do not go through
 * the class.
 */
#include "TransaccionGuardar.h"

#include <QGuiApplication>
#include <utility>

#include "Ask.h"
#include "DlgPersonal.h"
#include "FormatoNumeracion.h"
#include "NumeracionGuardado.h"
#include "SesionPrg.h"
#include "SqlText.h"
#include "TsrADO.h"
#include "TsrFuente.h"

namespace telvar::forms {

namespace {
const QString kTituloNumeracion = QStringLiteral("Configuración de Comprobantes");
const QString kSinComprobante = QStringLiteral("No se ha definido un Comprobante Válido para este documento");

// Takes one level off the stack of override cursors, so the message box that follows is not shown
// under a wait cursor. The instance test covers runs without a GUI application.
void CursorNormal() {
    if (QGuiApplication::instance() && QGuiApplication::overrideCursor()) QGuiApplication::restoreOverrideCursor();
}
}  // namespace

TransaccionGuardar::TransaccionGuardar(TipoVentana ventana, dbaccess::TsrADO& ed) : ventana_(ventana), ed_(ed) {
    caja = Sesion().caja;
    sucursal = Sesion().sucursal;
    prefijo = Sesion().prefijo;
}

TransaccionGuardar::~TransaccionGuardar() = default;

// The id is drawn (and committed) before the save, so two windows never get the same one; its
// registry row waits for the save's transaction, so a failed save leaves a gap in the ids but
// never a registry row without its document.
bool TransaccionGuardar::AntesDeInsertar(const QString& tablaPri, QString& id) {
    id.clear();
    idPendiente_.clear();
    registroPendiente_.clear();
    // True with an empty id: the caller then leaves the engine's key and the Documento field as
    // they are.
    if (tablaPri.toUpper() == QStringLiteral("CONTENEDORES")) return true;
    const int orden = ed_.TablaConsec(QStringLiteral("documentos"));
    if (orden == 0) return false;
    id = dbaccess::FormatoNumeracion::IdRegistro(prefijo, orden);
    idPendiente_ = id;
    registroPendiente_ = ed_.SentenciaNuevoDoc(id, tablaPri, orden);
    return true;
}

bool TransaccionGuardar::Guardando(scripts::cScriptSQL& vSQL, bool EsNuevo, dbaccess::TsrFuente*& FNTD) {
    ultimoNumero_.clear();
    // A registry row belongs to the one save that follows its AntesDeInsertar.
    const QString registro = std::exchange(registroPendiente_, QString());
    // Both pending values are taken out before the first possible return, so a save that stops
    // early cannot pass its registry row on to a later one.
    const QString idRegistro = std::exchange(idPendiente_, QString());
    const bool detalles = ventana_ == TipoVentana::MaestroDetalles;
    // An empty list is a successful save for the master and quick windows. The master-detail
    // window goes on, since a registry row may still have to be written.
    if (!detalles && vSQL.Count() == 0) return true;

    const bool numera = detalles && EsNuevo;
    if (numera && fuente) {
        FNTD = fuente;
        QString mensaje;
        // Checked once before BEGIN, so a document type without a usable configuration is reported
        // with no transaction open.
        if (!FNTD->ConfigConsec(caja, sucursal, &mensaje)) {
            Ask::msgBox(mensaje, vbInformation, kTituloNumeracion);
            return false;
        }
    }

    if (!ed_.BEGIN()) return false;
    if (!registro.isEmpty()) {
        QString texto = registro;
        int ra = 0;
        QString tipo;
        if (!ed_.ExecuteSQL(texto, ra, tipo)) return Fallar(texto);
    }
    // Every "NUMCOM" takes a new number inside the transaction; "NUMERO" repeats the last one.
    NumeracionGuardado numeracion(QStringLiteral("NUMCOM"), [&](QString& mensaje) -> QString {
        if (!FNTD) {
            mensaje = kSinComprobante;
            return QString();
        }
        // The configuration is read again inside the transaction, just before the number is drawn
        // from it.
        if (!FNTD->ConfigConsec(caja, sucursal, &mensaje)) return QString();
        const int idCaja = FNTD->ManejaResoluciones() ? caja : -1;
        mensaje.clear();
        const QString numero = ed_.NuevoComprobante(*FNTD, sucursal, idCaja, &mensaje);
        // An empty text and the word "Error" in either case both count as a failed draw; an empty
        // return makes Numerar fail, and the save is rolled back.
        if (!numero.isEmpty() && numero.compare(QStringLiteral("Error"), Qt::CaseInsensitive) != 0) return numero;
        if (mensaje.isEmpty())
            mensaje = QStringLiteral("No se pudo tomar un número para el comprobante [") + FNTD->ID() + QStringLiteral("]");
        if (!ed_.LastErrorDesc().isEmpty()) mensaje += QStringLiteral("\r\n") + ed_.LastErrorDesc();
        return QString();
    });
    for (const auto& item : vSQL) {
        QString texto = item->Sentencia;
        if (numera) {
            QString mensaje;
            const auto numerada = numeracion.Numerar(texto, item->Parametros(), mensaje);
            if (!numerada) return FallarNumeracion(mensaje);
            texto = *numerada;
            // Updated after each statement, so once the loop ends it holds the last number drawn
            // even if later statements drew none.
            ultimoNumero_ = numeracion.Ultimo();
        }
        int ra = 0;
        QString tipo;
        if (!ed_.ExecuteSQL(texto, ra, tipo)) return Fallar(texto);
    }
    AntesDeConfirmar();
    return ConfirmarGuardado(ed_, idRegistro, comprobarGuardado);
}

namespace {

// Whether the save is on the server, asked on a reopened connection: a new header's registry
// row, else the caller's own check.
std::function<std::optional<bool>(dbaccess::TsrADO&)> Comprobador(
    const QString& idRegistro, const std::function<std::optional<bool>(dbaccess::TsrADO&)>& comprobar) {
    // Captures by value: the id and the caller's check are copied, so the function stays valid
    // after the arguments are gone.
    return [=](dbaccess::TsrADO& otra) -> std::optional<bool> {
        if (idRegistro.isEmpty()) return comprobar ? comprobar(otra) : std::nullopt;
        const QString n = otra.ObtenerDato(QStringLiteral("documentos"), QStringLiteral("IdDocumento"), idRegistro,
                                           QStringLiteral("COUNT(*)"), QStringLiteral("'"), QStringLiteral("0"));
        // A failed count says nothing about the save, so the answer is "unknown" and not "absent".
        // A count of "1" gives true and "0" gives false.
        if (n.toUpper() == QStringLiteral("ERROR")) return std::nullopt;
        return n.toInt() > 0;
    };
}

// A commit whose answer was lost: the user is told what the server holds.
bool AvisarPerdida(const dbaccess::TsrADO::Confirmacion& fin) {
    CursorNormal();
    const QString inicio = QStringLiteral("Se perdió la conexión con el servidor mientras se confirmaba la transacción (") +
                           fin.error + QStringLiteral(").\r\n\r\n");
    if (fin.guardado) {
        Ask::msgBox(inicio + QStringLiteral("El registro quedó guardado."), vbInformation,
                    QStringLiteral("Error Guardando Regsitro"));
        return true;
    }
    Ask::msgBox(inicio + (fin.comprobada
                              ? QStringLiteral("El registro no se guardó.")
                              : QStringLiteral("No se pudo comprobar si el registro quedó guardado; consúltelo antes "
                                               "de guardarlo otra vez.")),
                vbExclamation, QStringLiteral("Error Guardando Regsitro"));
    return false;
}

}  // namespace

bool ConfirmarGuardado(dbaccess::TsrADO& ed, const QString& idRegistro,
                       const std::function<std::optional<bool>(dbaccess::TsrADO&)>& comprobar) {
    // Without a lost connection the result is the plain outcome of the COMMIT and no message is
    // shown here.
    const auto fin = ed.COMMITComprobado(Comprobador(idRegistro, comprobar));
    return fin.perdida ? AvisarPerdida(fin) : fin.guardado;
}

std::optional<bool> GuardarComoSentencia(dbaccess::TsrADO& ed, const QString& sql, const QString& idRegistro,
                                         std::shared_ptr<ado::Recordset>& filas, const QList<ado::ParamValue>& valores) {
    // Three results: true when the server holds the save, false when the connection was lost and
    // the user has been told, nullopt when the statement was refused and the caller still has to
    // report it.
    const auto fin = ed.EjecutarComprobado(sql, valores, Comprobador(idRegistro, nullptr), &filas);
    if (fin.perdida) return AvisarPerdida(fin);
    if (!fin.guardado) return std::nullopt;
    return true;
}

bool TransaccionGuardar::FallarNumeracion(const QString& mensaje) {
    // Rolled back before the box opens, so the counter rows touched by the numbering are not held
    // while the user reads.
    ed_.ROLLBACK();
    ultimoNumero_.clear();
    CursorNormal();
    Ask::msgBox(mensaje, vbInformation, kTituloNumeracion);
    return false;
}

// Rolled back before the message: no row of the save stays locked while the box is open.
bool FallarGuardado(dbaccess::TsrADO& ed, const QString& sentencia) {
    // Number and text are copied first, because ROLLBACK runs on the same connection and could
    // replace its last error.
    const int numero = ed.LastErrorNumber();
    const QString desc = ed.LastErrorDesc();
    ed.ROLLBACK();
    CursorNormal();
    DlgPersonal::MensajePersonal(QStringLiteral("Error Guardando Regsitro"),
                                 QStringLiteral("Ocurrio el error No. ") + QString::number(numero) + QStringLiteral(": ") +
                                     desc + QStringLiteral("\r\n\r\n") +
                                     QStringLiteral("El registro no se guardo. Para ver la Sentencia SQL haga Click en el Logo"),
                                 QStringLiteral("Aceptar"), 0, 0, 6000, 0, sentencia);
    return false;
}

bool TransaccionGuardar::Fallar(const QString& sentencia) {
    // The numbers drawn so far went back with the rollback, so UltimoNumero must not report one.
    ultimoNumero_.clear();
    return FallarGuardado(ed_, sentencia);
}

}  // namespace telvar::forms
