#include "InstallationSettings.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "ProgramFolder.h"

using telvar::InstallationSettings;

TEST(InstallationSettingsTest, LivesInTheProgramFolderAndIsReadableByItsOwnerOnly) {
    QTemporaryDir dir;
    telvar::ProgramFolder::setPath(dir.path());
    const QString file = dir.filePath(QStringLiteral("instalacion.ini"));
    EXPECT_EQ(InstallationSettings::path(), file);
    EXPECT_EQ(InstallationSettings::read("Cuentas", "Admin", "x"), "x");

    ASSERT_TRUE(InstallationSettings::write("Cuentas", "Admin", "s3cr;et"));
    ASSERT_TRUE(InstallationSettings::write("Correo", "ClaveCifrado", "ABCDEFGH"));
    EXPECT_EQ(InstallationSettings::read("cuentas", "ADMIN"), "s3cr;et");
    EXPECT_EQ(InstallationSettings::read("Correo", "ClaveCifrado"), "ABCDEFGH");
    EXPECT_EQ(QFile::permissions(file) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    // A file an earlier tool left open to others is closed again on the next write.
    QFile::setPermissions(file, QFile::permissions(file) | QFileDevice::ReadOther | QFileDevice::ReadGroup);
    ASSERT_TRUE(InstallationSettings::write("Cuentas", "Nivel0", "n0"));
    EXPECT_FALSE(QFile::permissions(file) & (QFileDevice::ReadOther | QFileDevice::ReadGroup));

    qputenv("TELVAR_INSTALL_SETTINGS", dir.filePath(QStringLiteral("otro.ini")).toUtf8());
    EXPECT_EQ(InstallationSettings::path(), dir.filePath(QStringLiteral("otro.ini")));
    qunsetenv("TELVAR_INSTALL_SETTINGS");
    telvar::ProgramFolder::setPath(QString());
}
