// The merges, the voucher import, the document moves, the renumbering and the date review with
// their connection killed from another one before each of their statements in turn: the data
// stays as before or as after a whole run, never half.
#include "HerramientasSuite.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QComboBox>

#include "ClassFactory.h"
#include "Connection.h"
#include "CambiarDocumentos.h"
#include "CorteConexion.h"
#include "DocumentosContables.h"
#include "ReenumerarConsecutivos.h"
#include "RevisarFechas.h"
#include "VbDate.h"
#include "Workbook.h"
#include "frmUnificar.h"

using namespace telvar;
using namespace telvar::tools;

class CorteConexionTest : public fixtures::HerramientasSuite<CorteConexionTest> {
protected:
    fixtures::CorteConexion Corte() {
        fixtures::CorteConexion c;
        c.conexion = [this] { return static_cast<const void*>(ed->CN().get()); };
        c.idConexion = [this] { return ed->ConectionID(); };
        c.matar = [this](const QString& id) { raw().exec(QStringLiteral("KILL CONNECTION ") + id); };
        c.reabrir = [this] {
            ed = test::openTsrADO(db().name());
            Sesion().fmED = ed.get();
            host.ed = ed.get();
        };
        return c;
    }
    void Unificar(const QString& tipo, const QString& correcto, const QString& errado) {
        frmUnificar::Registrar();
        auto w = ClassFactory::create<QWidget>(QStringLiteral("frmUnificar"));
        auto* f = qobject_cast<frmUnificar*>(w.get());
        ASSERT_TRUE(f);
        f->List1->setCurrentText(tipo);
        f->Text1->setText(correcto);
        f->Text2->setText(errado);
        f->cmdUnificar->click();
    }
};

TEST_F(CorteConexionTest, AProductMergeIsWholeOrNothing) {
    auto c = Corte();
    c.preparar = [this] {
        raw().exec("DELETE FROM productos_combinados");
        raw().exec("DELETE FROM itemsentradas WHERE IdEntrada = 'K1-1'");
        raw().exec("DELETE FROM documentosentrada WHERE IdDocEnt = 'K1'");
        raw().exec("DELETE FROM existencias WHERE CodProducto IN ('GEN001', 'GEN009')");
        raw().exec("INSERT IGNORE INTO productos (IdProd, NomProd, Marca, Referencia, Categoria, UndComercial, Origen, IVA) "
                   "VALUES ('GEN009', 'JABON DUPLICADO', 'GENERICA', '300G', 'ASE', 'UND', 'NAL', 2)");
        raw().exec("INSERT IGNORE INTO costos (CodProducto, CostoBase) VALUES ('GEN009', 1)");
        raw().exec("INSERT INTO documentosentrada (IdDocEnt, TipoDocumento, NumeroDoc, Fecha, Mes, Puesto, Orden, FormaPago) "
                   "VALUES ('K1', 'CO', 'K1', '2026-03-02', '2603', 1, 1, 1)");
        raw().exec("INSERT INTO itemsentradas (IdEntrada, DocRelacionado, CodProducto, Cant) VALUES ('K1-1', 'K1', 'GEN009', 4)");
        raw().exec("INSERT INTO existencias (Puesto, Mes, CodProducto, EntPAP, Llave) VALUES "
                   "(1, '2603', 'GEN001', 10, '1 2603 GEN001'), (1, '2603', 'GEN009', 4, '1 2603 GEN009')");
    };
    c.previstas.insert(QStringLiteral("Si continua el Codigo"), vbYes);
    c.ejecutar = [this](fixtures::RespuestasCorte&) { Unificar(QStringLiteral("productos"), QStringLiteral("GEN001"), QStringLiteral("GEN009")); };
    c.estado = [this] {
        return q("SELECT CONCAT_WS('|', (SELECT COUNT(*) FROM productos WHERE IdProd = 'GEN009'), "
                 "(SELECT COUNT(*) FROM costos WHERE CodProducto = 'GEN009'), "
                 "(SELECT CodProducto FROM itemsentradas WHERE IdEntrada = 'K1-1'), "
                 "(SELECT GROUP_CONCAT(CONCAT(CodProducto, ':', CAST(EntPAP AS SIGNED)) ORDER BY CodProducto) FROM existencias "
                 "WHERE CodProducto IN ('GEN001', 'GEN009')), (SELECT COUNT(*) FROM productos_combinados))");
    };
    c.Verificar();
}

TEST_F(CorteConexionTest, AThirdPartyMergeIsWholeOrNothing) {
    auto c = Corte();
    c.preparar = [this] {
        raw().exec("DELETE FROM diario WHERE Asiento = 'K1-1'");
        raw().exec("DELETE FROM transacciones WHERE IdTransaccion = 'K1'");
        raw().exec("DELETE FROM documentossalida WHERE IdDocSal = 'K1'");
        raw().exec("DELETE FROM clientes WHERE IdCliente = '900000099'");
        raw().exec("DELETE FROM terceros WHERE IdTercero = '900000099'");
        raw().exec("INSERT INTO terceros (IdTercero, TipoDocumento, Nombre, Apellido, TipoTercero, CodMunicipio) "
                   "VALUES ('900000099', 'NIT', 'DISTRIBUIDORA', 'COPIA', 'PJ', '05001')");
        raw().exec("INSERT INTO clientes (IdCliente, TipoCliente, CodPlan) VALUES ('900000099', 1, 'P01')");
        raw().exec("INSERT INTO documentossalida (IdDocSal, TipoDocumento, NumeroDoc, Fecha, Mes, Puesto, CodTercero) "
                   "VALUES ('K1', 'FV', 'K1', '2026-03-02', '2603', 1, '900000099')");
        raw().exec("INSERT INTO transacciones (IdTransaccion, TipoComprobante, NumeroComp, Fecha, MES) "
                   "VALUES ('K1', 'GC', 'K1', '2026-03-02', '2603')");
        raw().exec("INSERT INTO diario (Asiento, CodTransaccion, Cuenta, Debito, Tercero) VALUES ('K1-1', 'K1', '110505', 5, '900000099')");
    };
    c.previstas.insert(QStringLiteral("Si continua el Codigo"), vbYes);
    c.ejecutar = [this](fixtures::RespuestasCorte&) {
        Unificar(QStringLiteral("Terceros"), QStringLiteral("900000002"), QStringLiteral("900000099"));
    };
    c.estado = [this] {
        return q("SELECT CONCAT_WS('|', (SELECT COUNT(*) FROM terceros WHERE IdTercero = '900000099'), "
                 "(SELECT COUNT(*) FROM clientes WHERE IdCliente = '900000099'), "
                 "(SELECT CodTercero FROM documentossalida WHERE IdDocSal = 'K1'), (SELECT Tercero FROM diario WHERE Asiento = 'K1-1'))");
    };
    c.Verificar();
}

TEST_F(CorteConexionTest, AVoucherImportIsWholeOrNothing) {
    Vaciar({"diario", "transacciones"});
    SesionComprobantes(QStringLiteral("K"));
    const QString libro = carpeta.filePath(QStringLiteral("corte.xlsx"));
    {
        // Two vouchers as the export writes them; a third after four blank rows is never reached.
        xl::Application app;
        auto l = app.workbooks().add();
        auto h = l.worksheets().item(1);
        h.setName(QStringLiteral("Datos"));
        const QStringList enc = {"IDTRANSACCION_ORI", "IDTRANSACCION", "TIPOCOMPROBANTE", "NUMEROCOMP", "FECHA", "CONCEPTO",
                                 "CODTRANSACCION", "ASIENTO", "CUENTA", "CONCEPTO", "DEBITO", "CREDITO", "TERCERO"};
        const QList<QStringList> filas = {
            {"A", "@IDTRAN", "GC", "@NUMCOMP", "", "UNO", "@IDTRAN", "@ASIENTO", "110505", "L1", "10", "0", "900000002"},
            {"A", "@IDTRAN", "GC", "@NUMCOMP", "", "UNO", "@IDTRAN", "@ASIENTO", "413595", "L2", "0", "10", ""},
            {"B", "@IDTRAN", "GC", "@NUMCOMP", "", "DOS", "@IDTRAN", "@ASIENTO", "110505", "L3", "5", "0", ""},
            {"B", "@IDTRAN", "GC", "@NUMCOMP", "", "DOS", "@IDTRAN", "@ASIENTO", "413595", "L4", "0", "5", ""},
            {}, {}, {}, {},
            {"C", "@IDTRAN", "GC", "@NUMCOMP", "", "TRES", "@IDTRAN", "@ASIENTO", "110505", "L5", "1", "0", ""}};
        for (int c = 0; c < enc.size(); ++c) h.cells(1, c + 1).setValue(Variant(enc[c]));
        for (int f = 0; f < filas.size(); ++f)
            for (int c = 0; c < filas[f].size(); ++c)
                if (!filas[f][c].isEmpty()) h.cells(f + 2, c + 1).setValue(Variant(filas[f][c]));
        l.saveAs(carpeta.filePath(QStringLiteral("original.xlsx")));
    }
    auto c = Corte();
    c.preparar = [this, libro] {
        raw().exec("DELETE FROM diario WHERE CodTransaccion LIKE 'K-%'");
        raw().exec("DELETE FROM transacciones WHERE IdTransaccion LIKE 'K-%'");
        raw().exec("DELETE FROM documentos WHERE IdDocumento LIKE 'K-%'");
        raw().exec("UPDATE consecutivos SET Consecutivo = 0 WHERE Tabla IN ('transacciones', 'diario', 'documentos')");
        raw().exec("UPDATE comprobantes_consec SET ValorActual = 0 WHERE Comprobante = 'GC'");
        QFile::remove(libro);
        QFile::copy(carpeta.filePath(QStringLiteral("original.xlsx")), libro);
    };
    c.previstas.insert(QStringLiteral("¿Desea validar"), vbNo);
    c.ejecutar = [this, libro](fixtures::RespuestasCorte&) {
        xl::Application::setOpener([](const QString&) { return true; });
        DocumentosContables(*ed).Importar(libro);
        xl::Application::setOpener({});
    };
    c.estado = [this] {
        return q("SELECT CONCAT_WS('/', (SELECT GROUP_CONCAT(CONCAT(IdTransaccion, ':', NumeroComp) ORDER BY IdTransaccion) "
                 "FROM transacciones WHERE IdTransaccion LIKE 'K-%'), (SELECT GROUP_CONCAT(Asiento ORDER BY Asiento) FROM diario "
                 "WHERE CodTransaccion LIKE 'K-%'), (SELECT GROUP_CONCAT(Consecutivo ORDER BY Tabla) FROM consecutivos "
                 "WHERE Tabla IN ('transacciones', 'diario', 'documentos')), "
                 "(SELECT SUM(ValorActual) FROM comprobantes_consec WHERE Comprobante = 'GC'))");
    };
    c.Verificar();
    // Numbers taken ahead for the voucher after the blank rows are given back: no gap.
    c.preparar();
    test::answers().answerMessage(vbNo).text(QStringLiteral("¿Desea validar los datos antes de Importar?"));
    fixtures::RespuestasCorte sinUso;
    c.ejecutar(sinUso);
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(q("SELECT CONCAT_WS('/', (SELECT GROUP_CONCAT(NumeroComp ORDER BY NumeroComp) FROM transacciones WHERE "
                "IdTransaccion LIKE 'K-%'), (SELECT SUM(ValorActual) FROM comprobantes_consec WHERE Comprobante = 'GC'))"),
              "0000001,0000002/2");
    // A user who lets the connection be opened again: nothing may go in outside the transaction.
    c.previstas.insert(QStringLiteral("Perdió conexión con el servidor"), vbYes);
    c.Verificar();
}

TEST_F(CorteConexionTest, MovingADocumentToAnotherMonthOrWarehouseIsWholeOrNothing) {
    permisos = {"01_302", "01_300"};
    auto preparar = [this] {
        Vaciar({"documentosentrada", "documentossalida", "transacciones"});
        raw().exec("UPDATE meses SET Estado = 'A'");
        raw().exec("INSERT INTO documentossalida (IdDocSal, TipoDocumento, NumeroDoc, Fecha, Mes, Puesto, CodTercero) "
                   "VALUES ('S1', 'FV', '0000010', '2026-03-10', '2603', 1, '900000002')");
        raw().exec("INSERT INTO transacciones (IdTransaccion, TipoComprobante, NumeroComp, Fecha, Mes) "
                   "VALUES ('T1', 'FV', '0000010', '2026-03-12', '2603')");
    };
    auto estado = [this] {
        return q("SELECT CONCAT_WS(' ', (SELECT CONCAT(Fecha, '/', Mes, '/', Puesto) FROM documentossalida WHERE IdDocSal = 'S1'), "
                 "(SELECT CONCAT(Fecha, '/', Mes) FROM transacciones WHERE IdTransaccion = 'T1'))");
    };
    Sesion().dialogoParametros = [](TsrParametros& p) {
        p.Item(QStringLiteral("FechaNueva")).setValor(Variant::fromDate(VbDate::dateSerial(2026, 4, 2)));
        return true;
    };
    {
        SCOPED_TRACE("month");
        enAutorizar = [](TsrParametros& p) {
            p.Item(QStringLiteral("Tipo")).setValor(Variant(QStringLiteral("FV")));
            p.Item(QStringLiteral("Numero")).setValor(Variant(QStringLiteral("10")));
        };
        auto c = Corte();
        c.preparar = preparar;
        c.estado = estado;
        c.previstas.insert(QStringLiteral("Proceso terminado."), vbOK);
        c.ejecutar = [this](fixtures::RespuestasCorte&) { CambiarDocumentos(*ed).mnuCambiarDocMes_Click(); };
        c.Verificar();
    }
    {
        SCOPED_TRACE("warehouse");
        enAutorizar = [](TsrParametros& p) {
            p.Item(QStringLiteral("Tipo")).setValor(Variant(QStringLiteral("FV")));
            p.Item(QStringLiteral("Numero")).setValor(Variant(QStringLiteral("10")));
            p.Item(QStringLiteral("BodegaOrigen")).setValor(Variant(1));
            p.Item(QStringLiteral("BodegaDestino")).setValor(Variant(5));
        };
        auto c = Corte();
        c.preparar = preparar;
        c.estado = estado;
        c.previstas.insert(QStringLiteral("Esta seguro que desea cambiar"), vbYes);
        c.previstas.insert(QStringLiteral("Proceso terminado"), vbOK);
        c.ejecutar = [this](fixtures::RespuestasCorte&) { CambiarDocumentos(*ed).mnuCambiarDocPto_Click(); };
        c.Verificar();
    }
    Sesion().dialogoParametros = nullptr;
}

TEST_F(CorteConexionTest, RenumberingVouchersIsWholeOrNothing) {
    Sesion().usuario = QStringLiteral("root");
    Sesion().sucursal = 1;
    const QString bk = QStringLiteral("bk_") + ed->BaseDatosActiva();
    auto c = Corte();
    c.preparar = [this, bk] {
        Vaciar({"transacciones"});
        // Two runs in one second would name the same backup table.
        raw().exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(bk));
        raw().exec("UPDATE comprobantes_consec SET ValorActual = 40 WHERE Comprobante = 'RC' AND Sucursal = 1");
        raw().exec("INSERT INTO transacciones (IdTransaccion, TipoComprobante, NumeroComp, Fecha, Mes, Sucursal, Orden) VALUES "
                   "('T1', 'RC', '10', '2026-03-02', '2603', 1, 1), ('T2', 'RC', '9', '2026-03-02', '2603', 1, 2), "
                   "('T3', 'RC', '3', '2026-03-01', '2603', 1, 3)");
    };
    c.textos.insert(QStringLiteral("Digite el Tipo de comprobante"), QStringLiteral("RC"));
    c.previstas.insert(QStringLiteral("Esta seguro(a) que desea reenumerar"), vbYes);
    c.previstas.insert(QStringLiteral("Procso Terminado"), vbOK);
    c.ejecutar = [this](fixtures::RespuestasCorte&) { ReenumerarConsecutivos(*ed).mnuReenumerarConsec_Click(); };
    c.estado = [this] {
        return q("SELECT CONCAT_WS(' ', (SELECT GROUP_CONCAT(CONCAT(IdTransaccion, '=', NumeroComp, '/', Orden) ORDER BY "
                 "IdTransaccion) FROM transacciones), (SELECT ValorActual FROM comprobantes_consec WHERE Comprobante = 'RC' "
                 "AND Sucursal = 1))");
    };
    c.Verificar();
    raw().exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(bk));
}

TEST_F(CorteConexionTest, ADateReviewMovesBothDatesTogetherAndPostsAgainWhole) {
    SesionComprobantes(QStringLiteral("K"));
    Sesion().pda = VbDate::dateSerial(2026, 1, 1);
    Sesion().uda = VbDate::dateSerial(2026, 12, 31);
    raw().exec("CREATE TABLE IF NOT EXISTS docsalfechaerrada (Orden int NULL, TipoDocumento varchar(2), NumeroDoc varchar(20), "
               "IdDocSal varchar(15), Fecha date)");
    auto c = Corte();
    c.preparar = [this] {
        Vaciar({"diario", "transacciones", "itemssalidas", "documentossalida", "docsalfechaerrada"});
        raw().exec("UPDATE consecutivos SET Consecutivo = 0 WHERE Tabla IN ('transacciones', 'diario', 'documentos')");
        raw().exec("INSERT INTO documentossalida (IdDocSal, TipoDocumento, NumeroDoc, Fecha, Mes, Puesto, Orden, CodTercero, "
                   "FormaPago, SubTotal, TotalDoc) VALUES ('T2', 'TV', 'T2', '2026-03-03', '2603', 1, 3, '222222222222', 1, 0, 0), "
                   "('F1', 'FV', 'F1', '2026-05-09', '2605', 1, 4, '222222222222', 1, 1000, 1000), "
                   "('T3', 'TV', 'T3', '2026-03-03', '2603', 1, 5, '222222222222', 1, 0, 0)");
        raw().exec("INSERT INTO docsalfechaerrada (Orden, TipoDocumento, NumeroDoc, IdDocSal, Fecha) "
                   "VALUES (4, 'FV', 'F1', 'F1', '2026-05-09')");
        // Posted once under its wrong date.
        auto rs = ed->OpenRS(QStringLiteral("SELECT IdDocSal FROM documentossalida WHERE IdDocSal = 'F1'"));
        ASSERT_TRUE(rs);
        rs->MoveFirst();
        RevisarFechas::ContabDocum(*ed, rs, QStringLiteral("SALIDAS"));
    };
    c.ejecutar = [this](fixtures::RespuestasCorte&) { RevisarFechas(*ed).mnuRevFechas_Click(); };
    // The dates, then the voucher.
    c.estado = [this] {
        return q("SELECT CONCAT_WS(' | ', CONCAT_WS(' ', (SELECT Fecha FROM documentossalida WHERE IdDocSal = 'F1'), "
                 "(SELECT Fecha FROM docsalfechaerrada WHERE IdDocSal = 'F1')), "
                 "IFNULL((SELECT GROUP_CONCAT(CONCAT(t.NumeroComp, '@', t.Fecha, ':', (SELECT CONCAT(COUNT(*), '/', SUM(Debito), "
                 "'/', SUM(Credito)) FROM diario d WHERE d.CodTransaccion = t.IdTransaccion))) FROM transacciones t "
                 "WHERE t.Documento = 'F1'), 'none'))");
    };
    // The posting keeps its own transaction: the dates may be moved with the old voucher still there.
    c.parcial = [](const QString& antes, const QString& despues, const QString& s) {
        return s.section(QStringLiteral(" | "), 0, 0) == despues.section(QStringLiteral(" | "), 0, 0) &&
               s.section(QStringLiteral(" | "), 1) == antes.section(QStringLiteral(" | "), 1);
    };
    c.Verificar();
}
