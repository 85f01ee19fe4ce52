// The main window's support and developer commands: the editors of the texts kept in tables,
// the remote viewer, the support request, the checks of the "Test" menu and the skins.
#include "Principal.h"

#include "AdaptadoresTsrADO.h"
#include "Ask.h"
#include "Cifrar.h"
#include "ClassFactory.h"
#include "ConsultaPrecios.h"
#include "FrmMenu.h"
#include "GeneralPRG.h"
#include "InstallationSettings.h"
#include "ProgramFolder.h"
#include "SesionPrg.h"
#include "Soporte.h"
#include "TsrADO.h"
#include "TsrCadenas.h"
#include "TsrParametros.h"
#include "TsrSistemaArchivos.h"
#include "VentanasNombre.h"
#include "cFormulario.h"
#include "dlgFiltro.h"

#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QRegularExpression>
#include <QUrl>

namespace telvar::shell {

namespace {

// The settings section shared by the readers below.
const QString kSeccionSoporte = QStringLiteral("Soporte");

// The editor of one table's long texts. The query runs only when the editor is in this build.
void abrirEditorTextos(const QString& caption, const QString& sql, const QString& llave, const QString& campoTexto) {
    const QString clase = QStringLiteral("FrmRTF");
    if (!ClassFactory::isRegistered(clase)) {
        AbrirVentana(clase);  // says it is not available
        return;
    }
    // Opened with optimistic locking and a dynamic cursor, which lets the editor change rows; a
    // read-only recordset would allow viewing alone. It is opened before the window, so if the
    // query throws no empty editor is left on screen.
    ado::RecordsetPtr rs = SesionED().OpenRS(sql, ado::adLockOptimistic, ado::adOpenDynamic, false, true);
    QWidget* editor = AbrirVentana(clase);
    // Without a window there is nobody to receive the recordset, and it is released on return.
    if (!editor) return;
    editor->setWindowTitle(caption);
    // The values are passed as Qt properties by name, so this code needs no header of the editor
    // class; the names must match the editor's spelling exactly. The two field names go in before
    // the DataSet, so they are already known when the data arrives.
    editor->setProperty("NombreCampoLlave", llave);
    editor->setProperty("NombreCampoRtf", campoTexto);
    // The variant holds its own RecordsetPtr, which keeps the recordset open after this function
    // returns.
    editor->setProperty("DataSet", QVariant::fromValue(rs));
}

// The form definition of the active child window, when it is a data window.
appdef::cFormulario* definicionActiva(QMdiArea* mdi) {
    // Returns null in three cases: no active child window, a child without a widget, or a widget
    // that is not a HostFiltro. The caller must test for null and must not delete the result.
    QMdiSubWindow* sub = mdi->activeSubWindow();
    if (!sub || !sub->widget()) return nullptr;
    auto* host = dynamic_cast<dataforms::HostFiltro*>(sub->widget());
    return host ? host->FrmCfg() : nullptr;
}

// Returns the first FrmMenu among the child windows, or null when none is open. The test mail
// needs one because EnviarMail is a method of that window.
FrmMenu* ventanaMenu(QMdiArea* mdi) {
    for (QMdiSubWindow* sub : mdi->subWindowList())
        if (auto* m = qobject_cast<FrmMenu*>(sub->widget())) return m;
    return nullptr;
}

} // namespace

QString ClaveVisorRemoto() {
    return InstallationSettings::read(kSeccionSoporte, QStringLiteral("ClaveVisorRemoto"), QStringLiteral("4K7B1N6C8M2V5X3Z9H0J"));
}

QString DireccionSolicitudAyuda() {
    // Returns the configured text with the outer spaces removed and nothing else checked. The
    // caller passes it through DireccionWeb before opening it.
    return InstallationSettings::read(kSeccionSoporte, QStringLiteral("DireccionSolicitud")).trimmed();
}

namespace {

// An http or https address as a URL; empty for anything else.
QString DireccionWeb(const QString& texto) {
    // A text without a scheme parses as a relative URL with an empty scheme and is refused, and so
    // are file: and mailto: addresses. Callers therefore need a single test, isEmpty(), for both a
    // missing and an unusable setting.
    const QUrl url(texto.trimmed());
    return url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"))
               ? url.toString()
               : QString();
}

}  // namespace

QString SitioWeb() {
    const QString d = InstallationSettings::read(kSeccionSoporte, QStringLiteral("Direccion")).trimmed();
    if (d.startsWith(QLatin1String("www."), Qt::CaseInsensitive) && !d.contains(u' ')) return DireccionWeb(QStringLiteral("https://") + d);
    return DireccionWeb(d);
}

bool DireccionVisorValida(const QString& direccion) {
    // An empty address is accepted, so the viewer can be started without naming a computer.
    if (direccion.isEmpty()) return true;
    // An IPv6 address: hexadecimal groups and colons (an IPv4 tail allowed).
    static const QRegularExpression ipv6(QStringLiteral("^(?=.*:)[0-9A-Fa-f:.]{2,45}$"));
    // A test of form, not a full parse: "::1" passes because it has a colon and allowed
    // characters. "fe80" has no colon, fails here and is then judged as a host name, which it
    // satisfies.
    if (ipv6.match(direccion).hasMatch()) return true;
    // An IPv4 address or a host name: labels of letters, digits and hyphens, never starting
    // with a hyphen.
    static const QRegularExpression nombre(
        QStringLiteral("^(?=.{1,253}$)[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?(?:\\.[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?)*$"));
    // Each label has 1 to 63 characters (1 + 61 + 1) and the whole name at most 253. "caja-01"
    // passes; "-caja", "caja-" and "caja 01" do not. Refusing a leading hyphen also keeps the text
    // from looking like a command option to the viewer.
    return nombre.match(direccion).hasMatch();
}

// The order is positional, with the address in first and third place. As a list, each entry
// reaches the viewer as a separate argument, without quoting.
QStringList ArgumentosVisor(const QString& direccion) { return {direccion, ClaveVisorRemoto(), direccion}; }

// Builds a fixed sample message for the mail test. The pieces are collected in one TsrCadenas
// object, and the result of the last call is the complete body, so the closing tags must stay
// last.
QString CuerpoPruebaCorreo() {
    TsrCadenas c;
    const QString color = QStringLiteral("#92B6DA");
    c.CadenaLarga(QStringLiteral("<html><body bgcolor=\"#FFFFFF\">"), false);
    c.CadenaLarga(QStringLiteral("<p><font face=\"Verdana\" size=\"6\" color=\"") + color +
                  QStringLiteral("\">Prueba de correo TelvarSQL</font></p>"));
    c.CadenaLarga(QStringLiteral("<hr>"));
    c.CadenaLarga(QStringLiteral("<p>Cliente:  Medio de Pago: </p>"));
    c.CadenaLarga(QStringLiteral("<hr>"));
    c.CadenaLarga(QStringLiteral("<table width=\"100%\">"));
    c.CadenaLarga(QStringLiteral("<tr bgcolor=\"") + color + QStringLiteral("\"><th>Descripcion</th><th>Cant</th><th>UndEmp</th></tr>"));
    c.CadenaLarga(QStringLiteral("<tr><td>RELOJ CON ALARMA  </td><td>360</td><td>180</td></tr>"));
    c.CadenaLarga(QStringLiteral("</table>"));
    // The user name is the one variable text in the body. It is escaped so that a name with & or <
    // is shown as written and does not break the HTML.
    c.CadenaLarga(QStringLiteral("<p><font color=\"") + color + QStringLiteral("\">Usuario: ") +
                  Sesion().nombreUsuario.toHtmlEscaped() + QStringLiteral("</font></p>"));
    c.CadenaLarga(QStringLiteral("<meta http-equiv=\"Pragma\" content=\"no-cache\">"));
    return c.CadenaLarga(QStringLiteral("</body></html>"));
}

// The position in the list is the index of the "MNUCambiarSkin" item, so this order must follow
// the rows of kMenus. File names do not always match the captions: index 5 is "Metalic" in the
// menu and "metallic.skn" here.
QString ArchivoPiel(int indice) {
    static const char* const archivos[] = {"B-Studio.skn", "galaxy.skn", "green.skn",     "Mac.skn",    "Media.skn",
                                           "metallic.skn", "Paper.skn",  "TopSecret.skn", "Web-II.skn", "Zhelezo.skn"};
    // Any index outside 0 to 9 gives an empty name and does not read past the array.
    if (indice < 0 || indice > 9) return QString();
    return QString::fromLatin1(archivos[indice]);
}

// Only registers functions in manejadores_; nothing is connected here. conectarMenus calls it just
// before its connecting loop.
void Principal::conectarSoporte() {
    auto en = [this](const QString& nombre, std::function<void()> fn) { manejadores_.insert(nombre, std::move(fn)); };

    en(QStringLiteral("mnuPrecios"), [] { ConsultarPrecios(); });

    en(QStringLiteral("mnuRTF"), [] {
        abrirEditorTextos(QStringLiteral("Variables de Entorno"), QStringLiteral("SELECT * FROM configuracion"),
                          QStringLiteral("Opcion"), QStringLiteral("datos"));
    });
    en(QStringLiteral("MnuVistas"), [] {
        abrirEditorTextos(QStringLiteral("Vistas"), QStringLiteral("SELECT * FROM vistas32 ORDER BY ID"), QStringLiteral("ID"),
                          QStringLiteral("vista"));
    });
    // One function serves both report items, "MnuRpts" and "MnuReportes". The table name is read
    // from the session at the click, so it follows the session in use then.
    auto reportes = [] {
        abrirEditorTextos(QStringLiteral("Reportes"),
                          QStringLiteral("SELECT * FROM ") + dbaccess::TsrADO::Nombre(Sesion().tablaReportes) +
                              QStringLiteral(" ORDER BY ID"),
                          QStringLiteral("ID"), QStringLiteral("rpt"));
    };
    en(QStringLiteral("MnuRpts"), reportes);
    en(QStringLiteral("MnuReportes"), reportes);
    en(QStringLiteral("MnuForms"), [this] {
        // The definition comes from the window that is active at the click. Without one there is
        // no form code to search for, so the handler ends before any query.
        const appdef::cFormulario* cfg = definicionActiva(mdi_);
        if (!cfg) {
            Ask::msgBox(QStringLiteral("No hay un formulario activo"), vbOKOnly);
            return;
        }
        QString codigo = cfg->CodForm;
        // Forms that differ by company type are stored under a code with a suffix: CodForm "P1220"
        // with type 2 is looked up as "P1220-2". Without the flag it is looked up as "P1220".
        if (cfg->DistinguirTE) codigo += u'-' + QString::number(Sesion().numTipoEmpresa);
        abrirEditorTextos(QStringLiteral("Formularios"),
                          QStringLiteral("SELECT * FROM ") + dbaccess::TsrADO::Nombre(Sesion().tablaForms) +
                              QStringLiteral(" WHERE CodForm = ") + dbaccess::TsrADO::Literal(codigo),
                          QStringLiteral("ID"), QStringLiteral("form"));
    });

    en(QStringLiteral("mnuVNC"), [] {
        // Whatever happens here is told; the program goes on.
        try {
            const QString direccion = Ask::inputBox(QStringLiteral("Digite Direccion IP")).trimmed();
            // Checked before the viewer is started, so a mistyped address is reported here. An
            // empty answer passes and starts the viewer with empty addresses.
            if (!DireccionVisorValida(direccion)) {
                Ask::msgBox(QStringLiteral("La dirección << %1 >> no es una dirección IP ni un nombre de equipo válido")
                                .arg(direccion),
                            vbExclamation);
                return;
            }
            // The viewer runs as a separate process: this program does not wait for it, and
            // closing the program does not close it. Its working folder is the program folder.
            QProcess::startDetached(ProgramFolder::filePath(QStringLiteral("\\visor.exe")), ArgumentosVisor(direccion),
                                    ProgramFolder::path());
        } catch (const VbError& e) {
            Ask::msgBox(QStringLiteral("En conectar con el visor: ") + e.description(), vbOKOnly);
        }
    });

    en(QStringLiteral("mnuSolitarAyuda"), [] {
        // Both a missing setting and one that is not a web address end up empty here and get the
        // same message.
        const QString direccion = DireccionWeb(DireccionSolicitudAyuda());
        if (direccion.isEmpty()) {
            Ask::msgBox(QStringLiteral("No se ha configurado la dirección para enviar solicitudes de soporte"), vbInformation,
                        GeneralPRG::TituloPrograma());
            return;
        }
        telvar::Cifrar::AbrirArchivo(direccion);
    });

    en(QStringLiteral("mnuInternet(1)"), [] {
        // SitioWeb has already completed and checked the address, so the empty test is enough
        // before opening it.
        const QString sitio = SitioWeb();
        if (sitio.isEmpty()) {
            Ask::msgBox(QStringLiteral("No se ha configurado la dirección del sitio web (Soporte, Direccion)"), vbInformation,
                        GeneralPRG::TituloPrograma());
            return;
        }
        telvar::Cifrar::AbrirArchivo(sitio);
    });

    en(QStringLiteral("mnuPruebaForm"), [this] {
        TsrParametros prms;
        for (const char* n : {"Para", "Asunto", "Mensaje"}) prms.Add(QString::fromLatin1(n), QStringLiteral("TEXTO"));
        // The dialog fills the values into prms itself; when it returns false nothing is sent.
        if (!DialogoParametros(prms)) return;
        FrmMenu* menu = ventanaMenu(mdi_);
        if (!menu) {
            Ask::msgBox(MensajeNoDisponible(QStringLiteral("FrmMenu")), vbInformation, GeneralPRG::TituloPrograma());
            return;
        }
        // The recipient and the subject come from the dialog, the body from CuerpoPruebaCorreo.
        menu->EnviarMail(prms.Item(QStringLiteral("Para")).Valor().toText(), prms.Item(QStringLiteral("Asunto")).Valor().toText(),
                         CuerpoPruebaCorreo(), QString());
    });

    en(QStringLiteral("mnuImpresoras"), [] {
        scripts::Tablas tablas;
        // The definition reader is assigned before Add is called, since Add is given just the
        // table name.
        tablas.CnADO = scripts::LectorDefinicion(SesionED());
        const QString nombre = Ask::inputBox(QStringLiteral("Digite nombre de tabla")).trimmed();
        if (nombre.isEmpty()) return;
        scripts::TablaPtr t = tablas.Add(nombre);
        // A null result means there is no table object to edit, so the check ends here.
        if (!t) return;
        // A dry run of the table object: the edit starts from an empty row map and is cancelled at
        // once, with no save call between them.
        t->Editar(scripts::FilaMapa());
        t->Cancelar();
    });

    en(QStringLiteral("mnuExportarRecurso"), [] {
        const QString titulo = QStringLiteral("Exportar Recurso...");
        if (Ask::inputBox(QStringLiteral("Digite el tipo de Recurso"), titulo).trimmed().isEmpty()) return;
        if (Ask::inputBox(QStringLiteral("Digite el Nombre del Recurso"), titulo).trimmed().isEmpty()) return;
        telvar::Cifrar::AbrirArchivo(ProgramFolder::path() + QStringLiteral("/AR"));
    });

    en(QStringLiteral("mnuDocumentador"), [] {
        const QString respuesta = Ask::inputBox(QStringLiteral("Digite 1: para guardar o  2: para Cargar"), QString(),
                                                QStringLiteral("1")).trimmed();
        bool numero = false;
        const int opcion = respuesta.toInt(&numero);
        // An answer that is not a whole number, including an empty one, ends the command. After
        // this, 1 saves and any other number takes the loading path.
        if (!numero) return;
        const QString carpeta = ProgramFolder::path() + QStringLiteral("/tmp");
        const QString archivo = carpeta + QStringLiteral("/documentador.xml");
        if (opcion == 1) {
            // mkpath also succeeds when the folder already exists, so no separate check is needed.
            QDir().mkpath(carpeta);
            // The previous file is removed before the new export is written; when there is none,
            // remove just returns false.
            QFile::remove(archivo);
            SesionED().GuardarConsulta(QStringLiteral("SELECT * FROM documentador ORDER BY Orden;"), archivo, true);
            return;
        }
        // Nothing to load until the save option has written the file once.
        if (!QFile::exists(archivo)) return;
        auto rs = ado::Recordset::create();
        rs->Open(archivo);
        // The count is tested first because MoveFirst on a recordset without rows is an error in
        // ADO.
        if (rs->RecordCount() > 0)
            for (rs->MoveFirst(); !rs->isEOF(); rs->MoveNext()) {
            }
        rs->Close();
    });

    // The limit matches the ten skin rows of kMenus and the ten names in ArchivoPiel; the three
    // must change together. The index is captured by value, since the loop has long ended when the
    // click comes.
    for (int i = 0; i < 10; ++i) {
        en(QStringLiteral("MNUCambiarSkin(%1)").arg(i), [i] {
            TsrSistemaArchivos::ExisteArchivo(ProgramFolder::path() + QStringLiteral("/Skins/") + ArchivoPiel(i),
                                              QStringLiteral("FILE"));
        });
    }
}

} // namespace telvar::shell
