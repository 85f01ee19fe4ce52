/*
 * Refreshes the local tables of forms, views and reports from a central server, and opens the
 * support window over the same connection. A menu click enters mnuAct_Click, which checks
 * privileges, connects both sides and creates the local table if it is missing. ActualizarObj then
 * has Sincronizar copy the central rows into a temporary table and merges that into the local one.
 * The temporary table exists just for the connection that made it, so its statements must all go
 * through Sesion().fmED.
 */
#include "RefrescoDefiniciones.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QRegularExpression>
#include <QWidget>

#include "Ask.h"
#include "ClassFactory.h"
#include "EspejoTablas.h"
#include "Field.h"
#include "Fields.h"
#include "GeneralPRG.h"
#include "InicioSesion.h"
#include "Principal.h"
#include "SentenciasSincro.h"
#include "SesionPrg.h"
#include "SqlText.h"
#include "VentanasNombre.h"
#include "VersionApp.h"

namespace telvar::sync {

using namespace telvar::dbaccess;

// Sets the server and the guest password; BaseDatos and Usuario keep the values the class gives
// them.
RefrescoDefiniciones RefrescoDefiniciones::DeSesion() {
    RefrescoDefiniciones r;
    r.Servidor = shell::VersionApp().RutaSoporte;
    r.Clave = shell::AjustesLogin::DeInstalacion().claveInvitado;
    return r;
}

// Index 0 opens the support window and is for root alone; 1 to 3 refresh one table each and need
// level 3 or root. A level 2 user is refused everywhere, while a level 3 user passes for 1 to 3
// but not for 0.
void RefrescoDefiniciones::mnuAct_Click(int Index) {
    const bool root = Sesion().usuario == QLatin1String("root");
    if (Sesion().nivelUsuario < 3 && !root) {
        GeneralPRG::AvisarSinPrivilegios();
        return;
    }
    if (Index == 0 && !root) {
        GeneralPRG::AvisarSinPrivilegios();
        return;
    }
    // Settled before connecting, so that the create call further down has a registered class to
    // build.
    if (Index == 0 && !ClassFactory::isRegistered(QStringLiteral("frmSoporte"))) {
        shell::AbrirVentana(QStringLiteral("frmSoporte"));
        return;
    }
    const auto& v = shell::VersionApp();
    QString tabla, llave;
    switch (Index) {
    case 0: break;
    case 1: tabla = v.TablaForms, llave = QStringLiteral("CodForm"); break;
    case 2: tabla = v.TablaVistas, llave = QStringLiteral("ID"); break;
    case 3: tabla = v.TablaReportes, llave = QStringLiteral("ID"); break;
    default: return;
    }
    // The local side with the session's own account; the centre is read with the guest's.
    TsrADO* sesion = Sesion().fmED;
    // A second connection to the session's own server and database, used here to look for the
    // table and create it.
    TsrADO local;
    ado::ConnectionPtr cnL;
    if (!sesion || !local.AbrirCN(cnL, MYSQL50, sesion->DireccionIP(), sesion->BaseDatosActiva(), Sesion().cuentaServidor,
                                  Sesion().claveServidor, EspejoTablas::PuertoSesion())) {
        Ask::msgBox(QStringLiteral("Ocurrio un error inesperado Abriendo la Base de Datos Local para Actualizar"));
        return;
    }
    auto central = std::make_unique<TsrADO>();
    ado::ConnectionPtr cnC;
    GeneralPRG::AvisoEstado(QStringLiteral("Estableciendo conexion..."));
    const bool conectada = central->AbrirCN(cnC, MYSQL50, Servidor, BaseDatos, Usuario, Clave, EspejoTablas::PuertoSesion());
    if (conectada) {
        GeneralPRG::AvisoEstado(QStringLiteral("Conexion establecida..."));
    } else {
        Ask::msgBox(QStringLiteral("No se pudo establecer conexion con ") + shell::AjustesLogin::DeInstalacion().soporte +
                    QStringLiteral(" Asegurese de que tiene acceso a Internet "));
    }
    // The support window opens even without a connection; its ED property is then a null pointer.
    if (Index == 0) {
        std::unique_ptr<QWidget> w = ClassFactory::create<QWidget>(QStringLiteral("frmSoporte"));
        TsrADO* ed = conectada ? central.release() : nullptr;
        // The window becomes the connection's parent, so closing it deletes both.
        if (ed) ed->setParent(w.get());
        // Stored as QObject*, so a reader must take it out as that type and cast it.
        w->setProperty("ED", QVariant::fromValue(static_cast<QObject*>(ed)));
        QWidget* ventana = w.release();
        ventana->setAttribute(Qt::WA_DeleteOnClose);
        if (shell::Principal* p = shell::Principal::Instancia())
            p->MostrarHija(ventana);
        else
            ventana->show();
        return;
    }
    if (!conectada) return;
    if (!local.ExisteTabla(tabla)) {
        ado::RecordsetPtr rs = central->OpenRS(QStringLiteral("SHOW CREATE TABLE ") + ado::sqlIdentifier(tabla));
        if (!rs || rs->RecordCount() < 1) {
            Ask::msgBox(QStringLiteral("Error obteniendo estructura de tabla [") + tabla + QLatin1Char(']'));
            return;
        }
        // SHOW CREATE TABLE returns the table's name in column 0 and the statement in column 1.
        QString texto = rs->Fields().Item(1).Value().toText();
        // The statement comes from another server and would run under the session's account, so it
        // is executed just when the check accepts it as the creation of this table.
        if (!EspejoTablas::EsCreacionDeTabla(texto, tabla) || !local.ExecuteSQL(texto)) {
            Ask::msgBox(QStringLiteral("No se pudo Crear la tabla [") + tabla + QStringLiteral("]\r\n") +
                        QStringLiteral("Asegurese de tener privilegios suficientes para este procedimiento"));
            return;
        }
    }
    ActualizarObj(tabla, *central, llave);
}

// Merges without deleting: with local keys 1 and 2 and central keys 2 and 3, row 3 is inserted,
// row 2 is updated and row 1 stays. ED is the central side.
void RefrescoDefiniciones::ActualizarObj(const QString& Tabla, TsrADO& ED, const QString& CmpLlave) {
    TsrADO* ses = Sesion().fmED;
    if (!ses) return;
    const QString t = ado::sqlIdentifier(Tabla), tmpNombre = Tabla + QStringLiteral("_tmp"),
                  tmp = ado::sqlIdentifier(tmpNombre), llave = ado::sqlIdentifier(CmpLlave);
    ado::RecordsetPtr def = ses->OpenRS(QStringLiteral("SHOW CREATE TABLE ") + t);
    if (!def || def->RecordCount() < 1) {
        Ask::msgBox(QStringLiteral("Error creando tabla temporal"));
        return;
    }
    // A temporary table lasts as long as its connection, so one from an earlier refresh in this
    // session may still be there and would make the creation fail.
    if (!ses->ExecuteSQL(QStringLiteral("DROP TABLE IF EXISTS ") + tmp)) {
        Ask::msgBox(QStringLiteral("Ocurrio un error inesperado"));
        return;
    }
    QString texto = def->Fields().Item(QStringLiteral("Create Table")).Value().toText();
    // Turns the local table's own definition into that of its copy: TABLE `x` becomes TEMPORARY
    // TABLE `x_tmp`. The name is escaped because it goes into a pattern, and case is ignored as
    // the server may report it in another case.
    texto.replace(QRegularExpression(QStringLiteral("TABLE `") + QRegularExpression::escape(Tabla) + QLatin1Char('`'),
                                     QRegularExpression::CaseInsensitiveOption),
                  QStringLiteral("TEMPORARY TABLE ") + tmp);
    texto.remove(QStringLiteral("ÿþ"));
    if (!ses->ExecuteSQL(texto)) {
        Ask::msgBox(QStringLiteral("No se pudo crear tabla temporal [") + tmpNombre + QLatin1Char(']'));
        return;
    }
    ado::RecordsetPtr ori = ED.OpenRS(QStringLiteral("SELECT * FROM ") + t + QStringLiteral("  ORDER BY ") + llave);
    if (!ori) {
        Ask::msgBox(QStringLiteral("No se ha podido conectar a ") + shell::AjustesLogin::DeInstalacion().soporte);
        return;
    }
    QString resumen;
    bool cancelar = false;
    Sincronizar(Tabla, *ori, tmpNombre, 0, resumen, cancelar);
    // Set when the column lists differ or the temporary table cannot be opened; nothing is merged
    // then. Rows that failed to copy do not set it, and the others are still merged.
    if (cancelar) return;
    // SELECT * matches columns by position, which holds because the temporary table was made from
    // this table's definition. MySQL cannot open a temporary table twice in one statement, so tmp
    // is named once here and once in the update below.
    if (!ses->ExecuteSQL(QStringLiteral("INSERT INTO ") + t + QStringLiteral(" SELECT * FROM ") + tmp + QStringLiteral(" WHERE ") +
                         llave + QStringLiteral(" NOT IN (SELECT ") + llave + QStringLiteral(" FROM ") + t + QStringLiteral(" )"))) {
        Ask::msgBox(QStringLiteral("Error inesperado"));
        return;
    }
    // The first four letters choose the columns to overwrite: a name starting with "forms" gives
    // "FORM". With any other prefix the list stays empty, so new rows are added but existing ones
    // are left as they are.
    const QString clase = Tabla.left(4).toUpper();
    QStringList columnas;
    if (clase == QLatin1String("FORM"))
        columnas = {QStringLiteral("Titulo"), QStringLiteral("Fecha"), QStringLiteral("Nota"), QStringLiteral("form")};
    else if (clase == QLatin1String("RPTS"))
        columnas = {QStringLiteral("NombreBase"), QStringLiteral("Titulo"), QStringLiteral("Fecha"), QStringLiteral("rpt")};
    else if (clase == QLatin1String("VIST"))
        columnas = {QStringLiteral("Fecha"), QStringLiteral("Nota"), QStringLiteral("vista")};
    bool ok = true;
    if (!columnas.isEmpty()) {
        QStringList sets;
        for (const QString& c : columnas) sets << QStringLiteral("d.") + ado::sqlIdentifier(c) + QStringLiteral(" = o.") + ado::sqlIdentifier(c);
        // Rows just inserted match as well and simply receive the same values again.
        ok = ses->ExecuteSQL(QStringLiteral("UPDATE ") + t + QStringLiteral(" d, ") + tmp + QStringLiteral(" o SET ") +
                             sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE d.") + llave + QStringLiteral(" = o.") + llave);
    }
    if (!ok) {
        Ask::msgBox(QStringLiteral("Error ineperado"));
        return;
    }
    Ask::msgBox(Fallidas > 0 ? QStringLiteral("Proceso terminado") + QStringLiteral("\r\nNo se pudieron copiar ") +
                                   QString::number(Fallidas) + QStringLiteral(" registros")
                             : QStringLiteral("Proceso terminado"));
}

// Fills the temporary table row by row after checking that both column lists agree. Cancel is set
// to true on failure but never reset, so the caller must pass it in as false. idLlave is the
// position of the column shown in the status text.
void RefrescoDefiniciones::Sincronizar(const QString& NombreTabla, ado::Recordset& RsOri, const QString& TablaTmp,
                                       int idLlave, QString& Resumen, bool& Cancel) {
    TsrADO* ses = Sesion().fmED;
    Resumen.clear();
    Fallidas = 0;
    GeneralPRG::AvisoEstado(QStringLiteral("Actualizando ") + NombreTabla);
    // LIMIT 0 brings no rows, just the columns to compare and their types.
    ado::RecordsetPtr des = ses->OpenRS(QStringLiteral("SELECT * FROM ") + ado::sqlIdentifier(TablaTmp) + QStringLiteral(" LIMIT 0"));
    if (!des) {
        Ask::msgBox(QStringLiteral("Ocurrio un error inesperado Abriendo tabla temporal"));
        Cancel = true;
        return;
    }
    const ado::Fields co = RsOri.Fields(), cd = des->Fields();
    // A restructured table is set aside under a dated name, never dropped.
    auto apartar = [&] {
        const QString respaldo = NombreTabla + QStringLiteral("_") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"));
        if (ses->ExecuteSQL(QStringLiteral("RENAME TABLE ") + ado::sqlIdentifier(NombreTabla) + QStringLiteral(" TO ") +
                            ado::sqlIdentifier(respaldo)))
            Ask::msgBox(QStringLiteral("Intente de nuevo"));
        else
            Ask::msgBox(QStringLiteral("No se pudo Eliminar la Tabla [") + NombreTabla + QStringLiteral(" ] Local"));
    };
    // Names are compared by position, ignoring case, up to the end of the shorter list. ID, Fecha,
    // Nota against ID, Nota stops at the second column; against ID, Fecha it passes and the count
    // check below catches 3 against 2.
    for (int i = 0; i < co.Count() && i < cd.Count(); ++i) {
        if (co.Item(i).Name().toUpper() != cd.Item(i).Name().toUpper()) {
            if (Ask::msgBox(QStringLiteral("<< ") + NombreTabla + QStringLiteral(" >> Los Campos Origen y Destino no concuerdan ") +
                                co.Item(i).Name() + QStringLiteral(" Vs ") + cd.Item(i).Name() +
                                QStringLiteral("\r\n¿Desea Actualizar Reestructurar esta tabla?"),
                            vbYesNo, QStringLiteral("Advertencia")) == vbYes)
                apartar();
            Cancel = true;
            return;
        }
    }
    if (co.Count() != cd.Count()) {
        if (Ask::msgBox(QStringLiteral("Las tabla << ") + NombreTabla +
                            QStringLiteral(" >> En Orogen y Destino no concuerda en el Numero de Campos\r\nRepita el proceso"),
                        vbYesNo, QStringLiteral("Advertencia")) == vbYes)
            apartar();
        Cancel = true;
        return;
    }
    // An empty source is no error: Cancel stays false and the merge runs with nothing to add.
    if (RsOri.RecordCount() < 1) return;
    for (RsOri.MoveFirst(); !RsOri.isEOF(); RsOri.MoveNext()) {
        // Lets the status text repaint during a long copy; other event handlers can therefore run
        // between two rows.
        QCoreApplication::processEvents();
        GeneralPRG::AvisoEstado(QStringLiteral("INSERTADO ") + NombreTabla + QStringLiteral(" - Registro: ") +
                                QString::number(RsOri.AbsolutePosition()) + QStringLiteral(" << ") +
                                RsOri.Fields().Item(idLlave).Value().toText() + QStringLiteral(" >>"));
        QStringList cols, vals;
        for (int i = 0; i < co.Count(); ++i) {
            const Variant v = RsOri.Fields().Item(i).Value();
            // A null is left out, so the column takes its default. A row of nothing but nulls
            // gives () VALUES (), which MySQL accepts.
            if (v.isNull()) continue;
            cols << ado::sqlIdentifier(cd.Item(i).Name());
            // The literal is formed for the destination column's type, not the source's.
            vals << SentenciasSincro::ValorSQL(v, SentenciasSincro::ClaseDe(cd.Item(i).Type()));
        }
        // A row that fails is counted and the copy goes on; ActualizarObj reports the number at
        // the end.
        if (!ses->ExecuteSQL(QStringLiteral("INSERT INTO ") + ado::sqlIdentifier(TablaTmp) + QStringLiteral(" (") +
                             cols.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") + vals.join(QStringLiteral(", ")) +
                             QLatin1Char(')')))
            ++Fallidas;
    }
}

// Ties the entries mnuAct(0) to mnuAct(3) to their handlers. Each click builds its own object
// through DeSesion, so no count of failed rows carries over, and i is copied because the loop ends
// long before a click.
void InstalarRefrescoDefiniciones() {
    for (int i = 0; i < 4; ++i)
        shell::Principal::InstalarManejadorMenu(QStringLiteral("mnuAct(%1)").arg(i),
                                                [i] { RefrescoDefiniciones::DeSesion().mnuAct_Click(i); });
}

}  // namespace telvar::sync
