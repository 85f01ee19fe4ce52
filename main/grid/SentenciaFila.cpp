#include "SentenciaFila.h"

#include "GeneralPRG.h"
#include "ScriptGuardar.h"
#include "SqlLexer.h"
#include "SqlStatementCheck.h"
#include "SqlText.h"

namespace telvar::grid {

namespace {

QString texto(ado::Recordset& rs, const char* campo, bool* nulo = nullptr) {
    const Variant v = rs[campo].Value();
    if (nulo) *nulo = v.isNull() || v.isEmpty();
    return v.toText();
}

}  // namespace

std::vector<FilaMapa> LeerMapa(ado::Recordset& rs) {
    std::vector<FilaMapa> mapa;
    if (rs.State() != ado::adStateOpen || rs.RecordCount() <= 0) return mapa;
    rs.MoveFirst();
    while (!rs.isEOF()) {
        FilaMapa f;
        f.IndexC = rs["IndexC"].Value().isNull() ? 0 : int(rs["IndexC"].Value().cLng());
        f.Tabla = texto(rs, "Tabla");
        f.Campo = texto(rs, "Campo", &f.campoNulo);
        f.NomCampo = texto(rs, "NomCampo");
        f.Origen = texto(rs, "Origen");
        f.Tipo = texto(rs, "Tipo", &f.tipoNulo);
        mapa.push_back(f);
        rs.MoveNext();
    }
    return mapa;
}

std::optional<QString> SentenciaFila::ValorCampoSQL(const FilaMapa& f) {
    const QString origen = f.Origen.trimmed().toUpper();
    const QString celda = ctx_.m ? ctx_.m->TextMatrix(ctx_.fila, f.IndexC + 1) : QString();
    QString valor;
    if (origen.isEmpty() || origen == u"IDX" || origen == u"INDEX") {
        valor = celda;
    } else if (origen == u"MES") {
        valor = ctx_.mes;
    } else if (origen == u"PUESTO") {
        valor = QString::number(ctx_.puesto);
    } else if (origen == u"SINCRO") {
        valor = ctx_.nueva ? QStringLiteral("0") : celda;
    } else if (origen == u"LLAVE") {
        valor = celda.isEmpty() ? ctx_.valorLlave : celda;
    } else if (origen == u"RELACION") {
        valor = ctx_.relacion;
    } else if (origen == u"LLAVECOMB") {
        valor = ctx_.relacion + u'-' + parteLlave2_;
        ultimaLlave_ = valor;
        campoUltimaLlave_ = f.Campo.trimmed();
    } else if (origen == u"NUEVOIT") {
        valor = celda;
        if (ctx_.nueva && ctx_.consecutivo)
            valor = engine::ScriptGuardar::LlaveNueva(f.Tipo, ctx_.prefijo, ctx_.consecutivo(f.Tabla.toLower()));
        ultimaLlave_ = valor;
        campoUltimaLlave_ = f.Campo.trimmed();
    }
    if (!ctx_.claveHija.isEmpty() && f.NomCampo.compare(ctx_.claveHija, Qt::CaseInsensitive) == 0) {
        valor = ctx_.relacion;
        parteRelacion_ = ctx_.relacion;
    }
    if (!ctx_.llave2.isEmpty() && f.NomCampo.compare(ctx_.llave2, Qt::CaseInsensitive) == 0) parteLlave2_ = valor;

    const QString tipo = f.Tipo.trimmed().toUpper();
    // Text types and any type the map does not know are written as quoted text.
    const bool comillas = tipo != u"NUMERO" && tipo != u"LOGICO";
    if (origen == u"LLAVE" || origen == u"LLAVECOMB") sepLlave_ = comillas ? QStringLiteral("'") : QString();
    // An empty numeric cell takes the field's default: a NULL amount would drop the line out of
    // every sum made over its column (a voucher's balance among them).
    if (tipo == u"NUMERO" && valor.trimmed().isEmpty() && ctx_.valorPred) {
        const QString pred = ctx_.valorPred(f.NomCampo);
        if (GeneralPRG::ValorTipo(tipo, pred)) valor = pred;
    }
    if (tipo == u"NUMERO" || tipo == u"FECHA" || tipo == u"LOGICO") {
        // Only an empty cell is NULL; a value that does not read is refused, never altered.
        if (tipo != u"LOGICO" && valor.trimmed().isEmpty()) return QStringLiteral("Null");
        // What the user typed in the cell is read by the regional pattern; what was loaded or
        // written by the program, as stored.
        const bool tecleado = ctx_.m && valor == celda && ctx_.m->Tecleada(ctx_.fila, f.IndexC + 1);
        // A refusal names the column as the user sees it, its heading.
        QString visto = ctx_.m ? ctx_.m->headerData(f.IndexC, Qt::Horizontal, Qt::DisplayRole).toString().trimmed() : QString();
        if (visto.isEmpty()) visto = f.NomCampo.isEmpty() ? f.Campo : f.NomCampo;
        const auto v = GeneralPRG::ValorTipo(tipo, valor, tecleado);
        if (!v) {
            error = GeneralPRG::MensajeValorTipo(tipo, valor, visto);
            return std::nullopt;
        }
        valor = *v;
        // A line's discount outside 0-100 % would give it a negative value (or one the column
        // cannot hold): refused here, before the server is asked.
        if (tipo == u"NUMERO" && f.Campo.trimmed().compare(u"DtoDir", Qt::CaseInsensitive) == 0)
            if (const auto d = Decimal::parse(valor); d && !GeneralPRG::DescuentoValido(*d)) {
                error = GeneralPRG::MensajeDescuento(*d, visto);
                return std::nullopt;
            }
    }
    if (valor.isEmpty()) return QStringLiteral("Null");
    return comillas ? ado::sqlLiteral(valor) : valor;
}

// A document's lines keep the order they were entered in: costing breaks ties by it and lines are
// listed by it. A new line the map leaves unnumbered (no column, or the cell's 0) goes last.
void SentenciaFila::PonerPosicion(const QString& tabla, QStringList& campos, QStringList& valores) const {
    if (!ctx_.posicion || ctx_.claveHija.isEmpty() || ctx_.relacion.isEmpty()) return;
    if (tabla != u"itemsentradas" && tabla != u"itemssalidas") return;
    const QString columna = QStringLiteral("Orden");
    qsizetype i = 0;
    while (i < campos.size() && campos[i].trimmed().compare(columna, Qt::CaseInsensitive) != 0) ++i;
    if (i < campos.size() && QString(valores[i]).remove(u'\'').toDouble() != 0) return;
    const QString n = ctx_.posicion(tabla, ctx_.claveHija, ctx_.relacion);
    if (n.isEmpty()) return;
    if (i == campos.size()) {
        campos << columna;
        valores << n;
    } else {
        valores[i] = n;
    }
}

std::optional<QString> SentenciaFila::CadenaSQL(const std::vector<FilaMapa>& mapa) {
    error.clear();
    if (mapa.empty()) return QString();
    const QString tabla = mapa.front().Tabla.toLower();
    QStringList campos, valores;
    for (const FilaMapa& f : mapa) {
        if (f.campoNulo) continue;
        if (f.tipoNulo) {
            if (ctx_.sinTipo) ctx_.sinTipo(f.Campo);
            continue;
        }
        if (f.Tipo.trimmed().compare(u"AUTONUMERICO", Qt::CaseInsensitive) == 0) continue;
        const auto v = ValorCampoSQL(f);
        if (!v) return std::nullopt;
        campos << f.Campo;
        valores << *v;
    }
    // Names come from the company's tables (a restored backup's among them): each is one quoted
    // name of this database, so a map cannot write elsewhere.
    const auto nombreTabla = ado::sqlOwnName(tabla);
    if (!nombreTabla) {
        error = engine::ScriptGuardar::NombreAjeno(QStringLiteral("la tabla"), tabla);
        return std::nullopt;
    }
    if (ctx_.nueva) PonerPosicion(tabla, campos, valores);
    for (QString& c : campos) {
        const auto n = ado::sqlOwnName(c);
        if (!n) {
            error = engine::ScriptGuardar::NombreAjeno(QStringLiteral("el campo"), c);
            return std::nullopt;
        }
        c = *n;
    }
    if (ctx_.nueva)
        return QStringLiteral("INSERT INTO ") + *nombreTabla + QStringLiteral(" (") + campos.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
               valores.join(QStringLiteral(", ")) + QStringLiteral(");");
    const auto llave = ado::sqlOwnName(ctx_.nombreLlave);
    if (!llave) {
        error = engine::ScriptGuardar::NombreAjeno(QStringLiteral("la llave"), ctx_.nombreLlave);
        return std::nullopt;
    }
    QStringList pares;
    for (int i = 0; i < campos.size(); ++i) pares << campos[i] + QStringLiteral(" = ") + valores[i];
    return QStringLiteral("UPDATE ") + *nombreTabla + QStringLiteral(" SET ") + pares.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ") + *llave +
           QStringLiteral(" = ") + LiteralLlave(ctx_.valorLlave, sepLlave_) + u';';
}

QString LiteralLlave(const QString& valor, const QString& sep) {
    if (sep.isEmpty() && ado::isSqlNumber(valor.trimmed())) return valor.trimmed();
    return ado::sqlLiteral(valor);
}

QString ConvertirSQL(const QString& texto, const ModeloRejilla& m, int fila) {
    if (!texto.contains(u'|')) return texto;
    ado::SqlMarkerOptions op;
    op.forms = {{QStringLiteral("|"), QStringLiteral("|")}};
    const auto resolver = [&](const ado::SqlMarker& k) {
        bool ok = false;
        const int n = k.name.trimmed().toInt(&ok);
        if (!ok || n < 1 || n > 60) return ado::SqlMarkerValue::notMarker();
        const QString celda = m.TextMatrix(fila, n);
        // In code only a number goes in bare; anything else is one literal.
        if (!k.inLiteral() && ado::isSqlNumber(celda.trimmed())) return ado::SqlMarkerValue::number(celda.trimmed());
        return ado::SqlMarkerValue::text(celda);
    };
    // Text and number values always stand where their marker is.
    return ado::substituteSqlMarkers(texto, op, resolver).value_or(QString());
}

}  // namespace telvar::grid
