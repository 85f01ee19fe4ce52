// The table model: column kinds and defaults, indexes and foreign keys, the CREATE TABLE
// parser with its quirks, and the statements of row editing.
#include <QDate>
#include <cmath>

#include "BarraEstado.h"
#include "GeneralPRG.h"
#include "ScriptedAnswers.h"
#include "SesionPrg.h"
#include "SqlStatementCheck.h"
#include "Tablas.h"
#include "TestSupport.h"
#include "VbDate.h"
#include "VbError.h"

using namespace telvar;
using namespace telvar::scripts;
using telvar::test::answers;

namespace {

// Definition shared by most tests below: ten columns of different kinds, three indexes and one
// foreign key. The order of the columns fixes their order in the expected INSERT and UPDATE texts,
// and the defaults decide which values count as changes, so an edit here alters many expectations.
const char* kProductos =
    "CREATE TABLE `productos` (\n"
    "  `IdProd` varchar(15) NOT NULL DEFAULT '',\n"
    "  `NomProd` varchar(100) NOT NULL DEFAULT '',\n"
    "  `Puesto` tinyint(3) unsigned DEFAULT NULL,\n"
    "  `Cant` int(11) NOT NULL DEFAULT '0',\n"
    "  `Precio` decimal(18,4) DEFAULT '0.0000',\n"
    "  `Activo` tinyint(1) NOT NULL DEFAULT '-1',\n"
    "  `Fecha` datetime DEFAULT NULL,\n"
    "  `Nota` varchar(30) DEFAULT 'sin nota',\n"
    "  `Hora` time DEFAULT NULL,\n"
    "  `Tipo` enum('S','N') NOT NULL DEFAULT 'S',\n"
    "  PRIMARY KEY (`IdProd`),\n"
    "  UNIQUE KEY `Nombre` (`NomProd`),\n"
    "  KEY `PuestoCant` (`Puesto`,`Cant`),\n"
    "  CONSTRAINT `fky_Puesto` FOREIGN KEY (`Puesto`) REFERENCES `puestos` (`IdPuesto`) ON DELETE CASCADE ON UPDATE CASCADE\n"
    ") ENGINE=InnoDB DEFAULT CHARSET=utf8mb4";

// Gives each test a fixed session on 2010-12-17, branch 2, workstation 9, and its own status bar,
// where the model leaves the messages that do not stop the user.
class Modelo : public ::testing::Test {
protected:
    void SetUp() override {
        Sesion() = SesionPrg{};
        Sesion().fechaProg = VbDate::fromQDate(QDate(2010, 12, 17));
        Sesion().sucursal = 2;
        Sesion().puesto = 9;
        // The bar is registered by address, so TearDown must unregister it before the fixture is
        // destroyed.
        GeneralPRG::RegistrarBarraEstado(&barra_);
    }
    void TearDown() override {
        GeneralPRG::RegistrarBarraEstado(nullptr);
        Sesion() = SesionPrg{};
    }
    // Panel 1 is where the model's messages appear. It shows the latest one, so a test reads it
    // right after the call it checks.
    QString UltimoMensajeEstado() const { return barra_.TextoPanel(1); }
    BarraEstado barra_;
};

}  // namespace

TEST_F(Modelo, ColumnLinesGiveKindsLengthsAndDefaults) {
    struct Caso {
        const char* linea;
        const char* nombre;
        const char* kind;
        const char* sep;
        // For a type with decimals, largo is the whole digits plus the decimals plus one:
        // decimal(18,4) gives 18 + 4 + 1 = 23, and float gives 20 + 10 + 1 = 31. longtext,
        // mediumblob and enum have -1.
        int largo, enteros, decimales;
        bool nulos;
        const char* pred;  // text of ValorPred; "<null>" for null
    };
    // tinyint(1) is LOGICO, but tinyint(4) is NUMERO. Numeric defaults are shown with a decimal
    // comma and no trailing zeros, so '12.5000' reads 12,5. Text defaults are upper-cased, p to P.
    // A column without DEFAULT has an empty default, while DEFAULT NULL gives a null one. time has
    // no kind of its own and leaves TipoTsr empty.
    const Caso casos[] = {
        {"`Cant` int(11) NOT NULL DEFAULT '0'", "Cant", "NUMERO", "", 11, 11, 0, false, "0"},
        {"`Activo` tinyint(1) DEFAULT NULL", "Activo", "LOGICO", "", 1, 1, 0, true, "<null>"},
        {"`Nivel` tinyint(4) NOT NULL DEFAULT '3'", "Nivel", "NUMERO", "", 4, 4, 0, false, "3"},
        {"`Precio` decimal(18,4) DEFAULT '12.5000'", "Precio", "NUMERO", "", 23, 18, 4, true, "12,5"},
        {"`Peso` double DEFAULT NULL", "Peso", "NUMERO", "", 255, 0, 0, true, "<null>"},
        {"`F` float DEFAULT '1.5'", "F", "NUMERO", "", 31, 20, 10, true, "1,5"},
        {"`Nombre` varchar(20) NOT NULL DEFAULT ''", "Nombre", "TEXTOSL", "'", 20, 0, 0, false, ""},
        {"`Nota` text", "Nota", "TEXTOSL", "'", 255, 0, 0, true, ""},
        {"`Largo` longtext", "Largo", "TEXTOML", "'", -1, 0, 0, true, ""},
        {"`Estado` varchar(1) DEFAULT 'p'", "Estado", "TEXTOSL", "'", 1, 0, 0, true, "P"},
        {"`Dia` date DEFAULT NULL", "Dia", "FECHA", "'", 20, 0, 0, true, "<null>"},
        {"`Foto` mediumblob", "Foto", "BLOB", "", -1, 0, 0, true, ""},
        {"`SiNo` enum('S','N') NOT NULL DEFAULT 'S'", "SiNo", "ENUM", "'", -1, 0, 0, false, "S"},
        {"`Hora` time DEFAULT NULL", "Hora", "", "", 0, 0, 0, true, "<null>"},
        // The first ")" decides: a type without size followed by options holding ")".
        {"`Hecho` datetime DEFAULT current_timestamp()", "Hecho", "", "", 0, 0, 0, true, ""},
        // A default with blanks is cut at the first blank.
        {"`Texto` varchar(20) DEFAULT 'dos palabras'", "Texto", "TEXTOSL", "'", 20, 0, 0, true, "DOS"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.linea);
        // A new collection for each case, because a collection refuses a second column of the same
        // name.
        CamposBD campos;
        const CampoBDPtr k = campos.AddDef(QString::fromUtf8(c.linea));
        EXPECT_EQ(k->Nombre, c.nombre);
        EXPECT_EQ(k->Key, c.nombre);
        EXPECT_EQ(k->TipoTsr, c.kind);
        EXPECT_EQ(k->Sep, c.sep);
        EXPECT_EQ(k->LargoMax, c.largo);
        EXPECT_EQ(k->LargoEnteros, c.enteros);
        EXPECT_EQ(k->LargoDecimales, c.decimales);
        EXPECT_EQ(k->AceptaNulos(), c.nulos);
        EXPECT_TRUE(k->Locked);
        // Null is tested apart from the text, so that a null default cannot pass for an empty one.
        if (std::string(c.pred) == "<null>") EXPECT_TRUE(k->ValorPred.isNull());
        else EXPECT_EQ(k->ValorPred.toText(), c.pred);
    }
    CamposBD campos;
    // The values of a set are kept without their quotes, joined by commas. This column stays in
    // the collection, which is why the next line finds the name taken.
    EXPECT_EQ(campos.AddDef(QStringLiteral("`E` set('a','b') DEFAULT NULL"))->ListaEnum, "a,b");
    EXPECT_THROW(campos.AddDef(QStringLiteral("`E` int(11)")), VbError);            // same name twice
    EXPECT_THROW(campos.AddDef(QStringLiteral("`V` varchar(x) DEFAULT NULL")), VbError);  // size not a number

    // Missing by name: null and a status-line message naming the table.
    campos.NombreTabla = QStringLiteral("tabla1");
    EXPECT_EQ(campos.Item(QStringLiteral("Nada")), nullptr);
    EXPECT_EQ(UltimoMensajeEstado(), "El Campo: [Nada] No existe en la tabla [tabla1]");
    CampoBDPtr hallado;
    // Existe ignores case and hands back the column through its second argument.
    EXPECT_TRUE(campos.Existe(QStringLiteral("e"), &hallado));
    EXPECT_EQ(hallado->Nombre, "E");
}

TEST_F(Modelo, ColumnChangeClauses) {
    CampoDef d;
    d.Tabla = QStringLiteral("puc");
    d.Nombre = QStringLiteral("SubCta");
    d.Tipo = QStringLiteral("varchar(6)");
    d.Opciones = QStringLiteral("NOT NULL DEFAULT ''");
    // The verb is copied as given. A change repeats the column name because the statement takes
    // the old name and then the new one.
    EXPECT_EQ(*d.SentenciaDDL(QStringLiteral("Change"), false),
              "ALTER TABLE puc Change COLUMN SubCta SubCta varchar(6) NOT NULL DEFAULT ''");
    // With true, only the clause is written, with a leading blank and without ALTER TABLE, so that
    // it can follow other text.
    EXPECT_EQ(*d.SentenciaDDL(QStringLiteral("ADD"), true), " ADD COLUMN SubCta varchar(6) NOT NULL DEFAULT ''");
    // DROP is not one of the verbs handled here and gives no statement at all, so the caller must
    // check the optional before using it.
    EXPECT_FALSE(d.SentenciaDDL(QStringLiteral("DROP"), false).has_value());
}

TEST_F(Modelo, IndexAndForeignKeyLines) {
    Tabla t;
    t.setTableDef(QString::fromUtf8(kProductos));
    Indices& ix = t.Indices();
    ASSERT_EQ(ix.Count(), 3);
    QString campo;
    // The PRIMARY KEY line carries no index name, so the index is stored under the fixed name
    // PrimaryKey.
    const IndicePtr pk = ix.Item(QStringLiteral("PrimaryKey"));
    ASSERT_TRUE(pk);
    EXPECT_EQ(pk->StrTipo(), "PRIMARY KEY");
    // LlaveUnica is true for a unique index on one column and writes that column's name to its
    // argument. On false it empties the argument, so the name from an earlier call does not
    // remain: campo goes from NomProd to "" for PuestoCant.
    EXPECT_TRUE(pk->LlaveUnica(campo));
    EXPECT_EQ(campo, "IdProd");
    EXPECT_TRUE(ix.Item(QStringLiteral("Nombre"))->LlaveUnica(campo));
    const IndicePtr pc = ix.Item(QStringLiteral("PuestoCant"));
    EXPECT_EQ(pc->StrTipo(), "KEY");
    EXPECT_EQ(pc->Strcampos(), "Puesto,Cant");
    EXPECT_FALSE(pc->LlaveUnica(campo));
    EXPECT_EQ(campo, "");
    EXPECT_EQ(ix.Item(QStringLiteral("Nada")), nullptr);
    // The kind can be set by its text in any case; unique key is stored as 2.
    pc->setStrTipo(QStringLiteral("unique key"));
    EXPECT_EQ(pc->Tipo, 2);
    // An index added by name alone starts as a primary key, so its kind must be set if it is
    // another.
    EXPECT_EQ(ix.Add(QStringLiteral("Nuevo"))->StrTipo(), "PRIMARY KEY");

    const ConstrainPtr fk = t.Constrains().Item(QStringLiteral("fky_Puesto"));
    ASSERT_TRUE(fk);
    EXPECT_EQ(fk->ForeignKey, "Puesto");
    EXPECT_EQ(fk->ReferenceTable, "puestos");
    EXPECT_EQ(fk->ReferenceField, "IdPuesto");
    EXPECT_EQ(fk->OnDELETE, "CASCADE");
    EXPECT_EQ(fk->OnUPDATE, "CASCADE");
    EXPECT_EQ(fk->References(), "puestos.IdPuesto");
    // Propiedad finds a clause by its keyword in any case. REFERENCES joins table and column. The
    // ON clauses are known by names without a blank: "ON UPDATE" gives an empty text, "ONUPDATE"
    // gives CASCADE.
    EXPECT_EQ(fk->Propiedad(QStringLiteral("REFERENCES")), "puestos (IdPuesto)");
    EXPECT_EQ(fk->Propiedad(QStringLiteral("foreign key")), "Puesto");
    EXPECT_EQ(fk->Propiedad(QStringLiteral("ON UPDATE")), "");
    EXPECT_EQ(fk->Propiedad(QStringLiteral("ONUPDATE")), "CASCADE");
    ConstrainPtr hallado;
    // The search goes by the referenced table, in any case. When there is no match the pointer is
    // set to null, even if it held a key from an earlier call.
    EXPECT_TRUE(t.ExisteRelacionCon(QStringLiteral("PUESTOS"), &hallado));
    EXPECT_EQ(hallado, fk);
    EXPECT_FALSE(t.ExisteRelacionCon(QStringLiteral("otra"), &hallado));
    EXPECT_EQ(hallado, nullptr);

    Constrains cs;
    // A key on several columns keeps them as one text, without the backquotes. With no ON DELETE
    // or ON UPDATE clause, both actions are RESTRICT.
    const ConstrainPtr dos = cs.AddDef(QStringLiteral(
        "CONSTRAINT `fk2` FOREIGN KEY (`A`, `B`) REFERENCES `otra` (`X`, `Y`)"));
    EXPECT_EQ(dos->ForeignKey, "A, B");
    EXPECT_EQ(dos->ReferenceField, "X, Y");
    EXPECT_EQ(dos->OnDELETE, "RESTRICT");
    EXPECT_EQ(dos->OnUPDATE, "RESTRICT");
}

TEST_F(Modelo, CreateTableParserAndItsQuirks) {
    Tabla t;
    t.setTableDef(QString::fromUtf8(kProductos));
    EXPECT_EQ(t.Nombre(), "productos");
    EXPECT_EQ(t.CamposBD().NombreTabla, "productos");
    EXPECT_EQ(t.CamposBD().Count(), 10);
    // Everything from the closing parenthesis of the column list is kept as the table's options,
    // the parenthesis included.
    EXPECT_EQ(t.OpcionesTabla(), ") ENGINE=InnoDB DEFAULT CHARSET=utf8mb4");
    EXPECT_EQ(t.TableDef(), QString::fromUtf8(kProductos));

    Tabla q;
    // One definition gathers several irregular forms: a name without backquotes, Windows line
    // ends, a doubled comma, a lower-case primary key and a full-text index.
    q.setTableDef(QStringLiteral("CREATE TABLE sin_comillas (\r\n"
                                 "  `a` int(11) NOT NULL,,\r\n"
                                 "  `b` text,\r\n"
                                 "  primary key (`a`),\r\n"
                                 "  FULLTEXT KEY `ft` (`b`)\r\n"
                                 ") ENGINE=MyISAM"));
    EXPECT_EQ(q.Nombre(), "");                                      // no backquotes: no name
    EXPECT_TRUE(q.Indices().Item(QStringLiteral("PrimaryKey")));    // any case
    EXPECT_EQ(q.CamposBD().Count(), 3);                             // the full-text key is a "column"
    EXPECT_TRUE(q.CamposBD().Existe(QStringLiteral("FULLTEXT")));
    EXPECT_EQ(q.CamposBD().Item(1)->Opciones(), "NOT NULL,");       // only one comma dropped

    Tabla r;
    // The backquote that opens the name is not closed. The parser reports this in the status bar
    // and leaves the name empty instead of throwing.
    r.setTableDef(QStringLiteral("CREATE TABLE `roto (\n  `a` int(11)\n)"));
    EXPECT_EQ(UltimoMensajeEstado(),
              QString::fromUtf8("Ocurrio un error obteniendo el nombre de una tabla mediante la función [TableDef]"));
    EXPECT_EQ(r.Nombre(), "");

    // The collection of tables.
    Tablas ts;
    // Counts the reads of the definition, to show that a table already held is not read again.
    int lecturas = 0;
    // Source of the definitions: given a table name it returns its CREATE TABLE text, or nothing
    // when there is no such table. Add then returns null and stores nothing.
    ts.CnADO = [&](const QString& n) -> std::optional<QString> {
        ++lecturas;
        if (n == u"productos") return QString::fromUtf8(kProductos);
        return std::nullopt;
    };
    // An empty collection has level 0; with tables it is the highest NIVEL among them.
    EXPECT_EQ(ts.MaximoNivel(), 0);
    const TablaPtr p = ts.Add(QStringLiteral("productos"));
    ASSERT_TRUE(p);
    EXPECT_EQ(ts.Add(QStringLiteral("productos")), p);
    EXPECT_EQ(lecturas, 1);
    EXPECT_EQ(ts.Add(QStringLiteral("falta")), nullptr);
    EXPECT_EQ(ts.Count(), 1);
    // With a definition passed in, the table is stored under the name given to Add, whatever name
    // the text holds. It can then be found as "Table-" plus that name, while Nombre() still gives
    // productos.
    const TablaPtr alias = ts.Add(QStringLiteral("alias"), QString::fromUtf8(kProductos));
    EXPECT_EQ(alias->Nombre(), "productos");
    EXPECT_EQ(ts.Item(QStringLiteral("Table-alias")), alias);
    // The repeated column, which makes AddDef throw, reaches the caller of Add as a null pointer,
    // and the table is not stored.
    EXPECT_EQ(ts.Add(QStringLiteral("mal"), QStringLiteral("CREATE TABLE `mal` (\n`a` int(11),\n`a` int(11)\n)")), nullptr);
    alias->NIVEL = 4;
    p->NIVEL = 2;
    EXPECT_EQ(ts.MaximoNivel(), 4);
    Tablas otra;
    // AddTbl has no name to go by except the parsed one. p and alias both come from the productos
    // text, so the second is refused. A table without a name is accepted and found under the empty
    // name.
    EXPECT_TRUE(otra.AddTbl(p));
    EXPECT_FALSE(otra.AddTbl(alias));  // parsed name already held
    auto sinNombre = std::make_shared<Tabla>();
    EXPECT_TRUE(otra.AddTbl(sinNombre));
    EXPECT_TRUE(otra.Existe(QString()));
    // Removing a name that is not held changes nothing and raises no error.
    ts.Remove(QStringLiteral("nada"));
    ts.Remove(QStringLiteral("alias"));
    TablaPtr h;
    EXPECT_FALSE(ts.Existe(QStringLiteral("alias"), &h));
    EXPECT_EQ(h, nullptr);
    EXPECT_EQ(ts.Count(), 1);
}

TEST_F(Modelo, InsertWritesChangedColumnsWithSafeLiterals) {
    Tabla t;
    t.setTableDef(QString::fromUtf8(kProductos));
    // Estado is 2 when no edit is open, 0 during an INSERT and 1 during an UPDATE. Nuevo or Editar
    // must come before any value is written; a write in state 2 is dropped with a status message.
    EXPECT_EQ(t.Estado(), 2);
    t.CamposBD().Item(QStringLiteral("NomProd"))->setValorNew(Variant(QStringLiteral("x")));
    EXPECT_EQ(UltimoMensajeEstado(), "No se puede modificar sin INSERT o UPDATE");
    EXPECT_FALSE(t.CamposBD().Item(QStringLiteral("NomProd"))->Change());

    ASSERT_TRUE(t.Nuevo());
    EXPECT_EQ(t.Estado(), 0);
    EXPECT_EQ(t.Generar(), "");  // nothing written yet
    // While an INSERT is open, both ways of starting another edit are refused with a message, and
    // the open one goes on.
    answers().answerMessage(vbOK).text("Hay un INSERT pendiente");
    EXPECT_FALSE(t.Nuevo());
    answers().answerMessage(vbOK).text("Hay un INSERT pendiente");
    EXPECT_FALSE(t.Editar(FilaMapa()));

    // Shorthand for a column by name. The name must exist, because the result is used without a
    // check.
    auto c = [&](const char* n) { return t.CamposBD().Item(QString::fromUtf8(n)); };
    c("IdProd")->setValorNew(Variant(QStringLiteral("P'1\\")));
    c("NomProd")->setValorNew(Variant(QStringLiteral("")));        // empty: its default, no change
    c("Puesto")->setValorNew(Variant(QStringLiteral("")));         // empty PUESTO: the workstation
    // A text that is no number does not throw in a NUMERO column: the value becomes 0 and the
    // status bar explains why. The next write to Cant replaces that 0.
    c("Cant")->setValorNew(Variant(QStringLiteral("abc")));        // no number: 0 and a message
    EXPECT_EQ(UltimoMensajeEstado(),
              QString::fromUtf8("El valor < abc > No es válido para el campo [Cant].\r\nEste campo exige un NUMERO"));
    c("Cant")->setValorNew(Variant(2.5));                           // whole numbers round to even
    c("Precio")->setValorNew(Variant(QStringLiteral("1.234,5")));
    c("Activo")->setValorNew(Variant(QStringLiteral("-1")));        // same as the default: no change
    c("Fecha")->setValorNew(Variant(QStringLiteral("")));           // empty FECHA: the working date
    c("Nota")->setValorNew(Variant::null());                        // nullable: NULL
    c("Hora")->setValorNew(Variant(QStringLiteral("10:00'); DROP TABLE x; --")));  // outside the kind table
    c("Tipo")->setValorNew(Variant(QStringLiteral("N")));
    EXPECT_FALSE(c("NomProd")->Change());
    EXPECT_FALSE(c("Activo")->Change());
    // Only changed columns are written, in the order of the table. NomProd and Activo are absent
    // because their values equal their defaults. The quote and the backslash in the key are
    // doubled. Hora has no kind, yet its text is quoted and escaped all the same, so it stays one
    // literal.
    EXPECT_EQ(t.Generar(),
              "INSERT INTO productos (IdProd, Puesto, Cant, Precio, Fecha, Nota, Hora, Tipo) \r\n"
              "VALUES ('P''1\\\\', 9, 2, 1234.5, '2010/12/17', NULL, '10:00''); DROP TABLE x; --', 'N')");
    // Generating the text does not close the edit. Values can still change and the statement can
    // be generated again, as with 3.5, which rounds to the even 4.
    EXPECT_EQ(t.Estado(), 0);
    c("Cant")->setValorNew(Variant(3.5));
    EXPECT_TRUE(t.Generar().contains(QStringLiteral(", 4, ")));
    // A logical column is stricter than a numeric one: a text it cannot read throws.
    EXPECT_THROW(c("Activo")->setValorNew(Variant(QStringLiteral("quizas"))), VbError);
    // The result is false even though the edit was open and is now closed; Estado is what shows
    // the outcome.
    EXPECT_FALSE(t.Cancelar());
    EXPECT_EQ(t.Estado(), 2);
    EXPECT_EQ(t.Generar(), "");
}

// An INSERT written marked is the INSERT as the save marks its text: the same text with the
// same markers, and the same values of the same kinds, whatever the columns hold.
TEST_F(Modelo, AMarkedInsertIsTheInsertAsTheSaveMarksIt) {
    Tabla t;
    t.setTableDef(QString::fromUtf8(kProductos));
    using Fila = std::vector<std::pair<const char*, Variant>>;
    // The rows hold what could make the two ways of marking differ: quotes and backslashes,
    // negative numbers, nulls, values equal to the default, a text that is just "?", line breaks,
    // accents, and numbers too large for plain digits.
    const std::vector<Fila> filas = {
        {{"IdProd", Variant(QStringLiteral("P'1\\"))}, {"Cant", Variant(-7)}, {"Precio", Variant(12.5)},
         {"Fecha", Variant(QStringLiteral(""))}, {"Nota", Variant::null()}, {"Tipo", Variant(QStringLiteral("N"))}},
        {{"IdProd", Variant(QStringLiteral("?"))}, {"Puesto", Variant(QStringLiteral(""))}, {"Cant", Variant(0)},
         {"Precio", Variant(QStringLiteral("-3"))}, {"Activo", Variant(false)}, {"Nota", Variant(QStringLiteral(""))},
         {"Hora", Variant(QStringLiteral("10:00'); --"))}},
        {{"IdProd", Variant(QStringLiteral("~NUMDOC~"))}, {"Cant", Variant(123456789012345678.0)},
         {"Precio", Variant(1e21)}, {"NomProd", Variant(QString::fromUtf8("Ñandú \\ \" \n"))}},
    };
    // Each row is written twice, first with nothing to leave as it is and then with the literal
    // '~NUMDOC~', which must stay in the text instead of becoming a marker.
    for (const QString& comoEsta : {QString(), QStringLiteral("'~NUMDOC~'")})
        for (const Fila& f : filas) {
            ASSERT_TRUE(t.Nuevo());
            for (const auto& [columna, valor] : f) t.CamposBD().Item(QString::fromLatin1(columna))->setValorNew(valor);
            // Generar returns the ordinary statement and also fills m with the marked text and the
            // list of its values.
            Tabla::Marcado m{comoEsta, {}, {}};
            const QString escrito = t.Generar(&m);
            // Closes the edit, since the next Nuevo would be refused while this one is pending.
            t.Cancelar();
            QString esperado = escrito;
            // The function used for comparison would turn the kept literal into a marker too.
            // Replacing it with a bare word beforehand avoids this, and the same replacement in
            // the obtained text makes both comparable.
            if (!comoEsta.isEmpty()) esperado.replace(comoEsta, QStringLiteral("telvar_x"));
            QList<ado::ParamValue> valores;
            const std::optional<QString> marcado = ado::sqlValuesAsMarkers(esperado, valores);
            ASSERT_TRUE(marcado);
            QString obtenido = m.sql;
            if (!comoEsta.isEmpty()) obtenido.replace(comoEsta, QStringLiteral("telvar_x"));
            EXPECT_EQ(obtenido, *marcado) << qPrintable(escrito);
            // The sizes must match before the loop, which reads both lists by the same index.
            ASSERT_EQ(m.valores.size(), valores.size()) << qPrintable(escrito);
            for (qsizetype i = 0; i < valores.size(); ++i) {
                // The type is compared as well as the text, because a number and a string can show
                // the same text.
                EXPECT_EQ(m.valores[i].value.type(), valores[i].value.type()) << i << qPrintable(escrito);
                EXPECT_EQ(m.valores[i].value.toText(), valores[i].value.toText()) << i << qPrintable(escrito);
            }
        }
    // An UPDATE comes unmarked.
    Tabla::Marcado m{QString(), QStringLiteral("x"), {}};
    FilaMapa vieja;
    vieja.Poner("IdProd", Variant(QStringLiteral("P1"))).Poner("Cant", Variant(1));
    ASSERT_TRUE(t.Editar(vieja));
    t.CamposBD().Item(QStringLiteral("Cant"))->setValorNew(Variant(5));
    EXPECT_FALSE(t.Generar(&m).isEmpty());
    // The field started as "x", so a null here shows that Generar cleared it. That is how a caller
    // learns that there is no marked form and must use the returned text.
    EXPECT_TRUE(m.sql.isNull());
    t.Cancelar();
}

// Both regional styles are accepted. With two kinds of separator the last one is the decimal, so
// 1.234,5 and 1,234.5 both give 1234.5. A single dot or comma is a decimal, but a repeated dot
// groups thousands. Text that is not a number is written as NULL, whereas setValorNew stores 0 for
// it.
TEST_F(Modelo, DecimalTextsAreReadByTheRegionalNumberReader) {
    Tabla t;
    t.setTableDef(QString::fromUtf8(kProductos));
    const auto precio = t.CamposBD().Item(QStringLiteral("Precio"));
    ASSERT_TRUE(precio);
    const struct {
        const char* texto;
        const char* sql;
    } casos[] = {
        {"12.5", "12.5"},        {"1,5", "1.5"},          {"-0,25", "-0.25"},   {"1.234,5", "1234.5"},
        {"1,234.5", "1234.5"},   {"1.234.567", "1234567"}, {"1e3", "1000"},      {" 7 ", "7"},
        {"12-3", "NULL"},        {"inf", "NULL"},         {"0x41", "NULL"},     {"30/02/2024", "NULL"},
    };
    for (const auto& c : casos) EXPECT_EQ(precio->ValorSQL(Variant(QString::fromUtf8(c.texto))), c.sql) << c.texto;
}

TEST_F(Modelo, UpdateFindsTheRowByItsOldKeyAndWritesChangesToAndFromNull) {
    Tabla t;
    t.setTableDef(QString::fromUtf8(kProductos));
    FilaMapa fila;
    // The row gives the key as IDPROD while the column is IdProd: names in the row match in any
    // case. The date is stored in days, so adding 0.5 puts it at noon.
    fila.Poner("IDPROD", Variant(QStringLiteral("A'1")))
        .Poner("NomProd", Variant(QStringLiteral("Tornillo")))
        .Poner("Puesto", Variant::null())
        .Poner("Cant", Variant(5))
        .Poner("Nota", Variant(QStringLiteral("vieja")))
        .Poner("Fecha", Variant::fromDate(VbDate::fromQDate(QDate(2010, 1, 2)) + 0.5));
    ASSERT_TRUE(t.Editar(fila));
    EXPECT_EQ(t.Estado(), 1);
    auto c = [&](const char* n) { return t.CamposBD().Item(QString::fromUtf8(n)); };
    // The old value is the number 5 and the new one the text 5. They compare as equal, so no
    // change is recorded.
    c("Cant")->setValorNew(Variant(QStringLiteral("5")));   // a number equals its own text
    EXPECT_EQ(t.Generar(), "");                              // nothing changed: no statement, no message
    // The key itself changes from A'1 to B. The WHERE must still use the old key, or the statement
    // would look for a row that does not exist yet.
    c("IdProd")->setValorNew(Variant(QStringLiteral("B")));
    c("Puesto")->setValorNew(Variant(4));                    // from NULL
    c("Nota")->setValorNew(Variant::null());                 // to NULL
    c("Fecha")->setValorNew(Variant(QStringLiteral("2010/03/04 10:30")));
    // The assignments follow the order of the table and not that of the calls, so Fecha comes
    // before Nota. The time 10:30 is dropped, because a date column is written with its day alone.
    EXPECT_EQ(t.Generar(),
              "UPDATE productos SET \r\nIdProd = 'B', Puesto = 4, Fecha = '2010/03/04', Nota = NULL\r\n"
              "WHERE (IdProd = 'A''1');");
    answers().answerMessage(vbOK).text("Hay un UPDATE pendiente");
    EXPECT_FALSE(t.Nuevo());
    // Cancelling with the row at hand closes the edit and leaves the columns unlocked.
    t.Cancelar(&fila);
    EXPECT_EQ(t.Estado(), 2);
    EXPECT_FALSE(c("IdProd")->Locked);

    // Refusals.
    Tabla sinLlave;
    // Without a primary key there is nothing to build the WHERE from, so Editar refuses the table
    // before any change is made.
    sinLlave.setTableDef(QStringLiteral("CREATE TABLE `s` (\n`a` int(11)\n)"));
    answers().answerMessage(vbOK).text(
        QString::fromUtf8("No se puede Modificar esta tabla porque no fué posible identificar la [PRIMARY KEY]"));
    EXPECT_FALSE(sinLlave.Editar(fila));
    FilaMapa sinId;
    // The table has a primary key, but the row does not bring its column, so the old key is
    // unknown. The edit is refused and the state stays at 2.
    sinId.Poner("NomProd", Variant(QStringLiteral("x")));
    answers().answerMessage(vbOK).text(
        "No se puede << MODIFICAR >> en este momento porque el DataSet asociado no incluye el campo [IdProd]");
    EXPECT_FALSE(t.Editar(sinId));
    EXPECT_EQ(t.Estado(), 2);
}

// Whole numbers skip the double's formatting: every value writes as that formatting writes it,
// on both sides of where the digits stop being the whole text.
TEST_F(Modelo, NumbersWriteAsTheDoublesFormattingWritesThem) {
    Tabla t;
    t.setTableDef(QString::fromUtf8(kProductos));
    const auto precio = t.CamposBD().Item(QStringLiteral("Precio"));
    const auto cant = t.CamposBD().Item(QStringLiteral("Cant"));
    ASSERT_TRUE(precio && cant);
    // The values surround 1e15, where 15 significant digits stop being enough: 1e15 - 1 still fits
    // in 15 digits, and 1e15 needs 16. Zero, signs and fractions are included as well.
    for (const double d : {0.0, -0.0, 7.0, -42.0, 2.5, -2.5, 0.1, 123456.789, 1e15 - 1, -(1e15 - 1), 1e15, 3e17, 1e300}) {
        // A decimal column uses up to 15 significant digits, and an exponent when the number is
        // larger than that.
        EXPECT_EQ(precio->ValorSQL(Variant(d)), QString::number(d, 'g', 15)) << d;
        // An integer column is rounded first, halves to the even number, and then written with all
        // its digits and no exponent: 2.5 gives 2 and -2.5 gives -2.
        EXPECT_EQ(cant->ValorSQL(Variant(d)), QString::number(std::nearbyint(d), 'f', 0)) << d;
    }
}
