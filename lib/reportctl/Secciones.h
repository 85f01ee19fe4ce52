#pragma once
// The sections of a report, each built from its [Seccion<n>] section of the definition file.
#include "ReportSettings.h"
#include "cReporte.h"

#include <QString>
#include <memory>

namespace telvar::reportctl {

class Secciones {
public:
    QString FontPred = QStringLiteral("F1");
    float FontSizePred = 10;
    // Full name of the definition file Add reads.
    QString RutaIni;

    // Reads the section named NombreSeccion from RutaIni (or from the file a loader handed
    // over) and stores it under that name; null for an empty name. Conversion and column
    // errors reach the caller with nothing stored.
    std::shared_ptr<cSeccion> Add(const QString& NombreSeccion, const QString& VersionRpt = QStringLiteral("1.X"));
    // Sections from text are not built: always null.
    std::shared_ptr<cSeccion> AddSeccion(const QString& StrSeccion);
    // Null for a missing section unless the debug flag is on.
    std::shared_ptr<cSeccion> Item(const CollectionIndex& vntIndexKey) const;
    int Count() const { return items_.count(); }
    void Remove(const CollectionIndex& vntIndexKey) { items_.remove(vntIndexKey); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

    // The file as a loader already read it, so that a load reads its file once.
    void setDefinitionFile(std::shared_ptr<const DefinitionFile> file) { file_ = std::move(file); }

private:
    Collection<std::shared_ptr<cSeccion>> items_;
    std::shared_ptr<const DefinitionFile> file_;
};

} // namespace telvar::reportctl
