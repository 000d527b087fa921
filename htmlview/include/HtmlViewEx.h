#pragma once
// LmHtml: a form view that hosts the system web browser control
// (CHtmlViewEx), the control site that answers the browser's document-host
// callbacks (CHtmlViewExSite) and the container manager that makes that
// site (CHtmlViewExOccManager).
//
// Links whose url begins with "app:" reach the application through
// CHtmlViewEx::OnAppCmd instead of the network. The command text and the
// post data come from the page: they are untrusted input.

#include <afxcoll.h>
#include <afxdisp.h>
#include <afxext.h>
#include <afxocc.h>

#include <docobj.h>
#include <exdisp.h>
#include <mshtmhst.h>
#include <mshtml.h>
#include <shlobj.h>

// The command group of the browser's own commands (find 1, view source 2,
// internet options 3), executed by the document's IOleCommandTarget.
extern "C" AFX_EXT_DATA const GUID CGID_IWebBrowser;

class CHtmlViewEx;

// The site of the browser control: the host flags and the custom help,
// message and context-menu modes that the browser asks for through
// IDocHostUIHandler and IDocHostShowUI.
class AFX_EXT_CLASS CHtmlViewExSite : public COleControlSite {
public:
    explicit CHtmlViewExSite(COleControlContainer* pCtrlCont);

    // The container's window, when it is a view.
    CView* GetView() const;
    // The automation dispatch of that view's document (no reference
    // added), or null.
    IDispatch* GetDispatch() const;

    void SetHostInfo_Flags(DWORD dwFlags) { m_dwHostInfoFlags = dwFlags; }
    DWORD GetHostInfo_Flags() const { return m_dwHostInfoFlags; }
    void SetHostInfo_DblClk(DWORD dwMode) { m_dwDblClk = dwMode; }
    DWORD GetHostInfo_DblClk() const { return m_dwDblClk; }
    void UseCustomHelp(BOOL bUse) { m_bCustomHelp = bUse; }
    void UseCustomMessage(BOOL bUse) { m_bCustomMessage = bUse; }
    void UseCustomContextMenu(BOOL bUse) { m_bCustomContextMenu = bUse; }
    void UseAdvancedContextMenu(BOOL bUse) { m_bAdvancedContextMenu = bUse; }

    DWORD m_dwHostInfoFlags;  // DOCHOSTUIFLAG bits
    DWORD m_dwDblClk;         // DOCHOSTUIDBLCLK mode
    BOOL m_bCustomHelp;
    BOOL m_bCustomMessage;
    BOOL m_bCustomContextMenu;
    BOOL m_bAdvancedContextMenu;

    BEGIN_INTERFACE_PART(DocHostUIHandler, IDocHostUIHandler)
        STDMETHOD(ShowContextMenu)(DWORD dwID, POINT* ppt, IUnknown* pcmdtReserved, IDispatch* pdispReserved) override;
        STDMETHOD(GetHostInfo)(DOCHOSTUIINFO* pInfo) override;
        STDMETHOD(ShowUI)(DWORD dwID, IOleInPlaceActiveObject* pActiveObject, IOleCommandTarget* pCommandTarget,
                          IOleInPlaceFrame* pFrame, IOleInPlaceUIWindow* pDoc) override;
        STDMETHOD(HideUI)() override;
        STDMETHOD(UpdateUI)() override;
        STDMETHOD(EnableModeless)(BOOL fEnable) override;
        STDMETHOD(OnDocWindowActivate)(BOOL fActivate) override;
        STDMETHOD(OnFrameWindowActivate)(BOOL fActivate) override;
        STDMETHOD(ResizeBorder)(LPCRECT prcBorder, IOleInPlaceUIWindow* pUIWindow, BOOL fFrameWindow) override;
        STDMETHOD(TranslateAccelerator)(LPMSG lpMsg, const GUID* pguidCmdGroup, DWORD nCmdID) override;
        STDMETHOD(GetOptionKeyPath)(LPOLESTR* pchKey, DWORD dw) override;
        STDMETHOD(GetDropTarget)(IDropTarget* pDropTarget, IDropTarget** ppDropTarget) override;
        STDMETHOD(GetExternal)(IDispatch** ppDispatch) override;
        STDMETHOD(TranslateUrl)(DWORD dwTranslate, LPWSTR pchURLIn, LPWSTR* ppchURLOut) override;
        STDMETHOD(FilterDataObject)(IDataObject* pDO, IDataObject** ppDORet) override;
    END_INTERFACE_PART(DocHostUIHandler)

    BEGIN_INTERFACE_PART(DocHostShowUI, IDocHostShowUI)
        STDMETHOD(ShowMessage)(HWND hwnd, LPOLESTR lpstrText, LPOLESTR lpstrCaption, DWORD dwType,
                               LPOLESTR lpstrHelpFile, DWORD dwHelpContext, LRESULT* plResult) override;
        STDMETHOD(ShowHelp)(HWND hwnd, LPOLESTR pszHelpFile, UINT uCommand, DWORD dwData, POINT ptMouse,
                            IDispatch* pDispatchObjectHit) override;
    END_INTERFACE_PART(DocHostShowUI)

    DECLARE_INTERFACE_MAP()

private:
    // The container's window when it is an HTML view, which the custom
    // modes call.
    CHtmlViewEx* GetHtmlView() const;
};

// Makes CHtmlViewExSite sites and remembers the last one it made.
class AFX_EXT_CLASS CHtmlViewExOccManager : public COccManager {
public:
    CHtmlViewExOccManager() = default;
    CHtmlViewExOccManager(const CHtmlViewExOccManager&) = default;
    CHtmlViewExOccManager& operator=(const CHtmlViewExOccManager&) = default;

    // A CHtmlViewExSite, remembered; null (and null remembered) when it
    // cannot be allocated.
    COleControlSite* CreateSite(COleControlContainer* pCtrlCont) override;

    CHtmlViewExSite* m_pLastSite = nullptr;
};

// A form view whose client area is the web browser control (child id
// AFX_IDW_PANE_FIRST). Create it on the heap: like every view it deletes
// itself when its window goes, also when Create fails.
class AFX_EXT_CLASS CHtmlViewEx : public CFormView {
    DECLARE_DYNCREATE(CHtmlViewEx)
public:
    CHtmlViewEx();
    ~CHtmlViewEx() override;

    // Creates the view window, installs a container manager of its own as
    // the application's, and the browser control over the client area.
    // FALSE, with both windows destroyed, when the control or its
    // IWebBrowser2 cannot be had.
    BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                UINT nID, CCreateContext* pContext = nullptr) override;
    BOOL OnAmbientProperty(COleControlSite* pSite, DISPID dispid, VARIANT* pvar) override;
    void OnDraw(CDC* pDC) override;

    // Browser events and hooks, in this order.
    virtual void OnNavigateComplete2(LPCTSTR strURL);
    virtual void OnBeforeNavigate2(LPCTSTR lpszURL, DWORD nFlags, LPCTSTR lpszTargetFrameName,
                                   CByteArray& baPostedData, LPCTSTR lpszHeaders, BOOL* pbCancel);
    virtual void OnBeforeNavigate2(LPCTSTR lpszURL, DWORD nFlags, LPCTSTR lpszTargetFrameName,
                                   LPCTSTR lpszPostedData, LPCTSTR lpszHeaders, BOOL* pbCancel);
    // Shows the text in the parent frame's message bar unless status texts are off.
    virtual void OnStatusTextChange(LPCTSTR lpszText);
    virtual void OnProgressChange(long nProgress, long nProgressMax);
    virtual void OnCommandStateChange(long nCommand, BOOL bEnable);
    virtual void OnDownloadBegin();
    virtual void OnDownloadComplete();
    virtual void OnTitleChange(LPCTSTR lpszText);
    virtual void OnPropertyChange(LPCTSTR lpszProperty);
    virtual void OnNewWindow2(LPDISPATCH* ppDisp, BOOL* pbCancel);
    virtual void OnDocumentComplete(LPCTSTR lpszURL);
    virtual void OnQuit();
    virtual void OnVisible(BOOL bVisible);
    virtual void OnToolBar(BOOL bToolBar);
    virtual void OnMenuBar(BOOL bMenuBar);
    virtual void OnStatusBar(BOOL bStatusBar);
    virtual void OnFullScreen(BOOL bFullScreen);
    virtual void OnTheaterMode(BOOL bTheaterMode);
    // Prints the document (ID_FILE_PRINT).
    virtual void OnFilePrint();
    virtual void OnAddressBar(BOOL bAddressBar);
    // An "app:" link: the rest of the url as given and the post data as a
    // string, both from the page (untrusted).
    virtual void OnAppCmd(LPCTSTR lpszWhat, LPCTSTR lpszPostData);
    virtual void OnAdvancedContextMenu(DWORD dwID, CPoint point, IUnknown* pCommandTarget, IDispatch* pObject);
    virtual void OnShowHelp(HWND hWnd, LPCTSTR lpszHelpFile, UINT nCommand, DWORD dwData, POINT ptMouse,
                            IDispatch* pObject);
    // Shows a standard message box and stores its result.
    virtual void OnShowMessage(HWND hWnd, LPCTSTR lpszText, LPCTSTR lpszCaption, DWORD dwType,
                               LPCTSTR lpszHelpFile, DWORD dwHelpContext, long* plResult);
    virtual void OnViewSource();
    virtual void OnToolsInternetOptions();
    virtual void OnEditCut();
    virtual void OnEditCopy();
    virtual void OnEditPaste();
    virtual void OnEditSelectall();
    virtual void OnEditFindOnThisPage();
    virtual void OnWindowSetResizable(BOOL bResizable);
    virtual void OnWindowClosing(BOOL bIsChildWindow, BOOL* pbCancel);
    virtual void OnWindowSetLeft(long nLeft);
    virtual void OnWindowSetTop(long nTop);
    virtual void OnWindowSetWidth(long nWidth);
    virtual void OnWindowSetHeight(long nHeight);
    virtual void OnClientToHostWindow(long* pcx, long* pcy);
    virtual void OnSetSecureLockIcon(long nSecureLockIcon);
    virtual void OnFileDownload(BOOL* pbCancel);
    // The event handlers behind the hooks above.
    virtual void NavigateComplete2(LPDISPATCH pDisp, VARIANT* URL);
    virtual void BeforeNavigate2(LPDISPATCH pDisp, VARIANT* URL, VARIANT* Flags, VARIANT* TargetFrameName,
                                 VARIANT* PostData, VARIANT* Headers, BOOL* pbCancel);
    virtual void DocumentComplete(LPDISPATCH pDisp, VARIANT* URL);

    // Navigation. Post data goes as a byte safe array; a length of 0
    // takes the data as a string.
    void Navigate(LPCTSTR lpszURL, DWORD dwFlags = 0, LPCTSTR lpszTargetFrameName = nullptr,
                  LPCTSTR lpszHeaders = nullptr, LPVOID lpvPostData = nullptr, DWORD dwPostDataLen = 0);
    void Navigate2(LPCITEMIDLIST pIDL, DWORD dwFlags = 0, LPCTSTR lpszTargetFrameName = nullptr);
    void Navigate2(LPCTSTR lpszURL, DWORD dwFlags, CByteArray& baPostedData, LPCTSTR lpszTargetFrameName = nullptr,
                   LPCTSTR lpszHeaders = nullptr);
    void Navigate2(LPCTSTR lpszURL, DWORD dwFlags = 0, LPCTSTR lpszTargetFrameName = nullptr,
                   LPCTSTR lpszHeaders = nullptr, LPVOID lpvPostData = nullptr, DWORD dwPostDataLen = 0);
    // A page of the current resource module ("res://module/name").
    BOOL LoadFromResource(LPCTSTR lpszResource);
    BOOL LoadFromResource(UINT nRes);

    // The browser's properties (a created view).
    void GoBack();
    void GoForward();
    void GoHome();
    void GoSearch();
    void Refresh();
    void Refresh2(int nLevel);
    void Stop();
    CString GetType() const;
    CString GetLocationName() const;
    CString GetLocationURL() const;
    CString GetFullName() const;
    long GetLeft() const;
    long GetTop() const;
    long GetHeight() const;
    void SetLeft(long nNewValue);
    void SetTop(long nNewValue);
    void SetHeight(long nNewValue);
    BOOL GetVisible() const;
    void SetVisible(BOOL bNewValue);
    BOOL GetMenuBar() const;
    void SetMenuBar(BOOL bNewValue);
    BOOL GetStatusBar() const;
    void SetStatusBar(BOOL bNewValue);
    BOOL GetFullScreen() const;
    void SetFullScreen(BOOL bNewValue);
    BOOL GetTheaterMode() const;
    void SetTheaterMode(BOOL bNewValue);
    BOOL GetAddressBar() const;
    void SetAddressBar(BOOL bNewValue);
    BOOL GetRegisterAsBrowser() const;
    void SetRegisterAsBrowser(BOOL bNewValue);
    BOOL GetRegisterAsDropTarget() const;
    void SetRegisterAsDropTarget(BOOL bNewValue);
    int GetToolBar() const;
    void SetToolBar(int nNewValue);
    BOOL GetOffline() const;
    void SetOffline(BOOL bNewValue);  // also the offline ambient property
    BOOL GetSilent() const;
    void SetSilent(BOOL bNewValue);  // also the silent ambient property
    BOOL GetBusy() const;
    READYSTATE GetReadyState() const;
    BOOL GetTopLevelContainer() const;
    // Interfaces the caller releases.
    LPDISPATCH GetApplication() const;
    LPDISPATCH GetParentBrowser() const;
    LPDISPATCH GetContainer() const;
    LPDISPATCH GetHtmlDocument() const;
    OLECMDF QueryStatusWB(OLECMDID cmdID) const;
    void ExecWB(OLECMDID cmdID, OLECMDEXECOPT cmdexecopt, VARIANT* pvaIn, VARIANT* pvaOut);
    void PutProperty(LPCTSTR lpszProperty, const VARIANT& vtValue);
    void PutProperty(LPCTSTR lpszPropertyName, long lValue);
    void PutProperty(LPCTSTR lpszPropertyName, short nValue);
    void PutProperty(LPCTSTR lpszPropertyName, LPCTSTR lpszValue);
    void PutProperty(LPCTSTR lpszPropertyName, double dValue);
    BOOL GetProperty(LPCTSTR lpszProperty, CString& strValue);
    COleVariant GetProperty(LPCTSTR lpszProperty);

    // View settings.
    void SetNoStatusText(BOOL bNoStatusText) { m_bNoStatusText = bNoStatusText; }
    CString GetUserAgent() const { return m_strUserAgent; }
    void SetUserAgent(LPCTSTR lpszUserAgent) { m_strUserAgent = lpszUserAgent; }
    // Zoom level 0..4, re-applied after every completed document.
    void SetFontSize(int nSize);
    int GetFontSize();
    // Executes a command of CGID_IWebBrowser on the document.
    void ExecCmdTarget(DWORD nCmdID);

    // The flags and modes of the browser's site (after Create).
    void SetUI_Flags(DWORD dwFlags);
    DWORD GetUI_Flags() const;
    void SetUI_DblClk(DWORD dwMode);
    DWORD GetUI_DblClk() const;
    void UseCustomHelp(BOOL bUse);
    void UseCustomMessage(BOOL bUse);
    void UseCustomContextMenu(BOOL bUse);
    void UseAdvancedContextMenu(BOOL bUse);
    BOOL GetUIFlag_Dialog() const { return GetUIFlag(DOCHOSTUIFLAG_DIALOG); }
    void SetUIFlag_Dialog(BOOL bSet) { SetUIFlag(DOCHOSTUIFLAG_DIALOG, bSet); }
    BOOL GetUIFlag_DisableHelpMenu() const { return GetUIFlag(DOCHOSTUIFLAG_DISABLE_HELP_MENU); }
    void SetUIFlag_DisableHelpMenu(BOOL bSet) { SetUIFlag(DOCHOSTUIFLAG_DISABLE_HELP_MENU, bSet); }
    BOOL GetUIFlag_No3dBorder() const { return GetUIFlag(DOCHOSTUIFLAG_NO3DBORDER); }
    void SetUIFlag_No3dBorder(BOOL bSet) { SetUIFlag(DOCHOSTUIFLAG_NO3DBORDER, bSet); }
    BOOL GetUIFlag_NoScrollbar() const { return GetUIFlag(DOCHOSTUIFLAG_SCROLL_NO); }
    void SetUIFlag_NoScrollbar(BOOL bSet) { SetUIFlag(DOCHOSTUIFLAG_SCROLL_NO, bSet); }
    BOOL GetUIFlag_DisableScriptInactive() const { return GetUIFlag(DOCHOSTUIFLAG_DISABLE_SCRIPT_INACTIVE); }
    void SetUIFlag_DisableScriptInactive(BOOL bSet) { SetUIFlag(DOCHOSTUIFLAG_DISABLE_SCRIPT_INACTIVE, bSet); }
    BOOL GetUIFlag_OpenNewWin() const { return GetUIFlag(DOCHOSTUIFLAG_OPENNEWWIN); }
    void SetUIFlag_OpenNewWin(BOOL bSet) { SetUIFlag(DOCHOSTUIFLAG_OPENNEWWIN, bSet); }
    BOOL GetUIFlag_DisableOffscreen() const { return GetUIFlag(DOCHOSTUIFLAG_DISABLE_OFFSCREEN); }
    void SetUIFlag_DisableOffscreen(BOOL bSet) { SetUIFlag(DOCHOSTUIFLAG_DISABLE_OFFSCREEN, bSet); }
    BOOL GetUIFlag_FlatScrollbar() const { return GetUIFlag(DOCHOSTUIFLAG_FLAT_SCROLLBAR); }
    void SetUIFlag_FlatScrollbar(BOOL bSet) { SetUIFlag(DOCHOSTUIFLAG_FLAT_SCROLLBAR, bSet); }
    BOOL GetUIFlag_DivBlockDefault() const { return GetUIFlag(DOCHOSTUIFLAG_DIV_BLOCKDEFAULT); }
    void SetUIFlag_DivBlockDefault(BOOL bSet) { SetUIFlag(DOCHOSTUIFLAG_DIV_BLOCKDEFAULT, bSet); }
    BOOL GetUIFlag_ActivateClientHitOnly() const { return GetUIFlag(DOCHOSTUIFLAG_ACTIVATE_CLIENTHIT_ONLY); }
    void SetUIFlag_ActivateClientHitOnly(BOOL bSet) { SetUIFlag(DOCHOSTUIFLAG_ACTIVATE_CLIENTHIT_ONLY, bSet); }

    // Form fields of the current document and post data.
    // The decoded value of a field of URL-encoded post data; empty when
    // the data has no field of that name.
    static CString GetValueFromPostData(LPCTSTR lpszPostData, LPCTSTR lpszName);
    // Elements by name attribute, with a reference the caller releases;
    // null without a document or a matching element.
    IDispatch* GetInputElementByName(LPCTSTR lpszName);
    IDispatch* GetSelectElementByName(LPCTSTR lpszName);
    IDispatch* GetTextAreaElementByName(LPCTSTR lpszName);
    BOOL SetInputTextValue(LPCTSTR lpszName, LPCTSTR lpszValue);
    CString GetInputTextValue(LPCTSTR lpszName);
    BOOL RemoveAllOptionElements(LPCTSTR lpszName);
    BOOL AddOptionElement(LPCTSTR lpszSelectName, LPCTSTR lpszText, LPCTSTR lpszValue, BOOL bSelected,
                          BOOL bDefaultSelected, long nIndex);
    // Not supported: they return FALSE and change nothing.
    BOOL SetCheck(LPCTSTR lpszName);
    BOOL ClearCheck(LPCTSTR lpszName);
    BOOL ClearSelection(LPCTSTR lpszName);
    BOOL SetRadioSelected(LPCTSTR lpszName, int nIndex);
    BOOL SetRadioDisabled(LPCTSTR lpszName, int nIndex);
    BOOL SetOptionSelected(LPCTSTR lpszName, LPCTSTR lpszValue);
    BOOL SetButtonAction(LPCTSTR lpszName, LPCTSTR lpszAction);

protected:
    static CString ProcessCharCodes(LPCTSTR lpszText);
    static char CharTokenToChar(const CString& strToken);
    void RemoveAllOptionElements_(IHTMLSelectElement* pSelect);
    IHTMLOptionElementFactory* GetOptionElementFactory();

    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnPaint();
    afx_msg void OnDestroy();

    CHtmlViewExOccManager* m_pOccManager;  // made by Create, freed with the view
    int m_nFontSize;                       // 0..4, -1 = never set
    BOOL m_bNoStatusText;
    BOOL m_bOffline;
    BOOL m_bSilent;
    CString m_strUserAgent;
    IWebBrowser2* m_pBrowserApp;
    CWnd m_wndBrowser;

    DECLARE_MESSAGE_MAP()
    DECLARE_EVENTSINK_MAP()

private:
    // The browser control's site, while the control lives.
    CHtmlViewExSite* GetSite() const;
    BOOL GetUIFlag(DWORD dwFlag) const { return (GetUI_Flags() & dwFlag) != 0; }
    void SetUIFlag(DWORD dwFlag, BOOL bSet);
    // The document's element of the given interface and name.
    IDispatch* GetElementByName(LPCTSTR lpszName, REFIID iidElement);
    void Navigate2Location(VARIANT& location, DWORD dwFlags, LPCTSTR lpszTargetFrameName, LPCTSTR lpszHeaders,
                           VARIANT& postData);
    // The document's IOleCommandTarget, or null.
    IOleCommandTarget* GetDocumentCommandTarget() const;
    // Frees the view's manager; the framework's default replaces it when installed.
    void ReleaseManager();

    CHtmlViewExSite* m_pBrowserSite;
};
