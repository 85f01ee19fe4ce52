// Stock transfers on a company database: the review's states, carrying out a new transfer
// (entry header numbered with its link, lines tied to their exit lines), repairing a changed
// one, and the refusals that write nothing.
#include <gtest/gtest.h>

#include <memory>

#include "CompanyDbSuite.h"
#include "GuardarDocumento.h"
#include "OpenTsrADO.h"
#include "ScriptedAnswers.h"
#include "SesionPrg.h"
#include "Traslados.h"
#include "TsrADO.h"

using namespace telvar;
using namespace telvar::documents;
using telvar::test::answers;

class TrasladosTest : public test::CompanyDbSuite<TrasladosTest> {
protected:
    void SetUp() override {
        CompanyDbSuite::SetUp();
        if (IsSkipped() || HasFailure()) return;
        auto& raw = db().raw();
        raw.exec("DELETE FROM traslados");
        raw.exec("DELETE FROM itemsentradas");
        raw.exec("DELETE FROM documentosentrada");
        raw.exec("DELETE FROM itemssalidas");
        raw.exec("DELETE FROM documentossalida");
        raw.exec("DELETE FROM documentos");
        raw.exec("UPDATE comprobantes_consec SET ValorActual = 0");
        raw.exec("DELETE FROM puestos WHERE IdPuesto = 2");
        raw.exec("INSERT INTO puestos (IdPuesto, Nombre, Sucursal) VALUES (2, 'BODEGA', 1)");
        raw.exec("DELETE FROM terceros WHERE IdTercero IN ('BODEGA', 'OTRA')");
        raw.exec("INSERT INTO terceros (IdTercero, Nombre, Apellido, TipoTercero) VALUES ('BODEGA', 'BODEGA', '', '4'), "
                 "('OTRA', 'OTRA', '', '7')");
        raw.exec("INSERT INTO documentossalida (IdDocSal, TipoDocumento, NumeroDoc, Fecha, Mes, Puesto, Destino) "
                 "VALUES ('T1', 'TS', '1', '2026-03-10', '2603', 1, 'BODEGA')");
        raw.exec("INSERT INTO itemssalidas (IdSalida, DocRelacionado, Orden, CodProducto, Cant, ValorUnit) VALUES "
                 "('T1-1', 'T1', 1, 'GEN001', 3, 100), ('T1-2', 'T1', 2, 'GEN002', 2, 50)");
        Sesion() = SesionPrg{};
        Sesion().caja = 1;
        Sesion().sucursal = 1;
        Sesion().puesto = 1;
        ed = test::openTsrADO(db().name());
        ASSERT_TRUE(ed);
        numeracion = std::make_unique<GuardarDocumento>(*ed);
    }
    void TearDown() override {
        if (db_) db().raw().exec("DELETE FROM puestos WHERE IdPuesto = 2");
        CompanyDbSuite::TearDown();
    }
    HostTraslado Host(const QString& id = "T1") {
        HostTraslado h;
        h.ED = ed.get();
        h.Encabezado = [this, id] {
            auto rs = ed->OpenRS("SELECT * FROM documentossalida WHERE IdDocSal = '" + id + "'");
            return rs;
        };
        h.Lineas = [this, id] { return ed->OpenRS("SELECT * FROM itemssalidas WHERE DocRelacionado = '" + id + "'"); };
        h.Numeracion = numeracion.get();
        h.PuestoActivo = 1;
        h.NombrePuestoActivo = "Puesto Principal";
        h.FechaProg = 46091;  // 2026-03-10
        h.Mes = "2603";
        h.Periodo = "2026";
        h.PrefijoId = "A";
        return h;
    }
    void Correr(const QString& modo) {
        Traslados t(Host(), panel);
        t.EfectuarTraslado(modo);
    }
    QString Entrada() { return db().raw().scalar("SELECT IFNULL(MAX(IdDocEnt), '') FROM traslados WHERE IdDocSal = 'T1'"); }
    QString Lineas(const QString& ent) {
        return db().raw().scalar("SELECT GROUP_CONCAT(CONCAT(IFNULL(IdSal, '-'), ':', CodProducto, 'x', Cant) ORDER BY IdSal) "
                                 "FROM itemsentradas WHERE DocRelacionado = '" +
                                 ent + "'");
    }
    std::unique_ptr<dbaccess::TsrADO> ed;
    std::unique_ptr<GuardarDocumento> numeracion;
    PanelTraslado panel;
};

TEST_F(TrasladosTest, CarryingOutCreatesTheNumberedEntryTransferWithItsLinkedLines) {
    Correr("revisar");
    EXPECT_EQ(panel.Caption, "Efectuar Traslado");
    EXPECT_EQ(panel.Estado, "No se ha efectuado");
    EXPECT_EQ(db().raw().scalar("SELECT COUNT(*) FROM documentosentrada"), "0");

    Correr("EFECTUAR");
    EXPECT_EQ(panel.Caption, "Traslado Efectuado");
    EXPECT_EQ(panel.Estado, "Traslado Ok");
    const QString ent = Entrada();
    ASSERT_FALSE(ent.isEmpty());
    EXPECT_EQ(db().raw().scalar("SELECT CONCAT(TipoDocumento, '|', NumeroDoc, '|', Puesto, '|', CodTercero, '|', Fecha) "
                                "FROM documentosentrada WHERE IdDocEnt = '" + ent + "'"),
              "TE|" + panel.NumTE.trimmed() + "|2|Puesto Principal|2026-03-10");
    EXPECT_EQ(db().raw().scalar("SELECT ValorActual FROM comprobantes_consec WHERE Comprobante = 'TE' AND Sucursal = 1"), "1");
    EXPECT_EQ(db().raw().scalar("SELECT CONCAT(IdPuestoSal, '>', IdPuestoEnt) FROM traslados WHERE IdDocSal = 'T1'"), "1>2");
    EXPECT_EQ(db().raw().scalar("SELECT COUNT(*) FROM documentos WHERE IdDocumento = '" + ent + "'"), "1");
    EXPECT_EQ(Lineas(ent), "T1-1:GEN001x3.00,T1-2:GEN002x2.00");
    EXPECT_EQ(panel.PtoEnt, "BODEGA");

    Correr("REVISAR");
    EXPECT_EQ(panel.Caption, "Traslado Efectuado");
    EXPECT_EQ(panel.Estado, "Traslado OK");
    EXPECT_EQ(panel.PtoSal, "Puesto Principal");
    EXPECT_EQ(panel.NumTE, "TE. " + db().raw().scalar("SELECT NumeroDoc FROM documentosentrada"));
}

TEST_F(TrasladosTest, AChangedExitTransferIsReportedAndRepaired) {
    Correr("EFECTUAR");
    const QString ent = Entrada();
    ASSERT_FALSE(ent.isEmpty());
    auto& raw = db().raw();
    // The exit changes: a quantity, a new line; the entry side gets a second copy of a line and
    // a line that belongs to no exit line.
    raw.exec("UPDATE itemssalidas SET Cant = 5 WHERE IdSalida = 'T1-1'");
    raw.exec("INSERT INTO itemssalidas (IdSalida, DocRelacionado, Orden, CodProducto, Cant, ValorUnit) VALUES "
             "('T1-3', 'T1', 3, 'GEN003', 1, 10)");
    raw.exec("INSERT INTO itemsentradas (IdEntrada, DocRelacionado, CodProducto, Cant, ValorUnit, IdSal) VALUES "
             "('X1', '" + ent + "', 'GEN002', 2, 50, 'T1-2'), ('X2', '" + ent + "', 'GEN001', 1, 1, NULL)");
    Correr("REVISAR");
    EXPECT_EQ(panel.Caption, "Arreglar Traslado");
    EXPECT_EQ(panel.Estado, "Items Errados");
    EXPECT_EQ(Lineas(ent).count(','), 3);

    Correr("EFECTUAR");
    EXPECT_EQ(Lineas(ent), "T1-1:GEN001x5.00,T1-2:GEN002x2.00,T1-3:GEN003x1.00");
    Correr("REVISAR");
    EXPECT_EQ(panel.Estado, "Traslado OK");

    // Every exit line removed: carrying out empties the entry side.
    raw.exec("DELETE FROM itemssalidas WHERE DocRelacionado = 'T1'");
    Correr("REVISAR");
    EXPECT_EQ(panel.Estado, "Items Errados");
    Correr("EFECTUAR");
    EXPECT_EQ(Lineas(ent), "");
    EXPECT_EQ(panel.Estado, "Traslado Ok");
}

TEST_F(TrasladosTest, ALinkWithoutEntryIsDroppedAndAMovedEntryIsTold) {
    auto& raw = db().raw();
    raw.exec("INSERT INTO traslados (IdDocSal, IdDocEnt, IdPuestoSal, IdPuestoEnt) VALUES ('T1', NULL, 1, 2)");
    Correr("REVISAR");
    EXPECT_EQ(panel.Estado, "Inconsistencia");
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM traslados"), "0");

    Correr("EFECTUAR");
    const QString ent = Entrada();
    raw.exec("UPDATE documentosentrada SET Puesto = 1 WHERE IdDocEnt = '" + ent + "'");
    Correr("REVISAR");
    EXPECT_EQ(panel.Caption, "Arreglar Traslado");
    EXPECT_EQ(panel.Estado, "Puesto Destino Errado");
    answers().answerMessage(vbYes).title("Advertencia").textContains("¿Desea moverlo para BODEGA?");
    Correr("EFECTUAR");
    EXPECT_TRUE(answers().allConsumed());
    EXPECT_EQ(raw.scalar("SELECT Puesto FROM documentosentrada WHERE IdDocEnt = '" + ent + "'"), "2");
}

TEST_F(TrasladosTest, RefusalsWriteNothing) {
    auto& raw = db().raw();
    struct Caso {
        const char* preparar;
        const char* mensaje;
    };
    const Caso casos[] = {
        {"UPDATE documentossalida SET Destino = NULL", "Este Traslado no tiene un Puesto como DESTINO Asignado"},
        {"UPDATE documentossalida SET Destino = '222222222222'", "Hay un error en la configuración del tercero"},
        {"UPDATE documentossalida SET Destino = 'NADIE'", "debe ser de Tipo 4 o 7"},
        {"UPDATE documentossalida SET Destino = 'OTRA'", "Hay un error en la configuración del tercero"},
        {"UPDATE documentossalida SET Puesto = 2", "porque pertenece a la bodega [BODEGA] y usted esta en la bodega [Puesto "
                                                   "Principal]"},
        {"DELETE FROM itemssalidas", "El documento esta vacio"},
    };
    raw.exec("UPDATE terceros SET TipoTercero = '1' WHERE IdTercero = '222222222222'");
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.mensaje);
        raw.exec(QString::fromUtf8(c.preparar));
        answers().answerMessage(vbOK).textContains(QString::fromUtf8(c.mensaje));
        if (QString::fromUtf8(c.mensaje) != "Este Traslado no tiene un Puesto como DESTINO Asignado")
            answers().answerMessage(vbOK).text("No se puedo generar el Documento TE, Intente de nuevo");
        Correr("EFECTUAR");
        EXPECT_TRUE(answers().allConsumed());
        EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM documentosentrada"), "0");
        EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM traslados"), "0");
        raw.exec("UPDATE documentossalida SET Destino = 'BODEGA', Puesto = 1");
    }
    raw.exec("UPDATE terceros SET TipoTercero = 'PN' WHERE IdTercero = '222222222222'");
}
