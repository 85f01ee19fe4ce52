#pragma once
// The field of the data forms without its widgets: public state as hosts use it, the layout in
// twips, the value by type and format, the key rules, the list lookup, the validation and the
// markers of the list SQL. `Campo` and `TsrCampo` are thin widgets over it; where their
// definitions differ the model follows its `Reglas`.
//
// The model reaches its widget, and through it the host window, only by `CampoAnfitrion`.
#include "Connection.h"
#include "Variant.h"

#include <QString>
#include <array>
#include <cstdint>
#include <functional>

namespace telvar::dataforms {

// What the model needs of the widget that shows it. The first group are the host's events
// (each widget raises them as its signals of the same name); the rest are the boxes and buttons.
class CampoAnfitrion {
public:
    virtual void EventoKeyDown(int& KeyCode, int& Shift) = 0;
    virtual void EventoPresionoTecla(int& CodTecla, int& TeclaComb) = 0;
    virtual void EventoKeyPress(int& KeyAscii) = 0;
    virtual void EventoBuscarDato(QString& Variable, QString& Valor, bool& Ok) = 0;
    virtual void EventoBuscarEnLista() = 0;
    virtual void EventoCambioGrupo() = 0;
    virtual void EventoFueModificado() = 0;
    virtual void EventoMostrarMascara() = 0;

    // The single-line box. Writing it runs the model's change handling, as typing does.
    virtual QString TextoCaja() const = 0;
    virtual void EscribirCaja(const QString& texto) = 0;
    virtual QString TextoML() const = 0;
    virtual void EscribirML(const QString& texto) = 0;
    virtual void MarcarCasilla(bool marcada) = 0;
    virtual void MostrarDescrip(const QString& texto) = 0;
    enum class Foco { Caja, Boton };
    virtual void Enfocar(Foco destino) = 0;
    virtual void HabilitarBoton() = 0;
    // After a pick: the focus to the button when it is shown, and a Tab to move on.
    virtual void Tabular() = 0;
    // The value list "Escoja un Valor"; the chosen value or empty.
    virtual QString ElegirDeLista(const QString& lista, const QString& parteIni) = 0;
    // The value changed: the widget copies it to what it is bound to. `desdeTexto` when the
    // host set it through Texto.
    virtual void ValorCambiado(bool desdeTexto) = 0;

protected:
    ~CampoAnfitrion() = default;
};

class CampoModelo {
public:
    // Where the two controls' definitions part ways.
    struct Reglas {
        bool estiloDejaMovPrivado = false;      // the data type, set next, clears it
        bool presionoTeclaSiCancelada = false;  // PresionoTecla also for a key KeyDown cancelled
        bool listaPredRepiteAnterior = false;   // "@LISTAPRED": the marker before it, else nothing
        bool llaveNoNumericaVaciaCaja = false;  // non-numeric text on a numeric key empties the box
        bool avisosConTitulo = false;           // messages carry the program's title
        bool fechaEstricta = false;             // a date that is no date is told; ControlFecha applies
        bool logicoPorPalabras = false;         // "S", "SI", "YES"... are true; the box and the check box
        bool porcentajeVacioEscribeCero = false;
        bool generadoComoInterno = false;       // a "GENERAR" value is written as an internal update
        bool salirConvierteValor = false;       // leaving converts the value, not only the box
        bool cambioMLSiempreCuenta = false;     // a change of the multi-line box is the user's even when internal
        bool listaEnMinusculas = false;         // the list SQL is lower-cased before it is opened

        static Reglas DeCampo();
        static Reglas DeTsrCampo();
    };

    enum Parte { lblCampo, shaCampo, txtCampo, txtCampoML, Casilla, cmdBuscar, lblDes, ShaST, NumPartes };
    struct Geometria {
        int left = 0, top = 0, width = 0, height = 0;
        bool visible = true;
    };

    explicit CampoModelo(const Reglas& reglas);
    virtual ~CampoModelo() = default;
    CampoModelo(const CampoModelo&) = delete;
    CampoModelo& operator=(const CampoModelo&) = delete;
    void setAnfitrion(CampoAnfitrion* a) { a_ = a; }

    // --- public state, read and written by hosts ---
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
    std::uint8_t LongitudMin = 0;
    bool MascaraAct = false;
    bool EstaBuscando = false;
    bool EsMultilinea = false;
    bool MovPrivado = false;

    // --- layout in twips ---
    // A control placed for the first time: widths 2000, 3000, 4000, 8400 in all, style "Normal".
    void PropiedadesIniciales();
    const Geometria& Tw(Parte p) const { return g_[p]; }
    int AnchoControl() const { return ancho_; }
    // The row's own height: 360, or the height given to Multilinea.
    int AltoFilaTw() const { return altoFila_; }
    // The lowest bottom of the visible parts, at least the row's own height.
    int AltoControl() const;
    int AnchoTitTw() const { return anchoTit_; }
    int AnchoTxtTw() const { return anchoTxt_; }
    int AnchoDesTw() const { return anchoDes_; }
    void FijarAnchoTit(const Variant& v);
    void FijarAnchoTxt(const Variant& v);
    void FijarAnchoDes(const Variant& v);
    // The style's places; the widget applies its fonts and colours after.
    void FijarEstilo(const Variant& v);
    const QString& EstiloTexto() const { return estilo_; }
    // The style is none of the named ones: the normal row.
    bool EstiloNormal() const;
    // The data type's places.
    void FijarTipoDatos(const Variant& v);
    const QString& Tipo() const { return tipo_; }
    void FijarMultilinea(int Alto);
    void MostrarParte(Parte p, bool visible) { g_[p].visible = visible; }
    void FijarFormato(const QString& f) { Formato = f.toUpper(); }

    // --- value ---
    void FijarTexto(const Variant& v);
    Variant LeerTexto();
    const Variant& Valor() const { return valor_; }
    // The value is text the user typed in the box (not one the program or the record wrote):
    // a number must then fit the regional pattern.
    bool ValorTecleado() const { return tecleado_ && valor_.isString(); }
    bool EsPorcentaje() const { return EsFormatoPorcentaje(Formato); }

    // What the widget's boxes report.
    void CambioCaja();
    void CambioML();
    void ClickCasilla(bool marcada);
    void EntraCaja();
    void EntraML();
    void SaleCaja();

    // --- keys (codes and masks of TsrKeyCodes) ---
    // A key down in the single-line box: Delete refused by FormaGenerar, the host's events, then
    // F11, F3, F6 and Ctrl+F12. False when the key is refused or the host cancelled it.
    bool TeclaCaja(int& codigo, int& shift);
    // A character typed in the single-line box (`teclado`: by the numeric keypad); 0 when it is
    // swallowed.
    void CaracterCaja(int& ascii, bool teclado = false);
    void TeclaML(int& codigo, int& shift);
    void CaracterML(int& ascii);
    void TeclaBoton(int codigo, int shift);

    // --- lookup ---
    void CargarBus(int IdxCampo, const QString& TipoOrigen, const QString& OrigenSQL, int IdCampoDep,
                   const QString& AnchoCols, int IdCampoDev, bool ForzarLis, bool Buscar);
    const QString& TipoOrigen() const { return tipoOrigen_; }
    const QString& OrigenSQL() const { return origenSQL_; }
    void Buscar();
    void Describir(const QString& Operador = QString());
    // The description of a stored value shown with its record: a small list's rows read last
    // serve while its statement is the same, and a value not among them reads the list again.
    void DescribirMostrado();
    QString NormalizarSQL(const QString& sql);
    // The create-item window ("FrmNR" with a form code, an opening mode and an initial value);
    // true with the value it returns. GeneralPRG::OpenNR unless another opener is installed.
    using AbridorNR = std::function<bool(const QString& formulario, int modo, QString& valor)>;
    static void setAbridorNR(AbridorNR abridor);
    // Opens that window through the installed opener (or OpenNR); `valor` goes in as the initial
    // value and comes back as the window's value when it returned one.
    static bool AbrirNR(const QString& formulario, int modo, QString& valor);

    // --- validation ---
    void Validar(bool& Cancelar);

    // --- other state behind the properties ---
    bool Locked() const { return locked_; }
    void FijarLocked(bool v) { locked_ = v; }
    bool EstaEnLista() const { return estaEnLista_; }
    void setEstaEnLista(bool v) { estaEnLista_ = v; }
    QString GrupoArt() const { return grupoArt_; }
    void setGrupoArt(const QString& g) { grupoArt_ = g; }
    ado::ConnectionPtr CONNECT() const { return conexion_; }
    void setCONNECT(ado::ConnectionPtr cn) { conexion_ = std::move(cn); }
    QString Descrip() const { return descrip_; }
    void setDescrip(const QString& d);
    // Keeps the text as the description too.
    void FijarDescripcion(const QString& d);

    // --- conversions ---
    static QString ColapsarBlancos(const QString& texto);
    static bool EsFormatoPorcentaje(const QString& formato);
    static bool ValorLogico(const Variant& v);
    QString TextoPorFormato(const QString& texto) const { return TextoPorFormato(texto, Formato); }
    // The text under a case rule ("LCASE", "UCASE", "TCASE"); other formats leave it as it is.
    static QString TextoPorFormato(const QString& texto, const QString& formato);
    static bool EsReglaTexto(const QString& formato);
    QString NumeroFormateado(const Variant& v) const;
    // The filter that finds `texto` in a list's key column; empty when it forms none.
    static QString CondicionLlave(int tipoColumna, const QString& columna, const QString& texto, const QString& op);

protected:
    // Only `Campo` shows it to its hosts.
    bool ControlFecha = false;

    CampoAnfitrion& A() const { return *a_; }
    bool Depurando() const;
    void Avisar(const QString& texto) const;
    void EscribirInterno(const QString& texto);
    // Writes the box and remembers the text as the field's own.
    void Mostrar(const QString& texto);
    // The work of a Qt event handler of the widget: an error is told in a box and the lookup
    // ends, so nothing crosses the event loop. False when an error was told.
    bool Atrapar(const QString& evento, const std::function<void()>& trabajo);

private:
    void AbrirOrigen(int modo);
    void GenerarValor();
    void RecalcularAncho() { ancho_ = anchoTit_ + anchoTxt_ + anchoDes_ + 400; }
    bool Unalinea() const;

    Reglas reglas_;
    CampoAnfitrion* a_ = nullptr;
    std::array<Geometria, NumPartes> g_;
    int ancho_ = 0, altoFila_ = 360;
    int anchoTit_ = 0, anchoTxt_ = 0, anchoDes_ = 0;
    QString estilo_;
    QString tipo_ = QStringLiteral("TEXTOSL");
    bool locked_ = false;
    bool estaEnLista_ = false;
    QString grupoArt_;
    QString descrip_;
    ado::ConnectionPtr conexion_;
    Variant valor_;
    QString textoPropio_;  // what the field itself last wrote into the box
    bool tecleado_ = false;  // valor_ came from the user's keys, not from FijarTexto
    bool sinNumero_ = false;  // a number field given no value: its box shows the 0 it stands for

    int idxCampo_ = 0;
    QString tipoOrigen_;
    QString origenSQL_;
    int idCampoDep_ = 0;
    QString anchoCols_;
    int idCampoDev_ = 0;
    // The list's rows as Describir last read them, with the connection and statement they came
    // from (lists of up to kFilasGuardadas rows only).
    static constexpr long long kFilasGuardadas = 500;
    ado::RecordsetPtr listaLeida_;
    const void* edLeida_ = nullptr;
    QString sqlLeida_;
    // The list's statement in lower case, for the text it was lowered from: each record shown asks.
    QString minusculasDe_, minusculas_;
    void DescribirDesde(const QString& Operador, bool mostrado);
};

}  // namespace telvar::dataforms
