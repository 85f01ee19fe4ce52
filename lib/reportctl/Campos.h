#pragma once
// Column lists: the columns and subtotals of a report section and the grand totals of a report,
// each built from ";"-separated definition lines read through a header line that names, part
// by part, what each field holds.
#include "Collection.h"

#include <QString>
#include <cstdint>
#include <memory>

namespace telvar::reportctl {

enum AlinType { Izq = 0, Der = 1, Cen = 2 };

class cCampo {
public:
    QString Nombre;
    std::int16_t IndexC = 0;
    QString Titulo;
    std::int32_t Alin = Izq;
    float Ancho = 0;
    float Alto = 0;
    QString Formato;
    QString SubTot;
    double VrSubTot = 0;
    float PosX = 0;
    float Posy = 0;
    QString Font;
    std::int16_t Size = 0;
    QString Formula;
    QString Valor;
};

// Standard header lines, blanks as written.
inline const QString kOrdenCamposAntiguo =
    QStringLiteral("IndexC; Titulo; Alin; Ancho; Formato   ; SubTotal; PosX; PosY; Fuente; Tamaño; Formula");
inline const QString kOrdenCampos35 =
    QStringLiteral("NombreCampo; Titulo; Alin; Ancho; Formato   ; SubTotal; PosX; PosY; Fuente; Tamaño; Formula");
inline const QString kOrdenSubTotales35 =
    QStringLiteral("OrigenST   ; Titulo; Alin; Ancho; Formato             ; PosX; PosY; Fuente; Tamaño; Formula");

// What the three lists share; they differ in the fields of a line, the name column, when the
// font defaults apply and what a missing item gives.
class ColumnList {
public:
    QString FontPred = QStringLiteral("F1");
    float FontSizePred = 10;

    int Count() const { return items_.count(); }
    void Remove(const CollectionIndex& vntIndexKey) { items_.remove(vntIndexKey); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

protected:
    enum class Kind { Campos, SubTotales };
    explicit ColumnList(Kind kind) : kind_(kind) {}
    // Null for an empty key; errors 6, 9, 13 and 457 reach the caller with nothing added.
    std::shared_ptr<cCampo> addLine(const QString& StrDef, const QString& sKey, const QString& OrdenVar);
    const Collection<std::shared_ptr<cCampo>>& items() const { return items_; }

private:
    Kind kind_;
    Collection<std::shared_ptr<cCampo>> items_;
};

// Columns of a section.
class Campos : public ColumnList {
public:
    Campos() : ColumnList(Kind::Campos) {}
    std::shared_ptr<cCampo> Add(const QString& StrDef, const QString& sKey = QString(),
                                const QString& OrdenVar = QString(), const QString& VersionRpt = QString());
    // Null for a missing item unless the debug flag is on.
    std::shared_ptr<cCampo> Item(const CollectionIndex& vntIndexKey) const;
};

// Subtotal columns of a section.
class SubTotales : public ColumnList {
public:
    SubTotales() : ColumnList(Kind::SubTotales) {}
    std::shared_ptr<cCampo> Add(const QString& StrDef, const QString& sKey = QString(),
                                const QString& OrdenVar = QString()) {
        return addLine(StrDef, sKey, OrdenVar);
    }
    std::shared_ptr<cCampo> Item(const CollectionIndex& vntIndexKey) const { return items().item(vntIndexKey); }
};

// Grand totals of a report; the same rules as section subtotals.
class SubTotal : public SubTotales {};

// Leading number of a definition value: "." as the decimal point, 0 when there is none.
double numeroInicial(const QString& value);
// A whole number, halves to the even one, inside the 16-bit range or error 6.
std::int16_t enteroRedondeado(double value);

} // namespace telvar::reportctl
