/*
 * Gives the pages null-tolerant access to their sheet and to combo box text. The sheet helpers
 * look the sheet up through WizardOf on each call and do nothing for a page outside a wizard.
 */
#include "PageSupport.h"

#include <shellapi.h>

#include <string>
#include <vector>

#include "MorvaneDlg.h"
#include "WizardRules.h"

CString SelectedText(const CComboBox& list) {
    CString text;
    // Without a selection the index is -1, so the text stays empty, which callers read as no
    // device.
    int index = list.GetCurSel();
    if (index >= 0)
        list.GetLBText(index, text);
    return text;
}

void SelectByPrefix(CComboBox& list, const CString& name) {
    std::vector<std::string> entries;
    for (int i = 0; i < list.GetCount(); ++i) {
        CString entry;
        list.GetLBText(i, entry);
        entries.emplace_back(entry.GetString());
    }
    // An index of -1 clears the selection.
    list.SetCurSel(wizard::FindPrefixEntry(entries, name.GetString()));
}

void ShowError(CWnd* owner, LPCTSTR text) { ::MessageBoxA(owner->GetSafeHwnd(), text, "Error", MB_OK | MB_ICONERROR); }

void SetBand(CPropertyPage* page, LPCTSTR title, LPCTSTR subtitle) {
    if (CMorvaneDlg* sheet = WizardOf(page)) {
        sheet->SetStepTitle(title);
        sheet->SetStepSubtitle(subtitle);
    }
}

void SetButtons(CPropertyPage* page, DWORD buttons) {
    if (CMorvaneDlg* sheet = WizardOf(page))
        sheet->SetWizardButtons(buttons);
}

// Presses Next for a skip button; Next may be disabled while no device is listed.
void PressNext(CPropertyPage* page) {
    if (CMorvaneDlg* sheet = WizardOf(page)) {
        // A disabled button would ignore the press, so enabling comes first.
        sheet->EnableNext(TRUE);
        sheet->PressButton(PSBTN_NEXT);
    }
}

void OpenPage(LPCTSTR url) { ::ShellExecuteA(nullptr, "open", url, nullptr, nullptr, SW_SHOW); }
