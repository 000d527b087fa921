/*
 * Reads decimal integers one after another from a text, keeping the position in m_pos. Read moves
 * it only past a complete number that fits an int.
 */
#include "report/ProfileReader.h"

#include <climits>

namespace mfc {

bool ProfileReader::Read(int* pValue)
{
    size_t p = m_pos;
    while (p < m_text.size() && (m_text[p] == ' ' || (m_text[p] >= '\t' && m_text[p] <= '\r')))
        ++p;
    bool bNegative = false;
    if (p < m_text.size() && (m_text[p] == '-' || m_text[p] == '+')) {
        bNegative = m_text[p] == '-';
        ++p;
    }
    const size_t nFirstDigit = p;
    long long v = 0;
    while (p < m_text.size() && m_text[p] >= '0' && m_text[p] <= '9') {
        v = v * 10 + (m_text[p] - '0');
        // Stops before v can overflow, yet lets the digits of INT_MIN through; the sign decides
        // below.
        if (v > static_cast<long long>(INT_MAX) + 1)
            return false;
        ++p;
    }
    if (p == nFirstDigit)
        return false;
    if (bNegative)
        v = -v;
    if (v > INT_MAX || v < INT_MIN)
        return false;
    *pValue = static_cast<int>(v);
    m_pos = p;
    return true;
}

bool ProfileReader::SkipAndRead(int* pValue)
{
    if (m_pos >= m_text.size())
        return false;
    // The skipped character can be of any kind and stays consumed even when Read fails.
    ++m_pos;
    return Read(pValue);
}

}  // namespace mfc
