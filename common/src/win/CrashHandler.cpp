// The crash filter, its report and the library's own unhandled-exception
// filter. The report walks the stack of the build's own architecture: x64
// frames and registers in the 64-bit build, i386 in the 32-bit build.
#include <windows.h>

#include <dbghelp.h>
#include <float.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "ReportText.h"
#include "com/HTTPRequest.h"
#include "com/crash.h"

namespace com {
LONG WINAPI CrashHandlerEntry(EXCEPTION_POINTERS* info);
}

namespace {

using namespace com::report;

// The crash state; only the faulting thread touches it.
LPTOP_LEVEL_EXCEPTION_FILTER g_filter = nullptr;    // what the entry filter calls
LPTOP_LEVEL_EXCEPTION_FILTER g_previous = nullptr;  // replaced by the entry filter
bool g_installed = false;                           // the entry filter is the process's filter
bool g_reportUnderWay = false;
bool g_symbolsReady = false;
// Static buffers, so that the report takes less of the faulting thread's stack. g_line is
// overwritten by each new line, so its text must be copied before the next one is built.
char g_searchPath[2048];
char g_executable[MAX_PATH + 1];
char g_line[1024];
char g_registers[1024];

// What the symbol engine says of one address; kept out of the (possibly
// exhausted) stack.
struct Described {
    // Its texts point into the members below or into the symbol engine's memory, so they hold only
    // until the next Describe.
    CodeLocation where;
    char module[MAX_PATH];
    // The engine writes the name on past the end of the structure, hence the 488 extra bytes, the
    // number Describe passes as MaxNameLength.
    alignas(IMAGEHLP_SYMBOL64) char symbol[sizeof(IMAGEHLP_SYMBOL64) + 488];
    IMAGEHLP_LINE64 line;
    DWORD lastError;
} g_described;

const char kProfileKey[] = "Software\\Tarvo Labs\\Tarvo Video Network Client";

#if defined(__x86_64__)
constexpr DWORD kMachine = IMAGE_FILE_MACHINE_AMD64;
constexpr int kAddressDigits = 16;
DWORD64 ProgramCounter(const CONTEXT& c) { return c.Rip; }
DWORD64 StackPointer(const CONTEXT& c) { return c.Rsp; }
DWORD64 FramePointer(const CONTEXT& c) { return c.Rbp; }
// x64 code keeps no frame-pointer chain: frames come from the unwind tables,
// and a walk whose stack address is 0 has ended.
bool FrameValid(const STACKFRAME64& f) { return f.AddrStack.Offset != 0; }

void FormatRegisters(const CONTEXT& c) {
    std::snprintf(g_registers, sizeof g_registers,
                  "RAX=%016llX  RBX=%016llX  RCX=%016llX  RDX=%016llX\n"
                  "RSI=%016llX  RDI=%016llX  RBP=%016llX  RSP=%016llX\n"
                  "R8 =%016llX  R9 =%016llX  R10=%016llX  R11=%016llX\n"
                  "R12=%016llX  R13=%016llX  R14=%016llX  R15=%016llX\n"
                  "RIP=%016llX  FLG=%08lX\n"
                  "CS=%04X   DS=%04X  SS=%04X  ES=%04X   FS=%04X  GS=%04X",
                  c.Rax, c.Rbx, c.Rcx, c.Rdx, c.Rsi, c.Rdi, c.Rbp, c.Rsp, c.R8, c.R9, c.R10, c.R11, c.R12, c.R13,
                  c.R14, c.R15, c.Rip, static_cast<unsigned long>(c.EFlags), c.SegCs, c.SegDs, c.SegSs, c.SegEs,
                  c.SegFs, c.SegGs);
}
#elif defined(__i386__)
constexpr DWORD kMachine = IMAGE_FILE_MACHINE_I386;
constexpr int kAddressDigits = 8;
DWORD64 ProgramCounter(const CONTEXT& c) { return c.Eip; }
DWORD64 StackPointer(const CONTEXT& c) { return c.Esp; }
DWORD64 FramePointer(const CONTEXT& c) { return c.Ebp; }
// i386 frames are linked through saved frame pointers, and a frame address of 0 ends the chain.
bool FrameValid(const STACKFRAME64& f) { return f.AddrFrame.Offset != 0; }

void FormatRegisters(const CONTEXT& c) {
    std::snprintf(g_registers, sizeof g_registers,
                  "EAX=%08lX  EBX=%08lX  ECX=%08lX  EDX=%08lX  ESI=%08lX\n"
                  "EDI=%08lX  EBP=%08lX  ESP=%08lX  EIP=%08lX  FLG=%08lX\n"
                  "CS=%04lX   DS=%04lX  SS=%04lX  ES=%04lX   FS=%04lX  GS=%04lX",
                  c.Eax, c.Ebx, c.Ecx, c.Edx, c.Esi, c.Edi, c.Ebp, c.Esp, c.Eip, c.EFlags, c.SegCs, c.SegDs,
                  c.SegSs, c.SegEs, c.SegFs, c.SegGs);
}
#else
#error "the crash report knows the x86-64 and i386 processors"
#endif

HANDLE Process() { return GetCurrentProcess(); }

// Must run before a symbol lookup or a stack walk. It starts the engine once; CrashHandlerEntry
// clears the flag after SymCleanup, so that a later call starts it again.
void MakeSymbolsReady() {
    if (g_symbolsReady)
        return;
    g_symbolsReady = true;
    // Deferred loading reads a module's symbols only when they are first needed. Line loading is
    // what gives Describe its file and line.
    SymSetOptions(SymGetOptions() | SYMOPT_DEFERRED_LOADS | SYMOPT_LOAD_LINES);
    GetModuleFileNameA(nullptr, g_executable, MAX_PATH);
    // "<Path>;<executable>": the executable's name stays whole, Path is cut.
    std::string path(GetEnvironmentVariableA("Path", nullptr, 0), '\0');
    // The first call returns the size with the terminator, the second the length without it, so
    // this resize drops the spare zero. An unset Path gives 0 both times and leaves the text
    // empty.
    path.resize(GetEnvironmentVariableA("Path", path.data(), static_cast<DWORD>(path.size())));
    // The 2 leaves room for the ';' and the terminator.
    const size_t room = sizeof g_searchPath - 2 - std::strlen(g_executable);
    if (path.size() > room)
        path.resize(room);
    std::snprintf(g_searchPath, sizeof g_searchPath, "%s;%s", path.c_str(), g_executable);
    SymInitialize(Process(), g_searchPath, TRUE);
}

bool NtFamily() { return (GetVersion() & 0x80000000UL) == 0; }

// Gives a module's file name without its folder, cut to size. PSAPI is looked up once, at run
// time; if it or its call fails, the name is taken from the full path after the last backslash.
void ModuleBaseName(HMODULE module, char* out, DWORD size) {
    using GetBaseName = DWORD(WINAPI*)(HANDLE, HMODULE, LPSTR, DWORD);
    static GetBaseName getBaseName = [] {
        HMODULE psapi = LoadLibraryA("PSAPI.DLL");
        return psapi ? reinterpret_cast<GetBaseName>(reinterpret_cast<void*>(GetProcAddress(psapi, "GetModuleBaseNameA")))
                     : nullptr;
    }();
    out[0] = '\0';
    if (NtFamily() && getBaseName && getBaseName(Process(), module, out, size))
        return;
    char full[MAX_PATH] = {};
    GetModuleFileNameA(module, full, MAX_PATH);
    const char* slash = std::strrchr(full, '\\');
    lstrcpynA(out, slash ? slash + 1 : full, static_cast<int>(size));
}

// Fills g_described for one address; MakeSymbolsReady must have run. The module may be known when
// the symbol is not: where.symbol then stays null and lastError keeps the reason, which the fault
// line prints in its place.
void Describe(DWORD64 address) {
    Described& d = g_described;
    d.where = CodeLocation();
    d.lastError = 0;
    if (DWORD64 base = SymGetModuleBase64(Process(), address)) {
        ModuleBaseName(reinterpret_cast<HMODULE>(base), d.module, sizeof d.module);
        d.where.module = d.module;
    }
    auto* symbol = reinterpret_cast<IMAGEHLP_SYMBOL64*>(d.symbol);
    std::memset(d.symbol, 0, sizeof d.symbol);
    symbol->SizeOfStruct = sizeof(IMAGEHLP_SYMBOL64);
    symbol->MaxNameLength = 488;
    DWORD64 symbolOffset = 0;
    if (!SymGetSymFromAddr64(Process(), address, &symbolOffset, symbol)) {
        d.lastError = GetLastError();
        return;
    }
    d.where.symbol = symbol->Name;
    d.where.symbolOffset = symbolOffset;
    d.line = IMAGEHLP_LINE64();
    d.line.SizeOfStruct = sizeof d.line;
    DWORD lineOffset = 0;
    if (SymGetLineFromAddr64(Process(), address, &lineOffset, &d.line)) {
        d.where.file = d.line.FileName;
        d.where.line = d.line.LineNumber;
        d.where.lineOffset = lineOffset;
    }
}

// The exception's name, or the system's text for its code.
const char* ExceptionText(DWORD code) {
    if (const char* name = ExceptionName(code))
        return name;
    static char text[512];
    text[0] = '\0';
    // Status codes have their message texts in NTDLL. Inserts are ignored because there are no
    // arguments to fill them with.
    FormatMessageA(FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_IGNORE_INSERTS, GetModuleHandleA("NTDLL.DLL"), code, 0,
                   text, sizeof text, nullptr);
    size_t n = std::strlen(text);
    // System messages end in a line break, which would split the fault line in two.
    while (n && (text[n - 1] == '\r' || text[n - 1] == '\n' || text[n - 1] == ' '))
        text[--n] = '\0';
    if (n == 0)
        std::snprintf(text, sizeof text, "exception 0x%08lX", static_cast<unsigned long>(code));
    return text;
}

// Memory access for StackWalk64. ReadProcessMemory reports a bad address as a failure, where a
// direct read on a damaged stack would raise a second fault. The count passes through a SIZE_T
// because that is wider than a DWORD in the 64-bit build.
BOOL CALLBACK ReadMemory(HANDLE process, DWORD64 address, PVOID buffer, DWORD size, LPDWORD read) {
    SIZE_T done = 0;
    const BOOL ok = ReadProcessMemory(process, reinterpret_cast<LPCVOID>(static_cast<ULONG_PTR>(address)), buffer,
                                      size, &done);
    *read = static_cast<DWORD>(done);
    return ok;
}

// One line per frame until the walk ends, or until the lines fill one
// report's worth (the report keeps no more).
std::vector<std::string> WalkStack(const CONTEXT& context) {
    std::vector<std::string> frames;
    std::size_t bytes = 0;
    // StackWalk64 changes the context as it unwinds, so it gets a copy and the caller's registers
    // stay those of the fault.
    CONTEXT walk = context;
    STACKFRAME64 frame = {};
    frame.AddrPC.Offset = ProgramCounter(context);
    frame.AddrPC.Mode = AddrModeFlat;
    frame.AddrStack.Offset = StackPointer(context);
    frame.AddrStack.Mode = AddrModeFlat;
    frame.AddrFrame.Offset = FramePointer(context);
    frame.AddrFrame.Mode = AddrModeFlat;
    DWORD64 lastStack = 0;
    while (StackWalk64(kMachine, Process(), GetCurrentThread(), &frame, &walk, ReadMemory, SymFunctionTableAccess64,
                       SymGetModuleBase64, nullptr)) {
        // A program counter outside the known modules cannot be a real caller, so the walk stops
        // there.
        if (!FrameValid(frame) || !SymGetModuleBase64(Process(), frame.AddrPC.Offset))
            break;
        // Callers lie higher on the stack; a walk that does not climb loops.
        if (!frames.empty() && frame.AddrStack.Offset <= lastStack)
            break;
        lastStack = frame.AddrStack.Offset;
        Describe(frame.AddrPC.Offset);
        LineBuilder line(g_line, sizeof g_line);
        FrameLine(line, context.SegCs, frame.AddrPC.Offset, frame.Params, kAddressDigits, g_described.where);
        frames.emplace_back(line.Text());
        bytes += line.Length() + 2;
        if (bytes > kMaxReportBytes)
            break;
    }
    return frames;
}

// Either half of info may be missing: without a record there is no fault line, without a context
// no stack and no registers.
std::string ReportBodyOf(const EXCEPTION_POINTERS* info) {
    const EXCEPTION_RECORD* record = info ? info->ExceptionRecord : nullptr;
    const CONTEXT* context = info ? info->ContextRecord : nullptr;
    const char* faultLine = nullptr;
    if (record) {
        char process[MAX_PATH];
        ModuleBaseName(GetModuleHandleA(nullptr), process, sizeof process);
        const auto address = static_cast<DWORD64>(reinterpret_cast<ULONG_PTR>(record->ExceptionAddress));
        Describe(address);
        LineBuilder line(g_line, sizeof g_line);
        FaultLine(line, process, ExceptionText(record->ExceptionCode), context ? context->SegCs : 0, address,
                  kAddressDigits, g_described.where, g_described.lastError);
        faultLine = g_line;
    }
    // Copied here because WalkStack builds its frame lines in the same g_line and would overwrite
    // the fault line.
    std::string fault = faultLine ? faultLine : "";
    std::vector<std::string> frames;
    const char* registers = nullptr;
    if (context) {
        frames = WalkStack(*context);
        FormatRegisters(*context);
        registers = g_registers;
    }
    return ReportBody(fault.c_str(), frames, registers);
}

// Reads g_executable, which must be filled before. An executable without version data gives an
// empty text.
std::string ExecutableVersion() {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(g_executable, &ignored);
    if (size == 0)
        return {};
    std::vector<char> data(size);
    VS_FIXEDFILEINFO* info = nullptr;
    UINT length = 0;
    if (!GetFileVersionInfoA(g_executable, 0, size, data.data()) ||
        !VerQueryValueA(data.data(), "\\", reinterpret_cast<void**>(&info), &length) || !info)
        return {};
    // info points into data, so the numbers are read while data is still alive.
    return VersionText(info->dwFileVersionMS, info->dwFileVersionLS);
}

// Appends the report to the report file beside the executable (with the log
// and the users' folders; the current folder may be any folder at all); a
// file grown past kMaxReportFileBytes is started afresh.
void AppendReport(const std::string& report) {
    std::string path = g_executable;
    path = path.substr(0, path.find_last_of('\\') + 1) + kFileName;
    // OPEN_ALWAYS creates the file at the first report, and a share mode of 0 keeps others from
    // opening it during the write. If it cannot be opened, nothing is written and the caller goes
    // on to the question.
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    LARGE_INTEGER size = {};
    if (GetFileSizeEx(file, &size) && static_cast<ULONGLONG>(size.QuadPart) > kMaxReportFileBytes)
        SetEndOfFile(file);  // the position is still 0
    else
        SetFilePointer(file, 0, nullptr, FILE_END);
    DWORD written = 0;
    WriteFile(file, report.data(), static_cast<DWORD>(report.size()), &written, nullptr);
    CloseHandle(file);
}

std::string ProfileText(const char* section, const char* value) {
    const std::string key = std::string(kProfileKey) + "\\" + section;
    HKEY handle;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, KEY_QUERY_VALUE, &handle) != ERROR_SUCCESS)
        return {};
    char text[1024] = {};
    DWORD type = 0;
    // One byte is held back because the registry may store a string without its terminator; the
    // zeroed last byte then ends the text. A value too long for the buffer fails the query and
    // counts as missing.
    DWORD size = sizeof text - 1;
    const LONG result = RegQueryValueExA(handle, value, nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
    RegCloseKey(handle);
    if (result != ERROR_SUCCESS || type != REG_SZ)
        return {};
    return text;
}

// The error-report service's address: its own setting, else the server
// network's host over http.
std::string ServiceAddress() {
    std::string address = ProfileText("ErrorReport", "Address");
    if (address.empty()) {
        const std::string server = ProfileText("Connect3", "Server");
        if (!server.empty())
            address = "http://" + server;
    }
    return address;
}

// How long a crashed process waits for the service's answer.
constexpr DWORD kPostTimeoutMs = 5000;

struct PostJob {
    std::string url;
    std::string xml;
};

// Owns the job and deletes it, since the thread that started it may have stopped waiting by then.
DWORD WINAPI PostThread(void* param) {
    PostJob* job = static_cast<PostJob*>(param);
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    {
        CStringA address(job->url.c_str());
        CStringW body(job->xml.c_str());
        com::CHTTPRequst request;
        request.post(address, body);
    }
    // CoUninitialize must match each successful CoInitializeEx, S_FALSE included, and no failed
    // one. The block above has already destroyed the request and its strings.
    if (SUCCEEDED(com))
        CoUninitialize();
    delete job;
    return 0;
}

// The synchronous POST runs on a thread of its own, so that a service that
// does not answer holds the crashed process no longer than the time-out; a
// post still under way then ends with the process.
void PostReport(const std::string& version, const std::string& report) {
    const std::string url = ServiceUrl(ServiceAddress());
    if (url.empty())
        return;
    // On the heap, because the thread can outlive this call after the time-out. Once the thread
    // exists the job belongs to it; only when creation fails is it deleted here.
    PostJob* job = new (std::nothrow) PostJob{url, ReportXml(version, report)};
    if (!job)
        return;
    HANDLE poster = CreateThread(nullptr, 0, PostThread, job, 0, nullptr);
    if (!poster) {
        delete job;
        return;
    }
    WaitForSingleObject(poster, kPostTimeoutMs);
    CloseHandle(poster);
}

// Writes the report and asks whether to send it.
void ReportAndAsk(EXCEPTION_POINTERS* info) {
    // A filter installed directly, not through the entry filter, finds the
    // symbol engine not yet ready.
    MakeSymbolsReady();
    GetModuleFileNameA(nullptr, g_executable, MAX_PATH);
    // Made first, since ReportHeader is joined in front of it and ReportBody has already left room
    // for that header.
    const std::string body = ReportBodyOf(info);
    SYSTEMTIME now;
    GetLocalTime(&now);
    const std::string version = ExecutableVersion();
    const std::string report = ReportHeader(version, now.wHour, now.wMinute, now.wDay, now.wMonth, now.wYear) + body;
    // Written before the question, so the report is on disk whatever the answer.
    AppendReport(report);

    if (!IsDebuggerPresent() && MessageBoxA(nullptr, kQuestion, kQuestionCaption, MB_ICONERROR | MB_YESNO) == IDYES)
        PostReport(version, report);
}

// Runs the report on a fresh stack. std::exit ends the whole process from here, so the wait in
// DefaultCrashHandlerFilter is not expected to finish.
DWORD WINAPI ReportThread(void* info) {
    ReportAndAsk(static_cast<EXCEPTION_POINTERS*>(info));
    std::exit(-1);
}

constexpr SIZE_T kReporterStack = 1 << 20;

// Destroyed with this module's statics. Without it Windows could go on calling CrashHandlerEntry
// after the module's code has been unloaded.
struct RestoreFilterAtUnload {
    ~RestoreFilterAtUnload() {
        if (g_installed)
            SetUnhandledExceptionFilter(g_previous);
    }
} g_restoreAtUnload;

}  // namespace

namespace com {

// Makes the report and ends the process with -1. It returns only under a debugger or when a report
// is already under way, and then lets the search for a handler go on.
LONG WINAPI DefaultCrashHandlerFilter(EXCEPTION_POINTERS* info) {
    if (IsDebuggerPresent())
        return EXCEPTION_CONTINUE_SEARCH;
    // Clears the floating-point exception flags that the fault may have left, before the report's
    // own code runs.
    _clearfp();
    // Taken out first, so that a fault within the report goes to the earlier filter. The flag
    // below stops a second entry by a direct call, such as the one in CrashTerminateHandler.
    RemoveCrashHandler();
    if (g_reportUnderWay)
        return EXCEPTION_CONTINUE_SEARCH;
    g_reportUnderWay = true;

    // An overflowed stack has no room left for the report: a thread of its own
    // makes it.
    if (info && info->ExceptionRecord && info->ExceptionRecord->ExceptionCode == EXCEPTION_STACK_OVERFLOW) {
        // The faulting thread has to stay in this wait, because the reporter reads info that
        // belongs to it. If no thread can be created, the process ends without a report.
        if (HANDLE reporter = CreateThread(nullptr, kReporterStack, ReportThread, info, 0, nullptr))
            WaitForSingleObject(reporter, INFINITE);
        std::exit(-1);
    }
    ReportAndAsk(info);
    std::exit(-1);
}

LONG WINAPI CrashHandlerEntry(EXCEPTION_POINTERS* info) {
    if (info && info->ExceptionRecord && info->ExceptionRecord->ExceptionCode == EXCEPTION_STACK_OVERFLOW) {
        OutputDebugStringA("!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!\n");
        OutputDebugStringA("EXCEPTION_STACK_OVERFLOW occurred\n");
        OutputDebugStringA("!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!\n");
    }
    if (!g_filter)
        return EXCEPTION_CONTINUE_SEARCH;
    MakeSymbolsReady();
    // The lines below run only when the filter returns; DefaultCrashHandlerFilter ends the process
    // once it has made its report.
    const LONG result = g_filter(info);
    SymCleanup(Process());
    g_symbolsReady = false;
    return result;
}

bool SetupCrashHandler() {
    g_filter = DefaultCrashHandlerFilter;
    // A second installation would record CrashHandlerEntry as its own predecessor, and
    // RemoveCrashHandler could then no longer bring back the real one.
    if (!g_installed) {
        g_previous = SetUnhandledExceptionFilter(CrashHandlerEntry);
        g_installed = true;
    }
    return true;
}

// Puts the earlier filter back and clears the state, so that a repeated call does nothing and
// RestoreFilterAtUnload leaves the process's filter alone.
void RemoveCrashHandler() {
    if (!g_installed)
        return;
    SetUnhandledExceptionFilter(g_previous);
    g_previous = nullptr;
    g_filter = nullptr;
    g_installed = false;
}

void CrashTest() {
    // volatile keeps the compiler from dropping the write through the null pointer, which is what
    // raises the access violation.
    volatile int* volatile target = nullptr;
    *target = 0;
}

// Gives std::terminate the same report as a crash by making up an exception record and passing it
// straight to the filter.
void CrashTerminateHandler() {
    static CONTEXT context;
    static EXCEPTION_RECORD record;
    // The captured state is this handler's own, so the reported address lies here, and the code
    // that led to terminate is to be looked for among the callers in the stack section.
    RtlCaptureContext(&context);
    record = EXCEPTION_RECORD();
    record.ExceptionCode = kCxxExceptionCode;
    record.ExceptionFlags = EXCEPTION_NONCONTINUABLE;
    record.ExceptionAddress = reinterpret_cast<PVOID>(static_cast<ULONG_PTR>(ProgramCounter(context)));
    EXCEPTION_POINTERS pointers = {&record, &context};
    DefaultCrashHandlerFilter(&pointers);
    // Reached when the filter returns, as it does under a debugger; a terminate handler must not
    // return to its caller.
    std::abort();
}

}  // namespace com
