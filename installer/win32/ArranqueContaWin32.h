// The Windows side of the accounting product's preparation at start-up:
// where the updater's per-installation record comes from on this machine,
// and the files, settings and checks the preparation reads. Built from what
// the window lends (its extractor, the folder edit's text, the local
// installation dialog), never from the window.
#pragma once
#include <functional>
#include <string>

#include "ArranqueConta.h"
#include "ExtractorInstalador.h"
#include "LibActualizadorComun.h"

class TFuenteRegistroWin32 : public TFuenteRegistroCliente {
public:
    TFuenteRegistroWin32(std::string dirEjecutable, std::string nombreIni, std::string urlClientes,
                         std::string carpetaTemporal, TProgresoDescarga progreso,
                         std::function<bool(const std::string&)> dialogoModoLocal);

    uint32_t CodigoRegistrado() override;
    void Descargar(const std::string& nombre) override;
    bool OfrecerModoLocal(const std::string& error) override;
    bool EnCarpetaTemporal(const std::string& nombre) override;
    bool AlLado(const std::string& nombre) override;

private:
    std::string dirEjecutable_, nombreIni_, urlClientes_, carpetaTemporal_;
    TProgresoDescarga progreso_;
    std::function<bool(const std::string&)> dialogoModoLocal_;
};

class TSistemaArranqueContaWin32 : public TSistemaArranqueConta {
public:
    // `textoCarpeta`: the folder edit's text as the window has it, the
    // default a first installation falls back on.
    TSistemaArranqueContaWin32(TExtractorInstalador& extractor, std::string textoCarpeta)
        : extractor_(extractor), textoCarpeta_(std::move(textoCarpeta)) {}

    conta::CarpetasInstalacion DirectorioPropuesto() override;
    std::string IniPrograma(const std::string& carpetaBase, const std::string& subdirPrograma) override;
    std::string LeerIni(const std::string& ini, const std::string& seccion, const std::string& clave) override;
    void ComprobarConFirmaPublicada(const std::string& url, const std::string& ruta) override;
    void ComprobarLocal(firma::TPolitica& politica, const std::string& fichero,
                        const std::string& rutaPublicada) override;
    TypeVersionesConta LeerVersionesComprimidas(const std::string& ruta) override;
    TDatosArchivo LeerDatosArchivo(const std::string& ruta) override;
    bool FicheroExiste(const std::string& ruta) override;
    std::string NombreMes(int mes) override;

private:
    TExtractorInstalador& extractor_;
    std::string textoCarpeta_;
};
