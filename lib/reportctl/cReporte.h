#pragma once
// The in-memory form of one report definition: page and data-source settings, named fonts,
// header and footer lines, report totals and sections.
#include "Campos.h"
#include "EncPie.h"
#include "Fuentes.h"

#include <QString>
#include <cstdint>
#include <memory>

namespace telvar::reportctl {

class cDocumento;
class Secciones;

enum TipoDestino { VistaPrevia = 0, DirectoImpresora = 1, ImpresoraForzarVP = 2 };
// Declared for the library's interface; nothing uses them.
enum Page_Size { A4_Vertical = 0, A4_Horizontal, Folio_Vertical, Folio_Horizontal, Carta_Vertical,
                 Carta_Horizontal, Tirilla1, UsarAnchoAlto };
enum UnidadMed { Milimetros = 0, Centimetros, pulgadas, PuntoPDF };
enum CutType { NoCortar = 0, PorLetra, PorSilaba, PorPalabra };
enum ObjDestino { Pantalla = 0, impresora = 1 };

class cTipos {};

// The data source of a report, interpreted by the report generator.
class rptSourceDat {
public:
    QString QUERY;
    QString TipoOrigen;
    QString CampoQuery;
    QString CampoCurrent;
    std::uint8_t IdxCampoCurrent = 0;
    QString CampoLlave;
    std::uint8_t IdxLlave = 0;
    QString Parametros;
    QString Ordenar;
};

// An owned collection: created empty on first read, replaceable (a null one comes back new).
template <class T>
class Owned {
public:
    const std::shared_ptr<T>& get() const {
        if (!p_) p_ = std::make_shared<T>();
        return p_;
    }
    void set(std::shared_ptr<T> p) { p_ = std::move(p); }

private:
    mutable std::shared_ptr<T> p_;
};

class cSeccion {
public:
    float PosicionX = 0;
    float PosicionY = 0;
    std::uint8_t Estilo = 0;
    std::uint8_t Bordes = 0;
    std::uint8_t Encabezado = 0;
    std::uint8_t Etiquetas = 0;
    float AnchoG = 0;
    float AltoG = 0;
    std::uint8_t Columnas = 0;
    std::uint8_t Filas = 0;
    std::uint8_t IdxCantCU = 0;
    float Ancho = 0;
    QString FuenteName;
    float FuenteSize = 0;
    std::int32_t IdxCG = 0;
    QString NomCG;
    QString StdCG;
    QString ValorCG;
    std::uint8_t NumeroST = 0;
    bool StOculto = false;
    std::uint8_t StEstilo = 0;
    bool StEtiquetas = false;
    float StAlto = 0;
    float StPosX = 0;
    float StPosY = 0;
    float EspRows = 0;
    float EspCols = 0;
    bool ImprimirResolucion = false;
    bool Multilinea = false;
    std::uint8_t MaxLineas = 0;
    bool SaltoPagina = false;
    bool RepetirTP = false;
    std::int16_t IdxMarcador = 0;
    QString UltimoMarcador;
    QString Font;
    std::int16_t Size = 0;
    QString OrdenC;

    const std::shared_ptr<reportctl::PieSec>& PieSec() const { return pieSec_.get(); }
    const std::shared_ptr<reportctl::EncabezadoSec>& EncabezadoSec() const { return encabezadoSec_.get(); }
    const std::shared_ptr<reportctl::SubTotales>& SubTotales() const { return subTotales_.get(); }
    const std::shared_ptr<reportctl::Campos>& Campos() const { return campos_.get(); }
    void setPieSec(std::shared_ptr<reportctl::PieSec> p) { pieSec_.set(std::move(p)); }
    void setEncabezadoSec(std::shared_ptr<reportctl::EncabezadoSec> p) { encabezadoSec_.set(std::move(p)); }
    void setSubTotales(std::shared_ptr<reportctl::SubTotales> p) { subTotales_.set(std::move(p)); }
    void setCampos(std::shared_ptr<reportctl::Campos> p) { campos_.set(std::move(p)); }

private:
    Owned<reportctl::PieSec> pieSec_;
    Owned<reportctl::EncabezadoSec> encabezadoSec_;
    Owned<reportctl::SubTotales> subTotales_;
    Owned<reportctl::Campos> campos_;
};

class cReporte {
public:
    cReporte();
    ~cReporte();

    QString Version;
    bool ImprimirCopyRight = false;
    std::uint8_t EstiloEncabezado = 0;
    std::uint8_t SeccionEnc = 0;
    std::uint8_t TipoInforme = 0;
    QString Titulo;
    QString SubTitulo;
    std::int16_t Papel = 0;
    float AnchoP = 0;
    float AltoP = 0;
    QString Orientacion;
    bool Numeracion = false;
    bool FechaImpresion = false;
    bool HoraImpresion = false;
    std::uint8_t CantSecciones = 0;
    float MargenIzq = 0;
    float MargenDer = 0;
    float MargenSup = 0;
    float MargenInf = 0;
    QString Filtro;
    QString FuenteName;
    float FuenteSize = 0;
    bool VerEncab = false;
    bool VerPie = false;
    std::uint8_t NumeroST = 0;
    std::uint8_t EstiloST = 0;
    std::uint8_t EstiloFirmas = 0;
    QString Font;

    const std::shared_ptr<rptSourceDat>& OrigenDatos() const { return origenDatos_; }
    void setOrigenDatos(std::shared_ptr<rptSourceDat> o) { origenDatos_ = std::move(o); }

    // The drawing document of the current print job; null until one is given.
    const std::shared_ptr<reportctl::cDocumento>& cDocumento() const { return documento_; }
    void setcDocumento(std::shared_ptr<reportctl::cDocumento> d) { documento_ = std::move(d); }
    // A new, empty drawing document for a print job that does not continue the previous one.
    void CrearDocumento();

    const std::shared_ptr<EncPie>& EncabezadoPag() const { return encabezadoPag_.get(); }
    const std::shared_ptr<EncPie>& EncabezadoRpt() const { return encabezadoRpt_.get(); }
    const std::shared_ptr<EncPie>& PiePag() const { return piePag_.get(); }
    const std::shared_ptr<EncPie>& PieRpt() const { return pieRpt_.get(); }
    const std::shared_ptr<reportctl::SubTotal>& SubTotal() const { return subTotal_.get(); }
    const std::shared_ptr<reportctl::Fuentes>& Fuentes() const { return fuentes_.get(); }
    const std::shared_ptr<reportctl::Secciones>& Secciones() const;
    void setEncabezadoPag(std::shared_ptr<EncPie> p) { encabezadoPag_.set(std::move(p)); }
    void setEncabezadoRpt(std::shared_ptr<EncPie> p) { encabezadoRpt_.set(std::move(p)); }
    void setPiePag(std::shared_ptr<EncPie> p) { piePag_.set(std::move(p)); }
    void setPieRpt(std::shared_ptr<EncPie> p) { pieRpt_.set(std::move(p)); }
    void setSubTotal(std::shared_ptr<reportctl::SubTotal> p) { subTotal_.set(std::move(p)); }
    void setFuentes(std::shared_ptr<reportctl::Fuentes> p) { fuentes_.set(std::move(p)); }
    void setSecciones(std::shared_ptr<reportctl::Secciones> p);

private:
    std::shared_ptr<rptSourceDat> origenDatos_ = std::make_shared<rptSourceDat>();
    std::shared_ptr<reportctl::cDocumento> documento_;
    Owned<EncPie> encabezadoPag_, encabezadoRpt_, piePag_, pieRpt_;
    Owned<reportctl::SubTotal> subTotal_;
    Owned<reportctl::Fuentes> fuentes_;
    mutable std::shared_ptr<reportctl::Secciones> secciones_;
};

} // namespace telvar::reportctl
