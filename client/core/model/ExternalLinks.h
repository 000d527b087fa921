// Which links the client opens, and in what form. Every link the client opens
// goes through these rules: from texts that peers or the user wrote, http,
// https, ftp and mailto ("www." becomes http); from server records, http and
// https. A mailto address must be one address (one "@", no blank, quote or
// control character); it is percent-encoded and anything after "?" is
// dropped. Quotes and blanks of web addresses are percent-encoded, so a link
// never adds arguments to the command line that opens it.
#pragma once

#include <string>

enum LINK_SOURCE : int {
  LINK_FROM_TEXT,    // a message, chat or the user's own text
  LINK_FROM_SERVER,  // an address from a server record or a setting
};

// The address to hand to the system for the link; false when it is not
// opened.
bool MakeExternalLink(const std::string& text, LINK_SOURCE source, std::string& address);

// Percent-encodes every byte except letters, digits, "-", ".", "_", "~" and "@".
std::string PercentEncode(const std::string& text);

// The page's address with "?email=" and the percent-encoded address appended.
std::string AppendEmailQuery(const std::string& page, const std::string& email);
