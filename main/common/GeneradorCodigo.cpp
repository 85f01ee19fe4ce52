/*
 * Builds a product code by reading a text scheme and joining pieces of form fields with a running
 * number. Generar picks the method from the scheme's GENERAL section, assembles the beginning of
 * the code and hands it to conConsecutivo, which asks the mayor_ callback for the largest stored
 * code and has SiguienteConsecutivo count one up. The object holds only the scheme and the
 * callback, so a new number appears only when the callback's answer changes.
 */
#include "GeneradorCodigo.h"

#include "Ask.h"
#include "GeneralPRG.h"
#include "TsrCadenas.h"
#include "TsrDividirSeccion.h"
#include "VbConvert.h"

namespace telvar {

GeneradorCodigo::GeneradorCodigo(QString esquema, MayorCodigo mayor) : esquema_(std::move(esquema)), mayor_(std::move(mayor)) {}

QString GeneradorCodigo::SiguienteConsecutivo(const std::optional<Variant>& mayor, int tipo, int largo) {
    if (largo <= 0) return QString();
    if (!mayor) return QStringLiteral("00000000001").right(largo);
    // Only the last largo characters count: ABC012 with largo 3 gives 012 and then 013. A stored
    // null counts as 0 and gives 001.
    const QString valor = mayor->isNull() ? QStringLiteral("0") : mayor->toText().right(largo);
    if (tipo == 2) {
        const long long n = valor.trimmed().toLongLong() + 1;
        return QString::number(n).rightJustified(largo, u' ');
    }
    // This compares text, so a tail that starts with a letter lands here too: A12 sorts after 999.
    // A shorter 99 sorts before 999 and goes on to 100.
    if (valor.compare(QString(largo, u'9')) >= 0) {
        // Wrapping to zeros would hand out a code that the next save repeats.
        Ask::msgBox(QStringLiteral("Debe aumentar el numero de digitos para el consecutivo"), vbOKOnly,
                    GeneralPRG::TituloPrograma());
        return QString();
    }
    QString digitos;
    for (QChar c : valor)
        if (c.isDigit()) digitos += c;
    const long long n = digitos.toLongLong() + 1;
    return (QStringLiteral("00000000000000") + QString::number(n)).right(largo);
}

QString GeneradorCodigo::conConsecutivo(const QString& inicio, int total, int largo) const {
    const QString sig = SiguienteConsecutivo(mayor_ ? mayor_(inicio, total) : std::nullopt, 1, largo);
    // Without a consecutive the bare beginning must not pass for a complete code.
    if (sig.isEmpty()) return QString();
    return (inicio + sig).toUpper();
}

QString GeneradorCodigo::Generar(const QList<CampoCodigo>& campos, const QString& tecleado) const {
    if (esquema_.isEmpty()) return QString();
    auto campo = [&campos](int i) { return i >= 0 && i < campos.size() ? campos[i] : CampoCodigo{}; };
    TsrDividirSeccion general(TsrCadenas::MidSeccion(esquema_, QStringLiteral("GENERAL")));
    const QString metodo = general.ValorClave(QStringLiteral("ForGenCodigo"), QStringLiteral("CATNOMCON"));

    if (metodo == QStringLiteral("CATCON") || metodo == QStringLiteral("CATCONS") || metodo == QStringLiteral("CATCONSE") ||
        metodo == QStringLiteral("CATCONSEC") || metodo == QStringLiteral("CATNOMCON")) {
        QString prefijo = (campo(5).Descripcion.trimmed() + QStringLiteral("---")).left(3);
        if (metodo == QStringLiteral("CATNOMCON")) prefijo += (campo(1).Texto.trimmed() + QStringLiteral("---")).left(3);
        if (tecleado.size() == prefijo.size() + 3 && tecleado.startsWith(prefijo, Qt::CaseInsensitive)) return tecleado;
        return conConsecutivo(prefijo, int(prefijo.size()) + 3, 3);
    }
    if (metodo != QStringLiteral("PERSONALIZADO")) return QString();

    QString codigo;
    int total = 0;
    for (int g = 1;; ++g) {
        const QString seccion = TsrCadenas::MidSeccion(esquema_, QStringLiteral("GRUPO%1").arg(g));
        TsrDividirSeccion grupo(seccion);
        const QString origen = grupo.ValorClave(QStringLiteral("Origen"), seccion.isEmpty() ? QString() : QStringLiteral("Campo"));
        if (seccion.isEmpty() || origen.isEmpty()) break;
        // The lower bound matters because left and right return the whole text for a negative
        // length.
        const int largo = qBound(0, grupo.ValorClave(QStringLiteral("Largo"), QStringLiteral("0")).toInt(), 255);
        const int idx = grupo.ValorClave(QStringLiteral("IdxCampo"), QStringLiteral("0")).toInt();
        total += largo;
        const QString o = origen.toUpper();
        if (o == QStringLiteral("CAMPO")) {
            const QString texto = campo(idx).Texto;
            const QString parte = texto.left(largo);
            // With largo 4 a numeric 12 becomes 0012, while AB becomes AB--.
            if (VbConvert::parseDouble(texto.trimmed()))
                codigo += (QString(10, u'0') + parte).right(largo);
            else
                codigo += (parte + QString(9, u'-')).left(largo);
        } else if (o == QStringLiteral("DESCRIPCION")) {
            codigo += (campo(idx).Descripcion + QStringLiteral("------")).left(largo);
        } else if (o == QStringLiteral("CONSECUTIVO")) {
            if (tecleado.size() == codigo.size() + largo && tecleado.startsWith(codigo, Qt::CaseInsensitive)) return tecleado;
            // The consecutive closes the code, so groups after it are not read. total already
            // includes this group's largo and is the full length the callback has to match.
            return conConsecutivo(codigo, total, largo);
        }
    }
    return codigo.toUpper();
}

} // namespace telvar
