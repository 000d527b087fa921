/*
 * Shows the folders of the Windows shell in a tree control and provides helpers that build, copy
 * and name item ID lists. The PopulateTree overloads choose a shell folder and pass it to
 * PopulateFrom, where FillTreeView inserts one level; FillAndSort reads a deeper level when its
 * folder is first expanded or selected. An inserted item carries a ShellTreeItemData with a
 * reference on its parent folder, its own ID and its full ID list, and sorting, path lookup and
 * the context menu work from that record. OnDeleteShellItem has to run for deleted items, since it
 * releases the record.
 */
#include "lmshell/ShellTree.h"

#include "lmshell/SHFileInfo.h"

#include <shlwapi.h>

#include <cstring>
#include <vector>

namespace {

// The ANSI text of a wide string, cut to the buffer (MAX_PATH characters).
void CopyWide(LPCWSTR lpszWide, LPSTR lpszOut)
{
    // The whole string is converted first and cut afterwards, because WideCharToMultiByte fails on
    // a short buffer instead of truncating. The output must hold MAX_PATH characters and is left
    // empty when the conversion fails.
    const int n = ::WideCharToMultiByte(CP_ACP, 0, lpszWide, -1, nullptr, 0, nullptr, nullptr);
    lpszOut[0] = '\0';
    if (n <= 0)
        return;
    std::vector<char> buffer(static_cast<size_t>(n));
    ::WideCharToMultiByte(CP_ACP, 0, lpszWide, -1, buffer.data(), n, nullptr, nullptr);
    lstrcpynA(lpszOut, buffer.data(), MAX_PATH);
}

// "X:" of a path, upper case; empty without a drive.
CString DriveOf(const CString& strPath)
{
    if (strPath.GetLength() >= 2 && strPath[1] == ':') {
        CString drive = strPath.Left(2);
        drive.MakeUpper();
        return drive;
    }
    return CString();
}

}  // namespace

/////////////////////////////////////////////////////////////////////////////
// CShellPidl

LPITEMIDLIST CShellPidl::Next(LPCITEMIDLIST pidl)
{
    // The terminator has a cb of 0 and would give back the same address, so a loop must test cb
    // before stepping on.
    return reinterpret_cast<LPITEMIDLIST>(const_cast<BYTE*>(reinterpret_cast<const BYTE*>(pidl)) + pidl->mkid.cb);
}

UINT CShellPidl::GetSize(LPCITEMIDLIST pidl)
{
    if (!pidl)
        return 0;
    UINT cbTotal = 0;
    for (LPCITEMIDLIST p = pidl; p->mkid.cb; p = Next(p))
        cbTotal += p->mkid.cb;
    // The two bytes of the terminator are counted as well: items of 20 and 30 bytes give 52. A
    // null list gives 0.
    return cbTotal + sizeof(USHORT);
}

LPITEMIDLIST CShellPidl::CreatePidl(UINT cbSize)
{
    LPMALLOC lpMalloc = nullptr;
    if (FAILED(::SHGetMalloc(&lpMalloc)))
        return nullptr;
    auto* pidl = static_cast<LPITEMIDLIST>(lpMalloc->Alloc(cbSize));
    // The zero fill also serves as the terminator when ConcatPidls has no second list to copy. The
    // block comes from the shell's allocator and must be freed through it.
    if (pidl)
        std::memset(pidl, 0, cbSize);
    lpMalloc->Release();
    return pidl;
}

LPITEMIDLIST CShellPidl::ConcatPidls(LPCITEMIDLIST pidl1, LPCITEMIDLIST pidl2)
{
    // The first list loses its terminator and the second keeps its own: lists of 52 and 32 bytes
    // join into 82. Either may be null. The inputs stay untouched and the caller owns the result.
    const UINT cb1 = pidl1 ? GetSize(pidl1) - sizeof(USHORT) : 0;
    const UINT cb2 = pidl2 ? GetSize(pidl2) : sizeof(USHORT);
    LPITEMIDLIST pidlNew = CreatePidl(cb1 + cb2);
    if (!pidlNew)
        return nullptr;
    if (pidl1)
        std::memcpy(pidlNew, pidl1, cb1);
    if (pidl2)
        std::memcpy(reinterpret_cast<BYTE*>(pidlNew) + cb1, pidl2, cb2);
    return pidlNew;
}

LPITEMIDLIST CShellPidl::CopyITEMID(LPMALLOC lpMalloc, LPCITEMIDLIST lpi)
{
    // Copies just the first ID, even when others follow it, and closes it with a two-byte zero so
    // that the copy is a complete list.
    const UINT cb = lpi->mkid.cb;
    auto* pidl = static_cast<LPITEMIDLIST>(lpMalloc->Alloc(cb + sizeof(USHORT)));
    if (!pidl)
        return nullptr;
    std::memcpy(pidl, lpi, cb);
    *reinterpret_cast<USHORT*>(reinterpret_cast<BYTE*>(pidl) + cb) = 0;
    return pidl;
}

int CShellPidl::GetItemIcon(LPITEMIDLIST lpi, UINT uFlags)
{
    // The ID list travels in the path argument, so uFlags must contain SHGFI_PIDL. The result is
    // an index into the system image list.
    SHFILEINFOA sfi = {};
    ::SHGetFileInfoA(reinterpret_cast<LPCSTR>(lpi), 0, &sfi, sizeof sfi, uFlags);
    return sfi.iIcon;
}

BOOL CShellPidl::GetName(LPSHELLFOLDER lpsf, LPITEMIDLIST lpi, DWORD dwFlags, LPSTR lpFriendlyName)
{
    STRRET str = {};
    if (!lpsf || FAILED(lpsf->GetDisplayNameOf(lpi, dwFlags, &str)))
        return FALSE;
    // The folder chooses in which of three forms it returns the name. Each is cut to MAX_PATH
    // characters, which the caller's buffer must hold.
    switch (str.uType) {
    case STRRET_WSTR:
        // This form is allocated by the folder and has to be freed here after the copy.
        CopyWide(str.pOleStr, lpFriendlyName);
        ::CoTaskMemFree(str.pOleStr);
        return TRUE;
    case STRRET_OFFSET:
        // The text lies inside the ID list itself, uOffset bytes from its start.
        lstrcpynA(lpFriendlyName, reinterpret_cast<LPCSTR>(lpi) + str.uOffset, MAX_PATH);
        return TRUE;
    case STRRET_CSTR:
        lstrcpynA(lpFriendlyName, str.cStr, MAX_PATH);
        return TRUE;
    default:
        return FALSE;
    }
}

LPITEMIDLIST CShellPidl::GetFullyQualPidl(LPSHELLFOLDER lpsf, LPITEMIDLIST lpi)
{
    char szBuf[MAX_PATH];
    // The full list is found by way of text: the folder gives the item's parsing name, and the
    // desktop parses that into a list starting at the root. An item whose name cannot be parsed
    // gives null. The caller frees the result.
    if (!GetName(lpsf, lpi, SHGDN_FORPARSING, szBuf))
        return nullptr;
    LPSHELLFOLDER lpsfDesktop = nullptr;
    if (FAILED(::SHGetDesktopFolder(&lpsfDesktop)))
        return nullptr;
    WCHAR szOleChar[MAX_PATH];
    ::MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, szBuf, -1, szOleChar, MAX_PATH);
    LPITEMIDLIST lpifq = nullptr;
    ULONG ulEaten = 0;
    const HRESULT hr = lpsfDesktop->ParseDisplayName(nullptr, nullptr, szOleChar, &ulEaten, &lpifq, nullptr);
    lpsfDesktop->Release();
    return SUCCEEDED(hr) ? lpifq : nullptr;
}

BOOL CShellPidl::DoTheMenuThing(HWND hwnd, LPSHELLFOLDER lpsfParent, LPITEMIDLIST lpi, LPPOINT lppt)
{
    LPCONTEXTMENU lpcm = nullptr;
    // The item's ID must be relative to lpsfParent, and the point for the menu is in screen
    // coordinates.
    LPCITEMIDLIST items[1] = {lpi};
    HRESULT hr = lpsfParent->GetUIObjectOf(hwnd, 1, items, IID_IContextMenu, nullptr, reinterpret_cast<void**>(&lpcm));
    if (FAILED(hr) || !lpcm) {
        CString text;
        text.Format("GetUIObjectOf failed! hr=%lx", static_cast<unsigned long>(hr));
        AfxMessageBox(text);
        return FALSE;
    }
    HMENU hMenu = ::CreatePopupMenu();
    if (!hMenu) {
        lpcm->Release();
        return FALSE;
    }
    // Command IDs start at 1 because TrackPopupMenu with TPM_RETURNCMD returns 0 when nothing was
    // chosen.
    hr = lpcm->QueryContextMenu(hMenu, 0, 1, 0x7FFF, CMF_EXPLORE);
    if (FAILED(hr)) {
        ::DestroyMenu(hMenu);
        lpcm->Release();
        return FALSE;
    }
    const int idCmd = ::TrackPopupMenu(hMenu, TPM_LEFTALIGN | TPM_RETURNCMD | TPM_RIGHTBUTTON, lppt->x, lppt->y, 0,
                                       hwnd, nullptr);
    if (idCmd) {
        CMINVOKECOMMANDINFO cmi = {};
        cmi.cbSize = sizeof cmi;
        cmi.hwnd = hwnd;
        // The handler expects the offset from the first ID, not the ID itself: a choice of 5 is
        // passed as 4.
        cmi.lpVerb = MAKEINTRESOURCEA(idCmd - 1);
        cmi.nShow = SW_SHOWNORMAL;
        hr = lpcm->InvokeCommand(&cmi);
        if (FAILED(hr)) {
            CString text;
            text.Format("InvokeCommand failed. hr=%lx", static_cast<unsigned long>(hr));
            AfxMessageBox(text);
        }
    }
    ::DestroyMenu(hMenu);
    lpcm->Release();
    return TRUE;
}

/////////////////////////////////////////////////////////////////////////////
// CShellTree

void CShellTree::EnableImages()
{
    SHFILEINFOA sfi = {};
    // The list belongs to the system and must not be destroyed. The indexes from GetItemIcon refer
    // to it, so the tree needs this list to show matching icons.
    auto hImages = reinterpret_cast<HIMAGELIST>(
        ::SHGetFileInfoA("C:\\", 0, &sfi, sizeof sfi, SHGFI_SYSICONINDEX | SHGFI_SMALLICON));
    if (hImages)
        SendMessage(TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(hImages));
}

// The list pidlParent must lead from the desktop to lpsf, and is null for the desktop itself. Both
// stay the caller's property: items take their own reference on the folder and their own copies of
// the IDs.
void CShellTree::PopulateFrom(LPSHELLFOLDER lpsf, LPITEMIDLIST pidlParent)
{
    DeleteAllItems();
    FillTreeView(lpsf, pidlParent, TVI_ROOT);
    TVSORTCB sort = {TVI_ROOT, TreeViewCompareProc, 0};
    SortChildrenCB(&sort);
    HTREEITEM hFirst = GetRootItem();
    if (hFirst) {
        // Expanding and selecting the first folder sends notifications, through which its own
        // level can be read.
        Expand(hFirst, TVE_EXPAND);
        Select(hFirst, TVGN_CARET);
    }
}

void CShellTree::PopulateTree()
{
    LPSHELLFOLDER lpsf = nullptr;
    if (FAILED(::SHGetDesktopFolder(&lpsf)))
        return;
    PopulateFrom(lpsf, nullptr);
    lpsf->Release();
}

void CShellTree::PopulateTree(int nFolder)
{
    LPITEMIDLIST pidl = nullptr;
    // A special folder that cannot be located gives the desktop instead, and so does one that
    // cannot be opened below.
    if (FAILED(::SHGetSpecialFolderLocation(nullptr, nFolder, &pidl)) || !pidl) {
        PopulateTree();
        return;
    }
    LPSHELLFOLDER lpsfDesktop = nullptr;
    LPSHELLFOLDER lpsf = nullptr;
    if (SUCCEEDED(::SHGetDesktopFolder(&lpsfDesktop))) {
        if (SUCCEEDED(lpsfDesktop->BindToObject(pidl, nullptr, IID_IShellFolder, reinterpret_cast<void**>(&lpsf)))) {
            PopulateFrom(lpsf, pidl);
            lpsf->Release();
        } else {
            PopulateFrom(lpsfDesktop, nullptr);
        }
        lpsfDesktop->Release();
    }
    ::CoTaskMemFree(pidl);
}

void CShellTree::PopulateTree(LPCTSTR lpszPath)
{
    LPSHELLFOLDER lpsf = nullptr;
    if (FAILED(::SHGetDesktopFolder(&lpsf)))
        return;
    LPITEMIDLIST pidlFull = nullptr;
    // Component by component; a failing component ends the walk at the
    // folder reached so far. Paths are limited to MAX_PATH characters.
    if (lpszPath && std::strlen(lpszPath) < MAX_PATH) {
        LPCSTR lpszComponent = lpszPath;
        while (lpszComponent && *lpszComponent) {
            LPCSTR lpszNext = ::PathFindNextComponentA(lpszComponent);
            // For "C:\Windows\Fonts" the parts are "C:\", "Windows\" and "Fonts". The second loses
            // its backslash below, while the drive root keeps it.
            CString strPart = lpszNext && *lpszNext ? CString(lpszComponent, static_cast<int>(lpszNext - lpszComponent))
                                                    : CString(lpszComponent);
            // A component is parsed with its separator only when it is a drive root.
            if (strPart.GetLength() > 1 && strPart[strPart.GetLength() - 1] == '\\' &&
                !(strPart.GetLength() == 3 && strPart[1] == ':'))
                strPart = strPart.Left(strPart.GetLength() - 1);
            WCHAR szWide[MAX_PATH];
            if (::MultiByteToWideChar(CP_THREAD_ACP, 0, strPart.GetString(), -1, szWide, MAX_PATH) <= 0)
                break;
            LPITEMIDLIST pidlPart = nullptr;
            ULONG ulEaten = 0;
            if (FAILED(lpsf->ParseDisplayName(nullptr, nullptr, szWide, &ulEaten, &pidlPart, nullptr)) || !pidlPart)
                break;
            LPSHELLFOLDER lpsfNext = nullptr;
            if (FAILED(lpsf->BindToObject(pidlPart, nullptr, IID_IShellFolder, reinterpret_cast<void**>(&lpsfNext)))) {
                ::CoTaskMemFree(pidlPart);
                break;
            }
            // The parsed ID is relative to the current folder, so it is appended to the list
            // gathered so far to keep a full one.
            LPITEMIDLIST pidlJoined = ConcatPidls(pidlFull, pidlPart);
            ::CoTaskMemFree(pidlPart);
            if (!pidlJoined) {
                lpsfNext->Release();
                break;
            }
            ::CoTaskMemFree(pidlFull);
            // The list and the folder are replaced together, and only after each step for this
            // component has succeeded. A break further up therefore leaves a matching pair for
            // PopulateFrom. With a null or overlong path that pair is still the desktop and a null
            // list.
            pidlFull = pidlJoined;
            lpsf->Release();
            lpsf = lpsfNext;
            lpszComponent = lpszNext;
        }
    }
    PopulateFrom(lpsf, pidlFull);
    lpsf->Release();
    ::CoTaskMemFree(pidlFull);
}

void CShellTree::FillTreeView(LPSHELLFOLDER lpsf, LPITEMIDLIST lpifq, HTREEITEM hParent)
{
    LPMALLOC lpMalloc = nullptr;
    if (FAILED(::SHGetMalloc(&lpMalloc)))
        return;
    LPENUMIDLIST lpe = nullptr;
    CWnd* pOwner = GetParent();
    if (FAILED(lpsf->EnumObjects(pOwner ? pOwner->m_hWnd : nullptr, SHCONTF_FOLDERS | SHCONTF_NONFOLDERS, &lpe)) ||
        !lpe) {
        lpMalloc->Release();
        return;
    }
    HTREEITEM hPrev = TVI_FIRST;
    LPITEMIDLIST lpi = nullptr;
    ULONG ulFetched = 0;
    // Reads a single level without descending. The enumeration hands over each ID, which is freed
    // at the end of the round.
    while (lpe->Next(1, &lpi, &ulFetched) == S_OK) {
        // The call takes the attributes of interest and leaves those the item has. Files are
        // enumerated too, but an item without SFGAO_FOLDER gets no tree entry.
        ULONG ulAttrs = SFGAO_FOLDER | SFGAO_HASSUBFOLDER;
        LPCITEMIDLIST items[1] = {lpi};
        lpsf->GetAttributesOf(1, items, &ulAttrs);
        bool bStop = false;
        if (ulAttrs & SFGAO_FOLDER) {
            char szBuf[MAX_PATH];
            auto* lptvid = static_cast<ShellTreeItemData*>(lpMalloc->Alloc(sizeof(ShellTreeItemData)));
            // A failure here ends the level after the current ID is freed. Items inserted before
            // it stay in the tree.
            if (!lptvid || !GetName(lpsf, lpi, SHGDN_NORMAL, szBuf)) {
                if (lptvid)
                    lpMalloc->Free(lptvid);
                bStop = true;
            } else {
                lptvid->pParentFolder = lpsf;
                // The caller releases its own reference after the fill, so each record needs one
                // to keep the folder alive.
                lpsf->AddRef();
                lptvid->pidlItem = CopyITEMID(lpMalloc, lpi);
                lptvid->pidlFull = ConcatPidls(lpifq, lpi);
                TVITEMA tvi = {};
                tvi.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM | TVIF_CHILDREN;
                tvi.pszText = szBuf;
                tvi.cchTextMax = MAX_PATH;
                tvi.lParam = reinterpret_cast<LPARAM>(lptvid);
                // Gives the item an expand button although its children are not in the tree yet;
                // FillAndSort adds them later.
                tvi.cChildren = (ulAttrs & SFGAO_HASSUBFOLDER) ? 1 : 0;
                GetNormalAndSelectedIcons(lptvid->pidlFull, &tvi);
                TVINSERTSTRUCTA tvis = {};
                tvis.hParent = hParent;
                tvis.hInsertAfter = hPrev;
                tvis.item = tvi;
                HTREEITEM hItem = InsertItem(&tvis);
                if (hItem) {
                    hPrev = hItem;
                } else {
                    // Without a tree item no delete notification will come for this record, so its
                    // parts are freed on the spot.
                    lptvid->pParentFolder->Release();
                    lpMalloc->Free(lptvid->pidlItem);
                    lpMalloc->Free(lptvid->pidlFull);
                    lpMalloc->Free(lptvid);
                }
            }
        }
        lpMalloc->Free(lpi);
        lpi = nullptr;
        if (bStop)
            break;
    }
    lpe->Release();
    lpMalloc->Release();
}

void CShellTree::GetNormalAndSelectedIcons(LPITEMIDLIST lpifq, LPTV_ITEM lptvitem)
{
    // The shell looks the icon up from the desktop, so this needs the full list and not the item's
    // relative ID.
    lptvitem->iImage = GetItemIcon(lpifq, SHGFI_PIDL | SHGFI_SYSICONINDEX | SHGFI_SMALLICON);
    lptvitem->iSelectedImage = GetItemIcon(lpifq, SHGFI_PIDL | SHGFI_SYSICONINDEX | SHGFI_SMALLICON | SHGFI_OPENICON);
}

int CALLBACK CShellTree::TreeViewCompareProc(LPARAM lparam1, LPARAM lparam2, LPARAM)
{
    auto* lptvid1 = reinterpret_cast<ShellTreeItemData*>(lparam1);
    auto* lptvid2 = reinterpret_cast<ShellTreeItemData*>(lparam2);
    if (!lptvid1 || !lptvid2)
        return 0;
    // Siblings have the same parent folder, so the first record's folder can compare both IDs.
    const HRESULT hr = lptvid1->pParentFolder->CompareIDs(0, lptvid1->pidlItem, lptvid2->pidlItem);
    if (FAILED(hr))
        return 0;
    // The order is a signed number in the low 16 bits of the result: 0xFFFF becomes -1, which puts
    // the first item ahead. Without the cast to short it would read as 65535 and reverse the
    // order.
    return static_cast<short>(hr & 0xFFFF);
}

void CShellTree::FillAndSort(HTREEITEM hItem)
{
    auto* lptvid = reinterpret_cast<ShellTreeItemData*>(GetItemData(hItem));
    if (!lptvid)
        return;
    LPSHELLFOLDER lpsf = nullptr;
    if (FAILED(lptvid->pParentFolder->BindToObject(lptvid->pidlItem, nullptr, IID_IShellFolder,
                                                    reinterpret_cast<void**>(&lpsf))))
        return;
    // Adds children without looking for existing ones, so the callers check TVIS_EXPANDEDONCE
    // first; a second fill would double the level.
    FillTreeView(lpsf, lptvid->pidlFull, hItem);
    lpsf->Release();
    TVSORTCB sort = {hItem, TreeViewCompareProc, 0};
    SortChildrenCB(&sort);
}

void CShellTree::OnFolderExpanding(NMHDR* pNMHDR, LRESULT* pResult)
{
    auto* pnmtv = reinterpret_cast<NMTREEVIEWA*>(pNMHDR);
    HTREEITEM hItem = pnmtv->itemNew.hItem;
    // The control sets this flag with the first expansion, so later ones keep the children already
    // read.
    if (!(GetItemState(hItem, TVIS_EXPANDEDONCE) & TVIS_EXPANDEDONCE))
        FillAndSort(hItem);
    *pResult = 0;
}

BOOL CShellTree::FolderPathOf(HTREEITEM hItem, CString& szFolderPath)
{
    auto* lptvid = hItem ? reinterpret_cast<ShellTreeItemData*>(GetItemData(hItem)) : nullptr;
    if (!lptvid)
        return FALSE;
    LPSHELLFOLDER lpsf = nullptr;
    if (FAILED(lptvid->pParentFolder->BindToObject(lptvid->pidlItem, nullptr, IID_IShellFolder,
                                                    reinterpret_cast<void**>(&lpsf))))
        return FALSE;
    // Binding only tests that the item opens as a folder, and the folder itself is not needed.
    lpsf->Release();
    ULONG ulAttrs = SFGAO_FILESYSTEM;
    LPCITEMIDLIST items[1] = {lptvid->pidlItem};
    lptvid->pParentFolder->GetAttributesOf(1, items, &ulAttrs);
    // Virtual folders such as the Control Panel have no place in the file system and so no path.
    // On each failure the caller's string keeps its old value.
    if (!(ulAttrs & SFGAO_FILESYSTEM))
        return FALSE;
    char szBuf[MAX_PATH] = "";
    if (!::SHGetPathFromIDListA(lptvid->pidlFull, szBuf))
        return FALSE;
    szFolderPath = szBuf;
    return TRUE;
}

BOOL CShellTree::GetSelectedFolderPath(CString& szFolderPath)
{
    return FolderPathOf(GetSelectedItem(), szFolderPath);
}

BOOL CShellTree::OnFolderSelected(NMHDR* pNMHDR, LRESULT* pResult, CString& szFolderPath)
{
    // The path is that of the tree's current selection, while the fill below works on itemNew. In
    // a TVN_SELCHANGED notification both are the same item.
    const BOOL bPath = GetSelectedFolderPath(szFolderPath);
    auto* pnmtv = reinterpret_cast<NMTREEVIEWA*>(pNMHDR);
    HTREEITEM hItem = pnmtv->itemNew.hItem;
    if (hItem) {
        TVITEMA tvi = {};
        tvi.mask = TVIF_CHILDREN | TVIF_STATE;
        tvi.hItem = hItem;
        tvi.stateMask = TVIS_EXPANDEDONCE;
        if (GetItem(&tvi) && tvi.cChildren == 1 && !(tvi.state & TVIS_EXPANDEDONCE)) {
            FillAndSort(hItem);
            TVITEMA state = {};
            state.mask = TVIF_STATE;
            state.hItem = hItem;
            // The level was filled without an expansion, so the control has not set the flag.
            // Setting it by hand keeps OnFolderExpanding from filling the level again.
            state.state = TVIS_EXPANDEDONCE;
            state.stateMask = TVIS_EXPANDEDONCE;
            SetItem(&state);
        }
    }
    *pResult = 0;
    return bPath;
}

void CShellTree::GetContextMenu(NMHDR*, LRESULT* pResult)
{
    POINT ptScreen;
    ::GetCursorPos(&ptScreen);
    CPoint pt = ptScreen;
    ScreenToClient(&pt);
    UINT uFlags = 0;
    HTREEITEM hItem = HitTest(pt, &uFlags);
    if (hItem) {
        Select(hItem, TVGN_CARET);
        auto* lptvid = reinterpret_cast<ShellTreeItemData*>(GetItemData(hItem));
        // The menu opens only over the icon or the label. A click on the expand button or the
        // indent just selects the item.
        if (lptvid && (uFlags & (TVHT_ONITEMICON | TVHT_ONITEMLABEL))) {
            CWnd* pOwner = GetParent();
            DoTheMenuThing(pOwner ? pOwner->m_hWnd : m_hWnd, lptvid->pParentFolder, lptvid->pidlItem, &ptScreen);
        }
    }
    *pResult = 0;
}

void CShellTree::OnDeleteShellItem(NMHDR* pNMHDR, LRESULT* pResult)
{
    auto* pnmtv = reinterpret_cast<NMTREEVIEWA*>(pNMHDR);
    auto* lptvid = reinterpret_cast<ShellTreeItemData*>(pnmtv->itemOld.lParam);
    if (lptvid) {
        LPMALLOC lpMalloc = nullptr;
        if (SUCCEEDED(::SHGetMalloc(&lpMalloc))) {
            // Undoes what FillTreeView stored: the reference on the folder, both ID lists and then
            // the record, which must go last as it holds the other pointers.
            lptvid->pParentFolder->Release();
            lpMalloc->Free(lptvid->pidlItem);
            lpMalloc->Free(lptvid->pidlFull);
            lpMalloc->Free(lptvid);
            lpMalloc->Release();
        }
    }
    *pResult = 0;
}

LPSHELLFOLDER CShellTree::GetParentShellFolder(HTREEITEM hItem)
{
    auto* lptvid = reinterpret_cast<ShellTreeItemData*>(GetItemData(hItem));
    // The folder is lent without an extra reference. A caller who keeps it beyond the life of the
    // item must call AddRef.
    return lptvid ? lptvid->pParentFolder : nullptr;
}

LPITEMIDLIST CShellTree::GetFullyQualifiedID(HTREEITEM hItem)
{
    auto* lptvid = reinterpret_cast<ShellTreeItemData*>(GetItemData(hItem));
    // The list still belongs to the item and must not be freed by the caller.
    return lptvid ? lptvid->pidlFull : nullptr;
}

LPITEMIDLIST CShellTree::GetRelativeIDLIST(HTREEITEM hItem)
{
    return GetFullyQualifiedID(hItem);
}

bool CShellTree::SearchTree(HTREEITEM treeNode, CString szSearchName, FindAttribs attr)
{
    szSearchName.MakeUpper();
    // Looks at treeNode and the siblings after it, not at their children. Items without a file
    // system path are passed over. Both sides are compared in upper case, so case does not matter.
    for (HTREEITEM hItem = treeNode; hItem; hItem = GetNextSiblingItem(hItem)) {
        CString strPath;
        if (!FolderPathOf(hItem, strPath))
            continue;
        CString strCompare;
        if (attr == FindByDrive) {
            strCompare = DriveOf(strPath);
        } else {
            strCompare = GetItemText(hItem);
            strCompare.MakeUpper();
        }
        if (strCompare == szSearchName) {
            EnsureVisible(hItem);
            // TunnelTree relies on this selection, as it takes the next level from the selected
            // item.
            Select(hItem, TVGN_CARET);
            return true;
        }
    }
    return false;
}

void CShellTree::TunnelTree(CString szFindPath)
{
    CSHFileInfo info(szFindPath);
    if (!info.Exist()) {
        ::MessageBoxA(m_hWnd, szFindPath, "Folder not found", MB_ICONHAND);
        return;
    }
    if (szFindPath.GetLength() >= MAX_PATH)
        return;
    // With a closing backslash the loop below finds each name, the last one included, by searching
    // for the next separator.
    if (szFindPath.IsEmpty() || szFindPath[szFindPath.GetLength() - 1] != '\\')
        szFindPath += '\\';
    const CString strDrive = DriveOf(szFindPath);
    if (strDrive.IsEmpty() || !SearchTree(GetChildItem(TVI_ROOT), strDrive, FindByDrive))
        return;
    // The directories after the drive, one level at a time.
    int iStart = 3;
    // For "C:\Windows\Fonts\" the first name runs from 3 to the backslash at 10, the second from
    // 11 to 16, and the start then reaches the length 17. Doubled backslashes give empty names,
    // which are skipped.
    while (iStart < szFindPath.GetLength()) {
        const int iEnd = szFindPath.Find('\\', iStart);
        if (iEnd < 0)
            break;
        const CString strName = szFindPath.Mid(iStart, iEnd - iStart);
        iStart = iEnd + 1;
        if (strName.IsEmpty())
            continue;
        // The children are present when the selection made by SearchTree has gone through
        // OnFolderSelected, which fills the level. If a name is not found, the deepest folder
        // reached stays selected.
        HTREEITEM hChild = GetChildItem(GetSelectedItem());
        if (!hChild || !SearchTree(hChild, strName, FindByName))
            break;
    }
}
