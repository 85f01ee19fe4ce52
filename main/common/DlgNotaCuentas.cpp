// F11 in the note editor: a bank account into the line box.
#include "DlgNota.h"
#include "GeneralBDDatos.h"
#include "TsrADO.h"

#include <QLineEdit>

namespace telvar {

// Limits the pick list to accounts whose code's last two characters begin with the box's text,
// then replaces that text with the choice. When BuscarEnLista answers false the box is left as it
// was; with no registro the chosen value goes in, upper-cased.
void DlgNota::BuscarCuenta() {
    const QString sql =
        QStringLiteral("SELECT RIGHT(Codigo, 2) AS Codigo, CONCAT_WS('', Tipo, ' ', Banco, ' CTA. # ', Numero, ' ', Observacion) "
                       "AS Descripcion FROM ctas_bancarias WHERE RIGHT(Codigo, 2) LIKE CONCAT(") +
        dbaccess::TsrADO::Literal(txtCampo_->text()) + QStringLiteral(", '%')");
    Variant valor;
    QString descripcion, registro;
    long long filas = 0;
    if (!GeneralBD::BuscarEnLista(QStringLiteral("600; 8000"), QString(), 0, valor, sql, descripcion, registro, filas,
                                  QStringLiteral("BOUND")))
        return;
    if (registro.isEmpty()) {
        txtCampo_->setText(valor.toText().toUpper());
        return;
    }
    // Each part is cut at its first '=' and blank values are dropped: A=01|B=|C=X gives "01 - X".
    QStringList valores;
    for (const QString& par : registro.split(u'|')) {
        const qsizetype igual = par.indexOf(u'=');
        if (igual < 0) continue;
        const QString v = par.mid(igual + 1).trimmed();
        if (!v.isEmpty()) valores << v;
    }
    txtCampo_->setText(valores.join(QStringLiteral(" - ")));
}

} // namespace telvar
