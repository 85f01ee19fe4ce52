#include "Traslados.h"

#include "Ask.h"
#include "FormatoNumeracion.h"
#include "GeneralPRG.h"
#include "GuardarDocumento.h"
#include "SqlText.h"
#include "TsrADO.h"
#include "cScriptSQL.h"
#include "cSentencia.h"

namespace telvar::documents {

namespace {
const QString kCRLF = QStringLiteral("\r\n");

QString Lit(const QString& v) { return ado::sqlLiteral(v); }

bool Nulo(const Variant& v) { return v.isNull() || v.isEmpty(); }
}  // namespace

Variant Traslados::Columna(const QString& nombre) const {
    ado::RecordsetPtr rs = h_.Encabezado ? h_.Encabezado() : nullptr;
    if (!rs) return Variant();
    return (*rs)[nombre].Value();
}

QString Traslados::NombrePuesto(int idPuesto) const {
    return h_.ED->ObtenerDato(QStringLiteral("puestos"), QStringLiteral("IdPuesto"), QString::number(idPuesto),
                              QStringLiteral("Nombre"), QString(), QString());
}

void Traslados::EfectuarTraslado(QString modo) {
    modo = modo.toUpper();
    const bool efectuar = modo == QStringLiteral("EFECTUAR");
    dbaccess::TsrADO& ed = *h_.ED;
    ado::RecordsetPtr rs = h_.Encabezado ? h_.Encabezado() : nullptr;
    if (!rs || (rs->isEOF() && rs->isBOF())) return;
    const Variant destino = Columna(QStringLiteral("Destino"));
    if (destino.isNull()) {
        Ask::msgBox(QStringLiteral("Este Traslado no tiene un Puesto como DESTINO Asignado"));
        return;
    }
    const QString sal = Columna(QStringLiteral("IdDocSal")).toText();
    panel_.PtoEnt.clear();
    panel_.PtoSal.clear();
    panel_.NumTE.clear();

    auto vinculo = ed.OpenRS(QStringLiteral("SELECT t.IdTraslado, t.IdDocEnt, t.IdDocSal, t.IdPuestoSal, t.IdPuestoEnt, "
                                            "d.Puesto AS PuestoTE, d.TipoDocumento, d.NumeroDoc ") +
                             kCRLF + QStringLiteral("FROM traslados t LEFT JOIN documentosentrada d ON t.IdDocEnt = d.IdDocEnt "
                                                    "WHERE IdDocSal = ") +
                             Lit(sal) + QStringLiteral(";"));
    if (!vinculo || vinculo->State() != ado::adStateOpen) {
        Ask::msgBox(QStringLiteral("No se pudo abrir el DataSet de Traslados"));
        return;
    }
    QString ent;
    bool crear = false;
    if (vinculo->isEOF()) {
        panel_.Caption = QStringLiteral("Efectuar Traslado");
        if (!efectuar) return;
        crear = true;
    } else if ((*vinculo)["IdDocEnt"].Value().isNull()) {
        ed.ExecuteSQL(QStringLiteral("DELETE FROM traslados WHERE IdDocSal = ") + Lit(sal) + QStringLiteral(";"));
        panel_.Caption = QStringLiteral("Efectuar Traslado");
        panel_.Estado = QStringLiteral("Inconsistencia");
        if (!efectuar) return;
        crear = true;
    }

    if (!crear) {
        ent = (*vinculo)["IdDocEnt"].Value().toText();
        auto lineasEnt = ed.OpenRS(QStringLiteral("SELECT CodProducto, Cant, ValorUnit, IdEntrada, DocRelacionado, IdSal ") +
                                   QStringLiteral("FROM itemsentradas WHERE itemsentradas.DocRelacionado = ") + Lit(ent) +
                                   QStringLiteral(" ORDER BY IdEntrada;"));
        if (!lineasEnt) {
            Ask::msgBox(QStringLiteral("No se puedo abrir el DataSet de Traslados de Entrada"));
            return;
        }
        ado::RecordsetPtr lineas = h_.Lineas ? h_.Lineas() : nullptr;
        const bool haySal = lineas && lineas->RecordCount() > 0;
        const bool hayEnt = !lineasEnt->isEOF();
        const QString idDestino = h_.ED->ObtenerDato(QStringLiteral("puestos"), QStringLiteral("Nombre"), destino.toText(),
                                                     QStringLiteral("IdPuesto"), QStringLiteral("'"), QStringLiteral("1"));
        const int ptoDestino = idDestino.toInt();
        const int ptoSal = Columna(QStringLiteral("Puesto")).cLng();
        const Variant pte = (*vinculo)["PuestoTE"].Value();
        const int ptoEnt = pte.isNull() ? -1 : pte.cLng();

        // The link row names the workstations the transfer goes between.
        const Variant vEnt = (*vinculo)["IdPuestoEnt"].Value();
        const Variant vSal = (*vinculo)["IdPuestoSal"].Value();
        if (vEnt.isNull() || vEnt.cLng() != ptoDestino || vSal.isNull() || vSal.cLng() != h_.PuestoActivo)
            ed.ExecuteSQL(QStringLiteral("UPDATE traslados SET IdPuestoEnt = %1, IdPuestoSal = %2 WHERE IdTraslado = %3;")
                              .arg(ptoDestino)
                              .arg(ptoSal)
                              .arg((*vinculo)["IdTraslado"].Value().cLng()));

        if (ptoEnt != ptoDestino) {
            if (!efectuar) {
                panel_.Caption = QStringLiteral("Arreglar Traslado");
                panel_.Estado = QStringLiteral("Puesto Destino Errado");
                return;
            }
            if (Ask::msgBox(QStringLiteral("EL traslado de Entrada esta en el Puesto: ") + NombrePuesto(ptoEnt) +
                                QStringLiteral("\r¿Desea moverlo para ") + destino.toText() + QStringLiteral("?"),
                            vbYesNo, QStringLiteral("Advertencia")) == vbYes)
                ed.ExecuteSQL(QStringLiteral("UPDATE documentosentrada SET Puesto = ") + QString::number(ptoDestino) +
                              QStringLiteral(" WHERE IdDocEnt = ") + Lit(ent) + QStringLiteral(";"));
        }

        panel_.PtoSal = NombrePuesto(ptoSal);
        panel_.PtoEnt = NombrePuesto(ptoDestino);
        const Variant numero = (*vinculo)["NumeroDoc"].Value();
        panel_.NumTE = numero.isNull() ? QString()
                                       : (*vinculo)["TipoDocumento"].Value().toText() + QStringLiteral(". ") + numero.toText();

        const QString comparar =
            QStringLiteral("SELECT * FROM ( ") + kCRLF + QStringLiteral("    SELECT ID, CodProducto, SUM(Sal-Ent) Dif FROM ") +
            kCRLF + QStringLiteral("    ( ") + kCRLF +
            QStringLiteral("        (SELECT IdSalida ID, CodProducto, Cant Sal, 0 Ent, ValorUnit FROM itemssalidas WHERE "
                           "DocRelacionado = ") +
            Lit(sal) + QStringLiteral(") ") + kCRLF + QStringLiteral("        UNION ALL ") + kCRLF +
            QStringLiteral("        (SELECT IdSal ID, CodProducto, 0 Sal, Cant Ent  , ValorUnit FROM itemsentradas WHERE "
                           "DocRelacionado = ") +
            Lit(ent) + QStringLiteral(") ") + kCRLF + QStringLiteral("    ) tr GROUP BY ID, CodProducto ") + kCRLF +
            QStringLiteral(")trd WHERE ABS(Dif) > 0 ") + kCRLF;
        auto dif = ed.OpenRS(comparar);
        if (!dif) {
            Ask::msgBox(QStringLiteral("Ocurrio un Error Abriendo el DataSet para Comparar Traslados"));
            return;
        }
        if (dif->isEOF()) {
            panel_.Caption = QStringLiteral("Traslado Efectuado");
            panel_.Estado = QStringLiteral("Traslado OK");
            return;
        }
        if (haySal && hayEnt) {
            panel_.Caption = QStringLiteral("Arreglar Traslado");
            panel_.Estado = QStringLiteral("Items Errados");
        } else if (haySal) {
            panel_.Caption = QStringLiteral("Efectuar Traslado");
            // An empty entry transfer is replaced by a new one.
            if (efectuar) crear = true;
        } else if (hayEnt) {
            if (!efectuar) {
                panel_.Caption = QStringLiteral("Arreglar Traslado");
                panel_.Estado = QStringLiteral("Items Errados");
            } else if (!ed.ExecuteSQL(QStringLiteral("DELETE FROM itemsentradas WHERE DocRelacionado = ") + Lit(ent))) {
                Ask::msgBox(QStringLiteral("Este TS no tiene Items pero el TE si, y no se pudieron Eliminar"));
                panel_.Caption = QStringLiteral("Arreglar Traslado");
                panel_.Estado = QStringLiteral("Items Errados");
            }
        }
        if (!efectuar) return;
        if (!crear) Reparar(sal, ent);
    }

    if (crear) {
        if (Columna(QStringLiteral("Puesto")).isNull()) {
            Ask::msgBox(QStringLiteral("El campo DESTINO esta en blanco.\r.\rEste campo es obligatorio, Corrija el problema y "
                                       "repita el proceso"),
                        vbCritical, QStringLiteral("Advertencia"));
            return;
        }
        QString nuevo = ent;
        if (!fCrearEncTE(nuevo)) {
            Ask::msgBox(QStringLiteral("No se puedo generar el Documento TE, Intente de nuevo"));
            return;
        }
        ent = nuevo;
    }
    CopiarFaltantes(sal, ent);
    panel_.Caption = QStringLiteral("Traslado Efectuado");
    panel_.Estado = QStringLiteral("Traslado Ok");
}

// An existing entry transfer made to agree with its exit lines; a failing statement is told and
// the next one still runs.
void Traslados::Reparar(const QString& sal, const QString& ent) {
    dbaccess::TsrADO& ed = *h_.ED;
    if (!ed.ExecuteSQL(QStringLiteral("UPDATE itemsentradas e JOIN itemssalidas s SET ") + kCRLF +
                       QStringLiteral("e.CodProducto = s.CodProducto, e.Cant = s.Cant, e.ValorUnit = s.ValorUnit ") + kCRLF +
                       QStringLiteral("WHERE (e.IdSal = s.IdSalida) AND (s.DocRelacionado = ") + Lit(sal) +
                       QStringLiteral(")")))
        Ask::msgBox(QStringLiteral("No se pudieron actualizar Items de Entradas.\r\nConsulte a Soporte Tecnico"));
    if (!ed.ExecuteSQL(QStringLiteral("DELETE FROM itemsentradas WHERE DocRelacionado = ") + Lit(ent) +
                       QStringLiteral(" AND (IdSal IS NULL OR IdSal NOT IN ") + kCRLF +
                       QStringLiteral("(SELECT IdSalida FROM itemssalidas WHERE DocRelacionado = ") + Lit(sal) +
                       QStringLiteral("))")))
        Ask::msgBox(QStringLiteral("No se pudieron eliminar Items Huerfanos en Entradas.\r\nConsulte a Soporte Tecnico"));
    if (!ed.ExecuteSQL(QStringLiteral("DELETE FROM itemsentradas WHERE IdSal IN ") + kCRLF + QStringLiteral("( ") + kCRLF +
                       QStringLiteral("    SELECT IdSal FROM ") + kCRLF + QStringLiteral("    ( ") + kCRLF +
                       QStringLiteral("        SELECT IdSal, COUNT(IdSal) Items  FROM itemsentradas ") + kCRLF +
                       QStringLiteral("        WHERE DocRelacionado = ") + Lit(ent) + QStringLiteral(" GROUP BY IdSal ") +
                       kCRLF + QStringLiteral("    ) i WHERE Items > 1 ") + kCRLF + QStringLiteral(") ")))
        Ask::msgBox(QStringLiteral("No se pudieron eliminar Items Duplicados en Entradas. Si el traslado queda Ok no haga "
                                   "caso a este aviso.\r\nPosible Error"));
}

// The exit lines that no entry line receives yet, each added to the entry transfer with its
// link to the exit line.
void Traslados::CopiarFaltantes(const QString& sal, const QString& ent) {
    dbaccess::TsrADO& ed = *h_.ED;
    auto faltan = ed.OpenRS(QStringLiteral("SELECT * from itemssalidas WHERE DocRelacionado = ") + Lit(sal) +
                            QStringLiteral(" AND IdSalida NOT IN ") + kCRLF +
                            QStringLiteral("(SELECT IdSal FROM itemsentradas WHERE DocRelacionado = ") + Lit(ent) +
                            QStringLiteral(" AND IdSal IS NOT NULL) "));
    if (!faltan) return;
    for (; !faltan->isEOF(); faltan->MoveNext()) {
        const int n = ed.TablaConsec(QStringLiteral("itemsentradas"));
        const QString id = ent + QStringLiteral("-") + QString::number(n);
        ed.ExecuteSQL(QStringLiteral("INSERT INTO itemsentradas (IdEntrada, DocRelacionado, CodProducto, Cant, ValorUnit, "
                                     "IdSal) VALUES (") +
                      Lit(id) + QStringLiteral(", ") + Lit(ent) + QStringLiteral(", ") +
                      Lit((*faltan)["CodProducto"].Value().toText()) + QStringLiteral(", ") +
                      (*faltan)["Cant"].Value().toText() + QStringLiteral(", ") +
                      (*faltan)["ValorUnit"].Value().toText() + QStringLiteral(", ") +
                      Lit((*faltan)["IdSalida"].Value().toText()) + QStringLiteral(");"));
    }
}

bool Traslados::fCrearEncTE(QString& IdDocEnt) {
    dbaccess::TsrADO& ed = *h_.ED;
    ado::RecordsetPtr lineas = h_.Lineas ? h_.Lineas() : nullptr;
    if (!lineas || lineas->RecordCount() < 1) {
        Ask::msgBox(QStringLiteral("El documento esta vacio"));
        return false;
    }
    const Variant vDestino = Columna(QStringLiteral("Destino"));
    if (Nulo(vDestino) || vDestino.toText().isEmpty()) {
        Ask::msgBox(QStringLiteral("Debe especificar el Puesto Destino"));
        return false;
    }
    const QString destino = vDestino.toText();
    if (destino.trimmed().isEmpty()) {
        Ask::msgBox(QStringLiteral("El tercero especificado para este Documento no es válido"));
        return false;
    }
    const QString tipo = ed.ObtenerDato(QStringLiteral("terceros"), QStringLiteral("IdTercero"), destino,
                                        QStringLiteral("TipoTercero"), QStringLiteral("'"), QStringLiteral("0"))
                             .trimmed();
    if (tipo == QStringLiteral("0") || tipo.isEmpty()) {
        Ask::msgBox(QStringLiteral("El tercero especificado para el campo [Pto. Destino] debe ser de Tipo 4 o 7"));
        return false;
    }
    const int ptoSal = Columna(QStringLiteral("Puesto")).cLng();
    const int ptoDestino = ed.ObtenerDato(QStringLiteral("v_puestos_te"), QStringLiteral("IdTercero"), destino,
                                          QStringLiteral("IdPuesto"), QStringLiteral("'"), QStringLiteral("255"))
                               .toInt();
    if (ptoDestino == 255) {
        Ask::msgBox(QStringLiteral("Hay un error en la configuración del tercero\r\nEs probable que este tercero sea un "
                                   "ensamblador pero no tenga una bodega asignada"));
        return false;
    }
    if (ptoSal != h_.PuestoActivo) {
        Ask::msgBox(QStringLiteral("No se puede Efectuar este traslado en este momento, porque pertenece a la bodega [") +
                    NombrePuesto(ptoSal) + QStringLiteral("] y usted esta en la bodega [") + h_.NombrePuestoActivo +
                    QStringLiteral("]"));
        return false;
    }
    const QString tercero = tipo == QStringLiteral("4") ? h_.NombrePuestoActivo : destino;
    // The key is drawn before the transaction; its registry row is written inside it, so a
    // failed creation leaves none behind.
    const int orden = ed.TablaConsec(QStringLiteral("documentos"));
    if (orden == 0) {
        Ask::msgBox(QStringLiteral("No se pudo crear el Encabezado del Documento, \rConsulte a Soporte Tecnico"));
        return false;
    }
    const QString nuevo = dbaccess::FormatoNumeracion::IdRegistro(h_.PrefijoId, orden);
    const int ordenEnt = ed.TablaConsec(QStringLiteral("documentosentrada"));

    scripts::cScriptSQL vSQL;
    vSQL.Add(ed.SentenciaNuevoDoc(nuevo, QStringLiteral("documentosentrada"), orden, tercero));
    vSQL.Add(QStringLiteral("INSERT INTO documentosentrada (TipoDocumento, NumeroDoc, Fecha, CodTercero, FormaPago, Mes, "
                            "Puesto, IdDocEnt, Orden, Sincronizado, IdPeriodo) ") +
             QStringLiteral("VALUES ('TE', '{NUMDOC}', ") + Lit(GeneralPRG::FechaSQL(h_.FechaProg)) + QStringLiteral(", ") +
             Lit(tercero) + QStringLiteral(", 1, ") + Lit(h_.Mes) + QStringLiteral(", ") + QString::number(ptoDestino) +
             QStringLiteral(", ") + Lit(nuevo) + QStringLiteral(", ") + QString::number(ordenEnt) + QStringLiteral(", 0, ") +
             Lit(h_.Periodo) + QStringLiteral(");"))
        ->setParametros(QStringLiteral("NUMDOC|1"));
    vSQL.Add(QStringLiteral("REPLACE INTO traslados (IdDocEnt, IdDocSal, IdPuestoEnt, IdPuestoSal) VALUES (") + Lit(nuevo) +
             QStringLiteral(", ") + Lit(Columna(QStringLiteral("IdDocSal")).toText()) + QStringLiteral(", ") +
             QString::number(ptoDestino) + QStringLiteral(", ") + QString::number(ptoSal) + QStringLiteral(");"));
    bool cancel = true;
    QString texto;
    if (!h_.Numeracion) return false;
    h_.Numeracion->AsignarConsecutivo(vSQL, cancel, QStringLiteral("TE"), ptoDestino, texto);
    if (cancel) return false;
    IdDocEnt = nuevo;
    panel_.PtoSal = NombrePuesto(ptoSal);
    panel_.PtoEnt = ed.ObtenerDato(QStringLiteral("v_puestos_te"), QStringLiteral("IdPuesto"), QString::number(ptoDestino),
                                   QStringLiteral("Nombre"), QString(), QString());
    for (const QString& entrada : texto.split(QStringLiteral("¬"))) {
        if (entrada.trimmed().left(6).compare(QStringLiteral("NUMDOC"), Qt::CaseInsensitive) != 0) continue;
        const int igual = entrada.indexOf(u'=');
        if (igual < 0) continue;
        panel_.NumTE = entrada.mid(igual + 1);
        break;
    }
    return true;
}

}  // namespace telvar::documents
