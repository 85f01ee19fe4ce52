#pragma once
// The code box of a counter window: typed letters in capitals, Enter with the trimmed text, and
// the serial scanner listened to while the box has the focus (the main window's port opened for
// "CODIGO" on focus, closed when the focus leaves). Frames come by the port's arrival notice and
// by the 200 ms poll.
#include "LectorEscaner.h"

#include <QObject>
#include <QTimer>
#include <functional>

class QLineEdit;

namespace telvar {
class SerialComm;

namespace sales {

class EntradaCodigo : public QObject {
    Q_OBJECT
public:
    // `puerto` finds the main window's port when the box gets the focus (nullptr: keyboard only).
    EntradaCodigo(QLineEdit* caja, std::function<SerialComm*()> puerto);
    ~EntradaCodigo() override;

    bool Escuchando() const { return tmp_.isActive(); }
    // What the poll does on its own (tests drive it without waiting).
    void Tick();

    static SerialComm* PuertoPrincipal();

signals:
    void Enter(const QString& codigo);
    void Escaneado(const QString& codigo);

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void Abrir();
    void Cerrar();
    void Leidos(const QStringList& codigos);
    void Llegada();

    QLineEdit* caja_;
    std::function<SerialComm*()> puerto_;
    SerialComm* abierto_ = nullptr;
    QTimer tmp_;
    LectorEscaner lector_;
};

} // namespace sales
} // namespace telvar
