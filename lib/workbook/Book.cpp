#include "Book.h"

#include "FormulaRefs.h"
#include "SheetScanner.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <charconv>
#include <cstring>
#include <sstream>

namespace telvar::xl::detail {

namespace {

const char* const kNsMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const char* const kNsRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
const char* const kRelWorksheet = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet";
const char* const kRelSst = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings";
const char* const kRelStyles = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles";
const char* const kCtWorksheet = "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml";
const char* const kCtSst = "application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml";
const char* const kCtStyles = "application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml";

constexpr unsigned kParseFlags = pugi::parse_default | pugi::parse_declaration | pugi::parse_ws_pcdata;

bool endsWith(const char* s, const char* tail)
{
    const size_t a = std::strlen(s), b = std::strlen(tail);
    return a >= b && std::strcmp(s + a - b, tail) == 0;
}

QByteArray serialize(const pugi::xml_document& doc)
{
    std::ostringstream os;
    doc.save(os, "", pugi::format_raw, pugi::encoding_utf8);
    const std::string s = os.str();
    return QByteArray(s.data(), qsizetype(s.size()));
}

void parseOrFail(pugi::xml_document& doc, const QByteArray& bytes, const QString& part)
{
    const pugi::xml_parse_result r = doc.load_buffer(bytes.constData(), size_t(bytes.size()), kParseFlags, pugi::encoding_utf8);
    if (!r)
        fail(kErrApp, QStringLiteral("El libro está dañado: la parte %1 no se puede leer (%2).").arg(part, QString::fromUtf8(r.description())));
}

int parseIntAttr(const char* s, int def)
{
    int v = def;
    if (s && *s) {
        std::from_chars(s, s + std::strlen(s), v);
    }
    return v;
}


} // namespace

// ---------------------------------------------------------------- helpers

void fail(int number, const QString& description)
{
    throw telvar::VbError(number, description);
}

pugi::xml_node childByLocal(const pugi::xml_node& parent, const char* local)
{
    for (pugi::xml_node n = parent.first_child(); n; n = n.next_sibling())
        if (n.type() == pugi::node_element && std::strcmp(localName(n), local) == 0)
            return n;
    return {};
}

QByteArray prefixOf(const pugi::xml_node& n)
{
    const char* s = n.name();
    const char* colon = std::strchr(s, ':');
    return colon ? QByteArray(s, qsizetype(colon - s + 1)) : QByteArray();
}

QString decodeOoxmlText(const char* s)
{
    QString out = QString::fromUtf8(s);
    if (!out.contains(QStringLiteral("_x")))
        return out;
    QString r;
    r.reserve(out.size());
    for (qsizetype i = 0; i < out.size(); ++i) {
        if (out[i] == u'_' && i + 6 < out.size() && out[i + 1] == u'x' && out[i + 6] == u'_') {
            bool ok = false;
            const uint code = out.mid(i + 2, 4).toUInt(&ok, 16);
            if (ok) {
                r += QChar(char16_t(code));
                i += 6;
                continue;
            }
        }
        r += out[i];
    }
    return r;
}

void appendEscaped(QByteArray& out, const QString& text, bool attribute)
{
    const QByteArray u = text.toUtf8();
    for (char ch : u) {
        const unsigned char c = static_cast<unsigned char>(ch);
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': if (attribute) out += "&quot;"; else out += ch; break;
        case '\n': if (attribute) out += "&#10;"; else out += ch; break;
        case '\r': if (attribute) out += "&#13;"; else out += "_x000D_"; break;
        case '\t': if (attribute) out += "&#9;"; else out += ch; break;
        default:
            if (c < 0x20) {   // not allowed in XML 1.0: the workbook escape
                char buf[8];
                std::snprintf(buf, sizeof buf, "_x%04X_", c);
                out += buf;
            } else {
                out += ch;
            }
        }
    }
}

// ---------------------------------------------------------------- shared strings

void SharedStrings::load(const QByteArray& xml)
{
    originalXml_ = xml;
    items_ = scanStringItems(xml.constData(), xml.constData() + xml.size());
    original_ = int(items_.size());
    lookup_.clear();
    indexed_ = false;
}

void SharedStrings::markWritten(const QByteArray& xml)
{
    originalXml_ = xml;
    original_ = int(items_.size());
}

const QString& SharedStrings::at(int i) const
{
    static const QString none;
    return i >= 0 && i < int(items_.size()) ? items_[size_t(i)] : none;
}

int SharedStrings::add(const QString& s)
{
    if (!indexed_) {
        for (int i = 0; i < int(items_.size()); ++i)
            lookup_.insert(items_[size_t(i)], i);
        indexed_ = true;
    }
    if (auto it = lookup_.constFind(s); it != lookup_.constEnd())
        return *it;
    items_.push_back(s);
    const int i = int(items_.size()) - 1;
    lookup_.insert(s, i);
    return i;
}

QByteArray SharedStrings::xml() const
{
    QByteArray added;
    for (size_t i = size_t(original_); i < items_.size(); ++i) {
        const QString& s = items_[i];
        const bool keepSpace = !s.isEmpty() && (s.front().isSpace() || s.back().isSpace());
        added += keepSpace ? "<si><t xml:space=\"preserve\">" : "<si><t>";
        appendEscaped(added, s, false);
        added += "</t></si>";
    }
    if (originalXml_.isEmpty()) {
        QByteArray out = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<sst xmlns=\"";
        out += kNsMain;
        out += "\">";
        out += added;
        out += "</sst>";
        return out;
    }
    // Keep the strings read as they were (rich text included): insert the new ones before
    // the closing tag and drop the counts, which are optional and now stale.
    QByteArray out = originalXml_;
    const qsizetype close = out.lastIndexOf("</");
    const qsizetype selfClose = out.lastIndexOf("/>");
    const qsizetype rootStart = [&] {
        qsizetype p = 0;
        while ((p = out.indexOf('<', p)) >= 0) {
            if (out[p + 1] != '?' && out[p + 1] != '!')
                return p;
            ++p;
        }
        return qsizetype(-1);
    }();
    const qsizetype rootEnd = out.indexOf('>', rootStart);
    if (rootStart < 0 || rootEnd < 0)
        return out;
    if (close < rootEnd && selfClose == rootEnd - 1) {
        // <sst .../> with no strings at all
        const QByteArray tag = out.mid(rootStart + 1, rootEnd - rootStart - 2);
        const QByteArray name = tag.left(tag.indexOf(' ') < 0 ? tag.size() : tag.indexOf(' ')).trimmed();
        out = out.left(rootEnd - 1) + '>' + added + "</" + name + '>' + out.mid(rootEnd + 1);
    } else {
        out.insert(close, added);
    }
    QByteArray head = out.mid(rootStart, rootEnd - rootStart);
    for (const char* attr : {" count=\"", " uniqueCount=\""}) {
        const qsizetype a = head.indexOf(attr);
        if (a >= 0) {
            const qsizetype e = head.indexOf('"', a + qsizetype(std::strlen(attr)));
            head.remove(a, e - a + 1);
        }
    }
    out.replace(rootStart, rootEnd - rootStart, head);
    return out;
}

// ---------------------------------------------------------------- book

Book::Book()
{
    styles.attach(this);
}

Book::~Book()
{
    closeAll();
}

void Book::closeAll()
{
    for (auto& s : sheets)
        s->book = nullptr;
}

Book& Sheet::owner() const
{
    if (!book)
        fail(kErrApp, QStringLiteral("La hoja ya no existe: fue eliminada o su libro está cerrado."));
    return *book;
}

QString Book::resolveTarget(const QString& base, const QString& target) const
{
    if (target.startsWith(u'/'))
        return target.mid(1);
    QString dir = base.contains(u'/') ? base.left(base.lastIndexOf(u'/') + 1) : QString();
    QString t = target;
    while (t.startsWith(QStringLiteral("../"))) {
        t = t.mid(3);
        dir.chop(1);
        dir = dir.contains(u'/') ? dir.left(dir.lastIndexOf(u'/') + 1) : QString();
    }
    if (t.startsWith(QStringLiteral("./")))
        t = t.mid(2);
    return dir + t;
}

QString Book::relsPartOf(const QString& part) const
{
    const qsizetype slash = part.lastIndexOf(u'/');
    return part.left(slash + 1) + QStringLiteral("_rels/") + part.mid(slash + 1) + QStringLiteral(".rels");
}

void Book::openFile(const QString& filePath, bool ro)
{
    QFileInfo fi(filePath);
    path = fi.absoluteFilePath();
    name = fi.fileName();
    readOnly = ro;
    QFile f(filePath);
    if (!fi.exists() || !fi.isFile())
        fail(kErrApp, QStringLiteral("No se encuentra el archivo '%1'.").arg(filePath));
    if (!f.open(QIODevice::ReadOnly))
        fail(kErrApp, QStringLiteral("No se puede abrir el archivo '%1': %2.").arg(filePath, f.errorString()));
    QByteArray bytes = f.readAll();
    f.close();

    if (bytes.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")) {
        // A compound file: either a legacy workbook or a password-protected new one.
        static const char enc[] = "E\0n\0c\0r\0y\0p\0t\0i\0o\0n\0I\0n\0f\0o\0";
        if (bytes.contains(QByteArray(enc, sizeof enc - 1)))
            fail(kErrApp, QStringLiteral("El libro '%1' está protegido con contraseña y no se puede abrir.").arg(name));
        source = SourceKind::Xls;
        loadXls(path);
        return;
    }
    if (!bytes.startsWith("PK")) {
        fail(kErrApp, QStringLiteral("El archivo '%1' no es un libro de Excel o está dañado.").arg(name));
    }
    QString err;
    if (!pkg.open(std::move(bytes), err))
        fail(kErrApp, QStringLiteral("El libro '%1' está dañado: %2.").arg(name, err));
    // Under the bound of each part's packing, parts together may still unpack past what the
    // workstation holds (a 17 MB book at 94 times is 1,6 GB): the book as a whole is bounded too.
    if (pkg.unpackedSize() > Package::kMaxUnpacked) {
        const QString mb = QString::number(pkg.unpackedSize() >> 20);
        pkg.reset();
        fail(kErrApp, QStringLiteral("El libro '%1' ocupa %2 MB al descomprimirlo, más de los %3 MB que el programa lee de un "
                                     "libro; no se abre: guarde en otro libro solo las hojas que se necesitan.")
                          .arg(name, mb, QString::number(Package::kMaxUnpacked >> 20)));
    }
    source = SourceKind::Xlsx;
    loadPackage();
}

void Book::loadPackage()
{
    QString err;
    QByteArray bytes;
    if (!pkg.read(QStringLiteral("[Content_Types].xml"), bytes, err))
        fail(kErrApp, QStringLiteral("El archivo '%1' no es un libro de Excel o está dañado.").arg(name));
    parseOrFail(contentTypes_, bytes, QStringLiteral("[Content_Types].xml"));

    // The main part, from the package relationships.
    workbookPart_ = QStringLiteral("xl/workbook.xml");
    if (pkg.read(QStringLiteral("_rels/.rels"), bytes, err)) {
        pugi::xml_document rels;
        parseOrFail(rels, bytes, QStringLiteral("_rels/.rels"));
        for (pugi::xml_node r : rels.document_element().children())
            if (endsWith(r.attribute("Type").value(), "/officeDocument"))
                workbookPart_ = resolveTarget(QString(), QString::fromUtf8(r.attribute("Target").value()));
    }
    if (!pkg.read(workbookPart_, bytes, err))
        fail(kErrApp, QStringLiteral("El archivo '%1' no es un libro de Excel o está dañado.").arg(name));
    parseOrFail(workbookXml_, bytes, workbookPart_);
    workbookRelsPart_ = relsPartOf(workbookPart_);
    if (!pkg.read(workbookRelsPart_, bytes, err))
        fail(kErrApp, QStringLiteral("El libro '%1' está dañado: %2.").arg(name, err));
    parseOrFail(workbookRels_, bytes, workbookRelsPart_);

    QHash<QString, std::pair<QString, QString>> rels;   // id -> (type, target part)
    for (pugi::xml_node r : workbookRels_.document_element().children()) {
        if (r.type() != pugi::node_element)
            continue;
        const QString id = QString::fromUtf8(r.attribute("Id").value());
        const QString type = QString::fromUtf8(r.attribute("Type").value());
        if (QString::fromUtf8(r.attribute("TargetMode").value()) == u"External")
            continue;
        const QString target = resolveTarget(workbookPart_, QString::fromUtf8(r.attribute("Target").value()));
        rels.insert(id, {type, target});
        if (type.endsWith(u"/sharedStrings"))
            sstPart_ = target;
        else if (type.endsWith(u"/styles"))
            stylesPart_ = target;
    }

    pugi::xml_node wb = workbookXml_.document_element();
    if (pugi::xml_node pr = childByLocal(wb, "workbookPr")) {
        const QString v = QString::fromUtf8(pr.attribute("date1904").value());
        date1904 = v == u"1" || v == u"true";
    }
    if (pugi::xml_node views = childByLocal(wb, "bookViews"))
        if (pugi::xml_node v = childByLocal(views, "workbookView"))
            activeTab = parseIntAttr(v.attribute("activeTab").value(), 0);

    pugi::xml_node sheetsNode = childByLocal(wb, "sheets");
    for (pugi::xml_node s : sheetsNode.children()) {
        if (s.type() != pugi::node_element)
            continue;
        auto sh = std::make_shared<Sheet>();
        sh->book = this;
        sh->name = QString::fromUtf8(s.attribute("name").value());
        sh->state = QString::fromUtf8(s.attribute("state").value());
        if (sh->state == u"visible")
            sh->state.clear();
        sh->sheetId = parseIntAttr(s.attribute("sheetId").value(), 0);
        for (pugi::xml_attribute a = s.first_attribute(); a; a = a.next_attribute())
            if (endsWith(a.name(), ":id"))
                sh->relId = QString::fromUtf8(a.value());
        const auto rel = rels.value(sh->relId);
        sh->part = rel.second;
        sh->worksheet = rel.first.endsWith(u"/worksheet");
        sheets.push_back(sh);
    }
    if (activeTab < 0 || activeTab >= int(sheets.size()))
        activeTab = 0;

    if (!stylesPart_.isEmpty() && pkg.read(stylesPart_, bytes, err))
        styles.load(bytes);
    else
        styles.load(Styles::templateXml());
}

void Book::ensureSharedStrings()
{
    if (sstLoaded_)
        return;
    sstLoaded_ = true;
    QByteArray bytes;
    QString err;
    if (!sstPart_.isEmpty() && pkg.has(sstPart_)) {
        if (!pkg.read(sstPart_, bytes, err))
            fail(kErrApp, QStringLiteral("El libro '%1' está dañado: %2.").arg(name, err));
        sst.load(bytes);
    }
}

void Book::createNew(const QString& bookName, int sheetCount)
{
    name = bookName;
    source = SourceKind::New;
    pkg.put(QStringLiteral("[Content_Types].xml"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
            "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
            "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
            "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
            "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
            "<Override PartName=\"/xl/styles.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
            "<Override PartName=\"/docProps/core.xml\" ContentType=\"application/vnd.openxmlformats-package.core-properties+xml\"/>"
            "<Override PartName=\"/docProps/app.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.extended-properties+xml\"/>"
            "</Types>");
    pkg.put(QStringLiteral("_rels/.rels"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
            "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
            "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" Target=\"xl/workbook.xml\"/>"
            "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties\" Target=\"docProps/core.xml\"/>"
            "<Relationship Id=\"rId3\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties\" Target=\"docProps/app.xml\"/>"
            "</Relationships>");
    pkg.put(QStringLiteral("docProps/app.xml"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
            "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\">"
            "<Application>TelvarSQL</Application></Properties>");
    const QByteArray now = QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toUtf8();
    pkg.put(QStringLiteral("docProps/core.xml"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
            "<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
            "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:dcterms=\"http://purl.org/dc/terms/\" "
            "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
            "<dcterms:created xsi:type=\"dcterms:W3CDTF\">" + now + "</dcterms:created>"
            "<dcterms:modified xsi:type=\"dcterms:W3CDTF\">" + now + "</dcterms:modified>"
            "</cp:coreProperties>");
    pkg.put(QStringLiteral("xl/workbook.xml"),
            QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<workbook xmlns=\"") + kNsMain
                + "\" xmlns:r=\"" + kNsRel + "\"><workbookPr/><bookViews><workbookView activeTab=\"0\"/></bookViews>"
                "<sheets/></workbook>");
    pkg.put(QStringLiteral("xl/_rels/workbook.xml.rels"),
            QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                       "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                       "<Relationship Id=\"rId1\" Type=\"") + kRelStyles + "\" Target=\"styles.xml\"/></Relationships>");
    pkg.put(QStringLiteral("xl/styles.xml"), Styles::templateXml());
    loadPackage();
    source = SourceKind::New;
    sstLoaded_ = true;
    wbDirty_ = relsDirty_ = ctDirty_ = true;
    for (int i = 0; i < sheetCount; ++i)
        addWorksheet(i, uniqueSheetName());
    activeTab = 0;
    changed = false;
}

std::shared_ptr<Sheet> Book::sheetByName(const QString& n) const
{
    for (const auto& s : sheets)
        if (s->name.compare(n, Qt::CaseInsensitive) == 0)
            return s;
    return nullptr;
}

QString Book::uniqueSheetName() const
{
    int n = 1;
    for (const auto& s : sheets)
        if (s->worksheet)
            ++n;
    for (;; ++n) {
        const QString candidate = QStringLiteral("Hoja%1").arg(n);
        if (!sheetByName(candidate))
            return candidate;
    }
}

QString Book::checkSheetName(const QString& n)
{
    if (n.isEmpty() || n.size() > 31)
        return QStringLiteral("El nombre de una hoja debe tener entre 1 y 31 caracteres.");
    for (QChar c : n)
        if (QStringLiteral("[]:*?/\\").contains(c))
            return QStringLiteral("El nombre de hoja '%1' contiene caracteres no válidos ( [ ] : * ? / \\ ).").arg(n);
    if (n.startsWith(u'\'') || n.endsWith(u'\''))
        return QStringLiteral("El nombre de una hoja no puede empezar ni terminar con apóstrofo.");
    return {};
}

int Book::positionOf(const Sheet& s) const
{
    for (size_t i = 0; i < sheets.size(); ++i)
        if (sheets[i].get() == &s)
            return int(i);
    return -1;
}

int Book::sheetElementIndex(const Sheet& s) const
{
    return positionOf(s);
}

void Book::setContentOverride(const QString& part, const QString& type)
{
    pugi::xml_node types = contentTypes_.document_element();
    const QByteArray partName = ('/' + part).toUtf8();
    for (pugi::xml_node o : types.children())
        if (std::strcmp(localName(o), "Override") == 0 && QString::fromUtf8(o.attribute("PartName").value()).compare(QString::fromUtf8(partName), Qt::CaseInsensitive) == 0) {
            o.attribute("ContentType").set_value(type.toUtf8().constData());
            return;
        }
    pugi::xml_node o = types.append_child((prefixOf(types) + "Override").constData());
    o.append_attribute("PartName") = partName.constData();
    o.append_attribute("ContentType") = type.toUtf8().constData();
}

void Book::removeContentOverride(const QString& part)
{
    pugi::xml_node types = contentTypes_.document_element();
    for (pugi::xml_node o = types.first_child(); o;) {
        pugi::xml_node next = o.next_sibling();
        if (std::strcmp(localName(o), "Override") == 0
            && QString::fromUtf8(o.attribute("PartName").value()).compare('/' + part, Qt::CaseInsensitive) == 0)
            types.remove_child(o);
        o = next;
    }
}

namespace {

QString nextRelId(const pugi::xml_document& rels)
{
    int max = 0;
    for (pugi::xml_node r : rels.document_element().children()) {
        const QString id = QString::fromUtf8(r.attribute("Id").value());
        if (id.startsWith(QStringLiteral("rId")))
            max = std::max(max, id.mid(3).toInt());
    }
    return QStringLiteral("rId%1").arg(max + 1);
}

QString relativeTo(const QString& base, const QString& part)
{
    const QString dir = base.left(base.lastIndexOf(u'/') + 1);
    if (part.startsWith(dir))
        return part.mid(dir.size());
    return u'/' + part;
}

const char* kSheetTemplate =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
    "<dimension ref=\"A1\"/><sheetViews><sheetView workbookViewId=\"0\"/></sheetViews>"
    "<sheetFormatPr defaultRowHeight=\"15\"/><sheetData/>"
    "<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" footer=\"0.3\"/>"
    "</worksheet>";

} // namespace

std::shared_ptr<Sheet> Book::addWorksheet(int position, const QString& sheetName)
{
    // The new sheet's texts join the file's shared strings: read them before it takes any, or
    // its indexes would collide with the file's once another sheet reads them.
    ensureSharedStrings();
    position = std::clamp(position, 0, int(sheets.size()));
    // A part name nobody uses.
    QString part;
    for (;; ++nextPartNumber_) {
        part = QStringLiteral("xl/worksheets/sheet%1.xml").arg(nextPartNumber_);
        bool used = pkg.has(part);
        for (const auto& s : sheets)
            if (s->part.compare(part, Qt::CaseInsensitive) == 0)
                used = true;
        if (!used)
            break;
    }
    ++nextPartNumber_;
    auto sh = std::make_shared<Sheet>();
    sh->book = this;
    sh->name = sheetName;
    sh->part = part;
    sh->relId = nextRelId(workbookRels_);
    int maxId = 0;
    for (const auto& s : sheets)
        maxId = std::max(maxId, s->sheetId);
    sh->sheetId = maxId + 1;
    sh->loaded = true;
    sh->dirty = true;
    sh->dom = std::make_unique<pugi::xml_document>();
    sh->dom->load_string(kSheetTemplate, kParseFlags);

    relateToWorkbook(part, sh->relId, kRelWorksheet, kCtWorksheet);

    // The <sheet> element at its place.
    pugi::xml_node wb = workbookXml_.document_element();
    pugi::xml_node sheetsNode = childByLocal(wb, "sheets");
    QByteArray relPrefix = "r";
    bool haveRelNs = false;
    for (pugi::xml_attribute a = wb.first_attribute(); a; a = a.next_attribute())
        if (std::strcmp(a.value(), kNsRel) == 0 && std::strncmp(a.name(), "xmlns:", 6) == 0) {
            relPrefix = QByteArray(a.name() + 6);
            haveRelNs = true;
        }
    if (!haveRelNs)
        wb.append_attribute("xmlns:r") = kNsRel;
    const pugi::xml_node before = sheetElementAt(position);
    const QByteArray tag = prefixOf(sheetsNode) + "sheet";
    pugi::xml_node el = before ? sheetsNode.insert_child_before(tag.constData(), before) : sheetsNode.append_child(tag.constData());
    el.append_attribute("name") = sheetName.toUtf8().constData();
    el.append_attribute("sheetId") = sh->sheetId;
    el.append_attribute((relPrefix + ":id").constData()) = sh->relId.toUtf8().constData();

    adjustDefinedNamesForSheetInsert(position);
    sheets.insert(sheets.begin() + position, sh);
    if (activeTab >= position && sheets.size() > 1)
        ++activeTab;
    wbDirty_ = relsDirty_ = ctDirty_ = true;
    sheetListDirty_ = true;
    changed = true;
    return sh;
}

void Book::adjustDefinedNamesForSheetInsert(int index)
{
    pugi::xml_node names = childByLocal(workbookXml_.document_element(), "definedNames");
    for (pugi::xml_node n : names.children()) {
        pugi::xml_attribute a = n.attribute("localSheetId");
        if (a && a.as_int() >= index)
            a.set_value(a.as_int() + 1);
    }
}

void Book::adjustDefinedNamesForSheetRemoval(int index)
{
    pugi::xml_node names = childByLocal(workbookXml_.document_element(), "definedNames");
    for (pugi::xml_node n = names.first_child(); n;) {
        pugi::xml_node next = n.next_sibling();
        pugi::xml_attribute a = n.attribute("localSheetId");
        if (a && a.as_int() == index)
            names.remove_child(n);
        else if (a && a.as_int() > index)
            a.set_value(a.as_int() - 1);
        n = next;
    }
    if (names && !names.first_child())
        names.parent().remove_child(names);
}

void Book::deleteSheet(const std::shared_ptr<Sheet>& s)
{
    const int pos = positionOf(*s);
    if (pos < 0)
        fail(kErrApp, QStringLiteral("La hoja ya no pertenece al libro."));
    int visibleOthers = 0;
    for (const auto& o : sheets)
        if (o != s && o->state.isEmpty())
            ++visibleOthers;
    if (visibleOthers == 0)
        fail(kErrApp, QStringLiteral("Un libro debe tener al menos una hoja visible."));

    pugi::xml_node wb = workbookXml_.document_element();
    pugi::xml_node sheetsNode = childByLocal(wb, "sheets");
    int i = 0;
    for (pugi::xml_node el : sheetsNode.children()) {
        if (el.type() != pugi::node_element)
            continue;
        if (i++ == pos) {
            sheetsNode.remove_child(el);
            break;
        }
    }
    pugi::xml_node relsRoot = workbookRels_.document_element();
    for (pugi::xml_node r : relsRoot.children())
        if (QString::fromUtf8(r.attribute("Id").value()) == s->relId) {
            relsRoot.remove_child(r);
            break;
        }
    pkg.remove(s->part);
    pkg.remove(relsPartOf(s->part));
    removeContentOverride(s->part);
    adjustDefinedNamesForSheetRemoval(pos);
    sheets.erase(sheets.begin() + pos);
    s->book = nullptr;
    if (activeTab > pos || activeTab >= int(sheets.size()))
        --activeTab;
    activeTab = std::max(0, activeTab);
    if (!sheets.empty() && !sheets[size_t(activeTab)]->state.isEmpty()) {
        for (size_t k = 0; k < sheets.size(); ++k)
            if (sheets[k]->state.isEmpty()) {
                activeTab = int(k);
                break;
            }
    }
    wbDirty_ = relsDirty_ = ctDirty_ = true;
    sheetListDirty_ = true;
    changed = true;
}

void Book::renameSheet(Sheet& s, const QString& newName)
{
    if (s.name == newName)
        return;
    const QString why = checkSheetName(newName);
    if (!why.isEmpty())
        fail(kErrApp, why);
    if (auto other = sheetByName(newName); other && other.get() != &s)
        fail(kErrApp, QStringLiteral("Ya existe una hoja llamada '%1'.").arg(newName));
    if (pugi::xml_node el = sheetElementAt(positionOf(s)))
        el.attribute("name").set_value(newName.toUtf8().constData());
    s.name = newName;
    wbDirty_ = true;
    sheetListDirty_ = true;
    changed = true;
}

void Book::setSheetState(Sheet& s, const QString& state)
{
    if (s.state == state)
        return;
    if (!state.isEmpty()) {
        int visibleOthers = 0;
        for (const auto& o : sheets)
            if (o.get() != &s && o->state.isEmpty())
                ++visibleOthers;
        if (visibleOthers == 0)
            fail(kErrApp, QStringLiteral("No se puede ocultar la única hoja visible del libro."));
    }
    const int pos = positionOf(s);
    if (pugi::xml_node el = sheetElementAt(pos)) {
        if (state.isEmpty())
            el.remove_attribute("state");
        else if (pugi::xml_attribute a = el.attribute("state"))
            a.set_value(state.toUtf8().constData());
        else
            el.append_attribute("state") = state.toUtf8().constData();
    }
    s.state = state;
    // A hidden sheet cannot stay the active one: the next visible sheet takes over.
    if (!state.isEmpty() && activeTab == pos) {
        for (size_t k = 1; k <= sheets.size(); ++k) {
            const size_t j = (size_t(pos) + k) % sheets.size();
            if (sheets[j]->state.isEmpty()) {
                activeTab = int(j);
                break;
            }
        }
    }
    wbDirty_ = true;
    changed = true;
}

void Book::touchCells(Sheet& s)
{
    s.dirty = true;
    cellsDirty_ = true;
    changed = true;
}

void Book::dropCalcChain()
{
    pugi::xml_node relsRoot = workbookRels_.document_element();
    for (pugi::xml_node r = relsRoot.first_child(); r;) {
        pugi::xml_node next = r.next_sibling();
        if (endsWith(r.attribute("Type").value(), "/calcChain")) {
            const QString target = resolveTarget(workbookPart_, QString::fromUtf8(r.attribute("Target").value()));
            pkg.remove(target);
            removeContentOverride(target);
            relsRoot.remove_child(r);
            relsDirty_ = ctDirty_ = true;
        }
        r = next;
    }
}

void Book::ensureSharedStringsPart()
{
    if (!sstPart_.isEmpty())
        return;
    sstPart_ = resolveTarget(workbookPart_, QStringLiteral("sharedStrings.xml"));
    relateToWorkbook(sstPart_, nextRelId(workbookRels_), kRelSst, kCtSst);
}

void Book::ensureStylesPart()
{
    if (!stylesPart_.isEmpty())
        return;
    stylesPart_ = resolveTarget(workbookPart_, QStringLiteral("styles.xml"));
    relateToWorkbook(stylesPart_, nextRelId(workbookRels_), kRelStyles, kCtStyles);
}

pugi::xml_node Book::sheetElementAt(int position)
{
    pugi::xml_node sheetsNode = childByLocal(workbookXml_.document_element(), "sheets");
    int i = 0;
    for (pugi::xml_node el : sheetsNode.children()) {
        if (el.type() != pugi::node_element)
            continue;
        if (i++ == position)
            return el;
    }
    return {};
}

void Book::relateToWorkbook(const QString& part, const QString& relId, const char* relType, const char* contentType)
{
    pugi::xml_node relsRoot = workbookRels_.document_element();
    pugi::xml_node rel = relsRoot.append_child((prefixOf(relsRoot) + "Relationship").constData());
    rel.append_attribute("Id") = relId.toUtf8().constData();
    rel.append_attribute("Type") = relType;
    rel.append_attribute("Target") = relativeTo(workbookPart_, part).toUtf8().constData();
    setContentOverride(part, QString::fromUtf8(contentType));
    relsDirty_ = ctDirty_ = true;
}

QString xlsxBeside(const QString& path)
{
    const QFileInfo fi(path);
    return fi.absolutePath() + u'/' + fi.completeBaseName() + QStringLiteral(".xlsx");
}

QString Book::saveTo(const QString& target)
{
    QString finalPath = QFileInfo(target).absoluteFilePath();
    notice.clear();
    const QString suffix = QFileInfo(finalPath).suffix().toLower();
    if (suffix == u"xls" || source == SourceKind::Xls) {
        // The old binary format is read only: the workbook goes beside it in the new format.
        if (suffix != u"xlsx" && suffix != u"xlsm") {
            finalPath = xlsxBeside(finalPath);
            notice = QStringLiteral("El libro se guardó en formato .xlsx como '%1'; el formato .xls solo se puede leer.")
                         .arg(finalPath);
        }
    }

    // The selected tab follows the active sheet; the sheet selected before is cleared so
    // that the two do not open grouped.
    {
        pugi::xml_node views = childByLocal(workbookXml_.document_element(), "bookViews");
        pugi::xml_node v = childByLocal(views, "workbookView");
        const int saved = v ? v.attribute("activeTab").as_int(0) : 0;
        if (v && saved != activeTab) {
            if (pugi::xml_attribute a = v.attribute("activeTab"))
                a.set_value(activeTab);
            else
                v.append_attribute("activeTab") = activeTab;
            if (pugi::xml_attribute fs = v.attribute("firstSheet"))
                fs.set_value(0);
            wbDirty_ = true;
            for (size_t i = 0; i < sheets.size(); ++i) {
                Sheet& s = *sheets[i];
                if (!s.worksheet || (int(i) != saved && int(i) != activeTab))
                    continue;
                s.load();
                pugi::xml_node sv = childByLocal(childByLocal(s.dom->document_element(), "sheetViews"), "sheetView");
                if (!sv)
                    continue;
                const bool wanted = int(i) == activeTab;
                if (sv.attribute("tabSelected").as_bool() != wanted) {
                    sv.remove_attribute("tabSelected");
                    if (wanted)
                        sv.append_attribute("tabSelected") = 1;
                    s.dirty = true;
                }
            }
        }
    }

    if (cellsDirty_) {
        // Cached formula results may be stale once a cell changed, and a spreadsheet program
        // that does not recalculate on load would show them: a formula without a cached
        // result is always computed.
        for (auto& s : sheets) {
            if (!s->worksheet)
                continue;
            s->load();
            for (Row& r : s->rows)
                for (Cell& c : r.cells)
                    if (c.hasFormula() && c.kind != CellKind::Empty) {
                        c.kind = CellKind::Empty;
                        c.num = 0;
                        c.sst = -1;
                        c.extra->text.clear();
                        s->dirty = true;
                    }
        }
    }
    ensureSharedStrings();
    for (auto& s : sheets)
        if (s->worksheet && s->dirty)
            pkg.put(s->part, s->writeXml());
    QByteArray sstXml;
    if (sst.grown()) {
        ensureSharedStringsPart();
        sstXml = sst.xml();
        pkg.put(sstPart_, sstXml);
    }
    if (styles.dirty()) {
        ensureStylesPart();
        pkg.put(stylesPart_, styles.xml());
    }
    if (cellsDirty_) {
        // Cached results may be stale: let the spreadsheet program recalculate on load.
        pugi::xml_node wb = workbookXml_.document_element();
        pugi::xml_node calc = childByLocal(wb, "calcPr");
        if (!calc) {
            const QByteArray tag = prefixOf(wb) + "calcPr";
            pugi::xml_node after = childByLocal(wb, "definedNames");
            if (!after)
                after = childByLocal(wb, "sheets");
            calc = wb.insert_child_after(tag.constData(), after);
        }
        if (pugi::xml_attribute a = calc.attribute("fullCalcOnLoad"))
            a.set_value("1");
        else
            calc.append_attribute("fullCalcOnLoad") = "1";
        dropCalcChain();
        wbDirty_ = true;
    }
    if (wbDirty_)
        pkg.put(workbookPart_, serialize(workbookXml_));
    if (relsDirty_)
        pkg.put(workbookRelsPart_, serialize(workbookRels_));
    if (ctDirty_)
        pkg.put(QStringLiteral("[Content_Types].xml"), serialize(contentTypes_));
    {
        // The sheet titles of the document properties would be stale: they are optional.
        QByteArray app;
        QString err;
        if (sheetListDirty_ && source != SourceKind::New && pkg.read(QStringLiteral("docProps/app.xml"), app, err)) {
            pugi::xml_document doc;
            if (doc.load_buffer(app.constData(), size_t(app.size()), kParseFlags)) {
                pugi::xml_node root = doc.document_element();
                bool removed = false;
                for (const char* tag : {"HeadingPairs", "TitlesOfParts"})
                    if (pugi::xml_node n = childByLocal(root, tag)) {
                        root.remove_child(n);
                        removed = true;
                    }
                if (removed)
                    pkg.put(QStringLiteral("docProps/app.xml"), serialize(doc));
            }
        }
    }

    QByteArray bytes;
    QString err;
    if (!pkg.write(bytes, err))
        fail(kErrApp, QStringLiteral("No se pudo guardar el libro '%1': %2.").arg(finalPath, err));
    QSaveFile out(finalPath);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        fail(kErrApp, QStringLiteral("No se pudo guardar el libro '%1': %2.").arg(finalPath, out.errorString()));

    // From now on the written file is the workbook's own.
    QString reopenErr;
    pkg.reset();
    pkg.open(bytes, reopenErr);
    for (auto& s : sheets)
        s->dirty = false;
    // The strings and formats written are now part of the file.
    if (sst.grown())
        sst.markWritten(sstXml);
    styles.markWritten();
    wbDirty_ = relsDirty_ = ctDirty_ = false;
    sheetListDirty_ = false;
    cellsDirty_ = false;
    path = finalPath;
    name = QFileInfo(finalPath).fileName();
    source = SourceKind::Xlsx;
    changed = false;
    return finalPath;
}

QString Book::saveCopy(const QString& target)
{
    const QString keepPath = path, keepName = name, keepNotice = notice;
    const SourceKind keepSource = source;
    const bool keepChanged = changed;
    const QString written = saveTo(target);
    path = keepPath;
    name = keepName;
    source = keepSource;
    changed = keepChanged;
    notice = keepNotice;
    return written;
}

} // namespace telvar::xl::detail
