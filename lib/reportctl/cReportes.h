#pragma once
// The loaded report definitions, cached by report key (any letter case) until the collection is
// replaced: a definition file is read the first time its key is asked for.
#include "Collection.h"
#include "cReporte.h"

#include <QString>
#include <memory>

namespace telvar::reportctl {

class cReportes {
public:
    // Folder of the definition files, set by every Add.
    QString RutaRpt;

    // A report held for clients; created empty on first read.
    std::shared_ptr<reportctl::cReporte> cReporte();
    void setcReporte(std::shared_ptr<reportctl::cReporte> r) { held_ = std::move(r); }

    // The report of Key, loaded from FolderRep under the program folder (the default folder
    // when FolderRep is empty) the first time. FolderRep comes back trimmed. A key naming a
    // path or a folder climbing out of the program folder raises 52 and loads nothing; load
    // errors reach the caller with nothing stored.
    std::shared_ptr<reportctl::cReporte> Add(const QString& Key, QString& FolderRep);
    std::shared_ptr<reportctl::cReporte> Add(const QString& Key) {
        QString none;
        return Add(Key, none);
    }
    // True, with the report in ObjRpt, when one is held under Key; never raises.
    bool ExisteObj(std::shared_ptr<reportctl::cReporte>& ObjRpt, const QString& Key);
    std::shared_ptr<reportctl::cReporte> Item(const CollectionIndex& vntIndexKey) const { return items_.item(vntIndexKey); }
    int Count() const { return items_.count(); }
    void Remove(const CollectionIndex& vntIndexKey) { items_.remove(vntIndexKey); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

    // Fills ObjCfg from the file RutaRpt + m_NomArchivo + ".ini", read once.
    void CargarRpt(const QString& m_NomArchivo, reportctl::cReporte& ObjCfg);
    // Fills ObjCfg from a definition text of "[Name]" ... "[FINSECCION]" sections: the file's
    // keys and defaults without Version and CopyRight; sections from text are not built.
    void Cargar(const QString& StrRpt, reportctl::cReporte& ObjCfg);

    // Stores a report under a key as Add does after a load (also an empty reference).
    void store(std::shared_ptr<reportctl::cReporte> r, const QString& key) { items_.add(std::move(r), key); }

private:
    Collection<std::shared_ptr<reportctl::cReporte>> items_;
    std::shared_ptr<reportctl::cReporte> held_;
};

// "{FechaProg}" of a subtitle: the working date as "dd/mmmm/yyyy".
QString fechaProg(double serial);

} // namespace telvar::reportctl
