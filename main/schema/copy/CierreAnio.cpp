#include "CierreAnio.h"

#include <QApplication>
#include <QCheckBox>
#include <QTimer>

#include "Ask.h"
#include "ClassFactory.h"
#include "ConexionPrg.h"
#include "FrmBackUP.h"
#include "FrmMenu.h"
#include "GeneralPRGPermisos.h"
#include "MySQL_bk.h"
#include "Principal.h"
#include "SesionPrg.h"
#include "TsrADO.h"
#include "TsrParametros.h"
#include "CuentasServidor.h"
#include "TsrRestore.h"
#include "cCrearBD.h"

namespace telvar::schema {

using dbaccess::TsrADO;

namespace {

bool Elegido(TsrParametros& p, const char* nombre) { return p.Item(QString::fromLatin1(nombre)).Valor().cBool(); }

}  // namespace

QString CierreAnio::NombreSiguienteAnio(const QString& baseDatos, const QString& anio) {
    if (anio.isEmpty() && baseDatos.size() > 4) {
        bool esAnio = false;
        const int n = baseDatos.right(4).toInt(&esAnio);
        if (esAnio && n >= 1900) return baseDatos.left(baseDatos.size() - 4) + QString::number(n + 1);
    }
    return baseDatos + QString::number(anio.toInt() + 1);
}

bool CierreAnio::EjecutarPasos(cCrearBD& b, bool estructura, bool datos, bool inventario, bool contabilidad, bool cartera) {
    // Refused before anything is created: the opening balances would carry the year's results.
    if (contabilidad && !b.ResultadosCerrados()) return false;
    if (estructura) b.CrearEstructura(QStringLiteral("TABLE"));
    if (b.Cancelar) return false;
    if (datos && !b.ExportarDatos(false, true)) return false;
    const struct {
        bool elegido;
        const char* modulo;
        const char* titulo;
    } pasos[] = {{inventario, "INVENTARIO", "Errores - Cerrando Inventario"},
                 {contabilidad, "CONTABILIDAD", "Errores - Cerrando Contabilidad"},
                 {cartera, "CARTERA", "Errores - Cerrando Cartera"}};
    for (const auto& paso : pasos) {
        if (!paso.elegido) continue;
        b.ArrastrarSaldos(QString::fromLatin1(paso.modulo));
        // A step that stopped ends the closing; what it noted is its one message.
        if (b.Cancelar) {
            if (!b.Warnings.isEmpty()) Ask::msgBox(b.Warnings, vbExclamation, QString::fromUtf8(paso.titulo));
            return false;
        }
        if (!b.Warnings.isEmpty()) {
            const bool ultimo = &paso == &pasos[2];
            const int r = Ask::msgBox(b.Warnings + (ultimo ? QStringLiteral("\r\n") : QStringLiteral("\r\n¿Desea Continuar?")),
                                      ultimo ? vbOKOnly : vbYesNo, QString::fromUtf8(paso.titulo));
            if (!ultimo && r != vbYes) return false;
        }
    }
    return true;
}

void CierreAnio::mnuEstructura_Click() {
    TsrADO& ed = SesionED();
    const auto& cn = shell::ConexionPrg();
    const QString servidor = ed.DireccionIP();
    TsrParametros p;
    p.Add(QStringLiteral("IP_Origen"), QStringLiteral("TEXTO"), QString(), servidor, QString(), Variant(), true);
    p.Add(QStringLiteral("IP_Destino"), QStringLiteral("TEXTO"), QString(), servidor);
    p.Add(QStringLiteral("BD_Destino"), QStringLiteral("TEXTO"), QString(), NombreSiguienteAnio(cn.BaseDatos, cn.Anio));
    for (const char* n : {"Crear_Estructura", "Exportar_Datos", "SaldosInventario", "SaldosContabilidad", "SaldosCartera"})
        p.Add(QString::fromLatin1(n), QStringLiteral("LOGICO"), QStringLiteral("SI/NO"), false);
    QString accion = QStringLiteral("FORZARAUT"), mensaje, usuarioAut;
    if (!GeneralPRG::Autorizar(QStringLiteral("12_900"), QStringLiteral("Cierre de Año"), 5, QString(), accion, mensaje,
                               QStringLiteral("BD"), usuarioAut, &p))
        return;

    cCrearBD b;
    b.ED_Origen = &ed;
    b.BdMaster = ed.CN();
    b.ModoDepuracion = Sesion().modoDepuracion;
    b.Usuario = Sesion().cuentaServidor;
    b.PassWord = Sesion().claveServidor;
    b.IPmaster = servidor;
    b.IPdestino = p.Item(QStringLiteral("IP_Destino")).Valor().toText().trimmed();
    b.NombreBdMaster = ed.BaseDatosActiva().isEmpty() ? cn.BaseDatosCompleta() : ed.BaseDatosActiva();
    if (!b.setNombreNuevaBD(p.Item(QStringLiteral("BD_Destino")).Valor().toText())) return;
    if (!CuentaDestino(b.IPdestino, ed.Puerto(), b.Usuario, b.PassWord)) return;
    const bool fin = EjecutarPasos(b, Elegido(p, "Crear_Estructura"), Elegido(p, "Exportar_Datos"), Elegido(p, "SaldosInventario"),
                                   Elegido(p, "SaldosContabilidad"), Elegido(p, "SaldosCartera"));
    if (!fin) return;
    const bool saldos = Elegido(p, "SaldosInventario") || Elegido(p, "SaldosContabilidad") || Elegido(p, "SaldosCartera");
    // A level account only reads the months: they are closed with the account that made the new
    // year, the session's when that one cannot sign in to the origin.
    TsrADO cuentaCierre;
    ado::ConnectionPtr cnCierre;
    const bool propia = saldos && cuentaCierre.AbrirCN(cnCierre, dbaccess::MYSQL50, servidor, b.NombreBdMaster, b.Usuario,
                                                        b.PassWord, ed.Puerto());
    const QString cerrados = saldos ? CerrarMesesAnioAnterior(propia ? cuentaCierre : ed, b.AnoNuevo()) : QString();
    Ask::msgBox(cerrados.isEmpty() ? QStringLiteral("Proceso Terminado") : QStringLiteral("Proceso Terminado\r\n") + cerrados);
}

QString CierreAnio::CerrarMesesAnioAnterior(TsrADO& origen, const QString& anoNuevo) {
    bool numero = false;
    const int nuevo = anoNuevo.trimmed().toInt(&numero);
    if (!numero || nuevo < 1) return QString();
    const QString anterior = QString::number(nuevo - 1);
    if (!origen.ExecuteSQL(QStringLiteral("UPDATE meses SET Estado = 'C' WHERE IdMes LIKE ") +
                           TsrADO::Literal(anterior.right(2) + QStringLiteral("%"))))
        return QStringLiteral("No se pudieron cerrar los meses de ") + anterior;
    return QStringLiteral("Los meses de ") + anterior +
           QStringLiteral(" quedaron cerrados: los documentos y comprobantes nuevos se registran en el año ") +
           QString::number(nuevo);
}

void InstalarMenusCopia() {
    shell::Principal::InstalarManejadorMenu(QStringLiteral("mnuEstructura"), [] { CierreAnio::mnuEstructura_Click(); });
    shell::Principal::InstalarManejadorMenu(QStringLiteral("mnuEventos"), [] {
        QString archivo = MySQL_bk::ArchivoEventos();
        bool crear = true, estructura = true, datos = true;
        MySQL_bk::RespaldarBD(archivo, crear, estructura, datos);
    });
    // "Restore...": the backup window on its Restore tab, over the session's connection.
    dbaccess::FrmBackUP::InstalarRestaurador([](TsrADO& ed, const QString& script, dbaccess::FrmBackUP& v) {
        TsrRestore rst;
        rst.ED = &ed;
        QObject::connect(&rst, &TsrRestore::MsgStatusP, &v, &dbaccess::FrmBackUP::MsgStatusP);
        QObject::connect(&rst, &TsrRestore::MsgStatusS, &v, &dbaccess::FrmBackUP::MsgStatusS);
        QString nombre;
        rst.Restore(script, false, nombre, true, v.ChkRestoreDatos->isChecked(), v.ChkRestoreStru[0]->isChecked(),
                    v.ChkRestoreStru[1]->isChecked(), v.ChkRestoreStru[2]->isChecked(), v.ChkRestoreStru[3]->isChecked(),
                    v.ChkRestoreStru[4]->isChecked());
        // The restored company is offered among the connections, so that the next start enters it
        // (one restored whole: the report said what did not come).
        const QString ruta = shell::ConexionPrg().RutaINI;
        if (!rst.Restaurado || nombre.isEmpty() || ruta.isEmpty() || !ed.ExisteBD(nombre)) return;
        const QString comentario = QStringLiteral("Restaurada ") + nombre;
        if (Ask::msgBox(QStringLiteral("Se restauró la Base de Datos << ") + nombre +
                            QStringLiteral(" >>.\r\n¿Desea agregarla a las conexiones del programa para ingresar a ella?"),
                        vbYesNo | vbQuestion, QStringLiteral("Restaurar Copia de Seguridad")) != vbYes)
            return;
        const QString seccion =
            shell::ActualizarSeccionLocal(ruta, comentario, ed.DireccionIP(), ed.Puerto(), nombre, QStringLiteral("0000"));
        // Entered now: once this window closes, the session closes and the sign-in waits on the copy.
        if (Ask::msgBox(QStringLiteral("Se agregó la conexión << ") + comentario +
                            QStringLiteral(" >>.\r\n¿Desea ingresar ahora a ella? Al cerrar esta ventana se cerrará la sesión "
                                           "actual y el programa quedará listo para entrar a << ") +
                            nombre + QStringLiteral(" >> con un usuario de la copia."),
                        vbYesNo | vbQuestion, QStringLiteral("Restaurar Copia de Seguridad")) == vbYes) {
            QObject::connect(
                &v, &QDialog::finished, qApp,
                [seccion] { QTimer::singleShot(0, qApp, [seccion] { shell::IngresarConexion(seccion); }); },
                Qt::SingleShotConnection);
            return;
        }
        Ask::msgBox(QStringLiteral("Al iniciar de nuevo el programa elija la conexión << ") + comentario +
                        QStringLiteral(" >> e ingrese con su usuario."),
                    vbInformation, QStringLiteral("Restaurar Copia de Seguridad"));
    });
    ClassFactory::registerClass<QWidget>(QStringLiteral("FrmBackUPRestaurar"), [] {
        auto w = std::make_unique<dbaccess::FrmBackUP>();
        w->setED(&SesionED());
        w->FileNameBD = shell::ConexionPrg().BaseDatos.toLower();
        w->setAccion(QStringLiteral("RESTAURAR"));
        return std::unique_ptr<QWidget>(std::move(w));
    });
}

}  // namespace telvar::schema
