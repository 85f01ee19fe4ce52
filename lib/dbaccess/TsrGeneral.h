#pragma once
// Library-wide settings of TsrAdoDB356: the debug flag (one per thread, reset by the creation
// of every TsrADO), the program folder, and the entry point of the backup dialog.
#include <QString>
#include <functional>

namespace telvar::dbaccess {

class TsrADO;

class TsrGeneral {
public:
    // With the flag on, the library's members install no error handling of their own: a
    // failure reaches the caller as an exception.
    static bool ModoDepuracion();
    static void setModoDepuracion(bool valor);

    // The program folder without a final separator (shared with the basic library).
    static QString RutaAppAT();
    static void setRutaAppAT(const QString& ruta);

    // Opens the backup dialog modally for the connection object. The dialog lives in the GUI
    // companion library, which installs itself here; without it the call fails loudly.
    static void DialogoBackUP(TsrADO& oTsrADO, const QString& Empresa);
    using AbridorDialogo = std::function<void(TsrADO&, const QString&)>;
    static void InstalarDialogoBackUP(AbridorDialogo abridor);

    // A line for the program's session log, which the program installs at sign-in; without it
    // the line goes nowhere.
    static void RegistrarLog(const QString& linea);
    static void InstalarRegistroLog(std::function<void(const QString&)> registrar);
};

}  // namespace telvar::dbaccess
