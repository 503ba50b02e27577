/*
 * Signs a Windows program by running osslsigncode into a side file. The side file is renamed over
 * the original only when the tool exits with status 0 and the file exists.
 */
#include "Authenticode.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "Exception.h"

extern char** environ;

namespace kavpub {

void FirmarAuthenticode(const std::string& programa, const TCertificado& c) {
    const std::string firmado = programa + ".authenticode";
    std::vector<std::string> args = {"osslsigncode", "sign", "-h", "sha256", "-certs", c.certificado, "-key", c.clave,
                                     "-n", c.nombre, "-in", programa, "-out", firmado};
    if (!c.sello.empty()) args.insert(args.end(), {"-ts", c.sello});
    std::vector<char*> argv;
    // argv points into the strings held by args, which must stay alive until the spawn call.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // Removing a stale output first means the existence check afterwards reflects only this run.
    std::filesystem::remove(firmado);
    // Its own account goes to standard error; its success line is noise here.
    posix_spawn_file_actions_t acciones;
    posix_spawn_file_actions_init(&acciones);
    posix_spawn_file_actions_addopen(&acciones, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int error = posix_spawnp(&pid, "osslsigncode", &acciones, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&acciones);
    if (error != 0) throw Exception("No se puede ejecutar osslsigncode (scripts/setup.sh lo instala)");
    int estado = 0;
    // waitpid is retried when a signal interrupts it, so the child's exit status is collected
    // before it is judged.
    while (waitpid(pid, &estado, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(estado) || WEXITSTATUS(estado) != 0 || !std::filesystem::exists(firmado)) {
        std::filesystem::remove(firmado);
        throw Exception("osslsigncode no pudo firmar " + programa);
    }
    std::filesystem::rename(firmado, programa);
}

}  // namespace kavpub
