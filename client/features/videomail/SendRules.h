// The send window's rules without the window: which controls are enabled in
// which state, the estimated message size, the stored settings' limits, the
// e-mail addresses remembered, and when a new message takes a new uid.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The send window's state as its controls depend on it.
struct SEND_STATE {
  bool connected = true;
  bool sending = false;
  bool recording = false;   // media state "recording"
  bool previewing = false;
  bool nothingRecorded = true;
  bool forward = false;     // send mode "forward"
  bool audioOnly = false;   // type "Audio only"
  // A recording was stopped and its file graph has not yet reported state 0
  // (or 4): the writer may still be completing the file.
  bool fileClosing = false;
  bool byContact = false;   // "Person in my Address Book" checked
  bool byEmail = false;     // "Via e-mail:" checked
  bool contactSelected = false;
  bool emailEntered = false;
};

struct SEND_CONTROLS {
  bool record, send, preview, slider, quality, type, radios, subject, contacts, email;
  bool recordShowsStop, previewShowsStop, showProgress;
};

// The recipient is valid: a selected contact, or a non-empty e-mail text.
bool RecipientValid(const SEND_STATE& state);
SEND_CONTROLS SendControls(const SEND_STATE& state);

// The estimated message size in kb/min: 15 for audio only, else by the
// slider position 0 to 4.
int EstimatedKbPerMinute(bool audioOnly, int sliderPosition);
// A stored setting: above the limit, also negative, reads as the limit.
int ClampSetting(int value, int limit);

// The "MRU0" to "MRU9" values after sending to an address: the address,
// then the remembered entries that are not empty and differ from it without
// regard to case, in their order; at most ten.
std::vector<std::string> RememberAddress(const std::string& address, const std::vector<std::string>& entries);

// The uid of the window's message: kept while the same recording is sent
// again; once a registration of it succeeded, the next recording and a change
// of the mode take a fresh one.
class CMessageUid {
 public:
  // Marks the current uid as registered on the server.
  void Registered() { m_registered = true; }
  // A new recording or a new mode begins: true when a fresh uid is due (the
  // caller makes it).
  bool TakeFresh() {
    const bool fresh = m_registered;
    m_registered = false;
    return fresh;
  }
  bool IsRegistered() const { return m_registered; }

 private:
  bool m_registered = false;
};
