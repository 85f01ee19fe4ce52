/*
 * Looks up the newest link of a chosen program in the configuration database and opens it. A menu
 * click builds a Descargas from the session, tests the connection, opens a second one for the
 * query, and checks the link before it leaves the program. Items 0 to 2 open their link straight
 * away; the updater first compares the date of the row with that of the running program. Each
 * failure ends in a message and an early return.
 */
#include "Descargas.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>

#include "Ask.h"
#include "Cifrar.h"
#include "DlgPersonal.h"
#include "Field.h"
#include "EspejoTablas.h"
#include "Fields.h"
#include "InicioSesion.h"
#include "Principal.h"
#include "SesionPrg.h"
#include "SincMenu.h"
#include "SqlText.h"
#include "TsrADO.h"
#include "VersionApp.h"

namespace telvar::sync {

namespace {

// Wait cursor for as long as the object lives. Override cursors exist only in a GUI application,
// so constructor and destructor make the same test; the destructor takes back what the constructor
// set on every way out of the block.
struct CursorOcupado {
    CursorOcupado() {
        if (qobject_cast<QApplication*>(QCoreApplication::instance())) QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~CursorOcupado() {
        if (qobject_cast<QApplication*>(QCoreApplication::instance())) QApplication::restoreOverrideCursor();
    }
};

// Only web links leave the program.
bool EsEnlaceWeb(const QString& link) {
    const QString l = link.trimmed().toLower();
    return l.startsWith(QLatin1String("http://")) || l.startsWith(QLatin1String("https://"));
}

}  // namespace

// The database and user keep the defaults of the class; only what depends on the installation is
// filled in here.
Descargas Descargas::DeSesion() {
    Descargas d;
    d.Servidor = shell::VersionApp().RutaSoporte;
    d.Clave = shell::AjustesLogin::DeInstalacion().claveInvitado;
    d.FechaEXE = shell::VersionApp().FechaEXE;
    return d;
}

// An index outside 0 to 3 gives an empty name, which mnuDescargas_Click takes as nothing to do.
QString Descargas::Programa(int Index) {
    static const char* programas[4] = {"Adobe Reader", "PDFCreator", "Reportes", "TelvarUpdate35"};
    return Index >= 0 && Index < 4 ? QString::fromLatin1(programas[Index]) : QString();
}

void Descargas::mnuDescargas_Click(int Index) {
    const QString programa = Programa(Index);
    if (programa.isEmpty()) return;
    dbaccess::TsrADO* ed = Sesion().fmED;
    {
        // Whether the configuration server answers at all.
        SincMenu prueba;
        // Without a session database the local host and name are left empty instead of reading
        // through a null pointer.
        prueba.Host_L = ed ? ed->DireccionIP() : QString();
        prueba.NombreBD_L = ed ? ed->BaseDatosActiva() : QString();
        prueba.Usuario_L = Sesion().cuentaServidor;
        prueba.PassWord_L = Sesion().claveServidor;
        prueba.Host_R = Servidor;
        prueba.NombreBD_R = BaseDatos;
        prueba.Usuario_R = Usuario;
        prueba.PassWord_R = Clave;
        if (!prueba.Conectar()) {
            Ask::msgBox(QStringLiteral("No se pudo conectar al Servidor de Actualizaciones"));
            return;
        }
    }
    dbaccess::TsrADO soporte;
    ado::ConnectionPtr cn;
    bool abierta;
    {
        // The inner block ends before any dialog opens, so the user does not get a wait cursor
        // over the question.
        CursorOcupado ocupado;
        abierta = soporte.AbrirCN(cn, dbaccess::MYSQL50, Servidor, BaseDatos, Usuario, Clave, EspejoTablas::PuertoSesion());
    }
    if (!abierta) {
        // One second chance with an address typed by hand. Cancelling or leaving it blank keeps
        // abierta false and ends in the message below.
        const QString ip = Ask::inputBox(QStringLiteral("No ha podigo conectar a soporte. Digite la Direccion IP"),
                                         QStringLiteral("Problemas de Conexión"))
                               .trimmed();
        if (!ip.isEmpty()) {
            CursorOcupado ocupado;
            abierta = soporte.AbrirCN(cn, dbaccess::MYSQL50, ip, BaseDatos, Usuario, Clave, EspejoTablas::PuertoSesion());
        }
        if (!abierta) {
            Ask::msgBox(QStringLiteral("No se ha establecido conexion com ") + shell::AjustesLogin::DeInstalacion().soporte);
            return;
        }
    }
    // Only the newest row counts, so older links of the same program may stay in the table.
    ado::RecordsetPtr rs = soporte.OpenRS(QStringLiteral("SELECT * FROM links WHERE Nombre_Programa = ") +
                                          ado::sqlLiteral(programa) + QStringLiteral(" ORDER BY Fecha DESC LIMIT 1"));
    // A download (items 0 to 2) names what was not found; the updater speaks of updates.
    const bool descarga = Index < 3;
    // A null recordset means the query itself failed, which is told apart from a query that found
    // no row.
    if (!rs) {
        Ask::msgBox(descarga ? QStringLiteral("El servidor de actualizaciones no tiene la lista de descargas")
                             : QStringLiteral("No hay ninguna actualizacion disponible"));
        return;
    }
    if (rs->RecordCount() < 1) {
        Ask::msgBox(descarga ? QStringLiteral("No hay un enlace de descarga de << ") + programa +
                                   QStringLiteral(" >> en el servidor de actualizaciones")
                             : QStringLiteral("No se encontraron actualizaciones"));
        return;
    }
    const Variant link = rs->Fields().Item(QStringLiteral("link")).Value();
    if (link.isNull() || !EsEnlaceWeb(link.toText())) {
        Ask::msgBox(QStringLiteral("El Link de descarga esta errado"));
        return;
    }
    const QString enlace = link.toText().trimmed();
    // Plain downloads have no installed date to compare with, so they are opened without looking
    // at Fecha.
    if (Index < 3) {
        Cifrar::AbrirArchivo(enlace);
        return;
    }
    const Variant fecha = rs->Fields().Item(QStringLiteral("Fecha")).Value();
    if (fecha.isNull()) {
        Ask::msgBox(QStringLiteral("No se ha podido comparar la fecha de su version actual de TelvarSQL con la ùltima "
                                   "Actualización"));
        return;
    }
    // Only a strictly later date counts as an update; an equal one is treated as already current.
    if (fecha.cDate() > FechaEXE) {
        Cifrar::AbrirArchivo(enlace);
        return;
    }
    // The copy is made before the question, because the question tells the user that the link is
    // already in the clipboard.
    if (QClipboard* portapapeles = QGuiApplication::clipboard()) {
        portapapeles->clear();
        portapapeles->setText(enlace);
    }
    const int r = DlgPersonal::MensajePersonal(
        QStringLiteral("TelvarUpdate"),
        QStringLiteral("Su sistema ya esta usando la Version mas reciente de TelvarSQL\r\nEl Link se ha copiado al "
                       "portapapeles\r\n¿Desea descargarlo de todas maneras?"),
        QStringLiteral("Si; No"), 1, 1, 3000);
    // Answers count from 0, so 0 is "Si"; any other result leaves the link unopened.
    if (r == 0) Cifrar::AbrirArchivo(enlace);
}

void InstalarDescargas() {
    // The handler runs long after the loop has ended, so i is captured by value. The Descargas is
    // built at each click and so takes the server and password in force at that moment.
    for (int i = 0; i < 4; ++i)
        shell::Principal::InstalarManejadorMenu(QStringLiteral("mnuDescargas(%1)").arg(i),
                                                [i] { Descargas::DeSesion().mnuDescargas_Click(i); });
}

}  // namespace telvar::sync
