/*
 * Owns a scratch folder from construction to destruction: the constructor creates it under a name
 * not yet taken, write and read move bytes unchanged in binary mode, and the destructor deletes
 * the tree.
 */
#include "lmtest/TempDir.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace lmtest {

namespace fs = std::filesystem;

TempDir::TempDir(std::string_view prefix) {
    static std::atomic<unsigned> counter{0};
    std::random_device rd;
    const auto base = fs::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::ostringstream name;
        // The counter separates folders of one process, the random part those of different
        // processes.
        name << prefix << '-' << std::hex << rd() << '-' << counter++;
        fs::path candidate = base / name.str();
        std::error_code ec;
        // False also when the folder already exists, so an existing one is never adopted; the next
        // attempt uses a new name.
        if (fs::create_directory(candidate, ec)) {
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("TempDir: cannot create a scratch folder in " + base.string());
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error code overload keeps a failed removal from throwing out of the destructor.
    fs::remove_all(path_, ec);
}

fs::path TempDir::write(std::string_view name, std::string_view content) const {
    fs::path file = path_ / name;
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    if (!out)
        throw std::runtime_error("TempDir: cannot write " + file.string());
    return file;
}

std::string TempDir::read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace lmtest
