#include "ParcheBinario.h"

#define ZSTD_STATIC_LINKING_ONLY  // ZSTD_getFrameHeader: the window a frame asks for
#include <zstd.h>

#include <cstring>
#include <memory>
#include <string>

#include "Diferencias.h"
#include "Exception.h"

namespace diferencias {
namespace {

[[noreturn]] void Danado() { throw EDiferenciasInaplicables("Parche dañado"); }

uint32_t U32(const char* p) {
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

void PonerU32(char* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<char>(v >> (8 * i));
}

// An operand the transform touches: its top byte 0x00 or 0xFF, a signed
// 25-bit value. The transform adds or subtracts modulo 2^25, which keeps it
// one.
bool OperandoCercano(const char* p) {
    const auto alto = static_cast<unsigned char>(p[3]);
    return alto == 0x00 || alto == 0xFF;
}

int32_t Signo25(uint32_t v) {
    v &= 0x1FFFFFF;
    return static_cast<int32_t>(v << 7) >> 7;
}

template <bool Adelante>
void Saltos(char* datos, size_t n) {
    if (n < 5) return;
    // Every opcode takes its operand with it, changed or not: no operand
    // is then touched but by its own opcode, so both sides see the same
    // opcodes and the same top bytes.
    for (size_t i = 0; i + 5 <= n;) {
        const auto op = static_cast<unsigned char>(datos[i]);
        if (op != 0xE8 && op != 0xE9) {
            ++i;
            continue;
        }
        if (OperandoCercano(datos + i + 1)) {
            const uint32_t v = U32(datos + i + 1), siguiente = static_cast<uint32_t>(i + 5);
            PonerU32(datos + i + 1, static_cast<uint32_t>(Signo25(Adelante ? v + siguiente : v - siguiente)));
        }
        i += 5;
    }
}

struct LiberarDCtx {
    void operator()(ZSTD_DCtx* c) const { ZSTD_freeDCtx(c); }
};

// One of the patch's frames, decoded as it is read: nothing of it is held
// but zstd's own window, and what it gives goes straight to its place.
class TFlujo {
public:
    explicit TFlujo(std::string_view marco) : ctx_(ZSTD_createDCtx()), entrada_{marco.data(), marco.size(), 0} {
        if (!ctx_) throw Exception("Memoria insuficiente");
        if (ZSTD_isError(ZSTD_DCtx_setParameter(ctx_.get(), ZSTD_d_windowLogMax, kVentanaMaximaLog))) Danado();
    }
    // Exactly n bytes, or the patch is damaged.
    void Leer(char* destino, size_t n) {
        ZSTD_outBuffer salida{destino, n, 0};
        while (salida.pos < salida.size) {
            if (acabado_) Danado();
            const size_t antes = entrada_.pos, dados = salida.pos;
            const size_t r = ZSTD_decompressStream(ctx_.get(), &salida, &entrada_);
            if (ZSTD_isError(r)) Danado();
            acabado_ = r == 0;
            if (!acabado_ && entrada_.pos == antes && salida.pos == dados) Danado();  // cut short
        }
    }
    // The frame ends here, and with it the bytes given for it.
    void Terminar() {
        char sobra;
        while (!acabado_) {
            ZSTD_outBuffer salida{&sobra, 1, 0};
            const size_t antes = entrada_.pos;
            const size_t r = ZSTD_decompressStream(ctx_.get(), &salida, &entrada_);
            if (ZSTD_isError(r) || salida.pos != 0) Danado();
            acabado_ = r == 0;
            if (!acabado_ && entrada_.pos == antes) Danado();
        }
        if (entrada_.pos != entrada_.size) Danado();
    }

private:
    std::unique_ptr<ZSTD_DCtx, LiberarDCtx> ctx_;
    ZSTD_inBuffer entrada_;
    bool acabado_ = false;
};

struct TMarcos {
    TTransformacion transformacion;
    std::string_view control, ceros, valores, nuevos;
};

TMarcos Marcos(std::string_view parche, uint64_t tamanoEsperado) {
    if (parche.size() < kCabeceraParcheBinario || std::memcmp(parche.data(), kFirmaParcheBinario, 4) != 0) Danado();
    const auto t = static_cast<uint8_t>(parche[4]);
    if (t > uint8_t(TTransformacion::kSaltosX86)) Danado();
    if (tamanoEsperado > kTamanoMaximo || U32(parche.data() + 5) != tamanoEsperado) Danado();
    uint64_t total = kCabeceraParcheBinario;
    std::string_view marcos[4];
    for (int i = 0; i < 4; ++i) total += U32(parche.data() + 9 + 4 * i);
    if (total != parche.size()) Danado();
    size_t en = kCabeceraParcheBinario;
    for (int i = 0; i < 4; ++i) {
        marcos[i] = parche.substr(en, U32(parche.data() + 9 + 4 * i));
        en += marcos[i].size();
        ZSTD_frameHeader cabecera;
        if (ZSTD_getFrameHeader(&cabecera, marcos[i].data(), marcos[i].size()) != 0 ||
            cabecera.frameType != ZSTD_frame || cabecera.windowSize > (uint64_t(1) << kVentanaMaximaLog))
            Danado();
    }
    return {TTransformacion(t), marcos[0], marcos[1], marcos[2], marcos[3]};
}

// A frame of the difference whole, of the size its header declares, at most
// `maximo` (what the result's size allows): checked before it is allocated.
std::string Entero(std::string_view marco, uint64_t maximo) {
    const unsigned long long declarado = ZSTD_getFrameContentSize(marco.data(), marco.size());
    if (declarado == ZSTD_CONTENTSIZE_UNKNOWN || declarado == ZSTD_CONTENTSIZE_ERROR || declarado > maximo) Danado();
    std::string r(static_cast<size_t>(declarado), '\0');
    std::unique_ptr<ZSTD_DCtx, LiberarDCtx> ctx(ZSTD_createDCtx());
    if (!ctx) throw Exception("Memoria insuficiente");
    if (ZSTD_isError(ZSTD_DCtx_setParameter(ctx.get(), ZSTD_d_windowLogMax, kVentanaMaximaLog))) Danado();
    const size_t n = ZSTD_decompressDCtx(ctx.get(), r.data(), r.size(), marco.data(), marco.size());
    if (ZSTD_isError(n) || n != r.size()) Danado();
    return r;
}

// The difference read back from its two streams, as the steps ask for it.
class TDiferencia {
public:
    TDiferencia(std::string ceros, std::string valores) : ceros_(std::move(ceros)), valores_(std::move(valores)) {
        pendientes_ = Ceros();
    }
    // Adds the difference's next n bytes onto `destino`.
    void Sumar(unsigned char* destino, size_t n) {
        size_t i = 0;
        while (n - i > pendientes_) {
            i += static_cast<size_t>(pendientes_);
            if (v_ == valores_.size()) Danado();
            destino[i++] += static_cast<unsigned char>(valores_[v_++]);
            pendientes_ = Ceros();
        }
        pendientes_ -= n - i;
    }
    void Terminar() const {
        if (pendientes_ != 0 || c_ != ceros_.size() || v_ != valores_.size()) Danado();
    }

private:
    uint64_t Ceros() {
        uint64_t n = 0;
        for (int desplazamiento = 0; desplazamiento < 35; desplazamiento += 7) {
            if (c_ == ceros_.size()) Danado();
            const auto b = static_cast<unsigned char>(ceros_[c_++]);
            n |= uint64_t(b & 0x7F) << desplazamiento;
            if ((b & 0x80) == 0) return n;
        }
        Danado();
    }
    std::string ceros_, valores_;
    size_t c_ = 0, v_ = 0;
    uint64_t pendientes_ = 0;
};

}  // namespace

void TransformarSaltos(char* datos, size_t n) { Saltos<true>(datos, n); }
void DeshacerSaltos(char* datos, size_t n) { Saltos<false>(datos, n); }

TDiferenciaDividida DividirDiferencia(std::string_view diferencia) {
    TDiferenciaDividida r;
    uint64_t ceros = 0;
    const auto poner = [&] {
        for (; ceros >= 0x80; ceros >>= 7) r.ceros += static_cast<char>(0x80 | (ceros & 0x7F));
        r.ceros += static_cast<char>(ceros);
        ceros = 0;
    };
    for (const char b : diferencia) {
        if (b == 0) {
            ++ceros;
            continue;
        }
        poner();
        r.valores += b;
    }
    poner();
    return r;
}

void ComprobarParcheBinario(std::string_view parche, uint64_t tamanoEsperado) { Marcos(parche, tamanoEsperado); }

void AplicarParcheBinario(std::string_view anterior, std::string_view parche, char* resultado,
                          uint64_t tamanoEsperado) {
    const TMarcos m = Marcos(parche, tamanoEsperado);
    // A run of r zeros takes at most r + 1 bytes as the producer writes it,
    // and there is one more run than other bytes: neither stream can hold
    // more than the result's size and one byte.
    TDiferencia diferencia(Entero(m.ceros, tamanoEsperado + 1), Entero(m.valores, tamanoEsperado));
    std::string transformada;
    if (m.transformacion == TTransformacion::kSaltosX86) {
        transformada.assign(anterior);
        TransformarSaltos(transformada.data(), transformada.size());
        anterior = transformada;
    }
    TFlujo control(m.control), nuevos(m.nuevos);
    const auto total = static_cast<size_t>(tamanoEsperado);
    auto* salida = reinterpret_cast<unsigned char*>(resultado);
    size_t hecho = 0, cursor = 0;
    while (hecho < total) {
        char paso[kPasoControl];
        control.Leer(paso, kPasoControl);
        const int64_t destino = int64_t(cursor) + static_cast<int32_t>(U32(paso));
        const uint32_t copia = U32(paso + 4), extra = U32(paso + 8);
        if (destino < 0 || uint64_t(destino) > anterior.size() || uint64_t(copia) + extra == 0 ||
            copia > anterior.size() - uint64_t(destino) || uint64_t(copia) + extra > total - hecho)
            Danado();
        cursor = static_cast<size_t>(destino);
        if (copia > 0) std::memcpy(resultado + hecho, anterior.data() + cursor, copia);
        diferencia.Sumar(salida + hecho, copia);
        hecho += copia;
        cursor += copia;
        nuevos.Leer(resultado + hecho, extra);
        hecho += extra;
    }
    control.Terminar();
    diferencia.Terminar();
    nuevos.Terminar();
    if (m.transformacion == TTransformacion::kSaltosX86) DeshacerSaltos(resultado, total);
}

}  // namespace diferencias
