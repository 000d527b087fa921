#pragma once
// Resources of the module KOVIRRenderMP.

#define IDD_MULTIPOINT_ADDRESS 101
#define IDS_MULTIPOINT_PAGE_TITLE 1
#define IDC_MULTIPOINT_ADDRESS 1001
