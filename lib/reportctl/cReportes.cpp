#include "cReportes.h"

#include "ProgramFolder.h"
#include "ReportSettings.h"
#include "Secciones.h"
#include "TsrCadenas.h"
#include "TsrDividirSeccion.h"
#include "VbError.h"
#include "VbFormat.h"

#include <QHash>
#include <functional>

namespace telvar::reportctl {

namespace {

QString withBackslash(const QString& folder) { return folder.endsWith(u'\\') ? folder : folder + u'\\'; }

bool climbs(const QString& path) {
    return QString(path).replace(u'\\', u'/').split(u'/').contains(QStringLiteral(".."));
}

} // namespace

QString fechaProg(double serial) { return VbFormat::formatDate(serial, QStringLiteral("dd/mmmm/yyyy")); }

std::shared_ptr<cReporte> cReportes::cReporte() {
    if (!held_) held_ = std::make_shared<reportctl::cReporte>();
    return held_;
}

std::shared_ptr<cReporte> cReportes::Add(const QString& Key, QString& FolderRep) {
    FolderRep = FolderRep.trimmed();
    // Definition files stay under their folder: a key is a file name, never a path.
    if (Key.contains(u'/') || Key.contains(u'\\') || Key.contains(QStringLiteral("..")) || climbs(FolderRep))
        throw VbError(52, QStringLiteral("Bad file name or number"));
    if (!FolderRep.isEmpty()) {
        QString prog = ProgramFolder::path();
        prog.replace(u'/', u'\\');
        RutaRpt = prog + (FolderRep.endsWith(u'\\') ? QString() : QStringLiteral("\\")) + FolderRep;
    } else {
        RutaRpt = ReportSettings::FolderRpt();
    }
    std::shared_ptr<reportctl::cReporte> held;
    if (ExisteObj(held, Key)) return held;
    auto r = std::make_shared<reportctl::cReporte>();
    CargarRpt(Key, *r);
    items_.add(r, Key);
    return r;
}

bool cReportes::ExisteObj(std::shared_ptr<reportctl::cReporte>& ObjRpt, const QString& Key) {
    try {
        if (!items_.exists(Key)) return false;
        const auto found = items_.item(Key);
        if (!found) {
            items_.remove(Key);
            return false;
        }
        ObjRpt = found;
        return true;
    } catch (...) {
        return false;
    }
}

namespace {

using Lector = std::function<QString(const QString& section, const QString& key, const Variant& def)>;

// [General], fonts, header, footer and report lines and the grand totals, read alike from a
// file and from a definition text; the text form carries no Version nor CopyRight.
void leerDefinicion(cReporte& r, const Lector& read, const QString& general, bool conVersion) {
    auto g = [&](const char* key, const Variant& def) { return read(general, QString::fromUtf8(key), def); };
    auto mm = [&](const char* key, double def) { return static_cast<float>(IniValue::number(g(key, def)) * TwipsPorMm); };

    auto& o = *r.OrigenDatos();
    if (conVersion) {
        r.Version = g("Version", QStringLiteral("1.X"));
        r.ImprimirCopyRight = IniValue::boolean(g("CopyRight", false));
    }
    o.QUERY = g("OrigenDatos", QString());
    o.TipoOrigen = g("TipoOrigen", QStringLiteral("VIEW"));
    o.CampoQuery = g("CampoQuery", QString());
    o.CampoCurrent = g("CampoCurrent", QString());
    o.CampoLlave = g("CampoLlave", QString());
    o.IdxLlave = IniValue::byte(g("IdxLlave", 255));
    o.Ordenar = g("OrdenarPor", QString());
    o.Parametros = g("Parametros", QString());
    r.FuenteName = g("Fuente", QStringLiteral("Arial"));
    r.FuenteSize = IniValue::number(g("Tamaño", 12));
    r.Font = g("Font", QStringLiteral("F1"));
    r.EstiloEncabezado = IniValue::byte(g("EstiloEncabezado", 0));
    r.SeccionEnc = IniValue::byte(g("SeccionEnc", 0));
    r.TipoInforme = IniValue::byte(g("TipoInforme", 1));
    r.Titulo = g("Titulo", QString());
    r.SubTitulo = g("SubTitulo", QString());
    r.MargenIzq = mm("Izq", 0);
    r.MargenDer = mm("Der", 0);
    // A definition without top or bottom margin gets the 30 mm the skeleton files write.
    r.MargenSup = mm("Sup", 30);
    r.MargenInf = mm("Inf", 30);
    r.Papel = IniValue::integer(g("Papel", 1));
    r.AltoP = mm("AltoPapel", 0);
    r.AnchoP = mm("AnchoPapel", 0);
    r.Orientacion = g("Orientacion", QStringLiteral("Vertical"));
    r.Numeracion = IniValue::boolean(g("Numeracion", true));
    r.FechaImpresion = IniValue::boolean(g("FechaImpresion", false));
    r.HoraImpresion = IniValue::boolean(g("HoraImpresion", false));
    r.CantSecciones = IniValue::byte(g("NumeroDeSecciones", 1));
    r.Filtro = g("Filtro", QString());
    r.VerEncab = IniValue::boolean(g("VerEncab", false));
    r.VerPie = IniValue::boolean(g("VerPie", false));
    r.EstiloFirmas = IniValue::byte(g("EstiloFirmas", 0));
    if (r.SubTitulo.contains(QStringLiteral("{FechaProg}")))
        r.SubTitulo.replace(QStringLiteral("{FechaProg}"), fechaProg(ReportSettings::FechaSesion()));

    auto& fuentes = *r.Fuentes();
    for (;;) {
        const QString key = QStringLiteral("Fuente") + QString::number(fuentes.Count() + 1);
        QString line = read(QStringLiteral("Fuentes"), key, QString());
        if (line.isEmpty()) {
            if (fuentes.Count() > 0) break;
            line = kFuentePredeterminada;
        }
        QString id = key;
        fuentes.Add(line, id);
    }

    QString orden = read(QStringLiteral("Encabezado"), QStringLiteral("OrdenC"), kOrdenLineas).toUpper();
    auto lines = [&](EncPie& list, const QString& section, const QString& prefix, bool fromStart) {
        for (int n = 1;; ++n) {
            const QString key = prefix + QString::number(fromStart ? n : list.Count() + 1);
            const QString line = read(section, key, QString());
            if (line.isEmpty()) break;
            list.Add(line, key, orden);
        }
    };
    lines(*r.EncabezadoPag(), QStringLiteral("Encabezado"), QStringLiteral("Fila"), false);
    lines(*r.PiePag(), QStringLiteral("Pie"), QStringLiteral("Fila"), false);
    lines(*r.EncabezadoRpt(), QStringLiteral("Objetos"), QStringLiteral("Linea"), true);
    lines(*r.PieRpt(), QStringLiteral("Objetos"), QStringLiteral("Linea"), true);

    auto& total = *r.SubTotal();
    total.FontPred = r.Font;
    total.FontSizePred = r.FuenteSize;
    const QString ordenTotal =
        read(QStringLiteral("SubTotalGeneral"), QStringLiteral("OrdenC"), kOrdenCamposAntiguo).toUpper();
    for (;;) {
        const QString key = QStringLiteral("SubTotal") + QString::number(total.Count() + 1);
        const QString line = read(QStringLiteral("SubTotalGeneral"), key, QString());
        if (line.isEmpty()) break;
        total.Add(line, key, ordenTotal);
    }
    r.Secciones()->FontPred = r.Font;
}

} // namespace

void cReportes::CargarRpt(const QString& m_NomArchivo, reportctl::cReporte& r) {
    const QString fileName = withBackslash(RutaRpt) + m_NomArchivo + QStringLiteral(".ini");
    const auto file = std::make_shared<const DefinitionFile>(IniFile(localPath(fileName)).snapshot());
    leerDefinicion(r, [&](const QString& section, const QString& key, const Variant& def) {
        return LeerINI(*file, section, key, def);
    }, QStringLiteral("General"), true);

    auto& secciones = *r.Secciones();
    secciones.RutaIni = fileName;
    secciones.setDefinitionFile(file);
    try {
        for (int k = 0; k < r.CantSecciones; ++k)
            if (!secciones.Add(QStringLiteral("Seccion") + QString::number(secciones.Count() + 1), r.Version)) break;
    } catch (...) {
        secciones.setDefinitionFile(nullptr);
        throw;
    }
    secciones.setDefinitionFile(nullptr);
}

void cReportes::Cargar(const QString& StrRpt, reportctl::cReporte& ObjCfg) {
    // Each section is cut out of the text once.
    QHash<QString, TsrDividirSeccion> cortes;
    auto seccion = [&](const QString& nombre) -> const TsrDividirSeccion& {
        const QString clave = nombre.toUpper();
        auto it = cortes.find(clave);
        if (it == cortes.end()) it = cortes.insert(clave, TsrDividirSeccion(TsrCadenas::MidSeccion(StrRpt, nombre)));
        return *it;
    };
    leerDefinicion(ObjCfg, [&](const QString& section, const QString& key, const Variant& def) {
        return seccion(section).ValorClave(key, def.cStr());
    }, QStringLiteral("GENERAL"), false);

    auto& secciones = *ObjCfg.Secciones();
    for (int k = 0; k < ObjCfg.CantSecciones; ++k) {
        const QString texto = TsrCadenas::MidSeccion(StrRpt, QStringLiteral("Seccion") + QString::number(secciones.Count() + 1));
        if (texto.isEmpty() || !secciones.AddSeccion(texto)) break;
    }
}

} // namespace telvar::reportctl
