#pragma once
// What a host sees of a field control, whichever it is (`Campo` of the data forms, `TsrCampo`
// of the parameter dialogs): the same members and the same ten events with the same argument
// types, and the placement the data-form engine writes in twips. `ArregloCampos` is the
// hosts' control array: element 0 is placed at design time, further elements are loaded as
// hidden copies of it.
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

class QLineEdit;

#include "CampoModelo.h"
#include "Variant.h"

namespace telvar::dataforms {

class ControlCampo : public QWidget, public CampoModelo {
    Q_OBJECT
public:
    ControlCampo(QWidget* parent, const Reglas& reglas) : QWidget(parent), CampoModelo(reglas) {}

    // --- members both controls answer ---
    virtual QString Titulo() const = 0;
    virtual void setTitulo(const QString& t) = 0;
    Variant Texto() { return LeerTexto(); }
    void setTexto(const Variant& v) { FijarTexto(v); }
    QString Descripcion() const { return Descrip(); }
    virtual void setDescripcion(const QString& d) = 0;
    int AnchoTit() const { return AnchoTitTw(); }
    virtual void setAnchoTit(const Variant& v) = 0;
    int AnchoTxt() const { return AnchoTxtTw(); }
    virtual void setAnchoTxt(const Variant& v) = 0;
    int AnchoDes() const { return AnchoDesTw(); }
    virtual void setAnchoDes(const Variant& v) = 0;
    Variant Estilo() const { return Variant(EstiloTexto()); }
    virtual void setEstilo(const Variant& v) = 0;
    Variant TipoDatos() const { return Variant(Tipo()); }
    virtual void setTipoDatos(const Variant& v) = 0;
    virtual void setLocked(bool v) = 0;
    // The most characters the value box takes (the length of its column); 0: no limit.
    virtual void setLongitudMaxima(int caracteres) = 0;
    virtual int Alineacion() const = 0;
    virtual void setAlineacion(int a) = 0;
    QString FormatoCampo() const { return Formato; }
    virtual void setFormatoCampo(const QString& f) = 0;
    virtual QString ValorAnterior() const = 0;
    virtual void setValorAnterior(const QString& v) = 0;
    virtual bool VisibleTitulo() const = 0;
    virtual void setVisibleTitulo(bool v) = 0;
    virtual bool VisibleDescripcion() const = 0;
    virtual void setVisibleDescripcion(bool v) = 0;
    virtual bool VisibleTexto() const = 0;
    virtual void setVisibleTexto(bool v) = 0;
    virtual void CargarBus(int IdxCampo, const QString& TipoOrigen, const QString& OrigenSQL, int IdCampoDep,
                           const QString& AnchoCols, int CantCols, int IdCampoDev, bool ForzarLis, bool Buscar) = 0;
    virtual void cmdBuscar_Click() = 0;
    virtual void LostFocus() = 0;
    virtual void Multilinea(int Alto) = 0;
    // The one-line box the value shows in.
    virtual QLineEdit* CajaTexto() const = 0;

    // --- placement, in twips ---
    virtual int Top() const;
    virtual void setTop(int twips);
    virtual int Left() const;
    virtual void setLeft(int twips);
    int Height() const;
    void setHeight(int twips);
    // As set, whether or not the host is shown.
    bool Visible() const { return !isHidden(); }
    int TabIndex() const { return tabIndex_; }
    void setTabIndex(int i) { tabIndex_ = i; }
    // The focus to the box that takes the value.
    virtual void SetFocus() = 0;

    // An empty control of the same kind (the control array loads copies through it).
    virtual ControlCampo* NuevoVacio(QWidget* parent) const = 0;

    // Entering a value box selects its whole text, also when a click brought the focus (the
    // click would otherwise place the cursor): a typed digit replaces a shown 0.
    static void SeleccionarAlEntrar(QLineEdit* caja);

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
    void PerdioEnfoque(Qt::FocusReason razon);

private:
    int tabIndex_ = 0;
};

// A control array of field controls. Element 0 is the host's; Load(i) adds element i as a
// hidden copy of element 0 (its size, widths, style, type, format and alignment), placed after
// element i - 1 in the tab order. Elements belong to the host window (their parent).
class ArregloCampos {
public:
    explicit ArregloCampos(ControlCampo* elemento0 = nullptr);

    int Count() const { return int(elementos_.size()); }
    // nullptr for an index that is not loaded.
    ControlCampo* Item(int i) const;
    ControlCampo* operator[](int i) const { return Item(i); }
    // Error 360 when element i is already loaded, 340 when there is no element 0 or i is not
    // the next index.
    ControlCampo* Load(int i);
    QList<ControlCampo*> Elementos() const;

private:
    QList<QPointer<ControlCampo>> elementos_;
};

}  // namespace telvar::dataforms
