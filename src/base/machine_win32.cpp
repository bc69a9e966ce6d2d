/*
 * Reports the Windows version and processor by asking the system at run time, and splits times
 * into calendar fields with the C runtime's functions that fill the caller's own buffer.
 */
#include <windows.h>

#include <string>

#include "base/machine.h"

namespace lomvara {

namespace {

// The version Windows really runs: GetVersionEx answers what the program's manifest allows.
std::string KernelVersion() {
    using RtlGetVersionFunction = LONG(WINAPI*)(OSVERSIONINFOW*);
    // ntdll.dll is loaded in every Windows process, so its handle can be fetched without loading
    // it and must not be freed.
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    if (ntdll == nullptr) return {};
    auto getVersion = reinterpret_cast<RtlGetVersionFunction>(
        reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetVersion")));
    OSVERSIONINFOW version{};
    // The size has to be set before the call, as it tells the function which form of the structure
    // it was given.
    version.dwOSVersionInfoSize = sizeof(version);
    // Zero is the success status; any failure leaves the version empty.
    if (getVersion == nullptr || getVersion(&version) != 0) return {};
    return std::to_string(version.dwMajorVersion) + "." + std::to_string(version.dwMinorVersion) + "." +
           std::to_string(version.dwBuildNumber);
}

std::string Architecture() {
    SYSTEM_INFO info{};
    // A 32-bit program on 64-bit x86 Windows gets AMD64 here, where GetSystemInfo would answer
    // with Intel x86.
    GetNativeSystemInfo(&info);
    switch (info.wProcessorArchitecture) {
    case PROCESSOR_ARCHITECTURE_AMD64: return "x86_64";
    case PROCESSOR_ARCHITECTURE_INTEL: return "i386";
    case PROCESSOR_ARCHITECTURE_ARM64: return "arm64";
    default: return "unknown";
    }
}

}  // namespace

SystemName CurrentSystemName() { return {"Windows", "winnt", KernelVersion(), Architecture()}; }

std::tm LocalCalendarTime(std::time_t at) {
    std::tm calendar{};
    // Microsoft's localtime_s takes the result first and the time second, the reverse of
    // localtime_r.
    localtime_s(&calendar, &at);
    return calendar;
}

std::tm UtcCalendarTime(std::time_t at) {
    std::tm calendar{};
    gmtime_s(&calendar, &at);
    return calendar;
}

}  // namespace lomvara
