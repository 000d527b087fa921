// File information and the shell's folder browser.
#include <lmshell/SHFileInfo.h>

#include <shellapi.h>
#include <shlobj.h>

#include "Geometry.h"
#include "PathParts.h"

// A null path is taken as an empty one. Objects made this way have no finder, so GetFileSize and
// GetLastWriteTime give empty strings.
CSHFileInfo::CSHFileInfo(LPCSTR path) : m_nImageIndex(0), m_pFileFind(nullptr), m_strPath(path ? path : "") {
    Split();
}

// The finder is borrowed and has to outlive this object and its copies. The path is taken once
// here, while size and time are asked of the finder later and so follow it when it moves to
// another file.
CSHFileInfo::CSHFileInfo(CFileFind* pFileFind) : m_nImageIndex(0), m_pFileFind(pFileFind) {
    if (pFileFind)
        m_strPath = pFileFind->GetFilePath();
    Split();
}

CSHFileInfo::CSHFileInfo(const CSHFileInfo& other) { *this = other; }

CSHFileInfo& CSHFileInfo::operator=(const CSHFileInfo& other) {
    if (this == &other)
        return *this;
    m_nImageIndex = other.m_nImageIndex;
    m_strSelectedPath = other.m_strSelectedPath;
    m_strRoot = other.m_strRoot;
    m_strInitialSelection = other.m_strInitialSelection;
    m_strTitle = other.m_strTitle;
    // Only the pointer is copied: both objects then use the same finder.
    m_pFileFind = other.m_pFileFind;
    m_strPath = other.m_strPath;
    memcpy(m_szDrive, other.m_szDrive, sizeof m_szDrive);
    memcpy(m_szDir, other.m_szDir, sizeof m_szDir);
    memcpy(m_szFname, other.m_szFname, sizeof m_szFname);
    memcpy(m_szExt, other.m_szExt, sizeof m_szExt);
    return *this;
}

CSHFileInfo::~CSHFileInfo() = default;

// The four parts are a snapshot of m_strPath. After a change of the path they stay as they were
// until this runs again.
void CSHFileInfo::Split() {
    mfc::logic::SplitPath(m_strPath, m_szDrive, sizeof m_szDrive, m_szDir, sizeof m_szDir, m_szFname,
                          sizeof m_szFname, m_szExt, sizeof m_szExt);
}

CString CSHFileInfo::GetFileName() {
    CString name;
    // Nothing is put between the parts, so the extension has to carry its own dot.
    name.Format("%s%s", m_szFname, m_szExt);
    return name;
}

CString CSHFileInfo::GetRoot() {
    CString root;
    root.Format("%s%s", m_szDrive, m_szDir);
    return root;
}

CString CSHFileInfo::GetFileTitle() { return m_szFname; }
CString CSHFileInfo::GetFileExt() { return m_szExt; }

CString CSHFileInfo::GetDescription() {
    // Zeroed first, so a failed query gives an empty string. The same holds for GetDisplayName.
    SHFILEINFOA info = {};
    ::SHGetFileInfoA(m_strPath, 0, &info, sizeof info, SHGFI_TYPENAME);
    return info.szTypeName;
}

CString CSHFileInfo::GetDisplayName() {
    SHFILEINFOA info = {};
    ::SHGetFileInfoA(m_strPath, 0, &info, sizeof info, SHGFI_DISPLAYNAME);
    return info.szDisplayName;
}

// The index refers to the system image list that GetSystemImageList hands out. A failed query
// gives 0, which is also a valid index.
int CSHFileInfo::GetIconIndex() {
    SHFILEINFOA info = {};
    ::SHGetFileInfoA(m_strPath, 0, &info, sizeof info, SHGFI_SYSICONINDEX | SHGFI_SMALLICON);
    return info.iIcon;
}

// The path only serves to get the list handle. These lists belong to the shell, so the caller must
// Detach them before the CImageList objects are destroyed, since their destructor would destroy
// the list.
void CSHFileInfo::GetSystemImageList(CImageList* pSmall, CImageList* pLarge) {
    SHFILEINFOA info = {};
    if (pSmall) {
        auto list = reinterpret_cast<HIMAGELIST>(
            ::SHGetFileInfoA("C:\\", 0, &info, sizeof info, SHGFI_SYSICONINDEX | SHGFI_SMALLICON));
        if (list)
            pSmall->Attach(list);
    }
    if (pLarge) {
        auto list = reinterpret_cast<HIMAGELIST>(
            ::SHGetFileInfoA("C:\\", 0, &info, sizeof info, SHGFI_SYSICONINDEX | SHGFI_ICON));
        if (list)
            pLarge->Attach(list);
    }
}

CString CSHFileInfo::GetFileSize() {
    if (!m_pFileFind)
        return CString();
    return mfc::logic::GroupedNumber(m_pFileFind->GetLength()).c_str();
}

CString CSHFileInfo::GetLastWriteTime() {
    FILETIME written = {};
    FILETIME local = {};
    SYSTEMTIME time = {};
    // The conditions run in order, each filling the input of the next; the first failure gives an
    // empty string.
    if (!m_pFileFind || !m_pFileFind->GetLastWriteTime(&written) || !::FileTimeToLocalFileTime(&written, &local) ||
        !::FileTimeToSystemTime(&local, &time))
        return CString();
    CString text;
    // Two-digit fields, month first and 24-hour time: the fifth of March at 7:09 gives "03/05/",
    // the year and "07:09".
    text.Format("%.2d/%.2d/%d %.2d:%.2d", time.wMonth, time.wDay, time.wYear, time.wHour, time.wMinute);
    return text;
}

bool CSHFileInfo::Exist() {
    CString path = m_strPath;
    const int length = path.GetLength();
    if (length == 0)
        return false;
    // FindFirstFile doesn't accept a trailing backslash, so "C:\dir\" is looked up as "C:\dir". A
    // drive root such as "C:\" has no directory entry to find and is accepted by its form alone.
    if (path[length - 1] == '\\') {
        if (length == 3 && path[1] == ':')
            return true;
        path = path.Left(length - 1);
    }
    WIN32_FIND_DATAA found = {};
    HANDLE search = ::FindFirstFileA(path, &found);
    if (search == INVALID_HANDLE_VALUE)
        return false;
    ::FindClose(search);
    return true;
}

namespace {

int CALLBACK BrowseCallback(HWND hWnd, UINT message, LPARAM, LPARAM data) {
    const auto* info = reinterpret_cast<const CSHFileInfo*>(data);
    // The selection can be set only once the dialog exists, hence this message. TRUE says that the
    // string is a path and not an item id list.
    if (message == BFFM_INITIALIZED && info && !info->m_strInitialSelection.IsEmpty())
        ::SendMessageA(hWnd, BFFM_SETSELECTIONA, TRUE,
                       reinterpret_cast<LPARAM>(info->m_strInitialSelection.GetString()));
    return 0;
}

}  // namespace

// Returns TRUE only if a folder with a file system path was chosen. An item without one still
// leaves its display name in m_strSelectedPath.
BOOL CSHFileInfo::BrowseForFolder(CWnd* pOwner) {
    IMalloc* allocator = nullptr;
    if (FAILED(::SHGetMalloc(&allocator)) || !allocator)
        return FALSE;
    LPITEMIDLIST root = nullptr;
    if (!m_strRoot.IsEmpty()) {
        WCHAR wide[MAX_PATH] = L"";
        ::MultiByteToWideChar(CP_ACP, 0, m_strRoot, -1, wide, MAX_PATH);
        // A path that is too long makes the conversion fail, possibly without a terminator, so the
        // end is forced.
        wide[MAX_PATH - 1] = L'\0';
        IShellFolder* desktop = nullptr;
        HRESULT hr = ::SHGetDesktopFolder(&desktop);
        if (SUCCEEDED(hr) && desktop) {
            hr = desktop->ParseDisplayName(nullptr, nullptr, wide, nullptr, &root, nullptr);
            desktop->Release();
        }
        // A root that can't be resolved stops the call; a null pidlRoot would open the dialog on
        // the whole desktop tree.
        if (FAILED(hr) || !root) {
            allocator->Release();
            return FALSE;
        }
    }
    char display[MAX_PATH] = "";
    BROWSEINFOA browse = {};
    browse.hwndOwner = pOwner ? pOwner->GetSafeHwnd() : nullptr;
    browse.pidlRoot = root;
    browse.pszDisplayName = display;
    // Kept in a named local because lpszTitle points into it until the dialog returns.
    const CString title = m_strTitle.IsEmpty() ? CString("Open") : m_strTitle;
    browse.lpszTitle = title;
    browse.ulFlags = BIF_RETURNONLYFSDIRS | BIF_RETURNFSANCESTORS;
    browse.lpfn = &BrowseCallback;
    browse.lParam = reinterpret_cast<LPARAM>(this);
    LPITEMIDLIST chosen = ::SHBrowseForFolderA(&browse);
    BOOL result = FALSE;
    // Null means the user cancelled; the image index and the selected path then keep their old
    // values.
    if (chosen) {
        m_nImageIndex = browse.iImage;
        char path[MAX_PATH] = "";
        result = ::SHGetPathFromIDListA(chosen, path);
        m_strSelectedPath = result ? path : display;
        allocator->Free(chosen);
    }
    // Both id lists come from the shell's allocator and must go back to it before it is released.
    if (root)
        allocator->Free(root);
    allocator->Release();
    return result;
}
