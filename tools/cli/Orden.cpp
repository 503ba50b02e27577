/*
 * Implements the shared command behaviour declared in Orden.h. Ejecutar answers help and version
 * itself, runs the body otherwise, and turns every escaping exception into an exit code.
 * LeerEntero and Valor report bad arguments by throwing EUso, which Ejecutar turns into the
 * one-line usage message with code 2. TProgreso rate-limits its lines with a steady clock.
 */
#include "Orden.h"

#ifndef KV_VERSION_HERRAMIENTAS
#error "KV_VERSION_HERRAMIENTAS must come from the build"
#endif

namespace orden {

int Ejecutar(const TOrden& orden, const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
             const std::function<int(const std::vector<std::string>&)>& cuerpo) {
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        out << orden.ayuda;
        return kBien;
    }
    if (!args.empty() && args[0] == "--version") {
        out << orden.nombre << " " << KV_VERSION_HERRAMIENTAS << "\n";
        return kBien;
    }
    try {
        return cuerpo(args);
    } catch (const EUso& e) {
        err << orden.nombre << ": " << e.what() << " (" << orden.nombre << " --help)\n";
        return kUso;
    } catch (const std::exception& e) {
        err << e.what() << "\n";
        return kError;
    } catch (...) {
        err << orden.nombre << ": error inesperado\n";
        return kError;
    }
}

int64_t LeerEntero(const std::string& texto, const std::string& opcion, int64_t minimo, int64_t maximo) {
    // The prefix counts only with a digit after it: "0x1F" gives base 16 and 31, while "0x" alone
    // is read as decimal and rejected on the x.
    const bool hex = texto.size() > 2 && texto[0] == '0' && (texto[1] == 'x' || texto[1] == 'X');
    const size_t inicio = hex ? 2 : 0;
    const unsigned base = hex ? 16 : 10;
    uint64_t valor = 0;
    bool valido = texto.size() > inicio && texto.size() - inicio <= 18;
    for (size_t i = inicio; valido && i < texto.size(); ++i) {
        const char c = texto[i];
        unsigned cifra = 0;
        if (c >= '0' && c <= '9') cifra = unsigned(c - '0');
        else if (hex && c >= 'a' && c <= 'f') cifra = unsigned(c - 'a' + 10);
        else if (hex && c >= 'A' && c <= 'F') cifra = unsigned(c - 'A' + 10);
        else valido = false;
        valor = valor * base + cifra;
    }
    // Values above INT64_MAX are rejected first, so the signed comparisons never see a wrapped
    // value.
    if (!valido || valor > uint64_t(INT64_MAX) || int64_t(valor) < minimo || int64_t(valor) > maximo)
        throw EUso(opcion + " no válido: " + texto);
    return int64_t(valor);
}

const std::string& Valor(const std::vector<std::string>& args, size_t& i) {
    // With the option as the last argument, i + 1 equals the size and the message names args[i].
    if (i + 1 >= args.size()) throw EUso("falta el valor de " + args[i]);
    return args[++i];
}

TProgreso::TProgreso(std::ostream& err, std::string nombre)
    : err_(err), nombre_(std::move(nombre)), inicio_(Reloj::now()), ultimo_(inicio_) {}

void TProgreso::Avanzar(uint64_t hecho, uint64_t total) {
    const Reloj::time_point ahora = Reloj::now();
    // Silent for the first second, then at most one line per second.
    if (ahora - inicio_ < std::chrono::seconds(1) || ahora - ultimo_ < std::chrono::seconds(1)) return;
    ultimo_ = ahora;
    mostrado_ = true;
    // A total of zero shows 100 rather than dividing by zero.
    err_ << nombre_ << ": " << (total ? hecho * 100 / total : 100) << " %\n" << std::flush;
}

void TProgreso::Terminar() {
    // Work that never printed a line stays silent at the end.
    if (mostrado_) err_ << nombre_ << ": 100 %\n" << std::flush;
}

}  // namespace orden
