#include "Costeo.h"

#include <QCoreApplication>
#include <QDate>
#include <QHash>
#include <vector>

#include "Ask.h"
#include "Decimal.h"
#include "DlgPersonal.h"
#include "GeneralPRG.h"
#include "GeneralPRGPermisos.h"
#include "SqlText.h"
#include "StepRunner.h"
#include "TsrADO.h"
#include "TsrVista.h"
#include "TsrVistas.h"
#include "VbDate.h"
#include "VbFormat.h"

namespace telvar::documents {

namespace {

const QString kCRLF = QStringLiteral("\r\n");
const QString kSinPonderar = QStringLiteral("No se han ponderado costos");
const QString kEnPesos = QStringLiteral("Ponderando costo en pesos");

QString Dinero(Currency c) { return c.toString(); }

Currency Moneda(const Variant& v) {
    if (v.isNull() || v.isEmpty()) return Currency();
    return v.cCur();
}

Decimal Numero(const Variant& v) {
    if (v.isNull() || v.isEmpty()) return Decimal();
    return v.cDec();
}

QString Miles(const Variant& v) { return VbFormat::format(v, QStringLiteral("#,###.##")); }

struct LineaPendiente {
    QString IdEntrada;
    QString CodProducto;
    int Orden = 0;
    QString Nombre;
};

}  // namespace

Currency Costeo::Ponderar(Currency anterior, const Decimal& E, Currency compra, const Decimal& C) {
    const Decimal suma = Decimal::fromCurrency(anterior) * E + Decimal::fromCurrency(compra) * C;
    return Currency::fromDecimal(suma / (E + C));
}

bool Costeo::PonderarCostos(QString& IdDoc, const QString& ORIGEN_COMPRA) { return Ejecutar(IdDoc, ORIGEN_COMPRA, false); }

bool Costeo::EstablecerCostos(QString& IdDoc, const QString& ORIGEN_COMPRA) {
    QString accion, mensaje, usuario;
    if (!GeneralPRG::Autorizar(QStringLiteral("02_035"), h_.Caption, 5, QString(), accion, mensaje,
                               QStringLiteral("BD"), usuario))
        return false;
    return Ejecutar(IdDoc, ORIGEN_COMPRA, true);
}

bool Costeo::RevertirCosteo(const QString& IdDoc) {
    if (!h_.ED) return false;
    return h_.ED->ExecuteSQL(QStringLiteral("UPDATE itemsentradas SET AfectoCosto = 0 WHERE DocRelacionado = ") +
                             ado::sqlLiteral(IdDoc));
}

bool Costeo::RevertirCosteoAutorizado(const QString& IdDoc) {
    QString accion, mensaje, usuario;
    if (!GeneralPRG::Autorizar(QStringLiteral("02_030"), h_.Caption, 5, QString(), accion, mensaje,
                               QStringLiteral("BD"), usuario)) {
        Ask::msgBox(QStringLiteral("No tiene privilegios suficientes para este procedimiento"));
        return false;
    }
    if (!h_.ED) return false;
    if (h_.ED->BEGIN() && RevertirCosteo(IdDoc) && h_.ED->COMMIT()) {
        Ask::msgBox(QStringLiteral("Proceso terminado"));
        return true;
    }
    h_.ED->ROLLBACK();
    Ask::msgBox(QStringLiteral("No se completo el procedimiento, intente de nuevo o consulte a Soporte"));
    return false;
}

bool Costeo::Ejecutar(QString& IdDoc, const QString& ORIGEN_COMPRA, bool establecer) {
    dbaccess::TsrADO& ed = *h_.ED;
    const bool importada = ORIGEN_COMPRA == QStringLiteral("IMP");
    const bool simplificado = h_.Regimen.toUpper() == QStringLiteral("SIMPLIFICADO");
    const QString tipo = h_.TipoDoc.trimmed().toUpper();

    // Step 1: date and month.
    const Variant vFecha = h_.Field(QStringLiteral("Fecha"), Variant(QString()));
    if (vFecha.isNull() || vFecha.toText().trimmed().isEmpty()) {
        Ask::msgBox(QStringLiteral("Este documento no tiene [Fecha]. Hasta que no corrija esto no podrá ponderar costos"));
        return false;
    }
    const double serial = vFecha.cDate();
    const QDate fecha = VbDate::toQDate(serial);
    const QString mesDoc = fecha.toString(QStringLiteral("yyMM"));
    if (mesDoc != h_.MesSesion) {
        Ask::msgBox(QStringLiteral("Este documento no pertenece a este mes. Cambie la Fecha de Sesion a << ") +
                    VbFormat::format(Variant::fromDate(serial), QStringLiteral("Short Date")) +
                    QStringLiteral(" >> para poder ponderar costos"));
        return false;
    }
    IdDoc = h_.IdRS;
    const QString llave = ado::sqlLiteral(IdDoc);
    const QString fechaSQL = fecha.toString(QStringLiteral("yyyy/MM/dd"));

    bool resultado = false;
    StepRunner run(h_.Depuracion);
    run.setMessagePrefix(QStringLiteral("Ocurrió el error No. "));
    run.setRollback([&ed] {
        if (ed.TransaccionIniciada()) ed.ROLLBACK();
    });
    auto fallar = [&](const QString& texto, int estilo = vbOKOnly, const QString& titulo = QString()) {
        if (ed.TransaccionIniciada()) ed.ROLLBACK();
        if (!texto.isEmpty()) Ask::msgBox(texto, estilo, titulo);
        return false;
    };

    // Steps 2 to 8: preparation, each statement on its own.
    bool seguir = false;
    bool terminado = false;
    const bool preparado = run.step(QStringLiteral("preparar"), [&] {
        seguir = false;
        // Step 2: a cost row for every product that has none.
        // Every cost row belongs to a product (its key and foreign key), so equal counts mean no
        // product lacks one, and the search over every product is spared.
        QString insertar = QStringLiteral("INSERT INTO costos (CodProducto)\r\nSELECT p.IdProd\r\nFROM productos p LEFT "
                                          "JOIN costos c ON p.IdProd = c.CodProducto \r\nWHERE ISNULL(c.CodProducto)");
        // Step 3's count of pending lines is read in the same query: the insert does not touch them.
        int ra = 0;
        auto cuentas = ed.OpenRS(QStringLiteral("SELECT (SELECT COUNT(*) FROM productos) - (SELECT COUNT(*) FROM costos) "
                                                "Faltan, (SELECT COUNT(IdEntrada) FROM itemsentradas WHERE "
                                                "DocRelacionado = ") +
                                 llave + QStringLiteral(" AND NOT AfectoCosto) Items"));
        const bool contadas = cuentas && !cuentas->isEOF();
        const QString faltan = contadas ? cuentas->Fields()[QStringLiteral("Faltan")].Value().toText() : QStringLiteral("1");
        if (faltan.trimmed() != QStringLiteral("0")) ed.ExecuteSQL(insertar, ra);

        // Step 3: pending lines and confirmation.
        const QString cuenta = contadas ? cuentas->Fields()[QStringLiteral("Items")].Value().toText() : QString();
        if (cuenta.trimmed().toInt() <= 0) {
            if (establecer) {
                Ask::msgBox(QStringLiteral("Esta compra ya << Ponderó Costos >>. Si desea valorizar estos productos "
                                           "por esta compra ignorando el las compras anteriores, haga Click en << "
                                           "Revertir Costeo >> y Repita ésta opción"));
                resultado = false;
            } else {
                resultado = true;
            }
            terminado = true;
            return;
        }
        const QString pregunta =
            establecer ? QStringLiteral("Esta opción está prevista para costear estos productos por esta compra "
                                        "ignorando la existencia y el Costo anterior") +
                             kCRLF +
                             QStringLiteral("Es importante recordar que la mejor manera de << Costear >> La mercancía "
                                            "es por el método de Promedio Ponderado, ") +
                             kCRLF +
                             QStringLiteral("Solo se recomienda usar esta opción cuando el Costo Anterior está errado "
                                            "o por conveniencia en ocasiones poco usuales") +
                             kCRLF + QStringLiteral("¿Realmente desea Costear estos productos por esta Compra? Si / No ")
                       : QStringLiteral("¿Desea ponderar costos ahora? Si / No ");
        if (Ask::inputBox(pregunta, QStringLiteral("Advertencia"), QString()).toUpper() != QStringLiteral("SI")) {
            terminado = true;
            return;
        }
        const QString bandera = h_.ManejaIVA ? QStringLiteral("-1") : QStringLiteral("0");
        if (establecer) {
            QString variables = QStringLiteral("SET @RegimenEmp = ") + ado::sqlLiteral(h_.Regimen) +
                                QStringLiteral(", @DocumGra = ") + bandera;
            if (!ed.ExecuteSQL(variables, ra)) {
                Ask::msgBox(QStringLiteral("Ocurrió un error enviando variables al Servidor"), vbInformation, kSinPonderar);
                terminado = true;
                return;
            }
        }

        // Step 4: VAT rates of the lines (cost setting: every line).
        QString iva = QStringLiteral("UPDATE (productos p JOIN itemsentradas i  ON p.IdProd = i.CodProducto) JOIN "
                                     "tarifas t ON p.IVA = t.IdTar\r\nSET i.IVA =  IF(") +
                      bandera + QStringLiteral(", t.PorIVA / 100, 0) WHERE i.DocRelacionado = ") + llave +
                      (establecer ? QString() : QStringLiteral(" AND NOT i.AfectoCosto"));
        if (!ed.ExecuteSQL(iva, ra)) {
            Ask::msgBox(QStringLiteral("Ocurrió un error actualizando las tarifas de IVA"), vbInformation, kSinPonderar);
            terminado = true;
            return;
        }

        // Step 5: document totals.
        QString fijarContenedor = QStringLiteral("UPDATE documentosentrada SET Contenedor = ''  WHERE ISNULL(Contenedor);");
        ed.ExecuteSQL(fijarContenedor, ra);
        const QString primera =
            (simplificado && h_.ManejaIVA)
                ? QStringLiteral("SELECT IF(ISNULL(d.Flete), 0, d.Flete) Flete, IF(ISNULL(d.DtoFin), 0, d.DtoFin) "
                                 "DtoFin, d.Contenedor, ( SUM( (Cant * ValorUnit) * (1 - IFNULL(DtoDir, 0)) * (1 + "
                                 "IFNULL(Iva, 0)))) AS SubTot")
                : QStringLiteral("SELECT IF(ISNULL(d.Flete), 0, d.Flete) Flete, IF(ISNULL(d.DtoFin), 0, d.DtoFin) "
                                 "DtoFin, d.Contenedor, ( Sum( (Cant * ValorUnit) * (1 - IFNULL(DtoDir, 0)) )) AS SubTot");
        auto tot = ed.OpenRS(primera + kCRLF +
                             QStringLiteral("FROM documentosentrada d LEFT JOIN itemsentradas i ON IdDocEnt = "
                                            "DocRelacionado WHERE DocRelacionado = ") +
                             llave + QStringLiteral(" GROUP BY DocRelacionado"));
        if (!tot || tot->isEOF()) {
            Ask::msgBox(QStringLiteral("Ocurrió un error totalizando el documento"), vbInformation, kSinPonderar);
            terminado = true;
            return;
        }
        const Decimal subTot = Numero(tot->Fields()[QStringLiteral("SubTot")].Value());
        Decimal flete = Numero(tot->Fields()[QStringLiteral("Flete")].Value());
        const Decimal dtoFin = Numero(tot->Fields()[QStringLiteral("DtoFin")].Value());
        const QString contenedor = tot->Fields()[QStringLiteral("Contenedor")].Value().toText().trimmed();

        // Step 6: freight factor, exact.
        const Variant metodoV = h_.Field(QStringLiteral("MetodoGasto"), Variant(QStringLiteral("PORCENTAJE")));
        QString metodo = metodoV.isNull() ? QStringLiteral("PORCENTAJE") : metodoV.toText().trimmed().toUpper();
        if (metodo.isEmpty()) metodo = QStringLiteral("PORCENTAJE");
        Decimal factor;
        if (flete > Decimal() && subTot > Decimal()) factor = flete / subTot;

        // Step 7: freight split.
        if (metodo == QStringLiteral("PORCENTAJE")) {
            if (!(!contenedor.isEmpty() && flete <= Decimal())) {
                QString split = QStringLiteral("UPDATE itemsentradas AS I SET \r\nCostoFL = (ValorUnit *    (1 - "
                                               "IFNULL(DtoDir, 0)) * ") +
                                factor.toString() + QStringLiteral(")\r\nWHERE DocRelacionado = ") + llave +
                                QStringLiteral(";");
                if (!ed.ExecuteSQL(split, ra)) {
                    Ask::msgBox(QStringLiteral("Ocurrió un error actualizando la variable [CostoFL]"), vbInformation,
                                kSinPonderar);
                    terminado = true;
                    return;
                }
            }
        } else if (metodo == QStringLiteral("CUBICAJE") || metodo == QStringLiteral("MANUAL")) {
            const QString total = ed.ObtenerDato(QStringLiteral("SELECT SUM(cant*CostoFL) TotGasto FROM itemsentradas "
                                                                "WHERE DocRelacionado = ") +
                                                     llave + QStringLiteral(";"),
                                                 QString(), QString(), QStringLiteral("TotGasto"), QStringLiteral("'"),
                                                 QString(), QString());
            const Currency fleteNuevo = Currency::parse(total.trimmed()).value_or(Currency());
            QString fijar = QStringLiteral("UPDATE documentosentrada SET Flete = ") + Dinero(fleteNuevo) +
                            QStringLiteral(" WHERE  IdDocEnt = ") + llave + QStringLiteral(";");
            if (ed.ExecuteSQL(fijar, ra) && h_.MostrarFlete) h_.MostrarFlete(fleteNuevo);
        }

        // Step 8: line cost columns.
        const QString base = simplificado ? QStringLiteral("(ValorUnit * (1 - IFNULL(DtoDir, 0)) * (1 + IFNULL(IVA, 0)))")
                                          : QStringLiteral("(ValorUnit * (1 - IFNULL(DtoDir, 0)))");
        const QString impuesto = simplificado ? QStringLiteral("0")
                                              : QStringLiteral("(ValorUnit * (1 - IFNULL(DtoDir, 0)) *  IFNULL(IVA, 0) )");
        QString columnas = QStringLiteral("UPDATE itemsentradas SET \r\n") +
                           QStringLiteral("Costo = (ValorUnit * (1 - IFNULL(DtoDir, 0)) * (1 + IFNULL(IVA, 0))) + "
                                          "(CostoFL), \r\n") +
                           QStringLiteral("CostoIN = ") + base + QStringLiteral(", \r\n") + QStringLiteral("CostoIM = ") +
                           impuesto + QStringLiteral(", \r\n") +
                           QStringLiteral("DtoFN = (ValorUnit * (1 - IFNULL(DtoDir, 0)) * ") + dtoFin.toString() +
                           QStringLiteral(") \r\n") + QStringLiteral("WHERE DocRelacionado = ") + llave +
                           QStringLiteral(";");
        if (!ed.ExecuteSQL(columnas, ra)) {
            Ask::msgBox(QStringLiteral("Ocurrió un error preparando datos para Ponderar Costos"), vbInformation,
                        kSinPonderar);
            terminado = true;
            return;
        }
        seguir = true;
    });
    if (!preparado || terminado || !seguir) return resultado;

    // Step 9: pending lines, read with their stock and previous costs in one pass, and the
    // transaction. Each line is worked out in memory in its order; a product's later line
    // weighs against what its earlier line left. Costs and marks are written at the end.
    struct Linea {
        LineaPendiente p;
        QHash<QString, Variant> v;
    };
    std::vector<Linea> lineas;
    {
        auto rs = ed.OpenRS(QStringLiteral("SELECT i.IdEntrada, i.CodProducto, i.Orden, p.NomProd AS NombreProd FROM "
                                           "itemsentradas i LEFT JOIN productos p ON p.IdProd = i.CodProducto WHERE "
                                           "i.DocRelacionado = ") +
                            llave + QStringLiteral(" AND NOT i.AfectoCosto ORDER BY i.Orden;"));
        if (!rs) {
            Ask::msgBox(QStringLiteral("No fué posible ponderar costos porque no se pudo acceder a los << items >> de la "
                                       "compra"));
            return false;
        }
        for (; !rs->isEOF(); rs->MoveNext())
            lineas.push_back({{rs->Fields()[QStringLiteral("IdEntrada")].Value().toText(),
                               rs->Fields()[QStringLiteral("CodProducto")].Value().toText(),
                               static_cast<int>(rs->Fields()[QStringLiteral("Orden")].Value().cLng()),
                               rs->Fields()[QStringLiteral("NombreProd")].Value().toText()},
                              {}});
        if (lineas.empty()) return false;
    }
    auto& vistas = dataforms::VistasAPP();
    vistas.setEntornoDatos(&ed);
    auto vista = vistas.IdSql(QStringLiteral("01ExistProdPonCos"), QStringLiteral("VISTA"));
    bool leidas = false;
    if (vista) {
        vista->setParametro(QStringLiteral("FechaDoc = ") + fechaSQL);
        vista->setParametro(QStringLiteral("IDDOC = ") + IdDoc);
        if (vistas.GenerarSQL(vista) && vistas.ABRIR(vista) && vista->Rs1) {
            leidas = true;
            QHash<QString, QHash<QString, Variant>> porLinea;
            auto& rs = vista->Rs1;
            const int n = rs->Fields().Count();
            for (rs->MoveFirst(); !rs->isEOF(); rs->MoveNext()) {
                QHash<QString, Variant> fila;
                for (int i = 0; i < n; ++i) fila.insert(rs->Fields().Item(i).Name(), rs->Fields().Item(i).Value());
                const QString id = fila.value(QStringLiteral("IdEntrada")).toText();
                // A line that reads twice cannot be told apart.
                if (porLinea.contains(id)) porLinea[id].insert(QStringLiteral("*"), Variant(true));
                else porLinea.insert(id, fila);
            }
            for (Linea& l : lineas) l.v = porLinea.value(l.p.IdEntrada);
        }
    }
    if (!ed.BEGIN()) return fallar(QStringLiteral("No se pudo inciar una nueva transaccion en el Servidor"));

    // Step 10: backup of the imported costs.
    if (importada) {
        QString respaldo = QStringLiteral("UPDATE productos p JOIN itemsentradas i ON p.IdProd = i.CodProducto\r\nSET "
                                          "i.bk_CostoIMP = p.CostoIMP, i.bk_GastoIMP = p.Gasto \r\nWHERE "
                                          "i.DocRelacionado = ") +
                           llave + QStringLiteral(" AND NOT i.AfectoCosto;");
        int ra = 0;
        if (!ed.ExecuteSQL(respaldo, ra))
            return fallar(QStringLiteral("No fué posible ponderar costos porque no se pudieron salvar los costos actuales"));
    }

    // What this costing leaves in a product's cost row.
    struct Producto {
        Currency base, impuesto, gasto, desc, imp, gastoImp;
        Currency val, uc, mayor, menor;
        bool escrito = false;
    };
    QHash<QString, Producto> productos;
    QStringList marcas;

    enum class Fin { Sigue, Falso };
    for (size_t n = 0; n < lineas.size(); ++n) {
        const LineaPendiente& l = lineas[n].p;
        const QHash<QString, Variant>& fila = lineas[n].v;
        const QString N = QString::number(n + 1);
        const QString item = QStringLiteral("el item No. ") + N;
        const QString nombre = kCRLF + QStringLiteral("<< ") + l.Nombre + QStringLiteral(" >>");
        Fin fin = Fin::Sigue;
        const bool ok = run.step(QStringLiteral("linea ") + N, [&] {
            fin = Fin::Falso;
            int ra = 0;
            // Step 11: the line's stock and previous cost.
            if (QCoreApplication::instance()) QCoreApplication::processEvents();
            GeneralPRG::AvisoEstado(QStringLiteral("Actualizando item No. ") + N);
            if (!leidas) {
                fallar(QStringLiteral("No fué posible ponderar costos porque no se pudo obtener informacion sobre ") +
                       item + nombre);
                return;
            }
            if (fila.isEmpty()) {
                fallar(QStringLiteral("No fué posible ponderar costos porque no se pudo obtener informacion sobre ") +
                       item);
                return;
            }
            if (fila.contains(QStringLiteral("*"))) {
                fallar(QStringLiteral("No fué posible ponderar costos porque no se pudo obtener informacion sobre ") +
                       item + nombre);
                return;
            }
            auto campo = [&fila](const char* c) { return fila.value(QString::fromLatin1(c)); };
            // A product's earlier line in this purchase left its costs here.
            const bool previo = productos.contains(l.CodProducto);
            Producto antes;
            if (previo) {
                antes = productos.value(l.CodProducto);
            } else {
                antes.imp = Moneda(campo("CostoIMP"));
                antes.gastoImp = Moneda(campo("GastoIMP"));
                antes.base = Moneda(campo("CostoBase"));
                antes.impuesto = Moneda(campo("Impuesto"));
                antes.gasto = Moneda(campo("Gasto"));
                antes.desc = Moneda(campo("DescFN"));
            }

            // Step 12: the purchase's values.
            const bool impProd = campo("Origen").toText().trimmed().toUpper() == QStringLiteral("IMP");
            Decimal E = establecer ? Decimal() : Numero(campo("Existencia"));
            const Decimal C = Numero(campo("Cant"));
            const Currency costoUS = Moneda(campo("CostoUS"));
            const Currency antImp = establecer ? Currency() : antes.imp;
            const Currency antGastoImp = establecer ? Currency() : antes.gastoImp;
            const Currency antBase = establecer ? Currency() : antes.base;
            const Currency antImpuesto = establecer ? Currency() : antes.impuesto;
            const Currency antGasto = establecer ? Currency() : antes.gasto;
            const Currency antDesc = establecer ? Currency() : antes.desc;
            Currency B = Moneda(campo("CostoIN"));
            Currency T = Moneda(campo("CostoIM"));
            if (!establecer && simplificado) {
                B = B + T;
                T = Currency();
            }
            const Currency F = Moneda(campo("CostoFL"));
            const Currency D = Moneda(campo("DtoFN"));
            const Currency U = B + T + F - D;
            if (tipo == QStringLiteral("AC") || h_.TipoEmpresa.toUpper() == QStringLiteral("COMERCIAL_SIMP")) E = Decimal();

            Currency nBase = B, nImpuesto = T, nGasto = F, nDesc = D, nImp = costoUS, nGastoImp = F;
            if (!establecer) {
                // Step 13: a line without purchase cost.
                if (B <= Currency()) {
                    const QString texto =
                        QStringLiteral("Hay una inconsistencia con el item No. ") + N +
                        QStringLiteral(". No se digitó ValorUnitario para el producto: ") + kCRLF + QStringLiteral("<< ") +
                        l.Nombre + QStringLiteral(" >>") + kCRLF +
                        QStringLiteral("Puede tratarse de un obsequio del proveedor, una bonificación en especie o un "
                                       "error de digitación.") +
                        kCRLF +
                        QStringLiteral("Ignorar Item: Marca el Item como si hubiera ponderado pero no altera el Costo "
                                       "Promedio Ponderado (CostoPP)") +
                        kCRLF +
                        (E > Decimal() ? QStringLiteral("Ponderar Item: Pondera con << CostoCompra >> cero (0)")
                                       : QStringLiteral("Ponderar Item: ADVERTENCIA: No hay Existencia anterior, si usa "
                                                        "esta opción el producto quedará con costo CERO (0)")) +
                        kCRLF +
                        QStringLiteral("Dejar Pendiente: Permite continuar con el resto de la Compra dejando este item "
                                       "pendiente") +
                        kCRLF + QStringLiteral("¿Que desea hacer?");
                    const int r = DlgPersonal::MensajePersonal(
                        QStringLiteral("Inconsistencia Ponderando Costos"), texto,
                        QStringLiteral("Cancelar; Ignorar item; Ponderar Item; Dejar Pendiente"), 0, 0, 2400);
                    if (r == 0) {
                        fallar(QString());
                        return;
                    }
                    if (impProd ? antImp <= Currency() : antBase <= Currency()) E = Decimal();
                    if (C <= Decimal()) {
                        fallar(QStringLiteral("No fué posible ponderar costos porque ") + item +
                               QStringLiteral(" no tiene Cant") + nombre);
                        return;
                    }
                    if (r == 3) {
                        fin = Fin::Sigue;
                        return;
                    }
                    if (r == 1) {
                        // Marked as costed, its product's costs untouched.
                        marcas << ado::sqlLiteral(l.IdEntrada);
                        fin = Fin::Sigue;
                        return;
                    }
                } else if (C <= Decimal()) {
                    // A line without quantity would divide the average by the stock alone.
                    fallar(QStringLiteral("No fué posible ponderar costos porque ") + item +
                           QStringLiteral(" no tiene Cant") + nombre);
                    return;
                }

                // Step 14: weighted average.
                if (E > Decimal()) {
                    if (impProd) {
                        nImp = Ponderar(antImp, E, costoUS, C);
                        nGastoImp = Ponderar(antGastoImp, E, F, C);
                    }
                    nBase = Ponderar(antBase, E, B, C);
                    if (B == Currency()) {
                        const QString aviso =
                            QStringLiteral("Esta a punto de ponderar con CostoCompra CERO (0) el producto: ") + kCRLF +
                            QStringLiteral("<< ") + l.Nombre + QStringLiteral(" >>") + kCRLF + QStringLiteral("Exist: ") +
                            Miles(Variant(E)) + QStringLiteral("    CostoBaseAnterior: ") + Miles(Variant(antBase)) +
                            kCRLF + QStringLiteral("CantCompra: ") + Miles(Variant(C)) +
                            QStringLiteral("    CostoBaseCompra: ") + Miles(Variant(B)) + kCRLF +
                            QStringLiteral("Si continua se establecerá como Nuevo CostoBase: ") + Miles(Variant(nBase)) +
                            kCRLF + QStringLiteral("¿Está seguro que desea contunuar?");
                        if (Ask::msgBox(aviso, vbYesNo, QStringLiteral("Advertencia...")) != vbYes) {
                            fallar(QString());
                            return;
                        }
                    }
                    nImpuesto = Ponderar(antImpuesto, E, T, C);
                    nGasto = Ponderar(antGasto, E, F, C);
                    nDesc = Ponderar(antDesc, E, D, C);
                }
            }
            const Currency nVal = nBase + nImpuesto + nGasto - nDesc;

            // Step 15: imported product costs.
            Producto despues = antes;
            if (impProd) {
                if (nImp > Currency()) {
                    QString prod = QStringLiteral("UPDATE productos SET \r\nCostoIMP = ") + Dinero(nImp) +
                                   QStringLiteral(", \r\nGasto = ") + Dinero(nGastoImp) +
                                   QStringLiteral(" \r\nWHERE IdProd = ") + ado::sqlLiteral(l.CodProducto);
                    if (!ed.ExecuteSQL(prod, ra)) {
                        fallar(QStringLiteral("Ocurrió un error mientras intentaba ponderar costos para ") + item + nombre,
                               vbInformation, QStringLiteral("Ponderando costo en moneda extranjera"));
                        return;
                    }
                    despues.imp = nImp;
                    despues.gastoImp = nGastoImp;
                } else if (importada) {
                    fallar(QStringLiteral("No fué posible ponderar costos porque ") + item +
                           QStringLiteral(" corresponde a un producto Importado y no tiene CostoUS") + nombre);
                    return;
                } else if (Ask::msgBox(QStringLiteral("El ") + item +
                                           QStringLiteral(" corresponde a un producto Importado y no tiene CostoUS") +
                                           nombre + kCRLF +
                                           QStringLiteral("¿Desea continuar y ponderar solo el costo en pesos?"),
                                       vbYesNo, QStringLiteral("Advertencia")) != vbYes) {
                    fallar(QString());
                    return;
                }
            } else if (importada) {
                GeneralPRG::AvisoEstado(QStringLiteral("El ") + item +
                                        QStringLiteral(" corresponde a un producto NACIONAL y se está ingresando por una "
                                                       "Compra Importada << ") +
                                        l.Nombre + QStringLiteral(" >>"));
            }

            // Step 16: the cost row; step 17: the highest and lowest valued cost of the run.
            if (nBase <= Currency()) {
                fallar(QStringLiteral("No fué posible ponderar costos porque ") + item +
                       QStringLiteral(" es un producto Nacional y no tiene Costo en pesos") + nombre);
                return;
            }
            despues.base = nBase;
            despues.impuesto = nImpuesto;
            despues.gasto = nGasto;
            despues.desc = nDesc;
            despues.val = nVal;
            despues.uc = establecer ? nVal : U;
            despues.mayor = despues.escrito && despues.mayor > nVal ? despues.mayor : nVal;
            despues.menor = despues.escrito && despues.menor < nVal ? despues.menor : nVal;
            despues.escrito = true;
            productos.insert(l.CodProducto, despues);
            // Step 18: the line is costed.
            marcas << ado::sqlLiteral(l.IdEntrada);
            fin = Fin::Sigue;
        }, StepRunner::Ignorable::No);
        if (!ok || fin == Fin::Falso) {
            if (ed.TransaccionIniciada()) ed.ROLLBACK();
            return false;
        }
    }

    // The cost rows of the run, one statement; rows exist for every product (step 2). The
    // statistics keep the highest and lowest valued cost among the stored one and the run's.
    QStringList filas;
    for (auto it = productos.cbegin(); it != productos.cend(); ++it) {
        const Producto& p = it.value();
        if (!p.escrito) continue;
        filas << QStringLiteral("(") + ado::sqlLiteral(it.key()) + QStringLiteral(", '") + fechaSQL + QStringLiteral("', ") +
                     Dinero(p.base) + QStringLiteral(", ") + Dinero(p.impuesto) + QStringLiteral(", ") + Dinero(p.gasto) +
                     QStringLiteral(", ") + Dinero(p.desc) + QStringLiteral(", ") + Dinero(p.val) + QStringLiteral(", ") +
                     Dinero(p.uc) + QStringLiteral(", ") + Dinero(p.mayor) + QStringLiteral(", ") + Dinero(p.menor) +
                     QStringLiteral(")");
    }
    if (!filas.isEmpty()) {
        QString costos =
            QStringLiteral("INSERT INTO costos (CodProducto, FechaUC, CostoBase, Impuesto, Gasto, DescFN, CostoVAL, CostoUC, "
                           "CostoMA, CostoME) VALUES \r\n") +
            filas.join(QStringLiteral(",\r\n")) +
            QStringLiteral("\r\nON DUPLICATE KEY UPDATE \r\n") +
            (tipo != QStringLiteral("AC") ? QStringLiteral("FechaUC = VALUES(FechaUC), \r\n") : QString()) +
            QStringLiteral("CostoMA = IF(ISNULL(CostoMA) OR VALUES(CostoMA) > CostoMA, VALUES(CostoMA), CostoMA), \r\n"
                           "CostoME = IF(ISNULL(CostoME) OR CostoME = 0 OR VALUES(CostoME) < CostoME, VALUES(CostoME), "
                           "CostoME), \r\n"
                           "CostoBase = VALUES(CostoBase), Impuesto = VALUES(Impuesto), Gasto = VALUES(Gasto), "
                           "DescFN = VALUES(DescFN), \r\n"
                           "CostoVAL = VALUES(CostoVAL), CostoPP = VALUES(CostoVAL), CostoUC = VALUES(CostoUC)");
        int ra = 0;
        if (!ed.ExecuteSQL(costos, ra))
            return fallar(QStringLiteral("Ocurrió un error mientras intentaba ponderar costos"), vbInformation, kEnPesos);
    }
    if (!marcas.isEmpty()) {
        QString marca = QStringLiteral("UPDATE itemsentradas SET AfectoCosto = -1 WHERE IdEntrada IN (") +
                        marcas.join(QStringLiteral(", ")) + QStringLiteral(")");
        int ra = 0;
        if (!ed.ExecuteSQL(marca, ra))
            return fallar(QStringLiteral("No se pudo actualizar el campo [AfectoCosto] de los items de la compra"),
                          vbInformation, kEnPesos);
    }
    // Step 19.
    return ed.COMMIT();
}

}  // namespace telvar::documents
