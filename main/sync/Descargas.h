#pragma once
// The downloads menu: the newest link of a program kept in the configuration database, opened
// with the desktop's program; the updater's link, when the program is already current, goes to
// the clipboard and is opened only if the user still wants it.
#include <QString>

namespace telvar::sync {

class Descargas {
public:
    QString Servidor;                                 // the configuration server
    QString BaseDatos = QStringLiteral("telvarcfg35");
    QString Usuario = QStringLiteral("Invitado");
    QString Clave;                                    // the guest's password
    double FechaEXE = 0;                              // the running program's date

    // The configuration server and accounts of this installation and session.
    static Descargas DeSesion();
    // The program each item of the menu looks up.
    static QString Programa(int Index);

    void mnuDescargas_Click(int Index);
};

// The handlers of the downloads items go in place of the main window's.
void InstalarDescargas();

}  // namespace telvar::sync
