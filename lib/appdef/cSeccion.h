#pragma once
// One section of a form (master, detail or items): what it reads and writes, its keys and
// sub-form link, its fields, and the record it holds with the statements that save it.
#include <QString>
#include <cstdint>
#include <memory>

#include "AppEnums.h"
#include "Collection.h"
#include "Recordset.h"
#include "TsrDividirSeccion.h"
#include "TsrParametros.h"
#include "Variant.h"
#include "cCampos.h"

namespace telvar::appdef {

// Statements of GenerarScript keyed by table name, in table order.
using ScriptTablas = Collection<QString>;

class cSeccion {
public:
    cSeccion();

    std::uint8_t Nivel = 0;
    float AltoSeccion1 = 0;
    QString CodForm;
    QString Titulo;
    QString SqlForm;
    QString ObjetoSQL;
    QString TipoSQL;
    QString SQL;
    QString ModoRefresh;
    QString SepPar;
    QString TablaPri;
    QString TablaSec;
    QString LlaveUnica;
    QString Llave1;
    QString Llave2;
    QString SepLlave;
    bool TieneSub = false;
    QString ObjetoSqlSub;
    std::uint8_t IdxLlaveUnica = 0;
    std::uint8_t IndexST = 0;
    std::uint8_t PrimerEnfoque = 0;
    std::uint8_t MostrarHasta = 0;
    cVista VistaPred = VistaForm;
    QString ClavePadre;
    QString ClaveHija;
    std::int32_t ContextoAyuda = 0;
    QString VistaLst;
    QString VistaVal;
    QString VistaEst;
    QString VistaAux;
    bool ControlPV = false;
    bool ControlCxC = false;
    bool ControlExis = false;
    bool PermitirCN = false;
    Variant ValorLlaveUnica;
    Variant ValorRelacion;

    // Created empty on first use.
    cCampos& Campos();
    const cCamposPtr& CamposPtr();

    std::uint8_t ID() const { return id_; }
    void setID(std::uint8_t v);  // the first value stays; sets Nivel too

    TsrParametros& Parametros() { return *parametros_; }
    bool PermitirADD = false;
    bool PermitirEDIT = false;
    bool PermitirDELETE = false;

    // --- loading ---
    // The first row of a `formularios` recordset; nothing when it is empty.
    void Cargar(ado::Recordset* rs);
    // One keyed section of definition text.
    void CargarRes(const TsrDividirSeccion* ccf);
    // "a, b=x, c": parameters of the section's SQL.
    void StrToParam(const QString& DefPar);

    // --- the record ---
    void NuevoRegistro(QString& StrTabla);
    void NuevoRegistro() { QString t; NuevoRegistro(t); }
    void EditarRegistro(QString& StrTabla, const ado::RecordsetPtr& r = nullptr);
    void EditarRegistro(const ado::RecordsetPtr& r = nullptr) { QString t; EditarRegistro(t, r); }
    void CancelarTodo(const ado::RecordsetPtr& r = nullptr);
    void GuardarVirtual(const ado::RecordsetPtr& r = nullptr);
    // One INSERT or UPDATE for the section's first table, or empty text.
    QString GenerarSQL();
    // One statement per table with changes; nullptr when the save map has no key rows.
    std::shared_ptr<ScriptTablas> GenerarScript();
    // The formula with "{Field}" replaced by each field's value as a number.
    QString FormulaRemVal(const QString& Formula);

private:
    TablaPrmtPtr ElegirTabla(QString& StrTabla);
    void LlenarDesdeRS(const QString& tabla, const ado::RecordsetPtr& r);
    void TerminarRegistro(const ado::RecordsetPtr& r, bool restaurar);

    std::uint8_t id_ = 0;
    bool idSet_ = false;
    cCamposPtr campos_;
    std::shared_ptr<TsrParametros> parametros_;
};

using cSeccionPtr = std::shared_ptr<cSeccion>;

}  // namespace telvar::appdef
