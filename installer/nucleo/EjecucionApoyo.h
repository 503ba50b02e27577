// What the files of the run share: the end an error stands for, steps
// whose errors are ignored on purpose, and the text of a missing file.
#pragma once
#include <exception>
#include <string>

#include "EfectosFicheros.h"
#include "FinEjecucion.h"
#include "FirmaFicheros.h"

namespace ejecucion {

inline constexpr const char* kNoSeEncuentra = "No se encuentra el Fichero:\n\r";

// The end an error stands for: its own when it names one, a refused
// signature as such, otherwise `otro`.
inline TFinEjecucion FinDeError(const std::exception& e, TFinEjecucion otro) {
    if (auto* f = dynamic_cast<const EFinEjecucion*>(&e)) return f->Fin();
    if (dynamic_cast<const firma::EFirmaRechazada*>(&e)) return TFinEjecucion::FirmaRechazada;
    return otro;
}

// Stops the run when a file it must replace cannot be had for writing, once
// a brief lock has been waited out: in use (naming the programs that hold
// it when the system can say), or denied to this user, which is a rights
// problem and is said as one. `cancelada` ends the message.
inline void ExigirAcceso(TEfectosFicheros& ficheros, const std::string& ruta, const std::string& cancelada) {
    switch (ficheros.AccesoFichero(ruta)) {
        case reintento::AccesoFichero::Libre:
            return;
        case reintento::AccesoFichero::SinDerechos:
            throw EFinEjecucion(TFinEjecucion::SinDerechos, "No tiene derechos para cambiar el Fichero " + ruta +
                                                                "\r\n\r\nPida a un administrador que actualice. " +
                                                                cancelada);
        case reintento::AccesoFichero::EnUso:
            break;
    }
    const std::string programas = ficheros.ProgramasQueUsan(ruta);
    throw EFinEjecucion(TFinEjecucion::FicheroEnUso, "El Fichero " + ruta + "\r\n\r\nestá en Uso" +
                                                         (programas.empty() ? "" : " por " + programas) + ". " +
                                                         cancelada);
}

// Runs a step whose errors the run ignores on purpose.
template <typename F>
void SinErrores(F&& paso) {
    try {
        paso();
    } catch (...) {
    }
}

}  // namespace ejecucion
