// The table model on the server's own CREATE TABLE text of the company schema, and a row
// written from it and read back.
#include "CompanyDbSuite.h"
#include "Connection.h"
#include "FilaRecordset.h"
#include "Recordset.h"
#include "SesionPrg.h"
#include "Tablas.h"

using namespace telvar;
using namespace telvar::test;
using namespace telvar::scripts;

namespace {
// Checks the table model against a real server: first that it understands the definition of each
// table in the company schema, then that the INSERT and UPDATE it generates store what was meant.
// The model reads definitions through an ADO connection of its own, while expected values and the
// generated statements go over the raw connection, so the model is not checked against itself.
// Generating a statement writes nothing; the test has to run the text.
class TablasServidorTest : public CompanyDbSuite<TablasServidorTest> {};
}  // namespace

TEST_F(TablasServidorTest, EverySchemaTableParses) {
    auto cn = ado::Connection::create();
    cn->Open(db().connectionString());
    Tablas ts;
    ts.CnADO = LectorDefinicion(*cn);
    // Views are left out, since the model is being tested on tables.
    const auto nombres = db().raw().rows(QStringLiteral("SHOW FULL TABLES WHERE Table_type = 'BASE TABLE'"));
    // Guards the loop: with an empty or half-loaded schema it would pass while checking little or
    // nothing.
    ASSERT_GT(nombres.size(), 50);
    for (const QStringList& fila : nombres) {
        const TablaPtr t = ts.Add(fila[0]);
        ASSERT_TRUE(t) << fila[0].toStdString();
        // Case is ignored because the server may keep table names in another case.
        EXPECT_EQ(t->Nombre().toLower(), fila[0].toLower());
        // The expected number of columns comes from the server's catalogue, so a column the parser
        // skipped would show here.
        const QString columnas = db().raw().scalar(QStringLiteral(
            "SELECT COUNT(*) FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = '%1'").arg(fila[0]));
        EXPECT_EQ(t->CamposBD().Count(), columnas.toInt()) << fila[0].toStdString();
    }
    // An unknown table gives a null pointer, not an exception, so callers must test what Add
    // returns.
    EXPECT_EQ(ts.Add(QStringLiteral("no_existe")), nullptr);

    // The loop has already added this table; asking for it again still gives a usable one.
    const TablaPtr tr = ts.Add(QStringLiteral("transacciones"));
    QString campo;
    // For a key of one column the call returns true and puts the column's name in campo.
    EXPECT_TRUE(tr->Indices().Item(QStringLiteral("PrimaryKey"))->LlaveUnica(campo));
    EXPECT_EQ(campo, "IdTransaccion");
    EXPECT_EQ(tr->Indices().Item(QStringLiteral("TipoNumero"))->Strcampos(), "TipoComprobante,NumeroComp");
    EXPECT_EQ(tr->CamposBD().Item(QStringLiteral("Ok"))->TipoTsr, "LOGICO");
    EXPECT_EQ(tr->CamposBD().Item(QStringLiteral("Fecha"))->TipoTsr, "FECHA");
    ConstrainPtr fk;
    // The related table is found although its name is given in capitals.
    EXPECT_TRUE(ts.Add(QStringLiteral("diario"))->ExisteRelacionCon(QStringLiteral("TRANSACCIONES"), &fk));
    EXPECT_EQ(fk->ForeignKey, "CodTransaccion");
    EXPECT_EQ(fk->OnUPDATE, "CASCADE");
    EXPECT_EQ(fk->OnDELETE, "RESTRICT");
    const TablaPtr ex = ts.Add(QStringLiteral("existencias"));
    EXPECT_EQ(ex->Indices().Item(QStringLiteral("PrimaryKey"))->Strcampos(), "Puesto,Mes,CodProducto");
    EXPECT_EQ(ex->CamposBD().Item(QStringLiteral("EntPAP"))->LargoDecimales, 7);
    EXPECT_TRUE(ex->CamposBD().Item(QStringLiteral("ConteoFisico"))->ValorPred.isNull());
}

TEST_F(TablasServidorTest, RowsWrittenFromTheModelRoundTrip) {
    auto& raw = db().raw();
    // Removes a row 77 left from before, which would make the insert collide.
    raw.exec(QStringLiteral("DELETE FROM tiposcliente WHERE IdTipoCliente = 77"));
    auto cn = ado::Connection::create();
    cn->Open(db().connectionString());
    Tablas ts;
    ts.CnADO = LectorDefinicion(*cn);
    const TablaPtr t = ts.Add(QStringLiteral("tiposcliente"));
    ASSERT_TRUE(t);
    // Nuevo starts a new row, the setters fill it, and Generar must come before Cancelar, which
    // ends the edit.
    ASSERT_TRUE(t->Nuevo());
    t->CamposBD().Item(QStringLiteral("IdTipoCliente"))->setValorNew(Variant(77));
    // Both the quote and the backslash are special inside a MySQL literal, so each has to be
    // escaped to come back unchanged.
    t->CamposBD().Item(QStringLiteral("TipoCliente"))->setValorNew(Variant(QStringLiteral("D'Angelo \\ mayorista")));
    // An explicit null has to be stored as NULL, not as an empty text.
    t->CamposBD().Item(QStringLiteral("Formula"))->setValorNew(Variant::null());
    const QString insert = t->Generar();
    t->Cancelar();
    raw.exec(insert);
    EXPECT_EQ(raw.scalar(QStringLiteral("SELECT TipoCliente FROM tiposcliente WHERE IdTipoCliente = 77")),
              QString::fromUtf8("D'Angelo \\ mayorista"));
    EXPECT_TRUE(raw.scalar(QStringLiteral("SELECT Formula FROM tiposcliente WHERE IdTipoCliente = 77")).isNull());

    // Edit from the row as read: back from NULL, a changed number.
    ado::RecordsetPtr rs = cn->Execute(QStringLiteral("SELECT * FROM tiposcliente WHERE IdTipoCliente = 77"));
    ASSERT_TRUE(rs && !rs->isEOF());
    // Works on the recordset's current row, hence the check for end of file before it; rs must
    // stay alive while fila is in use.
    FilaRecordset fila(*rs);
    ASSERT_TRUE(t->Editar(fila));
    t->CamposBD().Item(QStringLiteral("Formula"))->setValorNew(Variant(QStringLiteral("x*2")));
    // The number is given as text with a decimal comma and must be stored as 12.50.
    t->CamposBD().Item(QStringLiteral("Porcentaje"))->setValorNew(Variant(QStringLiteral("12,5")));
    const QString update = t->Generar();
    t->Cancelar(&fila);
    raw.exec(update);
    EXPECT_EQ(raw.rows(QStringLiteral("SELECT Formula, Porcentaje FROM tiposcliente WHERE IdTipoCliente = 77")),
              QList<QStringList>({{"x*2", "12.50"}}));
}
