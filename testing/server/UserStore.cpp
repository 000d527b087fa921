/*
 * Turns fixture text into a list of users and looks them up by id or e-mail. Load reads the whole
 * file and passes it to Parse, which takes it line by line, cuts comments and lets Tokenize split
 * the rest. Contact and ignore lists are gathered in that pass and attached after it, so they may
 * stand before the user they belong to. The members are replaced only when the whole text has been
 * accepted, so a failed load leaves the earlier users in place. The lookups return pointers into
 * the user vector, which the next successful parse invalidates.
 */
#include "UserStore.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace testserver {

// A quote toggles grouping in the middle of a token too: first="Mary Ann" gives the single token
// first=Mary Ann, and "" gives an empty token. A quote left open runs to the end of the line.
std::vector<std::string> Tokenize(std::string_view line) {
  std::vector<std::string> tokens;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    // Without this, blanks at the end of the line would add an empty token.
    if (i >= line.size()) break;
    std::string token;
    bool quoted = false;
    for (; i < line.size(); ++i) {
      const char c = line[i];
      // A backslash that ends the line has nothing to escape and is kept as a plain character, as
      // is one outside quotes.
      if (quoted && c == '\\' && i + 1 < line.size()) {
        token += line[++i];
      } else if (c == '"') {
        quoted = !quoted;
      } else if (!quoted && std::isspace(static_cast<unsigned char>(c))) {
        break;
      } else {
        token += c;
      }
    }
    tokens.push_back(std::move(token));
  }
  return tokens;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && EqualNoCase(text.substr(0, prefix.size()), prefix);
}

namespace {

// Ten digits are enough for 4294967295 and keep strtoull far from overflow, so 4294967296 is
// turned down by the comparison with max. The first character must be a digit because strtoull
// itself would accept a leading blank or sign.
bool ParseNumber(const std::string& text, uint32_t max, uint32_t& out) {
  if (text.empty() || text.size() > 10) return false;
  char* end = nullptr;
  const unsigned long long value = std::strtoull(text.c_str(), &end, 10);
  if (*end || value > max || !std::isdigit(static_cast<unsigned char>(text[0]))) return false;
  out = static_cast<uint32_t>(value);
  return true;
}

// An empty list is accepted, but an id of 0 is not. On failure ids keeps the numbers read so far.
bool ParseIds(const std::vector<std::string>& tokens, size_t from, std::vector<uint32_t>& ids) {
  for (size_t i = from; i < tokens.size(); ++i) {
    uint32_t id;
    if (!ParseNumber(tokens[i], 0xFFFFFFFF, id) || id == 0) return false;
    ids.push_back(id);
  }
  return true;
}

}  // namespace

bool UserStore::Load(const std::string& path, std::string* error) {
  std::ifstream file(path);
  if (!file) {
    if (error) *error = "cannot read " + path;
    return false;
  }
  std::ostringstream text;
  text << file.rdbuf();
  return Parse(text.str(), error);
}

bool UserStore::Parse(std::string_view text, std::string* error) {
  std::vector<TestUser> users;
  std::string videoMailUrl;
  std::vector<std::pair<uint32_t, std::vector<uint32_t>>> contacts, ignores;
  int number = 0;
  auto fail = [&](const std::string& what) {
    if (error) *error = "line " + std::to_string(number) + ": " + what;
    return false;
  };
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    ++number;
    // The cut comes before the quotes are looked at, so a '#' inside a quoted value also ends the
    // line.
    if (const size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    const std::vector<std::string> tokens = Tokenize(line);
    if (tokens.empty()) continue;
    const std::string& keyword = tokens[0];
    if (keyword == "user") {
      TestUser user;
      if (tokens.size() < 5 || !ParseNumber(tokens[1], 0xFFFFFFFF, user.id) || user.id == 0) {
        return fail("user <id> <e-mail> <password> <user name> [key=value...]");
      }
      user.email = tokens[2];
      user.password = tokens[3];
      user.userName = tokens[4];
      for (size_t i = 5; i < tokens.size(); ++i) {
        // The first '=' separates key and value; later ones belong to the value.
        const size_t eq = tokens[i].find('=');
        if (eq == std::string::npos) return fail("expected key=value: " + tokens[i]);
        const std::string key = tokens[i].substr(0, eq), value = tokens[i].substr(eq + 1);
        uint32_t n = 0;
        // Key and value are tested together, so a known key with an unfit value, such as
        // code3=256, drops through to the final error. cc=US is stored as 0x5355: 'U' (0x55) low,
        // 'S' (0x53) high.
        if (key == "first") user.firstName = value;
        else if (key == "last") user.lastName = value;
        else if (key == "country") user.country = value;
        else if (key == "city") user.city = value;
        else if (key == "state") user.state = value;
        else if (key == "cc" && value.size() == 2) user.countryCode = static_cast<uint16_t>(static_cast<uint8_t>(value[0]) | (static_cast<uint8_t>(value[1]) << 8));
        else if (key == "code2" && ParseNumber(value, 0xFFFF, n)) user.secondCode = static_cast<uint16_t>(n);
        else if (key == "code3" && ParseNumber(value, 0xFF, n)) user.thirdCode = static_cast<uint8_t>(n);
        else if (key == "unread" && ParseNumber(value, 0xFFFFFFFF, n)) user.unreadVideoMail = n;
        else return fail("bad value: " + tokens[i]);
      }
      // Both lookups return the first match, so a second user with the same id or e-mail could be
      // hidden by the first.
      for (const TestUser& other : users) {
        if (other.id == user.id || EqualNoCase(other.email, user.email)) return fail("user listed twice");
      }
      users.push_back(std::move(user));
    } else if (keyword == "contacts" || keyword == "ignore") {
      uint32_t id;
      std::vector<uint32_t> ids;
      if (tokens.size() < 2 || !ParseNumber(tokens[1], 0xFFFFFFFF, id) || !ParseIds(tokens, 2, ids)) {
        return fail(keyword + " <id> <user id>...");
      }
      (keyword == "contacts" ? contacts : ignores).emplace_back(id, std::move(ids));
    } else if (keyword == "vmail-url" && tokens.size() == 2) {
      videoMailUrl = tokens[1];
    } else {
      return fail("unknown statement " + keyword);
    }
  }
  // The pointers returned here stay good because no user is added after the line pass.
  auto find = [&](uint32_t id) -> TestUser* {
    for (TestUser& user : users) {
      if (user.id == id) return &user;
    }
    return nullptr;
  };
  // Several statements for one user add up in file order. The owner must exist, while the listed
  // ids are not checked.
  for (auto& [id, ids] : contacts) {
    TestUser* user = find(id);
    if (!user) return fail("contacts of an unknown user " + std::to_string(id));
    user->contacts.insert(user->contacts.end(), ids.begin(), ids.end());
  }
  for (auto& [id, ids] : ignores) {
    TestUser* user = find(id);
    if (!user) return fail("ignore list of an unknown user " + std::to_string(id));
    user->ignore.insert(user->ignore.end(), ids.begin(), ids.end());
  }
  // From here nothing can fail. A text without vmail-url empties the address, including one set
  // through SetVideoMailUrl.
  m_users = std::move(users);
  m_videoMailUrl = std::move(videoMailUrl);
  return true;
}

TestUser* UserStore::Find(uint32_t id) {
  for (TestUser& user : m_users) {
    if (user.id == id) return &user;
  }
  return nullptr;
}

TestUser* UserStore::FindByEmail(std::string_view email) {
  for (TestUser& user : m_users) {
    if (EqualNoCase(user.email, email)) return &user;
  }
  return nullptr;
}

}  // namespace testserver
