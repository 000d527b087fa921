// Reads the decimal numbers of a stored column layout the way the layouts are
// written: a number, then one separating character before each further
// number. Reading never leaves the string.
#pragma once

#include "report/ReportTypes.h"

#include <string_view>

namespace mfc {

class LMREPORT_API ProfileReader {
public:
    explicit ProfileReader(std::string_view strText) : m_text(strText) {}

    // A decimal number at the current place (leading blanks skipped).
    bool Read(int* pValue);
    // Skips one character, then reads a number.
    bool SkipAndRead(int* pValue);
    bool AtEnd() const { return m_pos >= m_text.size(); }

private:
    std::string_view m_text;
    size_t m_pos = 0;
};

}  // namespace mfc
