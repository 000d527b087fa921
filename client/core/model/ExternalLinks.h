// Which links the client opens, and in what form. Every link the client opens
// goes through these rules: from texts that peers or the user wrote, http,
// https, ftp and mailto ("www." becomes http); from server records, http and
// https. A mailto address must be one address (one "@", no blank, quote or
// control character); it is percent-encoded and anything after "?" is
// dropped. Quotes and blanks of web addresses are percent-encoded, so a link
// never adds arguments to the command line that opens it.
#pragma once

#include <cstddef>
#include <string>

enum LINK_SOURCE : int {
  LINK_FROM_TEXT,    // a message, chat or the user's own text
  LINK_FROM_SERVER,  // an address from a server record or a setting
};

// The longest link that is opened, given or as handed to the system: the
// longest address a browser takes. Links come from server records and peers'
// messages of any length, and the shell would pass them on whole.
constexpr size_t kMaxLinkLength = 2083;

// The address to hand to the system for the link; false when it is not
// opened.
bool MakeExternalLink(const std::string& text, LINK_SOURCE source, std::string& address);

// A refused link as it goes into the log: its first 200 characters, each
// control character and backslash written as "\xHH", so that it stays one
// line that it wrote itself.
std::string LinkForLog(const std::string& text);

// Percent-encodes every byte except letters, digits, "-", ".", "_", "~" and "@".
std::string PercentEncode(const std::string& text);

// The page's address with "?email=" and the percent-encoded address appended.
std::string AppendEmailQuery(const std::string& page, const std::string& email);
