#pragma once
// The workstation chooser "Puestos": the session's open month, working date and database, the
// workstations of `puestos`, and the switch of the session to another one. Windows already open
// keep the workstation they read; the chooser says so before it changes anything.
#include "TsrPuestos.h"

#include <QWidget>

class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace telvar::shell {

class frmPuestos : public QWidget {
    Q_OBJECT
public:
    explicit frmPuestos(QWidget* parent = nullptr);

    bool EsFormDatos = false;
    TsrPuestos oPuestos;
    TsrPuestoPtr oPuesto;     // the active workstation when the window loaded; none when not listed
    TsrPuestoPtr oPuestoNEW;  // the one chosen

    QGroupBox* fraInfo;
    QLabel* lblInfo[3];
    QGroupBox* Frame1;
    QListWidget* ListPuestos;
    QLabel* lblPuesto;
    QWidget* Picture1;
    QPushButton* cmdSalir;

    void Form_Load();
    void ListPuestos_Click();
    void cmdSalir_Click();

protected:
    void resizeEvent(QResizeEvent* e) override;
    // Enter presses the exit button, the window's default.
    void keyPressEvent(QKeyEvent* e) override;

private:
    QString nombreElegido_;
};

}  // namespace telvar::shell
