#pragma once
// The labelled field of the generic data forms: a title, the value in a single-line box, a
// multi-line box or a check box, an optional search button and a description beside it. It
// converts between the stored value and the shown text by data type and format, looks the
// typed value up in the field's list, and lets its host take part through its signals (all
// meant for direct connections; reference arguments may be changed by the handler).
//
// Geometry is kept in twips, as the definitions give it (Tw()), and applied in pixels.
#include "Connection.h"
#include "Variant.h"
#include "cCampo.h"

#include <QString>
#include <QWidget>
#include <array>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;

namespace telvar::dataforms {

class Campo : public QWidget {
    Q_OBJECT
public:
    explicit Campo(QWidget* parent = nullptr);
    ~Campo() override;

    // --- public state, read and written by hosts ---
    bool ControlFecha = false;
    bool Forzarlista = false;
    bool TieneBusqueda = false;
    QString AccionENTER;
    Variant ValorRecordar;
    bool HuboCambios = false;
    bool NuevoEditado = false;
    QString FormOrigen;
    QString NombreCampo;
    QString TituloCampo;
    Variant ValorPred;
    QString FormaGenerar;
    QString Formato;  // upper-case; written through setFormatoCampo
    bool ValidacionPendiente = false;
    std::uint8_t LongitudMin = 0;
    bool MascaraAct = false;
    bool EstaBuscando = false;
    bool EsMultilinea = false;
    bool MovPrivado = false;
    appdef::cCampoPtr cmp;

    // --- methods ---
    void CargarBus(std::uint8_t IdxCampo, const QString& TipoOrigen, const QString& OrigenSQL,
                   std::uint8_t IdCampoDep, const QString& AnchoCols, std::uint8_t CantCols,
                   std::uint8_t IdCampoDev, bool ForzarLis, bool Buscar);
    void cmdBuscar_Click();
    void Validar(bool& Cancelar);
    void LostFocus();
    // The list SQL with its placeholders filled. Inserted values are literals: escaped by the
    // quoting function inside a quoted place; outside quotes only a number may stand, else the
    // whole result is empty (as for an unanswered "TIPOCOMPROBANTE").
    QString NormalizarSQL(const QString& sql);
    void Describir(const QString& Operador = QString());
    void Multilinea(int Alto);

    // --- properties ---
    Variant AnchoTit() const { return anchoTit_; }
    void setAnchoTit(const Variant& v);
    Variant AnchoTxt() const { return anchoTxt_; }
    void setAnchoTxt(const Variant& v);
    Variant AnchoDes() const { return anchoDes_; }
    void setAnchoDes(const Variant& v);
    QString Titulo() const { return titulo_; }
    void setTitulo(const QString& t);
    Variant Texto() const;
    void setTexto(const Variant& v);
    QString Descripcion() const;
    void setDescripcion(const QString& d);
    bool VisibleTitulo() const { return g_[lblCampo].visible; }
    void setVisibleTitulo(bool v);
    bool VisibleDescripcion() const { return g_[lblDes].visible; }
    void setVisibleDescripcion(bool v);
    bool VisibleTexto() const { return g_[txtCampo].visible; }
    void setVisibleTexto(bool v);
    Variant Estilo() const { return estilo_; }
    void setEstilo(const Variant& v);
    bool Locked() const { return locked_; }
    void setLocked(bool v);
    ado::ConnectionPtr CONNECT() const { return conexion_; }
    void setCONNECT(ado::ConnectionPtr cn) { conexion_ = std::move(cn); }
    bool EstaEnLista() const { return estaEnLista_; }
    void setEstaEnLista(bool v) { estaEnLista_ = v; }
    Variant TipoDatos() const { return tipoDatos_; }
    void setTipoDatos(const Variant& v);
    QString GrupoArt() const { return grupoArt_; }
    void setGrupoArt(const QString& g) { grupoArt_ = g; }
    int Alineacion() const { return alineacion_; }
    void setAlineacion(int a);
    QString Descrip() const;
    void setDescrip(const QString& d);
    QString FormatoCampo() const { return Formato; }
    void setFormatoCampo(const QString& f);
    QString ValorAnterior() const { return valorAnterior_; }
    void setValorAnterior(const QString& v);

    // The value as held (null, text, number, date or truth value).
    const Variant& Valor() const { return valor_; }

    // --- layout in twips ---
    enum Parte { lblCampo, shaCampo, txtCampo, txtCampoML, Casilla, cmdBuscar, lblDes, ShaST, NumPartes };
    struct Geometria {
        int left = 0, top = 0, width = 0, height = 0;
        bool visible = true;
    };
    const Geometria& Tw(Parte p) const { return g_[p]; }
    int AnchoControl() const { return ancho_; }

    // The constituent widgets, for hosts and tests.
    QLabel* lblCampoW() const { return lblCampo_; }
    QLineEdit* txtCampoW() const { return txtCampo_; }
    QPlainTextEdit* txtCampoMLW() const { return txtCampoML_; }
    QCheckBox* CasillaW() const { return casilla_; }
    QToolButton* cmdBuscarW() const { return cmdBuscar_; }
    QLabel* lblDesW() const { return lblDes_; }

    static QString ColapsarBlancos(const QString& texto);
    static bool EsFormatoPorcentaje(const QString& formato);
    // A value of a logical field as a truth value.
    static bool ValorLogico(const Variant& v);

signals:
    void PresionoTecla(int CodTecla, int TeclaComb);
    void BuscarEnLista();
    void CambioGrupo();
    void MostrarMascara();
    void FueModificado();
    void KeyPress(int& KeyAscii);
    void KeyDown(int& KeyCode, int& Shift);
    void BuscarDato(QString& Variable, QString& Valor, bool& Ok);
    void RecibioEnfoque();
    void PerdioEnfoque();
    // The focus leaves the control for another one of the window; a host that sets Cancel
    // keeps it in the field (hosts call Validar here).
    void Validate(bool& Cancel);

protected:
    bool eventFilter(QObject* obj, QEvent* e) override;

private:
    // Key handlers; true when the key is consumed.
    bool TeclaTxt(int codigo, int shift);
    bool CaracterTxt(QChar& c);
    bool TeclaML(int codigo, int shift);
    bool CaracterML(QChar& c);
    void CambioTxt();
    void CambioML();
    void ClickCasilla();
    void EnfoqueTxt();
    void EnfoqueML();
    void AbrirOrigen(int modo);
    void GenerarValor();
    void EnviarTab();
    void FocoCambiado(QWidget* antes, QWidget* ahora);

    QString TextoPorFormato(const QString& texto) const;
    QString NumeroFormateado(const Variant& v) const;
    void EscribirTxt(const QString& texto);  // as an internal update
    void CopiarAlCampo();
    void Aplicar();
    void RecalcularAncho() { ancho_ = anchoTit_ + anchoTxt_ + anchoDes_ + 400; }
    bool Depurando() const;

    std::array<Geometria, NumPartes> g_;
    int ancho_ = 0;
    int anchoTit_ = 0, anchoTxt_ = 0, anchoDes_ = 0;
    QString titulo_;
    QString descripcion_;
    QString estilo_;
    QString tipoDatos_ = QStringLiteral("TEXTOSL");
    bool locked_ = false;
    bool estaEnLista_ = false;
    QString grupoArt_;
    int alineacion_ = 0;
    ado::ConnectionPtr conexion_;
    Variant valor_;
    Variant crudo_;
    QString valorAnterior_;
    bool validando_ = false;

    // lookup settings of CargarBus
    std::uint8_t idxCampo_ = 0;
    QString tipoOrigen_;
    QString origenSQL_;
    int idCampoDep_ = 0;
    QString anchoCols_;
    int idCampoDev_ = 0;

    QLabel* lblCampo_ = nullptr;
    QFrame* shaCampo_ = nullptr;
    QLineEdit* txtCampo_ = nullptr;
    QPlainTextEdit* txtCampoML_ = nullptr;
    QCheckBox* casilla_ = nullptr;
    QToolButton* cmdBuscar_ = nullptr;
    QLabel* lblDes_ = nullptr;
    QFrame* shaST_ = nullptr;
    QString colorGuardado_;
};

}  // namespace telvar::dataforms
