/*
 * Reads module options from the configuracion table and keeps each parsed "[CONFIG]" section in
 * memory, shared between callers. ValorLinea asks CfgMod for the option's reader. CfgMod answers
 * from the cache through ExisteItem; otherwise it checks the connection, reads the text with
 * LeerCfg and stores the parsed result.
 */
#include "ModulosCfg.h"

#include "Ask.h"
#include "SesionPrg.h"
#include "TsrADO.h"
#include "TsrAdoBL.h"
#include "TsrCadenas.h"

#include <QCoreApplication>
#include <cstdlib>

namespace telvar {

using dbaccess::TsrADO;

ModulosCfg& ModulosCfgGlobal() {
    static ModulosCfg instancia;
    return instancia;
}

// Trimmed and upper-cased first, so " sí " becomes "SÍ" and matches; empty text gives false.
bool ModulosCfg::EsSi(const QString& valor) {
    const QString v = valor.trimmed().toUpper();
    return v == QStringLiteral("SI") || v == QStringLiteral("SÍ") || v == QStringLiteral("S") || v == QStringLiteral("Y") ||
           v == QStringLiteral("YES");
}

bool ModulosCfg::ExisteItem(const QString& opcion, Lector& lector) const {
    if (!cache_.exists(opcion)) {
        lector.reset();
        return false;
    }
    lector = cache_.item(opcion);
    return true;
}

QString ModulosCfg::LeerCfg(const QString& opcion) {
    ++lecturas_;
    auto rs = SesionED().OpenRS(QStringLiteral("SELECT datos FROM configuracion WHERE Opcion = ") + TsrADO::Literal(opcion),
                                ado::adLockReadOnly, ado::adOpenStatic, false, true);
    if (!rs) return QString();
    QString texto;
    if (rs->RecordCount() > 0) {
        rs->MoveFirst();
        texto = TsrAdoBL::CargarTexto(*rs, QStringLiteral("datos"));
    }
    rs->Close();
    return texto;
}

ModulosCfg::Lector ModulosCfg::CfgMod(const QString& opcion) {
    // In debug mode the cache is emptied at each call, so a changed row shows at once; readers
    // already handed out live on through their shared pointers.
    if (Sesion().modoDepuracion) cache_ = Collection<Lector>();
    Lector lector;
    // An option already read asks nothing of the server: the session is checked only for a read.
    if (ExisteItem(opcion, lector)) return lector;
    TsrADO& ed = SesionED();
    if (!ed.VariablesEntorno()) {
        const int r = Ask::msgBox(QStringLiteral("Ha perdido conexión con el servidor. ¿Desea reconectar?"), vbYesNo,
                                  QStringLiteral("Error de conexión"));
        auto terminar = [this] {
            if (terminarPrograma) terminarPrograma();
            else std::exit(1);
        };
        if (r == vbNo) {
            terminar();
            // Reached only when terminarPrograma is set and returns. This empty reader is not
            // cached, so the next call checks the connection again.
            return std::make_shared<TsrDividirSeccion>();
        }
        if (!ed.ReAbrirCN()) {
            Ask::msgBox(QStringLiteral("Error ") + QString::number(ed.LastNativeError()) + QStringLiteral(": ") + ed.LastErrorDesc(),
                        vbOKOnly);
            terminar();
            return std::make_shared<TsrDividirSeccion>();
        }
    }
    const QString texto = LeerCfg(opcion);
    lector = std::make_shared<TsrDividirSeccion>();
    if (!texto.trimmed().isEmpty()) lector->ConfigSeccion(TsrCadenas::MidSeccion(texto, QStringLiteral("CONFIG")));
    // A missing row or blank text stores an empty reader too, which spares a second query for that
    // option.
    cache_.add(lector, opcion);
    return lector;
}

QString ModulosCfg::ValorLinea(const QString& opcion, const QString& linea, const QString& predeterminado) {
    // Tested before CfgMod, which could otherwise stop to ask the user about reconnecting.
    if (!Sesion().fmED) return predeterminado;
    const Lector lector = CfgMod(opcion);
    return lector ? lector->ValorCol(linea, QStringLiteral("Valor"), predeterminado) : predeterminado;
}

} // namespace telvar
