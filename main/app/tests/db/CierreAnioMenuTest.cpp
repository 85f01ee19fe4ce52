// The year closing and the single-file dump as the administrator runs them from the main
// window's menus on the starter company.
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include "AdminSessionSuite.h"
#include "DropDatabase.h"
#include "FrmBackUP.h"
#include "GeneralPRGPermisos.h"
#include "Seguridad.h"
#include "SesionPrg.h"
#include "TsrParametros.h"

using namespace telvar;
using telvar::test::answers;

namespace {

class CierreAnioMenu : public telvar::test::AdminSessionSuite<CierreAnioMenu> {
protected:
    void TearDown() override {
        if (db_) telvar::test::dropDatabase(db().raw(), db().name() + "_2027");
        security::InstalarSeguridad();
        AdminSessionSuite::TearDown();
    }
};

TEST_F(CierreAnioMenu, CerrarAnioCreatesTheNewYearWithTheChosenSteps) {
    QAction* item = principal->Menu("mnuEstructura");
    ASSERT_TRUE(item);
    EXPECT_EQ(item->text(), QString::fromUtf8("Cerrar Año"));
    const auto srv = telvar::test::serverInfo();
    Sesion().cuentaServidor = srv.user;
    Sesion().claveServidor = srv.password;
    QString codigo, accion;
    QStringList pedidos;
    GeneralPRG::InstalarAutorizar([&](const QString& c, const QString&, int, const QString&, QString& a, QString&,
                                      const QString&, QString& usuario, TsrParametros* p, ado::RecordsetPtr*) {
        codigo = c;
        accion = a;
        for (int i = 1; p && i <= p->Count(); ++i) pedidos << p->Item(i).Nombre();
        // The supervisor names the new year in capitals and picks the structure and the data.
        p->Item("BD_Destino").setValor(Variant(db().name().toUpper() + "_2027"));
        p->Item("Crear_Estructura").setValor(Variant(true));
        p->Item("Exportar_Datos").setValor(Variant(true));
        usuario = "Admin";
        return true;
    });
    answers().answerMessage(vbOK).text("La base de datos se ha Creado Correctamente");
    answers().answerMessage(vbOK).text("Proceso Terminado");
    item->trigger();
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(codigo, "12_900");
    EXPECT_EQ(accion, "FORZARAUT");
    EXPECT_EQ(pedidos, (QStringList{"IP_Origen", "IP_Destino", "BD_Destino", "Crear_Estructura", "Exportar_Datos",
                                    "SaldosInventario", "SaldosContabilidad", "SaldosCartera"}));
    const QString nueva = "`" + db().name() + "_2027`.";
    EXPECT_EQ(db().raw().scalar("SELECT COUNT(*) FROM " + nueva + "productos"), db().raw().scalar("SELECT COUNT(*) FROM productos"));
    EXPECT_EQ(db().raw().scalar("SELECT IdPeriodo FROM " + nueva + "periodos"), "2701");
}

TEST_F(CierreAnioMenu, EventosWritesTheDumpIntoTheProgramFolder) {
    QAction* item = principal->Menu("mnuEventos");
    ASSERT_TRUE(item);
    const QStringList antes = QDir(ProgramFolder::path()).entryList({"BackUP_*.sql"});
    item->trigger();
    const QStringList despues = QDir(ProgramFolder::path()).entryList({"BackUP_*.sql"});
    ASSERT_EQ(despues.size(), antes.size() + 1);
    QFile f(QDir(ProgramFolder::path()).filePath(despues.last()));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString texto = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(texto.contains("# Base datos: " + db().name() + "\r\n"));
    EXPECT_TRUE(texto.contains("INSERT INTO `productos` VALUES "));
    f.remove();
}

TEST_F(CierreAnioMenu, RestoreOpensTheBackupWindowOnItsRestoreTab) {
    QAction* item = principal->Menu("mnuRestore");
    ASSERT_TRUE(item);
    bool visto = false;
    QTimer buscar;
    buscar.setInterval(10);
    QObject::connect(&buscar, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* v = qobject_cast<dbaccess::FrmBackUP*>(w);
            if (!v || !v->isVisible()) continue;
            visto = v->Fichas->isTabEnabled(1) && !v->Fichas->isTabVisible(0) && v->Fichas->currentIndex() == 1 &&
                    v->ED() == &SesionED();
            v->ChameleonBtn1->click();
            buscar.stop();
        }
    });
    buscar.start();
    item->trigger();
    buscar.stop();
    EXPECT_TRUE(visto);
}

}  // namespace
