// The main window's date members and commands on a starter company, with scripted answers and
// an authorisation check that lets everything through (setting the dialog's values).
#include <QDate>
#include <gtest/gtest.h>

#include "BarraEstado.h"
#include "CompanyDbSuite.h"
#include "ConexionPrg.h"
#include "GeneralPRG.h"
#include "GeneralPRGPermisos.h"
#include "Principal.h"
#include "ScriptedAnswers.h"
#include "SesionPrg.h"
#include "TsrADO.h"
#include "TsrFechaSesion.h"
#include "TsrParametros.h"
#include "VbDate.h"
#include "cAplicacion.h"

using namespace telvar;
using namespace telvar::shell;
using telvar::test::answers;

namespace {

// Session dates are doubles, so expected values go through the same conversion as the program's.
double fecha(int y, int m, int d) { return VbDate::fromQDate(QDate(y, m, d)); }

// The fixture puts a main window, a session date object and a connection in the program's shared
// state, and replaces the authorisation check with a function that fills in the dialog's values
// from nueva and borrar. A command's effect is then read in up to three places: the session, the
// server variables of the program's connection, and the parametros table through the raw
// connection. TearDown takes the check, the date object and the connection back out of the shared
// state before the fixture's members are destroyed.
class FechasPrincipalDb : public telvar::test::CompanyDbSuite<FechasPrincipalDb> {
protected:
    void SetUp() override {
        CompanyDbSuite::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // The starter company's own "FechaProg" row, freed, serves the date commands.
        db().raw().exec("UPDATE parametros SET Valor = NULL WHERE Variable = 'FechaProg'");
        // Deleting before inserting leaves one row with a known value, even after a test that
        // changed it.
        db().raw().exec("DELETE FROM parametros WHERE Variable = 'TDTQ'");
        db().raw().exec("INSERT INTO parametros (Variable, Modulo, Valor, Tipo) VALUES ('TDTQ', 2, 'OS', 'Texto')");
        ed = std::make_unique<dbaccess::TsrADO>();
        ado::ConnectionPtr cn;
        const auto s = telvar::test::serverInfo();
        ASSERT_TRUE(ed->AbrirCN(cn, dbaccess::MYSQL50, s.host, db().name(), s.user, s.password, QString::number(s.port)));
        principal = std::make_unique<Principal>();
        principal->NuevaAplicacion();
        GeneralPRG::RegistrarBarraEstado(principal->Barra());
        SesionPrg& ses = Sesion();
        ses.fmED = ed.get();
        ses.modoDepuracion = false;
        // This is the lower limit for session dates; the first test lowers it to 2600 and then
        // tries a month below that.
        ses.mesInicial = QStringLiteral("2601");
        ses.mesACT = QStringLiteral("2602");
        ses.fechaProg = fecha(2026, 2, 10);
        // With the year as part of the database name, a date change could also alter Anio, which
        // the refusal test checks.
        ConexionPrg().AnioEnNombre = true;
        ConexionPrg().Anio = QStringLiteral("2026");
        fs = std::make_unique<TsrFechaSesion>();
        fs->setED(ed.get());
        fs->setMesINI(QStringLiteral("2601"));
        RegistrarFechaSesion(fs.get());
        nueva = 0;
        // The check returns true and records each code asked for. The parameters are how a date or
        // a clear request gets from the dialog to the command.
        GeneralPRG::InstalarAutorizar([this](const QString& codigo, const QString&, int, const QString&, QString&, QString&,
                                             const QString&, QString&, TsrParametros* prms, ado::RecordsetPtr*) {
            pedidos << codigo;
            // 0 means no new date, leaving the parameter as the command prepared it.
            if (prms && nueva != 0) prms->Item(QStringLiteral("Fecha Nueva")).setValor(Variant::fromDate(nueva));
            if (prms && borrar) prms->Item(QStringLiteral("Borrar Fecha")).setValor(true);
            return true;
        });
    }
    void TearDown() override {
        // The installed function captures this fixture, so it must be removed before the fixture
        // goes away.
        GeneralPRG::InstalarAutorizar({});
        RegistrarFechaSesion(nullptr);
        Sesion().fmED = nullptr;
        // The window is destroyed while the connection and date object are still alive.
        principal.reset();
    }
    // MySQL user variables belong to one connection, so they are read through ed; the raw
    // connection would not see them. CONCAT_WS skips NULL, so an unset variable shortens the text
    // instead of leaving an empty field.
    QString variables() {
        return ed->ObtenerDato(QStringLiteral("SELECT CONCAT_WS('|', @FechaProg, @MesACT, @PDM, @UDM) v"), QString(), QString(),
                               QStringLiteral("v"));
    }
    // A NULL value comes back as the word NULL, which keeps a cleared date distinct from an empty
    // text.
    QString fija() { return db().raw().scalar("SELECT IFNULL(Valor, 'NULL') FROM parametros WHERE Variable = 'FechaProg'"); }

    // Members are destroyed in reverse order, so ed outlives fs, which holds a pointer to it.
    std::unique_ptr<dbaccess::TsrADO> ed;
    std::unique_ptr<Principal> principal;
    std::unique_ptr<TsrFechaSesion> fs;
    QStringList pedidos;
    double nueva = 0;
    bool borrar = false;
};

} // namespace

TEST_F(FechasPrincipalDb, FechaPrgDelMesInicialYSusRechazos) {
    // With no month given, 1 January in the initial month 2601 becomes the last day of that month,
    // 31 January.
    principal->FechaPrg(QString(), fecha(2026, 1, 1));
    EXPECT_EQ(Sesion().fechaProg, fecha(2026, 1, 31));
    EXPECT_EQ(variables(), QStringLiteral("2026/01/31|2601|2026/01/01|2026/01/31"));
    EXPECT_EQ(principal->Barra()->TextoPanel(4), QStringLiteral("Fecha: 31/01/2026"));

    Sesion().mesInicial = QStringLiteral("2600");
    // The same 1 January with month 2600 named stays on the 1st instead of moving to the month's
    // end.
    principal->FechaPrg(QStringLiteral("2600"), fecha(2026, 1, 1));
    EXPECT_EQ(Sesion().mesACT, QStringLiteral("2600"));
    EXPECT_EQ(Sesion().fechaProg, fecha(2026, 1, 1));
    EXPECT_TRUE(variables().startsWith(QStringLiteral("2026/01/01|2600|")));

    // Refused: nothing changes, not even the year of the database name.
    const QString antes = variables();
    answers().answerMessage(vbOK).text(QStringLiteral("Esta intentando establecer una Fecha Inferior al Mes Inicial, Consulte al Administrador de Sistema"));
    // December 2025 lies before the initial month 2600. Had the year been changed ahead of that
    // check, Anio would now read 2025.
    principal->FechaPrg(QString(), fecha(2025, 12, 1));
    EXPECT_EQ(variables(), antes);
    EXPECT_EQ(ConexionPrg().Anio, QStringLiteral("2026"));
    EXPECT_EQ(Sesion().mesACT, QStringLiteral("2600"));
}

TEST_F(FechasPrincipalDb, CambiarFechaFijaEnElServidor) {
    // Without a fixed date: asked, and No writes nothing.
    nueva = fecha(2026, 3, 20);
    answers().answerMessage(vbNo).title(QStringLiteral("Advertencia...")).textContains(QStringLiteral("Esta a punto de Establecer una Fecha fija"));
    principal->EjecutarMenu(QStringLiteral("mnuCambiarFecha"));
    EXPECT_EQ(fija(), QStringLiteral("NULL"));
    // The new date comes out of the authorisation check, so the permission is requested even when
    // the question that follows is answered No.
    EXPECT_EQ(pedidos, QStringList{QStringLiteral("12_010")});

    answers().answerMessage(vbYes);
    principal->EjecutarMenu(QStringLiteral("mnuCambiarFecha"));
    // The table stores day/month/year, while the server variable checked below uses
    // year/month/day.
    EXPECT_EQ(fija(), QStringLiteral("20/03/2026"));
    EXPECT_EQ(fs->MesACT(), QStringLiteral("2603"));
    EXPECT_TRUE(variables().startsWith(QStringLiteral("2026/03/20|2603|")));

    struct Caso {
        double nueva;
        const char* aviso;
    };
    // Each case is measured against the stored 20/03/2026: ten days earlier, the same day, and a
    // later date that fails only for its year.
    const Caso casos[] = {{fecha(2026, 3, 10), "No se permite establecer una Fecha Fija en el Servidor Inferior a la Fecha Actual"},
                          {fecha(2026, 3, 20), "Esta tratando de Establecer la misma Fecha"},
                          {fecha(2027, 1, 2), "Esta tratando de Establecer una fecha de un Año diferente"}};
    for (const Caso& c : casos) {
        nueva = c.nueva;
        answers().answerMessage(vbOK).title(QStringLiteral("Advertencia...")).text(QString::fromUtf8(c.aviso));
        principal->EjecutarMenu(QStringLiteral("mnuCambiarFecha"));
        EXPECT_EQ(fija(), QStringLiteral("20/03/2026"));
    }

    // A date the session refuses (a month the table does not have) is not stored for everybody.
    db().raw().exec("DELETE FROM meses WHERE IdMes = '2604'");
    // 2 April is later than the stored date and in the same year, so it gets past the three
    // refusals above and depends on the deleted month row.
    nueva = fecha(2026, 4, 2);
    principal->EjecutarMenu(QStringLiteral("mnuCambiarFecha"));
    EXPECT_EQ(fija(), QStringLiteral("20/03/2026"));

    // Clearing.
    borrar = true;
    // nueva still holds 2 April here, so the request to clear must win over the new date.
    answers().answerMessage(vbYes).textContains(QStringLiteral("Borrar la Fecha Establecida"));
    principal->EjecutarMenu(QStringLiteral("mnuCambiarFecha"));
    EXPECT_EQ(fija(), QStringLiteral("NULL"));
    // Clearing affects the stored row only; the session stays in March.
    EXPECT_EQ(fs->MesACT(), QStringLiteral("2603"));
}

TEST_F(FechasPrincipalDb, MesDeCierreYOpcion) {
    // Starting from May shows that the command itself moves the session to month 2613, dated 31
    // December of the same year.
    fs->FechaSesion(QString(), fecha(2026, 5, 5));
    principal->EjecutarMenu(QStringLiteral("mnuMesCIERRE"));
    EXPECT_EQ(fs->MesACT(), QStringLiteral("2613"));
    EXPECT_EQ(Sesion().mesACT, QStringLiteral("2613"));
    EXPECT_TRUE(variables().startsWith(QStringLiteral("2026/12/31|2613|")));

    answers().answerInput(QStringLiteral("  fv "));
    principal->EjecutarMenu(QStringLiteral("mnuOpcion"));
    // The stored value is trimmed but keeps its lower case, while the session keeps the text
    // exactly as typed, blanks included.
    EXPECT_EQ(db().raw().scalar("SELECT Valor FROM parametros WHERE Variable = 'TDTQ'"), QStringLiteral("fv"));
    EXPECT_EQ(Sesion().tdtq, QStringLiteral("  fv "));
}
