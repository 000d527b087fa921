#pragma once
// CSHFileInfo: a path taken apart, the shell's description, display name
// and icon of a file, its size and time from a finder, existence, and the
// shell's folder browser.

#include <afxcmn.h>

#include "lmshell/LmShellApi.h"

class LMSHELL_API CSHFileInfo {
public:
    CSHFileInfo(LPCSTR path = nullptr);
    CSHFileInfo(CFileFind* pFileFind);
    CSHFileInfo(const CSHFileInfo& other);
    CSHFileInfo& operator=(const CSHFileInfo& other);
    virtual ~CSHFileInfo();

    CString GetFileName();   // title and extension
    CString GetRoot();       // drive and directory
    CString GetFileTitle();
    CString GetFileExt();    // with its dot
    CString GetDescription();
    CString GetDisplayName();
    int GetIconIndex();
    // Attaches the system's small and large image lists; detach them
    // before the CImageList objects go.
    void GetSystemImageList(CImageList* pSmall, CImageList* pLarge);
    // Size ("1,234,567") and last write time ("MM/DD/YYYY hh:mm", local)
    // from the finder; empty without one.
    CString GetFileSize();
    CString GetLastWriteTime();
    bool Exist();
    // The folder browser: TRUE with m_strSelectedPath and m_nImageIndex set.
    BOOL BrowseForFolder(CWnd* pOwner);

    int m_nImageIndex;
    CString m_strSelectedPath;
    CString m_strRoot;
    CString m_strInitialSelection;
    CString m_strTitle;
    CFileFind* m_pFileFind;
    CString m_strPath;
    char m_szDrive[3];
    char m_szDir[256];
    char m_szFname[256];
    char m_szExt[256];

private:
    void Split();
};
