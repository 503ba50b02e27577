/*
 * Routes the user seam to the message dialogs: Mensaje returns the dialog's answer, while
 * MensajePlano shows only the text.
 */
#include "UsuarioWin32.h"

#include "Mensajes.h"

int TUsuarioWin32::Mensaje(const std::string& texto, TipoMensaje tipo, BotonesMensaje botones) {
    return ::Mensaje(texto, tipo, botones);
}

void TUsuarioWin32::MensajePlano(const std::string& texto) { MostrarMensaje(texto); }
