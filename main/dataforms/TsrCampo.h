#pragma once
// One labelled data-entry row: title, value box in a rounded frame (single-line text, multi-line
// text or check box), optional lookup button and description. Bound to a field definition
// (`TsrCmp`) and/or a typed parameter (`prm`), it shows the value by type and format and writes
// every change back to them. Places and sizes are kept in twips (15 per pixel on screen).
// Events are signals with reference arguments: connect them directly; the control goes on with
// what the handler leaves.
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

#include "Connection.h"
#include "Variant.h"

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

class TsrCampo : public QWidget {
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

    // --- public fields the hosts read and write ---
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
    QString Formato;
    bool ValidacionPendiente = false;
    int LongitudMin = 0;
    bool MascaraAct = false;
    bool EstaBuscando = false;
    bool EsMultilinea = false;
    bool MovPrivado = false;

    // --- layout ---
    int AnchoTit() const { return anchoTit_; }
    void setAnchoTit(const Variant& v);
    int AnchoTxt() const { return anchoTxt_; }
    void setAnchoTxt(const Variant& v);
    int AnchoDes() const { return anchoDes_; }
    void setAnchoDes(const Variant& v);
    // Width of the whole row in twips.
    int AnchoTw() const { return anchoTw_; }
    int AltoTw() const { return altoTw_; }
    Caja Geometria(Parte p) const;
    bool ParteVisible(Parte p) const;
    // Places the row in its host, in twips.
    void moverTw(int left, int top);
    int LeftTw() const { return leftTw_; }
    int TopTw() const { return topTw_; }

    QString Titulo() const;
    void setTitulo(const QString& t);
    QString Descripcion() const;
    void setDescripcion(const QString& t);
    QString Descrip() const { return Descripcion(); }
    void setDescrip(const QString& t);

    bool VisibleTitulo() const { return visTitulo_; }
    void setVisibleTitulo(bool v);
    bool VisibleDescripcion() const { return visDes_; }
    void setVisibleDescripcion(bool v);
    bool VisibleTexto() const { return visTexto_; }
    void setVisibleTexto(bool v);

    QString Estilo() const { return estilo_; }
    void setEstilo(const Variant& v);

    bool Locked() const { return locked_; }
    void setLocked(bool v);

    ado::ConnectionPtr CONNECT() const { return conexion_; }
    void setCONNECT(const ado::ConnectionPtr& c) { conexion_ = c; }

    bool EstaEnLista() const { return estaEnLista_; }
    void setEstaEnLista(bool v) { estaEnLista_ = v; }

    QString TipoDatos() const { return tipo_; }
    void setTipoDatos(const Variant& v);

    QString GrupoArt() const { return grupoArt_; }
    void setGrupoArt(const QString& v) { grupoArt_ = v; }

    void Multilinea(int Alto);

    int Alineacion() const { return alineacion_; }
    void setAlineacion(int v);

    QString FormatoCampo() const { return Formato; }
    void setFormatoCampo(const QString& v);

    // --- value ---
    Variant Texto();
    void setTexto(const Variant& v);
    QString ValorAnterior() const { return valorAnterior_; }
    void setValorAnterior(const QString& v);

    // --- bindings (held, not owned) ---
    appdef::cCampo* TsrCmp() const { return cmp; }
    void setTsrCmp(appdef::cCampo* c);
    TsrParametro* prm() const { return vPrm; }
    void setPrm(TsrParametro* p);
    appdef::cCampo* cmp = nullptr;
    TsrParametro* vPrm = nullptr;

    // --- input, lookup, validation ---
    void CargarBus(int IdxCampo, const QString& TipoOrigen, const QString& OrigenSQL, int IdCampoDep,
                   const QString& AnchoCols, const Variant& CantCols, int IdCampoDev, bool ForzarLis, bool Buscar);
    void cmdBuscar_Click();
    void Validar(bool& Cancel);
    void LostFocus();
    QString NormalizarSQL(const QString& sql);
    void Describir(const QString& Operador = QString());

    QString TipoOrigen() const { return tipoOrigen_; }
    QString OrigenSQL() const { return origenSQL_; }

    // The create-item window ("FrmNR" with a form code, an opening mode and an initial value);
    // true with the value it returns. GeneralPRG::OpenNR unless another opener is installed.
    using AbridorNR = std::function<bool(const QString& formulario, int modo, QString& valor)>;
    static void setAbridorNR(AbridorNR abridor);

    // The boxes, for hosts that place focus and for tests.
    QLineEdit* txtCampo() const { return txtCampo_; }
    QPlainTextEdit* txtCampoML() const { return txtCampoML_; }
    QCheckBox* Casilla() const { return casilla_; }
    QToolButton* cmdBuscar() const { return cmdBuscar_; }
    QLabel* lblCampo() const { return lblCampo_; }
    QLabel* lblDes() const { return lblDes_; }
    // The key handling of the single-line box, as a key-down with that code and shift state.
    void txtCampo_KeyDown(short& KeyCode, short& Shift);

signals:
    void PresionoTecla(short& CodTecla, short& TeclaComb);
    void BuscarEnLista();
    void CambioGrupo();
    void MostrarMascara();
    void FueModificado();
    void KeyPress(short& KeyAscii);
    void KeyDown(short& KeyCode, short& Shift);
    void BuscarDato(QString& Variable, QString& Valor, bool& Ok);
    void RecibioEnfoque();
    void PerdioEnfoque();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    // Handlers named after the events they answer.
    void txtCampo_Change();
    void txtCampo_GotFocus();
    void txtCampo_KeyPress(short& KeyAscii);
    void txtCampoML_Change();
    void txtCampoML_GotFocus();
    void txtCampoML_KeyDown(short& KeyCode, short& Shift);
    void txtCampoML_KeyPress(short& KeyAscii);
    void Casilla_Click();
    void cmdBuscar_KeyDown(short& KeyCode, short& Shift);

    void aplicarEstilo();
    void aplicarGeometria();
    void fijarAncho(int tw);
    void mostrarEnTxt(const QString& t);
    void marcarCasilla(bool v);
    void abrirFormularioNR(int modo);
    void tabular(QWidget* desde);
    bool esPorcentaje() const;
    QString formatear(const Variant& v) const;
    void escribirVinculos();
    QWidget* parteWidget(Parte p) const;

    QLabel* lblCampo_;
    QFrame* shaCampo_;
    QLineEdit* txtCampo_;
    QPlainTextEdit* txtCampoML_;
    QCheckBox* casilla_;
    QToolButton* cmdBuscar_;
    QLabel* lblDes_;
    QFrame* shaST_;

    Caja caja_[8];
    int anchoTit_ = 0, anchoTxt_ = 0, anchoDes_ = 0;
    int anchoTw_ = 0, altoTw_ = 360, leftTw_ = 0, topTw_ = 0;
    QString titulo_;
    QString descripcion_;
    QString estilo_;
    QString tipo_ = QStringLiteral("TEXTOSL");
    bool locked_ = false;
    bool visTitulo_ = true, visDes_ = true, visTexto_ = true;
    int alineacion_ = 0;
    QString grupoArt_;
    ado::ConnectionPtr conexion_;
    Variant valor_;
    QString valorAnterior_;
    QString colorFondo_;
    QString textoPropio_;  // what the control itself last wrote into txtCampo
    bool tomandoDePrm_ = false;
    bool estaEnLista_ = false;
    bool enCasilla_ = false;

    // Lookup settings of CargarBus.
    int idxCampo_ = 0;
    QString tipoOrigen_;
    QString origenSQL_;
    int idCampoDep_ = 0;
    QString anchoCols_;
    int idCampoDev_ = 0;
};

}  // namespace telvar::dataforms
