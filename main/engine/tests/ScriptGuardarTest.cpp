// Save statements from the save map: INSERT and UPDATE texts, value types, null rules, numbering
// placeholders, keys and the document stamps.
#include <gtest/gtest.h>

#include <QMap>

#include "GeneralPRG.h"
#include "NumerosTecleados.h"
#include "ScriptGuardar.h"

using namespace telvar;
using namespace telvar::engine;

namespace {

// Fields 0..n of a form: definitions, typed texts and the values they had when shown.
struct Formulario {
    QMap<int, CampoGuardar> defs;
    QMap<int, QString> textos;
    QMap<int, QString> anteriores;
    QMap<int, QString> columnas;
    long long siguiente = 100;

    void Campo(int i, const QString& nombre, const QString& tipo, const QString& texto, const QString& anterior = {},
               const QString& forma = {}, const QString& pred = {}) {
        defs[i] = CampoGuardar{nombre, tipo, pred, forma};
        textos[i] = texto;
        anteriores[i] = anterior;
    }

    ScriptGuardar Armador(bool nuevo) {
        ScriptGuardar a;
        a.esNuevo = nuevo;
        a.mes = QStringLiteral("2611");
        a.Pto = 2;
        a.periodo = QStringLiteral("2026");
        a.sucursal = 1;
        a.fechaProg = 46350;
        a.fuente.texto = [this](int i) { return textos.value(i); };
        a.fuente.valorAnterior = [this](int i) { return anteriores.value(i); };
        a.fuente.columna = [this](int i) -> std::optional<QString> {
            if (!columnas.contains(i)) return std::nullopt;
            return columnas.value(i);
        };
        a.fuente.consecutivo = [this](const QString&) { return siguiente++; };
        a.fuente.campo = [this](int i) -> const CampoGuardar* { return defs.contains(i) ? &defs[i] : nullptr; };
        return a;
    }
};

FilaMapa Fila(int i, const char* tabla, const char* campo, const char* origen, const char* tipo,
              const char* nom = nullptr) {
    return FilaMapa{i, QString::fromUtf8(tabla), QString::fromUtf8(campo), QString::fromUtf8(nom ? nom : campo),
                    QString::fromUtf8(origen), QString::fromUtf8(tipo)};
}

}  // namespace

TEST(ScriptGuardarTest, NewRecordInsertsEveryRowOfEachTable) {
    Formulario f;
    f.Campo(0, "Codigo", "TEXTO", "A'1");
    f.Campo(1, "Nombre", "TEXTO", "");
    f.Campo(2, "Precio", "NUMERO", "1.234,56");
    f.Campo(3, "Activo", "LOGICO", "Sí");
    f.Campo(4, "Fecha", "FECHA", "24/11/2026");
    const QList<FilaMapa> mapa = {
        Fila(0, "Productos", "Codigo", "LLAVE", "TEXTO"),   Fila(1, "productos", "Nombre", "", "TEXTO"),
        Fila(2, "PRODUCTOS", "Precio", "", "NUMERO"),       Fila(3, "productos", "Activo", "", "LOGICO"),
        Fila(4, "productos", "Fecha", "", "FECHA"),         Fila(0, "precios", "IdProd", "LLAVE", "TEXTO", "IdProd"),
        Fila(2, "precios", "Item", "NUEVOIT", "NUMERO"),    Fila(2, "precios", "Mes", "MES", "TEXTO"),
        Fila(2, "precios", "Pto", "PTO", "NUMERO"),         Fila(2, "precios", "Sincro", "SINCRO", "NUMERO"),
    };
    EXPECT_EQ(ScriptGuardar::Tablas(mapa), QStringList({"productos", "precios"}));

    ScriptGuardar a = f.Armador(true);
    scripts::cSentencia s1, s2;
    EXPECT_EQ(a.ArmarSentenciaTabla(1, mapa, s1).value(),
              "INSERT INTO `productos` (`Codigo`, `Nombre`, `Precio`, `Activo`, `Fecha`)  VALUES "
              "('A''1', '', 1234.56, -1, '2026/11/24'); ");
    EXPECT_EQ(s1.Tabla, "productos");
    EXPECT_EQ(a.IdRS, "A'1");
    f.textos[0] = QStringLiteral("otro");  // table 2 takes the key of table 1
    EXPECT_EQ(a.ArmarSentenciaTabla(2, mapa, s2).value(),
              "INSERT INTO `precios` (`IdProd`, `Item`, `Mes`, `Pto`, `Sincro`)  VALUES ('A''1', 100, '2611', 2, 0); ");
    EXPECT_EQ(a.LlaveWhere, "IdProd");
    EXPECT_EQ(a.ArmarSentenciaTabla(3, mapa, s2).value(), QString());
}

TEST(ScriptGuardarTest, EditedRecordUpdatesOnlyChangedColumns) {
    Formulario f;
    f.Campo(0, "Codigo", "NUMERO", "7", "7");
    f.Campo(1, "Nombre", "TEXTO", "Nuevo", "Viejo");
    f.Campo(2, "Nota", "TEXTO", "x", "x");
    f.columnas[3] = QStringLiteral("5");
    const QList<FilaMapa> mapa = {Fila(0, "t", "Codigo", "LLAVE", "NUMERO"), Fila(1, "t", "Nombre", "", "TEXTO"),
                                  Fila(2, "t", "Nota", "", "TEXTO"), Fila(3, "t", "Sincro", "SINCRO", "NUMERO")};
    ScriptGuardar a = f.Armador(false);
    a.IdRSold = QStringLiteral("7");
    scripts::cSentencia s;
    EXPECT_EQ(a.ArmarSentenciaTabla(1, mapa, s).value(), "UPDATE `t` SET `Nombre` = 'Nuevo'  WHERE `Codigo` = 7;");

    f.textos[1] = QStringLiteral("Viejo");
    EXPECT_EQ(a.ArmarSentenciaTabla(1, mapa, s).value(), QString());

    // A text key is one literal; a bare key must be a number.
    f.textos[1] = QStringLiteral("Otro");
    a.sepLlave = QStringLiteral("'");
    a.IdRSold = QStringLiteral("7' OR '1");
    EXPECT_EQ(a.ArmarSentenciaTabla(1, mapa, s).value(), "UPDATE `t` SET `Nombre` = 'Otro'  WHERE `Codigo` = '7'' OR ''1';");
    a.sepLlave.clear();
    EXPECT_FALSE(a.ArmarSentenciaTabla(1, mapa, s));
    EXPECT_FALSE(a.error.isEmpty());
}

TEST(ScriptGuardarTest, ValuesByTypeAndNullRules) {
    Formulario f;
    ScriptGuardar a = f.Armador(true);
    scripts::cSentencia s;
    const struct {
        const char* tipoMapa;
        const char* tipoCampo;
        const char* pred;
        const char* texto;
        const char* sale;  // nullptr: refused naming the field
    } casos[] = {
        {"TEXTO", "TEXTO", "", "null", "NULL"},            // the word clears the column
        {"OTRO", "TEXTO", "", "Null", "NULL"},
        {"TEXTO", "TEXTO", "", "nulls", "'nulls'"},
        {"TEXTO", "TEXTO", "", "", "''"},
        {"TEXTO", "NUMERO", "", "", "Null"},
        {"TEXTO", "TEXTO", "NULL", "", "NULL"},
        {"TEXTO", "TEXTO", "", "a\\b", "'a\\\\b'"},
        {"OTRO", "TEXTO", "", "x", "'x'"},
        {"NUMERO", "NUMERO", "", "-12.5", "-12.5"},
        {"NUMERO", "NUMERO", "", "$ 1.000", "1.000"},
        {"NUMERO", "NUMERO", "", "{NUMDOC}", nullptr},
        {"NUMERO", "NUMERO", "NULL", "", "NULL"},
        {"NUMERO", "NUMERO", "", " ", "Null"},
        {"NUMERO", "NUMERO", "", "null", nullptr},
        {"NUMERO", "NUMERO", "", "1e308", nullptr},
        {"NUMERO", "NUMERO", "", "0x41", nullptr},
        {"NUMERO", "NUMERO", "", "30/02/2024", nullptr},
        {"LOGICO", "LOGICO", "", "si", "-1"},
        {"LOGICO", "LOGICO", "", "Verdadero", "-1"},
        {"LOGICO", "LOGICO", "", "No", "0"},
        {"LOGICO", "LOGICO", "", "", "0"},
        {"FECHA", "FECHA", "", "2026/11/24", "'2026/11/24'"},
        {"FECHA", "FECHA", "", "hoy", nullptr},
        {"FECHA", "FECHA", "", "2024-02-30", nullptr},
        {"FECHA", "FECHA", "", "31/02/2024", nullptr},
        {"FECHA", "FECHA", "", "", "Null"},
        {"FECHA", "TEXTO", "", "", "''"},
    };
    for (const auto& c : casos) {
        f.Campo(0, "Campo", QString::fromUtf8(c.tipoCampo), QString::fromUtf8(c.texto), {}, {}, QString::fromUtf8(c.pred));
        a.error.clear();
        const auto v = a.ValorGuardar(Fila(0, "t", "Campo", "", c.tipoMapa), 1, s);
        if (!c.sale) {
            EXPECT_FALSE(v) << c.texto;
            EXPECT_EQ(a.error, GeneralPRG::MensajeValorTipo(c.tipoMapa, c.texto, "Campo"));
            continue;
        }
        ASSERT_TRUE(v) << c.texto;
        EXPECT_EQ(*v, QString::fromUtf8(c.sale)) << c.tipoMapa << " " << c.texto;
    }
}

// What the user typed in a number field is read by the regional pattern or refused naming the
// field; what the record or a stored parameter put there is read as stored.
TEST(ScriptGuardarTest, TypedNumbersByTheRegionalPatternStoredOnesAsStored) {
    Formulario f;
    bool tecleado = true;
    ScriptGuardar a = f.Armador(true);
    a.fuente.tecleado = [&](int) { return tecleado; };
    scripts::cSentencia s;
    for (const auto& k : test::kNumerosTecleados) {
        SCOPED_TRACE(k.texto);
        f.Campo(0, "Precio", "NUMERO", QString::fromUtf8(k.texto));
        a.error.clear();
        const auto v = a.ValorGuardar(Fila(0, "t", "Precio", "", "NUMERO"), 1, s);
        if (k.valor) EXPECT_EQ(v, QString::fromUtf8(k.valor));
        else EXPECT_EQ(a.error, GeneralPRG::MensajeValorTipo("NUMERO", k.texto, "Precio"));
        EXPECT_EQ(v.has_value(), k.valor != nullptr);
    }
    tecleado = false;
    f.Campo(0, "Precio", "NUMERO", QStringLiteral("0.1"));
    EXPECT_EQ(a.ValorGuardar(Fila(0, "t", "Precio", "", "NUMERO"), 1, s), QStringLiteral("0.1"));
}

TEST(ScriptGuardarTest, NumberWithMinusInsideRefusesNamingTheField) {
    Formulario f;
    f.Campo(0, "Cantidad", "NUMERO", "12-3");
    ScriptGuardar a = f.Armador(true);
    scripts::cSentencia s;
    EXPECT_FALSE(a.ArmarSentenciaTabla(1, {Fila(0, "t", "Cant", "", "NUMERO")}, s));
    EXPECT_TRUE(a.error.contains(QStringLiteral("Cantidad"))) << a.error.toStdString();
}

TEST(ScriptGuardarTest, PasswordsAreHashedWheneverTyped) {
    Formulario f;
    scripts::cSentencia s;
    const FilaMapa fila = Fila(0, "usuarios", "Clave", "", "PASSWORD");
    f.Campo(0, "Clave", "TEXTO", "");
    EXPECT_EQ(f.Armador(true).ValorGuardar(fila, 1, s).value(), "''");
    // The digest the server would make, never the typed password.
    f.Campo(0, "Clave", "TEXTO", QStringLiteral(" password "), QStringLiteral("*ABC"));
    EXPECT_EQ(f.Armador(false).ValorGuardar(fila, 1, s).value(), "'*2470C0C06DEE42FD1618BB99005ADCA2EC9D1E19'");
    f.Campo(0, "Clave", "TEXTO", QStringLiteral("*ABC"), QStringLiteral("*ABC"));
    EXPECT_EQ(f.Armador(false).ValorGuardar(fila, 1, s).value(), "'*ABC'");
}

TEST(ScriptGuardarTest, NumberingPlaceholdersUnlessNumberedByHand) {
    Formulario f;
    f.Campo(3, "NumeroDoc", "TEXTO", "55", {}, QStringLiteral("NuevoConsec"));
    f.Campo(4, "NumeroComp", "TEXTO", "66", {}, QStringLiteral("NUEVOCONSEC"));
    const QList<FilaMapa> mapa = {Fila(3, "documentossalida", "Numero", "", "TEXTO", "NumeroDoc"),
                                  Fila(4, "documentossalida", "Comp", "", "TEXTO", "NUMEROCOMP")};
    ScriptGuardar a = f.Armador(true);
    scripts::cSentencia s;
    EXPECT_EQ(a.ArmarSentenciaTabla(1, mapa, s).value(),
              "INSERT INTO `documentossalida` (`Numero`, `Comp`)  VALUES ({NUMDOC}, {NUMCOM}); ");
    EXPECT_EQ(s.Parametros(), "NUMDOC|3,NUMCOM|4");

    // A placeholder typed in a field is a value like any other: one literal.
    f.Campo(5, "Nota", "TEXTO", "{NUMDOC}");
    scripts::cSentencia tecleado;
    EXPECT_EQ(f.Armador(true).ArmarSentenciaTabla(1, {mapa[0], Fila(5, "documentossalida", "Nota", "", "TEXTO")}, tecleado).value(),
              "INSERT INTO `documentossalida` (`Numero`, `Nota`)  VALUES ({NUMDOC}, '{NUMDOC}'); ");

    // An edited record writes the number shown when it was changed.
    ScriptGuardar edicion = f.Armador(false);
    f.anteriores[3] = QStringLiteral("54");
    edicion.IdRSold = QStringLiteral("1");
    edicion.sepLlave = QStringLiteral("'");
    edicion.LlaveWhere = QStringLiteral("IdDocSal");
    scripts::cSentencia editada;
    EXPECT_EQ(edicion.ArmarSentenciaTabla(1, {mapa[0]}, editada).value(), "UPDATE `documentossalida` SET `Numero` = '55'  WHERE `IdDocSal` = '1';");
    EXPECT_EQ(editada.Parametros(), QString());

    a.consecutivoManual = true;
    scripts::cSentencia manual;
    EXPECT_EQ(a.ArmarSentenciaTabla(1, mapa, manual).value(),
              "INSERT INTO `documentossalida` (`Numero`, `Comp`)  VALUES ('55', '66'); ");
    EXPECT_EQ(manual.Parametros(), QString());
}

TEST(ScriptGuardarTest, DocumentStamps) {
    EXPECT_EQ(SentenciaDocumentoNuevo("FV", "12", "9'1"),
              "UPDATE documentos SET TipoComp = 'FV', Numero = {NUMERO} WHERE IdDocumento = '9''1'");
    EXPECT_EQ(SentenciaDocumentoNuevo("FV", "", "9"), QString());
    EXPECT_EQ(SentenciaDocumentoEditado("FV", "12", "9", "ana"),
              "UPDATE documentos SET   TipoComp = IF(ISNULL(TipoComp), 'FV', TipoComp), Numero = IF(ISNULL(Numero), "
              "'12', Numero),   ModificadoElDia = NOW(), ModificadoPor = 'ana' WHERE IdDocumento = '9'");
}
