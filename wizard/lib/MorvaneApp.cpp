/*
 * Runs the wizard as a single instance. InitInstance takes a named mutex; if it already exists,
 * the running wizard's window is brought forward and this process ends. Otherwise the sheet runs
 * modally, and a non-empty command line starts the client afterwards.
 */
#include "MorvaneApp.h"

#include <vector>

#include "WizardRules.h"
#include "resource.h"

CTuningWizard::CTuningWizard() {
    sheet.m_psh.dwFlags &= ~PSH_HASHELP;
    CPropertyPage* pages[] = {&start, &audioOut, &playback, &audioIn, &capture, &camera, &mirror, &coder, &end};
    // The array order is the order of the steps. The sheet keeps pointers to the pages, so they
    // must live as long as it is in use.
    for (CPropertyPage* page : pages) {
        page->m_psp.dwFlags &= ~PSP_HASHELP;
        // A wizard shows the active page's title in its title bar.
        page->m_psp.dwFlags |= PSP_USETITLE;
        page->m_psp.pszTitle = kWizardTitle;
        sheet.AddPage(page);
    }
    sheet.SetWizardMode();
}

CString GetModuleFolder() {
    std::vector<char> name(256);
    for (;;) {
        // A length equal to the buffer size means the path was cut, so the buffer grows from 256
        // to 384, 512 and so on. Zero means failure and leaves an empty name.
        DWORD length = ::GetModuleFileNameA(nullptr, name.data(), static_cast<DWORD>(name.size()));
        if (length < name.size() || length == 0)
            break;
        name.resize(name.size() + 128);
    }
    return CString(wizard::FolderOfPath(name.data()).c_str());
}

namespace {

BOOL CALLBACK ProbeWindow(HWND hWnd, LPARAM lParam) {
    DWORD_PTR answer = 0;
    // A window counts as the wizard if it echoes the message number. The 200 ms limit keeps a hung
    // window from blocking the search, and FALSE ends the enumeration.
    if (::SendMessageTimeoutA(hWnd, WM_WIZARD_INSTANCE, 0, 0, SMTO_BLOCK | SMTO_ABORTIFHUNG, 200, &answer) &&
        answer == WM_WIZARD_INSTANCE) {
        *reinterpret_cast<HWND*>(lParam) = hWnd;
        return FALSE;
    }
    return TRUE;
}

}  // namespace

HWND FindRunningWizard() {
    HWND found = nullptr;
    ::EnumWindows(&ProbeWindow, reinterpret_cast<LPARAM>(&found));
    return found;
}

bool StartClient() {
    const CString folder = GetModuleFolder();
    // The quotes keep a folder with spaces in one argument.
    CString command = "\"" + folder + "\\Lumaro.exe\" -foreground";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!::CreateProcessA(nullptr, command.GetBuffer(), nullptr, nullptr, FALSE, NORMAL_PRIORITY_CLASS, nullptr,
                          folder.IsEmpty() ? nullptr : folder.GetString(), &startup, &process))
        return false;
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return true;
}

CMorvaneApp::CMorvaneApp() = default;

BOOL CMorvaneApp::InitInstance() {
    m_hMutex = ::CreateMutexA(nullptr, FALSE, LM_WIZARD_INSTANCE_NAME);
    // Must be read straight after CreateMutex, which also succeeds when the mutex exists. Access
    // denied means it exists but cannot be opened from here.
    const DWORD error = ::GetLastError();
    if (error == ERROR_ALREADY_EXISTS || error == ERROR_ACCESS_DENIED) {
        if (HWND running = FindRunningWizard()) {
            if (::IsIconic(running))
                ::ShowWindow(running, SW_RESTORE);
            else if (!::IsWindowVisible(running))
                ::ShowWindow(running, SW_SHOW);
            ::SetForegroundWindow(running);
            ::UpdateWindow(running);
        }
        // FALSE skips the message loop; ExitInstance still runs and closes the mutex handle.
        return FALSE;
    }

    SetRegistryKey(IDS_COMPANY);
    ::CoInitialize(nullptr);
    {
        // The inner scope destroys the sheet and its pages before CoUninitialize.
        CTuningWizard wizard;
        m_pMainWnd = &wizard.sheet;
        wizard.sheet.DoModal();
        m_pMainWnd = nullptr;
        // The main window's end posted WM_QUIT, which would close the error
        // box below before it is seen.
        MSG quit;
        ::PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
        if (m_lpCmdLine && *m_lpCmdLine && !StartClient())
            ::MessageBoxA(nullptr, "Cannot find the main module. Please repair the program installation.", "Error",
                          MB_OK | MB_ICONERROR);
    }
    ::CoUninitialize();
    return FALSE;
}

int CMorvaneApp::ExitInstance() {
    if (m_hMutex) {
        ::CloseHandle(m_hMutex);
        m_hMutex = nullptr;
    }
    return CWinApp::ExitInstance();
}
