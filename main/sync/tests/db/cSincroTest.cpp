// The change exchange between a master and a node: rows carried both ways and marked on their
// origin, the gates before a run, the answers to duplicates, cancel and a lost connection.
#include <QDate>
#include <QScopeGuard>
#include <gtest/gtest.h>

#include "LoopbackServer.h"
#include "Question.h"
#include "SentenciasSincro.h"
#include "SincroSuite.h"
#include "cSincro.h"

namespace telvar::sync::test {
namespace {

using telvar::test::answers;

class cSincroExchange : public SincroSuite<cSincroExchange> {
protected:
    void SetUp() override {
        SincroSuite::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        Ambos(QStringLiteral("DROP TABLE IF EXISTS sinc_prueba"));
        Ambos(QStringLiteral("DROP TABLE IF EXISTS sinc_trig"));
        Ambos(QStringLiteral("CREATE TABLE sinc_prueba (Codigo varchar(10) NOT NULL, Nombre varchar(60) DEFAULT NULL, "
                             "Valor decimal(12,2) DEFAULT NULL, Momento datetime DEFAULT NULL, Dia date DEFAULT NULL, "
                             "Cantidad int DEFAULT NULL, Sinc char(1) DEFAULT 'N', IdSinc varchar(200) DEFAULT '', "
                             "PRIMARY KEY (Codigo), UNIQUE KEY uk_nombre (Nombre)) ENGINE=InnoDB"));
        Ambos(QStringLiteral("CREATE TABLE sinc_trig (Id int NOT NULL, Texto varchar(40) DEFAULT NULL, "
                             "Sinc char(1) DEFAULT 'N', IdSinc varchar(200) DEFAULT '', PRIMARY KEY (Id)) ENGINE=InnoDB"));
        Ambos(QStringLiteral("CREATE TRIGGER tri_sinc_trig_bu BEFORE UPDATE ON sinc_trig FOR EACH ROW BEGIN "
                             "IF NEW.Sinc = 'Z' THEN SET NEW.Sinc = 'S'; ELSEIF OLD.Sinc = 'S' THEN SET NEW.Sinc = 'M'; "
                             "END IF; END"));
        AgregarNodoPrueba();
    }

    static void Mapa(const QString& tabla, const QString& llave, int idx, const QString& sep, const QString& origen,
                     const QString& destino, int orden, const QString& filtro = QStringLiteral("NULL")) {
        m().exec(QStringLiteral("INSERT INTO sincrobd (NomTabla, NomLlave, IdxLlave, SepTD, Origen, Destino, Filtro, Orden) "
                                "VALUES ('%1', '%2', %3, '%4', '%5', '%6', %7, %8)")
                     .arg(tabla, llave)
                     .arg(idx)
                     .arg(sep, origen, destino, filtro)
                     .arg(orden));
    }
    static void MapaPruebaAmbos() {
        Mapa(QStringLiteral("sinc_prueba"), QStringLiteral("Codigo"), 0, QStringLiteral("''"), QStringLiteral("NODO"),
             QStringLiteral("MASTER"), 1);
        Mapa(QStringLiteral("sinc_prueba"), QStringLiteral("Codigo"), 0, QStringLiteral("''"), QStringLiteral("MASTER"),
             QStringLiteral("NODO"), 2);
    }

    // One run as the window starts it, with the confirmation answered Yes and then `respuestas`.
    void Correr(cSincro& s, const std::function<void()>& respuestas = {}, const QString& opcion = QStringLiteral("CAMBIOS")) {
        answers().answerMessage(vbYes).textContains(QStringLiteral("Enviar y Recibir Cambios"));
        if (respuestas) respuestas();
        s.setEDMASTER(master_.get());
        ASSERT_TRUE(s.ListarNodos().has_value());
        s.Cancelar = false;
        s.BuscarCambios(opcion, 0);
        EXPECT_FALSE(s.Procesando);
    }

    static QList<QStringList> Filas(telvar::test::RawOdbc& r, const QString& tabla = QStringLiteral("sinc_prueba")) {
        return r.rows(QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(tabla));
    }
    static QStringList Estados(telvar::test::RawOdbc& r, const QString& tabla = QStringLiteral("sinc_prueba")) {
        QStringList l;
        for (const QStringList& f : r.rows(QStringLiteral("SELECT CONCAT(%1, ':', Sinc, ':', IdSinc) FROM %2 ORDER BY 1")
                                               .arg(tabla == QLatin1String("sinc_trig") ? QStringLiteral("Id")
                                                                                          : QStringLiteral("Codigo"),
                                                    tabla)))
            l << f[0];
        return l;
    }
    // The data columns alone (no marks), to compare both sides.
    static QList<QStringList> Datos(telvar::test::RawOdbc& r) {
        return r.rows(QStringLiteral("SELECT Codigo, Nombre, Valor, Momento, Dia, Cantidad FROM sinc_prueba ORDER BY 1"));
    }
};

TEST_F(cSincroExchange, ListsNodesOtherThanLocalInIdOrder) {
    AgregarNodo(5, QStringLiteral("Nodo Sur"), QStringLiteral("10.0.0.5"), QStringLiteral("sur"));
    cSincro s;
    s.setEDMASTER(master_.get());
    EXPECT_EQ(s.ListarNodos().value_or(QStringList()), (QStringList{QStringLiteral("Nodo Norte"), QStringLiteral("Nodo Sur")}));
    m().exec(QStringLiteral("DELETE FROM puestos WHERE IdPuesto > 1"));
    EXPECT_FALSE(s.ListarNodos().has_value());
}

TEST_F(cSincroExchange, CarriesPendingRowsBothWaysAndMarksThemOnTheirOrigin) {
    MapaPruebaAmbos();
    Mapa(QStringLiteral("sinc_trig"), QStringLiteral("Id"), 0, QString(), QStringLiteral("nodo"), QStringLiteral("master"), 3,
         QStringLiteral("''"));
    n().exec(QStringLiteral("INSERT INTO sinc_prueba VALUES ('N1', 'O''Brien \\\\ INSERT INTO x', 1234.50, "
                            "'2026-03-10 14:25:36', '2026-03-10', -7, 'N', '')"));
    n().exec(QStringLiteral("INSERT INTO sinc_prueba (Codigo, Sinc) VALUES ('N2', 'N')"));
    m().exec(QStringLiteral("INSERT INTO sinc_prueba VALUES ('M1', 'Maestro', 0.05, NULL, NULL, 3, 'N', '')"));
    n().exec(QStringLiteral("INSERT INTO sinc_trig (Id, Texto) VALUES (7, 'siete'), (8, NULL)"));

    cSincro s;
    QStringList estados;
    QObject::connect(&s, &cSincro::MsgStatus, [&](QString& t) { estados << t; });
    Correr(s);

    EXPECT_EQ(Datos(m()), Datos(n()));
    const QList<QStringList> enMaster = Filas(m());
    ASSERT_EQ(enMaster.size(), 3);
    EXPECT_EQ(enMaster[1][1], QStringLiteral("O'Brien \\ INSERT INTO x"));
    EXPECT_EQ(enMaster[1][2], QStringLiteral("1234.50"));
    EXPECT_EQ(enMaster[1][3], QStringLiteral("2026-03-10 14:25:36"));  // the time of day travels too
    EXPECT_TRUE(enMaster[2][1].isNull());                              // a NULL text stays NULL
    // Origin rows 'Z', their copies 'S'; both keep the key in IdSinc.
    EXPECT_EQ(Estados(m()), (QStringList{"M1:Z:M1", "N1:S:N1", "N2:S:N2"}));
    EXPECT_EQ(Estados(n()), (QStringList{"M1:S:M1", "N1:Z:N1", "N2:Z:N2"}));
    // With the trigger both sides end 'S'.
    EXPECT_EQ(Estados(m(), QStringLiteral("sinc_trig")), (QStringList{"7:S:7", "8:S:8"}));
    EXPECT_EQ(Estados(n(), QStringLiteral("sinc_trig")), (QStringList{"7:S:7", "8:S:8"}));
    EXPECT_TRUE(estados.contains(QStringLiteral("Actualizando sinc_trig... << NODO-MASTER >>")));
    EXPECT_EQ(estados.last(), QStringLiteral("Proceso terminado."));

    // A change at the node travels as an update of the row with the same IdSinc; NULL stays NULL.
    n().exec(QStringLiteral("UPDATE sinc_prueba SET Nombre = NULL, Cantidad = 9, Sinc = 'M' WHERE Codigo = 'N1'"));
    n().exec(QStringLiteral("UPDATE sinc_trig SET Texto = 'SIETE' WHERE Id = 7"));  // the trigger marks it 'M'
    Correr(s);
    EXPECT_EQ(Datos(m()), Datos(n()));
    EXPECT_TRUE(m().scalar(QStringLiteral("SELECT Nombre FROM sinc_prueba WHERE Codigo = 'N1'")).isNull());
    EXPECT_EQ(m().scalar(QStringLiteral("SELECT Texto FROM sinc_trig WHERE Id = 7")), QStringLiteral("SIETE"));
    EXPECT_EQ(Estados(n(), QStringLiteral("sinc_trig")), (QStringList{"7:S:7", "8:S:8"}));

    // Nothing pending: a third run sends nothing.
    int tablas = 0;
    QObject::connect(&s, &cSincro::InicioGrupo, [&](QString&, int&) { ++tablas; });
    Correr(s);
    EXPECT_EQ(tablas, 0);
    EXPECT_ALL_ANSWERED();
}

// The change statement reads as debug mode shows it; only a name that is not plain is quoted.
TEST_F(cSincroExchange, TheChangeStatementQuotesOnlyNamesThatAreNotPlain) {
    struct Caso {
        const char* consulta;
        const char* tabla;
        const char* sentencia;
    } casos[] = {
        {"SELECT 'A1' AS Codigo, 'O''Brien' AS Nombre, 'M' AS Sinc, 'A1' AS IdSinc", "sinc_prueba",
         "UPDATE sinc_prueba SET Codigo = 'A1',Nombre = 'O''Brien',Sinc = 'Z', IdSinc = 'A1' WHERE IdSinc  = 'A1';    "},
        {"SELECT 'A1' AS `Cod igo`, 'm' AS Sinc, 'A`1' AS IdSinc", "sinc prueba",
         "UPDATE `sinc prueba` SET `Cod igo` = 'A1',Sinc = 'Z', IdSinc = 'A`1' WHERE IdSinc  = 'A`1';    "},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.tabla);
        auto rs = master_->OpenRS(QString::fromUtf8(c.consulta));
        ASSERT_TRUE(rs);
        const MapaSincro mapa{QString::fromUtf8(c.tabla), QStringLiteral("Codigo"), 0, QStringLiteral("'")};
        EXPECT_EQ(SentenciasSincro::ArmarSentencia(mapa, *rs), QString::fromUtf8(c.sentencia));
    }
}

TEST_F(cSincroExchange, NewRowsTravelInBatchesAndARefusedBatchGoesRowByRow) {
    Mapa(QStringLiteral("sinc_prueba"), QStringLiteral("Codigo"), 0, QStringLiteral("''"), QStringLiteral("NODO"),
         QStringLiteral("MASTER"), 1);
    n().exec(QStringLiteral("INSERT INTO sinc_prueba (Codigo, Nombre, Cantidad) SELECT CONCAT('L', LPAD(seq, 4, '0')), "
                            "CONCAT('fila ', seq), seq FROM seq_1_to_1200"));
    // Only the second batch meets a row the master holds already.
    m().exec(QStringLiteral("INSERT INTO sinc_prueba (Codigo, Nombre, Sinc, IdSinc) VALUES ('L0700', 'vieja', 'S', 'L0700')"));
    cSincro s;
    Correr(s, [] { answers().answerMessage(vbYes).textContains(QStringLiteral("¿Desea reemplazar el Registro?")); });
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(Datos(m()), Datos(n()));
    EXPECT_EQ(n().scalar(QStringLiteral("SELECT COUNT(*) FROM sinc_prueba WHERE Sinc = 'Z' AND IdSinc = Codigo")),
              QStringLiteral("1200"));
    EXPECT_EQ(m().scalar(QStringLiteral("SELECT COUNT(*) FROM sinc_prueba WHERE Sinc IN ('N', 'M')")), QStringLiteral("0"));
}

TEST_F(cSincroExchange, GatesBeforeARun) {
    MapaPruebaAmbos();
    n().exec(QStringLiteral("INSERT INTO sinc_prueba (Codigo) VALUES ('N1')"));
    cSincro s;
    s.setEDMASTER(master_.get());
    ASSERT_TRUE(s.ListarNodos());
    // Not the master: nothing asked, nothing done.
    Sesion().tipoServidor = QStringLiteral("NODO");
    s.BuscarCambios(QStringLiteral("CAMBIOS"), 0);
    Sesion().tipoServidor = QStringLiteral("master");
    // No to the question.
    answers().answerMessage(vbNo).textContains(QStringLiteral("Enviar y Recibir Cambios"));
    s.BuscarCambios(QStringLiteral("CAMBIOS"), 0);
    EXPECT_FALSE(s.Procesando);
    // Under development.
    answers().answerMessage(vbYes);
    answers().answerMessage(vbOK).text(QStringLiteral("Esta funcion esta en Desarrollo"));
    s.BuscarCambios(QStringLiteral("TODO"), 0);
    EXPECT_TRUE(Filas(m()).isEmpty());
    EXPECT_ALL_ANSWERED();

    // A node that cannot be reached: a box, or only the status text when no option is given.
    m().exec(QStringLiteral("UPDATE puestos SET NombreBD = 'no_existe_bd' WHERE IdPuesto = 2"));
    cSincro otro;
    otro.setEDMASTER(master_.get());
    ASSERT_TRUE(otro.ListarNodos());
    answers().answerMessage(vbYes);
    // Named with the server and port tried.
    const QString noConecta = QStringLiteral("No se pudo conectar al NODO Nodo Norte (servidor %1, puerto %2)")
                                  .arg(m().scalar(QStringLiteral("SELECT IP_Nodo FROM puestos WHERE IdPuesto = 2")),
                                       QString::number(telvar::test::serverInfo().port));
    answers().answerMessage(vbOK).text(noConecta);
    otro.BuscarCambios(QStringLiteral("CAMBIOS"), 0);
    QStringList estados;
    QObject::connect(&otro, &cSincro::MsgStatus, [&](QString& t) { estados << t; });
    answers().answerMessage(vbYes);
    otro.BuscarCambios(QString(), 0);
    EXPECT_EQ(estados.last(), noConecta);
    EXPECT_FALSE(otro.Procesando);
}

TEST_F(cSincroExchange, EmptyMapEndsAtOnceAndDifferentColumnsStopTheRun) {
    cSincro s;
    QStringList estados;
    QObject::connect(&s, &cSincro::MsgStatus, [&](QString& t) { estados << t; });
    Correr(s);
    EXPECT_EQ(estados.last(), QStringLiteral("Proceso terminado."));

    n().exec(QStringLiteral("ALTER TABLE sinc_prueba CHANGE Nombre nombre varchar(60) DEFAULT NULL"));
    MapaPruebaAmbos();
    Mapa(QStringLiteral("sinc_trig"), QStringLiteral("Id"), 0, QString(), QStringLiteral("NODO"), QStringLiteral("MASTER"), 3);
    n().exec(QStringLiteral("INSERT INTO sinc_trig (Id) VALUES (1)"));
    estados.clear();
    Correr(s, [] { answers().answerMessage(vbOK).text(QStringLiteral("Las tablas Origen y Destino son Diferentes")); });
    EXPECT_FALSE(estados.contains(QStringLiteral("Proceso terminado.")));
    EXPECT_TRUE(Filas(m(), QStringLiteral("sinc_trig")).isEmpty());  // later tables untouched
}

TEST_F(cSincroExchange, FilterAndDirectionFromTheMap) {
    Mapa(QStringLiteral("sinc_prueba"), QStringLiteral("Codigo"), 0, QStringLiteral("''"), QStringLiteral("nodo"),
         QStringLiteral("Master"), 1, QStringLiteral("'Cantidad > 5'"));
    Mapa(QStringLiteral("sinc_prueba"), QStringLiteral("Codigo"), 0, QStringLiteral("''"), QStringLiteral("MASTER"),
         QStringLiteral("MASTER"), 2);
    n().exec(QStringLiteral("INSERT INTO sinc_prueba (Codigo, Cantidad) VALUES ('A', 1), ('B', 10)"));
    m().exec(QStringLiteral("INSERT INTO sinc_prueba (Codigo, Cantidad) VALUES ('C', 1)"));
    cSincro s;
    Correr(s);
    EXPECT_EQ(Estados(m()), (QStringList{"B:S:B", "C:N:"}));
    EXPECT_EQ(Estados(n()), (QStringList{"A:N:", "B:Z:B"}));
}

TEST_F(cSincroExchange, DuplicateAnswersReplaceOnlyTheRowOfTheSameKey) {
    Mapa(QStringLiteral("sinc_prueba"), QStringLiteral("Codigo"), 0, QStringLiteral("''"), QStringLiteral("NODO"),
         QStringLiteral("MASTER"), 1);
    m().exec(QStringLiteral("INSERT INTO sinc_prueba (Codigo, Nombre, Cantidad, Sinc) VALUES "
                            "('A', 'a maestro', 1, 'S'), ('B', 'b maestro', 1, 'S'), ('X', 'ocupado', 1, 'S'), "
                            "('E', 'igual', 5, 'N')"));
    n().exec(QStringLiteral("INSERT INTO sinc_prueba (Codigo, Nombre, Cantidad) VALUES "
                            "('A', 'a nodo', 2), ('B', 'b nodo', 2), ('C', 'ocupado', 2), ('D', 'd nodo', 2), "
                            "('E', 'igual', 5)"));
    cSincro s;
    Correr(s, [] {
        // Each question names the table and the record.
        answers().answerMessage(vbNo).textContains(QStringLiteral("Tabla << sinc_prueba >>, registro << A >>"));  // kept
        answers().answerMessage(vbYes).textContains(QStringLiteral("registro << B >>"));  // replaced
        // C collides on the name of another record: nothing to replace, nothing asked; it stays
        // pending, named with why, and the rows after it go on.
        answers().answerMessage(vbOK).textContains(QStringLiteral("quedan pendientes:\r\nC (ya existe otro registro"));
    });
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(m().rows(QStringLiteral("SELECT Codigo, Nombre, Cantidad FROM sinc_prueba ORDER BY 1")),
              (QList<QStringList>{{"A", "a maestro", "1"}, {"B", "b nodo", "2"}, {"D", "d nodo", "2"}, {"E", "igual", "5"},
                                  {"X", "ocupado", "1"}}));
    // E, the same record at both ends (two copies of one database), is only marked, unasked.
    EXPECT_EQ(Estados(n()), (QStringList{"A:Z:A", "B:Z:B", "C:N:", "D:Z:D", "E:Z:E"}));
    EXPECT_EQ(m().scalar(QStringLiteral("SELECT CONCAT(Sinc, IdSinc) FROM sinc_prueba WHERE Codigo = 'E'")), QStringLiteral("ZE"));
}

// A line never replaces a line of another document that took the same key at the other end;
// a record changed at both ends since the last exchange is named when the newer change wins.
TEST_F(cSincroExchange, ALineOfAnotherDocumentIsNeverReplacedAndChangesAtBothEndsAreNamed) {
    Ambos(QStringLiteral("DROP TABLE IF EXISTS sinc_lineas"));
    Ambos(QStringLiteral("CREATE TABLE sinc_lineas (IdLinea varchar(30) NOT NULL, DocRelacionado varchar(15) NOT NULL, "
                         "Cant int NOT NULL, Sinc char(1) DEFAULT 'N', IdSinc varchar(200) DEFAULT '', "
                         "PRIMARY KEY (IdLinea)) ENGINE=InnoDB"));
    Mapa(QStringLiteral("sinc_lineas"), QStringLiteral("IdLinea"), 0, QStringLiteral("''"), QStringLiteral("NODO"),
         QStringLiteral("MASTER"), 1);
    Mapa(QStringLiteral("sinc_prueba"), QStringLiteral("Codigo"), 0, QStringLiteral("''"), QStringLiteral("NODO"),
         QStringLiteral("MASTER"), 2);
    // Keys of lines typed before they carried the branch's prefix: "1" at both ends.
    m().exec(QStringLiteral("INSERT INTO sinc_lineas (IdLinea, DocRelacionado, Cant) VALUES ('1', '-0000000001', 10)"));
    n().exec(QStringLiteral("INSERT INTO sinc_lineas (IdLinea, DocRelacionado, Cant) VALUES ('1', 'N2-0000000001', 4), "
                            "('N2-2', 'N2-0000000001', 6)"));
    Ambos(QStringLiteral("INSERT INTO sinc_prueba (Codigo, Nombre, Sinc, IdSinc) VALUES ('K', 'antes', 'S', 'K')"));
    m().exec(QStringLiteral("UPDATE sinc_prueba SET Nombre = 'maestro', Sinc = 'M' WHERE Codigo = 'K'"));
    n().exec(QStringLiteral("UPDATE sinc_prueba SET Nombre = 'nodo', Sinc = 'M' WHERE Codigo = 'K'"));
    cSincro s;
    Correr(s, [] {
        answers().answerMessage(vbOK).textContains(
            QStringLiteral("registros de << sinc_lineas >>; quedan pendientes:\r\n1 (esa llave es de una línea de otro documento"));
        answers().answerMessage(vbOK).textContains(
            QStringLiteral("registros de << sinc_prueba >> se cambiaron en ambos lados; quedó el cambio del NODO y se "
                           "reemplazó el del otro lado:\r\nK"));
    });
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(m().rows(QStringLiteral("SELECT IdLinea, DocRelacionado, Cant FROM sinc_lineas ORDER BY 1")),
              (QList<QStringList>{{"1", "-0000000001", "10"}, {"N2-2", "N2-0000000001", "6"}}));
    EXPECT_EQ(n().rows(QStringLiteral("SELECT IdLinea, Sinc, IdSinc FROM sinc_lineas ORDER BY 1")),
              (QList<QStringList>{{"1", "N", ""}, {"N2-2", "Z", "N2-2"}}));
    EXPECT_EQ(m().scalar(QStringLiteral("SELECT Nombre FROM sinc_prueba WHERE Codigo = 'K'")), QStringLiteral("nodo"));
    Ambos(QStringLiteral("DROP TABLE sinc_lineas"));
}

// Before any row moves, the node's database must be the master's company and year, with a key
// prefix of its own; otherwise the run says which two databases it found and moves nothing.
TEST_F(cSincroExchange, ANodeOfAnotherCompanyOrYearOrWithTheMastersPrefixIsRefusedWithNothingApplied) {
    MapaPruebaAmbos();
    n().exec(QStringLiteral("INSERT INTO sinc_prueba (Codigo, Nombre) VALUES ('N1', 'nodo')"));
    m().exec(QStringLiteral("INSERT INTO sinc_prueba (Codigo, Nombre) VALUES ('M1', 'maestro')"));
    const QString nit = n().scalar(QStringLiteral("SELECT Nit FROM empresas ORDER BY Empresa LIMIT 1"));
    const QString mes = n().scalar(QStringLiteral("SELECT Valor FROM parametros WHERE Variable = 'MesInicial'"));
    const struct {
        const char* caso;
        QString cambio, deshacer, texto;
    } casos[] = {
        {"another company", QStringLiteral("UPDATE empresas SET Nit = '800999999-9'"),
         QStringLiteral("UPDATE empresas SET Nit = '%1'").arg(nit),
         QStringLiteral("(EMPRESA DE DEMOSTRACION S.A.S., NIT 800999999-9, año 20%1)").arg(mes.left(2))},
        {"another year", QStringLiteral("UPDATE parametros SET Valor = '1900' WHERE Variable = 'MesInicial'"),
         QStringLiteral("UPDATE parametros SET Valor = '%1' WHERE Variable = 'MesInicial'").arg(mes), QStringLiteral("año 2019)")},
        {"the master's prefix", QStringLiteral("UPDATE parametros SET Valor = '' WHERE Variable = 'PREFIJO'"),
         QStringLiteral("UPDATE parametros SET Valor = 'N2' WHERE Variable = 'PREFIJO'"),
         QStringLiteral("tiene el mismo PREFIJO")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        n().exec(c.cambio);
        cSincro s;
        Correr(s, [&] {
            answers().answerMessage(vbOK).textContains(c.texto);
        });
        EXPECT_ALL_ANSWERED();
        n().exec(c.deshacer);
        EXPECT_EQ(Estados(m()), (QStringList{"M1:N:"}));
        EXPECT_EQ(Estados(n()), (QStringList{"N1:N:"}));
    }
    // The refusal names both databases, and what to do.
    n().exec(QStringLiteral("UPDATE empresas SET Nit = '800999999-9'"));
    cSincro s;
    Correr(s, [&] {
        answers().answerMessage(vbOK).textContains(
            QStringLiteral("NODO Nodo Norte << %1 >> (EMPRESA DE DEMOSTRACION S.A.S., NIT 800999999-9, año 20%2)\r\n"
                           "no es de la misma empresa y año que la del MASTER << %3 >> (EMPRESA DE DEMOSTRACION S.A.S., NIT %4, "
                           "año 20%2).\r\nNo se intercambió ningún registro")
                .arg(nodo().name(), mes.left(2), db().name(), nit));
    });
    n().exec(QStringLiteral("UPDATE empresas SET Nit = '%1'").arg(nit));
    EXPECT_ALL_ANSWERED();
}

// A voucher pending at one end in a month closed at the other would be refused row by row
// half-way: the run is refused before anything moves, naming the month and the end to reopen.
TEST_F(cSincroExchange, AMonthClosedAtOneEndWhileTheOtherHasItsVouchersPendingIsRefusedBeforeAnything) {
    MapaPruebaAmbos();
    n().exec(QStringLiteral("INSERT INTO sinc_prueba (Codigo, Nombre) VALUES ('N1', 'nodo')"));
    const QString mes = m().scalar(QStringLiteral("SELECT LEFT(Valor, 2) FROM parametros WHERE Variable = 'MesInicial'")) +
                        QStringLiteral("03");
    for (const bool enNodo : {true, false}) {
        SCOPED_TRACE(enNodo ? "pending at the node" : "pending at the master");
        telvar::test::RawOdbc& origen = enNodo ? n() : m();
        telvar::test::RawOdbc& destino = enNodo ? m() : n();
        origen.exec(QStringLiteral("INSERT INTO transacciones (IdTransaccion, TipoComprobante, NumeroComp, Fecha, Mes, Sucursal, Ok) "
                                   "VALUES ('X-1', 'CC', 1, '20%1-03-10', '%2', 1, 0)")
                        .arg(mes.left(2), mes));
        destino.exec(QStringLiteral("UPDATE meses SET Estado = 'C' WHERE IdMes = '%1'").arg(mes));
        cSincro s;
        Correr(s, [&] {
            answers().answerMessage(vbOK).title(QStringLiteral("Mes cerrado")).textContains(
                QStringLiteral("(%1) ya esta cerrado en el %2 y el %3 tiene comprobantes o documentos de ese mes por enviar.\r\n"
                               "No se intercambió ningún registro: pida al administrador que reabra ese mes en el %2")
                    .arg(mes, enNodo ? QStringLiteral("MASTER") : QStringLiteral("NODO"),
                         enNodo ? QStringLiteral("NODO") : QStringLiteral("MASTER")));
        });
        EXPECT_ALL_ANSWERED();
        EXPECT_EQ(Estados(n()), (QStringList{"N1:N:"}));
        EXPECT_EQ(destino.scalar(QStringLiteral("SELECT COUNT(*) FROM transacciones WHERE IdTransaccion = 'X-1'")), QStringLiteral("0"));
        destino.exec(QStringLiteral("UPDATE meses SET Estado = 'A' WHERE IdMes = '%1'").arg(mes));
        origen.exec(QStringLiteral("DELETE FROM transacciones WHERE IdTransaccion = 'X-1'"));
    }
}

// A branch server whose clock runs a day ahead (its sessions' clock, as that server's account
// sees it) dates its documents in the next day or month: the exchange says so, naming both
// clocks, and goes on.
TEST_F(cSincroExchange, ABranchClockADayAheadIsTold) {
    MapaPruebaAmbos();
    n().exec(QStringLiteral("INSERT INTO sinc_prueba (Codigo, Nombre) VALUES ('N1', 'nodo')"));
    // An account without the server's administrative rights, whose sessions start a day ahead.
    const QString cuenta = QStringLiteral("reloj_nodo");
    n().exec(QStringLiteral("CREATE USER IF NOT EXISTS '%1'@'%' IDENTIFIED BY 'Reloj-2026'").arg(cuenta));
    n().exec(QStringLiteral("GRANT ALL PRIVILEGES ON `%1`.* TO '%2'@'%'").arg(nodo().name(), cuenta));
    n().exec(QStringLiteral("SET GLOBAL init_connect = 'SET timestamp = UNIX_TIMESTAMP() + 86400'"));
    const auto deshacer = qScopeGuard([&] {
        n().exec(QStringLiteral("SET GLOBAL init_connect = ''"));
        n().exec(QStringLiteral("DROP USER IF EXISTS '%1'@'%'").arg(cuenta));
    });
    Sesion().cuentaServidor = cuenta;
    Sesion().claveServidor = QStringLiteral("Reloj-2026");
    const QString manana = QDate::currentDate().addDays(1).toString(QStringLiteral("yyyy-MM-dd"));
    cSincro s;
    Correr(s, [&] {
        answers().answerMessage(vbOK).textContains(QStringLiteral("El reloj del servidor del NODO Nodo Norte marca ") + manana);
    });
    EXPECT_ALL_ANSWERED();
    // Told, not refused: the row went.
    EXPECT_EQ(Estados(m()), (QStringList{"N1:S:N1"}));
}

TEST_F(cSincroExchange, AnUpdateWithoutItsDestinationRowStaysPendingAndIsReported) {
    Mapa(QStringLiteral("sinc_prueba"), QStringLiteral("Codigo"), 0, QStringLiteral("''"), QStringLiteral("NODO"),
         QStringLiteral("MASTER"), 1);
    n().exec(QStringLiteral("INSERT INTO sinc_prueba (Codigo, Nombre, Sinc, IdSinc) VALUES ('P', 'perdido', 'M', 'P'), "
                            "('Q', 'igual', 'M', 'Q')"));
    m().exec(QStringLiteral("INSERT INTO sinc_prueba (Codigo, Nombre, Sinc, IdSinc) VALUES ('Q', 'igual', 'S', 'Q')"));
    cSincro s;
    Correr(s, [] {
        answers().answerMessage(vbOK).textContains(
            QStringLiteral("quedan pendientes:\r\nP (el otro lado no tiene el registro que se cambió)"));
    });
    EXPECT_EQ(Estados(n()), (QStringList{"P:M:P", "Q:Z:Q"}));
}

// A row whose own step fails (here a map whose key position is past the table's columns) and
// whose error the user ignores is not sent, and the summary names its table and record.
TEST_F(cSincroExchange, ARowWhoseErrorIsIgnoredIsNamedPendingWithItsTableAndRecord) {
    Mapa(QStringLiteral("sinc_prueba"), QStringLiteral("Codigo"), 40, QStringLiteral("''"), QStringLiteral("NODO"),
         QStringLiteral("MASTER"), 1);
    n().exec(QStringLiteral("INSERT INTO sinc_prueba (Codigo, Nombre) VALUES ('R', 'roto')"));
    cSincro s;
    Correr(s, [] {
        answers().answerMessage(vbIgnore).title(QStringLiteral("Error inesperado [Sub SincroOD]"));
        answers().answerMessage(vbOK).textContains(
            QStringLiteral("No se pudieron enviar 1 registros de << sinc_prueba >>; quedan pendientes:\r\nR (no se pudo enviar: "));
    });
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(Estados(n()), (QStringList{"R:N:"}));
    EXPECT_EQ(Estados(m()), QStringList());
}

TEST_F(cSincroExchange, CancelStopsAfterTheCurrentRowLeavingItPending) {
    MapaPruebaAmbos();
    n().exec(QStringLiteral("INSERT INTO sinc_prueba (Codigo) VALUES ('A'), ('B'), ('C')"));
    m().exec(QStringLiteral("INSERT INTO sinc_prueba (Codigo) VALUES ('M')"));
    cSincro s;
    int finales = 0;
    QObject::connect(&s, &cSincro::ItemGrupo, [&](int& n) {
        if (n == 2) s.Cancelar = true;
    });
    QObject::connect(&s, &cSincro::FinalGrupo, [&](int&) { ++finales; });
    Correr(s);
    EXPECT_EQ(finales, 0);
    EXPECT_EQ(Estados(m()), (QStringList{"A:S:A", "B:S:B", "M:N:"}));  // the master's rows were not sent
    EXPECT_EQ(Estados(n()), (QStringList{"A:Z:A", "B:N:", "C:N:"}));
}

TEST_F(cSincroExchange, ALostConnectionStopsTheRunAndARepeatedRunLeavesBothSidesEqual) {
    MapaPruebaAmbos();
    for (int i = 1; i <= 5; ++i)
        n().exec(QStringLiteral("INSERT INTO sinc_prueba (Codigo, Nombre, Cantidad) VALUES ('N%1', 'nodo %1', %1)").arg(i));
    m().exec(QStringLiteral("INSERT INTO sinc_prueba (Codigo, Nombre) VALUES ('M1', 'maestro')"));
    cSincro s;
    bool matado = false;
    QObject::connect(&s, &cSincro::ItemGrupo, [&](int& item) {
        if (item == 3 && !matado) {
            matado = true;
            n().exec(QStringLiteral("KILL ") + s.EDNODO()->ConectionID());
        }
    });
    // The node's connection drops while its rows travel; the batch is in on the master when the
    // node's marks are refused, and the node does not reconnect.
    Correr(s, [] {
        answers().answerMessage(vbNo).textContains(QStringLiteral("Reconexi"));
        answers().answerMessage(vbOK).textContains(QStringLiteral("<< Origen >>"));
    });
    EXPECT_EQ(n().scalar(QStringLiteral("SELECT COUNT(*) FROM sinc_prueba WHERE Sinc = 'Z'")), QStringLiteral("0"));
    // No origin row marked whose copy is missing.
    EXPECT_EQ(m().scalar(QStringLiteral("SELECT COUNT(*) FROM sinc_prueba WHERE Codigo LIKE 'N%'")), QStringLiteral("5"));

    // Repeated: the rows that arrived unmarked are the same records, only marked, unasked.
    cSincro otra;
    Correr(otra);
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(Datos(m()), Datos(n()));
    EXPECT_EQ(m().scalar(QStringLiteral("SELECT COUNT(*) FROM sinc_prueba")), QStringLiteral("6"));
    EXPECT_EQ(n().scalar(QStringLiteral("SELECT COUNT(*) FROM sinc_prueba WHERE Sinc IN ('N', 'M')")), QStringLiteral("0"));
    EXPECT_EQ(m().scalar(QStringLiteral("SELECT COUNT(*) FROM sinc_prueba WHERE Sinc IN ('N', 'M')")), QStringLiteral("0"));
}

// The node's server dies as a crash would while rows travel, in either direction; restarted on
// its data, the run repeated ends both sides equal, nothing lost or doubled.
TEST_F(cSincroExchange, TheNodeServerKilledMidRunThenRestartedAndTheRunRepeated) {
    MapaPruebaAmbos();
    for (const int grupoMatado : {1, 2}) {
        SCOPED_TRACE(grupoMatado == 1 ? "node to master" : "master to node");
        Ambos(QStringLiteral("DELETE FROM sinc_prueba"));
        for (int i = 1; i <= 5; ++i) {
            n().exec(QStringLiteral("INSERT INTO sinc_prueba (Codigo, Nombre, Cantidad) VALUES ('N%1', 'nodo %1', %1)").arg(i));
            m().exec(QStringLiteral("INSERT INTO sinc_prueba (Codigo, Nombre, Cantidad) VALUES ('M%1', 'maestro %1', %1)").arg(i));
        }
        cSincro s;
        int grupo = 0;
        QObject::connect(&s, &cSincro::InicioGrupo, [&](QString&, int&) { ++grupo; });
        QObject::connect(&s, &cSincro::ItemGrupo, [&](int& item) {
            if (grupo == grupoMatado && item == 3) telvar::test::nodeServer().kill();
        });
        Correr(s, [&] {
            // Node to master: the node's marks are refused. Master to node: the node's rows and
            // then their marks.
            for (int i = 0; i < grupoMatado; ++i) answers().answerMessage(vbNo).textContains(QStringLiteral("Reconexi"));
            answers().answerMessage(vbOK).textContains(grupoMatado == 1 ? QStringLiteral("<< Origen >>")
                                                                         : QStringLiteral("<< Destino >>"));
        });
        telvar::test::nodeServer();  // started again on the same data
        nodo().reconnect();

        // No origin row marked whose copy is missing.
        for (const auto& [origen, destino] : {std::pair{&n(), &m()}, std::pair{&m(), &n()}})
            for (const QStringList& f : origen->rows(QStringLiteral("SELECT Codigo FROM sinc_prueba WHERE Sinc = 'Z'")))
                EXPECT_EQ(destino->scalar(QStringLiteral("SELECT COUNT(*) FROM sinc_prueba WHERE Codigo = '%1'").arg(f[0])),
                          QStringLiteral("1"))
                    << f[0].toStdString();
        // Copies that arrived while their origin's mark did not are recognised, not asked about.
        cSincro otra;
        Correr(otra);
        EXPECT_ALL_ANSWERED();
        EXPECT_EQ(Datos(m()), Datos(n()));
        EXPECT_EQ(m().scalar(QStringLiteral("SELECT COUNT(*) FROM sinc_prueba")), QStringLiteral("10"));
        for (telvar::test::RawOdbc* r : {&m(), &n()})
            EXPECT_EQ(r->scalar(QStringLiteral("SELECT COUNT(*) FROM sinc_prueba WHERE Sinc IN ('N', 'M')")), QStringLiteral("0"));
    }
}

}  // namespace
}  // namespace telvar::sync::test
