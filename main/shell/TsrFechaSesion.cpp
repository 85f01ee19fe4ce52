/*
 * Holds the session's working date and recomputes what hangs on it. FechaSesion is the centre: it
 * checks the month against the initial month and the `meses` table, lets listeners cancel, and
 * after acceptance stores the date, derives the month codes, limits and period, and publishes the
 * main ones with one SET statement. Month codes are four-character year-month texts, compared as
 * text. setED must have supplied a connection first, and setMesINI the initial month if a lower
 * limit is wanted.
 */
#include "TsrFechaSesion.h"

#include "GeneralPRG.h"
#include "SesionPrg.h"
#include "TsrADO.h"
#include "VbDate.h"
#include "VbError.h"

#include <QPointer>

namespace telvar::shell {

namespace {

// A QPointer does not own the object and turns null when it is destroyed, so FechaSesionActiva
// then returns null instead of a dangling pointer.
QPointer<TsrFechaSesion> g_activa;

QString dos(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

// A date for SQL: year, month and day joined by "/".
QString fechaSQL(double fecha) {
    const DateParts p = VbDate::split(fecha);
    return QStringLiteral("%1/%2/%3").arg(p.year, 4, 10, QLatin1Char('0')).arg(dos(p.month), dos(p.day));
}

} // namespace

TsrFechaSesion* FechaSesionActiva() { return g_activa; }
void RegistrarFechaSesion(TsrFechaSesion* fs) { g_activa = fs; }

TsrFechaSesion::TsrFechaSesion(QObject* parent) : QObject(parent) {}

dbaccess::TsrADO& TsrFechaSesion::ed() const {
    if (!ed_) throw VbError(91, QStringLiteral("Object variable or With block variable not set"));
    return *ed_;
}

QString TsrFechaSesion::CodigoMes(double fecha) {
    const DateParts p = VbDate::split(fecha);
    return dos(p.year % 100) + dos(p.month);
}

QString TsrFechaSesion::RestarMes(const QString& StrMes) {
    if (StrMes.size() != 4) return QString();
    bool okA = false, okM = false;
    int anio = StrMes.left(2).toInt(&okA);
    int mes = StrMes.right(2).toInt(&okM) - 1;
    if (!okA || !okM) return QString();
    // Month 00 is a valid step below 01, so the year turns only below it: "2513" gives "2512",
    // while "0000" makes both month and year -1, which end as "9912".
    if (mes < 0) {
        mes = 12;
        anio -= 1;
    }
    if (anio < 0) anio += 100;
    return dos(anio) + dos(mes);
}

double TsrFechaSesion::UltimoDiaMes(double mFecha) const { return GeneralPRG::UltimoDiaMes(mFecha); }

QString TsrFechaSesion::fEstado(const QString& YYMM) {
    const QString e = ed().ObtenerDato(QStringLiteral("SELECT Estado FROM meses m WHERE m.IdMes = ") +
                                           dbaccess::TsrADO::Literal(YYMM),
                                       QString(), QString(), QStringLiteral("Estado"), QStringLiteral("'"),
                                       QStringLiteral("N"));
    return e.isEmpty() ? QStringLiteral("N") : e;
}

QString TsrFechaSesion::OtroAnio(double fecha, const QString& YYMM, const QString& patron) {
    const auto mes = [&](const char* funcion) {
        return ed().ObtenerDato(QStringLiteral("SELECT %1(IdMes) AS Mes FROM meses").arg(QLatin1String(funcion)), QString(), QString(),
                                QStringLiteral("Mes"), QStringLiteral("'"), QString());
    };
    const QString primero = mes("MIN"), ultimo = mes("MAX");
    bool a = false, b = false;
    const int desde = primero.left(2).toInt(&a), hasta = ultimo.left(2).toInt(&b), yy = YYMM.left(2).toInt();
    if (!a || !b || (yy >= desde && yy <= hasta)) return QString();
    const int anio = VbDate::split(fecha).year;
    // The database's year takes its century from the date: with months 2401 to 2412 and a date in
    // 2025, 2025 - 25 + 24 gives 2024. A later year is measured against the last month, an earlier
    // one against the first.
    const QString propio = QString::number(anio - yy + (yy > hasta ? hasta : desde));
    const QString otro = QString::number(anio);
    return QStringLiteral("\r\n\r\nEsta base de datos es del año ") + propio + QStringLiteral(" y no tiene los meses de ") + otro +
           QStringLiteral(": para registrar documentos de ") + otro + QStringLiteral(" ingrese al año ") + otro +
           QStringLiteral(", escribiendo al iniciar la sesión una fecha de ese año (por ejemplo ") +
           GeneralPRG::EscribirFecha(fecha, patron) + QStringLiteral(").");
}

// Reads fechaSesion_, so a new date must be stored before the call. If several periods cover the
// date, the first row returned is used.
QString TsrFechaSesion::PeriodoActivo() {
    try {
        const QString f = dbaccess::TsrADO::Literal(fechaSQL(fechaSesion_));
        auto rs = ed().OpenRS(QStringLiteral("SELECT * FROM periodos WHERE (FechaInicial <= ") + f +
                              QStringLiteral(") AND (FechaFinal >= ") + f + QStringLiteral(")"));
        if (!rs || rs->RecordCount() == 0 || rs->isEOF()) return QStringLiteral("0000");
        const QString p = rs->Fields().Item(QStringLiteral("IdPeriodo")).Value().toText();
        rs->Close();
        return p;
    } catch (const std::exception&) {
        // In debugging mode the error reaches the caller instead of being turned into "0000".
        if (Sesion().modoDepuracion) throw;
        return QStringLiteral("0000");
    }
}

QString TsrFechaSesion::ObtenerPMA() {
    // Months before the initial month do not count; nothing is deleted to find the first open one.
    QString sql = QStringLiteral("SELECT MIN(IdMes)PMA FROM meses m WHERE m.Estado = 'A'");
    if (!mesINI_.isEmpty()) sql += QStringLiteral(" AND m.IdMes >= ") + dbaccess::TsrADO::Literal(mesINI_);
    const QString v = ed().ObtenerDato(sql, QString(), QString(), QStringLiteral("PMA"), QStringLiteral("'"),
                                       QStringLiteral("ERROR"));
    if (v == QLatin1String("ERROR") || v.compare(QLatin1String("Error"), Qt::CaseSensitive) == 0) {
        QString m = QStringLiteral("No fué posible obtener el primer mes abierto");
        emit Error(m);
        // This text has five characters, so RestarMes turns it into an empty last closed month.
        return QStringLiteral("ERROR");
    }
    return v;
}

QString TsrFechaSesion::SentenciaVariables(double fecha, const QString& periodo, const QString& mesACT, double pda,
                                           double uda, double pdm, double udm) {
    using dbaccess::TsrADO;
    const QString f = TsrADO::Literal(fechaSQL(fecha));
    return QStringLiteral("SET @FechaProg = ") + f + QStringLiteral(", @FechaPrg = ") + f + QStringLiteral(", @PERIODO = ") +
           TsrADO::Literal(periodo) + QStringLiteral(", @MesACT = ") + TsrADO::Literal(mesACT) + QStringLiteral(", @PDA = ") +
           TsrADO::Literal(fechaSQL(pda)) + QStringLiteral(", @UDA = ") + TsrADO::Literal(fechaSQL(uda)) +
           QStringLiteral(", @PDM = ") + TsrADO::Literal(fechaSQL(pdm)) + QStringLiteral(", @UDM = ") +
           TsrADO::Literal(fechaSQL(udm));
}

void TsrFechaSesion::FechaSesion(const QString& mes, double fecha) {
    const QString c = CodigoMes(fecha);
    bool aceptado = true;
    mensajeRechazo_.clear();
    // An empty mesINI_ is never greater than a code, so it sets no lower limit. The refusal text
    // is handed to AnstesDeCambiar, not to Error.
    if (mesINI_ > c) {
        mensajeRechazo_ = QStringLiteral("Esta intentando establecer una Fecha Inferior al Mes Inicial, Consulte al Administrador de Sistema");
        aceptado = false;
    }
    const QString s = fEstado(c);
    mesInexistente_ = s == QLatin1String("N");
    QString patron = Sesion().regional.FormatoFecha;
    if (patron.isEmpty()) patron = QStringLiteral("DD/MM/YYYY");
    const QString inicio = QStringLiteral("El mes correspondiente a esta fecha << ") + GeneralPRG::EscribirFecha(fecha, patron);
    if (s == QLatin1String("N")) {
        QString m = inicio + QStringLiteral(" >> no existe ") + OtroAnio(fecha, c, patron);
        emit Error(m);
        aceptado = false;
    } else if (s == QLatin1String("C")) {
        // A closed month is reported but does not by itself refuse the date.
        QString m = inicio + QStringLiteral(" >> ya está cerrado ");
        emit Error(m);
    }
    // Listeners are asked when the month changes or a code is given, not for another day of the
    // same month. Cancel can refuse an accepted date, but leaving it false does not lift an
    // earlier refusal.
    if (c != mesACT_ || !mes.isEmpty()) {
        QString yyyy = QStringLiteral("%1").arg(VbDate::split(fecha).year, 4, 10, QLatin1Char('0'));
        QString mesEvento = c;
        QString mensaje = mensajeRechazo_;
        bool cancel = false;
        emit AnstesDeCambiar(yyyy, mesEvento, mensaje, cancel);
        if (cancel) aceptado = false;
    }
    aceptado_ = aceptado;
    // Returning here, before the first assignment below, keeps the previous date and its derived
    // values intact.
    if (!aceptado) return;

    double d = fecha;
    // In the initial month the date moves to the month's end: with "2501" as initial month, 10
    // January 2025 is stored as 31 January.
    if (c == mesINI_) d = UltimoDiaMes(d);
    fechaSesion_ = d;
    estado_ = s;
    // With mes "2513" and 31 December 2025, the current code is "2513" and the previous one
    // "2512", while the month limits and state still come from December.
    mesACT_ = mes.isEmpty() ? c : mes;
    const DateParts p = VbDate::split(d);
    pda_ = VbDate::dateSerial(p.year, 1, 1);
    uda_ = VbDate::dateSerial(p.year, 12, 31);
    pdm_ = VbDate::dateSerial(p.year, p.month, 1);
    udm_ = UltimoDiaMes(d);
    pma_ = ObtenerPMA();
    umc_ = RestarMes(pma_);
    mesANT_ = RestarMes(mesACT_);
    periodo_ = PeriodoActivo();
    mes13_ = dos(p.year % 100) + QStringLiteral("13");
    ed().ExecuteSQL(SentenciaVariables(d, periodo_, mesACT_, pda_, uda_, pdm_, udm_));
    // Emitted last, so listeners find the derived values computed and the SET statement already
    // sent.
    emit AlCambiar(fechaSesion_);
}

} // namespace telvar::shell
