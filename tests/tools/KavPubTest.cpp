// kavpub: a release tree signed by the updater's own rules, and what
// "comprobar" says of trees a vendor can get wrong.
#include "KavPub.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "ArchiveBuilder.h"
#include "FirmaFicheros.h"
#include "FirmaTool.h"

namespace fs = std::filesystem;

namespace {

// The product directory whose releases the fixture stages; most paths below hang off it.
const std::string kConta = "_descargas_/externos/Conta/";

// Returns the whole file as bytes; a file that cannot be opened reads as empty.
std::string Leer(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), {});
}
// Creates any missing parent directories, then replaces existing content.
void Escribir(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

struct Resultado {
    int estado;
    std::string out, err;
};
// Runs the tool in-process and captures both streams, so tests can match exact lines.
Resultado Ejecutar(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int estado = kavpub::Run(args, out, err);
    return {estado, out.str(), err.str()};
}

class KavPub : public ::testing::Test {
public:
    // The process id in the name keeps concurrent runs of the test binary from sharing one
    // directory.
    fs::path base = fs::temp_directory_path() / ("kavpub_" + std::to_string(::getpid()));
    fs::path raiz = base / "servidor";
    std::string secreta = (base / "vendedor.secreta").string(), publicas = (base / "vendedor.publica").string();

    void SetUp() override {
        // Clears leftovers of an earlier run, since publicar and comprobar walk the whole tree.
        fs::remove_all(base);
        fs::create_directories(base);
        std::ostringstream out, err;
        // Generates the vendor key pair under the vendedor prefix, the pair that secreta and
        // publicas name.
        ASSERT_EQ(firmatool::Run({"claves", (base / "vendedor").string()}, out, err), 0) << err.str();
        // A comment line and mixed CRLF and LF endings, yet the publish output must still list a
        // record for 815, and a later case uses the one for 4711.
        Escribir(base / "clientes.txt", "# clientes con contrato\n4711\r\n815\n");
        // Release 12.06, earlier releases 12.04 and 12.05: what a vendor stages.
        Escribir(raiz / "_descargas_/externos/PSQL.KAV", "motor");
        Escribir(raiz / "_descargas_/externos/SOPORTE.KAV", "soporte");
        Escribir(raiz / (kConta + "QTR.KAV"), "programa 12.06");
        Escribir(raiz / (kConta + "QTRACT.KAV"), "incremental 12.05 a 12.06");
        // One differences archive per starting release, so 12.05 and 12.04 can each move straight
        // to 12.06.
        Escribir(raiz / (kConta + "QTRDIF_12.05_12.06.KAV"), "diferencias 12.05 a 12.06");
        Escribir(raiz / (kConta + "QTRDIF_12.04_12.06.KAV"), "diferencias 12.04 a 12.06");
        Escribir(raiz / (kConta + "QTRBETA.INI"), "[ACTUALIZACION]\r\nULTIMA_BETA=0\r\n");
    }
    void TearDown() override { fs::remove_all(base); }

    // Fixed arguments for release 12.06 from 12.05 with a fixed date; mas is appended after them.
    Resultado Publicar(std::vector<std::string> mas = {}) {
        std::vector<std::string> args = {"publicar", secreta, raiz.string(), "--version", "12.06", "--desde", "12.05",
                                         "--fecha", "2026-12-10T09:00:00Z", "--clientes", (base / "clientes.txt").string()};
        args.insert(args.end(), mas.begin(), mas.end());
        return Ejecutar(args);
    }

    // The statement of a published file changed and signed again with the
    // vendor's key: what signing by hand gets wrong.
    void Refirmar(const std::string& ruta, const std::function<void(firma::TDeclaracion&)>& cambio) {
        // The signature sits beside its file with kExtensionFirma appended. Signing again with the
        // real key keeps it valid over the bytes while the declaration says something else.
        const fs::path f = raiz / ruta;
        firma::TDeclaracion d = firma::LeerFirma(Leer(f.string() + firma::kExtensionFirma)).declaracion;
        cambio(d);
        firmatool::FirmarFichero(f.string(), d, firmatool::LeerSecreta(secreta));
    }
};

TEST_F(KavPub, PublishesATreeEveryStartingReleaseCanTake) {
    const Resultado r = Publicar();
    ASSERT_EQ(r.estado, 0) << r.out << r.err;
    EXPECT_EQ(r.err, "");
    // The report has one section per starting point: a first install plus one per differences
    // archive. QTRACT.KAV and QTR.KAV are reported as the fallbacks when differences do not serve.
    for (const char* linea : {"primera instalación de 12.06:\n", "actualización desde 12.04 a 12.06:\n",
                              "actualización desde 12.05 a 12.06:\n",
                              "  _descargas_/externos/Conta/clientes/CLI815.VER: correcto\n",
                              "  _descargas_/externos/Conta/QTRDIF_12.04_12.06.KAV: correcto\n",
                              "  _descargas_/externos/Conta/QTRACT.KAV: correcto (si las diferencias no sirven)\n",
                              "  _descargas_/externos/Conta/QTR.KAV: correcto (si las diferencias no sirven)\n"})
        EXPECT_NE(r.out.find(linea), std::string::npos) << linea << r.out;
    // The statements say what the updater asks for: the incremental archive
    // and each differences archive start from their own release.
    auto declarado = [&](const std::string& ruta) {
        return firma::LeerFirma(Leer((raiz / ruta).string() + firma::kExtensionFirma)).declaracion;
    };
    // The incremental archive starts from the --desde release, while the differences archive
    // starts from the release in its own name.
    EXPECT_EQ(declarado(kConta + "QTRACT.KAV").desde, firma::LeerVersionFirma("12.05"));
    EXPECT_EQ(declarado(kConta + "QTRDIF_12.04_12.06.KAV").desde, firma::LeerVersionFirma("12.04"));
    EXPECT_EQ(declarado(kConta + "QTRBETA.INI").canal, firma::Canal::Beta);
    EXPECT_EQ(declarado("_descargas_/externos/PSQL.KAV").ruta, "_descargas_/externos/PSQL.KAV");

    const Resultado c = Ejecutar({"comprobar", publicas, raiz.string()});
    EXPECT_EQ(c.estado, 0) << c.out << c.err;
    // comprobar must print exactly the report publicar printed, from its first-install section on.
    EXPECT_EQ(c.out, r.out.substr(r.out.find("primera instalación")));
}

TEST_F(KavPub, ComprobarNamesTheFileForEachMistake) {
    struct Caso {
        const char* que;
        std::string ruta;  // the file comprobar must name
        std::function<void(KavPub&)> estropear;
    };
    const std::string qtr = kConta + "QTR.KAV", act = kConta + "QTRACT.KAV", dif04 = kConta + "QTRDIF_12.04_12.06.KAV";
    const Caso casos[] = {
        {"canal equivocado", qtr, [&](KavPub& t) { t.Refirmar(qtr, [](auto& d) { d.canal = firma::Canal::Beta; }); }},
        {"versión de partida equivocada", act,
         [&](KavPub& t) { t.Refirmar(act, [](auto& d) { d.desde = firma::LeerVersionFirma("12.04"); }); }},
        {"ruta equivocada", qtr, [&](KavPub& t) { t.Refirmar(qtr, [](auto& d) { d.ruta = "Conta/QTR.KAV"; }); }},
        {"producto equivocado", "_descargas_/externos/SOPORTE.KAV",
         [](KavPub& t) { t.Refirmar("_descargas_/externos/SOPORTE.KAV", [](auto& d) { d.producto = "NOM"; }); }},
        {"versión equivocada", qtr,
         [&](KavPub& t) { t.Refirmar(qtr, [](auto& d) { d.version = firma::LeerVersionFirma("12.05"); }); }},
        {"sin firma", "_descargas_/externos/PSQL.KAV",
         [](KavPub& t) { fs::remove(t.raiz / "_descargas_/externos/PSQL.KAV.firma"); }},
        {"diferencias de otro par", dif04,
         [&](KavPub& t) {
             // The archive and its signature are both copied, so the signature matches its bytes
             // but declares the 12.05 pair and its path.
             fs::copy_file(t.raiz / (kConta + "QTRDIF_12.05_12.06.KAV.firma"), t.raiz / (dif04 + ".firma"),
                           fs::copy_options::overwrite_existing);
             fs::copy_file(t.raiz / (kConta + "QTRDIF_12.05_12.06.KAV"), t.raiz / dif04,
                           fs::copy_options::overwrite_existing);
         }},
        {"fichero más nuevo que su firma", act,
         [&](KavPub& t) { Escribir(t.raiz / act, "incremental 12.05 a 12.06, rehecho"); }},
        {"registro de otra versión", kConta + "clientes/CLI4711.VER",
         [&](KavPub& t) {
             // The record is rewritten for 12.05 and signed again with its declaration unchanged.
             // Only the record's content then disagrees with the release.
             const std::string cli = (t.raiz / (kConta + "clientes/CLI4711.VER")).string();
             ASSERT_EQ(Ejecutar({"registro", "cliente", cli, "--cliente", "4711", "--version", "12.05", "--fecha",
                                 "2026-12-10"}).estado,
                       0);
             t.Refirmar(kConta + "clientes/CLI4711.VER", [](auto&) {});
         }},
        {"incremental que falta", act, [&](KavPub& t) { fs::remove(t.raiz / act); }},
        {"clave secreta publicada", "vendedor.secreta",
         [](KavPub& t) { fs::copy_file(t.secreta, t.raiz / "vendedor.secreta"); }},
    };
    // Each case damages a fresh, newly published tree, so damage from one case cannot cause or
    // hide a rejection in another.
    for (const Caso& c : casos) {
        TearDown();
        SetUp();
        ASSERT_EQ(Publicar().estado, 0) << c.que;
        c.estropear(*this);
        const Resultado r = Ejecutar({"comprobar", publicas, raiz.string()});
        // Status 1 means a refusal. The file must be named both on the error stream and in its
        // report line.
        EXPECT_EQ(r.estado, 1) << c.que << "\n" << r.out;
        EXPECT_NE(r.err.find("kavpub: rechazado " + c.ruta + ": "), std::string::npos) << c.que << "\n" << r.err;
        EXPECT_NE(r.out.find("  " + c.ruta + ": RECHAZADO: "), std::string::npos) << c.que << "\n" << r.out;
    }
}

// A tree the rules cannot bind is refused before anything is signed.
TEST_F(KavPub, PublicarRefusesWhatItCannotBind) {
    struct Caso {
        const char* que;
        std::function<void(KavPub&)> preparar;
        std::vector<std::string> opciones;
    };
    // One differences archive leads to a release other than the one published, and the other case
    // leaves a secret key inside the tree.
    const Caso casos[] = {
        {"diferencias hacia otra versión",
         [](KavPub& t) { Escribir(t.raiz / (kConta + "QTRDIF_12.04_12.05.KAV"), "viejas"); }, {}},
        {"clave secreta en el árbol", [](KavPub& t) { fs::copy_file(t.secreta, t.raiz / "olvidada.secreta"); }, {}},
    };
    for (const Caso& c : casos) {
        TearDown();
        SetUp();
        c.preparar(*this);
        const Resultado r = Publicar(c.opciones);
        EXPECT_EQ(r.estado, 1) << c.que;
        // No signature for QTR.KAV shows that the refusal came before any signing.
        EXPECT_FALSE(fs::exists(raiz / (kConta + "QTR.KAV.firma"))) << c.que;
    }
    TearDown();
    SetUp();
    // Without --desde the incremental archive has no starting release, and the error names it
    // together with the missing option.
    const Resultado sinDesde = Ejecutar({"publicar", secreta, raiz.string(), "--version", "12.06"});
    EXPECT_EQ(sinDesde.estado, 1);
    EXPECT_NE(sinDesde.err.find("QTRACT.KAV (--desde)"), std::string::npos) << sinDesde.err;
}

// Live, the records that point at the release come after everything they
// lead to, each signature right after its file; earlier content stays.
TEST_F(KavPub, ActivarMovesContentBeforeThePointers) {
    ASSERT_EQ(Publicar().estado, 0);
    // The live tree already holds an older differences archive, and PSQL.KAV with the same bytes
    // and signature. It also holds QTR.KAV with older content.
    const fs::path vivo = base / "vivo";
    Escribir(vivo / (kConta + "QTRDIF_12.03_12.05.KAV"), "de una publicación anterior");
    Escribir(vivo / "_descargas_/externos/PSQL.KAV", "motor");
    fs::copy_file(raiz / "_descargas_/externos/PSQL.KAV.firma", vivo / "_descargas_/externos/PSQL.KAV.firma");
    Escribir(vivo / (kConta + "QTR.KAV"), "programa 12.05");
    const Resultado r = Ejecutar({"activar", raiz.string(), vivo.string()});
    ASSERT_EQ(r.estado, 0) << r.err;
    std::vector<std::string> orden;
    std::istringstream lineas(r.out);
    // Each output line is "activado " plus a path, and the lines follow the copy order.
    for (std::string l; std::getline(lineas, l);) orden.push_back(l.substr(std::string("activado ").size()));
    // Gives the index of a path in the copy order, or the list size when the path was not copied.
    auto posicion = [&](const std::string& ruta) {
        return std::find(orden.begin(), orden.end(), ruta) - orden.begin();
    };
    const std::string cli = kConta + "clientes/CLI4711.VER", ini = kConta + "QTRBETA.INI";
    // Content must come before the client record and the beta INI that lead to it, and each
    // signature must follow its file at once.
    for (const std::string& contenido : {kConta + "QTR.KAV", kConta + "QTRACT.KAV", kConta + "QTRDIF_12.05_12.06.KAV"}) {
        EXPECT_LT(posicion(contenido), posicion(cli)) << contenido;
        EXPECT_LT(posicion(contenido), posicion(ini)) << contenido;
        EXPECT_EQ(posicion(contenido + ".firma"), posicion(contenido) + 1) << contenido;
    }
    // New content before the content it replaces.
    EXPECT_LT(posicion(kConta + "QTRDIF_12.04_12.06.KAV"), posicion(kConta + "QTR.KAV"));
    // Bytes already identical in the live tree are not copied at all.
    EXPECT_EQ(posicion("_descargas_/externos/PSQL.KAV"), std::ssize(orden)) << "the same bytes are not copied";
    EXPECT_EQ(Leer(vivo / (kConta + "QTRDIF_12.03_12.05.KAV")), "de una publicación anterior");
    // Kept content no update asks for does not fail the check.
    const Resultado c = Ejecutar({"comprobar", publicas, vivo.string()});
    // comprobar must accept the leftover 12.03 to 12.05 archive that no update asks for.
    EXPECT_EQ(c.estado, 0) << c.out;
    // A second activar over an unchanged tree must copy nothing.
    EXPECT_EQ(Ejecutar({"activar", raiz.string(), vivo.string()}).out, "") << "nothing changed";
}

TEST_F(KavPub, RecordsWrittenAndReadThroughTheirOwners) {
    const std::string cli = (base / "CLI4711.VER").string();
    // Writes a client record, then reads it back as the tool's one-line summary.
    ASSERT_EQ(Ejecutar({"registro", "cliente", cli, "--cliente", "4711", "--version", "12.06", "--fecha",
                        "2026-12-10"}).estado,
              0);
    EXPECT_EQ(Ejecutar({"registro", "leer", cli}).out, cli + ": cliente 4711, versión 12.06, fecha 2026-12-10\n");

    // The installer's record as kavmake takes it, read back from the archive.
    const Resultado hex = Ejecutar({"registro", "instalador", "--cliente", "4711", "--version", "12.05", "--fecha",
                                    "2026-11-20", "--motor", "btrieve12"});
    ASSERT_EQ(hex.estado, 0) << hex.err;
    // 256 hex digits plus a newline, which is the 128 bytes of the installer's user data.
    ASSERT_EQ(hex.out.size(), 257u) << hex.out;
    kav::TUserData datos;
    const std::string bytes = firma::DesdeHex(hex.out.substr(0, 256), 128);
    std::copy(bytes.begin(), bytes.end(), datos.Bytes.begin());
    // The archive carries the record in its user data, and registro leer must find it there.
    kavmake::ArchiveBuilder({.extraFlags = 0x02, .userData = datos}).WriteTo((base / "INSTALADOR.KAV").string());
    EXPECT_EQ(Ejecutar({"registro", "leer", (base / "INSTALADOR.KAV").string()}).out,
              (base / "INSTALADOR.KAV").string() + ": cliente 4711, versión 12.05, fecha 2026-11-20, motor btrieve12\n");

    // Each one is a usage error: a malformed version, a non-numeric client, a missing option, or
    // 30 February. The others are an unknown engine, an unknown subcommand, or missing positional
    // arguments.
    const std::vector<std::string> malos[] = {
        {"registro", "cliente", cli, "--cliente", "4711", "--version", "12.6", "--fecha", "2026-12-10"},
        {"registro", "cliente", cli, "--cliente", "cero", "--version", "12.06", "--fecha", "2026-12-10"},
        {"registro", "cliente", cli, "--version", "12.06", "--fecha", "2026-12-10"},
        {"registro", "instalador", "--cliente", "4711", "--version", "12.05", "--fecha", "2026-02-30"},
        {"registro", "instalador", "--cliente", "4711", "--version", "12.05", "--fecha", "2026-11-20", "--motor", "x"},
        {"registro", "borrar"},
        {"publicar", secreta, raiz.string()},
        {"comprobar", publicas},
    };
    for (const auto& args : malos) {
        const Resultado r = Ejecutar(args);
        // Usage errors give status 2, unlike the refusals above, which give 1.
        EXPECT_EQ(r.estado, 2) << args[1] << " " << args.back();
        // rfind from position 0 can match only at the start, so this checks the "kavpub: " prefix.
        EXPECT_EQ(r.err.rfind("kavpub: ", 0), 0u) << r.err;
    }
}

}  // namespace
