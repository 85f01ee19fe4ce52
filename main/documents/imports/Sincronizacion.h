#pragma once
// The copy of tables from a second database into the program database: the list in table
// `sincronizar` run by "Sincronizar..." (an Access file named by BD_ORIGEN) and "Sincronizar"
// (the window's second connection), each table matched by its key and its rows inserted or
// updated; also the stock copy and the purge of products and customers the second database
// no longer lists. Data only ever flows from the second database into this one.
#include <QList>
#include <QString>
#include <functional>
#include <memory>

namespace telvar::dbaccess {
class TsrADO;
}

namespace telvar::documents::imports {

class AnfitrionDocumento;

class Sincronizacion {
public:
    explicit Sincronizacion(AnfitrionDocumento& host) : host_(host) {}

    void cmdSinccro_Click();
    void cmdSincro_Click();
    // One table: `SQLori` on `BDP` into `GrupoDatos` here, rows matched by the column at
    // `idLlave`. `Resumen` gets the table's summary; `Cancel` turns true when the run must stop.
    void Sincronizar(const QString& SQLori, const QString& SQLdes, int idLlave, const QString& GrupoDatos,
                     dbaccess::TsrADO& BDP, QString& Resumen, bool& Cancel);
    // The stock copy: true when it ran to its end (at once with GENERAR "LOCAL").
    bool SincronizarCT(const QString& SQLori, const QString& SQLdes, int idLlave, const QString& GrupoDatos);
    // Deletes the products ("productos", with their stock) or customers ("clientes") the second
    // database does not list.
    void SincronizarDO(const QString& GrupoDatos);

    // The exchange templates of one group: the second database's command and this database's
    // rows, key first.
    struct Plantilla {
        QString grupo, origen, destino;
    };
    // The products, stock and customers templates (lower case); none, told, without a second
    // database. The stock rows are those of the session month.
    QList<Plantilla> PlantillasSincro();

    // The origin file of "Sincronizar...": ".mdb" added when it has no such extension.
    static QString ArchivoOrigen(const QString& bdOrigen);
    // Opens the origin database of "Sincronizar..."; nullptr when it does not open. Tests put a
    // server of their own in its place; an empty function restores the Access file opener.
    using AbridorOrigen = std::function<std::unique_ptr<dbaccess::TsrADO>(const QString& archivo)>;
    static void InstalarAbridorOrigen(AbridorOrigen abridor);
    static std::unique_ptr<dbaccess::TsrADO> AbrirOrigen(const QString& archivo);

private:
    // Runs the listed tables; false when a table's copy cancelled the run.
    bool CorrerLista(dbaccess::TsrADO& lista, dbaccess::TsrADO& origen, bool archivo, QString& resumen);

    AnfitrionDocumento& host_;
};

}  // namespace telvar::documents::imports
