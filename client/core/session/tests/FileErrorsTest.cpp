// Every shell-file error code becomes its typed exception; code 0 none.
#include <gtest/gtest.h>

#include <functional>

#include "session/FileErrors.h"

namespace {

// Feeds shell-file error codes to the global handler and checks which exception type comes out.
// Throws<E> turns the outcome into a bool: true when an E or a type derived from it is thrown,
// false both for some other type and for no exception. A false answer alone is therefore
// ambiguous, and the test pairs it with a true answer for the base type on the same code.
template <class E>
bool Throws(long code) {
  try {
    com::g_sfs_err_handler.handle(code);
  } catch (const E&) {
    return true;
  } catch (...) {
    return false;
  }
  return false;
}

TEST(FileErrors, EachCodeThrowsItsType) {
  // Code 0 goes to the handler directly because Throws would hide the return value; an exception
  // here would fail the test.
  EXPECT_EQ(com::g_sfs_err_handler.handle(0), 0);
  EXPECT_TRUE(Throws<com::sfs_access_denied>(com::sfe_code(0xC0200003)));
  EXPECT_TRUE(Throws<com::sfs_file_already_exist>(com::sfe_code(0xC0200004)));
  EXPECT_TRUE(Throws<com::sfs_file_not_found>(com::sfe_code(0xC0200005)));
  EXPECT_TRUE(Throws<com::sfs_path_not_found>(com::sfe_code(0xC0200006)));
  EXPECT_TRUE(Throws<com::sfs_to_many_open_files>(com::sfe_code(0xC0200007)));
  EXPECT_TRUE(Throws<com::sfs_invalid_drive>(com::sfe_code(0xC0200008)));
  EXPECT_TRUE(Throws<com::sfs_cant_remove_folder>(com::sfe_code(0xC0200009)));
  EXPECT_TRUE(Throws<com::sfs_invalid_seek>(com::sfe_code(0xC020000A)));
  EXPECT_TRUE(Throws<com::sfs_invalid_access>(com::sfe_code(0xC020000B)));
  EXPECT_TRUE(Throws<com::sfs_write_protect>(com::sfe_code(0xC020000C)));
  EXPECT_TRUE(Throws<com::sfs_not_ready>(com::sfe_code(0xC020000D)));
  EXPECT_TRUE(Throws<com::sfs_read_error>(com::sfe_code(0xC020000E)));
  EXPECT_TRUE(Throws<com::sfs_write_error>(com::sfe_code(0xC020000F)));
  EXPECT_TRUE(Throws<com::sfs_sharing_violation>(com::sfe_code(0xC0200010)));
  EXPECT_TRUE(Throws<com::sfs_lock_violation>(com::sfe_code(0xC0200011)));
  EXPECT_TRUE(Throws<com::sfs_wrong_disk>(com::sfe_code(0xC0200012)));
  EXPECT_TRUE(Throws<com::sfs_eof>(com::sfe_code(0xC0200013)));
  EXPECT_TRUE(Throws<com::sfs_disk_full>(com::sfe_code(0xC0200014)));
  // Codes without a type of their own: the base type, exactly.
  for (long code : {com::sfe_code(0xC0200002), com::sfe_code(0x80004005), 1L, -1L}) {
    EXPECT_TRUE(Throws<com::sfs_generic>(code)) << code;
    // A catch of the base also takes derived types, so this second question is what rules out
    // file-not-found for these codes.
    EXPECT_FALSE(Throws<com::sfs_file_not_found>(code)) << code;
  }
  // Every type is caught as the base.
  EXPECT_TRUE(Throws<com::sfs_generic>(com::sfe_code(0xC0200005)));
  EXPECT_FALSE(Throws<com::sfs_eof>(com::sfe_code(0xC0200005)));
}

}  // namespace
