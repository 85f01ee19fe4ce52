#include "SqlFormulario.h"

#include <QRegularExpression>

#include "GeneralPRG.h"
#include "MarcadoresVista.h"
#include "CriteriaText.h"
#include "SesionPrg.h"
#include "SqlLexer.h"
#include "cCampo.h"

namespace telvar::engine {

namespace {

QString ValorMarcador(const QString& marcador, const ValoresForm& v) {
    const QString m = marcador.toUpper();
    const SesionPrg& s = Sesion();
    if (m == u"@MES") return v.MES;
    if (m == u"@PUESTO") return QString::number(v.Pto);
    if (m == u"@NOMPUESTO") return s.nombrePuesto.isEmpty() ? QStringLiteral("INDEFINIDO") : s.nombrePuesto;
    if (m == u"@CENCOS") return QString::number(GeneralPRG::CentroCostos(QStringLiteral("01")));
    if (m == u"@FECHAPROG") return GeneralPRG::FechaSQL(v.FecPrg);
    if (m == u"@PERIODO") return s.periodo.isEmpty() ? QStringLiteral("0000") : s.periodo;
    return QString();
}

}  // namespace

QString NormalizarSQL(const QString& sql, const ValoresForm& v) {
    QString r;
    qsizetype p = 0;
    while (true) {
        const qsizetype a = sql.indexOf(u'{', p);
        if (a < 0) {
            r += sql.mid(p);
            return r;
        }
        r += sql.mid(p, a - p);
        p = a + 1;
        const qsizetype c = sql.indexOf(u'}', p);
        if (c < 0) continue;  // the lone "{" is dropped
        r += ValorMarcador(sql.mid(p, c - p), v);
        p = c + 1;
    }
}

QString ConvertSQL(const QString& txt, const ValoresForm& v, long long registros,
                   const std::function<QString()>& contenedor) {
    if (registros <= 0) return QString();
    // "|'IDRS'|" asks for the value between quotes: the same as the token inside a literal.
    static const QRegularExpression citado(
        QStringLiteral("\\|'\\s*(IDFORM|SQLFORM|IDRS|IDCONTE|IDSUBFORM|SQLSUBFORM|CENCOS|SUCURSAL)\\s*'\\|"),
        QRegularExpression::CaseInsensitiveOption);
    QString texto = txt;
    texto.replace(citado, QStringLiteral("'|\\1|'"));
    ado::SqlMarkerOptions op;
    op.forms = {{QStringLiteral("|"), QStringLiteral("|")}};
    const auto resolver = [&](const ado::SqlMarker& m) {
        const QString t = m.name.trimmed().toUpper();
        // Names from the form's definition stand as written; record values are data.
        auto nombre = [&m](const QString& n) {
            return m.inLiteral() ? ado::SqlMarkerValue::text(n) : ado::SqlMarkerValue::programClause(n);
        };
        auto dato = [&m](const QString& d) {
            return !m.inLiteral() && ado::isSqlNumber(d) ? ado::SqlMarkerValue::number(d) : ado::SqlMarkerValue::text(d);
        };
        if (t == u"IDFORM") return nombre(v.Formulario);
        if (t == u"SQLFORM") return nombre(v.NomSQL);
        if (t == u"IDSUBFORM") return nombre(v.IdSubForm);
        if (t == u"SQLSUBFORM") return nombre(v.SqlSubForm);
        if (t == u"IDRS") return dato(v.IdRS.isEmpty() ? QStringLiteral("-2") : v.IdRS);
        if (t == u"IDCONTE") return dato(contenedor ? contenedor() : QString());
        if (t == u"CENCOS") return dato(QString::number(GeneralPRG::CentroCostos(QStringLiteral("01"))));
        if (t == u"SUCURSAL") return dato(QString::number(Sesion().sucursal));
        return ado::SqlMarkerValue::notMarker();
    };
    return ado::substituteSqlMarkers(texto, op, resolver).value_or(QString());
}

std::optional<SqlConMarcas> ConvertSQLPreparada(const QString& txt, const ValoresForm& v, long long registros,
                                                const std::function<QString()>& contenedor) {
    // A number stands for the key: bare where ConvertSQL would write a number, quoted where it
    // would write the key's text.
    static const QString marca = QStringLiteral("-918273645546372819");
    if (registros <= 0 || v.IdRS.isEmpty() || txt.contains(marca)) return std::nullopt;
    ValoresForm conMarca = v;
    conMarca.IdRS = marca;
    QString sql = ConvertSQL(txt, conMarca, registros, contenedor);
    const QString citada = u'\'' + marca + u'\'';
    const int veces = int(sql.count(marca));
    if (veces == 0 || sql.count(citada) != veces || sql.contains(u'?')) return std::nullopt;
    sql.replace(citada, QStringLiteral("?"));
    return SqlConMarcas{sql, veces};
}

SentenciaApertura ArmarApertura(const EntradaApertura& e, const ValoresForm& v) {
    SentenciaApertura s;
    if (!e.sqlForm.trimmed().isEmpty()) {
        s.sql = e.sqlForm;
        s.fijaSQL1 = true;
        return s;
    }
    const QString tipo = e.tipSQL.toUpper();
    const QString envuelto = QStringLiteral("SELECT * FROM (") + e.sqlSeccion + QStringLiteral(")z ") + e.whereForm
                             + QStringLiteral(" ;");
    auto conClausula = [&] {
        QString t = e.sqlSeccion;
        t.replace(QStringLiteral("[CLAUSULA]"), e.clausula, tipo == u"SQL" ? Qt::CaseInsensitive : Qt::CaseSensitive);
        return t + QStringLiteral(" ; ");
    };
    if (tipo == u"VISTA") {
        s.via = SentenciaApertura::Via::Vista;
        s.sql = e.sqlString;
    } else if (tipo == u"VIEW") {
        s.sql = QStringLiteral("SELECT * FROM ") + e.sqlString + u' ' + e.whereForm + u';';
        s.fijaSQL1 = true;
    } else if (tipo == u"STOREPROC") {
        s.via = SentenciaApertura::Via::Execute;
        s.sql = NormalizarSQL(e.sqlString, v);
        s.fijaSQL1 = true;
    } else if (tipo == u"SQL" || tipo == u"SQLPAR") {
        s.fijaSQL1 = true;
        s.avisaError = true;
        if (!e.strParametros.isEmpty()) {
            s.sql = conClausula();
            s.pideParametros = tipo == u"SQLPAR";
        } else if (tipo == u"SQL" && e.whereForm.trimmed().isEmpty()) {
            s.sql = e.sqlSeccion + QStringLiteral(" ;");
        } else {
            s.sql = envuelto;
        }
    } else {
        s.sql = e.sqlString;
    }
    return s;
}

std::optional<QString> SustituirParametrosSQLPAR(const QString& sql, const TsrParametros& prmts, QString* motivo) {
    dataforms::OpcionesMarcadores op;
    op.sepIni = QStringLiteral("{");
    op.sepFin = QStringLiteral("}");
    return dataforms::SustituirMarcadores(sql, prmts, op, motivo);
}

RevisionColumnas RevisarColumnas(appdef::cSeccion& sec, const QStringList& columnas, const QString& codForm) {
    RevisionColumnas r;
    QStringList lineas;
    for (const auto& cmp : sec.Campos()) {
        const int n = cmp->Index;
        if (n < 0 || n >= columnas.size()) {
            r.errorIndice = true;
            continue;
        }
        if (columnas[n].toUpper() == cmp->Nombre.toUpper()) continue;
        r.errorIndice = true;
        if (n == sec.IdxLlaveUnica)
            lineas << QStringLiteral("El campo << ") + cmp->Nombre + QStringLiteral(" >> Es el Campo Llave del formulario << ")
                          + codForm + QStringLiteral(" >> pero no concuerda con el Index del DataSet\r\n")
                          + QStringLiteral("Es formulario quedara de Solo Lectura");
        else
            lineas << QStringLiteral("El campo << ") + codForm + u'-' + cmp->Nombre
                          + QStringLiteral(" >> No concuerda con el Index del DataSet");
    }
    r.lineas = lineas;
    r.errores = lineas.join(QStringLiteral("\r\n"));
    return r;
}

QString FiltroApertura(int modoApertura, appdef::cSeccion& sec, const QString& valorInicial) {
    const QString& llave = sec.LlaveUnica;
    if (llave.isEmpty()) return QString();
    if (modoApertura == appdef::AperturaADD) {
        if (sec.SepLlave.isEmpty()) return llave + QStringLiteral(" = -77");
        const int i = sec.IdxLlaveUnica + 1;
        const bool texto = i <= sec.Campos().Count() && sec.Campos().Item(i)->Tipo() == u"TEXTO";
        return llave + (texto ? QStringLiteral(" = '!*!'") : QStringLiteral(" = 0"));
    }
    if (modoApertura == appdef::AperturaEditar) return llave + QStringLiteral(" = ") + ado::criterionText(valorInicial);
    return QString();
}

}  // namespace telvar::engine
