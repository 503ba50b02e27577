// The accounting product's preparation at start-up, without its window: the
// installer proposes where to install; the updater finds its installation
// from its own folder, obtains and checks its per-installation record, keeps
// the engine the installation has and chooses between the full and the
// incremental archive. It writes the controller's state and returns what the
// window shows. The system is reached through TFuenteRegistroCliente (where
// the record comes from) and TSistemaArranqueConta (everything else).
// Portable.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "Arranque.h"
#include "DatosControlador.h"
#include "PoliticaFirmas.h"
#include "ProductoConta.h"
#include "RegistroLanzamiento.h"

class TSistemaArranqueConta {
public:
    virtual ~TSistemaArranqueConta() = default;
    // Where a first installation goes: the folder of the product's desktop
    // shortcut, else the folder edit's default.
    virtual conta::CarpetasInstalacion DirectorioPropuesto() = 0;
    // The program's settings file of the installation under `carpetaBase`
    // (`subdirPrograma` below it): the user's own when there is one.
    virtual std::string IniPrograma(const std::string& carpetaBase, const std::string& subdirPrograma) = 0;
    // "" when the file or the key is missing.
    virtual std::string LeerIni(const std::string& ini, const std::string& seccion, const std::string& clave) = 0;
    // The record at `ruta` against the statement the vendor published at
    // `url`: EFirmaRechazada when it is refused, any other error when the
    // statement could not be fetched.
    virtual void ComprobarConFirmaPublicada(const std::string& url, const std::string& ruta) = 0;
    // A release file taken from a folder against its signature file beside
    // it (firma::ComprobarLocal); throws EFirmaRechazada.
    virtual void ComprobarLocal(firma::TPolitica& politica, const std::string& fichero,
                                const std::string& rutaPublicada) = 0;
    // The compressed versions record; raises when missing or not valid.
    virtual TypeVersionesConta LeerVersionesComprimidas(const std::string& ruta) = 0;
    // The release record in the header of the archive at `ruta`; raises.
    virtual TDatosArchivo LeerDatosArchivo(const std::string& ruta) = 0;
    virtual bool FicheroExiste(const std::string& ruta) = 0;
    // The month's name in the user's language ("" outside 1..12).
    virtual std::string NombreMes(int mes) = 0;
};

// What the window lends: the program's arguments and the temporary folder
// where the accounting program hands the per-installation record over.
struct THechosArranqueConta {
    std::vector<std::string> argumentos;
    std::string carpetaTemporal;
};

struct TPosicionVentana {
    int x = 0, y = 0;
};

// What the window shows. `seguir` false: the program ends (after `mensaje`,
// an error, when there is one).
struct TPreparacionConta {
    bool seguir = false;
    std::string mensaje;
    // Where a relaunched updater's window goes: where its predecessor's was.
    std::optional<TPosicionVentana> posicion;
    std::string carpetaBase;  // the folder edit's text
    std::optional<TEtiquetasLanzamiento> etiquetas;
};

// The accounting product's release names on the server at `servidor` (no
// V2 channel): what its updater asks for and its vendor publishes.
TNombresLanzamiento NombresLanzamientoConta(const std::string& servidor);

// Raises what the record's reading raises (a name that is no plain file
// name, a record missing or not valid, a refused signature, an abort).
TPreparacionConta PrepararConta(const THechosArranqueConta& hechos, TFuenteRegistroCliente& fuente,
                                TSistemaArranqueConta& sistema, firma::TPolitica& politica, TDatosControlador& datos);
