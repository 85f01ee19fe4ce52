#pragma once
// The working-date box of the login panel: a day/month/year text typed with help. The rules
// work on the box's state (text, caret, selection), so the widget only applies them.
#include <QChar>
#include <QString>

namespace telvar::shell {

class CajaFecha {
public:
    // Splits a typed date into day, month and year ("00", "00", "0000" when missing) and
    // rewrites it as DD/MM/YYYY; FechaValida when that is a date. An empty text stays empty.
    static void AjustarFecha(QString& TextoFecha, QString& DiaTexto, QString& MesTexto, QString& AnioTexto,
                             bool& FechaValida);

    // The box's text, caret (start of the selection) and selection length.
    struct Estado {
        QString texto;
        int inicio = 0;
        int largo = 0;
    };
    // A key going down (Left 37, Right 39); true when consumed here.
    static bool TeclaAbajo(Estado& caja, int tecla);

    enum class Accion {
        Escribir,     // the box takes `c` (possibly turned into "/") at the caret or selection left in the state
        Descartar,    // dropped; the state may have moved
        Siguiente,    // Enter: the focus goes to the password box
        Salir         // Escape: the window's exit question, then dropped
    };
    static Accion TeclaPresionada(Estado& caja, QChar& c);
    static bool EsSeparador(QChar c);
};

}  // namespace telvar::shell
