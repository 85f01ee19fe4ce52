// The definition text reader and loader on a small definition with master, detail and items
// sections, subtotals and views.
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "ApoyoPruebas.h"
#include "CamposTexto.h"
#include "ScriptedAnswers.h"
#include "VbConvert.h"
#include "VbError.h"
#include "cFormulario.h"

using namespace telvar;
using namespace telvar::appdef;

namespace {

// Feeds definition texts to the loader and checks the form, sections, fields, tables and subtotals
// that come out. A text consists of sections closed by [FINSECCION], with key lines and tables
// whose "DefCmp" row names the columns of the numbered rows below it. This constant is the shared
// example, full of irregular cells on purpose; further tests use short texts for single rules. The
// fixture writes each text to disk and loads it by path, with rights taken from the session's
// forms list. The CamposTexto and CampoModelo tests need neither file nor fixture and work on the
// objects directly.
const QString kDefinicion = QString::fromUtf8(R"([GENERAL]
IdForm                    = 01_100
Version                   = 1.0
FormPrg                   = FrmMaestroDetalle
NumeroSecciones           = 2
IdComplemento             = 3
QueryST                   = SELECT 1
Filtro                    = MES | SUCURSAL
ContextoAyuda             = 40
[FINSECCION]

[seccion1]
IdForm                    = 01_100
Titulo                    = Documentos
ObjetoSQL                 = vdocumentos
Tipo_Obj_Sql              = VISTA
Tabla                     = DOCUMENTOS, Docs_Aux
Llave                     = iddoc
TieneDetalles             = -1
NomDet                    = vitems
NomCampoPri               = IdDoc
NomCampoSec               = IdDoc
VerFormPred               = 0
Parametros                = a, b=x , c
ContextoAyuda             = 5
SQL                       = SELECT * FROM documentos WHERE Estado = 'A'
Titulo                    = Documentos de venta

DefCmp= IndexC ¬ NomCampo ¬ Titulo    ¬ Posicion ¬ Alin ¬ Tipo    ¬ ValorPred ¬ Tabla      ¬ Campo ¬ Origen ¬ B_CantCampos
Cmp0  = 0      ¬ IdDoc    ¬ Documento ¬ N:1:1-30 ¬      ¬ Numero  ¬           ¬ documentos ¬ IdDoc ¬ Llave  ¬ 2.5
Cmp1  = 1      ¬ Fecha    ¬           ¬ N:2      ¬ 9    ¬ Fecha   ¬           ¬ documentos ¬ Fecha ¬ Index  ¬
Cmp2  = 2      ¬ Mes      ¬ Mes       ¬          ¬ 6    ¬ Texto   ¬ @mes      ¬ documentos ¬ Mes   ¬ Index  ¬ 3.5
Cmp3  = 3      ¬ Nota     ¬ Nota      ¬          ¬ x    ¬ TextoML ¬           ¬ docs_aux   ¬ Nota  ¬ Index  ¬
Cmp4  = 4      ¬ IdAux    ¬           ¬          ¬      ¬ Numero  ¬           ¬ docs_aux   ¬ IdDoc ¬ LLAVE  ¬
#Cmp5 = 5      ¬ Oculto
[finseccion]

[SECCION2]
IdForm                    = 01_101
Titulo                    = Items
ObjetoSQL                 = vitems
Tabla                     = items
Llave1                    = IdItem
InterfaceItems            = FrmItemsVenta
DefCmp= IndexC ¬ NomCampo ¬ Tipo   ¬ Tabla ¬ Campo    ¬ Origen
Cmp0  = 0      ¬ IdItem   ¬ Numero ¬ items ¬ IdItem   ¬ Llave
Cmp1  = 1      ¬ Cantidad ¬ Numero ¬ items ¬ Cantidad ¬ Index
Cmp3  = 3      ¬ Perdido  ¬ Texto
[FINSECCION]

[ITEMS]
VistaLst    = vlistaprecios
ControlExis = -1
IndexST     = 2
Parametros  = bodega
DefCmp= NomCampo ¬ Tipo
Cmp0  = Producto ¬ Texto
Cmp1  = Precio   ¬ Numero
[FINSECCION]

[SUBTOTALES]
TieneST = -1
QueryST =
DefCmp= IdxST ¬ IndexC ¬ EtiquetaST ¬ AnchoTitST ¬ AnchoST ¬ OperacionST ¬ FormatoST
ST0   = 0     ¬ 1      ¬ Cantidad   ¬ 1200       ¬ 1500.5  ¬             ¬ #,##0
ST1   = 1     ¬ 2      ¬ Total
[FINSECCION]

[SQLDEF]
vlistaprecios = SELECT Codigo, Precio FROM productos WHERE Precio > 0
[FINSECCION]

[SCRIPT]
Linea1 = CREATE OR REPLACE VIEW vdocumentos AS SELECT * FROM documentos
[FINSECCION]
)");

// Gives each test a clean session and a folder for its text. The forms list has one row, for
// 01_100, whose code the loads use unless told otherwise.
class DefinicionTextoTest : public ::testing::Test {
protected:
    void SetUp() override {
        apoyo::SesionLimpia();
        telvar::test::FormRow fila;
        fila.CodForm = QStringLiteral("01_100");
        fila.IdItem = QStringLiteral("7");
        // Master and detail rights are opposite in all three columns, so a section that read the
        // other's set would fail its checks.
        fila.add = -1, fila.edit = 0, fila.del = -1;
        fila.addS = 0, fila.editS = -1, fila.delS = 0;
        Sesion().FormsRS = telvar::test::formsList({fila});
        ASSERT_TRUE(dir_.isValid());
    }
    // Loads a text the way CargarConf does.
    cFormularioPtr Cargar(const QString& texto, bool esperado = true, const QString& codigo = QStringLiteral("01_100")) {
        // The text goes through a real file, so the encoding and the line ends are tested too. The
        // name def.txt is reused: each call overwrites it and loads it at once. Origen must be
        // CfgRES even when the load is expected to fail.
        auto f = std::make_shared<cFormulario>();
        const QString ruta = apoyo::EscribirTexto(dir_, QStringLiteral("def.txt"), texto);
        EXPECT_EQ(f->CargarConf(codigo, ruta), esperado);
        EXPECT_EQ(f->Origen, CfgRES);
        return f;
    }
    QTemporaryDir dir_;
};

TEST_F(DefinicionTextoTest, FormaYSeccionMaestra) {
    const auto f = Cargar(kDefinicion);
    EXPECT_EQ(f->CodForm, "01_100");
    EXPECT_EQ(f->FormPrg, "FrmMaestroDetalle");
    EXPECT_EQ(f->IdComplemento, 3);
    // The form has its own help context, 40, apart from the 5 of the master section checked
    // further down.
    EXPECT_EQ(f->ContextoAyuda, 40);
    EXPECT_EQ(f->FiltroForm, "MES | SUCURSAL");
    EXPECT_EQ(f->QueryST, "") << "SUBTOTALES without QueryST clears the one of GENERAL";

    cSeccion& m = f->SeccionM();
    EXPECT_EQ(m.CodForm, "01_100");
    EXPECT_EQ(m.Titulo, "Documentos de venta") << "a repeated key gives the later value";
    EXPECT_EQ(m.TipoSQL, "VISTA");
    // The text has no such key; this is the value for a missing one.
    EXPECT_EQ(m.ModoRefresh, "Normal");
    // The value itself contains "=", so a line is split at its first "=" and the rest stays whole,
    // quotes included.
    EXPECT_EQ(m.SQL, "SELECT * FROM documentos WHERE Estado = 'A'");
    EXPECT_EQ(m.TablaPri, "documentos");
    // Table names go to lower case, and the blank after the comma stays in the second part.
    EXPECT_EQ(m.TablaSec, " docs_aux");
    EXPECT_EQ(m.LlaveUnica, "iddoc");
    // The text gives Llave alone, and its value serves for both properties.
    EXPECT_EQ(m.Llave1, "iddoc");
    EXPECT_TRUE(m.TieneSub);
    EXPECT_EQ(m.ObjetoSqlSub, "vitems");
    EXPECT_EQ(m.ClavePadre, "IdDoc");
    EXPECT_EQ(m.VistaPred, VistaHoja);
    EXPECT_EQ(m.ContextoAyuda, 5);
    // "a, b=x , c" is split at the commas. A part with "=" becomes a locked parameter with that
    // value in capitals, so b holds "X"; a has no value and stays open.
    ASSERT_EQ(m.Parametros().Count(), 3);
    EXPECT_FALSE(m.Parametros().Item(1).Locked());
    EXPECT_TRUE(m.Parametros().Item(2).Locked());
    EXPECT_EQ(m.Parametros().Item(2).Valor().toText(), "X");
    EXPECT_TRUE(m.PermitirADD);
    EXPECT_FALSE(m.PermitirEDIT);
    EXPECT_TRUE(m.PermitirDELETE);
}

TEST_F(DefinicionTextoTest, CamposMaestrosTablasYMapa) {
    const auto f = Cargar(kDefinicion);
    cSeccion& m = f->SeccionM();
    cCampos& c = m.Campos();
    ASSERT_EQ(c.Count(), 5) << "the commented row is no field";
    EXPECT_EQ(m.IdxLlaveUnica, 0);
    EXPECT_EQ(m.SepLlave, "");

    // One row for each expected field; a null valorPred means the session's date, which has to be
    // worked out at run time.
    struct Caso {
        int pos;
        const char* id;
        const char* titulo;
        const char* tipo;
        const char* sep;
        int alinGrid, alin;
        const char* valorPred;
        const char* variable;
        int cantCampos;
    };
    // Written with the regional date format, as the default is, so the expected text follows the
    // settings of the machine.
    const QString fecha = VbConvert::dateToString(Sesion().FechaProg);
    // The Alin cells are 9 for Fecha and "x" for Nota, neither of them kept: the field's type
    // decides, giving 4 for a date and 1 for text. The blank cell of a number gives 7. The 6 of
    // Mes is valid and stays, although it is a text.
    const Caso casos[] = {
        {1, "01_100-IdDoc", "Documento", "NUMERO", "", 7, Der, "0", "", 2},
        {2, "01_100-Fecha", "Fecha", "FECHA", "'", 4, Cen, nullptr, "@FECHASESION", 0},
        {3, "01_100-Mes", "Mes", "TEXTO", "'", 6, Der, "2403", "@MES", 4},
        {4, "01_100-Nota", "Nota", "TEXTOML", "'", 1, Izq, "", "", 0},
        {5, "01_100-IdAux", "IdAux", "NUMERO", "", 7, Der, "0", "", 0},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.id);
        // Positions in the collection start at 1, while Index comes from the IndexC cell and
        // starts at 0, hence the "- 1" in the checks below.
        const auto campo = c.Item(k.pos);
        ASSERT_TRUE(campo);
        // The identifier joins the form's code and the field name with a hyphen.
        EXPECT_EQ(campo->ID(), k.id);
        EXPECT_EQ(campo->Index, k.pos - 1);
        EXPECT_EQ(campo->IndexCmp(), k.pos - 1);
        EXPECT_EQ(campo->Titulo, k.titulo);
        EXPECT_EQ(campo->Tipo(), k.tipo);
        EXPECT_EQ(campo->SepTD, k.sep);
        EXPECT_EQ(campo->AlineacionGrid, k.alinGrid);
        EXPECT_EQ(campo->Alineacion, k.alin);
        EXPECT_EQ(campo->ValorPred, k.valorPred ? QString::fromUtf8(k.valorPred) : fecha);
        EXPECT_EQ(campo->VariableVP, k.variable);
        // A fraction is rounded to the nearest whole number and a half goes to the even one: 2.5
        // gives 2, 3.5 gives 4.
        EXPECT_EQ(campo->CantCampos, k.cantCampos);
        EXPECT_EQ(campo->AccionENTER, "TABSIG");
        EXPECT_EQ(campo->AnchoCols, "0");
    }
    const auto id = c.Item(1);
    EXPECT_EQ(id->Ajuste, "N");
    // "N:1:1-30" reads as adjustment N, row 1, position 1 and width 30.
    EXPECT_EQ(id->Fila, 1);
    EXPECT_FLOAT_EQ(id->PorcentPosX, 1);
    EXPECT_FLOAT_EQ(id->PorcentAncho, 30);
    // "N:2" stops after the row, and -1 marks the position as not given.
    EXPECT_FLOAT_EQ(c.Item(2)->PorcentPosX, -1);
    // The search takes the bare field name, without the form's code and in any case.
    EXPECT_TRUE(c.ExisteCmp(QStringLiteral("iddoc")));

    auto& t = *c.Tbls();
    // Five fields name two tables. Each table is listed once, with the field of origin Llave as
    // its key.
    ASSERT_EQ(t.Count(), 2);
    EXPECT_EQ(t.Item(1)->Key, "documentos");
    EXPECT_EQ(t.Item(1)->CampoLlave, "IdDoc");
    EXPECT_EQ(t.Item(2)->Key, "docs_aux");
    // The key is kept under the field name IdAux, not under the column IdDoc that the field stands
    // for in docs_aux.
    EXPECT_EQ(t.Item(2)->CampoLlave, "IdAux");
    EXPECT_EQ(t.Item(2)->SepLlave, "");
    EXPECT_EQ(c.rsg()->RecordCount(), 5);
}

TEST_F(DefinicionTextoTest, DetalleItemsSubtotalesYVistas) {
    const auto f = Cargar(kDefinicion);
    cSeccion& d = f->SeccionD();
    EXPECT_EQ(d.CodForm, "01_101");
    // The section has no Llave, so Llave1 provides the key.
    EXPECT_EQ(d.LlaveUnica, "IdItem");
    EXPECT_EQ(d.ContextoAyuda, 5) << "a detail without help context takes the master's";
    EXPECT_FALSE(d.PermitirADD);
    EXPECT_TRUE(d.PermitirEDIT);
    EXPECT_FALSE(d.PermitirDELETE);
    ASSERT_EQ(d.Campos().Count(), 2) << "rows stop at the first missing number";
    EXPECT_EQ(d.Campos().Item(1)->ID(), "01_100-IdItem") << "fields carry the form's code";
    // The key stands in the detail section, but its value is kept on the form.
    EXPECT_EQ(f->InterfaceItems, "FrmItemsVenta");

    cSeccion& it = f->SeccionIT();
    // [ITEMS] names no key of its own; the value is the same as the detail's.
    EXPECT_EQ(it.LlaveUnica, "IdItem");
    EXPECT_EQ(it.VistaLst, "vlistaprecios");
    EXPECT_TRUE(it.ControlExis);
    // An absent switch reads as false, whereas the -1 of ControlExis reads as true.
    EXPECT_FALSE(it.ControlPV);
    EXPECT_EQ(it.IndexST, 2);
    EXPECT_EQ(it.Parametros().Count(), 1);
    ASSERT_EQ(it.Campos().Count(), 2);
    EXPECT_EQ(it.Campos().Item(1)->Index, -1) << "without IndexC the first text row counts -1";
    EXPECT_EQ(it.Campos().Item(2)->Index, 0);
    EXPECT_EQ(it.Campos().Item(2)->ValorPred, "0");

    ASSERT_TRUE(f->TieneST);
    auto& st = *f->ClnRsST;
    // Both ST rows arrive, including the second, which has three of the seven cells.
    ASSERT_EQ(st.RecordCount(), 2);
    st.MoveFirst();
    EXPECT_EQ(st[QStringLiteral("IdxST")].Value().cLng(), 0);
    EXPECT_EQ(st[QStringLiteral("IndexC")].Value().cLng(), 1);
    EXPECT_EQ(st[QStringLiteral("EtiquetaST")].Value().toText(), "Cantidad");
    EXPECT_DOUBLE_EQ(st[QStringLiteral("AnchoTitST")].Value().cDbl(), 1200);
    // The decimal point of the text is read as such, so the half is kept.
    EXPECT_DOUBLE_EQ(st[QStringLiteral("AnchoST")].Value().cDbl(), 1500.5);
    EXPECT_EQ(st[QStringLiteral("OperacionST")].Value().cLng(), 1) << "a blank operation is a sum";
    EXPECT_EQ(st[QStringLiteral("FormatoST")].Value().toText(), "#,##0");
    st.MoveNext();
    EXPECT_EQ(st[QStringLiteral("EtiquetaST")].Value().toText(), "Total");
    // A missing cell and a blank one differ: ST0 has an empty operation cell and gets 1, while ST1
    // ends before that column and keeps a null.
    EXPECT_TRUE(st[QStringLiteral("OperacionST")].Value().isNull()) << "a short row leaves the rest empty";

    ASSERT_TRUE(f->SqlDef);
    // View names are found in any case, and the statement comes back as written.
    EXPECT_EQ(f->SqlDef->ValorClave(QStringLiteral("VLISTAPRECIOS")),
              "SELECT Codigo, Precio FROM productos WHERE Precio > 0");
    // The text has both [SQLDEF] and a CREATE VIEW in [SCRIPT], yet the collection stays empty
    // after loading.
    EXPECT_EQ(f->vistasDef().Count(), 0) << "the loaders fill no view objects";
}

// Shorter texts for the rules around the fixture.
TEST_F(DefinicionTextoTest, VariantesDelTexto) {
    const QString general = QStringLiteral("[GENERAL]\nFormPrg = FrmMaestro\n[FINSECCION]\n");
    {
        SCOPED_TRACE("single section, no detail read");
        // The first section does not declare a detail, so [SECCION2] is passed over although it is
        // there and complete.
        const auto f = Cargar(general + QStringLiteral(
            "[SECCION1]\nLlave1 = Codigo\nDefCmp= NomCampo ¬ Tipo\nCmp0 = Codigo ¬ Texto\n[FINSECCION]\n"
            "[SECCION2]\nTitulo = nunca\nDefCmp= NomCampo\nCmp0 = X\n[FINSECCION]\n"));
        EXPECT_EQ(f->IdComplemento, 255);
        EXPECT_EQ(f->SeccionM().LlaveUnica, "Codigo");
        // The key field is a text, so the key's delimiter is the quote; for the numeric key of the
        // larger example it was empty.
        EXPECT_EQ(f->SeccionM().SepLlave, "'");
        EXPECT_EQ(f->SeccionD().Titulo, "");
        EXPECT_EQ(f->SeccionD().Campos().Count(), 0);
        EXPECT_FALSE(f->TieneST);
    }
    {
        SCOPED_TRACE("detail declared without NomDet");
        telvar::test::answers().answerMessage(vbOK).textContains(QStringLiteral("error en la Configuración del SubFormulario"));
        const auto f = Cargar(general + QStringLiteral("[SECCION1]\nObjetoSQL = v\nTieneDetalles = -1\n[FINSECCION]\n"));
        EXPECT_FALSE(f->SeccionM().TieneSub);
        // The message does more than switch off the detail: the master's ObjetoSQL is empty as
        // well, although the text gives "v".
        EXPECT_EQ(f->SeccionM().ObjetoSQL, "");
    }
    {
        SCOPED_TRACE("a byte that does not convert goes to the trap; Ignore keeps the default");
        // 300 does not fit in a byte, whose limit is 255, so the conversion overflows with error
        // 6. Ignoring it skips that assignment and the following keys are still read.
        telvar::test::answers().answerMessage(vbIgnore).textContains(QStringLiteral("Ocurrio el Error 6"));
        const auto f = Cargar(QStringLiteral("[GENERAL]\nIdComplemento = 300\nFormPrg = F\n[FINSECCION]\n"));
        // The 0 is the value from before the failed assignment; a text without the key gives 255
        // instead.
        EXPECT_EQ(f->IdComplemento, 0);
        EXPECT_EQ(f->FormPrg, "F");
    }
}

TEST_F(DefinicionTextoTest, FilaDeCampoRepetidaTermina) {
    // Field names are compared without regard to case, so "iddoc" repeats "IdDoc". The row is
    // refused with a message and the load goes on to Nota.
    telvar::test::answers().answerMessage(vbOK).text(QStringLiteral("El Campo << 01_100-iddoc >> Esta repetido"));
    const auto f = Cargar(QStringLiteral("[SECCION1]\nLlave = IdDoc\nDefCmp= NomCampo ¬ Tipo ¬ Tabla ¬ Campo ¬ Origen\n"
                                         "Cmp0 = IdDoc ¬ Numero ¬ t ¬ IdDoc ¬ Llave\n"
                                         "Cmp1 = iddoc ¬ Numero ¬ t ¬ IdDoc ¬ Index\n"
                                         "Cmp2 = Nota ¬ Texto ¬ t ¬ Nota ¬ Index\n[FINSECCION]\n"));
    cCampos& c = f->SeccionM().Campos();
    ASSERT_EQ(c.Count(), 2);
    EXPECT_EQ(c.Item(2)->Nombre, "Nota");
    EXPECT_EQ(c.rsg()->RecordCount(), 3) << "the refused row still has its save-map row";
}

TEST_F(DefinicionTextoTest, ArchivoVacioOAusente) {
    // Blanks and line ends alone count as an empty file, and the load answers false after the
    // message.
    telvar::test::answers().answerMessage(vbOK).text(QStringLiteral("El Archivo de configuracion esta vacio"));
    Cargar(QStringLiteral("   \n  "), false);

    // A missing file raises error 53, which reaches the error box; Abort ends the load with false.
    telvar::test::answers().answerMessage(vbAbort).textContains(QStringLiteral("Ocurrio el Error 53"));
    auto f = std::make_shared<cFormulario>();
    EXPECT_FALSE(f->CargarConf(QStringLiteral("01_100"), dir_.filePath(QStringLiteral("no-existe.txt"))));
}

TEST(CamposTexto, FilaDeEjemploYReglas) {
    apoyo::SesionLimpia();
    const QString sep = QString(QChar(0xAC));
    cCampos c;
    c.setIdForm(QStringLiteral("TMP001"));
    // The header has no blanks round its separators and the row has them; cells are trimmed, so
    // both forms match.
    const auto campo = c.AddCampoRes(QStringLiteral("3 ¬ Cant ¬  ¬ Numero"), QStringLiteral("IndexC¬NomCampo¬Titulo¬Tipo"));
    ASSERT_TRUE(campo);
    EXPECT_EQ(campo->ID(), "TMP001-Cant");
    EXPECT_EQ(campo->Index, 3);
    // The title cell is blank, so the field name takes its place.
    EXPECT_EQ(campo->Titulo, "Cant");
    EXPECT_EQ(campo->TipoEnum, Numero);
    EXPECT_EQ(campo->ValorPred, "0");
    EXPECT_EQ(campo->AlineacionGrid, 7);
    // The header has no such column, so the text stays empty here; the loader from the tables puts
    // NORMAL for a null.
    EXPECT_EQ(campo->Estilo, "");
    EXPECT_EQ(campo->Origen, "");
    // The save map needs a table and a column, and the header names neither.
    EXPECT_EQ(c.rsg()->RecordCount(), 0);
    EXPECT_FALSE(c.AddCampoRes(QString(), QStringLiteral("NomCampo")));
    // The last row given was empty, under a header without this column, so the fallback passed as
    // second argument is answered.
    EXPECT_EQ(c.ValorItem(QStringLiteral("TIPO"), QStringLiteral("TEXTO")).toText(), "TEXTO");

    // A row with more cells than its header goes to the trap.
    telvar::test::answers().answerMessage(vbAbort).title(QStringLiteral("Error inesperado")).textContains(QStringLiteral("9"));
    EXPECT_FALSE(c.AddCampoRes(QStringLiteral("a ¬ b"), QStringLiteral("NomCampo")));
    // Neither the empty row nor the overlong one left a field behind.
    EXPECT_EQ(c.Count(), 1);
    Q_UNUSED(sep);
}

// The price lists' export hands its columns over as this text.
TEST(CamposTexto, TheRowsInTheirNumbersOrderUpToAGapOrARepeatedField) {
    apoyo::SesionLimpia();
    // Rows are taken by the number in CmpN, not by their place in the text or by their IndexC
    // cell: Cmp1 written before Cmp0 still comes second, and an IndexC of 8 does no harm. Reading
    // ends at a missing number, so Cmp2 after Cmp0 is lost, and at a repeated field, so B is not
    // loaded.
    const struct {
        const char* filas;
        const char* nombres;
    } casos[] = {
        {"Cmp0 = 0 ¬ CodProducto ¬ Codigo ¬ Texto\r\nCmp1 = 8 ¬ PrecioVenta01 ¬ PrecioVenta ¬ Numero", "CodProducto,PrecioVenta01"},
        {"Cmp1 = 1 ¬ Marca ¬ Marca ¬ Texto\r\nCmp0 = 0 ¬ CodProducto ¬ Codigo ¬ Texto", "CodProducto,Marca"},
        {"Cmp0 = 0 ¬ CodProducto ¬ Codigo ¬ Texto\r\nCmp2 = 2 ¬ Marca ¬ Marca ¬ Texto", "CodProducto"},
        {"Cmp0 = 0 ¬ A ¬ A ¬ Texto\r\nCmp1 = 1 ¬ A ¬ otra ¬ Texto\r\nCmp2 = 2 ¬ B ¬ B ¬ Texto", "A"},
        {"", ""},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.filas);
        cCampos c;
        c.setIdForm(QStringLiteral("TMP002"));
        const QString texto = QStringLiteral("DefCmp = IndexC ¬ NomCampo ¬ Titulo ¬ Tipo\r\n") + QString::fromUtf8(caso.filas);
        // The message is queued for the repeated row alone; in the other cases it would remain
        // unused and the final check of this loop would fail.
        if (QString::fromUtf8(caso.nombres) == QLatin1String("A"))
            telvar::test::answers().answerMessage(vbOK).text(QStringLiteral("El Campo << TMP002-A >> Esta repetido"));
        // The text is split first into its keys and values; the loader then looks up the DefCmp
        // row and the numbered rows in that result.
        CargarCamposTexto(c, TsrDividirSeccion(texto));
        QStringList nombres;
        for (int i = 1; i <= c.Count(); ++i) nombres << c.Item(i)->Nombre;
        EXPECT_EQ(nombres.join(u','), QString::fromUtf8(caso.nombres));
        // Checked inside the loop, so a message left over from one case is reported there and
        // cannot answer a later one.
        EXPECT_ALL_ANSWERED();
    }
}

TEST(CampoModelo, PosicionTipoEIdentificadores) {
    cCampo c;
    // A blank position sets nothing.
    c.setPosicion(QStringLiteral("  "));
    EXPECT_EQ(c.PosCol, "");
    // An empty first part stands for adjustment N, and blanks before the colon do not matter.
    c.setPosicion(QStringLiteral(" :7"));
    EXPECT_EQ(c.Ajuste, "N");
    EXPECT_EQ(c.Fila, 7);
    // Without a hyphen the third part is the position alone, and the width is marked as not given
    // with -1.
    c.setPosicion(QStringLiteral("N:0:10"));
    EXPECT_FLOAT_EQ(c.PorcentPosX, 10);
    EXPECT_FLOAT_EQ(c.PorcentAncho, -1);
    c.setPosicion(QStringLiteral("A"));
    // Each new position replaces the whole of the former one: the row goes back to 0 because "A"
    // gives none.
    EXPECT_EQ(c.Fila, 0);
    // The row is a byte, so 300 overflows. Called directly, the setter lets the error out, with no
    // box in between.
    EXPECT_THROW(c.setPosicion(QStringLiteral("N:300")), VbError);
    c.setTipo(QStringLiteral("fecha"));
    EXPECT_EQ(c.Tipo(), "FECHA");
    EXPECT_EQ(c.SepTD, "'");
    c.setID(QStringLiteral("a"));
    c.setID(QStringLiteral("b"));
    // The identifier can be set once; a later value is ignored without an error.
    EXPECT_EQ(c.ID(), "a");
    c.ValorPred = QStringLiteral("0");
    // Takes the default as the previous value and clears the modified mark, so a fresh field has
    // nothing to save.
    c.Inicializar();
    EXPECT_EQ(c.ValorAnterior().toText(), "0");
    EXPECT_FALSE(c.FueModificado());
    // Assigning marks the field as modified even when the value is the same, since old and new are
    // not compared.
    c.setValorActual(c.ValorActual());
    EXPECT_TRUE(c.FueModificado());

    cSeccion s;
    s.setID(2);
    s.setID(3);
    // Nivel comes from the first setID, and the second call changes nothing.
    EXPECT_EQ(s.Nivel, 2);
    cFormulario f;
    // Number 3 gives the master's fields; number 2 gives the detail's, empty here.
    EXPECT_EQ(&f.Campos(3), &f.SeccionM().Campos());
    EXPECT_EQ(f.Campos(2).Count(), 0);
    // The collection is created at the first request and kept, so both calls give the same
    // address.
    auto* v = &f.vistasDef();
    EXPECT_EQ(v, &f.vistasDef());
    // After a null the next request creates an empty collection, so the reference returned is
    // valid again.
    f.setVistasDef(nullptr);
    EXPECT_EQ(f.vistasDef().Count(), 0);

    TablasPrmt t;
    t.Add(QStringLiteral("A"), QStringLiteral("x"), QString());
    // The key is compared without regard to case: "a" finds the entry "A", which is returned
    // unchanged with its key field "x", and "y" is dropped.
    const auto dos = t.Add(QStringLiteral("a"), QStringLiteral("y"));
    EXPECT_EQ(t.Count(), 1);
    EXPECT_EQ(dos->CampoLlave, "x");
    EXPECT_EQ(dos->SepLlave, "");
    // Positions start at 1. Both a position out of range and an unknown key give null, so callers
    // have to test the result.
    EXPECT_FALSE(t.Item(0));
    EXPECT_FALSE(t.Item(QStringLiteral("zz")));
}

}  // namespace
