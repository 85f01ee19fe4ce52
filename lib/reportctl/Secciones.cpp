#include "Secciones.h"

#include "VbError.h"

#include <cmath>

namespace telvar::reportctl {

std::shared_ptr<cSeccion> Secciones::Add(const QString& NombreSeccion, const QString& VersionRpt) {
    if (NombreSeccion.isEmpty()) return nullptr;
    const std::shared_ptr<const DefinitionFile> file =
        file_ ? file_ : std::make_shared<const DefinitionFile>(IniFile(localPath(RutaIni)).snapshot());
    auto read = [&](const char* key, const Variant& def) {
        return LeerINI(*file, NombreSeccion, QString::fromUtf8(key), def);
    };
    auto mm = [&](const char* key) { return static_cast<float>(IniValue::number(read(key, 0)) * TwipsPorMm); };
    auto s = std::make_shared<cSeccion>();
    s->Estilo = IniValue::byte(read("Estilo", 0));
    s->AnchoG = mm("Ancho");
    s->AltoG = mm("Alto");
    s->Columnas = IniValue::byte(read("Columnas", 0));
    s->Filas = IniValue::byte(read("Filas", 0));
    s->Bordes = IniValue::byte(read("Bordes", 0));
    s->Encabezado = IniValue::byte(read("Encab", 0));
    s->Etiquetas = IniValue::byte(read("Etiqetas", 3));
    s->IdxCantCU = IniValue::byte(read("IdxCampoCant", 4));
    s->FuenteName = read("Fuente", QStringLiteral("Arial"));
    s->FuenteSize = IniValue::number(read("Tamaño", 0));
    s->NomCG = read("AgruparPor", QString());
    s->PosicionX = mm("PosicionX");
    s->PosicionY = mm("PosicionY");
    s->StOculto = IniValue::boolean(read("StOculto", false));
    s->StEstilo = IniValue::byte(read("StEstilo", 0));
    s->StEtiquetas = IniValue::boolean(read("StEtiquetas", false));
    s->StAlto = mm("StAlto");
    s->StPosX = mm("StPosX");
    s->StPosY = mm("StPosY");
    s->EspRows = mm("EspFilas");
    s->EspCols = mm("EspCols");
    s->ImprimirResolucion = IniValue::boolean(read("ImprimirResolucion", false));
    s->Multilinea = IniValue::boolean(read("Multilinea", true));
    s->MaxLineas = IniValue::byte(read("MaxLineas", 1));
    s->SaltoPagina = IniValue::boolean(read("SaltoPagina", false));
    s->IdxMarcador = IniValue::integer(read("IdxMarcador", -1));
    s->RepetirTP = IniValue::boolean(read("RepetirTP", false));
    s->Font = read("Font", FontPred).trimmed();
    s->Size = IniValue::integer(read("Tamaño", FontSizePred));

    const bool nueva = VersionRpt.compare(QStringLiteral("3.5")) >= 0;
    const QString ordenC = read("OrdenC", nueva ? kOrdenCampos35 : kOrdenCamposAntiguo).toUpper();
    const QString ordenS = read("OrdenS", nueva ? kOrdenSubTotales35 : kOrdenCamposAntiguo).toUpper();

    auto& campos = *s->Campos();
    auto& subtotales = *s->SubTotales();
    campos.FontPred = subtotales.FontPred = FontPred;
    campos.FontSizePred = subtotales.FontSizePred = FontSizePred;
    double ancho = 0;  // a whole number after every sum
    for (;;) {
        const QString campoKey = QStringLiteral("Campo") + QString::number(campos.Count() + 1);
        const QString campo = LeerINI(*file, NombreSeccion, campoKey, QString());
        if (!campo.isEmpty()) {
            auto c = campos.Add(campo, campoKey, ordenC, QString());
            ancho = std::nearbyint(ancho + c->Ancho);
        }
        const QString subKey = QStringLiteral("SubTotal") + QString::number(subtotales.Count() + 1);
        const QString sub = LeerINI(*file, NombreSeccion, subKey, QString());
        if (!sub.isEmpty()) subtotales.Add(sub, subKey, ordenS);
        if (campo.isEmpty() && sub.isEmpty()) break;
    }
    s->Ancho = static_cast<float>(ancho);
    items_.add(s, NombreSeccion);
    return s;
}

std::shared_ptr<cSeccion> Secciones::AddSeccion(const QString&) { return nullptr; }

std::shared_ptr<cSeccion> Secciones::Item(const CollectionIndex& vntIndexKey) const {
    if (ReportSettings::ModoDepuracion()) return items_.item(vntIndexKey);
    try {
        return items_.item(vntIndexKey);
    } catch (const VbError&) {
        return nullptr;
    }
}

} // namespace telvar::reportctl
