#pragma once
// LmShell, the control library: include this header to use any of it.
//
//   lmshell/CustomUI.h      the look object, CMemDC, dialog units, icons, wide text
//   lmshell/SmileyCodes.h   the smiley alias table g_smileyCodes
//   lmshell/Buttons.h       buttons, button bar, statics, video host window
//   lmshell/MessageDlg.h    message box with a remembered answer
//   lmshell/BmpMenu.h       bitmap popup menu
//   lmshell/Edits.h         flat edit and combo box, in-place edit, search edit
//   lmshell/SHFileInfo.h    file information and the folder browser
//   lmshell/Progress.h      progress bar, slider and splitters
//   lmshell/RichEditViewEx.h  rich-edit view with smileys
//   lmshell/Pickers.h       smiley and colour pickers
//   lmshell/FlatHeaderCtrl.h  flat header: extended items, auto-size, column drag
//   lmshell/FlatListCtrl.h  list control with a flat header and stored columns
//   lmshell/ReportCtrl.h    report control: items, tree, virtual mode, editing
//   lmshell/FlatDateTimeCtrl.h  flat date-time picker
//   lmshell/MacSliderCtrl.h shaded slider
//   lmshell/ShellTree.h     item-id lists and the shell folder tree

#include "lmshell/BmpMenu.h"
#include "lmshell/Buttons.h"
#include "lmshell/CustomUI.h"
#include "lmshell/Edits.h"
#include "lmshell/FlatDateTimeCtrl.h"
#include "lmshell/FlatHeaderCtrl.h"
#include "lmshell/FlatListCtrl.h"
#include "lmshell/MacSliderCtrl.h"
#include "lmshell/MessageDlg.h"
#include "lmshell/Pickers.h"
#include "lmshell/Progress.h"
#include "lmshell/ReportCtrl.h"
#include "lmshell/RichEditViewEx.h"
#include "lmshell/SHFileInfo.h"
#include "lmshell/ShellTree.h"
#include "lmshell/SmileyCodes.h"
