/*
 * Two fixed-position panels share one small widget: the constructor builds both, numbers the
 * buttons in botones_ and wires each numbered one to HacerClick. That method is the single path
 * for clicks: it moves the recordset or swaps the panels, then emits ItemClick so the host can do
 * the rest. CambiarModo decides which buttons are enabled and which ones the Escape and Enter keys
 * press, using the permissions stored by the setPermitir methods. The recordset comes from the
 * host, and until setRecordSet has supplied one no click has any effect.
 */
#include "BtnsItems.h"

#include <QKeyEvent>
#include <QLabel>
#include <QStyle>

namespace telvar::grid {

namespace {
constexpr int kTw = 15;
// Layout figures are divided by 15 to give pixels, and integer division drops the remainder: a 495
// by 495 button becomes 33 by 33.
QRect Tw(int x, int y, int w, int h) { return QRect(x / kTw, y / kTw, w / kTw, h / kTw); }
}  // namespace

BtnsItems::BtnsItems(QWidget* parent) : QWidget(parent) {
    Frame1 = new QFrame(this);
    Frame1->setGeometry(Tw(0, 0, 3495, 1455));
    Frame2 = new QFrame(this);
    Frame2->setGeometry(Tw(0, 1560, 3495, 1455));
    Frame2->hide();
    struct Def {
        int n, x, y;
        const char* tip;
        QStyle::StandardPixmap icono;
    };
    const Def defs[] = {
        {0, 240, 240, "Primer registro", QStyle::SP_MediaSkipBackward},
        {1, 840, 240, "Registro anterior", QStyle::SP_MediaSeekBackward},
        {2, 1440, 240, "Registro Siguiente", QStyle::SP_MediaSeekForward},
        {3, 2040, 240, "Ultimo registro", QStyle::SP_MediaSkipForward},
        {11, 2760, 240, "Busqueda", QStyle::SP_FileDialogContentsView},
        {4, 240, 840, "Nuevo registro", QStyle::SP_FileIcon},
        {5, 840, 840, "Editar registro", QStyle::SP_FileDialogDetailedView},
        {6, 1440, 840, "Cancelar", QStyle::SP_DialogCancelButton},
        {7, 2040, 840, "Guardar", QStyle::SP_DialogSaveButton},
        {9, 2760, 840, "Eliminar", QStyle::SP_TrashIcon},
    };
    for (const Def& d : defs) {
        auto* b = new QToolButton(Frame1);
        b->setGeometry(Tw(d.x, d.y, 495, 495));
        b->setToolTip(QString::fromUtf8(d.tip));
        b->setIcon(style()->standardIcon(d.icono));
        // Cancel and save start disabled because they only make sense once CambiarModo has entered
        // edit mode.
        b->setEnabled(d.n != 6 && d.n != 7);
        botones_[d.n] = b;
    }
    auto* lbl = new QLabel(QStringLiteral("Buscar por:"), Frame2);
    lbl->move(270 / kTw, 180 / kTw);
    cmbLC = new QComboBox(Frame2);
    cmbLC->setEditable(false);
    cmbLC->setGeometry(Tw(240, 390, 1575, 315));
    const char* buscar[4] = {"Buscar Primero", "Buscar Anterior", "Buscar Siguiente", "Buscar ultimo"};
    for (int i = 0; i < 4; ++i) {
        auto* b = new QToolButton(Frame2);
        b->setGeometry(Tw(1800 + 360 * i, 390, 360, 330));
        b->setToolTip(QString::fromUtf8(buscar[i]));
    }
    auto* lbl2 = new QLabel(QStringLiteral("Palabra clave:"), Frame2);
    lbl2->move(240 / kTw, 795 / kTw);
    txtPalCla = new QLineEdit(Frame2);
    txtPalCla->setGeometry(Tw(240, 1005, 2295, 285));
    auto* b12 = new QToolButton(Frame2);
    b12->setGeometry(Tw(2640, 840, 615, 440));
    b12->setToolTip(QStringLiteral("Busqueda"));
    b12->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    botones_[12] = b12;
    // Runs after button 12 is stored, so both panels' numbered buttons are covered. The capture n
    // = n copies the number into the lambda, which outlives the loop.
    for (auto& [n, b] : botones_) connect(b, &QToolButton::clicked, this, [this, n = n] { HacerClick(n); });
    // The widget is exactly as large as Frame1, 233 by 97 pixels. Frame2 was placed at y = 104,
    // outside that area, so it has to be moved before it can be seen.
    setFixedSize(Frame1->size());
}

QToolButton* BtnsItems::cmdBD(int n) const {
    // A number without a button, such as 8 or 10, gives null; find is used so that asking does not
    // insert an empty entry.
    const auto it = botones_.find(n);
    return it == botones_.end() ? nullptr : it->second;
}

void BtnsItems::setRecordSet(const ado::RecordsetPtr& rs) {
    rs_ = rs;
    cmbLC->clear();
    if (rs_)
        for (int i = 0; i < rs_->Fields().Count(); ++i) cmbLC->addItem(rs_->Fields()[i].Name());
}

// The flag is kept as well as applied, because leaving edit mode must restore the button to its
// permitted state.
void BtnsItems::setPermitirADD(bool v) {
    permitirADD_ = v;
    cmdBD(4)->setEnabled(v);
}
void BtnsItems::setPermitirEDIT(bool v) {
    permitirEDIT_ = v;
    cmdBD(5)->setEnabled(v);
}
void BtnsItems::setPermitirDELETE(bool v) {
    permitirDELETE_ = v;
    cmdBD(9)->setEnabled(v);
}

void BtnsItems::CambiarModo(const QString& Modo) {
    const QString m = Modo.toUpper();
    if (m == u"EDICION") {
        for (int n : {0, 1, 2, 3, 4, 5, 9}) cmdBD(n)->setEnabled(false);
        cmdBD(6)->setEnabled(true);
        cmdBD(7)->setEnabled(true);
        // These pointers are not cleared on return to navigation; the keys go quiet then because
        // keyPressEvent checks that the button is enabled.
        BotonEscape = cmdBD(6);
        BotonEnter = cmdBD(7);
    } else if (m == u"NAVEGACION") {
        for (int n : {0, 1, 2, 3}) cmdBD(n)->setEnabled(true);
        cmdBD(4)->setEnabled(permitirADD_);
        cmdBD(5)->setEnabled(permitirEDIT_);
        cmdBD(9)->setEnabled(permitirDELETE_);
        cmdBD(6)->setEnabled(false);
        cmdBD(7)->setEnabled(false);
    }
}

void BtnsItems::Enfocar(int IndexBt) {
    if (auto* b = cmdBD(IndexBt)) b->setFocus();
}

void BtnsItems::HacerClick(int IndexBt) {
    if (!rs_) return;
    const int n = IndexBt;
    // A list closed under the bar is not read here: the host reopens it in its own trap, or
    // tells the error, and makes the move itself.
    const bool abierta = rs_->State() == ado::adStateOpen;
    // With an open list that has no records, only 4, 6, 7 and 8 go on to the host; the rest stop
    // here without a signal.
    if (abierta && rs_->RecordCount() <= 0 && n != 4 && n != 6 && n != 7 && n != 8) return;
    switch (n) {
    case 0:
        if (abierta) rs_->MoveFirst();
        break;
    case 1:
        if (!abierta) break;
        if (!rs_->isBOF()) rs_->MovePrevious();
        // Stepping back from the first record lands on BOF, so the cursor is put back on record 1;
        // from record 3 it simply stays on 2. Next does the same at the end.
        if (rs_->isBOF()) rs_->MoveFirst();
        break;
    case 2:
        if (!abierta) break;
        if (!rs_->isEOF()) rs_->MoveNext();
        if (rs_->isEOF()) rs_->MoveLast();
        break;
    case 3:
        if (abierta) rs_->MoveLast();
        break;
    case 11:
        Frame2->move(Frame1->pos());
        Frame2->raise();
        Frame1->lower();
        Frame1->hide();
        Frame2->show();
        break;
    case 12:
        Frame1->raise();
        Frame1->show();
        Frame2->lower();
        // Parks the search panel at y = 666, well below the visible 97 pixels, until button 11
        // brings it back over Frame1.
        Frame2->move(Frame2->x(), 10000 / kTw);
        Frame2->hide();
        break;
    default: break;
    }
    // ItemClick takes a non-const reference, so it needs a variable; whatever a handler writes to
    // it is not read afterwards.
    int accion = n;
    emit ItemClick(accion);
}

void BtnsItems::keyPressEvent(QKeyEvent* e) {
    QToolButton* b = e->key() == Qt::Key_Escape ? BotonEscape
                     : (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) ? BotonEnter
                                                                                 : nullptr;
    // A key whose button is unset or disabled falls through to QWidget, which leaves the event for
    // the parent. click() goes through the connected signal, so a key press follows the same path
    // as the mouse.
    if (b && b->isEnabled()) {
        b->click();
        return;
    }
    QWidget::keyPressEvent(e);
}

}  // namespace telvar::grid
