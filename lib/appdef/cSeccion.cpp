/*
 * Fills a form section from one of two sources: a recordset row in Cargar, or keyed definition
 * text in CargarRes. The two follow the same steps for table names, keys and sub-form link, so a
 * change to one of those rules usually concerns both. A sub-form link survives only when its
 * object, parent key and child key are all given; otherwise the user sees a message and the
 * section loads as one without details. CargarRes also reads settings that Cargar does not, and
 * passes the parameter list to StrToParam. Both loaders give the form code to the section's field
 * collection, which is created on first use.
 */
#include "cSeccion.h"

#include <QStringList>

#include "Ask.h"
#include "VbError.h"

namespace telvar::appdef {

namespace {

const QString kErrorSub = QStringLiteral("Este Formulario tiene un error en la Configuración del SubFormulario");
const QString kSinPadre = QStringLiteral("No ha definido una Clave Padre que permita Vincular el SubFormulario");
const QString kSinHija = QStringLiteral("No ha definido una Clave Hija que permita Vincular el SubFormulario");

QString TextoONada(const Variant& v) { return v.isNull() ? QString() : v.toText(); }

// Splits at the first comma only and lower-cases both halves: "Ventas,Lineas" gives "ventas" and
// "lineas", and "a,b,c" gives "a" and "b,c". Spaces around the comma are kept, and a blank name
// empties both results.
void PartirTabla(const QString& tabla, QString& pri, QString& sec) {
    if (tabla.trimmed().isEmpty()) {
        pri.clear();
        sec.clear();
        return;
    }
    const QString t = tabla.toLower();
    const int coma = t.indexOf(u',');
    pri = coma < 0 ? t : t.left(coma);
    sec = coma < 0 ? QString() : t.mid(coma + 1);
}

}  // namespace

cSeccion::cSeccion() : parametros_(std::make_shared<TsrParametros>()) {}

cCampos& cSeccion::Campos() { return *CamposPtr(); }

// Returns the member itself, so Campos() and holders of the pointer share one collection.
const cCamposPtr& cSeccion::CamposPtr() {
    if (!campos_) campos_ = std::make_shared<cCampos>();
    return campos_;
}

void cSeccion::setID(std::uint8_t v) {
    // Nivel is a public field and can change later, but a second call here alters neither it nor
    // the ID.
    if (idSet_) return;
    id_ = v;
    Nivel = v;
    idSet_ = true;
}

void cSeccion::Cargar(ado::Recordset* rs) {
    // An empty recordset leaves the section untouched, with no error; callers can't tell this from
    // a load.
    if (!rs || rs->RecordCount() <= 0) return;
    rs->MoveFirst();
    auto col = [&](const char* n) { return (*rs)[QString::fromLatin1(n)].Value(); };
    const Variant id = col("IdForm");
    // The form code is the one column that may not be Null; the others fall back to empty text,
    // zero or a default.
    if (id.isNull()) throw VbError(94, QStringLiteral("Invalid use of Null"));
    CodForm = id.toText();
    Campos().setIdForm(CodForm);
    Titulo = TextoONada(col("Titulo"));
    ObjetoSQL = TextoONada(col("ObjetoSQL"));
    TipoSQL = TextoONada(col("Tipo_Obj_SQL"));
    PartirTabla(TextoONada(col("Tabla")), TablaPri, TablaSec);
    LlaveUnica = TextoONada(col("Llave"));
    Llave1 = TextoONada(col("Llave1"));
    Llave2 = TextoONada(col("Llave2"));
    // Each key stands in for the other. With only Llave1 = "Id", LlaveUnica becomes "Id" here;
    // with only LlaveUnica, the next line fills Llave1. If both are empty, both stay empty.
    if (LlaveUnica.isEmpty()) LlaveUnica = Llave1;
    if (Llave1.isEmpty()) Llave1 = LlaveUnica;
    const Variant pe = col("PrimerEnfoque");
    PrimerEnfoque = pe.isNull() ? 0 : pe.cByte();
    const Variant td = col("TieneDetalles");
    TieneSub = td.isNull() ? false : td.cBool();
    if (TieneSub) {
        // This text doubles as the failure flag: the checks below stop at the first missing piece,
        // and any message turns the link off.
        QString mensaje;
        const Variant nomDet = col("NomDet");
        if (nomDet.isNull()) {
            ObjetoSQL.clear();
            mensaje = kErrorSub;
        } else {
            ObjetoSqlSub = nomDet.toText();
            const Variant padre = col("NomCampoPri");
            if (padre.isNull()) mensaje = kSinPadre;
            else {
                ClavePadre = padre.toText();
                const Variant hija = col("NomCampoSec");
                if (hija.isNull()) mensaje = kSinHija;
                else ClaveHija = hija.toText();
            }
        }
        if (!mensaje.isEmpty()) {
            TieneSub = false;
            ClavePadre.clear();
            ClaveHija.clear();
            Ask::msgBox(mensaje);
        }
    } else {
        ClavePadre.clear();
        ClaveHija.clear();
    }
    const Variant mh = col("MostrarHasta");
    MostrarHasta = mh.isNull() ? 0 : mh.cByte();
    const Variant vf = col("VerFormPred");
    // Null counts as true here and opens the form view. CargarRes differs: an absent VerFormPred
    // gives the sheet view.
    VistaPred = (vf.isNull() || vf.cBool()) ? VistaForm : VistaHoja;
    const Variant ca = col("ContextoAyuda");
    ContextoAyuda = ca.isNull() ? 0 : ca.cLng();
}

void cSeccion::CargarRes(const TsrDividirSeccion* ccf) {
    if (!ccf || ccf->Count() == 0) return;
    auto v = [&](const char* k, const QString& def = QString()) { return ccf->ValorClave(QString::fromLatin1(k), def); };
    auto verdad = [&](const char* k) {
        const QString t = v(k);
        // Empty text is answered before the conversion, so an absent key reads as false and cBool
        // only sees real text.
        return t.isEmpty() ? false : Variant(t).cBool();
    };
    CodForm = v("IdForm");
    Campos().setIdForm(CodForm);
    Titulo = v("Titulo");
    ObjetoSQL = v("ObjetoSQL");
    TipoSQL = v("Tipo_Obj_SQL");
    ModoRefresh = v("ModoRefresh", QStringLiteral("Normal"));
    SepPar = v("SepPar");
    SQL = v("SQL");
    PartirTabla(v("Tabla"), TablaPri, TablaSec);
    LlaveUnica = v("Llave");
    Llave1 = v("Llave1");
    Llave2 = v("Llave2");
    if (LlaveUnica.isEmpty()) LlaveUnica = Llave1;
    if (Llave1.isEmpty()) Llave1 = LlaveUnica;
    const QString pe = v("PrimerEnfoque");
    PrimerEnfoque = pe.isEmpty() ? 0 : Variant(pe).cByte();
    TieneSub = verdad("TieneDetalles");
    if (TieneSub) {
        ObjetoSqlSub = v("NomDet");
        QString mensaje;
        if (ObjetoSqlSub.isEmpty()) {
            ObjetoSQL.clear();
            mensaje = kErrorSub;
        } else {
            ClavePadre = v("NomCampoPri");
            ClaveHija = v("NomCampoSec");
            if (ClavePadre.isEmpty()) mensaje = kSinPadre;
            else if (ClaveHija.isEmpty()) mensaje = kSinHija;
        }
        if (!mensaje.isEmpty()) {
            TieneSub = false;
            // Both keys go, even if only one was missing, so no half link remains beside TieneSub
            // = false.
            ClavePadre.clear();
            ClaveHija.clear();
            Ask::msgBox(mensaje);
        }
    } else {
        ClavePadre.clear();
        ClaveHija.clear();
    }
    const QString mh = v("MostrarHasta");
    MostrarHasta = mh.isEmpty() ? 0 : Variant(mh).cByte();
    VistaPred = verdad("VerFormPred") ? VistaForm : VistaHoja;
    VistaLst = v("VistaLst");
    VistaVal = v("VistaVal");
    VistaEst = v("VistaEst");
    VistaAux = v("VistaAux");
    ControlPV = verdad("ControlPV");
    ControlCxC = verdad("ControlCxC");
    ControlExis = verdad("ControlExis");
    PermitirCN = verdad("PermitirCN");
    StrToParam(v("Parametros"));
    const QString ca = v("ContextoAyuda");
    ContextoAyuda = ca.isEmpty() ? 0 : Variant(ca).cLng();
}

void cSeccion::StrToParam(const QString& DefPar) {
    // A new list replaces the old one before any check, so parameters of an earlier load never
    // linger, not even when the text is too short or the call throws.
    parametros_ = std::make_shared<TsrParametros>();
    if (DefPar.size() < 3) return;
    const QStringList piezas = DefPar.split(u',');
    // Empty pieces count towards this limit, since they are dropped only in the loop: 256 pieces
    // pass and 257 fail.
    if (piezas.size() > 256) throw VbError(6, QStringLiteral("Overflow"));
    for (const QString& pieza : piezas) {
        const QString p = pieza.trimmed();
        if (p.isEmpty()) continue;
        const QStringList partes = p.split(u'=');
        const QString nombre = partes[0].trimmed();
        Variant valor;
        bool bloqueado = false;
        // In "a, b=x" the parameter a stays open with no value, while b gets the value "X" and is
        // locked. Text after a second "=" is ignored, so "b=x=y" also gives "X".
        if (partes.size() > 1) {
            valor = Variant(partes[1].trimmed().toUpper());
            bloqueado = true;
        }
        TsrParametro& prm = parametros_->Add(nombre, QStringLiteral("TEXTO"), QString(), Variant(), QString(), valor,
                                             bloqueado, Variant(), QString());
        prm.setVarDefault(QString());
    }
}

}  // namespace telvar::appdef
