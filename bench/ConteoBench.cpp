// The physical count over 50,000 products: "Igual a Existencia" and "Ajustar F/S" of the count
// panel against set-based statements writing the same rows (one UPDATE ... JOIN; the two headers
// and one INSERT ... SELECT per document). The window's data set is open before the clock starts,
// as it is in the window.
#include <QApplication>
#include <cstdio>

#include "BenchEmpresa.h"
#include "BenchHerramientas.h"
#include "ConteoFisico.h"
#include "EncabezadoAjuste.h"
#include "SesionPrg.h"

using namespace telvar;
using namespace telvar::bench;

namespace {

int productos = 50000;

// "Igual a Existencia" in the choice box, Yes to every question.
class Respuestas : public RespuestasSi {
public:
    Answer ask(const Question& q) override {
        if (q.kind != Question::Kind::Buttons) return RespuestasSi::ask(q);
        Answer a;
        a.code = 2;
        return a;
    }
};


// Products with stock at workstation 1 and a count that differs from it: a third over, a third
// under, a third even.
std::unique_ptr<dbaccess::TsrADO> Preparar(dbaccess::TsrADO& servidor, const QString& base) {
    auto ed = EmpresaNueva(servidor, base);
    Productos(*ed, productos);
    const QString n = QString::number(productos);
    Ejecutar(*ed, "INSERT INTO costos (CodProducto, CostoVAL) SELECT CONCAT('P', LPAD(seq, 5, '0')), seq MOD 900 + 100 FROM seq_1_to_" + n);
    Ejecutar(*ed, "INSERT INTO existencias (Puesto, Mes, CodProducto, EntPAP, SalPAP) SELECT 1, '2603', CONCAT('P', LPAD(seq, 5, '0')), "
                  "seq MOD 50 + 10, seq MOD 7 FROM seq_1_to_" + n);
    Ejecutar(*ed, "INSERT INTO baseconteo (Puesto, Mes, CodProducto, ConteoFisico) SELECT 1, '2603', CONCAT('P', LPAD(seq, 5, '0')), "
                  "seq MOD 50 + 10 - seq MOD 7 + (seq MOD 3) - 1 + IF(seq MOD 3 = 0, 0.5, 0) FROM seq_1_to_" + n);
    // Statistics as an installation has them: right after a bulk load the server reads the stock
    // of each row through the whole workstation's rows.
    Ejecutar(*ed, "ANALYZE TABLE existencias, baseconteo, costos");
    auto& s = Sesion();
    s.fmED = ed.get();
    return ed;
}

ado::RecordsetPtr Datos(dbaccess::TsrADO& ed) {
    auto rs = ed.OpenRS(QStringLiteral("SELECT IdProd, NombreProd, Puesto, Mes, Exis, ConteoFisico, Diferencia, CostoVal FROM "
                                       "v_conteo_fisico WHERE Puesto = 1 AND Mes = '2603' ORDER BY IdProd"));
    if (!rs || rs->RecordCount() != productos) {
        std::fprintf(stderr, "the count's data set did not open\n");
        std::exit(1);
    }
    return rs;
}

const QString kHuellaConteo = QStringLiteral("SELECT MD5(GROUP_CONCAT(CodProducto, '=', ConteoFisico ORDER BY CodProducto)) FROM baseconteo");
const QString kHuellaAjuste = QStringLiteral(
    "SELECT MD5(CONCAT((SELECT GROUP_CONCAT(CodProducto, '=', Cant, '@', ValorUnit ORDER BY CodProducto) FROM itemsentradas), '|', "
    "(SELECT GROUP_CONCAT(CodProducto, '=', Cant, '@', ValorUnit ORDER BY CodProducto) FROM itemssalidas), '|', "
    "(SELECT GROUP_CONCAT(TipoDocumento, '=', TotalDoc ORDER BY TipoDocumento) FROM documentosentrada WHERE TipoDocumento = 'SI'), '|', "
    "(SELECT GROUP_CONCAT(TipoDocumento, '=', TotalDoc ORDER BY TipoDocumento) FROM documentossalida WHERE TipoDocumento = 'FI')))");

// The lines of one adjustment document in one statement, numbered after the table's counter,
// and the document summed once after them.
void LineasDeUnaVez(dbaccess::TsrADO& ed, bool sobrante) {
    QString tipo = sobrante ? QStringLiteral("SI") : QStringLiteral("FI"), id, numero;
    if (!forms::fCrearEnc(ed, id, tipo, numero)) std::exit(1);
    const QString tabla = sobrante ? QStringLiteral("itemsentradas") : QStringLiteral("itemssalidas");
    const QString llave = sobrante ? QStringLiteral("IdEntrada") : QStringLiteral("IdSalida");
    const QString signo = sobrante ? QStringLiteral(">") : QStringLiteral("<");
    Ejecutar(ed, QStringLiteral("SET @base = (SELECT Consecutivo FROM consecutivos WHERE Tabla = '%1'), @totales_diferidos = 1").arg(tabla));
    Ejecutar(ed, QStringLiteral("INSERT INTO %1 (DocRelacionado, %2, Orden, CodProducto, Cant, ValorUnit) "
                                "SELECT '%3', CONCAT('%3-', @base + n), @base + n, CodProducto, ABS(d), c FROM ("
                                "SELECT b.CodProducto, b.ConteoFisico - IFNULL(e.x, 0) AS d, IFNULL(k.CostoVAL, 0) AS c, "
                                "ROW_NUMBER() OVER (ORDER BY b.CodProducto) AS n FROM baseconteo b "
                                "LEFT JOIN (SELECT CodProducto, SUM(EntPAP - SalPAP) AS x FROM existencias WHERE Puesto = 1 AND Mes <= '2603' "
                                "GROUP BY CodProducto) e ON e.CodProducto = b.CodProducto "
                                "LEFT JOIN costos k ON k.CodProducto = b.CodProducto "
                                "WHERE b.Puesto = 1 AND b.Mes = '2603' AND b.ConteoFisico - IFNULL(e.x, 0) %4 0) z")
                     .arg(tabla, llave, id, signo));
    Ejecutar(ed, QStringLiteral("UPDATE consecutivos SET Consecutivo = Consecutivo + ROW_COUNT() WHERE Tabla = '%1'").arg(tabla));
    Ejecutar(ed, QStringLiteral("SET @totales_diferidos = NULL"));
    Ejecutar(ed, QStringLiteral("CALL %1('%2')").arg(sobrante ? QStringLiteral("TotalesDocEntrada") : QStringLiteral("TotalesDocSalida"), id));
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc > 1) productos = std::max(10, QString::fromLocal8Bit(argv[1]).toInt());
    QuestionSeam::install(std::make_shared<Respuestas>());
    auto servidor = Abrir(QString());
    if (!servidor) {
        std::fprintf(stderr, "no server (run scripts/bench conteo_bench)\n");
        return 1;
    }
    const QString base = QStringLiteral("bench_conteo");
    auto& s = Sesion();
    s.usuario = QStringLiteral("root");
    s.sucursal = 1;
    s.puesto = 1;
    s.mesACT = QStringLiteral("2603");
    s.modoDepuracion = false;
    Pares igualar, ajustar;
    bool mismosConteos = true, mismasLineas = true;
    for (int par = 0; par < 5; ++par) {
        double nuestro = 0, conjunto = 0;
        QString h1, h2, h3, h4;
        const auto igualarNuestro = [&] {
            auto ed = Preparar(*servidor, base);
            VentanaBench ventana(*ed, Datos(*ed));
            nuestro = Tiempo([&] { tools::ConteoFisico(ventana).cmdOpciones_Click(); });
            h1 = Huella(*ed, kHuellaConteo);
        };
        const auto igualarConjunto = [&] {
            auto ed = Preparar(*servidor, base);
            conjunto = Tiempo([&] {
                Ejecutar(*ed, QStringLiteral("UPDATE baseconteo b JOIN (SELECT CodProducto, SUM(EntPAP - SalPAP) AS x FROM existencias "
                                             "WHERE Puesto = 1 AND Mes <= '2603' GROUP BY CodProducto) e ON e.CodProducto = b.CodProducto "
                                             "SET b.ConteoFisico = e.x WHERE b.Puesto = 1 AND b.Mes = '2603'"));
            });
            h2 = Huella(*ed, kHuellaConteo);
        };
        if (ParPrimero(par)) igualarConjunto(), igualarNuestro();
        else igualarNuestro(), igualarConjunto();
        Agregar(igualar, nuestro, conjunto, ParPrimero(par));
        const auto ajustarNuestro = [&] {
            auto ed = Preparar(*servidor, base);
            VentanaBench ventana(*ed, Datos(*ed));
            nuestro = Tiempo([&] { tools::ConteoFisico(ventana).cmdAjustar_Click(); });
            h3 = Huella(*ed, kHuellaAjuste);
        };
        const auto ajustarConjunto = [&] {
            auto ed = Preparar(*servidor, base);
            conjunto = Tiempo([&] {
                LineasDeUnaVez(*ed, true);
                LineasDeUnaVez(*ed, false);
                Ejecutar(*ed, QStringLiteral("UPDATE documentosentrada SET Estado = 'CERRADO' WHERE Mes = '2603' AND Puesto = 1 AND "
                                             "TipoDocumento = 'CF' AND Estado = 'PROCESO'"));
            });
            h4 = Huella(*ed, kHuellaAjuste);
        };
        if (ParPrimero(par)) ajustarConjunto(), ajustarNuestro();
        else ajustarNuestro(), ajustarConjunto();
        Agregar(ajustar, nuestro, conjunto, ParPrimero(par));
        mismosConteos = mismosConteos && !h1.isEmpty() && h1 == h2;
        mismasLineas = mismasLineas && !h3.isEmpty() && h3 == h4;
    }
    igualar.comprobado = mismosConteos;
    ajustar.comprobado = mismasLineas;
    Informar(QStringLiteral("count of %1 products, equal to stock").arg(productos), QStringLiteral("set-based UPDATE"), igualar, 3.0);
    Informar(QStringLiteral("adjustment of %1 products").arg(productos), QStringLiteral("set-based INSERT ... SELECT"), ajustar, 3.0);
    std::printf("same counts: %s; same lines: %s\n", mismosConteos ? "yes" : "NO", mismasLineas ? "yes" : "NO");
    Ejecutar(*servidor, QStringLiteral("DROP DATABASE IF EXISTS ") + base);
    return mismosConteos && mismasLineas ? 0 : 1;
}
