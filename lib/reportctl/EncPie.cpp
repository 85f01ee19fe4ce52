/*
 * Turns ";"-separated definition lines into cCmp items kept by key. Add pairs each field with the
 * name at the same place in the header line, converts it by that name and stores the item last, so
 * a line that fails leaves the list as it was. Each derived list sets its own field limit, default
 * type and default font. EncPie adds a lookup that can answer null for a missing line.
 */
#include "EncPie.h"

#include "Campos.h"
#include "ReportSettings.h"
#include "Variables.h"
#include "VbConvert.h"
#include "VbStrings.h"

#include <cmath>

namespace telvar::reportctl {

std::shared_ptr<cCmp> LineList::Add(const QString& StrDef, const QString& sKey, QString& OrdenVar) {
    if (sKey.isEmpty()) return nullptr;
    OrdenVar = OrdenVar.toUpper();
    const QStringList names = OrdenVar.split(u';');
    const QStringList fields = VbStrings::split(StrDef, QStringLiteral(";"), maxFields_);
    auto c = std::make_shared<cCmp>();
    c->Tipo = tipo_;
    c->Texto.clear();
    c->Alin = 0;
    c->PosX = c->Posy = 0;
    c->Font = FontPred;
    c->Size = enteroRedondeado(FontSizePred);
    auto numeric = [](const QString& v) { return VbConvert::isNumeric(Variant(v)) && !v.isEmpty(); };
    // Anything that is not a number gives 0, which cDocumento::lineas takes as "not given" for
    // widths and positions.
    auto twips = [&](const QString& v) {
        return numeric(v) ? static_cast<float>(numeroInicial(v) * TwipsPorMm) : 0.0f;
    };
    for (int i = 0; i < fields.size(); ++i) {
        // Splitting an empty header still yields one empty name, hence the separate test. Fewer
        // fields than names is accepted.
        if (OrdenVar.isEmpty() || i >= names.size()) throw VbError(9, QStringLiteral("Subscript out of range"));
        const QString value = VbStrings::trim(fields[i]);
        const QString name = VbStrings::trim(names[i]);
        if (name == u"TEXTO") {
            c->Texto = value.isEmpty() ? QString() : SustituirVariables(value, QStringLiteral("|"));
        } else if (name == u"ALIN") {
            if (numeric(value)) {
                const double r = std::nearbyint(numeroInicial(value));
                // Ties go to the even number by default: 2.5 gives 2, while 255.5 gives 256 and
                // overflows. The negated test also refuses NaN.
                if (!(r >= 0 && r <= 255)) throw VbError::overflow();
                c->Alin = static_cast<std::uint8_t>(r);
            } else {
                c->Alin = 0;
            }
        } else if (name == u"ANCHO") c->Ancho = twips(value);
        else if (name == u"ALTO") c->Alto = twips(value);
        else if (name == u"FORMATO") c->Formato = value;
        else if (name == u"POSX") c->PosX = twips(value);
        else if (name == u"POSY") c->Posy = twips(value);
        else if (name == u"FUENTE") c->Font = value.isEmpty() ? FontPred : value;
        else if (name == u"TAMAÑO") {
            c->Size = numeric(value) ? enteroRedondeado(numeroInicial(value)) : enteroRedondeado(FontSizePred);
        } else if (name == u"TIPO") {
            if (!value.isEmpty()) c->Tipo = value.toUpper();
        }
    }
    items_.add(c, sKey);
    return c;
}

std::shared_ptr<cCmp> LineList::spare() {
    if (!spare_) spare_ = std::make_shared<cCmp>();
    return spare_;
}

std::shared_ptr<cCmp> EncPie::LineaTexto(const CollectionIndex& vntIndexKey) const {
    if (ReportSettings::ModoDepuracion()) return Item(vntIndexKey);
    try {
        return Item(vntIndexKey);
    } catch (const VbError&) {
        return nullptr;
    }
}

} // namespace telvar::reportctl
