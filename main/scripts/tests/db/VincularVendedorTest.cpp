// Linking a third party as salesperson on the company schema: the code, short name,
// workstation and multi-workstation flag come from the parameter dialog.
#include "BarraEstado.h"
#include "BD_ADO.h"
#include "CompanyDbSuite.h"
#include "GeneralPRG.h"
#include "ScriptedAnswers.h"
#include "SesionPrg.h"
#include "TsrADO.h"
#include "TsrParametros.h"

using namespace telvar;
using namespace telvar::test;
using namespace telvar::scripts;

namespace {

// Links a third party as salesperson with a scripted answer in place of the parameter dialog, then
// checks the row written and the message given. A test fills respuesta_ and calls VincularTercero;
// the callback installed in the session records what it was asked and hands those values back.
// Messages go to a box that needs a queued answer or, in quiet mode, to the status bar. Session,
// status bar and callback are global and point into the fixture, so they are set before each test
// and cleared after it.
struct Respuesta {
    bool acepta = true;
    QString codigo, nombre;
    Variant puesto, multipuesto;
};

class VincularVendedorTest : public CompanyDbSuite<VincularVendedorTest> {
protected:
    void SetUp() override {
        CompanyDbSuite::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        cn_ = ado::Connection::create();
        cn_->Open(db().connectionString());
        Sesion() = SesionPrg{};
        // The connection object shares cn_, the connection the tests also pass as an argument,
        // instead of opening another.
        ed_.setCN(cn_);
        Sesion().fmED = &ed_;
        Sesion().puesto = 2;
        GeneralPRG::RegistrarBarraEstado(&barra_);
        // Counts the question and notes the parameters before it answers, so that a cancelled
        // dialog is recorded too. Parameters are numbered from 1.
        Sesion().dialogoParametros = [this](TsrParametros& p) {
            ++preguntas_;
            nombres_.clear();
            for (int i = 1; i <= p.Count(); ++i) nombres_ << p.Item(i).Nombre();
            puestoPred_ = p.Item(QStringLiteral("Puesto")).ValorPred();
            // False is what the dialog returns when the user cancels; no value is set then.
            if (!respuesta_.acepta) return false;
            p.Item(QStringLiteral("CodigoVendedor")).setValor(Variant(respuesta_.codigo));
            p.Item(QStringLiteral("NombreCorto")).setValor(Variant(respuesta_.nombre));
            // An empty answer leaves the parameter alone, so that its default is what gets stored.
            if (!respuesta_.puesto.isEmpty()) p.Item(QStringLiteral("Puesto")).setValor(respuesta_.puesto);
            if (!respuesta_.multipuesto.isEmpty()) p.Item(QStringLiteral("Multipuesto")).setValor(respuesta_.multipuesto);
            return true;
        };
        db().raw().exec(QStringLiteral("DELETE FROM vendedores WHERE IdVendedor LIKE 'NIT%'"));
        // The doubled quote stores the key NIT'6, used to check that keys with a quote are
        // handled.
        db().raw().exec(QStringLiteral("INSERT IGNORE INTO terceros (IdTercero, Nombre) VALUES ('NIT5', 'Cinco'), "
                                       "('NIT''6', 'Seis')"));
    }
    void TearDown() override {
        // Takes the pointer to barra_ away before the fixture destroys it; resetting the session
        // does the same for ed_ and the callback.
        GeneralPRG::RegistrarBarraEstado(nullptr);
        Sesion() = SesionPrg{};
    }
    QString UltimoMensajeEstado() const { return barra_.TextoPanel(1); }
    dbaccess::TsrADO ed_;
    BarraEstado barra_;

    // The row as one text with bars between the values. CONCAT_WS skips nulls without leaving a
    // bar, so a null column would shorten the text. The quotes in the key are doubled for the
    // literal.
    QString fila(const QString& id) {
        return db().raw().scalar(QStringLiteral("SELECT CONCAT_WS('|', Codigo, Nombre, Puesto, Multipuesto) FROM "
                                                "vendedores WHERE IdVendedor = '") +
                                 QString(id).replace(u'\'', QStringLiteral("''")) + u'\'');
    }

    ado::ConnectionPtr cn_;
    Respuesta respuesta_;
    // Counts over the whole test, not per call.
    int preguntas_ = 0;
    QStringList nombres_;
    Variant puestoPred_;
};

}  // namespace

TEST_F(VincularVendedorTest, ExistingSalespersonReportsItsCode) {
    // One answer for two calls: the first shows a message box, while the second, quiet, puts the
    // same text in the status bar.
    answers().answerMessage(vbOK).text("Este tercero ya tiene rol de Vendedor [V01]");
    BD_ADO::VincularTercero(5, QStringLiteral("1000000005"), cn_, false);
    BD_ADO::VincularTercero(5, QStringLiteral("1000000005"), cn_, true);
    EXPECT_EQ(UltimoMensajeEstado(), "Este tercero ya tiene rol de Vendedor [V01]");
    // The existing role is found before the dialog would open.
    EXPECT_EQ(preguntas_, 0);
}

TEST_F(VincularVendedorTest, NewSalespersonIsInsertedFromTheDialog) {
    // The code has a quote, which must reach the table unchanged; 3 and -1 replace the defaults
    // for workstation and multi-workstation.
    respuesta_ = {true, QStringLiteral("V'05"), QStringLiteral("Cinco"), Variant(3), Variant(-1)};
    answers().answerMessage(vbOK).text("NIT5: Se ha vinculado correctamente a [vendedores] ");
    BD_ADO::VincularTercero(5, QStringLiteral("NIT5"), cn_, false);
    EXPECT_EQ(nombres_, (QStringList{"CodigoVendedor", "NombreCorto", "Puesto", "Multipuesto"}));
    EXPECT_EQ(puestoPred_.toText(), "2");  // the session's workstation
    EXPECT_EQ(fila(QStringLiteral("NIT5")), "V'05|Cinco|3|-1");

    // Linked now: the code is reported, nothing is asked again.
    answers().answerMessage(vbOK).text("Este tercero ya tiene rol de Vendedor [V'05]");
    BD_ADO::VincularTercero(5, QStringLiteral("NIT5"), cn_, false);
    // Still the one question from the first link.
    EXPECT_EQ(preguntas_, 1);

    // Quiet, with the defaults kept and a quote in the key.
    respuesta_ = {true, QStringLiteral("V06"), QStringLiteral("Seis"), Variant(), Variant()};
    BD_ADO::VincularTercero(5, QStringLiteral("NIT'6"), cn_, true);
    // Both unanswered parameters took their defaults: the session's workstation 2, and 0 for
    // multi-workstation.
    EXPECT_EQ(fila(QStringLiteral("NIT'6")), "V06|Seis|2|0");
}

TEST_F(VincularVendedorTest, CancelOrMissingValuesWriteNothing) {
    struct Caso {
        Respuesta respuesta;
        const char* mensaje;  // nullptr: none
    };
    // A cancel ends in silence, while a missing code or short name gives its own message. Two
    // blanks count as no code.
    const Caso casos[] = {
        {{false, {}, {}, {}, {}}, nullptr},
        {{true, QStringLiteral("  "), QStringLiteral("Cinco"), {}, {}}, "Es necesario suministrar un código para el Vendedor"},
        {{true, QStringLiteral("V05"), QString(), {}, {}}, "Es necesario suministrar un <Nombre Corto> para el Vendedor"},
    };
    for (const Caso& c : casos) {
        respuesta_ = c.respuesta;
        if (c.mensaje) answers().answerMessage(vbOK).text(c.mensaje);
        BD_ADO::VincularTercero(5, QStringLiteral("NIT5"), cn_, false);
        // Checked inside the loop, so that a message that never appeared is charged to its own
        // case.
        EXPECT_ALL_ANSWERED();
        EXPECT_EQ(db().raw().scalar("SELECT COUNT(*) FROM vendedores WHERE IdVendedor = 'NIT5'"), "0");
    }
}
