#pragma once
// The approve and annul dialog ("Opciones") over one row of a main table. Openers set
// TablaPrincipal, CampoLlave, VrCampoLlave and ED (as members or as Qt properties when they
// create it by name, "DLGAP") and show it modally.
#include <QDialog>
#include <QRect>
#include <array>
#include <optional>

#include "AprobacionDoc.h"
#include "DialogoAprobacion.h"

class QGroupBox;
class QPushButton;
class QTabWidget;

namespace telvar::documents {

class dlgAP : public QDialog, public forms::DialogoAprobacion {
    Q_OBJECT
    Q_PROPERTY(QString TablaPrincipal READ TablaPrincipal WRITE setTablaPrincipal)
    Q_PROPERTY(QString CampoLlave READ CampoLlave WRITE setCampoLlave)
    Q_PROPERTY(QString VrCampoLlave READ VrCampoLlave WRITE setVrCampoLlave)
    Q_PROPERTY(QObject* ED READ EDObjeto WRITE setEDObjeto)
    Q_PROPERTY(QVariantMap FilaConocida READ FilaConocida WRITE setFilaConocida)
public:
    explicit dlgAP(QWidget* parent = nullptr);

    static void Registrar();

    // The members live in DialogoAprobacion (the master-detail window sets them there).
    QString TablaPrincipal() const { return DialogoAprobacion::TablaPrincipal; }
    void setTablaPrincipal(const QString& v) { DialogoAprobacion::TablaPrincipal = v; }
    QString CampoLlave() const { return DialogoAprobacion::CampoLlave; }
    void setCampoLlave(const QString& v) { DialogoAprobacion::CampoLlave = v; }
    QString VrCampoLlave() const { return DialogoAprobacion::VrCampoLlave; }
    void setVrCampoLlave(const QString& v) { DialogoAprobacion::VrCampoLlave = v; }
    QVariantMap FilaConocida() const { return DialogoAprobacion::FilaConocida; }
    void setFilaConocida(const QVariantMap& v) { DialogoAprobacion::FilaConocida = v; }
    QObject* EDObjeto() const;
    void setEDObjeto(QObject* o);

    // Reads the row and enables the buttons; a showing runs it when not run since the last one
    // (an opener may keep the dialog and show it for another row).
    void Cargar();

    QPushButton* cmdAprobar() const { return cmdAprobar_; }
    QPushButton* cmdDesaprobar() const { return cmdDesaprobar_; }
    QPushButton* cmdAnular(int i) const { return cmdAnular_[i]; }
    QPushButton* cmdEDS(int i) const { return cmdEDS_[i]; }
    QGroupBox* Frame4() const { return frame4_; }

    void done(int r) override;

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    // Where Qt centred the dialog, over what (the parent's window or the screen) and at what size.
    struct Lugar {
        QRect sobre;
        QSize tam;
        QPoint pos;
    };
    std::optional<Lugar> lugar_;
    std::optional<QRect> Sobre() const;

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
