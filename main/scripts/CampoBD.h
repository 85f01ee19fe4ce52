#pragma once
// One column of a table model, made from one column line of the server's CREATE TABLE text:
// name, type, value kind, lengths, default, and the old and new value of the row being edited.
#include <QString>
#include <cstdint>

#include "Variant.h"

namespace telvar::scripts {

class CampoBD {
public:
    QString Key;
    QString Tabla;
    QString Nombre;
    QString TipoTsr;             // "NUMERO", "LOGICO", "FECHA", "TEXTOSL", "TEXTOML", "BLOB", "ENUM", "SET" or ""
    QString Sep;                 // "'" or ""
    std::int16_t LargoMax = 0;
    std::int16_t LargoEnteros = 0;
    std::int16_t LargoDecimales = 0;
    QString ListaEnum;
    std::int32_t InxAux = 0;

    const QString& Tipo() const { return tipo_; }
    // Also sets TipoTsr, Sep and the lengths. Error 13 when a size that must be a number is not.
    void setTipo(const QString& tipo);
    const QString& Opciones() const { return opciones_; }
    // Also sets the accepts-null flag and ValorPred.
    void setOpciones(const QString& opciones);

    const Variant& ValorOld() const { return valorOld_; }
    // Also copies the value into ValorNew and clears Change.
    void setValorOld(const Variant& v);
    const Variant& ValorNew() const { return valorNew_; }
    // Checks the value against the kind, fills empty values from the session, sets Change.
    void setValorNew(const Variant& v);

    bool Locked = true;
    Variant ValorPred = Variant(QString());
    bool Change() const { return change_; }
    bool AceptaNulos() const { return aceptaNulos_; }

    // The value as statement text (NULL for null); kinds without a separator of their own
    // that are not numbers or truth values are written as text literals.
    QString ValorSQL(const Variant& v) const;

private:
    QString tipo_;
    QString opciones_;
    Variant valorOld_;
    Variant valorNew_;
    bool change_ = false;
    bool aceptaNulos_ = true;
};

}  // namespace telvar::scripts
