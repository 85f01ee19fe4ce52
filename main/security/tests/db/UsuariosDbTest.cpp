// The users window on a company database: the list and levels, every save path and refusal,
// one transaction per edit, the users' server accounts (checked with SHOW GRANTS and by
// connecting as the saved user), deletion, the privilege copy and the privilege tab.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLineEdit>
#include <QTabWidget>
#include <QTreeWidget>

#include "CompanyDbSuite.h"
#include "ConexionPrg.h"
#include "OpenTsrADO.h"
#include "ScriptedAnswers.h"
#include "SesionPrg.h"
#include "SharedAccounts.h"
#include "TsrADO.h"
#include "button/TsrButton.h"
#include "dlgPermiso.h"
#include "frmUsuarios.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>

using namespace telvar;
using telvar::security::dlgPermiso;
using telvar::security::frmUsuarios;
using telvar::test::answers;

namespace {

// MariaDB accounts belong to the server, not to a company database, so dropping the test database
// would leave them behind. TearDownTestSuite drops the names listed here; a test that creates a
// further account must add its name.
const char* const kCuentas[] = {"t18_jefe", "t18_nuevo", "t18_otro", "t18_dba", "t18_ajena", "t18_sola"};

// The company database and its seed rows are made once for the suite, while the session connection
// and the window are made anew for each test. A test that adds rows under a name another test also
// uses must therefore delete them itself, as the tests with eva and t18_otro do.
class UsuariosDb : public telvar::test::CompanyDbSuite<UsuariosDb> {
protected:
    static void SetUpTestSuite() {
        CompanyDbSuite::SetUpTestSuite();
        // With no database there is nothing to seed, and db() could not be used below.
        if (!db_) return;
        auto& r = db().raw();
        // The users cover levels 1, 2, 3 and 5 around which the list and refusals are tested. Ana
        // alone has a NULL Caja, which the window must show as 0.
        r.exec("INSERT INTO usuarios (IdUsuario, PassWord, Nombre, Nivel, GrupoUser, Puesto, Caja) VALUES "
               "('ana', PASSWORD('a'), 'Ana', 3, '', 1, NULL), ('beto', PASSWORD('b'), 'Beto', 2, '', 1, 1), "
               "('caro', PASSWORD('c'), 'Caro', 1, '', 1, 1), ('t18_jefe', PASSWORD('clave-jefe'), 'Jefe', 5, '', 1, 1)");
        // The suite's own menu in place of the starter company's.
        r.exec("DELETE FROM privilegios");
        // Rows of menu name form codes that menup defines, so menu is emptied before menup and the
        // inserts below run the other way round.
        r.exec("DELETE FROM menu");
        r.exec("DELETE FROM menup");
        // Each form stands for one case: F_SIMPLE has no right or filter to set, F_DERECHOS has an
        // insert right and VerEnMenu 0, F_FILTRO carries a filter kind, and F_OTRO has Usos '1'
        // without the 0 that the other three include, which keeps it off the lists.
        r.exec("INSERT INTO menup (CodForm, Titulo, VerEnMenu, PriAdd, PriEdit, PriDelete, SecAdd, SecEdit, SecDelete, Usos, "
               "Filtro) VALUES ('F_SIMPLE', 'Simple', 2, 0, 0, 0, 0, 0, 0, '0,1', NULL), "
               "('F_DERECHOS', 'Derechos', 0, -1, 0, 0, 0, 0, 0, '0', NULL), "
               "('F_FILTRO', 'Filtrado', 1, 0, 0, 0, 0, 0, 0, '0', 'ESCOGERCOMPROBANTE'), "
               "('F_OTRO', 'Otro tipo', 2, 0, 0, 0, 0, 0, 0, '1', NULL)");
        // Item 01 is the one module and the 01.1 items are its forms. F_SIMPLE appears twice, the
        // second time with Replica -1, so a list that failed to skip replicas would show it
        // double.
        r.exec("INSERT INTO menu (IdItem, CodForm, Titulo, Tipo, Replica) VALUES ('01', NULL, 'Ventas', 'MOD', 0), "
               "('01.1.01', 'F_SIMPLE', 'Simple', 'FRM', 0), ('01.1.02', 'F_DERECHOS', 'Derechos', 'FRM', 0), "
               "('01.1.03', 'F_FILTRO', 'Filtrado', 'FRM', 0), ('01.1.04', 'F_OTRO', 'Otro', 'FRM', 0), "
               "('01.1.05', 'F_SIMPLE', 'Replica', 'FRM', -1)");
        // Flags are stored as -1 for yes and 0 for no. Beto's two rows are the source for the
        // privilege copy and the starting state of the privilege tab test.
        r.exec("INSERT INTO privilegios (CodUser, CodForm, Ver, PriInsertar, Filtro) VALUES "
               "('beto', 'F_SIMPLE', 0, 0, ''), ('beto', 'F_DERECHOS', -1, -1, 'X')");
        // Special permissions keep their users as names in braces separated by spaces within one
        // text column, so granting, copying and deleting a user all edit that text.
        r.exec("INSERT INTO permisos_especiales (Codigo, UsuariosPermitidos) VALUES ('91_001', '{beto} {root}'), "
               "('91_002', '{root}')");
    }
    static void TearDownTestSuite() {
        if (db_) {
            try {
                // QString::arg replaces a percent sign only when digits follow it, so the '%' host
                // survives. An exception is swallowed so that the base teardown after it still
                // runs.
                for (const char* c : kCuentas) db().raw().exec(QStringLiteral("DROP USER IF EXISTS '%1'@'%'").arg(QLatin1String(c)));
            } catch (...) {
            }
        }
        // The base teardown comes last because the account drops above still need db().
        CompanyDbSuite::TearDownTestSuite();
    }
    void SetUp() override {
        CompanyDbSuite::SetUp();
        // A skip or fatal failure inside the base SetUp returns from that function alone, so it
        // has to be checked here before a connection is tried.
        if (IsSkipped() || HasFatalFailure()) return;
        sesion = telvar::test::openTsrADO(db().name());
        ASSERT_TRUE(sesion);
        shell::ConexionPrg().Puerto = QString::number(telvar::test::serverInfo().port);
        // The opener is static and outlives a window, so it is emptied before as well as after
        // each test.
        frmUsuarios::setAbridorPermiso({});
    }
    void TearDown() override {
        // The window goes first, while the connection and the session it was opened with still
        // exist. The opener may hold references to locals of the finished test, and Sesion() holds
        // a raw pointer to the connection, so both are cleared too.
        w.reset();
        frmUsuarios::setAbridorPermiso({});
        Sesion() = SesionPrg{};
    }
    // Opens a new window as the given user. The level comes from the argument and not from the
    // user's row: caro is stored with level 1 but is opened at 3 in one test. The connection is
    // sesion in every case, so the name and level alone make these sessions differ.
    frmUsuarios& abrir(const char* usuario, int nivel) {
        // The old window is destroyed before the session it was working with is overwritten.
        w.reset();
        Sesion() = SesionPrg{};
        // fmED does not own the connection; the fixture's sesion keeps it alive.
        Sesion().fmED = sesion.get();
        Sesion().usuario = QString::fromUtf8(usuario);
        Sesion().nivelUsuario = nivel;
        w = std::make_unique<frmUsuarios>();
        return *w;
    }
    // Returns the user codes sorted, so a comparison does not depend on the display order. The
    // sort is case-sensitive: "Caja" comes before "ana".
    QStringList lista() const {
        QStringList l;
        for (int i = 0; i < w->LstUsuarios()->topLevelItemCount(); ++i) l << w->LstUsuarios()->topLevelItem(i)->text(0);
        l.sort();
        return l;
    }
    // Box numbers as the tests use them: 0 code, 1 password, 2 password repeated, 3 name, 4 level,
    // 5 group, 6 Puesto, 7 Caja. setText also works on a read-only box and sends no key event, so
    // locks and key filters need their own checks.
    void escribir(int caja, const QString& texto) { w->TxtUser(caja)->setText(texto); }
    // Joins the grant lines into one text, which can be searched for a right or compared before
    // and after. SHOW GRANTS is an error for an unknown account, so the account must exist.
    QString grants(const char* cuenta) {
        QStringList l;
        for (const QStringList& r : db().raw().rows(QStringLiteral("SHOW GRANTS FOR '%1'@'%'").arg(QLatin1String(cuenta))))
            l << r.first();
        return l.join(QLatin1Char('\n'));
    }
    // Matches the user name alone, so an account of that name at whatever host counts as existing.
    bool existe(const char* cuenta) {
        return db().raw().scalar(QStringLiteral("SELECT COUNT(*) FROM mysql.user WHERE User = '%1'").arg(QLatin1String(cuenta))) !=
               QLatin1String("0");
    }
    // The account still opens with that password (no database named).
    static bool entra(const char* cuenta, const QString& clave) {
        const auto s = telvar::test::serverInfo();
        try {
            // The constructor connects, so reaching the return means the login worked, and the
            // connection closes on leaving the block. No database is named because an account
            // without rights on one would otherwise be refused for that reason and not for its
            // password.
            telvar::test::RawOdbc c(QStringLiteral("DRIVER={%1};SERVER=%2;PORT=%3;UID=%4;PWD=%5;")
                                        .arg(s.driver, s.host)
                                        .arg(s.port)
                                        .arg(QLatin1String(cuenta), clave));
            return true;
        } catch (const telvar::test::OdbcError&) {
            return false;
        }
    }
    // What the window's own connection sees (its open edit included).
    QStringList enVentana(const QString& sql) {
        QStringList l;
        auto rs = w->ED()->OpenRS(sql);
        // A failed query gives a marker row, so it cannot pass for an empty result.
        if (!rs) return {QStringLiteral("<error>")};
        for (; !rs->isEOF(); rs->MoveNext()) {
            QStringList c;
            for (int i = 0; i < rs->Fields().Count(); ++i) c << rs->Fields()[i].Value().toText();
            l << c.join(QLatin1Char('|'));
        }
        return l;
    }
    // Reads the first row over the raw connection, which is not the window's, so an edit still
    // open in the window is not seen here. No row gives an empty string. Use enVentana to look
    // inside the open edit.
    QString fila(const char* sql) {
        const auto r = db().raw().rows(QString::fromUtf8(sql));
        return r.isEmpty() ? QString() : r.first().join(QLatin1Char('|'));
    }
    // A new user through the window (Admin's session): code, password, level.
    void crear(const QString& codigo, const QString& clave, const QString& nivel) {
        // Button numbers as the tests use them: 0 edit, 1 new, 2 save, 3 cancel, 4 delete, 5 copy
        // privileges. Answers to prompts must be queued before the click that raises them, so
        // callers queue theirs before calling crear.
        w->CmdUser_Click(1);
        escribir(0, codigo);
        escribir(1, clave);
        escribir(2, clave);
        escribir(3, QStringLiteral("Nombre ") + codigo);
        escribir(4, nivel);
        escribir(6, QStringLiteral("1"));
        w->CmdUser_Click(2);
    }

    // Declared before w, so that it is destroyed after the window that uses it.
    std::unique_ptr<dbaccess::TsrADO> sesion;
    std::unique_ptr<frmUsuarios> w;
};

// Ana at level 3 sees beto (2), caro (1), the starter cashier and herself, but not t18_jefe (5).
// The exact list holds on the seeded users, so a row added to the seed at a lower level changes
// it.
TEST_F(UsuariosDb, ShowsOnlyLowerLevelsAndTheUserHimselfAndLimitsTheLevelBox) {
    abrir("ana", 3);
    ASSERT_TRUE(w->Conectado());
    EXPECT_EQ(lista(), (QStringList{"Caja", "ana", "beto", "caro"}));  // the starter cashier too
    EXPECT_EQ(w->UsuarioMostrado(), QStringLiteral("ana"));
    EXPECT_EQ(w->TxtUser(7)->text(), QStringLiteral("0"));  // no cash register
    EXPECT_FALSE(w->SstUsuarios()->isTabVisible(1));
    // Packs the state into eight characters: the six buttons 0 to 5, the assigned-privileges list,
    // then L or U for a locked or unlocked code box. While browsing, 1100100L means edit, new and
    // delete are on; in an edit, 0011011U means save, cancel, copy and the list are on.
    const auto habilitados = [&] {
        QString t;
        for (int i = 0; i < 6; ++i) t += w->CmdUser(i)->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
        t += w->LstPrivAsig()->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
        t += w->TxtUser(0)->isReadOnly() ? QLatin1Char('L') : QLatin1Char('U');
        return t;
    };
    EXPECT_EQ(habilitados(), QStringLiteral("1100100L"));
    // A level below 4 edits through an administrator's connection, asked once.
    const auto s = telvar::test::serverInfo();
    // Input answers are used in the order they are queued: the administrator's user name, then the
    // password.
    answers().answerInput(s.user);
    answers().answerInput(s.password);
    w->CmdUser_Click(0);
    EXPECT_TRUE(w->ModoEdicion());
    EXPECT_EQ(habilitados(), QStringLiteral("0011011U"));
    EXPECT_FALSE(w->TxtUser(4)->isReadOnly());
    // The box starts at "1" for each key. A 4 is above the session's level 3 and an x is no digit,
    // so both leave it empty; a 2 replaces the old digit, where a plain line edit would end with
    // "12".
    for (auto [tecla, queda] : {std::pair{'4', ""}, std::pair{'2', "2"}, std::pair{'x', ""}}) {
        w->TxtUser(4)->setText(QStringLiteral("1"));
        QKeyEvent k(QEvent::KeyPress, 0, Qt::NoModifier, QString(QLatin1Char(tecla)));
        QCoreApplication::sendEvent(w->TxtUser(4), &k);
        EXPECT_EQ(w->TxtUser(4)->text(), QString::fromLatin1(queda)) << tecla;
    }
    answers().answerMessage(vbOK).text("Primero debe Cancelar o Guardar");
    EXPECT_FALSE(w->close());
    w->CmdUser_Click(3);
    // Cancel must end the transaction that the edit opened, or its locks would stay on the
    // connection.
    EXPECT_FALSE(w->ED()->TransaccionIniciada());

    abrir("t18_jefe", 5);
    EXPECT_TRUE(w->SstUsuarios()->isTabVisible(1));
    EXPECT_TRUE(lista().contains(QStringLiteral("ana")));
    // Even level 5 does not get Admin or root in the list.
    EXPECT_FALSE(lista().contains(QStringLiteral("Admin")));
    EXPECT_FALSE(lista().contains(QStringLiteral("root")));
}

// The list names each user whole (the starter cashier is "Cajero principal"): the panel widens to
// its columns rather than cutting the names behind a sideways bar.
TEST_F(UsuariosDb, TheUserListShowsEachCodeAndNameWhole) {
    abrir("t18_jefe", 5);
    // A fixed window size keeps the width comparison from depending on the default layout.
    w->resize(1024, 700);
    QTreeWidget* l = w->LstUsuarios();
    // Guards against an empty list, on which the loops below would pass without checking a row.
    ASSERT_GT(l->topLevelItemCount(), 3);
    int columnas = 0;
    for (int c = 0; c < 2; ++c) {
        columnas += l->columnWidth(c);
        // The 6 extra pixels leave room for the cell's margins, so a text that fits to the exact
        // pixel still counts as cut.
        for (int i = 0; i < l->topLevelItemCount(); ++i)
            EXPECT_LE(l->fontMetrics().horizontalAdvance(l->topLevelItem(i)->text(c)) + 6, l->columnWidth(c))
                << l->topLevelItem(i)->text(c).toStdString();
    }
    // The frame is taken off on both sides to get the room left for the columns; if their sum fits
    // in it, no sideways bar is needed.
    EXPECT_LE(columnas, l->width() - 2 * l->frameWidth());
}

TEST_F(UsuariosDb, SavesWithItsChecksAndOneTransactionPerEdit) {
    // Boxes 3-8 (the level among them) stay locked below level 3: a level-2 user could never
    // save a new user, and is refused at once.
    abrir("beto", 2);
    answers().answerMessage(vbOK).text("Usted no tiene privilegios Suficientes para Crear Usuarios");
    w->CmdUser_Click(1);
    EXPECT_FALSE(w->ModoNuevo());
    // Caro's row says level 1, but the session says 3, and it is the session that unlocks the
    // boxes.
    abrir("caro", 3);
    const auto s = telvar::test::serverInfo();
    answers().answerInput(s.user);
    answers().answerInput(s.password);
    w->CmdUser_Click(1);
    EXPECT_TRUE(w->ModoNuevo());
    EXPECT_FALSE(w->TxtUser(5)->isReadOnly());
    w->CmdUser_Click(3);

    abrir("Admin", 5);
    w->CmdUser_Click(1);
    // The spaces are there to be trimmed: the row is looked up below as 'dora'.
    escribir(0, QStringLiteral("  dora "));
    escribir(1, QStringLiteral("Clave"));
    // Differs from box 1 by one capital, so the comparison of the two passwords must be
    // case-sensitive. The refused save keeps the new user open, and the following lines go on with
    // the same boxes.
    escribir(2, QStringLiteral("clave"));
    answers().answerMessage(vbOK).textContains("no concuerdan");
    w->CmdUser_Click(2);
    escribir(2, QStringLiteral("Clave"));
    escribir(4, QStringLiteral("2"));
    escribir(5, QStringLiteral("SOPORTE"));
    escribir(6, QString());
    // One click raises both messages: the refused group is cleared and the checks go on to the
    // empty Puesto. Two answers are therefore queued for a single save.
    answers().answerMessage(vbOK).text("Usted no esta Autorizado a Crear usuarios en el Grupo Soporte");
    answers().answerMessage(vbOK).text("Debe digitar un valor numerico para la variable Puesto o Bodega");
    w->CmdUser_Click(2);
    EXPECT_EQ(w->TxtUser(5)->text(), QString());
    escribir(6, QStringLiteral("1"));
    // 255 stands for no cash register and is stored as NULL, which IFNULL below turns into 'nula'.
    // The edit further down shows that 0 is stored as a real 0.
    escribir(7, QStringLiteral("255"));
    w->CmdUser_Click(2);
    EXPECT_FALSE(w->ModoNuevo());
    // PASSWORD('Clave') is computed by the server, so the comparison gives 1 only if the saved
    // digest is that of the typed password.
    EXPECT_EQ(fila("SELECT IdUsuario, Nivel, GrupoUser, Puesto, IFNULL(Caja, 'nula'), PassWord = PASSWORD('Clave') "
                   "FROM usuarios WHERE IdUsuario = 'dora'"),
              QStringLiteral("dora|2||1|nula|1"));
    EXPECT_EQ(w->UsuarioMostrado(), QStringLiteral("dora"));
    EXPECT_EQ(w->TxtUser(1)->text(), fila("SELECT PassWord FROM usuarios WHERE IdUsuario = 'dora'"));

    // Edit without touching the password: the digest stays as it is.
    const QString digest = w->TxtUser(1)->text();
    w->CmdUser_Click(0);
    escribir(3, QStringLiteral("Dora María"));
    escribir(7, QStringLiteral("0"));
    w->CmdUser_Click(2);
    EXPECT_EQ(fila("SELECT Nombre, Caja, PassWord FROM usuarios WHERE IdUsuario = 'dora'"),
              QStringLiteral("Dora María|0|") + digest);

    // Leaving an edited user through the list asks first; Cancel keeps him.
    QTreeWidgetItem* beto = w->LstUsuarios()->findItems(QStringLiteral("beto"), Qt::MatchExactly).value(0);
    ASSERT_TRUE(beto);
    w->CmdUser_Click(0);
    // An x in Caja makes the save fail, which leaves the edit open for the two attempts to leave
    // the user.
    escribir(7, QStringLiteral("x"));
    answers().answerMessage(vbOK).text("Debe digitar un valor numerico para la variable Caja");
    w->CmdUser_Click(2);
    answers().answerMessage(vbCancel).title("Cambios en iformacion Basica").text(
        "Desea guardar los cambios efectuado al Usuario: dora");
    w->LstUsuarios_ItemClick(beto);
    EXPECT_EQ(w->UsuarioMostrado(), QStringLiteral("dora"));
    // The click had already moved the selection to beto, so Cancel has to put the current item
    // back as well as keep the boxes.
    EXPECT_EQ(w->LstUsuarios()->currentItem()->text(0), QStringLiteral("dora"));
    // No leaves the user without saving: beto is shown and the transaction is closed. His item is
    // searched again because a pointer kept from before would dangle if the list had been
    // refilled.
    answers().answerMessage(vbNo);
    w->LstUsuarios_ItemClick(w->LstUsuarios()->findItems(QStringLiteral("beto"), Qt::MatchExactly).value(0));
    EXPECT_EQ(w->UsuarioMostrado(), QStringLiteral("beto"));
    EXPECT_FALSE(w->ED()->TransaccionIniciada());
    ASSERT_TRUE(w->EstablecerUsuario(QStringLiteral("dora")));

    // Cancel undoes everything of the edit.
    w->CmdUser_Click(0);
    escribir(3, QStringLiteral("Otra"));
    // Level 6 is above the session's 5. The refused save leaves the transaction open, so it is
    // Cancel that ends it, and the name must still be the old one.
    escribir(4, QStringLiteral("6"));
    answers().answerMessage(vbOK).textContains("nivel superior al Suyo");
    w->CmdUser_Click(2);
    EXPECT_TRUE(w->ED()->TransaccionIniciada());
    w->CmdUser_Click(3);
    EXPECT_EQ(fila("SELECT Nombre FROM usuarios WHERE IdUsuario = 'dora'"), QStringLiteral("Dora María"));
}

// These sessions run on the real shared accounts instead of sesion, so the server's own rights
// take part in the test and not just the window's checks.
TEST_F(UsuariosDb, ASessionOnASharedLevelAccountWritesUsersOnlyThroughAnAdministrator) {
    telvar::test::SharedAccounts cuentas(db().name());
    // Hands the connection back to the caller, since Sesion() keeps only a raw pointer to it. The
    // caller must hold it for as long as the window lives.
    const auto abrirNivel = [&](int n) {
        auto ed = telvar::test::openTsrADO(db().name(), QStringLiteral("Nivel%1").arg(n),
                                           telvar::test::SharedAccounts::password(QStringLiteral("Nivel%1").arg(n)));
        w.reset();
        Sesion() = SesionPrg{};
        Sesion().fmED = ed.get();
        Sesion().usuario = QStringLiteral("beto");
        Sesion().nivelUsuario = n;
        w = std::make_unique<frmUsuarios>();
        return ed;
    };
    // A cashier (level 2) cannot type a new user's level nor delete one: neither is offered.
    {
        auto caja = abrirNivel(2);
        ASSERT_TRUE(caja);
        // isVisible is false for a child of a window that is not shown, so without this the two
        // hidden buttons would pass for the wrong reason and button 0 would fail.
        w->show();
        EXPECT_FALSE(w->CmdUser(1)->isVisible());
        EXPECT_FALSE(w->CmdUser(4)->isVisible());
        EXPECT_TRUE(w->CmdUser(0)->isVisible());
        // The window must go before caja does at the end of the block, because it works on that
        // connection.
        w.reset();
    }
    // Despite its name this is the Nivel3 connection. It stays open for the rest of the test, and
    // abrirNivel2 opens new windows on it.
    auto nivel2 = abrirNivel(3);
    ASSERT_TRUE(nivel2);
    const auto abrirNivel2 = [&] {
        w.reset();
        Sesion() = SesionPrg{};
        Sesion().fmED = nivel2.get();
        Sesion().usuario = QStringLiteral("beto");
        Sesion().nivelUsuario = 3;
        w = std::make_unique<frmUsuarios>();
    };
    // The list needs no digest.
    abrirNivel2();
    EXPECT_TRUE(lista().contains(QStringLiteral("caro")) && lista().contains(QStringLiteral("beto"))) << lista().join(u' ').toStdString();
    // This account cannot read the digests, so the password box stays empty where Admin's window
    // shows one.
    EXPECT_EQ(w->TxtUser(1)->text(), QString());
    // A login that the server refuses must end in the message and leave the window out of new
    // mode, with nothing started.
    answers().answerInput(QStringLiteral("nadie"));
    answers().answerInput(QStringLiteral("mala"));
    answers().answerMessage(vbOK).textContains("requieren una conexión de Administrador");
    w->CmdUser_Click(1);
    EXPECT_FALSE(w->ModoNuevo());
    // The same insert tried directly on the shared connection fails, which proves that the
    // administrator's login is really needed and not just asked for.
    EXPECT_FALSE(nivel2->ExecuteSQL("INSERT INTO usuarios (IdUsuario, Nivel) VALUES ('eva', 1)"));

    // A new window starts without the failed login, so it asks for an administrator again.
    abrirNivel2();
    const auto s = telvar::test::serverInfo();
    answers().answerInput(s.user);
    answers().answerInput(s.password);
    crear(QStringLiteral("eva"), QStringLiteral("clave-eva"), QStringLiteral("1"));
    EXPECT_EQ(fila("SELECT Nivel, PassWord = PASSWORD('clave-eva') FROM usuarios WHERE IdUsuario = 'eva'"),
              QStringLiteral("1|1"));
    // Closed by hand because nivel2 and cuentas are locals: they end with the test body, before
    // TearDown would reset the window.
    w.reset();
    db().raw().exec("DELETE FROM usuarios WHERE IdUsuario = 'eva'");
}

TEST_F(UsuariosDb, ServerAccountsFollowTheSavedLevelWithRightsOnTheProgramDatabaseOnly) {
    abrir("Admin", 5);
    // Saving at level 4 is what creates the account, and the window announces it. The answer is
    // queued before crear, whose last click raises the message.
    answers().answerMessage(vbOK).text("Este usuario no Existe en MySQL, Se Creara a Continuacion");
    crear(QStringLiteral("t18_nuevo"), QStringLiteral("clave-nueva"), QStringLiteral("4"));
    ASSERT_TRUE(existe("t18_nuevo"));
    const QString bd = QStringLiteral("`") + db().name() + QStringLiteral("`.*");
    QString g = grants("t18_nuevo");
    EXPECT_TRUE(g.contains(QStringLiteral("GRANT USAGE ON *.* TO `t18_nuevo`@`%`"))) << g.toStdString();
    EXPECT_TRUE(g.contains(QStringLiteral("ALTER")) && !g.contains(QStringLiteral("DROP"))) << g.toStdString();
    EXPECT_FALSE(g.contains(QStringLiteral("GRANT OPTION")));
    {
        // Connects with the password typed in the window, so it checks the account's digest and
        // its rights on the company database in one step.
        auto como = telvar::test::openTsrADO(db().name(), QStringLiteral("t18_nuevo"), QStringLiteral("clave-nueva"));
        ASSERT_TRUE(como);
        // A null recordset means that the server refused the query. The account has no way into
        // the server's own tables.
        EXPECT_FALSE(como->OpenRS(QStringLiteral("SELECT * FROM mysql.user"), 1, 3, false, false));
        // Every column but the digests.
        EXPECT_FALSE(como->OpenRS(QStringLiteral("SELECT * FROM usuarios"), 1, 3, false, false));
        EXPECT_FALSE(como->OpenRS(QStringLiteral("SELECT PassWord FROM usuarios"), 1, 3, false, false));
        // The server refuses SELECT * as soon as one column is not granted, so code running on
        // such an account has to name its columns, as here.
        EXPECT_TRUE(como->OpenRS(QStringLiteral("SELECT IdUsuario, Nombre, Nivel FROM usuarios"), 1, 3, false, false));

        // The users window on that account: the list without digests, and a user it edits.
        w.reset();
        // Set by hand instead of through abrir, which would put the fixture's own connection back
        // in place.
        Sesion().fmED = como.get();
        Sesion().usuario = QStringLiteral("t18_nuevo");
        Sesion().nivelUsuario = 4;
        w = std::make_unique<frmUsuarios>();
        EXPECT_TRUE(lista().contains(QStringLiteral("caro"))) << lista().join(u' ').toStdString();
        EXPECT_EQ(w->TxtUser(1)->text(), QString());
        ASSERT_TRUE(w->EstablecerUsuario(QStringLiteral("caro")));
        w->CmdUser_Click(0);
        escribir(3, QStringLiteral("Caro Nueva"));
        escribir(1, QStringLiteral("clave-caro"));
        escribir(2, QStringLiteral("clave-caro"));
        const auto s = telvar::test::serverInfo();
        // At level 4 the administrator is asked for on saving: the edit click above had no answers
        // queued. Below level 4 the question already comes with the edit or new button.
        answers().answerInput(s.user);
        answers().answerInput(s.password);
        w->CmdUser_Click(2);
        // The 0 says that the old password 'c' no longer matches; the next check says that the new
        // one does.
        EXPECT_EQ(fila("SELECT Nombre, PassWord = PASSWORD('c') FROM usuarios WHERE IdUsuario = 'caro'"),
                  QStringLiteral("Caro Nueva|0"));
        EXPECT_EQ(fila("SELECT PassWord = PASSWORD('clave-caro') FROM usuarios WHERE IdUsuario = 'caro'"), QStringLiteral("1"));
        EXPECT_EQ(w->TxtUser(1)->text(), QString());
        // The window is closed here because como ends with this block.
        w.reset();
    }
    abrir("Admin", 5);

    // Level 5, password untouched: the level's rights, the same password.
    ASSERT_TRUE(w->EstablecerUsuario(QStringLiteral("t18_nuevo")));
    w->CmdUser_Click(0);
    escribir(4, QStringLiteral("5"));
    w->CmdUser_Click(2);
    g = grants("t18_nuevo");
    EXPECT_TRUE(g.contains(QStringLiteral("DROP")) && g.contains(QStringLiteral("CREATE ROUTINE"))) << g.toStdString();
    // The password was not retyped, so the change of level must carry the existing digest over;
    // the old login still has to work.
    EXPECT_TRUE(telvar::test::openTsrADO(db().name(), QStringLiteral("t18_nuevo"), QStringLiteral("clave-nueva")));

    // A new password reaches the account as the same digest the row holds.
    w->CmdUser_Click(0);
    escribir(1, QStringLiteral("otra"));
    escribir(2, QStringLiteral("otra"));
    w->CmdUser_Click(2);
    EXPECT_TRUE(telvar::test::openTsrADO(db().name(), QStringLiteral("t18_nuevo"), QStringLiteral("otra")));

    // Level 4 drops the rights of levels above 4; level 3 takes the account away.
    w->CmdUser_Click(0);
    escribir(4, QStringLiteral("4"));
    w->CmdUser_Click(2);
    EXPECT_FALSE(grants("t18_nuevo").contains(QStringLiteral("ALTER")));
    w->CmdUser_Click(0);
    escribir(4, QStringLiteral("3"));
    w->CmdUser_Click(2);
    // Going down to level 3 removes the account itself, not just its rights.
    EXPECT_FALSE(existe("t18_nuevo"));
    // A new user of level 0 to 3 gets no account.
    crear(QStringLiteral("sincuenta"), QStringLiteral("x"), QStringLiteral("1"));
    // No creation message was queued for this user, as none may appear at level 1.
    EXPECT_FALSE(existe("sincuenta"));
}

TEST_F(UsuariosDb, ServerAccountsTheProgramDidNotMakeAreNeverTakenOver) {
    auto& r = db().raw();
    // A server administrator, another application's account and a bare login, each with its own
    // password; a user of the program named like each of them.
    r.exec("CREATE USER 't18_dba'@'%' IDENTIFIED BY 'dba'");
    // Rights on *.* mark a server administrator, the first of the reasons for refusing an account.
    r.exec("GRANT ALL PRIVILEGES ON *.* TO 't18_dba'@'%'");
    r.exec("CREATE USER 't18_ajena'@'%' IDENTIFIED BY 'ajena'");
    r.exec("GRANT SELECT ON `mysql`.`db` TO 't18_ajena'@'%'");
    // This account also has rights on the program's own database. One grant elsewhere must still
    // be enough to refuse it.
    r.exec(QStringLiteral("GRANT SELECT ON `%1`.* TO 't18_ajena'@'%'").arg(db().name()));
    // No grant at all: an account without rights on a program database cannot be recognized as the
    // program's.
    r.exec("CREATE USER 't18_sola'@'%' IDENTIFIED BY 'sola'");
    // One attempt to take over an account: its name, its real password, the level to save, and a
    // part of the reason the message must give.
    struct Caso {
        const char* cuenta;
        const char* clave;
        const char* nivel;
        const char* motivo;
    };
    // t18_ajena comes twice because the level decides what would happen to it: 4 would set its
    // rights and password, while 2 would drop the account. Both must be refused.
    const Caso casos[] = {
        {"t18_dba", "dba", "4", "tiene privilegios sobre todo el Servidor"},
        {"t18_ajena", "ajena", "4", "tiene privilegios sobre la Base de Datos [mysql], que no es del programa"},
        {"t18_sola", "sola", "5", "no tiene privilegios en ninguna Base de Datos del programa"},
        {"t18_ajena", "ajena", "2", "tiene privilegios sobre la Base de Datos [mysql]"},
    };
    abrir("Admin", 5);
    for (const Caso& c : casos) {
        // Taken before the attempt, so that the grants can be compared word for word afterwards.
        // The two logins below then check the password: the old one works and "tomada" does not.
        const QString antes = grants(c.cuenta);
        answers().answerMessage(vbOK).textContains(QStringLiteral("La cuenta << ") + QLatin1String(c.cuenta) +
                                                   QStringLiteral(" >> del Servidor no es de un usuario del programa (") +
                                                   QLatin1String(c.motivo));
        crear(QString::fromLatin1(c.cuenta), QStringLiteral("tomada"), QString::fromLatin1(c.nivel));
        EXPECT_EQ(grants(c.cuenta), antes) << c.cuenta;
        EXPECT_TRUE(entra(c.cuenta, QString::fromLatin1(c.clave))) << c.cuenta;
        EXPECT_FALSE(entra(c.cuenta, QStringLiteral("tomada"))) << c.cuenta;
        // The user's row is removed so that t18_ajena can be entered a second time. It goes behind
        // the window's back, so the list is then loaded again.
        r.exec(QStringLiteral("DELETE FROM usuarios WHERE IdUsuario = '%1'").arg(QLatin1String(c.cuenta)));
        w->CargarUsuarios();
    }
    // The shared and the server's own accounts are not even saved as users.
    for (const char* nombre : {"Nivel0", "invitado", "mariadb.sys"}) {
        answers().answerMessage(vbOK).textContains(QStringLiteral("está reservado para las cuentas del Servidor"));
        crear(QString::fromLatin1(nombre), QStringLiteral("x"), QStringLiteral("4"));
        // A refused name leaves the window in new mode, so it is cancelled before the next name is
        // tried.
        w->CmdUser_Click(3);
        EXPECT_EQ(r.scalar(QStringLiteral("SELECT COUNT(*) FROM usuarios WHERE IdUsuario = '%1'").arg(QLatin1String(nombre))),
                  QStringLiteral("0"));
    }
    // Nor is a name the server cannot give an account.
    answers().answerMessage(vbOK).textContains(QStringLiteral("tiene caracteres (como emojis) que el Servidor no admite"));
    // U+1F600 takes four bytes in UTF-8. The check below searches by the prefix zq, so it would
    // find the row even if the last character had been stored as something else.
    crear(QStringLiteral("zq\U0001F600"), QStringLiteral("x"), QStringLiteral("2"));
    w->CmdUser_Click(3);
    EXPECT_EQ(r.scalar("SELECT COUNT(*) FROM usuarios WHERE IdUsuario LIKE 'zq%'"), QStringLiteral("0"));
    for (const char* c : {"t18_dba", "t18_ajena", "t18_sola"}) r.exec(QStringLiteral("DROP USER '%1'@'%'").arg(QLatin1String(c)));
}

TEST_F(UsuariosDb, ASessionWithoutAccountRightsAsksAnAdministratorOnce) {
    const auto s = telvar::test::serverInfo();
    abrir("t18_jefe", 5);
    // The wrong login is queued once, although two saves follow. The second save raises the
    // message again without asking for input, so a window asks for its administrator once.
    answers().answerInput(QStringLiteral("nadie"));
    answers().answerInput(QStringLiteral("mala"));
    answers().answerMessage(vbOK).textContains("requieren una conexión de Administrador");
    crear(QStringLiteral("t18_otro"), QStringLiteral("x"), QStringLiteral("4"));
    // The row stays saved; the account step was told and not done.
    EXPECT_EQ(fila("SELECT Nivel FROM usuarios WHERE IdUsuario = 't18_otro'"), QStringLiteral("4"));
    EXPECT_FALSE(existe("t18_otro"));
    answers().answerMessage(vbOK).textContains("requieren una conexión de Administrador");
    w->CmdUser_Click(0);
    // The account is still missing, so even a change of name alone reaches the account step again
    // and repeats the message.
    escribir(3, QStringLiteral("Otro"));
    w->CmdUser_Click(2);

    // A new window forgets the failed login and asks again. Saving another name is then enough to
    // create the account that the first save could not make.
    abrir("t18_jefe", 5);
    answers().answerInput(s.user);
    answers().answerInput(s.password);
    answers().answerMessage(vbOK).text("Este usuario no Existe en MySQL, Se Creara a Continuacion");
    ASSERT_TRUE(w->EstablecerUsuario(QStringLiteral("t18_otro")));
    w->CmdUser_Click(0);
    escribir(3, QStringLiteral("Otro 2"));
    w->CmdUser_Click(2);
    EXPECT_TRUE(existe("t18_otro"));
    // Both the account and the row are removed because the deletion test creates t18_otro again,
    // with a plain CREATE USER that fails if the account exists.
    db().raw().exec("DROP USER 't18_otro'@'%'");
    db().raw().exec("DELETE FROM usuarios WHERE IdUsuario = 't18_otro'");
}

TEST_F(UsuariosDb, DeletesTheUserHisPrivilegesAndBracesAndOnRequestHisAccount) {
    abrir("Admin", 5);
    ASSERT_TRUE(w->EstablecerUsuario(QStringLiteral("Admin")));
    answers().answerMessage(vbOK).text("Esta cuenta no se puede Eliminar");
    w->CmdUser_Click(4);

    auto& r = db().raw();
    // The rows are put in directly, so creating them raises no window messages; the account, the
    // privilege and the braces below give the deletion something to remove in every place.
    r.exec("INSERT INTO usuarios (IdUsuario, PassWord, Nivel, Puesto) VALUES ('t18_otro', PASSWORD('x'), 4, 1), "
           "('eva', PASSWORD('e'), 1, 1)");
    r.exec("CREATE USER 't18_otro'@'%' IDENTIFIED BY 'x'");
    r.exec("INSERT INTO privilegios (CodUser, CodForm) VALUES ('t18_otro', 'F_SIMPLE')");
    r.exec("UPDATE permisos_especiales SET UsuariosPermitidos = '{t18_otro} {root}' WHERE Codigo = '91_002'");
    ASSERT_TRUE(w->EstablecerUsuario(QStringLiteral("t18_otro")));
    answers().answerMessage(vbYes).textContains("Eliminar el Usuario << t18_otro >>");
    // The second question concerns the server account, which is shared by the companies on the
    // server. It gets its own answer, apart from the deletion of the user.
    answers().answerMessage(vbYes).title("ADVERTENCIA").textContains("perderá Acceso a todas las Empresas");
    w->CmdUser_Click(4);
    EXPECT_EQ(r.scalar("SELECT COUNT(*) FROM privilegios WHERE CodUser = 't18_otro'"), "0");
    EXPECT_EQ(r.scalar("SELECT COUNT(*) FROM usuarios WHERE IdUsuario = 't18_otro'"), "0");
    // Only the name with its braces is cut out, so '{t18_otro} {root}' becomes ' {root}' with the
    // space left in front.
    EXPECT_EQ(r.scalar("SELECT UsuariosPermitidos FROM permisos_especiales WHERE Codigo = '91_002'"), " {root}");
    EXPECT_FALSE(existe("t18_otro"));
    // With the shown user gone, the window falls back to the session's own user.
    EXPECT_EQ(w->UsuarioMostrado(), QStringLiteral("Admin"));

    // Without an account there is no server question.
    ASSERT_TRUE(w->EstablecerUsuario(QStringLiteral("eva")));
    // A single answer is queued: eva has level 1 and no account, so the second question must not
    // come.
    answers().answerMessage(vbYes).textContains("Eliminar el Usuario << eva >>");
    w->CmdUser_Click(4);
    EXPECT_EQ(r.scalar("SELECT COUNT(*) FROM usuarios WHERE IdUsuario = 'eva'"), "0");

    // A level-4 session may not delete a user of its own level.
    abrir("t18_jefe", 4);
    // Puts the session's own level in the box, the equal case of the rule. It is written without
    // starting an edit, since delete works from browse mode.
    w->TxtUser(4)->setText(QStringLiteral("4"));
    answers().answerMessage(vbOK).text("No se le permite Eliminar una cuenta de un Nivel Superior o Igual al Suyo");
    w->CmdUser_Click(4);
}

TEST_F(UsuariosDb, CopiesPrivilegesByModeInsideTheEditAndCancelRestoresThem) {
    auto& r = db().raw();
    r.exec("INSERT INTO usuarios (IdUsuario, Nivel, Puesto) VALUES ('dest', 2, 1)");
    r.exec("INSERT INTO privilegios (CodUser, CodForm, Ver, Filtro) VALUES ('dest', 'F_DERECHOS', 0, 'Y'), "
           "('dest', 'F_FILTRO', -1, '')");
    // Reads through the window's connection, so it sees the copy while the edit is still open. It
    // needs an open window, which is why abrir comes before its first call.
    const auto privilegios = [&](const char* u) {
        return enVentana(QStringLiteral("SELECT CodForm, Ver, PriInsertar, Filtro FROM privilegios WHERE CodUser = '%1' "
                                        "ORDER BY CodForm").arg(QLatin1String(u)));
    };
    abrir("Admin", 5);
    const QStringList antes = privilegios("dest");
    ASSERT_TRUE(w->EstablecerUsuario(QStringLiteral("dest")));
    w->CmdUser_Click(5);  // browse mode: nothing
    w->CmdUser_Click(0);
    // The pick list offers beto and caro (not root, not dest, not above level 2): beto is row 0.
    answers().answerPick(0);
    // Button 0 adds. Beto's F_DERECHOS overwrites the row that dest had, so 0 and Y become -1 and
    // X; F_FILTRO, which beto lacks, stays; F_SIMPLE is new. That makes the three rows expected
    // below.
    answers().answerButton(0).title("Copiar privilegios desde ...").textContains("ADICIONAR: Adiciona a [dest]");
    answers().answerMessage(vbOK).text("Proceso terminado");
    w->CmdUser_Click(5);
    EXPECT_EQ(privilegios("dest"), (QStringList{"F_DERECHOS|-1|-1|X", "F_FILTRO|-1|0|", "F_SIMPLE|0|0|"}));
    answers().answerPick(0);
    // Button 1 replaces: F_FILTRO, which beto lacks, must now be gone, leaving dest with the same
    // rows as beto.
    answers().answerButton(1);
    answers().answerMessage(vbOK).text("Proceso terminado");
    w->CmdUser_Click(5);
    EXPECT_EQ(privilegios("dest"), privilegios("beto"));
    // Button 2 copies the special permissions. It runs twice to show that a name already in the
    // braces is not added again: {dest} appears once.
    for (int vez = 0; vez < 2; ++vez) {
        answers().answerPick(0);
        answers().answerButton(2);
        answers().answerMessage(vbOK).text("Proceso terminado");
        w->CmdUser_Click(5);
    }
    EXPECT_EQ(enVentana("SELECT UsuariosPermitidos FROM permisos_especiales WHERE Codigo = '91_001'"),
              QStringList{"{beto} {dest} {root}"});
    // Nothing of the edit is seen outside the window before "Guardar".
    EXPECT_EQ(r.scalar("SELECT UsuariosPermitidos FROM permisos_especiales WHERE Codigo = '91_001'"), "{beto} {root}");
    w->CmdUser_Click(3);
    // The window's connection is read after the cancel, so both the added and the deleted rows
    // must have been rolled back to what they were before the edit.
    EXPECT_EQ(privilegios("dest"), antes);
    EXPECT_EQ(r.scalar("SELECT UsuariosPermitidos FROM permisos_especiales WHERE Codigo = '91_001'"), "{beto} {root}");
}

TEST_F(UsuariosDb, GivesAndTakesFormsOfAModuleAndEditsTheirRights) {
    abrir("Admin", 5);
    ASSERT_TRUE(w->EstablecerUsuario(QStringLiteral("beto")));
    ASSERT_EQ(w->LstModulos()->topLevelItemCount(), 1);
    w->LstModulos_ItemClick(w->LstModulos()->topLevelItem(0));
    // Turns a list into sorted lines with the columns joined by bars, so whole rows can be
    // compared whatever their order.
    const auto textos = [](QTreeWidget* l) {
        QStringList t;
        for (int i = 0; i < l->topLevelItemCount(); ++i) {
            QStringList c;
            for (int k = 0; k < l->columnCount(); ++k) c << l->topLevelItem(i)->text(k);
            t << c.join(QLatin1Char('|'));
        }
        t.sort();
        return t;
    };
    // The other company type's form and the replica row never show; VerEnMenu 0 reads "No".
    EXPECT_EQ(textos(w->LstprivDisp()), (QStringList{"F_FILTRO|Filtrado"}));
    // The third column is Ver and the fourth the insert right. F_DERECHOS shows No although beto's
    // Ver is -1, because the form's VerEnMenu is 0; its Si comes from PriInsertar -1 and the X is
    // its filter.
    EXPECT_EQ(textos(w->LstPrivAsig()),
              (QStringList{"F_DERECHOS|Derechos|No|Si|No|No|X|No|No|No", "F_SIMPLE|Simple|No|No|No|No||No|No|No"}));
    EXPECT_FALSE(w->LstPrivAsig()->isEnabled());

    w->CmdUser_Click(0);
    int abierto = 0;
    // The opener stands in for showing the rights dialog: it checks and fills the dialog, then
    // presses accept. It captures abierto by reference, so it must not outlive the test, and
    // TearDown clears it.
    frmUsuarios::setAbridorPermiso([&](dlgPermiso& d) {
        ++abierto;
        EXPECT_FALSE(d.ChkP(0)->isEnabled());
        EXPECT_TRUE(d.ChkP(0)->isChecked());
        EXPECT_TRUE(d.FraFiltro()->isEnabled());
        // The filter is normalized on accepting: fv,TV is stored in capitals with each value
        // quoted, as 'FV', 'TV'.
        d.setFiltro(QStringLiteral("fv,TV"));
        d.cmdAceptar_Click();
    });
    // Drag from the available list, drop on the assigned one: the editor opens (filter kind).
    w->IniciarArrastre(w->LstprivDisp());
    // The dropped text has spaces around the code, which must be trimmed for the form to be found.
    w->Soltar(w->LstPrivAsig(), QStringLiteral(" F_FILTRO "));
    EXPECT_EQ(abierto, 1);
    EXPECT_TRUE(w->MarcaArrastre().isEmpty());
    EXPECT_EQ(enVentana("SELECT Ver, Filtro FROM privilegios WHERE CodUser = 'beto' AND CodForm = 'F_FILTRO'"),
              QStringList{"-1|'FV', 'TV'"});
    // A drop on the list where the drag started does nothing.
    w->IniciarArrastre(w->LstPrivAsig());
    // The drag mark still has to be cleared, or the next drop would be judged by an old origin.
    w->Soltar(w->LstPrivAsig(), QStringLiteral("F_SIMPLE"));
    EXPECT_TRUE(w->MarcaArrastre().isEmpty());
    // ">" takes a form back; "<" gives it again without an editor (nothing to set).
    w->LstPrivAsig()->setCurrentItem(w->LstPrivAsig()->findItems(QStringLiteral("F_SIMPLE"), Qt::MatchExactly).value(0));
    w->cmdPasar_Click(2);
    EXPECT_EQ(enVentana("SELECT COUNT(*) FROM privilegios WHERE CodUser = 'beto' AND CodForm = 'F_SIMPLE'"),
              QStringList{"0"});
    w->LstprivDisp()->setCurrentItem(w->LstprivDisp()->findItems(QStringLiteral("F_SIMPLE"), Qt::MatchExactly).value(0));
    w->cmdPasar_Click(1);
    // The count stays at 1: F_SIMPLE has neither rights nor a filter, so no dialog opens for it.
    EXPECT_EQ(abierto, 1);
    // Beto had this form with Ver 0. Given anew it gets -1, so taking a form and giving it back
    // does not restore the old row.
    EXPECT_EQ(enVentana("SELECT Ver, PriInsertar FROM privilegios WHERE CodUser = 'beto' AND CodForm = 'F_SIMPLE'"),
              QStringList{"-1|0"});
    w->CmdUser_Click(3);
    // Read over the raw connection after the cancel: F_FILTRO is gone and F_SIMPLE is still there,
    // which leaves the two seeded forms.
    EXPECT_EQ(fila("SELECT GROUP_CONCAT(CodForm ORDER BY CodForm) FROM privilegios WHERE CodUser = 'beto'"),
              QStringLiteral("F_DERECHOS,F_SIMPLE"));
}

}  // namespace
