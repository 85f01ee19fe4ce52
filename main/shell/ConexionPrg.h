#pragma once
// The connection of this run, chosen from the connection file vbTelvarMnu.ini in the program
// folder, and the steps of start-up that choose and read it.
#include <QString>
#include <functional>

namespace telvar {
class TsrParametros;
}

namespace telvar::shell {

struct DatosConexion {
    QString RutaINI;
    QString Seccion;
    QString Usuario;
    int TipoBD = 0;          // TipoConect: ACCES 1, MySQL35 2, MYSQL50 3
    QString Driver;
    QString BaseDatos;       // without the year suffix
    QString Anio;            // year suffix of the database name
    bool AnioEnNombre = false;
    bool AnioTecleado = false;  // "AÑO" holds a year other than "2010"
    QString Host;
    QString Puerto;
    QString RutaFotos;
    // The database the login opens.
    QString BaseDatosCompleta() const { return BaseDatos + Anio; }
};

// The one record of the run.
DatosConexion& ConexionPrg();

// Key names as the file writes them (the year key holds a non-ASCII letter).
extern const QString kClaveAnio;

// The first-run dialog over the eight connection parameters; answers true when accepted. The
// program installs the parameter dialog; without one each value is asked in an input box.
using DialogoConexion = std::function<bool(TsrParametros&)>;
void InstalarDialogoConexion(DialogoConexion fn);

// Steps of start-up. ElegirConexion: the file's path, the first run, the choice of section and
// the proposed user; false when the program must end (dialog refused, nothing chosen).
bool ElegirConexion(bool& HayUserAnt);
// Database type, driver, database name, year rule, host, port and photo folder of the chosen
// section; false (after "Error en la Variable TipoBD") on an unknown type.
bool LeerConfiguracionConexion();
// The year rule of the database name on an already trimmed, lower-cased value.
void AplicarReglaAnio(const QString& valor, DatosConexion& cn, int anioActual);

// Writes or refreshes the connection section named by its comment (the local server of a
// developer run: host, port, database and year rule are rewritten), appended after the last
// section when there is none; the file's database type and driver are written only when
// missing. The other sections that reached the section's former host and port follow it.
// Answers the section's name.
QString ActualizarSeccionLocal(const QString& rutaINI, const QString& comentario, const QString& host,
                               const QString& puerto, const QString& baseDatos, const QString& anio);

} // namespace telvar::shell
