// What the generator draws: wrapped cell text, column titles and rules, the record of a
// section, subtotal bands, label sheets, resolution lines and signature blocks.
#include <QDateTime>
#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <span>

#include "Ask.h"
#include "BD_ADO.h"
#include "Canvas.h"
#include "Currency.h"
#include "Decimal.h"
#include "Fields.h"
#include "GeneralPRG.h"
#include "Secciones.h"
#include "SesionPrg.h"
#include "StepRunner.h"
#include "TsrADO.h"
#include "TsrAdoBL.h"
#include "TsrFuente.h"
#include "TsrImpresora.h"
#include "TsrSistemaArchivos.h"
#include "VbConvert.h"
#include "VbError.h"
#include "VbFormat.h"
#include "VbStrings.h"
#include "clsCDImage.h"
#include "cDocumento.h"
#include "mTelvarReport.h"

namespace telvar::reports {

using reportctl::Canvas;

namespace {

// Versions are compared as text, character by character: "3.5" and "3.51" count as new, "3.0" does
// not. New definitions find columns by name, older ones by IndexC.
bool Nueva(const QString& version) { return version.compare(QStringLiteral("3.5")) >= 0; }

// A guarded step of the record printer: skipped when it fails, outside debug mode. By
// reference, so that a step's captures are not copied to the heap for every cell.
template <class F>
void Guardado(F&& cuerpo) {
    StepRunner::skipOnError(Sesion().modoDepuracion, std::ref(cuerpo));
}

// What is known of a font at a size: measuring is the costly part of a report, so each
// character is measured once.
struct AnchosFuente {
    double margen = -1;  // wider than any one character
    std::array<double, 256> latinos;  // -1 until measured
    QHash<char16_t, double> otros;
    // The mark is -1 and not 0, because a character may really measure 0 and would then be
    // measured again each time.
    AnchosFuente() { latinos.fill(-1); }
};

// Finds the widths kept for the canvas's current font, size and style. The canvas itself is not
// part of the key, so widths measured on one serve any other with the same font, which requires
// both to measure in the same unit.
AnchosFuente& AnchosDe(const Canvas& m) {
    static QHash<QString, std::shared_ptr<AnchosFuente>> cache;
    static AnchosFuente* ultima = nullptr;
    static QString nombre;
    static double tam = -1;
    static bool negrita = false, cursiva = false;
    // Most calls come in a row for one font, so the last entry is compared field by field before a
    // key is built.
    if (ultima && m.FontSize == tam && m.FontBold == negrita && m.FontItalic == cursiva && m.FontName == nombre)
        return *ultima;
    const QString clave = m.FontName + QLatin1Char('|') + QString::number(m.FontSize) + QLatin1Char('|') +
                          QLatin1Char(m.FontBold ? 'B' : '-') + QLatin1Char(m.FontItalic ? 'I' : '-');
    // Entries are held by pointer so that ultima and the references handed out stay good when the
    // table grows and moves its contents.
    auto& a = cache[clave];
    if (!a) a = std::make_shared<AnchosFuente>();
    ultima = a.get();
    nombre = m.FontName;
    tam = m.FontSize;
    negrita = m.FontBold;
    cursiva = m.FontItalic;
    return *ultima;
}

// Wider than any one character of a font, so that a text narrower than a cell less this
// needs no cutting.
double MargenCaracter(const Canvas& m) {
    AnchosFuente& a = AnchosDe(m);
    // Half as much again as the wider of "W" and "@", measured on first use and then kept with the
    // font.
    if (a.margen < 0) a.margen = std::max(m.TextWidth(QStringLiteral("W")), m.TextWidth(QStringLiteral("@"))) * 1.5;
    return a.margen;
}

// The sum of a text's characters' widths, each measured once per font and size.
double SumaCaracteres(const Canvas& m, const QString& t) {
    AnchosFuente& a = AnchosDe(m);
    double w = 0;
    for (QChar c : t) {
        const char16_t u = c.unicode();
        // The first 256 codes sit in a plain array, which spares a table lookup for ordinary text.
        // Other characters go to the hash.
        if (u < 256) {
            double& l = a.latinos[u];
            if (l < 0) l = m.TextWidth(QString(c));
            w += l;
            continue;
        }
        auto it = a.otros.constFind(u);
        if (it == a.otros.constEnd()) it = a.otros.insert(u, m.TextWidth(QString(c)));
        w += *it;
    }
    return w;
}

// The width of a text on the measuring canvas: the measuring font has no kerning, so a
// text is as wide as its characters together.
double AnchoDe(const Canvas& m, const QString& t) { return SumaCaracteres(m, t); }

}  // namespace

Canvas& TsrImpresora::LienzoMedida(Canvas* obj, QString& Font, std::int16_t Size) {
    // The default is written back to the caller's variable, so the drawing that follows uses the
    // same font as the measuring.
    if (Font.size() < 2) Font = QStringLiteral("F1");
    // Text is measured as the printer will print it.
    Canvas& m = Salida ? *Salida : *obj;
    // The last font looked up is kept, as neighbouring cells often share one. A lookup that found
    // nothing is tried again, and the canvas then keeps the face it had.
    if (Font != fuente_.first || !fuente_.second) fuente_ = {Font, Reporte_->Fuentes()->Item(Font)};
    const auto& f = fuente_.second;
    if (f) {
        // Compared first: a name copied in is two atomic counts for every cell.
        if (m.FontName != f->Nombre) m.FontName = f->Nombre;
        m.FontBold = f->FontBold;
        m.FontItalic = f->FontItalic;
    }
    if (Size > 0) m.FontSize = Size;
    // The canvas is left with this font and size. A caller that needs the earlier ones must save
    // them first, as the ANULADO stamp does.
    return m;
}

void TsrImpresora::ImprimirTextoAjustado(float X, float Y, QString& Texto, Canvas* obj, int Alin, float Ancho,
                                         std::uint8_t MaxLineas, int Recortar, std::uint8_t, QString& Font,
                                         std::int16_t Size) {
    // The caller's text is trimmed in place, and the single-paragraph case below relies on it.
    Texto = Texto.trimmed();
    Canvas& m = LienzoMedida(obj, Font, Size);
    const float tam = Size > 0 ? Size : static_cast<float>(obj->FontSize);
    // The pair is tried before its single characters, so a carriage return with a line feed counts
    // as one break and not as an empty paragraph between two.
    static const QRegularExpression saltos(QStringLiteral("\r\n|\n|\r"));
    const bool variasLineas = std::any_of(Texto.cbegin(), Texto.cend(), [](QChar c) { return c == u'\n' || c == u'\r'; });
    const QStringList partes = variasLineas ? Texto.split(saltos) : QStringList();
    // The usual cell is one paragraph: it goes without a list of its own.
    const std::span<const QString> parrafos =
        variasLineas ? std::span<const QString>(partes.constData(), partes.size()) : std::span<const QString>(&Texto, 1);
    // MaxLineas 0 still prints one line. The limit covers all paragraphs together, not each of
    // them.
    const int limite = std::max<int>(1, MaxLineas);
    // 113.4 is twice the 56.7 kept free at either side by the alignment below: a cell 2000 wide
    // leaves 1886.6 for text.
    const double ancho = Ancho - 113.4;
    float y = Y;
    float x = X;
    int lineas = 0;
    for (const QString& para : parrafos) {
        int i = 0;
        bool fin = false;
        // The body runs at least once, so an empty paragraph still takes up a line.
        do {
            QString pieza;
            double medida = -1;
            if (Ancho > 0) {
                // One line with Recortar 0 is printed whole, even when it is wider than its box.
                if (MaxLineas == 1 && Recortar == 0) {
                    pieza = para.mid(i);
                    i = int(para.size());
                } else {
                    // A paragraph that fits whole needs no cutting (it is narrower than the
                    // width less any character's); else it is cut between words, so that a
                    // name too long for its box wraps there, or ends at a word on the last line.
                    // The one paragraph of a cell is already trimmed as a whole.
                    const QString resto = i == 0 && !variasLineas ? para : para.mid(i).trimmed();
                    const double wResto = AnchoDe(m, resto);
                    if (wResto < ancho - MargenCaracter(m)) {
                        pieza = resto;
                        medida = wResto;
                        i = int(para.size());
                    } else {
                        double suma = 0;
                        // Characters are added until the next one would reach the usable width.
                        // Each pass takes at least one character, so the loop ends even in a box
                        // narrower than a letter.
                        while (i < para.size()) {
                            const QChar c = para[i++];
                            // Spaces at the start of a piece are dropped, so a line wrapped at a
                            // space does not begin with it.
                            if (pieza.isEmpty() && c == u' ') continue;
                            pieza += c;
                            suma += AnchoDe(m, QString(c));
                            if (i < para.size() && suma >= ancho - AnchoDe(m, QString(para[i]))) break;
                        }
                        // A word cut in two goes whole to the next line, unless it is the line's only one.
                        if (i < para.size() && para[i] != u' ') {
                            const qsizetype blanco = pieza.lastIndexOf(u' ');
                            if (blanco > 0) {
                                // Steps back to the start of the cut word. With "Juan Per" taken,
                                // the space is at 4 and the length 8, so i goes back 3 places to
                                // the "P" and the piece becomes "Juan".
                                i -= int(pieza.size() - blanco - 1);
                                pieza.truncate(blanco);
                            }
                        }
                    }
                }
                // With a single line allowed, what is left of the paragraph is dropped.
                if (MaxLineas == 1) fin = true;
                const double w = medida >= 0 ? medida : AnchoDe(m, pieza.trimmed());
                // Left, right and centre. For X 1000, Ancho 2000 and a text 500 wide, x becomes
                // 1056.7, 2443.3 or 1750. Another value keeps the x of the line before.
                switch (Alin) {
                case 0: x = static_cast<float>(X + 56.7); break;
                case 1: x = static_cast<float>(X + Ancho - w - 56.7); break;
                case 2: x = static_cast<float>(X + (Ancho - w) / 2); break;
                default: break;
                }
            } else {
                // Without a width there is nothing to wrap or align against: the paragraph goes
                // whole at X. Callers that have worked out x themselves pass 0 for this.
                pieza = para;
                x = X;
                i = int(para.size());
            }
            Documento->setCurrentY(y);
            // A piece that was measured whole is already trimmed.
            Variant d(medida >= 0 ? pieza : pieza.trimmed());
            Documento->ImprimirTexto(d, x, y, Font, tam);
            // Leaves before the step back below, so the document's cursor stays where the last
            // printed line put it. Callers read it from there to learn how far down the text
            // reached.
            if (++lineas >= limite) return;
            // The next line starts 28.35, half of the 56.7 side inset, above the cursor, which
            // draws wrapped lines closer together.
            y = static_cast<float>(Documento->CurrentY() - 28.35);
        } while (i < para.size() && !fin);
    }
}

void TsrImpresora::TrazarLinea(float Ancho, Canvas*, std::uint8_t NS, std::uint8_t Grosor, std::uint8_t Estilo,
                               std::uint8_t Modo, bool SubTotales) {
    const auto& sec = Seccion(NS);
    if (!sec) throw VbError(91, QStringLiteral("Object variable or With block variable not set"));
    // Modes 0 and 1, the rules around titles and subtotal bands, are drawn for borders 1 to 5.
    // Mode 2, the rule after each table row, is drawn only for borders 1 and 2.
    const bool dibujar = Modo <= 1 ? (sec->Bordes >= 1 && sec->Bordes <= 5) : (sec->Bordes == 1 || sec->Bordes == 2);
    // Leaving here changes neither yAct nor yInf, so a section without rules takes no extra space.
    if (!dibujar) return;
    StepRunner run(Sesion().modoDepuracion);
    run.setMessagePrefix(QStringLiteral("Ocueerio el error "));
    run.setTitle(QStringLiteral("Error inesperado"));
    double izq = Reporte_->MargenIzq, der = Reporte_->MargenIzq + Ancho;
    if (!run.step(QStringLiteral("extension"), [&] {
            if (!SubTotales) return;
            // Starts beyond any position on a page so that the first line's PosX becomes the
            // minimum. Lines at 5000 and 7000, 1500 and 2000 wide, give a rule from 5000 to 9000.
            izq = 100000000;
            der = 0;
            const auto& st = *sec->SubTotales();
            // With a fixed StPosX the lines hang from it, so the rule starts there and runs as far
            // as the widest line.
            if (sec->StPosX > 0) {
                izq = sec->StPosX;
                double mayor = 0;
                for (int i = 1; i <= st.Count(); ++i)
                    if (st.Item(i)->PosX >= 0) mayor = std::max<double>(mayor, st.Item(i)->Ancho);
                der = sec->StPosX + mayor;
            } else {
                for (int i = 1; i <= st.Count(); ++i) {
                    izq = std::min<double>(izq, st.Item(i)->PosX);
                    der = std::max<double>(der, st.Item(i)->PosX + st.Item(i)->Ancho);
                }
            }
            if (izq <= 0) izq = Reporte_->MargenIzq;
        }))
        return;
    if (!run.step(QStringLiteral("linea"), [&] {
            Documento->ImprimirLinea(static_cast<float>(izq), yAct, static_cast<float>(der), yAct, Grosor, Estilo, 0, 1,
                                     0, nullptr, false);
        }))
        return;
    // Keeps the height of this rule as the lower end for the column rules: TrazarColumnas draws
    // from ySup to yInf. The small advance afterwards keeps the next text off the rule.
    yInf = static_cast<std::int32_t>(std::lround(yAct));
    yAct += 28.35f;
}

void TsrImpresora::TrazarColumnas(Canvas* obj, std::uint8_t NS) {
    // No height has been covered since ySup was last set, so there are no column rules to draw.
    if (yInf < ySup) return;
    auto sec = Seccion(NS);
    if (!sec) throw VbError(91, QStringLiteral("Object variable or With block variable not set"));
    float x = Reporte_->MargenIzq;
    // x is captured by reference, so each call draws at the column edge reached by then.
    const auto linea = [&] { Documento->ImprimirLinea(x, ySup, x, yInf, 1, 0, 0, 1, 0, nullptr, false); };
    // The left outer edge is drawn only when the canvas is not a printer. The right edge of each
    // column is drawn on both.
    if (!obj->isPrinter()) linea();
    const auto& campos = *sec->Campos();
    for (int i = 1; i <= campos.Count(); ++i) {
        x += campos.Item(i)->Ancho;
        linea();
    }
    // The next stretch of column rules starts where the document's cursor is now.
    ySup = static_cast<std::int32_t>(std::lround(Documento->CurrentY()));
}

void TsrImpresora::ImprimirTitulosSeccion(const ado::RecordsetPtr& rs, Canvas* obj, std::uint8_t NS) {
    auto sec = Seccion(NS);
    if (!sec) throw VbError(91, QStringLiteral("Object variable or With block variable not set"));
    // The titles' own column rules start here, at the top of the heading.
    ySup = static_cast<std::int32_t>(std::lround(yAct));
    // Encabezado 0 prints the titles at each call and 1 only on the first page. With other values
    // only the rule below is left to draw.
    if (sec->Encabezado == 0 || (sec->Encabezado == 1 && NumPagina == 1)) {
        Guardado([&] { TrazarLinea(sec->Ancho, obj, NS, 1, 0, 0, false); });
        double x = std::nearbyint(Reporte_->MargenIzq);
        const auto& campos = *sec->Campos();
        for (int i = 1; i <= campos.Count(); ++i) {
            auto c = campos.Item(i);
            // The next edge is worked out before the guarded step, so a title that fails does not
            // shift the ones after it.
            const double siguiente = std::nearbyint(x + c->Ancho);
            Guardado([&] {
                QString titulo = c->Titulo.trimmed();
                // "@Campo" prints the value that column has in the current record. If the column
                // or the record is not there, the title stays as written, with its "@".
                if (titulo.startsWith(u'@')) {
                    const int pos = rs ? scripts::BD_ADO::PosicionCampo(*rs, titulo.mid(1)) : -1;
                    if (pos >= 0 && !rs->isEOF() && !rs->isBOF()) {
                        const Variant v = rs->Fields()[pos].Value();
                        titulo = v.isNull() ? QString() : v.cStr().trimmed();
                    }
                } else if (titulo.startsWith(u'&')) {
                    if (Nueva(Reporte_->Version)) titulo = c->Nombre.trimmed();
                    else if (rs && c->IndexC >= 0 && c->IndexC < rs->Fields().Count()) titulo = rs->Fields()[c->IndexC].Name();
                }
                const double w = obj->TextWidth(titulo);
                // A title at least as wide as its column is not printed. One 600 wide in a column
                // of 2000 starting at 1000 is put at 1700, and goes with width 0 because it is
                // already centred.
                if (w < c->Ancho) {
                    xAct = static_cast<float>(x + (c->Ancho - w) / 2);
                    QString f = c->Font;
                    ImprimirTextoAjustado(xAct, yAct, titulo, obj, 0, 0, 1, 0, NS, f, c->Size);
                }
            });
            x = siguiente;
        }
        yAct = Documento->CurrentY() + 28.35f;
        yInf = static_cast<std::int32_t>(std::lround(yAct));
        if (sec->Bordes == 2 || sec->Bordes == 4) Guardado([&] { TrazarColumnas(obj, NS); });
    }
    // The column rules of the records to come start below the titles.
    ySup = static_cast<std::int32_t>(std::lround(yAct));
    Guardado([&] { TrazarLinea(sec->Ancho, obj, NS, 1, 0, 1, false); });
}

void TsrImpresora::ImprimirRegistro(const ado::RecordsetPtr& RsP, float, float, Canvas*& obj, std::uint8_t NS,
                                    const QString& MarcaIF) {
    // Cleared for each record, so a cancel asked for one does not carry over to the next. A
    // cancelled record is left before its values reach the totals.
    Cancelar = false;
    emit AntesDeEnviarDato(Cancelar);
    if (Cancelar) return;
    const auto& sec = Seccion(NS);
    if (!sec) throw VbError(91, QStringLiteral("Object variable or With block variable not set"));
    auto campos = RsP->Fields();

    // Bookmarks are made only when the caller marks the record with "F" and the section names a
    // column for them.
    if (MarcaIF == QLatin1String("F") && sec->IdxMarcador >= 0) {
        Guardado([&] {
            const QString nombre = QStringLiteral("Marcador") + QString::number(Documento->Marcadores()->Count() + 1);
            QString texto = QStringLiteral("Marcador ?");
            // A value that cannot be read, or is NULL, leaves the bookmark with its default text
            // instead of dropping it.
            try {
                const Variant v = campos[sec->IdxMarcador].Value();
                if (!v.isNull()) texto = v.cStr();
            } catch (const std::exception&) {
            }
            QString padre;
            // Looks outwards for the nearest section that has a bookmark. Only those without a
            // parent are remembered below, so with one in section 1, bookmarks of sections 2 and 3
            // both hang from it.
            for (int i = NS - 1; i >= 1 && padre.isEmpty(); --i)
                if (auto si = Seccion(i)) padre = si->UltimoMarcador;
            std::int16_t pagina = -1;
            if (!padre.isEmpty()) {
                Documento->AddOutline(nombre, texto, padre, pagina, static_cast<float>(std::lround(yAct)), 0, 0);
            } else {
                Documento->AddOutline(nombre, texto, QStringLiteral("0"), pagina, static_cast<float>(std::lround(yAct)), 0, 0);
                sec->UltimoMarcador = nombre;
            }
        });
    }

    const bool nueva = Nueva(Reporte_->Version);
    // What a column asks for is worked out once per run, not once per record.
    if (posiciones_.rs != RsP.get()) {
        // Positions belong to one recordset, so a change of recordset discards what was kept.
        posiciones_.rs = RsP.get();
        posiciones_.de.clear();
    }
    const auto columna = [&](const reportctl::cCampo& c) -> const Columna& {
        auto it = posiciones_.de.constFind(&c);
        if (it == posiciones_.de.constEnd()) {
            Columna k;
            // Older definitions carry the position in IndexC and need no search by name.
            k.posicion = nueva ? scripts::BD_ADO::PosicionCampo(*RsP, c.Nombre) : -1;
            const QString st = c.SubTot.toUpper();
            k.total = st == QLatin1String("SUMA")     ? Columna::Suma
                      : st == QLatin1String("CUENTA") ? Columna::Cuenta
                      : st == QLatin1String("ACUM")   ? Columna::Acum
                                                      : Columna::Ninguno;
            k.formato = c.Formato.trimmed().toUpper();
            it = posiciones_.de.insert(&c, k);
        }
        // The reference points into the table and may be lost when another column is added, so it
        // is to be used for the current cell only.
        return *it;
    };
    const auto posicion = [&](const reportctl::cCampo& c, const Columna& k) {
        int p = nueva ? k.posicion : c.IndexC;
        // -2 stands for a column computed from its formula and -1 for one not found. Both pass
        // without a message, while any other place outside the record is reported and becomes -3.
        if (p < -2 || p >= campos.Count()) {
            GeneralPRG::MensajeEstado(QStringLiteral("El Index para el Campo [") + QString::number(p) + QStringLiteral(" - ") +
                                      c.Titulo + QStringLiteral("] Esta fuera de rango"));
            p = -3;
        }
        return p;
    };
    const auto& cols = *sec->Campos();

    if (sec->Estilo == 0) {
        yAct += 28.35f;
        float x = Reporte_->MargenIzq;
        // Holds the lowest point reached by any cell. Cells all start at the same yAct, and the
        // row ends under the tallest of them.
        float bajo = yAct;
        for (int i = 1; i <= cols.Count() && i <= 255; ++i) {
            auto c = cols.Item(i);
            Variant valor;
            QString texto;
            bool imagen = false;
            // The cell's column, found once for its steps.
            const Columna* col = nullptr;
            Guardado([&] {
                col = &columna(*c);
                const int p = posicion(*c, *col);
                if (p == -2) {
                    // The formula is evaluated over the current record of RsDatos, not over RsP.
                    const double r = mTelvarReport::EvaluarFormula(c->Formula, RsDatos);
                    c->Valor = Variant(r).cStr();
                    valor = Variant(r);
                } else if (p < 0) {
                    // An unknown column shows "!" in its cell. As it is not a number, SUMA and
                    // ACUM leave it out of their totals.
                    valor = Variant(QStringLiteral("!"));
                } else {
                    const Variant v = campos[p].Value();
                    if (v.isNull()) {
                        // NULL is printed by the kind of column: 0 for numbers, false for logical
                        // values and empty text for the rest.
                        const QString tipo = scripts::BD_ADO::TipoDato(campos[p].Type());
                        if (tipo == QLatin1String("Numero")) valor = Variant(0);
                        else if (tipo == QLatin1String("Logico")) valor = Variant(false);
                        else valor = Variant(QString());
                    } else {
                        valor = v;
                    }
                }
            });
            Guardado([&] {
                // A number is never empty: it is not written out to know it.
                if (!valor.isNumber() && valor.cStr().isEmpty()) return;
                if (!col) col = &columna(*c);
                // For values 10 and 20, SUMA prints 10 and 20, CUENTA prints 1 and 2, and ACUM
                // prints 10 and 30. The running value stays in VrSubTot until mImprimirST prints
                // and clears it.
                if (col->total == Columna::Suma) {
                    if (VbConvert::isNumeric(valor)) c->VrSubTot += valor.cDbl();
                } else if (col->total == Columna::Cuenta) {
                    c->VrSubTot += 1;
                    valor = Variant(c->VrSubTot);
                } else if (col->total == Columna::Acum) {
                    if (VbConvert::isNumeric(valor)) {
                        c->VrSubTot += valor.cDbl();
                        valor = Variant(c->VrSubTot);
                    }
                }
                // A copy, because DarFormato receives the format by reference and the kept one
                // serves each later record.
                QString formato = col->formato;
                short tam = 10;
                texto = DarFormato(valor, formato, tam);
                if (formato.startsWith(QLatin1String("IMG"))) {
                    if (TsrSistemaArchivos::ExisteArchivo(texto, QStringLiteral("FILE"))) {
                        // Without a height of its own the picture is given a square cell, as wide
                        // as the column.
                        const float alto = c->Alto > 0 ? c->Alto : c->Ancho;
                        // The picture shrunk to the cell (twips at 15 a pixel) before it is kept.
                        const QImage mini = clsCDImage::CreateThumbNail(
                            QImage(texto), QSize(std::max(1, int(c->Ancho / 15)), std::max(1, int(alto / 15))), 0);
                        // Stored under "IMG" and the value, the name ImprimirImagen asks for
                        // below. Both must be built alike or the picture is not found.
                        Documento->CargarImagen(mini, QStringLiteral("IMG") + valor.cStr(), false, false, false);
                        imagen = true;
                    } else {
                        // Without the file, the value itself is printed in place of its picture.
                        texto = valor.cStr().toUpper();
                    }
                }
            });
            xAct = x;
            x += c->Ancho;
            // A column of width 0 is hidden but has already been added to its total, so it can
            // feed a subtotal without being seen.
            if (c->Ancho == 0) continue;
            // The item number is right-aligned in a box 453.6 wide that ends where the first
            // column begins. NumItem has 21 places, hence the limit on NS.
            if (i == 1 && NumerarItems && NS <= 20) {
                Guardado([&] {
                    QString num = QString::number(NumItem[NS]);
                    QString f = c->Font;
                    ImprimirTextoAjustado(static_cast<float>(xAct - 453.6), yAct, num, obj, 1, 453.6f, 1, 1, NS, f, 8);
                });
            }
            Guardado([&] {
                QString f = c->Font;
                if (imagen) {
                    const float alto = c->Alto > 0 ? c->Alto : c->Ancho;
                    Documento->ImprimirImagen(QStringLiteral("IMG") + valor.cStr(), xAct, yAct, alto, c->Ancho, 0, 1, 0,
                                              nullptr, false);
                    QString cap = valor.cStr().toUpper();
                    // The caption is centred over the picture, starting 170.1 above its lower
                    // edge.
                    ImprimirTextoAjustado(xAct, static_cast<float>(yAct + alto - 170.1), cap, obj, 2, c->Ancho,
                                          sec->MaxLineas, 1, NS, f, 8);
                    bajo = std::max(bajo, Documento->CurrentY());
                } else {
                    ImprimirTextoAjustado(xAct, yAct, texto, obj, c->Alin, c->Ancho, sec->MaxLineas, 1, NS, f, c->Size);
                }
                if (Documento->CurrentY() > bajo) bajo = Documento->CurrentY();
            });
        }
        yAct = bajo + 28.35f;
        // This rule also sets yInf, so column rules drawn later reach down to this row.
        TrazarLinea(sec->Ancho, obj, NS, 1, 0, 2, false);
        return;
    }

    xAct = Reporte_->MargenIzq;
    // In this layout each field has its own place, measured from the left margin and from yAct,
    // which stays still until the end. Unlike the table row, nothing here is added to the running
    // totals.
    float bajo = 0;
    for (int i = 1; i <= cols.Count(); ++i) {
        auto c = cols.Item(i);
        Guardado([&] {
            QString etiqueta;
            switch (sec->Etiquetas) {
            // The label is the name of the field in the same place in the recordset, not of the
            // one the column points to.
            case 1: etiqueta = (i - 1 < campos.Count() ? campos[i - 1].Name() : QString()) + QStringLiteral(": "); break;
            case 2: etiqueta = c->Titulo.trimmed() + QLatin1Char(' '); break;
            case 3:
                etiqueta = c->Titulo.trimmed().isEmpty() ? QStringLiteral(" ") : c->Titulo.trimmed() + QStringLiteral(": ");
                break;
            default: break;
            }
            const int p = posicion(*c, columna(*c));
            QString valor;
            if (p == -2) {
                c->Valor = Variant(mTelvarReport::EvaluarFormula(c->Formula, RsDatos)).cStr();
                valor = c->Valor;
            } else if (p < 0) {
                valor = QStringLiteral("!!!");
            } else {
                // The value is turned into text before it is formatted, and NULL becomes empty
                // text whatever the column's type.
                const Variant v = campos[p].Value();
                valor = v.isNull() ? QString() : v.cStr();
            }
            Variant dato(valor);
            QString formato = c->Formato.trimmed().toUpper();
            short tam = 10;
            QString texto = etiqueta + DarFormato(dato, formato, tam);
            if (c->Ancho > 0) {
                // A placed field stays in its box: a long customer name must not run over the
                // document number beside it.
                QString f = c->Font;
                ImprimirTextoAjustado(Reporte_->MargenIzq + c->PosX, yAct + c->Posy, texto, obj, c->Alin, c->Ancho,
                                      sec->MaxLineas, 1, NS, f, c->Size);
            }
        });
        if (sec->FuenteSize == 0) sec->FuenteSize = 10;
        // Printing a field may have changed the canvas font, so the section's size without bold is
        // put back after each one.
        obj->FontSize = sec->FuenteSize;
        obj->FontBold = false;
        // Follows the top of the lowest field and not its wrapped lines. One AltoLinea is added
        // under it at the end.
        if (yAct + c->Posy > bajo) bajo = yAct + c->Posy;
    }
    Guardado([&] {
        // A voucher, and a document of entry or exit (an annulled invoice reprinted), is stamped
        // on the row of the section that groups by its key.
        const QString grupo = sec->NomCG.trimmed().toUpper();
        if (ManejaAnulados && (grupo == QLatin1String("IDTRANSACCION") || grupo == QLatin1String("IDDOCSAL") ||
                               grupo == QLatin1String("IDDOCENT"))) {
            // A recordset without this column makes the read fail, and the guarded step then goes
            // on without a stamp.
            const Variant a = (*RsP)[QStringLiteral("ANULADO")].Value();
            if (!a.isNull() && a.cBool()) {
                QString t = QStringLiteral("ANULADO");
                QString f = QStringLiteral("F1");
                // In a band of its own under the header's last line, so that it covers none of
                // the header's fields; the fonts come back after it, as the column headings are
                // measured with them.
                Canvas& m = Salida ? *Salida : *obj;
                // Measuring and printing the stamp change the fonts of both canvases, so name,
                // size and style are taken before either is done.
                const QString nombre = m.FontName, nombreObj = obj->FontName;
                const auto tamM = m.FontSize, tamObj = obj->FontSize;
                const bool negrita = m.FontBold, cursiva = m.FontItalic, negritaObj = obj->FontBold, cursivaObj = obj->FontItalic;
                // On a narrow page (a ticket) the stamp shrinks to the width it has, whole.
                const float x = xAct + 1134;
                // The room is the section's AnchoG or, without one, what is left from x to the
                // right margin.
                const double cabe = sec->AnchoG > 0 ? sec->AnchoG : obj->Width() - Reporte_->MargenDer - x;
                const double mide = AnchoDe(LienzoMedida(obj, f, 48), t);
                std::int16_t tam = 48;
                // At size 48 a stamp 4000 wide with room for 3000 goes down to 48 * 3000 / 4000 =
                // 36. It does not go below 8.
                if (cabe > 0 && mide > cabe) tam = static_cast<std::int16_t>(std::max(8.0, std::floor(48 * cabe / mide)));
                ImprimirTextoAjustado(x, bajo + AltoLinea + 28.35f, t, obj, 2, sec->AnchoG, 1, 0, NS, f, tam);
                // AltoLinea is taken off because the advance after this step adds it again.
                bajo = std::max(bajo, Documento->CurrentY() - AltoLinea);
                m.FontName = nombre;
                m.FontSize = tamM;
                m.FontBold = negrita;
                m.FontItalic = cursiva;
                obj->FontName = nombreObj;
                obj->FontSize = tamObj;
                obj->FontBold = negritaObj;
                obj->FontItalic = cursivaObj;
            }
        }
    });
    yAct = bajo + AltoLinea + 28.35f;
    ySup = static_cast<std::int32_t>(std::lround(yAct));
}

void TsrImpresora::mImprimirST(const ado::RecordsetPtr& rs, std::uint8_t NS, Canvas*& obj, long DestinoOut) {
    auto sec = Seccion(NS);
    if (!sec || sec->SubTotales()->Count() < 1) return;
    // This may start a new page and move yAct, so it has to come before any position of the band
    // is taken.
    AsegurarEspacio(rs, NS, obj, DestinoOut, false, QStringLiteral("SUBTOTAL"));
    yAct += static_cast<float>(EspacioLinea);
    float YBase = yAct;
    if (sec->StPosX > 0) xAct = sec->StPosX;
    if (sec->StPosY > 0) yAct = sec->StPosY;
    // Taken after StPosY has had its say: lines with a Posy of their own are placed from this
    // height.
    YBase = yAct;
    if (sec->Bordes >= 2 && sec->Bordes <= 5) TrazarLinea(sec->Ancho, obj, NS, 1, 1, 1, true);
    const auto& st = *sec->SubTotales();
    const auto& cols = *sec->Campos();
    const int nCols = cols.Count();
    // The enclosing section, whose columns receive this band's figures so that its own band can
    // total them.
    auto padre = NS > 1 ? Seccion(NS - 1) : nullptr;
    // The section whose group value fills {MARCADOR}: the one before or, for section 1, the last
    // of the report.
    auto marcador = Seccion(NS > 1 ? NS - 1 : Reporte_->Secciones()->Count());
    const auto primera = Seccion(1);
    const int estiloEt = primera ? primera->Etiquetas : 3;
    for (int i = 1; i <= st.Count(); ++i) {
        auto linea = st.Item(i);
        const int idx = linea->IndexC;
        double v = 0;
        // An IndexC within the columns prints that column's running total. Otherwise the line is
        // computed from its formula.
        if (idx >= 0 && idx <= nCols) {
            auto c = cols.Item(idx);
            if (!c) throw VbError(91, QStringLiteral("Object variable or With block variable not set"));
            v = c->VrSubTot;
        } else {
            QString formula = Reporte_->Version.compare(QStringLiteral("3.5")) < 0 ? linea->SubTot : linea->Formula;
            ValoresSeccion vals;
            for (int k = 1; k <= nCols; ++k) vals.columnas.append(cols.Item(k)->VrSubTot);
            // Lines already printed give this band's value because each stores its own below.
            // Lines still to come give the value of the band before.
            for (int k = 1; k <= st.Count(); ++k) vals.lineas.append(st.Item(k)->VrSubTot);
            int errores = 0;
            // FormulaRV replaces markers in formula itself, so the text for the message is kept
            // first.
            const QString escrita = formula;
            QString expr = FormulaRV(formula, vals, errores);
            QString porque;
            v = CalcFormula(expr, &porque);
            if (!porque.isEmpty()) throw VbError(5, mTelvarReport::FormulaRechazada(escrita, porque));
        }
        QString formato = linea->Formato.trimmed().toUpper();
        // An amount in words says what stands printed: the line it names ("= SI3") rounds it to
        // its format's decimals, half away from zero as the printed figure.
        Variant dato(v);
        if (formato == QLatin1String("LETRAS")) {
            static const QRegularExpression otraLinea(QStringLiteral("^\\s*=\\s*SI(\\d+)\\s*$"),
                                                      QRegularExpression::CaseInsensitiveOption);
            const auto m = otraLinea.match(Reporte_->Version.compare(QStringLiteral("3.5")) < 0 ? linea->SubTot : linea->Formula);
            const int n = m.hasMatch() ? m.captured(1).toInt() : 0;
            const QString cifra = n >= 1 && n <= st.Count() && n != i ? st.Item(n)->Formato.trimmed() : QString();
            if (cifra.contains(u'0') || cifra.contains(u'#')) {
                // Counts the digit places right after the point: "#,##0.00" has 2, and a format
                // without a point has 0.
                const qsizetype punto = cifra.indexOf(u'.');
                int decimales = 0;
                for (qsizetype k = punto + 1; punto >= 0 && k < cifra.size() && (cifra[k] == u'0' || cifra[k] == u'#'); ++k)
                    ++decimales;
                if (decimales < 4) {
                    // Currency is held in ten-thousandths, so two decimals are steps of 100.
                    // 1234.565 is 12345650, plus 50 is 12345700, which gives 1234.57. From four
                    // decimals on there is nothing to round.
                    const std::int64_t unidad = decimales == 0 ? 10000 : decimales == 1 ? 1000 : decimales == 2 ? 100 : 10;
                    const std::int64_t crudo = Decimal::fromDouble(v).toCurrency().raw();
                    // The size is rounded without its sign, which is put back afterwards, so that
                    // -2.5 goes to -3 as 2.5 goes to 3.
                    const std::int64_t redondo = (std::abs(crudo) + unidad / 2) / unidad * unidad;
                    dato = Variant(Currency::fromRaw(crudo < 0 ? -redondo : redondo));
                }
            }
        }
        short tam = 10;
        QString texto = DarFormato(dato, formato, tam);
        // The unrounded value is kept, so later SI tokens compute with the full figure and not
        // with the printed one.
        linea->VrSubTot = v;
        QString etiqueta;
        switch (estiloEt) {
        case 0: break;
        case 1: etiqueta = linea->Titulo + QStringLiteral(": "); break;
        case 2: etiqueta = linea->Titulo + QLatin1Char(' '); break;
        case 3:
            etiqueta = linea->Titulo.trimmed().isEmpty() ? QStringLiteral(" ") : linea->Titulo.trimmed() + QStringLiteral(": ");
            break;
        default: etiqueta = linea->Titulo; break;
        }
        QString f = linea->Font;
        // StEstilo 0 sets the figures side by side on one row, each at its PosX. StEstilo 1 sets
        // them one below another with their labels to the left.
        if (sec->StEstilo == 0) {
            if (!sec->StOculto) {
                // The row has a single caption, the first line's title, right-aligned in the space
                // before the first figure.
                if (i == 1 && !linea->Titulo.trimmed().isEmpty()) {
                    QString cap = linea->Titulo.trimmed();
                    cap.replace(QStringLiteral("{MARCADOR}"), marcador ? marcador->ValorCG.trimmed() : QString());
                    ImprimirTextoAjustado(Reporte_->MargenIzq, yAct + static_cast<float>(EspacioLinea), cap, obj, 1,
                                          static_cast<float>(st.Item(1)->PosX - 1.1 * Reporte_->MargenIzq), 1, 1, NS, f,
                                          linea->Size);
                }
                if (static_cast<int>(linea->Ancho) > 0)
                    ImprimirTextoAjustado(linea->PosX, yAct + static_cast<float>(EspacioLinea), texto, obj, 1, linea->Ancho,
                                          1, 1, NS, f, linea->Size);
            }
            if (idx > nCols) {
                // The message appears while the run has counted fewer than three errors, so a long
                // report does not stop at each band.
                if (ContErrores < 3)
                    Ask::msgBox(QStringLiteral("Este Reporte tiene un error en la Configuracion de Subtotales"), vbOKOnly);
                ++ContErrores;
            } else if (idx >= 0) {
                // The column is cleared as soon as its line is done, so a formula further down the
                // band gets this figure through SI and not through SC. StEstilo 1 keeps the totals
                // until the loop at the end.
                cols.Item(idx)->VrSubTot = 0;
            }
        } else if (sec->StEstilo == 1) {
            if (!sec->StOculto) {
                // A Posy places the line from the band's base. Without one it goes a line below
                // the line before.
                yAct = linea->Posy != 0 ? YBase + linea->Posy : yAct + static_cast<float>(EspacioLinea);
                float x = linea->PosX != 0 ? xAct + linea->PosX : xAct;
                if (xAct < 0) xAct = sec->PosicionX;
                // A blank title under label style 3 is a single space and is not printed.
                if (etiqueta.size() > 1) {
                    QString fe = f.isEmpty() ? QStringLiteral("F1") : f;
                    // In its own font: what the page drew last (its footer, at the end) may be narrower.
                    const float w = static_cast<float>(LienzoMedida(obj, fe, linea->Size).TextWidth(etiqueta));
                    // The box is the label plus the 113.4 that ImprimirTextoAjustado keeps free at
                    // the sides, so it ends exactly at x.
                    ImprimirTextoAjustado(static_cast<float>(x - w - 113.4), yAct, etiqueta, obj, 0,
                                          static_cast<float>(w + 113.4), 1, 1, NS, fe, linea->Size);
                }
                if (static_cast<int>(linea->Ancho) > 0) {
                    // An amount in words may wrap over as many lines as the band has subtotals. A
                    // figure keeps to one.
                    const std::uint8_t lineas =
                        formato == QLatin1String("LETRAS") ? static_cast<std::uint8_t>(std::min(255, st.Count())) : 1;
                    ImprimirTextoAjustado(x, yAct, texto, obj, linea->Alin, linea->Ancho, lineas, 1, NS, f, linea->Size);
                }
                yAct = Documento->CurrentY();
            }
        }
        // Columns are matched by position: inner bands of 300 and 200 leave 500 in the same column
        // of the enclosing section. This also happens when the band is hidden by StOculto.
        if (NS > 1 && padre && idx >= 0 && idx <= padre->Campos()->Count()) {
            auto c = padre->Campos()->Item(idx);
            if (c) c->VrSubTot += v;
        }
    }
    // The next group starts from zero. It comes after the lines so that those of StEstilo 1 can
    // all read the same column totals.
    for (int i = 1; i <= st.Count(); ++i) {
        const int idx = st.Item(i)->IndexC;
        if (idx > 0 && idx <= nCols) cols.Item(idx)->VrSubTot = 0;
    }
    if (!sec->StOculto) {
        // The figures of the single row did not move yAct, so the row's height is added before the
        // closing rule.
        if (sec->StEstilo == 0) yAct += AltoLinea + static_cast<float>(EspacioLinea);
        TrazarLinea(sec->Ancho, obj, NS, 1, 7, 1, true);
        yAct += AltoLinea + 113.4f;
    }
}

void TsrImpresora::ConfigFuente(Canvas* obj, const QString& mFont, float Tamano) {
    const auto& fuentes = *Reporte_->Fuentes();
    for (int i = 1; i <= fuentes.Count(); ++i) {
        auto f = fuentes.Item(i);
        // Font identifiers match in any case. When none matches, the canvas keeps the font it had.
        if (f->ID.compare(mFont, Qt::CaseInsensitive) != 0) continue;
        obj->FontName = f->Nombre;
        obj->FontSize = Tamano;
        obj->FontBold = f->Estilo() == 1 || f->Estilo() == 3;
        obj->FontItalic = f->Estilo() == 2 || f->Estilo() == 3;
    }
}

void TsrImpresora::ImprimirStiquers(std::uint8_t NS, Canvas*& obj, long DestinoOut, std::uint8_t& PosicionIni) {
    if (PosicionIni == 0) PosicionIni = 1;
    auto s1 = Seccion(1);
    auto sn = Seccion(NS);
    if (!s1 || !sn) throw VbError(91, QStringLiteral("Object variable or With block variable not set"));
    if (FilaEtiqueta > s1->Filas) FilaEtiqueta = 1;
    long long cantidad = 1;
    // Column 0 cannot serve as the quantity: an IdxCantidad of 0 means one label for each record.
    if (IdxCantidad > 0) {
        const Variant v = RsDatos->Fields()[static_cast<int>(IdxCantidad)].Value();
        if (!VbConvert::isNumeric(v)) {
            Ask::msgBox(QStringLiteral("El indicador de Cantidad debe ser un Valor Numérico"), vbOKOnly);
            return;
        }
        double q = v.cDbl();
        // The first record also runs through the places already used on the sheet. Starting at
        // place 4 with quantity 3 makes 6 passes, and the first 3 print nothing.
        if (RsDatos->AbsolutePosition() == 1) q += PosicionIni - 1;
        cantidad = std::llrint(q);
    }
    const bool nueva = Nueva(Reporte_->Version);
    const auto& cols = *s1->Campos();
    for (long long k = 0; k < cantidad; ++k) {
        usado_ = true;
        ++ContEtiquetas;
        ++ColEtiqueta;
        // Past the last column the count returns to 1. The move down to the next row was made when
        // that column was finished.
        if (s1->Columnas < ColEtiqueta) ColEtiqueta = 1;
        SaltoForzado = false;
        // Checked for each label and before xAct is set, as the sheet may end in the middle of a
        // record's quantity.
        AsegurarEspacio(RsDatos, 1, obj, DestinoOut, SaltoForzado, QString());
        xAct = (ColEtiqueta - 1) * s1->AnchoG + Reporte_->MargenIzq + (ColEtiqueta - 1) * s1->EspCols;
        for (int i = 1; i <= cols.Count(); ++i) {
            auto c = cols.Item(i);
            const auto leer = [&]() -> Variant {
                return nueva ? (*RsDatos)[c->Nombre].Value() : RsDatos->Fields()[c->IndexC].Value();
            };
            const Variant v = leer();
            QString texto = v.isNull() ? QString() : v.cStr();
            // Sets the font before the text is measured, as the alignment below depends on its
            // width.
            ConfigFuente(obj, c->Font, c->Size);
            const QString f = c->Formato.toUpper();
            // Labels read their format words here and not in DarFormato. "LETRAS" uses
            // NumeroEnLetras, where DarFormato uses PesosEnLetras.
            if (f.isEmpty()) {
            } else if (f == QLatin1String("LCASE")) texto = texto.toLower();
            else if (f == QLatin1String("UCASE")) texto = texto.toUpper();
            else if (f == QLatin1String("TCASE")) texto = VbStrings::properCase(texto);
            else if (f == QLatin1String("C39")) texto = QLatin1Char('*') + texto + QLatin1Char('*');
            else if (f == QLatin1String("C128")) Aviso = QStringLiteral("No se ha definido el Formato << C128 >>");
            else if (f == QLatin1String("LETRAS")) texto = GeneralPRG::NumeroEnLetras(leer().cCur());
            else texto = VbFormat::format(Variant(texto), c->Formato, VbDate::Sunday, VbDate::FirstJan1);
            AnchoTexto = std::lround(obj->TextWidth(texto));
            float x = Reporte_->MargenIzq + xAct;
            switch (c->Alin) {
            case 0: x += 56.7f; break;
            case 1:
                // The text is shifted only when it is narrower than the column. A wider one starts
                // at the left edge instead of running out before it.
                if (c->Ancho > AnchoTexto) x = static_cast<float>(x + c->Ancho - AnchoTexto - 56.7);
                break;
            case 2:
                if (c->Ancho > AnchoTexto) x = x + (c->Ancho - AnchoTexto) / 2;
                break;
            default: break;
            }
            // Places before the starting one are counted and spaced like the rest, but their text
            // is not printed.
            if (ContEtiquetas >= PosicionIni) {
                // Contents come from section 1, while the font and size come from the same column
                // of section NS when it has one.
                auto cn = sn->Campos()->Item(i);
                QString fuente = cn ? cn->Font : c->Font;
                ImprimirTextoAjustado(x, yAct + c->Posy, texto, obj, 0, 0, sn->MaxLineas, 0, NS, fuente,
                                      cn ? cn->Size : c->Size);
            }
        }
        // yAct moves only after the last column, so the labels of a row share one height.
        if (ColEtiqueta == s1->Columnas) {
            yAct = s1->AltoG + yAct + s1->EspRows;
            if (FilaEtiqueta == s1->Filas) FilaEtiqueta = 1;
            else ++FilaEtiqueta;
        }
    }
}

void TsrImpresora::mImprimirResolucion(std::uint8_t NS, Canvas* obj) {
    auto sec = Seccion(NS);
    if (!sec || !sec->ImprimirResolucion) return;
    if (!FuenteDoc) throw VbError(91, QStringLiteral("Object variable or With block variable not set"));
    if (!FuenteDoc->ManejaResoluciones()) return;
    // The resolution is looked up by the current record's document type and the session's
    // register, so RsDatos must stand on a record.
    const QString tipo = (*RsDatos)[QStringLiteral("TipoDocumento")].Value().cStr();
    const QString sql = QStringLiteral("SELECT * FROM resoluciones r INNER JOIN cajas_res cr ON r.ID = cr.CodRes WHERE r.TipDoc = ") +
                        dbaccess::TsrADO::Literal(tipo) + QStringLiteral(" AND cr.CodCaja = ") +
                        QString::number(Sesion().caja) + QLatin1Char(';');
    auto rs = SesionED().OpenRS(sql, ado::adLockReadOnly, ado::adOpenStatic, false, true);
    if (!rs) {
        Ask::msgBox(QStringLiteral("Ocurrio un error mientras consultaba la tabla [resoluciones]"), vbOKOnly);
        return;
    }
    if (rs->RecordCount() < 1) {
        Ask::msgBox(QStringLiteral("No se puede Imprimir Resolucion"), vbOKOnly);
        return;
    }
    rs->MoveFirst();
    auto campos = rs->Fields();
    QStringList textos;
    // These three fields are templates, whose {Campo} markers are filled from the fields of the
    // same row.
    for (const char* n : {"ResolucionL1", "ResolucionL2", "ResolucionL3"}) {
        const Variant v = (*rs)[QString::fromLatin1(n)].Value();
        textos << (v.isNull() ? QString() : v.cStr());
    }
    obj->FontSize = 8;
    // Where both joined tables have a field of one name, the first in the row settles the marker.
    for (int i = 0; i < campos.Count(); ++i) {
        const Variant v = campos[i].Value();
        const QString marca = QLatin1Char('{') + campos[i].Name() + QLatin1Char('}');
        if (v.isNull()) {
            // A value the resolution lacks prints nothing, nor the "de" that would lead to it.
            const QRegularExpression conEnlace(QStringLiteral("(\\s+de\\b)?\\s*") + QRegularExpression::escape(marca),
                                               QRegularExpression::CaseInsensitiveOption);
            // With Fecha NULL, "Resolucion 15 de {Fecha}" becomes "Resolucion 15".
            for (QString& t : textos) t.remove(conEnlace);
            continue;
        }
        for (QString& t : textos) t.replace(marca, v.cStr());
    }
    for (QString& t : textos) {
        if (t.isEmpty()) continue;
        QString f;
        // The empty font name becomes "F1". Each text is centred on the section's width and may
        // wrap over up to ten lines.
        ImprimirTextoAjustado(Reporte_->MargenIzq, yAct, t, obj, 2, sec->Ancho, 10, 0, NS, f, 8);
        yAct = Documento->CurrentY() + static_cast<float>(EspacioLinea);
    }
}

void TsrImpresora::ImprimirFirmas(Canvas*& obj, long DestinoOut) {
    const int estilo = Reporte_->EstiloFirmas;
    if (estilo < 1 || estilo > 4) return;
    // Each stroke and text is its own step, so outside debug mode one that fails does not take the
    // rest of the block with it.
    const auto paso = [](const std::function<void()>& f) { StepRunner::skipOnError(Sesion().modoDepuracion, f); };
    // Positions in the block are given in millimetres: with FactorUM at 56.7, mm(102) is 5783.4.
    const auto mm = [this](double v) { return static_cast<float>(v * FactorUM); };
    QString sello;
    paso([&] {
        const QDateTime ahora = QDateTime::currentDateTime();
        if (Reporte_->FechaImpresion)
            sello = QStringLiteral("Impreso el ") + VbFormat::format(Variant(ahora.date()), QStringLiteral("DD/MMM/YYYY"),
                                                                     VbDate::Sunday, VbDate::FirstJan1);
        if (Reporte_->HoraImpresion) {
            // With the date switched off the stamp still needs its opening word: "Impreso a las"
            // and the time.
            if (sello.isEmpty()) sello = QStringLiteral("Impreso");
            sello += QStringLiteral(" a las ") +
                     VbFormat::format(Variant(ahora), QStringLiteral("HH:MM/SS AMPM"), VbDate::Sunday, VbDate::FirstJan1);
        }
    });
    float L = Reporte_->MargenIzq, R = 0, T = 0;
    paso([&] { R = static_cast<float>(obj->Width() - Reporte_->MargenDer); });
    const auto linea = [&](float x1, float y1, float x2, float y2) {
        paso([&] { Documento->ImprimirLinea(x1, y1, x2, y2, 1, 0, 0, 1, 0, nullptr, false); });
    };
    const auto texto = [&](const QString& t, float x, float y) {
        paso([&] {
            Variant d(t);
            Documento->ImprimirTexto(d, x, y, QStringLiteral("F1"), 8, nullptr, QString(), false, 0);
        });
    };
    const auto caja = [&](float H) {
        paso([&] {
            // A box that would cross the lower margin goes to a new page. This can change both obj
            // and yAct, so T is read only afterwards.
            if (H + yAct + Reporte_->MargenInf > obj->Height()) InsertarPagina(0, obj);
        });
        xAct = L;
        T = yAct;
        paso([&] { Documento->Marco(R - L, H, 10, L, T, 1, 0, 0, 1, 0, nullptr, false); });
    };
    const auto nota = [&](const QString& prefijo, float ancho) {
        paso([&] {
            QString t = prefijo + TextoNota;
            QString f = QStringLiteral("F3");
            // Uses the L and T of the box drawn last, so the box has to come first.
            ImprimirTextoAjustado(L + mm(2), T + mm(2), t, obj, 0, ancho, 5, 1, 0, f, 9);
        });
    };
    // A box 25 mm high, as 1418 / 56.7 is about 25. The signature goes right of 102 mm, and below
    // 18 mm the left part is halved for who prepared and who approved.
    const auto estilo1 = [&](bool conSello) {
        const float H = 1418;
        caja(H);
        linea(L + mm(102), T, L + mm(102), T + H);
        linea(R - mm(7), T + H - mm(7), L + mm(109), T + H - mm(7));
        linea(L + mm(102), T + mm(18), L, T + mm(18));
        linea(L + mm(51), T + mm(18), L + mm(51), T + H);
        if (conSello && !sello.isEmpty()) texto(sello, L + mm(5), T + mm(1));
        texto(QStringLiteral("Firma y Sello"), L + mm(106), T + mm(2));
        texto(QStringLiteral("Elaborado por:"), L + mm(2), T + mm(20));
        texto(QStringLiteral("Aprobado por:"), L + mm(53), T + mm(20));
        texto(QStringLiteral("C.C. o NIT."), L + mm(109), T + mm(20));
    };
    switch (estilo) {
    case 1: estilo1(false); break;
    case 2: {
        const float H = 1134;
        xAct = L;
        T = yAct;
        paso([&] { Documento->Marco(R - L, H, 10, L, T, 1, 0, 0, 1, 0, nullptr, false); });
        linea(L + mm(115), T, L + mm(115), T + H);
        linea(R - mm(5), T + H - mm(6), L + mm(120), T + H - mm(6));
        // The note is 110 mm wide and starts at 2 mm, which keeps it left of the divider at 115
        // mm.
        if (TieneNota) nota(QStringLiteral("Nota: "), mm(110));
        texto(QStringLiteral("Fecha:       "), L + mm(120), T + mm(2));
        texto(QStringLiteral("Recibido por:"), L + mm(120), T + mm(15));
        break;
    }
    case 3:
        if (TieneNota) {
            caja(1134);
            nota(QStringLiteral("Observaciones: "), R - L - mm(6));
            // Moves past the note's box and leaves 113.4, or 2 mm, before the signature box, which
            // makes its own check for room.
            yAct += 1134 + 113.4f;
        }
        estilo1(true);
        break;
    case 4: {
        xAct = L;
        T = yAct;
        linea(L + mm(5), T + mm(10), L + mm(55), T + mm(10));
        texto(QStringLiteral("Firma cliente:"), L + mm(5), T + mm(11));
        if (!sello.isEmpty()) texto(sello, L + mm(5), T + mm(14));
        const QString gracias = QStringLiteral("::: Gracias por su compra :::");
        paso([&] {
            Variant d(gracias);
            // Centred on the whole width of the canvas, not between the margins.
            Documento->ImprimirTexto(d, static_cast<float>((obj->Width() - obj->TextWidth(gracias)) / 2), T + mm(18),
                                     QStringLiteral("F1"), 8, nullptr, QString(), false, 0);
        });
        texto(QStringLiteral(" "), L, T + mm(25));
        break;
    }
    default: break;
    }
    (void)DestinoOut;
}

}  // namespace telvar::reports
