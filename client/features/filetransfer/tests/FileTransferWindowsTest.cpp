// The file-transfer dialogs in a signed-in client (alice, 12), routed by the
// master window, against the test server; the test plays the peer (bob, 57)
// by pushing his records and reading alice's from the server's log.
#include "FeatureTestSupport.h"

#include <commctrl.h>

#include <filesystem>

#include "filetransfer/FileTransferDialogs.h"
#include "filetransfer/FileTransferIds.h"

using namespace featuretest;

sessiontest::CTestApp theApp;

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kAlice = 12;
constexpr uint32_t kBob = 57;

// Drives the real dialogs by pushing records as a peer and reading the client's answers from the
// server's log. The 57 given to WaitFromClient and FromClient is the record type, which happens to
// equal bob's user id. Log positions are taken before an action and passed to the wait after it,
// so an answer that arrives early is still found.
class FileTransferTest : public FeatureTest {
 protected:
  // The base set-up comes first because Master() and folder are used right after it. The dialog
  // factory is in place before the logon, so records arriving from then on can open dialogs.
  void SetUp() override {
    FeatureTest::SetUp();
    Master().SetFileTransferFactory(&GetFileTransferFactory());
    ASSERT_TRUE(LogOn("alice@example.test", "alice-pw"));
    inbox = folder / "inbox";
    fs::create_directories(inbox);
  }
  // Undoes what tests set outside the fixture: the pointer to its view, the file chooser and the
  // shortened wait. Otherwise the next test would start with them.
  void TearDown() override {
    Master().SetContactListView(nullptr);
    SetFileChooser(nullptr);
    SetFirstBlockWaitMs(0);
    FeatureTest::TearDown();
  }

  // Returns the first dialog of the kind, or null. With several offers open, use FindOffer, which
  // also compares the transfer id.
  IFileTransferDialog* Find(FT_DIALOG_KIND kind) {
    for (IFileTransferDialog* dialog : Master().GetFileTransferDialogs())
      if (dialog->GetTransferKind() == kind) return dialog;
    return nullptr;
  }
  IFileTransferDialog* FindOffer(uint32_t transferId) {
    for (IFileTransferDialog* dialog : Master().GetFileTransferDialogs())
      if (dialog->GetTransferKind() == FT_INCOME_FILE && dialog->GetTransferId() == transferId) return dialog;
    return nullptr;
  }
  // The offers open, by sender.
  size_t OffersFrom(uint32_t peer) {
    size_t count = 0;
    // The comparison is a bool, so a dialog adds 1 when it is an offer from this peer and 0
    // otherwise.
    for (IFileTransferDialog* dialog : Master().GetFileTransferDialogs())
      count += dialog->GetTransferKind() == FT_INCOME_FILE && dialog->GetPeerId() == peer;
    return count;
  }
  // `more` is pasted in before the closing brace, so it must be empty or start with a comma, as in
  // ,"path":"bob".
  bool PushOffer(uint32_t from, uint32_t transferId, const std::string& more = "") {
    return Push(kAlice, R"({"type":57,"to":12,"state":0,"name":"f.bin","size":1,"from":)" + std::to_string(from) +
                            R"(,"transferId":)" + std::to_string(transferId) + more + "}");
  }
  // Null while no such dialog is open, which lets tests poll it while messages are pumped.
  HWND Window(FT_DIALOG_KIND kind) {
    IFileTransferDialog* dialog = Find(kind);
    return dialog ? dialog->GetDialogWindow() : nullptr;
  }
  // `members` follows a comma already in the text, so it must hold at least one JSON member and
  // must not start with a comma itself.
  bool PushFromBob(const std::string& members) {
    return Push(kAlice, R"({"type":57,"from":57,"to":12,)" + members + "}");
  }
  // An offer from bob, accepted into the inbox; the acceptance's log entry.
  LOGGED OfferAndAccept(uint32_t id, const std::string& name, uint32_t size) {
    // Taken before the offer is pushed, so the wait at the end returns the answer to this offer
    // and not one from an earlier transfer. The name goes into the JSON unescaped, so a caller
    // must double its backslashes.
    const long long seq = LastSeq();
    EXPECT_TRUE(PushFromBob(R"("state":0,"transferId":)" + std::to_string(id) + R"(,"name":")" + name +
                            R"(","size":)" + std::to_string(size)));
    EXPECT_TRUE(sessiontest::PumpUntil([&] { return Window(FT_INCOME_FILE) != nullptr; }));
    HWND offer = Window(FT_INCOME_FILE);
    // The folder field starts as "C:", so it is overwritten before the click to keep received
    // files inside the test folder.
    SetDlgItemTextA(offer, IDC_FT_FOLDER, inbox.string().c_str());
    Click(offer, IDOK);
    return WaitFromClient(57, seq);
  }
  // A block from bob and alice's echo of it.
  LOGGED Block(uint32_t id, uint32_t size, const std::string& bytes, long long after) {
    // The block travels as hex text. `after` should be the position of the last record already
    // read, so that an earlier echo is not taken for this one.
    EXPECT_TRUE(PushFromBob(R"("state":1,"transferId":)" + std::to_string(id) + R"(,"size":)" +
                            std::to_string(size) + R"(,"block":")" + Hex(bytes) + R"(")"));
    return WaitFromClient(57, after);
  }
  // "Send File(s)" for bob, with the file at the path chosen.
  HWND OpenSendFile(const fs::path& source) {
    // The path is captured by value because the chooser stays installed after this function has
    // returned and `source` may be gone.
    SetFileChooser([source](HWND, std::string& path) {
      path = source.string();
      return true;
    });
    Master().SetContactListView(&view);
    // The selected item's value is the contact pointer itself. It has to be set before the message
    // is sent, since the message carries no recipient.
    view.selected = reinterpret_cast<ULONG_PTR>(Master().GetContactList()->FindContact(kBob));
    Send(WM_MASTER_SEND_FILE);
    return Window(FT_SEND_FILE);
  }
  // Bare names in the order the directory gives them, which is unspecified. Sort them before
  // comparing more than one.
  std::vector<std::string> Files(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    return names;
  }

  fs::path inbox;
  sessiontest::CRecordingShell shell;  // local paths, opened by "Open File" and "Open folder"
};

// A full incoming transfer: offer, acceptance, three blocks with their echoes, then a record
// without a block that ends it. 10000 bytes make 4096 + 4096 + 1808.
TEST_F(FileTransferTest, ReceivesTenThousandBytes) {
  const long long start = LastSeq();
  ASSERT_TRUE(PushFromBob(R"("state":0,"transferId":500,"name":"notes.bin","size":10000,)"
                          R"("description":"for you","time":"10:11:12","path":"somebody")"));
  ASSERT_TRUE(sessiontest::PumpUntil([&] { return Window(FT_INCOME_FILE) != nullptr; }));
  HWND offer = Window(FT_INCOME_FILE);
  EXPECT_TRUE(IsWindowVisible(offer));
  EXPECT_EQ(WindowText(offer), "Incoming File Transfer");
  EXPECT_EQ(ItemText(offer, IDC_FT_FROM), "bob");  // the contact, not the peer's text
  EXPECT_EQ(ItemText(offer, IDC_FT_DATE), "10:11:12");
  // 10000 / 1024 is 9.7656, shown as 9.77.
  EXPECT_EQ(ItemText(offer, IDC_FT_FILES), "notes.bin, Size:9.77 Kb");
  EXPECT_EQ(ItemText(offer, IDC_FT_DESCRIPTION), "for you");
  EXPECT_EQ(ItemText(offer, IDC_FT_FOLDER), "C:");
  SetDlgItemTextA(offer, IDC_FT_FOLDER, inbox.string().c_str());
  Click(offer, IDOK);
  LOGGED reply = WaitFromClient(57, start);
  ASSERT_TRUE(reply.Found());
  // An acceptance is a state 1 record, the same state that data blocks and echoes use. It repeats
  // the offer's transfer id and size.
  EXPECT_EQ(reply.Int("state"), 1);
  EXPECT_EQ(reply.Int("to"), kBob);
  EXPECT_EQ(reply.Int("transferId"), 500);
  EXPECT_EQ(reply.Int("size"), 10000);
  // The offer is hidden on acceptance, and its dialog must be gone from the list by the echo of
  // the first block, as checked below.
  EXPECT_FALSE(IsWindowVisible(offer));

  const std::string bytes = Pattern(10000, 1);
  long long seq = reply.seq;
  // The offsets are 0, 4096 and 8192. At the last one substr stops at the end of the string and
  // gives 1808 bytes.
  for (size_t offset = 0; offset < bytes.size(); offset += 4096) {
    const std::string block = bytes.substr(offset, 4096);
    LOGGED echo = Block(500, 10000, block, seq);
    ASSERT_TRUE(echo.Found()) << offset;
    EXPECT_EQ(echo.Int("state"), 1);
    EXPECT_EQ(echo.Int("to"), kBob);
    EXPECT_EQ(echo.Int("transferId"), 500);
        // The echo carries the block's bytes back, not just a confirmation.
        EXPECT_EQ(Unhex(echo.Text("block")), block);
    // Moves the log position past this echo, so the next wait cannot return it again.
    seq = echo.seq;
    // The transfer dialog is looked up after the first echo because the first block is what opens
    // it.
    if (offset == 0) {
      HWND transfer = Window(FT_TRANSFER_FILE);
      ASSERT_TRUE(transfer);
      EXPECT_TRUE(IsWindowVisible(transfer));
      EXPECT_EQ(Find(FT_INCOME_FILE), nullptr);
      EXPECT_EQ(ItemText(transfer, IDC_FT_STATUS), "Receiving...");
      EXPECT_EQ(ItemText(transfer, IDC_FT_FILE_NAME), "notes.bin");
      // The bar counts blocks, not bytes, so one block received means position 1.
      EXPECT_EQ(SendDlgItemMessageA(transfer, IDC_FT_FILE_PROGRESS, PBM_GETPOS, 0, 0), 1);
      // With FALSE, PBM_GETRANGE returns the upper limit, here 10000 / 4096 + 1 = 3 blocks.
      EXPECT_EQ(SendDlgItemMessageA(transfer, IDC_FT_ALL_PROGRESS, PBM_GETRANGE, FALSE, 0), 3);
    }
  }
  HWND transfer = Window(FT_TRANSFER_FILE);
  // A state 1 record without a block ends the transfer. The file buttons become enabled only once
  // it has been handled, so the test waits for that.
  ASSERT_TRUE(PushFromBob(R"("state":1,"transferId":500,"size":10000)"));
  ASSERT_TRUE(sessiontest::PumpUntil([&] { return ItemEnabled(transfer, IDC_FT_OPEN_FILE); }));
  EXPECT_TRUE(ItemEnabled(transfer, IDC_FT_OPEN_FOLDER));
  EXPECT_EQ(ItemText(transfer, IDC_FT_CANCEL), "Close");
  EXPECT_EQ(SendDlgItemMessageA(transfer, IDC_FT_ALL_PROGRESS, PBM_GETPOS, 0, 0), 3);
  // A single entry under the final name shows that no temporary file is left beside it.
  EXPECT_EQ(Files(inbox), std::vector<std::string>{"notes.bin"});
  EXPECT_EQ(sessiontest::ReadFileBytes(inbox / "notes.bin"), bytes);
  // The acceptance and three echoes; nothing for the end record.
  sessiontest::PumpFor(200);
  EXPECT_EQ(FromClient(57, start).size(), 4u);

  // Opening the folder also closes the dialog, so the list is expected to empty without a click on
  // Close.
  Click(transfer, IDC_FT_OPEN_FOLDER);
  EXPECT_EQ(shell.opened, std::vector<std::string>{inbox.string()});
  ASSERT_TRUE(sessiontest::PumpUntil([&] { return Master().GetFileTransferDialogs().empty(); }));
}

// The sending side of the same exchange: alice offers, the test accepts and echoes as bob, and the
// received pieces must add up to the source file.
TEST_F(FileTransferTest, SendsTenThousandBytes) {
  const fs::path source = folder / "out" / "report.dat";
  const std::string bytes = Pattern(10000, 2);
  sessiontest::WriteFileBytes(source, bytes);
  HWND send = OpenSendFile(source);
  ASSERT_TRUE(send);
  EXPECT_EQ(WindowText(send), "Send File(s)");
  // The chosen path reaches the dialog through later messages, so the test pumps until it shows
  // before checking the fields filled from it.
  ASSERT_TRUE(sessiontest::PumpUntil([&] { return ItemText(send, IDC_FT_PATH) == source.string(); }));
  EXPECT_EQ(ItemText(send, IDC_FT_RECIPIENT), "bob");
  EXPECT_EQ(ItemText(send, IDC_FT_TOTAL_SIZE), "9.77 Kb");
  EXPECT_TRUE(ItemEnabled(send, IDC_FT_SEND));
  SetDlgItemTextA(send, IDC_FT_DESCRIPTION, "the report");

  const long long start = LastSeq();
  Click(send, IDC_FT_SEND);
  // The transfer dialog is there as soon as the click returns, but the offer goes out a moment
  // later. That is why the window is read directly and the offer is waited for.
  HWND transfer = Window(FT_TRANSFER_FILE);
  ASSERT_TRUE(transfer);
  EXPECT_EQ(ItemText(transfer, IDC_FT_STATUS), "Waiting for connection...");
  LOGGED offer = WaitFromClient(57, start);
  ASSERT_TRUE(offer.Found());
  EXPECT_EQ(offer.Int("state"), 0);
  EXPECT_EQ(offer.Int("to"), kBob);
  EXPECT_EQ(offer.Text("name"), "report.dat");
  EXPECT_EQ(offer.Int("size"), 10000);
  EXPECT_EQ(offer.Text("description"), "the report");
  EXPECT_EQ(offer.Text("path"), "alice");  // the sender's own user name
  // Eight characters is the length of "hh:mm:ss".
  EXPECT_EQ(offer.Text("time").size(), 8u);
  EXPECT_EQ(offer.Text("block"), "");
  // The id is drawn at random, so it is read from the offer and used in the records bob sends
  // back.
  const long long id = offer.Int("transferId");
  EXPECT_NE(id, 0);
  EXPECT_EQ(Find(FT_TRANSFER_FILE)->GetTransferId(), static_cast<uint32_t>(id));

  // This is bob's acceptance: state 1 with the size and no block. The first block is sent in
  // answer to it.
  ASSERT_TRUE(PushFromBob(R"("state":1,"size":10000,"transferId":)" + std::to_string(id)));
  std::string received;
  long long seq = offer.seq;
  // The sizes alice must send: two full blocks, the remaining 10000 - 8192 = 1808 bytes, then an
  // empty block as the end record.
  for (size_t expected : {4096u, 4096u, 1808u, 0u}) {
    LOGGED block = WaitFromClient(57, seq);
    ASSERT_TRUE(block.Found()) << received.size();
    seq = block.seq;
    EXPECT_EQ(block.Int("state"), 1);
    EXPECT_EQ(block.Int("transferId"), id);
    const std::string data = Unhex(block.Text("block"));
    ASSERT_EQ(data.size(), expected);
    received += data;
    // The end record gets no echo, so the loop leaves before pushing one.
    if (expected == 0) break;
    // True just once, after the first block, when the status must have moved on from waiting for
    // the connection.
    if (received.size() == 4096) {
      EXPECT_EQ(ItemText(transfer, IDC_FT_STATUS), "Sending...");
    }
    // Bob echoes the block.
    ASSERT_TRUE(PushFromBob(R"("state":1,"size":10000,"transferId":)" + std::to_string(id) + R"(,"block":")" +
                            block.Text("block") + R"(")"));
  }
  EXPECT_EQ(received, bytes);
  // After its end record the sender closes.
  ASSERT_TRUE(sessiontest::PumpUntil([&] { return Master().GetFileTransferDialogs().empty(); }));
  // The offer, three data blocks and the end record make five.
  EXPECT_EQ(FromClient(57, start).size(), 5u);
}

// A chooser that returns false stands for a cancelled file dialog. Send File(s) does open first,
// then closes by itself, and no record goes out.
TEST_F(FileTransferTest, CancellingTheFileDialogClosesSendFile) {
  SetFileChooser([](HWND, std::string&) { return false; });
  Master().SetContactListView(&view);
  view.selected = reinterpret_cast<ULONG_PTR>(Master().GetContactList()->FindContact(kBob));
  const long long start = LastSeq();
  Send(WM_MASTER_SEND_FILE);
  ASSERT_TRUE(Window(FT_SEND_FILE));
  ASSERT_TRUE(sessiontest::PumpUntil([&] { return Master().GetFileTransferDialogs().empty(); }));
  EXPECT_TRUE(FromClient(57, start).empty());
}

// Data counts only after its offer was accepted. Neither a block with an unknown id nor one for an
// offer still waiting may create a file, open a transfer or get an answer.
TEST_F(FileTransferTest, BlocksOfNoAcceptedOfferAreDropped) {
  const long long start = LastSeq();
  // A block that belongs to nothing, then a block of an offer not yet accepted.
  ASSERT_TRUE(PushFromBob(R"("state":1,"transferId":777,"size":3,"block":"414243")"));
  ASSERT_TRUE(PushFromBob(R"("state":0,"transferId":600,"name":"a.txt","size":3)"));
  ASSERT_TRUE(sessiontest::PumpUntil([&] { return Window(FT_INCOME_FILE) != nullptr; }));
  ASSERT_TRUE(PushFromBob(R"("state":1,"transferId":600,"size":3,"block":"414243")"));
  // One wait covers both blocks, because the position was taken before the first. No answer within
  // 500 ms counts as dropped.
  EXPECT_FALSE(WaitFromClient(57, start, 500).Found());
  // The early block leaves the offer open, so it can still be declined below.
  ASSERT_EQ(Master().GetFileTransferDialogs().size(), 1u);
  EXPECT_EQ(Find(FT_TRANSFER_FILE), nullptr);

  // Declined: the answer goes out and the offer leaves the list.
  Click(Window(FT_INCOME_FILE), IDCANCEL);
  LOGGED reply = WaitFromClient(57, start);
  ASSERT_TRUE(reply.Found());
  // State 3 is the declined answer.
  EXPECT_EQ(reply.Int("state"), 3);
  EXPECT_EQ(reply.Int("transferId"), 600);
  ASSERT_TRUE(sessiontest::PumpUntil([&] { return Master().GetFileTransferDialogs().empty(); }));
  EXPECT_TRUE(Files(inbox).empty());
}

TEST_F(FileTransferTest, AHostileNameStaysInTheFolderAndOnlyKnownTypesOpenWithoutQuestion) {
  struct Case {
    const char* offered;
    const char* saved;
    bool asks;
  };
  // The backslashes pass through two unescapings, C++ and then JSON, so the first name reaches the
  // client as ..\..\setup.exe. The upper-case JPG checks that the extension is compared without
  // case.
  const Case cases[] = {
      {"..\\\\..\\\\setup.exe", "setup.exe", true},
      {"invoice.hta", "invoice.hta", true},
      {"notes.url", "notes.url", true},
      {"photo.JPG", "photo.JPG", false},
  };
  uint32_t id = 41;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offered);
    // Both records collect over the whole test, so they are emptied for the counts below to apply
    // to this case alone.
    answerer.asked.clear();
    shell.opened.clear();
    LOGGED reply = OfferAndAccept(id, c.offered, 3);
    ASSERT_TRUE(reply.Found());
    // Three bytes fit in one block, 3 / 4096 + 1 = 1, so the end record can follow directly.
    ASSERT_TRUE(Block(id, 3, "abc", reply.seq).Found());
    HWND transfer = Window(FT_TRANSFER_FILE);
    // The id moves on after its last use in this round, so the next file is a separate transfer.
    ASSERT_TRUE(PushFromBob(R"("state":1,"size":3,"transferId":)" + std::to_string(id++)));
    ASSERT_TRUE(sessiontest::PumpUntil([&] { return ItemEnabled(transfer, IDC_FT_OPEN_FILE); }));
    EXPECT_TRUE(fs::exists(inbox / c.saved));
    const std::string path = (inbox / c.saved).string();
    if (c.asks) {
      // "Open File" asks first, naming the file; No opens nothing and keeps the dialog.
      Click(transfer, IDC_FT_OPEN_FILE);
      ASSERT_EQ(answerer.asked.size(), 1u);
      EXPECT_EQ(answerer.asked[0].text, "\"" + std::string(c.saved) +
                                            "\" came from another user. Files of this type can run programs that "
                                            "harm your computer.\nOpen it anyway?");
      EXPECT_TRUE(shell.opened.empty());
      EXPECT_TRUE(IsWindow(transfer));
      // Queued for the second click below, which asks again and this time opens the file.
      answerer.answers = {IDYES};
    }
    Click(transfer, IDC_FT_OPEN_FILE);
    // The count includes the refused click, hence two questions for a type that asks and none for
    // one that does not.
    EXPECT_EQ(answerer.asked.size(), c.asks ? 2u : 0u);
    EXPECT_EQ(shell.opened, std::vector<std::string>{path});
    ASSERT_TRUE(sessiontest::PumpUntil([&] { return Master().GetFileTransferDialogs().empty(); }));
  }
  EXPECT_FALSE(fs::exists(folder / "setup.exe"));
}

// Cancel in either role removes the local dialog without sending a record. The peer learns
// nothing, and its later records for that id go unanswered.
TEST_F(FileTransferTest, CancelEndsOnlyThisSide) {
  LOGGED reply = OfferAndAccept(900, "big.bin", 10000);
  ASSERT_TRUE(reply.Found());
  // The first of three blocks, so the transfer is unfinished when it is cancelled.
  LOGGED echo = Block(900, 10000, Pattern(4096, 3), reply.seq);
  ASSERT_TRUE(echo.Found());
  EXPECT_EQ(Files(inbox).size(), 1u);  // the temporary file
  Click(Window(FT_TRANSFER_FILE), IDC_FT_CANCEL);
  ASSERT_TRUE(sessiontest::PumpUntil([&] { return Master().GetFileTransferDialogs().empty(); }));
  // Cancelling an unfinished receive also deletes its temporary file.
  EXPECT_TRUE(Files(inbox).empty());
  // Bob's next block finds nothing; nothing tells him.
  ASSERT_TRUE(PushFromBob(R"("state":1,"transferId":900,"size":10000,"block":"00")"));
  // Waiting from the echo's position covers the cancel as well as the late block: neither produced
  // a record.
  EXPECT_FALSE(WaitFromClient(57, echo.seq, 500).Found());

  // The sending side: cancelled after its offer, it ignores the acceptance.
  const fs::path source = folder / "out" / "x.bin";
  sessiontest::WriteFileBytes(source, Pattern(100, 4));
  HWND send = OpenSendFile(source);
  ASSERT_TRUE(send);
  ASSERT_TRUE(sessiontest::PumpUntil([&] { return ItemEnabled(send, IDC_FT_SEND); }));
  const long long start = LastSeq();
  Click(send, IDC_FT_SEND);
  LOGGED offer = WaitFromClient(57, start);
  ASSERT_TRUE(offer.Found());
  Click(Window(FT_TRANSFER_FILE), IDC_FT_CANCEL);
  ASSERT_TRUE(sessiontest::PumpUntil([&] { return Master().GetFileTransferDialogs().empty(); }));
  // Without the cancel, this acceptance would start the first data block.
  ASSERT_TRUE(PushFromBob(R"("state":1,"size":100,"transferId":)" + std::to_string(offer.Int("transferId"))));
  EXPECT_FALSE(WaitFromClient(57, offer.seq, 500).Found());
}

TEST_F(FileTransferTest, OfferFloodsAreDeclinedUnseen) {
  // 300 offers from bob, then one from carol: bob keeps his few open offers,
  // the rest are refused without a dialog, and carol still gets through.
  constexpr uint32_t kFlood = 300;
  const long long start = LastSeq();
  for (uint32_t id = 1; id <= kFlood; ++id) ASSERT_TRUE(PushOffer(kBob, id)) << id;
  ASSERT_TRUE(PushOffer(90, 5000));
  // Carol's offer is pushed last, so once it is open the flood before it has been handled. The
  // limit is a minute because 300 offers have to pass through first.
  ASSERT_TRUE(sessiontest::PumpUntil([&] { return FindOffer(5000) != nullptr; }, 60000));
  EXPECT_EQ(OffersFrom(kBob), kMaxPendingOffersPerPeer);
  // The offers that stay are the earliest, ids 1 up to the limit per peer. Later ones do not push
  // them out.
  for (uint32_t id = 1; id <= kMaxPendingOffersPerPeer; ++id) {
    ASSERT_TRUE(FindOffer(id)) << id;
    EXPECT_TRUE(IsWindowVisible(FindOffer(id)->GetDialogWindow())) << id;
  }
  std::vector<LOGGED> refusals = FromClient(57, start);
  ASSERT_EQ(refusals.size(), kFlood - kMaxPendingOffersPerPeer);
  // Starts at the last id kept and is raised before each comparison, so the refusals must come in
  // the order of the offers without a gap.
  uint32_t id = kMaxPendingOffersPerPeer;
  for (const LOGGED& refusal : refusals) {
    EXPECT_EQ(refusal.Int("transferId"), ++id);
    EXPECT_EQ(refusal.Int("state"), 3);
    EXPECT_EQ(refusal.Int("to"), kBob);
    // A refusal repeats the offer's size of 1 but not its name.
    EXPECT_EQ(refusal.Int("size"), 1);
    EXPECT_EQ(refusal.Text("name"), "");
  }

  // Strangers, one offer each, fill the rest of the total limit; the next
  // one is refused.
  const size_t open = Master().GetFileTransferDialogs().size();
  // Ids from 1000 up belong to neither bob nor carol. They all use transfer id 6000, so their
  // offers differ by sender alone.
  uint32_t stranger = 1000;
  // The total limit counts the offers already open, so just enough strangers are added to reach it
  // exactly.
  for (size_t n = open; n < kMaxPendingOffers; ++n) ASSERT_TRUE(PushOffer(stranger++, 6000));
  // After the loop `stranger` is the next unused id, so the last offer pushed came from stranger -
  // 1.
  ASSERT_TRUE(sessiontest::PumpUntil([&] { return OffersFrom(stranger - 1) == 1; }));
  const long long seq = LastSeq();
  ASSERT_TRUE(PushOffer(stranger, 6000));
  LOGGED refused = WaitFromClient(57, seq);
  ASSERT_TRUE(refused.Found());
  // This stranger has no other offer open, so it is the total limit that refuses it and not the
  // one per peer.
  EXPECT_EQ(refused.Int("to"), stranger);
  EXPECT_EQ(refused.Int("state"), 3);
  EXPECT_EQ(Master().GetFileTransferDialogs().size(), kMaxPendingOffers);
  EXPECT_EQ(OffersFrom(stranger), 0u);

  // An answered offer makes room: bob's next offer opens again.
  Click(FindOffer(1)->GetDialogWindow(), IDCANCEL);
  // Waits until the declined offer has left the list. An offer pushed earlier could still be
  // counted against the full limit.
  ASSERT_TRUE(sessiontest::PumpUntil([&] { return OffersFrom(kBob) == kMaxPendingOffersPerPeer - 1; }));
  ASSERT_TRUE(PushOffer(kBob, 7000));
  ASSERT_TRUE(sessiontest::PumpUntil([&] { return FindOffer(7000) != nullptr; }));
}

TEST_F(FileTransferTest, AStrangersOfferShowsTheServersNameMarked) {
  // Carol leaves alice's contacts: the server still knows her; nobody has id 99.
  Send(WM_MASTER_EDIT_CONTACT, 0, 90);
  // Confirms that carol is no longer a contact. As one, she would be shown without the mark.
  ASSERT_EQ(Master().GetContactList()->FindContact(90), nullptr);
  struct Case {
    uint32_t from, transferId;
    const char* shown;
  };
  // One case for each source of a name: an id the server does not know, a user it knows who is not
  // a contact, and a contact.
  const Case cases[] = {
      {99, 10, "New User (not in your Address Book)"},
      {90, 11, "carol (not in your Address Book)"},
      {kBob, 12, "bob"},  // a contact: as alice knows him
  };
  for (const Case& c : cases) {
    // Every one of them claims to be bob.
    ASSERT_TRUE(PushOffer(c.from, c.transferId, R"(,"path":"bob")"));
    ASSERT_TRUE(sessiontest::PumpUntil([&] { return FindOffer(c.transferId) != nullptr; })) << c.from;
    HWND offer = FindOffer(c.transferId)->GetDialogWindow();
    // The name may be filled in after the dialog opens, once the server has answered, so the text
    // is polled.
    EXPECT_TRUE(sessiontest::PumpUntil([&] { return ItemText(offer, IDC_FT_FROM) == c.shown; }))
        << c.from << ": " << ItemText(offer, IDC_FT_FROM);
  }
  // The server's answer for 99 (no such user) came before carol's.
  EXPECT_EQ(ItemText(FindOffer(10)->GetDialogWindow(), IDC_FT_FROM), "New User (not in your Address Book)");
}

// An accepted offer whose sender stays silent ends in one error message. The id is then forgotten,
// so a late block is dropped like one of an unknown transfer.
TEST_F(FileTransferTest, AnAcceptedOfferWithoutBlocksFailsAfterTheWait) {
  // Shortens the wait to 300 ms for this test; TearDown sets it back. The message checked below
  // still names 30 seconds.
  SetFirstBlockWaitMs(300);
  LOGGED reply = OfferAndAccept(70, "late.bin", 5000);
  ASSERT_TRUE(reply.Found());
  EXPECT_EQ(reply.Int("state"), 1);
  ASSERT_TRUE(sessiontest::PumpUntil([&] { return Master().GetFileTransferDialogs().empty(); }));
  ASSERT_EQ(answerer.asked.size(), 1u);
  EXPECT_EQ(answerer.asked[0].caption, "Error");
  EXPECT_EQ(answerer.asked[0].text,
            "\"late.bin\" from bob was not received: the sender did not start the transfer within 30 seconds.");
  // A block that comes after all opens nothing and is not echoed.
  ASSERT_TRUE(PushFromBob(R"("state":1,"transferId":70,"size":5000,"block":"414243")"));
  EXPECT_FALSE(WaitFromClient(57, reply.seq, 500).Found());
  EXPECT_TRUE(Master().GetFileTransferDialogs().empty());
  EXPECT_TRUE(Files(inbox).empty());
}

}  // namespace
