// The detail grid's keys and clicks: the function keys that fill a cell (list, quick creation,
// voucher balance, calculator), the keys the cell editor lets through, the double click, and
// the bars shown or hidden.
#include "RejillaEsp.h"

#include "Ask.h"
#include "CampoModelo.h"
#include "DlgPersonal.h"
#include "GeneralBDDatos.h"
#include "GeneralPRG.h"
#include "SesionPrg.h"
#include "TsrKeyCodes.h"
#include "VbConvert.h"

namespace telvar::grid {

using K = TsrKeyCodes;

namespace {
bool Depurando() { return telvar::Sesion().modoDepuracion; }
}  // namespace

void cCursor::setID(const QString& id) {
    if (!idAsignado_) {
        id_ = id;
        idAsignado_ = true;
    }
}

void RejillaEsp::abrirFilaEntrada() {
    // One empty entry row always follows the row being typed, for a user who may insert.
    if (rejilla->Row() != rejilla->Rows() - 1 || FilaModificada || !SePuedeInsertar) return;
    MoviendoCursor = true;
    rejilla->AddItem(QString::number(rejilla->Rows()));
    MoviendoCursor = false;
}

void RejillaEsp::marcarFila() {
    FilaModificada = true;
    FilaNueva = rejilla->TextMatrix(rejilla->Row(), rejilla->Cols() - 1).isEmpty();
}

Variant RejillaEsp::CrearItem() {
    const int c = rejilla->Col();
    if (c < 1 || !rsRejilla_ || c > rsRejilla_->Fields().Count()) return {};
    const QString form = FormOrigenCol(c - 1);
    if (form.isEmpty()) return {};
    QString valor = rejilla->Text();
    if (!dataforms::CampoModelo::AbrirNR(form, 1, valor) || valor.isEmpty()) return {};
    return Variant(valor);
}

// F11: the pick list of the current column.
void RejillaEsp::buscarEnColumna() {
    const int c = rejilla->Col();
    if (c < 1 || !rsRejilla_ || c > rsRejilla_->Fields().Count()) return;
    if (rejilla->Row() == 0) {
        if (rejilla->Rows() > 1) rejilla->setRow(rejilla->Rows() - 1);
        return;
    }
    if (AtributosCol(0, c).toUpper() != u"ESCOGER") return;
    QString sql;
    if (!sqlBusqueda(c, rejilla->Row(), sql)) return;
    if (Depurando()) DlgPersonal::MostrarTexto(sql);
    const QString editado = rejilla->EditText();
    const QString inicio = editado.isEmpty() ? rejilla->Text() : editado;
    Variant valor;
    QString descripcion, registro;
    long long filas = 0;
    if (!GeneralBD::BuscarEnLista(AtributosCol(5, c), inicio, AtributosCol(3, c).toInt(), valor, sql, descripcion, registro,
                                  filas)) {
        rejilla->setFocus();
        return;
    }
    const QString elegida = valor.toText();
    if (elegida.isEmpty()) return;
    abrirFilaEntrada();
    marcarFila();
    rejilla->setEditText(elegida);
    rejilla->setText(elegida);
    rejilla->setFocus();
}

void RejillaEsp::alTecla(int& KeyCode, int) {
    if (KeyCode == K::F8) {
        MostrarFiltros();
        return;
    }
    if (!Editable()) return;
    switch (KeyCode) {
    case K::F11:
        buscarEnColumna();
        break;
    case K::F3: {
        const QString v = CrearItem().toText();
        if (!v.isEmpty()) rejilla->setText(v);
        rejilla->setFocus();
        break;
    }
    case K::F7:
        // Entry rows only for a user who may insert.
        if (SePuedeInsertar) {
            MoviendoCursor = true;
            rejilla->AddItem(QString::number(rejilla->Rows()));
            MoviendoCursor = false;
        }
        break;
    case K::F4: {
        const int c = rejilla->Col();
        const QString campo = rsRejilla_ && c >= 1 && c <= rsRejilla_->Fields().Count()
                                  ? rsRejilla_->Fields()[c - 1].Name().toUpper()
                                  : QString();
        if (campo == u"DEBITO") rejilla->setText(Variant(CREDITOS - DEBITOS).toText());
        else if (campo == u"CREDITO") rejilla->setText(Variant(DEBITOS - CREDITOS).toText());
        marcarFila();
        break;
    }
    case K::F9: {
        Cargando = true;
        QString inicial = rejilla->Text();
        Currency resultado;
        if (GeneralPRG::Calculadora(inicial, resultado)) {
            marcarFila();
            rejilla->setText(Variant(resultado).toText());
        }
        rejilla->setFocus();
        Cargando = false;
        break;
    }
    default:
        break;
    }
}

void RejillaEsp::alTeclaEdicion(int, int c, int& ascii) {
    if (AtributosCol(0, c).toUpper() == u"AUTO" || !ModEdit) {
        ascii = 0;
        return;
    }
    if (ascii == K::Backspace || ascii == K::Tab || ascii == K::Enter || ascii == K::Escape) return;
    if (tipoColumna(c) != u"NUMERO") return;
    ascii = VbConvert::numberBoxKey(QChar(char16_t(ascii)), rejilla->TecladoNumerico()).unicode();
}

void RejillaEsp::alTeclaAbajoEdicion(int, int, int& KeyCode, int Shift) {
    if (KeyCode == K::F11) alTecla(KeyCode, Shift);
    // The editor keeps its moving and closing keys and every key that types a character (the
    // character itself is checked as it is typed); function and paging keys go no further.
    const bool mueve = KeyCode == K::Tab || KeyCode == K::Enter || KeyCode == K::Escape || KeyCode == K::Delete ||
                       (KeyCode >= K::End && KeyCode <= 40);
    const bool escribe = KeyCode == K::Backspace || KeyCode == K::Space || (KeyCode >= 48 && KeyCode <= 57) ||
                         (KeyCode >= 65 && KeyCode <= 90) || (KeyCode >= 96 && KeyCode <= 111) ||
                         (KeyCode >= 186 && KeyCode <= 226);
    if (!mueve && !escribe) KeyCode = 0;
}

void RejillaEsp::alEditar() {
    abrirFilaEntrada();
    marcarFila();
}

void RejillaEsp::alDobleClick() {
    if (!rsRejilla_ || rsRejilla_->RecordCount() <= 0 || (Modo != 1 && !ModEdit)) return;
    const int fila = rejilla->Row();
    const QString inicial = rejilla->TextMatrix(fila, IdxLink);
    QString comprobante;
    for (int i = 0; i < rsRejilla_->Fields().Count(); ++i)
        if (rsRejilla_->Fields()[i].Name().compare(CampoComprobante, Qt::CaseInsensitive) == 0) {
            comprobante = rejilla->TextMatrix(fila, i + 1);
            break;
        }
    if (FormLink.size() > 1) AbrirFormLink(FormLink, 1, inicial, QString(), comprobante);
    SepLlave = TDLLAVE;
    QString campo = NombreLlave;
    Variant valor = IdxLlave >= 0 && IdxLlave < rsRejilla_->Fields().Count() && !rsRejilla_->isEOF() && !rsRejilla_->isBOF()
                        ? rsRejilla_->Fields()[IdxLlave].Value()
                        : Variant();
    QString tipo = TDLLAVE;
    emit DobleClick(campo, valor, tipo);
}

void RejillaEsp::setVerBarraEstado(bool v) { Pie->setVisible(v); }

void RejillaEsp::setVerEncabezado(bool v) { Encab->setVisible(v); }

void RejillaEsp::Datoscampos(const ado::RecordsetPtr& rs) {
    rsDatos_ = rs;
    Ask::msgBox(QStringLiteral("HAY ") + QString::number(rs ? rs->RecordCount() : 0) + QStringLiteral(" Registros"),
                vbOKOnly, QString());
}

}  // namespace telvar::grid
