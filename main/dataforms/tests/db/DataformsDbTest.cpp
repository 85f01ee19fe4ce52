// Lookups of the field control and the dialogs on a starter company database.
#include "CompanyDbSuite.h"
#include "FrmMascara.h"
#include "OpenTsrADO.h"
#include "ScriptedAnswers.h"
#include "SesionPrg.h"
#include "TsrADO.h"
#include "TsrCampo.h"
#include "TsrParametros.h"
#include "cCampo.h"
#include "cFormulario.h"
#include "dlgFiltro.h"
#include "dlgParametros.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace telvar;
using namespace telvar::dataforms;
using telvar::test::answers;

namespace {

// Each test gets its own second connection to the suite's company database, held by ed and lent to
// the global session as a raw pointer. Controls and dialogs in the tests are given no connection
// of their own, so a test body depends on SetUp having filled the session first.
class Dataforms : public telvar::test::CompanyDbSuite<Dataforms> {
protected:
    void SetUp() override {
        CompanyDbSuite::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be tested here before db() is used.
        if (IsSkipped() || HasFatalFailure()) return;
        ed = telvar::test::openTsrADO(db().name());
        ASSERT_TRUE(ed);
        telvar::Sesion().fmED = ed.get();
        telvar::Sesion().modoDepuracion = false;
        telvar::Sesion().puesto = 1;
    }
    // TearDown runs before the fixture's members are destroyed, so the session lets go of the
    // pointer while ed still owns a live connection.
    void TearDown() override { telvar::Sesion().fmED = nullptr; }
    std::unique_ptr<dbaccess::TsrADO> ed;
};

// Configures the caller's control in place as an unlocked lookup over the given SQL. The returned
// pointer is the address of that same object, so no ownership passes and it must not outlive the
// control.
TsrCampo* campoSQL(TsrCampo& c, const QString& sql) {
    c.NuevoEditado = true;
    c.setLocked(false);
    c.FormaGenerar = QStringLiteral("ESCOGER");
    c.CargarBus(0, QStringLiteral("SQL"), sql, 0, QStringLiteral("1800; 4000"), 2, 1, true, true);
    return &c;
}

}  // namespace

TEST_F(Dataforms, DescriptionFromTheLookupSQL) {
    db().raw().exec("INSERT INTO terceros (IdTercero, Nombre, Apellido) VALUES ('O''NEIL-1', 'PATRICK', 'O''NEIL')");
    TsrCampo c;
    campoSQL(c, QStringLiteral("SELECT IdTercero, Nombre FROM terceros WHERE TipoTercero <> '{@PUESTO}'"));

    // A key with an apostrophe is found by its key; while typing the lookup is a LIKE.
    c.txtCampo()->setText(QStringLiteral("O'NEIL-1"));
    EXPECT_TRUE(c.EstaEnLista());
    EXPECT_EQ(c.Descripcion(), QStringLiteral("PATRICK"));
    c.txtCampo()->setText(QStringLiteral("9000000"));
    // The row comes from the starter data, and 9000000 is only the beginning of its key. The LIKE
    // used while typing accepts it here; the same text is refused by the "=" of Validar below.
    EXPECT_TRUE(c.EstaEnLista());
    EXPECT_EQ(c.Descripcion(), QStringLiteral("DISTRIBUIDORA"));

    // Validation uses "=": a prefix is not in the list, and the list is forced.
    answers().answerButton(1).title(QStringLiteral("Valor Obligatorio"));
    bool cancelar = false;
    c.Validar(cancelar);
    EXPECT_TRUE(cancelar);
    // A refused validation also withdraws the earlier match: the flag and the description that
    // were set while typing are both cleared.
    EXPECT_FALSE(c.EstaEnLista());
    EXPECT_EQ(c.Descripcion(), QString());

    // The pick list: the chosen key goes into the box as the user's edit.
    int modificado = 0;
    QObject::connect(&c, &TsrCampo::FueModificado, [&] { ++modificado; });
    c.txtCampo()->clear();
    // The count is reset after clear() so that a notification caused by emptying the box is not
    // added to the two expected from the pick.
    modificado = 0;
    answers().answerPick(0).title(QStringLiteral("Buscar código"));
    c.cmdBuscar_Click();
    EXPECT_FALSE(c.txtCampo()->text().isEmpty());
    EXPECT_TRUE(c.EstaEnLista());
    EXPECT_TRUE(c.HuboCambios);
    EXPECT_EQ(modificado, 2);
    EXPECT_FALSE(c.EstaBuscando);
}

TEST_F(Dataforms, NumericKeyColumnTakesOnlyNumbers) {
    db().raw().exec("INSERT INTO puestos (IdPuesto, Nombre, Sucursal) VALUES (7, 'Caja 7', 1)");
    TsrCampo c;
    campoSQL(c, QStringLiteral("SELECT IdPuesto, Nombre FROM puestos"));
    c.txtCampo()->setText(QStringLiteral("7"));
    EXPECT_TRUE(c.EstaEnLista());
    EXPECT_EQ(c.Descripcion(), QStringLiteral("Caja 7"));
    c.txtCampo()->setText(QStringLiteral("7x"));
    // For a numeric key column the box itself is emptied when the text is not a number, so 7x does
    // not survive as 7 or as an unmatched text.
    EXPECT_EQ(c.txtCampo()->text(), QString());
    EXPECT_FALSE(c.EstaEnLista());
    // A source that fails to open leaves the description empty.
    TsrCampo m;
    campoSQL(m, QStringLiteral("SELECT IdPuesto FROM no_existe"));
    m.txtCampo()->setText(QStringLiteral("1"));
    EXPECT_EQ(m.Descripcion(), QString());
}

TEST_F(Dataforms, ParameterLookupFiltersSafely) {
    db().raw().exec("INSERT INTO terceros (IdTercero, Nombre, Apellido) VALUES ('77', 'ANA', 'D''ARCY 100%')");
    TsrParametros p;
    // Positions differ by one between the two classes: the parameter Tercero is p.Item(1) but its
    // box and search button are number 0 in the dialog. The two source names also differ in case,
    // and both must lead to the table terceros.
    p.Add(QStringLiteral("Tercero"), QStringLiteral("TEXTO"), QString(), Variant(), QStringLiteral("TERCEROS"));
    p.Add(QStringLiteral("Otro"), QStringLiteral("NUMERO"), QString(), Variant(), QStringLiteral("terceros"));
    dlgParametros d;
    d.Parametros = &p;
    d.Cargar();
    // The typed text filters the rows as text, its quote and per-cent sign included.
    d.txtCampo(0)->setTexto(QStringLiteral("D'ARCY 100%"));
    answers().answerPick(0);
    d.cmdBuscar_Click(0);
    ASSERT_EQ(answers().asked().size(), 1);
    EXPECT_EQ(answers().asked()[0].rows.size(), 1);
    EXPECT_EQ(answers().asked()[0].widths, (QList<int>{1800, 5000, 1000}));
    // A pick is written to two places, the parameter and the visible box. The 77 that now stands
    // in the box is the filter for the next search on it, which is why that search finds no row
    // further down.
    EXPECT_EQ(p.Item(1).Valor().toText(), QStringLiteral("77"));
    EXPECT_EQ(d.txtCampo(0)->txtCampo()->text(), QStringLiteral("77"));

    // A parameter that is not text offers every row.
    answers().answerPick(1);
    d.cmdBuscar_Click(1);
    const long long todos = db().raw().scalar("SELECT COUNT(*) FROM terceros").toLongLong();
    EXPECT_EQ(answers().asked()[1].rows.size(), todos);
    // Cancelled: nothing changes; a filter that leaves no row asks nothing.
    d.cmdBuscar_Click(0);  // "77" is in no name
    EXPECT_EQ(answers().asked().size(), 2);
    d.txtCampo(0)->setTexto(QString());
    // Emptying the box lifts the filter, so this time the pick list does appear and needs an
    // answer. The cancel must leave the emptied parameter as it is and not bring 77 back.
    answers().cancel(Question::Kind::Pick);
    d.cmdBuscar_Click(0);
    EXPECT_EQ(p.Item(1).Valor().toText(), QString());
    EXPECT_EQ(d.txtCampo(0)->txtCampo()->text(), QString());
}

TEST_F(Dataforms, DescriptionMaskFromTheSubheading) {
    db().raw().exec("INSERT INTO subpartidas (Codigo, Grupo, EspMin, Ejemplo) VALUES ('6109', 'CAMISETAS', 'COLOR 3; TALLA 1', 'Camiseta roja talla M')");
    FrmMascara m;
    // The blanks around the code check that it is trimmed before the lookup. The row's EspMin,
    // COLOR 3; TALLA 1, adds two fields with minimum lengths 3 and 1 after the four fixed ones,
    // hence six fields with the new ones at positions 4 and 5.
    m.GrupoEM = QStringLiteral(" 6109 ");
    m.Nombre = QStringLiteral("CAMISA MANGA LARGA");
    m.Marca = QStringLiteral("ACME");
    m.Referencia = QStringLiteral("X1");
    m.Activar();
    ASSERT_EQ(m.CantCampos(), 6);
    EXPECT_EQ(m.Campos(4)->Titulo(), QStringLiteral("COLOR:"));
    EXPECT_EQ(m.Campos(4)->LongitudMin, 3);
    EXPECT_EQ(m.Campos(5)->Titulo(), QStringLiteral("TALLA:"));
    // Only the first word of the name goes into the first field: CAMISA MANGA LARGA gives CAMISA.
    EXPECT_EQ(m.Campos(0)->Texto().toText(), QStringLiteral("CAMISA"));
    EXPECT_EQ(m.Campos(5)->TopTw() - m.Campos(4)->TopTw(), 500);
    EXPECT_EQ(m.Explicacion(), QStringLiteral("EXPLICACION: \n\nCamiseta roja talla M"));
    // Labels stay in the description when their field is empty, which explains the two blanks
    // before COLOR and before TALLA.
    EXPECT_EQ(m.Descripcion(), QStringLiteral("CAMISA Marca ACME Ref. X1 Mat. Constitutivo.  COLOR  TALLA"));

    // Typing recomposes; Accept wants every minimum.
    m.Campos(3)->txtCampo()->setText(QStringLiteral("ALGODON"));
    m.Campos(4)->txtCampo()->setText(QStringLiteral("RO"));
    m.Campos(5)->txtCampo()->setText(QStringLiteral("M"));
    EXPECT_EQ(m.Descripcion(), QStringLiteral("CAMISA Marca ACME Ref. X1 Mat. Constitutivo. ALGODON COLOR RO TALLA M"));
    answers().answerMessage(vbOK).text(QStringLiteral("Este campo requiere minimo 3 caracteres"));
    m.OKButton_Click();
    // RO has two characters against COLOR's minimum of three, so Accept shows the message and
    // leaves the result empty. ROJO passes, and then both results are filled.
    EXPECT_EQ(m.NombreFiscal, QString());
    m.Campos(4)->txtCampo()->setText(QStringLiteral("ROJO"));
    m.OKButton_Click();
    EXPECT_EQ(m.NombreFiscal, QStringLiteral("CAMISA Marca ACME Ref. X1 Mat. Constitutivo. ALGODON COLOR ROJO TALLA M"));
    // NombreEM holds the bare values joined by bars in field order, without labels. That is the
    // form a later opening splits again to restore the fields, as the next mask shows with its
    // third part, A1, trimmed of its blanks.
    EXPECT_EQ(m.NombreEM, QStringLiteral("CAMISA|ACME|X1|ALGODON|ROJO|M"));

    // A code without a row: the four fixed fields; earlier values restored by position.
    FrmMascara n;
    n.GrupoEM = QStringLiteral("NADA");
    n.NombreEM = QStringLiteral("TV|SONY| A1 |");
    n.Nombre = QStringLiteral("TV LED");
    n.Activar();
    ASSERT_EQ(n.CantCampos(), 4);
    EXPECT_EQ(n.Campos(2)->Texto().toText(), QStringLiteral("A1"));
    answers().answerMessage(vbOK).text(QStringLiteral("Este campo requiere minimo 3 caracteres"));
    n.OKButton_Click();
    EXPECT_EQ(n.NombreFiscal, QString());
}

namespace {

// The dialog's view of a form, reduced to three calls: it reads the configuration, hands over a
// recordset and asks to be shown. The test keeps the last recordset and counts the showings.
// FrmCfg returns the address of a member, so the host has to outlive the dialogs that point to it.
class HostPrueba : public HostFiltro {
public:
    appdef::cFormulario cfg;
    ado::RecordsetPtr rs;
    int mostrado = 0;
    appdef::cFormulario* FrmCfg() override { return &cfg; }
    void setConjuntoDatos(const ado::RecordsetPtr& r) override { rs = r; }
    void Mostrar() override { ++mostrado; }
};

appdef::cCampoPtr campoDef(const QString& nombre, const QString& titulo, const QString& tipo) {
    auto c = std::make_shared<appdef::cCampo>();
    c->Nombre = nombre;
    c->Titulo = titulo;
    c->setTipo(tipo);
    return c;
}

}  // namespace

TEST_F(Dataforms, FilterDialogNarrowsTheFormsData) {
    HostPrueba host;
    // The leading word where is taken off on loading, because the condition is later joined to
    // others with AND; FiltroActual shows what remains. The semicolon ending the SQL below must go
    // too, since that statement becomes a subquery.
    host.cfg.FiltroWhere = QStringLiteral("where TipoTercero = 'PJ'");
    auto& sec = host.cfg.SeccionM();
    sec.TipoSQL = QStringLiteral("sql");
    sec.SQL = QStringLiteral("SELECT IdTercero, Nombre, Apellido, TipoTercero FROM terceros;");
    sec.Campos().Add(campoDef(QStringLiteral("IdTercero"), QStringLiteral("Nit"), QStringLiteral("NUMERO")), QStringLiteral("IdTercero"));
    sec.Campos().Add(campoDef(QStringLiteral("Nombre"), QStringLiteral("Nombre"), QStringLiteral("TEXTO")), QStringLiteral("Nombre"));
    dlgFiltro d;
    d.frmOrigen = &host;
    d.Cargar();
    EXPECT_EQ(d.ListaCampos()->count(), 2);
    EXPECT_EQ(d.ListaOperadores()->currentText(), QStringLiteral("Igual"));
    EXPECT_EQ(d.FiltroActual(), QStringLiteral(" TipoTercero = 'PJ'"));

    answers().answerMessage(vbOK).title(QStringLiteral("Buscar...")).text(QStringLiteral("Especifique Palabra Clave"));
    d.CmdFiltrarEsp_Click();
    // Without a value the form is left alone: no recordset is delivered and it is not shown.
    EXPECT_EQ(host.mostrado, 0);

    d.ListaCampos()->setCurrentRow(1);
    d.ListaOperadores()->setCurrentIndex(6);  // Contiene
    d.Valor()->setText(QStringLiteral("DOR' OR '1'='1"));
    d.CmdFiltrarEsp_Click();
    ASSERT_TRUE(host.rs);
    EXPECT_EQ(host.rs->RecordCount(), 0);  // the quote is part of the value
    d.Valor()->setText(QStringLiteral("DOR"));
    d.CmdFiltrarEsp_Click();
    ASSERT_TRUE(host.rs);
    EXPECT_EQ(host.rs->RecordCount(), 0);  // the first condition still holds
    // The form is shown after each filtering with a value, even one that leaves no row. The two
    // conditions entered in this dialog add up, so DOR alone cannot bring rows back after the
    // first one matched nothing.
    EXPECT_EQ(host.mostrado, 2);

    // A new dialog begins again from the configuration's filter, without the conditions collected
    // by the previous one.
    dlgFiltro e;
    e.frmOrigen = &host;
    e.Cargar();
    e.ListaCampos()->setCurrentRow(1);
    e.ListaOperadores()->setCurrentIndex(6);
    e.Valor()->setText(QStringLiteral("DOR"));
    e.CmdFiltrarEsp_Click();
    ASSERT_TRUE(host.rs);
    EXPECT_EQ(host.rs->RecordCount(),
              db().raw().scalar("SELECT COUNT(*) FROM terceros WHERE TipoTercero = 'PJ' AND Nombre LIKE '%DOR%'").toLongLong());
    EXPECT_GT(host.rs->RecordCount(), 0);
    EXPECT_EQ(e.UltimaSentencia(),
              QStringLiteral("SELECT * FROM (SELECT IdTercero, Nombre, Apellido, TipoTercero FROM terceros) z\r\nWHERE   TipoTercero = 'PJ' AND (Nombre LIKE '%DOR%') "));
    e.ListaCampos()->setCurrentRow(0);
    e.ListaOperadores()->setCurrentIndex(0);  // Mayor Que
    // The field is of type NUMERO, so the value is cut to its number and written without quotes:
    // 900000002x becomes IdTercero > 900000002. It joins the two conditions already in force, as
    // the expected count does.
    e.Valor()->setText(QStringLiteral("900000002x"));
    e.CmdFiltrarEsp_Click();
    ASSERT_TRUE(host.rs);
    EXPECT_EQ(host.rs->RecordCount(),
              db().raw()
                  .scalar("SELECT COUNT(*) FROM terceros WHERE TipoTercero = 'PJ' AND Nombre LIKE '%DOR%' AND IdTercero > 900000002")
                  .toLongLong());
    EXPECT_TRUE(e.UltimaSentencia().contains(QStringLiteral("AND (IdTercero > 900000002) ")));
}
