/*
 * Keeps parameters in the order they were added and finds them by a normalized name. Add is the
 * way in: it creates or updates a member, resolves a default keyword through the process-wide
 * resolver, and then decides whether the member receives a value or only its default. That choice
 * carries through to CLAUSULA, which builds its condition only from members marked as given.
 */
#include "TsrParametros.h"

#include "VbError.h"

#include <QRegularExpression>
#include <mutex>

namespace telvar {

namespace {

std::mutex g_mutex;
TsrParametros::ResolverDefault g_resolver;

// The fast path must give the same key as the general one, or a name stored through one would be
// missed through the other. "codigo" is finished in the loop; "año" stops at the ñ and is redone
// below as "AÑO".
QString clave(const QString& nombre)
{
    // A name is looked up at every read of a parameter; almost always plain ASCII without
    // spaces around it, which is upper-cased here without the Unicode tables.
    const qsizetype n = nombre.size();
    if (n > 0 && !nombre.front().isSpace() && !nombre.back().isSpace()) {
        QString r(n, Qt::Uninitialized);
        QChar* o = r.data();
        const QChar* i = nombre.constData();
        qsizetype k = 0;
        for (; k < n; ++k) {
            const char16_t c = i[k].unicode();
            if (c >= 0x80) break;
            o[k] = QChar(c >= u'a' && c <= u'z' ? char16_t(c - (u'a' - u'A')) : c);
        }
        if (k == n) return r;
    }
    return nombre.trimmed().toUpper();
}

// A name used as a column: plain identifiers as written, anything else in backquotes.
QString columna(const QString& nombre)
{
    // One dot is allowed, so a table.column name stays bare. In other names the inner backquotes
    // are doubled, since a single one would end the quoted name early.
    static const QRegularExpression simple(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*(\\.[A-Za-z_][A-Za-z0-9_]*)?$"));
    if (simple.match(nombre).hasMatch()) return nombre;
    QString n = nombre;
    n.replace(u'`', QStringLiteral("``"));
    return u'`' + n + u'`';
}

// Zero, False and text made only of spaces count as values here.
bool vacio(const Variant& v)
{
    return v.isEmpty() || v.isNull() || (v.isString() && v.stringValue().isEmpty());
}

} // namespace

void TsrParametros::setResolverDefault(ResolverDefault resolver)
{
    std::lock_guard lock(g_mutex);
    g_resolver = std::move(resolver);
}

TsrParametro& TsrParametros::Add(const QString& Nombre, const QString& Tipo, const QString& Formato,
                                 const Variant& ValorPred, const QString& Origen, const Variant& Valor,
                                 bool Locked, const Variant& TAG, const QString& StrCampoLlave)
{
    TsrParametro* p = Buscar(Nombre);
    if (!p) {
        // The index holds raw pointers, which stay valid when the vector grows because each
        // parameter is allocated on its own.
        items_.push_back(std::make_unique<TsrParametro>(Nombre));
        p = items_.back().get();
        porNombre_.insert(clave(Nombre), p);
    }
    // The type must be set before any value below, because Ajustar converts according to it.
    p->setTipo(Tipo);
    p->setFormato(Formato);
    p->setOrigen(Origen);
    p->setLocked(Locked);
    p->setCampoLlave(StrCampoLlave);

    Variant pred = ValorPred;
    if (pred.isString() && !pred.stringValue().trimmed().isEmpty() && pred.stringValue().trimmed() != u"*") {
        ResolverDefault resolver;
        {
            // The resolver is copied under the lock and called after its release, so a slow one
            // does not block other threads and one that calls setResolverDefault does not
            // deadlock.
            std::lock_guard lock(g_mutex);
            resolver = g_resolver;
        }
        if (resolver) {
            const QString palabra = pred.stringValue().trimmed().toUpper();
            const Variant valor = resolver(palabra);
            if (!vacio(valor)) {
                pred = valor;
                p->setVarDefault(palabra);
            }
        }
    }
    p->setValorPred(pred);

    if (!vacio(TAG)) p->setTAG(TAG);
    // A supplied value marks the parameter as given. Otherwise the default is filled in only while
    // nothing has been given yet, so adding the same name again does not overwrite the user's
    // value.
    if (!vacio(Valor))
        p->setValor(Valor);
    else if (!p->Ok() && !vacio(pred) && !(pred.isString() && pred.stringValue().trimmed() == u"*"))
        p->asignarSinMarcar(pred);
    return *p;
}

TsrParametro& TsrParametros::Item(int posicion)
{
    return const_cast<TsrParametro&>(std::as_const(*this).Item(posicion));
}

const TsrParametro& TsrParametros::Item(int posicion) const
{
    if (posicion < 1 || posicion > Count())
        throw VbError(9, QStringLiteral("El subíndice está fuera del intervalo"));
    return *items_[std::size_t(posicion - 1)];
}

TsrParametro& TsrParametros::Item(const QString& nombre)
{
    return const_cast<TsrParametro&>(std::as_const(*this).Item(nombre));
}

const TsrParametro& TsrParametros::Item(const QString& nombre) const
{
    const TsrParametro* p = Buscar(nombre);
    if (!p) throw VbError(5, QStringLiteral("No existe el parámetro ") + nombre);
    return *p;
}

TsrParametro* TsrParametros::Buscar(const QString& nombre)
{
    return porNombre_.value(clave(nombre), nullptr);
}

const TsrParametro* TsrParametros::Buscar(const QString& nombre) const
{
    return porNombre_.value(clave(nombre), nullptr);
}

QString TsrParametros::CLAUSULA() const
{
    QString r;
    for (const auto& p : items_) {
        // Parameters holding just their default are skipped here, as their Ok is still false. With
        // CODIGO given as the number 5 and NOMBRE as the text Ana, the result is (CODIGO = 5) AND
        // (NOMBRE = 'Ana').
        if (!p->Ok() || vacio(p->Valor()) || p->Nombre().trimmed().isEmpty()) continue;
        if (!r.isEmpty()) r += QStringLiteral(" AND ");
        r += u'(' + columna(p->Nombre().trimmed()) + QStringLiteral(" = ") + p->ValorSQL() + u')';
    }
    return r;
}

} // namespace telvar
