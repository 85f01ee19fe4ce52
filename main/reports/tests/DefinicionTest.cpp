// Upkeep of a report's definition file: the skeleton written when it is missing, and the field
// list refreshed after a run.
#include <QFile>
#include <QTemporaryDir>

#include "AdoEnums.h"
#include "Fields.h"
#include "FicherosINI.h"
#include "ScriptedAnswers.h"
#include "TsrImpresora.h"
#include "TsrSistemaArchivos.h"

using namespace telvar;
using namespace telvar::ado;
using namespace telvar::reports;

namespace {

// Builds a recordset in memory, without a connection and without rows, since these tests need only
// the field names and types. Fields have to be appended before Open; text columns get a size of
// 20, the others 0.
RecordsetPtr Campos(const QStringList& nombres, const QList<int>& tipos) {
    auto rs = Recordset::create();
    for (int i = 0; i < nombres.size(); ++i) rs->Fields().Append(nombres[i], tipos[i], tipos[i] == adVarChar ? 20 : 0);
    rs->Open();
    return rs;
}

// Reads the file without carriage returns or blank lines, so the comparison does not depend on
// line endings or spacing between sections. A file that cannot be opened gives empty text, which
// fails the comparison.
QString Lineas(const QString& ruta) {
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QString t = QString::fromUtf8(f.readAll());
    t.remove(u'\r');
    QStringList l = t.split(u'\n', Qt::SkipEmptyParts);
    return l.join(u'\n');
}

}  // namespace

TEST(Definicion, PathsStayInTheProgramFolder) {
    QTemporaryDir tmp;
    TsrSistemaArchivos::setRutaApp(tmp.path());
    EXPECT_EQ(TsrImpresora::RutaDefinicion(QStringLiteral("Reportes"), QStringLiteral("08Terceros")),
              tmp.path() + QStringLiteral("/Reportes/08Terceros.ini"));
    // Parent folders, either kind of slash and an empty key must all give an empty path, so that a
    // definition name cannot lead out of the program folder.
    for (const auto& [folder, clave] : {std::pair{"Reportes", "../08Terceros"}, std::pair{"..", "08Terceros"},
                                        std::pair{"Reportes", "a/b"}, std::pair{"Rep\\x", "b"}, std::pair{"Reportes", ""}})
        EXPECT_TRUE(TsrImpresora::RutaDefinicion(QString::fromUtf8(folder), QString::fromUtf8(clave)).isEmpty())
            << folder << " " << clave;
}

// The first call finds no file, tells the user, writes the skeleton and answers false so the run
// stops; the second call finds that file and answers true.
TEST(Definicion, MissingFileGetsASkeletonFromTheCallersRecordsets) {
    QTemporaryDir tmp;
    TsrSistemaArchivos::setRutaApp(tmp.path());
    const QString ruta = TsrImpresora::RutaDefinicion(QString(), QStringLiteral("08Terceros"));
    TsrImpresora imp;
    auto rs1 = Campos({QStringLiteral("Codigo"), QStringLiteral("Nombre")}, {adVarChar, adVarChar});
    // The answer is queued before the call that shows the message, and pins its title and its text
    // with the full path.
    test::answers()
        .answerMessage(vbOK)
        .title(QStringLiteral("Falta Archivo.INI"))
        .text(QStringLiteral("No se encontro el Archivo de Reporte: \r<< ") + ruta + QStringLiteral(" >>"));
    // Campo numbers start at 1 while the position inside the value starts at 0, hence "Campo1=0;
    // Codigo". Fields(n) counts from 0 and carries the ADO type, 200 being adVarChar.
    EXPECT_FALSE(imp.DefinicionExiste(ruta, QStringLiteral("08Terceros"), rs1, nullptr));
    // Numeracion holds the platform's text of true, which follows the regional settings.
    EXPECT_EQ(Lineas(ruta).toStdString(), (QStringLiteral("[General]\nTitulo=08Terceros\nPapel=1\nOrientacion=Vertical\n")
                                           + QStringLiteral("Numeracion=") + Variant(true).cStr() + QStringLiteral("\nIzq=10\nDer=10\nSup=30\nInf=30\n"
                                           "[Seccion1]\nCampo1=0; Codigo; 1;  30\nCampo2=1; Nombre; 1;  30\n"
                                           "[OrigenDatos1]\nFields(0)=Codigo; 200\nFields(1)=Nombre; 200")).toStdString());
    // Now it exists: the run goes on, nothing asked.
    EXPECT_TRUE(imp.DefinicionExiste(ruta, QStringLiteral("08Terceros"), rs1, nullptr));

    const QString ruta2 = TsrImpresora::RutaDefinicion(QString(), QStringLiteral("dos"));
    auto rs2 = Campos({QStringLiteral("Id"), QStringLiteral("Valor"), QStringLiteral("Fecha")}, {adInteger, adDouble, adDate});
    test::answers().answerMessage(vbOK).title(QStringLiteral("Falta Archivo.INI"));
    // With a second recordset, its columns go to Seccion2 and OrigenDatos2.
    EXPECT_FALSE(imp.DefinicionExiste(ruta2, QStringLiteral("dos"), rs1, rs2));
    EXPECT_EQ(FicherosINI::LeerINI(ruta2, QStringLiteral("Seccion2"), QStringLiteral("Campo3")),
              QStringLiteral("2; Fecha; 1;  30"));
    // Fields(1) is the second column, Valor, and 5 is adDouble.
    EXPECT_EQ(FicherosINI::LeerINI(ruta2, QStringLiteral("OrigenDatos2"), QStringLiteral("Fields(1)")),
              QStringLiteral("Valor; 5"));
}

TEST(Definicion, FieldListRefreshKeepsLongerOldLists) {
    QTemporaryDir tmp;
    TsrSistemaArchivos::setRutaApp(tmp.path());
    const QString ruta = TsrImpresora::RutaDefinicion(QString(), QStringLiteral("r"));
    // Five old entries against three new columns: the refresh has fewer lines to write than the
    // file holds.
    for (int i = 0; i < 5; ++i)
        FicherosINI::EscribirINI(ruta, QStringLiteral("OrigenDatos"), QStringLiteral("Fields(%1)").arg(i),
                                 Variant(QStringLiteral("Viejo%1; 3").arg(i)));
    TsrImpresora::RefrescarCampos(ruta, Campos({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")},
                                               {adInteger, adVarChar, adCurrency}));
    // Entries 0 to 2 are overwritten with the new names and types (adInteger 3, adVarChar 200,
    // adCurrency 6); entries 3 and 4 stay because the refresh does not delete what lies beyond its
    // own list.
    const QString esperado[] = {"A; 3", "B; 200", "C; 6", "Viejo3; 3", "Viejo4; 3"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(FicherosINI::LeerINI(ruta, QStringLiteral("OrigenDatos"), QStringLiteral("Fields(%1)").arg(i)),
                  esperado[i]);
}
