// What a run shows, one way: the run tells the window what to show and
// never asks it anything. What the user entered reaches the run once, at the
// click, as a request; the run keeps what it shows (the progress, the
// folder), so nothing is read back from a control. Portable.
#pragma once
#include <cstdint>
#include <string>

// What the user entered, read when the install button is pressed.
struct TPeticion {
    std::string textoCarpeta;  // the folder edit as typed
    std::string carpeta;       // the same made absolute
    bool comprobarActualizaciones = true;  // the check box is ticked
    // Where the window stands on the screen: a newer updater this run
    // starts comes up in the same place.
    int x = 0, y = 0;
};

// The looks of the window along a run.
enum class TFase {
    Descarga,     // the progress page, downloading
    Instalacion,  // the progress page, checking and extracting
    Reposo,       // the buttons at rest, the page in front stays
    Inicio,       // back to the folder's page: the run did not finish
    Terminada,    // the folder's page again: the run finished
    Instalada,    // a first installation was told: nothing is left to install
};

// The lines of text of the progress page.
enum class TLinea {
    Titulo,   // the group and its title label
    De,       // the line under the bar
    Fichero,  // the file being written
    Carpeta,  // the folder being installed
};

// What the engine's page is asked to do.
enum class TPasoMotor { Mostrar, Lanzar };

class TVistaEjecucion {
public:
    virtual ~TVistaEjecucion() = default;

    virtual void Fase(TFase fase) = 0;
    virtual void Barra(int posicion, int maximo) = 0;
    // "Descargado X de Y", the sizes as the window writes them.
    virtual void Descargado(uint32_t progreso, uint32_t maximo) = 0;
    // `texto`, followed by `ruta` shortened to fit the line when given.
    virtual void Linea(TLinea linea, const std::string& texto, const std::string& ruta = {}) = 0;
    virtual void Cancelable(bool activo) = 0;
    virtual void Motor(TPasoMotor paso) = 0;
    // Through the window's close, which asks nothing once the run finished.
    virtual void Cerrar() = 0;
};
