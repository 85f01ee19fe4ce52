#pragma once
// One labelled data-entry row: title, value box in a rounded frame (single-line text, multi-line
// text or check box), optional lookup button and description. Bound to a field definition
// (`TsrCmp`) and/or a typed parameter (`prm`), it shows the value by type and format and writes
// every change back to them. The field itself (value, layout in twips, keys, lookup,
// validation) is `CampoModelo`; this widget shows it. Events are signals with reference
// arguments: connect them directly; the control goes on with what the handler leaves.
#include "ControlCampo.h"

#include <QString>
#include <QWidget>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;

namespace telvar {
class TsrParametro;
namespace appdef {
class cCampo;
}
}  // namespace telvar

namespace telvar::dataforms {

class TsrCampo : public ControlCampo, private CampoAnfitrion {
    Q_OBJECT
public:
    // The parts of the row, for the layout in twips.
    enum class Parte { lblCampo, shaCampo, txtCampo, txtCampoML, Casilla, cmdBuscar, lblDes, ShaST };
    struct Caja {
        int left = 0, top = 0, width = 0, height = 0;
    };

    explicit TsrCampo(QWidget* parent = nullptr);
    ~TsrCampo() override;

    // A control placed for the first time: widths 2000, 3000, 4000, style "Normal".
    void InitProperties();

    // --- layout ---
    void setAnchoTit(const Variant& v) override;
    void setAnchoTxt(const Variant& v) override;
    void setAnchoDes(const Variant& v) override;
    // Width of the whole row in twips.
    int AnchoTw() const { return AnchoControl(); }
    int AltoTw() const { return AltoFilaTw(); }
    Caja Geometria(Parte p) const;
    bool ParteVisible(Parte p) const;
    // Places the row in its host, in twips.
    void moverTw(int left, int top);
    int LeftTw() const { return leftTw_; }
    int TopTw() const { return topTw_; }
    int Top() const override { return topTw_; }
    void setTop(int twips) override { moverTw(leftTw_, twips); }
    int Left() const override { return leftTw_; }
    void setLeft(int twips) override { moverTw(twips, topTw_); }

    QString Titulo() const override;
    void setTitulo(const QString& t) override;
    void setDescripcion(const QString& t) override { FijarDescripcion(t); }

    bool VisibleTitulo() const override { return visTitulo_; }
    void setVisibleTitulo(bool v) override;
    bool VisibleDescripcion() const override { return visDes_; }
    void setVisibleDescripcion(bool v) override;
    bool VisibleTexto() const override { return visTexto_; }
    void setVisibleTexto(bool v) override;

    void setEstilo(const Variant& v) override;

    void setLocked(bool v) override;
    void setLongitudMaxima(int caracteres) override;

    void setTipoDatos(const Variant& v) override;

    void Multilinea(int Alto) override;

    int Alineacion() const override { return alineacion_; }
    void setAlineacion(int v) override;

    void setFormatoCampo(const QString& v) override;

    // --- value ---
    QString ValorAnterior() const override { return valorAnterior_; }
    void setValorAnterior(const QString& v) override;

    // --- bindings (held, not owned) ---
    appdef::cCampo* TsrCmp() const { return cmp; }
    void setTsrCmp(appdef::cCampo* c);
    TsrParametro* prm() const { return vPrm; }
    void setPrm(TsrParametro* p);
    appdef::cCampo* cmp = nullptr;
    TsrParametro* vPrm = nullptr;

    // --- input, lookup ---
    void CargarBus(int IdxCampo, const QString& TipoOrigen, const QString& OrigenSQL, int IdCampoDep,
                   const QString& AnchoCols, int CantCols, int IdCampoDev, bool ForzarLis, bool Buscar) override;
    void cmdBuscar_Click() override { Buscar(); }
    void LostFocus() override;
    void SetFocus() override;
    ControlCampo* NuevoVacio(QWidget* parent) const override { return new TsrCampo(parent); }

    // The boxes, for hosts that place focus and for tests.
    QLineEdit* txtCampo() const { return txtCampo_; }
    QLineEdit* CajaTexto() const override { return txtCampo_; }
    QPlainTextEdit* txtCampoML() const { return txtCampoML_; }
    QCheckBox* Casilla() const { return casilla_; }
    QToolButton* cmdBuscar() const { return cmdBuscar_; }
    QLabel* lblCampo() const { return lblCampo_; }
    QLabel* lblDes() const { return lblDes_; }
    // The key handling of the single-line box, as a key-down with that code and shift state.
    void txtCampo_KeyDown(int& KeyCode, int& Shift);

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    bool Filtrar(QObject* o, QEvent* e);
    Qt::FocusPolicy PoliticaCaja() const;
    // CampoAnfitrion
    void EventoKeyDown(int& KeyCode, int& Shift) override { emit KeyDown(KeyCode, Shift); }
    void EventoPresionoTecla(int& CodTecla, int& TeclaComb) override { emit PresionoTecla(CodTecla, TeclaComb); }
    void EventoKeyPress(int& KeyAscii) override { emit KeyPress(KeyAscii); }
    void EventoBuscarDato(QString& Variable, QString& Valor, bool& Ok) override { emit BuscarDato(Variable, Valor, Ok); }
    void EventoBuscarEnLista() override { emit BuscarEnLista(); }
    void EventoCambioGrupo() override { emit CambioGrupo(); }
    void EventoFueModificado() override { emit FueModificado(); }
    void EventoMostrarMascara() override { emit MostrarMascara(); }
    QString TextoCaja() const override;
    void EscribirCaja(const QString& texto) override;
    QString TextoML() const override;
    void EscribirML(const QString& texto) override;
    void MarcarCasilla(bool marcada) override;
    void MostrarDescrip(const QString& texto) override;
    void Enfocar(Foco destino) override;
    void HabilitarBoton() override;
    void Tabular() override;
    QString ElegirDeLista(const QString& lista, const QString& parteIni) override;
    void ValorCambiado(bool desdeTexto) override;

    void aplicarGeometria();
    QWidget* parteWidget(Parte p) const;

    QLabel* lblCampo_;
    QFrame* shaCampo_;
    QLineEdit* txtCampo_;
    QPlainTextEdit* txtCampoML_;
    QCheckBox* casilla_;
    QToolButton* cmdBuscar_;
    QLabel* lblDes_;
    QFrame* shaST_;

    int leftTw_ = 0, topTw_ = 0;
    QString titulo_;
    bool visTitulo_ = true, visDes_ = true, visTexto_ = true;
    int alineacion_ = 0;
    QString valorAnterior_;
    QString colorFondo_;
    bool tomandoDePrm_ = false;
};

}  // namespace telvar::dataforms
