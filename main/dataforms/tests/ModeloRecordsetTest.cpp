// The grid model over a recordset: rows are the records the filter and sort let through,
// read when asked, and the model follows every change of the recordset's view.
#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

#include "EnPantalla.h"
#include "ModeloRecordset.h"
#include "VbFormat.h"

using telvar::test::EnPantalla;

using namespace telvar;
using namespace telvar::dataforms;

namespace {

ado::RecordsetPtr productos() {
    auto rs = ado::Recordset::create();
    rs->Fields().Append(QStringLiteral("Codigo"), ado::adVarChar, 10);
    rs->Fields().Append(QStringLiteral("Precio"), ado::adDouble);
    rs->Fields().Append(QStringLiteral("FechaAlta"), ado::adDate);
    rs->setLockType(ado::adLockOptimistic);
    rs->Open();
    const QStringList codigos = {"C3", "A1", "B2"};
    for (int i = 0; i < codigos.size(); ++i)
        rs->AddNew({QStringLiteral("Codigo"), QStringLiteral("Precio")}, {Variant(codigos[i]), Variant(1500.0 * (i + 1))});
    rs->MoveFirst();
    return rs;
}

// A workstation's stock rows: "1", "2", ... with the quantities given.
ado::RecordsetPtr existencias(const QList<double>& cantidades) {
    auto rs = ado::Recordset::create();
    rs->Fields().Append(QStringLiteral("Puesto"), ado::adVarChar, 10);
    rs->Fields().Append(QStringLiteral("Existencia"), ado::adDouble);
    rs->setLockType(ado::adLockOptimistic);
    rs->Open();
    for (int i = 0; i < cantidades.size(); ++i)
        rs->AddNew({QStringLiteral("Puesto"), QStringLiteral("Existencia")}, {Variant(QString::number(i + 1)), Variant(cantidades[i])});
    return rs;
}

QStringList columna(const ModeloRecordset& m, int c) {
    QStringList out;
    for (int r = 0; r < m.rowCount(); ++r) out << m.data(m.index(r, c)).toString();
    return out;
}

}  // namespace

TEST(ModeloRecordsetTest, ShowsTheRecordsTheFilterAndSortLetThroughAndFollowsTheirChanges) {
    auto rs = productos();
    ModeloRecordset m;
    m.setRecordset(rs);
    QSignalSpy resets(&m, &QAbstractItemModel::modelReset);
    EXPECT_EQ(m.columnCount(), 3);
    EXPECT_EQ(m.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Precio"));
    EXPECT_EQ(columna(m, 0), QStringList({"C3", "A1", "B2"}));

    rs->setSort(QStringLiteral("Codigo"));
    EXPECT_EQ(columna(m, 0), QStringList({"A1", "B2", "C3"}));
    rs->setFilter(QStringLiteral("Codigo <> 'B2'"));
    EXPECT_EQ(columna(m, 0), QStringList({"A1", "C3"}));
    EXPECT_GE(resets.count(), 2);

    rs->MoveLast();
    EXPECT_EQ(m.filaActual(), 1);
    m.irAFila(0);
    EXPECT_EQ(rs->Fields()["Codigo"].Value().cStr(), QStringLiteral("A1"));
    rs->MoveNext();
    rs->MoveNext();
    EXPECT_EQ(m.filaActual(), -1);   // EOF

    rs->setFilter(QStringLiteral("Codigo = 'Z9'"));
    EXPECT_EQ(m.rowCount(), 0);
    EXPECT_EQ(m.filaActual(), -1);
    rs->setFilter(int(ado::adFilterNone));
    rs->MoveFirst();
    rs->Fields()["Codigo"].setValue(Variant(QStringLiteral("A0")));
    rs->Update();
    EXPECT_EQ(m.data(m.index(0, 0)).toString(), QStringLiteral("A0"));

    rs->Close();
    EXPECT_EQ(m.rowCount(), 0);
    EXPECT_EQ(m.columnCount(), 0);
}

TEST(ModeloRecordsetTest, FormatsAndAlignmentsApplyByColumn) {
    auto rs = productos();
    rs->Fields()["FechaAlta"].setValue(Variant(QStringLiteral("2024-03-05")));
    rs->Update();
    ModeloRecordset m;
    m.setRecordset(rs);
    // A number without a format shows grouped with two decimals; a chosen row hands it back plain.
    EXPECT_EQ(m.data(m.index(0, 1)).toString(), QStringLiteral("1.500,00"));
    EXPECT_EQ(m.textoDevuelto(0, 1), QStringLiteral("1500"));
    EXPECT_EQ(m.data(m.index(1, 2)).toString(), QString());   // Null shows empty

    m.setFormato(1, QStringLiteral("###,###"));
    m.setAlineacion(1, ModeloRecordset::Derecha);
    m.setFormato(0, QStringLiteral("Standard"));   // a text under a number format shows as it is
    m.setAlineacion(2, ModeloRecordset::Centro);
    EXPECT_EQ(m.texto(1, 1), VbFormat::format(Variant(3000.0), QStringLiteral("###,###")));
    EXPECT_EQ(m.texto(0, 0), QStringLiteral("C3"));
    EXPECT_EQ(m.data(m.index(0, 1), Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_EQ(m.data(m.index(0, 2), Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(m.data(m.index(0, 0), Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);

    // Rebinding starts from plain columns again.
    m.setRecordset(rs);
    EXPECT_EQ(m.formato(1), QString());
    EXPECT_EQ(m.alineacion(1), int(ModeloRecordset::Izquierda));
}

TEST(ModeloRecordsetTest, ADeadModelLeavesTheRecordsetQuiet) {
    auto rs = productos();
    {
        QTableView view;
        auto* m = new ModeloRecordset(&view);
        m->setRecordset(rs);
        view.setModel(m);
        EXPECT_EQ(view.model()->rowCount(), 3);
    }
    // The observer went with the model: changing the view must not call into it.
    rs->setFilter(QStringLiteral("Precio > 2000"));
    EXPECT_EQ(rs->RecordCount(), 2);
}

TEST(ModeloRecordsetTest, AnotherRecordsetOfTheSameFieldsKeepsTheColumnsAndShowsOnlyItsRows) {
    ModeloRecordset m;
    QTableView view;
    view.setModel(&m);
    m.setRecordset(existencias({5, 7, 9}));
    m.setTitulo(1, QStringLiteral("Cant."));
    m.setFormato(1, QStringLiteral("0.0"));
    view.setColumnWidth(1, 77);
    QSignalSpy resets(&m, &QAbstractItemModel::modelReset);
    // Rows about to go can still be read, as a view's handlers may read them.
    QStringList quitadas;
    QObject::connect(&m, &QAbstractItemModel::rowsAboutToBeRemoved, &m, [&](const QModelIndex&, int desde, int hasta) {
        for (int f = desde; f <= hasta; ++f) quitadas << m.data(m.index(f, 1)).toString();
    });
    // Fewer rows, more rows, as many: each time the new recordset's rows and none of the last one's.
    for (const QList<double>& c : {QList<double>{1.5}, QList<double>{2, 3, 4, 6}, QList<double>{8, 8, 8, 8}}) {
        EXPECT_TRUE(m.cambiarFilas(existencias(c)));
        QStringList esperadas;
        for (double x : c) esperadas << QString::number(x, 'f', 1).replace(u'.', u',');
        EXPECT_EQ(m.rowCount(), c.size());
        EXPECT_EQ(view.model()->rowCount(), c.size());
        EXPECT_EQ(columna(m, 1), esperadas);
    }
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(quitadas, (QStringList{QStringLiteral("7,0"), QStringLiteral("9,0")}));
    EXPECT_EQ(view.columnWidth(1), 77);
    EXPECT_EQ(m.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Cant."));
    // The recordset follows its own changes as one bound by setRecordset.
    auto ultimo = m.recordset();
    ultimo->setFilter(QStringLiteral("Puesto = '2'"));
    EXPECT_EQ(m.rowCount(), 1);

    // Other fields: bound afresh, their formats and titles gone.
    resets.clear();
    EXPECT_FALSE(m.cambiarFilas(productos()));
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(m.formato(1), QString());
    EXPECT_EQ(m.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Precio"));
}

TEST(ModeloRecordsetTest, AnotherRecordsetRepaintsOnlyTheCellsWhoseTextChanged) {
    ModeloRecordset m;
    QTableView view;
    view.setModel(&m);
    m.setRecordset(existencias({5, 7, 9}));
    m.setFormato(1, QStringLiteral("0.0"));
    view.resize(240, 180);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QCoreApplication::processEvents();
    QSignalSpy cambios(&m, &QAbstractItemModel::dataChanged);
    // The same numbers to the format's tenth: the second row's quantity alone changed.
    ASSERT_TRUE(m.cambiarFilas(existencias({5.04, 8, 9})));
    ASSERT_EQ(cambios.count(), 1);
    EXPECT_EQ(cambios[0][0].toModelIndex(), m.index(1, 1));
    EXPECT_EQ(cambios[0][1].toModelIndex(), m.index(1, 1));
    // Whatever the rows, what is on screen is what a whole painting of the view shows.
    const QImage antes = EnPantalla(view);
    QCoreApplication::processEvents();
    ASSERT_NE(EnPantalla(view), antes) << "the changed cell was not painted";
    for (const QList<double>& c : {QList<double>{5, 8, 9}, QList<double>{1.5}, QList<double>{2, 3, 4, 6}, QList<double>{2, 8, 4, 1}}) {
        SCOPED_TRACE(c.size());
        ASSERT_TRUE(m.cambiarFilas(existencias(c)));
        // Rows added or removed lay the view out at the next pass, which then asks its repaint.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        EXPECT_EQ(EnPantalla(view), view.grab().toImage().convertToFormat(QImage::Format_RGB32));
        EXPECT_EQ(m.data(m.index(c.size() - 1, 1)).toString(), QString::number(c.last(), 'f', 1).replace(u'.', u','));
    }
}

TEST(ModeloRecordsetTest, AColumnTheViewHidesIsNotAnnouncedAndShowsItsRowsWhenShownAgain) {
    ModeloRecordset m;
    QTableView view;
    view.setModel(&m);
    m.setRecordset(existencias({5, 7, 9}));
    view.resize(240, 180);
    view.setColumnHidden(0, true);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QCoreApplication::processEvents();
    QSignalSpy cambios(&m, &QAbstractItemModel::dataChanged);
    const auto mostrada = [&view](int c) { return !view.isColumnHidden(c); };
    // Other workstations in the hidden column, one quantity changed: that cell alone.
    auto otra = ado::Recordset::create();
    otra->Fields().Append(QStringLiteral("Puesto"), ado::adVarChar, 10);
    otra->Fields().Append(QStringLiteral("Existencia"), ado::adDouble);
    otra->setLockType(ado::adLockOptimistic);
    otra->Open();
    for (const double x : {5.0, 8.0, 9.0})
        otra->AddNew({QStringLiteral("Puesto"), QStringLiteral("Existencia")}, {Variant(QStringLiteral("X")), Variant(x)});
    ASSERT_TRUE(m.cambiarFilas(otra, mostrada));
    ASSERT_EQ(cambios.count(), 1);
    EXPECT_EQ(cambios[0][0].toModelIndex(), m.index(1, 1));
    QCoreApplication::processEvents();
    EXPECT_EQ(EnPantalla(view), view.grab().toImage().convertToFormat(QImage::Format_RGB32));
    // Shown again, the column has the new rows' values on screen (laid out at the next pass,
    // which then asks its repaint).
    view.setColumnHidden(0, false);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(columna(m, 0), (QStringList{QStringLiteral("X"), QStringLiteral("X"), QStringLiteral("X")}));
    EXPECT_EQ(EnPantalla(view), view.grab().toImage().convertToFormat(QImage::Format_RGB32));
}
