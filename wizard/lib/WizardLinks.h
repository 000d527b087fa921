// Web addresses of the build: the maker's support site and the page from
// which the system's multimedia runtime is downloaded. (The support e-mail
// address is part of the last page's template.)
#pragma once

#ifndef LM_SUPPORT_URL
#define LM_SUPPORT_URL "https://www.tarvolabs.example/support"
#endif
#ifndef LM_RUNTIME_DOWNLOAD_URL
#define LM_RUNTIME_DOWNLOAD_URL "https://www.tarvolabs.example/support/runtime"
#endif
