#pragma once
// What the approve and annul dialog does, without the window: the row's snapshot and which
// actions it allows, approval and its reversal through the approval scripts (all or nothing),
// annulment and its reversal with the reason loop (a document and its voucher together, refused
// while receipts or payments settle them), and the synchronisation requests.
#include <QString>
#include <QVariantMap>

#include "Recordset.h"

namespace telvar::dbaccess {
class TsrADO;
}

namespace telvar {
class TsrParametros;
}

namespace telvar::documents {

class AprobacionDoc {
public:
    dbaccess::TsrADO* ED = nullptr;
    QString TablaPrincipal;
    QString CampoLlave;
    QString VrCampoLlave;
    // A document's row as its opener holds it fresh (forms::DialogoAprobacion::FilaConocida):
    // Cargar takes it instead of reading the row.
    QVariantMap FilaConocida;

    // Company type number: 0 "COMERCIAL" (or empty), 1 "CONSOLIDADORCARGA", 2 "SIA",
    // 3 "MULTINIVEL", 4 "COMERCIAL_SIMP".
    static int NumeroTipoEmpresa(const QString& tipo);

    // Reads the row and decides which buttons are enabled.
    void Cargar(int tipoEmpresa);
    bool PuedeAprobar = false;
    bool PuedeDesaprobar = false;
    bool PuedeAnular = false;
    bool PuedeRevertirAnulacion = false;
    bool MostrarAnulacion = false;
    bool Sincronizacion = false;
    QString TipoDoc;

    void Aprobar();
    void Desaprobar();
    // 0 annuls, 1 reverts the annulment.
    void Anular(int indice, int tipoEmpresa);
    // 0 request deletion, 1 deactivate the request, 2 request disapproval, 3 see the requests.
    void Solicitud(int indice);

    // The note after an annul entry: the stored note, a line break when it is not blank, the
    // entry, cut to its first 200 characters (the size of the column).
    static QString NotaAnulacion(const QString& anterior, const QString& entrada);

    QString UltimoSQL;

private:
    // `solicitud`: the request line the supervisor reads, unless the permission's row gives one.
    bool Autorizar(const QString& codigo, const QString& caption, telvar::TsrParametros* parametros = nullptr,
                   const QString& solicitud = QString());
    bool CorrerScript(const QString& id, const QStringList& parametros);
    QString Llave() const;
    // True after the box that says the row's month is closed and what to do; `accion` as the box
    // names it ("Aprobar"). `leido`: as Cargar read it, when it did.
    bool MesCerrado(const QString& accion, bool leido = false);
    // The row's month as Cargar read it: its id empty when it takes changes.
    struct MesLeido {
        bool leido = false;
        QString id, nombre, estado;
    };
    MesLeido mesLeido_;
    bool AnularConComprobante(bool anular, const QString& entrada);
    // The condition that picks, in `docs` as d, the documents the row annuls with it.
    QString DocumentosDe(const QString& docs, const QString& llave) const;
    // The statement that lists the row's vouchers.
    QString Comprobantes() const;
    // The live vouchers of other documents that settle lines of the row's vouchers ("RC 12, CE 3").
    QString PagosAplicados() const;
    QString UsuarioAut;
};

}  // namespace telvar::documents
