// The split of a "MULTIPLE" payment on a company database: the amounts asked per sales payment
// form, the tolerance of 0.1, the missing or excess message, rows replaced and deleted, Cancel,
// and a failing row that takes the whole split back.
#include <gtest/gtest.h>

#include <memory>

#include "ConexionDbSuite.h"
#include "OpenTsrADO.h"
#include "RawOdbc.h"
#include "ScriptedAnswers.h"
#include "SesionPrg.h"
#include "TsrADO.h"
#include "RegionalSettings.h"
#include "VbFormat.h"
#include "items/mFacturacion.h"

using namespace telvar;
using telvar::documents::mFacturacion::RegistrarMediosPago;

namespace {
Currency M(const char* t) { return *Currency::parse(QString::fromLatin1(t)); }
// Expected messages are built with the same Currency format under the current regional settings,
// so the test does not depend on one machine's symbols or separators.
QString Cur(const char* t) { return VbFormat::format(Variant(M(t)), QStringLiteral("Currency")); }
}  // namespace

class MediosPagoTest : public test::ConexionDbSuite<MediosPagoTest> {
protected:
    void SetUp() override {
        // The session is reset before the base SetUp, so whatever that step stores in it is kept.
        Sesion() = SesionPrg{};
        ConexionDbSuite::SetUp();
        if (IsSkipped() || HasFailure()) return;
        auto& raw = db().raw();
        // A run that broke off could have left the trigger behind, and it would reject TARJETA
        // rows in the other tests.
        raw.exec("DROP TRIGGER IF EXISTS t_fp_falla");
        raw.exec("DELETE FROM documentossal_fp");
        raw.exec("DELETE FROM itemssalidas");
        raw.exec("DELETE FROM documentossalida");
        raw.exec("DELETE FROM formaspago");
        // Only EFECTIVO and TARJETA are expected to be asked: CHEQUE is allowed in purchases
        // alone, and MULTIPLE is the split itself even though it is allowed in sales.
        raw.exec("INSERT INTO formaspago (IDFormaPago, FormaPago, PermitirEn) VALUES "
                 "(1, 'EFECTIVO', 'ventas,compras'), (2, 'TARJETA', 'ventas'), (3, 'MULTIPLE', 'ventas'), "
                 "(4, 'CHEQUE', 'compras')");
        raw.exec("INSERT INTO documentossalida (IdDocSal, TipoDocumento, NumeroDoc, Fecha, Mes, Puesto) VALUES "
                 "('S''1', 'FV', '7', '2026-03-10', '2603', 1)");
    }
    void TearDown() override {
        if (!IsSkipped()) db().raw().exec("DROP TRIGGER IF EXISTS t_fp_falla");
        ConexionDbSuite::TearDown();
    }
    // The amounts typed for EFECTIVO and TARJETA, in the order the dialog asks them.
    void Montos(const QString& efectivo, const QString& tarjeta) {
        test::answers().answerInput(efectivo).text("EFECTIVO");
        test::answers().answerInput(tarjeta).text("TARJETA");
    }
    // Each row's ID is the document key, a hyphen and the payment form's number, so S'1-2 is the
    // TARJETA part of S'1.
    QString Filas() {
        return db().raw().scalar("SELECT IFNULL(GROUP_CONCAT(CONCAT(ID, '|', IdDoc, '|', FormaPago, '|', Valor) ORDER BY ID "
                                 "SEPARATOR ';'), '') FROM documentossal_fp");
    }
    const QString llave = QStringLiteral("S'1");
};

TEST_F(MediosPagoTest, AnotherPaymentFormAsksNothing) {
    // No answers are queued and no rows appear: the split runs only for the whole word, so
    // "multiplex" does not count. The next test passes it in lower case, which does.
    EXPECT_TRUE(RegistrarMediosPago(llave, M("100000"), "CONTADO"));
    EXPECT_TRUE(RegistrarMediosPago(llave, M("100000"), "multiplex"));
    EXPECT_EQ(Filas(), "");
}

TEST_F(MediosPagoTest, PartsWithinTheToleranceAreWrittenAsMoney) {
    // Typed as the user types, with the regional decimal separator.
    Montos("60000", QStringLiteral("39999") + RegionalSettings::current().decimalChar() + "95");
    // 60000 + 39999.95 = 99999.95, which is 0.05 short of the total and inside the tolerance of
    // 0.1, so no message comes up and the parts are stored as typed.
    EXPECT_TRUE(RegistrarMediosPago(llave, M("100000"), "multiple"));
    EXPECT_EQ(Filas(), "S'1-1|S'1|1|60000.0000;S'1-2|S'1|2|39999.9500");
    EXPECT_ALL_ANSWERED();

    // Again: the stored amounts are the defaults; a form given 0 loses its row.
    test::answers().answerInput("100000").text("EFECTIVO");
    test::answers().answerInput("0").text("TARJETA");
    // The 100000 for EFECTIVO covers the total alone. Its row is replaced under the same ID, and
    // S'1-2 disappears because its amount is 0.
    EXPECT_TRUE(RegistrarMediosPago(llave, M("100000"), "MULTIPLE"));
    EXPECT_EQ(Filas(), "S'1-1|S'1|1|100000.0000");
    const auto preguntas = test::answers().asked();
    ASSERT_GE(preguntas.size(), 2);
    // The last question is TARJETA in the second showing. Its default comes from the stored
    // 39999.9500, shown with the regional separator and without the trailing zeros.
    EXPECT_EQ(preguntas[preguntas.size() - 1].defaultText, QStringLiteral("39999") + RegionalSettings::current().decimalChar() + "95");
}

TEST_F(MediosPagoTest, MissingOrExcessAsksAgainUntilCancel) {
    // The first showing adds up to 90000, so 10000 is missing; the second adds up to 110000, so
    // 10000 is in excess. Each message leads to a new showing, and cancelling the third at its
    // first question returns false with nothing written.
    Montos("60000", "30000");
    test::answers().answerMessage(vbOK).text("El valor de este documento es: " + Cur("100000") +
                                             "\r\nLa Sumatoria de los Medios de pago es: " + Cur("90000") +
                                             "\r\n\r\nFaltan: " + Cur("10000"));
    Montos("80000", "30000");
    test::answers().answerMessage(vbOK).textContains("Sobran: " + Cur("10000"));
    test::answers().cancel(Question::Kind::Input).text("EFECTIVO");
    EXPECT_FALSE(RegistrarMediosPago(llave, M("100000"), "MULTIPLE"));
    EXPECT_EQ(Filas(), "");
    // The second showing starts with the amounts typed at the first.
    const auto preguntas = test::answers().asked();
    ASSERT_GE(preguntas.size(), 4);
    // Messages count among the questions asked: 0 and 1 are the first two amounts, 2 is the
    // message, and 3 is EFECTIVO asked again.
    EXPECT_EQ(preguntas[3].defaultText, "60000");
}

TEST_F(MediosPagoTest, AFailingRowTakesTheWholeSplitBack) {
    // An earlier row with the odd value 5 is what the rollback must bring back.
    db().raw().exec("INSERT INTO documentossal_fp (ID, IdDoc, FormaPago, Valor) VALUES ('S''1-1', 'S''1', 1, 5)");
    // The trigger rejects form 2 only, so EFECTIVO is accepted before TARJETA fails. The amounts
    // add up to exactly 100000, which keeps the tolerance check out of the way.
    db().raw().exec("CREATE TRIGGER t_fp_falla BEFORE INSERT ON documentossal_fp FOR EACH ROW "
                    "IF NEW.FormaPago = 2 THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'tarjeta rechazada'; END IF");
    Montos("60000", "40000");
    test::answers().answerMessage(vbOK).textContains("Ocurrió un error mientras intentaba guardar el medio de pago \r\n<< TARJETA >>");
    EXPECT_FALSE(RegistrarMediosPago(llave, M("100000"), "MULTIPLE"));
    // The value 5 shows that replacing the EFECTIVO row was undone too, not just the TARJETA
    // insert left out.
    EXPECT_EQ(Filas(), "S'1-1|S'1|1|5.0000");
    EXPECT_ALL_ANSWERED();
}

TEST_F(MediosPagoTest, UnreadablePaymentFormsAnswerFalse) {
    // Renaming the column makes the query on the payment forms fail. MySQL commits an ALTER TABLE
    // at once, so no rollback would restore the name.
    db().raw().exec("ALTER TABLE formaspago CHANGE PermitirEn PermitirEnX varchar(100) NOT NULL DEFAULT ''");
    test::answers().answerMessage(vbOK).text("Ocurrio un Error abriendo Formas de Pago");
    // The result is held until the column has its name back, so the table is restored before
    // anything is checked.
    const bool r = RegistrarMediosPago(llave, M("100000"), "MULTIPLE");
    db().raw().exec("ALTER TABLE formaspago CHANGE PermitirEnX PermitirEn varchar(100) NOT NULL DEFAULT ''");
    EXPECT_FALSE(r);
}
