#include "FrmRTF.h"

#include <QCloseEvent>
#include <QFile>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "Ask.h"
#include "BD_ADO.h"
#include "ClassFactory.h"
#include "GeneralPRG.h"
#include "QuestionSeam.h"
#include "SesionPrg.h"
#include "TsrADO.h"
#include "TsrAdoBL.h"
#include "cAdoUtil.h"

namespace telvar::schema {

void FrmRTF::Registrar() {
    ClassFactory::registerClass<QWidget>(QStringLiteral("FrmRTF"), [] { return std::unique_ptr<QWidget>(new FrmRTF); });
    ClassFactory::registerClass<QWidget>(QStringLiteral("frmRTF_Old"), [] { return std::unique_ptr<QWidget>(new frmRTF_Old); });
    QuestionSeam::installWindow(QString::fromLatin1(kVentanaFuente), [](const Question& q) {
        bool ok = false;
        const QFont f = QFontDialog::getFont(&ok, QFont(q.defaultText), nullptr, q.title);
        return Answer{0, ok ? f.family() : QString(), !ok};
    });
}

// --- FrmRTF ---

FrmRTF::FrmRTF(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("FrmRTF"));
    setWindowTitle(QStringLiteral("Variables del Sistema"));
    auto* barra = new QHBoxLayout;
    const std::pair<int, const char*> botones[] = {
        {Primero, "Primer registro"}, {Anterior, "Registro anterior"}, {Siguiente, "Registro Siguiente"},
        {Ultimo, "Ultimo registro"},  {Nuevo, "Nuevo registro"},       {Editar, "Editar registro"},
        {Cancelar, "Cancelar"},       {Guardar, "Guardar"}};
    const char* const simbolos[] = {"|<", "<", ">", ">|", "Nuevo", "Editar", "Cancelar", "Guardar"};
    for (const auto& [indice, ayuda] : botones) {
        auto* b = new QPushButton(QString::fromLatin1(simbolos[indice]), this);
        b->setObjectName(QStringLiteral("cmdBD%1").arg(indice));
        b->setToolTip(QString::fromUtf8(ayuda));
        connect(b, &QPushButton::clicked, this, [this, i = indice] { cmdBD(i); });
        barra->addWidget(b);
        botones_ << b;
    }
    auto* fuente = new QPushButton(QStringLiteral("Fuente"), this);
    fuente->setObjectName(QStringLiteral("Command1"));
    connect(fuente, &QPushButton::clicked, this, &FrmRTF::Fuente);
    barra->addWidget(fuente);
    barra->addStretch();
    // Its own way out, as every data window has: the frame's may lie in the menu bar's corner.
    auto* cerrar = new QPushButton(QStringLiteral("Cerrar"), this);
    cerrar->setObjectName(QStringLiteral("cmdCerrar"));
    connect(cerrar, &QPushButton::clicked, this, [this] {
        // Inside the main window the frame goes too (it asks this window first).
        if (auto* marco = qobject_cast<QMdiSubWindow*>(parentWidget())) marco->close();
        else close();
    });
    barra->addWidget(cerrar);
    doc_ = new QPlainTextEdit(this);
    doc_->setObjectName(QStringLiteral("doc"));
    // Long lines stay whole: definitions are read line by line.
    doc_->setLineWrapMode(QPlainTextEdit::NoWrap);
    auto* todo = new QVBoxLayout(this);
    todo->setContentsMargins(4, 4, 4, 4);
    todo->addLayout(barra);
    todo->addWidget(doc_);
    Modo(false);
}

QPushButton* FrmRTF::boton(int Index) const { return Index >= 0 && Index < botones_.size() ? botones_[Index] : nullptr; }

bool FrmRTF::Editando() const { return botones_[Guardar]->isEnabled() || botones_[Cancelar]->isEnabled(); }

void FrmRTF::Modo(bool editando) {
    botones_[Nuevo]->setEnabled(!editando);
    botones_[Editar]->setEnabled(!editando);
    botones_[Cancelar]->setEnabled(editando);
    botones_[Guardar]->setEnabled(editando);
    doc_->setReadOnly(!editando);
}

void FrmRTF::setDataSet(const ado::RecordsetPtr& rs) {
    if (rs_ && observador_ >= 0) rs_->removeMoveObserver(observador_);
    rs_ = rs;
    observador_ = -1;
    if (tituloBase_.isEmpty()) tituloBase_ = windowTitle();
    if (!rs_) {
        Ask::msgBox(QStringLiteral("No se pudo abrir el DataSet"));
        return;
    }
    observador_ = rs_->addMoveObserver([this] { Titulo(); });
    // One parameter per column but the long text, asked when a row is added; made for an empty
    // table too, so that its first row can be added.
    parametros_ = TsrParametros();
    auto campos = rs_->Fields();
    for (int i = 0; i < campos.Count(); ++i) {
        const ado::Field f = campos[i];
        if (f.Name().toUpper() == campoRtf_.toUpper()) continue;
        parametros_.Add(f.Name(), scripts::BD_ADO::TipoDato(f.Type()));
    }
    if (rs_->RecordCount() <= 0) {
        GeneralPRG::AvisoEstado(QStringLiteral("No hay registros para mostrar"));
        return;
    }
    if (rs_->isBOF() || rs_->isEOF()) rs_->MoveFirst();
    MostrarTexto();
}

void FrmRTF::MostrarTexto() {
    if (!rs_ || rs_->isBOF() || rs_->isEOF()) return;
    doc_->setPlainText(TsrAdoBL::CargarTexto(*rs_, campoRtf_));
}

void FrmRTF::Titulo() {
    try {
        if (!rs_ || rs_->isBOF() || rs_->isEOF()) return;
        const Variant v = rs_->Fields()[llave_].Value();
        const QString llave = v.toText();
        if (v.isNull() || llave.isEmpty()) return;
        // Definition keys carry a two-digit module number in front of the name.
        const QString prefijo = llave.trimmed().left(2);
        const QString nombre = prefijo >= QLatin1String("01") && prefijo <= QLatin1String("99") ? llave.mid(2) : llave;
        setWindowTitle(tituloBase_.isEmpty() ? nombre : tituloBase_ + QStringLiteral(" - ") + nombre);
    } catch (const std::exception&) {
    }
}

void FrmRTF::cmdBD(int Index) {
    switch (Index) {
    case Primero:
    case Anterior:
    case Siguiente:
    case Ultimo:
        if (rs_ && rs_->RecordCount() > 0) {
            if (Index == Primero) rs_->MoveFirst();
            else if (Index == Anterior && rs_->AbsolutePosition() >= 2 && !rs_->isBOF()) rs_->MovePrevious();
            else if (Index == Siguiente && rs_->AbsolutePosition() < rs_->RecordCount() && !rs_->isEOF()) rs_->MoveNext();
            else if (Index == Ultimo) rs_->MoveLast();
            MostrarTexto();
        }
        textoInicial_ = doc_->toPlainText();
        Modo(false);
        break;
    case Nuevo: {
        if (!rs_) return;
        if (!DialogoParametros(parametros_)) {
            for (int i = 1; i <= parametros_.Count(); ++i) parametros_.Item(i).setValor(Variant(QString()));
            return;
        }
        TsrParametro* llave = parametros_.Buscar(llave_);
        if (!llave) {
            Ask::msgBox(QStringLiteral("Ocurrió un error inesperado. El nombre del campo llave no concuerda"));
            return;
        }
        if (llave->Valor().toText().trimmed().isEmpty()) return;
        rs_->AddNew();
        for (int i = 1; i <= parametros_.Count(); ++i) {
            const TsrParametro& p = parametros_.Item(i);
            if (!p.Valor().isEmpty() && !p.Valor().toText().isEmpty()) rs_->Fields()[p.Nombre()].setValue(p.Valor());
        }
        doc_->clear();
        textoInicial_.clear();
        Modo(true);
        break;
    }
    case Editar:
        textoInicial_ = doc_->toPlainText();
        Modo(true);
        break;
    case Cancelar:
        CancelarTexto();
        break;
    case Guardar:
        GuardarTexto();
        break;
    default:
        break;
    }
}

void FrmRTF::CancelarTexto() {
    if (rs_) {
        try {
            rs_->CancelUpdate();
        } catch (const std::exception&) {
        }
    }
    doc_->setPlainText(textoInicial_);
    Modo(false);
}

void FrmRTF::GuardarTexto() {
    if (!rs_) return;
    try {
        rs_->Fields()[campoRtf_].setValue(Variant(doc_->toPlainText()));
        rs_->Update();
    } catch (const std::exception& e) {
        // A row the server refuses (a repeated key) stays in edit for the user to mend.
        Ask::msgBox(QStringLiteral("No se pudo guardar el registro: ") + QString::fromUtf8(e.what()), vbCritical);
        return;
    }
    textoInicial_ = doc_->toPlainText();
    Modo(false);
}

void FrmRTF::Fuente() {
    Question q;
    q.kind = Question::Kind::Input;
    q.title = QStringLiteral("Fuente");
    q.text = QStringLiteral("Fuente");
    q.defaultText = doc_->font().family();
    q.window = QString::fromLatin1(kVentanaFuente);
    const Answer a = Ask::ask(q);
    if (a.cancelled || a.text.isEmpty()) return;
    QFont f = doc_->font();
    f.setFamily(a.text);
    doc_->setFont(f);
}

void FrmRTF::closeEvent(QCloseEvent* e) {
    if (Editando()) {
        const auto r = GeneralPRG::PreguntarCambiosSinGuardar();
        if (r == GeneralPRG::GuardarCambios) GuardarTexto();
        else if (r == GeneralPRG::DescartarCambios) CancelarTexto();
        if (r == GeneralPRG::VolverAEditar || Editando()) {
            e->ignore();
            return;
        }
    }
    if (rs_ && observador_ >= 0) rs_->removeMoveObserver(observador_);
    observador_ = -1;
    e->accept();
}

// --- frmRTF_Old ---

frmRTF_Old::frmRTF_Old(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmRTF_Old"));
    setWindowTitle(QStringLiteral("Archivo RTF"));
    auto* barra = new QHBoxLayout;
    auto boton = [&](const char* nombre, const char* texto, void (frmRTF_Old::*accion)()) {
        auto* b = new QPushButton(QString::fromLatin1(texto), this);
        b->setObjectName(QString::fromLatin1(nombre));
        connect(b, &QPushButton::clicked, this, accion);
        barra->addWidget(b);
    };
    boton("cmdAbrir", "Abrir", &frmRTF_Old::Abrir);
    boton("cmdGuardar", "Guardar", &frmRTF_Old::GuardarArchivo);
    boton("cmdConvertir", "Convertir", &frmRTF_Old::Convertir);
    barra->addStretch();
    rtf_ = new QPlainTextEdit(this);
    rtf_->setObjectName(QStringLiteral("rtf"));
    auto* todo = new QVBoxLayout(this);
    todo->setContentsMargins(0, 4, 0, 0);
    todo->addLayout(barra);
    todo->addWidget(rtf_);
}

void frmRTF_Old::Abrir() {
    const QString archivo = Ask::openFile(QStringLiteral("Abrir"), QStringLiteral("Archivos de texto enriquecido|*.sql"));
    if (archivo.isEmpty()) return;
    QFile f(archivo);
    if (!f.open(QIODevice::ReadOnly)) return;
    rtf_->setPlainText(QString::fromUtf8(f.readAll()));
}

void frmRTF_Old::GuardarArchivo() {
    const QString archivo = Ask::saveFile(QStringLiteral("Guardar"), QStringLiteral("Archivos de texto enriquecido|*.sql"));
    if (archivo.isEmpty()) return;
    QFile f(archivo);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        Ask::msgBox(QStringLiteral("No se pudo guardar el archivo ") + archivo, vbCritical);
        return;
    }
    f.write(rtf_->toPlainText().toUtf8());
}

void frmRTF_Old::Convertir() {
    // Only root may rewrite names; for anyone else the text and the tables stay as they are.
    grid::cAdoUtil util;
    QString texto = rtf_->toPlainText();
    const auto ajustado = util.AjustarNombresBD(texto, QString(), SesionED().CN());
    if (!ajustado) return;
    rtf_->setPlainText(*ajustado);
    util.AjustarNBD(QStringLiteral("vistas"), QStringLiteral("2;3"));
    util.AjustarNBD(QStringLiteral("campos"), QStringLiteral("15;20"));
}

}  // namespace telvar::schema
