#include "ArranqueConta.h"

#include "Ejecucion.h"
#include "Exception.h"
#include "FirmaFicheros.h"
#include "MotorBaseDatos.h"
#include "Registro.h"
#include "ReglasInstalador.h"

namespace {

using conta::kCodigoProgramaPrincipal;

// A local update reads its release record from the per-installation file
// beside the updater, as it reads the archive from there: without it the
// versions of the release are unknown and the run would refuse every file
// it tracks. The file is named by the customer the installation records,
// else by the one in the program archive's header. When it is missing the
// user is told which file to fetch and where to put it (the message
// returned), and nothing changes. Both files are checked against their
// signatures before they are read, as downloads would be.
std::string FicheroClienteAlLado(const std::string& urlClientes, TSistemaArranqueConta& s, firma::TPolitica& politica,
                                 TDatosControlador& d) {
    if (d.NombreFicheroCliente.empty()) {
        const std::string archivo = d.DirEjecutable + d.ArchivoPrincipal;
        s.ComprobarLocal(politica, archivo, politica.rutaProgramas + d.ArchivoPrincipal);
        const uint32_t codigo = InterpretarDatosArchivo(s.LeerDatosArchivo(archivo)).codigoCliente;
        if (codigo != 0) d.NombreFicheroCliente = conta::NombreFicheroCliente(codigo);
    }
    if (d.NombreFicheroCliente.empty() || !s.FicheroExiste(d.DirEjecutable + d.NombreFicheroCliente))
        return conta::MensajeFaltaFicheroCliente(d.NombreFicheroCliente, d.DirEjecutable, urlClientes,
                                                 d.ArchivoPrincipal);
    s.ComprobarLocal(politica, d.DirEjecutable + d.NombreFicheroCliente,
                     politica.rutaProgramas + politica.carpetaClientes + d.NombreFicheroCliente);
    return {};
}

// The record the accounting program fetched and names is checked as one the
// updater fetches itself would be: against the statement the vendor
// published for it (a local one was checked beside the updater). A statement
// that was obtained and is refused ends the program here; a server that
// cannot be reached now leaves the check to the run, which makes it before
// any archive and treats that failure as the failed download it is, as it
// would without a server at all.
void ComprobarRegistroEntregado(const std::string& url, const std::string& ruta, TSistemaArranqueConta& s,
                                TDatosControlador& d) {
    try {
        s.ComprobarConFirmaPublicada(url, ruta);
    } catch (const EAbort&) {
        throw;
    } catch (const firma::EFirmaRechazada&) {
        throw;
    } catch (const std::exception& e) {
        d.RegistroPorComprobar = url;
        Anotar(std::string("Sin comprobar todavía ") + d.NombreFicheroCliente + " con su firma publicada (" +
               e.what() + "): se comprueba antes de descargar nada");
    }
}

TPreparacionConta PrepararActualizador(const THechosArranqueConta& h, TFuenteRegistroCliente& fuente,
                                       TSistemaArranqueConta& s, firma::TPolitica& politica, TDatosControlador& d) {
    TPreparacionConta r;
    const conta::ArgumentosActualizador args = conta::InterpretarArgumentos(h.argumentos);
    // A relaunched updater comes back where the previous one was.
    if (args.x && args.y) r.posicion = TPosicionVentana{*args.x, *args.y};
    d.IniciadoPorRelanzamiento = args.relanzado;
    const std::string urlClientes = d.UrlBaseProgramas + conta::kCarpetaClientes;
    const TRegistroCliente registro = ObtenerRegistroCliente(args.ficheroCliente, d.DirEjecutable + conta::kIniPrograma,
                                                             conta::NombreFicheroCliente, fuente);
    AplicarRegistroCliente(registro, d);
    // Neither the server nor local copies: the updater ends here.
    if (d.Fin != TFinEjecucion::EnCurso) return r;
    if (registro.comprobacion == TComprobacionRegistro::AlLado) {
        r.mensaje = FicheroClienteAlLado(urlClientes, s, politica, d);
        if (!r.mensaje.empty()) return r;
    }
    const conta::CarpetasInstalacion c = conta::CarpetasDesdePrograma(d.DirEjecutable);
    d.CarpetaPrograma = c.producto;
    r.carpetaBase = c.base;
    // An update keeps the engine the installation has, as its settings say:
    // the engine's files and keys follow it.
    const std::string ini = s.IniPrograma(c.base, d.SubdirPrograma());
    d.TipoMotor =
        MotorInstalado(s.LeerIni(ini, kSeccionMotor, kClavePervasive), s.LeerIni(ini, kSeccionMotor, kClaveLibreria));
    Anotar("Motor de la instalación: " + PalabraMotor(d.TipoMotor));
    const std::string registroLocal = d.DirFicheroCliente(h.carpetaTemporal) + d.NombreFicheroCliente;
    if (registro.comprobacion == TComprobacionRegistro::ConFirmaPublicada)
        ComprobarRegistroEntregado(urlClientes + d.NombreFicheroCliente, registroLocal, s, d);
    d.DatosWeb = s.LeerVersionesComprimidas(registroLocal);
    const TypeVersion web = d.DatosWeb.VersionFichero(kCodigoProgramaPrincipal);
    const TypeVersion instalada = d.VersionesInstaladas.VersionFichero(kCodigoProgramaPrincipal);
    // From here on the release's archives must be of this release.
    politica.version = web.MayorMenor();
    politica.instalada = instalada.MayorMenor();
    politica.relanzado = d.IniciadoPorRelanzamiento;
    d.ArchivoPrincipal = ArchivoDeActualizacion(d.ArchivoPrincipal, NombresLanzamientoConta(""), registro.iniciadoConArgumento,
                                                d.ModoLocal, EsVersionSiguiente(web, instalada));
    r.etiquetas = EtiquetasDeDatosWeb(d.DatosWeb, s.NombreMes(static_cast<int>(d.DatosWeb.Mes())));
    r.seguir = true;
    return r;
}

}  // namespace

TNombresLanzamiento NombresLanzamientoConta(const std::string& servidor) {
    TNombresLanzamiento n;
    n.ficheroPrograma = conta::kFicheroPrograma;
    n.ficheroActualizacion = conta::kFicheroActualizacion;
    n.ficheroBeta = conta::kFicheroBeta;
    n.iniBeta = conta::kIniBeta;
    n.urlProgramas = servidor + conta::kCarpetaWeb;
    n.urlExternos = servidor + kCarpetaExternos;
    return n;
}

TPreparacionConta PrepararConta(const THechosArranqueConta& hechos, TFuenteRegistroCliente& fuente,
                                TSistemaArranqueConta& sistema, firma::TPolitica& politica, TDatosControlador& d) {
    if (d.ModoActualizacion) return PrepararActualizador(hechos, fuente, sistema, politica, d);
    const conta::CarpetasInstalacion c = sistema.DirectorioPropuesto();
    d.CarpetaPrograma = c.producto;
    TPreparacionConta r;
    r.carpetaBase = c.base;
    r.seguir = true;
    return r;
}
