#pragma once
// The modal dialog that asks for the values of typed parameters: one TsrCampo bound to each
// parameter, a lookup button where the parameter names a source, session defaults, the
// weighing scale (F4) and the calculator (F9). The values travel in the parameter objects;
// `Ok` tells whether the user accepted. Places are in twips.
#include <QDialog>
#include <QList>
#include <QString>
#include <memory>

class QFrame;
class QLabel;
class QPushButton;
class QToolButton;

namespace telvar {
class SerialComm;
class TsrParametro;
class TsrParametros;
}  // namespace telvar

namespace telvar::dataforms {

class TsrCampo;

class dlgParametros : public QDialog {
    Q_OBJECT
public:
    explicit dlgParametros(QWidget* parent = nullptr);
    ~dlgParametros() override;

    bool Ok = false;
    QString DlgTitulo;
    QString DlgMensaje;
    bool CargarCamposOk = false;
    TsrParametros* Parametros = nullptr;  // not owned

    // Builds the rows (run when the dialog is first shown, or earlier by the caller).
    void Cargar();
    // The first activation: the focus to the first field that is not locked.
    void PrimeraActivacion();

    void OKButton_Click();
    void CancelButton_Click();
    void cmdBuscar_Click(int i);
    // F4 in field i.
    void LeerBascula(int i);
    // F9 in field i.
    void AbrirCalculadora(int i);

    int Campos() const { return int(campos_.size()); }
    TsrCampo* txtCampo(int i) const { return campos_.value(i); }
    QToolButton* cmdBuscar(int i) const { return botones_.value(i); }
    // Tab positions as the rows were built (field i, then its button when it has one).
    int TabIndexCampo(int i) const { return tabCampo_.value(i, -1); }
    int TabIndexBoton(int i) const { return tabBoton_.value(i, -1); }
    QLabel* lblMensaje() const { return lblMensaje_; }
    QPushButton* OKButton() const { return ok_; }
    QPushButton* CancelButton() const { return cancel_; }
    // Heights and tops in twips, for the layout tests.
    int TopFraRs() const { return topFraRs_; }
    int AltoFraRs() const { return altoFraRs_; }
    int TopFraBotones() const { return topFraBotones_; }
    int AltoVentana() const { return altoVentana_; }
    int AltoMensaje() const { return altoMensaje_; }

    // The serial port of the scale (kept between readings, as the control on the window is).
    SerialComm& MSComm1();

protected:
    void showEvent(QShowEvent* e) override;
    void reject() override;

private:
    void valoresDeSesion(TsrParametro& p);
    void validarAlSalir(QWidget* antes, QWidget* ahora);
    int campoDe(QWidget* w) const;
    void siguiente(QWidget* desde);

    QFrame* fraMensaje_;
    QFrame* shapeMsg_;
    QLabel* lblMensaje_;
    QFrame* fraRs_;
    QFrame* fraBotones_;
    QFrame* shapeBt_;
    QPushButton* ok_;
    QPushButton* cancel_;
    QList<TsrCampo*> campos_;
    QList<QToolButton*> botones_;
    QList<QString> origenes_;
    QList<int> tabCampo_, tabBoton_;
    std::unique_ptr<SerialComm> comm_;
    bool cargado_ = false;
    bool primeraActivacion_ = true;
    bool validando_ = false;
    int topFraRs_ = 0, altoFraRs_ = 0, topFraBotones_ = 0, altoVentana_ = 0, altoMensaje_ = 0;
};

}  // namespace telvar::dataforms
