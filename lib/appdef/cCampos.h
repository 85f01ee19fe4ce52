#pragma once
// The fields of one form section in loading order, keyed by their ID (any case), with the save
// map `rsg` (one row per field bound to a table column) and the key tables `Tbls`.
#include <QHash>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

#include "Collection.h"
#include "Recordset.h"
#include "TablasPrmt.h"
#include "cCampo.h"

namespace telvar::appdef {

class cCampos {
public:
    cCampos();

    const ado::RecordsetPtr& rsg() const { return rsg_; }
    void setRsg(ado::RecordsetPtr rs) { rsg_ = std::move(rs); }
    const std::shared_ptr<TablasPrmt>& Tbls() const { return tbls_; }
    void setTbls(std::shared_ptr<TablasPrmt> t) { tbls_ = std::move(t); }
    void setIdForm(const QString& v) { idForm_ = v; }
    const QString& IdForm() const { return idForm_; }

    int Count() const { return campos_.count(); }
    // By position from 1 or key; nullptr when there is none.
    cCampoPtr Item(const CollectionIndex& vntIndexKey) const;
    Collection<cCampoPtr>& Items() { return campos_; }
    // Absent keys and positions are ignored.
    void Renove(const CollectionIndex& ID);
    void RenoveAll() { campos_.clear(); }
    // A key already there fails with 457.
    void Add(const cCampoPtr& campo, const QString& Key) { campos_.add(campo, Key); }
    // One row of `campos`, the recordset standing on it.
    cCampoPtr AddCampo(ado::Recordset& RsCmp);
    // One field row of definition text under its "DefCmp" header.
    cCampoPtr AddCampoRes(const QString& StrCmp, const QString& StrCfg);
    // The column of the text row being loaded, or ValorDef.
    Variant ValorItem(const QString& Key, const Variant& ValorDef = Variant()) const;
    bool ExisteCmp(const QString& Nombre, cCampoPtr* Cmp = nullptr) const;

    auto begin() const { return campos_.begin(); }
    auto end() const { return campos_.end(); }

private:
    void Registrar(const cCampo& c);
    void AgregarUnico(const cCampoPtr& c);

    ado::RecordsetPtr rsg_;
    std::shared_ptr<TablasPrmt> tbls_;
    QString idForm_;
    std::optional<QHash<QString, QString>> colValores_;
    Collection<cCampoPtr> campos_;
    std::uint8_t contadorBD_ = 0;
    std::uint8_t contadorRes_ = 0;
};

using cCamposPtr = std::shared_ptr<cCampos>;

// Alignment code of a definition into AlineacionGrid and Alineacion (none or 9: by data kind).
void AplicarAlineacion(cCampo& c, std::optional<int> codigo);
// Completes an empty default by type and resolves the "@" login values.
void CompletarValorPred(cCampo& c);

}  // namespace telvar::appdef
