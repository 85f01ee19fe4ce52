#pragma once
// The model of one table built from the server's CREATE TABLE text: columns, indexes and
// foreign keys, plus the state of one row being prepared as an INSERT or an UPDATE.
#include <QList>
#include <QString>
#include <cstdint>
#include <memory>

#include "ParamValue.h"

#include "CamposBD.h"
#include "CamposDef.h"
#include "Constrains.h"
#include "FilaRegistro.h"
#include "Indices.h"

namespace telvar::scripts {

class Tabla;

// Sub-tables and dependencies: nothing fills them; Add answers a new object and stores nothing.
class SubTablas {
public:
    std::shared_ptr<Tabla> Add() const;
    int Count() const { return 0; }
};
class Dependencia {};
class Dependencias {
public:
    std::shared_ptr<Dependencia> Add(const QString& = QString(), const QString& = QString()) const { return nullptr; }
    int Count() const { return 0; }
};

class Tabla {
public:
    enum EstadoEdicion { Insertando = 0, Actualizando = 1, Inactiva = 2 };

    std::uint8_t NIVEL = 0;

    const QString& TableDef() const { return def_; }
    // Stores the text and parses it; a line the parser cannot take is an error to the caller.
    void setTableDef(const QString& texto);
    const QString& Nombre() const { return nombre_; }
    const QString& OpcionesTabla() const { return opciones_; }

    // Each collection is made on first use; a caller may put its own in place.
    scripts::CamposBD& CamposBD();
    scripts::Indices& Indices();
    scripts::Constrains& Constrains();
    scripts::CamposDef& CamposDef();
    scripts::SubTablas& SubTablas() { return subTablas_; }
    scripts::Dependencias& Dependencias() { return dependencias_; }
    void setCamposBD(std::shared_ptr<scripts::CamposBD> c) { campos_ = std::move(c); }
    void setIndices(std::shared_ptr<scripts::Indices> c) { indices_ = std::move(c); }
    void setConstrains(std::shared_ptr<scripts::Constrains> c) { constrains_ = std::move(c); }

    // The first foreign key that references NombreTabla (any case).
    bool ExisteRelacionCon(const QString& NombreTabla, ConstrainPtr* fk = nullptr);

    // Row editing.
    bool Nuevo();
    bool Editar(const FilaRegistro& rs);
    bool Cancelar(const FilaRegistro* rs = nullptr);
    int Estado() const { return estado_; }
    // An INSERT as ado::sqlValuesAsMarkers would mark it: the text with its values as markers
    // and those values, in order. A value written as `comoEsta` stays as written.
    struct Marcado {
        QString comoEsta;
        QString sql;
        QList<ado::ParamValue> valores;
    };
    // The INSERT or UPDATE text, or empty (nothing changed, no key, idle). With `marcado`, an
    // INSERT also comes marked there (an UPDATE leaves its text null).
    QString Generar(Marcado* marcado = nullptr);

private:
    QString def_;
    QString nombre_;
    QString opciones_;
    std::shared_ptr<scripts::CamposBD> campos_;
    std::shared_ptr<scripts::Indices> indices_;
    std::shared_ptr<scripts::Constrains> constrains_;
    std::shared_ptr<scripts::CamposDef> camposDef_;
    scripts::SubTablas subTablas_;
    scripts::Dependencias dependencias_;
    int estado_ = Inactiva;
};

using TablaPtr = std::shared_ptr<Tabla>;

}  // namespace telvar::scripts
