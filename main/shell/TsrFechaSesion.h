#pragma once
// The working date of the session and what derives from it (month code, year and month
// boundaries, first open and last closed month, period, month state). Every accepted change is
// published as server session variables on the session connection. Events are signals with
// reference arguments: connect them directly; the handler's changes are read back.
#include <QObject>
#include <QString>

namespace telvar::dbaccess {
class TsrADO;
}

namespace telvar::shell {

class TsrFechaSesion : public QObject {
    Q_OBJECT
public:
    explicit TsrFechaSesion(QObject* parent = nullptr);

    void setED(dbaccess::TsrADO* ed) { ed_ = ed; }
    dbaccess::TsrADO* ED() const { return ed_; }

    QString MesINI() const { return mesINI_; }
    void setMesINI(const QString& v) { mesINI_ = v; }
    QString Mes13() const { return mes13_; }
    double PDA() const { return pda_; }
    double UDA() const { return uda_; }
    double PDM() const { return pdm_; }
    double UDM() const { return udm_; }
    QString MesACT() const { return mesACT_; }
    QString MesANT() const { return mesANT_; }
    QString PMA() const { return pma_; }
    QString UMC() const { return umc_; }
    QString Estado() const { return estado_; }
    QString PERIODO() const { return periodo_; }

    // Changes the session date; `mes`, when not empty, becomes the month code (the closing
    // month "13" is reached this way). A refused change leaves every value as it was.
    void FechaSesion(const QString& mes, double fecha);
    // Whether the last FechaSesion was accepted.
    bool UltimoCambioAceptado() const { return aceptado_; }
    // Whether the last FechaSesion was refused because its month has no row in `meses`.
    bool UltimoMesInexistente() const { return mesInexistente_; }

    // The month code before `StrMes` ("2501" -> "2500", "2500" -> "2412"); empty unless four characters.
    static QString RestarMes(const QString& StrMes);
    // The month code (two-digit year, two-digit month) of a date.
    static QString CodigoMes(double fecha);
    // The period of `periodos` holding the session date; "0000" when none or on an error.
    QString PeriodoActivo();
    double UltimoDiaMes(double mFecha) const;
    // State letter of a month of `meses`; "N" when the month has no row.
    QString fEstado(const QString& YYMM);
    // A date of a year whose months this company database lacks belongs to that year's company:
    // what to do, to follow "no existe"; empty for a month missing inside the database's year.
    QString OtroAnio(double fecha, const QString& YYMM, const QString& patron);

    // The statement that publishes the date values as server session variables.
    static QString SentenciaVariables(double fecha, const QString& periodo, const QString& mesACT, double pda,
                                      double uda, double pdm, double udm);

signals:
    void AnstesDeCambiar(QString& YYYY, QString& MES, QString& MensajeErr, bool& Cancel);
    void AlCambiar(double& FechaNueva);
    void DespuesDeCambiar(double FechaNueva);
    void Error(QString& MensajeErr);

private:
    QString ObtenerPMA();
    dbaccess::TsrADO& ed() const;

    dbaccess::TsrADO* ed_ = nullptr;
    QString mensajeRechazo_;
    bool aceptado_ = false;
    bool mesInexistente_ = false;
    QString mesINI_;
    double fechaSesion_ = 0;
    QString mesACT_, mesANT_, pma_, umc_, mes13_, periodo_;
    QString estado_ = QStringLiteral("N");
    double pda_ = 0, uda_ = 0, pdm_ = 0, udm_ = 0;
};

// The session's one date object (created by the login window, which registers it here).
TsrFechaSesion* FechaSesionActiva();
void RegistrarFechaSesion(TsrFechaSesion* fs);

} // namespace telvar::shell
