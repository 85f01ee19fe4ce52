// The application object: the menu query, opening forms with their events and permission
// check, the per-user filters and the program parameters.
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "ApoyoPruebas.h"
#include "ScriptedAnswers.h"
#include "VbConvert.h"
#include "VbDate.h"
#include "cAplicacion.h"

using namespace telvar;
using namespace telvar::appdef;

namespace {

// Opens forms through a cAplicacion whose definitions are text files in a temporary folder, and
// checks what each opening reads, asks and leaves behind. The fixture answers BuscarConf and
// VerificarConexion itself and counts both, so the counters show how far an opening got before it
// stopped. Tests write a definition with Definir, pass the user's rows with setFormsRS and then
// open by code or by item. Expected message boxes are queued before the call that raises them.
// Session values are shared through Sesion(), so SetUp cleans them first. The closing test drives
// the picker of TsrRutinas without this fixture.
class AplicacionTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The session is cleaned before the application object is built, because its constructor
        // writes to that same session (see the end of ParametrosDelPrograma).
        apoyo::SesionLimpia();
        ASSERT_TRUE(dir_.isValid());
        app_ = std::make_unique<cAplicacion>();
        // Definitions come from text files named after the form code.
        QObject::connect(app_.get(), &cAplicacion::BuscarConf,
                         [this](QString& cod, QString& file, bool&, QString&, bool& cancel) {
                             // The arguments are references that the emitter reads once the
                             // handler returns. This works because a lambda connected without a
                             // context object runs directly inside the emit.
                             ++buscadas_;
                             cancel = cancelarBuscar_;
                             file = dir_.filePath(cod + QStringLiteral(".txt"));
                         });
        QObject::connect(app_.get(), &cAplicacion::VerificarConexion, [this](bool& cancel) {
            // Counted even when the check is about to be cancelled, so verificadas_ is the number
            // of checks asked for, not of those passed.
            ++verificadas_;
            cancel = cancelarConexion_;
        });
    }
    // Writes a one-section definition: the filter and the form's own parameters go to [GENERAL],
    // and the single field Mes has @MES as its default. A second call with the same code
    // overwrites the file, but a definition already loaded is not read again from it.
    void Definir(const QString& codigo, const QString& filtro, const QString& parametros = QString()) {
        apoyo::EscribirTexto(dir_, codigo + QStringLiteral(".txt"),
                             QStringLiteral("[GENERAL]\nFormPrg = FrmMaestro\nFiltro = ") + filtro +
                                 QStringLiteral("\nParametros = ") + parametros +
                                 QStringLiteral("\n[FINSECCION]\n[SECCION1]\nTitulo = T\n"
                                                "DefCmp= NomCampo ¬ ValorPred\nCmp0 = Mes ¬ @MES\n[FINSECCION]\n"));
    }
    // Declared before app_, so it is destroyed after it and the folder lasts as long as the
    // application object.
    QTemporaryDir dir_;
    std::unique_ptr<cAplicacion> app_;
    int buscadas_ = 0, verificadas_ = 0;
    // Tests switch these between two openings; the handlers read them at each emit, so no
    // reconnection is needed.
    bool cancelarBuscar_ = false, cancelarConexion_ = false;
};

TEST_F(AplicacionTest, ConsultaDeMenuFiltraLoVisible) {
    app_->setNombreUsuario(QStringLiteral("Ana'\\"));
    const QString sql = app_->StrMenuBD();
    EXPECT_TRUE(sql.startsWith("SELECT * FROM (select uf.codform, mp.nombremodulo, f.titulo, f.filtro as filtrof, "
                               "uf.filtro as filtrouf, uf.ver, \r\nuf.insertar"));
    // The delete right needs both the user's flag and the form's own flag; with either at 0 the
    // column gives 0.
    EXPECT_TRUE(sql.contains("if(uf.eliminar and f.sepuedeeliminar, -1, 0) permitirdelete\r\nfrom (formularios f"));
    EXPECT_TRUE(sql.endsWith("order by codform ) as z WHERE (CodUser = 'Ana''\\\\') AND ((VER = 1) OR (VER = -1)) "
                             "ORDER BY CodForm, IdPermiso;"))
        << sql.toStdString();
}

TEST_F(AplicacionTest, AbrirPorCodigoYPorItem) {
    Definir(QStringLiteral("01_100"), QString());
    const auto fila = telvar::test::formRow(QStringLiteral("01_100"), QStringLiteral("15"), QStringLiteral("Clientes"));
    app_->setFormsRS(telvar::test::formsList({fila}));

    // All three arguments are read and written. With item "-1" the form is found by its code, and
    // the call fills in item 15 from the list row and FrmMaestro from the definition.
    QString item = QStringLiteral("-1"), prg, cod = QStringLiteral("01_100");
    auto f = app_->AddForm(item, prg, cod);
    ASSERT_TRUE(f);
    EXPECT_EQ(app_->FormLoad, f);
    EXPECT_EQ(item, "15");
    EXPECT_EQ(prg, "FrmMaestro");
    // The title comes from the user's forms list: the definition's section says "T".
    EXPECT_EQ(f->Titulo, "Clientes");
    EXPECT_EQ(f->IdItem, "15");
    EXPECT_EQ(f->NombreRpt, "rpt01_100");
    EXPECT_EQ(f->Origen, CfgRES);
    EXPECT_TRUE(f->SeccionM().PermitirADD);
    // The window it opens is told once that the opening checked the connection.
    EXPECT_TRUE(app_->ConexionVerificadaPara(f));
    // The first call used up the mark, so asking again for the same form gives false.
    EXPECT_FALSE(app_->ConexionVerificadaPara(f));

    // The second opening reuses the definition: no BuscarConf, a new VerificarConexion.
    QString item2, prg2 = QStringLiteral("Propio"), cod2;
    // This time the item is the key and the code comes back. A program name that is already filled
    // in stays, so "Propio" is not replaced by FrmMaestro.
    item2 = QStringLiteral("15");
    EXPECT_EQ(app_->AddForm(item2, prg2, cod2), f);
    EXPECT_EQ(cod2, "01_100");
    EXPECT_EQ(prg2, "Propio");
    // Two openings so far: one definition search, because the second found the form loaded, but
    // two connection checks.
    EXPECT_EQ(buscadas_, 1);
    EXPECT_EQ(verificadas_, 2);

    cancelarConexion_ = true;
    EXPECT_FALSE(app_->AddFormCodigo(QStringLiteral("01_100")));
    // A refused opening also clears FormLoad, although the definition itself is still in the
    // loaded list.
    EXPECT_FALSE(app_->FormLoad);
    EXPECT_FALSE(app_->ConexionVerificadaPara(f));
    // Nobody answering the check checked nothing.
    cancelarConexion_ = false;
    // With no handler, the cancel argument keeps its initial value and the form opens, but that
    // does not count as a verified connection.
    QObject::disconnect(app_.get(), &cAplicacion::VerificarConexion, nullptr, nullptr);
    EXPECT_EQ(app_->AddFormCodigo(QStringLiteral("01_100")), f);
    EXPECT_FALSE(app_->ConexionVerificadaPara(f));

    // Takes the definition out of the application's list; f still holds its own shared reference.
    app_->RemoveForm(QStringLiteral("01_100"));
    EXPECT_EQ(app_->Formularios().count(), 0);
}

TEST_F(AplicacionTest, PermisosCierranElPaso) {
    const auto fila = telvar::test::formRow(QStringLiteral("01_100"), QStringLiteral("15"), QStringLiteral("Clientes"));
    app_->setFormsRS(telvar::test::formsList({fila}));
    telvar::test::answers().answerMessage(vbOK).text(QStringLiteral("No tiene permisos para usar este Formulario"));
    EXPECT_FALSE(app_->AddFormCodigo(QStringLiteral("99_999")));
    // A code missing from the user's list is refused before the connection check, so the counter
    // stays at 0.
    EXPECT_EQ(verificadas_, 0);

    telvar::test::answers().answerMessage(vbOK).text(QStringLiteral("Hay un error en la Asignacion de sus permisos"));
    // An unknown item gets one step further than an unknown code: the connection is checked once
    // and then a different message ends the opening.
    QString item = QStringLiteral("77"), prg, cod;
    EXPECT_FALSE(app_->AddForm(item, prg, cod));
    EXPECT_EQ(verificadas_, 1);

    // No rows: nothing is loaded, not even for a code.
    app_->setFormsRS(telvar::test::formsList({}));
    telvar::test::answers().answerMessage(vbOK).text(QStringLiteral("Usted no tiene ningun permiso asignado en el Sistema"));
    EXPECT_FALSE(app_->AddFormCodigo(QStringLiteral("01_100")));
    EXPECT_EQ(buscadas_, 0);

    // An error in the permission step offers no way past it.
    app_->setFormsRS(nullptr);
    // A null list raises error 91, object not set. The answer presses button 0, and the check
    // below proves that Cancelar is the sole button.
    telvar::test::answers().answerButton(0).title(QStringLiteral("Error inesperado")).textContains(QStringLiteral("Ocurrio el error 91"));
    EXPECT_FALSE(app_->AddFormCodigo(QStringLiteral("01_100")));
    EXPECT_EQ(telvar::test::answers().asked().last().buttonsText, "Cancelar");
    EXPECT_EQ(buscadas_, 0);
}

TEST_F(AplicacionTest, FiltrosDelUsuario) {
    // The names carry blanks and lower case on purpose: each piece between bars is trimmed and
    // matched without regard to case.
    Definir(QStringLiteral("01_200"), QStringLiteral(" mes | sucursal | otro"));
    app_->setFormsRS(telvar::test::formsList({telvar::test::formRow(QStringLiteral("01_200"), QStringLiteral("20"), QStringLiteral("Docs"))}));
    auto f = app_->AddFormCodigo(QStringLiteral("01_200"));
    ASSERT_TRUE(f);
    // Mes is text and gets quotes, Sucursal is a number and gets none. The unknown name "otro"
    // adds no condition, and no parameter either, as the count of 2 below shows.
    EXPECT_EQ(f->FiltroWhere, " WHERE Mes = '2403' AND Sucursal = 2");
    EXPECT_EQ(f->CampoWhere, "");
    ASSERT_TRUE(f->prmts);
    ASSERT_EQ(f->prmts->Count(), 2);
    EXPECT_EQ(f->prmts->Item(1).Nombre(), "Mes");
    EXPECT_EQ(f->prmts->Item(2).Nombre(), "Sucursal");

    // The refresh pass takes the new session values.
    app_->setParametroPrg(QStringLiteral("MesAbierto"), Variant(QStringLiteral("2404")));
    app_->setParametroPrg(QStringLiteral("SUCURSAL"), Variant(5));
    // The field's default changes with setParametroPrg itself, before the form is opened again;
    // FiltroWhere is checked after the reopening that follows.
    EXPECT_EQ(f->SeccionM().Campos().Item(1)->ValorPred, "2404") << "loaded @MES defaults follow";
    app_->AddFormCodigo(QStringLiteral("01_200"));
    EXPECT_EQ(f->FiltroWhere, " WHERE Mes = '2404' AND Sucursal = 5");
}

TEST_F(AplicacionTest, FiltrosConSelectorYVersionAnterior) {
    Definir(QStringLiteral("01_300"), QStringLiteral("ESCOGERTD|fecha"));
    // The row is written out in full because its last value, the list 'FV','FC', is needed beside
    // the rights.
    app_->setFormsRS(telvar::test::formsList({{QStringLiteral("01_300"), QStringLiteral("30"), QStringLiteral("Docs"), -1, -1,
                                      -1, 0, 0, 0, QStringLiteral("'FV','FC'")}}));
    // The picker query needs the session connection; a failing query offers nothing: cancelled.
    auto f = app_->AddFormCodigo(QStringLiteral("01_300"));
    EXPECT_FALSE(f);
    ASSERT_EQ(app_->Formularios().count(), 1) << "a cancelled filter keeps the definition loaded";

    // Older program versions filter on Afectar and keep no parameter for it.
    app_->setVersionPrg(QStringLiteral("3.1"));
    Definir(QStringLiteral("01_400"), QStringLiteral("AFECTAR|MES"));
    app_->setFormsRS(telvar::test::formsList({telvar::test::formRow(QStringLiteral("01_400"), QStringLiteral("40"), QStringLiteral("Docs"))}));
    auto g = app_->AddFormCodigo(QStringLiteral("01_400"));
    ASSERT_TRUE(g);
    // The 4 is the workstation number that SesionLimpia sets, written here as quoted text.
    EXPECT_EQ(g->FiltroWhere, " WHERE Afectar = '4' AND Mes = '2403'");
    app_->AddFormCodigo(QStringLiteral("01_400"));
    // Reopening builds the filter from the kept parameters. Afectar left none, so of the two
    // conditions Mes alone remains.
    EXPECT_EQ(g->FiltroWhere, " WHERE Mes = '2403'");
}

TEST_F(AplicacionTest, FormularioConParametrosPropiosLlamaAlAnfitrion) {
    // The filter names MES, but the form also has parameters of its own, and these are what make
    // the application raise FormPrev.
    Definir(QStringLiteral("01_500"), QStringLiteral("MES"), QStringLiteral("Desde, Hasta"));
    app_->setFormsRS(telvar::test::formsList({telvar::test::formRow(QStringLiteral("01_500"), QStringLiteral("50"), QStringLiteral("Docs"))}));
    int previas = 0;
    QObject::connect(app_.get(), &cAplicacion::FormPrev, [&](cFormularioPtr& frm, bool& cancelar) {
        ++previas;
        frm->FiltroWhere = QStringLiteral(" WHERE x");
        // The first opening sees previas at 1 and goes on; the second sees 2 and is cancelled,
        // which proves that FormPrev is raised again for a form already loaded.
        cancelar = previas > 1;
    });
    auto f = app_->AddFormCodigo(QStringLiteral("01_500"));
    ASSERT_TRUE(f);
    // The handler's text is final: no condition for MES is added to it or put in its place.
    EXPECT_EQ(f->FiltroWhere, " WHERE x");
    // The host's dialog may have kept the user a while: the window checks the connection itself.
    EXPECT_FALSE(app_->ConexionVerificadaPara(f));
    EXPECT_FALSE(app_->AddFormCodigo(QStringLiteral("01_500")));
}

TEST_F(AplicacionTest, ParametrosDelPrograma) {
    app_->AddParametro(QStringLiteral("IVA"), QStringLiteral("NUMERO"), QString(), Variant(QStringLiteral("19")));
    EXPECT_EQ(app_->ParametroPrg(QStringLiteral("IVA")).toText(), "19");

    telvar::test::answers().answerMessage(vbOK).text(QStringLiteral("El valor del parametro no concuerda con el Tipo"));
    EXPECT_FALSE(app_->AddParametro(QStringLiteral("Tope"), QStringLiteral("NUMERO"), QString(), Variant(QStringLiteral("abc"))));
    // The refused value does not undo the parameter: it stays defined with its type and an empty
    // value, although the call answered null.
    EXPECT_EQ(app_->ParametrosPrg().item(QStringLiteral("Tope"))->Tipo, "NUMERO");
    EXPECT_TRUE(app_->ParametrosPrg().item(QStringLiteral("Tope"))->Valor.isEmpty());

    app_->AddParametro(QStringLiteral("Libre"), QString(), QString(), Variant(QStringLiteral("x")));
    // A new parameter without a type is stored as TEXTOSL.
    EXPECT_EQ(app_->ParametrosPrg().item(QStringLiteral("Libre"))->Tipo, "TEXTOSL");
    app_->AddParametro(QStringLiteral("IVA"), QString(), QString(), Variant(QStringLiteral("no numero")));
    EXPECT_EQ(app_->ParametroPrg(QStringLiteral("IVA")).toText(), "no numero") << "an empty type checks nothing";

    telvar::test::answers().answerMessage(vbOK).text(QStringLiteral("El Parametro << iva >> No se ha definido"));
    // This lookup respects case, so "iva" does not find "IVA" and gives an empty value after the
    // message.
    EXPECT_TRUE(app_->ParametroPrg(QStringLiteral("iva")).isEmpty());

    // Unlike that lookup, the session's own names are matched without regard to case: "fechaprog"
    // reaches FechaProg.
    app_->setParametroPrg(QStringLiteral("fechaprog"), Variant::fromDate(VbDate::dateSerial(2025, 1, 2)));
    EXPECT_DOUBLE_EQ(Sesion().FechaProg, VbDate::dateSerial(2025, 1, 2));
    app_->setParametroPrg(QStringLiteral("NombrePuesto"), Variant(QStringLiteral("Caja")));
    EXPECT_EQ(Sesion().NomPuesto, "");

    // A new application object resets part of the session.
    app_->setModoDepuracion(true);
    app_->setAppPath(QStringLiteral("/x"));
    // Both objects work on the same session, so building the second one switches off the debug
    // mode set through the first, while the path set through the first can be read from the
    // second.
    cAplicacion otra;
    EXPECT_EQ(otra.VersionPrg(), "3.0");
    EXPECT_FALSE(otra.ModoDepuracion());
    EXPECT_EQ(otra.ParametrosPrg().count(), 0);
    EXPECT_EQ(otra.AppPath(), "/x");
}

}  // namespace

namespace {

TEST(Escoger, FilasEscritasYPreguntaDeSeleccion) {
    apoyo::SesionLimpia();
    TsrRutinas r;
    QString valor = QStringLiteral("sin tocar"), descripcion, registro;
    // Starting at -1 distinguishes a count left untouched from a count of zero.
    long n = -1;
    // No query and no written rows: the call answers false and leaves the caller's variables as
    // they were.
    EXPECT_FALSE(r.Escoger(QStringLiteral("800;4000"), QString(), 1, valor, QString(), &descripcion, &registro, &n));
    EXPECT_EQ(valor, "sin tocar");
    EXPECT_EQ(n, -1);

    // The pick counts from 0, so 1 is the second row, "2,Dos".
    telvar::test::answers().answerPick(1);
    // In the written rows ";" ends a row and "," a column. Bound column 1 gives the value "2", the
    // next column gives the description, and the record text names the columns Campo1 and Campo2.
    EXPECT_TRUE(r.Escoger(QStringLiteral("800;4000"), QString(), 1, valor, QString(), &descripcion, &registro, &n,
                          QStringLiteral("UBOUND"), QString(), QStringLiteral("1,Uno;2,Dos")));
    EXPECT_EQ(valor, "2");
    EXPECT_EQ(descripcion, "Dos");
    EXPECT_EQ(registro, "Campo1=2|Campo2=Dos");
    EXPECT_EQ(n, 2);
}

}  // namespace
