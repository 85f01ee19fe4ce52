// Form definitions from sectioned definition text.
#include <QStringList>

#include "Ask.h"
#include "SesionApp.h"
#include "StepRunner.h"
#include "TsrCadenas.h"
#include "TsrSistemaArchivos.h"
#include "VbConvert.h"
#include "VbError.h"
#include "cFormulario.h"

namespace telvar::appdef {

namespace {
// The character `¬`, which separates the columns of a subtotal row.
const QString kSep = QString(QChar(0x00AC));

// Has the same name as the database loader's helper; the anonymous namespace keeps the two from
// clashing when linked.
StepRunner TrampaCarga() {
    StepRunner run(Sesion().ModoDepuracion);
    run.setMessagePrefix(QStringLiteral("Ocurrio el Error "));
    run.setTitle(QString());
    return run;
}
}  // namespace

// Reads Cmp0, Cmp1 and so on until the first empty one, so a gap ends the list: with Cmp0, Cmp1
// and Cmp3, the last is not read. The field named like `sec.LlaveUnica` sets the key's index and
// separator, so the section needs that name beforehand. Without a DefCmp header nothing is read
// unless `aunSinCabecera` is true, as it is for the item fields.
void cFormulario::CargarCamposTexto(cSeccion& sec, const TsrDividirSeccion& lector, bool aunSinCabecera) {
    const QString defCmp = lector.ValorClave(QStringLiteral("DefCmp"));
    if (defCmp.isEmpty() && !aunSinCabecera) return;
    auto& campos = sec.Campos();
    campos.setIdForm(CodForm);
    // Rows are read by their own numbers: a row the collection refuses (a repeated field)
    // does not make the loader read it again.
    for (int n = 0;; ++n) {
        const QString fila = lector.ValorClave(QStringLiteral("Cmp") + QString::number(n));
        if (fila.isEmpty()) break;
        const cCampoPtr c = campos.AddCampoRes(fila, defCmp);
        if (c && c->Nombre.compare(sec.LlaveUnica, Qt::CaseInsensitive) == 0) {
            sec.IdxLlaveUnica = std::uint8_t(c->Index);
            sec.SepLlave = c->SepTD;
        }
    }
}

// Reads the file once, cuts it into sections, and fills the form in order: general values and
// rights, the master section, the detail with its items, the SQL definitions, and the subtotals.
// An empty file or a failed step returns false, and what was loaded up to then stays in the
// object.
bool cFormulario::CargarConfRES(const QString& StrFileName) {
    StepRunner run = TrampaCarga();
    QString texto;
    QString general, seccion1, seccion2, items, subtotales, sqldef;
    auto v = [](const TsrDividirSeccion& l, const char* k, const QString& def = QString()) {
        return l.ValorClave(QString::fromLatin1(k), def);
    };

    if (!run.step(QStringLiteral("Leer"), [&] {
            // The path is handed to the file reader before the read that follows, and only when
            // the session has one.
            if (!Sesion().AppPath.isEmpty()) TsrSistemaArchivos::setRutaApp(Sesion().AppPath);
            texto = TsrSistemaArchivos::LeerTextoCompleto(StrFileName, true);
        }))
        return false;
    if (texto.trimmed().isEmpty()) {
        Ask::msgBox(QStringLiteral("El Archivo de configuracion esta vacio"));
        return false;
    }
    general = TsrCadenas::MidSeccion(texto, QStringLiteral("GENERAL"));
    seccion1 = TsrCadenas::MidSeccion(texto, QStringLiteral("SECCION1"));
    seccion2 = TsrCadenas::MidSeccion(texto, QStringLiteral("SECCION2"));
    items = TsrCadenas::MidSeccion(texto, QStringLiteral("ITEMS"));
    subtotales = TsrCadenas::MidSeccion(texto, QStringLiteral("SUBTOTALES"));
    sqldef = TsrCadenas::MidSeccion(texto, QStringLiteral("SQLDEF"));

    const TsrDividirSeccion gen(general);
    const bool sigue =
        run.step(QStringLiteral("FormPrg"), [&] { FormPrg = v(gen, "FormPrg"); }) &&
        run.step(QStringLiteral("QueryST"), [&] { QueryST = v(gen, "QueryST"); }) &&
        run.step(QStringLiteral("Parametros"), [&] { StrParametros = v(gen, "Parametros"); }) &&
        run.step(QStringLiteral("Filtro"), [&] { FiltroForm = v(gen, "Filtro"); }) &&
        run.step(QStringLiteral("IdComplemento"), [&] {
            const QString t = v(gen, "IdComplemento");
            // The text is converted only when there is some; a missing key gives 255, as a NULL
            // column does in the database loader.
            IdComplemento = t.isEmpty() ? 255 : Variant(t).cByte();
        }) &&
        run.step(QStringLiteral("ContextoAyuda"), [&] {
            const QString t = v(gen, "ContextoAyuda");
            ContextoAyuda = t.isEmpty() ? 0 : Variant(t).cLng();
        }) &&
        run.step(QStringLiteral("Derechos"), [&] { Derechos(SeccionM(), false); });
    if (!sigue) return false;

    const TsrDividirSeccion lector1(seccion1);
    if (!run.step(QStringLiteral("Seccion1"), [&] { SeccionM().CargarRes(&lector1); }) ||
        !run.step(QStringLiteral("Campos1"), [&] { CargarCamposTexto(SeccionM(), lector1, false); }))
        return false;

    if (SeccionM().TieneSub) {
        TsrDividirSeccion lector2(seccion2);
        if (!run.step(QStringLiteral("Seccion2"), [&] {
                SeccionD().CargarRes(&lector2);
                // A detail without a help context of its own takes the master's.
                if (SeccionD().ContextoAyuda == 0) SeccionD().ContextoAyuda = SeccionM().ContextoAyuda;
            }))
            return false;
        // Without keys in SECCION2 the detail gets neither rights nor fields from here, and its
        // items are not looked for.
        if (lector2.Count() > 0) {
            bool conCampos = false;
            const bool ok =
                run.step(QStringLiteral("Derechos2"), [&] {
                    if (!Derechos(SeccionD(), true)) {
                        SeccionD().PermitirADD = SeccionM().PermitirADD;
                        SeccionD().PermitirEDIT = SeccionM().PermitirEDIT;
                        SeccionD().PermitirDELETE = SeccionM().PermitirDELETE;
                    }
                }) &&
                run.step(QStringLiteral("Campos2"), [&] {
                    SeccionD().Campos().setIdForm(CodForm);
                    conCampos = !lector2.ValorClave(QStringLiteral("DefCmp")).isEmpty();
                    CargarCamposTexto(SeccionD(), lector2, false);
                });
            if (!ok) return false;
            if (conCampos) {
                InterfaceItems = lector2.ValorClave(QStringLiteral("InterfaceItems"));
                if (!InterfaceItems.isEmpty()) {
                    cSeccion& it = SeccionIT();
                    it.Campos().setIdForm(CodForm);
                    // Copied before the item fields are loaded, because CargarCamposTexto compares
                    // each field's name with it.
                    it.LlaveUnica = SeccionD().LlaveUnica;
                    // From here on `lector2` reads the ITEMS section, so whatever is needed from
                    // SECCION2, such as InterfaceItems, must have been taken before this line.
                    lector2.ConfigSeccion(items);
                    // A missing or empty flag counts as false.
                    auto verdad = [&](const char* k) {
                        const QString t = v(lector2, k);
                        return t.isEmpty() ? false : Variant(t).cBool();
                    };
                    const bool okIt =
                        run.step(QStringLiteral("Items"), [&] {
                            it.VistaLst = v(lector2, "VistaLst");
                            it.VistaVal = v(lector2, "VistaVal");
                            it.VistaEst = v(lector2, "VistaEst");
                            it.VistaAux = v(lector2, "VistaAux");
                            it.ControlPV = verdad("ControlPV");
                            it.ControlCxC = verdad("ControlCxC");
                            it.ControlExis = verdad("ControlExis");
                            it.PermitirCN = verdad("PermitirCN");
                            it.StrToParam(v(lector2, "Parametros"));
                            const QString ist = v(lector2, "IndexST");
                            it.IndexST = ist.isEmpty() ? 0 : Variant(ist).cByte();
                        }) &&
                        run.step(QStringLiteral("CamposItems"), [&] { CargarCamposTexto(it, lector2, true); });
                    if (!okIt) return false;
                }
            }
        }
    }

    SqlDef = std::make_shared<TsrDividirSeccion>(sqldef);

    const TsrDividirSeccion st(subtotales);
    QueryST = st.ValorClave(QStringLiteral("QueryST"));
    for (int n = 0;; ++n) {
        // Trimming makes a row of blanks end the list just as a missing one does.
        const QString fila = st.ValorClave(QStringLiteral("ST") + QString::number(n)).trimmed();
        if (fila.isEmpty()) break;
        const bool ok = run.step(QStringLiteral("ST"), [&] {
            // Columns go by position and the last ones may be left out: `0¬3¬Total` sets IdxST 0,
            // IndexC 3 and EtiquetaST 'Total', and the other four fields are not given to AddNew.
            const QStringList c = fila.split(kSep);
            auto num = [&](int i) { return VbConvert::val(c[i].trimmed()); };
            auto corto = [&](int i) {
                const QString t = c[i].trimmed();
                // Exactly 30 characters still pass; a longer text raises an error inside the step
                // and so ends the load.
                if (t.size() > 30) throw VbError(-2147217887, QStringLiteral("El valor '%1' es muy largo").arg(t));
                return Variant(t);
            };
            QStringList campos;
            QList<Variant> valores;
            auto pon = [&](const char* nombre, const Variant& valor) {
                campos << QString::fromLatin1(nombre);
                valores << valor;
            };
            if (c.size() > 0) pon("IdxST", int(num(0)));
            if (c.size() > 1) pon("IndexC", int(num(1)));
            if (c.size() > 2) pon("EtiquetaST", corto(2));
            if (c.size() > 3) pon("AnchoTitST", num(3));
            if (c.size() > 4) pon("AnchoST", num(4));
            // An empty operation counts as 1, as it does in the database loader's query.
            if (c.size() > 5) pon("OperacionST", c[5].trimmed().isEmpty() ? 1 : int(num(5)));
            if (c.size() > 6) pon("FormatoST", corto(6));
            // The recordset is created only when a first row needs it; if the form already holds
            // one, the rows are added to that.
            if (!ClnRsST) ClnRsST = SubtotalesVacios();
            ClnRsST->AddNew(campos, valores);
        });
        if (!ok) return false;
    }
    // The pointer is tested first because a text without subtotal rows may leave no recordset at
    // all.
    TieneST = ClnRsST && ClnRsST->RecordCount() > 0;
    return true;
}

}  // namespace telvar::appdef
