// Date review of listed exit documents: the date of the sales tickets around them when both agree,
// then the document posted again.
#include "HerramientasSuite.h"

#include "RevisarFechas.h"
#include "VbDate.h"

using namespace telvar;
using namespace telvar::tools;
using telvar::test::answers;

// Checks that a document listed in docsalfechaerrada takes the date of the TV tickets before and
// after it in Orden when the two agree, and is then posted again. Salida writes a document and
// Listar copies it to the list, so for a given id Salida has to run first. mnuRevFechas_Click does
// the review, and Fechas shows documents and list together, since both have to end with the same
// date.
class RevisarFechasTest : public fixtures::HerramientasSuite<RevisarFechasTest> {
protected:
    void SetUp() override {
        HerramientasSuite::SetUp();
        if (IsSkipped() || HasFailure()) return;
        Vaciar({"diario", "transacciones", "itemssalidas", "documentossalida"});
        auto& r = raw();
        // The list is prepared outside the program.
        r.exec("CREATE TABLE IF NOT EXISTS docsalfechaerrada (Orden int NULL, TipoDocumento varchar(2), NumeroDoc varchar(20), "
               "IdDocSal varchar(15), Fecha date)");
        r.exec("DELETE FROM docsalfechaerrada");
        // The session spans the year 2026, which leaves T1 of 2025-12-31 outside it.
        Sesion().pda = VbDate::dateSerial(2026, 1, 1);
        Sesion().uda = VbDate::dateSerial(2026, 12, 31);
    }
    void Salida(const char* id, const char* tipo, int orden, const char* fecha, int total = 0) {
        // The first arg call fills %1 to %3 together; the next two fill the lowest number left,
        // orden into %4 and then total into %5, so their order matters. Mes is cut from the date:
        // 2026-03-03 gives 26 and 03, hence 2603.
        raw().exec(QStringLiteral("INSERT INTO documentossalida (IdDocSal, TipoDocumento, NumeroDoc, Fecha, Mes, Puesto, Orden, "
                                  "CodTercero, FormaPago, SubTotal, TotalDoc) VALUES ('%1', '%2', '%1', '%3', "
                                  "CONCAT(SUBSTR('%3', 3, 2), SUBSTR('%3', 6, 2)), 1, %4, '222222222222', 1, %5, %5)")
                       .arg(QLatin1String(id), QLatin1String(tipo), QLatin1String(fecha))
                       .arg(orden)
                       .arg(total));
    }
    void Listar(const char* id, const char* orden) {
        raw().exec(QStringLiteral("INSERT INTO docsalfechaerrada (Orden, TipoDocumento, NumeroDoc, IdDocSal, Fecha) "
                                  "SELECT %2, TipoDocumento, NumeroDoc, IdDocSal, Fecha FROM documentossalida WHERE IdDocSal = '%1'")
                       .arg(QLatin1String(id), QLatin1String(orden)));
    }
    QString Fechas() {
        // CONCAT_WS leaves out a half that is NULL, so an empty list or no documents adds no stray
        // space to the text compared.
        return q("SELECT CONCAT_WS(' ', (SELECT GROUP_CONCAT(IdDocSal, '=', Fecha ORDER BY Orden) FROM documentossalida "
                 "WHERE TipoDocumento <> 'TV'), (SELECT GROUP_CONCAT(IdDocSal, '=', Fecha ORDER BY Orden) FROM docsalfechaerrada))");
    }
};

TEST_F(RevisarFechasTest, AListedDocumentTakesTheDateItsNeighbourTicketsShareAndIsPostedAgain) {
    Salida("T1", "TV", 1, "2025-12-31");  // last year: never a neighbour
    Salida("T2", "TV", 3, "2026-03-03");
    Salida("F1", "FV", 4, "2026-05-09", 1000);
    Salida("T3", "TV", 5, "2026-03-03");
    Salida("F2", "FV", 6, "2026-03-01");
    Salida("T4", "TV", 7, "2026-03-04");
    // Inserted last but second by Orden: the rows run T1, F3, T2, F1, T3, F2, T4, and Orden
    // decides who the neighbours are.
    Salida("F3", "FV", 2, "2026-06-01");
    Listar("F1", "4");
    Listar("F2", "6");
    Listar("F3", "2");
    answers().answerMessage(vbOK).text(QStringLiteral("No se puedo obtener La fecha Anterior"));
    RevisarFechas(*ed).mnuRevFechas_Click();
    // F1 lies between two tickets of 3 March; F2 between 3 and 4 March stays; the ticket before
    // F3 is of last year: told, and F3 kept.
    EXPECT_EQ(Fechas(), "F3=2026-06-01,F1=2026-03-03,F2=2026-03-01 F3=2026-06-01,F1=2026-03-03,F2=2026-03-01");
    EXPECT_EQ(q("SELECT COUNT(*) FROM transacciones WHERE Documento = 'F1'"), "1");
}

TEST_F(RevisarFechasTest, AnApprovedVoucherKeepsItsPostingAndTheRepairedDateIsKept) {
    Salida("T2", "TV", 3, "2026-03-03");
    Salida("F1", "FV", 4, "2026-05-09", 1000);
    Salida("T3", "TV", 5, "2026-03-03");
    auto rs = ed->OpenRS(QStringLiteral("SELECT IdDocSal FROM documentossalida WHERE IdDocSal = 'F1'"));
    ASSERT_TRUE(rs);
    rs->MoveFirst();
    // Posts F1 while it still has its old date, so that there is a posting to approve before the
    // review runs. The record set has to stand on the row first.
    RevisarFechas::ContabDocum(*ed, rs, QStringLiteral("salidas"));
    ASSERT_EQ(q("SELECT COUNT(*) FROM transacciones WHERE Documento = 'F1'"), "1");
    raw().exec("UPDATE transacciones SET Aprobado = -1 WHERE Documento = 'F1'");
    Listar("F1", "4");
    answers()
        .answerMessage(vbNo)
        .text(QStringLiteral("Este documento ya esta Aprobado. No se puede reprocesar su Contabilizacion"))
        .title(QStringLiteral("Documento Aprobado"));
    RevisarFechas(*ed).mnuRevFechas_Click();
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(Fechas(), "F1=2026-03-03 F1=2026-03-03");
    // The document moved to 3 March but its approved posting stays at 9 May, so the two differ
    // from here on.
    EXPECT_EQ(q("SELECT Fecha FROM transacciones WHERE Documento = 'F1'"), "2026-05-09");
}
