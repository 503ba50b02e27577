// The vendor's commands as a person meets them: the programs themselves, run
// with arguments people get wrong. A usage mistake exits 2 with one line
// naming the command on standard error and nothing on standard output;
// --help answers on standard output with 0; nothing crashes.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Salida {
    int estado = -1;
    std::string out, err;
};

std::string Leer(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string Entrecomillado(const std::string& a) {
    std::string q = "'";
    for (char c : a) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

const fs::path kCarpeta = fs::temp_directory_path() / "kv_ordenes";

Salida Ejecutar(const std::string& programa, const std::vector<std::string>& args) {
    fs::create_directories(kCarpeta);
    std::string linea = "cd " + Entrecomillado(kCarpeta.string()) + " && " + Entrecomillado(programa);
    for (const std::string& a : args) linea += " " + Entrecomillado(a);
    linea += " >out.txt 2>err.txt";
    const int s = std::system(linea.c_str());
    return {WIFEXITED(s) ? WEXITSTATUS(s) : 128 + WTERMSIG(s), Leer(kCarpeta / "out.txt"), Leer(kCarpeta / "err.txt")};
}

struct Programa {
    const char* nombre;
    const char* ruta;
};
const Programa kProgramas[] = {
    {"kavmake", KV_KAVMAKE}, {"kavsfx", KV_KAVSFX}, {"firma", KV_FIRMA}, {"kavtool", KV_KAVTOOL}, {"kavpub", KV_KAVPUB}};

TEST(Ordenes, UsageMistakesExit2WithOneLine) {
    std::ofstream(kCarpeta / "vacia.desc") << "archive\n";
    struct Caso {
        const char* programa;
        std::vector<std::string> args;
    };
    const Caso casos[] = {
        {"kavmake", {}},
        {"kavmake", {"--offset", "abc", "--exe", "p.exe", "vacia.desc", "x.kav"}},
        {"kavmake", {"--offset", "-1", "--exe", "p.exe", "vacia.desc", "x.kav"}},
        {"kavmake", {"--offset", "99999999999999999999999", "--exe", "p.exe", "vacia.desc", "x.kav"}},
        {"kavmake", {"--offset", "10", "vacia.desc", "x.kav"}},
        {"kavmake", {"--exe"}},
        {"kavmake", {"--nada", "vacia.desc", "x.kav"}},
        {"kavmake", {"vacia.desc"}},
        {"kavmake", {"vacia.desc", "x.kav", "y.kav"}},
        {"kavmake", {"--diferencias", "12.5", "banana", "a.desc", "b.desc", "c.kav"}},
        {"kavmake", {"--diferencias", "12.06", "12.05", "a.desc", "b.desc", "c.kav"}},
        {"kavmake", {"--diferencias", "12.05", "12.06"}},
        {"kavsfx", {}},
        {"kavsfx", {"a.exe", "b.kav"}},
        {"kavsfx", {"--firmar", "a.exe", "b.kav", "c.exe"}},
        {"firma", {}},
        {"firma", {"borrar", "x"}},
        {"firma", {"claves"}},
        {"firma", {"firmar", "s.secreta"}},
        {"firma", {"firmar", "s.secreta", ".", "--producto", "QTR"}},
        {"firma", {"firmar", "s.secreta", ".", "--producto", "QTR", "--version", "12.5"}},
        {"firma", {"firmar", "s.secreta", ".", "--producto", "QTR", "--version", "12.05", "--canal", "alfa"}},
        {"firma", {"firmar", "s.secreta", ".", "--producto", "QTR", "--version", "12.05", "--fecha", "ayer"}},
        {"firma", {"firmar", "s.secreta", ".", "--producto", "QTR", "--version", "12.05", "--desde"}},
        {"firma", {"comprobar", "p.publica"}},
        {"kavpub", {}},
        {"kavpub", {"publicar", "s.secreta", ".", "--version", "12.06", "--desde"}},
        {"kavpub", {"comprobar", "p.publica", ".", "--version", "doce"}},
        {"kavtool", {}},
        {"kavtool", {"list", "--offset", "0x", "a.kav"}},
    };
    for (const Caso& c : casos) {
        const std::string ruta = [&] {
            for (const Programa& p : kProgramas)
                if (std::string(p.nombre) == c.programa) return std::string(p.ruta);
            return std::string();
        }();
        std::string dicho = c.programa;
        for (const std::string& a : c.args) dicho += " " + a;
        const Salida s = Ejecutar(ruta, c.args);
        EXPECT_EQ(s.estado, 2) << dicho << "\n" << s.err;
        EXPECT_EQ(s.err.rfind(std::string(c.programa) + ": ", 0), 0u) << dicho << "\n" << s.err;
        EXPECT_EQ(s.err.find('\n'), s.err.size() - 1) << dicho << "\n" << s.err;
        EXPECT_EQ(s.out, "") << dicho;
    }
}

// Arguments in their right form reach the work, whose failure is no usage
// mistake: exit 1 with the reason.
TEST(Ordenes, WellFormedArgumentsReachTheWork) {
    struct Caso {
        const char* ruta;
        std::vector<std::string> args;
    };
    const Caso casos[] = {
        {KV_KAVMAKE, {"--diferencias", "12.05", "12.06", "no_existe.desc", "otra.desc", "d.kav"}},
        {KV_KAVMAKE, {"--exe", "no_existe.exe", "--offset", "0x10", "no_existe.desc", "x.kav"}},
        {KV_KAVSFX, {"no_existe.exe", "a.kav", "i.exe"}},
        {KV_KAVTOOL, {"list", "--offset", "0x10", "no_existe.kav"}},
    };
    for (const Caso& c : casos) {
        const Salida s = Ejecutar(c.ruta, c.args);
        EXPECT_EQ(s.estado, 1) << c.args[0] << "\n" << s.err;
        EXPECT_EQ(s.err.find("--help"), std::string::npos) << s.err;
    }
}

TEST(Ordenes, HelpAndVersionOnStandardOutput) {
    for (const Programa& p : kProgramas) {
        for (const char* pedido : {"--help", "-h"}) {
            const Salida s = Ejecutar(p.ruta, {pedido});
            EXPECT_EQ(s.estado, 0) << p.nombre << " " << pedido;
            EXPECT_EQ(s.out.rfind(std::string("uso: ") + p.nombre, 0), 0u) << s.out;
            EXPECT_EQ(s.err, "") << p.nombre;
        }
        const Salida v = Ejecutar(p.ruta, {"--version"});
        EXPECT_EQ(v.estado, 0) << p.nombre;
        EXPECT_EQ(v.out.rfind(std::string(p.nombre) + " ", 0), 0u) << v.out;
    }
}

// A program that trusts the tests' keys (their secret halves are in the
// repository) is no installer for customers, whichever case its build wrote
// the key in; --pruebas says the installer is for the tests.
TEST(Ordenes, KavsfxRefusesAProgramWithTheTestsKeys) {
    const std::string clave = Leer(fs::path(KV_CLAVES_DIR) / "rotada.publica").substr(0, 64);
    std::string mayusculas = clave;
    for (char& c : mayusculas) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::ofstream(kCarpeta / "a.kav") << "KAV";
    struct Caso {
        std::string programa;
        std::vector<std::string> opciones;
        bool rechazado;
    };
    const Caso casos[] = {
        {"MZ...claves " + clave + " fin", {}, true},
        {"MZ...claves " + mayusculas + " fin", {}, true},
        {"MZ...claves " + clave + " fin", {"--pruebas"}, false},
        {"MZ...claves del vendedor fin", {}, false},
    };
    for (const Caso& c : casos) {
        std::ofstream(kCarpeta / "p.exe", std::ios::binary | std::ios::trunc) << c.programa;
        std::vector<std::string> args = c.opciones;
        for (const char* a : {"p.exe", "a.kav", "i.exe"}) args.push_back(a);
        const Salida s = Ejecutar(KV_KAVSFX, args);
        // Not a Windows program either: it fails after the keys' check.
        EXPECT_EQ(s.estado, 1) << c.programa;
        EXPECT_EQ(s.err.find("claves de las pruebas") != std::string::npos, c.rechazado) << s.err;
        EXPECT_FALSE(fs::exists(kCarpeta / "i.exe"));
    }
}

}  // namespace
