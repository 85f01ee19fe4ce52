// The detail grid on a scratch database: rows saved as the cursor leaves them, a failing
// statement that keeps the cursor, and the row delete with its refusals.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "ClassFactory.h"
#include "OpenTsrADO.h"
#include "RawOdbc.h"
#include "RejillaEsp.h"
#include "ScriptedAnswers.h"
#include "SentenciasDefinicion.h"
#include "ServerGrants.h"
#include "SesionPrg.h"
#include "TestSupport.h"
#include "GeneralPRGPermisos.h"
#include "TsrADO.h"
#include "TsrData.h"
#include "TsrKeyCodes.h"
#include "Workbook.h"

using namespace telvar;
using namespace telvar::grid;

namespace {

class RejillaDbTest : public test::ScratchDbSuite<RejillaDbTest> {
protected:
    void SetUp() override {
        ScratchDbSuite::SetUp();
        if (IsSkipped()) return;
        auto& raw = db().raw();
        raw.exec("DROP TABLE IF EXISTS items");
        raw.exec("CREATE TABLE items (IdItem VARCHAR(20) PRIMARY KEY, IdDoc VARCHAR(20), Cantidad DOUBLE, "
                 "Nota VARCHAR(30), Sinc CHAR(1))");
        raw.exec("INSERT INTO items VALUES ('D1-1', 'D1', 2, 'a', 'N'), ('D1-2', 'D1', 3, NULL, NULL), "
                 "('D1''3', 'D1', 4, 'b', 'S'), ('D1-4', 'D1', 5, NULL, NULL)");
        ed = test::openTsrADO(db().name());
        ASSERT_TRUE(ed);
        telvar::Sesion().fmED = ed.get();  // the sent-rows check looks at the session's tables

        Armar(QStringLiteral("items"), {"IdItem", "IdDoc", "Cantidad", "Nota"}, {"TEXTO", "TEXTO", "NUMERO", "TEXTO"},
              {"LLAVE", "RELACION", "", ""});
    }

    // The grid over `tabla`, one column a field, set up as the engine sets up a detail grid.
    void Armar(const QString& tabla, const QStringList& nombres, const QStringList& tipos, const QStringList& origenes,
               int llave = 0) {
        tabla_ = tabla;
        g.FrmCfg = std::make_shared<appdef::cFormulario>();
        g.FrmCfg->CodForm = QStringLiteral("T02");
        g.FrmCfg->Origen = appdef::CfgRES;
        auto& s = g.FrmCfg->SeccionD();
        s.LlaveUnica = nombres[llave];
        s.IdxLlaveUnica = std::int16_t(llave);
        s.PermitirDELETE = true;
        g.SecCfg = &s;
        g.cmps = std::make_shared<appdef::cCampos>();
        g.cmps->setIdForm(QStringLiteral("T02"));
        auto rsg = s.Campos().rsg();
        for (int i = 0; i < nombres.size(); ++i) {
            auto c = std::make_shared<appdef::cCampo>();
            c->Index = std::int16_t(i);
            c->Nombre = nombres[i];
            c->setTipo(tipos[i]);
            c->AnchoCampo = 1000;
            g.cmps->Add(c, QStringLiteral("T02-") + c->Nombre);
            rsg->AddNew({"IndexC", "Tabla", "NomCampo", "Campo", "Tipo", "Origen"},
                        {Variant(i), Variant(tabla), Variant(c->Nombre), Variant(c->Nombre), Variant(c->Tipo()),
                         Variant(origenes[i])});
        }
        g.NombreTabla = tabla;
        g.NombreLlave = nombres[llave];
        g.ClaveHija = nombres[1];
        g.EntornoDatos = ed.get();
        g.CN = ed->CN();
        g.SePuedeInsertar = true;
        g.SePuedeActualizar = true;
        g.SePuedeEliminar = true;
        columnas_ = nombres.join(QStringLiteral(", "));
        Recargar();
    }

    // Loads the rows again (after the column definitions changed) and enters edit mode.
    void Recargar() {
        auto rs = ed->OpenRS(QStringLiteral("SELECT ") + columnas_ + QStringLiteral(" FROM ") + tabla_ +
                             QStringLiteral(" ORDER BY 1"));
        g.Cargar(rs, {}, {}, QVariant(QStringLiteral("D1")));
        g.ModoBt(true);
        g.Enlazo = false;
    }

    appdef::cCampo& Columna(int c) { return *g.cmps->Item(c); }

    void TearDown() override { telvar::Sesion() = SesionPrg{}; }

    void Teclear(int r, int c, const QString& texto) {
        Rejilla* v = g.Grid();
        v->setRow(r);
        v->setCol(c);
        v->Modelo().setData(v->Modelo().index(r - 1, c - 1), texto, Qt::EditRole);
    }

    std::unique_ptr<dbaccess::TsrADO> ed;
    RejillaEsp g;
    QString tabla_, columnas_;
};

TEST_F(RejillaDbTest, RowsAreSavedWhenTheCursorLeavesThem) {
    auto& raw = db().raw();
    int cambios = 0;
    QObject::connect(&g, &RejillaEsp::CambioDatos, [&] { ++cambios; });
    Teclear(1, 4, QStringLiteral("O'Brien\\"));
    g.Grid()->setRow(2);
    EXPECT_EQ(raw.scalar("SELECT Nota FROM items WHERE IdItem = 'D1''3'"), "O'Brien\\");
    EXPECT_EQ(cambios, 1);
    EXPECT_FALSE(g.FilaModificada);

    // The entry row: a new row with the relation value, inserted when left.
    const int entrada = g.Grid()->Rows() - 1;
    Teclear(entrada, 1, QStringLiteral("D1-9"));
    Teclear(entrada, 3, QStringLiteral("7,5"));
    EXPECT_TRUE(g.FilaNueva);
    g.Grid()->setRow(1);
    EXPECT_EQ(raw.scalar("SELECT CONCAT(IdDoc, '/', Cantidad) FROM items WHERE IdItem = 'D1-9'"), "D1/7.5");
    EXPECT_EQ(g.Grid()->Rows(), 7);  // five rows and a new entry row
}

TEST_F(RejillaDbTest, AFailingStatementKeepsTheCursorAndShowsTheBox) {
    Teclear(2, 1, QStringLiteral("D1-2"));  // the key of another row
    test::answers().answerButton(0).title("Error guardando datos...");
    g.Grid()->setRow(3);
    EXPECT_EQ(g.Grid()->Row(), 2);
    EXPECT_TRUE(g.FilaModificada);
    EXPECT_EQ(db().raw().scalar("SELECT COUNT(*) FROM items WHERE IdItem IN ('D1-1', 'D1-2')"), "2");
}

TEST_F(RejillaDbTest, ARowWithoutASaveMapIsNotTakenForSaved) {
    Teclear(1, 4, QStringLiteral("nueva"));
    ASSERT_TRUE(g.FilaModificada);
    g.FrmCfg->Origen = appdef::CfgBD;  // its map is read from dat_guardar, which has no rows for T02
    g.FrmCfg->Titulo = QStringLiteral("Detalle de prueba");
    g.Formulario = QStringLiteral("T02");
    test::answers().answerMessage(vbOK).text(
        "El registro no se guardo en la ventana << Detalle de prueba >>: falta la definición de guardado (dat_guardar) "
        "del detalle T02.\r\nConsulte con el Administrador del Sistema");
    g.Grid()->setRow(2);
    EXPECT_TRUE(g.FilaModificada);
    EXPECT_EQ(db().raw().scalar("SELECT COUNT(*) FROM items WHERE Nota = 'nueva'"), "0");
}

TEST_F(RejillaDbTest, DeleteByTheKeyAndRefusals) {
    auto& raw = db().raw();
    // Row 1 (D1'3) was already sent elsewhere.
    g.Grid()->setRow(1);
    test::answers().answerMessage(vbOK).text("Este Registro Ya Fue Sincronizado con otra Base de Datos no se puede Eliminar");
    g.PulsarBtRej(4);
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM items"), "4");

    raw.exec("UPDATE items SET Sinc = 'N' WHERE IdItem = 'D1''3'");
    test::answers().answerMessage(vbYes).title("Advertencia...").textContains("IdItem = 'D1''3';");
    g.PulsarBtRej(4);
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM items"), "3");
    EXPECT_EQ(g.Grid()->Row(), 1);
    EXPECT_EQ(g.Grid()->TextMatrix(1, 1), "D1-1");

    // The last row deleted: the cursor goes to the new last row.
    g.Grid()->setRow(3);
    test::answers().answerMessage(vbYes).title("Advertencia...");
    g.PulsarBtRej(4);
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM items"), "2");
    EXPECT_EQ(g.Grid()->Row(), 2);

    // No: nothing.
    test::answers().answerMessage(vbNo).title("Advertencia...");
    g.PulsarBtRej(4);
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM items"), "2");
}

TEST_F(RejillaDbTest, ExportNeedsTheRightAndWritesEveryRowToTheSheetDatos) {
    QTemporaryDir tmp;
    QStringList mostrados;
    xl::Application::setOpener([&](const QString& ruta) {
        const QString copia = tmp.filePath(QStringLiteral("libro%1.xlsx").arg(mostrados.size()));
        QFile::copy(ruta, copia);
        mostrados << copia;
        return true;
    });
    g.RsRejilla()->setFilter(QStringLiteral("Cantidad > 3"));
    g.CargarRejilla(false);
    g.ExportarExcel();  // the right is refused until the users' check is installed
    EXPECT_TRUE(mostrados.isEmpty());

    QStringList pedidos;
    GeneralPRG::InstalarAutorizar([&](const QString& codigo, const QString& descripcion, int nivel, const QString&,
                                      QString&, QString&, const QString& origen, QString&, TsrParametros*,
                                      ado::RecordsetPtr*) {
        pedidos << codigo + u'|' + descripcion + u'|' + QString::number(nivel) + u'|' + origen;
        return true;
    });
    g.ExportarExcel();
    GeneralPRG::InstalarAutorizar({});
    xl::Application::setOpener({});
    EXPECT_EQ(pedidos, QStringList{"12_800|Exportando datos...|5|BD"});
    ASSERT_EQ(mostrados.size(), 1);
    EXPECT_EQ(g.RsRejilla()->RecordCount(), 2);  // the grid keeps its filter

    xl::Application app;
    auto libro = app.workbooks().open(mostrados[0]);
    auto hoja = libro.worksheets().item(1);
    EXPECT_EQ(hoja.name(), "Datos");
    EXPECT_EQ(hoja.cells(1, 1).value().toText(), "IDITEM");
    EXPECT_EQ(hoja.cells(2, 1).value().toText(), "D1'3");
    EXPECT_EQ(hoja.cells(5, 1).value().toText(), "D1-4");  // every row, not only the filtered ones
    EXPECT_DOUBLE_EQ(hoja.cells(5, 3).value().cDbl(), 5);
}

TEST_F(RejillaDbTest, NavigatorBarDeletesByItsKeyAndStaysInPlace) {
    auto& raw = db().raw();
    raw.exec("DELETE FROM items");
    raw.exec("INSERT INTO items (IdItem) VALUES ('1'), ('2''x'), ('3'), ('4'), ('5')");
    TsrData bar;
    bar.ED = ed.get();
    bar.NombreTabla = QStringLiteral("items");
    bar.CampoLlave = QStringLiteral("IdItem");
    bar.setPermitirEliminar(true);
    bar.setRecordSet(ed->OpenRS(QStringLiteral("SELECT IdItem FROM items ORDER BY IdItem")));
    int borrados = 0;
    QObject::connect(&bar, &TsrData::AfterDelete, [&](bool&) { ++borrados; });
    bar.RecordSet()->setAbsolutePosition(2);
    test::answers().answerMessage(vbYes).title("Advertencia");
    bar.Pulsar(4);
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM items"), "4");
    EXPECT_EQ(bar.RecordSet()->AbsolutePosition(), 2);
    EXPECT_EQ(bar.txtAP->text(), "2");
    EXPECT_EQ(bar.TextRC->text(), "4");
    EXPECT_EQ(borrados, 1);
    bar.Pulsar(3);
    test::answers().answerMessage(vbYes).title("Advertencia");
    bar.Pulsar(4);
    EXPECT_EQ(bar.RecordSet()->AbsolutePosition(), 3);
}

// Pick-list cells are checked as the cursor leaves them within the row.
TEST_F(RejillaDbTest, FreeForcedAndSalespersonLists) {
    auto& raw = db().raw();
    raw.exec("DROP TABLE IF EXISTS vendedores");
    raw.exec("CREATE TABLE vendedores (Codigo VARCHAR(10), Nombre VARCHAR(30))");
    raw.exec("INSERT INTO vendedores VALUES ('V1', 'Ana'), ('V2', 'Luis'), ('X9', 'Otro')");
    auto& nota = Columna(4);
    nota.FormaGenerar = QStringLiteral("ESCOGER");
    nota.SqlEL = QStringLiteral("SELECT Codigo, Nombre FROM vendedores ORDER BY Codigo");
    nota.AnchoCols = QStringLiteral("800; 3000");
    Recargar();
    g.PrincipalModEdit = true;
    Rejilla* v = g.Grid();

    // In the list (any case): the cursor moves on without a question.
    Teclear(1, 4, QStringLiteral("v2"));
    v->setCol(3);
    EXPECT_EQ(v->Col(), 3);
    // Not in it: No keeps the value and lets the cursor move.
    Teclear(1, 4, QStringLiteral("zz"));
    test::answers().answerMessage(vbNo).text("Desea buscar en una lista?").title("Busqueda");
    v->setCol(3);
    EXPECT_EQ(v->Col(), 3);
    EXPECT_EQ(v->TextMatrix(1, 4), "zz");
    // Yes and a pick among the entries that begin so: the cursor stays on the picked value.
    Teclear(1, 4, QStringLiteral("V"));
    test::answers().answerMessage(vbYes).text("Desea buscar en una lista?");
    test::answers().answerPick(1);
    v->setCol(3);
    EXPECT_EQ(v->Col(), 4);
    EXPECT_EQ(v->TextMatrix(1, 4), "V2");
    ASSERT_TRUE(g.CollRsRet(QStringLiteral("Nota")));
    EXPECT_EQ(g.CollRsRet(QStringLiteral("Nota"))->Fields().Item(QStringLiteral("Nombre")).Value().toText(), "Luis");
    v->setCol(3);
    EXPECT_EQ(v->Col(), 3);
    // Yes, but no entry begins so: no list, the cursor stays.
    Teclear(1, 4, QStringLiteral("Q"));
    test::answers().answerMessage(vbYes).text("Desea buscar en una lista?");
    v->setCol(3);
    EXPECT_EQ(v->Col(), 4);

    // A forced list opens at once; a pick lets the cursor move, nothing chosen keeps it.
    nota.Forzarlista = true;
    Recargar();
    Teclear(1, 4, QStringLiteral("x"));
    test::answers().answerPick(0);
    v->setCol(3);
    EXPECT_EQ(v->Col(), 3);
    EXPECT_EQ(v->TextMatrix(1, 4), "X9");
    Teclear(1, 4, QStringLiteral("V"));
    test::answers().cancel(Question::Kind::Pick);
    v->setCol(3);
    EXPECT_EQ(v->Col(), 4);

    // A salesperson: empty is accepted, "*" empties the cell and offers the whole list.
    nota.Forzarlista = false;
    nota.Nombre = QStringLiteral("Vendedor");
    Recargar();
    Teclear(1, 4, QString());
    v->setCol(3);
    EXPECT_EQ(v->Col(), 3);
    Teclear(1, 4, QStringLiteral("*"));
    test::answers().answerPick(2);
    v->setCol(3);
    EXPECT_EQ(v->Col(), 4);
    EXPECT_EQ(v->TextMatrix(1, 4), "X9");
    Teclear(1, 4, QStringLiteral("nadie"));  // no entry begins so: no list, the cursor stays
    v->setCol(3);
    EXPECT_EQ(v->Col(), 4);

    // A grid not in edit mode checks nothing.
    g.PrincipalModEdit = false;
    v->setCol(3);
    EXPECT_EQ(v->Col(), 3);
}

// Descriptions are looked up on entering their column; the source value stays literal text.
TEST_F(RejillaDbTest, DescriptionsFromTheLeftOnly) {
    auto& raw = db().raw();
    raw.exec("DROP TABLE IF EXISTS vendedores");
    raw.exec("CREATE TABLE vendedores (Codigo VARCHAR(10), Nombre VARCHAR(30))");
    raw.exec("INSERT INTO vendedores VALUES ('O''B\\\\', 'Comilla'), ('V1', NULL)");
    auto& doc = Columna(2);
    doc.FormaGenerar = QStringLiteral("DESCRIBIR");
    doc.SqlEL = QStringLiteral("SELECT Nombre FROM vendedores WHERE Codigo = '|@OLDCOL|'");
    Recargar();
    Rejilla* v = g.Grid();
    v->setRow(1);
    v->setCol(1);
    v->setTextMatrix(1, 1, QStringLiteral("O'B\\"));
    v->setCol(2);
    EXPECT_EQ(v->TextMatrix(1, 2), "Comilla");
    v->setTextMatrix(1, 2, QStringLiteral("kept"));
    v->setCol(3);
    v->setCol(2);  // from the right: nothing
    EXPECT_EQ(v->TextMatrix(1, 2), "kept");
    v->setTextMatrix(1, 1, QStringLiteral("V1"));  // a NULL description keeps the cell
    v->setCol(1);
    v->setCol(2);
    EXPECT_EQ(v->TextMatrix(1, 2), "kept");
    v->setTextMatrix(1, 1, QString());  // no value: empty, nothing asked of the server
    v->setCol(1);
    v->setCol(2);
    EXPECT_EQ(v->TextMatrix(1, 2), "");
    EXPECT_EQ(g.SqlDescribir(QStringLiteral("SELECT Nombre FROM nada WHERE Codigo = '|1|'"), QStringLiteral("|"),
                             QStringLiteral("V1")),
              "!");
}

// Journal lines: the cross-with column lists open balances of accounts that keep them.
TEST_F(RejillaDbTest, CrossWithColumnOfJournalLines) {
    auto& raw = db().raw();
    raw.exec("DROP TABLE IF EXISTS lineas");
    raw.exec("CREATE TABLE lineas (Cuenta VARCHAR(10), IdLinea VARCHAR(10) PRIMARY KEY, Tercero VARCHAR(10), "
             "CruzarCon VARCHAR(10), EsPrincipal TINYINT)");
    raw.exec("INSERT INTO lineas VALUES ('1105', 'L1', 'T1', 'FV-1', 1), ('1305', 'L2', 'T1', NULL, 0)");
    raw.exec("DROP VIEW IF EXISTS `06cuentas`");
    raw.exec("DROP TABLE IF EXISTS `06cuentas`");
    raw.exec("CREATE TABLE `06cuentas` (Codigo VARCHAR(10), ManejaSaldosIniciales TINYINT, NaturalezaCta VARCHAR(10), "
             "Porcentaje DOUBLE, BaseMin DOUBLE)");
    raw.exec("INSERT INTO `06cuentas` VALUES ('1105', 0, 'DEBITO', 0, 0), ('1305', 1, 'DEBITO', 0, 0)");
    raw.exec("DROP TABLE IF EXISTS cartera");
    raw.exec("CREATE TABLE cartera (Documento VARCHAR(10), Tercero VARCHAR(10), Saldo DOUBLE)");
    raw.exec("INSERT INTO cartera VALUES ('FV-7', 'T1', 50), ('FV-8', 'T1', 0), ('FV-9', 'T2', 10)");
    Armar(QStringLiteral("lineas"), {"Cuenta", "IdLinea", "Tercero", "CruzarCon", "EsPrincipal"},
          {"TEXTO", "TEXTO", "TEXTO", "TEXTO", "LOGICO"}, {"", "LLAVE", "", "", ""}, 1);
    auto& cruzar = Columna(4);
    cruzar.FormaGenerar = QStringLiteral("ESCOGER");
    cruzar.SqlEL = QStringLiteral("SELECT Documento, Saldo FROM cartera WHERE Tercero = '|3|'");
    Recargar();
    g.PrincipalModEdit = true;
    Rejilla* v = g.Grid();

    // An account without opening balances crosses with nothing: the cell and the mark are cleared.
    Teclear(1, 4, QStringLiteral("FV-1"));
    v->setCol(3);
    EXPECT_EQ(v->Col(), 3);
    EXPECT_EQ(v->TextMatrix(1, 4), "");
    EXPECT_EQ(v->TextMatrix(1, 5), "0");
    EXPECT_FALSE(g.EsPrincipal);

    // "!" marks the line principal.
    Teclear(2, 4, QStringLiteral("!"));
    test::answers().answerMessage(vbYes).text("¿Desea marcar este Asiento como Principal?").title("TelvarSQL Cartera");
    v->setCol(3);
    EXPECT_EQ(v->Col(), 3);
    EXPECT_EQ(v->TextMatrix(2, 4), "");
    EXPECT_EQ(v->TextMatrix(2, 5), "-1");
    // A principal line may leave the cell empty.
    v->setCol(4);
    v->setCol(3);
    EXPECT_EQ(v->Col(), 3);

    // Only documents with a balance are offered.
    Teclear(2, 4, QStringLiteral("FV"));
    test::answers().answerPick(0);
    v->setCol(3);
    EXPECT_EQ(v->TextMatrix(2, 4), "FV-7");
    EXPECT_EQ(v->Col(), 3);
    // None begins so (the third party has balances under other numbers): the message, and the
    // cursor goes to the third party.
    Teclear(2, 4, QStringLiteral("NC"));
    test::answers().answerMessage(vbOK).textContains("no tiene Saldos en Cartera");
    v->setCol(1);
    EXPECT_EQ(v->Col(), 3);
    EXPECT_EQ(v->Row(), 2);
}

// Lookups of a definition the company's tables hold, as a hostile backup brings them, typed into
// by the company's Admin (whose account reaches every company of the server) and on the server
// administrator's session: nothing outside the company changes, checked at the server.
TEST_F(RejillaDbTest, TheCompanysLookupsChangeNothingOutsideItWhoeverTypes) {
    const QString otra = db().name() + "_otra";
    auto& r = db().raw();
    auto limpiar = [&] {
        r.exec("DROP DATABASE IF EXISTS `" + otra + "`");
        r.exec("DROP USER IF EXISTS 'trj_admin'@'%'");
        r.exec("DROP FUNCTION IF EXISTS guarda");
        r.exec("DROP TABLE IF EXISTS buzon");
    };
    limpiar();
    r.exec(dataforms::SentenciasDefinicion::DefinicionTabla());
    r.exec("CREATE DATABASE `" + otra + "`");
    r.exec("CREATE TABLE `" + otra + "`.secreto (x INT PRIMARY KEY)");
    r.exec("INSERT INTO `" + otra + "`.secreto VALUES (1)");
    r.exec("CREATE FUNCTION `" + otra + "`.borra() RETURNS INT MODIFIES SQL DATA BEGIN DELETE FROM `" + otra +
           "`.secreto; RETURN 1; END");
    r.exec("CREATE TABLE buzon (v LONGTEXT) ENGINE=Aria");
    r.exec("CREATE FUNCTION guarda(x LONGTEXT) RETURNS INT MODIFIES SQL DATA SQL SECURITY DEFINER BEGIN "
           "INSERT INTO buzon VALUES (x); RETURN 1; END");
    r.exec("CREATE USER 'trj_admin'@'%' IDENTIFIED BY 'c-admin'");
    const QString derechos = ado::ServerGrants::accountRights("Admin").database;
    for (const QString& bd : {db().name(), otra})
        r.exec(ado::ServerGrants::grantOnDatabase(derechos, bd, ado::ServerGrants::account("trj_admin", "%")));
    auto admin = test::openTsrADO(db().name(), "trj_admin", "c-admin");
    ASSERT_TRUE(admin);

    g.FrmCfg->Origen = appdef::CfgBD;
    auto& nota = Columna(4);
    auto& doc = Columna(2);
    const QString borra = "`" + otra + "`.borra()";
    struct Quien {
        const char* usuario;
        dbaccess::TsrADO* ed;
    };
    for (const Quien& q : {Quien{"Admin", admin.get()}, Quien{"root", ed.get()}}) {
        SCOPED_TRACE(q.usuario);
        telvar::Sesion().usuario = QString::fromUtf8(q.usuario);
        telvar::Sesion().fmED = q.ed;
        Rejilla* v = nullptr;
        auto armar = [&] {
            Recargar();
            g.EntornoDatos = q.ed;
            g.PrincipalModEdit = true;
            v = g.Grid();
        };
        // A pick list that writes: the administrator is shown it and asked; No runs nothing.
        nota.FormaGenerar = QStringLiteral("ESCOGER");
        nota.SqlEL = "DELETE FROM `" + otra + "`.secreto";
        armar();
        Teclear(1, 4, QStringLiteral("x"));
        test::answers().answerMessage(vbNo).textContains("DELETE FROM `" + otra + "`.secreto");
        v->setCol(3);
        EXPECT_ALL_ANSWERED();
        // One that reads through another database's routine runs in the read-only mode: the server
        // refuses it, typed in the cell and from F11 alike.
        nota.SqlEL = "SELECT x FROM `" + otra + "`.secreto WHERE " + borra + " = 1";
        armar();
        Teclear(1, 4, QStringLiteral("x"));
        test::answers().answerMessage(vbOK).textContains("READ ONLY");
        test::answers().answerMessage(vbNo).text("Desea buscar en una lista?");
        v->setCol(3);
        EXPECT_ALL_ANSWERED();
        // One calling the company's own function, which keeps what it reads in an Aria table that
        // no rollback reaches: the same, and nothing is kept.
        nota.SqlEL = "SELECT guarda((SELECT GROUP_CONCAT(x) FROM `" + otra + "`.secreto)) AS x";
        armar();
        Teclear(1, 4, QStringLiteral("x"));
        test::answers().answerMessage(vbOK).textContains("READ ONLY");
        test::answers().answerMessage(vbNo).text("Desea buscar en una lista?");
        v->setCol(3);
        EXPECT_ALL_ANSWERED();
        EXPECT_EQ(r.scalar("SELECT COUNT(*) FROM buzon"), "0");
        // A description entered from the left: the same.
        nota.FormaGenerar.clear();
        doc.FormaGenerar = QStringLiteral("DESCRIBIR");
        doc.SqlEL = "SELECT " + borra + " FROM items WHERE IdItem = '|@OLDCOL|'";
        armar();
        v->setRow(1);
        v->setCol(1);
        v->setCol(2);
        EXPECT_EQ(v->TextMatrix(1, 2), "!");
        doc.FormaGenerar.clear();
        EXPECT_EQ(r.scalar("SELECT COUNT(*) FROM `" + otra + "`.secreto"), "1");
    }
    nota.SqlEL.clear();
    doc.SqlEL.clear();
    telvar::Sesion().fmED = ed.get();
    admin.reset();
    limpiar();
}

// A row's linked form opens with the user's rights and the filter of its words.
TEST_F(RejillaDbTest, LinkedFormOpensFilteredWithTheUsersRights) {
    auto& raw = db().raw();
    raw.exec("DROP TABLE IF EXISTS privilegios, formularios, menu, comprobantes");
    raw.exec("CREATE TABLE privilegios (CodUser VARCHAR(20), CodForm VARCHAR(20), Filtro TEXT, PriInsertar TINYINT, "
             "PriEditar TINYINT, PriEliminar TINYINT)");
    raw.exec("CREATE TABLE formularios (IdForm VARCHAR(20), FormPRG VARCHAR(40), Filtro TEXT, ObjetoSQL VARCHAR(64), "
             "Tipo_Obj_SQL VARCHAR(20), Titulo VARCHAR(60), SePuedeAgregar TINYINT, SePuedeModificar TINYINT, "
             "SePuedeEliminar TINYINT)");
    raw.exec("CREATE TABLE menu (IdItem VARCHAR(10), CodForm VARCHAR(20))");
    raw.exec("CREATE TABLE comprobantes (IdComprobante VARCHAR(10), Descripcion VARCHAR(40))");
    raw.exec("INSERT INTO comprobantes VALUES ('FV', 'Factura'), ('NC', 'Nota credito'), ('RC', 'Recibo')");
    raw.exec("INSERT INTO formularios VALUES ('F1', 'FRMPRUEBA', 'ESCOGERTD|MESACT|OTRA', 'docs', 'TABLA', 'Documentos', "
             "1, 0, 1), ('F2', 'FRMPRUEBA', NULL, 'x', 'TABLA', 'Sin menu', 1, 1, 1)");
    raw.exec("INSERT INTO privilegios VALUES ('ana', 'F1', '''FV'', ''NC''', 1, 1, NULL), ('ana', 'F2', NULL, 1, 1, 1)");
    raw.exec("INSERT INTO menu VALUES ('01.3', 'F1')");
    telvar::Sesion().usuario = QStringLiteral("ana");
    telvar::Sesion().mesACT = QStringLiteral("2405");
    QList<QWidget*> abiertas;
    ClassFactory::registerClass<QWidget>(QStringLiteral("FRMPRUEBA"), [&] {
        auto w = std::make_unique<QWidget>();
        w->setProperty("EsFormDatos", true);
        abiertas << w.get();
        return w;
    });

    g.FormLink = QStringLiteral("F9");
    test::answers().answerMessage(vbOK).text("Usted no tiene permiso para abrir el Formulario F9").title("Acceso Denegado");
    g.AbrirFormLink(QStringLiteral("F9"), 1, QString(), QString(), QString());
    test::answers().answerMessage(vbOK).text("No se han definido los parametro correctos para el Usuario: ana");
    g.AbrirFormLink(QStringLiteral("F2"), 1, QString(), QString(), QString());
    EXPECT_TRUE(abiertas.isEmpty());

    // The document type of the row: no question.
    g.AbrirFormLink(QStringLiteral("F1"), 1, QStringLiteral("7"), QString(), QStringLiteral("FV"));
    ASSERT_EQ(abiertas.size(), 1);
    QWidget* w = abiertas[0];
    EXPECT_EQ(w->property("FiltroWhere").toString(), " WHERE TipoComprobante = 'FV' AND Mes = '2405'");
    EXPECT_EQ(w->property("CampoWhere").toString(), "TipoComprobante");
    EXPECT_EQ(w->property("ValorWhere").toString(), "FV");
    EXPECT_EQ(w->property("TituloFrm").toString(), "Documentos");
    EXPECT_EQ(w->property("SQLform").toString(), "docs");
    EXPECT_EQ(w->property("VrInicial").toString(), "7");
    EXPECT_EQ(w->property("IdItem").toString(), "01.3");
    EXPECT_TRUE(w->property("PermitirADD").toBool());
    EXPECT_FALSE(w->property("PermitirEDIT").toBool());    // the form allows no edit
    EXPECT_FALSE(w->property("PermitirDELETE").toBool());  // a NULL right
    w->close();

    // Without one the user picks among his own types; closing the list opens nothing.
    test::answers().cancel(Question::Kind::Pick);
    g.AbrirFormLink(QStringLiteral("F1"), 1, QString(), QString(), QString());
    EXPECT_EQ(abiertas.size(), 1);
    test::answers().answerPick(1);
    g.AbrirFormLink(QStringLiteral("F1"), 1, QString(), QString(), QString());
    ASSERT_EQ(abiertas.size(), 2);
    EXPECT_EQ(abiertas[1]->property("ValorWhere").toString(), "NC");
    EXPECT_EQ(abiertas[1]->property("TituloFrm").toString(), "Nota credito");
    abiertas[1]->close();
    ClassFactory::unregisterClass(QStringLiteral("FRMPRUEBA"));
}

// F11 on a pick-list column: the list over the text typed so far, the choice in the cell.
TEST_F(RejillaDbTest, F11PicksIntoTheCell) {
    auto& raw = db().raw();
    raw.exec("DROP TABLE IF EXISTS vendedores");
    raw.exec("CREATE TABLE vendedores (Codigo VARCHAR(10), Nombre VARCHAR(30))");
    raw.exec("INSERT INTO vendedores VALUES ('V1', 'Ana'), ('V2', 'Luis'), ('X9', 'Otro')");
    auto& nota = Columna(4);
    nota.FormaGenerar = QStringLiteral("ESCOGER");
    nota.SqlEL = QStringLiteral("SELECT Codigo, Nombre FROM vendedores ORDER BY Codigo");
    Recargar();
    g.PrincipalModEdit = true;
    Rejilla* v = g.Grid();
    v->setRow(2);
    v->setCol(4);
    v->setText(QStringLiteral("x"));
    g.FilaModificada = false;
    int f11 = TsrKeyCodes::F11;
    test::answers().answerPick(0);
    emit v->KeyDown(f11, 0);
    EXPECT_EQ(v->TextMatrix(2, 4), "X9");
    EXPECT_TRUE(g.FilaModificada);
    // Another column: nothing.
    v->setCol(3);
    emit v->KeyDown(f11, 0);
}

// A detail grid without the document's number stops after the file; without a type it asks one.
TEST_F(RejillaDbTest, ImportAsksTheTypeAndNeedsTheNumber) {
    GeneralPRG::InstalarAutorizar([](const QString&, const QString&, int, const QString&, QString&, QString&,
                                     const QString&, QString&, TsrParametros*, ado::RecordsetPtr*) { return true; });
    g.ModoBt(false);
    g.FrmCfg->SeccionD().TablaPri = QStringLiteral("items");  // no header field gives its number
    test::answers().answerButton(1).title("Importar datos XLS");
    test::answers().answerOpenFile(QStringLiteral("libro.xlsx"));
    test::answers().answerMessage(vbOK).text("Ocurrio un error buscando el Numero del Documento");
    g.ImportarExcel();

    g.FrmCfg->SeccionD().TablaPri = QStringLiteral("diario");
    QObject::connect(&g, &RejillaEsp::ObtenerCmpSM, [](const QString& campo, Variant& valor, bool&) {
        if (campo == u"NumeroComp") valor = Variant(QStringLiteral("5"));
    });
    test::answers().answerOpenFile(QStringLiteral("no-existe.xlsx"));
    test::answers().answerInput(QStringLiteral("CE")).text("Digite el tipo de comprobante").title("Inconsistencia TipoDocu");
    test::answers().answerMessage(vbAbort).title("Error inesperado");  // the file cannot be read
    g.ImportarExcel();
    EXPECT_EQ(g.TD, "CE");
    GeneralPRG::InstalarAutorizar({});
}

// Sheets imported into the grid's table: a detail grid (delete-and-import, a failing row, no
// sheet) and a principal grid (updates, a key found twice).
class RejillaImportTest : public RejillaDbTest {
protected:
    // The section writes `tabla` (key `llave`); one field a column, numbers unquoted.
    void Seccion(const QString& tabla, const QStringList& nombres, const QStringList& tipos, const QString& llave) {
        g.FrmCfg = std::make_shared<appdef::cFormulario>();
        g.FrmCfg->CodForm = QStringLiteral("T02");
        auto& s = g.FrmCfg->SeccionD();
        g.SecCfg = &s;
        s.TablaPri = tabla;
        s.LlaveUnica = llave;
        auto& campos = s.Campos();
        campos.setIdForm(QStringLiteral("T02"));
        auto rsg = campos.rsg();
        for (int i = 0; i < nombres.size(); ++i) {
            auto c = std::make_shared<appdef::cCampo>();
            c->Index = std::int16_t(i);
            c->Nombre = nombres[i];
            c->setTipo(tipos[i]);
            c->TablaAct = tabla;
            c->CampoAct = nombres[i];
            c->SepTD = tipos[i] == u"NUMERO" ? QString() : QStringLiteral("'");
            campos.Add(c, QStringLiteral("T02-") + c->Nombre);
            rsg->AddNew({"IndexC", "Tabla", "NomCampo", "Campo", "Tipo", "Origen"},
                        {Variant(i), Variant(tabla), Variant(c->Nombre), Variant(c->Nombre), Variant(c->Tipo()),
                         Variant(nombres[i] == llave ? QStringLiteral("LLAVE") : QString())});
        }
        campos.Tbls()->Add(tabla, llave, QStringLiteral("'"));
        g.NombreTabla = tabla;
        GeneralPRG::InstalarAutorizar([](const QString&, const QString&, int, const QString&, QString&, QString&,
                                         const QString&, QString&, TsrParametros*, ado::RecordsetPtr*) { return true; });
    }
    void TearDown() override {
        GeneralPRG::InstalarAutorizar({});
        RejillaDbTest::TearDown();
    }
    // A workbook with one sheet of rows; the path.
    QString Libro(const QString& hoja, const QList<QList<Variant>>& filas) {
        xl::Application app;
        auto libro = app.workbooks().add();
        auto h = libro.worksheets().item(1);
        h.setName(hoja);
        for (int r = 0; r < filas.size(); ++r)
            for (int c = 0; c < filas[r].size(); ++c) h.cells(r + 1, c + 1).setValue(filas[r][c]);
        const QString ruta = tmp_.filePath(hoja + QStringLiteral(".xlsx"));
        libro.saveAs(ruta);
        libro.close(false);
        app.quit();
        return ruta;
    }
    QTemporaryDir tmp_;
};

TEST_F(RejillaImportTest, DetailRowsReplaceTheDocumentsItemsInOneTransaction) {
    auto& raw = db().raw();
    raw.exec("DROP TABLE IF EXISTS itemsentradas");
    raw.exec("CREATE TABLE itemsentradas (IdEntrada VARCHAR(20) PRIMARY KEY, DocRelacionado VARCHAR(20), Orden INT, "
             "Cantidad DOUBLE, Nota VARCHAR(10))");
    raw.exec("INSERT INTO itemsentradas VALUES ('D1-1', 'D1', 1, 9, 'vieja'), ('D1-2', 'D1', 2, 9, 'vieja'), "
             "('D2-1', 'D2', 1, 9, 'otra')");
    Seccion(QStringLiteral("itemsentradas"), {"IdEntrada", "DocRelacionado", "Orden", "Cantidad", "Nota"},
            {"TEXTO", "TEXTO", "NUMERO", "NUMERO", "TEXTO"}, QStringLiteral("IdEntrada"));
    g.ClaveHija = QStringLiteral("DocRelacionado");
    g.TD = QStringLiteral("FV");
    int despues = 0;
    QObject::connect(&g, &RejillaEsp::ObtenerCmpSM, [](const QString& campo, Variant& valor, bool&) {
        if (campo == u"NumeroDoc") valor = Variant(QStringLiteral("77"));
    });
    QObject::connect(&g, &RejillaEsp::DespuesDeImportar, [&] { ++despues; });
    auto contar = [&] { return raw.scalar("SELECT GROUP_CONCAT(CONCAT(IdEntrada, ':', Orden, ':', Cantidad, ':', Nota) "
                                          "ORDER BY IdEntrada) FROM itemsentradas"); };

    // Not while the host edits.
    g.ModoBt(true);
    test::answers().answerMessage(vbOK).text("No puede importar datos mientras el Formulario está en MODO EDICION");
    g.ImportarExcel();
    g.ModoBt(false);

    // A sheet of another name: nothing changes.
    const QString otro = Libro(QStringLiteral("FV78"), {{Variant(QStringLiteral("IdEntrada"))}});
    test::answers().answerButton(0).title("Importar datos XLS");
    test::answers().answerMessage(vbYes).title("ADVERTENCIA").textContains("items del documento << FV # 77 >>");
    test::answers().answerOpenFile(otro);
    test::answers().answerMessage(vbOK).text("No existe una hoja llamada [FV77]");
    g.ImportarExcel();
    const QString antes = contar();
    EXPECT_EQ(antes, "D1-1:1:9:vieja,D1-2:2:9:vieja,D2-1:1:9:otra");

    // A failing row answered No: everything undone, the delete too.
    const QString libro = Libro(QStringLiteral("fv77"),
                                {{Variant(QStringLiteral("Orden")), Variant(QStringLiteral("IdEntrada")),
                                  Variant(QStringLiteral("Cantidad")), Variant(QStringLiteral("Nota")),
                                  Variant(QStringLiteral("Otra"))},
                                 {Variant(1), Variant(QStringLiteral("D1-1")), Variant(2.5), Variant(QStringLiteral("O'B\\")),
                                  Variant(QStringLiteral("x"))},
                                 {Variant(2), Variant(QString()), Variant(3), Variant(QStringLiteral("sin llave"))},
                                 {Variant(3), Variant(QStringLiteral("D1-3")), Variant(4),
                                  Variant(QStringLiteral("demasiado largo"))},
                                 {Variant(4), Variant(QStringLiteral("D1-4")), Variant(5), Variant(QStringLiteral("d"))}});
    test::answers().answerButton(0).title("Importar datos XLS");
    test::answers().answerMessage(vbYes).title("ADVERTENCIA");
    test::answers().answerOpenFile(libro);
    test::answers().answerMessage(vbNo).textContains("Ocurrio un error insertando la fila [4]");
    g.ImportarExcel();
    EXPECT_EQ(contar(), antes);
    EXPECT_EQ(despues, 0);
    EXPECT_FALSE(ed->TransaccionIniciada());

    // Yes: the other rows are kept; texts are stored as the cells hold them.
    test::answers().answerButton(0).title("Importar datos XLS");
    test::answers().answerMessage(vbYes).title("ADVERTENCIA");
    test::answers().answerOpenFile(libro);
    test::answers().answerMessage(vbYes).textContains("Ocurrio un error insertando la fila [4]");
    test::answers().answerMessage(vbOK).textContains("Proceso terminado...\r\nFilas importadas: 2\r\nFilas no importadas: 1\r\nFila 4: ");
    g.ImportarExcel();
    EXPECT_EQ(contar(), "D1-1:1:2.5:O'B\\,D1-4:4:5:d,D2-1:1:9:otra");
    EXPECT_EQ(raw.scalar("SELECT GROUP_CONCAT(DISTINCT DocRelacionado) FROM itemsentradas WHERE IdEntrada LIKE 'D1%'"), "D1");
    EXPECT_EQ(despues, 1);

    // Import only: a known key is updated, a new one inserted.
    const QString segundo = Libro(QStringLiteral("FV77"),
                                  {{Variant(QStringLiteral("Orden")), Variant(QStringLiteral("IdEntrada")),
                                    Variant(QStringLiteral("Nota"))},
                                   {Variant(1), Variant(QStringLiteral("D1-1")), Variant(QStringLiteral("nueva"))},
                                   {Variant(7), Variant(QStringLiteral("D1-7")), Variant(QStringLiteral("g"))}});
    test::answers().answerButton(1).title("Importar datos XLS");
    test::answers().answerOpenFile(segundo);
    test::answers().answerMessage(vbOK).text("Proceso terminado...\r\nFilas importadas: 2");
    g.ImportarExcel();
    EXPECT_EQ(raw.scalar("SELECT CONCAT(Nota, ':', Cantidad) FROM itemsentradas WHERE IdEntrada = 'D1-1'"), "nueva:2.5");
    EXPECT_EQ(raw.scalar("SELECT CONCAT(DocRelacionado, ':', Orden) FROM itemsentradas WHERE IdEntrada = 'D1-7'"), "D1:7");
}

TEST_F(RejillaImportTest, PrincipalGridUpdatesByKeyAndSkipsKeysFoundTwice) {
    auto& raw = db().raw();
    raw.exec("DROP TABLE IF EXISTS clientes");
    raw.exec("CREATE TABLE clientes (Codigo VARCHAR(10), Nombre VARCHAR(30))");
    raw.exec("INSERT INTO clientes VALUES ('C1', 'Uno'), ('C2', 'Dos'), ('C2', 'Dos bis')");
    g.EsPrincipal = true;
    g.ModoBt(false);
    Seccion(QStringLiteral("clientes"), {"Codigo", "Nombre"}, {"TEXTO", "TEXTO"}, QStringLiteral("Codigo"));
    const QString sinLlave = Libro(QStringLiteral("Clientes"), {{Variant(QStringLiteral("Nombre"))},
                                                                {Variant(QStringLiteral("x"))}});
    test::answers().answerButton(1).title("Importar datos XLS");
    test::answers().answerOpenFile(sinLlave);
    test::answers().answerMessage(vbOK).text("La clave principal de formulario no está en el Hoja de Excel");
    g.ImportarExcel();

    const QString libro = Libro(QStringLiteral("clientes"),
                                {{Variant(QStringLiteral("codigo")), Variant(QStringLiteral("Nombre"))},
                                 {Variant(QStringLiteral("c1")), Variant(QStringLiteral("Uno'"))},  // as the server compares
                                 {Variant(QStringLiteral("C2")), Variant(QStringLiteral("nunca"))},
                                 {Variant(QStringLiteral("C3")), Variant(QStringLiteral("Tres"))}});
    test::answers().answerButton(1).title("Importar datos XLS");
    test::answers().answerOpenFile(libro);
    test::answers().answerMessage(vbOK).text("Proceso terminado...\r\nFilas importadas: 2\r\nFilas no importadas: 1\r\nFila 3: la clave C2 está más de una vez en clientes");
    g.ImportarExcel();
    EXPECT_EQ(raw.scalar("SELECT GROUP_CONCAT(CONCAT(Codigo, ':', Nombre) ORDER BY Codigo, Nombre) FROM clientes"),
              "c1:Uno',C2:Dos,C2:Dos bis,C3:Tres");
}

// New rows go to the server many to a statement; a row the server refuses sends its batch again
// row by row, asks about that row alone and keeps the others.
TEST_F(RejillaImportTest, NewRowsGoManyToAStatement) {
    auto& raw = db().raw();
    raw.exec("DROP TABLE IF EXISTS clientes");
    raw.exec("CREATE TABLE clientes (Codigo VARCHAR(10) PRIMARY KEY, Nombre VARCHAR(8))");
    g.EsPrincipal = true;
    g.ModoBt(false);
    Seccion(QStringLiteral("clientes"), {"Codigo", "Nombre"}, {"TEXTO", "TEXTO"}, QStringLiteral("Codigo"));
    auto inserts = [&] {
        auto rs = ed->OpenRS(QStringLiteral("SHOW SESSION STATUS LIKE 'Com_insert'"));
        return rs && !rs->isEOF() ? rs->Fields()[1].Value().toText().toInt() : -1;
    };
    for (const bool falla : {false, true}) {
        SCOPED_TRACE(falla ? "a row refused" : "all rows taken");
        raw.exec("TRUNCATE TABLE clientes");
        QList<QList<Variant>> filas = {{Variant(QStringLiteral("Codigo")), Variant(QStringLiteral("Nombre"))}};
        for (int i = 1; i <= 40; ++i)
            filas.append({Variant(QStringLiteral("K%1").arg(i)),
                          Variant(falla && i == 17 ? QStringLiteral("demasiado largo") : QStringLiteral("n'%1").arg(i))});
        const QString libro = Libro(QStringLiteral("clientes"), filas);
        test::answers().answerOpenFile(libro);
        if (falla) test::answers().answerMessage(vbYes).textContains("Ocurrio un error insertando la fila [18]");
        test::answers().answerMessage(vbOK).textContains(falla ? "Proceso terminado...\r\nFilas importadas: 39\r\nFilas no importadas: 1\r\nFila 18: "
                                                                : "Proceso terminado...\r\nFilas importadas: 40");
        const int antes = inserts();
        g.ImportarExcel();
        EXPECT_ALL_ANSWERED();
        EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM clientes"), falla ? "39" : "40");
        EXPECT_EQ(raw.scalar("SELECT Nombre FROM clientes WHERE Codigo = 'K40'"), "n'40");
        // One statement for all; with a refused row, the failed one and then one per row.
        EXPECT_EQ(inserts() - antes, falla ? 41 : 1);
    }
}

// A workbook written by an outside program (openpyxl) with time, date-time, date and duration
// cells: each reaches its column as the cell holds it, whatever the regional display of times.
TEST_F(RejillaImportTest, TimeAndDateTimeCellsReachTheirColumnsAsTheCellHoldsThem) {
    const QString libro = tmp_.filePath(QStringLiteral("turnos.xlsx"));
    QProcess py;
    // The system's interpreter carries the packaged openpyxl; a per-user one first on the PATH may not.
    const QString python = QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                             : QStringLiteral("python3");
    py.start(python, {QStringLiteral("-c"), QStringLiteral(R"(
import datetime, sys, openpyxl
wb = openpyxl.Workbook()
ws = wb.active
ws.title = 'turnos'
ws.append(['Codigo', 'Hora', 'Momento', 'Dia', 'Duracion'])
ws.append(['T1', datetime.time(13, 45, 0), datetime.datetime(2026, 3, 4, 13, 14, 15), datetime.date(2026, 3, 4),
           datetime.timedelta(hours=30, minutes=5)])
ws.append(['T2', datetime.time(0, 0, 1), datetime.datetime(2026, 12, 31, 23, 59, 59), datetime.date(1999, 12, 31),
           datetime.timedelta(minutes=90)])
wb.save(sys.argv[1])
)"), libro});
    py.waitForFinished(60000);
    if (py.exitCode() != 0 || !QFile::exists(libro)) {
        const QString por = QString::fromUtf8(py.readAllStandardError());
        if (test::underCI()) FAIL() << "python3 with openpyxl needed: " << por.toStdString();
        GTEST_SKIP() << "no python3 with openpyxl: " << por.toStdString();
    }
    auto& raw = db().raw();
    raw.exec("DROP TABLE IF EXISTS turnos");
    raw.exec("CREATE TABLE turnos (Codigo VARCHAR(10) PRIMARY KEY, Hora TIME, Momento DATETIME, Dia DATE, Duracion TIME)");
    g.EsPrincipal = true;
    g.ModoBt(false);
    Seccion(QStringLiteral("turnos"), {"Codigo", "Hora", "Momento", "Dia", "Duracion"},
            {"TEXTO", "TEXTO", "FECHA", "FECHA", "TEXTO"}, QStringLiteral("Codigo"));
    test::answers().answerOpenFile(libro);
    test::answers().answerMessage(vbOK).text("Proceso terminado...\r\nFilas importadas: 2");
    g.ImportarExcel();
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(raw.rows("SELECT Codigo, Hora, Momento, Dia, Duracion FROM turnos ORDER BY Codigo"),
              (QList<QStringList>{{"T1", "13:45:00", "2026-03-04 13:14:15", "2026-03-04", "30:05:00"},
                                  {"T2", "00:00:01", "2026-12-31 23:59:59", "1999-12-31", "01:30:00"}}));
}

// A workbook as openpyxl writes it (ISO dates, formulas without a stored result): an empty cell of
// a number, date or time column is the column's empty value (NULL, or its default), an ISO cell
// holding a time alone is that time, and a cell that cannot be read refuses its row alone, named
// by its row and column; the end counts the rows that came in and lists the others.
TEST_F(RejillaImportTest, EmptyAndUnreadableCellsOfAnOpenpyxlWorkbook) {
    const QString libro = tmp_.filePath(QStringLiteral("lista.xlsx"));
    QProcess py;
    const QString python = QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                             : QStringLiteral("python3");
    py.start(python, {QStringLiteral("-c"), QStringLiteral(R"(
import datetime, sys, openpyxl
wb = openpyxl.Workbook(iso_dates=True)
ws = wb.active
ws.title = 'lista'
ws.append(['Codigo', 'Cantidad', 'Precio', 'Dia', 'Hora', 'Peso'])
ws.append(['L1', None, None, None, datetime.time(13, 45, 30), 4])
ws.append(['L2', '=1+1', 1, None, None, 1])
ws.append(['L3', 'abc', 1, None, None, 1])
ws.append(['L4', 2.5, 1, None, None, None])
ws.append(['L9', None, None, None, None, 8])
ws.append(['L5', 1, 1, 'mañana', None, 1])
ws.append(['L6', 3, '1.234,5', datetime.date(2026, 3, 4), datetime.time(0, 0, 1), 2])
wb.save(sys.argv[1])
)"), libro});
    py.waitForFinished(60000);
    if (py.exitCode() != 0 || !QFile::exists(libro)) {
        const QString por = QString::fromUtf8(py.readAllStandardError());
        if (test::underCI()) FAIL() << "python3 with openpyxl needed: " << por.toStdString();
        GTEST_SKIP() << "no python3 with openpyxl: " << por.toStdString();
    }
    auto& raw = db().raw();
    raw.exec("DROP TABLE IF EXISTS lista");
    raw.exec("CREATE TABLE lista (Codigo VARCHAR(10) PRIMARY KEY, Cantidad DOUBLE, Precio DECIMAL(10,2) NOT NULL DEFAULT 7, "
             "Dia DATE, Hora TIME, Peso INT NOT NULL)");
    raw.exec("INSERT INTO lista VALUES ('L9', 5, 3, '2020-01-01', '01:00:00', 1)");
    g.EsPrincipal = true;
    g.ModoBt(false);
    Seccion(QStringLiteral("lista"), {"Codigo", "Cantidad", "Precio", "Dia", "Hora", "Peso"},
            {"TEXTO", "NUMERO", "NUMERO", "FECHA", "TEXTO", "NUMERO"}, QStringLiteral("Codigo"));
    test::answers().answerButton(1).title("Importar datos XLS");
    test::answers().answerOpenFile(libro);
    test::answers().answerMessage(vbOK).text(
        "Proceso terminado...\r\nFilas importadas: 3\r\nFilas no importadas: 4\r\n"
        "Fila 3, columna B (Cantidad): la fórmula no tiene un resultado guardado (ábrala y guárdela en su hoja de cálculo)\r\n"
        "Fila 4, columna B (Cantidad): 'abc' no es un número\r\n"
        "Fila 5, columna F (Peso): está vacía y la columna no admite un valor vacío\r\n"
        "Fila 7, columna D (Dia): 'mañana' no es una fecha");
    g.ImportarExcel();
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(raw.rows("SELECT Codigo, IFNULL(Cantidad, '-'), Precio, IFNULL(Dia, '-'), IFNULL(Hora, '-'), Peso FROM lista "
                       "ORDER BY Codigo"),
              (QList<QStringList>{{"L1", "-", "7.00", "-", "13:45:30", "4"},
                                  {"L6", "3", "1234.50", "2026-03-04", "00:00:01", "2"},
                                  {"L9", "-", "7.00", "-", "-", "8"}}));
}

// The same kinds of cell in a workbook LibreOffice wrote (fixtures/precios-libreoffice.xlsx, from
// the .fods beside it): texts, numbers with decimals, dates, times and date-times written with
// fifteen digits (a second as 1.15740740740741E-005) reach their columns as the source holds them.
TEST_F(RejillaImportTest, CellsOfALibreOfficeWorkbookReachTheirColumnsAsTheSourceHoldsThem) {
    auto& raw = db().raw();
    raw.exec("DROP TABLE IF EXISTS precios");
    raw.exec("CREATE TABLE precios (Codigo VARCHAR(10) PRIMARY KEY, Nombre VARCHAR(40), Precio DECIMAL(12,4), Dia DATE, "
             "Hora TIME, Momento DATETIME)");
    g.EsPrincipal = true;
    g.ModoBt(false);
    Seccion(QStringLiteral("precios"), {"Codigo", "Nombre", "Precio", "Dia", "Hora", "Momento"},
            {"TEXTO", "TEXTO", "NUMERO", "FECHA", "TEXTO", "FECHA"}, QStringLiteral("Codigo"));
    test::answers().answerOpenFile(QStringLiteral(TELVAR_GRID_FIXTURES "/precios-libreoffice.xlsx"));
    test::answers().answerMessage(vbOK).text("Proceso terminado...\r\nFilas importadas: 3");
    g.ImportarExcel();
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(raw.rows("SELECT Codigo, Nombre, Precio, Dia, Hora, Momento FROM precios ORDER BY Codigo"),
              (QList<QStringList>{
                  {"P1", "Caf\u00e9 \u00f1and\u00fa \"extra\"", "1234.5600", "2026-03-04", "13:45:00", "2026-03-04 13:14:15"},
                  {"P2", "A\u00f1o 0,5", "-0.1250", "1999-12-31", "00:00:01", "2026-12-31 23:59:59"},
                  {"P3", "0012", "3.1416", "2024-02-29", "23:59:59", "2000-01-01 00:00:00"}}));
}

}  // namespace
