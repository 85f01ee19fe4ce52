#pragma once
// What a window shows cut, as a user sees it: one-line labels, buttons and check boxes whose
// text is wider than they are, and list headers narrower than their titles. Header only.
//   for (const QString& t : telvar::test::textosCortados(ventana)) ADD_FAILURE() << t.toStdString();
#include <QAbstractButton>
#include <algorithm>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QRadioButton>
#include <QStringList>
#include <QTableView>
#include <QTreeView>

namespace telvar::test {

// A caption as drawn: "&&" is one ampersand, a single one marks the shortcut and is not drawn.
inline QString textoDibujado(QString t) {
    t.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    t.remove(u'&');
    t.replace(u'\x01', u'&');
    return t;
}

inline int anchoTexto(const QFontMetrics& fm, const QString& t) {
    int ancho = 0;
    for (const QString& linea : t.split(u'\n')) ancho = std::max(ancho, fm.horizontalAdvance(linea));
    return ancho;
}

inline QStringList textosCortados(QWidget* ventana) {
    QStringList l;
    const auto visible = [ventana](const QWidget* w) { return w->isVisibleTo(ventana) && w->width() > 0; };
    for (QLabel* e : ventana->findChildren<QLabel*>()) {
        if (!visible(e) || e->wordWrap() || e->text().isEmpty() || e->textFormat() == Qt::RichText) continue;
        // A label with a buddy draws its shortcut mark as an underline.
        const QString t = e->buddy() ? textoDibujado(e->text()) : e->text();
        if (anchoTexto(e->fontMetrics(), t) > e->contentsRect().width()) l << QStringLiteral("etiqueta ") + t;
    }
    for (QAbstractButton* b : ventana->findChildren<QAbstractButton*>()) {
        const QString t = textoDibujado(b->text());
        if (!visible(b) || t.trimmed().isEmpty()) continue;
        if (qobject_cast<QCheckBox*>(b) || qobject_cast<QRadioButton*>(b)) {
            // The box or circle, its spacing and the text.
            if (b->sizeHint().width() > b->width()) l << QStringLiteral("casilla ") + t;
            continue;
        }
        if (b->inherits("telvar::TsrButton")) {
            // The program's own buttons break their caption into lines: each word on a line,
            // the lines within the button's height.
            const QRect r = b->fontMetrics().boundingRect(QRect(0, 0, std::max(1, b->width() - 8), 1 << 20),
                                                          Qt::TextWordWrap, t);
            bool palabra = false;
            for (const QString& p : t.split(u' ', Qt::SkipEmptyParts))
                palabra = palabra || b->fontMetrics().horizontalAdvance(p) > b->width() - 8;
            if (palabra || r.height() > b->height() - 4) l << QStringLiteral("boton ") + t;
            continue;
        }
        const int icono = b->icon().isNull() ? 0 : b->iconSize().width() + 4;
        if (anchoTexto(b->fontMetrics(), t) + icono > b->width() - 4) l << QStringLiteral("boton ") + t;
    }
    for (QAbstractItemView* v : ventana->findChildren<QAbstractItemView*>()) {
        QHeaderView* h = nullptr;
        if (auto* t = qobject_cast<QTableView*>(v)) h = t->horizontalHeader();
        else if (auto* t = qobject_cast<QTreeView*>(v)) h = t->header();
        if (!h || !h->model() || !visible(v) || !h->isVisibleTo(ventana)) continue;
        for (int i = 0; i < h->count(); ++i) {
            if (h->isSectionHidden(i) || h->sectionSize(i) <= 0) continue;
            const QString titulo = h->model()->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString();
            if (titulo.trimmed().isEmpty()) continue;
            if (anchoTexto(h->fontMetrics(), titulo) + 8 > h->sectionSize(i)) l << QStringLiteral("columna ") + titulo;
        }
    }
    return l;
}

}  // namespace telvar::test
