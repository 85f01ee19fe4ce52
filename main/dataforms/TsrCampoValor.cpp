// TsrCampo: showing and reading the value, typing, entering and leaving the boxes, check box.
#include "TsrCampo.h"

#include "GeneralBDDatos.h"
#include "GeneralPRG.h"
#include "Porcentaje.h"
#include "SesionPrg.h"
#include "TsrParametro.h"
#include "VbConvert.h"
#include "VbFormat.h"
#include "VbStrings.h"
#include "cCampo.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace telvar::dataforms {

namespace {

const QString kFecha = QStringLiteral("FECHA");

// Runs of two blanks become one and the text is trimmed; a text without a double blank stays.
QString sinDobleEspacio(const QString& t) {
    if (!t.contains(QStringLiteral("  "))) return t;
    // One replacement turns four blanks into two, so it is repeated until no pair is left.
    QString s = t;
    while (s.contains(QStringLiteral("  "))) s.replace(QStringLiteral("  "), QStringLiteral(" "));
    return s.trimmed();
}

QString comoFecha(const QString& t) {
    // A text that is not a date comes back unchanged, so the user still sees what was typed.
    if (!VbConvert::isDate(Variant(t))) return t;
    return VbFormat::format(Variant(t).cDate(), QStringLiteral("dd/mm/yyyy"));
}

bool esNumero(const Variant& v) { return VbConvert::isNumeric(v); }

}  // namespace

bool TsrCampo::esPorcentaje() const {
    // Besides the named format, any pattern ending in a per-cent sign counts, such as "0.00%".
    return Formato.toUpper() == QStringLiteral("PERCENT") || Formato.endsWith(u'%');
}

// The value through the display format ("PERCENT" is the named per-cent format).
QString TsrCampo::formatear(const Variant& v) const {
    const QString f = Formato.toUpper() == QStringLiteral("PERCENT") ? QStringLiteral("Percent") : Formato;
    return VbFormat::format(v, f);
}

void TsrCampo::mostrarEnTxt(const QString& t) {
    // Remembers the last text written by the control, so that LostFocus can tell whether the user
    // changed it. It is stored first because setText runs the change handlers before it returns.
    textoPropio_ = t;
    txtCampo_->setText(t);
}

void TsrCampo::marcarCasilla(bool v) { casilla_->setChecked(v); }

void TsrCampo::setTexto(const Variant& v) {
    // Keeps the change handlers from taking this text for typing: txtCampo_Change still refreshes
    // the description, but then returns without touching valor_.
    MovPrivado = true;
    valor_ = v;
    try {
        const QString f = Formato.toUpper();
        if (tipo_ == QStringLiteral("TEXTO") || tipo_ == QStringLiteral("TEXTOSL") || tipo_ == kFecha) {
            // Only the shown text is tidied here; valor_ keeps what was given, and Texto collapses
            // its blanks when it is read.
            const QString t = sinDobleEspacio(v.toText());
            if (f == kFecha) mostrarEnTxt(comoFecha(t));
            else if (f == QStringLiteral("LCASE")) mostrarEnTxt(t.toLower());
            else if (f == QStringLiteral("UCASE")) mostrarEnTxt(t.toUpper());
            else if (f == QStringLiteral("TCASE")) mostrarEnTxt(VbStrings::properCase(t));
            else mostrarEnTxt(t);
        } else if (tipo_ == QStringLiteral("TEXTOML")) {
            QString t = v.toText();
            if (f == QStringLiteral("LCASE")) t = t.toLower();
            else if (f == QStringLiteral("UCASE")) t = t.toUpper();
            else if (f == QStringLiteral("TCASE")) t = VbStrings::properCase(t);
            txtCampoML_->setPlainText(t);
        } else if (tipo_ == QStringLiteral("LOGICO")) {
            // Empty and null become 0, so the conversion to a logical value has something to work
            // on.
            if (valor_.isEmpty() || valor_.isNull() || valor_.toText().isEmpty()) valor_ = Variant(0);
            const bool cierto = valor_.cBool();
            if (f == QStringLiteral("SI/NO")) mostrarEnTxt(cierto ? QStringLiteral("Sí") : QStringLiteral("No"));
            else if (f == QStringLiteral("S/N")) mostrarEnTxt(cierto ? QStringLiteral("S") : QStringLiteral("N"));
            else marcarCasilla(cierto);
        } else if (tipo_ == QStringLiteral("NUMERO")) {
            if (valor_.isEmpty() || valor_.isNull() || valor_.toText().trimmed().isEmpty()) valor_ = Variant(0);
            // A value that is not a number is shown as it came, past the numeric formats.
            if (!esNumero(valor_)) {
                mostrarEnTxt(valor_.toText());
            } else if (Formato.isEmpty()) {
                mostrarEnTxt(valor_.cStr());
            } else if (esPorcentaje()) {
                // A given number of 1 or more is percentage points; below 1 it is the fraction.
                Decimal n = valor_.cDec();
                // 16 is taken as 16 points and stored as 0.16, 0.5 stays as 50 %, and exactly 1
                // becomes 0.01.
                if (n >= Decimal::fromInt(1)) n = Porcentaje::DesdePuntos(n);
                valor_ = Variant(n.normalized());
                mostrarEnTxt(NuevoEditado ? valor_.cStr() : formatear(valor_));
            } else {
                // While editing, the plain number is shown; the format is applied only for
                // display.
                mostrarEnTxt(NuevoEditado ? valor_.cStr() : formatear(valor_));
            }
        }
        if (cmp) {
            // Done after the branches, because they may have replaced valor_ with 0 or with the
            // fraction.
            cmp->setValorActual(valor_);
            cmp->ValorRecordar = valor_;
        }
        // When the value is being taken from the parameter, it is not written back to it.
        if (vPrm && !tomandoDePrm_) vPrm->setValor(valor_);
    } catch (...) {
        // A flag left set would make both boxes ignore whatever the user types afterwards.
        MovPrivado = false;
        throw;
    }
    MovPrivado = false;
}

Variant TsrCampo::Texto() {
    if (EsMultilinea) {
        const QString t = txtCampoML_->toPlainText().trimmed();
        if (t != txtCampoML_->toPlainText()) {
            // Reading may rewrite the box with the trimmed text, and the flag keeps that from
            // counting as an edit.
            MovPrivado = true;
            txtCampoML_->setPlainText(t);
            MovPrivado = false;
        }
        return Variant(t);
    }
    // Only strings are tidied; numbers, dates and logical values come back with their type.
    if (valor_.type() == VarType::String) valor_ = Variant(sinDobleEspacio(valor_.stringValue()));
    return valor_;
}

// --- the single-line box ---

void TsrCampo::txtCampo_Change() {
    // Runs before the MovPrivado test, so the description also follows values set by the program.
    Describir(QStringLiteral("LIKE"));
    if (MovPrivado) return;
    if (NuevoEditado) HuboCambios = true;
    // The permission to leave an unlisted value belongs to the old text and ends with it.
    ValidacionPendiente = false;
    QString t = txtCampo_->text().trimmed();
    while (t.contains(QStringLiteral("  "))) t.replace(QStringLiteral("  "), QStringLiteral(" "));
    valor_ = Variant(t);
    if (NuevoEditado) {
        if (tipo_ != QStringLiteral("LOGICO")) {
            marcarCasilla(false);
            if (esPorcentaje()) {
                if (t.isEmpty()) {
                    txtCampo_->setText(QStringLiteral("0"));
                    return;  // the change of that assignment goes on from here
                }
                // While the box has the focus it holds percentage points.
                Porcentaje p;
                // Typing 16 stores 0.16 at once; if the text cannot be converted, valor_ keeps the
                // text itself.
                if (p.AlSalir(t)) valor_ = Variant(p.Fraccion());
            }
        } else if (t == QStringLiteral("-1")) {
            marcarCasilla(true);
        } else {
            marcarCasilla(false);
            // For a logical field only "-1" means true, the text Casilla_Click writes; any other
            // text is stored as 0.
            valor_ = Variant(0);
        }
    }
    emit FueModificado();
    escribirVinculos();
}

void TsrCampo::txtCampo_GotFocus() {
    QPalette pal = txtCampo_->palette();
    // The normal background is kept for LostFocus, which puts it back.
    colorFondo_ = pal.color(QPalette::Base).name();
    pal.setColor(QPalette::Base, pal.color(QPalette::ToolTipBase));
    txtCampo_->setPalette(pal);
    QGuiApplication::restoreOverrideCursor();
    EstaBuscando = false;
    if (NuevoEditado) {
        MovPrivado = true;
        try {
            if (esPorcentaje() && esNumero(valor_)) {
                // Points of the stored fraction; leaving converts back only a changed text.
                mostrarEnTxt(Porcentaje(valor_.cDec()).TextoEdicion());
            } else {
                mostrarEnTxt(valor_.toText());
            }
            if (FormaGenerar.toUpper() == QStringLiteral("GENERAR") && txtCampo_->text().isEmpty()) {
                const QString sql = NormalizarSQL(origenSQL_);
                if (!sql.isEmpty()) {
                    // Unlike the texts above, the generated one must count as a change, so that
                    // txtCampo_Change stores it and updates the bindings.
                    MovPrivado = false;
                    mostrarEnTxt(GeneralBD::EjecutarSQL(sql, conexion_));
                }
            }
        } catch (...) {
            MovPrivado = false;
            throw;
        }
        MovPrivado = false;
    }
    txtCampo_->selectAll();
    if (!MascaraAct && !grupoArt_.isEmpty()) {
        // Set before the signal, so a handler that brings the focus back here does not cause a
        // second one.
        MascaraAct = true;
        emit MostrarMascara();
    }
}

void TsrCampo::LostFocus() {
    // Empty when the box never had the focus, as this method can also be called directly; there is
    // then no colour to restore.
    if (!colorFondo_.isEmpty()) {
        QPalette pal = txtCampo_->palette();
        pal.setColor(QPalette::Base, QColor(colorFondo_));
        txtCampo_->setPalette(pal);
    }
    if (!NuevoEditado) return;
    // The value from before leaving is needed below to keep an untouched percentage exact.
    const Variant antes = valor_;
    valor_ = Variant(txtCampo_->text());
    MovPrivado = true;
    try {
        const QString f = Formato.toUpper();
        if (f.isEmpty()) {
            // Only the display takes the date format; valor_ keeps the text of the box.
            if (tipo_ == kFecha) mostrarEnTxt(comoFecha(valor_.toText()));
        } else if (f == QStringLiteral("LCASE")) {
            valor_ = Variant(valor_.toText().toLower());
            mostrarEnTxt(valor_.toText());
        } else if (f == QStringLiteral("UCASE")) {
            valor_ = Variant(valor_.toText().toUpper());
            mostrarEnTxt(valor_.toText());
        } else if (f == QStringLiteral("TCASE")) {
            valor_ = Variant(VbStrings::properCase(valor_.toText()));
            mostrarEnTxt(valor_.toText());
        } else if (f == QStringLiteral("PASSWORD")) {
        } else if (esPorcentaje()) {
            // One conversion each way: a text the user did not change keeps the stored fraction.
            Porcentaje p(esNumero(antes) ? antes.cDec() : Decimal());
            // The edited text may show fewer digits than the stored fraction, so converting it
            // again could lose precision. An unchanged text therefore brings the old value back.
            if (valor_.toText() == textoPropio_ && esNumero(antes)) {
                valor_ = antes;
                mostrarEnTxt(formatear(valor_));
            } else if (p.AlSalir(valor_.toText())) {
                valor_ = Variant(p.Fraccion());
                mostrarEnTxt(formatear(valor_));
            }
        } else if (esNumero(valor_) || VbConvert::isDate(valor_)) {
            // Numbers are converted to a double first, so the format works on a number and not on
            // text.
            mostrarEnTxt(formatear(tipo_ == QStringLiteral("NUMERO") ? Variant(valor_.cDbl()) : valor_));
        }
    } catch (...) {
        MovPrivado = false;
        throw;
    }
    MovPrivado = false;
    // Done last, so the bindings receive the converted value and not the raw text.
    escribirVinculos();
}

// --- the multi-line box ---

void TsrCampo::txtCampoML_Change() {
    // Without this test, the texts written by setTexto and the trimming in Texto would be recorded
    // as user edits.
    if (MovPrivado) return;
    HuboCambios = true;
    QString t = txtCampoML_->toPlainText();
    const QString f = Formato.toUpper();
    if (f.isEmpty() || f == kFecha) {
    } else if (f == QStringLiteral("LCASE")) {
        // Only the stored value changes case; rewriting the box at each key would move the cursor.
        t = t.toLower();
    } else if (f == QStringLiteral("UCASE")) {
        t = t.toUpper();
    } else if (esNumero(Variant(t))) {
        t = VbFormat::format(Variant(t).cDbl(), QStringLiteral("General Number"));
    }
    valor_ = Variant(t);
    escribirVinculos();
}

void TsrCampo::txtCampoML_GotFocus() {
    QPalette pal = txtCampoML_->palette();
    pal.setColor(QPalette::Base, pal.color(QPalette::ToolTipBase));
    txtCampoML_->setPalette(pal);
    QGuiApplication::restoreOverrideCursor();
    EstaBuscando = false;
    ValidacionPendiente = false;
    if (!MascaraAct && !grupoArt_.isEmpty()) {
        MascaraAct = true;
        if (NuevoEditado) emit MostrarMascara();
    }
}

// --- the check box ---

void TsrCampo::Casilla_Click() {
    emit FueModificado();
    // The value goes through the single-line box: its text change reaches txtCampo_Change, which
    // stores it and updates the bindings.
    mostrarEnTxt(casilla_->isChecked() ? QStringLiteral("-1") : QStringLiteral("0"));
}

}  // namespace telvar::dataforms
