// The program's open windows in the order they were loaded, and the lookup of one of them.
#include "Ask.h"
#include "GeneralPRG.h"
#include "VbStrings.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace telvar::GeneralPRG {

namespace {

// Windows a user sees as forms: menus, tooltips and splash screens are no forms.
bool esFormulario(const QWidget* w) {
    if (!w->isWindow()) return false;
    switch (w->windowType()) {
    case Qt::Window:
    case Qt::Dialog:
    case Qt::Sheet:
    case Qt::Drawer:
    case Qt::Tool:
        return true;
    default:
        return false;
    }
}

// Qt keeps no creation order of its top-level widgets, so it is recorded here as each widget
// without parent is created.
QList<QPointer<QWidget>>& creadas() {
    static QList<QPointer<QWidget>> lista;
    return lista;
}

class RegistroVentanas : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* objeto, QEvent* evento) override {
        // A modal dialog shown or closed: Qt blocks or unblocks the other windows themselves, then
        // passes the notice to every widget inside them, one by one, for widgets that hold a
        // native window of their own, which the program has none of. In a large window that
        // was most of a dialog's opening and closing.
        if ((evento->type() == QEvent::WindowBlocked || evento->type() == QEvent::WindowUnblocked) && objeto->isWidgetType() &&
            esFormulario(static_cast<QWidget*>(objeto)))
            return true;
        if (evento->type() == QEvent::Create && objeto->isWidgetType()) {
            auto* w = static_cast<QWidget*>(objeto);
            if (w->isWindow()) {
                auto& lista = creadas();
                // Widgets made without parent and placed in a layout later drop out here.
                lista.removeIf([](const QPointer<QWidget>& p) { return p.isNull() || !p->isWindow(); });
                lista.append(w);
            }
        }
        return false;
    }
};

void instalarRegistro() { QCoreApplication::instance()->installEventFilter(new RegistroVentanas(QCoreApplication::instance())); }

}  // namespace

// Installed whenever the application object is made, before any window exists.
Q_COREAPP_STARTUP_FUNCTION(instalarRegistro)

CambiosSinGuardar PreguntarCambiosSinGuardar() {
    const int r = Ask::buttons(QStringLiteral("¿Que desea hacer"), QStringLiteral("Hay cambios sin guardar"),
                               QStringLiteral("Guardar;Descartar;Volver"), 0, 2);
    return r == 0 ? GuardarCambios : r == 1 ? DescartarCambios : VolverAEditar;
}

void AvisarSinPrivilegios(const QString& quien) {
    QString texto = QStringLiteral("Usted no posee privilegios suficientes para realizar este procedimiento");
    if (!quien.isEmpty()) texto += QStringLiteral("\r\nSolo puede hacerlo ") + quien + QStringLiteral(": ingrese con ese usuario.");
    Ask::msgBox(texto);
}

QList<QWidget*> VentanasAbiertas() {
    QList<QWidget*> ventanas;
    for (const auto& p : creadas())
        if (p && esFormulario(p)) ventanas.append(p);
    // Widgets that became windows after they were created (or came before the record) follow.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (esFormulario(w) && !ventanas.contains(w)) ventanas.append(w);
    return ventanas;
}

int FormularioAbierto(const QString& caption, qint64 hdc) {
    const QList<QWidget*> ventanas = VentanasAbiertas();
    if (hdc > 0) {
        for (qsizetype i = 1; i < ventanas.size(); ++i) {
            const WId id = ventanas[i]->internalWinId();
            if (id && qint64(id) == hdc) return int(i);
        }
        return 0;
    }
    // The text after the first "[" keeps its closing "]"; without "[" it is the whole caption.
    const QString buscado = VbStrings::trim(caption.mid(caption.indexOf(u'[') + 1));
    for (qsizetype i = 1; i < ventanas.size(); ++i)
        if (VbStrings::trim(ventanas[i]->windowTitle()) == buscado) return int(i);
    return 0;
}

}  // namespace telvar::GeneralPRG
