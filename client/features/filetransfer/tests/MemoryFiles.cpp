/*
 * Keeps files as byte vectors in a map from path to contents, so transfers can run without a disk.
 * Open handles hold a reference to the owning MemoryFiles and look their path up again on each
 * read or write, so the owner must outlive them. Switches and counters in the owner make chosen
 * operations fail, and openFiles shows whether a handle was left open.
 */
#include "MemoryFiles.h"

#include <algorithm>
#include <cstring>

namespace fttest {

namespace {

class MemoryFile : public ft::ITransferFile {
 public:
  MemoryFile(MemoryFiles& owner, std::string path) : m_owner(owner), m_path(std::move(path)) { ++owner.openFiles; }
  // A handle dropped without Close still lowers the count; one already closed must not lower it
  // twice.
  ~MemoryFile() override {
    if (!m_closed) --m_owner.openFiles;
  }

  bool Read(uint8_t* data, uint32_t size, uint32_t& got) override {
    got = 0;
    // Zero means fail now, and a positive count allows that many more reads. A negative count is
    // never lowered, so reads do not run out.
    if (m_owner.readsBeforeFailure == 0) return false;
    if (m_owner.readsBeforeFailure > 0) --m_owner.readsBeforeFailure;
    auto it = m_owner.files.find(m_path);
    if (it == m_owner.files.end()) return false;
    // At the end of the file this gives 0, and the read succeeds with got = 0 rather than failing.
    const size_t left = it->second.size() > m_position ? it->second.size() - m_position : 0;
    got = static_cast<uint32_t>(std::min<size_t>(left, size));
    if (got) std::memcpy(data, it->second.data() + m_position, got);
    m_position += got;
    return true;
  }

  bool Write(const uint8_t* data, uint32_t size) override {
    if (m_owner.writesBeforeFailure == 0) return false;
    if (m_owner.writesBeforeFailure > 0) --m_owner.writesBeforeFailure;
    auto it = m_owner.files.find(m_path);
    if (it == m_owner.files.end()) return false;
    // Writes append at the end whatever m_position is; reads alone move that.
    it->second.insert(it->second.end(), data, data + size);
    return true;
  }

  bool Close() override {
    if (!m_closed) --m_owner.openFiles;
    m_closed = true;
    // The handle counts as closed even when Close reports failure.
    return !m_owner.failClose;
  }

 private:
  MemoryFiles& m_owner;
  std::string m_path;
  size_t m_position = 0;
  bool m_closed = false;
};

}  // namespace

std::unique_ptr<ft::ITransferFile> MemoryFiles::OpenRead(const std::string& path) {
  if (failOpenRead || !files.count(path)) return nullptr;
  return std::make_unique<MemoryFile>(*this, path);
}

std::unique_ptr<ft::ITransferFile> MemoryFiles::CreateNew(const std::string& path) {
  if (failCreate || files.count(path)) return nullptr;
  // Indexing creates the entry, so an empty file exists before the first write.
  files[path];
  return std::make_unique<MemoryFile>(*this, path);
}

bool MemoryFiles::Rename(const std::string& from, const std::string& to, bool replace) {
  if (failRename || !files.count(from) || (files.count(to) && !replace)) return false;
  // The bytes are taken out before the entry is erased, which also keeps a rename onto the same
  // path from losing them.
  std::vector<uint8_t> bytes = std::move(files[from]);
  files.erase(from);
  files[to] = std::move(bytes);
  return true;
}

std::vector<std::string> MemoryFiles::In(const std::string& folder) const {
  std::vector<std::string> paths;
  for (const auto& entry : files) {
    // A plain prefix test: "in" would also match "inbox/a", and files in subfolders are included.
    if (entry.first.compare(0, folder.size(), folder) == 0) paths.push_back(entry.first);
  }
  return paths;
}

std::vector<uint8_t> Pattern(size_t size, uint8_t seed) {
  std::vector<uint8_t> bytes(size);
  // Adding 1 keeps seed 0 from giving a zero start value. The same seed yields the same bytes on
  // each run.
  uint32_t state = 0x9E3779B9u * (seed + 1u);
  for (size_t i = 0; i < size; ++i) {
    state = state * 1664525u + 1013904223u;
    // The top byte is used because the low bits of such a generator repeat after short cycles.
    bytes[i] = static_cast<uint8_t>(state >> 24);
  }
  return bytes;
}

}  // namespace fttest
