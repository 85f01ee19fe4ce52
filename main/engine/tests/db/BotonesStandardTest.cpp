// The command bar on a company database: opening a small form, moving, New, Edit, Save through
// the host's transaction, Cancel, Exit, and the refusals of the bar.
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "AdoError.h"
#include "BarraEstado.h"
#include "BotonesStandard.h"
#include "Campo.h"
#include "CellTyping.h"
#include "CompanyDbSuite.h"
#include "EntornoTsrADO.h"
#include "ConsultaDetalle.h"
#include "FormsList.h"
#include "GeneralPRG.h"
#include "OpenTsrADO.h"
#include "Recordset.h"
#include "RecordingGrid.h"
#include "ScriptedAnswers.h"
#include "ServerGrants.h"
#include "SqlText.h"
#include "SesionApp.h"
#include "SesionPrg.h"
#include "TsrADO.h"
#include "cCampo.h"

using namespace telvar;
using namespace telvar::engine;
using telvar::test::answers;

namespace {

class BotonesStandardTest : public telvar::test::CompanyDbSuite<BotonesStandardTest> {
protected:
    static void SetUpTestSuite() {
        CompanyDbSuite::SetUpTestSuite();
        if (!db_) return;
        db_->raw().exec("CREATE TABLE t_prueba (Codigo INT NOT NULL PRIMARY KEY, Nombre VARCHAR(40), "
                        "Precio DECIMAL(12,2))");
        db_->raw().exec("INSERT INTO dat_guardar (IdForm, IndexC, Tabla, Campo, NomCampo, Origen, Tipo) VALUES "
                        "('TST01', 0, 't_prueba', 'Codigo', 'Codigo', 'LLAVE', 'NUMERO'), "
                        "('TST01', 1, 't_prueba', 'Nombre', 'Nombre', 'INDEX', 'TEXTO'), "
                        "('TST01', 2, 't_prueba', 'Precio', 'Precio', 'INDEX', 'NUMERO')");
    }
    void SetUp() override {
        CompanyDbSuite::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        db().raw().exec("DELETE FROM t_prueba");
        db().raw().exec("INSERT INTO t_prueba VALUES (1, 'Uno', 10), (2, 'O''Dos', 20), (3, 'Tres', NULL)");
        ed = telvar::test::openTsrADO(db().name());
        ASSERT_TRUE(ed);
        Sesion().fmED = ed.get();
        Sesion().modoDepuracion = false;
        Sesion().usuario = QStringLiteral("ana");
        BotonesStandard::InstalarEstadoMes([this](const QString&) { return estadoMes; });

        frm = std::make_shared<appdef::cFormulario>();
        frm->Origen = appdef::CfgBD;
        frm->CodForm = QStringLiteral("TST01");
        appdef::cSeccion& m = frm->SeccionM();
        m.TipoSQL = QStringLiteral("SQL");
        m.SQL = QStringLiteral("SELECT Codigo, Nombre, Precio FROM t_prueba ORDER BY Codigo");
        m.ObjetoSQL = m.SQL;
        m.LlaveUnica = QStringLiteral("Codigo");
        m.TablaPri = QStringLiteral("t_prueba");
        m.PermitirADD = m.PermitirEDIT = m.PermitirDELETE = true;
        const char* nombres[] = {"Codigo", "Nombre", "Precio"};
        const char* tipos[] = {"NUMERO", "TEXTO", "NUMERO"};
        for (int i = 0; i < 3; ++i) {
            auto c = std::make_shared<appdef::cCampo>();
            c->Index = std::int16_t(i);
            c->Nombre = QString::fromUtf8(nombres[i]);
            c->Titulo = c->Nombre;
            c->AnchoCampo = 1200;
            c->setTipo(QString::fromUtf8(tipos[i]));
            m.Campos().Add(c, m.Campos().IdForm() + u'-' + c->Nombre);  // as the loaders key them
        }
        host = std::make_unique<QWidget>();
        bar = new BotonesStandard(host.get());
        campo0 = new dataforms::Campo(host.get());
        bar->setEntornoDatos(ed.get());
        bar->FrmCfg = frm;
        bar->SePuedeInsertar = bar->SePuedeActualizar = bar->SePuedeEliminar = true;
        bar->Formulario = QStringLiteral("TST01");
        bar->TipSQL = QStringLiteral("SQL");
        bar->MES = QStringLiteral("2601");
        arreglo = std::make_unique<dataforms::ArregloCampos>(campo0);
        bar->setCampoPrin(arreglo.get());
        QObject::connect(bar, &BotonesStandard::SeMovio, [this] { ++movidas; });
        QObject::connect(bar, &BotonesStandard::CambiarModo, [this](QString& modo, long&) { modos << modo; });
        // The host runs the save script in one transaction.
        QObject::connect(bar, &BotonesStandard::Guardando,
                         [this](scripts::cScriptSQL& s, bool&, bool& cancel, dbaccess::TsrFuente*&, int&, bool&) {
                             ASSERT_TRUE(ed->BEGIN());
                             for (int i = 1; i <= s.Count(); ++i) {
                                 guardadas << s.Item(i)->Sentencia;
                                 if (!ed->ExecuteSQL(s.Item(i)->Sentencia)) {
                                     ed->ROLLBACK();
                                     cancel = true;
                                     return;
                                 }
                             }
                             ed->COMMIT();
                         });
    }
    void TearDown() override {
        host.reset();
        arreglo.reset();
        BotonesStandard::InstalarEstadoMes({});
        Sesion().fmED = nullptr;
    }
    void Abrir() {
        bar->AbrirRS(QStringLiteral("t_prueba"));
        ASSERT_FALSE(bar->ErrorRS);
    }
    dataforms::ControlCampo* C(int i) { return bar->CampoPrin()->Item(i); }
    QList<bool> Botones() {
        QList<bool> b;
        for (int i = 0; i < 14; ++i) b << bar->cmdBD(i)->isEnabled();
        return b;
    }

    std::unique_ptr<dbaccess::TsrADO> ed;
    appdef::cFormularioPtr frm;
    std::unique_ptr<QWidget> host;
    BotonesStandard* bar = nullptr;
    dataforms::Campo* campo0 = nullptr;
    std::unique_ptr<dataforms::ArregloCampos> arreglo;
    int movidas = 0;
    QStringList modos;
    QStringList guardadas;
    QString estadoMes = QStringLiteral("A");
};

}  // namespace

TEST_F(BotonesStandardTest, OpensBuildsTheFieldsAndMoves) {
    Abrir();
    EXPECT_TRUE(bar->AbrioRS);
    // A definition of the company's tables reads in the server's read-only mode.
    EXPECT_EQ(bar->SQL1(), "SET STATEMENT tx_read_only = 1 FOR SELECT Codigo, Nombre, Precio FROM t_prueba ORDER BY Codigo ;");
    ASSERT_EQ(bar->CampoPrin()->Count(), 3);
    EXPECT_EQ(C(1)->Texto().toText(), "Uno");
    EXPECT_EQ(bar->IdRS.toText(), "1");
    EXPECT_EQ(movidas, 1);

    bar->cmdBD_Click(2);
    EXPECT_EQ(C(1)->Texto().toText(), "O'Dos");
    bar->cmdBD_Click(3);
    EXPECT_EQ(C(0)->Texto().toText(), "3");
    const int antes = movidas;
    bar->cmdBD_Click(2);  // Next on the last record does nothing
    EXPECT_EQ(movidas, antes);

    QString error;
    EXPECT_EQ(bar->Field(QStringLiteral("Precio"), Variant(QStringLiteral("x")), &error).toText(), "x");
    EXPECT_TRUE(error.isEmpty());
    bar->Field(QStringLiteral("Nada"), Variant(), &error);
    EXPECT_EQ(error, "El campo << Nada >> No existe");
    EXPECT_EQ(bar->Llave().toText(), "3");
}

TEST_F(BotonesStandardTest, NewRecordIsSavedThroughTheHostAndShown) {
    Abrir();
    bar->cmdBD_Click(4);
    EXPECT_TRUE(bar->EsNuevo());
    EXPECT_EQ(modos, QStringList{"EDICION"});
    EXPECT_EQ(Botones(), QList<bool>({false, false, false, false, false, false, true, true, false, false, false, false,
                                      false, false}));
    C(0)->setTexto(Variant(QStringLiteral("7")));
    C(1)->setTexto(Variant(QStringLiteral("Siete's")));
    C(2)->setTexto(Variant(QStringLiteral("1.234,5")));
    bar->cmdBD_Click(7);
    ASSERT_EQ(guardadas.size(), 1);
    EXPECT_EQ(guardadas[0], "INSERT INTO `t_prueba` (`Codigo`, `Nombre`, `Precio`)  VALUES (7, 'Siete''s', 1234.5); ");
    EXPECT_EQ(db().raw().scalar("SELECT Nombre FROM t_prueba WHERE Codigo = 7"), "Siete's");
    EXPECT_FALSE(bar->EsNuevo());
    EXPECT_EQ(bar->IdRS.toText(), "7");
    EXPECT_EQ(C(1)->Texto().toText(), "Siete's");
    EXPECT_EQ(modos.last(), "NAVEGACION");
}

TEST_F(BotonesStandardTest, EditWritesOnlyChangedColumnsAndExitWhileEditingCancels) {
    Abrir();
    bar->cmdBD_Click(2);
    bar->cmdBD_Click(5);
    EXPECT_TRUE(bar->EsEditado());
    EXPECT_EQ(bar->IdRSold.toText(), "2");
    C(2)->setTexto(Variant(QStringLiteral("25")));
    bar->cmdBD_Click(7);
    ASSERT_EQ(guardadas.size(), 1);
    EXPECT_EQ(guardadas[0], "UPDATE `t_prueba` SET `Precio` = 25  WHERE `Codigo` = 2;");
    EXPECT_EQ(db().raw().scalar("SELECT Precio FROM t_prueba WHERE Codigo = 2"), "25.00");

    bar->cmdBD_Click(5);
    bool salida = false, cancelado = false;
    QObject::connect(bar, &BotonesStandard::Salida, [&](bool&) { salida = true; });
    QObject::connect(bar, &BotonesStandard::DespuesDeCancelar, [&] { cancelado = true; });
    int index = 13;
    bar->cmdBD_Click(index);
    EXPECT_EQ(index, 6);
    EXPECT_TRUE(cancelado);
    EXPECT_FALSE(salida);
    EXPECT_FALSE(bar->EsEditado());
}

TEST_F(BotonesStandardTest, AHostClosingAfterTheSaveLeavesTheBarAlone) {
    Abrir();
    QObject::connect(bar, &BotonesStandard::Salida, [](bool& ok) { ok = true; });
    QObject::connect(bar, &BotonesStandard::DespuesDeGuardar, [this] { bar->cmdBD_Click(13); });
    bar->cmdBD_Click(5);
    C(1)->setTexto(Variant(QStringLiteral("Otro")));
    bar->cmdBD_Click(7);
    EXPECT_TRUE(bar->EstaSaliendo());
    EXPECT_EQ(modos, QStringList{"EDICION"});
    EXPECT_FALSE(bar->cmdBD(4)->isEnabled());
}

TEST_F(BotonesStandardTest, RefusalsOfTheBar) {
    // Before the data opens only Exit acts.
    bool salida = false;
    QObject::connect(bar, &BotonesStandard::Salida, [&](bool&) { salida = true; });
    bar->cmdBD_Click(4);
    EXPECT_FALSE(bar->EsNuevo());
    bar->cmdBD_Click(13);
    EXPECT_TRUE(salida);

    Abrir();
    estadoMes = QStringLiteral("C");
    // A window without lines keeps records.
    answers().answerMessage(vbOK).textContains("Este mes está cerrado, no es posible crear nuevos registros con esta fecha");
    bar->cmdBD_Click(4);
    EXPECT_FALSE(bar->EsNuevo());
    estadoMes = QStringLiteral("N");
    answers().answerMessage(vbOK).text(
        "No se ha creado un Mes para la Fecha Actual, Consulte con el Administrador del Sistema");
    bar->cmdBD_Click(5);
    EXPECT_FALSE(bar->EsEditado());

    // The host vetoes the new record.
    estadoMes = QStringLiteral("A");
    QObject::connect(bar, &BotonesStandard::NuevoRegistro, [](bool& ok, QString&) { ok = false; });
    bar->cmdBD_Click(4);
    EXPECT_FALSE(bar->EsNuevo());
    EXPECT_FALSE(bar->EsNuevoM);
    EXPECT_TRUE(modos.isEmpty());

    // A number that is no number refuses the save naming the field.
    bar->cmdBD_Click(5);
    C(2)->setTexto(Variant(QStringLiteral("12-3")));
    answers().answerMessage(vbOK).textContains("Precio");
    bar->cmdBD_Click(7);
    EXPECT_TRUE(guardadas.isEmpty());
    EXPECT_TRUE(bar->EsEditado());
}

TEST_F(BotonesStandardTest, DeleteAsksThenRemovesTheRowAndShowsTheNextOne) {
    Abrir();
    bar->cmdBD_Click(2);
    answers().answerMessage(vbNo).text("Esta seguro que desea eliminar el Registro Altual y Todos Los Registros Relacionados");
    bar->cmdBD_Click(8);
    EXPECT_EQ(db().raw().scalar("SELECT COUNT(*) FROM t_prueba"), "3");

    int eliminados = 0;
    QObject::connect(bar, &BotonesStandard::DespuesDeEliminar, [&] { ++eliminados; });
    answers().answerMessage(vbYes).text("Esta seguro que desea eliminar el Registro Altual y Todos Los Registros Relacionados");
    bar->cmdBD_Click(8);
    EXPECT_EQ(eliminados, 1);
    EXPECT_EQ(db().raw().scalar("SELECT COUNT(*) FROM t_prueba WHERE Codigo = 2"), "0");
    EXPECT_EQ(C(0)->Texto().toText(), "3");
}

TEST_F(BotonesStandardTest, TheStatusLineFollowsTheMasterDataOnOpeningFilteringAndDeleting) {
    BarraEstado barra(2);
    GeneralPRG::RegistrarBarraEstado(&barra);
    Abrir();
    EXPECT_EQ(barra.TextoPanel(1), "Registro: 1 de 3");
    bar->cmdBD_Click(3);
    EXPECT_EQ(barra.TextoPanel(1), "Registro: 3 de 3");
    // A filter that empties the data set, and one that brings rows back.
    bar->ConjuntoDatos()->setFilter(QStringLiteral("Codigo = 9"));
    EXPECT_EQ(barra.TextoPanel(1), "No hay registros para mostrar");
    bar->ConjuntoDatos()->setFilter(QStringLiteral("Codigo > 1"));
    EXPECT_EQ(barra.TextoPanel(1), "Registro: 1 de 2");
    // Opening an empty data set, then deleting the last record of one.
    db().raw().exec("DELETE FROM t_prueba WHERE Codigo > 1");
    bar->ConjuntoDatos()->setFilter(QString());
    bar->setConjuntoDatos(ed->OpenRS(QStringLiteral("SELECT * FROM t_prueba WHERE Codigo > 1")));
    EXPECT_EQ(barra.TextoPanel(1), "No hay registros para mostrar");
    Abrir();
    EXPECT_EQ(barra.TextoPanel(1), "Registro: 1 de 1");
    answers().answerMessage(vbYes).text("Esta seguro que desea eliminar el Registro Altual y Todos Los Registros Relacionados");
    bar->cmdBD_Click(8);
    EXPECT_EQ(db().raw().scalar("SELECT COUNT(*) FROM t_prueba"), "0");
    EXPECT_EQ(barra.TextoPanel(1), "No hay registros para mostrar");
    GeneralPRG::RegistrarBarraEstado(nullptr);
}

TEST_F(BotonesStandardTest, DeleteInTheCallersTransactionLeavesNothingWhenAStatementFails) {
    Abrir();
    auto script = std::make_shared<scripts::cScriptSQL>();
    auto primera = std::make_shared<scripts::cSentencia>();
    primera->Sentencia = QStringLiteral("DELETE FROM t_prueba WHERE Codigo = 3;");
    auto mala = std::make_shared<scripts::cSentencia>();
    mala->Sentencia = QStringLiteral("DELETE FROM tabla_que_no_existe;");
    script->AddItem(primera);
    script->AddItem(mala);
    bool ok = true;
    bar->EliminarRegistro(true, ok, script);  // its own transaction
    EXPECT_FALSE(ok);
    EXPECT_EQ(db().raw().scalar("SELECT COUNT(*) FROM t_prueba"), "3");

    // Inside the caller's transaction the caller decides.
    ASSERT_TRUE(ed->BEGIN());
    std::shared_ptr<scripts::cScriptSQL> ninguno;
    bar->EliminarRegistro(true, ok, ninguno);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(ed->TransaccionIniciada());
    ed->ROLLBACK();
    EXPECT_EQ(db().raw().scalar("SELECT COUNT(*) FROM t_prueba"), "3");
}

TEST_F(BotonesStandardTest, DumpWritesTheStoredRow) {
    Abrir();
    bar->cmdBD_Click(2);
    EXPECT_EQ(bar->ExportarSQL(QStringLiteral("REPLACE")),
              "REPLACE INTO t_prueba (Codigo, Nombre, Precio) \r VALUES (2, 'O''Dos', 20); ");
    bar->cmdBD_Click(3);
    EXPECT_EQ(bar->ExportarSQL(QStringLiteral("INSERT")), "INSERT INTO t_prueba (Codigo, Nombre, Precio)  VALUES (3, 'Tres', NULL); ");
    bar->IdRS = Variant(QStringLiteral("99"));
    EXPECT_EQ(bar->ExportarSQL(QStringLiteral("insert")), QString());
}

TEST_F(BotonesStandardTest, SearchPanelFindsByTheChosenFieldWithTheKeywordAsOneLiteral) {
    Abrir();
    bool busqueda = false;
    QObject::connect(bar, &BotonesStandard::Busqueda, [&] { busqueda = true; });
    bar->cmdBD_Click(9);
    EXPECT_TRUE(busqueda);
    EXPECT_EQ(bar->AccionReg, 9);
    ASSERT_EQ(bar->cmbLC()->count(), 3);
    bar->cmbLC()->setCurrentIndex(1);
    bar->txtPalCla()->setText(QStringLiteral("O'D"));
    bar->Frame2()->findChild<QPushButton*>(QStringLiteral("Buscar_0"))->click();
    EXPECT_EQ(C(0)->Texto().toText(), "2");

    bar->txtPalCla()->setText(QStringLiteral("zz' OR '1"));
    answers().answerMessage(vbOK).text("No se encontro ninguna coincidencia con el Patrón de Busqueda");
    bar->Frame2()->findChild<QPushButton*>(QStringLiteral("Buscar_0"))->click();
    EXPECT_EQ(C(0)->Texto().toText(), "2");

    // Enter in the keyword searches; what matches nothing says so and leaves the record shown.
    for (const char* tecleado : {"_", "X9"}) {
        SCOPED_TRACE(tecleado);
        bar->txtPalCla()->clear();
        QTest::keyClicks(bar->txtPalCla(), tecleado);
        answers().answerMessage(vbOK).text("No se encontro ninguna coincidencia con el Patrón de Busqueda");
        QTest::keyClick(bar->txtPalCla(), Qt::Key_Return);
        EXPECT_ALL_ANSWERED();
        EXPECT_EQ(C(0)->Texto().toText(), "2");
    }
    bar->txtPalCla()->clear();
    QTest::keyClicks(bar->txtPalCla(), "O'D");
    QTest::keyClick(bar->txtPalCla(), Qt::Key_Return);
    EXPECT_EQ(C(0)->Texto().toText(), "2");

    bar->txtPalCla()->clear();
    answers().answerMessage(vbOK).text("Especifique Palabra Clave");
    bar->Frame2()->findChild<QPushButton*>(QStringLiteral("Buscar_0"))->click();
    bar->cmdBus_Click();
    EXPECT_TRUE(bar->Frame2()->isHidden());
}

TEST_F(BotonesStandardTest, ProductCodeProposesTheNextConsecutive) {
    Abrir();
    // A width whose greatest stored code is a number (or none).
    const QStringList esquemas = {"CON", "CONS", "CONSE", "CONSEC"};
    QString esquema, mayor;
    for (const QString& e : esquemas) {
        mayor = db().raw().scalar(QStringLiteral("SELECT MAX(IdProd) FROM productos WHERE LENGTH(IdProd) = %1").arg(e.size()));
        bool ok = false;
        mayor.toLongLong(&ok);
        if (mayor.isEmpty() || ok) {
            esquema = e;
            break;
        }
    }
    ASSERT_FALSE(esquema.isEmpty());
    const QString esperado = QString::number(mayor.toLongLong() + 1).rightJustified(esquema.size(), u'0');
    bar->cmdBD_Click(4);
    C(0)->FormaGenerar = esquema;
    C(0)->setTipoDatos(Variant(QStringLiteral("TEXTO")));  // a number field would show 0
    C(0)->setTexto(Variant(QString()));
    bar->ResagosGenerarCodigo();
    EXPECT_EQ(C(0)->Texto().toText(), esperado);

    C(0)->setTexto(Variant(QStringLiteral("ABC")));
    answers().answerMessage(vbNo).text("Se ha generado el Nuevo Codigo: " + esperado + " ¿Desea utilizarlo?");
    bar->ResagosGenerarCodigo();
    EXPECT_EQ(C(0)->Texto().toText(), "ABC");
}

// A save that has nothing to write with (no save map, no host to run the script) is refused with the window and the missing piece named, and the record stays new.
TEST_F(BotonesStandardTest, ASaveWithoutItsDefinitionOrHostIsRefusedAndWritesNothing) {
    struct Caso {
        const char* nombre;
        const char* mapa;  // save-map rows of the form, SQL VALUES text; empty for none
        bool host;
        const char* falta;
    };
    const Caso casos[] = {
        {"sin mapa", "", true, "falta la definición de guardado (dat_guardar) del formulario TST02"},
        {"sin anfitrion", "('TST02', 0, 't_prueba', 'Codigo', 'Codigo', 'LLAVE', 'NUMERO')", false,
         "falta quien ejecute el guardado del formulario TST02"},
    };
    frm->CodForm = QStringLiteral("TST02");
    frm->Titulo = QStringLiteral("Pruebas");
    bar->Formulario = QStringLiteral("TST02");
    Abrir();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        db().raw().exec("DELETE FROM dat_guardar WHERE IdForm = 'TST02'");
        if (*c.mapa)
            db().raw().exec(QStringLiteral("INSERT INTO dat_guardar (IdForm, IndexC, Tabla, Campo, NomCampo, Origen, Tipo) "
                                           "VALUES ") + QString::fromUtf8(c.mapa));
        if (!c.host) QObject::disconnect(bar, &BotonesStandard::Guardando, nullptr, nullptr);
        bar->cmdBD_Click(4);
        C(0)->setTexto(Variant(QStringLiteral("8")));
        C(1)->setTexto(Variant(QStringLiteral("Ocho")));
        answers().answerMessage(vbOK).text(QStringLiteral("El registro no se guardo en la ventana << Pruebas >>: ")
                                           + QString::fromUtf8(c.falta)
                                           + QStringLiteral(".\r\nConsulte con el Administrador del Sistema"));
        bar->cmdBD_Click(7);
        EXPECT_ALL_ANSWERED();
        EXPECT_TRUE(bar->EsNuevo());
        EXPECT_TRUE(guardadas.isEmpty());
        EXPECT_EQ(db().raw().scalar("SELECT COUNT(*) FROM t_prueba WHERE Codigo = 8"), "0");
        int salir = 6;
        bar->cmdBD_Click(salir);
    }
    db().raw().exec("DELETE FROM dat_guardar WHERE IdForm = 'TST02'");
}

// A save map as a hostile backup brings it, saved on the server administrator's session: its
// names are the company's own, so nothing of another database is written.
TEST_F(BotonesStandardTest, ASaveMapNamingAnotherDatabaseWritesNothingThere) {
    const QString otra = db().name() + "_otra";
    auto& r = db().raw();
    r.exec("DROP DATABASE IF EXISTS `" + otra + "`");
    r.exec("CREATE DATABASE `" + otra + "`");
    r.exec("CREATE TABLE `" + otra + "`.t_prueba (Codigo INT NOT NULL PRIMARY KEY, Nombre VARCHAR(40), Precio DECIMAL(12,2))");
    r.exec("INSERT INTO `" + otra + "`.t_prueba VALUES (1, 'Suyo', 1)");
    struct Caso {
        QString tabla, campo;
        const char* mensaje;  // the refusal's text; nullptr: the server refuses the save
    };
    const Caso casos[] = {
        {otra + ".t_prueba", "Nombre", "la tabla << "},
        {"`" + otra + "`.`t_prueba`", "Nombre", "la tabla << "},
        {"t_prueba", "o.Nombre", "el campo << "},
        {"t_prueba", "Nombre`=1;DROP TABLE t", nullptr},
    };
    frm->CodForm = QStringLiteral("TST03");
    bar->Formulario = QStringLiteral("TST03");
    Abrir();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.campo.toStdString());
        for (bool nuevo : {true, false}) {
            r.exec("DELETE FROM dat_guardar WHERE IdForm = 'TST03'");
            r.exec("INSERT INTO dat_guardar (IdForm, IndexC, Tabla, Campo, NomCampo, Origen, Tipo) VALUES ('TST03', 0, " +
                   dbaccess::TsrADO::Literal(c.tabla) + ", 'Codigo', 'Codigo', 'LLAVE', 'NUMERO'), ('TST03', 1, " +
                   dbaccess::TsrADO::Literal(c.tabla) + ", " + dbaccess::TsrADO::Literal(c.campo) + ", 'Nombre', 'INDEX', 'TEXTO')");
            bar->cmdBD_Click(nuevo ? 4 : 5);
            if (nuevo) C(0)->setTexto(Variant(QStringLiteral("1")));
            C(1)->setTexto(Variant(QStringLiteral("Ajeno")));
            if (c.mensaje) answers().answerMessage(vbOK).textContains(QString::fromUtf8(c.mensaje));
            bar->cmdBD_Click(7);
            EXPECT_ALL_ANSWERED();
            int salir = 6;
            bar->cmdBD_Click(salir);
        }
    }
    EXPECT_EQ(r.scalar("SELECT Nombre FROM `" + otra + "`.t_prueba WHERE Codigo = 1"), "Suyo");
    EXPECT_EQ(r.scalar("SELECT COUNT(*) FROM t_prueba"), "3");
    EXPECT_EQ(r.scalar("SELECT Nombre FROM t_prueba WHERE Codigo = 1"), "Uno");
    r.exec("DELETE FROM dat_guardar WHERE IdForm = 'TST03'");
    r.exec("DROP DATABASE `" + otra + "`");
}

// A form's statements as a hostile backup brings them in `formularios`, opened by the company's
// Admin (whose account reaches every company of the server) and on the server administrator's
// session: nothing outside the company changes, checked at the server.
// The detail queries the program takes for its own are those the starter company's forms compose
// over the schema's base tables, every one of them.
TEST_F(BotonesStandardTest, TheDetailQueriesTheProgramShipsAreTheStarterCompanysOverItsBaseTables) {
    auto& r = db().raw();
    QList<test::FormRow> filas;
    auto formas = ed->OpenRS(QStringLiteral("SELECT IdForm FROM formularios WHERE TieneDetalles <> 0 ORDER BY IdForm"));
    ASSERT_TRUE(formas);
    for (; !formas->isEOF(); formas->MoveNext()) {
        const QString id = formas->Fields()[0].Value().toText();
        filas << test::formRow(id, QString(), id);
    }
    ASSERT_GT(filas.size(), 5);
    const auto antes = appdef::Sesion().FormsRS;
    const auto entorno = appdef::Sesion().EntornoDatos;
    appdef::Sesion().FormsRS = test::formsList(filas);
    appdef::Sesion().EntornoDatos = std::make_shared<appdef::EntornoTsrADO>(*ed);
    QStringList compuestas;
    for (const test::FormRow& fila : filas) {
        SCOPED_TRACE(fila.CodForm.toStdString());
        appdef::cFormulario f;
        f.CN = ed->CN();
        ASSERT_TRUE(f.CargarConf(fila.CodForm, QString()));
        // Each totals' query a starter form carries runs as the program's own.
        if (!f.QueryST.isEmpty()) {
            EXPECT_TRUE(TotalesDelPrograma(f.QueryST)) << f.QueryST.toStdString();
        }
        if (!f.SeccionM().TieneSub) continue;
        const DetalleDef def = BotonesStandard::DefinicionDetalle(f);
        const ConsultaDetalle q = ConsultaDetalleExistente(def, QStringLiteral("1"));
        if (q.plantilla.isEmpty() || compuestas.contains(q.plantilla)) continue;
        const QString tipo = r.scalar("SELECT TABLE_TYPE FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() AND "
                                      "TABLE_NAME = " + ado::sqlLiteral(def.sqlSubForm));
        if (tipo == u"BASE TABLE") compuestas << q.plantilla;
    }
    appdef::Sesion().FormsRS = antes;
    appdef::Sesion().EntornoDatos = entorno;
    QStringList propias = DetallesDelPrograma();
    compuestas.sort();
    propias.sort();
    EXPECT_EQ(compuestas, propias);
}

TEST_F(BotonesStandardTest, AFormsStatementsChangeNothingOutsideTheCompanyWhoeverOpensIt) {
    const QString otra = db().name() + "_otra";
    auto& r = db().raw();
    auto limpiar = [&] {
        r.exec("DROP DATABASE IF EXISTS `" + otra + "`");
        r.exec("DROP USER IF EXISTS 'tbs_admin'@'%', 'tbs_caja'@'%'");
        r.exec("DROP FUNCTION IF EXISTS guarda");
        r.exec("DROP TABLE IF EXISTS buzon");
        r.exec("DELETE FROM vistas WHERE IdSQL = '99Buzon'");
        r.exec("DELETE FROM sentencias_aceptadas");
    };
    limpiar();
    r.exec("CREATE DATABASE `" + otra + "`");
    r.exec("CREATE TABLE `" + otra + "`.secreto (x INT PRIMARY KEY)");
    r.exec("INSERT INTO `" + otra + "`.secreto VALUES (1)");
    r.exec("CREATE FUNCTION `" + otra + "`.borra() RETURNS INT MODIFIES SQL DATA BEGIN DELETE FROM `" + otra +
           "`.secreto; RETURN 1; END");
    r.exec("CREATE USER 'tbs_admin'@'%' IDENTIFIED BY 'c-admin'");
    const QString derechos = ado::ServerGrants::accountRights("Admin").database;
    for (const QString& bd : {db().name(), otra})
        r.exec(ado::ServerGrants::grantOnDatabase(derechos, bd, ado::ServerGrants::account("tbs_admin", "%")));
    auto admin = telvar::test::openTsrADO(db().name(), "tbs_admin", "c-admin");
    ASSERT_TRUE(admin);
    auto intacta = [&] { EXPECT_EQ(r.scalar("SELECT COUNT(*) FROM `" + otra + "`.secreto"), "1"); };

    // The form's own reads still open; a field's lookup that writes is left out, said once.
    appdef::cCampoPtr nombre = frm->SeccionM().Campos().Item(2);
    ASSERT_TRUE(nombre);
    nombre->TipoOri = QStringLiteral("SQL");
    nombre->FormaGenerar = QStringLiteral("ESCOGER");
    nombre->SqlEL = "UPDATE `" + otra + "`.secreto SET x = 2";
    answers().answerMessage(vbOK).textContains("Pida a un administrador");
    Abrir();
    EXPECT_ALL_ANSWERED();
    intacta();
    // One that looks like a read is kept to run in the read-only mode: typed into, the server
    // refuses what the routine it calls would write, of another database or of its own.
    r.exec("CREATE FUNCTION escribe() RETURNS INT MODIFIES SQL DATA BEGIN DELETE FROM t_prueba; RETURN 1; END");
    for (const QString& llamada : {"`" + otra + "`.borra()", QStringLiteral("escribe()")}) {
        SCOPED_TRACE(llamada.toStdString());
        nombre->SqlEL = "SELECT Nombre, " + llamada + " FROM t_prueba";
        Abrir();
        bar->cmdBD_Click(5);
        ed->OpenRS(QStringLiteral("SELECT * FROM t_ninguna"));  // the last error is not the server's refusal
        test::TeclearCampo(*C(1)->CajaTexto(), QStringLiteral("Un"));
        EXPECT_TRUE(ed->LastErrorDesc().contains("READ ONLY")) << ed->LastErrorDesc().toStdString();
        int salir = 6;
        bar->cmdBD_Click(salir);
        intacta();
        EXPECT_EQ(r.scalar("SELECT COUNT(*) FROM t_prueba"), "3");
    }
    r.exec("DROP FUNCTION escribe");
    nombre->TipoOri.clear();
    nombre->FormaGenerar.clear();
    nombre->SqlEL.clear();
    struct Quien {
        const char* usuario;
        dbaccess::TsrADO* ed;
    };
    for (const Quien& q : {Quien{"Admin", admin.get()}, Quien{"root", ed.get()}}) {
        SCOPED_TRACE(q.usuario);
        Sesion().usuario = QString::fromUtf8(q.usuario);
        bar->setEntornoDatos(q.ed);
        appdef::cSeccion& m = frm->SeccionM();
        // A statement that writes: the administrator is shown it and asked; No runs nothing.
        m.SQL = "DELETE FROM `" + otra + "`.secreto";
        answers().answerMessage(vbNo).textContains("DELETE FROM `" + otra + "`.secreto");
        bar->AbrirRS(QStringLiteral("t_prueba"));
        EXPECT_ALL_ANSWERED();
        EXPECT_TRUE(bar->ErrorRS);
        intacta();
        // A read calling another database's routine runs in the read-only mode: the server refuses it.
        m.SQL = "SELECT Codigo, Nombre, Precio, `" + otra + "`.borra() AS b FROM t_prueba";
        answers().answerButton(0).textContains("Ocurrio el error");
        bar->AbrirRS(QStringLiteral("t_prueba"));
        EXPECT_ALL_ANSWERED();
        EXPECT_TRUE(bar->ErrorRS);
        intacta();
    }
    // Anybody else is told who may accept it.
    Sesion().usuario = QStringLiteral("ana");
    frm->SeccionM().SQL = "DELETE FROM `" + otra + "`.secreto";
    answers().answerMessage(vbOK).textContains("Pida a un administrador");
    bar->AbrirRS(QStringLiteral("t_prueba"));
    EXPECT_ALL_ANSWERED();
    intacta();
    EXPECT_EQ(r.scalar("SELECT COUNT(*) FROM sentencias_aceptadas"), "0");

    // A form whose definition names a company view, the view's query a plain read calling the
    // company's own function, which keeps what it reads (the other company's rows) in an Aria
    // table: opened by the cashier's level account, Admin and the administrator, nothing is kept.
    r.exec("CREATE TABLE buzon (v LONGTEXT) ENGINE=Aria");
    r.exec("CREATE FUNCTION guarda(x LONGTEXT) RETURNS INT MODIFIES SQL DATA SQL SECURITY DEFINER BEGIN "
           "INSERT INTO buzon VALUES (x); RETURN 1; END");
    r.exec("DELETE FROM vistas WHERE IdSQL = '99Buzon'");
    r.exec("INSERT INTO vistas (IdSQL, StrSQL) VALUES ('99Buzon', " +
           dbaccess::TsrADO::Literal("SELECT Codigo, Nombre, Precio, guarda((SELECT GROUP_CONCAT(x) FROM `" + otra +
                                     "`.secreto)) AS b FROM t_prueba") + ")");
    r.exec("CREATE USER 'tbs_caja'@'%' IDENTIFIED BY 'c-caja'");
    const auto nivel = ado::ServerGrants::accountRights("Nivel1");
    for (const QString& bd : {db().name(), otra}) {
        r.exec(ado::ServerGrants::grantOnDatabase(nivel.database, bd, ado::ServerGrants::account("tbs_caja", "%")));
        r.exec(ado::ServerGrants::grantOnDatabase(nivel.tables, bd, ado::ServerGrants::account("tbs_caja", "%")));
    }
    auto caja = telvar::test::openTsrADO(db().name(), "tbs_caja", "c-caja");
    ASSERT_TRUE(caja);
    bar->TipSQL = QStringLiteral("VISTA");
    for (const Quien& q : {Quien{"ana", caja.get()}, Quien{"Admin", admin.get()}, Quien{"root", ed.get()}}) {
        SCOPED_TRACE(q.usuario);
        Sesion().usuario = QString::fromUtf8(q.usuario);
        bar->setEntornoDatos(q.ed);
        bar->AbrirRS(QStringLiteral("99Buzon"));
        EXPECT_TRUE(bar->ErrorRS);
        EXPECT_TRUE(q.ed->LastErrorDesc().contains("READ ONLY")) << q.ed->LastErrorDesc().toStdString();
        EXPECT_EQ(r.scalar("SELECT COUNT(*) FROM buzon"), "0");
    }
    bar->TipSQL = QStringLiteral("SQL");
    bar->setEntornoDatos(ed.get());
    caja.reset();
    admin.reset();
    limpiar();
}

TEST_F(BotonesStandardTest, AProductCodeShorterThanItsMinimumStopsTheSave) {
    appdef::cCampos& campos = frm->SeccionM().Campos();
    appdef::cCampoPtr nombre = campos.Item(2);
    campos.Renove(QStringLiteral("-Nombre"));
    nombre->Nombre = QStringLiteral("IdProd");
    campos.Add(nombre, QStringLiteral("-IdProd"));
    campos.Add(campos.Item(2), QStringLiteral("-Precio2"));  // Precio after the key field again
    campos.Renove(2);
    nombre->LargoMin = 5;
    frm->SeccionM().SQL = QStringLiteral("SELECT Codigo, Nombre AS IdProd, Precio FROM t_prueba ORDER BY Codigo");
    Abrir();
    bar->cmdBD_Click(5);
    C(1)->setTexto(Variant(QStringLiteral("abc")));
    answers().answerMessage(vbOK).text("El campo IdProd Requiere mínimo 5 caracteres");
    bar->cmdBD_Click(7);
    EXPECT_TRUE(guardadas.isEmpty());
    EXPECT_TRUE(bar->EsEditado());
}

TEST_F(BotonesStandardTest, KeptLookupSettingsAreWrittenBackToTheFieldDefinitions) {
    db().raw().exec("DELETE FROM campos WHERE IdForm = 'TST01'");
    db().raw().exec("INSERT INTO campos (LlaveComb, IdForm, IndexC, NomCampo) VALUES "
                    "('TST01-Nombre', 'TST01', 1, 'Nombre'), ('TST01-Precio', 'TST01', 2, 'Precio')");
    bar->Formulario = QStringLiteral("TST01");
    bar->ActualizarConf();  // nothing kept: nothing written
    EXPECT_EQ(db().raw().scalar("SELECT COUNT(*) FROM campos WHERE IdForm = 'TST01' AND B_SQL IS NOT NULL"), "0");

    bar->CfgBusCampos[1] = {QStringLiteral("SELECT 'x' FROM dual WHERE a = 'O''B'"), QStringLiteral("2"),
                            QStringLiteral("1000;2000"), QStringLiteral("3"), QString(), QStringLiteral("1"), QString()};
    bar->ActualizarConf();
    EXPECT_EQ(db().raw().scalar("SELECT CONCAT_WS('|', B_SQL, B_IdCampoDep, B_IdCampoDev, B_AnchoColumnas, B_CantCampos) "
                                "FROM campos WHERE LlaveComb = 'TST01-Nombre'"),
              "SELECT 'x' FROM dual WHERE a = 'O''B'|2|1|1000;2000|3");
    EXPECT_EQ(db().raw().scalar("SELECT COUNT(*) FROM campos WHERE LlaveComb = 'TST01-Precio' AND B_SQL IS NOT NULL"), "0");
    EXPECT_TRUE(Sesion().ultimoSQL.startsWith(QStringLiteral("UPDATE campos SET B_SQL = ?")));
}

TEST_F(BotonesStandardTest, AFailingSearchIsTrappedWithTheRoutinesTitle) {
    Abrir();
    answers().answerMessage(vbAbort).title("Error inesperado [Bt Sub BuscarPASU]").textContains("Ocurrio el Error ");
    bar->BuscarPASU(QStringLiteral("ColumnaQueNoEsta = 1"), 0);
    EXPECT_EQ(C(0)->Texto().toText(), "1");
}

TEST_F(BotonesStandardTest, ShowingWithoutACurrentRecordShowsTheFirstOne) {
    Abrir();
    ado::RecordsetPtr rs = bar->ConjuntoDatos();
    bar->cmdBD_Click(3);
    rs->MoveNext();  // after the last record
    ASSERT_TRUE(rs->isEOF());
    bar->Mostrar();  // no box: the first record is shown
    EXPECT_FALSE(rs->isEOF());
    EXPECT_EQ(C(1)->Texto().toText(), "Uno");
    EXPECT_EQ(bar->IdRS.toText(), "1");

    bar->cmdBD_Click(2);
    rs->MoveFirst();
    rs->MovePrevious();  // before the first
    ASSERT_TRUE(rs->isBOF());
    bar->Mostrar();
    EXPECT_EQ(C(0)->Texto().toText(), "1");

    // The current record deleted from the data set the host gave.
    auto propio = ado::Recordset::create();
    propio->Fields().Append(QStringLiteral("Codigo"), ado::adInteger);
    propio->Fields().Append(QStringLiteral("Nombre"), ado::adVarChar, 40);
    propio->Fields().Append(QStringLiteral("Precio"), ado::adDouble);
    propio->Open(QString(), nullptr, ado::adOpenStatic, ado::adLockOptimistic);
    for (int i : {5, 6})
        propio->AddNew({QStringLiteral("Codigo"), QStringLiteral("Nombre")},
                       {Variant(i), Variant(QStringLiteral("N%1").arg(i))});
    bar->setConjuntoDatos(propio);
    bar->Mostrar();
    EXPECT_EQ(C(1)->Texto().toText(), "N6");
    propio->Delete();
    bar->Mostrar();
    EXPECT_EQ(C(1)->Texto().toText(), "N5");
    EXPECT_EQ(bar->IdRS.toText(), "5");
}

TEST_F(BotonesStandardTest, AServerFailureInTheSaveHasItsOwnMessage) {
    Abrir();
    bar->cmdBD_Click(5);
    C(1)->setTexto(Variant(QStringLiteral("Otro")));
    QObject::disconnect(bar, &BotonesStandard::Guardando, nullptr, nullptr);
    int numero = 0;
    QObject::connect(bar, &BotonesStandard::Guardando,
                     [&](scripts::cScriptSQL&, bool&, bool&, dbaccess::TsrFuente*&, int&, bool&) {
                         throw ado::AdoError(numero, QStringLiteral("Columna desconocida"));
                     });
    struct Case {
        int numero;
        int respuesta;
        const char* texto;
        const char* titulo;
    };
    const Case cases[] = {
        {ado::adErrProviderFailed, vbOK, "El registro no se pudo guardar revise los datos ingrasados\r\rColumna desconocida",
         "Error guardando datos [Bt Actualizando Registro]"},
        {ado::adErrErrorsInCommand, vbOK, "El registro no se guardo pueden haber varias causas\r\rColumna desconocida",
         "Error guardando datos  [Bt Actualizando Registro]"},
        {3001, vbAbort, "Ocurrió el Error3001: Columna desconocida", "Error Inesperado  [Bt Actualizando Registro]"},
    };
    for (const auto& c : cases) {
        numero = c.numero;
        answers().answerMessage(c.respuesta).title(c.titulo).text(c.texto);
        bar->cmdBD_Click(7);
        EXPECT_ALL_ANSWERED() << c.numero;
        EXPECT_EQ(answers().asked().back().style & 0xF0, c.respuesta == vbOK ? vbInformation : 0) << c.numero;
        EXPECT_TRUE(bar->EsEditado()) << c.numero;
    }
    EXPECT_EQ(db().raw().scalar("SELECT Nombre FROM t_prueba WHERE Codigo = 1"), "Uno");
}
