#include "TsrData.h"

#include <algorithm>
#include <QKeyEvent>

#include "Ask.h"
#include "GeneralPRG.h"
#include "PanelCaja.h"
#include "SqlText.h"
#include "TeclaEscrita.h"
#include "TsrADO.h"
#include "button/TsrButton.h"

namespace telvar::grid {

namespace {
constexpr int kTw = 15;
int px(double twips) { return int(twips / kTw + 0.5); }
}  // namespace

TsrData::TsrData(QWidget* parent) : QWidget(parent) {
    const char* captions[7] = {"|<", "<", ">", ">|", "", "", ""};
    for (int i = 0; i < 7; ++i) {
        auto* b = new TsrButton(this);
        b->setButtonType(3);
        b->setColorScheme(1);
        b->setCaption(QString::fromUtf8(captions[i]));
        b->setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
        connect(b, &QAbstractButton::clicked, this, [this, i] { Pulsar(i); });
        if (i >= 4) b->hide();
        CmdMove[std::size_t(i)] = b;
    }
    txtAP = new QLineEdit(this);
    txtAP->setAlignment(Qt::AlignCenter);
    txtAP->installEventFilter(this);
    Lbl = new QLabel(QStringLiteral("de"), this);
    Lbl->setAlignment(Qt::AlignCenter);
    TextRC = new QLineEdit(this);
    TextRC->setAlignment(Qt::AlignCenter);
    TextRC->setEnabled(false);
    // The boxes change with every move of the record: their frames come from the kept picture.
    PanelGuardado(txtAP);
    PanelGuardado(TextRC);
    // Each line added moves them (1, 2, 3): a sale ends where the last one did.
    VistaGuardada(txtAP);
    VistaGuardada(TextRC);
    AjustarTamano();
}

TsrData::~TsrData() {
    if (rs_ && observador_ >= 0) rs_->removeMoveObserver(observador_);
}

void TsrData::setRecordSet(const ado::RecordsetPtr& rs) {
    if (rs_ && observador_ >= 0) rs_->removeMoveObserver(observador_);
    observador_ = -1;
    rs_ = rs;
    // Every move of the recordset, by the bar or by its host, shows in the bar.
    if (rs_) observador_ = rs_->addMoveObserver([this] { Movio(); });
}

void TsrData::permitir(int i, bool v) {
    permitir_[std::size_t(i)] = v;
    CmdMove[std::size_t(i) + 4]->setVisible(v);
}

void TsrData::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    if (!ajustando_) AjustarTamano();
}

void TsrData::AjustarTamano() { Disponer(false); }

void TsrData::Encajar(const QWidget* ObjParent) {
    if (ObjParent) {
        ajustando_ = true;
        resize(std::max(0, ObjParent->width() - px(120)), height());
        ajustando_ = false;
    }
    Disponer(true);
}

void TsrData::Disponer(bool grande) {
    ajustando_ = true;
    const double f = factor_;
    // Sizes in twips: control height, arrow buttons, boxes, label, action buttons.
    const double alto = (grande ? 435 : 380) * f;
    // The arrows keep their marks whole at any scale, as the "de" below.
    double anchoFlecha = (grande ? 440 : 300) * f;
    for (int i = 0; i < 4; ++i)
        anchoFlecha = std::max(anchoFlecha, double(CmdMove[std::size_t(i)]->fontMetrics().horizontalAdvance(CmdMove[std::size_t(i)]->text()) + 8) * kTw);
    const double altoFlecha = (grande ? 375 : 320) * f;
    const double anchoCaja = (grande ? 520 : 360) * f;
    // The "de" between the boxes keeps its text whole at any scale.
    const double anchoLbl = std::max((grande ? 255 : 200) * f, double(Lbl->sizeHint().width() + 1) * kTw);
    const double anchoAccion = (grande ? 400 : 300) * f, altoAccion = (grande ? 360 : 320) * f;
    double x = 30;
    auto poner = [&](QWidget* w, double ancho, double altoW) {
        w->setGeometry(px(x), px(30), px(ancho), px(altoW));
        x += ancho + 30;
    };
    poner(CmdMove[0], anchoFlecha, altoFlecha);
    poner(CmdMove[1], anchoFlecha, altoFlecha);
    poner(txtAP, anchoCaja, altoFlecha);
    const int altoLbl = Lbl->sizeHint().height();
    Lbl->setGeometry(px(x), px(alto / 2) - altoLbl / 2, px(anchoLbl), altoLbl);
    x += anchoLbl + 30;
    poner(TextRC, anchoCaja, altoFlecha);
    poner(CmdMove[2], anchoFlecha, altoFlecha);
    poner(CmdMove[3], anchoFlecha, altoFlecha);
    for (int i = 0; i < 3; ++i)
        if (permitir_[std::size_t(i)]) poner(CmdMove[std::size_t(i) + 4], anchoAccion, altoAccion);
    resize(px(x + 30), px(alto));
    ajustando_ = false;
}

void TsrData::accion(const QString& a) {
    QString accionTxt = a;
    bool ok = false;
    emit EjecutarAccion(accionTxt, ok);
}

void TsrData::irA(long long posicion) { rs_->setAbsolutePosition(posicion); }

void TsrData::Pulsar(int Index) {
    if (Index == 5) {
        accion(QStringLiteral("ADD"));
        return;
    }
    if (!rs_ || rs_->RecordCount() <= 0) return;
    if (rs_->isBOF() || rs_->isEOF()) rs_->MoveFirst();
    const long long pos = rs_->AbsolutePosition(), n = rs_->RecordCount();
    switch (Index) {
    case 0: irA(1); break;
    case 1: if (pos > 1) irA(pos - 1); break;
    case 2: if (pos < n) irA(pos + 1); break;
    case 3: irA(n); break;
    case 4: eliminar(); break;
    case 6: accion(QStringLiteral("EXPORTAR")); break;
    default: break;
    }
}

void TsrData::eliminar() {
    if (Ask::msgBox(QStringLiteral("¿Está seguro que desea eliminar el registro seleccionado?"), vbYesNo,
                    QStringLiteral("Advertencia")) != vbYes)
        return;
    const long long pos = rs_->AbsolutePosition();
    const QString llave = rs_->Fields()[CampoLlave].Value().toText();
    // The key goes in as one literal, whatever it holds.
    const QString sql = QStringLiteral("DELETE FROM ") + NombreTabla + QStringLiteral(" WHERE ") + CampoLlave +
                        QStringLiteral(" = ") + ado::sqlLiteral(llave);
    if (!ED || !ED->ExecuteSQL(sql)) {
        Ask::msgBox(QStringLiteral("No se pudo eliminar el registro\n") + (ED ? ED->LastErrorDesc() : QString()));
        return;
    }
    reabrir();
    if (!rs_) {
        txtAP->setText(QStringLiteral("0"));
        TextRC->setText(QStringLiteral("0"));
    } else if (rs_->RecordCount() > 0) {
        irA(pos < rs_->RecordCount() ? pos : rs_->RecordCount());
    }
    bool ok = false;
    emit AfterDelete(ok);
}

void TsrData::reabrir() {
    if (!rs_ || !ED) return;
    setRecordSet(ED->OpenRS(rs_->Source(), ado::adLockReadOnly, ado::adOpenStatic, false, true));
}

void TsrData::Refrescar() {
    if (!rs_) return;
    const long long pos = rs_->RecordCount() > 0 && !rs_->isBOF() && !rs_->isEOF() ? rs_->AbsolutePosition() : 0;
    reabrir();
    if (!rs_ || rs_->RecordCount() <= 0) return;
    rs_->MoveLast();
    if (pos >= 1 && pos <= rs_->RecordCount()) rs_->setAbsolutePosition(pos);
    Movio();
}

void TsrData::Movio() {
    if (!rs_ || rs_->RecordCount() <= 0) {
        GeneralPRG::AvisoPosicion(this, QStringLiteral("No hay registros para mostrar"));
    } else if (!rs_->isBOF() && !rs_->isEOF()) {
        const QString pos = QString::number(rs_->AbsolutePosition()), n = QString::number(rs_->RecordCount());
        GeneralPRG::AvisoPosicion(this, QStringLiteral("Registro: ") + pos + QStringLiteral(" de ") + n);
        PonerTexto(txtAP, pos);
        PonerTexto(TextRC, n);
    }
    emit SeMovio();
}

void TsrData::TeclaPosicion(int& KeyAscii) {
    if (!rs_) {
        txtAP->setText(QStringLiteral("0"));
        KeyAscii = 0;
        return;
    }
    if (KeyAscii == 8) return;
    if (KeyAscii != 13) {
        if (KeyAscii < '0' || KeyAscii > '9') KeyAscii = 0;
        return;
    }
    KeyAscii = 0;
    bool ok = false;
    const long long n = txtAP->text().toLongLong(&ok);
    const long long total = rs_->RecordCount();
    if (ok && n >= 1 && n <= total) {
        irA(n);
    } else if (!rs_->isBOF() && !rs_->isEOF()) {
        txtAP->setText(QString::number(rs_->AbsolutePosition()));
    } else if (total > 0) {
        irA(total);
    }
}

bool TsrData::eventFilter(QObject* o, QEvent* e) {
    if (o == txtAP && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        int ascii = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter ? 13
                    : k->key() == Qt::Key_Backspace                          ? 8
                    : k->text().isEmpty()                                    ? -1
                                                                             : k->text().at(0).unicode();
        if (ascii < 0) return false;  // arrows and the like
        TeclaPosicion(ascii);
        return ascii == 0;
    }
    return QWidget::eventFilter(o, e);
}

}  // namespace telvar::grid
