/*
 * Sets up a form definition and hands out its parts. A new form starts with an open, in-memory
 * subtotal recordset, while its sections and views are created on first request. CargarConf stores
 * the form code and then picks the text loader or the table loader. Derechos searches the
 * session's forms list by that code, so the code must be set before rights are read.
 */
#include "cFormulario.h"

#include "Ask.h"
#include "SesionApp.h"
#include "TsrAdoBL.h"
#include "VbError.h"
#include "mApp.h"

namespace telvar::appdef {

cFormulario::cFormulario() : ClnRsST(SubtotalesVacios()) {}

ado::RecordsetPtr cFormulario::SubtotalesVacios() {
    auto rs = ado::Recordset::create();
    auto f = rs->Fields();
    f.Append(QStringLiteral("IdxST"), ado::adInteger);
    f.Append(QStringLiteral("IndexC"), ado::adInteger);
    f.Append(QStringLiteral("EtiquetaST"), ado::adVarChar, 30);
    f.Append(QStringLiteral("AnchoTitST"), ado::adDouble);
    f.Append(QStringLiteral("AnchoST"), ado::adDouble);
    f.Append(QStringLiteral("OperacionST"), ado::adInteger);
    f.Append(QStringLiteral("FormatoST"), ado::adVarChar, 30);
    f.Append(QStringLiteral("SumaST"), ado::adDouble);
    f.Append(QStringLiteral("CuentaST"), ado::adDouble);
    f.Append(QStringLiteral("PromedioST"), ado::adDouble);
    // The columns must be appended before this call: with no source and no connection, the
    // recordset's structure comes from Fields alone.
    rs->Open(QString(), nullptr, ado::adOpenStatic, ado::adLockOptimistic);
    return rs;
}

cSeccion& cFormulario::SeccionM() {
    if (!m_) m_ = std::make_shared<cSeccion>();
    return *m_;
}
cSeccion& cFormulario::SeccionD() {
    if (!d_) d_ = std::make_shared<cSeccion>();
    return *d_;
}
cSeccion& cFormulario::SeccionIT() {
    if (!it_) it_ = std::make_shared<cSeccion>();
    return *it_;
}

VistasDef& cFormulario::vistasDef() {
    if (!vistas_) vistas_ = std::make_shared<VistasDef>();
    return *vistas_;
}

void cFormulario::setID(const QString& v) {
    // The flag decides, not the text, so an empty first value stays too.
    if (idSet_) return;
    id_ = v;
    idSet_ = true;
}

cCampos& cFormulario::Campos(std::uint8_t Seccion) { return Seccion == 2 ? SeccionD().Campos() : SeccionM().Campos(); }

bool cFormulario::CargarConf(const QString& CodigoForm, const QString& StrFileName) {
    CodForm = CodigoForm;
    bool r = false;
    if (!StrFileName.isEmpty()) {
        r = CargarConfRES(StrFileName);
        // Set once the loader has returned, even when it returned false.
        Origen = CfgRES;
    } else {
        r = CargarConfBD();
        Origen = CfgBD;
    }
    return r;
}

bool cFormulario::Derechos(cSeccion& sec, bool deDetalle) {
    const auto& forms = Sesion().FormsRS;
    if (!forms) throw VbError(91, QStringLiteral("Object variable or With block variable not set"));
    // Find moves the cursor, so it runs on a clone and the session's list keeps its position.
    // Without a matching row the section's flags stay as they were.
    auto copia = TsrAdoBL::Clone(forms);
    if (copia->RecordCount() > 0) copia->MoveFirst();
    copia->Find(QStringLiteral("CodForm = ") + TextoCriterio(CodForm));
    if (copia->isEOF() || copia->isBOF()) return false;
    const QString s = deDetalle ? QStringLiteral("S") : QString();
    sec.PermitirADD = (*copia)[QStringLiteral("PermitirADD") + s].Value().cBool();
    sec.PermitirEDIT = (*copia)[QStringLiteral("PermitirEDIT") + s].Value().cBool();
    sec.PermitirDELETE = (*copia)[QStringLiteral("PermitirDELETE") + s].Value().cBool();
    return true;
}

}  // namespace telvar::appdef
