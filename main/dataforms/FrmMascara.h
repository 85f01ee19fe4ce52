#pragma once
// "Especificaciones mínimas": composes an article's fiscal description from the minimum
// specifications of its customs subheading. The opener sets GrupoEM, NombreEM, Nombre, Marca
// and Referencia, shows it modally and reads NombreFiscal (empty after Cancel) and NombreEM.
#include "TextoEspMin.h"

#include <QDialog>
#include <QList>
#include <QString>

class QFrame;
class QLabel;
class QPushButton;
class QTextEdit;

namespace telvar::dataforms {

class TsrCampo;

class FrmMascara : public QDialog {
    Q_OBJECT
public:
    explicit FrmMascara(QWidget* parent = nullptr);

    QString GrupoEM;
    QString NombreEM;
    QString Nombre;
    QString Marca;
    QString Referencia;
    QString NombreFiscal;

    // The first activation of an opening: reads the subheading and lays the fields out.
    void Activar();
    void OKButton_Click();
    void CancelButton_Click();
    // The window's size changed (W, H in twips).
    void Redimensionar(int W, int H);

    int CantCampos() const { return int(campos_.size()); }
    TsrCampo* Campos(int i) const { return campos_.value(i); }
    QString Descripcion() const;
    QString Explicacion() const;
    QList<FilaMascara> Filas() const { return filas_; }

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void reject() override;

private:
    void Cargar();
    void Componer();
    void campo_KeyPress(int i, int& KeyAscii);
    void validarAlSalir(QWidget* antes, QWidget* ahora);

    QList<TsrCampo*> campos_;
    QList<FilaMascara> filas_;
    QString unidos_;
    QTextEdit* rtbExplicacion_;
    QFrame* picture1_;
    QLabel* lblNombre_;
    QFrame* fraOkCancel_;
    QPushButton* ok_;
    QPushButton* cancel_;
    bool primeraActivacion_ = true;
    bool validando_ = false;
};

}  // namespace telvar::dataforms
