#pragma once
// A uniquely named scratch folder for one test, removed with its contents
// when the object goes out of scope.

#include <filesystem>
#include <string>
#include <string_view>

namespace lmtest {

class TempDir {
public:
    // Creates "<system temp>/<prefix>-<unique suffix>".
    explicit TempDir(std::string_view prefix = "lmtest");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // Path of an entry inside the folder.
    std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

    // Writes a file inside the folder and returns its path.
    std::filesystem::path write(std::string_view name, std::string_view content) const;
    // Reads a whole file; an empty string when it cannot be read.
    static std::string read(const std::filesystem::path& file);

private:
    std::filesystem::path path_;
};

}  // namespace lmtest
