// The quick-reference links that the server sends (MSG_QUICK_LINKS), kept by
// the master window for the quick-reference window, which reads them and
// fills each link's hit box.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

class CQuickRefLinkList {
 public:
  struct CLink {
    std::string title;
    RECT hitBox = {0, 0, 0, 0};
    std::string address;
  };

  void RemoveAll() { m_links.clear(); }
  void Add(const std::string& title, const std::string& address) { m_links.push_back({title, RECT{}, address}); }
  size_t GetCount() const { return m_links.size(); }
  CLink& GetAt(size_t i) { return m_links[i]; }
  const CLink& GetAt(size_t i) const { return m_links[i]; }

 private:
  std::vector<CLink> m_links;
};
