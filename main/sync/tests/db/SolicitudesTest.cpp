// The node's requests carried out from the master: listed pending only, moved through, carried
// out in both databases under the special permission, refused when they name anything else.
#include <gtest/gtest.h>

#include "GeneralPRGPermisos.h"
#include "LoopbackServer.h"
#include "Question.h"
#include "SincroSuite.h"
#include "cSincro.h"

namespace telvar::sync::test {
namespace {

using telvar::test::answers;

// Fixture for requests that wait in the node's sincronizar_re and are carried out by cSincro on
// the master and on the node. SetUp gives both databases the same few rows, so a test can compare
// the two sides directly. A test files rows with Solicitud, opens the list with Abrir, selects one
// with mRsVS and runs EjecutarSolicitud. The outcome is then read through the raw connections m()
// and n(), not through the object under test.
class cSincroSolicitudes : public SincroSuite<cSincroSolicitudes> {
protected:
    void SetUp() override {
        SincroSuite::SetUp();
        // A return inside the base SetUp leaves that function alone, so its skip or failure is
        // checked again here before the databases are touched.
        if (IsSkipped() || HasFatalFailure()) return;
        AgregarNodoPrueba();
        permiso = true;
        pedidos.clear();
        // Stands in for the permission dialog. The request is logged as code:level:origin:user
        // before usuario is overwritten, so pedidos shows who asked, while the name Supervisor
        // handed back is the one expected later in UsuarioRemoto.
        GeneralPRG::InstalarAutorizar([this](const QString& codigo, const QString&, int nivel, const QString&, QString&,
                                             QString&, const QString& origen, QString& usuario, TsrParametros*,
                                             ado::RecordsetPtr*) {
            pedidos << codigo + QLatin1Char(':') + QString::number(nivel) + QLatin1Char(':') + origen + QLatin1Char(':') + usuario;
            usuario = QStringLiteral("Supervisor");
            return permiso;
        });
        n().exec(QStringLiteral("DELETE FROM sincronizar_re"));
        // The trigger lives in the node's database and outlasts a run that stops before dropping
        // it. Left there, it would make each later update of the node's transacciones fail.
        n().exec(QStringLiteral("DROP TRIGGER IF EXISTS tri_prueba_falla"));
        const QString producto = m().scalar(QStringLiteral("SELECT MIN(IdProd) FROM productos"));
        // Items go before the documents they name in DocRelacionado and are inserted after them,
        // the order a foreign key between the two tables would need.
        Ambos(QStringLiteral("DELETE FROM itemsentradas"));
        Ambos(QStringLiteral("DELETE FROM documentosentrada"));
        Ambos(QStringLiteral("DELETE FROM transacciones"));
        Ambos(QStringLiteral("INSERT INTO documentosentrada (IdDocEnt, Aprobado) VALUES ('E-1', -1), ('E-2', -1)"));
        // E-1 owns two items and E-2 one, so deleting E-1 must leave exactly E-2-1. The single
        // product id, read from the master, fills all three places and both databases.
        Ambos(QStringLiteral("INSERT INTO itemsentradas (IdEntrada, DocRelacionado, CodProducto) VALUES "
                             "('E-1-1', 'E-1', '%1'), ('E-1-2', 'E-1', '%1'), ('E-2-1', 'E-2', '%1')")
                  .arg(producto));
        // The doubled apostrophe stores the key T'2. The plain key T is there as a control: a key
        // cut at the apostrophe would hit that row instead. Aprobado is -1 for approved and 0 for
        // not approved.
        Ambos(QStringLiteral("INSERT INTO transacciones (IdTransaccion, NumeroComp, Aprobado) VALUES ('T-1', '1', -1), ('T''2', '2', 0), "
                             "('T', '3', 0)"));
    }
    void TearDown() override {
        // The installed callback captures this fixture, so it has to be taken out before the
        // fixture is destroyed.
        GeneralPRG::InstalarAutorizar({});
        SincroSuite::TearDown();
    }

    // A request as the approval dialog files it at the node.
    static void Solicitud(const QString& tabla, const QString& campo, const QString& valor, const QString& accion,
                          const QString& estado = QStringLiteral("PENDIENTE")) {
        // The value's apostrophes are doubled for the SQL literal, so T'2 is sent as T''2 and
        // stored as T'2. The five strings go into one arg call, which substitutes them in a single
        // pass; a percent sign inside a value is therefore not taken for a placeholder. Campo
        // fills both the key field and its alias.
        n().exec(QStringLiteral("INSERT INTO sincronizar_re (Tabla, vCampoLlave, AliasCampoLlave, ValorLlave, UsuarioLocal, "
                                "Explicacion, DesActivadoPor, Accion, Estado) VALUES ('%1', '%2', '%2', '%3', 'cajero', "
                                "'Hubo un error de Digitacion', '', '%4', '%5')")
                     .arg(tabla, campo, QString(valor).replace(QLatin1Char('\''), QStringLiteral("''")), accion, estado));
    }
    // Gives state and remote user as one string, such as APROBADO:Supervisor. CONCAT yields NULL
    // if either column is NULL, so this suits a request already carried out; for pending ones the
    // tests read Estado alone.
    static QString EstadoSolicitud(int id) {
        return n().scalar(QStringLiteral("SELECT CONCAT(Estado, ':', UsuarioRemoto) FROM sincronizar_re WHERE Id = %1").arg(id));
    }
    // Flattens a result for comparison: columns are joined by an equals sign and rows by a comma,
    // as in T=0,T'2=-1. No rows give an empty string. Row order is that of the query, so queries
    // that can return several rows need an ORDER BY.
    static QString Ids(telvar::test::RawOdbc& r, const QString& sql) {
        QStringList l;
        for (const QStringList& f : r.rows(sql)) l << f.join(u'=');
        return l.join(u',');
    }

    // The master connection is set first, then the nodes are listed, then the request list is
    // opened. An empty result from AbrirRV counts as a failure through value_or. The function must
    // stay void because ASSERT_TRUE returns without a value.
    void Abrir(cSincro& s) {
        s.NomUsuario = QStringLiteral("Admin");
        s.setEDMASTER(master_.get());
        ASSERT_TRUE(s.ListarNodos());
        ASSERT_TRUE(s.AbrirRV(0).value_or(false));
    }

    // The answer the permission callback gives; a test can change it between two requests.
    bool permiso = true;
    QStringList pedidos;
};

TEST_F(cSincroSolicitudes, ListsThePendingRequestsAndMovesThroughThem) {
    Solicitud(QStringLiteral("documentosentrada"), QStringLiteral("IdDocEnt"), QStringLiteral("E-1"), QStringLiteral("ELIMINAR"));
    Solicitud(QStringLiteral("transacciones"), QStringLiteral("IdTransaccion"), QStringLiteral("T-1"), QStringLiteral("DESAPROBAR"),
              QStringLiteral("DESACTIVADO"));
    Solicitud(QStringLiteral("transacciones"), QStringLiteral("IdTransaccion"), QStringLiteral("T-1"), QStringLiteral("DESAPROBAR"));
    Solicitud(QStringLiteral("transacciones"), QStringLiteral("IdTransaccion"), QStringLiteral("T'2"), QStringLiteral("APROBAR"));
    cSincro s;
    int movidas = 0;
    // Connected before Abrir, so the count of 0 expected further down also shows that opening the
    // list emits no MovRsVS.
    QObject::connect(&s, &cSincro::MovRsVS, [&] { ++movidas; });
    Abrir(s);
    // Four requests were filed, but the one in state DESACTIVADO is left out.
    ASSERT_EQ(s.rss()->RecordCount(), 3);

    QString texto;
    s.mRsVS(0, &texto);  // already on the first: no move, the text written again
    EXPECT_EQ(movidas, 0);
    EXPECT_EQ(texto, QStringLiteral("El Usuario: cajero Solicita ELIMINAR El siguiente Documento\r\n\r\n"
                                    "Tabla: documentosentrada\r\nRegistro: IdDocEnt = E-1\r\n\r\n"
                                    "El motivo de la Solicitud es: \r\nHubo un error de Digitacion"));
    // Code 2 steps to the next request and 3 jumps to the last, so the position goes 1, 2, 3 with
    // one signal for each move.
    s.mRsVS(2, &texto);
    s.mRsVS(3, &texto);
    EXPECT_EQ(movidas, 2);
    EXPECT_TRUE(texto.contains(QStringLiteral("T'2")));
    // Already on the last request, another 3 moves nothing, and 7 is no move code; neither emits a
    // signal.
    s.mRsVS(3, &texto);
    s.mRsVS(7, &texto);
    EXPECT_EQ(movidas, 2);
    // Code 1 steps back from 3 to 2, the DESAPROBAR request. The word tells the two apart, since
    // the text of the last request holds just APROBAR.
    s.mRsVS(1, &texto);
    EXPECT_EQ(s.rss()->AbsolutePosition(), 2);
    EXPECT_TRUE(texto.contains(QStringLiteral("DESAPROBAR")));
}

TEST_F(cSincroSolicitudes, CarriesOutRequestsInBothDatabasesAndMarksThemOnTheNode) {
    // Table name and action are filed in a different letter case from the other tests; the request
    // must still be recognised.
    Solicitud(QStringLiteral("DocumentosEntrada"), QStringLiteral("IdDocEnt"), QStringLiteral("E-1"), QStringLiteral("eliminar"));
    Solicitud(QStringLiteral("transacciones"), QStringLiteral("IdTransaccion"), QStringLiteral("T'2"), QStringLiteral("APROBAR"));
    Solicitud(QStringLiteral("transacciones"), QStringLiteral("IdTransaccion"), QStringLiteral("T-1"), QStringLiteral("DESAPROBAR"));
    // Deleting rows does not restart an auto-increment counter, so the first Id is read back
    // rather than taken to be 1.
    const int primero = n().scalar(QStringLiteral("SELECT MIN(Id) FROM sincronizar_re")).toInt();
    cSincro s;
    int movidas = 0;
    QObject::connect(&s, &cSincro::MovRsVS, [&] { ++movidas; });
    Abrir(s);
    QString texto;
    s.mRsVS(0, &texto);

    s.EjecutarSolicitud(&texto);
    // One permission covers both databases: a single entry, with Admin still the user at the time
    // of asking.
    EXPECT_EQ(pedidos, QStringList{QStringLiteral("12_102:5:BD:Admin")});
    for (telvar::test::RawOdbc* r : {&m(), &n()}) {
        EXPECT_EQ(Ids(*r, QStringLiteral("SELECT IdDocEnt FROM documentosentrada ORDER BY 1")), QStringLiteral("E-2"));
        EXPECT_EQ(Ids(*r, QStringLiteral("SELECT IdEntrada FROM itemsentradas ORDER BY 1")), QStringLiteral("E-2-1"));
    }
    EXPECT_EQ(EstadoSolicitud(primero), QStringLiteral("APROBADO:Supervisor"));
    // The request that followed is shown in its place.
    EXPECT_EQ(s.rss()->RecordCount(), 2);
    // The earlier mRsVS(0) did not move, so this one signal comes from the finished request
    // leaving the list.
    EXPECT_EQ(movidas, 1);
    EXPECT_TRUE(texto.contains(QStringLiteral("T'2")));

    // A key with an apostrophe is matched exactly.
    s.EjecutarSolicitud(&texto);
    // T'2 goes from 0 to -1 on both sides, while T keeps its 0 and T-1 is still waiting for its
    // own request.
    for (telvar::test::RawOdbc* r : {&m(), &n()})
        EXPECT_EQ(Ids(*r, QStringLiteral("SELECT IdTransaccion, Aprobado FROM transacciones ORDER BY 1")),
                  QStringLiteral("T=0,T'2=-1,T-1=-1"));
    // The last one: nothing follows, the text is cleared.
    s.EjecutarSolicitud(&texto);
    EXPECT_EQ(Ids(m(), QStringLiteral("SELECT Aprobado FROM transacciones WHERE IdTransaccion = 'T-1'")), QStringLiteral("0"));
    EXPECT_EQ(s.rss()->RecordCount(), 0);
    EXPECT_TRUE(texto.isEmpty());
    EXPECT_EQ(n().scalar(QStringLiteral("SELECT COUNT(*) FROM sincronizar_re WHERE Estado = 'APROBADO'")), QStringLiteral("3"));

    // Permission refused: nothing asked beyond it.
    permiso = false;
    s.EjecutarSolicitud(&texto);
}

TEST_F(cSincroSolicitudes, RefusesWhatARequestMayNotDoAndLeavesItPending) {
    // Each of these five requests breaks a different rule, and they are filed in the order of the
    // messages in casos.
    Solicitud(QStringLiteral("contenedores"), QStringLiteral("Salida"), QStringLiteral("C-1"), QStringLiteral("ELIMINAR"));
    Solicitud(QStringLiteral("productos"), QStringLiteral("IdProd"), QStringLiteral("P"), QStringLiteral("ELIMINAR"));
    // Aprobado is a real column but not the key. Used as one, the value 0 would match two rows, T
    // and T'2.
    Solicitud(QStringLiteral("transacciones"), QStringLiteral("Aprobado"), QStringLiteral("0"), QStringLiteral("ELIMINAR"));
    Solicitud(QStringLiteral("transacciones"), QStringLiteral("IdTransaccion"), QStringLiteral("T"), QStringLiteral("BORRAR"));
    Solicitud(QStringLiteral("transacciones"), QString(), QStringLiteral("T"), QStringLiteral("ELIMINAR"));
    cSincro s;
    Abrir(s);
    QString texto;
    s.mRsVS(0, &texto);
    const struct {
        const char* mensaje;
    } casos[] = {{"Eliminar un Contenedor despues de Sincronizar"},
                 {"La tabla << productos >> no se Sincroniza"},
                 {"El campo << Aprobado >> no es la llave de la tabla << transacciones >>"},
                 {"La accion << BORRAR >> no es valida"},
                 {"Esta Solicitud esta incompleta"}};
    // Request and message are paired by position. A refused request stays in the list, so the loop
    // has to step on with mRsVS(2) itself. The answer is scripted before the call that raises the
    // message, and EXPECT_ALL_ANSWERED confirms that it was shown.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.mensaje);
        answers().answerMessage(vbOK).textContains(QString::fromUtf8(c.mensaje));
        s.EjecutarSolicitud(&texto);
        EXPECT_ALL_ANSWERED();
        s.mRsVS(2, &texto);
    }
    EXPECT_EQ(s.rss()->RecordCount(), 5);
    EXPECT_EQ(n().scalar(QStringLiteral("SELECT COUNT(*) FROM sincronizar_re WHERE Estado = 'PENDIENTE'")), QStringLiteral("5"));
    EXPECT_EQ(m().scalar(QStringLiteral("SELECT COUNT(*) FROM transacciones")), QStringLiteral("3"));
}

TEST_F(cSincroSolicitudes, AFailureOnTheNodeLeavesTheRequestPendingAndARetryFinishesIt) {
    Solicitud(QStringLiteral("transacciones"), QStringLiteral("IdTransaccion"), QStringLiteral("T-1"), QStringLiteral("DESAPROBAR"));
    // SIGNAL aborts any update of the node's transacciones, while the master has no such trigger.
    // That makes one side fail after the other has succeeded.
    n().exec(QStringLiteral("CREATE TRIGGER tri_prueba_falla BEFORE UPDATE ON transacciones FOR EACH ROW "
                            "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'nodo fuera de servicio'"));
    cSincro s;
    Abrir(s);
    QString texto;
    s.mRsVS(0, &texto);
    answers().answerMessage(vbOK).textContains(QStringLiteral("<< NODO >>"));
    s.EjecutarSolicitud(&texto);
    EXPECT_ALL_ANSWERED();
    // The master is done first and keeps its change: 0 there against -1 on the node. The request
    // must stay pending, as it is what lets the node catch up.
    EXPECT_EQ(m().scalar(QStringLiteral("SELECT Aprobado FROM transacciones WHERE IdTransaccion = 'T-1'")), QStringLiteral("0"));
    EXPECT_EQ(n().scalar(QStringLiteral("SELECT Aprobado FROM transacciones WHERE IdTransaccion = 'T-1'")), QStringLiteral("-1"));
    EXPECT_EQ(n().scalar(QStringLiteral("SELECT Estado FROM sincronizar_re")), QStringLiteral("PENDIENTE"));
    EXPECT_EQ(s.rss()->RecordCount(), 1);

    n().exec(QStringLiteral("DROP TRIGGER tri_prueba_falla"));
    // The retry meets a master row that is already 0, so repeating a finished side must do no
    // harm.
    s.EjecutarSolicitud(&texto);
    for (telvar::test::RawOdbc* r : {&m(), &n()})
        EXPECT_EQ(r->scalar(QStringLiteral("SELECT Aprobado FROM transacciones WHERE IdTransaccion = 'T-1'")), QStringLiteral("0"));
    EXPECT_EQ(n().scalar(QStringLiteral("SELECT Estado FROM sincronizar_re")), QStringLiteral("APROBADO"));
}

// The master's connection lost before its side, the node's server killed after it: each time the
// request stays pending and a retry carries it out once on both sides.
TEST_F(cSincroSolicitudes, ASideLostBetweenTheSidesLeavesTheRequestPendingAndARetryFinishesIt) {
    Solicitud(QStringLiteral("documentosentrada"), QStringLiteral("IdDocEnt"), QStringLiteral("E-1"), QStringLiteral("ELIMINAR"));
    const QString antes = Ids(m(), QStringLiteral("SELECT IdEntrada FROM itemsentradas ORDER BY 1"));
    cSincro s;
    Abrir(s);
    QString texto;
    s.mRsVS(0, &texto);

    // Ends the connection held by master_ from the separate raw connection. The server itself
    // stays up, so m() can still be used for the checks.
    m().exec(QStringLiteral("KILL ") + master_->ConectionID());
    // Answers are scripted in the order the messages appear: the offer to reconnect is declined,
    // then the failure on MASTER is reported. Neither side may have changed afterwards.
    answers().answerMessage(vbNo).textContains(QStringLiteral("reconexi"));
    answers().answerMessage(vbOK).textContains(QStringLiteral("No se pudo consultar la Base de Datos << MASTER >>"));
    s.EjecutarSolicitud(&texto);
    EXPECT_ALL_ANSWERED();
    for (telvar::test::RawOdbc* r : {&m(), &n()})
        EXPECT_EQ(Ids(*r, QStringLiteral("SELECT IdEntrada FROM itemsentradas ORDER BY 1")), antes);
    EXPECT_EQ(n().scalar(QStringLiteral("SELECT Estado FROM sincronizar_re")), QStringLiteral("PENDIENTE"));

    // Retried: the master's connection comes back at the question; the node's server is gone.
    telvar::test::nodeServer().kill();
    answers().answerMessage(vbYes).textContains(QStringLiteral("reconexi"));
    answers().answerMessage(vbOK).textContains(QStringLiteral("<< NODO >>"));
    s.EjecutarSolicitud(&texto);
    EXPECT_ALL_ANSWERED();
    // E-1 is now gone from the master but still on the node, the half-done state that the next
    // attempt must complete.
    EXPECT_EQ(Ids(m(), QStringLiteral("SELECT IdDocEnt FROM documentosentrada ORDER BY 1")), QStringLiteral("E-2"));
    // Called for its effect: the killed server has to be running again before nodo() can reconnect
    // and the node's rows can be read.
    telvar::test::nodeServer();
    nodo().reconnect();
    EXPECT_EQ(Ids(n(), QStringLiteral("SELECT IdDocEnt FROM documentosentrada ORDER BY 1")), QStringLiteral("E-1,E-2"));
    EXPECT_EQ(n().scalar(QStringLiteral("SELECT Estado FROM sincronizar_re")), QStringLiteral("PENDIENTE"));

    // The list in s was opened on the server that was killed, so a new object opens it afresh. E-1
    // no longer exists on the master; its deletion there finds nothing, and the request must still
    // reach APROBADO.
    cSincro otra;
    Abrir(otra);
    otra.mRsVS(0, &texto);
    otra.EjecutarSolicitud(&texto);
    for (telvar::test::RawOdbc* r : {&m(), &n()}) {
        EXPECT_EQ(Ids(*r, QStringLiteral("SELECT IdDocEnt FROM documentosentrada ORDER BY 1")), QStringLiteral("E-2"));
        EXPECT_EQ(Ids(*r, QStringLiteral("SELECT IdEntrada FROM itemsentradas ORDER BY 1")), QStringLiteral("E-2-1"));
    }
    EXPECT_EQ(n().scalar(QStringLiteral("SELECT Estado FROM sincronizar_re")), QStringLiteral("APROBADO"));
    EXPECT_EQ(otra.rss()->RecordCount(), 0);
}

}  // namespace
}  // namespace telvar::sync::test
