#pragma once
// The application object: through it the main program opens every data form (permission
// check, loaded definitions, the host's events, the per-user filter step), and it publishes
// the session values and the program parameters that the whole library reads.
#include <QObject>
#include <QString>
#include <cstdint>
#include <memory>

#include "Collection.h"
#include "EntornoDatos.h"
#include "SesionApp.h"
#include "TsrRutinas.h"
#include "cFormulario.h"
#include "cParametroGral.h"

namespace telvar::appdef {

class cAplicacion : public QObject {
    Q_OBJECT
public:
    // Resets part of the thread's session state (version, debug flag, connection, both
    // parameter collections).
    explicit cAplicacion(QObject* parent = nullptr);

    cFormularioPtr FormLoad;
    std::int16_t IdxFormLoad = 0;
    // The last AddForm opened nothing because the user backed out of a filter pick: no failure
    // to report.
    bool AperturaCancelada = false;

    // The user's forms, visible ones only.
    QString StrMenuBD() const;
    void PrevForm(const cFormularioPtr& oFrm, bool& Cancelar);
    void PrevForm(const cFormularioPtr& oFrm) { bool c = false; PrevForm(oFrm, c); }
    void RemoveForm(const QString& CodigoForm = QString());
    // Opens a form by code (IdItem "-1") or by menu item (CodigoForm empty); the three texts
    // come back resolved. The result is FormLoad.
    cFormularioPtr AddForm(QString& IdItem, QString& FormPrg, QString& CodigoForm);
    cFormularioPtr AddFormCodigo(const QString& codigo);
    // True once after AddForm handed out `f` with the session's connection checked
    // (VerificarConexion) and no filter asked of the user since: the window it opens need not
    // check it again.
    bool ConexionVerificadaPara(const cFormularioPtr& f);
    static QString SqlForms();
    static QString SqlCampos();
    // Loaded definitions, in order.
    const Collection<cFormularioPtr>& Formularios() const { return formularios_; }

    // --- session state ---
    ado::RecordsetPtr FormsRS() const { return Sesion().FormsRS; }
    void setFormsRS(ado::RecordsetPtr rs) { Sesion().FormsRS = std::move(rs); }
    bool ModoDepuracion() const { return Sesion().ModoDepuracion; }
    void setModoDepuracion(bool v) { Sesion().ModoDepuracion = v; }
    bool ModoConfiguracion() const { return Sesion().ModoConfiguracion; }
    void setModoConfiguracion(bool v) { Sesion().ModoConfiguracion = v; }
    ado::ConnectionPtr CN() const { return Sesion().CN; }
    void setCN(ado::ConnectionPtr cn) { Sesion().CN = std::move(cn); }
    QString NombreUsuario() const { return Sesion().NombreUsuario; }
    void setNombreUsuario(const QString& v) { Sesion().NombreUsuario = v; }
    QString ClaveUsuario() const { return Sesion().ClaveUsuario; }
    void setClaveUsuario(const QString& v) { Sesion().ClaveUsuario = v; }
    std::shared_ptr<TsrParametros> ParametrosAPP() const { return Sesion().ParametrosAPP; }
    void setParametrosAPP(std::shared_ptr<TsrParametros> p) { Sesion().ParametrosAPP = std::move(p); }
    QString AppPath() const { return Sesion().AppPath; }
    void setAppPath(const QString& v) { Sesion().AppPath = v; }
    QString VersionPrg() const { return Sesion().VersionPrg; }
    void setVersionPrg(const QString& v) { Sesion().VersionPrg = v; }
    EntornoDatosPtr EntornoDatos() const { return Sesion().EntornoDatos; }
    // Also takes the object's connection as CN, as it is at this moment.
    void setEntornoDatos(EntornoDatosPtr ed);

    // --- program parameters ---
    ParametrosGral& ParametrosPrg() const { return *Sesion().ParametrosPrg; }
    Variant ParametroPrg(const QString& Variable) const;
    void setParametroPrg(const QString& Variable, const Variant& valor);
    void ActualizarVarGen(const QString& Variable = QString());
    // True when the value was stored.
    bool AddParametro(const QString& Variable, const QString& Tipo, const QString& Formato, const Variant& New_Valor);

signals:
    // Where the definition text of a form lies (empty: the tables); `DeLaEmpresa` when the file
    // holds a text read from the company's tables.
    void BuscarConf(QString& CodForm, QString& FileName, bool& DistinguirTipoEmp, QString& UsosTE, bool& Cancel,
                    bool& DeLaEmpresa);
    void VerificarConexion(bool& Cancel);
    // Prepares a form that declares its own parameters.
    void FormPrev(telvar::appdef::cFormularioPtr& oFrm, bool& Cancelar);

private:
    cFormularioPtr Fallar();
    void PasoFiltro(cFormularioPtr& f, bool& cancelar);

    Collection<cFormularioPtr> formularios_;
    QString fileName_;
    std::weak_ptr<cFormulario> verificada_;
};

}  // namespace telvar::appdef
