/*
 * Runs two popup tool windows that hide on close and report to their owner, and fills one of them
 * with call statistics. The base class stores the owner's handle before creation and sends it the
 * close command and each move. The statistics frame creates its view from within the base
 * OnCreate, then fits its client area to the form. From then on a statistics message carries a
 * helper pointer to the frame, which has the view read four streams and rewrite its fields. The
 * view records the form's margins once, and Layout derives later positions from them.
 */
#include "conference/MiniWindows.h"

#include <lmcore/DShowHelper.h>

#include <algorithm>
#include <string>
#include <utility>

#include "conference/ConferenceResource.h"
#include "conference/ConferenceRules.h"
#include "ui/CustomUIFrame.h"
#include "ui/WindowGeometry.h"

namespace {

// The value fields and the group box each belongs to.
constexpr struct {
  // Both ids must exist in the form, since Layout dereferences the controls it finds.
  UINT id;
  UINT group;
} kFields[] = {
    {IDC_STAT_IN_AUDIO_RATE, IDC_STAT_IN_GROUP},   {IDC_STAT_IN_AUDIO_BYTES, IDC_STAT_IN_GROUP},
    {IDC_STAT_IN_VIDEO_RATE, IDC_STAT_IN_GROUP},   {IDC_STAT_IN_VIDEO_BYTES, IDC_STAT_IN_GROUP},
    {IDC_STAT_IN_VIDEO_FPS, IDC_STAT_IN_GROUP},    {IDC_STAT_OUT_AUDIO_RATE, IDC_STAT_OUT_GROUP},
    {IDC_STAT_OUT_AUDIO_BYTES, IDC_STAT_OUT_GROUP}, {IDC_STAT_OUT_VIDEO_RATE, IDC_STAT_OUT_GROUP},
    {IDC_STAT_OUT_VIDEO_BYTES, IDC_STAT_OUT_GROUP},
};

}  // namespace

/////////////////////////////////////////////////////////////////////////////
// CConferenceMiniWnd

BEGIN_MESSAGE_MAP(CConferenceMiniWnd, CCustomUIMiniWnd)
  ON_WM_SYSCOMMAND()
  ON_WM_MOVE()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CConferenceMiniWnd::CConferenceMiniWnd(const char* title, UINT closeCommand)
    : m_title(title), m_closeCommand(closeCommand) {
  m_bRememberPlacement = TRUE;
  // Set here because PreCreateWindow already reads this section, so a changed title also means a
  // different saved position.
  m_strPlacementSection = title;
}

BOOL CConferenceMiniWnd::Create(CWnd* owner) {
  // Stored before the window exists, because WM_MOVE can arrive during creation. Without an owner
  // nothing is reported.
  m_notify = owner ? owner->m_hWnd : nullptr;
  return CCustomUIMiniWnd::Create(nullptr, m_title, WS_POPUP | WS_CAPTION | WS_SYSMENU, CRect(0, 0, 200, 160), owner);
}

BOOL CConferenceMiniWnd::PreCreateWindow(CREATESTRUCT& cs) {
  CWinApp* app = AfxGetApp();
  auto saved = [&](LPCTSTR entry) {
    // The marker doubles as the default for a missing entry. GetProfileInt returns an unsigned
    // value, so the cast makes the comparison signed.
    return static_cast<int>(app->GetProfileInt(m_strPlacementSection, entry, kPlacementNotSet)) != kPlacementNotSet;
  };
  // Both coordinates must be present. The test of app comes first because the lambda dereferences
  // it.
  m_bSavedPlacement = app && saved("PlacementX") && saved("PlacementY");
  return CCustomUIMiniWnd::PreCreateWindow(cs);
}

void CConferenceMiniWnd::SetClientSize(CSize size) {
  // The adjustment moves left and top below zero, so width and height then cover the whole window.
  // With 3 pixel borders and a 20 pixel caption, 160 x 120 becomes (-3, -23, 163, 123), which is
  // 166 x 146.
  CRect rect(CPoint(0, 0), size);
  ::AdjustWindowRectEx(&rect, GetStyle(), FALSE, GetExStyle());
  SetWindowPos(nullptr, 0, 0, rect.Width(), rect.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CConferenceMiniWnd::OnSysCommand(UINT id, LPARAM lParam) {
  // Windows uses the low four bits internally, so they are masked off: 0xF063 still counts as
  // SC_CLOSE, 0xF060. Returning without the base call keeps the default handling from sending
  // WM_CLOSE, so the window survives.
  if ((id & 0xFFF0) == SC_CLOSE) {
    ShowWindow(SW_HIDE);
    if (m_notify) ::SendMessageA(m_notify, WM_COMMAND, m_closeCommand, 0);
    return;
  }
  CCustomUIMiniWnd::OnSysCommand(id, lParam);
}

void CConferenceMiniWnd::OnMove(int x, int y) {
  CCustomUIMiniWnd::OnMove(x, y);
  if (m_notify) ::SendMessageA(m_notify, WM_MINIWND_MOVED, reinterpret_cast<WPARAM>(m_hWnd), 0);
}

void CConferenceMiniWnd::OnDestroy() {
  // The member is emptied before the call, so the handler cannot run twice, and the local copy
  // stays alive even if the handler sets a new one.
  if (std::function<void()> handler = std::exchange(m_onDestroy, nullptr)) handler();
  CCustomUIMiniWnd::OnDestroy();
}

/////////////////////////////////////////////////////////////////////////////
// CMirrorFrame

BEGIN_MESSAGE_MAP(CMirrorFrame, CConferenceMiniWnd)
  ON_WM_CREATE()
  ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CMirrorFrame::CMirrorFrame() : CConferenceMiniWnd("Mirror", kMirrorCommand) {}

BOOL CMirrorFrame::PreCreateWindow(CREATESTRUCT& cs) {
  if (!CConferenceMiniWnd::PreCreateWindow(cs)) return FALSE;
  // No background brush is given because OnEraseBkgnd paints the whole client area.
  cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorA(nullptr, IDC_ARROW), nullptr, nullptr);
  return TRUE;
}

int CMirrorFrame::OnCreate(LPCREATESTRUCT cs) {
  if (CConferenceMiniWnd::OnCreate(cs) == -1) return -1;
  SetClientSize(CSize(kWidth, kHeight));
  return 0;
}

BOOL CMirrorFrame::OnEraseBkgnd(CDC* dc) {
  CRect client;
  GetClientRect(&client);
  dc->FillSolidRect(&client, kBackground);
  return TRUE;
}

/////////////////////////////////////////////////////////////////////////////
// CStatisticsView

CStatisticsView::CStatisticsView() : CCustomUIFormView(IDD_STATISTICS_VIEW) {}

void CStatisticsView::OnInitialUpdate() {
  // A second pass would append every entry again, measured from controls that Layout may have
  // moved.
  if (IsInitialized()) return;
  // The form's own places, before the first layout.
  for (UINT group : {IDC_STAT_IN_GROUP, IDC_STAT_OUT_GROUP})
    m_groups.emplace_back(group, ChildRect(::GetDlgItem(m_hWnd, static_cast<int>(group))).left);
  for (const auto& field : kFields) {
    const CRect groupRect = ChildRect(::GetDlgItem(m_hWnd, static_cast<int>(field.group)));
    const CRect fieldRect = ChildRect(::GetDlgItem(m_hWnd, static_cast<int>(field.id)));
    // With the group's right edge at 190 and the field's at 180 the gap is 10.
    m_fields.push_back(FIELD{field.id, field.group, groupRect.right - fieldRect.right});
  }
  CCustomUIFormView::OnInitialUpdate();
}

// Groups go first because the fields are placed against their new right edges. In a client 200
// wide, a margin of 7 puts the group at 7 to 193, and a gap of 10 ends the field at 183.
void CStatisticsView::Layout() {
  CRect client;
  GetClientRect(&client);
  if (client.IsRectEmpty() || m_groups.empty()) return;
  for (const auto& [group, margin] : m_groups) {
    CWnd* box = GetDlgItem(group);
    CRect rect = ChildRect(box->m_hWnd);
    rect.left = margin;
    rect.right = client.Width() - margin;
    box->MoveWindow(&rect, FALSE);
  }
  for (const FIELD& field : m_fields) {
    const CRect groupRect = ChildRect(::GetDlgItem(m_hWnd, static_cast<int>(field.group)));
    CWnd* control = GetDlgItem(field.id);
    CRect rect = ChildRect(control->m_hWnd);
    // In a very narrow window the field shrinks to zero width instead of turning inside out.
    rect.right = std::max(rect.left, groupRect.right - field.gap);
    control->MoveWindow(&rect, FALSE);
  }
  // The moves above skip repainting, so one repaint covers them all.
  Invalidate();
}

void CStatisticsView::ApplyFonts() {
  const mfc::CUSTOM_UI_DATA& look = GetCustomUIData();
  // Must precede the bold font, which it would otherwise overwrite on the group boxes.
  PushFontToDescendants(this);
  for (UINT group : {IDC_STAT_IN_GROUP, IDC_STAT_OUT_GROUP})
    GetDlgItem(group)->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(look.hFontBold), TRUE);
}

void CStatisticsView::Clear() {
  SetDlgItemText(IDC_STAT_IN_VIDEO_FPS, "0 fps");
  for (UINT id : {IDC_STAT_IN_AUDIO_RATE, IDC_STAT_IN_VIDEO_RATE, IDC_STAT_OUT_AUDIO_RATE, IDC_STAT_OUT_VIDEO_RATE})
    SetDlgItemText(id, "0.0 Kbps");
  for (UINT id : {IDC_STAT_IN_AUDIO_BYTES, IDC_STAT_IN_VIDEO_BYTES, IDC_STAT_OUT_AUDIO_BYTES, IDC_STAT_OUT_VIDEO_BYTES})
    SetDlgItemText(id, "0.0 Kb");
}

void CStatisticsView::Refresh(CDShowHelperAbstr& helper) {
  // Zeroed so that a structure the helper leaves untouched shows as zeros.
  STREAM_STATISTICS videoIn{}, videoOut{}, audioIn{}, audioOut{};
  helper.GetStatistics(videoIn, STREAM_VIDEO_RECEIVE);
  helper.GetStatistics(videoOut, STREAM_VIDEO_SEND);
  helper.GetStatistics(audioIn, STREAM_AUDIO_RECEIVE);
  helper.GetStatistics(audioOut, STREAM_AUDIO_SEND);
  const struct {
    UINT id;
    std::string text;
  } fields[] = {
      {IDC_STAT_IN_VIDEO_FPS, FormatFrameRate(videoIn.frameRate)},
      {IDC_STAT_IN_VIDEO_RATE, FormatVideoRate(videoIn.bitRate)},
      {IDC_STAT_OUT_VIDEO_RATE, FormatVideoRate(videoOut.bitRate)},
      {IDC_STAT_IN_AUDIO_RATE, FormatAudioRate(audioIn.bitRate)},
      {IDC_STAT_OUT_AUDIO_RATE, FormatAudioRate(audioOut.bitRate)},
      {IDC_STAT_OUT_AUDIO_BYTES, FormatStreamKilobytes(audioOut.bytes)},
      {IDC_STAT_IN_AUDIO_BYTES, FormatStreamKilobytes(audioIn.bytes)},
      {IDC_STAT_IN_VIDEO_BYTES, FormatStreamKilobytes(videoIn.bytes)},
      {IDC_STAT_OUT_VIDEO_BYTES, FormatStreamKilobytes(videoOut.bytes)},
  };
  for (const auto& field : fields) SetDlgItemText(field.id, field.text.c_str());
}

/////////////////////////////////////////////////////////////////////////////
// CStatisticsFrame

BEGIN_MESSAGE_MAP(CStatisticsFrame, CConferenceMiniWnd)
  ON_WM_CREATE()
  ON_WM_SIZE()
  ON_MESSAGE(WM_CUSTOMUI_FONT, &CStatisticsFrame::OnCustomUIFont)
  ON_MESSAGE(CORE_NOTIFY_STATISTICS, &CStatisticsFrame::OnStatistics)
END_MESSAGE_MAP()

CStatisticsFrame::CStatisticsFrame() : CConferenceMiniWnd("Statistics", kStatisticsCommand) {}

BOOL CStatisticsFrame::OnCreateClient(LPCREATESTRUCT, CCreateContext*) {
  m_view = new CStatisticsView;
  // Created with no size; OnSize gives it the client area.
  if (!m_view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, AFX_IDW_PANE_FIRST)) {
    m_view = nullptr;  // a view that fails to create deletes itself
    return FALSE;
  }
  return TRUE;
}

int CStatisticsFrame::OnCreate(LPCREATESTRUCT cs) {
  if (CConferenceMiniWnd::OnCreate(cs) == -1 || !m_view) return -1;
  const CSize form = m_view->GetTotalSize();
  // Each side is raised on its own: a form of 140 x 200 gives 160 x 200.
  SetClientSize(CSize(std::max<LONG>(form.cx, kMinWidth), std::max<LONG>(form.cy, kMinHeight)));
  OnCustomUIFont(0, 0);
  m_view->Clear();
  return 0;
}

void CStatisticsFrame::OnSize(UINT type, int cx, int cy) {
  CConferenceMiniWnd::OnSize(type, cx, cy);
  // The pointer is set before the view's window exists, so the handle is checked too.
  if (m_view && m_view->m_hWnd) m_view->MoveWindow(0, 0, cx, cy);
}

LRESULT CStatisticsFrame::OnCustomUIFont(WPARAM, LPARAM) {
  SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(GetCustomUIData().hFont), TRUE);
  if (m_view) m_view->ApplyFonts();
  return 0;
}

LRESULT CStatisticsFrame::OnStatistics(WPARAM wParam, LPARAM) {
  auto* helper = reinterpret_cast<CDShowHelperAbstr*>(wParam);
  // The helper is used only while the message is handled and is not kept.
  if (helper && m_view) m_view->Refresh(*helper);
  return 1;
}
