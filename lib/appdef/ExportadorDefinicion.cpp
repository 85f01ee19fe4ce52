/*
 * Turns the rows of `formularios` and `campos` into sectioned definition text on disk, and writes
 * a menu listing from the same tables. Exportar settles path and folder first and then lets Texto
 * build the whole text, asking the server for view sources, field rows and subtotals along the
 * way. Texto gathers its lines in lineas_, which it clears on entry and which Clave also appends
 * to, so one exporter builds one text at a time. Tabla lays out recordsets for both outputs, and
 * Codificar chooses the bytes of both files.
 */
#include "ExportadorDefinicion.h"

#include <QDir>
#include <QFile>
#include <vector>

#include "Ask.h"
#include "Cp1252.h"
#include "FileSystem.h"
#include "ProgramFolder.h"
#include "SesionApp.h"
#include "TsrRutinas.h"
#include "VbError.h"
#include "cFormulario.h"
#include "mApp.h"

namespace telvar::appdef {

namespace {

const QString kErrorCampos = QStringLiteral("Hay un error en la Sentencia para Obtener configuracion de Campos");

// The select lists of the field tables: the master's 29 columns, the detail's 26.
const QString kCamposComun =
    QStringLiteral("Alineacion Alin, Estilo, Formato, c.ValorPredeterminado ValorPred, c.longitudMin LargoMin, MensajeBE, "
                   "Formula, ") +
    QStringLiteral("Tabla, Campo, Tipo, Origen, FormOrigen, c.FormaGenerar, B_TipoOrigen, B_SQL, c.B_IdCampoDep, "
                   "c.B_IdCampoDev, B_AnchoColumnas, ") +
    QStringLiteral("c.B_CantCampos , c.B_ForzarLista, c.AccionENTER ");
// IndexC has to stay the first column here and in kCamposDetalle, because Tabla takes the row key
// from cell 0. kCamposComun must be defined above both, since constants of a file are initialised
// in the order they are written.
const QString kCamposMaestro = QStringLiteral("SELECT IndexC, NomCampo, Titulo, '' Posicion, AnchoTitulo AnchoTit, Ancho "
                                              "AnchoCmp, c.B_AnchoDescrip AnchoDes, Alto, ") +
                               kCamposComun;
const QString kCamposDetalle = QStringLiteral("SELECT IndexC, NomCampo, Titulo, '' Posicion, Ancho AnchoCmp, ") + kCamposComun;

QString SqlCampos(const QString& lista, const QString& codigo) {
    return lista + QStringLiteral("FROM campos c WHERE c.idForm = ") + Comillas(codigo) +
           QStringLiteral(" ORDER BY c.idForm, c.IndexC");
}

// Tabla numbers these rows by position, so the ORDER BY on IdxST decides which field becomes ST0,
// ST1 and so on. Fields with a Null or empty EtiquetaST drop out.
QString SqlSubtotales(const QString& codigo) {
    return QStringLiteral("SELECT IdxST, IndexC, c.EtiquetaST, AnchoTitST, c.AnchoST, OperacionST, FormatoST "
                          "FROM campos c WHERE c.idForm = ") +
           Comillas(codigo) +
           QStringLiteral(" AND NOT ISNULL(c.EtiquetaST) AND c.EtiquetaST <> '' ORDER BY c.IdxST, c.idForm, c.IndexC");
}

// Truth as the texts write it, everything else in its plain text; Null as nothing.
QString TextoDe(const Variant& v) {
    if (v.isNull() || v.isEmpty()) return QString();
    // Truth becomes "-1" so that Verdad, which wants a nonzero number, reads it back as true.
    if (v.type() == VarType::Boolean) return v.boolValue() ? QStringLiteral("-1") : QStringLiteral("0");
    return v.toText();
}

// One physical line per value: a line break inside a value would cut its row for the reader.
QString EnUnaLinea(QString s) {
    // The pair goes first; otherwise one CR LF would leave two spaces instead of one.
    s.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    s.replace(u'\r', u' ');
    s.replace(u'\n', u' ');
    return s;
}

// A column of the current row by name in any case; Null when the row has no such column.
Variant Valor(ado::Recordset& rs, const char* nombre) {
    const QString n = QString::fromLatin1(nombre);
    for (int i = 0; i < rs.Fields().Count(); ++i)
        if (rs.Fields().Item(i).Name().compare(n, Qt::CaseInsensitive) == 0) return rs.Fields().Item(i).Value();
    // A missing column thus looks the same to callers as one holding Null; Texto leaves out
    // IdComplemento in both cases.
    return Variant::null();
}

QString Columna(ado::Recordset& rs, const char* nombre) { return TextoDe(Valor(rs, nombre)); }

// Only text that parses as a nonzero number is true: "-1" and "1" are, while "0", an empty text
// and a word such as "True" are not.
bool Verdad(const QString& texto) {
    bool ok = false;
    const double d = texto.trimmed().toDouble(&ok);
    return ok && d != 0;
}

QString CarpetaPrograma() {
    const QString p = Sesion().AppPath.isEmpty() ? ProgramFolder::path() : Sesion().AppPath;
    return FileSystem::localSeparators(p);
}

}  // namespace

ado::RecordsetPtr ExportadorDefinicion::LeerEncabezado(const QString& CodForm) {
    auto rs = ed_.OpenRS(QStringLiteral("SELECT * FROM formularios WHERE IdForm = ") + Comillas(CodForm));
    // A failed query comes back as null and gets the same answer as a code without a row.
    if (!rs || rs->RecordCount() <= 0) return nullptr;
    rs->MoveFirst();
    return rs;
}

void ExportadorDefinicion::Clave(const QString& clave, const QString& valor) {
    // The key fills exactly 25 places, so the values line up: "IdForm" gets 19 spaces, and a
    // column name of more than 25 characters is cut to fit.
    lineas_ << clave.leftJustified(25, u' ', true) + QStringLiteral(" = ") + EnUnaLinea(valor);
}

ExportadorDefinicion::Vista ExportadorDefinicion::TextoVista(const QString& objeto) {
    Vista v;
    QString nombre = objeto.toLower();
    // Inside a name quoted with backticks a backtick is written twice; a single one would end the
    // name early.
    nombre.replace(QStringLiteral("`"), QStringLiteral("``"));
    const auto rs = ed_.OpenRS(QStringLiteral("SHOW CREATE VIEW `") + nombre + u'`');
    if (!rs || rs->RecordCount() <= 0 || rs->Fields().Count() < 2) return v;
    rs->MoveFirst();
    // Set before the search for SELECT: the flag says that the server answered, not that a query
    // was found. Texto shows its message on the flag alone and tests the select text separately
    // before writing a script.
    v.leida = true;
    const QString crear = TextoDe(rs->Fields().Item(1).Value());
    const qsizetype at = crear.indexOf(QStringLiteral("SELECT"), 0, Qt::CaseInsensitive);
    if (at >= 1) v.select = EnUnaLinea(crear.mid(at, 5000));
    return v;
}

QStringList ExportadorDefinicion::Tabla(ado::Recordset& rs, const QString& prefijo, bool porIndexC, bool plano) {
    QStringList lineas;
    const int n = rs.Fields().Count();
    std::vector<QStringList> filas;
    std::vector<int> anchos(n, 0);
    for (int i = 0; i < n; ++i) anchos[i] = int(rs.Fields().Item(i).Name().size());
    if (rs.RecordCount() > 0) rs.MoveFirst();
    while (!rs.isEOF()) {
        QStringList fila;
        for (int i = 0; i < n; ++i) {
            // Measured before line breaks are replaced, which can only shorten the text. Its UTF-8
            // bytes are never fewer than its characters, so the truncating leftJustified below
            // cuts no cell: "Año" has 3 characters but 4 bytes and makes the column at least 4
            // wide.
            const QString t = TextoDe(rs.Fields().Item(i).Value());
            // The server measures its stored bytes: a character of several bytes widens the column.
            anchos[i] = std::max(anchos[i], int(t.toUtf8().size()));
            fila << t;
        }
        filas.push_back(fila);
        rs.MoveNext();
    }
    if (filas.empty()) return lineas;
    const QString sep = plano ? QStringLiteral("; ") : QStringLiteral(" ¬ ");
    QStringList cabecera;
    for (int i = 0; i < n; ++i) cabecera << rs.Fields().Item(i).Name().leftJustified(anchos[i], u' ', true);
    // "DefCmp= " is 8 characters long, the same as a key padded to 5 plus " = ", so the headings
    // stand right above their cells.
    lineas << (plano ? QString() : QStringLiteral("DefCmp= ")) + cabecera.join(sep);
    for (std::size_t r = 0; r < filas.size(); ++r) {
        QStringList celdas;
        for (int i = 0; i < n; ++i)
            celdas << (plano ? filas[r][i] : EnUnaLinea(filas[r][i])).leftJustified(anchos[i], u' ', true);
        if (plano) {
            lineas << celdas.join(sep);
            continue;
        }
        // The full number: the reader asks for "Cmp" and every number from 0 on.
        const QString clave = prefijo + (porIndexC ? filas[r][0] : QString::number(r));
        // This padding does not truncate: "Cmp7" gets one space, while "Cmp100" keeps its six
        // characters and moves its row one place right. Cut to five it would read "Cmp10" and
        // collide with another row.
        lineas << clave.leftJustified(5, u' ') + QStringLiteral(" = ") + celdas.join(sep);
    }
    return lineas;
}

// Widths are measured on the rows read, so the listing leaves nothing behind in the database.
QString ExportadorDefinicion::ListadoMenu() {
    const QString ruta = CarpetaPrograma() + QStringLiteral("/Menu.txt");
    const QString crlf = QStringLiteral("\r\n");
    QString texto = crlf + QStringLiteral("Menu principal...") + crlf;
    auto escribir = [&] {
        const QByteArray bytes = Codificar(texto);
        QFile f(ruta);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
            throw VbError(75, QStringLiteral("Path/File access error"));
    };
    const auto rs = ed_.OpenRS(QStringLiteral("SELECT CONVERT(CONCAT(Modulo, '.', IdxSubMod, '.X') USING utf8) Codigo, 3, "
                                              "Titulo, 'FRM' Tipo, IdForm, REPLACE(Titulo, ' ', '') Reporte FROM "
                                              "Formularios ORDER BY IdForm; "));
    if (!rs) {
        // The file is replaced even when the query fails, and then holds just a blank line and the
        // title.
        escribir();
        Ask::msgBox(QStringLiteral("Hay un error en la Sentencia para Obtener configuracion de Campos"));
        return QString();
    }
    for (const QString& l : Tabla(*rs, QString(), false, true)) texto += l + crlf;
    texto += crlf + crlf;
    escribir();
    return ruta;
}

QString ExportadorDefinicion::Texto(ado::Recordset& enc) {
    lineas_.clear();
    const QString crlf = QStringLiteral("\r\n");
    // Reads lineas_ at the moment of the call, so the early returns below give whatever has been
    // gathered by then, with the last line ended too.
    auto fin = [&] { return lineas_.join(crlf) + crlf; };

    // The main view first: its message comes before anything is written.
    const QString objeto = Columna(enc, "ObjetoSQL");
    const Vista vm = TextoVista(objeto);
    if (!vm.leida)
        Ask::msgBox(QStringLiteral("No se pudo Obtener informacion de creacion de la Vista [") + objeto + QStringLiteral("]") +
                    crlf + QStringLiteral("Si decide Basar este formulario en una Sentencia SQL, debe Especificarla en la "
                                          "Variable SQL"));
    QString script = vm.select.isEmpty() ? QString() : QStringLiteral("CREATE OR REPLACE VIEW ") + objeto + QStringLiteral(" AS ") + vm.select;

    const QString codigo = Columna(enc, "IdForm");
    const bool tieneDet = Verdad(Columna(enc, "TieneDetalles"));
    lineas_ << QStringLiteral("[GENERAL]");
    Clave(QStringLiteral("IdForm"), codigo);
    Clave(QStringLiteral("Version"), QStringLiteral("1.0"));
    Clave(QStringLiteral("FormPrg"), Columna(enc, "FormPRG"));
    Clave(QStringLiteral("NumeroSecciones"), tieneDet ? QStringLiteral("2") : QStringLiteral("1"));
    const Variant complemento = Valor(enc, "IdComplemento");
    if (!complemento.isNull()) Clave(QStringLiteral("IdComplemento"), TextoDe(complemento));
    const Variant filtro = Valor(enc, "Filtro");
    // Only a Null Filtro becomes "0"; an empty one is written empty. ContextoAyuda below becomes
    // "0" in both cases.
    Clave(QStringLiteral("Filtro"), filtro.isNull() ? QStringLiteral("0") : TextoDe(filtro));
    const QString ayuda = Columna(enc, "ContextoAyuda");
    Clave(QStringLiteral("ContextoAyuda"), ayuda.isEmpty() ? QStringLiteral("0") : ayuda);
    lineas_ << QStringLiteral("[FINSECCION]") << QString();

    // Upper case, because the names are compared after toUpper. Most of these are written
    // elsewhere, in [GENERAL] or, for QUERYST, in [SUBTOTALES]; the three SEPUEDE columns are left
    // out of the text altogether.
    static const QStringList fuera = {QStringLiteral("IDFORM"), QStringLiteral("FORMPRG"), QStringLiteral("QUERYST"),
                                      QStringLiteral("CONTEXTOAYUDA"), QStringLiteral("FILTRO"),
                                      QStringLiteral("SEPUEDEAGREGAR"), QStringLiteral("SEPUEDEMODIFICAR"),
                                      QStringLiteral("SEPUEDEELIMINAR"), QStringLiteral("IDCOMPLEMENTO")};
    lineas_ << QStringLiteral("[SECCION1]");
    for (int i = 0; i < enc.Fields().Count(); ++i) {
        const auto f = enc.Fields().Item(i);
        if (!fuera.contains(f.Name().toUpper())) Clave(f.Name(), TextoDe(f.Value()));
    }
    Clave(QStringLiteral("SQL"), vm.select);
    lineas_ << QString();
    const auto campos = ed_.OpenRS(SqlCampos(kCamposMaestro, codigo));
    if (!campos) {
        Ask::msgBox(kErrorCampos);
        return fin();
    }
    lineas_ << Tabla(*campos, QStringLiteral("Cmp"), true);
    lineas_ << QStringLiteral("[FINSECCION]");

    const QString nomDet = Columna(enc, "NomDet");
    QString codDet;
    if (!nomDet.isEmpty() && tieneDet) {
        const auto det = ed_.OpenRS(cFormulario::SqlSubFormulario(
            QStringLiteral("IdForm, ObjetoSQL, Tipo_Obj_Sql, Titulo, Tabla, Llave, Llave1, Llave2"), nomDet, codigo));
        if (!det || det->RecordCount() <= 0) {
            Ask::msgBox(QStringLiteral("Ocurrio un error obteniendo informacion del SubFormularios"));
            return fin();
        }
        det->MoveFirst();
        codDet = Columna(*det, "IdForm");
        const QString objDet = Columna(*det, "ObjetoSQL");
        const Vista vd = TextoVista(objDet);
        if (!vd.leida)
            Ask::msgBox(QStringLiteral("No se pudo Obtener informacion de creacion de la Vista [") + objDet +
                        QStringLiteral("]") + crlf +
                        QStringLiteral("Si decide Basar La Seccion Secundaria en una Sentencia SQL, debe Especificarla en "
                                       "la Variable SQL"));
        // The second view travels inside the same string, behind its own line break and key. The
        // two spaces after "Linea2" match "Linea1", which is padded to 7 before " = ". Without a
        // main view's SELECT, Linea1 stays empty and Linea2 still follows.
        if (!vd.select.isEmpty())
            script += crlf + QStringLiteral("Linea2  = CREATE OR REPLACE VIEW ") + objDet + QStringLiteral(" AS ") + vd.select;
        lineas_ << QString() << QStringLiteral("[SECCION2]");
        for (int i = 0; i < det->Fields().Count(); ++i) {
            const auto f = det->Fields().Item(i);
            // The detail's IdForm was selected to look up its fields; it is not written to the
            // section.
            if (f.Name().toUpper() != u"IDFORM") Clave(f.Name(), TextoDe(f.Value()));
        }
        Clave(QStringLiteral("SQL"), vd.select);
        lineas_ << QString();
        const auto camposDet = ed_.OpenRS(SqlCampos(kCamposDetalle, codDet));
        if (!camposDet) {
            Ask::msgBox(kErrorCampos);
            return fin();
        }
        lineas_ << Tabla(*camposDet, QStringLiteral("Cmp"), true);
        lineas_ << QStringLiteral("[FINSECCION]");
    }

    lineas_ << QString() << QString() << QStringLiteral("[SUBTOTALES]");
    // With a detail section the subtotals are those of the detail's fields, yet QueryST below
    // still comes from the main header.
    const auto st = ed_.OpenRS(SqlSubtotales(tieneDet ? codDet : codigo));
    if (!st) {
        // Unlike a failed field query this does not end the text: the section stays without keys,
        // and [SCRIPT] is still written.
        Ask::msgBox(kErrorCampos);
    } else if (st->RecordCount() <= 0) {
        Clave(QStringLiteral("TieneST"), QStringLiteral("0"));
        Clave(QStringLiteral("QueryST"), QString());
    } else {
        Clave(QStringLiteral("TieneST"), QStringLiteral("-1"));
        Clave(QStringLiteral("QueryST"), Columna(enc, "QueryST"));
        lineas_ << Tabla(*st, QStringLiteral("ST"), false);
    }
    lineas_ << QStringLiteral("[FINSECCION]");

    lineas_ << QString() << QString() << QStringLiteral("[SCRIPT]");
    lineas_ << QStringLiteral("Linea1").leftJustified(7, u' ') + QStringLiteral(" = ") + script;
    lineas_ << QString() << QStringLiteral("[FINSECCION]") << QString() << QString();
    return fin();
}

QString ExportadorDefinicion::RutaArchivo(const QString& CodForm, int TipoEmpresa) {
    // The code names one file in the folder: nothing that climbs out of it or into another.
    if (CodForm.trimmed().isEmpty() || CodForm.contains(u'/') || CodForm.contains(u'\\') || CodForm == u"." ||
        CodForm == u".." || CodForm.contains(QChar(0)))
        throw VbError(52, QStringLiteral("Bad file name or number"));
    QString carpeta = CarpetaPrograma() + QStringLiteral("/Forms/");
    QString sufijo;
    if (const auto& forms = Sesion().FormsRS) {
        // The search moves through a clone so that the session's own list keeps its current row,
        // from which PrevForm reads FiltroUF.
        const auto copia = TsrRutinas::Clone(forms);
        if (copia->RecordCount() > 0) copia->MoveFirst();
        while (!copia->isEOF()) {
            if (Columna(*copia, "CodForm").compare(CodForm, Qt::CaseInsensitive) == 0) {
                const Variant mod = Valor(*copia, "Modulo");
                // Module 3 gives "03/" and a Null module "00/". With module 3, company type 2 and
                // DistinguirTE set, the path ends in "Forms/03/<code>-2.txt".
                carpeta += QStringLiteral("%1/").arg(mod.isNull() ? 0 : int(mod.cLng()), 2, 10, QChar(u'0'));
                if (Verdad(Columna(*copia, "DistinguirTE")))
                    sufijo = u'-' + QString::number(TipoEmpresa);
                break;
            }
            copia->MoveNext();
        }
    }
    return FileSystem::resolveCase(carpeta + CodForm + sufijo + QStringLiteral(".txt"));
}

QByteArray ExportadorDefinicion::Codificar(const QString& texto) {
    bool sinPerdida = false;
    const QByteArray b = Cp1252::encode(texto, &sinPerdida);
    // The choice covers the whole text, so one file never mixes encodings. The "¬" that Tabla puts
    // between cells has a Windows-1252 byte, so the separators alone do not lead to UTF-8.
    return sinPerdida ? b : texto.toUtf8();
}

QString ExportadorDefinicion::Exportar(const QString& CodForm, ado::Recordset& encabezado, int TipoEmpresa) {
    const QString ruta = RutaArchivo(CodForm, TipoEmpresa);
    const QString carpeta = QFileInfo(ruta).absolutePath();
    bool sigue = true;
    if (!FileSystem::isFolder(carpeta)) {
        if (FileSystem::createPath(carpeta)) {
            Ask::msgBox(QStringLiteral("Se ha creado la siguiente Ruta: \r\n") + carpeta + u'/');
        } else {
            Ask::msgBox(QStringLiteral("No se pudo Crear el Directorio Forms.\r\nPuede Crearlo manualmente e intentar de nuevo"));
            // The exit waits until after the debug message, which shows the folder even when it
            // could not be created.
            sigue = false;
        }
    }
    if (Sesion().ModoDepuracion) Ask::msgBox(QStringLiteral("RutaForm: ") + carpeta + u'/');
    if (!sigue) return QString();

    // The text is complete before the file is opened, because opening truncates it: if building
    // the text throws, the former file is still there.
    const QByteArray bytes = Codificar(Texto(encabezado));
    QFile f(ruta);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        throw VbError(75, QStringLiteral("Path/File access error"));
    f.close();
    return ruta;
}

}  // namespace telvar::appdef
