/*
 * Turns the start-up facts the window gathers into the controller's state and chooses the release
 * archive. AplicarPrograma sets the role from the appended archive's position. DecidirInicio and
 * AplicarInicio settle local mode and the download bases from the installer's INI.
 * ObtenerRegistroCliente and AplicarRegistroCliente give the updater its per-installation record.
 * LanzamientoAMano reads DatosArchivo or DatosWeb according to ModoActualizacion, so the role must
 * be set before it is called; AplicarEleccionLanzamiento may then swap the main archive for a V2
 * or beta one and store the suffix that VersionInformada appends.
 */
#include "Arranque.h"

#include "Exception.h"
#include "FirmaFicheros.h"
#include "Registro.h"
#include "ReglasInstalador.h"
#include "Rutas.h"

namespace {
// The main program's row in the versions record.
constexpr int kCodigoProgramaPrincipal = 99;
}  // namespace

// Only position 0 means no archive is appended, so only 0 gives the updater; any other value, even
// a negative one, gives the installer.
TRol RolSegunArchivo(int32_t posicionArchivo) {
    return posicionArchivo == 0 ? TRol::Actualizador : TRol::Instalador;
}

// Win32s, CE, plSinRespuesta (-1) and any unlisted value are all refused.
bool PlataformaAdmitida(int32_t plataforma) { return plataforma == plWindows9x || plataforma == plWindowsNT; }

// It also sets ModoActualizacion through FijarRol, which LanzamientoAMano later reads to pick the
// record. ActivarModoLocal reuses DirEjecutable as both download bases.
void AplicarPrograma(const THechosPrograma& h, TDatosControlador& d) {
    d.ProgramaPropio = h.ruta;
    d.DirEjecutable = CarpetaDe(h.ruta);
    d.NombreEjecutable = h.nombreMayusculas;
    d.PosicionArchivo = h.posicionArchivo;
    d.Plataforma = h.plataforma;
    FijarRol(RolSegunArchivo(h.posicionArchivo), d);
}

// The updater returns as soon as the names are copied, so descargarExternos keeps its default true
// and the INI is ignored. For example, with the installer, local true and fichero "X.ZIP" missing
// from the folder: the archive stays "X.ZIP", the bases stay remote and aviso is set.
TInicio DecidirInicio(TRol rol, const TNombresLanzamiento& nombres, const std::string& dirEjecutable,
                      const TIniPropio& ini, const std::function<bool(const std::string&)>& existe) {
    TInicio r;
    r.rol = rol;
    r.archivoPrincipal = nombres.ficheroPrograma;
    r.urlBaseProgramas = nombres.urlProgramas;
    r.urlBaseExternos = nombres.urlExternos;
    // The updater's INI beside it is the installed program's business.
    if (rol == TRol::Actualizador) return r;
    r.descargarExternos = ini.descargarExternos;
    if (!ini.local) return r;
    // The archive named keeps its name: without it here, it is downloaded.
    if (!ini.fichero.empty()) r.archivoPrincipal = ini.fichero;
    // The plain concatenation relies on dirEjecutable already ending with its separator.
    if (!existe(dirEjecutable + r.archivoPrincipal)) {
        r.aviso = kMensajeSinDatosLocales;
        return r;
    }
    r.modoLocal = true;
    // Both bases become the executable's folder, so every later fetch reads from beside the
    // program.
    r.urlBaseProgramas = r.urlBaseExternos = dirEjecutable;
    return r;
}

void FijarRol(TRol rol, TDatosControlador& d) { d.ModoActualizacion = rol == TRol::Actualizador; }

// It overwrites the role AplicarPrograma set with inicio.rol, and it resets Fin and the extraction
// step. In local mode ListaDescargas is left as the state already held it.
void AplicarInicio(const TInicio& inicio, const std::string& carpetaPrograma, TDatosControlador& d) {
    FijarRol(inicio.rol, d);
    d.ModoLocal = inicio.modoLocal;
    d.DescargarExternos = inicio.descargarExternos;
    d.PasoExtraccion = peNinguno;
    d.Fin = TFinEjecucion::EnCurso;
    d.CarpetaPrograma = carpetaPrograma;
    d.ArchivoPrincipal = inicio.archivoPrincipal;
    d.UrlBaseProgramas = inicio.urlBaseProgramas;
    d.UrlBaseExternos = inicio.urlBaseExternos;
    // Downloads are listed to go at exit; local mode downloads nothing.
    if (!d.ModoLocal) d.ListaDescargas = std::make_unique<std::set<std::string>>();
}

// Only ModoLocal and the two bases change; ListaDescargas, the role and DescargarExternos are left
// as they were.
void ActivarModoLocal(TDatosControlador& d) {
    d.ModoLocal = true;
    d.UrlBaseProgramas = d.DirEjecutable;
    d.UrlBaseExternos = d.DirEjecutable;
}

// MotorDesatendido is touched only in unattended runs; an attended run keeps whatever value was
// already there.
void AplicarOpciones(const desatendido::Opciones& opciones, TDatosControlador& d) {
    if (opciones.retroceder) {
        d.PermitirRetroceso = true;
        Anotar("Retroceso permitido con /RETROCEDER: se instalará una versión anterior si es la que se ofrece");
    }
    // No engine unless the script asks for one: an engine is installed once
    // per computer, and the safe answer is to leave it alone.
    if (opciones.Desatendido()) d.MotorDesatendido = opciones.motor.value_or(desatendido::Motor::No);
}

TLanzamientoAMano LanzamientoDeRegistro(const RegistroLanzamiento& r) { return {r.major, r.minor, r.codigoCliente}; }

// The raw bytes are stored as well, because LanzamientoAMano reinterprets them later for the
// installer.
RegistroLanzamiento AplicarDatosArchivo(const TDatosArchivo& datosArchivo, TDatosControlador& d) {
    const RegistroLanzamiento r = InterpretarDatosArchivo(datosArchivo);
    d.DatosArchivo = datosArchivo;
    d.TipoMotor = r.tipoMotor;
    d.CodigoCliente = r.codigoCliente;
    return r;
}

TLanzamientoAMano LanzamientoDeDatosWeb(const TypeVersionesConta& w) {
    // The main program's row supplies major and minor; the customer code comes from the record as
    // a whole.
    const TypeVersion v = w.VersionFichero(kCodigoProgramaPrincipal);
    return {v.Major, v.Minor, w.CodigoCliente()};
}

// For the installer the archive's bytes are parsed again on each call.
TLanzamientoAMano LanzamientoAMano(const TDatosControlador& d) {
    return d.ModoActualizacion ? LanzamientoDeDatosWeb(d.DatosWeb)
                               : LanzamientoDeRegistro(InterpretarDatosArchivo(d.DatosArchivo));
}

// The third argument is true only for the installer, the same flag EtiquetasDeRegistro passes. The
// suffix that AplicarEleccionLanzamiento stored, such as " BETA", is appended before the outer
// overload formats the text.
std::string VersionInformada(const TDatosControlador& d) {
    const TLanzamientoAMano l = LanzamientoAMano(d);
    return VersionInformada(TextoVersion(l.major, l.minor, !d.ModoActualizacion) + d.SufijoVersion);
}

TEtiquetasLanzamiento EtiquetasDeRegistro(const RegistroLanzamiento& r, const std::string& nombreMes) {
    return {TextoFecha(r.dia, nombreMes, r.anio), TextoVersion(r.major, r.minor, true), r.codigoCliente};
}

TEtiquetasLanzamiento EtiquetasDeDatosWeb(const TypeVersionesConta& w, const std::string& nombreMes) {
    const TypeVersion v = w.VersionFichero(kCodigoProgramaPrincipal);
    return {TextoFecha(w.Dia(), nombreMes, w.Anio()), TextoVersion(v.Major, v.Minor, false), w.CodigoCliente()};
}

void NombrarPolitica(const std::string& producto, const TNombresLanzamiento& n, firma::TPolitica& p) {
    p.producto = producto;
    p.rutaProgramas = firma::RutaPublicada(n.urlProgramas);
    p.rutaExternos = firma::RutaPublicada(n.urlExternos);
    p.ficheroActualizacion = n.ficheroActualizacion;
    p.ficheroBeta = n.ficheroBeta;
    p.iniBeta = n.iniBeta;
    p.ficheroV2 = n.ficheroV2;
    p.iniV2 = n.iniV2;
}

// All three conditions are needed; for example, a local run started with an argument keeps
// archivoPrincipal even when the release is the next one.
std::string ArchivoDeActualizacion(const std::string& archivoPrincipal, const TNombresLanzamiento& nombres,
                                   bool iniciadoConArgumento, bool modoLocal, bool esVersionSiguiente) {
    // A local update takes the archive the local dialog asked for.
    if (iniciadoConArgumento && !modoLocal && esVersionSiguiente) return nombres.ficheroActualizacion;
    return archivoPrincipal;
}

// An unpublished description returns false before the installed beta is read. If secciones[0] is
// missing, secciones[1] is read whether or not it exists, and Leer then gives "". With an
// installed value of 0, any positive published stamp qualifies for a listed customer, since the
// comparison is strictly greater.
bool HayBeta(const std::string& iniBeta, const TLanzamientoAMano& l, TDescripcionesPublicadas& d) {
    if (!d.Descargar(iniBeta)) return false;
    const double instalada = d.UltimaBetaInstalada();
    const auto secciones = SeccionesBeta(l.major, l.minor);
    const std::string& seccion = d.ExisteSeccion(iniBeta, secciones[0]) ? secciones[0] : secciones[1];
    const double publicada = LeerFechaHora(d.Leer(iniBeta, "ACTUALIZACION", "ULTIMA_BETA"));
    return EnListaClientes(d.Leer(iniBeta, seccion, "SERIES"), l.codigoCliente) && publicada > instalada;
}

// An empty iniV2, as NombresLanzamientoConta leaves it, returns false before any download.
bool HayV2(const std::string& iniV2, const TLanzamientoAMano& l, TDescripcionesPublicadas& d) {
    if (iniV2.empty() || !d.Descargar(iniV2)) return false;
    return EnListaClientes(d.Leer(iniV2, "PROGRAMA", "SERIES"), l.codigoCliente);
}

TEleccionLanzamiento EleccionLanzamiento(const std::string& archivoPrincipal, const TNombresLanzamiento& n,
                                         const TLanzamientoAMano& l, TDescripcionesPublicadas& d) {
    // Any other archive, such as one named by the INI's PATH/FICHERO, is kept without fetching any
    // description.
    if (archivoPrincipal != n.ficheroPrograma && archivoPrincipal != n.ficheroActualizacion)
        return {archivoPrincipal, ""};
    // V2 is checked first, so a customer listed in both gets V2 and the beta description is never
    // fetched.
    if (HayV2(n.iniV2, l, d)) return {n.ficheroV2, " V2"};
    if (HayBeta(n.iniBeta, l, d)) return {n.ficheroBeta, " BETA"};
    return {archivoPrincipal, ""};
}

std::string AplicarEleccionLanzamiento(const TNombresLanzamiento& n, TDescripcionesPublicadas& descripciones,
                                       TDatosControlador& d) {
    // In local mode it returns an empty suffix and leaves ArchivoPrincipal and SufijoVersion
    // untouched.
    if (d.ModoLocal) return {};
    const TEleccionLanzamiento e = EleccionLanzamiento(d.ArchivoPrincipal, n, LanzamientoAMano(d), descripciones);
    d.ArchivoPrincipal = e.archivo;
    d.SufijoVersion = e.sufijo;
    return e.sufijo;
}

TRegistroCliente ObtenerRegistroCliente(const std::string& argumento, const std::string& iniRegistrado,
                                        const std::function<std::string(uint32_t)>& nombreDeCodigo,
                                        TFuenteRegistroCliente& fuente) {
    TRegistroCliente r;
    r.nombre = argumento;
    r.iniciadoConArgumento = !argumento.empty();
    // With an argument, no code is read and nothing is downloaded; the name given is used as it
    // stands.
    if (r.iniciadoConArgumento) {
        // Started by a local update that brought this updater: the release
        // it read is still beside it, archive and all.
        r.modoLocal = !fuente.EnCarpetaTemporal(argumento) && fuente.AlLado(argumento);
        r.comprobacion = r.modoLocal ? TComprobacionRegistro::AlLado : TComprobacionRegistro::ConFirmaPublicada;
        return r;
    }
    try {
        const uint32_t codigo = fuente.CodigoRegistrado();
        // A zero code throws into the generic handler below, so it too ends at the local-mode
        // offer, with the settings file named in the message.
        if (codigo == 0) throw Exception(kMensajeSinCodigoCliente + iniRegistrado);
        // Named before the download: a local update looks for it under this name.
        r.nombre = nombreDeCodigo(codigo);
        fuente.Descargar(r.nombre);
    } catch (const EAbort&) {
        throw;
    } catch (const firma::EFirmaRechazada&) {
        // A record the vendor did not sign for this installation is an
        // attack, not a failed download: the local mode, which asks the user
        // to fetch files by hand, is never offered for it.
        throw;
    } catch (const std::exception& e) {
        // A failed download keeps r.nombre from nombreDeCodigo. If nombreDeCodigo itself threw,
        // the name stays empty and the local archive supplies it later.
        if (fuente.OfrecerModoLocal(e.what())) {
            r.modoLocal = true;
            r.comprobacion = TComprobacionRegistro::AlLado;
        } else {
            r.fin = TFinEjecucion::SinConexion;
        }
    }
    return r;
}

// Fin is copied unconditionally, so SinConexion replaces the EnCurso that AplicarInicio set.
void AplicarRegistroCliente(const TRegistroCliente& registro, TDatosControlador& d) {
    d.NombreFicheroCliente = registro.nombre;
    d.Fin = registro.fin;
    if (registro.modoLocal) ActivarModoLocal(d);
}
