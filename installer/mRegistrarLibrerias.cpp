/*
 * Loads a library into this process, calls its register or unregister entry point on a worker
 * thread and reduces the outcome to true or false, with an optional box for failures. The file,
 * the load, the mode, the entry point and the thread start are checked in that order, and a
 * failure after loading unloads the library again. Once the worker runs, whether it ended in time
 * decides who keeps the library.
 */
#include "mRegistrarLibrerias.h"

#include "Ask.h"
#include "LibraryRegistration.h"

#include <QFileInfo>
#include <QCursor>
#include <QGuiApplication>
#include <QLibrary>

#include <chrono>
#include <future>
#include <memory>
#include <system_error>
#include <thread>

namespace telvar::mRegistrarLibrerias {

namespace {

void avisar(bool mensajes, const QString& texto) {
    if (mensajes) Ask::msgBox(texto, vbCritical | vbOKOnly, QStringLiteral("DLL/OCX Register"));
}

// The hourglass while the caller waits (a program without a screen has no pointer).
class RelojDeArena {
public:
    RelojDeArena() : activo_(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
        if (activo_) QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
    ~RelojDeArena() { quitar(); }
    // Clearing activo_ makes a second call do nothing, so the destructor does not restore the
    // cursor again after an early call.
    void quitar() {
        if (activo_) QGuiApplication::restoreOverrideCursor();
        activo_ = false;
    }

private:
    bool activo_;
};

}  // namespace

bool RegistrarLibreria(const QString& archivo, int modo, bool mensajes, int esperaMs) {
    if (archivo.isEmpty() || !QFileInfo(archivo).isFile()) {
        avisar(mensajes, QStringLiteral("El Archivo ") + archivo + QStringLiteral(" no existe"));
        return false;
    }
    auto libreria = std::make_unique<QLibrary>(QFileInfo(archivo).absoluteFilePath());
    if (!libreria->load()) {
        avisar(mensajes, QStringLiteral("An error occured while loading the file ") + archivo);
        return false;
    }
    const char* nombre = modo == 0 ? "DllRegisterServer" : modo == 1 ? "DllUnregisterServer" : nullptr;
    if (!nombre) {
        libreria->unload();
        avisar(mensajes, QStringLiteral("Ocurrio un error cargando el Archivo ") + archivo);
        return false;
    }
    const auto entrada = reinterpret_cast<registration::EntryPoint>(libreria->resolve(nombre));
    if (!entrada) {
        libreria->unload();
        avisar(mensajes, QStringLiteral("An error occured while locating the entery point for the file : \n") + archivo);
        return false;
    }

    RelojDeArena reloj;
    // The future of a packaged task does not block when destroyed, unlike one from std::async, so
    // the time limit holds even if the entry point hangs.
    std::packaged_task<int()> tarea(entrada);
    std::future<int> resultado = tarea.get_future();
    std::thread trabajador;
    try {
        trabajador = std::thread(std::move(tarea));
    } catch (const std::system_error&) {
        // The hourglass goes before the box, which waits for the user.
        reloj.quitar();
        libreria->unload();
        avisar(mensajes, QStringLiteral("An error occured while attempting to create a new thread."));
        return false;
    }
    const bool termino = resultado.wait_for(std::chrono::milliseconds(esperaMs)) == std::future_status::ready;
    reloj.quitar();
    if (!termino) {
        // It may still run inside the library: both stay until the process ends.
        trabajador.detach();
        (void)libreria.release();
    } else {
        // The future is ready slightly before the thread has ended, so the join has to come before
        // the library is unloaded.
        trabajador.join();
        libreria->unload();
    }
    // An entry point that answers a failure code has not registered the library.
    if (!termino || resultado.get() != registration::Ok) {
        avisar(mensajes, QStringLiteral("An error occured while attempting to register/unregister the file : \n") + archivo);
        return false;
    }
    return true;
}

}  // namespace telvar::mRegistrarLibrerias
