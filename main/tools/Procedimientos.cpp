/*
 * Runs maintenance jobs that the user starts by typing a code. MnuProcedimientos_Click checks the
 * user's level and reads the code, and Ejecutar maps it to one method, returning false for an
 * unknown code. The jobs share the connection ed_ and report mostly through Cerrar. The stock keys
 * and the container entries are written inside a transaction and rolled back on failure, while the
 * trigger and product code jobs report a failed item and go on with the next. The two account jobs
 * also open an administrator connection.
 */
#include "Procedimientos.h"

#include <QDir>
#include <QFileInfo>

#include "AnfitrionHerramienta.h"
#include "Ask.h"
#include "ConexionAdministrador.h"
#include "CuentaUsuario.h"
#include "CuentasServidor.h"
#include "DlgPersonal.h"
#include "GeneralPRG.h"
#include "GeneralPRGDatos.h"
#include "InicioSesion.h"
#include "mFotos.h"
#include "ProgramFolder.h"
#include "Scripts.h"
#include "SesionPrg.h"
#include "SqlHerramientas.h"
#include "SqlLexer.h"
#include "TsrADO.h"
#include "TsrSistemaArchivos.h"
#include "TsrUpdateBD.h"

namespace telvar::tools {

namespace {

const QString kTerminado = QStringLiteral("Proceso terminado");

schema::TsrUpdateBD::Sesion DatosActualizacion() {
    const SesionPrg& s = Sesion();
    schema::TsrUpdateBD::Sesion d;
    d.usuario = s.usuario;
    d.nivel = s.nivelUsuario;
    d.tipoEmpresa = s.numTipoEmpresa;
    d.soporte = shell::AjustesLogin::DeInstalacion().soporte;
    d.depuracion = s.modoDepuracion;
    d.carpetaPrograma = ProgramFolder::path();
    d.anioFiscal = s.anioFiscal;
    d.fechaProg = s.fechaProg;
    // A single step run again by hand never ends the program.
    d.terminarPrograma = [] {};
    return d;
}

// The vouchers' photo copies go under the program folder: never a fixed drive.
QString CarpetaFotosNuevas() { return QDir(ProgramFolder::path()).filePath(QStringLiteral("FOTOSTMP")); }

}  // namespace

void Procedimientos::Cerrar(const QString& mensaje) { Ask::msgBox(mensaje, vbOKOnly, GeneralPRG::TituloPrograma()); }

void Procedimientos::MnuProcedimientos_Click() {
    if (Sesion().nivelUsuario < 5) {
        GeneralPRG::AvisarSinPrivilegios();
        return;
    }
    // The upper case lets act3501 match ACT3501, since Ejecutar compares the code as it is given.
    const QString codigo =
        Ask::inputBox(QStringLiteral("Digite el Codigo del procedimiento"), QStringLiteral("Procedimientos Especiales")).toUpper();
    if (!Ejecutar(codigo))
        Cerrar(QStringLiteral("El Procedimiento << ") + codigo + QString::fromUtf8(" >> No está definido"));
}

// The result tells whether the code is known, not whether the job worked: it is true even when the
// job fails. TMP_002! is accepted and does nothing.
bool Procedimientos::Ejecutar(const QString& codigo) {
    // The ACT codes share one branch that turns their last four characters into the step number:
    // ACT3504 calls PasoActualizacion(3504). A new step needs both an entry in this list and a
    // case in that switch, or it would be accepted and do nothing.
    static const QStringList pasos = QStringLiteral("ACT3501 ACT3502 ACT3503 ACT3504 ACT3505 ACT3506 ACT3507 ACT3508").split(u' ');
    if (pasos.contains(codigo))
        PasoActualizacion(codigo.right(4).toInt());
    else if (codigo == QLatin1String("SCRPIT35401"))
        SeccionActualizacion(QStringLiteral("Script01"));
    else if (codigo == QLatin1String("SCRIPT35402"))
        SeccionActualizacion(QStringLiteral("Script02"));
    else if (codigo == QLatin1String("TMP_002!"))
        return true;
    else if (codigo == QLatin1String("06_001"))
        ScriptContabilidad();
    else if (codigo == QLatin1String("12_015"))
        JuegoCaracteres();
    else if (codigo == QLatin1String("12_020"))
        Triggers();
    else if (codigo == QLatin1String("01_015"))
        LlavesExistencias();
    else if (codigo == QLatin1String("ACTFOTOS"))
        FotosCodigos();
    else if (codigo == QLatin1String("TMP_001!"))
        FacturacionContenedores();
    else if (codigo == QLatin1String("01_005"))
        CodigosProductosExcel();
    else if (codigo == QLatin1String("12_001"))
        CuentasCompartidas();
    else if (codigo == QLatin1String("12_010"))
        CuentasUsuarios();
    else
        return false;
    return true;
}

// Runs one schema step by itself; only a true result brings up the closing message here.
void Procedimientos::PasoActualizacion(int paso) {
    schema::TsrUpdateBD upd(&ed_, DatosActualizacion());
    bool ok = false;
    switch (paso) {
    case 3501: ok = upd.Actualizacion3501(); break;
    case 3502: ok = upd.Actualizacion3502(); break;
    case 3503: ok = upd.Actualizacion3503(); break;
    case 3504: ok = upd.Actualizacion3504(); break;
    case 3505: ok = upd.Actualizacion3505(); break;
    case 3506: ok = upd.Actualizacion3506(); break;
    case 3507: ok = upd.Actualizacion3507(); break;
    case 3508: ok = upd.Actualizacion3508(); break;
    default: break;
    }
    if (ok) Cerrar(kTerminado);
}

void Procedimientos::SeccionActualizacion(const QString& seccion) {
    schema::TsrUpdateBD upd(&ed_, DatosActualizacion());
    const bool ok = upd.ScriptACT(seccion, QStringLiteral("ConfigApp"), QStringLiteral("ACTVERSION35"), QString()).toBool();
    Cerrar(ok ? kTerminado : QString::fromUtf8("Ocurrió un error ejecutando el Script"));
}

// Looks up the accounting script, generates its SQL and runs it only after a yes. In debug mode
// the SQL is shown before the question, so it can be read before confirming.
void Procedimientos::ScriptContabilidad() {
    auto& scripts = scripts::Scripts::Global();
    auto scr = scripts.IdScr(QStringLiteral("06ActualizacionContabilidad32"), QStringLiteral("RES"));
    if (!scr || !scripts.GenerarSQL(*scr)) return;
    if (Sesion().modoDepuracion) DlgPersonal::MostrarTexto(scr->StrSQL);
    if (Ask::msgBox(QStringLiteral("Esta seguro que desea ejecutar el Script << ") + scr->ID() + QStringLiteral(" >>"), vbYesNo,
                    QStringLiteral("Advertencia")) != vbYes)
        return;
    // The script runs from a copy, so the script object keeps its own text. ok starts as false and
    // decides the closing message. Whether the script runs as one transaction, and whether step by
    // step, comes from its own settings.
    QString texto = scr->StrSQL;
    bool ok = false;
    ed_.ExecuteScript(QString(), texto, ok, scr->ModoExecute.toUpper() == QLatin1String("TRANSACCION"), QString(),
                      scr->pasoApaso, false, nullptr, QString());
    if (!ok) {
        Cerrar(QStringLiteral("No se Ejecuto el Script") + kCrLf + kCrLf + ed_.LastErrorDesc());
        return;
    }
    Cerrar(kTerminado);
}

// Changes only the default of the active database, which tables created later take; existing
// tables keep their character set.
void Procedimientos::JuegoCaracteres() {
    if (!ed_.ExecuteSQL(QStringLiteral("ALTER DATABASE ") + ado::sqlIdentifier(ed_.BaseDatosActiva()) +
                        QStringLiteral(" DEFAULT CHARACTER SET latin1 COLLATE latin1_swedish_ci;"))) {
        Cerrar(QStringLiteral("El proceso falló, Consulte a Soporte Tecnico"));
        return;
    }
    // Success is reported only once the connection has been opened again after the change.
    Cerrar(ed_.ReAbrirCN() ? kTerminado : QString::fromUtf8("No se pudo volvera a establecer la conexión"));
}

// Gives the triggers lower-case names and code. MySQL has no statement to rename a trigger, so
// each one is dropped and created again, and the pieces read from SHOW TRIGGERS serve to rebuild
// the old one if the new one is refused.
void Procedimientos::Triggers() {
    auto rs = ed_.ExecuteRS(QStringLiteral("SHOW TRIGGERS;"));
    if (!rs) {
        Cerrar(QStringLiteral("Ocurrio un error Buscndo TRIGERS"));
        return;
    }
    if (rs->RecordCount() <= 0) return;
    QStringList fallidos;
    for (rs->MoveFirst(); !rs->isEOF(); rs->MoveNext()) {
        const QString original = (*rs)[QStringLiteral("Trigger")].Value().toText();
        const QString nombre = original.toLower();
        // This is the part between name and body, such as BEFORE INSERT ON the table and FOR EACH
        // ROW. The new definition uses it in lower case, the restored one as it stands.
        const QString cola = QStringLiteral(" ") + (*rs)[QStringLiteral("Timing")].Value().toText() + u' ' +
                             (*rs)[QStringLiteral("Event")].Value().toText() + QStringLiteral(" ON ") +
                             ado::sqlIdentifier((*rs)[QStringLiteral("Table")].Value().toText()) + QStringLiteral(" \r\nFOR EACH ROW ");
        const QString cuerpo = (*rs)[QStringLiteral("Statement")].Value().toText();
        // Names and keywords in lower case; the body's literals keep their letters.
        const QString nuevo =
            QStringLiteral("CREATE TRIGGER ") + ado::sqlIdentifier(nombre) + ado::sqlLowerCode(cola) + ado::sqlLowerCode(cuerpo);
        // The drop comes first because a trigger whose name is already in lower case would collide
        // with itself. When the drop fails the old trigger is still in place, so nothing has to be
        // restored.
        if (!ed_.ExecuteSQL(QStringLiteral("DROP TRIGGER IF EXISTS ") + ado::sqlIdentifier(original) + u';')) {
            fallidos << original + QStringLiteral(" (no se pudo eliminar)");
            continue;
        }
        if (ed_.ExecuteSQL(nuevo)) continue;
        // A definition the server refuses in its new form goes back as it was.
        const QString antes = QStringLiteral("CREATE TRIGGER ") + ado::sqlIdentifier(original) + cola + cuerpo;
        // Both outcomes go on the list, so the final message tells triggers still working under
        // their old definition from those now gone.
        fallidos << original + (ed_.ExecuteSQL(antes) ? QStringLiteral(" (se conservó como estaba)")
                                                      : QStringLiteral(" (NO SE PUDO RESTAURAR: ") + ed_.LastErrorDesc() + u')');
    }
    if (!fallidos.isEmpty())
        Cerrar(QStringLiteral("No se pudieron re-crear los siguientes TRIGGERS:") + kCrLf + fallidos.join(kCrLf));
}

// Rebuilds the stock key as Puesto-Mes-CodProducto: place 01, month 05 and product 100001 give
// 01-05-100001. Both statements run in one transaction, because a stop between them would leave
// keys ending in -X.
void Procedimientos::LlavesExistencias() {
    if (!ed_.BEGIN()) return;
    // A closed month's stock rows keep their keys (the server refuses any change of them): the
    // other months' are rebuilt.
    const QString abiertos = QStringLiteral(" WHERE NOT EXISTS (SELECT 1 FROM meses m WHERE m.IdMes = existencias.Mes AND "
                                            "(m.Estado IS NULL OR m.Estado <> 'A'));");
    // The first pass marks the old keys with -X, so that a new key cannot meet an old one not yet
    // rewritten; the second builds the final value from the columns alone. The shared condition
    // spares only months whose Estado is set and differs from 'A': a month with a null Estado, or
    // without a row in meses, is rebuilt too.
    const QString sentencias[] = {QStringLiteral("UPDATE existencias SET Llave = CONCAT(Llave, '-X' )") + abiertos,
                                  QStringLiteral("UPDATE existencias SET Llave = CONCAT(Puesto, '-', Mes, '-', CodProducto)") + abiertos};
    for (int i = 0; i < 2; ++i) {
        if (!ed_.ExecuteSQL(sentencias[i])) {
            ed_.ROLLBACK();
            Cerrar(QString::fromUtf8("Ocurrió un error en la Sentencia # ") + QString::number(i + 1));
            return;
        }
    }
    if (!ed_.COMMIT()) {
        ed_.ROLLBACK();
        Cerrar(QString::fromUtf8("Ocurrió un error en la Sentencia # 2"));
        return;
    }
    Cerrar(QString());
}

// Copies the photos of products whose code has changed under their new code; the originals stay
// where they are. Products with a null CodigoOLD are left out, because the SQL comparison is not
// true for them.
void Procedimientos::FotosCodigos() {
    auto rs = ed_.OpenRS(QStringLiteral("SELECT * FROM productos WHERE IdProd <> CodigoOLD"));
    if (!rs || rs->RecordCount() <= 0) {
        Ask::msgBox(QStringLiteral("No ha cambiado ningun codigo"));
        return;
    }
    const QString destino = CarpetaFotosNuevas();
    if (!TsrSistemaArchivos::ExisteRuta(destino) && !TsrSistemaArchivos::CrearRuta(destino)) return;
    QString fotos = Sesion().rutaFotos;
    if (fotos.isEmpty()) fotos = QDir(ProgramFolder::path()).filePath(QStringLiteral("Imagenes"));
    for (rs->MoveFirst(); !rs->isEOF(); rs->MoveNext()) {
        const QString viejo = (*rs)[QStringLiteral("CodigoOLD")].Value().toText();
        const QString nuevo = (*rs)[QStringLiteral("IdProd")].Value().toText();
        // A code that names a path would reach outside both folders.
        if (viejo.isEmpty() || nuevo.isEmpty() || !mFotos::CodigoSeguro(viejo) || !mFotos::CodigoSeguro(nuevo)) continue;
        // Only the product's own photos, by the names the windows read them by: the old code is
        // a name, never a pattern.
        for (int n = 1; n <= 4; ++n) {
            // Up to four numbered photos are tried for each product, and a number without a file
            // is passed over, so gaps do not matter.
            const QFileInfo foto(mFotos::RutaFoto(viejo, n, fotos));
            if (!foto.isFile()) continue;
            // Only the leading code is replaced: with old code 100200 the first six characters go,
            // and whatever follows them is put after the new code. Trimming keeps stray blanks
            // from shifting the cut.
            const QString nombre = nuevo.trimmed() + foto.fileName().mid(viejo.trimmed().size());
            TsrSistemaArchivos::CopiarArchivo(foto.filePath(), QDir(destino).filePath(nombre), 1);
        }
    }
}

// Posts three entries per container row: the value received and, against it, the VAT and the sale.
// The rows share one transaction, so a failed entry leaves none of them posted.
void Procedimientos::FacturacionContenedores() {
    if (!ed_.ExisteTabla(QStringLiteral("itemsfact"))) return;
    auto rs = ed_.OpenRS(QStringLiteral("SELECT * FROM items_fact_excel"));
    if (!rs) {
        Cerrar(QStringLiteral("Ocurrio un error abriendo la tabla [items_fact_excel]"));
        return;
    }
    if (rs->RecordCount() <= 0) return;
    // Each row is split into its VAT and its sale by the VAT account's rate, so that it balances.
    const QString cuentaIva = QStringLiteral("24080501");
    GeneralPRG::DatosCta iva;
    // The rate is read once, before the transaction, and has to be above zero; otherwise the whole
    // value would be posted as sale.
    if (!GeneralPRG::DatosCuenta(cuentaIva, iva, &ed_) || iva.porcentaje <= 0) {
        Cerrar(QStringLiteral("La cuenta ") + cuentaIva +
               QStringLiteral(" no tiene un porcentaje de IVA; no se registró ningún asiento"));
        return;
    }
    if (!ed_.BEGIN()) return;
    const Currency uno = Currency::fromInt(1);
    for (rs->MoveFirst(); !rs->isEOF(); rs->MoveNext()) {
        const Currency valor = (*rs)[QStringLiteral("Valor")].Value().cCur();
        if (valor <= Currency()) continue;
        // The value includes the VAT, so the tax is valor * rate / (100 + rate): at 19 percent,
        // 119000 holds 19000 of tax and 100000 of sale.
        const Currency impuesto = Currency::fromDouble(valor.toDouble() * iva.porcentaje / (100.0 + iva.porcentaje)).round(2);
        // The sale is what remains after the rounded tax, so the two add up to valor exactly: 100
        // at 19 percent gives 15.97 and 84.03. Rounding each by itself could break that balance.
        const Currency venta = valor - impuesto;
        const QString comp = (*rs)[QStringLiteral("CodTransaccion")].Value().toText();
        const QString conte = (*rs)[QStringLiteral("Conte")].Value().toText();
        const QString tercero = (*rs)[QStringLiteral("Tercero")].Value().toText();
        // The chain stops at the first entry that fails, and the rollback below then undoes the
        // entries of earlier rows too.
        const bool ok =
            GeneralPRG::InsertarAsiento(comp, QStringLiteral("11050501"), QStringLiteral("Recaudo contenedor ") + conte, tercero,
                                        valor, Currency(), &ed_, uno, false, conte) &&
            GeneralPRG::InsertarAsiento(comp, cuentaIva, QStringLiteral("Iva generado contenedor ") + conte, tercero, Currency(),
                                        impuesto, &ed_, uno, false, conte) &&
            GeneralPRG::InsertarAsiento(comp, QStringLiteral("413548"), QStringLiteral("Venta de Mcia contenedor ") + conte,
                                        tercero, Currency(), venta, &ed_, uno, false, conte);
        if (!ok) {
            ed_.ROLLBACK();
            return;
        }
    }
    if (!ed_.COMMIT()) {
        ed_.ROLLBACK();
        Cerrar(QStringLiteral("No se pudieron guardar los asientos de los contenedores"));
    }
}

// Gives product codes to the rows of productosexcel that have none, category by category. A code
// joins two characters of the category and a four-digit counter that starts at 1 in each category:
// category 7 and its twelfth article make 070012.
void Procedimientos::CodigosProductosExcel() {
    auto cats = ed_.OpenRS(QStringLiteral("SELECT * FROM categorias ORDER By IdCategoria;"));
    if (!cats) {
        Cerrar(QStringLiteral("No se pudo acceder a la tabal Categorias"));
        return;
    }
    if (cats->RecordCount() <= 0) return;
    constexpr int kMaximo = 9999;  // four digits per category
    for (cats->MoveFirst(); !cats->isEOF(); cats->MoveNext()) {
        const QString categoria = (*cats)[QStringLiteral("Descripcion")].Value().toText();
        const QString prefijo = (QStringLiteral("00") + (*cats)[QStringLiteral("IdCategoria")].Value().toText()).right(2);
        // This tail of the UPDATE repeats the category and no-code conditions of the query below,
        // so a row that already has a code keeps it.
        const QString deEsta = QStringLiteral(" AND Prefijo = ") + LiteralSql(categoria) +
                               QStringLiteral(" AND (IdProd IS NULL OR IdProd = '')");
        // Rows with the same description and reference form one group and so share one code.
        auto rs = ed_.OpenRS(QStringLiteral("SELECT MIN(p.Codigo) AS Codigo, MIN(p.Prefijo) AS Prefijo, p.Descripcion, "
                                            "p.Referencia, COUNT(*) AS Items FROM productosexcel p JOIN categorias c "
                                            "ON p.Prefijo = c.Descripcion WHERE p.Prefijo = ") +
                             LiteralSql(categoria) +
                             QStringLiteral(" AND (p.IdProd IS NULL OR p.IdProd = '') GROUP BY p.Descripcion, p.Referencia "
                                            "ORDER BY p.Descripcion, MIN(p.Prefijo)"));
        if (!rs) {
            Cerrar(QStringLiteral("Ocurrio un Error consultando la tabla [Productosexcel]"));
            return;
        }
        if (rs->RecordCount() <= 0) {
            Ask::msgBox(QStringLiteral("No hay articulos de la Categiria << ") + categoria + QStringLiteral(" >>"));
            continue;
        }
        int contador = 0;
        for (rs->MoveFirst(); !rs->isEOF(); rs->MoveNext()) {
            const QString descripcion = (*rs)[QStringLiteral("Descripcion")].Value().toText();
            const QString referencia = (*rs)[QStringLiteral("Referencia")].Value().toText();
            // A fifth digit would make the code longer than six characters, so this category stops
            // here and the next one goes on.
            if (contador >= kMaximo) {
                Ask::msgBox(QStringLiteral("La Categoria << ") + categoria +
                            QStringLiteral(" >> ya tiene 9999 codigos; los articulos restantes quedan sin codigo"));
                break;
            }
            // The counter moves before the update, so an article whose update fails still uses up
            // its number.
            ++contador;
            const QString codigo = prefijo + QStringLiteral("%1").arg(contador, 4, 10, QLatin1Char('0'));
            // Only the category's own rows without a code take the new one.
            if (!ed_.ExecuteSQL(QStringLiteral("UPDATE productosexcel SET IdProd = ") + LiteralSql(codigo) +
                                QStringLiteral(" WHERE Descripcion = ") + LiteralSql(descripcion) +
                                QStringLiteral(" AND Referencia = ") + LiteralSql(referencia) + deEsta))
                Ask::msgBox(QStringLiteral("Ocurrio un error Actualizando el Articulo ") + descripcion + QStringLiteral(" Ref: ") +
                            referencia);
        }
    }
}

void Procedimientos::CuentasCompartidas() {
    // The shared accounts get their rights on the program database again through the account
    // layer: nothing server-wide, and the guest keeps only what it needs to sign in.
    security::ConexionAdministrador conexion;
    const QString bd = ed_.BaseDatosActiva();
    dbaccess::TsrADO* adm = conexion.Abrir(true, ed_.DireccionIP(), bd);
    if (!adm) return;
    const shell::AjustesLogin a = shell::AjustesLogin::DeInstalacion();
    // Admin is not tried when Invitado fails, and one message covers both accounts.
    const bool ok = shell::CuentasServidor::ExisteCtaMySQL(*adm, QStringLiteral("Invitado"), a.claveInvitado, bd, a.soporte) &&
                    shell::CuentasServidor::ExisteCtaMySQL(*adm, QStringLiteral("Admin"), a.claveAdmin, bd, a.soporte);
    Cerrar(ok ? QStringLiteral("Proceso terminado exitosamente") + kCrLf +
                    QStringLiteral("Estos cambios seran efectivos en el proximo inicio de Sesion ")
              : QString::fromUtf8("OCurrión un Error Actualizando Priviegios") + kCrLf +
                    QStringLiteral("Debera hacer estos Ajustes con el Administrator"));
}

// Passes each user in usuarios, with the stored level, to CuentaUsuario::Actualizar. The list is
// read through ed_ first, so an empty one ends the job before the administrator connection is
// opened.
void Procedimientos::CuentasUsuarios() {
    auto rs = ed_.OpenRS(QStringLiteral("SELECT * FROM usuarios WHERE IdUsuario NOT IN ('root', 'Invitado')"));
    if (!rs || rs->RecordCount() <= 0) return;
    security::ConexionAdministrador conexion;
    const QString bd = ed_.BaseDatosActiva();
    dbaccess::TsrADO* adm = conexion.Abrir(true, ed_.DireccionIP(), bd);
    if (!adm) return;
    for (rs->MoveFirst(); !rs->isEOF(); rs->MoveNext()) {
        const QString usuario = (*rs)[QStringLiteral("IdUsuario")].Value().toText();
        // The query already leaves root out, but whether it also matches ROOT depends on the
        // collation; this test excludes the name in any letter case.
        if (usuario.toLower() == QLatin1String("root")) continue;
        // Passwords stay as they are; a missing own account is made with the stored digest.
        security::CuentaUsuario::Actualizar(*adm, usuario, (*rs)[QStringLiteral("Nivel")].Value().cLng(), false, bd);
    }
}

}  // namespace telvar::tools
