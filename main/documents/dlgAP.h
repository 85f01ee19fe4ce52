#pragma once
// The approve and annul dialog ("Opciones") over one row of a main table. Openers set
// TablaPrincipal, CampoLlave, VrCampoLlave and ED (as members or as Qt properties when they
// create it by name, "DLGAP") and show it modally.
#include <QDialog>
#include <array>

#include "AprobacionDoc.h"

class QGroupBox;
class QPushButton;
class QTabWidget;

namespace telvar::documents {

class dlgAP : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString TablaPrincipal READ TablaPrincipal WRITE setTablaPrincipal)
    Q_PROPERTY(QString CampoLlave READ CampoLlave WRITE setCampoLlave)
    Q_PROPERTY(QString VrCampoLlave READ VrCampoLlave WRITE setVrCampoLlave)
    Q_PROPERTY(QObject* ED READ EDObjeto WRITE setEDObjeto)
public:
    explicit dlgAP(QWidget* parent = nullptr);

    static void Registrar();

    QString TablaPrincipal() const { return ap_.TablaPrincipal; }
    void setTablaPrincipal(const QString& v) { ap_.TablaPrincipal = v; }
    QString CampoLlave() const { return ap_.CampoLlave; }
    void setCampoLlave(const QString& v) { ap_.CampoLlave = v; }
    QString VrCampoLlave() const { return ap_.VrCampoLlave; }
    void setVrCampoLlave(const QString& v) { ap_.VrCampoLlave = v; }
    dbaccess::TsrADO* ED() const { return ap_.ED; }
    void setED(dbaccess::TsrADO* ed) { ap_.ED = ed; }
    QObject* EDObjeto() const;
    void setEDObjeto(QObject* o);

    // Reads the row and enables the buttons; the first showing runs it when not run yet.
    void Cargar();

    QPushButton* cmdAprobar() const { return cmdAprobar_; }
    QPushButton* cmdDesaprobar() const { return cmdDesaprobar_; }
    QPushButton* cmdAnular(int i) const { return cmdAnular_[i]; }
    QPushButton* cmdEDS(int i) const { return cmdEDS_[i]; }
    QGroupBox* Frame4() const { return frame4_; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    AprobacionDoc ap_;
    bool cargado_ = false;
    int tipoEmpresa_ = 0;
    QTabWidget* tab_ = nullptr;
    QGroupBox* frame3_ = nullptr;
    QGroupBox* frame4_ = nullptr;
    QGroupBox* frame2_ = nullptr;
    QPushButton* cmdAprobar_ = nullptr;
    QPushButton* cmdDesaprobar_ = nullptr;
    std::array<QPushButton*, 2> cmdAnular_{};
    std::array<QPushButton*, 4> cmdEDS_{};
    QPushButton* aceptar_ = nullptr;
};

}  // namespace telvar::documents
