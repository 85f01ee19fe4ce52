#pragma once
// One labelled data-entry row: title, value box in a rounded frame (single-line text, multi-line
// text or check box), optional lookup button and description. Bound to a field definition
// (`TsrCmp`) and/or a typed parameter (`prm`), it shows the value by type and format and writes
// every change back to them. The field itself (value, layout in twips, keys, lookup,
// validation) is `CampoModelo`; this widget shows it. Events are signals with reference
// arguments: connect them directly; the control goes on with what the handler leaves.
#include "CampoModelo.h"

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

class TsrCampo : public QWidget, public CampoModelo, private CampoAnfitrion {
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
    int AnchoTit() const { return AnchoTitTw(); }
    void setAnchoTit(const Variant& v);
    int AnchoTxt() const { return AnchoTxtTw(); }
    void setAnchoTxt(const Variant& v);
    int AnchoDes() const { return AnchoDesTw(); }
    void setAnchoDes(const Variant& v);
    // Width of the whole row in twips.
    int AnchoTw() const { return AnchoControl(); }
    int AltoTw() const { return AltoFilaTw(); }
    Caja Geometria(Parte p) const;
    bool ParteVisible(Parte p) const;
    // Places the row in its host, in twips.
    void moverTw(int left, int top);
    int LeftTw() const { return leftTw_; }
    int TopTw() const { return topTw_; }

    QString Titulo() const;
    void setTitulo(const QString& t);
    QString Descripcion() const { return Descrip(); }
    void setDescripcion(const QString& t) { FijarDescripcion(t); }

    bool VisibleTitulo() const { return visTitulo_; }
    void setVisibleTitulo(bool v);
    bool VisibleDescripcion() const { return visDes_; }
    void setVisibleDescripcion(bool v);
    bool VisibleTexto() const { return visTexto_; }
    void setVisibleTexto(bool v);

    QString Estilo() const { return EstiloTexto(); }
    void setEstilo(const Variant& v);

    void setLocked(bool v);

    QString TipoDatos() const { return Tipo(); }
    void setTipoDatos(const Variant& v);

    void Multilinea(int Alto);

    int Alineacion() const { return alineacion_; }
    void setAlineacion(int v);

    QString FormatoCampo() const { return Formato; }
    void setFormatoCampo(const QString& v);

    // --- value ---
    Variant Texto() { return LeerTexto(); }
    void setTexto(const Variant& v) { FijarTexto(v); }
    QString ValorAnterior() const { return valorAnterior_; }
    void setValorAnterior(const QString& v);

    // --- bindings (held, not owned) ---
    appdef::cCampo* TsrCmp() const { return cmp; }
    void setTsrCmp(appdef::cCampo* c);
    TsrParametro* prm() const { return vPrm; }
    void setPrm(TsrParametro* p);
    appdef::cCampo* cmp = nullptr;
    TsrParametro* vPrm = nullptr;

    // --- input, lookup ---
    void CargarBus(int IdxCampo, const QString& TipoOrigen, const QString& OrigenSQL, int IdCampoDep,
                   const QString& AnchoCols, const Variant& CantCols, int IdCampoDev, bool ForzarLis, bool Buscar);
    void cmdBuscar_Click() { Buscar(); }
    void LostFocus();

    // The boxes, for hosts that place focus and for tests.
    QLineEdit* txtCampo() const { return txtCampo_; }
    QPlainTextEdit* txtCampoML() const { return txtCampoML_; }
    QCheckBox* Casilla() const { return casilla_; }
    QToolButton* cmdBuscar() const { return cmdBuscar_; }
    QLabel* lblCampo() const { return lblCampo_; }
    QLabel* lblDes() const { return lblDes_; }
    // The key handling of the single-line box, as a key-down with that code and shift state.
    void txtCampo_KeyDown(int& KeyCode, int& Shift);

signals:
    void PresionoTecla(int& CodTecla, int& TeclaComb);
    void BuscarEnLista();
    void CambioGrupo();
    void MostrarMascara();
    void FueModificado();
    void KeyPress(int& KeyAscii);
    void KeyDown(int& KeyCode, int& Shift);
    void BuscarDato(QString& Variable, QString& Valor, bool& Ok);
    void RecibioEnfoque();
    void PerdioEnfoque();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    bool Filtrar(QObject* o, QEvent* e);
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
    QString SeleccionCaja() const override;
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
