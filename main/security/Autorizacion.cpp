/*
 * Decides whether the session user may run a guarded task, known by its code. LeerRegla fills a
 * Regla from the task's row or from the caller's defaults, and Pasa compares it with the session.
 * Autorizar and TienePermiso share these two steps and differ in what follows: the first may tell
 * the user or open dlgAutorizar, the second only reports through its result and Accion. Accion
 * goes in as the caller's wish and comes out as what is left to do. The replaceable dialog opener
 * is the one state kept here between calls.
 */
#include "Autorizacion.h"

#include <QLineEdit>

#include "Ask.h"
#include "GeneralPRG.h"
#include "GeneralPRGPermisos.h"
#include "InstallationSettings.h"
#include "SesionPrg.h"
#include "TsrADO.h"
#include "TsrCadenas.h"
#include "TsrParametros.h"
#include "VbError.h"
#include "dlgAutorizar.h"

namespace telvar::security {
namespace {

using dbaccess::TsrADO;

const QString kTabla = QStringLiteral("permisos_especiales");
const QString kNoCargo = QStringLiteral("No pudo cargar el DataSet para Permisos_Especiales");

// The holder is made on first use, so a test can set an opener at any time without depending on
// the order in which static objects are built.
AbridorAutorizar& abridor() {
    static AbridorAutorizar a;
    return a;
}

// The rows the check makes itself: code, level, description, list, action.
struct FilaPropia {
    const char* codigo;
    int nivel;
    const char* descripcion;
    const char* lista;
    const char* accion;
};
// A list makes the level irrelevant in Pasa: for 07_350 only root and Admin pass, and the 5 does
// not let other users of level 5 in.
const FilaPropia kPropias[] = {
    {"01_054", 5, "Reprocesar documentos en CERO (0)", "", "ForzarAut"},
    {"03_200", 3, "Revisar precios de Venta", "", "ForzarAut"},
    {"07_300", 5, "Constear contenedor", "", "Denegar"},
    {"07_350", 5, "Revertir Costeo en Contenedor", "{root} {Admin}", "ForzarAut"},
};

// For a code without a row of its own `hay` stays false and no statement is sent.
void InsertarFilaPropia(TsrADO& ed, const QString& codigo) {
    const QString c = codigo.toUpper();
    TsrCadenas t;
    t.CadenaLarga(QStringLiteral("INSERT INTO permisos_especiales (Codigo, NivelReq, Descripcion, UsuariosPermitidos, "
                                 "Accion, RegistrarEvento)"),
                  false);
    bool hay = false;
    for (const FilaPropia& f : kPropias) {
        if (c != QLatin1String(f.codigo)) continue;
        t.CadenaLarga(QStringLiteral("SELECT ") + TsrADO::Literal(QString::fromLatin1(f.codigo)) + QStringLiteral(", ") +
                          QString::number(f.nivel) + QStringLiteral(", ") +
                          TsrADO::Literal(QString::fromLatin1(f.descripcion)) + QStringLiteral(", ") +
                          TsrADO::Literal(QString::fromLatin1(f.lista)) + QStringLiteral(", ") +
                          TsrADO::Literal(QString::fromLatin1(f.accion)) + QStringLiteral(", -1"),
                      true);
        hay = true;
    }
    // Two codes take a copy of another code's row, when that row exists.
    const QString copia = c == QLatin1String("06_201") ? QStringLiteral("01_052")
                          : c == QLatin1String("06_202") ? QStringLiteral("01_053")
                                                         : QString();
    if (!copia.isEmpty()) {
        t.CadenaLarga(QStringLiteral("SELECT ") + TsrADO::Literal(copia) +
                          QStringLiteral(", NivelReq, Descripcion, UsuariosPermitidos, Accion, RegistrarEvento "
                                         "FROM permisos_especiales WHERE Codigo = ") +
                          TsrADO::Literal(c),
                      true);
        hay = true;
    }
    // A row already there makes the insert fail: it stays as it is, nothing is told.
    if (hay) ed.ExecuteSQL(t.Texto());
}

// What the decision rests on.
struct Regla {
    // An empty `lista` means that the level decides; otherwise it holds user names, each in
    // braces, and the level is not looked at.
    int nivel = 5;
    QString lista;
    bool leida = false;
};

// Fallo is kept for a query that could not be opened. A missing table or row is Ok, decided with
// the caller's defaults.
enum class Lectura { Ok, Fallo };

// Steps 1 and 3 to 5: the row, or the caller's defaults. `aviso` tells a message its way.
Lectura LeerRegla(const QString& Codigo, int NivelReq, const QString& UsuariosPermitidos, QString& Accion,
                  QString* Mensaje, const QString& Origen, bool filasPropias, Regla& r,
                  const std::function<void(const QString&)>& aviso) {
    TsrADO& ed = SesionED();
    // The caller's text gets one pair of braces around it, so "ana" becomes "{ana}", the form Pasa
    // searches for.
    auto porDefecto = [&] {
        r.nivel = NivelReq;
        r.lista = UsuariosPermitidos.isEmpty() ? QString() : QLatin1Char('{') + UsuariosPermitidos + QLatin1Char('}');
    };
    // Without the table this returns before Accion and Mensaje are touched, so both stay as the
    // caller gave them. The message is told only when Origen is "BD", in any case.
    if (!ed.ExisteTabla(kTabla)) {
        if (Origen.compare(QLatin1String("BD"), Qt::CaseInsensitive) == 0)
            aviso(QStringLiteral("No existen Parametros para Procedimientos Especiales. Para esta tarea se Requiere Nivel ") +
                  QString::number(NivelReq) + QStringLiteral("\r\nConsulte a ") + DireccionSoporte());
        porDefecto();
        return Lectura::Ok;
    }
    // Has to come before the query, so that a row just inserted already counts for this check.
    // TienePermiso passes false and so writes nothing.
    if (filasPropias) InsertarFilaPropia(ed, Codigo);
    auto rs = ed.OpenRS(QStringLiteral("SELECT NivelReq, Descripcion, UsuariosPermitidos, Accion FROM permisos_especiales "
                                       "WHERE Codigo = ") +
                        TsrADO::Literal(Codigo));
    if (!rs) return Lectura::Fallo;
    if (rs->isEOF()) {
        porDefecto();
        return Lectura::Ok;
    }
    const Variant nivel = rs->Fields()[0].Value();
    // A row without a level counts as the level the configuration update gives such rows.
    r.nivel = nivel.isNull() ? 5 : nivel.cLng();
    r.lista = rs->Fields()[2].Value().toText().toUpper();
    // The caller's Accion wins over the row's. Only an empty one is filled from the table, and a
    // null or empty value there becomes SOLICITAR.
    if (Accion.isEmpty()) {
        const Variant a = rs->Fields()[3].Value();
        Accion = a.isNull() ? QStringLiteral("SOLICITAR") : a.toText().toUpper();
        if (Accion.isEmpty()) Accion = QStringLiteral("SOLICITAR");
    }
    // The row's description replaces the caller's message. A null one empties it, and Autorizar
    // then shows its general text.
    if (Mensaje) {
        const Variant d = rs->Fields()[1].Value();
        *Mensaje = d.isNull() ? QString() : QStringLiteral("Solicitando Autorizacion para: ") + d.toText();
    }
    r.leida = true;
    return Lectura::Ok;
}

// The level counts only when the list is empty: with a list, even the highest level fails if the
// name is not in it. The braces make names match whole, so ANA is not found in "{ANAMARIA}".
bool Pasa(const Regla& r) {
    const SesionPrg& s = Sesion();
    // Both levels are compared as unsigned bytes, so 200 held in a signed byte still counts as
    // 200.
    const unsigned nivelSesion = unsigned(quint8(s.nivelUsuario));
    if (r.lista.isEmpty() && nivelSesion >= unsigned(quint8(r.nivel))) return true;
    return r.lista.toUpper().contains(QLatin1Char('{') + s.usuario.toUpper() + QLatin1Char('}'));
}

bool PideValores(const TsrParametros* p) { return p && p->Count() > 0; }

}  // namespace

QString DireccionSoporte() { return InstallationSettings::read(QStringLiteral("Soporte"), QStringLiteral("Email")); }

void setAbridorAutorizar(AbridorAutorizar a) { abridor() = std::move(a); }

bool Autorizar(const QString& Codigo, const QString&, int NivelReq, const QString& UsuariosPermitidos, QString& Accion,
               QString& Mensaje, const QString& Origen, QString& UsuarioAut, TsrParametros* Parametros,
               ado::RecordsetPtr* RsAut) {
    Regla r;
    if (LeerRegla(Codigo, NivelReq, UsuariosPermitidos, Accion, &Mensaje, Origen, true, r,
                  [](const QString& t) { Ask::msgBox(t, vbOKOnly); }) == Lectura::Fallo) {
        Ask::msgBox(kNoCargo, vbOKOnly);
        return false;
    }
    // A copy is kept because Accion is overwritten with SOLICITAR below, while the choice still
    // rests on the action asked for.
    const QString accion = Accion.toUpper();
    const SesionPrg& s = Sesion();
    bool soloValores = false;
    if (Pasa(r)) {
        // With FORZARAUT even a user who passes has to go through the full dialog, so soloValores
        // stays false.
        if (accion == QLatin1String("FORZARAUT")) {
            Accion = QStringLiteral("SOLICITAR");
        } else if (PideValores(Parametros)) {
            Accion = QStringLiteral("SOLICITAR");
            soloValores = true;
        } else {
            UsuarioAut = s.usuario;
            return true;
        }
    } else if (accion == QLatin1String("IGNORAR")) {
        return false;
    } else if (accion == QLatin1String("DENEGAR")) {
        Ask::msgBox(QStringLiteral("Usted no esta autorizado para realizar esta tarea"), vbOKOnly);
        return false;
    } else {
        // Any other action, an empty one included, ends up asking for authorisation.
        Accion = QStringLiteral("SOLICITAR");
    }

    dlgAutorizar dlg;
    dlg.UsuariosReq = r.lista;
    // This flag goes in as "the user is already accepted", for a dialog that only needs the
    // values, and is read back afterwards as the result.
    dlg.LoginSucceeded = soloValores;
    dlg.NivelRequerido = quint8(r.nivel);
    dlg.MensajeDlg = Mensaje.isEmpty()
                         ? QStringLiteral("Esta opción solo está disponible para Usuarios Administradores. Introduzca un "
                                          "nombre de usuario y contraseña con privilegios de Administrador.")
                         : Mensaje;
    dlg.Parametros = Parametros;
    dlg.NumLineas = 3;
    dlg.setUsuario(s.usuario);
    if (abridor())
        abridor()(dlg);
    else
        dlg.exec();
    if (!dlg.LoginSucceeded) return false;
    // The caller gets no recordset from this check; one it passed in is let go.
    if (RsAut) RsAut->reset();
    // The user named in the dialog is returned, who may be a supervisor and not the session user.
    UsuarioAut = dlg.txtUserName()->text();
    return true;
}

bool TienePermiso(const QString& Codigo, int& NivelReq, QString& UsuariosPermitidos, QString& Accion, QString& Origen,
                  QString& UsuarioAut, TsrParametros* Parametros, ado::RecordsetPtr*) {
    auto estado = [](const QString& t) {
        try {
            GeneralPRG::MensajeEstado(t, 1);
        } catch (const VbError&) {
            // No status bar (a test, a window without the main window): nothing to show.
        }
    };
    Regla r;
    if (LeerRegla(Codigo, NivelReq, UsuariosPermitidos, Accion, nullptr, Origen, false, r, estado) == Lectura::Fallo) {
        estado(kNoCargo);
        return false;
    }
    const QString accion = Accion.toUpper();
    if (Pasa(r)) {
        // False together with SOLICITAR means not refused but still to be asked: the user passes,
        // yet the task needs the dialog. IGNORAR and DENEGAR are left in Accion below, so the
        // caller can tell a refusal apart.
        if (accion == QLatin1String("FORZARAUT") || PideValores(Parametros)) {
            Accion = QStringLiteral("SOLICITAR");
            return false;
        }
        UsuarioAut = Sesion().usuario;
        return true;
    }
    if (accion != QLatin1String("IGNORAR") && accion != QLatin1String("DENEGAR")) Accion = QStringLiteral("SOLICITAR");
    return false;
}

// The lambdas hand the references through, so what the checks write to Accion or UsuarioAut
// reaches the caller of GeneralPRG.
void InstalarAutorizacion() {
    GeneralPRG::InstalarAutorizar([](const QString& c, const QString& a, int n, const QString& u, QString& acc, QString& m,
                                     const QString& o, QString& ua, TsrParametros* p, ado::RecordsetPtr* rs) {
        return Autorizar(c, a, n, u, acc, m, o, ua, p, rs);
    });
    GeneralPRG::InstalarTienePermiso([](const QString& c, int& n, QString& u, QString& acc, QString& o, QString& ua,
                                        TsrParametros* p, ado::RecordsetPtr* rs) {
        return TienePermiso(c, n, u, acc, o, ua, p, rs);
    });
}

}  // namespace telvar::security
