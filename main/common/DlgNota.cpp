/*
 * Edits a note as one list item per line: text typed in the box is added with +, and - moves the
 * selected line back into the box for correction. setNota fills the list and Nota rebuilds the
 * text from it, so what is still in the box is not part of the note until it is added. The list
 * keeps its edits after Cancelar too, so a host must look at Ok before reading Nota.
 */
#include "DlgNota.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace telvar {

namespace {
// Twips to pixels at 15 to the pixel, rounded to the nearest: 9600 gives 640, and a remainder of 8
// adds a pixel where 7 does not.
int px(int twips) { return (twips + 7) / 15; }
}  // namespace

DlgNota::DlgNota(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("DlgNota"));
    setWindowTitle(QStringLiteral("Configurar Nota..."));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(px(9600), px(4200));
    auto* g = new QGridLayout(this);
    txtCampo_ = new QLineEdit(this);
    txtCampo_->setObjectName(QStringLiteral("txtCampo2"));
    txtCampo_->setFrame(false);
    QFont f = txtCampo_->font();
    f.setPointSize(f.pointSize() + 4);
    txtCampo_->setFont(f);
    txtCampo_->installEventFilter(this);
    cmdMas_ = new QPushButton(QStringLiteral("+"), this);
    cmdMas_->setObjectName(QStringLiteral("CmdMas"));
    // With autoDefault off on all four buttons, Enter in the line box presses none of them and so
    // does not close the dialog.
    cmdMas_->setAutoDefault(false);
    cmdMenos_ = new QPushButton(QStringLiteral("-"), this);
    cmdMenos_->setObjectName(QStringLiteral("CmdMenos"));
    cmdMenos_->setAutoDefault(false);
    lista_ = new QListWidget(this);
    lista_->setObjectName(QStringLiteral("ListaF"));
    auto* aceptar = new QPushButton(QStringLiteral("Aceptar"), this);
    aceptar->setObjectName(QStringLiteral("CmdAceptar"));
    aceptar->setAutoDefault(false);
    auto* cancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    cancelar->setObjectName(QStringLiteral("CmdCancelar"));
    cancelar->setAutoDefault(false);
    g->addWidget(txtCampo_, 0, 0);
    g->addWidget(cmdMas_, 0, 1);
    g->addWidget(cmdMenos_, 0, 2);
    g->addWidget(lista_, 1, 0, 1, 3);
    g->addWidget(aceptar, 2, 1);
    g->addWidget(cancelar, 2, 2);
    cmdMas_->setEnabled(false);
    cmdMenos_->setEnabled(false);
    connect(cmdMas_, &QPushButton::clicked, this, &DlgNota::Mas);
    connect(cmdMenos_, &QPushButton::clicked, this, &DlgNota::Menos);
    connect(lista_, &QListWidget::itemClicked, this, [this] { cmdMenos_->setEnabled(lista_->count() > 0); });
    connect(txtCampo_, &QLineEdit::textChanged, this,
            [this](const QString& t) { cmdMas_->setEnabled(!t.trimmed().isEmpty()); });
    connect(aceptar, &QPushButton::clicked, this, [this] {
        Ok = true;
        accept();
    });
    connect(cancelar, &QPushButton::clicked, this, [this] {
        Ok = false;
        reject();
    });
}

void DlgNota::setNota(const QString& nota) {
    QString t = nota;
    t.remove(u'\'');
    t = t.toUpper();
    lista_->clear();
    // Only CR LF parts lines; a lone LF between words stays inside its item.
    for (const QString& linea : t.split(QStringLiteral("\r\n")))
        if (!linea.trimmed().isEmpty()) lista_->addItem(linea.trimmed());
}

QString DlgNota::Nota() const {
    QStringList lineas;
    for (int i = 0; i < lista_->count(); ++i) {
        const QString l = lista_->item(i)->text();
        if (!l.trimmed().isEmpty()) lineas << l;
    }
    return lineas.join(QStringLiteral("\r\n"));
}

void DlgNota::Mas() {
    const QString t = txtCampo_->text().trimmed();
    bool existe = false;
    // Compared exactly, case included: a repeated line is not added and stays in the box.
    for (int i = 0; i < lista_->count() && !existe; ++i) existe = lista_->item(i)->text() == t;
    if (!existe) {
        lista_->addItem(t);
        txtCampo_->clear();
    }
    txtCampo_->setFocus();
}

// Takes the selected line out into the box, replacing what was typed there; with none selected the
// box is emptied.
void DlgNota::Menos() {
    QString t;
    if (QListWidgetItem* it = lista_->currentItem(); it && it->isSelected()) {
        t = it->text();
        // takeItem hands the item's ownership to the caller, hence the delete.
        delete lista_->takeItem(lista_->row(it));
    }
    txtCampo_->setText(t);
    txtCampo_->setFocus();
}

bool DlgNota::eventFilter(QObject* obj, QEvent* e) {
    if (obj == txtCampo_) {
        if (e->type() == QEvent::FocusIn) {
            QPalette p = txtCampo_->palette();
            p.setColor(QPalette::Base, p.color(QPalette::ToolTipBase));
            txtCampo_->setPalette(p);
        }
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_F11) {
            BuscarCuenta();
            // Consumed here, so the line box does not get the key as well.
            return true;
        }
    }
    return QDialog::eventFilter(obj, e);
}

} // namespace telvar
