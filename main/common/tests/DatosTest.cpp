// Database helpers on a scratch company database.
#include "Cifrar.h"
#include "CompanyDbSuite.h"
#include "GeneralBDDatos.h"
#include "GeneralPRGDatos.h"
#include "ModulosCfg.h"
#include "OpenTsrADO.h"
#include "ScriptedAnswers.h"
#include "SesionPrg.h"
#include "TsrADO.h"

#include <gtest/gtest.h>

using namespace telvar;
using telvar::test::answers;

namespace {

// Each test works through two connections: ed, which the code under test reaches through
// Sesion().fmED, and db().raw(), which prepares rows and checks what was stored. Sesion() holds
// only a plain pointer to ed, so TearDown clears it while ed still exists.
class Datos : public telvar::test::CompanyDbSuite<Datos> {
protected:
    void SetUp() override {
        CompanyDbSuite::SetUp();
        // A skip or fatal failure inside the base SetUp returns only from that function, so it has
        // to be checked here before a database that may not be there is opened.
        if (IsSkipped() || HasFatalFailure()) return;
        ed = telvar::test::openTsrADO(db().name());
        ASSERT_TRUE(ed);
        Sesion().fmED = ed.get();
        Sesion().modoDepuracion = false;
        // No cash register is assigned at the start. DocumentosYNumeracion relies on this to get
        // the refusal for FV before it sets register 1.
        Sesion().caja = -1;
        Sesion().puesto = 1;
        // The current month becomes the middle part of the stock keys checked in
        // RedondeoYProductoNuevo, as in 7-2602-O'REI-1.
        Sesion().mesACT = QStringLiteral("2602");
    }
    void TearDown() override {
        Sesion().fmED = nullptr;
        Sesion().prefijo.clear();
    }
    QString dato(const QString& sql) { return db().raw().scalar(sql); }
    std::unique_ptr<dbaccess::TsrADO> ed;
};

TEST_F(Datos, BuscarEnListaRestringeYDevuelve) {
    db().raw().exec("DELETE FROM puestos WHERE IdPuesto > 1");
    db().raw().exec("INSERT INTO puestos (IdPuesto, Nombre, Sucursal) VALUES (2, 'Bodega Norte', 1), (3, 'Bodega Sur', 1), (4, 'Almacen', 1)");
    Variant valor(QStringLiteral("previo"));
    QString desc = QStringLiteral("d"), reg = QStringLiteral("r");
    long long filas = -1;
    ado::RecordsetPtr fila;
    // Answers are queued before the call that asks for them. The pick is a zero-based position in
    // the list shown: "Bo" leaves workplaces 2 and 3, so position 1 is workplace 3.
    answers().answerPick(1).title(QStringLiteral("Buscar código"));
    // The third argument is the column the typed text restricts, here 1, Nombre. The first column
    // of the picked row goes to valor, the second to desc, and the whole row to reg as name=value
    // pairs.
    EXPECT_TRUE(GeneralBD::BuscarEnLista(QStringLiteral("800; 4000"), QStringLiteral("Bo"), 1, valor,
                                         QStringLiteral("SELECT IdPuesto, Nombre FROM puestos ORDER BY IdPuesto"), desc, reg,
                                         filas, QStringLiteral("BOUND"), {}, {}, &fila));
    EXPECT_EQ(filas, 2);
    ASSERT_EQ(answers().asked().size(), 1);
    EXPECT_EQ(answers().asked()[0].rows.size(), 2);
    EXPECT_EQ(answers().asked()[0].widths, (QList<int>{800, 4000}));
    EXPECT_EQ(valor.toText(), QStringLiteral("3"));
    EXPECT_EQ(desc, QStringLiteral("Bodega Sur"));
    EXPECT_EQ(reg, QStringLiteral("IdPuesto=3|Nombre=Bodega Sur"));
    ASSERT_TRUE(fila);
    // The optional recordset receives the picked row alone, not the two rows that were listed.
    EXPECT_EQ(fila->RecordCount(), 1);
    EXPECT_EQ(fila->Fields().Item(1).Value().toText(), QStringLiteral("Bodega Sur"));

    // A numeric column is not restricted; the user cancels: outputs stay.
    answers().cancel(Question::Kind::Pick);
    EXPECT_FALSE(GeneralBD::BuscarEnLista(QStringLiteral("800"), QStringLiteral("9"), 0, valor,
                                          QStringLiteral("SELECT IdPuesto FROM puestos"), desc, reg, filas));
    // The row count is written even when the user cancels; valor keeps the 3 from the earlier
    // pick.
    EXPECT_EQ(filas, 4);
    EXPECT_EQ(valor.toText(), QStringLiteral("3"));
    // No row after the restriction: no window, empty value.
    EXPECT_FALSE(GeneralBD::BuscarEnLista(QStringLiteral("800"), QStringLiteral(" "), 1, valor,
                                          QStringLiteral("SELECT IdPuesto, Nombre FROM puestos"), desc, reg, filas));
    EXPECT_EQ(filas, 0);
    EXPECT_EQ(valor.toText(), QString());
    // Literal rows only with "UBOUND" exactly.
    EXPECT_FALSE(GeneralBD::BuscarEnLista(QStringLiteral("800"), {}, 1, valor, {}, desc, reg, filas, QStringLiteral("ubound"),
                                          QStringLiteral("Opcion TEXTO; Descripcion Texto"), QStringLiteral("CN1, uno")));
    answers().answerPick(1);
    // Here the columns come from the definition text and the rows from the literal text, with ";"
    // between rows and "," between values. Position 1 is therefore CN2 with "dos".
    EXPECT_TRUE(GeneralBD::BuscarEnLista(QStringLiteral("800"), {}, 1, valor, {}, desc, reg, filas, QStringLiteral("UBOUND"),
                                         QStringLiteral("Opcion TEXTO; Descripcion Texto"), QStringLiteral("CN1, uno; CN2, dos")));
    EXPECT_EQ(valor.toText(), QStringLiteral("CN2"));
    EXPECT_EQ(desc, QStringLiteral("dos"));
    // A failing SQL text: no window.
    EXPECT_FALSE(GeneralBD::BuscarEnLista(QStringLiteral("800"), {}, 1, valor, QStringLiteral("SELECT * FROM noexiste"), desc,
                                          reg, filas));
}

TEST(RsLibre, CamposYFilas) {
    // Six pieces but five fields: "Solo" has no type and is left out, so Titulo and Folder move up
    // one place.
    QString campos = QStringLiteral("Index NUMERO; ID TEXTO;\r\nNombreBase TEXTO; Solo; Titulo TEXTO; Folder TEXTO");
    auto rs = GeneralBD::CrearRsLibre(campos, QString());
    EXPECT_EQ(rs->Fields().Count(), 5);
    EXPECT_EQ(rs->RecordCount(), 0);
    // The caller's text is rewritten as well: the line break after the semicolon has become four
    // spaces.
    EXPECT_TRUE(campos.contains(QStringLiteral(";    NombreBase")));
    // Fields are found without regard to case, and a name that is not there gives -1. NombreBase
    // is third, so its index is 2.
    EXPECT_EQ(rs->Fields().indexOf(QStringLiteral("nombrebase")), 2);
    EXPECT_EQ(rs->Fields().indexOf(QStringLiteral("Otro")), -1);
    EXPECT_EQ(rs->Fields().indexOf(QStringLiteral("index")), 0);
    QString vacio;
    // An empty definition is replaced, in the caller's own string, by two text columns. The values
    // are trimmed, the final semicolon adds no third row, and the recordset stands on its first
    // row, whose second value is "b".
    auto dos = GeneralBD::CrearRsLibre(vacio, QStringLiteral(" a , b ; c,d;"));
    EXPECT_EQ(vacio, QStringLiteral("Campo1 TEXTO; Campo2 Texto"));
    EXPECT_EQ(dos->RecordCount(), 2);
    EXPECT_EQ(dos->Fields().Item(1).Value().toText(), QStringLiteral("b"));
}

TEST_F(Datos, EstadoRegistro) {
    db().raw().exec("INSERT INTO vendedores (IdVendedor, Nombre, Puesto, Sinc) VALUES ('V1', 'Ana', 1, 'n'), ('V2', 'Luis', 1, 'Z')");
    QString estado = QStringLiteral("x");
    // estado starts as "x" so that an untouched output can be told from an emptied one: it is
    // written only when the call answers true.
    EXPECT_FALSE(GeneralBD::EstadoRegistro(QStringLiteral("sincro"), QStringLiteral("vendedores"), QStringLiteral("IdVendedor"),
                                           QStringLiteral("V1"), estado, ed->CN()));
    EXPECT_EQ(estado, QStringLiteral("x"));
    EXPECT_TRUE(GeneralBD::EstadoRegistro(QStringLiteral("SINCRO"), QStringLiteral("vendedores"), QStringLiteral("IdVendedor"),
                                          QStringLiteral("V2"), estado, ed->CN()));
    EXPECT_EQ(estado, QStringLiteral("0001"));
    estado = QStringLiteral("x");
    EXPECT_FALSE(GeneralBD::EstadoRegistro(QStringLiteral("APROBADO"), QStringLiteral("vendedores"), QStringLiteral("IdVendedor"),
                                           QStringLiteral("V2"), estado, ed->CN()));
    EXPECT_EQ(estado, QStringLiteral("x"));
    // The quotes must stay part of the key. Were the text joined to the SQL as it is, the
    // condition would hold for every row, V2 included, and the answer would be true.
    EXPECT_FALSE(GeneralBD::EstadoRegistro(QStringLiteral("SINCRO"), QStringLiteral("vendedores"), QStringLiteral("IdVendedor"),
                                           QStringLiteral("x' OR '1'='1"), estado, ed->CN()));
}

TEST_F(Datos, DocumentosYNumeracion) {
    // An empty type gives "0" and CT is numbered without a register. FV needs one: with caja at -1
    // a message appears and the text "ERROR" comes back in place of a number, so callers must
    // compare against it.
    EXPECT_EQ(GeneralBD::NuevoIdDocumento(QString()), QStringLiteral("0"));
    EXPECT_EQ(GeneralBD::NuevoIdDocumento(QStringLiteral("CT")), QStringLiteral("1"));
    answers().answerMessage(vbOK).textContains(QStringLiteral("no tiene una Caja Asignada"));
    EXPECT_EQ(GeneralBD::NuevoIdDocumento(QStringLiteral("FV")), QStringLiteral("ERROR"));
    Sesion().caja = 1;
    EXPECT_EQ(GeneralBD::NuevoIdDocumento(QStringLiteral("FV")), QStringLiteral("1"));

    // The first member is filled beforehand so the unknown type ZZ can show that a failed lookup
    // leaves the caller's structure as it was.
    GeneralBD::TablasDoc t{QStringLiteral("previo"), {}, {}, {}};
    EXPECT_TRUE(GeneralBD::TablasDocumento(QStringLiteral("FV"), t));
    EXPECT_EQ(t.tablaItems, QStringLiteral("itemssalidas"));
    GeneralBD::TablasDoc u{QStringLiteral("previo"), {}, {}, {}};
    EXPECT_FALSE(GeneralBD::TablasDocumento(QStringLiteral("ZZ"), u));
    EXPECT_EQ(u.tablaDoc, QStringLiteral("previo"));

    QString vista;
    EXPECT_EQ(GeneralBD::ConfigContabComprobante(QStringLiteral("FV"), vista),
              dato("SELECT GrupoContab FROM comprobantes WHERE IdComprobante = 'FV'"));
    EXPECT_EQ(vista, QStringLiteral("06ContabDS_Ind"));
    // A view name made only of blanks is returned as empty, so callers need not trim it.
    db().raw().exec("UPDATE comprobantes SET VistaContab = '  ' WHERE IdComprobante = 'CT'");
    GeneralBD::ConfigContabComprobante(QStringLiteral("CT"), vista);
    EXPECT_EQ(vista, QString());
    EXPECT_EQ(GeneralBD::ConfigContabComprobante(QStringLiteral("ZZ"), vista), QStringLiteral("ERROR"));
    // An older database without GrupoContab is repaired once.
    db().raw().exec("ALTER TABLE comprobantes DROP COLUMN GrupoContab");
    // The column was dropped through the other connection, so ed has to reload what it knows of
    // the tables before the next call.
    ed->CargarListaTablas();
    EXPECT_EQ(GeneralBD::ConfigContabComprobante(QStringLiteral("FV"), vista), QStringLiteral("SALIDAS"));
    // This query names the column itself, so it succeeds only if the repair has put the column
    // back in the table and filled it, not merely returned a default.
    EXPECT_EQ(dato("SELECT GrupoContab FROM comprobantes WHERE IdComprobante = 'FV'"), QStringLiteral("SALIDAS"));

    // The counter holds the last number used: 41 gives 42, padded to ten digits behind the prefix
    // and a hyphen, B1-0000000042. Orden keeps the plain 42, and HechoPor takes the session's
    // user.
    db().raw().exec("UPDATE consecutivos SET Consecutivo = 41 WHERE Tabla = 'documentos'");
    Sesion().prefijo = QStringLiteral("B1");
    Sesion().usuario = QStringLiteral("ana");
    QString id;
    EXPECT_TRUE(Cifrar::NuevoDocumento(QStringLiteral("800"), id, ed.get(), QString()));
    EXPECT_EQ(id, QStringLiteral("B1-0000000042"));
    EXPECT_EQ(dato("SELECT CONCAT(Orden, '|', CodTercero, '|', HechoPor) FROM documentos WHERE IdDocumento = 'B1-0000000042'"),
              QStringLiteral("42|800|ana"));
}

TEST_F(Datos, RedondeoYProductoNuevo) {
    // The rounding levels are remembered between calls, so any left by earlier work are dropped.
    // Without a REDONDEAR option the amount comes back unchanged; 8372500 is 837.25 in
    // ten-thousandths.
    GeneralBD::OlvidarRedondeo();
    EXPECT_EQ(GeneralBD::Redondear(Currency::fromRaw(8372500)), Currency::fromRaw(8372500));
    // The bytes C2 AC separate the columns. The literals are cut before "1000", "10" and "0"
    // because a hexadecimal escape in C++ takes in all the hexadecimal digits that follow it.
    db().raw().exec("INSERT INTO configuracion (Opcion, datos) VALUES ('REDONDEAR', "
                    "'DefCmp = Oper\xC2\xACLimite\xC2\xACRedA\r\nNiveles = 2\r\nNivel1 = <\xC2\xAC" "1000\xC2\xAC" "10\r\nNivel2 = >\xC2\xAC" "0\xC2\xAC" "1000')");
    // No forgetting is needed here: the missing option was not remembered. Levels are tried in
    // order. 837.25 also satisfies the second, but the first, below 1000, applies and gives 840 by
    // tens.
    EXPECT_EQ(GeneralBD::Redondear(Currency::fromRaw(8372500)), Currency::fromInt(840));
    // 12301 fails the first level and goes to the second, by thousands. The result is 13000 where
    // the nearest would be 12000, so rounding is upwards.
    EXPECT_EQ(GeneralBD::Redondear(Currency::fromInt(12301)), Currency::fromInt(13000));

    // Numbers 7 and 8 need not follow on from the existing workplaces: stock rows must come from
    // the puestos table itself, one for each row there.
    db().raw().exec("INSERT INTO puestos (IdPuesto, Nombre, Sucursal) VALUES (7, 'Siete', 1), (8, 'Ocho', 1)");
    db().raw().exec("INSERT INTO productos (IdProd, NomProd) VALUES ('O''REI-1', 'Prueba')");
    // The quote in the code checks that it is escaped in each insert and still stored as a single
    // quote, also inside the stock key.
    const QString codigo = QStringLiteral("O'REI-1");
    GeneralBD::CrearDependenciasProducto(codigo);
    GeneralBD::CrearDependenciasProducto(codigo);  // rows that exist are expected errors
    EXPECT_EQ(dato("SELECT COUNT(*) FROM costos WHERE CodProducto = 'O''REI-1'"), QStringLiteral("1"));
    EXPECT_EQ(dato("SELECT COUNT(*) FROM preciob WHERE CodProducto = 'O''REI-1'"), QStringLiteral("1"));
    EXPECT_EQ(dato("SELECT COUNT(*) FROM basepedidos WHERE CodProducto = 'O''REI-1'"), QStringLiteral("1"));
    EXPECT_EQ(dato("SELECT COUNT(*) FROM existencias WHERE CodProducto = 'O''REI-1'"), dato("SELECT COUNT(*) FROM puestos"));
    EXPECT_EQ(dato("SELECT GROUP_CONCAT(Llave ORDER BY Puesto) FROM existencias WHERE CodProducto = 'O''REI-1' AND Puesto IN (1, 7, 8)"),
              QStringLiteral("1-2602-O'REI-1,7-2602-O'REI-1,8-2602-O'REI-1"));
}

TEST_F(Datos, CuentasYAsientos) {
    // The view leaves out summary accounts. That is why 1105, although present in puc, is refused
    // further down.
    db().raw().exec("CREATE OR REPLACE VIEW `06cuentas` AS SELECT Codigo, -1 AS ManejaSaldosIniciales, NaturalezaCta, "
                    "Porcentaje, BaseMin FROM puc WHERE NOT Resumen AND Visible");
    db().raw().exec("INSERT INTO puc (Codigo, Descripcion, NaturalezaCta, Resumen, Porcentaje, BaseMin) VALUES "
                    "('23654001', 'RETE', 'CREDITO', 0, 0.003, 100), ('110599', 'CAJA', 'DEBITO', 0, 0, 0), "
                    "('1105', 'RESUMEN', 'DEBITO', -1, 0, 0)");
    GeneralPRG::DatosCta d;
    EXPECT_TRUE(GeneralPRG::DatosCuenta(QStringLiteral("23654001"), d));
    EXPECT_TRUE(d.manejaBase);
    EXPECT_DOUBLE_EQ(d.porcentaje, 0.003);
    EXPECT_EQ(d.naturaleza, QStringLiteral("CREDITO"));

    db().raw().exec("INSERT INTO transacciones (IdTransaccion, TipoComprobante, NumeroComp) VALUES ('CE-1', 'CE', '1')");
    const QString antes = dato("SELECT Consecutivo FROM consecutivos WHERE Tabla = 'diario'");
    EXPECT_TRUE(GeneralPRG::InsertarAsiento(QStringLiteral("CE-1"), QStringLiteral("23654001"), QStringLiteral("Retención 'x'"),
                                            QStringLiteral("800"), Currency::fromInt(100), Currency()));
    // The base is worked back from the amount and the account's rate: 100 / 0.003 = 33333.3333,
    // kept to four decimals. An account with rate 0 gets base 0 and no division.
    EXPECT_EQ(dato("SELECT CONCAT(Base, '|', Debito, '|', Concepto) FROM diario WHERE CodTransaccion = 'CE-1'"),
              QStringLiteral("33333.3333|100.0000|Retención 'x'"));
    EXPECT_TRUE(GeneralPRG::InsertarAsiento(QStringLiteral("CE-1"), QStringLiteral("110599"), QStringLiteral("Caja"),
                                            QStringLiteral("800"), Currency(), Currency::fromInt(50)));
    EXPECT_EQ(dato("SELECT Base FROM diario WHERE CodTransaccion = 'CE-1' AND Cuenta = '110599'"), QStringLiteral("0.0000"));
    // An entry must have a debit or a credit, but not equal amounts in both. Each refusal shows
    // its own message, so an answer is queued before each call.
    answers().answerMessage(vbOK).text(QStringLiteral("Debito y Credito no deben ser iguales"));
    EXPECT_FALSE(GeneralPRG::InsertarAsiento(QStringLiteral("CE-1"), QStringLiteral("110599"), {}, {}, Currency::fromInt(20),
                                             Currency::fromInt(20)));
    answers().answerMessage(vbOK).text(QStringLiteral("Debito y Credito no deben tener valores 0 (cero)"));
    EXPECT_FALSE(GeneralPRG::InsertarAsiento(QStringLiteral("CE-1"), QStringLiteral("110599"), {}, {}, Currency(), Currency()));
    const QString despues = dato("SELECT Consecutivo FROM consecutivos WHERE Tabla = 'diario'");
    EXPECT_FALSE(GeneralPRG::InsertarAsiento(QStringLiteral("CE-1"), QStringLiteral("1105"), {}, {}, Currency::fromInt(5), Currency()));
    // A summary account is turned down before a number is taken, so the counter does not move.
    EXPECT_EQ(dato("SELECT Consecutivo FROM consecutivos WHERE Tabla = 'diario'"), despues);
    // Only the two stored entries used a number. The two refused with a message fall between the
    // readings as well, so they took none.
    EXPECT_EQ(despues.toInt(), antes.toInt() + 2);
}

TEST_F(Datos, CodigoDeProductoDesdeLaConfiguracion) {
    GeneralPRG::OlvidarEsquemaCodigo();
    // Six elements are needed because the code reads up to index 5. The other fields stay empty
    // and add nothing to the result.
    QList<CampoCodigo> campos(6);
    campos[1].Texto = QStringLiteral("Arandela plana");
    campos[5].Descripcion = QStringLiteral("Tornillos");
    // The code joins the first three letters of field 5's description and of field 1's text, in
    // capitals, and a three-digit number: TOR, ARA, 001.
    EXPECT_EQ(GeneralPRG::GenerarCodigoProducto(campos, QString()), QStringLiteral("TORARA001"));
    db().raw().exec("INSERT INTO productos (IdProd, NomProd) VALUES ('TORARA041', 'x'), ('TORAR_999', 'y')");
    // The number follows the highest one stored under the same beginning: 041 gives 042.
    EXPECT_EQ(GeneralPRG::GenerarCodigoProducto(campos, QString()), QStringLiteral("TORARA042"));
    // The beginning is a value, not a pattern: "T%_" does not pick up TORAR_999.
    campos[5].Descripcion = QStringLiteral("T%_");
    campos[1].Texto = QStringLiteral("R");
    // Read as a pattern, the beginning would match this row too, and its 999 would decide the next
    // number.
    db().raw().exec("INSERT INTO productos (IdProd, NomProd) VALUES ('TORR--999', 'z')");
    // A part shorter than three characters is filled with hyphens, so "R" becomes "R--". No stored
    // code begins literally with T%_R--, hence 001.
    EXPECT_EQ(GeneralPRG::GenerarCodigoProducto(campos, QString()), QStringLiteral("T%_R--001"));
}

TEST_F(Datos, OpcionesDeModulo) {
    // ListaPred appears in [OTRA] and twice in [CONFIG], to show which one counts. FormulaCF has a
    // second "=" inside its value, and Corto has no second column.
    db().raw().exec("REPLACE INTO configuracion (Opcion, datos) VALUES ('03VENTAS', "
                    "'[OTRA]\r\nListaPred = 9\r\n[FINSECCION]\r\n[CONFIG]\r\nDefCmp = Desc\xC2\xACValor\r\nListaPred = lista\xC2\xAC" "3\r\n"
                    "ListaPred = lista\xC2\xAC" "4\r\nFormulaCF = a\xC2\xAC" "x=y\r\nCorto = solo\r\n[FINSECCION]')");
    ModulosCfg cfg;
    auto l = cfg.CfgMod(QStringLiteral("03VENTAS"));
    // Only the [CONFIG] section is read, and the last of two equal names wins: 4, neither 9 nor 3.
    EXPECT_EQ(l->ValorCol(QStringLiteral("ListaPred"), QStringLiteral("Valor"), QStringLiteral("0")), QStringLiteral("4"));
    // A line is split at its first "=" only, so the one inside the value survives.
    EXPECT_EQ(l->ValorCol(QStringLiteral("FormulaCF"), QStringLiteral("Valor"), {}), QStringLiteral("x=y"));
    // Corto exists, but its Valor column does not, and this too gives the caller's default.
    EXPECT_EQ(l->ValorCol(QStringLiteral("Corto"), QStringLiteral("Valor"), QStringLiteral("def")), QStringLiteral("def"));
    // The option name is matched without regard to case, and the same object is returned with no
    // second read.
    EXPECT_EQ(cfg.CfgMod(QStringLiteral("03ventas")), l);
    EXPECT_EQ(cfg.Lecturas(), 1);
    auto vacio = cfg.CfgMod(QStringLiteral("01INVENTARIO"));
    EXPECT_EQ(vacio->ValorCol(QStringLiteral("ValorizarTraslados"), QStringLiteral("Valor"), QStringLiteral("NO")), QStringLiteral("NO"));
    // An option that is not in the table is remembered as well: asking again leaves the count at
    // 2.
    cfg.CfgMod(QStringLiteral("01INVENTARIO"));
    EXPECT_EQ(cfg.Lecturas(), 2);
    // In debug mode each call reads the table again, so an edited option shows at once: two calls
    // take the count from 2 to 4.
    Sesion().modoDepuracion = true;
    cfg.CfgMod(QStringLiteral("03VENTAS"));
    cfg.CfgMod(QStringLiteral("03VENTAS"));
    EXPECT_EQ(cfg.Lecturas(), 4);
    Sesion().modoDepuracion = false;

    // A lost session: an option already read answers without the server; the next read offers
    // to reconnect first and reads on the new connection.
    const auto leida = cfg.CfgMod(QStringLiteral("03VENTAS"));
    // The kill goes through the raw connection, so ed learns of the loss only when it next needs
    // the server.
    db().raw().exec("KILL CONNECTION " + ed->ConectionID());
    EXPECT_EQ(cfg.CfgMod(QStringLiteral("03VENTAS")), leida);
    answers().answerMessage(vbYes).text("Ha perdido conexión con el servidor. ¿Desea reconectar?");
    cfg.CfgMod(QStringLiteral("01CONTABILIDAD"));
    // Proves that the reconnect question was really asked; the read count alone would not show it.
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(cfg.Lecturas(), 5);
    EXPECT_TRUE(ed->VariablesEntorno());

    EXPECT_TRUE(ModulosCfg::EsSi(QStringLiteral("sí")));
    EXPECT_FALSE(ModulosCfg::EsSi(QStringLiteral("NO")));
}

TEST_F(Datos, VendedorConClave) {
    // With workplace 1 in session, V1 belongs there and V2 is offered because it may work at any
    // workplace.
    db().raw().exec("DELETE FROM vendedores");
    db().raw().exec("INSERT INTO vendedores (IdVendedor, Nombre, Puesto, Multipuesto, Activo, Clave) VALUES "
                    "('V1', 'Ana', 1, 0, -1, ''), ('V2', 'Beto', 2, -1, -1, 'k9'), ('V3', 'Ciro', 2, 0, -1, ''), "
                    "('V4', 'Dora', 1, 0, 0, '')");
    QString codigo = QStringLiteral("previo");
    // Position 1 is V2, the one with a password. A wrong password brings the list back instead of
    // ending the call, so two picks and two inputs are queued.
    answers().answerPick(1);
    answers().answerInput(QStringLiteral("mala"));
    answers().answerPick(1);
    answers().answerInput(QStringLiteral("k9"));
    EXPECT_TRUE(GeneralPRG::SeleccionarVendedor(codigo));
    EXPECT_EQ(codigo, QStringLiteral("V2"));
    EXPECT_EQ(answers().asked()[0].rows.size(), 2);  // V3 elsewhere, V4 inactive
    answers().cancel(Question::Kind::Pick);
    EXPECT_FALSE(GeneralPRG::SeleccionarVendedor(codigo));
    // Cancelling answers false and keeps the seller chosen before.
    EXPECT_EQ(codigo, QStringLiteral("V2"));
}

}  // namespace

#include "DlgNota.h"
#include <QLineEdit>

namespace {

TEST_F(Datos, NotaConCuentaBancaria) {
    db().raw().exec("INSERT INTO ctas_bancarias (Codigo, Tipo, Banco, Numero, Observacion) VALUES "
                    "('111005', 'AHORROS', 'BANCO UNO', '123', 'NOMINA'), ('111012', 'CORRIENTE', 'BANCO DOS', '456', '')");
    telvar::DlgNota d;
    // Both full codes contain a 0, yet one row is expected: the typed text is compared with the
    // short code, the last two digits, and only "05" has it.
    d.txtCampo()->setText(QStringLiteral("0"));
    answers().answerPick(0);
    d.BuscarCuenta();
    ASSERT_EQ(answers().asked().size(), 1);
    EXPECT_EQ(answers().asked()[0].rows.size(), 1);
    EXPECT_EQ(d.txtCampo()->text(), QStringLiteral("05 - AHORROS BANCO UNO CTA. # 123 NOMINA"));
    d.txtCampo()->setText(QStringLiteral("x' OR '1'='1"));
    // The quotes are taken as part of the search text. No list opens, so no answer is queued, and
    // the typed text stays for the user to correct.
    d.BuscarCuenta();  // no row: no list
    EXPECT_EQ(d.txtCampo()->text(), QStringLiteral("x' OR '1'='1"));
}

}  // namespace

namespace {

TEST_F(Datos, BDSincroIsTheSessionCompanysSynchronisationDatabase) {
    auto& raw = db().raw();
    // All companies start without a name, and a NULL must come back as an empty string.
    raw.exec("UPDATE empresas SET BDsincro = NULL");
    QString tipo = QStringLiteral("OS");
    Sesion().empresa.clear();
    EXPECT_EQ(GeneralPRG::BDSincro(tipo), QString());
    raw.exec("INSERT INTO empresas (Empresa, NombreEmpresa, BDsincro) SELECT '02', 'Segunda', 'sucursal2' FROM DUAL");
    raw.exec("UPDATE empresas SET BDsincro = 'principal_sinc' WHERE Empresa = '01'");
    // Both companies now have a name, so the answer shows which row was read. Switching back to 01
    // checks that the earlier answer is not reused.
    Sesion().empresa = QStringLiteral("02");
    EXPECT_EQ(GeneralPRG::BDSincro(tipo), QStringLiteral("sucursal2"));
    QString otro = QStringLiteral("FV");  // the document type takes no part
    Sesion().empresa = QStringLiteral("01");
    EXPECT_EQ(GeneralPRG::BDSincro(otro), QStringLiteral("principal_sinc"));
    Sesion().empresa.clear();
    EXPECT_EQ(GeneralPRG::BDSincro(tipo), QStringLiteral("principal_sinc"));  // no company: the first row
    // The added company and the names are removed again, so no synchronisation database stays
    // configured.
    raw.exec("DELETE FROM empresas WHERE Empresa = '02'");
    raw.exec("UPDATE empresas SET BDsincro = NULL");
}

}  // namespace
