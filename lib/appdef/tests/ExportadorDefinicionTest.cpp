// The definition text export against the private server: the text of fixture rows of
// `formularios` and `campos`, its way back through the text loader, and the file it writes.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "ApoyoPruebas.h"
#include "CompanyDbSuite.h"
#include "Connection.h"
#include "EntornoTsrADO.h"
#include "ExportadorDefinicion.h"
#include "ScriptedAnswers.h"
#include "TsrADO.h"
#include "VbError.h"
#include "cFormulario.h"

using namespace telvar;
using namespace telvar::appdef;

namespace {

// The prefix stops at the opening bracket so that a test can append the object's name, as in
// "tx400]", or look for the prefix alone inside a longer message.
const QString kSinVista = QStringLiteral("No se pudo Obtener informacion de creacion de la Vista [");

// Tables and rows are built once for the whole suite, while the connection, the data environment
// and the session are set up again for each test. A test that alters a table therefore has to put
// it back, or the tests after it work on the altered one.
class ExportadorDefinicionTest : public telvar::test::CompanyDbSuite<ExportadorDefinicionTest> {
protected:
    // The base set-up runs first because it provides the database. When it leaves db_ empty there
    // is nothing to fill, and SetUp below then relies on the base class to skip or fail each test.
    static void SetUpTestSuite() {
        CompanyDbSuite::SetUpTestSuite();
        if (!db_) return;
        auto& raw = db().raw();
        // Only X_300 and X_301 get a view. Nothing creates one named tx400, which is how the tests
        // of X_400 reach the message about missing view information.
        raw.exec("CREATE OR REPLACE VIEW vx300 AS SELECT 1 AS IdPedido, 'a' AS Cliente");
        raw.exec("CREATE OR REPLACE VIEW vx301 AS SELECT 1 AS IdItem, 2 AS Cantidad");
        // X_300 is the master: TieneDetalles is -1 and NomDet holds 'vx301', the ObjetoSQL of
        // X_301 and not its IdForm. Its Tabla is 'PEDIDOSX, Pedidos_Aux' while the field rows say
        // 'pedidosx' and 'pedidos_aux', so both loaders meet names that differ in case. IdxSubMod
        // is left to its column default, which the text of X_400 shows as 0.
        raw.exec("INSERT INTO formularios (IdForm, ObjetoSQL, Modulo, Tipo_Obj_SQL, FormPRG, Titulo, Tabla, Llave, "
                 "PrimerEnfoque, Llave1, Llave2, IdComplemento, VerFormPred, TieneDetalles, NomDet, NomCampoPri, "
                 "NomCampoSec, QueryST, Filtro, ContextoAyuda, MostrarHasta) VALUES "
                 "('X_300', 'vx300', 3, 'VISTA', 'frmMaestroDetalles', 'Pedidos', 'PEDIDOSX, Pedidos_Aux', 'IdPedido', "
                 "1, NULL, 'Cliente', 4, 0, -1, 'vx301', 'IdPedido', 'IdPedido', NULL, 'MES', 7, 2),"
                 "('X_301', 'vx301', 3, 'VISTA', NULL, 'Items', 'itemsx', NULL, 0, 'IdItem', NULL, 4, 0, 0, NULL, "
                 "NULL, NULL, NULL, NULL, 7, 0),"
                 "('X_400', 'tx400', 1, 'TABLA', 'frmMaestro', 'Sin vista', 'tx400', 'Cod', 0, NULL, NULL, NULL, -1, "
                 "0, NULL, NULL, NULL, NULL, NULL, NULL, 0)");
        // LlaveComb joins the form code and the field name, as in 'X_300-IdPedido'. The rows hold
        // the awkward cases on purpose: type and origin words in mixed case, a B_SQL with a CR LF
        // inside it, an accented title and many NULLs. Subtotal order runs against field order:
        // Valor has IndexC 2 but IdxST 0, and Cantidad has IndexC 1 and IdxST 1.
        raw.exec("INSERT INTO campos (LlaveComb, IdForm, IndexC, NomCampo, Titulo, Ancho, AnchoTitulo, B_AnchoDescrip, "
                 "Alto, Alineacion, Estilo, ValorPredeterminado, Formato, FormaGenerar, Formula, FormOrigen, LongitudMin, "
                 "MensajeBE, Tabla, Campo, Tipo, Origen, B_TipoOrigen, B_SQL, B_IdCampoDep, B_IdCampoDev, "
                 "B_AnchoColumnas, B_CantCampos, B_ForzarLista, AccionENTER, IdxST, EtiquetaST, AnchoST, OperacionST, "
                 "AnchoTitST, FormatoST) VALUES "
                 "('X_300-IdPedido', 'X_300', 0, 'IdPedido', 'Pedido', 1200, 900, 0, 300, 1, 'NORMAL', NULL, '0', "
                 "'DIGITAR', NULL, NULL, 1, 'Digite el pedido', 'pedidosx', 'IdPedido', 'Numero', 'Llave', 'SQL', NULL, "
                 "0, 0, '0', 0, 0, 'TABSIG', NULL, NULL, NULL, NULL, NULL, NULL),"
                 "('X_300-Cliente', 'X_300', 1, 'Cliente', 'Descripción del cliente', 3000, 1800, 4000, 0, 9, 'LISTA', "
                 "'@mes', NULL, 'BUSCAR', NULL, 'C0101', 0, NULL, 'pedidosx', 'Cliente', 'TextoSL', 'Index', 'SQL', "
                 "'SELECT Codigo, Nombre\\r\\nFROM clientes', 1, 2, '800; 4000', 2, -1, 'TABSIG', NULL, NULL, NULL, "
                 "NULL, NULL, NULL),"
                 "('X_300-Fecha', 'X_300', 2, 'Fecha', NULL, 1500, 0, 0, 0, NULL, 'NORMAL', NULL, 'dd/mm/yyyy', NULL, "
                 "NULL, NULL, 0, NULL, 'pedidos_aux', 'Fecha', 'FECHA', 'Index', 'SQL', NULL, 0, 0, '0', 0, 0, NULL, "
                 "NULL, NULL, NULL, NULL, NULL, NULL),"
                 "('X_301-IdItem', 'X_301', 0, 'IdItem', 'Item', 800, 0, 0, 0, 1, 'NORMAL', NULL, NULL, NULL, NULL, NULL, "
                 "0, NULL, 'itemsx', 'IdItem', 'NUMERO', 'LLAVE', 'SQL', NULL, 0, 0, '0', 0, 0, NULL, NULL, NULL, NULL, "
                 "NULL, NULL, NULL),"
                 "('X_301-Cantidad', 'X_301', 1, 'Cantidad', NULL, 900, 0, 0, 0, NULL, 'NORMAL', NULL, '#,##0.00', NULL, "
                 "'{Precio}*2', NULL, 0, NULL, 'itemsx', 'Cantidad', 'NUMERO', 'Index', 'SQL', NULL, 0, 0, '0', 0, 0, "
                 "NULL, 1, 'Cant', 900, NULL, 600, '#,##0'),"
                 "('X_301-Valor', 'X_301', 2, 'Valor', NULL, 1200, 0, 0, 0, NULL, 'NORMAL', NULL, NULL, NULL, NULL, NULL, "
                 "0, NULL, 'itemsx', 'Valor', 'NUMERO', 'Index', 'SQL', NULL, 0, 0, '0', 0, 0, NULL, 0, 'Valor', 1200, 2, "
                 "700, NULL),"
                 "('X_400-Cod', 'X_400', 0, 'Cod', NULL, 900, 0, 0, 0, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 0, NULL, "
                 "'tx400', 'Cod', 'TEXTO', 'Llave', NULL, NULL, 0, 0, NULL, 0, 0, NULL, NULL, NULL, NULL, NULL, NULL, "
                 "NULL)");
    }

    // GTEST_SKIP or a fatal failure in the base SetUp only leaves that function, so the state is
    // checked here before db() is used.
    void SetUp() override {
        CompanyDbSuite::SetUp();
        if (IsSkipped() || HasFailure()) return;
        // Sesion() is state shared with the code under test, so it is prepared first and the
        // environment, connection and forms list set below go on top of it.
        apoyo::SesionLimpia();
        cn_ = ado::Connection::create();
        cn_->Open(db().connectionString());
        ed_ = std::make_unique<dbaccess::TsrADO>();
        ed_->setCN(cn_);
        // The environment is built on *ed_, not on the owning pointer, so ed_ has to outlive it.
        // The order of the members below sees to that, since they are destroyed in reverse.
        entorno_ = std::make_shared<EntornoTsrADO>(*ed_);
        Sesion().EntornoDatos = entorno_;
        Sesion().CN = cn_;
        // The user's list holds X_300 alone. Module 3 and DistinguirTE are what RutaArchivo turns
        // into the folder "03" and the suffix "-2"; X_400 and the made-up x_999 are not in the
        // list.
        auto fila = telvar::test::formRow(QStringLiteral("X_300"), QStringLiteral("1"), QStringLiteral("Pedidos"));
        fila.Modulo = 3;
        fila.DistinguirTE = true;
        Sesion().FormsRS = telvar::test::formsList({fila});
    }

    // The session holds a second shared pointer to the environment. Dropping it here lets the
    // environment go with the fixture, before ed_, and not live on in the session after ed_ is
    // destroyed.
    void TearDown() override { Sesion().EntornoDatos.reset(); }

    // Reads the header row and builds the text in memory, without writing a file. A missing header
    // is recorded as a failure and gives an empty string, so the caller's comparison fails and no
    // null pointer is followed.
    QString TextoDe(const QString& codigo) {
        ExportadorDefinicion ex(*entorno_);
        const auto enc = ex.LeerEncabezado(codigo);
        EXPECT_TRUE(enc);
        return enc ? ex.Texto(*enc) : QString();
    }

    // With an empty archivo the definition comes from the tables; with a path it comes from that
    // text file. The form is returned even when CargarConf fails, because EXPECT_TRUE records the
    // failure and goes on.
    cFormularioPtr Cargar(const QString& codigo, const QString& archivo = QString()) {
        auto f = std::make_shared<cFormulario>();
        f->CN = cn_;
        EXPECT_TRUE(f->CargarConf(codigo, archivo));
        return f;
    }

    // One connection serves the data layer, the session and the forms made by Cargar.
    ado::ConnectionPtr cn_;
    std::unique_ptr<dbaccess::TsrADO> ed_;
    std::shared_ptr<EntornoTsrADO> entorno_;
};

// The text names no section codes: every field's identifier begins with the form's code.
void IgualesSecciones(cSeccion& t, cSeccion& b) {
    // Here t was loaded from the text and b from the tables. EXPECT is used for the properties so
    // that one run reports every difference, not just the first.
    EXPECT_EQ(t.Titulo, b.Titulo);
    EXPECT_EQ(t.ObjetoSQL, b.ObjetoSQL);
    EXPECT_EQ(t.TipoSQL, b.TipoSQL);
    EXPECT_EQ(t.TablaPri, b.TablaPri);
    EXPECT_EQ(t.TablaSec, b.TablaSec);
    EXPECT_EQ(t.LlaveUnica, b.LlaveUnica);
    EXPECT_EQ(t.Llave1, b.Llave1);
    EXPECT_EQ(t.Llave2, b.Llave2);
    EXPECT_EQ(t.PrimerEnfoque, b.PrimerEnfoque);
    EXPECT_EQ(t.TieneSub, b.TieneSub);
    EXPECT_EQ(t.ObjetoSqlSub, b.ObjetoSqlSub);
    EXPECT_EQ(t.ClavePadre, b.ClavePadre);
    EXPECT_EQ(t.ClaveHija, b.ClaveHija);
    EXPECT_EQ(t.MostrarHasta, b.MostrarHasta);
    EXPECT_EQ(t.VistaPred, b.VistaPred);
    EXPECT_EQ(t.IdxLlaveUnica, b.IdxLlaveUnica);
    EXPECT_EQ(t.SepLlave, b.SepLlave);
    EXPECT_EQ(t.PermitirADD, b.PermitirADD);
    EXPECT_EQ(t.PermitirEDIT, b.PermitirEDIT);
    EXPECT_EQ(t.PermitirDELETE, b.PermitirDELETE);
    // A different field count would make Item(i) below run past the shorter list. ASSERT leaves
    // only this helper, so the calling test carries on with its next check.
    ASSERT_EQ(t.Campos().Count(), b.Campos().Count());
    // The collection counts from 1, so the last valid index is Count() itself.
    for (int i = 1; i <= t.Campos().Count(); ++i) {
        const cCampo& x = *t.Campos().Item(i);
        const cCampo& y = *b.Campos().Item(i);
        SCOPED_TRACE(y.Nombre.toStdString());
        // Identifiers are compared with a built value, not with y.ID(). For the detail the tables
        // give X_301-IdItem, while the text gives X_300-IdItem.
        EXPECT_EQ(x.ID(), QStringLiteral("X_300-") + y.Nombre);
        EXPECT_EQ(x.Index, y.Index);
        EXPECT_EQ(x.Nombre, y.Nombre);
        EXPECT_EQ(x.Titulo, y.Titulo);
        EXPECT_EQ(x.AnchoCampo, y.AnchoCampo);
        EXPECT_EQ(x.AnchoTitulo, y.AnchoTitulo);
        EXPECT_EQ(x.AnchoDesc, y.AnchoDesc);
        EXPECT_EQ(x.Alto, y.Alto);
        EXPECT_EQ(x.Alineacion, y.Alineacion);
        EXPECT_EQ(x.AlineacionGrid, y.AlineacionGrid);
        EXPECT_EQ(x.Estilo, y.Estilo);
        EXPECT_EQ(x.Tipo(), y.Tipo());
        EXPECT_EQ(x.SepTD, y.SepTD);
        EXPECT_EQ(x.Formato, y.Formato);
        EXPECT_EQ(x.ValorPred, y.ValorPred);
        EXPECT_EQ(x.VariableVP, y.VariableVP);
        EXPECT_EQ(x.LargoMin, y.LargoMin);
        EXPECT_EQ(x.Formula, y.Formula);
        EXPECT_EQ(x.TablaAct, y.TablaAct);
        EXPECT_EQ(x.CampoAct, y.CampoAct);
        EXPECT_EQ(x.Origen, y.Origen);
        EXPECT_EQ(x.FormOrigen, y.FormOrigen);
        EXPECT_EQ(x.FormaGenerar, y.FormaGenerar);
        EXPECT_EQ(x.TipoOri, y.TipoOri);
        // A field takes one line in the text, so a line break inside its statement comes back as a
        // space: "Nombre\r\nFROM clientes" becomes "Nombre FROM clientes". The replacement works
        // on a copy because QString::replace changes the string in place and y is const.
        EXPECT_EQ(x.SqlEL, QString(y.SqlEL).replace(QStringLiteral("\r\n"), QStringLiteral(" ")));
        EXPECT_EQ(x.SqlColDep, y.SqlColDep);
        EXPECT_EQ(x.SqlColRet, y.SqlColRet);
        EXPECT_EQ(x.AnchoCols, y.AnchoCols);
        EXPECT_EQ(x.CantCampos, y.CantCampos);
        EXPECT_EQ(x.Forzarlista, y.Forzarlista);
        EXPECT_EQ(x.AccionENTER, y.AccionENTER);
    }
    // The map of fields and the list of tables are built while the fields are loaded, so their
    // sizes show whether both paths added the same rows and tables.
    EXPECT_EQ(t.Campos().rsg()->RecordCount(), b.Campos().rsg()->RecordCount());
    EXPECT_EQ(t.Campos().Tbls()->Count(), b.Campos().Tbls()->Count());
}

// X_300 is exported, written to a file and loaded back, then compared with the same form loaded
// straight from the tables. A column the exporter leaves out or the loader misreads shows up as a
// difference between the two objects.
TEST_F(ExportadorDefinicionTest, ElTextoCargaLaMismaDefinicionQueLasTablas) {
    const QString texto = TextoDe(QStringLiteral("X_300"));
    QTemporaryDir dir;
    const QString ruta = dir.filePath(QStringLiteral("X_300.txt"));
    {
        // The inner block destroys the QFile, which flushes and closes it. Without that the loader
        // could find an empty or partial file.
        QFile f(ruta);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Codificar turns the text into the file's bytes. The title "Descripción del cliente" and
        // the column separator lie outside ASCII, so the encoding has to match what the loader
        // reads.
        f.write(ExportadorDefinicion::Codificar(texto));
    }
    const auto t = Cargar(QStringLiteral("X_300"), ruta);
    const auto b = Cargar(QStringLiteral("X_300"));
    // CfgRES marks a definition that came from a file, which proves the text loader was used and
    // not the tables.
    EXPECT_EQ(t->Origen, CfgRES);
    EXPECT_EQ(t->FormPrg, b->FormPrg);
    EXPECT_EQ(t->IdComplemento, b->IdComplemento);
    EXPECT_EQ(t->ContextoAyuda, b->ContextoAyuda);
    EXPECT_EQ(t->FiltroForm, b->FiltroForm);
    EXPECT_EQ(t->QueryST, b->QueryST);
    {
        SCOPED_TRACE("master");
        IgualesSecciones(t->SeccionM(), b->SeccionM());
    }
    // Only the text carries the field's message.
    EXPECT_EQ(t->SeccionM().Campos().Item(QStringLiteral("X_300-IdPedido"))->MensajeBE, "Digite el pedido");
    {
        SCOPED_TRACE("detail");
        IgualesSecciones(t->SeccionD(), b->SeccionD());
    }
    // TieneST is asserted on both sides because the recordsets behind ClnRsST are dereferenced
    // just below.
    ASSERT_TRUE(t->TieneST);
    ASSERT_TRUE(b->TieneST);
    auto& x = *t->ClnRsST;
    auto& y = *b->ClnRsST;
    // The loop stops on y alone, so x must have as many rows or its cursor would run past the end.
    ASSERT_EQ(x.RecordCount(), y.RecordCount());
    // Loading may leave either cursor anywhere, so both start from the first row and then advance
    // in step. This also makes the order of the subtotals part of the comparison.
    x.MoveFirst();
    y.MoveFirst();
    while (!y.isEOF()) {
        for (const char* c : {"IdxST", "IndexC", "EtiquetaST", "AnchoTitST", "AnchoST", "OperacionST", "FormatoST"}) {
            const QString n = QString::fromLatin1(c);
            // Values are compared as text, so 900 read from a numeric column equals "900" read
            // from the file.
            EXPECT_EQ(x[n].Value().toText(), y[n].Value().toText()) << c;
        }
        x.MoveNext();
        y.MoveNext();
    }
}

// The module number gives a folder of two digits, 3 becoming "03", and the company type 2 becomes
// the suffix "-2". A form outside the list gets neither, since both depend on its entry in
// Sesion().FormsRS.
TEST_F(ExportadorDefinicionTest, RutaPorModuloYTipoDeEmpresaYNombresQueNoSalenDeLaCarpeta) {
    QTemporaryDir dir;
    Sesion().AppPath = dir.path();
    EXPECT_EQ(ExportadorDefinicion::RutaArchivo(QStringLiteral("X_300"), 2), dir.path() + "/Forms/03/X_300-2.txt");
    EXPECT_EQ(ExportadorDefinicion::RutaArchivo(QStringLiteral("x_999"), 2), dir.path() + "/Forms/x_999.txt")
        << "a form missing from the user's list goes straight into Forms";
    // The names cover both kinds of slash, the parent folder and the empty name. Each would make a
    // path that is not a plain file inside the forms folder.
    for (const char* malo : {"../X_300", "a/b", "a\\b", "..", ""}) {
        try {
            ExportadorDefinicion::RutaArchivo(QString::fromUtf8(malo), 0);
            // This line is reached only when nothing was thrown. ADD_FAILURE does not leave the
            // test, so the remaining names are still tried.
            ADD_FAILURE() << malo;
        } catch (const VbError& e) {
            // 52 is the Visual Basic error "Bad file name or number".
            EXPECT_EQ(e.number(), 52) << malo;
        }
    }
}

TEST_F(ExportadorDefinicionTest, ElArchivoSeCreaEnWindows1252YSeReemplaza) {
    QTemporaryDir dir;
    Sesion().AppPath = dir.path();
    ExportadorDefinicion ex(*entorno_);
    const auto enc = ex.LeerEncabezado(QStringLiteral("X_300"));
    ASSERT_TRUE(enc);
    // Creating the folder shows a message, so its answer is queued before the export. The text
    // names the folder with a closing slash and not the file.
    telvar::test::answers().answerMessage(vbOK).text(QStringLiteral("Se ha creado la siguiente Ruta: \r\n") + dir.path() +
                                                     QStringLiteral("/Forms/03/"));
    const QString ruta = ex.Exportar(QStringLiteral("X_300"), *enc, 2);
    EXPECT_EQ(ruta, dir.path() + "/Forms/03/X_300-2.txt");
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // QFile::open fails on a file that is already open, and the same object is opened again after
    // the second export.
    f.close();
    // Names are padded to 26 characters before the "= ", so "IdForm" is followed by 20 spaces and
    // "Version" by 19.
    EXPECT_TRUE(bytes.startsWith("[GENERAL]\r\nIdForm                    = X_300\r\nVersion                   = 1.0\r\n"));
    // The letter n is not a hexadecimal digit, so the escape ends after F3 and the literal holds
    // one byte for "ó". In UTF-8 it would be the two bytes C3 B3.
    EXPECT_TRUE(bytes.contains("Descripci\xF3n del cliente")) << "Windows-1252, one byte per letter";
    EXPECT_TRUE(bytes.contains(" \xAC ")) << "the column separator is the byte 0xAC";
    // An empty line written with CR LF gives "\r\n\r\n", where no two line feeds touch. A bare LF
    // after another line would make the pair.
    EXPECT_FALSE(bytes.contains("\n\n")) << "every line ends with CR LF";

    // A second export finds the folder and replaces the file.
    enc->MoveFirst();
    // No second message is queued, because the folder exists by now and nothing is announced.
    EXPECT_EQ(ex.Exportar(QStringLiteral("X_300"), *enc, 2), ruta);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Equal bytes mean the old content was replaced; an export that appended would leave the text
    // twice.
    EXPECT_EQ(f.readAll(), bytes);
}

// The whole text is fixed here, character for character. With no detail there is one section, and
// with no view the SQL line stays empty after the message. NULL in Llave1 gives an empty value,
// while NULL in Filtro and ContextoAyuda gives 0.
TEST_F(ExportadorDefinicionTest, TextoDeUnaFormaSinVistaNiDetalle) {
    telvar::test::answers().answerMessage(vbOK).text(
        kSinVista + QStringLiteral("tx400]\r\nSi decide Basar este formulario en una Sentencia SQL, debe Especificarla en la "
                                   "Variable SQL"));
    const QString texto = TextoDe(QStringLiteral("X_400"));
    // Each cell of the DefCmp table is padded to the wider of heading and value: "0" fills the six
    // characters of "IndexC", and "Cod" the five of "Campo". NULL gives blanks, but a stored 0 is
    // written as 0. "Cmp0" is padded too, so that its equals sign stands under that of "DefCmp=".
    const QStringList lineas = {
        QStringLiteral("[GENERAL]"),
        QStringLiteral("IdForm                    = X_400"),
        QStringLiteral("Version                   = 1.0"),
        QStringLiteral("FormPrg                   = frmMaestro"),
        QStringLiteral("NumeroSecciones           = 1"),
        QStringLiteral("Filtro                    = 0"),
        QStringLiteral("ContextoAyuda             = 0"),
        QStringLiteral("[FINSECCION]"),
        QStringLiteral(""),
        QStringLiteral("[SECCION1]"),
        QStringLiteral("ObjetoSQL                 = tx400"),
        QStringLiteral("Modulo                    = 1"),
        QStringLiteral("IdxSubMod                 = 0"),
        QStringLiteral("Tipo_Obj_SQL              = TABLA"),
        QStringLiteral("Titulo                    = Sin vista"),
        QStringLiteral("Tabla                     = tx400"),
        QStringLiteral("Llave                     = Cod"),
        QStringLiteral("PrimerEnfoque             = 0"),
        QStringLiteral("Llave1                    = "),
        QStringLiteral("Llave2                    = "),
        QStringLiteral("VerFormPred               = -1"),
        QStringLiteral("TieneDetalles             = 0"),
        QStringLiteral("NomDet                    = "),
        QStringLiteral("NomCampoPri               = "),
        QStringLiteral("NomCampoSec               = "),
        QStringLiteral("MostrarHasta              = 0"),
        QStringLiteral("SQL                       = "),
        QStringLiteral(""),
        QStringLiteral("DefCmp= IndexC ¬ NomCampo ¬ Titulo ¬ Posicion ¬ AnchoTit ¬ AnchoCmp ¬ AnchoDes ¬ Alto ¬ Alin ¬ "
                       "Estilo ¬ Formato ¬ ValorPred ¬ LargoMin ¬ MensajeBE ¬ Formula ¬ Tabla ¬ Campo ¬ Tipo  ¬ "
                       "Origen ¬ FormOrigen ¬ FormaGenerar ¬ B_TipoOrigen ¬ B_SQL ¬ B_IdCampoDep ¬ B_IdCampoDev ¬ "
                       "B_AnchoColumnas ¬ B_CantCampos ¬ B_ForzarLista ¬ AccionENTER"),
        QStringLiteral("Cmp0  = 0      ¬ Cod      ¬        ¬          ¬ 0        ¬ 900      ¬ 0        ¬ 0    ¬      ¬ "
                       "       ¬         ¬           ¬ 0        ¬           ¬         ¬ tx400 ¬ Cod   ¬ TEXTO ¬ "
                       "Llave  ¬            ¬              ¬              ¬       ¬ 0            ¬ 0            ¬ "
                       "                ¬ 0            ¬ 0             ¬            "),
        QStringLiteral("[FINSECCION]"),
        QStringLiteral(""),
        QStringLiteral(""),
        QStringLiteral("[SUBTOTALES]"),
        QStringLiteral("TieneST                   = 0"),
        QStringLiteral("QueryST                   = "),
        QStringLiteral("[FINSECCION]"),
        QStringLiteral(""),
        QStringLiteral(""),
        QStringLiteral("[SCRIPT]"),
        QStringLiteral("Linea1  = "),
        QStringLiteral(""),
        QStringLiteral("[FINSECCION]"),
        QStringLiteral(""),
        QStringLiteral(""),
    };
    // join puts CR LF only between the lines, so the last one needs its own. With the two empty
    // entries at the end of the list, the text closes with three CR LF after [FINSECCION].
    const QString esperado = lineas.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    // Standard strings make the test framework print both texts readably when they differ.
    EXPECT_EQ(texto.toStdString(), esperado.toStdString());
}

// Renaming one column makes the query of the fields fail while the header can still be read. The
// text must stop there, after a message, and not go on with an empty table of fields.
TEST_F(ExportadorDefinicionTest, UnaConsultaDeCamposFallidaTerminaElTexto) {
    auto& raw = db().raw();
    raw.exec("ALTER TABLE campos CHANGE B_SQL B_SQLx text");
    // The answers are queued in the order in which the messages appear: the missing view comes
    // first, then the failed query.
    telvar::test::answers().answerMessage(vbOK).textContains(kSinVista);
    telvar::test::answers().answerMessage(vbOK).text(
        QStringLiteral("Hay un error en la Sentencia para Obtener configuracion de Campos"));
    const QString texto = TextoDe(QStringLiteral("X_400"));
    // The name is put back before any check, because the table is shared with the other tests of
    // the suite.
    raw.exec("ALTER TABLE campos CHANGE B_SQLx B_SQL text");
    // The text breaks off after the SQL line and one empty line, so the section has no
    // [FINSECCION] to close it.
    EXPECT_TRUE(texto.endsWith(QStringLiteral("SQL                       = \r\n\r\n"))) << texto.toStdString();
    EXPECT_FALSE(texto.contains(QStringLiteral("DefCmp")));
}

}  // namespace

// ListadoMenu writes Menu.txt directly under AppPath and returns its path. The test checks the
// heading, the row of X_300 and that nothing extra stays in the database.
TEST_F(ExportadorDefinicionTest, ElListadoDelMenuEsUnaTablaAlineadaSinVistaAuxiliar) {
    QTemporaryDir dir;
    Sesion().AppPath = dir.path();
    ExportadorDefinicion ex(*entorno_);
    const QString ruta = ex.ListadoMenu();
    EXPECT_EQ(ruta, dir.path() + "/Menu.txt");
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    ASSERT_TRUE(bytes.startsWith("\r\nMenu principal...\r\nCodigo")) << bytes.left(80).toStdString();
    EXPECT_TRUE(bytes.endsWith("\r\n\r\n\r\n"));
    const QList<QByteArray> lineas = bytes.split('\n');
    const QByteArray cabecera = lineas.at(2);
    EXPECT_TRUE(cabecera.contains("; 3; Titulo")) << cabecera.toStdString();
    QByteArray pedidos;
    // If no row names X_300, pedidos stays empty and the checks below fail. Every line keeps its
    // CR after the split, so the two sizes remain comparable.
    for (const auto& l : lineas)
        if (l.contains("; X_300")) pedidos = l;
    EXPECT_TRUE(pedidos.contains("; Pedidos ")) << pedidos.toStdString();
    EXPECT_TRUE(pedidos.contains("; FRM ")) << pedidos.toStdString();
    EXPECT_EQ(pedidos.size(), cabecera.size()) << "every cell padded to its column's width";
    // The listing must leave no view named tmp in the database; the count comes back as text.
    EXPECT_EQ(db().raw().scalar("SELECT COUNT(*) FROM information_schema.VIEWS WHERE TABLE_SCHEMA = DATABASE() AND "
                                "TABLE_NAME = 'tmp'"),
              "0");
}

TEST_F(ExportadorDefinicionTest, UnListadoDelMenuQueNoSePuedeLeerLoDiceYDejaSoloElEncabezado) {
    // Without the sub-module index the listing cannot be read.
    db().raw().exec("ALTER TABLE formularios DROP COLUMN IdxSubMod");
    // The destructor puts the column back even when an ASSERT leaves the test early. DEFAULT 0
    // refills the existing rows and AFTER Modulo restores its position, as later tests use the
    // same table.
    struct Reponer {
        ~Reponer() { db().raw().exec("ALTER TABLE formularios ADD COLUMN IdxSubMod TINYINT UNSIGNED DEFAULT 0 AFTER Modulo"); }
    } reponer;
    QTemporaryDir dir;
    Sesion().AppPath = dir.path();
    ExportadorDefinicion ex(*entorno_);
    telvar::test::answers().answerMessage(vbOK).text("Hay un error en la Sentencia para Obtener configuracion de Campos");
    // The empty result is how the caller learns of the failure, since a file has been created all
    // the same.
    EXPECT_TRUE(ex.ListadoMenu().isEmpty());
    QFile f(dir.path() + "/Menu.txt");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The heading reaches the file although the query fails, and no column headings follow it.
    EXPECT_EQ(f.readAll(), QByteArray("\r\nMenu principal...\r\n"));
}
