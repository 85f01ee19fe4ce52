/*
 * Looks after basepedidos, the working table for import orders, and what is made from it. The
 * refresh adds missing products and copies units, cost, freight and supplier from each imported
 * purchase; the order button then groups the products by that supplier and writes a PP document
 * for the one chosen. A product whose supplier was never filled in cannot reach an order, so the
 * refresh comes first. The other two buttons show a product's sales history and export the
 * consolidated order. The buttons reach the connection and the screen through host_.
 */
#include "PedidosImportacion.h"

#include "Ask.h"
#include "DlgPersonal.h"
#include "GeneralBDDatos.h"
#include "ListaPrecios.h"
#include "RegionalSettings.h"
#include "SesionPrg.h"
#include "SqlHerramientas.h"
#include "TsrADO.h"
#include "TsrFuente.h"
#include "TsrParametros.h"

namespace telvar::tools {

namespace {

// The purchase lines that reach a container, for one purchase loaded into @IdDoc. A line
// without units per package carries no freight share: its division would fail the refresh of
// the whole purchase.
QString SentenciaRefresco(bool entradaBodega) {
    // The two kinds of purchase find their container by different roads. For a warehouse entry the
    // lines are the document's own, and the container is on the exit whose DocumentoOrigen is that
    // document. Otherwise the lines belong to the entry documents that originated in the purchase,
    // and each of those carries its own container.
    const QString lineas =
        entradaBodega
            ? QStringLiteral("  SELECT e.CodProducto, e.UndEmp, e.CostoUS, e.M1, e.M2, e.M3, c.VrCmCub FROM itemsentradas e") + kCrLf +
                  QStringLiteral("  JOIN documentossalida ds ON ds.DocumentoOrigen = e.DocRelacionado") + kCrLf +
                  QStringLiteral("  JOIN contenedores c ON c.Salida = ds.Contenedor") + kCrLf +
                  QStringLiteral("  WHERE e.DocRelacionado = @IdDoc ORDER BY e.Orden")
            : QStringLiteral("  SELECT e.CodProducto, e.UndEmp, e.CostoUS, e.M1, e.M2, e.M3, c.VrCmCub, em.Contenedor, ") +
                  QStringLiteral("@Proveedor AS Proveedor FROM itemsentradas e") + kCrLf +
                  QStringLiteral("  JOIN documentosentrada em ON em.IdDocEnt = e.DocRelacionado") + kCrLf +
                  QStringLiteral("  JOIN documentosentrada im ON em.DocumentoOrigen = im.IdDocEnt") + kCrLf +
                  QStringLiteral("  JOIN contenedores c ON c.Salida = em.Contenedor") + kCrLf +
                  QStringLiteral("  WHERE im.IdDocEnt = @IdDoc ORDER BY e.Orden");
    // Freight per unit is the package volume divided by its units, times the container's value per
    // cubic measure: 50 x 40 x 30 = 60000, over 12 units is 5000, times 0.002 gives 10. @Fecha and
    // @Proveedor are variables of the server session, so they must be loaded on this same
    // connection just before.
    return QStringLiteral("UPDATE basepedidos m JOIN (") + kCrLf + lineas + kCrLf + QStringLiteral(") i") + kCrLf +
           QStringLiteral("SET m.UndEmp = i.UndEmp, m.CostoUC = i.CostoUS, ") +
           QStringLiteral("m.GastoUC = IF(i.UndEmp = 0, 0, (i.M1 * i.M2 * i.M3) / i.UndEmp * i.VrCmCub), ") +
           QStringLiteral("m.FechaUC = @Fecha, m.ProveedorUC = @Proveedor") + kCrLf + QStringLiteral("WHERE m.CodProducto = i.CodProducto");
}

// Shared by the supplier list and the order lines, so both see the same products. The inner joins
// drop rows whose supplier is empty or unknown.
const QString kDesdeBase = QStringLiteral("FROM basepedidos b JOIN terceros t ON b.ProveedorUC = t.IdTercero ") +
                           QStringLiteral("JOIN productos p ON p.IdProd = b.CodProducto");

}  // namespace

void PedidosImportacion::cmdActualizarPI_Click() {
    dbaccess::TsrADO* ed = host_.EntornoDatos();
    if (!ed) return;
    // The date order matters: each purchase overwrites what earlier ones left in basepedidos, so
    // the values of the latest remain.
    ado::RecordsetPtr compras = ed->OpenRS(
        QStringLiteral("SELECT TipoDocumento, IdDocEnt AS IdDoc, Fecha FROM documentosentrada WHERE TipoDocumento IN ('IM','EB') ") +
        QStringLiteral("ORDER BY Fecha, Orden"));
    if (!compras) {
        Ask::msgBox(QStringLiteral("Ocurrio un error accediedo a la tabla << documentosentrada >>"));
        return;
    }
    if (compras->RecordCount() <= 0) {
        Ask::msgBox(QStringLiteral("No hay Compras Importadas"));
        return;
    }
    // Must come before the refresh, which only updates rows that exist. The LEFT JOIN with IS NULL
    // picks products not yet in the table, so running it again adds no duplicates and leaves
    // existing rows alone. New rows start with the cost and expense held in productos and with no
    // supplier.
    if (!ed->ExecuteSQL(
            QStringLiteral("INSERT INTO basepedidos (CodProducto, Sugerido, PedidoTmp, UndEmp, CostoUC, GastoUC, FechaUC, ProveedorUC, Estado)") +
            kCrLf + QStringLiteral("SELECT p.IdProd, 0, 0, IFNULL(p.UndEmpaque, 0), p.CostoIMP, p.Gasto, NULL, '', 'NORMAL'") + kCrLf +
            QStringLiteral("FROM productos p JOIN categorias c ON p.Categoria = c.IdCategoria ") +
            QStringLiteral("LEFT JOIN basepedidos b ON p.IdProd = b.CodProducto") + kCrLf +
            QStringLiteral("WHERE p.Activo AND NOT p.Remate AND c.ManejaExistencias AND b.CodProducto IS NULL")))
        return;
    // Both statements are built once because they name no purchase: they read it from @IdDoc,
    // which changes on each turn of the loop.
    const QString refrescoEB = SentenciaRefresco(true), refrescoIM = SentenciaRefresco(false);
    for (compras->MoveFirst(); !compras->isEOF(); compras->MoveNext()) {
        const QString id = (*compras)[QStringLiteral("IdDoc")].Value().toText();
        // Each purchase stands alone: one that fails leaves the others refreshed.
        if (!ed->ExecuteSQL(QStringLiteral("SELECT IdDocEnt, Fecha, IF(TipoDocumento = 'EB', Tercero2, CodTercero) ") +
                            QStringLiteral("INTO @IdDoc, @Fecha, @Proveedor FROM documentosentrada WHERE IdDocEnt = ") + LiteralSql(id)))
            continue;
        // Picks the statement that fits the purchase. Case is ignored because the server's own
        // comparison may also have accepted "eb". The supplier loaded above likewise depends on
        // the type: Tercero2 for EB, CodTercero for IM.
        const bool eb = (*compras)[QStringLiteral("TipoDocumento")].Value().toText().compare(QStringLiteral("EB"), Qt::CaseInsensitive) == 0;
        ed->ExecuteSQL(eb ? refrescoEB : refrescoIM);
    }
    Ask::msgBox(QStringLiteral("Proceso terminado"));
}

void PedidosImportacion::cmdGenerarPP_Click() {
    dbaccess::TsrADO* ed = host_.EntornoDatos();
    if (!ed) return;
    const SesionPrg& s = Sesion();
    // One row per supplier with the number of products waiting. Only imported products with a
    // quantity in PedidoTmp count, the same condition the order lines use below.
    const QString proveedores = QStringLiteral("SELECT b.ProveedorUC, t.Nombre, COUNT(b.CodProducto) AS Items ") + kDesdeBase + kCrLf +
                                QStringLiteral("WHERE p.Origen = 'IMP' AND b.PedidoTmp > 0 GROUP BY b.ProveedorUC ORDER BY t.Nombre");
    if (s.modoDepuracion) DlgPersonal::MostrarTexto(proveedores);
    ado::RecordsetPtr lista = ed->OpenRS(proveedores);
    // A failed query and an empty list both end here without a message.
    if (!lista || lista->RecordCount() <= 0) return;
    Variant elegido;
    QString descripcion, registro;
    long long filas = 0;
    // The user picks from the recordset already open in lista. Cancelling, or a choice without a
    // key, ends the click before anything is written.
    if (!GeneralBD::BuscarEnLista(QStringLiteral("1000; 6000; 1800"), QString(), 1, elegido, QString(), descripcion, registro, filas,
                                  QStringLiteral("BOUND"), QString(), QString(), nullptr, lista) ||
        elegido.isNull() || elegido.toText().isEmpty())
        return;
    const QString proveedor = elegido.toText();
    // The cost is CostoEC when it has a value and CostoUC otherwise: 0 and 4.5 give 4.5, while 5
    // and 4.5 give 5. The lines are read before the transaction, so the resets made later do not
    // affect this list.
    ado::RecordsetPtr lineas = ed->OpenRS(
        QStringLiteral("SELECT b.CodProducto, b.Sugerido, b.PedidoTmp, b.UndEmp, ") +
        QStringLiteral("IF(b.CostoEC IS NULL OR b.CostoEC = 0, b.CostoUC, b.CostoEC) AS Costo ") + kDesdeBase + kCrLf +
        QStringLiteral("WHERE p.Origen = 'IMP' AND b.PedidoTmp > 0 AND b.ProveedorUC = ") + LiteralSql(proveedor) + kCrLf +
        QStringLiteral("ORDER BY b.Orden, p.NomProd, p.Marca, p.Referencia"));
    if (!lineas) {
        Ask::msgBox(QStringLiteral("No se pudo consultar el Pedido Temporal"));
        return;
    }
    if (lineas->RecordCount() <= 0) return;

    // The transaction starts only when there are lines to write, so the returns above have nothing
    // to undo.
    if (!ed->BEGIN()) {
        Ask::msgBox(QStringLiteral("No se pudo iniciar una transaccion, el pedido no se genero"));
        return;
    }
    // Header, lines and resets of the base stand or fall together.
    auto cancelar = [&](const QString& mensaje) {
        // The rollback goes before the box, which waits for the user: with the transaction still
        // open, its locks would be held until he answered.
        ed->ROLLBACK();
        Ask::msgBox(mensaje);
    };
    auto errorConexion = [&] { return QString::number(ed->LastErrorNumber()) + QStringLiteral(": ") + ed->LastErrorDesc(); };
    QString id;
    // From here on, every early return must roll back first. An empty key counts as a failure even
    // if the call reports success.
    if (!ed->NuevoDoc(proveedor, id, QStringLiteral("documentosentrada"), s.prefijo) || id.isEmpty()) {
        // The error text is taken before the rollback, which may replace the connection's last
        // error.
        const QString error = errorConexion();
        ed->ROLLBACK();
        Ask::msgBox(error);
        return;
    }
    const int orden = ed->TablaConsec(QStringLiteral("documentosentrada"));
    // The source needs its connection and document type before ConfigConsec, and the numbering set
    // up before NuevoComprobante asks for the next PP number of this branch and cash desk.
    dbaccess::TsrFuente fuente;
    fuente.ED = ed;
    fuente.setID(QStringLiteral("PP"));
    QString mensaje;
    fuente.ConfigConsec(s.caja, s.sucursal, &mensaje);
    // Cleared so that a text left by the configuration is not mixed with that of the numbering.
    mensaje.clear();
    const QString numero = ed->NuevoComprobante(fuente, s.sucursal, s.caja, &mensaje);
    // Failure comes back as an empty text or as the word "Error" in the place of a number; either
    // one would otherwise be stored as the order's number.
    if (numero.isEmpty() || numero.compare(QStringLiteral("Error"), Qt::CaseInsensitive) == 0) {
        cancelar(QString::fromUtf8("Ocurrió un Error generando NuevoComprobante"));
        return;
    }
    // The header carries the session's date, not the computer's, and the workstation is always 1.
    const QString encabezado =
        QStringLiteral("INSERT INTO documentosentrada (IdDocEnt, TipoDocumento, NumeroDoc, Fecha, Puesto, CodTercero, Orden, Estado)") +
        kCrLf + QStringLiteral("VALUES (") + LiteralSql(id) + QStringLiteral(", 'PP', ") + LiteralSql(numero) + QStringLiteral(", ") +
        FechaSqlLiteral(FechaSesion()) + QStringLiteral(", 1, ") + LiteralSql(proveedor) + QStringLiteral(", ") +
        QString::number(orden) + QStringLiteral(", 'PEDIDO')");
    if (!ed->ExecuteSQL(encabezado)) {
        cancelar(QStringLiteral("No se pudo generar el documento de Pedido"));
        return;
    }
    for (lineas->MoveFirst(); !lineas->isEOF(); lineas->MoveNext()) {
        // Each line takes its own number from the table's counter; the number serves both as its
        // order and as part of its key.
        const int n = ed->TablaConsec(QStringLiteral("itemsentradas"));
        // A line numbered 0 would take the key of a line that failed before it.
        if (n <= 0) {
            const QString error = ed->LastErrorNumber() > 0
                                      ? errorConexion()
                                      : QStringLiteral("No se pudo numerar un Item del pedido, el proceso ha sido cancelado");
            ed->ROLLBACK();
            Ask::msgBox(error);
            return;
        }
        auto valor = [&](const char* c) { return (*lineas)[QString::fromLatin1(c)].Value(); };
        const QString producto = valor("CodProducto").toText();
        // The line's key joins the document's key and the number: "A1" and 57 give "A1-57".
        // PedidoTmp becomes CantCajas, and the cost chosen by the query becomes CostoUS.
        const QString linea =
            QStringLiteral("INSERT INTO itemsentradas (DocRelacionado, CodProducto, Sugerido, CantCajas, UndEmp, CostoUS, IdEntrada, Orden)") +
            kCrLf + QStringLiteral("VALUES (") + LiteralSql(id) + QStringLiteral(", ") + LiteralSql(producto) + QStringLiteral(", ") +
            NumeroSql(valor("Sugerido")) + QStringLiteral(", ") + NumeroSql(valor("PedidoTmp")) + QStringLiteral(", ") +
            NumeroSql(valor("UndEmp")) + QStringLiteral(", ") + NumeroSql(valor("Costo")) + QStringLiteral(", ") +
            LiteralSql(id + QStringLiteral("-") + QString::number(n)) + QStringLiteral(", ") + QString::number(n) + QStringLiteral(")");
        if (!ed->ExecuteSQL(linea)) {
            cancelar(QStringLiteral("No se pudo insertar un Item en el pedido, el proceso ha sido cancelado"));
            return;
        }
        // With PedidoTmp back at 0 the product no longer meets the condition of the two queries
        // above, so a second click does not order it again.
        ed->ExecuteSQL(QStringLiteral("UPDATE basepedidos SET Sugerido = 0, PedidoTmp = 0, Orden = 0, Estado = 'PEDIDO' WHERE CodProducto = ") +
                       LiteralSql(producto));
    }
    if (!ed->COMMIT()) {
        // A failed commit may already have ended the transaction, so it is rolled back only if
        // still open.
        if (ed->TransaccionIniciada()) ed->ROLLBACK();
        return;
    }
    // Refreshed after the commit, so that the window reads the quantities already reset.
    host_.Refrescar();
    Ask::msgBox(QString::fromUtf8("El pedido se Generó Correctamente"));
}

void PedidosImportacion::ChameleonBtn4_Click() {
    dbaccess::TsrADO* ed = host_.EntornoDatos();
    if (!ed) return;
    // The product comes from the grid's CodProducto column when the host offers one, and otherwise
    // from the key of the record shown.
    const std::optional<Variant> enRejilla = host_.CampoRejilla(QStringLiteral("CodProducto"));
    const QString producto = (enRejilla ? *enRejilla : host_.IdRS()).toText();
    if (producto.isEmpty()) return;
    // The statistics rows of each product are joined into one period before averaging. Ten units
    // between day 1 and day 6 give 5 days and an average of 2. When the first and last sale fall
    // on the same day the difference is 0, and the IF gives 0 in place of a division by zero.
    ado::RecordsetPtr rs = ed->OpenRS(
        QStringLiteral("SELECT CodProducto, p.NomProd, p.Marca, p.Referencia, PrimeraVenta, UltimaVenta, TotalUnds, TotalDias, ") + kCrLf +
        QStringLiteral("  IF(TotalDias = 0, 0, TotalUnds / TotalDias) AS PromedioDiario") + kCrLf +
        QStringLiteral("FROM (SELECT CodProducto, MIN(PrimeraVenta) AS PrimeraVenta, MAX(UltimaVenta) AS UltimaVenta, ") + kCrLf +
        QStringLiteral("  SUM(TotalUnds) AS TotalUnds, TO_DAYS(MAX(UltimaVenta)) - TO_DAYS(MIN(PrimeraVenta)) AS TotalDias") + kCrLf +
        QStringLiteral("  FROM estadisticas_inv GROUP BY CodProducto) e") + kCrLf +
        QStringLiteral("JOIN productos p ON e.CodProducto = p.IdProd") + kCrLf + QStringLiteral("WHERE p.IdProd = ") + LiteralSql(producto));
    if (!rs) {
        Ask::msgBox(QStringLiteral("Ocurrio un error inesperado"));
        return;
    }
    // A product without rows in estadisticas_inv disappears in the join, so no rows means no
    // history and not an error.
    if (rs->RecordCount() <= 0) {
        Ask::msgBox(QStringLiteral("No hay historial de ventas de este Articulo, o falta Actualizar "));
        return;
    }
    rs->MoveFirst();
    // The regional short date pattern in capitals: dd/MM/yyyy becomes DD/MM/YYYY.
    const QString fecha = RegionalSettings::current().shortDateFormat.toUpper();
    // Each name serves both as the dialog's parameter and as the column read from the query, so it
    // must match a column there. The order of this table is the order in which the parameters are
    // added.
    const struct {
        const char* nombre;
        const char* tipo;
        QString formato;
    } columnas[] = {
        {"CodProducto", "TEXTO", QString()},        {"NomProd", "TEXTO", QString()},
        {"Marca", "TEXTO", QString()},              {"Referencia", "TEXTO", QString()},
        {"PrimeraVenta", "FECHA", fecha},           {"UltimaVenta", "FECHA", fecha},
        {"TotalUnds", "NUMERO", QStringLiteral("##,###")}, {"TotalDias", "NUMERO", QStringLiteral("##,###")},
        {"PromedioDiario", "NUMERO", QStringLiteral("Standard")},
    };
    TsrParametros p;
    for (const auto& c : columnas) {
        const QString nombre = QString::fromLatin1(c.nombre);
        p.Add(nombre, QString::fromLatin1(c.tipo), c.formato, Variant(), QString(), (*rs)[nombre].Value(), true);
    }
    // The dialog is only for reading: every parameter was added locked, so its answer is not used.
    host_.PedirParametros(p);
}

void PedidosImportacion::ChameleonBtn3_Click() {
    if (dbaccess::TsrADO* ed = host_.EntornoDatos()) ExportarPedidoConsolidado(*ed);
}

void PedidosImportacion::ExportarPedidoConsolidado(dbaccess::TsrADO& ed) {
    // Grouping by packing unit as well as product keeps quantities apart that cannot be added as
    // packages: a product ordered in packs of 6 and of 12 gives two lines.
    ado::RecordsetPtr rs = ed.OpenRS(QStringLiteral("SELECT Referencia, Descripcion, SUM(Cant) AS Cant, UndEmp FROM v_pedidos_consolidados ") +
                                     QStringLiteral("GROUP BY CodProducto, UndEmp"));
    // Only a failed query stops here; a result without rows still goes on to the export.
    if (!rs) return;
    ListaPrecios::ExportarHTML(rs, QString(), QString(), QString());
}

}  // namespace telvar::tools
