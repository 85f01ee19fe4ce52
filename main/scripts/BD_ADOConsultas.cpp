// The helpers of BD_ADO that read and write rows on a connection.
#include <QRegularExpression>

#include "AdoEnums.h"
#include "Ask.h"
#include "BD_ADO.h"
#include "Field.h"
#include "Fields.h"
#include "GeneralPRG.h"
#include "ParamValue.h"
#include "Recordset.h"
#include "SesionPrg.h"
#include "TsrADO.h"
#include "TsrParametros.h"
#include "ValoresSQL.h"
#include "VbError.h"

namespace telvar::scripts::BD_ADO {

namespace {

// Table and column names come from the program, never from a user; anything else is refused.
bool nombreValido(const QString& n) {
    // Built once and kept for later calls. The + refuses an empty name, and the set lets a dot
    // through, so base.tabla passes while a name with an inner blank, a quote or a parenthesis
    // fails.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9_$`.]+$"));
    return re.match(n.trimmed()).hasMatch();
}

// Gives null when the session has no fmED, so each caller tests the result before using it.
ado::ConnectionPtr sesion() { return Sesion().fmED ? Sesion().fmED->CN() : nullptr; }

// First column of the first row, or nullopt (no row); throws on a failed query. With values the
// query stays prepared on the connection (the same lookup is repeated with other keys).
std::optional<Variant> primerValor(ado::Connection& cn, const QString& sql, int* tipo = nullptr,
                                   const QList<ado::ParamValue>& valores = {}) {
    // One value is expected for each ? in the text; without values the statement runs as plain
    // text.
    ado::RecordsetPtr rs = valores.isEmpty() ? cn.Execute(sql) : cn.OpenPrepared(sql, valores);
    // No row leaves tipo untouched and gives nullopt, which callers can tell from a row whose
    // value is null.
    if (!rs || rs->isEOF()) return std::nullopt;
    const ado::Field f = rs->Fields().Item(0);
    if (tipo) *tipo = f.Type();
    return f.Value();
}

}  // namespace

// The answer is text in each case: the value found, predeterminado when no row matches, "Error"
// when there is no default or a name is refused, and an empty string after a failed query.
QString BuscarValor(const QString& tabla, const QString& campoLlave, const QString& valorLlave,
                    const QString& campoRet, const QString&, const std::optional<Variant>& predeterminado,
                    ado::ConnectionPtr* cn) {
    ado::ConnectionPtr c = cn && *cn ? *cn : sesion();
    // Hands the session's connection back through cn, so a caller that passes the same pointer
    // again reuses it.
    if (cn && !*cn) *cn = c;
    if (!nombreValido(tabla) || !nombreValido(campoLlave) || !nombreValido(campoRet)) return QStringLiteral("Error");
    // Names cannot be bound as parameters, so they are joined in after the check above, while the
    // key travels as ?. For Vendedores, IdVendedor and Codigo this gives SELECT Codigo FROM
    // vendedores WHERE IdVendedor = ?.
    const QString sql = QStringLiteral("SELECT ") + campoRet + QStringLiteral(" FROM ") + tabla.toLower() +
                        QStringLiteral(" WHERE ") + campoLlave + QStringLiteral(" = ?");
    std::optional<Variant> v;
    int tipo = 0;
    try {
        // Thrown inside the try so that a missing connection ends like a failed query, with the
        // message and an empty string.
        if (!c) throw VbError(3709, QStringLiteral("Sin conexion"));
        v = primerValor(*c, sql, &tipo, {ado::ParamValue::of(Variant(valorLlave))});
    } catch (const VbError&) {
        Ask::msgBox(QStringLiteral("Ocurrio un error inesperado, es posible que halla perdido conexion con el Servidor"));
        return QString();
    }
    if (!v) return predeterminado ? predeterminado->toText() : QStringLiteral("Error");
    // The column type decides how a null reads: "0" for a boolean column, empty text for the
    // others.
    if (v->isNull()) return tipo == ado::adBoolean ? QStringLiteral("0") : QString();
    return v->toText();
}

// Falls back to 1 when the type cannot be had: no CodTercero field, no connection, no row, a
// VbError or a number outside 1 to 255, so 0 and 256 both give 1.
int TipoCliente(const FilaRegistro& registro) {
    if (!registro.ExisteCampo(QStringLiteral("CodTercero"))) return 1;
    ado::ConnectionPtr c = sesion();
    if (!c) return 1;
    try {
        const auto v = primerValor(*c, QStringLiteral("SELECT IF(TipoCliente IS NULL, 1, TipoCliente) TipoCliente FROM "
                                                      "clientes WHERE IdCliente = '") +
                                           ComillasSQL(registro.Valor(QStringLiteral("CodTercero")).toText()) +
                                           QStringLiteral("'"));
        if (!v || v->isNull()) return 1;
        const int n = v->cLng();
        return n >= 1 && n <= 255 ? n : 1;
    } catch (const VbError&) {
        return 1;
    }
}

// Looks for an existing link, then builds the INSERT for the role and runs it at the end. Roles 1,
// 2 and 5 are handled; another number returns before a statement is run.
void VincularTercero(int rol, const QString& idTercero, ado::ConnectionPtr cn, bool silencioso) {
    if (idTercero.isEmpty()) {
        Ask::msgBox(QStringLiteral("El Campo IdTercero no debe estar en blanco"));
        return;
    }
    if (!cn) cn = sesion();
    if (!cn) return;
    const QString id = ComillasSQL(idTercero);
    // A failed lookup counts as not found, so the INSERT is still tried and its outcome decides
    // the final message.
    auto existente = [&](const QString& sql) -> std::optional<QString> {
        try {
            const auto v = primerValor(*cn, sql);
            if (!v) return std::nullopt;
            return v->toText();
        } catch (const VbError&) {
            return std::nullopt;
        }
    };
    auto yaTiene = [&](const QString& texto) {
        if (silencioso) GeneralPRG::AvisoEstado(texto);
        else Ask::msgBox(texto);
    };
    QString tabla, sql;
    switch (rol) {
    case 1:
        tabla = QStringLiteral("clientes");
        if (existente(QStringLiteral("SELECT IdCliente FROM clientes WHERE IdCliente = '") + id + u'\'')) {
            yaTiene(QStringLiteral("Este tercero ya tiene rol de Cliente"));
            return;
        }
        sql = QStringLiteral("INSERT INTO clientes (IdCliente) VALUES ('") + id + QStringLiteral("')");
        break;
    case 2:
        tabla = QStringLiteral("proveedores");
        if (existente(QStringLiteral("SELECT IdProveedor FROM proveedores WHERE IdProveedor = '") + id + u'\'')) {
            yaTiene(QStringLiteral("Este tercero ya tiene rol de Proveedor"));
            return;
        }
        sql = QStringLiteral("INSERT INTO proveedores (IdProveedor) VALUES ('") + id + QStringLiteral("')");
        break;
    case 5: {
        tabla = QStringLiteral("vendedores");
        if (const auto codigo = existente(QStringLiteral("SELECT Codigo FROM vendedores WHERE IdVendedor = '") + id + u'\'')) {
            yaTiene(QStringLiteral("Este tercero ya tiene rol de Vendedor [") + *codigo + u']');
            return;
        }
        TsrParametros p;
        p.Add(QStringLiteral("CodigoVendedor"), QStringLiteral("TEXTO"));
        p.Add(QStringLiteral("NombreCorto"), QStringLiteral("TEXTO"));
        p.Add(QStringLiteral("Puesto"), QStringLiteral("NUMERO"), QString(), Variant(Sesion().puesto),
              QStringLiteral("puestos"));
        p.Add(QStringLiteral("Multipuesto"), QStringLiteral("LOGICO"), QString(), Variant(0));
        // The answers come back in p itself; a false result ends the call with nothing written.
        if (!DialogoParametros(p)) return;
        const QString codigo = p.Item(QStringLiteral("CodigoVendedor")).Valor().toText().trimmed();
        const QString nombre = p.Item(QStringLiteral("NombreCorto")).Valor().toText().trimmed();
        if (codigo.isEmpty()) {
            Ask::msgBox(QString::fromUtf8("Es necesario suministrar un código para el Vendedor"));
            return;
        }
        if (nombre.isEmpty()) {
            Ask::msgBox(QStringLiteral("Es necesario suministrar un <Nombre Corto> para el Vendedor"));
            return;
        }
        // An unreadable number leaves puesto empty, and the INSERT then takes the session's
        // workstation.
        const auto puesto = LeerNumero(p.Item(QStringLiteral("Puesto")).Valor());
        bool multi = false;
        // A value that cBool refuses leaves multi false, written as 0; true is written as -1.
        try {
            multi = p.Item(QStringLiteral("Multipuesto")).Valor().cBool();
        } catch (const VbError&) {
        }
        sql = QStringLiteral("INSERT INTO vendedores (IdVendedor, Codigo, Nombre, Puesto, MultiPuesto) VALUES ('") + id +
              QStringLiteral("', '") + ComillasSQL(codigo) + QStringLiteral("', '") + ComillasSQL(nombre) +
              QStringLiteral("' , ") + QString::number(puesto ? qint64(*puesto) : Sesion().puesto) + QStringLiteral(" , ") +
              (multi ? QStringLiteral("-1") : QStringLiteral("0")) + u')';
        break;
    }
    default:
        return;
    }
    bool ok = true;
    try {
        cn->Execute(sql);
    } catch (const VbError&) {
        ok = false;
    }
    // In silent mode neither success nor failure of the INSERT is reported.
    if (silencioso) return;
    if (ok)
        Ask::msgBox(idTercero + QStringLiteral(": Se ha vinculado correctamente a [") + tabla + QStringLiteral("] "));
    else
        Ask::msgBox(QStringLiteral("El Nit: ") + idTercero + QStringLiteral(": No se pudo Vincular a ") + tabla +
                    QStringLiteral(" << es posible que Ya hubiera estado Vinculado >>"));
}

}  // namespace telvar::scripts::BD_ADO
