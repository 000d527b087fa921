// The options window: COptionsFrame, a fixed-size frame with a header bar,
// and its view COptionsView with the tree of thirteen pages, the page area
// and the OK, Cancel and Apply buttons. A page is read when it is first
// shown; Apply checks every read page in tree order before it writes any,
// writes them all and tells the master window that settings changed.
#pragma once

#include <afxwin.h>
#include <afxcmn.h>

#include "options/OptionsSection.h"
#include "ui/CustomUIFrame.h"
#include "ui/CustomUIViews.h"

// Starts the tuning wizard for the window (its error box owned by it);
// false when it cannot be started.
using TuningWizardLauncher = bool (*)(HWND owner);

class COptionsView : public CCustomUIFormView {
  DECLARE_DYNCREATE(COptionsView)
 public:
  COptionsView();
  void OnInitialUpdate() override;
  void DoDataExchange(CDataExchange* pDX) override;

  CTreeCtrl& Tree() { return m_tree; }
  CWnd& PageArea() { return m_pageArea; }

 protected:
  CTreeCtrl m_tree;
  mfc::CBorder m_pageArea;
  CImageList m_images;
  BOOL m_pagesBuilt;
};

class COptionsFrame : public CCustomUIFrameWnd {
  DECLARE_DYNAMIC(COptionsFrame)
 public:
  // The page to preselect is a page's template id; 0 or an unknown id
  // selects the first page.
  COptionsFrame(HWND masterWindow, int pageToSelect);

  HWND GetMasterWindow() const { return m_masterWindow; }
  COptionsView* GetOptionsView() const { return m_view; }
  // The page of a tree item, and the first page (tree pre-order) of a
  // template id; null when none.
  COptionsSection* SectionOf(HTREEITEM item) const;
  COptionsSection* FindSection(int templateId) const;
  // Selects the page of the template id (posted); nothing for an unknown id.
  void SelectSection(int templateId);
  // Checks the read pages, then writes them and sends WM_SETTINGS_CHANGED;
  // false when a page refused (nothing is written then).
  BOOL ApplySettings();

  // The wizard launcher of the Audio/Video Tuning page, for every options
  // window of the process.
  static void SetTuningWizardLauncher(TuningWizardLauncher launcher);
  static TuningWizardLauncher GetTuningWizardLauncher();

  BOOL PreCreateWindow(CREATESTRUCT& cs) override;

 protected:
  BOOL OnCreateClient(LPCREATESTRUCT cs, CCreateContext* context) override;
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnDestroy();
  afx_msg LRESULT OnInitDialog(WPARAM wParam, LPARAM lParam);
  afx_msg void OnItemExpanding(NMHDR* header, LRESULT* result);
  afx_msg void OnItemExpanded(NMHDR* header, LRESULT* result);
  afx_msg void OnTreeDoubleClick(NMHDR* header, LRESULT* result);
  afx_msg void OnSelChanged(NMHDR* header, LRESULT* result);
  afx_msg void OnOK();
  afx_msg void OnApply();
  afx_msg void OnCancel();
  afx_msg LRESULT OnChildRefresh(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT ForwardToSections(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

  COptionsSection* AddSection(CRuntimeClass* pageClass, COptionsSection* parent, int& imageIndex);
  HTREEITEM InsertSectionItem(COptionsSection* page, COptionsSection* parent, int imageIndex);
  BOOL ValidateSections();
  void SaveSections();
  // The next item after `item` in tree pre-order, null after the last.
  HTREEITEM NextInPreOrder(HTREEITEM item) const;

  HWND m_masterWindow;
  COptionsView* m_view;
  int m_pageToSelect;
  HTREEITEM m_itemToSelect;
};
