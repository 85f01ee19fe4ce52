#pragma once
// The report generator. It lays a report definition out over a window's data: data source,
// paper and output, the record and group loop, subtotal bands, formulas, labels, resolution
// lines, signatures and page flow, drawn through the report control's document.
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <array>
#include <deque>
#include <functional>
#include <memory>

#include "Recordset.h"
#include "Variant.h"
#include "cReporte.h"

class QPrinter;

namespace telvar {
class TsrParametros;
namespace dbaccess {
class TsrADO;
class TsrFuente;
}
namespace reportctl {
class Canvas;
class cCampo;
class cDocumento;
class cFont;
class cReportes;
class TsrPrinterCOM;
}
}  // namespace telvar

namespace telvar::reports {

// What the tokens of a subtotal formula read of the section being totalled: the running value
// of each column (column 1 first) and the value of each subtotal line (line 1 first) as it
// stands while the band is printed (this band's value for lines already printed, else the
// previous band's).
struct ValoresSeccion {
    QList<double> columnas;
    QList<double> lineas;
};

class TsrImpresora : public QObject {
    Q_OBJECT
public:
    explicit TsrImpresora(QObject* parent = nullptr);
    ~TsrImpresora() override;

    // The caller's connection; the run itself works on the session's.
    dbaccess::TsrADO* CNN = nullptr;
    long IdxEmp = 0;
    ado::RecordsetPtr rsMa, rsDe, rsSubT;
    // A recordset a caller may set for the "CM" tokens of subtotal formulas.
    ado::RecordsetPtr rsRep;
    double FactorUM = 56.7;
    std::int32_t ySup = 0;
    std::int32_t yInf = 0;
    bool Cancelar = false;
    bool ManejaAnulados = false;
    QObject* PicMini() const { return nullptr; }
    void setPicMini(QObject*) {}

    // Lays the report ArchivoRpt (its definition in FolderTmp under the program folder) out
    // over RS1 / RS2: Target 1 prints on the current printer, 0 previews, 2 forces a preview.
    void GenRpt(QString& ArchivoRpt, ado::RecordsetPtr& RS1, bool ImpST, long IdxCantCU, std::uint8_t& PosIni,
                ado::RecordsetPtr RS2, long Target, const QString& RepetirImp, QString FolderTmp,
                TsrParametros* prmts, bool& ExpExcel, bool& EnumerarItems);
    // The call with the optional arguments left out.
    void GenRpt(QString ArchivoRpt, ado::RecordsetPtr RS1, long Target, QString FolderTmp, bool ExpExcel = false,
                bool EnumerarItems = false, ado::RecordsetPtr RS2 = nullptr);

    // Where the run draws; the main window's control unless a host installs another.
    static void InstalarControl(std::function<reportctl::TsrPrinterCOM*()> control);
    // The pictures of the company and invoice logos ("Logo", "Logo02"); none by default.
    static void InstalarLogos(std::function<QImage(bool factura)> logos);

    // Configuration mode: every run shows a trace at each of its stages.
    static bool ModoConfiguracion;

    // Run state the tests read.
    int ContErrores = 0;
    std::int16_t NumPagina = 0;
    float xAct = 0, yAct = 0;
    const std::shared_ptr<reportctl::cReporte>& Reporte() const { return Reporte_; }

    // The run's pending warning, shown once when the run ends; "!*!" while there is none.
    QString Aviso;
    // The report data at the record being printed.
    ado::RecordsetPtr RsDatos;
    // A copy of the caller recordset that supplies the key value.
    ado::RecordsetPtr RsOrigen;

    // The text to print for a value by a column's format word or pattern. Null becomes empty
    // text in the caller's variable; the format is upper-cased in place; "TITULO" sets the size
    // to 16. On a failure outside debug mode the value comes back as text, unformatted.
    QString DarFormato(Variant& DatoRpt, QString& StrFormato, short& TamFuente);

    // Expands a subtotal formula into an expression of plain values. The column markers of
    // RsDatos' current row are replaced in the caller's text. A token number that is not a
    // number sets Errores to -1; a token naming no column or line raises error 9.
    QString FormulaRV(QString& FormulaBrt, const ValoresSeccion& seccion, int& Errores) const;
    // The value of an expanded formula, computed here; any failure is 0. When the expression
    // cannot be computed (not a NULL answer: that is 0 as the server's), `porque` says why.
    static double CalcFormula(QString& Formula, QString* porque = nullptr);
    // Every formula of the definition (subtotal lines and formula columns) computed once over
    // the first record: the first that cannot be computed is told, naming it, and the run
    // prints nothing (false).
    bool FormulasCalculables();

    // Path of a definition file: the program folder, the folder and the key with ".ini".
    // Empty when the folder or key could leave the program folder.
    static QString RutaDefinicion(const QString& folder, const QString& archivo);
    // When the definition is missing: tells the user, writes a skeleton from the caller's
    // recordsets and answers false (the run ends). True when it exists.
    bool DefinicionExiste(const QString& rutaIni, const QString& archivo, const ado::RecordsetPtr& RS1,
                          const ado::RecordsetPtr& RS2);
    // Writes the report data's field list into [OrigenDatos].
    static void RefrescarCampos(const QString& rutaIni, const ado::RecordsetPtr& datos);

    // Opens RsDatos from a copy of RS1 or RS2 under the key filter, a table or database view
    // ("VIEW") or a named view with its parameters, then sorts it. False, after telling the
    // user, when the run stops. Key columns and table names are taken only as plain names and
    // values only as literals.
    bool AbrirOrigen(const reportctl::rptSourceDat& od, const ado::RecordsetPtr& RS1, const ado::RecordsetPtr& RS2);
    // The definition's own filter on RsDatos ("Campo = @Columna" takes RS1's value); false,
    // after telling the user, when no record remains.
    bool AplicarFiltro(const QString& Filtro, const ado::RecordsetPtr& RS1);
    // Position of a section's group column in RsDatos; -1 for none.
    int IndiceGrupo(const QString& NomCG) const;

    // Prints the current record of RsP in section NS at yAct (table row or placed fields).
    void ImprimirRegistro(const ado::RecordsetPtr& RsP, float x, float Y, reportctl::Canvas*& obj, std::uint8_t NS,
                          const QString& MarcaIF);
    // The wrapped-text printer of every value, title and foot line: lines are cut between words,
    // a word only when it is the line's only one.
    // The canvas text is measured on, in report font `Font` ("F1" when blank) at `Size` (kept when 0).
    reportctl::Canvas& LienzoMedida(reportctl::Canvas* obj, QString& Font, std::int16_t Size);
    void ImprimirTextoAjustado(float X, float Y, QString& Texto, reportctl::Canvas* obj, int Alin, float Ancho,
                               std::uint8_t MaxLineas, int Recortar, std::uint8_t NS, QString& Font, std::int16_t Size);
    void ImprimirTitulosSeccion(const ado::RecordsetPtr& rs, reportctl::Canvas* obj, std::uint8_t NS);
    void TrazarLinea(float Ancho, reportctl::Canvas* obj, std::uint8_t NS, std::uint8_t Grosor, std::uint8_t Estilo,
                     std::uint8_t Modo, bool SubTotales);
    void TrazarColumnas(reportctl::Canvas* obj, std::uint8_t NS);
    void AsegurarEspacio(const ado::RecordsetPtr& rs, std::uint8_t NumSec, reportctl::Canvas*& obj, long DestinoOut,
                         bool ForzarSaltoPagina, const QString& TipoGrp);
    void InsertarPagina(std::uint8_t NumSec, reportctl::Canvas*& obj);
    void PiePag(reportctl::Canvas*& obj);
    void mImprimirST(const ado::RecordsetPtr& rs, std::uint8_t NS, reportctl::Canvas*& obj, long DestinoOut);
    void ImprimirStiquers(std::uint8_t NS, reportctl::Canvas*& obj, long DestinoOut, std::uint8_t& PosicionIni);
    void ConfigFuente(reportctl::Canvas* obj, const QString& mFont, float Tamano);
    void mImprimirResolucion(std::uint8_t NS, reportctl::Canvas* obj);
    void ImprimirFirmas(reportctl::Canvas*& obj, long DestinoOut);

signals:
    // Raised before each record is printed; the host may cancel it.
    void AntesDeEnviarDato(bool& Cancel);

private:
    struct Alto {};  // the run stops here
    QString ValorColumna(const Variant& v, int tipo) const;
    // The run's error handler around one step: false when the run must stop. The step goes by
    // reference: a step of many captures would otherwise be copied to the heap for every record.
    template <class F>
    bool Paso(F&& cuerpo) {
        return PasoGuardado(std::ref(cuerpo));
    }
    bool PasoGuardado(const std::function<void()>& cuerpo);
    void Traza(const QString& texto) const;
    bool Preparar(QString& ArchivoRpt, ado::RecordsetPtr& RS1, long IdxCantCU, std::uint8_t& PosIni,
                  const ado::RecordsetPtr& RS2, const QString& FolderTmp, bool& ExpExcel);
    void ReglasDocumento(std::uint8_t& PosIni);
    bool ConfigurarPapel(const QString& ArchivoRpt);
    bool Ciclo(std::uint8_t& PosIni);
    void CierreSalida();
    void Credito(reportctl::Canvas* obj, float size);
    // Held for the run: a reference stays good until the next run starts.
    const std::shared_ptr<reportctl::cSeccion>& Seccion(int n) const;
    reportctl::Canvas* Lienzo() const;
    void MostrarPrimeraPagina();

    std::unique_ptr<QPrinter> Impresora;
    std::shared_ptr<reportctl::Canvas> Salida;
    std::shared_ptr<reportctl::cReporte> Reporte_;
    std::pair<std::shared_ptr<reportctl::cReportes>, std::shared_ptr<reportctl::cReporte>> anteriores_;
    std::shared_ptr<reportctl::cDocumento> Documento;
    std::unique_ptr<dbaccess::TsrFuente> FuenteDoc;
    reportctl::Canvas* obj_ = nullptr;
    bool NumerarItems = false;
    long IdxCantidad = 0;
    bool OmitirErrores = false;
    double EspacioLinea = 28.35;
    std::int32_t AltoLinea = 0;
    QString FuenteRpt;
    std::uint8_t NivelAbierto = 1;
    std::array<int, 21> NumItem{};
    float yIniReg = 0, yMinReg = 0;
    std::uint8_t ColEtiqueta = 0, FilaEtiqueta = 0;
    long ContEtiquetas = 0;
    bool SaltoForzado = false;
    long AnchoTexto = 0;
    bool TieneNota = false;
    QString TextoNota;
    long Target_ = 0;
    bool usado_ = false;  // the label printer used a place for the record
    // Kept for the run: what each column asks for (its place in the data by name, the total
    // its word names, its format upper-cased), the report font last asked for.
    struct Columna {
        enum Total { Ninguno, Suma, Cuenta, Acum };
        int posicion = -1;
        Total total = Ninguno;
        QString formato;
    };
    struct {
        const ado::Recordset* rs = nullptr;
        QHash<const reportctl::cCampo*, Columna> de;
    } posiciones_;
    std::pair<QString, std::shared_ptr<reportctl::cFont>> fuente_;
    // The definition's sections in order, asked for several times a record. Only added to during
    // a run (a deque keeps its elements in place), so that a reference Seccion gave stays good.
    mutable const reportctl::Secciones* seccionesDe_ = nullptr;
    mutable std::deque<std::shared_ptr<reportctl::cSeccion>> secciones_;
    mutable std::shared_ptr<reportctl::cSeccion> fuera_;
};

}  // namespace telvar::reports
