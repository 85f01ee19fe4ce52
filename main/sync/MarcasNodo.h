#pragma once
// The master's change marks when it has several nodes. A row stays pending ('N' or 'M') until
// every node holds it as it stands; `sincro_nodos` keeps, for each pending row, the nodes that
// hold it and a print of the values they hold (any later change makes the print differ, so the
// row is pending for them again). With one node nothing is kept here and the marks are the
// table's own, as they always were.
#include <QString>
#include <QStringList>

namespace telvar::sync {

class MarcasNodo {
public:
    // The table, its key column, its columns (the marks among them) as the master holds them,
    // the node exchanged now and every node of the company (each as ClaveNodo gives it).
    MarcasNodo(const QString& tabla, const QString& llave, const QStringList& columnas, const QString& nodo,
               const QStringList& nodos);

    // A node's name in the notes: its server and database.
    static QString ClaveNodo(const QString& servidor, const QString& baseDatos);

    // Condition (to follow "WHERE ... AND") of a master row that the node does not hold as it
    // stands; the table is named as itself.
    QString Pendiente() const;
    // The keys of the master's rows the node holds (as received or sent), whatever their values.
    QString Recibidos() const;
    // The node holds these rows (key literals) as the master holds them now; with `caducos` it
    // holds other values, so the master's travel to it as changes.
    QString Anotar(const QStringList& literales, bool caducos = false) const;
    // The rows every node holds as they stand: marked exchanged, their key in IdSinc, and the
    // others' keys in IdSinc from their first trip.
    QStringList Cerrar(const QStringList& literales) const;

private:
    QString Huella() const;
    QString TextoLlave() const;
    QString tabla_, llave_, nodo_;
    QStringList columnas_, nodos_;
};

}  // namespace telvar::sync
