// The session date on a starter company: accepted changes publish their values as server
// variables on the same connection; refusals change neither the object nor the variables.
#include <QDate>
#include <gtest/gtest.h>

#include "CompanyDbSuite.h"
#include "OpenTsrADO.h"
#include "SesionPrg.h"
#include "TsrADO.h"
#include "TsrFechaSesion.h"
#include "VbDate.h"

using namespace telvar;
using telvar::shell::TsrFechaSesion;

namespace {

// Drives TsrFechaSesion with dates given as VbDate numbers and compares three views of each
// change: the object's values, the server variables read on the same connection, and the signals
// sent. The fixture hands over the connection and the initial month before a test asks for a date,
// and records the signals in an Eventos. An accepted change must show in all three views, a
// refused one only in the question and the error. The last test needs no database and checks the
// month arithmetic alone.
double fecha(int y, int m, int d) { return VbDate::fromQDate(QDate(y, m, d)); }

// What the object's signals delivered, in order of arrival; cancelar is the one input, the answer
// given to the question before a change.
struct Eventos {
    QStringList antes;     // "YYYY|MES|MensajeErr"
    QStringList errores;
    QList<double> cambios;
    bool cancelar = false;
};

class FechaSesionDb : public telvar::test::CompanyDbSuite<FechaSesionDb> {
protected:
    void SetUp() override {
        CompanyDbSuite::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ed = telvar::test::openTsrADO(db().name());
        ASSERT_TRUE(ed);
        // All months start open, so a test closes only the month it is about.
        db().raw().exec("UPDATE meses SET Estado = 'A'");
        fs = std::make_unique<TsrFechaSesion>();
        fs->setED(ed.get());
        // Month 00 of 2026 comes before every month of that year, so no 2026 date falls below the
        // initial month unless a test raises it.
        fs->setMesINI(QStringLiteral("2600"));
        // The last argument is a reference: writing it is how the host accepts or refuses the
        // change.
        QObject::connect(fs.get(), &TsrFechaSesion::AnstesDeCambiar, [this](QString& y, QString& m, QString& msg, bool& c) {
            ev.antes << y + u'|' + m + u'|' + msg;
            c = ev.cancelar;
        });
        QObject::connect(fs.get(), &TsrFechaSesion::Error, [this](QString& m) { ev.errores << m; });
        QObject::connect(fs.get(), &TsrFechaSesion::AlCambiar, [this](double& f) { ev.cambios << f; });
    }
    // The variables as the same connection sees them.
    QString variables() {
        // User variables belong to one connection, so this must go through ed and not the raw
        // connection. CONCAT_WS leaves out nulls, so an unset variable shortens the text and
        // shifts the parts after it.
        return ed->ObtenerDato(QStringLiteral("SELECT CONCAT_WS('|', @FechaProg, @FechaPrg, @PERIODO, @MesACT, @PDA, @UDA, @PDM, @UDM) v"),
                               QString(), QString(), QStringLiteral("v"));
    }
    QString valores() {
        return QStringList{fs->MesACT(), fs->MesANT(), fs->PMA(), fs->UMC(), fs->Mes13(), fs->PERIODO(), fs->Estado()}.join(u'|');
    }
    // Declared before fs, so it is destroyed after the object that holds a pointer to it.
    std::unique_ptr<dbaccess::TsrADO> ed;
    std::unique_ptr<TsrFechaSesion> fs;
    Eventos ev;
};

} // namespace

TEST_F(FechaSesionDb, CambioAceptadoPublicaLasVariables) {
    fs->FechaSesion(QString(), fecha(2026, 2, 10));
    // Month codes are two digits of year and two of month. With every month open and 2600 as
    // initial month, the first open month is 2600 and the last closed one is the code before it,
    // 2512.
    EXPECT_EQ(valores(), QStringLiteral("2602|2601|2600|2512|2613|2026|A"));
    EXPECT_EQ(fs->PDA(), fecha(2026, 1, 1));
    EXPECT_EQ(fs->UDA(), fecha(2026, 12, 31));
    EXPECT_EQ(fs->PDM(), fecha(2026, 2, 1));
    EXPECT_EQ(fs->UDM(), fecha(2026, 2, 28));
    EXPECT_EQ(variables(), QStringLiteral("2026/02/10|2026/02/10|2026|2602|2026/01/01|2026/12/31|2026/02/01|2026/02/28"));
    EXPECT_EQ(ev.antes, QStringList{QStringLiteral("2026|2602|")});
    EXPECT_EQ(ev.cambios, QList<double>{fecha(2026, 2, 10)});

    // The same month without a month code: no question to the host.
    fs->FechaSesion(QString(), fecha(2026, 2, 20));
    EXPECT_EQ(ev.antes.size(), 1);
    EXPECT_TRUE(variables().startsWith(QStringLiteral("2026/02/20|")));

    // The closing month through its code: the month state is the date's.
    fs->FechaSesion(QStringLiteral("2613"), fecha(2026, 12, 31));
    // The code wins over the date for the current month, giving 2613 with 2612 before it, while
    // the host is asked about 2612, the month of the date itself.
    EXPECT_EQ(valores(), QStringLiteral("2613|2612|2600|2512|2613|2026|A"));
    EXPECT_EQ(ev.antes.last(), QStringLiteral("2026|2612|"));
    EXPECT_TRUE(ev.errores.isEmpty());
}

TEST_F(FechaSesionDb, MesInicialGuardaElUltimoDiaYCerradoSeAcepta) {
    fs->setMesINI(QStringLiteral("2601"));
    fs->FechaSesion(QString(), fecha(2026, 1, 10));
    // In the initial month the day asked for gives way to the last one: 10 January is stored as 31
    // January.
    EXPECT_EQ(ev.cambios.value(0), fecha(2026, 1, 31));
    EXPECT_TRUE(variables().startsWith(QStringLiteral("2026/01/31|2026/01/31|")));

    // A closed month is reported through Error, yet the change goes through: the current month
    // moves to 2603 and Estado reads C.
    db().raw().exec("UPDATE meses SET Estado = 'C' WHERE IdMes = '2603'");
    fs->FechaSesion(QString(), fecha(2026, 3, 5));
    ASSERT_EQ(ev.errores.size(), 1);
    EXPECT_EQ(ev.errores[0], QStringLiteral("El mes correspondiente a esta fecha << 05/03/2026 >> ya está cerrado "));
    EXPECT_EQ(fs->Estado(), QStringLiteral("C"));
    EXPECT_EQ(fs->MesACT(), QStringLiteral("2603"));
}

TEST_F(FechaSesionDb, RechazosNoCambianNadaNiLasVariables) {
    fs->setMesINI(QStringLiteral("2601"));
    fs->FechaSesion(QString(), fecha(2026, 2, 10));
    // Both states are kept after one accepted change, to be compared once two refusals have
    // passed.
    const QString antesValores = valores();
    const QString antesVariables = variables();

    // Before the initial month (and a month the table does not have).
    fs->FechaSesion(QString(), fecha(2025, 12, 15));
    // The reason reaches the host in the message argument. The host does not cancel here, and the
    // change is refused all the same.
    EXPECT_EQ(ev.antes.last(),
              QStringLiteral("2025|2512|Esta intentando establecer una Fecha Inferior al Mes Inicial, Consulte al Administrador de Sistema"));
    EXPECT_EQ(ev.errores.value(0), QStringLiteral("El mes correspondiente a esta fecha << 15/12/2025 >> no existe \r\n\r\nEsta base "
                                                  "de datos es del año 2026 y no tiene los meses de 2025: para registrar documentos de "
                                                  "2025 ingrese al año 2025, escribiendo al iniciar la sesión una fecha de ese año (por "
                                                  "ejemplo 15/12/2025)."));
    // The host refuses.
    ev.cancelar = true;
    fs->FechaSesion(QString(), fecha(2026, 4, 1));
    EXPECT_EQ(ev.antes.last(), QStringLiteral("2026|2604|"));  // the earlier refusal text is gone
    EXPECT_EQ(valores(), antesValores);
    EXPECT_EQ(variables(), antesVariables);
    // Only the first, accepted date was announced; neither refusal sent AlCambiar.
    EXPECT_EQ(ev.cambios.size(), 1);
}

TEST_F(FechaSesionDb, PrimerMesAbiertoDesdeElMesInicialSinBorrarMeses) {
    const QString antes = db().raw().scalar("SELECT COUNT(*) FROM meses");
    fs->setMesINI(QStringLiteral("2603"));
    fs->FechaSesion(QString(), fecha(2026, 5, 2));
    // The search for the first open month starts at the initial month, so 2603 is found although
    // the months before it are open too, and 2602 counts as the last closed one.
    EXPECT_EQ(fs->PMA(), QStringLiteral("2603"));
    EXPECT_EQ(fs->UMC(), QStringLiteral("2602"));
    EXPECT_EQ(db().raw().scalar("SELECT COUNT(*) FROM meses"), antes);

    // No period holds the date.
    db().raw().exec("DELETE FROM periodos");
    fs->FechaSesion(QString(), fecha(2026, 5, 3));
    EXPECT_EQ(fs->PERIODO(), QStringLiteral("0000"));
    // Third part of the text, @PERIODO: the fallback 0000 is published like any other period.
    EXPECT_EQ(variables().section(u'|', 2, 2), QStringLiteral("0000"));
}

TEST(TsrFechaSesion, RestarMes) {
    // Month 00 steps back to month 12 of the year before, and the year wraps from 00 to 99. 1000
    // gives 0912, so the leading zero must survive. Text that is not a four-digit code gives an
    // empty string.
    const std::pair<const char*, const char*> casos[] = {
        {"2501", "2500"}, {"2500", "2412"}, {"2513", "2512"}, {"1000", "0912"}, {"0000", "9912"}, {"250", ""}, {"ERROR", ""}};
    for (const auto& [mes, esperado] : casos)
        EXPECT_EQ(TsrFechaSesion::RestarMes(QString::fromLatin1(mes)), QString::fromLatin1(esperado)) << mes;
}
