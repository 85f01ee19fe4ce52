// The upgrade routines 3501-3509 on a starter company put back into the older layout each
// routine repairs, each run twice (the second run changes nothing), and the whole upgrade to
// 3.5.4 through the sign-in on a database at the 3.2 level.
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "CompanyDbSuite.h"
#include "OpenTsrADO.h"
#include "ScriptedAnswers.h"
#include "TsrADO.h"
#include "TsrUpdateBD.h"
#include "VisorTexto.h"

using namespace telvar;
using telvar::schema::TsrUpdateBD;
using telvar::test::answers;
using telvar::test::RawOdbc;
using Filas = QList<QStringList>;

namespace {

// Session values on which expected results depend: anioFiscal 2026 fixes the number of months
// R3502 counts, and the 3.5.5 of these version texts is what the whole-upgrade tests look for in
// controlversion. Change them together with those expectations.
TsrUpdateBD::Sesion sesionPrueba() {
    TsrUpdateBD::Sesion s;
    s.usuario = "ana";
    s.nivel = 5;
    s.soporte = "soporte@ejemplo.co";
    s.anioFiscal = "2026";
    // The bytes C2 AC are the sign ¬ in UTF-8, which separates the parts of each version text. A
    // hex escape takes in every hex digit after it, so the space behind \xAC also keeps a
    // following digit out of the escape.
    s.versiones = {{"EJECUTABLE", "3.5.5 \xC2\xAC -1 \xC2\xAC Provisional"},
                   {"BASEDATOS", "3.5.5 \xC2\xAC 0 \xC2\xAC"},
                   {"FORMULARIOS", "3.5.5 \xC2\xAC 0 \xC2\xAC"},
                   {"REPORTES", "3.5.5 \xC2\xAC 0 \xC2\xAC"}};
    return s;
}

// Works on one database over two connections: the tests spoil the layout and read the outcome
// through raw(), while the routines run through ed. Neither connection sees settings made on the
// other, such as FOREIGN_KEY_CHECKS.
class Rutinas : public telvar::test::CompanyDbSuite<Rutinas> {
protected:
    void SetUp() override {
        CompanyDbSuite::SetUp();
        // A skip or a fatal failure inside the base SetUp returns from that function alone, so it
        // has to be asked for here. Without this check the code would go on to use db() when the
        // base had not prepared it.
        if (IsSkipped() || HasFatalFailure()) return;
        ed = telvar::test::openTsrADO(db().name());
        ASSERT_TRUE(ed);
        // Sets a known state on the raw connection before each test, because R3502 switches the
        // checks off for a while and other tests count on them being on.
        raw().exec("SET FOREIGN_KEY_CHECKS = 1");
    }
    RawOdbc& raw() { return db().raw(); }
    // Runs the routine on a new instance, as a maintenance procedure does.
    bool correr(bool (TsrUpdateBD::*rutina)()) {
        // Tables are dropped and made through raw(), outside ed, so the table list is loaded again
        // before each run and does not describe the layout of a moment ago.
        ed->CargarListaTablas();
        // The instance lives for this one call. A second run therefore inherits nothing from the
        // first through it and has to find from the database that the work is done.
        TsrUpdateBD u(ed.get(), sesionPrueba());
        return (u.*rutina)();
    }
    // The older layout, then the routine twice: the second run must change nothing.
    void dosVeces(bool (TsrUpdateBD::*rutina)(), std::initializer_list<const char*> viejo) {
        // Statements run in the order given, and the callers depend on it: a foreign key is
        // dropped before the column or table it uses, and old columns are in place before rows are
        // inserted into them.
        for (const char* sql : viejo) raw().exec(QString::fromUtf8(sql));
        // EXPECT lets the second run go ahead even if the first fails. Only the return value is
        // looked at here; the caller compares the data after both runs, so a second run that
        // spoiled something, say by renumbering again, shows up there.
        for (int vez = 1; vez <= 2; ++vez) EXPECT_TRUE(correr(rutina)) << "run " << vez;
    }
    // Reads one attribute of a column, its type unless dato names another. A column that does not
    // exist gives an empty text, which R3505 uses to prove that CodFabricante is gone.
    QString columna(const QString& tabla, const QString& campo, const char* dato = "COLUMN_TYPE") {
        return raw().scalar(QStringLiteral("SELECT %1 FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() AND "
                                           "TABLE_NAME = '%2' AND COLUMN_NAME = '%3'")
                                .arg(QLatin1String(dato), tabla, campo));
    }
    // STATISTICS holds a row for each column of an index, so the result is the number of columns
    // in the index and not a number of indexes: 3 for Descripcion on productos, 2 for TipoNumero,
    // 0 when the index is missing.
    int indices(const QString& tabla, const QString& indice) {
        return raw()
            .scalar(QStringLiteral("SELECT COUNT(*) FROM information_schema.STATISTICS WHERE TABLE_SCHEMA = DATABASE() AND "
                                   "TABLE_NAME = '%1' AND INDEX_NAME = '%2'")
                        .arg(tabla, indice))
            .toInt();
    }
    // REFERENTIAL_CONSTRAINTS has one row per foreign key however many columns it covers, so this
    // gives 1 when the key exists on that table and 0 when it does not.
    int llaves(const QString& tabla, const QString& nombre) {
        return raw()
            .scalar(QStringLiteral("SELECT COUNT(*) FROM information_schema.REFERENTIAL_CONSTRAINTS WHERE "
                                   "CONSTRAINT_SCHEMA = DATABASE() AND TABLE_NAME = '%1' AND CONSTRAINT_NAME = '%2'")
                        .arg(tabla, nombre))
            .toInt();
    }

    // Owned by the fixture and lent as a plain pointer to each TsrUpdateBD, so it has to outlive
    // them.
    std::unique_ptr<dbaccess::TsrADO> ed;
};

// With the column dropped, the month can come from the parameter alone. DISTINCT folds equal
// months into one, so companies given different months would read as a list such as 2600,2601 and
// fail.
TEST_F(Rutinas, R3501GivesEachCompanyTheInitialMonth) {
    dosVeces(&TsrUpdateBD::Actualizacion3501, {
        "ALTER TABLE empresas DROP COLUMN MesIni",
        "UPDATE parametros SET Valor = '2600' WHERE Variable = 'MesInicial'"});
    EXPECT_EQ(raw().scalar("SELECT GROUP_CONCAT(DISTINCT MesIni) FROM empresas"), "2600");
}

// Does its own loop instead of calling dosVeces, because the counts are to hold after the first
// run as well as after the second.
TEST_F(Rutinas, R3502SetsTheOldMonthTableAsideAndKeepsClosedMonthsClosed) {
    // InnoDB refuses to drop a table that another table's foreign key refers to while the checks
    // are on. They are switched on again before the routine runs.
    raw().exec("SET FOREIGN_KEY_CHECKS = 0");
    raw().exec("DROP TABLE meses");
    raw().exec("DROP TABLE def_meses");
    raw().exec("CREATE TABLE meses (IdMes varchar(4) NOT NULL, Mes varchar(15), Estado varchar(1), PRIMARY KEY (IdMes))");
    raw().exec("INSERT INTO meses VALUES ('2500', 'INICIO', 'C'), ('2501', 'ENERO', 'C'), ('2502', 'FEBRERO', 'A')");
    raw().exec("SET FOREIGN_KEY_CHECKS = 1");
    for (int vez = 0; vez < 2; ++vez) {
        SCOPED_TRACE(vez);
        EXPECT_TRUE(correr(&TsrUpdateBD::Actualizacion3502));
        // Looked at after each run: a second run that added the months again would go past 14.
        EXPECT_EQ(raw().scalar("SELECT COUNT(*) FROM def_meses"), "14");
        // Fourteen months a year from 2010 to the working year.
        EXPECT_EQ(raw().scalar("SELECT COUNT(*) FROM meses"), QString::number(14 * 17));
        // Shows what is taken from each side. The states of the old rows survive (2500 and 2501
        // closed, 2502 open), the names are the new ones (ENERO becomes Enero, and the comparison
        // minds the case), and 2503, which the old table lacked, starts open as A.
        EXPECT_EQ(raw().rows("SELECT IdMes, Mes, Estado FROM meses WHERE IdMes BETWEEN '2500' AND '2503' ORDER BY 1"),
                  (Filas{{"2500", "INICIO", "C"}, {"2501", "Enero", "C"}, {"2502", "Febrero", "A"}, {"2503", "Marzo", "A"}}));
        // The three old rows must still be there after the second run, which proves that it did
        // not set the new, full table aside in their place.
        EXPECT_EQ(raw().scalar("SELECT COUNT(*) FROM meses_anterior"), "3");
    }
    EXPECT_EQ(llaves("meses", "Meses_Def_Meses_fky"), 1);
}

TEST_F(Rutinas, R3503SetsCategoryAndVatHandlingOfTheVoucherTypes) {
    dosVeces(&TsrUpdateBD::Actualizacion3503, {
        "ALTER TABLE comprobantes DROP COLUMN CategoriaDoc, DROP COLUMN TipoIVA"});
    // The sample covers the combinations that matter: RM is a sale like FV and TV but has no VAT
    // handling, while FC has VAT handling and no category. Rows are compared by position, hence
    // the ORDER BY here and in the other tests.
    EXPECT_EQ(raw().rows("SELECT IdComprobante, CategoriaDoc, TipoIVA FROM comprobantes WHERE IdComprobante IN "
                         "('FV', 'TV', 'RM', 'DC', 'DP', 'FC', 'CE') ORDER BY 1"),
              (Filas{{"CE", "", "N/A"},
                     {"DC", "DEVCLT", "Desglosar"},
                     {"DP", "DEVPROV", "Adicionar"},
                     {"FC", "", "Adicionar"},
                     {"FV", "VENTAS", "Desglosar"},
                     {"RM", "VENTAS", "N/A"},
                     {"TV", "VENTAS", "Desglosar"}}));
}

TEST_F(Rutinas, R3504LinksEveryDocumentToItsTypeAndNumber) {
    // The two documents reach their type by different roads. R3504-S is found by its own id in
    // documentossalida and gets FV and 77; R3504-T is named in the Documento column of a
    // transaction and gets CE and 9 from it, not the transaction's id.
    dosVeces(&TsrUpdateBD::Actualizacion3504, {
        "ALTER TABLE documentos DROP FOREIGN KEY Doc_Comprob_fky",
        "ALTER TABLE documentos DROP COLUMN TipoComp, DROP COLUMN Numero",
        "INSERT INTO documentos (IdDocumento, tabla) VALUES ('R3504-S', 'documentossalida'), "
         "('R3504-T', 'transacciones')",
        "INSERT INTO documentossalida (IdDocSal, TipoDocumento, NumeroDoc) VALUES ('R3504-S', 'FV', '77')",
        "INSERT INTO transacciones (IdTransaccion, TipoComprobante, NumeroComp, Documento) VALUES "
         "('R3504-X', 'CE', '9', 'R3504-T')"});
    EXPECT_EQ(raw().rows("SELECT IdDocumento, TipoComp, Numero FROM documentos WHERE IdDocumento LIKE 'R3504%' ORDER BY 1"),
              (Filas{{"R3504-S", "FV", "77"}, {"R3504-T", "CE", "9"}}));
    EXPECT_EQ(llaves("documentos", "Doc_Comprob_fky"), 1);
    // Rows that refer to the documents go first and the documents last, the reverse of the order
    // in which they were inserted.
    raw().exec("DELETE FROM transacciones WHERE IdTransaccion = 'R3504-X'");
    raw().exec("DELETE FROM documentossalida WHERE IdDocSal = 'R3504-S'");
    raw().exec("DELETE FROM documentos WHERE IdDocumento LIKE 'R3504%'");
}

TEST_F(Rutinas, R3505ClearsSharedAndEmptyBarcodesAndRenamesThePromotionFlag) {
    // Takes away the index and narrows the column to 15, so that the index and the varchar(20)
    // checked below can come from the routine alone.
    raw().exec("ALTER TABLE productos DROP INDEX CodBarras, MODIFY CodBarras varchar(15) DEFAULT NULL");
    raw().exec("ALTER TABLE productos CHANGE COLUMN Remate Promocion tinyint(1) DEFAULT NULL");
    // A column the routine is expected to remove; without adding it the check for its absence
    // would prove nothing.
    raw().exec("ALTER TABLE productos ADD COLUMN CodFabricante varchar(10) DEFAULT NULL");
    // R5H is left out on purpose: it is the one product whose code is neither empty nor shared,
    // and it has to keep 888.
    const QString ids = "('R5A', 'R5B', 'R5C', 'R5D', 'R5E', 'R5F', 'R5G')";
    // Three products share 777, two have an empty code and two share O'K, whose quote would break
    // a statement built without escaping it. R5A has a NULL flag, to see it turned into 0.
    dosVeces(&TsrUpdateBD::Actualizacion3505, {
        "INSERT INTO productos (IdProd, NomProd, CodBarras, Promocion) VALUES "
         "('R5A', 'R5 a', '777', NULL), ('R5B', 'R5 b', '777', 1), ('R5C', 'R5 c', '777', 0), "
         "('R5D', 'R5 d', '', 0), ('R5E', 'R5 e', '', 0), ('R5F', 'R5 f', 'O''K', 0), ('R5G', 'R5 g', 'O''K', 0)",
        "INSERT INTO productos (IdProd, NomProd, CodBarras) VALUES ('R5H', 'R5 h', '888')"});
    // Every holder of a shared code loses it, the first one included: three with 777, two empty
    // and two with O'K make 7.
    EXPECT_EQ(raw().scalar("SELECT COUNT(*) FROM productos WHERE IdProd IN " + ids + " AND CodBarras IS NULL"), "7");
    EXPECT_EQ(raw().scalar("SELECT CodBarras FROM productos WHERE IdProd = 'R5H'"), "888");
    EXPECT_EQ(raw().scalar("SELECT Remate FROM productos WHERE IdProd = 'R5A'"), "0");
    EXPECT_EQ(indices("productos", "CodBarras"), 1);
    EXPECT_EQ(columna("productos", "CodBarras"), "varchar(20)");
    EXPECT_EQ(columna("productos", "CodFabricante"), "");
    // The underscore stands for exactly one character, so this removes R5A to R5H.
    raw().exec("DELETE FROM productos WHERE IdProd LIKE 'R5_'");
}

TEST_F(Rutinas, R3506PutsTheProductKeysBackAndDropsOrphanCosts) {
    // The cost row without a product can be inserted only once the key on costos is gone. The
    // routine must delete it before making that key again, since the server refuses a key that
    // existing rows break.
    dosVeces(&TsrUpdateBD::Actualizacion3506, {
        "ALTER TABLE productos DROP INDEX Descripcion",
        "ALTER TABLE costos DROP FOREIGN KEY Productos_Costos_fky",
        "ALTER TABLE preciob DROP FOREIGN KEY Productos_Preciob_fky",
        "INSERT INTO costos (CodProducto) VALUES ('NO-EXISTE')"});
    EXPECT_EQ(raw().scalar("SELECT COUNT(*) FROM costos WHERE CodProducto = 'NO-EXISTE'"), "0");
    EXPECT_EQ(indices("productos", "Descripcion"), 3);
    // Two of these four keys were dropped above; the other two must simply be present after the
    // routine. The search goes by name without a table, which suffices because InnoDB key names
    // are unique within a database.
    for (const char* fk : {"Productos_Costos_fky", "Productos_Preciob_fky", "Productos_Exis_fky", "Productos_Medidas_fky"})
        EXPECT_EQ(raw().scalar(QStringLiteral("SELECT COUNT(*) FROM information_schema.REFERENTIAL_CONSTRAINTS WHERE "
                                              "CONSTRAINT_SCHEMA = DATABASE() AND CONSTRAINT_NAME = '%1'")
                                   .arg(QLatin1String(fk))),
                  "1")
            << fk;
}

TEST_F(Rutinas, R3507MakesTheSubHeadingsAndSetsTheRepeatedCodesAside) {
    // Two groups carry 8501 and one carries 8502, so the first code has to be made once and
    // reported as repeated. R7P reaches its code through its group, while R7Q has no group.
    dosVeces(&TsrUpdateBD::Actualizacion3507, {
        "ALTER TABLE productos DROP FOREIGN KEY subpartidas_productos_fky",
        "ALTER TABLE productos DROP COLUMN CodigoSP",
        "DROP TABLE subpartidas",
        "INSERT INTO grupos_em (IdGrupo, CodigoDian) VALUES ('R7 uno', '8501'), ('R7 dos', '8501'), "
         "('R7 tres', '8502')",
        "INSERT INTO productos (IdProd, NomProd, GrupoEM) VALUES ('R7P', 'R7 p', 'R7 tres'), ('R7Q', 'R7 q', NULL)"});
    EXPECT_EQ(raw().scalar("SELECT COUNT(*) FROM subpartidas WHERE Codigo = '8501'"), "1");
    // The two tables differ in grain: this one has a line per repeated code with its count, 8501
    // and 2, and subpartidas_repetidas has a line for each of the two groups behind it.
    EXPECT_EQ(raw().rows("SELECT Codigo, ITEMS FROM subpartidas_repetidas_gr"), (Filas{{"8501", "2"}}));
    EXPECT_EQ(raw().scalar("SELECT COUNT(*) FROM subpartidas_repetidas"), "2");
    // R7P takes 8502 from the group R7 tres, and R7Q falls to 0001, so that the foreign key
    // checked next has a code to point to.
    EXPECT_EQ(raw().rows("SELECT IdProd, CodigoSP FROM productos WHERE IdProd IN ('R7P', 'R7Q') ORDER BY 1"),
              (Filas{{"R7P", "8502"}, {"R7Q", "0001"}}));
    EXPECT_EQ(llaves("productos", "subpartidas_productos_fky"), 1);
    // Sinc is set to S first so that the M read below cannot be an old value. The second update
    // does not mention Sinc, so the change to M must come from a trigger on the table.
    raw().exec("UPDATE subpartidas SET Sinc = 'S' WHERE Codigo = '8502'");
    raw().exec("UPDATE subpartidas SET Arancel = 1 WHERE Codigo = '8502'");
    EXPECT_EQ(raw().scalar("SELECT Sinc FROM subpartidas WHERE Codigo = '8502'"), "M");
    raw().exec("DELETE FROM productos WHERE IdProd IN ('R7P', 'R7Q')");
}

TEST_F(Rutinas, R3508RenumbersRepeatedVouchersAndKeysThem) {
    // Three CE vouchers share a number and a CI voucher has the same one. The doubled quote stores
    // 5'5, which tests the escaping of the number in the routine's statements.
    dosVeces(&TsrUpdateBD::Actualizacion3508, {
        "ALTER TABLE diario DROP FOREIGN KEY Diario_Transac_fky",
        "ALTER TABLE transacciones DROP INDEX TipoNumero",
        "INSERT INTO transacciones (IdTransaccion, TipoComprobante, NumeroComp) VALUES "
         "('R8-1', 'CE', '5''5'), ('R8-2', 'CE', '5''5'), ('R8-3', 'CE', '5''5'), ('R8-4', 'CI', '5''5')"});
    // All three repeated vouchers get a suffix, the first too. R8-4 keeps its number because a
    // repeat means the same type and number together. A second renumbering would show as a further
    // suffix.
    EXPECT_EQ(raw().rows("SELECT IdTransaccion, NumeroComp FROM transacciones WHERE IdTransaccion LIKE 'R8-%' ORDER BY 1"),
              (Filas{{"R8-1", "5'5-R1"}, {"R8-2", "5'5-R2"}, {"R8-3", "5'5-R3"}, {"R8-4", "5'5"}}));
    EXPECT_EQ(indices("transacciones", "TipoNumero"), 2);
    EXPECT_EQ(llaves("diario", "Diario_Transac_fky"), 1);
    raw().exec("DELETE FROM transacciones WHERE IdTransaccion LIKE 'R8-%'");
}

TEST_F(Rutinas, R3509MakesTheNumberingResolutions) {
    // resoluciones goes last, after the key from documentossalida and the table cajas_res that
    // refer to it; with the checks on, the server would refuse to drop it earlier.
    dosVeces(&TsrUpdateBD::Actualizacion3509, {
        "ALTER TABLE documentossalida DROP FOREIGN KEY DocSal_Resoluciones_fky",
        "ALTER TABLE documentossalida DROP COLUMN Resolucion",
        "DROP TABLE cajas_res",
        "DROP TABLE resoluciones"});
    // MariaDB reports a text default with its quotes, so they are part of the expected value. The
    // default is text and keeps its nine zeros.
    EXPECT_EQ(columna("resoluciones", "Formato", "COLUMN_DEFAULT"), "'000000000'");
    EXPECT_EQ(llaves("cajas_res", "CajasRes_Resol_fky"), 1);
    EXPECT_EQ(llaves("documentossalida", "DocSal_Resoluciones_fky"), 1);
}

TEST_F(Rutinas, AFailingRoutineSaysWhichAndStops) {
    // A product sharing name, brand and reference with another refuses the unique key.
    raw().exec("ALTER TABLE productos DROP INDEX Descripcion");
    // IGNORE lets the insert pass if the brand is already there. All three columns of the key need
    // a value, because a unique index accepts repeated rows when one of its columns is NULL.
    raw().exec("INSERT IGNORE INTO marcas (Marca) VALUES ('RFM')");
    raw().exec("INSERT INTO productos (IdProd, NomProd, Marca, Referencia) VALUES ('RF1', 'RF', 'RFM', 'x'), "
         "('RF2', 'RF', 'RFM', 'x')");
    // The answer is queued before the call that raises the message, and its text ties the failure
    // to routine 3506.
    answers().answerMessage(vbOK).text("Ocurrió un error mientras ejecutaba la rutina [3506]");
    EXPECT_FALSE(correr(&TsrUpdateBD::Actualizacion3506));
    raw().exec("DELETE FROM productos WHERE IdProd IN ('RF1', 'RF2')");
    // Once the clash is removed the same routine goes through, so the failed attempt left nothing
    // behind that blocks a later one.
    EXPECT_TRUE(correr(&TsrUpdateBD::Actualizacion3506));
    EXPECT_EQ(indices("productos", "Descripcion"), 3);
}

}  // namespace

namespace {

// What a new company has and the other database lacks, one line per item.
QStringList faltantes(RawOdbc& nueva, RawOdbc& otra, const QString& consulta) {
    // Compares in one direction: each row becomes a line such as productos|CodigoSP|..., and lines
    // of nueva absent from otra are returned. Extras in otra do not count, so tables the routines
    // leave behind, like meses_anterior, do not fail the comparison.
    QSet<QString> hay;
    for (const QStringList& f : otra.rows(consulta)) hay.insert(f.join(u'|'));
    QStringList faltan;
    for (const QStringList& f : nueva.rows(consulta))
        if (!hay.contains(f.join(u'|'))) faltan << f.join(u'|');
    return faltan;
}

// The sign-in's checks on a company database of the test's own: the copy goes to a scratch
// folder, the text windows are kept, the program's end is counted.
class UpgradeTo354 : public ::testing::Test {
protected:
    // Without a server the tests are skipped on a developer's machine but fail under CI, where a
    // silent skip would pass for success.
    void SetUp() override {
        const QString problema = telvar::test::serverProblem();
        if (problema.isEmpty()) return;
        if (telvar::test::underCI()) FAIL() << problema.toStdString();
        GTEST_SKIP() << problema.toStdString();
    }
    // The installed function holds a pointer to this fixture, so it is taken out before the
    // fixture goes; a later text window would otherwise write into a destroyed list.
    void TearDown() override { dbaccess::VisorTexto::Instalar(nullptr); }
    // The returned object works through ed, which this method replaces on each call. An object
    // from an earlier call must not be used after a new one.
    TsrUpdateBD entrar(const QString& base) {
        ed = telvar::test::openTsrADO(base);
        // ASSERT_TRUE would not compile here, since it returns without a value and this method has
        // a result.
        EXPECT_TRUE(ed);
        // The first 80 characters are enough to recognise a window by its heading, as the search
        // for CREATE-marcas does.
        dbaccess::VisorTexto::Instalar([this](const QString& t) { textos << t.left(80); });
        auto sesion = sesionPrueba();
        sesion.carpetaRespaldos = carpeta.path();
        // Counting in place of ending the process lets a test go on and check that the end was
        // asked for: once after a failed upgrade, not at all after a good one.
        sesion.terminarPrograma = [this] { ++terminado; };
        return TsrUpdateBD(ed.get(), sesion);
    }

    // Receives the backup copies and is deleted with the fixture. Its path also serves to
    // recognise the closing message of a failed upgrade.
    QTemporaryDir carpeta;
    std::unique_ptr<dbaccess::TsrADO> ed;
    QStringList textos;
    int terminado = 0;
};

TEST_F(UpgradeTo354, ADatabaseAtTheOlderLevelEndsLikeANewCompanyThroughTheSignIn) {
    // nueva stays untouched as the measure, and vieja is taken back to the older layout and
    // upgraded. The expected layout is thus read from a new company and need not be listed here.
    telvar::test::CompanyDb nueva("upg_nueva");
    telvar::test::CompanyDb vieja("upg_vieja");
    RawOdbc& v = vieja.raw();
    // The older layout: what the upgrade text and the routines bring, taken away; some data.
    for (const char* sql : {
             "SET FOREIGN_KEY_CHECKS = 0",
             "DROP TABLE marcas, vistas350, forms350, rpts350, script350, comisiones, listas, itemslista, "
             "productos_combinados, subpartidas, cajas_res, resoluciones, meses, def_meses",
             "ALTER TABLE planescartera DROP COLUMN Descripcion",
             // The staging table as older versions numbered it, with its links left NULL.
             "DELETE FROM productos_facturacion",
             "ALTER TABLE productos_facturacion DROP COLUMN CostoBase, DROP INDEX Salida, MODIFY IDITEM int(10) unsigned "
             "NOT NULL AUTO_INCREMENT, MODIFY IdSB varchar(15) DEFAULT NULL",
             "ALTER TABLE productos DROP FOREIGN KEY subpartidas_productos_fky",
             "ALTER TABLE productos DROP COLUMN CodigoSP, DROP INDEX CodBarras, DROP INDEX Descripcion",
             "ALTER TABLE productos CHANGE COLUMN Remate Promocion tinyint(1) DEFAULT NULL",
             "ALTER TABLE documentossalida DROP FOREIGN KEY DocSal_Resoluciones_fky",
             "ALTER TABLE documentossalida DROP COLUMN Resolucion, DROP COLUMN ANULADO, DROP COLUMN NotaAnulacion",
             "CREATE TABLE meses (IdMes varchar(4) NOT NULL, Mes varchar(15), Estado varchar(1), PRIMARY KEY (IdMes))",
             "INSERT INTO meses VALUES ('2601', 'ENERO', 'C')",
             "ALTER TABLE empresas DROP COLUMN MesIni",
             "ALTER TABLE comprobantes DROP COLUMN CategoriaDoc, DROP COLUMN TipoIVA",
             "ALTER TABLE documentos DROP FOREIGN KEY Doc_Comprob_fky",
             "ALTER TABLE documentos DROP COLUMN TipoComp, DROP COLUMN Numero",
             "ALTER TABLE transacciones DROP INDEX TipoNumero",
             "ALTER TABLE diario DROP FOREIGN KEY Diario_Transac_fky",
             // Views over the changed tables go too (the upgrade makes them again).
             "DROP VIEW `06cuentas`, `v_puestos_te`, `02_facturasventa`, `03cotizaciones`, `02_tiquetesventa`, "
             "`01_ordenessalida`, `01_trasladossalida`, `03remisiones`, `02_devolucionesproveedor`, `05_eb_sb_det`",
             // Step 24 had not run: its procedure is missing; nor had the closed-month steps,
             // newer than a database without resolutions.
             "DELETE FROM check_update WHERE ID IN (24, 46, 47)",
             "DROP PROCEDURE CambiarCliente",
             "SET FOREIGN_KEY_CHECKS = 1",
             "INSERT INTO productos (IdProd, NomProd, CodBarras) VALUES ('V1', 'Viejo uno', '123'), ('V2', 'Viejo dos', '')",
             "INSERT INTO transacciones (IdTransaccion, TipoComprobante, NumeroComp) VALUES ('VT1', 'CE', '1'), "
             "('VT2', 'CE', '1')",
             "UPDATE controlversion SET Version = '3.5.3' WHERE Tipo = 'BASEDATOS'"})
        v.exec(QString::fromUtf8(sql));

    // Connects after the layout has been taken back, so ed starts out with the old tables.
    TsrUpdateBD u = entrar(vieja.name());
    answers().answerMessage(vbYes).title("ADVERTENCIA!!!");
    // The steps run in sequence on one object, each starting from what the previous one left in
    // the database. CompararVersiones raises the warning answered with Yes above.
    EXPECT_TRUE(u.CrearTablasVistas("", ""));
    EXPECT_TRUE(u.RevisarVersion30());
    EXPECT_TRUE(u.RevisarVersion32());
    EXPECT_TRUE(u.CompararVersiones());
    EXPECT_FALSE(u.SoloProbar());
    EXPECT_TRUE(u.CheckUpdate(false));
    EXPECT_EQ(terminado, 0);
    // A missing table is announced in the text window before it is made.
    EXPECT_TRUE(textos.filter("CREATE-marcas").size() == 1) << textos.join("\n").toStdString();

    RawOdbc& n = nueva.raw();
    const QString esquema = "TABLE_SCHEMA = DATABASE()";
    // Views also have rows in COLUMNS, so the join keeps real tables only. IFNULL writes a missing
    // default as a dash, which keeps it apart from an empty text.
    EXPECT_EQ(faltantes(n, v,
                        "SELECT c.TABLE_NAME, COLUMN_NAME, COLUMN_TYPE, IS_NULLABLE, IFNULL(COLUMN_DEFAULT, '-') FROM "
                        "information_schema.COLUMNS c JOIN information_schema.TABLES t USING (TABLE_SCHEMA, TABLE_NAME) "
                        "WHERE c." + esquema + " AND t.TABLE_TYPE = 'BASE TABLE'"),
              QStringList());
    // Indexes by their columns (an index a foreign key made may carry the key's name).
    EXPECT_EQ(faltantes(n, v,
                        "SELECT TABLE_NAME, NON_UNIQUE, GROUP_CONCAT(COLUMN_NAME ORDER BY SEQ_IN_INDEX) FROM "
                        "information_schema.STATISTICS WHERE " + esquema + " GROUP BY TABLE_NAME, INDEX_NAME"),
              QStringList());
    EXPECT_EQ(faltantes(n, v,
                        "SELECT TABLE_NAME, CONSTRAINT_NAME, REFERENCED_TABLE_NAME FROM "
                        "information_schema.REFERENTIAL_CONSTRAINTS WHERE CONSTRAINT_SCHEMA = DATABASE()"),
              QStringList());
    EXPECT_EQ(faltantes(n, v, "SELECT TABLE_NAME FROM information_schema.VIEWS WHERE " + esquema), QStringList());
    // mid(6) cuts TABLE_ from the condition, leaving SCHEMA = DATABASE(), and the prefix turns it
    // into TRIGGER_SCHEMA, the column's name in this view.
    EXPECT_EQ(faltantes(n, v, "SELECT TRIGGER_NAME FROM information_schema.TRIGGERS WHERE TRIGGER_" + esquema.mid(6)),
              QStringList());
    // The data stays; what the routines repair is repaired.
    EXPECT_EQ(v.rows("SELECT IdProd, IFNULL(CodBarras, '-'), CodigoSP FROM productos WHERE IdProd IN ('V1', 'V2') ORDER BY 1"),
              (Filas{{"V1", "123", "0001"}, {"V2", "-", "0001"}}));
    // Both old vouchers had type CE and number 1, so both are renumbered, as in the test of
    // routine 3508.
    EXPECT_EQ(v.rows("SELECT NumeroComp FROM transacciones WHERE IdTransaccion IN ('VT1', 'VT2') ORDER BY 1"),
              (Filas{{"1-R1"}, {"1-R2"}}));
    // The month closed in the old table is still closed after the table was rebuilt.
    EXPECT_EQ(v.scalar("SELECT Estado FROM meses WHERE IdMes = '2601'"), "C");
    // Only the BASEDATOS row was set back to 3.5.3; a single value here means that no row was left
    // at another version.
    EXPECT_EQ(v.scalar("SELECT GROUP_CONCAT(DISTINCT Version) FROM controlversion"), "3.5.5");
}

TEST_F(UpgradeTo354, AFailingRoutineRollsTheRunBackAndKeepsTheVersion) {
    telvar::test::CompanyDb vieja("upg_falla");
    RawOdbc& v = vieja.raw();
    // Two products alike in name, brand and reference stop routine 3506 midway.
    for (const char* sql : {"ALTER TABLE productos DROP INDEX Descripcion", "INSERT IGNORE INTO marcas (Marca) VALUES ('M')",
                            "INSERT INTO productos (IdProd, NomProd, Marca, Referencia) VALUES ('F1', 'F', 'M', 'r'), "
                            "('F2', 'F', 'M', 'r')",
                            "UPDATE controlversion SET Version = '3.5.3', Comentario = 'antes'"})
        v.exec(QString::fromUtf8(sql));
    TsrUpdateBD u = entrar(vieja.name());
    QString tipo = "BaseDatos", aviso;
    // Three messages are expected in this order: the warning before the upgrade, the failure
    // naming the routine, and one that gives the backup folder.
    answers().answerMessage(vbYes).title("ADVERTENCIA!!!");
    answers().answerMessage(vbOK).text("Ocurrió un error mientras ejecutaba la rutina [3506]");
    answers().answerMessage(vbOK).textContains(carpeta.path());
    EXPECT_FALSE(u.CompararVersion(tipo, aviso));
    EXPECT_EQ(terminado, 1);
    // Version and comment are joined for every row, so one row changed by the failed run would add
    // a second value to the list.
    EXPECT_EQ(v.scalar("SELECT GROUP_CONCAT(DISTINCT CONCAT(Version, ' ', Comentario)) FROM controlversion"), "3.5.3 antes");
    // Fixed, the next attempt goes through.
    v.exec("DELETE FROM productos WHERE IdProd = 'F2'");
    answers().answerMessage(vbYes).title("ADVERTENCIA!!!");
    // The same object is used again, so the failure must not leave it in a state that prevents
    // another attempt. The warning comes again and needs its own answer.
    EXPECT_TRUE(u.CompararVersion(tipo, aviso));
    EXPECT_EQ(v.scalar("SELECT GROUP_CONCAT(DISTINCT Version) FROM controlversion"), "3.5.5");
}

// The connection dies inside the upgrade's COMMIT: the upgrade is not reported done, the
// version rows stay as they were, and the user is told.
TEST_F(UpgradeTo354, ACommitLostWithTheConnectionFailsTheUpgrade) {
    telvar::test::CompanyDb vieja("upg_corte");
    RawOdbc& v = vieja.raw();
    v.exec("UPDATE controlversion SET Version = '3.5.3', Comentario = 'antes'");
    TsrUpdateBD u = entrar(vieja.name());
    // The kill goes through v because ed is busy committing. A lambda connected without a receiver
    // object runs at once in the emitting thread, so the order to kill is sent before the signal
    // returns.
    QObject::connect(ed.get(), &dbaccess::TsrADO::Confirmando,
                     [&] { v.exec("KILL CONNECTION " + ed->ConectionID()); });
    QString tipo = "BaseDatos", aviso;
    answers().answerMessage(vbYes).title("ADVERTENCIA!!!");
    // No routine fails here, so the first message after the warning is about the commit itself;
    // the one with the backup folder follows as in any failed upgrade.
    answers().answerMessage(vbOK).textContains("No se pudo confirmar la actualización");
    answers().answerMessage(vbOK).textContains(carpeta.path());
    EXPECT_FALSE(u.CompararVersion(tipo, aviso));
    EXPECT_EQ(terminado, 1);
    // Read through v, which outlives the killed connection. The server rolls back what a lost
    // connection had not committed, so the old version and comment are still there.
    EXPECT_EQ(v.scalar("SELECT GROUP_CONCAT(DISTINCT CONCAT(Version, ' ', Comentario)) FROM controlversion"), "3.5.3 antes");
}

}  // namespace
