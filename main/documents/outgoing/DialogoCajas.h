#pragma once
// The frame of the item dialogs with fixed boxes: outgoing transfers (FrmItemsTS), import entries
// (FrmItemsMI, FrmItemsIMP) and customer orders (FrmItemsPC). The window with its regions placed
// in twips, the two modes, the Ctrl shortcuts of the measured dialogs, the code box's change and
// focus, the numeric entry of the boxes, the field password prompt, the product photos and the
// unload guard. Each dialog adds its load, lookup, save and delete.
#include "items/DialogoItems.h"

#include "mFotos.h"

#include <QHash>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace telvar::documents::outgoing {

class DialogoCajas : public items::DialogoItems {
    Q_OBJECT
public:
    enum class Clase { TS, MI, IMP, PC };
    explicit DialogoCajas(Clase clase, QWidget* parent = nullptr);
    ~DialogoCajas() override;

    Clase clase() const { return clase_; }
    bool ConFotos() const { return clase_ != Clase::TS; }

    // "Edicion" or "Navegacion" in any case; other texts change nothing.
    void FijarModo(const QString& Modo);
    // The dialog's load; run once when it is first shown (the tests call it directly).
    virtual void Form_Load() = 0;

    // Ctrl+letter of the measured dialogs: the button of shortcut table 2, pressed when the mode
    // and the button allow it. Shift: 2 is Ctrl alone.
    void Form_KeyDown(int KeyCode, int Shift);
    // Double click on a box: the masked password prompt; a match opens the hidden box 0.
    void txtCampo_DblClick(int Index);
    void ImgProd_Click(int Index);
    void ImgProd_DblClick(int Index);
    void txtCodigo_Change();
    void txtCodigo_GotFocus();
    // The product search (F11; by code when `porCodigo`).
    virtual void BuscarLista(bool porCodigo) = 0;
    // F3 and F6 while a line is entered: the products form "C0705" to add (1) or edit (2) one.
    void AbrirProducto(int modo);
    // The code box's keys and leaving it (true keeps the focus there), as the measured dialogs
    // have them; the transfer dialog has its own.
    virtual void txtCodigo_KeyDown(int KeyCode, int Shift);
    virtual void txtCodigo_KeyPress(int& KeyAscii);
    virtual bool txtCodigo_Validate();
    // The boxes' events.
    virtual void txtCampo_Change(int) {}
    virtual void txtCampo_GotFocus(int Index);
    virtual void txtCampo_KeyDown(int Index, int KeyCode, int Shift);
    virtual void txtCampo_KeyPress(int Index, int& KeyAscii);
    virtual void txtCampo_LostFocus(int) {}

    // The installation's field unlock password: [Items] ClaveCampos of the installation settings.
    static QString ClaveCampos();
    // Registers the masked prompt the password question names.
    static void InstalarVentanaClave();

    QLineEdit* txtCodigo() const { return txtCodigo_; }
    QLabel* lblProducto() const { return lblProducto_; }
    QLineEdit* txtCampo(int i) const { return txtCampo_.value(i); }
    QLabel* lblCampo(int i) const { return lblCampo_.value(i); }
    QLineEdit* txtST() const { return txtST_; }
    QPushButton* cmdBD(int i) const { return BotonLinea(i); }
    QGroupBox* fraFotos() const { return fraFotos_; }
    QLabel* ImgProd(int i) const { return fotos_.ImgProd[size_t(i)]; }
    const FotosHost& Fotos() const { return fotos_; }

protected:
    void ModoLinea(const QString& Modo) override { FijarModo(Modo); }
    QLineEdit* CajaCodigo() const override { return txtCodigo_; }
    QLabel* EtiquetaProducto() const override { return lblProducto_; }
    void CancelarItem() override { cmdBD_Click(6); }
    Currency TotalDocumento() override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void AlDescargar() override { RsPrimary.reset(); }

    bool EnModo() const { return Agregando || Editando; }
    // A box's text written without firing the dialog's change rule.
    void Poner(int Index, const QString& texto);
    // A number box's keys (VbConvert::numberBoxKey): typed as they are, the keypad's decimal key
    // as the regional separator (inserted here, KeyAscii 0). Enter is left to the caller.
    void FiltrarNumero(int Index, int& KeyAscii);
    // The calculator on a box while a line is entered or edited.
    void Calculadora(int Index);
    // The photos of a product from the session's photo folder.
    void CargarFotos(const QString& codigo);
    // The form's load under the dialog's own report of a failure.
    virtual void CargarAlMostrar();
    // The load's shared steps: the document's connection and the photos' places, browsing on the
    // host's lines, shown on the window's line and its product looked up. The code looked up;
    // none when the document has no lines.
    std::optional<QString> CargarLineas();
    // The delete of the current line of `tabla` by `llave`, then the line now shown looked up and
    // refreshed.
    bool EliminarLinea(const QString& tabla, const QString& llave);
    // Box `i` as a number for the save; nullopt stops it. Empty: silently. A text that is no
    // number ("dos"): told naming the box as its label shows it, and the focus goes back there.
    std::optional<Currency> NumeroGuardar(int i);

    bool Ocupado = false;

private:
    void Construir();
    int IndiceCampo(QObject* o) const;

    Clase clase_;
    QLineEdit* txtCodigo_ = nullptr;
    QLabel* lblProducto_ = nullptr;
    QHash<int, QLineEdit*> txtCampo_;
    // Each box's index: every event of the dialog's widgets passes the filter.
    QHash<const QObject*, int> indiceCaja_;
    QHash<int, QLabel*> lblCampo_;
    QLineEdit* txtST_ = nullptr;
    QGroupBox* fraFotos_ = nullptr;
    FotosHost fotos_;
    bool cargado_ = false;
    // The key being typed came from the numeric keypad.
    bool tecladoNumerico_ = false;
};

// A box's text as a number by the regional pattern ("1.234,5" with the Colombian settings,
// VbConvert::readTypedNumber); nullopt when it does not fit ("3456.78"). Empty reads nullopt too.
std::optional<Currency> NumeroCaja(const QString& texto);
// A box's text as a number, 0 when it is empty or no number.
Currency NumeroOCero(const QString& texto);
// "Reads as zero": the text is empty or its regional number is 0 ("0,50" is not zero).
bool LeeCero(const QString& texto);
// The value written in `formato` ("Standard", "Currency", "General Number", "###,###").
QString Formato(const Variant& v, const QString& formato);

}  // namespace telvar::documents::outgoing
