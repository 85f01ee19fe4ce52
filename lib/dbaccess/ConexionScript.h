#pragma once
// What the script runner needs from its connection object: statements, the last error,
// the transaction and the running line index. TsrADO is the implementation; tests may
// give their own.
#include <QString>

namespace telvar::dbaccess {

class ConexionScript {
public:
    virtual ~ConexionScript() = default;
    // Runs one statement; the text comes back trimmed, as the connection object leaves it.
    virtual bool EjecutarSentencia(QString& sentencia) = 0;
    virtual int UltimoErrorNumero() const = 0;
    virtual QString UltimoErrorDescripcion() const = 0;
    virtual bool IniciarTransaccion() = 0;
    virtual bool ConfirmarTransaccion() = 0;
    virtual bool DeshacerTransaccion() = 0;
    virtual bool HayTransaccion() const = 0;
    // Whether the server still holds uncommitted work of the open transaction: false right
    // after a statement that committed implicitly (DDL), which made it and everything before
    // it permanent. The transaction itself stays open for the statements that follow.
    virtual bool TrabajoPendiente() = 0;
    virtual void FijarLinea(int i) = 0;
    virtual QString UsuarioConexion() const = 0;
    // Modal text viewer; returns when the user closed it.
    virtual void MostrarTexto(const QString& texto) = 0;
    // Modal message with an OK button.
    virtual void Avisar(const QString& texto) = 0;
    virtual bool ModoDepuracion() const = 0;
};

}  // namespace telvar::dbaccess
