#pragma once
#include "Variant.h"

#include <QString>

namespace telvar {

// One typed, named value of a parameter collection (what a view, form or script asks of the
// user). Setting `Valor` checks it against `Tipo` and marks the parameter given (`Ok`).
class TsrParametro {
public:
    TsrParametro() = default;
    explicit TsrParametro(const QString& nombre) : nombre_(nombre) {}

    const QString& Nombre() const { return nombre_; }
    void setNombre(const QString& v) { nombre_ = v; }
    // The caption the parameter dialog shows; the name when none is given.
    const QString& Titulo() const { return titulo_.isEmpty() ? nombre_ : titulo_; }
    void setTitulo(const QString& v) { titulo_ = v; }
    // Some callers know the name as `Variable`.
    const QString& Variable() const { return nombre_; }

    // Stored upper-cased; also sets `Separador`: "'" for "TEXTO", "TEXTOSL", "TEXTOML" and
    // "FECHA", empty otherwise.
    const QString& Tipo() const { return tipo_; }
    void setTipo(const QString& v);
    const QString& Separador() const { return separador_; }

    const QString& Formato() const { return formato_; }
    void setFormato(const QString& v) { formato_ = v; }

    // The default value; `Default` is the same member under the name the script loader uses.
    const Variant& ValorPred() const { return valorPred_; }
    void setValorPred(const Variant& v) { valorPred_ = v; }
    const Variant& Default() const { return valorPred_; }
    void setDefault(const Variant& v) { valorPred_ = v; }
    // The default keyword ("PDM", "ANTERIOR", ...) that produced `ValorPred`, "" for a plain one.
    const QString& VarDefault() const { return varDefault_; }
    void setVarDefault(const QString& v) { varDefault_ = v; }

    const QString& Origen() const { return origen_; }
    void setOrigen(const QString& v) { origen_ = v; }
    const QString& CampoLlave() const { return campoLlave_; }
    void setCampoLlave(const QString& v) { campoLlave_ = v; }
    bool Locked() const { return locked_; }
    void setLocked(bool v) { locked_ = v; }
    const Variant& TAG() const { return tag_; }
    void setTAG(const Variant& v) { tag_ = v; }

    // The value. Setting it stores it and marks the parameter given; a value that does not
    // fit `Tipo` becomes 0 ("NUMERO"), today's date ("FECHA") or true ("LOGICO"). A text that
    // reads as a number or a date under the regional settings is stored as one.
    const Variant& Valor() const { return valor_; }
    void setValor(const Variant& v);
    bool Ok() const { return ok_; }
    void setOk(bool v) { ok_ = v; }

    // The value as it is written into a statement: quoted for "'" separators (quotes and
    // backslashes escaped), dates as 'YYYY-MM-DD', numbers in invariant notation, truth -1/0.
    QString ValorSQL() const;

    // A search condition the program built itself from words each quoted by ado::sqlLiteral
    // (the search clauses of the item lists): a marker takes it as it is, in plain code only.
    // Only program code sets it; it locks the parameter and marks it given. A later setValor
    // (typed text) makes the parameter an ordinary value again.
    void setClausulaPrograma(const QString& sql);
    bool EsClausulaPrograma() const { return esClausula_; }

    // The value `setValor` would store for v, without storing it.
    Variant Ajustar(const Variant& v) const;

private:
    QString titulo_;
    friend class TsrParametros;
    void asignarSinMarcar(const Variant& v) {
        valor_ = Ajustar(v);
        esClausula_ = false;
    }

    QString nombre_;
    QString tipo_;
    QString separador_;
    QString formato_;
    Variant valorPred_;
    QString varDefault_;
    QString origen_;
    QString campoLlave_;
    bool locked_ = false;
    Variant tag_;
    Variant valor_;
    bool ok_ = false;
    bool esClausula_ = false;
};

} // namespace telvar
