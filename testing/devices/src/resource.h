// Resources of the stand-in devices module.
#pragma once

#define IDD_CAMERA_FORMAT 101
#define IDC_CAPTURE_SIZE 1001
#define IDS_CAMERA_FORMAT_TITLE 1
