// The file-transfer protocol's rules that need no window and no file: block
// arithmetic, the texts the dialogs show, the names a received file may take
// and the transfer ids a sender draws.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ft {

// Bytes of one data block.
constexpr uint32_t kBlockSize = 4096;
// Either side gives up waiting for the peer after this long.
constexpr unsigned kWaitMs = 30000;
// The sender sends its offer this long after its transfer dialog opened.
constexpr unsigned kStartDelayMs = 20;

// Record states.
constexpr uint32_t kStateOffer = 0;
constexpr uint32_t kStateData = 1;  // accepted, a data block or its acknowledgement
constexpr uint32_t kStateDeclined = 3;

// Local commands of a record handed to the master window's routing.
constexpr uint32_t kCommandNone = 0;
constexpr uint32_t kCommandOfferComposed = 1;
constexpr uint32_t kCommandClosing = 2;

// Blocks of a transfer: size / 4096 + 1, the last one shorter than 4096 bytes
// (empty when the size is a multiple of 4096).
constexpr uint32_t BlockCount(uint32_t size) { return size / kBlockSize + 1; }

// The name a received file is saved under: the offered name reduced to its
// base name (after the last '\', '/' or ':'), or "received.dat" when that is
// empty, "." or "..", holds a control character or one of <>"|?*, names a
// device (CON, PRN, AUX, NUL, COM1-9, LPT1-9, CONIN$, CONOUT$, with any
// extension), or ends in a dot or a blank.
std::string SafeReceivedName(const std::string& offered);
constexpr const char* kFallbackReceivedName = "received.dat";

// Types that "Open File" opens without asking first: plain text, PDF,
// pictures, sound and video of the common kinds (any case). Any other type,
// or a name without one, may run code when the shell opens it.
bool OpensWithoutQuestion(const std::string& name);

// "%.2f Kb" of size / 1024.
std::string FormatSizeKb(double bytes);
// "%s, Size:%.2f Kb" of the name and size / 1024, at most 511 characters.
std::string FormatOfferFiles(const std::string& name, uint32_t size);
// "%02u:%02u:%02u".
std::string FormatTimeOfDay(unsigned hours, unsigned minutes, unsigned seconds);
// "%.1f Kb/s" of the rate / 1024.
std::string FormatSpeed(double bytesPerSecond);
// "%.1f Kb" of the bytes / 1024.
std::string FormatTransferred(double bytes);

// A transfer id for a new sending transfer: a non-zero value of `random`,
// drawn again while it is zero or one of the ids of the sender's running
// transfers.
uint32_t DrawTransferId(const std::function<uint32_t()>& random, const std::vector<uint32_t>& running);
// A random 32-bit value from the system's random device.
uint32_t SystemRandom();

// Files of this size or more cannot be offered: the size field has 32 bits.
constexpr uint64_t kSizeLimit = 0x100000000ull;

}  // namespace ft
