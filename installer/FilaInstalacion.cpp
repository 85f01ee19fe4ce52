/*
 * Holds the fixed list of files the installer writes, with the texts shown for them. Main walks it
 * by position: the first row is the program and the last one the tips, so rows cannot be moved or
 * added at the ends without changing Main.
 */
#include "FilaInstalacion.h"

namespace telvar {

namespace {

// Builds a library row, marked for registration. "TSRREPORT356" with "..." gives the line
// "libtelvar_reportctl.so se Registro Correctamente...".
FilaInstalacion libreria(const char* nombre, const char* base, const char* despues = "") {
    FilaInstalacion f{QStringLiteral("BINARIOS"), QString::fromUtf8(nombre), QString::fromUtf8(base), QStringLiteral(".so"),
                      true, {}};
    f.exito = f.archivo() + QStringLiteral(" se Registro Correctamente") + QString::fromUtf8(despues);
    return f;
}

}  // namespace

const QList<FilaInstalacion>& FilaInstalacion::tabla() {
    // Built once, on the first call, so references to its rows stay valid for the rest of the run.
    static const QList<FilaInstalacion> filas = {
        {QStringLiteral("BINARIOS"), QStringLiteral("EJECUTABLE"), QStringLiteral("TelvarSQL"), QString(), false, {}},
        libreria("TELVAR_PLATFORM", "libtelvar_platform"),
        libreria("TELVAR_ADO", "libtelvar_ado"),
        libreria("TELVAR_BASIC", "libtelvar_basic"),
        libreria("TELVAR_WORKBOOK", "libtelvar_workbook"),
        libreria("TSRREPORT356", "libtelvar_reportctl", "..."),
        libreria("TSRADODB356", "libTsrAdoDB356"),
        libreria("TSRAPP356", "libTsrApp356"),
        {QStringLiteral("TXT"), QStringLiteral("TIPOFDAY"), QStringLiteral("TIPOFDAY"), QStringLiteral(".TXT"), false,
         QStringLiteral("TIPOFDAY.TXT se Instaló Correctamente")},
    };
    return filas;
}

}  // namespace telvar
