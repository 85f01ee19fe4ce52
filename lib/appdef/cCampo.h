#pragma once
// One field of a form section: where it sits, how it looks, where its value is written, and
// the value tracking of the record the section holds.
#include <QString>
#include <cstdint>
#include <memory>

#include "AppEnums.h"
#include "Variant.h"

namespace telvar::appdef {

class cCampo {
public:
    std::int16_t Index = 0;
    QString Nombre;
    QString Titulo;
    QString MensajeBE;
    QString PosCol;
    QString Ajuste;
    std::uint8_t Fila = 0;
    float PorcentPosX = -1.0f;
    float PorcentAncho = -1.0f;
    std::int16_t AnchoCampo = 0;
    std::int16_t AnchoTitulo = 0;
    std::int16_t AnchoDesc = 0;
    std::int32_t Alto = 0;
    QString Formato;
    std::int16_t Alineacion = 0;
    std::int16_t AlineacionGrid = 0;
    QString Estilo;
    bool FontBold = false;
    QString Formula;
    QString Mascara;
    std::int16_t LargoMin = 0;
    std::int16_t LargoMax = 0;
    Variant ValorRecordar;
    QString ValorPred;
    QString VariableVP;
    QString FormOrigen;
    QString TablaAct;
    QString CampoAct;
    QString vTipo;
    QString Origen;
    QString FormaGenerar;
    QString TipoOri;
    QString SqlEL;
    QString SqlGL;
    std::uint8_t SqlColDep = 0;
    std::uint8_t SqlColRet = 0;
    QString AnchoCols;
    std::uint8_t CantCampos = 0;
    bool Forzarlista = false;
    cTipoD TipoEnum = TextoSL;
    int TipoAdo = 0;
    QString SepTD;
    QString AccionENTER;
    QString TD;

    const QString& ID() const { return id_; }
    void setID(const QString& v);  // the first value stays

    const QString& Posicion() const { return PosCol; }
    // "Ajuste:Fila:PosX-Ancho"; a row outside 0..255 fails with error 6.
    void setPosicion(const QString& texto);

    const QString& Tipo() const { return vTipo; }
    // Upper-cases the name and sets the delimiter: "'" for texts and dates, empty otherwise.
    void setTipo(const QString& v);

    // The default becomes the value before; the changed mark is cleared.
    void Inicializar();

    const Variant& ValorAnterior() const { return valorAnterior_; }
    void setValorAnterior(const Variant& v) { valorAnterior_ = v; }
    const Variant& ValorActual() const { return valorActual_; }
    // Every assignment marks the field changed, also with the value it held.
    void setValorActual(const Variant& v) {
        valorActual_ = v;
        fueModificado_ = true;
    }
    bool FueModificado() const { return fueModificado_; }
    void setFueModificado(bool v) { fueModificado_ = v; }

    std::int16_t IndexCmp() const { return indexCmp_; }
    void setIndexCmp(std::int16_t v);  // the first value stays

private:
    QString id_;
    bool idSet_ = false;
    std::int16_t indexCmp_ = 0;
    bool indexCmpSet_ = false;
    Variant valorAnterior_;
    Variant valorActual_;
    bool fueModificado_ = false;
};

using cCampoPtr = std::shared_ptr<cCampo>;

}  // namespace telvar::appdef
