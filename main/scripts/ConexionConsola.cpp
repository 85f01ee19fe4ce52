#include "ConexionConsola.h"

#include "AdoError.h"
#include "EjecutorScript.h"
#include "Recordset.h"
#include "TraductorErrores.h"
#include "TsrSistemaArchivos.h"

namespace telvar::scripts {

void ConexionConsolaADO::Recordar(const std::exception& e) {
    if (const auto* a = dynamic_cast<const ado::AdoError*>(&e)) {
        numero_ = a->nativeError() ? a->nativeError() : a->number();
        descripcion_ = dbaccess::TraductorErrores::TextoServidor(a->description());
    } else if (const auto* v = dynamic_cast<const VbError*>(&e)) {
        numero_ = v->number();
        descripcion_ = v->description();
    } else {
        numero_ = -1;
        descripcion_ = QString::fromUtf8(e.what());
    }
}

bool ConexionConsolaADO::ExecuteSQL(const QString& sql, long long& filasAfectadas) {
    filasAfectadas = 0;
    if (sql.trimmed().isEmpty()) return true;
    try {
        cn_->Execute(sql.trimmed(), &filasAfectadas);
        return true;
    } catch (const std::exception& e) {
        Recordar(e);
        return false;
    }
}

ado::RecordsetPtr ConexionConsolaADO::OpenRS(const QString& sql) {
    try {
        return cn_->Execute(sql.trimmed());
    } catch (const std::exception& e) {
        Recordar(e);
        return nullptr;
    }
}

bool ConexionConsolaADO::EjecutarSentencia(QString& sentencia) {
    sentencia = sentencia.trimmed();
    long long n = 0;
    if (ExecuteSQL(sentencia, n)) return true;
    return dbaccess::TraductorErrores::MarcaIgnorarTodo(sentencia) ||
           dbaccess::TraductorErrores::MarcaIgnorarNumero(sentencia, numero_);
}

bool ConexionConsolaADO::IniciarTransaccion() {
    try {
        tx_ = std::make_unique<ado::TransactionGuard>(cn_);
        return true;
    } catch (const std::exception& e) {
        Recordar(e);
        return false;
    }
}

bool ConexionConsolaADO::ConfirmarTransaccion() {
    auto tx = std::move(tx_);
    if (!tx) return false;
    try {
        tx->commit();
        return true;
    } catch (const std::exception& e) {
        Recordar(e);
        return false;
    }
}

bool ConexionConsolaADO::DeshacerTransaccion() {
    auto tx = std::move(tx_);
    if (!tx) return true;
    try {
        tx->rollback();
        return true;
    } catch (const std::exception& e) {
        Recordar(e);
        return false;
    }
}

bool ConexionConsolaADO::TrabajoPendiente() {
    try {
        return tx_ && tx_->pendingOnServer();
    } catch (const std::exception&) {
        return true;  // unknown: nothing is named as kept on a guess
    }
}

QString ConexionConsolaADO::ExecuteScript(const QString& archivo, bool& finalizadoOk) {
    // Named as a file the runner would only load it: the console runs its text.
    QString texto = TsrSistemaArchivos::LeerTextoCompleto(archivo, true);
    dbaccess::EjecutorScript ej(*this);
    dbaccess::OpcionesScript op;
    op.TodoOnada = true;
    QString resultado;
    return ej.Ejecutar(op, texto, finalizadoOk, resultado);
}

}  // namespace telvar::scripts
