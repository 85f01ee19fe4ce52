/*
 * Recalculates one sale-price list for the products of a panel, and exports a price list as HTML.
 * A recalculation gets target list, base and percentage through the authorisation call, turns them
 * into column names and a fraction, asks for confirmation, then walks a clone of the host's rows.
 * Each price is queued as an update or an insert, by whether its code is already in preciob, and
 * the queues are written in batches. The panel decides which bases are allowed and which rows are
 * skipped. The export needs a writer installed beforehand.
 */
#include "ListaPrecios.h"

#include <QCoreApplication>
#include <utility>
#include <QSet>
#include <cmath>

#include "Ask.h"
#include "GeneralBDDatos.h"
#include "GeneralPRG.h"
#include "GeneralPRGPermisos.h"
#include "Scripts.h"
#include "SesionApp.h"
#include "SesionPrg.h"
#include "SqlText.h"
#include "TsrADO.h"
#include "TsrParametros.h"
#include "cAplicacion.h"

namespace telvar::tools {

namespace {
// The status messages in ScriptVistas spell this name out again, so a change here has to be made
// there too.
const QString kScriptVistas = QStringLiteral("03ActualizacionVentas");

// Holds the one writer that InstalarExportarHTML sets and ExportarHTML calls. As a function-local
// static it is built on first use, whichever of the two comes first.
ListaPrecios::ExportadorHTML& Exportador() {
    static ListaPrecios::ExportadorHTML e;
    return e;
}

// The program parameter "CALCULAR_UTILIDAD_SOBRE"; "VENTA" when it is not set.
QString MetodoUtilidad() {
    return Sesion().calcularUtilidadSobre.isEmpty() ? QStringLiteral("VENTA") : Sesion().calcularUtilidadSobre;
}

// Twelve significant digits hide binary rounding noise: 0.07 * 100 shows as 7, not as
// 7.000000000000001.
QString Numero(double v) { return QString::number(v, 'g', 12); }

// The views of the lists, made again in configuration mode; the run goes on either way.
void ScriptVistas(dbaccess::TsrADO& ed) {
    bool ok = false;
    if (scripts::ScriptPtr s = scripts::Scripts::Global().IdScr(kScriptVistas); s && scripts::Scripts::Global().GenerarSQL(*s)) {
        QString texto = s->StrSQL;
        ed.ExecuteScript(QString(), texto, ok, true);
    }
    GeneralPRG::AvisoEstado(ok ? QString::fromUtf8("Se ejecutó Script: << 03ActualizacionVentas >> de manera exitosa")
                               : QString::fromUtf8("No se pudo ejecutar el Script: << 03ActualizacionVentas >>"));
}
}  // namespace

void ListaPrecios::InstalarExportarHTML(ExportadorHTML exportador) { Exportador() = std::move(exportador); }

// With a base of 80 and a fraction of 0.2, the margin on the sale gives 80 / 0.8 = 100, while the
// markup gives 80 * 1.2 = 96. A fraction of 1 would divide by zero on the margin branch;
// Recalcular turns it away before calling.
Currency ListaPrecios::Precio(Currency base, double porcentaje, bool sobreVenta) {
    const double b = base.toDouble();
    return Currency::fromDouble(sobreVenta ? b / (1 - porcentaje) : b * (1 + porcentaje));
}

void ListaPrecios::Recalcular(Panel panel) {
    const bool listas = panel == Panel::Listas;
    dbaccess::TsrADO* ed = host_.EntornoDatos();
    if (!ed) return;
    if (listas && appdef::Sesion().ModoConfiguracion) ScriptVistas(*ed);

    // The prices are worked out with this value; UtilidadSobre is not read back from the
    // parameters after the authorisation.
    const QString metodo = MetodoUtilidad();
    TsrParametros p;
    p.Add(QStringLiteral("ListaDePrecios"), QStringLiteral("NUMERO"), QString(), Variant(1), QStringLiteral("v_listas_manuales"));
    p.Add(QStringLiteral("ListaBase"), QStringLiteral("NUMERO"), QString(), Variant(6),
          listas ? QStringLiteral("v_listas_base_lp") : QStringLiteral("v_listas_base"));
    p.Add(QStringLiteral("Porcentaje"), QStringLiteral("NUMERO"), QStringLiteral("PERCENT"), Variant(QStringLiteral("0,2")));
    p.Add(QStringLiteral("UtilidadSobre"), QStringLiteral("TEXTO"), QStringLiteral("UCASE"), Variant(metodo), QString(), Variant(),
          true);
    QString accion = QStringLiteral("ForzarAut"), mensaje = QStringLiteral("Solicitando Autorizacion para liquidar Precio de Venta");
    QString usuarioAut;
    if (!GeneralPRG::Autorizar(listas ? QStringLiteral("03_200") : QStringLiteral("07_100"), QString(), 5, QString(), accion,
                               mensaje, QStringLiteral("BD"), usuarioAut, &p))
        return;

    const QString textoLista = p.Item(QStringLiteral("ListaDePrecios")).Valor().toText().trimmed();
    const double numLista = GeneralPRG::TextoANumero(textoLista);
    // Only the checked whole number names the price column.
    if (numLista < 1 || numLista > 5 || numLista != std::floor(numLista)) {
        Ask::msgBox(QStringLiteral("Solo se puede establecer precio de venta a las Listas de 1 a 5"));
        return;
    }
    const int lista = int(numLista);
    const QString columna = QStringLiteral("PrecioVenta0%1").arg(lista);
    const int base = int(std::lround(GeneralPRG::TextoANumero(p.Item(QStringLiteral("ListaBase")).Valor().toText())));
    QString columnaBase;
    // Base 2 names PrecioVenta02. Base 6 is a cost whose column depends on the panel, and 7 is
    // accepted for imports alone. Any other number leaves the name empty, which is the signal to
    // stop.
    if (base >= 1 && base <= 5) columnaBase = QStringLiteral("PrecioVenta0%1").arg(base);
    else if (base == 6) columnaBase = listas ? QStringLiteral("PrecioCosto") : QStringLiteral("CostoProm");
    else if (base == 7 && !listas) columnaBase = QStringLiteral("CostoCompra");
    if (columnaBase.isEmpty()) {
        Ask::msgBox(listas ? QStringLiteral("Solo se pueden usar como Base las Listas de la 1 a la 6")
                           : QStringLiteral("Solo se pueden usar como Base las Listas de la 1 a la 5"));
        return;
    }
    double pct = GeneralPRG::TextoANumero(p.Item(QStringLiteral("Porcentaje")).Valor().toText());
    // Accepts both ways of writing a percentage: 20 becomes 0.2, and 0.2 stays as it is. Exactly 1
    // is not divided and so means 100%. In the price-list panel -20 likewise becomes -0.2.
    if (listas ? std::fabs(pct) > 1 : pct > 1) pct /= 100;
    const bool sobreVenta = metodo == QStringLiteral("VENTA");
    // A margin of the whole sale price or more, or a cut below nothing, gives no price.
    if (sobreVenta && pct >= 1) {
        Ask::msgBox(QStringLiteral("La utilidad sobre la venta debe ser menor al 100%"));
        return;
    }
    // Exactly -1 passes and gives a price of zero, which the price-list panel skips further down.
    if (!sobreVenta && pct < -1) {
        Ask::msgBox(QStringLiteral("Un descuento mayor al 100% daria precios negativos"));
        return;
    }

    const QString cr = QStringLiteral("\r");
    QString pregunta = QString::fromUtf8("¿Está seguro que desea Recalcular el Precio de Venta para la Lista << ") + textoLista +
                       QStringLiteral(" >> ") + cr + QStringLiteral("con ");
    if (listas)
        pregunta += QStringLiteral("una utilidad del ") + Numero(pct * 100) + QStringLiteral("% Sobre el << ") + columnaBase +
                    QStringLiteral(" >> Por el método de Utilidad sobre ") + metodo + u'?';
    else
        pregunta += (pct > 0 ? QStringLiteral("una utilidad del ") : QStringLiteral("un descuento del ")) +
                    Numero(std::fabs(pct * 100)) + QStringLiteral("% Sobre el  << ") + columnaBase + QStringLiteral(" >> ") +
                    (pct > 0 ? QStringLiteral("Por el método Utilidad sobre ") + metodo : QString()) + u'?';
    if (Ask::msgBox(pregunta, vbYesNo, QStringLiteral("Recalcular Precios")) != vbYes) return;

    ado::RecordsetPtr datos = host_.ConjuntoDatos();
    if (!datos || datos->RecordCount() <= 0) return;
    // The clone has a cursor of its own, so the loop does not move the row that the window is on.
    ado::RecordsetPtr copia = datos->Clone();
    const QString filtro = datos->Filter().toText();
    // The filter is set again on the clone to keep the run to the filtered rows. A text of two
    // characters or fewer, such as "0", ADO's value for no filter, is not applied.
    if (listas && filtro.length() > 2) copia->setFilter(filtro);
    if (copia->RecordCount() <= 0) return;

    // One read of the codes priced already, in place of a probe per product.
    ado::RecordsetPtr conPrecio = ed->OpenRS(QStringLiteral("SELECT CodProducto FROM preciob"));
    if (!conPrecio) {
        Ask::msgBox(listas ? QStringLiteral("Ocurrio un error inesperado consultando Lista de Precios")
                           : QStringLiteral("Ocurrio un error consultando Precio Actual"));
        return;
    }
    // Codes are upper-cased here and at the lookup, so two that differ only in case count as one
    // product.
    QSet<QString> existentes;
    if (conPrecio->RecordCount() > 0)
        for (conPrecio->MoveFirst(); !conPrecio->isEOF(); conPrecio->MoveNext())
            existentes.insert((*conPrecio)[0].Value().toText().toUpper());

    // Prices go in batches: one statement per product made a large catalogue slow. A batch the
    // server refuses is written again product by product, each failure asked.
    struct Cambio {
        QString codigo, precio;
    };
    QList<Cambio> actualizar, insertar;
    QSet<QString> porInsertar;  // the codes of `insertar`, upper-cased
    // Builds the statement for a single product, for use when its batch was refused. An insert
    // from the import panel sets BackUP to 0; one from the price-list panel leaves that column
    // out.
    auto uno = [&](const Cambio& c, bool existe) {
        return existe ? QStringLiteral("UPDATE preciob SET BackUP = ") + columna + QStringLiteral(", ") + columna + QStringLiteral(" = ") +
                            c.precio + QStringLiteral(" WHERE CodProducto = ") + ado::sqlLiteral(c.codigo)
                      : QStringLiteral("INSERT INTO preciob (CodProducto, ") + columna + (listas ? QString() : QStringLiteral(", BackUP")) +
                            QStringLiteral(") VALUES (") + ado::sqlLiteral(c.codigo) + QStringLiteral(", ") + c.precio +
                            (listas ? QString() : QStringLiteral(", 0")) + u')';
    };
    // Writes one queue and empties it; false means the user chose to stop after a failure. An
    // empty queue returns at once, since IN () or VALUES without rows would not be valid SQL.
    auto escribir = [&](QList<Cambio>& cambios, bool existen) {
        if (cambios.isEmpty()) return true;
        QString sql;
        if (existen) {
            // One table only: the backup takes the old price before the price changes.
            QString casos, codigos;
            for (const Cambio& c : cambios) {
                const QString lit = ado::sqlLiteral(c.codigo);
                casos += QStringLiteral(" WHEN ") + lit + QStringLiteral(" THEN ") + c.precio;
                codigos += (codigos.isEmpty() ? QString() : QStringLiteral(", ")) + lit;
            }
            // The IN list has to match the CASE branches: a row updated without a WHEN of its own
            // would get NULL as its price. Two products give CASE CodProducto WHEN 'A' THEN 10
            // WHEN 'B' THEN 12 END WHERE CodProducto IN ('A', 'B').
            sql = QStringLiteral("UPDATE preciob SET BackUP = ") + columna + QStringLiteral(", ") + columna +
                  QStringLiteral(" = CASE CodProducto") + casos + QStringLiteral(" END WHERE CodProducto IN (") + codigos + u')';
        } else {
            QStringList filas;
            for (const Cambio& c : cambios)
                filas << u'(' + ado::sqlLiteral(c.codigo) + QStringLiteral(", ") + c.precio + (listas ? QString() : QStringLiteral(", 0")) + u')';
            sql = QStringLiteral("INSERT INTO preciob (CodProducto, ") + columna + (listas ? QString() : QStringLiteral(", BackUP")) +
                  QStringLiteral(") VALUES ") + filas.join(QStringLiteral(", "));
        }
        // The queue is emptied before the statement runs, so a later call cannot write the same
        // rows again; lote keeps them for the retry one by one. porInsertar mirrors insertar and
        // must be cleared with it.
        const QList<Cambio> lote = std::exchange(cambios, {});
        if (!existen) porInsertar.clear();
        if (ed->ExecuteSQL(sql)) return true;
        for (const Cambio& c : lote) {
            if (ed->ExecuteSQL(uno(c, existen))) continue;
            if (Ask::msgBox(QStringLiteral("Ocurrio un error Actualizando Precio de Venta para el Articulo <<") + c.codigo +
                                QStringLiteral(" >>\r\n") + QString::fromUtf8("¿Desea continuar?"),
                            vbYesNo) != vbYes)
                return false;
        }
        return true;
    };
    constexpr int kLote = 500;
    const long long total = copia->RecordCount();
    long long n = 0;
    for (copia->MoveFirst(); !copia->isEOF(); copia->MoveNext()) {
        // Counted before any skip, so the status shows the position among all rows, not the number
        // of prices changed.
        ++n;
        if (listas) QCoreApplication::processEvents();
        const QString codigo = (*copia)[QStringLiteral("codproducto")].Value().toText();
        const Variant vb = (*copia)[columnaBase].Value();
        // A missing base value counts as zero. The price-list panel passes over such a product and
        // leaves its price alone; the import panel goes on with it.
        const Currency valorBase = vb.isNull() || vb.isEmpty() ? Currency() : vb.cCur();
        if (listas && valorBase <= Currency()) {
            GeneralPRG::AvisoEstado(QStringLiteral("Ignorando cambios para el Codigo: ") + codigo +
                                    QStringLiteral(" Porque las Lista Base tiene Precio Cero"));
            continue;
        }
        const Currency precio = GeneralBD::Redondear(Precio(valorBase, pct, sobreVenta));
        if (listas)
            GeneralPRG::AvisoEstado(QStringLiteral("Actualizando Reg %1 de %2 - PrecioVenta0").arg(n).arg(total) + textoLista +
                                    QStringLiteral(" Codigo producto: ") + codigo);
        if (listas && precio <= Currency()) continue;
        // A code met twice is inserted once and then updated, as one statement per product did.
        const QString clave = codigo.toUpper();
        if (existentes.contains(clave)) {
            // An UPDATE for a row still waiting in insertar would change nothing, so the pending
            // inserts are written first. This also keeps a code from sitting in both queues at
            // once.
            if (porInsertar.contains(clave) && !escribir(insertar, false)) return;
            actualizar << Cambio{codigo, precio.toString()};
        } else {
            insertar << Cambio{codigo, precio.toString()};
            porInsertar.insert(clave);
            // Marked as existing before the row is written, so that a second meeting takes the
            // update branch and does not insert a duplicate.
            existentes.insert(clave);
        }
        // With 1200 new products, two batches of 500 go out here and the last 200 after the loop.
        if ((actualizar.size() >= kLote && !escribir(actualizar, true)) || (insertar.size() >= kLote && !escribir(insertar, false))) return;
    }
    // Writes what stayed below the batch size. The two queues share no code, so neither depends on
    // the other being written first.
    if (!escribir(actualizar, true) || !escribir(insertar, false)) return;
    host_.Refrescar();
    if (!listas) GeneralPRG::AvisoEstado(QStringLiteral("Proceso terminado"));
}

// The list typed is appended to the column name as it stands: "03" gives PrecioVenta03, so the
// leading zero matters.
void ListaPrecios::ChameleonBtn5_Click() {
    const QString lista = Ask::inputBox(QStringLiteral("Digite Codigo de Lista"), QStringLiteral("Lista de Precios"), QStringLiteral("01"));
    const QString cabecera = QStringLiteral("DefCmp = IndexC ¬ NomCampo ¬ Titulo ¬ AnchoTit ¬ AnchoCmp ¬ Alto ¬ Alin ¬ Estilo ¬ "
                                            "Formato ¬ Campo ¬ Tipo ¬ Origen");
    // Each row fills the twelve positions named in cabecera, in that order. The blank between two
    // separators holds the place of Campo; without it Texto and Index would move one position to
    // the left.
    const QStringList filas = {
        QStringLiteral("Cmp0 = 0 ¬ CodProducto ¬ Codigo ¬ 2000 ¬ 1300 ¬ 0 ¬ 0 ¬ NORMAL ¬ UCASE ¬ ¬ Texto ¬ Index"),
        QStringLiteral("Cmp1 = 1 ¬ Marca ¬ Marca ¬ 2000 ¬ 1300 ¬ 0 ¬ 0 ¬ NORMAL ¬ UCASE ¬ ¬ Texto ¬ Index"),
        QStringLiteral("Cmp2 = 2 ¬ Referencia ¬ Referencia ¬ 2000 ¬ 1300 ¬ 0 ¬ 0 ¬ NORMAL ¬ UCASE ¬ ¬ Texto ¬ Index"),
        QStringLiteral("Cmp3 = 3 ¬ NomProd ¬ Nombre ¬ 2000 ¬ 4000 ¬ 0 ¬ 0 ¬ NORMAL ¬ UCASE ¬ ¬ Texto ¬ Index"),
        QStringLiteral("Cmp4 = 8 ¬ PrecioVenta") + lista + QStringLiteral(" ¬ PrecioVenta ¬ 2000 ¬ 1300 ¬ 0 ¬ 1 ¬ NORMAL ¬ Currency ¬ ¬ Numero ¬ Index"),
    };
    ado::RecordsetPtr datos = host_.ConjuntoDatos();
    if (!datos || datos->RecordCount() <= 0) return;
    ExportarHTML(datos, QStringLiteral("CodProducto"), QStringLiteral("-1"), cabecera + QStringLiteral("\r\n") + filas.join(QStringLiteral("\r\n")));
}

void ListaPrecios::ExportarHTML(ado::RecordsetPtr rs, const QString& campoLlave, const QString& sufijoFoto, const QString& definiciones) {
    // Calling an empty std::function throws, so this test has to come before the call.
    if (!Exportador()) {
        Ask::msgBox(QStringLiteral("La exportacion a HTML no esta disponible en este equipo"), vbInformation,
                    GeneralPRG::TituloPrograma());
        return;
    }
    Exportador()(std::move(rs), campoLlave, sufijoFoto, definiciones);
}

}  // namespace telvar::tools
