// Report data from the caller's recordsets: key filter, the caller's own filter, the
// definition's filter and the stops with their messages.
#include "AdoEnums.h"
#include "Fields.h"
#include "ScriptedAnswers.h"
#include "TsrImpresora.h"

using namespace telvar;
using namespace telvar::ado;
using namespace telvar::reports;

namespace {

reportctl::rptSourceDat Origen(const QString& query, const QString& actual, const QString& consulta,
                               const QString& ordenar = {}) {
    reportctl::rptSourceDat od;
    od.QUERY = query;
    od.CampoCurrent = actual;
    od.CampoQuery = consulta;
    od.Ordenar = ordenar;
    return od;
}

// Four rows with Valor 1 to 4 in insertion order. Rows 1 and 3 share both IdDoc and Nit, so a
// filter on either value must return exactly those two, and the quote and backslash in the values
// break any filter that doesn't escape them. The cursor is left on row 1.
RecordsetPtr Documentos() {
    auto rs = Recordset::create();
    rs->Fields().Append(QStringLiteral("IdDoc"), adVarChar, 20);
    rs->Fields().Append(QStringLiteral("Nit"), adVarChar, 20);
    rs->Fields().Append(QStringLiteral("Valor"), adInteger);
    rs->setLockType(adLockOptimistic);
    rs->Open();
    const char* ids[] = {"O'R\\1", "B2", "O'R\\1", "C3"};
    const char* nits[] = {"90'0", "800", "90'0", "700"};
    for (int i = 0; i < 4; ++i)
        rs->AddNew({QStringLiteral("IdDoc"), QStringLiteral("Nit"), QStringLiteral("Valor")},
                   {Variant(QString::fromUtf8(ids[i])), Variant(QString::fromUtf8(nits[i])), Variant(i + 1)});
    rs->MoveFirst();
    return rs;
}

// Reads from the first visible row to EOF, so the list reflects the active filter and sort, and
// the cursor ends past the last row.
QList<int> Valores(const RecordsetPtr& rs) {
    QList<int> v;
    for (rs->MoveFirst(); !rs->isEOF(); rs->MoveNext()) v.append(int(rs->Fields()["Valor"].Value().cLng()));
    return v;
}

}  // namespace

TEST(OrigenDatos, CallerRecordsetUnderTheKeyFilter) {
    TsrImpresora imp;
    auto rs1 = Documentos();
    auto od = Origen(QStringLiteral("rs1"), QStringLiteral("IdDoc"), QStringLiteral("IdDoc"), QStringLiteral("Valor DESC"));
    ASSERT_TRUE(imp.AbrirOrigen(od, rs1, nullptr));
    EXPECT_EQ(Valores(imp.RsDatos), (QList<int>{3, 1}));  // the first row's key, quotes and all
    EXPECT_EQ(rs1->AbsolutePosition(), 1);                // the caller's recordset is left alone
    // The lookup ignores case and surrounding blanks and counts from zero: IdDoc is 0, Nit is 1.
    // Empty and unknown names both give -1.
    EXPECT_EQ(imp.IndiceGrupo(QStringLiteral(" nit ")), 1);
    EXPECT_EQ(imp.IndiceGrupo(QString()), -1);
    EXPECT_EQ(imp.IndiceGrupo(QStringLiteral("Falta")), -1);

    // The caller's own filter wins over the key.
    rs1->setFilter(QStringLiteral("Valor > 2"));
    // The filter leaves Valor 3 and 4, which have different IdDoc values, so getting both back
    // shows that no key was applied; the descending sort puts 4 first.
    ASSERT_TRUE(imp.AbrirOrigen(od, rs1, nullptr));
    EXPECT_EQ(Valores(imp.RsDatos), (QList<int>{4, 3}));

    // RS2 as the source, keyed by RS2's own first row.
    auto rs2 = Documentos();
    // Parks the cursor on C3. A key taken from the current row would give only Valor 4, while the
    // first row's key gives 1 and 3.
    rs2->MoveLast();
    // A fresh recordset is needed because rs1 still carries its Valor filter.
    auto sinFiltro = Documentos();
    od.QUERY = QStringLiteral("RS2");
    od.Ordenar.clear();
    ASSERT_TRUE(imp.AbrirOrigen(od, sinFiltro, rs2));
    EXPECT_EQ(Valores(imp.RsDatos), (QList<int>{1, 3}));

    // The definition's filter, its value taken from RS1 as one literal.
    ASSERT_TRUE(imp.AplicarFiltro(QStringLiteral("Nit = @Nit"), sinFiltro));
    EXPECT_EQ(Valores(imp.RsDatos), (QList<int>{1, 3}));
    // The reply is queued before the call that raises the message. No row has Valor 9, so the
    // filter leaves nothing to print.
    test::answers().answerMessage(vbOK).text(QStringLiteral("No hay registros para mostrar"));
    EXPECT_FALSE(imp.AplicarFiltro(QStringLiteral("Valor = 9"), sinFiltro));
}

TEST(OrigenDatos, StopsWithTheirMessages) {
    TsrImpresora imp;
    auto rs = Documentos();
    struct {
        reportctl::rptSourceDat od;
        // False passes a null RS1; RS2 is supplied in every case, so the first case fails even
        // though its named source exists.
        bool rs1;
        const char* mensaje;
    } casos[] = {
        {Origen(QStringLiteral("RS2"), QStringLiteral("IdDoc"), QStringLiteral("IdDoc")), false,
         "Hay un Error con el DataSet del Reporte"},
        {Origen(QString(), QStringLiteral("IdDoc"), QStringLiteral("IdDoc")), false,
         "Este reporte requiere un DataSet Activo"},
        {Origen(QStringLiteral("RS1"), QStringLiteral("IdDoc"), QStringLiteral("IdDoc = 1 OR 1")), true,
         "Hay un Error con el DataSet del Reporte"},
        {Origen(QStringLiteral("RS1"), QStringLiteral("IdDoc"), QStringLiteral("Valor")), true,
         "No hay registros para mostrar"},
    };
    for (const auto& c : casos) {
        test::answers().answerMessage(vbOK).text(QString::fromUtf8(c.mensaje));
        EXPECT_FALSE(imp.AbrirOrigen(c.od, c.rs1 ? rs : nullptr, rs)) << c.mensaje;
        // Checked inside the loop so that an unused reply fails its own case instead of answering
        // the next one.
        EXPECT_ALL_ANSWERED();
    }
}
