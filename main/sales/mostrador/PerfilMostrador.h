#pragma once
// What sets the two counter screens apart. The counter sale screen and the online sale screen
// are one window over one core; the online screen differs only in these settings.
#include <QString>

namespace telvar::sales {

struct PerfilMostrador {
    QString clase;             // registered window name
    QString titulo;            // title of its questions (the resume) and of its entry in the open-windows bar
    QString seccionReanudar;   // settings section of the resume record
    bool reanudarSoloHoy = true;          // the resume takes only a document of the working date
    bool listaClienteAlReanudar = false;  // the resumed document's client type is the price list
    bool reabrirConLineas = false;        // reopen list: this salesperson's documents that have lines
    bool revisarExistencias = false;      // a line's quantity must fit the stock (else it only warns)
    bool minimoAlCambiar = false;         // F2 refuses a price below the minimum as F3 does
    bool dosMensajesMinimo = true;        // the refusal also names the floor at cost
    bool cantidadTexto = false;           // "Cant" is typed as text, in upper case
    bool seriales = true;                 // serial search box and F10
    bool vistasDeTabla = false;           // view names read from the views table at creation
    bool exportarLineas = false;          // the lines bar's export writes the document as a page
    int izqOcultarAgotados = 3000;        // lefts of the search option boxes, twips
    int izqDestacados = 4800;

    static PerfilMostrador DocEnt() {
        PerfilMostrador p;
        p.clase = QStringLiteral("frmDocEnt");
        p.titulo = QStringLiteral("FrmDocEnt");
        p.seccionReanudar = QStringLiteral("FrmDocEnt");
        return p;
    }
    static PerfilMostrador VentaEnLinea() {
        PerfilMostrador p;
        p.clase = QStringLiteral("frmVentaEL");
        p.titulo = QStringLiteral("Venta en Linea");
        p.seccionReanudar = QStringLiteral("VENTA EN LINEA");
        p.reanudarSoloHoy = false;
        p.listaClienteAlReanudar = true;
        p.reabrirConLineas = true;
        p.revisarExistencias = true;
        p.minimoAlCambiar = true;
        p.dosMensajesMinimo = false;
        p.cantidadTexto = true;
        p.seriales = false;
        p.vistasDeTabla = true;
        p.exportarLineas = true;
        p.izqOcultarAgotados = 2280;
        p.izqDestacados = 4200;
        return p;
    }
};

} // namespace telvar::sales
