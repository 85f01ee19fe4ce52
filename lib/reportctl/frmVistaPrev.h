#pragma once
// The print preview of a report run: one page at a time at a chosen zoom, page navigation, a
// page box, load progress, printing all, the current or chosen pages, and a left panel with a
// text search, the bookmark tree and the export panel, while the report generator still adds
// pages.
#include "Canvas.h"

#include <QWidget>
#include <memory>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QScrollArea;
class QAction;
class QGroupBox;
class QPushButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace telvar::reportctl {

class cDocumento;
class DisplayList;

class frmVistaPrev : public QWidget {
    Q_OBJECT
public:
    explicit frmVistaPrev(QWidget* parent = nullptr);
    ~frmVistaPrev() override;

    // The printer the preview models and prints on; set before anything else, and held only
    // while the document is: its device may go right after the document (see SoltarDocumento).
    std::shared_ptr<Canvas> ImpresoraVP;
    bool Cancelado = false;
    double FactorPagina = 1;
    std::int16_t PagActual = 1;
    bool ModoAcercar = true;
    // Side panels: 0 search, 1 bookmarks, 2 export.
    int OpcionInicial = 0;
    int OpcionActual = 0;
    double AnchoPanel = 0;
    // Hits of the last search that found any.
    std::shared_ptr<DisplayList> RsBusqueda;

    double Zoom() const { return zoom_; }
    void setZoom(double z) { zoom_ = z; }

    void SizePreview(long lWidth, long lHeight);
    void PrepararPrgresoCarga(long TotalRegs);
    void PreviewPagina(cDocumento* ObjD, std::int16_t Numero, double Zoom);
    // Draws a page at a zoom (0 is 100, written back).
    void fZoom(std::int16_t NumPage, double& Zoom);
    void StatusCarga(std::int32_t RegistroAct, bool& Cancel, bool CargaCompleta);
    // The document is gone (the window goes after it, when the event loop deletes it): nothing
    // reaches it any more, and its printer goes with its owner, not with this window, since the
    // printer's device may be gone by then.
    void SoltarDocumento() {
        doc_ = nullptr;
        ImpresoraVP.reset();
    }
    void ValidarTxtPag();
    // First (1), previous (3), next (4) and last (6) page.
    void Navegar(int boton);
    // A click on the page with a zoom pointer chosen: the next larger or smaller zoom.
    void ClicPagina();
    // 3 plain pointer, 4 zoom in, 5 zoom out.
    void Puntero(int boton);
    void ImprimirVista();
    // Prints the choice of the print-range dialog ("TODO", "ACTUAL" or a page list).
    void Imprimir(const QString& paginas);

    // Shows side panel Op and hides the others.
    void MostrarOpcion(long Op);
    // Lists the page items whose text contains the search box's words.
    void Buscar();
    // Fills the bookmark tree and shows the bookmarks panel.
    void CargarMarcadores();
    // A click on node Indice (the root is 1) of the result or bookmark tree.
    void MostrarResultado(int Indice);
    void MostrarMarcador(int Indice);
    // The pin button: shows or hides the left panel.
    void FijarPanel();

    QComboBox* cboPercent() const { return cboPercent_; }
    QLineEdit* TxtPag() const { return txtPag_; }
    QLabel* panel(int n) const { return panels_[n - 1]; }
    QProgressBar* BarraProgreso() const { return progreso_; }
    const QImage& pagina() const { return imagen_; }
    bool cargaCompleta() const { return completa_; }
    QGroupBox* FraOpciones(int i) const { return fraOpciones_[i]; }
    QWidget* PanelIzq() const { return panelIzq_; }
    QLineEdit* TxtBusqueda() const { return txtBusqueda_; }
    QTreeWidget* tvBusqueda() const { return tvBusqueda_; }
    QTreeWidget* tvMarcadores() const { return tvMarcadores_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Prints pages in this order (copies repeat them) and ends the job.
    void imprimirPaginas(PrinterCanvas& printer, const std::vector<std::int16_t>& orden);
    void refrescarPaneles();
    void redibujar();
    int paginas() const;

    cDocumento* doc_ = nullptr;
    double zoom_ = 100;
    int puntero_ = 3;
    bool completa_ = false;
    QImage imagen_;
    QComboBox* cboPercent_;
    QLineEdit* txtPag_;
    QLabel* picPreview_;
    QScrollArea* picParent_;
    QLabel* panels_[5];
    QProgressBar* progreso_;
    QWidget* panelIzq_;
    QGroupBox* fraOpciones_[3];
    QLineEdit* txtBusqueda_;
    QTreeWidget* tvBusqueda_;
    QTreeWidget* tvMarcadores_;
};

// Makes every document open this window for its preview.
void RegistrarVistaPrevia();

} // namespace telvar::reportctl
