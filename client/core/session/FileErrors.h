// The client's shell-file error handler: every error code that a shell file
// reports becomes a thrown exception of the com::sfs_ family, one type per
// code, all derived from com::sfs_generic.
#pragma once

#include "com/shell_file.h"

namespace com {

struct sfs_generic {};
struct sfs_access_denied : sfs_generic {};
struct sfs_file_already_exist : sfs_generic {};
struct sfs_file_not_found : sfs_generic {};
struct sfs_path_not_found : sfs_generic {};
struct sfs_to_many_open_files : sfs_generic {};
struct sfs_invalid_drive : sfs_generic {};
struct sfs_cant_remove_folder : sfs_generic {};
struct sfs_invalid_seek : sfs_generic {};
struct sfs_invalid_access : sfs_generic {};
struct sfs_write_protect : sfs_generic {};
struct sfs_not_ready : sfs_generic {};
struct sfs_read_error : sfs_generic {};
struct sfs_write_error : sfs_generic {};
struct sfs_sharing_violation : sfs_generic {};
struct sfs_lock_violation : sfs_generic {};
struct sfs_wrong_disk : sfs_generic {};
struct sfs_eof : sfs_generic {};
struct sfs_disk_full : sfs_generic {};
// A typed stream over the null file of a failed open.
struct sfs_bad_file : sfs_generic {};

struct sfs_err_handler : sfe_handler {
  // 0 for code 0; any other code throws its exception (sfs_generic for a
  // code of no type of its own).
  long handle(long code) override;
};

// The client's handler, which the contact cache hands to the file manager.
extern sfs_err_handler g_sfs_err_handler;
extern sfe_handler* const g_pSfsErrHandler;

}  // namespace com
