// A local update works from files an office may have fetched on another
// computer: they go only once the update has taken them.
#include "EjecucionFalsa.h"

namespace {

// Each case builds the same local update from fetched files, lets its own setup spoil it or not,
// then checks that all four fetched files are gone exactly when the case expects success.
TEST(ModoLocal, LosFicherosTraidosSeBorranSoloTrasUnaActualizacionCorrecta) {
    struct Caso {
        const char* nombre;
        void (*preparar)(Falso&);
        bool borrados;
    };
    const Caso casos[] = {
        {"correcta", [](Falso&) {}, true},
        {"fichero en uso", [](Falso& f) { f.enUso.insert(kPrograma + "A.DLL"); }, false},
        {"fichero de sólo lectura", [](Falso& f) { f.soloLectura.insert(kPrograma + "A.DLL"); }, false},
        {"entrada dañada", [](Falso& f) { f.corruptos["QTR.KAV"] = "CRC incorrecto"; }, false},
        {"cancelada mientras se comprueba",
         [](Falso& f) {
             f.alProcesar = [&f] {
                 // rfind with position 0 is a prefix test, so the cancel is raised only while the
                 // last log line is a "De:Comprobando: " step, when the check is under way.
                 if (!f.log.empty() && f.log.back().rfind("De:Comprobando: ", 0) == 0) f.d.CancelarPedido = true;
             };
         },
         false},
    };
    const std::string traidos[] = {"QTR.KAV", "QTR.KAV.firma", "CLI.VER", "CLI.VER.firma"};
    for (const Caso& c : casos) {
        // A fresh fake per case keeps one case's setup from reaching the next.
        Falso f = Actualizacion();
        f.d.ModoLocal = true;
        f.servidor["QTR.KAV"] = {{"Conta\\Programa\\A.DLL", teSiempre, "a nuevo"}};
        for (const std::string& nombre : traidos) f.ficheros[kPrograma + nombre] = "traído";
        // The case's setup runs after the fetched files are in place, so it only adds its fault to
        // an otherwise identical update.
        c.preparar(f);
        f.InstalarConError();
        for (const std::string& nombre : traidos)
            EXPECT_EQ(f.ficheros.count(kPrograma + nombre) == 0, c.borrados) << c.nombre << ": " << nombre;
    }
}

}  // namespace
