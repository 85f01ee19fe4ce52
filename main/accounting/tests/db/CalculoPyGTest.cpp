// The profit-and-loss calculation on a company database: a first run completes and values a
// new period by every kind of rule, a monthly run reads the month's balances and stops on -1,
// and formula faults reach the error box.
#include <gtest/gtest.h>

#include "CompanyDbSuite.h"
#include "SesionMarzo.h"
#include "GeneralPRGPermisos.h"
#include "OpenTsrADO.h"
#include "RawOdbc.h"
#include "ScriptedAnswers.h"
#include "SesionPrg.h"
#include "TsrADO.h"
#include "TsrVistas.h"
#include "VbDate.h"
#include "CalculoPyG.h"

using namespace telvar;
using namespace telvar::accounting;

class CalculoPyGTest : public test::CompanyDbSuite<CalculoPyGTest> {
protected:
    void SetUp() override {
        CompanyDbSuite::SetUp();
        if (IsSkipped() || HasFailure()) return;
        auto& raw = db().raw();
        ed = accounting::testing::SesionMarzo(raw, db().name(), {"diario", "transacciones", "estres", "estresper"});
        ASSERT_TRUE(ed);
        GeneralPRG::InstalarAutorizar([this](const QString& codigo, const QString&, int, const QString&, QString&, QString&,
                                             const QString&, QString&, TsrParametros*, ado::RecordsetPtr*) {
            pedidos << codigo;
            return true;
        });
        // Balances: the month sells 100 and returns 20; the month before sold 50.
        Voucher("T1", "2603", "('T1-1', 'T1', '413595', 0, 100), ('T1-2', 'T1', '417535', 20, 0), ('T1-3', 'T1', '110505', 80, 0)");
        Voucher("T0", "2602", "('T0-1', 'T0', '413595', 0, 50), ('T0-2', 'T0', '110505', 50, 0)");
    }
    void TearDown() override {
        GeneralPRG::InstalarAutorizar({});
        Sesion().fmED = nullptr;
    }
    void Voucher(const QString& id, const QString& mes, const QString& lineas) {
        db().raw().exec(QStringLiteral("INSERT INTO transacciones (IdTransaccion, TipoComprobante, NumeroComp, Fecha, Mes, Sucursal) "
                                       "VALUES ('%1', 'GC', '%1', '2026-03-01', '%2', 1)")
                            .arg(id, mes));
        db().raw().exec("INSERT INTO diario (Asiento, CodTransaccion, Cuenta, Debito, Credito) VALUES " + lineas);
    }
    // The detail data set as the window shows it: the template's columns per item.
    std::function<ado::RecordsetPtr()> Detalle() {
        return [this] { return ed->OpenRS("SELECT Item, Descripcion, Funcion, CODIGO FROM estres ORDER BY Item"); };
    }
    QList<QStringList> Valores(const QString& periodo) {
        return db().raw().rows("SELECT Item, Valor1 + 0e0, Valor2 + 0e0, Valor3 + 0e0, Valor4 + 0e0 FROM estresper WHERE IdPer = '" + periodo +
                               "' ORDER BY Item");
    }

    std::unique_ptr<dbaccess::TsrADO> ed;
    QStringList pedidos;
};

TEST_F(CalculoPyGTest, AFirstRunCompletesThePeriodAndValuesEveryKindOfRule) {
    auto& raw = db().raw();
    raw.exec("INSERT INTO estres (Item, Descripcion, Funcion, CODIGO) VALUES "
             "('3', 'Inventario', '=VALORIZAR', NULL), ('41', 'Ingresos', 'GRP', '41'), ('411', 'Otros', '=DIGITAR', NULL), "
             "('42', 'Devoluciones', 'cta', '4175'), ('43', 'Sin regla', 'CTA ', '4135'), ('44', 'Cero', '0x', NULL), "
             "('5', 'Suma', '=SUMA(41:43)', NULL), ('51', 'Resta', '=41 - (42+43)', NULL), ('52', 'Producto', '=51*3', NULL), "
             "('53', 'Falta', '=41+99', NULL), ('54', 'Rango', '=SUMA(99:41)', NULL), ('6', 'Vacia', NULL, NULL)");
    // Rows the period already has keep their place before the new ones.
    raw.exec("INSERT INTO estresper (Item, IdPer, Valor2, Valor1) VALUES ('54', 'P1', 9, 0), ('6', 'P1', 0, 11)");

    test::answers().answerMessage(vbOK).text("El rango de la suma esta mal definido desde 99 hasta 41");
    test::answers().answerInput("250").title("Inventario Final");
    test::answers().answerInput("").title("Otros");
    test::answers().answerInput("abc").title("Otros");
    test::answers().answerInput("7.5").text("Digite el valor para el grupo [Otros]");
    test::answers().answerMessage(vbOK).text("Hay un error en la Formula");
    test::answers().answerMessage(vbOK).text("Proceso Terminado").title("Calcular P y G");
    CalculoPyG::Calcular(*ed, "P1", "", Detalle());
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(pedidos, QStringList{"06_001"});
    // The year's balances: 41 holds both months' sales net of the returns, which a credit class
    // counts against it (4175 alone is negative); a trailing blank makes
    // "CTA " no rule; the sum walks 41, 411, 42, 43 each at its own level; brackets do not group;
    // 51*3 multiplies by item 3; a missing term is skipped.
    EXPECT_EQ(Valores("P1"), (QList<QStringList>{{"3", "250", "0", "0", "0"},
                                                 {"41", "0", "130", "0", "0"},
                                                 {"411", "0", "0", "7.5", "0"},
                                                 {"42", "0", "-20", "0", "0"},
                                                 {"43", "0", "0", "0", "0"},
                                                 {"44", "0", "0", "0", "0"},
                                                 {"5", "117.5", "0", "0", "0"},
                                                 {"51", "0", "150", "0", "0"},
                                                 {"52", "0", "37500", "0", "0"},
                                                 {"53", "0", "130", "0", "0"},
                                                 {"54", "0", "0", "0", "0"},
                                                 {"6", "11", "0", "0", "0"}}));

    // A monthly run reads only the month; -1 for a typed value stops, keeping what was written.
    // The rows now come in key order, so 54 is not reached.
    test::answers().answerInput("300").title("Inventario Final");
    test::answers().answerInput("-1").text("Digite el valor para el grupo [Otros]");
    test::answers().answerMessage(vbOK).text("Procedimento cancelado");
    CalculoPyG::Calcular(*ed, "P1", "Mensual", Detalle());
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(raw.scalar("SELECT Valor1 + 0e0 FROM estresper WHERE Item = '3'"), "300");
    EXPECT_EQ(raw.scalar("SELECT Valor2 + 0e0 FROM estresper WHERE Item = '41'"), "80");
    EXPECT_EQ(raw.scalar("SELECT Valor1 + 0e0 FROM estresper WHERE Item = '5'"), "117.5");
}

TEST_F(CalculoPyGTest, FormulasReadDigitRunsAsItemsAndFaultsReachTheErrorBox) {
    struct Caso {
        const char* cuerpo;
        QString terminos;
    };
    for (const auto& c : {Caso{"41+42", "+41 +42"}, Caso{"+41+42", "+41 +42"}, Caso{" 41 + 42", "+41 +42"},
                          Caso{"-5", "-5"}, Caso{"51*3", "+51 *3"}, Caso{"41-(42+43)", "+41 -42 +43"},
                          Caso{"123456/7", "+1234 /7"}}) {
        QStringList t;
        for (const auto& x : CalculoPyG::LeerFormula(c.cuerpo)) t << QString(x.Operador) + x.Item;
        EXPECT_EQ(t.join(' '), c.terminos) << c.cuerpo;
    }
    EXPECT_EQ(CalculoPyG::LeerFormula("1+2+3+4+5+6+7+8+9+10").size(), 10);
    EXPECT_THROW(CalculoPyG::LeerFormula("1+2+3+4+5+6+7+8+9+10+11"), std::exception);

    db().raw().exec("INSERT INTO estres (Item, Descripcion, Funcion) VALUES ('1', 'Division', '=2/3'), "
                    "('2', 'Once', '=1+2+3+4+5+6+7+8+9+1+2'), ('3', 'Cero', '0'), ('4', 'Ultima', '=3+1')");
    test::answers().answerMessage(vbIgnore).title("Error inesperado").textContains("Ocurrió el error # :11");
    test::answers().answerMessage(vbIgnore).title("Error inesperado").textContains("Ocurrió el error # :9");
    test::answers().answerMessage(vbOK).text("Proceso Terminado");
    CalculoPyG::Calcular(*ed, "P2", "", Detalle());
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(db().raw().scalar("SELECT COUNT(*) FROM estresper WHERE IdPer = 'P2'"), "4");
}
