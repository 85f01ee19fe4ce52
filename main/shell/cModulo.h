#pragma once
// Module bar and module panel: a row ("BARRAH") or a column ("MODULO") of clickable options.
// Options are added, then laid out by Mostrar; Click names the option (from 1) and carries it.
#include "cOpcion.h"

#include <QList>
#include <QPixmap>
#include <QWidget>
#include <memory>

class QBoxLayout;
class QLabel;
class QToolButton;

namespace telvar::shell {

class cModulo : public QWidget {
    Q_OBJECT
public:
    explicit cModulo(QWidget* parent = nullptr);
    ~cModulo() override;

    void Add(const QString& Caption, const QString& Informacion, const QString& ID,
             const QString& FileNameImg = QStringLiteral("DEFAULT"), const QPixmap& Imagen = QPixmap(),
             int IdxTab = 0, TipoOpcion Tipo = TsrFormulario, const QString& NombreRpt = QString());
    // Removes the options whose ID is `ID` and lays the rest out again.
    void Delete(const QString& ID);
    // Gives the options whose ID is `ID` a new caption, on their buttons too.
    void Renombrar(const QString& ID, const QString& Caption);
    // Removes every option.
    void Descargar();
    // Lays out and shows the options.
    void Mostrar();
    void ActivarTAB(int Index);
    int TabActivo() const { return tabActivo_; }
    // Raises Click for the option at IndexOP (from 1) as if the user had clicked it; an option
    // outside the list does nothing.
    void EnviarClick(int IndexOP, int IdxTab = 0);

    QString Tipo() const { return tipo_; }
    void setTipo(const QString& tipo);
    QString Titulo() const { return titulo_; }
    void setTitulo(const QString& titulo);
    QString FolderImg() const { return folderImg_; }
    void setFolderImg(const QString& folder) { folderImg_ = folder; }
    void setImageDefault(const QPixmap& imagen) { imagenDefault_ = imagen; }
    // The highest an option may stand, in twips; 0 leaves the bar's own height.
    int MaxAlto() const { return maxAlto_; }
    void setMaxAlto(int twips);
    // The option last clicked; nullptr before any click or after it was removed.
    const cOpcion* OpcionActiva() const;

    int Count() const { return int(opciones_.size()); }
    // Option at position i, from 1.
    const cOpcion& Opcion(int i) const;
    // The option's button once shown (tests and key handling), nullptr otherwise.
    QToolButton* Boton(int i) const;

signals:
    void Click(int IndexOP, const telvar::shell::cOpcion& Opcion);

private:
    QPixmap icono(const cOpcion& o) const;
    bool MuestraTitulo() const;
    void renumerar();
    void clicEn(int posicion);

    QString tipo_ = QStringLiteral("BARRAH");
    QString titulo_;
    QString folderImg_;
    QPixmap imagenDefault_;
    int tabActivo_ = 0;
    int maxAlto_ = 0;
    QList<std::shared_ptr<cOpcion>> opciones_;
    std::weak_ptr<cOpcion> activa_;
    QLabel* lblTitulo_ = nullptr;
    QWidget* contenido_ = nullptr;
    QList<QToolButton*> botones_;
};

} // namespace telvar::shell
