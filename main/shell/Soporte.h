#pragma once
// What the main window's support commands read and build, apart from the window.
#include <QString>
#include <QStringList>

namespace telvar::shell {

// The password the remote viewer expects: the installation setting [Soporte] ClaveVisorRemoto.
// It only goes to the viewer; it is never shown or logged.
QString ClaveVisorRemoto();
// True for an empty address, an IP address or a host name; nothing else reaches the viewer.
bool DireccionVisorValida(const QString& direccion);
// The viewer's arguments, one item each: address, password, address.
QStringList ArgumentosVisor(const QString& direccion);

// The web form for support requests: the installation setting [Soporte] DireccionSolicitud.
QString DireccionSolicitudAyuda();
// The maker's web site: the installation's support address ("[Soporte] Direccion") when it is a
// web address (http, https, or a name starting "www."); empty otherwise.
QString SitioWeb();

// The fixed sample body of the test mail.
QString CuerpoPruebaCorreo();

// The file of skin item 0..9; empty for any other index.
QString ArchivoPiel(int indice);

} // namespace telvar::shell
