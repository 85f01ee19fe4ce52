// Numbering members of TsrADO: named counters, the document registry and document numbers.
// A number is raised by one UPDATE that keeps the new value as the connection's LAST_INSERT_ID,
// then read back from the connection. Outside a transaction the UPDATE commits by itself, so the
// row lock lasts that one statement (the shortest hold, which is what many workstations on one
// counter wait for) and a value reaches the caller only once committed.
#include <algorithm>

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

}  // namespace

// The counter's new value, -1 when none was taken (the reason in the error members). A lost
// connection is never retried here: the raise may have committed, and a second one would take
// another number.
qint64 TsrADO::TomarContador(const QString& sql, const std::function<QString()>& sinFila, const QList<ado::ParamValue>& valores) {
    static const QString ultimo = QStringLiteral("SELECT LAST_INSERT_ID()");
    long long filas = 0;
    qint64 n = -1;
    const bool hecho = Intentar(sql, false, [&] {
        if (valores.isEmpty()) cn_->Execute(sql, &filas);
        else filas = cn_->executePrepared(sql, valores);
        if (filas < 1) return;
        auto rs = cn_->OpenPrepared(ultimo, {});
        bool ok = false;
        if (rs->RecordCount() > 0) n = (*rs)[0].Value().toText().trimmed().toLongLong(&ok);
        if (!ok) n = -1;
    });
    if (!hecho) return -1;
    if (filas < 1) {
        // No counter row (or one that cannot give a number): nothing was raised.
        lastNativeError_ = 0;
        FijarError(CodigoError::NoTraducido, sinFila(), sql);
        return -1;
    }
    return n;
}

int TsrADO::TablaConsec(const QString& NombreTabla, int cuantos) {
    // The table goes as a value: every line of every document runs this one kept statement,
    // whose text is built once.
    static const QString deUno = SentenciaConsecutivo(1);
    const QString sql = cuantos > 1 ? SentenciaConsecutivo(cuantos) : deUno;
    const qint64 n = TomarContador(
        sql, [&] { return SinConsecutivo(NombreTabla); },
        {ado::ParamValue::of(Variant(NombreTabla))});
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

}  // namespace

QString TsrADO::NuevoComprobante(TsrFuente& CMPBT, int IdSuc, int, QString* MsgError) {
    const QString error = QStringLiteral("Error");
    const int resolucion = ResolucionNumeros(CMPBT, MsgError);
    if (resolucion < 0) return error;
    // One number a document: the statement's values go as parameters, so the connection keeps it
    // prepared and the server parses it once, not on every number; its text is built once.
    static const QString porResolucion =
        SentenciaContador(QStringLiteral("resoluciones"), QStringLiteral("Consecutivo"), QStringLiteral("x.ID = ?"));
    static const QString porSucursal = SentenciaContador(QStringLiteral("comprobantes_consec"), QStringLiteral("ValorActual"),
                                                         QStringLiteral("x.Comprobante = ? AND x.Sucursal = ?"));
    const QString& sql = resolucion > 0 ? porResolucion : porSucursal;
    QList<ado::ParamValue> valores;
    if (resolucion > 0) valores << ado::ParamValue::of(Variant(resolucion));
    else valores << ado::ParamValue::of(Variant(CMPBT.ID())) << ado::ParamValue::of(Variant(IdSuc));
    if (TsrGeneral::ModoDepuracion()) telvar::Ask::msgBox(sql);
    // No counter row for this type and branch (or resolution): never a stale number.
    const qint64 valor = TomarContador(
        sql, [&] { return QStringLiteral("No existe el contador del comprobante [") + CMPBT.ID() + QStringLiteral("]"); }, valores);
    if (valor < 1) {
        if (MsgError) *MsgError = QString::fromLatin1(kIncrementando);
        return error;
    }
    return FormatoNumeracion::NumeroDocumento(CMPBT.Prefijo(), valor, CMPBT.Formato());
}

QStringList NuevosComprobantes(TsrADO& ed, TsrFuente& CMPBT, int IdSuc, int cuantos, QString& MsgError) {
    cuantos = std::max(cuantos, 1);
    const QString sql = SentenciaNumeros(CMPBT, IdSuc, cuantos, &MsgError);
    if (sql.isEmpty()) return {};
    QString sinFila;
    const qint64 ultimo = ed.TomarContador(sql, [&] {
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
    if (ed.TomarContador(sql, [&] { return QStringLiteral("No existe el contador del comprobante [") + tipo + u']'; }) < 0) {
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
    return ed.TomarContador(sql, [&] { return QStringLiteral("No existe el contador del comprobante [") + CMPBT.ID() + u']'; }) ==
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
