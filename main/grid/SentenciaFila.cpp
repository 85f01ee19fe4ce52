#include "SentenciaFila.h"

#include "GeneralPRG.h"
#include "SqlText.h"
#include "VbConvert.h"
#include "VbError.h"

#include <cmath>

namespace telvar::grid {

namespace {

QString texto(ado::Recordset& rs, const char* campo, bool* nulo = nullptr) {
    const Variant v = rs[campo].Value();
    if (nulo) *nulo = v.isNull() || v.isEmpty();
    return v.toText();
}

bool EsNumero(const QString& t) {
    bool ok = false;
    t.trimmed().toDouble(&ok);
    return ok;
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

QString SentenciaFila::ValorCampoSQL(const FilaMapa& f) {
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
    } else if (origen == u"NUEVOIT") {
        valor = celda;
        if (ctx_.nueva && ctx_.consecutivo) valor = QString::number(ctx_.consecutivo(f.Tabla.toLower()));
        ultimaLlave_ = valor;
    }
    if (!ctx_.claveHija.isEmpty() && f.NomCampo.compare(ctx_.claveHija, Qt::CaseInsensitive) == 0) {
        valor = ctx_.relacion;
        parteRelacion_ = ctx_.relacion;
    }
    if (!ctx_.llave2.isEmpty() && f.NomCampo.compare(ctx_.llave2, Qt::CaseInsensitive) == 0) parteLlave2_ = valor;

    const QString tipo = f.Tipo.trimmed().toUpper();
    bool comillas = true;
    if (tipo == u"FECHA") {
        if (!valor.trimmed().isEmpty()) {
            const auto d = VbConvert::parseDate(valor);
            if (!d) throw VbError::typeMismatch();
            valor = GeneralPRG::FechaSQL(*d);
        }
    } else if (tipo == u"NUMERO") {
        comillas = false;
        // An empty cell takes the field's default: a NULL amount would drop the line out of
        // every sum made over its column (a voucher's balance among them).
        if (valor.trimmed().isEmpty() && ctx_.valorPred) valor = ctx_.valorPred(f.NomCampo);
        valor = valor.trimmed().isEmpty() ? QString() : GeneralPRG::NormalizarNumero(valor);
        if (!EsNumero(valor)) valor.clear();
    } else if (tipo == u"LOGICO") {
        comillas = false;
        static const QStringList si = {"-1", "1", "Y", "YES", "S", "SI", QStringLiteral("SÍ")};
        valor = si.contains(valor.trimmed().toUpper()) ? QStringLiteral("-1") : QStringLiteral("0");
    }
    // Text types and any type the map does not know are written as quoted text.
    if (origen == u"LLAVE" || origen == u"LLAVECOMB") sepLlave_ = comillas ? QStringLiteral("'") : QString();
    if (valor.isEmpty()) return QStringLiteral("Null");
    return comillas ? ado::sqlLiteral(valor) : valor;
}

QString SentenciaFila::CadenaSQL(const std::vector<FilaMapa>& mapa) {
    if (mapa.empty()) return {};
    const QString tabla = mapa.front().Tabla.toLower();
    QStringList campos, valores;
    for (const FilaMapa& f : mapa) {
        if (f.campoNulo) continue;
        if (f.tipoNulo) {
            if (ctx_.sinTipo) ctx_.sinTipo(f.Campo);
            continue;
        }
        if (f.Tipo.trimmed().compare(u"AUTONUMERICO", Qt::CaseInsensitive) == 0) continue;
        const QString v = ValorCampoSQL(f);
        campos << f.Campo;
        valores << v;
    }
    if (ctx_.nueva)
        return QStringLiteral("INSERT INTO ") + tabla + QStringLiteral(" (") + campos.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
               valores.join(QStringLiteral(", ")) + QStringLiteral(");");
    QStringList pares;
    for (int i = 0; i < campos.size(); ++i) pares << campos[i] + QStringLiteral(" = ") + valores[i];
    return QStringLiteral("UPDATE ") + tabla + QStringLiteral(" SET ") + pares.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ") + ctx_.nombreLlave +
           QStringLiteral(" = ") + LiteralLlave(ctx_.valorLlave, sepLlave_) + u';';
}

QString LiteralLlave(const QString& valor, const QString& sep) {
    if (sep.isEmpty() && EsNumero(valor)) return valor.trimmed();
    return ado::sqlLiteral(valor);
}

QString ConvertirSQL(const QString& texto, const ModeloRejilla& m, int fila) {
    if (!texto.contains(u'|')) return texto;
    // Whether the statement's own text leaves us inside a quoted literal; the cells never count.
    QChar comilla;
    auto seguir = [&comilla](const QString& t) {
        for (int i = 0; i < t.size(); ++i) {
            const QChar ch = t[i];
            if (comilla.isNull()) {
                if (ch == u'\'' || ch == u'"') comilla = ch;
            } else if (ch == u'\\') {
                ++i;
            } else if (ch == comilla) {
                if (i + 1 < t.size() && t[i + 1] == comilla) ++i;
                else comilla = QChar();
            }
        }
    };
    QString salida;
    for (const QString& bruta : texto.split(u'|')) {
        const QString parte = bruta.trimmed();
        bool ok = false;
        const double n = parte.toDouble(&ok);
        if (ok && n >= 1 && n <= 60 && n == std::floor(n)) {
            const QString celda = m.TextMatrix(fila, int(n));
            // Inside a literal the cell is escaped for it; in code only a number goes in bare.
            if (!comilla.isNull()) salida += ado::sqlEscapeInside(comilla, celda);
            else if (EsNumero(celda)) salida += celda.trimmed();
            else salida += ado::sqlLiteral(celda);
        } else {
            salida += parte;
            seguir(parte);
        }
    }
    return salida;
}

}  // namespace telvar::grid
