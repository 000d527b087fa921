// The client's profile (the application's registry profile) as the models'
// IProfileStore, and the remembered password, stored protected for the
// signed-in Windows user.
#pragma once

#include <string>

#include "model/ProfileStore.h"

// Reads and writes the profile of the running application object; without
// one, every reader gets its default and nothing is written.
class CAppProfileStore : public IProfileStore {
 public:
  int GetInt(const char* section, const char* entry, int defaultValue) override;
  bool WriteInt(const char* section, const char* entry, int value) override;
  std::string GetString(const char* section, const char* entry, const char* defaultValue) override;
  bool WriteString(const char* section, const char* entry, const char* value) override;
};

IProfileStore& GetAppProfile();

// "Connect3"\"Pwd": a binary value holding the password protected for the
// Windows user. A text value is the legacy plain form: it is returned and at
// once replaced by the protected form. A value that does not unprotect counts
// as none. False when no password is remembered.
bool ReadRememberedPassword(std::string& password);
bool WriteRememberedPassword(const std::string& password);
