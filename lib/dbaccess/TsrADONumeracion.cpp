// Numbering members of TsrADO: named counters, the document registry and document numbers.
// A number is raised and read in one round trip by the database's counter procedures (one UPDATE
// and its new value); a database without them raises it by that UPDATE into the connection's
// LAST_INSERT_ID and reads it back. Outside a transaction the raise commits by itself, so the row
// lock lasts that one statement (the shortest hold, which is what many workstations on one
// counter wait for) and a value reaches the caller only once committed.
#include <algorithm>
#include <optional>

#include "AdoError.h"
#include "Ask.h"
#include "FormatoNumeracion.h"
#include "NumerosComprobante.h"
#include "TraductorErrores.h"
#include "TsrADO.h"
#include "TsrFuente.h"
#include "TsrGeneral.h"

namespace telvar::dbaccess {

namespace {

// The statement that raises the counter column of the row of `tabla` that `condicion` (on alias
// x) finds. A counter below 0 or NULL is not raised: it could give no number. `ademas` adds
// assignments ("UsuarioPC = ...").
QString SentenciaContador(const QString& tabla, const QString& contador, const QString& condicion,
                          const QString& ademas = QString(), int cuantos = 1) {
    return QStringLiteral("UPDATE ") + tabla + QStringLiteral(" x SET x.") + contador + QStringLiteral(" = LAST_INSERT_ID(x.") +
           contador + QStringLiteral(" + ") + QString::number(cuantos) + u')' +
           (ademas.isEmpty() ? QString() : QStringLiteral(", ") + ademas) + QStringLiteral(" WHERE ") + condicion +
           QStringLiteral(" AND x.") + contador + QStringLiteral(" >= 0");
}

// A named counter of the consecutivos table, the table's name bound.
QString SentenciaConsecutivo(int cuantos) {
    return SentenciaContador(QStringLiteral("consecutivos"), QStringLiteral("Consecutivo"), QStringLiteral("x.Tabla = ?"),
                             QStringLiteral("UsuarioPC = CONNECTION_ID()"), cuantos);
}

QString SinConsecutivo(const QString& tabla) {
    return QStringLiteral("No existe el consecutivo [") + tabla + QStringLiteral("] en la tabla consecutivos");
}

// The counters' procedures of the database (19_counters.sql), each one kept statement of the
// connection: the raise and its new value in one round trip. Not the functions: a function's
// UPDATE holds the row until the SELECT that called it ends, and workstations on one counter
// queue on that. Several numbers at once are one SELECT of the functions.
const QString kLlamadaConsecutivo = QStringLiteral("fn_tomar_consecutivo(?, ?)");
const QString kLlamadaComprobante = QStringLiteral("fn_tomar_comprobante(?, ?, ?, ?, ?)");
const QString& FuncionConsecutivo() {
    static const QString sql = QStringLiteral("CALL sp_tomar_consecutivo(?, ?)");
    return sql;
}
const QString& FuncionComprobante() {
    static const QString sql = QStringLiteral("CALL sp_tomar_comprobante(?, ?, ?, ?, ?)");
    return sql;
}

// The server's refusal of a routine it does not have (1305) or the account may not run (1370):
// given before the routine runs, so nothing was raised.
bool SinFuncion(const ado::AdoError& e) {
    for (const ado::ErrorItem& x : e.errors())
        if (x.nativeError == 1305 || x.nativeError == 1370) return true;
    return false;
}

// A deadlock (1213): the server undid the victim's transaction whole, so a statement that
// committed by itself raised nothing.
bool Interbloqueo(const ado::AdoError& e) {
    for (const ado::ErrorItem& x : e.errors())
        if (x.nativeError == 1213) return true;
    return false;
}

}  // namespace

// The counter's new value, -1 when none was taken (the reason in the error members). A lost
// connection is never retried here: the raise may have committed, and a second one would take
// another number.
qint64 TsrADO::TomarContador(const Contador& c, const std::function<QString()>& sinFila) {
    static const QString ultimo = QStringLiteral("SELECT LAST_INSERT_ID()");
    bool dada = false;
    qint64 n = -1;
    const auto leer = [&](const ado::RecordsetPtr& rs) {
        bool ok = false;
        if (rs && rs->RecordCount() > 0 && !(*rs)[0].Value().isNull()) n = (*rs)[0].Value().toText().trimmed().toLongLong(&ok);
        if (!ok) n = -1;
        dada = ok;
    };
    const auto sentencias = [&] {
        long long filas = 0;
        if (c.valores.isEmpty()) cn_->Execute(c.sentencia, &filas);
        else filas = cn_->executePrepared(c.sentencia, c.valores);
        if (filas > 0) leer(cn_->OpenPrepared(ultimo, {}));
    };
    const bool hecho = Intentar(c.sentencia, false, [&] {
        if (sinFuncionesContador_.lock() == cn_) return sentencias();
        try {
            leer(cn_->OpenPrepared(c.funcion, c.valoresFuncion));
        } catch (const ado::AdoError& e) {
            if (!SinFuncion(e)) throw;
            // A company the upgrade has not reached yet: the statements do the same work.
            sinFuncionesContador_ = cn_;
            sentencias();
        }
    });
    if (!hecho) return -1;
    if (!dada) {
        // No counter row (or one that cannot give a number): nothing was raised.
        lastNativeError_ = 0;
        FijarError(CodigoError::NoTraducido, sinFila(), c.sentencia);
        return -1;
    }
    return n;
}

namespace {

// The raise of `cuantos` numbers of a named counter. The table goes as a value: every line of
// every document runs this one kept statement, whose text is built once.
TsrADO::Contador ContadorConsecutivo(const QString& NombreTabla, int cuantos) {
    static const QString deUno = SentenciaConsecutivo(1);
    cuantos = std::max(cuantos, 1);
    const Variant tabla(NombreTabla);
    return {FuncionConsecutivo(),
            {ado::ParamValue::of(tabla), ado::ParamValue::of(Variant(cuantos))},
            cuantos > 1 ? SentenciaConsecutivo(cuantos) : deUno,
            {ado::ParamValue::of(tabla)},
            kLlamadaConsecutivo};
}

}  // namespace

int TsrADO::TablaConsec(const QString& NombreTabla, int cuantos) {
    const qint64 n = TomarContador(ContadorConsecutivo(NombreTabla, cuantos), [&] { return SinConsecutivo(NombreTabla); });
    if (n < 1) return 0;
    if (!transaccion_) emit ConsecutivoConfirmado(NombreTabla, int(n));
    return int(n);
}

// The document number and its registry row are one unit: a failed INSERT leaves no gap.
bool TsrADO::NuevoDoc(const QString& Tercero, QString& IdDoc, const QString& Tabla, const QString& Prefijo) {
    const bool propia = !transaccion_;
    IdDoc = QStringLiteral("Error");
    if (propia && !BEGIN()) return false;
    auto fallo = [&] {
        if (propia) ROLLBACK();
        return false;
    };
    const int n = TablaConsec(QStringLiteral("documentos"));
    if (n == 0) return fallo();
    const QString id = FormatoNumeracion::IdRegistro(Prefijo, n);
    if (!ExecuteSQL(SentenciaNuevoDoc(id, Tabla, n, Tercero))) return fallo();
    if (propia && !COMMIT()) return false;
    IdDoc = id;
    return true;
}

TsrADO::SentenciaLigada TsrADO::NuevoDocLigado(const QString& IdDoc, const QString& Tabla, qint64 Orden,
                                               const QString& Tercero) const {
    static const QString sql = QStringLiteral("INSERT INTO documentos (IdDocumento, Tabla, Orden, CodTercero, HechoPor, HechoElDia) "
                                              "VALUES (?, ?, ?, ?, ?, NOW())");
    const auto v = [](const Variant& x) { return ado::ParamValue::of(x); };
    return {sql, {v(Variant(IdDoc)), v(Variant(Tabla)), v(Variant(Orden)), v(Variant(Tercero)), v(Variant(tsrUsuario_))}};
}

QString TsrADO::SentenciaNuevoDoc(const QString& IdDoc, const QString& Tabla, qint64 Orden,
                                  const QString& Tercero) const {
    return QStringLiteral("INSERT INTO documentos (IdDocumento, Tabla, Orden, CodTercero, HechoPor, "
                          "HechoElDia) values (") +
           Literal(IdDoc) + QStringLiteral(", ") + Literal(Tabla) + QStringLiteral(", ") + QString::number(Orden) +
           QStringLiteral(", ") + Literal(Tercero) + QStringLiteral(", ") + Literal(tsrUsuario_) +
           QStringLiteral(", NOW());");
}

namespace {

// The counter row of a type's numbers: the resolution's when it has one (> 0), else the type's in
// the branch; `otra` adds a condition on the row (alias x).
// The counter row of a type: its resolution's when > 0, else the type's in the branch.
struct ContadorComprobante {
    QString tabla, columna, condicion;
};
ContadorComprobante ContadorDe(const QString& tipo, int IdSuc, int resolucion) {
    if (resolucion > 0)
        return {QStringLiteral("resoluciones"), QStringLiteral("Consecutivo"), QStringLiteral("x.ID = ") + QString::number(resolucion)};
    return {QStringLiteral("comprobantes_consec"), QStringLiteral("ValorActual"),
            QStringLiteral("x.Comprobante = ") + TsrADO::Literal(tipo) + QStringLiteral(" AND x.Sucursal = ") + QString::number(IdSuc)};
}

QString SentenciaComprobantes(const QString& tipo, int IdSuc, int resolucion, int cuantos, const QString& otra = QString()) {
    const ContadorComprobante c = ContadorDe(tipo, IdSuc, resolucion);
    return SentenciaContador(c.tabla, c.columna, c.condicion + otra, QString(), cuantos);
}

// The raise of a type's counter by `cuantos` (below 0: numbers given back, never below 0), on a
// counter that still reads `valor` when one is given; `sentencia` is the same for a database
// without the function.
TsrADO::Contador ContadorComprobantes(const QString& tipo, int IdSuc, int resolucion, int cuantos, const QString& sentencia,
                                      const QList<ado::ParamValue>& valores = {}, const Variant& valor = Variant()) {
    return {FuncionComprobante(),
            {ado::ParamValue::of(Variant(tipo)), ado::ParamValue::of(Variant(IdSuc)), ado::ParamValue::of(Variant(resolucion)),
             ado::ParamValue::of(Variant(cuantos)), ado::ParamValue::of(valor)},
            sentencia,
            valores,
            kLlamadaComprobante};
}

// The resolution whose counter numbers the type (0: the type's own counter in the branch); -1
// when the type needs a resolution and has none (the reason in MsgError).
int ResolucionNumeros(TsrFuente& CMPBT, QString* MsgError) {
    if (!CMPBT.ManejaResoluciones()) return 0;
    const int resolucion = CMPBT.Resolucion();
    // 0 means ConfigConsec never ran for this object: no resolution was chosen either.
    if (resolucion == -1 || resolucion == 0) {
        if (MsgError) *MsgError = QStringLiteral("No se ha establecido una Resolucion de Facturación");
        return -1;
    }
    return resolucion;
}

// The statement that takes `cuantos` numbers of the type; empty when the type cannot number
// (the reason in MsgError).
QString SentenciaNumeros(TsrFuente& CMPBT, int IdSuc, int cuantos, QString* MsgError) {
    const int resolucion = ResolucionNumeros(CMPBT, MsgError);
    if (resolucion < 0) return QString();
    const QString sql = SentenciaComprobantes(CMPBT.ID(), IdSuc, resolucion, cuantos);
    if (TsrGeneral::ModoDepuracion()) telvar::Ask::msgBox(sql);
    return sql;
}

const char* const kIncrementando = "Ocurrio un Error incrementando el Consecutivo";

// The raise of a document type's next number (its ConfigConsec done); nullopt when the type
// cannot number (the reason in MsgError). The statement's values go as parameters, so the
// connection keeps it prepared and the server parses it once, not on every number.
std::optional<TsrADO::Contador> ContadorDocumento(TsrFuente& CMPBT, int IdSuc, QString* MsgError) {
    const int resolucion = ResolucionNumeros(CMPBT, MsgError);
    if (resolucion < 0) return std::nullopt;
    static const QString porResolucion =
        SentenciaContador(QStringLiteral("resoluciones"), QStringLiteral("Consecutivo"), QStringLiteral("x.ID = ?"));
    static const QString porSucursal = SentenciaContador(QStringLiteral("comprobantes_consec"), QStringLiteral("ValorActual"),
                                                         QStringLiteral("x.Comprobante = ? AND x.Sucursal = ?"));
    const QString& sql = resolucion > 0 ? porResolucion : porSucursal;
    QList<ado::ParamValue> valores;
    if (resolucion > 0) valores << ado::ParamValue::of(Variant(resolucion));
    else valores << ado::ParamValue::of(Variant(CMPBT.ID())) << ado::ParamValue::of(Variant(IdSuc));
    if (TsrGeneral::ModoDepuracion()) telvar::Ask::msgBox(sql);
    return ContadorComprobantes(CMPBT.ID(), IdSuc, resolucion, 1, sql, valores);
}

QString SinContadorDocumento(const QString& tipo) { return QStringLiteral("No existe el contador del comprobante [") + tipo + u']'; }

}  // namespace

QString TsrADO::NuevoComprobante(TsrFuente& CMPBT, int IdSuc, int, QString* MsgError) {
    const QString error = QStringLiteral("Error");
    const std::optional<Contador> c = ContadorDocumento(CMPBT, IdSuc, MsgError);
    if (!c) return error;
    // No counter row for this type and branch (or resolution): never a stale number.
    const qint64 valor = TomarContador(*c, [&] { return SinContadorDocumento(CMPBT.ID()); });
    if (valor < 1) {
        if (MsgError) *MsgError = QString::fromLatin1(kIncrementando);
        return error;
    }
    return FormatoNumeracion::NumeroDocumento(CMPBT.Prefijo(), valor, CMPBT.Formato());
}

namespace {

// The select list of a take of several numbers in one statement, in the order given, and its
// FROM with the impediment: the impediment's column first, a number's column holding its
// function only while the impediment answers NULL. `nombradas` names the columns for a read
// that joins them. An impediment `enFila` is a derived table of at most one row (its answer in column i).
QString ColumnasToma(const std::vector<TsrADO::Contador>& contadores, const TsrADO::SentenciaLigada* impedimento,
                     bool nombradas, QList<ado::ParamValue>& valores, bool enFila = false) {
    QString sql = impedimento ? QStringLiteral("g.i") + (nombradas ? QStringLiteral(" AS telvar_impide") : QString()) : QString();
    for (size_t i = 0; i < contadores.size(); ++i) {
        sql += (i || impedimento ? QStringLiteral(", ") : QString()) +
               (impedimento ? QStringLiteral("IF(g.i IS NULL, ") + contadores[i].llamada + QStringLiteral(", NULL)")
                            : contadores[i].llamada) +
               (nombradas ? QStringLiteral(" AS telvar_numero_") + QString::number(i) : QString());
        valores << contadores[i].valoresFuncion;
    }
    if (impedimento) {
        sql += enFila ? QStringLiteral(" FROM (") + impedimento->sql + QStringLiteral(") g")
                      : QStringLiteral(" FROM (SELECT (") + impedimento->sql + QStringLiteral(") AS i) g");
        valores << impedimento->valores;
    }
    return sql;
}

}  // namespace

std::optional<TsrADO::SentenciaLigada> TsrADO::TomaEnLectura(const std::vector<PedidoNumero>& pedidos,
                                                            const SentenciaLigada& impedimento, bool enFila) const {
    if (transaccion_ || !cn_ || sinFuncionesContador_.lock() == cn_ || pedidos.empty()) return std::nullopt;
    std::vector<Contador> contadores;
    for (const PedidoNumero& p : pedidos) {
        if (p.documento) {
            std::optional<Contador> c = ContadorDocumento(*p.documento, p.sucursal, nullptr);
            if (!c) return std::nullopt;
            contadores.push_back(std::move(*c));
            continue;
        }
        Contador c = ContadorConsecutivo(p.tabla, p.cuantos);
        if (p.cuantosLeidos) {
            c.llamada = QStringLiteral("fn_tomar_consecutivo(?, (") + p.cuantosLeidos->sql + QStringLiteral("))");
            c.valoresFuncion = QList<ado::ParamValue>{ado::ParamValue::of(Variant(p.tabla))} + p.cuantosLeidos->valores;
        }
        contadores.push_back(std::move(c));
    }
    // LIMIT keeps the table from being merged into the read: materialized, it is evaluated once.
    SentenciaLigada toma;
    toma.sql = QStringLiteral("(SELECT ") + ColumnasToma(contadores, &impedimento, true, toma.valores, enFila) +
               QStringLiteral(" LIMIT 1)");
    return toma;
}

std::optional<TsrADO::ArgumentosComprobante> TsrADO::TomaComprobanteArgumentos(TsrFuente& CMPBT, int IdSuc,
                                                                                QString* MsgError) const {
    if (!cn_ || sinFuncionesContador_.lock() == cn_) return std::nullopt;
    const int resolucion = ResolucionNumeros(CMPBT, MsgError);
    if (resolucion < 0) return std::nullopt;
    return ArgumentosComprobante{CMPBT.ID(), IdSuc, resolucion};
}

std::optional<QString> TsrADO::TomaComprobanteEscrita(TsrFuente& CMPBT, int IdSuc, QString* MsgError, QString* sinValor) const {
    const std::optional<ArgumentosComprobante> a = TomaComprobanteArgumentos(CMPBT, IdSuc, MsgError);
    if (!a) return std::nullopt;
    if (sinValor) *sinValor = QString::fromLatin1(kIncrementando);
    return QStringLiteral("fn_tomar_comprobante(") + Literal(a->tipo) + QStringLiteral(", ") + QString::number(a->sucursal) +
           QStringLiteral(", ") + QString::number(a->resolucion) + QStringLiteral(", 1, NULL)");
}

std::optional<QString> TsrADO::TomaComprobanteEnBloque(TsrFuente& CMPBT, int IdSuc, QString& subida, QString* MsgError,
                                                       QString* sinValor) const {
    const std::optional<ArgumentosComprobante> a = TomaComprobanteArgumentos(CMPBT, IdSuc, MsgError);
    if (!a) return std::nullopt;
    if (sinValor) *sinValor = QString::fromLatin1(kIncrementando);
    subida = a->resolucion > 0 ? SentenciaContador(QStringLiteral("resoluciones"), QStringLiteral("Consecutivo"),
                                                   QStringLiteral("x.ID = ") + QString::number(a->resolucion))
                               : SentenciaContador(QStringLiteral("comprobantes_consec"), QStringLiteral("ValorActual"),
                                                   QStringLiteral("x.Comprobante = ") + Literal(a->tipo) +
                                                       QStringLiteral(" AND x.Sucursal = ") + QString::number(a->sucursal));
    return QStringLiteral("IF(ROW_COUNT() > 0, LAST_INSERT_ID(), NULL)");
}

std::optional<QString> TsrADO::TomaConsecutivoEscrita(const QString& NombreTabla, int cuantos, QString* sinValor) const {
    if (!cn_ || sinFuncionesContador_.lock() == cn_) return std::nullopt;
    if (sinValor) *sinValor = SinConsecutivo(NombreTabla);
    return QStringLiteral("fn_tomar_consecutivo(") + Literal(NombreTabla) + QStringLiteral(", ") +
           QString::number(std::max(cuantos, 1)) + QStringLiteral(")");
}

std::vector<TsrADO::NumeroTomado> TsrADO::NumerosLeidos(ado::Recordset& rs, const std::vector<PedidoNumero>& pedidos,
                                                        QString* impedido) {
    if (impedido) impedido->clear();
    if (rs.isEOF() || rs.isBOF() || !rs.Fields().contains(QStringLiteral("telvar_impide"))) return {};
    const Variant i = rs.Fields()[QStringLiteral("telvar_impide")].Value();
    if (!i.isNull()) {
        if (impedido) *impedido = i.toText();
        return {};
    }
    std::vector<NumeroTomado> tomados;
    for (size_t n = 0; n < pedidos.size(); ++n) {
        const Variant v = rs.Fields()[QStringLiteral("telvar_numero_") + QString::number(n)].Value();
        bool ok = false;
        const qint64 valor = v.isNull() ? -1 : v.toText().trimmed().toLongLong(&ok);
        if (!ok || valor < 1) return {};
        const PedidoNumero& p = pedidos[n];
        tomados.push_back({valor, p.documento ? FormatoNumeracion::NumeroDocumento(p.documento->Prefijo(), valor, p.documento->Formato())
                                              : QString::number(valor)});
    }
    for (size_t n = 0; n < pedidos.size(); ++n)
        if (!pedidos[n].documento) emit ConsecutivoConfirmado(pedidos[n].tabla, int(tomados[n].valor));
    return tomados;
}

bool TsrADO::SinFuncionesEnLectura() {
    if (!RutinaNegada()) return false;
    sinFuncionesContador_ = cn_;
    return true;
}

std::vector<TsrADO::NumeroTomado> TsrADO::TomarNumeros(const std::vector<PedidoNumero>& pedidos, QString* MsgError,
                                                       const SentenciaLigada* impedimento, QString* impedido,
                                                       const SentenciaLigada* portador) {
    // A caller's misuse is refused as any failure is: with its reason.
    const auto malPedido = [&](const char* motivo) -> std::vector<NumeroTomado> {
        FijarError(CodigoError::NoTraducido, QStringLiteral("No se tomaron los números: ") + QString::fromUtf8(motivo), QString());
        if (MsgError) *MsgError = lastErrorDesc_;
        return {};
    };
    if (portador && impedimento) return malPedido("una fila que los lleva no admite una condición que los impida");
    if (portador && !transaccion_) return malPedido("una fila que los lleva se escribe dentro de una transacción");
    if (impedido) impedido->clear();
    for (const PedidoNumero& p : pedidos)
        if (p.cuantosLeidos) return malPedido("una cuenta leída solo se toma dentro de una lectura");
    std::vector<Contador> contadores;
    contadores.reserve(pedidos.size());
    for (const PedidoNumero& p : pedidos) {
        if (!p.documento) {
            contadores.push_back(ContadorConsecutivo(p.tabla, p.cuantos));
            continue;
        }
        std::optional<Contador> c = ContadorDocumento(*p.documento, p.sucursal, MsgError);
        if (!c) return {};
        contadores.push_back(std::move(*c));
    }
    const auto sinFila = [&](size_t i) {
        const PedidoNumero& p = pedidos[i];
        return p.documento ? SinContadorDocumento(p.documento->ID()) : SinConsecutivo(p.tabla);
    };
    // A number not taken: the error members name its counter; a document's number says so as
    // NuevoComprobante does.
    const auto fallo = [&](size_t i) -> std::vector<NumeroTomado> {
        if (MsgError) *MsgError = pedidos[i].documento ? QString::fromLatin1(kIncrementando) : LastErrorDesc();
        return {};
    };
    // The impediment's answer stops the take; nothing was raised.
    const auto impide = [&](const Variant& v) {
        if (v.isNull()) return false;
        const QString texto = v.toText();
        if (impedido) *impedido = texto;
        if (MsgError) *MsgError = texto;
        return true;
    };
    std::vector<qint64> valores(pedidos.size(), -1);
    bool porSeparado = (pedidos.size() < 2 && !impedimento && !portador) || sinFuncionesContador_.lock() == cn_;
    // The impediment's column goes first; a number's column holds its function only while the
    // impediment answers NULL.
    const int primera = impedimento ? 1 : 0;
    if (!porSeparado) {
        // One SELECT of every function, evaluated in the order given: one round trip. Outside a
        // transaction it commits as one statement (a statement that fails raises none of them).
        QString sql = portador ? portador->sql + QStringLiteral(" RETURNING ")
                               : QStringLiteral("SELECT ");
        QList<ado::ParamValue> todos;
        if (portador) todos << portador->valores;
        sql += ColumnasToma(contadores, impedimento, false, todos);
        ado::RecordsetPtr rs;
        const bool hecho = Intentar(sql, false, [&] {
            try {
                rs = cn_->OpenPrepared(sql, todos);
            } catch (const ado::AdoError& e) {
                if (SinFuncion(e)) sinFuncionesContador_ = cn_;
                // Holding several counters' rows at once, the take can meet a transaction that
                // holds them in another order; undone whole, it takes them one at a time.
                else if (transaccion_ || !Interbloqueo(e)) throw;
                porSeparado = true;
            }
        });
        if (!hecho) return fallo(0);
        if (!porSeparado) {
            if (!rs || rs->RecordCount() < 1 || rs->Fields().Count() != int(contadores.size()) + primera) {
                lastNativeError_ = 0;
                FijarError(CodigoError::NoTraducido, QString::fromLatin1(kIncrementando), sql);
                return fallo(0);
            }
            if (impedimento && impide((*rs)[0].Value())) return {};
            for (size_t i = 0; i < contadores.size(); ++i) {
                const Variant v = (*rs)[int(i) + primera].Value();
                bool ok = false;
                if (!v.isNull()) valores[i] = v.toText().trimmed().toLongLong(&ok);
                if (ok) continue;
                // No counter row (or one that cannot give a number): that one raised nothing.
                lastNativeError_ = 0;
                FijarError(CodigoError::NoTraducido, sinFila(i), sql);
                return fallo(i);
            }
        }
    }
    if (porSeparado && portador) {
        const bool hecho = Intentar(portador->sql, false, [&] { cn_->executePrepared(portador->sql, portador->valores); });
        if (!hecho) return fallo(0);
    }
    if (porSeparado && impedimento) {
        // Read alone first: a database without the functions, or a take undone as a deadlock's
        // victim.
        const ado::RecordsetPtr rs = AbrirPreparada(impedimento->sql, impedimento->valores);
        if (!rs) return fallo(0);
        if (rs->RecordCount() > 0 && impide((*rs)[0].Value())) return {};
    }
    if (porSeparado)
        for (size_t i = 0; i < contadores.size(); ++i)
            if ((valores[i] = TomarContador(contadores[i], [&] { return sinFila(i); })) < 1) return fallo(i);
    std::vector<NumeroTomado> tomados;
    tomados.reserve(pedidos.size());
    for (size_t i = 0; i < pedidos.size(); ++i) {
        const PedidoNumero& p = pedidos[i];
        if (valores[i] < 1) return fallo(i);
        tomados.push_back({valores[i], p.documento ? FormatoNumeracion::NumeroDocumento(p.documento->Prefijo(), valores[i],
                                                                                        p.documento->Formato())
                                                   : QString::number(valores[i])});
        if (!p.documento && !transaccion_) emit ConsecutivoConfirmado(p.tabla, int(valores[i]));
    }
    return tomados;
}

QStringList NuevosComprobantes(TsrADO& ed, TsrFuente& CMPBT, int IdSuc, int cuantos, QString& MsgError) {
    cuantos = std::max(cuantos, 1);
    const QString sql = SentenciaNumeros(CMPBT, IdSuc, cuantos, &MsgError);
    if (sql.isEmpty()) return {};
    QString sinFila;
    const qint64 ultimo = ed.TomarContador(ContadorComprobantes(CMPBT.ID(), IdSuc, ResolucionNumeros(CMPBT, nullptr), cuantos, sql), [&] {
        sinFila = QStringLiteral("No existe el contador del comprobante [") + CMPBT.ID() + u']';
        return sinFila;
    });
    if (ultimo < cuantos) {
        MsgError = sinFila.isEmpty() ? QString::fromLatin1(kIncrementando) : sinFila;
        return {};
    }
    QStringList numeros;
    numeros.reserve(cuantos);
    for (qint64 v = ultimo - cuantos + 1; v <= ultimo; ++v)
        numeros << FormatoNumeracion::NumeroDocumento(CMPBT.Prefijo(), v, CMPBT.Formato());
    return numeros;
}

bool DevolverComprobantes(TsrADO& ed, const QString& tipo, int IdSuc, int resolucion, int cuantos, QString& MsgError) {
    if (cuantos < 1) return true;
    // Outside the transaction that took them another user may already hold later numbers.
    if (!ed.TransaccionIniciada()) {
        MsgError = QStringLiteral("Los consecutivos solo se devuelven dentro de su transaccion");
        return false;
    }
    const QString contador = resolucion > 0 ? QStringLiteral("x.Consecutivo") : QStringLiteral("x.ValorActual");
    const QString sql = SentenciaComprobantes(tipo, IdSuc, resolucion, -cuantos,
                                              QStringLiteral(" AND ") + contador + QStringLiteral(" >= ") + QString::number(cuantos));
    if (ed.TomarContador(ContadorComprobantes(tipo, IdSuc, resolucion, -cuantos, sql),
                         [&] { return QStringLiteral("No existe el contador del comprobante [") + tipo + u']'; }) < 0) {
        MsgError = ed.LastErrorDesc();
        return false;
    }
    return true;
}

bool DevolverUltimoComprobante(TsrADO& ed, TsrFuente& CMPBT, int IdSuc, const QString& numero) {
    const int resolucion = ResolucionNumeros(CMPBT, nullptr);
    if (resolucion < 0 || numero.trimmed().isEmpty()) return false;
    const ContadorComprobante c = ContadorDe(CMPBT.ID(), IdSuc, resolucion);
    auto rs = ed.OpenRS(QStringLiteral("SELECT x.") + c.columna + QStringLiteral(" FROM ") + c.tabla + QStringLiteral(" x WHERE ") +
                        c.condicion);
    if (!rs || rs->isEOF()) return false;
    const qint64 valor = rs->Fields()[0].Value().cLngLng();
    if (valor < 1 || FormatoNumeracion::NumeroDocumento(CMPBT.Prefijo(), valor, CMPBT.Formato()) != numero) return false;
    // The step back holds only while the counter still reads that value.
    const QString sql = SentenciaComprobantes(CMPBT.ID(), IdSuc, resolucion, -1,
                                              QStringLiteral(" AND x.") + c.columna + QStringLiteral(" = ") + QString::number(valor));
    return ed.TomarContador(ContadorComprobantes(CMPBT.ID(), IdSuc, resolucion, -1, sql, {}, Variant(valor)),
                            [&] { return QStringLiteral("No existe el contador del comprobante [") + CMPBT.ID() + u']'; }) ==
           valor - 1;
}

bool SubirConsecutivo(TsrADO& ed, const QString& tabla, QString& MsgError) {
    // Outside a transaction the number would be committed unseen by whoever needs it.
    if (!ed.TransaccionIniciada() || !ed.CN()) {
        MsgError = QStringLiteral("El consecutivo [") + tabla + QStringLiteral("] solo se sube sin leerlo dentro de una transaccion");
        return false;
    }
    static const QString sql = SentenciaConsecutivo(1);
    try {
        if (ed.CN()->executePrepared(sql, {ado::ParamValue::of(Variant(tabla))}) > 0) return true;
        MsgError = SinConsecutivo(tabla);
    } catch (const std::exception& e) {
        MsgError = QString::fromUtf8(e.what());
    }
    return false;
}

}  // namespace telvar::dbaccess
