// The differences' reading: the manifest's one form, patches that must
// rebuild exactly the size they declare, and the rebuilt archive read back
// by the real engine with every entry field it carries.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "ArchiveBuilder.h"
#include "BinaryDiff.h"
#include "Differences.h"
#include "Diferencias.h"
#include "Extractor.h"
#include "FirmaFicheros.h"
#include "StoredArchive.h"
#include "platform/MappedFile.h"

namespace {

using diferencias::EDiferenciasInaplicables;

diferencias::TManifiesto Manifiesto() {
    return {"12.05", "12.06",
            {{"Conta\\Programa\\CONTA.EXE", 10, firma::Resumen("a"), 12, firma::Resumen("b")},
             {"Conta\\Programa\\Con blancos.BPL", 0, firma::Resumen(""), 3, firma::Resumen("c"),
              diferencias::TTipoParche::kBinario}}};
}

// The publishing tool reads back the names the updater asks for, and only them.
TEST(NombreDiferencias, SeLeeSoloLaFormaQueSePide) {
    const uint32_t v1205 = firma::LeerVersionFirma("12.05"), v1206 = firma::LeerVersionFirma("12.06");
    const uint32_t v0910 = firma::LeerVersionFirma("9.10"), v1000 = firma::LeerVersionFirma("10.00");
    struct Caso {
        const char* nombre;
        std::optional<std::pair<uint32_t, uint32_t>> par;
    };
    const Caso casos[] = {
        {"QTRDIF_12.05_12.06.KAV", std::pair{v1205, v1206}},
        {"qtrdif_12.05_12.06.kav", std::pair{v1205, v1206}},
        {"QTRDIF_09.10_10.00.KAV", std::pair{v0910, v1000}},
        {"QTRDIF_9.10_10.00.KAV", std::nullopt},
        {"QTRDIF_12.5_12.06.KAV", std::nullopt},
        {"QTRDIF_012.05_12.06.KAV", std::nullopt},
        {"QTRDIF_12.05-12.06.KAV", std::nullopt},
        {"QTRDIF_12.05_12.06_12.07.KAV", std::nullopt},
        {"QTRDIF_12.05_12.06.KAV.firma", std::nullopt},
        {"NOMDIF_12.05_12.06.KAV", std::nullopt},
        {"QTRDIF_.KAV", std::nullopt},
        {"QTR.KAV", std::nullopt},
    };
    for (const Caso& c : casos) {
        const auto par = diferencias::LeerNombreDiferencias("QTR", c.nombre);
        ASSERT_EQ(par.has_value(), c.par.has_value()) << c.nombre;
        if (par) EXPECT_EQ(std::pair(par->desde, par->hasta), *c.par) << c.nombre;
    }
}

TEST(Manifiesto, SeLeeLoQueSeEscribeYNadaMas) {
    const std::string bueno = diferencias::TextoManifiesto(Manifiesto());
    EXPECT_EQ(diferencias::LeerManifiesto(bueno), Manifiesto());
    const std::string h(128, 'a');
    const std::string cabecera = "KAVO-DIFERENCIAS 1\ndesde 12.05\nhasta 12.06\n";
    struct Caso {
        std::string texto, por;
    };
    const Caso casos[] = {
        {"", "vacío"},
        {"KAVO-DIFERENCIAS 2\ndesde 12.05\nhasta 12.06\n", "otra versión de la forma"},
        {"KAVO-DIFERENCIAS 1\nhasta 12.06\ndesde 12.05\n", "campos en otro orden"},
        {"KAVO-DIFERENCIAS 1\ndesde 12\nhasta 12.06\n", "versión sin punto"},
        {cabecera + "parche 1 " + h + " 1 " + h + " A", "última línea sin salto"},
        {cabecera + "parche 01 " + h + " 1 " + h + " A\n", "cero a la izquierda"},
        {cabecera + "parche 2147483648 " + h + " 1 " + h + " A\n", "tamaño mayor que una entrada"},
        {cabecera + "parche 99999999999 " + h + " 1 " + h + " A\n", "demasiadas cifras"},
        {cabecera + "parche 1 " + std::string(128, 'A') + " 1 " + h + " A\n", "hexadecimal en mayúsculas"},
        {cabecera + "parche 1 " + h.substr(2) + " 1 " + h + " A\n", "resumen corto"},
        {cabecera + "parche 1 " + h + " 1 " + h + " \n", "sin nombre"},
        {cabecera + "parche 1 " + h + " 1 " + h + " A\tB\n", "nombre con tabulador"},
        {cabecera + "parche 1 " + h + " 1 " + h + " A\n" + "parche 1 " + h + " 1 " + h + " a\n", "nombre dos veces"},
        {cabecera + "nuevo 1 " + h + " A\n", "línea desconocida"},
        {cabecera + "parche  1 " + h + " 1 " + h + " A\n", "dos blancos"},
    };
    for (const Caso& c : casos) EXPECT_THROW(diferencias::LeerManifiesto(c.texto), EDiferenciasInaplicables) << c.por;
    // Every cut of a good manifest but at a line's end is refused.
    for (size_t n = 0; n < bueno.size(); ++n) {
        if (n > 0 && bueno[n - 1] == '\n' && n >= cabecera.size()) continue;
        EXPECT_THROW(diferencias::LeerManifiesto(bueno.substr(0, n)), EDiferenciasInaplicables) << n;
    }
}

TEST(Parche, ReconstruyeSoloLoQueDeclara) {
    const std::string antes = kavmake::MixedData(50000, 3);
    std::string despues = antes;
    despues.replace(100, 5, "otros");
    despues += "cola";
    const std::string parche = kavmake::MakePatch(antes, despues);
    EXPECT_LT(parche.size(), 200u) << "a few changed bytes make a small patch";
    EXPECT_EQ(diferencias::AplicarParche(antes, parche, despues.size()), despues);
    EXPECT_THROW(diferencias::AplicarParche(antes, parche, despues.size() + 1), EDiferenciasInaplicables);
    EXPECT_THROW(diferencias::AplicarParche(antes, parche + "x", despues.size()), EDiferenciasInaplicables);
    for (size_t n = 0; n < parche.size(); ++n)
        EXPECT_THROW(diferencias::AplicarParche(antes, parche.substr(0, n), despues.size()), EDiferenciasInaplicables)
            << n;
    // Against another reference the frame cannot rebuild its result: zstd
    // does not always notice, which is why every result's digest is checked.
    std::string otra = antes, resultado;
    otra[30000] ^= 1;
    try {
        resultado = diferencias::AplicarParche(otra, parche, despues.size());
    } catch (const EDiferenciasInaplicables&) {
    }
    EXPECT_TRUE(resultado != despues);
}

// The installed file as the patch reads it: mapped, an empty one too (the
// system maps no empty file), a missing one or one beyond the limit is none.
TEST(Instalado, SeMapeaEnteroOSeDiceQueFalta) {
    const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "diferencias_instalado";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string grande = kavmake::MixedData(300001, 6);
    struct Caso {
        const char* nombre;
        std::optional<std::string> contenido;  // none: not written
        uint64_t maximo;
        bool mapeado;
    };
    const Caso casos[] = {
        {"CONTA.EXE", grande, diferencias::kTamanoMaximo, true},
        {"vacio.dll", std::string(), diferencias::kTamanoMaximo, true},
        {"falta.exe", std::nullopt, diferencias::kTamanoMaximo, false},
        {"justo.bin", std::string("abc"), 3, true},
        {"grande.bin", std::string("abcd"), 3, false},
    };
    for (const Caso& c : casos) {
        const std::string ruta = (dir / c.nombre).string();
        if (c.contenido) std::ofstream(dir / c.nombre, std::ios::binary) << *c.contenido;
        kav::os::MappedFile f;
        ASSERT_EQ(f.Open(ruta, c.maximo), c.mapeado) << c.nombre;
        if (!c.mapeado) continue;
        EXPECT_EQ(std::string_view(f.Data(), f.Size()), *c.contenido) << c.nombre;
        kav::os::MappedFile movido = std::move(f);
        EXPECT_EQ(f.Size(), 0u) << c.nombre;
        EXPECT_EQ(std::string_view(movido.Data(), movido.Size()), *c.contenido) << c.nombre;
    }
    EXPECT_EQ(diferencias::MapearInstalado((dir / "falta.exe").string()), nullptr);
    {
        const auto instalado = diferencias::MapearInstalado((dir / "CONTA.EXE").string());
        ASSERT_NE(instalado, nullptr);
        EXPECT_EQ(instalado->Bytes(), grande);
    }  // released: Windows deletes no mapped file
    std::filesystem::remove_all(dir);
}

TEST(ArchivoReconstruido, ElMotorLeeCadaCampo) {
    const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "diferencias_archivo";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    kav::TFileEntry a;
    a.Name = "Conta\\Programa\\Ñandú.EXE";
    a.Date = 45000.25;
    a.Attr = 0x21;
    a.FileType = 5;
    a.AltName = "Otro\\Ñandú.EXE";
    a.AltFileType = 4;
    a.TagCount = 3;
    a.Tags = {1, 2, 3};
    a.Reserved1 = 7;
    kav::TFileEntry b;
    b.Name = "vacio.txt";
    b.FileType = 2;
    kav::TFileEntry c;
    c.Name = "justo.bin";
    const std::string grande = kavmake::MixedData(200000, 4);  // several blocks, the last one short
    const std::string justo = kavmake::MixedData(2 * kav::kStoredBlockSize, 5);  // blocks exactly full
    std::vector<kav::TFileEntry> escritas;
    const std::string bytes =
        kav::StoredArchive({{a, grande}, {b, ""}, {c, justo}}, kav::kStoredBlockSize, &escritas);
    const std::string ruta = (dir / "R.KAV").string();
    std::ofstream(ruta, std::ios::binary) << bytes;
    const auto leidas = diferencias::LeerArchivo(ruta);
    ASSERT_EQ(leidas.size(), 3u);
    EXPECT_EQ(leidas[2].datos, justo);
    const kav::TFileEntry& e = leidas[0].entrada;
    EXPECT_EQ(leidas[0].datos, grande);
    EXPECT_EQ(std::tie(e.Name, e.Date, e.Attr, e.FileType, e.AltName, e.AltFileType, e.TagCount, e.Reserved1),
              std::tie(a.Name, a.Date, a.Attr, a.FileType, a.AltName, a.AltFileType, a.TagCount, a.Reserved1));
    EXPECT_EQ(e.Tags, a.Tags);
    EXPECT_EQ(leidas[1].entrada.Name, "vacio.txt");
    EXPECT_EQ(leidas[1].datos, "");
    // The records the writer reports are the ones the engine reads: the run
    // plans the update from them without reading the archive again.
    const auto campos = [](const kav::TFileEntry& x) {
        return std::tie(x.Name, x.Date, x.Attr, x.Segment, x.Offset, x.PartOffset, x.FileFlags, x.Size, x.Reserved1,
                        x.Reserved2, x.PackedPartSize, x.FileType, x.AltName, x.AltFileType, x.TagCount, x.Tags);
    };
    ASSERT_EQ(escritas.size(), 3u);
    for (size_t i = 0; i < 3; ++i) EXPECT_TRUE(campos(escritas[i]) == campos(leidas[i].entrada)) << i;
    std::filesystem::remove_all(dir);
}

// An installed copy of the size its patch expects is not taken for its
// reference until its digest says so: changed by hand without changing its
// size, it is refused when the update writes it and left out when not,
// whatever its patch and the manifest's result then say; the right one
// rebuilds the result.
TEST(ArchivoReconstruido, UnInstaladoDelTamanoEsperadoSeCompruebaAntesQueSuParche) {
    const std::string antes = kavmake::MixedData(300000, 7);
    const std::string despues = antes.substr(0, 250000) + "cambio" + antes.substr(250000);
    // A result of the reference's size: its patch against the result itself
    // rebuilds something else.
    const std::string igual = antes.substr(150000) + antes.substr(0, 150000);
    std::string cambiado = antes;
    cambiado[1000] ^= 1;
    const std::string nombre = "Conta\\Programa\\CONTA.EXE";
    // Every kind: a patch for another reference is refused before its result counts.
    for (const auto tipo : {diferencias::TTipoParche::kZstd, diferencias::TTipoParche::kBinario}) {
        const auto hacer = [&](const std::string& resultado) {
            if (tipo == diferencias::TTipoParche::kZstd) return std::optional(kavmake::MakePatch(antes, resultado));
            return kavmake::MakeBinaryPatch(antes, resultado, diferencias::TTransformacion::kSaltosX86);
        };
        if (!hacer(despues)) continue;  // the Windows tree makes no patches of this kind
        SCOPED_TRACE(static_cast<int>(tipo));
        const std::string parche = *hacer(despues), parcheIgual = *hacer(igual);
        struct Caso {
            const char* por;
            std::string instalado, parche, resultado;
            bool seEscribe;
            std::string error;  // empty: built, the file left out unless it is the reference or the result
            std::string nombrado = {};  // the result the manifest names, when not `resultado`
        };
        const std::string refusado = "El fichero instalado " + nombre + " no es el que esperan las diferencias";
        const Caso casos[] = {
            {"the reference", antes, parche, despues, true, ""},
            {"changed, written", cambiado, parche, despues, true, refusado},
            {"changed, not written", cambiado, parche, despues, false, ""},
            {"changed, patch damaged", cambiado, parche.substr(0, parche.size() - 2) + "xx", despues, true, refusado},
            {"changed, another result named", cambiado, parche, despues, false, "", "otro"},
            {"the reference, another result named", antes, parche, despues, true, "El resultado de " + nombre, "otro"},
            {"same size: the reference", antes, parcheIgual, igual, true, ""},
            {"same size: already the result", igual, parcheIgual, igual, true, ""},
            {"same size: changed, written", cambiado, parcheIgual, igual, true, refusado},
        };
        for (const Caso& c : casos) {
            diferencias::TManifiesto mc{
                "12.05", "12.06",
                {{nombre, antes.size(), firma::Resumen(antes), c.resultado.size(),
                  firma::Resumen(c.nombrado.empty() ? c.resultado : c.nombrado), tipo}}};
            kav::TFileEntry man, ent;
            man.Name = diferencias::kNombreManifiesto;
            ent.Name = nombre;
            const std::vector<diferencias::TEntradaLeida> entradas = {{man, diferencias::TextoManifiesto(mc)},
                                                                      {ent, c.parche}};
            try {
                const auto r = diferencias::ConstruirArchivo(
                    entradas, [&](const std::string&) { return diferencias::InstaladoEnMemoria(c.instalado); },
                    [&](const kav::TFileEntry&) { return c.seEscribe; });
                EXPECT_EQ(c.error, "") << c.por;
                const bool hecho = c.instalado != cambiado;
                EXPECT_EQ(r.entradas.size(), hecho ? 1u : 0u) << c.por;
                EXPECT_EQ(r.dejados, hecho ? std::vector<std::string>{} : std::vector<std::string>{nombre}) << c.por;
                if (hecho) {
                    kav::TExtractor lector;
                    lector.UseHeldBytes("R.KAV", r.bytes);
                    lector.SetFileName("R.KAV");
                    EXPECT_EQ(diferencias::LeerArchivo(lector).at(0).datos, c.resultado) << c.por;
                }
            } catch (const EDiferenciasInaplicables& e) {
                EXPECT_NE(c.error, "") << c.por << ": " << e.what();
                EXPECT_EQ(std::string(e.what()).rfind(c.error, 0), 0u) << c.por << ": " << e.what();
            }
        }
    }
}

// Read into memory, the differences are still checked block by block: any
// damage ends the reading as an error, with nothing half read returned.
TEST(ArchivoReconstruido, UnArchivoDanadoNoSeLee) {
    kav::TFileEntry a;
    a.Name = "A.BIN";
    const std::string datos = kavmake::MixedData(3 * kav::kStoredBlockSize, 6);
    const std::string bueno = kav::StoredArchive({{a, datos}}, kav::kStoredBlockSize);
    std::string bloque = bueno;
    bloque[bueno.size() - 100] ^= 1;  // in the last block's data
    for (const std::string& bytes : {bloque, bueno.substr(0, bueno.size() - 1)}) {
        kav::TExtractor lector;
        lector.UseHeldBytes("D.KAV", bytes);
        lector.SetFileName("D.KAV");
        EXPECT_THROW(diferencias::LeerArchivo(lector), Exception) << bytes.size();
    }
    kav::TExtractor lector;
    lector.UseHeldBytes("D.KAV", bueno);
    lector.SetFileName("D.KAV");
    EXPECT_EQ(diferencias::LeerArchivo(lector).at(0).datos, datos);
}

}  // namespace
