/*
 * Opens a program window by its registered name. AbrirVentana reports a name the class factory
 * does not know, brings forward a single-instance window that is already open, or creates a new
 * one and either runs it modally or leaves it open.
 */
#include "VentanasNombre.h"

#include "Ask.h"
#include "ClassFactory.h"
#include "GeneralPRG.h"
#include "Principal.h"

#include <QCoreApplication>
#include <QDialog>
#include <QEventLoop>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QWidget>

namespace telvar::shell {

QString MensajeNoDisponible(const QString& nombre) {
    return QStringLiteral("La ventana << %1 >> no está disponible en esta versión del programa.").arg(nombre);
}

QWidget* AbrirVentana(const QString& nombre, bool modal) {
    if (!ClassFactory::isRegistered(nombre)) {
        Ask::msgBox(MensajeNoDisponible(nombre), vbInformation, GeneralPRG::TituloPrograma());
        return nullptr;
    }
    // A window kept in one instance (Qt property "UnaInstancia") comes forward instead of a second.
    if (Principal* p = Principal::Instancia(); p && !modal)
        for (QMdiSubWindow* sub : p->AreaMDI()->subWindowList())
            if (QWidget* abierta = sub->widget(); abierta && abierta->property("UnaInstancia").toBool() &&
                                                  abierta->objectName().compare(nombre, Qt::CaseInsensitive) == 0) {
                p->AreaMDI()->setActiveSubWindow(sub);
                return abierta;
            }
    std::unique_ptr<QWidget> w = ClassFactory::create<QWidget>(nombre);
    if (modal) {
        if (auto* d = qobject_cast<QDialog*>(w.get())) {
            d->exec();
        } else {
            w->setWindowModality(Qt::ApplicationModal);
            // The unique_ptr owns the window, and the loop below still reads it after closing, so
            // Qt must not delete it on close.
            w->setAttribute(Qt::WA_DeleteOnClose, false);
            w->show();
            while (w->isVisible()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        // The window is destroyed on return, so there is no pointer to give back.
        return nullptr;
    }
    // From here Qt deletes the window when it closes; the returned pointer is good only until
    // then.
    QWidget* ventana = w.release();
    ventana->setAttribute(Qt::WA_DeleteOnClose);
    if (Principal* p = Principal::Instancia(); p && !qobject_cast<QDialog*>(ventana)) {
        p->MostrarHija(ventana);
    } else {
        ventana->show();
    }
    return ventana;
}

} // namespace telvar::shell
