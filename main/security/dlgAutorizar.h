#pragma once
// The supervisor's authorisation: user name and password checked against `usuarios` and the
// level or user list the permission demands, plus one row per value the guarded task wants
// entered, written back into the caller's parameters. In value-only mode (LoginSucceeded set
// before loading) the credentials are hidden. Places and sizes are kept in twips.
#include <QDialog>
#include <QList>
#include <QRect>
#include <QString>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace telvar {
class TsrParametro;
class TsrParametros;
}  // namespace telvar

namespace telvar::security {

class dlgAutorizar : public QDialog {
    Q_OBJECT
public:
    explicit dlgAutorizar(QWidget* parent = nullptr);
    ~dlgAutorizar() override;

    QString UsuariosReq;
    int NivelRequerido = 0;
    bool LoginSucceeded = false;
    QString MensajeDlg;
    int NumLineas = 0;
    TsrParametros* Parametros = nullptr;  // not owned
    bool TieneParam = false;
    bool Cancelado = false;

    // Keeps the values entered since loading in the collection.
    void DevRS();
    // Lays out (or reuses) the row of one value and fills it.
    void AddParametro(TsrParametro& prm);

    // The load: runs once, at the first write into the user box or at the first showing.
    void Cargar();
    // Writes the user box (loading the window first).
    void setUsuario(const QString& usuario);

    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdBuscar_Click(int n);

    QLabel* lblMsg() const { return lblMsg_; }
    QLineEdit* txtUserName() const { return txtUserName_; }
    QLineEdit* txtPassword() const { return txtPassword_; }
    QPushButton* cmdOK() const { return cmdOK_; }
    QPushButton* cmdCancel() const { return cmdCancel_; }
    int Filas() const { return nFilas_; }
    QLineEdit* TxtValor(int n) const;
    QLabel* Etiqueta(int n) const;
    QToolButton* cmdBuscar(int n) const;
    // The row's validation mark: "", "VALIDADO" or "SINVALIDAR".
    QString Marca(int n) const;

    // Layout in twips.
    static QRect Tw(const QWidget* w);
    int AltoVentana() const { return altoVentana_; }
    QWidget* PicSup() const { return picSup_; }
    QWidget* PicMed() const { return picMed_; }
    QWidget* PicInf() const { return picInf_; }
    QFrame* Frame2() const { return frame2_; }
    QFrame* FrameInf() const { return frameInf_; }

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void reject() override;

private:
    struct Fila {
        QLabel* etiqueta = nullptr;
        QLineEdit* txt = nullptr;
        QToolButton* buscar = nullptr;
        QString marca;
        bool pendiente = false;  // typed since the box was last left
    };
    void acomodar();
    void ajustarEtiquetas();
    void ordenTabulacion();
    int filaDe(const QObject* o) const;
    TsrParametro* miembro(int n) const;
    void entrarValor(int n);
    bool salirValor(int n);
    bool teclaValor(int n, QKeyEvent* k);
    void siguiente();
    void cambio(int n);

    QWidget* picSup_;
    QWidget* picMed_;
    QWidget* picInf_;
    QFrame* frame2_;
    QFrame* frameInf_;
    QLabel* lblMsg_;
    QLabel* lbL1_;
    QLabel* lbL2_;
    QLineEdit* txtUserName_;
    QLineEdit* txtPassword_;
    QPushButton* cmdOK_;
    QPushButton* cmdCancel_;
    QList<Fila> filas_;
    QList<QWidget*> tab_;
    int nFilas_ = 0;
    bool cargado_ = false;
    bool primeraActivacion_ = true;
    bool validando_ = false;
    int altoVentana_ = 3690;
};

}  // namespace telvar::security
