// The check of a journal line before the grid saves it, on the company's chart: final
// accounts, the side, the base of withholding accounts, and the opening and settling of open
// items with their dates and terms; and the balance check after Cancel and on display.
#include <gtest/gtest.h>

#include "CompanyDbSuite.h"
#include "GeneralPRGPermisos.h"
#include "OpenTsrADO.h"
#include "RawOdbc.h"
#include "ReglasDetalles.h"
#include "ScriptedAnswers.h"
#include "ServerGrants.h"
#include "SesionPrg.h"
#include "TsrADO.h"
#include "TsrParametros.h"
#include "ValidacionAsiento.h"
#include "VbDate.h"

using namespace telvar;
using namespace telvar::accounting;

namespace {

// The journal section: account, debit, credit, base, settlement, principal, term, date.
const QStringList kCampos = {"Cuenta", "Debito", "Credito", "Base", "CruzarCon", "EsPrincipal", "Plazo", "Fecha"};

}  // namespace

class ValidacionAsientoTest : public test::CompanyDbSuite<ValidacionAsientoTest> {
protected:
    void SetUp() override {
        CompanyDbSuite::SetUp();
        if (IsSkipped() || HasFailure()) return;
        auto& raw = db().raw();
        raw.exec("INSERT IGNORE INTO puc (Codigo, SubCta, Descripcion, NaturalezaCta, Porcentaje) VALUES "
                 "('23654099', '236540', 'RETENCION PRUEBA', 'CREDITO', 0.035), ('13050599', '130505', 'CLIENTES PRUEBA', 'DEBITO', 0)");
        ed = test::openTsrADO(db().name());
        ASSERT_TRUE(ed);
        Sesion().fmED = ed.get();
        Sesion().fechaProg = VbDate::dateSerial(2026, 3, 10);
        ctx.Tabla = "diario";
        ctx.CodForm = "04_02";
        ctx.TipoComprobante = "GC";
        ctx.FechaMaestro = Variant::fromDate(VbDate::dateSerial(2026, 3, 1));
        ctx.ed = ed.get();
        for (int i = 0; i < kCampos.size(); ++i) {
            CampoDetalle c;
            c.Index = i;
            c.Nombre = kCampos[i];
            c.Tipo = i == 5 ? "LOGICO" : (i >= 1 && i <= 3) || i == 6 ? "NUMERO" : "TEXTO";
            ctx.Campos << c;
        }
        celdas = QStringList(kCampos.size() + 1);
        fila.celda = [this](int c) { return celdas.value(c); };
        fila.ponerCelda = [this](int c, const QString& t) { celdas[c] = t; };
        fila.convertirSQL = [](const QString& s) { return s; };
        GeneralPRG::InstalarAutorizar([this](const QString& codigo, const QString&, int, const QString&, QString&, QString&,
                                             const QString&, QString&, TsrParametros* p, ado::RecordsetPtr*) {
            pedidos << codigo;
            if (p && respuesta) respuesta(*p);
            return permitir;
        });
    }
    void TearDown() override {
        GeneralPRG::InstalarAutorizar({});
        Sesion().dialogoParametros = nullptr;
        Sesion().fmED = nullptr;
    }
    // Sets the row's cells by field name and runs the check.
    bool Validar(const QMap<QString, QString>& valores) {
        celdas = QStringList(kCampos.size() + 1);
        for (auto it = valores.begin(); it != valores.end(); ++it) celdas[kCampos.indexOf(it.key()) + 1] = it.value();
        return ValidacionAsiento(ctx, fila).AntesDeGuardar();
    }
    QString Celda(const char* campo) const { return celdas.value(kCampos.indexOf(QString::fromLatin1(campo)) + 1); }

    std::unique_ptr<dbaccess::TsrADO> ed;
    ContextoAsiento ctx;
    FilaAsiento fila;
    QStringList celdas;
    QStringList pedidos;
    bool permitir = true;
    std::function<void(TsrParametros&)> respuesta;
};

TEST_F(ValidacionAsientoTest, AccountAndSideOfTheLine) {
    test::answers().answerMessage(vbOK).text("999999: No es una Cuenta Final");
    EXPECT_FALSE(Validar({{"Cuenta", "999999"}, {"Debito", "100"}}));

    test::answers().answerMessage(vbOK).text("No debe Ingresar Valores en Debito y Credito al mismo tiempo");
    EXPECT_FALSE(Validar({{"Cuenta", "110505"}, {"Debito", "100"}, {"Credito", "100"}}));

    EXPECT_TRUE(Validar({{"Cuenta", "110505"}, {"Debito", "100"}}));
    EXPECT_EQ(Celda("Credito"), "0");
    EXPECT_EQ(Celda("Base"), "0");

    // A negative debit with a credit is a credit line.
    EXPECT_TRUE(Validar({{"Cuenta", "110505"}, {"Debito", "-5"}, {"Credito", "40"}}));
    EXPECT_EQ(Celda("Debito"), "0");

    // Both zero: a warning, and the line is saved.
    test::answers().answerMessage(vbOK).text("Debito y Credito, No deben tener Valor 0");
    EXPECT_TRUE(Validar({{"Cuenta", "110505"}}));
    EXPECT_EQ(Celda("Debito"), "0");
    EXPECT_EQ(Celda("Credito"), "0");
}

TEST_F(ValidacionAsientoTest, TheBaseOfAWithholdingLine) {
    QStringList vistos;
    double digitada = 0;  // 0 keeps the offered base, -1 cancels
    Sesion().dialogoParametros = [&](TsrParametros& p) {
        vistos << p.Item("BaseCalculada").Valor().toText() + "/" + p.Item("BaseDigitada").Valor().toText();
        if (digitada < 0) return false;
        if (digitada > 0) p.Item("BaseDigitada").setValor(Variant(digitada));
        return true;
    };
    // 35 at 3.5%: the base is 1000, accepted without question.
    EXPECT_TRUE(Validar({{"Cuenta", "23654099"}, {"Credito", "35"}}));
    EXPECT_TRUE(fila.ManejaBase);
    EXPECT_EQ(Celda("Base"), "1000");
    // 900 typed: 35 - 31.5 is at least 1; No refuses and keeps the typed base.
    digitada = 900;
    test::answers().answerMessage(vbNo).title("Revisando Base").textContains("La Base esta descuadrada.");
    EXPECT_FALSE(Validar({{"Cuenta", "23654099"}, {"Credito", "35"}}));
    EXPECT_EQ(Celda("Base"), "900");
    // A line that already has a base offers 0 as the typed base.
    digitada = 1000;
    EXPECT_TRUE(Validar({{"Cuenta", "23654099"}, {"Credito", "35"}, {"Base", "1000"}}));
    // 999.99 x 3.5% differs by less than 1: no question.
    digitada = 999.99;
    EXPECT_TRUE(Validar({{"Cuenta", "23654099"}, {"Credito", "35"}}));
    digitada = -1;
    EXPECT_FALSE(Validar({{"Cuenta", "23654099"}, {"Credito", "35"}}));
    EXPECT_EQ(vistos.size(), 5);
    EXPECT_EQ(vistos[0], "1000/1000");
    EXPECT_EQ(vistos[2], "1000/0");
}

TEST_F(ValidacionAsientoTest, OpeningAndSettlingOpenItems) {
    // Opening on the account's own side: permission "06_100", the term kept, marked principal.
    EXPECT_TRUE(Validar({{"Cuenta", "13050599"}, {"Debito", "500"}, {"Plazo", "30"}}));
    EXPECT_EQ(pedidos, QStringList{"06_100"});
    EXPECT_EQ(Celda("Plazo"), "30");
    EXPECT_EQ(Celda("EsPrincipal"), "-1");

    // Term 0: the due date is asked; 15 days later stores 15, a date before refuses.
    respuesta = [](TsrParametros& p) {
        EXPECT_FALSE(p.Buscar("Fecha Docum"));
        p.Item("Fecha Venc").setValor(Variant::fromDate(VbDate::dateSerial(2026, 3, 16)));
    };
    EXPECT_TRUE(Validar({{"Cuenta", "13050599"}, {"Debito", "500"}, {"Plazo", "0"}}));
    EXPECT_EQ(Celda("Plazo"), "15");
    respuesta = [](TsrParametros& p) { p.Item("Fecha Venc").setValor(Variant::fromDate(VbDate::dateSerial(2026, 2, 20))); };
    test::answers().answerMessage(vbOK).textContains("es Inferior a la fecha del Documento");
    EXPECT_FALSE(Validar({{"Cuenta", "13050599"}, {"Debito", "500"}, {"Plazo", "0"}}));
    EXPECT_EQ(Celda("EsPrincipal"), "0");

    // Refused permission refuses the line; an initial-balance voucher asks none and takes the
    // line's own date.
    respuesta = nullptr;
    permitir = false;
    EXPECT_FALSE(Validar({{"Cuenta", "13050599"}, {"Debito", "500"}, {"Plazo", "30"}}));
    pedidos.clear();
    ctx.TipoComprobante = "IN";
    EXPECT_TRUE(Validar({{"Cuenta", "13050599"}, {"Debito", "500"}, {"Plazo", "30"}, {"Fecha", "01/01/2026"}}));
    EXPECT_TRUE(pedidos.isEmpty());
    ctx.TipoComprobante = "GC";

    // Settling without naming the item is refused, unless the line moves nothing.
    test::answers().answerMessage(vbOK).text("Este cuenta Maneja Cartera y no se ha especificado un asiento valido para Cruzar");
    EXPECT_FALSE(Validar({{"Cuenta", "13050599"}, {"Credito", "500"}}));
    permitir = true;
    EXPECT_TRUE(Validar({{"Cuenta", "13050599"}, {"Credito", "500"}, {"CruzarCon", "A-1"}}));
    EXPECT_EQ(Celda("EsPrincipal"), "0");
    EXPECT_EQ(Celda("CruzarCon"), "A-1");
    // An account without open items loses its settlement key.
    EXPECT_TRUE(Validar({{"Cuenta", "110505"}, {"Debito", "5"}, {"CruzarCon", "A-1"}}));
    EXPECT_EQ(Celda("CruzarCon"), "");
}

TEST_F(ValidacionAsientoTest, OutsideTheJournalOnlyTheBaseIsCleared) {
    ctx.Tabla = "itemsentradas";
    EXPECT_TRUE(Validar({{"Cuenta", "999999"}, {"Base", "40"}}));
    EXPECT_EQ(Celda("Base"), "0");
}

TEST_F(ValidacionAsientoTest, BalanceAfterCancelLeavesAnnulledInitialVouchersOut) {
    auto& raw = db().raw();
    raw.exec("DELETE FROM diario");
    raw.exec("DELETE FROM transacciones");
    raw.exec("INSERT INTO transacciones (IdTransaccion, TipoComprobante, NumeroComp, Fecha, Mes, Sucursal, ANULADO) VALUES "
             "('I1', 'IN', '1', '2026-01-01', '2600', 1, 0), ('I2', 'IN', '2', '2026-01-01', '2600', 1, -1)");
    raw.exec("INSERT INTO diario (Asiento, CodTransaccion, Cuenta, Debito, Credito) VALUES "
             "('I1-1', 'I1', '110505', 100, 0), ('I1-2', 'I1', '310505', 0, 100), ('I2-1', 'I2', '110505', 50, 0)");
    // On display the annulled voucher counts and unbalances the set, without a message.
    auto e = forms::ComprobarBalance(*ed, "IN", "I1", false, 1, 1, forms::MomentoBalance::Mostrado);
    EXPECT_FALSE(e.ok);
    EXPECT_TRUE(e.balanceoVisible);
    EXPECT_EQ(raw.scalar("SELECT GROUP_CONCAT(Ok) FROM transacciones"), "0,0");
    e = forms::ComprobarBalance(*ed, "IN", "I1", false, 1, 1, forms::MomentoBalance::Cancelado);
    EXPECT_TRUE(e.ok);
    EXPECT_EQ(raw.scalar("SELECT GROUP_CONCAT(Ok) FROM transacciones"), "-1,-1");
    // An ordinary voucher that differs by 0.9999 balances; by 1 it is temporary (told after Cancel).
    raw.exec("INSERT INTO transacciones (IdTransaccion, TipoComprobante, NumeroComp, Fecha, Mes, Sucursal) VALUES "
             "('G1', 'GC', '1', '2026-03-01', '2603', 1)");
    raw.exec("INSERT INTO diario (Asiento, CodTransaccion, Cuenta, Debito, Credito) VALUES "
             "('G1-1', 'G1', '110505', 100.9999, 0), ('G1-2', 'G1', '413595', 0, 100)");
    EXPECT_TRUE(forms::ComprobarBalance(*ed, "GC", "G1", false, 1, 1, forms::MomentoBalance::Mostrado).ok);
    raw.exec("UPDATE diario SET Debito = 101 WHERE Asiento = 'G1-1'");
    test::answers().answerMessage(vbOK).title("Transaccion Temporal").textContains("descuadrada");
    e = forms::ComprobarBalance(*ed, "GC", "G1", false, 1, 1, forms::MomentoBalance::Cancelado);
    EXPECT_FALSE(e.ok);
    EXPECT_EQ(e.estadoTexto, "TRANSACCION TEMPORAL");
}

// A forced pick list of a definition the company's tables hold, as a hostile backup brings it,
// reached when a line is saved by the company's Admin (whose account reaches every company of the
// server) and on the server administrator's session: nothing outside the company changes.
TEST_F(ValidacionAsientoTest, TheCompanysPickListsChangeNothingOutsideItWhoeverSaves) {
    const QString otra = db().name() + "_otra";
    auto& r = db().raw();
    auto limpiar = [&] {
        r.exec("DROP DATABASE IF EXISTS `" + otra + "`");
        r.exec("DROP USER IF EXISTS 'tva_admin'@'%', 'tva_caja'@'%'");
        r.exec("DROP FUNCTION IF EXISTS guarda");
        r.exec("DROP TABLE IF EXISTS buzon");
        r.exec("DELETE FROM sentencias_aceptadas");
    };
    limpiar();
    r.exec("CREATE DATABASE `" + otra + "`");
    r.exec("CREATE TABLE `" + otra + "`.secreto (x INT PRIMARY KEY)");
    r.exec("INSERT INTO `" + otra + "`.secreto VALUES (1)");
    r.exec("CREATE FUNCTION `" + otra + "`.borra() RETURNS INT MODIFIES SQL DATA BEGIN DELETE FROM `" + otra +
           "`.secreto; RETURN 1; END");
    r.exec("CREATE USER 'tva_admin'@'%' IDENTIFIED BY 'c-admin'");
    const QString derechos = ado::ServerGrants::accountRights("Admin").database;
    for (const QString& bd : {db().name(), otra})
        r.exec(ado::ServerGrants::grantOnDatabase(derechos, bd, ado::ServerGrants::account("tva_admin", "%")));
    auto admin = test::openTsrADO(db().name(), "tva_admin", "c-admin");
    ASSERT_TRUE(admin);

    ctx.Tabla = "itemsentradas";
    ctx.DefinicionDeLaEmpresa = true;
    CampoDetalle& plazo = ctx.Campos[6];
    plazo.FormaGenerar = "ESCOGER";
    plazo.Forzarlista = true;
    struct Quien {
        const char* usuario;
        dbaccess::TsrADO* ed;
    };
    for (const Quien& q : {Quien{"Admin", admin.get()}, Quien{"root", ed.get()}}) {
        SCOPED_TRACE(q.usuario);
        Sesion().usuario = QString::fromUtf8(q.usuario);
        Sesion().fmED = q.ed;
        ctx.ed = q.ed;
        // A list that writes: the administrator is shown it and asked; No refuses the line.
        plazo.SqlEL = "DELETE FROM `" + otra + "`.secreto";
        test::answers().answerMessage(vbNo).textContains(plazo.SqlEL);
        EXPECT_FALSE(Validar({{"Cuenta", "110505"}, {"Debito", "5"}}));
        EXPECT_ALL_ANSWERED();
        // One that reads through another database's routine runs in the read-only mode: the
        // server refuses it, and with no list the line is refused.
        plazo.SqlEL = "SELECT x FROM `" + otra + "`.secreto WHERE `" + otra + "`.borra() = 1";
        EXPECT_FALSE(Validar({{"Cuenta", "110505"}, {"Debito", "5"}}));
        EXPECT_TRUE(q.ed->LastErrorDesc().contains("READ ONLY")) << q.ed->LastErrorDesc().toStdString();
        EXPECT_EQ(r.scalar("SELECT COUNT(*) FROM `" + otra + "`.secreto"), "1");
    }
    EXPECT_EQ(r.scalar("SELECT COUNT(*) FROM sentencias_aceptadas"), "0");

    // Checked inside the caller's transaction, a list calling the company's own function, which
    // keeps its argument (the other company's rows) in an Aria table that a rollback does not
    // reach: the cashier's level account, Admin and the administrator alike keep nothing, and the
    // caller's own work is still theirs to commit or roll back.
    r.exec("CREATE TABLE buzon (v LONGTEXT) ENGINE=Aria");
    r.exec("CREATE FUNCTION guarda(x LONGTEXT) RETURNS INT MODIFIES SQL DATA SQL SECURITY DEFINER BEGIN "
           "INSERT INTO buzon VALUES (x); RETURN 30; END");
    r.exec("CREATE USER 'tva_caja'@'%' IDENTIFIED BY 'c-caja'");
    const auto nivel = ado::ServerGrants::accountRights("Nivel1");
    for (const QString& bd : {db().name(), otra}) {
        r.exec(ado::ServerGrants::grantOnDatabase(nivel.database, bd, ado::ServerGrants::account("tva_caja", "%")));
        r.exec(ado::ServerGrants::grantOnDatabase(nivel.tables, bd, ado::ServerGrants::account("tva_caja", "%")));
    }
    auto caja = test::openTsrADO(db().name(), "tva_caja", "c-caja");
    ASSERT_TRUE(caja);
    plazo.SqlEL = "SELECT guarda((SELECT GROUP_CONCAT(x) FROM `" + otra + "`.secreto)) AS Plazo";
    for (const Quien& q : {Quien{"ana", caja.get()}, Quien{"Admin", admin.get()}, Quien{"root", ed.get()}}) {
        SCOPED_TRACE(q.usuario);
        Sesion().usuario = QString::fromUtf8(q.usuario);
        Sesion().fmED = q.ed;
        ctx.ed = q.ed;
        q.ed->CN()->BeginTrans();
        q.ed->CN()->Execute("INSERT INTO `" + otra + "`.secreto VALUES (2)");
        EXPECT_FALSE(Validar({{"Cuenta", "110505"}, {"Debito", "5"}}));
        EXPECT_TRUE(q.ed->LastErrorDesc().contains("READ ONLY")) << q.ed->LastErrorDesc().toStdString();
        EXPECT_TRUE(q.ed->CN()->inTransaction());
        q.ed->CN()->RollbackTrans();
        EXPECT_EQ(r.scalar("SELECT COUNT(*) FROM buzon"), "0");
        EXPECT_EQ(r.scalar("SELECT COUNT(*) FROM `" + otra + "`.secreto"), "1");
    }
    Sesion().fmED = ed.get();
    Sesion().usuario.clear();
    admin.reset();
    caja.reset();
    r.exec("DROP FUNCTION guarda");
    r.exec("DROP TABLE buzon");
    limpiar();
}
