// An in-memory file system for the transfer models, with switches that make
// one kind of call fail.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "filetransfer/TransferModel.h"

namespace fttest {

class MemoryFiles : public ft::ITransferFileSystem {
 public:
  std::unique_ptr<ft::ITransferFile> OpenRead(const std::string& path) override;
  std::unique_ptr<ft::ITransferFile> CreateNew(const std::string& path) override;
  bool Exists(const std::string& path) override { return files.count(path) != 0; }
  bool Rename(const std::string& from, const std::string& to, bool replace) override;
  bool Remove(const std::string& path) override { return files.erase(path) != 0; }

  void Put(const std::string& path, const std::vector<uint8_t>& bytes) { files[path] = bytes; }
  // Paths under the folder (with a trailing separator), in order.
  std::vector<std::string> In(const std::string& folder) const;

  std::map<std::string, std::vector<uint8_t>> files;
  bool failOpenRead = false;
  bool failCreate = false;
  bool failRename = false;
  bool failClose = false;
  int readsBeforeFailure = -1;   // reads that succeed before every later one fails; -1 never
  int writesBeforeFailure = -1;  // the same for writes
  int openFiles = 0;
};

// Test bytes: a pattern that differs per position and per seed.
std::vector<uint8_t> Pattern(size_t size, uint8_t seed);

}  // namespace fttest
