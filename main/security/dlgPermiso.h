#pragma once
// The privilege editor: what one user may do in one form (shown in the menu, add, modify and
// delete in the principal and secondary sections) and his row filter, a list of values kept
// in `privilegios`.`Filtro` as "'A', 'B'". The dialog writes nothing; GenerarSQL gives the
// update its opener runs.
#include <QDialog>
#include <QString>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace telvar::security {

class frmUsuarios;

class dlgPermiso : public QDialog {
    Q_OBJECT
public:
    explicit dlgPermiso(QWidget* parent = nullptr);
    ~dlgPermiso() override;

    // The opening window; its RsPriv stands on the form being edited. Setting it loads the
    // dialog: the marks the form allows and the filter frame when the form takes a filter.
    void setFrmPadre(frmUsuarios* padre);
    frmUsuarios* FrmPadre() const { return padre_; }

    bool Ok = false;

    // The list as a privilege filter text, and back.
    QString Filtro() const;
    void setFiltro(const QString& texto);

    // The update of the user's row for the form in the code box.
    QString GenerarSQL(const QString& CodUser) const;

    QLineEdit* txtCampo(int i) const { return txt_[i]; }
    QCheckBox* ChkP(int i) const { return chk_[i]; }
    QListWidget* ListaF() const { return lista_; }
    QPushButton* CmdMas() const { return mas_; }
    QPushButton* CmdMenos() const { return menos_; }
    QGroupBox* FraFiltro() const { return fraFiltro_; }

    void CmdMas_Click();
    void CmdMenos_Click();
    void ListaF_Click();
    // F11 in the value box: the pick list of the filter kind.
    void BuscarValor();
    void cmdAceptar_Click();
    void cmdCancelar_Click();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void reject() override;

private:
    frmUsuarios* padre_ = nullptr;
    QLineEdit* txt_[3];
    QCheckBox* chk_[7];
    QListWidget* lista_;
    QPushButton* mas_;
    QPushButton* menos_;
    QGroupBox* fraFiltro_;
};

}  // namespace telvar::security
