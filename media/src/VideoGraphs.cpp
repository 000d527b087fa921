// The call's video graphs, key frames, camera pages and capture size.
#include "GraphBuild.h"

namespace core {

HRESULT CDShowHelper::BuildVideoReceiveGraph() { return E_NOTIMPL; }
HRESULT CDShowHelper::BuildVideoSendGraph() { return E_NOTIMPL; }
HRESULT CDShowHelper::LayoutReceiveVideo() { return 0; }
HRESULT CDShowHelper::LayoutRecordPreview() { return 0; }
HRESULT CDShowHelper::GetCaptureSize(int size[2])
{
    size[0] = size[1] = 0;
    return E_NOTIMPL;
}
HRESULT CDShowHelper::RequestKeyFrame(int code) { return code ? S_OK : E_FAIL; }
int CDShowHelper::ShowCameraProperties() { return 0; }

}  // namespace core
