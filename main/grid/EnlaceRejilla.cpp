// The form a grid row links to: opened as a window of its own with the user's rights on it and
// the filter its filter words give for the row's document type and the session.
#include "RejillaEsp.h"

#include "Ask.h"
#include "ClassFactory.h"
#include "GeneralBDDatos.h"
#include "GeneralPRG.h"
#include "SesionPrg.h"
#include "SqlLexer.h"
#include "SqlText.h"
#include "StepRunner.h"
#include "TsrADO.h"
#include "VbError.h"
#include "cAplicacion.h"

namespace telvar::grid {

// The user's filter as the privilege editor keeps it ("'A', 'B'"), each code quoted again for
// an IN list; an empty list matches nothing.
QString ListaFiltroUsuario(const QString& guardado) {
    QStringList literales;
    if (const auto items = ado::sqlValueList(guardado))
        for (const ado::SqlListItem& item : *items)
            if (!item.empty()) literales << ado::sqlLiteral(item.text);
    return literales.isEmpty() ? QStringLiteral("''") : literales.join(QStringLiteral(", "));
}

// Reads the user's privilege row for the form, turns its filter words into a WHERE text, combines
// the rights, fills the form definition and finally shows the window. Each stage uses what the one
// before it left, and a failed step, a cancelled pick or a missing row ends the opening before any
// window exists. The two unnamed parameters are ignored.
void RejillaEsp::AbrirFormLink(const QString& CodForm, std::uint8_t, const QString& ValorInicial, const QString&,
                               const QString& Comprobante) {
    if (CodForm.isEmpty()) return;
    SesionPrg& s = telvar::Sesion();
    // The session's connection comes first and the grid's own is the fallback; with neither, the
    // link does nothing.
    dbaccess::TsrADO* ed = s.fmED ? s.fmED : EntornoDatos;
    if (!ed) return;
    StepRunner run(s.modoDepuracion);
    run.setMessagePrefix(QStringLiteral("Ocurrio el error "));
    run.setTitle(QStringLiteral("Error inesperado"));

    // The user's row of the form: his menu item, rights and filter, joined with the form's own.
    ado::RecordsetPtr rs;
    // The inner join means no row comes back unless the form is defined and the user has a
    // privilege record for it. IdItem is the lowest menu item that points at the form, or -1 when
    // no menu does.
    bool seguir = run.step(QStringLiteral("ListaFormularios"), [&] {
        rs = ed->OpenRS(
            QStringLiteral("SELECT IFNULL((SELECT MIN(m.IdItem) FROM menu m WHERE m.CodForm = f.IdForm), -1) AS IdItem, "
                           "f.IdForm AS CodForm, f.FormPRG, f.Filtro AS FiltroF, p.Filtro AS FiltroUF, f.ObjetoSQL, "
                           "f.Tipo_Obj_SQL, f.Titulo, p.PriInsertar AS Insertar, p.PriEditar AS Editar, "
                           "p.PriEliminar AS Eliminar, f.SePuedeAgregar, f.SePuedeModificar, f.SePuedeEliminar "
                           "FROM privilegios p JOIN formularios f ON f.IdForm = p.CodForm WHERE p.CodUser = ") +
                ado::sqlLiteral(s.usuario) + QStringLiteral(" AND p.CodForm = ") + ado::sqlLiteral(CodForm),
            ado::adLockReadOnly, ado::adOpenStatic, false, true);
        // A null recordset is raised as an error here so that it counts as a failure of the step
        // instead of passing for a user without rights.
        if (!rs) throw VbError(ed->LastErrorNumber(), ed->LastErrorDesc());
    });
    if (!seguir || !rs) return;
    if (rs->RecordCount() <= 0) {
        Ask::msgBox(QStringLiteral("Usted no tiene permiso para abrir el Formulario ") + FormLink, vbInformation,
                    QStringLiteral("Acceso Denegado"));
        return;
    }
    rs->MoveFirst();
    // Reads from the recordset's current row on each call, down to the window step, so rs must
    // stay open and on this row until the end.
    auto campo = [&rs](const char* n) { return rs->Fields().Item(QString::fromLatin1(n)).Value(); };
    // Compared as text with the -1 that the query's IFNULL gives for a form in no menu.
    if (campo("IdItem").toText() == u"-1") {
        Ask::msgBox(QStringLiteral("No se han definido los parametro correctos para el Usuario: ") + s.usuario);
        return;
    }

    // All but the title stay empty when the form has no filter words. Each pick overwrites
    // campoWhere and valorWhere, so with several picks the last one stands, while filtro keeps the
    // conditions of them all.
    QString filtro, campoWhere, valorWhere, titulo = campo("Titulo").toText();
    const Variant filtroF = campo("FiltroF");
    if (!filtroF.isNull() && !filtroF.toText().isEmpty()) {
        const QString listaUF = ListaFiltroUsuario(campo("FiltroUF").isNull() ? QString() : campo("FiltroUF").toText());
        // A pick: false when the list was closed without a choice.
        auto elegir = [&](const QString& sql, const QString& anchos, QString& codigo) {
            Variant valor;
            QString descripcion, registro;
            long long filas = 0;
            if (!GeneralBD::BuscarEnLista(anchos, QString(), 0, valor, sql, descripcion, registro, filas)) return false;
            codigo = valor.toText();
            // The description of the chosen row replaces the form's title; a choice without one
            // leaves the title as it was.
            if (!descripcion.isEmpty()) titulo = descripcion;
            return true;
        };
        // Words are separated by "|" and read without regard to case or outer blanks: "EscogerTD |
        // MesAct" with a Comprobante of FC gives a TipoComprobante condition for FC, then " AND "
        // and one on Mes for the session's mesACT.
        for (const QString& palabra : filtroF.toText().split(u'|')) {
            const QString clave = palabra.trimmed().toUpper();
            QString condicion;
            // A return inside the lambda ends only the step, which still counts as done, so a
            // closed list has to be reported through this flag.
            bool cancelado = false;
            seguir = run.step(clave, [&] {
                QString codigo;
                if (clave == u"ESCOGERCOMPROBANTE" || clave == u"ESCOGERTD" || clave == u"ESCOGERDE" ||
                    clave == u"ESCOGERDS") {
                    // A type handed in by the caller is used as it is, without showing the list;
                    // the user is asked only when it is empty.
                    codigo = Comprobante;
                    if (codigo.isEmpty() &&
                        !elegir(QStringLiteral("SELECT * FROM comprobantes WHERE IdComprobante IN(") + listaUF + u')',
                                QStringLiteral("800; 4000"), codigo)) {
                        cancelado = true;
                        return;
                    }
                    condicion = QStringLiteral("TipoComprobante = ") + ado::sqlLiteral(codigo);
                    campoWhere = QStringLiteral("TipoComprobante");
                    valorWhere = codigo;
                } else if (clave == u"ESCOGERCARTERA" || clave == u"ESCOGERCUENTA") {
                    // Both words pick from the same accounts, but only ESCOGERCARTERA limits them
                    // to the codes in the user's filter.
                    QString sql = QStringLiteral("SELECT Codigo as Cuenta, Descripcion FROM 06cuentas");
                    if (clave == u"ESCOGERCARTERA") sql += QStringLiteral(" WHERE Codigo IN(") + listaUF + u')';
                    if (!elegir(sql, QStringLiteral("1200; 4000"), codigo)) {
                        cancelado = true;
                        return;
                    }
                    condicion = QStringLiteral("Cuenta = ") + ado::sqlLiteral(codigo);
                    campoWhere = QStringLiteral("Cuenta");
                    valorWhere = codigo;
                } else if (clave == u"AFECTAR" || clave == u"PUESTO") {
                    condicion = QStringLiteral("Puesto = ") + ado::sqlLiteral(QString::number(s.puesto));
                } else if (clave == u"FECHAPROG") {
                    condicion = QStringLiteral("Fecha = ") + ado::sqlLiteral(GeneralPRG::FechaSQL(s.fechaProg));
                } else if (clave == u"MESACT") {
                    condicion = QStringLiteral("Mes = ") + ado::sqlLiteral(s.mesACT);
                } else if (clave == u"MESANT") {
                    condicion = QStringLiteral("Mes = ") + ado::sqlLiteral(s.mesANT);
                }
            });
            // Opening with part of the filter would show rows the missing condition excludes, so a
            // cancelled or failed word opens nothing.
            if (!seguir || cancelado) return;
            // An unknown word leaves condicion empty, and the length tests keep it from adding a
            // stray " AND ". The conditions built above are all longer than 3 characters, so none
            // of them is dropped.
            if (filtro.size() < 4) filtro = condicion;
            else if (condicion.size() > 3) filtro += QStringLiteral(" AND ") + condicion;
        }
        // The keyword goes in with a blank in front, ready to follow a table name; without
        // conditions the text is empty.
        filtro = filtro.size() > 3 ? QStringLiteral(" WHERE ") + filtro : QString();
    }

    // A right needs both the user's privilege and the form's own permission. Null on either side
    // counts as no: Editar 1 with SePuedeModificar null gives false. The null tests come first so
    // that cBool is not asked of a null.
    auto derecho = [&](const char* usuario, const char* form) {
        const Variant u = campo(usuario), f = campo(form);
        return !u.isNull() && !f.isNull() && u.cBool() && f.cBool();
    };
    const bool add = derecho("Insertar", "SePuedeAgregar");
    const bool edit = derecho("Editar", "SePuedeModificar");
    const bool del = derecho("Eliminar", "SePuedeEliminar");
    const QString prg = campo("FormPRG").toText();

    // The definition is loaded first: the data windows read their settings from it as they load.
    run.step(QStringLiteral("Definicion"), [&] {
        // Returning here still completes the step, so the window opens even without an application
        // object or a definition; only a failed step stops it.
        if (!s.objAplicacion) return;
        // The definition is added under -1 and gets the menu item found by the query in the
        // assignments below.
        QString item = QStringLiteral("-1"), p = prg, codigo = CodForm;
        appdef::cFormularioPtr frm = s.objAplicacion->AddForm(item, p, codigo);
        if (!frm) return;
        frm->SeccionM().ObjetoSQL = campo("ObjetoSQL").toText();
        frm->SeccionM().TipoSQL = campo("Tipo_Obj_SQL").toText();
        frm->CampoWhere = campoWhere;
        frm->ValorWhere = valorWhere;
        frm->FiltroWhere = filtro;
        frm->Titulo = titulo;
        frm->IdItem = campo("IdItem").toText();
        frm->ValorInicial = ValorInicial;
        frm->ModoApertura = static_cast<appdef::ModOpen>(2);
        frm->SeccionM().PermitirADD = add;
        frm->SeccionM().PermitirEDIT = edit;
        frm->SeccionM().PermitirDELETE = del;
    }) && run.step(QStringLiteral("Ventana"), [&] {
        std::unique_ptr<QWidget> w = ClassFactory::create<QWidget>(prg);
        // Only windows that declare EsFormDatos receive the data settings, the same values the
        // definition got above; other windows get just the three rights.
        if (w->property("EsFormDatos").toBool()) {
            w->setProperty("SQLform", campo("ObjetoSQL").toText());
            w->setProperty("Formulario", campo("CodForm").toText());
            w->setProperty("CampoWhere", campoWhere);
            w->setProperty("ValorWhere", valorWhere);
            w->setProperty("FiltroWhere", filtro);
            w->setProperty("TituloFrm", titulo);
            w->setProperty("IdItem", campo("IdItem").toText());
            w->setProperty("TipoSQL", campo("Tipo_Obj_SQL").toText());
            w->setProperty("VrInicial", ValorInicial);
            w->setProperty("ModoApertura", 2);
        }
        w->setProperty("PermitirADD", add);
        w->setProperty("PermitirEDIT", edit);
        w->setProperty("PermitirDELETE", del);
        // After release() no pointer here owns the window, so this attribute is what frees it on
        // closing and must be set before it is shown.
        w->setAttribute(Qt::WA_DeleteOnClose, true);
        GeneralPRG::MostrarVentana(w.release());  // lives on its own until it is closed
    });
}

}  // namespace telvar::grid
