#pragma once
// The master window as the panel tools' benchmarks give it: the session's connection and a data
// set opened before the clock starts, as the window holds it.
#include "AnfitrionHerramienta.h"
#include "BenchRespuestas.h"
#include "TsrADO.h"

namespace telvar::bench {

class VentanaBench : public tools::AnfitrionHerramienta {
public:
    VentanaBench(dbaccess::TsrADO& ed, ado::RecordsetPtr datos) : ed_(ed), datos_(std::move(datos)) {}
    dbaccess::TsrADO* EntornoDatos() override { return &ed_; }
    ado::RecordsetPtr ConjuntoDatos() override { return datos_; }
    Variant Field(const QString&, const Variant& p) override { return p; }
    Variant IdRS() override { return {}; }
    bool EsNuevo() override { return false; }
    bool EsEditado() override { return false; }
    void Refrescar() override {}
    bool EliminarRegistro(bool) override { return false; }
    QString TextoCampo(int) override { return {}; }
    std::optional<QString> TextoCampo(const QString&) override { return std::nullopt; }
    QString Formulario() override { return QString(); }
    bool PedirParametros(TsrParametros&) override { return false; }
    void AbrirFormulario(const QString&) override {}
    void AbrirArchivo(const QString&) override {}

private:
    dbaccess::TsrADO& ed_;
    ado::RecordsetPtr datos_;
};

}  // namespace telvar::bench
