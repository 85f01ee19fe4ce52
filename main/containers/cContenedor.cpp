/*
 * Reads the figures that spread a container's expenses over its goods, lists its documents and
 * keeps the log of a run. Giving a number to setIdConte starts the reading: CargarResumen fills a
 * query template, runs it, adds lacking columns if it fails and works out the rate from the
 * totals. The same number then selects the documents and names the log. The log methods share
 * archivoLog_, logAbierto_ and rutaLog_ and go in the order IniciarLog, RegistrarLog,
 * FinalizarLog. ED must be set before the number.
 */
#include "cContenedor.h"
#include "FinLinea.h"

#include "Ask.h"
#include "Cifrar.h"
#include "GeneralPRG.h"
#include "SesionPrg.h"
#include "SqlText.h"
#include "StepRunner.h"
#include "TsrADO.h"
#include "TsrCadenas.h"
#include "TsrVista.h"
#include "TsrVistas.h"
#include "TsrSistemaArchivos.h"
#include "VbDate.h"
#include "VbFormat.h"
#include "UnansweredQuestion.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QDir>

namespace telvar::containers {

namespace {


// Day, month, year, hour, minute and second without leading zeros, joined by "_".
QString MarcaTiempo() {
    // The clock is read once so that all six parts belong to the same instant. Two calls within
    // one second give the same text, and names built from it do not sort by time.
    const QDateTime a = QDateTime::currentDateTime();
    return QStringLiteral("%1_%2_%3_%4_%5_%6")
        .arg(a.date().day())
        .arg(a.date().month())
        .arg(a.date().year())
        .arg(a.time().hour())
        .arg(a.time().minute())
        .arg(a.time().second());
}

QString Separador(QChar c, int n) { return QString(n, c); }

}  // namespace

// Joins the fragments of a statement in the order given. The flag passed to CadenaLarga is false
// for the first fragment alone.
QString Lineas(std::initializer_list<QString> lineas) {
    TsrCadenas t;
    bool primera = true;
    for (const QString& l : lineas) {
        t.CadenaLarga(l, !primera);
        primera = false;
    }
    return t.Texto();
}

// A missing value becomes 0, so the result can stand unquoted in a statement where a number is
// expected.
QString NumeroSQL(const Variant& v) {
    if (v.isNull() || v.isEmpty()) return QStringLiteral("0");
    return GeneralPRG::NormalizarNumero(v.toText());
}

// Builds the summary query with the mark [CONTE] still in it; CargarResumen puts the number there.
// Goods and expenses are each summed in their own subquery before the join, so that several
// vouchers do not multiply the goods lines. The LEFT JOINs keep the container's row when it has no
// goods or no expenses: volume and expense then come as 0, while TotalUS and TotalML come as NULL.
QString SqlResumenTipo(std::uint8_t tipoEmpresa) {
    const QString columnas = QStringLiteral("SELECT con.Salida, con.Tipo, con.Facturado, Aprobado, con.TasaCambio, "
                                            "con.PtoDestino, con.VrCmCub, ");
    // Each line is rounded to four decimals before the sum, which can differ from rounding the
    // total: two lines of 0.33336 give 0.3334 + 0.3334 = 0.6668, not 0.6667.
    const QString gastos = QStringLiteral(
        "      SELECT d.Conte Contenedor, SUM(ROUND(Debito * Cambio, 4)) AS GastoTotal ");
    // The costs the closing moves to purchases, so that what is spread is what is closed: each
    // line in pesos at its own rate, as the closing reads it; an annulled voucher is no cost.
    const QString cuentaGastos = QStringLiteral("      WHERE t.TipoComprobante = 'GC' AND Cuenta = '") +
                                 kCuentaCostosContenedor + QStringLiteral("' AND d.conte = '[CONTE]' AND t.ANULADO = 0 ");
    // The measures are DOUBLE columns of two decimals: a product of them alone comes back rounded
    // to hundredths, so the volume is summed as a plain double.
    if (tipoEmpresa == 0)
        return Lineas({columnas,
                       QStringLiteral("       IF(cub.TotalCMs IS NULL, 0, cub.TotalCMs) TotalCMs, "),
                       QStringLiteral("       IF(gas.GastoTotal IS NULL, 0, gas.GastoTotal) GastoTotal, cub.TotalUS, "
                                      "cub.TotalML, con.AfectoCosto "),
                       QStringLiteral("FROM "), QStringLiteral("(( "),
                       QStringLiteral("    SELECT Salida, Tipo, Facturado, Aprobado, TasaCambio, Fecha, AfectoCosto, "
                                      "PtoDestino, VrCmCub "),
                       QStringLiteral("    FROM contenedores WHERE Salida = '[CONTE]' "), QStringLiteral(") con LEFT JOIN  "),
                       QStringLiteral("( "),
                       QStringLiteral("      SELECT d.Contenedor, SUM(CAST(CantCajas AS DOUBLE) * M1 * M2 * M3) TotalCMs, "
                                      "SUM(CantCajas*UndEmp*CostoUS)TotalUS, SUM(CantCajas*UndEmp*CostoUS*TasaCambio)TotalML"),
                       QStringLiteral("      FROM documentosentrada d JOIN itemsentradas i ON d.IdDocEnt = i.DocRelacionado "),
                       QStringLiteral("      WHERE TipoDocumento = 'EM' AND d.Contenedor = '[CONTE]' "),
                       QStringLiteral(") cub ON con.Salida = cub.Contenedor) "), QStringLiteral("LEFT JOIN "),
                       QStringLiteral("( "), gastos,
                       QStringLiteral("      FROM transacciones t JOIN diario d ON t.IdTransaccion = d.CodTransaccion "),
                       cuentaGastos,
                       QStringLiteral(") gas ON con.Salida = gas.Contenedor")});
    // Consolidators measure the cubic volume on the guides; the goods' values still come from
    // the EM lines, as for a commercial company.
    return Lineas({columnas,
                   QStringLiteral("       IF(cub.TotalCMs IS NULL, 0, cub.TotalCMs) TotalCMs, "),
                   QStringLiteral("       IF(gas.GastoTotal IS NULL, 0, gas.GastoTotal) GastoTotal, val.TotalUS, "
                                  "val.TotalML, con.AfectoCosto "),
                   QStringLiteral("FROM ((( SELECT Salida, Tipo, Facturado, Aprobado, TasaCambio, Fecha, AfectoCosto, "
                                  "PtoDestino, VrCmCub FROM contenedores WHERE Salida = '[CONTE]') con LEFT JOIN "),
                   QStringLiteral("( "), QStringLiteral("      SELECT d.Contenedor, SUM(CAST(Cant AS DOUBLE) * M1 * M2 * M3) TotalCMs "),
                   QStringLiteral("      FROM documentossalida d JOIN itemssalidas i ON d.IdDocSal = i.DocRelacionado "),
                   QStringLiteral("      WHERE TipoDocumento = 'SB' AND d.Contenedor = '[CONTE]'"),
                   QStringLiteral(") cub ON con.Salida = cub.Contenedor) "), QStringLiteral("LEFT JOIN "),
                   QStringLiteral("( "),
                   QStringLiteral("      SELECT d.Contenedor, SUM(CantCajas*UndEmp*CostoUS)TotalUS, "
                                  "SUM(CantCajas*UndEmp*CostoUS*TasaCambio)TotalML"),
                   QStringLiteral("      FROM documentosentrada d JOIN itemsentradas i ON d.IdDocEnt = i.DocRelacionado "),
                   QStringLiteral("      WHERE TipoDocumento = 'EM' AND d.Contenedor = '[CONTE]' "),
                   QStringLiteral(") val ON con.Salida = val.Contenedor) "), QStringLiteral("LEFT JOIN "),
                   QStringLiteral("( "), gastos,
                   QStringLiteral("      FROM transacciones t JOIN diario d ON t.IdTransaccion = d.CodTransaccion "),
                   cuentaGastos,
                   QStringLiteral(") gas ON con.Salida = gas.Contenedor")});
}

cContenedor::cContenedor() {
    // A template too: the bracketed marks stay in the stored text. The inner joins mean that a
    // line whose product has no category row keeps the VrCM it had.
    sqlActualizarVrCM_ = Lineas({QStringLiteral("UPDATE itemssalidas i, "), QStringLiteral("( "),
                                 QStringLiteral("    SELECT `IdProd`, `Precio[Lista]` `ValorCm` FROM "),
                                 QStringLiteral("    `productos` p JOIN `categorias` c ON `p`.`Categoria` = `c`.`IdCategoria` "),
                                 QStringLiteral(")t "), QStringLiteral("SET VrCM = t.ValorCm  "),
                                 QStringLiteral("WHERE (i.CodProducto = t.IdProd) AND i.DocRelacionado = '[IdSB]';  ")});
    sqlResumen_ = SqlResumenTipo(0);
    // Only a path is set here and no file is made. IniciarLog replaces it with one inside the LOGs
    // folder.
    rutaLog_ = QDir(TsrSistemaArchivos::RutaApp()).filePath(QStringLiteral("LogContenedores_") + MarcaTiempo() +
                                                           QStringLiteral(".txt"));
}

cContenedor::~cContenedor() = default;

// Gives an empty Variant when no summary was read or it has no row, so a caller can ask for a
// column without testing first.
Variant cContenedor::Resumen(const QString& columna) const {
    if (!rsResumen_ || rsResumen_->isEOF() || rsResumen_->isBOF()) return Variant();
    return rsResumen_->Fields()[columna].Value();
}

// Reads the summary anew on each call, even for the same number. The company type has to be in
// place beforehand, since it decides which template is used. Without a connection the former
// number stays.
void cContenedor::setIdConte(const QString& numero) {
    if (!ED) {
        Ask::msgBox(QStringLiteral("No se ha establecido conexión con el Servidor"), vbOKOnly);
        return;
    }
    idConte_ = numero;
    StepRunner run(Sesion().modoDepuracion);
    run.setMessagePrefix(QStringLiteral("Ocurrio el Error "));
    run.setIcon(vbInformation);
    run.setButtons(StepRunner::Buttons::OkOnly);
    run.step(QStringLiteral("IdConte"), [this] { CargarResumen(); });
}

void cContenedor::CargarResumen() {
    // Consolidators get their own summary; commercial companies the template made at creation.
    const QString plantilla = tipoEmpresa_ == 0 ? sqlResumen_ : SqlResumenTipo(tipoEmpresa_);
    QString sql = plantilla;
    // The mark occurs several times and each one sits between quotes in the template, so the
    // number is escaped but gets no quotes of its own.
    sql.replace(QStringLiteral("[CONTE]"), ado::sqlEscape(idConte_));

    // Columns of contenedores that a database may lack, each with the statement that adds it. The
    // summary names the first four, and its query fails without them; a column newly added to the
    // summary needs an entry here as well.
    static const std::pair<const char*, const char*> kReparaciones[] = {
        {"Aprobado", "ALTER TABLE contenedores ADD COLUMN Aprobado tinyint(1) DEFAULT 0;"},
        {"Facturado", "ALTER TABLE contenedores ADD COLUMN Facturado tinyint(1) DEFAULT 0;"},
        {"Tipo", "ALTER TABLE contenedores ADD COLUMN Tipo VarChar(20) DEFAULT '';"},
        {"AfectoCosto", "ALTER TABLE `contenedores` ADD COLUMN `AfectoCosto` tinyint(1) default '0';"},
        {"EstadoOper", "ALTER TABLE `contenedores` ADD COLUMN `EstadoOper` varchar(20) DEFAULT '';"},
    };
    ado::RecordsetPtr rs;
    // At most two readings: when the first fails, the lacking columns are added and the query is
    // tried once more. If the second fails too, rs stays null and the method leaves below.
    for (int intento = 0; intento < 2 && !rs; ++intento) {
        rs = ED->OpenRS(sql, ado::adLockReadOnly, ado::adOpenStatic, false, true);
        if (rs) break;
        for (const auto& [columna, sentencia] : kReparaciones) {
            if (ED->ExisteCampo(QStringLiteral("contenedores"), QString::fromLatin1(columna))) continue;
            // With this error the answer of ExisteCampo is not taken as a lacking column, and the
            // table is left unaltered.
            if (ED->LastErrorNumber() == 100) return;
            ED->ExecuteSQL(QString::fromUtf8(sentencia));
        }
    }
    if (!rs) return;
    rsResumen_ = rs;
    if (rs->isEOF()) return;

    // The zeros must come before the reading: a NULL column skips its assignment below, and the
    // figure of the container read before would otherwise remain.
    totalCMs_ = 0;
    gastoTotal_ = Currency();
    vrCmCub_ = Currency();
    totalUS_ = 0;
    totalML_ = 0;
    porcentajeGastos_ = 0;

    auto campo = [&rs](const char* c) { return rs->Fields()[QString::fromLatin1(c)].Value(); };
    const Variant tipo = campo("Tipo");
    tipo_ = tipo.isNull() ? QString() : tipo.toText().toUpper();
    if (const Variant v = campo("TotalCMs"); !v.isNull()) totalCMs_ = v.cDbl();
    if (const Variant v = campo("GastoTotal"); !v.isNull()) gastoTotal_ = v.cCur();
    if (const Variant v = campo("TotalUS"); !v.isNull()) totalUS_ = v.cDbl();
    if (const Variant v = campo("TotalML"); !v.isNull()) totalML_ = v.cDbl();

    const double gasto = gastoTotal_.toDouble();
    if (tipo_ == QStringLiteral("CONSOLIDADO") || tipo_ == QStringLiteral("COMPLETO")) {
        // Expenses are spread by volume: 3,000,000 over a volume of 60,000,000 gives 0.05 for each
        // unit. Without volume the rate stays 0, which also avoids a division by zero.
        if (totalCMs_ > 0) vrCmCub_ = Currency::fromDouble(gasto / totalCMs_);
    } else if (tipo_ == QStringLiteral("SIN CUBICAJE")) {
        // Without measures the expenses are spread by the value of the goods. The result is a
        // fraction and not a percentage: 2,000,000 of expenses on goods worth 10,000,000 give 0.2.
        if (totalML_ > 0 && gasto > 0) porcentajeGastos_ = gasto / totalML_;
    } else {
        GeneralPRG::AvisoEstado(QStringLiteral("No se ha definido un tipo de contenedor válido"));
        return;
    }
    // NULL and 0 read as false, any other number as true.
    auto bandera = [&campo](const char* c) {
        const Variant v = campo(c);
        return !v.isNull() && v.cDbl() != 0;
    };
    aprobado_ = bandera("Aprobado");
    facturado_ = bandera("Facturado");
    afectoCostos_ = bandera("AfectoCosto");
}

// --- run log ---

void cContenedor::IniciarLog() {
    // The former log is let go first, so that a start that fails leaves RegistrarLog with nothing
    // to write to and not with the log of an earlier run.
    logAbierto_ = false;
    archivoLog_.reset();
    auto abrir = [this] {
        const QString carpeta = QDir(TsrSistemaArchivos::RutaApp()).filePath(QStringLiteral("LOGs"));
        if (!TsrSistemaArchivos::ExisteArchivo(carpeta, QStringLiteral("FOLDER")) &&
            !TsrSistemaArchivos::CrearFolder(carpeta)) {
            Ask::msgBox(QStringLiteral("No se pudo crear un Directorio para Logs"));
            return;
        }
        // Holds the container and the time, so runs of the same container keep separate files
        // unless they start within the same second.
        rutaLog_ = QDir(carpeta).filePath(QStringLiteral("SALIDA_") + idConte_ + QStringLiteral("_") + MarcaTiempo() +
                                          QStringLiteral(".txt"));
        // Held locally until it is open; the member never receives a file that could not be
        // opened.
        auto f = std::make_unique<QFile>(rutaLog_);
        // Without the Text flag Qt does not translate line ends, so the CR LF pairs are written
        // exactly as given. Truncate empties a file that already has this name.
        if (!f->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            Ask::msgBox(QStringLiteral("No pudo iniciar un Archivo de Registro para este proceso"));
            return;
        }
        f->write("\r\n");
        archivoLog_ = std::move(f);
        // Must be set before the heading is written, because RegistrarLog drops its text while
        // this is false.
        logAbierto_ = true;
        // One reading serves both the date and the hour, which could disagree if midnight fell
        // between two readings.
        const double ahora = VbDate::now();
        RegistrarLog(Separador(u'#', 50) + kCrLf + QStringLiteral("SALIDA: ") + idConte_ + kCrLf +
                     QStringLiteral("Usuario: ") + Sesion().usuario + kCrLf + QStringLiteral("Fecha: ") +
                     VbFormat::format(Variant::fromDate(ahora), QStringLiteral("Short Date")) + QStringLiteral(" Hora: ") +
                     VbFormat::format(Variant::fromDate(ahora), QStringLiteral("Long Time")) + kCrLf +
                     QStringLiteral("Computador: ") + Sesion().nombrePC + kCrLf + Separador(u'#', 50));
    };
    // In debugging mode exceptions are not caught here and reach the caller; otherwise they end in
    // a message and the process goes on without a log.
    if (Sesion().modoDepuracion) {
        abrir();
        return;
    }
    try {
        abrir();
    } catch (const UnansweredQuestion&) {
        // This handler has to stand before the general one, since the first that matches is taken.
        // An unanswered question must reach the caller and not turn into a message about the log.
        throw;
    } catch (const std::exception&) {
        // The exception may have come while the heading was being written, with the file and the
        // flag already set, so both are undone.
        archivoLog_.reset();
        logAbierto_ = false;
        Ask::msgBox(QStringLiteral("No pudo iniciar un Archivo de Registro para este proceso"));
    }
}

void cContenedor::RegistrarLog(const QString& strBuffer) {
    // Without an open log the text is dropped silently, so callers need not know whether the log
    // could be started.
    if (!logAbierto_ || !archivoLog_) return;
    archivoLog_->write((strBuffer + kCrLf).toUtf8());
}

void cContenedor::FinalizarLog(bool MostrarLog) {
    // Closed before it is shown, so that the text still in the buffer is in the file when another
    // program opens it. The path outlives the file object and serves the lines below.
    if (archivoLog_) archivoLog_->close();
    archivoLog_.reset();
    logAbierto_ = false;
    if (MostrarLog && !Cifrar::AbrirArchivo(rutaLog_))
        Ask::msgBox(QStringLiteral("No hay en este equipo un programa que muestre el resumen. Quedó guardado en:\r\n") +
                        QDir::toNativeSeparators(rutaLog_),
                    vbInformation, QStringLiteral("Registro de eventos"));
}

// --- document lists ---

ado::RecordsetPtr cContenedor::DocumentosC(const QString& TD) {
    // The type is accepted in either case. Each list has one row per document, with its quantities
    // summed. A document without lines does not appear, because the lines are joined with an inner
    // join, while one without client or supplier does, with those names as NULL.
    const QString td = TD.toUpper();
    const QString conte = ado::sqlEscape(idConte_);
    QString sql;
    if (td == QStringLiteral("SB")) {
        // Only this list carries CodTercero besides the document's key, which is IdDocSal here and
        // IdDocEnt in the list below.
        sql = Lineas({QStringLiteral("SELECT d.TipoDocumento, d.NumeroDoc, d.Fecha, c.Codigo Marca, c.Nombre, p.Nombre Proveedor, "
                                     "SUM(Cant) Bultos, IdDocSal, d.CodTercero "),
                      QStringLiteral("FROM ((documentossalida d JOIN itemssalidas i ON d.IdDocSal = i.DocRelacionado) "),
                      QStringLiteral("LEFT JOIN terceros c ON c.IdTercero = d.CodTercero) "),
                      QStringLiteral("LEFT JOIN terceros p ON d.Tercero2 = p.IdTercero "),
                      QStringLiteral("WHERE d.TipoDocumento = 'SB' AND d.Contenedor = '") + conte +
                          QStringLiteral("' GROUP BY DocRelacionado"),
                      QStringLiteral("ORDER BY c.Codigo, p.Nombre, d.Orden")});
    } else if (td == QStringLiteral("TR") || td == QStringLiteral("CO")) {
        // Both types are entry documents and share one query. The type is joined into the text as
        // it is, which holds because the test above admits just these two values.
        sql = Lineas({QStringLiteral("SELECT d.TipoDocumento, d.NumeroDoc, d.Fecha, c.Codigo Marca, c.Nombre, p.Nombre Proveedor, "
                                     "SUM(Cant) Bultos, IdDocEnt "),
                      QStringLiteral("FROM ((documentosentrada d JOIN itemsentradas i ON d.IdDocEnt = i.DocRelacionado) "),
                      QStringLiteral("LEFT JOIN terceros c ON c.IdTercero = d.CodTercero) "),
                      QStringLiteral("LEFT JOIN terceros p ON d.Tercero2 = p.IdTercero "),
                      QStringLiteral("WHERE d.TipoDocumento = '") + td + QStringLiteral("' AND d.Contenedor = '") + conte +
                          QStringLiteral("' GROUP BY DocRelacionado "),
                      QStringLiteral("ORDER BY c.Codigo, p.Nombre, d.Orden")});
    } else {
        Ask::msgBox(QStringLiteral("El Tipo de Documento << ") + td + QStringLiteral(" >> No esta definido "), vbOKOnly);
        return nullptr;
    }
    // Tested after the type, so a wrong type is reported even without a connection. Callers must
    // expect a null result in both cases, and here no message is shown.
    if (!ED) return nullptr;
    return ED->OpenRS(sql, ado::adLockReadOnly, ado::adOpenStatic, false, true);
}

ado::RecordsetPtr cContenedor::DocumentosTR() { return DocumentosC(QStringLiteral("TR")); }

// Answers and also informs: for any type but CONSOLIDADO a message is shown before false is
// returned, so the caller need not add its own. NULL is given a name of its own and ends in the
// message about a wrong value.
bool EsConsolidado(const Variant& tipo) {
    const QString t = tipo.isNull() ? QStringLiteral("INDEFINIDO") : tipo.toText().toUpper();
    if (t == QStringLiteral("CONSOLIDADO")) return true;
    const QString titulo = QStringLiteral("TelvarSQL - Facturacion");
    if (t == QStringLiteral("COMPLETO"))
        Ask::msgBox(QStringLiteral("Los Contenedores Completos se Facturan por Contabilidad"), vbInformation, titulo);
    else
        Ask::msgBox(QStringLiteral("Este contenedor tiene un valor errado en el campo TIPO"), vbInformation, titulo);
    return false;
}

ado::RecordsetPtr AbrirVistaContenedor(const QString& id, const QString& parametro) {
    dataforms::TsrVistas& vistas = dataforms::VistasAPP();
    dataforms::TsrVistaPtr v = vistas.IdSql(id, QStringLiteral("VISTA"));
    // The parameter has to be in place before ABRIR runs in the next line. The tests there go from
    // left to right, so a view that was not found is never opened.
    if (v) v->setParametro(parametro);
    if (!v || !vistas.ABRIR(v) || !v->DataSet1()) {
        // A waiting cursor set by the caller would stay over the message, so one is taken off
        // first. The cursor is asked for only when an application object exists.
        if (QGuiApplication::instance() && QGuiApplication::overrideCursor()) QGuiApplication::restoreOverrideCursor();
        Ask::msgBox(QStringLiteral("Ocurrio un Error Abriendo el DataSet"));
        return nullptr;
    }
    return v->DataSet1();
}

// Reads the whole summary through a temporary object for the sake of one flag, so the caller's own
// container and its log are not touched. The connection is only borrowed, and it is set before the
// number because setIdConte refuses to work without it.
bool AfectoCostosContenedor(dbaccess::TsrADO& ed, const QString& salida) {
    cContenedor c;
    c.ED = &ed;
    c.setIdConte(salida);
    return c.AfectoCostos();
}

}  // namespace telvar::containers
