// The tracers, the log file beside the executable and the system family.
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "com/FileName.h"
#include "com/helpers.h"
#include "com/trace.h"

namespace {

// Set while the start banner is written and the end banner is not.
bool g_banner = false;

void AppendToFile(HANDLE file, const char* text) {
    DWORD written = 0;
    SetFilePointer(file, 0, nullptr, FILE_END);
    WriteFile(file, text, static_cast<DWORD>(std::strlen(text)), &written, nullptr);
}

void AppendBanner(HANDLE file, const char* what) {
    const std::time_t now = std::time(nullptr);
    const char* when = std::asctime(std::localtime(&now));
    const char* dashes = "-------------------------------------";
    AppendToFile(file, com::format("%s%s%.24s%s\r\n", dashes, what, when ? when : "", dashes));
}

com::FileName ExecutableName() {
    char name[MAX_PATH + 1] = {};
    GetModuleFileNameA(nullptr, name, MAX_PATH);
    return com::FileName(name);
}

com::FileName LogFileName(const com::FileName& executable) {
    return com::FileName(executable.GetPath(), executable.GetBase(), "log");
}

const com::FileName g_executable = ExecutableName();
const com::FileName g_logFile = LogFileName(g_executable);

}  // namespace

namespace com {

__FileTracer::__FileTracer(const char* fileName) : hFile(INVALID_HANDLE_VALUE) {
    if (!fileName || !*fileName)
        return;
    hFile = CreateFileA(fileName, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                        FILE_ATTRIBUTE_NORMAL, nullptr);
    if (hFile != INVALID_HANDLE_VALUE && !g_banner) {
        g_banner = true;
        AppendBanner(hFile, "Started at: ");
    }
}

__FileTracer::~__FileTracer() {
    if (hFile == INVALID_HANDLE_VALUE)
        return;
    if (g_banner) {
        g_banner = false;
        AppendBanner(hFile, "Ended   at: ");
    }
    CloseHandle(hFile);
}

const __FileTracer& __FileTracer::operator<<(const char* text) const {
    if (hFile != INVALID_HANDLE_VALUE && text)
        AppendToFile(hFile, text);
    return *this;
}

const __IDETracer& __IDETracer::operator<<(const char* text) const {
    // The caller's text may be a com::format result: copied before formatting.
    std::string line = text ? text : "";
    if (atLineStart)
        line = com::format("%s%s", prefix, line.c_str());
    OutputDebugStringA(line.c_str());
    atLineStart = false;
    return *this;
}

namespace {

void WriteLine(const __LogTracer& tracer, const char* text) {
    tracer.write(text);
    if (tracer.enabled) {
        tracer.write("\r\n");
        tracer.atLineStart = true;
    }
}

}  // namespace

// The tracers below copy the caller's text first: it may be a com::format
// result, which their own formatting would overwrite while reading it.
void __WrnTracer::operator<<(const char* text) const {
    const std::string copy = text ? text : "";
    WriteLine(*this, copy.c_str());
    MessageBoxA(nullptr, com::format("%s\n\n", copy.c_str()), "Warning!",
                MB_ICONWARNING | MB_TASKMODAL | MB_SETFOREGROUND);
}

void __ErrTracer::operator<<(const char* text) const {
    const std::string copy = text ? text : "";
    WriteLine(*this, copy.c_str());
    MessageBoxA(nullptr, com::format("%s\n\n(Application will be terminated immediately)", copy.c_str()),
                "Critical Error!", MB_ICONERROR | MB_TASKMODAL | MB_SETFOREGROUND);
    // No exit handlers, no destructors and no library detach: the log gets no
    // end banner.
    TerminateProcess(GetCurrentProcess(), 3);
    _exit(3);
}

OSVesion GetOSVer() {
    static OSVesion known = OS_UNKNOWN;
    if (known == OS_UNKNOWN)
        known = OSVersionFromVersionWord(GetVersion());
    return known;
}

}  // namespace com

// Built in this order after the names above; destroyed in the reverse order,
// so the error tracer writes the end banner.
std::unique_ptr<com::__LogTracer> g_pLogTracer(new com::__LogTracer(g_logFile, "  ", false));
std::unique_ptr<com::__WrnTracer> g_pWrnTracer(new com::__WrnTracer(g_logFile, "* ", true));
std::unique_ptr<com::__ErrTracer> g_pErrTracer(new com::__ErrTracer(g_logFile, "! ", true));
