// Off-screen drawing for the paint handlers of the report control and the
// flat header: draws into a bitmap of the rectangle and copies it to the
// target when it goes.
#pragma once

#include <afxwin.h>

namespace mfc {
namespace detail {

class BufferDC : public CDC {
public:
    BufferDC(CDC* pTarget, const CRect& rect) : m_pTarget(pTarget), m_rect(rect)
    {
        if (CreateCompatibleDC(pTarget) && m_bitmap.CreateCompatibleBitmap(pTarget, rect.Width(), rect.Height())) {
            m_pOldBitmap = SelectObject(&m_bitmap);
            SetWindowOrg(rect.left, rect.top);
            m_bBuffered = true;
        } else {
            // Without memory for the bitmap the drawing goes straight to the target.
            if (m_hDC)
                DeleteDC();
            Attach(pTarget->GetSafeHdc());
        }
    }
    ~BufferDC() override
    {
        if (m_bBuffered) {
            m_pTarget->BitBlt(m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height(), this, m_rect.left, m_rect.top,
                              SRCCOPY);
            SelectObject(m_pOldBitmap);
        } else {
            Detach();
        }
    }
    BufferDC(const BufferDC&) = delete;
    BufferDC& operator=(const BufferDC&) = delete;

private:
    CDC* m_pTarget;
    CRect m_rect;
    CBitmap m_bitmap;
    CBitmap* m_pOldBitmap = nullptr;
    bool m_bBuffered = false;
};

}  // namespace detail
}  // namespace mfc
