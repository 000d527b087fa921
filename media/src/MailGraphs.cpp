// The video-mail record and playback graphs and the file preview.
#include "GraphBuild.h"

namespace core {

HRESULT CDShowHelper::BuildPreviewGraph() { return E_NOTIMPL; }
HRESULT CDShowHelper::BuildMailPlaybackGraph() { return E_NOTIMPL; }
HRESULT CDShowHelper::BuildMailRecordGraph() { return E_NOTIMPL; }

}  // namespace core
