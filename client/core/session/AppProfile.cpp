#include "session/AppProfile.h"

#include <windows.h>
#include <dpapi.h>

#include <afxwin.h>

#include <memory>

int CAppProfileStore::GetInt(const char* section, const char* entry, int defaultValue) {
  CWinApp* app = AfxGetApp();
  return app ? static_cast<int>(app->GetProfileInt(section, entry, defaultValue)) : defaultValue;
}

bool CAppProfileStore::WriteInt(const char* section, const char* entry, int value) {
  CWinApp* app = AfxGetApp();
  return app && app->WriteProfileInt(section, entry, value);
}

std::string CAppProfileStore::GetString(const char* section, const char* entry, const char* defaultValue) {
  CWinApp* app = AfxGetApp();
  if (!app) return defaultValue ? defaultValue : "";
  return std::string(static_cast<LPCTSTR>(app->GetProfileString(section, entry, defaultValue)));
}

bool CAppProfileStore::WriteString(const char* section, const char* entry, const char* value) {
  CWinApp* app = AfxGetApp();
  return app && app->WriteProfileString(section, entry, value);
}

IProfileStore& GetAppProfile() {
  static CAppProfileStore store;
  return store;
}

namespace {

constexpr const char* kSection = "Connect3";
constexpr const char* kEntry = "Pwd";

bool SystemProtect(const std::string& password, std::string& protectedBytes) {
  DATA_BLOB in{static_cast<DWORD>(password.size()), reinterpret_cast<BYTE*>(const_cast<char*>(password.data()))};
  DATA_BLOB out{};
  if (!::CryptProtectData(&in, L"", nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out)) return false;
  protectedBytes.assign(reinterpret_cast<const char*>(out.pbData), out.cbData);
  ::LocalFree(out.pbData);
  return true;
}

PASSWORD_PROTECTOR g_protector = nullptr;

bool Unprotect(const BYTE* data, UINT size, std::string& password) {
  DATA_BLOB in{size, const_cast<BYTE*>(data)};
  DATA_BLOB out{};
  if (!::CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out)) return false;
  password.assign(reinterpret_cast<const char*>(out.pbData), out.cbData);
  ::SecureZeroMemory(out.pbData, out.cbData);
  ::LocalFree(out.pbData);
  // A password is text: a NUL inside means the blob was not ours.
  return password.find('\0') == std::string::npos;
}

}  // namespace

bool ReadRememberedPassword(std::string& password) {
  password.clear();
  CWinApp* app = AfxGetApp();
  if (!app) return false;
  LPBYTE data = nullptr;
  UINT size = 0;
  if (app->GetProfileBinary(kSection, kEntry, &data, &size)) {
    std::unique_ptr<BYTE[]> blob(data);
    if (Unprotect(blob.get(), size, password) && !password.empty()) return true;
    password.clear();
    return false;
  }
  CString plain = app->GetProfileString(kSection, kEntry, nullptr);
  if (plain.IsEmpty()) return false;
  password = static_cast<LPCTSTR>(plain);
  // Used this time; stored protected, or not at all.
  WriteRememberedPassword(password);
  return true;
}

bool WriteRememberedPassword(const std::string& password) {
  CWinApp* app = AfxGetApp();
  if (!app) return false;
  std::string protectedBytes;
  if (!(g_protector ? g_protector : SystemProtect)(password, protectedBytes)) {
    app->WriteProfileString(kSection, kEntry, nullptr);
    return false;
  }
  return app->WriteProfileBinary(kSection, kEntry, reinterpret_cast<LPBYTE>(protectedBytes.data()),
                                 static_cast<UINT>(protectedBytes.size())) != FALSE;
}

void SetPasswordProtector(PASSWORD_PROTECTOR protector) { g_protector = protector; }
