// Release signatures: a file is accepted only with its own signature, whole,
// under one of the build's keys, and with a statement that binds what was
// asked for; everything else is refused naming the file. The vendor's
// folder signing is checked here too.
#include <gtest/gtest.h>
#include <sodium.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "FirmaFicheros.h"
#include "FirmaTool.h"

namespace {

namespace fs = std::filesystem;
using firma::EFirmaRechazada;

struct Carpeta {
    fs::path ruta;
    explicit Carpeta(const std::string& uso = "firmas")
        : ruta(fs::temp_directory_path() / (uso + "_" + std::to_string(::getpid()))) {
        fs::remove_all(ruta);
        fs::create_directories(ruta);
    }
    ~Carpeta() { fs::remove_all(ruta); }
    // Joins with std::filesystem, so names such as "Conta/QTR.KAV" resolve to a file in a
    // subfolder.
    std::string operator/(const std::string& nombre) const { return (ruta / nombre).string(); }
};

// A missing file reads as "", because the failed stream yields no characters.
std::string Leer(const std::string& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), {});
}
void Escribir(const std::string& p, const std::string& bytes) {
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f << bytes;
}
// Versions pack the major number in the high 16 bits and the minor in the low 16. For example,
// 10.06 is (10 << 16) | 6 = 655366 and 10.05 is 655365.
constexpr uint32_t k1006 = (10u << 16) | 6, k1005 = (10u << 16) | 5;
constexpr int64_t kFirmada = 1796116200;  // 2026-12-01T09:10:00Z

// What the vendor publishes a program archive of release 10.06 as.
firma::TDeclaracion Publicado(const std::string& ruta) {
    // DeclararFichero fills in the name, size and digest from the file. The fixed product, path
    // under Conta/, version and date are then laid over them.
    firma::TDeclaracion d = firma::DeclararFichero(ruta);
    d.producto = "QTR";
    d.ruta = "Conta/" + d.nombre;
    d.version = k1006;
    d.fecha = kFirmada;
    return d;
}
// What the updater asks of it.
firma::TEsperado Pedido(const std::string& nombre) {
    // Asks for release 10.06 of Conta/<name> on the normal channel, as a full archive with no date
    // floor.
    return {nombre, "QTR", firma::Canal::Normal, "Conta/" + nombre, k1006, std::nullopt, 0};
}
void FirmarCon(const std::string& ruta, const firma::TParClaves& par) {
    Escribir(ruta + firma::kExtensionFirma, firma::Firmar(Publicado(ruta), par.secreta));
}

// Three keys: the build carries the first two (the second a rotation); the
// third was revoked, so the build no longer carries it.
struct Claves {
    // Each Claves object makes three fresh pairs, so keys never carry over between tests.
    firma::TParClaves actual = firma::NuevoParClaves(), rotada = firma::NuevoParClaves(),
                      revocada = firma::NuevoParClaves();
    // Only actual and rotada are handed to the checks; revocada is left out.
    std::vector<std::string> DeLaVersion() const { return {actual.publica, rotada.publica}; }
};

TEST(Firma, AcceptsItsOwnFileUnderAnyKeyOfTheBuild) {
    Carpeta c;
    Claves k;
    Escribir(c / "PROGRAMA.KAV", "contenido del archivo");
    Escribir(c / "NUEVO.KAV", "firmado con la clave rotada");
    FirmarCon(c / "PROGRAMA.KAV", k.actual);
    FirmarCon(c / "NUEVO.KAV", k.rotada);
    // Both files pass, whichever of the build's keys signed them.
    EXPECT_NO_THROW(firma::ComprobarFichero(c / "PROGRAMA.KAV", k.DeLaVersion(), Pedido("PROGRAMA.KAV")));
    EXPECT_NO_THROW(firma::ComprobarFichero(c / "NUEVO.KAV", k.DeLaVersion(), Pedido("NUEVO.KAV")));
    // Windows names ignore case: a local copy may have another case.
    fs::rename(c / "PROGRAMA.KAV", c / "programa.kav");
    // The signature file travels with its archive under the same case change.
    fs::rename(c / "PROGRAMA.KAV.firma", c / "programa.kav.firma");
    EXPECT_NO_THROW(firma::ComprobarFichero(c / "programa.kav", k.DeLaVersion(), Pedido("programa.kav")));
}

TEST(Firma, RefusesEveryFileThatIsNotTheSignedOne) {
    struct Caso {
        const char* nombre;
        // preparar runs after A.KAV has been written, with 100000 bytes of 'k', and leaves the
        // folder in the state under test.
        void (*preparar)(const Carpeta&, const Claves&);
        const char* motivo;
    };
    const Caso casos[] = {
        {"one byte changed",
         [](const Carpeta& c, const Claves& k) {
             FirmarCon(c / "A.KAV", k.actual);
             std::string bytes = Leer(c / "A.KAV");
             bytes[70000] ^= 1;  // past the first piece the digest reads
             Escribir(c / "A.KAV", bytes);
         },
         "no coincide con su firma"},
        {"one byte more",
         [](const Carpeta& c, const Claves& k) {
             FirmarCon(c / "A.KAV", k.actual);
             Escribir(c / "A.KAV", Leer(c / "A.KAV") + "x");
         },
         "no coincide con su firma"},
        {"the signature of another file",
         [](const Carpeta& c, const Claves& k) {
             // B.KAV gets A's exact bytes and its own signature, which is then copied over A's.
             // The digest matches, so only the name in the statement can reveal the swap, and the
             // message names B.KAV.
             Escribir(c / "B.KAV", Leer(c / "A.KAV"));
             FirmarCon(c / "B.KAV", k.actual);
             fs::copy_file(c / "B.KAV.firma", c / "A.KAV.firma");
         },
         "es la de otro fichero (B.KAV)"},
        {"missing signature", [](const Carpeta&, const Claves&) {}, "falta su firma"},
        {"revoked key", [](const Carpeta& c, const Claves& k) { FirmarCon(c / "A.KAV", k.revocada); },
         "no es de ninguna clave reconocida"},
        {"statement changed after signing",
         [](const Carpeta& c, const Claves& k) {
             FirmarCon(c / "A.KAV", k.actual);
             std::string texto = Leer(c / "A.KAV.firma");
             // The statement for 100000 bytes reads "tamano 100000"; rewriting its first 8
             // characters makes it "tamano 200000". The signature no longer verifies under any
             // key, so the size cannot be edited.
             texto.replace(texto.find("tamano 1"), 8, "tamano 2");
             Escribir(c / "A.KAV.firma", texto);
         },
         "no es de ninguna clave reconocida"},
        {"damaged signature file",
         [](const Carpeta& c, const Claves& k) {
             FirmarCon(c / "A.KAV", k.actual);
             // Cutting the signature file to 40 bytes is reported as damage, before any key is
             // tried.
             Escribir(c / "A.KAV.firma", Leer(c / "A.KAV.firma").substr(0, 40));
         },
         "su firma está dañada"},
    };
    Claves k;
    // A fresh folder per case keeps one case's signature files out of the next.
    for (const Caso& caso : casos) {
        Carpeta c;
        Escribir(c / "A.KAV", std::string(100000, 'k'));
        caso.preparar(c, k);
        try {
            firma::ComprobarFichero(c / "A.KAV", k.DeLaVersion(), Pedido("A.KAV"));
            ADD_FAILURE() << caso.nombre << ": accepted";
        } catch (const EFirmaRechazada& e) {
            // Every refusal names the file in the same prefix, whatever the reason.
            EXPECT_NE(std::string(e.what()).find("Fichero A.KAV rechazado: "), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(caso.motivo), std::string::npos) << caso.nombre << ": " << e.what();
        }
    }
}

TEST(Firma, DigestStreamsAcrossPieces) {
    Carpeta c;
    // 3 × 65536 + 17 = 196625 bytes: three full 64 KiB blocks and a 17-byte tail.
    std::string bytes(3 * 64 * 1024 + 17, '\0');
    // The pattern repeats every 251 bytes, and 251 does not divide 65536, so each 64 KiB block
    // differs from the others.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 7 % 251);
    Escribir(c / "GRANDE.KAV", bytes);
    std::string entero(firma::kBytesResumen, '\0');
    // crypto_generichash is BLAKE2b. Hashing the whole buffer in one call gives the reference that
    // the file digest must equal.
    crypto_generichash(reinterpret_cast<unsigned char*>(entero.data()), entero.size(),
                       reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), nullptr, 0);
    const firma::TDeclaracion d = firma::DeclararFichero(c / "GRANDE.KAV");
    EXPECT_EQ(d.nombre, "GRANDE.KAV");
    EXPECT_EQ(d.tamano, bytes.size());
    EXPECT_EQ(firma::Hex(d.resumen), firma::Hex(entero));
}

// A signed statement for one file, release and path says nothing about
// another: a replayed, mixed or foreign statement is refused before its
// file is fetched.
TEST(Firma, RefusesAStatementOfAnythingButWhatWasAskedFor) {
    // firmado edits what is signed and pedido edits what is asked for; the signature is always
    // valid under par, so only the binding checks can refuse.
    struct Caso {
        const char* nombre;
        void (*firmado)(firma::TDeclaracion&);
        void (*pedido)(firma::TEsperado&);
        const char* motivo;  // nullptr: accepted
    };
    const Caso casos[] = {
        {"as asked", [](firma::TDeclaracion&) {}, [](firma::TEsperado&) {}, nullptr},
        {"no version asked for", [](firma::TDeclaracion& d) { d.version = k1005; },
         [](firma::TEsperado& e) { e.version.reset(); }, nullptr},
        {"signed at the floor", [](firma::TDeclaracion&) {}, [](firma::TEsperado& e) { e.fechaMinima = kFirmada; },
         nullptr},
        {"incremental from the installed version", [](firma::TDeclaracion& d) { d.desde = k1005; },
         [](firma::TEsperado& e) { e.desde = k1005; }, nullptr},
        {"another product", [](firma::TDeclaracion& d) { d.producto = "NOM"; }, [](firma::TEsperado&) {},
         "la firma es la de otro producto (NOM, no QTR)"},
        {"another channel", [](firma::TDeclaracion& d) { d.canal = firma::Canal::Beta; }, [](firma::TEsperado&) {},
         "la firma es la de otro canal (beta, no normal)"},
        {"another path", [](firma::TDeclaracion& d) { d.ruta = "Nominas/A.KAV"; }, [](firma::TEsperado&) {},
         "la firma es la de otra ruta (Nominas/A.KAV, no Conta/A.KAV)"},
        {"an older release", [](firma::TDeclaracion& d) { d.version = k1005; }, [](firma::TEsperado&) {},
         "la firma es la de otra versión (10.05, no 10.06)"},
        {"incremental for another pair", [](firma::TDeclaracion& d) { d.desde = (10u << 16) | 4; },
         [](firma::TEsperado& e) { e.desde = k1005; },
         "la firma es la de una actualización de otra pareja de versiones (desde la 10.04, no desde la 10.05)"},
        {"incremental offered for a full archive", [](firma::TDeclaracion& d) { d.desde = k1005; },
         [](firma::TEsperado&) {}, "(desde la 10.05, no completa)"},
        {"full archive offered for an incremental one", [](firma::TDeclaracion&) {},
         [](firma::TEsperado& e) { e.desde = k1005; }, "(completa, no desde la 10.05)"},
        {"replayed: older than the newest accepted", [](firma::TDeclaracion&) {},
         [](firma::TEsperado& e) { e.fechaMinima = kFirmada + 1; },
         "su firma es anterior a la última aceptada (2026-12-01T09:10:00Z, antes de 2026-12-01T09:10:01Z)"},
    };
    const firma::TParClaves par = firma::NuevoParClaves();
    Carpeta c;
    Escribir(c / "A.KAV", "archivo");
    for (const Caso& caso : casos) {
        firma::TDeclaracion d = Publicado(c / "A.KAV");
        caso.firmado(d);
        firma::TEsperado e = Pedido("A.KAV");
        caso.pedido(e);
        const std::string texto = firma::Firmar(d, par.secreta);
        try {
            // An accepted statement comes back equal to the one that was signed.
            const firma::TDeclaracion aceptada = firma::ComprobarDeclaracion(texto, {par.publica}, e);
            EXPECT_EQ(caso.motivo, nullptr) << caso.nombre << ": accepted";
            EXPECT_EQ(firma::TextoDeclaracion(aceptada), firma::TextoDeclaracion(d)) << caso.nombre;
        } catch (const EFirmaRechazada& error) {
            // ASSERT stops the test at the first case refused unexpectedly, since its motivo would
            // be null.
            ASSERT_NE(caso.motivo, nullptr) << caso.nombre << ": " << error.what();
            EXPECT_NE(std::string(error.what()).find(std::string("Fichero A.KAV rechazado: ")), std::string::npos);
            EXPECT_NE(std::string(error.what()).find(caso.motivo), std::string::npos) << caso.nombre << ": " << error.what();
        }
    }
}

TEST(Firma, ReadsOnlyTheExactForm) {
    // The name, size 12 and a 64-byte digest whose hex begins "5a", the text the cases below edit.
    firma::TDeclaracion d{"QTRACT.KAV", 12, std::string(64, '\x5a')};
    d.producto = "QTR";
    d.ruta = "_descargas_/externos/Conta/QTRACT.KAV";
    d.version = (12u << 16) | 5;
    d.desde = (12u << 16) | 4;
    d.fecha = kFirmada;
    // A fresh, unused key is enough: LeerFirma only parses the form and checks no key.
    const std::string bueno = firma::Firmar(d, firma::NuevoParClaves().secreta);
    // The fields appear as one line each, in this order, each ending in "\n", and are followed by
    // the signature line.
    EXPECT_NE(bueno.find("\nversion 12.05\ndesde 12.04\nfecha 2026-12-01T09:10:00Z\nfirma "), std::string::npos) << bueno;
    const firma::TFirmaLeida leida = firma::LeerFirma(bueno);
    EXPECT_EQ(firma::TextoDeclaracion(leida.declaracion), firma::TextoDeclaracion(d));
    // desde is also compared on its own.
    EXPECT_EQ(leida.declaracion.desde, d.desde);

    auto cambiar = [&](const std::string& de, const std::string& a) {
        std::string t = bueno;
        // Only the first occurrence is replaced, so one CRLF among otherwise plain line ends must
        // be enough for refusal.
        t.replace(t.find(de), de.size(), a);
        return t;
    };
    // Each text differs from bueno in a single way, and each must throw: leading zeros, sign,
    // overflowing size, uppercase or empty hex, wrong case, unknown channel, reordered fields, a
    // path that does not end in the name or that holds "..", "//" or a leading "/", a malformed or
    // out-of-range version, an empty or bad desde, a date with no zone, an impossible or pre-epoch
    // date, a raw number, a bad signature, and a text over kMaximoFicheroFirma.
    const std::string malos[] = {
        "",
        bueno.substr(0, bueno.size() - 1),  // no final line end
        bueno + "x\n",
        cambiar("KAVO-FIRMA 2", "KAVO-FIRMA 1"),  // the form that binds nothing
        cambiar("\n", "\r\n"),
        cambiar("nombre ", "nombre"),
        cambiar("tamano 12", "tamano 012"),
        cambiar("tamano 12", "tamano -12"),
        cambiar("tamano 12", "tamano 99999999999999999999"),
        cambiar("blake2b 5a", "blake2b zz"),
        cambiar("blake2b 5a", "blake2b "),
        cambiar("blake2b 5a", "blake2b 5A"),  // the signer writes lowercase only
        cambiar("producto QTR", "producto qtr"),
        cambiar("producto QTR", "producto "),
        cambiar("canal normal", "canal Normal"),
        cambiar("canal normal", "canal alfa"),
        cambiar("\nproducto QTR\ncanal normal", "\ncanal normal\nproducto QTR"),  // fields in their order only
        cambiar("Conta/QTRACT.KAV", "Conta/QTR.KAV"),                             // the path ends in the name
        cambiar("_descargas_/externos", "_descargas_/../externos"),
        cambiar("_descargas_/externos", "_descargas_//externos"),
        cambiar("ruta _descargas_", "ruta /_descargas_"),
        cambiar("version 12.05", "version 12.5"),
        cambiar("version 12.05", "version 12.005"),
        cambiar("version 12.05", "version 012.05"),
        cambiar("version 12.05", "version 65536.05"),
        cambiar("version 12.05", "version 12"),
        cambiar("desde 12.04", "desde "),
        cambiar("desde 12.04", "desde --"),
        cambiar("fecha 2026-12-01T09:10:00Z", "fecha 2026-12-01T09:10:00"),
        cambiar("fecha 2026-12-01T09:10:00Z", "fecha 2026-02-29T09:10:00Z"),  // not a leap year
        cambiar("fecha 2026-12-01T09:10:00Z", "fecha 2026-12-01T24:00:00Z"),
        cambiar("fecha 2026-12-01T09:10:00Z", "fecha 1969-12-31T23:59:59Z"),
        cambiar("fecha 2026-12-01T09:10:00Z", "fecha 1796116200"),
        cambiar("firma ", "firma 00"),
        std::string(firma::kMaximoFicheroFirma + 1, 'x'),
    };
    for (const std::string& m : malos) EXPECT_THROW(firma::LeerFirma(m), Exception) << m;
}

TEST(Firma, VersionAndDateTexts) {
    const std::pair<uint32_t, const char*> versiones[] = {
        {0, "0.00"}, {(12u << 16) | 5, "12.05"}, {(9u << 16) | 12, "9.12"}, {(1u << 16) | 100, "1.100"},
        {0xFFFFFFFFu, "65535.65535"}};
    // Each pair must convert both ways. The minor part has at least two digits ("12.05", "9.12",
    // "1.100"), and 0xFFFFFFFF shows that each half takes 16 bits, up to 65535.
    for (const auto& [v, texto] : versiones) {
        EXPECT_EQ(firma::TextoVersionFirma(v), texto);
        EXPECT_EQ(firma::LeerVersionFirma(texto), v) << texto;
    }
    const std::pair<int64_t, const char*> fechas[] = {{0, "1970-01-01T00:00:00Z"},
                                                      {951782400, "2000-02-29T00:00:00Z"},
                                                      {kFirmada, "2026-12-01T09:10:00Z"},
                                                      {253402300799, "9999-12-31T23:59:59Z"}};
    // The cases run from zero, the epoch, to the last second a four-digit year can write, with a
    // leap day between.
    for (const auto& [f, texto] : fechas) {
        EXPECT_EQ(firma::TextoFecha(f), texto);
        EXPECT_EQ(firma::LeerFecha(texto), f) << texto;
    }
}

TEST(Firma, PublicKeysOfTheBuild) {
    const std::string a(64, 'a'), b(64, '0');
    // Keys are 64 hex characters joined by ';'; trailing blanks are ignored, and an empty list
    // gives no keys.
    EXPECT_EQ(firma::LeerClavesPublicas(a + ";" + b + " ").size(), 2u);
    EXPECT_TRUE(firma::LeerClavesPublicas("").empty());
    // A short key or a non-hex character throws.
    EXPECT_THROW(firma::LeerClavesPublicas(a + ";abc"), Exception);
    EXPECT_THROW(firma::LeerClavesPublicas(std::string(63, 'a') + "g"), Exception);
}

TEST(FirmaTool, SignsEveryFileOfTheReleaseFolder) {
    Carpeta c, claves("firmas_claves");
    fs::create_directories(c.ruta / "Conta");
    Escribir(c / "Conta/QTR.KAV", "programa");
    Escribir(c / "Conta/QTRACT.KAV", "incremental");
    Escribir(c / "INSTALAR_KAVO.EXE", "instalador");
    std::ostringstream out, err;
    // "claves" writes vendedor.publica and vendedor.secreta; a second run returns 1 instead of
    // replacing the secret.
    ASSERT_EQ(firmatool::Run({"claves", claves / "vendedor"}, out, err), 0) << err.str();
    EXPECT_EQ(firmatool::Run({"claves", claves / "vendedor"}, out, err), 1) << "a secret key is never overwritten";
    // The first 64 hex characters of the public file decode to the 32-byte key.
    const std::string publica = firma::DesdeHex(Leer(claves / "vendedor.publica").substr(0, 64), 32);
    const std::string secreta = claves / "vendedor.secreta";
#ifndef _WIN32
    // Off Windows, the secret file is readable and writable by its owner only.
    EXPECT_EQ(fs::status(secreta).permissions(), fs::perms::owner_read | fs::perms::owner_write);
#endif
    // A secret key forgotten in the release folder is never signed, so never published.
    Escribir(c / "vendedor.secreta", Leer(secreta));

    // Signing again signs the files, never the signatures; a file signed on
    // its own keeps its folder's path through --ruta.
    for (int vez = 0; vez < 2; ++vez)
        ASSERT_EQ(firmatool::Run({"firmar", secreta, c.ruta.string(), "--producto", "QTR", "--version", "10.06",
                                  "--fecha", "2026-12-01T09:10:00Z"},
                                 out, err),
                  0)
            << err.str();
    // Re-signs QTRACT.KAV alone as an incremental from 10.05. --ruta Conta keeps its statement
    // path as Conta/QTRACT.KAV, as the folder run gave it.
    ASSERT_EQ(firmatool::Run({"firmar", secreta, c / "Conta/QTRACT.KAV", "--producto", "QTR", "--version", "10.06",
                              "--desde", "10.05", "--ruta", "Conta", "--fecha", "2026-12-01T09:10:00Z"},
                             out, err),
              0)
        << err.str();
    // After two runs over the folder, no signature has been signed in turn.
    EXPECT_FALSE(fs::exists(c / "INSTALAR_KAVO.EXE.firma.firma"));
    EXPECT_FALSE(fs::exists(c / "vendedor.secreta.firma"));
    // Naming the stray secret key directly still returns 1 and writes no signature.
    EXPECT_EQ(firmatool::Run({"firmar", secreta, c / "vendedor.secreta", "--producto", "QTR", "--version", "10.06"},
                             out, err),
              1);
    EXPECT_FALSE(fs::exists(c / "vendedor.secreta.firma"));
    EXPECT_NO_THROW(firma::ComprobarFichero(c / "Conta/QTR.KAV", {publica}, Pedido("QTR.KAV")));
    firma::TEsperado incremental = Pedido("QTRACT.KAV");
    incremental.desde = k1005;
    EXPECT_NO_THROW(firma::ComprobarFichero(c / "Conta/QTRACT.KAV", {publica}, incremental));
    firma::TEsperado instalador = Pedido("INSTALAR_KAVO.EXE");
    // A file at the folder root is signed with its bare name as its path.
    instalador.ruta = "INSTALAR_KAVO.EXE";
    EXPECT_NO_THROW(firma::ComprobarFichero(c / "INSTALAR_KAVO.EXE", {publica}, instalador));

    out.str("");
    EXPECT_EQ(firmatool::Run({"comprobar", claves / "vendedor.publica", c / "Conta/QTRACT.KAV"}, out, err), 0)
        << err.str();
    // "comprobar" prints the accepted statement: product, channel, version with its base, path and
    // date.
    EXPECT_NE(out.str().find("correcto (QTR, normal, 10.06 desde 10.05, Conta/QTRACT.KAV, 2026-12-01T09:10:00Z)"),
              std::string::npos)
        << out.str();
    // Exit code 2 marks bad usage, here a command without arguments.
    EXPECT_EQ(firmatool::Run({"firmar"}, out, err), 2);
    // Each line lacks a required option or gives a bad one: no product, no version, "10.6" without
    // two minor digits, an unknown channel, or --desde without a value.
    const std::vector<std::string> sinDatos[] = {
        {"firmar", secreta, c.ruta.string(), "--version", "10.06"},
        {"firmar", secreta, c.ruta.string(), "--producto", "QTR"},
        {"firmar", secreta, c.ruta.string(), "--producto", "QTR", "--version", "10.6"},
        {"firmar", secreta, c.ruta.string(), "--producto", "QTR", "--version", "10.06", "--canal", "alfa"},
        {"firmar", secreta, c.ruta.string(), "--producto", "QTR", "--version", "10.06", "--desde"},
    };
    for (const auto& args : sinDatos) EXPECT_EQ(firmatool::Run(args, out, err), 2) << args.back();
}

}  // namespace
