// An update that died halfway, put back at the next start.
#include "Ejecucion.h"

#include "EjecucionApoyo.h"
#include "FormatoTexto.h"
#include "Rutas.h"

using namespace ejecucion;

// Walks back every interrupted update whose journal lies in the program folder, under the
// installation's lock, and tells the user how each journal ended; without any journal it returns
// before the lock is even asked for.
void TEjecucion::Recuperar(const std::string& carpetaPrograma) {
    if (e_.ficheros.BuscarDiarios(carpetaPrograma).empty()) return;
    const TCarpetasInstalacion carpetas = p_.CarpetasInstalacion();
    // Under the lock, as a run: another updater at work on this installation
    // keeps its journal and its files, and two never walk one back at once.
    try {
        // A lock held elsewhere throws here, and that counts as no error of this start: the
        // journals stay untouched for a later start, and only the log says why.
        e_.proceso.BloquearCarpeta(carpetas.bloqueo);
    } catch (const std::exception& error) {
        Anotar(std::string("Actualización interrumpida sin recuperar, la instalación está bloqueada: ") + error.what());
        return;
    }
    try {
        // The journals are listed again now that the lock is held, so the walk goes over what is
        // there once no other run can change it.
        for (const std::string& diario : e_.ficheros.BuscarDiarios(carpetaPrograma)) {
            Anotar("Actualización interrumpida encontrada: " + diario);
            std::string motivo;
            // Each journal gets its own message, and the loop goes on to the next whatever the
            // result of the one before.
            switch (
                TCopiaSeguridad::DeshacerDiario(e_.ficheros, diario, carpetas.permitidas, d_.ProgramaPropio, motivo)) {
                case ResultadoDeshacer::Restaurada:
                    Mensaje("La última " + d_.TextoOperacion() +
                                " no terminó.\r\n\r\nSe ha restaurado la instalación "
                                "tal como estaba antes. Ya puedes actualizar de nuevo.",
                            TipoMensaje::Informacion, BotonesMensaje::Ok);
                    break;
                // The backup kept is the folder that holds the journal.
                case ResultadoDeshacer::Incompleta:
                    Mensaje("La última " + d_.TextoOperacion() +
                                " no terminó y no se han podido restaurar todos los "
                                "ficheros.\r\n\r\nLa copia de seguridad se conserva en:\r\n\r\n" +
                                QuitarBarraFinal(CarpetaDe(diario)),
                            TipoMensaje::Error, BotonesMensaje::Ok);
                    break;
                case ResultadoDeshacer::Rechazada:
                    Mensaje("Se ha encontrado un diario de actualización que no se ha seguido:\r\n\r\n" + diario +
                                "\r\n\r\n" + motivo +
                                ".\r\n\r\nNo se ha cambiado ningún fichero; el diario se conserva para el servicio "
                                "técnico.",
                            TipoMensaje::Error, BotonesMensaje::Ok);
                    break;
                // Ocupada shows no message and the walk moves on.
                case ResultadoDeshacer::Ocupada:
                    break;
            }
        }
    } catch (...) {
        // The lock is released whatever goes wrong, without a second error hiding the first, and
        // the original error goes on to the caller.
        SinErrores([&] { e_.proceso.Desbloquear(); });
        throw;
    }
    e_.proceso.Desbloquear();
}
