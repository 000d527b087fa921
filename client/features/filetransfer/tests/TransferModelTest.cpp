// Transfers between models over a fake router that plays the server (it
// stamps the sender's id) and the master windows' routing (by peer and
// transfer id), with the files in memory.
#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "MemoryFiles.h"
#include "filetransfer/TransferModel.h"
#include "model/SessionRules.h"

namespace {

using fttest::MemoryFiles;
using fttest::Pattern;

// Runs ft senders and receivers against each other in one process. Router::Send builds a sender,
// whose records pass through Endpoint::SendRecord into the router's queue. Run takes them out one
// at a time, stamps the sender and lets RouteServerFileTransfer pick the dialog, whose model may
// queue further records. Nothing is delivered before Run, so a test can set answers and settings
// first. Both sides share the router's files and clock. Some tests skip the routing and hand
// records straight to a receiver to check one rule alone.
class Router;

// One dialog's side of the transfer: what it sent and its running timers.
class Endpoint : public ft::ITransferHost {
 public:
  Endpoint(Router& router, uint32_t user) : m_router(router), m_user(user) {}
  bool SendRecord(const MSG_FILE_TRANSFER_RECORD& record) override;
  void StartTimer(ft::FT_TIMER timer, unsigned ms) override { timers[timer] = ms; }
  void StopTimer(ft::FT_TIMER timer) override { timers.erase(timer); }
  bool Running(ft::FT_TIMER timer) const { return timers.count(timer) != 0; }

  std::vector<ft::CTransferRecord> sent;
  // The running timers with the milliseconds last asked for. No timer fires by itself:
  // Router::Send or a test calls the model's timer method.
  std::map<unsigned, unsigned> timers;
  bool connected = true;

 private:
  Router& m_router;
  uint32_t m_user;
};

// One entry of a client's list: a sender, an offer waiting for its answer, or a receiver that took
// the offer's place. Members are destroyed in reverse order, so the models go before the host they
// were given. The lists hold dialogs by unique_ptr, so a reference stays valid when an entry moves
// from dialogs to closed.
struct Dialog {
  FT_DIALOG_KIND kind = FT_TRANSFER_FILE;
  uint32_t peer = 0;
  uint32_t id = 0;
  bool accepted = false;
  std::unique_ptr<Endpoint> host;
  std::unique_ptr<ft::CTransferSender> sender;
  std::unique_ptr<ft::CTransferReceiver> receiver;
  // The offer as it arrived. The receiver's name and size are taken from here when the first data
  // record comes.
  ft::CTransferRecord offer;
  unsigned actions = 0;  // every action the model asked for
};

// IGNORE leaves the offer dialog open and unanswered, so that a test can call Answer later.
enum ANSWER { ACCEPT, DECLINE, IGNORE };

struct Client {
  uint32_t id = 0;
  std::string userName;
  std::string folder = "C:\\in";
  ANSWER answer = ACCEPT;
  ft::TRANSFER_SETTINGS settings;
  std::vector<std::unique_ptr<Dialog>> dialogs;  // the master's list
  // Kept rather than destroyed, so a test can still look at the models and at what their hosts
  // sent.
  std::vector<std::unique_ptr<Dialog>> closed;   // dialogs that left it
};

// Plays the server and both master windows. The files member is declared before m_clients, so on
// destruction the dialogs and their models go first, while the file system they use still exists.
class Router {
 public:
  Client& Add(uint32_t id, const std::string& userName) {
    Client& client = m_clients[id];
    client.id = id;
    client.userName = userName;
    return client;
  }
  // Throws for an unknown id, where operator[] would quietly add a client.
  Client& At(uint32_t id) { return m_clients.at(id); }

  // Queues the record without delivering it. Delivery at this point would run the other side, and
  // perhaps its reply, while the sending model is still inside its SendRecord call.
  void Post(uint32_t from, const MSG_FILE_TRANSFER_RECORD& record) {
    m_queue.push_back({from, ft::CTransferRecord(record)});
  }

  // "Send" in the sender's dialog and its 20 ms timer.
  Dialog& Send(uint32_t from, uint32_t to, const std::string& path, uint32_t transferId) {
    Client& client = At(from);
    // Without a backslash find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is
    // the name.
    const std::string name = path.substr(path.find_last_of('\\') + 1);
    // A path with no file is offered with size 0. The count comes first because operator[] alone
    // would create an empty file there.
    const uint32_t size = static_cast<uint32_t>(files.files.count(path) ? files.files[path].size() : 0);
    ft::CTransferRecord offer = ft::ComposeOffer(from, to, name, size, "a file", "12:00:00", client.userName);
    auto dialog = std::make_unique<Dialog>();
    dialog->peer = to;
    dialog->id = transferId;
    dialog->host = std::make_unique<Endpoint>(*this, from);
    dialog->sender = std::make_unique<ft::CTransferSender>(*dialog->host, files, offer.Get(), path, transferId,
                                                           client.settings, now);
    // The actions of Open and OnStartTimer are recorded but not carried out: a close asked for
    // here leaves the dialog in the list.
    dialog->actions |= dialog->sender->Open();
    if (dialog->host->Running(ft::FT_TIMER_START)) dialog->actions |= dialog->sender->OnStartTimer();
    client.dialogs.push_back(std::move(dialog));
    return *client.dialogs.back();
  }

  // Delivers queued records (and those they cause) until none is left.
  void Run() {
    // The guard stops two models that keep answering each other after 100000 deliveries, so such a
    // fault shows as a failed check and not as a hang.
    for (int guard = 0; !m_queue.empty() && guard < 100000; ++guard) {
      // The entry is moved out and popped before delivery, because the delivery may push replies
      // onto the same queue.
      auto [from, record] = std::move(m_queue.front());
      m_queue.pop_front();
      record.Fields().from = from;  // the server stamps the sender
      Deliver(record.Get());
    }
  }

  // Closes the model and moves the dialog to the closed list, where routing no longer finds it.
  // The erase invalidates the iterator, hence the return straight after it. A dialog that is not
  // in the list is left untouched.
  void Close(Client& client, Dialog* dialog) {
    for (auto it = client.dialogs.begin(); it != client.dialogs.end(); ++it) {
      if (it->get() != dialog) continue;
      if (dialog->sender) dialog->sender->Close();
      if (dialog->receiver) dialog->receiver->Close();
      client.closed.push_back(std::move(*it));
      client.dialogs.erase(it);
      return;
    }
  }

  MemoryFiles files;
  uint32_t now = 1000;
  int dropped = 0;

 private:
  // Routes one record as the addressee's master window would. A record to an unknown client
  // vanishes without counting as dropped.
  void Deliver(const MSG_FILE_TRANSFER_RECORD& record) {
    auto found = m_clients.find(record.to);
    if (found == m_clients.end()) return;
    Client& client = found->second;
    std::vector<FT_DIALOG_STATE> states;
    // Built in the order of client.dialogs, so decision.index can be used on that list directly.
    for (const auto& d : client.dialogs) states.push_back({d->kind, d->peer, d->id, d->accepted});
    const FT_DECISION decision = RouteServerFileTransfer(states, record.from, record.transferId, record.state);
    switch (decision.route) {
      case FT_NEW_OFFER: {
        auto dialog = std::make_unique<Dialog>();
        dialog->kind = FT_INCOME_FILE;
        dialog->peer = record.from;
        dialog->id = record.transferId;
        dialog->offer = ft::CTransferRecord(record);
        dialog->host = std::make_unique<Endpoint>(*this, client.id);
        // Taken before the move, as the unique_ptr is empty afterwards. The dialog has to be in
        // the list before Answer, since a decline looks it up there to close it.
        Dialog& offer = *dialog;
        client.dialogs.push_back(std::move(dialog));
        if (client.answer != IGNORE) Answer(client, offer, client.answer == ACCEPT);
        break;
      }
      case FT_REPLACE_WITH_RECEIVER: {
        // The first data record after an acceptance turns the offer dialog into a receiver in
        // place, with the same host, peer and id. The receiver is opened first and then gets that
        // same record, which already carries the first block.
        Dialog& dialog = *client.dialogs[decision.index];
        dialog.kind = FT_TRANSFER_FILE;
        dialog.receiver = std::make_unique<ft::CTransferReceiver>(
            *dialog.host, files, dialog.peer, dialog.id, dialog.offer.Name(), dialog.offer.Fields().size,
            client.folder, client.settings, now);
        dialog.actions |= dialog.receiver->Open();
        DeliverTo(client, dialog, record);
        break;
      }
      case FT_DELIVER:
        DeliverTo(client, *client.dialogs[decision.index], record);
        break;
      case FT_DROP:
      case FT_DECLINE_OFFER:  // the master's limit; these tests stay below it
        ++dropped;
        break;
    }
  }

  // Expects a dialog that has a sender or a receiver; a bare offer dialog has neither. When the
  // model asks to close, the dialog leaves the client's list at once.
  void DeliverTo(Client& client, Dialog& dialog, const MSG_FILE_TRANSFER_RECORD& record) {
    const unsigned action =
        dialog.sender ? dialog.sender->OnRecord(record, now) : dialog.receiver->OnRecord(record, now);
    dialog.actions |= action;
    if (action & ft::FT_ACTION_CLOSE) Close(client, &dialog);
  }

 public:
  // The offer dialog's "Accept" or "Decline".
  void Answer(Client& client, Dialog& offer, bool accept) {
    // The reply is queued before the flag is set or the dialog closed. The order does no harm,
    // since the peer sees the reply in a later step of Run, when accepted already holds its new
    // value for the routing.
    ft::CTransferRecord reply = ft::ComposeOfferReply(offer.offer.Get(), accept);
    offer.host->SendRecord(reply.Get());
    if (accept)
      offer.accepted = true;
    else
      Close(client, &offer);
  }

 private:
  std::map<uint32_t, Client> m_clients;
  std::deque<std::pair<uint32_t, ft::CTransferRecord>> m_queue;
};

// Defined here because it needs the complete Router. The record is noted in sent even when the
// endpoint is disconnected; then it is not posted and the model gets false.
bool Endpoint::SendRecord(const MSG_FILE_TRANSFER_RECORD& record) {
  sent.emplace_back(record);
  if (connected) m_router.Post(m_user, record);
  return connected;
}

std::vector<uint32_t> BlockLengths(const std::vector<ft::CTransferRecord>& records) {
  std::vector<uint32_t> lengths;
  for (const ft::CTransferRecord& r : records) lengths.push_back(static_cast<uint32_t>(r.Block().size()));
  return lengths;
}

class TransferModel : public testing::Test {
 protected:
  void SetUp() override {
    router.Add(10, "ann");
    router.Add(20, "ben");
  }
  // EXPECT_EQ is used because ASSERT_EQ cannot stand in a function that returns a value. A wrong
  // count is reported and the test goes on with the first entry.
  Dialog& Only(std::vector<std::unique_ptr<Dialog>>& dialogs) {
    EXPECT_EQ(dialogs.size(), 1u);
    return *dialogs.front();
  }
  Router router;
};

TEST_F(TransferModel, FilesOfEverySizeArriveWhole) {
  struct Case {
    uint32_t size;
    std::vector<uint32_t> senderBlocks;  // the sender's records after the offer
  };
  // A file takes size / 4096 + 1 blocks, then an empty end record. For 10000 that is 4096 + 4096 +
  // 1808 and the end. An exact multiple such as 4096 gets an extra empty block before the end,
  // hence its two zeros.
  const Case cases[] = {
      {0, {0, 0}},
      {4096, {4096, 0, 0}},
      {8192, {4096, 4096, 0, 0}},
      {10000, {4096, 4096, 1808, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    // A new router drops the files and dialogs of the case before, and the clients with them, so
    // SetUp has to add both again.
    router = Router();
    SetUp();
    const std::vector<uint8_t> bytes = Pattern(c.size, 3);
    router.files.Put("C:\\out\\a.bin", bytes);
    router.Send(10, 20, "C:\\out\\a.bin", 77);
    router.Run();

    // The sender closes itself once it is done, while the receiver's dialog stays open in its
    // client's list.
    Dialog& sender = Only(router.At(10).closed);
    ASSERT_TRUE(sender.sender);
    EXPECT_TRUE(sender.actions & ft::FT_ACTION_CLOSE);
    const std::vector<ft::CTransferRecord>& sent = sender.host->sent;
    // One more than the table row, for the offer at index 0. For size 10000 that makes 5 records.
    ASSERT_EQ(sent.size(), c.senderBlocks.size() + 1);
    EXPECT_EQ(sent[0].Fields().state, 0u);
    EXPECT_EQ(sent[0].Fields().transferId, 77u);
    EXPECT_EQ(sent[0].SenderText(), "ann");
    EXPECT_EQ(sent[0].Name(), "a.bin");
    EXPECT_EQ(sent[0].Fields().size, c.size);
    const std::vector<uint32_t> lengths = BlockLengths({sent.begin() + 1, sent.end()});
    EXPECT_EQ(lengths, c.senderBlocks);
    for (size_t i = 1; i < sent.size(); ++i) {
      EXPECT_EQ(sent[i].Fields().state, 1u);
      EXPECT_EQ(sent[i].Fields().to, 20u);
      EXPECT_EQ(sent[i].Fields().transferId, 77u);
    }
    EXPECT_EQ(sender.sender->GetProgress(), ft::BlockCount(c.size));

    Dialog& receiver = Only(router.At(20).dialogs);
    ASSERT_TRUE(receiver.receiver);
    EXPECT_TRUE(receiver.receiver->IsComplete());
    EXPECT_TRUE(receiver.receiver->IsFinished());
    // A completed receiver keeps the receiving status; IsComplete is what tells success.
    EXPECT_EQ(receiver.receiver->GetStatus(), ft::FT_STATUS_RECEIVING);
    EXPECT_EQ(receiver.receiver->GetProgress(), ft::BlockCount(c.size));
    // The acceptance, then one echo per block; nothing for the end record.
    EXPECT_EQ(receiver.host->sent.size(), c.senderBlocks.size());
    EXPECT_FALSE(receiver.host->Running(ft::FT_TIMER_WAIT));
    EXPECT_EQ(router.files.In("C:\\in\\"), std::vector<std::string>{"C:\\in\\a.bin"});
    EXPECT_EQ(router.files.files["C:\\in\\a.bin"], bytes);
    EXPECT_EQ(receiver.receiver->GetFinalPath(), "C:\\in\\a.bin");
    EXPECT_EQ(router.files.openFiles, 0);
  }
}

TEST_F(TransferModel, SpeedsAndTheWaitFollowTheRecords) {
  // The echoes land in the router's queue and stay there, as this test does not call Run.
  Endpoint host(router, 20);
  ft::CTransferReceiver receiver(host, router.files, 10, 5, "s.bin", 10000, "C:\\in", {}, 1000);
  receiver.Open();
  ft::CTransferRecord block;
  block.Fields().state = 1;
  block.Fields().from = 10;
  block.Fields().to = 20;
  block.SetBlock(Pattern(4096, 1));
  receiver.OnRecord(block.Get(), 1000);
  EXPECT_EQ(receiver.GetCurrentSpeed(), "4.0 Kb/s");
  EXPECT_EQ(receiver.GetAllSpeed(), "4.0 Kb/s");
  EXPECT_EQ(host.timers[ft::FT_TIMER_WAIT], 30000u);
  receiver.OnRecord(block.Get(), 1002);
  EXPECT_EQ(receiver.GetCurrentSpeed(), "1.3 Kb/s");
  EXPECT_EQ(receiver.GetAllSpeed(), "2.7 Kb/s");
  EXPECT_EQ(receiver.GetProgress(), 2u);
  EXPECT_EQ(receiver.GetTransferredText(), "8.0 Kb");
}

TEST_F(TransferModel, ADeclinedOfferEndsTheSender) {
  router.At(20).answer = DECLINE;
  router.files.Put("C:\\out\\a.bin", Pattern(100, 1));
  Dialog& sender = router.Send(10, 20, "C:\\out\\a.bin", 5);
  router.Run();
  EXPECT_EQ(sender.sender->GetStatus(), ft::FT_STATUS_DECLINED);
  EXPECT_TRUE(sender.sender->IsFinished());
  EXPECT_EQ(sender.host->sent.size(), 1u);  // the offer alone
  EXPECT_FALSE(sender.host->Running(ft::FT_TIMER_WAIT));
  // The declined dialog has moved to the closed list, where the offer for the late reply below is
  // taken from.
  EXPECT_TRUE(router.At(20).dialogs.empty());
  EXPECT_TRUE(router.files.In("C:\\in\\").empty());
  // A late acceptance of the declined offer changes nothing.
  ft::CTransferRecord late = ft::ComposeOfferReply(router.At(20).closed[0]->offer.Get(), true);
  // Set by hand, because this record goes straight to the model and misses the stamp that Run
  // gives.
  late.Fields().from = 20;
  sender.sender->OnRecord(late.Get(), router.now);
  EXPECT_EQ(sender.host->sent.size(), 1u);
  EXPECT_EQ(sender.sender->GetStatus(), ft::FT_STATUS_DECLINED);
}

// A timeout finishes the sender but, unlike a decline, does not shut it: an acceptance that comes
// later still starts the data.
TEST_F(TransferModel, TheWaitTimesOutAndALateAnswerStillCounts) {
  // Has to precede Send, which hands the settings to the sender's constructor.
  router.At(10).settings.minimize = true;
  router.At(20).answer = IGNORE;
  router.files.Put("C:\\out\\a.bin", Pattern(5000, 2));
  Dialog& sender = router.Send(10, 20, "C:\\out\\a.bin", 9);
  EXPECT_TRUE(sender.actions & ft::FT_ACTION_MINIMIZE);
  EXPECT_EQ(sender.sender->GetStatus(), ft::FT_STATUS_WAITING);
  router.Run();
  ASSERT_TRUE(sender.host->Running(ft::FT_TIMER_WAIT));
  EXPECT_EQ(sender.host->timers[ft::FT_TIMER_WAIT], 30000u);

  // The result is compared whole, so the timeout restores the minimized dialog and asks for
  // nothing else. The dialog stays in the list, where the late acceptance can find it.
  EXPECT_EQ(sender.sender->OnWaitTimeout(), ft::FT_ACTION_RESTORE);
  EXPECT_EQ(sender.sender->GetStatus(), ft::FT_STATUS_TIMED_OUT);
  EXPECT_TRUE(sender.sender->IsFinished());
  EXPECT_FALSE(sender.host->Running(ft::FT_TIMER_WAIT));

  Client& receiver = router.At(20);
  router.Answer(receiver, Only(receiver.dialogs), true);
  router.Run();
  EXPECT_TRUE(Only(router.At(10).closed).actions & ft::FT_ACTION_CLOSE);
  EXPECT_EQ(router.files.files["C:\\in\\a.bin"], Pattern(5000, 2));
}

// A taken name gets the lowest free number in front: with a.txt and [0]a.txt present, the new file
// becomes [1]a.txt. With overwrite set it replaces a.txt and the folder still holds three files.
TEST_F(TransferModel, ExistingNamesGetANumberUnlessOverwriteIsSet) {
  router.files.Put("C:\\out\\a.txt", Pattern(300, 4));
  router.files.Put("C:\\in\\a.txt", {1});
  router.files.Put("C:\\in\\[0]a.txt", {2});
  router.Send(10, 20, "C:\\out\\a.txt", 1);
  router.Run();
  // The map sorts by character code, which puts '[' before 'a'.
  EXPECT_EQ(router.files.In("C:\\in\\"),
            (std::vector<std::string>{"C:\\in\\[0]a.txt", "C:\\in\\[1]a.txt", "C:\\in\\a.txt"}));
  EXPECT_EQ(router.files.files["C:\\in\\[1]a.txt"], Pattern(300, 4));
  EXPECT_EQ(router.files.files["C:\\in\\a.txt"], std::vector<uint8_t>{1});

  router.At(20).settings.overwrite = true;
  router.files.Put("C:\\out\\a.txt", Pattern(200, 5));
  // The first receiver's dialog is still open in client 20's list, so this transfer uses another
  // id.
  router.Send(10, 20, "C:\\out\\a.txt", 2);
  router.Run();
  EXPECT_EQ(router.files.files["C:\\in\\a.txt"], Pattern(200, 5));
  EXPECT_EQ(router.files.In("C:\\in\\").size(), 3u);
}

// Both offers are queued before Run, so the two transfers advance in turns. Their ids are equal,
// which leaves the peer to tell the dialogs apart.
TEST_F(TransferModel, TwoSendersWithTheSameTransferIdStayApart) {
  router.Add(11, "cat");
  router.files.Put("C:\\out\\ann.bin", Pattern(10000, 6));
  router.files.Put("C:\\out\\cat.bin", Pattern(9000, 7));
  // A counter would give both first transfers the id 1.
  router.Send(10, 20, "C:\\out\\ann.bin", 1);
  router.Send(11, 20, "C:\\out\\cat.bin", 1);
  router.Run();
  EXPECT_EQ(router.files.files["C:\\in\\ann.bin"], Pattern(10000, 6));
  EXPECT_EQ(router.files.files["C:\\in\\cat.bin"], Pattern(9000, 7));
  EXPECT_EQ(router.dropped, 0);
  EXPECT_EQ(router.At(20).dialogs.size(), 2u);
}

TEST_F(TransferModel, HostileNamesStayInTheReceiveFolder) {
  struct Case {
    const char* offered;
    const char* saved;
  };
  const Case cases[] = {
      {"..\\..\\Windows\\evil.dll", "C:\\in\\evil.dll"},
      {"C:\\autoexec.bat", "C:\\in\\autoexec.bat"},
      {"CON", "C:\\in\\received.dat"},
      {"..", "C:\\in\\received.dat"},
  };
  for (const Case& c : cases) {
    // Two cases end as received.dat. With the first one still there, the second would be saved
    // under a numbered name.
    router.files.files.clear();
    Endpoint host(router, 20);
    ft::CTransferReceiver receiver(host, router.files, 10, 1, c.offered, 3, "C:\\in", {}, 1000);
    receiver.Open();
    ft::CTransferRecord record;
    record.Fields().state = 1;
    record.Fields().to = 20;
    record.SetBlock({1, 2, 3});
    receiver.OnRecord(record.Get(), 1000);
    record.SetBlock({});
    receiver.OnRecord(record.Get(), 1000);
    EXPECT_TRUE(receiver.IsComplete()) << c.offered;
    EXPECT_EQ(router.files.In(""), std::vector<std::string>{c.saved}) << c.offered;
  }
}


TEST_F(TransferModel, BadBlocksFailTheTransfer) {
  struct Case {
    const char* what;
    uint32_t size;
    std::vector<uint32_t> blocks;  // lengths in order; the last one fails
    bool nullBlock = false;
  };
  // The sums behind the cases: 4096 + 4096 = 8192 exceeds 5000, and 4096 + 100 leaves 804 of 5000
  // bytes missing. The short block of 100 is itself accepted; the shortage is found at the end
  // record. A size of 10 is one block, so the record after it must be the empty end.
  const Case cases[] = {
      {"a block longer than 4096 bytes", 10000, {5000}},
      {"a block past the size", 100, {200}},
      {"the second block past the size", 5000, {4096, 4096}},
      {"an end record with bytes missing", 5000, {4096, 100, 0}},
      {"an end record with data", 10, {10, 5}},
      {"a length without bytes", 10, {10}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    router.files.files.clear();
    Endpoint host(router, 20);
    ft::CTransferReceiver receiver(host, router.files, 10, 1, "f.bin", c.size, "C:\\in", {}, 1000);
    receiver.Open();
    for (size_t i = 0; i < c.blocks.size(); ++i) {
      ft::CTransferRecord record;
      record.Fields().state = 1;
      record.Fields().to = 20;
      record.SetBlock(Pattern(c.blocks[i], 1));
      // A copy of the plain struct, so that the pointer can be nulled while the length stays 10.
      MSG_FILE_TRANSFER_RECORD fields = record.Get();
      if (c.nullBlock) fields.block = nullptr;
      const size_t before = host.sent.size();
      receiver.OnRecord(fields, 1000);
      if (i + 1 < c.blocks.size()) {
        ASSERT_EQ(receiver.GetStatus(), ft::FT_STATUS_RECEIVING);
        continue;
      }
      EXPECT_EQ(receiver.GetStatus(), ft::FT_STATUS_BAD_DATA);
      // A refused block gets no echo, so the count must not move.
      EXPECT_EQ(host.sent.size(), before);
    }
    EXPECT_TRUE(receiver.IsEnded());
    EXPECT_TRUE(receiver.IsFinished());
    EXPECT_FALSE(receiver.IsComplete());
    EXPECT_FALSE(host.Running(ft::FT_TIMER_WAIT));
    EXPECT_TRUE(router.files.In("C:\\in\\").empty());
    // Nothing more is sent.
    ft::CTransferRecord more;
    more.Fields().state = 1;
    receiver.OnRecord(more.Get(), 1000);
    // One echo for each good block and none for the bad one: {4096, 100, 0} gives 2. There is no
    // acceptance to count, as the receiver was built directly.
    EXPECT_EQ(host.sent.size(), c.blocks.size() - 1);
  }
}

TEST_F(TransferModel, FileFailuresEndTheSideThatFailed) {
  struct Case {
    const char* what;
    void (*arrange)(MemoryFiles&);
    uint32_t size;
    bool senderFails;
    ft::FT_STATUS status;
    size_t blocksSent;  // data records the sender got out
    bool senderWaits = true;  // false: the sender had sent its end record
  };
  // For 10000 bytes the sender has three blocks and an end record. A source cut to 5000 yields one
  // full block, then 904 bytes where 4096 are due, so one record gets out. A second write that
  // fails means two blocks were sent. Closing and renaming come after the end record, hence 4 and
  // a sender that no longer waits.
  const Case cases[] = {
      {"the source cannot be opened", [](MemoryFiles& f) { f.failOpenRead = true; }, 10000, true,
       ft::FT_STATUS_READ_FAILED, 0},
      {"a read fails", [](MemoryFiles& f) { f.readsBeforeFailure = 1; }, 10000, true, ft::FT_STATUS_READ_FAILED, 1},
      {"the source shrank", [](MemoryFiles& f) { f.files["C:\\out\\a.bin"].resize(5000); }, 10000, true,
       ft::FT_STATUS_READ_FAILED, 1},
      {"the temporary file cannot be made", [](MemoryFiles& f) { f.failCreate = true; }, 10000, false,
       ft::FT_STATUS_WRITE_FAILED, 1},
      {"a write fails", [](MemoryFiles& f) { f.writesBeforeFailure = 1; }, 10000, false,
       ft::FT_STATUS_WRITE_FAILED, 2},
      {"closing fails", [](MemoryFiles& f) { f.failClose = true; }, 10000, false, ft::FT_STATUS_WRITE_FAILED, 4,
       false},
      {"the rename fails", [](MemoryFiles& f) { f.failRename = true; }, 10000, false, ft::FT_STATUS_WRITE_FAILED, 4,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    router = Router();
    SetUp();
    router.files.Put("C:\\out\\a.bin", Pattern(c.size, 9));
    // The offer is composed for the full size; the fault comes after.
    ft::CTransferRecord offer = ft::ComposeOffer(10, 20, "a.bin", c.size, "", "", "ann");
    c.arrange(router.files);
    // Built by hand because Router::Send takes the offered size from the file as it is: the
    // shrunken source would be offered as 5000 bytes and no fault would show.
    auto dialog = std::make_unique<Dialog>();
    dialog->peer = 20;
    dialog->id = 3;
    dialog->host = std::make_unique<Endpoint>(router, 10);
    dialog->sender = std::make_unique<ft::CTransferSender>(*dialog->host, router.files, offer.Get(),
                                                           "C:\\out\\a.bin", 3, ft::TRANSFER_SETTINGS{}, 1000);
    Dialog& sender = *dialog;
    // The dialog must be in the list before Run, or the routing could not find it for the reply
    // and the echoes.
    router.At(10).dialogs.push_back(std::move(dialog));
    sender.sender->Open();
    if (sender.host->Running(ft::FT_TIMER_START)) sender.sender->OnStartTimer();
    router.Run();

    // The offer is not a data record, so one is taken off. The empty case is kept apart because 0
    // - 1 would wrap.
    EXPECT_EQ(sender.host->sent.empty() ? 0 : sender.host->sent.size() - 1, c.blocksSent);
    if (c.senderFails) {
      EXPECT_EQ(sender.sender->GetStatus(), c.status);
      EXPECT_TRUE(sender.sender->IsFinished());
      EXPECT_FALSE(sender.host->Running(ft::FT_TIMER_WAIT));
      // The receiver, if any, is left waiting for the peer.
      for (auto& d : router.At(20).dialogs) {
        if (d->receiver) {
          EXPECT_TRUE(d->host->Running(ft::FT_TIMER_WAIT));
        }
      }
    } else {
      Dialog& receiver = Only(router.At(20).dialogs);
      ASSERT_TRUE(receiver.receiver);
      EXPECT_EQ(receiver.receiver->GetStatus(), c.status);
      EXPECT_TRUE(receiver.receiver->IsFinished());
      EXPECT_FALSE(receiver.host->Running(ft::FT_TIMER_WAIT));
      // The sender waits for an echo that does not come.
      EXPECT_EQ(sender.host->Running(ft::FT_TIMER_WAIT), c.senderWaits);
      router.files.failClose = false;
      EXPECT_TRUE(router.files.In("C:\\in\\").empty());
    }
    // Destroys the models of both sides, so that a file still open afterwards is a leak. The
    // sender reference must not be used from here on.
    router.At(20).dialogs.clear();
    router.At(10).dialogs.clear();
    EXPECT_EQ(router.files.openFiles, 0);
  }
}

// The temporary file carries the transfer id as eight hex digits, 0xAB becoming 000000AB. The
// folder is given with its trailing backslash here, and the path still has a single one.
TEST_F(TransferModel, ClosingAnUnfinishedReceiverRemovesItsFile) {
  Endpoint host(router, 20);
  auto receiver =
      std::make_unique<ft::CTransferReceiver>(host, router.files, 10, 0xAB, "a.bin", 9000, "C:\\in\\", ft::TRANSFER_SETTINGS{}, 1000);
  receiver->Open();
  ft::CTransferRecord block;
  block.Fields().state = 1;
  block.SetBlock(Pattern(4096, 1));
  receiver->OnRecord(block.Get(), 1000);
  EXPECT_EQ(router.files.In("C:\\in\\"), std::vector<std::string>{"C:\\in\\~lmft000000AB-0.tmp"});
  EXPECT_EQ(receiver->GetTemporaryPath(), "C:\\in\\~lmft000000AB-0.tmp");
  // Only 4096 of the 9000 bytes have come, so Close drops the partial file and its handle. The
  // reset below then checks that destruction after Close brings nothing back.
  receiver->Close();
  EXPECT_TRUE(router.files.In("C:\\in\\").empty());
  EXPECT_EQ(router.files.openFiles, 0);
  receiver.reset();
  EXPECT_TRUE(router.files.files.empty());
}

}  // namespace
