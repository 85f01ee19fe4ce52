// Helpers of the database module that need no database.
#include "GeneralBD.h"
#include "GeneralPRG.h"
#include "RegionalSettings.h"
#include "SesionPrg.h"
#include "VbError.h"

#include <QStorageInfo>
#include <sys/statvfs.h>

namespace telvar::GeneralBD {

// Adds one to the run of ASCII digits that ends the code, keeping its leading zeros: "A-099"
// becomes "A-100". A code that does not end in a digit comes back unchanged.
QString IncrementarCodigo(const QString& codigo) {
    qsizetype inicio = codigo.size();
    while (inicio > 0 && codigo[inicio - 1].isDigit() && codigo[inicio - 1].unicode() < 128) --inicio;
    if (inicio == codigo.size()) return codigo;
    QString digitos = codigo.mid(inicio);
    // Decimal addition on the text: no precision limit on long runs.
    qsizetype i = digitos.size() - 1;
    for (; i >= 0; --i) {
        if (digitos[i] == u'9') {
            digitos[i] = u'0';
        } else {
            digitos[i] = QChar(digitos[i].unicode() + 1);
            break;
        }
    }
    // The index drops below 0 only when every digit was a nine, so the run grows by one: "X99"
    // becomes "X100".
    if (i < 0) digitos.prepend(u'1');
    return codigo.left(inicio) + digitos;
}

// Unlike IndiceOperador, an unknown name gives 0, the same value as a match on the first entry;
// only the status line message tells them apart.
int AplicarFiltro(const QString& nombre) {
    const auto& tabla = Sesion().operadoresFiltro;
    const QString buscado = nombre.toUpper();
    for (int i = 0; i < int(tabla.size()); ++i)
        if (tabla[i].nombre.toUpper() == buscado) return i;
    GeneralPRG::MensajeEstado(QStringLiteral("Hay un error en la aplicación de un filtro"), 1);
    return 0;
}

QString InfoRegional(int item) { return RegionalSettings::current().info(item); }

void SerialDisco(QString& serial) {
    struct statvfs st {};
    const QByteArray raiz = QStorageInfo::root().rootPath().toLocal8Bit();
    if (statvfs(raiz.isEmpty() ? "/" : raiz.constData(), &st) != 0)
        throw VbError(71, QStringLiteral("Disk not ready"));
    // Keeps the low 32 bits of the file system id and writes them as a signed number, so the text
    // can begin with a minus sign.
    serial = QString::number(static_cast<qint32>(static_cast<quint32>(st.f_fsid)));
}

} // namespace telvar::GeneralBD
