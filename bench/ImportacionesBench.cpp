// Document imports and the second-database copy, each in alternated pairs. The import of a
// workbook of item rows (200 unless the first argument says otherwise: the purchase's totals
// trigger sums the lines again for each line inserted, on both sides, and 2,000 rows took minutes
// a side) into a purchase against one multi-row INSERT of the same rows; the invoicing of a purchase of
// 10,000 lines per customer mark (40 marks, 32 lines an invoice) against the same invoices
// written by one INSERT for the header and INSERT ... SELECT for the lines of each; and
// Sincronizar of 50,000 rows of a second database into a table holding half of them against
// mariadb-dump --replace piped into mariadb. Every side must leave the same rows. Run it with
// scripts/bench importaciones_bench [rows imported] [pairs] (a private server).
#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>

#include "BenchEmpresa.h"
#include "QuestionSeam.h"
#include "SesionPrg.h"
#include "SqlText.h"
#include "TsrADO.h"
#include "VbDate.h"
#include "Workbook.h"
#include "cCampos.h"
#include "cFormulario.h"
#include "imports/AnfitrionDocumento.h"
#include "imports/ImportarItems.h"
#include "imports/Sincronizacion.h"

using namespace telvar;
using namespace telvar::bench;
using namespace telvar::documents::imports;

namespace {

constexpr int kLineas = 10000, kMarcas = 40, kFilasCopia = 50000;

// A user who goes on: Yes or OK, the invoicing date and its first number, the workbook chosen.
class Respuestas : public QuestionSeam {
public:
    QString archivo;
    Answer ask(const Question& q) override {
        Answer a;
        if (q.kind == Question::Kind::Message) a.code = Question::answersOf(q.style).contains(vbYes) ? vbYes : vbOK;
        if (q.kind == Question::Kind::Input) a.text = q.text.contains(QStringLiteral("fecha")) ? "2026/04/15" : "1000";
        if (q.kind == Question::Kind::OpenFile) a.text = archivo;
        return a;
    }
};

class Host : public AnfitrionDocumento {
public:
    dbaccess::TsrADO* ed = nullptr;
    QString id;
    appdef::cFormulario* cfg = nullptr;
    ado::RecordsetPtr ConjuntoDatos() override {
        return ed->OpenRS(QStringLiteral("SELECT * FROM documentosentrada WHERE IdDocEnt = ") + ado::sqlLiteral(id));
    }
    ado::RecordsetPtr cr2() override {
        return ed->OpenRS(QStringLiteral("SELECT * FROM itemsentradas WHERE DocRelacionado = ") + ado::sqlLiteral(id));
    }
    Variant IdRS() override { return Variant(id); }
    dbaccess::TsrADO* EntornoDatos() override { return ed; }
    Variant Field(const QString& campo, const Variant& defecto) override {
        const auto rs = ConjuntoDatos();
        return rs && !rs->isEOF() ? (*rs)[campo].Value() : defecto;
    }
    void Refrescar() override {}
    void Enlazar() override {}
    appdef::cFormulario* FrmCfg() override { return cfg; }
    QString TextoBoton(const QString&) override { return {}; }
    void setTextoBoton(const QString&, const QString&) override {}
};

// The purchase form's item fields the import fills.
appdef::cFormularioPtr FormaCompra() {
    auto f = std::make_shared<appdef::cFormulario>();
    appdef::cSeccion& d = f->SeccionD();
    d.Campos().setIdForm(QStringLiteral("C0203D"));
    const QString cabecera = QStringLiteral("NomCampo ¬ Tipo ¬ Tabla ¬ Campo ¬ Origen");
    for (const char* fila : {"IdEntrada ¬ Texto ¬ itemsentradas ¬ IdEntrada ¬ Llave", "DocRelacionado ¬ Texto ¬ itemsentradas ¬ DocRelacionado ¬ Index",
                             "Orden ¬ Numero ¬ itemsentradas ¬ Orden ¬ Index", "CodProducto ¬ Texto ¬ itemsentradas ¬ CodProducto ¬ Index",
                             "Cant ¬ Numero ¬ itemsentradas ¬ Cant ¬ Index", "ValorUnit ¬ Numero ¬ itemsentradas ¬ ValorUnit ¬ Index"})
        d.Campos().AddCampoRes(QString::fromUtf8(fila), cabecera);
    d.LlaveUnica = QStringLiteral("IdEntrada");
    d.SepLlave = QStringLiteral("'");
    return f;
}

// The purchase's lines as rows to compare.
QString Importado(dbaccess::TsrADO& ed) {
    return Valor(ed, "SELECT MD5(GROUP_CONCAT(CONCAT_WS(' ', CodProducto, Cant * 1, ValorUnit * 1) ORDER BY Orden)) FROM itemsentradas "
                     "WHERE DocRelacionado = 'FC2'");
}

// The invoices' lines as rows to compare: number, customer, product, quantity, price.
QString Facturado(dbaccess::TsrADO& ed) {
    return Valor(ed, "SELECT MD5(GROUP_CONCAT(CONCAT_WS(' ', d.NumeroDoc, d.CodTercero, d.Mes, i.CodProducto, i.Cant * 1, "
                     "i.ValorUnit * 1, i.Iva * 1, i.MarcaClt) ORDER BY CAST(d.NumeroDoc AS UNSIGNED), i.CodProducto, i.Orden)) "
                     "FROM documentossalida d JOIN itemssalidas i ON i.DocRelacionado = d.IdDocSal WHERE d.TipoDocumento = 'FV'");
}

void BorrarFacturas(dbaccess::TsrADO& ed) {
    // The lines' trigger writes their header: the invoices are named apart first.
    Ejecutar(ed, "CREATE TEMPORARY TABLE fv AS SELECT IdDocSal FROM documentossalida WHERE TipoDocumento = 'FV'");
    Ejecutar(ed, "DELETE i FROM itemssalidas i JOIN fv ON fv.IdDocSal = i.DocRelacionado");
    Ejecutar(ed, "DROP TEMPORARY TABLE fv");
    Ejecutar(ed, "DELETE FROM documentossalida WHERE TipoDocumento = 'FV'");
}

// The same invoices set-based: lines numbered per mark and rate, a new invoice every 32 (the
// running-total limit is never reached by these amounts).
double FacturarPorConjuntos(const QString& base) {
    QString sql = QStringLiteral(
        "CREATE TEMPORARY TABLE f AS SELECT x.*, ROW_NUMBER() OVER (ORDER BY x.MarcaClt, x.IVA, x.IdEntrada) n, "
        "DENSE_RANK() OVER (ORDER BY x.MarcaClt, x.IVA, x.grp) + 999 Numero FROM (SELECT v.*, (ROW_NUMBER() OVER "
        "(PARTITION BY v.MarcaClt, v.IVA ORDER BY v.IdEntrada) - 1) DIV 32 grp FROM 02_FacturacionMC v "
        "WHERE v.DocRelacionado = 'FC1') x;\nALTER TABLE f ADD INDEX (Numero);\n");
    // One statement per invoice, as a program writing each invoice whole would send them.
    QString porFactura;
    for (int k = 1000; k < 1000 + kLineas / 32 + 2 * kMarcas; ++k) {
        const QString n = QString::number(k);
        porFactura += QStringLiteral(
                          "INSERT INTO documentossalida (IdDocSal, TipoDocumento, NumeroDoc, FormaPago, Fecha, Mes, CodTercero, Puesto, "
                          "Orden) SELECT DISTINCT CONCAT('B', Numero), 'FV', Numero, 1, '2026-04-15', '2604', t.IdTercero, 1, Numero "
                          "FROM f JOIN terceros t ON t.Codigo = TRIM(f.MarcaClt) WHERE Numero = %1;\n"
                          "INSERT INTO itemssalidas (IdSalida, DocRelacionado, Orden, CodProducto, Cant, ValorUnit, Iva, MarcaClt) "
                          "SELECT CONCAT('B', Numero, '-', n), CONCAT('B', Numero), n, CodProducto, Cant, PrecioVenta01, IVA / 100, "
                          "MarcaClt FROM f WHERE Numero = %1;\n")
                          .arg(n);
    }
    return Cliente(base, sql + porFactura);
}

const char* kCopia =
    "CREATE TABLE copia (Codigo varchar(12) NOT NULL PRIMARY KEY, Nombre varchar(60), Ciudad varchar(30), Valor decimal(14,2), "
    "Fecha date, Nota varchar(60)) ENGINE=InnoDB";

void LlenarCopia(dbaccess::TsrADO& ed, int hasta, const QString& nota) {
    Ejecutar(ed, QStringLiteral("INSERT INTO copia SELECT CONCAT('K', LPAD(seq, 7, '0')), CONCAT('nombre ', seq), 'O''Brien', "
                                "seq * 1.25, '2026-03-10', '%2' FROM seq_1_to_%1")
                     .arg(hasta)
                     .arg(nota));
}

QString Copia(dbaccess::TsrADO& ed) {
    return Valor(ed, "SELECT MD5(GROUP_CONCAT(CONCAT_WS(' ', Codigo, Nombre, Ciudad, Valor, Fecha, Nota) ORDER BY Codigo)) FROM copia");
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int importadas = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    const int pares = argc > 2 ? std::atoi(argv[2]) : 5;
    auto respuestas = std::make_shared<Respuestas>();
    QuestionSeam::install(respuestas);
    auto servidor = Abrir("");
    if (!servidor) {
        std::fprintf(stderr, "no server (run scripts/bench importaciones_bench)\n");
        return 1;
    }
    Ejecutar(*servidor, "SET GLOBAL group_concat_max_len = 1073741824");
    const QString base = QStringLiteral("bench_importaciones");
    auto ed = EmpresaNueva(*servidor, base);
    Productos(*ed, 1000);
    Ejecutar(*ed, "INSERT INTO preciob (CodProducto, PrecioVenta01) SELECT IdProd, 1000 + LENGTH(NomProd) * 10 FROM productos "
                  "WHERE IdProd LIKE 'P0%'");
    Ejecutar(*ed, QStringLiteral("INSERT INTO terceros (IdTercero, Nombre, Codigo) SELECT 910000000 + seq, CONCAT('CLIENTE ', seq), "
                                 "CONCAT('MK', seq) FROM seq_1_to_%1")
                      .arg(kMarcas));
    Ejecutar(*ed, QStringLiteral("INSERT INTO clientes (IdCliente) SELECT 910000000 + seq FROM seq_1_to_%1").arg(kMarcas));
    Ejecutar(*ed, "INSERT INTO documentosentrada (IdDocEnt, TipoDocumento, NumeroDoc, Fecha, Mes, Puesto, CodTercero) VALUES "
                  "('FC1', 'FC', '1', '2026-03-02', '2603', 1, '800000004')");
    Ejecutar(*ed, QStringLiteral("INSERT INTO itemsentradas (IdEntrada, DocRelacionado, Orden, CodProducto, Cant, MarcaClt) SELECT "
                                 "CONCAT('FC1-', LPAD(seq, 5, '0')), 'FC1', seq, CONCAT('P', LPAD(1 + seq MOD 1000, 5, '0')), "
                                 "1 + seq MOD 4, CONCAT('MK', 1 + seq MOD %2) FROM seq_1_to_%1")
                      .arg(kLineas)
                      .arg(kMarcas));
    auto& s = Sesion();
    s.fmED = ed.get();
    s.usuario = QStringLiteral("Admin");
    s.puesto = 1;
    s.sucursal = 1;
    s.mesACT = QStringLiteral("2603");
    s.fechaProg = VbDate::dateSerial(2026, 3, 10);
    Host host;
    host.ed = ed.get();
    host.id = QStringLiteral("FC1");

    // The import: a workbook sheet named after the purchase, its header naming the item fields.
    Ejecutar(*ed, "INSERT INTO documentosentrada (IdDocEnt, TipoDocumento, NumeroDoc, Fecha, Mes, Puesto, CodTercero) VALUES "
                  "('FC2', 'FC', '2', '2026-03-02', '2603', 1, '800000004')");
    QTemporaryDir carpeta;
    respuestas->archivo = carpeta.filePath(QStringLiteral("compra.xlsx"));
    {
        xl::Application a;
        xl::Workbook b = a.workbooks().add();
        xl::Worksheet h = b.worksheets().item(1);
        h.setName(QStringLiteral("FC2"));
        const char* titulos[] = {"CodProducto", "Cant", "ValorUnit"};
        for (int c = 0; c < 3; ++c) h.cells(1, c + 1).setValue(Variant(QString::fromLatin1(titulos[c])));
        for (int f = 1; f <= importadas; ++f) {
            h.cells(f + 1, 1).setValue(Variant(QStringLiteral("P%1").arg(1 + f % 1000, 5, 10, QLatin1Char('0'))));
            h.cells(f + 1, 2).setValue(Variant(double(1 + f % 4)));
            h.cells(f + 1, 3).setValue(Variant(1000.5 + f % 97));
        }
        b.saveAs(respuestas->archivo);
    }
    auto forma = FormaCompra();
    host.cfg = forma.get();
    host.id = QStringLiteral("FC2");
    QString filas;
    for (int f = 1; f <= importadas; ++f)
        filas += QStringLiteral("%1('FC2-%2', 'FC2', %2, 'P%3', %4, %5)")
                     .arg(f > 1 ? QStringLiteral(", ") : QString())
                     .arg(f)
                     .arg(1 + f % 1000, 5, 10, QLatin1Char('0'))
                     .arg(1 + f % 4)
                     .arg(1000.5 + f % 97);
    // Every side must leave the rows the first one left; the run ends otherwise.
    const auto exigir = [](Huellas& huellas, const QString& huella, const char* que) {
        if (!huellas(huella)) {
            std::fprintf(stderr, "the %s differ\n", que);
            std::exit(1);
        }
    };
    // Every side starts from the empty purchase.
    Huellas importado;
    const auto vaciar = [&] { Ejecutar(*ed, "DELETE FROM itemsentradas WHERE DocRelacionado = 'FC2'"); };
    Pares importar = Alternar(pares, [&] {
        vaciar();
        const double t = Tiempo([&] { ImportarItems(host).ImportarItemsExcel(); });
        exigir(importado, Importado(*ed), "imported rows");
        return t;
    }, [&] {
        vaciar();
        const double t = Cliente(base, QStringLiteral("INSERT INTO itemsentradas (IdEntrada, DocRelacionado, Orden, CodProducto, Cant, "
                                                      "ValorUnit) VALUES ") + filas + u';');
        exigir(importado, Importado(*ed), "imported rows");
        return t;
    });
    importar.comprobado = true;  // exigir ends the run when a side leaves other rows
    Informar(QStringLiteral("import of %1 workbook rows, ImportarItemsExcel").arg(importadas), QStringLiteral("one multi-row INSERT"),
             importar, 3.0);
    host.id = QStringLiteral("FC1");

    Huellas facturado;
    Pares facturar = Alternar(pares, [&] {
        BorrarFacturas(*ed);
        const double t = Tiempo([&] { ImportarItems(host).FacturarPorMarcaCliente(); });
        exigir(facturado, Facturado(*ed), "invoices");
        return t;
    }, [&] {
        BorrarFacturas(*ed);
        const double t = FacturarPorConjuntos(base);
        exigir(facturado, Facturado(*ed), "invoices");
        return t;
    });
    facturar.comprobado = true;
    Informar(QStringLiteral("invoicing %1 lines, %2 marks, FacturarPorMarcaCliente").arg(kLineas).arg(kMarcas),
             QStringLiteral("INSERT ... SELECT per invoice"), facturar, 3.0);

    // The copy: origin and destination are databases of the same server, the origin opened as
    // the file button would open its file.
    const QString origenBD = QStringLiteral("bench_importaciones_origen");
    auto origen = BaseNueva(origenBD, "importaciones_bench");
    Ejecutar(*origen, QString::fromLatin1(kCopia));
    LlenarCopia(*origen, kFilasCopia, QStringLiteral("nueva"));
    Ejecutar(*ed, QString::fromLatin1(kCopia));
    const auto mitad = [&] {
        Ejecutar(*ed, "TRUNCATE copia");
        LlenarCopia(*ed, kFilasCopia / 2, QStringLiteral("vieja"));
    };
    QString resumen;
    Huellas copiado;
    Pares copia = Alternar(pares, [&] {
        mitad();
        bool cancel = false;
        const double t = Tiempo([&] {
            Sincronizacion(host).Sincronizar(QStringLiteral("select * from copia order by codigo;"),
                                             QStringLiteral("select * from copia order by codigo;"), 0, QStringLiteral("copia"),
                                             *origen, resumen, cancel);
        });
        if (cancel) {
            std::fprintf(stderr, "the copy was cancelled\n");
            std::exit(1);
        }
        exigir(copiado, Copia(*ed), "copied rows");
        return t;
    }, [&] {
        mitad();
        const double t = Tubo(origenBD, base, QStringLiteral("copia"), {QStringLiteral("--replace")});
        exigir(copiado, Copia(*ed), "copied rows");
        return t;
    });
    copia.comprobado = true;
    Informar(QStringLiteral("copy of %1 rows into %2, Sincronizar").arg(kFilasCopia).arg(kFilasCopia / 2),
             QStringLiteral("mariadb-dump --replace | mariadb"), copia, 5.0);
    return 0;
}
