/*
 * Pulls the central configuration into the local database through a SincMenu object, sm, whose _L
 * fields describe the local end and whose _R fields describe the central one. The constructor
 * fills in both ends, and CmdAct_Click then drives a run. The definitions travel in a first
 * transaction and the scripts in a second, and the scripts are executed only after the second
 * commit. The copy methods answer failure or cancellation with false, which CmdAct_Click turns
 * into a rollback through Abortar.
 */
#include "dlgActualizar.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>

#include "Ask.h"
#include "ClassFactory.h"
#include "InicioSesion.h"
#include "SesionPrg.h"
#include "SqlText.h"
#include "TsrADO.h"
#include "TsrTwips.h"
#include "TsrVista.h"
#include "TsrVistas.h"
#include "VersionApp.h"

namespace telvar::schema {

namespace {

const QString kConfigBD = QStringLiteral("telvarcfg35");

}  // namespace

dlgActualizar::dlgActualizar(QWidget* parent) : MarcoActualizaciones(QStringLiteral("dlgActualizar"), parent) {
    // The order of the captions matters: CopiarDefiniciones reads box 0 for the menus and boxes 1
    // to 3 for forms, reports and views.
    const char* textos[5] = {"Menu", "Formularios", "Reportes", "Vistas", "Forzar"};
    for (int i = 0; i < 5; ++i) {
        Chk[i] = new QCheckBox(QString::fromLatin1(textos[i]), Marco01);
        Chk[i]->setObjectName(QStringLiteral("Chk%1").arg(i));
        Chk[i]->setChecked(true);
        // Boxes are 300 twips high and start 420 apart: 360, 780, 1200, 1620 and 2040.
        Poner(Chk[i], 360, 360 + i * 420, 2400, 300);
    }
    Form_Load();
}

dlgActualizar::~dlgActualizar() = default;

void dlgActualizar::Form_Load() {
    setFixedWidth(TsrTwips::toPixels(8950));
    sm = std::make_unique<sync::SincMenu>();
    SeguirEspejo(sm.get());
    // The local side with the session's own account; the centre is read with the guest's.
    const SesionPrg& s = Sesion();
    // Without a session connection the local host and database keep the values SincMenu gave them.
    if (s.fmED) {
        sm->Host_L = s.fmED->DireccionIP();
        sm->NombreBD_L = s.fmED->BaseDatosActiva();
    }
    sm->Usuario_L = s.cuentaServidor;
    sm->PassWord_L = s.claveServidor;
    sm->Host_R = shell::VersionApp().RutaSoporte;
    sm->NombreBD_R = kConfigBD;
    sm->Usuario_R = QStringLiteral("Invitado");
    sm->PassWord_R = shell::AjustesLogin::DeInstalacion().claveInvitado;
}


// Ends a failed or cancelled run: undoes the open transaction and gives back the two buttons
// CmdAct_Click disabled.
void dlgActualizar::Abortar() {
    sm->ROLLBACK();
    CmdConnect->setEnabled(true);
    cmdCerrar->setEnabled(true);
}

bool dlgActualizar::CopiarMenu(const QString& tipoEmpresa) {
    // For company type 3 the filter reads Usos LIKE '%3%', so a row is taken when that number
    // occurs in Usos.
    QString consulta = QStringLiteral("SELECT * FROM menup WHERE Usos LIKE ") + ado::sqlLiteral(u'%' + tipoEmpresa + u'%');
    if (!sm->Sincronizar(QStringLiteral("menup"), QStringLiteral("CodForm"), consulta)) return false;
    if (sm->Cancelar) return false;
    // The menu rows of the company type are prepared on the configuration server; the views
    // object goes back to the session's connection at once.
    dataforms::TsrVistas& vistas = dataforms::VistasAPP();
    // The connection is kept here and put back before ok is tested; a return in between would
    // leave the views object pointing at the centre.
    dbaccess::TsrADO* anterior = vistas.EntornoDatos();
    vistas.setEntornoDatos(sm->EntornoDatosR());
    dataforms::TsrVistaPtr v = vistas.IdSql(QStringLiteral("12MenuSinc"), QStringLiteral("VISTA"));
    bool ok = false;
    if (v) {
        v->setParametro(QStringLiteral("TipoEmpresa = ") + tipoEmpresa);
        ok = vistas.GenerarSQL(v);
    }
    vistas.setEntornoDatos(anterior);
    if (!ok) return false;
    // The local menu is emptied only once the query is ready, so a failed preparation returns
    // before anything is deleted.
    sm->EntornoDatosL()->ExecuteSQL(QStringLiteral("DELETE FROM menu;"));
    QString menu = v->StrSQL;
    if (!sm->Sincronizar(QStringLiteral("menu"), QStringLiteral("IdItem"), menu)) return false;
    QString tabla = QStringLiteral("permisos_especiales"), todo, resumen;
    sm->Sincro_PE(tabla, QStringLiteral("Codigo"), todo, resumen);
    return true;
}

bool dlgActualizar::CopiarDefiniciones() {
    const QString tipo = QString::number(Sesion().numTipoEmpresa);
    if (Chk[0]->isChecked() && !CopiarMenu(tipo)) return false;
    const auto& version = shell::VersionApp();
    // chk is the index of the box in Chk that switches the table on, and llave is the key column
    // handed to the mirror.
    const struct {
        int chk;
        QString tabla;
        const char* llave;
    } tablas[] = {{1, version.TablaForms, "CodForm"}, {2, version.TablaReportes, "ID"}, {3, version.TablaVistas, "ID"}};
    for (const auto& t : tablas) {
        if (sm->Cancelar) return false;
        QString todo;
        if (Chk[t.chk]->isChecked() && !sm->Sincronizar(t.tabla, QString::fromLatin1(t.llave), todo)) return false;
    }
    return true;
}

void dlgActualizar::CmdAct_Click() {
    // The copy loops let clicks through: a second press while a run is under way is ignored.
    if (corriendo_) return;
    // The pull writes permissions and menus and runs the scripts it brings.
    if (Sesion().nivelUsuario < 5) {
        Ask::msgBox(QStringLiteral("Solo un usuario de Nivel 5 puede traer la configuracion del servidor central"));
        return;
    }
    corriendo_ = true;
    // The destructor lowers the flag on every way out of the method, so no return below can leave
    // the button dead.
    struct Fin {
        bool& b;
        ~Fin() { b = false; }
    } fin{corriendo_};
    // A cancellation left over from an earlier run would otherwise stop this one at its first
    // check.
    sm->Cancelar = false;
    sm->Procesando = true;
    CmdConnect->setEnabled(false);
    cmdCerrar->setEnabled(false);
    if (!sm->BEGIN()) {
        Ask::msgBox(QStringLiteral("No fué posible iniciar la Actualizacion, intente mas tarde"));
        CmdConnect->setEnabled(true);
        cmdCerrar->setEnabled(true);
        return;
    }
    if (!CopiarDefiniciones()) {
        Abortar();
        return;
    }
    if (!sm->COMMIT()) {
        Ask::msgBox(QStringLiteral("Intente mas tarde o consulte a Soporte Tecnico"));
        cmdCerrar->setEnabled(true);
        return;
    }
    if (!sm->BEGIN()) {
        Ask::msgBox(QStringLiteral("No fué posible sincronizar los Scripts, intente mas tarde"));
        cmdCerrar->setEnabled(true);
        return;
    }
    // The definitions are committed by now, so a failure from here on rolls back the scripts
    // alone. COMMIT is tried only if the copy succeeded.
    QString tabla = shell::VersionApp().TablaScript, todo, resumen;
    if (!sm->Sincro_PE(tabla, QStringLiteral("ID"), todo, resumen) || !sm->COMMIT()) {
        Abortar();
        Ask::msgBox(QStringLiteral("Se ha completado la Actualizacion, pero no fué posible ejecutar los Scripts.\r\n"
                                   "Consulte a Soporte Técnico"));
        return;
    }
    sm->EjecutarScripts();
    Ask::msgBox(QStringLiteral("Se ha completado la Actualizacion"));
    cmdCerrar->setEnabled(true);
}

void dlgActualizar::Registrar() {
    ClassFactory::registerClass<QWidget>(QStringLiteral("dlgActualizar"), [] { return std::make_unique<dlgActualizar>(); });
}

}  // namespace telvar::schema
