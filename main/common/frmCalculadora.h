#pragma once
// Four-operation calculator: a left-to-right accumulator. Every operator applies the pending
// operation to the accumulator and the shown number, then becomes pending itself. ENTER
// evaluates once and reads "VOLVER"; a second ENTER accepts.
#include "Currency.h"

#include <QDialog>
#include <QList>

class QLineEdit;
class QPushButton;
class QStatusBar;

namespace telvar {

class frmCalculadora : public QDialog {
    Q_OBJECT
public:
    explicit frmCalculadora(QWidget* parent = nullptr);

    void setValorInicial(Currency valor);

    double Acum = 0;
    bool Acepto = false;

    // Kinds of the last input.
    enum Entrada { Ninguna = 0, Digito = 1, Separador = 2, Operacion = 3 };

    // What a key of the keyboard does ("0".."9", ",", ".", "/", "*", "-", "+"); false when the
    // key was dropped.
    bool Tecla(QChar c);
    // The buttons.
    void InsertarDigitos(const QString& texto);
    void Decimal();
    void Operador(QChar op);
    void Aceptar();
    void Cancelar();

    QLineEdit* Display() const { return display_; }
    QPushButton* CmdAceptar() const { return cmdAceptar_; }
    QStatusBar* Status() const { return status_; }
    double NewValDisp() const { return newValDisp_; }
    QChar OpPendiente() const { return opPendiente_; }

protected:
    bool eventFilter(QObject* obj, QEvent* e) override;
    void reject() override { Cancelar(); }

private:
    void insertar(const QString& texto);
    void aplicar();
    void displayCambio();
    static QString nombreOperacion(QChar op);

    QLineEdit* display_ = nullptr;
    QPushButton* cmdAceptar_ = nullptr;
    QPushButton* cmdCancelar_ = nullptr;
    QStatusBar* status_ = nullptr;
    double newValDisp_ = 0;
    QChar opPendiente_ = u' ';
    QChar opNueva_ = u' ';
    bool primerValor_ = true;
    int ultimaEntrada_ = Ninguna;
};

} // namespace telvar
