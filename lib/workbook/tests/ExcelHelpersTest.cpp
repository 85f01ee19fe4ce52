/*
 * Exercises the m_Excel helpers against a real workbook file that the fixture writes anew for each
 * test. The tests check both the returned flag and the RangoHoja or Worksheet filled in through
 * reference arguments. Where a helper is expected to show a message, the reply is queued through
 * answers() before the call. Debug mode is set through a static call, so the test that turns it on
 * also turns it off again.
 */
#include "ExcelHelpers.h"

#include "ScriptedAnswers.h"
#include "VbError.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace telvar;
using namespace telvar::xl;
using telvar::test::answers;

namespace {

class ExcelHelpers : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The file lives in a temporary folder that QTemporaryDir removes with the fixture, so
        // edits made by one test do not reach the next.
        path_ = dir_.path() + QStringLiteral("/costeo.xlsx");
        Application app;
        Workbook wb = app.workbooks().add();
        wb.worksheets().item(1).setName(QStringLiteral("Resumen"));
        Worksheet costeo = wb.worksheets().item(2);
        costeo.setName(QStringLiteral("Costeo"));
        // B3 and F10 are opposite corners of the used range: rows 3 to 10 and columns 2 to 6,
        // which the tests expect as {3, 10, 2, 6}.
        costeo.range(QStringLiteral("B3")).setValue(QStringLiteral("DESCRIPCION"));
        costeo.range(QStringLiteral("F10")).setValue(1.0);
        wb.saveAs(path_);
    }

    QByteArray bytes() const
    {
        QFile f(path_);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }

    QTemporaryDir dir_;
    QString path_;
};

bool same(const RangoHoja& a, const RangoHoja& b)
{
    return a.FilaIni == b.FilaIni && a.FilaFin == b.FilaFin && a.ColIni == b.ColIni && a.ColFin == b.ColFin;
}

} // namespace

TEST_F(ExcelHelpers, LeerLibroReadsTheUsedRangeAndNeverChangesTheFile)
{
    const QByteArray before = bytes();
    RangoHoja r;
    EXPECT_TRUE(m_Excel::LeerLibro(path_, r, Variant(QStringLiteral("COSTEO"))));
    EXPECT_TRUE(same(r, RangoHoja{3, 10, 2, 6}));

    // The sevens are a marker no real result here would give, showing that a failed lookup leaves
    // the caller's range as it was.
    RangoHoja untouched{7, 7, 7, 7};
    EXPECT_FALSE(m_Excel::LeerLibro(path_, untouched, Variant(QStringLiteral("SaldosIN"))));   // no message
    EXPECT_TRUE(same(untouched, RangoHoja{7, 7, 7, 7}));
    EXPECT_EQ(bytes(), before);

    answers().answerMessage(vbOK).textContains(" Número de Error: 1004\r\nDescripción: No se encuentra");
    EXPECT_FALSE(m_Excel::LeerLibro(dir_.path() + QStringLiteral("/falta.xlsx"), r, Variant(QStringLiteral("Costeo"))));
}

TEST_F(ExcelHelpers, ObtenerHojaExisteHojaAndRangoUsado)
{
    Application app;
    Workbook libro = app.workbooks().open(path_);
    Worksheet hoja;
    EXPECT_TRUE(m_Excel::ExisteHoja(libro, QStringLiteral("resumen"), hoja));
    EXPECT_EQ(hoja.name(), QStringLiteral("Resumen"));
    EXPECT_FALSE(m_Excel::ExisteHoja(libro, QStringLiteral("Datos"), hoja));

    RangoHoja r;
    EXPECT_TRUE(m_Excel::ObtenerHoja(libro, hoja, QStringLiteral("costeo"), r));
    EXPECT_EQ(hoja.name(), QStringLiteral("Costeo"));
    EXPECT_TRUE(same(r, RangoHoja{3, 10, 2, 6}));

    answers().answerMessage(vbOK).text("No existe una hoja llamada [datos]");
    EXPECT_FALSE(m_Excel::ObtenerHoja(libro, hoja, QStringLiteral("datos"), r));
    answers().answerMessage(vbOK).text("No hay un libro abierto");
    EXPECT_FALSE(m_Excel::ObtenerHoja(Workbook(), hoja, QStringLiteral("datos"), r));
    answers().answerMessage(vbOK).text("No se ha especificado una Hoja Valida");
    EXPECT_FALSE(m_Excel::RangoUsado(Worksheet(), r));

    // A used range far down the sheet is read whole.
    Worksheet costeo = libro.worksheets().item(QStringLiteral("Costeo"));
    // Without this, B3 and F10 would stretch the range to {3, 40000, 2, 6}. Row 40000 also lies
    // beyond 32767, the largest signed 16-bit number.
    costeo.rows().del();
    costeo.cells(40000, 3).setValue(1.0);
    EXPECT_TRUE(m_Excel::RangoUsado(costeo, r));
    EXPECT_TRUE(same(r, RangoHoja{40000, 40000, 3, 3}));
}

TEST_F(ExcelHelpers, FinalizarLibroSavesInPlaceAndReportsFailureByItsResult)
{
    {
        // The inner scope destroys this Application, closing its workbooks without saving, so the
        // value read afterwards can only come from what FinalizarLibro wrote to disk.
        Application app;
        Workbook libro = app.workbooks().open(path_);
        libro.worksheets().item(1).cells(1, 2).setValue(QStringLiteral("SALIDA-9"));
        EXPECT_TRUE(m_Excel::FinalizarLibro(libro));
        Workbook nuevo = app.workbooks().add();   // never saved: no file to write to
        EXPECT_FALSE(m_Excel::FinalizarLibro(nuevo));
    }
    Application app;
    EXPECT_EQ(app.workbooks().open(path_).worksheets().item(1).cells(1, 2).value(), Variant(QStringLiteral("SALIDA-9")));
}

TEST_F(ExcelHelpers, DebugModeLetsErrorsReachTheCaller)
{
    m_Excel::setModoDepuracion(true);
    RangoHoja r;
    EXPECT_THROW(m_Excel::LeerLibro(dir_.path() + QStringLiteral("/falta.xlsx"), r, Variant(QStringLiteral("x"))), VbError);
    // EXPECT_THROW does not end the test on failure, so this reset still runs and later tests get
    // messages instead of exceptions.
    m_Excel::setModoDepuracion(false);
}
