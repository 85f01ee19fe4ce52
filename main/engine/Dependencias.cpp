/*
 * Decides whether a document or voucher may be edited or deleted by walking the rows of a
 * dependency view and acting on each row's blocking code. Superar picks the view, fills its
 * parameters and passes the rows to Fila, which refuses, asks for a permission, queues a revert or
 * appends statements to the caller's script. A row with code 0005 on a document also opens a
 * second view in Adicionales. Queued reverts wait in reversiones_ for EjecutarReversiones, the
 * last step. The queue is never emptied, so each object serves one check.
 */
#include "Dependencias.h"

#include "Ask.h"
#include "Cp1252.h"
#include "GeneralPRG.h"
#include "GeneralPRGPermisos.h"
#include "Scripts.h"
#include "SesionPrg.h"
#include "SqlLexer.h"
#include "SqlText.h"
#include "TsrADO.h"
#include "TsrAdoBL.h"
#include "TsrVistas.h"
#include "cSentencia.h"

namespace telvar::engine {

namespace {

const QString kTitulo = QStringLiteral("Control de Dependencias");

// No recordset, no current row, a missing column and a null all give the same empty text. Callers
// cannot tell them apart: a row without a CodigoBloqueo, for instance, reaches Fila as a code it
// does not know and blocks.
QString Texto(const ado::RecordsetPtr& rs, const QString& columna) {
    if (!rs || rs->isBOF() || rs->isEOF() || !TsrAdoBL::ExisteCampoRS(rs, columna)) return QString();
    const Variant v = (*rs)[columna].Value();
    return v.isNull() || v.isEmpty() ? QString() : v.toText();
}

// Sets a view's parameter to a text as it stands (a value may hold "=").
void FijarParametro(dataforms::TsrVista& v, const QString& nombre, const QString& valor) {
    // A view that does not declare the parameter is left as it is, without an error.
    if (TsrParametro* p = v.ObtenerParametro(nombre)) {
        p->setValor(Variant(valor));
        p->setOk(true);
    }
}

}  // namespace

// The table name is lowercased once here because the later comparisons use lowercase literals. The
// connection is held by reference, so it must outlive this object.
ReglasDependencias::ReglasDependencias(dbaccess::TsrADO& ed, int index, const QString& tablaPri, const QString& idRS,
                                       ado::RecordsetPtr rs1)
    : ed_(ed), index_(index), tabla_(tablaPri.toLower()), idRS_(idRS), rs1_(std::move(rs1)) {}

// The voucher type is trimmed and uppercased before the lookup, so " de " counts as "DE" and has
// no view, while an empty type is not in the list and gets 12DependenciasTR. An empty result makes
// Superar let the action through.
QString ReglasDependencias::VistaDe(const QString& tablaPri, const QString& tipoComprobante) {
    const QString t = tablaPri.toLower();
    if (t == u"documentosentrada") return QStringLiteral("12DependenciasDE");
    if (t == u"documentossalida") return QStringLiteral("12DependenciasDS");
    if (t == u"transacciones") {
        static const QStringList sinVista = {"IN", "DC", "DE", "DP", "DS"};
        return sinVista.contains(tipoComprobante.trimmed().toUpper()) ? QString() : QStringLiteral("12DependenciasTR");
    }
    return QString();
}

QString ReglasDependencias::Descripcion(const Variant& valor) {
    if (valor.type() == VarType::ByteArray) return Cp1252::decodeText(valor.bytesValue());
    return valor.isNull() || valor.isEmpty() ? QString() : valor.toText();
}

QString ReglasDependencias::Columna(const QString& nombre) const { return Texto(rs1_, nombre); }

// Returns false in every case, so a caller can show the reason and end the walk with a single
// return.
bool ReglasDependencias::Bloquear(const QString& codigo, const QString& descripcion) const {
    Ask::msgBox(QStringLiteral("Codigo de Bloqueo ") + codigo + QStringLiteral(": ") + descripcion, vbInformation, kTitulo);
    return false;
}

bool ReglasDependencias::Superar(std::shared_ptr<scripts::cScriptSQL>& xscr) {
    // Any action other than 5 or 8 passes unchecked, which lets the code below treat "not 5" as a
    // delete.
    if (index_ != 5 && index_ != 8) return true;
    // A voucher needs its master row, since its type chooses the view. Documents have no such
    // exit: their view opens by idRS_, and TipDoc and NumDoc go in empty when there is no master
    // row.
    if (tabla_ == u"transacciones" && (!rs1_ || rs1_->RecordCount() <= 0)) return true;
    const QString vista = VistaDe(tabla_, Columna(QStringLiteral("TipoComprobante")));
    if (vista.isEmpty()) return true;

    // The connection has to be set before the view is opened. Adicionales fetches VistasAPP()
    // again without setting one, so it counts on this assignment.
    dataforms::TsrVistas& vistas = dataforms::VistasAPP();
    vistas.setEntornoDatos(&ed_);
    // A rule that cannot be read blocks: the catalogue already said why when the view is missing.
    dataforms::TsrVistaPtr v = vistas.IdSql(vista, QStringLiteral("VISTA"));
    if (!v) return false;
    // The record id means different things here: for a voucher it is the transaction and the
    // document comes from the master row, while for a document it is IDDOC itself.
    if (tabla_ == u"transacciones") {
        FijarParametro(*v, QStringLiteral("IDTRAN"), idRS_);
        FijarParametro(*v, QStringLiteral("IDDOC"), Columna(QStringLiteral("DOCUMENTO")));
    } else {
        FijarParametro(*v, QStringLiteral("IDDOC"), idRS_);
        FijarParametro(*v, QStringLiteral("TipDoc"), Columna(QStringLiteral("TipoDocumento")));
        FijarParametro(*v, QStringLiteral("NumDoc"), Columna(QStringLiteral("NumeroDoc")));
    }
    // A view that fails to open stops the action, because unread dependencies are not the same as
    // none.
    if (!vistas.ABRIR(v) || !v->Rs1) {
        Ask::msgBox(QStringLiteral("No se pudieron validar las Dependencias de este registro"), vbCritical, kTitulo);
        return false;
    }
    const ado::RecordsetPtr rs = v->Rs1;
    // The first refused row ends the walk, so reverts queued by earlier rows never run. Statements
    // already added to xscr stay in it, so the caller must not run that script after a false. With
    // no rows the queue is empty and the result is true.
    if (rs->RecordCount() > 0) {
        for (rs->MoveFirst(); !rs->isEOF(); rs->MoveNext())
            if (!Fila(rs, xscr)) return false;
    }
    return EjecutarReversiones(xscr);
}

// A refusal gives an empty text with negado set, so callers must test negado before looking at the
// rule.
QString ReglasDependencias::Regla(const ado::RecordsetPtr& rs, bool& negado) const {
    negado = false;
    const Variant v = (*rs)[index_ == 5 ? QStringLiteral("EDIT") : QStringLiteral("DELETE")].Value();
    // A row without a rule cannot be let through.
    if (v.isNull() || v.isEmpty()) return QStringLiteral("DENEGAR");
    // The prefix is matched in any case, but the permission code keeps its own: "aut= Abc1 " asks
    // for "Abc1", taken from at most 100 characters after the prefix. Other rules are uppercased,
    // so " permitir " compares equal to "PERMITIR".
    const QString regla = v.toText().trimmed();
    if (!regla.toUpper().startsWith(u"AUT=")) return regla.toUpper();
    QString accion, mensaje, usuario;
    if (!GeneralPRG::Autorizar(regla.mid(4, 100).trimmed(), kTitulo, 5, QString(), accion, mensaje, QStringLiteral("BD"),
                               usuario)) {
        negado = true;
        return QString();
    }
    return QStringLiteral("PERMITIR");
}

// No grant is remembered here: Autorizar is called again for each row that needs it, as when a
// document has both a 0006 and a 0007 row.
bool ReglasDependencias::PermisoAbonos() const {
    QString accion = QStringLiteral("ForzarAut");
    QString mensaje = QStringLiteral("Solicitando Autorización para Modificar un Documento con Abonos");
    QString usuario;
    return GeneralPRG::Autorizar(QStringLiteral("TMP12_120"), kTitulo, 5, QStringLiteral("{root} {Admin}"), accion, mensaje,
                                 QStringLiteral("BD"), usuario);
}

bool ReglasDependencias::Fila(const ado::RecordsetPtr& rs, std::shared_ptr<scripts::cScriptSQL>& xscr) {
    const QString codigo = Texto(rs, QStringLiteral("CodigoBloqueo"));
    const QString descripcion = Descripcion((*rs)[QStringLiteral("DescripcionBloqueo")].Value());
    bool negado = false;
    // This dependency stops a delete only; an edit goes on to the next row.
    if (codigo == u"0002") return index_ == 8 ? Bloquear(codigo, descripcion) : true;
    // Both codes follow the same rule and differ in what gets reverted, the document or the
    // voucher. A rule that is neither DENEGAR nor PERMITIR passes without queuing a revert.
    if (codigo == u"0004" || codigo == u"0604") {
        const QString regla = Regla(rs, negado);
        if (negado) return false;
        if (regla == u"DENEGAR") return Bloquear(codigo, descripcion);
        if (regla == u"PERMITIR") Revertir(codigo == u"0004" ? Reversion::DocumentoA : Reversion::Comprobante);
        return true;
    }
    // The rule is read here rather than through Regla, so a refusal shows its own message about
    // posted documents and a null does not turn into DENEGAR.
    if (codigo == u"0005") {
        const Variant v = (*rs)[index_ == 5 ? QStringLiteral("EDIT") : QStringLiteral("DELETE")].Value();
        const QString regla = v.isNull() ? QString() : v.toText().trimmed();
        if (regla.toUpper().startsWith(u"AUT=")) {
            QString accion, mensaje, usuario;
            if (!GeneralPRG::Autorizar(regla.mid(4, 100).trimmed(), kTitulo, 5, QString(), accion, mensaje,
                                       QStringLiteral("BD"), usuario)) {
                Ask::msgBox(QStringLiteral("No tiene permisos para Eleminar o Modificar documentos que ya han sido Contabilizados"),
                            vbOKOnly, GeneralPRG::TituloPrograma());
                return false;
            }
            // After the permission is granted, a delete must also remove the accounting voucher;
            // an edit leaves the voucher in place.
            if (index_ == 8 && !QuitarComprobante(rs, xscr)) return false;
        }
        if (tabla_ == u"documentosentrada" || tabla_ == u"documentossalida") return Adicionales();
        return true;
    }
    if (codigo == u"0605") return PermisoAbonos() ? true : Bloquear(codigo, descripcion);
    // "0003", "0602", "0603" and any code not known here.
    return Bloquear(codigo, descripcion);
}

// Any answer but yes returns false, which travels through Fila and Superar and cancels the whole
// delete, not just the voucher's removal.
bool ReglasDependencias::QuitarComprobante(const ado::RecordsetPtr& rs, std::shared_ptr<scripts::cScriptSQL>& xscr) {
    if (Ask::msgBox(QStringLiteral("Este documento ya fué contabilizado, si desea eliminarlo primero debe Eliminar el "
                                   "interface Contable\n¿Está seguro que desea eliminar el interface contable?"),
                    vbYesNo, kTitulo) != vbYes)
        return false;
    if (!xscr) {
        Ask::msgBox(QStringLiteral("Ocurrión un error preparando script de Eliminación"), vbOKOnly,
                    GeneralPRG::TituloPrograma());
        return false;
    }
    // LlaveAdd is read as name=value: "IdTransaccion=120" splits into two parts and gives the id
    // 120. A text without "=" gives one part and ends in false with no message.
    const QStringList partes = Texto(rs, QStringLiteral("LlaveAdd")).split(u'=');
    if (partes.size() < 2) return false;
    const QString id = partes[1];
    auto agregar = [&](const QString& sentencia, const QString& comentario) {
        auto s = std::make_shared<scripts::cSentencia>();
        s->Sentencia = sentencia;
        s->Comentario = comentario;
        xscr->AddItem(s);
    };
    // The diario rows go before the transacciones row they refer to, so no step of the script
    // leaves entries whose voucher is already gone.
    agregar(QStringLiteral("DELETE FROM diario WHERE CodTransaccion = ") + ado::sqlLiteral(id),
            QStringLiteral("Eliminando items de transación << ") + id + QStringLiteral(" >>"));
    agregar(QStringLiteral("DELETE FROM transacciones WHERE IdTransaccion = ") + ado::sqlLiteral(id),
            QStringLiteral("Eliminando transación << ") + id + QStringLiteral(" >>"));
    return true;
}

// Reached only from a 0005 row of a document. Unlike Fila, it lets codes it does not list pass.
bool ReglasDependencias::Adicionales() {
    dataforms::TsrVistas& vistas = dataforms::VistasAPP();
    dataforms::TsrVistaPtr v = vistas.IdSql(QStringLiteral("12DependenciasIC"), QStringLiteral("VISTA"));
    if (v) {
        FijarParametro(*v, QStringLiteral("IDDOC"), idRS_);
        v->ForzarMinusculas = true;
    }
    // A view that was not found and one that does not open end in the same message, which is why
    // the null test above does not return by itself.
    if (!v || !vistas.ABRIR(v) || !v->Rs1) {
        Ask::msgBox(QStringLiteral("No se pudieron validar Dependencias Adicionales"), vbCritical, kTitulo);
        return false;
    }
    const ado::RecordsetPtr rs = v->Rs1;
    if (rs->RecordCount() <= 0) return true;
    for (rs->MoveFirst(); !rs->isEOF(); rs->MoveNext()) {
        const QString codigo = Texto(rs, QStringLiteral("CodigoBloqueo"));
        const QString descripcion = Descripcion((*rs)[QStringLiteral("DescripcionBloqueo")].Value());
        if (codigo == u"0006" || codigo == u"0007") {
            if (!PermisoAbonos()) return Bloquear(codigo, descripcion);
        } else if (codigo == u"0008") {
            bool negado = false;
            const QString regla = Regla(rs, negado);
            if (negado) return false;
            if (regla == u"DENEGAR") return Bloquear(codigo, descripcion);
            // Has no effect when a 0004 row has already queued the document's revert, since
            // Revertir keeps one per document.
            if (regla == u"PERMITIR") Revertir(Reversion::DocumentoB);
        }
    }
    return true;
}

void ReglasDependencias::Revertir(Reversion r) {
    // One revert of the document clears it and its vouchers: a second one would repeat it.
    const bool documento = r != Reversion::Comprobante;
    // Compares kinds, not values: with DocumentoA queued, DocumentoB is dropped because both are
    // document reverts, while Comprobante is still added. The queue therefore holds at most two
    // entries, and the first document variant decides the messages.
    for (Reversion hecha : reversiones_)
        if ((hecha != Reversion::Comprobante) == documento) return;
    reversiones_ << r;
}

bool ReglasDependencias::EjecutarReversiones(std::shared_ptr<scripts::cScriptSQL>& xscr) {
    const QString fecha = Variant::fromDate(Sesion().fechaProg).toText();
    for (Reversion r : reversiones_) {
        const bool comprobante = r == Reversion::Comprobante;
        const QString progreso = comprobante ? QStringLiteral("Revirtiendo PreAprobado para el Documento ") + idRS_
                                 : r == Reversion::DocumentoA ? QStringLiteral("Revirtiendo PreAprobando en Documento ")
                                                              : QStringLiteral("Revirtiendo PreAprobado ");
        const QString fallo = comprobante ? QStringLiteral("No se pudo Revertir PreAprobado. Consulte a Soporte Tecnico")
                                          : QStringLiteral("No se pudo Revertir PreAprobado el dia ") + fecha +
                                                QStringLiteral(". Consulte a Soporte Tecnico");
        const QString falloCaja = r == Reversion::DocumentoB
                                      ? QStringLiteral("NO se ha Revertir PreAprobado para el Documento \n. Consulte a Soporte Tecnico")
                                      : fallo;
        // Shows the failure, passes it to AvisoEstado and returns false, so each failing step
        // below can simply return its result.
        auto fallar = [&] {
            Ask::msgBox(falloCaja, vbOKOnly, GeneralPRG::TituloPrograma());
            GeneralPRG::AvisoEstado(fallo);
            return false;
        };
        GeneralPRG::AvisoEstado(progreso);

        scripts::Scripts& scr = scripts::Scripts::Global();
        // The parameters have to be set before GenerarSQL, since the finished text is taken from
        // StrSQL after it. The voucher script is given both the transaction and its document, the
        // document script only the document.
        scripts::ScriptPtr s = scr.IdScr(comprobante ? QStringLiteral("AprobarTRANS") : QStringLiteral("AprobarDoc"),
                                         QStringLiteral("RES"));
        if (!s) return fallar();
        s->setParametro(QStringLiteral("ACCION = PAP"));
        s->setParametro(QStringLiteral("SW = 0"));
        auto fijar = [&](const QString& nombre, const QString& valor) {
            if (TsrParametro* p = s->ObtenerParametro(nombre)) p->setValor(Variant(valor));
        };
        if (comprobante) {
            fijar(QStringLiteral("IDTRAN"), idRS_);
            fijar(QStringLiteral("IDDOC"), Columna(QStringLiteral("documento")));
        } else {
            fijar(QStringLiteral("IDDOC"), idRS_);
        }
        if (!scr.GenerarSQL(*s)) return fallar();

        if (index_ == 8) {
            // Part of the delete: it runs in the delete's transaction, after its confirmation.
            if (!xscr) {
                Ask::msgBox(QStringLiteral("Ocurrión un error preparando script de Eliminación"), vbOKOnly,
                            GeneralPRG::TituloPrograma());
                return false;
            }
            // The generated text is cut up so that each item of the delete script holds a single
            // statement.
            for (const QString& sentencia : ado::splitSqlStatements(s->StrSQL)) {
                // A piece made only of comments and blanks, such as a closing "-- fin", is no
                // statement and is skipped. An empty piece has no tokens, so the flag stays true
                // and it is skipped too.
                bool soloComentario = true;
                for (const ado::SqlToken& t : ado::sqlTokens(sentencia))
                    if (t.region != ado::SqlRegion::LineComment && t.region != ado::SqlRegion::BlockComment
                        && !sentencia.mid(t.start, t.length).trimmed().isEmpty())
                        soloComentario = false;
                if (soloComentario) continue;
                auto st = std::make_shared<scripts::cSentencia>();
                st->Sentencia = sentencia;
                st->Comentario = progreso;
                xscr->AddItem(st);
            }
            // Nothing has run yet on a delete, so the success message below is left to edits.
            continue;
        }
        QString texto = s->StrSQL;
        // Starts as false, so the revert counts as done only if ExecuteScript reports it.
        bool ok = false;
        ed_.ExecuteScript(QString(), texto, ok, true);
        if (!ok) return fallar();
        const QString hecho = QStringLiteral("Se ha Revertido PreAprobado") +
                              (r == Reversion::DocumentoA ? QStringLiteral(" correctamente en este Documento ")
                                                          : QStringLiteral(" correctamente el Documento "));
        Ask::msgBox(hecho, vbOKOnly, GeneralPRG::TituloPrograma());
        GeneralPRG::AvisoEstado(hecho);
    }
    return true;
}

}  // namespace telvar::engine
