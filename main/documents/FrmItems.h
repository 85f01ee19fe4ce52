#pragma once
// The item-dialog contract: what the document window sets on an item dialog before showing it
// modally, and the host members the dialog calls back. An item dialog is a QDialog registered
// with the class factory under its class name ("FrmItemsFV", ...) that also derives from
// FrmItems.
#include <QString>

#include "Currency.h"
#include "Recordset.h"
#include "Variant.h"
#include "cFormulario.h"

namespace telvar::dbaccess {
class TsrFuente;
}
namespace telvar::engine {
class BotonesStandard;
}
namespace telvar::dataforms {
class ArregloCampos;
}

namespace telvar::documents {

// The document window as the item dialogs see it (their FrmPadre).
class HostItems {
public:
    virtual ~HostItems() = default;
    virtual engine::BotonesStandard* Botones() const = 0;
    virtual ado::RecordsetPtr RsSecondary() const = 0;
    virtual dataforms::ArregloCampos* txtST() const = 0;
    virtual Currency SubTotal(const QString& campo) = 0;
    // Credit check of the current customer before a line of that value is added.
    virtual bool PuedeAdicionar(Currency valorLinea) = 0;
    // The customer's credit plan code and the amount available for the document.
    virtual void ActualizarPlan(QString& CODIGO, Currency& Disponible) = 0;
};

class FrmItems {
public:
    virtual ~FrmItems() = default;
    dbaccess::TsrFuente* FUENTE = nullptr;
    QString Conte;           // FrmItemsCC
    QString Contenedor;      // FrmItemsFVC
    QString CodTercero;      // FrmItemsFVC
    bool EsNuevoM = false;
    appdef::cFormularioPtr FrmCfg;
    appdef::cSeccion* SecCfg = nullptr;
    QString CodInicial;
    int TC = 0;
    Variant Llave;
    QString TipDoc;
    QString VariableFP;
    HostItems* FrmPadre = nullptr;
    bool Imprimir = false;   // set by the dialog when the user asked to print
};

}  // namespace telvar::documents
