/*
 * Splits a minimum-requirements text into pairs of label and minimum, and joins typed texts into
 * one description. Partes scans the text once and hands each finished part to cerrar, which takes
 * the closing digit off it. Componer matches labels and texts by index, so both lists must keep
 * the same order.
 */
#include "TextoEspMin.h"

namespace telvar::dataforms {

QList<FilaMascara> TextoEspMin::FilasFijas() {
    return {{QStringLiteral("Nombre"), QStringLiteral("3")},
            {QStringLiteral("Marca"), QStringLiteral("1")},
            {QStringLiteral("Ref."), QStringLiteral("1")},
            {QStringLiteral("Mat. Constitutivo."), QStringLiteral("2")}};
}

namespace {

FilaMascara cerrar(QString etiqueta) {
    FilaMascara f;
    const QChar ultimo = etiqueta.isEmpty() ? QChar() : etiqueta.back();
    // "COLOR 3" gives the label COLOR and the minimum 3; "COLOR", with no closing digit, keeps its
    // label and gets 1.
    if (!ultimo.isNull() && ultimo >= u'0' && ultimo <= u'9') {
        f.minimo = ultimo;
        // The digit and the character before it go; a lone digit stays as the label.
        if (etiqueta.size() > 1) etiqueta.chop(2);
    } else {
        f.minimo = QStringLiteral("1");
    }
    f.etiqueta = etiqueta;
    return f;
}

}  // namespace

QList<FilaMascara> TextoEspMin::Partes(const QString& espMin) {
    QList<FilaMascara> partes;
    if (espMin.isEmpty()) return partes;
    const int cabe = MaxFilas - 4;
    QString etiqueta;
    for (const QChar c : espMin) {
        if (c == u';' || c == u':' || c == u',') {
            if (partes.size() < cabe) partes << cerrar(etiqueta);
            etiqueta.clear();
        } else if (!(etiqueta.isEmpty() && c == u' ')) {
            etiqueta += c;
        }
    }
    // The last part has no separator behind it, so the loop leaves it open.
    if (partes.size() < cabe) partes << cerrar(etiqueta);
    return partes;
}

QString TextoEspMin::Componer(const QList<FilaMascara>& filas, const QStringList& textos) {
    QString d = textos.value(0);
    for (int i = 1; i < textos.size(); ++i) d += u' ' + filas.value(i).etiqueta + u' ' + textos[i];
    return d.trimmed();
}

}  // namespace telvar::dataforms
