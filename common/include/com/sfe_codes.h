#pragma once
// The error codes of shell files, their texts, and their mapping from the
// system's last-error numbers.

#include <cstdint>

namespace com {

constexpr long sfe_code(std::uint32_t value) { return static_cast<long>(static_cast<std::int32_t>(value)); }

constexpr long SFE_NO_DRIVE = sfe_code(0xC0200002u);
constexpr long SFE_ACCESS_DENIED = sfe_code(0xC0200003u);
constexpr long SFE_FILE_ALREADY_EXIST = sfe_code(0xC0200004u);
constexpr long SFE_FILE_NOT_FOUND = sfe_code(0xC0200005u);
constexpr long SFE_PATH_NOT_FOUND = sfe_code(0xC0200006u);
constexpr long SFE_TO_MANY_OPEN_FILES = sfe_code(0xC0200007u);
constexpr long SFE_INVALID_DRIVE = sfe_code(0xC0200008u);
constexpr long SFE_CANT_REMOVE_FOLDER = sfe_code(0xC0200009u);
constexpr long SFE_INVALID_SEEK = sfe_code(0xC020000Au);
constexpr long SFE_INVALID_ACCESS = sfe_code(0xC020000Bu);
constexpr long SFE_WRITE_PROTECT = sfe_code(0xC020000Cu);
constexpr long SFE_NOT_READY = sfe_code(0xC020000Du);
constexpr long SFE_READ_ERROR = sfe_code(0xC020000Eu);
constexpr long SFE_WRITE_ERROR = sfe_code(0xC020000Fu);
constexpr long SFE_SHARING_VIOLATION = sfe_code(0xC0200010u);
constexpr long SFE_LOCK_VIOLATION = sfe_code(0xC0200011u);
constexpr long SFE_WRONG_DISK = sfe_code(0xC0200012u);
constexpr long SFE_EOF = sfe_code(0xC0200013u);
constexpr long SFE_DISK_FULL = sfe_code(0xC0200014u);
constexpr long SFE_GENERIC = sfe_code(0x80004005u);

// The codes with their logged texts and the system errors mapped to them.
struct sfe_entry {
    long code;
    unsigned long win32;  // 0: no system error maps here
    const char* text;
};
inline constexpr sfe_entry kSfeTable[] = {
    {SFE_NO_DRIVE, 0, ""},
    {SFE_ACCESS_DENIED, 5, "access denied"},
    {SFE_FILE_ALREADY_EXIST, 80, "file already exist"},
    {SFE_FILE_NOT_FOUND, 2, "file not found"},
    {SFE_PATH_NOT_FOUND, 3, "path not found"},
    {SFE_TO_MANY_OPEN_FILES, 4, "to many open files"},
    {SFE_INVALID_DRIVE, 15, "invalid drive"},
    {SFE_CANT_REMOVE_FOLDER, 16, "cant remove folder"},
    {SFE_INVALID_SEEK, 25, "invalid seek"},
    {SFE_INVALID_ACCESS, 12, "invalid access"},
    {SFE_WRITE_PROTECT, 19, "write protect"},
    {SFE_NOT_READY, 21, "not ready"},
    {SFE_READ_ERROR, 30, "read error"},
    {SFE_WRITE_ERROR, 29, "write error"},
    {SFE_SHARING_VIOLATION, 32, "sharing violation"},
    {SFE_LOCK_VIOLATION, 33, "lock violation"},
    {SFE_WRONG_DISK, 34, "wrong disk"},
    {SFE_EOF, 38, "eof"},
    {SFE_DISK_FULL, 39, "disk full"},
    {SFE_GENERIC, 0, "generic"},
};

// The text that the default handler logs; empty for an unknown code.
constexpr const char* sfe_text(long code) {
    for (const auto& e : kSfeTable)
        if (e.code == code)
            return e.text;
    return "";
}

// 0 for 0, the table's code, or SFE_GENERIC for any other error.
constexpr long sfe_from_win32(unsigned long error) {
    if (error == 0)
        return 0;
    for (const auto& e : kSfeTable)
        if (e.win32 == error)
            return e.code;
    return SFE_GENERIC;
}

}  // namespace com
