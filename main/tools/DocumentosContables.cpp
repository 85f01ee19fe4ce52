#include "DocumentosContables.h"

#include <QApplication>
#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <map>
#include <array>

#include "AdaptadoresTsrADO.h"
#include "AnfitrionHerramienta.h"
#include "Ask.h"
#include "Currency.h"
#include "ExcelHelpers.h"
#include "FormatoNumeracion.h"
#include "GeneralPRG.h"
#include "GeneralPRGPermisos.h"
#include "NumerosComprobante.h"
#include "SesionPrg.h"
#include "StepRunner.h"
#include "Tablas.h"
#include "TsrADO.h"
#include "TsrFuente.h"
#include "TsrParametros.h"
#include "TsrRSs.h"
#include "VbDate.h"
#include "VbError.h"

namespace telvar::tools {

namespace {

// The lines of the chosen vouchers: type by value, both dates included, annulled ones left out.
QString FiltroLineas(const QString& tipo, double desde, double hasta) {
    return QStringLiteral("FROM transacciones t JOIN diario d ON d.CodTransaccion = t.IdTransaccion "
                          "WHERE t.TipoComprobante = %1 AND t.Fecha BETWEEN '%2' AND '%3' AND t.ANULADO = 0")
        .arg(dbaccess::TsrADO::Literal(tipo), GeneralPRG::FechaSQL(desde), GeneralPRG::FechaSQL(hasta));
}

std::array<QString, 4> Selecciones(const QString& tipo, double desde, double hasta) {
    const QString lineas = FiltroLineas(tipo, desde, hasta);
    // The journal keeps no salesperson or price list per line: their columns stay empty.
    const QString datos =
        QStringLiteral(
            "SELECT t.IdTransaccion AS IdTransaccion_Ori, '@IDTRAN' AS IdTransaccion, t.TipoComprobante, "
            "t.NumeroComp AS NumeroComp_Ori, '@NUMCOMP' AS NumeroComp, t.Fecha, t.NumeroRef, t.Concepto, t.Conte, "
            "t.Sucursal, 0 AS PreAprobado, 0 AS Aprobado, '@IDTRAN' AS CodTransaccion, d.Asiento AS Asiento_Ori, "
            "'@ASIENTO' AS Asiento, d.Cuenta, p.Descripcion AS NombreCuenta_Ori, '' AS NombreCuenta_Des, d.Concepto, "
            "d.Base, d.Debito, d.Credito, d.Cambio, d.Tercero, "
            "IF(ter.Apellido IS NULL, ter.Nombre, CONCAT(ter.Nombre, ' ', ter.Apellido)) AS Nombre_Ori, '' AS Nombre_Des, "
            "d.CruzarCon, d.EsPrincipal, d.Plazo AS plazo, NULL AS Vendedor, NULL AS ListaPrecios, d.Puesto, "
            "d.CentroCostos, d.VariableIC, d.ConceptoGrp, d.ConceptoGrl "
            "FROM transacciones t JOIN diario d ON d.CodTransaccion = t.IdTransaccion "
            "LEFT JOIN puc p ON p.Codigo = d.Cuenta LEFT JOIN terceros ter ON ter.IdTercero = d.Tercero "
            "WHERE %1 ORDER BY t.Fecha, t.NumeroComp, d.Orden")
            .arg(lineas.mid(lineas.indexOf(QLatin1String("WHERE ")) + 6));
    const QString terceros = QStringLiteral("(SELECT DISTINCT d.Tercero ") + lineas + QStringLiteral(")");
    return {datos,
            QStringLiteral("SELECT c.* FROM contribuyentes c JOIN (SELECT ter.CodigoContrib, MIN(CONCAT(ter.Nombre, ' ', "
                           "IFNULL(ter.Apellido, ''))) AS Orden FROM terceros ter WHERE ter.IdTercero IN %1 "
                           "GROUP BY ter.CodigoContrib) x ON x.CodigoContrib = c.NumeroDocu ORDER BY x.Orden")
                .arg(terceros),
            QStringLiteral("SELECT ter.* FROM terceros ter WHERE ter.IdTercero IN %1 ORDER BY ter.Nombre, ter.Apellido")
                .arg(terceros),
            // Accounts missing from the chart give, together, one empty row.
            QStringLiteral("SELECT DISTINCT p.* FROM (SELECT DISTINCT d.Cuenta ") + lineas +
                QStringLiteral(") u LEFT JOIN puc p ON p.Codigo = u.Cuenta ORDER BY p.Codigo")};
}

bool EmpiezaArroba(const QString& s) { return s.startsWith(u'@'); }

QString TextoCelda(const xl::Worksheet& hoja, int fila, int col) {
    const Variant v = hoja.cells(fila, col).value();
    return v.isNull() || v.isEmpty() ? QString() : v.toText();
}

// An amount cell: empty is 0; anything else must read as a number.
Currency ImporteCelda(const Variant& v) {
    if (v.isNull() || v.isEmpty()) return Currency();
    if (v.isString() && v.stringValue().trimmed().isEmpty()) return Currency();
    return v.cCur();
}

// Voucher and line part of the sheet: the header of each column, its table field and the
// column where the line part begins.
struct MapaColumnas {
    static constexpr int kMaxColumnas = 256;
    std::array<QString, kMaxColumnas + 1> Encabezado, Campo;
    // Per column, read once: its field name upper-cased and that field in each table (null if none).
    std::array<QString, kMaxColumnas + 1> CampoMayus;
    std::array<scripts::CampoBDPtr, kMaxColumnas + 1> EnTrans, EnDiario;
    int ColCuenta = 0, ColTercero = 0, ColNombreCuenta = 0, ColNombre = 0;
    int Frontera = 0;
};

void ConstruirMapa(const xl::Worksheet& hoja, const xl::RangoHoja& r, scripts::Tabla& trans, scripts::Tabla& diario,
                   MapaColumnas& m) {
    if (r.ColFin > MapaColumnas::kMaxColumnas || r.ColIni < 1) throw VbError(9, QStringLiteral("Subscript out of range"));
    m.Frontera = r.ColFin;
    for (int c = r.ColIni; c <= r.ColFin; ++c) {
        const QString h = TextoCelda(hoja, r.FilaIni, c);
        const QString H = h.toUpper();
        m.Encabezado[size_t(c)] = h;
        if (H == QLatin1String("NOMBRECUENTA_DES")) m.ColNombreCuenta = c;
        if (H == QLatin1String("NOMBRE_DES")) m.ColNombre = c;
        if (H == QLatin1String("CUENTA")) m.ColCuenta = c;
        if (H == QLatin1String("TERCERO")) m.ColTercero = c;
        if (H.endsWith(QLatin1String("_ORI"))) {
            m.Campo[size_t(c)] = h;
            continue;
        }
        scripts::CampoBDPtr campo;
        if (m.Frontera == r.ColFin && trans.CamposBD().Existe(h, &campo)) {
            m.Campo[size_t(c)] = campo->Nombre;
            campo->InxAux = c;
        }
        if (diario.CamposBD().Existe(h, &campo)) {
            m.Campo[size_t(c)] = campo->Nombre;
            campo->InxAux = c;
            if (H == QLatin1String("CODTRANSACCION")) m.Frontera = c;
        }
    }
    for (int c = r.ColIni; c <= r.ColFin; ++c) {
        const QString& campo = m.Campo[size_t(c)];
        if (campo.isEmpty()) continue;
        m.CampoMayus[size_t(c)] = campo.toUpper();
        trans.CamposBD().Existe(campo, &m.EnTrans[size_t(c)]);
        diario.CamposBD().Existe(campo, &m.EnDiario[size_t(c)]);
    }
}

// The import pass: one transaction; the rows go in by blocks; refused vouchers and lines are
// listed before the commit.
class PaseImportacion {
public:
    PaseImportacion(dbaccess::TsrADO& ed, xl::Workbook& libro, xl::Worksheet& hoja, const xl::RangoHoja& r,
                    scripts::Tabla& trans, scripts::Tabla& diario, const MapaColumnas& m)
        : ed_(ed), libro_(libro), hoja_(hoja), r_(r), trans_(trans), diario_(diario), m_(m) {}

    void Ejecutar(xl::Application& excel);

private:
    struct Escritura {
        int col;
        Variant valor;
    };
    // Cell by cell; false ends the pass (already rolled back).
    bool Celda(int fila, int col);
    bool Detener(const QString& mensaje);
    void Asignar(scripts::Tabla& t, const QString& campo, const Variant& v) {
        scripts::CampoBDPtr c;
        if (t.CamposBD().Existe(campo, &c)) c->setValorNew(v);
    }
    static void Asignar(const scripts::CampoBDPtr& c, const Variant& v) {
        if (c) c->setValorNew(v);
    }
    // The value of the column the field was mapped to (`valor` when that is this one).
    Variant ValorColumna(const scripts::CampoBDPtr& c, int fila, int col, const Variant& valor) {
        if (!c || c->InxAux <= 0) return Variant();
        return c->InxAux == col ? valor : hoja_.cells(fila, c->InxAux).value();
    }

    dbaccess::TsrADO& ed_;
    xl::Workbook& libro_;
    xl::Worksheet& hoja_;
    const xl::RangoHoja& r_;
    scripts::Tabla& trans_;
    scripts::Tabla& diario_;
    const MapaColumnas& m_;

    // A voucher of the sheet: its INSERT is queued with its first row.
    struct Vale {
        QString llave, tipo, numero;
        bool insertado = false;
        Currency debito, credito;
    };
    // A row of a voucher waiting for its block: its header (first row only) and its line.
    struct FilaPendiente {
        int fila = 0;
        size_t vale = 0;
        QString cabeza, linea;
        QList<Escritura> escrComprobante, escrLinea;
        Currency debito, credito;
        bool lineaOk = false;
    };
    static constexpr size_t kFilasPorBloque = 1000;
    // Writes the queued rows, one multi-row INSERT per table and column set; a block the server
    // refuses is undone to its savepoint and written row by row, so each refusal is named.
    bool Escribir(bool final);
    bool EnBloques(const QStringList& sentencias);
    // The keys of the rows from `fila` to the end of its block, taken at once: the journal
    // numbers of the "@" lines; the registry and voucher numbers of the vouchers that begin there.
    int FinBloque(int fila) const { return std::min(r_.FilaFin, fila + int(kFilasPorBloque) - 1); }
    int Columna(const char* campo) const;
    bool ReservarAsientos(int fila);
    bool ReservarComprobantes(int fila);
    // The voucher number of `fila` from the numbers of its type taken for the block at once;
    // those left unused at the end are given back before the commit.
    bool TomarNumero(int fila, QString& motivo);
    bool DevolverNumeros();
    void CerrarComprobante(const Vale& v);

    std::unique_ptr<dbaccess::TsrFuente> tipo_;
    struct Numeros {
        QString tipo;
        int resolucion = 0;
        QStringList numeros;
        qsizetype usados = 0;
    };
    std::map<QString, Numeros> numeros_;  // by type and resolution
    QString origenAct_ = QStringLiteral("!?\?\?!!!!"), origenAnt_;
    bool nuevo_ = false, generado_ = false;
    QString llave_, numero_, tipoActual_;
    int consecT_ = 0, consecD_ = 0, siguienteD_ = 0, ultimoD_ = -1, siguienteT_ = 0, ultimoT_ = -1;
    qint64 siguienteDoc_ = 0;
    QStringList registros_;  // the registry rows of the new vouchers, written before their block
    Currency debito_, credito_, tasa_ = Currency::fromInt(1);
    unsigned blancos_ = 1;
    QList<Escritura> escrComprobante_, escrLinea_;
    std::vector<Vale> vales_;
    std::vector<FilaPendiente> cola_;
    size_t cerrados_ = 0;
    QStringList rechazados_;
    QStringList llavesNuevas_;
    bool fin_ = false;
};

bool PaseImportacion::Detener(const QString& mensaje) {
    ed_.ROLLBACK();
    fin_ = true;
    if (!mensaje.isEmpty()) Ask::msgBox(mensaje);
    return false;
}

void PaseImportacion::CerrarComprobante(const Vale& v) {
    if (!v.insertado || v.debito == v.credito) return;
    const QString cmp = QStringLiteral("El comprobante ") + v.tipo + QStringLiteral(": ") + v.numero;
    if (ed_.ExecuteSQL(QStringLiteral("UPDATE transacciones SET Ok = 0 WHERE IdTransaccion = ") +
                       dbaccess::TsrADO::Literal(v.llave)))
        Ask::msgBox(cmp + QString::fromUtf8(". Está descuadrado") + kCrLf + QStringLiteral("Se guardó como TRANSACCION TEMPORAL"));
    else
        Ask::msgBox(cmp + QString::fromUtf8(". Quedó descuadrado") + kCrLf +
                    QStringLiteral("Pero no se pudo marcar como TRANSACCION TEMPORAL, ") + kCrLf +
                    QStringLiteral("Por favor tome nota de esto para que lo pueda corregir manualmente cuando termine el proceso"));
}

bool PaseImportacion::Celda(int fila, int col) {
    const QString& N = m_.CampoMayus[size_t(col)];
    const scripts::CampoBDPtr& enTrans = m_.EnTrans[size_t(col)];
    const scripts::CampoBDPtr& enDiario = m_.EnDiario[size_t(col)];
    const Variant valor = hoja_.cells(fila, col).value();
    const QString texto = valor.isNull() || valor.isEmpty() ? QString() : valor.toText();
    auto& sesion = Sesion();
    if (N == QLatin1String("IDTRANSACCION_ORI")) {
        origenAnt_ = origenAct_;
        origenAct_ = texto;
        if (origenAnt_.isEmpty() && origenAct_.isEmpty()) ++blancos_;
        if (origenAnt_ != origenAct_) {
            trans_.Cancelar();
            trans_.Nuevo();
            nuevo_ = true;
            generado_ = false;
        }
        return true;
    }
    if (nuevo_) {
        if (N == QLatin1String("IDTRANSACCION")) {
            if (EmpiezaArroba(texto)) {
                // Said, so that a stop is never taken for an import that went well.
                if (siguienteT_ > ultimoT_ && !ReservarComprobantes(fila)) return false;
                const qint64 orden = siguienteDoc_++;
                registros_ << ed_.SentenciaNuevoDoc(dbaccess::FormatoNumeracion::IdRegistro(sesion.prefijo, orden),
                                                    QStringLiteral("transacciones"), orden);
                consecT_ = siguienteT_++;
                llave_ = sesion.prefijo + u'-' + QString::number(consecT_);
                Asignar(enTrans, Variant(llave_));
                Asignar(trans_, QStringLiteral("Orden"), Variant(consecT_));
            } else {
                llave_ = texto;
                Asignar(enTrans, valor);
            }
        } else if (N == QLatin1String("TIPOCOMPROBANTE")) {
            if (!tipo_) {
                tipo_ = std::make_unique<dbaccess::TsrFuente>();
                tipo_->ED = &ed_;
                tipo_->setID(texto.toUpper());
            } else if (tipo_->ID().toUpper() != texto) {
                tipo_->setID(texto.toUpper());
            }
            tipoActual_ = texto;
            Asignar(enTrans, valor);
        } else if (N == QLatin1String("NUMEROCOMP")) {
            if (!tipo_)
                return Detener(QString::fromUtf8("La columna [NumeroComp] está antes de [TipoComprobante]. No se importó nada"));
            tipo_->ConfigConsec(sesion.caja, sesion.sucursal);
            if (EmpiezaArroba(texto)) {
                QString motivo;
                if (!TomarNumero(fila, motivo))
                    return Detener(QStringLiteral("No fué posible numerar el comprobante [") + tipoActual_ +
                                   QStringLiteral("]. No se importó nada") + (motivo.isEmpty() ? QString() : kCrLf + motivo));
            } else {
                numero_ = texto;
            }
            Asignar(enTrans, Variant(numero_));
        } else if (N == QLatin1String("FECHA")) {
            const double f = texto.trimmed().isEmpty() ? sesion.fechaProg : valor.cDate();
            Asignar(enTrans, Variant::fromDate(VbDate::dayPart(f)));
        } else if (N == QLatin1String("ORDEN")) {
            Asignar(enTrans, Variant(consecT_));
        } else if (enTrans) {
            Asignar(enTrans, ValorColumna(enTrans, fila, col, valor));
        }
    }
    if (N == QLatin1String("CODTRANSACCION")) {
        Asignar(enDiario, EmpiezaArroba(texto) ? Variant(llave_) : valor);
    } else if (N == QLatin1String("ASIENTO")) {
        if (EmpiezaArroba(texto)) {
            if (consecD_ == 0) {
                if (siguienteD_ > ultimoD_ && !ReservarAsientos(fila))
                    return Detener(QStringLiteral("No fué posible obtener el consecutivo de [diario]. No se importó nada"));
                consecD_ = siguienteD_++;
            }
            Asignar(diario_, QStringLiteral("Orden"), Variant(consecD_));
            Asignar(enDiario, Variant(llave_ + u'-' + QString::number(consecD_)));
        } else {
            Asignar(enDiario, valor);
        }
    } else if (N == QLatin1String("DEBITO") || N == QLatin1String("CREDITO") || N == QLatin1String("CAMBIO")) {
        const Currency c = ImporteCelda(valor);
        (N == QLatin1String("DEBITO") ? debito_ : N == QLatin1String("CREDITO") ? credito_ : tasa_) = c;
        Asignar(enDiario, Variant(c));
    } else if (enDiario) {
        Asignar(enDiario, ValorColumna(enDiario, fila, col, valor));
    }
    if (EmpiezaArroba(texto)) {
        // Kept until the row's voucher or line is in: a refused one keeps its placeholders.
        if (N == QLatin1String("IDTRANSACCION"))
            escrComprobante_ << Escritura{col, Variant(u'\'' + llave_)};
        else if (N == QLatin1String("NUMEROCOMP"))
            escrComprobante_ << Escritura{col, Variant(u'\'' + numero_)};
        else if (N == QLatin1String("CODTRANSACCION"))
            escrLinea_ << Escritura{col, Variant(u'\'' + llave_)};
        else if (N == QLatin1String("ASIENTO"))
            escrLinea_ << Escritura{col, Variant(u'\'' + llave_ + u'-' + QString::number(consecD_))};
    }
    return true;
}

int PaseImportacion::Columna(const char* campo) const {
    for (int c = r_.ColIni; c <= r_.ColFin; ++c)
        if (m_.Campo[size_t(c)].compare(QLatin1String(campo), Qt::CaseInsensitive) == 0) return c;
    return 0;
}

bool PaseImportacion::ReservarAsientos(int fila) {
    const int col = Columna("ASIENTO");
    int cuantos = 0;
    for (int f = fila; f <= FinBloque(fila); ++f)
        if (EmpiezaArroba(TextoCelda(hoja_, f, col))) ++cuantos;
    cuantos = std::max(cuantos, 1);
    const int ultimo = ed_.TablaConsec(QStringLiteral("diario"), cuantos);
    if (ultimo <= 0) return false;
    siguienteD_ = ultimo - cuantos + 1;
    ultimoD_ = ultimo;
    return true;
}

bool PaseImportacion::ReservarComprobantes(int fila) {
    const int colOrigen = Columna("IDTRANSACCION_ORI"), colId = Columna("IDTRANSACCION");
    // The voucher of `fila` itself, and each later row that begins another one.
    int cuantos = 1;
    QString anterior = colOrigen ? TextoCelda(hoja_, fila, colOrigen) : QString();
    for (int f = fila + 1; colOrigen && f <= FinBloque(fila); ++f) {
        const QString origen = TextoCelda(hoja_, f, colOrigen);
        if (!origen.isEmpty() && origen != anterior && EmpiezaArroba(TextoCelda(hoja_, f, colId))) ++cuantos;
        anterior = origen;
    }
    const int ultimoDoc = ed_.TablaConsec(QStringLiteral("documentos"), cuantos);
    if (ultimoDoc <= 0)
        return Detener(QString::fromUtf8("No fué posible registrar el documento del comprobante. No se importó nada") + kCrLf +
                       ed_.LastErrorDesc());
    const int ultimo = ed_.TablaConsec(QStringLiteral("transacciones"), cuantos);
    if (ultimo <= 0)
        return Detener(QStringLiteral("No fué posible obtener el consecutivo de [transacciones]. No se importó nada"));
    siguienteDoc_ = ultimoDoc - cuantos + 1;
    siguienteT_ = ultimo - cuantos + 1;
    ultimoT_ = ultimo;
    return true;
}

bool PaseImportacion::TomarNumero(int fila, QString& motivo) {
    const QString tipo = tipo_->ID().toUpper();
    const int resolucion = tipo_->ManejaResoluciones() ? tipo_->Resolucion() : 0;
    Numeros& n = numeros_[tipo + u'/' + QString::number(resolucion)];
    if (n.usados == n.numeros.size()) {
        // This voucher and each later one of the block that begins with a "@" number of this type.
        const int colOrigen = Columna("IDTRANSACCION_ORI"), colNumero = Columna("NUMEROCOMP"),
                  colTipo = Columna("TIPOCOMPROBANTE");
        int cuantos = 1;
        QString anterior = colOrigen ? TextoCelda(hoja_, fila, colOrigen) : QString();
        for (int f = fila + 1; colOrigen && f <= FinBloque(fila); ++f) {
            const QString origen = TextoCelda(hoja_, f, colOrigen);
            if (origen != anterior && EmpiezaArroba(TextoCelda(hoja_, f, colNumero)) &&
                (!colTipo || TextoCelda(hoja_, f, colTipo).toUpper() == tipo))
                ++cuantos;
            anterior = origen;
        }
        const QStringList tomados = dbaccess::NuevosComprobantes(ed_, *tipo_, Sesion().sucursal, cuantos, motivo);
        if (tomados.isEmpty()) return false;
        // Numbers of an earlier take are all used: the new ones follow them.
        n = Numeros{tipo, resolucion, tomados, 0};
    }
    numero_ = n.numeros[n.usados++];
    return true;
}

bool PaseImportacion::DevolverNumeros() {
    for (auto& [clave, n] : numeros_) {
        const int sobran = int(n.numeros.size() - n.usados);
        QString motivo;
        if (sobran > 0 && !dbaccess::DevolverComprobantes(ed_, n.tipo, Sesion().sucursal, n.resolucion, sobran, motivo))
            return Detener(QStringLiteral("No fué posible numerar el comprobante [") + n.tipo +
                           QStringLiteral("]. No se importó nada") + kCrLf + motivo);
        n.numeros = n.numeros.mid(0, n.usados);
    }
    return true;
}

bool PaseImportacion::EnBloques(const QStringList& sentencias) {
    // Statements of one table and column set differ only in their row of values.
    static const QRegularExpression valoresRe(QStringLiteral("\\s+VALUES\\s*\\("), QRegularExpression::CaseInsensitiveOption);
    const QString valores = QStringLiteral("\r\nVALUES ");
    QStringList cabezas;
    QHash<QString, QStringList> filas;
    for (const QString& s : sentencias) {
        const auto m = valoresRe.match(s);
        if (!m.hasMatch()) {
            if (!ed_.ExecuteSQL(s)) return false;
            continue;
        }
        const QString cabeza = s.left(m.capturedStart());
        if (!filas.contains(cabeza)) cabezas << cabeza;
        QString fila = s.mid(m.capturedEnd() - 1).trimmed();
        if (fila.endsWith(u';')) fila.chop(1);
        filas[cabeza] << fila;
    }
    for (const QString& cabeza : cabezas) {
        const QStringList& f = filas[cabeza];
        for (qsizetype i = 0; i < f.size(); i += qsizetype(kFilasPorBloque))
            if (!ed_.ExecuteSQL(cabeza + valores + f.mid(i, qsizetype(kFilasPorBloque)).join(QStringLiteral(", "))))
                return false;
    }
    return true;
}

bool PaseImportacion::Escribir(bool final) {
    const QString perdida = QString::fromUtf8("Se perdió la conexión con el servidor. No se importó nada");
    const QString punto = QStringLiteral("SAVEPOINT importacion");
    const QString volver = QStringLiteral("ROLLBACK TO SAVEPOINT importacion");
    auto deshacer = [&] {
        // Only a transaction still open may be written row by row.
        if (!ed_.TransaccionIniciada()) return Detener(perdida);
        if (!ed_.ExecuteSQL(volver)) return Detener(QString::fromUtf8("No fué posible deshacer un bloque. No se importó nada") +
                                                    kCrLf + ed_.LastErrorDesc());
        return true;
    };
    if (!registros_.isEmpty()) {
        if (!EnBloques(registros_))
            return Detener(ed_.TransaccionIniciada()
                               ? QString::fromUtf8("No fué posible registrar el documento del comprobante. No se importó nada") +
                                     kCrLf + ed_.LastErrorDesc()
                               : perdida);
        registros_.clear();
    }
    if (!cola_.empty()) {
        if (!ed_.ExecuteSQL(punto)) return Detener(perdida + kCrLf + ed_.LastErrorDesc());
        QStringList cabezas;
        for (const FilaPendiente& f : cola_)
            if (!f.cabeza.isEmpty()) cabezas << f.cabeza;
        const bool enteras = EnBloques(cabezas);
        if (!enteras && !deshacer()) return false;
        for (const FilaPendiente& f : cola_) {
            if (f.cabeza.isEmpty()) continue;
            Vale& v = vales_[f.vale];
            v.insertado = enteras || ed_.ExecuteSQL(f.cabeza);
            if (!ed_.TransaccionIniciada()) return Detener(perdida);
            if (v.insertado)
                llavesNuevas_ << v.llave;
            else
                rechazados_ << QStringLiteral("Comprobante ") + v.tipo + QStringLiteral(": ") + v.numero +
                                   QStringLiteral(" (fila ") + QString::number(f.fila) + QStringLiteral(") ") +
                                   ed_.LastErrorDesc();
        }
        if (!ed_.ExecuteSQL(punto)) return Detener(perdida + kCrLf + ed_.LastErrorDesc());
        QStringList lineas;
        for (const FilaPendiente& f : cola_)
            if (!f.linea.isEmpty() && vales_[f.vale].insertado) lineas << f.linea;
        const bool todas = EnBloques(lineas);
        if (!todas && !deshacer()) return false;
        for (FilaPendiente& f : cola_) {
            Vale& v = vales_[f.vale];
            if (!v.insertado) continue;
            if (!f.linea.isEmpty()) {
                f.lineaOk = todas || ed_.ExecuteSQL(f.linea);
                if (!ed_.TransaccionIniciada()) return Detener(perdida);
                if (f.lineaOk) {
                    v.debito += f.debito;
                    v.credito += f.credito;
                } else {
                    rechazados_ << QStringLiteral("Linea de la fila ") + QString::number(f.fila) + QStringLiteral(": ") +
                                       ed_.LastErrorDesc();
                }
            }
            for (const Escritura& e : f.escrComprobante) hoja_.cells(f.fila, e.col).setValue(e.valor);
            if (f.lineaOk)
                for (const Escritura& e : f.escrLinea) hoja_.cells(f.fila, e.col).setValue(e.valor);
        }
        cola_.clear();
    }
    // A voucher is closed once the rows after it began another one.
    const size_t hasta = final ? vales_.size() : vales_.empty() ? 0 : vales_.size() - 1;
    for (; cerrados_ < hasta; ++cerrados_) CerrarComprobante(vales_[cerrados_]);
    if (!ed_.TransaccionIniciada()) return Detener(perdida);
    return true;
}

void PaseImportacion::Ejecutar(xl::Application& excel) {
    StepRunner run(Sesion().modoDepuracion);
    run.setMessagePrefix(QStringLiteral("Ocurrio el error: "));
    run.setRollback([this] {
        if (ed_.TransaccionIniciada()) ed_.ROLLBACK();
    });
    if (!ed_.BEGIN()) return;
    for (int fila = r_.FilaIni + 1; fila <= r_.FilaFin && !fin_; ++fila) {
        debito_ = credito_ = Currency();
        tasa_ = Currency::fromInt(1);
        consecT_ = consecD_ = 0;
        nuevo_ = false;
        escrComprobante_.clear();
        escrLinea_.clear();
        GeneralPRG::AvisoEstado(QStringLiteral("insertando item ") + QString::number(fila));
        // The window is painted every few rows: once a row, that cost as much as the row's own work.
        if (fila % 32 == 0) QApplication::processEvents();
        diario_.Cancelar();
        diario_.Nuevo();
        for (int col = r_.ColIni; col <= r_.ColFin && !fin_; ++col) {
            if (m_.Campo[size_t(col)].isEmpty()) continue;
            if (!run.step(QStringLiteral("celda"), [&] { Celda(fila, col); })) return;
        }
        // After a lost connection nothing more may be written: it would go in outside the transaction.
        if (!fin_ && !ed_.TransaccionIniciada())
            Detener(QString::fromUtf8("Se perdió la conexión con el servidor. No se importó nada"));
        if (fin_) {
            excel.setVisible(true);
            return;
        }
        if (nuevo_) {
            if (origenAct_.isEmpty()) {
                ++blancos_;
            } else {
                blancos_ = 0;
                Asignar(trans_, QStringLiteral("Auto"), Variant(-1));
                // The month follows the date's value, whatever its text looks like.
                scripts::CampoBDPtr fecha;
                if (trans_.CamposBD().Existe(QStringLiteral("Fecha"), &fecha) && !fecha->ValorNew().isNull() &&
                    !fecha->ValorNew().isEmpty())
                    Asignar(trans_, QStringLiteral("MES"), Variant(MesCodigo(fecha->ValorNew().cDate())));
                const QString sql = trans_.Generar();
                generado_ = !sql.isEmpty();
                if (generado_) {
                    vales_.push_back(Vale{llave_, tipoActual_, numero_, false, Currency(), Currency()});
                    FilaPendiente f;
                    f.fila = fila;
                    f.vale = vales_.size() - 1;
                    f.cabeza = sql;
                    cola_.push_back(std::move(f));
                }
            }
        }
        // The rows of a voucher whose INSERT was never made are left out, as are rows without an origin.
        if (!origenAct_.isEmpty() && generado_) {
            if (cola_.empty() || cola_.back().fila != fila) {
                FilaPendiente f;
                f.fila = fila;
                f.vale = vales_.size() - 1;
                cola_.push_back(std::move(f));
            }
            FilaPendiente& f = cola_.back();
            f.linea = diario_.Generar();
            f.debito = debito_ * tasa_;
            f.credito = credito_ * tasa_;
            f.escrComprobante = escrComprobante_;
            f.escrLinea = escrLinea_;
        }
        if (cola_.size() >= kFilasPorBloque && !Escribir(false)) {
            excel.setVisible(true);
            return;
        }
        if (blancos_ > 3) break;
    }
    if (!Escribir(true)) {
        excel.setVisible(true);
        return;
    }
    if (!rechazados_.isEmpty() &&
        Ask::msgBox(QStringLiteral("La base de datos rechazó lo siguiente:") + kCrLf + rechazados_.join(kCrLf) + kCrLf + kCrLf +
                        QString::fromUtf8("¿Desea guardar lo demás?"),
                    vbYesNo | vbQuestion, QStringLiteral("Importando datos")) != vbYes) {
        ed_.ROLLBACK();
        excel.setVisible(true);
        return;
    }
    if (!DevolverNumeros()) {
        excel.setVisible(true);
        return;
    }
    if (!ed_.COMMIT()) {
        Ask::msgBox(QString::fromUtf8("No fué posible confirmar la importación. No se importó nada") + kCrLf + ed_.LastErrorDesc());
        excel.setVisible(true);
        return;
    }
    // Opened for reading: the new keys are written over its own file.
    QString aviso;
    try {
        aviso = libro_.saveAs(libro_.fullName());
    } catch (const VbError& e) {
        Ask::msgBox(QStringLiteral("No fué posible guardar el libro: ") + e.description() + kCrLf +
                    QStringLiteral("Comprobantes creados: ") + llavesNuevas_.join(QStringLiteral(", ")));
    }
    if (!aviso.isEmpty()) Ask::msgBox(aviso);
    excel.setVisible(true);
}

// The check pass: the destination's names beside the source's, nothing written to the database.
void Revisar(dbaccess::TsrADO& ed, xl::Worksheet& hoja, const xl::RangoHoja& r, const MapaColumnas& m) {
    if (!m.ColCuenta || !m.ColTercero || !m.ColNombreCuenta || !m.ColNombre) {
        Ask::msgBox(QStringLiteral("No es posible revisar porque faltan campos clave en el Archivo Origen"));
        return;
    }
    const QString noExiste = QStringLiteral("NO EXISTE");
    for (int fila = r.FilaIni + 1; fila <= r.FilaFin; ++fila) {
        const QString tercero = TextoCelda(hoja, fila, m.ColTercero);
        QString nombre = noExiste;
        if (!tercero.isEmpty()) {
            auto rs = ed.OpenRS(QStringLiteral("SELECT IF(Apellido IS NULL, Nombre, CONCAT(Nombre, ' ', Apellido)) FROM terceros "
                                               "WHERE IdTercero = ") +
                                dbaccess::TsrADO::Literal(tercero));
            if (rs && rs->RecordCount() > 0) {
                rs->MoveFirst();
                const Variant v = (*rs)[0].Value();
                if (!v.isNull()) nombre = v.toText();
            }
        }
        hoja.cells(fila, m.ColNombre).setValue(Variant(nombre));
        const QString cuenta = TextoCelda(hoja, fila, m.ColCuenta);
        hoja.cells(fila, m.ColNombreCuenta)
            .setValue(Variant(cuenta.isEmpty() ? noExiste
                                               : ed.ObtenerDato(QStringLiteral("puc"), QStringLiteral("Codigo"), cuenta,
                                                                QStringLiteral("Descripcion"), QStringLiteral("'"), noExiste)));
    }
}

}  // namespace

void DocumentosContables::mnuExpContabDocum_Click() {
    QString accion, mensaje, usuarioAut;
    if (!GeneralPRG::Autorizar(QStringLiteral("12_800"), QString(), 5, QString(), accion, mensaje, QStringLiteral("BD"),
                               usuarioAut))
        return;
    TsrParametros p;
    p.Add(QStringLiteral("TIPO"), QStringLiteral("TEXTO"), QStringLiteral("UCASE"), Variant(QStringLiteral("*")),
          QStringLiteral("comprobantes"));
    p.Add(QStringLiteral("FechaINI"), QStringLiteral("FECHA"), QStringLiteral("DD/MMM/YYYY"), Variant(QStringLiteral("PDM")));
    p.Add(QStringLiteral("FechaFIN"), QStringLiteral("FECHA"), QStringLiteral("DD/MMM/YYYY"), Variant(QStringLiteral("UDM")));
    if (!DialogoParametros(p)) return;
    const QString tipo = p.Item(QStringLiteral("TIPO")).Valor().toText();
    double desde = 0, hasta = 0;
    try {
        desde = p.Item(QStringLiteral("FechaINI")).Valor().cDate();
        hasta = p.Item(QStringLiteral("FechaFIN")).Valor().cDate();
    } catch (const VbError&) {
        Ask::msgBox(QStringLiteral("Las fechas no son válidas"));
        return;
    }
    dbaccess::TsrRSs grupo;
    const std::array<QString, 4> hojas = {QStringLiteral("Datos"), QStringLiteral("contribuyentes"), QStringLiteral("terceros"),
                                          QStringLiteral("PUC")};
    const auto sql = Selecciones(tipo, desde, hasta);
    for (size_t i = 0; i < sql.size(); ++i) {
        auto rs = ed_.OpenRS(sql[i]);
        if (!rs) {
            Ask::msgBox(QString::fromUtf8("Ocurrió un error accediendo a la Base de Datos"));
            return;
        }
        if (i == 0 || rs->RecordCount() > 0) grupo.Add(rs, hojas[i], QString(), QString());
    }
    ed_.ExportarExcel(nullptr, true, QString(), &grupo);
}

void DocumentosContables::mnuImpContabDoc_Click() {
    const QString archivo = Ask::openFile(QStringLiteral("Importar Documento"),
                                          QStringLiteral("Excel 2007-2010 (*.xlsx)|*.xlsx|Excel 97-2003 (*.xls)|*.xls"));
    if (archivo.isEmpty()) return;
    Importar(archivo);
}

void DocumentosContables::Importar(const QString& archivo) {
    StepRunner run(Sesion().modoDepuracion);
    run.setMessagePrefix(QStringLiteral("Ocurrio el error: "));
    xl::Application excel;
    xl::Workbook libro;
    xl::OpenOptions abrir;
    abrir.readOnly = true;
    abrir.updateLinks = 1;
    run.step(QStringLiteral("abrir"), [&] { libro = excel.workbooks().open(archivo, abrir); });
    if (run.aborted()) return;
    if (libro.isNull()) {
        Ask::msgBox(QString::fromUtf8("Ocurrió un error abriendo el Libro de Excel"));
        return;
    }
    const QString nombreHoja = QStringLiteral("datos");
    xl::Worksheet hoja;
    xl::RangoHoja r;
    if (!xl::m_Excel::ExisteHoja(libro, nombreHoja, hoja)) {
        Ask::msgBox(QString::fromUtf8("Ocurrió un error abriendo la hoja [") + nombreHoja + QStringLiteral("] del Libro de Excel"));
        return;
    }
    if (!xl::m_Excel::ObtenerHoja(libro, hoja, nombreHoja, r)) {
        Ask::msgBox(QString::fromUtf8("No fué posible determinar un rango válido en la Hoja: [") + nombreHoja + u']');
        return;
    }
    if (r.FilaFin < 1) {
        Ask::msgBox(QStringLiteral("No hay datos para importar"));
        return;
    }
    scripts::Tablas tablas;
    tablas.CnADO = scripts::LectorDefinicion(ed_);
    scripts::TablaPtr trans = tablas.Add(QStringLiteral("transacciones"));
    scripts::TablaPtr diario = tablas.Add(QStringLiteral("diario"));
    if (!trans || !diario) {
        Ask::msgBox(QString::fromUtf8("Ocurrió un error mientras intentaba instanciar las tablas [transacciones]/[diario]"));
        return;
    }
    MapaColumnas mapa;
    if (!run.step(QStringLiteral("mapa"), [&] { ConstruirMapa(hoja, r, *trans, *diario, mapa); })) return;
    if (run.ignoredErrors().size() > 0) return;  // the map is incomplete: nothing may be written from it
    if (Ask::msgBox(QStringLiteral("¿Desea validar los datos antes de Importar?"), vbYesNo | vbQuestion,
                    QStringLiteral("Importando datos")) == vbYes) {
        Revisar(ed_, hoja, r, mapa);
        excel.setVisible(true);
        return;
    }
    PaseImportacion(ed_, libro, hoja, r, *trans, *diario, mapa).Ejecutar(excel);
}

}  // namespace telvar::tools
