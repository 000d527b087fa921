#pragma once
// The smiley alias table: row n is smiley n (its image in the smiley strip,
// the user value of an embedded smiley, the index the smiley picker
// reports). The first code of a row is the one written when a message is
// read out; every non-empty code of a row stands for the smiley in incoming
// text. Defined here so that the client and the library hold identical
// copies.

namespace mfc {

constexpr int kSmileyCount = 30;
constexpr int kSmileyCodesPerRow = 4;

inline constexpr const char* g_smileyCodes[kSmileyCount][kSmileyCodesPerRow] = {
    {":)", ":-)", "(-:", "(:"},
    {":(", ":-(", ";(", ";-("},
    {";)", ";-)", "", ""},
    {":D", ":-D", ";D", ";-D"},
    {":-/", ":-\\", ";-/", ""},
    {":-*", ":*", ";-*", ""},
    {":\">", ";\">", "", ""},
    {":p", ":-p", ":P", ":-P"},
    {":O", ":-O", ":o", ":-o"},
    {"X-(", "X(", "x-(", "x("},
    {":>", ":->", ";>", ""},
    {"B-)", "8-)", "", ""},
    {">:)", ">:-)", "", ""},
    {":((", ":-((", ";((", ""},
    {":))", ":-))", ";))", ""},
    {":|", ":-|", "", ""},
    {"0:)", "0:-)", "O:)", "O:-)"},
    {":B", ":-B", "", ""},
    {"=;", "", "", ""},
    {"I-)", "|-)", "I-|", ""},
    {"3:-0", "3:-o", "3:-O", "3:O"},
    {"@};-", "", "", ""},
    {"=:)", "=:-)", "", ""},
    {"<):)", "", "", ""},
    {"8-X", "8-x", "", ""},
    {":o)", ":0)", ":O)", "<@:)"},
    {":@)", "", "", ""},
    {":(|)", "", "", ""},
    {":-!", ":!", ";!", ""},
    {":-X", ":X", ":-x", ":x"},
};

}  // namespace mfc
