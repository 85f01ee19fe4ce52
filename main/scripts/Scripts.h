#pragma once
// The loader and cache of stored scripts: finds a script by name in the program's resources
// (type "SCRIPTS") or reads a file, prepares its typed parameters with the session's values,
// asks the missing ones and replaces the markers.
#include <memory>

#include "Collection.h"
#include "Script.h"

namespace telvar::scripts {

using ScriptPtr = std::shared_ptr<Script>;

class Scripts {
public:
    // The one loader of the program.
    static Scripts& Global();

    bool Cancelado = false;

    ScriptPtr Add(const QString& Key, const QString& sKey = QString());
    ScriptPtr Item(const CollectionIndex& vntIndexKey) const { return cache_.item(vntIndexKey); }
    int Count() const { return cache_.count(); }
    void Remove(const CollectionIndex& vntIndexKey) { cache_.remove(vntIndexKey); }
    // The cached script under that key, or nullptr.
    ScriptPtr ObtenerScript(const QString& ID) const;

    // Reads the text (the file when FileName is given, else the resource IdScript) and fills
    // the script. False when there is no usable "[CONFIG]" section.
    bool CargarScr(Script& scr, const QString& IdScript, const QString& FileName);
    // Tipo "RES": cache or resources; "FILE": the file FileName, never cached.
    ScriptPtr IdScr(const QString& IdScript, const QString& Tipo = QStringLiteral("RES"),
                    const QString& FileName = QString());
    // Asks the missing parameters and replaces the markers. False when the script is not
    // loaded, the dialog was cancelled or a value could not be written (Script::ErrorReemplazo).
    bool GenerarSQL(Script& scr);

    // The text of a stored script resource, empty when there is none.
    static QString TextoRecurso(const QString& nombre);

private:
    void Analizar(Script& scr);
    void Refrescar(Script& scr);

    Collection<ScriptPtr> cache_;
};

// The session value of a keyword parameter; nullopt when the name is no keyword.
// `conValor` is false for a keyword the session has no value for ("IDRS1").
std::optional<Variant> ValorPalabraClave(const QString& nombre, bool* conValor = nullptr);
// The default of a default keyword ("PDA", "UDM", "HOY" ...), or nullopt.
std::optional<Variant> ValorDefaultClave(const QString& palabra);

}  // namespace telvar::scripts
