#include "MoldesVista.h"

#include "AdoError.h"
#include "AdoEnums.h"
#include "MarcadoresVista.h"
#include "RecordStore.h"
#include "SentenciasDefinicion.h"
#include "SqlStatementCheck.h"
#include "SesionPrg.h"
#include "SqlLexer.h"
#include "SqlText.h"
#include "TsrADO.h"
#include "TsrVistas.h"

#include <algorithm>
#include <iterator>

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
            // A generation refused (the gate told or asked why) is not asked for again with the code.
            if (!vistas.GenerarSQL(v)) {
                pc->setValor(Variant(codigo));
                return QString();
            }
            if (v->Ok) {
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

namespace {

// The columns that tell the parts of two reads made one apart; a view's own column of one of
// these names makes the statement fail, and each view is read alone.
const QString kFilaPrimera = QStringLiteral("telvar_fila_primera");
const QString kFilaSegunda = QStringLiteral("telvar_fila_segunda");
// A lookup by its code or its bar code ("IdProd = ? OR CodBarras = ?") is a union of two unique
// keys. The server's union of row-ordered scans opens a handler of the table for each key on
// every run: merging the few keys by sorting them reads the same rows in a fraction of that. The
// setting costs the server more instructions than it saves (it parses the whole switch it puts
// back after the run), but those handlers' opening (a file status call each) costs more time.
const QString kAjustesJuntas = QStringLiteral("optimizer_switch = 'index_merge_union=off'");

// The statement of two reads in one: the rows of each beside nothing of the other's, as a
// two-row table's first row joins the first read and its second the second; the second's
// columns first, so that its ORDER BY's places stay its own. Outer joins keep each column's type
// as the read alone gives it, and the server makes no table of the first read nor numbers its
// rows (that wrap was a fifth of a counter's lookup). The two rows are the server's own sequence
// table, read in place: a list of values is a temporary table the server fills at every run.
// Empty texts: they cannot be read so.
struct Compuesta {
    QString sql, sinOrden;
    QList<ado::SqlOutputOrder> orden;
};

Compuesta ComponerJuntas(const QString& primera, const QString& plantillaPrimera, const QString& segunda,
                         const QString& plantillaSegunda) {
    bool lecturaA = false, lecturaB = false;
    const QString a = SentenciasDefinicion::SinLectura(primera, &lecturaA);
    const QString b = SentenciasDefinicion::SinLectura(segunda, &lecturaB);
    // A statement an administrator accepted runs as it is, alone.
    if ((!lecturaA && !SentenciasDefinicion::DelPrograma(plantillaPrimera)) ||
        (!lecturaB && !SentenciasDefinicion::DelPrograma(plantillaSegunda)))
        return {};
    const std::optional<ado::SqlDerivedRead> da = ado::sqlDerivedRead(a, false);
    const std::optional<ado::SqlDerivedRead> db = ado::sqlDerivedRead(b, true);
    if (!da || !db) return {};
    QString orden;
    for (const ado::SqlOutputOrder& o : db->order) {
        orden += orden.isEmpty() ? QStringLiteral(" ORDER BY ") : QStringLiteral(", ");
        orden += o.column.isEmpty() ? QString::number(o.position) : QStringLiteral("telvar_b.") + ado::sqlIdentifier(o.column);
        if (o.descending) orden += QStringLiteral(" DESC");
    }
    const QString todo = QStringLiteral("SELECT telvar_b.*, telvar_a.* FROM seq_1_to_2 telvar_u\n"
                                        "LEFT JOIN (SELECT telvar_x.*, 1 AS %1 FROM (\n%2\n"
                                        ") telvar_x) telvar_a ON telvar_u.seq = 1\n"
                                        "LEFT JOIN (SELECT telvar_y.*, 1 AS %3 FROM (\n%4\n"
                                        ") telvar_y) telvar_b ON telvar_u.seq = 2")
                             .arg(kFilaPrimera, da->read, kFilaSegunda, db->read);
    const auto forma = [&](const QString& t) { return lecturaA || lecturaB ? SentenciasDefinicion::EnLectura(t) : t; };
    if (orden.isEmpty()) return {forma(todo), QString(), {}};
    return {forma(todo + orden), forma(todo), db->order};
}

// The second read's ORDER BY as its columns among the first `columnas` of `rs` (with each key's
// direction), while every key names one column of numbers: their order here is the server's.
// Bits and unsigned 64-bit numbers are left to it (true sorts below false here, the largest
// come as inexact doubles).
std::optional<std::vector<std::pair<int, bool>>> ClavesNumeros(ado::Recordset& rs, int columnas,
                                                               const QList<ado::SqlOutputOrder>& orden) {
    std::vector<std::pair<int, bool>> claves;
    for (const ado::SqlOutputOrder& o : orden) {
        int c = o.column.isEmpty() ? o.position - 1 : -1;
        for (int i = 0; !o.column.isEmpty() && i < columnas; ++i) {
            if (rs.Fields().Item(i).Name().compare(o.column, Qt::CaseInsensitive) != 0) continue;
            if (c >= 0) return std::nullopt;  // a name the server would find ambiguous
            c = i;
        }
        if (c < 0 || c >= columnas) return std::nullopt;
        const int tipo = rs.Fields().Item(c).Type();
        if (!ado::isNumericType(tipo) || tipo == ado::adBoolean || tipo == ado::adUnsignedBigInt) return std::nullopt;
        claves.emplace_back(c, o.descending);
    }
    return claves;
}

}  // namespace

std::optional<MoldesVista::Juntas> MoldesVista::AbrirJuntas(dbaccess::TsrADO& ed, const Lectura& primera, const Lectura& segunda) {
    const ado::ConnectionPtr cn = ed.CN();
    if (!cn || primera.sql.trimmed().isEmpty() || segunda.sql.trimmed().isEmpty()) return std::nullopt;
    // Kept texts go together kept prepared; a text written with its values goes so with the other's.
    const bool preparadas = !primera.valores.isEmpty() && !segunda.valores.isEmpty();
    const QString& a = preparadas ? primera.sql : primera.escrita;
    const QString& b = preparadas ? segunda.sql : segunda.escrita;
    // Refused by the server, a pair stays apart whatever its values: a text with its code
    // written in is new for each code.
    // Keyed by the two texts as they are: a text joined of both would be made and copied for
    // every product looked up.
    const std::pair<QString, QString> pareja{primera.plantilla, segunda.plantilla};
    if (separadas_.contains(pareja)) return std::nullopt;
    const std::pair<QString, QString> clave{a, b};
    auto it = juntas_.find(clave);
    if (it == juntas_.end()) {
        // Texts with their values written in are new for each value.
        if (juntas_.size() >= 64) juntas_.clear();
        const Compuesta c = ComponerJuntas(a, primera.plantilla, b, segunda.plantilla);
        it = juntas_.insert(clave, Junta{c.sql, c.sinOrden, c.orden});
    }
    Junta& junta = *it;
    if (junta.sql.isEmpty()) return std::nullopt;
    try {
        // The server's sort of the joined rows makes a table of them all: the second's rows are
        // put in order here instead, unless a key turns out not to be a number (then read again,
        // ordered by the server, this time and from then on).
        for (;;) {
            const bool aqui = !junta.sinOrden.isEmpty() && !junta.ordenServidor;
            const QString& sql = aqui ? junta.sinOrden : junta.sql;
            ado::RecordsetPtr rs;
            if (preparadas) {
                rs = cn->OpenPrepared(sql, QList<ado::ParamValue>(primera.valores) << segunda.valores, kAjustesJuntas);
            } else {
                rs = ado::Recordset::create();
                rs->setCursorLocation(ado::adUseClient);
                rs->setLockType(ado::adLockReadOnly);
                rs->Open(sql, cn);
            }
            const int n = rs->Fields().Count();
            int corte = -1;
            for (int i = 0; i < n && corte < 0; ++i)
                if (rs->Fields().Item(i).Name().compare(kFilaSegunda, Qt::CaseInsensitive) == 0) corte = i;
            if (corte < 0 || n < corte + 2 || rs->Fields().Item(n - 1).Name() != kFilaPrimera) return std::nullopt;
            std::optional<std::vector<std::pair<int, bool>>> claves;
            if (aqui && !(claves = ClavesNumeros(*rs, corte, junta.orden))) {
                junta.ordenServidor = true;
                continue;
            }
            // Each row is one read's; a read without rows leaves one row of neither.
            std::vector<long long> filasA, filasB;
            const long long total = rs->viewCount();
            for (long long i = 0; i < total; ++i) {
                if (!rs->valueAt(i, corte).isNull()) filasB.push_back(i);
                else if (!rs->valueAt(i, n - 1).isNull()) filasA.push_back(i);
            }
            // As the server orders: Null below every number; rows of equal keys as they came.
            if (claves)
                std::stable_sort(filasB.begin(), filasB.end(), [&](long long x, long long y) {
                    for (const auto& [c, descendente] : *claves) {
                        const Variant u = rs->valueAt(x, c), v = rs->valueAt(y, c);
                        const int d = u.isNull() || v.isNull() ? int(!u.isNull()) - int(!v.isNull()) : *Variant::compare(u, v);
                        if (d != 0) return descendente ? d > 0 : d < 0;
                    }
                    return false;
                });
            return Juntas{rs->part(corte + 1, n - corte - 2, filasA, primera.escrita),
                          rs->part(0, corte, filasB, segunda.escrita)};
        }
    } catch (const ado::AdoError& e) {
        // A server that cannot read the two together (an older one, one without the sequence
        // table or an account without it, a view's column named as ours) is not asked again from
        // this window; any other failure is each view's own.
        static constexpr int kNoLasLee[] = {1052, 1054, 1060, 1064, 1142, 1146, 1235};
        if (std::find(std::begin(kNoLasLee), std::end(kNoLasLee), e.nativeError()) != std::end(kNoLasLee)) separadas_.insert(pareja);
        return std::nullopt;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace telvar::dataforms
