// The field control's keys, list lookup, search button, origin forms and validation.
#include "Campo.h"
#include "CampoApoyo.h"

#include "Ask.h"
#include "DlgNota.h"
#include "DlgPersonal.h"
#include "FrmListaValores.h"
#include "GeneralBDDatos.h"
#include "GeneralPRG.h"
#include "Porcentaje.h"
#include "SqlText.h"
#include "SesionPrg.h"
#include "TsrADO.h"
#include "TsrKeyCodes.h"
#include "TsrTwips.h"
#include "VbConvert.h"
#include "VbError.h"
#include "VbFormat.h"
#include "VbStrings.h"

#include <QApplication>
#include <algorithm>
#include <QCheckBox>
#include <QFocusEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QToolButton>

namespace telvar::dataforms {

using namespace apoyo;

// ---------------------------------------------------------------------------------------------
// Keys

bool Campo::eventFilter(QObject* obj, QEvent* e) {
    // Returning true swallows the event; false lets the watched widget handle it as usual. Focus
    // events are only observed, so their branches return false. A key press goes through the
    // key-code step first and the character step second, and either can stop it.
    try {
        if (e->type() == QEvent::FocusIn) {
            const auto r = static_cast<QFocusEvent*>(e)->reason();
            // Focus that arrives because a window was activated or a popup closed is not the user
            // entering the field, so the entry handling must not run on it.
            if (r == Qt::ActiveWindowFocusReason || r == Qt::PopupFocusReason) return false;
            if (obj == txtCampo_) EnfoqueTxt();
            else if (obj == txtCampoML_) EnfoqueML();
            else if (obj == cmdBuscar_) EstaBuscando = false;
            else if (obj == casilla_) {
                casilla_->setStyleSheet(QStringLiteral("background: ") + kAmarillo + u';');
                shaCampo_->setStyleSheet(QStringLiteral("#shaCampo { background: ") + kAmarillo +
                                         QStringLiteral("; border-radius: 6px; }"));
            }
            return false;
        }
        if (e->type() == QEvent::FocusOut) {
            const auto r = static_cast<QFocusEvent*>(e)->reason();
            // The same test as on entry: without it, a dialog opened from this field would run
            // LostFocus while the user is still working on the value.
            if (r == Qt::ActiveWindowFocusReason || r == Qt::PopupFocusReason) return false;
            if (obj == txtCampo_) LostFocus();
            else if (obj == txtCampoML_) txtCampoML_->setStyleSheet(QStringLiteral("background: white;"));
            else if (obj == casilla_) {
                casilla_->setStyleSheet(QString());
                shaCampo_->setStyleSheet(
                    QStringLiteral("#shaCampo { background: white; border: 1px solid gray; border-radius: 6px; }"));
            }
            return false;
        }
        if (e->type() != QEvent::KeyPress) return false;
        auto* k = static_cast<QKeyEvent*>(e);
        // Tab and Shift+Tab leave before the host or the lock can take them, so the user can still
        // move out of a locked box.
        if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) return false;
        // Keys without a code of their own (punctuation) only type their character.
        const int codigo = TsrKeyCodes::keyCode(k->key());
        const int shift = TsrKeyCodes::shiftMask(k->modifiers());
        // A key without text, such as an arrow or F11, gives a null QChar and takes part only in
        // the key-code step.
        QChar c = k->text().isEmpty() ? QChar() : k->text().at(0);

        if (obj == txtCampo_) {
            // A locked box swallows the key here, before a host signal or a shortcut such as F11
            // can run.
            if (locked_) return true;
            if (codigo != 0 && TeclaTxt(codigo, shift)) return true;
            if (c.isNull()) return false;
            const QChar antes = c;
            if (CaracterTxt(c)) return true;
            // CaracterTxt may have changed the character, but the event still carries the old one,
            // so the new one is inserted by hand and the event swallowed. A point typed in a
            // NUMERO box comes back as a comma: the comma is inserted and the point never arrives.
            // An unchanged character is left to the box.
            if (c != antes && c.unicode() >= 32) {
                txtCampo_->insert(QString(c));
                return true;
            }
            return false;
        }
        if (obj == txtCampoML_) {
            if (codigo != 0 && TeclaML(codigo, shift)) return true;
            if (c.isNull()) return false;
            const QChar antes = c;
            if (CaracterML(c)) return true;
            if (c != antes && c.unicode() >= 32) {
                txtCampoML_->insertPlainText(QString(c));
                return true;
            }
            return false;
        }
        if (obj == cmdBuscar_) {
            // Ctrl+F12 marks the validation as pending: Validar then accepts a value off the list
            // without asking, though its type and length checks still apply.
            if (codigo == kF12 && shift == kCtrl) {
                ValidacionPendiente = true;
                return true;
            }
            return false;
        }
        if (obj == casilla_ && !c.isNull()) {
            // The host answers through this variable: setting it to 0 cancels the key.
            int ascii = c.unicode();
            emit KeyPress(ascii);
            return ascii == 0;
        }
    } catch (const VbError& err) {
        // Nothing may cross the event loop: the error is told here.
        EstaBuscando = false;
        Ask::msgBox(QStringLiteral("Ocurrio el error ") + QString::number(err.number()) + QStringLiteral(": ") +
                        err.description(),
                    vbOKOnly, QStringLiteral("Error inesperado"));
        // The key is swallowed after an error, so its character is not typed on top of an action
        // that stopped halfway.
        return true;
    }
    return false;
}

// Handles a key that has a code, in a fixed order: Delete guard, KeyDown, PresionoTecla, then the
// field's own shortcuts. True means the key is used up and must not reach the box. Validar also
// calls it, with F11 or F3, so those actions raise the same host signals as a real key.
bool Campo::TeclaTxt(int codigo, int shift) {
    const QString fg = FormaGenerar.toUpper();
    // Delete passes only when FormaGenerar is empty or one of these words. With FORMULA, for
    // example, it is swallowed before the host hears of it.
    if (codigo == kSupr && !(fg.isEmpty() || EsUna(fg, {"DIGITAR", "ESCOGER", "CODPROD", "RECORDAR", "SCANNER", "BASCULA"})))
        return true;
    // Copies, because the host may rewrite them, while codigo keeps the key really pressed for the
    // comparison at the end.
    int kc = codigo, sh = shift;
    // The host's slots must be connected directly: their changes to kc and sh have to be in place
    // when emit returns.
    emit KeyDown(kc, sh);
    // A 0 left by KeyDown cancels the key here, so PresionoTecla is not emitted for it.
    if (kc == 0) return true;
    emit PresionoTecla(kc, sh);
    switch (kc) {
    case kF11:
        cmdBuscar_Click();
        return true;
    case kF3:
        AbrirOrigen(1);
        return true;
    case kF6:
        AbrirOrigen(2);
        return true;
    case kF12:
        // Ctrl must be the only modifier; F12 in another combination falls out of the switch and
        // is treated like an ordinary key.
        if (sh == kCtrl) {
            ValidacionPendiente = true;
            return true;
        }
        break;
    default:
        break;
    }
    return kc != codigo;  // a key the host replaced is not typed as the original
}

// Returns true to refuse the character. On false, c holds what should be typed, and the caller
// compares it with the original to see whether it must insert it itself.
bool Campo::CaracterTxt(QChar& c) {
    int k = c.unicode();
    emit KeyPress(k);
    if (k == 0) return true;
    // This stands before the test for control keys, so these modes refuse Backspace as well. The
    // host has already had its KeyPress.
    if (EsUna(FormaGenerar.toUpper(), {"AUTO", "FORMULA", "DESCRIBIR", "ETIQUETA", "VENDEDOR"})) return true;
    // Backspace, Enter and Esc have to skip the number filter below, which would refuse them for
    // not being digits.
    if (k == 8 || k == kEnter || k == 27) {
        c = QChar(k);
        return false;
    }
    if (tipoDatos_ == QLatin1String("NUMERO")) {
        // Point and comma both serve as the decimal mark and become a comma. A second one is
        // refused unless the text being typed over holds the first: in "1,5" with ",5" selected, a
        // point is accepted and leaves "1,".
        if (k == u',' || k == u'.') {
            if (txtCampo_->text().contains(u',') && !txtCampo_->selectedText().contains(u',')) return true;
            k = u',';
        } else if (!(QChar(k).isDigit() || k == u'-')) {
            // Only the kind of character is judged here, not its place; whether the whole text is
            // a number is left to Validar.
            return true;
        }
    }
    QChar r(k);
    if (Formato == QLatin1String("UCASE")) r = r.toUpper();
    else if (Formato == QLatin1String("LCASE")) r = r.toLower();
    c = r;
    return false;
}

// The key step of the multi-line box. It raises KeyDown but not PresionoTecla, and F11 opens a
// note editor here instead of the list.
bool Campo::TeclaML(int codigo, int shift) {
    if (codigo == kEnter && shift == kCtrl) return true;
    // With AUTO only Enter, Page Up (33), Page Down (34) and the arrows (37 to 40) pass. The test
    // comes before the one for F11, so the note editor cannot be opened on such a field.
    if (FormaGenerar.toUpper() == QLatin1String("AUTO") &&
        !(codigo == kEnter || codigo == 33 || codigo == 34 || (codigo >= 37 && codigo <= 40)))
        return true;
    if (codigo == kF11) {
        DlgNota nota(window());
        nota.setNota(txtCampoML_->toPlainText());
        nota.exec();
        // The box takes the edited note only when the dialog reports Ok; otherwise its text stays
        // as it was.
        if (nota.Ok) txtCampoML_->setPlainText(nota.Nota());
        return true;
    }
    int kc = codigo, sh = shift;
    emit KeyDown(kc, sh);
    return kc == 0;
}

// Code 13 is refused whatever FormaGenerar says, though the host sees it first. As in CaracterTxt,
// c returns the character the host may have replaced.
bool Campo::CaracterML(QChar& c) {
    int k = c.unicode();
    emit KeyPress(k);
    if (k == 0 || k == kEnter) return true;
    if (FormaGenerar.toUpper() == QLatin1String("AUTO")) return true;
    c = QChar(k);
    return false;
}

// ---------------------------------------------------------------------------------------------
// Lookup

void Campo::CargarBus(std::uint8_t IdxCampo, const QString& TipoOrigen, const QString& OrigenSQL,
                      std::uint8_t IdCampoDep, const QString& AnchoCols, std::uint8_t /*CantCols*/,
                      std::uint8_t IdCampoDev, bool ForzarLis, bool Buscar) {
    // The query is stored with its {name} markers, which NormalizarSQL fills in at each use, so a
    // lookup follows later changes of the session or of other fields.
    idxCampo_ = IdxCampo;
    tipoOrigen_ = TipoOrigen;
    origenSQL_ = OrigenSQL;
    idCampoDep_ = IdCampoDep;
    anchoCols_ = AnchoCols;
    idCampoDev_ = IdCampoDev;
    Forzarlista = ForzarLis;
    // FormaGenerar decides here whether the lookup is active, so it has to be set before this
    // call.
    const QString fg = FormaGenerar.toUpper();
    if (fg == QLatin1String("ESCOGER")) {
        TieneBusqueda = Buscar;
        g_[cmdBuscar].visible = true;
    } else if (fg == QLatin1String("DESCRIBIR") || fg == QLatin1String("RECUPERAR")) {
        TieneBusqueda = Buscar;
    } else {
        TieneBusqueda = false;
    }
    Aplicar();
}

// Copies the query and puts a value in place of each {name}: the names listed below come from the
// session or this field, others are asked of the host through BuscarDato. An empty result means
// that the query must not run, and each caller tests for it.
QString Campo::NormalizarSQL(const QString& sql) {
    QString r;
    // Where the text written so far stands: outside quotes, or inside '...' or "...".
    auto comilla = [&r]() -> QChar {
        QChar dentro;
        // The scan starts from the beginning of r at each marker, because the values already
        // inserted are part of the text whose quotes count.
        for (int i = 0; i < r.size(); ++i) {
            const QChar ch = r.at(i);
            if (dentro.isNull()) {
                if (ch == u'\'' || ch == u'"') dentro = ch;
            } else if (ch == u'\\') {
                // A backslash inside quotes hides the next character, so an escaped quote does not
                // close the literal.
                ++i;
            } else if (ch == dentro) {
                dentro = QChar();
            }
        }
        return dentro;
    };
    // The only shape accepted outside quotes: "-3" and "12.50" pass, while "1,5", "CV" or an empty
    // value make the whole query come back empty.
    static const QRegularExpression numero(QStringLiteral("^-?\\d+(\\.\\d+)?$"));
    // False when the value may not stand where it goes.
    auto insertar = [&](QString valor) {
        const QChar q = comilla();
        if (q.isNull()) {
            if (!numero.match(valor).hasMatch()) return false;
        } else if (q == u'\'') {
            valor = ado::sqlEscape(valor);
        } else {
            // Here the double quote would close the literal, so it gets a backslash, the same
            // escape that comilla skips over.
            valor = ado::sqlEscape(valor, ado::SqlQuote::Escaped).replace(u'"', QStringLiteral("\\\""));
        }
        r += valor;
        return true;
    };

    const SesionPrg& s = Sesion();
    int pos = 0;
    for (;;) {
        const int a = sql.indexOf(u'{', pos);
        if (a < 0) {
            r += sql.mid(pos);
            break;
        }
        r += sql.mid(pos, a - pos);
        const int b = sql.indexOf(u'}', a + 1);
        if (b < 0) {
            // An opening brace that is never closed is dropped, and copying goes on with the text
            // behind it.
            pos = a + 1;
            continue;
        }
        const QString nombre = sql.mid(a + 1, b - a - 1);
        pos = b + 1;
        const QString n = nombre.toUpper();
        QString valor;
        // Names are compared in upper case. The date of @FECHAPROG is written with slashes, so it
        // can only stand inside quotes; @LISTAPRED is removed and leaves nothing in its place.
        if (n == QLatin1String("@PUESTO")) valor = QString::number(s.puesto);
        else if (n == QLatin1String("@NOMPUESTO")) valor = s.nombrePuesto;
        else if (n == QLatin1String("@MES")) valor = s.mesACT;
        else if (n == QLatin1String("@PRED")) valor = ValorPred.toText();
        else if (n == QLatin1String("@FECHAPROG")) valor = VbFormat::formatDate(s.fechaProg, QStringLiteral("yyyy/mm/dd"));
        else if (n == QLatin1String("@LISTAPRED")) continue;
        else {
            QString variable = n, respuesta;
            // Starts as false, so a name that no slot answers counts as unknown.
            bool ok = false;
            emit BuscarDato(variable, respuesta, ok);
            if (ok) {
                valor = respuesta;
            } else if (n == QLatin1String("CLIENTE")) {
                valor = QStringLiteral("CV");
            } else if (n == QLatin1String("TIPOCOMPROBANTE")) {
                // Without an answer for TIPOCOMPROBANTE the whole query is given up, whereas
                // another unknown name is reported and just left out.
                return QString();
            } else {
                Ask::msgBox(QStringLiteral("Variable ") + nombre + QStringLiteral(" no definida"));
                continue;
            }
        }
        if (!insertar(valor)) return QString();
    }
    return r;
}

// Looks up the box's text and leaves two answers: the description and estaEnLista_, which Validar
// reads right after the call. A field without a lookup accepts any text as listed.
void Campo::Describir(const QString& Operador) {
    if (!TieneBusqueda) {
        estaEnLista_ = true;
        setDescrip(QString());
        return;
    }
    try {
        const QString tipo = tipoOrigen_.toUpper();
        const QString texto = txtCampo_->text();
        if (tipo == QLatin1String("LISTA")) {
            estaEnLista_ = false;
            // Letter case and outer blanks do not count. With the list "Alta, Baja", the text
            // "baja " matches the second entry and the description becomes "BAJA".
            const QString buscado = texto.trimmed().toUpper();
            for (const QString& v : origenSQL_.split(u',')) {
                if (v.trimmed().toUpper() == buscado) {
                    estaEnLista_ = true;
                    setDescrip(buscado);
                    break;
                }
            }
            return;
        }
        QString op = Operador.trimmed().toUpper();
        // An operator outside this set becomes "=", so op can go into the filter text as it
        // stands.
        if (!EsUna(op, {">", "<", ">=", "<=", "=", "<>", "LIKE"})) op = QStringLiteral("=");

        if (texto.isEmpty()) {
            setDescrip(QStringLiteral(". . . "));
            estaEnLista_ = false;
            if (Forzarlista) emit BuscarEnLista();
            return;
        }
        if (origenSQL_.isEmpty()) return;
        const QString sql = NormalizarSQL(origenSQL_).toLower();
        if (sql.trimmed().isEmpty()) {
            setDescrip(QString());
            return;
        }
        dbaccess::TsrADO& ed = SesionED();
        ado::RecordsetPtr rs = ed.OpenRS(sql, ado::adLockOptimistic, ado::adOpenStatic, false, true);
        if (!rs) {
            if (ed.LastErrorNumber() == 180)
                Ask::msgBox(QStringLiteral("Ha perdido conexion con el Servidor. \r\n") +
                            QStringLiteral("Se recomienda salir del Sistema y volver a entrar"));
            setDescrip(QString());
            return;
        }
        if (rs->RecordCount() == 0) {
            rs->Close();
            return;
        }
        // Both columns are found by position in the query. The type of the key column decides
        // whether the text is compared as text or as a number.
        const ado::Field llave = rs->Fields().Item(idCampoDep_);
        const int tipoLlave = llave.Type();
        const QString columna = u'[' + llave.Name() + u']';
        QString condicion;
        if (tipoLlave == 10 || tipoLlave == ado::adVarChar || tipoLlave == ado::adVarWChar) {
            const QString t = texto.trimmed();
            // Blank text and a lone *, %, - or ; form no condition, so they end as not found
            // instead of matching rows as wildcards.
            if (!t.isEmpty() && !EsUna(t, {"*", "%", "-", ";"})) {
                QString lit = t;
                // A quote inside the literal is doubled, and LIKE gets a closing % to search by
                // beginnings: D'A becomes 'D''A%'.
                lit.replace(u'\'', QStringLiteral("''"));
                if (op == QLatin1String("LIKE")) lit += u'%';
                condicion = columna + u' ' + op + QStringLiteral(" '") + lit + u'\'';
            }
        } else if (const auto n = VbConvert::normalizeNumber(texto.trimmed())) {
            // A numeric key is compared for equality whatever operator was asked for. Text that is
            // no number leaves the condition empty.
            condicion = columna + QStringLiteral(" = ") + *n;
        }
        bool hallado = false;
        if (!condicion.isEmpty()) {
            rs->setFilter(condicion);
            if (rs->RecordCount() > 0) {
                rs->MoveFirst();
                // The first matching row gives the description. A null shows as !NULL, which tells
                // it apart from an empty one.
                const Variant d = rs->Fields().Item(idCampoDev_).Value();
                setDescrip(d.isNull() ? QStringLiteral("!NULL") : d.toText());
                hallado = true;
            }
        }
        // A text that forms no condition matches nothing.
        if (!hallado) setDescrip(QString());
        estaEnLista_ = hallado;
        rs->Close();
    } catch (const VbError&) {
        // The error goes on only when debugging; otherwise the lookup ends quietly with what was
        // set so far.
        if (Depurando()) throw;
    }
}

// Lets the user pick a value from the lookup. EstaBuscando goes up first, so that a Validar
// running while the list is open stops before its length and list checks.
void Campo::cmdBuscar_Click() {
    if (!TieneBusqueda) return;
    EstaBuscando = true;
    const QString tipo = tipoOrigen_.toUpper();
    if (tipo == QLatin1String("SQL")) {
        const QString sql = NormalizarSQL(origenSQL_);
        Variant dev;
        QString desc, registro;
        long long filas = 0;
        // An empty query opens no list and counts as nothing chosen.
        const bool elegido = !sql.isEmpty() && GeneralBD::BuscarEnLista(anchoCols_, txtCampo_->text(), idCampoDep_, dev,
                                                                        sql, desc, registro, filas,
                                                                        QStringLiteral("BOUND"));
        if (!elegido) {
            txtCampo_->setFocus(Qt::OtherFocusReason);
            return;
        }
        if (!NuevoEditado) return;
        txtCampo_->setText(dev.toText());
        HuboCambios = true;
        emit FueModificado();
        // Has to drop before the focus moves on, or a Validar run on leaving would skip the length
        // and list checks of the new value.
        EstaBuscando = false;
        // EnviarTab sends Tab to the widget in focus, so with a visible button the move starts
        // from there and not from the box.
        if (g_[cmdBuscar].visible) cmdBuscar_->setFocus(Qt::OtherFocusReason);
        EnviarTab();
    } else if (tipo == QLatin1String("LISTA")) {
        FrmListaValores lista(window());
        lista.ListaValores = origenSQL_;
        lista.ParteIni = txtCampo_->text();
        lista.exec();
        if (NuevoEditado && !lista.ValorRetornado.isEmpty()) {
            txtCampo_->setText(lista.ValorRetornado);
            if (g_[cmdBuscar].visible) cmdBuscar_->setFocus(Qt::OtherFocusReason);
            EnviarTab();
        }
    }
}

// Opens the form named in FormOrigen with the box's text; F3 asks for modo 1 and F6 for modo 2.
// The box changes only if OpenNR returns true.
void Campo::AbrirOrigen(int modo) {
    if (FormOrigen.isEmpty()) return;
    EstaBuscando = true;
    QString prg = QStringLiteral("FrmNR"), dev;
    const bool devolvio = GeneralPRG::OpenNR(FormOrigen, prg, dev, modo, txtCampo_->text());
    if (devolvio) txtCampo_->setText(dev);
    EstaBuscando = false;
}

// Uses the lookup's query as the source of the value itself. An empty query, for instance after a
// refused marker, leaves the box alone.
void Campo::GenerarValor() {
    const QString sql = NormalizarSQL(origenSQL_);
    if (sql.isEmpty()) return;
    EscribirTxt(GeneralBD::EjecutarSQL(sql, conexion_));
}

void Campo::EnviarTab() {
    QWidget* f = QApplication::focusWidget();
    if (!f) f = g_[cmdBuscar].visible ? static_cast<QWidget*>(cmdBuscar_) : txtCampo_;
    // sendEvent delivers at once, so a local event is enough; a posted one would have to outlive
    // this method.
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(f, &tab);
}

// ---------------------------------------------------------------------------------------------
// Validation

void Campo::Validar(bool& Cancelar) {
    // Checks run in a fixed order: date, number, minimum length, list. A failed check sets
    // Cancelar to true and nothing here sets it back, so the caller has to pass it in as false.
    if (!NuevoEditado || locked_) return;
    const SesionPrg& s = Sesion();
    auto aviso = [](const QString& t) { Ask::msgBox(t, vbOKOnly, QString()); };
    const QString tipo = tipoDatos_;
    if (tipo == QLatin1String("FECHA")) {
        const QString t = valor_.toText().trimmed();
        if (t.isEmpty()) {
            if (ControlFecha) {
                aviso(QStringLiteral("Es Obligatorio digitar una Fecha que Corresponda al Año Fiscal << ") + s.anioFiscal +
                      QStringLiteral(" >> y al MesActivo << ") + s.mesACT.right(2) + QStringLiteral(" >>"));
                // The refused empty box is filled with the session's date as a proposal, and the
                // user still has to confirm it because Cancelar is set.
                txtCampo_->setText(VbConvert::dateToString(s.fechaProg));
                Cancelar = true;
                return;
            }
        } else {
            const auto fecha = VbConvert::parseDate(t);
            if (!fecha) {
                aviso(QStringLiteral("En este campo debe digitar una Fecha"));
                Cancelar = true;
                txtCampo_->setFocus(Qt::OtherFocusReason);
                return;
            }
            if (ControlFecha) {
                // mesACT is read as two year digits on the left and two month digits on the right,
                // so both parts are padded: 2007 gives 7 and then "07".
                const QString anio = QStringLiteral("%1").arg(VbDate::year(*fecha) % 100, 2, 10, QLatin1Char('0'));
                const QString mes = QStringLiteral("%1").arg(VbDate::month(*fecha), 2, 10, QLatin1Char('0'));
                if (anio != s.mesACT.left(2)) {
                    aviso(QStringLiteral("Esta fecha no pertenece a este Año"));
                    Cancelar = true;
                    return;
                }
                const QString activo = s.mesACT.right(2);
                // An active month of 00 or 13 accepts any month, but the year test above still
                // applies.
                if (mes != activo && activo != QLatin1String("00") && activo != QLatin1String("13")) {
                    aviso(QStringLiteral("Esta fecha no pertenece a este mes"));
                    Cancelar = true;
                    return;
                }
            }
        }
    }
    if (tipo == QLatin1String("NUMERO") && !VbConvert::isNumeric(valor_)) {
        aviso(QStringLiteral("En este campo debe digitar un Número"));
        Cancelar = true;
        return;
    }
    // The type checks above also apply during a search. The group signal and the length and list
    // checks wait until no search or internal write is under way.
    if (EstaBuscando || MovPrivado) return;
    const QString nombre = NombreCampo.toUpper();
    if (nombre == QLatin1String("GRUPOEM") || nombre == QLatin1String("CODIGOSP")) emit CambioGrupo();

    const QString visto = tipo == QLatin1String("TEXTOML") ? txtCampoML_->toPlainText() : txtCampo_->text();
    // The length is measured on what the box shows, not on valor_.
    if (visto.length() < LongitudMin) {
        Cancelar = true;
        EstaBuscando = false;
        if (g_[cmdBuscar].visible) {
            aviso(QStringLiteral("Debe digitar por lo menos ") + QString::number(LongitudMin) +
                  QStringLiteral(" caracteres"));
            cmdBuscar_->setFocus(Qt::OtherFocusReason);
        } else {
            aviso(QStringLiteral("Este campo requiere un mínimo de ") + QString::number(LongitudMin) +
                  QStringLiteral(" Caracteres"));
            txtCampo_->setFocus(Qt::OtherFocusReason);
        }
        return;
    }

    // An exact match is asked for here; estaEnLista_ carries the answer.
    Describir(QStringLiteral("="));
    if (estaEnLista_) return;
    setDescrip(QString());
    if (ValidacionPendiente) return;
    cmdBuscar_->setEnabled(true);
    // When the list is not compulsory, an unknown value is kept and merely labelled, and Cancelar
    // stays untouched.
    if (!Forzarlista) {
        setDescrip(QStringLiteral("NO EXISTE"));
        return;
    }
    // The answer is used as the position of the option in the text, counted from 0: 0 shows the
    // list, 1 returns to typing, 2 opens the origin form to create an item.
    const int r = DlgPersonal::MensajePersonal(
        QStringLiteral("Valor Obligatorio"), QStringLiteral("Este campo exige un valor de la Lista\n¿Qué desea hacer?"),
        QStringLiteral("Mostrar Lista; Digitar un Valor; Crear un Item; Validacion Pendiente"), 0, 3);
    switch (r) {
    case 0:
        Cancelar = true;
        txtCampo_->setFocus(Qt::OtherFocusReason);
        // Going through the key handler, and not straight to the search, lets the host's KeyDown
        // cancel or replace the action.
        TeclaTxt(kF11, 0);
        break;
    case 1:
        Cancelar = true;
        txtCampo_->setFocus(Qt::OtherFocusReason);
        break;
    case 2:
        Cancelar = true;
        txtCampo_->setFocus(Qt::OtherFocusReason);
        TeclaTxt(kF3, 0);
        break;
    default:
        // Cancelar is left alone, so the value goes through, and while the flag stays up later
        // checks do not ask again.
        ValidacionPendiente = true;
        estaEnLista_ = false;
        break;
    }
}


}  // namespace telvar::dataforms
