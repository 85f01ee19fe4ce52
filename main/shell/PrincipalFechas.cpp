// The main window's working-date members and commands: the program date, the fixed date on the
// server, the temporary date, the initial and closing months and the "TDTQ" option.
#include "Principal.h"

#include "Ask.h"
#include "BarraEstado.h"
#include "CargaSesion.h"
#include "ConexionPrg.h"
#include "GeneralPRG.h"
#include "GeneralPRGPermisos.h"
#include "SesionPrg.h"
#include "TsrADO.h"
#include "TsrFechaSesion.h"
#include "TsrParametros.h"
#include "UnansweredQuestion.h"
#include "VbDate.h"
#include "VbError.h"
#include "cAplicacion.h"

#include <QDate>

namespace telvar::shell {

using dbaccess::TsrADO;

namespace {

const QString kAdvertencia = QStringLiteral("Advertencia...");

// The year as four-digit text, so that it can be compared with and stored in the connection's
// Anio, which is text too.
QString anio4(double fecha) { return QStringLiteral("%1").arg(VbDate::split(fecha).year, 4, 10, QLatin1Char('0')); }

// Also the form in which the fixed date is stored in parametros. mnuCambiarFecha_Click reads it
// back with the same pattern, so the two must change together.
QString textoFecha(double fecha) { return GeneralPRG::EscribirFecha(fecha, QStringLiteral("DD/MM/YYYY")); }

// True when the user is authorised for that code. Values entered in the dialog come back in prms,
// which callers read afterwards; it may be nullptr when nothing is asked. The local copies keep
// the caller's texts unchanged.
bool pedirPermiso(const QString& codigo, const QString& accionInicial, TsrParametros* prms, const QString& mensaje = QString()) {
    QString accion = accionInicial, msg = mensaje, usuario;
    return GeneralPRG::Autorizar(codigo, QString(), 5, QString(), accion, msg, QStringLiteral("BD"), usuario, prms);
}

void agregarFecha(TsrParametros& p, const QString& nombre, double valor, bool bloqueado) {
    p.Add(nombre, QStringLiteral("Fecha"), QStringLiteral("Medium Date"), Variant(), QString(), Variant::fromDate(valor), bloqueado);
}

// Runs a date command; outside debug mode an error ends it with its message.
void comandoFecha(const std::function<void()>& cuerpo) {
    // In debug mode the body runs bare, so that an error reaches the caller with its origin
    // intact.
    if (Sesion().modoDepuracion) {
        cuerpo();
        return;
    }
    try {
        cuerpo();
    } catch (const UnansweredQuestion&) {
        // Passed on ahead of the error message: an unanswered question is not a failed date
        // change.
        throw;
    } catch (const VbError& e) {
        Ask::msgBox(QStringLiteral("Ocurrio el error %1: ").arg(e.number()) + e.description() +
                        QStringLiteral("\r\nLa fecha no se cambio"),
                    vbInformation, QStringLiteral("Error inesperado"));
    }
}

} // namespace

int Principal::CAJA() const { return Caja(); }

QString Principal::TipoEmpre() const { return Sesion().tipoEmpresa; }

void Principal::setTipoEmpre(const QString& tipo) { AsignarTipoEmpresa(tipo); }

// Both refusals come first and leave the session untouched; they only show a message, since
// nothing is returned. After them the date goes to the session, the report control, the
// application's parameters, the server variables and the status bar, in that order.
void Principal::FechaPrg(const QString& mes, double fecha) {
    SesionPrg& s = Sesion();
    const QString c = TsrFechaSesion::CodigoMes(fecha);
    // Month codes are two digits of year and two of month, so comparing them as text follows the
    // calendar. With initial month "2403", a February 2024 date gives "2402" and is refused.
    if (s.mesInicial > c) {
        Ask::msgBox(QStringLiteral("Esta intentando establecer una Fecha Inferior al Mes Inicial, Consulte al Administrador de Sistema"),
                    vbOKOnly, GeneralPRG::TituloPrograma());
        return;
    }
    // Moving to another day of the active month is allowed with data forms open. A change of
    // month, or any call that names a month, needs them closed.
    if ((c != s.mesACT || !mes.isEmpty()) && !ValidarFD()) {
        Ask::msgBox(QStringLiteral("Tiene Formularios de datos Abiertos, debe cerrarlos primero para poder cambiar el Mes"),
                    vbOKOnly, GeneralPRG::TituloPrograma());
        return;
    }
    // Only an accepted change moves the year of the database name.
    DatosConexion& cn = ConexionPrg();
    if (cn.AnioEnNombre && anio4(fecha) != cn.Anio) cn.Anio = anio4(fecha);

    double d = fecha;
    // In the initial month the session works on its last day: 10/03/2024 with "2403" becomes
    // 31/03/2024. From here on d counts, not fecha.
    if (c == s.mesInicial) d = GeneralPRG::UltimoDiaMes(d);
    s.fechaProg = d;
    s.anioFiscal = anio4(d);
    ajustarImpresora("FechaSesion", VbDate::toQDateTime(d));
    appdef::cAplicacion& app = AplicacionSesion();
    // The date is held both in the application's parameter list and as a program parameter, so
    // both are set, as is done for the month below. A list without that entry is passed over.
    if (auto prms = app.ParametrosAPP())
        if (TsrParametro* p = prms->Buscar(QStringLiteral("FechaProg"))) p->setValor(Variant::fromDate(d));
    app.setParametroPrg(QStringLiteral("FechaProg"), Variant::fromDate(d));
    // A non-empty mes acts as a switch: the month stored is the initial one, not the text of mes.
    // mnuMesINI_Click passes that very code, and mnuMesCIERRE_Click sets mesACT itself afterwards.
    s.mesACT = mes.isEmpty() ? c : s.mesInicial;
    s.mesANT = TsrFechaSesion::RestarMes(s.mesACT);
    if (auto prms = app.ParametrosAPP())
        if (TsrParametro* p = prms->Buscar(QStringLiteral("MesAbierto"))) p->setValor(s.mesACT);
    app.setParametroPrg(QStringLiteral("MesAbierto"), s.mesACT);
    const DateParts p = VbDate::split(d);
    // First and last day of the year, then of the month. For 15/02/2024 they are 01/01/2024,
    // 31/12/2024, 01/02/2024 and 29/02/2024.
    s.pda = VbDate::dateSerial(p.year, 1, 1);
    s.uda = VbDate::dateSerial(p.year, 12, 31);
    s.pdm = VbDate::dateSerial(p.year, p.month, 1);
    s.udm = GeneralPRG::UltimoDiaMes(d);
    s.periodo = PeriodoActivo();
    // Needs every value worked out above, so it must stay after them; it gives the server
    // connection the same dates and months the session now holds.
    SesionED().ExecuteSQL(TsrFechaSesion::SentenciaVariables(d, s.periodo, s.mesACT, s.pda, s.uda, s.pdm, s.udm));
    GeneralPRG::MensajeEstado(QStringLiteral("Se cambio la fecha solo para esta Sesion"), 1);
    GeneralPRG::MensajeEstado(QStringLiteral("Fecha: ") + textoFecha(d), 4);
}

// Changes or clears the date fixed on the server for all users. The steps are: read the row, ask
// for authorisation and the new date, check it, let the session take it, and only then store it.
void Principal::mnuCambiarFecha_Click() {
    comandoFecha([this] {
        TsrADO& ed = SesionED();
        // The row is read for change, with a pessimistic lock and a dynamic cursor, because the
        // new value is written through this same recordset.
        auto rs = ed.OpenRS(QStringLiteral("SELECT * FROM parametros WHERE Variable = 'FechaProg';").toLower(), ado::adLockPessimistic,
                            ado::adOpenDynamic, false, true);
        if (!rs) {
            Ask::msgBox(QStringLiteral("Ocurrio un error mientras consultaba la tabla [parametros]"), vbOKOnly, GeneralPRG::TituloPrograma());
            return;
        }
        if (rs->RecordCount() == 0) {
            Ask::msgBox(QStringLiteral("No existe Variable FechaProg"), vbOKOnly, GeneralPRG::TituloPrograma());
            return;
        }
        const Variant valor = rs->Fields().Item(QStringLiteral("Valor")).Value();
        // Null and empty text both mean that no date is fixed. fija has a meaning only when this
        // is true.
        const bool hayFija = !valor.isNull() && !valor.toText().isEmpty();
        double fija = 0;
        if (hayFija) {
            QString t = valor.toText(), f = QStringLiteral("DD/MM/YYYY");
            fija = GeneralPRG::ConvertirFecha(t, f);
        }
        TsrParametros prms;
        if (hayFija) agregarFecha(prms, QStringLiteral("Fecha Actual"), fija, true);
        agregarFecha(prms, QStringLiteral("Fecha Nueva"), VbDate::today(), false);
        // This permission only decides whether the clearing option is offered; a user without it
        // can still go on to set a date. Without a fixed date there is nothing to clear, so it is
        // not asked for.
        if (hayFija && pedirPermiso(QStringLiteral("12_012"), QStringLiteral("IGNORAR"), nullptr))
            prms.Add(QStringLiteral("Borrar Fecha"), QStringLiteral("LOGICO"), QStringLiteral("SI/NO"), false, QString(), false);
        if (!pedirPermiso(QStringLiteral("12_010"), QStringLiteral("FORZARAUT"), &prms)) return;

        // Buscar gives nullptr when the option was not offered, which counts as not chosen.
        if (const TsrParametro* borrar = prms.Buscar(QStringLiteral("Borrar Fecha")); borrar && borrar->Valor().cBool()) {
            if (Ask::msgBox(QStringLiteral("Esta a punto de Borrar la Fecha Establecida en el Servidor para todos los Usuarios\r\n"
                                           "¿Esta seguro que desea Continuar?"),
                            vbYesNo, kAdvertencia) != vbYes)
                return;
            // Null is what the next run reads as no fixed date. The date of the running session is
            // not touched.
            rs->Fields().Item(QStringLiteral("Valor")).setValue(Variant::null());
            rs->Update();
            GeneralPRG::MensajeEstado(QStringLiteral("Se ha liberado la Fecha para todos los usuarios"), 1);
            return;
        }
        const double nueva = prms.Item(QStringLiteral("Fecha Nueva")).Valor().cDate();
        // A fixed date can only move forward within its year. From 15/03/2024, 14/03/2024 and
        // 15/03/2024 are refused, 02/01/2025 as well, and 16/03/2024 passes. The first fixed date
        // has no such limits and needs a confirmation instead.
        if (hayFija) {
            QString aviso;
            if (nueva < fija)
                aviso = QStringLiteral("No se permite establecer una Fecha Fija en el Servidor Inferior a la Fecha Actual");
            else if (nueva == fija)
                aviso = QStringLiteral("Esta tratando de Establecer la misma Fecha");
            else if (anio4(nueva) != anio4(fija))
                aviso = QStringLiteral("Esta tratando de Establecer una fecha de un Año diferente");
            if (!aviso.isEmpty()) {
                Ask::msgBox(aviso, vbInformation, kAdvertencia);
                return;
            }
        } else if (Ask::msgBox(QStringLiteral("Esta a punto de Establecer una Fecha fija en el Servidor para todos los Usuarios. \r\n"
                                              "¿Esta seguro que desea Continuar?"),
                               vbYesNo, kAdvertencia) != vbYes) {
            rs->Close();
            return;
        }
        // A change the session refuses is not stored for everybody either.
        TsrFechaSesion* fs = FechaSesionActiva();
        // Thrown so that comandoFecha reports it and nothing is stored.
        if (!fs) throw VbError(91, QStringLiteral("Object variable or With block variable not set"));
        // The empty month code asks for a plain change of date, with the month taken from the
        // date. Whether it was accepted has to be asked right after, since the call itself does
        // not say.
        fs->FechaSesion(QString(), nueva);
        if (!fs->UltimoCambioAceptado()) {
            rs->Close();
            return;
        }
        rs->Fields().Item(QStringLiteral("Valor")).setValue(textoFecha(nueva));
        rs->Update();
        rs->Close();
        GeneralPRG::MensajeEstado(QStringLiteral("Se ha establecido una Nueva Fecha en el Servidor para todos los Usuarios"), 1);
        GeneralPRG::MensajeEstado(QStringLiteral("Fecha: ") + textoFecha(nueva), 4);
    });
}

// Changes the date for this session only: nothing is read from or written to the parametros table,
// and the current date shown is the session's own.
void Principal::mnuCambiarFechaTmp_Click() {
    comandoFecha([] {
        const double actual = Sesion().fechaProg;
        TsrParametros prms;
        agregarFecha(prms, QStringLiteral("Fecha Actual"), actual, true);
        agregarFecha(prms, QStringLiteral("Fecha Nueva"), VbDate::today(), false);
        if (!pedirPermiso(QStringLiteral("12_011"), QString(), &prms)) return;
        const double nueva = prms.Item(QStringLiteral("Fecha Nueva")).Valor().cDate();
        if (nueva == actual) {
            Ask::msgBox(QStringLiteral("Esta tratando de Establecer la misma Fecha"), vbInformation, kAdvertencia);
            return;
        }
        // The year matters only when it is part of the database name, because another year would
        // then mean another database.
        if (ConexionPrg().AnioEnNombre && anio4(nueva) != anio4(actual)) {
            Ask::msgBox(QStringLiteral("Esta tratando de Establecer una fecha de un Año diferente"), vbInformation, kAdvertencia);
            return;
        }
        TsrFechaSesion* fs = FechaSesionActiva();
        if (!fs) throw VbError(91, QStringLiteral("Object variable or With block variable not set"));
        fs->FechaSesion(QString(), nueva);
    });
}

void Principal::mnuMesINI_Click() {
    SesionPrg& s = Sesion();
    // The code is two digits of year and two of month, taken as a year from 2000 on: "2403" gives
    // 2024 and 03.
    const QString anio = QStringLiteral("20") + s.mesInicial.left(2);
    const QString mes = s.mesInicial.right(2);
    if (!pedirPermiso(QStringLiteral("12_020"), QString(), nullptr, QStringLiteral("Cambiar a Mes Inicial..."))) return;
    const int y = anio.toInt();
    // Month 00 is no calendar month, so "2400" takes 01/01/2024, while "2403" takes 31/03/2024.
    // FechaPrg gets the code as well and keeps "2400" as the active month, which the date alone
    // could not tell it.
    double fecha = mes == QLatin1String("00") ? VbDate::dateSerial(y, 1, 1)
                                              : GeneralPRG::UltimoDiaMes(VbDate::dateSerial(y, mes.toInt(), 1));
    FechaPrg(s.mesInicial, fecha);
}

// Uses the closing month code and the last day of the year, both from the active session-date
// object; without one the command ends silently. Errors go to the caller, as it does not run
// through comandoFecha.
void Principal::mnuMesCIERRE_Click() {
    if (!pedirPermiso(QStringLiteral("12_021"), QString(), nullptr, QStringLiteral("Cambiar a Mes de Cierre..."))) return;
    TsrFechaSesion* fs = FechaSesionActiva();
    if (!fs) return;
    fs->FechaSesion(fs->Mes13(), fs->UDA());
    // Copied by hand because FechaPrg, given a month code, stores the initial month and not the
    // closing one.
    Sesion().mesACT = fs->MesACT();
}

void Principal::mnuOpcion_Click() {
    if (!pedirPermiso(QStringLiteral("12_000"), QString(), nullptr)) return;
    auto rs = SesionED().OpenRS(QStringLiteral("SELECT * FROM parametros WHERE Variable = 'TDTQ';").toLower(), ado::adLockPessimistic,
                                ado::adOpenDynamic, false, true);
    if (!rs) {
        Ask::msgBox(QStringLiteral("Ocurrio un error mientras consultaba la tabla [parametros]"), vbOKOnly, GeneralPRG::TituloPrograma());
        return;
    }
    if (rs->RecordCount() == 0) {
        Ask::msgBox(QStringLiteral("Inconsistencia, Consulte a Soporte Tecnico"), vbOKOnly, GeneralPRG::TituloPrograma());
        rs->Close();
        return;
    }
    // The prompt names the parameter and its choices; a cancel leaves the value as it was.
    bool cancelado = false;
    const QString t = Ask::inputBox(QStringLiteral("Digite el valor del parametro TDTQ (documento de venta que generan las "
                                                   "ordenes de salida: AUTO, OS, FV o TV)"),
                                    GeneralPRG::TituloPrograma(), rs->Fields().Item(QStringLiteral("Valor")).Value().toText(),
                                    &cancelado);
    // Cancelling is told apart from an empty answer by the flag, not by the text: a confirmed
    // empty answer is stored.
    if (cancelado) {
        rs->Close();
        return;
    }
    rs->Fields().Item(QStringLiteral("Valor")).setValue(t.trimmed());
    rs->Update();
    // The session holds its own copy of the option, renewed only once the row has been updated, so
    // a failed update leaves the old value in use.
    Sesion().tdtq = t;
    rs->Close();
}

} // namespace telvar::shell
