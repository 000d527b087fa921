// The users of a test server and their contact lists, read from a fixture file.
//
// One statement a line; '#' starts a comment; a value with blanks is quoted
// ("Mary Ann", with \" and \\ inside):
//   user <id> <e-mail> <password> <user name> [first=..] [last=..] [country=..]
//        [city=..] [state=..] [cc=XX] [code2=N] [code3=N] [unread=N]
//   contacts <id> <contact id>...     the user's contact list
//   ignore <id> <user id>...          the user's ignore list
//   vmail-url <address>               the video mail server address sent after logon
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace testserver {

struct TestUser {
  uint32_t id = 0;
  std::string email;
  std::string password;
  std::string userName;
  std::string firstName;
  std::string lastName;
  std::string country;
  std::string city;
  std::string state;
  uint16_t countryCode = 0;  // two ASCII letters, the first in the low byte
  uint16_t secondCode = 0;
  uint8_t thirdCode = 0;
  uint32_t unreadVideoMail = 0;
  std::vector<uint32_t> contacts;
  std::vector<uint32_t> ignore;
};

// Splits a line into blank-separated tokens; double quotes group (and are
// removed), backslash escapes the next character inside quotes.
std::vector<std::string> Tokenize(std::string_view line);

class UserStore {
 public:
  bool Load(const std::string& path, std::string* error);
  bool Parse(std::string_view text, std::string* error);

  TestUser* Find(uint32_t id);
  // E-mail addresses compare without regard to case.
  TestUser* FindByEmail(std::string_view email);
  const std::vector<TestUser>& users() const { return m_users; }
  const std::string& videoMailUrl() const { return m_videoMailUrl; }
  void SetVideoMailUrl(std::string url) { m_videoMailUrl = std::move(url); }

 private:
  std::vector<TestUser> m_users;
  std::string m_videoMailUrl;
};

bool EqualNoCase(std::string_view a, std::string_view b);
bool StartsWithNoCase(std::string_view text, std::string_view prefix);

}  // namespace testserver
