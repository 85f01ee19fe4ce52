#pragma once
// The work that follows a document saved from the Save button: the session variable @IDDOC, box
// quantities, the lines' VAT, payment means, costing of purchases, the review of a transfer
// or the approval of a quotation, and the posting (or the clean-up of a zero document's old
// posting). Each step runs its own statements; none of them undoes the save.
#include <QString>
#include <functional>

#include "Recordset.h"
#include "Variant.h"

namespace telvar::dbaccess {
class TsrADO;
class TsrFuente;
}  // namespace telvar::dbaccess

namespace telvar::documents {

// What the after-save work reads of its window and session, and what it calls back.
struct HostDespues {
    dbaccess::TsrADO* ED = nullptr;      // the window's connection
    dbaccess::TsrFuente* FuenteDoc = nullptr;
    QString IdRS;                        // the saved header's key
    QString Formulario;                  // form code (messages)
    QString Caption;                     // window caption (permission dialogs)
    QString TablaItems;                  // "itemsentradas" or "itemssalidas"
    QString TipoES;                      // "PORCAJA" or "PORUND"
    QString ObjetoSQLM;                  // master section's SQL object
    QString TablaPriD;                   // detail section's main table
    QString Interface;                   // general parameter "INTERFACE"
    bool RequerirApCt = false;           // general parameter "REQUERIR_AP_CT"
    QString Regimen;                     // company's tax regime
    QString Soporte;                     // support e-mail address
    std::function<Variant(const QString& campo, const Variant& def)> Field;
    std::function<ado::RecordsetPtr()> ConjuntoDatos;
    std::function<ado::RecordsetPtr()> Detalle;   // the engine's detail recordset (cr2)
    std::function<void()> Enlazar;
    std::function<void()> MedioPago;              // the payment-means button
    std::function<void()> MostrarGuardado;        // the lines and totals shown again as stored
    std::function<bool(QString& IdDoc, const QString& origen)> PonderarCostos;
    std::function<void()> LiquidarPreciosVenta;
    std::function<void(const QString& accion)> EfectuarTraslado;
};

class DespuesGuardar {
public:
    explicit DespuesGuardar(HostDespues host) : h_(std::move(host)) {}

    void Ejecutar();

    // Members the window keeps after the run.
    Currency TasaCambio;
    QString OrigenCompraActual;
    QString TipoDocActual;
    QString SentenciaActual;
    // The run changed the saved lines (their VAT, their quantities): the window shows them again.
    bool LineasCambiadas = false;

private:
    bool Costear(bool& costeado);   // step 5: false ends the whole run
    void Contabilizar();
    void LimpiarDocumentoCero(const QString& tipo);

    HostDespues h_;
};

}  // namespace telvar::documents
