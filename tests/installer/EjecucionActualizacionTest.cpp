// An update of an installed copy that goes its way: the backup, the files
// written, the run's log, and the updater that replaces itself.
#include "EjecucionFalsa.h"

namespace {

// Starts from Actualizacion(), whose installed copy holds 10.05 for customer 4711, then checks the
// files written, the backup and the run's closing steps together.
TEST(Actualizacion, CopiaDeSeguridadYFinal) {
    Falso f = Actualizacion();
    // A.DLL comes twice in the archive, and the later entry is the one that stays ("a otra vez").
    // NOTAS.TXT is replaced without going through the backup.
    f.servidor["QTR.KAV"] = {{"Conta\\Programa\\CONTA.EXE", teSiempre, "conta 10.06"},
                             {"Conta\\Programa\\A.DLL", teSiempre, "a nuevo"},
                             {"Conta\\Programa\\Util\\A.DLL", teSiempre, "util a nuevo"},
                             {"Conta\\Programa\\A.DLL", teSiempre, "a otra vez"},
                             {"Conta\\Programa\\NOTAS.TXT", teSiempre, "notas nuevas"}};
    // The only answer is to the closing question about opening the Conta, which is answered no, so
    // the product is not started.
    f.respuestas = {mrNo};
    f.Instalar();
    // Bajo gives paths relative to the program folder. B.DLL is not in the archive and keeps its
    // old data, and no 10.05 entry is left once the backup is removed.
    EXPECT_EQ(f.Bajo(kPrograma), (std::map<std::string, std::string>{{"CONTA.EXE", "conta 10.06"},
                                                                     {"A.DLL", "a otra vez"},
                                                                     {"Util\\A.DLL", "util a nuevo"},
                                                                     {"B.DLL", "b viejo"},
                                                                     {"NOTAS.TXT", "notas nuevas"}}));
    // Only executables and libraries went through the backup, which is gone.
    EXPECT_TRUE(f.Vio("Mover:" + kPrograma + "A.DLL>" + kPrograma + "10.05\\A.DLL"));
    // A file in a subfolder keeps its whole archive path inside the backup, while one directly in
    // the program folder goes flat, as A.DLL did.
    EXPECT_TRUE(f.Vio("Mover:" + kPrograma + "Util\\A.DLL>" + kPrograma + "10.05\\Conta\\Programa\\Util\\A.DLL"));
    EXPECT_TRUE(f.Vio("BorrarDirectorio:" + kPrograma + "10.05"));
    EXPECT_FALSE(f.Vio("Descargar:SOPORTE.KAV"));
    // The same customer code is the codcli value in the vendor notice checked below.
    EXPECT_EQ(f.d.CodigoCliente, 4711u) << "the installation's recorded customer";
    const std::string ini = kPrograma + "CONTA.INI";
    // The ACTUALIZACION/ACTUALIZAR=1 mark in CONTA.INI must be written before the archive is
    // extracted.
    EXPECT_LT(f.Indice("Ini:" + ini + ":ACTUALIZACION/ACTUALIZAR=1"), f.Indice("Extraer:" + kTemporal + "QTR.KAV"));
    // The notice names the run's record CLI.VER, the customer and the new release 10.06.
    EXPECT_TRUE(f.Vio("Avisar:http://v/roldawindows/actualizarolda.php?filename=CLI.VER&codcli=4711&kavoversion=10.06"));
    EXPECT_FALSE(f.terminada) << "no newer updater in the archive: nothing is relaunched";
    EXPECT_LT(f.Indice("Mensaje:Actualización Correcta\n\r\n\r¿Abrimos la Conta?"), f.Indice("Desbloquear"))
        << "the clean-up follows it";
    // During an update no shortcuts are created and no database engine is offered.
    EXPECT_FALSE(f.Vio("CrearAccesos"));
    EXPECT_FALSE(f.Vio("OfrecerMotor"));
}

// A newer updater the archive brought takes over once the update stands and
// the vendor was told: started with the run's record, where the window stood
// when the button was pressed and with the switches of an unattended run,
// and this process ends. One no newer than the updater it replaced is not.
TEST(Actualizacion, RelanzaElActualizadorNuevo) {
    // This is where the archive's teActualizador entry lands and what is started when it takes
    // over.
    const std::string act = kPrograma + "ACTUALIZADOR.EXE";
    struct Caso {
        const char* nombre;
        bool yaEstaba;  // the same updater was installed already
        std::vector<std::string> argumentos;
        std::string iniciado;  // empty: none
    };
    // The expected command line is the updater, then the record, /ACT, the window position, and
    // /VERYSILENT only when the run had it.
    const Caso casos[] = {
        {"nuevo", false, {"CLI.VER"}, act + " CLI.VER /ACT /YPOS10 /XPOS20"},
        {"desatendido", false, {"CLI.VER", "/VERYSILENT"}, act + " CLI.VER /ACT /YPOS10 /XPOS20 /VERYSILENT"},
        {"no más nuevo", true, {"CLI.VER"}, ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        Falso f = Actualizacion();
        f.servidor["QTR.KAV"] = {{"Conta\\Programa\\CONTA.EXE", teSiempre, "conta 10.06"},
                                 {"Conta\\Programa\\ACTUALIZADOR.EXE", teActualizador, "act"}};
        if (c.yaEstaba) {
            f.ficheros[act] = "act";
            f.versiones[act] = TypeVersion{0, 0, 0, 99};
        }
        f.argumentos = c.argumentos;
        f.respuestas = {mrNo};
        f.Instalar();
        // Collects each started command line with its 8-character "Iniciar:" prefix removed.
        std::vector<std::string> iniciados;
        for (const auto& l : f.log)
            if (l.rfind("Iniciar:", 0) == 0) iniciados.push_back(l.substr(8));
        // Either exactly one start with that exact command line, or none.
        EXPECT_EQ(iniciados, c.iniciado.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.iniciado});
        // Ending this process and recording the relaunch both happen exactly when a start did.
        EXPECT_EQ(f.terminada, !c.iniciado.empty());
        EXPECT_EQ(f.d.Relanzado, !c.iniciado.empty());
        // The vendor notice must come before the start, so the new process never runs ahead of the
        // report.
        if (!c.iniciado.empty())
            EXPECT_LT(f.Indice("Avisar:http://v/roldawindows/actualizarolda.php?filename=CLI.VER&codcli=4711&kavoversion=10.06"),
                      f.Indice("Iniciar:" + c.iniciado));
    }
}

// An entry with an alternative name writes its data under both names, and the
// update backs up both replaced files: a failure later in the archive puts
// both back.
TEST(Actualizacion, NombreAlternativoConCopiaDeAmbos) {
    // Each pass runs the same double entry, once with a damaged entry after it and once without.
    for (bool falla : {false, true}) {
        SCOPED_TRACE(falla ? "falla después" : "correcta");
        Falso f = Actualizacion();
        Entrada doble{"Conta\\Programa\\A.DLL", teSiempre, "a nuevo"};
        // The same data is also written to this second path.
        doble.alternativo = "Conta\\Programa\\Util\\A.DLL";
        std::vector<Entrada> entradas{{"Conta\\Programa\\CONTA.EXE", teSiempre, "conta 10.06"}, doble};
        // The trailing true makes this entry fail on extraction. It comes after the double entry,
        // so both of its files are already replaced when the run fails.
        if (falla) entradas.push_back({"Conta\\Programa\\ROTO.DLL", teSiempre, "roto", 100, true});
        f.servidor["QTR.KAV"] = entradas;
        f.respuestas = {mrNo};
        // A failed run ends in EAbort, which is swallowed so the checks below still run.
        try {
            f.Instalar();
        } catch (const EAbort&) {
        }
        EXPECT_TRUE(f.Vio("Mover:" + kPrograma + "A.DLL>" + kPrograma + "10.05\\A.DLL"));
        EXPECT_TRUE(f.Vio("Mover:" + kPrograma + "Util\\A.DLL>" + kPrograma + "10.05\\Conta\\Programa\\Util\\A.DLL"));
        // After the failure both names hold their pre-update data again, restored from the backup.
        // After success both hold the entry's data.
        EXPECT_EQ(f.ficheros[kPrograma + "A.DLL"], falla ? "a viejo" : "a nuevo");
        EXPECT_EQ(f.ficheros[kPrograma + "Util\\A.DLL"], falla ? "util a viejo" : "a nuevo");
        EXPECT_FALSE(f.ficheros.count(kPrograma + "ROTO.DLL"));
    }
}

// The report, the relaunch and the settings keys do not depend on each other.
TEST(Actualizacion, InformeFallidoNoImpideLoDemas) {
    Falso f = Actualizacion();
    f.informeFalla = true;
    // The main archive is empty. The run uses the beta archive, which only brings a newer updater.
    f.servidor["QTR.KAV"] = {};
    f.d.ArchivoPrincipal = "QTRBETA.KAV";
    f.servidor["QTRBETA.KAV"] = {{"Conta\\Programa\\ACTUALIZADOR.EXE", teActualizador, "act"}};
    f.Instalar();
    EXPECT_TRUE(f.terminada) << "the newer updater is started all the same";
    // The last-beta stamp is still written although the report failed.
    EXPECT_TRUE(f.Vio("Ini:" + kPrograma + "CONTA.INI:ACTUALIZACION/ULTIMA_BETA=20/11/2026 10:00:00"));
    EXPECT_TRUE(f.Vio("Ini:" + kPrograma + "CONTA.INI:ACTUALIZACION/COMPROBAR=0"));
}

// An update changes only the installation's own folders, and never through
// a junction: the entry that would leave them stops the run, and what was
// done before it goes back.
TEST(Actualizacion, NoEscribeFueraDeLaInstalacion) {
    struct Caso {
        const char* nombre;
        Entrada entrada;
        std::function<void(Falso&)> preparar;
        std::string error;
    };
    const Caso casos[] = {
        {"por un enlace", {"Conta\\Programa\\Util\\A.DLL", teSiempre, "util a nuevo"},
         [](Falso& f) { f.enlaces.insert(kPrograma + "Util"); },
         kPrograma + "Util es un enlace a otro lugar. Actualización Cancelada"},
        {"copia de seguridad que es un enlace", {"Conta\\Programa\\B.DLL", teSiempre, "b nuevo"},
         [](Falso& f) {
             // The backup folder itself is a junction holding a foreign file. That file must
             // survive, and the run must stop before moving anything into it.
             f.enlaces.insert(kPrograma + "10.05");
             f.ficheros[kPrograma + "10.05\\OTRO.TXT"] = "de otro sitio";
         },
         kPrograma + "10.05 es un enlace a otro lugar. Actualización Cancelada"},
        {"datos fuera", {"X.DAT", teDatos, "x"}, [](Falso& f) { f.producto.permitidas = std::vector<std::string>{kPrograma}; },
         "El fichero C:\\Kavo\\Conta\\Datos\\X.DAT está fuera de las carpetas de la instalación. Actualización "
         "Cancelada"},
    };
    for (const Caso& c : casos) {
        Falso f = Actualizacion();
        c.preparar(f);
        // Takes a snapshot of the whole installation, so any change left behind by the stopped run
        // shows up.
        const auto antes = f.Bajo("C:\\Kavo\\");
        // A.DLL comes first, so something has already been replaced when the offending entry stops
        // the run, and it must be undone.
        f.servidor["QTR.KAV"] = {{"Conta\\Programa\\A.DLL", teSiempre, "a nuevo"}, c.entrada};
        std::string error;
        try {
            f.Instalar();
        } catch (const std::exception& e) {
            error = e.what();
        }
        // The exception text must match exactly, including the path named.
        EXPECT_EQ(error, c.error) << c.nombre;
        EXPECT_EQ(f.Bajo("C:\\Kavo\\"), antes) << c.nombre;
    }
}

// The log tells the story of each run, in order, for support staff.
TEST(Actualizacion, ElRegistroCuentaLaEjecucion) {
    const std::string ruta = ::testing::TempDir() + "ejecucion_registro.log";
    struct Caso {
        const char* nombre;
        bool danada;
        std::vector<std::string> historia;  // texts the lines carry, in this order
    };
    const Caso casos[] = {
        {"correcta",
         false,
         {"Inicio de la Actualización en " + kPrograma, "QTR.KAV: 15 bytes en 0,000 s",
          "Copia de seguridad de " + kPrograma + "A.DLL en " + kPrograma + "10.05\\A.DLL",
          "Reemplazando " + kPrograma + "A.DLL", "Fin: Actualización Correcta"}},
        {"fallida",
         true,
         {"Inicio de la Actualización", "Reemplazando " + kPrograma + "A.DLL", "Mensaje: CRC incorrecto",
          "Instalación restaurada desde " + kPrograma + "10.05", "Fin: Actualización interrumpida"}},
    };
    for (const Caso& c : casos) {
        // Each case reads only its own run's lines because the old log is removed first.
        std::remove(ruta.c_str());
        Registro().FijarRuta(ruta);
        Falso f = Actualizacion();
        f.servidor["QTR.KAV"] = {{"Conta\\Programa\\A.DLL", teSiempre, "a nuevo"},
                                 {"Conta\\Programa\\X.TXT", teSiempre, "x", 100, c.danada}};
        f.respuestas = {mrNo};
        try {
            f.Instalar();
        } catch (const EAbort&) {
        }
        // Logging is switched off before the file is read back.
        Registro().FijarRuta("");
        std::ifstream in(ruta, std::ios::binary);
        const std::string registro((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Each text is searched from where the previous one was found, so the texts must appear in
        // the listed order.
        size_t desde = 0;
        for (const std::string& texto : c.historia) {
            const size_t p = registro.find(texto, desde);
            EXPECT_NE(p, std::string::npos) << c.nombre << ": " << texto << "\n" << registro;
            if (p != std::string::npos) desde = p;
        }
    }
}

// Files of the program folder go flat into the backup also when the archive
// spells that folder with doubled separators.
TEST(Actualizacion, CopiaPlanaConSeparadoresDobles) {
    Falso f = Actualizacion();
    // The C++ escapes leave real doubled backslashes in the archive name, so it reads
    // Conta\\Programa\\A.DLL.
    f.servidor["QTR.KAV"] = {{"Conta\\\\Programa\\\\A.DLL", teSiempre, "a nuevo"}};
    f.respuestas = {mrNo};
    f.Instalar();
    // Despite the doubled separators, A.DLL is still seen as directly in the program folder and
    // goes flat into the backup.
    EXPECT_TRUE(f.Vio("Mover:" + kPrograma + "A.DLL>" + kPrograma + "10.05\\A.DLL"));
}

// An archive that replaces the running updater's own file, as its newer copy
// or as a program package: the backup never holds the running program, so it
// goes at the end; the old file is back when the update fails; what runs is
// left aside for the next start.
TEST(Actualizacion, ReemplazaElActualizadorQueCorre) {
    struct Caso {
        const char* nombre;
        Entrada entrada;
        bool falla;
    };
    const Caso casos[] = {
        {"copia del actualizador", {"Conta\\Programa\\Actualizador.exe", teActualizador, "act nuevo"}, false},
        {"como paquete", {"Conta\\Programa\\Actualizador.exe", tePaquete, "act nuevo"}, false},
        {"y la actualización falla", {"Conta\\Programa\\Actualizador.exe", teActualizador, "act nuevo"}, true},
    };
    for (const Caso& c : casos) {
        Falso f = Actualizacion();
        // The updater's own file is both running and in the program folder. A set-aside copy from
        // an earlier update is already there and must be replaced.
        const std::string propio = kPrograma + "Actualizador.exe";
        f.d.ProgramaPropio = propio;
        f.ficheros[propio] = "act viejo";
        f.enEjecucion.insert(propio);
        f.ficheros[ProgramaApartado(propio)] = "de una actualización anterior";
        f.servidor["QTR.KAV"] = {c.entrada, {"Conta\\Programa\\B.DLL", teSiempre, "b nuevo", 100, c.falla}};
        f.respuestas = {mrNo};
        try {
            f.Instalar();
        } catch (const EAbort&) {
        }
        // Only the failing case ends with an error result. The backup folder is gone in every
        // case.
        EXPECT_EQ(f.d.Resultado, c.falla ? rsError : rsNinguno) << c.nombre;
        EXPECT_FALSE(f.DirectorioExiste(kPrograma + "10.05")) << c.nombre;
        // The running program now lives only at the set-aside path, which holds the old updater in
        // place of the earlier leftover.
        EXPECT_EQ(f.enEjecucion, std::set<std::string>{ProgramaApartado(propio)}) << c.nombre;
        EXPECT_EQ(f.ficheros[ProgramaApartado(propio)], "act viejo") << c.nombre;
        // After a failure the program path has the old updater back, and B.DLL has its old data
        // back too.
        EXPECT_EQ(f.ficheros[propio], c.falla ? "act viejo" : "act nuevo") << c.nombre;
        EXPECT_EQ(f.ficheros[kPrograma + "B.DLL"], c.falla ? "b viejo" : "b nuevo") << c.nombre;
    }
}

// Each case checks the installed program before any change, and whether the archive is extracted
// at all.
TEST(Actualizacion, ComprobacionesDelProgramaInstalado) {
    struct Caso {
        const char* nombre;
        std::function<void(Falso&)> preparar;
        const char* mensaje;  // the error shown or raised
        bool extrae;
    };
    const Caso casos[] = {
        {"solo lectura", [](Falso& f) { f.soloLectura.insert(kPrograma + "CONTA.EXE"); },
         "El Fichero C:\\Kavo\\Conta\\Programa\\CONTA.EXE\r\n\r\nes de Sólo Lectura. Actualización Cancelada", false},
        {"en uso", [](Falso& f) { f.enUso.insert(kPrograma + "CONTA.EXE"); },
         "El Fichero C:\\Kavo\\Conta\\Programa\\CONTA.EXE\r\n\r\nestá en Uso. Actualización Cancelada", false},
        {"más nueva, no sigue",
         [](Falso& f) {
             // With the layout where 10.05 is {0,0,5,10}, this installed copy is 10.09, newer than
             // the release on offer.
             f.versiones[kPrograma + "CONTA.EXE"] = TypeVersion{0, 0, 9, 10};
             f.respuestas = {mrCancel};
         },
         "Mensaje:La Versión Instalada es Mayor que la Actual. ¿Deseas Continuar?", false},
        {"más nueva, sigue",
         [](Falso& f) {
             f.versiones[kPrograma + "CONTA.EXE"] = TypeVersion{0, 0, 9, 10};
             // The first answer accepts continuing past the version warning, and the second
             // declines the closing question.
             f.respuestas = {mrOk, mrNo};
         },
         "Mensaje:La Versión Instalada es Mayor que la Actual. ¿Deseas Continuar?", true},
        {"local, más nueva que la web",
         [](Falso& f) {
             // Local mode takes QTR.KAV from the executable's folder. The installed 10.07 is newer
             // than the web version, so the run stops without asking.
             f.d.ModoLocal = true;
             f.d.DirEjecutable = kPrograma;
             f.ficheros[kPrograma + "QTR.KAV"] = "x";
             f.versiones[kPrograma + "CONTA.EXE"] = TypeVersion{0, 0, 7, 10};
         },
         "Mensaje:La Versión Instalada es Mayor que la Version de la WEB, asegurate que te has descargado los dos "
         "ficheros para la instalacion local.",
         false},
        {"sin programa", [](Falso& f) { f.ficheros.erase(kPrograma + "CONTA.EXE"); },
         "Mensaje:No se encuentra el Fichero:\n\rC:\\Kavo\\Conta\\Programa\\CONTA.EXE", false},
    };
    for (const Caso& c : casos) {
        Falso f = Actualizacion();
        f.servidor["QTR.KAV"] = {};
        c.preparar(f);
        // Collects the raised error's text. The expected message may instead appear as a shown
        // message in the log.
        const std::string error = f.InstalarConError();
        EXPECT_TRUE(error == c.mensaje || f.Vio(c.mensaje)) << c.nombre << ": " << error;
        EXPECT_EQ(f.Vio("Extraer:" + f.run.DirDescargas() + "QTR.KAV"), c.extrae) << c.nombre;
        // Lock and unlock come in pairs, so an early stop still unlocks.
        EXPECT_EQ(f.Vio("Bloquear"), f.Vio("Desbloquear")) << c.nombre;
    }
}

// Two teActualizador entries arrive, but only the one in the program folder is recorded as the new
// updater, together with the version it replaced.
TEST(Extraccion, ActualizadorNuevoSeRecuerdaUnaVez) {
    Falso f = Actualizacion();
    f.ficheros[kPrograma + "Actualizador.exe"] = "viejo";
    f.versiones[kPrograma + "Actualizador.exe"] = TypeVersion{0, 0, 0, 1};
    f.servidor["QTR.KAV"] = {{"Conta\\Programa\\Actualizador.exe", teActualizador, "nuevo"},
                             {"Conta\\Otra\\Actualizador.exe", teActualizador, "otro"}};
    f.respuestas = {mrNo};
    f.Instalar();
    EXPECT_EQ(f.d.NuevoActualizador, kPrograma + "Actualizador.exe");
    EXPECT_EQ(f.d.VersionPrevia, (TypeVersion{0, 0, 0, 1}));
    EXPECT_EQ(f.ficheros[kPrograma + "Actualizador.exe"], "nuevo");
}

}  // namespace
