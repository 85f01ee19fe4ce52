#pragma once
// A small window with one field control per field of the main section of the form being
// opened (the application object's FormLoad), stacked 120 twips apart. A definition names it
// as its window ("dlgDatos"); what the user types goes into the bound field definitions.
#include "Campo.h"
#include "cFormulario.h"

#include <QDialog>
#include <QMap>

class QPushButton;

namespace telvar::dataforms {

class dlgDatos : public QDialog {
    Q_OBJECT
public:
    // Loads at once from the session's application object (error 91 without one).
    explicit dlgDatos(QWidget* parent = nullptr);

    // Member i of the control array; nullptr when it was never loaded.
    Campo* Campos(int i) const { return campos_.value(i, nullptr); }
    QList<int> IndicesCampos() const { return campos_.keys(); }
    // Position and size of member i in twips.
    QRect CampoTw(int i) const { return geometria_.value(i); }

    QPushButton* OKButton() const { return ok_; }
    QPushButton* CancelButton() const { return cancel_; }

    appdef::cFormularioPtr Formulario() const { return frm_; }

    static constexpr int kAncho = 5955;
    static constexpr int kAlto = 3195;
    static constexpr int kSeparacion = 120;

private:
    void Cargar();
    Campo* CargarMiembro(int i);

    QMap<int, Campo*> campos_;
    QMap<int, QRect> geometria_;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    appdef::cFormularioPtr frm_;
};

// Registers the window with the class factory under "dlgDatos" (as a QWidget). The program
// calls this once at start.
void RegistrarDlgDatos();

}  // namespace telvar::dataforms
