#pragma once
// What the synchronisation windows share: the progress display of their engine's events (a bar
// from 0 to the table's rows and a status label), Esc asking to cancel a run under way, and a
// window that closes only through its "Cerrar" button.
#include <QDialog>
#include <QString>

class QLabel;
class QProgressBar;

namespace telvar::sync {

class VentanaSincro : public QDialog {
    Q_OBJECT
public:
    QProgressBar* BarraProgreso = nullptr;
    QLabel* lblState = nullptr;

    // Esc while the engine is under way asks to cancel it.
    void TeclaEsc();
    void cmdCerrar_Click();

protected:
    explicit VentanaSincro(QWidget* parent = nullptr);

    // A control's place in twips.
    static void Poner(QWidget* w, int izquierda, int arriba, int ancho, int alto);
    // The bar and the label inside `marco` at the given places (twips); both start hidden.
    void CrearProgreso(QWidget* marco, const QRect& barra, const QRect& etiqueta);
    // Shows the engine's progress events and watches its Procesando and Cancelar flags. The
    // engine must outlive the window's use of it (the window owns it).
    template <class Motor>
    void SeguirMotor(Motor* motor) {
        procesando_ = &motor->Procesando;
        cancelar_ = &motor->Cancelar;
        connect(motor, &Motor::InicioGrupo, this, &VentanaSincro::InicioGrupo, Qt::DirectConnection);
        connect(motor, &Motor::ItemGrupo, this, &VentanaSincro::ItemGrupo, Qt::DirectConnection);
        connect(motor, &Motor::FinalGrupo, this, &VentanaSincro::FinalGrupo, Qt::DirectConnection);
        connect(motor, &Motor::MsgStatus, this, &VentanaSincro::MsgStatus, Qt::DirectConnection);
    }

    void InicioGrupo(QString& NombreGrupo, int& TotalReg);
    void ItemGrupo(int& NumReg);
    void FinalGrupo(int& TotalReg);
    void MsgStatus(QString& Msg);

    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void reject() override;

private:
    QString grupo_;
    bool* procesando_ = nullptr;
    bool* cancelar_ = nullptr;
    bool cerrando_ = false;
};

}  // namespace telvar::sync
