#include "CostosPreciosVenta.h"

#include "AdaptadoresTsrADO.h"
#include "Ask.h"
#include "FilaRecordset.h"
#include "GeneralPRG.h"
#include "GeneralPRGPermisos.h"
#include "SesionPrg.h"
#include "SqlText.h"
#include "StepRunner.h"
#include "Tablas.h"
#include "TsrADO.h"
#include "TsrParametros.h"

namespace telvar::tools {

namespace {

bool Permiso(const char* codigo, QString& accion) {
    int nivel = 5;
    QString usuarios, origen = QStringLiteral("BD"), usuarioAut;
    return GeneralPRG::TienePermiso(QString::fromLatin1(codigo), nivel, usuarios, accion, origen, usuarioAut);
}

const char* const kPrecios[] = {"PrecioVenta01", "PrecioVenta02", "PrecioVenta03", "PrecioVenta04", "PrecioVenta05"};

QString LecturaProducto(const QString& codigo, bool importado) {
    QString sql = QStringLiteral("SELECT p.IdProd, IFNULL(p.Origen, 'NAL') AS Origen");
    if (importado)
        sql += QStringLiteral(", IFNULL(p.CostoIMP, 0) AS CostoIMP, IFNULL(p.Gasto, 0) AS GastoIMP, "
                              "IFNULL(o.CambioCV, 0) AS CambioCV");
    sql += QStringLiteral(", IFNULL(c.CostoBase, 0) AS CostoBase, IFNULL(c.Gasto, 0) AS GastoNAL, "
                          "IFNULL(c.Impuesto, 0) AS Impuesto, IFNULL(c.DescFN, 0) AS DescFN, IFNULL(c.CostoVAL, 0) AS CostoVAL");
    for (const char* p : kPrecios) sql += QStringLiteral(", IFNULL(v.%1, 0) AS %1").arg(QLatin1String(p));
    sql += QStringLiteral("\r\nFROM productos p LEFT JOIN costos c ON p.IdProd = c.CodProducto "
                          "LEFT JOIN preciob v ON p.IdProd = v.CodProducto");
    if (importado) sql += QStringLiteral(" LEFT JOIN origenes o ON p.Origen = o.IdOrigen");
    return sql + QStringLiteral("\r\nWHERE p.IdProd = ") + ado::sqlLiteral(codigo);
}

// One row edit of the table model: the new value of a column.
void Poner(scripts::Tabla& t, const QString& campo, const Variant& v) {
    scripts::CampoBDPtr c;
    if (t.CamposBD().Existe(campo, &c) && c) c->setValorNew(v);
}

}  // namespace

void CostosPreciosVenta::OpcArtPV_Click() {
    if (host_.EsNuevo() || host_.EsEditado()) {
        Ask::msgBox(QStringLiteral("Primero debe guardar el Registro"), vbInformation);
        return;
    }
    QString accion;
    const bool precios = Permiso("02_021", accion);
    const bool verPrecios = precios || Permiso("02_022", accion);
    const bool costos = Permiso("02_023", accion);
    const bool verCostos = costos || Permiso("02_024", accion);
    if (!verPrecios && !verCostos) return;

    dbaccess::TsrADO* ed = host_.EntornoDatos();
    if (!ed) return;
    const QString codigo = host_.Field(QStringLiteral("IdProd"), Variant(QString())).toText();
    const QString origen = host_.Field(QStringLiteral("Origen"), Variant(QStringLiteral("NAL"))).toText().trimmed().toUpper();
    const bool importado = origen == QStringLiteral("IMP");
    ado::RecordsetPtr rs = ed->OpenRS(LecturaProducto(codigo, importado));
    // Without the product's row there is nothing to show or to write.
    if (!rs || rs->RecordCount() <= 0) return;
    rs->MoveFirst();
    auto actual = [&rs](const QString& columna) { return (*rs)[columna].Value().cCur(); };

    TsrParametros p;
    auto entrada = [&](const char* nombre, const char* formato, bool editable) {
        const QString n = QString::fromLatin1(nombre);
        p.Add(n, QStringLiteral("Numero"), QString::fromLatin1(formato), Variant(actual(n)), QString(), Variant(), !editable);
    };
    if (verCostos && importado) {
        entrada("CostoIMP", "###.###0", costos);
        entrada("GastoIMP", "Currency", costos);
        entrada("CambioCV", "Currency", false);
    }
    if (verCostos) {
        // Imported costs come from the import cost; other origins than "NAL" stay read-only.
        const bool base = costos && origen == QStringLiteral("NAL");
        entrada("CostoBase", "Currency", base);
        entrada("GastoNAL", "Currency", base);
        entrada("Impuesto", "Currency", base);
    }
    // "02_022" alone shows the prices read-only, as "02_024" does for the costs.
    if (verPrecios)
        for (const char* n : kPrecios) entrada(n, "Currency", precios);

    if (!host_.PedirParametros(p)) return;
    if (!precios && !costos) return;

    auto cambio = [&p](const char* nombre) {
        const TsrParametro* e = p.Buscar(QString::fromLatin1(nombre));
        return e && e->Ok() && !e->Locked();
    };
    auto dialogo = [&p](const char* nombre) {
        const TsrParametro* e = p.Buscar(QString::fromLatin1(nombre));
        // A number entry holds a number, 0 for a text that is none.
        return e && !e->Valor().isEmpty() && !e->Valor().isNull() ? e->Valor().cCur() : Currency();
    };

    // A transaction already open is refused by BEGIN with its own message.
    const bool otraAbierta = ed->TransaccionIniciada();
    if (!ed->BEGIN()) {
        if (!otraAbierta)
            Ask::msgBox(QStringLiteral("No se pudo iniciar una transacción"), vbExclamation, QStringLiteral("ADVERTENCIA"));
        return;
    }
    auto deshacer = [ed] {
        if (ed->TransaccionIniciada()) ed->ROLLBACK();
    };
    StepRunner run(Sesion().modoDepuracion);
    run.setRollback(deshacer);

    scripts::Tablas tablas;
    tablas.CnADO = scripts::LectorDefinicion(*ed);
    scripts::TablaPtr historial;
    bool escrito = false;
    bool sigue = true;

    run.step(QStringLiteral("Historial"), [&] {
        historial = tablas.Add(QStringLiteral("historial_precios"));
        if (historial) {
            historial->Nuevo();
            Poner(*historial, QStringLiteral("CodProducto"), Variant(codigo));
        }
    }, StepRunner::Ignorable::No);
    if (run.aborted() || !historial) return deshacer();

    auto anotar = [&](const QString& columna, Currency antes, Currency despues) {
        Poner(*historial, columna + QStringLiteral("_old"), Variant(antes));
        Poner(*historial, columna + QStringLiteral("_new"), Variant(despues));
    };
    // Reads the product's row of `tabla` and starts its insert or change.
    auto iniciar = [&](const QString& tabla, const QString& llave) -> scripts::TablaPtr {
        scripts::TablaPtr t = tablas.Add(tabla);
        if (!t) return nullptr;
        ado::RecordsetPtr fila = ed->OpenRS(QStringLiteral("SELECT * FROM ") + tabla + QStringLiteral(" WHERE ") + llave +
                                            QStringLiteral(" = ") + ado::sqlLiteral(codigo));
        if (!fila) return nullptr;
        if (fila->RecordCount() > 0) {
            fila->MoveFirst();
            t->Editar(scripts::FilaRecordset(*fila));
        } else {
            t->Nuevo();
            Poner(*t, llave, Variant(codigo));
        }
        return t;
    };
    auto ejecutar = [&](scripts::Tabla& t) {
        const QString sql = t.Generar();
        t.Cancelar();
        if (sql.isEmpty()) return true;
        if (!ed->ExecuteSQL(sql)) return false;
        escrito = true;
        return true;
    };

    if (precios) {
        run.step(QStringLiteral("Precios"), [&] {
            scripts::TablaPtr t = iniciar(QStringLiteral("preciob"), QStringLiteral("CodProducto"));
            if (!t) {
                sigue = false;
                return;
            }
            for (const char* n : kPrecios) {
                if (!cambio(n)) continue;
                const QString c = QString::fromLatin1(n);
                Poner(*t, c, Variant(dialogo(n)));
                anotar(c, actual(c), dialogo(n));
            }
            sigue = ejecutar(*t);
        }, StepRunner::Ignorable::No);
        // A price that was not written is not reported as saved.
        if (run.aborted()) return;
        if (!sigue) {
            deshacer();
            Ask::msgBox(QStringLiteral("No se pudieron actualizar los precios de venta. No se guardo ningun cambio"),
                        vbExclamation, QStringLiteral("ADVERTENCIA"));
            return;
        }
    }

    if (costos) {
        run.step(QStringLiteral("Costos"), [&] {
            if (importado) {
                scripts::TablaPtr prod = iniciar(QStringLiteral("productos"), QStringLiteral("IdProd"));
                if (!prod) {
                    sigue = false;
                    return;
                }
                if (cambio("CostoIMP")) {
                    Poner(*prod, QStringLiteral("CostoIMP"), Variant(dialogo("CostoIMP")));
                    anotar(QStringLiteral("CostoIMP"), actual(QStringLiteral("CostoIMP")), dialogo("CostoIMP"));
                }
                if (cambio("GastoIMP")) {
                    Poner(*prod, QStringLiteral("Gasto"), Variant(dialogo("GastoIMP")));
                    anotar(QStringLiteral("Gasto"), actual(QStringLiteral("GastoIMP")), dialogo("GastoIMP"));
                }
                if (!ejecutar(*prod)) {
                    sigue = false;
                    return;
                }
            }
            scripts::TablaPtr t = iniciar(QStringLiteral("costos"), QStringLiteral("CodProducto"));
            if (!t) {
                sigue = false;
                return;
            }
            // Unchanged entries hold their current values: the total mixes new and current figures.
            const char* base = importado ? "CostoIMP" : "CostoBase";
            const char* gasto = importado ? "GastoIMP" : "GastoNAL";
            const Currency costoBase = importado ? dialogo("CostoIMP") * dialogo("CambioCV") : dialogo("CostoBase");
            if (cambio(base)) {
                Poner(*t, QStringLiteral("CostoBase"), Variant(costoBase));
                anotar(QStringLiteral("CostoBase"), actual(QStringLiteral("CostoBase")), costoBase);
            }
            if (cambio(gasto)) {
                Poner(*t, QStringLiteral("Gasto"), Variant(dialogo(gasto)));
                anotar(QStringLiteral("Gasto"), actual(QStringLiteral("GastoNAL")), dialogo(gasto));
            }
            if (cambio("Impuesto")) {
                Poner(*t, QStringLiteral("Impuesto"), Variant(dialogo("Impuesto")));
                anotar(QStringLiteral("Impuesto"), actual(QStringLiteral("Impuesto")), dialogo("Impuesto"));
            }
            if (cambio(base) || cambio(gasto) || cambio("Impuesto")) {
                Currency total = costoBase + dialogo(gasto) + dialogo("Impuesto");
                if (!importado) total -= actual(QStringLiteral("DescFN"));
                Poner(*t, QStringLiteral("CostoVAL"), Variant(total));
                anotar(QStringLiteral("CostoVAL"), actual(QStringLiteral("CostoVAL")), total);
            }
            sigue = ejecutar(*t);
        }, StepRunner::Ignorable::No);
        if (run.aborted()) return;
        if (!sigue) return deshacer();
    }

    run.step(QStringLiteral("Historial"), [&] {
        const QString sql = historial->Generar();
        historial->Cancelar();
        sigue = !escrito || sql.isEmpty() || ed->ExecuteSQL(sql);
    }, StepRunner::Ignorable::No);
    if (run.aborted()) return;
    if (!sigue) return deshacer();
    if (ed->COMMIT()) GeneralPRG::AvisoEstado(QStringLiteral("Se actualizaron costos"));
}

}  // namespace telvar::tools
