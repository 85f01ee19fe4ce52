#pragma once
// Product codes from the installation's scheme (configuration row "CodProd"): parts taken
// from fields of the product form followed by a consecutive that continues the largest code
// stored with the same beginning.
#include "Variant.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace telvar {

// What the generator reads of one field control of the form's main section.
struct CampoCodigo {
    QString Texto;
    QString Descripcion;
};

class GeneradorCodigo {
public:
    // The largest IdProd that begins with `inicio` and is `largo` characters long; nullopt when
    // there is no such code. The database version runs one bound query on the session.
    using MayorCodigo = std::function<std::optional<Variant>(const QString& inicio, int largo)>;

    GeneradorCodigo(QString esquema, MayorCodigo mayor);

    // The code to use, upper-cased; the typed code unchanged when it fits the scheme; empty when
    // there is no scheme or its method is unknown. `campos` is indexed by field index.
    QString Generar(const QList<CampoCodigo>& campos, const QString& tecleado) const;

    // Next consecutive of `largo` digits after `mayor` (nullopt: none stored). Kind 1: zero
    // padded; all nines cannot grow within the width: the user is told and the result is empty.
    // Kind 2: plus one, right-aligned with blanks.
    static QString SiguienteConsecutivo(const std::optional<Variant>& mayor, int tipo, int largo);

private:
    QString conConsecutivo(const QString& inicio, int total, int largo) const;

    QString esquema_;
    MayorCodigo mayor_;
};

} // namespace telvar
