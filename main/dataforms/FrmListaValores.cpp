/*
 * Shows a modal dialog that splits a comma-separated text into rows and hands back the chosen one.
 * The constructor only builds and wires the widgets; Cargar reads the public members, so they must
 * be set before it runs or before the first show. Both buttons and a double click end in the two
 * click methods, which write ValorRetornado before closing.
 */
#include "FrmListaValores.h"

#include "TsrTwips.h"

#include <QFrame>
#include <QListWidget>
#include <QPushButton>

namespace telvar::dataforms {

FrmListaValores::FrmListaValores(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FrmListaValores"));
    setWindowTitle(QStringLiteral("Escoja un Valor"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint);
    setModal(true);
    lista_ = new QListWidget(this);
    lista_->setObjectName(QStringLiteral("Lista"));
    lista_->setGeometry(TsrTwips::toPixels(0, 0, 6015, 2595));
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Picture1"));
    // The panel starts at 2580 twips and the list ends at 2595; created later, the panel covers
    // the overlap.
    panel->setGeometry(TsrTwips::toPixels(0, 3195 - 615, 6315, 615));
    ok_ = new QPushButton(QStringLiteral("Aceptar"), panel);
    ok_->setObjectName(QStringLiteral("OKButton"));
    ok_->setGeometry(TsrTwips::toPixels(3000, 120, 1335, 375));
    cancel_ = new QPushButton(QStringLiteral("Cancelar"), panel);
    cancel_->setObjectName(QStringLiteral("CancelButton"));
    cancel_->setGeometry(TsrTwips::toPixels(4500, 120, 1335, 375));
    cancel_->setAutoDefault(false);
    setFixedSize(TsrTwips::toPixels(6315), TsrTwips::toPixels(3195));
    connect(ok_, &QPushButton::clicked, this, [this] { OKButton_Click(); });
    connect(cancel_, &QPushButton::clicked, this, [this] { CancelButton_Click(); });
    connect(lista_, &QListWidget::itemDoubleClicked, this, [this] { OKButton_Click(); });
}

void FrmListaValores::Cargar() {
    cargado_ = true;
    setFixedWidth(TsrTwips::toPixels(6120));
    ok_->setDefault(true);
    lista_->clear();
    // Splitting an empty text would yield one empty entry and so a blank row.
    if (!ListaValores.isEmpty()) {
        for (const QString& v : ListaValores.split(u',')) lista_->addItem(v.trimmed());
    }
    const QString ini = ParteIni.trimmed();
    lista_->setCurrentRow(-1);
    lista_->clearSelection();
    for (int i = 0; i < lista_->count(); ++i) {
        // The first match wins: "ab" skips "Abc" and picks "abd". Without a match no row is
        // selected, and OK returns an empty text.
        if (ini.isEmpty() || lista_->item(i)->text().startsWith(ini, Qt::CaseSensitive)) {
            lista_->setCurrentRow(i);
            break;
        }
    }
}

void FrmListaValores::showEvent(QShowEvent* e) {
    // A second show keeps the rows already loaded; after changing ListaValores, Cargar must be
    // called again.
    if (!cargado_) Cargar();
    QDialog::showEvent(e);
    lista_->setFocus();
}

void FrmListaValores::OKButton_Click() {
    const auto elegidos = lista_->selectedItems();
    ValorRetornado = elegidos.isEmpty() ? QString() : elegidos.first()->text();
    accept();
}

void FrmListaValores::CancelButton_Click() {
    ValorRetornado.clear();
    QDialog::reject();
}

// Escape arrives here, so it clears the result just as the button does. CancelButton_Click must
// name QDialog::reject, or the two would call each other endlessly.
void FrmListaValores::reject() { CancelButton_Click(); }

}  // namespace telvar::dataforms
