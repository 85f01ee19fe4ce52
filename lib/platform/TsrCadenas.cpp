/*
 * Joins lines into a growing text and cuts sections and words out of texts. Only CadenaLarga()
 * changes stored state, so its callers on Global() build one shared text; the two static cutters
 * work on their arguments alone.
 */
#include "TsrCadenas.h"

namespace telvar {

namespace {

bool esBlanco(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

QString quitarBlancos(QStringView s)
{
    qsizetype a = 0, b = s.size();
    while (a < b && esBlanco(s[a])) ++a;
    while (b > a && esBlanco(s[b - 1])) --b;
    return s.mid(a, b - a).toString();
}

} // namespace

TsrCadenas& TsrCadenas::Global()
{
    static TsrCadenas instancia;
    return instancia;
}

QString TsrCadenas::CadenaLarga(const QString& STR, bool Add)
{
    // Appending to an empty text still puts CR LF first; begin with Add false.
    if (Add)
        texto_ += QStringLiteral("\r\n") + STR;
    else
        texto_ = STR;
    return texto_;
}

QString TsrCadenas::MidSeccion(const QString& fDatos, const QString& Seccion, const QString& SigSeccion)
{
    const QString cabecera = u'[' + Seccion.trimmed() + u']';
    const qsizetype inicio = fDatos.indexOf(cabecera, 0, Qt::CaseInsensitive);
    if (Seccion.trimmed().isEmpty() || inicio < 0) return QString();
    const qsizetype cuerpo = inicio + cabecera.size();

    const QString fin = SigSeccion.trimmed().isEmpty() ? QStringLiteral("[FINSECCION]")
                                                       : u'[' + SigSeccion.trimmed() + u']';
    // Searching from the body's start keeps the heading from matching itself as the end. In
    // "[A]\r\nx\r\n[B]" with A and B, cuerpo is 3 and final 8, leaving "x" once stripped.
    qsizetype final = fDatos.indexOf(fin, cuerpo, Qt::CaseInsensitive);
    if (final < 0) final = fDatos.size();
    return quitarBlancos(QStringView(fDatos).mid(cuerpo, final - cuerpo));
}

QString TsrCadenas::PrimeraPalabra(const QString& Cadena)
{
    qsizetype a = 0;
    while (a < Cadena.size()) {
        const char16_t c = Cadena[a].unicode();
        // Accented letters do not start a word: "ábaco" gives "BACO".
        if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z')) break;
        ++a;
    }
    qsizetype b = a;
    while (b < Cadena.size() && !Cadena[b].isSpace()) ++b;
    return Cadena.mid(a, b - a).toUpper();
}

} // namespace telvar
