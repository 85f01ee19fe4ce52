#pragma once
// Scanner frames of the counter's code box as they come off the port: a frame closed by CR or
// LF is taken when it arrives (the port's arrival notice); one without is taken by the 200 ms
// tick once a whole tick passed with nothing new, so a frame split over two reads waits for its
// end. Codes come out by the scanner's frame rule (prefix, code, one closing character).
#include <QString>
#include <QStringList>

namespace telvar::sales {

class LectorEscaner {
public:
    // Characters read from the port; the codes of the frames they close.
    QStringList Llegada(const QString& texto);
    // The poll: the pending text when it got nothing new since the previous tick.
    QStringList Tick(const QString& texto = QString());
    // Forgets a pending part (the code box lost the focus).
    void Vaciar();
    const QString& Pendiente() const { return pendiente_; }

private:
    static void Tomar(const QString& marco, QStringList& codigos);
    QString pendiente_;
    bool nuevo_ = false;
};

// The product code of a dropped photo file: its name without folder and extension, cut at a "-"
// among its last four characters that is past the fourth ("AB1234-3.jpg" gives "AB1234",
// "ABC-1.jpg" stays "ABC-1").
QString CodigoDeFoto(const QString& ruta);

} // namespace telvar::sales
