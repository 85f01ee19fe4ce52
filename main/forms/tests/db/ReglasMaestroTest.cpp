// The per-table rules of the master and quick windows on a company database: the checks of
// accounts and third parties before a save and the upkeep of dependent tables after it.
#include <gtest/gtest.h>

#include <QMap>
#include <memory>

#include "CompanyDbSuite.h"
#include "OpenTsrADO.h"
#include "RawOdbc.h"
#include "AutollenarCampos.h"
#include "EventosCampos.h"
#include "ReglasDetalles.h"
#include "ReglasMaestro.h"
#include "ReglasUsuarios.h"
#include "GeneralPRGPermisos.h"
#include "TsrParametros.h"
#include "ScriptedAnswers.h"
#include "SesionPrg.h"
#include "TsrADO.h"
#include "VbError.h"

using namespace telvar;
using namespace telvar::forms;
using telvar::dbaccess::TsrADO;

// Runs the save rules against a real company database and judges them by the rows they leave, the
// message boxes they raise and the value they return. The fixture seeds a small chart of accounts
// and three towns, opens the connection the rules work on and publishes it in the session. Most
// rule tests describe the window as a RegistroVentana, whose fields and callbacks stand in for the
// form. Expected boxes are queued before the call that raises them, and the tables are then read
// through the raw connection, apart from the code under test.
class ReglasMaestroTest : public test::CompanyDbSuite<ReglasMaestroTest> {
protected:
    // The base set-up may skip or fail the test, and the seeding must not go on without a
    // database. Old rows are deleted before the inserts, so a repeated run meets no duplicate
    // keys.
    void SetUp() override {
        CompanyDbSuite::SetUp();
        if (IsSkipped() || HasFailure()) return;
        auto& raw = db().raw();
        raw.exec("DELETE FROM puc WHERE Codigo LIKE '9999%'");
        // The flags under 999905 start out reversed: the six-character account has 0 although it
        // has children, and its two children have -1. The recompute test depends on this to see a
        // change. 999920 also has a child and 0, and serves to show that other branches are left
        // as they are.
        raw.exec("INSERT INTO puc (Codigo, SubCta, Descripcion, Resumen) VALUES ('9999', '9999', 'A', -1), "
                 "('999905', '999905', 'B', 0), ('99990501', '999905', 'C', -1), ('99990502', '999905', 'D', -1), "
                 "('999910', '999910', 'E', 0), ('999920', '999920', 'F', 0), ('99992001', '999920', 'G', 0)");
        raw.exec("DELETE FROM municipios WHERE Codigo LIKE '99%'");
        // The three towns cover both districts required, only Comuna required, and none required.
        raw.exec("INSERT INTO municipios (Codigo, Municipio, ExigirBarrio, ExigirComuna) VALUES "
                 "('99001', 'VILLA UNO', -1, -1), ('99002', 'VILLA DOS', 0, -1), ('99003', 'VILLA TRES', 0, 0)");
        ed = test::openTsrADO(db().name());
        ASSERT_TRUE(ed);
        // The session gets a plain pointer while the fixture keeps ownership through ed, so the
        // pointer must not outlive the test.
        Sesion().fmED = ed.get();
    }
    // Clears the session's pointer while ed is still alive; ed is destroyed later, with the
    // fixture object.
    void TearDown() override { Sesion().fmED = nullptr; }

    // Fills only what the account rules are given here: the data source that selects them, whether
    // the row is new, and the code as typed. The callbacks stay unset.
    RegistroVentana Cuenta(const QString& codigo, bool nuevo) {
        RegistroVentana r;
        r.objetoSQL = "06puc";
        r.esNuevo = nuevo;
        r.primerCampo = codigo;
        return r;
    }
    // The map is captured by value, so the record stays usable after the caller's map is gone. A
    // name missing from the map gives nullopt, which is distinct from a field that is present but
    // blank; the cases use both.
    RegistroVentana Tercero(const QMap<QString, QString>& campos) {
        RegistroVentana r;
        r.objetoSQL = "08TERCEROS";
        r.campo = [campos](const QString& n) -> std::optional<QString> {
            if (!campos.contains(n)) return std::nullopt;
            return campos.value(n);
        };
        return r;
    }
    std::unique_ptr<TsrADO> ed;
};

TEST_F(ReglasMaestroTest, AccountsAreCheckedAgainstTheirSummaryAccounts) {
    struct Caso {
        QString codigo;
        bool nuevo;
        QString mensaje;  // empty: accepted
    };
    // A summary account is the code with its last two characters removed. For 999920011 that is
    // 9999200, which is not in the chart, so the save is refused; for 9999200199 both 99992001 and
    // 999920 exist, so it is accepted. The padded "  9999 " is seven characters long but four once
    // trimmed, and is refused as too short. 99990501 is a duplicate only when the row is new, so
    // editing it passes.
    const QList<Caso> casos = {
        {"99990", true, "La longitud Minima para una Cuenta es 6 Digitos"},
        {"  9999 ", true, "La longitud Minima para una Cuenta es 6 Digitos"},
        {"99990501", true, "Esta cuenta Ya existe"},
        {"99990501", false, ""},
        {"99991501", true, ""},   // no account begins with 999915: no summary check
        {"99993001", true, ""},
        {"9999050", true, ""},    // odd length: only the duplicate check
        {"999920011", true, "No existe la Cuenta de Resumen <<9999200>>"},
        {"9999200199", true, ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.codigo.toStdString());
        if (!c.mensaje.isEmpty()) test::answers().answerMessage(vbOK).text(c.mensaje);
        // The rule returns true when the save must stop, so true is expected exactly when the case
        // has a message.
        EXPECT_EQ(ReglasAntesDeGuardar(TipoVentana::Maestro, *ed, Cuenta(c.codigo, c.nuevo)), !c.mensaje.isEmpty());
        // Checked inside the loop so that a box one case failed to raise is reported there and
        // cannot answer for the next case.
        EXPECT_ALL_ANSWERED();
    }
    // A 10-character account whose 8-character summary exists but whose 6-character one does not.
    db().raw().exec("INSERT INTO puc (Codigo, SubCta, Descripcion) VALUES ('99994001', '999940', 'H')");
    test::answers().answerMessage(vbOK).text("No existe la Cuenta de Resumen <<999940>>");
    // The check goes on past the first level: 99994001 is found, then 999940 is missing and is the
    // one named. The quick window applies the same rule as the master window.
    EXPECT_TRUE(ReglasAntesDeGuardar(TipoVentana::NuevoRegistro, *ed, Cuenta("9999400155", true)));

    // Other data sources pass unread.
    RegistroVentana otro = Cuenta("1", true);
    // The code "1" would be refused as too short under 06puc, so acceptance here shows that the
    // data source selects the rule.
    otro.objetoSQL = "05_PRODUCTOS";
    EXPECT_FALSE(ReglasAntesDeGuardar(TipoVentana::Maestro, *ed, otro));
}

TEST_F(ReglasMaestroTest, ThirdPartiesNeedTheDistrictsTheirTownAsksFor) {
    const QString invalido = "No ha seleccionado un código de municipio válido";
    struct Caso {
        QMap<QString, QString> campos;
        QString mensaje;
    };
    // A missing Barrio counts as blank, and Barrio is reported before Comuna when both are
    // lacking. The town is looked up only if one of them is blank, which is why 00000 passes with
    // both given and fails with none. A code containing quotes is compared as one value and
    // matches no town. Rows without IdTercero get no identification message. For NIT 800197268 the
    // standard weights 3, 7, 13, 17, 19, 23, 29, 37 and 41, applied from the right, add up to 733;
    // the remainder by 11 is 7, and 11 - 7 gives the digit 4.
    const QList<Caso> casos = {
        {{{"CodMunicipio", ""}, {"Barrio", "b"}, {"Comuna", "c"}}, invalido},
        {{{"CodMunicipio", "00000"}, {"Barrio", "b"}, {"Comuna", "c"}}, ""},  // both given: not read
        {{{"CodMunicipio", "00000"}, {"Barrio", ""}, {"Comuna", ""}}, invalido},
        {{{"CodMunicipio", "99001"}, {"Barrio", ""}, {"Comuna", ""}},
         "Es obligatorio digitar [Barrio] para la ciudad de [VILLA UNO]"},
        {{{"CodMunicipio", "99001"}, {"Comuna", "c"}}, "Es obligatorio digitar [Barrio] para la ciudad de [VILLA UNO]"},
        {{{"CodMunicipio", "99002"}, {"Barrio", "b"}, {"Comuna", ""}},
         "Es obligatorio digitar [Comuna] para esta la ciudad de [VILLA DOS]"},
        {{{"CodMunicipio", "99003"}}, ""},
        {{{"CodMunicipio", "x' OR '1'='1"}, {"Barrio", ""}}, invalido},
        // The identification: digits alone, a check digit of one digit that a NIT's digits give.
        {{{"IdTercero", "90A123B45"}, {"TipoDocumento", "NIT"}, {"CodMunicipio", "99003"}},
         "El campo << Nit o cedula >> solo admite dígitos, sin puntos, guiones ni dígito de verificación: << 90A123B45 >>"},
        {{{"IdTercero", "1234567X9"}, {"TipoDocumento", "CC"}, {"DigitoVerif", "a"}, {"CodMunicipio", "99003"}},
         "El campo << Nit o cedula >> solo admite dígitos, sin puntos, guiones ni dígito de verificación: << 1234567X9 >>"},
        {{{"IdTercero", "1234567"}, {"TipoDocumento", "CC"}, {"DigitoVerif", "a"}, {"CodMunicipio", "99003"}},
         "El campo << Digito verificacion >> es un solo dígito, de 0 a 9: << a >>"},
        {{{"IdTercero", "800197268"}, {"TipoDocumento", "NIT"}, {"DigitoVerif", "5"}, {"CodMunicipio", "99003"}},
         "El campo << Digito verificacion >> no corresponde al Nit << 800197268 >>: su dígito de verificación es << 4 >>"},
        {{{"IdTercero", "800197268"}, {"TipoDocumento", "NIT"}, {"DigitoVerif", "4"}, {"CodMunicipio", "99003"}}, ""},
        {{{"IdTercero", "AB123456"}, {"TipoDocumento", "PAS"}, {"CodMunicipio", "99003"}}, ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE((c.campos.value("IdTercero") + u' ' + c.campos.value("CodMunicipio")).toStdString());
        if (!c.mensaje.isEmpty()) test::answers().answerMessage(vbOK).text(c.mensaje);
        // True again means refused. Each case expects at most one box, so the first rule broken
        // ends the check.
        EXPECT_EQ(ReglasAntesDeGuardar(TipoVentana::Maestro, *ed, Tercero(c.campos)), !c.mensaje.isEmpty());
        EXPECT_ALL_ANSWERED();
    }
}

TEST_F(ReglasMaestroTest, SavedAccountsRecomputeTheSummaryFlagsUnderTheirSixCharacters) {
    auto& raw = db().raw();
    QString mostrado;
    RegistroVentana r = Cuenta("99990501", true);
    // Catches the code the rule hands back to the window after the save.
    r.mostrarCuenta = [&](const QString& c) { mostrado = c; };
    ReglasDespuesDeGuardar(TipoVentana::Maestro, *ed, *ed, r);
    EXPECT_EQ(mostrado, "99990501");
    // 999905 has children and becomes -1, while 99990501 and 99990502 have none and become 0.
    // 999920 keeps its 0 despite its child 99992001, because only accounts beginning with the
    // saved code's first six characters, 999905, are recomputed; 9999 is shorter and keeps its -1.
    EXPECT_EQ(raw.scalar("SELECT GROUP_CONCAT(CONCAT(Codigo, '=', Resumen) ORDER BY Codigo) FROM puc WHERE Codigo "
                         "LIKE '9999%'"),
              "9999=-1,999905=-1,99990501=0,99990502=0,999910=0,999920=0,99992001=0");
    // The quick window keeps no chart upkeep.
    raw.exec("UPDATE puc SET Resumen = 0 WHERE Codigo = '999905'");
    ReglasDespuesDeGuardar(TipoVentana::NuevoRegistro, *ed, *ed, r);
    EXPECT_EQ(raw.scalar("SELECT Resumen FROM puc WHERE Codigo = '999905'"), "0");
}

TEST_F(ReglasMaestroTest, DocumentTypesGetOneCounterPerBranch) {
    auto& raw = db().raw();
    // IGNORE keeps branches that already exist, so the total is not known in advance and is read
    // from the table further down.
    raw.exec("INSERT IGNORE INTO sucursales (IdSucursal, Nombre) VALUES (2, 'DOS'), (3, 'TRES')");
    raw.exec("INSERT IGNORE INTO comprobantes (IdComprobante, Descripcion, Modulo) VALUES ('ZZ', 'PRUEBA', 5)");
    raw.exec("DELETE FROM comprobantes_consec WHERE Comprobante = 'ZZ'");
    RegistroVentana r;
    r.objetoSQL = "06Comprobantes";
    // The spaces around the code must be trimmed, since the counters are looked for under ZZ.
    r.primerCampo = " ZZ ";
    r.campo = [](const QString& n) -> std::optional<QString> {
        if (n == "ManejaResoluciones") return QString("0");
        return std::nullopt;
    };
    ReglasDespuesDeGuardar(TipoVentana::Maestro, *ed, *ed, r);
    const QString sucursales = raw.scalar("SELECT COUNT(*) FROM sucursales");
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM comprobantes_consec WHERE Comprobante = 'ZZ' AND ValorActual = 0 AND "
                         "ValorInicial = 0"),
              sucursales);
    // Saving the same type again must not add counters: the count stays at one per branch.
    ReglasDespuesDeGuardar(TipoVentana::Maestro, *ed, *ed, r);
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM comprobantes_consec WHERE Comprobante = 'ZZ'"), sucursales);

    raw.exec("DELETE FROM comprobantes_consec WHERE Comprobante = 'ZZ'");
    // This callback answers -1 for every name, ManejaResoluciones included. With resolutions in
    // use the rule asks for them in a box and creates no counters, so the count stays at 0 after
    // the deletion above.
    r.campo = [](const QString&) -> std::optional<QString> { return QString("-1"); };
    test::answers().answerMessage(vbOK).text("Debe definir resoluciones para este comprobante");
    ReglasDespuesDeGuardar(TipoVentana::Maestro, *ed, *ed, r);
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM comprobantes_consec WHERE Comprobante = 'ZZ'"), "0");

    // A user definition gets no upkeep at all.
    r.objetoSQL = "12_USUARIOS";
    ReglasDespuesDeGuardar(TipoVentana::Maestro, *ed, *ed, r);
}

TEST_F(ReglasMaestroTest, ThirdPartiesWithoutATypeAreToldSoAndQuickWindowsOfferTheWayBack) {
    RegistroVentana r;
    r.objetoSQL = "08TERCEROS";
    r.idRS = "900000001";
    // Every column reads as null, so the third party has no type and the rule must say so.
    r.columna = [](const QString&) { return Variant::null(); };
    r.modoApertura = 1;
    int salidas = 0;
    // Counts the times the rule asks the window to close; the total runs on through the three
    // calls of this test.
    r.salir = [&] { ++salidas; };
    test::answers().answerMessage(vbOK).text("No se ha definido un Tipo de Tercero Válido");
    ReglasDespuesDeGuardar(TipoVentana::NuevoRegistro, *ed, *ed, r);
    EXPECT_EQ(salidas, 1);
    // The master window never leaves by itself.
    test::answers().answerMessage(vbOK).text("No se ha definido un Tipo de Tercero Válido");
    ReglasDespuesDeGuardar(TipoVentana::Maestro, *ed, *ed, r);
    EXPECT_EQ(salidas, 1);

    // The quick window's trap: a privilege reload refused is told as such and the work goes on.
    r.codForm = "C0105";
    // Only reading IdProd throws, with the server's error for a missing RELOAD privilege. The
    // other columns are still null, so the later type check has its own box to show.
    r.columna = [](const QString& nombre) -> Variant {
        if (nombre == "IdProd") throw VbError(1227, "Access denied; you need the RELOAD privilege");
        return Variant::null();
    };
    test::answers()
        .answerMessage(vbOK)
        .title("Cuenta de usuario limitada")
        .text("Los cambios efectuados no surtiran efecto hasta que reinicie el Servidor");
    test::answers().answerMessage(vbOK).text("No se ha definido un Tipo de Tercero Válido");
    ReglasDespuesDeGuardar(TipoVentana::NuevoRegistro, *ed, *ed, r);
    // The second exit proves that the error was absorbed: the rule went on to the type check and
    // closed the window as in the first call.
    EXPECT_EQ(salidas, 2);
}

TEST_F(ReglasMaestroTest, SavedVouchersKeepTheirBalanceInOk) {
    auto& raw = db().raw();
    raw.exec("DELETE FROM diario WHERE CodTransaccion LIKE 'T9%'");
    // All IN vouchers are removed, not just those of this test, because initial balances are added
    // up together and a leftover voucher would shift the total.
    raw.exec("DELETE FROM transacciones WHERE IdTransaccion LIKE 'T9%' OR TipoComprobante = 'IN'");
    raw.exec("INSERT INTO transacciones (IdTransaccion, TipoComprobante, NumeroComp, Sucursal, Ok) VALUES "
             "('T91', 'GC', '91', 1, -1), ('T92', 'GC', '92', 1, -1), ('T93', 'GC', '93', 1, 0), "
             "('T94', 'GC', '94', 1, -1), ('T95', 'IN', '95', 1, -1), ('T96', 'IN', '96', 1, -1)");
    // Debit less credit gives 0.99 for T91, 1.00 for T92 and -1.00 for T93; T94 has no lines. T95
    // and T96 are unbalanced alone and together leave 50 - 40 = 10.
    raw.exec("INSERT INTO diario (Asiento, CodTransaccion, Cuenta, Debito, Credito, Cambio) VALUES "
             "('1', 'T91', '1105', 100.99, 0, 1), ('2', 'T91', '4135', 0, 100, 1), "
             "('3', 'T92', '1105', 101, 0, 1), ('4', 'T92', '4135', 0, 100, 1), "
             "('5', 'T93', '1105', 100, 0, 1), ('6', 'T93', '4135', 0, 101, 1), "
             "('7', 'T95', '1105', 50, 0, 1), ('8', 'T96', '3105', 0, 40, 1)");
    auto ok = [&](const QString& id) { return raw.scalar("SELECT Ok FROM transacciones WHERE IdTransaccion = '" + id + "'"); };
    auto sinc = [&](const QString& id) { return raw.scalar("SELECT Sinc FROM transacciones WHERE IdTransaccion = '" + id + "'"); };
    // T91 arrived by the exchange: checking it unchanged leaves it so, a mark that changes travels.
    raw.exec("UPDATE transacciones SET Sinc = 'Z' WHERE IdTransaccion = 'T91'");
    // The mark reads back as S although Z was written; the assertion fixes this starting point,
    // without which the later checks of Sinc would prove nothing.
    ASSERT_EQ(sinc("T91"), "S");

    // Lower case in the type and spaces around the key are accepted. A difference below one unit
    // counts as balanced, so Ok stays at -1 and the row does not change.
    auto e = ComprobarBalance(*ed, "gc", " T91 ", false, 1, 1);  // 0.99 off: balanced
    EXPECT_TRUE(e.ok);
    EXPECT_EQ(sinc("T91"), "S");
    EXPECT_FALSE(e.estadoVisible);
    EXPECT_FALSE(e.balanceoVisible);
    EXPECT_EQ(ok("T93"), "0");
    // T93 was seeded with Ok at 0; raising it to -1 makes the 0 expected below a result of the
    // check and not of the seed.
    raw.exec("UPDATE transacciones SET Ok = -1 WHERE IdTransaccion = 'T93'");

    const QString cierre = "Se ha guardado como una TRANSACION TEMPORAL pero debe corregir esta inconsistencias "
                           "para que el sistema la Acepte como valida";
    // Both signs are tried at exactly 1.00, the smallest difference here that is refused, so the
    // limit applies to the absolute value.
    for (const QString id : {"T92", "T93"}) {  // 1.00 and -1.00 off
        test::answers().answerMessage(vbOK).title("Transaccion Temporal").text(
            "Esta transaccion esta descuadrada, en algunos casos es viable llevar las diferencias al "
            "Aprovechamiento.\r\n\r\n" + cierre);
        e = ComprobarBalance(*ed, "GC", id, false, 1, 1);
        EXPECT_FALSE(e.ok);
        EXPECT_EQ(e.estadoTexto, "TRANSACCION TEMPORAL");
        EXPECT_EQ(ok(id), "0");
    }
    // No journal lines: only the closing sentence after two empty lines.
    test::answers().answerMessage(vbOK).title("Transaccion Temporal").text("\r\n\r\n" + cierre);
    e = ComprobarBalance(*ed, "GC", "T94", false, 1, 1);
    EXPECT_EQ(ok("T94"), "0");
    // Annulled: Ok False, the label says so, no box.
    e = ComprobarBalance(*ed, "GC", "T91", true, 1, 1);
    EXPECT_EQ(ok("T91"), "0");
    // Annulling moved Ok from -1 to 0, a real change of the row, and so the exchange mark goes
    // from S to M.
    EXPECT_EQ(sinc("T91"), "M");
    EXPECT_EQ(e.estadoTexto, "TRANSACCION ANULADA");
    EXPECT_TRUE(e.estadoVisible);
    // Initial balances of the branch are checked and flagged together, with a label and no box.
    e = ComprobarBalance(*ed, "IN", "T95", false, 1, 1);
    EXPECT_FALSE(e.ok);
    EXPECT_TRUE(e.balanceoVisible);
    EXPECT_EQ(e.balanceoTexto, "BALANCE INICIAL DESCUADRADO");
    // Only T95 was passed, yet both vouchers are flagged, since the balance belongs to the group.
    EXPECT_EQ(raw.scalar("SELECT GROUP_CONCAT(Ok) FROM transacciones WHERE TipoComprobante = 'IN'"), "0,0");
    // Raising T96's credit from 40 to 50 matches T95's debit of 50; checking T96 then sets both
    // flags back to -1.
    raw.exec("UPDATE diario SET Credito = 50 WHERE CodTransaccion = 'T96'");
    e = ComprobarBalance(*ed, "IN", "T96", false, 1, 1);
    EXPECT_TRUE(e.ok);
    EXPECT_EQ(raw.scalar("SELECT GROUP_CONCAT(Ok) FROM transacciones WHERE TipoComprobante = 'IN'"), "-1,-1");
}

TEST_F(ReglasMaestroTest, ChartOfAccountsFormFillsItsFieldsFromTheCode) {
    auto& raw = db().raw();
    raw.exec("INSERT IGNORE INTO monedas (IdMoneda, Moneda, Simbolo, Cambio) VALUES (7, 'PRUEBA', 'P', 3.5)");
    // The sub-account row supplies the currency and the flags. The nature is first set only in the
    // chart row of 999905, so the test can tell which table it was read from.
    raw.exec("REPLACE INTO subcuentas (IdSubCuenta, SubCuenta, Moneda, ManejaAuxiliares, ManejaTerceros, "
             "ManejaSaldosIniciales) VALUES ('999905', 'SUB', 7, -1, -1, 0)");
    raw.exec("UPDATE puc SET NaturalezaCta = 'CREDITO' WHERE Codigo = '999905'");
    raw.exec("UPDATE puc SET Visible = 0 WHERE Codigo = '99990501'");

    QStringList textos(13);
    int cambios = 0;
    // Declared before the callbacks because setTexto captures it by reference; it is created only
    // once they are all in place, and no write may happen earlier.
    std::unique_ptr<RellenoPuc> relleno;
    bool nuevo = false;
    CamposVentana c;
    c.cuenta = [&] { return int(textos.size()); };
    c.texto = [&](int i) { return textos[i]; };
    c.nombreCampo = [](int) { return QString(); };
    // As the window: a write that changes the text raises the field's change.
    c.setTexto = [&](int i, const QString& t) {
        // Stops the recursion: a write raises FueModificado, which may write again, and repeating
        // a text already there ends the chain.
        if (textos[i] == t) return;
        textos[i] = t;
        ++cambios;
        relleno->FueModificado(i, nuevo);
    };
    relleno = std::make_unique<RellenoPuc>(*ed, c);

    textos[0] = "1105";
    textos[1] = "nombre";
    relleno->FueModificado(0, nuevo);
    // The levels are the first 1, 2, 4 and 6 characters of the code. 1105 fills the first three,
    // leaves the fourth blank, and the name typed by hand is kept.
    EXPECT_EQ(textos.mid(1, 7), QStringList({"nombre", "", "1", "11", "1105", "", ""}));

    textos[0] = "99990501";
    relleno->FueModificado(0, nuevo);
    // With eight characters all four levels are filled. The name C comes from the account's own
    // row, while CREDITO comes from its sub-account 999905 and 7 is the currency of that
    // sub-account.
    EXPECT_EQ(textos.mid(1, 7), QStringList({"C", "CREDITO", "9", "99", "9999", "999905", "7"}));
    EXPECT_DOUBLE_EQ(QString(textos[8]).replace(u',', u'.').toDouble(), 3.5) << textos[8].toStdString();  // regional text
    // Field 9 is still blank here although the sub-account has ManejaAuxiliares at -1; it is
    // filled only by SalioSubcuenta.
    EXPECT_EQ(textos.mid(9, 4), QStringList({"", "-1", "0", "0"}));
    // Leaving the sub-account adds the auxiliary-ledger flag.
    relleno->SalioSubcuenta();
    EXPECT_EQ(textos[9], "-1");
    // A new account takes the nature of its sub-account, not of the chart row.
    nuevo = true;
    raw.exec("UPDATE subcuentas SET Naturaleza = 'DEBITO' WHERE IdSubCuenta = '999905'");
    textos[0] = "99990502";
    relleno->FueModificado(0, nuevo);
    EXPECT_EQ(textos[2], "DEBITO");
    EXPECT_GT(cambios, 0);
}

TEST_F(ReglasMaestroTest, AutoFillDefinesOneFieldPerColumnOfTheObject) {
    auto& raw = db().raw();
    raw.exec("CREATE TABLE IF NOT EXISTS tx_auto (Cod INT PRIMARY KEY, Nombre VARCHAR(20), Precio DECIMAL(10,2), "
             "Fecha DATE, Activo TINYINT(1))");
    // Definitions from an earlier run would make the counts below wrong.
    raw.exec("DELETE FROM campos WHERE IdForm = 'X_AUTO'");
    const QString pregunta = "¿Está seguro de Insertar Nuevos Registros para este Formulario?";
    EncabezadoForm e{"tx_auto", "TABLA", "TX_Auto", "X_AUTO"};

    test::answers().answerMessage(vbNo).text(pregunta);
    // Answering No returns false and writes no rows.
    EXPECT_FALSE(AutollenarCampos(*ed, e));
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM campos WHERE IdForm = 'X_AUTO'"), "0");

    test::answers().answerMessage(vbYes).text(pregunta).title("Advertencia...");
    EXPECT_TRUE(AutollenarCampos(*ed, e));
    // IndexC follows the column order from 0, and the key joins the form and the column, as in
    // X_AUTO-Cod. Each field is TEXTO with the same widths, whether its column is a number, a date
    // or a flag.
    EXPECT_EQ(raw.scalar("SELECT GROUP_CONCAT(CONCAT_WS('|', IndexC, NomCampo, Titulo, Ancho, AnchoTitulo, B_AnchoDescrip, "
                         "Alineacion, Estilo, Tabla, Campo, Tipo, Origen, LlaveComb) ORDER BY IndexC SEPARATOR ' / ') "
                         "FROM campos WHERE IdForm = 'X_AUTO'"),
              "0|Cod|Cod|2000|2000|2000|0|NORMAL|tx_auto|Cod|TEXTO|Index|X_AUTO-Cod / "
              "1|Nombre|Nombre|2000|2000|2000|0|NORMAL|tx_auto|Nombre|TEXTO|Index|X_AUTO-Nombre / "
              "2|Precio|Precio|2000|2000|2000|0|NORMAL|tx_auto|Precio|TEXTO|Index|X_AUTO-Precio / "
              "3|Fecha|Fecha|2000|2000|2000|0|NORMAL|tx_auto|Fecha|TEXTO|Index|X_AUTO-Fecha / "
              "4|Activo|Activo|2000|2000|2000|0|NORMAL|tx_auto|Activo|TEXTO|Index|X_AUTO-Activo");
    // Again: the keys reject the rows, silently.
    test::answers().answerMessage(vbYes).text(pregunta);
    // The result is true although no row was added: it tells that the user agreed, not that
    // something was inserted.
    EXPECT_TRUE(AutollenarCampos(*ed, e));
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM campos WHERE IdForm = 'X_AUTO'"), "5");
    // The kind is compared as written.
    raw.exec("DELETE FROM campos WHERE IdForm = 'X_AUTO'");
    e.tipoObjSQL = "view";
    test::answers().answerMessage(vbYes).text(pregunta);
    EXPECT_TRUE(AutollenarCampos(*ed, e));
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM campos WHERE IdForm = 'X_AUTO'"), "0");
}

TEST_F(ReglasMaestroTest, ASavedContainerMovesItsDispatchedEntriesAndItsExitsAlong) {
    auto& raw = db().raw();
    // The item rows use a product that already exists; without one the test stops at the assertion
    // below.
    const QString p = raw.scalar("SELECT IdProd FROM productos ORDER BY IdProd LIMIT 1");
    ASSERT_FALSE(p.isEmpty());
    raw.exec("INSERT INTO documentosentrada (IdDocEnt, Contenedor, Estado) VALUES ('E1', 'C''1', 'X'), ('E2', 'C''1', 'X')");
    // A single arg call replaces each %1 in the text, so both rows get the same product.
    raw.exec(QStringLiteral("INSERT INTO itemsentradas (IdEntrada, DocRelacionado, CodProducto, Cant) VALUES "
                            "('E1-1', 'E1', '%1', 5), ('E2-1', 'E2', '%1', 5)").arg(p));
    raw.exec("INSERT INTO documentossalida (IdDocSal, Contenedor, Estado) VALUES ('S1', 'C''1', 'X')");
    // E1 brought in 5 and all 5 went out, so it is fully dispatched. E2 brought in 5 and only 2
    // went out, so 3 remain and its state must stay X.
    raw.exec(QStringLiteral("INSERT INTO itemssalidas (IdSalida, DocRelacionado, CodProducto, Cant, IdEnt) VALUES "
                            "('S1-1', 'S1', '%1', 5, 'E1-1'), ('S1-2', 'S1', '%1', 2, 'E2-1')").arg(p));
    // Joins the three states in one text, entries first and in key order, then the exit:
    // "E1,E2/S1".
    auto estados = [&] {
        return raw.scalar("SELECT CONCAT((SELECT GROUP_CONCAT(Estado ORDER BY IdDocEnt) FROM documentosentrada "
                          "WHERE IdDocEnt IN ('E1', 'E2')), '/', (SELECT Estado FROM documentossalida WHERE IdDocSal = 'S1'))");
    };
    // A container key with a quote stays one literal.
    EXPECT_TRUE(EstadoDocumentosContenedor(*ed, "C'1", "transito"));
    EXPECT_EQ(estados(), "ENVIADO,X/ENVIADO");
    EXPECT_TRUE(EstadoDocumentosContenedor(*ed, "C'1", ""));
    // An empty state sends the entry and the exit to PROCESO even from ENVIADO, and E2 is still
    // left out.
    EXPECT_EQ(estados(), "PROCESO,X/PROCESO");
}

TEST_F(ReglasMaestroTest, ASavedCashierGetsTheCashBoxAuthorisedAndHisOwnServerAccount) {
    auto& raw = db().raw();
    raw.exec("INSERT IGNORE INTO puestos (IdPuesto, Nombre) VALUES (2, 'P2'), (3, 'P3')");
    raw.exec("REPLACE INTO cajas (IdCaja, Nombre, Puesto) VALUES (7, 'CAJA 7', 2)");
    raw.exec("REPLACE INTO usuarios (IdUsuario, PassWord, Nombre, Nivel, GrupoUser, Puesto) VALUES "
             "('tstcaj4', PASSWORD('clave-prueba'), 'Cajero', 4, 'Cajeros', 2)");
    // Keeps the stored hash to compare it with the one the server account receives.
    const QString hash = raw.scalar("SELECT PassWord FROM usuarios WHERE IdUsuario = 'tstcaj4'");
    QString pedido;
    // Replaces the authorisation dialog: it notes which code was asked for, hands back cash box 7
    // and grants the request. It holds a reference to pedido, so it must be removed before pedido
    // goes away.
    GeneralPRG::InstalarAutorizar([&](const QString& codigo, auto&&, int, auto&&, auto&&, auto&&, auto&&, auto&&,
                                      TsrParametros* p, auto&&) {
        pedido = codigo;
        p->Item("Caja").setValor(Variant(7));
        return true;
    });
    // The destructor cleans up however the test ends. Being declared after pedido, it runs first,
    // so the handler never outlives the variable it writes to; it also drops the server account
    // created here.
    struct Quitar {
        ~Quitar() {
            GeneralPRG::InstalarAutorizar({});
            db().raw().exec("DROP USER IF EXISTS 'tstcaj4'@'%'");
        }
    } quitar;
    test::answers().answerMessage(vbOK).text("Este usuario no Existe en MySQL, Se Creara a Continuacion");
    // The group is matched whatever its case. Box 7 belongs to workstation 2, the one passed, so
    // it is accepted and stored for the user.
    EXPECT_TRUE(UsuarioDespuesDeGuardar(*ed, ed.get(), {"tstcaj4", "cajeros", "2"}));
    EXPECT_EQ(pedido, "01_100");
    EXPECT_EQ(raw.scalar("SELECT Caja FROM usuarios WHERE IdUsuario = 'tstcaj4'"), "7");
    const QString grants = raw.scalar("SHOW GRANTS FOR 'tstcaj4'@'%'");
    // The server account carries the same hash as the usuarios row, so the user's password is
    // valid for both.
    EXPECT_TRUE(grants.contains(hash)) << grants.toStdString();

    // A cash box of another workstation is refused and not written; root ends the work.
    raw.exec("UPDATE cajas SET Puesto = 3 WHERE IdCaja = 7");
    raw.exec("UPDATE usuarios SET Caja = NULL WHERE IdUsuario = 'tstcaj4'");
    test::answers().answerMessage(vbOK).text("La Caja Digitada no existe o no concuerda con el Puesto especificado para el usuario");
    test::answers().answerMessage(vbOK).text("La contraseña de root se debe Cambiar desde MySQL Administrator");
    // Root is recognised in spite of case and spaces. The handler still offers box 7, now at
    // workstation 3 while the call gives 2, so the box message comes before the one about root,
    // and the result is false.
    EXPECT_FALSE(UsuarioDespuesDeGuardar(*ed, ed.get(), {" Root ", "VENTAS", "2"}));
    EXPECT_EQ(raw.scalar("SELECT IFNULL(Caja, 'nada') FROM usuarios WHERE IdUsuario = 'tstcaj4'"), "nada");
}
