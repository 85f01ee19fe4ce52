#include "MoldesVista.h"

#include "MarcadoresVista.h"
#include "SesionPrg.h"
#include "SqlLexer.h"
#include "SqlText.h"
#include "TsrADO.h"
#include "TsrVistas.h"

namespace telvar::dataforms {

namespace {

// Stands for the code while a view's text is generated.
const QString kMarcaCodigo = QStringLiteral("TelvarCodigoProducto7f31");

bool EsTexto(const TsrParametro& p) {
    const QString t = p.Tipo().trimmed().toUpper();
    return t == u"TEXTO" || t == u"TEXTOSL" || t == u"TEXTOML";
}

}  // namespace

QString MoldesVista::Sentencia(TsrVistas& vistas, TsrVistaPtr& v, const QString& vista, const QString& codigo,
                               QList<ado::ParamValue>* codigos, const QString& parametro) {
    TsrParametro* pc = v->ObtenerParametro(parametro);
    // The kept text serves only where the generation has nothing else to do: no question, no
    // preparatory statements, no lower-casing of the whole text, a code written as a literal.
    bool conMolde = pc && EsTexto(*pc) && v->Parametros && !Sesion().modoDepuracion && !v->ForzarMinusculas &&
                    v->BeforeOpenBrt.trimmed().isEmpty();
    // The other parameters' part of what the text was generated from; the raw text and the
    // marker style are compared as they stand, not copied into it on every read.
    QString valores;
    if (conMolde) {
        const QChar sep(0x1f);
        valores.reserve(256);
        for (int i = 1; conMolde && i <= v->Parametros->Count(); ++i) {
            const TsrParametro& p = v->Parametros->Item(i);
            if (&p == pc) continue;
            const auto texto = TextoValor(p);
            conMolde = p.Ok() && texto.has_value();
            for (const QString& parte : {p.Nombre(), p.Tipo(), QString::number(int(p.Valor().type())), p.Valor().toText(),
                                         texto.value_or(QString())})
                valores.append(sep).append(parte);
            valores.append(p.EsClausulaPrograma() ? u'C' : u'V');
        }
    }
    static const QString citada = ado::sqlLiteral(kMarcaCodigo, ado::SqlQuote::Escaped);
    if (conMolde) {
        Molde& m = moldes_[vista];
        if (!m.generado || m.brt != v->StrSqlBrt || m.sepIni != v->SepIni || m.sepFin != v->SepFin || m.valores != valores) {
            m.generado = true;
            m.brt = v->StrSqlBrt;
            m.sepIni = v->SepIni;
            m.sepFin = v->SepFin;
            m.valores = valores;
            m.texto.clear();
            m.lugares = 0;
            pc->setValor(Variant(kMarcaCodigo));
            m.preparada.clear();
            if (vistas.GenerarSQL(v) && v->Ok) {
                const qsizetype n = v->StrSQL.count(kMarcaCodigo);
                if (n > 0 && n == v->StrSQL.count(citada)) {
                    m.texto = v->StrSQL;
                    m.lugares = n;
                    // A "?" of the view's own would be taken for a value's place.
                    if (!m.texto.contains(u'?') && ado::sqlStatements(m.texto).size() == 1)
                        m.preparada = QString(m.texto).replace(citada, QStringLiteral("?"));
                }
            }
        }
        if (!m.texto.isEmpty()) {
            const QString limpio = codigo.trimmed();
            pc->setValor(Variant(codigo));
            v->StrSQL = m.texto;
            v->StrSQL.replace(citada, ado::sqlLiteral(limpio, ado::SqlQuote::Escaped));
            if (!codigos || m.preparada.isEmpty()) return v->StrSQL;
            for (qsizetype i = m.lugares; i > 0; --i) codigos->append(ado::ParamValue::of(Variant(limpio)));
            return m.preparada;
        }
    }
    if (pc) pc->setValor(Variant(codigo));
    return vistas.GenerarSQL(v) ? v->StrSQL : QString();
}

ado::RecordsetPtr MoldesVista::Abrir(dbaccess::TsrADO& ed, const QString& sql, const QList<ado::ParamValue>& codigos) {
    return codigos.isEmpty() ? ed.OpenRS(sql) : ed.AbrirPreparada(sql, codigos);
}

}  // namespace telvar::dataforms
