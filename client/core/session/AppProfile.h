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
// once replaced by the protected form, or removed when the password cannot be
// protected (it is asked for at the next logon). A value that does not
// unprotect counts as none. False when no password is remembered.
bool ReadRememberedPassword(std::string& password);
// False when the password cannot be protected; the value is then removed, so
// no password stays in the profile in plain text or from earlier.
bool WriteRememberedPassword(const std::string& password);

// Protects a password for the Windows user (the system's data protection
// unless a test binds its own; null restores it): false when it cannot.
using PASSWORD_PROTECTOR = bool (*)(const std::string& password, std::string& protectedBytes);
void SetPasswordProtector(PASSWORD_PROTECTOR protector);
