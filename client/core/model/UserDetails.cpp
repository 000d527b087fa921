/*
 * Fills a user's details from a bare id, under a placeholder name, or from a server record.
 */
#include "model/UserDetails.h"

const char* const kNewUserName = "New User";

namespace {
// Constructing a std::string from a null pointer is undefined, so a null field becomes empty text.
std::string Text(const char* text) { return text ? std::string(text) : std::string(); }
}  // namespace

USER_DETAILS::USER_DETAILS(uint32_t id)
    : userId(id), displayName(kNewUserName), countryCode(0), secondCode(0), thirdCode(0), status(0), renamed(false) {}

// The id constructor runs first because UpdateFromRecord reads renamed, which must be false by
// then.
USER_DETAILS::USER_DETAILS(const MSG_USER_DETAILS_RECORD& record) : USER_DETAILS(record.userId) {
  UpdateFromRecord(record);
}

void USER_DETAILS::UpdateFromRecord(const MSG_USER_DETAILS_RECORD& record) {
  userName = Text(record.userName);
  if (!renamed) displayName = userName;
  lastName = Text(record.lastName);
  firstName = Text(record.firstName);
  email = Text(record.email);
  country = Text(record.country);
  city = Text(record.city);
  state = Text(record.state);
  countryCode = record.countryCode;
  secondCode = record.secondCode;
  thirdCode = record.thirdCode;
  status = record.status;
}
