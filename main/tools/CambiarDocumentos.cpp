/*
 * Moves a document to another date or to another warehouse. Both actions take their search values
 * from the authorization dialog, look through the two header tables with one shared query, and
 * refuse more than one match. The date change also covers the accounting voucher of the same type
 * and number: it checks states and months, asks for the new date, and then updates both rows in
 * one transaction after locking them and reading them again. The warehouse change asks for
 * confirmation and runs a single UPDATE.
 */
#include "CambiarDocumentos.h"

#include "AnfitrionHerramienta.h"
#include "Ask.h"
#include "GeneralPRG.h"
#include "GeneralPRGPermisos.h"
#include "SesionPrg.h"
#include "SqlHerramientas.h"
#include "SqlText.h"
#include "TsrADO.h"
#include "TsrFechaSesion.h"
#include "TsrParametros.h"
#include "VbError.h"

namespace telvar::tools {

namespace {

QString TextoParametro(const TsrParametros& p, const char* nombre) { return p.Item(QString::fromLatin1(nombre)).Valor().toText(); }

// Reads from the current row, so the recordset must stand on a record.
Variant CampoRs(const ado::RecordsetPtr& rs, const char* nombre) { return (*rs)[QString::fromLatin1(nombre)].Value(); }

// NULL and empty count as not marked and are sorted out before the conversion.
bool Marcado(const Variant& v) { return !v.isNull() && !v.isEmpty() && v.cBool(); }

// The value of a date field as typed in a dialog; nullopt when it does not read as a date.
std::optional<double> LeerFecha(const Variant& v) {
    // Blank text, a failed conversion and a date outside the valid range all end as nullopt, so
    // the caller has one case to handle. The time is dropped: 45000.75 becomes 45000.
    try {
        if (v.isNull() || v.isEmpty() || v.toText().trimmed().isEmpty()) return std::nullopt;
        const double f = v.cDate();
        if (!VbDate::isValid(f)) return std::nullopt;
        return double(VbDate::dayPart(f));
    } catch (const VbError&) {
        return std::nullopt;
    }
}

// Both header tables in one result: type, number, date, key, table and key column.
QString BusquedaDocumentos(const QString& columnas, const QString& filtro, bool terceroOpcional) {
    // With LEFT JOIN a document whose third party is not in terceros is still found; with JOIN it
    // is left out.
    const QString union_ = terceroOpcional ? QStringLiteral("LEFT JOIN") : QStringLiteral("JOIN");
    QStringList partes;
    // These names come back in the Tabla and CampoLlave columns and later form the UPDATE, so the
    // statement's table is one of these two constants.
    const struct {
        const char* tabla;
        const char* llave;
    } tablas[] = {{"documentossalida", "IdDocSal"}, {"documentosentrada", "IdDocEnt"}};
    // All the values go into one arg call, which replaces the marks in a single pass. The filter
    // holds patterns such as '%123'; with chained calls, a later one could take that %12 for a
    // mark of its own.
    for (const auto& t : tablas)
        partes << QStringLiteral("SELECT '%1' AS Tabla, '%2' AS CampoLlave, d.%2 AS Llave, d.TipoDocumento, d.NumeroDoc, "
                                 "d.Fecha, %3 FROM %1 d %4 terceros t ON d.CodTercero = t.IdTercero WHERE %5")
                      .arg(QLatin1String(t.tabla), QLatin1String(t.llave), columnas, union_, filtro);
    // Both halves list the same columns in the same order, as a UNION requires. A match in each
    // table gives two rows, which the callers treat as ambiguous.
    return partes.join(QStringLiteral(" UNION ALL "));
}

// Typed values go into the statements only as quoted literals.
QString Termina(const QString& numero) {
    // Compares the end of the number: 45 finds 45 and also 00145. An empty number becomes '%',
    // which fits any number, so the callers' check on the row count decides.
    return QStringLiteral("LIKE ") + ado::sqlLiteral(QLatin1Char('%') + numero, ado::SqlQuote::Escaped);
}

}  // namespace

// Finds a header document, a voucher or both, refuses approved ones and closed months, then asks
// for the new date. One of the two is enough to go on. The checks before the dialog give early
// answers, and the approval state is checked again inside the transaction.
void CambiarDocumentos::mnuCambiarDocMes_Click() {
    TsrParametros busqueda;
    busqueda.Add(QStringLiteral("Tipo"), QStringLiteral("TEXTO"), QString(), Variant(), QStringLiteral("comprobantes"));
    busqueda.Add(QStringLiteral("Numero"), QStringLiteral("TEXTO"));
    QString accion = QStringLiteral("ForzarAut"), mensaje, usuarioAut;
    if (!GeneralPRG::Autorizar(QStringLiteral("01_302"), QString(), 5, QString(), accion, mensaje, QStringLiteral("BD"),
                               usuarioAut, &busqueda))
        return;
    // Not constant, because the typed values are replaced by the full ones of the record found.
    QString tipo = TextoParametro(busqueda, "Tipo");
    QString numero = TextoParametro(busqueda, "Numero");
    if (tipo.isEmpty()) return;

    shell::TsrFechaSesion fs;
    // The month states are read through this connection, so it is set before the first fEstado.
    fs.setED(&ed_);
    const QString mesCerrado =
        QStringLiteral("No se permite hacer ninguna modificación a un documento que pertenece a un Mes Cerrado");

    // The document.
    auto docs = ed_.OpenRS(BusquedaDocumentos(QStringLiteral("d.Aprobado, d.PreAprobado, d.Mes"),
                                              QStringLiteral("d.TipoDocumento = ") + LiteralSql(tipo) +
                                                  QStringLiteral(" AND d.NumeroDoc ") + Termina(numero),
                                              false));
    if (!docs) {
        Ask::msgBox(QStringLiteral("Ocurrió un error abriendo el DataSet, virifique los datos ingresados e intente de nuevo"));
        return;
    }
    // No document is not the end yet: the voucher may exist on its own. More than one stops the
    // run, since the row to change would be unclear.
    const bool hayDoc = docs->RecordCount() == 1;
    if (docs->RecordCount() > 1) {
        Ask::msgBox(QStringLiteral("Hay << ") + QString::number(docs->RecordCount()) +
                    QStringLiteral(" >> documentos que coinciden con el criterio de busqueda, debe especificar un critero de "
                                   "búsqueda mas preciso"));
        return;
    }
    QString tabla, campoLlave, llave;
    double fecha = 0;
    if (hayDoc) {
        docs->MoveFirst();
        // The stored number replaces the typed ending, so the voucher is then searched with an
        // equality: 45 typed and 00145 found looks for 00145.
        tipo = CampoRs(docs, "TipoDocumento").toText();
        numero = CampoRs(docs, "NumeroDoc").toText();
        tabla = CampoRs(docs, "Tabla").toText();
        campoLlave = CampoRs(docs, "CampoLlave").toText();
        llave = CampoRs(docs, "Llave").toText();
        // A NULL date becomes 0 and stays so unless the voucher supplies one.
        fecha = CampoRs(docs, "Fecha").isNull() ? 0 : CampoRs(docs, "Fecha").cDate();
        if (fs.fEstado(CampoRs(docs, "Mes").toText()) == QLatin1String("C")) {
            Ask::msgBox(mesCerrado);
            return;
        }
        if (Marcado(CampoRs(docs, "Aprobado"))) {
            Ask::msgBox(QStringLiteral("No se puede cambiar la fecha a un documento << Aprobado >>"));
            return;
        }
        if (Marcado(CampoRs(docs, "PreAprobado"))) {
            Ask::msgBox(QStringLiteral("No se puede cambiar la fecha a un documento << PreAprobado >>"));
            return;
        }
    } else {
        Ask::msgBox(QStringLiteral("No se encontró un documento que coincida con el criterio de busqueda"));
    }

    // The voucher.
    auto comp = ed_.OpenRS(QStringLiteral("SELECT TipoComprobante, NumeroComp, Fecha, IdTransaccion, Aprobado, PreAprobado, Mes "
                                          "FROM transacciones WHERE TipoComprobante = ") +
                           LiteralSql(tipo) + QStringLiteral(" AND NumeroComp ") +
                           (hayDoc ? QStringLiteral("= ") + LiteralSql(numero) : Termina(numero)));
    // A failed query gives a null recordset, unlike a search without matches, which gives zero
    // rows and may be acceptable here.
    if (!comp) {
        Ask::msgBox(QStringLiteral("Ocurrió un error mientras intentaba acceder a la tabla [transacciones]"));
        return;
    }
    if (comp->RecordCount() > 1) {
        Ask::msgBox(QStringLiteral("Hay << ") + QString::number(comp->RecordCount()) +
                    QStringLiteral(" >> transacciones que coinciden con el criterio de busqueda, debe especificar un critero "
                                   "de búsqueda mas preciso"));
        return;
    }
    const bool hayComp = comp->RecordCount() == 1;
    QString idTransaccion;
    if (hayComp) {
        comp->MoveFirst();
        if (Marcado(CampoRs(comp, "Aprobado"))) {
            Ask::msgBox(QStringLiteral("No se puede cambiar la fecha a un documentos con estado << Aprobado >>"));
            return;
        }
        if (Marcado(CampoRs(comp, "PreAprobado"))) {
            Ask::msgBox(QStringLiteral("No se puede cambiar la fecha a un documento con estado << PreAprobada >>"));
            return;
        }
        // With a document present its own month has been checked above, so the voucher's month
        // counts only when it stands alone.
        if (!hayDoc && fs.fEstado(CampoRs(comp, "Mes").toText()) == QLatin1String("C")) {
            Ask::msgBox(mesCerrado);
            return;
        }
        if (!hayDoc) numero = CampoRs(comp, "NumeroComp").toText();
        idTransaccion = CampoRs(comp, "IdTransaccion").toText();
        // When both carry a date, the dialog starts from the voucher's.
        if (!CampoRs(comp, "Fecha").isNull()) fecha = CampoRs(comp, "Fecha").cDate();
    } else if (!hayDoc) {
        // Neither was found; the message about the missing document has already been shown.
        return;
    }

    // The new date.
    TsrParametros nueva;
    nueva.Add(QStringLiteral("Tipo"), QStringLiteral("TEXTO"), QString(), Variant(), QString(), Variant(tipo), true);
    nueva.Add(QStringLiteral("Numero"), QStringLiteral("TEXTO"), QString(), Variant(), QString(), Variant(numero), true);
    nueva.Add(QStringLiteral("FechaActual"), QStringLiteral("FECHA"), QStringLiteral("DD/MMM/YYYY"), Variant(), QString(),
              Variant::fromDate(fecha), true);
    // The new date starts at the current one and is the one value read back from this dialog.
    nueva.Add(QStringLiteral("FechaNueva"), QStringLiteral("FECHA"), QStringLiteral("DD/MMM/YYYY"), Variant(), QString(),
              Variant::fromDate(fecha), false);
    if (!DialogoParametros(nueva)) return;
    const std::optional<double> nuevaFecha = LeerFecha(nueva.Item(QStringLiteral("FechaNueva")).Valor());
    if (!nuevaFecha) {
        Ask::msgBox(QStringLiteral("La fecha nueva no es una fecha válida"));
        return;
    }
    // The month code comes from the new date and is used both for the state check and for the Mes
    // column, so Fecha and Mes agree.
    const QString mes = shell::TsrFechaSesion::CodigoMes(*nuevaFecha);
    const QString estado = fs.fEstado(mes);
    if (estado == QLatin1String("C")) {
        Ask::msgBox(QStringLiteral("No es posible mover el documento es esta fecha porque el mes correspondiente esta cerrado"));
        return;
    }
    // Any state other than A is refused, which includes a month that has none; C was answered
    // above with its own message.
    if (estado != QLatin1String("A")) {
        Ask::msgBox(
            QStringLiteral("No es posible mover el documento es esta fecha porque el mes correspondiente no está definido"));
        return;
    }

    // Both headers in one transaction; each is read again under lock, so a document approved
    // since the checks above is left as it is.
    if (!ed_.BEGIN()) return;
    // Both updates share this SET text, so document and voucher end with the same date and month.
    const QString asignar = QStringLiteral(" SET Fecha = ") + FechaSqlLiteral(*nuevaFecha) + QStringLiteral(", Mes = ") + LiteralSql(mes);
    // The message is put together by the caller before this runs, so an error text in it is read
    // before ROLLBACK.
    auto fallo = [&](const QString& texto) {
        ed_.ROLLBACK();
        Ask::msgBox(texto);
    };
    // True tells the caller to stop: the transaction is already rolled back and the user told. FOR
    // UPDATE holds the row until the transaction ends, so nobody can approve it between this
    // reading and the UPDATE.
    auto sinCambio = [&](const QString& sqlEstado) {
        auto rs = ed_.OpenRS(sqlEstado + QStringLiteral(" FOR UPDATE"));
        if (!rs) {
            fallo(QStringLiteral("No se pudo cambiar la fecha: ") + ed_.LastErrorDesc());
            return true;
        }
        // The single column joins both approval marks, with NULL as 0: NULL and 1 give 1 and stop
        // the change. A count other than one means that the row has gone.
        if (rs->RecordCount() != 1 || Marcado((*rs)[0].Value())) {
            fallo(QStringLiteral("El documento fue aprobado o eliminado mientras se procesaba; no se hizo ningún cambio"));
            return true;
        }
        return false;
    };
    if (hayDoc) {
        // The locked reading and the UPDATE share this condition, so they act on the same row.
        const QString donde = QStringLiteral(" WHERE ") + ado::sqlIdentifier(campoLlave) + QStringLiteral(" = ") + LiteralSql(llave);
        if (sinCambio(QStringLiteral("SELECT IFNULL(Aprobado, 0) OR IFNULL(PreAprobado, 0) FROM ") + tabla + donde)) return;
        if (!ed_.ExecuteSQL(QStringLiteral("UPDATE ") + tabla + asignar + donde)) {
            fallo(QStringLiteral("No se pudo cambiar la fecha: ") + ed_.LastErrorDesc());
            return;
        }
    }
    // A failure from here on also undoes the document's update made above.
    if (hayComp) {
        const QString donde = QStringLiteral(" WHERE IdTransaccion = ") + LiteralSql(idTransaccion);
        if (sinCambio(QStringLiteral("SELECT IFNULL(Aprobado, 0) OR IFNULL(PreAprobado, 0) FROM transacciones") + donde)) return;
        if (!ed_.ExecuteSQL(QStringLiteral("UPDATE transacciones") + asignar + donde)) {
            fallo(QStringLiteral("No se pudo cambiar la fecha: ") + ed_.LastErrorDesc());
            return;
        }
    }
    if (!ed_.COMMIT()) {
        ed_.ROLLBACK();
        Ask::msgBox(QStringLiteral("No se pudo confirmar el cambio de fecha; no se hizo ningún cambio"));
        return;
    }
    Ask::msgBox(QStringLiteral("Proceso terminado."));
}

// Validates both warehouses before searching. The origin is part of the search, so a document that
// lies in another warehouse is reported as not found.
void CambiarDocumentos::mnuCambiarDocPto_Click() {
    TsrParametros p;
    p.Add(QStringLiteral("Tipo"), QStringLiteral("TEXTO"), QString(), Variant(), QStringLiteral("comprobantes"));
    p.Add(QStringLiteral("Numero"), QStringLiteral("TEXTO"));
    p.Add(QStringLiteral("BodegaOrigen"), QStringLiteral("NUMERO"), QString(), Variant(), QStringLiteral("puestos"));
    p.Add(QStringLiteral("BodegaDestino"), QStringLiteral("NUMERO"), QString(), Variant(), QStringLiteral("puestos"));
    QString accion = QStringLiteral("ForzarAut"), mensaje, usuarioAut;
    if (!GeneralPRG::Autorizar(QStringLiteral("01_300"), QString(), 5, QString(), accion, mensaje, QStringLiteral("BD"),
                               usuarioAut, &p))
        return;
    const QString tipo = TextoParametro(p, "Tipo");
    const QString numero = TextoParametro(p, "Numero");
    // A warehouse is a 16-bit whole number; anything else ends the run before the search.
    auto bodega = [&](const char* nombre) -> std::optional<int> {
        bool ok = false;
        // The whole text must be a number: an empty text, 3.5 or abc fails through ok, and 40000
        // through the range.
        const int n = TextoParametro(p, nombre).trimmed().toInt(&ok);
        if (!ok || n < -32768 || n > 32767) return std::nullopt;
        return n;
    };
    const auto origen = bodega("BodegaOrigen"), destino = bodega("BodegaDestino");
    if (!origen || !destino) {
        Ask::msgBox(QStringLiteral("Debe indicar la Bodega Origen y la Bodega Destino con su número"));
        return;
    }
    if (*origen == *destino) {
        Ask::msgBox(QStringLiteral("Bodega Origen [") + QString::number(*origen) + QStringLiteral("] y Destino [") +
                    QString::number(*destino) + QStringLiteral("] son iguales "));
        return;
    }
    // Only a warehouse of the company may receive the document.
    auto pto = ed_.OpenRS(QStringLiteral("SELECT IdPuesto FROM puestos WHERE IdPuesto = ") + QString::number(*destino));
    if (!pto) {
        Ask::msgBox(QStringLiteral("No se pudo acceder a la Base de Datos"));
        return;
    }
    if (pto->RecordCount() == 0) {
        Ask::msgBox(QStringLiteral("La Bodega Destino [") + QString::number(*destino) + QStringLiteral("] no existe"));
        return;
    }

    auto rs = ed_.OpenRS(BusquedaDocumentos(
        QStringLiteral("d.Puesto, d.CodTercero, IF(t.Apellido IS NULL, t.Nombre, CONCAT(t.Nombre, ' ', t.Apellido)) AS Tercero"),
        QStringLiteral("d.Puesto = ") + QString::number(*origen) + QStringLiteral(" AND d.TipoDocumento = ") + LiteralSql(tipo) +
            QStringLiteral(" AND d.NumeroDoc ") + Termina(numero),
        true));
    if (!rs) {
        Ask::msgBox(QStringLiteral("No se pudo acceder a la Base de Datos"));
        return;
    }
    if (rs->RecordCount() == 0) {
        Ask::msgBox(QStringLiteral("No hay documentos que coincidan con el Creterio de busqueda [") + tipo +
                    QStringLiteral(" No. % ") + numero + QStringLiteral("] en la Bodega [") + QString::number(*origen) +
                    QLatin1Char(']'));
        return;
    }
    // Several numbers can share the typed ending, so a second match ends the run instead of
    // changing the first one found.
    if (rs->RecordCount() > 1) {
        Ask::msgBox(QStringLiteral("Hay ") + QString::number(rs->RecordCount()) +
                        QStringLiteral(" documentos que coinciden con el creterio de busqueda"),
                    vbOKOnly, QStringLiteral("Error de ambuguedad"));
        return;
    }
    // The question and the UPDATE both read from this row, so the recordset is placed on it first.
    rs->MoveFirst();
    const QString pregunta = QStringLiteral("Esta seguro que desea cambiar el Documento: ") + kCrLf +
                             CampoRs(rs, "TipoDocumento").toText() + QStringLiteral(" # ") + CampoRs(rs, "NumeroDoc").toText() +
                             kCrLf + QStringLiteral("De ") + CampoRs(rs, "Tercero").toText() + kCrLf +
                             QStringLiteral("De la Bodega ") + CampoRs(rs, "Puesto").toText() +
                             QStringLiteral(" para la Bodega ") + QString::number(*destino);
    // Any answer but Yes leaves the document where it is.
    if (Ask::msgBox(pregunta, vbYesNo) != vbYes) return;
    // One statement changes one row by its key, so no explicit transaction is opened.
    if (!ed_.ExecuteSQL(QStringLiteral("UPDATE ") + CampoRs(rs, "Tabla").toText() + QStringLiteral(" SET Puesto = ") +
                        QString::number(*destino) + QStringLiteral(" WHERE ") +
                        ado::sqlIdentifier(CampoRs(rs, "CampoLlave").toText()) + QStringLiteral(" = ") +
                        LiteralSql(CampoRs(rs, "Llave").toText()))) {
        Ask::msgBox(QStringLiteral("No se pudo cambiar la Bodega del documento: ") + ed_.LastErrorDesc());
        return;
    }
    Ask::msgBox(QStringLiteral("Proceso terminado"));
}

}  // namespace telvar::tools
