// The upgrade routines 3501-3509 of TsrUpdateBD: each tests what is already in place before
// changing it, so a run that stopped midway can simply be run again.
#include <QStringList>

#include "AdaptadoresTsrADO.h"
#include "Ask.h"
#include "CampoBD.h"
#include "Constrain.h"
#include "GeneralPRG.h"
#include "Indice.h"
#include "Recordset.h"
#include "Tabla.h"
#include "Tablas.h"
#include "TsrADO.h"
#include "TsrUpdateBD.h"

namespace telvar::schema {
namespace {

// The line break also serves as the blank between two pieces, so a piece may end without a space
// and the SQL still reads correctly.
QString PiezasCrLf(const QStringList& piezas) { return piezas.join(QStringLiteral("\r\n")); }

}  // namespace

// Runs one statement and passes on ExecuteSQL's own verdict. The values handed over in filas and
// tipo are dropped, so the routines learn whether a statement succeeded but not how many rows it
// changed.
bool TsrUpdateBD::Ejecutar(const QString& sql) {
    QString texto = sql, tipo;
    int filas = 0;
    return ED->ExecuteSQL(texto, filas, tipo);
}

// Common way out for a failed routine: returns false so that callers can write "return
// FalloRutina(...)", and lets go of TablaActual. Routine 3501 fails without a message box; the
// others name their number in one. Statements that already ran are not undone here.
bool TsrUpdateBD::FalloRutina(const char* numero) {
    if (QLatin1String(numero) != QLatin1String("3501"))
        Ask::msgBox(QStringLiteral("Ocurrió un error mientras ejecutaba la rutina [") + QLatin1String(numero) + u']');
    TablaActual.reset();
    return false;
}

// Forgets the loaded definition of a table and reads it again, so that tests on columns, indexes
// and keys see the database as it is now. Callers take a null result as a table that is missing or
// can't be read. A pointer got earlier still shows the older definition, even after an ALTER.
std::shared_ptr<scripts::Tabla> TsrUpdateBD::Releer(const QString& tabla) {
    TablasBD->CnADO = scripts::LectorDefinicion(*ED);
    TablasBD->Remove(tabla);
    return TablasBD->Add(tabla);
}

void TsrUpdateBD::Estado(const QString& texto) { GeneralPRG::AvisoEstado(texto); }

// Adds the column MesIni to empresas and fills it from the parameter MesicInicial's row in
// parametros. A column that is already there ends the routine with success.
bool TsrUpdateBD::Actualizacion3501() {
    TablasBD->CnADO = scripts::LectorDefinicion(*ED);
    std::shared_ptr<scripts::Tabla> t;
    // A definition already loaded is used as it is; the table is read only if the collection
    // doesn't hold it yet.
    if (!TablasBD->Existe(QStringLiteral("empresas"), &t)) t = TablasBD->Add(QStringLiteral("empresas"));
    if (!t) return FalloRutina("3501");
    TablaActual = t;
    if (t->CamposBD().Existe(QStringLiteral("MesIni"), &CampoActual)) return true;
    // The three statements depend on their order and on sharing one connection, since @MesIni
    // lives in the server session. The new column starts as '' in each row, which is what the last
    // UPDATE looks for. The subquery must give at most one row, or the SET fails.
    for (const char* sql : {"ALTER TABLE `empresas` ADD COLUMN MesIni VarChar(4) DEFAULT '';",
                            "SET @MesIni = (SELECT Valor FROM parametros WHERE Variable = 'MesInicial');",
                            "UPDATE empresas SET MesIni = @MesIni WHERE MesIni = '';"})
        if (!Ejecutar(QString::fromLatin1(sql))) return FalloRutina("3501");
    return true;
}

// Works in two parts. The first, run only while def_meses is missing, creates the list of month
// codes and rebuilds meses with a foreign key to it. The second runs each time and adds the months
// that are lacking for the years from 2010 to the session's fiscal year.
bool TsrUpdateBD::Actualizacion3502() {
    if (!ED->ExisteTabla(QStringLiteral("def_meses"))) {
        // def_meses has to exist and be filled before meses is created and loaded, because
        // meses.CodMes refers to it.
        SentenciaSQL = PiezasCrLf({QStringLiteral("CREATE TABLE `def_meses` ( "),
                                   QStringLiteral("  `CodMes` varchar(4) NOT NULL DEFAULT '', "),
                                   QStringLiteral("  `NombreMes` varchar(15) DEFAULT NULL, "),
                                   QStringLiteral("  `AbrevMes` varchar(3) DEFAULT NULL, "),
                                   QStringLiteral("  PRIMARY KEY (`CodMes`), "), QStringLiteral("  KEY `NombreMes` (`NombreMes`), "),
                                   QStringLiteral("  KEY `AbrevMes` (`AbrevMes`) "),
                                   QStringLiteral(") ENGINE=InnoDB /*IGNOREERROR*/; ")});
        if (!Ejecutar(SentenciaSQL)) return FalloRutina("3502");
        // Fourteen codes, not twelve: '00' stands before January for the opening and '13' after
        // December for the closing. The yearly loop below makes one row in meses for each of them.
        SentenciaSQL = PiezasCrLf(
            {QStringLiteral("INSERT INTO `def_meses` (CodMes, NombreMes, AbrevMes) "),
             QStringLiteral("VALUES('00', 'INICIO', 'INI'), "),
             QStringLiteral("      ('01', 'Enero', 'Ene'), ('02', 'Febrero', 'Feb'), ('03', 'Marzo', 'Mar'), ('04', 'Abril', 'Abr'), "),
             QStringLiteral("      ('05', 'Mayo', 'May'), ('06', 'Junio', 'Jun'), ('07', 'Julio', 'Jul'), ('08', 'Agosto', 'Ago'), "),
             QStringLiteral("      ('09', 'Septiembre', 'Sep'), ('10', 'Octubre', 'Oct'), ('11', 'Noviembre', 'Nov'), ('12', "
                            "'Diciembre', 'Dic'), "),
             QStringLiteral("      ('13', 'CIERRE', 'CIE'); ")});
        if (!Ejecutar(SentenciaSQL)) return FalloRutina("3502");
        // The old month table is set aside, not dropped: its states carry over below.
        const bool habiaMeses = ED->ExisteTabla(QStringLiteral("meses"));
        if (habiaMeses) {
            // RENAME fails when the target name is taken, so a meses_anterior left from before is
            // dropped first. From here on the old months exist only under that name.
            if (!Ejecutar(QStringLiteral("DROP TABLE IF EXISTS meses_anterior;")) ||
                !Ejecutar(QStringLiteral("RENAME TABLE meses TO meses_anterior;")))
                return FalloRutina("3502");
            // The rename was done by plain SQL, so the list of table names that ED holds is loaded
            // again.
            ED->CargarListaTablas();
        }
        // IdMes joins a two-digit year and the month code, so '2503' is March of 25; CodMes
        // repeats the last two characters as a column of its own, for the foreign key.
        SentenciaSQL = PiezasCrLf({QStringLiteral("CREATE TABLE `meses` ("),
                                   QStringLiteral("  `IdMes` varchar(4) NOT NULL default '',"),
                                   QStringLiteral("  `CodMes` VARCHAR(2) NOT NULL DEFAULT '', "),
                                   QStringLiteral("  `Mes` varchar(15) default NULL,"),
                                   QStringLiteral("  `Estado` varchar(1) default NULL,"),
                                   QStringLiteral("  PRIMARY KEY  (`IdMes`),"), QStringLiteral("  KEY `IdMes` (`IdMes`),"),
                                   QStringLiteral("  KEY `MesesMes` (`Mes`), "),
                                   QStringLiteral("  CONSTRAINT `Meses_Def_Meses_fky` FOREIGN KEY (`CodMes`) REFERENCES "
                                                  "`def_meses` (`CodMes`)"),
                                   QStringLiteral(") ENGINE=InnoDB ")});
        if (!Ejecutar(SentenciaSQL)) return FalloRutina("3502");
        // Makes the new table known to ED's list of names. The copy that follows takes
        // four-character keys only: '2503' gives code '03' and, through the join, the name
        // 'Marzo'. Old rows whose last two characters aren't a code in def_meses are left out.
        ED->AddNombreTabla(QStringLiteral("meses"));
        // Each month of the old table keeps its state (a closed month stays closed).
        if (habiaMeses && !Ejecutar(QStringLiteral(
                              "INSERT IGNORE INTO meses (IdMes, CodMes, Mes, Estado) "
                              "SELECT o.IdMes, RIGHT(o.IdMes, 2), dm.NombreMes, o.Estado FROM meses_anterior o "
                              "JOIN def_meses dm ON dm.CodMes = RIGHT(o.IdMes, 2) WHERE CHAR_LENGTH(o.IdMes) = 4;")))
            return FalloRutina("3502");
    }
    // toInt gives 0 for an empty or non-numeric fiscal year; the loop then doesn't run and the
    // routine still succeeds.
    const int anio = sesion_.anioFiscal.trimmed().toInt();
    // The counter is a member, so it keeps its value after the loop: one past the fiscal year when
    // all the years went through.
    for (AnoProceso = 2010; AnoProceso <= anio; ++AnoProceso) {
        // 2025 becomes "25", which with the codes gives the keys '2500' to '2513'.
        const QString yy = QString::number(AnoProceso).right(2);
        // The LEFT JOIN with ISNULL(m.CodMes) selects only the months that meses lacks, as CodMes
        // can't be null in a row that exists. That is why REPLACE doesn't reopen a closed month:
        // existing rows aren't in the selection, and only new ones get state 'A'.
        SentenciaSQL = PiezasCrLf({QStringLiteral("REPLACE INTO meses (Idmes, CodMes, Mes, Estado) "),
                                   QStringLiteral("SELECT CONCAT('") + yy +
                                       QStringLiteral("', dm.CodMes) IdMes, dm.CodMes, dm.NombreMes, 'A' Estado "),
                                   QStringLiteral("FROM def_meses dm LEFT JOIN meses m ON m.IdMes = CONCAT('") + yy +
                                       QStringLiteral("', dm.CodMes) "),
                                   QStringLiteral("WHERE ISNULL(m.CodMes) "), QStringLiteral("ORDER BY m.CodMes; ")});
        if (!Ejecutar(SentenciaSQL)) return FalloRutina("3502");
    }
    return true;
}

// Adds CategoriaDoc and TipoIVA to comprobantes and sets them for fixed voucher types. The two are
// treated differently on a repeated run: the categories are written again each time, while the tax
// types are written only along with the creation of their column.
bool TsrUpdateBD::Actualizacion3503() {
    TablasBD->CnADO = scripts::LectorDefinicion(*ED);
    std::shared_ptr<scripts::Tabla> t;
    if (!TablasBD->Existe(QStringLiteral("comprobantes"), &t)) t = TablasBD->Add(QStringLiteral("comprobantes"));
    if (!t) return FalloRutina("3503");
    TablaActual = t;
    if (!t->CamposBD().Existe(QStringLiteral("CategoriaDoc")) &&
        !Ejecutar(QStringLiteral("ALTER TABLE `comprobantes` ADD    COLUMN `CategoriaDoc` varchar(50) DEFAULT '' AFTER "
                                 "`SubModulo`;")))
        return FalloRutina("3503");
    // Runs whether or not the column was just added. The values are constants, so repeating it
    // gives the same result, but it also overwrites a category changed by hand for these types.
    for (const char* sql : {"UPDATE comprobantes SET CategoriaDoc = 'VENTAS'  WHERE IdComprobante  IN ('FV', 'TV', 'OS', 'RM', 'TM');",
                            "UPDATE comprobantes SET CategoriaDoc = 'DEVCLT'  WHERE IdComprobante  IN ('DC', 'DE');",
                            "UPDATE comprobantes SET CategoriaDoc = 'DEVPROV' WHERE IdComprobante  IN ('DP', 'DS');"})
        if (!Ejecutar(QString::fromLatin1(sql))) return FalloRutina("3503");
    // t was read before the ALTER above, which doesn't matter here, since that statement didn't
    // touch TipoIVA. Returning now keeps tax types that were changed after an earlier run.
    if (t->CamposBD().Existe(QStringLiteral("TipoIVA"))) return true;
    // The column is NOT NULL with default 'N/A', so voucher types outside both lists end up as
    // 'N/A'.
    for (const char* sql : {"ALTER TABLE `comprobantes` ADD    COLUMN `TipoIVA` enum('N/A','Adicionar','Desglosar') NOT NULL "
                            "DEFAULT 'N/A' AFTER `TIMP`;",
                            "UPDATE comprobantes SET TipoIVA = 'Adicionar' WHERE IdComprobante IN ('FC', 'DP');",
                            "UPDATE comprobantes SET TipoIVA = 'Desglosar' WHERE IdComprobante IN ('FV', 'TV', 'DC');"})
        if (!Ejecutar(QString::fromLatin1(sql))) return FalloRutina("3503");
    return true;
}

// Gives each row of documentos the type and number of its voucher: first the two columns, then the
// foreign key to comprobantes, then three updates that fill them from the incoming documents, the
// outgoing ones and the transactions. The updates run each time, and a later one overwrites an
// earlier one where both match a document.
bool TsrUpdateBD::Actualizacion3504() {
    const QString r = QStringLiteral("EJECUTANDO RUTINA 3504");
    Estado(r);
    auto t = Releer(QStringLiteral("documentos"));
    if (!t) return FalloRutina("3504");
    TablaActual = t;
    // TipoComp comes first because the next column is placed AFTER it.
    if (!t->CamposBD().Existe(QStringLiteral("TipoComp")) &&
        !Ejecutar(QStringLiteral("ALTER TABLE `documentos` ADD COLUMN `TipoComp` varchar(2)  DEFAULT NULL AFTER IdDocumento;")))
        return FalloRutina("3504");
    if (!t->CamposBD().Existe(QStringLiteral("Numero")) &&
        !Ejecutar(QStringLiteral("ALTER TABLE `documentos` ADD COLUMN `Numero`   varchar(15) DEFAULT NULL AFTER TipoComp;")))
        return FalloRutina("3504");
    // A null result means that the constraint is missing. Adding it before the columns are filled
    // works because a null TipoComp isn't checked against comprobantes.
    RestriccionActual = t->Constrains().Item(QStringLiteral("Doc_Comprob_fky"));
    if (!RestriccionActual) {
        Estado(r + QStringLiteral(" - Creando Constraint `Doc_Comprob_fky`"));
        if (!Ejecutar(QStringLiteral("ALTER TABLE documentos ADD CONSTRAINT `Doc_Comprob_fky` FOREIGN KEY (`TipoComp`) "
                                     "REFERENCES `comprobantes` (`IdComprobante`);")))
            return FalloRutina("3504");
    }
    Estado(r + QStringLiteral(" - Actualizando enlaces con `documentosentrada`"));
    // The join to comprobantes sets no column; it keeps out documents whose type isn't listed
    // there, which the foreign key would refuse and which would make the whole UPDATE fail.
    if (!Ejecutar(QStringLiteral("UPDATE (documentos d JOIN documentosentrada e ON d.IdDocumento = e.IdDocEnt) JOIN "
                                 "comprobantes c ON e.TipoDocumento = c.IdComprobante SET d.TipoComp = e.TipoDocumento, "
                                 "d.Numero = e.NumeroDoc;")))
        return FalloRutina("3504");
    Estado(r + QStringLiteral(" - Actualizando enlaces con `documentossalida`"));
    if (!Ejecutar(QStringLiteral("UPDATE (documentos d JOIN documentossalida s  ON d.IdDocumento = s.IdDocSal) JOIN "
                                 "comprobantes c ON s.TipoDocumento = c.IdComprobante SET d.TipoComp = s.TipoDocumento, "
                                 "d.Numero = s.NumeroDoc;")))
        return FalloRutina("3504");
    Estado(r + QStringLiteral(" - Actualizando enlaces con `transacciones`"));
    // Limited to documents whose tabla says 'transacciones', so that rows with another origin keep
    // the type and number given by the two updates above.
    if (!Ejecutar(QStringLiteral("UPDATE (documentos d JOIN transacciones t  ON d.IdDocumento = t.Documento) JOIN "
                                 "comprobantes c ON t.TipoComprobante = c.IdComprobante SET d.TipoComp = t.TipoComprobante, "
                                 "d.Numero = t.NumeroComp WHERE d.tabla = 'transacciones';")))
        return FalloRutina("3504");
    return true;
}

// Reshapes productos in steps that each test the definition read at the start: unique barcodes,
// Promocion renamed to Remate, CodFabricante removed and Categoria widened to five characters. The
// tests stay valid although t isn't read again, because no step changes what a later one asks
// about.
bool TsrUpdateBD::Actualizacion3505() {
    const QString r = QStringLiteral("EJECUTANDO RUTINA 3505");
    Estado(r + QStringLiteral(" - (Cambios en la estructura de la tabla [productos])"));
    // Replaces the whole collection, where Releer would drop a single table, so the other tables
    // too are read anew when a routine next asks for them.
    TablasBD = std::make_unique<scripts::Tablas>();
    TablasBD->CnADO = scripts::LectorDefinicion(*ED);
    auto t = TablasBD->Add(QStringLiteral("productos"));
    if (!t) return FalloRutina("3505");
    TablaActual = t;
    Estado(r + QStringLiteral(" - Arreglando inconsistencias con el campo [CodBarras])"));
    // A unique index accepts many NULLs but only one '', so blank barcodes have to become NULL
    // before the key is added.
    if (!Ejecutar(QStringLiteral("UPDATE `productos` SET CodBarras = NULL WHERE CodBarras = ''; "))) return FalloRutina("3505");
    // A barcode shared by several products is taken from all of them. One statement does what a
    // loop over the shared codes would, with the same result.
    auto rs = ED->OpenRS(QStringLiteral("SELECT IdProd, CodBarras, COUNT(IdProd) Items FROM productos WHERE NOT "
                                        "ISNULL(CodBarras) GROUP BY CodBarras HAVING Items > 1; "));
    // A null recordset means that the query failed, whereas one at EOF means that no barcode is
    // shared and the UPDATE can be skipped.
    if (!rs) return FalloRutina("3505");
    // The shared codes are gathered in a derived table because MySQL refuses to update a table
    // that a plain subquery of the same statement reads. If products 1 and 2 both have code 'A',
    // both end with NULL; neither keeps it.
    if (!rs->isEOF() &&
        !Ejecutar(QStringLiteral("UPDATE productos p JOIN (SELECT CodBarras FROM productos WHERE NOT ISNULL(CodBarras) "
                                 "GROUP BY CodBarras HAVING COUNT(IdProd) > 1) d ON d.CodBarras = p.CodBarras "
                                 "SET p.CodBarras = NULL;")))
        return FalloRutina("3505");
    if (!Ejecutar(QStringLiteral("ALTER TABLE `productos`  MODIFY COLUMN `CodBarras` varchar(20) DEFAULT NULL; ")))
        return FalloRutina("3505");
    // The unique key can be added only now, with blanks and repeated codes gone; a single
    // remaining pair would make the ALTER fail.
    IndiceActual = t->Indices().Item(QStringLiteral("CodBarras"));
    if (!IndiceActual && !Ejecutar(QStringLiteral("ALTER TABLE productos ADD UNIQUE KEY `CodBarras` (`CodBarras`);")))
        return FalloRutina("3505");
    Estado(r + QStringLiteral(" - Cambiando el campo [Promocion] por [Remate])"));
    // No Promocion column means that there is nothing to rename, as after an earlier run.
    CampoActual = t->CamposBD().Item(QStringLiteral("Promocion"));
    if (CampoActual) {
        // Remate is NOT NULL, so nulls are turned into 0 before the change of column. The result
        // isn't checked here; the ALTER that follows decides whether the routine fails.
        Ejecutar(QStringLiteral("UPDATE productos SET Promocion = 0 WHERE ISNULL(Promocion); "));
        if (!Ejecutar(QStringLiteral("ALTER TABLE productos CHANGE COLUMN `promocion` `Remate` tinyint(1) NOT NULL DEFAULT 0;")))
            return FalloRutina("3505");
    }
    Estado(r + QStringLiteral(" - ELIMINAR CAMPO [CodFabricante] DE LA TABLA [Productos]"));
    // The result of this drop isn't looked at, so a column that can't be removed doesn't stop the
    // steps that follow.
    if (t->CamposBD().Existe(QStringLiteral("CodFabricante")))
        Ejecutar(QStringLiteral("ALTER TABLE `productos` DROP COLUMN   `CodFabricante`;"));
    Estado(r + QStringLiteral(" - CAMBIAR EL TIPO DE DATOS Y LA LONGITUD DEL CAMPO [Categoría] EN LA TABLA [productos]"));
    if (!t->CamposBD().Existe(QStringLiteral("Categoria"), &CampoActual)) return FalloRutina("3505");
    // A width of five or more means that the rest has been done already, or isn't needed.
    if (CampoActual->LargoMax >= 5) return true;
    // The foreign key has to go first, because the server doesn't let the type of a column change
    // freely while a key ties it to another table.
    RestriccionActual = t->Constrains().Item(QStringLiteral("productos_catego_fky"));
    if (RestriccionActual &&
        !Ejecutar(QStringLiteral("ALTER TABLE `productos`  DROP FOREIGN KEY `productos_catego_fky`  /*IGNOREERROR*/;")))
        return FalloRutina("3505");
    // The order matters: products' column, then blanks to NULL, then the column in categorias,
    // then the key. Without the second step a product with '' would need a category whose code is
    // '', and adding the key would fail.
    for (const char* sql : {"ALTER TABLE `productos`  MODIFY COLUMN `Categoria` VarChar(5)  DEFAULT NULL;",
                            "UPDATE `productos` SET `Categoria` = NULL WHERE `Categoria` = '';",
                            "ALTER TABLE `categorias` CHANGE COLUMN `IdCategoria` `IdCategoria` VarChar(5) NOT NULL DEFAULT '';",
                            "ALTER TABLE `productos`  ADD CONSTRAINT `Productos_Catego_fky` FOREIGN KEY (`Categoria`) "
                            "REFERENCES `categorias` (`IdCategoria`) ON UPDATE CASCADE /*IGNOREERROR*/;"})
        if (!Ejecutar(QString::fromLatin1(sql))) return FalloRutina("3505");
    return true;
}

// Rebuilds the keys of productos: IdProd as primary key and a unique index, Descripcion, over
// name, brand and reference. As other tables refer to IdProd, their foreign keys are dropped
// first, then the indexes are changed, and then the foreign keys are added again under set names.
// An existing Descripcion index ends the routine at once.
bool TsrUpdateBD::Actualizacion3506() {
    auto t = Releer(QStringLiteral("productos"));
    if (!t) return FalloRutina("3506");
    TablaActual = t;
    if (t->Indices().Item(QStringLiteral("Descripcion"))) return true;
    // One table to be detached from productos: its name for reading the definition, the start of
    // its DROP statement, and whether a failed drop stops the routine (probada).
    struct Liberar {
        const char* tabla;
        const char* inicio;
        bool probada;
    };
    const Liberar liberar[] = {
        {"costos", "ALTER TABLE `costos`                DROP  FOREIGN KEY ", false},
        {"preciob", "ALTER TABLE `preciob`               DROP  FOREIGN KEY ", false},
        {"baseconteo", "ALTER TABLE `baseconteo`            DROP  FOREIGN KEY ", true},
        {"existencias", "ALTER TABLE `existencias`           DROP  FOREIGN KEY ", true},
        {"estadisticas_inv", "ALTER TABLE `estadisticas_inv`      DROP  FOREIGN KEY ", true},
        {"itemsentradas", "ALTER TABLE `itemsentradas`         DROP  FOREIGN KEY ", false},
        {"itemssalidas", "ALTER TABLE `itemssalidas`          DROP  FOREIGN KEY ", false},
        {"productos_facturacion", "ALTER TABLE `productos_facturacion` DROP  FOREIGN KEY ", false},
        {"basepedidos", "ALTER TABLE `basepedidos`           DROP  FOREIGN KEY ", false},
        {"medidas", "ALTER TABLE `medidas`               DROP  FOREIGN KEY ", false},
    };
    // MySQL won't drop an index that a foreign key still relies on, so this loop has to finish
    // before the keys of productos are touched.
    for (const Liberar& l : liberar) {
        const QString tabla = QString::fromLatin1(l.tabla);
        auto d = Releer(tabla);
        // A table missing here fails the routine, as reading it unchecked would.
        if (!d) {
            // The one table allowed to be absent. Its foreign key, number 7 in the list further
            // down, is likewise allowed to fail.
            if (tabla == QLatin1String("productos_facturacion")) continue;
            return FalloRutina("3506");
        }
        scripts::ConstrainPtr fk;
        // The constraint is found by the table it points to, not by name, so a key with any name
        // is dropped; the name for the statement comes from the definition just read. A table
        // without such a key is passed over.
        if (!d->ExisteRelacionCon(QStringLiteral("productos"), &fk)) continue;
        RestriccionActual = fk;
        // The two endings differ only by a trailing blank, which means nothing to the server.
        const QString fin = tabla == QLatin1String("basepedidos") ? QStringLiteral(";") : QStringLiteral("; ");
        // The drop stands on the left of &&, so it is run for each table with a key; probada only
        // decides what a failure leads to.
        if (!Ejecutar(QString::fromLatin1(l.inicio) + u'`' + fk->Key + u'`' + fin) && l.probada) return FalloRutina("3506");
    }
    t = Releer(QStringLiteral("productos"));
    if (!t) return FalloRutina("3506");
    const auto pk = t->Indices().Item(QStringLiteral("PrimaryKey"));
    // True only if the primary key consists of IdProd alone; a key over more columns gives another
    // text and counts as wrong.
    const bool pkBien = pk && pk->Strcampos().toUpper() == QLatin1String("IDPROD");
    // A table has one primary key, so a wrong one must go before the right one is added; a right
    // one is left alone. Neither this statement nor the next two have their result checked.
    if (pk && !pkBien) Ejecutar(QStringLiteral("ALTER TABLE `productos`             DROP PRIMARY KEY; "));
    // A separate key on this name is no longer needed once IdProd is the primary key.
    if (t->Indices().Item(QStringLiteral("IdProd"))) Ejecutar(QStringLiteral("ALTER TABLE `productos`             DROP KEY `IdProd`; "));
    // MySQL accepts the name written after PRIMARY KEY but ignores it: the index is called
    // PRIMARY.
    if (!pkBien) Ejecutar(QStringLiteral("ALTER TABLE `productos`             ADD PRIMARY KEY `IdProd` (`IdProd`); "));
    // Two products with the same name, brand and reference, none of them null, make this fail and
    // with it the routine, at a point where the foreign keys are already dropped.
    if (!t->Indices().Item(QStringLiteral("Descripcion")) &&
        !Ejecutar(QStringLiteral("ALTER TABLE `productos`             ADD UNIQUE KEY  `Descripcion` (`NomProd`,`Marca`,`Referencia`); ")))
        return FalloRutina("3506");
    // The loops below pick statements by position: 0 and 1 go with conHuerfanos, 2 is baseconteo,
    // and 3 to 9 are added in a row. Keep the order when editing. Counts, statistics, order bases
    // and measures are deleted along with their product (ON DELETE CASCADE); in the other six
    // tables an existing row keeps the product from being deleted.
    const QString fks[] = {
        QStringLiteral("ALTER TABLE `costos`                ADD CONSTRAINT  `Productos_Costos_fky`     FOREIGN KEY (`CodProducto`) REFERENCES `productos` (`IdProd`) ON UPDATE CASCADE; "),
        QStringLiteral("ALTER TABLE `preciob`               ADD CONSTRAINT  `Productos_Preciob_fky`    FOREIGN KEY (`CodProducto`) REFERENCES `productos` (`IdProd`) ON UPDATE CASCADE; "),
        QStringLiteral("ALTER TABLE `baseconteo`            ADD CONSTRAINT  `Productos_BaseConteo_fky` FOREIGN KEY (`CodProducto`) REFERENCES `productos` (`IdProd`) ON DELETE CASCADE ON UPDATE CASCADE; "),
        QStringLiteral("ALTER TABLE `existencias`           ADD CONSTRAINT  `Productos_Exis_fky`       FOREIGN KEY (`CodProducto`) REFERENCES `productos` (`IdProd`) ON UPDATE CASCADE; "),
        QStringLiteral("ALTER TABLE `estadisticas_inv`      ADD CONSTRAINT  `Productos_Est_fky`        FOREIGN KEY (`CodProducto`) REFERENCES `productos` (`IdProd`) ON DELETE CASCADE ON UPDATE CASCADE; "),
        QStringLiteral("ALTER TABLE `itemsentradas`         ADD CONSTRAINT  `Productos_ItemsEnt_fky`   FOREIGN KEY (`CodProducto`) REFERENCES `productos` (`IdProd`) ON UPDATE CASCADE; "),
        QStringLiteral("ALTER TABLE `itemssalidas`          ADD CONSTRAINT  `Productos_ItemsSal_fky`   FOREIGN KEY (`CodProducto`) REFERENCES `productos` (`IdProd`) ON UPDATE CASCADE; "),
        QStringLiteral("ALTER TABLE `productos_facturacion` ADD CONSTRAINT  `Productos_Prodfactu_fky`  FOREIGN KEY (`CodProducto`) REFERENCES `productos` (`IdProd`) ON UPDATE CASCADE; "),
        QStringLiteral("ALTER TABLE `basepedidos`           ADD CONSTRAINT  `Productos_BasePed_fky`    FOREIGN KEY (`CodProducto`) REFERENCES `productos` (`IdProd`) ON DELETE CASCADE ON UPDATE CASCADE; "),
        QStringLiteral("ALTER TABLE `medidas`               ADD CONSTRAINT  `Productos_Medidas_fky`    FOREIGN KEY (`IdProducto`)  REFERENCES `productos` (`IdProd`) ON DELETE CASCADE ON UPDATE CASCADE; "),
    };
    // costos and preciob: orphans go and the key comes back, unless the key is already the new one.
    const std::pair<const char*, const char*> conHuerfanos[] = {{"costos", "PRODUCTOS_COSTOS_FKY"},
                                                               {"preciob", "PRODUCTOS_PRECIOB_FKY"}};
    // The index i links each table to its statement in fks, so both arrays must start with costos
    // and preciob.
    for (int i = 0; i < 2; ++i) {
        const QString tabla = QString::fromLatin1(conHuerfanos[i].first);
        // Read again because a failed drop isn't reported for these two tables. If the key is
        // still there under the new name, adding it a second time would fail, so the table is
        // skipped.
        auto d = Releer(tabla);
        scripts::ConstrainPtr fk;
        if (d && d->ExisteRelacionCon(QStringLiteral("productos"), &fk) &&
            fk->Key.toUpper() == QLatin1String(conHuerfanos[i].second))
            continue;
        // ISNULL is asked separately because NULL NOT IN (...) is neither true nor false and would
        // leave those rows behind. If the DELETE itself fails, the table goes without the key and
        // the routine continues.
        if (!Ejecutar(QStringLiteral("DELETE FROM ") + tabla +
                      QStringLiteral(" WHERE ISNULL(CodProducto) OR (CodProducto NOT IN (SELECT IdProd FROM productos)); ")))
            continue;
        if (!Ejecutar(fks[i])) return FalloRutina("3506");
    }
    // The key of baseconteo is tried only if its orphans could be deleted; a failed DELETE is
    // passed over, but a failed key after it stops the routine.
    if (Ejecutar(QStringLiteral("DELETE FROM baseconteo WHERE ISNULL(CodProducto) OR (CodProducto NOT IN (SELECT IdProd FROM "
                                "productos)); ")) &&
        !Ejecutar(fks[2]))
        return FalloRutina("3506");
    // No orphans are removed for these tables, so one row with an unknown product makes its key
    // fail and ends the routine. Position 7, productos_facturacion, is the exception, since that
    // table may not exist.
    for (int i = 3; i < 10; ++i)
        if (!Ejecutar(fks[i]) && i != 7) return FalloRutina("3506");
    return true;
}

// Builds subpartidas from the groups in grupos_em, records the codes that several groups share,
// and then links productos to it through the new column CodigoSP. An existing subpartidas table
// ends the routine with success.
bool TsrUpdateBD::Actualizacion3507() {
    if (ED->ExisteTabla(QStringLiteral("subpartidas"))) return true;
    SentenciaSQL = PiezasCrLf({QStringLiteral("CREATE TABLE `subpartidas` ( "),
                               QStringLiteral("  `Codigo` varchar(15) NOT NULL DEFAULT '', "),
                               QStringLiteral("  `Grupo` varchar(200) NOT NULL DEFAULT '', "),
                               QStringLiteral("  `Arancel` double(19,7) DEFAULT '0.0000000', "),
                               QStringLiteral("  `Iva` double(19,7) DEFAULT '0.0000000', "),
                               QStringLiteral("  `EspMin` varchar(255) DEFAULT '', "), QStringLiteral("  `Ejemplo` longtext, "),
                               QStringLiteral("  `Sinc` char(1) DEFAULT 'N', "), QStringLiteral("  `IdSinc` varchar(200) DEFAULT '', "),
                               QStringLiteral("  PRIMARY KEY  (`Codigo`) "), QStringLiteral(") ENGINE=InnoDB/*IGNOREERROR*/; ")});
    if (!Ejecutar(SentenciaSQL)) return FalloRutina("3507");
    ED->AddNombreTabla(QStringLiteral("subpartidas"));
    // The general entry '0001' comes first because it is the default of productos.CodigoSP, and
    // the foreign key at the end needs it to exist.
    if (!Ejecutar(QStringLiteral("INSERT INTO subpartidas (Codigo, Grupo, Arancel, Iva, Sinc) VALUES ('0001', 'GENERAL!', 0, "
                                 "0.16, 'N') /*IGNOREERROR*/; ")))
        return FalloRutina("3507");
    // The LEFT JOIN with ISNULL(s.Codigo) takes only codes not yet in subpartidas, and GROUP BY
    // leaves one row for each, as Codigo is the primary key. For a code shared by several groups
    // the server picks the row that supplies the other columns, which needs a session without
    // ONLY_FULL_GROUP_BY.
    SentenciaSQL = PiezasCrLf({QStringLiteral("INSERT INTO subpartidas (Codigo, Grupo, EspMin, Ejemplo, Arancel, Iva, Sinc, IdSinc) "),
                               QStringLiteral("SELECT e.CodigoDian, e.IdGrupo, e.EspMin, e.Ejemplo, 0 Arancel, 0 Iva, e.Sinc, e.IdSinc "),
                               QStringLiteral("FROM (grupos_em e LEFT JOIN subpartidas s ON e.CodigoDian = s.Codigo) "),
                               QStringLiteral("WHERE ISNULL(s.Codigo) AND CodigoDian != '' AND NOT ISNULL(CodigoDian) GROUP BY "
                                              "CodigoDian; ")});
    if (!Ejecutar(SentenciaSQL)) return FalloRutina("3507");
    // A code shared by groups G1 and G2 went into subpartidas with only one of them. This table
    // keeps a row for each such code with all its groups joined together, so that the ones left
    // out can be found.
    if (!ED->ExisteTabla(QStringLiteral("subpartidas_repetidas_gr"))) {
        // The same groups are joined twice, with different separators: a carriage return in Grupos
        // (the doubled backslash leaves \r for the server to read) and '¬' in Grupos2.
        SentenciaSQL = PiezasCrLf({QStringLiteral("CREATE TABLE subpartidas_repetidas_gr "),
                                   QStringLiteral("SELECT CodigoDian Codigo, GROUP_CONCAT(IdGrupo  SEPARATOR '\\r')Grupos, "
                                                  "GROUP_CONCAT(IdGrupo  SEPARATOR '¬')Grupos2, EspMin, Ejemplo,  "
                                                  "COUNT(CodigoDian)ITEMS "),
                                   QStringLiteral("FROM grupos_em GROUP BY CodigoDian "), QStringLiteral("HAVING ITEMS > 1 ")});
        if (!Ejecutar(SentenciaSQL)) {
            Ask::msgBox(QStringLiteral("No fue posible crear la tabal [subpartidas_repetidas_gr]"));
            return FalloRutina("3507");
        }
        ED->AddNombreTabla(QStringLiteral("subpartidas_repetidas_gr"));
    }
    // Holds the complete grupos_em rows behind each repeated code. It selects them through
    // subpartidas_repetidas_gr, so that table has to be made first.
    if (!ED->ExisteTabla(QStringLiteral("subpartidas_repetidas"))) {
        if (!Ejecutar(QStringLiteral("CREATE TABLE subpartidas_repetidas AS SELECT g.* FROM grupos_em g JOIN "
                                     "subpartidas_repetidas_gr r ON g.CodigoDian = r.Codigo "))) {
            Ask::msgBox(QStringLiteral("No fue posible crear la tabal [subpartidas_repetidas]"));
            return FalloRutina("3507");
        }
        ED->AddNombreTabla(QStringLiteral("subpartidas_repetidas"));
    }
    auto t = Releer(QStringLiteral("productos"));
    if (!t) return FalloRutina("3507");
    TablaActual = t;
    // A CodigoSP column that is already there ends the routine at this point, before the trigger
    // and the foreign key.
    CampoActual = t->CamposBD().Item(QStringLiteral("CodigoSP"));
    if (CampoActual) return true;
    // Products start at '0001' and take the code of the group whose name equals their GrupoEM; the
    // ones without a match stay at '0001'. The last UPDATE turns blank and null codes into it too,
    // so that each product has a code the foreign key accepts.
    for (const char* sql : {"ALTER TABLE `productos` ADD COLUMN `CodigoSP` VarChar(15) DEFAULT '0001'",
                            "UPDATE productos p JOIN subpartidas s ON p.GrupoEM = s.Grupo SET p.CodigoSP = s.Codigo;",
                            "UPDATE productos SET CodigoSP = '0001' WHERE CodigoSP = '' OR ISNULL(CodigoSP);"})
        if (!Ejecutar(QString::fromLatin1(sql))) return FalloRutina("3507");
    // Keeps Sinc as a change mark: any update of a row whose mark was 'S' turns it into 'M', even
    // one that writes 'S' again. To end at 'S' a writer has to set 'Z', which the trigger replaces
    // with 'S'. A row at 'N' keeps whatever value the update gives it.
    SentenciaSQL = PiezasCrLf({QStringLiteral("CREATE TRIGGER `tri_sinc_subpartidas_bu` BEFORE UPDATE ON subpartidas "),
                               QStringLiteral("FOR EACH ROW BEGIN"), QStringLiteral("     IF NEW.Sinc = 'Z' THEN"),
                               QStringLiteral("        SET NEW.Sinc = 'S';"), QStringLiteral("     ELSE"),
                               QStringLiteral("         IF OLD.Sinc = 'S' THEN"), QStringLiteral("             SET NEW.Sinc = 'M';"),
                               QStringLiteral("         END IF;"), QStringLiteral("     END IF;"), QStringLiteral("END; ")});
    if (!Ejecutar(SentenciaSQL)) return FalloRutina("3507");
    // Added last, when the products' codes are filled in. Changing a code in subpartidas carries
    // over to its products; deleting one that is in use is refused.
    SentenciaSQL = PiezasCrLf({QStringLiteral("ALTER TABLE `productos` "),
                               QStringLiteral("ADD CONSTRAINT `subpartidas_productos_fky` FOREIGN KEY (`CodigoSP`) REFERENCES "
                                              "`subpartidas` (`Codigo`) ON UPDATE CASCADE; ")});
    if (!Ejecutar(SentenciaSQL)) return FalloRutina("3507");
    return true;
}

// Makes IdTransaccion the primary key of transacciones and voucher type plus number a unique key,
// TipoNumero, whose presence means there is nothing left to do. The foreign key from diario is
// removed first and added back last, because it depends on the index on IdTransaccion.
bool TsrUpdateBD::Actualizacion3508() {
    auto t = Releer(QStringLiteral("transacciones"));
    if (!t) return FalloRutina("3508");
    TablaActual = t;
    if (t->Indices().Item(QStringLiteral("TipoNumero"))) return true;
    auto diario = Releer(QStringLiteral("diario"));
    if (!diario) {
        Ask::msgBox(QStringLiteral("Ocurrió un error mientras intentaba aceder a la tabla [diario]"));
        return FalloRutina("3508");
    }
    // Name of the foreign key to drop. The expected name is tried first; otherwise the keys of
    // diario are searched for one that points to transacciones, and if there are several the last
    // one found is used. Empty means that there is none.
    QString llave;
    if (diario->Constrains().Item(QStringLiteral("Diario_Transac_fky"))) {
        llave = QStringLiteral("Diario_Transac_fky");
    } else {
        for (const auto& fk : diario->Constrains())
            if (fk->ReferenceTable == QLatin1String("transacciones")) llave = fk->Key;
    }
    if (!llave.isEmpty()) {
        if (!Ejecutar(QStringLiteral("ALTER TABLE diario DROP  FOREIGN KEY `") + llave + QStringLiteral("`; ")))
            return FalloRutina("3508");
    } else {
        ED->VariablesEntorno();
        auto sueltas = ED->OpenRS(QStringLiteral("SELECT d.* FROM transacciones t RIGHT JOIN  diario d  ON t.IdTransaccion = "
                                                 "d.CodTransaccion WHERE ISNULL(d.CodTransaccion); "));
        // Only error 180 stops here, by way of Terminar and without the usual message of
        // FalloRutina. After any other failure sueltas is null and the routine goes on.
        if (!sueltas && ED->LastErrorNumber() == 180) {
            Ask::msgBox(QString::number(ED->LastErrorNumber()) + QStringLiteral(": ") + ED->LastErrorDesc());
            Terminar();
            return false;
        }
        // This only warns the user. The constraint added at the end is what really demands that
        // each non-null CodTransaccion exist in transacciones.
        if (sueltas && !sueltas->isEOF())
            Ask::msgBox(QStringLiteral("No existe una [Regla de integridad] entre la tabla [diario] y la tabla [transacciones]. ") +
                        QStringLiteral("\r\nLa actualización intentará continuar pero es importarte que consulte a ") +
                        sesion_.soporte);
    }
    bool sinPrimaria = false;
    // Walks the definition read at the start, which the DROP statements don't alter, so the loop
    // isn't disturbed by them. Any index that contains IdTransaccion is dropped, including one
    // that covers other columns as well.
    for (const auto& idx : t->Indices()) {
        for (const QString& campo : idx->CamposIdx()) {
            if (campo.toLower() != QLatin1String("idtransaccion")) continue;
            if (idx->NameIndex.toUpper() == QLatin1String("PRIMARYKEY")) sinPrimaria = true;
            // The primary key has no name of its own in SQL and needs its own form of DROP; the
            // definition lists it as PrimaryKey.
            const QString sql = idx->NameIndex.toUpper() == QLatin1String("PRIMARYKEY")
                                    ? QStringLiteral("ALTER TABLE `transacciones` DROP PRIMARY KEY;")
                                    : QStringLiteral("ALTER TABLE `transacciones` DROP KEY `") + idx->NameIndex +
                                          QStringLiteral("`;");
            if (!Ejecutar(sql)) {
                Ask::msgBox(QStringLiteral("No fupe posible eliminar el indice que contiene el Campo [IdTransacion]"));
                return FalloRutina("3508");
            }
        }
    }
    // A primary key already dropped above is not dropped again: that second drop would fail
    // the routine on every database whose key is the voucher number.
    if (!sinPrimaria && t->Indices().Item(QStringLiteral("PrimaryKey"))) {
        // Reached when the primary key is made of other columns: the loop above left it alone, and
        // it has to go before a new one can be added.
        if (!Ejecutar(QStringLiteral("ALTER TABLE `transacciones` DROP PRIMARY KEY;"))) {
            Ask::msgBox(QStringLiteral("No fupe posible eliminar el indice [PRIMARY KEY] de la tabla [Transaciones]"));
            return FalloRutina("3508");
        }
        // t still lists indexes that the loop may have dropped, so this statement can fail for a
        // key that is already gone; its result is therefore not checked.
        if (t->Indices().Item(QStringLiteral("IdTransaccion")))
            Ejecutar(QStringLiteral("ALTER TABLE `transacciones` DROP KEY `IdTransaccion`;"));
    }
    // Fails, and ends the routine, if two rows share an IdTransaccion. The renumbering below joins
    // on this column and relies on it being unique.
    if (!Ejecutar(QStringLiteral("ALTER TABLE `transacciones` ADD PRIMARY KEY `IdTransaccion` (`IdTransaccion`);")))
        return FalloRutina("3508");
    // Lists each voucher type and number held by more than one row. Only whether it is empty
    // matters below; the rows themselves aren't walked here.
    RsDuplicados = ED->OpenRS(PiezasCrLf({QStringLiteral("SELECT IdTransaccion, TipoComprobante, NumeroComp, "
                                                         "GROUP_CONCAT(IdTransaccion) Trans, COUNT(IdTransaccion) items "),
                                          QStringLiteral("FROM transacciones GROUP BY TipoComprobante, NumeroComp HAVING "
                                                         "Items > 1; ")}));
    // Null is a failed query; a recordset at EOF means no repeats and skips the renumbering.
    // Otherwise, if keys 7 and 9 both hold number 15 of one type, they become "15-R1" and "15-R2",
    // so neither keeps the plain number. The statement needs a server with window functions.
    if (!RsDuplicados) return FalloRutina("3508");
    // Each repeated type and number gets "-R1", "-R2", ... in the order of the voucher's key, as
    // a walk over the groups would number them; one statement instead of a query per group,
    // which without the key read the whole table each time.
    if (!RsDuplicados->isEOF() &&
        !Ejecutar(PiezasCrLf({QStringLiteral("UPDATE transacciones t JOIN (SELECT IdTransaccion, "
                                             "FIRST_VALUE(NumeroComp) OVER (PARTITION BY TipoComprobante, NumeroComp ORDER BY "
                                             "IdTransaccion) Numero, ROW_NUMBER() OVER (PARTITION BY TipoComprobante, "
                                             "NumeroComp ORDER BY IdTransaccion) k, COUNT(*) OVER (PARTITION BY "
                                             "TipoComprobante, NumeroComp) n FROM transacciones) r "),
                              QStringLiteral("ON r.IdTransaccion = t.IdTransaccion SET t.NumeroComp = CONCAT(r.Numero, '-R', "
                                             "r.k) WHERE r.n > 1;")}))) {
        Ask::msgBox(QStringLiteral("Hay claves duplicadas en la tabla [transacciones], pero no fué posible arreglarlas. ") +
                    QStringLiteral("\r\nEs muy inportante que notifique de este error a ") + sesion_.soporte);
        return FalloRutina("3508");
    }
    // Possible only after the renumbering, since one repeated pair of type and number would make
    // it fail.
    if (!Ejecutar(QStringLiteral("ALTER TABLE `transacciones` ADD UNIQUE KEY  `TipoNumero`    (`TipoComprobante`, `NumeroComp`);")))
        return FalloRutina("3508");
    // Comes last because the column it refers to needs its new primary key. A changed
    // IdTransaccion carries over to diario.
    if (!Ejecutar(QStringLiteral("ALTER TABLE diario ADD CONSTRAINT `Diario_Transac_fky` FOREIGN KEY (`CodTransaccion`) "
                                 "REFERENCES `transacciones` (`IdTransaccion`) ON UPDATE CASCADE;")))
        return FalloRutina("3508");
    return true;
}

// Creates resoluciones and cajas_res and ties documentossalida to the first. Releer serves here as
// the test for existence: a definition that can be read means that the table is there and the
// routine is done.
bool TsrUpdateBD::Actualizacion3509() {
    if (Releer(QStringLiteral("resoluciones"))) return true;
    // The unique key covers number and prefix together, so one resolution number may appear with
    // several prefixes. It also provides the index beginning with NumeroRes that the foreign key
    // from documentossalida further down needs. The names in braces in the ResolucionL defaults
    // are stored as plain text by this statement.
    SentenciaSQL = PiezasCrLf({
        QStringLiteral("CREATE TABLE `resoluciones` ("),
        QStringLiteral("  `ID` int(10) NOT NULL AUTO_INCREMENT,"),
        QStringLiteral("  `Sucursal` tinyint(3) unsigned NOT NULL DEFAULT '1',"),
        QStringLiteral("  `TipDoc` varchar(2) NOT NULL DEFAULT '',"),
        QStringLiteral("  `NumeroRes` varchar(20) NOT NULL DEFAULT '20000111111',"),
        QStringLiteral("  `FechaRes` datetime DEFAULT NULL,"),
        QStringLiteral("  `FechaVenc` datetime DEFAULT NULL,"),
        QStringLiteral("  `Prefijo` varchar(6) NOT NULL DEFAULT '',"),
        QStringLiteral("  `ConsecutivoIni` int(10) DEFAULT NULL,"),
        QStringLiteral("  `ConsecutivoFin` int(10) DEFAULT NULL,"),
        QStringLiteral("  `Formato` varchar(15) NOT NULL DEFAULT '000000000',"),
        QStringLiteral("  `Consecutivo` int(10) DEFAULT NULL,"),
        QStringLiteral("  `ResolucionL1` varchar(160) DEFAULT 'Resol. Dian {NumeroRes} de {FechaRes}',"),
        QStringLiteral("  `ResolucionL2` varchar(160) DEFAULT 'Del {ConsecutivoIni} al {ConsecutivoFin}',"),
        QStringLiteral("  `ResolucionL3` varchar(160) DEFAULT '*** Gracias por su Compra ***',"),
        QStringLiteral("  `Activa` tinyint(1) DEFAULT '-1',"),
        QStringLiteral("  `UsuarioPC` varchar(100) DEFAULT NULL,"),
        QStringLiteral("  PRIMARY KEY (`ID`),"),
        QStringLiteral("  UNIQUE KEY `NumeroResPrefijo` (`NumeroRes`,`Prefijo`),"),
        QStringLiteral("  KEY `Resoluciones_Comprob_fky` (`TipDoc`),"),
        QStringLiteral("  KEY `Resoluciones_Sucursales_fky` (`Sucursal`),"),
        QStringLiteral("  CONSTRAINT `Resoluciones_Comprob_fky` FOREIGN KEY (`TipDoc`) REFERENCES `comprobantes` "
                       "(`IdComprobante`) ON UPDATE CASCADE,"),
        QStringLiteral("  CONSTRAINT `Resoluciones_Sucursales_fky` FOREIGN KEY (`Sucursal`) REFERENCES `sucursales` "
                       "(`IdSucursal`) ON UPDATE CASCADE"),
        QStringLiteral(") ENGINE=InnoDB; ")});
    if (!Ejecutar(SentenciaSQL)) return FalloRutina("3509");
    // Assigns resolutions to cash registers, and CajaTD allows one per register and document type.
    // It refers to resoluciones, so it must be created after it.
    SentenciaSQL = PiezasCrLf({QStringLiteral("CREATE TABLE `cajas_res` ("),
                               QStringLiteral("  `CodCaja` tinyint(3) unsigned NOT NULL DEFAULT '0',"),
                               QStringLiteral("  `CodRes` int(10) NOT NULL,"),
                               QStringLiteral("  `TipDoc` varchar(2) NOT NULL DEFAULT '',"),
                               QStringLiteral("  `ID` int(10) NOT NULL AUTO_INCREMENT,"), QStringLiteral("  PRIMARY KEY (`ID`),"),
                               QStringLiteral("  UNIQUE KEY `CajaTD` (`CodCaja`,`TipDoc`),"),
                               QStringLiteral("  KEY `CajasRes_Comprob_fky` (`TipDoc`),"),
                               QStringLiteral("  KEY `CajasRes_Resol_fky` (`CodRes`),"),
                               QStringLiteral("  CONSTRAINT `CajasRes_Cajas_fky` FOREIGN KEY (`CodCaja`) REFERENCES `cajas` (`IdCaja`),"),
                               QStringLiteral("  CONSTRAINT `CajasRes_Comprob_fky` FOREIGN KEY (`TipDoc`) REFERENCES `comprobantes` "
                                              "(`IdComprobante`),"),
                               QStringLiteral("  CONSTRAINT `CajasRes_Resol_fky` FOREIGN KEY (`CodRes`) REFERENCES `resoluciones` (`ID`)"),
                               QStringLiteral(") ENGINE=InnoDB;")});
    if (!Ejecutar(SentenciaSQL)) return FalloRutina("3509");
    // Column and constraint go in one ALTER, so a refused constraint leaves the column out too.
    // The result isn't checked, and the routine succeeds either way. Resolucion has the same type
    // as NumeroRes, varchar(20), and starts as null, so existing documents pass the new key.
    Ejecutar(PiezasCrLf({QStringLiteral("ALTER TABLE `documentossalida` "),
                         QStringLiteral("ADD COLUMN  `Resolucion` VarChar(20) DEFAULT NULL AFTER NumCaja,"),
                         QStringLiteral("ADD CONSTRAINT `DocSal_Resoluciones_fky` FOREIGN KEY (`Resolucion`) REFERENCES "
                                        "`resoluciones` (`NumeroRes`) ON UPDATE CASCADE /*IGNOREERROR*/;")}));
    return true;
}

}  // namespace telvar::schema
