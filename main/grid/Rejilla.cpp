#include "Rejilla.h"

#include <QHash>
#include <QHeaderView>
#include <algorithm>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include "AnchoTexto.h"
#include "TsrKeyCodes.h"

namespace telvar::grid {

namespace {
constexpr int kTwipsPorPixel = 15;

// A header that keeps what each title's contents measured while its text, font and sort mark stay
// as they were: every model reset (a document shown) drops the header's size, and measuring it
// again laid out every title's text.
class CabeceraRejilla : public QHeaderView {
public:
    using QHeaderView::QHeaderView;

protected:
    QSize sectionSizeFromContents(int logicalIndex) const override {
        const QAbstractItemModel* m = model();
        const Qt::Orientation o = orientation();
        // A size or a picture of the model's: as the header measures it.
        if (!m || m->headerData(logicalIndex, o, Qt::SizeHintRole).isValid() || m->headerData(logicalIndex, o, Qt::DecorationRole).isValid())
            return QHeaderView::sectionSizeFromContents(logicalIndex);
        const QVariant f = m->headerData(logicalIndex, o, Qt::FontRole);
        Clave k{m->headerData(logicalIndex, o, Qt::DisplayRole).toString(),
                f.isValid() && f.canConvert<QFont>() ? qvariant_cast<QFont>(f) : font(), isSortIndicatorShown()};
        if (const auto it = medidas_.constFind(k); it != medidas_.cend()) return *it;
        const QSize t = QHeaderView::sectionSizeFromContents(logicalIndex);
        if (medidas_.size() >= 512) medidas_.clear();
        medidas_.insert(std::move(k), t);
        return t;
    }
    void changeEvent(QEvent* e) override {
        // The style's margins and the screen's resolution are in every measure.
        if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange) medidas_.clear();
        QHeaderView::changeEvent(e);
    }
    bool event(QEvent* e) override {
        if (e->type() == QEvent::ScreenChangeInternal) medidas_.clear();
        return QHeaderView::event(e);
    }

private:
    struct Clave {
        QString texto;
        QFont fuente;
        bool marca = false;
        bool operator==(const Clave&) const = default;
    };
    friend size_t qHash(const Clave& k, size_t semilla) { return qHashMulti(semilla, k.texto, k.fuente, k.marca); }
    mutable QHash<Clave, QSize> medidas_;
};
}  // namespace

// The in-cell editor: its keys and changes are the grid's edit notices.
class EditorRejilla : public QStyledItemDelegate {
public:
    explicit EditorRejilla(Rejilla* r) : QStyledItemDelegate(r), rej_(r) {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& opt, const QModelIndex& idx) const override {
        QWidget* w = QStyledItemDelegate::createEditor(parent, opt, idx);
        w->installEventFilter(rej_);
        if (auto* le = qobject_cast<QLineEdit*>(w)) {
            rej_->editor_ = le;
            connect(le, &QLineEdit::textEdited, rej_, [this] { emit rej_->ChangeEdit(); });
        }
        return w;
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& idx) const override {
        QStyledItemDelegate::setModelData(editor, model, idx);
        emit rej_->AfterEdit(idx.row() + 1, idx.column() + 1);
    }

private:
    Rejilla* rej_;
};

Rejilla::Rejilla(QWidget* parent) : QTableView(parent), modelo_(new ModeloRejilla(this)) {
    // In place of the view's own headers, set up as they were.
    for (QHeaderView* h : {horizontalHeader(), verticalHeader()}) {
        auto* c = new CabeceraRejilla(h->orientation(), this);
        c->setSectionsClickable(h->sectionsClickable());
        c->setHighlightSections(h->highlightSections());
        if (h->orientation() == Qt::Horizontal) setHorizontalHeader(c);
        else setVerticalHeader(c);
    }
    setModel(modelo_);
    setItemDelegate(new EditorRejilla(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    connect(modelo_, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& a, const QModelIndex& b) {
        if (a == b) emit CeldaCambiada(a.row() + 1, a.column() + 1);
    });
    connect(modelo_, &QAbstractItemModel::modelReset, this, [this] {
        aplicarAnchos(1, Cols() - 1);
        tomarCursor();
    });
    // A title changed may widen its column, as a width set does.
    connect(modelo_, &QAbstractItemModel::headerDataChanged, this, [this](Qt::Orientation o, int a, int b) {
        if (o == Qt::Horizontal) aplicarAnchos(a + 1, b + 1);
    });
    connect(modelo_, &ModeloRejilla::AnchosCambiados, this, [this](int a, int b) { aplicarAnchos(a + 1, b + 1); });
    connect(modelo_, &QAbstractItemModel::rowsRemoved, this, &Rejilla::tomarCursor);
}

void Rejilla::setCols(int n) { modelo_->setCols(n); }

void Rejilla::setColWidth(int c, int twips) { modelo_->setColWidth(c, twips); }

// The view follows the model's widths (0 hides a column, -1 keeps the default).
void Rejilla::aplicarAnchos(int desde, int hasta) {
    for (int c = std::max(desde, 1); c <= hasta && c < Cols(); ++c) {
        const int twips = ColWidth(c);
        setColumnHidden(c - 1, twips == 0);
        // Never narrower than its title: the header is read whole.
        const QString titulo = modelo_->headerData(c - 1, Qt::Horizontal, Qt::DisplayRole).toString();
        const int cabe = titulo.trimmed().isEmpty() ? 1 : AnchoTexto(horizontalHeader()->font(), titulo) + 12;
        if (twips > 0) setColumnWidth(c - 1, std::max(cabe, twips / kTwipsPorPixel));
    }
}

// After rows went away the cursor stays on a row that still exists, without notices.
void Rejilla::tomarCursor() {
    if (row_ >= Rows()) row_ = Rows() - 1;
    if (col_ >= Cols()) col_ = Cols() - 1;
    revirtiendo_ = true;
    if (row_ > 0 && col_ > 0) selectionModel()->setCurrentIndex(modelo_->index(row_ - 1, col_ - 1),
                                                                 QItemSelectionModel::ClearAndSelect);
    revirtiendo_ = false;
}

void Rejilla::irA(int r, int c) {
    // A move asked while a move is being examined replaces it when that one is cancelled.
    if (enAviso_) {
        desvio_ = {r, c};
        return;
    }
    if (r < 1 || c < 1 || r >= Rows() || c >= Cols()) {
        if (r == row_ && c == col_) return;
        bool cancel = false;
        const int oldR = row_, oldC = col_;
        avisarAntes(oldR, oldC, r, c, cancel);
        if (cancel) {
            tomarDesvio(oldR, oldC);
            return;
        }
        row_ = std::clamp(r, 0, Rows() - 1);
        col_ = std::clamp(c, 0, Cols() - 1);
        emit AfterRowColChange(oldR, oldC, row_, col_);
        return;
    }
    selectionModel()->setCurrentIndex(modelo_->index(r - 1, c - 1), QItemSelectionModel::ClearAndSelect);
}

void Rejilla::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    if (revirtiendo_) {
        QTableView::currentChanged(current, previous);
        return;
    }
    const int oldR = row_, oldC = col_;
    const int newR = current.isValid() ? current.row() + 1 : 0;
    const int newC = current.isValid() ? current.column() + 1 : 0;
    if (newR == oldR && newC == oldC) {
        QTableView::currentChanged(current, previous);
        return;
    }
    // The cell being typed is the model's before the notice checks or saves its row (an arrow
    // key or a click leaves the editor open until the view moves).
    if (editor_ && state() == QAbstractItemView::EditingState) commitData(editor_);
    bool cancel = false;
    avisarAntes(oldR, oldC, newR, newC, cancel);
    if (cancel) {
        revirtiendo_ = true;
        const QModelIndex vuelta = oldR > 0 && oldC > 0 && oldR < Rows() && oldC < Cols()
                                       ? modelo_->index(oldR - 1, oldC - 1)
                                       : QModelIndex();
        selectionModel()->setCurrentIndex(vuelta, QItemSelectionModel::ClearAndSelect);
        revirtiendo_ = false;
        tomarDesvio(oldR, oldC);
        return;
    }
    row_ = newR;
    col_ = newC;
    QTableView::currentChanged(current, previous);
    // The notice may have reloaded the rows: settle on a row that exists.
    tomarCursor();
    emit AfterRowColChange(oldR, oldC, row_, col_);
}

void Rejilla::avisarAntes(int oldR, int oldC, int newR, int newC, bool& cancel) {
    desvio_.reset();
    enAviso_ = true;
    emit BeforeRowColChange(oldR, oldC, newR, newC, cancel);
    enAviso_ = false;
    if (!cancel) desvio_.reset();
}

// The cell the notice chose instead of the cancelled move: taken without a second check.
void Rejilla::tomarDesvio(int oldR, int oldC) {
    if (!desvio_) return;
    const auto [r, c] = *desvio_;
    desvio_.reset();
    if (r < 1 || c < 1 || r >= Rows() || c >= Cols()) return;
    revirtiendo_ = true;
    selectionModel()->setCurrentIndex(modelo_->index(r - 1, c - 1), QItemSelectionModel::ClearAndSelect);
    revirtiendo_ = false;
    row_ = r;
    col_ = c;
    emit AfterRowColChange(oldR, oldC, row_, col_);
}

QString Rejilla::EditText() const {
    return editor_ && state() == QAbstractItemView::EditingState ? editor_->text() : QString();
}

void Rejilla::setEditText(const QString& t) {
    if (editor_ && state() == QAbstractItemView::EditingState) editor_->setText(t);
}

int Rejilla::TopRow() const {
    const int r = rowAt(0);
    return r < 0 ? (Rows() > 1 ? 1 : 0) : r + 1;
}

void Rejilla::setTopRow(int r) {
    if (r < 1 || r >= Rows()) return;
    verticalScrollBar()->setValue(r - 1);
    scrollTo(modelo_->index(r - 1, 0), QAbstractItemView::PositionAtTop);
}

bool Rejilla::RowIsVisible(int r) const {
    if (r < 1 || r >= Rows()) return false;
    const int y = rowViewportPosition(r - 1);
    return y >= 0 && y + rowHeight(r - 1) <= viewport()->height();
}

void Rejilla::ShowCell(int r, int c) {
    if (r < 1 || r >= Rows()) return;
    scrollTo(modelo_->index(r - 1, std::clamp(c - 1, 0, std::max(0, Cols() - 2))));
}

void Rejilla::keyPressEvent(QKeyEvent* e) {
    // A key without a code of its own (the comma, most punctuation) cannot be cancelled through
    // it: it opens the editor and types as any other character.
    int codigo = TsrKeyCodes::keyCode(e->key());
    const bool conCodigo = codigo != 0;
    emit KeyDown(codigo, TsrKeyCodes::shiftMask(e->modifiers()));
    if (conCodigo && codigo == 0) return;
    QTableView::keyPressEvent(e);
}

// Shift+Tab on the first cell leaves the grid for the control before it (the window's last
// header field) instead of wrapping round to the row's end.
bool Rejilla::focusNextPrevChild(bool next) {
    if (!next && tabKeyNavigation()) {
        const QModelIndex aqui = currentIndex();
        const QModelIndex antes = moveCursor(MovePrevious, Qt::NoModifier);
        const auto columna = [this](const QModelIndex& i) { return horizontalHeader()->visualIndex(i.column()); };
        if (!aqui.isValid() || !antes.isValid() || antes.row() > aqui.row() ||
            (antes.row() == aqui.row() && columna(antes) >= columna(aqui)))
            return QAbstractScrollArea::focusNextPrevChild(false);
    }
    return QTableView::focusNextPrevChild(next);
}

void Rejilla::mouseDoubleClickEvent(QMouseEvent* e) {
    emit DblClick();
    QTableView::mouseDoubleClickEvent(e);
}

bool Rejilla::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::KeyPress && qobject_cast<QWidget*>(o) && o != this) {
        auto* k = static_cast<QKeyEvent*>(e);
        int codigo = TsrKeyCodes::keyCode(k->key());
        const bool conCodigo = codigo != 0;
        emit KeyDownEdit(row_, col_, codigo, TsrKeyCodes::shiftMask(k->modifiers()));
        if (conCodigo && codigo == 0) return true;
        if (!k->text().isEmpty() && k->text().at(0).unicode() >= 8) {
            const int tecleado = k->text().at(0).unicode();
            int ascii = tecleado;
            tecladoNumerico_ = k->modifiers() & Qt::KeypadModifier;
            emit KeyPressEdit(row_, col_, ascii);
            tecladoNumerico_ = false;
            if (ascii == 0) return true;
            // A character the notice changed is typed in place of the key's.
            if (ascii != tecleado && editor_ && ascii >= 32) {
                editor_->insert(QString(QChar(char16_t(ascii))));
                return true;
            }
        }
    }
    return QTableView::eventFilter(o, e);
}

}  // namespace telvar::grid
