// The counter's core on a company database: the product lookup (maker's code, two products, a
// serial, stock per workstation, the price code and its function made on the spot), and the
// counter document (numbered in one transaction under concurrent saves, failures rolled back
// with the counters unchanged, lines, total, resume and reopen list).
#include <gtest/gtest.h>

#include <QDate>
#include <QHash>
#include <QScopeGuard>
#include <functional>
#include <map>
#include <random>
#include <thread>
#include <utility>

#include "CompanyDbSuite.h"
#include "ConsultaProducto.h"
#include "DocumentoMostrador.h"
#include "FormatoNumeracion.h"
#include "MoldesVista.h"
#include "OpenTsrADO.h"
#include "RawOdbc.h"
#include "ScriptedAnswers.h"
#include "SentenciasDefinicion.h"
#include "SesionPrg.h"
#include "StatementObserver.h"
#include "TsrADO.h"
#include "TsrFuente.h"
#include "TsrVistas.h"
#include "VbDate.h"

using namespace telvar;
using namespace telvar::sales;

namespace {
// A new header as its save answers it: the columns the window reads, each as the header's read
// `leido` gives it.
void MismoEncabezado(ado::Recordset& nuevo, ado::Recordset& leido) {
    QStringList columnas;
    for (int c = 0; c < nuevo.Fields().Count(); ++c) {
        const QString nombre = nuevo.Fields()[c].Name();
        columnas << nombre;
        SCOPED_TRACE(nombre.toStdString());
        EXPECT_EQ(nuevo.Fields()[c].Value().toText(), leido[nombre].Value().toText());
    }
    EXPECT_EQ(columnas.join(u','), "Docum,MedioPago,NombreClt,TipoClienteDoc,IdDocSal,TipoDocumento,Puesto,Aprobado");
}
}  // namespace

class MostradorDbTest : public test::CompanyDbSuite<MostradorDbTest> {
protected:
    void SetUp() override {
        CompanyDbSuite::SetUp();
        if (IsSkipped() || HasFailure()) return;
        auto& raw = db().raw();
        for (const char* t : {"seriales_entradas", "itemsentradas", "documentosentrada", "itemssalidas", "documentossalida",
                              "documentos", "existencias"})
            raw.exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
        raw.exec("UPDATE consecutivos SET Consecutivo = 0");
        raw.exec("UPDATE comprobantes_consec SET ValorActual = 0");
        raw.exec("INSERT INTO existencias (Puesto, Mes, CodProducto, EntPAP, SalPAP) VALUES "
                 "(1, '2001', 'GEN001', 9, 2), (5, '2001', 'GEN001', 5, 0)");
        Sesion() = SesionPrg{};
        Sesion().fechaProg = VbDate::fromQDate(QDate(2026, 3, 10));
        Sesion().mesACT = QStringLiteral("2603");
        Sesion().puesto = 1;
        ed = test::openTsrADO(db().name());
        ASSERT_TRUE(ed);
        Sesion().fmED = ed.get();
    }
    void TearDown() override {
        Sesion().fmED = nullptr;
        CompanyDbSuite::TearDown();
    }
    // The first words of each statement sent that is not a read, while the guard lives.
    [[nodiscard]] static auto Escrituras(QStringList& enviadas) {
        ado::setStatementObserver([&enviadas](const ado::Connection&, const QString& sql) {
            if (!sql.startsWith(QLatin1String("SELECT "))) enviadas << sql.left(16);
        });
        return qScopeGuard([] { ado::setStatementObserver({}); });
    }
    ConsultaProducto Consulta(bool serial = false) {
        OpcionesConsulta o;
        o.formulaCF = QStringLiteral("ClaveCif(PrecioVenta01, PrecioVenta02, PrecioVenta03, 0, 0, 0)");
        o.buscarSerial = serial;
        o.moldes = moldes;
        return ConsultaProducto(*ed, o);
    }
    // The lookups both ways: views generated for every read, and kept texts run prepared (as
    // the counter window reads them).
    void AmbasFormas(const std::function<void()>& f) {
        dataforms::MoldesVista guardados;
        for (dataforms::MoldesVista* m : {static_cast<dataforms::MoldesVista*>(nullptr), &guardados}) {
            SCOPED_TRACE(m ? "kept texts" : "generated");
            moldes = m;
            f();
        }
        moldes = nullptr;
    }
    DocumentoMostrador Documento() {
        DocumentoMostrador d(*ed);
        d.TipoDoc = QStringLiteral("CT");
        d.IdVendedor = QStringLiteral("1000000005");
        d.Tablas = {QStringLiteral("documentossalida"), QStringLiteral("itemssalidas"), QStringLiteral("IdDocSal"), QStringLiteral("IdSalida")};
        return d;
    }
    DatosNuevoDoc Datos() {
        DatosNuevoDoc d;
        d.cliente = QStringLiteral("222222222222");
        d.bodega = 1;
        d.fecha = Sesion().fechaProg;
        d.mes = QStringLiteral("2603");
        return d;
    }
    QString Dato(const QString& sql) { return db().raw().scalar(sql); }
    // The statement that writes a new header whole: the company's routine, or the block where
    // the company lacks it.
    static bool Creacion(const QString& sql) {
        return sql.startsWith(QLatin1String("CALL sp_nuevo_encabezado")) || sql.startsWith(QLatin1String("BEGIN NOT ATOMIC"));
    }
    std::unique_ptr<dbaccess::TsrADO> ed;
    dataforms::MoldesVista* moldes = nullptr;
};

TEST_F(MostradorDbTest, LookupByOwnOrMakersCodeCreatesThePriceCodeFunction) {
    db().raw().exec("UPDATE preciob SET PrecioVenta01 = 4500.75, PrecioVenta02 = 4000, PrecioVenta03 = 3500 WHERE CodProducto = 'GEN001'");
    AmbasFormas([&] {
        db().raw().exec("DROP FUNCTION IF EXISTS ClaveCif");
        const ResultadoConsulta r = Consulta().Buscar(QStringLiteral("7700000000017"));
        ASSERT_EQ(r.estado, EstadoConsulta::Encontrado) << ed->LastErrorDesc().toStdString();
        EXPECT_EQ(r.codigo, "GEN001");
        EXPECT_EQ(r.producto.nombre, "JABON EN BARRA");
        EXPECT_EQ(r.producto.precioVenta, Decimal::fromInt(4500));  // cut to its whole part
        EXPECT_EQ(r.producto.clave, "054004053");
        EXPECT_EQ(r.producto.referencia, "300G");
        EXPECT_TRUE(r.producto.tieneRemate);
        EXPECT_EQ(r.producto.costo, Decimal::fromInt(2380));
        EXPECT_TRUE(r.Sigue());

        const ExistenciasConsulta e = Consulta().Existencias(r.codigo, 1);
        ASSERT_TRUE(e.rs);
        EXPECT_EQ(e.filas, 2);
        EXPECT_DOUBLE_EQ(e.local, 7);
        EXPECT_DOUBLE_EQ(e.global, 12);
        // Another code on the same kept texts.
        EXPECT_EQ(Consulta().Buscar(QStringLiteral("GEN002")).codigo, "GEN002");
        EXPECT_EQ(Consulta().Existencias(QStringLiteral("GEN002"), 1).filas, 0);
    });
}

TEST_F(MostradorDbTest, LookupOutcomesWithoutOneProduct) {
    // A maker's code that is another product's own code: two products.
    db().raw().exec("UPDATE productos SET CodBarras = 'GEN001' WHERE IdProd = 'GEN002'");
    AmbasFormas([&] {
        const ResultadoConsulta dos = Consulta().Buscar(QStringLiteral("GEN001"));
        EXPECT_EQ(dos.estado, EstadoConsulta::Varios);
        EXPECT_EQ(dos.Mensaje(), "Hay mas de 1 Articulo con el Mismo Codigo del Fabricante");
        EXPECT_FALSE(dos.Sigue());

        const ResultadoConsulta nada = Consulta().Buscar(QStringLiteral("NO-EXISTE"));
        EXPECT_EQ(nada.estado, EstadoConsulta::Ninguno);
        EXPECT_TRUE(nada.Sigue());
        EXPECT_EQ(nada.codigo, "NO-EXISTE");
        // A typed code stays one literal.
        EXPECT_EQ(Consulta().Buscar(QStringLiteral("x' OR '1'='1")).estado, EstadoConsulta::Ninguno);
        EXPECT_EQ(Consulta().Existencias(QStringLiteral("x' OR '1'='1"), 1).filas, 0);
    });

    EXPECT_EQ(Consulta(true).Buscar(QStringLiteral("S-1")).estado, EstadoConsulta::SerialNinguno);
    db().raw().exec("UPDATE comprobantes SET ManejaSerial = -1 WHERE IdComprobante = 'FC'");
    db().raw().exec("INSERT INTO documentosentrada (IdDocEnt, TipoDocumento, NumeroDoc, Mes, Puesto) VALUES ('E1', 'FC', '1', '2603', 1)");
    db().raw().exec("INSERT INTO itemsentradas (IdEntrada, DocRelacionado, CodProducto, Cant) VALUES ('L1', 'E1', 'PAP001', 1)");
    db().raw().exec("INSERT INTO seriales_entradas (IdEntrada, CodProducto, Serial) VALUES ('L1', 'PAP001', 'S''1')");
    const ResultadoConsulta serial = Consulta(true).Buscar(QStringLiteral("S'1"));
    EXPECT_EQ(serial.estado, EstadoConsulta::SerialUnico);
    EXPECT_EQ(serial.codigo, "PAP001");
    EXPECT_FALSE(serial.Encontrado());

    // A price-code expression that is not whole code never reaches the statement.
    OpcionesConsulta o;
    o.formulaCF = QStringLiteral("ClaveCif(1, 2, 3, 0, 0, 0) -- ");
    EXPECT_EQ(ConsultaProducto(*ed, o).Buscar(QStringLiteral("GEN003")).estado, EstadoConsulta::SinSQL);
    o.formulaCF = QStringLiteral("'abc");
    EXPECT_EQ(ConsultaProducto(*ed, o).Buscar(QStringLiteral("GEN003")).estado, EstadoConsulta::SinSQL);
}

TEST_F(MostradorDbTest, NewDocumentsNumberedInOneTransaction) {
    DocumentoMostrador d = Documento();
    dbaccess::TsrFuente f;
    f.ED = ed.get();
    f.setID(QStringLiteral("CT"));
    // The month's read with the id's take (and the type's settings, read once), then the whole
    // transaction as one statement.
    QStringList enviadas;
    {
        const auto quitar = Escrituras(enviadas);
        ASSERT_EQ(d.Crear(Datos(), f), ResultadoNuevoDoc::Creado);
    }
    EXPECT_EQ(enviadas, QStringList{QStringLiteral("CALL sp_nuevo_en")});
    EXPECT_FALSE(ed->TransaccionIniciada());
    const ado::RecordsetPtr sesion = ed->OpenRS(QStringLiteral("SELECT @@autocommit"));
    ASSERT_TRUE(sesion);
    EXPECT_EQ(sesion->Fields()[0].Value().toText(), "1");
    EXPECT_FALSE(d.IdDocumento.isEmpty());
    EXPECT_EQ(Dato("SELECT CONCAT(TipoDocumento, '|', Vendedor, '|', Puesto, '|', Mes, '|', Estado, '|', Orden, '|', Fecha) FROM "
                   "documentossalida WHERE IdDocSal = '" + d.IdDocumento + "'"),
              "CT|1000000005|1|2603|PROCESO|1|2026-03-10");
    EXPECT_EQ(Dato("SELECT COUNT(*) FROM documentos WHERE IdDocumento = '" + d.IdDocumento + "'"), "1");
    // The header as its save answered it holds what the window reads of it, as the header's
    // read gives each; a print takes the whole read. Opened again, its source reads it and
    // writes nothing.
    const ado::RecordsetPtr nuevo = d.EncabezadoNuevo(), leido = d.LeerEncabezado(d.IdDocumento);
    ASSERT_TRUE(nuevo && leido);
    ASSERT_EQ(nuevo->RecordCount(), 1);
    MismoEncabezado(*nuevo, *leido);
    EXPECT_EQ((*nuevo)[QStringLiteral("NombreClt")].Value().toText(), "CLIENTES VARIOS");
    EXPECT_FALSE((*nuevo)[QStringLiteral("MedioPago")].Value().toText().isEmpty());
    d.Tomar(nuevo, d.IdDocumento);
    const ado::RecordsetPtr impreso = d.EncabezadoEntero();
    ASSERT_TRUE(impreso);
    EXPECT_EQ(impreso->Fields().Count(), leido->Fields().Count());
    EXPECT_EQ((*impreso)[QStringLiteral("NumeroDoc")].Value().toText(), (*leido)[QStringLiteral("NumeroDoc")].Value().toText());
    d.Tomar(leido, d.IdDocumento);
    EXPECT_EQ(d.EncabezadoEntero(), leido);
    ASSERT_TRUE(ed->OpenRS(nuevo->Source()));
    EXPECT_EQ(Dato("SELECT COUNT(*) FROM documentossalida"), "1");

    // Lines with their product's VAT rate, the totals the header keeps and the line key. GEN001
    // and GEN002 pay 19 %, GEN003 5 %: 2 x 1,000 less 10 % is 1,800 and 342 of VAT; GEN002 is
    // all discount; then 3 x 100 of GEN003 adds 300 and 15.
    const auto totales = [&] {
        const DocumentoMostrador::Totales t = d.TotalesDoc();
        return QStringList{t.subTotal.toString(), t.iva.toString(), t.total.toString()};
    };
    const QString cabecera = "SELECT CONCAT_WS('|', SubTotal + 0e0, IVA + 0e0, TotalDoc + 0e0) FROM documentossalida WHERE IdDocSal = '" +
                             d.IdDocumento + "'";
    ASSERT_TRUE(d.AgregarLinea({QStringLiteral("GEN001"), Decimal::fromInt(2), Decimal::fromInt(1000), *Decimal::parse("0.1")}));
    ASSERT_TRUE(d.AgregarLinea({QStringLiteral("GEN002"), Decimal::fromInt(1), Decimal::fromInt(500), Decimal::fromInt(1)}));
    EXPECT_EQ(totales(), (QStringList{"1800", "342", "2142"}));
    EXPECT_EQ(Dato(cabecera), "1800|342|2142");
    EXPECT_EQ(Dato("SELECT GROUP_CONCAT(IdSalida ORDER BY Orden) FROM itemssalidas"), d.IdDocumento + "-1," + d.IdDocumento + "-2");
    ASSERT_TRUE(d.CambiarLinea(d.IdDocumento + "-2", {QStringLiteral("GEN003"), Decimal::fromInt(3), Decimal::fromInt(100), Decimal::fromInt(0)}));
    EXPECT_EQ(Dato("SELECT GROUP_CONCAT(IVA + 0e0 ORDER BY Orden) FROM itemssalidas"), "0.19,0.05");
    EXPECT_EQ(totales(), (QStringList{"2100", "357", "2457"}));
    EXPECT_EQ(Dato(cabecera), "2100|357|2457");
    ASSERT_TRUE(d.AbrirItems());
    EXPECT_EQ(d.RsItems->RecordCount(), 2);
    EXPECT_EQ((*d.RsItems)[QStringLiteral("CodProducto")].Value().toText(), "GEN003");  // on the last line

    // Resume: today's, this salesperson's, this type's, unsynchronised.
    const RegistroReanudar r{QStringLiteral("CT"), QStringLiteral("EDICION"), d.IdDocumento};
    ado::RecordsetPtr rs = d.Reanudable(r, Sesion().fechaProg);
    ASSERT_TRUE(rs);
    EXPECT_EQ((*rs)[QStringLiteral("NombreClt")].Value().toText(), "CLIENTES VARIOS");  // name and surname
    EXPECT_FALSE(d.Reanudable(r, Sesion().fechaProg + 1));
    d.ReanudarSoloHoy = false;  // the online screen: whatever its date
    EXPECT_TRUE(d.Reanudable(r, Sesion().fechaProg + 1));
    d.ReanudarSoloHoy = true;
    EXPECT_FALSE(d.Reanudable({QStringLiteral("FV"), QStringLiteral("EDICION"), d.IdDocumento}, Sesion().fechaProg));
    d.IdVendedor = QStringLiteral("OTRO");
    EXPECT_FALSE(d.Reanudable(r, Sesion().fechaProg));
    d.IdVendedor = QStringLiteral("1000000005");
    db().raw().exec("UPDATE documentossalida SET Sincronizado = -1");
    EXPECT_FALSE(d.Reanudable(r, Sesion().fechaProg));
}

// A company the upgrade has not reached yet lacks the header's routine: the same header goes as
// a block, and the window asks for the routine no more.
TEST_F(MostradorDbTest, ACompanyWithoutTheHeadersRoutineWritesTheSameHeaderByTheBlock) {
    dbaccess::TsrFuente f;
    f.ED = ed.get();
    f.setID(QStringLiteral("CT"));
    QStringList enviadas;
    const auto quitar = Escrituras(enviadas);
    struct Hecho {
        QString id;
        QStringList columnas;
    };
    DocumentoMostrador d = Documento();
    const auto crear = [&](const QStringList& esperadas) {
        enviadas.clear();
        EXPECT_EQ(d.Crear(Datos(), f), ResultadoNuevoDoc::Creado);
        EXPECT_EQ(enviadas, esperadas);
        Hecho h{d.IdDocumento, {}};
        const ado::RecordsetPtr rs = d.EncabezadoNuevo();
        EXPECT_TRUE(rs && rs->RecordCount() == 1);
        if (rs)
            for (int c = 0; c < rs->Fields().Count(); ++c) h.columnas << rs->Fields()[c].Name();
        return h;
    };
    const Hecho conRutina = crear({QStringLiteral("CALL sp_nuevo_en")});
    const QString texto = db().raw().rows("SHOW CREATE PROCEDURE sp_nuevo_encabezado_siguiente").value(0).value(2);
    ASSERT_FALSE(texto.isEmpty());
    db().raw().exec("DROP PROCEDURE sp_nuevo_encabezado_siguiente");
    const auto volver = qScopeGuard([&] { db().raw().exec(texto); });
    const Hecho sinRutina = crear({QStringLiteral("CALL sp_nuevo_en"), QStringLiteral("BEGIN NOT ATOMIC")});
    const Hecho otro = crear({QStringLiteral("BEGIN NOT ATOMIC")});
    EXPECT_EQ(sinRutina.columnas, conRutina.columnas);
    const auto fila = [&](const Hecho& h) {
        return Dato("SELECT CONCAT_WS('|', d.TipoDocumento, d.NumeroDoc, d.Fecha, d.Vendedor, d.FormaPago, d.Mes, d.Puesto, "
                    "d.CodTercero, d.Orden, d.Estado, r.Tabla, r.Orden, r.CodTercero, r.HechoPor) FROM documentossalida d "
                    "JOIN documentos r ON r.IdDocumento = d.IdDocSal WHERE d.IdDocSal = '" + h.id + "'");
    };
    EXPECT_EQ(fila(conRutina), "CT|0000001|2026-03-10|1000000005|1|2603|1|222222222222|1|PROCESO|documentossalida|1|222222222222|" +
                                   ed->TsrUsuario());
    EXPECT_EQ(fila(sinRutina), "CT|0000002|2026-03-10|1000000005|1|2603|1|222222222222|2|PROCESO|documentossalida|2|222222222222|" +
                                   ed->TsrUsuario());
    EXPECT_EQ(Dato("SELECT Orden FROM documentossalida WHERE IdDocSal = '" + otro.id + "'"), "3");
}

// The routine writes the type's number from the parts of its picture as the program does, from
// the resolution's counter when the type has one, or the number typed for a type numbered by hand.
TEST_F(MostradorDbTest, TheHeadersRoutineWritesTheNumberAsTheProgramDoes) {
    struct Caso {
        const char* prefijo;
        const char* formato;
        qint64 valor;
    };
    int n = 0;
    for (const Caso& c : {Caso{"", "", 7}, Caso{"fv", "", 7}, Caso{"FV", "0000", 7}, Caso{"FV", "0000", 123456},
                          Caso{"", "#,##0", 1234}, Caso{"", "N° 000-A", 5}, Caso{"", "SIN", 5}, Caso{"o'k", "00", 3}}) {
        SCOPED_TRACE(std::string(c.prefijo) + " " + c.formato);
        db().raw().exec(QStringLiteral("UPDATE comprobantes_consec SET ValorActual = %1 WHERE Comprobante = 'CT' AND Sucursal = 1")
                            .arg(c.valor - 1));
        const auto p = dbaccess::FormatoNumeracion::PartesNumero(QString::fromUtf8(c.prefijo), QString::fromUtf8(c.formato));
        const QString id = QStringLiteral("N-%1").arg(++n);
        db().raw().exec("CALL sp_nuevo_encabezado_siguiente('documentossalida', '" + id + "', " + QString::number(n) +
                        ", '222222222222', 'u', 'CT', 'CT', 1, 0, NULL, " + dbaccess::TsrADO::Literal(p.antes) + ", " +
                        (p.ceros ? QString::number(*p.ceros) : QStringLiteral("NULL")) + ", " + dbaccess::TsrADO::Literal(p.despues) +
                        ", '2026/03/10', 'V', 1, '2603', 1, 'PROCESO', NULL, NULL)");
        EXPECT_EQ(Dato("SELECT NumeroDoc FROM documentossalida WHERE IdDocSal = '" + id + "'"),
                  dbaccess::FormatoNumeracion::NumeroDocumento(QString::fromUtf8(c.prefijo), c.valor, QString::fromUtf8(c.formato)));
    }

    // A type numbered by resolution takes the resolution's number, not the branch's.
    const QString resolucion = Dato("SELECT MIN(ID) FROM resoluciones");
    ASSERT_FALSE(resolucion.isEmpty());
    const qint64 siguiente = Dato("SELECT Consecutivo FROM resoluciones WHERE ID = " + resolucion).toLongLong() + 1;
    const QString rama = Dato("SELECT ValorActual FROM comprobantes_consec WHERE Comprobante = 'CT' AND Sucursal = 1");
    db().raw().exec("CALL sp_nuevo_encabezado_siguiente('documentossalida', 'N-R', 99, '222222222222', 'u', 'CT', 'CT', 1, " +
                    resolucion + ", NULL, '', 0, '', '2026/03/10', 'V', 1, '2603', 1, 'PROCESO', NULL, NULL)");
    EXPECT_EQ(Dato("SELECT NumeroDoc FROM documentossalida WHERE IdDocSal = 'N-R'"), QString::number(siguiente));
    EXPECT_EQ(Dato("SELECT Consecutivo FROM resoluciones WHERE ID = " + resolucion), QString::number(siguiente));
    EXPECT_EQ(Dato("SELECT ValorActual FROM comprobantes_consec WHERE Comprobante = 'CT' AND Sucursal = 1"), rama);

    // A type numbered by hand writes the number typed and takes none.
    db().raw().exec("UPDATE comprobantes SET ConsecutivoManual = -1 WHERE IdComprobante = 'CT'");
    const auto automatico = qScopeGuard([&] { db().raw().exec("UPDATE comprobantes SET ConsecutivoManual = 0 WHERE IdComprobante = 'CT'"); });
    dbaccess::TsrFuente f;
    f.ED = ed.get();
    f.setID(QStringLiteral("CT"));
    ASSERT_TRUE(f.ConsecutivoManual());
    const QString tomado = Dato("SELECT ValorActual FROM comprobantes_consec WHERE Comprobante = 'CT' AND Sucursal = 1");
    DocumentoMostrador d = Documento();
    DatosNuevoDoc datos = Datos();
    datos.numeroManual = QStringLiteral(" A'77 ");
    ASSERT_EQ(d.Crear(datos, f), ResultadoNuevoDoc::Creado);
    EXPECT_EQ(Dato("SELECT NumeroDoc FROM documentossalida WHERE IdDocSal = '" + d.IdDocumento + "'"), "A'77");
    EXPECT_EQ(Dato("SELECT ValorActual FROM comprobantes_consec WHERE Comprobante = 'CT' AND Sucursal = 1"), tomado);
}

// The routine's call is kept for the connection, its values bound: numbers typed by hand and
// numbers the type takes, by turns on one connection, each write and answer their own.
TEST_F(MostradorDbTest, NumbersTypedAndTakenByTurnsOnOneConnectionEachWriteTheirOwn) {
    const auto automatico = qScopeGuard([&] { db().raw().exec("UPDATE comprobantes SET ConsecutivoManual = 0 WHERE IdComprobante = 'CT'"); });
    DocumentoMostrador d = Documento();
    for (const char* tecleado : {"", "A-1", "", "B'2", ""}) {
        SCOPED_TRACE(tecleado);
        const bool manual = *tecleado != 0;
        db().raw().exec(QStringLiteral("UPDATE comprobantes SET ConsecutivoManual = %1 WHERE IdComprobante = 'CT'").arg(manual ? -1 : 0));
        dbaccess::TsrFuente f;
        f.ED = ed.get();
        f.setID(QStringLiteral("CT"));
        ASSERT_EQ(f.ConsecutivoManual(), manual);
        DatosNuevoDoc datos = Datos();
        datos.numeroManual = QString::fromUtf8(tecleado);
        const qint64 valor = Dato("SELECT ValorActual FROM comprobantes_consec WHERE Comprobante = 'CT' AND Sucursal = 1").toLongLong();
        ASSERT_EQ(d.Crear(datos, f), ResultadoNuevoDoc::Creado);
        const QString numero =
            manual ? datos.numeroManual : dbaccess::FormatoNumeracion::NumeroDocumento(f.Prefijo(), valor + 1, f.Formato());
        EXPECT_EQ(Dato("SELECT NumeroDoc FROM documentossalida WHERE IdDocSal = '" + d.IdDocumento + "'"), numero);
        const ado::RecordsetPtr nuevo = d.EncabezadoNuevo();
        ASSERT_TRUE(nuevo);
        EXPECT_EQ((*nuevo)[QStringLiteral("Docum")].Value().toText(), "CT # " + numero);
    }
}

// After a line is added only that line is read again into the lines held (by the add itself,
// with the document's totals); whatever changed meanwhile, the lines end as a whole read gives
// them, the new one current, its order the counter's.
TEST_F(MostradorDbTest, ALineAddedIsReadAloneYetTheLinesEndAsAWholeRead) {
    dbaccess::TsrFuente f;
    f.ED = ed.get();
    f.setID(QStringLiteral("CT"));
    const auto filas = [](ado::Recordset& rs) {
        QStringList t;
        for (long long i = 0; i < rs.viewCount(); ++i) {
            QStringList fila;
            for (int c = 0; c < rs.Fields().Count(); ++c) fila << rs.valueAt(i, c).toText();
            t << fila.join(u'|');
        }
        return t;
    };
    // Another session's transaction holds a line of the document while the line is added: the
    // line does not wait for it.
    test::RawOdbc otra(test::connectionString(db().name()));
    const auto enOtra = [&](const QString& sql) {
        otra.exec(QStringLiteral("START TRANSACTION"));
        otra.exec(sql);
    };
    // The routines a case drops or makes as an older company has them, each made again after it.
    QStringList rehacer;
    const auto quitar = [&](const char* tipo, const char* nombre) {
        const QString definicion = db().raw().rows(QStringLiteral("SHOW CREATE %1 %2").arg(QLatin1String(tipo), QLatin1String(nombre))).value(0).value(2);
        ASSERT_FALSE(definicion.isEmpty());
        db().raw().exec(QStringLiteral("DROP %1 %2").arg(QLatin1String(tipo), QLatin1String(nombre)));
        rehacer << QStringLiteral("DROP %1 IF EXISTS %2").arg(QLatin1String(tipo), QLatin1String(nombre)) << definicion;
    };
    // A company the upgrade has not reached: its totals' procedure gives no lines. The
    // connection's first line then reads them apart; its next ones ask the function.
    const auto totalesSinLineas = [&](DocumentoMostrador& d) {
        quitar("PROCEDURE", "TotalesDocSalida");
        db().raw().exec("CREATE PROCEDURE TotalesDocSalida(IN pDoc VARCHAR(15)) BEGIN DECLARE vSub, vIva DECIMAL(19,4) DEFAULT 0; "
                        "SELECT IFNULL(SUM(ROUND(Cant * ValorUnit * (1 - DtoDir), 2)), 0), "
                        "ROUND(IFNULL(SUM(ROUND(Cant * ValorUnit * (1 - DtoDir), 2) * Iva), 0), 2) "
                        "INTO vSub, vIva FROM itemssalidas WHERE DocRelacionado = pDoc; "
                        "UPDATE documentossalida SET SubTotal = vSub, IVA = vIva, TotalDoc = vSub + vIva WHERE IdDocSal = pDoc; END");
        QString llave;
        std::optional<DocumentoMostrador::Totales> totales;
        ASSERT_TRUE(d.AgregarLinea({QStringLiteral("GEN002"), Decimal::fromInt(3), Decimal::fromInt(20), Decimal()}, nullptr, &llave));
        ASSERT_TRUE(d.AbrirItems(llave, &totales));
        EXPECT_FALSE(totales);
    };
    const auto retener = [&](DocumentoMostrador& d) {
        const QString primera = Dato("SELECT IdSalida FROM itemssalidas WHERE DocRelacionado = '" + d.IdDocumento + "' ORDER BY Orden LIMIT 1");
        enOtra("SELECT Cant FROM itemssalidas WHERE IdSalida = '" + primera + "' FOR UPDATE");
    };
    const struct {
        const char* nombre;
        std::function<void(DocumentoMostrador&)> antes;
        bool sola;  // only the new line read
        // The totals came with it: a line another session holds is missing from the function's
        // read inside the write, which only it could tell; the line is then read on its own.
        bool conTotales = sola;
    } casos[] = {
        {"nothing else changed", [](DocumentoMostrador&) {}, true},
        // The totals' own read does not lock the lines: the held one is in the answer.
        {"a line held elsewhere", retener, true},
        {"totals without the lines on the server", totalesSinLineas, true},
        {"a line held elsewhere, the lines by the function",
         [&](DocumentoMostrador& d) {
             totalesSinLineas(d);
             retener(d);
         },
         true, false},
        {"a line added elsewhere",
         [&](DocumentoMostrador& d) {
             db().raw().exec("INSERT INTO itemssalidas (IdSalida, DocRelacionado, CodProducto, Cant, ValorUnit, DtoDir, Orden) "
                             "VALUES ('" + d.IdDocumento + "-X', '" + d.IdDocumento + "', 'GEN003', 4, 30, 0, 1)");
         },
         false},
        {"a line removed elsewhere",
         [&](DocumentoMostrador& d) {
             db().raw().exec("DELETE FROM itemssalidas WHERE DocRelacionado = '" + d.IdDocumento + "' ORDER BY Orden LIMIT 1");
         },
         false},
        // A company the upgrade has not reached: the lines come by the INSERT's own read.
        {"no lines' function on the server",
         [&](DocumentoMostrador& d) {
             quitar("FUNCTION", "fn_lineas_itemssalidas");
             totalesSinLineas(d);
         },
         true},
        // Lines read again by another part of the window, read-only.
        {"lines read whole meanwhile", [&](DocumentoMostrador& d) { d.RsItems = ed->OpenRS(d.SqlItems(d.IdDocumento)); }, false},
        // A new document: its lines held empty without a read, the last document's columns.
        {"a new document's lines",
         [&](DocumentoMostrador& d) {
             ASSERT_EQ(d.Crear(Datos(), f), ResultadoNuevoDoc::Creado);
             ASSERT_TRUE(d.AbrirItemsNuevo());
             EXPECT_EQ(d.RsItems->RecordCount(), 0);
             EXPECT_EQ(d.RsItems->Source(), d.SqlItems(d.IdDocumento));
         },
         true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        db().raw().exec("DELETE FROM itemssalidas");
        DocumentoMostrador d = Documento();
        ASSERT_EQ(d.Crear(Datos(), f), ResultadoNuevoDoc::Creado);
        ASSERT_TRUE(d.AgregarLinea({QStringLiteral("GEN001"), Decimal::fromInt(2), *Decimal::parse("1000.5"), *Decimal::parse("0.1")}));
        ASSERT_TRUE(d.AgregarLinea({QStringLiteral("GEN002"), Decimal::fromInt(1), Decimal::fromInt(500), Decimal()}));
        ASSERT_TRUE(d.AbrirItems());
        c.antes(d);
        // The add's answer is made in memory: a temporary table on disk for each line was most
        // of its server time.
        const auto enDisco = [&] {
            ado::RecordsetPtr rs = ed->CN()->Execute(
                QStringLiteral("SELECT VARIABLE_VALUE FROM information_schema.SESSION_STATUS WHERE VARIABLE_NAME = 'CREATED_TMP_DISK_TABLES'"));
            return rs && !rs->isEOF() ? rs->Fields()[0].Value().toText() : QString();
        };
        const QString discoAntes = enDisco();
        QString llave;
        ASSERT_TRUE(d.AgregarLinea({QStringLiteral("GEN001"), *Decimal::parse("1.5"), Decimal::fromInt(7), Decimal()}, nullptr, &llave));
        EXPECT_EQ(enDisco(), discoAntes);
        EXPECT_FALSE(discoAntes.isEmpty());
        EXPECT_EQ(llave, d.IdDocumento + u'-' + Dato("SELECT MAX(Orden) FROM itemssalidas WHERE DocRelacionado = '" + d.IdDocumento + "'"));
        const ado::Recordset* tenidas = d.RsItems.get();
        std::optional<DocumentoMostrador::Totales> totales;
        ASSERT_TRUE(d.AbrirItems(llave, &totales));
        EXPECT_EQ(d.RsItems.get() == tenidas, c.sola);
        EXPECT_EQ(totales.has_value(), c.conTotales);
        if (totales) {
            const DocumentoMostrador::Totales leidos = d.TotalesDoc();
            EXPECT_EQ(totales->subTotal, leidos.subTotal);
            EXPECT_EQ(totales->iva, leidos.iva);
            EXPECT_EQ(totales->total, leidos.total);
        }
        const ado::RecordsetPtr entero = ed->OpenRS(d.SqlItems(d.IdDocumento));
        ASSERT_TRUE(entero);
        EXPECT_EQ(filas(*d.RsItems), filas(*entero));
        EXPECT_EQ((*d.RsItems)[QStringLiteral("IdSalida")].Value().toText(), llave);
        otra.exec(QStringLiteral("ROLLBACK"));
        for (const QString& sql : std::exchange(rehacer, {})) db().raw().exec(sql);
    }
}

// A purchase's totals are summed as its procedure sums them (each line not rounded first): its
// new lines come with the document's lines and totals as a sale's do.
TEST_F(MostradorDbTest, APurchasesNewLineComesWithItsDocumentsLines) {
    db().raw().exec("INSERT INTO documentosentrada (IdDocEnt, TipoDocumento, NumeroDoc, Mes, Puesto) VALUES ('E1', 'FC', '1', '2603', 1)");
    DocumentoMostrador d(*ed);
    d.TipoDoc = QStringLiteral("FC");
    d.Tablas = {QStringLiteral("documentosentrada"), QStringLiteral("itemsentradas"), QStringLiteral("IdDocEnt"), QStringLiteral("IdEntrada")};
    d.Tomar(nullptr, QStringLiteral("E1"));
    ASSERT_TRUE(d.AbrirItems());
    for (const auto& [codigo, cant, valor] : {std::tuple{"GEN001", "3", "0.335"}, std::tuple{"GEN002", "1", "10.005"}}) {
        SCOPED_TRACE(codigo);
        QString llave;
        ASSERT_TRUE(d.AgregarLinea({QLatin1String(codigo), *Decimal::parse(cant), *Decimal::parse(valor), Decimal()}, nullptr, &llave));
        const ado::Recordset* tenidas = d.RsItems.get();
        std::optional<DocumentoMostrador::Totales> totales;
        ASSERT_TRUE(d.AbrirItems(llave, &totales));
        EXPECT_EQ(d.RsItems.get(), tenidas);
        ASSERT_TRUE(totales);
        EXPECT_EQ(totales->subTotal, d.TotalesDoc().subTotal);
        EXPECT_EQ(totales->iva, d.TotalesDoc().iva);
        EXPECT_EQ(Currency::fromDecimal(*Decimal::parse(Dato("SELECT TotalDoc FROM documentosentrada WHERE IdDocEnt = 'E1'"))),
                  totales->total);
        EXPECT_EQ(d.RsItems->RecordCount(), ed->OpenRS(d.SqlItems(d.IdDocumento))->RecordCount());
    }
}

// An entry type at the counter: its header table has no salesperson, so its document is made
// without one by the routine, by the block (a company without the routine) and by the steps (the
// routine from before the fix, which names the column and is refused), and is listed for
// reopening and resumed whoever the salesperson.
TEST_F(MostradorDbTest, AnEntryTypesDocumentIsMadeListedAndResumedWithoutSalesperson) {
    auto& raw = db().raw();
    const QString rutina = raw.rows("SHOW CREATE PROCEDURE sp_nuevo_encabezado_siguiente").value(0).value(2);
    ASSERT_FALSE(rutina.isEmpty());
    const auto volver = qScopeGuard([&] {
        raw.exec("DROP PROCEDURE IF EXISTS sp_nuevo_encabezado_siguiente");
        raw.exec(rutina);
    });
    QString anterior = rutina;
    anterior.replace("INSERT INTO documentosentrada (IdDocEnt, TipoDocumento, NumeroDoc, Fecha, FormaPago",
                     "INSERT INTO documentosentrada (IdDocEnt, TipoDocumento, NumeroDoc, Fecha, Vendedor, FormaPago");
    anterior.replace("VALUES (pId, pTipo, vNumero, pFecha, pFormaPago", "VALUES (pId, pTipo, vNumero, pFecha, pVendedor, pFormaPago");
    ASSERT_NE(anterior, rutina);
    const auto poner = [&](const QString& texto) {
        raw.exec("DROP PROCEDURE IF EXISTS sp_nuevo_encabezado_siguiente");
        if (!texto.isEmpty()) raw.exec(texto);
    };
    dbaccess::TsrFuente f;
    f.ED = ed.get();
    f.setID(QStringLiteral("DC"));
    struct Caso {
        const char* nombre;
        QString rutina;  // empty: none
        QString creacion;  // the last of the writes that made the header
    };
    QStringList hechos;
    for (const Caso& c : {Caso{"routine", rutina, QStringLiteral("CALL sp_nuevo_en")},
                          Caso{"block", QString(), QStringLiteral("BEGIN NOT ATOMIC")},
                          Caso{"steps", anterior, QStringLiteral("INSERT INTO `doc")}}) {
        SCOPED_TRACE(c.nombre);
        poner(c.rutina);
        DocumentoMostrador d(*ed);
        d.TipoDoc = QStringLiteral("DC");
        d.IdVendedor = QStringLiteral("1000000005");
        d.Tablas = {QStringLiteral("documentosentrada"), QStringLiteral("itemsentradas"), QStringLiteral("IdDocEnt"),
                    QStringLiteral("IdEntrada")};
        EXPECT_FALSE(d.ConVendedor());
        QStringList enviadas;
        QString detalle;
        {
            const auto quitar = Escrituras(enviadas);
            ASSERT_EQ(d.Crear(Datos(), f, &detalle), ResultadoNuevoDoc::Creado) << detalle.toStdString();
        }
        ASSERT_FALSE(enviadas.isEmpty());
        EXPECT_EQ(enviadas.last(), c.creacion) << enviadas.join(u'/').toStdString();
        const QString id = d.IdDocumento;
        hechos << id;
        EXPECT_EQ(Dato("SELECT CONCAT_WS('|', d.TipoDocumento, d.Fecha, d.FormaPago, d.Mes, d.Puesto, d.CodTercero, d.Estado, r.Tabla) "
                       "FROM documentosentrada d JOIN documentos r ON r.IdDocumento = d.IdDocEnt WHERE d.IdDocEnt = '" + id + "'"),
                  "DC|2026-03-10|1|2603|1|222222222222|PROCESO|documentosentrada");
        const ado::RecordsetPtr nuevo = d.EncabezadoNuevo();
        ASSERT_TRUE(nuevo && nuevo->RecordCount() == 1);
        EXPECT_EQ((*nuevo)[QStringLiteral("IdDocEnt")].Value().toText(), id);
        EXPECT_EQ((*nuevo)[QStringLiteral("NombreClt")].Value().toText(), "CLIENTES VARIOS");
        d.Tomar(nuevo, id);
        ASSERT_TRUE(d.AbrirItemsNuevo());
        QString llave;
        ASSERT_TRUE(d.AgregarLinea({QStringLiteral("GEN001"), Decimal::fromInt(2), Decimal::fromInt(1000), Decimal()}, &detalle, &llave))
            << detalle.toStdString();
        ASSERT_TRUE(d.AbrirItems(llave));
        EXPECT_EQ(d.RsItems->RecordCount(), 1);
        EXPECT_EQ(Dato("SELECT CONCAT_WS('|', CodProducto, Cant + 0e0) FROM itemsentradas WHERE DocRelacionado = '" + id + "'"), "GEN001|2");

        // Anyone's: listed and resumed for another salesperson too, the rest of their conditions kept.
        d.IdVendedor = QStringLiteral("OTRO");
        for (bool conLineas : {false, true}) {
            SCOPED_TRACE(conLineas ? "with lines" : "any");
            d.ReabrirConLineas = conLineas;
            const ado::RecordsetPtr lista = ed->OpenRS(d.SqlListaReabrir(Sesion().fechaProg));
            ASSERT_TRUE(lista) << ed->LastErrorDesc().toStdString();
            QStringList filas;
            for (lista->MoveFirst(); !lista->isEOF(); lista->MoveNext()) filas << (*lista)[QStringLiteral("IDDOC")].Value().toText();
            EXPECT_EQ(filas, hechos);
            EXPECT_EQ(ed->OpenRS(d.SqlListaReabrir(Sesion().fechaProg + 1))->RecordCount(), 0);
        }
        const RegistroReanudar r{QStringLiteral("DC"), QStringLiteral("EDICION"), id};
        const ado::RecordsetPtr reanudado = d.Reanudable(r, Sesion().fechaProg);
        ASSERT_TRUE(reanudado) << ed->LastErrorDesc().toStdString();
        EXPECT_EQ((*reanudado)[QStringLiteral("IdDocEnt")].Value().toText(), id);
        EXPECT_FALSE(d.Reanudable(r, Sesion().fechaProg + 1));
    }
}

TEST_F(MostradorDbTest, ConcurrentSavesGetTheirOwnNumbers) {
    constexpr int kHilos = 4;
    std::vector<QString> ids(kHilos);
    std::vector<std::thread> hilos;
    for (int i = 0; i < kHilos; ++i)
        hilos.emplace_back([&, i] {
            auto propio = test::openTsrADO(db().name());
            if (!propio) return;
            DocumentoMostrador d(*propio);
            d.TipoDoc = QStringLiteral("CT");
            d.Tablas = {QStringLiteral("documentossalida"), QStringLiteral("itemssalidas"), QStringLiteral("IdDocSal"), QStringLiteral("IdSalida")};
            dbaccess::TsrFuente f;
            f.ED = propio.get();
            f.setID(QStringLiteral("CT"));
            if (d.Crear(Datos(), f) == ResultadoNuevoDoc::Creado) ids[size_t(i)] = d.IdDocumento;
        });
    for (auto& h : hilos) h.join();
    for (const QString& id : ids) EXPECT_FALSE(id.isEmpty());
    EXPECT_EQ(Dato("SELECT COUNT(DISTINCT IdDocSal) FROM documentossalida"), QString::number(kHilos));
    EXPECT_EQ(Dato("SELECT COUNT(DISTINCT NumeroDoc) FROM documentossalida"), QString::number(kHilos));
    EXPECT_EQ(Dato("SELECT COUNT(DISTINCT Orden) FROM documentossalida"), QString::number(kHilos));
}

// The header's routine takes the next document's registry number and lines' first block: the
// next "Nuevo" is its one call. Two workstations making documents by turns never share a number;
// a month closed since is refused in its own words with nothing written, and the next document
// takes its numbers as the first did.
TEST_F(MostradorDbTest, TheNextDocumentComesInTheHeadersCallAlone) {
    auto otroEd = test::openTsrADO(db().name());
    ASSERT_TRUE(otroEd);
    DocumentoMostrador cajas[] = {Documento(), DocumentoMostrador(*otroEd)};
    cajas[1].TipoDoc = cajas[0].TipoDoc;
    cajas[1].IdVendedor = QStringLiteral("OTRA");
    cajas[1].Tablas = cajas[0].Tablas;
    dbaccess::TsrFuente fuentes[2];
    fuentes[0].ED = ed.get();
    fuentes[1].ED = otroEd.get();
    for (auto& f : fuentes) f.setID(QStringLiteral("CT"));
    QStringList enviadas;
    ado::setStatementObserver([&enviadas](const ado::Connection&, const QString& sql) { enviadas << sql.left(16); });
    const auto quitar = qScopeGuard([] { ado::setStatementObserver({}); });
    for (int vuelta = 0; vuelta < 3; ++vuelta)
        for (int c = 0; c < 2; ++c) {
            SCOPED_TRACE(vuelta * 2 + c);
            enviadas.clear();
            ASSERT_EQ(cajas[c].Crear(Datos(), fuentes[c]), ResultadoNuevoDoc::Creado);
            if (vuelta > 0) {
                EXPECT_EQ(enviadas, QStringList{QStringLiteral("CALL sp_nuevo_en")});
                // The header the window gets is its read, the next numbers left out.
                const ado::RecordsetPtr nuevo = cajas[c].EncabezadoNuevo(), leido = cajas[c].LeerEncabezado(cajas[c].IdDocumento);
                ASSERT_TRUE(nuevo && leido);
                MismoEncabezado(*nuevo, *leido);
            }
            ASSERT_TRUE(cajas[c].AbrirItems());
            for (int l = 0; l < 2; ++l)
                ASSERT_TRUE(cajas[c].AgregarLinea({QStringLiteral("GEN001"), Decimal::fromInt(1), Decimal::fromInt(10), Decimal()}));
        }
    for (const char* columna : {"IdDocSal", "NumeroDoc", "Orden"})
        EXPECT_EQ(Dato(QStringLiteral("SELECT COUNT(DISTINCT %1) FROM documentossalida").arg(QLatin1String(columna))), "6") << columna;
    EXPECT_EQ(Dato("SELECT COUNT(*) FROM documentos"), "6");
    EXPECT_EQ(Dato("SELECT COUNT(DISTINCT Orden) FROM itemssalidas"), "12");

    const QString hechos = Dato("SELECT COUNT(*) FROM documentossalida") + Dato("SELECT COUNT(*) FROM documentos");
    db().raw().exec("UPDATE meses SET Estado = 'C' WHERE IdMes = '2603'");
    const auto abrir = qScopeGuard([&] { db().raw().exec("UPDATE meses SET Estado = 'A' WHERE IdMes = '2603'"); });
    QString detalle, codigo, razon;
    ASSERT_TRUE(ed->DependenciaMes(QStringLiteral("documentossalida"), QStringLiteral("2603"), codigo, &razon));
    EXPECT_EQ(cajas[0].Crear(Datos(), fuentes[0], &detalle), ResultadoNuevoDoc::MesCerrado);
    EXPECT_EQ(detalle, razon);
    EXPECT_EQ(Dato("SELECT COUNT(*) FROM documentossalida") + Dato("SELECT COUNT(*) FROM documentos"), hechos);
    EXPECT_FALSE(ed->TransaccionIniciada());
    db().raw().exec("UPDATE meses SET Estado = 'A' WHERE IdMes = '2603'");
    enviadas.clear();
    ASSERT_EQ(cajas[0].Crear(Datos(), fuentes[0]), ResultadoNuevoDoc::Creado);
    EXPECT_EQ(enviadas.filter(QStringLiteral("CALL sp_nuevo_en")).size(), 1);
    EXPECT_EQ(enviadas.size(), 2);
}

// A document's lines take their order numbers from blocks it holds: two workstations adding
// lines to their documents by turns, past several blocks, while a third window takes numbers of
// the counter, never share a number, and each document's lines increase as they are added; a
// document reopened on the other workstation goes on above the lines it has.
TEST_F(MostradorDbTest, LinesOrderNumbersFromBlocksAreNeverShared) {
    auto otra = test::openTsrADO(db().name());
    ASSERT_TRUE(otra);
    auto tercera = test::openTsrADO(db().name());
    ASSERT_TRUE(tercera);
    dbaccess::TsrFuente f, fo;
    f.ED = ed.get();
    f.setID(QStringLiteral("CT"));
    fo.ED = otra.get();
    fo.setID(QStringLiteral("CT"));
    DocumentoMostrador a = Documento(), b = Documento();
    b.setED(*otra);
    ASSERT_EQ(a.Crear(Datos(), f), ResultadoNuevoDoc::Creado);
    ASSERT_EQ(b.Crear(Datos(), fo), ResultadoNuevoDoc::Creado);
    ASSERT_TRUE(a.AbrirItemsNuevo());
    ASSERT_TRUE(b.AbrirItemsNuevo());
    QStringList sueltos;
    std::map<const DocumentoMostrador*, QList<long long>> ordenes;  // as each one added its lines
    const auto linea = [&](DocumentoMostrador& d) {
        QString llave, detalle;
        ASSERT_TRUE(d.AgregarLinea({QStringLiteral("GEN001"), Decimal::fromInt(1), Decimal::fromInt(10), Decimal()}, &detalle, &llave))
            << detalle.toStdString();
        ASSERT_TRUE(llave.startsWith(d.IdDocumento + u'-'));
        ordenes[&d] << llave.mid(d.IdDocumento.size() + 1).toLongLong();
        EXPECT_TRUE(d.AbrirItems(llave));
    };
    for (int k = 0; k < 24; ++k) {
        linea(a);
        linea(b);
        if (k % 5 == 0) sueltos << QString::number(tercera->TablaConsec(QStringLiteral("itemssalidas"), 2));
    }
    for (const DocumentoMostrador* d : {&a, &b}) {
        const QList<long long>& o = ordenes[d];
        for (qsizetype i = 1; i < o.size(); ++i) EXPECT_LT(o[i - 1], o[i]) << d->IdDocumento.toStdString() << " line " << i;
    }
    // Reopened on the other workstation while still open on the first: a line there goes above
    // every line the document has; the first one's next line may come from the block it holds,
    // but its read back shows the line above, and the line after goes above both.
    DocumentoMostrador reabierto = Documento();
    reabierto.setED(*otra);
    reabierto.Tomar(reabierto.LeerEncabezado(a.IdDocumento), a.IdDocumento);
    ASSERT_TRUE(reabierto.AbrirItems());
    linea(reabierto);
    EXPECT_GT(ordenes[&reabierto].back(), ordenes[&a].back());
    linea(a);
    linea(a);
    const QString ultima = "SELECT MAX(Orden) FROM itemssalidas WHERE DocRelacionado = '" + a.IdDocumento + "'";
    EXPECT_EQ(Dato(ultima), QString::number(ordenes[&a].back()));

    EXPECT_EQ(Dato("SELECT COUNT(*) FROM itemssalidas WHERE DocRelacionado = '" + a.IdDocumento + "'"), "27");
    EXPECT_EQ(Dato("SELECT COUNT(*) FROM itemssalidas WHERE IdSalida <> CONCAT(DocRelacionado, '-', Orden)"), "0");
    EXPECT_EQ(Dato("SELECT COUNT(*) - COUNT(DISTINCT Orden) FROM itemssalidas"), "0");
    for (const QString& n : sueltos)
        EXPECT_EQ(Dato("SELECT COUNT(*) FROM itemssalidas WHERE Orden IN (" + n + ", " + n + " - 1)"), "0") << n.toStdString();
}

TEST_F(MostradorDbTest, FailuresRollBackWithCountersUnchanged) {
    // The id's number and the lines' first order numbers are taken for good before the
    // transaction (see the lost COMMIT below).
    auto contadores = [&](bool todos = false) {
        return Dato(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(Tabla, '=', Consecutivo) ORDER BY Tabla) FROM consecutivos") +
                    (todos ? QString() : QStringLiteral(" WHERE Tabla NOT IN ('documentos', 'itemssalidas')"))) + "/" +
               Dato("SELECT GROUP_CONCAT(CONCAT(Comprobante, Sucursal, '=', ValorActual) ORDER BY Comprobante, Sucursal) "
                    "FROM comprobantes_consec");
    };
    auto nada = [&] { return Dato("SELECT COUNT(*) FROM documentossalida") + Dato("SELECT COUNT(*) FROM documentos"); };
    dbaccess::TsrFuente f;
    f.ED = ed.get();
    f.setID(QStringLiteral("CT"));
    DocumentoMostrador d = Documento();

    // A month closed, or being closed by the year close, is read with the id's take: nothing is
    // taken or written, and the reason is the month's own (one without a name too).
    const QString abierto = Dato("SELECT Estado FROM meses WHERE IdMes = '2603'");
    ASSERT_EQ(abierto, "A");
    const QString nombre = Dato("SELECT Mes FROM meses WHERE IdMes = '2603'");
    const auto abrir = qScopeGuard([&] {
        db().raw().exec("UPDATE meses SET Estado = 'A', Mes = '" + nombre + "' WHERE IdMes = '2603'");
    });
    for (const char* estado : {"C", "K", "C sin nombre"}) {
        SCOPED_TRACE(estado);
        db().raw().exec(QStringLiteral("UPDATE meses SET Estado = '%1'%2 WHERE IdMes = '2603'")
                            .arg(QLatin1String(estado).left(1), QLatin1String(estado).size() > 1 ? QStringLiteral(", Mes = NULL") : QString()));
        const QString todos = contadores(true);
        QString detalle, codigo, razon;
        ASSERT_TRUE(ed->DependenciaMes(QStringLiteral("documentossalida"), QStringLiteral("2603"), codigo, &razon));
        EXPECT_EQ(d.Crear(Datos(), f, &detalle), ResultadoNuevoDoc::MesCerrado);
        // A month without a name has no words of its own: the counter's are said.
        EXPECT_EQ(detalle, razon.isEmpty() ? QStringLiteral("Este mes está cerrado, no es posible crear nuevos documentos con esta fecha.")
                                           : razon);
        EXPECT_EQ(nada(), "00");
        EXPECT_EQ(contadores(true), todos);
        EXPECT_FALSE(ed->TransaccionIniciada());
    }
    db().raw().exec("UPDATE meses SET Estado = 'A', Mes = '" + nombre + "' WHERE IdMes = '2603'");

    // The type's counter cannot give a number ("Error"): the order taken before goes too.
    db().raw().exec("UPDATE comprobantes_consec SET ValorActual = -1 WHERE Comprobante = 'CT'");
    QString antes = contadores();
    d.IdDocumento = QStringLiteral("ABIERTO");
    EXPECT_EQ(d.Crear(Datos(), f), ResultadoNuevoDoc::SinNumero);
    EXPECT_EQ(d.IdDocumento, "ABIERTO");  // the document open before stays open
    EXPECT_FALSE(ed->TransaccionIniciada());
    EXPECT_EQ(nada(), "00");
    EXPECT_EQ(contadores(), antes);

    // No counter for the header's order: the type's number taken before goes too.
    db().raw().exec("UPDATE comprobantes_consec SET ValorActual = 0 WHERE Comprobante = 'CT'");
    antes = contadores();
    db().raw().exec("UPDATE consecutivos SET Tabla = 'sin-salidas' WHERE Tabla = 'documentossalida'");
    QString detalle;
    EXPECT_EQ(d.Crear(Datos(), f, &detalle), ResultadoNuevoDoc::SinNumero);
    db().raw().exec("UPDATE consecutivos SET Tabla = 'documentossalida' WHERE Tabla = 'sin-salidas'");
    EXPECT_EQ(detalle, "No existe el consecutivo [documentossalida] en la tabla consecutivos");
    EXPECT_EQ(nada(), "00");
    EXPECT_EQ(contadores(), antes);

    // The header refused by the server (a warehouse out of range).
    DatosNuevoDoc malo = Datos();
    malo.bodega = 300;
    EXPECT_EQ(d.Crear(malo, f), ResultadoNuevoDoc::SinInsertar);
    EXPECT_EQ(nada(), "00");
    EXPECT_EQ(contadores(), antes);
    EXPECT_EQ(DocumentoMostrador::Mensaje(ResultadoNuevoDoc::SinInsertar), "No se pudo generar el documento");
}

// The connection dies as a new header's block goes: what the server holds is the answer,
// whether the block got there first or not.
TEST_F(MostradorDbTest, ACommitLostWithTheConnectionAnswersWhatTheServerHolds) {
    dbaccess::TsrFuente f;
    f.ED = ed.get();
    f.setID(QStringLiteral("CT"));
    std::optional<bool> llega;
    bool otra = false;
    std::unique_ptr<dbaccess::TsrADO> otraCaja;
    QString deOtra;
    // The creation is one block that commits by itself: it got there when another session ran it.
    ado::setStatementObserver([&](const ado::Connection&, const QString& sql) {
        if (!llega || !Creacion(sql)) return;
        if (*std::exchange(llega, std::nullopt)) test::RawOdbc(test::connectionString(db().name())).exec(sql);
        db().raw().exec(QStringLiteral("KILL CONNECTION ") + ed->ConectionID());
        if (!otra) return;
        // Another cashier creates a document before the check is made.
        otraCaja = test::openTsrADO(db().name());
        ASSERT_TRUE(otraCaja);
        DocumentoMostrador o(*otraCaja);
        o.TipoDoc = QStringLiteral("CT");
        o.IdVendedor = QStringLiteral("OTRA");
        o.Tablas = Documento().Tablas;
        dbaccess::TsrFuente fo;
        fo.ED = otraCaja.get();
        fo.setID(QStringLiteral("CT"));
        ASSERT_EQ(o.Crear(Datos(), fo), ResultadoNuevoDoc::Creado);
        deOtra = o.IdDocumento;
    });
    const auto quitar = qScopeGuard([] { ado::setStatementObserver({}); });
    for (const auto& [llego, otraCrea] : {std::pair{false, false}, {false, true}, {true, false}}) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(llego).arg(otraCrea).toStdString());
        db().raw().exec("DELETE FROM documentossalida");
        llega = llego;
        otra = otraCrea;
        DocumentoMostrador d = Documento();
        const ResultadoNuevoDoc r = d.Crear(Datos(), f);
        EXPECT_EQ(r, llego ? ResultadoNuevoDoc::Creado : ResultadoNuevoDoc::SinCommit);
        EXPECT_EQ(Dato("SELECT COUNT(*) FROM documentossalida WHERE Vendedor = '1000000005'"), llego ? "1" : "0");
        EXPECT_EQ(d.IdDocumento.isEmpty(), !llego);
        if (otraCrea) {
            EXPECT_EQ(Dato("SELECT Vendedor FROM documentossalida WHERE IdDocSal = '" + deOtra + "'"), "OTRA");
        }
        if (llego) {
            EXPECT_EQ(Dato("SELECT IdDocSal FROM documentossalida"), d.IdDocumento);
        }
    }
}

// A line is one INSERT that commits by itself: the connection dies as it goes, after another
// session wrote that very line (the INSERT got there first) or not. What the server holds under
// the line's key is the answer; the order taken before it is never taken again.
TEST_F(MostradorDbTest, ALineWhoseAnswerIsLostAnswersWhatTheServerHolds) {
    dbaccess::TsrFuente f;
    f.ED = ed.get();
    f.setID(QStringLiteral("CT"));
    DocumentoMostrador d = Documento();
    ASSERT_EQ(d.Crear(Datos(), f), ResultadoNuevoDoc::Creado);
    ASSERT_TRUE(d.AbrirItems());
    const QString id = d.IdDocumento;
    const QString lineas = "SELECT CONCAT_WS('|', COUNT(*), GROUP_CONCAT(CONCAT(IdSalida, ':', Cant + 0e0) ORDER BY Orden)) FROM "
                           "itemssalidas WHERE DocRelacionado = '" + id + "'";
    std::optional<bool> llega;  // what the cut does: nothing (nullopt), the line there first or not
    ado::setStatementObserver([&](const ado::Connection&, const QString& sql) {
        if (!llega || !sql.startsWith(QLatin1String("INSERT INTO `itemssalidas`"))) return;
        // The document's first line takes the first order number of its block.
        if (*llega)
            db().raw().exec("INSERT INTO itemssalidas (IdSalida, DocRelacionado, CodProducto, Cant, ValorUnit, DtoDir, Orden) VALUES "
                            "('" + id + "-1', '" + id + "', 'GEN002', 3, 10, 0, 1)");
        db().raw().exec(QStringLiteral("KILL CONNECTION ") + ed->ConectionID());
        llega.reset();
    });
    const auto quitar = qScopeGuard([] { ado::setStatementObserver({}); });
    QString detalle, llave;
    llega = true;
    EXPECT_TRUE(d.AgregarLinea({QStringLiteral("GEN002"), Decimal::fromInt(3), Decimal::fromInt(10), Decimal()}, &detalle, &llave))
        << detalle.toStdString();
    EXPECT_EQ(llave, id + "-1");
    EXPECT_EQ(Dato(lineas), "1|" + id + "-1:3");
    llega = false;
    EXPECT_FALSE(d.AgregarLinea({QStringLiteral("GEN001"), Decimal::fromInt(1), Decimal::fromInt(10), Decimal()}, &detalle));
    EXPECT_EQ(Dato(lineas), "1|" + id + "-1:3");
    // On the connection reopened, the next line takes the next order: the lost one stays a gap.
    ASSERT_TRUE(d.AgregarLinea({QStringLiteral("GEN001"), Decimal::fromInt(2), Decimal::fromInt(10), Decimal()}, &detalle, &llave))
        << detalle.toStdString();
    EXPECT_EQ(llave, id + "-3");
    std::optional<DocumentoMostrador::Totales> totales;
    ASSERT_TRUE(d.AbrirItems(llave, &totales));
    EXPECT_EQ(d.RsItems->RecordCount(), 2);
    EXPECT_EQ(Dato(lineas), "2|" + id + "-1:3," + id + "-3:2");
}

// Eight workstations create documents and add lines while their headers' blocks and their
// lines' INSERTs are cut off by killing their connections, some blocks after they got there and
// some before. Every "created" answer is one document of the cashier who got it, no document
// exists that was not answered "created", and each document's lines are its own cashier's, as
// many as were answered saved.
TEST_F(MostradorDbTest, KilledCommitsOnEightWorkstationsKeepEachDocumentOneCashiers) {
    constexpr int kPuestos = 8, kDocumentos = 12, kLineas = 2;
    const QString base = db().name();
    // Each workstation's thread cuts its own lines.
    static thread_local std::function<void(const QString&)> cortarLinea, cortarBloque;
    ado::setStatementObserver([](const ado::Connection&, const QString& sql) {
        if (cortarLinea && sql.startsWith(QLatin1String("INSERT INTO `itemssalidas`"))) cortarLinea(sql);
        if (cortarBloque && Creacion(sql)) cortarBloque(sql);
    });
    const auto quitar = qScopeGuard([] { ado::setStatementObserver({}); });
    struct Puesto {
        QStringList creados;            // ids answered "created"
        QHash<QString, int> lineas;     // lines answered saved, by document
        int muertes = 0, otras = 0;     // kills; answers other than created or not created
    };
    std::vector<Puesto> puestos(kPuestos);
    std::vector<std::thread> hilos;
    for (int p = 0; p < kPuestos; ++p) {
        hilos.emplace_back([&, p] {
            Puesto& yo = puestos[std::size_t(p)];
            const QString cajero = QStringLiteral("CAJA%1").arg(p + 1);
            auto ed = test::openTsrADO(base);
            if (!ed) return;
            test::RawOdbc verdugo(test::connectionString(base));
            std::mt19937 azar(unsigned(81 + p));
            cortarBloque = [&](const QString& sql) {
                const unsigned tiro = azar() % 6;
                if (tiro >= 2) return;
                // Half the cut creations got to the server first.
                if (tiro == 0) verdugo.exec(sql);
                verdugo.exec(QStringLiteral("KILL CONNECTION ") + ed->ConectionID());
                ++yo.muertes;
            };
            cortarLinea = [&](const QString&) {
                if (azar() % 6 != 0) return;
                verdugo.exec(QStringLiteral("KILL CONNECTION ") + ed->ConectionID());
                ++yo.muertes;
            };
            const auto sinCorte = qScopeGuard([] {
                cortarLinea = nullptr;
                cortarBloque = nullptr;
            });
            dbaccess::TsrFuente f;
            f.ED = ed.get();
            f.setID(QStringLiteral("CT"));
            for (int k = 0; k < kDocumentos; ++k) {
                DocumentoMostrador d(*ed);
                d.TipoDoc = QStringLiteral("CT");
                d.IdVendedor = cajero;
                d.Tablas = Documento().Tablas;
                const ResultadoNuevoDoc r = d.Crear(Datos(), f);
                if (r != ResultadoNuevoDoc::Creado) {
                    if (r != ResultadoNuevoDoc::SinCommit) ++yo.otras;
                    continue;
                }
                yo.creados << d.IdDocumento;
                // With the lines open, as the window holds them, each INSERT answers its line.
                d.AbrirItemsNuevo();
                // The quantity names the cashier in each line.
                for (int l = 0; l < kLineas; ++l)
                    if (d.AgregarLinea({QStringLiteral("GEN001"), Decimal::fromInt(p + 1), Decimal::fromInt(10), Decimal()}))
                        ++yo.lineas[d.IdDocumento];
            }
        });
    }
    for (auto& h : hilos) h.join();

    int muertes = 0, creados = 0;
    for (int p = 0; p < kPuestos; ++p) {
        const Puesto& yo = puestos[std::size_t(p)];
        const QString cajero = QStringLiteral("CAJA%1").arg(p + 1);
        SCOPED_TRACE(cajero.toStdString());
        muertes += yo.muertes;
        creados += int(yo.creados.size());
        EXPECT_EQ(yo.otras, 0);
        EXPECT_EQ(Dato("SELECT COUNT(*) FROM documentossalida WHERE Vendedor = '" + cajero + "'"), QString::number(yo.creados.size()));
        for (const QString& id : yo.creados) {
            EXPECT_EQ(Dato("SELECT Vendedor FROM documentossalida WHERE IdDocSal = '" + id + "'"), cajero) << id.toStdString();
            EXPECT_EQ(Dato("SELECT CONCAT(COUNT(*), '/', COALESCE(MIN(Cant), 0) + 0e0, '/', COALESCE(MAX(Cant), 0) + 0e0) FROM itemssalidas "
                           "WHERE DocRelacionado = '" + id + "'"),
                      yo.lineas.value(id) ? QStringLiteral("%1/%2/%2").arg(yo.lineas.value(id)).arg(p + 1) : QStringLiteral("0/0/0"))
                << id.toStdString();
        }
    }
    EXPECT_GT(muertes, kPuestos * kDocumentos / 4);
    EXPECT_EQ(Dato("SELECT COUNT(*) FROM documentossalida"), QString::number(creados));
    // No line under a document that was never created.
    EXPECT_EQ(Dato("SELECT COUNT(*) FROM itemssalidas i LEFT JOIN documentossalida d ON d.IdDocSal = i.DocRelacionado "
                   "WHERE d.IdDocSal IS NULL"),
              "0");
}

TEST_F(MostradorDbTest, ReopenListOneRowPerDocumentWithCustomerName) {
    auto& raw = db().raw();
    raw.exec("INSERT INTO terceros (IdTercero, Nombre, Apellido) VALUES ('T-SOLO', 'ANA', NULL), ('T-DOS', 'LUIS', 'PEREZ')");
    raw.exec("INSERT INTO documentossalida (IdDocSal, TipoDocumento, NumeroDoc, Fecha, Mes, Puesto, CodTercero, Vendedor, Orden) VALUES "
             "('D1', 'CT', '1', '2025-01-01', '2501', 1, 'T-SOLO', '1000000005', 1), "
             "('D2', 'CT', '2', '2026-03-10', '2603', 1, 'T-DOS', '1000000005', 2), "
             "('D3', 'CT', '3', '2026-03-10', '2603', 1, 'T-DOS', '1000000005', 3), "
             "('D4', 'CT', '4', '2026-03-10', '2603', 1, 'T-DOS', 'OTRO', 4)");
    raw.exec("INSERT INTO itemssalidas (IdSalida, DocRelacionado, CodProducto, Cant, ValorUnit) VALUES ('D2-1', 'D2', 'GEN001', 2, 10)");
    DocumentoMostrador d = Documento();
    ado::RecordsetPtr rs = ed->OpenRS(d.SqlListaReabrir(Sesion().fechaProg));
    ASSERT_TRUE(rs) << ed->LastErrorDesc().toStdString();
    QStringList filas;
    for (rs->MoveFirst(); !rs->isEOF(); rs->MoveNext())
    {
        const Variant total = (*rs)[QStringLiteral("Total")].Value();
        filas << (*rs)[QStringLiteral("IDDOC")].Value().toText() + "|" + (*rs)[QStringLiteral("Cliente")].Value().toText() + "|" +
                     (total.isNull() ? QString() : QString::number(total.cDbl()));
    }
    // Quotations of any date, unsynchronised, this salesperson's; documents without lines each keep their row.
    EXPECT_EQ(filas, (QStringList{"D1|ANA|", "D2|LUIS PEREZ|20", "D3|LUIS PEREZ|"}));
    // The online screen lists only the salesperson's documents that have lines.
    d.ReabrirConLineas = true;
    rs = ed->OpenRS(d.SqlListaReabrir(Sesion().fechaProg));
    ASSERT_TRUE(rs) << ed->LastErrorDesc().toStdString();
    EXPECT_EQ(rs->RecordCount(), 1);
    d.ReabrirConLineas = false;
    d.TipoDoc = QStringLiteral("FV");
    raw.exec("UPDATE documentossalida SET TipoDocumento = 'FV'");
    rs = ed->OpenRS(d.SqlListaReabrir(Sesion().fechaProg));
    ASSERT_TRUE(rs);
    EXPECT_EQ(rs->RecordCount(), 2);  // only the working date's
    // Manual numbering proposes from the type's own header table, the highest number by value
    // (one that begins with letters counts as 0).
    raw.exec("UPDATE documentossalida SET NumeroDoc = CONCAT('CT0', NumeroDoc, '99')");
    raw.exec("UPDATE documentossalida SET NumeroDoc = '0999' WHERE IdDocSal = 'D2'");
    EXPECT_EQ(d.PropuestaNumero(1), "1000");
}

// The lines' table altered while the window holds its line INSERT prepared (its answer now of
// another shape): the line is saved once and answered saved.
TEST_F(MostradorDbTest, ALineAddedAfterItsTableChangedIsAnsweredSaved) {
    dbaccess::TsrFuente f;
    f.ED = ed.get();
    f.setID(QStringLiteral("CT"));
    DocumentoMostrador d = Documento();
    ASSERT_EQ(d.Crear(Datos(), f), ResultadoNuevoDoc::Creado);
    ASSERT_TRUE(d.AbrirItems());
    QString detalle, llave;
    ASSERT_TRUE(d.AgregarLinea({QStringLiteral("GEN001"), Decimal::fromInt(1), Decimal::fromInt(10), Decimal()}, &detalle, &llave));
    ASSERT_TRUE(d.AbrirItems(llave));
    db().raw().exec("ALTER TABLE itemssalidas ADD COLUMN telvar_prueba INT NULL");
    const auto quitar = qScopeGuard([&] { db().raw().exec("ALTER TABLE itemssalidas DROP COLUMN IF EXISTS telvar_prueba"); });
    EXPECT_TRUE(d.AgregarLinea({QStringLiteral("GEN002"), Decimal::fromInt(2), Decimal::fromInt(10), Decimal()}, &detalle, &llave))
        << detalle.toStdString();
    EXPECT_EQ(Dato("SELECT COUNT(*) FROM itemssalidas WHERE DocRelacionado = '" + d.IdDocumento + "'"), "2");
    ASSERT_TRUE(d.AbrirItems(llave));
    EXPECT_EQ(d.RsItems->RecordCount(), 2);
}

// With the window's kept texts the product and the stock of the code given come in one read,
// with the rows and outcomes of the two reads alone (every read generated, as the reference);
// a company's stock view comes as its definition says, or is read alone where it cannot be
// read inside another.
TEST_F(MostradorDbTest, ALookupAndItsStockComeInOneRead) {
    auto& raw = db().raw();
    raw.exec("INSERT INTO existencias (Puesto, Mes, CodProducto, EntPAP, SalPAP) VALUES "
             "(1, '2001', 'GEN003', 2, 0)");
    // The bar codes as this test sets them, and back as they were for the tests after it.
    const QString barras = Dato("SELECT GROUP_CONCAT(CONCAT('WHEN ', QUOTE(IdProd), ' THEN ', QUOTE(CodBarras)) SEPARATOR ' ') "
                                "FROM productos WHERE IdProd IN ('GEN002', 'GEN003', 'PAP001') AND CodBarras IS NOT NULL");
    const auto volver = qScopeGuard([&] {
        db().raw().exec("UPDATE productos SET CodBarras = NULL WHERE IdProd IN ('GEN002', 'GEN003', 'PAP001')");
        if (!barras.isEmpty())
            db().raw().exec("UPDATE productos SET CodBarras = CASE IdProd " + barras + " END WHERE IdProd IN ('GEN002', 'GEN003', 'PAP001')");
    });
    raw.exec("UPDATE productos SET CodBarras = NULL WHERE IdProd IN ('GEN002', 'GEN003', 'PAP001')");
    raw.exec("UPDATE productos SET CodBarras = 'BARRA3' WHERE IdProd = 'GEN003'");
    raw.exec("UPDATE productos SET CodBarras = 'GEN003' WHERE IdProd = 'PAP001'");
    const QString existencias = QStringLiteral(
        "SELECT p.Nombre AS Puesto, SUM(IFNULL(e.EntPAP, 0) - IFNULL(e.SalPAP, 0)) AS Existencia, p.IdPuesto, e.CodProducto "
        "FROM existencias e JOIN puestos p ON p.IdPuesto = e.Puesto WHERE e.CodProducto = {CODIGO} "
        "GROUP BY p.IdPuesto, p.Nombre, e.CodProducto ");
    // The company's own texts, in its view-file table.
    Sesion().tablaVistas = QStringLiteral("VISTAS350");
    const auto definir = [&](const char* id, const QString& sql) {
        raw.exec(QStringLiteral("INSERT INTO vistas350 (ID, Titulo, vista) VALUES ('%1', '%1', %2)")
                     .arg(QLatin1String(id),
                          dbaccess::TsrADO::Literal("[GENERAL]\r\nSeparadorPar = {\r\nParametros = CODIGO Texto\r\n[FINSECCION]\r\n"
                                                    "[BEFOREOPEN]\r\n[FINSECCION]\r\n[STRSQL]\r\n" +
                                                    sql + "\r\n[FINSECCION]\r\n")));
    };
    definir("99ExisAsc", existencias + "ORDER BY Existencia");
    definir("99ExisExpr", existencias + "ORDER BY -SUM(e.EntPAP)");
    // A "?" of its own: its text goes with the code written in, and the product's with it.
    definir("99ExisPregunta", QString(existencias).replace("GROUP BY", "AND '?' <> '' GROUP BY") + "ORDER BY Existencia");
    definir("99ExisFalla", QString(existencias).replace("FROM existencias e", "FROM existencias_no_hay e"));
    // What a company's read may not do: write through a function, leave a variable on the session.
    raw.exec("CREATE TABLE telvar_escrito (n INT)");
    raw.exec("CREATE FUNCTION telvar_escribe() RETURNS INT MODIFIES SQL DATA BEGIN INSERT INTO telvar_escrito VALUES (1); "
             "RETURN 1; END");
    const auto borrar = qScopeGuard([&] {
        db().raw().exec("DROP FUNCTION IF EXISTS telvar_escribe");
        db().raw().exec("DROP TABLE IF EXISTS telvar_escrito");
        db().raw().exec("DELETE FROM vistas350 WHERE ID LIKE '99Exis%'");
    });
    definir("99ExisEscribe", QString(existencias).replace("GROUP BY", "AND telvar_escribe() = 1 GROUP BY"));
    definir("99ExisVariable", QString(existencias).replace("GROUP BY", "AND (@telvar_puesta := 1) = 1 GROUP BY") + "ORDER BY 2 DESC");
    // A text key, in the server's collation: without case "a" is below "B", by code it is above.
    definir("99ExisLetra", QString(existencias).replace("e.CodProducto FROM", "e.CodProducto, IF(p.IdPuesto = 1, 'a', 'B') AS Letra FROM") +
                               "ORDER BY Letra DESC");
    // Not a plain read: the gate refuses it, saying so once each time it is read.
    definir("99ExisOtra", "(" + existencias + ")");
    // Accepted by an administrator: it runs as it is, alone.
    const QString aceptada = existencias + "ORDER BY Existencia DESC";
    definir("99ExisAceptada", aceptada);
    ASSERT_TRUE(dataforms::SentenciasDefinicion::Aceptar(*ed, aceptada, "root"));
    const auto olvidar = qScopeGuard([&] {
        db().raw().exec("DELETE FROM sentencias_aceptadas WHERE Huella = '" + dataforms::SentenciasDefinicion::Huella(aceptada) + "'");
    });
    // A column of the name the read together gives its own: the server cannot read them together.
    definir("99ExisMarca", QString(existencias).replace("e.CodProducto FROM", "e.CodProducto, 1 AS telvar_fila_segunda FROM"));
    definir("99ExisMarcaPregunta", QString(existencias)
                                       .replace("e.CodProducto FROM", "e.CodProducto, 1 AS telvar_fila_segunda FROM")
                                       .replace("GROUP BY", "AND '?' <> '' GROUP BY"));
    dataforms::NuevaVistasAPP();

    struct Caso {
        const char* vista;
        const char* codigo;
        EstadoConsulta estado;
        QStringList filas;  // workstation:stock, in the view's order; "-": the view fails
        int lecturas;       // statements the lookup and its stock send that read the views
        int avisos = 0;     // the gate's refusals told, each read alone
    };
    const Caso casos[] = {
        {"03ExistenciasPtosVentas", "GEN001", EstadoConsulta::Encontrado, {"1:7", "5:5"}, 1},
        {"03ExistenciasPtosVentas", "NO-EXISTE", EstadoConsulta::Ninguno, {}, 1},
        {"03ExistenciasPtosVentas", "GEN002", EstadoConsulta::Encontrado, {}, 1},
        // Found by its bar code: its own code's stock is read apart.
        {"03ExistenciasPtosVentas", "BARRA3", EstadoConsulta::Encontrado, {"1:2"}, 2},
        {"03ExistenciasPtosVentas", "GEN003", EstadoConsulta::Varios, {}, 1},
        {"99ExisAsc", "GEN001", EstadoConsulta::Encontrado, {"5:5", "1:7"}, 1},
        {"99ExisExpr", "GEN001", EstadoConsulta::Encontrado, {"1:7", "5:5"}, 2},
        {"99ExisPregunta", "GEN001", EstadoConsulta::Encontrado, {"5:5", "1:7"}, 1},
        {"99ExisFalla", "GEN001", EstadoConsulta::Encontrado, {"-"}, 3},
        {"99ExisEscribe", "GEN001", EstadoConsulta::Encontrado, {"-"}, 3},
        {"99ExisVariable", "GEN001", EstadoConsulta::Encontrado, {"1:7", "5:5"}, 1},
        // Read first without its ORDER BY, then again with it.
        {"99ExisLetra", "GEN001", EstadoConsulta::Encontrado, {"5:5", "1:7"}, 2},
        {"99ExisOtra", "GEN001", EstadoConsulta::Encontrado, {"-"}, 1, 3},
        {"99ExisMarca", "GEN001", EstadoConsulta::Encontrado, {"1:7", "5:5"}, 3},
        {"99ExisMarcaPregunta", "GEN001", EstadoConsulta::Encontrado, {"1:7", "5:5"}, 3},
        {"99ExisAceptada", "GEN001", EstadoConsulta::Encontrado, {"1:7", "5:5"}, 2},
    };
    const auto filas = [](const ExistenciasConsulta& e) {
        QStringList f;
        if (!e.rs) return QStringList{"-"};
        for (e.rs->MoveFirst(); !e.rs->isEOF(); e.rs->MoveNext())
            f << (*e.rs)["IdPuesto"].Value().toText() + ":" + QString::number((*e.rs)["Existencia"].Value().cDbl());
        return f;
    };
    const auto campos = [](const ExistenciasConsulta& e) {
        QStringList f;
        for (int i = 0; e.rs && i < e.rs->Fields().Count(); ++i)
            f << e.rs->Fields().Item(i).Name() + ":" + QString::number(e.rs->Fields().Item(i).Type());
        return f;
    };
    dataforms::MoldesVista guardados;
    QStringList enviadas;
    ado::setStatementObserver([&](const ado::Connection&, const QString& sql) {
        if (sql.contains(QLatin1String("FROM existencias")) || sql.contains(QLatin1String("FROM productos"))) enviadas << sql;
    });
    const auto quitar = qScopeGuard([] { ado::setStatementObserver({}); });
    const auto consultaDe = [&](const char* vista, dataforms::MoldesVista* m) {
        OpcionesConsulta o;
        o.formulaCF = QStringLiteral("ClaveCif(PrecioVenta01, PrecioVenta02, PrecioVenta03, 0, 0, 0)");
        o.vistaExistencias = QString::fromLatin1(vista);
        o.moldes = m;
        return ConsultaProducto(*ed, o);
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.vista) + " " + c.codigo);
        const auto consulta = [&](dataforms::MoldesVista* m) { return consultaDe(c.vista, m); };
        for (int i = 0; i < c.avisos; ++i) test::answers().answerMessage(vbOK).textContains("No se ejecutó");
        // The reference, and a first lookup that leaves the views read and their texts kept.
        const ConsultaProducto sola = consulta(nullptr);
        const ResultadoConsulta r0 = sola.Buscar(QString::fromLatin1(c.codigo));
        const ExistenciasConsulta e0 = sola.Existencias(r0.codigo, 1);
        consulta(&guardados).Existencias(r0.codigo, 1);
        const ConsultaProducto junta = consulta(&guardados);
        enviadas.clear();
        const ResultadoConsulta r = junta.Buscar(QString::fromLatin1(c.codigo));
        const ExistenciasConsulta e = r.Sigue() ? junta.Existencias(r.codigo, 1) : ExistenciasConsulta{};
        EXPECT_EQ(r.estado, c.estado);
        EXPECT_EQ(r0.estado, c.estado);
        EXPECT_EQ(r.codigo, r0.codigo);
        EXPECT_EQ(r.producto.nombre, r0.producto.nombre);
        EXPECT_EQ(r.producto.clave, r0.producto.clave);
        EXPECT_EQ(r.producto.precioVenta, r0.producto.precioVenta);
        EXPECT_EQ(enviadas.size(), c.lecturas) << enviadas.join("\n").toStdString();
        if (!r.Sigue()) continue;
        EXPECT_EQ(filas(e), c.filas);
        EXPECT_EQ(filas(e0), c.filas);
        EXPECT_EQ(campos(e), campos(e0));
        EXPECT_EQ(e.local, e0.local);
        EXPECT_EQ(e.global, e0.global);
    }
    // What the server could not read together is not sent together again.
    const ConsultaProducto otraVez = consultaDe("99ExisMarca", &guardados);
    enviadas.clear();
    EXPECT_TRUE(otraVez.Buscar(QStringLiteral("GEN001")).Encontrado());
    EXPECT_EQ(otraVez.Existencias(QStringLiteral("GEN001"), 1).filas, 2);
    EXPECT_EQ(enviadas.size(), 2);
    // Nor for another code when the texts go with their code written in.
    const ConsultaProducto otroCodigo = consultaDe("99ExisMarcaPregunta", &guardados);
    enviadas.clear();
    EXPECT_TRUE(otroCodigo.Buscar(QStringLiteral("GEN002")).Encontrado());
    EXPECT_TRUE(otroCodigo.Existencias(QStringLiteral("GEN002"), 1).rs);
    EXPECT_EQ(enviadas.size(), 2) << enviadas.join("\n").toStdString();
    // A pair whose stock the server has to order is read so at once from then on.
    const ConsultaProducto letra = consultaDe("99ExisLetra", &guardados);
    enviadas.clear();
    EXPECT_TRUE(letra.Buscar(QStringLiteral("GEN001")).Encontrado());
    const ExistenciasConsulta porLetra = letra.Existencias(QStringLiteral("GEN001"), 1);
    EXPECT_EQ(filas(porLetra), QStringList({"5:5", "1:7"}));
    EXPECT_EQ(enviadas.size(), 1) << enviadas.join("\n").toStdString();
    EXPECT_EQ(Dato("SELECT COUNT(*) FROM telvar_escrito"), "0");
    ado::RecordsetPtr variable = ed->OpenRS(QStringLiteral("SELECT IFNULL(@telvar_puesta, 'ninguna')"));
    ASSERT_TRUE(variable);
    EXPECT_EQ((*variable)[0].Value().toText(), "ninguna");
}
