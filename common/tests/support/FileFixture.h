#pragma once
// A scratch folder and a file manager whose handler records the codes it gets.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "com/shell_file.h"
#include "lmtest/TempDir.h"

namespace lmcomtest {

struct RecordingHandler : com::sfe_handler {
    long handle(long code) override {
        codes.push_back(code);
        return 0;
    }
    std::vector<long> codes;
};

class FileFixture : public testing::Test {
protected:
    // A path inside the scratch folder, in the library's stored form.
    std::string Path(const std::string& name) const { return com::FileName((dir.path() / name).string()).GetFullName(); }
    std::string Write(const std::string& name, const std::string& content) const {
        return com::FileName(dir.write(name, content).string()).GetFullName();
    }
    std::string Read(const std::string& path) const { return lmtest::TempDir::read(path); }

    lmtest::TempDir dir{"lmcom"};
    RecordingHandler handler;
    com::shell_fileman files{&handler};
};

}  // namespace lmcomtest
