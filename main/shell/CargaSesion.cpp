/*
 * Fills the shared session from the database once a user has signed in. CargarParametros drives
 * the load: it reads the parameter table and creates absent rows, counts the branches, finds the
 * period, then reads the user and the companies and activates the workstation. The order matters,
 * because the period is looked up by the date found among the parameters and the workstation by
 * the number stored with the user. Exceptions end up in CargarParametros, which can repair one
 * missing column and start over. Caja and CargarTDTQ are separate entries that work on session
 * values already in place.
 */
#include "CargaSesion.h"

#include "Ask.h"
#include "GeneralPRG.h"
#include "Principal.h"
#include "SesionPrg.h"
#include "TsrADO.h"
#include "TsrAdoBL.h"
#include "TsrFechaSesion.h"
#include "TsrParametros.h"
#include "UnansweredQuestion.h"
#include "UserSettings.h"
#include "VbConvert.h"
#include "VbDate.h"
#include "VbError.h"
#include "cAplicacion.h"

#include <QCoreApplication>
#include <QSet>

namespace telvar::shell {

using dbaccess::TsrADO;

namespace {

// A function-local static, so the set of callbacks exists from the first use, whoever asks first.
// Its members stay empty until a window installs them, hence the test before each call.
VentanaSesion& ventana() {
    static VentanaSesion v;
    return v;
}

const QString kErrorGeneral =
    QStringLiteral("Hubo un error al cargar parametros generales, Intente de nuevo o consulte a Soporte Tecnico");

void mensaje(const QString& texto) { Ask::msgBox(texto, vbOKOnly, GeneralPRG::TituloPrograma()); }

// Turns a null field into an empty string. Code that must tell null from empty text has to look at
// the Variant itself.
QString texto(const Variant& v) { return v.isNull() ? QString() : v.toText(); }

Variant valorCampo(ado::Recordset& rs, const QString& campo) { return rs.Fields().Item(campo).Value(); }

// The program date from the stored parameter: the system conversion for the usual day-first
// patterns, else the layout "DD/MM/YYYY".
double fechaParametro(const QString& t) {
    // The session's pattern is compared with this list exactly, including upper case. A match
    // decides only who converts the text; the pattern itself is not handed to the conversion.
    static const QStringList sistema = {QStringLiteral("D/M/YY"), QStringLiteral("D/MM/YY"), QStringLiteral("D/MM/YYYY"),
                                        QStringLiteral("DD/MM/YY"), QStringLiteral("DD/MM/YYYY")};
    if (sistema.contains(Sesion().regional.FormatoFecha)) {
        const auto f = VbConvert::parseDate(t);
        // CargarParametros repairs error 3265 only, so an unreadable date ends the load with the
        // general message, or reaches the caller in debug mode.
        if (!f) throw VbError(13, QStringLiteral("Type mismatch"));
        return *f;
    }
    QString copia = t, formato = QStringLiteral("DD/MM/YYYY");
    return GeneralPRG::ConvertirFecha(copia, formato);
}

// The stored picture may arrive as bytes or as text. Text goes through Latin-1, which gives one
// byte for one character, so binary data held in a string keeps its length and values up to 255.
// When decoding fails, leido is false and the returned image is null.
QImage imagen(const Variant& v, bool& leido) {
    QImage img;
    leido = v.type() == VarType::ByteArray ? img.loadFromData(v.bytesValue()) : img.loadFromData(v.toText().toLatin1());
    return img;
}

// A row written by one REPLACE statement; the result of the statement.
bool crear(const QString& variable, int modulo, const QString& valor, bool numerico, const QString& tipo) {
    // REPLACE overwrites a row that has the same unique key instead of failing on it. With
    // numerico set, valor enters the statement unquoted and must therefore be a valid SQL number
    // such as -1; otherwise it is passed through Literal.
    const QString sql = QStringLiteral("REPLACE INTO parametros (Variable, Modulo, Valor, Tipo) VALUES (") +
                        TsrADO::Literal(variable) + QStringLiteral(", ") + QString::number(modulo) + QStringLiteral(", ") +
                        (numerico ? valor : TsrADO::Literal(valor)) + QStringLiteral(" , ") + TsrADO::Literal(tipo) +
                        QStringLiteral(")");
    return SesionED().ExecuteSQL(sql);
}

QString preguntarTipoEmpresa() {
    const int r = Ask::buttons(QStringLiteral("Configurando Parametro General"), QStringLiteral("¿Que tipo de empresa es?"),
                               QStringLiteral("Comercial; Consolidador de Carga; SIA; Multinivel; Cancelar"), 0, 4, 2000);
    // The order must follow the button captions, since the answer is used as an index. Answer 1
    // gives CONSOLIDADORCARGA; answer 4, the place of Cancelar, lies past the end of the list and
    // gives an empty string, as does a negative answer.
    static const QStringList tipos = {QStringLiteral("COMERCIAL"), QStringLiteral("CONSOLIDADORCARGA"), QStringLiteral("SIA"),
                                      QStringLiteral("MULTINIVEL")};
    return r >= 0 && r < tipos.size() ? tipos[r] : QString();
}

// The parameter phase; then the user, the companies and the workstation.
bool cargarParametros() {
    SesionPrg& s = Sesion();
    TsrADO& ed = SesionED();
    appdef::cAplicacion& app = AplicacionSesion();
    auto prms = app.ParametrosAPP();

    auto rs = ed.OpenRS(QStringLiteral("SELECT * FROM parametros;").toLower(), ado::adLockReadOnly, ado::adOpenStatic, false, true);
    if (!rs) {
        mensaje(QStringLiteral("No se han podido cargar Parametros Generales"));
        return false;
    }
    // An empty table ends the load here, so the step further down that creates absent parameters
    // only completes a table that already has rows.
    if (rs->RecordCount() == 0) {
        rs->Close();
        return false;
    }
    // Holds the names in upper case, so the later test for absent parameters ignores how a row
    // spells its name. The names given to that test must be in upper case themselves.
    QSet<QString> presentes;
    for (; !rs->isEOF(); rs->MoveNext()) {
        const QString nombre = texto(valorCampo(*rs, QStringLiteral("Variable")));
        const QString clave = nombre.toUpper();
        // Kept beside its text form v because several branches treat null and empty differently: a
        // null TDTQ becomes OS, while an empty one stays empty.
        const Variant valor = valorCampo(*rs, QStringLiteral("Valor"));
        const Variant tipoV = valorCampo(*rs, QStringLiteral("Tipo"));
        // In a database without this column the read fails with error 3265, which CargarParametros
        // answers by adding the column and running the whole load again.
        const Variant formatoV = valorCampo(*rs, QStringLiteral("Formato"));
        const Variant moduloV = valorCampo(*rs, QStringLiteral("Modulo"));
        const QString tipo = tipoV.isNull() ? QStringLiteral("TEXTO") : tipoV.toText();
        const QString formato = texto(formatoV);
        const QString v = texto(valor);
        // p refers to the entry just added, so a branch below can replace the raw text in it with
        // a typed or corrected value.
        TsrParametro& p = prms->Add(nombre, tipo, formato, Variant(QString()), QString(), Variant(v), false,
                                    moduloV.isNull() ? Variant(QString()) : moduloV);
        presentes.insert(clave);

        if (clave == QLatin1String("FECHAPROG")) {
            // An empty date is skipped and fechaProg keeps the value it had.
            if (!v.isEmpty()) s.fechaProg = fechaParametro(v);
        } else if (clave == QLatin1String("TDTQ")) {
            s.tdtq = valor.isNull() ? QStringLiteral("OS") : v;
        } else if (clave == QLatin1String("GENERAR")) {
            s.generar = valor.isNull() ? QStringLiteral("LOCAL") : v.toUpper();
        } else if (clave == QLatin1String("TIPOSERVIDOR")) {
            s.tipoServidor = valor.isNull() ? QStringLiteral("MASTER") : v;
            // The check ignores case and only warns. An unknown value still stays in the session
            // as it was stored.
            const QString t = s.tipoServidor.toUpper();
            if (t != QLatin1String("MASTER") && t != QLatin1String("NODO"))
                mensaje(QStringLiteral("El Valor << ") + s.tipoServidor + QStringLiteral(" >> para la variable TipoServidor no es conocido"));
        } else if (clave == QLatin1String("IPMASTER")) {
            s.ipMaster = v;
        } else if (clave == QLatin1String("PREFIJO")) {
            s.prefijo = v;
        } else if (clave == QLatin1String("MESINICIAL")) {
            // The last two digits of the fiscal year followed by 00: with anioFiscal 2010 this
            // gives 1000. The fiscal year must therefore be set before the load. mesInicial starts
            // from the same value and is replaced only when the row holds text.
            s.mesINI = s.anioFiscal.right(2) + QStringLiteral("00");
            s.mesInicial = s.mesINI;
            if (v.isEmpty())
                Ask::msgBox(QStringLiteral("No se ha definido el Mes de Inicio. Se asume << Enero ") + s.anioFiscal +
                                QStringLiteral(" >>"),
                            vbInformation, QStringLiteral("Advertencia"));
            else
                s.mesInicial = v;
        } else if (clave == QLatin1String("BD_ORIGEN")) {
            s.bdOrigen = v;
        } else if (clave == QLatin1String("METODO_CONTAB")) {
            s.metodoContab = valor.isNull() ? QStringLiteral("INTERFACE") : v;
        } else if (clave == QLatin1String("TIPOEMPRESA")) {
            AsignarTipoEmpresa(valor.isNull() ? QStringLiteral("COMERCIAL") : v);
        } else if (clave == QLatin1String("REQUERIR_AP_CT")) {
            s.requerirApCt = valor.isNull() ? false : Variant(v).cBool();
        } else if (clave == QLatin1String("SOLICITARVENDEDOR")) {
            // The entry in the collection changes from text to a real boolean, with null counting
            // as false.
            p.setValor(Variant(valor.isNull() ? false : Variant(v).cBool()));
        } else if (clave == QLatin1String("CALCULAR_UTILIDAD_SOBRE")) {
            // Spaces and case are forgiven, so " costo " is accepted as COSTO. An empty value
            // becomes VENTA silently, while any other word becomes VENTA with a message; the
            // database row is left as it is.
            QString t = v.trimmed().toUpper();
            if (t.isEmpty()) t = QStringLiteral("VENTA");
            if (t != QLatin1String("VENTA") && t != QLatin1String("COSTO")) {
                mensaje(QStringLiteral("El valor << ") + t +
                        QStringLiteral(" >> establecido para el parametro [CALCULAR_UTILIDAD_SOBR]. No es válido \r\n") +
                        QStringLiteral("Debe cambiarlo por VENTA o COSTO, por ahora se asumira VENTA"));
                t = QStringLiteral("VENTA");
            }
            p.setValor(t);
            s.calcularUtilidadSobre = t;
        }
        app.AddParametro(nombre, tipo, formato, Variant(v));
    }

    // Parameters an older database lacks.
    auto falta = [&](const char* n) { return !presentes.contains(QString::fromLatin1(n)); };
    if (falta("CALCULAR_UTILIDAD_SOBRE")) {
        // The result is not checked: if the row cannot be written, this session still works with
        // VENTA and the next load tries again.
        crear(QStringLiteral("CALCULAR_UTILIDAD_SOBRE"), 3, QStringLiteral("VENTA"), false, QStringLiteral("Texto"));
        prms->Add(QStringLiteral("CALCULAR_UTILIDAD_SOBRE"), QStringLiteral("TEXTO"), QString(), QStringLiteral("VENTA"),
                  QString(), QStringLiteral("VENTA"));
        s.calcularUtilidadSobre = QStringLiteral("VENTA");
    }
    if (falta("TIPOEMPRESA")) {
        const QString tipo = preguntarTipoEmpresa();
        // A cancelled question writes no row, so the parameter is still absent at the next load
        // and the question returns. For this session the empty type counts as number 0.
        if (!tipo.isEmpty()) crear(QStringLiteral("TIPOEMPRESA"), 1, tipo, false, QStringLiteral("Texto"));
        app.AddParametro(QStringLiteral("TIPOEMPRESA"), QStringLiteral("TEXTO"), QString(), tipo);
        AsignarTipoEmpresa(tipo);
    }
    if (falta("DISTINGUIR_NAL_IMP")) {
        // The table receives -1 for true, unquoted, while the running program receives a boolean.
        crear(QStringLiteral("DISTINGUIR_NAL_IMP"), 1, QStringLiteral("-1"), true, QStringLiteral("Logico"));
        app.AddParametro(QStringLiteral("DISTINGUIR_NAL_IMP"), QStringLiteral("LOGICO"), QString(), true);
    }
    if (falta("LANZARPRECIOMINIMO")) {
        crear(QStringLiteral("LANZARPRECIOMINIMO"), 1, QStringLiteral("0"), true, QStringLiteral("Logico"));
        app.AddParametro(QStringLiteral("LANZARPRECIOMINIMO"), QStringLiteral("LOGICO"), QString(), false);
    }
    if (falta("SOLICITARVENDEDOR")) {
        // Here the parameter is added only if its row was written. The mixed-case name does no
        // harm to the next load, because names are put in upper case before they are compared.
        if (crear(QStringLiteral("SolicitarVendedor"), 3, QStringLiteral("0"), true, QStringLiteral("Logico")))
            app.AddParametro(QStringLiteral("SOLICITARVENDEDOR"), QStringLiteral("LOGICO"), QString(), false);
    }
    struct Texto {
        const char* nombre;
        int modulo;
        const char* valor;
    };
    // Text defaults that need no further handling. BD_ORIGEN gets a row even though its value is
    // empty, because a parameter counts as present by its row and not by its content.
    for (const Texto& t : {Texto{"BD_ORIGEN", 0, ""}, Texto{"TIPOSERVIDOR", 0, "MASTER"}, Texto{"TDTQ", 2, "OS"},
                           Texto{"METODO_CONTAB", 2, "INTERFACE"}}) {
        if (!falta(t.nombre)) continue;
        crear(QString::fromLatin1(t.nombre), t.modulo, QString::fromLatin1(t.valor), false, QStringLiteral("Texto"));
        app.AddParametro(QString::fromLatin1(t.nombre), QStringLiteral("TEXTOSL"), QString(), QString::fromLatin1(t.valor));
    }
    if (falta("REQUERIR_AP_CT")) {
        crear(QStringLiteral("REQUERIR_AP_CT"), 3, QStringLiteral("0"), true, QStringLiteral("Logico"));
        app.AddParametro(QStringLiteral("REQUERIR_AP_CT"), QStringLiteral("LOGICO"), QString(), QStringLiteral("0"));
    }
    rs->Close();
    return true;
}

// Builds a recordset that lives in memory only: the fields are appended first and it is then
// opened without a source or connection. The numbers are the field widths in characters. The names
// must match those used when usuarioYEmpresas adds its rows.
ado::RecordsetPtr nuevoRsDatosEmpresas() {
    auto rs = ado::Recordset::create();
    const std::pair<const char*, int> campos[] = {{"Codigo", 2},   {"Nit", 50},     {"Empresa", 100},         {"Establecimiento", 200},
                                                  {"RepLegal", 200}, {"Direccion", 255}, {"Ciudad", 100},      {"Pais", 100},
                                                  {"Tel1", 50},     {"Tel2", 50},    {"Fax", 50},             {"Email", 100},
                                                  {"Regimen", 50}};
    for (const auto& [n, tam] : campos) rs->Fields().Append(QString::fromLatin1(n), ado::adVarWChar, tam);
    rs->Open(QString(), nullptr, ado::adOpenDynamic, ado::adLockOptimistic);
    return rs;
}

// Tells cargarTodo how to go on: Listo lets resultado decide the login, Reiniciar asks for the
// same step again, and Abortar refuses the login whatever else was loaded.
enum class Fin { Listo, Reiniciar, Abortar };

// User and companies (run again from the user when a column had to be added).
Fin usuarioYEmpresas(bool& resultado, int& puestoUsuario, bool& puestoCargado) {
    // The answers travel through the reference parameters: resultado says whether the user exists,
    // and puestoCargado is written only if the workstation step is reached. An early return leaves
    // it at the caller's value.
    SesionPrg& s = Sesion();
    TsrADO& ed = SesionED();
    appdef::cAplicacion& app = AplicacionSesion();

    // Named columns: the shared accounts read every column of the user table but the digest.
    const QString sqlUsuario = QStringLiteral("SELECT IdUsuario, Nombre, Nivel, GrupoUser, Puesto FROM usuarios WHERE IdUsuario = ") +
                               TsrADO::Literal(s.usuario);
    auto rsU = ed.OpenRS(sqlUsuario, ado::adLockReadOnly, ado::adOpenStatic, false, true);
    if (!rsU) {
        mensaje(QStringLiteral("Ocurrio un error mientras consultaba la tabla [usuarios]"));
        resultado = false;
        return Fin::Abortar;
    }
    // Caja reads this column later. If it already exists, or cannot be added, the load continues
    // with the recordset opened above; after a successful change the user is read again.
    if (!ed.ExisteCampo(QStringLiteral("usuarios"), QStringLiteral("Caja")) &&
        ed.ExecuteSQL(QStringLiteral("ALTER TABLE usuarios ADD COLUMN Caja tinyint(3);"))) {
        rsU = ed.OpenRS(sqlUsuario, ado::adLockReadOnly, ado::adOpenStatic, false, true);
        if (!rsU) {
            mensaje(QStringLiteral("Se han realizado cambios en la Base de Datos, Intente ingresar nuevamente"));
            // exit only asks the event loop to finish and then comes back, so the function still
            // has to return a refusal.
            QCoreApplication::exit(0);
            resultado = false;
            return Fin::Abortar;
        }
    }
    // Zero stands for no workstation and is what CargarPuesto receives when the user has no row.
    puestoUsuario = 0;
    if (rsU->RecordCount() > 0) {
        s.nivelUsuario = valorCampo(*rsU, QStringLiteral("NIVEL")).cByte();
        s.nombreUsuario = valorCampo(*rsU, QStringLiteral("Nombre")).cStr();
        s.grupoUsuario = valorCampo(*rsU, QStringLiteral("GrupoUser")).cStr();
        // Read as a byte, so workstation numbers must lie between 0 and 255.
        puestoUsuario = valorCampo(*rsU, QStringLiteral("Puesto")).cByte();
        app.setParametroPrg(QStringLiteral("Puesto"), Variant(uint8_t(puestoUsuario)));
        app.ParametrosAPP()->Item(QStringLiteral("NombreUsuario")).setValor(s.nombreUsuario);
        resultado = true;
    } else {
        // An unknown user does not stop the load. The companies and the workstation are still
        // read, and the login is refused at the end because resultado is false.
        mensaje(QStringLiteral("El Usuario ") + s.usuario + QStringLiteral(" No Existe en el Sistema"));
        resultado = false;
    }
    rsU->Close();

    auto rsE = ed.OpenRS(QStringLiteral("SELECT * FROM empresas ORDER BY Empresa;").toLower(), ado::adLockPessimistic,
                         ado::adOpenStatic, false, true);
    // Assigned before the check, so a failed query also removes the recordset of an earlier load.
    // The session keeps this one; the loop below runs it to its end and nothing here closes it.
    s.rsEmpresas = rsE;
    if (!rsE) {
        mensaje(QStringLiteral("Ocurrio un Error Consultando la tabla Empresas"));
        // A failed read of the companies is reported but does not refuse the login by itself. The
        // workstation step is skipped, as it is for an empty table.
        return Fin::Listo;
    }
    if (rsE->RecordCount() == 0) return Fin::Listo;

    // All three containers start afresh, so a restart or a second login does not list a company
    // twice.
    s.rsDatosEmpresas = nuevoRsDatosEmpresas();
    s.datosEmpresas.clear();
    s.empresas.clear();
    for (; !rsE->isEOF(); rsE->MoveNext()) {
        const Variant logo = valorCampo(*rsE, QStringLiteral("Logo"));
        if (!logo.isNull()) {
            bool leido = false;
            const QImage img = imagen(logo, leido);
            // Each company that has a logo overwrites this flag and calls the window again, so
            // with several companies the last row with a logo decides.
            s.logoOk = leido;
            if (ventana().mostrarLogo) ventana().mostrarLogo(img, leido);
        }
        DatosEmpresa d;
        // The column names shift here: the table's Empresa is the company code, while the member
        // Empresa takes NombreEmpresa.
        d.Codigo = texto(valorCampo(*rsE, QStringLiteral("Empresa")));
        d.Nit = texto(valorCampo(*rsE, QStringLiteral("Nit")));
        d.Empresa = texto(valorCampo(*rsE, QStringLiteral("NombreEmpresa")));
        d.Establecimiento = texto(valorCampo(*rsE, QStringLiteral("NombreEstablecimiento")));
        d.RepLegal = texto(valorCampo(*rsE, QStringLiteral("RepresentanteLegal")));
        d.Direccion = texto(valorCampo(*rsE, QStringLiteral("Direccion")));
        d.Ciudad = texto(valorCampo(*rsE, QStringLiteral("Ciudad")));
        d.Pais = texto(valorCampo(*rsE, QStringLiteral("Pais")));
        d.Tel1 = texto(valorCampo(*rsE, QStringLiteral("Telefono1")));
        d.Tel2 = texto(valorCampo(*rsE, QStringLiteral("Telefono2")));
        d.Fax = texto(valorCampo(*rsE, QStringLiteral("Fax")));
        // The open recordset cannot show a column added after it was read, so a successful ALTER
        // leads to a restart from the user query. On the second pass the column is found, which
        // ends the repetition. If the ALTER fails, the e-mail stays empty and the load goes on.
        if (TsrAdoBL::ExisteCampoRS(rsE, QStringLiteral("email"))) {
            d.Email = texto(valorCampo(*rsE, QStringLiteral("Email")));
        } else if (ed.ExecuteSQL(QStringLiteral("ALTER TABLE `empresas` ADD COLUMN `Email` varchar(100) DEFAULT '' AFTER `Fax`;"))) {
            return Fin::Reiniciar;
        }
        const Variant regimen = valorCampo(*rsE, QStringLiteral("REGIMEN"));
        if (regimen.isNull()) {
            mensaje(QStringLiteral("La empresa << ") + d.Empresa +
                    QStringLiteral(" >> No tiene Régimen Configurado, puede arreglar esto por: \r\nSISTEMA / CONFIGURACION / Datos de Empresa"));
        } else {
            // Case and outer spaces are ignored for the test only; an accepted value is kept as
            // stored. Any other text leaves d.Regimen empty and gives a status message, whereas a
            // null stops the user with a message box.
            const QString r = regimen.toText().trimmed().toUpper();
            if (r == QLatin1String("COMUN") || r == QLatin1String("SIMPLIFICADO"))
                d.Regimen = regimen.toText();
            else
                GeneralPRG::MensajeEstado(QStringLiteral("La empresa << ") + d.Empresa +
                                              QStringLiteral(" >> No tiene Régimen Configurado, puede arreglar esto por: SISTEMA / CONFIGURACION / Datos de Empresa"),
                                          1);
        }
        // Names and values are paired by position. A new field has to be added to both lists at
        // the same place, and to nuevoRsDatosEmpresas as well.
        s.rsDatosEmpresas->AddNew(
            {QStringLiteral("Codigo"), QStringLiteral("Nit"), QStringLiteral("Empresa"), QStringLiteral("Establecimiento"),
             QStringLiteral("RepLegal"), QStringLiteral("Direccion"), QStringLiteral("Ciudad"), QStringLiteral("Pais"),
             QStringLiteral("Tel1"), QStringLiteral("Tel2"), QStringLiteral("Fax"), QStringLiteral("Email"), QStringLiteral("Regimen")},
            {d.Codigo, d.Nit, d.Empresa, d.Establecimiento, d.RepLegal, d.Direccion, d.Ciudad, d.Pais, d.Tel1, d.Tel2, d.Fax,
             d.Email, d.Regimen});
        s.rsDatosEmpresas->Update();
        s.datosEmpresas << d;
        // Grows in step with datosEmpresas, so the same index means the same company in both
        // lists.
        s.empresas << d.Codigo;
    }
    // A copy, because CargarPuesto writes back the workstation it really used; puestoUsuario keeps
    // the one stored with the user.
    int puesto = puestoUsuario;
    puestoCargado = CargarPuesto(puesto);
    return Fin::Listo;
}

bool cargarTodo() {
    if (!cargarParametros()) return false;
    SesionPrg& s = Sesion();
    TsrADO& ed = SesionED();

    // The count comes back as text, and a failure shows up as the word ERROR. The number is
    // therefore parsed and checked before it is used.
    const QString cant = ed.ObtenerDato(QStringLiteral("SELECT COUNT(IdSucursal)CantSuc FROM sucursales"), QString(), QString(),
                                        QStringLiteral("CantSuc"), QStringLiteral("'"), QString());
    bool numero = false;
    const int n = cant.trimmed().toInt(&numero);
    if (cant.toUpper() == QLatin1String("ERROR") || !numero) {
        mensaje(QStringLiteral("Ocurrió un error consultando el maestro de sucursales"));
        // One branch is assumed after a failure, and the load continues.
        s.sucursales = 1;
    } else {
        s.sucursales = n;
        // Set only for two or more branches; with a count of 1 the flag keeps its earlier value.
        if (n > 1) s.multiSucursal = true;
    }
    // Must follow the parameter phase, which sets the date this lookup uses.
    s.periodo = PeriodoActivo();

    bool resultado = false;
    int puestoUsuario = 0;
    // Starts as true because usuarioYEmpresas can finish before it tries a workstation, and that
    // alone must not refuse the login.
    bool puestoCargado = true;
    // This start value makes the loop run at least once. It repeats only after the e-mail column
    // has been added.
    Fin fin = Fin::Reiniciar;
    while (fin == Fin::Reiniciar) fin = usuarioYEmpresas(resultado, puestoUsuario, puestoCargado);
    if (fin == Fin::Abortar) return false;
    // A workstation that could not be loaded leaves the previous session's values: no login then.
    if (!puestoCargado) resultado = false;
    GeneralPRG::MensajeEstado(QStringLiteral("Se han cargado parametros generales satisfactoriamente"), 1);
    return resultado;
}

} // namespace

// Replaces the whole set, so a callback left empty in v also removes the one installed before.
void InstalarVentanaSesion(VentanaSesion v) { ventana() = std::move(v); }
const VentanaSesion& VentanaSesionInstalada() { return ventana(); }

bool CargarParametros() {
    // At most two rounds: the only way back to the top is the repair below, which requires intento
    // to be 0.
    for (int intento = 0;; ++intento) {
        try {
            return cargarTodo();
        } catch (const UnansweredQuestion&) {
            // Placed ahead of the general handlers so that they cannot turn it into the error
            // message and a plain refusal.
            throw;
        } catch (const VbError& e) {
            // In debug mode the error leaves at once, before the repair is tried.
            if (Sesion().modoDepuracion) throw;
            // Older databases lack parametros.Formato: add it and read the rows again, once.
            if (e.number() == 3265 && intento == 0 &&
                SesionED().ExecuteSQL(QStringLiteral("ALTER TABLE parametros ADD COLUMN Formato VarChar(20) DEFAULT '';")))
                continue;
            mensaje(kErrorGeneral);
            return false;
        } catch (const std::exception&) {
            if (Sesion().modoDepuracion) throw;
            mensaje(kErrorGeneral);
            return false;
        }
    }
}

QString PeriodoActivo() {
    try {
        // The same date is compared with both ends, and both count as inside: a date equal to
        // FechaInicial or FechaFinal belongs to the period. If periods overlap, the first row
        // returned is taken, as the query sets no order.
        const QString f = TsrADO::Literal(GeneralPRG::FechaSQL(Sesion().fechaProg));
        auto rs = SesionED().OpenRS(QStringLiteral("SELECT * FROM periodos WHERE (FechaInicial <= ") + f +
                                    QStringLiteral(") AND (FechaFinal >= ") + f + QStringLiteral(")"));
        // A failed query and a date outside every period give the same answer, without a message.
        if (!rs || rs->RecordCount() == 0) return QStringLiteral("0000");
        return texto(valorCampo(*rs, QStringLiteral("IdPeriodo")));
    } catch (const UnansweredQuestion&) {
        throw;
    } catch (const std::exception&) {
        if (Sesion().modoDepuracion)
            Ask::msgBox(QStringLiteral("No hay un Periodo Activo para esta Fecha ") + GeneralPRG::FechaSQL(Sesion().fechaProg),
                        vbOKOnly, GeneralPRG::TituloPrograma());
        return QStringLiteral("0000");
    }
}

void AsignarTipoEmpresa(const QString& tipo) {
    SesionPrg& s = Sesion();
    s.tipoEmpresa = tipo.trimmed().toUpper();
    // The position in this list is the type's number: SIA is 2 and COMERCIAL_SIMP is 4. The
    // numbers are saved in the user settings and sent to the server, so changing the order would
    // change the meaning of stored values. An empty type gives 0, the same as COMERCIAL, and an
    // unknown one leaves the previous number in place.
    static const QStringList tipos = {QStringLiteral("COMERCIAL"), QStringLiteral("CONSOLIDADORCARGA"), QStringLiteral("SIA"),
                                      QStringLiteral("MULTINIVEL"), QStringLiteral("COMERCIAL_SIMP")};
    if (s.tipoEmpresa.isEmpty())
        s.numTipoEmpresa = 0;
    else if (const int i = int(tipos.indexOf(s.tipoEmpresa)); i >= 0)
        s.numTipoEmpresa = i;
    // Saving is best effort: a standard exception is dropped and the session values set above
    // stand.
    try {
        UserSettings::saveSetting(QCoreApplication::applicationName(), QStringLiteral("Opciones"), QStringLiteral("TipoEmpresa"),
                                  QString::number(s.numTipoEmpresa));
        // A user variable lives only as long as its connection, so a new connection needs this
        // statement again. Without a connection it is skipped.
        if (s.fmED) s.fmED->ExecuteSQL(QStringLiteral("SET @TipEmp = %1;").arg(s.numTipoEmpresa));
    } catch (const UnansweredQuestion&) {
        throw;
    } catch (const std::exception&) {
    }
}

bool CargarTDTQ() {
    SesionPrg& s = Sesion();
    // Lower-casing reaches the literal too, which becomes 'tdtq', so finding the row depends on
    // the database comparing text without regard to case.
    auto rs = SesionED().OpenRS(QStringLiteral("SELECT * FROM parametros WHERE Variable = 'TDTQ';").toLower());
    if (!rs) {
        mensaje(QStringLiteral("Ocurrio un error mientras consultaba la tabla [parametros]"));
        return false;
    }
    // Without a row the current session value stays and goes through the same check below.
    if (rs->RecordCount() > 0) s.tdtq = texto(valorCampo(*rs, QStringLiteral("Valor")));
    static const QStringList codigos = {QStringLiteral("AUTO"), QStringLiteral("OS"), QStringLiteral("FV"), QStringLiteral("TV")};
    // The comparison ignores case but keeps the spelling, so fv stays fv. Everything outside the
    // list, including an empty value, becomes OS.
    if (!codigos.contains(s.tdtq.toUpper())) s.tdtq = QStringLiteral("OS");
    rs->Close();
    return true;
}

int Caja() {
    SesionPrg& s = Sesion();
    TsrADO& ed = SesionED();
    const QString grupo = s.grupoUsuario.toUpper();
    // It is enough for the group name to contain one of the words, so JEFE DE VENTAS qualifies.
    // Other groups get -1 without a query.
    if (!grupo.contains(QLatin1String("VENTAS")) && !grupo.contains(QLatin1String("CAJEROS"))) return -1;
    // Relies on s.puesto, so the workstation must have been activated first.
    auto rsC = ed.OpenRS(QStringLiteral("SELECT * FROM cajas WHERE Puesto = %1 ORDER BY IdCaja").arg(s.puesto));
    if (!rsC) return -1;
    QList<int> cajas;
    for (; !rsC->isEOF(); rsC->MoveNext()) cajas << valorCampo(*rsC, QStringLiteral("IdCaja")).cLng();
    rsC->Close();
    // The query sorts by IdCaja, so this is the lowest register number of the workstation, or -1
    // if it has none.
    const int primera = cajas.isEmpty() ? -1 : cajas.first();
    if (cajas.isEmpty()) GeneralPRG::MensajeEstado(QStringLiteral("No hay cajas configuradas para este Puesto"), 1);

    auto rsU = ed.OpenRS(QStringLiteral("SELECT Caja FROM usuarios WHERE IdUsuario = ") + TsrADO::Literal(s.usuario));
    if (!rsU) {
        mensaje(QStringLiteral("No pudo establecer la Caja Activa\r\nConsulte a Soporte Tecnico"));
        return -1;
    }
    // A user without a row and a user without a register are treated alike: both go on to the
    // fallback at the end.
    const Variant caja = rsU->RecordCount() > 0 ? valorCampo(*rsU, QStringLiteral("Caja")) : Variant::null();
    rsU->Close();
    if (!caja.isNull()) {
        const int c = caja.cLng();
        // With registers 2 and 5 at the workstation, a user assigned 5 gets 5. A user assigned 7
        // gets -1 at level 4 or below, and register 2 from level 5 up.
        if (cajas.contains(c)) return c;
        if (s.nivelUsuario <= 4) return -1;
        GeneralPRG::MensajeEstado(QStringLiteral("Se ha establecido la caja [%1] como Caja Activa").arg(primera), 1);
        return primera;
    }
    // For a user without a register, the only candidate is the one numbered like the workstation.
    // Workstation 3 with registers 3 and 4 gives 3; with registers 4 and 5 it gives -1.
    if (cajas.contains(s.puesto)) {
        mensaje(QStringLiteral("Este Usuario pertenece al Grupo CAJEROS pero no tiene una Caja establecida. \r\n") +
                QStringLiteral("Se asumira la Caja No. %1\r\n\r\nConsulte con el Administrador del Sistema").arg(s.puesto));
        return s.puesto;
    }
    mensaje(QStringLiteral("Este Usuario pertenece al Grupo CAJEROS pero no tiene una Caja establecida. \r\n") +
            QStringLiteral("Ademas el puesto << ") + s.nombrePuesto + QStringLiteral(" >> no tiene Cajas asignadas\r\n\r\n") +
            QStringLiteral("Consulte con el Administrador del Sistema"));
    return -1;
}

} // namespace telvar::shell
