/*
 * Closes a company's year by carrying its structure, data and balances into a new database, and
 * installs the menu handlers for that and for backup and restore. The menu handler collects the
 * options and accounts, EjecutarPasos() runs the chosen steps in a fixed order, and the old year's
 * months are closed last. The column meses.Estado ties the steps together: open months go from 'A'
 * to 'K' while balances are carried, then to 'C' on success or back to 'A' when the run stops.
 * InstalarMenusCopia() has to run before those menu entries can reach this code.
 */
#include "CierreAnio.h"

#include <QApplication>
#include <QSet>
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
#include "TsrParametro.h"
#include "TsrParametros.h"
#include "TsrVista.h"
#include "TsrVistas.h"
#include "CuentasBaseNueva.h"
#include "TsrRestore.h"
#include "cCrearBD.h"

namespace telvar::schema {

using dbaccess::TsrADO;

namespace {

bool Elegido(TsrParametros& p, const char* nombre) { return p.Item(QString::fromLatin1(nombre)).Valor().cBool(); }

// The closed year of a new year "yyyy"; empty when it is not a year.
QString AnioAnterior(const QString& anoNuevo) {
    bool numero = false;
    // "2025" gives "2024". Text that is no number, zero or a negative number gives an empty
    // string, which the callers take as "there are no months to hold or close".
    const int nuevo = anoNuevo.trimmed().toInt(&numero);
    return numero && nuevo > 0 ? QString::number(nuevo - 1) : QString();
}

// Month keys start with the last two digits of the year: "2024" gives the pattern 24%. It matches
// every key with that prefix, not just 01 to 12, so a query that wants the twelve calendar months
// adds its own range.
QString MesesDe(const QString& anio) { return QStringLiteral("IdMes LIKE ") + TsrADO::Literal(anio.right(2) + QStringLiteral("%")); }

// The months held while the closing runs go back to open when it stops; closed when it ends.
struct Retencion {
    // Borrowed, not owned: the account must outlive this object, because the destructor sends its
    // UPDATE through it.
    TsrADO* cuenta = nullptr;
    QString anio;
    // Set only once the months were really held, and cleared once they are closed, so that the
    // destructor reopens nothing in either of the other cases.
    bool retenida = false;
    ~Retencion() {
        // Only 'K' goes back to 'A', so a month that was already closed before the run is not
        // opened by a run that stops.
        if (retenida) cuenta->ExecuteSQL(QStringLiteral("UPDATE meses SET Estado = 'A' WHERE Estado = 'K' AND ") + MesesDe(anio));
    }
};

}  // namespace

// Returns one line for each document that blocks the closing, or an empty string when there is
// none. A check that could not be made also returns text, so the caller refuses the closing
// instead of taking an error for a year without pending documents. The first pass asks the view
// branch by branch and month by month; the second looks straight at the document tables for those
// not pre-approved.
QString CierreAnio::SinContabilizarAnio(TsrADO& ed, const QString& anio) {
    // "WHERE 1 = 1" gives the branch filter appended after it a condition to follow.
    auto sucursales = ed.OpenRS(QStringLiteral("SELECT IdSucursal FROM sucursales WHERE 1 = 1") +
                                cCrearBD::SoloSucursalPropia(QStringLiteral("IdSucursal")) + QStringLiteral(" ORDER BY IdSucursal"));
    auto meses = ed.OpenRS(QStringLiteral("SELECT IdMes, IFNULL(Mes, IdMes) AS Nombre FROM meses WHERE ") + MesesDe(anio) +
                           QStringLiteral(" AND RIGHT(IdMes, 2) BETWEEN '01' AND '12' ORDER BY IdMes"));
    if (!sucursales || !meses) return QStringLiteral("(no se pudo revisar: ocurrio un error consultando sucursales y meses)\r\n");
    auto& vistas = dataforms::VistasAPP();
    // The view collection is shared by the application, so it is pointed at this connection before
    // any view is taken from it.
    vistas.setEntornoDatos(&ed);
    QString lista;
    QSet<QString> listados;
    for (; !sucursales->isEOF(); sucursales->MoveNext()) {
        const QString sucursal = (*sucursales)["IdSucursal"].Value().toText();
        // The months are one recordset read again for each branch. The inner loop leaves it at its
        // end, so without going back to the first row only the first branch would be checked.
        if (meses->RecordCount() > 0) meses->MoveFirst();
        for (; !meses->isEOF(); meses->MoveNext()) {
            // The view is asked for again on each turn and given this branch and month before its
            // SQL is generated.
            auto v = vistas.IdSql(QStringLiteral("06RevDocSinContab"), QStringLiteral("VISTA"));
            if (!v) return QStringLiteral("(no se pudo revisar: falta la vista 06RevDocSinContab)\r\n");
            for (const auto& [nombre, valor] : {std::pair{QStringLiteral("Sucursal"), sucursal},
                                                std::pair{QStringLiteral("MesACT"), (*meses)["IdMes"].Value().toText()}}) {
                if (TsrParametro* p = v->ObtenerParametro(nombre)) {
                    p->setValor(Variant(valor));
                    p->setOk(true);
                }
            }
            // Stays null when the SQL cannot be generated, is empty or fails to open; the three
            // cases end in the same error text.
            ado::RecordsetPtr rs;
            if (vistas.GenerarSQL(v) && !v->StrSQL.isEmpty()) rs = ed.OpenRS(v->StrSQL);
            if (!rs) return QStringLiteral("(no se pudo revisar: ocurrio un error abriendo la vista 06RevDocSinContab)\r\n");
            for (; !rs->isEOF(); rs->MoveNext()) {
                // Remembered so that the second pass does not list the same document again.
                listados.insert((*rs)["IdDoc"].Value().toText());
                lista += QStringLiteral("Sucursal ") + sucursal + QStringLiteral(", ") + (*meses)["Nombre"].Value().toText() +
                         QStringLiteral(": ") + (*rs)["TipoDocumento"].Value().toText() + u' ' + (*rs)["NumeroDoc"].Value().toText() +
                         QStringLiteral("  ") + (*rs)["IdDoc"].Value().toText() + QStringLiteral("\r\n");
            }
        }
    }
    // Saved after its month's close: its stock would go to the new year without its books.
    for (const char* tabla : {"documentossalida", "documentosentrada"}) {
        const QString t = QString::fromLatin1(tabla);
        const QString id = t == QLatin1String("documentossalida") ? QStringLiteral("IdDocSal") : QStringLiteral("IdDocEnt");
        // Looks for documents of the year that are neither annulled nor pre-approved and whose
        // voucher type moves stock or has the interface flag. The LEFT JOINs keep a document whose
        // month or workstation row is missing; its month then shows as the bare key in d.Mes.
        auto rs = ed.OpenRS(QStringLiteral("SELECT d.TipoDocumento, d.NumeroDoc, d.") + id + QStringLiteral(" AS IdDoc, IFNULL(m.Mes, d.Mes) AS Nombre, "
                                           "IFNULL(p.Sucursal, '') AS Sucursal FROM ") + t +
                            QStringLiteral(" d JOIN comprobantes c ON c.IdComprobante = d.TipoDocumento "
                                           "LEFT JOIN meses m ON m.IdMes = d.Mes LEFT JOIN puestos p ON p.IdPuesto = d.Puesto "
                                           "WHERE d.Mes LIKE ") + TsrADO::Literal(anio.right(2) + QStringLiteral("%")) +
                            QStringLiteral(" AND RIGHT(d.Mes, 2) BETWEEN '01' AND '12' AND IFNULL(d.ANULADO, 0) = 0 "
                                           "AND IFNULL(d.PreAprobado, 0) = 0 AND (c.ManejaKardex <> 0 OR c.Interface <> 0)") +
                            cCrearBD::SoloSucursalPropia(QStringLiteral("p.Sucursal")) +
                            QStringLiteral(" ORDER BY d.Mes, d.TipoDocumento, d.NumeroDoc"));
        if (!rs) return QStringLiteral("(no se pudo revisar: ocurrio un error consultando los documentos sin PreAprobar)\r\n");
        for (; !rs->isEOF(); rs->MoveNext())
            if (!listados.contains((*rs)["IdDoc"].Value().toText()))
                lista += QStringLiteral("Sucursal ") + (*rs)["Sucursal"].Value().toText() + QStringLiteral(", ") +
                     (*rs)["Nombre"].Value().toText() + QStringLiteral(": ") + (*rs)["TipoDocumento"].Value().toText() + u' ' +
                     (*rs)["NumeroDoc"].Value().toText() + QStringLiteral("  ") + (*rs)["IdDoc"].Value().toText() +
                     QStringLiteral(" (sin PreAprobar)\r\n");
    }
    return lista;
}

QString CierreAnio::NombreSiguienteAnio(const QString& baseDatos, const QString& anio) {
    // The name's own year counts only when no year is configured: "empresa2024" becomes
    // "empresa2025". The ending must be a number from 1900 up, so "empresa0012" is not read as a
    // year. With a year configured it is added to the name instead: "empresa" and "2024" give
    // "empresa2025".
    if (anio.isEmpty() && baseDatos.size() > 4) {
        bool esAnio = false;
        const int n = baseDatos.right(4).toInt(&esAnio);
        if (esAnio && n >= 1900) return baseDatos.left(baseDatos.size() - 4) + QString::number(n + 1);
    }
    return baseDatos + QString::number(anio.toInt() + 1);
}

// Returns true only when every chosen step went through. Each early return leaves through the
// destructor of `retencion`, which reopens the held months, so a new way out needs no code of its
// own for that. Without `cuentaMeses` the months are held through the origin connection of `b`.
bool CierreAnio::EjecutarPasos(cCrearBD& b, bool estructura, bool datos, bool inventario, bool contabilidad, bool cartera,
                               TsrADO* cuentaMeses) {
    // Declared before the first return so that it covers the whole run.
    Retencion retencion;
    const QString anterior = AnioAnterior(b.AnoNuevo());
    // Structure and data alone neither hold the months nor look for unposted documents; only
    // carrying balances needs a year that stands still.
    if ((inventario || contabilidad || cartera) && !anterior.isEmpty()) {
        // The balances are read from the whole year: no other workstation writes to it meanwhile,
        // and a document left unposted would be in neither year's books.
        TsrADO& cuenta = cuentaMeses ? *cuentaMeses : *b.ED_Origen;
        // Only open months are taken. If the account may not update them the run ends here, before
        // `retencion` is armed and before anything is created.
        if (!cuenta.ExecuteSQL(QStringLiteral("UPDATE meses SET Estado = 'K' WHERE Estado = 'A' AND ") + MesesDe(anterior))) {
            Ask::msgBox(QStringLiteral("No se pudieron reservar los meses de ") + anterior +
                            QStringLiteral(" para el Cierre del Año: ") + cuenta.LastErrorDesc() +
                            QStringLiteral("\r\nEjecute \"Cerrar Año\" con un usuario administrador del servidor. No se hizo nada."),
                        vbExclamation, QStringLiteral("Cerrar Año"));
            return false;
        }
        retencion.cuenta = &cuenta;
        retencion.anio = anterior;
        retencion.retenida = true;
    }
    // Refused before anything is created: the opening balances would carry the year's results.
    if (contabilidad && !b.ResultadosCerrados()) return false;
    // Checked after the months are held, so that the list is not outdated by a document saved
    // between the check and the carrying of balances.
    if (retencion.retenida) {
        if (const QString sin = SinContabilizarAnio(*b.ED_Origen, anterior); !sin.isEmpty()) {
            Ask::msgBox(QStringLiteral("No se puede cerrar el año ") + anterior +
                            QStringLiteral(": estos documentos no estan contabilizados (o su comprobante esta anulado) o no "
                                           "estan PreAprobados:\r\n\r\n") + sin +
                            QStringLiteral("\r\nContabilicelos en Contabilidad > \"Interface Contable\" con la fecha de cada uno "
                                           "(o anulelos), haga de nuevo el Cierre de Mes y el Cierre de Resultados de su mes y "
                                           "vuelva a ejecutar \"Cerrar Año\". No se hizo nada."),
                        vbExclamation, QStringLiteral("Cerrar Año"));
            return false;
        }
    }
    if (estructura) b.CrearEstructura(QStringLiteral("TABLE"));
    // CrearEstructura() reports a stop through this flag, not through a result. Without the test
    // the data would be exported to a database that was left incomplete.
    if (b.Cancelar) return false;
    if (datos && !b.ExportarDatos(false, true)) return false;
    // The order of the rows is the order of the run. The last row is recognised by its index
    // further down, so adding or moving a row means changing that test too.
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
            // After the last row nothing is left to continue with, so its warnings are only shown.
            // After the others the user decides, and any answer but yes stops the run and reopens
            // the months. The test is on the row, not on the choice: inventory chosen alone still
            // asks.
            const bool ultimo = &paso == &pasos[2];
            const int r = Ask::msgBox(b.Warnings + (ultimo ? QStringLiteral("\r\n") : QStringLiteral("\r\n¿Desea Continuar?")),
                                      ultimo ? vbOKOnly : vbYesNo, QString::fromUtf8(paso.titulo));
            if (!ultimo && r != vbYes) return false;
        }
    }
    // If this UPDATE fails, `retenida` stays true and the destructor puts the months back to open
    // instead of leaving them held.
    if (retencion.retenida &&
        retencion.cuenta->ExecuteSQL(QStringLiteral("UPDATE meses SET Estado = 'C' WHERE Estado = 'K' AND ") + MesesDe(anterior)))
        retencion.retenida = false;
    return true;
}

// Asks for the servers, the new name and the steps, prepares the builder and runs it. Leaving at
// any point before EjecutarPasos() has touched no month.
void CierreAnio::mnuEstructura_Click() {
    TsrADO& ed = SesionED();
    const auto& cn = shell::ConexionPrg();
    const QString servidor = ed.DireccionIP();
    TsrParametros p;
    p.Add(QStringLiteral("IP_Origen"), QStringLiteral("TEXTO"), QString(), servidor, QString(), Variant(), true);
    p.Add(QStringLiteral("IP_Destino"), QStringLiteral("TEXTO"), QString(), servidor);
    p.Add(QStringLiteral("BD_Destino"), QStringLiteral("TEXTO"), QString(), NombreSiguienteAnio(cn.BaseDatos, cn.Anio));
    p.Item(QStringLiteral("IP_Origen")).setTitulo(QStringLiteral("Servidor de origen"));
    p.Item(QStringLiteral("IP_Destino")).setTitulo(QStringLiteral("Servidor de destino"));
    p.Item(QStringLiteral("BD_Destino")).setTitulo(QStringLiteral("Base de datos nueva"));
    for (const char* n : {"Crear_Estructura", "Exportar_Datos", "SaldosInventario", "SaldosContabilidad", "SaldosCartera"})
        p.Add(QString::fromLatin1(n), QStringLiteral("LOGICO"), QStringLiteral("SI/NO"), false);
    QString accion = QStringLiteral("FORZARAUT"), mensaje, usuarioAut;
    // The parameters go in by pointer, and the choices are read from the same object afterwards; a
    // refusal ends the closing here.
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
    // The database the connection is really using comes first; the configured name serves only
    // when the connection reports none.
    b.NombreBdMaster = ed.BaseDatosActiva().isEmpty() ? cn.BaseDatosCompleta() : ed.BaseDatosActiva();
    if (!b.setNombreNuevaBD(p.Item(QStringLiteral("BD_Destino")).Valor().toText())) return;
    if (!CuentaDestino(b.IPdestino, ed.Puerto(), b.Usuario, b.PassWord)) return;
    // A level account only reads the months: they are held and closed with the account that
    // makes the new year, the session's when that one cannot sign in to the origin.
    TsrADO cuentaCierre;
    ado::ConnectionPtr cnCierre;
    const bool propia =
        cuentaCierre.AbrirCN(cnCierre, dbaccess::MYSQL50, servidor, b.NombreBdMaster, b.Usuario, b.PassWord, ed.Puerto());
    // Both the hold and the final close use this one account, so a closing never holds with one
    // and closes with the other.
    TsrADO& meses = propia ? cuentaCierre : ed;
    const bool fin = EjecutarPasos(b, Elegido(p, "Crear_Estructura"), Elegido(p, "Exportar_Datos"), Elegido(p, "SaldosInventario"),
                                   Elegido(p, "SaldosContabilidad"), Elegido(p, "SaldosCartera"), &meses);
    if (!fin) return;
    // A run that only made the structure or copied data leaves the old year open, since no balance
    // was carried out of it.
    const bool saldos = Elegido(p, "SaldosInventario") || Elegido(p, "SaldosContabilidad") || Elegido(p, "SaldosCartera");
    const QString cerrados = saldos ? CerrarMesesAnioAnterior(meses, b.AnoNuevo()) : QString();
    Ask::msgBox(cerrados.isEmpty() ? QStringLiteral("Proceso Terminado") : QStringLiteral("Proceso Terminado\r\n") + cerrados);
}

// Closes every month of the year before `anoNuevo`, whatever its state, where the end of
// EjecutarPasos() closes only those it held. The text returned is shown to the user in both
// outcomes; it is empty only when `anoNuevo` is not a year.
QString CierreAnio::CerrarMesesAnioAnterior(TsrADO& origen, const QString& anoNuevo) {
    const QString anterior = AnioAnterior(anoNuevo);
    if (anterior.isEmpty()) return QString();
    if (!origen.ExecuteSQL(QStringLiteral("UPDATE meses SET Estado = 'C' WHERE ") + MesesDe(anterior)))
        return QStringLiteral("No se pudieron cerrar los meses de ") + anterior;
    return QStringLiteral("Los meses de ") + anterior +
           QStringLiteral(" quedaron cerrados: los documentos y comprobantes nuevos se registran en el año ") +
           anoNuevo.trimmed();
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
        // Lives only for this call; Qt drops both connections to the window when it is destroyed.
        TsrRestore rst;
        rst.ED = &ed;
        QObject::connect(&rst, &TsrRestore::MsgStatusP, &v, &dbaccess::FrmBackUP::MsgStatusP);
        QObject::connect(&rst, &TsrRestore::MsgStatusS, &v, &dbaccess::FrmBackUP::MsgStatusS);
        // Empty going in; after Restore() it is read as the name of the restored database.
        QString nombre;
        rst.Restore(script, false, nombre, true, v.ChkRestoreDatos->isChecked(), v.ChkRestoreStru[0]->isChecked(),
                    v.ChkRestoreStru[1]->isChecked(), v.ChkRestoreStru[2]->isChecked(), v.ChkRestoreStru[3]->isChecked(),
                    v.ChkRestoreStru[4]->isChecked());
        // The restored company is offered among the connections, so that the next start enters it
        // (one restored whole: the report said what did not come).
        const QString ruta = shell::ConexionPrg().RutaINI;
        // Nothing is offered unless the restore reports success, the name is known, there is a
        // settings file to write to and the server confirms that the database exists.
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
            // The zero timer lets the closing of the window finish before the session is changed.
            // The section name is captured by value because this function has returned by then,
            // and qApp is the context so that the call does not depend on the window still
            // existing.
            QObject::connect(
                &v, &QDialog::finished, qApp,
                [seccion] { QTimer::singleShot(0, qApp, [seccion] { shell::IngresarConexion(seccion); }); },
                Qt::SingleShotConnection);
            // Leaves out the last message, which tells how to enter at the next start.
            return;
        }
        Ask::msgBox(QStringLiteral("Al iniciar de nuevo el programa elija la conexión << ") + comentario +
                        QStringLiteral(" >> e ingrese con su usuario."),
                    vbInformation, QStringLiteral("Restaurar Copia de Seguridad"));
    });
    // Lets the restore window be made by name. It comes ready for use, with the session's
    // connection, the lower-cased database name and the restore action already set.
    ClassFactory::registerClass<QWidget>(QStringLiteral("FrmBackUPRestaurar"), [] {
        auto w = std::make_unique<dbaccess::FrmBackUP>();
        w->setED(&SesionED());
        w->FileNameBD = shell::ConexionPrg().BaseDatos.toLower();
        w->setAccion(QStringLiteral("RESTAURAR"));
        return std::unique_ptr<QWidget>(std::move(w));
    });
}

}  // namespace telvar::schema
