// TestFiles handing each file's checked data to its reader: every kind of
// block and a file split over segments arrive whole and in order, nothing
// is written, and a damaged block or a reader that raises fails the file.
#include <map>

#include "EngineTestSupport.h"
#include "Exception.h"

namespace kav::test {
namespace {

using Lines = std::vector<std::string>;

// What the reader saw: each file's data as delivered (a block out of order
// is noted), and the order of the deliveries and the file reports.
struct Lectura {
    std::map<std::string, std::string> datos;
    Lines sucesos;
    void Atar(TCustomExtractor& e) {
        e.OnTestedData = [this](TCustomExtractor&, const TFileEntry& f, int64_t at, const uint8_t* d, size_t n) {
            std::string& mio = datos[f.Name];
            if (at != static_cast<int64_t>(mio.size())) sucesos.push_back("out of order " + f.Name);
            mio.append(reinterpret_cast<const char*>(d), n);
            if (sucesos.empty() || sucesos.back() != "data " + f.Name) sucesos.push_back("data " + f.Name);
        };
        e.OnFileTested = [this](TCustomExtractor&, const TFileEntry& f) { sucesos.push_back("tested " + f.Name); };
    }
};

std::string Ruido(size_t n, uint32_t x) {
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>((x = x * 1103515245 + 12345) >> 24);
    return s;
}

class TestedDataTest : public ScratchTest {};

TEST_F(TestedDataTest, EveryFileArrivesWholeAndInOrder) {
    const std::string clave = "clave-secreta";
    const std::string texto = [] {
        std::string s;
        for (int i = 0; i < 2000; ++i) s += "linea " + std::to_string(i) + "\n";
        return s;
    }();
    FileRecipe cifrado{"cifrado.bin", Ruido(5000, 3)};
    cifrado.key = clave;
    FileRecipe guardado{"guardado.bin", Ruido(3000, 4)};
    guardado.stored = true;
    FileRecipe carpeta{"carpeta"};
    carpeta.folder = true;
    struct Caso {
        const char* nombre;
        std::vector<FileRecipe> ficheros;
        int32_t porSegmento;
    };
    const Caso casos[] = {
        // Many blocks of a compressed file go through the reading thread.
        {"compressed, many blocks", {FileRecipe{"texto.txt", texto}, FileRecipe{"vacio.txt", ""}}, 0},
        {"stored and enciphered", {guardado, cifrado, carpeta}, 0},
        {"split over segments", {FileRecipe{"uno.txt", "uno"}, FileRecipe{"grande.bin", Ruido(5000, 5)}}, 1500},
    };
    for (const Caso& c : casos) {
        TearDown();
        SetUp();
        ArchiveRecipe s;
        s.files = c.ficheros;
        s.segmentData = c.porSegmento;
        const std::vector<std::string> segmentos = BuildSegments(s);
        for (size_t i = 0; i < segmentos.size(); ++i)
            Put(i == 0 ? std::string("QTR.KAV") : "QTR.00" + std::to_string(i), segmentos[i]);
        TExtractor e;
        e.SetFileName(Path("QTR.KAV"));
        e.CryptKey = clave;
        Lectura l;
        l.Atar(e);
        e.TestFiles();
        EXPECT_EQ(e.ResultCode(), 1) << c.nombre;
        e.Close();
        Lines esperados;
        for (const FileRecipe& f : c.ficheros) {
            if (!f.data.empty()) {
                EXPECT_EQ(l.datos[f.name], f.data) << c.nombre << ": " << f.name;
                esperados.push_back("data " + f.name);
            }
            esperados.push_back("tested " + f.name);
        }
        EXPECT_EQ(l.sucesos, esperados) << c.nombre;
        EXPECT_EQ(ListFiles(root_).size(), segmentos.size()) << "nothing written: " << c.nombre;
    }
}

// The blocks before a damaged one reach the reader, that one and the rest
// of its file never do, and the file is not reported sound; a reader that
// raises fails its file the same way, through the error decision.
TEST_F(TestedDataTest, ADamagedBlockOrAFailingReaderFailsTheFile) {
    std::string largo;
    for (int b = 0; b < 6; ++b) largo += std::string(1024, static_cast<char>('a' + b));
    FileRecipe f{"largo", largo};
    f.stored = true;
    ArchiveRecipe s;
    s.files = {f, FileRecipe{"fin", "fin"}};
    std::string roto = BuildArchive(s);
    const size_t primerBloque = roto.find(std::string(1024, 'a')) - 8;
    roto[primerBloque + 2 * (8 + 1024) + 8 + 100] ^= 0x55;  // the third block
    struct Caso {
        const char* nombre;
        std::string archivo;
        bool lectorFalla;
        std::string recibido, error;
    };
    const Caso casos[] = {
        {"damaged third block", roto, false, largo.substr(0, 2048), "CRC incorrecto"},
        {"reader raises on the second block", BuildArchive(s), true, largo.substr(0, 2048), "no cabe"},
    };
    for (const Caso& c : casos) {
        TExtractor e;
        e.SetFileName(Put("A.KAV", c.archivo));
        e.ErrorAction = eaContinue;
        Lectura l;
        l.Atar(e);
        if (c.lectorFalla) {
            auto leer = e.OnTestedData;
            e.OnTestedData = [leer](TCustomExtractor& x, const TFileEntry& g, int64_t at, const uint8_t* d, size_t n) {
                if (g.Name == "largo" && at == 2048) throw Exception("no cabe");
                leer(x, g, at, d, n);
            };
        }
        std::string error;
        e.OnError = [&](TArchiverRoot&, const std::exception& x, const TFileEntry&, TErrorAction&) { error = x.what(); };
        e.TestFiles();
        e.Close();
        EXPECT_EQ(l.datos["largo"], c.recibido) << c.nombre;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.nombre << ": " << error;
        EXPECT_EQ(l.sucesos, (Lines{"data largo", "data fin", "tested fin"})) << c.nombre;
        EXPECT_EQ(l.datos["fin"], "fin") << c.nombre;
    }
}

}  // namespace
}  // namespace kav::test
