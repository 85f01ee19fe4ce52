#pragma once
// Turns a server error (native number and text) into the system's error code and text.
// The code table is the one every caller of TsrADO tests LastErrorNumber against.
#include <QString>

namespace telvar::dbaccess {

// System error codes of TsrADO.
namespace CodigoError {
constexpr int Ninguno = 0;
constexpr int Previsto = 99;          // statement declared the error expected
constexpr int ConexionPerdida = 100;  // "has gone away" / 2006
constexpr int PerdidaEnConsulta = 101;  // "Lost connection" / 2013
constexpr int ColumnaDuplicada = 110;
constexpr int CampoNoNulo = 115;
constexpr int EntradaDuplicada = 150;
constexpr int NumeroArgumentos = 160;
constexpr int SinConexion = 180;      // lost and not restored, or lost inside a transaction
constexpr int CampoInexistente = 190;
constexpr int NoTraducido = 200;
constexpr int PadreFaltanteTabla = 290;
constexpr int PadreFaltante = 291;
constexpr int SentenciaVacia = 1000;
constexpr int SinBaseDatos = 1048;
}  // namespace CodigoError

struct ErrorTraducido {
    int codigo = 0;
    QString descripcion;
};

class TraductorErrores {
public:
    // The server's own text: the driver's leading "[...]" groups removed, trimmed.
    static QString TextoServidor(const QString& descripcion);

    // Translates one failed statement. `sentencia` is the statement text (for the markers),
    // `usuario` the account named in the 1142 text.
    static ErrorTraducido Traducir(int nativo, const QString& textoServidor, const QString& sentencia,
                                   const QString& usuario);

    // Markers "/*IGNOREERROR*/" and "/*IGNOREERROR<n>*/" count only as comments of the
    // statement, never inside a string literal or an identifier.
    static bool MarcaIgnorarTodo(const QString& sentencia);
    static bool MarcaIgnorarNumero(const QString& sentencia, int nativo);

    // The SQL console's text for a statement refused for its words or names, which ends the
    // console's run: syntax (1064, 1149), an unknown column (1054 or the code 190) or table
    // (1146). Empty for any other number.
    static QString RechazoConsola(int numero);

    // True when the native number or SQLSTATE means the connection is gone.
    static bool EsConexionPerdida(int nativo, const QString& sqlState, const QString& texto);
};

}  // namespace telvar::dbaccess
