#include "Campos.h"

#include "ReportSettings.h"
#include "VbConvert.h"
#include "VbStrings.h"

#include <cmath>

namespace telvar::reportctl {

double numeroInicial(const QString& value) { return VbConvert::val(value); }

std::int16_t enteroRedondeado(double value) {
    const double r = std::nearbyint(value);
    if (!(r >= -32768 && r <= 32767)) throw VbError::overflow();
    return static_cast<std::int16_t>(r);
}

std::shared_ptr<cCampo> ColumnList::addLine(const QString& StrDef, const QString& sKey, const QString& OrdenVar) {
    if (sKey.isEmpty()) return nullptr;
    const QStringList names = OrdenVar.split(u';');
    const QStringList fields = VbStrings::split(StrDef, QStringLiteral(";"), kind_ == Kind::Campos ? 12 : 11);
    auto c = std::make_shared<cCampo>();
    if (kind_ == Kind::SubTotales) {
        c->Font = FontPred;
        c->Size = enteroRedondeado(FontSizePred);
    }
    auto twips = [](const QString& v) { return static_cast<float>(numeroInicial(v) * TwipsPorMm); };
    for (int i = 0; i < fields.size(); ++i) {
        if (OrdenVar.isEmpty() || i >= names.size()) throw VbError(9, QStringLiteral("Subscript out of range"));
        const QString value = VbStrings::trim(fields[i]);
        const QString name = VbStrings::trim(names[i]).toUpper();
        if (name == u"NOMBRECAMPO") {
            if (kind_ == Kind::Campos) c->Nombre = value;
        } else if (name == u"INDEXC") c->IndexC = Variant(value).cInt();
        else if (name == u"TITULO") c->Titulo = value;
        else if (name == u"ALIN") c->Alin = Variant(value).cLng();
        else if (name == u"ANCHO") c->Ancho = twips(value);
        else if (name == u"ALTO") c->Alto = twips(value);
        else if (name == u"FORMATO") c->Formato = value;
        else if (name == u"SUBTOTAL") c->SubTot = value;
        else if (name == u"POSX") c->PosX = twips(value);
        else if (name == u"POSY") c->Posy = twips(value);
        else if (name == u"FUENTE") c->Font = value;
        else if (name == u"TAMAÑO") c->Size = enteroRedondeado(numeroInicial(value));
        else if (name == u"FORMULA") c->Formula = value;
    }
    if (kind_ == Kind::Campos) {
        if (c->Font.isEmpty()) c->Font = FontPred;
        if (c->Size == 0) c->Size = enteroRedondeado(FontSizePred);
    }
    c->VrSubTot = 0;
    items_.add(c, sKey);
    return c;
}

std::shared_ptr<cCampo> Campos::Add(const QString& StrDef, const QString& sKey, const QString& OrdenVar,
                                    const QString&) {
    return addLine(StrDef, sKey, OrdenVar);
}

std::shared_ptr<cCampo> Campos::Item(const CollectionIndex& vntIndexKey) const {
    if (ReportSettings::ModoDepuracion()) return items().item(vntIndexKey);
    try {
        return items().item(vntIndexKey);
    } catch (const VbError&) {
        return nullptr;
    }
}

} // namespace telvar::reportctl
