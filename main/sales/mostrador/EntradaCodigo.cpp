/*
 * Feeds a line edit from the keyboard and from a serial port that is held open only between focus
 * in and focus out. Arrival notices and timer ticks both read the port and pass the text through
 * lector_, so a frame may begin in one and end in the other. Completed codes go to Leidos, while
 * typed ones leave through eventFilter.
 */
#include "EntradaCodigo.h"

#include "ConfRs232.h"
#include "GeneralPRG.h"
#include "Principal.h"
#include "SerialComm.h"
#include "TeclaEscrita.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace telvar::sales {

EntradaCodigo::EntradaCodigo(QLineEdit* caja, std::function<SerialComm*()> puerto)
    : QObject(caja), caja_(caja), puerto_(std::move(puerto)) {
    tmp_.setInterval(200);
    connect(&tmp_, &QTimer::timeout, this, &EntradaCodigo::Tick);
    caja_->installEventFilter(this);
}

EntradaCodigo::~EntradaCodigo() { Cerrar(); }

SerialComm* EntradaCodigo::PuertoPrincipal() {
    shell::Principal* p = shell::Principal::Instancia();
    return p ? &p->MSCOM() : nullptr;
}

void EntradaCodigo::Abrir() {
    SerialComm* p = puerto_ ? puerto_() : nullptr;
    if (!p || !telvar::AbrirPuerto(*p, QStringLiteral("CODIGO"))) return;
    abierto_ = p;
    lector_.Vaciar();
    // The callback holds this, so Cerrar has to replace it with an empty one before the object
    // goes.
    p->setOnComm([this] { Llegada(); });
    tmp_.start();
}

void EntradaCodigo::Cerrar() {
    // Runs on focus out and again from the destructor; a second call ends at the null abierto_.
    tmp_.stop();
    lector_.Vaciar();
    if (!abierto_) return;
    abierto_->setOnComm({});
    telvar::CerrarPuerto(*abierto_);
    abierto_ = nullptr;
}

void EntradaCodigo::Leidos(const QStringList& codigos) {
    for (const QString& c : codigos) {
        // The box is filled before the signal, so a slot that reads it finds the code; with two
        // codes in one read, both are emitted and the last stays.
        caja_->setText(c);
        emit Escaneado(c);
        caja_->setFocus();
    }
}

void EntradaCodigo::Llegada() {
    if (!abierto_ || !abierto_->portOpen()) return;
    const QString texto = abierto_->input();
    if (texto.isEmpty()) return;
    GeneralPRG::MensajeEstado(texto);
    Leidos(lector_.Llegada(texto));
}

void EntradaCodigo::Tick() {
    if (!abierto_ || !abierto_->portOpen()) {
        tmp_.stop();
        return;
    }
    const QString texto = abierto_->input();
    GeneralPRG::MensajeEstado(texto);
    // Unlike Llegada, an empty read is passed on, because a tick with nothing new is what releases
    // a frame without a terminator.
    Leidos(lector_.Tick(texto));
}

bool EntradaCodigo::eventFilter(QObject* o, QEvent* e) {
    if (o != caja_) return false;
    switch (e->type()) {
    case QEvent::FocusIn:
        Abrir();
        caja_->selectAll();
        break;
    case QEvent::FocusOut: Cerrar(); break;
    case QEvent::KeyPress: {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            const QString t = caja_->text().trimmed();
            if (!t.isEmpty()) {
                emit Enter(t);
                caja_->setSelection(0, 100);
            }
            // Enter is consumed even when the box is blank, so the line edit does not handle it.
            return true;
        }
        // Codes are capitals.
        return EscribirTecla(caja_, e, true);
    }
    case QEvent::ShortcutOverride: return EscribirTecla(caja_, e);
    default: break;
    }
    return false;
}

} // namespace telvar::sales
