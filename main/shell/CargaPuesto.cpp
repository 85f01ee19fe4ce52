// The active workstation: its branch, company, cost centre, logos and cash register.
#include "CargaSesion.h"

#include "Ask.h"
#include "GeneralPRG.h"
#include "SesionPrg.h"
#include "TsrADO.h"
#include "TsrAdoBL.h"
#include "TsrFechaSesion.h"
#include "UnansweredQuestion.h"
#include "VbError.h"
#include "cAplicacion.h"

namespace telvar::shell {

using dbaccess::TsrADO;

namespace {

void mensaje(const QString& texto) { Ask::msgBox(texto, vbOKOnly, GeneralPRG::TituloPrograma()); }
void estado(const QString& texto) { GeneralPRG::MensajeEstado(texto, 1); }
Variant valorCampo(ado::Recordset& rs, const QString& campo) { return rs.Fields().Item(campo).Value(); }
QString texto(const Variant& v) { return v.isNull() ? QString() : v.toText(); }

// Text values are turned back into bytes, one per character, before decoding. When the bytes are
// no readable image, leido is false and the image is null.
QImage imagen(const Variant& v, bool& leido) {
    QImage img;
    leido = v.type() == VarType::ByteArray ? img.loadFromData(v.bytesValue()) : img.loadFromData(v.toText().toLatin1());
    return img;
}

ado::RecordsetPtr filaEmpresa(const QString& codigo) {
    return SesionED().OpenRS(QStringLiteral("SELECT * FROM empresas WHERE Empresa = ") + TsrADO::Literal(codigo) +
                             QStringLiteral(";"));
}

// Steps 14 to 16: the program parameters and the active company's position.
void publicar() {
    // Reads the session as it stands, so puesto, sucursal and empresa have to be set before the
    // call. On the early failure paths of cargar it publishes what the session held before.
    SesionPrg& s = Sesion();
    appdef::cAplicacion& app = AplicacionSesion();
    app.setParametroPrg(QStringLiteral("Puesto"), Variant(uint8_t(s.puesto)));
    app.setParametroPrg(QStringLiteral("SUCURSAL"), Variant(uint8_t(s.sucursal)));
    app.setParametroPrg(QStringLiteral("NombrePuesto"), s.nombrePuesto);
    // Stays 0, the first position, when the company's code is not in the list.
    s.empresaActiva = 0;
    for (int i = 0; i < s.empresas.size(); ++i) {
        if (s.empresas[i] == s.empresa) {
            s.empresaActiva = i;
            break;
        }
    }
}

// Loads workstation, company, branch and cost centre in that order, filling the session as it
// goes. IdPuesto is changed when that workstation does not exist. A false result may leave the
// session partly filled, and the early exits in the month checks skip publicar.
bool cargar(int& IdPuesto) {
    SesionPrg& s = Sesion();
    TsrADO& ed = SesionED();
    auto rs = ed.OpenRS(QStringLiteral("SELECT * FROM puestos p WHERE p.IdPuesto = %1;").arg(IdPuesto));
    if (!rs) {
        mensaje(QStringLiteral("Ocurrió un error inesperado cargando la tabla [puestos]"));
        return false;
    }
    if (rs->RecordCount() == 0) {
        // Without an ORDER BY the server decides which row comes first; an empty puestos table
        // ends the load without a message.
        auto primero = ed.OpenRS(QStringLiteral("SELECT * FROM puestos p LIMIT 1;"));
        if (!primero || primero->RecordCount() == 0) return false;
        IdPuesto = valorCampo(*primero, QStringLiteral("IdPuesto")).cLng();
        mensaje(QStringLiteral("EL usuario no tiene un puesto válido se asumirá %1").arg(IdPuesto));
    }

    // The left joins keep the workstation's row even when its branch, company or cost centre is
    // missing. Empresa and IdSucursal then come back null and are handled below, while a missing
    // cost centre already reads as 0.
    const QString sql =
        QStringLiteral("SELECT p.IdPuesto, p.Nombre NombrePuesto, s.IdSucursal, s.Nombre NombreSucursal, s.Empresa, e.NombreEmpresa, \r\n"
                       "       IF(ISNULL(c.IdCenCos), 0, c.IdCenCos)IdCenCos, IF(isnull(c.Nombre), 'INDEFINIDO', c.Nombre) NombreCenCos, \r\n"
                       "       IF(ISNULL(s.prefijo), '', s.Prefijo)Prefijo, IF(ISNULL(s.Formato), '', s.Formato)Formato \r\n"
                       "FROM ((puestos p LEFT JOIN sucursales s ON p.Sucursal = s.IdSucursal) \r\n"
                       "LEFT JOIN empresas e ON s.Empresa = e.Empresa) \r\n"
                       "LEFT JOIN centroscostos c ON p.CentroCostos = c.IdCenCos \r\n"
                       "WHERE IdPuesto = %1;")
            .arg(IdPuesto);
    auto rsP = ed.OpenRS(sql);
    if (!rsP) {
        mensaje(QStringLiteral("Ocurrio un error inesperado obteniendo informacion de Puestos, Centros de Costo y Sucursales"));
        s.nombreEmpresa = ed.ObtenerDato(QStringLiteral("empresas"), QStringLiteral("Empresa"), QStringLiteral("01"),
                                         QStringLiteral("NombreEmpresa"), QStringLiteral("'"), QStringLiteral("Indefinda"));
        publicar();
        return false;
    }
    if (rsP->RecordCount() == 0) {
        mensaje(QStringLiteral("Es necesario configurar Puestos, Centros de Costos y Sucursales"));
        rsP->Close();
        publicar();
        return false;
    }

    s.puesto = IdPuesto;
    s.nombrePuesto = texto(valorCampo(*rsP, QStringLiteral("NombrePuesto")));
    const Variant empresa = valorCampo(*rsP, QStringLiteral("Empresa"));
    // A workstation without a company does not stop the load: the code is cleared, and branch and
    // cost centre still follow.
    if (empresa.isNull()) {
        s.nombreEmpresa = QStringLiteral("INDEFINIDA");
        s.empresa.clear();
        mensaje(QStringLiteral("Revise Los datos de la Empresa"));
    } else {
        ado::RecordsetPtr rsE;
        // Goes round again only after LogoFact was added, because the recordset already read lacks
        // the new column. It ends when the column is there, the read fails or the ALTER is
        // refused; in the last case rsE is kept and used without LogoFact.
        for (;;) {
            rsE = filaEmpresa(empresa.toText());
            s.rsEmpresas = rsE;
            if (!rsE) {
                mensaje(QStringLiteral("No fué posible cargar parametros de la Empresa Activa"));
                estado(QStringLiteral("No se pudo cambiar el logo"));
                break;
            }
            if (TsrAdoBL::ExisteCampoRS(rsE, QStringLiteral("LogoFact"))) break;
            if (!ed.ExecuteSQL(QStringLiteral("ALTER TABLE `empresas` ADD COLUMN `LogoFact` mediumblob AFTER `Logo`;"))) {
                estado(QStringLiteral("No fué posible crear el campo [LogoFact] en la tabla [empresas]"));
                break;
            }
        }
        if (rsE) {
            // The company code points to no row. The error leaves cargar at once, and CargarPuesto
            // turns it into false, or passes it on in debug mode.
            if (rsE->RecordCount() == 0) throw VbError(3021, QStringLiteral("Either BOF or EOF is True, or the current record has been deleted"));
            s.empresa = texto(valorCampo(*rsE, QStringLiteral("Empresa")));
            s.nombreEmpresa = texto(valorCampo(*rsE, QStringLiteral("NombreEmpresa")));
            s.nombreEstablecimiento = texto(valorCampo(*rsE, QStringLiteral("NombreEstablecimiento")));
            const QString regimen = texto(valorCampo(*rsE, QStringLiteral("REGIMEN")));
            // Case is ignored, so Comun is stored as COMUN; any other value leaves the regime the
            // session had.
            if (regimen.toUpper() == QLatin1String("COMUN") || regimen.toUpper() == QLatin1String("SIMPLIFICADO"))
                s.regimen = regimen.toUpper();
            else
                mensaje(QStringLiteral("Hay un valor errado en campo Regimen [") + regimen + QStringLiteral("] de la Empresa [") +
                        s.nombreEmpresa + QStringLiteral("]"));

            bool conMes = TsrAdoBL::ExisteCampoRS(rsE, QStringLiteral("MesIni"));
            if (!conMes) {
                // Results are not checked here: reading the row again shows whether the column
                // came to be. The variable @MesIni lives in the connection, so the SET and the
                // UPDATE must go through the same one, and the UPDATE fills only companies whose
                // month is empty.
                ed.ExecuteSQL(QStringLiteral("ALTER TABLE `empresas` ADD COLUMN MesIni VarChar(4) DEFAULT '' /*IGNOREERROR*/; "));
                ed.ExecuteSQL(QStringLiteral("SET @MesIni = (SELECT Valor FROM parametros WHERE Variable = 'MesInicial'); "));
                ed.ExecuteSQL(QStringLiteral("UPDATE empresas SET MesIni = @MesIni WHERE MesIni = ''; "));
                estado(QStringLiteral("SE RECOMIENDA REVISAR EL MES DE INICIO PARA TODAS LAS EMPRESAS U OBTENER ACTUALIZACIONES AUTOMATICAS"));
                rsE = filaEmpresa(empresa.toText());
                s.rsEmpresas = rsE;
                if (!rsE || rsE->RecordCount() == 0) return false;
                conMes = TsrAdoBL::ExisteCampoRS(rsE, QStringLiteral("MesIni"));
                // Loading goes on without the company's own month.
                if (!conMes) estado(QStringLiteral("Debe ingresar con la cuenta < root > o < Admin > para Auto Ajustar el Sistema"));
            }
            if (conMes) {
                const QString mesIni = texto(valorCampo(*rsE, QStringLiteral("MesIni")));
                if (mesIni.isEmpty()) {
                    estado(QStringLiteral("No se hadefinido el Mes Inicial para ésta Empresa"));
                    // The general month is read only to decide whether to go on: s.mesInicial
                    // keeps the value it had, and with neither month set the load stops.
                    const QString general = ed.ObtenerDato(QStringLiteral("parametros"), QStringLiteral("Variable"),
                                                           QStringLiteral("MesInicial"), QStringLiteral("Valor"),
                                                           QStringLiteral("'"), QString());
                    if (general.isEmpty()) {
                        mensaje(QStringLiteral("No se hadefinido el Mes Inicial para ésta Empresa"));
                        return false;
                    }
                } else {
                    s.mesInicial = mesIni;
                    if (TsrFechaSesion* fs = FechaSesionActiva()) fs->setMesINI(mesIni);
                }
            }
            const Variant logo = valorCampo(*rsE, QStringLiteral("Logo"));
            // A null logo leaves logoOk and the picture shown as they were. An unreadable one is
            // still passed to the window, with leido false.
            if (!logo.isNull()) {
                bool leido = false;
                const QImage img = imagen(logo, leido);
                s.logoOk = leido;
                if (VentanaSesionInstalada().mostrarLogo) VentanaSesionInstalada().mostrarLogo(img, leido);
            }
            // The column can still be missing if the ALTER above was refused, so its presence is
            // tested before it is read.
            const Variant logoFact = TsrAdoBL::ExisteCampoRS(rsE, QStringLiteral("LogoFact"))
                                         ? valorCampo(*rsE, QStringLiteral("LogoFact"))
                                         : Variant::null();
            if (!logoFact.isNull()) {
                bool leido = false;
                const QImage img = imagen(logoFact, leido);
                s.logoFactOk = leido;
                if (VentanaSesionInstalada().mostrarLogoFact) VentanaSesionInstalada().mostrarLogoFact(img, leido);
            }
        }
    }
    if (VentanaSesionInstalada().mostrarEmpresa) VentanaSesionInstalada().mostrarEmpresa(s.nombreEmpresa);

    const Variant sucursal = valorCampo(*rsP, QStringLiteral("IdSucursal"));
    if (sucursal.isNull()) {
        // Without a branch, number 1 is assumed, and the prefix and format of an earlier
        // workstation are cleared.
        s.sucursal = 1;
        s.prefijoSucursal.clear();
        s.formatoSucursal.clear();
    } else {
        s.sucursal = sucursal.cLng();
        s.prefijoSucursal = texto(valorCampo(*rsP, QStringLiteral("Prefijo")));
        s.formatoSucursal = texto(valorCampo(*rsP, QStringLiteral("Formato")));
    }
    s.centroCostos = valorCampo(*rsP, QStringLiteral("IdCenCos")).cLng();
    rsP->Close();
    s.caja = Caja();
    // Comes last because it copies the values set above.
    publicar();
    return true;
}

} // namespace

bool CargarPuesto(int& IdPuesto) {
    try {
        return cargar(IdPuesto);
    } catch (const UnansweredQuestion&) {
        // Caught ahead of the general handler so that it reaches the caller even outside debug
        // mode.
        throw;
    } catch (const std::exception&) {
        if (Sesion().modoDepuracion) throw;
        return false;
    }
}

} // namespace telvar::shell
