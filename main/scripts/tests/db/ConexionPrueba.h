#pragma once
// The connection the script runner needs, over the tests' independent ODBC path: statements,
// the last error, the transaction, and "/*IGNOREERROR*/" marks as the connection object
// honours them.
#include "ConexionScript.h"
#include "RawOdbc.h"
#include "TraductorErrores.h"

namespace telvar::test {

class ConexionPrueba : public dbaccess::ConexionScript {
public:
    explicit ConexionPrueba(RawOdbc& raw) : raw_(raw) {}

    bool EjecutarSentencia(QString& sentencia) override {
        sentencia = sentencia.trimmed();
        if (sentencia.isEmpty()) return true;
        try {
            raw_.exec(sentencia);
            return true;
        } catch (const OdbcError& e) {
            numero_ = e.native;
            descripcion_ = QString::fromUtf8(e.what());
            ultimaFallida = sentencia;
            return dbaccess::TraductorErrores::MarcaIgnorarTodo(sentencia) ||
                   dbaccess::TraductorErrores::MarcaIgnorarNumero(sentencia, e.native);
        }
    }
    int UltimoErrorNumero() const override { return numero_; }
    QString UltimoErrorDescripcion() const override { return descripcion_; }
    // Autocommit off, as the connection object holds a transaction: a statement that commits
    // implicitly does not end it for the statements after it.
    bool IniciarTransaccion() override {
        raw_.exec(QStringLiteral("SET autocommit = 0"));
        transaccion_ = true;
        return true;
    }
    bool ConfirmarTransaccion() override {
        transaccion_ = false;
        raw_.exec(QStringLiteral("COMMIT"));
        raw_.exec(QStringLiteral("SET autocommit = 1"));
        return true;
    }
    bool DeshacerTransaccion() override {
        transaccion_ = false;
        raw_.exec(QStringLiteral("ROLLBACK"));
        raw_.exec(QStringLiteral("SET autocommit = 1"));
        return true;
    }
    bool TrabajoPendiente() override { return raw_.scalar(QStringLiteral("SELECT @@in_transaction")) == u"1"; }
    bool HayTransaccion() const override { return transaccion_; }
    void FijarLinea(int) override {}
    QString UsuarioConexion() const override { return QStringLiteral("prueba"); }
    void MostrarTexto(const QString& t) override { textos << t; }
    void Avisar(const QString& t) override { textos << t; }
    bool ModoDepuracion() const override { return false; }

    QStringList textos;
    QString ultimaFallida;

private:
    RawOdbc& raw_;
    int numero_ = 0;
    QString descripcion_;
    bool transaccion_ = false;
};

}  // namespace telvar::test
