// The windows over the central configuration database, offscreen: the configuration pull into
// the company database and root's definition window. The central database is a second company
// database on the configuration server (127.0.0.3); the test account stands in for the guest and
// maintenance ones.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QUrl>

#include "Cifrar.h"
#include "GeneralPRGPermisos.h"
#include "OpenTsrADO.h"
#include "ProgramFolder.h"
#include "RawOdbc.h"
#include "ScriptedAnswers.h"
#include "SesionPrg.h"
#include "SincroSuite.h"
#include "TsrADO.h"
#include "TsrVistas.h"
#include "VersionApp.h"
#include "dlgActualizar.h"
#include "frmSoporte.h"

using namespace telvar;
using telvar::schema::dlgActualizar;
using telvar::schema::frmSoporte;
using telvar::test::answers;

namespace {

// The branch fixture's second database stands for the central one, on the configuration server.
template <class Derived>
class CentralSuite : public sync::test::SincroSuite<Derived> {
    using Base = sync::test::SincroSuite<Derived>;

public:
    // Static, like the accessors below, so it can be called before a fixture object exists.
    static telvar::test::ServerInfo otherServer() { return telvar::test::configurationServer().info(); }

protected:
    // A skip or a fatal failure inside Base::SetUp only leaves that function, so it is tested
    // again here before touching anything that needs the databases. Both derived fixtures repeat
    // the same check after calling this one.
    void SetUp() override {
        Base::SetUp();
        if (::testing::Test::IsSkipped() || ::testing::Test::HasFatalFailure()) return;
        // These four names must match the tables that the fixtures fill and the tests query by
        // hand, as in "SELECT ID FROM rpts350".
        shell::VersionApp().TablaForms = QStringLiteral("forms350");
        shell::VersionApp().TablaReportes = QStringLiteral("rpts350");
        shell::VersionApp().TablaVistas = QStringLiteral("vistas350");
        shell::VersionApp().TablaScript = QStringLiteral("script350");
        // The old path is read before it is replaced, since TearDown puts it back. From here on,
        // downloads land under the temporary folder, where the tests look for them.
        carpetaAnterior_ = ProgramFolder::path();
        ProgramFolder::setPath(carpeta_.path());
        abiertos_.clear();
        // Files that would be opened in another program are only noted in abiertos_, in order. The
        // lambda holds this, so it must be removed before the fixture is destroyed.
        Cifrar::InstalarAbridorArchivos([this](const QString& r) { abiertos_ << r; });
    }
    // gtest runs this even after a failed test body, so hooks and path do not leak into the next
    // test. The authorisation hook matters as much as the opener: the report tree test installs
    // one that refers to its own local variables.
    void TearDown() override {
        Cifrar::InstalarAbridorArchivos({});
        GeneralPRG::InstalarAutorizar({});
        ProgramFolder::setPath(carpetaAnterior_);
        Base::TearDown();
    }
    // l() runs plain SQL on the company database and c() on the central one. Tests prepare and
    // check rows through them, so a result does not depend on the window under test reading back
    // its own work.
    static telvar::test::RawOdbc& l() { return Base::m(); }
    static telvar::test::RawOdbc& c() { return Base::n(); }
    static telvar::test::CompanyDb& central() { return Base::nodo(); }
    dbaccess::TsrADO* local() { return this->master_.get(); }
    // A file that cannot be opened gives a text of its own, so a failed comparison tells a missing
    // file from an empty one.
    static QString Leer(const QString& ruta) {
        QFile f(ruta);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("(sin archivo)");
    }

    // The folder and its contents are deleted along with the fixture, so each test starts with no
    // downloaded files.
    QTemporaryDir carpeta_;
    QString carpetaAnterior_;
    QStringList abiertos_;
};

// --- the configuration pull ---

class Pull : public CentralSuite<Pull> {
protected:
    void SetUp() override {
        CentralSuite::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // Two items that differ in Usos, the list of company types they belong to. With type 0,
        // '0,4' includes the session's type and '1' does not, so a pull should bring C0198 and
        // leave C0199.
        c().exec("REPLACE INTO menup (CodForm, Titulo, Usos) VALUES ('C0198', 'Solo comercial', '0,4'), "
                 "('C0199', 'Solo consolidador', '1')");
        c().exec("REPLACE INTO menu (IdItem, CodForm, Titulo, Tipo) VALUES ('01.1.98', 'C0198', 'Solo comercial', 'FRM'), "
                 "('01.1.99', 'C0199', 'Solo consolidador', 'FRM')");
        // Both ends are emptied so that later queries without a WHERE can expect a single row, and
        // so that a row found locally can only have come from the pull.
        for (const char* t : {"forms350", "rpts350", "vistas350", "script350"}) {
            l().exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
            c().exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
        }
        // The doubled backslashes leave \r\n in the SQL text, which MySQL turns into a real line
        // break when it stores the definition.
        c().exec("INSERT INTO forms350 (CodForm, Titulo, form) VALUES ('C0198', 'Nuevo', '[GENERAL]\\r\\nTitulo = Nuevo')");
        c().exec("INSERT INTO rpts350 (ID, NombreBase, Titulo, rpt) VALUES ('R01', 'Existencias', 'Existencias', '[GENERAL]')");
        c().exec("INSERT INTO vistas350 (ID, Titulo, vista) VALUES ('V01', 'Vista', '[GENERAL]')");
        // The script is data here: the doubled quotes become single ones once stored. Pendiente =
        // -1 marks it as still to be run, and a completed pull leaves it at 0. Its only effect is
        // one row in parametros, which shows whether it ran.
        c().exec("INSERT INTO script350 (ID, Comentario, Sentencia, Pendiente) VALUES "
                 "(1, 'marca', 'INSERT INTO parametros (Variable, Valor) VALUES (''PULL_PRUEBA'', ''hecho'');', -1)");
        // Clears what an earlier run may have left, otherwise the row would prove nothing about
        // this one.
        l().exec("DELETE FROM parametros WHERE Variable = 'PULL_PRUEBA'");
    }
    // The dialog connected to the central database, the test account standing in for the guest.
    std::unique_ptr<dlgActualizar> Conectado() {
        auto d = std::make_unique<dlgActualizar>();
        const auto srv = central().server();
        // The constructor has already filled in the default guest account and database name, so
        // these values must be set after it and before the click that connects.
        d->sm->Host_R = srv.host;
        d->sm->NombreBD_R = central().name();
        d->sm->Usuario_R = srv.user;
        d->sm->PassWord_R = srv.password;
        d->show();
        d->CmdConnect->click();
        return d;
    }
    // One digit per button, in the order connect, update, close, with 1 for enabled. "101" is a
    // dialog not yet connected, "111" one ready to pull, and "011" one whose run has finished.
    static QString Estados(const dlgActualizar& d) {
        return QStringLiteral("%1%2%3").arg(d.CmdConnect->isEnabled()).arg(d.CmdAct->isEnabled()).arg(d.cmdCerrar->isEnabled());
    }
};

TEST_F(Pull, OpensNotConnectedWithTheSessionAccountLocallyAndTheGuestCentrally) {
    // The dialog is never shown here: the values checked next are those the constructor leaves.
    dlgActualizar d;
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Actualizaciones..."));
    EXPECT_EQ(d.sm->Usuario_L, telvar::test::serverInfo().user);
    EXPECT_EQ(d.sm->NombreBD_L, db().name());
    EXPECT_EQ(d.sm->Usuario_R, QStringLiteral("Invitado"));
    EXPECT_EQ(d.sm->NombreBD_R, QStringLiteral("telvarcfg35"));
    for (QCheckBox* c : d.Chk) EXPECT_TRUE(c->isChecked());
    EXPECT_EQ(Estados(d), "101");
    // Without a host the connection must fail, and the buttons must stay at "101" so that the user
    // can try again.
    d.sm->Host_R.clear();
    // Answers are queued before the click because the message appears and is answered inside it;
    // queued afterwards they would come too late.
    answers().answerMessage(vbOK).text(QStringLiteral("No se pudo establecer conexión"));
    d.CmdConnect->click();
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(Estados(d), "101");
}

TEST_F(Pull, BringsTheCompanyTypesMenuDefinitionsAndScriptsThenRunsThePendingOnes) {
    dataforms::TsrVistas& vistas = dataforms::VistasAPP();
    // The pull borrows this shared object, so it is given the local connection first. The check
    // after the run needs a known pointer to compare with.
    vistas.setEntornoDatos(local());
    auto d = Conectado();
    ASSERT_EQ(Estados(*d), "111");
    answers().answerMessage(vbOK).text(QStringLiteral("Se ha completado la Actualizacion"));
    d->CmdAct->click();
    EXPECT_ALL_ANSWERED();
    // Finished: "Conectar..." stays off until the dialog opens again.
    EXPECT_EQ(Estados(*d), "011");
    // Items of the session's company type only (type 0 here).
    EXPECT_EQ(l().scalar("SELECT GROUP_CONCAT(CodForm ORDER BY CodForm) FROM menup WHERE CodForm IN ('C0198', 'C0199')"), "C0198");
    EXPECT_EQ(l().scalar("SELECT GROUP_CONCAT(IdItem ORDER BY IdItem) FROM menu WHERE IdItem LIKE '01.1.9_'"), "01.1.98");
    EXPECT_EQ(l().scalar("SELECT CONCAT(CodForm, Titulo) FROM forms350"), "C0198Nuevo");
    EXPECT_EQ(l().scalar("SELECT ID FROM rpts350"), "R01");
    EXPECT_EQ(l().scalar("SELECT ID FROM vistas350"), "V01");
    EXPECT_EQ(l().scalar("SELECT Valor FROM parametros WHERE Variable = 'PULL_PRUEBA'"), "hecho");
    // The row arrived with -1, so 0 shows that the script was marked as done after running, not
    // merely copied.
    EXPECT_EQ(l().scalar("SELECT Pendiente FROM script350 WHERE ID = 1"), "0");
    // The views object has the session's connection again.
    EXPECT_EQ(vistas.EntornoDatos(), local());

    // Another run on the same connections, with nothing ticked: the scripts alone.
    for (QCheckBox* c : d->Chk) c->setChecked(false);
    answers().answerMessage(vbOK).text(QStringLiteral("Se ha completado la Actualizacion"));
    d->CmdAct->click();
    EXPECT_ALL_ANSWERED();
}

TEST_F(Pull, EscCancelsTheFirstTransactionWholeAndASecondPressIsIgnored) {
    // Taken before the run, because the expected result of a cancel is whatever was there, not a
    // fixed value.
    const QString menuAntes = l().scalar("SELECT COUNT(*) FROM menu");
    const QString menupAntes = l().scalar("SELECT GROUP_CONCAT(CodForm ORDER BY CodForm) FROM menup");
    auto d = Conectado();
    // ItemGrupo can be emitted many times in a run. Without this flag each one would press Esc
    // again and need another answer.
    bool unaVez = false;
    // With a direct connection the lambda runs inside the emitting call, so the click and the key
    // arrive in the middle of the run and not after it.
    QObject::connect(d->sm.get(), &sync::EspejoTablas::ItemGrupo, d.get(), [&](int&) {
        if (unaVez) return;
        unaVez = true;
        d->CmdAct->click();  // while the run is under way: refused, nothing asked
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(d.get(), &esc);
    }, Qt::DirectConnection);
    // The only answer queued: neither the refused second click nor the cancelled run may bring up
    // a message of its own.
    answers().answerMessage(vbYes).text(QStringLiteral("¿Desea cancelar el proceso de Sincronizacion?"));
    d->CmdAct->click();
    EXPECT_ALL_ANSWERED();
    // Unlike a completed run, which ends at "011", a cancelled one leaves the connect button
    // enabled too.
    EXPECT_EQ(Estados(*d), "111");
    EXPECT_EQ(l().scalar("SELECT COUNT(*) FROM menu"), menuAntes);
    EXPECT_EQ(l().scalar("SELECT GROUP_CONCAT(CodForm ORDER BY CodForm) FROM menup"), menupAntes);
    // The scripts must not run after a cancel, even though the pending one was waiting in the
    // central table.
    EXPECT_EQ(l().scalar("SELECT COUNT(*) FROM parametros WHERE Variable = 'PULL_PRUEBA'"), "0");
}

TEST_F(Pull, OnlyLevelFiveMayPull) {
    // One below the level required. The connection still succeeds, and the refusal comes only when
    // the update is clicked.
    Sesion().nivelUsuario = 4;
    auto d = Conectado();
    answers().answerMessage(vbOK).textContains(QStringLiteral("Nivel 5"));
    d->CmdAct->click();
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(Estados(*d), "111");
    // SetUp emptied the local table and the central one has a row, so 0 shows that nothing was
    // copied.
    EXPECT_EQ(l().scalar("SELECT COUNT(*) FROM forms350"), "0");
}

// --- root's definition window ---

TEST(frmSoporteNombres, TheFileNameIsCutAtItsFirstDot) {
    // The folder has to be removed before the cut: cutting "C:\Def.2016\C0106.txt" at its first
    // dot would give "Def" and not C0106. Both kinds of slash count as separators, and a bare file
    // name or an empty path must work too.
    const struct {
        const char* ruta;
        const char* nombre;
    } casos[] = {{"", ""},
                 {"C:\\Defs\\C0105.old.txt", "C0105"},
                 {"C:\\Def.2016\\C0106.txt", "C0106"},
                 {"/home/ana/Def.2016/C0107.txt", "C0107"},
                 {"F12_VENTAS.ini", "F12_VENTAS"}};
    for (const auto& c : casos) EXPECT_EQ(frmSoporte::ObtenerNombre(QString::fromUtf8(c.ruta)), QString::fromUtf8(c.nombre)) << c.ruta;
    // A code that could leave the download folder writes no file.
    for (const char* malo : {"../C0101", "C01/x", "C01\\x", " "}) {
        // An empty path is the sign of refusal. Slashes of either kind and a blank code are
        // refused, for forms and reports alike.
        EXPECT_TRUE(frmSoporte::ArchivoForm(QString::fromLatin1(malo)).isEmpty()) << malo;
        EXPECT_TRUE(frmSoporte::ArchivoReporte(QString::fromLatin1(malo)).isEmpty()) << malo;
    }
}

class Soporte : public CentralSuite<Soporte> {
protected:
    void SetUp() override {
        CentralSuite::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        for (const char* t : {"forms350", "rpts350"}) c().exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
        // After C++ and SQL escaping, the first text is stored as: linea con 'comillas' y
        // \barras\. C1215 is listed for company type 0 and C12151 for type 1, and '../C9' is a
        // code that must not become a file name.
        c().exec("INSERT INTO forms350 (CodForm, Titulo, Nota, form) VALUES "
                 "('C1215', 'Config', 'n', 'linea con ''comillas'' y \\\\barras\\\\'), ('C12151', 'Variante', 'n', 'x'), "
                 "('../C9', 'Malo', 'n', 'x')");
        // The menu is emptied so that the report tree is built from the three entries below alone:
        // module 12, tab 12.3 and report item 12.3.01.
        c().exec("DELETE FROM menu");
        c().exec("REPLACE INTO menup (CodForm, Titulo, NombreRpt, Usos) VALUES ('R1299', 'Ventas', 'VENTAS', '0,1')");
        c().exec("INSERT INTO menu (IdItem, CodForm, Titulo, NombreRpt, Tipo) VALUES ('12', NULL, 'Sistema', NULL, 'MOD'), "
                 "('12.3', NULL, 'Informes', NULL, 'TAB'), ('12.3.01', 'R1299', 'Ventas', 'VENTAS', 'rpt')");
        // NombreBase matches the NombreRpt of item 12.3.01, which is what places this report under
        // that item in the tree.
        c().exec("INSERT INTO rpts350 (ID, NombreBase, Titulo, rpt) VALUES ('F12_VENTAS', 'VENTAS', 'Ventas del mes', 'x')");
        // The fixture owns this connection and the windows only get a raw pointer to it. Windows
        // are locals of the test body, so they are gone before it closes.
        central_ = telvar::test::openTsrADO(central().name(), central().server());
        ASSERT_TRUE(central_);
    }
    std::unique_ptr<frmSoporte> Abrir() {
        auto w = std::make_unique<frmSoporte>();
        // The connection has to be set before show(), which otherwise reports that there is none
        // and leaves the window empty.
        w->setED(central_.get());
        w->show();
        return w;
    }
    QString Archivo(const QString& nombre, const QString& texto) {
        // Dropped files go in a folder of their own, so they are never confused with those the
        // window writes under FormsBD or ReportesBD.
        const QString ruta = carpeta_.filePath(QStringLiteral("soltar/") + nombre);
        QDir().mkpath(QFileInfo(ruta).absolutePath());
        QFile f(ruta);
        // Opened without the Text flag, so \r\n is written as given on every platform and can be
        // compared with what the database stores.
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(texto.toUtf8());
        return ruta;
    }
    // The maintenance account, typed once per window.
    static void CuentaMantenimiento() {
        // The user is asked for first and the password second, so the order of the two answers
        // matters.
        const auto srv = telvar::test::serverInfo();
        answers().answerInput(srv.user);
        answers().answerInput(srv.password);
    }
    // Reads the keys of the top level only, which is enough for the flat list of forms but would
    // miss nodes nested in the report tree.
    static QStringList Claves(QTreeWidget* t) {
        QStringList k;
        for (int i = 0; i < t->topLevelItemCount(); ++i) k << t->topLevelItem(i)->data(0, Qt::UserRole).toString();
        return k;
    }
    std::unique_ptr<dbaccess::TsrADO> central_;
};

TEST_F(Soporte, ListsTheFormsOfTheCompanyTypeAndDownloadsOneUnchanged) {
    auto w = Abrir();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Forms"));
    EXPECT_TRUE(Claves(w->LstForms).contains(QStringLiteral("C1215")));
    EXPECT_FALSE(Claves(w->LstForms).contains(QStringLiteral("C12151")));
    // value(0) gives a null item when nothing matches, where indexing an empty list would be
    // undefined.
    w->LstForms->setCurrentItem(w->LstForms->findItems(QStringLiteral("C1215"), Qt::MatchExactly).value(0));
    w->LstForms_DblClick();
    const QString archivo = carpeta_.filePath(QStringLiteral("FormsBD/12/C1215.txt"));
    EXPECT_EQ(Leer(archivo), QStringLiteral("linea con 'comillas' y \\barras\\"));
    EXPECT_EQ(abiertos_, QStringList{archivo});
    // A code that would leave the folder is listed but never written.
    w->LstForms->setCurrentItem(w->LstForms->findItems(QStringLiteral("../C9"), Qt::MatchExactly).value(0));
    w->LstForms_DblClick();
    // The count is still the 1 of the first download. From FormsBD, "../C9" would lead to C9.txt
    // in the program folder itself, so that is where the next check looks.
    EXPECT_EQ(abiertos_.size(), 1);
    EXPECT_FALSE(QFile::exists(carpeta_.filePath(QStringLiteral("C9.txt"))));

    Sesion().numTipoEmpresa = 1;
    // The type is changed before a new window is opened, as the list is filled for the type then
    // in force. The temporary window lives until the end of the statement, long enough for its
    // keys to be read.
    EXPECT_TRUE(Claves(Abrir()->LstForms).contains(QStringLiteral("C12151")));
}

TEST_F(Soporte, DroppedFormFilesAreStoredOneByOneUntilOneLacksItsKeys) {
    auto w = Abrir();
    // The name has two dots and must give C0105. The note has a quote and ends in a backslash just
    // before the line break, characters that would damage the stored text if they were not
    // escaped.
    const QString nuevo = Archivo(QStringLiteral("C0105.old.txt"), QStringLiteral("[GENERAL]\r\nTitulo = Articulos\r\nNota = con 'comilla' y \\\r\n[FINSECCION]"));
    const QString existente = Archivo(QStringLiteral("C1215.txt"), QStringLiteral("[GENERAL]\r\nTitulo = Config 2\r\nNota = otra\r\n[FINSECCION]"));
    const QString sinNota = Archivo(QStringLiteral("C0110.txt"), QStringLiteral("[GENERAL]\r\nTitulo = X\r\n[FINSECCION]"));
    const QString tercero = Archivo(QStringLiteral("C0111.txt"), QStringLiteral("[GENERAL]\r\nTitulo = Y\r\nNota = z\r\n[FINSECCION]"));

    // Files from the desktop arrive as a URL drop on the list.
    QMimeData datos;
    datos.setUrls({QUrl::fromLocalFile(nuevo), QUrl::fromLocalFile(existente)});
    // In Qt item views the drag and drop events go to the viewport, not to the widget around it.
    QWidget* vista = w->LstForms->viewport();
    QDragEnterEvent entrar(QPoint(10, 10), Qt::CopyAction, &datos, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(vista, &entrar);
    // In a real drag, Qt delivers no drop to a widget that did not accept the enter event, so
    // going on without this would prove nothing.
    ASSERT_TRUE(entrar.isAccepted());
    QDropEvent soltar(QPointF(10, 10), Qt::CopyAction, &datos, Qt::LeftButton, Qt::NoModifier);
    CuentaMantenimiento();
    QApplication::sendEvent(vista, &soltar);
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(c().scalar("SELECT form FROM forms350 WHERE CodForm = 'C0105'"),
              QStringLiteral("[GENERAL]\r\nTitulo = Articulos\r\nNota = con 'comilla' y \\\r\n[FINSECCION]"));
    // C1215 already existed, so this checks an update. The last part is a comparison that MySQL
    // returns as 1 when the row's date is today's.
    EXPECT_EQ(c().scalar("SELECT CONCAT(Titulo, '|', Nota, '|', DATE(Fecha) = CURDATE()) FROM forms350 WHERE CodForm = 'C1215'"),
              "Config 2|otra|1");
    // Joins columns 1 and 3, the title and the note, to check that the open list shows the new
    // values without being reloaded.
    auto fila = [&](const char* codigo) {
        QTreeWidgetItem* it = w->LstForms->findItems(QString::fromLatin1(codigo), Qt::MatchExactly).value(0);
        return it ? it->text(1) + u'|' + it->text(3) : QStringLiteral("(sin item)");
    };
    EXPECT_EQ(fila("C0105"), QStringLiteral("Articulos|con 'comilla' y \\"));
    EXPECT_EQ(fila("C1215"), "Config 2|otra");

    // The second of three lacks its note: the first is stored, the third is not read.
    answers().answerMessage(vbOK).text(QStringLiteral("Es necesario definir las Variables Titulo y Nota en la Seccion General"));
    const QString primero = Archivo(QStringLiteral("C0109.txt"), QStringLiteral("[GENERAL]\r\nTitulo = W\r\nNota = v\r\n[FINSECCION]"));
    // No account is queued this time: the window already has its maintenance connection from the
    // first drop.
    w->LstForms_OLEDragDrop({primero, sinNota, tercero});
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(c().scalar("SELECT GROUP_CONCAT(CodForm ORDER BY CodForm) FROM forms350 WHERE CodForm IN ('C0109', 'C0110', 'C0111')"),
              "C0109");

    // A drag of the list onto itself, and of the bin onto the list, store nothing.
    w->LstForms_OLEStartDrag();
    w->LstForms_OLEDragDrop({tercero});
    // The drop must clear the origin; otherwise the next files from the desktop would be taken for
    // a drag that began in the list.
    EXPECT_TRUE(w->OrigenDrag.isEmpty());
    w->picPapelera_OLEStartDrag();
    answers().answerMessage(vbOK).text(QStringLiteral("La opcion de Deshacer Eleminar esta en desarrolo"));
    w->LstForms_OLEDragDrop({tercero});
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(c().scalar("SELECT COUNT(*) FROM forms350 WHERE CodForm = 'C0111'"), "0");
}

TEST_F(Soporte, AWrongMaintenanceAccountWritesNothing) {
    auto w = Abrir();
    answers().answerInput(QStringLiteral("nadie"));
    answers().answerInput(QStringLiteral("clave-falsa"));
    answers().answerMessage(vbOK).textContains(QStringLiteral("No se pudo establecer la conexion de mantenimiento"));
    // The file itself is valid, so only the refused account can explain why no row is stored.
    w->LstForms_OLEDragDrop({Archivo(QStringLiteral("C0120.txt"), QStringLiteral("[GENERAL]\r\nTitulo = A\r\nNota = b\r\n[FINSECCION]"))});
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(c().scalar("SELECT COUNT(*) FROM forms350 WHERE CodForm = 'C0120'"), "0");
}

TEST_F(Soporte, TheReportTreeItsUploadsAndAnAuthorisedDeletion) {
    auto w = Abrir();
    w->SstAct->setCurrentIndex(1);
    // The key joins the menu item's key, F12.3.01, and the report's ID, F12_VENTAS. The same
    // report under another item would have a different key.
    const QString claveRpt = QStringLiteral("F12.3.01F12_VENTAS");
    QTreeWidgetItem* rpt = frmSoporte::ObtenerNodo(w->tv, claveRpt);
    ASSERT_NE(rpt, nullptr);
    EXPECT_EQ(rpt->text(0), QStringLiteral("Ventas del mes"));
    // The icon number is kept in the node's data. A missing node gives -1, which cannot match any
    // of the numbers expected below.
    const auto icono = [&](const char* clave) {
        QTreeWidgetItem* n = frmSoporte::ObtenerNodo(w->tv, QString::fromLatin1(clave));
        return n ? n->data(0, Qt::UserRole + 2).toInt() : -1;
    };
    EXPECT_EQ(icono("Root"), 1);
    EXPECT_EQ(icono("M12"), 2);
    EXPECT_EQ(icono("T12.3"), 5);
    EXPECT_EQ(icono("F12.3.01"), 7);

    // The report's ID is its key less its parent's.
    w->tv->setCurrentItem(rpt);
    w->tv_DblClick();
    const QString archivo = carpeta_.filePath(QStringLiteral("ReportesBD/F12_VENTAS.ini"));
    EXPECT_EQ(abiertos_, QStringList{archivo});
    // This is the menu item and not a report, so a double click on it must open nothing and the
    // count stays at 1.
    w->tv->setCurrentItem(frmSoporte::ObtenerNodo(w->tv, QStringLiteral("F12.3.01")));
    w->tv_DblClick();
    EXPECT_EQ(abiertos_.size(), 1);

    // The same report again: its node gets the new title, none is added; a report of no menu
    // item is stored without a node; a missing title is "Estandard".
    CuentaMantenimiento();
    // The first file replaces a row that exists and the second adds a new one, so both ways of
    // storing are covered by one drop and one login.
    w->tv_OLEDragDrop({Archivo(QStringLiteral("F12_VENTAS.ini"), QStringLiteral("[GENERAL]\r\nNombreBase = VENTAS\r\nTituloMenu = Ventas 2\r\n[FINSECCION]")),
                       Archivo(QStringLiteral("R_OTRO.ini"), QStringLiteral("[GENERAL]\r\nNombreBase = OTRO\r\n[FINSECCION]"))});
    EXPECT_ALL_ANSWERED();
    // The node is looked up again rather than trusting the earlier pointer, as the upload may have
    // rebuilt it.
    rpt = frmSoporte::ObtenerNodo(w->tv, claveRpt);
    ASSERT_NE(rpt, nullptr);
    EXPECT_EQ(rpt->text(0), QStringLiteral("Ventas 2"));
    EXPECT_EQ(rpt->parent()->childCount(), 1);
    EXPECT_EQ(c().scalar("SELECT GROUP_CONCAT(CONCAT(ID, ':', Titulo) ORDER BY ID) FROM rpts350"), "F12_VENTAS:Ventas 2,R_OTRO:Estandard");
    EXPECT_EQ(frmSoporte::ObtenerNodo(w->tv, QStringLiteral("F12.3.01R_OTRO")), nullptr);

    // The bin: a refused authorisation deletes nothing; root's login deletes the row and the node.
    QStringList pedidos;
    // Captured by reference, so changing it later turns the same hook from refusing to accepting.
    bool acepta = false;
    GeneralPRG::InstalarAutorizar([&](const QString& codigo, const QString&, int nivel, const QString& usuarios, QString& accion,
                                      QString& mensaje, const QString& origen, QString&, TsrParametros*, ado::RecordsetPtr*) {
        // Each request is kept as code|level|users|action|origin|message, so one comparison can
        // check all its parts.
        pedidos << QStringLiteral("%1|%2|%3|%4|%5").arg(codigo).arg(nivel).arg(usuarios, accion, origen) + u'|' + mensaje;
        return acepta;
    });
    w->tv->setCurrentItem(rpt);
    w->tv_OLEStartDrag();
    // The text is empty because a report is identified by the tree's current node, not by what is
    // dropped. That is why the node is selected before the drag starts.
    w->picPapelera_OLEDragDrop(QString());
    // An ASSERT, because the next line reads pedidos[0] and would fail badly on an empty list.
    ASSERT_EQ(pedidos.size(), 1);
    EXPECT_TRUE(pedidos[0].startsWith(QStringLiteral("12\u00AC800|5|root|FORZARAUT|BD|Si esta seguro que desea Eliminar el Reporte << F12_VENTAS >>")));
    EXPECT_NE(frmSoporte::ObtenerNodo(w->tv, claveRpt), nullptr);
    acepta = true;
    // The drag is started again because each drop uses up its origin.
    w->tv_OLEStartDrag();
    w->picPapelera_OLEDragDrop(QString());
    // Searched by key and not through rpt, which may point to a deleted node by now.
    EXPECT_EQ(frmSoporte::ObtenerNodo(w->tv, claveRpt), nullptr);
    EXPECT_EQ(c().scalar("SELECT COUNT(*) FROM rpts350 WHERE ID = 'F12_VENTAS'"), "0");

    // A form dragged from the list onto the bin.
    w->SstAct->setCurrentIndex(0);
    w->LstForms_OLEStartDrag();
    // The spaces and lower case are deliberate: the code must still match C1215, both in the table
    // and in the list. The hook is still accepting at this point.
    w->picPapelera_OLEDragDrop(QStringLiteral(" c1215 "));
    EXPECT_EQ(c().scalar("SELECT COUNT(*) FROM forms350 WHERE CodForm = 'C1215'"), "0");
    EXPECT_FALSE(Claves(w->LstForms).contains(QStringLiteral("C1215")));
    EXPECT_TRUE(w->OrigenDrag.isEmpty());
}

TEST_F(Soporte, WithoutAConnectionTheWindowStaysEmpty) {
    frmSoporte w;
    // The message comes from show(), as setED was never called. It is the only one: the actions
    // below must end quietly, without asking for an account.
    answers().answerMessage(vbOK).textContains(QStringLiteral("No se ha establecido conexion com "));
    w.show();
    EXPECT_ALL_ANSWERED();
    w.SstAct->setCurrentIndex(1);
    w.LstForms_OLEDragDrop({Archivo(QStringLiteral("C0130.txt"), QStringLiteral("[GENERAL]\r\nTitulo = A\r\nNota = b\r\n[FINSECCION]"))});
    w.tv_DblClick();
    w.LstForms_DblClick();
    EXPECT_EQ(w.LstForms->topLevelItemCount(), 0);
    EXPECT_EQ(w.tv->topLevelItemCount(), 0);
    EXPECT_TRUE(abiertos_.isEmpty());
    EXPECT_EQ(c().scalar("SELECT COUNT(*) FROM forms350 WHERE CodForm = 'C0130'"), "0");
}

TEST_F(Soporte, TheResourceTabShowsAnEmbeddedText) {
    auto w = Abrir();
    w->SstAct->setCurrentIndex(3);
    // An export asks four questions in a row, so each round queues four answers. The second round
    // names a text that does not exist and queues no button answer, since no text should be shown.
    for (const char* v : {"VISTAS", "12MenuSinc", "x", "x"}) answers().answerInput(QString::fromLatin1(v));
    answers().answerButton(0).textContains(QStringLiteral("12MenuSinc"));
    w->cmdExportar[2]->click();
    for (const char* v : {"VISTAS", "no_existe", "x", "x"}) answers().answerInput(QString::fromLatin1(v));
    w->cmdExportar[2]->click();
    EXPECT_ALL_ANSWERED();
    w->cmdExportar[1]->click();
    // The whole list is compared, so this also shows that the two exports above opened no file.
    EXPECT_EQ(abiertos_, QStringList{carpeta_.filePath(QStringLiteral("AR/Vistas"))});
}

}  // namespace
