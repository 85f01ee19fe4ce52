// Opening a form definition's window by its code.
#include "GeneralPRG.h"
#include "GeneralPRGFormularios.h"

#include "Ask.h"
#include "ClassFactory.h"
#include "SesionPrg.h"
#include "TsrParametros.h"
#include "cAplicacion.h"

#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QWidget>

namespace telvar::GeneralPRG {

namespace {

// Ends a local event loop when the watched window hides or is destroyed.
class FinModal : public QObject {
public:
    // The loop is held by reference and has to outlive the filter, which is why MostrarModal
    // declares the loop first.
    FinModal(QWidget* w, QEventLoop& loop) : loop_(loop) { w->installEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Hide || e->type() == QEvent::Close) loop_.quit();
        // False lets the event go on to the window; the filter watches and consumes nothing.
        return false;
    }

private:
    QEventLoop& loop_;
};

// Shows the window modally until it hides, whether or not it is a dialog.
void MostrarModal(QWidget* w) {
    // A dialog brings its own modal loop, so the filter is needed just for plain widgets.
    if (auto* dlg = qobject_cast<QDialog*>(w)) {
        dlg->exec();
        return;
    }
    // Qt applies a modality change when the window is shown, so this has to come before show().
    w->setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    FinModal fin(w, loop);
    QPointer<QWidget> vivo(w);
    w->show();
    // Code run by show() may already have hidden or destroyed the window. The Hide event would
    // then be past and the loop would wait for good, so it starts only for a window that is still
    // there and visible.
    if (vivo && vivo->isVisible()) loop.exec();
}

std::function<void(QWidget*)>& mostrarVentana() {
    static std::function<void(QWidget*)> f;
    return f;
}

}  // namespace

// A later call replaces the earlier function, and an empty one brings back the plain show() in
// MostrarVentana.
void InstalarMostrarVentana(std::function<void(QWidget*)> mostrar) { mostrarVentana() = std::move(mostrar); }

void MostrarVentana(QWidget* ventana) {
    if (mostrarVentana()) mostrarVentana()(ventana);
    else ventana->show();
}

// True comes back only from a "FRMNR" window that left a value in VrDevuelto. Other windows are
// opened without waiting and give false, so false alone does not mean that nothing opened.
bool OpenNR(const QString& CodForm, QString& FormPRG, QString& VrDevuelto, int ModoApertura,
            const QString& ValorInicial) {
    const bool depurar = Sesion().modoDepuracion;
    appdef::cAplicacion& app = AplicacionSesion();

    QString item = QStringLiteral("-1"), prg, codigo = CodForm;
    app.AddForm(item, prg, codigo);
    const appdef::cFormularioPtr frm = app.FormLoad;
    if (!frm) {
        // In debug mode the message is left out and the false result is the sole sign.
        if (!depurar) Ask::msgBox(QStringLiteral("No se cargo el Formulario"), vbOKOnly, QString());
        return false;
    }

    // A class name given by the caller overrides the definition's; an empty one is filled in, so
    // the caller learns which was used.
    if (!FormPRG.isEmpty())
        frm->FormPrg = FormPRG;
    else
        FormPRG = frm->FormPrg;
    if (FormPRG.isEmpty()) {
        if (!depurar)
            Ask::msgBox(QStringLiteral("No se ha establecido correctamente la Valriable FormPRG"), vbInformation,
                        QStringLiteral("Error en Metodo OpenNR"));
        return false;
    }

    // The window reads both while it loads.
    frm->ModoApertura = static_cast<appdef::ModOpen>(ModoApertura);
    frm->ValorInicial = ValorInicial;

    std::unique_ptr<QWidget> ventana = ClassFactory::create<QWidget>(FormPRG);

    if (frm->FormPrg.toUpper() == QLatin1String("FRMNR")) {
        // The unique_ptr owns this window and its property is read after it closes, so Qt must not
        // delete it on closing.
        ventana->setAttribute(Qt::WA_DeleteOnClose, false);
        MostrarModal(ventana.get());
        const QString valor = ventana->property("VrDevuelto").toString();
        ventana.reset();
        // An empty value leaves the caller's VrDevuelto untouched.
        if (valor.isEmpty()) return false;
        VrDevuelto = valor;
        return true;
    }

    // Once the pointer is released, closing the window is what frees it.
    ventana->setAttribute(Qt::WA_DeleteOnClose, true);
    MostrarVentana(ventana.release());  // lives on its own until it is closed
    return false;
}

bool AbrirFormularioRegistro(const QString& CodForm, const QString& Titulo, const QString& TituloSeccion,
                             const QString& Parametro, const Variant& Valor,
                             const std::function<void(appdef::cFormulario&)>& preparar) {
    appdef::cAplicacion& app = AplicacionSesion();
    QString item = QStringLiteral("-1"), prg, codigo = CodForm;
    app.AddForm(item, prg, codigo);
    const appdef::cFormularioPtr frm = app.FormLoad;
    if (!frm) {
        Ask::msgBox(QStringLiteral("No se cargo el Formulario"));
        return false;
    }
    // Runs before the titles and the parameter are set, so those win over what it wrote, and a
    // parameter it adds can still be found below.
    if (preparar) preparar(*frm);
    frm->Titulo = Titulo;
    frm->SeccionM().Titulo = TituloSeccion;
    if (!Parametro.isEmpty()) {
        if (!frm->prmts) frm->prmts = std::make_shared<TsrParametros>();
        TsrParametro* p = frm->prmts->Buscar(Parametro);
        if (!p) {
            Ask::msgBox(QStringLiteral("Hay un error en la Llamada a este Formulario << ") + frm->CodForm +
                        QStringLiteral(" >> "));
            return false;
        }
        p->setValor(Valor);
    }
    // The name that AddForm left in prg goes first; the definition's own is the fallback.
    std::unique_ptr<QWidget> ventana = ClassFactory::create<QWidget>(prg.isEmpty() ? frm->FormPrg : prg);
    // A window can call off its opening by setting "Cancelado" while it is built; a window without
    // that property reads as false. The unique_ptr then destroys it unseen.
    if (!ventana || ventana->property("Cancelado").toBool()) return false;
    ventana->setAttribute(Qt::WA_DeleteOnClose, true);
    MostrarVentana(ventana.release());  // lives on its own until it is closed
    return true;
}

}  // namespace telvar::GeneralPRG
