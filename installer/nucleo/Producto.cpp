/*
 * Decides whether an archive entry is written, by its kind: always, only over an older copy, or
 * only where missing; kind teDatos also redirects the entry to the data folder.
 */
#include "Producto.h"

#include "EntradasArchivo.h"
#include "ReglasInstalador.h"
#include "FormatoTexto.h"

bool TProducto::AceptarFichero(uint8_t tipo, const std::string& nombre, double fecha, std::string& carpeta) {
    switch (tipo) {
    case teSiempre:
        return true;
    case teSiMasViejo: {
        // Only an older copy is replaced.
        std::optional<double> actual = e_.ficheros.FechaFichero(ConBarraFinal(carpeta) + nombre);
        // A missing file counts as older, so it is written.
        return !actual || FechaAnterior(*actual, fecha);
    }
    case teDatos:
        carpeta = d_.DirDatos;
        return !e_.ficheros.FicheroExiste(ConBarraFinal(d_.DirDatos) + nombre);
    default:
        return !e_.ficheros.FicheroExiste(ConBarraFinal(carpeta) + nombre);
    }
}
