#pragma once
// One document type (a row of `comprobantes`) with its flags, and the preparation of its
// numbering for a cash box (numbering resolutions) or a branch (branch counter).
#include <QHash>
#include <QString>

namespace telvar::dbaccess {

class TsrADO;

// A cached numbering: its key, the resolution (-1 for a branch counter), prefix and picture.
struct ObjRst {
    QString ID;
    int resolucion = -1;
    QString formato, prefijo;
};

class TsrFuente {
public:
    TsrFuente();

    QString WARNINGs;       // warnings of the loads, one per line (CR LF)
    TsrADO* ED = nullptr;   // the connection object the type is read through; set before ID

    QString ID() const { return id_; }
    // Loads the row of the code (trimmed). Every flag and text is reset first, so a code
    // without a row leaves nothing of the type loaded before.
    void setID(const QString& codigo);
    // The same, and in the same read the numbering ConfigConsec prepares for the cash box (a type
    // with resolutions) or the branch (its counter row): the first ConfigConsec for them then reads
    // nothing. Without a resolution or a counter row it reads (and creates the row) as ever.
    void setID(const QString& codigo, int CAJA, int SUCURSAL);

    QString Descripcion() const { return descripcion_; }
    bool ManejaKardex() const { return manejaKardex_; }
    bool ManejaPuntos() const { return manejaPuntos_; }
    bool ManejaResoluciones() const { return manejaResoluciones_; }
    bool ConsecutivoManual() const { return consecutivoManual_; }
    bool ManejaIVA() const { return manejaIVA_; }
    bool ManejaPendientes() const { return manejaPendientes_; }
    bool DisminuyePendientes() const { return false; }
    bool AfectaCostos() const { return afectaCostos_; }
    bool AfectaCostoDtoFn() const { return afectaCostoDtoFn_; }
    bool Interface() const { return interface_; }
    bool FormEspecifico() const { return formEspecifico_; }
    bool IniciaPC() const { return iniciaPC_; }
    QString GrupoContab() const { return grupoContab_; }
    QString VistaContab() const { return vistaContab_; }
    // The row's module and data group (the document's tables) and its contra entry's side.
    int Modulo() const { return modulo_; }
    QString SubModulo() const { return subModulo_; }
    QString Contrapartida() const { return contrapartida_; }

    void Class_Initialize();

    // Prepares the numbering for the cash box (types with resolutions) or the branch.
    // Answers from the cache for a type, cash box or branch already prepared.
    bool ConfigConsec(int CAJA = -1, int SUCURSAL = 1, QString* MsgError = nullptr);
    // Key as ConfigConsec makes it ("CJA-1", "SUC1"), for the type loaded now.
    bool ExisteObjRs(const QString& Key, ObjRst& ItemRst) const;

    QString Formato() const { return formato_; }
    QString Prefijo() const { return prefijo_; }
    // The resolution chosen by the last ConfigConsec (-1 none; 0 before the first call).
    int Resolucion() const { return resolucion_; }

private:
    void Limpiar();
    void Cargar(const QString& codigo, int CAJA, int SUCURSAL);
    bool Fallo(QString* MsgError, const QString& texto);
    QString Clave(const QString& key) const { return id_.toUpper() + u'|' + key; }

    QString id_;
    QString descripcion_, grupoContab_, vistaContab_, subModulo_, contrapartida_;
    int modulo_ = 0;
    bool manejaKardex_ = false, manejaPuntos_ = false, manejaResoluciones_ = false, consecutivoManual_ = false,
         manejaIVA_ = false, manejaPendientes_ = false, afectaCostos_ = false, afectaCostoDtoFn_ = false,
         interface_ = false, formEspecifico_ = false, iniciaPC_ = false;
    QString formato_, prefijo_;
    int resolucion_ = 0;
    QHash<QString, ObjRst> cache_;   // key: type code, "|", CJA<n> or SUC<n>
};

}  // namespace telvar::dbaccess
