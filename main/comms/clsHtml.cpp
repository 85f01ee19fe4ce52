/*
 * Writes a Windows-1252 HTML page with one table, taken from a recordset or a tree widget, and
 * puts its pictures in an "imagenes" folder beside it. Both exports hand their body to Exportar,
 * which adds the page end, closes the file and turns exceptions into a message. The body calls
 * Empezar first, then saves the row pictures, prepares the backgrounds, and writes the page head,
 * the table head and the rows. An Exportacion object carries the open file, the converted colours
 * and the names of the pictures written, which decide whether a row shows one.
 */
#include "clsHtml.h"

#include "Ask.h"
#include "CampoModelo.h"
#include "Cp1252.h"
#include "Espera.h"
#include "FileSystem.h"
#include "mFotos.h"
#include "Recordset.h"
#include "SesionPrg.h"
#include "TsrAdoBL.h"
#include "VbConvert.h"
#include "VbError.h"
#include "VbFormat.h"
#include "Variant.h"
#include "Workbook.h"
#include "cCampo.h"
#include "cCampos.h"
#include "clsCDImage.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QTime>
#include <QTreeWidget>
#include <QUrl>
#include <cmath>
#include <optional>

namespace telvar::comms {
namespace {

const QString kSinRuta = QStringLiteral("No se ha indicado la ruta para generar el archivo html en la propiedad OutputPath");
// Names of the pictures the last export wrote into its images folder: the next export there
// deletes only these, never a file it did not write.
const QString kRegistro = QStringLiteral(".exportacion-html");

// Replaces what Windows-1252 cannot hold with numeric references. Working on whole code points
// keeps a surrogate pair together as one reference. For example, the Greek capital omega, U+03A9,
// becomes &#937; while "é" stays as it is. Markup is not escaped here, so escaping must come first
// or the "&" of a reference would be escaped too.
QString Referencias(const QString& texto) {
    if (Cp1252::canEncode(texto)) return texto;
    QString r;
    for (const char32_t c : texto.toUcs4()) {
        const QString uno = QString::fromUcs4(&c, 1);
        r += Cp1252::canEncode(uno) ? uno : QStringLiteral("&#%1;").arg(static_cast<uint>(c));
    }
    return r;
}

// Codes 0, 1 and 2 give a word; another code returns the caller's previous word, so the result
// depends on what was in force before.
QString PalabraAlineacion(int n, const QString& anterior) {
    switch (n) {
    case 0: return QStringLiteral("Left");
    case 1: return QStringLiteral("Center");
    case 2: return QStringLiteral("Right");
    default: return anterior;
    }
}

// Seconds since midnight in the regional text form, "," as "-": two copies made at different
// moments get different names.
QString HoraDelDia() {
    const QTime t = QTime::currentTime();
    const double s = t.msecsSinceStartOfDay() / 1000.0;
    // Half past one in the afternoon and a quarter of a second, 48600.25 s, gives "48600-25" where
    // the decimal sign is a comma. A float steps by about 8 ms late in the day, so moments closer
    // than that can share a name; the callers remove an existing file of that name before copying.
    return Variant(static_cast<float>(s)).toText().replace(u',', u'-');
}

// Accepts names that stay inside the folder they are joined to: an empty name, a slash, a
// backslash or two dots in a row refuse it. "A..1" is therefore refused as well. It is applied to
// names read from the record, to product codes and to image keys before a file is deleted or
// written.
bool NombreSeguro(const QString& nombre) {
    return !nombre.isEmpty() && !nombre.contains(u'/') && !nombre.contains(u'\\') && !nombre.contains(QLatin1String(".."));
}

// A picture's reference for an attribute value.
QString ReferenciaImagen(const QString& nombre) {
    // Percent-encodes the name's UTF-8 bytes, so "A 1#.jpg" becomes "A%201%23.jpg"; a bare "#"
    // would cut the reference short as a fragment. The result is plain ASCII, which makes the
    // Latin-1 conversion lossless.
    return QString::fromLatin1(QUrl::toPercentEncoding(nombre, "-_.!~*'()"));
}

// An attribute with its value between quotes, left out when there is no value: an empty one
// would take the next attribute for its value.
QString Atributo(const char* nombre, const QString& valor) {
    if (valor.trimmed().isEmpty()) return QString();
    // The leading space lets callers join attributes directly after a tag name or one another.
    // Escaping turns a double quote in the value into &quot;, so it cannot end the attribute
    // early.
    return u' ' + QLatin1String(nombre) + QStringLiteral("=\"") + Referencias(valor.toHtmlEscaped()) + u'"';
}

// The text of a defined column's value: case rules apply to text, patterns go to Format.
QString ValorConFormato(const Variant& v, const QString& formato) {
    if (v.isNull() || v.isEmpty()) return QString();
    if (formato.isEmpty()) return v.toText();
    if (dataforms::CampoModelo::EsReglaTexto(formato)) return dataforms::CampoModelo::TextoPorFormato(v.toText(), formato);
    // Text takes a pattern only if that holds one of the text placeholders. A code stored as the
    // string "00123" with the pattern "#,##0" keeps its zeros here instead of being handled as a
    // number.
    if (v.isString()) {
        static const QString kTexto = QStringLiteral("@&<>!");
        const bool patronTexto = std::any_of(formato.begin(), formato.end(), [](QChar c) { return kTexto.contains(c); });
        if (!patronTexto) return v.toText();
    }
    return VbFormat::format(v, formato);
}

}  // namespace

// Escapes before making references; the other order would show "&amp;#937;" as literal text on the
// page.
QString TextoHtml(const QString& texto) { return Referencias(texto.toHtmlEscaped()); }

// State of a single export, created as a local by each export method and gone when it returns. The
// colour strings are either an HTML colour or empty, and an empty one makes Atributo leave the
// attribute out.
struct clsHtml::Exportacion {
    QFile archivo;
    QString carpeta;   // output folder, ending in "/"
    QString imagenes;  // images folder, ending in "/"
    // Picture names in the images folder noted by this export. GetRowStart looks here before
    // referring to a row's picture, and GuardarRegistro saves the list for the next export's
    // cleaning.
    QStringList escritas;
    // Stays false until LimpiarImagenes has used the old record. It stops GuardarRegistro from
    // replacing that record when an export fails earlier.
    bool registro = false;
    int calidad = 100;
    QString cBorde, cTabla, cFilaTitulos, cFuenteTitulos, cFila, cFuenteCelda, cPagina, cEncabezado, cSubEncabezado;
    QString alinLogo;
    QString fondoTabla, fondoPagina;
    std::optional<Espera> espera;  // the wait cursor while a window is there to show it

    // Writes one piece followed by CRLF and empties the caller's string, ready for the next piece.
    // Referencias runs again here to cover inserted HTML and names that were not converted before;
    // references already made are ASCII and pass unchanged. A short write raises error 75.
    void Escribir(QString& pieza) {
        QByteArray b = Cp1252::encode(Referencias(pieza));
        b += "\r\n";
        if (archivo.write(b) != b.size())
            throw VbError(75, QStringLiteral("Error de acceso a la ruta o el archivo: ") + archivo.fileName());
        pieza.clear();
    }
    // Forgets the previous export's pictures and starts the list of this one.
    void LimpiarImagenes() {
        QFile lista(imagenes + kRegistro);
        if (lista.open(QIODevice::ReadOnly)) {
            // Names are checked even though they come from the export's own list, since a changed
            // list must not lead to deletions outside the images folder. A missing list simply
            // means nothing is deleted.
            for (const QString& n : QString::fromUtf8(lista.readAll()).split(u'\n', Qt::SkipEmptyParts))
                if (NombreSeguro(n.trimmed())) QFile::remove(imagenes + n.trimmed());
            lista.close();
        }
        // From here on the old names are used up, so the list can be replaced. The save that
        // follows writes an empty list, as nothing has been noted yet.
        registro = true;
        GuardarRegistro();
    }
    void Anotar(const QString& nombre) {
        if (!escritas.contains(nombre)) escritas << nombre;
    }
    void GuardarRegistro() {
        // Fallo calls this for failures at every stage. If the output file could not be opened,
        // the old pictures are still on disk and their record must survive, so nothing is written.
        if (!registro) return;
        QFile lista(imagenes + kRegistro);
        if (lista.open(QIODevice::WriteOnly | QIODevice::Truncate)) lista.write(escritas.join(u'\n').toUtf8());
    }
    void GuardarJpeg(const QImage& img, const QString& nombre) {
        QImageWriter w(imagenes + nombre, "jpeg");
        w.setQuality(calidad);
        // Noted before writing, so that a file left half written by a failure is still in the
        // record and the next export removes it.
        Anotar(nombre);
        // JPEG has no transparency, so the image is first converted to a format without alpha.
        if (!w.write(img.convertToFormat(QImage::Format_RGB32)))
            throw VbError(75, QStringLiteral("No se pudo escribir la imagen ") + imagenes + nombre + QStringLiteral(": ") +
                                  w.errorString());
    }
};

clsHtml::clsHtml(QObject* parent) : QObject(parent) {}
clsHtml::~clsHtml() = default;

namespace {
// Keeps the earlier value when the new one is not numeric, and tells the user instead of throwing.
// The number is stored as text because it goes straight into an HTML attribute.
void FijarNumero(QString& destino, const Variant& v) {
    if (!VbConvert::isNumeric(v)) {
        Ask::msgBox(QStringLiteral("El valor ingresado no es un número"), vbCritical);
        return;
    }
    destino = v.toText();
}
}  // namespace

void clsHtml::setSizeBorderTable(const Variant& v) { FijarNumero(sizeBorderTable_, v); }
void clsHtml::setFontSizeHeader(const Variant& v) { FijarNumero(fontSizeHeader_, v); }
void clsHtml::setFontSizeSubHeader(const Variant& v) { FijarNumero(fontSizeSubHeader_, v); }
void clsHtml::setFontSizeColumnHeaders(const Variant& v) { FijarNumero(fontSizeColumnHeaders_, v); }
void clsHtml::setFontSizeCell(const Variant& v) { FijarNumero(fontSizeCell_, v); }
void clsHtml::setFontSizeFoother(const Variant& v) { FijarNumero(fontSizeFoother_, v); }

// Sets a property by name, ignoring case, through a table built on the first call; its keys must
// therefore be in lower case. The sizes go through their setters to keep the numeric check. An
// unknown name finds a null function and raises error 438.
void clsHtml::Propiedad(const QString& nombre, const Variant& valor) {
    using Fijar = void (*)(clsHtml&, const Variant&);
    static const QHash<QString, Fijar> propiedades = {
        {QStringLiteral("textheader"), [](clsHtml& h, const Variant& v) { h.TextHeader = v.toText(); }},
        {QStringLiteral("textsubheader"), [](clsHtml& h, const Variant& v) { h.TextSubHeader = v.toText(); }},
        {QStringLiteral("textfoother"), [](clsHtml& h, const Variant& v) { h.TextFoother = v.toText(); }},
        {QStringLiteral("alignfontheader"), [](clsHtml& h, const Variant& v) { h.AlignFontHeader = v.cInt(); }},
        {QStringLiteral("alignfontcolumnheader"), [](clsHtml& h, const Variant& v) { h.AlignFontColumnHeader = v.cInt(); }},
        {QStringLiteral("alignfontcell"), [](clsHtml& h, const Variant& v) { h.AlignFontCell = v.cInt(); }},
        {QStringLiteral("picturelogoalign"), [](clsHtml& h, const Variant& v) { h.PictureLogoAlign = v.cInt(); }},
        {QStringLiteral("fontnameheader"), [](clsHtml& h, const Variant& v) { h.FontNameHeader = v.toText(); }},
        {QStringLiteral("fontnamesubheader"), [](clsHtml& h, const Variant& v) { h.FontNameSubHeader = v.toText(); }},
        {QStringLiteral("fontnamecell"), [](clsHtml& h, const Variant& v) { h.FontNameCell = v.toText(); }},
        {QStringLiteral("bordercolortable"), [](clsHtml& h, const Variant& v) { h.BorderColorTable = v.toText(); }},
        {QStringLiteral("backgroundcolortable"), [](clsHtml& h, const Variant& v) { h.BackGroundColorTable = v.toText(); }},
        {QStringLiteral("backgroundcolorheader"), [](clsHtml& h, const Variant& v) { h.BackGroundColorHeader = v.toText(); }},
        {QStringLiteral("fontcolorcolumnheader"), [](clsHtml& h, const Variant& v) { h.FontColorColumnHeader = v.toText(); }},
        {QStringLiteral("backgroundcolorcell"), [](clsHtml& h, const Variant& v) { h.BackGroundColorCell = v.toText(); }},
        {QStringLiteral("backgroundcolorpage"), [](clsHtml& h, const Variant& v) { h.BackGroundColorPage = v.toText(); }},
        {QStringLiteral("fontcolorheader"), [](clsHtml& h, const Variant& v) { h.FontColorHeader = v.toText(); }},
        {QStringLiteral("fontcolorsubheader"), [](clsHtml& h, const Variant& v) { h.FontColorSubHeader = v.toText(); }},
        {QStringLiteral("fontcolorcell"), [](clsHtml& h, const Variant& v) { h.FontColorCell = v.toText(); }},
        {QStringLiteral("picturelogopath"), [](clsHtml& h, const Variant& v) { h.PictureLogoPath = v.toText(); }},
        {QStringLiteral("picturebackgroundtable"), [](clsHtml& h, const Variant& v) { h.PictureBackGroundTable = v.toText(); }},
        {QStringLiteral("backgroundpicturepage"), [](clsHtml& h, const Variant& v) { h.BackGroundPicturePage = v.toText(); }},
        {QStringLiteral("outputpath"), [](clsHtml& h, const Variant& v) { h.OutputPath = v.toText(); }},
        {QStringLiteral("sizebordertable"), [](clsHtml& h, const Variant& v) { h.setSizeBorderTable(v); }},
        {QStringLiteral("fontsizeheader"), [](clsHtml& h, const Variant& v) { h.setFontSizeHeader(v); }},
        {QStringLiteral("fontsizesubheader"), [](clsHtml& h, const Variant& v) { h.setFontSizeSubHeader(v); }},
        {QStringLiteral("fontsizecolumnheaders"), [](clsHtml& h, const Variant& v) { h.setFontSizeColumnHeaders(v); }},
        {QStringLiteral("fontsizecell"), [](clsHtml& h, const Variant& v) { h.setFontSizeCell(v); }},
        {QStringLiteral("fontsizefoother"), [](clsHtml& h, const Variant& v) { h.setFontSizeFoother(v); }},
    };
    const Fijar f = propiedades.value(nombre.toLower());
    if (!f) throw VbError(438, QStringLiteral("El objeto no acepta esta propiedad o método: ") + nombre);
    f(*this, valor);
}

// Keeps one fragment per position; a second call for the same position replaces the first.
// Position 0 comes before the header, 1 after it, 3 after the subheader, 4 after the table and 5
// after the footer. The HTML goes into the page unescaped, and stays set for later exports by the
// same object.
void clsHtml::InsertHtml(const QString& sValueHtml, int OpTionInsert) {
    for (auto& par : insertados_)
        if (par.first == OpTionInsert) {
            par.second = sValueHtml;
            return;
        }
    insertados_.append({OpTionInsert, sValueHtml});
}

// Gives an empty string for a position without a fragment, so the page pieces can append the
// result without checking.
QString clsHtml::GetInsertedHtml(int posicion) const {
    for (const auto& par : insertados_)
        if (par.first == posicion) return par.second;
    return QString();
}

// Red is in the low byte, green in the next and blue in the third, the reverse of the HTML order.
// For example, 33023 is 0080FF in hexadecimal: red FF, green 80, blue 00, giving "#FF8000". The
// masks drop the bits above the third byte.
QString clsHtml::GetHexadecimalFromRgb(int Color) {
    const int r = Color & 255, g = (Color & 65280) / 256, b = (Color & 16711680) / 65536;
    return QStringLiteral("#%1%2%3")
        .arg(r, 2, 16, QLatin1Char('0'))
        .arg(g, 2, 16, QLatin1Char('0'))
        .arg(b, 2, 16, QLatin1Char('0'))
        .toUpper();
}

// Blank stays blank, which leaves the attribute out of the page. Text with a "#" is taken as an
// HTML colour already, and the rest is read as a number with red in the low byte.
QString clsHtml::GetHtmlColor(const QString& color) {
    if (color.trimmed().isEmpty()) return QString();
    if (color.contains(u'#')) return color;
    return GetHexadecimalFromRgb(Variant(color).cLng());
}

// Cuts after the last separator of either kind and ends the folder in exactly one slash:
// "/srv/web/pagina.htm" gives "/srv/web/". With no separator there is no folder part to keep, so
// both callers test for one first.
QString clsHtml::GetFolderPath(const QString& path) {
    const qsizetype i = std::max(path.lastIndexOf(u'\\'), path.lastIndexOf(u'/'));
    QString c = FileSystem::localSeparators(path.left(i + 1));
    while (c.endsWith(u'/')) c.chop(1);
    return c + u'/';
}

// Skips a zero or negative total, which would break the division, and a share above 100. Halves
// round to the even number in the default rounding mode: 1 of 8 is 12.5 and reports 12, while 3 of
// 8 is 37.5 and reports 38.
void clsHtml::RaiseProgress(long long total, long long actual) {
    if (total <= 0) return;
    const double p = static_cast<double>(actual) * 100.0 / static_cast<double>(total);
    if (p <= 100) emit ProgressExport(static_cast<qint16>(std::nearbyint(p)));
}

// --------------------------------------------------------------------------------------------
// Page pieces

void clsHtml::PrepareColors(Exportacion& e) const {
    // Colours are converted once per export. This has to come before PrepareBackgroundPictures,
    // which blanks some of them, as running it later would bring them back.
    e.cBorde = GetHtmlColor(BorderColorTable);
    e.cTabla = GetHtmlColor(BackGroundColorTable);
    e.cFilaTitulos = GetHtmlColor(BackGroundColorHeader);
    e.cFuenteTitulos = GetHtmlColor(FontColorColumnHeader);
    e.cFila = GetHtmlColor(BackGroundColorCell);
    e.cFuenteCelda = GetHtmlColor(FontColorCell);
    e.cPagina = GetHtmlColor(BackGroundColorPage);
    e.cEncabezado = GetHtmlColor(FontColorHeader);
    e.cSubEncabezado = GetHtmlColor(FontColorSubHeader);
}

void clsHtml::PrepareAlignments(Exportacion& e) {
    // These words live in the object, so an unknown code keeps the word of its previous export.
    // The logo's word starts from empty instead, so an unknown code there leaves the align
    // attribute out.
    alinColumnHeader_ = PalabraAlineacion(AlignFontColumnHeader, alinColumnHeader_);
    alinCell_ = PalabraAlineacion(AlignFontCell, alinCell_);
    alinHeader_ = PalabraAlineacion(AlignFontHeader, alinHeader_);
    e.alinLogo = PalabraAlineacion(PictureLogoAlign, QString()).toLower();
}

// Copies a background picture under a name made of the base, the time and the original extension,
// and returns its reference relative to the page. An empty origin returns empty without a word; a
// missing file shows a message and the export goes on without it.
QString clsHtml::CopyPictureToImages(Exportacion& e, const QString& origen, const QString& base) {
    const QString nombre = base + HoraDelDia();
    QDir().mkpath(e.imagenes);
    if (origen.isEmpty()) return QString();
    const QString ruta = FileSystem::resolveCase(origen);
    if (!QFileInfo(ruta).isFile()) {
        Ask::msgBox(QStringLiteral("No se encontró la ruta del archivo: ") + origen, vbCritical,
                    QStringLiteral("Error al cargar imagen"));
        return QString();
    }
    const QString archivo = nombre + u'.' + QFileInfo(ruta).suffix();
    // QFile::copy does not overwrite, so an existing file of the same name has to go first.
    QFile::remove(e.imagenes + archivo);
    QFile::copy(ruta, e.imagenes + archivo);  // a failed copy still leaves the reference
    e.Anotar(archivo);
    return QStringLiteral("imagenes/") + ReferenciaImagen(archivo);
}

// Needs the colours from PrepareColors and must run before GetPageHead and GetTableHead, which
// read the results. A picture takes the place of the colour behind it.
void clsHtml::PrepareBackgroundPictures(Exportacion& e) {
    e.fondoTabla.clear();
    e.fondoPagina.clear();
    const QString tabla = CopyPictureToImages(e, PictureBackGroundTable, QStringLiteral("PictureBackGroundTable"));
    if (!tabla.isEmpty()) {
        e.fondoTabla = Atributo("background", tabla);
        e.cTabla.clear();
        // The row colour goes too, because coloured rows would cover the table's picture. The
        // title row keeps its own colour.
        e.cFila.clear();
    }
    const QString pagina = CopyPictureToImages(e, BackGroundPicturePage, QStringLiteral("BackGroundPicturePage"));
    if (!pagina.isEmpty()) {
        e.fondoPagina = Atributo("background", pagina);
        e.cPagina.clear();
    }
}

QString clsHtml::GetPageHead(Exportacion& e) {
    // The page's bytes are the single-byte code page Escribir writes.
    QString t = QStringLiteral("<HTML><HEAD><META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=windows-1252\">"
                               "<META HTTP-EQUIV=\"PRAGMA\" CONTENT=\"NO-CACHE\"></HEAD><BODY") +
                e.fondoPagina + Atributo("BGCOLOR", e.cPagina) + QStringLiteral(">\r\n");
    // A missing logo file shows a message and the page continues without it, while a failed copy
    // throws and ends the export. The name is noted before the copy, so the record holds it in
    // both outcomes of the copy.
    if (!PictureLogoPath.isEmpty()) {
        const QString ruta = FileSystem::resolveCase(PictureLogoPath);
        if (QFileInfo(ruta).isFile()) {
            const QString archivo = QStringLiteral("logo") + HoraDelDia() + u'.' + QFileInfo(ruta).suffix();
            QFile::remove(e.imagenes + archivo);
            e.Anotar(archivo);
            if (!QFile::copy(ruta, e.imagenes + archivo))
                throw VbError(75, QStringLiteral("No se pudo copiar el logo ") + PictureLogoPath);
            t += QStringLiteral("<p") + Atributo("align", e.alinLogo) + QStringLiteral("><img src=\"imagenes/") +
                 ReferenciaImagen(archivo) + QStringLiteral("\"></p>");
        } else {
            Ask::msgBox(QStringLiteral("No se ha encontrado el archivo para el logo ") + PictureLogoPath, vbCritical);
        }
    }
    t += GetInsertedHtml(0);
    t += QStringLiteral("<p") + Atributo("align", alinHeader_) + QStringLiteral("><font") + Atributo("face", FontNameHeader) +
         Atributo("size", fontSizeHeader_) + Atributo("color", e.cEncabezado) + u'>' + TextoHtml(TextHeader) +
         QStringLiteral("</font></p><HR>");
    t += GetInsertedHtml(1);
    t += QStringLiteral("<p><font") + Atributo("face", FontNameSubHeader) + Atributo("size", fontSizeSubHeader_) +
         Atributo("color", e.cSubEncabezado) + u'>' + TextoHtml(TextSubHeader) + QStringLiteral("</font></p><HR>");
    t += GetInsertedHtml(3);
    return t;
}

// Leaves the title row open: the caller adds the title cells and the closing TR. The empty first
// TH stands above the picture cell that GetRowStart puts at the start of a row; without it the
// titles would be shifted one column to the left.
QString clsHtml::GetTableHead(const Exportacion& e) const {
    return QStringLiteral("<TABLE width=\"100%\"") + e.fondoTabla + Atributo("BORDER", sizeBorderTable_) +
           Atributo("Bordercolor", e.cBorde) + Atributo("bgcolor", e.cTabla) + QStringLiteral(">\r\n<TR") +
           Atributo("bgcolor", e.cFilaTitulos) + QStringLiteral("> \r\n <TH width=\"16px\"></TH>\r\n");
}

QString clsHtml::GetColumnHeaderCell(const Exportacion& e, const QString& titulo) const {
    return QStringLiteral(" <TH><div") + Atributo("align", alinColumnHeader_) + QStringLiteral("><font") +
           Atributo("size", fontSizeColumnHeaders_) + Atributo("face", FontNameHeader) + Atributo("color", e.cFuenteTitulos) +
           u'>' + TextoHtml(titulo.trimmed()) + QStringLiteral("</font></div></TH>\r\n");
}

// Opens a row with its picture cell, which is there even without a picture so the columns stay in
// line. The file name must match the noted one letter for letter, including case: ExportarHTML
// uses ".JPG" and ExportHtml ".jpg". The cierre text carries the last attributes and the ">" of
// the img tag.
QString clsHtml::GetRowStart(const Exportacion& e, int ancho, int alto, const QString& archivo,
                             const QString& cierre) const {
    // A row whose picture was not written shows none rather than a broken one.
    const QString imagen = e.escritas.contains(archivo)
                               ? QStringLiteral("<img src=\"imagenes/") + ReferenciaImagen(archivo) + QStringLiteral("\" width=\"") +
                                     QString::number(ancho) + QStringLiteral("\" height=\"") + QString::number(alto) + u'"' + cierre
                               : QString();
    return QStringLiteral("<TR") + Atributo("bgcolor", e.cFila) + QStringLiteral(" > \r\n<td width=\"") + QString::number(ancho) +
           QStringLiteral("\">") + imagen + QStringLiteral("</td>");
}

// The first text cell gets two hard spaces to set it off from the picture. They are added outside
// TextoHtml, which would escape them and show them as text.
QString clsHtml::GetCell(const Exportacion& e, const QString& alineacion, const QString& valor, bool primera) const {
    return QStringLiteral(" <td><div") + Atributo("align", alineacion) + QStringLiteral("><font") +
           Atributo("color", e.cFuenteCelda) + Atributo("size", fontSizeCell_) + Atributo("face", FontNameCell) + u'>' +
           (primera ? QStringLiteral("&nbsp;&nbsp;") : QString()) + TextoHtml(valor) + QStringLiteral("</font></div></td>\r\n");
}

// Closes the table opened by GetTableHead, then the body and the page. The footer takes the
// header's text colour.
QString clsHtml::GetPageEnd(const Exportacion& e) const {
    return QStringLiteral("</table>\r\n<BR>") + GetInsertedHtml(4) + QStringLiteral("<HR><font face=\"verdana\"") +
           Atributo("size", fontSizeFoother_) + Atributo("color", e.cEncabezado) + u'>' + TextoHtml(TextFoother) +
           QStringLiteral("</font><P>") + GetInsertedHtml(5) + QStringLiteral("</BODY></HTML>");
}

// --------------------------------------------------------------------------------------------
// Exports

// Output folder, events, colours, alignments, output file and images folder; false when there
// is no folder to write to.
bool clsHtml::Empezar(Exportacion& e, int calidad) {
    const QString salida = OutputPath.trimmed();
    // A bare name such as "pagina.htm" is refused, since the folder is taken from the path.
    // EndExport is emitted here because Exportar emits nothing when its body returns false.
    if (!salida.contains(u'\\') && !salida.contains(u'/')) {
        Ask::msgBox(kSinRuta, vbExclamation);
        emit EndExport();
        return false;
    }
    e.carpeta = GetFolderPath(salida);
    e.imagenes = e.carpeta + QStringLiteral("imagenes/");
    if (!QDir().mkpath(e.carpeta))
        throw VbError(76, QStringLiteral("No se encontró la ruta de acceso: ") + e.carpeta);
    emit InitExport();
    e.calidad = calidad;
    PrepareColors(e);
    PrepareAlignments(e);
    e.archivo.setFileName(FileSystem::localSeparators(salida));
    if (!e.archivo.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw VbError(75, QStringLiteral("Error de acceso a la ruta o el archivo: ") + e.archivo.fileName());
    if (!QDir().mkpath(e.imagenes))
        throw VbError(76, QStringLiteral("No se encontró la ruta de acceso: ") + e.imagenes);
    // Cleaning waits until the output file is open and the images folder exists, so an export that
    // fails before this leaves the earlier pictures and their record in place. It must also come
    // before the first picture is saved.
    e.LimpiarImagenes();
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) e.espera.emplace();
    return true;
}

// The tail every export shares: after the body has written the rows, the page end, the record of
// the pictures written and the close; an error closes what was written and is told, or in debug
// mode is thrown on with the record kept.
bool clsHtml::Exportar(Exportacion& e, bool depuracion, const std::function<bool()>& cuerpo) {
    try {
        // A body returns false before the output file has been opened, having told the user and
        // emitted EndExport itself, so there is nothing to finish here.
        if (!cuerpo()) return false;
        QString pieza = GetPageEnd(e);
        e.Escribir(pieza);
        e.GuardarRegistro();
        e.archivo.close();
        e.espera.reset();
        emit EndExport();
        return true;
    } catch (const VbError& err) {
        // The wait cursor goes before the message box or the rethrow, so the user does not answer
        // a message under it.
        e.espera.reset();
        if (depuracion) {
            e.GuardarRegistro();
            throw;
        }
        Fallo(e, err.number(), err.description());
    } catch (const std::exception& err) {
        e.espera.reset();
        if (depuracion) {
            e.GuardarRegistro();
            throw;
        }
        // Exceptions other than VbError carry no number of their own and are shown as number 5.
        Fallo(e, 5, QString::fromUtf8(err.what()));
    }
    return false;
}

// Leaves the part of the page already written on disk, closed but without its end. The pictures
// are recorded first so the next export can remove them. EndExport is emitted on failure too, so
// the result of the export, not the signal, tells whether it succeeded.
void clsHtml::Fallo(Exportacion& e, int numero, const QString& descripcion) {
    e.GuardarRegistro();
    e.archivo.close();
    Ask::msgBox(descripcion, vbCritical, QStringLiteral("N° de error: ") + QString::number(numero));
    emit EndExport();
}

bool clsHtml::ExportarHTML(ado::Recordset& rs, const QString& ImagePath, QWidget* frm, int intJPG_Quality, int ImgWidth,
                           int ImgHeight, const QString& SufijoFoto, const appdef::cCampos* cmps) {
    Q_UNUSED(frm);
    Exportacion e;
    return Exportar(e, Sesion().modoDepuracion, [&] {
        // The two passes below move through this clone, and MoveFirst and MoveNext are not called
        // on the caller's recordset.
        auto copia = TsrAdoBL::Clone(rs, false, -1);
        ado::Recordset& c = *copia;
        // The page's pictures must never land among the photos they are made from.
        const QString fotos = QDir::cleanPath(FileSystem::resolveCase(mFotos::CarpetaFotos(ImagePath)));
        const QString salida = OutputPath.trimmed();
        if (salida.contains(u'\\') || salida.contains(u'/')) {
            const QString imagenes = QDir::cleanPath(GetFolderPath(salida) + QStringLiteral("imagenes"));
            const QFileInfo fi(imagenes), ff(fotos);
            // Compares the cleaned paths, then the canonical ones, which also see through symbolic
            // links. A path that does not exist has an empty canonical form, and two empty ones
            // would look equal, hence both must exist. The test comes before Empezar, which
            // deletes recorded pictures in that folder.
            const bool misma = imagenes == fotos || (fi.exists() && ff.exists() && fi.canonicalFilePath() == ff.canonicalFilePath());
            if (misma) {
                Ask::msgBox(QStringLiteral("La carpeta de imágenes de la página no puede ser la carpeta de fotos de los "
                                           "productos: ") + imagenes,
                            vbExclamation);
                emit EndExport();
                return false;
            }
        }
        if (!Empezar(e, intJPG_Quality)) return false;

        // Photos of the folder by their name in capitals: a code finds its photo in any case.
        QHash<QString, QString> porNombre;
        // If two files differ only in case, the one listed later takes the entry.
        for (const QString& n : QDir(fotos).entryList(QDir::Files | QDir::Hidden))
            porNombre.insert(n.toUpper(), n);

        const int campos = c.Fields().Count();
        if (c.RecordCount() > 0) {
            // First pass: the thumbnails are written before the rows, because GetRowStart shows a
            // picture only if it has been noted. With code "a12" and suffix "_1", the photo is
            // looked up as "A12_1.JPG" and saved as "a12_1.JPG".
            c.MoveFirst();
            while (!c.isEOF()) {
                const QString nombre = c.Fields().Item(0).Value().toText() + SufijoFoto;
                const auto foto = porNombre.constFind((nombre + QStringLiteral(".jpg")).toUpper());
                if (NombreSeguro(nombre) && foto != porNombre.constEnd()) {
                    QImageReader lector(fotos + u'/' + *foto);
                    // Applies the orientation stored in the photo before it is reduced; otherwise
                    // a photo taken with the camera turned could appear on its side.
                    lector.setAutoTransform(true);
                    const QImage img = lector.read();
                    // A photo that exists but cannot be read ends the export, whereas a code
                    // without a photo just gets an empty picture cell.
                    if (img.isNull()) throw VbError(481, QStringLiteral("Imagen no válida: ") + fotos + u'/' + *foto);
                    e.GuardarJpeg(clsCDImage::CreateThumbNail(img, QSize(ImgWidth, ImgHeight)), nombre + QStringLiteral(".JPG"));
                    // Lets pending events run between photos, which means other handlers of the
                    // program can run in the middle of the export.
                    QCoreApplication::processEvents();
                }
                c.MoveNext();
            }
        }

        PrepareBackgroundPictures(e);
        QString pieza = GetPageHead(e);
        e.Escribir(pieza);

        // Columns: (title, field, format, alignment); field -1 is a definition without its column.
        struct Columna {
            QString titulo;
            int campo = -1;
            QString formato;
            int alineacion = 0;
        };
        QList<Columna> columnas;
        if (cmps) {
            // The first column is field 0 whatever its definition names; the definition gives just
            // the title. Definitions are numbered from 1, so the loop below starts at the second.
            columnas << Columna{cmps->Count() > 0 ? cmps->Item(1)->Titulo : c.Fields().Item(0).Name(), 0, {}, AlignFontCell};
            for (int k = 2; k <= cmps->Count(); ++k) {
                const auto d = cmps->Item(k);
                int campo = -1;
                // Finds the field by name in any case, taking the first match. Without one the
                // column keeps its title and its cells are empty.
                for (int f = 0; f < campos; ++f)
                    if (c.Fields().Item(f).Name().compare(d->Nombre, Qt::CaseInsensitive) == 0) {
                        campo = f;
                        break;
                    }
                columnas << Columna{d->Titulo, campo, d->Formato, d->Alineacion};
            }
        } else {
            for (int f = 0; f < campos; ++f) {
                const QString n = c.Fields().Item(f).Name();
                // Without definitions the field named COSTOVAL is left out of the page, unless it
                // is the first, which serves as the code.
                if (f > 0 && n.trimmed().toUpper() == QLatin1String("COSTOVAL")) continue;
                columnas << Columna{n, f, {}, AlignFontCell};
            }
        }
        pieza = GetTableHead(e);
        for (const Columna& col : columnas) pieza += GetColumnHeaderCell(e, col.titulo);
        pieza += QStringLiteral("</TR>");
        e.Escribir(pieza);

        if (c.RecordCount() > 0) {
            c.MoveFirst();
            while (!c.isEOF()) {
                const QString codigo = c.Fields().Item(0).Value().toText();
                pieza = GetRowStart(e, ImgWidth, ImgHeight, codigo + SufijoFoto + QStringLiteral(".JPG"),
                                    QStringLiteral(" align=\"absmiddle\" ALT=\"SINFOTO\">"));
                pieza += GetCell(e, alinCell_, codigo, true);
                // Starts empty on each row, so an unknown alignment repeats that of the column
                // before it in the same row. Alignments 2, 7 and 1 give Right, Right and Center; a
                // 7 in the first defined column after the code gives no attribute.
                QString alinDef;  // set by the definitions of this export
                for (int i = 1; i < columnas.size(); ++i) {
                    const Columna& col = columnas[i];
                    if (!cmps) {
                        pieza += GetCell(e, alinCell_, c.Fields().Item(col.campo).Value().toText(), false);
                        continue;
                    }
                    alinDef = PalabraAlineacion(col.alineacion, alinDef);
                    const QString valor = col.campo < 0 ? QString() : ValorConFormato(c.Fields().Item(col.campo).Value(), col.formato);
                    pieza += GetCell(e, alinDef, valor, false);
                }
                pieza += QStringLiteral("</TR>");
                // Written row by row, so the whole page is not held in one string.
                e.Escribir(pieza);
                c.MoveNext();
            }
        }
        return true;
    });
}

bool clsHtml::ExportHtml(QTreeWidget* ListView, const ListaImagenes* ImageList, int intJPG_Quality) {
    Exportacion e;
    // Debug mode is off here, so errors caught by Exportar end in a message and a false result
    // rather than being thrown on.
    return Exportar(e, false, [&] {
        if (!Empezar(e, intJPG_Quality)) return false;
        const QSize tamano = ImageList ? ImageList->tamano : QSize(0, 0);
        if (ImageList) {
            for (int i = 0; i < ImageList->imagenes.size(); ++i) {
                const auto& [clave, img] = ImageList->imagenes[i];
                // An image without a key is named by its position counted from 1: the third
                // becomes "3.jpg". An item shows it if its kRolImagen data reads as "3".
                const QString nombre = (clave.isEmpty() ? QString::number(i + 1) : clave) + QStringLiteral(".jpg");
                if (!NombreSeguro(nombre)) continue;
                // Each picture is drawn from the top left corner on a canvas of the list's size: a
                // larger one is cut and a smaller one leaves background around it. The list's base
                // colour fills what is transparent, and a null image gives a plain canvas.
                QImage lienzo(tamano, QImage::Format_RGB32);
                lienzo.fill(ListView ? ListView->palette().color(QPalette::Base) : QColor(Qt::white));
                if (!img.isNull()) {
                    QPainter p(&lienzo);
                    p.drawImage(QPoint(0, 0), img);
                }
                e.GuardarJpeg(lienzo, nombre);
                QCoreApplication::processEvents();
            }
        }
        PrepareBackgroundPictures(e);
        QString pieza = GetPageHead(e);
        e.Escribir(pieza);
        const int columnas = ListView ? ListView->columnCount() : 0;
        pieza = GetTableHead(e);
        for (int i = 0; i < columnas; ++i) pieza += GetColumnHeaderCell(e, ListView->headerItem()->text(i));
        pieza += QStringLiteral("</TR>");
        e.Escribir(pieza);
        const int items = ListView ? ListView->topLevelItemCount() : 0;
        // Goes through the top-level items; their children are not written.
        for (int n = 0; n < items; ++n) {
            const QTreeWidgetItem* it = ListView->topLevelItem(n);
            const QString icono = it->data(0, kRolImagen).toString();
            pieza = GetRowStart(e, tamano.width(), tamano.height(), icono + QStringLiteral(".jpg"),
                                QStringLiteral(" align=\"absmiddle\">"));
            // A tree without columns still gets one text cell per item.
            for (int i = 0; i < std::max(columnas, 1); ++i) pieza += GetCell(e, alinCell_, it->text(i), i == 0);
            pieza += QStringLiteral("</TR>");
            e.Escribir(pieza);
            RaiseProgress(items, n + 1);
        }
        return true;
    });
}

// --------------------------------------------------------------------------------------------
// Dialogs

QString clsHtml::BrowseForFolder(QWidget* owner, const QString& sTitle) {
    Q_UNUSED(owner);
    return Ask::folder(sTitle);
}

QString clsHtml::ShowOpenFileDialog(const QString& sfilter, const QString& sTitle, const QString& sInitialDir) {
    QString filtro = sfilter.trimmed().isEmpty() ? QStringLiteral("Todos los archivos (*.*)|*.*") : sfilter;
    // Filters may come separated by null characters, with extra ones at the end. "Html", null,
    // "*.htm", null, null becomes "Html|*.htm" once the trailing bars are cut.
    filtro.replace(QChar(0), u'|');
    while (filtro.endsWith(u'|')) filtro.chop(1);
    return Ask::openFile(sTitle, filtro, sInitialDir).trimmed();
}

QString GetFilterExtension(const QString& filtros, int indice) {
    QString lista = filtros;
    lista.replace(QChar(0), u'|');
    const QStringList partes = lista.split(u'|');
    const int k = 2 * indice - 1;
    if (indice < 1 || k >= partes.size()) return QString();
    const QString patron = partes[k].trimmed();
    if (indice == 1 ? patron == QLatin1String("*.*") : patron.contains(QLatin1String("*.*"))) return QString();
    return u'.' + QString(patron).remove(QStringLiteral("*."));
}

QString clsHtml::ShowSaveFileDialog(const QString& sExtensiones, const QString& sTitle, int FilterIndex) {
    QString filtro = sExtensiones;
    while (filtro.endsWith(u'|')) filtro.chop(1);
    int elegido = FilterIndex;
    // The dialog receives the address of elegido so that the filter chosen there, rather than the
    // initial one, can decide the extension.
    const QString ruta = Ask::saveFile(sTitle, filtro, FilterIndex, QString(), QString(), &elegido).trimmed();
    if (ruta.isEmpty()) return QString();
    const QString ext = GetFilterExtension(filtro, elegido);
    // The extension is added only when missing, in any case: with ".htm", "pagina" becomes
    // "pagina.htm" and "pagina.HTM" stays as typed.
    if (ext.isEmpty() || ruta.endsWith(ext, Qt::CaseInsensitive)) return ruta;
    return ruta + ext;
}

int clsHtml::ShowCommonDialogoColor(int OptionDialog) { return Ask::colour(0, OptionDialog == 2); }

bool clsHtml::OpenFile(const QString& SpathFile) { return xl::Application::openWithDesktop(SpathFile); }

}  // namespace telvar::comms
