// About box and tip of the day: the version values shown, tips from the program folder and the
// start-up choice.
#include <QCheckBox>
#include <QCoreApplication>
#include <QDate>
#include <QLabel>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "ProgramFolder.h"
#include "UserSettings.h"
#include "Compilacion.h"
#include "VersionApp.h"
#include "frmSplash.h"

using namespace telvar;
using namespace telvar::shell;

// Builds the about box and the tip form without showing them and reads their labels, settings and
// tip list directly. The tip test points the program folder at a temporary directory, first empty
// and then with a tip file, and follows the start-up choice through UserSettings. The folder path
// is shared by the whole process, so it is put back at the end.
TEST(frmSplash, VersionComentarioYFecha) {
    ASSERT_TRUE(CargarVersionApp());
    frmSplash s;
    // The build's version and date, not the version text's older entry.
    EXPECT_EQ(s.lblVersion->text(), QStringLiteral("Version ") + QLatin1String(TELVAR_PROJECT_VERSION));
    // The loaded version text carries a different number, so a label filled from it would fail
    // here.
    EXPECT_NE(s.lblVersion->text(), QStringLiteral("Version ") + VersionApp().Version);
    EXPECT_TRUE(s.lblComentario->text().isEmpty());
    const QDate hoy = QDate::currentDate();
    // A fixed table keeps the month names independent of the machine's locale; month() starts at
    // 1, so March takes index 2.
    static const char* meses[] = {"Ene", "Feb", "Mar", "Abr", "May", "Jun", "Jul", "Ago", "Sep", "Oct", "Nov", "Dic"};
    const QString fecha = QStringLiteral("%1/%2/%3").arg(hoy.day(), 2, 10, QLatin1Char('0')).arg(QLatin1String(meses[hoy.month() - 1])).arg(hoy.year());
    // Built today, or on an earlier day of the same build tree.
    EXPECT_TRUE(s.LblFecha->text().startsWith(QStringLiteral("Fecha de compilación: "))) << s.LblFecha->text().toStdString();
    EXPECT_NE(s.LblFecha->text(), QStringLiteral("Fecha de compilación: 22/Feb/2016"));
    if (QString::fromLatin1(kFechaCompilacion) == hoy.toString(Qt::ISODate)) {
        EXPECT_EQ(s.LblFecha->text(), QStringLiteral("Fecha de compilación: ") + fecha);
    }
    // isHidden rather than isVisible: a child of a window never shown is not visible, but it is
    // hidden only if someone hid it.
    EXPECT_FALSE(s.lblPlataforma->isHidden());
}

TEST(frmTip, SugerenciasDelArchivoYEleccion) {
    QTemporaryDir dir;
    ProgramFolder::setPath(dir.path());
    const QString opciones = QStringLiteral("Opciones");
    const QString clave = QStringLiteral("Mostrar sugerencias al iniciar");
    {
        frmTip t;  // no file: the explanation stands in for the tip
        EXPECT_TRUE(t.TextoActual().startsWith(QStringLiteral("de que no se ha encontrado el archivo TIPOFDAY.TXT")));
        // Clearing the box stores the choice at once, without closing the form.
        t.findChild<QCheckBox*>(QStringLiteral("chkLoadTipsAtStartup"))->setChecked(false);
        EXPECT_EQ(UserSettings::getSetting(QCoreApplication::applicationName(), opciones, clave, QString()), QStringLiteral("0"));
    }
    QFile f(QDir(dir.path()).filePath(QStringLiteral("TIPOFDAY.TXT")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("Solo una sugerencia\r\n");
    f.close();
    frmTip t;
    // The first form stored 0; after a new form is made the setting reads 1 again.
    EXPECT_EQ(UserSettings::getSetting(QCoreApplication::applicationName(), opciones, clave, QString()), QStringLiteral("1"));
    EXPECT_EQ(t.TextoActual(), QStringLiteral("Solo una sugerencia"));
    // With a single tip the next one is the same tip, so the button must come round to it.
    t.findChild<QPushButton*>(QStringLiteral("cmdNextTip"))->click();
    EXPECT_EQ(t.TextoActual(), QStringLiteral("Solo una sugerencia"));

    // Opening for writing only truncates the file, so the earlier tip is gone.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("uno\r\n\r\ntres\r\n");
    f.close();
    ASSERT_TRUE(t.LoadTips(f.fileName()));
    // An empty line between two tips stays as an empty tip, while the line end after the last one
    // adds none.
    EXPECT_EQ(t.TipList, (QStringList{QStringLiteral("uno"), QString(), QStringLiteral("tres")}));
    EXPECT_FALSE(t.LoadTips(QString()));
    // The temporary directory disappears when the test ends, so the shared path must not keep
    // pointing there.
    ProgramFolder::setPath(QString());
}
