/*
 * Adapts the shared message box to the definition library by supplying the fallback title, the
 * statement viewer and a debug check of button positions. Responder hands the question to a new
 * box, shows it modally and packs the resulting position into an Answer.
 */
#include "FrmMsgBoxApp.h"

#include <QApplication>

#include "TsrGeneral.h"
#include "TsrRutinas.h"
#include "VbError.h"

namespace telvar::appdef {

QString FrmMsgBox::TituloPrograma() const {
    const QString name = QCoreApplication::applicationName();
    return name.isEmpty() ? QStringLiteral("TelvarSQL") : name;
}

void FrmMsgBox::VerSentencia(const QString& sql) { TsrRutinas().VerSQL(sql); }

// Positions count from 0, so three buttons allow 0 to 2.
void FrmMsgBox::ComprobarPosiciones(int botones) {
    // Default and cancel positions without a button: an error only while debugging.
    if (dbaccess::TsrGeneral::ModoDepuracion())
        for (int idx : {IdxDefault, idxCancel})
            if (idx < 0 || idx >= botones)
                throw VbError(340, QStringLiteral("Control array element '%1' doesn't exist").arg(idx));
}

Answer FrmMsgBox::Responder(const Question& q) {
    FrmMsgBox box(QApplication::activeWindow());
    box.Tomar(q);
    return Answer{box.Mostrar(), {}, false};
}

}  // namespace telvar::appdef
