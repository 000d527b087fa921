/*
 * Maps a numeric file error to control flow: a zero code comes back as a plain return, and a
 * nonzero one leaves by a throw. The single handler object keeps no state, so one instance serves
 * every caller through the base-class pointer.
 */
#include "session/FileErrors.h"

namespace com {

sfs_err_handler g_sfs_err_handler;
// The extern declaration in the header gives this const pointer external linkage; without it, it
// would be private to this translation unit.
sfe_handler* const g_pSfsErrHandler = &g_sfs_err_handler;

long sfs_err_handler::handle(long code) {
  switch (code) {
    case 0: return 0;
    case SFE_ACCESS_DENIED: throw sfs_access_denied();
    case SFE_FILE_ALREADY_EXIST: throw sfs_file_already_exist();
    case SFE_FILE_NOT_FOUND: throw sfs_file_not_found();
    case SFE_PATH_NOT_FOUND: throw sfs_path_not_found();
    case SFE_TO_MANY_OPEN_FILES: throw sfs_to_many_open_files();
    case SFE_INVALID_DRIVE: throw sfs_invalid_drive();
    case SFE_CANT_REMOVE_FOLDER: throw sfs_cant_remove_folder();
    case SFE_INVALID_SEEK: throw sfs_invalid_seek();
    case SFE_INVALID_ACCESS: throw sfs_invalid_access();
    case SFE_WRITE_PROTECT: throw sfs_write_protect();
    case SFE_NOT_READY: throw sfs_not_ready();
    case SFE_READ_ERROR: throw sfs_read_error();
    case SFE_WRITE_ERROR: throw sfs_write_error();
    case SFE_SHARING_VIOLATION: throw sfs_sharing_violation();
    case SFE_LOCK_VIOLATION: throw sfs_lock_violation();
    case SFE_WRONG_DISK: throw sfs_wrong_disk();
    case SFE_EOF: throw sfs_eof();
    case SFE_DISK_FULL: throw sfs_disk_full();
    // Codes without a case end here, so a nonzero code never returns.
    default: throw sfs_generic();
  }
}

}  // namespace com
