#pragma once
// The session's cache of module options: rows of `configuracion` whose "[CONFIG]" section is
// read once per run into a key reader. One instance for the program.
#include "Collection.h"
#include "TsrDividirSeccion.h"

#include <QString>
#include <functional>
#include <memory>

namespace telvar {

class ModulosCfg {
public:
    using Lector = std::shared_ptr<TsrDividirSeccion>;

    ModulosCfg() = default;

    // The reader of the option's "[CONFIG]" section; an empty reader when the option has no row.
    // An option not read yet checks the session's connection first and offers to reconnect;
    // refusing ends the program.
    Lector CfgMod(const QString& opcion);
    bool ExisteItem(const QString& opcion, Lector& lector) const;
    // The whole text of the option's `datos`; empty without row or on failure.
    QString LeerCfg(const QString& opcion);
    // Column "Valor" of line `linea` of the option, or `predeterminado` when there is none or
    // while the session has no connection.
    QString ValorLinea(const QString& opcion, const QString& linea, const QString& predeterminado);

    // "SI", "SÍ", "S", "Y", "YES" in any case.
    static bool EsSi(const QString& valor);

    // How the program ends when the user refuses to reconnect (tests replace it).
    std::function<void()> terminarPrograma;
    // Number of reads of `configuracion` made (for the cache's checks).
    int Lecturas() const { return lecturas_; }

private:
    Collection<Lector> cache_;
    int lecturas_ = 0;
};

// The one instance of the program.
ModulosCfg& ModulosCfgGlobal();

} // namespace telvar
