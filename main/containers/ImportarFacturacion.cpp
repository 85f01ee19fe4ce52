#include "ImportarFacturacion.h"

#include "Ask.h"
#include "Connection.h"
#include "DlgPersonal.h"
#include "FinLinea.h"
#include "GeneralBDDatos.h"
#include "GeneralPRG.h"
#include "LibroCosteo.h"
#include "SqlLexer.h"
#include "SqlText.h"
#include "TransactionGuard.h"
#include "TraductorErrores.h"
#include "TsrADO.h"
#include "UnansweredQuestion.h"
#include "VbError.h"
#include "cCampo.h"
#include "cSeccion.h"
#include "frmFacturacionEsp.h"

namespace telvar::containers {

namespace {

// A number cell in SQL form; a cell holding text that is no number ends the import.
QString NumeroImportado(const Variant& celda) {
    const QString n = LibroCosteo::NumeroCelda(celda);
    if (n.isEmpty()) throw VbError(13, QStringLiteral("Type mismatch"));
    return n;
}

// An amount cell: a number kept to four decimals.
QString MontoImportado(const Variant& celda) { return Currency::fromDecimal(*Decimal::parse(NumeroImportado(celda))).toDecimal().toString(); }

QString LiteralImportado(const QString& t) { return ado::sqlLiteral(t); }

// The work of one sheet row: committed when it is done, undone when it is left.
class FilaImportada {
public:
    explicit FilaImportada(dbaccess::TsrADO& ed) : guarda_(ed.CN()) {}
    void Confirmar() { guarda_.commit(); }
    void Deshacer() {
        if (guarda_.active()) guarda_.rollback();
    }

private:
    ado::TransactionGuard guarda_;
};

// The third-party fields: name (also the sheet header), table, column, type, origin, default.
struct CampoTerceroImportado {
    const char* nombre;
    const char* tabla;
    const char* columna;
    const char* tipo;
    const char* origen;
    const char* pred;
};
constexpr CampoTerceroImportado kTerceros[] = {
    {"CodigoContrib", "terceros", "CodigoContrib", "Texto", "Index", "NULL"},
    {"IdTercero", "terceros", "IdTercero", "Texto", "Llave", ""},
    {"Nombre", "terceros", "Nombre", "Texto", "Index", ""},
    {"Apellido", "terceros", "Apellido", "Texto", "Index", ""},
    {"CodMunicipio", "terceros", "CodMunicipio", "Texto", "Index", ""},
    {"Zona", "clientes", "Zona", "Texto", "Index", "NULL"},
    {"Direccion", "terceros", "Direccion", "Texto", "Index", ""},
    {"Barrio", "terceros", "Barrio", "Texto", "Index", ""},
    {"Telefono", "terceros", "Telefono", "Texto", "Index", ""},
    {"Email", "terceros", "Email", "Texto", "Index", ""},
    {"FechaIngreso", "terceros", "FechaIngreso", "Fecha", "Index", ""},
    {"Vendedor", "clientes", "Vendedor", "Texto", "Index", "NULL"},
    {"ListaPrecios", "clientes", "TipoCliente", "Numero", "Index", "1"},
    {"TipoTercero", "terceros", "TipoTercero", "Numero", "Index", "1"},
    {"IdCliente", "clientes", "IdCliente", "Texto", "Llave", ""},
};

}  // namespace

ColeccionClaves MapaColumnas(const xl::Worksheet& hoja, const xl::RangoHoja& rango) {
    ColeccionClaves mapa;
    for (int c = rango.ColIni; c <= rango.ColFin; ++c) {
        const QString titulo = hoja.cells(rango.FilaIni, c).value().toText();
        if (!titulo.isEmpty()) AdicionarClave(mapa, Variant(c), titulo, true);
    }
    return mapa;
}

bool ImportarFacturacion::Importar(xl::Workbook& libro) {
    xl::Worksheet hoja;
    if (!xl::m_Excel::ExisteHoja(libro, QStringLiteral("Resumen"), hoja)) {
        Ask::msgBox(QStringLiteral("No se encontro la Hoja Resumen, Es necesario << Preparar datos >> antes de Importar"));
        return false;
    }
    Salida = hoja.cells(1, 2).value().toText().trimmed();
    Tasa = *Decimal::parse(MontoImportado(hoja.cells(2, 2).value()));
    const bool sinTasa = Tasa == Decimal();
    if (Salida.isEmpty()) Ask::msgBox(QStringLiteral("Debe especificar la << SALIDA  >> En la Hoja Resumen"));
    if (sinTasa) Ask::msgBox(QStringLiteral("Debe especificar la << TasaDeCambio  >> En la Hoja Resumen"));
    if (Salida.isEmpty() || sinTasa) return false;

    // A first import into a database without the staging table creates it and starts again.
    for (bool creada = false;;) {
        if (xl::m_Excel::ExisteHoja(libro, QStringLiteral("SubPartidas"), hoja) && !SubPartidas(hoja)) return false;
        if (xl::m_Excel::ExisteHoja(libro, QStringLiteral("terceros"), hoja) && !Terceros(hoja)) return false;
        if (!xl::m_Excel::ExisteHoja(libro, QStringLiteral("Costeo"), hoja)) {
            Ask::msgBox(QStringLiteral("No existe una Hoja llamada << Costeo >>"));
            return false;
        }
        Filas = ed_.OpenRS(QStringLiteral("SELECT * FROM productos_facturacion WHERE Salida = ") + LiteralImportado(Salida));
        if (Filas) break;
        ed_.CargarListaTablas();
        if (ed_.ExisteTabla(QStringLiteral("productos_facturacion"))) {
            Ask::msgBox(QStringLiteral("Errot accediendo a la Tabla << productos_facturacion >>"));
            return false;
        }
        if (creada || !frmFacturacionEsp::ScriptActualizacion()) {
            Ask::msgBox(QStringLiteral("Errot creando la Tabla << productos_facturacion >>"));
            return false;
        }
        creada = true;
    }

    bool recostear = false;
    if (Filas->RecordCount() > 0) {
        const int r = DlgPersonal::MensajePersonal(QStringLiteral("Ya hay datos"),
                                                   QStringLiteral("Parece que ya importó los datos de esta Salida.") + kCrLf +
                                                       QStringLiteral("¿Qué desea hacer?"),
                                                   QStringLiteral("Reprocesar; Eliminar; Cancelar"), 1, 1);
        if (r == 2) return true;
        if (r == 1) {
            if (Ask::msgBox(QStringLiteral("Está seguro que desea eliminar los datos de la SALIDA <<") + Salida + QStringLiteral(">> "),
                            vbYesNo, QStringLiteral("ADVERTENCIA...")) != vbYes)
                return true;
            if (!ed_.ExecuteSQL(QStringLiteral("DELETE FROM productos_facturacion WHERE Salida = ") + LiteralImportado(Salida))) return true;
        }
        recostear = true;
    }
    if (!Costeo(hoja)) return false;

    QString fin = QStringLiteral("Proceso terminado");
    if (recostear) fin = Recostear() ? QStringLiteral("Proceso terminado!!!") : QStringLiteral("Proceso terminado, con errores");
    if (!Rechazadas.isEmpty()) fin += kCrLf + kCrLf + QStringLiteral("No se importaron estas filas:") + kCrLf + Rechazadas.join(kCrLf);
    Ask::msgBox(fin);
    // The grid shows the rows as the import left them.
    if (auto otra = ed_.OpenRS(QStringLiteral("SELECT * FROM productos_facturacion WHERE Salida = ") + LiteralImportado(Salida) +
                               QStringLiteral(" ORDER BY IdItem")))
        Filas = otra;
    return true;
}

bool ImportarFacturacion::SubPartidas(const xl::Worksheet& hoja) {
    xl::RangoHoja r;
    if (!xl::m_Excel::RangoUsado(hoja, r)) return true;
    const ColeccionClaves mapa = MapaColumnas(hoja, r);
    const auto celda = [&](int fila, const char* titulo) { return hoja.cells(fila, IndexCol(mapa, QString::fromLatin1(titulo))).value(); };
    for (int fila = 2; fila <= r.FilaFin; ++fila) {
        const QString codigo = celda(fila, "CODIGO").toText().trimmed();
        if (codigo.isEmpty()) continue;
        const QString grupo = celda(fila, "GRUPO").toText().trimmed();
        const QString arancel = NumeroImportado(celda(fila, "ARANCEL"));
        const QString iva = NumeroImportado(celda(fila, "IVA"));
        auto rs = ed_.OpenRS(QStringLiteral("SELECT Codigo FROM subpartidas WHERE Codigo = ") + LiteralImportado(codigo));
        if (!rs) {
            Ask::msgBox(QStringLiteral("Ocurrió un error mientras intentaba acceder a la tabla [subpartidas]"));
            return false;
        }
        const QString sql = rs->isEOF() ? QStringLiteral("INSERT INTO subpartidas (Codigo, Grupo, Arancel, Iva) VALUES (") + LiteralImportado(codigo) +
                                              QStringLiteral(", ") + LiteralImportado(grupo) + QStringLiteral(", ") + arancel + QStringLiteral(", ") + iva +
                                              u')'
                                        : QStringLiteral("UPDATE subpartidas SET Grupo = ") + LiteralImportado(grupo) + QStringLiteral(", Arancel = ") +
                                              arancel + QStringLiteral(", Iva = ") + iva + QStringLiteral(" WHERE Codigo = ") + LiteralImportado(codigo);
        if (ed_.ExecuteSQL(sql)) continue;
        Rechazadas << QStringLiteral("SubPartidas, fila ") + QString::number(fila) + QStringLiteral(": ") + ed_.LastErrorDesc();
        if (Ask::msgBox(QStringLiteral("No fué posible Crear/Actualizar la SubPatida << ") + codigo + QStringLiteral(" >>") + kCrLf +
                            QStringLiteral("¿Desea continuar importando datos?"),
                        vbYesNo, QStringLiteral("Eror en SubPartidas")) != vbYes)
            return false;
    }
    return true;
}

bool ImportarFacturacion::Terceros(const xl::Worksheet& hoja) {
    xl::RangoHoja r;
    if (!xl::m_Excel::RangoUsado(hoja, r)) return true;
    ColeccionClaves mapa = MapaColumnas(hoja, r);
    appdef::cSeccion sec;
    sec.CodForm = QStringLiteral("TMP0810");
    sec.SepLlave = QStringLiteral("'");
    sec.Campos().setIdForm(QStringLiteral("TMP0810"));
    const QString cabecera = QStringLiteral("IndexC ¬ NomCampo ¬ Tabla ¬ Campo ¬ Tipo ¬ Origen ¬ ValorPred");
    int indice = 0;
    for (const CampoTerceroImportado& c : kTerceros)
        sec.Campos().AddCampoRes(QString::number(indice++) + QStringLiteral(" ¬ ") + QString::fromLatin1(c.nombre) + QStringLiteral(" ¬ ") +
                                     QString::fromLatin1(c.tabla) + QStringLiteral(" ¬ ") + QString::fromLatin1(c.columna) +
                                     QStringLiteral(" ¬ ") + QString::fromLatin1(c.tipo) + QStringLiteral(" ¬ ") +
                                     QString::fromLatin1(c.origen) + QStringLiteral(" ¬ ") + QString::fromLatin1(c.pred),
                                 cabecera);
    for (int fila = r.FilaIni + 1; fila <= r.FilaFin; ++fila) {
        FilaImportada trabajo(ed_);
        bool leer = true;
        for (const char* tabla : {"terceros", "clientes"}) {
            const QString t = QString::fromLatin1(tabla);
            const QString llave = t == u"terceros" ? QStringLiteral("IdTercero") : QStringLiteral("IdCliente");
            const QString valor = hoja.cells(fila, IndexCol(mapa, llave)).value().toText().trimmed();
            auto rs = ed_.OpenRS(QStringLiteral("SELECT * FROM ") + t + QStringLiteral(" WHERE ") + llave + QStringLiteral(" = ") + LiteralImportado(valor));
            if (!rs) {
                GeneralPRG::AvisoEstado(QStringLiteral("No se puede comprobar si el Registro ya existe"));
                leer = false;
                break;
            }
            QString nombre = t;
            if (rs->RecordCount() == 0) {
                sec.NuevoRegistro(nombre);
            } else if (rs->RecordCount() == 1) {
                sec.EditarRegistro(nombre, rs);
            } else {
                GeneralPRG::AvisoEstado(QStringLiteral("IGNORANDO REGISTRO PORQUE NO TIENE UNA LLAVE UNICA"));
                if (auto tp = sec.Campos().Tbls()->Item(t)) tp->EsNuevo = tp->Editado = false;
            }
        }
        if (!leer) return false;
        for (int k = 1; k <= sec.Campos().Count(); ++k) {
            appdef::cCampoPtr d = sec.Campos().Item(k);
            short col = 0;
            if (!d || !ExisteClave(mapa, d->Nombre, col)) continue;
            const Variant celda = hoja.cells(fila, col).value();
            const QString tipo = d->Tipo().toUpper();
            if (tipo == u"FECHA") d->setValorActual(Variant::fromDate(celda.isEmpty() ? 0.0 : celda.cDate()));
            else if (tipo == u"NUMERO") d->setValorActual(Variant(NumeroImportado(celda)));
            else d->setValorActual(Variant(celda.toText()));
        }
        const auto script = sec.GenerarScript();
        bool escrita = true;
        for (int k = 1; script && k <= script->count(); ++k) {
            if (ed_.ExecuteSQL(script->item(k))) continue;
            escrita = false;
            const QString motivo = ed_.LastErrorDesc();
            // The row goes whole or not at all.
            trabajo.Deshacer();
            Rechazadas << QStringLiteral("terceros, fila ") + QString::number(fila) + QStringLiteral(": ") + motivo;
            if (Ask::msgBox(QStringLiteral("Ocurrio un error insertando la fila [") + QString::number(fila) + u']' + kCrLf + motivo + kCrLf + kCrLf +
                                QStringLiteral("¿Desea continuar con el resto del archivo?"),
                            vbYesNo) != vbYes)
                return false;
            break;
        }
        if (escrita) trabajo.Confirmar();
    }
    return true;
}

bool ImportarFacturacion::Costeo(const xl::Worksheet& hoja) {
    xl::RangoHoja r;
    if (!xl::m_Excel::RangoUsado(hoja, r)) return false;
    const ColeccionClaves mapa = MapaColumnas(hoja, r);
    short c = 0;
    for (const char* t : {"IDITEM", "CODIGO", "CATEGORIA", "UNDCOMERCIAL"})
        if (!ExisteClave(mapa, QString::fromLatin1(t), c)) {
            Ask::msgBox(QStringLiteral("Parece que este contenedor no ha sido vinculado.  No existe una columna << ") + QString::fromLatin1(t) +
                        QStringLiteral(" >>"));
            return false;
        }
    for (const char* t : {"POSICION", "UNIDAD", "CLIENTE", "REFERENCIA", "MARCAPROD", "DESCRIPCION", "COSTOBASE", "GASTO", "COSTOUS",
                          "PRECIOVENTA", "CANT", "IVA", "CODIGO_IVA"})
        if (!ExisteClave(mapa, QString::fromLatin1(t), c)) {
            Ask::msgBox(QStringLiteral("No existe una columna << ") + QString::fromLatin1(t) + QStringLiteral(" >>"));
            return false;
        }
    bool mayusculas = false;
    for (int k = r.ColIni; k <= r.ColFin; ++k)
        if (hoja.cells(r.FilaIni, k).value().toText() == u"IDITEM") mayusculas = true;
    if (!mayusculas) {
        Ask::msgBox(QStringLiteral("Parece que este archivo no ha sido vinculado, falta la columna << IdItem >> "));
        return false;
    }
    const auto col = [&](const char* t) { return IndexCol(mapa, QString::fromLatin1(t)); };
    const auto celda = [&](int fila, const char* t) { return hoja.cells(fila, col(t)).value(); };
    const auto texto = [&](int fila, const char* t) { return celda(fila, t).toText(); };

    for (int fila = 2; fila <= r.FilaFin; ++fila) {
        const QString desc = texto(fila, "DESCRIPCION").trimmed();
        if (desc.isEmpty()) continue;
        const QString marca = texto(fila, "MARCAPROD").trimmed();
        const QString ref = texto(fila, "REFERENCIA").trimmed();
        const QString codigo = texto(fila, "CODIGO");
        const QString item = texto(fila, "IDITEM");
        const QString posicion = texto(fila, "POSICION");
        const QString undCom = texto(fila, "UNDCOMERCIAL");
        const QString categoria = texto(fila, "CATEGORIA");
        const QString codIva = texto(fila, "CODIGO_IVA");
        const QString costoUS = MontoImportado(celda(fila, "COSTOUS"));
        const QString costoBase = MontoImportado(celda(fila, "COSTOBASE"));
        const QString gasto = MontoImportado(celda(fila, "GASTO"));
        const QString iva = NumeroImportado(celda(fila, "IVA"));
        GeneralPRG::AvisoEstado(QStringLiteral("ITEM # ") + QString::number(fila) + QStringLiteral(":  ") + desc + QStringLiteral(" - ") + marca +
                                  QStringLiteral(" - ") + ref);

        FilaImportada trabajo(ed_);
        const QString buscar = codigo.isEmpty()
                                   ? QStringLiteral("SELECT IdProd FROM productos WHERE TRIM(NomProd) = ") + LiteralImportado(desc) +
                                         QStringLiteral(" AND TRIM(Marca) = ") + LiteralImportado(marca) + QStringLiteral(" AND TRIM(Referencia) = ") + LiteralImportado(ref)
                                   : QStringLiteral("SELECT IdProd FROM productos WHERE IdProd = ") + LiteralImportado(codigo);
        auto rs = ed_.OpenRS(buscar);
        if (!rs) {
            Ask::msgBox(QStringLiteral("Ocurrio un Error consultando la tabla << Productos  >>"));
            return false;
        }
        // A product without sub-heading is kept without one.
        const QString sp = posicion.trimmed().isEmpty() ? QStringLiteral("NULL") : LiteralImportado(posicion);
        const QString valores = LiteralImportado(desc) + QStringLiteral(", ") + LiteralImportado(marca) + QStringLiteral(", ") + LiteralImportado(ref) + QStringLiteral(", ") + LiteralImportado(undCom) +
                                QStringLiteral(", ") + LiteralImportado(categoria) + QStringLiteral(", ") + LiteralImportado(codIva) + QStringLiteral(", ") + costoUS;
        QString producto, sql;
        bool debida = false;
        if (!rs->isEOF()) {
            producto = (*rs)[QStringLiteral("IdProd")].Value().toText();
            sql = QStringLiteral("UPDATE productos SET NomProd = ") + LiteralImportado(desc) + QStringLiteral(", Marca = ") + LiteralImportado(marca) +
                  QStringLiteral(", Referencia = ") + LiteralImportado(ref) + QStringLiteral(", UndComercial = ") + LiteralImportado(undCom) + QStringLiteral(", Categoria = ") +
                  LiteralImportado(categoria) + QStringLiteral(", IVA = ") + LiteralImportado(codIva) + QStringLiteral(", CostoIMP = ") + costoUS + QStringLiteral(", CodigoSP = ") + sp +
                  QStringLiteral(" WHERE IdProd = ") + LiteralImportado(producto);
            debida = true;
        } else {
            producto = codigo.isEmpty() ? item : codigo;
            sql = QStringLiteral("INSERT INTO productos (IdProd, NomProd, Marca, Referencia, UndComercial, Categoria, IVA, CostoIMP, Origen, CodigoSP) "
                                 "VALUES (") +
                  LiteralImportado(producto) + QStringLiteral(", ") + valores + QStringLiteral(", 'IMP', ") + sp + u')';
        }
        hoja.cells(fila, col("CODIGO")).setValue(Variant(producto));
        QString motivo;
        if (ed_.ExecuteSQL(sql)) {
            debida = true;
            GeneralBD::CrearDependenciasProducto(producto);
        } else if (ed_.LastErrorNumber() == dbaccess::CodigoError::EntradaDuplicada) {
            auto otro = ed_.OpenRS(QStringLiteral("SELECT IdProd FROM productos WHERE NomProd = ") + LiteralImportado(desc) + QStringLiteral(" AND Marca = ") +
                                   LiteralImportado(marca) + QStringLiteral(" AND Referencia = ") + LiteralImportado(ref));
            if (otro && !otro->isEOF()) {
                producto = (*otro)[QStringLiteral("IdProd")].Value().toText();
                // The product found goes where the line's code is read from.
                hoja.cells(fila, col("CODIGO")).setValue(Variant(producto));
                xl::Workbook libro = hoja.parent();
                xl::m_Excel::FinalizarLibro(libro);
                debida = true;
            } else {
                motivo = ed_.LastErrorDesc();
            }
        } else {
            motivo = ed_.LastErrorDesc();
            if (Ask::msgBox(QString::number(ed_.LastErrorNumber()) + QStringLiteral(": ") + motivo + kCrLf + QStringLiteral("¿Desea continuar?"),
                            vbYesNo, QStringLiteral("Error en Fila 85 << ") + producto + QStringLiteral(" >>")) != vbYes)
                return false;
        }
        if (!debida) {
            trabajo.Deshacer();
            Rechazadas << QStringLiteral("Fila ") + QString::number(fila) + QStringLiteral(": ") +
                              (motivo.isEmpty() ? QStringLiteral("no se pudo crear el articulo ") + producto : motivo);
            if (Ask::msgBox(QStringLiteral("Ocurrio un error mientras intentaba crear un Articulo ") + kCrLf + QStringLiteral("¿Desea continuar?"),
                            vbYesNo, QStringLiteral("Error inesperado")) != vbYes)
                return false;
            continue;
        }
        const QString cant = NumeroImportado(celda(fila, "CANT"));
        const QString precio = NumeroImportado(celda(fila, "PRECIOVENTA"));
        const QString staging =
            QStringLiteral("REPLACE INTO productos_facturacion (IDITEM, Salida, TasaCambio, MarcaClt, CodProducto, NomProd, Marca, Referencia, IdUnd, "
                           "UnidadCom, IdCategoria, IVA, Cant, CostoUS, CostoBase, Gasto, PrecioVenta, IdSB, POSICION) VALUES (") +
            LiteralImportado(item) + QStringLiteral(", ") + LiteralImportado(Salida) + QStringLiteral(", ") + Tasa.toString() + QStringLiteral(", ") +
            LiteralImportado(texto(fila, "CLIENTE")) + QStringLiteral(", ") + LiteralImportado(producto) + QStringLiteral(", ") + LiteralImportado(desc) + QStringLiteral(", ") + LiteralImportado(marca) +
            QStringLiteral(", ") + LiteralImportado(ref) + QStringLiteral(", ") + LiteralImportado(undCom) + QStringLiteral(", ") + LiteralImportado(texto(fila, "UNIDAD")) +
            QStringLiteral(", ") + LiteralImportado(categoria) + QStringLiteral(", ") + iva + QStringLiteral(", ") + cant + QStringLiteral(", ") + costoUS +
            QStringLiteral(", ") + costoBase + QStringLiteral(", ") + gasto + QStringLiteral(", ") + precio + QStringLiteral(", '', ") + LiteralImportado(posicion) +
            u')';
        if (!ed_.ExecuteSQL(staging)) {
            const QString error = ed_.LastErrorDesc();
            trabajo.Deshacer();
            Rechazadas << QStringLiteral("Fila ") + QString::number(fila) + QStringLiteral(": ") + error;
            DlgPersonal::MensajePersonal(QStringLiteral("Error importando datos"),
                                         QStringLiteral("Ocurrio el error ") + QString::number(ed_.LastErrorNumber()) + QStringLiteral(": ") + error +
                                             kCrLf + QStringLiteral("Para ver la sentencia que provocó el error haga Click en el Logo"),
                                         QStringLiteral("Aceptar"), 0, 0, 6000, 0, ed_.LastErrorSQL());
            continue;
        }
        ed_.ExecuteSQL(QStringLiteral("UPDATE preciob SET PrecioVenta01 = ") + precio + QStringLiteral(" WHERE CodProducto = ") + LiteralImportado(producto));
        trabajo.Confirmar();
    }
    return true;
}

bool ImportarFacturacion::Recostear() {
    const QString salida = LiteralImportado(Salida);
    // Purchases name their staged row where the purchase generation put it.
    const QString enlace = ed_.ExisteCampo(QStringLiteral("itemsentradas"), QStringLiteral("IdItem")) ? QStringLiteral("IdItem")
                                                                                                      : QStringLiteral("IdSal");
    // The lines' totals triggers write their headers, so the headers cannot be read by the
    // statement that changes the lines: the lines are chosen first, then updated by their key.
    struct Lineas {
        QString tabla, llave, enlace, encabezado, clave, tipos;
    };
    const Lineas lineas[] = {
        {QStringLiteral("itemsentradas"), QStringLiteral("IdEntrada"), enlace, QStringLiteral("documentosentrada"), QStringLiteral("IdDocEnt"),
         QStringLiteral("'CO', 'IM', 'EM'")},
        {QStringLiteral("itemssalidas"), QStringLiteral("IdSalida"), QStringLiteral("IdEnt"), QStringLiteral("documentossalida"),
         QStringLiteral("IdDocSal"), QStringLiteral("'FV', 'TV'")},
    };
    try {
        ado::TransactionGuard guarda(ed_.CN());
        for (const Lineas& l : lineas) {
            auto rs = ed_.OpenRS(QStringLiteral("SELECT i.") + l.llave + QStringLiteral(" FROM ") + l.tabla + QStringLiteral(" i JOIN ") + l.encabezado +
                                 QStringLiteral(" d ON i.DocRelacionado = d.") + l.clave + QStringLiteral(" JOIN productos_facturacion f ON f.IDITEM = i.") +
                                 l.enlace + QStringLiteral(" WHERE f.Salida = ") + salida + QStringLiteral(" AND d.TipoDocumento IN (") + l.tipos +
                                 QStringLiteral(") FOR UPDATE"));
            if (!rs) return false;
            QStringList claves;
            for (; !rs->isEOF(); rs->MoveNext()) claves << LiteralImportado((*rs)[l.llave].Value().toText());
            for (qsizetype k = 0; k < claves.size(); k += 500) {
                if (!ed_.ExecuteSQL(QStringLiteral("UPDATE ") + l.tabla + QStringLiteral(" i JOIN productos_facturacion f ON f.IDITEM = i.") + l.enlace +
                                    QStringLiteral(" SET i.ValorUnit = f.CostoUS * f.TasaCambio WHERE i.") + l.llave + QStringLiteral(" IN (") +
                                    claves.mid(k, 500).join(QStringLiteral(", ")) + u')'))
                    return false;
            }
        }
        guarda.commit();
        return true;
    } catch (const UnansweredQuestion&) {
        throw;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace telvar::containers
