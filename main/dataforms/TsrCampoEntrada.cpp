// TsrCampo: keys, lookup, description, validation and the markers of the lookup SQL.
#include "TsrCampo.h"

#include "Ask.h"
#include "FrmListaValores.h"
#include "GeneralBDDatos.h"
#include "GeneralPRG.h"
#include "MarcadoresSQL.h"
#include "SesionPrg.h"
#include "TsrADO.h"
#include "TsrKeyCodes.h"
#include "UnansweredQuestion.h"
#include "VbConvert.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>

namespace telvar::dataforms {

namespace {

constexpr short kDelete = 46;
constexpr short kF3 = 114;
constexpr short kF6 = 117;
constexpr short kF11 = 122;
constexpr short kF12 = 123;
constexpr short kCtrl = 2;

// The static is built on the first call, so an opener can be installed before any control exists;
// all the controls share this one.
TsrCampo::AbridorNR& abridorNR() {
    static TsrCampo::AbridorNR abridor;
    return abridor;
}

// The comparison is exact, case included, so callers upper-case the value first; an empty string
// in the list matches an empty value.
bool en(const QString& v, std::initializer_list<const char*> lista) {
    for (const char* s : lista)
        if (v == QLatin1String(s)) return true;
    return false;
}

// Text columns of the data layer: fixed and variable, narrow and wide, long.
bool esColumnaTexto(int tipo) { return en(QString::number(tipo), {"10", "129", "130", "200", "201", "202", "203"}); }

}  // namespace

// Applies to every TsrCampo at once. An empty function brings back GeneralPRG::OpenNR, because
// abrirFormularioNR tests the opener before it calls it.
void TsrCampo::setAbridorNR(AbridorNR abridor) { abridorNR() = std::move(abridor); }

// --- events of the boxes ---

bool TsrCampo::eventFilter(QObject* o, QEvent* e) {
    // Focus events are only observed: returning false lets the box go on with its own handling,
    // such as showing the caret.
    if (e->type() == QEvent::FocusIn) {
        if (o == txtCampo_) txtCampo_GotFocus();
        else if (o == txtCampoML_) txtCampoML_GotFocus();
        else if (o == cmdBuscar_) EstaBuscando = false;
        else if (o == casilla_) {
            QPalette pal = casilla_->palette();
            pal.setColor(QPalette::Window, pal.color(QPalette::Shadow));
            casilla_->setPalette(pal);
        }
        return false;
    }
    if (e->type() == QEvent::FocusOut) {
        if (o == txtCampo_) LostFocus();
        else if (o == txtCampoML_) {
            // This box goes back to plain white, while the single-line box gets back the colour it
            // had when it was entered.
            QPalette pal = txtCampoML_->palette();
            pal.setColor(QPalette::Base, Qt::white);
            txtCampoML_->setPalette(pal);
        } else if (o == casilla_) {
            // An empty palette drops the shadow colour set on entry, and the check box inherits
            // its colours from its parent again.
            casilla_->setPalette(QPalette());
        }
        return false;
    }
    if (e->type() != QEvent::KeyPress) return false;
    auto* k = static_cast<QKeyEvent*>(e);
    // The code and the shift state travel by reference through the key-down methods and the
    // signals. Whoever sets the code to 0 cancels the key.
    short codigo = short(TsrKeyCodes::keyCode(k->key()));
    short shift = short(TsrKeyCodes::shiftMask(k->modifiers()));
    const QString texto = k->text();
    // Tab and Delete may carry a text, but they are not typed characters, so they go through
    // key-down only and never reach the key-press step.
    const bool caracter = !texto.isEmpty() && texto.at(0) != u'\t' && k->key() != Qt::Key_Delete;
    short ascii = caracter ? short(texto.at(0).unicode()) : 0;
    // Both Enter keys count as 13 even when the event brings no text, which is why the tests below
    // let 13 pass without a character.
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) ascii = 13;

    // A key without a code of its own (punctuation) cannot be cancelled through it.
    const bool conCodigo = codigo != 0;
    if (o == txtCampo_) {
        txtCampo_KeyDown(codigo, shift);
        // Returning true keeps the key from the box. For example, Delete with FormaGenerar "AUTO"
        // has its code set to 0 by txtCampo_KeyDown, so nothing is erased.
        if (conCodigo && codigo == 0) return true;
        if (!caracter && ascii != 13) return false;
        const short antes = ascii;
        txtCampo_KeyPress(ascii);
        if (ascii == 0) return true;
        // Qt would insert the original character, so a replaced one is inserted by hand and the
        // event is consumed. With type "NUMERO", a typed point comes back as a comma: the comma is
        // inserted and the point never arrives.
        if (ascii != antes) {
            txtCampo_->insert(QString(QChar(ushort(ascii))));
            return true;
        }
        return false;
    }
    if (o == txtCampoML_) {
        txtCampoML_KeyDown(codigo, shift);
        if (conCodigo && codigo == 0) return true;
        if (!caracter && ascii != 13) return false;
        txtCampoML_KeyPress(ascii);
        // Enter arrives here as 13 and txtCampoML_KeyPress sets it to 0, so it is consumed and
        // adds no line break.
        return ascii == 0;
    }
    if (o == casilla_) {
        if (caracter) {
            emit KeyPress(ascii);
            if (ascii == 0) return true;
        }
        return false;
    }
    if (o == cmdBuscar_) {
        cmdBuscar_KeyDown(codigo, shift);
        return conCodigo && codigo == 0;
    }
    return false;
}

void TsrCampo::txtCampo_KeyDown(short& KeyCode, short& Shift) {
    if (locked_) return;
    const QString forma = FormaGenerar.toUpper();
    // With any other way of filling the field, such as "AUTO" or "FORMULA", Delete is refused
    // before the signals go out, so the host does not hear of it.
    if (!en(forma, {"DIGITAR", "ESCOGER", "CODPROD", "RECORDAR", "SCANNER", "BASCULA", ""})) {
        if (KeyCode == kDelete) {
            KeyCode = 0;
            return;
        }
    }
    // Both signals share the same variables, so the second sees what the first handler left and
    // the switch acts on the final code. A handler that sets 0 stops F11, F3, F6 and F12 here.
    emit KeyDown(KeyCode, Shift);
    emit PresionoTecla(KeyCode, Shift);
    switch (KeyCode) {
    case kF11: cmdBuscar_Click(); break;
    case kF3:
        // F3 and F6 open the same form and differ only in the mode, 1 or 2; without FormOrigen
        // they do nothing.
        if (!FormOrigen.isEmpty()) abrirFormularioNR(1);
        break;
    case kF6:
        if (!FormOrigen.isEmpty()) abrirFormularioNR(2);
        break;
    case kF12:
        // The shift state must be Ctrl alone. The flag lets Validar accept a value that is not in
        // the list, until the next text change clears it.
        if (Shift == kCtrl) ValidacionPendiente = true;
        break;
    default: break;
    }
}

void TsrCampo::txtCampo_KeyPress(short& KeyAscii) {
    // The host gets the key even when typing is refused below, since the mode is tested only
    // afterwards.
    emit KeyPress(KeyAscii);
    if (en(FormaGenerar.toUpper(), {"AUTO", "FORMULA", "DESCRIBIR", "ETIQUETA", "VENDEDOR"})) {
        KeyAscii = 0;
        return;
    }
    // A cancelled key, backspace, Enter and Escape skip the filters; otherwise the numeric filter
    // would swallow them.
    if (KeyAscii == 0 || KeyAscii == 8 || KeyAscii == 13 || KeyAscii == 27) return;
    if (tipo_ == QStringLiteral("NUMERO")) {
        if (KeyAscii == u',' || KeyAscii == u'.') {
            // Point and comma both give a decimal comma, and only one is allowed: in "12" a point
            // becomes a comma, in "12,5" it is dropped.
            KeyAscii = txtCampo_->text().contains(u',') ? 0 : short(u',');
        } else if (!((KeyAscii >= u'0' && KeyAscii <= u'9') || KeyAscii == u'-')) {
            KeyAscii = 0;
        }
    }
    const QString f = Formato.toUpper();
    // Only the code changes here; eventFilter notices the difference and inserts the converted
    // letter.
    if (KeyAscii > 0 && f == QStringLiteral("UCASE")) KeyAscii = short(QChar(ushort(KeyAscii)).toUpper().unicode());
    else if (KeyAscii > 0 && f == QStringLiteral("LCASE")) KeyAscii = short(QChar(ushort(KeyAscii)).toLower().unicode());
}

void TsrCampo::txtCampoML_KeyDown(short& KeyCode, short& Shift) {
    // Ctrl with Enter is cancelled before KeyDown is emitted, so the host never receives it.
    if (KeyCode == 13 && (Shift & kCtrl)) {
        KeyCode = 0;
        return;
    }
    // An automatic field keeps only the codes in this list. For the others KeyDown is still
    // emitted, but with the code already at 0.
    if (FormaGenerar.toUpper() == QStringLiteral("AUTO") && !en(QString::number(KeyCode), {"13", "33", "34", "37", "38", "39", "40"}))
        KeyCode = 0;
    emit KeyDown(KeyCode, Shift);
}

void TsrCampo::txtCampoML_KeyPress(short& KeyAscii) {
    emit KeyPress(KeyAscii);
    if (KeyAscii == 13) KeyAscii = 0;
    if (FormaGenerar.toUpper() == QStringLiteral("AUTO")) KeyAscii = 0;
}

void TsrCampo::cmdBuscar_KeyDown(short& KeyCode, short& Shift) {
    if (KeyCode == kF12 && Shift == kCtrl) ValidacionPendiente = true;
}

void TsrCampo::abrirFormularioNR(int modo) {
    // While this is set, Validar stops after its date and number checks, so losing the focus to
    // the form does not raise the list question.
    EstaBuscando = true;
    QString valor = txtCampo_->text();
    bool devolvio = false;
    // An installed opener receives the text and returns its result in the same variable, whereas
    // OpenNR returns it in a separate one.
    if (abridorNR()) {
        devolvio = abridorNR()(FormOrigen, modo, valor);
    } else {
        QString ventana = QStringLiteral("FrmNR");
        QString devuelto;
        devolvio = GeneralPRG::OpenNR(FormOrigen, ventana, devuelto, modo, valor);
        valor = devuelto;
    }
    // The returned value is typed into the box, as the user would.
    if (devolvio) txtCampo_->setText(valor);
    EstaBuscando = false;
}

void TsrCampo::tabular(QWidget* desde) {
    // Tab moves on from the widget that has the focus, so the focus is set first. The event is
    // sent, not posted: it has passed through eventFilter and the widget by the time this returns.
    desde->setFocus();
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(desde, &tab);
}

// --- lookup ---

void TsrCampo::CargarBus(int IdxCampo, const QString& TipoOrigen, const QString& OrigenSQL, int IdCampoDep,
                         const QString& AnchoCols, const Variant& CantCols, int IdCampoDev, bool ForzarLis,
                         bool Buscar) {
    Q_UNUSED(CantCols);
    idxCampo_ = IdxCampo;
    tipoOrigen_ = TipoOrigen;
    origenSQL_ = OrigenSQL;
    idCampoDep_ = IdCampoDep;
    anchoCols_ = AnchoCols;
    idCampoDev_ = IdCampoDev;
    Forzarlista = ForzarLis;
    // The outcome depends on FormaGenerar, so that must be set before this call; changing it later
    // does not update TieneBusqueda here.
    const QString forma = FormaGenerar.toUpper();
    if (forma == QStringLiteral("ESCOGER")) {
        TieneBusqueda = Buscar;
        cmdBuscar_->show();
    } else if (forma == QStringLiteral("DESCRIBIR") || forma == QStringLiteral("RECUPERAR")) {
        TieneBusqueda = Buscar;
    } else {
        // The origin stays stored even without a lookup: a "GENERAR" field runs origenSQL_ when
        // its empty box gets the focus.
        TieneBusqueda = false;
    }
}

void TsrCampo::cmdBuscar_Click() {
    if (!TieneBusqueda) return;
    EstaBuscando = true;
    const QString origen = tipoOrigen_.trimmed().toUpper();
    if (origen == QStringLiteral("SQL")) {
        const QString sql = NormalizarSQL(origenSQL_);
        Variant valor;
        QString descripcion, registro;
        long long filas = 0;
        if (!GeneralBD::BuscarEnLista(anchoCols_, txtCampo_->text(), idCampoDep_, valor, sql, descripcion, registro, filas,
                                      QStringLiteral("BOUND"))) {
            // Nothing was chosen: the text stays and the user returns to the box.
            txtCampo_->setFocus();
        } else if (NuevoEditado) {
            mostrarEnTxt(valor.toText());
            HuboCambios = true;
            emit FueModificado();
            // Cleared before the focus moves on, so that a validation caused by leaving is not cut
            // short by the search state.
            EstaBuscando = false;
            tabular(cmdBuscar_);
        }
    } else if (origen == QStringLiteral("LISTA")) {
        FrmListaValores lista(window());
        lista.ListaValores = origenSQL_;
        lista.ParteIni = txtCampo_->text();
        // The dialog is modal, so its result can be read right after this; an empty result leaves
        // the box as it was.
        lista.exec();
        if (NuevoEditado && !lista.ValorRetornado.isEmpty()) {
            mostrarEnTxt(lista.ValorRetornado);
            // A hidden button cannot take the focus, so the Tab then starts from the box. isHidden
            // tells whether the button itself was hidden, even if the window is not on screen yet.
            tabular(cmdBuscar_->isHidden() ? static_cast<QWidget*>(txtCampo_) : cmdBuscar_);
        }
    }
}

// --- description ---

void TsrCampo::Describir(const QString& Operador) {
    if (!TieneBusqueda) {
        // Without a lookup there is no list to fail, so every value counts as found and Validar
        // accepts it.
        estaEnLista_ = true;
        setDescripcion(QString());
        return;
    }
    const QString origen = tipoOrigen_.trimmed().toUpper();
    const QString texto = txtCampo_->text();
    if (origen == QStringLiteral("LISTA")) {
        estaEnLista_ = false;
        for (const QString& item : origenSQL_.split(u',')) {
            // Case and outer blanks do not matter: with the list "Rojo,Verde", the text " verde "
            // is found and described as "VERDE". The operator is not used for lists, so a partial
            // text does not match.
            if (item.trimmed().toUpper() == texto.trimmed().toUpper()) {
                estaEnLista_ = true;
                setDescripcion(texto.trimmed().toUpper());
                break;
            }
        }
        return;
    }
    QString op = Operador.trimmed().toUpper();
    // An operator outside the list falls back to equality, which keeps arbitrary text out of the
    // filter.
    if (!en(op, {">", "<", ">=", "<=", "=", "<>", "LIKE"})) op = QStringLiteral("=");
    // The wildcard goes only at the end, so LIKE searches by prefix: "AB" is looked up as 'AB%'.
    const QString comodin = op == QStringLiteral("LIKE") ? QStringLiteral("%") : QString();
    if (texto.isEmpty()) {
        setDescripcion(QStringLiteral(". . . "));
        estaEnLista_ = false;
        // An empty box counts as not found; where a list value is compulsory, the host is told so.
        if (Forzarlista) emit BuscarEnLista();
        return;
    }
    // With no SQL to run, estaEnLista_ and the description keep their previous state.
    if (origenSQL_.isEmpty()) return;
    try {
        auto* ed = telvar::Sesion().fmED;
        // This is thrown inside the try, so the catch-all below hides it unless modoDepuracion is
        // on.
        if (!ed) throw VbError(91, QStringLiteral("Object variable or With block variable not set"));
        auto rs = ed->OpenRS(NormalizarSQL(origenSQL_), 3, 3, false, true);
        if (!rs) {
            setDescripcion(QString());
            return;
        }
        if (rs->RecordCount() == 0) return;
        // idCampoDep_ is the position of the key column the text is compared with; idCampoDev_ is
        // that of the column shown as description.
        const ado::Field llave = rs->Fields().Item(idCampoDep_);
        QString filtro;
        if (esColumnaTexto(llave.Type())) {
            QString t = texto.trimmed() + comodin;
            // Quotes are doubled so that one inside the text does not end the literal: D'or
            // becomes 'D''or'.
            t.replace(u'\'', QStringLiteral("''"));
            filtro = u'[' + llave.Name() + QStringLiteral("] ") + op + QStringLiteral(" '") + t + u'\'';
        } else {
            const auto numero = VbConvert::normalizeNumber(texto.trimmed());
            if (!numero || !VbConvert::isNumeric(Variant(texto.trimmed()))) {
                // A key column that is not text cannot be compared with a non-numeric text, so the
                // box is emptied and the value counts as not found.
                mostrarEnTxt(QString());
                setDescripcion(QString());
                estaEnLista_ = false;
                return;
            }
            // Numeric keys are compared by equality whatever the operator, so the prefix search
            // made while typing needs the whole number here.
            filtro = u'[' + llave.Name() + QStringLiteral("] = ") + *numero;
        }
        rs->setFilter(filtro);
        if (rs->RecordCount() == 0) {
            setDescripcion(QString());
            estaEnLista_ = false;
        } else {
            rs->MoveFirst();
            setDescripcion(rs->Fields().Item(idCampoDev_).Value().toText());
            estaEnLista_ = true;
        }
        rs->Close();
    } catch (const UnansweredQuestion&) {
        // This one must reach the caller in every mode, so it is caught ahead of the catch-all.
        throw;
    } catch (...) {
        // Other errors are dropped outside debugging, and estaEnLista_ keeps the value it had when
        // the error struck.
        if (telvar::Sesion().modoDepuracion) throw;
    }
}

// --- validation ---

void TsrCampo::Validar(bool& Cancel) {
    // Cancel is only ever set to true here, so the caller must pass it in as false.
    if (!NuevoEditado || locked_) return;
    const Variant v = Texto();
    // An empty date is accepted, while the numeric check below refuses an empty text.
    if (tipo_ == QStringLiteral("FECHA") && !v.toText().trimmed().isEmpty() && !VbConvert::isDate(Variant(v.toText().trimmed()))) {
        Ask::msgBox(QStringLiteral("En este campo debe digitar una Fecha"), vbOKOnly, GeneralPRG::TituloPrograma());
        Cancel = true;
        txtCampo_->setFocus();
        return;
    }
    if (tipo_ == QStringLiteral("NUMERO") && (v.toText().trimmed().isEmpty() || !VbConvert::isNumeric(v))) {
        Ask::msgBox(QStringLiteral("En este campo debe digitar un Número"), vbOKOnly, GeneralPRG::TituloPrograma());
        Cancel = true;
        return;
    }
    // The type checks above run even during a search; the length and list checks do not, nor do
    // they while the control itself is writing.
    if (EstaBuscando || MovPrivado) return;
    const QString nombre = NombreCampo.toUpper();
    if (nombre == QStringLiteral("GRUPOEM") || nombre == QStringLiteral("CODIGOSP")) emit CambioGrupo();
    if (v.toText().size() < LongitudMin) {
        const QString n = QString::number(LongitudMin);
        // With a visible button the focus goes there, ready for the lookup; otherwise it returns
        // to the box.
        if (!cmdBuscar_->isHidden()) {
            Ask::msgBox(QStringLiteral("Debe digitar por lo menos ") + n + QStringLiteral(" caracteres"), vbOKOnly,
                        GeneralPRG::TituloPrograma());
            Cancel = true;
            EstaBuscando = false;
            cmdBuscar_->setFocus();
        } else {
            Cancel = true;
            EstaBuscando = false;
            Ask::msgBox(QStringLiteral("Este campo requiere un mínimo de ") + n + QStringLiteral(" Caracteres"), vbOKOnly,
                        GeneralPRG::TituloPrograma());
            txtCampo_->setFocus();
        }
        return;
    }
    // While typing, the prefix search may find "ABC" for "AB"; here the value must match exactly,
    // so the lookup is repeated.
    Describir(QStringLiteral("="));
    if (estaEnLista_) return;
    setDescripcion(QString());
    if (ValidacionPendiente) return;
    cmdBuscar_->setEnabled(true);
    // When the list is not compulsory, an unknown value is only marked and Cancel stays as it was,
    // so the value is accepted.
    if (!Forzarlista) {
        setDescripcion(QStringLiteral("NO EXISTE"));
        return;
    }
    // The answer is the position of the chosen label, counted from 0, so the cases below must
    // follow the order of this text.
    const int r = Ask::buttons(QStringLiteral("Valor Obligatorio"),
                               QStringLiteral("Este campo exige un valor de la Lista") + QStringLiteral("\r\n") +
                                   QStringLiteral("¿Qué desea hacer?"),
                               QStringLiteral("Mostrar Lista; Digitar un Valor; Crear un Item; Validacion Pendiente"), 0, 3);
    short sinShift = 0;
    switch (r) {
    case 0: {
        Cancel = true;
        txtCampo_->setFocus();
        short f11 = kF11;
        // The choice is replayed as a key press, so the host's key signals run first and can still
        // cancel it. The method takes references, hence the local variables.
        txtCampo_KeyDown(f11, sinShift);
        break;
    }
    case 1:
        Cancel = true;
        txtCampo_->setFocus();
        break;
    case 2: {
        Cancel = true;
        txtCampo_->setFocus();
        short f3 = kF3;
        txtCampo_KeyDown(f3, sinShift);
        break;
    }
    default:
        // Cancel is left alone, so the user may leave. The next Validar stops before the question,
        // as long as the text does not change.
        ValidacionPendiente = true;
        estaEnLista_ = false;
        break;
    }
}

// --- markers ---

QString TsrCampo::NormalizarSQL(const QString& sql) {
    if (!sql.contains(u'{')) return sql;
    // Holds the value of the marker resolved just before, which "@LISTAPRED" repeats; the lambda
    // shares it by reference from one call to the next.
    QString anterior;
    auto resolver = [this, &anterior](const QString& mayus, const QString& escrito) {
        MarcadoresSQL::Reemplazo r;
        const SesionPrg& s = telvar::Sesion();
        if (mayus == QStringLiteral("@PUESTO")) r.valor = QString::number(s.puesto);
        else if (mayus == QStringLiteral("@NOMPUESTO")) r.valor = s.nombrePuesto;
        else if (mayus == QStringLiteral("@MES")) r.valor = s.mesACT;
        else if (mayus == QStringLiteral("@PRED")) r.valor = ValorPred.toText();
        else if (mayus == QStringLiteral("@FECHAPROG")) r.valor = GeneralPRG::FechaSQL(s.fechaProg);
        else if (mayus == QStringLiteral("@LISTAPRED")) r.valor = anterior;
        else {
            QString variable = mayus, valor;
            bool ok = false;
            // Names not handled above are asked of the host, which fills the value and sets ok.
            // Without an answer, CLIENTE has a default, TIPOCOMPROBANTE sets anularTodo, and any
            // other name shows a message.
            emit BuscarDato(variable, valor, ok);
            if (ok) r.valor = valor;
            else if (mayus == QStringLiteral("CLIENTE")) r.valor = QStringLiteral("CV");
            else if (mayus == QStringLiteral("TIPOCOMPROBANTE")) r.anularTodo = true;
            else
                Ask::msgBox(QStringLiteral("Variable ") + escrito + QStringLiteral(" no definida"), vbOKOnly,
                            GeneralPRG::TituloPrograma());
        }
        // Runs for unresolved markers too, so a following "@LISTAPRED" repeats their value and not
        // an older one.
        anterior = r.valor;
        return r;
    };
    return MarcadoresSQL::Unir(MarcadoresSQL::Dividir(sql), resolver);
}

}  // namespace telvar::dataforms
