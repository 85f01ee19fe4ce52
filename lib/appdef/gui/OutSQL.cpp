/*
 * Shows one SQL statement in a modal window and manages the pointer while it is open. Ver is the
 * whole cycle: it sets Sentencia, calls Form_Load, runs the dialog and makes sure Form_Unload has
 * happened. The flag cargado_ pairs each load with a single unload, whichever way the window ends.
 */
#include "OutSQL.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QPlainTextEdit>
#include <QPushButton>

namespace telvar::appdef {

namespace {
constexpr int kTwips = 15;
// Adds half a pixel before dividing, so sizes round to the nearest pixel: 22 twips give 1 and 23
// give 2.
int px(int twips) { return (twips + kTwips / 2) / kTwips; }
}  // namespace

OutSQL::OutSQL(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("OutSQL"));
    // Fixed border, no minimise or maximise box, no task-bar entry of its own.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setModal(true);
    setWindowTitle(QStringLiteral("Cadena SQL"));
    move(px(2760), px(3750));
    setFixedSize(px(7350), px(4080));

    txtSQL_ = new QPlainTextEdit(this);
    txtSQL_->setObjectName(QStringLiteral("TxtSQL"));
    txtSQL_->setGeometry(px(120), px(120), px(7095), px(3015));

    fraBotones_ = new QFrame(this);
    fraBotones_->setObjectName(QStringLiteral("FraBotones"));
    fraBotones_->setFrameShape(QFrame::NoFrame);
    fraBotones_->setGeometry(0, px(3240), px(7335), px(885));

    // Rounded rectangle: border in the system's desktop colour, filled dark blue.
    shapeBt_ = new QFrame(fraBotones_);
    shapeBt_->setObjectName(QStringLiteral("ShapeBt"));
    shapeBt_->setGeometry(px(120), 0, px(7095), px(735));
    shapeBt_->setStyleSheet(
        QStringLiteral("#ShapeBt { border: 1px solid palette(window-text); border-radius: 8px; background: #000080; }"));

    okButton_ = new QPushButton(QStringLiteral("Aceptar"), fraBotones_);
    okButton_->setObjectName(QStringLiteral("OKButton0"));
    okButton_->setGeometry(px(4800), px(120), px(2175), px(495));
    connect(okButton_, &QPushButton::clicked, this, &OutSQL::OKButton_Click);
}

// Gives the pointer back if the window is destroyed while still loaded.
OutSQL::~OutSQL() {
    if (cargado_) Form_Unload();
}

void OutSQL::Form_Load() {
    // The statement is read with the normal pointer, whatever the program was showing.
    if (const QCursor* c = QGuiApplication::overrideCursor()) {
        PunteroMouse = *c;
        // Qt stacks override pointers, so this one covers the program's until it is popped.
        QGuiApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
    } else {
        PunteroMouse.reset();
    }
    Descargado = false;
    cargado_ = true;
    txtSQL_->setPlainText(Sentencia);
}

void OutSQL::Form_Unload() {
    // Several closing paths lead here; a second restore would pop the program's own pointer.
    if (!cargado_) return;
    if (PunteroMouse) QGuiApplication::restoreOverrideCursor();
    cargado_ = false;
    Descargado = true;
}

void OutSQL::OKButton_Click() {
    Form_Unload();
    accept();
}

void OutSQL::closeEvent(QCloseEvent* e) {
    Form_Unload();
    QDialog::closeEvent(e);
}

void OutSQL::Ver(const QString& sentencia) {
    OutSQL v(QApplication::activeWindow());
    v.Sentencia = sentencia;
    v.Form_Load();
    v.exec();
    // Escape ends the dialog through reject(), which does not unload by itself in this class.
    if (!v.Descargado) v.Form_Unload();
}

}  // namespace telvar::appdef
