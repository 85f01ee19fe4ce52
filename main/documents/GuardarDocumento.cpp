/*
 * Runs the statements of a document save and gives the document its number, so that the header,
 * its registry row and the counter are kept or dropped together. AntesDeInsertar leaves a registry
 * id pending, and Guardando consumes it, checks credit and type, then tries the save as one block
 * and otherwise goes statement by statement in a transaction. AsignarConsecutivo opens and commits
 * its own transaction around NumerarEnTransaccion, which works out the counter from a type code
 * and a workstation. SentenciaActual must hold each statement before it runs, because the failure
 * path reports it.
 */
#include "GuardarDocumento.h"

#include <QGuiApplication>
#include <utility>

#include "Ask.h"
#include "BloqueGuardado.h"
#include "FormatoNumeracion.h"
#include "GeneralPRG.h"
#include "NumeracionGuardado.h"
#include "TransaccionGuardar.h"
#include "SesionPrg.h"
#include "SqlText.h"
#include "TsrADO.h"
#include "TsrFuente.h"

namespace telvar::documents {

namespace {
const QString kTituloNumeracion = QStringLiteral("Configuración de Comprobantes");
const QString kIncrementando = QStringLiteral("Ocurrio un Error Incrementando el Consecutivo");
// A document type's take that gave no number says so as the numbering does.
const QString kSinConsecutivo = QStringLiteral("Ocurrio un Error incrementando el Consecutivo");
// Fallback reason when a statement marked UNAFILA does not change exactly one row, used by the
// block and by the step-by-step save alike.
const QString kYaGenerada = QStringLiteral("Esta Orden ya fue generada");

// Takes one override cursor off the stack, and does nothing when there is no application object or
// no override.
void CursorNormal() {
    if (QGuiApplication::instance() && QGuiApplication::overrideCursor()) QGuiApplication::restoreOverrideCursor();
}
}  // namespace

// The session values are copied once here, so a later change in the session does not reach this
// object. The members are public and can be set afterwards.
GuardarDocumento::GuardarDocumento(dbaccess::TsrADO& ed) : ed_(ed) {
    caja = Sesion().caja;
    sucursal = Sesion().sucursal;
    puesto = Sesion().puesto;
    prefijoSucursal = Sesion().prefijoSucursal;
    formatoSucursal = Sesion().formatoSucursal;
    prefijoId = Sesion().prefijo;
}

// The id is drawn (and committed) before the save, so two windows never get the same one; its
// registry row waits for the save's transaction.
bool GuardarDocumento::AntesDeInsertar(const QString& tablaPri, QString& id, const QString& tercero, int registro) {
    // Cleared before the draw, so a failed draw cannot leave the id of an earlier attempt waiting
    // for the next save.
    id.clear();
    idPendiente_.clear();
    // A number already drawn is used as it is: with registro 57 the counter is not touched. Zero
    // from the counter means no number, and nothing is left pending.
    const int orden = registro > 0 ? registro : ed_.TablaConsec(QStringLiteral("documentos"));
    if (orden == 0) return false;
    id = dbaccess::FormatoNumeracion::IdRegistro(prefijoId, orden);
    idPendiente_ = id;
    tablaPendiente_ = tablaPri;
    terceroPendiente_ = tercero;
    ordenPendiente_ = orden;
    return true;
}

void GuardarDocumento::Guardando(scripts::cScriptSQL& vSQL, bool EsNuevo, bool& Cancel, dbaccess::TsrFuente*& FNTD,
                                 int& PuestoDestino, bool GenerandoCT, dbaccess::TsrFuente* fuenteDoc) {
    // Refused until proved otherwise: each early return below leaves the save cancelled, and only
    // a finished block or commit changes it.
    Cancel = true;
    ultimoNumero_.clear();
    // The pending id is taken out whatever the outcome, so it serves one attempt only. A retry of
    // a new document has to go through AntesDeInsertar again to write a registry row.
    const QString idRegistro = std::exchange(idPendiente_, QString());
    if (PuestoDestino == -1) PuestoDestino = puesto;

    // Filled by the credit check and run after the whole list, in the block or in the steps.
    QStringList despues;
    // Outside generation the window's type replaces whatever FNTD the caller passed, and the
    // credit check runs. When generating from a quotation the check is skipped and the caller must
    // bring FNTD.
    if (!GenerandoCT) {
        FNTD = fuenteDoc;
        QString msg;
        if (ValidarCredito && !ValidarCredito(EsNuevo, msg, despues)) {
            if (!msg.trimmed().isEmpty()) {
                GeneralPRG::AvisoEstado(msg);
                Ask::msgBox(msg);
            }
            return;
        }
    } else if (!FNTD) {
        return;
    }

    // Only a new document takes a number, so an edit goes on without a configured type. The check
    // comes before BEGIN, so its message box does not keep a transaction open.
    if (EsNuevo) {
        if (!FNTD) {
            Ask::msgBox(QStringLiteral("No se ha definido un Comprobante Válido para este documento"), vbInformation,
                        kTituloNumeracion);
            return;
        }
        QString mensaje;
        if (!FNTD->ConfigConsec(caja, sucursal, &mensaje)) {
            Ask::msgBox(mensaje, vbInformation, kTituloNumeracion);
            return;
        }
    }

    // The block needs both a pending id and a number taken by the first statement. An empty result
    // means carry on with the steps below; true or false is final, and false must not be followed
    // by a second try.
    if (EsNuevo && !idRegistro.isEmpty() && NumeraPrimera(vSQL)) {
        if (const std::optional<bool> hecho = GuardarEnBloque(vSQL, despues, idRegistro, *FNTD)) {
            Cancel = !*hecho;
            return;
        }
    }

    if (!ed_.BEGIN()) return;
    SentenciaActual.clear();

    // The number the first statement takes comes in the registry row's RETURNING: one round
    // trip, still inside the transaction and given back by its rollback. Only then, so the
    // counter's row is not held any longer than before.
    QString tomado;
    if (EsNuevo && !idRegistro.isEmpty()) {
        // The plain text of the registry row is kept even when the bound form is the one sent, so
        // a refusal can still show the statement.
        SentenciaActual = ed_.SentenciaNuevoDoc(idRegistro, tablaPendiente_, ordenPendiente_, terceroPendiente_);
        if (NumeraPrimera(vSQL)) {
            const dbaccess::TsrADO::SentenciaLigada fila =
                ed_.NuevoDocLigado(idRegistro, tablaPendiente_, ordenPendiente_, terceroPendiente_);
            QString mensaje;
            // One request goes in, so exactly one number must come back; any other count ends the
            // save.
            const auto numeros = ed_.TomarNumeros({{QString(), 1, FNTD, sucursal}}, &mensaje, nullptr, nullptr, &fila);
            if (numeros.size() != 1) {
                // The server refused the row (its error shows with the statement), or no number.
                if (ed_.LastNativeError() != 0) FallarSentencia();
                else Fallar(mensaje.isEmpty() ? kIncrementando : mensaje);
                return;
            }
            tomado = numeros.front().texto;
        } else {
            int ra = 0;
            if (!ed_.ExecuteSQL(SentenciaActual, ra)) {
                FallarSentencia();
                return;
            }
        }
    }
    // The number already taken with the registry row is handed out once: the exchange empties it,
    // so a further NUMDOC draws a new one through NuevoComprobante. The text "Error" becomes an
    // empty string, which here means no number.
    forms::NumeracionGuardado numeracion(QStringLiteral("NUMDOC"), [&](QString& mensaje) {
        if (!tomado.isEmpty()) return std::exchange(tomado, QString());
        const QString numero = ed_.NuevoComprobante(*FNTD, sucursal, -1, &mensaje);
        return numero.compare(QStringLiteral("Error"), Qt::CaseInsensitive) == 0 ? QString() : numero;
    });
    for (const auto& item : vSQL) {
        SentenciaActual = item->Sentencia;
        const QStringList marcas = forms::MarcasParametros(item->Parametros());
        if (EsNuevo) {
            QString mensaje;
            const auto texto = numeracion.Numerar(SentenciaActual, item->Parametros(), mensaje);
            if (!texto) {
                Fallar(mensaje.isEmpty() ? kIncrementando : mensaje);
                return;
            }
            SentenciaActual = *texto;
            ultimoNumero_ = numeracion.Ultimo();
        }
        int ra = 0;
        if (!ed_.ExecuteSQL(SentenciaActual, ra)) {
            FallarSentencia();
            return;
        }
        // "UNAFILA": the statement must change exactly one row (a mark another session set
        // meanwhile changes none), or nothing of the save stays.
        if (marcas.contains(QStringLiteral("UNAFILA")) && ra != 1) {
            // SinFila is a query whose first field explains the refusal. It is read before Fallar,
            // which rolls back, so it still sees the transaction's own changes. With ra 0 and no
            // SinFila, the user gets kYaGenerada.
            QString motivo;
            if (!item->SinFila.isEmpty())
                if (const ado::RecordsetPtr rs = ed_.OpenRS(item->SinFila, ado::adLockReadOnly, ado::adOpenStatic, false, false); rs && !rs->isEOF())
                    motivo = rs->Fields()[0].Value().toText();
            Fallar(motivo.isEmpty() ? kYaGenerada : motivo);
            return;
        }
    }
    // The credit check's writes reference the header: after it, in the same transaction.
    for (const QString& s : despues) {
        SentenciaActual = s;
        int ra = 0;
        if (!ed_.ExecuteSQL(SentenciaActual, ra)) {
            FallarSentencia();
            return;
        }
    }
    Cancel = !Confirmar(EsNuevo ? idRegistro : QString());
}

// Looks only at the first statement; an empty list gives false before anything is dereferenced.
bool GuardarDocumento::NumeraPrimera(scripts::cScriptSQL& vSQL) {
    return vSQL.begin() != vSQL.end() &&
           forms::MarcasParametros((*vSQL.begin())->Parametros()).contains(QStringLiteral("NUMDOC"));
}

// The whole save in one round trip: a block the server runs as its own transaction. A list the
// block cannot hold leaves the save to the steps after.
std::optional<bool> GuardarDocumento::GuardarEnBloque(scripts::cScriptSQL& vSQL, const QStringList& despues,
                                                      const QString& idRegistro, dbaccess::TsrFuente& fuente) {
    // The block is a transaction of its own, so it is not used inside one that is already open.
    if (ed_.TransaccionIniciada()) return std::nullopt;
    forms::BloqueGuardado bloque;
    const std::optional<QString> toma = ed_.TomaComprobanteEnBloque(fuente, sucursal, bloque.subida);
    if (!toma) return std::nullopt;
    bloque.registro = ed_.SentenciaNuevoDoc(idRegistro, tablaPendiente_, ordenPendiente_, terceroPendiente_);
    bloque.toma = *toma;
    // Builds the SQL that puts prefix and format around the counter value, so the server composes
    // the number itself. It captures by reference and is used only within this call.
    bloque.texto = [&](const QString& valor) {
        return dbaccess::FormatoNumeracion::NumeroDocumentoSql(fuente.Prefijo(), valor, fuente.Formato());
    };
    bloque.sinNumero = kSinConsecutivo;
    bloque.sinFila = kYaGenerada;
    // Its values bound: the next save of the same shape runs the statement the server keeps.
    QList<ado::ParamValue> valores;
    const std::optional<QString> sql = bloque.Componer(vSQL, despues, QStringLiteral("NUMDOC"), &valores);
    if (!sql) return std::nullopt;
    SentenciaActual = *sql;
    ado::RecordsetPtr filas;
    // Three outcomes: true is saved, with the number in the first field of the result; false is
    // failed and ends the save; empty is undecided, and the error number below tells the block's
    // own refusal from the rest.
    const std::optional<bool> hecho = forms::GuardarComoSentencia(ed_, *sql, idRegistro, filas, valores);
    if (hecho) {
        if (*hecho && filas && !filas->isEOF() && filas->Fields().Count() > 0) ultimoNumero_ = filas->Fields()[0].Value().toText();
        return hecho;
    }
    // The block's own refusal is the user's message; any other was rolled back whole, and the
    // steps after meet it again at its own statement, shown as always (or pass, if it was a
    // moment's: a deadlock, a server without blocks).
    if (ed_.LastNativeError() == forms::kAvisoBloque) return Fallar(ed_.LastErrorDesc());
    return std::nullopt;
}

// Callers set SentenciaActual first, since it is what gets reported here.
bool GuardarDocumento::FallarSentencia() {
    ultimoNumero_.clear();
    return forms::FallarGuardado(ed_, SentenciaActual);
}

// No number of a save that is not on the server is kept.
bool GuardarDocumento::Confirmar(const QString& idRegistro) {
    if (forms::ConfirmarGuardado(ed_, idRegistro)) return true;
    ultimoNumero_.clear();
    return false;
}

// Rolls back before showing the message, so no locks are held while the user reads it. An empty
// message rolls back silently. The result is always false, so callers can return it directly.
bool GuardarDocumento::Fallar(const QString& mensaje) {
    if (ed_.TransaccionIniciada()) ed_.ROLLBACK();
    ultimoNumero_.clear();
    CursorNormal();
    if (!mensaje.isEmpty()) Ask::msgBox(mensaje);
    return false;
}

void GuardarDocumento::AsignarConsecutivo(scripts::cScriptSQL& vSQL, bool& Cancel, const QString& Comprobante,
                                          int IdPuesto, QString& Texto) {
    Cancel = true;
    if (!ed_.BEGIN()) {
        ed_.ROLLBACK();
        return;
    }
    // No rollback is needed on this path, because the failure has already undone the transaction.
    if (!NumerarEnTransaccion(vSQL, Comprobante, IdPuesto, Texto)) return;
    // Without an id, as this path writes no registry row.
    Cancel = !Confirmar();
}

bool GuardarDocumento::NumerarEnTransaccion(scripts::cScriptSQL& vSQL, const QString& Comprobante, int IdPuesto,
                                            QString& Texto) {
    ultimoNumero_.clear();
    if (IdPuesto == -1) IdPuesto = puesto;
    const QString tipo = ado::sqlLiteral(Comprobante);
    const QString porResol = ed_.ObtenerDato(QStringLiteral("comprobantes"), QStringLiteral("IdComprobante"),
                                             Comprobante, QStringLiteral("ManejaResoluciones"), QStringLiteral("'"),
                                             QStringLiteral("0"));
    // A failed lookup is not taken as "no resolutions": numbering from the wrong counter would be
    // worse than stopping.
    if (porResol.compare(QStringLiteral("ERROR"), Qt::CaseInsensitive) == 0) return Fallar(QString());
    // "0" or blank selects the branch counter; any other value, such as "1", selects the
    // resolutions.
    const bool resoluciones = porResol.trimmed() != QStringLiteral("0") && !porResol.trimmed().isEmpty();

    SentenciaActual.clear();
    // The type's next number for the target workstation: by its register's resolution, or by
    // the branch counter of that workstation.
    forms::NumeracionGuardado numeracion(QStringLiteral("NUMDOC"), [&](QString& mensaje) -> QString {
        QString incremento, lectura, prefijo, formato;
        if (resoluciones) {
            auto rs = ed_.OpenRS(QStringLiteral("SELECT r.ID FROM resoluciones r JOIN cajas_res cr ON r.ID = "
                                                "cr.CodRes WHERE r.TipDoc = ") +
                                 tipo + QStringLiteral(" AND cr.CodCaja = ") + QString::number(caja) + QStringLiteral(";"));
            // Stays -1 when the register has no resolution for this type. If the update then finds
            // no such row, ra is 0 and the number is refused below. Prefix and format stay empty
            // in this branch.
            QString resolucion = QStringLiteral("-1");
            if (rs && !rs->isEOF()) resolucion = rs->Fields()[0].Value().toText();
            incremento = QStringLiteral("UPDATE resoluciones SET Consecutivo = Consecutivo + 1 WHERE ID = ") + resolucion +
                         QStringLiteral(";");
            lectura = QStringLiteral("SELECT Consecutivo FROM resoluciones WHERE ID = ") + resolucion + QStringLiteral("; ");
        } else {
            int suc = sucursal;
            prefijo = prefijoSucursal;
            formato = formatoSucursal;
            // Another workstation may belong to another branch, so its branch, prefix and format
            // are read instead of the session's. If it belongs to branch 3, the number comes from
            // branch 3's counter.
            if (IdPuesto != puesto) {
                auto rs = ed_.OpenRS(QStringLiteral("SELECT p.IdPuesto, p.Nombre, s.IdSucursal, s.Nombre, IF(ISNULL(s.Prefijo), "
                                                    "'', s.Prefijo) Prefijo, \r\n       IF(ISNULL(s.Formato), '', s.Formato) "
                                                    "Formato \r\nFROM puestos p JOIN sucursales s ON p.Sucursal = "
                                                    "s.IdSucursal WHERE p.IdPuesto = ") +
                                     QString::number(IdPuesto) + QStringLiteral(";"));
                if (!rs || rs->isEOF()) {
                    mensaje = QStringLiteral("No se pudo Obtener Informacion de la Sucursal Destino");
                    return QString();
                }
                suc = rs->Fields()[QStringLiteral("IdSucursal")].Value().cLng();
                prefijo = rs->Fields()[QStringLiteral("Prefijo")].Value().toText();
                formato = rs->Fields()[QStringLiteral("Formato")].Value().toText();
            }
            incremento = QStringLiteral("UPDATE comprobantes_consec SET ValorActual = ValorActual + 1 WHERE comprobante = ") +
                         tipo + QStringLiteral(" AND Sucursal = ") + QString::number(suc) + QStringLiteral(";");
            lectura = QStringLiteral("SELECT ValorActual Consecutivo FROM comprobantes_consec WHERE comprobante = ") + tipo +
                      QStringLiteral(" AND Sucursal = ") + QString::number(suc) + QStringLiteral(";");
        }
        int ra = 0;
        // The update comes before the read: it locks the counter row until the transaction ends,
        // so the value read is this save's own. A counter at 41 becomes 42 and 42 is read; reading
        // first could give two sessions the same number. A missing counter row gives ra 0 and
        // stops here.
        if (!ed_.ExecuteSQL(incremento, ra) || ra < 1) {
            mensaje = kIncrementando;
            return QString();
        }
        auto rs = ed_.OpenRS(lectura);
        if (!rs || rs->isEOF()) {
            mensaje = !rs ? QStringLiteral("Ocurrio un error inesperado") : QStringLiteral("Hay un error en la Cofiguracion del usuario");
            return QString();
        }
        const qint64 valor = rs->Fields()[QStringLiteral("Consecutivo")].Value().cLngLng();
        return dbaccess::FormatoNumeracion::NumeroDocumento(prefijo.toUpper(), valor, formato);
    });
    QStringList entradas;
    for (const auto& item : vSQL) {
        SentenciaActual = item->Sentencia;
        QString mensaje;
        const auto texto = numeracion.Numerar(SentenciaActual, item->Parametros(), mensaje, &entradas);
        if (!texto) return Fallar(mensaje);
        SentenciaActual = *texto;
        ultimoNumero_ = numeracion.Ultimo();
        int ra = 0;
        if (!ed_.ExecuteSQL(SentenciaActual, ra)) return FallarSentencia();
    }
    // Appended only after the last statement has run, so a failure leaves the caller's text as it
    // was, and text already there is kept.
    Texto += entradas.join(QStringLiteral("¬"));
    return true;
}

}  // namespace telvar::documents
