// Shell item-id lists and a tree of the shell's folders, filled as folders
// open. The tree's owner routes TVN_ITEMEXPANDING, TVN_SELCHANGED, NM_RCLICK
// and TVN_DELETEITEM to it.
#pragma once

#include <afxcmn.h>
#include <shlobj.h>

#include "lmshell/LmShellApi.h"

// Operations on item-id lists.
class LMSHELL_API CShellPidl {
public:
    // The item after the first.
    LPITEMIDLIST Next(LPCITEMIDLIST pidl);
    // The sizes of the items plus the terminator; 0 for no list.
    UINT GetSize(LPCITEMIDLIST pidl);
    // A zero-filled block from the shell allocator; null on failure.
    LPITEMIDLIST CreatePidl(UINT cbSize);
    LPITEMIDLIST ConcatPidls(LPCITEMIDLIST pidl1, LPCITEMIDLIST pidl2);
    LPITEMIDLIST CopyITEMID(LPMALLOC lpMalloc, LPCITEMIDLIST lpi);
    int GetItemIcon(LPITEMIDLIST lpi, UINT uFlags);
    // The display name into a buffer of MAX_PATH characters.
    BOOL GetName(LPSHELLFOLDER lpsf, LPITEMIDLIST lpi, DWORD dwFlags, LPSTR lpFriendlyName);
    LPITEMIDLIST GetFullyQualPidl(LPSHELLFOLDER lpsf, LPITEMIDLIST lpi);
    BOOL DoTheMenuThing(HWND hwnd, LPSHELLFOLDER lpsfParent, LPITEMIDLIST lpi, LPPOINT lppt);
};

class LMSHELL_API CShellTree : public CTreeCtrl, public CShellPidl {
public:
    enum FindAttribs { FindByDrive = 0, FindByName = 1 };

    // What each item keeps (in its lParam, from the shell allocator).
    struct ShellTreeItemData {
        LPSHELLFOLDER pParentFolder;
        LPITEMIDLIST pidlItem;
        LPITEMIDLIST pidlFull;
    };

    CShellTree() = default;
    ~CShellTree() override = default;

    void EnableImages();
    void PopulateTree();
    void PopulateTree(int nFolder);
    void PopulateTree(LPCTSTR lpszPath);
    void OnFolderExpanding(NMHDR* pNMHDR, LRESULT* pResult);
    BOOL OnFolderSelected(NMHDR* pNMHDR, LRESULT* pResult, CString& szFolderPath);
    void GetContextMenu(NMHDR* pNMHDR, LRESULT* pResult);
    void OnDeleteShellItem(NMHDR* pNMHDR, LRESULT* pResult);
    BOOL GetSelectedFolderPath(CString& szFolderPath);
    LPSHELLFOLDER GetParentShellFolder(HTREEITEM hItem);
    LPITEMIDLIST GetFullyQualifiedID(HTREEITEM hItem);
    LPITEMIDLIST GetRelativeIDLIST(HTREEITEM hItem);
    bool SearchTree(HTREEITEM treeNode, CString szSearchName, FindAttribs attr);
    void TunnelTree(CString szFindPath);

protected:
    void PopulateFrom(LPSHELLFOLDER lpsf, LPITEMIDLIST pidlParent);
    void FillTreeView(LPSHELLFOLDER lpsf, LPITEMIDLIST lpifq, HTREEITEM hParent);
    void FillAndSort(HTREEITEM hItem);
    void GetNormalAndSelectedIcons(LPITEMIDLIST lpifq, LPTV_ITEM lptvitem);
    BOOL FolderPathOf(HTREEITEM hItem, CString& szFolderPath);
    static int CALLBACK TreeViewCompareProc(LPARAM lparam1, LPARAM lparam2, LPARAM lparamSort);
};
