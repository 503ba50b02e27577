// What every vendor command does the same way, so a person who knows one
// knows them all: help on standard output with exit 0, --version, a usage
// mistake as one line on standard error with exit 2, any other failure as
// its message with exit 1, and a progress line when work outlasts a second.
// Nothing the command does escapes as a crash, whatever its arguments.
#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "Exception.h"

namespace orden {

inline constexpr int kBien = 0, kError = 1, kUso = 2;

// A mistake in how the command was called; the message says what is wrong.
class EUso : public Exception {
public:
    using Exception::Exception;
};

struct TOrden {
    const char* nombre;  // "kavmake"
    const char* ayuda;   // the whole help text, ending in a line feed
};

// Runs cuerpo on args (without the program's name) the common way: "--help"
// or "-h" as the first argument shows the help, "--version" the version.
int Ejecutar(const TOrden& orden, const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
             const std::function<int(const std::vector<std::string>&)>& cuerpo);

// A whole number given for an option, within [minimo, maximo] (decimal, or
// hexadecimal after 0x); anything else is a usage mistake naming the option.
int64_t LeerEntero(const std::string& texto, const std::string& opcion, int64_t minimo, int64_t maximo);

// The value after an option: args[i + 1], i moved onto it; missing is a
// usage mistake.
const std::string& Valor(const std::vector<std::string>& args, size_t& i);

// Progress of long work on err: nothing until a second has passed, then one
// line at most each second ("kavmake: 45 %"), and the last one at the end.
class TProgreso {
public:
    TProgreso(std::ostream& err, std::string nombre);
    void Avanzar(uint64_t hecho, uint64_t total);
    void Terminar();

private:
    using Reloj = std::chrono::steady_clock;
    std::ostream& err_;
    std::string nombre_;
    Reloj::time_point inicio_, ultimo_;
    bool mostrado_ = false;
};

}  // namespace orden
