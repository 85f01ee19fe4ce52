#include "RejillaOrigen.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHash>
#include <QHeaderView>
#include <QStyle>
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <vector>

namespace telvar::dataforms {

namespace {

// The width a character adds to a line and the most its glyph reaches past its own box.
struct Letra {
    qreal avance = -1;
    qreal saliente = 0;
};

// Latin-1 characters measured once for one font.
class Letras {
public:
    explicit Letras(const QFont& f) : fm_(f) {}

    const Letra& operator[](char16_t c) {
        Letra& l = letras_[c];
        if (l.avance < 0) {
            const QChar q(c);
            l.avance = fm_.horizontalAdvance(q);
            l.saliente = std::max<qreal>(0, -fm_.leftBearing(q)) + std::max<qreal>(0, -fm_.rightBearing(q));
        }
        return l;
    }

    // Texts that differ only in their digits are equally wide when every digit is drawn alike.
    bool digitosIguales() {
        if (!digitos_) {
            digitos_ = true;
            for (char16_t d = u'1'; d <= u'9' && *digitos_; ++d)
                digitos_ = (*this)[d].avance == (*this)[u'0'].avance && (*this)[d].saliente == (*this)[u'0'].saliente;
        }
        return *digitos_;
    }

private:
    QFontMetricsF fm_;
    std::array<Letra, 256> letras_;
    std::optional<bool> digitos_;
};

// The text with every digit as a zero: equally wide texts share it.
QString conCeros(QString t) {
    for (qsizetype k = 0; k < t.size(); ++k)
        if (t.at(k) > u'0' && t.at(k) <= u'9') t[k] = u'0';
    return t;
}

// Font, box, icon or size of their own make an item's width more than its text's.
bool soloTexto(const QModelIndex& i) {
    for (int rol : {Qt::SizeHintRole, Qt::FontRole, Qt::DecorationRole, Qt::CheckStateRole})
        if (i.data(rol).isValid()) return false;
    return true;
}

// Row numbers: after every filter the header measures its first and last hundred numbers
// again; numbers of as many digits are measured once.
class CabeceraNumeros final : public QHeaderView {
public:
    explicit CabeceraNumeros(QWidget* parent) : QHeaderView(Qt::Vertical, parent) {
        // As the table's own vertical header.
        setSectionsClickable(true);
        setHighlightSections(true);
    }

    void setModel(QAbstractItemModel* m) override {
        olvidar();
        QHeaderView::setModel(m);
    }

protected:
    QSize sectionSizeFromContents(int seccion) const override {
        const QAbstractItemModel* m = model();
        const QVariant v = m ? m->headerData(seccion, orientation()) : QVariant();
        if (v.typeId() != QMetaType::Int || isSortIndicatorShown()) return QHeaderView::sectionSizeFromContents(seccion);
        for (int rol : {Qt::SizeHintRole, Qt::FontRole, Qt::DecorationRole})
            if (m->headerData(seccion, orientation(), rol).isValid()) return QHeaderView::sectionSizeFromContents(seccion);
        if (!letras_) {
            // The header measures its texts in bold, as a highlighted section shows them.
            QFont negrita = font();
            negrita.setBold(true);
            letras_.emplace(negrita);
        }
        if (!letras_->digitosIguales()) return QHeaderView::sectionSizeFromContents(seccion);
        const QString clave = conCeros(v.toString());
        auto it = medidas_.constFind(clave);
        if (it == medidas_.cend()) it = medidas_.insert(clave, QHeaderView::sectionSizeFromContents(seccion));
        return *it;
    }

    void changeEvent(QEvent* e) override {
        if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange) olvidar();
        QHeaderView::changeEvent(e);
    }

private:
    void olvidar() {
        medidas_.clear();
        letras_.reset();
    }

    mutable QHash<QString, QSize> medidas_;
    mutable std::optional<Letras> letras_;
};

}  // namespace

RejillaOrigen::RejillaOrigen(QWidget* parent) : QTableView(parent) { setVerticalHeader(new CabeceraNumeros(this)); }

// Qt lays out the text of each row it samples. A Latin-1 text is no wider than the sum of its
// characters' advances, the farthest any glyph reaches past its box and the little that
// kerning widens a few accented pairs; so the texts are laid out from the widest bound down,
// and once the widest so far reaches the next bound the rest cannot be wider.
int RejillaOrigen::sizeHintForColumn(int columna) const {
    const QAbstractItemModel* m = model();
    const QHeaderView* filas = verticalHeader();
    const int muestra = horizontalHeader()->resizeContentsPrecision();
    // Qt samples the first rows only while the table shows its top and hides or moves none.
    if (!m || muestra <= 0 || filas->sectionsHidden() || filas->sectionsMoved() || filas->visualIndexAt(0) > 0)
        return QTableView::sizeHintForColumn(columna);
    ensurePolished();
    QStyleOptionViewItem op;
    initViewItemOption(&op);
    if (op.font.letterSpacing() != 0 || op.font.wordSpacing() != 0 || op.font.capitalization() != QFont::MixedCase)
        return QTableView::sizeHintForColumn(columna);
    Letras letras(op.font);

    int ancho = 0;
    const auto medir = [&](const QModelIndex& i) { return itemDelegateForIndex(i)->sizeHint(op, i).width(); };
    struct Candidato {
        qreal cota;
        int fila;
    };
    QHash<QString, Candidato> textos;
    const int n = std::min(m->rowCount(rootIndex()), muestra);
    for (int f = 0; f < n; ++f) {
        const QModelIndex i = m->index(f, columna, rootIndex());
        const QVariant v = i.data(Qt::DisplayRole);
        bool latino = v.typeId() == QMetaType::QString && soloTexto(i);
        const QString t = latino ? v.toString() : QString();
        qreal suma = 0, saliente = 0;
        for (qsizetype k = 0; latino && k < t.size(); ++k) {
            const char16_t c = t.at(k).unicode();
            // Controls break lines, a soft hyphen shows at a line's end, the rest needs shaping.
            latino = (c >= 0x20 && c < 0x7F) || (c >= 0xA0 && c <= 0xFF && c != 0xAD);
            if (!latino) break;
            suma += letras[c].avance;
            saliente = std::max(saliente, letras[c].saliente);
        }
        if (!latino) {
            ancho = std::max(ancho, medir(i));
            continue;
        }
        const Candidato c{suma + saliente + 2 + suma / 100, f};
        const QString clave = letras.digitosIguales() ? conCeros(t) : t;
        if (!textos.contains(clave)) textos.insert(clave, c);
    }
    std::vector<Candidato> orden(textos.cbegin(), textos.cend());
    std::sort(orden.begin(), orden.end(), [](const Candidato& a, const Candidato& b) { return a.cota > b.cota; });
    const int margen = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, &op, this) + 1);
    for (const Candidato& c : orden) {
        const int techo = int(std::ceil(c.cota)) + margen;
        if (techo <= ancho) break;
        const int w = medir(m->index(c.fila, columna, rootIndex()));
        // A font that draws wider than the bound: every text is laid out, as Qt does.
        if (w > techo) return QTableView::sizeHintForColumn(columna);
        ancho = std::max(ancho, w);
    }
    return showGrid() ? ancho + 1 : ancho;
}

}  // namespace telvar::dataforms
