/*
 * Builds field objects from two sources: a recordset row, or a line of separated text read against
 * its header. Both loaders chain named steps so that the first failure ends the row, work out
 * alignment and default value from the type, add the field under its ID and finally note it in the
 * save map and key tables. The text loader holds its columns in colValores_, which ValorItem can
 * read only during that load. The form ID must be set before text rows are loaded or names looked
 * up, because it is the first half of the key.
 */
#include "cCampos.h"

#include <QStringList>
#include <cmath>

#include "Ask.h"
#include "SesionApp.h"
#include "StepRunner.h"
#include "TsrRutinas.h"
#include "VbConvert.h"
#include "VbError.h"

namespace telvar::appdef {

namespace {

// Splits the columns of a text row and of its header alike, so a value cannot contain this
// character.
const QString kSep = QString(QChar(0x00AC));

// For the columns a field cannot do without, its ID and name: a null raises an error, which fails
// the step, instead of becoming an empty text.
QString Texto(const Variant& v) {
    if (v.isNull()) throw VbError(94, QStringLiteral("Invalid use of Null"));
    return v.toText();
}

void Overflow() { throw VbError(6, QStringLiteral("Overflow")); }

// The duplicate-key report of the field loaders; other errors go on to the trap.
void AgregarReportando(cCampos& campos, const cCampoPtr& c) {
    try {
        campos.Add(c, c->ID());
    } catch (const VbError& e) {
        // Only a repeated key becomes a message. The function then returns normally, so the
        // calling step does not fail and the loader goes on to Registrar with this field, while
        // the collection keeps the one that came first.
        if (e.number() != 457) throw;
        Ask::msgBox(QStringLiteral("El Campo << ") + c->ID() + QStringLiteral(" >> Esta repetido"));
    }
}

}  // namespace

// Without a code, or with 9, the result depends on TipoEnum, so the caller must have set it
// before. A number then goes right, a date or logical value to the centre, and the rest left.
void AplicarAlineacion(cCampo& c, std::optional<int> codigo) {
    auto fijar = [&](int grid, int alin) {
        c.AlineacionGrid = std::int16_t(grid);
        c.Alineacion = std::int16_t(alin);
    };
    if (!codigo || *codigo == 9) {
        switch (c.TipoEnum) {
        case Numero: fijar(flexAlignRightCenter, Der); break;
        case Fecha: case Logico: fijar(flexAlignCenterCenter, Cen); break;
        default: fijar(flexAlignLeftCenter, Izq);
        }
        return;
    }
    // Codes 1 and 2 are translated, but 3 to 8 go to the grid unchanged and only Alineacion is
    // reduced to centre or right. Code 5 thus gives grid 5 with Cen, and code 1 gives
    // flexAlignRightCenter with Der. Other codes, such as 0 or 12, fall to the left.
    const int k = *codigo;
    if (k == 1) fijar(flexAlignRightCenter, Der);
    else if (k == 2) fijar(flexAlignCenterCenter, Cen);
    else if (k >= 3 && k <= 5) fijar(k, Cen);
    else if (k >= 6 && k <= 8) fijar(k, Der);
    else fijar(flexAlignLeftCenter, Izq);
}

// Reads the type name, so setTipo must have run first. VariableVP remembers which session value
// supplied the default, since ValorPred itself is overwritten with the resolved text.
void CompletarValorPred(cCampo& c) {
    const SesionApp& s = Sesion();
    // The whole part of the date is the day; floor drops the time of day.
    const QString fecha = VbConvert::dateToString(std::floor(s.FechaProg));
    if (c.ValorPred.isEmpty()) {
        const QString t = c.Tipo().toUpper();
        if (t == u"NUMERO") c.ValorPred = QStringLiteral("0");
        else if (t == u"FECHA") {
            c.ValorPred = fecha;
            c.VariableVP = QStringLiteral("@FECHASESION");
        } else if (t == u"LOGICO") c.ValorPred = QStringLiteral("False");
        // Types not named above keep an empty default.
        return;
    }
    if (!c.ValorPred.startsWith(u'@')) return;
    // Names are matched in any case. Both date names resolve to the same day and are recorded as
    // @FECHASESION; an unknown "@" name stays in ValorPred as it was written.
    const QString v = c.ValorPred.toUpper();
    if (v == u"@MES") {
        c.ValorPred = s.MesAbierto;
        c.VariableVP = QStringLiteral("@MES");
    } else if (v == u"@PUESTO") {
        c.ValorPred = QString::number(s.Puesto);
        c.VariableVP = QStringLiteral("@PUESTO");
    } else if (v == u"@FECHAPROG" || v == u"@FECHASESION") {
        c.ValorPred = fecha;
        c.VariableVP = QStringLiteral("@FECHASESION");
    }
}

// The save map lives in memory: its columns are declared first and it is then opened without a
// connection. The text sizes given here are the limits that Registrar checks, so the two places
// must change together.
cCampos::cCampos() : tbls_(std::make_shared<TablasPrmt>()) {
    rsg_ = ado::Recordset::create();
    auto f = rsg_->Fields();
    f.Append(QStringLiteral("IndexC"), ado::adInteger);
    f.Append(QStringLiteral("Tabla"), ado::adVarChar, 30);
    f.Append(QStringLiteral("NomCampo"), ado::adVarChar, 30);
    f.Append(QStringLiteral("Campo"), ado::adVarChar, 30);
    f.Append(QStringLiteral("Tipo"), ado::adVarChar, 30);
    f.Append(QStringLiteral("Origen"), ado::adVarChar, 20);
    f.Append(QStringLiteral("Separador"), ado::adVarChar, 1);
    rsg_->Open(QString(), nullptr, ado::adOpenStatic, ado::adLockOptimistic);
}

cCampoPtr cCampos::Item(const CollectionIndex& vntIndexKey) const {
    // An absent name is common (every lookup of a sheet column, a grid's column): no exception for it.
    if (const QString* clave = std::get_if<QString>(&vntIndexKey); clave && !campos_.exists(*clave)) return nullptr;
    try {
        // Reached with a position or with a key known to exist. A position out of range raises an
        // error here, which the caller sees as nullptr.
        return campos_.item(vntIndexKey);
    } catch (const VbError&) {
        return nullptr;
    }
}

// Takes the field out of the collection only. Its row in the save map and its entry in the key
// tables stay.
void cCampos::Renove(const CollectionIndex& ID) {
    try {
        campos_.remove(ID);
    } catch (const VbError&) {
    }
}

// Looks the name up as form ID, dash, name: "Precio" in form "F1" is sought as "F1-Precio".
// AddCampoRes builds its IDs this way, while AddCampo takes them ready made from LlaveComb, so
// those must follow the same pattern to be found. Cmp is left untouched when the field is absent.
bool cCampos::ExisteCmp(const QString& Nombre, cCampoPtr* Cmp) const {
    const auto c = Item(idForm_ + u'-' + Nombre);
    if (!c) return false;
    if (Cmp) *Cmp = c;
    return true;
}

Variant cCampos::ValorItem(const QString& Key, const Variant& ValorDef) const {
    if (!colValores_) return ValorDef;
    const auto it = colValores_->constFind(Key.trimmed().toUpper());
    // A column that is present but empty counts as missing, so the caller's default applies to
    // both cases.
    if (it == colValores_->cend() || it->isEmpty()) return ValorDef;
    return Variant(*it);
}

void cCampos::Registrar(const cCampo& c) {
    // A field without a target table or column gets no row in the save map, though it can still be
    // entered as a key below.
    if (!c.TablaAct.isEmpty() && !c.CampoAct.isEmpty()) {
        auto corto = [](const QString& v, int max) {
            // The length is checked while the arguments are being built, before AddNew runs, so a
            // text that is too long leaves no partial row behind and is not cut.
            if (v.size() > max) throw VbError(-2147217887, QStringLiteral("El valor '%1' no cabe en el mapa de guardado").arg(v));
            return Variant(v);
        };
        rsg_->AddNew({QStringLiteral("IndexC"), QStringLiteral("Tabla"), QStringLiteral("NomCampo"),
                      QStringLiteral("Campo"), QStringLiteral("Tipo"), QStringLiteral("Origen")},
                     {Variant(int(c.Index)), corto(c.TablaAct, 30), corto(c.Nombre, 30), corto(c.CampoAct, 30),
                      corto(c.Tipo(), 30), corto(c.Origen, 20)});
    }
    // A key numbered new on each record is the section's key as much as one typed or kept: the
    // section's own inserts (a sheet's lines among them) are made through it.
    if (const QString o = c.Origen.toUpper(); o == u"LLAVE" || o == u"NUEVOIT") tbls_->Add(c.TablaAct, c.Nombre, c.SepTD);
}

// The order of the steps matters: the type must be known before alignment and default are worked
// out, and the field joins the collection only once its columns have been read. A failed step
// gives nullptr.
cCampoPtr cCampos::AddCampo(ado::Recordset& RsCmp) {
    // This loader traps its errors whatever the debug flag says.
    StepRunner run(false);
    auto c = std::make_shared<cCampo>();
    cCampoPtr resultado;
    auto col = [&](const char* nombre) { return RsCmp[QString::fromLatin1(nombre)].Value(); };
    // The substitute replaces only a null. An empty text in the table stays empty, unlike in
    // AddCampoRes, where it also takes the default.
    auto texto = [&](const char* nombre, const QString& siNulo = QString()) {
        const Variant v = col(nombre);
        return v.isNull() ? siNulo : v.toText();
    };
    auto entero = [&](const char* nombre) {
        const Variant v = col(nombre);
        return v.isNull() ? std::int16_t(0) : v.cInt();
    };
    auto byte = [&](const char* nombre) {
        const Variant v = col(nombre);
        return v.isNull() ? std::uint8_t(0) : v.cByte();
    };
    bool sigue = run.step(QStringLiteral("ID"), [&] { c->setID(Texto(col("LlaveComb"))); }) &&
                 run.step(QStringLiteral("Contador"), [&] {
                     // The counter is a byte, so 255 rows fit and the next one fails instead of
                     // wrapping to 0. It moves before the other columns are read, so a row that
                     // fails later has still used up its number.
                     if (contadorBD_ == 255) Overflow();
                     ++contadorBD_;
                 }) &&
                 run.step(QStringLiteral("IndexC"), [&] {
                     const Variant v = col("IndexC");
                     // A row without its own index takes its place counted from 0: on the first
                     // row the counter is already 1, which gives index 0.
                     c->Index = v.isNull() ? std::int16_t(contadorBD_ - 1) : v.cInt();
                 }) &&
                 run.step(QStringLiteral("NomCampo"), [&] { c->Nombre = Texto(col("NomCampo")); }) &&
                 run.step(QStringLiteral("Titulo"), [&] { c->Titulo = texto("Titulo", c->Nombre); }) &&
                 run.step(QStringLiteral("Formato"), [&] { c->Formato = texto("Formato"); }) &&
                 run.step(QStringLiteral("Ancho"), [&] { c->AnchoCampo = entero("Ancho"); }) &&
                 run.step(QStringLiteral("AnchoTitulo"), [&] { c->AnchoTitulo = entero("AnchoTitulo"); }) &&
                 run.step(QStringLiteral("B_AnchoDescrip"), [&] { c->AnchoDesc = entero("B_AnchoDescrip"); }) &&
                 run.step(QStringLiteral("LongitudMin"), [&] { c->LargoMin = entero("LongitudMin"); }) &&
                 run.step(QStringLiteral("Alto"), [&] {
                     const Variant v = col("Alto");
                     c->Alto = v.isNull() ? 0 : v.cLng();
                 }) &&
                 run.step(QStringLiteral("AccionENTER"), [&] { c->AccionENTER = texto("AccionENTER", QStringLiteral("TABSIG")); }) &&
                 run.step(QStringLiteral("Estilo"), [&] { c->Estilo = texto("Estilo", QStringLiteral("NORMAL")); }) &&
                 run.step(QStringLiteral("FormaGenerar"), [&] { c->FormaGenerar = texto("FormaGenerar"); }) &&
                 run.step(QStringLiteral("Formula"), [&] { c->Formula = texto("Formula"); }) &&
                 run.step(QStringLiteral("FormOrigen"), [&] { c->FormOrigen = texto("FormOrigen"); }) &&
                 run.step(QStringLiteral("Tabla"), [&] { c->TablaAct = texto("Tabla"); }) &&
                 run.step(QStringLiteral("Campo"), [&] { c->CampoAct = texto("Campo"); }) &&
                 run.step(QStringLiteral("Origen"), [&] { c->Origen = texto("Origen", QStringLiteral("Index")); }) &&
                 run.step(QStringLiteral("Tipo"), [&] {
                     QString t = texto("Tipo", QStringLiteral("TEXTOSL")).toUpper();
                     // TEXTO is stored as TEXTOSL. Both names carry the same quote, so SepTD does
                     // not depend on this change.
                     if (t == u"TEXTO") t = QStringLiteral("TEXTOSL");
                     c->setTipo(t);
                     c->TipoEnum = TsrRutinas::MyTipo(t);
                 }) &&
                 run.step(QStringLiteral("B_TipoOrigen"), [&] { c->TipoOri = texto("B_TipoOrigen", QStringLiteral("SQL")); }) &&
                 run.step(QStringLiteral("B_SQL"), [&] {
                     c->SqlEL = texto("B_SQL");
                     c->SqlGL = c->SqlEL;
                 }) &&
                 run.step(QStringLiteral("B_IdCampoDep"), [&] { c->SqlColDep = byte("B_IdCampoDep"); }) &&
                 run.step(QStringLiteral("B_IdCampoDev"), [&] { c->SqlColRet = byte("B_IdCampoDev"); }) &&
                 run.step(QStringLiteral("B_AnchoColumnas"), [&] { c->AnchoCols = texto("B_AnchoColumnas"); }) &&
                 run.step(QStringLiteral("B_Cantcampos"), [&] { c->CantCampos = byte("B_Cantcampos"); }) &&
                 run.step(QStringLiteral("B_ForzarLista"), [&] {
                     const Variant v = col("B_ForzarLista");
                     c->Forzarlista = v.isNull() ? false : v.cBool();
                 }) &&
                 run.step(QStringLiteral("Alineacion"), [&] {
                     const Variant v = col("Alineacion");
                     // A null code asks for alignment by type, which works because TipoEnum was
                     // filled in the type step above.
                     AplicarAlineacion(*c, v.isNull() ? std::nullopt : std::optional<int>(v.cInt()));
                 }) &&
                 run.step(QStringLiteral("ValorPredeterminado"), [&] { c->ValorPred = texto("ValorPredeterminado"); }) &&
                 run.step(QStringLiteral("Completar"), [&] { CompletarValorPred(*c); }) &&
                 run.step(QStringLiteral("Agregar"), [&] { AgregarReportando(*this, c); });
    if (!sigue) return resultado;
    resultado = c;
    // The result is already set, so a field that cannot be registered is still returned and stays
    // in the collection.
    run.step(QStringLiteral("Registrar"), [&] { Registrar(*c); });
    return resultado;
}

cCampoPtr cCampos::AddCampoRes(const QString& StrCmp, const QString& StrCfg) {
    if (StrCmp.isEmpty()) return nullptr;
    StepRunner run(Sesion().ModoDepuracion);
    colValores_.emplace();
    // Empties the column table on every way out, early returns and exceptions included, so that
    // ValorItem does not answer with values of an earlier row.
    struct Soltar {
        std::optional<QHash<QString, QString>>& v;
        ~Soltar() { v.reset(); }
    } soltar{colValores_};

    // Values and names pair up by position. With the header "NOMCAMPO", "TITULO" and the row
    // "Precio", "Price", TITULO yields "Price".
    const QStringList valores = StrCmp.split(kSep);
    const QStringList nombres = StrCfg.split(kSep);
    auto c = std::make_shared<cCampo>();
    cCampoPtr resultado;

    for (int i = 0; i < valores.size(); ++i) {
        const bool ok = run.step(QStringLiteral("Valor"), [&] {
            // A row longer than its header fails here. A shorter one is accepted, and its missing
            // columns take their defaults.
            if (i >= nombres.size()) throw VbError(9, QStringLiteral("Subscript out of range"));
            const QString nombre = nombres[i].trimmed().toUpper();
            if (colValores_->contains(nombre)) {
                // A header that names a column twice keeps the first value.
                Ask::msgBox(QStringLiteral("El Campo << ") + c->ID() + QStringLiteral(" >> Esta repetido"));
                return;
            }
            colValores_->insert(nombre, valores[i].trimmed());
        });
        if (!ok) return nullptr;
    }

    auto txt = [&](const char* k, const QString& def = QString()) { return ValorItem(QString::fromLatin1(k), def).toText(); };
    // The number readers below test for content first, so an empty column becomes 0 without going
    // through a conversion.
    auto hay = [&](const char* k) { return !ValorItem(QString::fromLatin1(k)).isEmpty(); };
    auto i16 = [&](const char* k) { return hay(k) ? ValorItem(QString::fromLatin1(k)).cInt() : std::int16_t(0); };
    auto u8 = [&](const char* k) { return hay(k) ? ValorItem(QString::fromLatin1(k)).cByte() : std::uint8_t(0); };

    const bool sigue =
        run.step(QStringLiteral("ID"), [&] { c->setID(idForm_ + u'-' + txt("NOMCAMPO")); }) &&
        run.step(QStringLiteral("IndexCmp"), [&] { c->setIndexCmp(contadorRes_); }) &&
        run.step(QStringLiteral("INDEXC"), [&] {
            c->Index = hay("INDEXC") ? ValorItem(QStringLiteral("INDEXC")).cInt() : std::int16_t(int(contadorRes_) - 1);
        }) &&
        run.step(QStringLiteral("NOMCAMPO"), [&] { c->Nombre = txt("NOMCAMPO"); }) &&
        run.step(QStringLiteral("TITULO"), [&] { c->Titulo = txt("TITULO", c->Nombre); }) &&
        run.step(QStringLiteral("MENSAJEBE"), [&] { c->MensajeBE = txt("MENSAJEBE"); }) &&
        run.step(QStringLiteral("POSICION"), [&] { c->setPosicion(txt("POSICION")); }) &&
        run.step(QStringLiteral("ANCHOTIT"), [&] { c->AnchoTitulo = i16("ANCHOTIT"); }) &&
        run.step(QStringLiteral("ANCHOCMP"), [&] { c->AnchoCampo = i16("ANCHOCMP"); }) &&
        run.step(QStringLiteral("ANCHODES"), [&] { c->AnchoDesc = i16("ANCHODES"); }) &&
        run.step(QStringLiteral("ALTO"), [&] { c->Alto = hay("ALTO") ? ValorItem(QStringLiteral("ALTO")).cLng() : 0; }) &&
        run.step(QStringLiteral("ALIN"), [&] {
            const QString alin = txt("ALIN");
            // Alignment by type needs TipoEnum, but the type step comes later, so the TIPO column
            // is read ahead. An empty ALIN with type NUMERO thus aligns right. The member is then
            // put back to TextoSL until the TipoEnum step near the end gives it its lasting value.
            const cTipoD tipo = TsrRutinas::MyTipo(txt("TIPO", QStringLiteral("TEXTO")));
            c->TipoEnum = tipo;
            if (alin.isEmpty()) AplicarAlineacion(*c, std::nullopt);
            else AplicarAlineacion(*c, int(VbConvert::val(alin)));
            c->TipoEnum = TextoSL;
        }) &&
        run.step(QStringLiteral("ESTILO"), [&] { c->Estilo = txt("ESTILO"); }) &&
        run.step(QStringLiteral("TIPO"), [&] { c->setTipo(txt("TIPO", QStringLiteral("TEXTO"))); }) &&
        run.step(QStringLiteral("FORMATO"), [&] { c->Formato = txt("FORMATO"); }) &&
        run.step(QStringLiteral("VALORPRED"), [&] {
            c->ValorPred = txt("VALORPRED");
            // Depends on the TIPO step before it: an empty VALORPRED becomes "0" for NUMERO only
            // because the type is already set.
            CompletarValorPred(*c);
        }) &&
        run.step(QStringLiteral("LARGOMIN"), [&] { c->LargoMin = i16("LARGOMIN"); }) &&
        run.step(QStringLiteral("FORMULA"), [&] { c->Formula = txt("FORMULA"); }) &&
        run.step(QStringLiteral("TABLA"), [&] { c->TablaAct = txt("TABLA"); }) &&
        run.step(QStringLiteral("CAMPO"), [&] { c->CampoAct = txt("CAMPO"); }) &&
        run.step(QStringLiteral("ORIGEN"), [&] { c->Origen = txt("ORIGEN"); }) &&
        run.step(QStringLiteral("FORMORIGEN"), [&] { c->FormOrigen = txt("FORMORIGEN"); }) &&
        run.step(QStringLiteral("FORMAGENERAR"), [&] { c->FormaGenerar = txt("FORMAGENERAR"); }) &&
        run.step(QStringLiteral("B_TIPOORIGEN"), [&] { c->TipoOri = txt("B_TIPOORIGEN"); }) &&
        run.step(QStringLiteral("B_SQL"), [&] { c->SqlEL = txt("B_SQL"); }) &&
        run.step(QStringLiteral("B_IDCAMPODEP"), [&] { c->SqlColDep = u8("B_IDCAMPODEP"); }) &&
        run.step(QStringLiteral("B_IDCAMPODEV"), [&] { c->SqlColRet = u8("B_IDCAMPODEV"); }) &&
        run.step(QStringLiteral("B_ANCHOCOLUMNAS"), [&] { c->AnchoCols = txt("B_ANCHOCOLUMNAS", QStringLiteral("0")); }) &&
        run.step(QStringLiteral("B_CANTCAMPOS"), [&] {
            // Halves round to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. The range is
            // checked after rounding and before the cast, which could not hold a larger number.
            const double n = std::nearbyint(VbConvert::val(txt("B_CANTCAMPOS")));
            if (n < 0 || n > 255) Overflow();
            c->CantCampos = std::uint8_t(n);
        }) &&
        run.step(QStringLiteral("B_FORZARLISTA"), [&] {
            c->Forzarlista = hay("B_FORZARLISTA") ? ValorItem(QStringLiteral("B_FORZARLISTA")).cBool() : false;
        }) &&
        run.step(QStringLiteral("ACCIONENTER"), [&] { c->AccionENTER = txt("ACCIONENTER", QStringLiteral("TABSIG")); }) &&
        run.step(QStringLiteral("Contador"), [&] {
            // Moves only after the columns have been read, so a row that failed earlier leaves its
            // number to the next one. As in AddCampo, the limit is 255 rows.
            if (contadorRes_ == 255) Overflow();
            ++contadorRes_;
        }) &&
        run.step(QStringLiteral("TipoEnum"), [&] { c->TipoEnum = TsrRutinas::MyTipo(c->Tipo()); }) &&
        run.step(QStringLiteral("Agregar"), [&] { AgregarReportando(*this, c); });
    // The columns are no longer needed: Registrar works from the finished field alone.
    colValores_.reset();
    if (!sigue) return nullptr;
    resultado = c;
    // As in AddCampo, registering comes after the field has joined the collection, with the result
    // already set.
    run.step(QStringLiteral("Registrar"), [&] { Registrar(*c); });
    return resultado;
}

}  // namespace telvar::appdef
