#include "ScriptGuardar.h"

#include "FormatoNumeracion.h"
#include "GeneralPRG.h"
#include "PasswordDigest.h"
#include "SqlLexer.h"
#include "SqlStatementCheck.h"
#include "SqlText.h"

namespace telvar::engine {

namespace {

bool EsTipoTexto(const QString& tipo) {
    const QString t = tipo.toUpper();
    return t == u"TEXTO" || t == u"TEXTOSL" || t == u"TEXTOML";
}

QString Nulo(const CampoGuardar* d) {
    if (d && d->ValorPred.toUpper() == u"NULL") return QStringLiteral("NULL");
    if (d && EsTipoTexto(d->Tipo)) return QStringLiteral("''");
    return QStringLiteral("Null");
}

}  // namespace

QStringList ScriptGuardar::Tablas(const QList<FilaMapa>& mapa) {
    QStringList t;
    for (const FilaMapa& f : mapa) {
        const QString n = f.Tabla.toLower();
        if (!t.contains(n)) t << n;
    }
    return t;
}

QString ScriptGuardar::SinDefinicion(const QString& ventana, const QString& falta) {
    return QStringLiteral("El registro no se guardo en la ventana << ") + ventana
           + QStringLiteral(" >>: falta ") + falta
           + QStringLiteral(".\r\nConsulte con el Administrador del Sistema");
}

QString ScriptGuardar::NombreAjeno(const QString& que, const QString& nombre) {
    return QStringLiteral("El registro no se guardo: la definición de guardado nombra ") + que + QStringLiteral(" << ") + nombre
           + QStringLiteral(" >>, que no es un nombre de esta empresa (vacío o con punto).\r\nConsulte con el Administrador del Sistema");
}

std::optional<QString> ScriptGuardar::Llave(const QString& valor) {
    if (!sepLlave.isEmpty()) return ado::sqlLiteral(valor);
    if (ado::isSqlNumber(valor.trimmed())) return valor.trimmed();
    error = QStringLiteral("La llave << ") + valor + QStringLiteral(" >> del registro no es un numero");
    return std::nullopt;
}

std::optional<QString> ScriptGuardar::ArmarSentenciaTabla(int k, const QList<FilaMapa>& mapa, scripts::cSentencia& s) {
    error.clear();
    const QStringList tablas = Tablas(mapa);
    if (k < 1 || k > tablas.size()) return QString();
    const QString t = tablas[k - 1];
    s.Tabla = t;
    // Names come from the company's tables (a restored backup's among them): each is one quoted
    // name of this database, so a map cannot write elsewhere.
    const auto tabla = ado::sqlOwnName(t);
    if (!tabla) {
        error = NombreAjeno(QStringLiteral("la tabla"), t);
        return std::nullopt;
    }
    QStringList columnas, valores, items;
    for (const FilaMapa& f : mapa) {
        if (f.Tabla.toLower() != t) continue;
        const auto v = ValorGuardar(f, k, s);
        if (!v) return std::nullopt;
        const auto campo = ado::sqlOwnName(f.Campo);
        if (!campo) {
            error = NombreAjeno(QStringLiteral("el campo"), f.Campo);
            return std::nullopt;
        }
        if (esNuevo) {
            columnas << *campo;
            valores << *v;
        } else if (fuente.valorAnterior(f.IndexC) != fuente.texto(f.IndexC)) {
            items << *campo + QStringLiteral(" = ") + *v;
        }
    }
    if (esNuevo) {
        if (columnas.isEmpty()) return QString();
        return QStringLiteral("INSERT INTO ") + *tabla + QStringLiteral(" (") + columnas.join(QStringLiteral(", ")) + u')'
               + u' ' + QStringLiteral(" VALUES (") + valores.join(QStringLiteral(", ")) + QStringLiteral("); ");
    }
    if (items.isEmpty()) return QString();
    const auto llave = Llave(IdRSold);
    if (!llave) return std::nullopt;
    const auto columnaLlave = ado::sqlOwnName(LlaveWhere);
    if (!columnaLlave) {
        error = NombreAjeno(QStringLiteral("la llave"), LlaveWhere);
        return std::nullopt;
    }
    return QStringLiteral("UPDATE ") + *tabla + QStringLiteral(" SET ") + items.join(QStringLiteral(", "))
           + QStringLiteral("  WHERE ") + *columnaLlave + QStringLiteral(" = ") + *llave + u';';
}

QString ScriptGuardar::LlaveNueva(const QString& tipo, const QString& prefijo, long long numero) {
    const QString t = tipo.trimmed().toUpper();
    if (t == u"NUMERO" || t == u"LOGICO") return QString::number(numero);
    return dbaccess::FormatoNumeracion::IdLinea(prefijo, numero);
}

std::optional<QString> ScriptGuardar::ValorGuardar(const FilaMapa& fila, int k, scripts::cSentencia& s) {
    const int i = fila.IndexC;
    const CampoGuardar* d = fuente.campo ? fuente.campo(i) : nullptr;
    auto texto = [&] { return fuente.texto ? fuente.texto(i) : QString(); };
    QString valor;
    bool nulo = false;
    if (!consecutivoManual && d && d->FormaGenerar.toUpper() == u"NUEVOCONSEC") {
        const QString nom = fila.NomCampo.toUpper();
        const QString marca = nom == u"NUMERODOC"    ? QStringLiteral("NUMDOC")
                              : nom == u"NUMEROCOMP" ? QStringLiteral("NUMCOM")
                                                     : QString();
        // A new record's number is taken by the save: its placeholder stands in the statement's
        // own code, where no typed value can put one. An edited record keeps the number shown.
        if (!marca.isEmpty() && esNuevo) {
            s.setParametros(marca + u'|' + QString::number(i));
            return u'{' + marca + u'}';
        }
        if (!marca.isEmpty()) valor = texto();
    } else {
        const QString o = fila.Origen.toUpper();
        if (o == u"NUEVOIT") {
            valor = LlaveNueva(fila.Tipo, prefijo, fuente.consecutivo ? fuente.consecutivo(fila.Tabla.toLower()) : 0);
        } else if (o == u"INDEX") {
            valor = fuente.textoIndex ? fuente.textoIndex(i) : texto();
        } else if (o == u"IDX") {
            const auto c = esNuevo || !fuente.columna ? std::nullopt : fuente.columna(i);
            nulo = !c;
            valor = c ? *c : QStringLiteral("Null");
        } else if (o == u"MES") {
            valor = mes;
        } else if (o == u"PTO" || o == u"PUESTO") {
            valor = QString::number(Pto);
        } else if (o == u"PERIODO") {
            valor = periodo;
        } else if (o == u"SUCURSAL") {
            valor = QString::number(sucursal);
        } else if (o == u"FECHAPROG") {
            valor = GeneralPRG::FechaSQL(fechaProg);
        } else if (o == u"SINCRO") {
            if (esNuevo) valor = QStringLiteral("0");
            else if (fuente.columna) valor = fuente.columna(i).value_or(QString());
        } else if (o == u"IDDOCES") {
            valor = IdRS;
            LlaveWhere = fila.NomCampo;
        } else if (o == u"LLAVE") {
            if (k == 1) {
                valor = texto();
                IdRS = valor;
            } else {
                valor = IdRS;
            }
            LlaveWhere = fila.NomCampo;
        } else {
            valor = texto();
        }
    }

    const QString tipo = fila.Tipo.toUpper();
    if (tipo == u"PASSWORD") {
        // Hashed whenever it was typed; an unchanged field holds the stored hash. The digest is
        // made here: a typed password never stands in a statement, its log or the server's list.
        const QString t = texto();
        const QString anterior = fuente.valorAnterior ? fuente.valorAnterior(i) : QString();
        if (!esNuevo && t == anterior) return ado::sqlLiteral(t.trimmed());
        return ado::sqlLiteral(ado::passwordDigest(t.trimmed()));
    }
    if (tipo == u"NUMERO" || tipo == u"FECHA" || tipo == u"LOGICO") {
        // Only an empty field is NULL; a value that does not read is refused, never altered.
        if (nulo || (tipo != u"LOGICO" && valor.trimmed().isEmpty())) return Nulo(d);
        const bool tecleado = fuente.tecleado && fuente.tecleado(i) && valor == texto();
        const auto v = GeneralPRG::ValorTipo(tipo, valor, tecleado);
        if (!v) {
            const QString visto = d && !d->Titulo.trimmed().isEmpty() ? d->Titulo.trimmed() : d ? d->Nombre : fila.NomCampo;
            error = GeneralPRG::MensajeValorTipo(tipo, valor, visto);
            return std::nullopt;
        }
        return tipo == u"FECHA" ? ado::sqlLiteral(*v) : *v;
    }
    // The word null, in any case, clears the column.
    if (valor.compare(QStringLiteral("NULL"), Qt::CaseInsensitive) == 0) return QStringLiteral("NULL");
    if (valor.isEmpty()) return Nulo(d);
    return ado::sqlLiteral(valor);
}

QString SentenciaDocumentoNuevo(const QString& td, const QString& numero, const QString& id) {
    if (td.isEmpty() || numero.isEmpty()) return QString();
    return QStringLiteral("UPDATE documentos SET TipoComp = ") + ado::sqlLiteral(td)
           + QStringLiteral(", Numero = {NUMERO} WHERE IdDocumento = ") + ado::sqlLiteral(id);
}

QString SentenciaDocumentoEditado(const QString& td, const QString& numero, const QString& id, const QString& usuario) {
    return QStringLiteral("UPDATE documentos SET   TipoComp = IF(ISNULL(TipoComp), ") + ado::sqlLiteral(td)
           + QStringLiteral(", TipoComp), Numero = IF(ISNULL(Numero), ") + ado::sqlLiteral(numero)
           + QStringLiteral(", Numero),   ModificadoElDia = NOW(), ModificadoPor = ") + ado::sqlLiteral(usuario)
           + QStringLiteral(" WHERE IdDocumento = ") + ado::sqlLiteral(id);
}

}  // namespace telvar::engine
