// The helpers that read and write rows: one value by key, the customer type of a record, and
// linking a third party to a role.
#include "BarraEstado.h"
#include "BD_ADO.h"
#include "CompanyDbSuite.h"
#include "GeneralPRG.h"
#include "ScriptedAnswers.h"
#include "SesionPrg.h"
#include "TsrADO.h"

using namespace telvar;
using namespace telvar::test;
using namespace telvar::scripts;

namespace {

// Checks BuscarValor, TipoCliente and VincularTercero over cn_, which they get through the
// session's fmED or as an argument. Rows are prepared and verified over the separate raw
// connection. Message boxes are answered in advance through answers(), while quiet notices are
// read from panel 1 of the status bar.
class BD_ADOConsultasTest : public CompanyDbSuite<BD_ADOConsultasTest> {
protected:
    void SetUp() override {
        CompanyDbSuite::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        cn_ = ado::Connection::create();
        cn_->Open(db().connectionString());
        // The reset comes before fmED is set, or it would erase it.
        Sesion() = SesionPrg{};
        ed_.setCN(cn_);
        Sesion().fmED = &ed_;
        GeneralPRG::RegistrarBarraEstado(&barra_);
        db().raw().exec(QStringLiteral("DELETE FROM clientes WHERE IdCliente LIKE 'NIT%'"));
        db().raw().exec(QStringLiteral("DELETE FROM proveedores WHERE IdProveedor LIKE 'NIT%'"));
        db().raw().exec(QStringLiteral("INSERT IGNORE INTO terceros (IdTercero, Nombre) VALUES ('NIT1', 'Uno'), ('NIT2', 'Dos'), "
                                       "('NIT''3', 'Tres')"));
    }
    // The session and the status bar registration point at members of this fixture, so both are
    // cleared before those members are destroyed.
    void TearDown() override {
        GeneralPRG::RegistrarBarraEstado(nullptr);
        Sesion() = SesionPrg{};
    }
    QString UltimoMensajeEstado() const { return barra_.TextoPanel(1); }
    ado::ConnectionPtr cn_;
    dbaccess::TsrADO ed_;
    BarraEstado barra_;
};

}  // namespace

TEST_F(BD_ADOConsultasTest, OneValueByKey) {
    EXPECT_EQ(BD_ADO::BuscarValor("comprobantes", "IdComprobante", "FV", "ManejaResoluciones", "'", Variant(0)), "-1");
    // The default stands in for a missing row; when none is given the result is the text Error.
    EXPECT_EQ(BD_ADO::BuscarValor("comprobantes", "IdComprobante", "ZZ", "ManejaResoluciones", "'", Variant(0)), "0");
    EXPECT_EQ(BD_ADO::BuscarValor("comprobantes", "IdComprobante", "ZZ", "ManejaResoluciones"), "Error");
    // The apostrophe in the key has to be escaped by the helper, or it would end the SQL string
    // early.
    EXPECT_EQ(BD_ADO::BuscarValor("terceros", "IdTercero", "NIT'3", "Nombre", "'", Variant(QString())), "Tres");
    db().raw().exec(QStringLiteral("UPDATE terceros SET CodMunicipio = NULL WHERE IdTercero = 'NIT1'"));
    // A NULL in a row that exists gives an empty text, not the default x.
    EXPECT_EQ(BD_ADO::BuscarValor("terceros", "IdTercero", "NIT1", "CodMunicipio", "'", Variant(QStringLiteral("x"))), "");
    answers().answerMessage(vbOK).text(
        "Ocurrio un error inesperado, es posible que halla perdido conexion con el Servidor");
    // A failed query shows the message and returns an empty text; the default 0 is not used here
    // either.
    EXPECT_EQ(BD_ADO::BuscarValor("no_existe", "a", "b", "c", "'", Variant(0)), "");
    ado::ConnectionPtr dada;
    BD_ADO::BuscarValor("comprobantes", "IdComprobante", "FV", "ManejaResoluciones", "'", Variant(0), &dada);
    EXPECT_EQ(dada, cn_);  // the session connection is handed back
}

TEST_F(BD_ADOConsultasTest, CustomerTypeAndRoles) {
    // Both an empty row and a third party who is not yet a customer give type 1.
    EXPECT_EQ(BD_ADO::TipoCliente(FilaMapa()), 1);
    EXPECT_EQ(BD_ADO::TipoCliente(FilaMapa().Poner("CodTercero", Variant(QStringLiteral("NIT1")))), 1);

    BD_ADO::VincularTercero(3, QStringLiteral("NIT1"), cn_, false);  // no such role: nothing
    answers().answerMessage(vbOK).text("El Campo IdTercero no debe estar en blanco");
    // A blank key is reported in a message box even in quiet mode.
    BD_ADO::VincularTercero(1, QString(), cn_, true);

    answers().answerMessage(vbOK).text("NIT1: Se ha vinculado correctamente a [clientes] ");
    BD_ADO::VincularTercero(1, QStringLiteral("NIT1"), cn_, false);
    BD_ADO::VincularTercero(1, QStringLiteral("NIT1"), cn_, true);  // quiet: the status line only
    EXPECT_EQ(UltimoMensajeEstado(), "Este tercero ya tiene rol de Cliente");
    answers().answerMessage(vbOK).text("Este tercero ya tiene rol de Cliente");
    // With a null connection the existing link is still found.
    BD_ADO::VincularTercero(1, QStringLiteral("NIT1"), nullptr, false);
    BD_ADO::VincularTercero(2, QStringLiteral("NIT'3"), cn_, true);
    EXPECT_EQ(db().raw().scalar("SELECT COUNT(*) FROM proveedores WHERE IdProveedor = 'NIT''3'"), "1");
    answers().answerMessage(vbOK).textContains("No se pudo Vincular a proveedores");
    BD_ADO::VincularTercero(2, QStringLiteral("NIT9"), cn_, false);  // no such third party

    db().raw().exec(QStringLiteral("UPDATE clientes SET TipoCliente = 3 WHERE IdCliente = 'NIT1'"));
    EXPECT_EQ(BD_ADO::TipoCliente(FilaMapa().Poner("CodTercero", Variant(QStringLiteral("NIT1")))), 3);
    // A stored type of 0 is read as 1, the same as having no customer record.
    db().raw().exec(QStringLiteral("UPDATE clientes SET TipoCliente = 0 WHERE IdCliente = 'NIT1'"));
    EXPECT_EQ(BD_ADO::TipoCliente(FilaMapa().Poner("CodTercero", Variant(QStringLiteral("NIT1")))), 1);
}
