#pragma once
#include "TsrParametro.h"

#include <QHash>
#include <functional>
#include <memory>
#include <vector>

namespace telvar {

// Ordered collection of typed parameters, keyed by name without regard to case, positions
// from 1. Members stay at the same address for the collection's life.
class TsrParametros {
public:
    TsrParametros() = default;
    TsrParametros(const TsrParametros&) = delete;
    TsrParametros& operator=(const TsrParametros&) = delete;
    TsrParametros(TsrParametros&&) = default;
    TsrParametros& operator=(TsrParametros&&) = default;

    // Appends a parameter, or answers the one of that name already there, updated with these
    // arguments. The value and the tag are assigned only when not empty (a value marks the
    // parameter given); the lock always. A parameter added without value starts at its default
    // (not when that is "*") and stays not given. A text default that the default-keyword
    // resolver knows ("PDM", "UDM", ...) becomes its value, and the keyword goes to VarDefault.
    TsrParametro& Add(const QString& Nombre, const QString& Tipo = QString(), const QString& Formato = QString(),
                      const Variant& ValorPred = Variant(), const QString& Origen = QString(),
                      const Variant& Valor = Variant(), bool Locked = false, const Variant& TAG = Variant(),
                      const QString& StrCampoLlave = QString());

    int Count() const { return int(items_.size()); }
    // By position from 1, or by name in any case; error 9 / 5 when there is none.
    TsrParametro& Item(int posicion);
    const TsrParametro& Item(int posicion) const;
    TsrParametro& Item(const QString& nombre);
    const TsrParametro& Item(const QString& nombre) const;
    // The parameter of that name, or nullptr.
    TsrParametro* Buscar(const QString& nombre);
    const TsrParametro* Buscar(const QString& nombre) const;

    // "(column = value) AND ..." over the parameters given a non-empty value, in order; the
    // column is the parameter's name, the value quoted as its separator says. Empty when none.
    QString CLAUSULA() const;

    // The parameter dialog puts the collection in edit mode while it is open and keeps the
    // values with Guardar; values typed before a cancel stay in the members.
    void Editar() { editando_ = true; }
    void Guardar() { editando_ = false; }
    bool EnEdicion() const { return editando_; }

    // Turns a default keyword into its value (an Empty answer when unknown). The session sets
    // it once; without it keywords stay as written.
    using ResolverDefault = std::function<Variant(const QString& palabra)>;
    static void setResolverDefault(ResolverDefault resolver);

    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    std::vector<std::unique_ptr<TsrParametro>> items_;
    QHash<QString, TsrParametro*> porNombre_;
    bool editando_ = false;
};

} // namespace telvar
