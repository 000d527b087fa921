/*
 * Turns records into wire frames and back, and also allocates and frees them. Each record type has
 * one Transfer template that names its fields in wire order, and the archive passed in decides
 * what happens to them: CWireArchive writes or reads, CRecordReleaser frees, CMinimumSize counts.
 * WithLayout picks the structure from the type number for all four public functions, so a new type
 * needs a structure, a Transfer and a case there. Changing the order of calls inside a Transfer
 * changes the wire format in both directions.
 */
#include "wire/RecordCodec.h"

#include <type_traits>

#include "wire/LittleEndian.h"

namespace {

// An archive that frees what a record owns instead of moving bytes.
class CRecordReleaser {
 public:
  bool IsReading() const { return false; }
  bool Ok() const { return true; }
  void U8(uint8_t&) {}
  void U16(uint16_t&) {}
  void U32(uint32_t&) {}
  void Block16(WIRE_GUID&) {}
  // The length is not needed for freeing, and a null pointer is fine because free ignores it.
  void Blob(uint8_t*& data, uint32_t&) { Release(data); }
  void WideText(WideChar*& text) { Release(text); }
  void Text(char*& text) { Release(text); }

  template <class T>
  static void Release(T*& p) {
    std::free(p);
    p = nullptr;
  }
};

// An archive that counts the fewest bytes a structure can take on the wire.
class CMinimumSize {
 public:
  bool IsReading() const { return false; }
  bool Ok() const { return true; }
  void U8(uint8_t&) { bytes += 1; }
  void U16(uint16_t&) { bytes += 2; }
  void U32(uint32_t&) { bytes += 4; }
  void Block16(WIRE_GUID&) { bytes += 16; }
  // Strings and blobs count as 4 bytes whatever they contain, which keeps the sum a lower bound.
  void Blob(uint8_t*&, uint32_t&) { bytes += 4; }
  void WideText(WideChar*&) { bytes += 4; }
  void Text(char*&) { bytes += 4; }

  uint64_t bytes = 0;
};

// Every primitive of one direction, in wire order: one description per
// layout serves writing, reading, freeing and measuring.

template <class Ar, class T>
  requires std::is_same_v<T, RECORD_HEADER>
void Transfer(Ar&, T&) {}

// Lets TransferItems carry an array of plain numbers like one of structures. This and the item
// overloads must be declared before MinimumWireSize and TransferItems, because the calls there
// look up the overloads visible at that point.
template <class Ar>
void Transfer(Ar& ar, uint32_t& value) {
  ar.U32(value);
}

template <class Ar>
void Transfer(Ar& ar, CONTACT_ITEM& item) {
  ar.U32(item.userId);
  ar.U32(item.status);
}

// Type 31 and the items of type 33 share their fields.
template <class Ar, class T>
void TransferReserved31(Ar& ar, T& r) {
  ar.U32(r.word1);
  ar.U32(r.word2);
  ar.U8(r.byte);
  ar.Text(r.text);
  ar.U32(r.word3);
}

template <class Ar>
void Transfer(Ar& ar, RESERVED_33_ITEM& item) {
  TransferReserved31(ar, item);
}

template <class Ar>
void Transfer(Ar& ar, RESERVED_37_ITEM& item) {
  ar.U32(item.word1);
  ar.U32(item.word2);
  ar.Text(item.text);
  ar.U32(item.word3);
}

template <class Ar>
void Transfer(Ar& ar, QUICK_LINK_ITEM& item) {
  ar.Text(item.title);
  ar.Text(item.address);
}

template <class Ar>
void Transfer(Ar& ar, VIDEO_MAIL_ITEM& item) {
  ar.U32(item.from);
  ar.U32(item.to);
  ar.Text(item.address);
  ar.Block16(item.uid);
  ar.U32(item.attribute);
  ar.WideText(item.subject);
  ar.U32(item.time);
  ar.U32(item.length);
  ar.U32(item.size);
  ar.U8(item.flags);
  ar.U8(item.info);
}

// Runs the item's own Transfer over an empty item, so the size follows the layout by itself. A
// CONTACT_ITEM gives 4 + 4 = 8 bytes, a RESERVED_33_ITEM 4 + 4 + 1 + 4 + 4 = 17.
template <class Item>
uint64_t MinimumWireSize() {
  CMinimumSize size;
  Item item{};
  Transfer(size, item);
  return size.bytes;
}

// The items of an array whose count has travelled already. Reading allocates
// the array only when the rest of the frame can hold count items.
template <class Ar, class Item, class Count>
void TransferItems(Ar& ar, Item*& items, Count& count) {
  if constexpr (std::is_same_v<Ar, CRecordReleaser>) {
    if (items) {
      // What the items own has to go first, since the array that holds their pointers is freed
      // next.
      for (Count i = 0; i < count; ++i) Transfer(ar, items[i]);
    }
    CRecordReleaser::Release(items);
    return;
  } else {
    if (ar.IsReading()) {
      // A count of 0 is valid and leaves the pointer as it was, which is null in a record fresh
      // from DecodeRecord.
      if (!ar.Ok() || count == 0) return;
      // The size check comes before the allocation, so a frame that announces far more items than
      // it carries costs no memory. A count of 1000 contacts needs at least 8000 bytes still
      // unread. The product is computed in 64 bits because MinimumWireSize returns uint64_t, so a
      // large 32-bit count does not wrap.
      if (!ar.CanHold(count * MinimumWireSize<Item>()) ||
          !(items = AllocRecord<Item>(count))) {
        // Keeps the count in step with the missing array for whoever visits the record next, such
        // as the releaser.
        count = 0;
        ar.Fail();
        return;
      }
    } else if (count && !items) {
      // The count has been written already, so going on without an array would announce items that
      // do not follow.
      ar.Fail();
      return;
    }
    // Stops at the first item that fails; DecodeRecord then sees the failure through Ok and frees
    // the whole record.
    for (Count i = 0; i < count && ar.Ok(); ++i) Transfer(ar, items[i]);
  }
}

// Whether a part that the variant selects is present; the releaser always
// visits it.
template <class Ar>
bool Present(const Ar&, bool selected) {
  return std::is_same_v<Ar, CRecordReleaser> || selected;
}

template <class Ar>
void Transfer(Ar& ar, MSG_PEER_DATA_RECORD& r) {
  ar.U32(r.audioRate);
  ar.U32(r.ports);
  ar.U32(r.subtype);
  ar.Text(r.text2);
  ar.Text(r.text1);
  ar.Blob(r.data, r.dataLength);
}

template <class Ar>
void Transfer(Ar& ar, MSG_CLOSE_TEXT_RECORD& r) {
  ar.Text(r.text);
}

template <class Ar>
void Transfer(Ar& ar, MSG_RESERVED_6_RECORD& r) {
  // The length travels here on its own and is passed to Blob again at the end. Both belong to the
  // layout, so neither can be dropped as a duplicate.
  ar.U32(r.dataLength);
  ar.Text(r.text);
  ar.Blob(r.data, r.dataLength);
}

template <class Ar>
void Transfer(Ar& ar, MSG_CALL_HELLO_RECORD& r) {
  ar.U32(r.version);
  ar.U32(r.userId);
}

template <class Ar>
void Transfer(Ar& ar, MSG_RESERVED_10_RECORD& r) {
  ar.U32(r.word1);
  ar.U32(r.word2);
}

template <class Ar>
void Transfer(Ar& ar, MSG_ERROR_RECORD& r) {
  ar.U32(r.code);
  ar.U32(r.local);
  ar.Text(r.text);
}

template <class Ar>
void Transfer(Ar& ar, MSG_RESERVED_15_RECORD& r) {
  ar.U8(r.byte);
  ar.U32(r.word1);
  ar.U32(r.word2);
}

template <class Ar>
void Transfer(Ar& ar, MSG_RESERVED_17_RECORD& r) {
  ar.U32(r.word);
}

template <class Ar>
void Transfer(Ar& ar, MSG_LOGON_RECORD& r) {
  // Version words exist in variant 1 alone. Both directions handle the variant before calling
  // Transfer, so it is known here.
  if (Present(ar, r.variant == 1)) {
    for (uint32_t& word : r.version) ar.U32(word);
  }
  ar.U8(r.constant);
  ar.Text(r.email);
  ar.Text(r.password);
}

template <class Ar>
void Transfer(Ar& ar, MSG_LOGON_REPLY_RECORD& r) {
  ar.U32(r.ownId);
  ar.U8(r.ownStatus);
  // The count has to travel before its items, because TransferItems uses it to size the array when
  // reading.
  ar.U32(r.contactCount);
  TransferItems(ar, r.contacts, r.contactCount);
  // In another variant a decoded record keeps an ignore count of 0 and a null list from its zeroed
  // memory.
  if (Present(ar, r.variant == 1)) {
    ar.U32(r.ignoreCount);
    TransferItems(ar, r.ignoreList, r.ignoreCount);
  }
}

template <class Ar>
void Transfer(Ar& ar, MSG_INSTANT_MESSAGE_RECORD& r) {
  ar.U32(r.from);
  ar.U32(r.to);
  ar.U32(r.reserved);
  ar.U32(r.time);
  ar.WideText(r.text);
}

template <class Ar>
void Transfer(Ar& ar, MSG_STATUS_RECORD& r) {
  ar.U32(r.userId);
  ar.U32(r.status);
}

template <class Ar>
void Transfer(Ar& ar, MSG_CONTACT_EDIT_RECORD& r) {
  ar.U32(r.ownId);
  ar.U32(r.userId);
  ar.U8(r.action);
}

template <class Ar>
void Transfer(Ar& ar, MSG_INVITATION_NOTICE_RECORD& r) {
  ar.U32(r.from);
  ar.U32(r.to);
  ar.U32(r.address);
  ar.U32(r.port);
  ar.U8(r.callType);
}

template <class Ar>
void Transfer(Ar& ar, MSG_USER_DETAILS_RECORD& r) {
  ar.U32(r.userId);
  ar.U8(r.replyCode);
  ar.U16(r.secondCode);
  ar.U16(r.countryCode);
  ar.U8(r.thirdCode);
  ar.U32(r.tag);
  ar.U32(r.status);
  ar.Text(r.userName);
  ar.Text(r.firstName);
  ar.Text(r.lastName);
  ar.Text(r.email);
  ar.Text(r.state);
  ar.Text(r.city);
  ar.Text(r.country);
}

template <class Ar>
void Transfer(Ar& ar, MSG_USER_LIST_RECORD& r) {
  // The record starts with the complete user details. The cast selects the overload of the base
  // structure; without it the call would come back to this function.
  Transfer(ar, static_cast<MSG_USER_DETAILS_RECORD&>(r));
  ar.Text(r.list);
  ar.U32(r.startId);
  ar.U32(r.maxCount);
}

template <class Ar>
void Transfer(Ar& ar, MSG_CALL_SIGNAL_RECORD& r) {
  ar.U32(r.value);
}

template <class Ar>
void Transfer(Ar& ar, MSG_RESERVED_31_RECORD& r) {
  TransferReserved31(ar, r);
}

template <class Ar>
void Transfer(Ar& ar, MSG_RESERVED_33_RECORD& r) {
  ar.U32(r.count);
  TransferItems(ar, r.items, r.count);
}

template <class Ar>
void Transfer(Ar& ar, MSG_RESERVED_34_RECORD& r) {
  ar.U32(r.word1);
  ar.U32(r.word2);
  ar.Text(r.text);
  ar.U32(r.word3);
  ar.U32(r.word4);
  ar.U8(r.byte);
}

template <class Ar>
void Transfer(Ar& ar, MSG_RESERVED_35_RECORD& r) {
  ar.U32(r.word1);
  ar.U32(r.word2);
  ar.U32(r.word3);
  ar.WideText(r.wideText);
  ar.Text(r.text);
  ar.U32(r.word4);
}

template <class Ar>
void Transfer(Ar& ar, MSG_RESERVED_37_RECORD& r) {
  ar.U32(r.count);
  // This word lies between the count and the items on the wire, unlike in type 33, where the items
  // follow the count directly.
  ar.U32(r.word1);
  TransferItems(ar, r.items, r.count);
}

template <class Ar>
void Transfer(Ar& ar, MSG_RESERVED_38_RECORD& r) {
  ar.U32(r.word1);
  ar.U32(r.word2);
  ar.Text(r.text);
}

template <class Ar>
void Transfer(Ar& ar, MSG_SYSTEM_MESSAGE_RECORD& r) {
  ar.U32(r.word);
  ar.U32(r.time);
  ar.Text(r.subtitle);
  ar.Text(r.message);
  ar.Text(r.link);
}

template <class Ar>
void Transfer(Ar& ar, MSG_INVITATION_RECORD& r) {
  ar.U32(r.from);
  ar.U32(r.to);
  ar.U32(r.address);
  ar.U32(r.port);
  ar.U8(r.callType);
  ar.U32(r.flags);
  ar.Text(r.reason);
}

template <class Ar>
void Transfer(Ar& ar, MSG_QUICK_LINKS_RECORD& r) {
  ar.U32(r.count);
  TransferItems(ar, r.links, r.count);
}

template <class Ar>
void Transfer(Ar& ar, MSG_UPDATE_AVAILABLE_RECORD& r) {
  ar.U32(r.version);
  ar.Text(r.argU);
  ar.Text(r.argD);
  ar.Text(r.whatsNew);
  ar.Text(r.argO);
  ar.Text(r.argP);
}

template <class Ar>
void Transfer(Ar& ar, MSG_RESERVED_50_RECORD& r) {
  ar.Text(r.text);
  ar.U32(r.word1);
  ar.U32(r.word2);
  ar.U8(r.byte);
}

template <class Ar>
void Transfer(Ar& ar, MSG_VIDEO_MAIL_RECORD& r) {
  ar.U32(r.requestNumber);
  ar.U32(r.word2);
  ar.U32(r.word3);
  ar.U16(r.subtype);
  // This count has 16 bits, which is why TransferItems takes the count's type as a template
  // parameter.
  ar.U16(r.count);
  TransferItems(ar, r.messages, r.count);
}

template <class Ar>
void Transfer(Ar& ar, MSG_VIDEO_MAIL_URL_RECORD& r) {
  ar.Text(r.url);
}

template <class Ar>
void Transfer(Ar& ar, MSG_RESERVED_56_RECORD& r) {
  ar.U8(r.byte);
  ar.Text(r.text1);
  ar.Text(r.text2);
  ar.Text(r.text3);
  ar.Text(r.text4);
  ar.Text(r.text5);
  ar.Text(r.text6);
  ar.U16(r.code1);
  ar.U16(r.code2);
  ar.U8(r.byte2);
  ar.U32(r.word);
  ar.Text(r.text7);
}

template <class Ar>
void Transfer(Ar& ar, MSG_FILE_TRANSFER_RECORD& r) {
  ar.U32(r.to);
  ar.U32(r.from);
  ar.U32(r.state);
  ar.U32(r.size);
  // As in type 6, the block length travels here and is handed to Blob again after the texts.
  ar.U32(r.blockLength);
  ar.Text(r.name);
  ar.Text(r.description);
  ar.Text(r.time);
  ar.Text(r.path);
  ar.U32(r.transferId);
  ar.Blob(r.block, r.blockLength);
}

// An empty tag that carries a structure's type into a generic lambda without creating a record.
template <class T>
struct Layout {
  using type = T;
};

// Calls f with the layout of the type: the one place that maps type numbers
// to structures.
template <class F>
auto WithLayout(uint32_t type, F&& f) {
  // Every case instantiates f with its own structure, and the deduced return type must be the same
  // in all of them. Types that share a layout share a return, for example 10 and 11.
  switch (type) {
    case MSG_PEER_DATA:
    case MSG_RESERVED_8: return f(Layout<MSG_PEER_DATA_RECORD>{});
    case MSG_CLOSE_TEXT: return f(Layout<MSG_CLOSE_TEXT_RECORD>{});
    case MSG_RESERVED_6: return f(Layout<MSG_RESERVED_6_RECORD>{});
    case MSG_CALL_HELLO: return f(Layout<MSG_CALL_HELLO_RECORD>{});
    case MSG_RESERVED_10:
    case MSG_RESERVED_11: return f(Layout<MSG_RESERVED_10_RECORD>{});
    case MSG_ERROR: return f(Layout<MSG_ERROR_RECORD>{});
    case MSG_RESERVED_15:
    case MSG_RESERVED_16:
    case MSG_RESERVED_43: return f(Layout<MSG_RESERVED_15_RECORD>{});
    case MSG_RESERVED_17:
    case MSG_RESERVED_39: return f(Layout<MSG_RESERVED_17_RECORD>{});
    case MSG_LOGON: return f(Layout<MSG_LOGON_RECORD>{});
    case MSG_LOGON_REPLY: return f(Layout<MSG_LOGON_REPLY_RECORD>{});
    case MSG_INSTANT_MESSAGE: return f(Layout<MSG_INSTANT_MESSAGE_RECORD>{});
    case MSG_STATUS: return f(Layout<MSG_STATUS_RECORD>{});
    case MSG_CONTACT_EDIT: return f(Layout<MSG_CONTACT_EDIT_RECORD>{});
    case MSG_INVITATION_NOTICE: return f(Layout<MSG_INVITATION_NOTICE_RECORD>{});
    case MSG_USER_DETAILS: return f(Layout<MSG_USER_DETAILS_RECORD>{});
    case MSG_CALL_SIGNAL: return f(Layout<MSG_CALL_SIGNAL_RECORD>{});
    case MSG_RESERVED_31: return f(Layout<MSG_RESERVED_31_RECORD>{});
    case MSG_RESERVED_33: return f(Layout<MSG_RESERVED_33_RECORD>{});
    case MSG_RESERVED_34: return f(Layout<MSG_RESERVED_34_RECORD>{});
    case MSG_RESERVED_35: return f(Layout<MSG_RESERVED_35_RECORD>{});
    case MSG_RESERVED_37: return f(Layout<MSG_RESERVED_37_RECORD>{});
    case MSG_RESERVED_38: return f(Layout<MSG_RESERVED_38_RECORD>{});
    case MSG_SYSTEM_MESSAGE: return f(Layout<MSG_SYSTEM_MESSAGE_RECORD>{});
    case MSG_INVITATION: return f(Layout<MSG_INVITATION_RECORD>{});
    case MSG_QUICK_LINKS: return f(Layout<MSG_QUICK_LINKS_RECORD>{});
    case MSG_UPDATE_AVAILABLE: return f(Layout<MSG_UPDATE_AVAILABLE_RECORD>{});
    case MSG_RESERVED_50: return f(Layout<MSG_RESERVED_50_RECORD>{});
    case MSG_USER_LIST: return f(Layout<MSG_USER_LIST_RECORD>{});
    case MSG_VIDEO_MAIL: return f(Layout<MSG_VIDEO_MAIL_RECORD>{});
    case MSG_VIDEO_MAIL_URL: return f(Layout<MSG_VIDEO_MAIL_URL_RECORD>{});
    case MSG_RESERVED_56: return f(Layout<MSG_RESERVED_56_RECORD>{});
    case MSG_FILE_TRANSFER: return f(Layout<MSG_FILE_TRANSFER_RECORD>{});
    // An unknown type is treated as a bare header, whose Transfer moves nothing. Such a frame
    // still decodes, into a record with just its type and variant, and its remaining bytes are
    // skipped.
    default: return f(Layout<RECORD_HEADER>{});
  }
}

// Frees the strings, blobs and arrays first, then the record itself. T must be the record's real
// structure, because it decides which Transfer finds the owned pointers.
template <class T>
void Release(T* record) {
  CRecordReleaser releaser;
  Transfer(releaser, *record);
  std::free(record);
}

}  // namespace

// The record's type field chooses the structure the header is cast to, so it must match what was
// really allocated, as it does for records from AllocRecord. The result is that of Finish, after
// all fields have been offered to the archive.
bool EncodeRecord(const RECORD_HEADER& record, WIRE_FRAME& out) {
  return WithLayout(record.type, [&](auto layout) {
    using T = typename decltype(layout)::type;
    // Writing only reads the fields; the archive takes them by reference for
    // both directions.
    auto& fields = const_cast<T&>(static_cast<const T&>(record));
    CWireArchive ar;
    ar.Begin(out);
    // The type number travels as a single byte, which DecodeRecord reads back from frame[1].
    ar.SetType(static_cast<uint8_t>(record.type));
    // The variant is the first field of every type and goes ahead of the rest, since some layouts
    // depend on it.
    ar.U32(fields.variant);
    Transfer(ar, fields);
    return ar.Finish();
  });
}

// Returns the number of bytes the frame takes up, so the caller can step to the next one, or 0
// with a null record on failure. The caller owns the record and gives it back through FreeRecord.
size_t DecodeRecord(const uint8_t* frame, size_t size, RECORD_HEADER*& record) {
  record = nullptr;
  // The size is checked before the header bytes are read.
  if (!frame || size < kWireMinFrameSize || frame[0] != kWireMagic) return 0;
  const auto length = static_cast<int16_t>(wire::LoadLE16(frame + 2));
  // The length counts the bytes after the header, and 4 is the least because the variant alone
  // takes that much. Read as signed, values from 0x8000 up turn negative and are refused too.
  if (length < 4 || size < static_cast<size_t>(length) + kWireHeaderSize) return 0;
  // The buffer may hold further frames behind this one, so the archive is given the announced
  // size, not everything available.
  const size_t frameSize = static_cast<size_t>(length) + kWireHeaderSize;
  const uint32_t type = frame[1];
  return WithLayout(type, [&](auto layout) -> size_t {
    using T = typename decltype(layout)::type;
    // Zeroed memory matters here: if reading stops half way, the pointers not yet reached are null
    // and Release can visit the whole record.
    auto* decoded = static_cast<T*>(std::calloc(1, sizeof(T)));
    if (!decoded) return 0;
    decoded->type = type;
    CWireArchive ar;
    ar.Begin(frame, frameSize);
    ar.U32(decoded->variant);
    Transfer(ar, *decoded);
    // One check at the end is enough to catch a failure in any field; the parts already allocated
    // are freed with the record.
    if (!ar.Ok()) {
      Release(decoded);
      return 0;
    }
    record = decoded;
    return frameSize;
  });
}

// Relies on record->type to find what the record owns, so the type must not change between
// allocation and freeing. A null record is accepted and reported with false.
bool FreeRecord(RECORD_HEADER* record) {
  if (!record) return false;
  WithLayout(record->type, [&](auto layout) {
    using T = typename decltype(layout)::type;
    Release(static_cast<T*>(record));
  });
  return true;
}

// Gives a zeroed record, so counts start at 0 and pointers at null, and FreeRecord can take it at
// any stage of filling. The result is null when memory runs out.
RECORD_HEADER* AllocRecord(uint32_t type) {
  // The return type is spelled out because each layout would otherwise return its own pointer
  // type, which WithLayout cannot combine.
  return WithLayout(type, [&](auto layout) -> RECORD_HEADER* {
    using T = typename decltype(layout)::type;
    auto* record = static_cast<T*>(std::calloc(1, sizeof(T)));
    if (record) record->type = type;
    return record;
  });
}
