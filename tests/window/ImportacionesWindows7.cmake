# The program starts on Windows 7 SP1 without its loader update (KB2533623):
# it imports no DLL that system lacks and no function its DLLs lack. A
# function missing there stops the program before any of its code runs, so
# one that only later systems have must be looked up at run time.
#   cmake -DOBJDUMP=<objdump> -DPROGRAMA=<exe> -P ImportacionesWindows7.cmake
#
# The lists come from Microsoft's documentation: the DLLs are ones a
# Windows 7 SP1 system folder holds; the functions are those of these DLLs
# whose "Minimum supported client" is Windows 8 or later (or Windows 7 only
# with KB2533623), the ones a program like this one might reach for.

cmake_minimum_required(VERSION 3.20)

set(dll_de_windows7
    advapi32 bcrypt comctl32 comdlg32 crypt32 dbghelp dwmapi gdi32 gdiplus imm32 iphlpapi kernel32 mpr
    msimg32 msvcrt ncrypt netapi32 ntdll ole32 oleacc oleaut32 propsys psapi rpcrt4 rstrtmgr secur32
    shell32 shfolder shlwapi user32 userenv uxtheme version winhttp wininet winmm wintrust ws2_32)

set(funciones_posteriores
    # kernel32
    AddDllDirectory RemoveDllDirectory SetDefaultDllDirectories GetSystemTimePreciseAsFileTime CreateFile2
    CopyFile2 GetCurrentThreadStackLimits PrefetchVirtualMemory SetThreadInformation GetThreadInformation
    SetProcessInformation GetProcessInformation InitializeSynchronizationBarrier EnterSynchronizationBarrier
    DeleteSynchronizationBarrier WaitOnAddress WakeByAddressSingle WakeByAddressAll GetFirmwareType
    SetThreadDescription GetThreadDescription GetCurrentPackageId GetCurrentPackageFullName
    GetCurrentPackagePath GetPackageFamilyName GetOverlappedResultEx CreateFileMappingFromApp
    MapViewOfFileFromApp VirtualAllocFromApp GetProcessMitigationPolicy SetProcessMitigationPolicy
    DiscardVirtualMemory OfferVirtualMemory ReclaimVirtualMemory SetThreadpoolTimerEx SetThreadpoolWaitEx
    IsWow64Process2 VirtualAlloc2 MapViewOfFile3 CreateFileMapping2 GetTempPath2W GetTempPath2A
    CreatePseudoConsole ResizePseudoConsole ClosePseudoConsole GetSystemCpuSetInformation
    GetProcessDefaultCpuSets SetThreadSelectedCpuSets GetUserDefaultGeoName GetMachineTypeAttributes
    QueryInterruptTime QueryInterruptTimePrecise QueryUnbiasedInterruptTimePrecise CompareObjectHandles
    # user32 (and shcore, which Windows 7 lacks as a whole)
    GetDpiForWindow GetDpiForSystem GetSystemDpiForProcess SetProcessDpiAwarenessContext
    SetThreadDpiAwarenessContext GetThreadDpiAwarenessContext GetWindowDpiAwarenessContext
    AreDpiAwarenessContextsEqual GetAwarenessFromDpiAwarenessContext IsValidDpiAwarenessContext
    GetDpiFromDpiAwarenessContext AdjustWindowRectExForDpi GetSystemMetricsForDpi SystemParametersInfoForDpi
    EnableNonClientDpiScaling LogicalToPhysicalPointForPerMonitorDPI PhysicalToLogicalPointForPerMonitorDPI
    SetDialogDpiChangeBehavior GetDialogDpiChangeBehavior SetDialogControlDpiChangeBehavior
    GetDialogControlDpiChangeBehavior SetThreadDpiHostingBehavior GetThreadDpiHostingBehavior
    GetWindowDpiHostingBehavior InheritWindowMonitor GetPointerInfo GetPointerType EnableMouseInPointer
    InjectTouchInput GetDisplayAutoRotationPreferences SetDisplayAutoRotationPreferences IsImmersiveProcess
    GetCurrentInputMessageSource
    # uxtheme, dwmapi, ole32, advapi32
    OpenThemeDataForDpi DwmRenderGesture DwmShowContact DwmTetherContact CoIncrementMTAUsage
    CoDecrementMTAUsage CoWaitForMultipleObjects EventSetInformation)

execute_process(COMMAND ${OBJDUMP} -p ${PROGRAMA} OUTPUT_VARIABLE tablas RESULT_VARIABLE r)
if(NOT r EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} -p ${PROGRAMA} failed (${r})")
endif()
string(REPLACE "\n" ";" lineas "${tablas}")
set(dll "")
set(importadas 0)
set(fallos "")
foreach(linea IN LISTS lineas)
    if(linea MATCHES "^[ \t]*DLL Name: ([^ \t]+)")
        string(TOLOWER "${CMAKE_MATCH_1}" dll)
        string(REGEX REPLACE "\\.(dll|drv)$" "" base "${dll}")
        if(NOT base IN_LIST dll_de_windows7)
            list(APPEND fallos "${dll}: not a DLL of Windows 7 SP1")
        endif()
    elseif(dll AND linea MATCHES "^[ \t]*[0-9a-f]+[ \t]+[0-9]+[ \t]+([A-Za-z_][A-Za-z0-9_@]*)")
        math(EXPR importadas "${importadas} + 1")
        if(CMAKE_MATCH_1 IN_LIST funciones_posteriores)
            list(APPEND fallos "${dll}!${CMAKE_MATCH_1}: not in Windows 7 SP1 (look it up at run time)")
        endif()
    endif()
endforeach()
# A table that reads as nothing means the listing's form changed, not a clean program.
if(importadas EQUAL 0)
    list(APPEND fallos "no import read from ${PROGRAMA}")
endif()
if(fallos)
    list(JOIN fallos "\n  " texto)
    message(FATAL_ERROR "Imports Windows 7 SP1 lacks:\n  ${texto}")
endif()
message(STATUS "${importadas} imports, all in Windows 7 SP1")
