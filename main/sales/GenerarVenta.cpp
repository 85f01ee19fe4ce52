#include "GenerarVenta.h"

#include <utility>

#include "AdaptadoresTsrADO.h"
#include "Ask.h"
#include "CargaSesion.h"
#include "Credito.h"
#include "GeneralBDDatos.h"
#include "GeneralPRG.h"
#include "GeneralPRGPermisos.h"
#include "InstallationSettings.h"
#include "SentenciasDefinicion.h"
#include "SesionPrg.h"
#include "SqlText.h"
#include "Tablas.h"
#include "TsrADO.h"
#include "TsrFuente.h"
#include "TsrParametros.h"
#include "TsrVistas.h"

namespace telvar::sales {

namespace {
const QString kCRLF = QStringLiteral("\r\n");
const QString kCotizaciones = QStringLiteral("Generando Cotizaciones");
// What the quotation's read answers where the checks below stop the run, in this order in its CASE.
const QStringList kMarcasLeidas{QStringLiteral("sin aprobar"), QStringLiteral("generada"), QStringLiteral("sin lineas")};
const QString kMalGenerado = QStringLiteral("Este documento se ha generado de manera incorrecta");

bool Verdad(const Variant& v) { return !v.isNull() && !v.isEmpty() && v.cBool(); }
QString Texto(ado::Recordset& rs, const char* campo) {
    const Variant v = rs.Fields()[QString::fromLatin1(campo)].Value();
    return v.isNull() ? QString() : v.toText();
}
double Numero(const Variant& v) { return v.isNull() || v.isEmpty() ? 0 : v.cDbl(); }

// A column found by name once for a walk over the rows; one the rows lack is read by its name
// at every row, with that read's error.
class Columna {
public:
    Columna(ado::Recordset& rs, const char* nombre)
        : nombre_(QString::fromLatin1(nombre)), i_(rs.Fields().indexOf(nombre_)) {}
    Variant operator()(ado::Recordset& rs) const { return i_ >= 0 ? rs[i_].Value() : rs.Fields()[nombre_].Value(); }
    QString Texto(ado::Recordset& rs) const {
        const Variant v = (*this)(rs);
        return v.isNull() ? QString() : v.toText();
    }

private:
    QString nombre_;
    int i_;
};

QString Soporte() {
    const QString correo = InstallationSettings::read(QStringLiteral("Soporte"), QStringLiteral("Email"));
    return correo.isEmpty() ? QStringLiteral("soporte técnico") : correo;
}

bool Permiso(int nivel, const QString& pregunta) {
    QString accion = QStringLiteral("ForzarAut"), mensaje = pregunta, usuario;
    return GeneralPRG::Autorizar(QStringLiteral("12_500"), kCotizaciones, nivel, QString(), accion, mensaje,
                                 QStringLiteral("BD"), usuario);
}

// A marks statement, run by itself; `ra` receives the rows it changed.
bool Marcar(dbaccess::TsrADO& ed, const QString& sentencia, int& ra) {
    QString s = sentencia;
    ra = 0;
    return ed.ExecuteSQL(s, ra);
}

QString Desmarcar(const QString& id) {
    return QStringLiteral("UPDATE documentossalida SET Sincronizado = 0, IdDocOS = '' WHERE IdDocSal = ") + ado::sqlLiteral(id);
}

// The leading number of a typed answer; 0 for none.
double Leer(const QString& texto) { return GeneralPRG::LecturaPlana(texto); }
}  // namespace

GenerarVenta::Paso GenerarVenta::RevisarMarcas(const QString& id, bool& aprobada, ado::RecordsetPtr& enc,
                                               ado::RecordsetPtr& lineas) {
    dbaccess::TsrADO& ed = *host_.ED();
    // The quotation's header and its lines in one read kept prepared on the window's session: a
    // row a line, the header's columns in each (one row of them alone without lines). The lines
    // come with their product's current rate; a line whose product or rate is missing is named
    // rather than left out of the sale. Only the columns the sale takes: with a FLOAT column
    // among them (Faltante) the read would go twice to be exact. The kind of the payment form
    // comes too, for the credit check, and each line's stock here for the products the window
    // shows (NULL for a product it does not: a line changed since, read apart).
    QString existencia;
    QList<ado::ParamValue> valores;
    const std::vector<documents::LecturaExistencia> lecturas = host_.ExistenciasMostradas(Sesion().puesto);
    if (!lecturas.empty()) {
        existencia = QStringLiteral("CASE i.CodProducto");
        for (const documents::LecturaExistencia& l : lecturas) {
            existencia +=
                QStringLiteral(" WHEN ? THEN IFNULL((SELECT z.Existencia FROM (") + l.sql + QStringLiteral(") z LIMIT 1), 0)");
            valores << ado::ParamValue::of(Variant(l.codigo)) << l.valores;
        }
        existencia += QStringLiteral(" END AS telvar_existencia, ");
    }
    // The sale's registry number, header order and lines' block come in the same statement,
    // committed by it before the save as each was alone; the block is the quotation's line count,
    // the most the stock questions can leave. A quotation the run would stop on takes nothing.
    // The checks read the quotation and count its lines once, in one row the block's count
    // comes from too: each subquery costs the server more than the rows it reads. The row is
    // the quotation's own, its count a column of it: a derived table of the count alone costs
    // the server a table of its own to fill. No quotation gives no row, so nothing is taken,
    // and the read, which joins that row, finds no record.
    numeros_.clear();
    const std::vector<dbaccess::TsrADO::PedidoNumero> pedidos{
        {QStringLiteral("documentos")},
        {QStringLiteral("documentossalida")},
        {QStringLiteral("itemssalidas"), 1, nullptr, 0, dbaccess::TsrADO::SentenciaLigada{QStringLiteral("g.lineas"), {}}}};
    // The month's mark alone: its words are read only for a closed one.
    const std::optional<dbaccess::TsrADO::SentenciaLigada> mes =
        dbaccess::TsrADO::ImpedimentoMes(QStringLiteral("documentossalida"), MesCodigo(FechaSesion()), true);
    dbaccess::TsrADO::SentenciaLigada impedimento{
        QStringLiteral("SELECT CASE WHEN ? <> 0 AND IFNULL(q.Aprobado, 0) = 0 THEN ") + ado::sqlLiteral(kMarcasLeidas[0]) +
            QStringLiteral(" WHEN IFNULL(q.Sincronizado, 0) <> 0 OR IFNULL(q.IdDocOS, '') <> '' THEN ") +
            ado::sqlLiteral(kMarcasLeidas[1]) + QStringLiteral(" WHEN q.lineas = 0 THEN ") + ado::sqlLiteral(kMarcasLeidas[2]) +
            QStringLiteral(" ELSE NULLIF(IFNULL((") + (mes ? mes->sql : QStringLiteral("SELECT NULL")) +
            QStringLiteral("), ''), '') END AS i, q.lineas FROM (SELECT q.Aprobado, q.Sincronizado, q.IdDocOS, (SELECT "
                           "COUNT(*) FROM itemssalidas c WHERE c.DocRelacionado = ?) AS lineas FROM documentossalida q "
                           "WHERE q.IdDocSal = ?) q"),
        {ado::ParamValue::of(Variant(Sesion().requerirApCt ? 1 : 0))}};
    if (mes) impedimento.valores << mes->valores;
    impedimento.valores << ado::ParamValue::of(Variant(id)) << ado::ParamValue::of(Variant(id));
    std::optional<dbaccess::TsrADO::SentenciaLigada> toma = ed.TomaEnLectura(pedidos, impedimento, true);
    // The workstation and the payment form by key, joined rather than read by subqueries.
    const QString kColumnas =
        QStringLiteral("SELECT i.CodProducto, i.Cant, i.ValorUnit, i.DtoDir, i.IdEnt, IF(ISNULL(t.PorIVA), 0, t.PorIVA) "
                       "PorIVA, p.IdProd AS ProductoLeido, t.IdTar AS TarifaLeida, IF(w.IdPuesto IS NULL, NULL, "
                       "IFNULL(w.PerExNe, 0)) AS PerExNeActivo, i.IdSalida AS telvar_linea, i.Orden AS telvar_orden, "
                       "f.VariableFP AS telvar_tipo_forma, ") +
        existencia;
    // Of the header, the columns the run reads (each of its rows repeats them): those the sale
    // copies where the table, as its definition reads, has them; every column where the table
    // lacks one of the others (a company the upgrades have not reached).
    QString encabezado = QStringLiteral("d.*");
    if (const scripts::TablaPtr cab = TablaVenta(ed, QStringLiteral("documentossalida"))) {
        encabezado = QStringLiteral("d.IdDocSal, d.CodTercero, d.FormaPago, d.Aprobado, d.Sincronizado, d.IdDocOS");
        for (const char* c : {"Vendedor", "Contenedor", "ReteIVA", "ReteFuente", "ReteICA"})
            if (cab->CamposBD().Existe(QString::fromLatin1(c))) encabezado += QStringLiteral(", d.") + QString::fromLatin1(c);
    }
    const auto leer = [&](const dbaccess::TsrADO::SentenciaLigada* t) {
        QList<ado::ParamValue> todos = valores;
        if (t) todos << t->valores;
        todos << ado::ParamValue::of(Variant(Sesion().puesto)) << ado::ParamValue::of(Variant(id));
        return ed.AbrirPreparada(kColumnas + (t ? QStringLiteral("n.*, ") : QString()) + encabezado +
                                     QStringLiteral(" FROM documentossalida d ") +
                                     (t ? QStringLiteral("CROSS JOIN ") + t->sql + QStringLiteral(" n ") : QString()) +
                                     QStringLiteral("LEFT JOIN puestos w ON w.IdPuesto = ? LEFT JOIN formaspago f ON "
                                                    "f.IDFormaPago = d.FormaPago LEFT JOIN ((itemssalidas i LEFT JOIN productos p ON i.CodProducto = "
                                                    "p.IdProd) LEFT JOIN tarifas t ON p.IVA = t.IdTar) ON i.DocRelacionado = "
                                                    "d.IdDocSal WHERE d.IdDocSal = ?"),
                                 todos);
    };
    auto rs = leer(toma ? &*toma : nullptr);
    if (!rs && ed.LastNativeError() == 1054 && encabezado != QStringLiteral("d.*")) {
        encabezado = QStringLiteral("d.*");
        rs = leer(toma ? &*toma : nullptr);
    }
    // A company the upgrade has not reached yet has no counters' functions: read without them.
    if (!rs && toma && ed.SinFuncionesEnLectura()) {
        toma.reset();
        rs = leer(nullptr);
    }
    if (!rs) {
        Ask::msgBox(QStringLiteral("Ocurrio un Error abriendo el DataSet Principal"));
        return Paso::Parar;
    }
    if (rs->isEOF()) {
        Ask::msgBox(QStringLiteral("No se encontro el Registro buscado"));
        return Paso::Parar;
    }
    // The lines in their order, put here: the server's sort of the joined rows costs it a
    // temporary table of all their columns.
    rs->setSort(QStringLiteral("telvar_orden"));
    if (toma) {
        QString impedido;
        for (const auto& t : ed.NumerosLeidos(*rs, pedidos, &impedido)) numeros_.push_back(t.valor);
        // Any other answer is the sale's month, closed: the save would be refused whole.
        if (!impedido.isEmpty() && !kMarcasLeidas.contains(impedido)) {
            QString codigo, palabras;
            ed.DependenciaMes(QStringLiteral("documentossalida"), MesCodigo(FechaSesion()), codigo, &palabras);
            if (palabras.isEmpty()) palabras = QStringLiteral("El Mes ") + MesCodigo(FechaSesion()) + QStringLiteral(" ya esta cerrado");
            Ask::msgBox(palabras + kCRLF + ed.CaminoMesAbierto(), vbExclamation, QStringLiteral("Mes cerrado"));
            return Paso::Parar;
        }
    }
    aprobada = Verdad(rs->Fields()[QStringLiteral("Aprobado")].Value());
    const bool generada = Verdad(rs->Fields()[QStringLiteral("Sincronizado")].Value());
    const QString idOS = Texto(*rs, "IdDocOS").trimmed();
    const bool tieneVenta = !idOS.isEmpty();
    int ra = 0;
    if (generada && tieneVenta) {
        auto os = ed.OpenRS(QStringLiteral("SELECT IdDocSal FROM documentossalida WHERE IdDocSal = ") + ado::sqlLiteral(idOS) +
                            QStringLiteral(";"));
        if (!os) {
            Ask::msgBox(QStringLiteral("Este documento ya fué generado, pero ocurrió un error consultando [documentos de salida]"));
            return Paso::Parar;
        }
        if (os->isEOF() &&
            Ask::msgBox(QStringLiteral("Esta cotización ya fué fué generada, pero el documento de venta parece haber sido "
                                       "eliminada.") +
                            kCRLF + QStringLiteral("¿Desea desmarcar ésta Cotización para que pueda Generarse nuevamente?"),
                        vbYesNo, QStringLiteral("Generar Cotizaciones")) == vbYes &&
            Marcar(ed, Desmarcar(id), ra)) {
            host_.Refrescar();
            return Paso::Reiniciar;
        }
        Ask::msgBox(QStringLiteral("Este Documento ya fué Generado"));
        return Paso::Parar;
    }
    if (!aprobada && Sesion().requerirApCt) {
        Ask::msgBox(QStringLiteral("Esta Cotización no ha sido Aprobada"));
        return Paso::Parar;
    }
    if (generada && !tieneVenta) {
        if (!Permiso(5, kMalGenerado + kCRLF + QStringLiteral("¿Deséa desmarcarlo para generarlo nuevamente?"))) return Paso::Parar;
        if (Marcar(ed, Desmarcar(id), ra) && ra >= 1) {
            Ask::msgBox(QStringLiteral("Ahora puede Generarla nuevamente"));
            return Paso::Parar;
        }
    } else if (!generada && tieneVenta) {
        if (Permiso(4, kMalGenerado + kCRLF + QStringLiteral("¿Deséa Marcarlo como Generado para poder Imprimirlo?"))) {
            if (!Marcar(ed,
                        QStringLiteral("UPDATE documentossalida SET Sincronizado = -1 WHERE IdDocSal = ") + ado::sqlLiteral(id),
                        ra))
                return Paso::Parar;
            if (ra >= 1) {
                host_.Refrescar();
                Ask::msgBox(QStringLiteral("Intente Imprimirla, si no puede consulte a Soporte Tecnico"));
                return Paso::Parar;
            }
        }
    }
    // The header on a cursor of its own: the lines' walk leaves theirs at the end.
    enc = rs->Clone();
    lineas = rs->Fields()[QStringLiteral("telvar_linea")].Value().isNull() ? nullptr : rs;
    return Paso::Seguir;
}

bool GenerarVenta::GenerarDesdeCotizacion(QString& TDE) {
    IdNuevo.clear();
    dbaccess::TsrADO* ed = host_.ED();
    if (!ed) return false;
    QString id;
    bool aprobada = false;
    // The header the marks were checked on is the one the sale is made from, and its lines
    // were read with it.
    ado::RecordsetPtr enc, items;
    for (;;) {
        id = host_.IdRS();
        const Paso p = RevisarMarcas(id, aprobada, enc, items);
        if (p == Paso::Parar) return false;
        if (p == Paso::Seguir) break;
    }
    if (!enc || enc->isEOF()) {
        Ask::msgBox(QStringLiteral("Ocurrio un Error abriendo el DataSet Principal"));
        return false;
    }
    if (!items) {
        Ask::msgBox(QStringLiteral("Este documento no tiene Items"));
        return false;
    }
    // Whether the active workstation sells without stock came with the lines (NULL: no such
    // workstation).
    const Variant perExNeActivo = items->Fields()[QStringLiteral("PerExNeActivo")].Value();
    QStringList sinTarifa;
    const Columna producto(*items, "ProductoLeido"), tarifa(*items, "TarifaLeida"), codigo(*items, "CodProducto");
    for (; !items->isEOF(); items->MoveNext())
        if (producto(*items).isNull() || tarifa(*items).isNull()) sinTarifa << codigo.Texto(*items);
    if (!sinTarifa.isEmpty()) {
        Ask::msgBox(QStringLiteral("Estos productos de la cotización no existen o no tienen tarifa de IVA: ") +
                    sinTarifa.join(QStringLiteral(", ")) + kCRLF + QStringLiteral("Corrija el problema y repita el proceso"));
        return false;
    }

    const QString generar = Sesion().generar.trimmed().toUpper();
    if (generar != QStringLiteral("LOCAL") && !Sesion().sincroAbierta) {
        Ask::msgBox(QStringLiteral("No se ha estableido una Base de Datos para sincronizar"));
        return false;
    }
    if (Sesion().caja == -1) {
        Ask::msgBox(QStringLiteral("Su cuenta no tiene una Caja configurada. por tal motivo no se le permite Generar este "
                                   "documento"));
        return false;
    }
    const Variant fp = enc->Fields()[QStringLiteral("FormaPago")].Value();
    if (fp.isNull() || Numero(fp) == 0) {
        Ask::msgBox(QStringLiteral("El campo Forma de Pago esta en blanco.\r.\rEste campo es obligatorio, Corrija el problema y "
                                   "repita el proceso"),
                    vbCritical, QStringLiteral("Advertencia"));
        return false;
    }
    QString mensaje;
    int plazo = 0;
    QStringList escriturasCredito;
    if (enc->Fields().contains(QStringLiteral("telvar_tipo_forma")))
        credito_.FormaPagoConocida(int(Numero(fp)), Texto(*enc, "telvar_tipo_forma"));
    if (!credito_.ValidarCredito(id, mensaje, plazo, false, &escriturasCredito)) {
        if (!mensaje.trimmed().isEmpty()) Ask::msgBox(mensaje);
        return false;
    }

    int bodega = Sesion().puesto;
    if (HayDisponibilidad(id, bodega)) {
        if (bodega != Sesion().puesto &&
            Ask::msgBox(QStringLiteral("Este se puede Generar de la Bodega << ") + QString::number(bodega) +
                            QStringLiteral(" >> Sin embargo esta no es la Bodega Activa ") + kCRLF + kCRLF +
                            QStringLiteral("¿Desea continuar de todas maneras?"),
                        vbYesNo) != vbYes)
            return false;
    } else {
        if (Ask::msgBox(QStringLiteral("Este pedido no se puede Generar completo en ninguna de las Bodegas preferidas") + kCRLF +
                            QStringLiteral("Puede buscar ver una lista detallada del pedido por cada bodega por el Informe << "
                                           "Ver Disponibildad >>") +
                            kCRLF + QStringLiteral("¿Desea escoger una Bodega para generarlo?"),
                        vbYesNo) != vbYes)
            return false;
        Variant elegido;
        QString nombre, registro;
        long long filas = 0;
        if (!GeneralBD::BuscarEnLista(QStringLiteral("800;3000"), QString::number(Sesion().puesto), 0, elegido,
                                      QStringLiteral("SELECT IdPuesto, Nombre FROM puestos;"), nombre, registro, filas))
            return false;
        bodega = elegido.cLng();
    }

    QString tipo;
    if (!RevisarEncabezado(*enc, TDE, tipo)) return false;

    bool perExNe = false;
    if (bodega == Sesion().puesto) {
        if (perExNeActivo.isNull()) Ask::msgBox(QStringLiteral("No se puede establecer la Variable PerExNe"));
        else perExNe = Verdad(perExNeActivo);
    } else {
        auto pto = ed->OpenRS(QStringLiteral("SELECT * FROM puestos WHERE IdPuesto = ") + QString::number(bodega) +
                              QStringLiteral(";"));
        if (!pto) {
            Ask::msgBox(QStringLiteral("Ocurrió un error accediendo a la Tabla << puestos >>"));
            return false;
        }
        if (pto->isEOF()) Ask::msgBox(QStringLiteral("No se puede establecer la Variable PerExNe"));
        else perExNe = Verdad(pto->Fields()[QStringLiteral("PerExNe")].Value());
    }

    std::vector<Linea> lineas;
    if (!LineasConExistencia(items, bodega, perExNe, lineas)) return false;
    // A sale of nothing would spend a number and close the quotation for the customer.
    if (lineas.empty()) {
        Ask::msgBox(QStringLiteral("Ningún producto de la cotización tiene existencia global, así que no se generó ningún "
                                   "documento ni se tomó un número. La cotización sigue abierta: genérela cuando haya "
                                   "existencia."),
                    vbInformation, QStringLiteral("Cotización sin existencia"));
        return false;
    }
    if (!fCrearEncOS(*enc, lineas, plazo, tipo, bodega)) {
        Ask::msgBox(QStringLiteral("No se puedo generar la Orden de Salida, Intente de nuevo. Si el problema persiste consulte "
                                   "a ") +
                    Soporte());
        return false;
    }
    return true;
}

// Every quantity is settled before anything is written: a line short of stock asks for what
// may be sold; a line without global stock is left out.
bool GenerarVenta::LineasConExistencia(ado::RecordsetPtr& items, int bodega, bool perExNe, std::vector<Linea>& lineas) {
    // Every line's stock here as the quotation's read brought it, or in one read when the window
    // can; else each line's alone.
    QStringList codigos;
    std::optional<QHash<QString, Decimal>> locales;
    const bool leidas = bodega == Sesion().puesto && items->Fields().contains(QStringLiteral("telvar_existencia"));
    if (leidas) locales.emplace();
    const Columna codigo(*items, "CodProducto"), existencia(*items, "telvar_existencia"), cant(*items, "Cant"),
        valorUnit(*items, "ValorUnit"), dtoDir(*items, "DtoDir"), idEnt(*items, "IdEnt"), porIva(*items, "PorIVA");
    for (items->MoveFirst(); !items->isEOF(); items->MoveNext()) {
        codigos << codigo.Texto(*items);
        const Variant e = leidas ? existencia(*items) : Variant();
        if (e.isNull()) locales.reset();
        else if (locales) locales->insert(codigos.last(), e.cDec());
    }
    if (!locales) locales = host_.ExistenciasLocales(codigos, bodega);
    for (items->MoveFirst(); !items->isEOF(); items->MoveNext()) {
        ado::Recordset& i = *items;
        Linea l;
        l.CodProducto = codigo.Texto(i);
        double q = Numero(cant(i));
        const double local =
            (locales ? locales->value(l.CodProducto) : host_.fExist(l.CodProducto, QStringLiteral("LOCAL"), bodega)).toDouble();
        bool tomada = q <= local || perExNe;
        if (!tomada) {
            const double global = host_.fExist(l.CodProducto, QStringLiteral("GLOBAL"), bodega).toDouble();
            if (q <= global) {
                tomada = true;
            } else if (global > 0) {
                const double pedida = q;
                do {
                    q = Leer(Ask::inputBox(QStringLiteral("Codigo producto ") + l.CodProducto + kCRLF +
                                               QStringLiteral("La cantidad solicitada es: ") + QString::number(pedida) +
                                               QStringLiteral("\r") + QStringLiteral("La existencia Global es: ") +
                                               QString::number(global),
                                           QStringLiteral("Digite la cantidad que desea vender")));
                } while (q > global);
                tomada = q > 0;
            } else {
                Ask::msgBox(QStringLiteral("La existencia global es 0"));
            }
        }
        if (!tomada) continue;
        l.Cant = q;
        l.ValorUnit = valorUnit(i);
        l.DtoDir = dtoDir(i);
        l.IdEnt = idEnt(i);
        // The rate is a percentage; the line keeps a fraction.
        l.Iva = Numero(porIva(i)) / 100.0;
        l.DesSinExis = q > local;
        l.Faltante = q > local ? q - local : 0;
        lineas.push_back(l);
    }
    return true;
}

bool GenerarVenta::RevisarEncabezado(ado::Recordset& enc, QString& TDE, QString& tipo) {
    const Variant os = enc.Fields()[QStringLiteral("IdDocOS")].Value();
    if (!os.isNull() && !os.toText().isEmpty()) {
        Ask::msgBox(QStringLiteral("Esta Orden ya fue generada"));
        return false;
    }
    const Variant tercero = enc.Fields()[QStringLiteral("CodTercero")].Value();
    if (tercero.isNull()) {
        Ask::msgBox(QStringLiteral("Es necesario especificar un tercero"));
        return false;
    }
    const bool varios = tercero.toText().toUpper() == QStringLiteral("CV");
    const int forma = int(Numero(enc.Fields()[QStringLiteral("FormaPago")].Value()));
    // A credit form is told by its number and by its kind, which the credit check has just read.
    bool credito = forma == 2;
    const std::optional<QString> leido = credito_.TipoFormaPagoLeido(forma);
    if (!credito && leido) credito = *leido == QStringLiteral("CREDITO");
    else if (!credito && enc.Fields().contains(QStringLiteral("telvar_tipo_forma")))
        credito = Texto(enc, "telvar_tipo_forma").trimmed().toUpper() == QStringLiteral("CREDITO");
    else if (!credito && host_.ED())
        credito = host_.ED()
                      ->ObtenerDato(QStringLiteral("formaspago"), QStringLiteral("IDFormaPago"), QString::number(forma),
                                    QStringLiteral("VariableFP"), QStringLiteral("'"), QString())
                      .trimmed()
                      .toUpper() == QStringLiteral("CREDITO");
    if (credito && varios) {
        Ask::msgBox(QStringLiteral("No puede hacer un CREDITO a clientes VARIOS"));
        return false;
    }
    if (!TDE.isEmpty()) {
        tipo = TDE;
        return true;
    }
    if (!shell::CargarTDTQ()) {
        Ask::msgBox(QStringLiteral("Error cargando parametros. No se puede generar el documento"));
        return false;
    }
    const QString tdtq = Sesion().tdtq;
    if (tdtq.toUpper() != QStringLiteral("AUTO")) tipo = tdtq;
    else tipo = varios ? QStringLiteral("TV") : QStringLiteral("OS");
    return true;
}

// Parsing the two tables' definitions was the largest part of a sale's own work here: they are
// kept with the window, each row begun anew (Nuevo resets every column) and the table left idle
// after it. A table left otherwise (a run stopped midway) or a definition changed is parsed again.
scripts::TablaPtr GenerarVenta::TablaVenta(dbaccess::TsrADO& ed, const QString& nombre) {
    const std::optional<QString> texto = scripts::LectorDefinicionGuardada(ed)(nombre);
    if (!texto) return nullptr;
    scripts::TablaPtr& t = tablas_[nombre];
    if (t && t->Estado() == scripts::Tabla::Inactiva && t->TableDef() == *texto) return t;
    scripts::Tablas tablas;
    t = tablas.Add(nombre, *texto);
    return t;
}

void GenerarVenta::Preparar() {
    dbaccess::TsrADO* ed = host_.ED();
    if (!ed) return;
    TablaVenta(*ed, QStringLiteral("documentossalida"));
    TablaVenta(*ed, QStringLiteral("itemssalidas"));
    FuenteVenta(*ed, QStringLiteral("FV"));
}

const std::vector<scripts::CampoBDPtr>& GenerarVenta::ColumnasDe(Columnas& kept, const scripts::TablaPtr& tabla,
                                                                 const QStringList& nombres) {
    if (kept.tabla != tabla || kept.campos.size() != std::size_t(nombres.size())) {
        kept.tabla = tabla;
        kept.campos.assign(std::size_t(nombres.size()), nullptr);
        for (qsizetype i = 0; i < nombres.size(); ++i) tabla->CamposBD().Existe(nombres[i], &kept.campos[std::size_t(i)]);
    }
    return kept.campos;
}

dbaccess::TsrFuente* GenerarVenta::FuenteVenta(dbaccess::TsrADO& ed, const QString& tipo) {
    if (!fuente_ || fuente_->ED != &ed || fuente_->ID() != tipo) {
        fuente_ = std::make_unique<dbaccess::TsrFuente>();
        fuente_->ED = &ed;
        fuente_->setID(tipo, Sesion().caja, Sesion().sucursal);
    }
    return fuente_.get();
}

// Number, registry row, header, the quotation's marks (exactly one unmarked quotation), lines
// and the credit authorisation: one transaction of the window's save.
bool GenerarVenta::fCrearEncOS(ado::Recordset& enc, const std::vector<Linea>& lineas, int plazo, QString& tipo,
                               int ptoDestino) {
    dbaccess::TsrADO& ed = *host_.ED();
    if (ptoDestino == -1) ptoDestino = Sesion().puesto;
    const QString idCT = Texto(enc, "IdDocSal");
    const QString tercero = Texto(enc, "CodTercero");
    // The key's registry number, the header's order and the lines' order numbers, committed
    // before the save as each was alone: a failed save leaves gaps in them only. Taken with the
    // quotation's read, or here in one round trip when it took none.
    const int n = int(lineas.size());
    std::vector<qint64> numeros = std::exchange(numeros_, {});
    if (numeros.size() != 3 || numeros[2] < n) {
        numeros.clear();
        for (const auto& t : ed.TomarNumeros(
                 {{QStringLiteral("documentos")}, {QStringLiteral("documentossalida")}, {QStringLiteral("itemssalidas"), n}}))
            numeros.push_back(t.valor);
    }
    QString id;
    if (numeros.size() != 3 || !host_.NuevaLlave(QStringLiteral("documentossalida"), tercero, int(numeros[0]), id)) {
        Ask::msgBox(QStringLiteral("No se ha podido Generar el Nuevo Documento, Consulte a Soporte tecnico"));
        return false;
    }
    scripts::TablaPtr cab = TablaVenta(ed, QStringLiteral("documentossalida"));
    scripts::TablaPtr det = TablaVenta(ed, QStringLiteral("itemssalidas"));
    if (!cab || !det) return false;
    // The header's columns in the order they are set, and the lines'.
    enum { eTipoDocumento, eFecha, eCodTercero, eNumeroRef, eFormaPago, eMes, ePuesto, eIdDocSal, eSincronizado, eOrden,
           ePlazo, eVendedor, eContenedor, eReteIva, eReteFuente, eReteICA, eDocumentoOrigen, eNumeroDoc };
    static const QStringList kEnc{"TipoDocumento", "Fecha",    "CodTercero", "NumeroRef",  "FormaPago",       "Mes",
                                  "Puesto",        "IdDocSal", "Sincronizado", "Orden",    "Plazo",           "Vendedor",
                                  "Contenedor",    "ReteIva",  "ReteFuente", "ReteICA",    "DocumentoOrigen", "NumeroDoc"};
    enum { dCodProducto, dCant, dValorUnit, dDtoDir, dDocRelacionado, dIva, dDesSinExis, dFaltante, dOrden, dIdSalida, dIdEnt };
    static const QStringList kDet{"CodProducto", "Cant",       "ValorUnit", "DtoDir", "DocRelacionado", "Iva",
                                  "DesSinExis",  "Faltante",   "Orden",     "IdSalida", "IdEnt"};
    const auto& colEnc = ColumnasDe(columnasEnc_, cab, kEnc);
    const auto& colDet = ColumnasDe(columnasDet_, det, kDet);
    const auto poner = [](const std::vector<scripts::CampoBDPtr>& columnas, int i, const Variant& v) {
        if (!v.isEmpty() && columnas[std::size_t(i)]) columnas[std::size_t(i)]->setValorNew(v);
    };
    // A column the quotation's table lacks (an older company) leaves the sale's default.
    auto de = [&](const char* campo) {
        const int i = enc.Fields().indexOf(QString::fromLatin1(campo));
        return i >= 0 ? enc.Fields()[i].Value() : Variant();
    };
    cab->Nuevo();
    poner(colEnc, eTipoDocumento, Variant(tipo));
    poner(colEnc, eFecha, Variant::fromDate(FechaSesion()));
    poner(colEnc, eCodTercero, Variant(tercero));
    poner(colEnc, eNumeroRef, Variant(QString()));
    poner(colEnc, eFormaPago, Variant(int(Numero(de("FormaPago")))));
    poner(colEnc, eMes, Variant(MesCodigo(FechaSesion())));
    poner(colEnc, ePuesto, Variant(ptoDestino));
    poner(colEnc, eIdDocSal, Variant(id));
    poner(colEnc, eSincronizado, Variant(0));
    poner(colEnc, eOrden, Variant(int(numeros[1])));
    poner(colEnc, ePlazo, Variant(plazo));
    poner(colEnc, eVendedor, de("Vendedor"));
    poner(colEnc, eContenedor, de("Contenedor"));
    poner(colEnc, eReteIva, de("ReteIVA"));
    poner(colEnc, eReteFuente, de("ReteFuente"));
    poner(colEnc, eReteICA, de("ReteICA"));
    poner(colEnc, eDocumentoOrigen, Variant(idCT));

    // The number is taken inside the save, right before the header is written with it; its
    // placeholder must stand in code, not in a literal.
    static const QString kSinNumero = QStringLiteral("~NUMDOC~");
    poner(colEnc, eNumeroDoc, Variant(kSinNumero));
    const QString citado = ado::sqlLiteral(kSinNumero);
    // Written marked too, for the save kept prepared: its values are not read back from the text.
    scripts::Tabla::Marcado marcado{citado, {}, {}};
    QString encabezado = cab->Generar(&marcado);
    cab->Cancelar();
    scripts::cScriptSQL lista;
    if (encabezado.count(kSinNumero) == 1 && encabezado.count(citado) == 1) {
        scripts::cSentenciaPtr e = lista.Add(encabezado.replace(citado, QStringLiteral("{NUMDOC}")));
        e->setParametros(QStringLiteral("NUMDOC|1"));
        if (marcado.sql.count(citado) == 1) {
            e->Marcada = marcado.sql.replace(citado, QStringLiteral("{NUMDOC}"));
            e->Valores = marcado.valores;
        }
    } else {
        // Written otherwise: numbered right after it, in the same save.
        lista.Add(encabezado);
        lista.Add(QStringLiteral("UPDATE documentossalida SET NumeroDoc = {NUMDOC} WHERE IdDocSal = ") + ado::sqlLiteral(id))
            ->setParametros(QStringLiteral("NUMDOC|1"));
    }
    // A quotation another run marked, or unapproved where approval is required, meanwhile
    // changes no row: the whole save is undone, and the quotation as it stands says why.
    const bool conAprobacion = Sesion().requerirApCt;
    scripts::cSentenciaPtr marcas =
        lista.Add(QStringLiteral("UPDATE documentossalida SET Sincronizado = -1, IdDocOS = ") + ado::sqlLiteral(id) +
                  QStringLiteral("  WHERE IdDocSal = ") + ado::sqlLiteral(idCT) +
                  QStringLiteral(" AND IFNULL(Sincronizado, 0) = 0 AND (IdDocOS IS NULL OR IdDocOS = '')") +
                  (conAprobacion ? QStringLiteral(" AND IFNULL(Aprobado, 0) <> 0") : QString()));
    marcas->setParametros(QStringLiteral("UNAFILA|1"));
    if (conAprobacion)
        marcas->SinFila = QStringLiteral("SELECT 'Esta Cotización no ha sido Aprobada' FROM documentossalida WHERE IdDocSal = ") +
                          ado::sqlLiteral(idCT) +
                          QStringLiteral(" AND IFNULL(Sincronizado, 0) = 0 AND (IdDocOS IS NULL OR IdDocOS = '') AND "
                                         "IFNULL(Aprobado, 0) = 0 LOCK IN SHARE MODE");
    // The lines' order numbers were taken together: one counter raise whatever the lines.
    const int ultimo = int(numeros[2]);
    if (ultimo < n) return false;
    int orden = ultimo - n;
    // Lines that write the same columns go in one INSERT of several rows, and the sale's totals
    // are summed once after them all rather than at every row.
    const QString kValores = QStringLiteral("\r\nVALUES ");
    const QString totales = QStringLiteral("CALL TotalesDocSalida(") + ado::sqlLiteral(id) + u')';
    QString columnas, filas, marcadas;
    QList<ado::ParamValue> valores;
    bool conMarcas = true;
    int enFilas = 0;
    const auto soltar = [&] {
        if (enFilas > 0) {
            scripts::cSentenciaPtr s = lista.Add(columnas + kValores + filas);
            s->Totales = totales;
            if (conMarcas) {
                s->Marcada = columnas + kValores + marcadas;
                s->Valores = valores;
            }
        }
        filas.clear();
        marcadas.clear();
        valores.clear();
        conMarcas = true;
        enFilas = 0;
    };
    for (const Linea& l : lineas) {
        ++orden;
        det->Nuevo();
        poner(colDet, dCodProducto, Variant(l.CodProducto));
        poner(colDet, dCant, Variant(l.Cant));
        poner(colDet, dValorUnit, l.ValorUnit);
        poner(colDet, dDtoDir, l.DtoDir);
        poner(colDet, dDocRelacionado, Variant(id));
        poner(colDet, dIva, Variant(l.Iva));
        poner(colDet, dDesSinExis, Variant(l.DesSinExis ? -1 : 0));
        poner(colDet, dFaltante, Variant(l.Faltante));
        poner(colDet, dOrden, Variant(orden));
        poner(colDet, dIdSalida, Variant(id + QStringLiteral("-") + QString::number(orden)));
        poner(colDet, dIdEnt, l.IdEnt.isEmpty() ? Variant::null() : l.IdEnt);
        scripts::Tabla::Marcado linea;
        const QString sentencia = det->Generar(&linea);
        det->Cancelar();
        const qsizetype corte = sentencia.indexOf(kValores);
        if (corte < 0) {
            soltar();
            lista.Add(sentencia)->Totales = totales;
            continue;
        }
        const QString estas = sentencia.left(corte);
        if (estas != columnas || enFilas >= 500) soltar();
        columnas = estas;
        const QString separador = enFilas++ ? QStringLiteral(", ") : QString();
        filas += separador + sentencia.mid(corte + kValores.size());
        if (!linea.sql.startsWith(estas + kValores)) conMarcas = false;
        if (!conMarcas) continue;
        marcadas += separador + linea.sql.mid(corte + kValores.size());
        valores << linea.valores;
    }
    soltar();
    for (const QString& s : credito_.SentenciasPendientes(id)) lista.Add(s);

    // The document type's settings and its resolution stay with the window, as its own
    // document's do: read in one read when it opens (the invoice's) or at its first sale of
    // another type, not at every sale.
    if (!host_.GuardarGenerado(lista, FuenteVenta(ed, tipo), ptoDestino)) return false;
    IdNuevo = id;
    return true;
}

bool GenerarVenta::HayDisponibilidad(const QString& IdDoc, int& IdPuesto) {
    if (host_.GenerarEnBodegaActiva()) {
        IdPuesto = Sesion().puesto;
        return true;
    }
    QStringList bodegas = host_.BodegasFacturacion();
    if (bodegas.isEmpty()) bodegas << QString::number(Sesion().puesto);
    auto& vistas = dataforms::VistasAPP();
    for (const QString& entrada : bodegas) {
        const QString e = entrada.trimmed().toUpper();
        const int bodega = e == QStringLiteral("P") || e == QStringLiteral("PA") ? Sesion().puesto : e.toInt();
        vistas.setEntornoDatos(host_.ED());
        auto v = vistas.IdSql(QStringLiteral("03ExistenciasVsVentas"), QStringLiteral("VISTA"));
        if (!v) continue;
        TsrParametro* pb = v->ObtenerParametro(QStringLiteral("Bodega"));
        TsrParametro* pd = v->ObtenerParametro(QStringLiteral("IdDoc"));
        if (!pb || !pd) continue;
        pb->setValor(Variant(bodega));
        pb->setOk(true);
        pd->setValor(Variant(IdDoc));
        pd->setOk(true);
        if (!vistas.GenerarSQL(v)) continue;
        auto rs = host_.ED()->OpenRS(dataforms::SentenciasDefinicion::Envolver(
            QStringLiteral("SELECT COUNT(*) AS Lineas, SUM(Faltante > 0) AS Cortas FROM ("), v->StrSQL, QStringLiteral(") z;")));
        if (!rs) {
            Ask::msgBox(QStringLiteral("Ocurrió un error"));
            return false;
        }
        if (!rs->isEOF() && Numero(rs->Fields()[QStringLiteral("Lineas")].Value()) > 0 &&
            Numero(rs->Fields()[QStringLiteral("Cortas")].Value()) == 0) {
            IdPuesto = bodega;
            return true;
        }
    }
    return false;
}

}  // namespace telvar::sales
