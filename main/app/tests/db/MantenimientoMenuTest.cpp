// The maintenance tools as the administrator reaches them from the main window's menus on the
// starter company: each item runs its own tool, never the "not available" box.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenuBar>
#include <QTemporaryDir>

#include "AdminSessionSuite.h"
#include "GeneralPRGPermisos.h"
#include "Seguridad.h"
#include "SesionPrg.h"
#include "TsrParametros.h"
#include "Workbook.h"

using namespace telvar;
using telvar::test::answers;

namespace {

// The hooks set in the test body take lambdas that refer to its locals, so the teardown is the
// place that runs whether the body ends normally or an assertion leaves it early.
class MantenimientoMenu : public telvar::test::AdminSessionSuite<MantenimientoMenu> {
protected:
    void TearDown() override {
        // Run before the base teardown, while the connection is still there to use; db_ is null
        // when the set-up got no database. IF EXISTS lets the drop pass when no `bk_` copy was
        // made.
        if (db_) db().raw().exec("DROP DATABASE IF EXISTS `bk_" + db().name() + "`");
        security::InstalarSeguridad();
        Sesion().dialogoParametros = nullptr;
        AdminSessionSuite::TearDown();
    }
};

TEST_F(MantenimientoMenu, EachToolRunsFromItsMenuItem) {
    QStringList codigos;
    // Stands in for the permission prompt. Each code is noted before the answer is chosen, so the
    // refused 01_304 still counts in the list compared at the end.
    GeneralPRG::InstalarAutorizar([&](const QString& c, const QString&, int, const QString&, QString&, QString&,
                                      const QString&, QString& usuario, TsrParametros* p, ado::RecordsetPtr*) {
        codigos << c;
        if (c == QLatin1String("01_304")) return false;
        usuario = "Admin";
        // A tool that asks for permission alone passes no parameter set; it gets just the user's
        // name.
        if (!p) return true;
        p->Item("Tipo").setValor(Variant(QStringLiteral("FV")));
        p->Item("Numero").setValor(Variant(QStringLiteral("999999")));
        // Not every set has the warehouse pair, so it is looked up first. Giving 1 for both ends
        // in the "Bodega Origen [1] y Destino [1] son iguales" box, as FV 999999 ends in "No se
        // encontró un documento".
        if (p->Buscar("BodegaOrigen")) {
            p->Item("BodegaOrigen").setValor(Variant(1));
            p->Item("BodegaDestino").setValor(Variant(1));
        }
        return true;
    });
    QStringList preguntados;
    // Notes the names asked for, counting from 1, and returns false as a dialog given up would.
    Sesion().dialogoParametros = [&](TsrParametros& p) {
        for (int i = 1; i <= p.Count(); ++i) preguntados << p.Item(i).Nombre();
        return false;
    };
    QTemporaryDir carpeta;
    QStringList paginas;
    xl::Application::setOpener([&](const QString& ruta) {
        paginas << ruta;
        return true;
    });
    // One row per menu item: its object name, its caption without ampersands and the answers it
    // will need. An empty lambda means that no box is expected. Row order matters, because the
    // permission codes are compared as an ordered list.
    const struct {
        const char* item;
        const char* caption;
        std::function<void()> respuestas;
    } casos[] = {
        {"mnuCambiarDocMes", "De un mes a otro...",
         [] {
             answers().answerMessage(vbOK).text(
                 QStringLiteral("No se encontró un documento que coincida con el criterio de busqueda"));
         }},
        {"mnuCambiarDocPto", "De una Bodega a otra...",
         [] { answers().answerMessage(vbOK).text(QStringLiteral("Bodega Origen [1] y Destino [1] son iguales ")); }},
        {"mnuReenumerarConsec", "Reenumerar Consecutivos",
         [] { answers().cancel(Question::Kind::Input).title(QStringLiteral("Reenumerar comprobante")); }},
        {"mnuControlConsec", "Control de Consecutivos", [] {}},
        {"MnuInvenActProd", "Activar Productos",
         [] { answers().answerMessage(vbOK).text(QStringLiteral("El procedimeinto ha sido cancelado por el usuario")); }},
        {"mnuActFechaUC", "Actualizar FechaUC",
         [] { answers().answerMessage(vbOK).text(QStringLiteral("No hay documentos pendientes por Actualizar FechaUC")); }},
        {"mnuBackUpConfig", "BackUP Cofiguracion",
         [] { answers().answerMessage(vbOK).textContains(QStringLiteral("permisos_especiales Ok")); }},
        {"mnuContabDSC", "Documentos Sin Contabilizar",
         [] {
             answers().answerMessage(vbOK).text(
                 QStringLiteral("No hay documentos sin contabilizar antes de la fecha de la sesión"));
         }},
        {"MnuProcedimientos", "Procedimientos Especiales",
         [] {
             // Two boxes in turn: the name typed in the first comes back inside the message of the
             // second.
             answers().answerInput(QStringLiteral("NO_EXISTE")).title(QStringLiteral("Procedimientos Especiales"));
             answers().answerMessage(vbOK).textContains(QString::fromUtf8("<< NO_EXISTE >> No está definido"));
         }},
        {"mnuExecuteScript", "Ejecutar Script",
         [] { answers().answerButton(2).title(QStringLiteral("Origen de Script")); }},
        // The list of documents to review is a work table made outside the program.
        {"mnuRevFechas", "Revisar Fechas",
         [] { answers().answerMessage(vbOK).text(QStringLiteral("Ocurrio un error mmientras Obtenia TVs con Fecha errada")); }},
        {"mnuExpContabDocum", "Documentos", [] {}},
        {"mnuImpContabDoc", "Documentos",
         [] { answers().cancel(Question::Kind::OpenFile).title(QStringLiteral("Importar Documento")); }},
        // The starter company has no open orders: the page has its header row only.
        {"MnuExportarPedidoConso", "Pedido consolidado",
         [&] { answers().answerFolder(carpeta.path()).title(QStringLiteral("seleccionar un directorio para exportar el Listview")); }},
    };
    Sesion().usuario = QStringLiteral("root");
    for (const auto& c : casos) {
        SCOPED_TRACE(c.item);
        QAction* item = principal->Menu(QString::fromLatin1(c.item));
        ASSERT_TRUE(item);
        EXPECT_EQ(item->text().remove(u'&'), QString::fromUtf8(c.caption));
        // The answers are queued first, because the tool asks its questions while trigger() is
        // still running.
        c.respuestas();
        item->trigger();
        EXPECT_ALL_ANSWERED();
        EXPECT_TRUE(principal->menuBar()->isEnabled());
    }
    // Fourteen items run but permission is asked exactly four times, in the table's order; a
    // repeated or extra request fails too.
    EXPECT_EQ(codigos, (QStringList{"01_302", "01_300", "01_304", "12_800"}));
    EXPECT_TRUE(preguntados.contains(QStringLiteral("TipoComprobante"))) << preguntados.join(u',').toStdString();
    EXPECT_TRUE(preguntados.contains(QStringLiteral("FechaINI"))) << preguntados.join(u',').toStdString();
    xl::Application::setOpener(nullptr);
    // Compared as a whole list, so exactly one page may be opened over the entire run.
    ASSERT_EQ(paginas, QStringList{carpeta.path() + QStringLiteral("/reporte.html")});
}

}  // namespace
