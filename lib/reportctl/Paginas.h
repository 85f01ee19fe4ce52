#pragma once
// Pages of a drawing document and the writers of display-list rows; bookmarks and named pictures.
#include "Collection.h"
#include "DisplayList.h"

#include <QImage>
#include <QString>
#include <functional>
#include <memory>

namespace telvar::reportctl {

class cPagina {
public:
    float Ancho = 0, Alto = 0, MSup = 0, MInf = 0, MIzq = 0, MDer = 0, X = 0, Y = 0;
    QString Key;
};

class Paginas {
public:
    std::shared_ptr<RowSource> RsPaginas;
    // The body list, the writers' default list.
    std::shared_ptr<DisplayList> RsObjetos;
    std::shared_ptr<cPagina> PaginaActual;

    std::function<void(const std::shared_ptr<cPagina>&)> AntesDeNuevaPagina;
    std::function<void(const std::shared_ptr<cPagina>&)> DespuesDeNuevaPagina;

    std::shared_ptr<cPagina> Add(const QString& sKey = QString());
    std::shared_ptr<cPagina> Item(const CollectionIndex& vntIndexKey) const { return pages_.item(vntIndexKey); }
    int Count() const { return pages_.count(); }
    void Remove(const CollectionIndex& vntIndexKey) { pages_.remove(vntIndexKey); }
    auto begin() const { return pages_.begin(); }
    auto end() const { return pages_.end(); }

    // Row writers: the row goes to RsObj, or to RsObjetos when RsObj is null (RsObj is then set to it).
    void AddDato(const Variant& DATO, float X, float Y, const QString& Font, float Size, const QString& sKey,
                 std::shared_ptr<DisplayList>& RsObj, const QString& Variable = QString(), std::int16_t Angulo = 0);
    void AddLinea(float X1, float Y1, float X2, float Y2, std::uint8_t DrawWidth, std::uint8_t DrawStyle,
                  std::int32_t Color, std::shared_ptr<DisplayList>& RsObj);
    void AddImagen(float X1, float Y1, float Alto, float Ancho, const QString& sKey, std::shared_ptr<DisplayList>& RsObj);
    void AddCirculo(float X1, float Y1, float Radio, float Ini, float Fin, std::shared_ptr<DisplayList>& RsObj);

private:
    DisplayList& target(std::shared_ptr<DisplayList>& RsObj);
    DisplayList::Row newRow(const QString& tipo, int id) const;

    Collection<std::shared_ptr<cPagina>> pages_;
};

class Marcador {
public:
    QString ID;
    QString Name;
    QString Descripcion;
    QString Parent;
    std::int16_t Page = 0;
    float PosX = 0;
    float Posy = 0;
};

class Marcadores {
public:
    void RemoveAll() { items_.clear(); }
    int Count() const { return items_.count(); }
    std::shared_ptr<Marcador> Item(const CollectionIndex& vntIndexKey) const { return items_.item(vntIndexKey); }
    // Null, with nothing added, when the name is taken (unless the debug flag is on).
    std::shared_ptr<Marcador> AddMarcador(const QString& Name, const QString& Descripcion, const QString& Parent,
                                          std::int16_t Page, float PosX, float Posy);
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    Collection<std::shared_ptr<Marcador>> items_;
};

class Imagen {
public:
    QString Key;
    QImage StdImagen;
};

class Imagenes {
public:
    // Null, with nothing added, when the key is taken.
    std::shared_ptr<Imagen> Add(const QImage& ImG, const QString& sKey);
    // Null when there is no such picture.
    std::shared_ptr<Imagen> Item(const CollectionIndex& vntIndexKey) const;
    int Count() const { return items_.count(); }
    void Remove(const CollectionIndex& vntIndexKey) { items_.remove(vntIndexKey); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    Collection<std::shared_ptr<Imagen>> items_;
};

} // namespace telvar::reportctl
