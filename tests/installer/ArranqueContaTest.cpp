// The accounting product's preparation at start-up: role × arguments × where
// the per-installation record comes from × what the vendor's statement says
// → the controller's state, the archive chosen, what the window shows, and
// whether the program goes on.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <vector>

#include "ArranqueConta.h"
#include "Exception.h"
#include "FirmaFicheros.h"

namespace {

// The updater's folder; the installation's base D:\Apps and program folder Contab are expected to
// be found from it, and LeerIni answers only for the CONTA.INI in it.
const std::string kDir = "D:\\Apps\\Contab\\Programa\\";
// Passed to PrepararConta as the temporary folder; the published statement is checked against the
// record saved here, and the versions are then read from it.
const std::string kTemporal = "T:\\Kavo\\Conta\\";
// The base URL of programs; the record's published address is this plus clientes/ plus kRegistro,
// and in local mode the controller's base becomes kDir instead.
const std::string kUrl = "http://kavo/conta/";
// The record's name the rows expect for customer 4711, and NombreFicheroCliente for every updater
// row that goes on.
const std::string kRegistro = "CLI4711.VER";

// Whether Fuente::Descargar returns or raises the download error.
enum class Red { Bien, SinRed };
// What Sistema::ComprobarConFirmaPublicada does after recording the act: return, raise a download
// error, or raise EFirmaRechazada.
enum class Publicada { Bien, SinServidor, Rechazada };

// One row of the table: the role and arguments, what the record's source and the system answer,
// and what PrepararConta must leave in its result, the controller's data and the signature policy.
struct Fila {
    const char* nombre;
    bool actualizador;
    std::vector<std::string> argumentos;
    // where the record comes from
    bool enTemporal, alLado;
    // The customer the installation recorded; 0 means none.
    uint32_t codigoRegistrado;
    Red red;
    // The answer to the offer of local mode.
    bool aceptaLocal;
    // the system
    Publicada publicada;
    uint32_t codigoArchivo;  // in the local archive's header
    bool registroAlLado;     // kRegistro beside the updater
    // The release the record's versions give for file 99. Against the installed 12.05, 12.06 picks
    // the incremental QTRACT.KAV in the delivered rows, and 13.00 picks the full QTR.KAV.
    unsigned webMajor, webMinor;
    // expected
    bool rechazado;            // the statement refused the record: EFirmaRechazada
    bool seguir;
    const char* faltaFichero;  // the missing-file message names it; nullptr: no message
    // ArchivoPrincipal afterwards; the controller starts with QTR.KAV.
    const char* archivo;
    // Also sets the expected UrlBaseProgramas: kDir when local, kUrl otherwise.
    bool modoLocal;
    bool porComprobar;  // the check left to the run
    // Set only for a relaunch. It also gives the expected IniciadoPorRelanzamiento and
    // politica.relanzado.
    std::optional<TPosicionVentana> posicion;
    // The calls Sistema must record, exactly and in this order.
    std::vector<std::string> actos;
};

// The record's source. It answers each question from the row and ignores the names passed.
class Fuente : public TFuenteRegistroCliente {
public:
    explicit Fuente(const Fila& f) : f_(f) {}
    uint32_t CodigoRegistrado() override { return f_.codigoRegistrado; }
    void Descargar(const std::string&) override {
        if (f_.red == Red::SinRed) throw Exception("Error descargando URL: x");
    }
    bool OfrecerModoLocal(const std::string&) override { return f_.aceptaLocal; }
    bool EnCarpetaTemporal(const std::string&) override { return f_.enTemporal; }
    bool AlLado(const std::string&) override { return f_.alLado; }

private:
    // Held by reference, so the row must outlive this object; the rows come from the static
    // kFilas.
    const Fila& f_;
};

// Records every file it is asked to check or read, in order.
class Sistema : public TSistemaArranqueConta {
public:
    explicit Sistema(const Fila& f) : f_(f) {}
    std::vector<std::string> actos;

    // A first installation's proposed base and program folder, the expected carpetaBase and
    // CarpetaPrograma of the installer row.
    conta::CarpetasInstalacion DirectorioPropuesto() override { return {"E:\\Kavo", "Conta"}; }
    std::string IniPrograma(const std::string& base, const std::string& subdir) override {
        return base + "\\" + subdir + "CONTA.INI";
    }
    // Only the installation's own settings say Btrieve 6.
    std::string LeerIni(const std::string& ini, const std::string& seccion, const std::string& clave) override {
        // Btrieve 6 here means tmBtrieve6 is expected for updater rows. Any other ini reads empty,
        // and the installer row expects tmPsql12.
        return ini == kDir + "CONTA.INI" && seccion == "BTRIEVE" && clave == "NAMEDLL" ? "WBTRV32" : "";
    }
    void ComprobarConFirmaPublicada(const std::string& url, const std::string& ruta) override {
        actos.push_back("publicada " + url + " " + ruta);
        if (f_.publicada == Publicada::SinServidor) throw Exception("Error descargando URL: sin respuesta");
        if (f_.publicada == Publicada::Rechazada) throw firma::EFirmaRechazada("firma de " + ruta);
    }
    // Only records the act; a local check never fails in this table.
    void ComprobarLocal(firma::TPolitica&, const std::string& fichero, const std::string& ruta) override {
        actos.push_back("local " + fichero + " " + ruta);
    }
    // Every call returns the same versions: dated 1 December 2026, customer 4711, file 99 at the
    // row's release. The window's labels come from them.
    TypeVersionesConta LeerVersionesComprimidas(const std::string& ruta) override {
        actos.push_back("versiones " + ruta);
        TypeVersionesConta w;
        w.FijarFecha(2026, 12, 1);
        w.FijarCodigoCliente(4711);
        w.FijarVersionFichero(99, TypeVersion{0, 0, static_cast<uint16_t>(f_.webMinor),
                                              static_cast<uint16_t>(f_.webMajor)});
        return w;
    }
    // The local archive's header carries the row's codigoArchivo as the customer; 0 names none.
    TDatosArchivo LeerDatosArchivo(const std::string& ruta) override {
        actos.push_back("cabecera " + ruta);
        RegistroLanzamiento r;
        r.codigoCliente = f_.codigoArchivo;
        return CodificarDatosArchivo(r);
    }
    // Only kRegistro in kDir exists, and only when the row says so.
    bool FicheroExiste(const std::string& ruta) override { return f_.registroAlLado && ruta == kDir + kRegistro; }
    // Only December has a name, since the one date used is in December.
    std::string NombreMes(int mes) override { return mes == 12 ? "diciembre" : "?"; }

private:
    const Fila& f_;
};

// The expected acts as Sistema writes them. The published check pairs clientes/ plus the record
// under kUrl with its copy in the temporary folder, and each local check pairs a file in kDir with
// its path under the policy's rutaProgramas.
const std::string kPublicada = "publicada " + kUrl + "clientes/" + kRegistro + " " + kTemporal + kRegistro;
const std::string kVersionesTemporal = "versiones " + kTemporal + kRegistro;
const std::string kVersionesAlLado = "versiones " + kDir + kRegistro;
const std::string kFirmaArchivo = "local " + kDir + "QTR.KAV _descargas_/externos/Conta/QTR.KAV";
const std::string kCabecera = "cabecera " + kDir + "QTR.KAV";
const std::string kFirmaRegistro = "local " + kDir + kRegistro + " _descargas_/externos/Conta/clientes/" + kRegistro;
// The arguments that name a delivered record.
const std::vector<std::string> kEntregado{kRegistro};

// entregado_siguiente, traced: the record is in the temporary folder, so the statement is checked
// online and the versions are read from there, and 12.06 over 12.05 picks QTRACT.KAV. In
// entregado_rechazado the versions are never read, and the refusal ends the preparation.
const Fila kFilas[] = {
    {"instalador", false, {}, false, false, 0, Red::Bien, false, Publicada::Bien, 0, false, 12, 6,
     false, true, nullptr, "QTR.KAV", false, false, std::nullopt, {}},
    {"entregado_siguiente", true, kEntregado, true, false, 0, Red::Bien, false, Publicada::Bien, 0, false, 12, 6,
     false, true, nullptr, "QTRACT.KAV", false, false, std::nullopt, {kPublicada, kVersionesTemporal}},
    {"entregado_salto", true, kEntregado, true, false, 0, Red::Bien, false, Publicada::Bien, 0, false, 13, 0,
     false, true, nullptr, "QTR.KAV", false, false, std::nullopt, {kPublicada, kVersionesTemporal}},
    // The check waits for the run, which makes it before any archive.
    {"entregado_sin_servidor", true, kEntregado, true, false, 0, Red::Bien, false, Publicada::SinServidor, 0, false,
     12, 6, false, true, nullptr, "QTRACT.KAV", false, true, std::nullopt, {kPublicada, kVersionesTemporal}},
    {"entregado_rechazado", true, kEntregado, true, false, 0, Red::Bien, false, Publicada::Rechazada, 0, false, 12, 6,
     true, false, nullptr, "QTR.KAV", false, false, std::nullopt, {kPublicada}},
    {"relanzado", true, {kRegistro, "/ACT", "/YPOS10", "/XPOS20"}, true, false, 0, Red::Bien, false, Publicada::Bien,
     0, false, 12, 6, false, true, nullptr, "QTRACT.KAV", false, false, TPosicionVentana{20, 10},
     {kPublicada, kVersionesTemporal}},
    // Fetched by the updater itself: checked in its download, and never the
    // incremental archive.
    {"descargado", true, {}, false, false, 4711, Red::Bien, false, Publicada::Rechazada, 0, false, 12, 6,
     false, true, nullptr, "QTR.KAV", false, false, std::nullopt, {kVersionesTemporal}},
    // An old installation that never recorded its customer: the local
    // archive's header names the record.
    {"local_sin_codigo_registrado", true, {}, false, false, 0, Red::Bien, true, Publicada::Bien, 4711, true, 12, 6,
     false, true, nullptr, "QTR.KAV", true, false, std::nullopt,
     {kFirmaArchivo, kCabecera, kFirmaRegistro, kVersionesAlLado}},
    // Named by the recorded customer before the download failed: the local
    // archive is not asked.
    {"local_sin_red_falta_registro", true, {}, false, false, 4711, Red::SinRed, true, Publicada::Bien, 0, false, 12, 6,
     false, false, "CLI4711.VER", "QTR.KAV", true, false, std::nullopt, {}},
    {"local_sin_cliente_en_ningun_sitio", true, {}, false, false, 0, Red::SinRed, true, Publicada::Bien, 0, true, 12, 6,
     false, false, "", "QTR.KAV", true, false, std::nullopt, {kFirmaArchivo, kCabecera}},
    {"sin_red_ni_local", true, {}, false, false, 4711, Red::SinRed, false, Publicada::Bien, 0, false, 12, 6,
     false, false, nullptr, "QTR.KAV", false, false, std::nullopt, {}},
    // Left beside it by a local update that brought this updater.
    {"de_una_actualizacion_local", true, kEntregado, false, true, 0, Red::Bien, false, Publicada::Bien, 0, true, 12, 6,
     false, true, nullptr, "QTR.KAV", true, false, std::nullopt, {kFirmaRegistro, kVersionesAlLado}},
};

// Each row starts from the same controller data (its role, installed 12.05, QTR.KAV, the remote
// base) and a fresh policy.
TEST(ArranqueConta, TablaDePreparacion) {
    for (const Fila& f : kFilas) {
        SCOPED_TRACE(f.nombre);
        TDatosControlador d;
        d.ModoActualizacion = f.actualizador;
        d.DirEjecutable = kDir;
        d.ArchivoPrincipal = "QTR.KAV";
        d.UrlBaseProgramas = kUrl;
        d.VersionesInstaladas.FijarVersionFichero(99, TypeVersion{0, 0, 5, 12});
        firma::TPolitica politica;
        politica.rutaProgramas = "_descargas_/externos/Conta/";
        politica.carpetaClientes = "clientes/";
        Fuente fuente(f);
        Sistema sistema(f);
        TPreparacionConta r;
        bool rechazado = false;
        try {
            // A refused statement comes out as EFirmaRechazada and is caught, so the rest of the
            // row is still compared against the default result.
            r = PrepararConta({f.argumentos, kTemporal}, fuente, sistema, politica, d);
        } catch (const firma::EFirmaRechazada&) {
            rechazado = true;
        }
        EXPECT_EQ(rechazado, f.rechazado);
        EXPECT_EQ(sistema.actos, f.actos);
        EXPECT_EQ(r.seguir, f.seguir);
        // The message is expected whenever the row names a file, even an empty name.
        EXPECT_EQ(r.mensaje, f.faltaFichero ? conta::MensajeFaltaFicheroCliente(f.faltaFichero, kDir,
                                                                                  kUrl + "clientes/", "QTR.KAV")
                                            : "");
        EXPECT_EQ(d.ArchivoPrincipal, f.archivo);
        EXPECT_EQ(d.ModoLocal, f.modoLocal);
        EXPECT_EQ(d.UrlBaseProgramas, f.modoLocal ? kDir : kUrl);
        EXPECT_EQ(d.RegistroPorComprobar, f.porComprobar ? kUrl + "clientes/" + kRegistro : "");
        // Fin becomes SinConexion only for an updater that stops with no message and no refusal,
        // as in sin_red_ni_local; every other row stays EnCurso.
        EXPECT_EQ(d.Fin, f.actualizador && !f.seguir && !f.faltaFichero && !f.rechazado ? TFinEjecucion::SinConexion
                                                                                         : TFinEjecucion::EnCurso);
        EXPECT_EQ(r.posicion.has_value(), f.posicion.has_value());
        if (r.posicion && f.posicion) {
            EXPECT_EQ(r.posicion->x, f.posicion->x);
            EXPECT_EQ(r.posicion->y, f.posicion->y);
        }
        const bool relanzado = f.posicion.has_value();
        EXPECT_EQ(d.IniciadoPorRelanzamiento, relanzado);
        // A row that stops is checked no further; folders, engine and labels are expected only on
        // the way on.
        if (!f.seguir) continue;
        // The installation is found from the updater's own folder, and keeps
        // its engine; a first installation goes where it is proposed.
        EXPECT_EQ(r.carpetaBase, f.actualizador ? "D:\\Apps" : "E:\\Kavo");
        EXPECT_EQ(d.CarpetaPrograma, f.actualizador ? "Contab" : "Conta");
        EXPECT_EQ(d.TipoMotor, f.actualizador ? tmBtrieve6 : tmPsql12);
        EXPECT_EQ(r.etiquetas.has_value(), f.actualizador);
        // The installer row ends here; labels and the policy's versions are set only for the
        // updater.
        if (!f.actualizador) continue;
        EXPECT_EQ(d.NombreFicheroCliente, kRegistro);
        EXPECT_EQ(r.etiquetas->fecha, "1 de diciembre del 2026");
        EXPECT_EQ(r.etiquetas->version, f.webMajor == 12 ? "Versión 12.06" : "Versión 13.00");
        EXPECT_EQ(r.etiquetas->serie, 4711u);
        // The release's archives must be of this release from here on.
        EXPECT_EQ(politica.version, (uint32_t(f.webMajor) << 16) | f.webMinor);
        // The installed 12.05 gives 786437 in every updater row that goes on.
        EXPECT_EQ(politica.instalada, (12u << 16) | 5u);
        EXPECT_EQ(politica.relanzado, relanzado);
    }
}

}  // namespace
