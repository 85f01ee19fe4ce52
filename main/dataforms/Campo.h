#pragma once
// The labelled field of the generic data forms: a title, the value in a single-line box, a
// multi-line box or a check box, an optional search button and a description beside it. The
// field itself (value, layout in twips, keys, lookup, validation) is `CampoModelo`; this widget
// shows it and raises its events as signals (all meant for direct connections; reference
// arguments may be changed by the handler).
#include "ControlCampo.h"
#include "cCampo.h"

#include <QWidget>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;

namespace telvar::dataforms {

class Campo : public ControlCampo, private CampoAnfitrion {
    Q_OBJECT
public:
    explicit Campo(QWidget* parent = nullptr);
    ~Campo() override;

    using CampoModelo::ControlFecha;
    appdef::cCampoPtr cmp;

    // --- methods ---
    void CargarBus(int IdxCampo, const QString& TipoOrigen, const QString& OrigenSQL, int IdCampoDep,
                   const QString& AnchoCols, int CantCols, int IdCampoDev, bool ForzarLis, bool Buscar) override;
    void cmdBuscar_Click() override;
    void LostFocus() override;
    void Multilinea(int Alto) override;
    void SetFocus() override;
    ControlCampo* NuevoVacio(QWidget* parent) const override { return new Campo(parent); }

    // --- properties ---
    void setAnchoTit(const Variant& v) override;
    void setAnchoTxt(const Variant& v) override;
    void setAnchoDes(const Variant& v) override;
    QString Titulo() const override { return titulo_; }
    void setTitulo(const QString& t) override;
    void setDescripcion(const QString& d) override;
    bool VisibleTitulo() const override { return Tw(lblCampo).visible; }
    void setVisibleTitulo(bool v) override;
    bool VisibleDescripcion() const override { return Tw(lblDes).visible; }
    void setVisibleDescripcion(bool v) override;
    bool VisibleTexto() const override { return Tw(txtCampo).visible; }
    void setVisibleTexto(bool v) override;
    void setEstilo(const Variant& v) override;
    void setLocked(bool v) override;
    void setLongitudMaxima(int caracteres) override;
    void setTipoDatos(const Variant& v) override;
    int Alineacion() const override { return alineacion_; }
    void setAlineacion(int a) override;
    void setFormatoCampo(const QString& f) override;
    QString ValorAnterior() const override { return valorAnterior_; }
    void setValorAnterior(const QString& v) override;

    // The constituent widgets, for hosts and tests.
    QLabel* lblCampoW() const { return lblCampo_; }
    QLineEdit* txtCampoW() const { return txtCampo_; }
    QLineEdit* CajaTexto() const override { return txtCampo_; }
    QPlainTextEdit* txtCampoMLW() const { return txtCampoML_; }
    QCheckBox* CasillaW() const { return casilla_; }
    QToolButton* cmdBuscarW() const { return cmdBuscar_; }
    QLabel* lblDesW() const { return lblDes_; }

signals:
    // (The ten events of a field control are ControlCampo's.)
    // The focus leaves the control for another one of the window; a host that sets Cancel
    // keeps it in the field (hosts call Validar here).
    void Validate(bool& Cancel);

protected:
    bool eventFilter(QObject* obj, QEvent* e) override;

private:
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

    bool Filtrar(QObject* obj, QEvent* e);
    bool TeclaTxt(int codigo, int shift);
    bool TeclaML(int codigo, int shift);
    void FocoCambiado(QWidget* antes, QWidget* ahora);
    void Aplicar();

    QString titulo_;
    int alineacion_ = 0;
    QString valorAnterior_;
    bool validando_ = false;
    // A field is refusing its value: the focus that moves meanwhile (its message, the way back
    // to its box) makes no other field check its own.
    inline static bool algunoValidando_ = false;
    QString colorGuardado_;

    QLabel* lblCampo_ = nullptr;
    QFrame* shaCampo_ = nullptr;
    QLineEdit* txtCampo_ = nullptr;
    QPlainTextEdit* txtCampoML_ = nullptr;
    QCheckBox* casilla_ = nullptr;
    QToolButton* cmdBuscar_ = nullptr;
    QLabel* lblDes_ = nullptr;
    QFrame* shaST_ = nullptr;
};

}  // namespace telvar::dataforms
