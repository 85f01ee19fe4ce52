#include "Cifrar.h"

#include "Cp1252.h"
#include "InstallationSettings.h"
#include "ProgramFolder.h"
#include "UserSettings.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <array>
#include <optional>

namespace telvar::Cifrar {

namespace {

std::optional<QString> g_clave;

constexpr int kLargoClave = 8;

// The setting's default: the key stored passwords were always scrambled with.
const QString kClavePredeterminada = QStringLiteral("TelvarSQ");
const QString kSeccion = QStringLiteral("Correo");
const QString kLlave = QStringLiteral("ClaveCifrado");

QByteArray enAnsi(const QString& t) { return Cp1252::encode(t); }

}  // namespace

QString ArchivoClaveInstalacion() {
    const QString env = qEnvironmentVariable("TELVAR_MAIL_KEY_FILE");
    if (!env.isEmpty()) return env;
    return QDir(UserSettings::storeFolder()).filePath(QStringLiteral("clave-correo.key"));
}

QString ClaveInstalacion() {
    if (g_clave) return *g_clave;
    const QString ajuste = InstallationSettings::read(kSeccion, kLlave);
    if (!ajuste.isEmpty()) return *(g_clave = ajuste.left(kLargoClave));
    // An installation that made its own key file keeps reading the passwords stored with it.
    QFile f(ArchivoClaveInstalacion());
    if (f.open(QIODevice::ReadOnly)) {
        const QString k = Cp1252::decode(f.readAll()).trimmed();
        if (!k.isEmpty()) return *(g_clave = k.left(kLargoClave));
    }
    return *(g_clave = kClavePredeterminada);
}

void FijarClaveInstalacion(const QString& clave, bool guardar) {
    g_clave = clave;
    if (clave.isEmpty()) g_clave.reset();
    if (guardar && !clave.isEmpty()) InstallationSettings::write(kSeccion, kLlave, clave.left(kLargoClave));
}

QString DescifrarClave(const QString& cifrada) {
    if (cifrada.isEmpty()) return QString();
    const QByteArray clave = enAnsi(ClaveInstalacion());
    QByteArray out;
    int k = 0;
    for (qsizetype i = 0; i < cifrada.size(); i += 2, ++k) {
        const QString par = cifrada.mid(i, 2);
        // Reading stops at the first character that is no hexadecimal digit.
        int valor = 0;
        for (QChar c : par) {
            const int d = QStringLiteral("0123456789ABCDEF").indexOf(c.toUpper());
            if (d < 0) break;
            valor = valor * 16 + d;
        }
        const int kc = clave.isEmpty() ? 0 : static_cast<unsigned char>(clave[k % clave.size()]);
        out += char((valor ^ kc) & 0xFF);
    }
    return Cp1252::decode(out);
}

QString CifrarClave(const QString& clave) {
    const QByteArray k = enAnsi(ClaveInstalacion());
    const QByteArray texto = enAnsi(clave);
    QString out;
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const int kc = k.isEmpty() ? 0 : static_cast<unsigned char>(k[i % k.size()]);
        out += QStringLiteral("%1").arg((static_cast<unsigned char>(texto[i]) ^ kc) & 0xFF, 2, 16, QChar(u'0')).toUpper();
    }
    return out;
}

namespace {

std::function<void(const QString&)>& Abridor() {
    static std::function<void(const QString&)> a;
    return a;
}

}  // namespace

void InstalarAbridorArchivos(std::function<void(const QString&)> abridor) { Abridor() = std::move(abridor); }

std::function<bool(const QString&)>& Escritorio() {
    static std::function<bool(const QString&)> e;
    return e;
}

void InstalarEscritorio(std::function<bool(const QString&)> escritorio) { Escritorio() = std::move(escritorio); }

namespace {

// Whether the desktop names a program for a local file's kind. The opener starts in the
// background and reports nothing, so this is asked first; without the query tool, or when it
// does not answer, the opener is trusted.
bool HayProgramaPara(const QUrl& url) {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    if (!url.isLocalFile()) return true;
    const QString consulta = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (consulta.isEmpty()) return true;
    const QString tipo = QMimeDatabase().mimeTypeForFile(url.toLocalFile()).name();
    QProcess p;
    p.start(consulta, {QStringLiteral("query"), QStringLiteral("default"), tipo});
    if (!p.waitForFinished(5000)) {
        p.kill();
        p.waitForFinished();
        return true;
    }
    return p.exitStatus() != QProcess::NormalExit || !p.readAllStandardOutput().trimmed().isEmpty();
#else
    Q_UNUSED(url);
    return true;
#endif
}

}  // namespace

bool AbrirArchivo(const QString& ruta) {
    if (Abridor()) {
        Abridor()(ruta);
        return true;
    }
    if (Escritorio()) return Escritorio()(ruta);
    const QUrl url = ruta.contains(QStringLiteral("://")) ? QUrl(ruta) : QUrl::fromLocalFile(ruta);
    // Always handed to the desktop (or to a handler the program registered for the scheme).
    const bool abierto = QDesktopServices::openUrl(url);
    return abierto && HayProgramaPara(url);
}

int BuscarAtajo(int codigoTecla, int tabla) {
    static constexpr std::array<int, 12> barra{80, 65, 83, 85, 78, 69, 68, 71, 89, 66, 0, 73};
    static constexpr std::array<int, 12> items{80, 65, 83, 85, 78, 69, 68, 71, 0, 89, 0, 66};
    const auto& t = tabla == 2 ? items : barra;
    for (int i = 0; i < 12; ++i)
        if (t[i] == codigoTecla) return i;
    return 255;
}

} // namespace telvar::Cifrar
