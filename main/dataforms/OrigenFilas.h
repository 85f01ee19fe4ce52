#pragma once
// "Buscar código": the program's lookup grid. The opener fills the public members, shows the
// window modally and reads the chosen row back (DevolvioDato, ValorDev, RegOF, datOrigen on
// that row). Typing narrows the rows through the recordset's Filter; F4/F5 find the next and
// previous match, F7 fixes the typed criterion, F12 shows every row again, Enter chooses
// (asking a salesperson's key when Tag is "Vendedores"), Esc leaves. Sizes are in twips.
#include <QDialog>
#include <QString>
#include <cstdint>

#include "DisposicionOrigen.h"
#include "Recordset.h"
#include "Variant.h"
#include "cCampos.h"

class QFrame;
class QLabel;
class QTableView;

namespace telvar::dataforms {

class ModeloRecordset;

class OrigenFilas : public QDialog {
    Q_OBJECT
public:
    explicit OrigenFilas(QWidget* parent = nullptr);
    ~OrigenFilas() override;

    // Set by the opener.
    ado::RecordsetPtr datOrigen;
    QString AncColS;
    appdef::cCamposPtr Campos;
    QString ParteIni;
    std::int16_t ColBus = 0;
    int ColDep = 1;
    QString Tag;
    // Read by the opener.
    bool DevolvioDato = false;
    QString ValorDev;
    QString RegOF;
    bool Descargado = false;

    // Loading (run by the first show) and activation (unloads a window that has to close).
    void Form_Load();
    void Form_Activate();
    void AjustarOF();

    // The handlers, by the events they answer (the tests drive them directly too).
    void Form_KeyDown(int key);
    void grdOrigen_KeyDown(int key);
    // A typed character; "\b" is Backspace.
    void grdOrigen_KeyPress(QChar c);
    void grdOrigen_RowColChange();

    bool HayQueCerrar() const { return hayQueCerrar_; }
    bool Cerrando() const { return cerrando_; }
    const QString& FiltroAcumulado() const { return filtroAcumulado_; }
    int NumCol() const { return numCol_; }
    QString Estado() const;
    const DisposicionOrigen& Disposicion() const { return disposicion_; }
    QTableView* grdOrigen() const { return grid_; }
    ModeloRecordset* Modelo() const { return modelo_; }
    QFrame* PicEstado() const { return picEstado_; }
    QLabel* LblEstado() const { return lblEstado_; }

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void reject() override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    // The grid's current cell follows the recordset's current record and the search column.
    void seguirRegistro();
    void seguirTitulo();
    void titulo();
    void noEncontrado();
    void mostrarSegundo();
    QString nombreBus() const;
    int tipoBus() const;
    bool claveVendedor();
    void aceptar();
    void descargar();
    bool teclaVentana(int key);

    QTableView* grid_;
    ModeloRecordset* modelo_;
    QFrame* picEstado_;
    QLabel* lblEstado_;
    DisposicionOrigen disposicion_;
    bool hayQueCerrar_ = false;
    bool cerrando_ = false;
    QString filtroAcumulado_;
    Variant marcador_;
    int numCol_ = 0;
    bool cargado_ = false;
    bool ajustado_ = false;
    bool moviendo_ = false;
};

// Makes the window known to the class factory by its name.
void RegistrarOrigenFilas();

}  // namespace telvar::dataforms
