#include "ControlConsecutivos.h"

#include <QApplication>

#include "Ask.h"
#include "DlgPersonal.h"
#include "FormatoNumeracion.h"
#include "SesionPrg.h"
#include "TsrADO.h"
#include "TsrFechaSesion.h"
#include "TsrLog.h"
#include "TsrVista.h"
#include "TsrVistas.h"
#include "VentanasDatos.h"

namespace telvar::tools {

QString ControlConsecutivos::SumarExpresion(const QString& numero) {
    int p = numero.size();
    while (p > 0) {
        const QChar c = numero[p - 1];
        if (!c.isDigit() && c != u'.' && c != u',') break;
        --p;
    }
    const QString prefijo = numero.left(p);
    const QString cola = numero.mid(p);
    // Separators in the tail are the region's grouping marks: the digits make the value.
    QString digitos;
    for (QChar c : cola)
        if (c.isDigit()) digitos += c;
    const qint64 valor = digitos.isEmpty() ? 0 : digitos.toLongLong();
    return prefijo + dbaccess::FormatoNumeracion::AplicarFormato(valor + 1, QString(cola.size(), u'0'));
}

void ControlConsecutivos::mnuControlConsec_Click() {
    auto& vistas = dataforms::VistasAPP();
    vistas.setEntornoDatos(&ed_);
    auto v = vistas.IdSql(QStringLiteral("06ControlConsecutivos"), QStringLiteral("VISTA"));
    if (!v) return;
    if (!vistas.ABRIR(v)) {
        if (vistas.Cancelado) return;  // the user closed the parameter dialog
        QApplication::restoreOverrideCursor();
        Ask::msgBox(QStringLiteral("Ocurrio un Error Abriendo el DataSet"));
        return;
    }
    if (Sesion().modoDepuracion) DlgPersonal::MostrarTexto(v->StrSQL);
    auto rs = v->DataSet1();
    if (!rs) {
        Ask::msgBox(QStringLiteral("Hay un error en la Sentencia para control de consecutivos"));
        return;
    }
    if (rs->RecordCount() <= 0) return;

    shell::TsrFechaSesion* fs = shell::FechaSesionActiva();
    const double inicioAnio = fs ? fs->PDA() : Sesion().pda;
    dbaccess::TsrLog log;
    log.IniciarLog();
    const int filas = rs->RecordCount();
    QString esperado;
    double fechaAnterior = inicioAnio;
    int faltantes = 0;
    auto terminar = [&] {
        log.FinalizarLog(false);
        if (!log.Ruta().isEmpty()) forms::VentanaDatos::AbrirArchivo(log.Ruta());
    };
    rs->MoveFirst();
    for (;;) {
        const QString numero = (*rs)[QStringLiteral("NumeroComp")].Value().toText();
        const Variant fecha = (*rs)[QStringLiteral("Fecha")].Value();
        if (fecha.isNull() || fecha.isEmpty() || fecha.toText().trimmed().isEmpty()) {
            log.RegistrarLog(QStringLiteral("El documento: ") + numero + QStringLiteral(" No tiene fecha"));
            fechaAnterior = inicioAnio;
        } else {
            const double f = fecha.cDate();
            if (f < fechaAnterior)
                log.RegistrarLog(QStringLiteral("El documento: ") + numero + QStringLiteral(" Tiene fecha incoherente"));
            fechaAnterior = f;
        }
        if (!esperado.isEmpty() && esperado != numero) {
            log.RegistrarLog(QStringLiteral("Falta consecutivo: ") + esperado);
            esperado = SumarExpresion(esperado);
            ++faltantes;
        } else {
            esperado = SumarExpresion(numero);
            rs->MoveNext();
            faltantes = 0;
        }
        if (faltantes > filas) {
            Ask::msgBox(QStringLiteral("La Secuencia termino de manera inesperada"));
            break;
        }
        if (faltantes >= 1000) {
            Ask::msgBox(QStringLiteral("Faltan mas de 1000 consecutivos"));
            break;
        }
        if (rs->isEOF()) break;
    }
    terminar();
}

}  // namespace telvar::tools
