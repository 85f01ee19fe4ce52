// The menu window's module bar and panels (built from the view "12RsMenu" at each sign-in) and
// the dispatch of a clicked item to its window or report.
#include "FrmMenu.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QHash>

#include "Ask.h"
#include "ClassFactory.h"
#include "DespachoMenu.h"
#include "EntornoTsrADO.h"
#include "FileSystem.h"
#include "GeneralPRG.h"
#include "ModulosCfg.h"
#include "Principal.h"
#include "ProgramFolder.h"
#include "Recordset.h"
#include "SesionPrg.h"
#include "StepRunner.h"
#include "TsrADO.h"
#include "TsrTwips.h"
#include "TsrVistas.h"
#include "VbError.h"
#include "VentanasNombre.h"
#include "cAplicacion.h"
#include "cModulo.h"

namespace telvar::shell {

namespace {

int tw(int pixels) { return TsrTwips::toTwips(pixels); }

// The hook lives in a function-local static, built at its first use, so it can be installed while
// other static objects are still being constructed.
FrmMenu::ReporteMenu& Reporte() {
    static FrmMenu::ReporteMenu r;
    return r;
}

// Writes to panel 1 of the status bar. A VbError from it is swallowed, so that a notice with
// nowhere to go does not interrupt the opening of an item.
void Estado(const QString& texto) {
    try {
        GeneralPRG::MensajeEstado(texto, 1);
    } catch (const VbError&) {
    }
}

QString MensajeAperturaCancelada(const QString& titulo) {
    return QStringLiteral("No se abrió << ") + titulo + QStringLiteral(" >>: no se eligió ningún valor de la lista");
}

// The icons folder read once per build: file names in lower case to their paths, so that an
// item's icon is found in any letter case without a directory walk per item.
class Iconos {
public:
    // The keys are lower-cased names, so of two files that differ only in letter case the one
    // listed later wins.
    explicit Iconos(const QString& carpeta) {
        const QDir dir(FileSystem::resolveCase(carpeta));
        for (const QString& f : dir.entryList(QDir::Files)) archivos_.insert(f.toLower(), dir.filePath(f));
    }
    // "<CodForm>.ico", else "<CodForm>.png", else "DEFAULT".
    QString De(const QString& codForm) const {
        if (codForm.isEmpty()) return QStringLiteral("DEFAULT");
        const QString base = codForm.toLower();
        // The .ico is tried before the .png: for the code "FrmX" the keys looked up are "frmx.ico"
        // and then "frmx.png".
        for (const char* ext : {".ico", ".png"})
            if (const auto it = archivos_.constFind(base + QLatin1String(ext)); it != archivos_.cend()) return *it;
        return QStringLiteral("DEFAULT");
    }

private:
    QHash<QString, QString> archivos_;
};

}  // namespace

void FrmMenu::InstalarReporteMenu(ReporteMenu r) { Reporte() = std::move(r); }
const FrmMenu::ReporteMenu& FrmMenu::ReporteMenuInstalado() { return Reporte(); }

// Builds one panel for each module in which the user can see something. The bar's options and
// modulos_ grow together, so the bar's option k belongs to modulos_[k - 1]; Barra_Click relies on
// that pairing.
void FrmMenu::CrearMenu() {
    SesionPrg& s = Sesion();
    dataforms::TsrVistas& vistas = dataforms::VistasAPP();
    vistas.setEntornoDatos(fmED_.get());
    dataforms::TsrVistaPtr v = vistas.IdSql(QStringLiteral("12RsMenu"), QStringLiteral("VISTA"));
    if (!v) throw VbError(91, QStringLiteral("Object variable or With block variable not set"));
    v->setParametro(QStringLiteral("Usuario = ") + s.usuario);
    v->setParametro(QStringLiteral("TipoEmpresa = ") + QString::number(s.numTipoEmpresa));
    ado::RecordsetPtr rs;
    // A view that generates no SQL and a query that returns no recordset both leave rs null and
    // end in the same message, before the old panels are touched.
    if (vistas.GenerarSQL(v)) rs = fmED_->OpenRS(v->StrSQL, ado::adLockOptimistic, ado::adOpenDynamic, false, true);
    if (!rs) {
        Ask::msgBox(QStringLiteral("hay un error en la configuracion del Menu principal"));
        return;
    }
    rs->setFilter(QString());
    if (s.objAplicacion) s.objAplicacion->setFormsRS(rs);
    if (!rs->isEOF()) rs->MoveFirst();

    // Nothing of an earlier sign-in stays.
    while (modulos_.size() > 1) delete modulos_.takeLast();
    // Panel 1 is emptied and never deleted, because element 1 must exist at all times; the later
    // ones were deleted from the end of the list just above.
    ModuloN(1)->Descargar();
    Barra->Descargar();
    Barra->ActivarTAB(2);

    if (rs->RecordCount() == 0) {
        Ask::msgBox(QStringLiteral("Este usuario no tiene ningún privilegio asignado"));
    } else {
        // The rows of menu with a two-character IdItem are the modules themselves. ROUND turns the
        // text into a number, so "05" becomes 5 and the filter below reads Modulo = '5'.
        auto mods = fmED_->OpenRS(QStringLiteral("SELECT ROUND(LEFT(r.IdItem, 2)) Modulo, r.Titulo FROM menu r "
                                                 "WHERE LENGTH(IdItem) = 2 ORDER BY IdItem"),
                                  ado::adLockReadOnly, ado::adOpenStatic, false, true);
        if (!mods || mods->RecordCount() == 0) return;
        CountM = 0;
        const QString iconos = ProgramFolder::path() + QStringLiteral("/Iconos");
        const Iconos icono(iconos);
        for (; !mods->isEOF(); mods->MoveNext()) {
            const QString modulo = mods->Fields()[0].Value().toText();
            const QString titulo = mods->Fields()[1].Value().toText();
            const QString filtro = QStringLiteral("Modulo = '") + modulo + QStringLiteral("' AND Ver = -1 ");
            // The filters go on clones because rs itself was handed to the application object
            // above and has to keep its rows unfiltered.
            ado::RecordsetPtr vis = rs->Clone();
            vis->setFilter(filtro);
            // A skipped module does not advance CountM, so the panels are numbered without gaps:
            // if only modules 1 and 3 have visible rows, they become panels 1 and 2.
            if (vis->RecordCount() == 0) continue;
            ado::RecordsetPtr propios = vis->Clone();
            propios->setFilter(filtro + QStringLiteral("AND Replica = 0"));
            // Rows with another Replica value do not justify a panel by themselves, but they are
            // shown once the module has at least one visible row with Replica 0, since the item
            // loop walks vis and not propios.
            if (propios->RecordCount() == 0) continue;

            ++CountM;
            cModulo* panel = nullptr;
            if (CountM == 1) {
                panel = ModuloN(1);
            } else {
                // Panels from the second on are made anew at each sign-in, so their click is
                // connected here; Qt drops the connection when the next CrearMenu deletes the
                // panel.
                panel = new cModulo(Fondo);
                panel->setObjectName(QStringLiteral("ModuloN(%1)").arg(CountM));
                connect(panel, &cModulo::Click, this, [this](int, const cOpcion& o) { ModuloN_Click(o); });
                modulos_ << panel;
            }
            panel->setTipo(QStringLiteral("MODULO"));
            panel->setImageDefault(ImgDef);
            panel->setFolderImg(iconos);
            panel->setVisible(false);
            panel->ActivarTAB(2);
            // The module number goes in as the option's id, and Barra_Click turns it back into a
            // two-digit code.
            Barra->Add(titulo, QString(), modulo);
            panel->setTitulo(titulo);

            for (vis->MoveFirst(); !vis->isEOF(); vis->MoveNext()) {
                ado::Fields f = vis->Fields();
                const Variant tituloItem = f[QStringLiteral("Titulo")].Value();
                if (tituloItem.isNull() || tituloItem.toText().isEmpty()) continue;
                const QString sub = f[QStringLiteral("SubModulo")].Value().toText();
                // A one-character SubModulo is the tab number: "3" goes to tab 3. Empty or longer
                // text goes to tab 2, the one activated above, and a single character that is not
                // a digit gives 0.
                const int tab = sub.size() == 1 ? sub.toInt() : 2;
                // Only the exact text "RPT" makes a report; any other Tipo is opened as a window
                // by Despachar.
                const bool rpt = f[QStringLiteral("Tipo")].Value().toText() == QLatin1String("RPT");
                panel->Add(tituloItem.toText(), f[QStringLiteral("informacion")].Value().toText(),
                           f[QStringLiteral("IdItem")].Value().toText(),
                           icono.De(f[QStringLiteral("CodForm")].Value().toText()), QPixmap(), tab,
                           rpt ? TsrReporte : TsrFormulario, f[QStringLiteral("NombreRpt")].Value().toText());
            }
        }
        if (CountM > 0) {
            Barra->move(Fondo->contentsRect().topLeft());
            Barra->Mostrar();
            Barra->EnviarClick(1);
            Resize();
            // The bar is raised last, because showing a module raises its panel.
            Barra->raise();
        }
    }
    LookConSesion();
}

// IndexOP counts from 1; a value outside the list is ignored. The chosen panel is laid out under
// the bar, its options are cached, and the other panels are hidden.
void FrmMenu::Barra_Click(int IndexOP, const cOpcion& Opcion) {
    if (IndexOP < 1 || IndexOP > modulos_.size()) return;
    cModulo* panel = modulos_[IndexOP - 1];
    const int top = tw(Barra->height()) + 60;
    // Sums are in twips, with a gap of 60 under the bar. With Fondo 9000 high and a bar 600 high
    // at y = 0, top is 660 and alto 8340. When no height is left, the panel keeps its old
    // geometry.
    const int alto = tw(Fondo->height()) - tw(Barra->y()) - tw(Barra->height()) - 60;
    if (alto > 0) panel->setGeometry(TsrTwips::toPixels(0, top, tw(Fondo->width()) - 120, alto));
    panel->Mostrar();
    // The module's options are read once per session; the call also checks the connection.
    try {
        // The key is the module number padded to two digits plus its caption: id 3 with caption
        // "Ventas" gives "03Ventas". Outside debug mode a VbError here is dropped and the panel is
        // still shown.
        ModulosCfgGlobal().CfgMod(QStringLiteral("%1").arg(Opcion.ID.toInt(), 2, 10, QLatin1Char('0')) + Opcion.Caption);
    } catch (const VbError&) {
        if (Sesion().modoDepuracion) throw;
    }
    panel->raise();
    for (int k = 1; k <= modulos_.size(); ++k) modulos_[k - 1]->setVisible(k == IndexOP);
}

void FrmMenu::ModuloN_Click(const cOpcion& Opcion) { Despachar(Opcion); }

// Opens the clicked item in stages: AddForm loads its definition, then a form becomes a window,
// while a report gets its data and goes to the installed hook. A stage that fails or cancels ends
// the method.
void FrmMenu::Despachar(const cOpcion& Opcion) {
    appdef::cAplicacion* app = nullptr;
    QString formPrg, codigo;
    bool seguir = true;
    StepRunner trap(Sesion().modoDepuracion);
    trap.setMessagePrefix(QStringLiteral("Ocurrio el error "));
    // Returns false when the trap caught an error and also when the body cleared seguir. The
    // second test of seguir is needed because a cancelled pick ends its step without any error.
    auto paso = [&](const char* nombre, const std::function<void()>& cuerpo) {
        return seguir && trap.step(QString::fromLatin1(nombre), cuerpo) && seguir;
    };
    if (!paso("AddForm", [&] {
            app = Sesion().objAplicacion;
            if (!app) throw VbError(91, QStringLiteral("Object variable or With block variable not set"));
            app->setEntornoDatos(std::make_shared<appdef::EntornoTsrADO>(*fmED_));
            QString id = Opcion.ID;
            app->AddForm(id, formPrg, codigo);
            if (!app->FormLoad && app->AperturaCancelada) {
                // The user backed out of the pick the window needs first: nothing failed.
                app->RemoveForm(codigo);
                Estado(MensajeAperturaCancelada(Opcion.Caption));
                seguir = false;
            } else if (!app->FormLoad) {
                app->RemoveForm(codigo);
                Estado(QStringLiteral("No se cargo el Formulario << ") + codigo +
                       QStringLiteral(" >>, cierre el programa y abralo de nuevo, Si el problema persiste Consulte a "
                                      "Soporte Tecnico\""));
                seguir = false;
            }
        }))
        return;
    // Kept in a local because FormLoad belongs to the shared application object, and the
    // processEvents call below can let another click load a different form.
    const appdef::cFormularioPtr f = app->FormLoad;

    if (Opcion.Tipo == TsrFormulario) {
        std::unique_ptr<QWidget> ventana;
        if (!paso("FormPrg", [&] {
                // The class name given by AddForm has priority over the one in the form's
                // definition. When both are empty, the message names the form and where it was
                // defined, and the form is removed again.
                if (formPrg.isEmpty()) formPrg = f->FormPrg;
                if (formPrg.isEmpty()) {
                    Ask::msgBox(QStringLiteral("No se ha definido la variable FormPrg para este formulario [") + f->CodForm +
                                    (f->DistinguirTE ? QStringLiteral("-") + QString::number(Sesion().numTipoEmpresa) : QString()) +
                                    QStringLiteral("] (Definido en: ") +
                                    (f->Origen == appdef::CfgBD ? QStringLiteral("BD") : QStringLiteral("RES")) + QLatin1Char(')'),
                                vbInformation, QStringLiteral("Consulte a Soporte Tecnico..."));
                    try {
                        app->RemoveForm(codigo);
                    } catch (const std::exception&) {
                    }
                    seguir = false;
                    return;
                }
                // A replaced class is translated to the window class that serves it, chosen by
                // whether the main section has a sub-section and by its main table; the opening
                // mode then goes back to normal.
                if (DespachoMenu::EsReemplazado(formPrg)) {
                    formPrg = DespachoMenu::ClaseVentana(formPrg, f->SeccionM().TieneSub, f->SeccionM().TablaPri);
                    f->ModoApertura = appdef::AperturaNormal;
                }
            }))
            return;
        // An unregistered class ends here with error 429, in the trap.
        if (!paso("Crear", [&] { ventana = ClassFactory::create<QWidget>(formPrg); }) || !ventana) return;
        // A window can mark itself cancelled while it is being built. Returning here destroys it
        // through the unique_ptr, before it was ever shown.
        if (ventana->property("Cancelado").toBool()) return;
        // Ownership passes from the unique_ptr to Qt, and from here on closing the window deletes
        // it.
        QWidget* w = ventana.release();
        w->setAttribute(Qt::WA_DeleteOnClose);
        if (Principal* p = Principal::Instancia()) p->MostrarHija(w);
        else w->show();
        return;
    }

    ado::RecordsetPtr datos;
    if (!paso("Datos", [&] {
            appdef::cSeccion& m = f->SeccionM();
            const QString sql = DespachoMenu::SqlReporte(*fmED_, m.SepPar, m.SQL, f->FiltroWhere, f->CampoWhere, f->ValorWhere);
            // An empty statement leaves datos null, which tells the hook that the report opens its
            // own data.
            if (!sql.isEmpty()) datos = fmED_->OpenRS(sql, ado::adLockReadOnly, ado::adOpenStatic, false, true);
        }))
        return;
    // Lets pending events, repaints among them, run before the report takes over the thread.
    QCoreApplication::processEvents();
    paso("Reporte", [&] {
        // The hook is an empty std::function until one is installed, and calling it empty would
        // throw.
        if (Reporte()) Reporte()(Opcion.NombreRpt, datos);
        else Ask::msgBox(MensajeNoDisponible(Opcion.NombreRpt), vbInformation, GeneralPRG::TituloPrograma());
    });
}

// Opens a window without the step trap of Despachar, so errors from AddForm or from the class
// factory reach the caller. A bad index, a null button or a missing application object returns
// silently.
void FrmMenu::CmdItemMenu(int idx, const QList<QAbstractButton*>& cmd, const QList<QLabel*>&) {
    if (idx < 0 || idx >= cmd.size() || !cmd[idx]) return;
    appdef::cAplicacion* app = Sesion().objAplicacion;
    if (!app) return;
    QString id = cmd[idx]->property("Tag").toString(), formPrg, codigo;
    app->AddForm(id, formPrg, codigo);
    if (!app->FormLoad) {
        if (app->AperturaCancelada) Estado(MensajeAperturaCancelada(cmd[idx]->text()));
        return;
    }
    auto ventana = ClassFactory::create<QWidget>(formPrg);
    if (ventana->property("Cancelado").toBool()) return;
    QWidget* w = ventana.release();
    w->setAttribute(Qt::WA_DeleteOnClose);
    if (Principal* p = Principal::Instancia()) p->MostrarHija(w);
    else w->show();
}

}  // namespace telvar::shell
