// The posting object's set-up, run log, data groups and approval check. The posting of one
// document is in PosteoDocumento.cpp.
#include "cContabilidad.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QLocale>

#include "Ask.h"
#include "Cifrar.h"
#include "DlgPersonal.h"
#include "SesionPrg.h"
#include "SqlText.h"
#include "TsrADO.h"
#include "TsrCadenas.h"
#include "TsrSistemaArchivos.h"
#include "VbError.h"

namespace telvar::accounting {

namespace {
// The log is opened without Qt's text mode, so this line ending reaches the disk exactly as
// written. Adding QIODevice::Text on Windows would turn it into \r\r\n.
const QString kCRLF = QStringLiteral("\r\n");
}

// Builds the transfer query once and keeps it as a template. {IdDoc} stays in the text as a
// placeholder, so a document id has to replace each occurrence before the query can run.
cContabilidad::cContabilidad(QObject* parent) : QObject(parent) {
    // Both sides of a carried-out transfer know their workstations by its link; an exit not carried
    // out yet by the destination it names.
    TsrCadenas c;
    c.CadenaLarga(QStringLiteral("SELECT d.IdDocSal, d.NumeroDoc TS, d.Puesto PtoOri, pd.IdPuesto PtoDes, "), false);
    c.CadenaLarga(QStringLiteral("       po.Sucursal SucOri, pd.Sucursal SucDes, po.Nombre PtoOrigen, pd.Nombre PtoDestino "));
    c.CadenaLarga(QStringLiteral("FROM traslados x JOIN documentossalida d ON d.IdDocSal = x.IdDocSal "));
    c.CadenaLarga(QStringLiteral("JOIN puestos po ON x.IdPuestoSal = po.IdPuesto JOIN puestos pd ON x.IdPuestoEnt = pd.IdPuesto "));
    c.CadenaLarga(QStringLiteral("WHERE x.IdDocSal = {IdDoc} OR x.IdDocEnt = {IdDoc} "));
    c.CadenaLarga(QStringLiteral("UNION ALL "));
    c.CadenaLarga(QStringLiteral("SELECT d.IdDocSal, d.NumeroDoc TS, d.Puesto PtoOri, pd.IdPuesto PtoDes, "));
    c.CadenaLarga(QStringLiteral("       po.Sucursal SucOri, pd.Sucursal SucDes, po.Nombre PtoOrigen, pd.Nombre PtoDestino "));
    c.CadenaLarga(QStringLiteral("FROM (documentossalida d JOIN puestos po ON d.Puesto = po.IdPuesto)"));
    // An exit with a null or empty Destino falls back to CodTercero, and the result is matched
    // against the workstation's name, not its id.
    c.CadenaLarga(QStringLiteral("JOIN puestos pd ON IFNULL(NULLIF(d.Destino, ''), d.CodTercero) = pd.Nombre "));
    c.CadenaLarga(QStringLiteral("WHERE TipoDocumento = 'TS' AND IdDocSal = {IdDoc} "));
    // Keeps the two halves of the UNION ALL apart: an exit that already has its row in traslados
    // comes from the first half alone, and would otherwise be returned twice.
    c.CadenaLarga(QStringLiteral("AND NOT EXISTS (SELECT 1 FROM traslados x WHERE x.IdDocSal = d.IdDocSal)"));
    consultaTraslados_ = c.Texto();
}

cContabilidad::~cContabilidad() {
    if (log_) log_->close();
}

// Without ED the caches are still emptied, but the column flags keep their earlier values because
// the checks need the connection.
void cContabilidad::PREPARAR() {
    EstadoCls = QStringLiteral("LISTA");
    // A run starts here: what it reads once is read again.
    cuentas_.clear();
    cajas_.clear();
    reglas_.clear();
    bloqueoMes_.reset();
    if (!ED) return;
    // True when the column was already there or has just been added, so each flag says whether the
    // journal column can be used. A failed ALTER gives false and the run goes on.
    auto columna = [&](const QString& nombre, const QString& alter) {
        if (ED->ExisteCampo(QStringLiteral("diario"), nombre)) return true;
        return ED->ExecuteSQL(alter);
    };
    conceptoGrp_ = columna(QStringLiteral("ConceptoGrp"),
                           QStringLiteral("ALTER TABLE diario ADD COLUMN ConceptoGrp VARCHAR(30) DEFAULT '';"));
    conceptoGrl_ = columna(QStringLiteral("ConceptoGrl"),
                           QStringLiteral("ALTER TABLE diario ADD COLUMN ConceptoGrl VARCHAR(60) DEFAULT '';"));
    // Once found, this column is not looked up again by later runs of the same object, unlike the
    // two above.
    if (!variableIC_)
        variableIC_ = columna(QStringLiteral("VariableIC"),
                              QStringLiteral("ALTER TABLE diario ADD COLUMN `VariableIC` varchar(50) default '' AFTER conte;"));
}

void cContabilidad::IniciarLog() {
    // Cleared first, so that either early return below leaves the log off and RegistrarLog drops
    // its entries without an error.
    LogOk = false;
    if (log_) log_->close();
    log_.reset();
    const QString carpeta = TsrSistemaArchivos::RutaApp() + QStringLiteral("/LOGs");
    if (!QDir(carpeta).exists() && !QDir().mkpath(carpeta)) {
        Ask::msgBox(QStringLiteral("No se pudo crear un Directorio para Logs"));
        return;
    }
    const QDateTime ahora = QDateTime::currentDateTime();
    const QDate d = ahora.date();
    const QTime t = ahora.time();
    // The numbers are not padded: day 5 of month 3 at 09:07:03 gives 5_3_, the year, then _9_7_3.
    // Sorting by name therefore does not sort by time.
    rutaLog_ = carpeta + QStringLiteral("/LogContabilidad_%1_%2_%3_%4_%5_%6.txt")
                             .arg(d.day()).arg(d.month()).arg(d.year()).arg(t.hour()).arg(t.minute()).arg(t.second());
    auto f = std::make_unique<QFile>(rutaLog_);
    if (!f->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        Ask::msgBox(QStringLiteral("No pudo iniciar un Archivo de Registro para este proceso"));
        return;
    }
    log_ = std::move(f);
    log_->write(kCRLF.toUtf8());
    // Has to be set before the heading is written, since RegistrarLog discards text while LogOk is
    // false.
    LogOk = true;
    const QString linea(50, u'#');
    const QLocale local;
    RegistrarLog(linea + kCRLF + QStringLiteral("Usuario: ") + Sesion().usuario + kCRLF + QStringLiteral("Fecha: ") +
                 local.toString(d, QLocale::ShortFormat) + QStringLiteral(" Hora: ") +
                 local.toString(t, QLocale::ShortFormat) + kCRLF + QStringLiteral("Computador: ") +
                 qEnvironmentVariable("COMPUTERNAME", Sesion().nombrePC) + kCRLF + linea);
}

void cContabilidad::RegistrarLog(const QString& texto) {
    if (!LogOk || !log_) return;
    // Held back until the pending vouchers' outcomes are known, so the log keeps row order.
    if (!pendientes_.empty()) {
        // Entries are only appended here, without their line ending. A pending voucher remembers
        // its closing entry by position (lugarLog), so inserting or removing earlier entries would
        // make it point at the wrong one.
        logRetenido_ << texto;
        return;
    }
    log_->write((texto + kCRLF).toUtf8());
    // Flushing after each entry hands it to the system at once, so what was logged is not left in
    // the program's buffer if the run ends abruptly.
    log_->flush();
}

// The file is closed before it is shown, and entries sent afterwards are dropped until IniciarLog
// runs again.
void cContabilidad::FinalizarLog(bool MostrarLog) {
    if (log_) log_->close();
    log_.reset();
    LogOk = false;
    // The conditions run left to right: the viewer is tried only for a file that exists, and the
    // message with the path appears only when opening it fails.
    if (MostrarLog && !rutaLog_.isEmpty() && QFile::exists(rutaLog_) && !Cifrar::AbrirArchivo(rutaLog_))
        Ask::msgBox(QStringLiteral("No hay en este equipo un programa que muestre el resumen. Quedó guardado en:\r\n") +
                        QDir::toNativeSeparators(rutaLog_),
                    vbInformation, QStringLiteral("Registro de eventos"));
}

// Case does not matter. A group not listed here leaves the previous table and key in place.
void cContabilidad::setGrpDatos(const QString& grupo) {
    const QString g = grupo.toUpper();
    if (g == u"ENTRADAS" || g == u"CUENTASCOBROC" || g == u"ENTRADAS_IMP") {
        tablaGrp_ = QStringLiteral("documentosentrada");
        llaveGrp_ = QStringLiteral("IdDocEnt");
    } else if (g == u"SALIDAS" || g == u"CUENTASCOBROV") {
        tablaGrp_ = QStringLiteral("documentossalida");
        llaveGrp_ = QStringLiteral("IdDocSal");
    } else if (g == u"CONTENEDORES") {
        tablaGrp_ = QStringLiteral("contenedores");
        llaveGrp_ = QStringLiteral("Salida");
    }
}

// Uses ED without checking it, so ED must be set first. Only the table name is lowercased; the key
// value goes in as an SQL literal.
bool cContabilidad::EstaAprobado(const QString& Tabla, const QString& CampoLlave, const QString& ValorLlave,
                                 ado::ConnectionPtr) {
    const QString sql = QStringLiteral("SELECT if(Aprobado IS NULL, 0, Aprobado) AS Aprobado FROM ") + Tabla.toLower() +
                        QStringLiteral(" WHERE ") + CampoLlave + QStringLiteral(" = ") + ado::sqlLiteral(ValorLlave);
    if (Sesion().modoDepuracion) DlgPersonal::MostrarTexto(sql);
    auto rs = ED->OpenRS(sql);
    // A failed query throws instead of returning false, so it cannot be mistaken for a document
    // that is not approved.
    if (!rs) throw VbError(ED->LastErrorNumber() ? ED->LastErrorNumber() : 3709, ED->LastErrorDesc());
    if (rs->RecordCount() == 0) return false;
    rs->MoveFirst();
    // Only -1 counts as approved: NULL was read as 0, and a stored 1 also gives false.
    return (*rs)["Aprobado"].Value().cLngLng() == -1;
}

// Pending events may run other handlers of the program before this returns, so callers should
// expect shared state to have changed.
void cContabilidad::Respirar() {
    if (respiro_.isValid() && respiro_.elapsed() < 10) return;
    QCoreApplication::processEvents();
    // Restarted after the events, so the 10 ms count from the end of the last turn and a slow turn
    // does not trigger another at once.
    respiro_.start();
}

// consultaOk tells a failed query (false) from an account that does not exist (true).
std::optional<cContabilidad::CuentaPUC> cContabilidad::LeerCuenta(const QString& cuenta, bool& consultaOk) {
    consultaOk = true;
    if (auto it = cuentas_.constFind(cuenta); it != cuentas_.constEnd()) return *it;
    TsrCadenas c;
    c.CadenaLarga(QStringLiteral("SELECT p.Codigo, p.SubCta, Descripcion NombreCta, p.Visible, p.NaturalezaCta, "
                                 "IF(ISNULL(s.ManejaSaldosIniciales), 0, s.ManejaSaldosIniciales) ManejaSaldosIniciales, "),
                  false);
    c.CadenaLarga(QStringLiteral("       IF(ISNULL(s.Moneda), 1, s.Moneda)Moneda, IdSubCuenta, IF(ISNULL(m.Cambio), 0, m.Cambio) Cambio "));
    // The left joins keep an account that has no subaccount or currency row; it then reads as
    // currency 1, rate 0 and no opening balances.
    c.CadenaLarga(QStringLiteral("FROM (puc p LEFT JOIN subcuentas s ON p.SubCta = s.IdSubCuenta) "));
    c.CadenaLarga(QStringLiteral("LEFT JOIN monedas m ON s.Moneda = m.IdMoneda "));
    c.CadenaLarga(QStringLiteral("WHERE p.Codigo = ") + ado::sqlLiteral(cuenta));
    auto rs = ED->OpenRS(c.Texto());
    if (!rs) {
        // A failure is not cached, so the next line with this account asks the server again.
        consultaOk = false;
        return std::nullopt;
    }
    CuentaPUC r;
    if (rs->RecordCount() > 0) {
        rs->MoveFirst();
        r.existe = true;
        r.manejaSaldosIniciales = (*rs)["ManejaSaldosIniciales"].Value().cLngLng() != 0;
        r.moneda = int((*rs)["Moneda"].Value().cLngLng());
        r.cambio = (*rs)["Cambio"].Value().cCur();
    }
    // Missing accounts are stored too, with existe false, which saves repeating the query for them
    // during the run.
    cuentas_.insert(cuenta, r);
    return r.existe ? std::optional<CuentaPUC>(r) : std::nullopt;
}

std::optional<QString> cContabilidad::CajaPuesto(const QString& puesto) {
    if (auto it = cajas_.constFind(puesto); it != cajas_.constEnd()) return *it;
    bool esNumero = false;
    const qlonglong n = puesto.trimmed().toLongLong(&esNumero);
    // Text that is not a number gets the same "ERROR" as a workstation whose account is NULL,
    // without a query.
    if (!esNumero) return QStringLiteral("ERROR");
    // The parsed number is sent, not the text: " 07 " looks for IdPuesto = 7.
    auto rs = ED->OpenRS(QStringLiteral("SELECT IF(CuentaCajaPref IS NULL, 'ERROR', CuentaCajaPref) AS CtaCaja "
                                        "FROM puestos WHERE IdPuesto = ") +
                         QString::number(n) + QStringLiteral(";"));
    if (!rs) return std::nullopt;
    QString cuenta;  // a workstation without row gives no account
    if (rs->RecordCount() > 0) {
        rs->MoveFirst();
        cuenta = (*rs)["CtaCaja"].Value().toText();
    }
    // The key is the text as received, so "7" and "07" are cached separately. An empty account is
    // kept as well, while a failed query returned earlier and is retried.
    cajas_.insert(puesto, cuenta);
    return cuenta;
}

}  // namespace telvar::accounting
