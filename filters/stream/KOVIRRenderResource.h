#pragma once
// Resources of the KOVIRRender module.
#define IDD_RENDER_ADDRESS 101
#define IDS_RENDER_ADDRESS_TITLE 1
#define IDC_ADDRESS 1001
