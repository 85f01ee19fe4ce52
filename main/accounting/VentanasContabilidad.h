#pragma once
// The accounting windows the menus open by name: the day's accounting interface
// ("frmInterface") and the month close ("frmCierreMes"). Thin: the work is in InterfaceDia and
// CierreMes.
#include <QWidget>

#include "CierreMes.h"
#include "InterfaceDia.h"
#include "LibrosOficiales.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QShortcut;

namespace telvar {
class TsrButton;
namespace grid {
class RejillaEsp;
}
}  // namespace telvar

namespace telvar::accounting {

// Registers the windows with the class factory (start-up).
void RegistrarVentanasContabilidad();
// Attaches the voucher windows' option buttons ("cmdCierreRes", "cmdImportar") to the generic
// windows of table "transacciones" (start-up).
void RegistrarManejadoresContabilidad();

class frmInterface : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool EsFormDatos READ EsFormDatos)
public:
    explicit frmInterface(QWidget* parent = nullptr);
    bool EsFormDatos() const { return false; }

    InterfaceDia& Logica() { return logica_; }
    TsrButton* cmdContab(int i) const { return cmdContab_[i]; }
    TsrButton* cmdAP(int i) const { return cmdAP_[i]; }
    TsrButton* cmdExportar() const { return cmdExportar_; }
    TsrButton* cmdInformes() const { return cmdInformes_; }
    QPushButton* cmdSalir() const { return cmdSalir_; }
    QWidget* Picture1() const { return picture1_; }
    void Picture1_Click();

protected:
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    InterfaceDia logica_;
    QGroupBox* fraDoc_ = nullptr;
    grid::RejillaEsp* rejillaDoc_ = nullptr;
    QWidget* picture1_ = nullptr;
    TsrButton* cmdContab_[2] = {};
    TsrButton* cmdAP_[2] = {};
    TsrButton* cmdExportar_ = nullptr;
    TsrButton* cmdInformes_ = nullptr;
    QPushButton* cmdSalir_ = nullptr;
    QShortcut* escImpresion_ = nullptr;
};

class frmCierreMes : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool EsFormDatos READ EsFormDatos)
    Q_PROPERTY(bool Cancelado READ Cancelado)
public:
    explicit frmCierreMes(QWidget* parent = nullptr);
    bool EsFormDatos() const { return false; }
    bool Cancelado() const { return false; }

    CierreMes& Logica() { return logica_; }
    TsrButton* cmdOpcion() const { return cmdOpcion_; }
    TsrButton* cmdAprobarMes() const { return cmdAprobarMes_; }
    TsrButton* cmdMenos() const { return cmdMenos_; }
    TsrButton* cmdMas() const { return cmdMas_; }
    QCheckBox* chkSR() const { return chkSR_; }
    QLabel* lblAviso() const { return lblAviso_; }
    void ActualizarRejilla();

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void Mostrar();
    CierreMes logica_;
    QLabel* lblAviso_ = nullptr;  // why "PreAprobar Documentos" waits and what to do
    QGroupBox* fraDoc_ = nullptr;
    grid::RejillaEsp* rejillaDoc_ = nullptr;
    QWidget* picture1_ = nullptr;
    QCheckBox* chkSR_ = nullptr;
    TsrButton* cmdMenos_ = nullptr;
    TsrButton* cmdMas_ = nullptr;
    TsrButton* cmdOpcion_ = nullptr;
    TsrButton* cmdAprobarMes_ = nullptr;
    QPushButton* cmdSalir_ = nullptr;
};

// "Libros Oficiales": the list of books, the session's month, date and database, and the print
// action, which produces the chosen book in the preview.
class frmLibros : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool EsFormDatos READ EsFormDatos)
    Q_PROPERTY(bool Cancelado READ Cancelado)
public:
    explicit frmLibros(QWidget* parent = nullptr);
    bool EsFormDatos() const { return false; }
    bool Cancelado() const { return false; }

    LibrosOficiales& Logica() { return logica_; }
    QListWidget* ListLibros() const { return listLibros_; }
    QLabel* lblInfo(int i) const { return lblInfo_[i]; }
    QLabel* Lbl1() const { return lbl1_; }
    QPushButton* Cmd1() const { return cmd1_; }
    QPushButton* cmdSalir() const { return cmdSalir_; }
    void Imprimir();
    // The exit question; true when the window closes.
    bool Salir();

protected:
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    LibrosOficiales logica_;
    QGroupBox* frame1_ = nullptr;
    QGroupBox* fraInfo_ = nullptr;
    QGroupBox* frame2_ = nullptr;
    QListWidget* listLibros_ = nullptr;
    QLabel* lblInfo_[3] = {};
    QLabel* lbl1_ = nullptr;
    QPushButton* cmd1_ = nullptr;
    QWidget* picture1_ = nullptr;
    QPushButton* cmdSalir_ = nullptr;
};

}  // namespace telvar::accounting
