#pragma once
// The container explorer: finds containers by number, shows each with its document groups,
// lists a group's documents, prints the container sheet and starts the transfer runs.
#include "Recordset.h"

#include <QColor>
#include <QList>
#include <QWidget>
#include <memory>

class QLabel;
class QLineEdit;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace telvar::shell {
class cModulo;
class cOpcion;
}  // namespace telvar::shell

namespace telvar::containers {

class cContenedor;

// Share of the list's width of each field: its defined size when above 9, else 10, over the sum.
QList<double> ProporcionesColumnas(const QList<long long>& tamanos);

// Fills a report-view list from a recordset: one column per field, one entry per row, truth
// values as "YES"/"NO", a row coloured when a later field equals sValue (case and outer blanks
// aside). The caller's reference is released.
void Recordset_a_ListView(ado::RecordsetPtr& rs, QTreeWidget* lista, const QString& sValue, const QColor& lColor);

class frmContenedor : public QWidget {
    Q_OBJECT
public:
    explicit frmContenedor(QWidget* parent = nullptr);
    ~frmContenedor() override;

    static void Registrar();

    cContenedor& Contenedor() { return *conte_; }
    QTreeWidget* tv() const { return tv_; }
    QTreeWidget* Lista() const { return lista_; }
    QLineEdit* txtConte() const { return txtConte_; }
    shell::cModulo* BarraM() const { return barraM_; }

    void Buscar();
    void NodoClick(QTreeWidgetItem* nodo);
    void ListaDobleClick();
    void BarraClick(const QString& caption);

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void crearControles();
    void Imprimir();
    void Trasladar(const QString& tipo);
    QTreeWidgetItem* AgregarNodo(QTreeWidgetItem* padre, const QString& llave, const QString& texto, int imagen);

    std::unique_ptr<cContenedor> conte_;
    QWidget* panelIzq_ = nullptr;
    QLabel* label1_ = nullptr;
    QLineEdit* txtConte_ = nullptr;
    QToolButton* cmdBuscar_ = nullptr;
    QTreeWidget* tv_ = nullptr;
    QWidget* panelCen_ = nullptr;
    shell::cModulo* barraM_ = nullptr;
    QTreeWidget* lista_ = nullptr;
};

}  // namespace telvar::containers
