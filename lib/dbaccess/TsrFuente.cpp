/*
 * Loads the `comprobantes` row of one code into members and works out which number format and
 * prefix apply to it, from a box's active resolution or from a branch. Both setID overloads go
 * through Cargar, which can also put the numbering in cache_ during the same read; ConfigConsec
 * looks in cache_ before querying. ConfigConsec relies on id_ and manejaResoluciones_, so a code
 * has to be loaded first. Both can write to the database: Cargar adds missing columns,
 * ConfigConsec a missing counter row.
 */
#include "TsrFuente.h"

#include "Ask.h"
#include "TsrADO.h"
#include "TsrCadenas.h"

namespace telvar::dbaccess {

namespace {
const QString kCrLf = QStringLiteral("\r\n");

// Looks through the result's own field list, ignoring case, so that a column some databases lack
// can be tested before it is read.
bool TieneCampo(ado::Recordset& rs, const QString& nombre) {
    auto campos = rs.Fields();
    for (int k = 0; k < campos.Count(); ++k)
        if (campos.Item(k).Name().compare(nombre, Qt::CaseInsensitive) == 0) return true;
    return false;
}

// NULL and empty count as false and any nonzero number as true, so flags stored as 1 and as -1
// read alike.
bool Verdad(const telvar::Variant& v) { return !v.isNull() && !v.isEmpty() && v.cDbl() != 0; }
}  // namespace

TsrFuente::TsrFuente() { Class_Initialize(); }

void TsrFuente::Class_Initialize() {
    cache_.clear();
    id_.clear();
    descripcion_.clear();
    formato_.clear();
    prefijo_.clear();
    grupoContab_.clear();
    vistaContab_.clear();
    subModulo_.clear();
    contrapartida_.clear();
    modulo_ = 0;
    WARNINGs.clear();
    manejaKardex_ = manejaPuntos_ = manejaResoluciones_ = manejaPendientes_ = afectaCostos_ = interface_ =
        formEspecifico_ = iniciaPC_ = false;
}

// Blanks what a row load or ConfigConsec filled in. id_, cache_ and WARNINGs are left alone, so
// numbering already cached survives a change of code.
void TsrFuente::Limpiar() {
    descripcion_.clear();
    grupoContab_.clear();
    vistaContab_.clear();
    subModulo_.clear();
    contrapartida_.clear();
    modulo_ = 0;
    manejaKardex_ = manejaPuntos_ = manejaResoluciones_ = consecutivoManual_ = manejaPendientes_ = manejaIVA_ =
        afectaCostos_ = afectaCostoDtoFn_ = interface_ = formEspecifico_ = iniciaPC_ = false;
    formato_.clear();
    prefijo_.clear();
    resolucion_ = 0;
}

// The two -1 mean that no box or branch is given, so Cargar leaves the numbering out of its query.
void TsrFuente::setID(const QString& codigo) { Cargar(codigo, -1, -1); }

void TsrFuente::setID(const QString& codigo, int CAJA, int SUCURSAL) { Cargar(codigo, CAJA, SUCURSAL); }

void TsrFuente::Cargar(const QString& codigo, int CAJA, int SUCURSAL) {
    const QString code = codigo.trimmed();
    if (code.isEmpty()) {
        Limpiar();
        return;
    }
    // Tested after the blank code, so clearing the fields works without a connection. This exit,
    // like the failed read below, leaves the previously loaded values in place.
    if (!ED) {
        telvar::Ask::msgBox(QStringLiteral("Llamada errada a la Clase [Comprobantes] "));
        return;
    }
    // The type's row and the class of its financial discount's account in one read; the account is
    // the first of the type's "DtoFin" rows in `interface`, as a read of its own would give it.
    const QString literal = TsrADO::Literal(code);
    // The box's first active resolution and the branch's picture when its counter row is there,
    // as ConfigConsec's own reads take them; none leaves NULLs.
    const bool numeracion = CAJA >= 0 || SUCURSAL >= 0;
    // These columns exist in the result only when a box or branch was given; the reads of them
    // further down are therefore guarded by the same flag.
    const QString columnas =
        !numeracion ? QString()
                    : QStringLiteral(", r.ID AS telvar_res_id, IFNULL(r.Formato, '') AS telvar_res_formato, IFNULL(r.Prefijo, '') "
                                     "AS telvar_res_prefijo, n.Formato AS telvar_suc_formato, n.Prefijo AS telvar_suc_prefijo");
    // Each derived table gives at most one row and is joined ON TRUE, so the type's row comes back
    // once whether or not a resolution or branch matches. The inner join to `comprobantes_consec`
    // drops a branch without a counter row, which leaves its caching, and the creation of that
    // row, to ConfigConsec.
    const QString uniones =
        !numeracion
            ? QString()
            : QStringLiteral(" LEFT JOIN (SELECT r.ID, r.Formato, r.Prefijo FROM resoluciones r INNER JOIN cajas_res x ON "
                             "r.ID = x.CodRes WHERE r.Activa <> 0 AND r.TipDoc = ") +
                  literal + QStringLiteral(" AND x.CodCaja = ") + QString::number(CAJA) +
                  QStringLiteral(" LIMIT 1) r ON TRUE LEFT JOIN (SELECT IFNULL(s.Formato, '') AS Formato, IFNULL(s.Prefijo, '') "
                                 "AS Prefijo FROM sucursales s INNER JOIN comprobantes_consec k ON s.IdSucursal = k.Sucursal "
                                 "AND k.Comprobante = ") +
                  literal + QStringLiteral(" WHERE s.IdSucursal = ") + QString::number(SUCURSAL) +
                  QStringLiteral(" LIMIT 1) n ON TRUE");
    // Runs again after a column was added. A table lacking both takes three passes: the first adds
    // VistaContab, the second GrupoContab, the third reads everything and returns. If an ALTER
    // fails there is no repeat: that field stays empty and the load goes on.
    for (;;) {
        auto rs = ED->OpenRS(QStringLiteral("SELECT c.*, (SELECT LEFT(i.Cuenta, 1) FROM interface i WHERE i.TD = ") + literal +
                             QStringLiteral(" AND i.Campo = 'DtoFin' LIMIT 1) AS telvar_clase_dtofin") + columnas +
                             QStringLiteral(" FROM comprobantes c") + uniones + QStringLiteral(" WHERE c.IdComprobante = ") +
                             literal + QStringLiteral(";"));
        if (!rs) {
            telvar::Ask::msgBox(QStringLiteral("Ocurrio un error Accediendo a la tabala [comprobantes] "));
            return;
        }
        // Done after the read succeeded and on every pass, so nothing from an earlier code or an
        // earlier pass mixes with this row.
        Limpiar();
        if (rs->RecordCount() == 0) {
            // Warnings accumulate over successive loads, with the line break placed only between
            // entries.
            if (!WARNINGs.isEmpty()) WARNINGs += kCrLf;
            WARNINGs += QStringLiteral("El comprobante [") + code + QStringLiteral("] No existe");
            id_.clear();
            return;
        }
        id_ = code;
        auto& r = *rs;
        // Turns a NULL column into an empty string.
        auto texto = [&](const char* c) { const auto v = r[c].Value(); return v.isNull() ? QString() : v.toText(); };
        descripcion_ = texto("Descripcion");
        manejaKardex_ = Verdad(r["ManejaKardex"].Value());
        manejaPuntos_ = Verdad(r["ManejaPuntos"].Value());
        manejaResoluciones_ = Verdad(r["ManejaResoluciones"].Value());
        consecutivoManual_ = Verdad(r["ConsecutivoManual"].Value());
        manejaPendientes_ = Verdad(r["ManejaPendientes"].Value());
        // The source column is TIMP, a name that does not resemble the member's.
        manejaIVA_ = Verdad(r["TIMP"].Value());
        afectaCostos_ = Verdad(r["AfectaCostos"].Value());
        interface_ = Verdad(r["Interface"].Value());
        formEspecifico_ = Verdad(r["FormEspecifico"].Value());
        iniciaPC_ = Verdad(r["IniPC"].Value());
        // A missing or NULL Modulo keeps the 0 that Limpiar set.
        if (TieneCampo(r, QStringLiteral("Modulo")) && !r["Modulo"].Value().isNull()) modulo_ = int(r["Modulo"].Value().cLng());
        if (TieneCampo(r, QStringLiteral("SubModulo"))) subModulo_ = texto("SubModulo");
        if (TieneCampo(r, QStringLiteral("Contrapartida"))) contrapartida_ = texto("Contrapartida");

        // Older databases lack the two posting columns: add them and read the row again.
        if (TieneCampo(r, QStringLiteral("VistaContab"))) {
            vistaContab_ = texto("VistaContab");
        } else if (ED->ExecuteSQL(QStringLiteral("ALTER TABLE `comprobantes` ADD COLUMN `VistaContab` VarChar(50) "
                                                 "DEFAULT '' AFTER `SubModulo`;"))) {
            ED->ExecuteSQL(QStringLiteral("UPDATE comprobantes SET VistaContab = '06ContabDE' WHERE SubModulo = 'ENTRADAS';"));
            ED->ExecuteSQL(QStringLiteral("UPDATE comprobantes SET VistaContab = '06ContabDS' WHERE SubModulo = 'SALIDAS';"));
            // Runs after the two updates by SubModulo, so for 'TR' its VistaContab is the one that
            // stays, whatever SubModulo the row had.
            ED->ExecuteSQL(QStringLiteral("UPDATE comprobantes SET SubModulo = 'CUENTASCOBROC', VistaContab = '06ContabCC' "
                                          "WHERE IdComprobante = 'TR';"));
            ED->ExecuteSQL(QStringLiteral("UPDATE comprobantes SET SubModulo = 'CUENTASCOBROV', VistaContab = "
                                          "'06ContabCCV' WHERE IdComprobante = 'CC';"));
            // The row in hand was read before the ALTER and the updates, so its SubModulo may be
            // stale as well as the new column absent.
            continue;
        }
        if (TieneCampo(r, QStringLiteral("GrupoContab"))) {
            grupoContab_ = texto("GrupoContab");
        } else if (ED->ExecuteSQL(QStringLiteral("ALTER TABLE `comprobantes` ADD COLUMN `GrupoContab` VarChar(50) "
                                                 "DEFAULT '' AFTER `VistaContab`;"))) {
            // The general copy has to come before the two exceptions or it would overwrite them.
            // If the previous pass set SubModulo of 'TR' to 'CUENTASCOBROC', the copy puts that in
            // GrupoContab and the last update then changes it to 'CUENTASCOBRO'.
            ED->ExecuteSQL(QStringLiteral("UPDATE comprobantes SET GrupoContab = SubModulo;"));
            ED->ExecuteSQL(QStringLiteral("UPDATE comprobantes SET GrupoContab = 'CUENTASCOBROV' WHERE IdComprobante = 'CC';"));
            ED->ExecuteSQL(QStringLiteral("UPDATE comprobantes SET GrupoContab = 'CUENTASCOBRO' WHERE IdComprobante = 'TR';"));
            continue;
        }
        // An account such as 613505 yields "6" and sets the flag; without a 'DtoFin' row the value
        // is NULL, read as empty, and the flag is false.
        afectaCostoDtoFn_ = texto("telvar_clase_dtofin") == QStringLiteral("6");
        // The ID tells whether a resolution was found, since format and prefix can be legitimately
        // empty. When it is NULL nothing is cached, and ConfigConsec runs its own query and
        // reports the failure. Box 3 builds its key from "CJA3".
        if (numeracion && manejaResoluciones_ && !r["telvar_res_id"].Value().isNull()) {
            const QString key = Clave(QStringLiteral("CJA") + QString::number(CAJA));
            cache_.insert(key, ObjRst{key, int(r["telvar_res_id"].Value().cLngLng()), texto("telvar_res_formato"),
                                      texto("telvar_res_prefijo")});
        } else if (numeracion && !manejaResoluciones_ && !r["telvar_suc_prefijo"].Value().isNull()) {
            // The subquery turns a NULL prefix into '', so NULL here can only mean that no linked
            // branch row was found. The -1 marks numbering that comes from a branch and not from a
            // resolution.
            const QString key = Clave(QStringLiteral("SUC") + QString::number(SUCURSAL));
            cache_.insert(key, ObjRst{key, -1, texto("telvar_suc_formato"), texto("telvar_suc_prefijo")});
        }
        rs->Close();
        return;
    }
}

// Common failure exit of ConfigConsec: it drops any earlier numbering and returns false so that
// callers can return its result directly. Branch numbering also leaves resolucion_ at -1, so
// failure is told by the return value, not by that member.
bool TsrFuente::Fallo(QString* MsgError, const QString& texto) {
    if (MsgError) *MsgError = texto;
    resolucion_ = -1;
    formato_.clear();
    prefijo_.clear();
    return false;
}

// A key containing '|' is taken as already complete; others go through Clave first. It looks in
// the cache without querying, and ItemRst is untouched when nothing is found.
bool TsrFuente::ExisteObjRs(const QString& Key, ObjRst& ItemRst) const {
    auto it = cache_.constFind(Key.contains(u'|') ? Key : Clave(Key));
    if (it == cache_.constEnd()) return false;
    ItemRst = it.value();
    return true;
}

// manejaResoluciones_ decides which argument counts: CAJA when it is set, SUCURSAL otherwise; the
// other is ignored. On success the result is in resolucion_, formato_ and prefijo_, and MsgError,
// when given, is emptied.
bool TsrFuente::ConfigConsec(int CAJA, int SUCURSAL, QString* MsgError) {
    if (manejaResoluciones_) {
        const QString key = Clave(QStringLiteral("CJA") + QString::number(CAJA));
        auto it = cache_.constFind(key);
        // A hit answers without a query, so changes made in the tables since the entry was stored
        // are not seen here.
        if (it != cache_.constEnd()) {
            if (MsgError) MsgError->clear();
            resolucion_ = it->resolucion;
            formato_ = it->formato;
            prefijo_ = it->prefijo;
            return true;
        }
        // Without a connection the result is null and takes the same exit as a failed query.
        auto rs = ED ? ED->OpenRS(QStringLiteral("SELECT r.ID, IFNULL(r.Formato, '') AS Formato, IFNULL(r.Prefijo, '') AS "
                                                 "Prefijo FROM resoluciones r INNER JOIN cajas_res c ON r.ID = c.CodRes "
                                                 "WHERE r.Activa <> 0 AND r.TipDoc = ") +
                                  TsrADO::Literal(id_) + QStringLiteral(" AND c.CodCaja = ") + QString::number(CAJA) +
                                  QStringLiteral(";"))
                     : nullptr;
        if (!rs)
            return Fallo(MsgError, QStringLiteral("Ocurrió un error consultando [resoliciones] vinculadas a la Caja ") +
                                       QString::number(CAJA));
        // Failures are not cached, so a resolution linked later is found by the next call.
        if (rs->RecordCount() == 0)
            return Fallo(MsgError, QStringLiteral("No hay [resoliciones] vinculadas a la Caja ") + QString::number(CAJA) +
                                       QStringLiteral(" para el comprobante [") + id_ + QStringLiteral("]"));
        if (MsgError) MsgError->clear();
        resolucion_ = int((*rs)["ID"].Value().cLngLng());
        formato_ = (*rs)["Formato"].Value().toText();
        prefijo_ = (*rs)["Prefijo"].Value().toText();
        cache_.insert(key, ObjRst{key, resolucion_, formato_, prefijo_});
        return true;
    }

    const QString key = Clave(QStringLiteral("SUC") + QString::number(SUCURSAL));
    // Normally one pass, or two when the counter row has to be created: pass 0 inserts it, pass 1
    // finds it linked and caches the numbering. The limits on vuelta stop it after three passes if
    // the row never shows up as linked.
    for (int vuelta = 0;; ++vuelta) {
        auto it = cache_.constFind(key);
        if (it != cache_.constEnd()) {
            if (MsgError) MsgError->clear();
            resolucion_ = -1;
            formato_ = it->formato;
            prefijo_ = it->prefijo;
            return true;
        }
        telvar::TsrCadenas sql;
        sql.CadenaLarga(QStringLiteral("SELECT s.IdSucursal, IFNULL(s.Prefijo, '') AS Prefijo, IFNULL(s.Formato, '') AS "
                                       "Formato, IF(c.Comprobante IS NULL, 0, -1) AS EstaVinculado"),
                        false);
        // The code is compared in the ON clause and not in the WHERE, so a branch without a
        // counter row still comes back, with EstaVinculado 0. No row at all then means that the
        // branch itself is missing.
        sql.CadenaLarga(QStringLiteral("FROM sucursales s LEFT JOIN comprobantes_consec c ON s.IdSucursal = c.Sucursal "
                                       "AND c.Comprobante = ") +
                        TsrADO::Literal(id_));
        sql.CadenaLarga(QStringLiteral("WHERE s.IdSucursal = ") + QString::number(SUCURSAL) + QStringLiteral(";"));
        auto rs = ED ? ED->OpenRS(sql.Texto()) : nullptr;
        if (!rs)
            return Fallo(MsgError, QStringLiteral("Ocurrió un error consultando [comprobantes] vinculados a la Sucursal ") +
                                       QString::number(SUCURSAL));
        if (rs->RecordCount() == 0)
            return Fallo(MsgError, QStringLiteral("No existe el comprobante: ") + id_ + QStringLiteral(" o la Sucursal ") +
                                       QString::number(SUCURSAL));
        if ((*rs)["EstaVinculado"].Value().cDbl() == 0) {
            // A missing link is created here with both counters at 0, so asking for a branch's
            // numbering can write to the database.
            const bool ok = ED->ExecuteSQL(
                QStringLiteral("INSERT INTO comprobantes_consec (Comprobante, Sucursal, ValorInicial, ValorActual) VALUES (") +
                TsrADO::Literal(id_) + QStringLiteral(", ") + QString::number(SUCURSAL) + QStringLiteral(", 0, 0);"));
            // Another workstation may have created the same row a moment before: read it again.
            if ((ok && vuelta < 2) || (ED->LastErrorNumber() == 150 && vuelta == 0)) continue;
            return Fallo(MsgError, QStringLiteral("No el comprobante: ") + id_ +
                                       QStringLiteral(" no está vinculado a la Sucursal ") + QString::number(SUCURSAL));
        }
        if (MsgError) MsgError->clear();
        resolucion_ = -1;
        formato_ = (*rs)["Formato"].Value().toText();
        prefijo_ = (*rs)["Prefijo"].Value().toText();
        // Stored only once the link is confirmed, so a branch entry added here has its counter
        // row.
        cache_.insert(key, ObjRst{key, -1, formato_, prefijo_});
        return true;
    }
}

}  // namespace telvar::dbaccess
