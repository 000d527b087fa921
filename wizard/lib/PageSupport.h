// Small helpers the wizard's pages share.
#pragma once

#include <afxdlgs.h>

// The text of a combo box's selected entry, "" without one.
CString SelectedText(const CComboBox& list);
// Selects what a combo box's string search finds for the name (from the
// second entry on, wrapping); nothing when it finds nothing.
void SelectByPrefix(CComboBox& list, const CString& name);
// An error box ("Error", error icon) owned by the window.
void ShowError(CWnd* owner, LPCTSTR text);
// The caption band's title and subtitle, and the wizard buttons, of the page's sheet.
void SetBand(CPropertyPage* page, LPCTSTR title, LPCTSTR subtitle);
void SetButtons(CPropertyPage* page, DWORD buttons);
// Presses Next for a skip button; Next may be disabled while no device is listed.
void PressNext(CPropertyPage* page);
// Opens a web page in the default browser.
void OpenPage(LPCTSTR url);
