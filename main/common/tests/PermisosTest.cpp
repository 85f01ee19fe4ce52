// Special-permission hooks: refused until the real check is installed, and the installed check
// receives the request and answers it.
#include <gtest/gtest.h>

#include "GeneralPRGPermisos.h"

using namespace telvar;

TEST(Permisos, SinVerificadorSeNiegaTodo) {
    // An empty function removes the installed check. Both are cleared first, so the result does
    // not depend on what ran before.
    GeneralPRG::InstalarAutorizar({});
    GeneralPRG::InstalarTienePermiso({});
    QString accion = QStringLiteral("SOLICITAR"), mensaje, usuario = QStringLiteral("previo"), origen;
    EXPECT_FALSE(GeneralPRG::Autorizar(QStringLiteral("12_200"), {}, 5, {}, accion, mensaje, QStringLiteral("BD"), usuario));
    // A refusal also empties the user name, so a name left from an earlier approval cannot be
    // taken for the one who authorised this request.
    EXPECT_TRUE(usuario.isEmpty());
    int nivel = 0;
    QString usuarios;
    usuario = QStringLiteral("previo");
    EXPECT_FALSE(GeneralPRG::TienePermiso(QStringLiteral("02_021"), nivel, usuarios, accion, origen, usuario));
    EXPECT_TRUE(usuario.isEmpty());
}

TEST(Permisos, ElVerificadorInstaladoResponde) {
    QString visto;
    // The check captures a local variable by reference, so it must be removed before the test
    // ends.
    GeneralPRG::InstalarAutorizar([&](const QString& codigo, const QString&, int nivel, const QString&, QString& accion,
                                      QString&, const QString&, QString& usuarioAut, TsrParametros*, ado::RecordsetPtr*) {
        visto = codigo + QLatin1Char('/') + QString::number(nivel) + QLatin1Char('/') + accion;
        accion = QStringLiteral("SOLICITAR");
        usuarioAut = QStringLiteral("super");
        return codigo == QLatin1String("12_200");
    });
    QString accion = QStringLiteral("ForzarAut"), mensaje, usuario;
    EXPECT_TRUE(GeneralPRG::Autorizar(QStringLiteral("12_200"), {}, 5, {}, accion, mensaje, QStringLiteral("BD"), usuario));
    // The check noted the action before replacing it, so this shows what was passed in and the
    // next line what came back to the caller.
    EXPECT_EQ(visto, QStringLiteral("12_200/5/ForzarAut"));
    EXPECT_EQ(accion, QStringLiteral("SOLICITAR"));
    EXPECT_EQ(usuario, QStringLiteral("super"));
    // A refusal by the installed check is passed on as it is.
    EXPECT_FALSE(GeneralPRG::Autorizar(QStringLiteral("12_900"), {}, 5, {}, accion, mensaje, QStringLiteral("BD"), usuario));
    GeneralPRG::InstalarAutorizar({});
    // The code approved a moment ago is refused again once the check is gone.
    EXPECT_FALSE(GeneralPRG::Autorizar(QStringLiteral("12_200"), {}, 5, {}, accion, mensaje, QStringLiteral("BD"), usuario));
}
