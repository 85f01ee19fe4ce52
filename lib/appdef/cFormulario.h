#pragma once
// A form definition: the form's own settings, its master, detail and items sections, its
// subtotals and named views, loaded from the tables or from definition text.
#include <QString>
#include <cstdint>
#include <memory>

#include "AppEnums.h"
#include "StepRunner.h"
#include "Connection.h"
#include "Recordset.h"
#include "TsrDividirSeccion.h"
#include "TsrParametros.h"
#include "TsrRutinas.h"
#include "VistasDef.h"
#include "cSeccion.h"

namespace telvar::appdef {

class cFormulario {
public:
    cFormulario();

    bool DistinguirTE = false;
    QString CampoWhere;
    QString ValorWhere;
    QString FiltroWhere;
    OrigenCfg Origen = CfgBD;
    // Text read from the company's table of form texts (it loads like a file, Origen CfgRES).
    bool TextoDeLaEmpresa = false;
    // Whether the definition comes from the company's tables (a restored backup's among them),
    // so that its statements run only as the definitions' gate lets them.
    bool DeLaEmpresa() const { return Origen == CfgBD || TextoDeLaEmpresa; }
    QString CodForm;
    QString FormPrg;
    QString Version;
    std::uint8_t Modulo = 0;
    QString Titulo;
    QString NombreRpt;
    QString QueryST;
    QString FiltroForm;
    QString StrParametros;
    std::uint8_t IdComplemento = 0;
    std::int32_t ContextoAyuda = 0;
    QString IdItem;
    QString InterfaceItems;
    QString CampoRet;
    QString ValorRetornado;
    ModOpen ModoApertura = AperturaNormal;
    QString ValorInicial;
    ado::ConnectionPtr CN;
    ado::RecordsetPtr ClnRsST;
    bool TieneST = false;
    std::shared_ptr<TsrDividirSeccion> SqlDef;
    QString TAG;
    std::shared_ptr<TsrParametros> prmts;

    // Sections, created empty on first use.
    cSeccion& SeccionM();
    cSeccion& SeccionD();
    cSeccion& SeccionIT();

    // The named views; a new empty collection on first read (and after setting none).
    VistasDef& vistasDef();
    void setVistasDef(std::shared_ptr<VistasDef> v) { vistas_ = std::move(v); }

    const QString& ID() const { return id_; }
    void setID(const QString& v);  // the first value stays

    // Text when a file is named (Origen CfgRES), else the tables (Origen CfgBD).
    bool CargarConf(const QString& CodigoForm, const QString& StrFileName = QString());
    bool CargarConfRES(const QString& StrFileName);
    bool CargarConfBD();
    // Brings the stored field rows of a section (1 master, 2 detail) in line with the
    // columns of rs; only as "root" or in configuration mode.
    bool ArreglarIndexC(const ado::RecordsetPtr& rs, std::uint8_t Seccion = 1);
    // Fields of the detail section for 2, of the master section for anything else.
    cCampos& Campos(std::uint8_t Seccion);
    // A definition by form code straight from the tables.
    bool CargarRes(const QString& CodigoForm, const QString& NameFile = QString());

    // The `formularios` row of a form's detail: the rows whose ObjetoSQL is the detail's object,
    // the form's own detail (its code and "D") first, as several forms share one line table.
    static QString SqlSubFormulario(const QString& columnas, const QString& objetoSub, const QString& codigo);

    // The empty subtotal recordset a new form holds.
    static ado::RecordsetPtr SubtotalesVacios();

private:
    void CargarCamposTexto(cSeccion& sec, const TsrDividirSeccion& lector, bool aunSinCabecera);
    // Rights of the form's row in the user's forms list; false when the row is not there.
    bool Derechos(cSeccion& sec, bool deDetalle);
    // Subtotals of the form's fields (`deCargarRes`: every field with a subtotal index). False
    // when the load stops; `resultado` then says whether the caller carries on.
    bool CargarSubtotalesBD(const QString& codigo, bool deCargarRes, telvar::StepRunner& run, bool& resultado);

    cSeccionPtr m_, d_, it_;
    std::shared_ptr<VistasDef> vistas_;
    QString id_;
    bool idSet_ = false;
    TsrRutinas rutinas_;
};

using cFormularioPtr = std::shared_ptr<cFormulario>;

}  // namespace telvar::appdef
