#pragma once
// Fixture for the tests that walk the program as a user does: the program's windows registered as
// at start-up, a main window with its menu window, and the session loaded for Admin (or another
// starter user a suite names in its constructor) on the starter company as the sign-in loads it
// (program date 2026-03-10).
//   class MyTest : public telvar::test::AdminSessionSuite<MyTest> {};
#include <gtest/gtest.h>

#include <QApplication>
#include <QDate>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <memory>

#include "BarraEstado.h"
#include "CargaSesion.h"
#include "CompanyDbSuite.h"
#include "EntornoTsrADO.h"
#include "FrmMenu.h"
#include "GeneralPRG.h"
#include "InstalarPrograma.h"
#include "Principal.h"
#include "ProgramFolder.h"
#include "ScriptedAnswers.h"
#include "SesionPrg.h"
#include "TsrADO.h"
#include "TsrFechaSesion.h"
#include "TsrParametros.h"
#include "TsrSistemaArchivos.h"
#include "VbDate.h"
#include "VersionApp.h"
#include "cAplicacion.h"
#include "cModulo.h"

namespace telvar::test {

template <class Derived>
class AdminSessionSuite : public CompanyDbSuite<Derived> {
protected:
    static void SetUpTestSuite() {
        CompanyDbSuite<Derived>::SetUpTestSuite();
        folder_ = std::make_unique<QTemporaryDir>();
        ProgramFolder::setPath(folder_->path());
        TsrSistemaArchivos::setRutaApp(folder_->path());
        // What the main window's load takes from the version text.
        shell::CargarVersionApp();
        Sesion().tablaForms = shell::VersionApp().TablaForms;
        Sesion().tablaReportes = shell::VersionApp().TablaReportes;
        Sesion().tablaVistas = shell::VersionApp().TablaVistas;
        static const bool installed = [] {
            app::InstalarVentanasPrograma();
            return true;
        }();
        (void)installed;
        // A form that asks for its parameters gets them as they stand, as a user pressing OK.
        Sesion().dialogoParametros = [](TsrParametros&) { return true; };
    }
    static void TearDownTestSuite() {
        CompanyDbSuite<Derived>::TearDownTestSuite();
        folder_.reset();
    }

    void SetUp() override {
        CompanyDbSuite<Derived>::SetUp();
        if (::testing::Test::IsSkipped() || ::testing::Test::HasFatalFailure()) return;
        principal = std::make_unique<shell::Principal>();
        principal->NuevaAplicacion();
        principal->resize(1280, 900);
        menu = new shell::FrmMenu;
        principal->MostrarHija(menu);
        GeneralPRG::RegistrarBarraEstado(principal->Barra());

        // What the sign-in leaves for Admin on the starter company, step by step.
        SesionPrg& s = Sesion();
        s.modoDepuracion = false;
        s.usuario = usuarioSesion;
        s.nivelUsuario = nivelSesion;
        const auto srv = serverInfo();
        ado::ConnectionPtr cn;
        ASSERT_TRUE(menu->fmED().AbrirCN(cn, dbaccess::MYSQL50, srv.host, this->db().name(), srv.user, srv.password,
                                         QString::number(srv.port)));
        s.fmED = &menu->fmED();
        s.objAplicacion->setEntornoDatos(std::make_shared<appdef::EntornoTsrADO>(menu->fmED()));
        auto p = s.objAplicacion->ParametrosAPP();
        for (const char* texto : {"MesAbierto", "NombrePuesto", "IdUsuario", "NombreUsuario", "ClaveUsuario", "ServerIP"})
            p->Add(QString::fromLatin1(texto), QStringLiteral("Texto"));
        for (const char* numero : {"CentroCostos", "Puesto", "Sucursal"})
            p->Add(QString::fromLatin1(numero), QStringLiteral("Numero"));
        const QDate today(2026, 3, 10);
        s.anioFiscal = QStringLiteral("2026");
        s.fechaProg = VbDate::fromQDate(today);
        ASSERT_TRUE(shell::CargarParametros()) << answers().report().toStdString();
        menu->FS().setED(&menu->fmED());
        menu->FS().FechaSesion(QString(), s.fechaProg);
        ASSERT_TRUE(menu->RevisarEsquema());
        s.mesACT = today.toString(QStringLiteral("yyMM"));
        menu->CrearMenu();
        ASSERT_GT(menu->CountM, 0);
    }
    void TearDown() override {
        // The menu window goes with the main window: closing it as the last window would end
        // the program's event loop, and every later dialog of the process would return at once.
        if (principal) closeWindows();
        principal.reset();
        GeneralPRG::RegistrarBarraEstado(nullptr);
        Sesion().fmED = nullptr;
        Sesion().usuario.clear();
    }

    // The windows open besides the menu window, by title.
    QStringList windows() const {
        QStringList l;
        for (QMdiSubWindow* sub : principal->AreaMDI()->subWindowList())
            if (sub->widget() && sub->widget() != menu) l << sub->widget()->windowTitle();
        return l;
    }
    void closeWindows() {
        for (QMdiSubWindow* sub : principal->AreaMDI()->subWindowList())
            if (sub->widget() != menu) sub->close();
        QApplication::processEvents();
    }
    // A click on the menu item of that caption; the window it opened.
    QWidget* openMenuItem(const QString& caption) {
        for (int k = 1; k <= menu->CountM; ++k) {
            shell::cModulo* panel = menu->ModuloN(k);
            for (int i = 1; i <= panel->Count(); ++i) {
                const shell::cOpcion o = panel->Opcion(i);
                if (o.Caption != caption) continue;
                menu->ModuloN_Click(o);
                const auto subs = principal->AreaMDI()->subWindowList();
                return subs.isEmpty() ? nullptr : subs.last()->widget();
            }
        }
        ADD_FAILURE() << "no menu item " << caption.toStdString();
        return nullptr;
    }
    inline static std::unique_ptr<QTemporaryDir> folder_;
    // The starter user signed in, with the level the sign-in reads for it.
    QString usuarioSesion = QStringLiteral("Admin");
    int nivelSesion = 5;
    std::unique_ptr<shell::Principal> principal;
    shell::FrmMenu* menu = nullptr;
};

}  // namespace telvar::test
