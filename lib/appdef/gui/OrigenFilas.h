#pragma once
// The lookup window "Buscar código": the rows of a recordset in a grid, found as the user types
// (on the search column), stepped with F4/F5, narrowed with F7, chosen with Enter.
// Sizes follow the definition in twips (15 per pixel).
#include <QDialog>
#include <QString>
#include <vector>

#include "Recordset.h"
#include "Variant.h"

class QLabel;
class QTableWidget;

namespace telvar::appdef {

class OrigenFilas : public QDialog {
    Q_OBJECT
public:
    explicit OrigenFilas(QWidget* parent = nullptr);

    bool HayQueCerrar = false;
    int ColBus = 0;
    QString ParteIni;
    int ColDep = 1;
    int NumCol = 0;
    QString AncColS;
    QString ValorDev;
    bool Descargado = false;
    ado::RecordsetPtr datOrigen;
    bool DevolvioDato = false;
    QString RegOF;

    // Binds the rows, runs the initial search and lays the window out.
    void Cargar();
    void AjustarOF();

    // Layout in twips, for the opener and the tests.
    int AltoGridTw() const { return altoGrid_; }
    int AnchoGridTw() const { return anchoGrid_; }
    int AltoVentanaTw() const { return altoVentana_; }
    int AnchoVentanaTw() const { return anchoVentana_; }
    int AnchoColumnaTw(int c) const;
    bool ColumnaVisible(int c) const;
    QString Estado() const;
    QTableWidget* Grid() const { return grid_; }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    // The grid's keys (the body of eventFilter).
    bool teclaGrid(QObject* o, QKeyEvent* k);
    // Handlers named after the events they answer.
    void Form_KeyDown(int key);
    void grdOrigen_KeyDown(int key);
    void grdOrigen_KeyPress(QChar c, bool retroceso);
    void grdOrigen_RowColChange();

    QString Criterio(const QString& texto, bool inicial) const;
    QString NombreBus() const;
    void TituloUso();
    void NoEncontrado();
    void MostrarSegundo();
    void Llenar();
    void SeguirRegistro();
    QString TextoCelda(int fila, int col) const;

    QTableWidget* grid_;
    QLabel* estado_;
    std::vector<Variant> marcas_;
    std::vector<int> anchos_;
    bool cerrando_ = false;
    bool moviendo_ = false;
    int altoGrid_ = 0, anchoGrid_ = 0, altoVentana_ = 0, anchoVentana_ = 0;
};

// Installs the lookup window and the SQL viewer as the library's picker and viewer, and the
// library's message box as the window the GUI answerer shows for MsgMio's questions.
void InstalarVentanasApp();

}  // namespace telvar::appdef
