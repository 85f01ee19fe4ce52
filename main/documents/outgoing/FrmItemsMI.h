#pragma once
// "Insertar Items de Entradas" of import entries: boxes, unit value, units per pack, three
// measures and weight per line, the cubic subtotal and the product's photos beside them; the
// search offers imported products only. FrmItemsIMP is the same dialog whose search runs on the
// session's connection object and says so when it fails.
#include "DialogoCajas.h"

namespace telvar::documents::outgoing {

class FrmItemsMI : public DialogoCajas {
    Q_OBJECT
public:
    explicit FrmItemsMI(Clase clase = Clase::MI, QWidget* parent = nullptr);
    static void Registrar();

    void Form_Load() override;
    void Mostrar(bool Limpiar = false) override;
    bool EstaEnLista(QString& CODIGO, const QString& QueryTEXT = QString()) override;
    // F11: the imported products whose name (code when `porCodigo`) holds the code box's words.
    void BuscarLista(bool porCodigo) override;
    void txtCampo_Change(int Index) override;

    // The statements of the product lookup (the code its one marker, "?") and of the products
    // search, before they are lowered.
    static QString SentenciaArticulo();
    static QString SentenciaBusqueda(const QString& texto, bool porCodigo);

protected:
    bool EliminarItem() override;

private:
    bool Guardar() override;
    // A column of the current line, read by the line's key when the line set lacks it.
    Variant ColumnaLinea(const QString& columna) const;
};

class FrmItemsIMP : public FrmItemsMI {
    Q_OBJECT
public:
    explicit FrmItemsIMP(QWidget* parent = nullptr) : FrmItemsMI(Clase::IMP, parent) { setObjectName(QStringLiteral("FrmItemsIMP")); }
    static void Registrar();
};

}  // namespace telvar::documents::outgoing
