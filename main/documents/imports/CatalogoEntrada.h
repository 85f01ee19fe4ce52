#pragma once
// "Descripciones Mínimas" of the entries' panel: the catalogue form opened on the products of the
// entry shown, one row per line in line order, where their minimum descriptions are edited.
#include <QString>

namespace telvar::documents::imports {

class AnfitrionDocumento;

class CatalogoEntrada {
public:
    explicit CatalogoEntrada(AnfitrionDocumento& host) : host_(host) {}
    void cmdNomF_Click();
    // The rows the catalogue form shows for entry `idDoc`.
    static QString SqlCatalogo(const QString& idDoc);

private:
    AnfitrionDocumento& host_;
};

}  // namespace telvar::documents::imports
