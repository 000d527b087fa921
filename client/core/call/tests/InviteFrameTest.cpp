// The invitations window on alice's master window: the records of the peer
// pushed through the test server as bob's, the answers read from the
// server's log, and the list driven by mouse and keys.
#include "CallWindowsTestSupport.h"
#include "call/InviteFrame.h"

using namespace calltest;
using namespace sessiontest;

CTestApp theApp;

namespace {

constexpr uint32_t kStranger = 4711;  // no contact of alice's

class InviteFrameTest : public CallWindowsTest {
 protected:
  CInviteFrame* Frame() {
    HWND window = Master().FindChildWindow(CHILD_INVITATIONS, 0);
    return window ? static_cast<CInviteFrame*>(CWnd::FromHandlePermanent(window)) : nullptr;
  }
  // A record of the peer as the server relays it to alice.
  bool PushInvitation(uint32_t from, uint32_t flags, uint32_t port = 2972, int callType = CALL_AUDIO_VIDEO,
                      const char* reason = "") {
    return Push(kAlice, "{\"type\":41,\"from\":" + std::to_string(from) + ",\"to\":12,\"address\":" +
                            std::to_string((flags & 1) || flags == 2 ? kLoopback : 0) + ",\"callType\":" +
                            std::to_string(callType) + ",\"port\":" + std::to_string(port) + ",\"reason\":\"" +
                            reason + "\",\"flags\":" + std::to_string(flags) + "}");
  }
  const CInviteInfo* Entry(uint32_t peer) {
    CInviteFrame* frame = Frame();
    return frame ? frame->Model()->FindByPeer(peer) : nullptr;
  }
  bool WaitState(uint32_t peer, int state) {
    return PumpUntil([&] { return Entry(peer) && Entry(peer)->state == state; });
  }
  // The invitation record from alice that the server got after `after`.
  testserver::JsonValue WaitAnswer(long long after) { return WaitIn(MSG_INVITATION, after); }
  static uint32_t Number(const testserver::JsonValue& record, const char* name) {
    const testserver::JsonValue* value = record.Find(name);
    return value ? static_cast<uint32_t>(value->number()) : 0xDEADBEEF;
  }
  // Presses and releases the mouse on a button of the expanded row.
  void ClickButton(int which) {
    CInviteList& list = Frame()->List();
    const CPoint center = list.GetButton(which).rect.CenterPoint();
    list.PostMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(center.x, center.y));
    list.PostMessage(WM_LBUTTONUP, 0, MAKELPARAM(center.x, center.y));
  }
  int ListHeight() {
    CRect client;
    Frame()->List().GetClientRect(&client);
    return client.Height();
  }
};

TEST_F(InviteFrameTest, CrossingOffersStartTheCallOnBothSidesAndThisSideListens) {
  long long after = LastSeq();
  Send(WM_MASTER_INVITE, kBob, CALL_AUDIO_VIDEO);
  CInviteFrame* frame = Frame();
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(frame->IsWindowVisible());
  EXPECT_TRUE(frame->GetExStyle() & WS_EX_TOPMOST);
  EXPECT_FALSE(frame->GetStyle() & (WS_THICKFRAME | WS_MAXIMIZEBOX));
  const testserver::JsonValue offer = WaitAnswer(after);
  ASSERT_FALSE(offer.IsNull());
  EXPECT_EQ(Number(offer, "from"), kAlice);
  EXPECT_EQ(Number(offer, "to"), kBob);
  EXPECT_EQ(Number(offer, "flags"), 1u);  // alice can be reached
  EXPECT_EQ(Number(offer, "port"), 1972u);
  EXPECT_EQ(Number(offer, "address"), kLoopback);
  EXPECT_EQ(Number(offer, "callType"), 1u);
  ASSERT_TRUE(WaitState(kBob, INVITE_OUT_WAITING));

  // Bob's own offer crosses alice's and replaces it; his acceptance of
  // alice's offer then starts the call: alice is reachable, so she listens.
  after = LastSeq();
  ASSERT_TRUE(PushInvitation(kBob, 1));
  ASSERT_TRUE(WaitState(kBob, INVITE_IN_OFFER));
  ASSERT_TRUE(PushInvitation(kBob, 2));
  ASSERT_TRUE(PumpUntil([&] { return starts.size() == 1; }));
  EXPECT_EQ(starts[0].peerId, kBob);
  EXPECT_EQ(starts[0].callType, 1u);
  EXPECT_EQ(starts[0].peerAddress, 0u);
  EXPECT_EQ(starts[0].peerPort, 2972u);
  // Nothing more was sent, and the empty window closed itself.
  ASSERT_TRUE(PumpUntil([&] { return Frame() == nullptr; }));
  EXPECT_TRUE(WaitIn(MSG_INVITATION, after, 300).IsNull());
}

TEST_F(InviteFrameTest, AForgedAcceptOfAPlainOfferStartsNothing) {
  ASSERT_TRUE(PushInvitation(kBob, 1));
  ASSERT_TRUE(WaitState(kBob, INVITE_IN_OFFER));
  ASSERT_TRUE(PushInvitation(kBob, 2));
  // Records are handled in order: once carol's offer shows, bob's was seen.
  ASSERT_TRUE(PushInvitation(kCarol, 1));
  ASSERT_TRUE(WaitState(kCarol, INVITE_IN_OFFER));
  EXPECT_TRUE(starts.empty());
  EXPECT_EQ(Entry(kBob)->state, INVITE_IN_OFFER);
}

TEST_F(InviteFrameTest, TheListGrowsToFiveRows) {
  const uint32_t peers[] = {kBob, kCarol, 2, 4711, 4712, 4713};
  const int heights[] = {80, 110, 140, 170, 200, 200};
  for (size_t i = 0; i < std::size(peers); ++i) {
    ASSERT_TRUE(PushInvitation(peers[i], 1));
    ASSERT_TRUE(PumpUntil([&] { return Frame() && Frame()->Model()->Items().size() == i + 1; }));
    EXPECT_EQ(ListHeight(), heights[i]) << i + 1;
    EXPECT_EQ(Frame()->List().GetCount(), static_cast<int>(i + 1));
  }
  // The newest offer is selected and expanded.
  EXPECT_EQ(Frame()->List().GetExpandedItem(), 5);
  EXPECT_EQ(Frame()->List().GetItemHeight(5), 80);
  EXPECT_EQ(Frame()->List().GetItemHeight(0), 30);
}

TEST_F(InviteFrameTest, TextsFollowThePeersDetailsAndStatus) {
  ASSERT_TRUE(PushInvitation(kBob, 1));
  // Bob is a contact: his details come at once, with the invitation alert.
  ASSERT_TRUE(PumpUntil([&] { return Entry(kBob) && Entry(kBob)->detailsKnown; }));
  EXPECT_EQ(Entry(kBob)->lines[0], "bob invite you to video conference");
  EXPECT_EQ(Entry(kBob)->lines[1], "From: Bob Baker, United States");
  EXPECT_EQ(Entry(kBob)->lines[2].front(), '[');
  std::vector<ALERT> invited;
  for (const ALERT& alert : presenter.alerts) {
    if (alert.text.find(L"invited") != std::wstring::npos) invited.push_back(alert);
  }
  ASSERT_EQ(invited.size(), 1u);
  EXPECT_EQ(invited[0].text, L"You are invited for a conference session by bob");
  EXPECT_EQ(invited[0].window, Frame()->m_hWnd);

  // Bob goes off-line while his offer waits.
  ASSERT_TRUE(Push(kAlice, R"({"type":26,"userId":57,"status":0})"));
  ASSERT_TRUE(WaitState(kBob, INVITE_IN_FAILED));
  EXPECT_EQ(Entry(kBob)->lines[0], "Unable to accept incoming invitation to video conference from bob");
  EXPECT_EQ(Entry(kBob)->lines[1], "User went off-line");
  EXPECT_EQ(Frame()->List().GetButton(0).visible, false);
  EXPECT_EQ(Frame()->List().GetButton(1).caption, "Dismiss");
}

TEST_F(InviteFrameTest, ButtonsActByTheirCaptions) {
  // Reject by mouse.
  ASSERT_TRUE(PushInvitation(kBob, 1));
  ASSERT_TRUE(WaitState(kBob, INVITE_IN_OFFER));
  EXPECT_EQ(Frame()->List().GetButton(0).caption, "Accept");
  EXPECT_EQ(Frame()->List().GetButton(1).caption, "Reject");
  long long after = LastSeq();
  ClickButton(1);
  testserver::JsonValue answer = WaitAnswer(after);
  ASSERT_FALSE(answer.IsNull());
  EXPECT_EQ(Number(answer, "flags"), 0x202u);
  EXPECT_EQ(Number(answer, "to"), kBob);
  EXPECT_EQ(Number(answer, "address"), 0u);
  ASSERT_TRUE(PumpUntil([&] { return Frame() == nullptr; }));

  // Accept by mouse: bob can be reached, so alice connects to him.
  ASSERT_TRUE(PushInvitation(kBob, 1, 3001, CALL_AUDIO_ONLY));
  ASSERT_TRUE(WaitState(kBob, INVITE_IN_OFFER));
  after = LastSeq();
  ClickButton(0);
  answer = WaitAnswer(after);
  ASSERT_FALSE(answer.IsNull());
  EXPECT_EQ(Number(answer, "flags"), 2u);
  EXPECT_EQ(Number(answer, "address"), kLoopback);
  EXPECT_EQ(Number(answer, "port"), 1972u);
  EXPECT_EQ(Number(answer, "callType"), 4u);
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0].peerAddress, kLoopback);
  EXPECT_EQ(starts[0].peerPort, 3001u);
  EXPECT_EQ(starts[0].callType, 4u);

  // Call back by keys after bob cancelled his offer.
  ASSERT_TRUE(PushInvitation(kBob, 1));
  ASSERT_TRUE(WaitState(kBob, INVITE_IN_OFFER));
  ASSERT_TRUE(PushInvitation(kBob, 0x800));
  ASSERT_TRUE(WaitState(kBob, INVITE_IN_CANCELED));
  EXPECT_EQ(Entry(kBob)->lines[1], "Subject: (None)");
  CInviteList& list = Frame()->List();
  EXPECT_TRUE(list.GetButton(0).focused);
  list.PostMessage(WM_KEYDOWN, VK_TAB, 0);
  list.PostMessage(WM_KEYDOWN, VK_TAB, 0);  // around: the first again
  list.PostMessage(WM_KEYDOWN, VK_SPACE, 0);
  ASSERT_TRUE(PumpUntil([&] { return list.GetButton(0).pressed; }));
  EXPECT_EQ(list.GetButton(0).caption, "Call back");
  after = LastSeq();
  list.PostMessage(WM_KEYUP, VK_SPACE, 0);
  answer = WaitAnswer(after);
  ASSERT_FALSE(answer.IsNull());
  EXPECT_EQ(Number(answer, "to"), kBob);
  EXPECT_EQ(Number(answer, "flags"), 1u);
  ASSERT_TRUE(WaitState(kBob, INVITE_OUT_WAITING));

  // Cancel with a subject typed into the dialog.
  EXPECT_EQ(Frame()->List().GetButton(1).caption, "Cancel");
  after = LastSeq();
  CModalScript script({[] {
    HWND dialog = FindDialog("Enter Subject for Cancelation");
    if (!dialog) return false;
    EXPECT_EQ(WindowText(::GetDlgItem(dialog, 1212)), "I'll call you later");
    ::SetDlgItemTextA(dialog, 1212, "Back in five");
    PostClick(dialog, IDOK);
    return true;
  }});
  ClickButton(1);
  answer = WaitAnswer(after);
  ASSERT_FALSE(answer.IsNull());
  EXPECT_EQ(Number(answer, "flags"), 0x802u);
  EXPECT_EQ(answer.Find("reason")->string(), "Back in five");
  EXPECT_TRUE(script.Finished());
  ASSERT_TRUE(PumpUntil([&] { return Frame() == nullptr; }));
}

TEST_F(InviteFrameTest, APressThatExpandsARowTriggersNothingOnRelease) {
  ASSERT_TRUE(PushInvitation(kBob, 1));
  ASSERT_TRUE(PushInvitation(kCarol, 1));
  ASSERT_TRUE(WaitState(kCarol, INVITE_IN_OFFER));
  CInviteList& list = Frame()->List();
  list.Select(0);
  // Carol's collapsed row lies under where her Accept button will be once
  // her row is expanded: the release there must not accept.
  CRect row;
  list.GetItemRect(1, &row);
  const CPoint point(row.right - CInviteList::kFirstButtonLeft + 5, row.bottom - 20);
  const long long after = LastSeq();
  list.PostMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(point.x, point.y));
  list.PostMessage(WM_LBUTTONUP, 0, MAKELPARAM(point.x, point.y));
  ASSERT_TRUE(PumpUntil([&] { return list.GetExpandedItem() == 1; }));
  EXPECT_TRUE(list.GetButton(0).rect.PtInRect(point));
  EXPECT_TRUE(WaitIn(MSG_INVITATION, after, 500).IsNull());
  EXPECT_TRUE(starts.empty());
  EXPECT_EQ(Entry(kCarol)->state, INVITE_IN_OFFER);
}

TEST_F(InviteFrameTest, ClosingAnswersWhatWaitsAfterTheWarning) {
  ASSERT_TRUE(PushInvitation(kBob, 1));
  ASSERT_TRUE(WaitState(kBob, INVITE_IN_OFFER));
  Send(WM_MASTER_INVITE, kCarol, CALL_AUDIO_ONLY);
  Send(WM_MASTER_INVITE, kStranger, CALL_AUDIO_VIDEO);
  ASSERT_TRUE(PushInvitation(kStranger, 0x202));
  ASSERT_TRUE(WaitState(kStranger, INVITE_OUT_REJECTED));
  CInviteFrame* frame = Frame();
  const HWND window = frame->m_hWnd;

  answerer.answers = {IDCANCEL};
  frame->SendMessage(WM_SYSCOMMAND, SC_CLOSE);
  ASSERT_EQ(answerer.asked.size(), 1u);
  EXPECT_EQ(answerer.asked[0].text, "By closing this window you will discard all your invitations");
  EXPECT_EQ(answerer.asked[0].caption, "Warning");
  EXPECT_EQ(answerer.asked[0].flags, static_cast<UINT>(MB_OKCANCEL | MB_ICONEXCLAMATION));
  EXPECT_TRUE(::IsWindow(window));

  answerer.answers = {IDOK};
  ::SendMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_FALSE(::IsWindow(window));
  EXPECT_EQ(Master().FindChildWindow(CHILD_INVITATIONS, 0), nullptr);
  // After the two offers: bob's offer rejected, the offer to carol
  // cancelled, nothing for the rejected one.
  const std::vector<std::string> expected = {"90 1", "4711 1", "57 514", "90 2048"};
  std::vector<std::string> sent;
  PumpUntil([&] {
    sent.clear();
    for (const testserver::JsonValue& record : ServerRecords("in")) {
      if (Number(record, "type") == MSG_INVITATION)
        sent.push_back(std::to_string(Number(record, "to")) + " " + std::to_string(Number(record, "flags")));
    }
    return sent.size() >= expected.size();
  });
  EXPECT_EQ(sent, expected);
}

}  // namespace
