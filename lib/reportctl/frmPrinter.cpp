#include "frmPrinter.h"

#include "VbConvert.h"
#include "VbStrings.h"

#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cmath>

namespace telvar::reportctl {

QString ExpandirRango(const QString& rango) {
    const QString text = VbStrings::trim(rango);
    if (text.isEmpty()) return QString();
    QStringList out;
    for (const QString& group : text.split(u';')) {
        for (const QString& item : group.split(u',')) {
            if (!item.contains(u'-')) {
                out << item;
                continue;
            }
            const QStringList parts = item.split(u'-');
            auto page = [](const QString& part) {
                const double v = std::nearbyint(VbConvert::val(VbStrings::lTrim(part)));
                return static_cast<long long>(std::clamp(v, -32768.0, 32767.0));
            };
            for (long long p = page(parts.first()), last = page(parts.last()); p <= last; ++p) out << QString::number(p);
        }
    }
    return out.join(QStringLiteral(", "));
}

frmPrinter::frmPrinter(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmPrinter"));
    setWindowTitle(QStringLiteral("Opciones"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);
    auto* caja = new QHBoxLayout(this);
    auto* marco = new QGroupBox(QStringLiteral("Imprimir: "), this);
    auto* v = new QVBoxLayout(marco);
    const char* textos[] = {"Todas las páginas", "Solo la página actual", "Rango de  páginas"};
    for (int i = 0; i < 3; ++i) {
        opciones_[i] = new QRadioButton(QString::fromUtf8(textos[i]), marco);
        opciones_[i]->setObjectName(QStringLiteral("Option1_%1").arg(i));
        v->addWidget(opciones_[i]);
    }
    opciones_[0]->setChecked(true);
    rango_ = new QLineEdit(marco);
    rango_->setObjectName(QStringLiteral("Text1"));
    rango_->installEventFilter(this);
    v->addWidget(rango_);
    v->addWidget(new QLabel(QStringLiteral("Ejemplo 1, 3, 5; 8-10"), marco));
    caja->addWidget(marco);
    auto* botones = new QVBoxLayout;
    auto* imprimir = new QPushButton(QStringLiteral("Imprimir"), this);
    imprimir->setObjectName(QStringLiteral("cmdImprimir"));
    auto* cerrar = new QPushButton(QStringLiteral("Cerrar"), this);
    cerrar->setObjectName(QStringLiteral("cmdCerrar"));
    botones->addWidget(imprimir);
    botones->addWidget(cerrar);
    botones->addStretch();
    caja->addLayout(botones);
    connect(imprimir, &QPushButton::clicked, this, &frmPrinter::Imprimir);
    connect(cerrar, &QPushButton::clicked, this, &frmPrinter::Cerrar);
}

bool frmPrinter::eventFilter(QObject* watched, QEvent* event) {
    if (watched == rango_ && event->type() == QEvent::FocusIn) opciones_[2]->setChecked(true);
    return QDialog::eventFilter(watched, event);
}

void frmPrinter::Imprimir() {
    if (opciones_[0]->isChecked()) Paginas = QStringLiteral("TODO");
    else if (opciones_[1]->isChecked()) Paginas = QStringLiteral("ACTUAL");
    else Paginas = ExpandirRango(rango_->text());
    accept();
}

void frmPrinter::Cerrar() {
    Paginas.clear();
    reject();
}

} // namespace telvar::reportctl
