#pragma once
// The about box: product, version with its comment, build date, platform and the release notes.
#include <QDialog>

class QLabel;

namespace telvar {
class TsrButton;
}

namespace telvar::shell {

class frmSplash : public QDialog {
    Q_OBJECT
public:
    explicit frmSplash(QWidget* parent = nullptr);

    QLabel* lblCompanyProduct;
    QLabel* lblPlataforma;
    QLabel* lblVersion;
    QLabel* lblComentario;
    QLabel* LblFecha;
    TsrButton* cmdNotas;
    TsrButton* CmdCerrar;

    void cmdNotas_Click();
    void ImgProd_DblClick();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    QLabel* imgProd_;
};

// frmTip: a tip of TIPOFDAY.TXT at random, and the choice of showing tips at start-up.
class frmTip : public QDialog {
    Q_OBJECT
public:
    explicit frmTip(QWidget* parent = nullptr);

    bool LoadTips(const QString& sFile);
    void DisplayCurrentTip();
    void ShowRandomTip();
    QString TextoActual() const;
    int TipIndex = 0;
    QStringList TipList;

private:
    QLabel* lblTipText_;
};

// Registers the windows of this folder by name ("frmSplash", "frmTip", "frmPuestos").
void RegistrarVentanasShell();

} // namespace telvar::shell
