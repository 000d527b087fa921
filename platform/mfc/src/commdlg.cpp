// The common dialogs: colour and file selection.
#include "afximpl.h"

#include <afxdlgs.h>

#include <cstring>

// Wraps the Windows colour and file choosers: a constructor fills the API structure, DoModal adds
// the owner window and runs the dialog, and the file getters then read the path back from that
// structure. Those getters build on one another, cutting name, extension and title out of the full
// path. The structures hold pointers into the dialog object and into one shared colour table, so
// this storage must stay put while a dialog runs.
IMPLEMENT_DYNAMIC(CColorDialog, CDialog)
IMPLEMENT_DYNAMIC(CFileDialog, CDialog)

COLORREF* PASCAL CColorDialog::GetSavedCustomColors() {
    // Custom colours are kept for the process, white to begin with.
    static COLORREF colors[16] = {RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
                                  RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
                                  RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
                                  RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255)};
    return colors;
}

CColorDialog::CColorDialog(COLORREF clrInit, DWORD dwFlags, CWnd* pParentWnd) : m_cc() {
    m_pParentWnd = pParentWnd;
    m_cc.lStructSize = sizeof m_cc;
    // The dialog writes edited custom colours back through this pointer, so a later CColorDialog
    // offers them again.
    m_cc.lpCustColors = GetSavedCustomColors();
    m_cc.Flags = dwFlags | CC_RGBINIT;
    m_cc.rgbResult = clrInit;
}

INT_PTR CColorDialog::DoModal() {
    CWnd* owner = GetSafeOwner(m_pParentWnd);
    m_cc.hwndOwner = owner ? owner->m_hWnd : nullptr;
    // Zero means cancelled or failed; both come back as IDCANCEL.
    return ::ChooseColorA(&m_cc) ? IDOK : IDCANCEL;
}

CFileDialog::CFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt, LPCTSTR lpszFileName, DWORD dwFlags,
                         LPCTSTR lpszFilter, CWnd* pParentWnd)
    : m_ofn(), m_bOpenFileDialog(bOpenFileDialog), m_strFilter(lpszFilter), m_strDefExt(lpszDefExt),
      m_szFileName(), m_szFileTitle() {
    m_pParentWnd = pParentWnd;
    m_ofn.lStructSize = sizeof m_ofn;
    m_ofn.lpstrFile = m_szFileName;
    m_ofn.nMaxFile = sizeof m_szFileName;
    m_ofn.lpstrFileTitle = m_szFileTitle;
    m_ofn.nMaxFileTitle = sizeof m_szFileTitle;
    m_ofn.Flags = dwFlags | OFN_EXPLORER;
    if (lpszDefExt && *lpszDefExt)
        m_ofn.lpstrDefExt = m_strDefExt;
    // Seeds the name shown at first; a longer one is cut to fit, with its terminator kept.
    if (lpszFileName)
        lstrcpynA(m_szFileName, lpszFileName, sizeof m_szFileName);
    if (!m_strFilter.IsEmpty()) {
        // "a|b|c|d||" becomes "a\0b\0c\0d\0\0".
        m_strFilter.Replace('|', '\0');
        // Ends the list even without a closing "||": "a|b" becomes "a\0b\0", and the string's own
        // terminator supplies the second NUL.
        m_strFilter += '\0';
        // Taken after the edits, since changing the string can move its buffer.
        m_ofn.lpstrFilter = m_strFilter;
    }
}

INT_PTR CFileDialog::DoModal() {
    CWnd* owner = GetSafeOwner(m_pParentWnd);
    m_ofn.hwndOwner = owner ? owner->m_hWnd : nullptr;
    BOOL ok = m_bOpenFileDialog ? ::GetOpenFileNameA(&m_ofn) : ::GetSaveFileNameA(&m_ofn);
    return ok ? IDOK : IDCANCEL;
}

CString CFileDialog::GetPathName() const { return CString(m_ofn.lpstrFile); }

CString CFileDialog::GetFileName() const {
    CString path = GetPathName();
    int slash = path.ReverseFind('\\');
    return slash >= 0 ? path.Mid(slash + 1) : path;
}

CString CFileDialog::GetFileExt() const {
    CString name = GetFileName();
    int dot = name.ReverseFind('.');
    // Only the last dot counts: "a.tar.gz" gives "gz" here and "a.tar" from GetFileTitle.
    return dot >= 0 ? name.Mid(dot + 1) : CString();
}

CString CFileDialog::GetFileTitle() const {
    CString name = GetFileName();
    int dot = name.ReverseFind('.');
    return dot >= 0 ? name.Left(dot) : name;
}
