// Upkeep tools of Herramientas > Mantenimiento: product reactivation, last-purchase dates, the
// configuration backup and the list of documents without voucher.
#include "HerramientasSuite.h"

#include <QDateTime>
#include <QFile>
#include <QScopeGuard>

#include "Cifrar.h"
#include "CierreAnio.h"

#include "EjecutarScript.h"
#include "MantenimientoDatos.h"
#include "MantenimientoInventario.h"
#include "VbFormat.h"
#include "VentanasDatos.h"

using namespace telvar;
using namespace telvar::tools;
using telvar::test::answers;

// Exercises the maintenance tools one by one: product activation, last-purchase dates,
// configuration backup, unposted documents and script files. SetUp empties the document tables and
// catches the path of any log the program would open; Entrada adds purchase documents, Fechas and
// Log turn results into one string each. A test queues its answers, clicks the menu method and
// checks database, messages or log. Some tests change tables, triggers, accounts or databases that
// SetUp does not reset, so they restore them themselves.
class MantenimientoTest : public fixtures::HerramientasSuite<MantenimientoTest> {
protected:
    void SetUp() override {
        HerramientasSuite::SetUp();
        if (IsSkipped() || HasFailure()) return;
        Vaciar({"itemsentradas", "documentosentrada", "itemssalidas", "documentossalida", "transacciones"});
        forms::VentanaDatos::setAbridorArchivos([this](const QString& ruta) { abiertos << ruta; });
    }
    void TearDown() override {
        // The installed function writes to this fixture's list and may not outlive it.
        forms::VentanaDatos::setAbridorArchivos({});
        HerramientasSuite::TearDown();
    }
    // The digits after the first letter of the id become Orden, so E2 gets 2. Each product in
    // lineas makes one line, and an empty list leaves a header without lines. An afecto of 0 marks
    // lines that did not affect the cost.
    void Entrada(const char* id, const char* tipo, const char* fecha, const QStringList& lineas, int afecto = -1) {
        raw().exec(QStringLiteral("INSERT INTO documentosentrada (IdDocEnt, TipoDocumento, NumeroDoc, Fecha, Mes, Puesto, Orden, FormaPago) "
                                  "VALUES ('%1', '%2', '%1', '%3', '2603', 1, %4, 1)")
                       .arg(QLatin1String(id), QLatin1String(tipo), QLatin1String(fecha))
                       .arg(QString::fromLatin1(id).mid(1).toInt()));
        int n = 0;
        for (const QString& p : lineas)
            raw().exec(QStringLiteral("INSERT INTO itemsentradas (IdEntrada, DocRelacionado, CodProducto, Cant, AfectoCosto) "
                                      "VALUES ('%1-%2', '%1', '%3', 1, %4)")
                           .arg(QLatin1String(id))
                           .arg(++n)
                           .arg(p)
                           .arg(afecto));
    }
    QString Fechas() {
        // CONCAT with a NULL date gives NULL, which GROUP_CONCAT leaves out; IFNULL keeps the
        // product in the list as GEN002=-.
        return q("SELECT GROUP_CONCAT(CONCAT(CodProducto, '=', IFNULL(FechaUC, '-')) ORDER BY CodProducto) FROM costos "
                 "WHERE CodProducto IN ('GEN001', 'GEN002', 'PAP001')");
    }
    QString Log() {
        // Anything but exactly one log returns a text such as <0 logs>, so the comparison fails
        // with the count in view.
        if (abiertos.size() != 1) return QStringLiteral("<%1 logs>").arg(abiertos.size());
        QFile f(abiertos.takeFirst());
        f.open(QIODevice::ReadOnly);
        QStringList r;
        // Only the document lines carry " Pto. "; other text in the log is left out of the
        // comparison.
        for (const QString& s : QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n")))
            if (s.contains(QStringLiteral(" Pto. "))) r << s;
        return r.join(u'|');
    }
    QStringList abiertos;
};

TEST_F(MantenimientoTest, AHiddenProductIsActivatedAfterTheSupervisorPicksIt) {
    // View and permission row are removed so that the tool has to make both itself.
    raw().exec("DROP VIEW IF EXISTS v_productos_ocultos");
    raw().exec("DELETE FROM permisos_especiales WHERE Codigo = '01_304'");
    raw().exec("UPDATE productos SET Activo = 0 WHERE IdProd = 'GEN002'");
    permisos = {"01_304"};
    QString ofrecidos;
    enAutorizar = [&](TsrParametros& p) {
        // Read inside the callback: the view must already list the hidden product when the
        // supervisor is asked to pick one.
        ofrecidos = q("SELECT GROUP_CONCAT(Codigo, '|', Descripcion) FROM v_productos_ocultos");
        EXPECT_EQ(p.Item(QStringLiteral("Codigo")).Origen(), QStringLiteral("v_productos_ocultos"));
        // The blanks around the code have to be trimmed, as the message and the update below use
        // plain GEN002.
        p.Item(QStringLiteral("Codigo")).setValor(Variant(QStringLiteral(" GEN002 ")));
    };
    answers().answerMessage(vbOK).text(QString::fromUtf8("Se ha activado correctamente el producto con código << GEN002 >>"));
    ActivarProductos(*ed).MnuInvenActProd_Click();
    EXPECT_EQ(ofrecidos, "GEN002|DETERGENTE EN POLVO MARCA: GENERICA REF. 1KG");
    EXPECT_EQ(q("SELECT Activo FROM productos WHERE IdProd = 'GEN002'"), "-1");
    EXPECT_EQ(q("SELECT CONCAT_WS('|', NivelReq, Descripcion, Accion) FROM permisos_especiales WHERE Codigo = '01_304'"),
              "5|Activar productos Ocultos|ForzarAut");

    // A code of no product is not reported as activated; a blank one ends silently.
    enAutorizar = [](TsrParametros& p) { p.Item(QStringLiteral("Codigo")).setValor(Variant(QStringLiteral("NO'EXISTE"))); };
    answers().answerMessage(vbOK).textContains(QString::fromUtf8("No se pudo activar el producto con código << NO'EXISTE >>"));
    ActivarProductos(*ed).MnuInvenActProd_Click();
    enAutorizar = [](TsrParametros& p) { p.Item(QStringLiteral("Codigo")).setValor(Variant(QStringLiteral("  "))); };
    // No answer is queued for this run, since a blank code brings up no message.
    ActivarProductos(*ed).MnuInvenActProd_Click();
    permisos.clear();
    answers().answerMessage(vbOK).text(QStringLiteral("El procedimeinto ha sido cancelado por el usuario"));
    ActivarProductos(*ed).MnuInvenActProd_Click();
}

TEST_F(MantenimientoTest, LastPurchaseDatesFollowPendingDocumentsAndOnlyMoveForward) {
    // Without the column the tool has to add it before it can mark documents.
    raw().exec("ALTER TABLE documentosentrada DROP COLUMN IF EXISTS ActFechaUC");
    raw().exec("UPDATE costos SET FechaUC = NULL");
    // Later than any purchase of PAP001 below, so this date must survive the run.
    raw().exec("UPDATE costos SET FechaUC = '2026-03-20' WHERE CodProducto = 'PAP001'");
    // E2 is inserted before the older E1, so a date taken from whichever document was stored last
    // would be wrong for GEN001.
    Entrada("E2", "FC", "2026-03-10", {"GEN001", "PAP001"});
    Entrada("E1", "FC", "2026-03-05", {"GEN001", "GEN002"});
    Entrada("E3", "EM", "2026-03-12", {"GEN002"});          // its type does not affect costs
    Entrada("E4", "FC", "2026-03-11", {});                  // no lines: marked all the same
    ActualizarFechaUC(*ed).mnuActFechaUC_Click();
    // GEN001 takes March 10 from E2 over March 5 from E1, GEN002 has only E1, since E3 does not
    // count, and PAP001 keeps its 20th.
    EXPECT_EQ(Fechas(), "GEN001=2026-03-10,GEN002=2026-03-05,PAP001=2026-03-20");
    EXPECT_EQ(q("SELECT GROUP_CONCAT(IdDocEnt, '=', ActFechaUC ORDER BY IdDocEnt) FROM documentosentrada"), "E1=-1,E2=-1,E3=0,E4=-1");
    answers().answerMessage(vbOK).text(QStringLiteral("No hay documentos pendientes por Actualizar FechaUC"));
    // E3 still has mark 0, yet it is not reported as pending, because its type is left out.
    ActualizarFechaUC(*ed).mnuActFechaUC_Click();

    // Lines that did not affect cost are asked about; No leaves the document pending.
    Entrada("E5", "FC", "2026-03-25", {"GEN002"}, 0);
    const QString pregunta = QString::fromUtf8("El documento [FC: E5] del mes [2603] tiene items que no afectaron el Costo\r\n"
                                               "¿Desea continuar?");
    answers().answerMessage(vbNo).text(pregunta);
    ActualizarFechaUC(*ed).mnuActFechaUC_Click();
    EXPECT_EQ(q("SELECT ActFechaUC FROM documentosentrada WHERE IdDocEnt = 'E5'"), "0");
    answers().answerMessage(vbYes).text(pregunta);
    ActualizarFechaUC(*ed).mnuActFechaUC_Click();
    // After Yes, GEN002 moves on from March 5 to March 25.
    EXPECT_EQ(Fechas(), "GEN001=2026-03-10,GEN002=2026-03-25,PAP001=2026-03-20");
}

TEST_F(MantenimientoTest, AFailedCostUpdateNamesTheDocumentAndLeavesTheRestPending) {
    Entrada("E1", "FC", "2026-03-05", {"GEN001"});
    Entrada("E2", "FC", "2026-03-06", {"GEN002"});
    ActualizarFechaUC(*ed).mnuActFechaUC_Click();  // the column is there from now on
    // The first run marked both documents and set their dates; undoing this makes them pending
    // again.
    raw().exec("UPDATE documentosentrada SET ActFechaUC = 0");
    raw().exec("UPDATE costos SET FechaUC = NULL");
    // The trigger makes every update of costos fail, which stands for an error in the middle of
    // the run.
    raw().exec("CREATE TRIGGER tst_costos_bu BEFORE UPDATE ON costos FOR EACH ROW SIGNAL SQLSTATE '45000'");
    answers().answerMessage(vbOK).text(QStringLiteral("Ocurrio un error Actualizando costos para el documento [FC: E1] del mes [2603]"));
    ActualizarFechaUC(*ed).mnuActFechaUC_Click();
    // Dropped before the checks, because a trigger left behind would break every later test that
    // updates costos.
    raw().exec("DROP TRIGGER tst_costos_bu");
    // E1 was undone and E2 not reached: the single queued message names E1 only.
    EXPECT_EQ(q("SELECT GROUP_CONCAT(ActFechaUC ORDER BY IdDocEnt) FROM documentosentrada"), "0,0");
    EXPECT_FALSE(ed->TransaccionIniciada());
}

TEST_F(MantenimientoTest, TheConfigurationTablesAreCopiedUnderTheMinuteOfTheRun) {
    auto& s = Sesion();
    // The session supplies the names of three of the tables, and the result message lists them by
    // these names.
    s.tablaVistas = QStringLiteral("vistas350");
    s.tablaForms = QStringLiteral("forms350");
    s.tablaReportes = QStringLiteral("rpts350");
    const QString bk = QStringLiteral("bk_") + ed->BaseDatosActiva();
    raw().exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(bk));
    // Two runs in one minute: the second finds every copy there (and skips the menus).
    for (int intento = 0; intento < 2; ++intento) {
        // Taken before the first run and compared with the clock after the second.
        const QString minuto = QDateTime::currentDateTime().toString(QStringLiteral("yyyy_MM_dd_HH_mm"));
        answers().answerMessage(vbOK).text(
            QString::fromUtf8("Resultados: \r\nmenu Ok\r\nvistas350 Ok\r\nforms350 Ok\r\nrpts350 Ok\r\npermisos_especiales Ok"));
        BackUpConfiguracion(*ed).mnuBackUpConfig_Click();
        answers().answerMessage(vbOK).text(QString::fromUtf8(
            "Resultados: \r\nvistas350 Falló\r\nforms350 Falló\r\nrpts350 Falló\r\npermisos_especiales Falló"));
        BackUpConfiguracion(*ed).mnuBackUpConfig_Click();
        if (minuto == QDateTime::currentDateTime().toString(QStringLiteral("yyyy_MM_dd_HH_mm"))) {
            // Six tables carry the minute, one more than the names listed in the message. The
            // backslash makes the underscore before the minute a literal one, as a bare underscore
            // in LIKE matches any character.
            EXPECT_EQ(q(QStringLiteral("SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = '%1' AND "
                                       "table_name LIKE '%\\_%2'").arg(bk, minuto)),
                      "6");
            EXPECT_EQ(q(QStringLiteral("SELECT COUNT(*) FROM `%1`.`permisos_especiales_%2`").arg(bk, minuto)),
                      q("SELECT COUNT(*) FROM permisos_especiales"));
            break;
        }
        // Answers left over from the broken attempt would otherwise be given to the next one.
        answers().reset();  // the minute turned between the runs
        raw().exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(bk));
    }
    raw().exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(bk));
}

// A session's account that may not make the backup database asks for a server administrator's,
// as the restore does: without one nothing is made and the user is told what to do, in Spanish;
// with one the copy is made on the administrator's connection.
TEST_F(MantenimientoTest, TheConfigurationBackupRefusedByTheServerAsksForAServerAdministrator) {
    raw().exec("DROP USER IF EXISTS 'tvbk_prueba'@'%'");
    raw().exec("CREATE USER 'tvbk_prueba'@'%' IDENTIFIED BY 'clave-bk'");
    // SELECT on the company's database is all this account gets, so the server refuses it CREATE
    // DATABASE.
    raw().exec(QStringLiteral("GRANT SELECT ON `%1`.* TO 'tvbk_prueba'@'%'").arg(db().name()));
    const auto dialogo = Sesion().dialogoParametros;
    // Locals are destroyed in reverse order, so this guard, declared before propia, drops the
    // account only after that connection object is gone.
    const auto fin = qScopeGuard([this, dialogo] {
        raw().exec("DROP USER IF EXISTS 'tvbk_prueba'@'%'");
        Sesion().dialogoParametros = dialogo;
    });
    auto propia = test::openTsrADO(db().name(), QStringLiteral("tvbk_prueba"), QStringLiteral("clave-bk"));
    ASSERT_TRUE(propia);
    const QString bk = QStringLiteral("bk_") + propia->BaseDatosActiva();
    const auto fin2 = qScopeGuard([this, bk] { raw().exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(bk)); });
    raw().exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(bk));
    const QString pide = QStringLiteral("no puede crear Bases de Datos");
    // Asked through q(), not propia, because information_schema shows an account only the schemas
    // it has rights on.
    const auto existe = [&] {
        return q(QStringLiteral("SELECT COUNT(*) FROM information_schema.schemata WHERE schema_name = '%1'").arg(bk));
    };

    // No administrator given.
    Sesion().dialogoParametros = [](TsrParametros&) { return false; };
    answers().answerMessage(vbOK).title(QStringLiteral("BackUP Cofiguracion")).textContains(pide);
    // Two messages are expected: why an administrator is needed, then the result once none was
    // given.
    answers().answerMessage(vbOK).title(QStringLiteral("BackUP Cofiguracion")).textContains(QStringLiteral("No se copió la configuración"));
    BackUpConfiguracion(*propia).mnuBackUpConfig_Click();
    EXPECT_ALL_ANSWERED();
    const QList<Question> preguntas = answers().asked();
    ASSERT_FALSE(preguntas.isEmpty());
    EXPECT_TRUE(preguntas.last().text.contains(QStringLiteral("administrador del servidor")));
    // The server's own English error text must not reach the user.
    EXPECT_FALSE(preguntas.last().text.contains(QStringLiteral("denied"), Qt::CaseInsensitive));
    EXPECT_EQ(existe(), "0");

    // The server's administrator gives his account: the copy is made.
    const auto srv = test::serverInfo();
    // The same limited connection is used again; only the account given in the dialog differs, so
    // that is what makes the copy possible.
    Sesion().dialogoParametros = [&](TsrParametros& p) {
        p.Item("Cuenta_Administrador").setValor(Variant(srv.user));
        p.Item("Clave").setValor(Variant(srv.password));
        return true;
    };
    answers().answerMessage(vbOK).title(QStringLiteral("BackUP Cofiguracion")).textContains(pide);
    answers().answerMessage(vbOK).textContains(QStringLiteral("permisos_especiales Ok"));
    BackUpConfiguracion(*propia).mnuBackUpConfig_Click();
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(existe(), "1");
}

TEST_F(MantenimientoTest, DocumentsThatShouldHaveAVoucherAreListedInTheLog) {
    Sesion().fechaProg = VbDate::dateSerial(2026, 3, 15);
    // Level 2 is turned away and level 3, set below, is let in, which fixes the limit between
    // them.
    Sesion().nivelUsuario = 2;
    answers().answerMessage(vbOK).text(QStringLiteral("Usted no tiene privilegios suficientes para este procedimiento"));
    DocumentosSinContabilizar(*ed).mnuContabDSC_Click();
    Sesion().nivelUsuario = 3;
    // Nothing to list: said, and no log.
    answers().answerMessage(vbOK).text(QStringLiteral("No hay documentos sin contabilizar antes de la fecha de la sesión"));
    DocumentosSinContabilizar(*ed).mnuContabDSC_Click();
    EXPECT_ALL_ANSWERED();
    EXPECT_TRUE(abiertos.isEmpty());

    Entrada("E1", "FC", "2026-03-05", {"GEN001"});
    // Only documents before the program date count, so one dated on the day itself stays out.
    Entrada("E2", "FC", "2026-03-15", {"GEN001"});  // on the program date
    Entrada("E3", "FC", "2026-03-05", {});          // no lines
    Entrada("E4", "EM", "2026-03-05", {"GEN001"});  // does not post
    // Its Transaccion names a voucher that does not exist, as SetUp emptied transacciones, so the
    // document counts as having none.
    raw().exec("INSERT INTO documentossalida (IdDocSal, TipoDocumento, NumeroDoc, Fecha, Mes, Puesto, Orden, FormaPago, Transaccion) "
               "VALUES ('S1', 'FV', '0000007', '2026-03-02', '2603', 1, 1, 2, 'GONE')");
    // Two lines on one document, which must still appear once in the log.
    raw().exec("INSERT INTO itemssalidas (IdSalida, DocRelacionado, CodProducto, Cant) VALUES ('S1-1', 'S1', 'GEN001', 1), "
               "('S1-2', 'S1', 'GEN002', 1)");
    // A transfer inside the branch is never posted, its exit and its entry alike; one to a
    // workstation of another branch is.
    const QString interfaz = q("SELECT GROUP_CONCAT(CONCAT(IdComprobante, '=', Interface)) FROM comprobantes WHERE IdComprobante IN ('TS', 'TE')");
    const auto restaurar = qScopeGuard([&] {
        raw().exec("DELETE FROM traslados");
        raw().exec("DELETE FROM puestos WHERE IdPuesto IN (8, 9)");
        raw().exec("DELETE FROM sucursales WHERE Nombre = 'OTRA SUCURSAL'");
        for (const QString& par : interfaz.split(u','))
            raw().exec(QStringLiteral("UPDATE comprobantes SET Interface = %2 WHERE IdComprobante = '%1'").arg(par.section(u'=', 0, 0), par.section(u'=', 1)));
    });
    // Both transfer types are set to post, so that a transfer missing from the list can only be
    // missing because of its branches.
    raw().exec("UPDATE comprobantes SET Interface = -1 WHERE IdComprobante IN ('TS', 'TE')");
    // Workstation 1 is where the documents are; 8 joins its branch and 9 goes to a new branch with
    // the next id.
    const int sucursal = q("SELECT Sucursal FROM puestos WHERE IdPuesto = 1").toInt();
    raw().exec(QStringLiteral("INSERT INTO sucursales (IdSucursal, Nombre) VALUES (%1, 'OTRA SUCURSAL')").arg(sucursal + 1));
    raw().exec(QStringLiteral("INSERT INTO puestos (IdPuesto, Nombre, Sucursal) VALUES (8, 'BODEGA 8', %1), (9, 'OTRA SUCURSAL', %2)")
                   .arg(sucursal)
                   .arg(sucursal + 1));
    Entrada("E5", "TE", "2026-03-06", {"GEN001"});
    raw().exec("INSERT INTO documentossalida (IdDocSal, TipoDocumento, NumeroDoc, Fecha, Mes, Puesto, Orden, FormaPago) VALUES "
               "('S2', 'TS', '0000008', '2026-03-06', '2603', 1, 2, 1), ('S3', 'TS', '0000009', '2026-03-07', '2603', 1, 3, 1)");
    raw().exec("INSERT INTO itemssalidas (IdSalida, DocRelacionado, CodProducto, Cant) VALUES ('S2-1', 'S2', 'GEN001', 1), "
               "('S3-1', 'S3', 'GEN001', 1)");
    // S2 goes from 1 to 8 within the branch, with E5 as its entry. S3 goes from 1 to 9 in the
    // other branch and has no entry document.
    raw().exec("INSERT INTO traslados (IdDocSal, IdDocEnt, IdPuestoSal, IdPuestoEnt) VALUES ('S2', 'E5', 1, 8), ('S3', NULL, 1, 9)");
    DocumentosSinContabilizar(*ed).mnuContabDSC_Click();
    // Formatted by the program's own function, so the expected text follows the short date in use
    // instead of a fixed pattern.
    const QString corta = VbFormat::format(Variant::fromDate(VbDate::dateSerial(2026, 3, 5)), QStringLiteral("Short Date"));
    const QString corta3 = VbFormat::format(Variant::fromDate(VbDate::dateSerial(2026, 3, 7)), QStringLiteral("Short Date"));
    const QString corta2 = VbFormat::format(Variant::fromDate(VbDate::dateSerial(2026, 3, 2)), QStringLiteral("Short Date"));
    // The entry E1 comes before the exits although S1 has an earlier date, so the list is not
    // sorted by date as a whole.
    EXPECT_EQ(Log(), corta + QStringLiteral(" Pto. 1    FormaPago: 01 - FC: E1|") + corta2 +
                         QStringLiteral(" Pto. 1    FormaPago: 02 - FV: 0000007|") + corta3 +
                         QStringLiteral(" Pto. 1    FormaPago: 01 - TS: 0000009"));

    // A desktop without a program for the log: the list shows in the program's own viewer.
    forms::VentanaDatos::setAbridorArchivos({});
    // The desktop reports that it could not open the file, which is what brings up the built-in
    // viewer.
    Cifrar::InstalarEscritorio([](const QString&) { return false; });
    const auto fin = qScopeGuard([] { Cifrar::InstalarEscritorio({}); });
    answers().answerButton(0).textContains(QStringLiteral(" Pto. 1    FormaPago: 01 - FC: E1"));
    DocumentosSinContabilizar(*ed).mnuContabDSC_Click();
    EXPECT_ALL_ANSWERED();
    const QList<Question> vistas = answers().asked();
    ASSERT_FALSE(vistas.isEmpty());
    EXPECT_EQ(vistas.last().window, QStringLiteral("frmMostrarTexto"));
    EXPECT_TRUE(vistas.last().text.contains(QStringLiteral("FV: 0000007")));
}

TEST_F(MantenimientoTest, RootRunsAScriptFileAllOrNothingWithTheSessionYear) {
    Sesion().anioFiscal = QStringLiteral("2026");
    // Writes a script file with its configuration and the given statements, replacing the previous
    // one. The Parametros line names ANOFISCAL and the brace that marks it in the body.
    auto escribir = [&](const QString& cuerpo) {
        const QString ruta = carpeta.filePath(QStringLiteral("prueba.Sql"));
        QFile f(ruta);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(("[CONFIG]\r\nIdScript = Prueba\r\nModoExecute = Transaccion\r\nParametros = ANOFISCAL | {\r\n"
                 "PasoApaso = 0\r\n[FINSECCION]\r\n[SCRIPT]\r\n" + cuerpo + "\r\n[FINSECCION]\r\n").toUtf8());
        return ruta;
    };
    const QString origen = QStringLiteral("Origen de Script");
    // The user name is compared with its case: Root is refused and root, set below, is allowed.
    Sesion().usuario = QStringLiteral("Root");
    answers().answerMessage(vbOK).text(QString::fromUtf8("Usted no está autorizado para ejecutar Scripts."));
    EjecutarScript(*ed).mnuExecuteScript_Click();
    Sesion().usuario = QStringLiteral("root");
    // Button 2 ends the run with no further question. Button 0 goes on to ask for a script by
    // name, and button 1 for a file.
    answers().answerButton(2).title(origen);
    EjecutarScript(*ed).mnuExecuteScript_Click();
    answers().answerButton(0).title(origen);
    answers().answerInput(QStringLiteral("NOEXISTE")).title(QStringLiteral("Ejecutar Script"));
    answers().answerMessage(vbOK).text(QStringLiteral("No se encontro el Script"));
    EjecutarScript(*ed).mnuExecuteScript_Click();

    QString ruta = escribir(QStringLiteral("UPDATE sucursales SET Nombre = {ANOFISCAL} WHERE IdSucursal = 1;"));
    answers().answerButton(1).title(origen);
    answers().answerOpenFile(ruta).title(QStringLiteral("Buscar Script"));
    answers().answerMessage(vbOK).text(QStringLiteral("Proceso terminado"));
    EjecutarScript(*ed).mnuExecuteScript_Click();
    // {ANOFISCAL} becomes the last two digits of the session year, 2026 giving 26.
    EXPECT_EQ(q("SELECT Nombre FROM sucursales WHERE IdSucursal = 1"), "26");

    // A statement that fails undoes the ones before it; its text is behind the logo.
    ruta = escribir(QStringLiteral("UPDATE sucursales SET Nombre = 'OTRO' WHERE IdSucursal = 1;\r\nINSERT INTO no_existe VALUES (1);"));
    answers().answerButton(1).title(origen);
    answers().answerOpenFile(ruta);
    answers().answerButton(0).title(QStringLiteral("Error ejecutando Scripts"));
    EjecutarScript(*ed).mnuExecuteScript_Click();
    // The first statement had already set OTRO; 26 is back because both ran in one transaction.
    EXPECT_EQ(q("SELECT Nombre FROM sucursales WHERE IdSucursal = 1"), "26");
    EXPECT_TRUE(ed->LastErrorSQL().contains(QStringLiteral("no_existe")));

    // LF line ends with "--" and "#" comments: every statement runs.
    ruta = escribir(QStringLiteral("-- uno\nUPDATE sucursales SET Nombre = 'A' WHERE IdSucursal = 1;\n# dos\n"
                                   "UPDATE sucursales SET Nombre = CONCAT(Nombre, 'B') WHERE IdSucursal = 1;\n"
                                   "UPDATE sucursales SET Nombre = CONCAT(Nombre, 'C') WHERE IdSucursal = 1;"));
    answers().answerButton(1).title(origen);
    answers().answerOpenFile(ruta);
    answers().answerMessage(vbOK).text(QStringLiteral("Proceso terminado"));
    EjecutarScript(*ed).mnuExecuteScript_Click();
    // Each update adds a letter to the one before, so a skipped or reordered statement would give
    // something other than ABC.
    EXPECT_EQ(q("SELECT Nombre FROM sucursales WHERE IdSucursal = 1"), "ABC");

    // A script's own SQL mode and character set do not stay with the session.
    const QString ajustes = QStringLiteral("SELECT CONCAT_WS('|', @@SESSION.sql_mode, @@character_set_client, @@character_set_connection)");
    // Read over the tool's own connection, since these settings belong to a single connection.
    const QString antes = ed->CN()->scalar(ajustes);
    ruta = escribir(QStringLiteral("SET SESSION sql_mode = 'NO_BACKSLASH_ESCAPES';\r\n"
                                   "SET character_set_client = gbk, character_set_connection = gbk;\r\n"
                                   "UPDATE sucursales SET Nombre = 'D' WHERE IdSucursal = 1;"));
    answers().answerButton(1).title(origen);
    answers().answerOpenFile(ruta);
    answers().answerMessage(vbOK).text(QStringLiteral("Proceso terminado"));
    EjecutarScript(*ed).mnuExecuteScript_Click();
    // The new name proves that the script ran, so the unchanged settings below are not simply the
    // result of a script that did nothing.
    EXPECT_EQ(q("SELECT Nombre FROM sucursales WHERE IdSucursal = 1"), "D");
    EXPECT_EQ(ed->CN()->scalar(ajustes), antes);
    // SetUp does not reset sucursales, so the name is put back for the tests that follow.
    raw().exec("UPDATE sucursales SET Nombre = 'Sucursal Principal' WHERE IdSucursal = 1");
}

// On a year "Cerrar Año" closed, the last purchase date still comes from its purchases: the
// document's mark is the tool's own, not what the month says.
TEST_F(MantenimientoTest, ALastPurchaseDateIsTakenFromAClosedYear) {
    raw().exec("ALTER TABLE documentosentrada DROP COLUMN IF EXISTS ActFechaUC");
    raw().exec("UPDATE costos SET FechaUC = NULL");
    Entrada("E1", "FC", "2026-03-05", {"GEN001"});
    // SetUp leaves meses alone; the guard reopens the months however the test ends.
    const auto reabrir = qScopeGuard([this] { raw().exec("UPDATE meses SET Estado = 'A'"); });
    ASSERT_TRUE(schema::CierreAnio::CerrarMesesAnioAnterior(*ed, QStringLiteral("2027")).startsWith("Los meses de 2026"));
    ActualizarFechaUC(*ed).mnuActFechaUC_Click();
    // No answer was queued, so the closed month must not bring up a question or a refusal.
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(Fechas(), "GEN001=2026-03-05,GEN002=-,PAP001=-");
    // Mark, date and month run together: -1, 2026-03-05 and 2603. The mark is set while the
    // document's date and month stay as they were.
    EXPECT_EQ(q("SELECT CONCAT(ActFechaUC, Fecha, Mes) FROM documentosentrada"), "-12026-03-052603");
}
